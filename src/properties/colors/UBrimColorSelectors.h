#pragma once
// The parts of the colour popup that show colours: swatch blocks, the
// standard palette, favourites and recent colours, the hexadecimal field and
// the hue, saturation and luminance panel. Blocks and selectors hold colours
// as TColor (red in the low byte, no alpha); the box and the lists hold ARGB.
#include "libs/vxcoms/VXControls.h"
#include "properties/colors/UBrimColorsManager.h"

#include <QLineEdit>
#include <QWidget>
#include <functional>

class QMenu;
class QSlider;
class QPainter;
class TVxComboColorBox;

using TColor = quint32;

using TColorChangeEvent = std::function<void(QObject *Sender, TColor AColor, float AAlpha, bool IsCauseByMouse)>;
using TAlphaChangeEvent = std::function<void(QObject *Sender, float AlphaValue)>;
using TAngleChangeEvent = std::function<void(QObject *Sender, int AngleValue)>;
using TOnColorPanelChange = std::function<void(QObject *Sender, bool IsCauseMouse)>;
using TColorNotifyEvent = std::function<void(QObject *Sender)>;

// ARGB to TColor (red and blue swapped, alpha dropped) and back with an
// opacity between 0 and 1.
TColor AlphaColorToColor(quint32 argb);
quint32 ColorToAlphaColor(TColor color, float opacity);
// "#RRGGBB" of an ARGB value.
QString ColorHexText(quint32 argb);
// White and light grey 5-pixel squares tiled from the rectangle's top-left.
void DrawCheckerboard(QPainter &p, const QRectF &rect);

class TColorSelectorBase;
class TFavColorSelector;

// One colour swatch of a selector.
class TColorBlock : public QWidget
{
    Q_OBJECT
public:
    explicit TColorBlock(TColorSelectorBase *selector);

    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    // -1: the block has no alpha of its own.
    float Alpha() const { return FAlpha; }
    void SetAlpha(float a);
    bool Selected() const { return FSelected; }
    void SetSelected(bool v);
    bool Hovered() const { return FHovered; }
    bool Hidden() const { return FHidden; }
    void SetHidden(bool v);
    TColorSelectorBase *ColorSelector() const { return FColorSelector; }

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF AScale);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    TColor FColor = 0;
    float FAlpha = -1;
    bool FSelected = false;
    bool FHovered = false;
    bool FHidden = false;
    TColorSelectorBase *FColorSelector;
};

class TFavColorBlock : public TColorBlock
{
    Q_OBJECT
public:
    explicit TFavColorBlock(TFavColorSelector *selector);
    TFavColorSelector *FavColorSelector() const { return FFavColorSelector; }

private:
    TFavColorSelector *FFavColorSelector;
};

class TColorSelectorBase : public QWidget
{
    Q_OBJECT
public:
    explicit TColorSelectorBase(QWidget *parent = nullptr);

    const QList<TColorBlock *> &Items() const { return FItems; }
    TColor Color() const { return FColor; }
    // Selects the first block of that colour (the others lose their
    // selection) without OnChanged; no match leaves the selection alone.
    void SetColor(TColor c);
    quint32 HoveredColor() const { return FHoveredColor; }
    virtual void SetHoveredColor(quint32 argb);
    // The block that is selected, or none.
    TColorBlock *SelectedBlock() const;

    // Called by a block released with the left button.
    void BlockClicked(TColorBlock *block);
    // Called by a block right-clicked (favourites open their menu).
    virtual void BlockContextClicked(TColorBlock *block, QPoint globalPos) {}

    TColorChangeEvent OnChanged;
    TColorChangeEvent OnHovered;

protected:
    virtual void CreateItems() = 0;
    void ClearItems();

    QList<TColorBlock *> FItems;
    TColor FColor = 0;
    quint32 FHoveredColor = 0;
};

// The standard palette: 12 basic colours, six 6x6 colour cubes, 20 greys.
class TColorSelector : public TColorSelectorBase
{
    Q_OBJECT
public:
    explicit TColorSelector(QWidget *parent = nullptr);

protected:
    void CreateItems() override;
};

// A selector over a list of colour values it shows but does not own.
class TUsefulColorSelector : public TColorSelectorBase
{
    Q_OBJECT
public:
    explicit TUsefulColorSelector(QWidget *parent = nullptr);

    int ColorBlockSize = 20;
    int ColorsColMaxlCount = 12;
    TVxComboColorBox *ComboColorBox = nullptr;

    TColorValueList *Colors() const { return FColors; }
    void SetColors(TColorValueList *list);
    void SetHoveredColor(quint32 argb) override;
    // Nothing when the selector already shows two full rows.
    void AddColor(const TColorValue &value);
    void RemoveBlockColor(TColorBlock *block);
    virtual void RebuildBlocks() = 0;

protected:
    void CreateItems() override { RebuildBlocks(); }
    TColorValueList *FColors = nullptr;
};

class TFavColorSelector;

// The plus button of a favourites section: adds the box's current colour.
class TFavoriteAddButton : public TVXSpeedButton
{
    Q_OBJECT
public:
    explicit TFavoriteAddButton(TFavColorSelector *owner);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    TFavColorSelector *FOwner;
};

class TFavColorSelector : public TUsefulColorSelector
{
    Q_OBJECT
public:
    explicit TFavColorSelector(QWidget *parent = nullptr);

    TFavoriteAddButton *AddButton() const { return FAddButton; }
    QMenu *PopupMenu() const { return FMenu; }
    TColorBlock *CurrentBlock() const { return FCurrentBlock; }
    void RebuildBlocks() override;
    void BlockContextClicked(TColorBlock *block, QPoint globalPos) override;
    // What the menu's one item does.
    void RemoveCurrentBlock();

private:
    TFavoriteAddButton *FAddButton = nullptr;
    QMenu *FMenu = nullptr;
    TColorBlock *FCurrentBlock = nullptr;
};

class TRecentColorSelector : public TUsefulColorSelector
{
    Q_OBJECT
public:
    explicit TRecentColorSelector(QWidget *parent = nullptr);
    void RebuildBlocks() override;
    // Puts the colour, made opaque, at the front; a colour already listed
    // (red, green and blue alike) moves there; at most 20 entries.
    void AddRecentColor(quint32 argb);

protected:
    void CreateItems() override {}
};

// The hexadecimal field: up to six hexadecimal digits RRGGBB.
class TColorEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TColorEdit(QWidget *parent = nullptr);

    TColor Color() const;
    // From an ARGB value: six upper-case digits of its red, green, blue.
    void SetColor(quint32 argb);
    bool IsEditting() const { return FIsEditting; }

    TColorChangeEvent OnColorChanged;
    TColorChangeEvent OnTestColorChanged;

    // The colour a text stands for (the field's reading rule).
    static TColor ColorOfText(const QString &text);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool FIsEditting = false;
};

class TColorQuad;

// Hue, saturation and luminance: a saturation/luminance square and a hue bar.
class TAdvColorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TAdvColorPanel(QWidget *parent = nullptr);

    quint32 Color() const;
    void SetColor(quint32 argb);
    TColorQuad *Quad() const { return FQuad; }
    QSlider *HueBar() const { return FHueBar; }

    TColorNotifyEvent OnChanging;
    TOnColorPanelChange OnChanged;

private:
    TColorQuad *FQuad;
    QSlider *FHueBar;
};

// The saturation (across) and luminance (down) square of one hue.
class TColorQuad : public QWidget
{
    Q_OBJECT
public:
    explicit TColorQuad(QWidget *parent = nullptr);
    float Hue = 0, Sat = 0, Lum = 0, Alpha = 1;
    std::function<void()> OnReleased;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void TakePoint(QPointF p);
};
