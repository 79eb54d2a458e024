/*
 * Lets the user edit the parameters of an interactive command in small frames, chosen by class
 * name in CreateInteractiveCmdFrame. SetCommandValue passes the command to the manager, which
 * hooks its change callbacks and hands it to the animation and delay sub-editors if present;
 * LoadCommand then fills the frame's own widgets. Edits go the other way: a widget's signal sets a
 * named value on the command, and the command's callback reports the change to the frame's
 * handler. Loading raises many of the same widget signals, so change flags are off meanwhile.
 */
#include "properties/UInteractiveCmdFrames.h"

#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/language/UMessageID.h"
#include "properties/UPointPanel.h"
#include "properties/colors/BrimColorboxs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFontMetrics>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kCmdTitleWidth = 60;

QLabel *CmdFrameUnitLabel(const QString &AText, QWidget *AParent)
{
    auto *l = new QLabel(AText, AParent);
    l->setFixedWidth(18);
    return l;
}

// Builds one line of a frame: a title column, the given widgets, and a stretch that keeps them to
// the left. The row becomes the parent of the widgets, so callers may create them without one.
// ATitleLabel may be null; it hands back the title for callers that grey it out.
QWidget *CmdFrameRow(QWidget *AParent, const QString &ATitle, const QList<QWidget *> &AWidgets, QLabel **ATitleLabel)
{
    auto *row = new QWidget(AParent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 6, 2);
    h->setSpacing(4);
    auto *title = new QLabel(ATitle, row);
    QFont f = title->font();
    f.setPointSizeF(10);
    title->setFont(f);
    // The titles line up; a longer one ("Interpolation") is shown whole.
    title->setFixedWidth(std::max(kCmdTitleWidth, QFontMetrics(f).horizontalAdvance(ATitle) + 2));
    h->addWidget(title);
    for (QWidget *w : AWidgets) {
        w->setParent(row);
        h->addWidget(w);
    }
    h->addStretch(1);
    if (ATitleLabel)
        *ATitleLabel = title;
    return row;
}

// Picker points and the numbers "ResizeDirection" and "CenterMode" store.
constexpr int kCmdResizeOfPoint[9] = {0, 7, 1, 5, 4, 6, 2, 8, 3};
// The same for "ScaleDirection".
constexpr int kCmdScaleOfPoint[9] = {1, 7, 2, 5, 0, 6, 3, 8, 4};

// Reverse of the tables above: the index of the stored number is the picker point. In
// kCmdResizeOfPoint the number 5 stands at index 3, so point 3 is shown. Both tables hold each
// number from 0 to 8 once, which leaves the fallback for other numbers.
TPointType CmdPointOf(const int (&ATable)[9], int AValue)
{
    for (int i = 0; i < 9; ++i)
        if (ATable[i] == AValue)
            return TPointType(i);
    return ptCenter; // a custom point shows as the centre
}

TPointPanel *CmdFramePicker(QWidget *AParent)
{
    auto *p = new TPointPanel(AParent);
    p->setFixedSize(48, 48);
    return p;
}

} // namespace

// ---------------------------------------------------------------- sub-editors

TAniFrameControl::TAniFrameControl(QWidget *AParent) : QWidget(AParent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(2);
    // The group's title sits in the title column above its rows.
    Lab_Ani = new QLabel(MessageStrs[msgAni], this);
    Lab_Ani->setObjectName(QStringLiteral("Lab_Ani"));
    QFont titleFont = Lab_Ani->font();
    titleFont.setPointSizeF(10);
    titleFont.setBold(true);
    Lab_Ani->setFont(titleFont);
    v->addWidget(Lab_Ani);
    // The position in the list is the number stored as AniInterpolation, from 0 for none to 5 for
    // bounce. SetCommand clamps to the same range, so a new entry has to go at the end and raise
    // that limit.
    Cmb_Ani = new QComboBox;
    for (TBrimMessageID id : {msgNone, msgInteractionLinear, msgInteractionAccelerative, msgInteractionBack,
                              msgInteractionElastic, msgInteractionBounce})
        Cmb_Ani->addItem(MessageStrs[id]);
    v->addWidget(CmdFrameRow(this, MessageStrs[msgInterpolation], {Cmb_Ani}, nullptr));
    Spn_AniDuration = new TVxSpinBox;
    Spn_AniDuration->setObjectName(QStringLiteral("spinbox1style"));
    Spn_AniDuration->setRange(0, 1000000);
    Spn_AniDuration->setSingleStep(100);
    Spn_AniDuration->setDecimals(0);
    v->addWidget(CmdFrameRow(this, MessageStrs[msgInteractionAniDuartion],
                             {Spn_AniDuration, CmdFrameUnitLabel(QStringLiteral("ms"), this)}, &FLabDuration));
    Chk_AutoReverse = new QCheckBox(MessageStrs[msgInteractionAutoReverse]);
    v->addWidget(CmdFrameRow(this, QString(), {Chk_AutoReverse}, nullptr));
    // Has no row and stays hidden: it only carries AniInterpolationTypeOut between the command and
    // this control.
    Chk_Out = new QCheckBox(MessageStrs[msgInteractionOut], this);
    Chk_Out->hide();
    // Connected after the entries are added, since the first addItem already moves the index to 0.
    // An index of -1, for no entry, is stored as 0.
    connect(Cmb_Ani, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        UpdateEnabled();
        Write(QStringLiteral("AniInterpolation"), QVariant::fromValue<quint32>(quint32(qMax(0, AIndex))));
    });
    connect(Spn_AniDuration, &QDoubleSpinBox::valueChanged, this,
            [this](double AValue) { Write(QStringLiteral("AniDuration"), AValue); });
    connect(Chk_AutoReverse, &QCheckBox::toggled, this,
            [this](bool AValue) { Write(QStringLiteral("AniAutoReverse"), AValue); });
    connect(Chk_Out, &QCheckBox::toggled, this,
            [this](bool AValue) { Write(QStringLiteral("AniInterpolationTypeOut"), AValue); });
    UpdateEnabled();
    adjustSize();
}

// Index 0 means no interpolation and greys out the duration and auto-reverse. Auto-reverse also
// needs FIsUsedAutoReverse, so it stays off in frames that hid its row.
void TAniFrameControl::UpdateEnabled()
{
    const bool on = Cmb_Ani->currentIndex() > 0;
    Spn_AniDuration->setEnabled(on);
    FLabDuration->setEnabled(on);
    Chk_AutoReverse->setEnabled(on && FIsUsedAutoReverse);
}

void TAniFrameControl::SetIsUsedAutoReverse(bool AValue)
{
    FIsUsedAutoReverse = AValue;
    // The parent is the row made by CmdFrameRow, so the empty title column disappears along with
    // the box.
    Chk_AutoReverse->parentWidget()->setVisible(AValue);
    UpdateEnabled();
    adjustSize();
}

void TAniFrameControl::Write(const QString &AName, const QVariant &AValue)
{
    if (IsChangeAllow && FCommand)
        FCommand->SetValue(AName, AValue);
}

void TAniFrameControl::SetCommand(TInteractiveCommand *ACmd)
{
    FCommand = ACmd;
    if (!ACmd)
        return;
    const bool allow = IsChangeAllow;
    // Setting the widgets raises the signals connected to Write, which would send the values just
    // read back to the command. The old flag is restored afterwards, so a flag the owner had
    // already turned off stays off.
    IsChangeAllow = false;
    // A number outside the list is shown as the nearest entry, 9 as 5 and -1 as 0; the command
    // keeps its own number until the user picks an entry.
    Cmb_Ani->setCurrentIndex(qBound(0, ACmd->GetValue(QStringLiteral("AniInterpolation")).toInt(), 5));
    Spn_AniDuration->setValue(ACmd->GetValue(QStringLiteral("AniDuration")).toDouble());
    Chk_Out->setChecked(ACmd->GetValue(QStringLiteral("AniInterpolationTypeOut")).toBool());
    Chk_AutoReverse->setChecked(ACmd->GetValue(QStringLiteral("AniAutoReverse")).toBool());
    UpdateEnabled();
    IsChangeAllow = allow;
}

TDelayFrameControl::TDelayFrameControl(QWidget *AParent) : QWidget(AParent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    Spn_delay = new TVxSpinBox;
    Spn_delay->setObjectName(QStringLiteral("spinbox1style"));
    Spn_delay->setRange(0, 1000000);
    Spn_delay->setSingleStep(100);
    Spn_delay->setDecimals(0);
    Spn_delay->setValue(0);
    v->addWidget(CmdFrameRow(this, MessageStrs[msgAniDelayTitle],
                             {Spn_delay, CmdFrameUnitLabel(QStringLiteral("ms"), this)}, nullptr));
    connect(Spn_delay, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (IsChangeAllow && FCommand)
            FCommand->SetValue(QStringLiteral("Delay"), AValue);
    });
    adjustSize();
}

void TDelayFrameControl::SetCommand(TInteractiveCommand *ACmd)
{
    FCommand = ACmd;
    if (!ACmd)
        return;
    // The same guard as in TAniFrameControl: without it setValue would write the delay just read,
    // rounded to a whole number, back to the command.
    const bool allow = IsChangeAllow;
    IsChangeAllow = false;
    Spn_delay->setValue(ACmd->GetValue(QStringLiteral("Delay")).toDouble());
    IsChangeAllow = allow;
}

// ---------------------------------------------------------------- manager

TCommonCmdParamPanelManager::TCommonCmdParamPanelManager(TFrame_CmdBase *APanel) : QObject(APanel), FPanel(APanel) {}

// The callbacks set in SetCommandValue capture this object, so they must be gone before it is.
TCommonCmdParamPanelManager::~TCommonCmdParamPanelManager()
{
    Detach();
}

// The command is a raw pointer that may be deleted elsewhere first. FCommandLife is a weak
// reference to its life token; once that has expired the command is not touched.
void TCommonCmdParamPanelManager::Detach()
{
    if (FCommand && !FCommandLife.expired()) {
        FCommand->OnValueChange = nullptr;
        FCommand->OnValueChangeBefore = nullptr;
    }
}

void TCommonCmdParamPanelManager::SetCommandValue(TInteractiveCommand *ACmd)
{
    // The old command must be released before FCommand changes, or its callbacks would go on
    // pointing here.
    Detach();
    FCommand = ACmd;
    FCommandLife = ACmd ? ACmd->Life() : std::weak_ptr<const void>();
    // The sub-editors load before the callbacks are set. They are given null as well, so that
    // neither keeps a pointer to the previous command.
    if (FAnimateFrame)
        FAnimateFrame->SetCommand(ACmd);
    if (FDelayFrame)
        FDelayFrame->SetCommand(ACmd);
    if (!ACmd)
        return;
    // A command has one slot per callback, so the manager attached last is the one that hears of
    // changes.
    ACmd->OnValueChangeBefore = [this](TInteractiveCommand *) {
        if (FPanel->FOnCommandValueChangeBefore)
            FPanel->FOnCommandValueChangeBefore(FPanel);
    };
    ACmd->OnValueChange = [this](const QString &, const QVariant &ANew, const QVariant &AOld) {
        // A value set while the editor is not shown is no edit of the user's.
        if (FPanel && FPanel->isVisible() && ANew != AOld && FPanel->FOnCommandValueChange)
            FPanel->FOnCommandValueChange(FPanel);
    };
}

// Needs a parent that already has a layout, such as Lay_Ani. The new control gets the current
// change flag but no command, so it has to be appended before SetCommandValue, as the frame
// constructors do.
TAniFrameControl *TCommonCmdParamPanelManager::AppendAnimate(QWidget *AParent)
{
    FAnimateFrame = new TAniFrameControl(AParent);
    AParent->layout()->addWidget(FAnimateFrame);
    AParent->setVisible(true);
    FAnimateFrame->IsChangeAllow = FIsChangeAllow;
    return FAnimateFrame;
}

TDelayFrameControl *TCommonCmdParamPanelManager::AppendDelayFrame(QWidget *AParent)
{
    FDelayFrame = new TDelayFrameControl(AParent);
    AParent->layout()->addWidget(FDelayFrame);
    AParent->setVisible(true);
    FDelayFrame->IsChangeAllow = FIsChangeAllow;
    return FDelayFrame;
}

void TCommonCmdParamPanelManager::SetIsChangeAllow(bool AValue)
{
    FIsChangeAllow = AValue;
    if (FAnimateFrame)
        FAnimateFrame->IsChangeAllow = AValue;
    if (FDelayFrame)
        FDelayFrame->IsChangeAllow = AValue;
}

// ---------------------------------------------------------------- frame base

TFrame_CmdBase::TFrame_CmdBase(QWidget *AParent) : QWidget(AParent)
{
    FManager = new TCommonCmdParamPanelManager(this);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 4, 0, 6);
    FLayout->setSpacing(2);
    FTitle = new QLabel(this);
    QFont f = FTitle->font();
    f.setBold(true);
    FTitle->setFont(f);
    FLayout->addWidget(FTitle);
    // The two holders stay hidden until the manager appends a sub-editor, so a frame without one
    // leaves no gap. They enter the layout in FitHeight.
    Lay_Ani = new QWidget(this);
    (new QVBoxLayout(Lay_Ani))->setContentsMargins(0, 0, 0, 0);
    Lay_Ani->hide();
    Lay_Delay = new QWidget(this);
    (new QVBoxLayout(Lay_Delay))->setContentsMargins(0, 0, 0, 0);
    Lay_Delay->hide();
}

void TFrame_CmdBase::SetIsChangeAllow(bool AValue)
{
    FIsChangeAllow = AValue;
    FManager->SetIsChangeAllow(AValue);
}

// Switches the frame to another command. LoadCommand runs only with a command present, so its
// overrides may use FCommand without a test. With null the title and widgets keep their last
// content.
void TFrame_CmdBase::SetCommandValue(TInteractiveTarget *ATarget, TInteractiveCommand *ACmd)
{
    FCommand = ACmd;
    FManager->SetCommandValue(ACmd);
    if (ACmd) {
        const QString name = ACmd->CmdName;
        // Both colour commands share one title.
        FTitle->setText(name == InteractiveCmdNames::SetTextColor ? MessageStrs[msgSetColor] : ACmd->GetTitle());
        // Filling the widgets raises the same signals as the user's edits; with the flag off they
        // are not taken for such.
        const bool allow = FIsChangeAllow;
        FIsChangeAllow = false;
        LoadCommand(ATarget);
        FIsChangeAllow = allow;
    }
    FitHeight();
}

// Must run after each change of visible rows, since the height is fixed and hidden rows do not
// count in the size hint.
void TFrame_CmdBase::FitHeight()
{
    // Sub-editors sit at the end, after the frame's own rows.
    FLayout->removeWidget(Lay_Ani);
    FLayout->removeWidget(Lay_Delay);
    FLayout->addWidget(Lay_Ani);
    FLayout->addWidget(Lay_Delay);
    FLayout->activate();
    setFixedHeight(qMax(10, sizeHint().height()));
}

void TFrame_CmdBase::Write(const QString &AName, const QVariant &AValue)
{
    if (CanWrite())
        FCommand->SetValue(AName, AValue);
}

QWidget *TFrame_CmdBase::AddRow(const QString &ATitle, const QList<QWidget *> &AWidgets, QLabel **ATitleLabel)
{
    QWidget *row = CmdFrameRow(this, ATitle, AWidgets, ATitleLabel);
    FLayout->addWidget(row);
    return row;
}

// With no decimals the box rounds what it is given: a stored 12.6 is shown as 13, and the command
// keeps 12.6 until an edit writes the box's value.
TVxSpinBox *TFrame_CmdBase::MakeSpin(double AMin, double AMax, double AStep)
{
    auto *s = new TVxSpinBox(this);
    s->setObjectName(QStringLiteral("spinbox1style"));
    s->setRange(AMin, AMax);
    s->setSingleStep(AStep);
    s->setDecimals(0);
    s->setFixedWidth(80);
    return s;
}

// ---------------------------------------------------------------- move

TFrame_CmdMove::TFrame_CmdMove(QWidget *AParent) : TFrame_CmdBase(AParent)
{
    // The position in the list is the number stored as MoveMode and is compared with the mm
    // constants, so the order of the entries must not change.
    Cmb_MoveMode = new QComboBox(this);
    for (TBrimMessageID id : {msgInteractionMoveBy, msgInteractionMoveTo, msgInteractionMovePlaceHori,
                              msgInteractionMovePlaceVert})
        Cmb_MoveMode->addItem(MessageStrs[id]);
    AddRow(MessageStrs[msgInteractionMoveMode], {Cmb_MoveMode});
    Spn_X = MakeSpin(-100000, 100000, 10);
    Spn_Y = MakeSpin(-100000, 100000, 10);
    FRowX = AddRow(QStringLiteral("X"), {Spn_X, CmdFrameUnitLabel(QStringLiteral("px"), this)});
    FRowY = AddRow(QStringLiteral("Y"), {Spn_Y, CmdFrameUnitLabel(QStringLiteral("px"), this)});
    Rad_Left = new QRadioButton(MessageStrs[msgInteractionMoveLeft], this);
    Rad_Right = new QRadioButton(MessageStrs[msgInteractionMoveRight], this);
    Rad_Up = new QRadioButton(MessageStrs[msgInteractionMoveUp], this);
    Rad_Down = new QRadioButton(MessageStrs[msgInteractionMoveDown], this);
    auto *hori = new QButtonGroup(this);
    hori->addButton(Rad_Left);
    hori->addButton(Rad_Right);
    auto *vert = new QButtonGroup(this);
    vert->addButton(Rad_Up);
    vert->addButton(Rad_Down);
    Rad_Right->setChecked(true);
    Rad_Down->setChecked(true);
    FRowHori = AddRow(QString(), {Rad_Left, Rad_Right});
    FRowVert = AddRow(QString(), {Rad_Up, Rad_Down});
    Manager()->AppendAnimate(Lay_Ani);
    Manager()->AppendDelayFrame(Lay_Delay);
    LayoutForMode(0);

    // The boxes write numbers: the runtime reads them as numbers.
    connect(Spn_X, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        Write(Cmb_MoveMode->currentIndex() == mmMoveBy ? QStringLiteral("ByX") : QStringLiteral("ToX"), AValue);
    });
    connect(Spn_Y, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        Write(Cmb_MoveMode->currentIndex() == mmMoveBy ? QStringLiteral("ByY") : QStringLiteral("ToY"), AValue);
    });
    // activated is raised by the user's choice only, not by setCurrentIndex, so LoadCommand does
    // not pass through here.
    connect(Cmb_MoveMode, qOverload<int>(&QComboBox::activated), this, [this](int AIndex) {
        LayoutForMode(AIndex);
        if (!CanWrite())
            return;
        Write(QStringLiteral("MoveMode"), AIndex);
        // The numbers in the boxes carry over to the new mode and must be stored under its names
        // too: with 50 and 20 on show, a switch from mmMoveBy to mmMoveTo writes ToX 50 and ToY
        // 20.
        if (AIndex == mmMoveBy) {
            Write(QStringLiteral("ByX"), Spn_X->value());
            Write(QStringLiteral("ByY"), Spn_Y->value());
        } else if (AIndex == mmMoveTo) {
            Write(QStringLiteral("ToX"), Spn_X->value());
            Write(QStringLiteral("ToY"), Spn_Y->value());
        }
    });
    // Left changes its state whichever of the two is picked, so one connection covers the pair: 0
    // for left, 1 for right.
    connect(Rad_Left, &QRadioButton::toggled, this,
            [this] { Write(QStringLiteral("MovePlaceHori"), Rad_Left->isChecked() ? 0 : 1); });
    connect(Rad_Up, &QRadioButton::toggled, this,
            [this] { Write(QStringLiteral("MovePlaceVert"), Rad_Up->isChecked() ? 2 : 3); });
}

void TFrame_CmdMove::LayoutForMode(int AMode)
{
    const bool boxes = AMode == mmMoveBy || AMode == mmMoveTo;
    FRowX->setVisible(boxes);
    FRowY->setVisible(boxes);
    FRowHori->setVisible(AMode == mmMovePlaceHori);
    FRowVert->setVisible(AMode == mmMovePlaceVert);
    FitHeight();
}

void TFrame_CmdMove::LoadCommand(TInteractiveTarget *)
{
    const int mode = qBound(0, FCommand->GetValue(QStringLiteral("MoveMode")).toInt(), 3);
    Cmb_MoveMode->setCurrentIndex(mode);
    // Older files hold the numbers as text; both read the same.
    if (mode == mmMoveBy) {
        Spn_X->setValue(FCommand->GetValue(QStringLiteral("ByX")).toDouble());
        Spn_Y->setValue(FCommand->GetValue(QStringLiteral("ByY")).toDouble());
    } else if (mode == mmMoveTo) {
        Spn_X->setValue(FCommand->GetValue(QStringLiteral("ToX")).toDouble());
        Spn_Y->setValue(FCommand->GetValue(QStringLiteral("ToY")).toDouble());
    } else if (mode == mmMovePlaceHori) {
        const bool left = FCommand->GetValue(QStringLiteral("MovePlaceHori")).toInt() == 0;
        (left ? Rad_Left : Rad_Right)->setChecked(true);
    } else {
        const bool up = FCommand->GetValue(QStringLiteral("MovePlaceVert")).toInt() == 2;
        (up ? Rad_Up : Rad_Down)->setChecked(true);
    }
    // setCurrentIndex raised no activated signal, so the rows have to be switched here.
    LayoutForMode(mode);
}

// ---------------------------------------------------------------- resize

TFrame_CmdResize::TFrame_CmdResize(QWidget *AParent) : TFrame_CmdBase(AParent)
{
    Chk_ValueMode = new QCheckBox(MessageStrs[msgInteractionResizeMode], this);
    AddRow(MessageStrs[msgInteractionResizeTo], {Chk_ValueMode});
    Spn_W = MakeSpin(0, 100000, 10);
    Spn_H = MakeSpin(0, 100000, 10);
    AddRow(MessageStrs[msgWiden], {Spn_W, CmdFrameUnitLabel(QStringLiteral("px"), this)});
    AddRow(MessageStrs[msgHeighten], {Spn_H, CmdFrameUnitLabel(QStringLiteral("px"), this)});
    FPointPanel = CmdFramePicker(this);
    AddRow(MessageStrs[msgInteractionResizeLockPoint], {FPointPanel});
    Manager()->AppendAnimate(Lay_Ani);
    Manager()->AppendDelayFrame(Lay_Delay);
    connect(Chk_ValueMode, &QCheckBox::toggled, this, [this](bool AChecked) {
        if (!CanWrite())
            return;
        // The mode is stored before the boxes are reset: ApplyValueMode changes them, and their
        // signals then write the new ToWidth and ToHeight.
        Write(QStringLiteral("ValueMode"), AChecked ? 0 : 1);
        ApplyValueMode();
    });
    connect(Spn_W, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (FCanChange)
            Write(QStringLiteral("ToWidth"), AValue);
    });
    connect(Spn_H, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (FCanChange)
            Write(QStringLiteral("ToHeight"), AValue);
    });
    FPointPanel->OnChange = [this](QObject *) {
        // The table turns the picker point into the stored number, point 3 into 5; CmdPointOf goes
        // the other way on loading.
        Write(QStringLiteral("ResizeDirection"), kCmdResizeOfPoint[FPointPanel->SelPointType()]);
    };
}

// Ticked, the boxes hold differences: they start at 0 and may go down to -10000. Unticked, they
// hold sizes, start with the target's own and cannot go below 0. Without a target component both
// limits and values stay as they are.
void TFrame_CmdResize::ApplyValueMode()
{
    if (!FCommand || !FCommand->TargetCom)
        return;
    if (Chk_ValueMode->isChecked()) {
        Spn_W->setMinimum(-10000);
        Spn_H->setMinimum(-10000);
        Spn_W->setValue(0);
        Spn_H->setValue(0);
    } else {
        // The new minimum lifts a negative difference to 0 at once, so -50 becomes 0 before the
        // target's size replaces it.
        Spn_W->setMinimum(0);
        Spn_H->setMinimum(0);
        Spn_W->setValue(FCommand->TargetCom->Width());
        Spn_H->setValue(FCommand->TargetCom->Height());
    }
}

void TFrame_CmdResize::LoadCommand(TInteractiveTarget *)
{
    const bool relative = FCommand->GetValue(QStringLiteral("ValueMode")).toInt() == 0;
    Chk_ValueMode->setChecked(relative);
    FCanChange = false;
    // Sets the minimum that fits the mode before the stored sizes go in; with a minimum of 0 a box
    // would turn -30 into 0. FCanChange is off, so the reset itself is not stored as a size.
    ApplyValueMode();
    FCanChange = true;
    FPointPanel->SetSelPointType(CmdPointOf(kCmdResizeOfPoint, FCommand->GetValue(QStringLiteral("ResizeDirection")).toInt()));
    double w = FCommand->GetValue(QStringLiteral("ToWidth")).toDouble();
    double h = FCommand->GetValue(QStringLiteral("ToHeight")).toDouble();
    // In this combination a positive number is shown as a negative difference: ResizeType 1 with
    // ToWidth 30 appears as -30. A number already below zero is left alone.
    if (relative && FCommand->GetValue(QStringLiteral("ResizeType")).toInt() == 1) {
        if (w > 0)
            w = -w;
        if (h > 0)
            h = -h;
    }
    Spn_W->setValue(w);
    Spn_H->setValue(h);
}

// ---------------------------------------------------------------- scale

TFrame_CmdScale::TFrame_CmdScale(QWidget *AParent) : TFrame_CmdBase(AParent)
{
    // The boxes show per cent, the command stores factors: 150 is written as 1.5 and read back
    // times 100.
    Spn_ScaleX = MakeSpin(0, 1000, 10);
    Spn_ScaleY = MakeSpin(0, 1000, 10);
    Chk_ValueMode = new QCheckBox(MessageStrs[msgInteractionScaleMode], this);
    AddRow(MessageStrs[msgInteractionScaleTo], {Chk_ValueMode});
    AddRow(MessageStrs[msgWidth], {Spn_ScaleX, CmdFrameUnitLabel(QStringLiteral("%"), this)});
    AddRow(MessageStrs[msgHeight], {Spn_ScaleY, CmdFrameUnitLabel(QStringLiteral("%"), this)});
    Chk_Bind = new QCheckBox(MessageStrs[msgInteractionScaleBind], this);
    AddRow(QString(), {Chk_Bind});
    FPointPanel = CmdFramePicker(this);
    AddRow(MessageStrs[msgInteractionScaleLockPoint], {FPointPanel});
    Manager()->AppendAnimate(Lay_Ani);
    Manager()->AppendDelayFrame(Lay_Delay);
    connect(Spn_ScaleX, &QDoubleSpinBox::valueChanged, this, [this] { WriteBox(true); });
    connect(Spn_ScaleY, &QDoubleSpinBox::valueChanged, this, [this] { WriteBox(false); });
    connect(Chk_Bind, &QCheckBox::toggled, this, [this] {
        if (!CanWrite())
            return;
        // Y takes the value of X, so 150 and 80 become 150 and 150. Both factors are then written
        // explicitly, because a box whose value does not change raises no signal.
        Spn_ScaleY->setValue(Spn_ScaleX->value());
        Write(QStringLiteral("ToScaleX"), Spn_ScaleX->value() / 100.0);
        Write(QStringLiteral("ToScaleY"), Spn_ScaleY->value() / 100.0);
        AdaptStep(Spn_ScaleX, FLastX);
        FLastX = Spn_ScaleX->value();
        AdaptStep(Spn_ScaleY, FLastY);
        FLastY = Spn_ScaleY->value();
    });
    connect(Chk_ValueMode, &QCheckBox::toggled, this,
            [this](bool AChecked) { Write(QStringLiteral("ValueMode"), AChecked ? 0 : 1); });
    FPointPanel->OnChange = [this](QObject *) {
        Write(QStringLiteral("ScaleDirection"), kCmdScaleOfPoint[FPointPanel->SelPointType()]);
    };
}

// The step is 10 below 200 per cent and 100 above. At exactly 200 the direction decides: coming
// down from 300 it becomes 10, so the next stop is 190; going up from 190 it becomes 100, so the
// next is 300.
void TFrame_CmdScale::AdaptStep(TVxSpinBox *ABox, double ALastValue)
{
    const double v = ABox->value();
    if (v < ALastValue)
        ABox->setSingleStep(v <= 200 ? 10 : 100);
    else
        ABox->setSingleStep(v < 200 ? 10 : 100);
}

void TFrame_CmdScale::WriteBox(bool AIsX)
{
    TVxSpinBox *box = AIsX ? Spn_ScaleX : Spn_ScaleY;
    TVxSpinBox *other = AIsX ? Spn_ScaleY : Spn_ScaleX;
    double &last = AIsX ? FLastX : FLastY;
    double &otherLast = AIsX ? FLastY : FLastX;
    // Nothing may be written now, but the value is remembered, so the next edit compares with what
    // the box showed.
    if (!CanWrite()) {
        last = box->value();
        return;
    }
    if (Chk_Bind->isChecked() && other->value() != box->value()) {
        // Without the blocker the other box would call WriteBox in turn. Its factor is therefore
        // written explicitly below.
        const QSignalBlocker block(other);
        other->setValue(box->value());
    }
    Write(AIsX ? QStringLiteral("ToScaleX") : QStringLiteral("ToScaleY"), box->value() / 100.0);
    AdaptStep(box, last);
    last = box->value();
    if (Chk_Bind->isChecked()) {
        Write(AIsX ? QStringLiteral("ToScaleY") : QStringLiteral("ToScaleX"), other->value() / 100.0);
        AdaptStep(other, otherLast);
        otherLast = other->value();
    }
}

void TFrame_CmdScale::LoadCommand(TInteractiveTarget *)
{
    Spn_ScaleX->setValue(FCommand->GetValue(QStringLiteral("ToScaleX")).toDouble() * 100);
    Spn_ScaleY->setValue(FCommand->GetValue(QStringLiteral("ToScaleY")).toDouble() * 100);
    FLastX = Spn_ScaleX->value();
    FLastY = Spn_ScaleY->value();
    FPointPanel->SetSelPointType(CmdPointOf(kCmdScaleOfPoint, FCommand->GetValue(QStringLiteral("ScaleDirection")).toInt()));
    Chk_ValueMode->setChecked(FCommand->GetValue(QStringLiteral("ValueMode")).toInt() == 0);
}

// ---------------------------------------------------------------- rotate

TFrame_CmdRotate::TFrame_CmdRotate(QWidget *AParent) : TFrame_CmdBase(AParent)
{
    Chk_RotateMode = new QCheckBox(MessageStrs[msgInteractionRotateMode], this);
    AddRow(MessageStrs[msgInteractionRotateTo], {Chk_RotateMode});
    // The angle has no sign, as the direction is stored apart; the limit allows 3600000 / 360 =
    // 10000 full turns.
    Spn_Angle = MakeSpin(0, 3600000, 5);
    AddRow(QString(), {Spn_Angle, CmdFrameUnitLabel(QStringLiteral("°"), this)});
    Chk_Clockwise = new QCheckBox(MessageStrs[msgInteractionRotateClockwize], this);
    Chk_Clockwise->setChecked(true);
    AddRow(QString(), {Chk_Clockwise});
    FPointPanel = CmdFramePicker(this);
    FPointPanel->SetButtonsMode(pbRotate);
    AddRow(MessageStrs[msgInteractionRotateCenter], {FPointPanel});
    Manager()->AppendAnimate(Lay_Ani);
    Manager()->AppendDelayFrame(Lay_Delay);
    connect(Spn_Angle, &QDoubleSpinBox::valueChanged, this,
            [this](double AValue) { Write(QStringLiteral("ToAngle"), AValue); });
    connect(Chk_Clockwise, &QCheckBox::toggled, this,
            [this](bool AChecked) { Write(QStringLiteral("RotateDirection"), AChecked ? 0 : 1); });
    connect(Chk_RotateMode, &QCheckBox::toggled, this,
            [this](bool AChecked) { Write(QStringLiteral("ValueMode"), AChecked ? 0 : 1); });
    FPointPanel->OnChange = [this](QObject *) {
        Write(QStringLiteral("CenterMode"), kCmdResizeOfPoint[FPointPanel->SelPointType()]);
    };
}

void TFrame_CmdRotate::LoadCommand(TInteractiveTarget *)
{
    // The box writes 0 for clockwise, so rmClockwise has to be 0 for the tick to come back on
    // loading.
    Chk_Clockwise->setChecked(FCommand->GetValue(QStringLiteral("RotateDirection")).toInt() == rmClockwise);
    Spn_Angle->setValue(FCommand->GetValue(QStringLiteral("ToAngle")).toDouble());
    FPointPanel->SetSelPointType(CmdPointOf(kCmdResizeOfPoint, FCommand->GetValue(QStringLiteral("CenterMode")).toInt()));
    Chk_RotateMode->setChecked(FCommand->GetValue(QStringLiteral("ValueMode")).toInt() == 0);
}

// ---------------------------------------------------------------- visibility and popup state

TFrame_CmdThreeState::TFrame_CmdThreeState(QWidget *AParent, bool AIsPopup) : TFrame_CmdBase(AParent)
{
    // One class serves two commands: AIsPopup changes the captions and leaves out the animation
    // editor, while the stored numbers stay the same.
    Rad_First = new QRadioButton(MessageStrs[AIsPopup ? msgInteractionPopup : msgInteractionShow], this);
    Rad_Second = new QRadioButton(MessageStrs[AIsPopup ? msgInteractionClose : msgInteractionHide], this);
    Rad_Toggle = new QRadioButton(MessageStrs[msgInteractionToggle], this);
    auto *group = new QButtonGroup(this);
    for (QRadioButton *r : {Rad_First, Rad_Second, Rad_Toggle})
        group->addButton(r);
    AddRow(MessageStrs[AIsPopup ? msgInteractionPopupState : msgInteractionVisibled],
           {Rad_First, Rad_Second, Rad_Toggle});
    if (!AIsPopup)
        Manager()->AppendAnimate(Lay_Ani)->SetIsUsedAutoReverse(false);
    Manager()->AppendDelayFrame(Lay_Delay);
    // A change raises the signal twice, once for the button going off and once for the one coming
    // on; only the second writes, with 0, 1 or 2 by position.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool AChecked) {
        if (AChecked)
            Write(QStringLiteral("Value"), Rad_First->isChecked() ? 0 : Rad_Second->isChecked() ? 1 : 2);
    });
}

void TFrame_CmdThreeState::LoadCommand(TInteractiveTarget *)
{
    const int v = FCommand->GetValue(QStringLiteral("Value")).toInt();
    (v == 0 ? Rad_First : v == 1 ? Rad_Second : Rad_Toggle)->setChecked(true);
}

TFrame_CmdHover::TFrame_CmdHover(QWidget *AParent) : TFrame_CmdBase(AParent) {}

// ---------------------------------------------------------------- scroll

TFrame_CmdScroll::TFrame_CmdScroll(QWidget *AParent) : TFrame_CmdBase(AParent)
{
    // The position in the list is what ScrollTo stores: 0 top, 1 centre, 2 bottom.
    Cmb_ScrollTo = new QComboBox(this);
    for (TBrimMessageID id : {msgInteractionScrollToTop, msgInteractionScrollToCenter, msgInteractionScrollToBottom})
        Cmb_ScrollTo->addItem(MessageStrs[id]);
    AddRow(MessageStrs[msgScrollTo], {Cmb_ScrollTo});
    connect(Cmb_ScrollTo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        // An index of -1 means no entry and would turn into 255 as quint8.
        if (AIndex >= 0)
            Write(QStringLiteral("ScrollTo"), QVariant::fromValue<quint8>(quint8(AIndex)));
    });
}

void TFrame_CmdScroll::LoadCommand(TInteractiveTarget *)
{
    Cmb_ScrollTo->setCurrentIndex(qBound(0, FCommand->GetValue(QStringLiteral("ScrollTo")).toInt(), 2));
}

// ---------------------------------------------------------------- stack panel switch

TFrame_StackPanelSwitch::TFrame_StackPanelSwitch(QWidget *AParent) : TFrame_CmdBase(AParent)
{
    Cmb_TargetCom = new QComboBox(this);
    Cmb_TargetCom->setMinimumWidth(120);
    AddRow(MessageStrs[msgInteractionSwitchTo], {Cmb_TargetCom});
    Manager()->AppendDelayFrame(Lay_Delay);
    connect(Cmb_TargetCom, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        // Clearing the list or finding no match sets the index to -1, which must not be stored.
        if (AIndex >= 0)
            Write(QStringLiteral("SelecedIndex"), AIndex);
    });
}

void TFrame_StackPanelSwitch::LoadCommand(TInteractiveTarget *ATarget)
{
    // The target's component comes first and the command's own is the substitute; with neither,
    // the old list stays.
    TBrimComponent *target = ATarget ? ATarget->TargetCom() : nullptr;
    if (!target)
        target = FCommand->TargetCom;
    if (!target)
        return;
    QStringList names;
    if (auto *stack = dynamic_cast<TBrimStackPanel *>(target))
        names = stack->ChildTags();
    else if (auto *content = dynamic_cast<TBrimContentPanel *>(target))
        names = content->LinkDragItemAliases();
    else
        throw std::runtime_error("A TBrimStackPanel or TBrimContentPanel excepted.");
    // Filling an empty combo box selects its first entry and raises the index signal. During a
    // load that is not an edit, so the choice stored in the command survives.
    Cmb_TargetCom->clear();
    Cmb_TargetCom->addItems(names);
    const int index = FCommand->GetValue(QStringLiteral("SelecedIndex")).toInt();
    // A stored 3 with two names shows no choice, and the command keeps its 3.
    Cmb_TargetCom->setCurrentIndex(index >= 0 && index < names.size() ? index : -1);
}

// ---------------------------------------------------------------- colours

TFrame_CmdColor::TFrame_CmdColor(QWidget *AParent) : TFrame_CmdBase(AParent)
{
    Color_Background = new TVxComboColorBox(this);
    Color_Background->setFixedSize(60, 22);
    AddRow(MessageStrs[msgSetColor], {Color_Background});
    Manager()->AppendDelayFrame(Lay_Delay);
    Color_Background->OnChanged = [this](QObject *) {
        Write(QStringLiteral("ToValue"), QVariant::fromValue<quint32>(Color_Background->Color()));
    };
}

void TFrame_CmdColor::LoadCommand(TInteractiveTarget *)
{
    // Read as 64 bits and then cut to 32: a value such as 0xFF000000 is 4278190080, more than an
    // int holds, and would not survive toInt. A negative number keeps its low 32 bits.
    Color_Background->SetColor(quint32(FCommand->GetValue(QStringLiteral("ToValue")).toLongLong()));
}

// ---------------------------------------------------------------- text

TFrame_CmdText::TFrame_CmdText(QWidget *AParent) : TFrame_CmdBase(AParent)
{
    Lay_Text = new QWidget(this);
    auto *v = new QVBoxLayout(Lay_Text);
    v->setContentsMargins(0, 0, 0, 0);
    Edit1 = new QLineEdit(Lay_Text);
    Memo1 = new QPlainTextEdit(Lay_Text);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    v->addWidget(Edit1);
    v->addWidget(Memo1);
    Memo1->hide();
    Lay_Text->setFixedHeight(22);
    Lay_Text->setMinimumWidth(140);
    AddRow(MessageStrs[msgSetText], {Lay_Text});
    Manager()->AppendDelayFrame(Lay_Delay);
    // textEdited is raised by the user's editing only. The memo has no such signal, so its
    // textChanged also fires in LoadCommand and depends on Write to hold it back.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &AText) { Write(QStringLiteral("ToValue"), AText); });
    connect(Memo1, &QPlainTextEdit::textChanged, this,
            [this] { Write(QStringLiteral("ToValue"), Memo1->toPlainText()); });
}

void TFrame_CmdText::LoadCommand(TInteractiveTarget *ATarget)
{
    // A given target decides alone: if it has no component, the command's is not tried and the
    // single line is used.
    TBrimComponent *target = ATarget ? ATarget->TargetCom() : FCommand->TargetCom;
    const bool multi = target && target->HasPublishedProperty(QStringLiteral("MultilineText"));
    const QString text = FCommand->GetValue(QStringLiteral("ToValue")).toString();
    // The memo needs 70 pixels, the line edit 22. SetCommandValue calls FitHeight after the load,
    // so the frame grows or shrinks to match.
    Lay_Text->setFixedHeight(multi ? 70 : 22);
    Memo1->setVisible(multi);
    Edit1->setVisible(!multi);
    if (multi)
        Memo1->setPlainText(text);
    else
        Edit1->setText(text);
}

// ---------------------------------------------------------------- factory

TFrame_CmdBase *CreateInteractiveCmdFrame(const QString &AFrameClass, QWidget *AParent)
{
    // The class name must match exactly, case included, and a new frame class needs its own branch
    // here.
    if (AFrameClass == QLatin1String("TFrame_CmdMove"))
        return new TFrame_CmdMove(AParent);
    if (AFrameClass == QLatin1String("TFrame_CmdResize"))
        return new TFrame_CmdResize(AParent);
    if (AFrameClass == QLatin1String("TFrame_CmdScale"))
        return new TFrame_CmdScale(AParent);
    if (AFrameClass == QLatin1String("TFrame_CmdRotate"))
        return new TFrame_CmdRotate(AParent);
    if (AFrameClass == QLatin1String("TFrame_CmdVisibility"))
        return new TFrame_CmdVisibility(AParent);
    if (AFrameClass == QLatin1String("TFrame_CmdPopup"))
        return new TFrame_CmdPopup(AParent);
    if (AFrameClass == QLatin1String("TFrame_CmdHover"))
        return new TFrame_CmdHover(AParent);
    if (AFrameClass == QLatin1String("TFrame_CmdScroll"))
        return new TFrame_CmdScroll(AParent);
    if (AFrameClass == QLatin1String("TFrame_StackPanelSwitch"))
        return new TFrame_StackPanelSwitch(AParent);
    if (AFrameClass == QLatin1String("TFrame_CmdColor"))
        return new TFrame_CmdColor(AParent);
    if (AFrameClass == QLatin1String("TFrame_CmdText"))
        return new TFrame_CmdText(AParent);
    // An unknown name yields null, so callers have to test the result.
    return nullptr;
}
