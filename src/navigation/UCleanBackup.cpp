/*
 * Lists the projects that have backups, one per row, and deletes all backups of the ticked rows.
 * The first showEvent creates the backup manager and starts a load, whose completion callback runs
 * FillProjectList and stores the project ID in each row. OkClick asks first and then calls
 * DeleteCheckedBackups, which uses that ID to find the entries again in the manager's lists. The
 * dialog owns the manager, and its destructor detaches the callback before either of them goes
 * away.
 */
#include "UCleanBackup.h"

#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikLogger.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
std::function<QDateTime()> &CleanBackupClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}
QDateTime CleanBackupNow()
{
    // An empty function stands for the real time; calling it unchecked would throw
    // std::bad_function_call.
    return CleanBackupClock() ? CleanBackupClock()() : QDateTime::currentDateTime();
}
constexpr int CleanBackupRowIDRole = Qt::UserRole + 1;
} // namespace

void TFrmCleanBackup::SetCleanBackupClock(std::function<QDateTime()> AClock)
{
    CleanBackupClock() = std::move(AClock);
}

TFrmCleanBackup::TFrmCleanBackup(QWidget *AParent) : TFrm_Dialog(AParent)
{
    DoCreateInitia(TDialogButtonTypes{TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   TDialogShortKeyTypes{TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgBackupCleanCaption]);
    SetFormSize(520, 460);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 12, 20, 8);
    Chk_SelectAll = new QCheckBox(MessageStrs[msgSelectAll], ClientArea());
    Chk_SelectAll->setObjectName(QStringLiteral("Chk_SelectAll"));
    layout->addWidget(Chk_SelectAll);
    Lst_Projects = new QListWidget(ClientArea());
    Lst_Projects->setObjectName(QStringLiteral("Lst_Projects"));
    Lst_Projects->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(Lst_Projects, 1);
    // Parented to the viewport and kept out of the layout, so the text lies over the empty list;
    // that is why it is placed and sized by hand.
    Lab_Alert = new QLabel(MessageStrs[msgBackupNoNeedCleanProject], Lst_Projects->viewport());
    Lab_Alert->setObjectName(QStringLiteral("Lab_Alert"));
    Lab_Alert->move(12, 12);
    Lab_Alert->adjustSize();
    Lab_Alert->hide();
    Layout_Prompt = new QWidget(ClientArea());
    auto *prompt = new QHBoxLayout(Layout_Prompt);
    prompt->setContentsMargins(0, 0, 0, 0);
    AniIndicator1 = new QProgressBar(Layout_Prompt);
    AniIndicator1->setRange(0, 0);
    AniIndicator1->setFixedWidth(80);
    Lab_Prompt = new QLabel(Layout_Prompt);
    prompt->addWidget(AniIndicator1);
    prompt->addWidget(Lab_Prompt, 1);
    Layout_Prompt->hide();
    layout->addWidget(Layout_Prompt);
    if (QPushButton *ok = ButtonOK())
        ok->setText(MessageStrs[msgBackupClean]);
    if (QPushButton *cancel = ButtonCancel())
        cancel->setText(MessageStrs[msgClose]);
    // The OK button does not close the dialog: it deletes and stays.
    if (QPushButton *ok = ButtonOK()) {
        // Drops all connections from the button to this dialog, so it has to come before the
        // connect below or it would remove that one too.
        ok->disconnect(this);
        connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    }
    connect(Lst_Projects, &QListWidget::itemClicked, this, [](QListWidgetItem *item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(Chk_SelectAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int i = 0; i < Lst_Projects->count(); ++i)
            Lst_Projects->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
}

TFrmCleanBackup::~TFrmCleanBackup()
{
    // The load callback captures this dialog and touches its widgets. It is taken off first and
    // the load is then waited for, while those members still exist. The manager is null if the
    // dialog was never shown.
    if (FHistoryManager) {
        FHistoryManager->SetLoadCompleteCallback({});
        FHistoryManager->WaitForLoad();
    }
}

void TFrmCleanBackup::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // Qt sends a show event each time the dialog appears; the flag keeps the manager from being
    // built and loaded again.
    if (FLoadStarted)
        return;
    FLoadStarted = true;
    ShowPrompt(MessageStrs[msgBackupLoadingProjects]);
    FHistoryManager = TBackupFactory::CreateBackupManager(nullptr);
    FHistoryManager->SetLoadMode(BlSimple);
    // Set before LoadBackups, so that a load finishing at once still finds its callback.
    FHistoryManager->SetLoadCompleteCallback([this] {
        FillProjectList();
        HidePrompt();
    });
    FHistoryManager->LoadBackups();
}

void TFrmCleanBackup::ShowPrompt(const QString &AText)
{
    Lab_Prompt->setText(AText);
    Layout_Prompt->show();
}

void TFrmCleanBackup::HidePrompt()
{
    Layout_Prompt->hide();
}

void TFrmCleanBackup::FillProjectList()
{
    Lst_Projects->clear();
    const QString openID = FProjectManager ? FProjectManager->ID() : QString();
    const QDateTime now = CleanBackupNow();
    if (FHistoryManager)
        for (const QList<TBackupEntry *> &list : FHistoryManager->AllBackupList()) {
            if (list.isEmpty())
                continue;
            // The first entry stands for the whole list: its time is shown as the latest backup
            // and its ID names the project.
            const TBackupEntry *latest = list.constFirst();
            // The open project's backups are never offered.
            if (!openID.isEmpty() && latest->ProjectID() == openID)
                continue;
            // Whole days, rounded down: 29 days and 23 hours are 2588400 seconds, which gives 29
            // and leaves the row unticked, while 2592000 seconds give 30 and tick it. A time in
            // the future counts by its distance from now.
            const qint64 days = qAbs(latest->BackupTime().secsTo(now)) / 86400;
            auto *item = new QListWidgetItem(Lst_Projects);
            item->setText(latest->ProjectName() + u'\n'
                          + FormatMsg(MessageStrs[msgBackupLastBackupTime],
                                      {latest->BackupTime().toString(QStringLiteral("MM/dd/yyyy"))}));
            item->setData(CleanBackupRowIDRole, latest->ProjectID());
            item->setSizeHint(QSize(0, 52));
            item->setCheckState(days >= 30 ? Qt::Checked : Qt::Unchecked);
            // The row's click does the toggling, also on the box itself: left
            // checkable, a click on the box would be toggled twice.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    Lab_Alert->setVisible(Lst_Projects->count() == 0);
}

int TFrmCleanBackup::CheckedCount() const
{
    int n = 0;
    for (int i = 0; i < Lst_Projects->count(); ++i)
        n += Lst_Projects->item(i)->checkState() == Qt::Checked ? 1 : 0;
    return n;
}

void TFrmCleanBackup::OkClick()
{
    if (CheckedCount() == 0)
        return;
    const int answer = ProjectUI()->YesNo(MessageStrs[msgSureWantToDeleteSingle], QString());
    if (answer != BrimResultYes && answer != BrimResultOK)
        return;
    QPushButton *ok = ButtonOK();
    // DeleteCheckedBackups runs the event loop between files, so the button stays disabled until
    // it returns.
    if (ok)
        ok->setEnabled(false);
    DeleteCheckedBackups();
    if (ok)
        ok->setEnabled(true);
}

void TFrmCleanBackup::DeleteCheckedBackups()
{
    if (!FHistoryManager)
        return;
    ShowPrompt(MessageStrs[msgBackupDeletingBackupProjects]);
    QStringList failed;
    // Goes from the last row to the first: taking out row 2 then moves only rows already handled,
    // and rows 1 and 0 keep their numbers.
    for (int row = Lst_Projects->count() - 1; row >= 0; --row) {
        QListWidgetItem *item = Lst_Projects->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        const QString id = item->data(CleanBackupRowIDRole).toString();
        // A copy of the list, so the loop below does not walk the manager's own list while entries
        // are being deleted. If no list matches, it stays empty and the row is removed without a
        // deletion.
        QList<TBackupEntry *> entries;
        for (const QList<TBackupEntry *> &list : FHistoryManager->AllBackupList())
            if (!list.isEmpty() && list.constFirst()->ProjectID() == id)
                entries = list;
        bool all = true;
        for (TBackupEntry *entry : entries) {
            const QString name = QFileInfo(entry->BackupFilename()).fileName();
            if (!FHistoryManager->DeleteEntry(entry)) {
                all = false;
                failed << name;
                Log()->Warn(QStringLiteral("Backup clean-up: could not delete %1").arg(name));
            }
            // Lets the window repaint during a long run but holds back clicks and keys, so the
            // ticks cannot change midway.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // takeItem hands the item over to the caller, hence the delete. A row with a failed file
        // stays ticked for another try.
        if (all)
            delete Lst_Projects->takeItem(row);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    HidePrompt();
    Lab_Alert->setVisible(Lst_Projects->count() == 0);
    if (!failed.isEmpty())
        ProjectUI()->Ok(FormatMsg(MessageStrs[msgBackupCleanDeleteFailed], {failed.join(u'\n')}), QString());
}
