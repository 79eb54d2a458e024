/*
 * Fills one list with the bitmap icons of the current tag and a search box with those of the whole
 * group. SetIconLibrary supplies the tags and search data, and BuildLibrary then makes the rows.
 * Rows and search results carry an icon's ID rather than its pointer and look it up again when
 * used, so an icon lost in a reload gives a miss. A list entry and a chosen search result both end
 * in DispatchSearch.
 */
#include "assets/icons/FrameClassicIcons.h"

#include "assets/icons/UIconManager.h"
#include "assets/icons/UIconTagsPanel.h"
#include "libs/vxcoms/UBrimLakeCtrls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxlib/USysUtils.h"

#include <QListWidgetItem>

namespace FrameClassicIcons {

// AAsset is read here and not kept, so it must be non-null now but may go away later.
TIconSearchAdapter::TIconSearchData::TIconSearchData(TBrimIconAsset *AAsset,
                                                     std::weak_ptr<IIconLibrary<TBrimIconAsset>> ALibrary)
    : FID(AAsset->ID()), FSearchKeys(AAsset->SearchKeys), FDisplaySearchKey(AAsset->DisplaySearchKey),
      FLibrary(std::move(ALibrary))
{
}

QImage TIconSearchAdapter::TIconSearchData::GetBitmap()
{
    // The locked pointer holds the library for the whole call. A library that is gone and an ID it
    // no longer knows both give a null image.
    const auto library = FLibrary.lock();
    TBrimIconAsset *asset = library ? library->FindAsset(FID) : nullptr;
    return asset ? asset->Bitmap() : QImage();
}

// Replaces the whole search set. Null assets are skipped, so five entries with one null give a
// GetCount() of 4.
void TIconSearchAdapter::BuildAdapter(const QList<TBrimIconAsset *> &AAssets,
                                      const std::weak_ptr<IIconLibrary<TBrimIconAsset>> &ALibrary)
{
    FItems.clear();
    FItems.reserve(AAssets.size());
    for (TBrimIconAsset *asset : AAssets)
        if (asset)
            FItems << std::make_shared<TIconSearchData>(asset, ALibrary);
}

} // namespace FrameClassicIcons

TFrame_ClassicIcons::TFrame_ClassicIcons(QWidget *AOwner)
    : TIconFrameBase(AOwner), FAdapter(std::make_shared<FrameClassicIcons::TIconSearchAdapter>())
{
    setObjectName(QStringLiteral("Frame_ClassicIcons"));
    Edt_Search = FSearchEdit;
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->SetNavigationBarMode(TNavigationBarMode::nbmNoneBar);
    Edt_Search->SetSearchMode(TSearchMode::siBitmap);
    // The adapter is still empty here. SetAllAssets later refills this same object, so it is set
    // on the search box just once.
    Edt_Search->SetAdapter(FAdapter);
    Edt_Search->OnSearchResult = [this](const ISearchDataPtr &AData) { Edt_SearchSearchResult(AData); };
    Lst_Icons = CreateList(QStringLiteral("Lst_Icons"));
}

// If the main window went first, the QPointer is already null and the delete does nothing.
TFrame_ClassicIcons::~TFrame_ClassicIcons()
{
    // The preview lives on the main window, which may outlive this frame.
    delete FIconZoomer.data();
}

void TFrame_ClassicIcons::SetIconLibrary(const std::shared_ptr<IIconLibrary<TBrimIconAsset>> &ALibrary)
{
    // Stored first because SetAllAssets passes FIconLibrary on to the search data. A null library
    // leaves the search empty.
    FIconLibrary = ALibrary;
    SetIconTags(ALibrary ? ALibrary->GetIconTags() : nullptr);
    SetAllAssets(ALibrary && HasLibrary() ? ALibrary->GetAllAssets() : QList<TBrimIconAsset *>());
}

void TFrame_ClassicIcons::SetAllAssets(const QList<TBrimIconAsset *> &AAssets)
{
    FAdapter->BuildAdapter(AAssets, FIconLibrary);
}

TBrimBaseIconAsset *TFrame_ClassicIcons::FindAsset(const QString &AID)
{
    return FIconLibrary && HasLibrary() ? FIconLibrary->FindAsset(AID) : nullptr;
}

void TFrame_ClassicIcons::EnsureZoomer()
{
    // The QPointer clears itself when the window deletes the preview, so the next call makes a new
    // one.
    if (!FIconZoomer) {
        FIconZoomer = new TIconZoomer(GetMainForm() ? GetMainForm() : window());
        FIconZoomer->setObjectName(QStringLiteral("IconZoomer"));
        FIconZoomer->hide();
    }
}

QWidget *TFrame_ClassicIcons::PreviewPopup()
{
    return FIconZoomer.data();
}

// Unlike PreviewPopup(), which returns the zoomer even while hidden, this gives null unless it is
// on screen.
QWidget *TFrame_ClassicIcons::Preview() const
{
    return FIconZoomer && FIconZoomer->isVisible() ? FIconZoomer.data() : nullptr;
}

void TFrame_ClassicIcons::BuildLibrary()
{
    NoteBuild();
    EnsureZoomer();
    if (!HasLibrary()) {
        ShowErrorState();
        return;
    }
    if (!FIconTagPanel) {
        // Making the bar selects the All tag, which builds the list.
        const int builds = BuildCount();
        // This can re-enter BuildLibrary. If the count was 1 before and is 2 after, the inner call
        // has already filled the list, and going on would build it a second time.
        CreateTagPanel();
        if (BuildCount() != builds)
            return;
    }
    Lst_Icons->show();
    // Holds back repainting while the rows are replaced; it must be switched on again after the
    // loop or the list stays frozen.
    Lst_Icons->setUpdatesEnabled(false);
    Lst_Icons->SetDragThumbType(TDragThumbType::TbLeftTop);
    Lst_Icons->clear();
    TIconTagSource *tag = FIconTags->GetCurrent();
    for (TBrimBaseIconAsset *asset : tag->List()) {
        // Giving the list as parent appends the item and makes the list its owner, so clear()
        // frees it on the next build.
        auto *item = new QListWidgetItem(Lst_Icons);
        item->setData(IconItemIDRole, asset->ID());
        item->setData(IconItemGlyphRole, false);
    }
    Lst_Icons->setUpdatesEnabled(true);
}

void TFrame_ClassicIcons::ListEnter(TVXListBox *, TBrimBaseIconAsset *AAsset)
{
    if (AAsset)
        DispatchSearch(AAsset);
}

void TFrame_ClassicIcons::ShowPreviewFor(TBrimBaseIconAsset *AAsset)
{
    // Assets of another kind are ignored. The zoomer is handed the address of the asset's own
    // picture, with no copy made here.
    auto *icon = dynamic_cast<TBrimIconAsset *>(AAsset);
    if (!icon || !FIconZoomer)
        return;
    FIconZoomer->SetSourceData(&icon->Bitmap(), icon->DisplaySearchKey);
}

void TFrame_ClassicIcons::Edt_SearchSearchResult(const ISearchDataPtr &AData)
{
    if (!AData)
        return;
    const QString key = AData->GetKey();
    // A result whose icon went with a reload does nothing.
    TBrimIconAsset *asset = FIconLibrary && HasLibrary() ? FIconLibrary->FindAsset(key) : nullptr;
    if (!asset)
        return;
    DispatchSearch(asset);
    // The search covers the whole group but the list holds the current tag, so the chosen icon may
    // have no row to select.
    SelectAssetIn(Lst_Icons, asset->ID());
}
