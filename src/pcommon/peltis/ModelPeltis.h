#pragma once
// The client of the design-handoff service. Each operation sends one
// request and reports through its closures on the UI thread; freeing the
// model drops the callbacks of requests still running. The model's bearer
// token comes from its last successful sign-in.
#include "pcommon/peltis/UPeltisTypes.h"

#include <QObject>

#include <memory>
#include <vector>

class TPeltisModel : public QObject
{
    Q_OBJECT
public:
    explicit TPeltisModel(QObject *AOwner);
    ~TPeltisModel() override;

    QString Token() const { return FToken; }
    // The service's API base, as the paths are appended to it.
    QString ApiBase() const { return FApiBase; }
    // The address of a project's page ("%1": project, "%2": one-time code).
    QString CheckURL() const { return FCheckURL; }

    // Signs in with the logged-in account's e-mail and login token.
    void SignIn(std::function<void(TPeltisUserInfo *)> ASucces, TErrorProc AFail);
    void LoadTeams(std::function<void(const QList<TTeam> &)> ASuccessd, TErrorProc AFail);
    // The projects handed over belong to the callee.
    void LoadProjects(const QString &ATeamID, std::function<void(QList<TPeltisBlProject *> &)> ASuccess,
                      TErrorProc AFail);
    void CreateProject(const QString &AName, const QString &AType, const QString &ATeamID, bool AIsPublic,
                       std::function<void(const QString &)> ASucces, TErrorProc AFail);
    void CheckShouldUpdate(const QString &AAppID, const QString &AClientHash, std::function<void(bool)> ASuccess,
                           TErrorProc AFail);
    void UploadProject(const QString &AAppID, const QString &AFileName, const QString &AClientHash,
                       std::function<void()> ASuccess, std::function<void(int)> AProgress, TErrorProc AFail);
    // A one-time code for the project's page (valid for a minute).
    void RequestViewCode(const QString &AAppID, std::function<void(const QString &)> ASuccess, TErrorProc AFail);

    // The client identification sent as "X-BRIMLAKE-APP".
    static QString CustomParam();

private:
    enum TPeltisMethod { pmGet, pmPost, pmPut };
    void Send(TPeltisMethod AMethod, const QString &APath, const QList<QPair<QString, QString>> &AParams,
              bool AWithToken, std::function<void(const QJsonObject &)> ASuccess, TErrorProc AFail,
              bool ANetworkText);

    QString FToken;
    QString FApiBase;
    QString FCheckURL;
};

// A reply text as the client reads it: the JSON object, or none when the
// text is not one (a proxy's error page, a cut-off reply).
std::optional<QJsonObject> PeltisReplyObject(const QString &AText);
