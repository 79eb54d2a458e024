#pragma once
// The stand-alone preview package: a copy of the program that opens straight
// into preview of one project. Windows and Linux packages are the program's
// executable with the icon library, the project name, its extension and the
// project appended, closed by a trailer of six 64-bit little-endian integers
// (the five lengths and the marker 1234567890). A Mac package is a prepared
// bundle with the project inside. At start-up the program checks its own
// executable for such a trailer and restores the project into a fresh folder.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TProjectManager;

struct TExportAppParams
{
    QString SavePath;              // target folder
    bool IsExportSelected = false; // only the selected pages
};

struct TAppRestoreParams
{
    QString PreviewDir;
    QString ProjectPath;
    QString IconLibPath;
    bool IsEmpty() const { return ProjectPath.isEmpty(); }
};

struct TExportAppOptions
{
    QString FilePath;
    bool IsExportWin = false;
    bool IsExportMac = false;
    bool IsExportLinux = false;
    bool IsAfterOpenFloder = false;
    bool IsShowControllerPanel = false;
    bool IsShowPreviewTools = false;
    bool IsOnlyExportSelected = false;
};

class IExportAppResource
{
public:
    virtual ~IExportAppResource() = default;
    // Writes the package into the target folder; the path of the package.
    virtual QString PackSource(TProjectManager *AProjectManager, const TExportAppParams &AParams) = 0;
    // Empty when the running program carries no project.
    virtual TAppRestoreParams ResotreSource() = 0;
    virtual bool GetIsPreview() = 0;
};

// The trailer that closes an executable package.
struct TAppPackageTrailer
{
    qint64 ExeSize = 0;
    qint64 IconLibSize = 0;
    qint64 NameSize = 0;
    qint64 ExtensionSize = 0;
    qint64 ProjectSize = 0;
    qint64 Key = 0;
    static constexpr qint64 Marker = 1234567890;
    static constexpr int Size = 48;
    static constexpr qint64 MaxNameSize = 1024;
    QByteArray ToBytes() const;
    static TAppPackageTrailer FromBytes(const QByteArray &ABytes);
};

// True when the file's last eight bytes are the marker.
bool HasAppPackageMarker(const QString &AFileName);
// Reads and checks the trailer: the lengths must add up to the file size and
// name a bounded project name and the extension bl or blt. False with a
// reason otherwise.
bool ReadAppPackageTrailer(const QString &AFileName, TAppPackageTrailer &ATrailer, QString *AReason = nullptr);
// Appends icon ZIP, name, extension, project and trailer to an executable
// file of size AExeSize. Raises on a write failure.
void AppendAppPackage(const QString &AExeFile, const QByteArray &AIconZip, const QString &AName,
                      const QString &AExtension, const QString &AProjectFile);
// Restores a package file into a new folder under APreviewRoot (ten random
// characters). Raises on damaged content; the folder is then removed.
TAppRestoreParams RestoreAppPackage(const QString &APackageFile, const QString &APreviewRoot);
// A project name made into a file name: no separators, no control or
// reserved characters, no leading dots, at most 120 characters.
QString AppPackageSafeName(const QString &AName);
// The contents of a folder as a ZIP archive (deflate).
QByteArray ZipFolderContents(const QString &AFolder);
// Extracts a ZIP archive's files under the folder: names leaving the folder,
// absolute names, links and entries over the size cap are refused (raises).
void ExtractZipConfined(const QByteArray &AZip, const QString &AFolder, qint64 AMaxTotal = 256ll * 1024 * 1024);

class TBrimExportWinAppResource : public IExportAppResource
{
public:
    QString PackSource(TProjectManager *AProjectManager, const TExportAppParams &AParams) override;
    TAppRestoreParams ResotreSource() override;
    bool GetIsPreview() override;
};

class TBrimExportMacAppResource : public IExportAppResource
{
public:
    QString PackSource(TProjectManager *AProjectManager, const TExportAppParams &AParams) override;
    TAppRestoreParams ResotreSource() override;
    bool GetIsPreview() override;
};

// This system's own package: "<name>-Linux.zip" holding the program's
// executable (mode 0755) with the same trailer as the Windows one.
class TBrimExportLinuxAppResource : public IExportAppResource
{
public:
    QString PackSource(TProjectManager *AProjectManager, const TExportAppParams &AParams) override;
    TAppRestoreParams ResotreSource() override;
    bool GetIsPreview() override;
};

class TBrimExportAppResource
{
public:
    TBrimExportAppResource();
    // The packer the start-up asks: the Linux one.
    IExportAppResource *Default() const { return FDefault; }
    IExportAppResource *Windows() const { return FWindows.get(); }
    IExportAppResource *Mac() const { return FMac.get(); }
    IExportAppResource *Linux() const { return FLinux.get(); }

    static QString GetWindowsTemplatePath(); // <dat>/WindowsApp.zip
    static QString GetMacTemplatePath();     // <dat>/MacApp.zip
    // The running executable; tests point it at a file of their own.
    static QString &ExecutablePath();
    // Where the templates are looked for instead of the dat folder (tests); empty: the dat folder.
    static QString &TemplateFolder();

private:
    std::unique_ptr<IExportAppResource> FWindows;
    std::unique_ptr<IExportAppResource> FMac;
    std::unique_ptr<IExportAppResource> FLinux;
    IExportAppResource *FDefault;
};

// What the start-up restored for this run (empty outside preview-app mode).
TAppRestoreParams &PreviewAppRestoreParams();
