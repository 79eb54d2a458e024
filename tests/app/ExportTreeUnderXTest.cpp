// The page-tree export dialog on a real X display: opened from the main
// window, the mind-map row chosen by a click through the X server, and both
// looks kept as screenshots. CTest runs it under xvfb.
#include "MainWindowFixture.h"

#include "app/FormMain.h"
#include "pbrimlake/export/FormExportTree.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectManager.h"
#include "vx/VxTestUtil.h"
#include "vx/VxWait.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Opens the page-tree export dialog over a small project and checks that a real mouse click on its
// second row switches the preview. SetUp skips unless Qt runs on xcb and xdotool is installed,
// because XClick sends the click through the X server rather than as a Qt event. The test adds
// pages, registers a handler for the modal dialog and only then triggers the action. The handler
// fills two images and a flag that the test body checks once the dialog has closed.
class ExportTreeUnderX : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so the base fixture's SetUp does not run and neither does
        // the test body.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X display";
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            GTEST_SKIP() << "needs xdotool";
        }
        MainWindowFixture::SetUp();
    }
    static bool XClick(QWidget *AWidget, QPoint ALocal)
    {
        // xdotool takes screen coordinates, so the local point is mapped first. execute blocks
        // until xdotool ends, and Qt handles the click only when events run again, so callers must
        // wait for its effect.
        const QPoint g = AWidget->mapToGlobal(ALocal);
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y()),
                                  QStringLiteral("click"), QStringLiteral("1")}) == 0;
    }
    static int NonBackgroundPixels(const QImage &AImage)
    {
        int n = 0;
        // Samples every second pixel both ways, so a 100 by 100 image gives 2500 samples. The mask
        // drops alpha before the comparison with the two background shades.
        for (int y = 0; y < AImage.height(); y += 2)
            for (int x = 0; x < AImage.width(); x += 2)
                if ((AImage.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF && (AImage.pixel(x, y) & 0xFFFFFF) != 0xFAFAFA)
                    ++n;
        return n;
    }
};

TEST_F(ExportTreeUnderX, DialogAndMindMapPreviewScreenshots)
{
    ShowWindow(1400, 900);
    ASSERT_NE(OpenNewProject(QStringLiteral("TreeUnderX.bl")), nullptr);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    TBrimModule *shop = doc->AddModule(doc->MainModule(), QStringLiteral("Shop"));
    doc->AddPage(shop, QStringLiteral("Cart"));
    doc->AddPage(shop, QStringLiteral("Pay"));
    doc->AddPage(doc->MainModule(), QStringLiteral("About"));
    Window->ProjectManager()->Display()->LoadProject(false);

    QImage tree, mind;
    bool seen = false;
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrm_ExportTree *>(AWidget);
        ASSERT_NE(d, nullptr);
        seen = true;
        // An ASSERT in this lambda leaves only the lambda, which is why the images are checked
        // again outside.
        ASSERT_TRUE(vxtest::WaitUntil([&] { return d->isVisible() && d->CurrentDemo(); }, 10000));
        QTest::qWait(50);
        tree = d->grab().toImage();
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        const QRect row = d->Lst_Type->visualItemRect(d->Lst_Type->item(1));
        ASSERT_TRUE(XClick(d->Lst_Type->viewport(), row.center()));
        ASSERT_TRUE(vxtest::WaitUntil([&] { return d->Lst_Type->currentRow() == 1; }, 10000));
        QTest::qWait(50);
        mind = d->grab().toImage();
        EXPECT_TRUE(d->Lab_DemoInfo->text().startsWith(QStringLiteral("Mind Map (")));
        auto *demo = qobject_cast<TDiagramDemo *>(d->CurrentDemo());
        ASSERT_NE(demo, nullptr);
        EXPECT_GT(NonBackgroundPixels(demo->grab().toImage()), 200) << "the preview shows the map";
        d->done(mrCancel);
    });
    Window->Action(QStringLiteral("Act_ExportTree"))->trigger();
    // Before the dialog opens there is no modal widget either, so seen is needed to keep this wait
    // from ending too early.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return seen && !QApplication::activeModalWidget(); }, 20000));
    ASSERT_FALSE(tree.isNull());
    ASSERT_FALSE(mind.isNull());
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    EXPECT_TRUE(tree.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/ExportTreeDialog.png")));
    EXPECT_TRUE(mind.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/ExportTreeMindMap.png")));
    // Equal pictures would mean the click changed nothing visible.
    EXPECT_NE(tree, mind);
}

} // namespace
