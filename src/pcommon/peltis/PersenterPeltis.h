#pragma once
// The presenter of the design-handoff upload: silent sign-in, teams and
// projects of the chosen team (remembered in the options), creating a
// project, and uploading the saved project file when the service does not
// hold it already.
#include "pcommon/peltis/ModelPeltis.h"

#include <QObject>
#include <QPointer>

class IPeltisView
{
public:
    virtual ~IPeltisView() = default;
    virtual void ShowTeams() = 0;
    virtual void ShowProjects() = 0;
    virtual void ShowProgress(int APercent) = 0;
    virtual void ShowSuccess(const QString &AMessage) = 0;
    virtual void ShowToast(const QString &AMessage) = 0;
    virtual void ShowUploadError(const QString &AMessage) = 0;
    virtual void ShowAlert(const QString &AMessage) = 0;
    virtual void ShowWaiting(bool AShow) = 0;
};

class TPeltisPersenter : public QObject
{
    Q_OBJECT
public:
    // AOwner owns the model (the dialog).
    TPeltisPersenter(IPeltisView *AView, QObject *AOwner);
    ~TPeltisPersenter() override;

    void SignIn();
    void LoadTeams();
    void LoadProjects();
    void SwitchTeam(const QString &ATeamID);
    void SwitchProject(const QString &AProjectID);
    void CreateNewProject(const QString &AName, const QString &AType, std::function<void()> ASuccess, bool AIsPublic);
    void CheckShouldUpdate(const QString &AFileName);
    void UploadProject(const QString &AFileName, const QString &AClientHash);
    void OpenProjectURL();
    // The chosen project (never a set), or none.
    TPeltisBlProject *GetSelectedProject() const;

    const QList<TTeam> &Teams() const { return FTeams; }
    const QList<TPeltisBlProject *> &ProjectList() const { return FProjectList; }
    QString SelectedTeamID() const { return FSelectedTeamID; }
    QString SelectedProjectID() const { return FSelectedProjectID; }
    TPeltisModel *Model() const { return FModel; }
    // The bar's value for an upload progress of APercent (0 to 90).
    static int UploadBarValue(int APercent);

private:
    void ClearProjects();

    QPointer<TPeltisModel> FModel;
    IPeltisView *FView = nullptr;
    QList<TTeam> FTeams;
    QString FSelectedTeamID;
    QString FSelectedProjectID;
    QList<TPeltisBlProject *> FProjectList;
    std::unique_ptr<TPeltisUserInfo> FCurrentUserInfo;
};
