/*
 * Lets the user set up a blank project or pick a template, and closes with a modal result the
 * caller acts on. A platform change stores the old platform's page size in the application
 * options, then loads the new one's into the spin boxes, from which GetProjectParams later reads
 * it. The template page filters the registered service's list, and Confirm ends with mrTemplate
 * once a local file exists. Service callbacks may outlive the dialog, so they hold a QPointer to
 * it. The constructor selects no platform: SetProjectPlatform or a tile click must come before the
 * size controls mean anything.
 */
#include "FormNewProject2.h"

#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "navigation/UBrimProjectTemplate.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QButtonGroup>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVersionNumber>
#include <cmath>

namespace {
// A plain pointer that is not deleted here; null until a service registers, so users test it
// first.
INewProjectTemplates *GTemplates = nullptr;

int Rounded(double v) { return int(RoundHalfEven(v)); }

// Formats newer than these cannot be opened by this program.
constexpr const char *kMaxProjectVersion = "2.9";
constexpr const char *kMaxPageVersion = "5.3";

// Versions compare by their numeric parts: as plain text "10.0" would sort
// before "2.9" and a far newer template would be offered.
bool VersionNotAbove(const QString &AVersion, const char *AMax)
{
    // A text without leading digits parses to no segments and ranks below every limit, so a
    // template with an empty version passes. An extra segment ranks higher: "2.9.1" is above
    // "2.9".
    const QVersionNumber v = QVersionNumber::fromString(AVersion.trimmed());
    return QVersionNumber::compare(v, QVersionNumber::fromString(QLatin1String(AMax))) <= 0;
}

// The position in this array is also the button id of the tile and the value of FPlatformIndex.
// kTileNames runs parallel to it, so both must change together, along with the loops that count to
// 6.
constexpr TBrimPlatform kTileOrder[] = {MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom};
constexpr const char *kTileNames[] = {"Img_Mobile", "Img_Pad", "Img_Web", "Img_Desktop", "Img_Blank", "Img_Custom"};

QString PlatformText(TBrimPlatform p)
{
    // When the lookup of a display name throws, the enumerator's own text serves instead, less its
    // first two characters: "MtPad" would give "Pad".
    try {
        return GetEnumNameStr(p);
    } catch (const std::exception &) {
        return TEnumHelper<TBrimPlatform>::EnumToStr(p).mid(2);
    }
}
} // namespace

// Only the dialog's constructor requests the list, so a service registered afterwards is not asked
// by dialogs that already exist. The object has to outlive its registration; passing null takes it
// back.
void RegisterNewProjectTemplates(INewProjectTemplates *ASource) { GTemplates = ASource; }
INewProjectTemplates *NewProjectTemplates() { return GTemplates; }

bool NewProjectTemplateListed(const TNewProjectTemplate &ATemplate, TBrimPlatform APlatform, bool ALandscape,
                              int ACategoryID)
{
    // -2 switches the category test off; any other number, -1 included, has to equal the
    // template's own category.
    return ATemplate.IsProjectTemplate && ATemplate.Platform == APlatform && ATemplate.IsLandscape == ALandscape &&
           (ACategoryID == -2 || ATemplate.CategoryID == ACategoryID) &&
           VersionNotAbove(ATemplate.ProjectVersion, kMaxProjectVersion) &&
           VersionNotAbove(ATemplate.PageVersion, kMaxPageVersion);
}

TFrm_NewProject2::TFrm_NewProject2(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_NewProject2"));
    // Comes first because the saved indexes below are clamped to the sizes of these maps and the
    // menu of further sizes is built from them.
    FillSizeMaps();
    FProjectParams.BrimPlatform = MtMobile;
    FProjectParams.FDefaultPageSize = QSize(0, 0);
    FProjectParams.ScreenOrientation = MoPortrait;
    TProjectData &project = GetAppOption()->Project;
    // A saved index may not fit the map: with seven phone entries, 9 becomes 6 (the custom entry)
    // and -1 becomes 0.
    FOldMobilePageSizeSelIndex = qBound(0, project.DefaultMobileSizeIndex, int(FMobileAppSizeMap.size()) - 1);
    FOldPadPageSizeSelIndex = qBound(0, project.DefaultPadSizeIndex, int(FPadAppSizeMap.size()) - 1);
    QVBoxLayout *root = nullptr;
    Lay_Background = NewTemplateDialogBody(ClientArea(), &root);
    root->setContentsMargins(0, 0, 0, 0);
    Rect_Platform = new QWidget(Lay_Background);
    Rect_Platform->setObjectName(QStringLiteral("Rect_Platform"));
    Rect_Platform->setFixedHeight(160);
    Rect_Platform->setAutoFillBackground(true);
    Rect_Platform->setStyleSheet(QStringLiteral("#Rect_Platform { background: #EFEFEF; }"));
    auto *tiles = new QHBoxLayout(Rect_Platform);
    FPlatformGroup = new QButtonGroup(this);
    FPlatformGroup->setExclusive(true);
    for (int i = 0; i < 6; ++i) {
        auto *tile = new QToolButton(Rect_Platform);
        tile->setObjectName(QLatin1String(kTileNames[i]));
        tile->setCheckable(true);
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setMinimumSize(120, 120);
        tiles->addWidget(tile);
        FPlatformGroup->addButton(tile, i);
    }
    // idClicked answers clicks only, not setChecked, which is why SetProjectPlatform calls
    // OnPlatformChange itself. FPlatformIndex is passed by value, so the handler still knows the
    // old tile after it has updated the field.
    connect(FPlatformGroup, &QButtonGroup::idClicked, this, [this](int id) { OnPlatformChange(id, FPlatformIndex); });
    root->addWidget(Rect_Platform);

    // new-project layout
    Lay_New = new QWidget(Lay_Background);
    Lay_New->setObjectName(QStringLiteral("Lay_New"));
    auto *grid = new QGridLayout(Lay_New);
    grid->setContentsMargins(40, 20, 40, 20);
    Lay_Title = new QWidget(Lay_New);
    auto *titleRow = new QHBoxLayout(Lay_Title);
    Lab_Title = new QLabel(Lay_Title);
    Edt_Title = new QLineEdit(Lay_Title);
    Edt_Title->setObjectName(QStringLiteral("Edt_Title"));
    Edt_Title->setMaxLength(60);
    titleRow->addWidget(Lab_Title);
    titleRow->addWidget(Edt_Title, 1);
    grid->addWidget(Lay_Title, 0, 0, 1, 3);

    Lay_PageSize = new QWidget(Lay_New);
    auto *sizeRow = new QHBoxLayout(Lay_PageSize);
    Lab_PageSize = new QLabel(Lay_PageSize);
    Cmb_MobilePageSize = new QComboBox(Lay_PageSize);
    Cmb_MobilePageSize->setObjectName(QStringLiteral("Cmb_MobilePageSize"));
    Lab_MoreAppSize = new TVxlabel(Lay_PageSize);
    Lab_MoreAppSize->SetIsLink(true);
    sizeRow->addWidget(Lab_PageSize);
    sizeRow->addWidget(Cmb_MobilePageSize, 1);
    sizeRow->addWidget(Lab_MoreAppSize);
    grid->addWidget(Lay_PageSize, 1, 0, 1, 3);

    Lay_CustomSize = new QWidget(Lay_New);
    auto *customRow = new QHBoxLayout(Lay_CustomSize);
    Lab_W = new QLabel(Lay_CustomSize);
    Lab_H = new QLabel(Lay_CustomSize);
    SpinBox_W = new TVxSpinBox(Lay_CustomSize);
    SpinBox_H = new TVxSpinBox(Lay_CustomSize);
    SpinBox_W->setObjectName(QStringLiteral("SpinBox_W"));
    SpinBox_H->setObjectName(QStringLiteral("SpinBox_H"));
    // The minimum of 200 holds for every platform, while SetupPlatform replaces the maximum for
    // the platforms that have an editable size.
    for (TVxSpinBox *s : {SpinBox_W, SpinBox_H}) {
        s->setDecimals(0);
        s->setMinimum(200);
        s->setMaximum(6000);
        s->setSingleStep(10);
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { SyncSpinValues(); });
    }
    customRow->addWidget(Lab_W);
    customRow->addWidget(SpinBox_W);
    customRow->addWidget(Lab_H);
    customRow->addWidget(SpinBox_H);
    grid->addWidget(Lay_CustomSize, 2, 0, 1, 3);
    if (LanguageManager->CurrentLocale() == mslEnglish) {
        Lab_W->setFixedWidth(80);
        Lab_H->setFixedWidth(80);
    }

    Lay_ScreenO = new QWidget(Lay_New);
    auto *oRow = new QHBoxLayout(Lay_ScreenO);
    Lab_screenO = new QLabel(Lay_ScreenO);
    Chk_landscape = new TVxCheckBox(Lay_ScreenO);
    Chk_landscape->setObjectName(QStringLiteral("Chk_landscape"));
    oRow->addWidget(Lab_screenO);
    oRow->addWidget(Chk_landscape, 1);
    grid->addWidget(Lay_ScreenO, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    // The template filter reads this copy of the check box; GetProjectParams asks the check box
    // directly.
    connect(Chk_landscape, &QCheckBox::toggled, this, [this](bool on) { FIsLandscapte = on; });
    root->addWidget(Lay_New, 1);

    // template layout
    Lay_Template = new QWidget(Lay_Background);
    Lay_Template->setObjectName(QStringLiteral("Lay_Template"));
    auto *tl = new QVBoxLayout(Lay_Template);
    Cmb_Category = new QComboBox(Lay_Template);
    Lst_Template = new QListWidget(Lay_Template);
    Lst_Template->setObjectName(QStringLiteral("Lst_Template"));
    Lst_Template->setViewMode(QListView::IconMode);
    Lst_Template->setGridSize(QSize(220, 240));
    Lst_Template->setIconSize(QSize(200, 190));
    Lst_Template->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #CCCCCC; }"));
    tl->addWidget(Cmb_Category);
    tl->addWidget(Lst_Template, 1);
    root->addWidget(Lay_Template, 1);
    // activated is emitted for the user's choice only, so the setCurrentIndex in RebuildCategories
    // does not come through here and build the list a second time.
    connect(Cmb_Category, &QComboBox::activated, this, [this](int index) {
        const QString title = Cmb_Category->itemText(index);
        // Entry 0 is "all categories". The other entries carry just a title, because unused
        // categories are left out and an index would not match the service's list; the id is
        // therefore looked up by title.
        FCategoryID = index == 0 ? -2 : -1;
        if (index > 0 && GTemplates)
            for (const auto &[id, name] : GTemplates->ProjectCategories())
                if (name == title)
                    FCategoryID = id;
        RebuildTemplateList();
    });
    connect(Lst_Template, &QListWidget::itemDoubleClicked, this, [this] { Confirm(); });
    Pop_Template = new QMenu(this);
    Pop_Template->setObjectName(QStringLiteral("Pop_Template"));
    Mu_Open = Pop_Template->addAction(QString(), this, [this] { Confirm(); });
    Mu_Open->setObjectName(QStringLiteral("Mu_Open"));
    Mu_View = Pop_Template->addAction(QString(), this, [this] {
        // The template store's page of the template, in the browser.
        if (const TNewProjectTemplate *t = SelectedTemplate(); t && !t->ViewURL.isEmpty())
            OpenURL(t->ViewURL);
    });
    Mu_View->setObjectName(QStringLiteral("Mu_View"));
    Lst_Template->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Lst_Template, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { PopupTemplateMenu(APos); });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(40, 0, 40, 10);
    Btn_Cancel = new QPushButton(Lay_Background);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_OK = new QPushButton(Lay_Background);
    Btn_OK->setObjectName(QStringLiteral("ButtonRedstyle"));
    AniIndicator_Progress = NewTemplateDownloadIndicator(Lay_Background);
    buttons->addWidget(Btn_Cancel);
    buttons->addWidget(AniIndicator_Progress);
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    root->addLayout(buttons);
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Confirm(); });
    // This button does not close the dialog: it switches between the two pages, and its caption
    // names the page it leads to.
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { ToggleTemplates(); });

    Pop_MoreSize = new QMenu(this);
    for (int i = 0; i < FMoreAppSizeMap.size(); ++i) {
        QAction *a = Pop_MoreSize->addAction(FMoreAppSizeMap[i].Title);
        a->setData(i);
        // The index is captured by value, one per action; it stays valid because the map is filled
        // only once, in the constructor.
        connect(a, &QAction::triggered, this, [this, i] { ChooseMoreSize(i); });
    }
    connect(Lab_MoreAppSize, &TVxlabel::clicked, this, [this] {
        Pop_MoreSize->popup(Lab_MoreAppSize->mapToGlobal(QPoint(0, Lab_MoreAppSize->height())));
    });
    // While the combo box is being refilled its index passes through values nobody chose. The flag
    // keeps those from being written to the options as the user's selection.
    connect(Cmb_MobilePageSize, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFillingCombo)
            Cmb_MobilePageSizeChange();
    });
    // Typing gets the lenient check, which tolerates an empty field; the strict one runs when the
    // dialog is confirmed.
    connect(Edt_Title, &QLineEdit::textChanged, this, [this] {
        if (FProjectType == ptTeamProject)
            CheckTeamName(false);
    });

    FTemplateZoomer = new TFrame_TemplateZoomer(this);
    // Row 0 is the blank entry, so row n shows FListed[n - 1]. The blank row and rows out of range
    // give no record, hence no hover card.
    FTemplateZoomer->FollowList(Lst_Template, [this](int ARow) {
        return ARow >= 1 && ARow - 1 < FListed.size() ? FListed[ARow - 1].Template : nullptr;
    });
    Lay_Template->hide();
    Lay_Title->hide();
    // The base reads the texts, so it is set up once the controls exist.
    DoCreateInitia(TDialogButtonTypes(),
                   TDialogShortKeyTypes{TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormSize(1010, 660);
    SetNewProjectType(ptPersonalProject);
    if (GTemplates) {
        // The list can arrive after the dialog has been destroyed; the QPointer is then null and
        // the answer is dropped.
        QPointer<TFrm_NewProject2> self(this);
        GTemplates->RequestList([self] {
            if (!self)
                return;
            // Categories go first, since rebuilding them resets the filter that the template list
            // is built with.
            if (self->Lay_Template->isVisible()) {
                self->RebuildCategories();
                self->RebuildTemplateList();
            } else {
                // The store took a new list: the old records are gone; showing
                // the templates builds the list anew.
                self->FTemplateZoomer->SetSource(nullptr);
                self->FListed.clear();
                self->Lst_Template->clear();
            }
        });
    }
}

// Covers a dialog that is destroyed without passing through done, which would otherwise leave the
// prompt on screen.
TFrm_NewProject2::~TFrm_NewProject2() { TPromptMessage::HidePrompt(); }

// The custom entry has to stay last in both maps, because Cmb_MobilePageSizeChange recognises it
// by that position; its 0 x 0 is never used as a size. The options store the chosen position, so
// reordering entries changes what a saved selection means.
void TFrm_NewProject2::FillSizeMaps()
{
    const QString custom = MessageStrs[msgNewProjectCustom];
    FMobileAppSizeMap = {
        {QStringLiteral("iPhone 6, 6S, 7, 8 | 375 x 667"), 375, 667, mmtIOS},
        {QStringLiteral("iPhone 6+, 6S+, 7+, 8+ | 414 x 736"), 414, 736, mmtIOS},
        {QStringLiteral("iPhone X, Xs | 375 x 812"), 375, 812, mmtIOS},
        {QStringLiteral("iPhone Xs Max, Xr | 414 x 896"), 414, 896, mmtIOS},
        {QStringLiteral("iPhone 5, 5S, 5C, SE | 320 x 568"), 320, 568, mmtIOS},
        {QStringLiteral("Android | 360 x 640"), 360, 640, mmtAndroid},
        {custom, 0, 0, mmtAndroid}};
    FPadAppSizeMap = {{QStringLiteral("iPad Mini, Air | 768 x 1024"), 768, 1024, mmtPad},
                      {QStringLiteral("iPad Pro | 1024  x 1366"), 1024, 1366, mmtPad},
                      {QStringLiteral("Tablet | 800 x 1280"), 800, 1280, mmtTablet},
                      {custom, 0, 0, mmtTablet}};
    FMoreAppSizeMap.clear();
    const int more[][2] = {{1024, 1280}, {960, 1280}, {900, 1440}, {864, 1152}, {800, 1280}, {768, 1366}, {768, 1024},
                           {640, 960},   {600, 800},  {480, 640},  {360, 640},  {320, 568},  {320, 480}};
    // The titles are made from the numbers, so {1024, 1280} reads "1024 x 1280". ChooseMoreSize
    // takes only the width and height from these entries, not the mobile type.
    for (const auto &s : more)
        FMoreAppSizeMap.append({QStringLiteral("%1 x %2").arg(s[0]).arg(s[1]), float(s[0]), float(s[1]), mmtAndroid});
}

void TFrm_NewProject2::InitStringResource()
{
    Lab_W->setText(MessageStrs[msgWidth] + QStringLiteral(" (px)"));
    Lab_H->setText(MessageStrs[msgHeight] + QStringLiteral(" (px)"));
    Lab_PageSize->setText(MessageStrs[msgNewProjectPageSize]);
    Lab_screenO->setText(MessageStrs[msgNewProjectScreenOrientation]);
    Chk_landscape->setText(MessageStrs[msgNewProjectScreenLandscape]);
    Lab_MoreAppSize->setText(MessageStrs[msgNewProjectOtherAppPageSize]);
    Lab_Title->setText(MessageStrs[msgEnterpriseProjectName]);
    // Sets a default only in an empty field, so loading the texts again keeps a title the user has
    // typed.
    if (Edt_Title->text().isEmpty())
        Edt_Title->setText(MessageStrs[msgProject]);
    Btn_OK->setText(MessageStrs[msgTemplateCreate]);
    // TemplatesShown asks for the widget's own hidden flag, not isVisible, so the answer is right
    // even before the dialog itself is on screen.
    Btn_Cancel->setText(TemplatesShown() ? MessageStrs[msgReturn] : MessageStrs[msgTemplateCreateFromTemplate]);
    for (int i = 0; i < 6; ++i)
        FPlatformGroup->button(i)->setText(PlatformText(kTileOrder[i]));
}

// Selects a platform from code just as a click on its tile would. A value outside MtMobile to
// MtCustom throws before anything has changed.
void TFrm_NewProject2::SetProjectPlatform(TBrimPlatform Value)
{
    if (int(Value) < MtMobile || int(Value) > MtCustom)
        throw ETalvikError(QStringLiteral("Unknown platform."));
    FProjectPlatform = Value;
    // The tile's position is searched, not computed from the enum value: MtWeb is found at index
    // 2.
    int index = 0;
    for (int i = 0; i < 6; ++i)
        if (kTileOrder[i] == Value)
            index = i;
    FPlatformGroup->button(index)->setChecked(true);
    OnPlatformChange(index, FPlatformIndex);
}

// ToggleTemplates also calls this with the unchanged type, to take the template suffix off the
// caption when the user returns to the first page.
void TFrm_NewProject2::SetNewProjectType(TBrimProjectType Value)
{
    FProjectType = Value;
    if (Value == ptTeamProject) {
        SetTitle(MessageStrs[msgEnterpriseActionProjectNew]);
        SetFormHeight(700);
    } else {
        SetTitle(MessageStrs[msgMainNewProject]);
        SetFormHeight(660);
    }
    Lay_Title->setVisible(Value == ptTeamProject);
    if (Value == ptTeamProject)
        Edt_Title->setFocus();
}

void TFrm_NewProject2::OnPlatformChange(int ANewIndex, int AOldIndex)
{
    if (ANewIndex < 0)
        throw ETalvikError(QStringLiteral("New selected index error."));
    // Must run before SetupPlatform, which changes the limits and values of the same spin boxes:
    // going from a custom 5000 x 5000 to phones would cut both to 2000 before they were stored. On
    // the first call the old index is -1 and there is nothing to keep.
    if (ANewIndex != AOldIndex && AOldIndex >= 0)
        StoreDefaultSize(kTileOrder[AOldIndex]);
    FPlatformIndex = ANewIndex;
    SetupPlatform(kTileOrder[ANewIndex]);
}

void TFrm_NewProject2::SetupPlatform(TBrimPlatform APlatform)
{
    // Set before the combo box is filled, because its change handler reads FPlatform to choose
    // between the phone and the tablet map.
    FPlatform = APlatform;
    const bool mobileOrPad = APlatform == MtMobile || APlatform == MtPad;
    // Desktop and blank projects get fixed sizes in GetProjectParams, so they show no size
    // controls.
    const bool sized = APlatform != MtDesktop && APlatform != MtBlank;
    Lay_PageSize->setVisible(sized);
    // Only a starting state for phones and tablets: selecting a combo entry below hides the row
    // again for a preset and shows it for the custom entry.
    Lay_CustomSize->setVisible(sized);
    Cmb_MobilePageSize->setVisible(mobileOrPad);
    Lab_PageSize->setVisible(mobileOrPad);
    Lay_ScreenO->setVisible(mobileOrPad);
    Lab_MoreAppSize->setVisible(mobileOrPad);
    Btn_Cancel->setVisible(APlatform == MtMobile || APlatform == MtPad || APlatform == MtWeb || APlatform == MtDesktop);
    const TProjectData &project = GetAppOption()->Project;
    auto fill = [this](const QList<TMobileSize> &map, int index) {
        FFillingCombo = true;
        Cmb_MobilePageSize->clear();
        for (const TMobileSize &s : map)
            Cmb_MobilePageSize->addItem(s.Title);
        // Adding the first item to an empty combo box makes it current by itself. Going back to -1
        // ensures that the selection after the flag is cleared is a real change; otherwise
        // choosing index 0 would emit no signal and the spin boxes would keep the previous
        // platform's size.
        Cmb_MobilePageSize->setCurrentIndex(-1);
        FFillingCombo = false;
        Cmb_MobilePageSize->setCurrentIndex(index);
    };
    auto show = [this](QSize stored, int w, int h) {
        // One missing dimension is enough to discard the stored pair: 900 x 0 gives the default of
        // the platform, not a mix of both.
        if (stored.width() <= 0 || stored.height() <= 0)
            stored = QSize(w, h);
        SpinBox_W->setValue(stored.width());
        SpinBox_H->setValue(stored.height());
        FocusWidth();
    };
    switch (APlatform) {
    case MtMobile:
        SpinBox_W->setMaximum(2000);
        SpinBox_H->setMaximum(2000);
        fill(FMobileAppSizeMap, FOldMobilePageSizeSelIndex);
        break;
    case MtPad:
        SpinBox_W->setMaximum(3000);
        SpinBox_H->setMaximum(6000);
        fill(FPadAppSizeMap, FOldPadPageSizeSelIndex);
        break;
    case MtWeb:
        // The limits have to be raised before the values are set. Coming from phones the maximum
        // is still 2000, and a web height of 6000 would be cut to that.
        SpinBox_W->setMaximum(3000);
        SpinBox_H->setMaximum(6000);
        show(project.WebDefaultSize, 1100, 6000);
        break;
    case MtCustom:
        SpinBox_W->setMaximum(6000);
        SpinBox_H->setMaximum(6000);
        show(project.CustomDefaultSize, 640, 480);
        break;
    default:
        break;
    }
}

// Turns the selected entry into spin box values and a mobile type, and records the index in the
// options at once, without waiting for the dialog to be confirmed.
void TFrm_NewProject2::Cmb_MobilePageSizeChange()
{
    const int index = Cmb_MobilePageSize->currentIndex();
    if (index < 0)
        return;
    TProjectData &project = GetAppOption()->Project;
    const bool phone = FPlatform == MtMobile;
    if (!phone && FPlatform != MtPad)
        return;
    const QList<TMobileSize> &map = phone ? FMobileAppSizeMap : FPadAppSizeMap;
    if (index >= map.size())
        return;
    const int customIndex = int(map.size()) - 1;
    if (index == customIndex) {
        Lay_CustomSize->show();
        // The custom entry starts from the size last stored for the platform. As StoreDefaultSize
        // saves presets too, confirming with 375 x 812 makes that the next custom proposal.
        QSize stored = phone ? project.MobileDefaultSize : project.PadDefaultSize;
        if (stored.width() <= 0 || stored.height() <= 0)
            stored = phone ? QSize(360, 640) : QSize(768, 1024);
        SpinBox_W->setValue(stored.width());
        SpinBox_H->setValue(stored.height());
        FocusWidth();
        FMobileType = phone ? mmtAndroid : mmtTablet;
    } else {
        // The spin boxes are filled even though their row is hidden, since GetProjectParams reads
        // the page size from them for presets as well.
        Lay_CustomSize->hide();
        SpinBox_W->setValue(map[index].Width);
        SpinBox_H->setValue(map[index].Height);
        FMobileType = map[index].MobileType;
    }
    if (phone) {
        FOldMobilePageSizeSelIndex = index;
        project.DefaultMobileSizeIndex = index;
    } else {
        FOldPadPageSizeSelIndex = index;
        project.DefaultPadSizeIndex = index;
    }
    // setValue emits no signal when the number is already there, so the fields are brought up to
    // date explicitly.
    SyncSpinValues();
}

void TFrm_NewProject2::SyncSpinValues()
{
    FWidth = Rounded(SpinBox_W->value());
    FHeight = Rounded(SpinBox_H->value());
}

// Puts the cursor in the width field but drops any selection, so the next key edits the number and
// does not replace it.
void TFrm_NewProject2::FocusWidth()
{
    SpinBox_W->setFocus();
    if (auto *edit = SpinBox_W->findChild<QLineEdit *>())
        edit->deselect();
}

// An index outside the map is ignored. The listed sizes run from 320 to 1440, which fits the spin
// box limits of both phones and tablets.
void TFrm_NewProject2::ChooseMoreSize(int AIndex)
{
    if (AIndex < 0 || AIndex >= FMoreAppSizeMap.size())
        return;
    SpinBox_W->setValue(FMoreAppSizeMap[AIndex].Width);
    SpinBox_H->setValue(FMoreAppSizeMap[AIndex].Height);
    FocusWidth();
}

// Keeps one size per platform in the options. Desktop and blank projects fall through to the
// default, as their size cannot be chosen.
void TFrm_NewProject2::StoreDefaultSize(TBrimPlatform APlatform)
{
    TProjectData &project = GetAppOption()->Project;
    const QSize size(Rounded(SpinBox_W->value()), Rounded(SpinBox_H->value()));
    switch (APlatform) {
    case MtMobile:
        project.MobileDefaultSize = size;
        break;
    case MtPad:
        project.PadDefaultSize = size;
        break;
    case MtWeb:
        project.WebDefaultSize = size;
        break;
    case MtCustom:
        project.CustomDefaultSize = size;
        break;
    default:
        break;
    }
}

// Fills the dialog's own record from the controls and copies it whole, so whatever the caller had
// in Params is replaced.
void TFrm_NewProject2::GetProjectParams(TBrimProjectParams &Params)
{
    FProjectParams.BrimPlatform = FPlatform;
    FProjectParams.ScreenOrientation = Chk_landscape->isChecked() ? MoLandscape : MoPortrait;
    int w = Rounded(SpinBox_W->value());
    int h = Rounded(SpinBox_H->value());
    switch (FPlatform) {
    case MtMobile:
    case MtPad: {
        // The check box decides the orientation, whichever way round the numbers were entered: 375
        // x 812 in landscape becomes 812 x 375, and 900 x 600 in portrait becomes 600 x 900.
        const int small = qMin(w, h), large = qMax(w, h);
        FProjectParams.FDefaultPageSize =
            Chk_landscape->isChecked() ? QSize(large, small) : QSize(small, large);
        FProjectParams.FMobileType = FMobileType;
        if (FPlatform == MtMobile)
            FProjectParams.PageRatio = 1.7777778f;
        break;
    }
    case MtWeb:
        // The spin box accepts widths from 200, but a web page is at least 500 wide: 300 becomes
        // 500, while the height is taken as entered.
        FProjectParams.FDefaultPageSize = QSize(qBound(500, w, 3000), h);
        break;
    case MtDesktop:
        FProjectParams.FDefaultPageSize = QSize(800, 600);
        break;
    case MtBlank:
        FProjectParams.FDefaultPageSize = QSize(6000, 6000);
        break;
    case MtCustom:
        FProjectParams.FDefaultPageSize = QSize(w, h);
        break;
    }
    FProjectParams.FProjectTitle = Edt_Title->text().trimmed();
    Params = FProjectParams;
}

// Without a prompt request this is the check while typing: it shows or hides the hint for invalid
// characters and returns true regardless. With it, an empty or invalid name shows an error, takes
// the focus and returns false.
bool TFrm_NewProject2::CheckTeamName(bool AShowPrompt)
{
    const QString name = Edt_Title->text().trimmed();
    if (!AShowPrompt) {
        if (!name.isEmpty() && !IsValidFileName(name))
            TPromptMessage::ShowPrompt(Edt_Title, MessageStrs[msgEnterpriseProjectTreeRenameInvalid]);
        else
            TPromptMessage::HidePrompt();
        return true;
    }
    QString error;
    if (name.isEmpty())
        error = MessageStrs[msgEnterpriseProjectTreePleaseInputNewProjectName];
    else if (!IsValidFileName(name))
        error = MessageStrs[msgEnterpriseProjectTreeRenameInvalid];
    if (error.isEmpty())
        return true;
    Edt_Title->setFocus();
    TPromptMessage::ShowPrompt(Edt_Title, error);
    return false;
}

// A team project with a bad name returns before the base class is reached, so the dialog stays
// open. Sizes are stored for mrOk alone; results other than mrOk and mrYes close without either
// step.
void TFrm_NewProject2::done(int r)
{
    if (r == mrOk || r == mrYes) {
        if (FProjectType == ptTeamProject && !CheckTeamName(true))
            return;
        if (r == mrOk)
            StoreDefaultSize(FPlatform);
    }
    TPromptMessage::HidePrompt();
    TFrm_Dialog::done(r);
}

// ---------------------------------------------------------------- templates

bool TFrm_NewProject2::TemplatesShown() const { return Lay_Template && !Lay_Template->isHidden(); }

void TFrm_NewProject2::ToggleTemplates()
{
    if (!TemplatesShown()) {
        Lay_New->hide();
        Lay_Template->show();
        Btn_Cancel->setText(MessageStrs[msgReturn]);
        SetTitle((FProjectType == ptTeamProject ? MessageStrs[msgEnterpriseActionProjectNew]
                                                : MessageStrs[msgMainNewProject]) +
                 QStringLiteral(" - ") + MessageStrs[msgTemplate]);
        // This order matters: RebuildCategories resets FCategoryID to "all", and
        // RebuildTemplateList filters by it.
        RebuildCategories();
        RebuildTemplateList();
    } else {
        Lay_New->show();
        Lay_Template->hide();
        Btn_Cancel->setText(MessageStrs[msgTemplateCreateFromTemplate]);
        SetNewProjectType(FProjectType);
    }
}

void TFrm_NewProject2::RebuildCategories()
{
    FCategoryID = -2;
    Cmb_Category->clear();
    Cmb_Category->addItem(MessageStrs[msgTemplateCategoryAll]);
    if (GTemplates) {
        // Templates returns its list by value, so one copy is kept; begin and end taken from two
        // calls would belong to different lists.
        const QList<TNewProjectTemplate> all = GTemplates->Templates();
        for (const auto &[id, title] : GTemplates->ProjectCategories()) {
            // A structured binding cannot be captured by a lambda before C++20, hence the plain
            // copy.
            const int cid = id;
            const bool used = std::any_of(all.begin(), all.end(), [this, cid](const TNewProjectTemplate &t) {
                return NewProjectTemplateListed(t, FPlatform, FIsLandscapte, cid);
            });
            // A category without a template for the current platform and orientation is left out,
            // so no choice leads to a list with just the blank entry.
            if (used)
                Cmb_Category->addItem(title);
        }
    }
    Cmb_Category->setCurrentIndex(0);
}

void TFrm_NewProject2::RebuildTemplateList()
{
    // The hover card lets go of its record before the rows and FListed are emptied.
    FTemplateZoomer->SetSource(nullptr);
    FListed.clear();
    Lst_Template->clear();
    auto *blank = new QListWidgetItem(MessageStrs[msgTemplateEmpty], Lst_Template);
    blank->setSizeHint(QSize(220, 240));
    if (GTemplates)
        for (const TNewProjectTemplate &t : GTemplates->Templates())
            if (NewProjectTemplateListed(t, FPlatform, FIsLandscapte, FCategoryID)) {
                // Each record is appended together with its row, which keeps FListed[n] at row n +
                // 1. SelectedTemplate and the hover card rely on that, so sorting or removing rows
                // alone would break them.
                FListed.append(t);
                auto *item = new QListWidgetItem(t.Title, Lst_Template);
                item->setSizeHint(QSize(220, 240));
                item->setData(Qt::UserRole, t.ID);
                // Called after the row has its ID: the service may already hold the picture, and
                // the callback finds the row through that ID.
                ShowTemplateThumbnail(t);
            }
    // The blank entry is preselected, so confirming straight away creates an empty project.
    Lst_Template->setCurrentRow(0);
}

// Needs a registered service; the one caller runs inside that test.
void TFrm_NewProject2::ShowTemplateThumbnail(const TNewProjectTemplate &ATemplate)
{
    const QString id = ATemplate.ID;
    QPointer<TFrm_NewProject2> self(this);
    GTemplates->Thumbnail(ATemplate, this, [self, id](const QImage &AImage) {
        if (!self)
            return;
        // The row may no longer exist, in which case the picture is dropped. Otherwise it is
        // fitted into 200 x 190 with its proportions kept: 400 x 190 becomes 200 x 95.
        if (QListWidgetItem *item = self->TemplateItem(id))
            item->setIcon(QIcon(QPixmap::fromImage(
                AImage.scaled(self->Lst_Template->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    });
}

// The list may have been built anew meanwhile: the row is found by its template.
QListWidgetItem *TFrm_NewProject2::TemplateItem(const QString &AID) const
{
    // Starts at 1 because the blank entry carries no ID.
    for (int i = 1; i < Lst_Template->count(); ++i)
        if (Lst_Template->item(i)->data(Qt::UserRole).toString() == AID)
            return Lst_Template->item(i);
    return nullptr;
}

// Null means the blank entry or no selection. The pointer leads into FListed and is valid only
// until that list is rebuilt or cleared.
const TNewProjectTemplate *TFrm_NewProject2::SelectedTemplate() const
{
    const int row = Lst_Template->currentRow();
    return row >= 1 && row - 1 < FListed.size() ? &FListed[row - 1] : nullptr;
}

void TFrm_NewProject2::PopupTemplateMenu(const QPoint &AViewportPos)
{
    const TNewProjectTemplate *t = SelectedTemplate();
    const bool downloaded = t && !t->LocalFile.isEmpty() && QFileInfo::exists(t->LocalFile);
    Mu_Open->setEnabled(Lst_Template->currentRow() >= 0);
    // The blank entry and a template with a file on disk can be created at once; otherwise the
    // entry announces a download. A recorded path whose file has since been deleted counts as not
    // downloaded.
    Mu_Open->setText(!t || downloaded ? MessageStrs[msgTemplateCreate] : MessageStrs[msgTemplateDownload]);
    Mu_View->setText(MessageStrs[msgTemplatePreview]);
    Mu_View->setVisible(t && !t->ViewURL.isEmpty());
    // The position arrives in coordinates of the viewport, not of the list widget, so the viewport
    // has to map it to the screen.
    Pop_Template->popup(Lst_Template->viewport()->mapToGlobal(AViewportPos));
}

void TFrm_NewProject2::Confirm()
{
    // A second download waits until the running one ends.
    if (!Lay_Template->isEnabled())
        return;
    // Null covers both the first page and the blank template entry; either one ends with mrOk, and
    // the caller builds the project from GetProjectParams.
    const TNewProjectTemplate *t = TemplatesShown() ? SelectedTemplate() : nullptr;
    if (!t) {
        done(mrOk);
        return;
    }
    if (!t->LocalFile.isEmpty() && QFileInfo::exists(t->LocalFile)) {
        FFilePath = t->LocalFile;
        done(mrTemplate);
        return;
    }
    if (!GTemplates)
        return;
    // This is also the lock that the test at the top of Confirm looks at, so it has to be set
    // before the download starts.
    Lay_Template->setEnabled(false);
    AniIndicator_Progress->show();
    QPointer<TFrm_NewProject2> self(this);
    // Copied because the list may be rebuilt during the download, which would leave t pointing at
    // a record that is gone.
    const QString id = t->ID;
    const QString title = t->Title;
    GTemplates->Download(
        *t,
        [self, id, title](int percent) {
            if (!self)
                return;
            // Once progress is reported the whole body is locked, including the tiles and the page
            // button, so neither platform nor page can change under a running download.
            self->Lay_Background->setEnabled(false);
            // The row's text doubles as a progress display: "Shop" at 40 percent reads "Shop 40%".
            // The end callback puts the plain title back.
            if (QListWidgetItem *item = self->TemplateItem(id))
                item->setText(QStringLiteral("%1 %2%").arg(title).arg(percent));
        },
        [self, id, title](int code, const QString &message, const QString &file) {
            if (!self)
                return;
            // Lay_Template sits inside Lay_Background, so after any progress report it stays
            // effectively disabled until the background is enabled too. The failure paths below do
            // that; on success the lock remains until the dialog closes.
            self->Lay_Template->setEnabled(true);
            self->AniIndicator_Progress->hide();
            if (QListWidgetItem *item = self->TemplateItem(id))
                item->setText(title);
            if (code != 0) {
                TAlert::Ok(message);
                // The dialog may have been destroyed while the message was open, so the pointer is
                // tested again.
                if (self)
                    self->Lay_Background->setEnabled(true);
                return;
            }
            if (!QFileInfo::exists(file)) {
                // Nothing to open: the dialog stays usable.
                self->Lay_Background->setEnabled(true);
                return;
            }
            // Closing is put off for 10 ms so that the service's callback returns before the
            // dialog ends. With the dialog as context the timer is dropped if the dialog goes
            // first. The path is set before done, so that FilePath is ready when the caller sees
            // mrTemplate.
            QTimer::singleShot(10, self, [self, file] {
                if (self) {
                    self->FFilePath = file;
                    self->done(mrTemplate);
                }
            });
        });
}
