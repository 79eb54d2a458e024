/*
 * Shows the glyphs of a font icon library as a tag-driven view with search and an enlarged
 * preview. SetIconLibrary() stores the library, its tags and its assets, and BuildLibrary() must
 * follow to fill the search adapter, create the tag bar and preview on first use, and show the
 * list that fits the current tag. List items and search rows hold ids rather than asset pointers,
 * and FindAsset() or GetAsset() resolves them when needed. A search result selects its glyph in
 * the current list and is then dispatched, while Enter on an item ends in the same end-drag event
 * as a click.
 */
#include "assets/icons/FrameVectorIcons.h"

#include "assets/icons/UIconManager.h"
#include "assets/icons/UIconTagsPanel.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxlib/USysUtils.h"

#include <QLabel>
#include <QListWidgetItem>
#include <QPainter>

namespace {

constexpr int FontZoomerSize = 164;

class TFontZoomerBackground : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The opacity covers both fill and border; the glyph and the text are child widgets that
        // paint themselves and stay fully opaque.
        p.setOpacity(0.8);
        p.fillRect(rect(), QColor::fromRgba(0xFFF3F3F3));
        p.setPen(QColor::fromRgba(0xFF393939));
        // The half-pixel inset centres the one-pixel pen on the outermost pixels: at width 164 the
        // frame runs from 0.5 to 163.5.
        p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
};

} // namespace

namespace FrameVectorIcons {

// Copies what a search row displays, so drawing it needs no asset. AAsset must not be null, which
// BuildAdapter() ensures by skipping null entries. The weak pointer keeps the search data from
// prolonging the library's life.
TIconSearchAdapter::TIconSearchData::TIconSearchData(TBrimSvgAsset *AAsset,
                                                     std::weak_ptr<IIconLibrary<TBrimSvgAsset>> ALibrary)
    : FID(AAsset->ID()), FSearchKeys(AAsset->SearchKeys), FFontFamily(AAsset->GetLibName()), FCode(AAsset->Code()),
      FLibrary(std::move(ALibrary))
{
}

TBrimSvgAsset *TIconSearchAdapter::TIconSearchData::GetAsset()
{
    // The lock lasts only for this call, so the caller needs another owner of the library, such as
    // the frame's FSvgLibrary, while it uses the result.
    const auto library = FLibrary.lock();
    return library ? library->FindAsset(FID) : nullptr;
}

void TIconSearchAdapter::BuildAdapter(const QList<TBrimSvgAsset *> &AAssets,
                                      const std::weak_ptr<IIconLibrary<TBrimSvgAsset>> &ALibrary)
{
    if (!FItems.isEmpty())
        return;
    FItems.reserve(AAssets.size());
    for (TBrimSvgAsset *asset : AAssets)
        if (asset)
            FItems << std::make_shared<TIconSearchData>(asset, ALibrary);
}

} // namespace FrameVectorIcons

// ---------------------------------------------------------------- preview

TIconFontZoomer::TIconFontZoomer(QWidget *AParent) : QWidget(AParent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // The popup appears while the user points at a list, so it must neither take the focus nor
    // catch the mouse.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FBackground = new TFontZoomerBackground(this);
    FLayout = new QWidget(FBackground);
    FLabel_Icon = new QLabel(FLayout);
    FLabel_Icon->setAlignment(Qt::AlignCenter);
    QPalette pal = FLabel_Icon->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFF333333));
    FLabel_Icon->setPalette(pal);
    FDisplayText = new TIconFontZoomerText(FBackground);
    resize(FontZoomerSize, FontZoomerSize);
    // LayoutParts() keeps the height FLayout already has, so that height has to be set before the
    // call.
    FLayout->resize(FLayout->width(), 76);
    LayoutParts();
}

// Places the glyph area on top and gives the rest to the text. At 164 by 164 the glyph area is 144
// by 76 at (10, 5), the text starts at 5 + 76 + 4 = 85 and is 164 - 85 - 4 = 75 high. The qMax()
// calls keep sizes from going negative in a very small popup.
void TIconFontZoomer::LayoutParts()
{
    FBackground->setGeometry(rect());
    const int w = FBackground->width();
    FLayout->setGeometry(10, 5, qMax(0, w - 20), FLayout->height());
    FLabel_Icon->setGeometry(FLayout->rect());
    const int top = FLayout->y() + FLayout->height() + 4;
    FDisplayText->setGeometry(10, top, qMax(0, w - 20), qMax(0, FBackground->height() - top - 4));
}

void TIconFontZoomer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutParts();
}

void TIconFontZoomer::SetSourceData(TBrimSvgAsset *AAsset)
{
    if (AAsset) {
        // Only the id is kept, together with the font and text set below, so the popup holds no
        // pointer to the asset.
        FAssetID = AAsset->ID();
        resize(FontZoomerSize, FontZoomerSize);
        FLayout->resize(FLayout->width(), 76);
        QFont f(AAsset->GetLibName());
        f.setPixelSize(60);
        FLabel_Icon->setFont(f);
        FLabel_Icon->setText(IconGlyphText(AAsset->Code()));
        FDisplayText->SetText(AAsset->DisplaySearchKey);
        // Called directly because resizing to an unchanged size sends no resize event, and a
        // hidden widget gets its event only when it is shown.
        LayoutParts();
    }
    update();
}

// ---------------------------------------------------------------- frame

TFrame_VectorIcons::TFrame_VectorIcons(QWidget *AOwner)
    : TIconFrameBase(AOwner), FAdapter(std::make_shared<FrameVectorIcons::TIconSearchAdapter>())
{
    setObjectName(QStringLiteral("Frame_VectorIcons"));
    // An alias for the search box that the base class created, not a second widget.
    Edt_SearchKey = FSearchEdit;
    Edt_SearchKey->setObjectName(QStringLiteral("Edt_SearchKey"));
    Edt_SearchKey->SetNavigationBarMode(TNavigationBarMode::nbmUseBar);
    Edt_SearchKey->SetSearchMode(TSearchMode::siFontIcon);
    Edt_SearchKey->SetAdapter(FAdapter);
    Edt_SearchKey->OnSearchResult = [this](const ISearchDataPtr &AData) { Edt_SearchKeySearchResult(AData); };
    Edt_SearchKey->OnDropItemApplyStyle = [this](TSearchListViewItem *AItem, const ISearchDataPtr &AData) {
        Edt_SearchKeyDropItemApplyStyle(AItem, AData);
    };
    Lst_AllIconFont = CreateList(QStringLiteral("Lst_AllIconFont"));
    Lst_RecentIconFont = CreateList(QStringLiteral("Lst_RecentIconFont"));
    Lst_IconFonts = CreateList(QStringLiteral("Lst_IconFonts"));
}

TFrame_VectorIcons::~TFrame_VectorIcons()
{
    // The popup's parent is normally the main form or the top-level window, so it would outlive
    // this frame. If that parent has already deleted it, the QPointer is null and the delete does
    // nothing.
    delete FIconFontZoomer.data();
}

void TFrame_VectorIcons::SetIconLibrary(const std::shared_ptr<IIconLibrary<TBrimSvgAsset>> &ALibrary)
{
    // The frame shares ownership of the library here, while FAllAssest holds plain pointers into
    // it; both have to be replaced together.
    FSvgLibrary = ALibrary;
    SetIconTags(ALibrary ? ALibrary->GetIconTags() : nullptr);
    SetAllAssets(ALibrary && HasLibrary() ? ALibrary->GetAllAssets() : QList<TBrimSvgAsset *>());
}

void TFrame_VectorIcons::SetAllAssets(const QList<TBrimSvgAsset *> &AAssets)
{
    FAllAssest = AAssets;
}

TBrimBaseIconAsset *TFrame_VectorIcons::FindAsset(const QString &AID)
{
    return FSvgLibrary && HasLibrary() ? FSvgLibrary->FindAsset(AID) : nullptr;
}

void TFrame_VectorIcons::EnsureZoomer()
{
    // Runs from BuildLibrary(), so before the first successful build PreviewPopup() returns null
    // and the base class shows no preview.
    if (!FIconFontZoomer) {
        FIconFontZoomer = new TIconFontZoomer(GetMainForm() ? GetMainForm() : window());
        FIconFontZoomer->setObjectName(QStringLiteral("IconFontZoomer"));
        FIconFontZoomer->hide();
    }
}

QWidget *TFrame_VectorIcons::PreviewPopup()
{
    // Returned even while hidden, because the base class needs the popup in order to show it;
    // Preview() reports it only while visible.
    return FIconFontZoomer.data();
}

QWidget *TFrame_VectorIcons::Preview() const
{
    return FIconFontZoomer && FIconFontZoomer->isVisible() ? FIconFontZoomer.data() : nullptr;
}

TVXListBox *TFrame_VectorIcons::CurrentList() const
{
    TIconTagSource *tag = FIconTags ? FIconTags->GetCurrent() : nullptr;
    if (!tag || tag == FIconTags->GetAll())
        return Lst_AllIconFont;
    if (tag == FIconTags->GetRecent())
        return Lst_RecentIconFont;
    return Lst_IconFonts;
}

void TFrame_VectorIcons::BuildLibrary()
{
    NoteBuild();
    if (!HasLibrary()) {
        ShowErrorState();
        return;
    }
    FAdapter->BuildAdapter(FAllAssest, FSvgLibrary);
    if (!FIconTagPanel) {
        // CreateTagPanel() connects the tag handler before it sets the tags, so a tag change
        // raised there runs BuildLibrary() again from inside. A changed count means that inner
        // call has done the work.
        const int builds = BuildCount();
        CreateTagPanel();
        if (BuildCount() != builds)
            return;
    }
    EnsureZoomer();
    TIconTagSource *tag = FIconTags->GetCurrent();
    TVXListBox *list = CurrentList();
    // The same tag with a filled list needs nothing. The tag alone would not do, since a list may
    // not have been filled yet.
    if (tag == FOldCurrentShowTag && list->property("filled").toBool())
        return;
    for (TVXListBox *other : {Lst_AllIconFont, Lst_RecentIconFont, Lst_IconFonts})
        if (other != list)
            other->hide();
    list->show();
    FOldCurrentShowTag = tag;
    // The list of all glyphs is filled once per frame.
    if (tag == FIconTags->GetAll() && list->property("filled").toBool())
        return;
    list->setProperty("filled", true);
    // Repainting is held back until the whole list is in, which matters most for the list of all
    // glyphs.
    list->setUpdatesEnabled(false);
    list->clear();
    list->SetDragThumbType(TDragThumbType::TbLeftTop);
    for (TBrimBaseIconAsset *asset : tag->List()) {
        auto *item = new QListWidgetItem(list);
        // The delegate draws from the id alone. The glyph role tells IconListItemAsset() to search
        // the glyphs instead of the bitmap icons.
        item->setData(IconItemIDRole, asset->ID());
        item->setData(IconItemGlyphRole, true);
    }
    list->setUpdatesEnabled(true);
}

void TFrame_VectorIcons::ListEnter(TVXListBox *AList, TBrimBaseIconAsset *AAsset)
{
    if (AAsset)
        DispatchEndDrag(AList, AAsset);
}

void TFrame_VectorIcons::ShowPreviewFor(TBrimBaseIconAsset *AAsset)
{
    // A null asset or one that is not a glyph fails the cast, and the preview keeps its last
    // content.
    if (auto *svg = dynamic_cast<TBrimSvgAsset *>(AAsset); svg && FIconFontZoomer)
        FIconFontZoomer->SetSourceData(svg);
}

void TFrame_VectorIcons::Edt_SearchKeyDropItemApplyStyle(TSearchListViewItem *AItem, const ISearchDataPtr &AData)
{
    auto *data = dynamic_cast<FrameVectorIcons::TIconSearchAdapter::TIconSearchData *>(AData.get());
    if (!AItem || !data)
        return;
    AItem->SetItemOpacity(1);
    AItem->SetFontIconFamily(data->FontFamily());
    AItem->SetFontIconCode(IconGlyphText(data->Code()));
    AItem->SetText(data->GetMatchContent());
}

void TFrame_VectorIcons::Edt_SearchKeySearchResult(const ISearchDataPtr &AData)
{
    auto *data = dynamic_cast<FrameVectorIcons::TIconSearchAdapter::TIconSearchData *>(AData.get());
    // A result whose glyph went with a reload does nothing.
    TBrimSvgAsset *asset = data && HasLibrary() ? data->GetAsset() : nullptr;
    if (!asset)
        return;
    // A glyph that is not in the current tag's list leaves the selection as it is, but the result
    // is still dispatched.
    SelectAssetIn(CurrentList(), asset->ID());
    DispatchSearch(asset);
}
