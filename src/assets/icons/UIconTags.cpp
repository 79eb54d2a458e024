/*
 * Sorts a group's assets into tags and keeps track of the current one. LoadTags fills the tags,
 * orders them, lets the caller fill Recent and then builds the shown list that SetCurrent checks
 * against. The tags hold plain pointers to assets owned elsewhere, so Clear must run before those
 * assets are freed.
 */
#include "assets/icons/UIconTags.h"

#include "pcommon/language/UMessageID.h"

#include <algorithm>

TIconTags::TIconTags()
{
    FAllTag.SetTitle(MessageStrs[msgAll]);
    FRecentTag.SetTitle(MessageStrs[msgRecent]);
}

TIconTagSource *TIconTags::GetCurrent()
{
    if (!FCurrentTag)
        FCurrentTag = &FAllTag;
    return FCurrentTag;
}

void TIconTags::SetCurrent(TIconTagSource *ACurrent)
{
    // Before the first LoadTags the shown list is empty, so every call is ignored.
    if (ACurrent && FShowTags.contains(ACurrent))
        FCurrentTag = ACurrent;
}

TIconTagSource *TIconTags::FindTag(const QString &ATitle) const
{
    for (const auto &tag : FMaps)
        if (tag->Title() == ATitle)
            return tag.get();
    return nullptr;
}

bool TIconTags::TagLess(const TIconTagSource *A, const TIconTagSource *B)
{
    if (A->Priority() != B->Priority())
        return A->Priority() > B->Priority();
    return QString::compare(A->Title(), B->Title(), Qt::CaseSensitive) < 0;
}

void TIconTags::LoadTags(const QList<TBrimBaseIconAsset *> &AAssets, const std::function<void()> &AProc)
{
    FCurrentTag = nullptr;
    for (TBrimBaseIconAsset *asset : AAssets) {
        // The lists are appended to, not replaced: a second load without Clear would list the
        // assets twice.
        FAllTag.List().append(asset);
        TIconTagSource *tag = FindTag(asset->ShowTags);
        if (!tag) {
            FMaps.push_back(std::make_unique<TIconTagSource>(asset->ShowTags, asset->Priority));
            tag = FMaps.back().get();
        }
        tag->List().append(asset);
        // A tag ranks by its highest asset: priorities 2, 5 and 3 give 5.
        tag->SetPriority(std::max(tag->Priority(), asset->Priority));
    }
    std::stable_sort(FMaps.begin(), FMaps.end(),
                     [](const auto &a, const auto &b) { return TagLess(a.get(), b.get()); });
    if (AProc)
        AProc();
    BuildShowTags();
    FAllTag.SetTitle(MessageStrs[msgAll]);
    FRecentTag.SetTitle(MessageStrs[msgRecent]);
}

void TIconTags::BuildShowTags()
{
    FShowTags.clear();
    FShowTags << &FAllTag << &FRecentTag;
    for (const auto &tag : FMaps)
        FShowTags << tag.get();
}

void TIconTags::AddRecent(TBrimBaseIconAsset *AAsset)
{
    if (!AAsset)
        return;
    // Removing first keeps an asset from appearing twice: A, B, C becomes C, A, B when C is used
    // again.
    FRecentTag.List().removeAll(AAsset);
    FRecentTag.List().prepend(AAsset);
}

void TIconTags::Clear()
{
    FAllTag.Clear();
    FRecentTag.Clear();
    // The tag objects themselves stay, so pointers in the shown list remain valid.
    for (const auto &tag : FMaps)
        tag->Clear();
}
