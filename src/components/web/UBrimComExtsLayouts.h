/*
 * Gives a page its frame-like and line-like components, which set their defaults in InitializeCom
 * and paint themselves from their current fields in DrawCom. Those that carry a caption build on
 * TBrimTextComponent, the others on TBrimComponent. Adjustable numbers sit in TRange objects that
 * the component owns; their setters copy from the caller's object and then ask for a repaint.
 * Where a class has properties of its own to save, PropertyToXML and XMLToProperty call the base
 * first and must agree on the names. Scroll bars and rules share a base class each and leave the
 * direction to a virtual method.
 */
#pragma once
// Layout and window widgets: a desktop window with a title bar, a browser
// window drawn from a skin picture, a group box, splitter bars, scroll bars
// and rules.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComText.h"

#include <QImage>
#include <QStringList>

#include <memory>

// A rectangle of the catalogue written as "(left,top,right,bottom)"; the
// empty rectangle when the text does not read so.
QRectF ParseModelRectText(const QString &AText);

// A window made of a top bar with title and buttons, a body and an optional bottom bar. The same
// limited bar heights feed both the painting and the inner area, so items aligned to that area
// match what is seen.
class TBrimTitleWindow : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(bool ShowMin READ ShowMin WRITE SetShowMin)
    Q_PROPERTY(bool ShowMax READ ShowMax WRITE SetShowMax)
    Q_PROPERTY(bool ShowClose READ ShowClose WRITE SetShowClose)
    Q_PROPERTY(bool ShowDrag READ ShowDrag WRITE SetShowDrag)
    Q_PROPERTY(TRange *TopHeight READ TopHeight WRITE SetTopHeight)
    Q_PROPERTY(TRange *BottomHeight READ BottomHeight WRITE SetBottomHeight)

public:
    TBrimTitleWindow(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                     int AZOrder);
    ~TBrimTitleWindow() override;

    bool ShowMin() const { return FShowMin; }
    void SetShowMin(bool AValue);
    bool ShowMax() const { return FShowMax; }
    void SetShowMax(bool AValue);
    bool ShowClose() const { return FShowClose; }
    void SetShowClose(bool AValue);
    bool ShowDrag() const { return FShowDrag; }
    void SetShowDrag(bool AValue);
    // The window keeps ownership of the returned range. A change made directly on it does not pass
    // through SetTopHeight and so misses the Repaint there.
    TRange *TopHeight() const { return FTopHeight.get(); }
    void SetTopHeight(TRange *AValue);
    TRange *BottomHeight() const { return FBottomHeight.get(); }
    void SetBottomHeight(TRange *AValue);
    // The area between the bars; it has no height when the bars meet or overlap.
    void GetSnapAlignInnerRect(QRectF &ARect) const override;
    // Where painting put the buttons and the title (component coordinates).
    QRectF CloseRect() const { return FCloseRect; }
    QRectF MaxRect() const { return FMaxRect; }
    QRectF MinRect() const { return FMinRect; }
    // Reaches to the leftmost button shown. Its width can be negative when the buttons leave no
    // room.
    QRectF TitleRect() const { return FTitleRect; }
    // False until a paint has drawn the bar; a bottom height of 0 leaves it out.
    bool BottomBarDrawn() const { return FBottomBarDrawn; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // The two bar heights made fit for drawing; use these and not the raw range values in any
    // geometry.
    float PaintTopHeight() const;
    float PaintBottomHeight() const;

    bool FShowMin = false;
    bool FShowMax = false;
    bool FShowClose = false;
    bool FShowDrag = false;
    // Created in the constructor and never replaced afterwards, only changed in place, so the code
    // uses them without a null test.
    std::unique_ptr<TRange> FTopHeight;
    std::unique_ptr<TRange> FBottomHeight;
    QImage FCloseBmp;
    QImage FMinBmp;
    QImage FMaxBmp;
    QImage FDragBmp;
    float FOffset = 0.5f;
    // Written by DrawCom on each paint; empty for a button that is off or has no picture.
    QRectF FCloseRect;
    QRectF FMaxRect;
    QRectF FMinRect;
    QRectF FTitleRect;
    bool FBottomBarDrawn = false;
};

// Paints a skin picture cut at its centre rectangle and puts two lines of text on it. The places
// of the address line and the scroll bar come from texts in the catalogue model and are worked out
// anew on every call, so they follow the window's size without being stored.
class TBrimBrowserWindow : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(float X READ GetX WRITE SetX)
    Q_PROPERTY(float Y READ GetY WRITE SetY)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)

public:
    TBrimBrowserWindow(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                       int AZOrder);
    ~TBrimBrowserWindow() override;

    // The text as last split by DoSetText: the title first, then the address. It may hold fewer or
    // more lines than the two that are painted.
    const QStringList &Lines() const { return FStrList; }
    // The address line's rectangle for the current size (empty when the
    // catalogue's text does not read).
    QRectF AddressRect() const;
    // Taken from the skin's centre part; the right margin grows from 2 to 14 when the vertical
    // scroll bar is shown, so aligned items stay clear of it.
    void GetSnapAlignInnerRect(QRectF &ARect) const override;
    // The skin as painted: the catalogue's picture, or one drawn by code.
    const QImage &Skin() const { return FSkin; }

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    QRectF ScrollBarRect() const;
    // Empty when there is no such text, which callers treat as a missing rectangle.
    QString ModelText(const char *AName) const;

    QImage FSkin;
    // Part of FSkin between its fixed borders, in the picture's pixels. It has to be set together
    // with FSkin.
    QRect FSkinCentre;
    // Filled only by DoSetText; assigning FText alone does not change it.
    QStringList FStrList;
};

// A box whose top line runs through the middle of its caption, with a gap left for the text.
// Painting and OutlinePath measure the same text, so a change to the caption's position must be
// made in both.
class TBrimGroupBox : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)

public:
    using TBrimTextComponent::TBrimTextComponent;
    // The outline with its gap for the caption, for the current size and text.
    QPainterPath OutlinePath();

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    // Prefers the model's display name to the base class's text.
    void InitDefaultText() override;
    void DrawCom(TCanvas &Canvas) override;
};

// A horizontal bar of two lines with a grip of three squares in the middle. It is meant to be
// resized along its width, and only Width is offered as a property.
class TBrimHSplitter : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)

public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};

// The upright counterpart of TBrimHSplitter, resized along its height.
class TBrimVSplitter : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};

// Holds the progress and its XML form for both scroll bars; the direction lies in InitializeCom
// and DrawScrollBar alone.
class TBrimHorizontalScrollBar : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)

public:
    TBrimHorizontalScrollBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder);
    ~TBrimHorizontalScrollBar() override;

    TRange *Progress() const { return FProgress.get(); }
    // Copies the whole range, not just its value; null is ignored.
    void SetProgress(TRange *AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
    // The step to override for another direction; DrawCom calls it after the base class's
    // painting.
    virtual void DrawScrollBar(TCanvas &Canvas);

    // Protected because the vertical bar's DrawScrollBar reads it directly.
    std::unique_ptr<TRange> FProgress;
};

// Inherits the progress together with its saving and loading, so both bars store it under the same
// name.
class TBrimVerticalScrollbar : public TBrimHorizontalScrollBar
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimHorizontalScrollBar::TBrimHorizontalScrollBar;

protected:
    void InitializeCom() override;
    void DrawScrollBar(TCanvas &Canvas) override;
};

// A straight line with a thickness and a dash pattern.
class TBrimRuleBase : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)

public:
    TBrimRuleBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimRuleBase() override;

    TRange *Thickness() const { return FThickness.get(); }
    // Unlike the scroll bar's SetProgress, this takes only the value from AValue and ignores null.
    void SetThickness(TRange *AValue);
    TBrimStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TBrimStrokeDash AValue);
    // The two ends of the line as painting places them.
    virtual QLineF RuleLine() const = 0;

protected:
    void InitializeCom() override;
    // Left empty so that a rule has no skin: the line drawn in DrawCom is all there is to see.
    void DrawComSkin(TCanvas &Canvas) override {}
    void DrawCom(TCanvas &Canvas) override;
    // Used both for the pen and for the ends in RuleLine, so the two always agree on the
    // thickness.
    float PaintThickness() const;
    void WriteThickness();
    void WriteDashMode();
    // Derived classes call this after the base class's XMLToProperty.
    void ReadRule(pugi::xml_node AComNode);

    std::unique_ptr<TRange> FThickness;
    TBrimStrokeDash FDashMode = SdSolid;
};

// Runs along the vertical middle of its component, over its width less half the thickness at each
// end.
class TBrimHRule : public TBrimRuleBase
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)

public:
    using TBrimRuleBase::TBrimRuleBase;
    QLineF RuleLine() const override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
};

// Runs along the horizontal middle of its component, over its height less half the thickness at
// each end.
class TBrimVRule : public TBrimRuleBase
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimRuleBase::TBrimRuleBase;
    QLineF RuleLine() const override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
};
