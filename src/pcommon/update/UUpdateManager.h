#pragma once
// The update check: asks the service for the newest version once shortly
// after the main window first shows and whenever the user asks, and offers a
// newer version in the update dialog. Nothing is downloaded or installed
// here: the dialog opens the download page in the browser.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;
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
    QList<TVersionEntity> VersionList;

    void Clear();
    // Reads a service answer: its "message" and the object "value" (or, from
    // a service that sends the usual envelope, "payload"). Raises
    // EConvertError when neither holds a version.
    void ParseWebSource(const QJsonObject &AReply);
};

// Compares dotted version numbers ("3.6.1.6"); missing parts count as 0.
// None when either text is not made of numbers and dots.
std::optional<int> CompareVersions(const QString &A, const QString &B);

// The "architecture" parameter of the check for a processor name of
// QSysInfo::currentCpuArchitecture.
QString UpdateArchitectureName(const QString &ACpuArchitecture);

class TUpdateManager : public QObject
{
    Q_OBJECT
public:
    // AMainForm parents the dialog and the failure alert.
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
    // Checks sent so far (tests).
    int CheckCount() const { return FCheckCount; }

signals:
    // After an answer or a failure has been handled.
    void CheckFinished();

private:
    void CheckUpdateRequest(bool IsLunchCheck);
    void HandleAnswer(const QJsonObject &AReply, bool IsLunchCheck);
    void HandleFailure(const QString &AText, bool IsLunchCheck);
    void ShowMajorVersionUpdate();

    QPointer<QWidget> FMainForm;
    TUpdateEntity FUpdateEntity;
    QPointer<QWidget> FUpdateForm;
    bool FEnable = true;
    int FCheckCount = 0;
};
