#pragma once
// The classic view of the icon panel: the bitmap icons of the current tag in
// one list, with the tag bar, a search box and a hover preview.
#include "assets/icons/UIconFrameBase.h"
#include "assets/icons/UIconLibGroup.h"
#include "libs/vxlib/UBrimInterface.h"

class TIconZoomer;

namespace FrameClassicIcons {

// Feeds the search box with every bitmap icon of the group.
class TIconSearchAdapter : public ISearchDataAdapter
{
public:
    // Keeps copies of the texts: a result outlives nothing it names.
    class TIconSearchData : public ISearchData
    {
    public:
        TIconSearchData(TBrimIconAsset *AAsset, std::weak_ptr<IIconLibrary<TBrimIconAsset>> ALibrary);
        QString GetMatchContent() override { return FSearchKeys; }
        QString GetDisplayName() override { return FDisplaySearchKey; }
        QString GetKey() override { return FID; }
        // The icon's picture, loaded on first use; empty when it is gone.
        QImage GetBitmap() override;

    private:
        QString FID;
        QString FSearchKeys;
        QString FDisplaySearchKey;
        std::weak_ptr<IIconLibrary<TBrimIconAsset>> FLibrary;
    };

    int GetCount() override { return int(FItems.size()); }
    ISearchDataPtr GetItem(int AIndex) override { return FItems.value(AIndex); }
    void BuildAdapter(const QList<TBrimIconAsset *> &AAssets,
                      const std::weak_ptr<IIconLibrary<TBrimIconAsset>> &ALibrary);
    void Clear() { FItems.clear(); }

private:
    QList<ISearchDataPtr> FItems;
};

} // namespace FrameClassicIcons

class TFrame_ClassicIcons : public TIconFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_ClassicIcons(QWidget *AOwner);
    ~TFrame_ClassicIcons() override;

    // The group the frame shows: its tag set, its assets and its look-ups.
    void SetIconLibrary(const std::shared_ptr<IIconLibrary<TBrimIconAsset>> &ALibrary);
    void SetAllAssets(const QList<TBrimIconAsset *> &AAssets);
    void BuildLibrary() override;
    QWidget *Preview() const override;

    TVXListBox *Lst_Icons = nullptr;
    TVxSearchEdit *Edt_Search = nullptr;
    TIconZoomer *Zoomer() const { return FIconZoomer; }
    const std::shared_ptr<FrameClassicIcons::TIconSearchAdapter> &Adapter() const { return FAdapter; }

    // A chosen search result: inserts the icon, then selects it in the list.
    void Edt_SearchSearchResult(const ISearchDataPtr &AData);

protected:
    TBrimBaseIconAsset *FindAsset(const QString &AID) override;
    void ListEnter(TVXListBox *AList, TBrimBaseIconAsset *AAsset) override;
    void ShowPreviewFor(TBrimBaseIconAsset *AAsset) override;
    QWidget *PreviewPopup() override;

private:
    void EnsureZoomer();

    std::shared_ptr<IIconLibrary<TBrimIconAsset>> FIconLibrary;
    std::shared_ptr<FrameClassicIcons::TIconSearchAdapter> FAdapter;
    QPointer<TIconZoomer> FIconZoomer;
};
