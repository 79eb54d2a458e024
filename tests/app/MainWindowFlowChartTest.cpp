// The flowchart view from the main window: opened by its toolbar button,
// pages selected and opened by mouse, left with Esc, exported to PNG with
// the export options applied and the view's own settings restored.
#include "MainWindowFixture.h"
#include "properties/colors/BrimColorboxs.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "editor/UBrimPageWorker.h"
#include "flowchart/FlowFixture.h"
#include "flowchart/UFlowChartPresenter.h"
#include "flowchart/UPageFlowChartContent.h"
#include "flowchart/UPageFlowItem.h"
#include "navigation/UBrimProjectTree.h"
#include "navigation/UBrimTreeView.h"
#include "pcommon/pages/UBrimDocument.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "support/ImageCompare.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSupport.h"
#include "pcommon/pages/UProjectManager.h"
#include "vx/VxWait.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScrollBar>
#include <QUrl>
#include <QtMath>
#include <QGuiApplication>
#include <QScreen>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs each test on the project Flow.bl, open in a shown window with fresh flowchart options.
// SetUp leaves the flowchart closed, so a test can still change pages or options before it calls
// OpenFlowChart, and the view then opens with them.
class MainWindowFlowChartTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it prepares the texts, the services, the temporary folder
        // and the sign-in that the steps below use.
        MainWindowFixture::SetUp();
        flowfixture::EnsureFlowProjectFactory();
        // ShowWindow widens the window after it is exposed: 1400 is below its minimum of 1550, so
        // the window is asked for 1550 pixels in width and keeps its height.
        ShowWindow(1400, 900);
        const QString file = Dir.filePath(QStringLiteral("Flow.bl"));
        {
            // The document lives only in this block, so it is gone before the window opens the
            // file written from it.
            TBrimDocument doc;
            flowfixture::MakeFlowDocument(doc);
            flowfixture::WriteFlowDocument(doc, file);
        }
        ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
        // The options belong to the program and outlive a test. Setting them anew here keeps the
        // zoom or filter stored by an earlier test out of this one.
        GetAppOption()->FlowChart = TFlowChartData();
        GetAppOption()->FlowChart.IsUseDefaultPageScale = false;
        // Tests count on this start value: one zoom step takes 0.3 to 0.4. A test that needs
        // another zoom overwrites it before OpenFlowChart.
        GetAppOption()->FlowChart.PageScale = 0.3f;
    }
    // Opens the view by its toolbar button and returns once the layout has come to rest. It
    // returns a value, so it can use only the EXPECT checks, not ASSERT; callers must test the
    // result for null. When the wait runs out, the failure is recorded but the presenter is still
    // returned.
    TFlowChartPresenter *OpenFlowChart()
    {
        TAcrossAction *action = Window->Action(QStringLiteral("Act_ShowFlowChart"));
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isVisible());
        auto *button = Window->findChild<QWidget *>(QStringLiteral("Btn_ExportFlowChart"));
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        brim::test::UserClick(button, Qt::LeftButton);
        TFlowChartPresenter *presenter = Window->FlowChartPresenter();
        EXPECT_NE(presenter, nullptr);
        if (!presenter)
            return nullptr;
        // All three conditions are needed before positions are read: a routing run has happened,
        // the pages are loaded, and no further layout is waiting that could move the items again.
        EXPECT_TRUE(vxtest::WaitUntil(
            [&] {
                return presenter->Content()->RoutingRuns() > 0 && presenter->Content()->IsPagesLoadDone() &&
                       !presenter->Content()->IsRelayoutPending();
            },
            60000));
        return presenter;
    }
    // Finds the first page whose title matches exactly, or null. A renamed page is no longer found
    // under its old title, so tests keep the pointer they got before the rename.
    TBrimPage *PageTitled(const QString &ATitle)
    {
        for (TBrimPage *p : Window->ProjectManager()->Document()->GetAllPages())
            if (p->Title() == ATitle)
                return p;
        return nullptr;
    }
    // The middle of a page's picture, in the coordinates of the drawing board, ready to be
    // clicked. Zooming or a new layout moves the pages, so take the point right before the click.
    // A page without an item records a failure and gives (0, 0).
    QPoint BoardPoint(TFlowChartPresenter *APresenter, TBrimPage *APage)
    {
        TPageFlowItem *item = APresenter->Content()->FindChartItemByPage(APage);
        EXPECT_NE(item, nullptr);
        return item ? item->GetContentBoundRect().center() : QPoint();
    }
};

// A page is renamed where its title is: a double click on the title, or the
// page's menu; the project tree shows the new title and the page changed.
TEST_F(MainWindowFlowChartTest, APageIsRenamedOnItsTitleAndFromItsMenu)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    QWidget *board = content->Drawingboard();
    TBrimPage *end = PageTitled(QStringLiteral("End"));
    ASSERT_NE(end, nullptr);
    TPageFlowItem *item = content->FindChartItemByPage(end);
    ASSERT_NE(item, nullptr);
    // TitleRect counts from the item's own corner, while the click goes to the board, hence the
    // shift by the item's position: a title starting at (0, 5) in an item at (200, 40) starts at
    // (200, 45) on the board.
    const QPoint title = item->TitleRect().translated(item->pos()).center().toPoint();
    brim::test::UserClick(board, Qt::LeftButton, {}, title);
    brim::test::UserDClick(board, Qt::LeftButton, {}, title);
    QLineEdit *edit = content->TitleEditor();
    ASSERT_NE(edit, nullptr) << "a double click on the title edits it";
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible() && edit->hasFocus(); }, 60000));
    EXPECT_EQ(edit->text(), QStringLiteral("End"));
    // Selecting everything makes the typed text replace the old title; otherwise it would be added
    // to the "End" already in the box.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Checkout"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(end->Title(), QStringLiteral("Checkout"));
    EXPECT_EQ(Window->FlowChartPresenter(), presenter) << "the view stays open";

    // The page's menu, from a right click on its picture.
    ASSERT_TRUE(brim::test::UserClickThroughWindow(board, Qt::RightButton, BoardPoint(presenter, end)));
    QMenu *menu = nullptr;
    // The menu is asked for again at each poll, because there may be none until the right click
    // has been handled. The assignment inside the condition keeps the one that finally shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = content->PageMenu()) && menu->isVisible(); }, 60000));
    QAction *rename = menu->findChild<QAction *>(QStringLiteral("Act_RenamePage"));
    ASSERT_NE(rename, nullptr);
    // A menu entry is not a widget of its own, so the click goes to the menu at the entry's
    // rectangle, after a mouse move that makes the entry the current one.
    const QRect r = menu->actionGeometry(rename);
    QTest::mouseMove(menu, r.center());
    brim::test::UserClick(menu, Qt::LeftButton, {}, r.center());
    // The editor is fetched anew instead of reusing the pointer from the first rename, since
    // nothing here promises that it is the same widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (edit = content->TitleEditor()) && edit->isVisible(); }, 60000));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Pay"));
    // Esc drops what was typed and leaves the view open.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(end->Title(), QStringLiteral("Checkout"));
    EXPECT_EQ(Window->FlowChartPresenter(), presenter);

    // The earlier Esc went to the title editor and ended only the editing; this one goes to the
    // board and closes the view. What the rename did to the document and the tree is checked after
    // that.
    QTest::keyClick(board, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->FlowChartPresenter() == nullptr; }, 60000));
    EXPECT_TRUE(Window->ProjectManager()->Document()->IsModified());
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    // The row is looked up by its page, not by its text, so a tree still showing the old title
    // fails on the text and not on the search.
    TBrimTreeViewItem *row = tree->FindTreeViewItem(end);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Text(), QStringLiteral("Checkout"));
    EXPECT_TRUE(row->IsModified()) << "the tree marks the renamed page changed";
}

// Walks through one whole visit: open, select a page, write its remark, zoom by button and by
// typed percentage, then leave by a double click. The steps build on each other, so the layout
// counts and zoom values expected later depend on the earlier ones.
TEST_F(MainWindowFlowChartTest, OpensSelectsAndOpensAPage)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    EXPECT_TRUE(presenter->View()->isVisible());
    // The view's geometry is in the window's coordinates, so being equal to the window's rect
    // means that it covers the whole inside of the window.
    EXPECT_EQ(presenter->View()->geometry(), Window->rect());
    // All five pages count here, the hidden one and its child included; the setting dialog's test
    // brings the number down to three by filtering them out.
    EXPECT_EQ(content->Items().size(), 5u);
    EXPECT_EQ(content->LinkLines().LineCount(), 6);
    // The picture is saved when the variable is set or the folder exists; failing both, the last
    // operand creates the folder. The result of saving is not checked, so a failed save does not
    // fail the test.
    if (!qEnvironmentVariableIsEmpty("BRIM_SCREENSHOT_DIR") || QDir(QStringLiteral(BRIM_SCREENSHOT_DIR)).exists() ||
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR)))
        Window->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/flowchart.png"));

    // A click selects the page and shows its remark; typing edits it.
    TBrimPage *end = PageTitled(QStringLiteral("End"));
    ASSERT_NE(end, nullptr);
    QWidget *board = content->Drawingboard();
    brim::test::UserClick(board, Qt::LeftButton, {}, BoardPoint(presenter, end));
    ASSERT_NE(content->CurrentSelected(), nullptr);
    EXPECT_EQ(content->CurrentSelected()->Page(), end);
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_ShowPageRemark")), Qt::LeftButton);
    auto *memo = presenter->View()->findChild<QPlainTextEdit *>(QStringLiteral("Memo_Remark"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("checkout"));
    // The remark is in the page's document as soon as it is typed; no Return or change of focus is
    // needed to confirm it.
    EXPECT_EQ(end->PageDocument()->Remark(), QStringLiteral("checkout"));

    // Zoom in by the toolbar button: the layout grows.
    const int before = content->ContentSize().height();
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_ScaleAdd")), Qt::LeftButton);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return content->RoutingRuns() > 1 && content->IsPagesLoadDone(); }, 60000));
    // One step is 0.1, so 0.3 becomes 0.4. The comparison is the tolerant one because these
    // fractions have no exact float form.
    EXPECT_FLOAT_EQ(content->Params()->PageScale(), 0.4f);
    EXPECT_GT(content->ContentSize().height(), before);

    // The percentage typed into the zoom box is limited to 10 % .. 100 %;
    // an empty box keeps the zoom.
    auto *scaleText = presenter->View()->findChild<QLabel *>(QStringLiteral("Txt_ScaleDisplay"));
    auto *scaleEdit = presenter->View()->findChild<QLineEdit *>(QStringLiteral("Edt_ScaleDisplay"));
    // One entry for the zoom box: the text typed, the scale expected after Return and the least
    // number of layout runs to wait for. Runs is a lower bound, so additional runs caused by a
    // resize do no harm.
    struct ZoomCase
    {
        const char *Typed;
        float Scale;
        int Runs;
    };
    // The order matters. "250" is cut to 1.0; the empty text then has to keep that 1.0 and needs
    // no further run, which is why both have 3; "5" is raised to 0.1 and needs one more run.
    for (const ZoomCase &z : QList<ZoomCase>{{"250", 1.0f, 3}, {"", 1.0f, 3}, {"5", 0.1f, 4}}) {
        brim::test::UserClick(scaleText, Qt::LeftButton);
        ASSERT_TRUE(scaleEdit->isVisible());
        scaleEdit->clear();
        QTest::keyClicks(scaleEdit, QLatin1String(z.Typed));
        QTest::keyClick(scaleEdit, Qt::Key_Return);
        // The box goes away on Return in every case, also when it was empty and the zoom stays as
        // it was.
        EXPECT_FALSE(scaleEdit->isVisible());
        ASSERT_TRUE(vxtest::WaitUntil([&] { return content->RoutingRuns() >= z.Runs && content->IsPagesLoadDone(); }, 60000));
        EXPECT_FLOAT_EQ(content->Params()->PageScale(), z.Scale) << z.Typed;
        EXPECT_EQ(scaleText->text(), QString::number(qRound(z.Scale * 100)) + QLatin1Char('%'));
    }

    // A double click leaves the flowchart and opens the page in the editor.
    TBrimPage *wide = PageTitled(QStringLiteral("Wide"));
    // The point is worked out only now, because the zoom steps above have laid the pages out
    // again.
    brim::test::UserDClick(board, Qt::LeftButton, {}, BoardPoint(presenter, wide));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->FlowChartPresenter() == nullptr; }, 60000));
    ASSERT_NE(Window->PageWorker(), nullptr);
    EXPECT_EQ(Window->PageWorker()->CurrentPage(), wide);
    // The zoom was stored when leaving.
    EXPECT_FLOAT_EQ(GetAppOption()->FlowChart.PageScale, 0.1f);
    EXPECT_FALSE(GetAppOption()->FlowChart.IsUseDefaultPageScale);
}

// Exports twice from a scrolled view, first to a path that cannot be written and then to a good
// one, and checks after each that colours, link lines and scroll position are as before. The
// written picture is then examined for the export options.
TEST_F(MainWindowFlowChartTest, EscapeLeavesAndExportWritesPictures)
{
    // Pages large enough that the view scrolls.
    GetAppOption()->FlowChart.PageScale = 0.6f;
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    // The two export options are set with the view already open, so the clear background and the
    // missing lines in the picture show that the export takes up their present values.
    GetAppOption()->FlowChart.ExportImageBackgroundTransparent = true;
    GetAppOption()->FlowChart.ExportImageContainLinkLine = false;
    const quint32 background = content->Params()->BackgroundColor();
    // The view scrolled down by Page Down before the export is there again after it.
    QScrollBar *vertical = presenter->ScrollView()->verticalScrollBar();
    // Without room to scroll, Page Down would do nothing and the later check of the scroll
    // position would prove nothing.
    ASSERT_GT(vertical->maximum(), 0);
    ASSERT_TRUE(content->Drawingboard()->hasFocus());
    QTest::keyClick(content->Drawingboard(), Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([vertical] { return vertical->value() > 0; }, 60000));
    const int scrolled = vertical->value();
    struct Case
    {
        const char *Name;
        QString File;
        TFlowExportResult Result;
    };
    // The failing export comes first, so the good one also shows that a failure leaves the view
    // able to export. The folder "missing" is never created here.
    const QList<Case> cases = {
        {"into a folder that does not exist", Dir.filePath(QStringLiteral("missing/flow.png")),
         TFlowExportResult::erWriteFailed},
        {"a new file", Dir.filePath(QStringLiteral("flow.png")), TFlowExportResult::erOk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        bool done = false;
        // The result starts as erOk, which is also the answer expected for the good file; the done
        // flag is what proves that the callback really ran.
        TFlowExportResult result = TFlowExportResult::erOk;
        // Takes the place of the save dialog: it receives the suggested name, which goes with the
        // project file Flow.bl, and its return value is the file to write. Both callbacks refer to
        // variables of this loop turn, so each turn must install its own pair.
        presenter->OnChooseExportFile = [&](const QString &AInitial) {
            EXPECT_EQ(AInitial, QStringLiteral("Flow.png"));
            return c.File;
        };
        presenter->OnExportDone = [&](TFlowExportResult R, QStringList) {
            result = R;
            done = true;
        };
        brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_ExportBitmap")),
                          Qt::LeftButton);
        ASSERT_TRUE(vxtest::WaitUntil([&] { return done; }, 60000));
        EXPECT_EQ(result, c.Result);
        // The view's own colours and lines are back either way.
        EXPECT_EQ(content->Params()->BackgroundColor(), background);
        // The export ran with link lines switched off; the view itself must be showing all of them
        // again.
        EXPECT_EQ(content->Params()->ShowLinkLineMode(), lmShowAll);
        EXPECT_EQ(vertical->value(), scrolled);
    }
    const QImage picture(Dir.filePath(QStringLiteral("flow.png")));
    ASSERT_FALSE(picture.isNull());
    // The picture has the size of the whole content, not just of the part that was scrolled into
    // sight.
    EXPECT_EQ(picture.size(), content->size());
    EXPECT_EQ(qAlpha(picture.pixel(5, 5)), 0); // transparent background
    // Without link lines: nothing of the lines' colour anywhere.
    int lined = 0;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (const QRgb c = argb.pixel(x, y);
                qAlpha(c) > 128 && qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 160 && qBlue(c) > 60)
                ++lined;
    EXPECT_EQ(lined, 0);

    QTest::keyClick(content->Drawingboard(), Qt::Key_Escape);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->FlowChartPresenter() == nullptr; }, 60000));
    EXPECT_TRUE(Window->Action(QStringLiteral("Act_ShowFlowChart"))->isEnabled());
}

// At the default 30 % the pages show their components, not an empty screen,
// and a title wider than its page wraps inside it instead of being cut off
// at both ends.
TEST_F(MainWindowFlowChartTest, PagesAtThirtyPercentShowTheirContentsAndWholeTitles)
{
    TBrimPage *end = PageTitled(QStringLiteral("End"));
    ASSERT_NE(end, nullptr);
    // The title is set before the view opens, so the first layout already has it. It has no space,
    // so wrapping it means breaking inside the word.
    end->SetTitle(QStringLiteral("Subscriptionconfirmationpage"));
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    ASSERT_FLOAT_EQ(presenter->Content()->Params()->PageScale(), 0.3f);
    // Counts pixels with a grey value below 215: white at 255 is left out, black at 0 counts, and
    // so does pure red, whose grey value is 87. The loops include bottom() and right(), which in a
    // QRect are the last row and column. The rectangle must lie inside the image.
    const auto inked = [](const QImage &AImage, const QRect &ARect) {
        int n = 0;
        for (int y = ARect.top(); y <= ARect.bottom(); ++y)
            for (int x = ARect.left(); x <= ARect.right(); ++x)
                if (qGray(AImage.pixel(x, y)) < 215)
                    ++n;
        return n;
    };

    // The home page: a bordered bar and two buttons with their texts.
    TPageFlowItem *home = presenter->Content()->FindChartItemByPage(PageTitled(QStringLiteral("Home")));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->IsLoaded());
    const QImage homePicture = home->grab().toImage();
    // Rounding outwards to whole pixels can push the rectangle just past the grabbed picture; the
    // intersection keeps the pixel reads inside it.
    const QRect screen = home->PageImageRect().toAlignedRect().intersected(homePicture.rect());
    EXPECT_GE(inked(homePicture, screen), 150) << "the page's components show";

    TPageFlowItem *item = presenter->Content()->FindChartItemByPage(end);
    ASSERT_NE(item, nullptr);
    // Pages at most 120 wide get a title of fixed width, which may be wider than the page. Only
    // above that width does this test look at a title held to the width of its page.
    ASSERT_GT(item->width(), 120) << "a page with its frame at 30 %";
    QWidget *title = item->TitleView();
    ASSERT_TRUE(title && title->isVisible());
    // The area is grabbed from the content and not from the title widget, so the picture holds
    // what the view shows at that place.
    const QImage picture =
        presenter->Content()->grab(title->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect band = picture.rect();
    ASSERT_FALSE(band.isEmpty());
    EXPECT_GT(inked(picture, band), 0) << "the title shows";
    // Looks at the outermost pixel column on each side. Ink in one of them is accepted; ink in
    // both is taken as a title running over its page at both ends.
    const bool leftCut = inked(picture, QRect(band.left(), band.top(), 1, band.height())) > 0;
    const bool rightCut = inked(picture, QRect(band.right(), band.top(), 1, band.height())) > 0;
    EXPECT_FALSE(leftCut && rightCut) << "the title runs over both edges of its page";
}

// The remark panel shows the selected page's remark; typed with no page
// selected, a remark changes no page.
TEST_F(MainWindowFlowChartTest, TheRemarkPanelFollowsTheSelectedPage)
{
    TBrimPage *home = PageTitled(QStringLiteral("Home"));
    TBrimPage *wide = PageTitled(QStringLiteral("Wide"));
    ASSERT_TRUE(home && wide);
    // Set before the view opens, so the panel has to read it from the page; it is not text that
    // was typed into the panel.
    home->PageDocument()->SetRemark(QStringLiteral("start here"));
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    QWidget *board = content->Drawingboard();
    // Taken before the panel opens, so that the wait below asks for a run caused by the narrower
    // view and is not met by the runs made at opening.
    const int runs = content->RoutingRuns();
    ASSERT_TRUE(brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_ShowPageRemark"))));
    // The narrower view lays the pages out again.
    ASSERT_TRUE(vxtest::WaitUntil(
        [&] { return content->RoutingRuns() > runs && content->IsPagesLoadDone() && !content->IsRelayoutPending(); },
        60000));
    auto *memo = presenter->View()->findChild<QPlainTextEdit *>(QStringLiteral("Memo_Remark"));
    ASSERT_TRUE(memo && memo->isVisible());
    auto *title = presenter->View()->findChild<QLabel *>(QStringLiteral("Txt_PageRemark_Title"));
    ASSERT_TRUE(title && title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Page remark"));

    ASSERT_TRUE(brim::test::UserClick(board, Qt::LeftButton, {}, BoardPoint(presenter, home)));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("start here"));
    ASSERT_TRUE(brim::test::UserClick(board, Qt::LeftButton, {}, BoardPoint(presenter, wide)));
    EXPECT_EQ(memo->toPlainText(), QString()) << "the other page's remark replaces it";

    // A click on empty ground selects nothing: the memo empties and what is
    // typed then belongs to no page.
    const QPoint empty = board->mapFrom(presenter->ScrollView()->viewport(), QPoint(5, 5));
    ASSERT_TRUE(brim::test::UserClick(board, Qt::LeftButton, {}, empty));
    ASSERT_EQ(content->CurrentSelected(), nullptr);
    EXPECT_EQ(memo->toPlainText(), QString());
    ASSERT_TRUE(brim::test::UserClick(memo));
    QTest::keyClicks(memo, QStringLiteral("lost"));
    // Every page is searched, since the text could have gone to the page selected last as well as
    // to any other.
    for (TBrimPage *p : Window->ProjectManager()->Document()->GetAllPages())
        EXPECT_FALSE(p->PageDocument()->Remark().contains(QStringLiteral("lost"))) << p->Title().toStdString();
    // Clearing the memo when the selection went away must not have been written back as an empty
    // remark either.
    EXPECT_EQ(home->PageDocument()->Remark(), QStringLiteral("start here"));
}

// The zoom buttons stop at 10 % and 100 %, Ctrl + plus is off where a step
// would pass 100 %, the percentage box takes a value when left as on Enter,
// and the pages-per-row box (off while auto-wrap is ticked) takes a
// confirmed count limited to 1 .. 20.
TEST_F(MainWindowFlowChartTest, ZoomAndPagesPerRowKeepTheirLimits)
{
    // At 0.95 the action and the button part ways: a full step would give 1.05, so the action is
    // disabled, while the button still works and stops at 1.0.
    GetAppOption()->FlowChart.PageScale = 0.95f;
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    QWidget *view = presenter->View();
    auto *zoomIn = view->findChild<QToolButton *>(QStringLiteral("Btn_ScaleAdd"));
    auto *zoomOut = view->findChild<QToolButton *>(QStringLiteral("Btn_ScaleSubstract"));
    auto *scaleText = view->findChild<QLabel *>(QStringLiteral("Txt_ScaleDisplay"));
    auto *scaleEdit = view->findChild<QLineEdit *>(QStringLiteral("Edt_ScaleDisplay"));
    auto *zoomInAction = view->findChild<QAction *>(QStringLiteral("Act_PageScale_Add"));
    ASSERT_TRUE(zoomIn && zoomOut && scaleText && scaleEdit && zoomInAction);
    ASSERT_FLOAT_EQ(content->Params()->PageScale(), 0.95f);
    EXPECT_FALSE(zoomInAction->isEnabled()) << "1.05 is past 100 %";
    // Laid out again after ABefore runs, and no layout waiting for a resize
    // (scroll bars coming or going resize the view).
    const auto settled = [&](int ABefore) {
        return vxtest::WaitUntil(
            [&] {
                return content->RoutingRuns() > ABefore && content->IsPagesLoadDone() && !content->IsRelayoutPending();
            },
            60000);
    };
    // The count has to be read before the click. Read afterwards, it could already include the new
    // run, and settled would wait for one that never comes.
    int runs = content->RoutingRuns();
    ASSERT_TRUE(brim::test::UserClick(zoomIn));
    ASSERT_TRUE(settled(runs));
    EXPECT_FLOAT_EQ(content->Params()->PageScale(), 1.0f);
    EXPECT_EQ(scaleText->text(), QStringLiteral("100%"));

    // 15 % typed and the box left by a click on the flowchart, then two steps down.
    ASSERT_TRUE(brim::test::UserClick(scaleText));
    ASSERT_TRUE(scaleEdit->isVisible());
    scaleEdit->selectAll();
    QTest::keyClicks(scaleEdit, QStringLiteral("15"));
    QWidget *board = content->Drawingboard();
    // Read after the typing and before the box is left, so the run waited for is the one that
    // leaving the box causes.
    runs = content->RoutingRuns();
    ASSERT_TRUE(brim::test::UserClick(board, Qt::LeftButton, {},
                                      board->mapFrom(presenter->ScrollView()->viewport(), QPoint(5, 5))));
    ASSERT_TRUE(settled(runs));
    EXPECT_FALSE(scaleEdit->isVisible());
    EXPECT_FLOAT_EQ(content->Params()->PageScale(), 0.15f);
    runs = content->RoutingRuns();
    // A full step down from 0.15 would give 0.05; the zoom stops at 0.1 instead. This step still
    // changes the scale and lays out again, unlike the next one.
    ASSERT_TRUE(brim::test::UserClick(zoomOut));
    ASSERT_TRUE(settled(runs));
    EXPECT_FLOAT_EQ(content->Params()->PageScale(), 0.1f);
    EXPECT_EQ(scaleText->text(), QStringLiteral("10%"));
    runs = content->RoutingRuns();
    ASSERT_TRUE(brim::test::UserClick(zoomOut));
    EXPECT_EQ(content->RoutingRuns(), runs) << "at 10 % the button changes nothing";
    // An unchanged run count alone would not rule out a layout that has been started but not
    // finished; the idle state does.
    EXPECT_EQ(content->LoadingState(), wsIdle);
    EXPECT_FLOAT_EQ(content->Params()->PageScale(), 0.1f);

    auto *wrap = view->findChild<QCheckBox *>(QStringLiteral("Chk_LineWrap"));
    auto *perRow = view->findChild<QLineEdit *>(QStringLiteral("Edt_FixedRowPageCount"));
    ASSERT_TRUE(wrap && perRow);
    ASSERT_TRUE(wrap->isChecked());
    EXPECT_FALSE(perRow->isEnabled()) << "off while auto-wrap is ticked";
    runs = content->RoutingRuns();
    // Clicks 8 pixels from the left edge, on the tick box itself: the middle of a check box that
    // is wider than its text can lie outside the part that reacts.
    ASSERT_TRUE(brim::test::UserClick(wrap, Qt::LeftButton, {}, QPoint(8, wrap->height() / 2)));
    ASSERT_TRUE(settled(runs));
    ASSERT_FALSE(wrap->isChecked());
    ASSERT_TRUE(perRow->isEnabled());
    struct Case
    {
        const char *Typed;
        int Count;
    };
    // "25" is cut to 20 and "0" is raised to 1. The second case starts from the 20 that the first
    // one left, so both change the count and cause a layout.
    for (const Case &c : {Case{"25", 20}, Case{"0", 1}}) {
        SCOPED_TRACE(c.Typed);
        const int count = content->Params()->FixedRowPageCount();
        ASSERT_TRUE(brim::test::UserClick(perRow));
        perRow->selectAll();
        // One count serves two checks: it must stay the same while the digits are typed, and it
        // must be passed once Return confirms them.
        runs = content->RoutingRuns();
        QTest::keyClicks(perRow, QLatin1String(c.Typed));
        EXPECT_EQ(content->Params()->FixedRowPageCount(), count) << "nothing is taken before the count is confirmed";
        EXPECT_EQ(content->RoutingRuns(), runs);
        EXPECT_EQ(content->LoadingState(), wsIdle);
        QTest::keyClick(perRow, Qt::Key_Return);
        ASSERT_TRUE(settled(runs));
        EXPECT_EQ(content->Params()->FixedRowPageCount(), c.Count);
        // Five pages: all in one row, or one a row.
        EXPECT_EQ(content->PageRow(), c.Count == 1 ? 5 : 1);
    }
}

// A page at most 120 wide has its title 120 wide and centred on it, so that
// a short title stays whole on one line however small the pages are.
TEST_F(MainWindowFlowChartTest, ANarrowPageShowsItsTitleOnOneLineCentredOnIt)
{
    // The smallest zoom, with the device frame switched off, makes the pages narrow enough for the
    // fixed title width; the check of item->width() below guards this.
    GetAppOption()->FlowChart.PageScale = 0.1f;
    GetAppOption()->FlowChart.IsShowDeviceShell = false;
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    ASSERT_FLOAT_EQ(content->Params()->PageScale(), 0.1f);
    // The spacing of one line in an 11 pixel font, rounded up. The ink of a single line fits in
    // it, while a second line would add about one more spacing.
    const int lineHeight = qCeil(QFontMetricsF([] {
                                     QFont f;
                                     f.setPixelSize(11);
                                     return f;
                                 }())
                                     .lineSpacing());
    for (const char *name : {"Hidden", "Home", "End"}) {
        SCOPED_TRACE(name);
        TPageFlowItem *item = content->FindChartItemByPage(PageTitled(QLatin1String(name)));
        ASSERT_NE(item, nullptr);
        ASSERT_LE(item->width(), 120);
        QWidget *title = item->TitleView();
        ASSERT_TRUE(title && title->isVisible());
        EXPECT_EQ(title->size(), QSize(120, 35));
        // Whole-pixel centres can be off by one when the page and its 120 pixel title differ by an
        // odd number of pixels.
        EXPECT_LE(std::abs(title->geometry().center().x() - item->geometry().center().x()), 1);
        // What the view shows there: the title's black ink (a link line entering
        // the page is red) on one line, centred, not cut.
        const QImage shot = content->grab(title->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        // The limits start inside out, so the first dark pixel sets all four and a picture without
        // ink leaves bottom at -1, which is caught below. Ink in rows 10 to 18 gives a height of
        // 18 - 10 + 1 = 9.
        int top = shot.height(), bottom = -1, left = shot.width(), right = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QRgb c = shot.pixel(x, y); qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0) << "the title shows";
        EXPECT_LE(bottom - top + 1, lineHeight) << "one line";
        // Ink in the first or last column would mean that the title is cut at that side.
        EXPECT_GT(left, 0);
        EXPECT_LT(right, shot.width() - 1);
        // For ink from column 40 to 79 in a 120 wide picture the middle is 119 / 2 = 59 against
        // 60, well within the 3 pixels allowed for uneven letter shapes.
        EXPECT_LE(std::abs((left + right) / 2 - shot.width() / 2), 3) << "centred";
    }
}

// One exported picture is shown selected in the desktop's file manager.
TEST_F(MainWindowFlowChartTest, AnExportedPictureIsShownSelectedInTheFileManager)
{
    brim::test::TDesktopFileManager desktop;
    ASSERT_TRUE(desktop.Failure().isEmpty()) << qPrintable(desktop.Failure());
    brim::test::TFileManagerStandIn &manager = desktop.Manager;
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    // The space in the name matters: the address handed over must carry it encoded, as
    // "shown%20flow.png".
    const QString file = Dir.filePath(QStringLiteral("shown flow.png"));
    // The save dialog is the desktop's; its answer is the file.
    presenter->OnChooseExportFile = [&file](const QString &) { return file; };
    auto *button = presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_ExportBitmap"));
    ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
    brim::test::UserClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&manager] { return !manager.ShownItems.isEmpty(); }, 60000));
    ASSERT_TRUE(QFileInfo(file).isFile());
    // The canonical path is empty for a missing file, which is why the file is checked first. It
    // also resolves links in the temporary folder's path.
    const QString item = QUrl::fromLocalFile(QFileInfo(file).canonicalFilePath()).toString(QUrl::FullyEncoded);
    // Exactly one request with one item is expected, and no request that merely opens the folder.
    EXPECT_EQ(manager.ShownItems, QList<QStringList>{QStringList{item}});
    EXPECT_TRUE(manager.ShownFolders.isEmpty());
    EXPECT_EQ(Window->FlowChartPresenter(), presenter) << "the view stays open";
}

// Changes two boxes in the setting dialog and leaves it with Esc. Unticking the hidden pages takes
// the chart from five pages to three and makes the box for their children available; the other box
// switches the links off for exports.
TEST_F(MainWindowFlowChartTest, SettingDialogFiltersPagesAndKeepsExportOptions)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    GetAppOption()->FlowChart.ExportImageContainLinkLine = true;
    // The first two flags start with the opposite of what is expected, so they cannot pass by
    // chance if the dialog code did not run.
    bool childEnabledBefore = true, childEnabledAfter = false, seen = false;
    // The click on the settings button does not return while the modal dialog is open, so the work
    // inside the dialog is queued beforehand and runs in the dialog's own event loop. If no dialog
    // is active by then, seen stays false and the test fails after the click.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFrm_FlowChartSetting *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        childEnabledBefore = dialog->ShowHideChildPages()->isEnabled();
        brim::test::UserClick(dialog->ShowAllPages(), Qt::LeftButton, {}, QPoint(8, dialog->ShowAllPages()->height() / 2));
        childEnabledAfter = dialog->ShowHideChildPages()->isEnabled();
        auto *links = dialog->findChild<QCheckBox *>(QStringLiteral("Chk_ExportShowLinks"));
        brim::test::UserClick(links, Qt::LeftButton, {}, QPoint(8, links->height() / 2));
        // Closing the dialog is what lets the click on the settings button return; the test would
        // stay inside the dialog without it.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_Setting")), Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(childEnabledBefore);
    EXPECT_TRUE(childEnabledAfter);
    // Esc kept the change: hidden pages and their children are left out now.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return content->Items().size() == 3u && content->IsPagesLoadDone(); }, 60000));
    EXPECT_FALSE(GetAppOption()->FlowChart.ExportImageContainLinkLine);
    // The close button leaves and stores the filter.
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->FlowChartPresenter() == nullptr; }, 60000));
    EXPECT_FALSE(GetAppOption()->FlowChart.IsShowHideNode);
}

// The colours of the setting dialog are picked in the program's colour box
// and take effect at once.
TEST_F(MainWindowFlowChartTest, SettingDialogColoursComeFromTheColourBox)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    bool seen = false, picked = false;
    // Queued before the click that opens the modal dialog, as in the test above.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFrm_FlowChartSetting *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        ASSERT_EQ(dialog->ColorBoxes().size(), 8);
        TVxComboColorBox *box = dialog->findChild<TVxComboColorBox *>(QStringLiteral("Color_FlowBackground"));
        ASSERT_EQ(box, dialog->ColorBoxes().first());
        EXPECT_EQ(box->Color(), presenter->Params()->BackgroundColor());
        // The palette block is found by its colour and clicked; the call gives true only once the
        // box itself reports that colour.
        picked = PickPaletteColour(box, 0xFFFF0000u);
        box->Close(false);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_Setting")), Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(picked);
    // The dialog was left with Esc, and the colour is still the picked one: Esc closes the dialog
    // without undoing changes.
    EXPECT_EQ(presenter->Params()->BackgroundColor(), 0xFFFF0000u);
}

// The setting dialog shows its four groups under their captions, and a click
// on the third frame tile outlines it alone and takes the side buttons off.
TEST_F(MainWindowFlowChartTest, SettingDialogShowsItsGroupsAndTheTilesSetTheFrameLook)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    // The starting point is checked because the third tile keeps this same style and differs in
    // the side buttons. Without the check, the two comparisons at the end would not show that the
    // click changed anything.
    ASSERT_EQ(presenter->Params()->ShellStyle(), sWireframe);
    ASSERT_TRUE(presenter->Params()->ShellIsShowVolumnButtons());
    QStringList texts, outlines;
    QString title;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFrm_FlowChartSetting *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        title = dialog->windowTitle();
        // What the dialog shows, from top to bottom.
        QList<QWidget *> shown;
        for (QWidget *w : dialog->findChildren<QWidget *>())
            if ((qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QPushButton *>(w))
                && w->isVisible())
                shown << w;
        // The search returns widgets in the order of the object tree, not of the screen. Positions
        // are mapped to the dialog because the widgets may have different parents, then sorted by
        // row and, within a row, from left to right.
        std::sort(shown.begin(), shown.end(), [dialog](QWidget *a, QWidget *b) {
            const QPoint pa = a->mapTo(dialog, QPoint()), pb = b->mapTo(dialog, QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        for (QWidget *w : shown) {
            if (auto *l = qobject_cast<QLabel *>(w))
                texts << l->text();
            else if (auto *c = qobject_cast<QCheckBox *>(w))
                texts << c->text();
            else
                texts << static_cast<QPushButton *>(w)->text();
        }
        auto *three = dialog->findChild<QToolButton *>(QStringLiteral("Rect_PhoneStyleThree"));
        if (!three || !three->isVisible())
            return;
        brim::test::UserClick(three, Qt::LeftButton);
        // All three tiles are read after the click, so an outline left behind on another tile
        // would be noticed too.
        for (const char *name : {"Rect_PhoneStyleOne", "Rect_PhoneStyleTwo", "Rect_PhoneStyleThree"})
            outlines << dialog->findChild<QToolButton *>(QLatin1String(name))->styleSheet();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_Setting")), Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, QStringLiteral("Options"));
    // The whole list is compared, so a missing, additional or moved caption fails. "Back color"
    // belongs here twice, once for the flowchart and once under the device frame.
    const QStringList expected = {
        QStringLiteral("Back color"), QStringLiteral("Background"), QStringLiteral("connecting line"),
        QStringLiteral("Current connecting line"), QStringLiteral("Text"), QStringLiteral("Page number"),
        QStringLiteral("Title"), QStringLiteral("Device frame"), QStringLiteral("Back color"), QStringLiteral("Border"),
        QStringLiteral("Screen border"), QStringLiteral("Show screen border"), QStringLiteral("Others"),
        QStringLiteral("When a page is selected, only the connecting line related to the page can be showed"),
        QStringLiteral("The background of the exported image is transparent"),
        QStringLiteral("Show connecting line of the exported image"), QStringLiteral("Show hidden pages"),
        QStringLiteral("Show child page of the hidden page"), QStringLiteral("Close")};
    EXPECT_EQ(texts, expected);
    ASSERT_EQ(outlines.size(), 3);
    EXPECT_FALSE(outlines[0].contains(QStringLiteral("#41C7D6")));
    EXPECT_FALSE(outlines[1].contains(QStringLiteral("#41C7D6")));
    EXPECT_TRUE(outlines[2].contains(QStringLiteral("2px solid #41C7D6")));
    EXPECT_EQ(presenter->Params()->ShellStyle(), sWireframe);
    EXPECT_FALSE(presenter->Params()->ShellIsShowVolumnButtons());
}

// Pixels of a picture that are not (nearly) transparent.
int FlowInkedPixels(const QImage &AImage)
{
    // Only the opacity decides, with 64 of 255 as the limit, so white drawing counts as much as
    // black. An empty image has no pixels and gives 0.
    const QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 64)
                ++n;
    return n;
}

// Checks that the buttons of the tool bar and the frame tiles of the setting dialog carry real
// pictures, not text, and that the three tiles can be told apart.
TEST_F(MainWindowFlowChartTest, ToolBarAndFrameTilesShowPictures)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    QWidget *bar = presenter->View()->findChild<QWidget *>(QStringLiteral("Rect_Top"));
    ASSERT_NE(bar, nullptr);
    const QList<QToolButton *> buttons = bar->findChildren<QToolButton *>();
    ASSERT_GE(buttons.size(), 6);
    for (QToolButton *b : buttons) {
        // A picture of the program's set, never a character standing in for one.
        EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString() << ": " << b->text().toStdString();
        // A button without an icon gives an empty picture and a count of 0, so it fails here; the
        // limit of 6 of the 256 pixels also rejects a nearly blank one.
        EXPECT_GT(FlowInkedPixels(b->icon().pixmap(QSize(16, 16)).toImage()), 6) << b->objectName().toStdString();
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    }
    for (QCheckBox *c : bar->findChildren<QCheckBox *>())
        EXPECT_NE(qobject_cast<TVxCheckBox *>(c), nullptr) << c->objectName().toStdString();
    // Saving a picture does not create folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    bar->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/flowchart-toolbar.png"));

    // The setting dialog's frame tiles show the three looks of the frame.
    QList<QImage> tiles;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFrm_FlowChartSetting *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        // A tile that is not found adds nothing to the list; the check for three pictures after
        // the dialog then fails before any of them is indexed.
        for (const char *name : {"Rect_PhoneStyleOne", "Rect_PhoneStyleTwo", "Rect_PhoneStyleThree"})
            if (auto *t = dialog->findChild<QToolButton *>(QLatin1String(name))) {
                EXPECT_TRUE(t->text().isEmpty()) << name;
                tiles << t->icon().pixmap(t->iconSize()).toImage();
            }
        dialog->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/flowchart-setting.png"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_Setting")), Qt::LeftButton);
    ASSERT_TRUE(seen);
    ASSERT_EQ(tiles.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // More than a quarter of the tile must be drawn: for a tile of 40 by 60 pixels that is
        // more than 600 of 2400.
        EXPECT_GT(FlowInkedPixels(tiles[i]), tiles[i].width() * tiles[i].height() / 4) << i;
        // Starting at i + 1 compares each pair once: 0 with 1, 0 with 2 and 1 with 2.
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NE(tiles[i], tiles[j]) << i << " and " << j;
    }
}

namespace {

// The same set-up for tests that read the real screen. On a platform other than xcb they are
// skipped.
class FlowChartUnderX : public MainWindowFlowChartTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            // Skipping returns before the base set-up, so no window is made and the test body does
            // not run. TearDown still runs and copes with the missing window.
            GTEST_SKIP() << "needs an X display";
        }
        MainWindowFlowChartTest::SetUp();
        // The settings brimtool draws the reference with.
        GetAppOption()->FlowChart = TFlowChartData();
    }
};

} // namespace

// The suspended status belongs to the program: a flowchart freed with its
// window must not leave the next window's menus and keys switched off.
TEST_F(MainWindowFlowChartTest, AWindowFreedWithTheFlowchartOpenLeavesTheProgramNormal)
{
    ASSERT_NE(OpenFlowChart(), nullptr);
    // Makes sure that the open flowchart really suspends the program; otherwise the normal status
    // at the end would prove nothing.
    ASSERT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asSuspend);
    Window->ProjectManager()->Document()->SetIsModified(false);
    // Frees the window without closing the flowchart or the project first. TearDown then finds no
    // window and leaves out closing the project.
    Window.reset();
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
}

// Compares what the X server really shows with a stored picture of the same flowchart, so
// painting, fonts and layout are all covered at once.
TEST_F(FlowChartUnderX, TheScreenShowsTheReferenceFlowchart)
{
    // The width decides how many pages fit in a row, so it has to match the reference; the check
    // for 1600 on the scroll view confirms it before anything is compared.
    Window->resize(1600, 1000);
    Window->move(0, 0);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->isVisible() && Window->width() == 1600; }, 60000));
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    QWidget *port = presenter->ScrollView()->viewport();
    ASSERT_EQ(presenter->ScrollView()->width(), 1600);
    QTest::qWait(50); // let the X server show the last paint
    // The grab below is taken from the whole screen, so the viewport's corner is needed in screen
    // coordinates.
    const QPoint origin = port->mapToGlobal(QPoint(0, 0));
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, origin.x(), origin.y(), port->width(), port->height())
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/flowchart-x.png"));
    const QImage reference(brim::test::FixturePath(QStringLiteral("flowchart/fixtures/flow.png")));
    ASSERT_FALSE(reference.isNull());
    // The viewport and the reference may differ in size, so only the top left part they share is
    // compared: 1600 by 900 against 1600 by 1200 compares 1600 by 900.
    const QRect common(0, 0, std::min(screen.width(), reference.width()), std::min(screen.height(), reference.height()));
    const brim::test::TImageComparison c = brim::test::CompareImages(
        screen.copy(common), reference.convertToFormat(QImage::Format_ARGB32).copy(common), 24, 0.002);
    EXPECT_TRUE(c.Matches) << c.Message.toStdString();
}

} // namespace
