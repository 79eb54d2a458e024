// The mind map in the program's window on a real X display: opened by a
// mouse click through the X server on the project panel's button, driven by
// keys typed through the X server, pictured and exported, and compared with
// the references beside this test. CTest runs it under xvfb.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "mindmap/PresenterMindMap.h"
#include "mindmap/UMindMapContent.h"
#include "mindmap/ViewMindMap.h"
#include "navigation/FrameProjectPanel.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "support/ImageCompare.h"
#include "vx/VxWait.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Drives the mind map from outside the process: xdotool hands clicks and keys to the X server, and
// Qt receives them as ordinary input. The end of an xdotool run does not mean that the program has
// handled the event, so steps that depend on a result wait for it with WaitUntil. The path leads
// from the project panel's button to the map, a page added there, two picture comparisons and back
// to the project's model, where the new page must have arrived.
class MindMapUnderX : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and gtest then leaves out the test body, so both checks
        // have to come before the base fixture's SetUp.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X display";
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            GTEST_SKIP() << "needs xdotool";
        }
        MainWindowFixture::SetUp();
    }

    // QProcess::execute blocks until xdotool ends; it gives -2 when the program cannot start and
    // -1 when it crashes, so 0 means a normal, successful exit.
    static bool XDo(const QStringList &AArgs) { return QProcess::execute(QStringLiteral("xdotool"), AArgs) == 0; }

    static bool XClick(QWidget *AWidget, QPoint ALocal)
    {
        // The numbers go to xdotool unscaled, so Qt's global coordinates must equal X pixels, as
        // they do at a scale factor of 1.
        const QPoint g = AWidget->mapToGlobal(ALocal);
        return XDo({QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y()), QStringLiteral("click"),
                    QStringLiteral("1")});
    }

    static void ExpectLikeReference(const QImage &AActual, const QString &AName)
    {
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        // Saved ahead of the checks, so that the actual picture is on disk even when its reference
        // is missing or differs.
        AActual.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/") + AName);
        const QString path = QStringLiteral(BRIM_TESTS_DIR "/app/") + AName;
        const QImage expected(path);
        // A failed ASSERT here leaves this helper only; the calling test goes on with its next
        // step.
        ASSERT_FALSE(expected.isNull()) << "no reference " << path.toStdString();
        const brim::test::TImageComparison cmp =
            brim::test::CompareImages(AActual.convertToFormat(QImage::Format_ARGB32),
                                      expected.convertToFormat(QImage::Format_ARGB32), 48, 0.01);
        EXPECT_TRUE(cmp.Matches) << AName.toStdString() << ": " << cmp.Message.toStdString();
    }
};

TEST_F(MindMapUnderX, ClickOpensTheMapAndItLooksLikeItsReference)
{
    ShowWindow(1200, 800);
    ASSERT_NE(OpenNewProject(QStringLiteral("MapUnderX.bl")), nullptr);
    // Keys from xdotool go to the window that has the focus, so the main window must be active
    // before any are typed.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return QApplication::activeWindow() == Window.get(); }));
    // A folder with a page, a hidden page and a page in the trash.
    TProjectManager *manager = Window->ProjectManager();
    TBrimDocument *doc = manager->Document();
    TBrimModule *folder = doc->AddModule(doc->MainModule(), QStringLiteral("Shop"));
    doc->AddPage(folder, QStringLiteral("Cart"));
    doc->AddPage(folder, QStringLiteral("Pay"));
    doc->AddPage(doc->MainModule(), QStringLiteral("Secret"))->SetIsShowNode(false);
    doc->AddPage(doc->MainModule(), QStringLiteral("Old"))->MoveToTrash();
    // The pages above were put straight into the model; both displays are brought up to date
    // before the map is opened.
    manager->Display()->LoadProject(false);
    manager->TrashDisplay()->RefreshTrash();

    TVXSpeedButton *button = Window->MainProjectPanel()->Btn_MindMap;
    ASSERT_TRUE(vxtest::WaitUntil([&] { return button->isEnabled() && button->isVisible(); }, 10000));
    ASSERT_TRUE(XClick(button, button->rect().center()));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->MindMapPresenter() != nullptr; }, 10000));
    TMindMapPresenter *presenter = Window->MindMapPresenter();
    QStringList shown;
    presenter->Frame()->ErrorSink = [&shown](const QString &AText) { shown << AText; };
    TDiagramWorker *map = presenter->MindMapContent();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return map->isVisible(); }, 10000));
    // Click the folder and add a child page through the X server's keyboard.
    TNode *shop = nullptr;
    TDiagramWorker::EnumItems(map->RootNode(), [&](TNode *n) {
        if (n->Title() == QLatin1String("Shop"))
            shop = n;
    });
    ASSERT_NE(shop, nullptr);
    // Bounds are scene coordinates and mapFromScene turns them into viewport coordinates, so the
    // click has to be aimed at the viewport and not at the map widget.
    ASSERT_TRUE(XClick(map->viewport(), map->mapFromScene(shop->Bounds().center())));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return map->SelectedNode() == shop; }, 10000));
    ASSERT_TRUE(XDo({QStringLiteral("key"), QStringLiteral("Insert")}));
    // Letters typed before the title editor is open would not end up in the title.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return map->SelectedNode() && map->SelectedNode()->IsEditTitle(); }, 10000));
    ASSERT_TRUE(XDo({QStringLiteral("type"), QStringLiteral("Done")}));
    ASSERT_TRUE(XDo({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return map->SelectedNode() && !map->SelectedNode()->IsEditTitle(); }, 10000));
    EXPECT_EQ(map->SelectedNode()->Title(), QStringLiteral("Done"));
    // Without a selection its marking cannot show in the pictures; the short wait lets pending
    // repaints run before the grab.
    map->SelNone();
    QTest::qWait(50);
    ExpectLikeReference(presenter->Frame()->grab().toImage(), QStringLiteral("MindMapUnderX.png"));
    const QString file = Dir.filePath(QStringLiteral("MapUnderX.png"));
    ASSERT_TRUE(presenter->ExportImageTo(file));
    ExpectLikeReference(QImage(file), QStringLiteral("MindMapUnderXExport.png"));

    // Escape from the background closes the map and the project takes the page.
    ASSERT_TRUE(XClick(map->viewport(), QPoint(3, 3)));
    ASSERT_TRUE(XDo({QStringLiteral("key"), QStringLiteral("Escape")}));
    // Asks the window again, because the local presenter and map pointers must not be relied on
    // once the map has closed.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->MindMapPresenter() == nullptr; }, 10000));
    QStringList shopPages;
    for (TBrimAbstractNode *n : folder->NodeItems())
        shopPages << n->Title();
    // The new page comes last, after the folder's existing ones. Secret and Old belong to the main
    // module, so they are not in this list.
    EXPECT_EQ(shopPages, QStringList({"Cart", "Pay", "Done"}));
}

} // namespace
