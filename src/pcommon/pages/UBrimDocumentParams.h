#pragma once
// The parameter objects of a project document, the enumerations the document
// model shares, and the interfaces through which a document reaches its
// storage, its prompts and its upgrade progress.
#include "libs/vxlib/USysUtils.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDateTime>
#include <QJsonObject>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The enumerations of the document model, with value names for the stored files.
namespace BrimDocumentEnums {
Q_NAMESPACE
enum TDocumentType { dtNormal, dtBackup, dtFragment };
Q_ENUM_NS(TDocumentType)
enum TDocumentOpenPlatform { opDesktop, opMobile };
Q_ENUM_NS(TDocumentOpenPlatform)
enum TDocumentOpenMode { omRead, omReadWrite };
Q_ENUM_NS(TDocumentOpenMode)
enum TBrimPageStatus { psWhite, psBlue, psGreen, psRed, psYellow, psGray };
Q_ENUM_NS(TBrimPageStatus)
enum TBackupMode { bmNormal, bmProjectCovert, bmAdjustment, bmSynchronize };
Q_ENUM_NS(TBackupMode)
enum TDocumentUpdateEventType { etDocumentUpgradeData, etDocumentReadData };
Q_ENUM_NS(TDocumentUpdateEventType)
enum TNodeDataType {
    ndtPageData,
    ndtMasterPageData,
    ndtModuleData,
    ndtMainModuleData,
    ndtMasterModuleData,
    ndtMainRecoveryModuleData
};
Q_ENUM_NS(TNodeDataType)
enum TPageDataManagementWorkerMode { wmAutoManagement, wmManualManagement };
Q_ENUM_NS(TPageDataManagementWorkerMode)
enum TBrimComLinkType { cltPageLink, cltComLink };
Q_ENUM_NS(TBrimComLinkType)
} // namespace BrimDocumentEnums
using namespace BrimDocumentEnums;

// The longest side of a page the editor makes (its page properties and its
// canvas stop there). Sizes read from files are held to it, so that no
// damaged or foreign file makes a page the editor cannot hold.
constexpr int MaxPageSide = 6000;
inline QSize BoundPageSize(const QSize &ASize)
{
    return QSize(std::clamp(ASize.width(), 0, MaxPageSide), std::clamp(ASize.height(), 0, MaxPageSide));
}

// A team member as the team workspace reports it.
struct TEnterpriseMemberInfo
{
    QString FEmail;
    QString FName;
    int FID = 0;
    QString FRole;

    // Fills the fields whose keys the member object holds ("id", "email",
    // "name", "role"); the role text is kept as sent.
    void CreateFrom(const QJsonObject &AJson);
};

// The lock record of a page in a team project; UserID 0 means unlocked. A
// node's record starts without a lock time.
struct TEnterprisePageLockInfo
{
    QString PageID;
    int UserID = 0;
    QString UserName;
    QString UserEmail;
    QDateTime LockTime;
};

// The outcome of a team request; Code 0 is success. The page locks of the
// editor tree come back with it, so it lives beside the lock record.
struct TEnterpriseCallBackInfo
{
    int Code = 0;
    QString ServerMessage;
};

class TBrimParamBase
{
public:
    virtual ~TBrimParamBase() = default;
};

class TBrimPageParam : public TBrimParamBase
{
public:
    QString Version;
    QString MinAllowVersion;

    void Assign(const TBrimPageParam *APageParam);
    bool IsEqual(const TBrimPageParam *APageParam) const;
};

class TBrimProjectParam : public TBrimParamBase
{
public:
    QString ID;
    QString Title;
    QString Version;
    QString MinAllowVersion;
    TBrimProjectType ProjectType = ptPersonalProject;
    TBrimProjectParams Params;
    QString Filename_2_2_8_version;

    void Assign(const TBrimProjectParam *AParam);
    bool IsEqual(const TBrimProjectParam *AProjectParam) const;
};

class TBrimColorParams : public TBrimParamBase
{
public:
    TBrimColorParams() = default;
    ~TBrimColorParams() override;
    TBrimColorParams(const TBrimColorParams &) = delete;
    TBrimColorParams &operator=(const TBrimColorParams &) = delete;

    QString Version() const { return FVersion; }
    void SetVersion(const QString &v) { FVersion = v; }
    // The list owns its colours.
    QList<TColorValue *> &FavoriteColors() { return FFavoriteColors; }
    const QList<TColorValue *> &FavoriteColors() const { return FFavoriteColors; }

    void Assign(const TBrimColorParams *AParams);
    bool IsEqual(const TBrimColorParams *AColorParams) const;
    void Clear();

private:
    QString FVersion;
    QList<TColorValue *> FFavoriteColors;
};

class TBrimPreviewParam : public TBrimParamBase
{
public:
    QString Version;
    std::function<void(TBrimPreviewParam *)> OnChange;

    bool IsDisplayLink() const { return FIsDisplayLink; }
    bool IsDisplayHoverLink() const { return FIsDisplayHoverLink; }
    bool IsDisplayRemark() const { return FIsDisplayRemark; }
    bool IsDisplayComment() const { return FIsDisplayComment; }
    quint32 BackgroundColor() const { return FBackgroundColor; }
    TShellDrawMode ShellDrawMode() const { return FShellDrawMode; }
    TShellOS ShellOS() const { return FShellOS; }
    bool IsShowControllerPanel() const { return FIsShowControllerPanel; }
    bool IsShowPreviewTools() const { return FIsShowPreviewTools; }

    void SetIsDisplayLink(bool v) { Change(FIsDisplayLink, v); }
    void SetIsDisplayHoverLink(bool v) { Change(FIsDisplayHoverLink, v); }
    void SetIsDisplayRemark(bool v) { Change(FIsDisplayRemark, v); }
    void SetIsDisplayComment(bool v) { Change(FIsDisplayComment, v); }
    void SetBackgroundColor(quint32 v) { Change(FBackgroundColor, v); }
    void SetShellDrawMode(TShellDrawMode v) { Change(FShellDrawMode, v); }
    void SetShellOS(TShellOS v) { Change(FShellOS, v); }
    void SetIsShowControllerPanel(bool v) { Change(FIsShowControllerPanel, v); }
    void SetIsShowPreviewTools(bool v) { Change(FIsShowPreviewTools, v); }

    // Copies the display fields without raising OnChange.
    void Assign(const TBrimPreviewParam *AParam);
    bool IsEqual(const TBrimPreviewParam *APreviewParam) const;

private:
    template <typename T> void Change(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        if (OnChange)
            OnChange(this);
    }

    bool FIsDisplayLink = false;
    bool FIsDisplayHoverLink = false;
    bool FIsDisplayRemark = false;
    bool FIsDisplayComment = false;
    quint32 FBackgroundColor = 0;
    TShellDrawMode FShellDrawMode = SmNormal;
    TShellOS FShellOS = SoIOS;
    bool FIsShowControllerPanel = false;
    bool FIsShowPreviewTools = false;
};

class TBrimEnterpriseParam : public TBrimParamBase
{
public:
    QString SyncID;
    int SyncVersion = 0;
    QList<TEnterpriseMemberInfo> MemberList;
    bool IsModified = false;
    int Author = 0;
    QDateTime CreateTime;
    bool IsProjectTileModified = false;

    bool HasMember(int AMemberID) const;
    QString GetAuthorName(int AMemberID) const;
};

// Persistent storage of one document: an archive of named entries.
class IDocumentStrategy
{
public:
    virtual ~IDocumentStrategy() = default;
    virtual void BeforeSave(QIODevice &AStream, TDocumentOpenMode OpenMode) = 0;
    virtual void AfterSave() = 0;
    virtual void LoadResource(const QString &APath, QIODevice &AStream) = 0;
    virtual void AddResource(const QString &APath, QIODevice &AStream) = 0;
    virtual void RemoveResource(const QString &APath) = 0;
    virtual bool IsExist(const QString &APath) = 0;
    virtual QStringList GetFileNames() = 0;
};

// In-memory entries of an open document; paths compared exactly.
class IDocumentDataStore
{
public:
    virtual ~IDocumentDataStore() = default;
    virtual bool IsExist(const QString &APath) = 0;
    virtual void LoadResource(const QString &APath, QIODevice &AStream) = 0;
    virtual void AddResource(const QString &APath, QIODevice &AStream) = 0;
    virtual void RemoveResource(const QString &APath) = 0;
};

// Prompts of the open-project sequence.
class IProjectAlert
{
public:
    virtual ~IProjectAlert() = default;
    virtual bool IsOpenProjectShowPrompt(const QString &Filename) = 0;
    virtual void ShowOpenPropInfo(const QString &Content) = 0;
    virtual void ShowOpenProgressPropInfo(const QString &AContent, int AProgress) = 0;
    virtual void HideOpenPropInfo() = 0;
    virtual void ShowProjectConvertAlert(const QString &AFilename) = 0;
    virtual void Alert(const QString &Content) = 0;
};

// Progress of a format upgrade.
class IDocumentUpdateNotify
{
public:
    virtual ~IDocumentUpdateNotify() = default;
    virtual void PrepareUpdate(bool IsMajorVersion) = 0;
    virtual void StartUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void ProgressUpdate(TDocumentUpdateEventType AEventType, int APrecent) = 0;
};

// (step code, total, current count)
using TDocumentUpdateProgressCallback = std::function<void(int, int, int)>;

// Convenience for callers that deal in byte arrays.
QByteArray DataStoreRead(IDocumentDataStore &store, const QString &path);
void DataStoreWrite(IDocumentDataStore &store, const QString &path, const QByteArray &bytes);
