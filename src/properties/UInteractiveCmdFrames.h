#pragma once
// The parameter editors of interaction commands, shown below the command list
// of the interaction panel, one frame class per command (named in the command
// table), with their shared animation and delay sub-editors.
#include "interactions/UBrimInteractiveData.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QVBoxLayout;
class TPointPanel;
class TVxComboColorBox;
class TVxSpinBox;

using TCmdFrameNotify = std::function<void(QObject *Sender)>;

class IInteractiveCmdParamPanel
{
public:
    virtual ~IInteractiveCmdParamPanel() = default;
    virtual void SetCommandValue(TInteractiveTarget *ATarget, TInteractiveCommand *ACmd) = 0;
    virtual void SetOnCommandValueChange(TCmdFrameNotify AEvent) = 0;
    virtual TCmdFrameNotify OnCommandValueChange() const = 0;
    virtual void SetOnCommandValueChangeBefore(TCmdFrameNotify AEvent) = 0;
    virtual TCmdFrameNotify OnCommandValueChangeBefore() const = 0;
    virtual bool IsChangeAllow() const = 0;
    virtual void SetIsChangeAllow(bool AValue) = 0;
};

class TFrame_CmdBase;

// The animation settings: interpolation, duration, auto reverse.
class TAniFrameControl : public QWidget
{
    Q_OBJECT
public:
    explicit TAniFrameControl(QWidget *AParent);
    TInteractiveCommand *Command() const { return FCommand; }
    void SetCommand(TInteractiveCommand *ACmd);
    bool IsUsedAutoReverse() const { return FIsUsedAutoReverse; }
    void SetIsUsedAutoReverse(bool AValue);
    bool IsChangeAllow = false;
    QComboBox *Cmb_Ani = nullptr;
    TVxSpinBox *Spn_AniDuration = nullptr;
    QCheckBox *Chk_AutoReverse = nullptr;
    QCheckBox *Chk_Out = nullptr;
    QLabel *Lab_Ani = nullptr;

private:
    void UpdateEnabled();
    void Write(const QString &AName, const QVariant &AValue);
    TInteractiveCommand *FCommand = nullptr;
    bool FIsUsedAutoReverse = true;
    QLabel *FLabDuration = nullptr;
};

class TDelayFrameControl : public QWidget
{
    Q_OBJECT
public:
    explicit TDelayFrameControl(QWidget *AParent);
    void SetCommand(TInteractiveCommand *ACmd);
    bool IsChangeAllow = false;
    TVxSpinBox *Spn_delay = nullptr;

private:
    TInteractiveCommand *FCommand = nullptr;
};

// Gives a frame its sub-editors and relays the command's change events. It
// detaches them from the command when it attaches another one or goes, so a
// command never calls into a destroyed editor.
class TCommonCmdParamPanelManager : public QObject
{
    Q_OBJECT
public:
    explicit TCommonCmdParamPanelManager(TFrame_CmdBase *APanel);
    ~TCommonCmdParamPanelManager() override;
    TInteractiveCommand *CommandValue() const { return FCommand; }
    void SetCommandValue(TInteractiveCommand *ACmd);
    TAniFrameControl *AppendAnimate(QWidget *AParent);
    TDelayFrameControl *AppendDelayFrame(QWidget *AParent);
    TAniFrameControl *AnimateFrame() const { return FAnimateFrame; }
    TDelayFrameControl *DelayFrame() const { return FDelayFrame; }
    bool IsChangeAllow() const { return FIsChangeAllow; }
    void SetIsChangeAllow(bool AValue);

private:
    void Detach();
    TFrame_CmdBase *FPanel;
    TInteractiveCommand *FCommand = nullptr;
    // Undo or a deletion may free the command before the editor goes.
    std::weak_ptr<const void> FCommandLife;
    TAniFrameControl *FAnimateFrame = nullptr;
    TDelayFrameControl *FDelayFrame = nullptr;
    bool FIsChangeAllow = false;
};

// What every command editor shares: a title column, the manager, the
// change-allowed rule (loading never writes back).
class TFrame_CmdBase : public QWidget, public IInteractiveCmdParamPanel
{
    Q_OBJECT
public:
    explicit TFrame_CmdBase(QWidget *AParent);
    void SetCommandValue(TInteractiveTarget *ATarget, TInteractiveCommand *ACmd) override;
    void SetOnCommandValueChange(TCmdFrameNotify AEvent) override { FOnCommandValueChange = std::move(AEvent); }
    TCmdFrameNotify OnCommandValueChange() const override { return FOnCommandValueChange; }
    void SetOnCommandValueChangeBefore(TCmdFrameNotify AEvent) override
    {
        FOnCommandValueChangeBefore = std::move(AEvent);
    }
    TCmdFrameNotify OnCommandValueChangeBefore() const override { return FOnCommandValueChangeBefore; }
    bool IsChangeAllow() const override { return FIsChangeAllow; }
    void SetIsChangeAllow(bool AValue) override;
    TInteractiveCommand *Command() const { return FCommand; }
    TCommonCmdParamPanelManager *Manager() const { return FManager; }
    // The title shown in the frame's first row.
    QLabel *TitleLabel() const { return FTitle; }
    // Fits the frame's height to its content.
    void FitHeight();

protected:
    virtual void LoadCommand(TInteractiveTarget *ATarget) { Q_UNUSED(ATarget) }
    // Writes only while changes are allowed and a command is shown.
    void Write(const QString &AName, const QVariant &AValue);
    bool CanWrite() const { return FIsChangeAllow && FCommand; }
    // A row with a 60-px title column; the widgets follow it.
    QWidget *AddRow(const QString &ATitle, const QList<QWidget *> &AWidgets, QLabel **ATitleLabel = nullptr);
    TVxSpinBox *MakeSpin(double AMin, double AMax, double AStep);
    QVBoxLayout *FLayout = nullptr;
    TInteractiveCommand *FCommand = nullptr;
    TCommonCmdParamPanelManager *FManager = nullptr;
    QWidget *Lay_Ani = nullptr;
    QWidget *Lay_Delay = nullptr;
    QLabel *FTitle = nullptr;

private:
    friend class TCommonCmdParamPanelManager;
    TCmdFrameNotify FOnCommandValueChange;
    TCmdFrameNotify FOnCommandValueChangeBefore;
    bool FIsChangeAllow = false;
};

class TFrame_CmdMove : public TFrame_CmdBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdMove(QWidget *AParent);
    QComboBox *Cmb_MoveMode;
    TVxSpinBox *Spn_X;
    TVxSpinBox *Spn_Y;
    QRadioButton *Rad_Left, *Rad_Right, *Rad_Up, *Rad_Down;

protected:
    void LoadCommand(TInteractiveTarget *ATarget) override;

private:
    void LayoutForMode(int AMode);
    QWidget *FRowX, *FRowY, *FRowHori, *FRowVert;
};

class TFrame_CmdResize : public TFrame_CmdBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdResize(QWidget *AParent);
    QCheckBox *Chk_ValueMode;
    TVxSpinBox *Spn_W;
    TVxSpinBox *Spn_H;
    TPointPanel *FPointPanel;

protected:
    void LoadCommand(TInteractiveTarget *ATarget) override;

private:
    void ApplyValueMode();
    bool FCanChange = true;
};

class TFrame_CmdScale : public TFrame_CmdBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdScale(QWidget *AParent);
    TVxSpinBox *Spn_ScaleX;
    TVxSpinBox *Spn_ScaleY;
    QCheckBox *Chk_Bind;
    QCheckBox *Chk_ValueMode;
    TPointPanel *FPointPanel;
    // The step a box takes for its value (10 up to 200, 100 above).
    static void AdaptStep(TVxSpinBox *ABox, double ALastValue);

protected:
    void LoadCommand(TInteractiveTarget *ATarget) override;

private:
    void WriteBox(bool AIsX);
    double FLastX = 100, FLastY = 100;
};

class TFrame_CmdRotate : public TFrame_CmdBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdRotate(QWidget *AParent);
    TVxSpinBox *Spn_Angle;
    QCheckBox *Chk_Clockwise;
    QCheckBox *Chk_RotateMode;
    TPointPanel *FPointPanel;

protected:
    void LoadCommand(TInteractiveTarget *ATarget) override;
};

// Three radio buttons writing "Value" 0, 1 or 2 (visibility and popup state).
class TFrame_CmdThreeState : public TFrame_CmdBase
{
    Q_OBJECT
public:
    TFrame_CmdThreeState(QWidget *AParent, bool AIsPopup);
    QRadioButton *Rad_First;
    QRadioButton *Rad_Second;
    QRadioButton *Rad_Toggle;

protected:
    void LoadCommand(TInteractiveTarget *ATarget) override;
};

class TFrame_CmdVisibility : public TFrame_CmdThreeState
{
    Q_OBJECT
public:
    explicit TFrame_CmdVisibility(QWidget *AParent) : TFrame_CmdThreeState(AParent, false) {}
};

class TFrame_CmdPopup : public TFrame_CmdThreeState
{
    Q_OBJECT
public:
    explicit TFrame_CmdPopup(QWidget *AParent) : TFrame_CmdThreeState(AParent, true) {}
};

class TFrame_CmdHover : public TFrame_CmdBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdHover(QWidget *AParent);
};

class TFrame_CmdScroll : public TFrame_CmdBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdScroll(QWidget *AParent);
    QComboBox *Cmb_ScrollTo;

protected:
    void LoadCommand(TInteractiveTarget *ATarget) override;
};

class TFrame_StackPanelSwitch : public TFrame_CmdBase
{
    Q_OBJECT
public:
    explicit TFrame_StackPanelSwitch(QWidget *AParent);
    QComboBox *Cmb_TargetCom;

protected:
    void LoadCommand(TInteractiveTarget *ATarget) override;
};

class TFrame_CmdColor : public TFrame_CmdBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdColor(QWidget *AParent);
    TVxComboColorBox *Color_Background;

protected:
    void LoadCommand(TInteractiveTarget *ATarget) override;
};

class TFrame_CmdText : public TFrame_CmdBase
{
    Q_OBJECT
public:
    explicit TFrame_CmdText(QWidget *AParent);
    QLineEdit *Edit1;
    QPlainTextEdit *Memo1;
    QWidget *Lay_Text;

protected:
    void LoadCommand(TInteractiveTarget *ATarget) override;
};

// Makes the editor frame of a class named in the command table; null for
// an unknown name or "" (commands without an editor).
TFrame_CmdBase *CreateInteractiveCmdFrame(const QString &AFrameClass, QWidget *AParent);
