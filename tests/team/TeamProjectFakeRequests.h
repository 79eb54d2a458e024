/*
 * Stands in for the project service by running the callbacks inside the call itself, so a test can
 * check the outcome as soon as the click returns. A request first appends a line to Calls, then
 * consults the failure settings, and ends in either its success or its failure callback; the
 * history window request is only recorded. The public fields are the script: a test fills them
 * before the window asks. Two requests change state as they succeed: publishing flips the project
 * it was given, and adding a contributor extends the list that later queries return.
 */
#pragma once
// An in-process request layer for the team project windows: it records every
// call and answers at once as the test set it up.
#include "team/UTeamProjectRequests.h"

#include <QFile>
#include <QStringList>

#include <map>

namespace brim::test {

// The first parameter of the requests stays unnamed: since the callbacks run before the method
// returns, there is no owner lifetime to watch.
class TeamProjectFakeRequests : public ITeamProjectRequests
{
public:
    // One entry per call in call order, refused calls included, because the entry is written
    // before the failure check.
    QStringList Calls; // "Name:arg,arg"
    // Factories rather than objects: a load hands over unique pointers, so a second load needs
    // fresh ones to give away.
    std::vector<std::function<std::unique_ptr<TProjectInfo>()>> Projects;
    // When not empty, LoadProjectInfoList fails with exactly this text; FailFor has no effect on
    // that call.
    QString ListFailure;
    QByteArray DownloadBytes;
    bool DownloadFailsHalfway = false;
    // Holds one bare method name without arguments. The project list, the download and
    // AddProjectContributor have failure settings of their own and do not look at it.
    QString FailFor; // the call name that fails
    QList<TEnterpriseMember> Members;
    qint64 MembersTeamID = 0;
    QList<TEnterpriseMemberInfo> Contacts;
    QList<TEnterpriseMemberInfo> Contributors;
    // Compared as exact text, so one address can be refused while the others in the same run are
    // added.
    QStringList FailingEmails;

    // True means the refusal has already been delivered and the caller must not run its success
    // callback. With FailFor set to "NotifyReview" the text is "refused: NotifyReview".
    bool Fails(const char *AName, const TFailProc &AFail)
    {
        if (FailFor != QLatin1String(AName))
            return false;
        // Without a failure handler the call still counts as refused.
        if (AFail)
            AFail(QStringLiteral("refused: ") + QLatin1String(AName));
        return true;
    }
    void LoadProjectInfoList(QObject *, TProjectsProc ASuccess, TFailProc AFail) override
    {
        Calls << QStringLiteral("LoadProjectInfoList");
        if (!ListFailure.isEmpty()) {
            AFail(ListFailure);
            return;
        }
        // The list owns the projects only until this method returns, so the success callback has
        // to move out the ones it wants to keep.
        std::vector<std::unique_ptr<TProjectInfo>> list;
        for (auto &make : Projects)
            list.push_back(make());
        ASuccess(list);
    }
    void GetProjectDownloadURL(QObject *, const QString &AProjectID, TTextProc ASuccess, TFailProc AFail) override
    {
        Calls << QStringLiteral("GetProjectDownloadURL:") + AProjectID;
        if (!Fails("GetProjectDownloadURL", AFail))
            ASuccess(QStringLiteral("http://127.0.0.1/files/") + AProjectID);
    }
    void DownloadProject(QObject *, const QString &AURL, const QString &AFileName, TDoneProc ASuccess,
                         std::function<void(int)> AProgress, TFailProc AFail) override
    {
        Calls << QStringLiteral("DownloadProject:") + AURL;
        // This is a real file on disk, and WriteOnly empties an existing one at once. A caller
        // that passes the path of its only copy loses it even when the download then fails.
        QFile f(AFileName);
        if (!f.open(QIODevice::WriteOnly)) {
            AFail(QStringLiteral("cannot write"));
            return;
        }
        // For 11 bytes the first 5 are written, progress reports 50, and the call fails. The
        // partial file stays behind for the caller to deal with.
        if (DownloadFailsHalfway) {
            f.write(DownloadBytes.left(DownloadBytes.size() / 2));
            f.close();
            AProgress(50);
            AFail(QStringLiteral("File download failed"));
            return;
        }
        f.write(DownloadBytes);
        // Closing flushes the buffered bytes, so the success handler can read the complete file.
        f.close();
        AProgress(100);
        ASuccess();
    }
    void PublishedProject(QObject *, TProjectInfo *AProject, TDoneProc ASuccess, TFailProc AFail) override
    {
        Calls << QStringLiteral("PublishedProject:") + AProject->ID();
        if (Fails("PublishedProject", AFail))
            return;
        // One request both publishes and unpublishes. The address is set in both directions, so a
        // view has to go by the flag to know whether to show it.
        AProject->SetIsPublished(!AProject->IsPublished());
        AProject->SetShareURL(QStringLiteral("https://share.test/") + AProject->ID());
        ASuccess();
    }
    void ChangeSharePassword(QObject *, const QString &AProjectID, const QString &APassword, TDoneProc ASuccess,
                             TFailProc AFail) override
    {
        Calls << QStringLiteral("ChangeSharePassword:%1,%2").arg(AProjectID, APassword);
        if (!Fails("ChangeSharePassword", AFail))
            ASuccess();
    }
    void RemoveCloudProject(QObject *, const QString &AProjectID, TDoneProc ASuccess, TFailProc AFail) override
    {
        Calls << QStringLiteral("RemoveCloudProject:") + AProjectID;
        if (!Fails("RemoveCloudProject", AFail))
            ASuccess();
    }
    void NotifyReview(QObject *, const QString &AProjectID, const QString &AContent, const QString &AEmails,
                      TDoneProc ASuccess, TFailProc AFail) override
    {
        // Bars separate the fields because the address list contains commas itself. The
        // three-argument form replaces in one pass, so a "%1" inside the message text stays as it
        // is.
        Calls << QStringLiteral("NotifyReview:%1|%2|%3").arg(AProjectID, AContent, AEmails);
        if (!Fails("NotifyReview", AFail))
            ASuccess();
    }
    void GetRecentAddContributorsInfo(QObject *, TMemberInfosProc ASuccess, TFailProc AFail) override
    {
        Calls << QStringLiteral("GetRecentAddContributorsInfo");
        if (!Fails("GetRecentAddContributorsInfo", AFail))
            ASuccess(Contacts);
    }
    void GetContributorsInfo(QObject *, const QString &AProjectID, TMemberInfosProc ASuccess, TFailProc AFail) override
    {
        Calls << QStringLiteral("GetContributorsInfo:") + AProjectID;
        if (!Fails("GetContributorsInfo", AFail))
            ASuccess(Contributors);
    }
    void AddProjectContributor(QObject *, const QString &AProjectID, const QString &AEmail, TDoneProc ASuccess,
                               TFailProc AFail) override
    {
        Calls << QStringLiteral("AddProjectContributor:%1,%2").arg(AProjectID, AEmail);
        if (FailingEmails.contains(AEmail)) {
            AFail(QStringLiteral("refused ") + AEmail);
            return;
        }
        // The next GetContributorsInfo returns this entry, for whichever project it asks. Adding
        // the same address twice gives two entries.
        TEnterpriseMemberInfo m;
        m.FEmail = AEmail;
        m.FRole = QStringLiteral("contributor");
        Contributors.append(m);
        ASuccess();
    }
    void RemoveProjectContributor(QObject *, const QString &AProjectID, const QString &AEmail, TDoneProc ASuccess,
                                  TFailProc AFail) override
    {
        // Only recorded: Contributors keeps the address, unlike after an add.
        Calls << QStringLiteral("RemoveProjectContributor:%1,%2").arg(AProjectID, AEmail);
        if (!Fails("RemoveProjectContributor", AFail))
            ASuccess();
    }
    void GetProjectMembers(QObject *, const QString &AProjectID, TContributorsProc ASuccess, TFailProc AFail) override
    {
        Calls << QStringLiteral("GetProjectMembers:") + AProjectID;
        if (!Fails("GetProjectMembers", AFail))
            ASuccess(Members, MembersTeamID);
    }
    void ProjectAddContributor(QObject *, const QString &AProjectID, const QString &AEmails, TDoneProc ASuccess,
                               TFailProc AFail) override
    {
        Calls << QStringLiteral("ProjectAddContributor:%1,%2").arg(AProjectID, AEmails);
        if (!Fails("ProjectAddContributor", AFail))
            ASuccess();
    }
    void ProjectRemoveMember(QObject *, const QString &AProjectID, const QString &AEmails, TDoneProc ASuccess,
                             TFailProc AFail) override
    {
        Calls << QStringLiteral("ProjectRemoveMember:%1,%2").arg(AProjectID, AEmails);
        if (!Fails("ProjectRemoveMember", AFail))
            ASuccess();
    }
    void ProjectChangeOwner(QObject *, const QString &AProjectID, qint64 AUserID, TDoneProc ASuccess,
                            TFailProc AFail) override
    {
        Calls << QStringLiteral("ProjectChangeOwner:%1,%2").arg(AProjectID).arg(AUserID);
        if (!Fails("ProjectChangeOwner", AFail))
            ASuccess();
    }
    void SetContributorName(QObject *, const QString &AEmail, const QString &AName, TDoneProc ASuccess,
                            TFailProc AFail) override
    {
        Calls << QStringLiteral("SetContributorName:%1,%2").arg(AEmail, AName);
        if (!Fails("SetContributorName", AFail))
            ASuccess();
    }
    // The open callback is dropped, so a test can check only that the history was asked for.
    void ShowProjectHistoryVersion(QWidget *, const QString &AProjectID, const QString &, TOpenProjectEvent) override
    {
        Calls << QStringLiteral("ShowProjectHistoryVersion:") + AProjectID;
    }
};

} // namespace brim::test
