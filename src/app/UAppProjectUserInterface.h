#pragma once
// The application's project user interface: the cache's page images plus
// the template upload, which asks with the upload dialog and sends the
// package through the template manager.
#include "pbrimlake/caches/UBrimCacheAdapter.h"

class TProjectAppUserInterface : public TProjectCacheUserInterface
{
public:
    bool AskTemplateUpload(TBrimTemplateType AType, TTemplateUploadOptions &AOptions) override;
    void UploadTemplate(const QString &AZipPath, const TTemplateUploadOptions &AOptions,
                        TTemplateUploadCallback ACallback) override;
    // Posted to the service's error-report address (and kept beside the logs).
    void SubmitErrorReport(const QString &AMethod, const QString &AData) override;
    // Only web addresses: a service reply must not open a file or a program.
    void OpenAddress(const QString &AURL) override;
    static bool IsWebAddress(const QString &AURL);
};
