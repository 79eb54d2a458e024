/*
 * Answers the project manager's alert calls with the desktop's pop-up panel and message box.
 */
#include "UProjectDesktopAlert.h"

#include "dialogs/UAlert.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "talvik/TalvikError.h"

#include <QFileInfo>

// Compares bytes: 204799 gives false, 204800 gives true. A missing file has size 0 and so gives
// false.
bool TProjectDesktopManagerAlert::IsOpenProjectShowPrompt(const QString &AFileName)
{
    return QFileInfo(AFileName).size() >= PromptFileSize;
}

void TProjectDesktopManagerAlert::ShowOpenPropInfo(const QString &AContent)
{
    TPopInfo::ShowPopInfo(GetMainForm(), AContent);
}

void TProjectDesktopManagerAlert::ShowOpenProgressPropInfo(const QString &, int)
{
    throw ETalvikError(QStringLiteral("UnKnown Error."));
}

void TProjectDesktopManagerAlert::HideOpenPropInfo()
{
    TPopInfo::ReleaseSelf();
}

void TProjectDesktopManagerAlert::Alert(const QString &AContent)
{
    TAlert::Ok(AContent);
}

// Each call makes a new alert object, shared with the caller.
std::shared_ptr<IProjectAlert> TProjectDesktopManagerFactory::CreateProjectAlert()
{
    return std::make_shared<TProjectDesktopManagerAlert>();
}
