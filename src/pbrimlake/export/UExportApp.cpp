/*
 * Packs a project into a stand-alone preview copy of the program and, inside such a copy, restores
 * the project at start-up. For Windows and Linux the runtime goes into a temporary file,
 * AppendAppPackage adds the other parts and the trailer, and the result is zipped.
 * RestoreAppPackage reads those parts back in the same order, so the two must change together. For
 * the Mac the project becomes an entry in a template ZIP, with no trailer. Packing reports failure
 * by exception, while a program without a project yields empty restore parameters. The executable
 * path, template folder and restored parameters are process-wide statics handed out by reference.
 */
#include "pbrimlake/export/UExportApp.h"

#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectFragment.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <sys/stat.h>
#include <zip.h>

namespace {

QString ExportAppText(TBrimMessageID AID, const char *AEnglish)
{
    // An empty entry in the message table falls back to the English text given at the call, so an
    // error is not shown blank.
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// The project's extension: "blt" for team projects.
QString ExportAppExtension(TProjectManager *AManager)
{
    return AManager->IsTeamProject() ? QStringLiteral("blt") : QStringLiteral("bl");
}

void ExportAppCheckProject(TProjectManager *AManager, const TExportAppParams &AParams)
{
    if (!AManager || AParams.SavePath.isEmpty())
        throw EAssertionFailed(QStringLiteral("A project and a target folder are needed."));
    // A whole-project export reads the project from its file on disk, so unsaved changes would be
    // left out. A project for which CanSaveAs() holds is refused without trying Save(); one for
    // which only CanSave() holds is saved here, and the export goes on if that succeeds.
    if (AManager->CanSaveAs() || (AManager->CanSave() && !AManager->Save()))
        throw EIngoreInfoError(
            ExportAppText(msgExportAppBeforeSave, "Please save the project before exporting."));
}

// Callers rely on this not returning: ExportAppZipOneFile uses the archive handle right after the
// check that calls it.
[[noreturn]] void ExportAppSaveError(const QString &APath)
{
    throw EIngoreInfoError(ExportAppText(msgExportAppSaveFileError, "Failed to save file. Please check if this "
                                                                     "file is opened in another program.") +
                           QStringLiteral("\n\n") + QDir::toNativeSeparators(APath));
}

// The project file to pack, in a unique temporary file (kept by ATemp): the
// selected pages as a fragment, or the project without its recycle bin.
QString ExportAppProjectSource(TProjectManager *AManager, const TExportAppParams &AParams, bool ARefresh,
                               QTemporaryFile &ATemp)
{
    // The path handed back belongs to ATemp, which deletes its file when destroyed, so the caller
    // must keep ATemp alive until the project has been read.
    QDir().mkpath(GetTempDir());
    if (AParams.IsExportSelected && ARefresh && AManager->Display())
        AManager->Display()->RefreshSelectedPages();
    ATemp.setFileTemplate(GetTempDir() + QStringLiteral("/selection-XXXXXX.") + ExportAppExtension(AManager));
    if (!ATemp.open())
        throw ETalvikError(QStringLiteral("Cannot create a temporary file in ") + GetTempDir());
    if (AParams.IsExportSelected) {
        // Opening the file served to reserve a unique name. It is closed again because the
        // fragment export writes to it by name.
        ATemp.close();
        AManager->Fragment()->ExportFragmentThrowError(ATemp.fileName());
        return ATemp.fileName();
    }
    const QByteArray bytes = ProjectBytesWithoutTrash(ReadProjectFile(AManager->FileName()));
    // Writes are buffered, so a full disk may show only at flush(); both results are checked
    // before the path is handed on.
    if (ATemp.write(bytes) != bytes.size() || !ATemp.flush())
        throw ETalvikError(QStringLiteral("Cannot write ") + ATemp.fileName());
    ATemp.close();
    return ATemp.fileName();
}

// Copies from the current position of both files, so callers must position them first. Blocks of
// at most 4 MiB avoid holding a whole executable in memory: 10 MiB goes over as 4, 4 and 2. A
// source that ends before ACount bytes raises instead of leaving a short copy, and a count of zero
// copies nothing.
void ExportAppCopyRange(QFile &ASource, QFile &ATarget, qint64 ACount)
{
    QByteArray buffer;
    while (ACount > 0) {
        buffer = ASource.read(std::min<qint64>(ACount, 4 << 20));
        if (buffer.isEmpty() || ATarget.write(buffer) != buffer.size())
            throw ETalvikError(QStringLiteral("Cannot copy ") + ASource.fileName());
        ACount -= buffer.size();
    }
}

// Writes one file into a new ZIP at APath as AEntry (deflate), optionally
// with Unix permissions. libzip writes aside and renames at close, so a
// failed write leaves no half-written archive.
void ExportAppZipOneFile(const QString &AZipPath, const QString &AEntry, const QString &AFile, int AUnixMode)
{
    int error = 0;
    // ZIP_TRUNCATE drops the entries of an archive already at this path, so a repeated export
    // replaces the package instead of adding to it.
    zip_t *za = zip_open(QFile::encodeName(AZipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        ExportAppSaveError(AZipPath);
    // libzip reads this file only in zip_close(), so AFile must stay in place until then. The
    // length -1 means up to the end of the file.
    zip_source_t *src = zip_source_file(za, QFile::encodeName(AFile).constData(), 0, -1);
    const QByteArray entry = AEntry.toUtf8();
    const zip_int64_t index = src ? zip_file_add(za, entry.constData(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        // zip_file_add() takes over the source only on success; after a failure it is still ours
        // to free.
        if (src)
            zip_source_free(src);
        zip_discard(za);
        ExportAppSaveError(AZipPath);
    }
    zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    // The Unix mode sits in the upper 16 bits of the attributes. For 0755, S_IFREG | 0755 is
    // 0x81ED, stored as 0x81ED0000, which lets unzipping bring back the execute bit. A mode of
    // zero leaves the attributes alone, as for the Windows package.
    if (AUnixMode)
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | AUnixMode) << 16);
    // A failed zip_close() leaves the handle allocated, so it has to be discarded here.
    if (zip_close(za) != 0) {
        zip_discard(za);
        ExportAppSaveError(AZipPath);
    }
}

QByteArray ExportAppReadZipEntry(const QString &AZipPath, const QString &AEntry)
{
    QFile f(AZipPath);
    if (!f.open(QIODevice::ReadOnly))
        throw ETalvikError(QStringLiteral("Cannot read ") + AZipPath);
    TBrimZipFile zipFile;
    zipFile.Open(f.readAll(), false);
    return zipFile.Read(AEntry);
}

// The whole executable-package build shared by Windows and Linux: the
// runtime bytes (AExeSource, its first AExeSize bytes) go to a unique
// temporary file that gets the rest appended and is zipped as AEntry.
QString ExportAppPackExecutable(TProjectManager *AManager, const TExportAppParams &AParams,
                                const std::function<void(QFile &)> &AWriteRuntime, const QString &AZipSuffix,
                                const QString &AEntrySuffix, int AUnixMode)
{
    // Both temporary files are used by path below and vanish when their objects leave scope, so
    // selection and demo must live until the ZIP has been written.
    QTemporaryFile selection;
    const QString project = ExportAppProjectSource(AManager, AParams, true, selection);
    QDir().mkpath(GetTempDir());
    QTemporaryFile demo(GetTempDir() + QStringLiteral("/demo-XXXXXX.tmp"));
    if (!demo.open())
        throw ETalvikError(QStringLiteral("Cannot create a temporary file in ") + GetTempDir());
    AWriteRuntime(demo);
    // AppendAppPackage reopens the file by name and takes its size as the length of the runtime,
    // so the runtime bytes must have left the buffer by then.
    demo.close();

    const QString icons = GetIconsDir();
    if (!QFileInfo(icons).isDir())
        throw ETalvikError(ExportAppText(msgAssetIconDirectoryNotExist, "Icon resource directory lost."));
    const QByteArray iconZip = ZipFolderContents(icons);
    if (iconZip.isEmpty())
        throw ETalvikError(QStringLiteral("zip icon lib error."));

    // One cleaned name serves the ZIP file, its entry and the name stored in the package. A
    // project "Plan" gives "Plan-Win.zip" holding "Plan.exe", or "Plan-Linux.zip" holding "Plan".
    const QString name = AppPackageSafeName(AManager->Name());
    AppendAppPackage(demo.fileName(), iconZip, name, ExportAppExtension(AManager), project);

    QDir().mkpath(AParams.SavePath);
    const QString zipPath = QDir(AParams.SavePath).filePath(name + AZipSuffix);
    ExportAppZipOneFile(zipPath, name + AEntrySuffix, demo.fileName(), AUnixMode);
    return zipPath;
}

bool ExportAppIsFolderFree(const QString &APath) { return !QFileInfo::exists(APath); }

// Only picks a name, drawing again while something exists under it. RestoreAppPackage creates the
// folder itself; the Mac restore merely reports the path.
QString ExportAppNewPreviewDir(const QString &ARoot)
{
    QString dir;
    do
        dir = QDir(ARoot).filePath(RandomString(10));
    while (!ExportAppIsFolderFree(dir));
    return dir;
}

} // namespace

// ---------------------------------------------------------------- trailer

QByteArray TAppPackageTrailer::ToBytes() const
{
    // The six 8-byte values fill the 48 uninitialised bytes exactly. Their order is the file
    // format: FromBytes must list the fields in the same order, and Key must stay last because
    // HasAppPackageMarker looks for it in the final 8 bytes.
    QByteArray out(Size, Qt::Uninitialized);
    const qint64 values[6] = {ExeSize, IconLibSize, NameSize, ExtensionSize, ProjectSize, Key};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<qint64>(values[i], out.data() + i * 8);
    return out;
}

// Input of any length other than 48 gives a trailer of zeros. Its Key differs from Marker, so
// ReadAppPackageTrailer refuses a short read without a check of its own.
TAppPackageTrailer TAppPackageTrailer::FromBytes(const QByteArray &ABytes)
{
    TAppPackageTrailer t;
    if (ABytes.size() != Size)
        return t;
    qint64 *fields[6] = {&t.ExeSize, &t.IconLibSize, &t.NameSize, &t.ExtensionSize, &t.ProjectSize, &t.Key};
    for (int i = 0; i < 6; ++i)
        *fields[i] = qFromLittleEndian<qint64>(ABytes.constData() + i * 8);
    return t;
}

// Looks at the marker alone, not at the lengths. GetIsPreview() can thus be true for a file that
// ReadAppPackageTrailer refuses; the restore then logs a warning and returns empty parameters.
bool HasAppPackageMarker(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 8 || !f.seek(f.size() - 8))
        return false;
    const QByteArray last = f.read(8);
    return last.size() == 8 && qFromLittleEndian<qint64>(last.constData()) == TAppPackageTrailer::Marker;
}

// ATrailer is assigned only after the last check, so the caller's value is unchanged when this
// returns false.
bool ReadAppPackageTrailer(const QString &AFileName, TAppPackageTrailer &ATrailer, QString *AReason)
{
    auto fail = [AReason](const char *AText) {
        if (AReason)
            *AReason = QString::fromUtf8(AText);
        return false;
    };
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail("cannot read the file");
    const qint64 size = f.size();
    if (size < TAppPackageTrailer::Size || !f.seek(size - TAppPackageTrailer::Size))
        return fail("too short");
    const TAppPackageTrailer t = TAppPackageTrailer::FromBytes(f.read(TAppPackageTrailer::Size));
    if (t.Key != TAppPackageTrailer::Marker)
        return fail("no marker");
    const qint64 parts[5] = {t.ExeSize, t.IconLibSize, t.NameSize, t.ExtensionSize, t.ProjectSize};
    qint64 sum = TAppPackageTrailer::Size;
    for (qint64 p : parts) {
        // Each length is held to 0..size before it is added, so a negative value cannot cancel out
        // one that is too large.
        if (p < 0 || p > size)
            return fail("a length out of range");
        sum += p;
    }
    // With 1000 bytes of executable, 200 of icons, 4 of name, 2 of extension and 300 of project,
    // the sum is 1506 + 48 = 1554, which must be the exact file size. A file that lost or gained
    // bytes ahead of its trailer fails here.
    if (sum != size)
        return fail("the lengths do not add up to the file size");
    if (t.NameSize < 1 || t.NameSize > TAppPackageTrailer::MaxNameSize)
        return fail("bad name length");
    // The lengths 2 and 3 are those of "bl" and "blt". An icon library of length zero passes these
    // checks, unlike an empty name or project.
    if (t.ExtensionSize < 2 || t.ExtensionSize > 3 || t.ProjectSize < 1)
        return fail("bad extension or project length");
    // The extension follows the first three parts, so with the lengths 1000, 200 and 4 it starts
    // at offset 1204.
    if (!f.seek(t.ExeSize + t.IconLibSize + t.NameSize))
        return fail("cannot seek");
    const QByteArray ext = f.read(t.ExtensionSize);
    if (ext != "bl" && ext != "blt")
        return fail("the extension is neither bl nor blt");
    ATrailer = t;
    return true;
}

void AppendAppPackage(const QString &AExeFile, const QByteArray &AIconZip, const QString &AName,
                      const QString &AExtension, const QString &AProjectFile)
{
    QFile exe(AExeFile);
    QFile project(AProjectFile);
    // ReadWrite keeps the runtime already in the file; WriteOnly alone would truncate it.
    if (!exe.open(QIODevice::ReadWrite) || !project.open(QIODevice::ReadOnly))
        throw ETalvikError(QStringLiteral("Cannot open the package parts."));
    TAppPackageTrailer t;
    // Must be taken before anything is appended: it is both the length of the runtime and the
    // offset at which RestoreAppPackage starts to read.
    t.ExeSize = exe.size();
    exe.seek(t.ExeSize);
    const QByteArray name = AName.toUtf8();
    const QByteArray ext = AExtension.toUtf8();
    t.IconLibSize = AIconZip.size();
    t.NameSize = name.size();
    t.ExtensionSize = ext.size();
    t.ProjectSize = project.size();
    t.Key = TAppPackageTrailer::Marker;
    // The parts have no separators between them; only this order and the lengths in the trailer
    // tell them apart. The chain stops at the first short write.
    bool ok = exe.write(AIconZip) == AIconZip.size() && exe.write(name) == name.size() && exe.write(ext) == ext.size();
    if (ok)
        ExportAppCopyRange(project, exe, t.ProjectSize);
    const QByteArray trailer = t.ToBytes();
    // The trailer goes last because readers find it by counting 48 bytes back from the end of the
    // file.
    ok = ok && exe.write(trailer) == trailer.size() && exe.flush();
    if (!ok)
        throw ETalvikError(QStringLiteral("Cannot write the package ") + AExeFile);
    Log()->Debug(QStringLiteral("Write ExeSource: %1").arg(t.ExeSize));
    Log()->Debug(QStringLiteral("Write IconLibSource: %1").arg(t.IconLibSize));
    Log()->Debug(QStringLiteral("Write ProjectSource: %1").arg(t.ProjectSize));
    Log()->Debug(QStringLiteral("Write ProjectFilename: %1").arg(t.NameSize));
    Log()->Debug(QStringLiteral("Write ProjectExtension: %1").arg(t.ExtensionSize));
    Log()->Debug(QStringLiteral("Write Key: %1").arg(t.Key));
}

// Used both when packing and when restoring. The result has at most 120 UTF-16 units, hence at
// most 360 bytes of UTF-8, which stays within MaxNameSize. For example, " ..a/b:c" is trimmed,
// becomes "..a_b_c" and ends as "a_b_c".
QString AppPackageSafeName(const QString &AName)
{
    QString out;
    for (QChar c : AName.trimmed()) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|' || c.unicode() == 0x7F)
            out += u'_';
        else
            out += c;
    }
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    // The cut can leave a space at the end, and removing dots can expose one at the front, so the
    // name is trimmed again. A name with nothing left, such as "...", becomes "project", since
    // ReadAppPackageTrailer refuses an empty one.
    out = out.left(120).trimmed();
    return out.isEmpty() ? QStringLiteral("project") : out;
}

QByteArray ZipFolderContents(const QString &AFolder)
{
    TBrimZipFile zipFile;
    zipFile.Open(QByteArray(), true);
    const QDir root(AFolder);
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // QFile would follow a link and pack the content of its target, which may lie outside the
        // folder.
        if (QFileInfo(path).isSymLink())
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw ETalvikError(QStringLiteral("zip icon lib error."));
        // Entry names are relative to the folder, as in "a/b.png", and use forward slashes on each
        // platform; ExtractZipConfined refuses backslashes.
        zipFile.Write(root.relativeFilePath(path), f.readAll());
    }
    return zipFile.Close();
}

// Entries are written one by one, so files ahead of a refused entry are already on disk when this
// raises. RestoreAppPackage deletes the whole folder in that case; another caller would have to
// clean up itself.
void ExtractZipConfined(const QByteArray &AZip, const QString &AFolder, qint64 AMaxTotal)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source borrows the bytes of AZip without copying or freeing them, so AZip must outlive
    // the archive.
    zip_source_t *src = zip_source_buffer_create(AZip.constData(), zip_uint64_t(AZip.size()), 0, &error);
    zip_t *za = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    if (!za) {
        // The archive owns the source only once it has been opened; until then it is freed here.
        if (src)
            zip_source_free(src);
        zip_error_fini(&error);
        throw ETalvikError(QStringLiteral("The icon library of the package is no ZIP archive."));
    }
    zip_error_fini(&error);
    // Releases the archive on every way out of the loop, including the throws. Discarding suits an
    // archive that was only read.
    struct TZipCloser
    {
        zip_t *Z;
        ~TZipCloser() { zip_discard(Z); }
    } closer{za};
    const QString root = QDir::cleanPath(QDir(AFolder).absolutePath());
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ETalvikError(QStringLiteral("A damaged entry in the icon library."));
        const QString name = QString::fromUtf8(st.name);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes);
        // The Unix mode is in the upper 16 bits, the same place where ExportAppZipOneFile puts it.
        const bool isLink = opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
        const QString target = QDir::cleanPath(root + u'/' + name);
        // The name is checked as text and the cleaned target as a path. The slash after root
        // matters: with the root "/p/icons", the target "/p/icons2/x" would otherwise match as a
        // prefix. A ".." part is refused even where the path would stay inside, as in "a/../b".
        if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':') ||
            name.split(u'/').contains(QStringLiteral("..")) || isLink || !target.startsWith(root + u'/'))
            throw ETalvikError(QStringLiteral("An entry of the icon library leaves its folder: ") + name);
        if (name.endsWith(u'/')) {
            QDir().mkpath(target);
            continue;
        }
        // Declared sizes are summed over the files and compared before a buffer is allocated, so
        // the cap covers the archive as a whole. With the default 256 MiB, the first of two 200
        // MiB files is written and the second raises.
        total += qint64(st.size);
        if (!(st.valid & ZIP_STAT_SIZE) || total > AMaxTotal)
            throw ETalvikError(QStringLiteral("The icon library of the package is too large."));
        zip_file_t *zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf)
            throw ETalvikError(QStringLiteral("A damaged entry in the icon library: ") + name);
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t read = st.size ? zip_fread(zf, data.data(), st.size) : 0;
        zip_fclose(zf);
        // zip_fread() gives -1 on an error and a smaller count when the data ends early; both
        // differ from the declared size. An empty file skips the read and passes with zero.
        if (read != zip_int64_t(st.size))
            throw ETalvikError(QStringLiteral("A damaged entry in the icon library: ") + name);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!WriteFileAtomic(target, data))
            throw ETalvikError(QStringLiteral("Cannot write ") + target);
    }
}

// Failure takes two forms. A trailer that does not fit is logged and gives empty parameters before
// a folder is created, while trouble after that raises.
TAppRestoreParams RestoreAppPackage(const QString &APackageFile, const QString &APreviewRoot)
{
    TAppRestoreParams result;
    TAppPackageTrailer t;
    QString reason;
    if (!ReadAppPackageTrailer(APackageFile, t, &reason)) {
        Log()->Warn(QStringLiteral("No project restored from the program file: ") + reason);
        return result;
    }
    const QString dir = ExportAppNewPreviewDir(APreviewRoot);
    if (!QDir().mkpath(dir))
        throw ETalvikError(QStringLiteral("Cannot create ") + dir);
    try {
        QFile f(APackageFile);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(t.ExeSize))
            throw ETalvikError(QStringLiteral("Cannot read ") + APackageFile);
        Log()->Debug(QStringLiteral("Extract ExeSource: %1").arg(t.ExeSize));
        Log()->Debug(QStringLiteral("Extract IconLibSource: %1").arg(t.IconLibSize));
        Log()->Debug(QStringLiteral("Extract ProjectSource: %1").arg(t.ProjectSize));
        Log()->Debug(QStringLiteral("Extract ProjectFilename: %1").arg(t.NameSize));
        Log()->Debug(QStringLiteral("Extract ProjectFileExtension: %1").arg(t.ExtensionSize));
        // The file is positioned once at ExeSize and then read straight through, so the icons,
        // name, extension and project must be read in exactly the order AppendAppPackage wrote
        // them.
        const QByteArray icons = f.read(t.IconLibSize);
        if (icons.size() != t.IconLibSize)
            throw ETalvikError(QStringLiteral("The package is cut short."));
        ExtractZipConfined(icons, dir + QStringLiteral("/icons"));
        // The stored name becomes part of a path, so it is cleaned again: a "/" in it turns into
        // "_" and the project file lands directly in dir.
        const QString name = AppPackageSafeName(QString::fromUtf8(f.read(t.NameSize)));
        const QString ext = QString::fromUtf8(f.read(t.ExtensionSize));
        const QString project = dir + u'/' + name + u'.' + ext;
        QFile out(project);
        if (!out.open(QIODevice::WriteOnly))
            throw ETalvikError(QStringLiteral("Cannot write ") + project);
        ExportAppCopyRange(f, out, t.ProjectSize);
        // The last buffered bytes go out here; a cut project is no preview.
        out.close();
        if (out.error() != QFileDevice::NoError)
            throw ETalvikError(QStringLiteral("Cannot write ") + project);
        result.PreviewDir = dir;
        result.ProjectPath = project;
        result.IconLibPath = dir;
        Log()->Debug(result.PreviewDir);
        Log()->Debug(result.ProjectPath);
        Log()->Debug(result.IconLibPath);
    } catch (...) {
        // f and out belong to the try block and are closed by now, which matters on Windows, where
        // an open file generally cannot be deleted.
        QDir(dir).removeRecursively();
        throw;
    }
    return result;
}

// ---------------------------------------------------------------- Windows

QString TBrimExportWinAppResource::PackSource(TProjectManager *AProjectManager, const TExportAppParams &AParams)
{
    ExportAppCheckProject(AProjectManager, AParams);
    const QString templ = TBrimExportAppResource::GetWindowsTemplatePath();
    if (!QFileInfo::exists(templ))
        throw ETalvikError(ExportAppText(msgExportAppTemplateFileMissing, "Template file cannot be found. Please "
                                                                          "reinstall Brimlake and try again."));
    return ExportAppPackExecutable(
        AProjectManager, AParams,
        [&templ](QFile &ADemo) {
            const QByteArray exe = ExportAppReadZipEntry(templ, QStringLiteral("Brimlake.exe"));
            if (ADemo.write(exe) != exe.size())
                throw ETalvikError(QStringLiteral("Cannot write ") + ADemo.fileName());
        },
        QStringLiteral("-Win.zip"), QStringLiteral(".exe"), 0);
}

TAppRestoreParams TBrimExportWinAppResource::ResotreSource()
{
    // Testing the marker first keeps an ordinary start free of the warning that RestoreAppPackage
    // would log.
    if (!GetIsPreview())
        return {};
    return RestoreAppPackage(TBrimExportAppResource::ExecutablePath(), GetPreviewDir());
}

bool TBrimExportWinAppResource::GetIsPreview() { return HasAppPackageMarker(TBrimExportAppResource::ExecutablePath()); }

// ---------------------------------------------------------------- Linux

QString TBrimExportLinuxAppResource::PackSource(TProjectManager *AProjectManager, const TExportAppParams &AParams)
{
    ExportAppCheckProject(AProjectManager, AParams);
    const QString exePath = TBrimExportAppResource::ExecutablePath();
    return ExportAppPackExecutable(
        AProjectManager, AParams,
        [&exePath](QFile &ADemo) {
            QFile exe(exePath);
            if (!exe.open(QIODevice::ReadOnly))
                throw ETalvikError(ExportAppText(msgExportAppTemplateFileMissing,
                                                 "Template file cannot be found. Please reinstall Brimlake and "
                                                 "try again."));
            // A package that packs again takes only its own program part.
            TAppPackageTrailer t;
            // An executable without a valid trailer is copied whole. From a package of 1554 bytes
            // with an ExeSize of 1000, only the first 1000 bytes are taken, so the old project is
            // not carried into the new package.
            const qint64 size = ReadAppPackageTrailer(exePath, t) ? t.ExeSize : exe.size();
            ExportAppCopyRange(exe, ADemo, size);
        },
        QStringLiteral("-Linux.zip"), QString(), 0755);
}

TAppRestoreParams TBrimExportLinuxAppResource::ResotreSource()
{
    if (!GetIsPreview())
        return {};
    return RestoreAppPackage(TBrimExportAppResource::ExecutablePath(), GetPreviewDir());
}

bool TBrimExportLinuxAppResource::GetIsPreview()
{
    return HasAppPackageMarker(TBrimExportAppResource::ExecutablePath());
}

// ---------------------------------------------------------------- Mac

QString TBrimExportMacAppResource::PackSource(TProjectManager *AProjectManager, const TExportAppParams &AParams)
{
    ExportAppCheckProject(AProjectManager, AParams);
    const QString templ = TBrimExportAppResource::GetMacTemplatePath();
    if (!QFileInfo::exists(templ))
        throw ETalvikError(ExportAppText(msgExportAppTemplateFileMissing, "Template file cannot be found. Please "
                                                                          "reinstall Brimlake and try again."));
    QTemporaryFile selection;
    // Passing false skips the refresh of the selected pages that the Windows and Linux packers ask
    // for.
    const QString project = ExportAppProjectSource(AProjectManager, AParams, false, selection);
    QFile projectFile(project);
    if (!projectFile.open(QIODevice::ReadOnly))
        throw ETalvikError(QStringLiteral("Cannot read ") + project);
    const QByteArray projectBytes = projectFile.readAll();

    QDir().mkpath(AParams.SavePath);
    const QString zipPath = QDir(AParams.SavePath).filePath(AppPackageSafeName(AProjectManager->Name()) +
                                                            QStringLiteral("-Mac.zip"));
    QFile templFile(templ);
    if (!templFile.open(QIODevice::ReadOnly))
        ExportAppSaveError(zipPath);
    TBrimZipFile zipFile;
    // The template is changed only in memory; its file was opened for reading and stays as it is
    // for the next export.
    zipFile.Open(templFile.readAll(), true);
    templFile.close();
    zipFile.Write(QStringLiteral("Brimlake.app/Contents/preview/demo.bl"), projectBytes);
    // Written beside the target and renamed over it.
    if (!WriteFileAtomic(zipPath, zipFile.Close()))
        ExportAppSaveError(zipPath);
    return zipPath;
}

// Copies nothing: ProjectPath points at the file beside the executable, and PreviewDir is a free
// name for a folder not yet created. The icons are the program's own, since a Mac package gets no
// icon library added. The paths are logged before the existence check, so they appear even when
// the result is empty.
TAppRestoreParams TBrimExportMacAppResource::ResotreSource()
{
    TAppRestoreParams r;
    r.PreviewDir = ExportAppNewPreviewDir(GetPreviewDir());
    r.ProjectPath = QCoreApplication::applicationDirPath() + QStringLiteral("/preview/demo.bl");
    r.IconLibPath = GetIconsDir();
    Log()->Debug(r.PreviewDir);
    Log()->Debug(r.ProjectPath);
    Log()->Debug(r.IconLibPath);
    if (!QFileInfo::exists(r.ProjectPath))
        return {};
    return r;
}

bool TBrimExportMacAppResource::GetIsPreview()
{
    // There is no trailer to look for here, so the presence of the project file decides. This path
    // must match the one in ResotreSource().
    return QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/preview/demo.bl"));
}

// ---------------------------------------------------------------- the resource

TBrimExportAppResource::TBrimExportAppResource()
    : FWindows(std::make_unique<TBrimExportWinAppResource>()), FMac(std::make_unique<TBrimExportMacAppResource>()),
      FLinux(std::make_unique<TBrimExportLinuxAppResource>()), FDefault(FLinux.get())
{
}

// A folder set through this reference applies to both templates from the next call on, because the
// path getters read it each time.
QString &TBrimExportAppResource::TemplateFolder()
{
    static QString folder;
    return folder;
}

QString TBrimExportAppResource::GetWindowsTemplatePath()
{
    return (TemplateFolder().isEmpty() ? GetDatDir() : TemplateFolder()) + QStringLiteral("/WindowsApp.zip");
}

QString TBrimExportAppResource::GetMacTemplatePath()
{
    return (TemplateFolder().isEmpty() ? GetDatDir() : TemplateFolder()) + QStringLiteral("/MacApp.zip");
}

QString &TBrimExportAppResource::ExecutablePath()
{
    static QString path = QCoreApplication::applicationFilePath();
    // applicationFilePath() is empty until a QCoreApplication exists, so a first call made too
    // early would leave the static empty for good. It is asked again while empty; a path set
    // through the reference is kept.
    if (path.isEmpty())
        path = QCoreApplication::applicationFilePath();
    return path;
}

TAppRestoreParams &PreviewAppRestoreParams()
{
    // Starts empty, so IsEmpty() holds until a caller stores a restore result through the
    // reference.
    static TAppRestoreParams params;
    return params;
}
