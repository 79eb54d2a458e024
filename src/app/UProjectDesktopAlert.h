#pragma once
// What the project manager tells the user in the desktop program: an
// information panel over the main window while a large project opens, and a
// message box for every error of opening and saving.
#include "pcommon/pages/UProjectManagerFactory.h"

class TProjectDesktopManagerAlert : public IProjectAlert
{
public:
    // Files from this size on take long enough to open to say so.
    static constexpr qint64 PromptFileSize = 204800;

    bool IsOpenProjectShowPrompt(const QString &AFileName) override;
    void ShowOpenPropInfo(const QString &AContent) override;
    // Progress is not shown on the desktop.
    void ShowOpenProgressPropInfo(const QString &AContent, int AProgress) override;
    void HideOpenPropInfo() override;
    void ShowProjectConvertAlert(const QString &) override {}
    void Alert(const QString &AContent) override;
};

// The default storage, with the desktop's alert.
class TProjectDesktopManagerFactory : public TProjectDefaultFactory
{
public:
    explicit TProjectDesktopManagerFactory(TSingletonTag ATag) : TProjectDefaultFactory(ATag) {}
    std::shared_ptr<IProjectAlert> CreateProjectAlert() override;
};
