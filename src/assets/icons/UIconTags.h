#pragma once
// The tag set of one library group: "All", "Recent" and one tag per group
// display name, ordered by priority and then by title.
#include "assets/icons/UBaseIconAssets.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

class IIconTags
{
public:
    virtual ~IIconTags() = default;
    virtual TIconTagSource *GetAll() = 0;
    virtual TIconTagSource *GetRecent() = 0;
    // All, Recent, then the group tags in their order.
    virtual const QList<TIconTagSource *> &GetTags() = 0;
    // The All tag until another shown tag is made current.
    virtual TIconTagSource *GetCurrent() = 0;
    // Ignored for a tag that is not shown.
    virtual void SetCurrent(TIconTagSource *ACurrent) = 0;
    // Builds the tags from the group's assets; AProc (may be empty) fills
    // the Recent tag before the shown list is made.
    virtual void LoadTags(const QList<TBrimBaseIconAsset *> &AAssets, const std::function<void()> &AProc) = 0;
    // Moves or puts the asset at the head of Recent.
    virtual void AddRecent(TBrimBaseIconAsset *AAsset) = 0;
    // Empties every list: the assets are about to go.
    virtual void Clear() = 0;
};

class TIconTags : public IIconTags
{
public:
    TIconTags();
    TIconTags(const TIconTags &) = delete;
    TIconTags &operator=(const TIconTags &) = delete;

    TIconTagSource *GetAll() override { return &FAllTag; }
    TIconTagSource *GetRecent() override { return &FRecentTag; }
    const QList<TIconTagSource *> &GetTags() override { return FShowTags; }
    TIconTagSource *GetCurrent() override;
    void SetCurrent(TIconTagSource *ACurrent) override;
    void LoadTags(const QList<TBrimBaseIconAsset *> &AAssets, const std::function<void()> &AProc) override;
    void AddRecent(TBrimBaseIconAsset *AAsset) override;
    void Clear() override;

    // Higher priority first, then titles in ascending order of UTF-16 code units.
    static bool TagLess(const TIconTagSource *A, const TIconTagSource *B);

private:
    TIconTagSource *FindTag(const QString &ATitle) const;
    void BuildShowTags();

    TIconTagSource FAllTag;
    TIconTagSource FRecentTag;
    std::vector<std::unique_ptr<TIconTagSource>> FMaps;
    QList<TIconTagSource *> FShowTags;
    TIconTagSource *FCurrentTag = nullptr;
};
