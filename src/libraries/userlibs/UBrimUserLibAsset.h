#pragma once
// The signed-in user's component libraries on disk: the group of all
// libraries, one library and one library component. Every operation reads
// the XML file it needs, changes it and writes it back at once (a new file
// renamed over the old one).
#include "libraries/userlibs/UUserLibTypes.h"
#include "libs/vxlib/UBrimInterface.h"
#include "talvik/TalvikTypes.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TBrimUserLibGroup;
class TBrimUserLibAsset;
class TBrimUserLibComAsset;

struct TBrimUserLibInfo
{
    QString ID, Name, Description, Version, OwnerID, OwnerName, OwnerEmail;
    bool IsShared = false;
    int ShareCount = 0;
    bool IsMotified = false, IsShow = false, IsDeleted = false;
    QString LibID;
    bool IsNeedDownlaod = false, IsCloudDeleted = false, IsPublicLib = false, IsAddPublicLib = false;
    QString PreviewURL;
    bool IsThumbMotified = false;
    // In memory only, from the public list: the user's own library is public
    // on the service (it stays the owner's, editable and synced as such).
    bool IsOwnPublic = false;
};

struct TBrimComponentInfo
{
    QString ID, Name;
    bool IsDeleted = false;
    QDateTime CreateTime;
    int Owner = 0;
};

// One component as the search box sees it; the component owns it.
class TSearchEntry : public ISearchData
{
public:
    explicit TSearchEntry(TBrimUserLibComAsset *ACom) : FCom(ACom) {}
    QString GetMatchContent() override;
    QString GetDisplayName() override;
    QString GetKey() override { return QString(); }
    QImage GetBitmap() override;
    TBrimUserLibComAsset *GetCom() const { return FCom; }

private:
    TBrimUserLibComAsset *FCom;
};

class TBrimUserLibComAsset : public TCommonInterfaced
{
public:
    explicit TBrimUserLibComAsset(TBrimUserLibAsset *AssetLib);

    bool Load(const QString &AID);
    void Clear();
    bool CheckAsset() const;
    bool CheckPermission() const;
    // The component's XML for insertion: image paths point at copies in the
    // temp folder. Raises ETalvikError when the data file is gone.
    QString Data() const;

    TBrimComponentInfo &Info() { return FInfo; }
    const TBrimComponentInfo &Info() const { return FInfo; }
    TBrimUserLibAsset *Lib() const { return FLib; }
    const QImage &Thumb() const { return FThumb; }
    bool HasThumb() const { return FHasThumb; }
    std::shared_ptr<TSearchEntry> SearchEntry() const { return FSearchEntry; }
    QString DataFile() const;
    QString ThumbPath() const;

private:
    TBrimComponentInfo FInfo;
    std::shared_ptr<TSearchEntry> FSearchEntry;
    TBrimUserLibAsset *FLib;
    QImage FThumb;
    bool FHasThumb = false;
};

class TBrimUserLibAsset : public TCommonInterfaced
{
public:
    TBrimUserLibAsset(const QString &ALibID, TBrimUserLibGroup *AGroup);
    ~TBrimUserLibAsset() override;

    QString GetPath() const;
    QString GetIndexPath() const;
    QString GetThumbFile() const;
    QString GetUploadPatchPath() const;
    bool Load();
    bool ReLoad();
    void Clear();
    // Raises ETalvikError (EFileNotFoundError for an image that cannot be
    // copied); none when the library folder is gone.
    TBrimUserLibComAsset *Add(const TBrimUserLibComAssetEntry &AComAsset);
    bool Remove(TBrimUserLibComAsset *AComAsset);
    bool Rename(TBrimUserLibComAsset *AComAsset, const QString &AName);
    bool EditInfo(const QString &AName, const QString &ADescription);
    TBrimUserLibComAsset *FindComAsset(const QString &AGuid) const;
    int GetAvailableComCount() const;
    void Sort(TUserLibSortType ASortType);
    bool ShowLib(bool AIsShow);
    bool CheckUserLib() const;
    bool DeleteLib();
    bool CheckPermission() const;
    // Lets the user pick picture files (at most 100) and hands each to AProc.
    void ImportPictures(const std::function<void(const QString &)> &AProc);
    // The picture files the user picks; the open-file dialog unless replaced.
    static std::function<QStringList(QWidget *AOwner)> AskPictureFiles;
    void ReadInfo();
    bool MarkChanged();

    // Exchanges with the service (the caller holds the reply's values).
    // The whole library as an archive at APath; false (and no file) on failure.
    bool CompressLib(const QString &APath);
    bool AfterGetUserLibSyncInfoComplete(const QString &ANewIndex, const QStringList &ADeleteFileNames,
                                         const QStringList &AUploadFileNames);
    bool AfterUploadUserLibPatchComplete(const QString &ANewIndex);
    bool AfterDownloadUserLibPatch(const QByteArray &AStream);

    const QList<TBrimUserLibComAsset *> &AssetList() const { return FAssetList; }
    bool IsLoad() const { return FIsLoad; }
    TBrimUserLibGroup *Group() const { return FGroup; }
    TBrimUserLibInfo &Info() { return FInfo; }
    const TBrimUserLibInfo &Info() const { return FInfo; }

private:
    QList<TBrimUserLibComAsset *> FAssetList;
    bool FIsLoad = false;
    TBrimUserLibGroup *FGroup;
    TBrimUserLibInfo FInfo;
};

class TBrimUserLibGroup : public TCommonInterfaced
{
public:
    explicit TBrimUserLibGroup(bool AIsTestMode);
    ~TBrimUserLibGroup() override;

    void SetTestModeBrimData(const QString &APath) { FTestPath = APath; }
    QString GetPath() const;
    QString GetIndexPath() const;
    bool Load();
    bool BuildAssets() { return Load(); }
    void Clear();
    QString Add(const TBrimUserLibEntry &ALibEntry, const QString &ALibID);
    TBrimUserLibAsset *CreateLib(const QString &ALibName, const QString &ALibDescription);
    bool RemoveLib(TBrimUserLibAsset *AUserLib, bool AIsDeleteXmlNode);
    bool EditLibInfo(const QString &ALibGuid, const QString &AName, const QString &ADescription,
                     bool AIsThumbMotified);
    bool ShowLib(const QString &ALibGuid, bool AIsShow);
    bool GetLibShowState(const QString &ALibGuid) const;
    TBrimUserLibAsset *FindLib(const QString &ALibGuid) const;
    void Sort();
    // Marks the library changed in the user library index and in memory.
    bool MarkLibChanged(TBrimUserLibAsset *ALib);

    // The service's replies written into the libraries (False: nothing or not
    // everything could be stored).
    QString CompressLib(const QString &ALibGuid);
    bool AfterPublishComplete(const QString &ALibGuid, const QString &ALibID, const QString &ALibVersion);
    bool AfterUnpublishUserLibComplete(const QString &ALibGuid);
    bool AfterGetUserLibSyncInfoComplete(const QString &ALibGuid, const QString &AVersion, const QString &ANewIndex,
                                         const QStringList &ADeleteFileNames, const QStringList &AUploadFileNames);
    bool AfterUploadUserLibPatchComplete(const QString &ALibGuid, const QString &AVersion, const QString &ANewIndex);
    bool AfterDownloadUserLibComplete(const QString &ALibGuid, const QByteArray &AStream);
    bool AfterGetAllCloudUserLibInfoComplete(const QList<TBrimUserLibSyncInfo> &ALibInfoList);
    bool AfterCheckSyncInfo(const QString &ALibGuid, TUserLibCloudState AState);
    bool ReloadLib(const QString &ALibGuid);
    bool AfterGetAllPublicLibInfoComplete(const QList<TBrimPublicLibInfo> &ALibInfoList);
    bool AfterCheckLocalPublicLib(const QString &ALibGuid, TUserLibCloudState AState);
    bool AfterCheckDownloadPublicLibComplete(const QString &ALibGuid);
    bool AfterRemovePublicLibComplete(const QString &ALibGuid);

    // The number of accounts the service shares the library with, kept in
    // the library's record.
    bool AfterGetShareUsersComplete(const QString &ALibGuid, int ACount);

    // Library files. Export writes the library's own files as an archive
    // beside AFileName and renames it over AFileName when complete (an
    // existing file stays as it was on failure).
    bool ExportLib(const QString &ALibGuid, const QString &AFileName);
    // Asks for a library file and imports it as a new library; none when
    // cancelled or refused (a toast says why).
    TBrimUserLibAsset *ImportLib();
    // Imports one file: ".bkl" (exactly) as an export file, anything else as
    // an older library file. Refused files make no library; a library made
    // before a later failure is removed again. AHint gets the toast text.
    TBrimUserLibAsset *ImportLibFile(const QString &AFileName, const QString &AExt, QString *AHint = nullptr);
    // An export file: a library archive with "index.xml" (root "lib" whose
    // "id" holds "-") and "thumb.png"; the URL-decoded description.
    static bool CheckBklFile(const QString &AFileName, QString *ADescription = nullptr);
    // An older library file: "brimup.property" and XML files at its root only,
    // with a known "LibType".
    static bool CheckBkbFile(const QString &AFileName);
    static QString GetBkbLibType(const QString &AFileName);
    // The file the import asks for; the open-file dialog unless replaced.
    static std::function<QString(QWidget *AOwner)> AskLibFile;
    // The largest library file read.
    static constexpr qint64 MaxLibFileBytes = 64LL * 1024 * 1024;

    const QList<TBrimUserLibAsset *> &UserLibList() const { return FUserLibList; }
    const QList<TBrimUserLibAsset *> &ShowUserLibList() const { return FShowUserLibList; }
    TUserLibSortType LibSortType = stSortByLibTime;

private:
    void EnsureIndex() const;
    QList<TBrimUserLibAsset *> FUserLibList;
    QList<TBrimUserLibAsset *> FShowUserLibList;
    bool FIsTestMode;
    QString FTestPath;
};

// The current user's ID read as an integer (0 without one).
int UserLibCurrentOwner();
// The built-in library thumbnail.
QImage UserLibDefaultThumb();

// An archive from the service read whole: only "index.xml", "thumb.png",
// "{component ID}.xml", "thumbs/{component ID}.png" and "images/{plain name}"
// are taken; any other name, too many entries or too many bytes (as declared
// or as inflated) refuses the whole archive. False with the reason.
struct TUserLibArchiveEntry
{
    QString Name;
    QByteArray Bytes;
};
inline constexpr int UserLibArchiveMaxEntries = 5000;
inline constexpr qint64 UserLibArchiveMaxBytes = 256LL * 1024 * 1024;
bool IsUserLibArchiveEntryName(const QString &AName);
bool ReadUserLibArchive(const QByteArray &AStream, QList<TUserLibArchiveEntry> &AEntries, QString *AError = nullptr);

// Writes an XML file of the user libraries: a complete new file renamed over
// the old one. The hook lets tests make a write fail after part of it.
using TUserLibWriteFault = std::function<bool(const QString &APath)>;
void SetUserLibWriteFault(TUserLibWriteFault AFault);
