#pragma once
// The vector view of the icon panel: the glyphs of the icon fonts in three
// lists (all glyphs, the recent ones, the current tag's), so that switching
// between them does not rebuild the large list of all glyphs; with the tag
// bar, a search box and an enlarged preview of the glyph under the pointer.
#include "assets/icons/UIconFrameBase.h"
#include "assets/icons/UIconLibGroup.h"
#include "libs/vxcoms/UBrimLakeCtrls.h"
#include "libs/vxlib/UBrimInterface.h"

class QLabel;
class TSearchListViewItem;

namespace FrameVectorIcons {

// Feeds the search box with every glyph of the group.
class TIconSearchAdapter : public ISearchDataAdapter
{
public:
    class TIconSearchData : public ISearchData
    {
    public:
        TIconSearchData(TBrimSvgAsset *AAsset, std::weak_ptr<IIconLibrary<TBrimSvgAsset>> ALibrary);
        QString GetMatchContent() override { return FSearchKeys; }
        QString GetDisplayName() override { return FSearchKeys; }
        QString GetKey() override { return FID; }
        QImage GetBitmap() override { return QImage(); }
        // The glyph, or nullptr when it went with a reload.
        TBrimSvgAsset *GetAsset();
        const QString &FontFamily() const { return FFontFamily; }
        int Code() const { return FCode; }

    private:
        QString FID;
        QString FSearchKeys;
        QString FFontFamily;
        int FCode = -1;
        std::weak_ptr<IIconLibrary<TBrimSvgAsset>> FLibrary;
    };

    int GetCount() override { return int(FItems.size()); }
    ISearchDataPtr GetItem(int AIndex) override { return FItems.value(AIndex); }
    // Fills the adapter only while it is empty.
    void BuildAdapter(const QList<TBrimSvgAsset *> &AAssets, const std::weak_ptr<IIconLibrary<TBrimSvgAsset>> &ALibrary);

private:
    QList<ISearchDataPtr> FItems;
};

} // namespace FrameVectorIcons

// Up to five comma-separated names under the enlarged glyph.
class TIconFontZoomerText : public TIconZoomerText
{
    Q_OBJECT
public:
    using TIconZoomerText::TIconZoomerText;
};

// The preview popup of a glyph: enlarged, with its keywords below.
class TIconFontZoomer : public QWidget
{
    Q_OBJECT
public:
    explicit TIconFontZoomer(QWidget *AParent = nullptr);
    // Nothing changes without an asset; the popup repaints in any case.
    void SetSourceData(TBrimSvgAsset *AAsset);
    QLabel *IconLabel() const { return FLabel_Icon; }
    TIconFontZoomerText *DisplayText() const { return FDisplayText; }
    const QString &AssetID() const { return FAssetID; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void LayoutParts();

    QWidget *FBackground;
    QWidget *FLayout;
    QLabel *FLabel_Icon;
    TIconFontZoomerText *FDisplayText;
    // The glyph shown, by id: the asset itself may go with a reload.
    QString FAssetID;
};

class TFrame_VectorIcons : public TIconFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_VectorIcons(QWidget *AOwner);
    ~TFrame_VectorIcons() override;

    void SetIconLibrary(const std::shared_ptr<IIconLibrary<TBrimSvgAsset>> &ALibrary);
    void SetAllAssets(const QList<TBrimSvgAsset *> &AAssets);
    void BuildLibrary() override;
    QWidget *Preview() const override;

    TVXListBox *Lst_AllIconFont = nullptr;
    TVXListBox *Lst_RecentIconFont = nullptr;
    TVXListBox *Lst_IconFonts = nullptr;
    TVxSearchEdit *Edt_SearchKey = nullptr;
    TIconFontZoomer *Zoomer() const { return FIconFontZoomer; }
    const std::shared_ptr<FrameVectorIcons::TIconSearchAdapter> &Adapter() const { return FAdapter; }
    // The list of the current tag: All, Recent or any other.
    TVXListBox *CurrentList() const;

    void Edt_SearchKeySearchResult(const ISearchDataPtr &AData);
    void Edt_SearchKeyDropItemApplyStyle(TSearchListViewItem *AItem, const ISearchDataPtr &AData);

protected:
    TBrimBaseIconAsset *FindAsset(const QString &AID) override;
    void ListEnter(TVXListBox *AList, TBrimBaseIconAsset *AAsset) override;
    void ShowPreviewFor(TBrimBaseIconAsset *AAsset) override;
    QWidget *PreviewPopup() override;

private:
    void EnsureZoomer();

    std::shared_ptr<IIconLibrary<TBrimSvgAsset>> FSvgLibrary;
    std::shared_ptr<FrameVectorIcons::TIconSearchAdapter> FAdapter;
    QList<TBrimSvgAsset *> FAllAssest;
    QPointer<TIconFontZoomer> FIconFontZoomer;
    TIconTagSource *FOldCurrentShowTag = nullptr;
};
