#pragma once
// Builds the components of one page from its XML without the page editor,
// so that a picture of the page can be taken. Components are Qt objects of
// the UI thread, so the creator builds them there, a few at a time between
// other events, and checks for a stop between components. It raises its
// done event exactly once per load: at once when stopped before the first
// slice ran, else after the slice that finished or saw the stop.
#include "components/core/UBrimComHooks.h"
#include "platform/PlatformControl.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

#include <pugixml.hpp>

class TBrimPage;
class TBrimRootGroup;
class TBrimQuickPreviewWorkerLayer;

// An editor that ignores every notification.
class TBrimNoneEditor : public IWorkerEditor
{
public:
    void DisplayPropertiesInInspector(const QString &, bool, bool) override {}
    void EnabledPropertiesInInspector(const QString &, bool) override {}
    void NotifyPropertiesChange(TBrimComponent *, const QStringList &, bool) override {}
    void UpdateSelection(bool) override {}
};

class TBrimAbstractComCreator
{
public:
    virtual ~TBrimAbstractComCreator() = default;
    // Both must be given.
    void CreatePageLayerComponent(TBrimQuickPreviewWorkerLayer *APageLayer, pugi::xml_document *AXmlDocument);
    void StopLoadPageLayer() { DoStopLoadPageLayer(); }

    std::function<void(TBrimAbstractComCreator *)> OnLayerBeforeLoad;
    std::function<void(TBrimAbstractComCreator *)> OnLayerAfterLoaded;

protected:
    virtual void DoCreatePageLayerComponent() = 0;
    virtual void DoStopLoadPageLayer() {}
    void DispatchBeforeLoadEvent();
    void DispatchAfterLoadedEvent();

    TBrimQuickPreviewWorkerLayer *FPageLayer = nullptr;
    pugi::xml_document *FXmlDocument = nullptr;
};

class TBrimPageLayerQuickPreviewCreator : public TBrimAbstractComCreator
{
public:
    // Top-level components built per slice.
    static int SliceSize;
    enum TState { csNew, csWaiting, csRunning, csStopping, csDone };
    TState State() const { return FState; }

protected:
    void DoCreatePageLayerComponent() override;
    void DoStopLoadPageLayer() override;

private:
    void ScheduleSlice();
    void RunSlice();
    void Finish();

    TState FState = csNew;
    pugi::xml_node FNext;
};

class TBrimQuickPreviewWorkerLayer : public TControl, public IPageWorkerLayer
{
    Q_OBJECT

public:
    explicit TBrimQuickPreviewWorkerLayer(TControl *AOwner = nullptr);
    ~TBrimQuickPreviewWorkerLayer() override;

    // The page to render; sizes the root group to the page (nullptr clears).
    void LoadPageData(TBrimPage *APage);
    // Starts building the components of the page's flowchart document, which
    // stays the caller's and must live until the done event.
    void StartCreateComponent(pugi::xml_document *AXmlDocument);
    void StopCreateComponent();
    bool IsLoading() const { return FCreator != nullptr; }
    TBrimRootGroup *RootGroup() const { return FRootGroup; }
    TBrimPage *CurrentPage() const { return FCurrentPage; }
    int BuiltCount() const { return FBuiltCount; }
    // The page as built, at scale 1, on the page's background.
    QImage Snapshot() const;

    // Raised once per load on the UI thread; its handler may free the layer.
    std::function<void(TBrimQuickPreviewWorkerLayer *)> OnLoadDoneEvent;

    // IPageWorkerLayer
    IWorkerEditor *GetWorkerEditor() override { return &FEditor; }
    TBrimPlatform GetPageDocumentPlatform() override;
    bool GetIsPreview() override { return false; }
    float GetScaleValue() override { return 1.0f; }
    bool GetIsLandscape() override;

private:
    friend class TBrimPageLayerQuickPreviewCreator;
    // Builds one "control" element into the root group (UI thread only).
    void BuildElement(const pugi::xml_node &AElement);
    void AfterLoaded();

    TBrimPage *FCurrentPage = nullptr;
    // Read once: a page document may be unloaded while others load.
    TBrimPlatform FPlatform = static_cast<TBrimPlatform>(0);
    bool FLandscape = false;
    TBrimNoneEditor FEditor;
    TBrimRootGroup *FRootGroup = nullptr;
    std::unique_ptr<TBrimAbstractComCreator> FCreator;
    int FBuiltCount = 0;
};
