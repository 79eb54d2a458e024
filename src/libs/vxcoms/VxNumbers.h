/*
 * Gives a plain edit and an editable combo box the same number handling. Each control forwards its
 * properties to a core, which drives the control's line edit, and through the core to a model that
 * holds the limits and texts. Setters for limits and flags just store the value, so a changed
 * limit counts from the next Verify, while SetText verifies and commits at once. The model is a
 * child of the line edit and lives as long as that edit.
 */
#pragma once
// Text boxes that accept only a number. The rules and the last good value sit
// in a TNumberModel that parses, clamps and normalises the text.
#include "VXControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <functional>

enum class TNumValueType { Integer, Float };

using TNumberEditVerifyEvent = std::function<void(QObject *Sender, bool isValid)>;

// Touches no widget: text goes in through Verify and comes out as Text, Value or FloatValue.
class TNumberModel : public QObject
{
    Q_OBJECT
public:
    explicit TNumberModel(QObject *parent = nullptr) : QObject(parent) {}

    TNumValueType NumberType = TNumValueType::Integer;
    // The limits and the default are whole numbers for the Float type as well.
    int MinValue = 0;
    int MaxValue = 0;
    int DefaultValue = 0;
    // When set, Verify accepts an empty text and leaves Text unchanged.
    bool IsAllowEmpty = false;
    // When off, Verify still computes Text and reports, but the edit keeps what was typed: with a
    // maximum of 100 it can show "250" while Value gives 100.
    bool IsAutoCorrect = true;
    // The fall-back for text that does not parse. While it is empty, the first Verify of a
    // non-empty text fills it with the default and reports a refusal.
    QString OldText;
    TNumberEditVerifyEvent OnVerify;

    const QString &Text() const { return FText; }
    // Normalises the candidate into Text, keeps it as OldText when it was
    // acceptable and tells OnVerify.
    bool Verify(const QString &T);
    int Value() const;
    float FloatValue() const;

private:
    // Equal or reversed limits switch clamping off: 0 and 0 let every number through, 0 and 100
    // restrict it.
    bool Clamped() const { return MinValue < MaxValue; }
    QString FText;
};

// The characters a number edit lets the user type.
QString NumberFilterChars(TNumValueType type, int minValue, bool isCombo);

// The behaviour both number controls share: commit points, correction and
// the change handler parked while focus is away.
class TNumberEditCore
{
public:
    // Keeps the edit's pointer without owning it, so the edit must not be replaced while the core
    // is in use. isCombo affects just the choice of filter characters.
    explicit TNumberEditCore(QLineEdit *edit, bool isCombo);

    TNumberModel *Model() const { return FModel; }
    void SetNumberType(TNumValueType v);
    // Verifies the committed text and puts the corrected text in place;
    // raises OnChange when the committed text changed.
    void Commit();
    // OnVerify can run twice for one call, once for the given text and once more in Commit.
    void SetTextByCode(const QString &text);
    // Enter and Exit belong to the control's focus events: Enter hands back what Exit parked.
    void Enter();
    void Exit();

    // When off, leaving the control does not commit, and OnChange stays parked until the next
    // Enter.
    bool IsAcceptExit = true;
    TNotifyProc OnChange;
    QObject *ChangeSender = nullptr;

private:
    QString Validate(const QString &T);

    QLineEdit *FEdit;
    TNumberModel *FModel;
    bool FIsCombo;
    TNotifyProc FSavedOnChange;
    // Starts empty, so committing an empty text in a fresh control raises no OnChange.
    QString FLastCommitted;
    bool FInCommit = false;
};

class TNumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget *parent = nullptr);
    ~TNumberEdit() override;

    TNumberModel *NumberModel() const { return FCore.Model(); }
    TNumValueType NumberType() const { return FCore.Model()->NumberType; }
    void SetNumberType(TNumValueType v) { FCore.SetNumberType(v); }
    int MinValue() const { return FCore.Model()->MinValue; }
    void SetMinValue(int v) { FCore.Model()->MinValue = v; }
    int MaxValue() const { return FCore.Model()->MaxValue; }
    void SetMaxValue(int v) { FCore.Model()->MaxValue = v; }
    int DefaultValue() const { return FCore.Model()->DefaultValue; }
    void SetDefaultValue(int v) { FCore.Model()->DefaultValue = v; }
    bool IsAllowEmpty() const { return FCore.Model()->IsAllowEmpty; }
    void SetIsAllowEmpty(bool v) { FCore.Model()->IsAllowEmpty = v; }
    bool IsAutoCorrect() const { return FCore.Model()->IsAutoCorrect; }
    void SetIsAutoCorrect(bool v) { FCore.Model()->IsAutoCorrect = v; }
    void SetOnVerify(TNumberEditVerifyEvent e) { FCore.Model()->OnVerify = std::move(e); }
    bool IsAcceptExit() const { return FCore.IsAcceptExit; }
    void SetIsAcceptExit(bool v) { FCore.IsAcceptExit = v; }
    // A reference, so that callers can assign the handler through it. It is empty while the core
    // has the handler parked.
    TNotifyProc &OnChange() { return FCore.OnChange; }
    int Value() const { return FCore.Model()->Value(); }
    float FloatValue() const { return FCore.Model()->FloatValue(); }
    QString FilterChar() const;

    // Setting the text by code verifies and commits it.
    void SetText(const QString &text) { FCore.SetTextByCode(text); }

    int OldValue = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // Held by value: it is built after the QLineEdit base whose pointer it takes, and destroyed
    // before it.
    TNumberEditCore FCore;
};

class TNumberComboEdit : public QComboBox
{
    Q_OBJECT
public:
    explicit TNumberComboEdit(QWidget *parent = nullptr);
    ~TNumberComboEdit() override;

    TNumberModel *NumberModel() const { return FCore->Model(); }
    TNumValueType NumberType() const { return FCore->Model()->NumberType; }
    void SetNumberType(TNumValueType v) { FCore->SetNumberType(v); }
    int MinValue() const { return FCore->Model()->MinValue; }
    void SetMinValue(int v) { FCore->Model()->MinValue = v; }
    int MaxValue() const { return FCore->Model()->MaxValue; }
    void SetMaxValue(int v) { FCore->Model()->MaxValue = v; }
    int DefaultValue() const { return FCore->Model()->DefaultValue; }
    void SetDefaultValue(int v) { FCore->Model()->DefaultValue = v; }
    bool IsAllowEmpty() const { return FCore->Model()->IsAllowEmpty; }
    void SetIsAllowEmpty(bool v) { FCore->Model()->IsAllowEmpty = v; }
    bool IsAutoCorrect() const { return FCore->Model()->IsAutoCorrect; }
    void SetIsAutoCorrect(bool v) { FCore->Model()->IsAutoCorrect = v; }
    void SetOnVerify(TNumberEditVerifyEvent e) { FCore->Model()->OnVerify = std::move(e); }
    bool IsAcceptExit() const { return FCore->IsAcceptExit; }
    void SetIsAcceptExit(bool v) { FCore->IsAcceptExit = v; }
    TNotifyProc &OnChange() { return FCore->OnChange; }
    int Value() const { return FCore->Model()->Value(); }
    QString FilterChar() const;

    QString Text() const { return currentText(); }
    void SetText(const QString &text) { FCore->SetTextByCode(text); }
    // The suggested values, from a comma-separated list.
    void SetItemsText(const QString &commaList);

    int OldValue = 1000000000;

    void hidePopup() override;

protected:
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // Created in the constructor's body, since there is no line edit until the combo has been made
    // editable.
    TNumberEditCore *FCore = nullptr;
};
