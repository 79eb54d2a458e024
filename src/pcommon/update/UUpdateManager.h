#pragma once
// The update check: asks the service for the newest version once shortly
// after the main window first shows and whenever the user asks. At start-up,
// when the service allows it, the installer is prepared silently in the
// update folder and a small panel offers it (the minor update); otherwise
// the update dialog shows the release notes and downloads the installer (the
// major update). When the user decides to install, OnInstallNotify hands the
// installer's path to the main window.
#include "resources/UHttpUtilsEx.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TFrame_MinorVersionUpdate;
class TUpdateForm;

struct TVersionEntity
{
    QString Version;
    QDateTime UpdateTime; // UTC
    QString UpdateRecord; // the release notes, trimmed
};

class TUpdateEntity
{
public:
    QString Version;
    QString Message;
    QString DownloadURL;
    QString DownloadX64URL;
    bool IsAutoUpdate = false;
    QString DownloadWebURL;
    int Stars = 1; // 1 to 5
    QString MD5;
    // The installer's SHA-256 digest, published beside the MD5: what decides
    // whether a downloaded installer is handed to the system.
    QString SHA256;
    QList<TVersionEntity> VersionList;

    void Clear();
    // Reads a service answer: its "message" and the object "value" (or, from
    // a service that sends the usual envelope, "payload"). Raises
    // EConvertError when neither holds a version.
    void ParseWebSource(const QJsonObject &AReply);
    // The installer's file name: the part of DownloadURL after its last "/"
    // (without a query), reduced to a plain file name; empty when there is none.
    QString InstallerFileName() const;
};

// Compares dotted version numbers ("3.6.1.6"); missing parts count as 0.
// None when either text is not made of numbers and dots.
std::optional<int> CompareVersions(const QString &A, const QString &B);

// The "architecture" parameter of the check for a processor name of
// QSysInfo::currentCpuArchitecture.
QString UpdateArchitectureName(const QString &ACpuArchitecture);

// Lower-case hexadecimal digests of a file; empty when it cannot be read.
QString UpdateFileMD5(const QString &AFileName);
QString UpdateFileSHA256(const QString &AFileName);
// True when the file's SHA-256 digest is the given one (any letter case);
// false for an empty digest or an unreadable file.
bool UpdateFileMatchesSHA256(const QString &AFileName, const QString &ASHA256);

class TUpdateManager : public QObject
{
    Q_OBJECT
public:
    // AMainForm parents the dialog, the panel and the failure alert.
    explicit TUpdateManager(QWidget *AMainForm, QObject *AParent = nullptr);
    ~TUpdateManager() override;

    // Runs the check when enabled and either the user asked (IsLunchCheck
    // false) or the options allow the check at start-up.
    void CheckUpdate(bool IsLunchCheck);
    // CheckUpdate(true) once, ADelay milliseconds later.
    void CheckUpdateForDelay(int ADelay);

    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue) { FEnable = AValue; }
    const TUpdateEntity &UpdateEntity() const { return FUpdateEntity; }
    // The open update dialog, or none.
    TUpdateForm *UpdateForm() const;
    // The open minor-update panel, or none.
    TFrame_MinorVersionUpdate *MinorPanel() const;
    QString MinorVersionFilename() const { return FMinorVersionFilename; }
    // Checks sent so far (tests).
    int CheckCount() const { return FCheckCount; }
    // The update folder: "update" in the user data folder.
    static QString UpdateFolder();

    // The installer to run, with the SHA-256 digest the service published
    // for it (the main window checks it before handing the file over).
    std::function<void(const QString &AFileName, const QString &ASHA256)> OnInstallNotify;
    // How many instances of the program run (this one included); the
    // silent download waits while others run.
    std::function<int()> ProcessCount;
    // The Yes/No questions; Yes (or OK) answers true.
    std::function<bool(const QString &AText)> AskYesNo;
    // A message answered with OK.
    std::function<void(const QString &AText)> ShowError;

signals:
    // After an answer or a failure has been handled.
    void CheckFinished();
    // The silent download of a minor update has ended (it may have failed).
    void MinorDownloadFinished();

private:
    void CheckUpdateRequest(bool IsLunchCheck);
    void HandleAnswer(const QJsonObject &AReply, bool IsLunchCheck);
    void HandleFailure(const QString &AText, bool IsLunchCheck);
    void DoDownloadMinorVersionUpdateFile();
    void ShowMinorVersionUpdate();
    void DoImmediateUpdate();
    void ShowMajorVersionUpdate();
    bool Ask(const QString &AText) const;
    bool RaiseInstall(const QString &AFileName);

    QPointer<QWidget> FMainForm;
    TUpdateEntity FUpdateEntity;
    QPointer<TFileDownload> FDownloader;
    QString FMinorVersionFilename;
    QPointer<QWidget> FMinorPanel;
    QPointer<QWidget> FUpdateForm;
    bool FEnable = true;
    int FCheckCount = 0;
};
