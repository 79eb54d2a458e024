#pragma once
// Component style libraries of the signed-in user: styles (captured property
// values of one component type with a thumbnail), libraries of styles and
// the libraries index, with their folders, XML files and ZIP archives.
//
// IDs read from files, archives or service replies name files and folders
// only when they are GUID-shaped; every XML file is written as a new file
// renamed over the old one.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <pugixml.hpp>

class TStyleLibrary;

enum TLibSyncType { lsNew, lsDel, lsSync, lsNone };
enum TComStyleLibraryActionType { atLoadLibrarys, atAddLibrary, atChangeLibrary, atSwitchLibrary, atAddStyle, atRemoveStyle };
using TStyleLibraryChangeEvent = std::function<void(void *Sender, TComStyleLibraryActionType AActionType)>;

// True for GUID text without braces (the only IDs that name files or folders).
bool IsStyleGuid(const QString &AID);
// A new GUID text without braces, upper case.
QString NewStyleGuid();
// The one fixed "createtime" format; unreadable text reads as the current time.
QString StyleTimeToText(const QDateTime &ATime);
QDateTime StyleTimeFromText(const QString &AText);
// The style folder of a user: "comStyleLibrarys" of the user data folder plus
// the MIME Base64 text of the e-mail (line breaks removed, so one folder).
QString StyleUserFolder(const QString &AEmail);

class TStyleProp
{
public:
    TStyleProp() = default;
    TStyleProp(QString AName, QString AValue) : FPropValue(std::move(AValue)), FPropName(std::move(AName)) {}
    const QString &PropName() const { return FPropName; }
    const QString &PropValue() const { return FPropValue; }
    void SetPropValue(const QString &AValue) { FPropValue = AValue; }
    TStyleProp Clone() const { return *this; }

private:
    QString FPropValue;
    QString FPropName;
};

class TComStyleEntry
{
public:
    explicit TComStyleEntry(const TStyleLibrary *ALibrary = nullptr);

    void AppendProp(const QString &APropName, const QString &APropValue);
    bool TryGetValue(const QString &AKey, TStyleProp &OValue) const;
    void Clear() { FStylePropList.clear(); }
    std::unique_ptr<TComStyleEntry> Clone() const;
    // Reads the attributes of a "style" element of a library file.
    void ParseFromXML(const pugi::xml_node &ANode);
    void SaveToXML(pugi::xml_node ANode) const;
    // Writes the style file, then clears the properties (also on failure);
    // raises ETalvikError when the file cannot be written.
    void SaveToFile();
    // Only without properties: the type's defaults, overridden by the file.
    // Raises ETalvikError on a missing or damaged file.
    void LoadFromFile();

    const QList<TStyleProp> &StylePropList() const { return FStylePropList; }
    QString StyleName() const { return FStyleName; }
    void SetStyleName(const QString &A) { FStyleName = A; }
    QString StyleID() const { return FStyleID; }
    void SetStyleID(const QString &A) { FStyleID = A; }
    QString ComTypeID() const { return FComTypeID; }
    void SetComTypeID(const QString &A) { FComTypeID = A; }
    QString CloudID() const { return FCloudID; }
    void SetCloudID(const QString &A) { FCloudID = A; }
    QString Owner() const { return FOwner; }
    void SetOwner(const QString &A) { FOwner = A; }
    bool IsDeleted() const { return FIsDeleted; }
    void SetIsDeleted(bool A) { FIsDeleted = A; }
    bool IsSync() const { return FIsSync; }
    void SetIsSync(bool A) { FIsSync = A; }
    QString LibID() const { return FLibID; }
    QDateTime CreateTime() const { return FCreateTime; }
    void SetCreateTime(const QDateTime &A) { FCreateTime = A; }
    const QImage &Thumb() const { return FThumb; }
    void SetThumb(const QImage &A) { FThumb = A; }
    void SetLibPaths(const QString &ALibID, const QString &AStylesPath, const QString &AThumbsPath);
    // Empty for a style ID that is no GUID.
    QString FileName() const;
    QString ThumbFile() const;

private:
    QList<TStyleProp> FStylePropList;
    QString FStyleID, FStyleName, FOwner, FLibID, FLibStylePath, FLibThumbPath, FComTypeID;
    QImage FThumb;
    QDateTime FCreateTime;
    QString FCloudID;
    bool FIsDeleted = false;
    bool FIsSync = false;
};

class TComStyleList
{
public:
    explicit TComStyleList(const QString &AComTypeID = QString()) : FComTypeID(AComTypeID) {}
    QString ComTypeID() const { return FComTypeID; }
    int Count() const { return int(FList.size()); }
    TComStyleEntry *GetItemByIndex(int AIndex) const { return FList.at(size_t(AIndex)).get(); }
    bool ContainerStyleID(const QString &AStyleID, int &OIndex) const;
    // Takes the entry (AValue becomes null) when it is appended or replaces.
    bool AppendStyle(std::unique_ptr<TComStyleEntry> &AValue, bool AIsForceReplace);
    // A synchronised style is only marked deleted; any other leaves the list
    // and goes to ATaken (freed when none is given).
    bool RemoveStyle(const QString &AStyleID, std::unique_ptr<TComStyleEntry> *ATaken = nullptr);
    void SaveToXML(pugi::xml_node ANode) const;
    void Sort();
    std::unique_ptr<TComStyleList> Clone() const;
    void Assign(const TComStyleList &ASource) { FComTypeID = ASource.FComTypeID; }

private:
    QString FComTypeID;
    std::vector<std::unique_ptr<TComStyleEntry>> FList;
};

class TStyleLibrary
{
public:
    TStyleLibrary() = default;

    QString ID() const { return FID; }
    void SetID(const QString &A) { FID = A; }
    QString Name() const { return FName; }
    void SetName(const QString &A) { FName = A; }
    QString LibID() const { return FLibID; }
    void SetLibID(const QString &A) { FLibID = A; }
    int Version() const { return FVersion; }
    void SetVersion(int A) { FVersion = A; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &A) { FDescription = A; }
    bool IsAll() const { return FIsAll; }
    QString LibraryPath() const { return FLibraryPath; }
    void SetLibraryPath(const QString &APath);
    QString ThumbsPath() const { return FThumbsPath; }
    QString IndexFile() const { return FIndexFileName; }
    QString StylesPath() const { return FStylesPath; }
    const std::vector<std::unique_ptr<TComStyleList>> &ComLibraryList() const { return FComLibraryList; }

    // Raises ETalvikError on a damaged library file.
    void Load();
    void ParseFromXML(const pugi::xml_document &ADoc);
    // Raises ETalvikError when a folder or the file cannot be written.
    void Save();
    TComStyleList *FilterByComTypeID(const QString &AComTypeID) const;
    // Appends without replacing; an entry whose ID is already there is freed.
    TComStyleList *AppendComStyle(std::unique_ptr<TComStyleEntry> AStyleEntry);
    void Clear() { FComLibraryList.clear(); }
    std::unique_ptr<TStyleLibrary> Clone() const;
    void IsSync();
    // Every entry, type lists in order.
    QList<TComStyleEntry *> AllEntries() const;
    TComStyleEntry *FindStyle(const QString &AStyleID) const;
    // The library file's bytes (no declaration, indented).
    QByteArray LibraryFileBytes() const;
    // Writes the whole-library upload archive into AFolder and answers its
    // path; raises ETalvikError when a style file or thumbnail is missing.
    QString Zip(const QString &AFolder) const;

private:
    void LoadFile(const QString &AFile, bool AIsAllView);
    QString FID, FName;
    std::vector<std::unique_ptr<TComStyleList>> FComLibraryList;
    QString FIndexFileName, FThumbsPath, FLibraryPath, FLibID, FDescription;
    bool FIsAll = false;
    QString FStylesPath;
    int FVersion = 0;
};

class TLibraryRec
{
public:
    bool IsModify() const { return FIsModify; }
    // Only a library with a cloud ID can be modified; a new one is new.
    void SetIsModify(bool AValue) { FIsModify = !LibID.isEmpty() && AValue; }
    std::unique_ptr<TLibraryRec> Clone() const { return std::make_unique<TLibraryRec>(*this); }
    QString ToString() const { return ID; }
    QString LibraryDirectoryName() const { return ID + QStringLiteral("/"); }
    QString StylesDirectoryName() const { return ID + QStringLiteral("/styles/"); }
    QString ThumbsDirectoryName() const { return ID + QStringLiteral("/thumbs/"); }

    QString ID, Name, OwnerEmail, LibID;
    int Version = 0;
    QString Description;
    int SharedCount = 0;
    bool IsDelete = false;
    bool IsNew = false;
    TLibSyncType SyncType = lsNone;

private:
    bool FIsModify = false;
};

using TLibraryRecList = std::vector<std::unique_ptr<TLibraryRec>>;
// The record whose cloud ID is ALibID (the last of several); none for an empty ID.
TLibraryRec *FindRecByCloudID(const TLibraryRecList &AList, const QString &ALibID);

class TStyleLibraryIndex
{
public:
    // An empty path: the "comStyleLibrarys" folder itself.
    explicit TStyleLibraryIndex(const QString &ALibraryPath = QString());

    void Load();
    // Appends the records of a libraries index; raises ETalvikError when the
    // document is damaged (records read before stay).
    void LoadFromXML(const pugi::xml_document &ADoc);
    void LoadFromBytes(const QByteArray &ABytes);
    // Raises ETalvikError when the index cannot be written.
    void Save();
    void Reload(const QString &ALibraryPath);
    void Clear();
    TLibraryRec *GetItems(int AIndex) const;
    TLibraryRec *ItemByID(const QString &AID) const;
    int ItemIndexByID(const QString &AID) const;
    int AppendLibrary(const TLibraryRec &ALibrary);
    std::unique_ptr<TLibraryRec> Remove(const QString &ALocalID);
    // Deletes the library folder and drops the record; a non-GUID ID deletes
    // no folder.
    void DeleteLibSource(const QString &AID);
    void UpdateCloudInfo(const QString &AID, const QString &ALibID, int AVersion);
    void UpdateLibraryName(const QString &ALibraryID, const QString &ANewName);
    // None when the folder is missing or the ID is no GUID; an empty ID gives
    // the view of all libraries.
    std::unique_ptr<TStyleLibrary> GetStyleLibrary(const QString &ALibraryID) const;
    // "All styles", then one line per record.
    QStringList BuilderItems() const;
    QByteArray IndexFileBytes() const;

    TLibraryRec *SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(TLibraryRec *A) { FSelectedItem = A; }
    TLibraryRecList &LibraryList() { return FLibraryList; }
    const TLibraryRecList &LibraryList() const { return FLibraryList; }
    int Count() const { return int(FLibraryList.size()); }
    TLibraryRec *First() const { return FLibraryList.empty() ? nullptr : FLibraryList.front().get(); }
    QString LibraryPath() const { return FLibraryPath; }
    QString IndexFileName() const { return FIndexFileName; }
    bool IsNeedUpgradeDatas() const { return FIsNeedUpgreadeData; }
    QString Version() const { return FVersion; }

private:
    void SetPath(const QString &ALibraryPath);
    TLibraryRecList FLibraryList;
    QString FIndexFileName;
    QString FVersion = QStringLiteral("1.0");
    bool FIsNeedUpgreadeData = false;
    QString FLibraryPath;
    TLibraryRec *FSelectedItem = nullptr;
};

// Archives. The bounds every archive read from outside must keep.
struct TStyleArchiveLimits
{
    static constexpr int MaxEntries = 20000;
    static constexpr qint64 MaxEntryBytes = 32LL * 1024 * 1024;
    static constexpr qint64 MaxTotalBytes = 512LL * 1024 * 1024;
};

// The patch archive of the requested styles whose files exist, in AFolder;
// raises ETalvikError when a packed style's thumbnail is missing.
QString StylePackPatch(const TStyleLibrary &ALibrary, const QStringList &AStyleIDs, const QString &AFolder);

// A library archive checked entry by entry: "index.xml", <GUID>.xml and
// thumbs/<GUID>.png only, within the limits. Raises ETalvikError otherwise.
struct TStyleArchive
{
    QByteArray IndexXml;
    QList<QPair<QString, QByteArray>> Styles; // style ID, style file
    QList<QPair<QString, QByteArray>> Thumbs; // style ID, PNG
    static TStyleArchive Read(const QByteArray &ABytes);
};

// Unpacks a downloaded library beside the user's style folder and swaps it
// in once complete. The root "id" must be a GUID; an existing folder is
// reused only when its record carries ACloudID. Answers the local ID;
// raises ETalvikError and changes nothing otherwise.
QString StyleExtractLibrary(const QByteArray &ABytes, TStyleLibraryIndex &AIndex, const QString &ACloudID);

// Installs the default libraries archive into an index: every library is
// unpacked with its styles under new IDs, owned by AOwner and not
// synchronised. A library with a non-GUID ID or a missing or damaged file is
// skipped (logged); answers how many were installed. Raises ETalvikError on
// an archive without a readable index, changing nothing.
int StyleInstallDefaultLibraries(const QByteArray &ABytes, TStyleLibraryIndex &AIndex, const QString &AOwner);

// Writes a file through a temporary file renamed into place; false on failure.
bool StyleWriteFile(const QString &APath, const QByteArray &ABytes);
// Tests: makes the write of a path fail.
void SetStyleWriteFault(std::function<bool(const QString &APath)> AFault);
