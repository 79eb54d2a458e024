#pragma once
// The in-place text editor the page worker opens over the window to edit a
// component's text: a single-line and a multi-line inner editor, of which the
// component's wish decides. A commit writes the text back as one undoable
// property change.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class IComTextInputer;
class TBrimComponent;
class TBrimPageWorker;

// What the text editor needs of either inner editor.
class ITextInputer
{
public:
    virtual ~ITextInputer() = default;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString &AText) = 0;
    virtual void SetFocus() = 0;
    virtual void SelectAll() = 0;
};

// Key handler of the inner editors: true when the key was taken.
using TInputerKeyDown = std::function<bool(int AKey, Qt::KeyboardModifiers AShift)>;

class TEditInputer : public QLineEdit, public ITextInputer
{
    Q_OBJECT

public:
    explicit TEditInputer(QWidget *AParent);
    QString GetText() const override { return text(); }
    // Line breaks are removed; then all is selected.
    void SetText(const QString &AText) override;
    void SetFocus() override { setFocus(Qt::OtherFocusReason); }
    void SelectAll() override { selectAll(); }
    TInputerKeyDown OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
};

class TMemoInputer : public QPlainTextEdit, public ITextInputer
{
    Q_OBJECT

public:
    static constexpr int MaxLength = 5120;
    explicit TMemoInputer(QWidget *AParent);
    // Line breaks come out as CR LF, as the components keep them.
    QString GetText() const override;
    void SetText(const QString &AText) override;
    void SetFocus() override { setFocus(Qt::OtherFocusReason); }
    void SelectAll() override { selectAll(); }
    void SetWordWrap(bool AValue);
    bool WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }
    // Where the lines sit: left, centre or right, and top, middle or bottom.
    void SetTextAlignment(Qt::Alignment AValue);
    Qt::Alignment TextAlignment() const { return FAlignment; }
    TInputerKeyDown OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void LimitLength();
    void PlaceLines();
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignTop;
};

using TTextInputerVisibleChange = std::function<void(QObject *Sender, bool AVisible, int ACloseResult)>;

class TBrimTextInputer : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CommitResult = 1;
    static constexpr int CancelResult = 2;
    static constexpr float DefaultWidth = 500;

    // The owner must be the page worker (asserted). The editor is no child of
    // the worker: it lives on the window that shows the worker's view.
    explicit TBrimTextInputer(QObject *AOwner);
    ~TBrimTextInputer() override;

    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    TEditInputer *Edit() const { return FEdit; }
    TMemoInputer *Memo() const { return FMemo; }
    ITextInputer *CurrentInputer() const { return FCurrentInputer; }
    const QString &OldText() const { return FOldText; }

    TBrimComponent *Master() const;
    // Raises when the component offers no text input (the reference stays).
    void SetMaster(TBrimComponent *AValue);
    void LoadText(const QString &AText);
    void ChooseInputer();
    // Shows the editor at a point of the window's client area.
    void Popup(float X, float Y);
    // Shows the editor over the component itself: AArea is the component's
    // rectangle in the window's client area, AZoom the page's zoom. The text
    // keeps the component's font, alignment and wrapping.
    void PopupInPlace(const QRectF &AArea, float AZoom);
    void Close(int ACloseResult);
    void Clear();
    void SetSelfFocus();
    QString GetCurrentText() const;
    bool IsShown() const { return !isHidden(); }

    TTextInputerVisibleChange OnTextInputerVisibleChange;

private:
    // The inner editors' look of the window-sized box Popup shows.
    void ResetLook();
    bool InputerKeyDown(int AKey, Qt::KeyboardModifiers AShift);
    void MasterDestroyed();
    QWidget *TargetForm() const;
    // Over an auto-size component the box widens with the typed text, as the
    // component will, so that no part of the text scrolls out of sight.
    void GrowToText();

    TEditInputer *FEdit = nullptr;
    TMemoInputer *FMemo = nullptr;
    QPointer<TBrimComponent> FMaster;
    IComTextInputer *FIMaster = nullptr;
    ITextInputer *FCurrentInputer = nullptr;
    QString FOldText;
    TBrimPageWorker *FPageWorker = nullptr;
    QMetaObject::Connection FMasterConnection;
    bool FGrowWithText = false;
    QRect FPlace;
};
