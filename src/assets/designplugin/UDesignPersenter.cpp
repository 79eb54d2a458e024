/*
 * Drives the design panel: it takes requests from the view, reaches the service through
 * TDesignUtils, keeps results in FCache and tells FView what to show. SignInDesign comes first,
 * since it brings the token that later requests send; libraries then appear from the local cache
 * and are refreshed from the service. Callbacks test a shared flag before they touch the object.
 * The view receives raw pointers to data the cache owns, so the order of showing and replacing
 * matters. A request that marks the view as not loaded marks it loaded again on success and on
 * failure.
 */
#include "assets/designplugin/UDesignPersenter.h"

#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "assets/designsystem/UDesignSystemUtils.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QFileInfo>

namespace {

QString DesignUserEmail()
{
    return TDesignUtils::CurrentUserEmail();
}

// The product's login token of the signed-in user.
QString DesignProductToken()
{
    // HasInstance is asked first, so a mere query for the token does not call I() on a manager
    // that does not exist. Without a user the token is an empty string.
    const TUserInfo *user = TUserManager::HasInstance() ? TUserManager::I().CurrentUser() : nullptr;
    return user ? user->SID() : QString();
}

} // namespace

// The user name goes to the image cache before any library is loaded. The registration made here
// is undone in the destructor.
TDesignPersenter::TDesignPersenter(IDesignView *AView) : FView(AView)
{
    FCurrentUser = DesignUserEmail();
    TDesignImgCache::I().SetUserName(FCurrentUser);
    DesignMessages()->RegObserver(this);
}

// Clears the flag that outstanding callbacks share, so late replies return without using this
// object, then leaves the message list and saves the library list.
TDesignPersenter::~TDesignPersenter()
{
    *FAlive = false;
    DesignMessages()->UnRegObserver(this);
    FCache.SaveLibs();
}

void TDesignPersenter::DoObserverNotify(TMessageBase *message)
{
    // Other kinds of message on the same channel are ignored.
    if (auto *msg = dynamic_cast<TDesignMessage *>(message))
        FView->ShowToast(msg->MessageText());
}

// Signs in and fills the panel. The token stored from last time is set first and is replaced when
// the service answers; if sign-in fails it stays in place and the panel shows what the cache
// holds.
void TDesignPersenter::SignInDesign()
{
    FCurrentUser = DesignUserEmail();
    TDesignImgCache::I().SetUserName(FCurrentUser);
    FToken = GetAppOption()->Design.LastToken;
    FView->ShowState(MessageStrs[msgDesignSystemLoading], false);
    FView->SetLoaded(false);
    // The lambdas keep a copy of the shared flag, which therefore outlives this object. They must
    // test it before using a member, because a reply may arrive after the destructor has run.
    auto alive = FAlive;
    TDesignUtils::Sigin(
        FCurrentUser, DesignProductToken(),
        [this, alive](const TDesignJson &AJson) {
            if (!*alive)
                return;
            FToken = DesignJson::Str(AJson, "token");
            GetAppOption()->Design.LastToken = FToken;
            // The cache goes first: it gives the user something to see at once and supplies the
            // selected library ID that LoadLibsFromServer looks for in the reply.
            LoadLibsFromLocalCache();
            LoadLibsFromServer(false);
            FView->SetLoaded(true);
        },
        [this, alive](const QString &) {
            if (!*alive)
                return;
            // Offline: the panel works from the cache with the stored token,
            // quietly.
            LoadLibsFromLocalCache();
            FView->SetLoaded(true);
        });
}

// False clears the panel. True signs in when the user has changed or there is no token, so
// repeated calls for the same signed-in user do nothing. Clear empties the token, so the next call
// with true signs in again.
void TDesignPersenter::SwitchUser(bool IsNeedLoad)
{
    if (!IsNeedLoad) {
        Clear();
        return;
    }
    if (DesignUserEmail() != FCurrentUser || FToken.isEmpty())
        SignInDesign();
}

void TDesignPersenter::Clear()
{
    // Saving has to come before FCache.Clear(), or there would be nothing left to save. The view
    // is emptied before the cache too, because it has been handed pointers to the library the
    // cache owns.
    FCache.SaveLibs();
    FCache.SaveLib();
    FView->Clear();
    FCache.Clear();
    TDesignImgCache::I().Clear();
    FCurrentUser.clear();
    FToken.clear();
}

// Saves what is held and forces a reload, so the data of the selected library is fetched even
// though it is already there.
void TDesignPersenter::Refresh()
{
    FView->SetLoaded(false);
    FCache.SaveLibs();
    FCache.SaveLib();
    LoadLibsFromServer(true);
}

void TDesignPersenter::LoadLibsFromLocalCache()
{
    try {
        FCache.Load();
    } catch (const std::exception &) {
        // A damaged cache file is as good as none: the service fills it again.
    }
    // Edit rights are worked out before ShowLib, so the view sees them when it builds the library.
    // A null library is accepted here.
    UpdateLibCanEdit(FCache.SelectedLib());
    FView->SelectEntity(FCache.SelectedType());
    FView->ShowLibs(FCache.Libs());
    if (TLibData *lib = FCache.SelectedLib()) {
        // Drops the update marks of the cached library before it is shown.
        TDesignUtils::ClearNeedUpdate(lib);
        TDesignImgCache::I().SetLibID(lib->LibID());
        FView->ShowLib(lib);
    }
    FView->ShowState(MessageStrs[msgDesignSystemLoaded], false);
}

// Fetches the list of libraries and settles which one is selected. The data of that library is
// requested just when it is not loaded yet or AForce is set.
void TDesignPersenter::LoadLibsFromServer(bool AForce)
{
    FView->ShowState(MessageStrs[msgDesignSystemUpdating], false);
    auto alive = FAlive;
    TDesignUtils::RequestMyLibs(
        FToken,
        [this, alive, AForce](const TDesignJson &AJson) {
            if (!*alive)
                return;
            std::vector<TLibRec> libs;
            QString selected = FCache.SelectedLibID();
            bool found = false;
            for (const TDesignJson &item : DesignJson::Array(AJson, "payload")) {
                TLibRec rec;
                rec.ID = DesignJson::Str(item, "_id");
                // An entry without a valid ID could not be selected or requested later, so it is
                // left out of the list.
                if (!TDesignUtils::IsResID(rec.ID))
                    continue;
                rec.Name = DesignJson::Str(item, "name");
                rec.UpdateAt = DesignJson::DateTime(item, "updateAt");
                rec.IsChecked = !selected.isEmpty() && rec.ID == selected;
                found = found || rec.IsChecked;
                libs.push_back(rec);
            }
            // When the previous library is gone, the first one takes its place: with B selected
            // and a reply of A and C, A is checked. An empty list leaves the selection empty.
            if (!found) {
                selected.clear();
                if (!libs.empty()) {
                    libs.front().IsChecked = true;
                    selected = libs.front().ID;
                }
            }
            FView->ShowLibs(libs);
            FCache.SetLibs(libs);
            FCache.SetSelectedLibID(selected);
            const bool haveLib = FCache.SelectedLib() && FCache.SelectedLib()->LibID() == selected;
            // Nothing has to be fetched when no library exists, or when the selected one is
            // already loaded and no reload is forced.
            if (selected.isEmpty() || (haveLib && !AForce)) {
                if (selected.isEmpty() && FCache.SelectedLib()) {
                    // The view lets go of the library before the cache drops it.
                    FView->ShowLib(nullptr);
                    FCache.SetSelectedLib(nullptr);
                    FCache.SetSelectedLibID(QString());
                }
                FView->ShowState(MessageStrs[msgDesignSystemUpdateResSuccessful], false);
                FView->SetLoaded(true);
            } else {
                // The view is not marked loaded here, because the callbacks of this second request
                // do that.
                LoadLibDataFromServer(selected);
            }
            FCache.SaveLibs();
        },
        [this, alive](const QString &) {
            if (!*alive)
                return;
            FView->ShowState(MessageStrs[msgDesignSystemUpdateResFailure], true);
            FView->SetLoaded(true);
        });
}

// Fetches one library and swaps it in for the shown one. The image cache is pointed at the library
// before the request goes out.
void TDesignPersenter::LoadLibDataFromServer(const QString &ALibID)
{
    TDesignImgCache::I().SetLibID(ALibID);
    auto alive = FAlive;
    TDesignUtils::RequestLibInfoByID(
        FToken, ALibID,
        [this, alive](const TDesignJson &AJson) {
            if (!*alive)
                return;
            // The reply is parsed into a separate object, so a reply that cannot be read leaves
            // the shown library untouched.
            auto lib = std::make_unique<TLibData>();
            try {
                lib->Parse(AJson);
            } catch (const std::exception &) {
                FView->ShowState(MessageStrs[msgDesignSystemUpdateResFailure], true);
                FView->SetLoaded(true);
                return;
            }
            QStringList deleted;
            TLibData *old = FCache.SelectedLib();
            // Two versions are compared just when they are the same library. Otherwise the list of
            // deleted IDs stays empty and no cached pictures are dropped.
            if (old && old->LibID() == lib->LibID())
                TDesignUtils::CompareLibData(old, lib.get(), deleted);
            TDesignImgCache::I().ClearCacheByDelIDs(deleted);
            UpdateLibCanEdit(lib.get());
            // The view moves to the new library first, since SetSelectedLib then replaces the old
            // one that the view was still showing. Moving the unique_ptr does not move the
            // library, so the view's pointer stays valid.
            FView->ShowLib(lib.get());
            FCache.SetSelectedLib(std::move(lib));
            FCache.SaveLib();
            FView->ShowState(MessageStrs[msgDesignSystemUpdateResSuccessful], false);
            FView->SetLoaded(true);
        },
        [this, alive](const QString &) {
            if (!*alive)
                return;
            // A refusal ends the busy state too.
            FView->ShowState(MessageStrs[msgDesignSystemUpdateResFailure], true);
            FView->SetLoaded(true);
        });
}

// Shows a library from its cache file when there is one and asks the service otherwise. A file
// that cannot be read counts as missing.
void TDesignPersenter::LoadLibDataFromLocalCache(const QString &ALibID)
{
    TDesignImgCache::I().SetLibID(ALibID);
    bool loaded = false;
    try {
        // The shown library is kept until the new one is on screen.
        std::unique_ptr<TLibData> keep = FCache.TakeSelectedLib();
        loaded = FCache.LoadLib(ALibID);
        if (loaded) {
            TLibData *lib = FCache.SelectedLib();
            TDesignUtils::ClearNeedUpdate(lib);
            UpdateLibCanEdit(lib);
            FView->ShowLib(lib);
        } else {
            // The previous library goes back into the cache, because it stays on screen until the
            // service answers.
            FCache.SetSelectedLib(std::move(keep));
        }
    } catch (const std::exception &) {
        loaded = false;
    }
    if (!loaded) {
        // The new ID is noted before the request, although the library still held may be the
        // earlier one.
        FCache.SetSelectedLibID(ALibID);
        FView->SetLoaded(false);
        LoadLibDataFromServer(ALibID);
    }
}

// Just noted in the cache; AddNewSection reads the type back to find the entity that receives a
// new section.
void TDesignPersenter::SetSelectedEntity(TEntityType AType) { FCache.SetSelectedType(AType); }

void TDesignPersenter::GotoWeb() { TDesignSystemPluginManager::I().GoHome(true); }

void TDesignPersenter::UpdateLibCanEdit(TLibData *ALib)
{
    if (!ALib)
        return;
    // A guest of a team cannot edit; someone outside any team edits their
    // own libraries (the service refuses edits of shared ones anyway).
    const TUserInfo *user = TUserManager::HasInstance() ? TUserManager::I().CurrentUser() : nullptr;
    // Without a signed-in user nothing can be edited. A team ID of 0 stands for no team and skips
    // the role test.
    bool canEdit = user != nullptr;
    if (user && user->EnterpriseInfo().FID != 0)
        canEdit = user->EnterpriseInfo().FRole != erGuest;
    ALib->SetCanEdit(canEdit);
}

// Null unless exactly one component is selected in the active group. No worker or no group gives
// null as well.
TBrimComponent *TDesignPersenter::SelectedOneCom() const
{
    TBrimPageWorker *worker = TDesignSystemPluginManager::I().PageWorker();
    TBrimGroup *group = worker ? worker->ActiveGroup() : nullptr;
    if (!group || group->SelItems().size() != 1)
        return nullptr;
    return group->SelItems().first();
}

// Asks the view for a name, sends the section to the service and adds it locally when the reply
// arrives.
void TDesignPersenter::AddNewSection(const QString &ALibID, TEntityType AEntityType)
{
    TSectionRec rec;
    FView->InputNewSection(rec);
    // Set after the input, so the library and type come from the caller whatever the view wrote
    // into the record.
    rec.LibID = ALibID;
    rec.EntityType = AEntityType;
    // An empty name ends the request before the view is marked busy, so there is no state to
    // restore.
    if (rec.SectionName.isEmpty())
        return;
    ShowSending();
    FView->SetLoaded(false);
    auto alive = FAlive;
    TDesignUtils::ResponseNewSection(
        FToken, rec,
        [this, alive, AEntityType](const TDesignJson &AJson) {
            if (!*alive)
                return;
            auto section = std::make_unique<TSectionData>();
            section->Parse(AJson);
            section->SetEntityType(AEntityType);
            // The plain pointer is taken before the section is moved into the entity, because the
            // view needs it afterwards.
            TSectionData *shown = section.get();
            TLibData *lib = FCache.SelectedLib();
            TEntity *entity = lib ? lib->GetEntity(FCache.SelectedType()) : nullptr;
            // If no library or entity is selected when the reply comes, the section exists on the
            // service but is not added locally; the success message still appears.
            if (entity) {
                section->SetLibID(lib->LibID());
                section->SetLib(lib);
                entity->AppendSection(std::move(section));
                FView->AppendSection(shown);
                FCache.SaveLib();
            }
            ShowSendSuccess();
            FView->SetLoaded(true);
        },
        [this, alive](const QString &AText) {
            if (!*alive)
                return;
            FView->ShowError(AText);
            ShowSendFailure();
            FView->SetLoaded(true);
        });
}

void TDesignPersenter::AddNewResourceFromCom(const QString &ASectionID, const QString &ALibID, TEntityType AResType)
{
    // Tested before any state is changed, so the prompt does not leave the view marked as busy.
    if (!SelectedOneCom()) {
        FView->ShowNoSelectionPrompt(MessageStrs[msgDesignSystemNoSelectionCom]);
        return;
    }
    // Colours are left out because the user first picks them in a dialog and may pick none;
    // DoAddColorRes sets the state itself once there is something to send.
    if (AResType != rtColor)
        FView->SetLoaded(false);
    switch (AResType) {
    case rtColor:
        DoAddColorRes(ASectionID, ALibID, AResType);
        break;
    case rtFontStyle:
        DoAddFontStyleRes(ASectionID, ALibID, AResType);
        break;
    case rtComponent:
        DoAddComponentRes(ASectionID, ALibID, AResType);
        break;
    default:
        DoAddImageRes(ASectionID, ALibID, AResType);
        break;
    }
}

// Builds a resource from a service reply, puts it in its section and shows it. It returns quietly
// when no library is selected, the entity is missing or the type has no class. The library used is
// the one selected when the reply arrives.
void TDesignPersenter::AddResFromReply(const TDesignJson &AJson, const QString &ASectionID, TEntityType AResType,
                                       TResDataType ADataType)
{
    TLibData *lib = FCache.SelectedLib();
    TEntity *entity = lib ? lib->GetEntity(AResType) : nullptr;
    std::unique_ptr<TResDataBase> res = TDesignUtils::NewResData(ADataType);
    if (!entity || !res)
        return;
    res->SetLib(lib);
    res->SetLibID(lib->LibID());
    res->SetSectionID(ASectionID);
    res->AssignedFromJSON(AJson);
    // Taken before AppendRes is handed the unique_ptr, as res may no longer hold the object
    // afterwards.
    TResDataBase *shown = res.get();
    if (!entity->AppendRes(ASectionID, res))
        return;
    FCache.SaveLib();
    // Shown last, once the entity has accepted the resource; a refused one never reaches the view.
    FView->AppendRes(shown, ASectionID);
}

// Sends the chosen colours as one request each and reports once, when the last reply is in.
void TDesignPersenter::DoAddColorRes(const QString &ASectionID, const QString &ALibID, TEntityType AResType)
{
    const std::vector<TAlphaColor> chosen = FView->SelectColors();
    std::vector<TAlphaColor> present;
    if (TLibData *lib = FCache.SelectedLib())
        if (TEntity *entity = lib->GetEntity(rtColor))
            if (TSectionData *section = entity->GetSection(ASectionID))
                for (const auto &res : section->Resources())
                    if (res->ResType() == dtCOLOR)
                        present.push_back(static_cast<TColorResData *>(res.get())->Color());
    // Drops colours the section already has and repeats within the choice. With red present and
    // red, blue, blue chosen, just blue is sent. Nothing left to send ends the call with the view
    // unchanged.
    std::vector<TAlphaColor> send;
    for (TAlphaColor c : chosen)
        if (std::find(present.begin(), present.end(), c) == present.end() &&
            std::find(send.begin(), send.end(), c) == send.end())
            send.push_back(c);
    if (send.empty())
        return;
    FView->SetLoaded(false);
    ShowSending();
    // The panel stays usable while the answers come in; the last one tells.
    FView->SetLoaded(true);
    // Shared by the callbacks of one batch and kept alive by them after this function returns. C
    // is the number sent, Count the replies of either kind and ErrCount the failed ones.
    struct TBatch
    {
        int C = 0, Count = 0, ErrCount = 0;
        QString LError;
    };
    auto batch = std::make_shared<TBatch>();
    batch->C = int(send.size());
    auto alive = FAlive;
    for (TAlphaColor c : send) {
        TDesignJson data;
        // The hex text serves as the name the user sees, while the value carries the colour in
        // RGBA form.
        data["name"] = TDesignUtils::ColorToHexText(c, QString()).toStdString();
        data["value"] = TDesignUtils::ColorToRGBAText(c).toStdString();
        const TResponseResDataRec rec{ALibID, ASectionID, AResType, QString::fromStdString(data.dump())};
        TDesignUtils::ResponseRes(
            FToken, rec,
            [this, alive, batch, ASectionID, AResType](const TDesignJson &AJson) {
                if (!*alive)
                    return;
                ++batch->Count;
                AddResFromReply(AJson, ASectionID, AResType, dtCOLOR);
                // Replies may come in any order, so the count decides which is the last. The same
                // test stands in the failure callback, since a failed request can be the last as
                // well.
                if (batch->Count == batch->C) {
                    FCache.SaveLib();
                    ShowSendSuccess();
                    FView->SetLoaded(true);
                    // The last reply succeeded, but an earlier one may have failed; its text has
                    // been kept for this moment.
                    if (!batch->LError.isEmpty())
                        FView->ShowError(batch->LError);
                }
            },
            [this, alive, batch](const QString &AText) {
                if (!*alive)
                    return;
                ++batch->Count;
                ++batch->ErrCount;
                // A later error replaces an earlier one, so one text is shown for the batch. An
                // empty text gets a general message, so LError marks that something failed.
                batch->LError = AText.isEmpty() ? MessageStrs[msgDesignSystemDataSendFailure] : AText;
                if (batch->Count == batch->C) {
                    FCache.SaveLib();
                    FView->SetLoaded(true);
                    FView->ShowError(batch->LError);
                    // The number shown is that of the successes: five replies with two failures
                    // give 3. Either placeholder in the translated text receives the same number.
                    FView->ShowState(QString(MessageStrs[msgDesignSystemDataSendSuccessfulCount])
                                         .replace(QStringLiteral("%s"), QString::number(batch->Count - batch->ErrCount))
                                         .replace(QStringLiteral("%d"), QString::number(batch->Count - batch->ErrCount)),
                                     false);
                }
            });
    }
}

void TDesignPersenter::DoAddFontStyleRes(const QString &ASectionID, const QString &ALibID, TEntityType AResType)
{
    const QString json = TDesignUtils::GetFontStyleJSON(SelectedOneCom());
    if (json.isEmpty()) {
        FView->ShowError(MessageStrs[msgDesignSystemComNoSupportFontStyle]);
        // AddNewResourceFromCom has already marked the view as not loaded, so this early exit has
        // to undo it.
        FView->SetLoaded(true);
        return;
    }
    ShowSending();
    auto alive = FAlive;
    TDesignUtils::ResponseRes(
        FToken, {ALibID, ASectionID, AResType, json},
        [this, alive, ASectionID, AResType](const TDesignJson &AJson) {
            if (!*alive)
                return;
            AddResFromReply(AJson, ASectionID, AResType, dtTEXT);
            ShowSendSuccess();
            FView->SetLoaded(true);
        },
        [this, alive](const QString &AText) {
            if (!*alive)
                return;
            FView->ShowError(AText);
            ShowSendFailure();
            FView->SetLoaded(true);
        });
}

// Works in two steps: the picture is uploaded, then the upload's reply is sent on as the data of a
// new resource. Both steps share one failure handler.
void TDesignPersenter::DoAddImageRes(const QString &ASectionID, const QString &ALibID, TEntityType AResType)
{
    ShowSending();
    auto alive = FAlive;
    auto fail = [this, alive](const QString &AText) {
        if (!*alive)
            return;
        FView->SetLoaded(true);
        FView->ShowError(AText.isEmpty() ? MessageStrs[msgDesignSystemUploadComImageFailt] : AText);
        ShowSendFailure();
    };
    // The selection is read again here; should it be gone, UploadComImage gets null and reports
    // the failure through the handler.
    TDesignUtils::UploadComImage(
        FToken, SelectedOneCom(),
        [this, alive, fail, ASectionID, ALibID, AResType](const TDesignJson &AJson) {
            if (!*alive)
                return;
            TDesignJson data = AJson;
            // Keeps just the last part of a file name, so a value such as a/b/c.png is stored as
            // c.png. The key is matched without regard to case, and values that are not strings
            // are left alone.
            for (auto it = data.begin(); it != data.end(); ++it)
                if (QString::fromStdString(it.key()).compare(QLatin1String("fileName"), Qt::CaseInsensitive) == 0 &&
                    it.value().is_string())
                    it.value() = QFileInfo(QString::fromStdString(it.value().get<std::string>())).fileName().toStdString();
            TDesignUtils::ResponseRes(
                FToken, {ALibID, ASectionID, AResType, QString::fromStdString(data.dump())},
                [this, alive, ASectionID, AResType](const TDesignJson &AReply) {
                    if (!*alive)
                        return;
                    AddResFromReply(AReply, ASectionID, AResType, dtPNG);
                    ShowSendSuccess();
                    FView->SetLoaded(true);
                },
                fail);
        },
        fail);
}

// Uploads picture and package first, then registers the resource with the reply passed on
// unchanged. The sending message appears when that second request starts.
void TDesignPersenter::DoAddComponentRes(const QString &ASectionID, const QString &ALibID, TEntityType AResType)
{
    auto alive = FAlive;
    auto fail = [this, alive](const QString &AText) {
        if (!*alive)
            return;
        FView->ShowError(AText.isEmpty() ? MessageStrs[msgDesignSystemUploadComResourceFailt] : AText);
        ShowSendFailure();
        FView->SetLoaded(true);
    };
    TDesignUtils::UploadComSource(
        FToken, SelectedOneCom(),
        [this, alive, fail, ASectionID, ALibID, AResType](const TDesignJson &AJson) {
            if (!*alive)
                return;
            ShowSending();
            TDesignUtils::ResponseRes(
                FToken, {ALibID, ASectionID, AResType, QString::fromStdString(AJson.dump())},
                [this, alive, ASectionID, AResType](const TDesignJson &AReply) {
                    if (!*alive)
                        return;
                    AddResFromReply(AReply, ASectionID, AResType, dtCOM);
                    ShowSendSuccess();
                    FView->SetLoaded(true);
                },
                fail);
        },
        fail);
}

// Applies a resource to all selected components of the active group and records the changes in a
// single command, so one undo takes them all back.
void TDesignPersenter::ApplyResToComponent(TResDataBase *AResData, const QString &APropName)
{
    TBrimPageWorker *worker = TDesignSystemPluginManager::I().PageWorker();
    TBrimGroup *group = worker ? worker->ActiveGroup() : nullptr;
    if (!group || !AResData || group->SelItems().isEmpty())
        return;
    auto cmd = std::make_unique<TPropertyCmd>();
    TDesignUtils::ApplyResToComs(AResData, group->SelItems(), APropName, cmd.get());
    // A command without content is dropped here, so the user gets no undo step that does nothing.
    if (cmd->ContentCount() > 0 && worker->UndoManager())
        worker->UndoManager()->AddCommand(std::move(cmd));
    // Refreshes the selection after the properties and sizes have changed, whether or not a
    // command was stored.
    worker->UpdateSelection(true);
}

void TDesignPersenter::ShowSending() { FView->ShowState(MessageStrs[msgDesignSystemDataSending], false); }

void TDesignPersenter::ShowSendSuccess() { FView->ShowState(MessageStrs[msgDesignSystemDataSendSuccessful], false); }

// The second argument marks a failure; the progress and success messages pass false.
void TDesignPersenter::ShowSendFailure() { FView->ShowState(MessageStrs[msgDesignSystemDataSendFailure], true); }
