#pragma once
// What the two views of the icon panel share: the tag bar, the search box,
// icon lists whose columns follow their width, the press-and-release square
// that tells a click from a drag, the Enter key, the hover preview and the
// load error shown in place of the grid.
#include "assets/icons/UBaseIconAssets.h"
#include "assets/icons/UIconTags.h"

#include <QPointer>
#include <QRectF>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListWidgetItem;
class TBrimIconEvent;
class TBrimIconTagPanel;
class TVXListBox;
class TVxSearchEdit;

// Item data of the icon lists: the asset's id and whether it is a glyph of
// an icon font (else a bitmap icon). Items never hold the asset itself: a
// reload frees the assets.
inline constexpr int IconItemIDRole = Qt::UserRole + 2;
inline constexpr int IconItemGlyphRole = Qt::UserRole + 3;

// The character of a glyph's code point.
inline QString IconGlyphText(int ACode)
{
    const char32_t c = char32_t(ACode);
    return ACode > 0 ? QString::fromUcs4(&c, 1) : QString();
}

// The asset of an item of an icon list, looked up by id in the icon
// manager's groups; nullptr for any other item or an id that names nothing.
TBrimBaseIconAsset *IconListItemAsset(QListWidgetItem *AItem);

// Draws the items of an icon list: the picture or glyph in a 32-pixel square
// centred in the cell, on a hover or selection fill.
class TIconItemDelegate : public QStyledItemDelegate
{
public:
    using TFinder = std::function<TBrimBaseIconAsset *(const QString &AID)>;
    TIconItemDelegate(QObject *AParent, TFinder AFinder) : QStyledItemDelegate(AParent), FFinder(std::move(AFinder)) {}
    // Where the picture or glyph sits inside a cell.
    static QRectF ElementRect(const QRect &ACell);
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

private:
    TFinder FFinder;
};

class TIconFrameBase : public QWidget, public IIconDisplay
{
    Q_OBJECT
public:
    static constexpr int ItemHeight = 46;
    // As many columns as whole 80-pixel steps fit, plus one.
    static int ColumnsForWidth(int AWidth) { return AWidth / 80 + 1; }

    explicit TIconFrameBase(QWidget *AOwner);
    ~TIconFrameBase() override;

    void SetIconEvent(TBrimIconEvent *AEvent) { FEvent = AEvent; }
    void SetIconTags(const std::shared_ptr<IIconTags> &AIconTags);
    const std::shared_ptr<IIconTags> &IconTags() const { return FIconTags; }
    // Shown in place of the tag bar and the grid while the group has no tag set.
    void SetLoadError(const QString &AText);
    void SetSearchFocus() override;

    TBrimIconTagPanel *TagPanel() const { return FIconTagPanel; }
    TVxSearchEdit *SearchEdit() const { return FSearchEdit; }
    QLabel *ErrorLabel() const { return FErrorLabel; }
    QWidget *Container() const { return Lay_Container; }
    // The rectangle a release must fall into to name the pressed icon.
    QRectF MouseDownPosRange() const { return FListBoxMouseDownPosRange; }
    int BuildCount() const { return FBuildCount; }
    // The shown preview popup, or nullptr.
    virtual QWidget *Preview() const = 0;

protected:
    // A new list in the container: icon grid, draggable, "AutoDrag".
    TVXListBox *CreateList(const QString &AName);
    void CreateTagPanel();
    // What the frame does when a chip or menu item selects a tag.
    virtual void TagChange(TIconTagSource *ATag);
    // The asset named by an id, from the frame's own group.
    virtual TBrimBaseIconAsset *FindAsset(const QString &AID) = 0;
    TBrimBaseIconAsset *AssetOfItem(QListWidgetItem *AItem);
    TBrimBaseIconAsset *AssetAt(TVXListBox *AList, const QPoint &AViewportPos);
    // Selects and shows the first item of the list with that id.
    void SelectAssetIn(TVXListBox *AList, const QString &AID);
    // Enter in a list: the classic view inserts, the vector view applies.
    virtual void ListEnter(TVXListBox *AList, TBrimBaseIconAsset *AAsset) = 0;
    virtual void ShowPreviewFor(TBrimBaseIconAsset *AAsset) = 0;
    virtual QWidget *PreviewPopup() = 0;
    void DispatchSearch(TBrimBaseIconAsset *AAsset);
    void DispatchEndDrag(QObject *ASender, TBrimBaseIconAsset *AAsset);
    // Whether the tag bar and the grid may be shown (a tag set is there).
    bool HasLibrary() const { return FIconTags != nullptr; }
    void ShowErrorState();
    void NoteBuild() { ++FBuildCount; }

    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

    QWidget *FTagHost = nullptr;
    QWidget *Lay_Container = nullptr;
    TVxSearchEdit *FSearchEdit = nullptr;
    QLabel *FErrorLabel = nullptr;
    TBrimIconTagPanel *FIconTagPanel = nullptr;
    std::shared_ptr<IIconTags> FIconTags;
    TBrimIconEvent *FEvent = nullptr;
    QList<TVXListBox *> FLists;

private:
    void ListResize(TVXListBox *AList);
    void ListMouseDown(TVXListBox *AList, const QPoint &APos);
    void ListMouseUp(TVXListBox *AList, const QPoint &APos);
    void ListMouseEnter(TVXListBox *AList);
    void ListMouseMove(TVXListBox *AList, const QPoint &APos);
    void ListMouseLeave();
    void UpdateDragThumb(TVXListBox *AList, QListWidgetItem *AItem);
    TVXListBox *ListOfViewport(QObject *AObject) const;

    QRectF FListBoxMouseDownPosRange;
    QString FLoadError;
    int FBuildCount = 0;
};
