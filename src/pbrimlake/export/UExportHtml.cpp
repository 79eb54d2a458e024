/*
 * Turns an open project into one ZIP held in memory: a viewer template with the settings, page
 * documents and player members written into it. ExportSource is the way in. It has
 * BuildProjectHtmlPackage save the project, read its bytes and the template's, and hand both to
 * BuildHtmlPackage, then stores the result as one file or unpacks it into a folder. The target
 * folder is touched only after the package is complete, so a broken template or damaged project
 * leaves it as it was. Member names pass through shared name checks before they are used as paths.
 */
#include "pbrimlake/export/UExportHtml.h"

#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/UExportApp.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocumentReader.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectFragment.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The template must carry both markers: this one in index.html, where the inlined documents go,
// and the next in js/config.js, where the settings go. BuildHtmlPackage refuses a template that
// lacks either.
const QString ExportHtmlDataMarker = QStringLiteral("<!-- DATA -->");
const QString ExportHtmlConfigMarker = QStringLiteral("<!-- CONFIG -->");
const QString ExportHtmlIndexMember = QStringLiteral("index.html");
const QString ExportHtmlConfigMember = QStringLiteral("js/config.js");
const QString ExportHtmlLogoMember = QStringLiteral("assets/logo.png");

// The message table comes first; the English text stands in when its entry is empty, so the user
// is not shown a blank error.
QString ExportHtmlText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// UTF-8 text with a leading byte order mark kept, so that a document
// comes back byte for byte.
QString ExportHtmlDecode(const QByteArray &ABytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(ABytes);
}

[[noreturn]] void ExportHtmlBrokenTemplate(const QString &AWhy)
{
    // Not one of our user texts: the general failure text is shown and the
    // reason goes into the error report.
    throw EInOutError(QStringLiteral("The HTML template is broken: ") + AWhy);
}

// Tests one path part, not a path: separators and colons are refused, so the name cannot climb,
// start at a root or name a drive. Only the exact names "." and ".." are refused for their dots,
// so "a..b" passes.
bool ExportHtmlIsFlatName(QStringView AName)
{
    if (AName.isEmpty() || AName == u"." || AName == u"..")
        return false;
    for (QChar c : AName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'/' || c == u'\\' || c == u':')
            return false;
    return true;
}

// The member's name in the package, or empty when it is not taken.
QString ExportHtmlPackageName(const QString &AMember)
{
    if (AMember == BrimMainIndexEntry)
        return QStringLiteral("app/Main.xml");
    // Page documents change their ending: "BBX/p1.bbx" becomes "app/BBX/p1.xml". Other members
    // keep their name below "app/". The choice of members is made beforehand by
    // IsHtmlPackageProjectMember.
    if (AMember.endsWith(QLatin1String(".bbx")))
        return QStringLiteral("app/") + AMember.chopped(4) + QStringLiteral(".xml");
    return QStringLiteral("app/") + AMember;
}

// The project file to export: the selected pages as a fragment in a unique
// temporary file (kept by ATemp), or the project's own file; either without
// its recycle bin.
QByteArray ExportHtmlProjectBytes(TProjectManager *AManager, bool ASelection, QTemporaryFile &ATemp)
{
    // The project's own file is read from disk, so BuildProjectHtmlPackage has to save unsaved
    // changes before it calls this.
    QString path = AManager->FileName();
    if (ASelection) {
        QDir().mkpath(GetTempDir());
        if (AManager->Display())
            AManager->Display()->RefreshSelectedPages();
        ATemp.setFileTemplate(GetTempDir() + QStringLiteral("/html-selection-XXXXXX.bl"));
        if (!ATemp.open())
            throw ETalvikError(QStringLiteral("Cannot create a temporary file in ") + GetTempDir());
        // Closing keeps the file and its unique name, so the fragment can be written to it by
        // name. The file is deleted when the caller's QTemporaryFile goes out of scope; by then
        // its bytes have been read.
        ATemp.close();
        AManager->Fragment()->ExportFragmentThrowError(ATemp.fileName());
        path = ATemp.fileName();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ETalvikError(QStringLiteral("Cannot read ") + QDir::toNativeSeparators(path));
    return ProjectBytesWithoutTrash(f.readAll());
}

// Re-encodes the picture as PNG whatever format it came in, because it replaces a member named
// logo.png. An empty result means that the template's logo stays; a bad icon is logged and does
// not stop the export.
QByteArray ExportHtmlIconBytes(const QString &AFile)
{
    if (AFile.isEmpty())
        return {};
    if (!QFileInfo(AFile).isFile()) {
        Log()->Warn(QStringLiteral("The browser icon is missing, the template's logo stays: ") + AFile);
        return {};
    }
    QImageReader reader(AFile);
    const QImage image = reader.read();
    if (image.isNull()) {
        Log()->Warn(QStringLiteral("The browser icon is no picture, the template's logo stays: ") + AFile);
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The path and the system's reason go to the log, while the user gets only the text chosen for the
// error code. The code is passed by value, so the logging calls cannot change it before that text
// is picked.
[[noreturn]] void ExportHtmlSaveFailed(int AErrno, const QString &APath)
{
    Log()->Warn(QStringLiteral("Cannot write the HTML package %1: %2")
                    .arg(APath, QString::fromLocal8Bit(std::strerror(AErrno))));
    throw EIngoreInfoError(HtmlPackageSaveErrorText(AErrno));
}

void ExportHtmlMakeFolder(const QString &AFolder)
{
    // Cleared first, so that an old code from an earlier call is not reported as the reason. If
    // the failure sets no code, ENOTDIR is used.
    errno = 0;
    if (!QDir().mkpath(AFolder) || !QFileInfo(AFolder).isDir())
        ExportHtmlSaveFailed(errno ? errno : ENOTDIR, AFolder);
}

} // namespace

// ---------------------------------------------------------------- pieces

QString EscapeHtmlInlineDocument(const QString &AText)
{
    QString out;
    out.reserve(AText.size() + 16);
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        // An HTML parser turns CR into LF, so a bare CR would not survive the inlining.
        if (c == u'\r') {
            out += QLatin1String("<#r");
            continue;
        }
        // An HTML parser does not keep NUL in script text but puts a replacement character there.
        if (c.unicode() == 0) {
            out += QLatin1String("<#0");
            continue;
        }
        // A "<" that ends the text has nothing after it to form a sequence with and is copied as
        // it is.
        if (c == u'<' && i + 1 < n) {
            const QChar d = AText.at(i + 1);
            // "</script" would end the element early, and "<!--" can make the parser pass over the
            // real end tag. "<#" itself is escaped to keep the coding reversible: a literal "<#r"
            // becomes "<##r" and cannot be taken for a CR.
            const bool escape =
                d == u'#' ||
                (d == u'/' && QStringView(AText).mid(i + 2, 6).compare(u"script", Qt::CaseInsensitive) == 0) ||
                (d == u'!' && QStringView(AText).mid(i + 2, 2) == u"--");
            if (escape) {
                // Only the two characters looked at are consumed; the rest is copied by the loop,
                // so "</SCRIPT>" becomes "<#/SCRIPT>" with its case kept.
                out += QLatin1String("<#");
                out += d;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString HtmlInlineScriptElement(const QString &AID, const QString &ADocument)
{
    QString id = AID.toHtmlEscaped(); // &, <, > and "
    // The attribute is written in single quotes, which toHtmlEscaped leaves alone.
    id.replace(u'\'', QLatin1String("&#39;"));
    // Both values go into one arg call, which fills the places in a single pass. With chained
    // calls, a "%2" inside the ID would be taken for a place to fill.
    return QStringLiteral("<script id='%1' type='application/xml'>%2</script>")
        .arg(id, EscapeHtmlInlineDocument(ADocument));
}

bool IsHtmlPackageProjectMember(const QString &AName)
{
    if (AName == BrimMainIndexEntry)
        return true;
    const qsizetype slash = AName.indexOf(u'/');
    if (slash < 0)
        return false;
    const QStringView folder = QStringView(AName).left(slash);
    if (folder != u"BBX" && folder != u"Config" && folder != BrimThumbFolder && folder != BrimImageFolder)
        return false;
    // Everything after the first slash must be one flat name, so "BBX/p1.bbx" is taken, while
    // "BBX/sub/p1.bbx" and the folder entry "BBX/" are not.
    return ExportHtmlIsFlatName(QStringView(AName).mid(slash + 1));
}

bool IsSafeHtmlPackageMemberName(const QString &AName)
{
    if (AName.isEmpty() || AName.startsWith(u'/') || AName.endsWith(u'/'))
        return false;
    // The split keeps empty parts, so "a//b" fails on its middle part, as "js/../x" fails on "..".
    for (QStringView part : QStringView(AName).split(u'/'))
        if (!ExportHtmlIsFlatName(part))
            return false;
    return true;
}

QString HtmlPackageSaveErrorText(int AErrno)
{
    switch (AErrno) {
    case EACCES:
    case EPERM:
        return ExportHtmlText(msgExportHtmlFailByByPermission,
                              "File cannot be overwritten because you don't have enough permission.");
    case EBUSY:
    case ETXTBSY:
        return ExportHtmlText(msgExportHtmlFailByByFileIsOccupied,
                              "Failed to overwrite file. Please check if this file is opened in another program.");
    // EISDIR, ENOTDIR and EIO, which the writers here pass when they have no better code, also end
    // in this text.
    default:
        return ExportHtmlText(msgExportFail, "Export failed.");
    }
}

void SaveHtmlPackageFile(const QString &APath, const QByteArray &ABytes)
{
    const QByteArray path = QFile::encodeName(APath);
    struct stat existing;
    const bool exists = ::stat(path.constData(), &existing) == 0;
    // A target the user may not write stays as it is, even where the
    // folder would let us replace it.
    if (exists && ::access(path.constData(), W_OK) != 0)
        ExportHtmlSaveFailed(errno, APath);
    // A file cannot be renamed over a folder, so this is reported before anything is written.
    if (exists && S_ISDIR(existing.st_mode))
        ExportHtmlSaveFailed(EISDIR, APath);
    TFileWriteError error;
    if (!WriteFileAtomic(APath, ABytes, error))
        ExportHtmlSaveFailed(error.Code ? error.Code : EIO, APath);
}

void ExtractHtmlPackage(const QByteArray &APackage, const QString &AFolder)
{
    TBrimZipFile package;
    package.Open(APackage, false);
    ExportHtmlMakeFolder(AFolder);
    // Resolved only after the folder has been made, because the canonical path of a missing folder
    // is empty. The link test below compares against this path.
    const QString root = QFileInfo(AFolder).canonicalFilePath();
    for (const QString &name : package.FileNames()) {
        // Folder entries are not needed: each file's folder is made from its own name.
        if (name.endsWith(u'/'))
            continue;
        if (!IsSafeHtmlPackageMemberName(name))
            throw EInOutError(QStringLiteral("A member of the HTML package leaves its folder: ") + name);
        const QString target = root + u'/' + name;
        const QString folder = QFileInfo(target).absolutePath();
        QDir().mkpath(folder);
        // A link inside the target folder must not lead the files elsewhere.
        const QString real = QFileInfo(folder).canonicalFilePath();
        // The added slash keeps a sibling out: with the root "/out/site", "/out/site2" does not
        // count as inside. If the folder could not be made, its canonical path is empty and the
        // export stops here too.
        if (real != root && !real.startsWith(root + u'/'))
            throw EInOutError(QStringLiteral("A folder of the HTML package leads outside its target: ") + name);
        // A link in the file's place is removed, so that the bytes land in this folder and not
        // where the link points.
        if (QFileInfo(target).isSymLink())
            QFile::remove(target);
        TAtomicSaveFile out(target);
        const QByteArray bytes = package.Read(name);
        // A short write or a failed commit counts as a failure, just as a failed open does.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            ExportHtmlSaveFailed(out.WriteError().Code ? out.WriteError().Code : EIO, target);
    }
}

// The template is checked in full before anything is written into it. After that come the
// settings, the project's members, the finished index page, the icon and the extra members.
QByteArray BuildHtmlPackage(const QByteArray &ATemplate, const QByteArray &AProject, const QString &AConfigJson,
                            const QString &ABrowserIcon, const THtmlPlayerMembers &AExtra)
{
    TBrimZipFile package;
    try {
        package.Open(ATemplate, true);
    } catch (const EBrimError &e) {
        // An unreadable template ZIP is reported as a broken template. Errors from opening the
        // project's bytes further down are not converted.
        ExportHtmlBrokenTemplate(e.Message());
    }
    for (const QString &name : package.FileNames())
        if (!name.endsWith(u'/') && !IsSafeHtmlPackageMemberName(name))
            ExportHtmlBrokenTemplate(QStringLiteral("a member leaves the package's folder: ") + name);
    for (const QString &member : {ExportHtmlIndexMember, ExportHtmlConfigMember})
        if (!package.IsExist(member))
            ExportHtmlBrokenTemplate(member + QStringLiteral(" is missing"));

    QString config = QString::fromUtf8(package.Read(ExportHtmlConfigMember));
    if (!config.contains(ExportHtmlConfigMarker))
        ExportHtmlBrokenTemplate(ExportHtmlConfigMember + QStringLiteral(" has no marker ") + ExportHtmlConfigMarker);
    const QString index = QString::fromUtf8(package.Read(ExportHtmlIndexMember));
    const qsizetype marker = index.indexOf(ExportHtmlDataMarker);
    if (marker < 0)
        ExportHtmlBrokenTemplate(ExportHtmlIndexMember + QStringLiteral(" has no marker ") + ExportHtmlDataMarker);
    // arg does not scan the text it inserts, so percent signs in the settings stay as they are.
    config.replace(ExportHtmlConfigMarker, QStringLiteral("window.config=%1").arg(AConfigJson));
    package.Write(ExportHtmlConfigMember, config.toUtf8());

    TBrimZipFile project;
    project.Open(AProject, false);
    // Names are looked up without regard to case: a taken member must be the
    // only one of its name, or another member's bytes would be copied.
    const QStringList members = project.FileNames();
    // Counts each name in folded form over the whole project, skipped members included:
    // "BBX/a.bbx" and "BBX/A.bbx" both get the count 2.
    QHash<QString, int> folded;
    for (const QString &member : members)
        ++folded[TBrimZipFile::FoldName(member)];
    // The page is put together as the text before the marker, one script element per document in
    // the project's member order, then the text after the marker.
    QString html = index.left(marker);
    for (const QString &member : members) {
        if (!IsHtmlPackageProjectMember(member)) {
            if (!member.endsWith(u'/'))
                Log()->Debug(QStringLiteral("Not in the HTML package: ") + member);
            continue;
        }
        // Tested only for members that are taken, so a double name among the skipped ones does not
        // stop the export.
        if (folded.value(TBrimZipFile::FoldName(member)) > 1)
            throw ETalvikError(QStringLiteral("The project file is damaged: it holds more than one member named ") +
                               member + u'.');
        const QByteArray bytes = project.Read(member);
        package.Write(ExportHtmlPackageName(member), bytes);
        // The index and the page documents are also inlined, the index under the ID "main".
        // Settings, thumbnails and images are only copied under "app/".
        if (member == BrimMainIndexEntry) {
            html += HtmlInlineScriptElement(QStringLiteral("main"), ExportHtmlDecode(bytes));
        } else if (member.startsWith(QLatin1String("BBX/")) && member.endsWith(QLatin1String(".bbx"))) {
            // Takes off the folder and the ending: "BBX/p1.bbx" gives the ID "p1".
            const QString id = member.mid(4).chopped(4);
            html += HtmlInlineScriptElement(id, ExportHtmlDecode(bytes));
        }
    }
    html += index.mid(marker + ExportHtmlDataMarker.size());
    package.Write(ExportHtmlIndexMember, html.toUtf8());

    const QByteArray icon = ExportHtmlIconBytes(ABrowserIcon);
    if (!icon.isEmpty())
        package.Write(ExportHtmlLogoMember, icon);
    // An extra member whose name fails the check is left out without an error, whereas such a name
    // in the template stops the export.
    for (const auto &member : AExtra)
        if (IsSafeHtmlPackageMemberName(member.first))
            package.Write(member.first, member.second);
    return package.Close();
}

QString HtmlPackageName(TProjectManager *AProjectManager) { return AppPackageSafeName(AProjectManager->Name()); }

// ---------------------------------------------------------------- the writer

QByteArray BuildProjectHtmlPackage(TProjectManager *AProjectManager, const THtmlOptions &ARunCfg,
                                   bool AOnlySelected)
{
    if (!AProjectManager)
        throw EAssertionFailed(QStringLiteral("A project is needed."));
    // Save runs only when CanSaveAs is false and CanSave is true. A project for which CanSaveAs
    // holds is refused without trying, and a failed Save gives the same message.
    if (AProjectManager->CanSaveAs() || (AProjectManager->CanSave() && !AProjectManager->Save()))
        throw EIngoreInfoError(
            ExportHtmlText(msgExportAppBeforeSave, "Please save the project before exporting."));
    const QString templ = TBrimExportHtmlResource::GetTemplatePath();
    QFile templFile(templ);
    if (!QFileInfo(templ).isFile() || !templFile.open(QIODevice::ReadOnly))
        throw ETalvikError(ExportHtmlText(msgExportAppTemplateFileMissing,
                                          "Template file cannot be found. Please reinstall Brimlake and try again."));
    const QByteArray templateBytes = templFile.readAll();
    // Declared here so that the temporary file outlives the call that fills it; it stays unused
    // when the whole project is exported.
    QTemporaryFile selection;
    const QByteArray project = ExportHtmlProjectBytes(AProjectManager, AOnlySelected, selection);
    // The player shows every component as our renderer draws it.
    // Pages sit in the device the settings name, drawn as the preview draws it.
    const THtmlPlayerMembers player = THtmlPlayerExport::BuildFromProject(
        project, AProjectManager->Name(),
        THtmlPlayerExport::ShellOf(ARunCfg.ShellOS, GetAppOption()->Preview.PreviewShellDrawMode));
    // The player members were built from the same project bytes that are packed here, so with a
    // selection both cover the same pages.
    return BuildHtmlPackage(templateBytes, project, ARunCfg.ToJSONString(), ARunCfg.BrowserIcon, player);
}

// Returns the path of what was written: for a project whose file name comes out as "Shop", either
// "Shop.zip" or the folder "Shop" inside the target folder.
QString TBrimExportHtml::ExportSource(TProjectManager *AProjectManager, const TExportHtmlParams &AParams)
{
    const TExportHtmlOptions &o = AParams.HtmlOptions;
    if (!AProjectManager || o.TargetFloder.isEmpty())
        throw EAssertionFailed(QStringLiteral("A project and a target folder are needed."));
    const QByteArray package = BuildProjectHtmlPackage(AProjectManager, o.RunCfg, o.IsOnlyExportSelected);

    // Nothing is written to the target folder before this point.
    const QString name = HtmlPackageName(AProjectManager);
    ExportHtmlMakeFolder(o.TargetFloder);
    if (o.IsCompressZip) {
        const QString zipPath = QDir(o.TargetFloder).filePath(name + QStringLiteral(".zip"));
        SaveHtmlPackageFile(zipPath, package);
        return zipPath;
    }
    const QString folder = QDir(o.TargetFloder).filePath(name);
    ExtractHtmlPackage(package, folder);
    return folder;
}

// ---------------------------------------------------------------- the resource

TBrimExportHtmlResource::TBrimExportHtmlResource() : FResouce(std::make_unique<TBrimExportHtml>(this)) {}

QString &TBrimExportHtmlResource::TemplateFolder()
{
    // One value for the whole process, handed out by reference: assigning to it redirects each
    // later GetTemplatePath call until it is emptied again.
    static QString folder;
    return folder;
}

QString TBrimExportHtmlResource::GetTemplatePath()
{
    return (TemplateFolder().isEmpty() ? GetDatDir() : TemplateFolder()) + QStringLiteral("/Html.zip");
}
