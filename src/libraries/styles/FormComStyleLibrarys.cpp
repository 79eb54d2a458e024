/*
 * Shows the style libraries as rows with edit, sync, remove and share buttons and carries out
 * those actions through TComStyleLibraryManager. FRecs holds the dialog's own copies of the
 * records, and the record at index i belongs to list row i, so both must change together. A click
 * carries the record's ID, which ButtonClick turns back into a row, and BindRow rebuilds that row
 * after its record has changed. Loading and row actions run between BeginAction and EndAction,
 * which lock the dialog while the work or its callback is pending.
 */
#include "libraries/styles/FormComStyleLibrarys.h"

#include "dialogs/UAlert.h"
#include "libraries/styles/FormComStyleLibraryInfo.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/styles/UEnterpriseStyleShareDlg.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/language/UMessageID.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The states are tested in order of weight: a record both deleted and modified gets the deleted
// look. Sharing has two levels: the owner of a synced library sees the button, but it is enabled
// only with ACanShare, while on new or deleted records with a LibID it shows disabled.
// DeleteEnabled is not set here and keeps its default.
TLibItemLook StyleLibItemLook(const TLibraryRec &ARec, bool ACanSync, const QString &AUserEmail, bool ACanShare)
{
    TLibItemLook look;
    // Without the test for an empty address, a signed-out user would match each record that has no
    // owner.
    const bool mine = !AUserEmail.isEmpty() && ARec.OwnerEmail.compare(AUserEmail, Qt::CaseInsensitive) == 0;
    look.ShareVisible = !ARec.LibID.isEmpty() && (ARec.IsDelete || ARec.IsNew || mine);
    look.ShareEnabled = look.ShareVisible && !ARec.IsDelete && !ARec.IsNew && ACanShare;
    if (ARec.IsDelete) {
        look.StateColor = QColor::fromRgba(0xFF990000);
        look.StruckOut = true;
        look.EditEnabled = false;
        look.SyncEnabled = false;
    } else if (ARec.IsNew) {
        look.StateColor = QColor::fromRgba(0xFF003366);
        look.SyncEnabled = ACanSync;
    } else if (ARec.IsModify()) {
        look.StateColor = QColor::fromRgba(0xFFCC9900);
        look.SyncEnabled = ACanSync;
    } else {
        look.StateColor = QColor::fromRgba(0xFF33CC00);
        look.SyncEnabled = ACanSync;
    }
    return look;
}

std::function<bool(TLibraryRec &)> TFormComStyleLibrarys::EditProc = [](TLibraryRec &ARec) {
    return TFormComStyleLibraryInfo::Execute(ARec, false);
};
std::function<bool(bool &)> TFormComStyleLibrarys::ConfirmDeleteProc = [](bool &ADontAsk) {
    // The dialog's flag means "ask again", the caller's "do not ask".
    bool again = !ADontAsk;
    const int r = TAlert::PromptAgain(TDialogButtonTypes{TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                                      MessageStrs[msgComStyleLibraryConfirmDeleteLibrary], again);
    if (r != mrOk && r != mrYes)
        return false;
    // Written only after a confirmation, so a cancelled prompt leaves the caller's flag alone.
    // With "ask again" unticked, again is false and ADontAsk becomes true.
    ADontAsk = !again;
    return true;
};
// Called without a test for an empty function, unlike the two above, so a replacement must be
// callable.
std::function<void(const QString &)> TFormComStyleLibrarys::AlertProc = [](const QString &AText) {
    TAlert::Ok(AText);
};

TFormComStyleLibrarys::TFormComStyleLibrarys(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormComStyleLibrarys"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(621, 557);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 20, 20, 20);
    Lst_Libs = new QListWidget(ClientArea());
    Lst_Libs->setObjectName(QStringLiteral("Lst_Libs"));
    Lst_Libs->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #999999; }"));
    Lst_Libs->setSelectionMode(QAbstractItemView::NoSelection);
    Lst_Libs->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(Lst_Libs, 1);
    Lab_Loading = new QLabel(ClientArea());
    Lab_Loading->setAlignment(Qt::AlignCenter);
    Lab_Loading->setText(QStringLiteral("…"));
    Lab_Loading->hide();
    layout->addWidget(Lab_Loading);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 20, 0, 0);
    buttons->addStretch(1);
    Btn_Ok = new QPushButton(ClientArea());
    Btn_Ok->setObjectName(QStringLiteral("buttonredstyle"));
    Btn_Ok->setFixedSize(86, 30);
    buttons->addWidget(Btn_Ok);
    layout->addLayout(buttons);
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    InitStringResource();
    // The load waits for the event loop, so it begins after the constructor has returned; with
    // this as context it is dropped if the dialog goes first.
    QTimer::singleShot(0, this, [this] { LoadAllLibrarys(); });
}

void TFormComStyleLibrarys::InitStringResource()
{
    SetTitle(MessageStrs[msgComStyleLibraryManager]);
    if (Btn_Ok)
        Btn_Ok->setText(MessageStrs[msgOK]);
}

// FBusy is a flag and not a counter: one EndAction unlocks everything, so actions must not be
// nested, and each way out of an action has to reach EndAction.
void TFormComStyleLibrarys::BeginAction()
{
    FBusy = true;
    Lst_Libs->setEnabled(false);
    Btn_Ok->setEnabled(false);
    if (BtnCloseWin())
        BtnCloseWin()->setEnabled(false);
}

void TFormComStyleLibrarys::EndAction()
{
    FBusy = false;
    Lst_Libs->setEnabled(true);
    Btn_Ok->setEnabled(true);
    if (BtnCloseWin())
        BtnCloseWin()->setEnabled(true);
}

// Also ends the action, which is why the failure callbacks of sync and remove call it although the
// label is hidden by then.
void TFormComStyleLibrarys::HideLoading()
{
    EndAction();
    Lab_Loading->hide();
}

void TFormComStyleLibrarys::LoadAllLibrarys()
{
    TComStyleLibraryCloudManager *cloud = TComStyleLibraryManager::I().CloudManager();
    // Without a cloud manager the list stays as it is and the dialog is never locked.
    if (!cloud)
        return;
    BeginAction();
    Lab_Loading->show();
    cloud->QueryAllLibs(
        this,
        [this](TLibraryRecList &AList) {
            ShowLibrarys(AList);
            HideLoading();
        },
        [this](const QString &AText) {
            HideLoading();
            // Without the service, the local libraries still show.
            TLibraryRecList local;
            // Clones keep the manager's own records apart from what the dialog changes.
            for (const auto &r : TComStyleLibraryManager::I().LibraryIndex().LibraryList())
                local.push_back(r->Clone());
            ShowLibrarys(local);
            if (!AText.isEmpty())
                AlertProc(AText);
        });
}

// Replaces the whole content. Each record is stored before its row is bound, because BindRow reads
// FRecs at the same index.
void TFormComStyleLibrarys::ShowLibrarys(const TLibraryRecList &AList)
{
    Lst_Libs->clear();
    FRecs.clear();
    for (const auto &r : AList) {
        FRecs.push_back(r->Clone());
        // Constructing the item with the list as parent appends it, so the new row is count() - 1.
        auto *item = new QListWidgetItem(Lst_Libs);
        item->setSizeHint(QSize(100, 100));
        BindRow(Lst_Libs->count() - 1);
    }
}

// Rows shift when a library is removed, so callbacks look their row up again by ID; -1 means the
// record is no longer listed.
int TFormComStyleLibrarys::RowOf(const QString &ALocalID) const
{
    for (size_t i = 0; i < FRecs.size(); ++i)
        if (FRecs[i]->ID == ALocalID)
            return int(i);
    return -1;
}

const TLibraryRec *TFormComStyleLibrarys::RecAt(int ARow) const
{
    return ARow >= 0 && ARow < int(FRecs.size()) ? FRecs[size_t(ARow)].get() : nullptr;
}

// Finds a button by the object name BindRow gave it, such as "sync"; null for a row out of range
// or without a widget.
QPushButton *TFormComStyleLibrarys::RowButton(int ARow, const QString &AName) const
{
    QWidget *w = ARow >= 0 && ARow < Lst_Libs->count() ? Lst_Libs->itemWidget(Lst_Libs->item(ARow)) : nullptr;
    return w ? w->findChild<QPushButton *>(AName) : nullptr;
}

// ARow must be valid in both FRecs and the list; it is not checked. Permissions and the signed-in
// address are read anew on each call, so a row shows them as they were when last bound.
void TFormComStyleLibrarys::BindRow(int ARow)
{
    const TLibraryRec &rec = *FRecs[size_t(ARow)];
    const TLibItemLook look = StyleLibItemLook(rec, TAccessManager::I().HaveTeamPermission(soComStyleLibSync),
                                               TComStyleLibraryManager::I().SignedInEmail(),
                                               TAccessManager::I().HaveTeamPermission(soComStyleLibShare));
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 6, 10, 6);
    auto *state = new QFrame(w);
    state->setObjectName(QStringLiteral("state"));
    state->setFixedWidth(5);
    // name() leaves the alpha out: 0xFF990000 gives "#990000".
    state->setStyleSheet(QStringLiteral("background: %1;").arg(look.StateColor.name()));
    h->addWidget(state);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(rec.Name, w);
    name->setObjectName(QStringLiteral("libname"));
    QFont f = name->font();
    f.setBold(true);
    f.setStrikeOut(look.StruckOut);
    name->setFont(f);
    texts->addWidget(name);
    texts->addWidget(new QLabel(MessageStrs[msgUserLibOwner] + QStringLiteral(": ") + rec.OwnerEmail, w));
    auto *desc = new QLabel(rec.Description, w);
    desc->setWordWrap(true);
    texts->addWidget(desc);
    // The translated message serves as the printf format, so it needs a placeholder that fits the
    // integer count.
    if (rec.SharedCount > 0)
        texts->addWidget(new QLabel(QString::asprintf(MessageStrs[msgUserLibShareCount].toUtf8().constData(),
                                                      rec.SharedCount),
                                    w));
    h->addLayout(texts, 1);
    // Tag selects the branch in ButtonClick and Name is the key for RowButton, so a change here
    // must be matched there.
    const struct
    {
        const char *Name;
        int Tag;
        int Msg;
        bool Enabled;
        bool Visible;
    } buttons[] = {{"edit", 0, msgEdit, look.EditEnabled, true},
                   {"sync", 1, msgCloudSync, look.SyncEnabled, true},
                   {"del", 2, msgRemove, look.DeleteEnabled, true},
                   {"share", 3, msgShare, look.ShareEnabled, look.ShareVisible}};
    // The click keeps the ID and not the row: once row 0 is removed, the former row 1 answers to
    // 0.
    const QString id = rec.ID;
    for (const auto &b : buttons) {
        auto *btn = new QPushButton(MessageStrs[b.Msg].trimmed(), w);
        btn->setObjectName(QLatin1String(b.Name));
        btn->setEnabled(b.Enabled);
        btn->setVisible(b.Visible);
        const int tag = b.Tag;
        connect(btn, &QPushButton::clicked, this, [this, id, tag] { ButtonClick(id, tag); });
        h->addWidget(btn);
    }
    // The list owns the widget and discards the one the row had before, so binding again is enough
    // to refresh a row.
    Lst_Libs->setItemWidget(Lst_Libs->item(ARow), w);
}

// Edit and share finish within this call; sync and remove return while the dialog is still locked
// and leave the unlocking to their callbacks. A click for an unlisted record or during another
// action is ignored.
void TFormComStyleLibrarys::ButtonClick(const QString &ALocalID, int ATag)
{
    const int row = RowOf(ALocalID);
    if (row < 0 || FBusy)
        return;
    // A copy, so the edit branch can compare old and new values while the stored record changes.
    TLibraryRec rec = *FRecs[size_t(row)];
    BeginAction();
    TComStyleLibraryManager &m = TComStyleLibraryManager::I();
    if (ATag == 0) {
        TLibraryRec edited = rec;
        // The permission is asked only after the edit was accepted; without it the input is
        // dropped and the row stays unchanged.
        if (EditProc && EditProc(edited) && TAccessManager::I().HaveTeamPermission(soComStyleLibUpdate)) {
            TLibraryRec &mine = *FRecs[size_t(row)];
            // The flag is only raised here. Accepting unchanged texts keeps an earlier pending
            // modification, which is cleared by a successful sync.
            if (edited.Name != rec.Name || edited.Description != rec.Description)
                mine.SetIsModify(true);
            mine.Name = edited.Name;
            mine.Description = edited.Description;
            m.UpdateLibrary(mine);
            BindRow(row);
        }
        EndAction();
    } else if (ATag == 1) {
        m.SyncLibrary(
            this, rec,
            [this](const QString &ALocal, const QString &ACloud) {
                const int r = RowOf(ALocal);
                // With the three fields set, a row that was new changes from #003366 to #33CC00,
                // and its share button is enabled if the user owns the library and may share.
                if (r >= 0 && (!ALocal.isEmpty() || !ACloud.isEmpty())) {
                    FRecs[size_t(r)]->SetIsModify(false);
                    FRecs[size_t(r)]->LibID = ACloud;
                    FRecs[size_t(r)]->IsNew = false;
                    BindRow(r);
                }
                TToast::ShowToast(MessageStrs[msgComStyleLibrarySyncComplete], false);
                EndAction();
            },
            [this](const QString &AText) {
                HideLoading();
                AlertProc(AText.isEmpty() ? MessageStrs[msgUserLibSyncFailedHint] : AText);
            });
    } else if (ATag == 3) {
        auto *dlg = new TFrm_EnterpriseStyleShareDlg(this);
        dlg->SetLibInfo(rec);
        dlg->exec();
        // Without the member list the dialog never knew the count.
        const bool loaded = dlg->IsLoaded();
        const int count = dlg->ShareCount();
        delete dlg;
        // The modal dialog ran its own event loop, so the row is looked up again before the count
        // is stored.
        const int r = RowOf(ALocalID);
        if (r >= 0 && loaded) {
            FRecs[size_t(r)]->SharedCount = count;
            BindRow(r);
        }
        EndAction();
    } else if (ATag == 2) {
        // Must be a reference: the user's "do not ask" choice goes into the application options
        // and spares the prompt on later removals.
        auto &option = GetAppOption()->ComStyleLibrary;
        if (option.IsPromptRemoveComStyleLibrary) {
            bool dontAsk = false;
            if (!ConfirmDeleteProc || !ConfirmDeleteProc(dontAsk)) {
                // No callback follows a refused removal, so the lock is released here.
                EndAction();
                return;
            }
            option.IsPromptRemoveComStyleLibrary = !dontAsk;
        }
        m.RemoveLibrary(
            this, rec,
            [this](const QString &ALocal, const QString &ACloud) {
                const int r = RowOf(ALocal);
                if (r >= 0 && (!ALocal.isEmpty() || !ACloud.isEmpty())) {
                    // Record and row go together to keep the indexes aligned; takeItem only
                    // detaches the item, so it is deleted by hand.
                    FRecs.erase(FRecs.begin() + r);
                    delete Lst_Libs->takeItem(r);
                }
                TToast::ShowToast(MessageStrs[msgComStyleLibraryDeleteLibrarySuccess], false);
                QTimer::singleShot(10, this, [this] {
                    // Unlock before reloading: LoadAllLibrarys sets the lock again, and an
                    // EndAction after it would open the dialog in the middle of the load. The
                    // reload runs only when the last row has gone.
                    EndAction();
                    if (Lst_Libs->count() == 0)
                        LoadAllLibrarys();
                });
            },
            [this](const QString &AText) {
                HideLoading();
                AlertProc(AText);
            });
    }
}
