#pragma once
// One page of the flowchart: the index title and title, the selection bar
// and the page picture, optionally inside a device frame. The item measures
// and lays itself out, turns the page's link areas into content
// coordinates, and loads its picture on demand from the flowchart cache or
// by rendering the page on a quick layer.
#include "flowchart/UFlowChartTypes.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

#include <pugixml.hpp>

class TBrimPage;
class TPageFlowChartContent;
class TBrimQuickPreviewWorkerLayer;
class TPageFlowItem;

enum TNodeLoadState { wsNoneLoad, wsLoading, wsLoaded, wsCancelLoading };

// A phone frame of one of the view's looks (filled or wireframe, with or
// without side buttons) around a blank screen, ASize logical pixels at ADpr,
// in the given colours: the setting dialog's tiles show the looks with it.
QImage FlowShellStylePicture(bool AFilled, bool ASideButtons, QSize ASize, qreal ADpr, quint32 ABackground,
                             quint32 ABorder, quint32 AScreenBorder);

// Counts the items whose picture is being loaded; done when no load pass is
// open and the list is empty.
class TPageFlowLoading
{
public:
    void Add(TPageFlowItem *AItem);
    void Remove(TPageFlowItem *AItem);
    bool IsLoadDone() const { return FCounting == 0 && FList.isEmpty(); }
    void BeforeLoading() { ++FCounting; }
    void AfterLoading();
    int Count() const { return FList.size(); }
    std::function<void()> OnLoadDone;

private:
    void CheckDone();
    int FCounting = 0;
    QList<TPageFlowItem *> FList;
};

// The page title of an item. It lies over the item's top but belongs to the
// content, so that the title of a narrow item can stick out of the item's
// sides without being cut off.
class TPageFlowTitle : public QWidget
{
    Q_OBJECT

public:
    TPageFlowTitle(TPageFlowItem *AItem, QWidget *AContent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TPageFlowItem *FItem;
};

class TPageFlowItem : public QWidget
{
    Q_OBJECT

public:
    // The owner must be a flowchart content.
    explicit TPageFlowItem(TPageFlowChartContent *AContent);
    ~TPageFlowItem() override;

    TBrimPage *Page() const { return FPage; }
    void SetPage(TBrimPage *AValue);
    TPageFlowChartContent *Content() const { return FContent; }
    int Row() const { return FRow; }
    void SetRow(int AValue) { FRow = AValue; }
    int Column() const { return FColumn; }
    void SetColumn(int AValue) { FColumn = AValue; }
    bool IsLoaded() const { return FStates.contains(wsLoaded); }
    bool IsLoading() const { return FStates.contains(wsLoading); }
    const QSet<TNodeLoadState> &States() const { return FStates; }
    const QList<TLinkArea> &OrginalLinkAreaList() const { return FOrginalLinkAreaList; }
    const QList<TLinkArea> &LinkAreaList() const { return FLinkAreaList; }
    const QImage &Image() const { return FImage; }
    bool IsSelected() const { return FSelected; }

    void CreateLayout() {}
    void RealignContent();
    void RefreshTitleParam();
    void RefreshDeviceShellParam() { update(); }
    void RefreshLinkArea();
    // The page size times the page scale, halves up.
    QSize GetPageLayerSize() const;
    QSize GetMeasureSize() const;
    // The display area in content coordinates, rounded / truncated.
    QRect GetContentBoundRect() const;
    TFlowRect GetContentActualRect() const;
    QRectF DisplayRect() const { return FDisplay; }
    // The title's place in the item's coordinates: 120 wide and centred on an
    // item at most 120 wide (it may stick out), else as wide as the item.
    QRectF TitleRect() const { return FTitleRect; }
    QWidget *TitleView() const { return FTitleView; }
    QRectF MarkerRect() const { return FSelectedLayout; }
    // Where the page's picture is drawn, in the item's coordinates.
    QRectF PageImageRect() const { return QRectF(FDisplay.topLeft() + FImagePos, QSizeF(GetPageLayerSize())); }
    void Select();
    void SelNone();

    void StartLoadPage();
    void EndLoadPage();
    void RecylePage();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // Frame size for a content size and the screen inside it.
    QSizeF ShellSizeFor(const QSizeF &AContent, QRectF &AScreen) const;
    void EnsureXmlDocument();
    void RenderDone(TBrimQuickPreviewWorkerLayer *ALayer);
    void FinishLoad();

    // The page's size, platform and orientation, read once in SetPage.
    QSize FPageSize;
    bool FPhone = false;
    bool FPortrait = true;
    QSet<TNodeLoadState> FStates{wsNoneLoad};
    TPageFlowChartContent *FContent;
    TBrimPage *FPage = nullptr;
    int FRow = -1;
    int FColumn = -1;
    std::unique_ptr<pugi::xml_document> FXmlDocument;
    QList<TLinkArea> FOrginalLinkAreaList;
    QList<TLinkArea> FLinkAreaList;
    QPointF FImagePos;
    QRectF FTitleRect;
    QRectF FIndexTitleRect;
    QRectF FSelectedLayout;
    QRectF FDisplay;
    QRectF FScreen;
    QImage FImage;
    // FImage reduced to the size it is drawn at.
    QImage FScaledImage;
    bool FSelected = false;
    TBrimQuickPreviewWorkerLayer *FPageLayer = nullptr;
    QPointer<TPageFlowTitle> FTitleView;
};
