/*
 * Carries template uploads, error reports and link opening from the project code to the upload
 * dialog, the template manager and the logger. An upload takes two calls from outside:
 * AskTemplateUpload fills the options, and UploadTemplate sends the package with them. The class
 * holds no data between the two.
 */
#include "UAppProjectUserInterface.h"

#include "UBrimLoggers.h"
#include "libs/vxlib/USysUtils.h"
#include "navigation/FormTemplateUpload.h"
#include "navigation/UBrimProjectTemplate.h"
#include "talvik/TalvikLogger.h"

#include <QApplication>

bool TProjectAppUserInterface::AskTemplateUpload(TBrimTemplateType AType, TTemplateUploadOptions &AOptions)
{
    // The dialog belongs to the window in use; the main form stands in when no window of the
    // application is active.
    TFrm_TemplateUpload dialog(QApplication::activeWindow() ? QApplication::activeWindow() : GetMainForm());
    dialog.SetTemplateType(AType);
    if (dialog.exec() != mrOk)
        return false;
    // Only these three fields are copied, and only after OK, so a cancelled dialog leaves AOptions
    // as the caller set it.
    const TTemplateUploadOptions chosen = dialog.Options();
    AOptions.Title = chosen.Title;
    AOptions.ProjectCategory = chosen.ProjectCategory;
    AOptions.Description = chosen.Description;
    return true;
}

void TProjectAppUserInterface::SubmitErrorReport(const QString &AMethod, const QString &AData)
{
    TBrimLogger::Submit(AMethod, AData);
}

void TProjectAppUserInterface::UploadTemplate(const QString &AZipPath, const TTemplateUploadOptions &AOptions,
                                              TTemplateUploadCallback ACallback)
{
    TTemplateManager::I().Upload(GetMainForm(), AZipPath, AOptions,
                                 [ACallback](const QString &AZip, const QString &AURL, const TCallbackInfo &AInfo) {
                                     // The callback may be empty; the result is then dropped.
                                     if (ACallback)
                                         ACallback(AZip, AURL, TTemplateUploadResult{AInfo.Code, AInfo.ServerInfo});
                                 });
}

bool TProjectAppUserInterface::IsWebAddress(const QString &AURL)
{
    return TTemplateSyncManager::IsWebAddress(AURL);
}

void TProjectAppUserInterface::OpenAddress(const QString &AURL)
{
    if (!IsWebAddress(AURL)) {
        // A blank address is ignored silently; any other refused one leaves a warning that does
        // not name it.
        if (!AURL.trimmed().isEmpty())
            Log()->Warn(QStringLiteral("not opened: not a web address"));
        return;
    }
    TProjectCacheUserInterface::OpenAddress(AURL);
}
