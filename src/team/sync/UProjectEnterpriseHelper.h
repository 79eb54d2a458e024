#pragma once
// Team operations on the open project, over the project manager's document,
// file and team fields; the helper itself keeps no state. This unit holds the
// conversions between personal and team project files.
#include "pcommon/pages/UBrimDocumentTeamData.h"
#include "pcommon/pages/UProjectManager.h"

#include <QBuffer>

class TUserInfo;
#include <QString>

#include <functional>
#include <memory>

// What the conversions show; the application's message boxes, toast and
// progress overlay by default. Tests replace them.
struct TTeamConversionPrompts
{
    // Yes/No with a do-not-ask-again check (AAgain in and out); answers the
    // modal result.
    std::function<int(const QString &AText, bool &AAgain)> AskUpgrade;
    // OK with the check and a help link.
    std::function<void(const QString &AText, bool &AAgain, const QString &ALinkText, const QString &AURL)> TellUpgraded;
    std::function<void(const QString &AText)> Toast;
};
TTeamConversionPrompts &TeamConversionPrompts();

class TProjectHelper
{
public:
    explicit TProjectHelper(TProjectManager *AManager) : FManager(AManager) {}

    // Makes a team project of the open personal project: a new ID, a team
    // file of its own beside the personal file (which stays), every page and
    // master authored by the current member and marked as changed. With
    // AIsAlert: asks first, shows the progress overlay and confirms.
    void EnterpriseUpdateToTeamFile(bool AIsAlert);
    // Clears the team identity: the current member becomes author of the
    // project and of every node, nothing is synchronised yet.
    void EnterpriseResetTeamInfo();
    void EnterpriseShowAlert(const QString &AHintStr);
    void EnterpriseHideAlert();

    static std::unique_ptr<QBuffer> TeamProjectExportPersonalProject(QIODevice *ATeamProjectStream, bool IsRestID)
    {
        return ::TeamProjectExportPersonalProject(ATeamProjectStream, IsRestID);
    }
    // The signed-in user's ID as a number, 0 when there is none or it is not one.
    static int CurrentMemberID();
    // Stands for the signed-in user in tests.
    static inline const TUserInfo *UserForTests = nullptr;
    // Team projects saved under a new name go to their team file.
    static void RegisterTeamFilePaths();

private:
    TProjectManager *FManager;
};
