/*
 * Lists the backups held by a TBackupManager and lets the user pick one to restore or to write to
 * a project file. ShowLoaded fills the dialog once the window has been shown and loading has
 * ended, whichever comes first. ShowEntries then lists one project's backups, and the selected row
 * makes Lst_HistoryRecordChange load that backup and remember it as the current entry. OkClick and
 * ChooseRestoreFile act on that entry and close with mrOk, leaving the restore itself to the
 * caller. Whether Manager() is set decides between the view of one project and the view with a
 * project chooser.
 */
#include "FormProjectBackup.h"

#include "dialogs/UAlert.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "resources/UURLHelper.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMetaEnum>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString BackupHistoryDateFormat = QStringLiteral("MM/dd/yyyy HH:mm:ss");

// The display text of a mode; a mode without one shows its name.
QString BackupHistoryModeText(TBackupMode AMode)
{
    // A throw and an empty text are treated alike: both fall through to the enum's own key, so a
    // mode without a translation can't break the page.
    try {
        const QString text = GetEnumNameStr(AMode);
        if (!text.isEmpty())
            return text;
    } catch (...) {
    }
    // valueToKey answers null for a value that has no key in the enum, and then the bare number is
    // shown, such as "7" for an unknown mode 7.
    const char *key = QMetaEnum::fromType<TBackupMode>().valueToKey(int(AMode));
    return key ? QString::fromLatin1(key) : QString::number(int(AMode));
}
} // namespace

TFrmProjectHistory::TFrmProjectHistory(QWidget *AParent) : TFrm_Dialog(AParent)
{
    // The set of button types is empty because Help, restore and Cancel are built by hand further
    // down.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgBackupCaption]);
    SetFormSize(960, 640);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(16, 8, 16, 12);

    // Rct_None (busy bar and message) and Lay_Content (lists) share the same place in the layout;
    // SetContentVisible shows exactly one of them.
    Rct_None = new QWidget(ClientArea());
    Rct_None->setObjectName(QStringLiteral("Rct_None"));
    auto *none = new QVBoxLayout(Rct_None);
    none->addStretch(1);
    AniIndicator1 = new QProgressBar(Rct_None);
    // A range of 0 to 0 turns a QProgressBar into a busy indicator without a percentage, as the
    // length of the loading isn't known.
    AniIndicator1->setRange(0, 0);
    AniIndicator1->setFixedWidth(120);
    none->addWidget(AniIndicator1, 0, Qt::AlignHCenter);
    Lab_Alert = new QLabel(Rct_None);
    Lab_Alert->setObjectName(QStringLiteral("Lab_Alert"));
    Lab_Alert->setWordWrap(true);
    Lab_Alert->setAlignment(Qt::AlignCenter);
    none->addWidget(Lab_Alert);
    none->addStretch(1);
    layout->addWidget(Rct_None, 1);

    Lay_Content = new QWidget(ClientArea());
    Lay_Content->setObjectName(QStringLiteral("Lay_Content"));
    auto *content = new QHBoxLayout(Lay_Content);
    content->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    Layout4 = new QWidget(Lay_Content);
    auto *chooser = new QHBoxLayout(Layout4);
    chooser->setContentsMargins(0, 0, 0, 0);
    Lab_Project = new QLabel(MessageStrs[msgProject], Layout4);
    Cmb_SwitchProject = new QComboBox(Layout4);
    Cmb_SwitchProject->setObjectName(QStringLiteral("Cmb_SwitchProject"));
    // Stays hidden until FillProjectSwitch shows it, which happens just for a manager without an
    // open project.
    Cmb_SwitchProject->hide();
    chooser->addWidget(Lab_Project);
    chooser->addWidget(Cmb_SwitchProject, 1);
    left->addWidget(Layout4);
    Layout5 = new QWidget(Lay_Content);
    auto *info = new QVBoxLayout(Layout5);
    info->setContentsMargins(12, 0, 0, 0);
    Txt_Name = new QLabel(Layout5);
    Txt_Name->setObjectName(QStringLiteral("Txt_Name"));
    QFont bold = Txt_Name->font();
    bold.setBold(true);
    Txt_Name->setFont(bold);
    Txt_Info = new QLabel(Layout5);
    Txt_Info->setObjectName(QStringLiteral("Txt_Info"));
    Txt_Info->setWordWrap(true);
    info->addWidget(Txt_Name);
    info->addWidget(Txt_Info);
    left->addWidget(Layout5);
    Lst_HistoryRecord = new QListWidget(Lay_Content);
    Lst_HistoryRecord->setObjectName(QStringLiteral("Lst_HistoryRecord"));
    left->addWidget(Lst_HistoryRecord, 1);
    auto *leftHost = new QWidget(Lay_Content);
    leftHost->setLayout(left);
    leftHost->setFixedWidth(280);
    content->addWidget(leftHost);
    auto *right = new QVBoxLayout;
    Lab_BackupProperites = new QLabel(Lay_Content);
    Lab_BackupProperites->setObjectName(QStringLiteral("Lab_BackupProperites"));
    right->addWidget(Lab_BackupProperites);
    Lst_HistoryThumb = new QListWidget(Lay_Content);
    Lst_HistoryThumb->setObjectName(QStringLiteral("Lst_HistoryThumb"));
    Lst_HistoryThumb->setViewMode(QListView::IconMode);
    Lst_HistoryThumb->setIconSize(QSize(140, 180));
    Lst_HistoryThumb->setGridSize(QSize(150, 220));
    Lst_HistoryThumb->setResizeMode(QListView::Adjust);
    Lst_HistoryThumb->setMovement(QListView::Static);
    // The thumbnails are for viewing; the backup to restore is chosen in Lst_HistoryRecord alone.
    Lst_HistoryThumb->setSelectionMode(QAbstractItemView::NoSelection);
    right->addWidget(Lst_HistoryThumb, 1);
    content->addLayout(right, 1);
    layout->addWidget(Lay_Content, 1);

    auto *buttons = new QHBoxLayout;
    Btn_Help = new QPushButton(MessageStrs[msgHelp], ClientArea());
    buttons->addWidget(Btn_Help);
    buttons->addStretch(1);
    Btn_Ok = new QPushButton(MessageStrs[msgBackupRestoreProject], ClientArea());
    Btn_Ok->setObjectName(QStringLiteral("ButtonRedstyle"));
    Btn_Cancel = new QPushButton(MessageStrs[msgCancel], ClientArea());
    buttons->addWidget(Btn_Ok);
    buttons->addSpacing(10);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);

    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Btn_Help, &QPushButton::clicked, this,
            [] { ProjectUI()->OpenAddress(TURLHelper::WebLink(wlHelpBackups)); });
    connect(Lst_HistoryRecord, &QListWidget::currentRowChanged, this, [this] { Lst_HistoryRecordChange(); });
    // The index of the chooser is also the index into AllBackupList, so FillProjectSwitch must add
    // one item for each list, even an empty one. The range check also covers the index -1 of a
    // cleared combo box.
    connect(Cmb_SwitchProject, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!FHistoryManager || index < 0 || index >= FHistoryManager->AllBackupList().size())
            return;
        ShowEntries(FHistoryManager->AllBackupList().at(index));
    });

    SetContentVisible(false);
    // Must come after SetContentVisible, which writes its own "no backup" text into Lab_Alert; in
    // the other order the loading message would be lost.
    Lab_Alert->setText(MessageStrs[msgBackupLoadingProjects]);
    Btn_Ok->setEnabled(false);
}

TFrmProjectHistory::~TFrmProjectHistory()
{
    // The callback captures this, and the manager isn't deleted here and may live on, so it must
    // be taken back before the dialog goes.
    if (FHistoryManager)
        FHistoryManager->SetLoadCompleteCallback({});
}

void TFrmProjectHistory::SetHistoryManager(TBackupManager *AValue)
{
    // The former manager has to drop its callback first, or its end of loading would still refill
    // a dialog that now belongs to another manager.
    if (FHistoryManager)
        FHistoryManager->SetLoadCompleteCallback({});
    FHistoryManager = AValue;
    if (!FHistoryManager)
        return;
    // Installed before LoadBackups starts, so that a load which ends quickly is still reported. If
    // the window isn't shown yet the report is ignored, and showEvent fills the dialog instead.
    FHistoryManager->SetLoadCompleteCallback([this] {
        if (FIsShow)
            ShowLoaded();
    });
    if (!FHistoryManager->Manager())
        FHistoryManager->LoadBackups();
}

void TFrmProjectHistory::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // A window can be shown more than once, for instance after being minimised; the contents are
    // filled on the first show only.
    if (FIsShow)
        return;
    AniIndicator1->show();
    AniIndicator1->raise();
    // With one open project there is nothing to switch between, so the chooser row goes, and so
    // does the left indent of 12 that sets the project info off from it.
    if (FHistoryManager && FHistoryManager->Manager()) {
        Layout4->hide();
        if (auto *l = Layout5->layout())
            l->setContentsMargins(0, 0, 0, 0);
    }
    FIsShow = true;
    if (FHistoryManager && !FHistoryManager->IsLoading()) {
        // Lets the window and its busy bar paint before ShowLoaded loads the first backup in this
        // same thread. User input is held back so that no click can reach the half-filled dialog.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ShowLoaded();
    }
}

void TFrmProjectHistory::ShowLoaded()
{
    AniIndicator1->hide();
    if (!FHistoryManager)
        return;
    // A project's manager has one flat list of backups; a manager of all projects has a list of
    // lists, one for each project, which FillProjectSwitch takes apart.
    if (FHistoryManager->Manager()) {
        SetContentVisible(!FHistoryManager->BackupList().isEmpty());
        ShowEntries(FHistoryManager->BackupList());
    } else {
        SetContentVisible(!FHistoryManager->AllBackupList().isEmpty());
        FillProjectSwitch();
    }
    // ShowEntries has normally selected row 0 already, and selecting it again sends no signal, so
    // the backup isn't loaded twice.
    Lst_HistoryRecord->setCurrentRow(Lst_HistoryRecord->count() > 0 ? 0 : -1);
}

void TFrmProjectHistory::SetContentVisible(bool AValue)
{
    Lay_Content->setVisible(AValue);
    Rct_None->setVisible(!AValue);
    AniIndicator1->raise();
    // The text is set in both cases but is seen only while Rct_None is visible.
    Lab_Alert->setText(FHistoryManager && FHistoryManager->Manager() ? MessageStrs[msgBackupCurrentProjectNotBackup]
                                                                      : MessageStrs[msgBackupNotBackupProject]);
}

QString TFrmProjectHistory::ShownName(const TBackupEntry *AEntry) const
{
    // A team project is set in braces to tell it from a local one: "Plan" is shown as "{ Plan }".
    // The braces are for display only; ChooseRestoreFile proposes the plain name.
    if (AEntry->ProjectType() == ptTeamProject)
        return QStringLiteral("{ ") + AEntry->ProjectName() + QStringLiteral(" }");
    return AEntry->ProjectName();
}

QString TFrmProjectHistory::FormatTime(const TBackupEntry *AEntry) const
{
    return AEntry->BackupTime().toString(BackupHistoryDateFormat);
}

void TFrmProjectHistory::FillProjectSwitch()
{
    Cmb_SwitchProject->show();
    // clear() and the first addItem change the current index, and each change would load a backup
    // through the connected handler. With the signals blocked, the first project is shown once, by
    // the direct call to ShowEntries below.
    const QSignalBlocker block(Cmb_SwitchProject);
    Cmb_SwitchProject->clear();
    for (const QList<TBackupEntry *> &list : FHistoryManager->AllBackupList())
        Cmb_SwitchProject->addItem(list.isEmpty() ? QString() : ShownName(list.constFirst()));
    Cmb_SwitchProject->setCurrentIndex(Cmb_SwitchProject->count() > 0 ? 0 : -1);
    if (!FHistoryManager->AllBackupList().isEmpty())
        ShowEntries(FHistoryManager->AllBackupList().constFirst());
}

void TFrmProjectHistory::ShowEntries(const QList<TBackupEntry *> &AEntries)
{
    // An empty list leaves the former project on display; constFirst and constLast below need at
    // least one entry.
    if (AEntries.isEmpty())
        return;
    const TBackupEntry *first = AEntries.constFirst();
    Txt_Name->setText(ShownName(first));
    // The entries are taken to be of one project, so the first one settles the name, the project
    // type and the button text for all of them.
    Btn_Ok->setText(first->ProjectType() == ptTeamProject ? MessageStrs[msgEnterpriseProjectHistoryRevert]
                                                          : MessageStrs[msgBackupRestoreProject]);
    // The message gets the number of backups and the time of the last entry in the list. With
    // three entries that is "3" and the time of the third, in the plural wording.
    Txt_Info->setText(FormatMsg(AEntries.size() == 1 ? MessageStrs[msgBackupSingleProjectInfo]
                                                     : MessageStrs[msgBackupMultiProjectInfo],
                                {QString::number(AEntries.size()), FormatTime(AEntries.constLast())}));
    {
        // Blocks currentRowChanged while the rows and FShownEntries are replaced together, since
        // in between a row number could point to the wrong entry. Row i must stay the entry i.
        const QSignalBlocker block(Lst_HistoryRecord);
        Lst_HistoryRecord->clear();
        FShownEntries = AEntries;
        for (const TBackupEntry *entry : AEntries) {
            auto *item = new QListWidgetItem(FormatTime(entry), Lst_HistoryRecord);
            item->setSizeHint(QSize(0, 50));
        }
    }
    // Done after the blocker has ended, so that this selection does send currentRowChanged and
    // loads the first backup at once.
    Lst_HistoryRecord->setCurrentRow(0);
    Btn_Ok->setEnabled(Lst_HistoryRecord->count() > 0);
}

void TFrmProjectHistory::Lst_HistoryRecordChange()
{
    const int row = Lst_HistoryRecord->currentRow();
    // The rows are the entries shown, not the manager's whole list.
    if (row < 0 || row >= FShownEntries.size())
        return;
    TBackupEntry *entry = FShownEntries.at(row);
    // While this is set, FormMouseDown swallows mouse presses and IsLoading tells callers that a
    // backup is being read.
    FIsLoading = true;
    Lst_HistoryThumb->clear();
    bool loaded = false;
    // An exception from LoadProject counts as a damaged backup, the same as the answer false, and
    // doesn't leave this slot.
    try {
        loaded = entry->LoadProject();
    } catch (...) {
        loaded = false;
    }
    if (loaded) {
        Lab_BackupProperites->setText(MessageStrs[msgBackupModeType] + u' '
                                      + BackupHistoryModeText(entry->BackupMode()));
        const QList<QImage> &thumbs = entry->ThumbList();
        for (int i = 0; i < thumbs.size(); ++i) {
            // There may be fewer names than thumbnails: with 5 pictures and 3 names, the pictures
            // 3 and 4 (counted from 0) get an empty caption.
            const QString name = i < entry->NameList().size() ? entry->NameList().at(i) : QString();
            auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbs.at(i))), name, Lst_HistoryThumb);
            item->setSizeHint(QSize(150, 220));
        }
        // Set after a successful load only, so the entry that OkClick uses has been read without
        // an error.
        FCurrentProjectHistoryEntry = entry;
        Btn_Ok->setEnabled(Lst_HistoryRecord->count() > 0);
    } else {
        // Cleared before the message appears, so the dialog doesn't count as loading while the
        // user reads it.
        FIsLoading = false;
        ProjectUI()->Ok(MessageStrs[msgBackupFileHasBeenDamaged], QString());
    }
    FIsLoading = false;
}

void TFrmProjectHistory::OkClick()
{
    TBackupEntry *entry = FCurrentProjectHistoryEntry;
    if (!entry || !Btn_Ok->isEnabled())
        return;
    // A team project skips the typed confirmation, because it goes to a file the user picks and
    // not over the open project.
    if (entry->ProjectType() == ptTeamProject) {
        ChooseRestoreFile();
        return;
    }
    const QString label = FormatMsg(MessageStrs[msgBackupRestoreProjectAlert],
                                    {entry->ProjectName(), FormatTime(entry)});
    const QString typed = TAlert::InputText(QString(), label, QStringLiteral("ok"), QString());
    // Spaces and case don't matter: " OK " is trimmed and lowered to "ok" and accepted. Anything
    // else, an empty answer included, stops the restore and leaves the dialog open.
    if (typed.trimmed().toLower() != QLatin1String("ok"))
        return;
    // With an open project the target is known and the dialog can close. Without one, the user
    // must first say where the project is to be written.
    if (FHistoryManager && FHistoryManager->Manager())
        done(mrOk);
    else
        ChooseRestoreFile();
}

void TFrmProjectHistory::ChooseRestoreFile()
{
    TBackupEntry *entry = FCurrentProjectHistoryEntry;
    if (!entry)
        return;
    const QString proposed = entry->ProjectType() == ptTeamProject ? entry->ProjectName() : entry->ProjectPath();
    QString path = ProjectUI()->AskSaveFileName({{QStringLiteral("Brimlake Project(*.bl)"), {QStringLiteral("*.bl")}}},
                                               QStringLiteral(".bl"), proposed);
    if (path.isEmpty())
        return;
    // Only a missing extension is added, whatever its case: "Plan" becomes "Plan.bl", while
    // "Plan.BL" stays as typed.
    if (!QFileInfo(path).fileName().toLower().endsWith(QLatin1String(".bl")))
        path += QStringLiteral(".bl");
    // The chosen path travels to the caller inside the entry, so it must be set before done()
    // closes the dialog.
    entry->SetProjectPath(path);
    done(mrOk);
}

void TFrmProjectHistory::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (Btn_Ok->isEnabled())
            OkClick();
        // Enter is used up here even when the restore button is disabled, so it doesn't reach the
        // base class.
        e->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(e);
}

void TFrmProjectHistory::FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF P)
{
    // Presses of the right button, and any press during loading, aren't passed to the base class.
    if (Button == Qt::RightButton || FIsLoading)
        return;
    TFrm_Dialog::FormMouseDown(Button, Shift, P);
}
