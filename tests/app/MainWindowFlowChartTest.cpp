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
#include "support/TestSupport.h"
#include "pcommon/pages/UProjectManager.h"
#include "vx/VxWait.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class MainWindowFlowChartTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        flowfixture::EnsureFlowProjectFactory();
        ShowWindow(1400, 900);
        const QString file = Dir.filePath(QStringLiteral("Flow.bl"));
        {
            TBrimDocument doc;
            flowfixture::MakeFlowDocument(doc);
            flowfixture::WriteFlowDocument(doc, file);
        }
        ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
        GetAppOption()->FlowChart = TFlowChartData();
        GetAppOption()->FlowChart.IsUseDefaultPageScale = false;
        GetAppOption()->FlowChart.PageScale = 0.3f;
    }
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
        EXPECT_TRUE(vxtest::WaitUntil(
            [&] { return presenter->Content()->RoutingRuns() > 0 && presenter->Content()->IsPagesLoadDone(); }, 10000));
        return presenter;
    }
    TBrimPage *PageTitled(const QString &ATitle)
    {
        for (TBrimPage *p : Window->ProjectManager()->Document()->GetAllPages())
            if (p->Title() == ATitle)
                return p;
        return nullptr;
    }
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
    const QPoint title = item->TitleRect().translated(item->pos()).center().toPoint();
    brim::test::UserClick(board, Qt::LeftButton, {}, title);
    brim::test::UserDClick(board, Qt::LeftButton, {}, title);
    QLineEdit *edit = content->TitleEditor();
    ASSERT_NE(edit, nullptr) << "a double click on the title edits it";
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible() && edit->hasFocus(); }, 60000));
    EXPECT_EQ(edit->text(), QStringLiteral("End"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Checkout"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(end->Title(), QStringLiteral("Checkout"));
    EXPECT_EQ(Window->FlowChartPresenter(), presenter) << "the view stays open";

    // The page's menu, from a right click on its picture.
    ASSERT_TRUE(brim::test::UserClickThroughWindow(board, Qt::RightButton, BoardPoint(presenter, end)));
    QMenu *menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = content->PageMenu()) && menu->isVisible(); }, 60000));
    QAction *rename = menu->findChild<QAction *>(QStringLiteral("Act_RenamePage"));
    ASSERT_NE(rename, nullptr);
    const QRect r = menu->actionGeometry(rename);
    QTest::mouseMove(menu, r.center());
    brim::test::UserClick(menu, Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return (edit = content->TitleEditor()) && edit->isVisible(); }, 60000));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Pay"));
    // Esc drops what was typed and leaves the view open.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(end->Title(), QStringLiteral("Checkout"));
    EXPECT_EQ(Window->FlowChartPresenter(), presenter);

    QTest::keyClick(board, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->FlowChartPresenter() == nullptr; }, 60000));
    EXPECT_TRUE(Window->ProjectManager()->Document()->IsModified());
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    TBrimTreeViewItem *row = tree->FindTreeViewItem(end);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Text(), QStringLiteral("Checkout"));
    EXPECT_TRUE(row->IsModified()) << "the tree marks the renamed page changed";
}

TEST_F(MainWindowFlowChartTest, OpensSelectsAndOpensAPage)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    EXPECT_TRUE(presenter->View()->isVisible());
    EXPECT_EQ(presenter->View()->geometry(), Window->rect());
    EXPECT_EQ(content->Items().size(), 5u);
    EXPECT_EQ(content->LinkLines().LineCount(), 6);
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
    EXPECT_EQ(end->PageDocument()->Remark(), QStringLiteral("checkout"));

    // Zoom in by the toolbar button: the layout grows.
    const int before = content->ContentSize().height();
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_ScaleAdd")), Qt::LeftButton);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return content->RoutingRuns() > 1 && content->IsPagesLoadDone(); }, 10000));
    EXPECT_FLOAT_EQ(content->Params()->PageScale(), 0.4f);
    EXPECT_GT(content->ContentSize().height(), before);

    // The percentage typed into the zoom box is limited to 10 % .. 100 %;
    // an empty box keeps the zoom.
    auto *scaleText = presenter->View()->findChild<QLabel *>(QStringLiteral("Txt_ScaleDisplay"));
    auto *scaleEdit = presenter->View()->findChild<QLineEdit *>(QStringLiteral("Edt_ScaleDisplay"));
    struct ZoomCase
    {
        const char *Typed;
        float Scale;
        int Runs;
    };
    for (const ZoomCase &z : QList<ZoomCase>{{"250", 1.0f, 3}, {"", 1.0f, 3}, {"5", 0.1f, 4}}) {
        brim::test::UserClick(scaleText, Qt::LeftButton);
        ASSERT_TRUE(scaleEdit->isVisible());
        scaleEdit->clear();
        QTest::keyClicks(scaleEdit, QLatin1String(z.Typed));
        QTest::keyClick(scaleEdit, Qt::Key_Return);
        EXPECT_FALSE(scaleEdit->isVisible());
        ASSERT_TRUE(vxtest::WaitUntil([&] { return content->RoutingRuns() >= z.Runs && content->IsPagesLoadDone(); }, 10000));
        EXPECT_FLOAT_EQ(content->Params()->PageScale(), z.Scale) << z.Typed;
        EXPECT_EQ(scaleText->text(), QString::number(qRound(z.Scale * 100)) + QLatin1Char('%'));
    }

    // A double click leaves the flowchart and opens the page in the editor.
    TBrimPage *wide = PageTitled(QStringLiteral("Wide"));
    brim::test::UserDClick(board, Qt::LeftButton, {}, BoardPoint(presenter, wide));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->FlowChartPresenter() == nullptr; }, 10000));
    ASSERT_NE(Window->PageWorker(), nullptr);
    EXPECT_EQ(Window->PageWorker()->CurrentPage(), wide);
    // The zoom was stored when leaving.
    EXPECT_FLOAT_EQ(GetAppOption()->FlowChart.PageScale, 0.1f);
    EXPECT_FALSE(GetAppOption()->FlowChart.IsUseDefaultPageScale);
}

TEST_F(MainWindowFlowChartTest, EscapeLeavesAndExportWritesPictures)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    GetAppOption()->FlowChart.ExportImageBackgroundTransparent = true;
    GetAppOption()->FlowChart.ExportImageContainLinkLine = false;
    const quint32 background = content->Params()->BackgroundColor();
    struct Case
    {
        const char *Name;
        QString File;
        TFlowExportResult Result;
    };
    const QList<Case> cases = {
        {"into a folder that does not exist", Dir.filePath(QStringLiteral("missing/flow.png")),
         TFlowExportResult::erWriteFailed},
        {"a new file", Dir.filePath(QStringLiteral("flow.png")), TFlowExportResult::erOk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        bool done = false;
        TFlowExportResult result = TFlowExportResult::erOk;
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
        ASSERT_TRUE(vxtest::WaitUntil([&] { return done; }, 10000));
        EXPECT_EQ(result, c.Result);
        // The view's own colours and lines are back either way.
        EXPECT_EQ(content->Params()->BackgroundColor(), background);
        EXPECT_EQ(content->Params()->ShowLinkLineMode(), lmShowAll);
    }
    const QImage picture(Dir.filePath(QStringLiteral("flow.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), content->size());
    EXPECT_EQ(qAlpha(picture.pixel(5, 5)), 0); // transparent background

    QTest::keyClick(content->Drawingboard(), Qt::Key_Escape);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->FlowChartPresenter() == nullptr; }, 10000));
    EXPECT_TRUE(Window->Action(QStringLiteral("Act_ShowFlowChart"))->isEnabled());
}

// At the default 30 % the pages show their components, not an empty screen,
// and a title wider than its page wraps inside it instead of being cut off
// at both ends.
TEST_F(MainWindowFlowChartTest, PagesAtThirtyPercentShowTheirContentsAndWholeTitles)
{
    TBrimPage *end = PageTitled(QStringLiteral("End"));
    ASSERT_NE(end, nullptr);
    end->SetTitle(QStringLiteral("Subscriptionconfirmationpage"));
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    ASSERT_FLOAT_EQ(presenter->Content()->Params()->PageScale(), 0.3f);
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
    const QRect screen = home->PageImageRect().toAlignedRect().intersected(homePicture.rect());
    EXPECT_GE(inked(homePicture, screen), 150) << "the page's components show";

    TPageFlowItem *item = presenter->Content()->FindChartItemByPage(end);
    ASSERT_NE(item, nullptr);
    const QImage picture = item->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect band = item->TitleRect().toAlignedRect().intersected(picture.rect());
    ASSERT_FALSE(band.isEmpty());
    EXPECT_GT(inked(picture, band), 0) << "the title shows";
    const bool leftCut = inked(picture, QRect(band.left(), band.top(), 1, band.height())) > 0;
    const bool rightCut = inked(picture, QRect(band.right(), band.top(), 1, band.height())) > 0;
    EXPECT_FALSE(leftCut && rightCut) << "the title runs over both edges of its page";
}

TEST_F(MainWindowFlowChartTest, SettingDialogFiltersPagesAndKeepsExportOptions)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    TPageFlowChartContent *content = presenter->Content();
    GetAppOption()->FlowChart.ExportImageContainLinkLine = true;
    bool childEnabledBefore = true, childEnabledAfter = false, seen = false;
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
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_Setting")), Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(childEnabledBefore);
    EXPECT_TRUE(childEnabledAfter);
    // Esc kept the change: hidden pages and their children are left out now.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return content->Items().size() == 3u && content->IsPagesLoadDone(); }, 10000));
    EXPECT_FALSE(GetAppOption()->FlowChart.ExportImageContainLinkLine);
    // The close button leaves and stores the filter.
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->FlowChartPresenter() == nullptr; }, 10000));
    EXPECT_FALSE(GetAppOption()->FlowChart.IsShowHideNode);
}

// The colours of the setting dialog are picked in the program's colour box
// and take effect at once.
TEST_F(MainWindowFlowChartTest, SettingDialogColoursComeFromTheColourBox)
{
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    bool seen = false, picked = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFrm_FlowChartSetting *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        ASSERT_EQ(dialog->ColorBoxes().size(), 8);
        TVxComboColorBox *box = dialog->findChild<TVxComboColorBox *>(QStringLiteral("Color_FlowBackground"));
        ASSERT_EQ(box, dialog->ColorBoxes().first());
        EXPECT_EQ(box->Color(), presenter->Params()->BackgroundColor());
        picked = PickPaletteColour(box, 0xFFFF0000u);
        box->Close(false);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    brim::test::UserClick(presenter->View()->findChild<QToolButton *>(QStringLiteral("Btn_Setting")), Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(picked);
    EXPECT_EQ(presenter->Params()->BackgroundColor(), 0xFFFF0000u);
}

// Pixels of a picture that are not (nearly) transparent.
int FlowInkedPixels(const QImage &AImage)
{
    const QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 64)
                ++n;
    return n;
}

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
        EXPECT_GT(FlowInkedPixels(b->icon().pixmap(QSize(16, 16)).toImage()), 6) << b->objectName().toStdString();
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    }
    for (QCheckBox *c : bar->findChildren<QCheckBox *>())
        EXPECT_NE(qobject_cast<TVxCheckBox *>(c), nullptr) << c->objectName().toStdString();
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
        EXPECT_GT(FlowInkedPixels(tiles[i]), tiles[i].width() * tiles[i].height() / 4) << i;
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NE(tiles[i], tiles[j]) << i << " and " << j;
    }
}

namespace {

class FlowChartUnderX : public MainWindowFlowChartTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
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
    ASSERT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asSuspend);
    Window->ProjectManager()->Document()->SetIsModified(false);
    Window.reset();
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
}

TEST_F(FlowChartUnderX, TheScreenShowsTheReferenceFlowchart)
{
    Window->resize(1600, 1000);
    Window->move(0, 0);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return Window->isVisible() && Window->width() == 1600; }, 10000));
    TFlowChartPresenter *presenter = OpenFlowChart();
    ASSERT_NE(presenter, nullptr);
    QWidget *port = presenter->ScrollView()->viewport();
    ASSERT_EQ(presenter->ScrollView()->width(), 1600);
    QTest::qWait(50); // let the X server show the last paint
    const QPoint origin = port->mapToGlobal(QPoint(0, 0));
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, origin.x(), origin.y(), port->width(), port->height())
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/flowchart-x.png"));
    const QImage reference(brim::test::FixturePath(QStringLiteral("flowchart/fixtures/flow.png")));
    ASSERT_FALSE(reference.isNull());
    const QRect common(0, 0, std::min(screen.width(), reference.width()), std::min(screen.height(), reference.height()));
    const brim::test::TImageComparison c = brim::test::CompareImages(
        screen.copy(common), reference.convertToFormat(QImage::Format_ARGB32).copy(common), 24, 0.002);
    EXPECT_TRUE(c.Matches) << c.Message.toStdString();
}

} // namespace
