#pragma once
// A group of icon libraries of one asset class: every listed library file of
// one folder, ordered, its icons indexed by id, the tag set and the group's
// recent-icon file. Bitmap icons use TBrimIconAsset, icon-font glyphs
// TBrimSvgAsset.
#include "assets/icons/UIconLoadStrategy.h"
#include "assets/icons/UIconRecent.h"
#include "assets/icons/UIconTags.h"
#include "components/core/UBrimIconAssets.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

template <class T> class TIconAssetLibGroup;

// The library files of a folder that a group loads: the "*.bki2" files whose
// name ends, without regard to case, with one of the listed names and
// ".bki2", in name order.
QStringList IconLibraryFilesToLoad(const QString &AWorkerDir, const QStringList &ALoadFiles);
// The locale of the current interface language (English for a language
// that is not built in).
TBrimLanguageLocale IconSearchLocale();
// Logs the folder or the first listed file that is missing and raises the
// user's error; when all is there, the other files of the folder are removed.
void CheckIconLibFiles(const QString &AWorkerDir, const QStringList &ALoadFiles);
// Deletes every top-level file of the folder that is not one of the listed
// libraries; failures are ignored.
void RemoveStrayIconFiles(const QString &AWorkerDir, const QStringList &ALoadFiles);

template <class T> class IIconLibrary
{
public:
    virtual ~IIconLibrary() = default;
    virtual const QList<T *> &GetAllAssets() = 0;
    // The tag set of the last successful load; nullptr before one and after
    // a failed one.
    virtual std::shared_ptr<IIconTags> GetIconTags() = 0;
    virtual T *FindAsset(const QString &AKey) = 0;
    // Loads every library; AProc (may be empty) is called with each
    // library's name once it is read. Raises on failure.
    virtual void LoadLibs(const std::function<void(const QString &)> &AProc) = 0;
    virtual void SetRecentFilename(const QString &AFilename) = 0;
    virtual void SetWorkerDir(const QString &ADirName) = 0;
    virtual void SetLoadFiles(const QStringList &AFiles) = 0;
    // Writes the Recent tag into the recent-icon file (merged, cut to its
    // limit); errors are ignored.
    virtual void SaveRecent() = 0;
};

template <class T> class TIconAssetLib : public IIconAssetLib
{
public:
    explicit TIconAssetLib(TIconAssetLibGroup<T> *ALibGroup) : FIconLibGroup(ALibGroup) {}
    ~TIconAssetLib() override
    {
        FAssetList.clear();
        if (FLoadStrategy)
            FLoadStrategy->Release();
    }
    TIconAssetLib(const TIconAssetLib &) = delete;
    TIconAssetLib &operator=(const TIconAssetLib &) = delete;

    virtual void LoadFromFile(const QString &AFileName)
    {
        FLoadStrategy = CreateLoadStrategy();
        try {
            FLoadStrategy->SetFilename(AFileName);
        } catch (...) {
            FLoadStrategy.reset();
            throw;
        }
        LoadAssets();
        FLoadStrategy->ReleaseDocument();
    }
    virtual std::shared_ptr<IIconLoadStrategy> CreateLoadStrategy() { return std::make_shared<TIconLoadStrategy>(); }

    QString GetLibName() const override { return FLibName; }
    void AddRecent(TBrimBaseIconAsset *AAsset) override;
    void CallLoadResource(TBrimBaseIconAsset *AAsset) override
    {
        if (!FLoadStrategy || !AAsset)
            return;
        QByteArray stream;
        FLoadStrategy->ExtractAssetStream(AAsset->InternalCode(), stream);
        AAsset->Load(&stream);
    }

    const std::vector<std::unique_ptr<T>> &AssetList() const { return FAssetList; }
    TIconOwnerType OwnerType() const { return FOwnerType; }
    TIconSortType SortType() const { return FSortType; }

private:
    void LoadAssets()
    {
        TIconLibDocument *doc = FLoadStrategy->GetLibDocument();
        FOwnerType = doc->LibParams()->OwnerType;
        FSortType = doc->LibParams()->SortType;
        FLibName = doc->LibParams()->LibName;
        const bool chinese = IconSearchLocale() == mslChinese;
        for (const auto &item : doc->LibItemList()) {
            auto asset = std::make_unique<T>(this);
            asset->SetID(item->ID);
            asset->Priority = item->Priority;
            asset->ShowTags = item->GroupName;
            if (chinese) {
                asset->SearchKeys = item->SearchZn + u',' + item->SearchEn + u',' + item->SearchSpell;
                asset->DisplaySearchKey = item->SearchZn + u',' + item->SearchEn;
            } else {
                asset->SearchKeys = item->SearchEn;
                asset->DisplaySearchKey = item->SearchEn;
            }
            FAssetList.push_back(std::move(asset));
        }
    }

    TIconAssetLibGroup<T> *FIconLibGroup;
    std::vector<std::unique_ptr<T>> FAssetList;
    QString FLibName;
    TIconOwnerType FOwnerType = IconOwnerTypeNone;
    TIconSortType FSortType = IconSortTypeNone;
    std::shared_ptr<IIconLoadStrategy> FLoadStrategy;
};

template <class T> class TIconAssetLibGroup : public IIconLibrary<T>
{
public:
    TIconAssetLibGroup() { FAssetMaps.reserve(500); }
    ~TIconAssetLibGroup() override
    {
        SaveRecent();
        ClearLibs();
    }
    TIconAssetLibGroup(const TIconAssetLibGroup &) = delete;
    TIconAssetLibGroup &operator=(const TIconAssetLibGroup &) = delete;

    const QList<T *> &GetAllAssets() override { return FAllAssets; }
    std::shared_ptr<IIconTags> GetIconTags() override { return FIconTags; }
    T *FindAsset(const QString &AKey) override { return AKey.isEmpty() ? nullptr : FAssetMaps.value(AKey, nullptr); }
    void SetRecentFilename(const QString &AFilename) override { FRecentFilename = AFilename; }
    void SetWorkerDir(const QString &ADirName) override
    {
        AssertTrue(!ADirName.isEmpty(), QStringLiteral("The icon library folder has no name."));
        FWorkerDir = ADirName;
    }
    void SetLoadFiles(const QStringList &AFiles) override { FLoadFiles = AFiles; }
    const QString &WorkerDir() const { return FWorkerDir; }
    const std::vector<std::unique_ptr<TIconAssetLib<T>>> &Libs() const { return FLibList; }

    void LoadLibs(const std::function<void(const QString &)> &AProc) override
    {
        CheckIconLibFiles(FWorkerDir, FLoadFiles);
        // The new tag set reads its Recent tag from the file as the last run
        // left it; the icons used in this run are written at the exit.
        ClearLibs();
        try {
            for (const QString &path : IconLibraryFilesToLoad(FWorkerDir, FLoadFiles)) {
                auto lib = CreateLib();
                lib->LoadFromFile(path);
                if (AProc)
                    AProc(lib->GetLibName());
                FLibList.push_back(std::move(lib));
            }
            SortLibs();
            BuildAssetMaps();
            DoCreateTags();
        } catch (...) {
            ClearLibs();
            throw;
        }
    }

    void SaveRecent() override
    {
        if ((!FIconTags && FRunUsed.isEmpty()) || FRecentFilename.isEmpty())
            return;
        try {
            TIconRecentList entries = FRunUsed;
            if (FIconTags)
                for (TBrimBaseIconAsset *asset : FIconTags->GetRecent()->List())
                    AppendRecentEntry(entries, {asset->ID(), asset->GetLibName()});
            TIconRecentImp(FRecentFilename).SaveRecent(entries);
        } catch (const std::exception &e) {
            TLogger::GetInstance()->Error(QStringLiteral("save recent icons error: ") + QString::fromUtf8(e.what()));
        }
    }

    void AddRecent(TBrimBaseIconAsset *AAsset)
    {
        if (!FIconTags || !AAsset)
            return;
        FIconTags->AddRecent(AAsset);
        const TIconRecentData entry{AAsset->ID(), AAsset->GetLibName()};
        FRunUsed.removeIf([&entry](const TIconRecentData &e) { return e.ID == entry.ID && e.LibName == entry.LibName; });
        FRunUsed.prepend(entry);
    }

protected:
    virtual std::unique_ptr<TIconAssetLib<T>> CreateLib() { return std::make_unique<TIconAssetLib<T>>(this); }

private:
    // Every holder of the tag set sees empty lists from here on: the assets
    // go with their libraries.
    void ClearLibs()
    {
        if (FIconTags) {
            FIconTags->Clear();
            FIconTags.reset();
        }
        FAssetMaps.clear();
        FAllAssets.clear();
        FLibList.clear();
    }

    void SortLibs()
    {
        auto front = [this](auto first, auto pred) { return std::stable_partition(first, FLibList.end(), pred); };
        front(FLibList.begin(), [](const auto &lib) { return lib->OwnerType() == CtSystem; });
        auto rest = front(FLibList.begin(), [](const auto &lib) { return lib->SortType() == StMostTop; });
        front(rest, [](const auto &lib) { return lib->SortType() == StTop; });
    }

    void BuildAssetMaps()
    {
        FAssetMaps.clear();
        FAllAssets.clear();
        for (const auto &lib : FLibList)
            for (const auto &asset : lib->AssetList()) {
                if (FAssetMaps.contains(asset->ID()))
                    throw EBrimError(QStringLiteral("Duplicate icon id \"%1\".").arg(asset->ID()));
                FAssetMaps.insert(asset->ID(), asset.get());
                FAllAssets.append(asset.get());
            }
    }

    void DoCreateTags()
    {
        QList<TBrimBaseIconAsset *> assets;
        assets.reserve(FAllAssets.size());
        for (T *asset : FAllAssets)
            assets.append(asset);
        auto tags = std::make_shared<TIconTags>();
        FIconTags = tags;
        tags->LoadTags(assets, [this] { LoadRecent(); });
    }

    static void AppendRecentEntry(TIconRecentList &AList, const TIconRecentData &AEntry)
    {
        for (const TIconRecentData &e : AList)
            if (e.ID == AEntry.ID && e.LibName == AEntry.LibName)
                return;
        AList.append(AEntry);
    }

    void LoadRecent()
    {
        if (!FIconTags || FRecentFilename.isEmpty())
            return;
        TIconRecentList entries;
        TIconRecentImp(FRecentFilename).LoadRecent(entries);
        QList<TBrimBaseIconAsset *> &recent = FIconTags->GetRecent()->List();
        for (const TIconRecentData &entry : entries)
            if (T *asset = FindAsset(entry.ID); asset && !recent.contains(asset))
                recent.append(asset);
    }

    std::vector<std::unique_ptr<TIconAssetLib<T>>> FLibList;
    QHash<QString, T *> FAssetMaps;
    QList<T *> FAllAssets;
    QString FWorkerDir;
    QStringList FLoadFiles;
    std::shared_ptr<IIconTags> FIconTags;
    QString FRecentFilename;
    // The icons used in this run, most recent first, over every reload.
    TIconRecentList FRunUsed;
};

template <class T> void TIconAssetLib<T>::AddRecent(TBrimBaseIconAsset *AAsset)
{
    if (FIconLibGroup)
        FIconLibGroup->AddRecent(AAsset);
}
