/*
 * Builds the preview's option column from the application options and turns user changes into
 * stored options and callbacks to the owner. FLoading marks changes made by code, which the
 * handlers then ignore, and FZoomTyping holds a zoom back until its typing ends. SetBrimPlatform
 * and SetProjectManager belong before InitSelectShellOS, which reads what both have set and only
 * then connects the OS box. The page tree is created with the first project manager and refilled
 * by LoadTree. Sliding in and out runs through one animation that drives PositionX.
 */
#include "preview/FramePreviewControllerPanel.h"

#include "interactions/UBrimInteractiveTypes.h"
#include "libs/vxcoms/VXControls.h"
#include "navigation/UBrimSimpleProject.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/UBrimControls.h"
#include "properties/colors/BrimColorboxs.h"
#include "talvik/TalvikSystemUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include "resources/UUiPictures.h"
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// AParent owns the row and the row owns its layout, so callers reach the layout through layout()
// and need not delete either.
QWidget *PanelRow(QWidget *AParent, const char *AName)
{
    auto *w = new QWidget(AParent);
    w->setObjectName(QLatin1String(AName));
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    return w;
}

// The mask drops the alpha byte and the padding keeps six hex digits: 0xFF000000 gives #000000,
// where an unpadded number would give #0.
QString SwatchStyle(quint32 AColor)
{
    return QStringLiteral("QToolButton{background:#%1;border:1px solid #999;border-radius:2px;}")
        .arg(AColor & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}
} // namespace

TFrame_PreviewControllerPanel::TFrame_PreviewControllerPanel(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("PreviewControllerPanel"));
    // A QWidget subclass draws its style sheet background only with this attribute set; without it
    // the panel's fill and right border would be missing.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#PreviewControllerPanel{background:#F7F7F7;border-right:1px solid #D8D8D8;}"));
    resize(PanelWidth, AParent ? AParent->height() : 600);
    TPreviewData &o = GetAppOption()->Preview;
    // A damaged stored zoom would make the page vanish or explode.
    if (!(o.PreviewScale > 0) || !std::isfinite(o.PreviewScale))
        o.PreviewScale = 1.0f;
    // Stored zoom is held between 6% and 400%: 0.01 becomes 0.06 and 9 becomes 4. The result goes
    // back into the options, which ZoomBoxChange later compares against.
    o.PreviewScale = std::clamp(o.PreviewScale, 0.06f, 4.0f);
    // Link hints are switched off once. The flag records that this was done, so a later choice
    // made in Chk_HintLinks is not overwritten by the next panel while the flag is kept.
    if (!o.IsCorrectDisplayLinkArea) {
        o.IsHintLinksWhenClick = false;
        o.IsCorrectDisplayLinkArea = true;
    }
    FLoading = true;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 8, 12, 8);
    root->setSpacing(6);

    auto *head = PanelRow(this, "Lay_Head");
    Lab_ProjectTitle = new QLabel(head);
    Lab_ProjectTitle->setObjectName(QStringLiteral("Lab_ProjectTitle"));
    Lab_ProjectTitle->setStyleSheet(QStringLiteral("font-weight:bold;"));
    btn_HideList = new QToolButton(head);
    btn_HideList->setObjectName(QStringLiteral("btn_HideList"));
    btn_HideList->setIcon(UiIcon(QStringLiteral("panel_hide"), 14));
    btn_HideList->setAutoRaise(true);
    head->layout()->addWidget(Lab_ProjectTitle);
    // addStretch belongs to the box layout, not to QLayout, hence the cast. It holds because
    // PanelRow installs a QHBoxLayout.
    static_cast<QHBoxLayout *>(head->layout())->addStretch();
    head->layout()->addWidget(btn_HideList);
    root->addWidget(head);
    Lab_Page = new QLabel(this);
    Lab_Page->setObjectName(QStringLiteral("Lab_Page"));
    root->addWidget(Lab_Page);

    // The options sit in a widget of their own so that ApplySwitchPanel can fold them by fixing a
    // single height.
    Lay_option = new QWidget(this);
    Lay_option->setObjectName(QStringLiteral("Lay_option"));
    FOptionLayout = new QVBoxLayout(Lay_option);
    FOptionLayout->setContentsMargins(0, 4, 0, 4);
    FOptionLayout->setSpacing(4);

    Lay_Zoom = PanelRow(Lay_option, "Lay_Zoom");
    Lay_Zoom->setFixedHeight(28);
    Btn_Fit = new QToolButton(Lay_Zoom);
    Btn_Fit->setObjectName(QStringLiteral("Btn_Fit"));
    Btn_Fit->setText(QStringLiteral("1:1"));
    Btn_Fit->setIcon(UiIcon(QStringLiteral("actual_size"), 16));
    Btn_Fit->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FZoomComboEdit = new TPercentComboEdit(Lay_Zoom);
    FZoomComboEdit->setObjectName(QStringLiteral("ZoomComboEdit"));
    FZoomComboEdit->SetItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                              QStringLiteral("150%"), QStringLiteral("200%")});
    Btn_switch = new QToolButton(Lay_Zoom);
    Btn_switch->setObjectName(QStringLiteral("Btn_switch"));
    Btn_switch->setIconSize(QSize(15, 15));
    Lay_Zoom->layout()->addWidget(Btn_Fit);
    Lay_Zoom->layout()->addWidget(FZoomComboEdit);
    Lay_Zoom->layout()->addWidget(Btn_switch);
    FOptionLayout->addWidget(Lay_Zoom);

    // Boxes are appended to FOptionLayout as they are made, so the order of the calls below is the
    // order on screen.
    auto check = [this](const char *AName) {
        auto *c = new TVxCheckBox(Lay_option);
        c->setObjectName(QLatin1String(AName));
        FOptionLayout->addWidget(c);
        return c;
    };
    Chk_ShowLinks = check("Chk_ShowLinks");
    Chk_ShowLinksWhenHovered = check("Chk_ShowLinksWhenHovered");
    Chk_HintLinks = check("Chk_HintLinks");
    Chk_ShowRemarkFlag = check("Chk_ShowRemarkFlag");
    Chk_ShowRemark = check("Chk_ShowRemark");
    Chk_ShowAllPages = check("Chk_ShowAllPages");
    Chk_ShowCommentComs = check("Chk_ShowCommentComs");
    Chk_ScrollComments = check("Chk_ScrollComments");

    Lay_OS = PanelRow(Lay_option, "Lay_OS");
    Cmb_OS = new QComboBox(Lay_OS);
    Cmb_OS->setObjectName(QStringLiteral("Cmb_OS"));
    Cmb_OS->addItems({QStringLiteral("iOS"), QStringLiteral("Android")});
    Lay_OS->layout()->addWidget(Cmb_OS);
    FOptionLayout->addWidget(Lay_OS);
    Lay_DrawMode = PanelRow(Lay_option, "Lay_DrawMode");
    Cmb_ShellDrawMode = new QComboBox(Lay_DrawMode);
    Cmb_ShellDrawMode->setObjectName(QStringLiteral("Cmb_ShellDrawMode"));
    Lay_DrawMode->layout()->addWidget(Cmb_ShellDrawMode);
    FOptionLayout->addWidget(Lay_DrawMode);

    Lay_colorList = PanelRow(Lay_option, "Lay_colorList");
    for (quint32 color : SwatchColors) {
        auto *b = new QToolButton(Lay_colorList);
        b->setFixedSize(20, 20);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(SwatchStyle(color));
        b->setProperty("SwatchColor", color);
        Lay_colorList->layout()->addWidget(b);
        Swatches.append(b);
        // The colour is captured by value because the loop variable is gone by the time a click
        // arrives. Passing true makes SetBackgroundColor bring the colour box in line with the
        // swatch.
        connect(b, &QToolButton::clicked, this, [this, color] { SetBackgroundColor(color, true); });
    }
    VxComboColorBox1 = new TVxComboColorBox(Lay_colorList);
    VxComboColorBox1->setObjectName(QStringLiteral("VxComboColorBox1"));
    VxComboColorBox1->setFixedSize(36, 20);
    Lay_colorList->layout()->addWidget(VxComboColorBox1);
    FOptionLayout->addWidget(Lay_colorList);
    root->addWidget(Lay_option);

    Lay_Project = new QWidget(this);
    Lay_Project->setObjectName(QStringLiteral("Lay_Project"));
    auto *pl = new QVBoxLayout(Lay_Project);
    pl->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the page tree the height that the fixed option block leaves over.
    root->addWidget(Lay_Project, 1);

    // --- values from the options
    Chk_ShowLinks->setChecked(o.IsPreviewDisplayLinkArea);
    Chk_ShowLinksWhenHovered->setChecked(o.IsPreviewLinkAreaWhenHover);
    Chk_ShowRemark->setChecked(o.IsPreviewDisplayRemark);
    Chk_ShowCommentComs->setChecked(o.IsPreviewDisplayCommentComs);
    Chk_HintLinks->setChecked(o.IsHintLinksWhenClick);
    Chk_ScrollComments->setChecked(o.IsScrollComments);
    Chk_ShowAllPages->setChecked(GetAppOption()->ExportData.IsHtmlShowAllPageNode);
    Chk_ShowRemarkFlag->setChecked(o.IsShowRemarkFlag);
    // This one stored colour is replaced by 0xFFC4C4C4, also one of the swatches. It is written
    // back to the options before the colour box reads them.
    if (o.PreviewBackgroundColor == 0xFF707070)
        o.PreviewBackgroundColor = 0xFFC4C4C4;
    VxComboColorBox1->SetColor(o.PreviewBackgroundColor);
    // An entry's index is cast to TShellDrawMode and back, so the entries must stay in the order
    // of that enum.
    for (TBrimMessageID id : {msgPreviewPhoneTypeSimulation, msgPreviewPhoneTypeWireframe, msgNone})
        Cmb_ShellDrawMode->addItem(MessageStrs[id]);
    Cmb_ShellDrawMode->setCurrentIndex(static_cast<int>(o.PreviewShellDrawMode));
    // The box holds whole percents, so a scale of 0.125 shows as 13, and ZoomScale then returns
    // 0.13 while the options still hold 0.125.
    FZoomComboEdit->SetValue(int(std::lround(o.PreviewScale * 100)));
    ApplyTexts();
    ApplyEnablement();
    ApplySwitchPanel();

    // --- handlers
    auto onCheck = [this](TVxCheckBox *ABox, std::function<void(bool)> AProc) {
        // AProc is copied into the connection, so it outlives this constructor. The FLoading test
        // keeps a setChecked made while loading from being stored as a user choice.
        connect(ABox, &QCheckBox::toggled, this, [this, AProc](bool on) {
            if (!FLoading)
                AProc(on);
        });
    };
    // Showing links permanently implies showing them on hover, so the second box is ticked too. If
    // it was clear, its own handler stores that option and notifies the owner, and the owner is
    // then notified again here. Switching this box off leaves the hover box ticked.
    onCheck(Chk_ShowLinks, [this](bool on) {
        GetAppOption()->Preview.IsPreviewDisplayLinkArea = on;
        if (on)
            Chk_ShowLinksWhenHovered->setChecked(true);
        ApplyEnablement();
        RunConfigChanged();
    });
    onCheck(Chk_ShowLinksWhenHovered, [this](bool on) {
        GetAppOption()->Preview.IsPreviewLinkAreaWhenHover = on;
        RunConfigChanged();
    });
    // Only the option is stored here; unlike the boxes around it, this one does not call
    // OnRunConfigChange.
    onCheck(Chk_HintLinks, [](bool on) { GetAppOption()->Preview.IsHintLinksWhenClick = on; });
    onCheck(Chk_ShowRemarkFlag, [this](bool on) {
        GetAppOption()->Preview.IsShowRemarkFlag = on;
        RunConfigChanged();
    });
    onCheck(Chk_ShowRemark, [this](bool on) {
        GetAppOption()->Preview.IsPreviewDisplayRemark = on;
        RunConfigChanged();
    });
    onCheck(Chk_ShowCommentComs, [this](bool on) {
        GetAppOption()->Preview.IsPreviewDisplayCommentComs = on;
        ApplyEnablement();
        RunConfigChanged();
    });
    onCheck(Chk_ScrollComments, [this](bool on) {
        GetAppOption()->Preview.IsScrollComments = on;
        RunConfigChanged();
    });
    // This choice lives in the export options, not the preview ones. It changes which nodes the
    // tree loads, so the tree is rebuilt and OnRunConfigChange is not called.
    onCheck(Chk_ShowAllPages, [this](bool on) {
        GetAppOption()->ExportData.IsHtmlShowAllPageNode = on;
        LoadTree();
    });
    connect(Cmb_ShellDrawMode, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        // A combo box reports -1 when no entry is current, and that must not be cast to a draw
        // mode.
        if (FLoading || i < 0)
            return;
        GetAppOption()->Preview.PreviewShellDrawMode = static_cast<TShellDrawMode>(i);
        RunConfigChanged();
    });
    VxComboColorBox1->OnChanged = [this](QObject *) {
        if (!FLoading)
            SetBackgroundColor(VxComboColorBox1->Color(), false);
    };
    connect(Btn_Fit, &QToolButton::clicked, this, [this] {
        // Drops a half-typed zoom first, so that an editingFinished arriving later finds nothing
        // to apply. Should SetValue already report the change through OnChangeProc, the direct
        // ZoomBoxChange call finds an equal scale and returns.
        FZoomTyping = false;
        FZoomComboEdit->SetValue(100);
        ZoomBoxChange(100);
    });
    connect(Btn_switch, &QToolButton::clicked, this, [this] {
        GetAppOption()->Preview.IsPreviewSwitchPanel = !GetAppOption()->Preview.IsPreviewSwitchPanel;
        ApplySwitchPanel();
    });
    connect(btn_HideList, &QToolButton::clicked, this, [this] { SetControllerPanelVisible(false); });
    // Each typed key changes the box's text; zooming on "1" of "150" would
    // show "25%" under the caret and spoil the rest of the typing.
    connect(FZoomComboEdit->lineEdit(), &QLineEdit::textEdited, this, [this] { FZoomTyping = true; });
    connect(FZoomComboEdit->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // editingFinished also arrives when the focus leaves an untouched box; without this test
        // that would apply the zoom again.
        if (!FZoomTyping)
            return;
        // The flag is cleared before SetValue, so a change reported from there counts as a
        // finished one. Typing 150 sets the flag at each key and zooms once, to 1.5, at the end.
        FZoomTyping = false;
        const int v = FZoomComboEdit->Value();
        FZoomComboEdit->SetValue(v);
        ZoomBoxChange(v);
    });
    // Serves changes that do not come from typing, such as a pick from the list.
    FZoomComboEdit->OnChangeProc = [this](int v) {
        if (!FZoomTyping)
            ZoomBoxChange(v);
    };
    FLoading = false;
}

// OnFinish is cleared before the stop because it would call setVisible and OnPositionChange on a
// panel being destroyed. The tree can still be used here: it is a child widget, and Qt deletes
// children only after this body has run.
TFrame_PreviewControllerPanel::~TFrame_PreviewControllerPanel()
{
    if (FFloatAni) {
        FFloatAni->OnFinish = nullptr;
        FFloatAni->Stop(false);
    }
    if (FTree)
        FTree->SetIsPreview(false);
}

void TFrame_PreviewControllerPanel::ApplyTexts()
{
    Chk_ShowLinks->setText(MessageStrs[msgPreviewAlwayDisplayLink]);
    Chk_ShowLinksWhenHovered->setText(MessageStrs[msgPreviewDisplayLinkWhenMouseOver]);
    Chk_ShowRemark->setText(MessageStrs[msgPreviewDisplayRemarkWhenMouseOver]);
    Chk_ShowCommentComs->setText(MessageStrs[msgPreviewDisplayMarkupCom]);
    Chk_HintLinks->setText(MessageStrs[msgPreviewHintLinks]);
    Chk_ScrollComments->setText(MessageStrs[msgPreviewScrollComments]);
    Chk_ShowAllPages->setText(MessageStrs[msgExportHtmlShowAllPages]);
    Chk_ShowRemarkFlag->setText(MessageStrs[msgPreviewDisplayRemarkFlag]);
    Btn_Fit->setToolTip(MessageStrs[msgPreviewZoomModeOriginalSize]);
}

// Works from the options and not from the boxes, so a handler must store its option before calling
// this. It has to run again after a change of link display, comment display or platform.
void TFrame_PreviewControllerPanel::ApplyEnablement()
{
    const TPreviewData &o = GetAppOption()->Preview;
    Chk_HintLinks->setEnabled(!o.IsPreviewDisplayLinkArea);
    Chk_ShowLinksWhenHovered->setEnabled(!o.IsPreviewDisplayLinkArea);
    // Scrolling comments needs both the comments switched on and a phone or pad page; on other
    // platforms the box is greyed but keeps its tick.
    Chk_ScrollComments->setEnabled(o.IsPreviewDisplayCommentComs && (FPlatform == MtMobile || FPlatform == MtPad));
}

// The height is fixed, so it does not follow rows that are shown or hidden later; call this again
// after such a change. Collapsed, 38 pixels hold the two margins of 4 and the zoom row of 28.
void TFrame_PreviewControllerPanel::ApplySwitchPanel()
{
    const bool collapsed = GetAppOption()->Preview.IsPreviewSwitchPanel;
    // Collapsed, only the zoom row shows.
    Lay_option->setFixedHeight(collapsed ? CollapsedOptionHeight : Lay_option->sizeHint().height());
    Btn_switch->setIcon(UiIcon(collapsed ? QStringLiteral("expand_down") : QStringLiteral("expand_up"), 15));
    Btn_switch->setToolTip(collapsed ? MessageStrs[msgPreviewSwitchMoreOption] : MessageStrs[msgPreviewSwitchBaseOption]);
}

void TFrame_PreviewControllerPanel::RunConfigChanged()
{
    if (OnRunConfigChange)
        OnRunConfigChange();
}

// Stores the colour first, so the owner finds it in the options when it is notified. AFromSwatch
// is false when the colour came from the colour box, which then needs no update.
void TFrame_PreviewControllerPanel::SetBackgroundColor(quint32 AColor, bool AFromSwatch)
{
    GetAppOption()->Preview.PreviewBackgroundColor = AColor;
    if (AFromSwatch) {
        // Setting the box may fire its OnChanged, which would enter this method again and notify
        // twice. The flag ends as false whatever it was before, so do not call this with true
        // during loading.
        FLoading = true;
        VxComboColorBox1->SetColor(AColor);
        FLoading = false;
    }
    RunConfigChanged();
}

void TFrame_PreviewControllerPanel::ZoomBoxChange(int APercent)
{
    const float v = APercent / 100.0f;
    // Exact comparison works for a repeated percent, since both sides come from the same division:
    // 150 gives 1.5 each time. It also absorbs a second report of one change.
    if (v == GetAppOption()->Preview.PreviewScale)
        return;
    // The owner is called before the new scale is stored, so during OnZoomChange the options still
    // hold the old one.
    if (OnZoomChange)
        OnZoomChange(FZoomComboEdit, v);
    GetAppOption()->Preview.PreviewScale = v;
}

// For a zoom that was decided elsewhere: the box and the zoom index follow, but this method does
// not itself store the scale or call OnZoomChange.
void TFrame_PreviewControllerPanel::SetZoomValue(float AValue)
{
    FZoomComboEdit->SetValue(int(std::lround(AValue * 100)));
    if (OnRefreshZoomIndex)
        OnRefreshZoomIndex(AValue);
}

// The list passed in is ignored; the entries set in the constructor stay, and only the stored
// scale is shown.
void TFrame_PreviewControllerPanel::SetDefaultZoomList(const QStringList &)
{
    SetZoomValue(GetAppOption()->Preview.PreviewScale);
}

void TFrame_PreviewControllerPanel::SetPageName(const QString &AValue)
{
    Lab_Page->setText(AValue);
}

void TFrame_PreviewControllerPanel::SetProjectName(const QString &AValue)
{
    Lab_ProjectTitle->setText(AValue);
}

// These queries read the boxes themselves, so they give the state on screen even where a box is
// disabled.
bool TFrame_PreviewControllerPanel::IsShowLinkHotArea() const { return Chk_ShowLinks->isChecked(); }
bool TFrame_PreviewControllerPanel::IsShowLinkHotAreaWihthHover() const { return Chk_ShowLinksWhenHovered->isChecked(); }
bool TFrame_PreviewControllerPanel::IsShowCommentComs() const { return Chk_ShowCommentComs->isChecked(); }
bool TFrame_PreviewControllerPanel::IsShowRemarkWithHover() const { return Chk_ShowRemark->isChecked(); }
float TFrame_PreviewControllerPanel::ZoomScale() const { return FZoomComboEdit->Value() / 100.0f; }
// With no current entry the index is -1; it is raised to 0, the first entry, so the cast gets a
// listed value.
TShellOS TFrame_PreviewControllerPanel::ShellOS() const { return static_cast<TShellOS>(std::max(0, Cmb_OS->currentIndex())); }
// Once InitSelectShellOS has connected the box, a changed value set here is stored and reported
// like a user's pick.
void TFrame_PreviewControllerPanel::SetShellOS(TShellOS AValue) { Cmb_OS->setCurrentIndex(static_cast<int>(AValue)); }
TShellDrawMode TFrame_PreviewControllerPanel::ShellDrawMode() const
{
    return static_cast<TShellDrawMode>(std::max(0, Cmb_ShellDrawMode->currentIndex()));
}

// The OS and shell rows make sense only for phone and pad, while the colours stay for everything
// but MtBlank. The height is worked out last because it depends on which rows are visible.
void TFrame_PreviewControllerPanel::SetBrimPlatform(TBrimPlatform AValue)
{
    FPlatform = AValue;
    const bool phone = AValue == MtMobile || AValue == MtPad;
    Lay_OS->setVisible(phone);
    Lay_DrawMode->setVisible(phone);
    Cmb_ShellDrawMode->setVisible(phone);
    Lay_colorList->setVisible(AValue != MtBlank);
    ApplyEnablement();
    ApplySwitchPanel();
}

void TFrame_PreviewControllerPanel::InitSelectShellOS()
{
    // Drops the connections from this box to the panel, so that calling the method again does not
    // stack a second handler and store each pick twice.
    Cmb_OS->disconnect(this);
    int index = static_cast<int>(GetAppOption()->Preview.PreviewShellOS);
    // For phone and pad the open document's own shell OS takes precedence over the stored one;
    // without a manager or document the stored value stays.
    if ((FPlatform == MtMobile || FPlatform == MtPad) && FProjectManager && FProjectManager->Document())
        index = static_cast<int>(FProjectManager->Document()->PreviewParam()->ShellOS());
    connect(Cmb_OS, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (FLoading || i < 0)
            return;
        GetAppOption()->Preview.PreviewShellOS = static_cast<TShellOS>(i);
        TAppRuntimeOptions::SetProperties(QStringLiteral("previewAppOS"), i);
        RunConfigChanged();
    });
    // The guard keeps the document's OS from being stored as the user's preference when it is
    // merely shown.
    FLoading = true;
    Cmb_OS->setCurrentIndex(index);
    FLoading = false;
}

void TFrame_PreviewControllerPanel::SetProjectManager(TProjectManager *AValue)
{
    FProjectManager = AValue;
    // The tree is built once, with the first non-null manager, and Lay_Project owns it. Further
    // calls skip this block and just load again.
    if (!FTree && AValue) {
        FTree = new TBrimSimpleProjectTree(Lay_Project, AValue);
        FTree->setObjectName(QStringLiteral("PreviewPageTree"));
        Lay_Project->layout()->addWidget(FTree);
        FTree->IsAssociationManagerStatus = false;
        FTree->IsUserControlClick = true;
        FTree->OnItemClick = [this](TBrimTreeViewItem *AItem) {
            // The node type is tested before the cast below, since folders and other nodes are not
            // a TBrimPage.
            if (!AItem || !AItem->DataSource() || AItem->DataSource()->NodeDataType() != ndtPageData)
                return;
            if (OnOpenPageChange)
                OnOpenPageChange(static_cast<TBrimPage *>(AItem->DataSource()));
        };
    }
    // The load is deferred, and the panel may be destroyed before it runs. The QPointer is null by
    // then, whereas a captured this would dangle.
    QPointer<TFrame_PreviewControllerPanel> self(this);
    CallByTimeOut(0, [self] {
        if (self)
            self->LoadTree();
    });
}

// Does nothing until SetProjectManager has created the tree. The owner is told last, so anything
// it expands or selects is not folded again by the loop.
void TFrame_PreviewControllerPanel::LoadTree()
{
    if (!FTree)
        return;
    FTree->LoadProject(GetAppOption()->ExportData.IsHtmlShowAllPageNode);
    FTree->SetIsPreview(true);
    // Folds the top items and their direct children; deeper levels are not touched.
    for (TBrimTreeViewItem *top : FTree->TopItems()) {
        FTree->SetItemExpanded(top, false);
        for (TBrimTreeViewItem *child : top->Items())
            FTree->SetItemExpanded(child, false);
    }
    if (OnProjectTreeLoaded)
        OnProjectTreeLoaded(FTree);
}

// A null page clears the remembered page but leaves the label and the tree selection as they were.
void TFrame_PreviewControllerPanel::SelectPage(TBrimPage *APage)
{
    FPage = APage;
    if (!APage)
        return;
    SetPageName(APage->Title());
    if (FTree)
        FTree->OpenPage(APage);
}

// Target of the slide animation. Each step is rounded to whole pixels, -129.6 to -130, and the
// owner gets the position really taken, so it can move its own content along.
void TFrame_PreviewControllerPanel::SetPositionX(double AValue)
{
    move(int(std::lround(AValue)), y());
    if (OnPositionChange)
        OnPositionChange(QPointF(x(), 0));
}

bool TFrame_PreviewControllerPanel::IsSliding() const
{
    return FFloatAni && FFloatAni->Running();
}

void TFrame_PreviewControllerPanel::SetControllerPanelVisible(bool AValue)
{
    if (!FFloatAni) {
        FFloatAni = std::make_unique<TBrimFloatAni>();
        FFloatAni->SetTarget(this);
        FFloatAni->PropertyName = QStringLiteral("PositionX");
        FFloatAni->Duration = 0.2;
    }
    // The old finish handler goes before the stop, so that interrupting a slide cannot run it and
    // hide a panel that is about to open.
    FFloatAni->OnFinish = nullptr;
    FFloatAni->Stop(false);
    // Opening shows the panel before it moves; when closing it stays visible until the slide ends.
    if (AValue)
        show();
    // A slide reversed halfway, say at -130, goes on from there instead of jumping to an end. The
    // goal is 0 when open and minus the width, -260 at the default size, when closed.
    FFloatAni->StartFromCurrent = true;
    FFloatAni->StopValue = AValue ? 0 : -width();
    FFloatAni->OnFinish = [this](TBrimFloatAni *) {
        // The position reached decides: 0 keeps the panel visible, anything else hides it.
        setVisible(x() == 0);
        if (OnPositionChange)
            OnPositionChange(QPointF(x(), 0));
    };
    // Announces the direction before the slide begins; OnPositionChange follows its progress.
    if (OnSwitchShow)
        OnSwitchShow(this, AValue);
    FFloatAni->Start();
}

void TFrame_PreviewControllerPanel::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
}
