#pragma once
// Everything the project manager asks of the user or of the shell: questions,
// message boxes, file dialogs, error reports, the template upload and the
// busy overlay. The application registers the desktop form; tools and tests
// keep the silent one, which answers No/Cancel and shows nothing.
#include "UBrimDocumentParams.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TBrimPage;

// Answers of the questions, as the classic modal results.
inline constexpr int BrimResultOK = 1;
inline constexpr int BrimResultCancel = 2;
inline constexpr int BrimResultYes = 6;
inline constexpr int BrimResultNo = 7;

// What to do with a project file that another program changed since it was
// read: keep the user's version over it, save it elsewhere, or read the file
// again (the unsaved version goes to the backups), or nothing.
enum TFileChangedAnswer { fcaCancel, fcaOverwrite, fcaSaveAs, fcaReload };

// Kinds of template: example project, project template, page template.
enum TBrimTemplateType { ttSampleTemplate, ttProjectTemplate, ttPageTemplate };

struct TTemplateUploadOptions
{
    QString Title;
    QString ProjectCategory;
    QString Description;
    TBrimTemplateType TemplateType = ttProjectTemplate;
    TBrimPlatform TemplatePlatform = MtMobile;
    int TemplateWidth = 0;
    int TemplateHeight = 0;
    int TemplatePageCount = 0;
    bool IsLandscape = false;
};

struct TTemplateUploadResult
{
    int Code = 0; // 0 is success
    QString ServerInfo;
};
using TTemplateUploadCallback =
    std::function<void(const QString &AZipPath, const QString &AAddress, const TTemplateUploadResult &AResult)>;

// One file-type entry of a file dialog: its label and its patterns.
struct TFileDialogFilter
{
    QString Label;
    QStringList Patterns;
};

class IProjectUserInterface
{
public:
    virtual ~IProjectUserInterface() = default;
    virtual int YesNo(const QString &AText, const QString &ATitle) = 0;
    virtual int YesNoCancel(const QString &AText, const QString &ATitle) = 0;
    virtual void Ok(const QString &AText, const QString &ATitle) = 0;
    virtual void OkWithLink(const QString &AText, const QString &ALinkText, const QString &AURL,
                            const QString &ATitle) = 0;
    // Empty when cancelled. The save dialog asks before overwriting; it starts
    // in the folder of a proposed name with a folder (when that exists).
    virtual QString AskSaveFileName(const QList<TFileDialogFilter> &AFilters, const QString &ADefaultExt,
                                    const QString &AProposedName) = 0;
    virtual QString AskOpenFileName(const QList<TFileDialogFilter> &AFilters, const QString &ADefaultExt) = 0;
    // The project file changed on disk since it was read: overwrite, save as or reload.
    virtual TFileChangedAnswer AskFileChangedOnDisk(const QString &AText) = 0;
    // An error report of the exception being handled.
    virtual void SubmitErrorReport(const QString &AMethod, const QString &AData) = 0;
    virtual bool AskTemplateUpload(TBrimTemplateType AType, TTemplateUploadOptions &AOptions) = 0;
    virtual void UploadTemplate(const QString &AZipPath, const TTemplateUploadOptions &AOptions,
                                TTemplateUploadCallback ACallback) = 0;
    // The image of a page for a template package (content only, scale 1).
    virtual QImage PageImage(TBrimPage *APage) = 0;
    virtual void ShowBusy(const QString &AText) = 0;
    virtual void HideBusy() = 0;
    virtual void OpenAddress(const QString &AURL) = 0;
};

// Logs what it would have shown; answers No, Cancel and empty names.
class TProjectSilentUserInterface : public IProjectUserInterface
{
public:
    int YesNo(const QString &AText, const QString &ATitle) override;
    int YesNoCancel(const QString &AText, const QString &ATitle) override;
    void Ok(const QString &AText, const QString &ATitle) override;
    void OkWithLink(const QString &AText, const QString &, const QString &, const QString &ATitle) override;
    QString AskSaveFileName(const QList<TFileDialogFilter> &, const QString &, const QString &) override { return {}; }
    QString AskOpenFileName(const QList<TFileDialogFilter> &, const QString &) override { return {}; }
    TFileChangedAnswer AskFileChangedOnDisk(const QString &AText) override;
    void SubmitErrorReport(const QString &AMethod, const QString &AData) override;
    bool AskTemplateUpload(TBrimTemplateType, TTemplateUploadOptions &) override { return false; }
    void UploadTemplate(const QString &AZipPath, const TTemplateUploadOptions &, TTemplateUploadCallback) override;
    // The page's stored thumbnail, or a white image of the page's size.
    QImage PageImage(TBrimPage *APage) override;
    void ShowBusy(const QString &) override {}
    void HideBusy() override {}
    void OpenAddress(const QString &) override {}
};

// Message boxes, file dialogs and the shell, for the application.
class TProjectDesktopUserInterface : public TProjectSilentUserInterface
{
public:
    int YesNo(const QString &AText, const QString &ATitle) override;
    int YesNoCancel(const QString &AText, const QString &ATitle) override;
    void Ok(const QString &AText, const QString &ATitle) override;
    void OkWithLink(const QString &AText, const QString &ALinkText, const QString &AURL,
                    const QString &ATitle) override;
    QString AskSaveFileName(const QList<TFileDialogFilter> &AFilters, const QString &ADefaultExt,
                            const QString &AProposedName) override;
    QString AskOpenFileName(const QList<TFileDialogFilter> &AFilters, const QString &ADefaultExt) override;
    TFileChangedAnswer AskFileChangedOnDisk(const QString &AText) override;
    void OpenAddress(const QString &AURL) override;
};

// Null restores the silent form.
void RegisterProjectUserInterface(std::shared_ptr<IProjectUserInterface> AInterface);
IProjectUserInterface *ProjectUI();

// The address behind "View help" of the save error box.
QString ProjectSaveHelpAddress();
