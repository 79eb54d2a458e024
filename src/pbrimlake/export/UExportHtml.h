#pragma once
// The HTML package: an offline viewer of a project, made of the template
// "Html.zip" of the dat folder (sources in resources/html) with the viewer
// settings written into "js/config.js", the project's page documents, index,
// settings, thumbnails and images copied under "app/", and the page
// documents and the index also inlined into "index.html" as XML script
// elements, so that the viewer works from the local file system. The result
// is one ZIP named after the project, or a folder of that name.
#include "pbrimlake/export/UExportHtmlPlayer.h"
#include "resources/UHtmlOptions.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TProjectManager;

struct TExportHtmlOptions
{
    QString TargetFloder;
    bool IsOnlyExportSelected = false;
    bool IsCompressZip = true;
    bool IsOpenFloder = false;
    bool IsAddRuningExe = false;
    THtmlOptions RunCfg;
};

struct TExportHtmlParams
{
    TExportHtmlOptions HtmlOptions;
};

class IExportHtmlResource
{
public:
    virtual ~IExportHtmlResource() = default;
    // Writes the package; the path of the ZIP or folder written. Errors are
    // raised: an info error for an unsaved project or a target that cannot
    // be replaced, our error for a missing template, another error for a
    // broken template.
    virtual QString ExportSource(TProjectManager *AProjectManager, const TExportHtmlParams &AParams) = 0;
};

class TBrimExportHtmlResource;

class TBrimExportHtml : public IExportHtmlResource
{
public:
    explicit TBrimExportHtml(TBrimExportHtmlResource *AHtmlResource) : FHtmlResource(AHtmlResource) {}
    QString ExportSource(TProjectManager *AProjectManager, const TExportHtmlParams &AParams) override;

private:
    TBrimExportHtmlResource *FHtmlResource;
};

class TBrimExportHtmlResource
{
public:
    TBrimExportHtmlResource();
    IExportHtmlResource *Resource() const { return FResouce.get(); }
    static QString GetTemplatePath(); // <dat>/Html.zip
    // Where the template is looked for instead of the dat folder (tests); empty: the dat folder.
    static QString &TemplateFolder();

private:
    std::unique_ptr<IExportHtmlResource> FResouce;
};

// The package's file name without ".zip" (and the folder's name): the
// project name made into one safe file name.
QString HtmlPackageName(TProjectManager *AProjectManager);

// The package of the open project in memory, with these viewer settings
// (saved first; the same errors as ExportSource).
QByteArray BuildProjectHtmlPackage(TProjectManager *AProjectManager, const THtmlOptions &ARunCfg,
                                   bool AOnlySelected = false);

// The package built in memory from the template's bytes and the project
// file's bytes; raises on a broken template or a damaged project file. An
// icon that is no readable picture leaves the template's logo. AExtra are
// further members (the player's pictures and manifest), written last.
QByteArray BuildHtmlPackage(const QByteArray &ATemplate, const QByteArray &AProject, const QString &AConfigJson,
                            const QString &ABrowserIcon, const THtmlPlayerMembers &AExtra = {});

// The reversible escape of a document inlined into a script element (undone
// by js/data.js): "<#" -> "<##", "</script" (any case) -> "<#/script",
// "<!--" -> "<#!--", CR -> "<#r", NUL -> "<#0".
QString EscapeHtmlInlineDocument(const QString &AText);
// <script id='ID' type='application/xml'>escaped text</script>, the ID
// written with character references for &, <, >, ' and ".
QString HtmlInlineScriptElement(const QString &AID, const QString &ADocument);
// A project member copied into the package: "Main.blk", or one file directly
// in BBX, Config, the thumbnail or the image folder, without separators,
// "..", backslashes or control characters in its name.
bool IsHtmlPackageProjectMember(const QString &AName);
// A relative member name that stays inside the folder it is extracted to.
bool IsSafeHtmlPackageMemberName(const QString &AName);
// The text shown when the package cannot be written, by the system error:
// EACCES, EPERM: no permission; EBUSY, ETXTBSY: the file is in use; else
// the general export failure.
QString HtmlPackageSaveErrorText(int AErrno);
// Writes the bytes beside the path and renames them over it; a read-only
// target is kept. Raises EIngoreInfoError with HtmlPackageSaveErrorText.
void SaveHtmlPackageFile(const QString &APath, const QByteArray &ABytes);
// Writes every member of the package under the folder (created when
// missing); raises when a name or a link would lead outside it.
void ExtractHtmlPackage(const QByteArray &APackage, const QString &AFolder);
