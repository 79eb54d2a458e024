#pragma once
// The base of every dialog: a borderless window drawing its own white
// rectangle with a shadow, a title bar with a close button, an optional bottom
// bar of OK / Yes / No / Cancel buttons, Escape and Return, moving by the
// title bar, an optional resize grip, and centring on the main display.
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/URootUI.h"

#include <QDialog>
#include <QEvent>
#include <QMargins>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TVXSpeedButton;

enum class TDialogSkin { DsDefault, DsLight, DsDark };
enum class TDialogButtonType { BtYes, BtNo, BtOk, BtCancel };
using TDialogButtonTypes = TEnumSet<TDialogButtonType>;
enum class TDialogShortKeyType { StNone, StReturn, StEscape };
using TDialogShortKeyTypes = TEnumSet<TDialogShortKeyType>;
enum class TTitleBarMode { tmNormal, tmFloat };

// Modal results shared by every dialog.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TFrmDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDialogBase(QWidget *parent = nullptr);
    ~TFrmDialogBase() override;

    // The set-up every concrete dialog runs from its constructor or ConfigDlg.
    void DoCreateInitia(TDialogButtonTypes AButtonTypes, TDialogShortKeyTypes AShortKeyTypes, bool AButtonsAtCenter);

    virtual void SetTitleBarMode(TTitleBarMode Value) { FTitleBarMode = Value; }
    virtual void SetSkin(TDialogSkin Value) { FSkin = Value; }
    virtual void AfterDialogInitia() {}
    virtual void SetFormSize(int AWidth, int AHeight) {}
    virtual void DoAdditionClick() {}
    virtual void SetTitle(const QString &Value);
    virtual void InitStringResource() {}
    virtual void SetFormWidth(int Width) { SetFormSize(Width, 0); }
    virtual void SetFormHeight(int Height) { SetFormSize(0, Height); }

    QString Title() const { return FTitle; }
    TTitleBarMode TitleBarMode() const { return FTitleBarMode; }
    TDialogSkin Skin() const { return FSkin; }
    bool ButtonsAtCenter() const { return FButtonsAtCenter; }
    TDialogButtonTypes ButtonTypes() const { return FButtonTypes; }
    QPushButton *ButtonOK() const { return FBtnOk; }
    QPushButton *ButtonCancel() const { return FBtnCancel; }
    QPushButton *ButtonYes() const { return FBtnYes; }
    QPushButton *ButtonNo() const { return FBtnNo; }
    QWidget *BottomBar() const { return FLay_Bottom; }
    QWidget *ButtonRow() const { return FLay_Btns; }
    QHBoxLayout *BottomBarLayout() const { return FBottomLayout; }
    TFormUIManager *FormUIManager() const { return FFormUIManager; }
    // Where a concrete dialog puts its own controls.
    QWidget *ClientArea() const { return FClient; }

    // Whether Return may close the dialog with OK now.
    virtual bool CanAcceptReturn() const { return true; }

    // Re-reads the texts of the current language (after a language switch).
    virtual void ApplyLanguageTexts();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    virtual void FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF P);
    void ArrangeButtons();

    QWidget *FLay_Bottom = nullptr;
    QWidget *FLay_Btns = nullptr;
    QHBoxLayout *FBottomLayout = nullptr;
    QHBoxLayout *FBtnsLayout = nullptr;
    QPushButton *FBtnOk = nullptr;
    QPushButton *FBtnCancel = nullptr;
    QPushButton *FBtnYes = nullptr;
    QPushButton *FBtnNo = nullptr;
    TDialogButtonTypes FButtonTypes;
    TDialogShortKeyTypes FShortKeyTypes;
    QString FTitle;
    bool FIsAdjustSize = true;
    TTitleBarMode FTitleBarMode = TTitleBarMode::tmNormal;
    TDialogSkin FSkin = TDialogSkin::DsDefault;
    bool FButtonsAtCenter = false;
    TFormUIManager *FFormUIManager = nullptr;
    QWidget *FClient = nullptr;
    QVBoxLayout *FFormLayout = nullptr;

private:
    bool FWatching = false;
    const QEvent *FLastEvent = nullptr;
    quint64 FLastStamp = 0;
    QEvent::Type FLastType = QEvent::None;
};

class TFrm_Dialog : public TFrmDialogBase
{
    Q_OBJECT
public:
    explicit TFrm_Dialog(QWidget *parent = nullptr);

    void SetTitleBarMode(TTitleBarMode Value) override;
    void SetSkin(TDialogSkin Value) override;
    void AfterDialogInitia() override;
    void SetFormSize(int AWidth, int AHeight) override;
    void SetTitle(const QString &Value) override;

    bool FormCanClose() const { return FFormCanClose; }
    void SetFormCanClose(bool Value);
    bool FormResizable() const { return FFormResizable; }
    void SetFormResizable(bool v) { FFormResizable = v; }
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool v) { FCanMove = v; }
    QFrame *RectBack() const { return FRectBack; }
    QFrame *RectTitleBar() const { return FRectTitleBar; }
    QFrame *RectTopLine() const { return FRectTopLine; }
    QLabel *LabTitle() const { return FLabTitle; }
    TVXSpeedButton *BtnAddition() const { return FBtnAddition; }
    TVXSpeedButton *BtnCloseWin() const { return FBtnCloseWin; }
    bool IsSetCursorResize() const { return FIsSetCursorResize; }
    // Whether the dialog draws its shadow (only where the window system blends it).
    bool ShadowVisible() const { return FShadowVisible; }
    // The transparent band around the visible rectangle that holds the shadow.
    QMargins ShadowMargins() const;

    bool IsCenterAlign = true;

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF P) override;

private:
    bool FIsSetCursorResize = false;
    bool FFormCanClose = true;
    bool FFormResizable = false;
    bool FShadowVisible = true;
    bool FCanMove = true;
    QFrame *FRectBack = nullptr;
    QFrame *FRectTitleBar = nullptr;
    QLabel *FLabTitle = nullptr;
    QFrame *FRectTopLine = nullptr;
    TVXSpeedButton *FBtnCloseWin = nullptr;
    TVXSpeedButton *FBtnMinWin = nullptr;
    TVXSpeedButton *FBtnAddition = nullptr;
};
