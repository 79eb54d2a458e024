// The quick page-render layer: one done event per load whether it finished
// or was stopped, components built on the UI thread only, hotspots hidden.
#include "FlowFixture.h"

#include "components/core/UBrimGroup.h"
#include "pcommon/pages/UBrimComXmlProject.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class FlowQuickLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flowfixture::EnsureFlowProjectFactory();
        DocHolder = std::make_unique<TBrimDocument>();
        Pages = flowfixture::MakeFlowDocument(*DocHolder);
        TBrimPageLayerQuickPreviewCreator::SliceSize = 1;
    }
    void TearDown() override { TBrimPageLayerQuickPreviewCreator::SliceSize = 8; }
    // A layer loading APage; counts its done events.
    std::unique_ptr<TBrimQuickPreviewWorkerLayer> Start(TBrimPage *APage)
    {
        Flow = CreatePageFlowDocument(DocHolder.get(), APage);
        auto layer = std::make_unique<TBrimQuickPreviewWorkerLayer>();
        layer->LoadPageData(APage);
        layer->OnLoadDoneEvent = [this](TBrimQuickPreviewWorkerLayer *) {
            ++Done;
            DoneOnUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
        layer->StartCreateComponent(Flow.get());
        return layer;
    }
    std::unique_ptr<TBrimDocument> DocHolder;
    flowfixture::TFlowFixturePages Pages;
    std::unique_ptr<pugi::xml_document> Flow;
    int Done = 0;
    bool DoneOnUiThread = false;
};

TEST_F(FlowQuickLayerTest, BuildsThePageOnTheUiThread)
{
    auto layer = Start(Pages.Home);
    EXPECT_EQ(Done, 0); // nothing is built inside the start
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done > 0; }, 60000));
    QTest::qWait(1);
    EXPECT_EQ(Done, 1);
    EXPECT_TRUE(DoneOnUiThread);
    EXPECT_FALSE(layer->IsLoading());
    const QList<TBrimComponent *> &items = layer->RootGroup()->Items();
    ASSERT_EQ(items.size(), 4);
    for (TBrimComponent *c : items) {
        EXPECT_EQ(c->thread(), QCoreApplication::instance()->thread()) << c->TypeID().toStdString();
        EXPECT_FALSE(c->HitTest());
        EXPECT_EQ(c->Visible(), c->TypeID() != QLatin1String("HotSpot")) << c->TypeID().toStdString();
    }
    const QImage shot = layer->Snapshot();
    ASSERT_EQ(shot.size(), QSize(375, 667));
    int drawn = 0; // the self-link button's outline and caption
    for (int y = 100; y < 140; ++y)
        for (int x = 20; x < 140; ++x)
            drawn += QColor(shot.pixel(x, y)) != QColor(Qt::white);
    EXPECT_GT(drawn, 100);
    // The page background is opaque white where nothing is drawn.
    EXPECT_EQ(QColor(shot.pixel(360, 650)), QColor(Qt::white));
    // The hidden hotspot leaves no trace.
    EXPECT_EQ(QColor(shot.pixel(140, 540)), QColor(Qt::white));
}

TEST_F(FlowQuickLayerTest, StopsWithOneDoneEvent)
{
    struct Case
    {
        const char *Name;
        int SlicesBeforeStop; // -1: stop before the first slice
        bool DoneInsideStop;
    };
    for (const Case &c : QList<Case>{{"before start", -1, true}, {"while building", 1, false}}) {
        SCOPED_TRACE(c.Name);
        Done = 0;
        auto layer = Start(Pages.Home);
        if (c.SlicesBeforeStop >= 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return layer->BuiltCount() >= c.SlicesBeforeStop; }, 60000));
        }
        layer->StopCreateComponent();
        EXPECT_EQ(Done, c.DoneInsideStop ? 1 : 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Done > 0; }, 60000));
        // A second stop and more event processing raise nothing more.
        layer->StopCreateComponent();
        QTest::qWait(1);
        EXPECT_EQ(Done, 1);
        EXPECT_LT(layer->BuiltCount(), 4);
        EXPECT_FALSE(layer->IsLoading());
    }
}

TEST_F(FlowQuickLayerTest, FreedInsideItsDoneEventAndBackgrounds)
{
    // The usual owner frees the layer in the handler.
    Flow = CreatePageFlowDocument(DocHolder.get(), Pages.End);
    auto *layer = new TBrimQuickPreviewWorkerLayer();
    layer->LoadPageData(Pages.End);
    layer->OnLoadDoneEvent = [this](TBrimQuickPreviewWorkerLayer *ALayer) {
        ++Done;
        delete ALayer;
    };
    layer->StartCreateComponent(Flow.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done > 0; }, 60000));
    QTest::qWait(1);
    EXPECT_EQ(Done, 1);

    // Page background from the XML; a colour that is not a number is white.
    struct Case
    {
        const char *Param;
        QRgb Expected;
    };
    for (const Case &c : QList<Case>{{"<param><backgroundColor>4278190335</backgroundColor></param>", 0xFF0000FF},
                                     {"<param><backgroundColor>blue</backgroundColor></param>", 0xFFFFFFFF},
                                     {"", 0xFFFFFFFF}}) {
        pugi::xml_document doc;
        const std::string text = std::string("<brimup>") + c.Param + "</brimup>";
        ASSERT_TRUE(doc.load_string(text.c_str()));
        Done = 0;
        TBrimQuickPreviewWorkerLayer bare;
        bare.LoadPageData(Pages.End);
        bare.OnLoadDoneEvent = [this](TBrimQuickPreviewWorkerLayer *) { ++Done; };
        bare.StartCreateComponent(&doc);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Done > 0; }, 60000));
        EXPECT_EQ(bare.Snapshot().pixel(10, 10), c.Expected) << c.Param;
    }
}

} // namespace
