/*
 * Count, size and gap are the stored state from which the width, the dot rectangles and the hit
 * areas are worked out; selection, colours and shape affect only the painting. TBrimPageControl
 * stands apart and shares none of this.
 */
#pragma once
// Page dots: a row of dots of which one, the current page, is highlighted;
// every dot carries a page link and an interaction entry. The older picture
// of five dots is kept so that pages holding it still open.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComInteraction.h"

#include <cmath>

class TBrimPageControl2 : public TBrimComponent, public IInnerInteractiveCom
{
    Q_OBJECT
    Q_PROPERTY(TRange *ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(TRange *Size READ DotSize WRITE SetDotSize)
    Q_PROPERTY(TRange *Gap READ Gap WRITE SetGap)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(UBrimTypes::TBrimPageControlShape PageContrlShape READ PageContrlShape WRITE SetPageContrlShape)
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)

public:
    TBrimPageControl2(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                      int AZOrder);

    // Hands out the component's own object, as DotSize and Gap do. Changing its value directly
    // would skip the resizing, the matching of links and the repaint that SetColumnCount performs.
    TRange *ColumnCount() const { return FColumnCount.get(); }
    void SetColumnCount(TRange *AValue);
    TRange *DotSize() const { return FSize.get(); }
    void SetDotSize(TRange *AValue);
    TRange *Gap() const { return FGap.get(); }
    void SetGap(TRange *AValue);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int AValue);
    TAlphaColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TAlphaColor AValue);
    TBrimPageControlShape PageContrlShape() const { return FPageContrlShape; }
    void SetPageContrlShape(TBrimPageControlShape AValue);
    // Numbers the dots from 1, while SelectedIndex counts from 0: item "4" is index 3.
    QStringList Items();
    // Half a gap when the dots are narrower than 40, otherwise 0; UpdateSize sets it.
    float StartLeft() const { return FStartLeft; }
    // Drops any fraction, so loops over the dots get a whole count: 5.8 gives 5.
    int DotCount() const { return static_cast<int>(std::trunc(FColumnCount->Value())); }
    // Dot i's rectangle and the area its link and entry cover.
    QRectF DotRect(int AIndex) const;
    QRectF DotHitArea(int AIndex) const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
    // The empty body replaces the base class's drawing of the link flag, so none is painted on
    // this component.
    void DrawFirstLinkFlag(TCanvas &Canvas) override {}
    void DoPreviewItemClick(int AIndex) override;
    void Resize() override;

private:
    void UpdateSize();
    void SyncItemLinks();
    void UpdateItemAreas();
    void NotifyEditor(const QStringList &AProps);

    std::unique_ptr<TRange> FColumnCount;
    std::unique_ptr<TRange> FSize;
    std::unique_ptr<TRange> FGap;
    int FSelectedIndex = 3;
    TAlphaColor FSelectedColor = 0xFF41C7DB;
    TBrimPageControlShape FPageContrlShape = stRound;
    float FStartLeft = 0;
    QStringList FItems;
    TBrush FBrush;
};

// A fixed picture of five dots, with no properties, links or XML handling of its own; what it
// saves and loads is left to the base class.
class TBrimPageControl : public TBrimComponent
{
    Q_OBJECT
public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};
