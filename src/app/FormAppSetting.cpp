/*
 * Builds the options dialog in code, copies the application options into its controls and connects
 * the option controls to handlers that write the values back. The constructor takes these steps in
 * that order, so the first load reaches no store handler. Where a page worker, its container or a
 * backup manager is present, some handlers pass the new value on to it; they look it up when they
 * run, so it may be set after construction. FLoading marks changes made by the code itself and
 * keeps the store handlers quiet. Label texts are matched to labels by creation order, through
 * FTexts.
 */
#include "FormAppSetting.h"


#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxNumbers.h"
#include "navigation/UBrimBackupUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/colors/BrimColorboxs.h"
#include "talvik/TalvikHttpUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// LoadValues() finds the stored size by comparing these strings with QString::number(), so an
// entry must be written just as that prints it: "8", not "08". StoreGridSize() accepts 1 to 100
// only, so an entry outside that range could not be chosen.
const QStringList kGridSizes = {"4", "6", "8", "10", "12", "14", "16", "18", "20", "50", "80", "100"};
// The first entry is also what the box shows when the stored size is not in the list.
const QStringList kBackupSizes = {"100", "150", "200", "300", "500"};

// The "Preview" page holds the taskbar choice of an older desktop's
// full-screen mode; this desktop has no such mode.
constexpr bool kPreviewPageListed = false;

// Entering the field selects its text, so that what the user types replaces it
// (after a click too, which would otherwise leave only the caret).
class TSelectAllOnEnter : public QObject
{
public:
    using QObject::QObject;

protected:
    // The selection waits for the event loop because the click that gives the focus sets the caret
    // after this event and would undo it. With the field as context object, the call is dropped if
    // the field is destroyed first.
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::FocusIn)
            if (auto *edit = qobject_cast<QLineEdit *>(AObject))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        // The event is only watched, never consumed: the field still needs it to take the focus.
        return false;
    }
};
} // namespace

// The order matters: LoadValues() needs the controls, and ConnectControls() comes after it so that
// filling them stores nothing. The page list is the exception, as BuildControls() connects it
// itself; selecting row 0 therefore brings up the first page.
TFrmAppSetting::TFrmAppSetting(QWidget *AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FrmAppSetting"));
    FProxyParams = std::make_unique<TProxyParams>();
    BuildControls();
    LoadValues();
    ConnectControls();
    Lst_Control->setCurrentRow(0);
    // The base reads the texts, so it is set up once the controls exist.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(900, 680);
}

// The header only forward-declares TProxyParams, and unique_ptr needs the complete type to delete
// it, so the destructor must be defined here and not in the class.
TFrmAppSetting::~TFrmAppSetting() = default;

// Creates the widgets and layouts without visible texts, which InitStringResource() fills in
// later. The order of the text() calls is part of the contract: a label added in the middle needs
// its message at the same place in the texts array there, or the labels after it get their
// neighbour's text.
void TFrmAppSetting::BuildControls()
{
    auto *root = new QHBoxLayout(ClientArea());
    Lst_Control = new QListWidget(ClientArea());
    Lst_Control->setFixedWidth(160);
    for (TSettingType t : {StPage, StPreview, StSystem, StSync}) {
        auto *item = new QListWidgetItem(Lst_Control);
        item->setData(Qt::UserRole, int(t));
    }
    // item() takes a row while StPreview is a setting type; this works because the loop above adds
    // the rows in enum order, so StPreview (1) is row 1. The row is hidden, not left out, to keep
    // the later rows at their numbers.
    Lst_Control->item(StPreview)->setHidden(!kPreviewPageListed);
    root->addWidget(Lst_Control);
    auto *right = new QVBoxLayout;
    auto *pagesHost = new QWidget(ClientArea());
    // The stack is not kept in a member. SwitchAppSetting() finds it again as the layout of a
    // page's parent widget, so the four pages must stay direct children of pagesHost.
    auto *stack = new QStackedLayout(pagesHost);
    right->addWidget(pagesHost, 1);
    root->addLayout(right, 1);

    // Makes an empty label and records it in FTexts, where its position decides which text it
    // gets. A label that is to be set by name, such as Lab_ShellFrame2, must not be made with
    // this.
    auto text = [this](QWidget *parent) {
        auto *l = new QLabel(parent);
        FTexts.append(l);
        return l;
    };
    auto check = [](QWidget *parent, const char *name) {
        auto *c = new TVxCheckBox(parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto color = [](QWidget *parent, const char *name) {
        auto *c = new TVxComboColorBox(parent);
        c->setObjectName(QLatin1String(name));
        c->setFixedSize(60, 24);
        return c;
    };

    // page settings
    Lay_Pages = new QWidget(pagesHost);
    auto *pg = new QVBoxLayout(Lay_Pages);
    auto *align = new QGridLayout;
    text(Lay_Pages); // "Alignment"
    // The call above has just appended the "Alignment" label, so it is the last one in the list.
    pg->addWidget(FTexts.last());
    Chk_Page_SnapAlign = check(Lay_Pages, "Chk_Page_SnapAlign");
    Ccb_Page_SnapLineColor = color(Lay_Pages, "Ccb_Page_SnapLineColor");
    Chk_Page_ShowGrid = check(Lay_Pages, "Chk_Page_ShowGrid");
    Chk_Page_SnapToGrid = check(Lay_Pages, "Chk_Page_SnapToGrid");
    Ccb_Page_GridLineColor = color(Lay_Pages, "Ccb_Page_GridLineColor");
    Cmb_Page_GridSize = new QComboBox(Lay_Pages);
    Cmb_Page_GridSize->addItems(kGridSizes);
    align->addWidget(Chk_Page_SnapAlign, 0, 0);
    align->addWidget(text(Lay_Pages), 0, 1);
    align->addWidget(Ccb_Page_SnapLineColor, 0, 2);
    align->addWidget(Chk_Page_ShowGrid, 1, 0);
    align->addWidget(text(Lay_Pages), 1, 1);
    align->addWidget(Ccb_Page_GridLineColor, 1, 2);
    align->addWidget(Chk_Page_SnapToGrid, 2, 0);
    align->addWidget(text(Lay_Pages), 2, 1);
    align->addWidget(Cmb_Page_GridSize, 2, 2);
    pg->addLayout(align);
    pg->addWidget(text(Lay_Pages)); // freeze background label
    auto *freeze = new QHBoxLayout;
    Rb_Page_Opacity = new TVxRadioButton(Lay_Pages);
    Rb_Page_Translucent = new TVxRadioButton(Lay_Pages);
    Rb_Page_Transparent = new TVxRadioButton(Lay_Pages);
    for (TVxRadioButton *rb : {Rb_Page_Opacity, Rb_Page_Translucent, Rb_Page_Transparent}) {
        rb->SetGroupName(QStringLiteral("FreezeBackground"));
        freeze->addWidget(rb);
    }
    pg->addLayout(freeze);
    pg->addWidget(text(Lay_Pages)); // "Others"
    Chk_Page_SelectComIntersect = check(Lay_Pages, "Chk_Page_SelectComIntersect");
    Chk_UseSinglLetterShortcut = check(Lay_Pages, "Chk_UseSinglLetterShortcut");
    Chk_Paste = check(Lay_Pages, "Chk_Paste");
    Chk_ShowLinks = check(Lay_Pages, "Chk_ShowLinks");
    pg->addWidget(Chk_Page_SelectComIntersect);
    pg->addWidget(Chk_UseSinglLetterShortcut);
    // The legend has a widget of its own so that UpdateEnabling() can show or hide all eight
    // labels at once, following the check box above it.
    Lay_LetterShortcut = new QWidget(Lay_Pages);
    auto *legend = new QGridLayout(Lay_LetterShortcut);
    // Two rows of four: label 5, for example, goes to row 5 / 4 = 1, column 5 % 4 = 1. The eight
    // labels take positions 6 to 13 in FTexts.
    for (int i = 0; i < 8; ++i)
        legend->addWidget(text(Lay_LetterShortcut), i / 4, i % 4);
    pg->addWidget(Lay_LetterShortcut);
    pg->addWidget(Chk_Paste);
    pg->addWidget(Chk_ShowLinks);
    pg->addWidget(text(Lay_Pages)); // "Ruler and guides"
    auto *guide = new QHBoxLayout;
    GuideLineColorBox1 = color(Lay_Pages, "GuideLineColorBox1");
    guide->addWidget(text(Lay_Pages));
    guide->addWidget(GuideLineColorBox1);
    guide->addStretch(1);
    pg->addLayout(guide);
    // The device-shell group of older releases; never shown.
    Lay_ShellFrame = new QWidget(Lay_Pages);
    Lay_ShellFrame->hide();
    // Built in any case; showEvent() decides whether this group is visible and what its heading
    // says, as both depend on the open project.
    Lay_ShellFrame2 = new QWidget(Lay_Pages);
    auto *shell = new QGridLayout(Lay_ShellFrame2);
    Lab_ShellFrame2 = new QLabel(Lay_ShellFrame2);
    Chk_WorkShellFrameDefault = check(Lay_ShellFrame2, "Chk_WorkShellFrameDefault");
    Cmb_WorkShellFrameFillColor = color(Lay_ShellFrame2, "Cmb_WorkShellFrameFillColor");
    Cmb_WorkShellFrameStrokeColor = color(Lay_ShellFrame2, "Cmb_WorkShellFrameStrokeColor");
    shell->addWidget(Lab_ShellFrame2, 0, 0, 1, 4);
    shell->addWidget(Chk_WorkShellFrameDefault, 1, 0, 1, 4);
    shell->addWidget(text(Lay_ShellFrame2), 2, 0);
    shell->addWidget(Cmb_WorkShellFrameFillColor, 2, 1);
    shell->addWidget(text(Lay_ShellFrame2), 2, 2);
    shell->addWidget(Cmb_WorkShellFrameStrokeColor, 2, 3);
    pg->addWidget(Lay_ShellFrame2);
    pg->addStretch(1);
    stack->addWidget(Lay_Pages);

    // preview
    Lay_Preview = new QWidget(pagesHost);
    auto *pv = new QVBoxLayout(Lay_Preview);
    Chk_PreviewIsFullScreen = check(Lay_Preview, "Chk_PreviewIsFullScreen");
    pv->addWidget(Chk_PreviewIsFullScreen);
    pv->addStretch(1);
    stack->addWidget(Lay_Preview);

    // system
    Lay_System = new QWidget(pagesHost);
    auto *sy = new QVBoxLayout(Lay_System);
    sy->addWidget(text(Lay_System)); // "Upgrade"
    Chk_System_AutoUpdate = check(Lay_System, "Chk_System_AutoUpdate");
    sy->addWidget(Chk_System_AutoUpdate);
    sy->addWidget(text(Lay_System)); // "Backups"
    auto *backup = new QHBoxLayout;
    chk_System_AutoBackup = check(Lay_System, "chk_System_AutoBackup");
    NumberEdit_BackupInternal = new TNumberEdit(Lay_System);
    NumberEdit_BackupInternal->setObjectName(QStringLiteral("NumberEdit_BackupInternal"));
    NumberEdit_BackupInternal->setFixedWidth(50);
    // The filter is a child of the field it watches, so both go away together.
    NumberEdit_BackupInternal->installEventFilter(new TSelectAllOnEnter(NumberEdit_BackupInternal));
    // Minutes take digits only; the kit's integer edit also lets a minus sign in.
    delete NumberEdit_BackupInternal->validator();
    // The pattern also accepts an empty field and numbers of any size. The limits of 5 and 60 are
    // tested in StoreBackupInterval(), which can then put the old number back.
    NumberEdit_BackupInternal->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), NumberEdit_BackupInternal));
    backup->addWidget(chk_System_AutoBackup);
    backup->addWidget(text(Lay_System));
    backup->addWidget(NumberEdit_BackupInternal);
    backup->addWidget(text(Lay_System));
    backup->addStretch(1);
    sy->addLayout(backup);
    auto *clean = new QHBoxLayout;
    Chk_SystemBackupAlertClean = check(Lay_System, "Chk_SystemBackupAlertClean");
    Cmb_SystemBackupDirectorySize = new QComboBox(Lay_System);
    Cmb_SystemBackupDirectorySize->addItems(kBackupSizes);
    Btn_SystemBackupClean = new QPushButton(Lay_System);
    clean->addWidget(Chk_SystemBackupAlertClean);
    clean->addWidget(Cmb_SystemBackupDirectorySize);
    clean->addWidget(text(Lay_System));
    clean->addWidget(Btn_SystemBackupClean);
    clean->addStretch(1);
    sy->addLayout(clean);
    sy->addWidget(text(Lay_System)); // "Others"
    Chk_ShowPageThumb = check(Lay_System, "Chk_ShowPageThumb");
    sy->addWidget(Chk_ShowPageThumb);
    sy->addStretch(1);
    stack->addWidget(Lay_System);

    // cloud sync
    Lay_Sync = new QWidget(pagesHost);
    auto *sc = new QVBoxLayout(Lay_Sync);
    sc->addWidget(text(Lay_Sync)); // "Notifications"
    Chk_Prompty_with_Open = new QCheckBox(Lay_Sync);
    Chk_Prompt_with_Close = new QCheckBox(Lay_Sync);
    sc->addWidget(Chk_Prompty_with_Open);
    sc->addWidget(Chk_Prompt_with_Close);
    sc->addStretch(1);
    stack->addWidget(Lay_Sync);

    auto *bottom = new QHBoxLayout;
    Lab_RestoreDefault = new TVxlabel(ClientArea());
    Lab_RestoreDefault->SetIsLink(true);
    Btn_Close = new QPushButton(ClientArea());
    bottom->addWidget(Lab_RestoreDefault);
    bottom->addStretch(1);
    bottom->addWidget(Btn_Close);
    right->addLayout(bottom);

    // The row is -1 when the list has no current item; item() would then return null, so that case
    // is skipped.
    connect(Lst_Control, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            SwitchAppSetting(TSettingType(Lst_Control->item(row)->data(Qt::UserRole).toInt()));
    });
    // FProjectManager is read at the click, not now: in the constructor it is still null, and the
    // setter is called later.
    connect(Btn_SystemBackupClean, &QPushButton::clicked, this,
            [this] { TBackupUtils::ShowCleanBackup(FProjectManager); });
}

// Sets every text by fixed position or by member, so it can only run after BuildControls(). It
// replaces the heading of the shell group as well, which showEvent() then adapts to the platform.
void TFrmAppSetting::InitStringResource()
{
    SetTitle(MessageStrs[msgOption]);
    // Indexed by list row, so the hidden preview row needs its entry too; without it the system
    // and sync titles would each move up one row.
    const TBrimMessageID items[] = {msgAppSettingPageOption, msgPreview, msgAppSettingSystem, msgCloudSync};
    for (int i = 0; i < 4; ++i)
        Lst_Control->item(i)->setText(QStringLiteral("  ") + MessageStrs[items[i]]);
    // In the order the labels were made.
    const TBrimMessageID texts[] = {msgAlignment,
                                    msgAppSettingSnapLineColor,
                                    msgAppSettingGridLineColor,
                                    msgAppSettingGridSize,
                                    msgAppSettingFreezeGroupBackgroundWay,
                                    msgOthers,
                                    msgAppSettingButtonShortcut,
                                    msgAppSettingSingleTextShortcut,
                                    msgAppSettingMuliTextShortcut,
                                    msgAppSettingShapeShortcut,
                                    msgAppSettingIconShortcut,
                                    msgAppSettingImageShortcut,
                                    msgAppSettingInputEditShortcut,
                                    msgAppSettingLineShortcut,
                                    msgMainGuideLines,
                                    msgAppSettingGuideLineColor,
                                    msgAppSettingWorkshellColor,
                                    msgAppSettingWorkShellBorderColor,
                                    msgAppSettingUpdateTitle,
                                    msgBackupCaption,
                                    msgAppSettingBackupTimeInternal,
                                    msgAppSettingBackupTime,
                                    msgAppSettingBackupLabel2,
                                    msgOthers,
                                    msgCloudSyncMessageState};
    // Position i of one list belongs to position i of the other: FTexts[6] is the first legend
    // label and gets msgAppSettingButtonShortcut. Testing both lengths means that a surplus label
    // stays without text, where otherwise the loop would read past the end of the array.
    for (int i = 0; i < FTexts.size() && i < int(std::size(texts)); ++i)
        FTexts[i]->setText(MessageStrs[texts[i]]);
    Chk_Page_SnapAlign->setText(MessageStrs[msgAppSettingAlignGuides]);
    Chk_Page_ShowGrid->setText(MessageStrs[msgAppSettingShowGrid]);
    Chk_Page_SnapToGrid->setText(MessageStrs[msgAppSettingAlignGrid]);
    Rb_Page_Opacity->setText(MessageStrs[msgAppSettingFreezeGroupOpacity]);
    Rb_Page_Translucent->setText(MessageStrs[msgAppSettingFreezeGroupTranslucent]);
    Rb_Page_Transparent->setText(MessageStrs[msgAppSettingFreezeGroupTransparent]);
    Chk_Page_SelectComIntersect->setText(MessageStrs[msgAppSettingSelectComIntersect]);
    Chk_UseSinglLetterShortcut->setText(MessageStrs[msgAppSettingUseSingleLetterShortcut]);
    Chk_Paste->setText(MessageStrs[msgAppSettingPasteAtOriginalPlace]);
    Chk_WorkShellFrameDefault->setText(MessageStrs[msgAppSettingDefaultWorkShell]);
    Lab_ShellFrame2->setText(MessageStrs[msgAppSettingWorkShell]);
    Chk_PreviewIsFullScreen->setText(MessageStrs[msgAppSettingPreviewIsFullScreen]);
    Chk_System_AutoUpdate->setText(MessageStrs[msgAppSettingAutoUpdate]);
    Chk_ShowLinks->setText(MessageStrs[msgShowComLinkFlagVisible]);
    Chk_ShowPageThumb->setText(MessageStrs[msgAppSettingShowPageThumb]);
    chk_System_AutoBackup->setText(MessageStrs[msgAppSettingAutoBackup]);
    Chk_SystemBackupAlertClean->setText(MessageStrs[msgAppSettingBackupLabel1]);
    Chk_Prompty_with_Open->setText(MessageStrs[msgCloudDownloadDataAlertByOpenProject]);
    Chk_Prompt_with_Close->setText(MessageStrs[msgCloudCloseProjectAlertPushData]);
    Btn_SystemBackupClean->setText(MessageStrs[msgAppSettingBackupImmediatelyClean]);
    Btn_Close->setText(MessageStrs[msgClose]);
    Lab_RestoreDefault->setText(MessageStrs[msgAppSettingRestoreDefaultConfig]);
}

// Only stores the pointer; the dialog does not own the worker, which must stay valid while it is
// set here. Null stands for no open project. The shell group is not updated until the next
// showEvent(), so set the worker before showing the dialog.
void TFrmAppSetting::SetPageWorker(TBrimPageWorker *Value)
{
    FPageWorker = Value;
    Lay_ShellFrame->hide();
}

// Changes the page only; the selected row of the list stays as it is when this is called directly.
// A value other than the first three types ends at the sync page.
void TFrmAppSetting::SwitchAppSetting(TSettingType SettingType)
{
    for (QWidget *w : {Lay_Pages, Lay_Preview, Lay_System, Lay_Sync})
        w->hide();
    QWidget *shown = SettingType == StPage      ? Lay_Pages
                     : SettingType == StPreview ? Lay_Preview
                     : SettingType == StSystem  ? Lay_System
                                                : Lay_Sync;
    if (auto *stack = qobject_cast<QStackedLayout *>(shown->parentWidget()->layout()))
        stack->setCurrentWidget(shown);
    // Needed although the stack shows its current page: setCurrentWidget() does nothing when the
    // page is already current, as the first one is when the constructor selects row 0, and the
    // loop above has just hidden it.
    shown->show();
}

// Works out the shell group afresh at each showing, as the worker may have been set or replaced
// since the last one. Mobile and pad projects get the device heading and desktop projects the
// window border heading; without a worker, or with another platform, the group is hidden.
void TFrmAppSetting::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    const TBrimPlatform platform = FPageWorker ? FPageWorker->ProjectParams().BrimPlatform : MtBlank;
    const bool device = FPageWorker && (platform == MtMobile || platform == MtPad);
    const bool desktop = FPageWorker && platform == MtDesktop;
    Lay_ShellFrame2->setVisible(device || desktop);
    if (device)
        Lab_ShellFrame2->setText(MessageStrs[msgExportPictureDeviceFrame]);
    else if (desktop)
        Lab_ShellFrame2->setText(MessageStrs[msgExportPictureFormBorder]);
}

// Copies options to controls, never the other way. When it runs again after a reset the handlers
// are connected, and FLoading stops them from writing half-loaded values back.
void TFrmAppSetting::LoadValues()
{
    FLoading = true;
    TAppOption *o = GetAppOption();
    const TWorkerData &w = o->Worker;
    const TProjectData &p = o->Project;
    Chk_Page_SnapAlign->setChecked(w.IsSnapAlign);
    Ccb_Page_SnapLineColor->SetColor(w.SnapLineColor);
    Chk_Page_ShowGrid->setChecked(w.IsShowGrid);
    Chk_Page_SnapToGrid->setChecked(w.IsSnapToGrid);
    Ccb_Page_GridLineColor->SetColor(w.GridLineColor);
    // A size that is not in the list gives -1, which leaves the box without a choice and the
    // option untouched. A stored 10 selects index 3.
    Cmb_Page_GridSize->setCurrentIndex(int(kGridSizes.indexOf(QString::number(w.GridSize))));
    // Opacity goes with FsInvisible and Transparent with FsVisible, which reads crosswise.
    // StoreFreezeState() holds the reverse mapping, so the two must be changed together.
    Rb_Page_Opacity->setChecked(w.GroupFreezeBgTransparency == FsInvisible);
    Rb_Page_Translucent->setChecked(w.GroupFreezeBgTransparency == FsLightVisible);
    Rb_Page_Transparent->setChecked(w.GroupFreezeBgTransparency == FsVisible);
    Chk_Page_SelectComIntersect->setChecked(w.IsSelectComIntersect);
    Chk_UseSinglLetterShortcut->setChecked(o->IsUseSingleLetterShortcut);
    Chk_Paste->setChecked(w.IsPasteComAtSamePlace);
    GuideLineColorBox1->SetColor(w.GuideLineColor);
    Chk_WorkShellFrameDefault->setChecked(w.IsPageWorkShellFrameDefault);
    Cmb_WorkShellFrameFillColor->SetColor(w.PageWorkerShellFrameFillColor);
    Cmb_WorkShellFrameStrokeColor->SetColor(w.PageWorkerShellFrameStrokeColor);
    // The box shows the opposite of the option, and its handler in ConnectControls() inverts the
    // value again when storing it. Dropping only one of the two negations would flip the setting.
    Chk_PreviewIsFullScreen->setChecked(!o->Preview.IsFullScreen);
    Chk_System_AutoUpdate->setChecked(o->Update.IsCheckUpdate);
    Chk_ShowLinks->setChecked(w.IsShowComLinkFlag);
    Chk_ShowPageThumb->setChecked(p.IsShowPageThumb);
    chk_System_AutoBackup->setChecked(p.IsAutoBackup);
    // The same limits stand as plain numbers in StoreBackupInterval(); keep both places equal.
    NumberEdit_BackupInternal->SetMinValue(5);
    NumberEdit_BackupInternal->SetMaxValue(60);
    NumberEdit_BackupInternal->SetText(QString::number(p.AutoBackupInternal));
    Chk_SystemBackupAlertClean->setChecked(p.IsCleanBackupMoreThanSettingSize);
    // Unlike the grid size, an unlisted value falls back to the first entry: a stored 250 gives -1
    // and the box shows 100. The option itself keeps 250 until the user picks another entry.
    const int sizeIndex = int(kBackupSizes.indexOf(QString::number(p.CleanBackupDirSize)));
    Cmb_SystemBackupDirectorySize->setCurrentIndex(sizeIndex < 0 ? 0 : sizeIndex);
    Chk_Prompty_with_Open->setChecked(o->IsPromptySyncWithOpenProject);
    Chk_Prompt_with_Close->setChecked(o->IsPromptSyncWithClose);
    // Called directly because the check box handlers, which normally do this, return early while
    // FLoading is set.
    UpdateEnabling();
    FLoading = false;
}

// Derives which controls can be used from the check boxes alone, so it may be called at any time
// after BuildControls(). It changes no option.
void TFrmAppSetting::UpdateEnabling()
{
    Chk_Page_SnapToGrid->setEnabled(Chk_Page_ShowGrid->isChecked());
    const bool custom = !Chk_WorkShellFrameDefault->isChecked();
    Cmb_WorkShellFrameFillColor->setEnabled(custom);
    Cmb_WorkShellFrameStrokeColor->setEnabled(custom);
    Cmb_SystemBackupDirectorySize->setEnabled(Chk_SystemBackupAlertClean->isChecked());
    Lay_LetterShortcut->setVisible(Chk_UseSinglLetterShortcut->isChecked());
}

// Connects the controls to the options and must run once only, or every handler would fire twice.
// Many handlers keep the pointer o, so the options object has to outlive the dialog.
void TFrmAppSetting::ConnectControls()
{
    TAppOption *o = GetAppOption();
    // Takes QAbstractButton so that the kit's check boxes and the plain Qt ones on the sync page
    // can share it. UpdateEnabling() comes after the store, so dependent controls follow each user
    // change.
    auto onCheck = [this](QAbstractButton *box, std::function<void(bool)> store) {
        connect(box, &QAbstractButton::toggled, this, [this, store](bool on) {
            if (FLoading)
                return;
            store(on);
            UpdateEnabling();
        });
    };
    // OnChanged is a single callback, not a signal: assigning it again for the same box would
    // replace this handler and its FLoading test.
    auto onColor = [this](TVxComboColorBox *box, std::function<void(quint32)> store) {
        box->OnChanged = [this, box, store](QObject *) {
            if (!FLoading)
                store(box->Color());
        };
    };
    // Asks for the worker at each call, so handlers connected now still reach a worker set later.
    // Null means that only the option is written, with no editor to tell.
    auto params = [this]() -> TBrimWorkerParams * { return FPageWorker ? FPageWorker->Params() : nullptr; };

    onCheck(Chk_Page_SnapAlign, [o, params](bool on) {
        o->Worker.IsSnapAlign = on;
        if (auto *p = params())
            p->SetIsSnapAlign(on);
    });
    onColor(Ccb_Page_SnapLineColor, [o, params](quint32 c) {
        o->Worker.SnapLineColor = c;
        if (auto *p = params())
            p->SetSnapAlignLineColor(c);
    });
    onCheck(Chk_Page_ShowGrid, [this](bool) { StoreShowGrid(); });
    onCheck(Chk_Page_SnapToGrid, [o, params, this](bool on) {
        // Snapping needs the grid to be shown. The editor is given the stored result and not the
        // raw state of the box, so the two cannot differ.
        o->Worker.IsSnapToGrid = on && Chk_Page_ShowGrid->isChecked();
        if (auto *p = params())
            p->SetIsSnapToGrid(o->Worker.IsSnapToGrid);
    });
    onColor(Ccb_Page_GridLineColor, [o, params](quint32 c) {
        o->Worker.GridLineColor = c;
        if (auto *p = params())
            p->SetGridLineColor(c);
    });
    connect(Cmb_Page_GridSize, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            StoreGridSize();
    });
    // A change of choice can toggle one button off and another on; reacting only to the one that
    // goes on stores the choice once.
    for (TVxRadioButton *rb : {Rb_Page_Opacity, Rb_Page_Translucent, Rb_Page_Transparent})
        connect(rb, &QAbstractButton::toggled, this, [this](bool on) {
            if (on && !FLoading)
                StoreFreezeState();
        });
    onCheck(Chk_Page_SelectComIntersect, [o](bool on) { o->Worker.IsSelectComIntersect = on; });
    onCheck(Chk_UseSinglLetterShortcut, [o](bool on) { o->IsUseSingleLetterShortcut = on; });
    onCheck(Chk_Paste, [o](bool on) { o->Worker.IsPasteComAtSamePlace = on; });
    onColor(GuideLineColorBox1, [o, this](quint32 c) {
        o->Worker.GuideLineColor = c;
        if (FPageWorkerContainer) {
            FPageWorkerContainer->SetGuideLineColor(c);
            FPageWorkerContainer->Repaint();
        }
    });
    // Cached page pictures show the shell as it was drawn; a new look makes
    // them all again.
    onCheck(Chk_WorkShellFrameDefault, [o, params](bool on) {
        o->Worker.IsPageWorkShellFrameDefault = on;
        if (auto *p = params())
            p->SetIsShellFrameDrawDefault(on);
        CacheManager()->Clear();
    });
    // The option has to be written first, because ApplyShellColor() takes the colour from there
    // and not from an argument. The cache is cleared last, after the editor has the new colour.
    onColor(Cmb_WorkShellFrameFillColor, [o, this](quint32 c) {
        o->Worker.PageWorkerShellFrameFillColor = c;
        ApplyShellColor(true);
        CacheManager()->Clear();
    });
    onColor(Cmb_WorkShellFrameStrokeColor, [o, this](quint32 c) {
        o->Worker.PageWorkerShellFrameStrokeColor = c;
        ApplyShellColor(false);
        CacheManager()->Clear();
    });
    onCheck(Chk_PreviewIsFullScreen, [o](bool on) { o->Preview.IsFullScreen = !on; });
    onCheck(Chk_System_AutoUpdate, [o](bool on) { o->Update.IsCheckUpdate = on; });
    // With an open project the worker is told directly. The callback is used only without one, and
    // it may be empty, hence the test before the call.
    onCheck(Chk_ShowLinks, [o, this](bool on) {
        o->Worker.IsShowComLinkFlag = on;
        if (FPageWorker)
            FPageWorker->SetIsShowComLinkFlag(on);
        else if (FOnComLinkFlagVisibleChanged)
            FOnComLinkFlagVisibleChanged();
    });
    onCheck(Chk_ShowPageThumb, [o](bool on) { o->Project.IsShowPageThumb = on; });
    onCheck(chk_System_AutoBackup, [o, this](bool on) {
        o->Project.IsAutoBackup = on;
        // The option is kept even when there is no manager to switch on or off; both the project
        // manager and its backup manager may be null.
        if (FProjectManager && FProjectManager->BackupManager())
            FProjectManager->BackupManager()->SetBackupEnable(on);
    });
    NumberEdit_BackupInternal->OnChange() = [this](QObject *) {
        if (!FLoading)
            StoreBackupInterval();
    };
    // Runs when the user presses Enter or leaves the field. An empty field passes the digits-only
    // validator, so the signal still comes and StoreBackupInterval() can restore the last good
    // number.
    connect(NumberEdit_BackupInternal, &QLineEdit::editingFinished, this, [this] {
        if (!FLoading)
            StoreBackupInterval();
    });
    onCheck(Chk_SystemBackupAlertClean, [o](bool on) { o->Project.IsCleanBackupMoreThanSettingSize = on; });
    connect(Cmb_SystemBackupDirectorySize, &QComboBox::currentIndexChanged, this, [this, o] {
        if (!FLoading)
            o->Project.CleanBackupDirSize = Cmb_SystemBackupDirectorySize->currentText().toInt();
    });
    onCheck(Chk_Prompty_with_Open, [o](bool on) { o->IsPromptySyncWithOpenProject = on; });
    onCheck(Chk_Prompt_with_Close, [o](bool on) { o->IsPromptSyncWithClose = on; });
    // The result mrCancel does not undo anything: the options were already written as the controls
    // changed.
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Lab_RestoreDefault, &TVxlabel::clicked, this, [this] { RestoreDefaults(); });
}

// Showing the grid and snapping to it are stored together, because hiding the grid also ends the
// snapping. Showing it again only enables the snap box; the user has to tick it anew.
void TFrmAppSetting::StoreShowGrid()
{
    TWorkerData &w = GetAppOption()->Worker;
    const bool show = Chk_Page_ShowGrid->isChecked();
    w.IsShowGrid = show;
    Chk_Page_SnapToGrid->setEnabled(show);
    if (!show) {
        // Raised so that clearing the snap box does not run its own handler; the option and the
        // editor are both updated once, below.
        FLoading = true;
        Chk_Page_SnapToGrid->setChecked(false);
        FLoading = false;
    }
    w.IsSnapToGrid = Chk_Page_SnapToGrid->isChecked() && show;
    if (FPageWorker) {
        FPageWorker->Params()->SetIsShowGrid(show);
        FPageWorker->Params()->SetIsSnapToGrid(w.IsSnapToGrid);
    }
}

// Accepts a whole number from 1 to 100. With 10 stored, choosing "16" writes 16 to the option and
// passes it to the open editor.
void TFrmAppSetting::StoreGridSize()
{
    TWorkerData &w = GetAppOption()->Worker;
    bool ok = false;
    const int size = Cmb_Page_GridSize->currentText().toInt(&ok);
    // Text that is no number, such as the empty text of a box without a choice, puts the box back
    // to the stored size and leaves the option alone. FLoading keeps that correction from calling
    // this method again.
    if (!ok || size < 1 || size > 100) {
        FLoading = true;
        Cmb_Page_GridSize->setCurrentIndex(int(kGridSizes.indexOf(QString::number(w.GridSize))));
        FLoading = false;
        return;
    }
    // An unchanged size ends here, so the editor is not given the same grid again.
    if (size == w.GridSize)
        return;
    w.GridSize = size;
    if (FPageWorker)
        FPageWorker->Params()->SetSnapGridSize(size);
}

// Takes whole minutes from 5 to 60, both included. "15" is stored and handed to the backup manager
// if there is one.
void TFrmAppSetting::StoreBackupInterval()
{
    TProjectData &p = GetAppOption()->Project;
    bool ok = false;
    const int minutes = NumberEdit_BackupInternal->text().trimmed().toInt(&ok);
    // An empty field and a number too large for int fail the conversion; "4" and "61" convert but
    // lie outside the limits. In each case the field goes back to the stored interval and the
    // backup manager is not called.
    if (!ok || minutes < 5 || minutes > 60) {
        // Setting the text can raise the change callback, which would enter this method again; the
        // flag makes it return at once.
        FLoading = true;
        NumberEdit_BackupInternal->SetText(QString::number(p.AutoBackupInternal));
        FLoading = false;
        return;
    }
    p.AutoBackupInternal = minutes;
    if (FProjectManager && FProjectManager->BackupManager())
        FProjectManager->BackupManager()->SetBackupInterval(minutes);
}

// Reverse of the mapping in LoadValues(). Translucent is not tested by itself: it is what remains
// when neither of the other two is checked, so a state with no button checked is stored as
// FsLightVisible too.
void TFrmAppSetting::StoreFreezeState()
{
    TWorkerData &w = GetAppOption()->Worker;
    w.GroupFreezeBgTransparency = Rb_Page_Transparent->isChecked() ? FsVisible
                                  : Rb_Page_Opacity->isChecked()   ? FsInvisible
                                                                   : FsLightVisible;
    if (FPageWorker)
        FPageWorker->Params()->SetFreezeState(w.GroupFreezeBgTransparency);
}

// Passes on the fill colour for true and the border colour for false, each read from the options,
// so the caller must have stored the new value before. Without a worker there is nothing to do.
void TFrmAppSetting::ApplyShellColor(bool AFill)
{
    if (!FPageWorker)
        return;
    const TWorkerData &w = GetAppOption()->Worker;
    if (AFill)
        FPageWorker->Params()->SetShellFrameFillColor(w.PageWorkerShellFrameFillColor);
    else
        FPageWorker->Params()->SetShellFrameStrokeColor(w.PageWorkerShellFrameStrokeColor);
    // Cached page pictures are redrawn with the new shell once the page
    // image cache exists.
}

void TFrmAppSetting::RestoreDefaults()
{
    // Only Yes or OK goes on; any other answer leaves options and controls as they are.
    const int answer = TAlert::YesNo(MessageStrs[msgAppSettingConfirmRestoreDefault]);
    if (answer == mrYes || answer == mrOk)
        DoRestoreDefaults();
}

// Resets the options first, since both the controls and the editor then read their values from
// there.
void TFrmAppSetting::DoRestoreDefaults()
{
    GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    LoadValues();
    // The open editor shows the defaults too, not only the next one.
    if (FPageWorker)
        FPageWorker->Params()->LoadFromOptions();
    // LoadFromOptions() goes to the worker's parameters, while the guide line colour is set on the
    // container, so it is passed on separately here.
    if (FPageWorkerContainer)
        FPageWorkerContainer->SetGuideLineColor(GetAppOption()->Worker.GuideLineColor);
}
