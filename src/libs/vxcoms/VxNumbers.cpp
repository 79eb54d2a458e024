/*
 * Checks and corrects number text for a line edit and an editable combo box. While the user types,
 * a filter holds back characters that are not on its list. At a commit point, such as Return, a
 * picked suggestion or a text set by code, the core passes the whole text to the model, which
 * parses, limits and reformats it. Text that does not parse falls back to the last good value,
 * then to the default. The core writes a corrected text back and raises OnChange if the result
 * differs from the one last committed.
 */
#include "VxNumbers.h"

#include "talvik/TalvikSystemUtils.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>
#include <QWheelEvent>
#include <cmath>

namespace {

// toInt refuses fractions, overflow and empty text and then yields 0, so v is overwritten on
// failure too and the caller has to supply a fall-back.
bool ReadInt(const QString &s, int &v)
{
    bool ok = false;
    v = s.trimmed().toInt(&ok);
    return ok;
}

bool ReadFloat(const QString &s, double &v) { return TryStrToFloatInv(s.trimmed(), v); }

// Lets through only texts made of the filter's characters, as the user types.
class TCharFilterValidator : public QValidator
{
public:
    TCharFilterValidator(const QString &chars, QObject *parent) : QValidator(parent), FChars(chars) {}
    // Checks characters, not shape: "--5" passes here and is left to Verify. Invalid makes the
    // line edit drop the keystroke; empty text is Acceptable because the loop finds nothing to
    // refuse.
    State validate(QString &input, int &) const override
    {
        for (QChar c : input)
            if (!FChars.contains(c))
                return Invalid;
        return Acceptable;
    }
    QString FChars;
};

} // namespace

// ---------------------------------------------------------------------------
bool TNumberModel::Verify(const QString &T)
{
    bool isValid = true;
    // An empty text that is allowed counts as valid and leaves FText and OldText as they were. One
    // that is not allowed becomes the default and is reported as invalid.
    if (T.isEmpty()) {
        if (!IsAllowEmpty) {
            FText = QString::number(DefaultValue);
            isValid = false;
        }
    } else {
        // Before any value was accepted (or the control entered) the default
        // becomes the fall-back and the check reports a refusal.
        if (OldText.isEmpty()) {
            OldText = QString::number(DefaultValue);
            isValid = false;
        }
        if (NumberType == TNumValueType::Integer) {
            int v = 0;
            // Text that is no number quietly takes the last good value.
            if (!ReadInt(T, v) && !ReadInt(OldText, v))
                v = DefaultValue;
            // With limits 0 and 100, "250" becomes 100 and is reported as invalid, so OldText
            // keeps the earlier value.
            if (Clamped()) {
                if (v < MinValue) {
                    v = MinValue;
                    isValid = false;
                }
                if (v > MaxValue) {
                    v = MaxValue;
                    isValid = false;
                }
            }
            FText = QString::number(v);
        } else {
            double x = 0;
            if (!ReadFloat(T, x) && !ReadFloat(OldText, x))
                x = DefaultValue;
            if (Clamped()) {
                // The negated test is also true for a NaN, which therefore ends at MinValue
                // instead of slipping past both comparisons.
                if (!(x >= MinValue)) {
                    x = MinValue;
                    isValid = false;
                }
                if (x > MaxValue) {
                    x = MaxValue;
                    isValid = false;
                }
            }
            FText = FloatToStrInv(x);
        }
        if (isValid)
            OldText = FText;
    }
    // Called last, when FText and OldText are settled, so a handler can read the outcome from the
    // model.
    if (OnVerify)
        OnVerify(this, isValid);
    return isValid;
}

// Tries the normalised text, then the fall-back text, then the default, so there is an answer even
// before the first Verify, when both texts are empty.
int TNumberModel::Value() const
{
    int v = 0;
    if (ReadInt(FText, v) || ReadInt(OldText, v))
        return v;
    return DefaultValue;
}

float TNumberModel::FloatValue() const
{
    double v = 0;
    if (ReadFloat(FText, v) || ReadFloat(OldText, v))
        return float(v);
    return float(DefaultValue);
}

// A plain integer edit offers the minus sign whatever the minimum is; the other cases offer it for
// a negative minimum alone.
QString NumberFilterChars(TNumValueType type, int minValue, bool isCombo)
{
    const bool neg = minValue < 0;
    if (type == TNumValueType::Integer)
        return (neg || !isCombo) ? QStringLiteral("-0123456789") : QStringLiteral("0123456789");
    return neg ? QStringLiteral("-.0123456789") : QStringLiteral(".0123456789");
}

// ---------------------------------------------------------------------------
TNumberEditCore::TNumberEditCore(QLineEdit *edit, bool isCombo)
    : FEdit(edit), FModel(new TNumberModel(edit)), FIsCombo(isCombo)
{
}

void TNumberEditCore::SetNumberType(TNumValueType v)
{
    FModel->NumberType = v;
    // The filter is built from the MinValue held at this moment, so a negative minimum has to be
    // set first.
    const QString chars = NumberFilterChars(v, FModel->MinValue, FIsCombo);
    // setValidator does not free the validator it replaces, so the old one is deleted here instead
    // of piling up as a child of the edit.
    delete FEdit->validator();
    FEdit->setValidator(new TCharFilterValidator(chars, FEdit));
}

QString TNumberEditCore::Validate(const QString &T)
{
    FModel->Verify(T);
    // With IsAutoCorrect off the typed text stays in place. An allowed empty text stays too, since
    // Text still holds the earlier content.
    if (T != FModel->Text() && FModel->IsAutoCorrect && (!FModel->IsAllowEmpty || !T.isEmpty()))
        return FModel->Text();
    return T;
}

void TNumberEditCore::Commit()
{
    // Handlers run by Verify or setText may call back into Commit; the flag ends that recursion.
    if (FInCommit)
        return;
    FInCommit = true;
    const QString committed = Validate(FEdit->text());
    if (committed != FEdit->text())
        FEdit->setText(committed);
    FInCommit = false;
    // The flag is down and FLastCommitted is updated before OnChange runs, so a handler may set
    // another text and have it committed in turn.
    if (committed != FLastCommitted) {
        FLastCommitted = committed;
        if (OnChange)
            OnChange(ChangeSender);
    }
}

void TNumberEditCore::SetTextByCode(const QString &text)
{
    FModel->Verify(text);
    QString passed = text;
    const QString shown = FEdit->text();
    // Example with IsAllowEmpty and a maximum of 100: the edit shows "5" and code sets "200". Text
    // is now "100", which differs from "5", so "100" goes in and Commit has nothing left to
    // correct. Without IsAllowEmpty "200" goes in and Commit replaces it.
    if (FModel->IsAutoCorrect && FModel->IsAllowEmpty && !shown.isEmpty() && shown != FModel->Text())
        passed = FModel->Text();
    FEdit->setText(passed);
    Commit();
}

void TNumberEditCore::Enter()
{
    FEdit->selectAll();
    // A float edit keeps its fraction as the fall-back value.
    if (FModel->NumberType == TNumValueType::Float) {
        double x = 0;
        FModel->OldText = FloatToStrInv(ReadFloat(FEdit->text(), x) ? x : 0.0);
    } else {
        int v = 0;
        FModel->OldText = QString::number(ReadInt(FEdit->text(), v) ? v : 0);
    }
    // Gives back the handler that Exit parked, so commits raise OnChange again.
    if (!IsAcceptExit && FSavedOnChange) {
        OnChange = FSavedOnChange;
        FSavedOnChange = nullptr;
    }
}

void TNumberEditCore::Exit()
{
    if (IsAcceptExit)
        Commit();
    else if (OnChange) {
        // Parked so that commits made while focus is away raise nothing. A second Exit in a row
        // finds OnChange empty and leaves the parked handler alone.
        FSavedOnChange = OnChange;
        OnChange = nullptr;
    }
    FEdit->deselect();
}

// ---------------------------------------------------------------------------
TNumberEdit::TNumberEdit(QWidget *parent) : QLineEdit(parent), FCore(this, false)
{
    FCore.ChangeSender = this;
    setProperty("StyleLookup", QStringLiteral("editstyle"));
    SetNumberType(TNumValueType::Integer);
    SetMinValue(0);
    SetMaxValue(100);
}

TNumberEdit::~TNumberEdit() = default;

QString TNumberEdit::FilterChar() const
{
    auto *v = dynamic_cast<const TCharFilterValidator *>(validator());
    return v ? v->FChars : QString();
}

void TNumberEdit::keyPressEvent(QKeyEvent *e)
{
    // Commits before the base class sees the key, so that slots on returnPressed read the
    // corrected text.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        FCore.Commit();
    QLineEdit::keyPressEvent(e);
}

void TNumberEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    FCore.Enter();
}

void TNumberEdit::focusOutEvent(QFocusEvent *e)
{
    FCore.Exit();
    QLineEdit::focusOutEvent(e);
}

// ---------------------------------------------------------------------------
TNumberComboEdit::TNumberComboEdit(QWidget *parent) : QComboBox(parent)
{
    // The line edit exists only once the combo is editable, so this comes before the completer
    // call and before the core, which keeps the pointer to it.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: no suggestion completes it ("3" is not 32).
    setCompleter(nullptr);
    FCore = new TNumberEditCore(lineEdit(), true);
    FCore->ChangeSender = this;
    setProperty("StyleLookup", QStringLiteral("comboeditstyle"));
    SetNumberType(TNumValueType::Integer);
    SetMinValue(0);
    SetMaxValue(100);
    // Picking a suggested value is validated like a typed one.
    connect(this, &QComboBox::activated, this, [this] { FCore->Commit(); });
}

// Deletes the core alone; the model is a child of the line edit and goes with it.
TNumberComboEdit::~TNumberComboEdit() { delete FCore; }

QString TNumberComboEdit::FilterChar() const
{
    auto *v = dynamic_cast<const TCharFilterValidator *>(lineEdit()->validator());
    return v ? v->FChars : QString();
}

void TNumberComboEdit::SetItemsText(const QString &commaList)
{
    const QString keep = lineEdit()->text();
    clear();
    addItems(commaList.split(QLatin1Char(','), Qt::SkipEmptyParts));
    // Filling an empty combo selects its first entry and changes the text, so the selection is
    // dropped and the kept text put back. It goes straight to the line edit, without Verify or
    // OnChange.
    setCurrentIndex(-1);
    lineEdit()->setText(keep);
}

void TNumberComboEdit::hidePopup()
{
    QComboBox::hidePopup();
    // A pick can commit here and again through activated; the second commit finds the same text
    // and raises no OnChange.
    FCore->Commit();
}

void TNumberComboEdit::wheelEvent(QWheelEvent *e)
{
    if (count() > 0) {
        const int delta = e->angleDelta().y();
        // With nothing selected the index is -1, and the clamp brings either direction to entry 0.
        // The new text waits for the next commit point.
        const int i = std::clamp(currentIndex() + (delta < 0 ? -1 : 1), 0, count() - 1);
        setCurrentIndex(i);
    }
    e->accept();
}

void TNumberComboEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        FCore->Commit();
        // Accepted and not passed on, so Return does not also reach a parent such as a dialog with
        // a default button.
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TNumberComboEdit::focusInEvent(QFocusEvent *e)
{
    QComboBox::focusInEvent(e);
    FCore->Enter();
}

void TNumberComboEdit::focusOutEvent(QFocusEvent *e)
{
    FCore->Exit();
    QComboBox::focusOutEvent(e);
}
