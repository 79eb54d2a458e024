/*
 * Keeps the single team manager and passes team project work on to the parts that do it. The
 * contributors dialog and the project list window are reached through callbacks registered
 * beforehand; until then, asking for them does nothing. Requests go out through the request
 * manager, the enterprise net manager or a direct HTTP post, and report through callbacks. A
 * contributors refresh ends in the open document's member list, not in a value for the caller.
 */
#include "UEnterpriseTeamManager.h"

#include "UEnterpriseSyncManager.h"

#include "pcommon/access/UBrimEnterpriseNetManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"

namespace {

// Hands out the pointer by reference, so the constructor, the destructor and Instance() work on
// one variable. As a function-local static it is ready however early the first call comes.
TTeamManager *&TeamManagerInstance()
{
    static TTeamManager *instance = nullptr;
    return instance;
}

TTeamManager::TContributorsDialogProc &TeamContributorsDialog()
{
    static TTeamManager::TContributorsDialogProc proc;
    return proc;
}

TTeamManager::TProjectListWindowProc &TeamProjectListWindow()
{
    static TTeamManager::TProjectListWindowProc proc;
    return proc;
}

// Freed when the program ends.
struct TTeamManagerFinalizer
{
    ~TTeamManagerFinalizer() { delete TeamManagerInstance(); }
} TeamManagerFinalizer;

} // namespace

TTeamManager &TTeamManager::Instance()
{
    // The result of new is dropped because the constructor stores the object in the shared pointer
    // itself.
    if (!TeamManagerInstance())
        new TTeamManager();
    return *TeamManagerInstance();
}

TTeamManager::TTeamManager()
{
    if (TeamManagerInstance())
        throw ETalvikError(QStringLiteral("TTeamManager is singleton"));
    TeamManagerInstance() = this;
}

TTeamManager::~TTeamManager()
{
    // Clears the pointer so that a later Instance() call makes a new object instead of returning a
    // freed one.
    if (TeamManagerInstance() == this)
        TeamManagerInstance() = nullptr;
}

void TTeamManager::RegisterContributorsDialog(TContributorsDialogProc AProc)
{
    TeamContributorsDialog() = std::move(AProc);
}

void TTeamManager::RegisterProjectListWindow(TProjectListWindowProc AProc)
{
    TeamProjectListWindow() = std::move(AProc);
}

void TTeamManager::ShowTeamProjectList(TOpenProjectEvent ADownloadSuccess)
{
    if (TeamProjectListWindow())
        TeamProjectListWindow()(std::move(ADownloadSuccess));
}

void TTeamManager::LoadProjectInfoList(QObject *AOwner, TProjectListProc ASuccess, TFailProc AFail)
{
    // The request manager disposes of itself.
    (new TSyncManager())->LoadProjectInfoList(AOwner, std::move(ASuccess), std::move(AFail));
}

void TTeamManager::EnterpriseContributors(QObject *AOwner, TProjectInfo *AProjectInfo, bool AIsShowDlg,
                                          TProjectManager *AProjectManager)
{
    // This branch ends here even when no dialog is registered; it does not fall back to the silent
    // refresh below.
    if (AIsShowDlg) {
        if (TeamContributorsDialog())
            TeamContributorsDialog()(AProjectInfo, AProjectManager);
        return;
    }
    if (AProjectManager && AProjectManager->Document() && AProjectInfo)
        GetContributors(AOwner, AProjectInfo->ID(), AProjectManager);
}

void TTeamManager::GetContributors(QObject *AOwner, const QString &AID, TProjectManager *AManager)
{
    if (!AManager)
        return;
    TBrimEnterpriseNetManager::I().GetProjectMembers(
        AOwner, AID,
        [AManager](const QList<TEnterpriseMember> &AMembers, qint64) {
            // The request belongs to an owner that lives no longer than the
            // manager; the document may have closed meanwhile.
            TBrimDocument *doc = AManager->Document();
            if (!doc || !doc->EnterpriseParams())
                return;
            QList<TEnterpriseMemberInfo> &list = doc->EnterpriseParams()->MemberList;
            // Cleared only once an answer is here, so the old members stay in place while the
            // request runs. An empty answer leaves an empty list.
            list.clear();
            for (const TEnterpriseMember &m : AMembers) {
                TEnterpriseMemberInfo info;
                info.FID = int(m.FID);
                info.FEmail = m.FEmail;
                info.FName = m.FName;
                info.FRole = QStringLiteral("member");
                list.append(info);
            }
        },
        {});
}

void TTeamManager::SetContributorName(QObject *AOwner, const TEnterpriseMemberInfo &AMember, TMemberProc ASuccess,
                                      TFailProc AFail)
{
    auto *http = new THTTP(AOwner, TURLHelper::TeamURL().SetMemberName(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("email"), AMember.FEmail),
                            UHttpUtilsEx::MakeHeaderParam(QStringLiteral("name"), AMember.FName)});
    http->ShowIndicator = false;
    // The callbacks and the member are captured by value because they are needed when the reply
    // comes. Success hands back the member as it was sent; the reply's content is not read.
    http->OnSuccess = [ASuccess, AMember](const QJsonObject &) {
        if (ASuccess)
            ASuccess(AMember);
    };
    http->OnFail = [AFail](const QString &AText) {
        if (AFail)
            AFail(AText);
    };
    http->Post();
}
