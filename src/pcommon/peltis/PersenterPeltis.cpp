/*
 * Leads the view through sign-in, the choice of team and project, and the upload. SignIn goes on
 * to LoadTeams and that to LoadProjects, each step started from the success closure of the one
 * before, while CheckShouldUpdate goes on to UploadProject only when the service wants the file.
 * The chosen team and project live in members and are also saved in the application options, from
 * which later loads restore them. Replies arrive after the calling method may have ended, so the
 * closures check a QPointer before they touch the presenter.
 */
#include "pcommon/peltis/PersenterPeltis.h"

#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "platform/ShellLauncher.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFileInfo>

#include <cmath>

namespace {
// A text of nothing but spaces counts as missing and gives way to the fallback; any other text is
// returned untrimmed.
QString PeltisOr(const QString &AText, TBrimMessageID AFallback)
{
    return AText.trimmed().isEmpty() ? MessageStrs[AFallback] : AText;
}

void PeltisSaveOptions()
{
    GetAppOption()->Save();
}
} // namespace

// The model's parent is AOwner, not this presenter, so that link alone does not end the model
// together with the presenter.
TPeltisPersenter::TPeltisPersenter(IPeltisView *AView, QObject *AOwner)
    : QObject(AOwner), FModel(new TPeltisModel(AOwner)), FView(AView)
{
}

TPeltisPersenter::~TPeltisPersenter() { ClearProjects(); }

// Pointers handed out by GetSelectedProject are invalid after this.
void TPeltisPersenter::ClearProjects()
{
    qDeleteAll(FProjectList);
    FProjectList.clear();
}

// 50 gives 45, 5 gives 4.5 and so 4, 15 gives 13.5 and so 14, and 150 is first cut to 100 and
// gives 90. The rest of the bar is filled once the service has accepted the file.
int TPeltisPersenter::UploadBarValue(int APercent)
{
    // Halves go to the even neighbour; the transfer fills the bar to 90 at most.
    return int(std::nearbyint(std::clamp(APercent, 0, 100) * 0.9));
}

void TPeltisPersenter::SignIn()
{
    FView->ShowWaiting(true);
    QPointer<TPeltisPersenter> self(this);
    FModel->SignIn(
        [self](TPeltisUserInfo *AUser) {
            // Ownership is taken before the check, so the user info is freed even when the
            // presenter is gone.
            std::unique_ptr<TPeltisUserInfo> user(AUser);
            if (!self)
                return;
            self->FCurrentUserInfo = std::move(user);
            // The team used last goes before the account's default. It may no longer exist, which
            // LoadTeams checks against the list.
            const QString last = GetAppOption()->PeltisData.LastSelectedTeamID;
            self->FSelectedTeamID = last.isEmpty() ? self->FCurrentUserInfo->DefaultPeltisTeamID : last;
            // The wait state stays on through the chain; LoadProjects or a failure on the way ends
            // it.
            self->LoadTeams();
        },
        [self](int, const QString &) {
            if (!self)
                return;
            self->FView->ShowWaiting(false);
            self->FView->ShowAlert(MessageStrs[msgPeltisSignInFail]);
        });
}

void TPeltisPersenter::LoadTeams()
{
    FView->ShowWaiting(true);
    QPointer<TPeltisPersenter> self(this);
    FModel->LoadTeams(
        [self](const QList<TTeam> &ATeams) {
            if (!self)
                return;
            self->FTeams = ATeams;
            auto listed = [&ATeams](const QString &AID) {
                return std::any_of(ATeams.begin(), ATeams.end(), [&AID](const TTeam &t) { return t.ID == AID; });
            };
            // A selected team that is not listed gives way to the account's default, then to the
            // first team, then to none. With teams A and B, a remembered C and the default B, the
            // choice is B.
            if (!listed(self->FSelectedTeamID)) {
                const QString def = self->FCurrentUserInfo ? self->FCurrentUserInfo->DefaultPeltisTeamID : QString();
                self->FSelectedTeamID = listed(def) ? def : ATeams.isEmpty() ? QString() : ATeams.first().ID;
            }
            GetAppOption()->PeltisData.LastSelectedTeamID = self->FSelectedTeamID;
            PeltisSaveOptions();
            self->FView->ShowTeams();
            self->LoadProjects();
        },
        [self](int, const QString &AText) {
            if (!self)
                return;
            self->FView->ShowWaiting(false);
            self->FView->ShowAlert(PeltisOr(AText, msgPeltisLoadTeamsFail));
        });
}

void TPeltisPersenter::LoadProjects()
{
    FView->ShowWaiting(true);
    // The project is remembered per team, so this must run after the team has been settled.
    FSelectedProjectID = GetAppOption()->PeltisData.GetLastSelectProjectID(FSelectedTeamID);
    ClearProjects();
    // Without a team there is nothing to ask for: the view gets the emptied list and no request is
    // sent.
    if (FSelectedTeamID.isEmpty()) {
        FView->ShowProjects();
        FView->ShowWaiting(false);
        return;
    }
    QPointer<TPeltisPersenter> self(this);
    FModel->LoadProjects(
        FSelectedTeamID,
        [self](QList<TPeltisBlProject *> &AProjects) {
            // The projects belong to this closure even when the presenter is gone, so they are
            // freed here.
            if (!self) {
                qDeleteAll(AProjects);
                return;
            }
            // The list was emptied before the request, but another load or a newly created project
            // may have filled it since.
            self->ClearProjects();
            self->FProjectList = AProjects;
            AProjects.clear();
            // Projects inside sets count in their order, nested sets included.
            QList<TPeltisBlProject *> flat;
            // A list of a set with A and B followed by C becomes A, B, C. The sets themselves are
            // left out, so a set is never picked as the selected project.
            std::function<void(const QList<TPeltisBlProject *> &)> collect = [&](const QList<TPeltisBlProject *> &AList) {
                for (TPeltisBlProject *p : AList) {
                    if (p->IsAppSet)
                        collect(p->AppSets);
                    else
                        flat.append(p);
                }
            };
            collect(self->FProjectList);
            // A remembered project that is still listed stays selected and nothing is saved;
            // otherwise the first one takes its place, or an empty id when there is none.
            const bool listed = std::any_of(flat.begin(), flat.end(),
                                            [&](TPeltisBlProject *p) { return p->ID == self->FSelectedProjectID; });
            if (!listed) {
                self->FSelectedProjectID = flat.isEmpty() ? QString() : flat.first()->ID;
                GetAppOption()->PeltisData.SetLastSelectProjectID(self->FSelectedTeamID, self->FSelectedProjectID);
                PeltisSaveOptions();
            }
            self->FView->ShowProjects();
            self->FView->ShowWaiting(false);
        },
        [self](int, const QString &AText) {
            if (!self)
                return;
            self->FView->ShowWaiting(false);
            self->FView->ShowAlert(PeltisOr(AText, msgEnterpriseProjectGetListFailedHint));
        });
}

// The team is stored before LoadProjects runs, because that method reads both the team and its
// remembered project from there.
void TPeltisPersenter::SwitchTeam(const QString &ATeamID)
{
    if (ATeamID == FSelectedTeamID)
        return;
    FSelectedTeamID = ATeamID;
    GetAppOption()->PeltisData.LastSelectedTeamID = ATeamID;
    PeltisSaveOptions();
    LoadProjects();
}

// Records the choice under the current team and calls neither the view nor the service.
void TPeltisPersenter::SwitchProject(const QString &AProjectID)
{
    if (AProjectID == FSelectedProjectID)
        return;
    FSelectedProjectID = AProjectID;
    GetAppOption()->PeltisData.SetLastSelectProjectID(FSelectedTeamID, AProjectID);
    PeltisSaveOptions();
}

// Searches depth first through nested sets and skips the sets' own ids. The result stays owned by
// the project list; it is null when nothing is selected or the id is not listed.
TPeltisBlProject *TPeltisPersenter::GetSelectedProject() const
{
    std::function<TPeltisBlProject *(const QList<TPeltisBlProject *> &)> find = [&](const QList<TPeltisBlProject *> &AList) -> TPeltisBlProject * {
        for (TPeltisBlProject *p : AList) {
            if (p->IsAppSet) {
                if (TPeltisBlProject *inner = find(p->AppSets))
                    return inner;
            } else if (p->ID == FSelectedProjectID) {
                return p;
            }
        }
        return nullptr;
    };
    return FSelectedProjectID.isEmpty() ? nullptr : find(FProjectList);
}

// The new project is put at the head of the list without loading it again, so its entry holds only
// the name and id set here.
void TPeltisPersenter::CreateNewProject(const QString &AName, const QString &AType, std::function<void()> ASuccess,
                                        bool AIsPublic)
{
    FView->ShowWaiting(true);
    QPointer<TPeltisPersenter> self(this);
    FModel->CreateProject(
        AName, AType, FSelectedTeamID, AIsPublic,
        [self, AName, ASuccess](const QString &AID) {
            if (!self)
                return;
            auto *p = new TPeltisBlProject;
            p->Name = AName;
            p->ID = AID;
            self->FProjectList.prepend(p);
            self->FSelectedProjectID = AID;
            GetAppOption()->PeltisData.SetLastSelectProjectID(self->FSelectedTeamID, AID);
            PeltisSaveOptions();
            // ASuccess runs when the project is already listed, selected and saved, but before the
            // view shows it.
            if (ASuccess)
                ASuccess();
            self->FView->ShowProjects();
            self->FView->ShowWaiting(false);
        },
        [self](int, const QString &AText) {
            if (!self)
                return;
            self->FView->ShowWaiting(false);
            self->FView->ShowAlert(PeltisOr(AText, msgProjectCreateError));
        });
}

// The hash is made before any request, so a file error ends the attempt here. The same value goes
// to the check and to the upload.
void TPeltisPersenter::CheckShouldUpdate(const QString &AFileName)
{
    FView->ShowWaiting(true);
    QString hash;
    try {
        hash = FileMD5(AFileName).toLower();
    } catch (const EBrimError &e) {
        FView->ShowWaiting(false);
        FView->ShowUploadError(e.Message());
        return;
    }
    QPointer<TPeltisPersenter> self(this);
    FModel->CheckShouldUpdate(
        FSelectedProjectID, hash,
        [self, AFileName, hash](bool AShould) {
            if (!self)
                return;
            // The wait state ends before the upload starts, since the upload reports through the
            // progress bar instead.
            self->FView->ShowWaiting(false);
            if (AShould)
                self->UploadProject(AFileName, hash);
            else
                self->FView->ShowToast(MessageStrs[msgPeltisProjectNoModify]);
        },
        [self](int, const QString &AText) {
            if (!self)
                return;
            self->FView->ShowWaiting(false);
            self->FView->ShowUploadError(PeltisOr(AText, msgPeltisCheckUpdateFail));
        });
}

void TPeltisPersenter::UploadProject(const QString &AFileName, const QString &AClientHash)
{
    QPointer<TPeltisPersenter> self(this);
    FModel->UploadProject(
        FSelectedProjectID, AFileName, AClientHash,
        [self] {
            if (!self)
                return;
            // The bar stops at 90 during the transfer and reaches 100 only here, after the
            // service's reply.
            self->FView->ShowProgress(100);
            self->FView->ShowSuccess(MessageStrs[msgPeltisUploadSuccess]);
        },
        [self](int APercent) {
            if (self)
                self->FView->ShowProgress(UploadBarValue(APercent));
        },
        [self](int, const QString &AText) {
            if (self)
                self->FView->ShowUploadError(PeltisOr(AText, msgConnectionNetworkError));
        });
}

void TPeltisPersenter::OpenProjectURL()
{
    // The address carries a one-time code, never the bearer token.
    const QString project = FSelectedProjectID;
    QPointer<TPeltisPersenter> self(this);
    FModel->RequestViewCode(
        project,
        [self, project](const QString &ACode) {
            if (!self)
                return;
            // Both values go into one arg() call, which replaces the two placeholders in a single
            // pass. With chained calls an encoded id such as "a%2Fb" would have its "%2" taken for
            // the second placeholder.
            const QString url = self->FModel->CheckURL()
                                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(project)),
                                         QString::fromLatin1(QUrl::toPercentEncoding(ACode)));
            brim::platform::OpenExternal(url);
        },
        [self](int, const QString &AText) {
            if (self)
                self->FView->ShowAlert(PeltisOr(AText, msgConnectionNetworkError));
        });
}
