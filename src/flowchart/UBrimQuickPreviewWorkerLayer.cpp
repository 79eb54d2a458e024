/*
 * Turns the XML of a page into live components and paints them into a picture. A caller runs
 * LoadPageData for size and platform, then StartCreateComponent, waits for the done event and
 * takes a Snapshot of the root group. The layer owns the creator; the creator walks the caller's
 * document with the cursor FNext and hands one element after another back to the layer's
 * BuildElement. A zero timer links the slices, and FState tells a stop whether to finish at once
 * or leave that to the next check. Completed, failed and stopped slices all end in Finish, whose
 * event leads to AfterLoaded.
 */
#include "flowchart/UBrimQuickPreviewWorkerLayer.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UComXmlHelper.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "talvik/TalvikLogger.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace {

// Compares with the thread of the application object, so a QCoreApplication must exist when this
// is called.
bool QuickLayerOnUiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Hit testing off, no remark, link or interaction markers and hotspots
// hidden, all the way down: the picture shows the page, not the editor.
void QuickLayerQuieten(TBrimComponent *ACom)
{
    ACom->SetHitTest(false);
    ACom->SetRemarkFlagVisible(false);
    ACom->SetLinkFlagVisible(false);
    ACom->SetInteractiveFlagVisible(false);
    if (ACom->TypeID() == QLatin1String("HotSpot"))
        ACom->SetVisible(false);
    // Groups pass the settings down to their items, so calling this for the outermost group
    // reaches nested ones too.
    if (auto *g = dynamic_cast<TBrimGroup *>(ACom))
        for (TBrimComponent *c : g->Items())
            QuickLayerQuieten(c);
}

} // namespace

// ---------------------------------------------------------------- creators

int TBrimPageLayerQuickPreviewCreator::SliceSize = 8;

void TBrimAbstractComCreator::CreatePageLayerComponent(TBrimQuickPreviewWorkerLayer *APageLayer,
                                                       pugi::xml_document *AXmlDocument)
{
    // Both pointers are checked before they are stored, because the later steps use them without
    // asking again.
    if (!APageLayer || !AXmlDocument)
        throw std::logic_error("CreatePageLayerComponent: layer and document must be given");
    FPageLayer = APageLayer;
    FXmlDocument = AXmlDocument;
    DoCreatePageLayerComponent();
}

void TBrimAbstractComCreator::DispatchBeforeLoadEvent()
{
    if (OnLayerBeforeLoad)
        OnLayerBeforeLoad(this);
}

void TBrimAbstractComCreator::DispatchAfterLoadedEvent()
{
    if (OnLayerAfterLoaded)
        OnLayerAfterLoaded(this);
}

void TBrimPageLayerQuickPreviewCreator::DoCreatePageLayerComponent()
{
    if (!FPageLayer->RootGroup())
        throw std::logic_error("quick layer without a root group");
    DispatchBeforeLoadEvent();
    pugi::xml_node controls = FXmlDocument->document_element().child("controls");
    if (controls) {
        // Both calls need the whole list and so run before the first slice: BuildElement later
        // sees one element at a time and could not notice an ID shared by two siblings.
        TComXmlHelper::RenumberZOrders(controls);
        RenewDuplicateControlIDs(controls);
        FNext = controls.first_child();
    }
    // A document without controls leaves FNext empty but still goes through one slice, so the done
    // event comes from the event loop and not from inside the starting call.
    FState = csWaiting;
    ScheduleSlice();
}

void TBrimPageLayerQuickPreviewCreator::ScheduleSlice()
{
    // The timer holds no pointer to the creator. It looks it up through the layer when it fires,
    // since a stop may have finished the load and released the creator by then.
    QPointer<TBrimQuickPreviewWorkerLayer> layer(FPageLayer);
    QTimer::singleShot(0, FPageLayer, [layer] {
        if (!layer || !layer->FCreator)
            return;
        if (auto *creator = dynamic_cast<TBrimPageLayerQuickPreviewCreator *>(layer->FCreator.get()))
            creator->RunSlice();
    });
}

void TBrimPageLayerQuickPreviewCreator::RunSlice()
{
    if (FState == csDone)
        return;
    // FState stays csRunning between two slices, so a stop that arrives while the timer is pending
    // is seen here, before another component is built.
    if (FState == csStopping) {
        Finish();
        return;
    }
    FState = csRunning;
    try {
        // With SliceSize 8, twenty elements take slices of 8, 8 and 4. The cursor is empty after
        // the third, which therefore finishes without scheduling another. Nodes that are not
        // elements also use up a turn.
        for (int n = 0; FNext && n < SliceSize; ++n) {
            const pugi::xml_node e = FNext;
            FNext = FNext.next_sibling();
            if (e.type() == pugi::node_element)
                FPageLayer->BuildElement(e);
            // Building a component can lead to a stop request; the rest of the slice is then
            // dropped, and the state check below leads to Finish although FNext still points at an
            // element.
            if (FState == csStopping)
                break;
        }
    } catch (const std::exception &e) {
        // What was built stays; the load ends as usual.
        TLogger::GetInstance()->Warn(QStringLiteral("Flowchart page render stopped: ") + QString::fromUtf8(e.what()));
        // An empty cursor makes the check below choose Finish instead of another slice.
        FNext = pugi::xml_node();
    }
    if (FNext && FState == csRunning)
        ScheduleSlice();
    else
        Finish();
}

void TBrimPageLayerQuickPreviewCreator::DoStopLoadPageLayer()
{
    if (FState == csWaiting) {
        // Not started yet: done at once, before the stop returns.
        Finish();
    } else if (FState == csRunning) {
        FState = csStopping;
    }
}

// The state is set before the event, so a stop requested from now on finds csDone and does not
// raise the event a second time.
void TBrimPageLayerQuickPreviewCreator::Finish()
{
    FState = csDone;
    // The handler frees this creator (and maybe the layer): nothing after it.
    DispatchAfterLoadedEvent();
}

// ---------------------------------------------------------------- layer

TBrimQuickPreviewWorkerLayer::TBrimQuickPreviewWorkerLayer(TControl *AOwner) : TControl(AOwner)
{
    // The root is created without a parent and gets the layer as its page interface; the layer
    // deletes it in its destructor.
    FRootGroup = TBrimRootGroup::CreateRoot(nullptr, static_cast<IPageWorkerLayer *>(this));
    FRootGroup->SetIsApplyColor(true);
    FRootGroup->SetColor(0xFFFFFFFF);
    FRootGroup->SetHitTest(false);
    setAcceptedMouseButtons(Qt::NoButton);
}

TBrimQuickPreviewWorkerLayer::~TBrimQuickPreviewWorkerLayer()
{
    // The creator goes first because it holds a plain pointer to this layer. Freeing it raises no
    // done event, so a load cut off by the destructor ends silently.
    FCreator.reset();
    delete FRootGroup;
    FRootGroup = nullptr;
}

void TBrimQuickPreviewWorkerLayer::LoadPageData(TBrimPage *APage)
{
    FCurrentPage = APage;
    FPlatform = static_cast<TBrimPlatform>(0);
    FLandscape = false;
    if (!APage)
        return;
    // Without a page document the platform and orientation keep the defaults set above.
    const TBrimPageDocument *doc = APage->PageDocument();
    const QSize size = doc ? doc->PageSize() : QSize();
    if (doc) {
        FPlatform = doc->BrimPlatform();
        FLandscape = doc->ScreenOrientation() == MoLandscape;
    }
    FRootGroup->SetParentControl(this);
    FRootGroup->SetSize(size.width(), size.height());
    FRootGroup->SetClipChildren(true);
    SetSize(size.width(), size.height());
}

TBrimPlatform TBrimQuickPreviewWorkerLayer::GetPageDocumentPlatform() { return FPlatform; }

bool TBrimQuickPreviewWorkerLayer::GetIsLandscape() { return FLandscape; }

void TBrimQuickPreviewWorkerLayer::StartCreateComponent(pugi::xml_document *AXmlDocument)
{
    quint32 color = 0xFFFFFFFF;
    if (AXmlDocument) {
        const pugi::xml_node bg = AXmlDocument->document_element().child("param").child("backgroundColor");
        bool ok = false;
        // The color is stored as a decimal number that may be negative; the mask keeps its low 32
        // bits. For example, -65536 becomes 0xFFFF0000. Missing or unreadable text leaves white.
        const qint64 v = QString::fromUtf8(bg.text().get()).trimmed().toLongLong(&ok);
        if (bg && ok)
            color = static_cast<quint32>(v & 0xFFFFFFFF);
    }
    FRootGroup->SetColor(color);
    FCreator = std::make_unique<TBrimPageLayerQuickPreviewCreator>();
    // The handler is attached before the load begins. The call below only schedules the first
    // slice, so the caller gets control back before anything is built.
    FCreator->OnLayerAfterLoaded = [this](TBrimAbstractComCreator *) { AfterLoaded(); };
    FCreator->CreatePageLayerComponent(this, AXmlDocument);
}

void TBrimQuickPreviewWorkerLayer::StopCreateComponent()
{
    if (FCreator)
        FCreator->StopLoadPageLayer();
}

void TBrimQuickPreviewWorkerLayer::BuildElement(const pugi::xml_node &AElement)
{
    if (!QuickLayerOnUiThread())
        throw std::logic_error("components are built on the UI thread only");
    // CreateComItemsByXMLNode takes a list node, so the element is copied into a small document of
    // its own under "controls"; the caller's document is not touched.
    pugi::xml_document one;
    pugi::xml_node list = one.append_child("controls");
    list.append_copy(AElement);
    QList<TBrimComponent *> created;
    FRootGroup->CreateComItemsByXMLNode(list, &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual,
                                        false);
    for (TBrimComponent *c : created)
        if (c->ParentControl() == FRootGroup || dynamic_cast<TBrimGroup *>(c))
            QuickLayerQuieten(c);
    FBuiltCount += static_cast<int>(created.size());
}

void TBrimQuickPreviewWorkerLayer::AfterLoaded()
{
    // Keep the creator alive until its own call returns.
    std::unique_ptr<TBrimAbstractComCreator> done = std::move(FCreator);
    // FCreator is already empty here, so IsLoading is false in the handler and a new load can
    // start from it. The shared pointer makes the lambda copyable, and the timer has no context
    // object, so the creator is released even if the handler frees the layer.
    QTimer::singleShot(0, [d = std::shared_ptr<TBrimAbstractComCreator>(std::move(done))] {});
    if (OnLoadDoneEvent)
        OnLoadDoneEvent(this);
}

// Paints what exists at the moment of the call, so during a load the picture is partial. A size
// that rounds to zero or less gives a null image.
QImage TBrimQuickPreviewWorkerLayer::Snapshot() const
{
    const int w = qRound(FRootGroup->Width());
    const int h = qRound(FRootGroup->Height());
    if (w <= 0 || h <= 0)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    PaintItemTree(&p, FRootGroup, false);
    return image;
}
