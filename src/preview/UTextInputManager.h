#pragma once
// Typing into text components in the preview: one shared single-line and one
// shared multi-line editor, laid over the clicked component, styled like it,
// whose text goes back into the component when editing ends. The main
// window feeds it every mouse-down while its page worker previews.
#include "components/core/UBrimComText.h"
#include "components/core/UBrimRootGroup.h"

#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRectF>

class TBrimComponent;
class TBrimTextComponent;
class TBrimRootGroup;
class TBrimGroup;

class TTextInputManager : public QObject
{
    Q_OBJECT
public:
    // The characters a numeric input takes.
    static inline const QString NumberChars = QStringLiteral("0123456789.-");

    static TTextInputManager *Instance();
    // The manager when it has been made, else none.
    static TTextInputManager *Existing();

    // AX, AY in the coordinates of the window that shows the root group.
    static void ExecMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, TBrimRootGroup *ARootGroup,
                              float AX, float AY);
    static void StartInput(TBrimTextComponent *ACom, const QRectF &ATextRect);
    // Ends editing (errors swallowed) and frees both editors.
    static void StopInput();
    static void FreeSelf();
    static bool IsFocusedInInput();

    // --- state (tests)
    TBrimTextComponent *Com() const { return FCom; }
    QLineEdit *Input() const { return FInput; }
    QPlainTextEdit *Memo() const { return FMemo; }
    // The editor shown, or none.
    QWidget *OpenEditor() const;
    // The component under a scene point that takes typing, or none.
    static TBrimTextComponent *FindInputCom(TBrimGroup *AGroup, const QPointF &AScenePoint);

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    TTextInputManager() = default;
    ~TTextInputManager() override;
    void DoMouseDown(Qt::MouseButton AButton, const QPointF &AScenePoint);
    void DoStart(TBrimTextComponent *ACom, const QPointF &AScenePoint);
    void DoStartInput(TBrimTextComponent *ACom, const QRectF &ATextRect);
    void StopEditing(bool AKeepFocus);
    void ApplyLook(QWidget *AEditor);
    void PlaceEditor(QWidget *AEditor);
    void WriteBack(const QString &AText);
    void RememberTypedText();
    void FreeEditors();
    QWidget *ViewportOf(TBrimComponent *ACom) const;

    QPointer<QLineEdit> FInput;
    QPointer<QPlainTextEdit> FMemo;
    QPointer<TBrimTextComponent> FCom;
    QPointer<TBrimRootGroup> FRootGroup;
    bool FIsFocusedInInput = false;
    QRectF FInputRect;
    bool FIsAllowChange = true;
};
