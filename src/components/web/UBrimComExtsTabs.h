/*
 * Declares three widgets that build on one multi-link text component: a tab bar, a vertical tab
 * bar and an accordion. Their settings are published as Qt properties, held in private members and
 * carried to and from page files by the PropertyToXML and XMLToProperty overrides. The base class
 * drives them through protected hooks for setup, text changes and painting. Painting also leaves
 * the rectangles of tabs or rows in vectors, and the public accessors expose those, so what they
 * report is only as fresh as the last paint.
 */
#pragma once
// Tab bars (tabs above or below a body, or down one side) and the accordion.
// Every tab, header and sub-item carries its own page link.
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "libs/vxlib/USysUtils.h"

#include <QTimer>

#include <memory>
#include <vector>

// A vertical tab title: a backslash and "r" (or "R") break the line, a
// doubled backslash before it keeps the two characters.
QString ConvertTabText(const QString &AText);

// The range settings (tab height, edge, radius and width) belong to the bar through unique_ptr,
// and their getters lend a raw pointer that a caller must not delete or keep beyond the bar's
// life. The colour properties are declared quint32 while their accessors use TAlphaColor, so the
// generated property code relies on the two converting into each other.
class TBrimTabBar : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(UBrimTypes::TVertDirection HTabDirection READ HTabDirection WRITE SetHTabDirection)
    Q_PROPERTY(UBrimTypes::THoriAlign TabPosition READ TabPosition WRITE SetTabPosition)
    Q_PROPERTY(UBrimTypes::THoriTabBarTabStyle TabStyle READ TabStyle WRITE SetTabStyle)
    Q_PROPERTY(TRange *TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(TRange *TabEdge READ TabEdge WRITE SetTabEdge)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(quint32 TabColor READ TabColor WRITE SetTabColor)
    Q_PROPERTY(TRange *TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)

public:
    TBrimTabBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    // Defined out of line: the unique_ptr members need the complete TRange type wherever this
    // destructor is compiled.
    ~TBrimTabBar() override;

    TVertDirection HTabDirection() const { return FHTabDirection; }
    void SetHTabDirection(TVertDirection AValue);
    THoriAlign TabPosition() const { return FTabPosition; }
    void SetTabPosition(THoriAlign AValue);
    THoriTabBarTabStyle TabStyle() const { return FTabStyle; }
    void SetTabStyle(THoriTabBarTabStyle AValue);
    // Lends the owned range. The pointer is null for as long as FTabHeight is unset, because the
    // member has no initializer of its own.
    TRange *TabHeight() const { return FTabHeight.get(); }
    void SetTabHeight(TRange *AValue);
    TRange *TabEdge() const { return FTabEdge.get(); }
    void SetTabEdge(TRange *AValue);
    TRange *Radius() const { return FRadius.get(); }
    void SetRadius(TRange *AValue);
    TRange *TabWidth() const { return FTabWidth.get(); }
    void SetTabWidth(TRange *AValue);
    TAlphaColor TabColor() const { return FTabColor; }
    void SetTabColor(TAlphaColor AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    // Overrides the inherited setter, so the Color property, whose WRITE accessor is SetColor,
    // also ends up here.
    void SetColor(TAlphaColor AValue) override;

    // The rectangles the last paint gave the tabs (empty when not drawn) and
    // the title rectangles inside them.
    const std::vector<QRectF> &TabRects() const { return FTabRects; }
    // Returned by reference to avoid a copy. Take a copy if the values must survive a repaint,
    // since iterators and element references do not outlast a rebuilt vector.
    const std::vector<QRectF> &TitleRects() const { return FTitleRects; }
    // Width of each tab and the overlap of neighbours for the current font.
    std::vector<qreal> MeasureTabs();
    // Const, unlike MeasureTabs, so it can be asked for at any time without altering the bar.
    qreal Overlap() const;

    // Must stay in step with XMLToProperty: a setting written here but not read there is lost when
    // the page is loaded again.
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    void DrawTabBody(TCanvas &Canvas, float AOpacity);
    // ARect is a non-const reference, so the call may change the caller's rectangle. Pass a copy
    // if the original is still needed afterwards.
    bool DrawTab(TCanvas &Canvas, QRectF &ARect, int AIndex, float AOpacity);

    // The initializers here and below are the state a bar has before the constructor body, the
    // model or a page file changes anything: tabs on top, aligned left, square style.
    TVertDirection FHTabDirection = VdTop;
    THoriAlign FTabPosition = HaLeft;
    std::unique_ptr<TRange> FTabHeight;
    THoriTabBarTabStyle FTabStyle = csSquare;
    std::unique_ptr<TRange> FTabEdge;
    std::unique_ptr<TRange> FRadius;
    // The top byte is the alpha, so FF is fully opaque, and the three DD bytes (221 of 255) give a
    // light grey.
    TAlphaColor FTabColor = 0xFFDDDDDD;
    std::unique_ptr<TRange> FTabWidth;
    TAlphaColor FSelectedTextColor = 0xFF000000;
    TStrokeBrush FStroke;
    std::vector<QRectF> FTabRects;
    // Rectangles of the titles, kept beside FTabRects. Code that changes the number of tabs has to
    // consider both vectors, as they share the tab index.
    std::vector<QRectF> FTitleRects;
};

// The tab direction as the property panel sees it: the values and names of
// TDirection, published so that the panel lists them by name.
namespace UBrimTabDirection {
// Gives the namespace a meta-object of its own. Q_ENUM_NS needs it, because a plain namespace has
// nowhere to record enum names.
Q_NAMESPACE
enum TDirection : int { SmHori = ::SmHori, SmVert = ::SmVert };
// Has to follow the enum definition. It makes the enumerator names available at run time through
// QMetaEnum.
Q_ENUM_NS(TDirection)
} // namespace UBrimTabDirection

// The component base must stay first in the list: moc expects the QObject branch before any plain
// interface.
class TBrimVerticalTabBar : public TBrimMultiLinksTextComponent, public IInvalidDragButtonOverRightRule
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(UBrimTypes::THoriDirection VTabDirection READ VTabDirection WRITE SetVTabDirection)
    Q_PROPERTY(UBrimTabDirection::TDirection TabDirection READ PublishedTabDirection WRITE SetPublishedTabDirection)
    Q_PROPERTY(TRange *TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(TRange *TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(TRange *TabEdge READ TabEdge WRITE SetTabEdge)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(quint32 TabColor READ TabColor WRITE SetTabColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)

public:
    TBrimVerticalTabBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                        int AZOrder);
    ~TBrimVerticalTabBar() override;

    THoriDirection VTabDirection() const { return FVTabDirection; }
    void SetVTabDirection(THoriDirection AValue);
    // For use from code, with the program-wide enum. The property system goes through
    // PublishedTabDirection instead, and both read the same field.
    TDirection TabDirection() const { return FTabDirection; }
    void SetTabDirection(TDirection AValue);
    UBrimTabDirection::TDirection PublishedTabDirection() const
    {
        // The cast keeps the meaning because the published enumerators are initialized from the
        // global ones, so ::SmVert becomes the published SmVert with the same number. A value
        // added to TDirection alone would pass through here without a name.
        return static_cast<UBrimTabDirection::TDirection>(FTabDirection);
    }
    void SetPublishedTabDirection(UBrimTabDirection::TDirection AValue)
    {
        // Goes through the ordinary setter rather than writing the field, so a change made in the
        // property panel has the same effects as one made from code.
        SetTabDirection(static_cast<TDirection>(AValue));
    }
    TRange *TabHeight() const { return FTabHeight.get(); }
    void SetTabHeight(TRange *AValue);
    TRange *TabWidth() const { return FTabWidth.get(); }
    void SetTabWidth(TRange *AValue);
    TRange *TabEdge() const { return FTabEdge.get(); }
    void SetTabEdge(TRange *AValue);
    TRange *Radius() const { return FRadius.get(); }
    void SetRadius(TRange *AValue);
    TAlphaColor TabColor() const { return FTabColor; }
    void SetTabColor(TAlphaColor AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    void SetColor(TAlphaColor AValue) override;

    // The page editor keeps a tab's link button right of the tab.
    bool IsInvalidDragButtonOverRight() override { return true; }
    // Reads 0 on a new bar until a width has been stored, so callers should not divide by it
    // unchecked.
    float ItemWidth() const { return FItemWidth; }
    // The converted titles, one per tab (SyncTabTexts keeps them).
    const QStringList &TabTitles() const { return FTabTitles; }
    const std::vector<QRectF> &TabRects() const { return FTabRects; }
    // Exposes only whether the timer runs. Starting and stopping it stays inside the class.
    bool IsTimerActive() const { return FTimer.isActive(); }
    // The result comes back through ARect. Being const, the method cannot call MeasureStrip and
    // has to work from sizes already stored.
    void GetContentRect(QRectF &ARect) const override;
    void GetSnapAlignInnerRect(QRectF &ARect) const override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    // Overridden so that the bar can react when its size changes, as tab measures depend on it.
    void Resize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Brings FTabTitles in line with the current text. Code that changes the text by another route
    // must call it, or TabTitles would return titles of the old text.
    void SyncTabTexts();
    void DoTimer();
    void MeasureStrip();

    THoriDirection FVTabDirection = HdLeft;
    std::unique_ptr<TRange> FTabHeight;
    std::unique_ptr<TRange> FTabWidth;
    float FItemWidth = 0;
    // Kept as the program-wide type. The published enum exists only at the property boundary and
    // is converted there.
    TDirection FTabDirection = SmHori;
    std::unique_ptr<TRange> FTabEdge;
    std::unique_ptr<TRange> FRadius;
    TAlphaColor FTabColor = 0xFFDDDDDD;
    QStringList FTabTitles;
    // Held by value, so it is destroyed with the bar and cannot fire afterwards. It is not a
    // QObject child, so moving the bar to another thread would leave the timer behind.
    QTimer FTimer;
    TAlphaColor FSelectedTextColor = 0xFF000000;
    std::vector<QRectF> FTabRects;
};

// Declares no constructor or destructor of its own: the constructors are inherited, so a new
// accordion starts from the member initializers at the end of the class. A new field without an
// initializer there would start undefined if it is a plain number or flag.
class TBrimAccordion : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)

public:
    // A snapshot returned by value, so later changes to the accordion do not reach it. Untouched,
    // it describes an empty accordion: no headers, no rows and nothing selected.
    struct TSectionInfo
    {
        int HeaderCount = 0;
        int SelectedHeader = 0; // ordinal from 1, 0 when nothing is selected
        // Counts from 0 with -1 for no selection, while SelectedHeader counts from 1 with 0 for
        // none. With the first row selected and that row a header, the pair reads index 0 and
        // ordinal 1.
        int SelectedIndex = -1;
        int VisibleRows = 0;
    };

    using TBrimMultiLinksTextComponent::TBrimMultiLinksTextComponent;

    TSectionInfo GetSectionInfo() const;
    float ItemHeight() const { return FItemHeight; }
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    // The row rectangles of the last paint (empty for rows not drawn).
    const std::vector<QRectF> &RowRects() const { return FRowRects; }
    // The row remembered from the mouse press, -1 when there is none.
    int DownIndex() const { return FDownIndex; }
    bool DownPosHasTrigger() const { return FDownPosHasTrigger; }

    // Works as a pair with MouseUp: FDownIndex and FDownPosHasTrigger carry what the press found
    // over to the release.
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetSelectedIndex() override;
    void DoBeforeMeasureSize() override;
    void DoPreviewItemClick(int AIndex) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Kept apart from the public ItemHeight, which merely returns the stored field. Use one source
    // consistently when drawing and hit testing, or clicks land on the wrong row.
    float RowHeight() const;
    // Takes the point by const reference and changes nothing, so it can serve both press and
    // release.
    int FindItemAt(const QPointF &APoint) const;

    // Starting height of a row. At 29, two rows take 58 and so fit the default height of 60 below.
    float FItemHeight = 29;
    float FDefaultWidth = 60;
    float FDefaultHeight = 60;
    float FIndentation = 0;
    bool FDownPosHasTrigger = false;
    // Opaque mid grey: alpha FF, then 66 (102 of 255) for red, green and blue.
    TAlphaColor FSeparatorColor = 0xFF666666;
    bool FShowSeparator = true;
    // Starts at -1 because 0 is already the first row.
    int FDownIndex = -1;
    std::vector<QRectF> FRowRects;
};
