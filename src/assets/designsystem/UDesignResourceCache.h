#pragma once
// The local cache of the design-system panel, per logged-in user: the list
// of the user's libraries with the selected one ("index.json" of the user's
// folder), each library's data ("index.json" of its folder) and the files of
// its pictures and component packages. Only the user's own cache folder is
// ever written or deleted: IDs from replies and files must be resource IDs,
// and paths are checked after cleaning without following links.
#include "assets/designsystem/UDesignTypes.h"

#include <QObject>

class TDesignResourceCache
{
public:
    TDesignResourceCache() = default;

    // Reads the library list, then the selected library. A missing file is
    // no error; a damaged one raises EConvertError.
    void Load();
    bool LoadLib(const QString &ALibID);
    bool SaveLibs();
    bool SaveLib();
    void Clear();

    const std::vector<TLibRec> &Libs() const { return FLibs; }
    // Replaces the list; the cache folders of libraries no longer listed go.
    void SetLibs(const std::vector<TLibRec> &Value);
    TLibData *SelectedLib() const { return FSelectedLib.get(); }
    void SetSelectedLib(std::unique_ptr<TLibData> Value);
    // Hands the selected library over (the cache no longer holds one).
    std::unique_ptr<TLibData> TakeSelectedLib() { return std::move(FSelectedLib); }
    TEntityType SelectedType() const { return FSelectedEntity; }
    void SetSelectedType(TEntityType Value) { FSelectedEntity = Value; }
    QString SelectedLibID() const { return FSelectedLibID; }
    void SetSelectedLibID(const QString &Value) { FSelectedLibID = Value; }

private:
    std::vector<TLibRec> FLibs;
    std::unique_ptr<TLibData> FSelectedLib;
    TEntityType FSelectedEntity = rtLogo;
    QString FSelectedLibID;
    QString FIndexFile;
};

class TDesignImgCache
{
public:
    static TDesignImgCache &I();

    QString LibID() const { return FLibID; }
    void SetLibID(const QString &Value) { FLibID = Value; }
    QString UserName() const { return FUserName; }
    void SetUserName(const QString &Value) { FUserName = Value; }
    void Clear();

    // Hands the resource's files to ACallBack at once when they are on disk
    // and current, else has the download queue fetch them.
    void QueryImageCache(QObject *AOwner, TImageResData *AResData, TCacheCallBack ACallBack);
    void QueryComCache(QObject *AOwner, TComResData *AResData, TCacheCallBack ACallBack);
    // Deletes the files of resources that left the library.
    void ClearCacheByDelIDs(const QStringList &AIDs);

private:
    QString FLibID;
    QString FUserName;
};
