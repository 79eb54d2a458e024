/*
 * Declares a clickable icon tab and the bar that owns three of them. The tab just draws its state
 * and hands presses to a callback; the bar decides which tab is selected and tells its own
 * listeners.
 */
#pragma once
// The narrow vertical tab bar of the property area: properties, interactions
// and page links.
#include "libs/vxcoms/VXControls.h"
#include "resources/UBrimTypes.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>

// Holds the icon twice, plain and tinted, and shows one of the two according to the selection. It
// does not select itself on a press.
class TPropNavigateTab : public QWidget
{
    Q_OBJECT
public:
    TPropNavigateTab(int ATag, const QImage &AImage, QWidget *AParent);

    // The bar casts this number to TBrimComPropPanelType, so the tags 0, 1 and 2 must agree with
    // the values of that enumeration.
    int Tag() const { return FTag; }
    QLabel *Img = nullptr;
    QLabel *ImgSel = nullptr;
    bool IsSelected() const { return FSelected; }
    void SetSelected(bool AValue, QColor AFill, QColor AStroke);
    void SetBitmapSize(int ASize);
    // Called on a press of any mouse button; may be left empty.
    std::function<void(TPropNavigateTab *)> OnClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    int FTag;
    bool FSelected = false;
    QColor FFill = Qt::transparent;
    QColor FStroke;
};

// Every opaque pixel of AImage in the accent colour.
QImage TintOpaquePixels(const QImage &AImage, QRgb AColor);

class TFrame_PropIconNavigateBar : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_PropIconNavigateBar(QWidget *AOwner = nullptr);
    ~TFrame_PropIconNavigateBar() override;

    TPropNavigateTab *Rect_Property = nullptr;
    TPropNavigateTab *Rect_Interactive = nullptr;
    TPropNavigateTab *Rect_PageLink = nullptr;
    QWidget *Line_Start = nullptr;
    QWidget *Line_End = nullptr;

    TBrimComPropPanelType PropType() const;
    // Safe to call with the current value: the tabs are styled again and no event is raised.
    void SetPropType(TBrimComPropPanelType AValue);
    QColor FillColor() const { return FFillColor; }
    void SetFillColor(QColor AValue);
    QColor SelColor() const { return FSelColor; }
    void SetSelColor(QColor AValue);
    QColor StrokeColor() const { return FStrokeColor; }
    void SetStrokeColor(QColor AValue);
    int BitmapSize() const { return FBitmapSize; }
    void SetBitmapSize(int AValue);
    // The hints in the current language.
    void ApplyLanguage();

    // Raised on every press, also on the tab already selected, whereas OnChanged needs a different
    // tab.
    TNotifyProc OnItemClick;
    TNotifyProc OnChanged;
    TNotifyProc OnNotifyHide;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void Rect_PropertyClick(TPropNavigateTab *ATab);
    void PlaceLines();

    // Points to one of the three tabs, which the bar owns as child widgets. It is null until the
    // constructor makes the first selection.
    TPropNavigateTab *FSelItem = nullptr;
    QColor FFillColor = QColor::fromRgba(0xFFF7F7F7);
    QColor FSelColor = QColor::fromRgba(0xFFFFFFFF);
    QColor FStrokeColor = QColor::fromRgba(0xFFDDDDDD);
    // Equals the size a tab gives itself when built, so the two agree before SetBitmapSize is
    // first called.
    int FBitmapSize = 16;
    QMetaObject::Connection FLanguageLink;
};
