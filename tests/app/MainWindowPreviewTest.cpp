// The in-application preview driven through the main window with real
// input: F5 starts it, a click on a linked button changes the page, Esc
// ends it; pictures of a mobile and a web project in preview.
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "support/UserInput.h"
#include "dialogs/UDialogForm.h"

#include "app/UPreviewControllerIntf.h"
#include "components/core/UBrimComBase.h"
#include "components/basic/UBrimComExtsLabels.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimShellFrame.h"
#include "interactions/UBrimAniClock.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "libs/vxcoms/VXControls.h"
#include "navigation/UBrimTreeView.h"
#include "preview/FramePageRemark.h"
#include "preview/FramePreviewControllerPanel.h"
#include "preview/FramePreviewNavigateBar.h"
#include "preview/UBrimPreviewController.h"
#include "preview/UBrimPreviewLayers.h"
#include "preview/UPreview.h"
#include "properties/FramePageProperty.h"
#include "properties/FrameInteractivePanel.h"
#include "properties/FramePropNavigateBar.h"
#include "properties/UBrimInteractiveStatePopupPanel.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyTypes.h"
#include "properties/UPropPanelContainer.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "preview/PresenterLocalWebServer.h"
#include "preview/ULocalWbSvr.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QGraphicsView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include "vx/VxWait.h"

namespace {

class MainWindowPreviewTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterPreviewControllerFactory(&CreateBrimPreviewController);
        GetAppOption()->Preview.IsShowControllerPanel = true;
        GetAppOption()->Preview.IsPreviewDisplayPageRemark = true;
        GetAppOption()->Preview.IsPreviewDisplayCommentComs = true;
        AniClock().SetVirtual(true);
    }
    void TearDown() override
    {
        if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
            Window->StopPreview();
        MainWindowFixture::TearDown();
        RegisterPreviewControllerFactory({});
        AniClock().SetVirtual(false);
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    }
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    TBrimPreviewController *Preview() const
    {
        return dynamic_cast<TBrimPreviewController *>(Window->PreviewController());
    }
    // Opens a project of two pages: a linked button and a markup note on the first.
    void OpenProject(const QStringList &AExtra, const char *AAnimate)
    {
        W = OpenNewProject(QStringLiteral("Preview.bl"), AExtra);
        ASSERT_NE(W, nullptr);
        IProjectDisplay *display = Window->ProjectManager()->Display();
        Home = W->CurrentPage();
        Target = static_cast<TBrimPage *>(display->ExecuteAction(paNewPage, nullptr));
        ASSERT_TRUE(Home && Target);
        Target->SetTitle(QStringLiteral("Target"));
        display->OpenPage(Home);
        ASSERT_EQ(W->CurrentPage(), Home);
        Home->PageDocument()->SetRemark(QStringLiteral("The first page"));
        TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 40, 60);
        ASSERT_NE(button, nullptr);
        button->SetXMLStrToLinkList(
            QStringLiteral("<links animate=\"%1\" animateDuration=\"300\"><link targetPageID=\"%2\">"
                           "<area coords=\"(0,0,%3,%4)\"/></link></links>")
                .arg(QLatin1String(AAnimate), Target->ID())
                .arg(button->Width())
                .arg(button->Height()));
        ButtonID = button->ID();
        TBrimComponent *note = Window->InsertComFromLibrary(QStringLiteral("Label"), false, 40, 200);
        ASSERT_NE(note, nullptr);
        note->SetIsCommentCom(true);
        W->RootGroup()->SelNone(true);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
    // The pointer moves as a user moves it to a point of the view (its own
    // coordinates), onto whatever shows there.
    void HoverOnView(QPoint AInView)
    {
        const QPoint global = View()->mapToGlobal(AInView);
        QWidget *at = Window->childAt(Window->mapFromGlobal(global));
        ASSERT_NE(at, nullptr);
        ASSERT_TRUE(brim::test::UserHover(at, at->mapFromGlobal(global)));
    }
    // A bar that would cover the page waits out of sight; the user brings it
    // out by moving the pointer just below where it lives.
    void BringOutTheBar()
    {
        TFrame_navigateBar *bar = Preview()->NavigateBar();
        const QRect place = bar->geometry();
        HoverOnView(place.center() + QPoint(0, place.height()));
        BRIM_WAIT_TRUE(bar->isVisible(), 10000);
    }
    TBrimComponent *ButtonOnPage() const
    {
        for (TBrimComponent *c : W->RootGroup()->Items())
            if (c->ID() == ButtonID)
                return c;
        return nullptr;
    }
    // F5 as the user presses it; the host's start delay passes on the clock.
    void StartWithF5()
    {
        QTest::keyClick(View(), Qt::Key_F5);
        ASSERT_NE(Preview(), nullptr);
        ASSERT_TRUE(Preview()->IsStarted());
        EXPECT_TRUE(W->IsPreview());
        AniClock().Advance(1000);
        // The host continues 1000 ms later on its own timer; doing it now saves the wait.
        Preview()->ContinueAndShow();
        QApplication::processEvents();
    }
    QImage Shot(const char *AName)
    {
        QApplication::processEvents();
        const QImage image = Window->grab().toImage();
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        image.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(AName)));
        return image;
    }
    QColor PixelAt(const QImage &AImage, QWidget *AWidget, QPoint ALocal) const
    {
        const QPoint p = AWidget->mapTo(Window.get(), ALocal) * AImage.devicePixelRatio();
        return QColor(AImage.pixel(p));
    }

    TBrimPageWorker *W = nullptr;
    TBrimPage *Home = nullptr;
    TBrimPage *Target = nullptr;
    QString ButtonID;
};

TEST_F(MainWindowPreviewTest, F5ClickOnALinkAndEscWithRealInput)
{
    OpenProject({}, "AmPushLeft");
    const float zoom = W->ScaleValue();
    StartWithF5();
    TBrimPreviewController *p = Preview();
    EXPECT_TRUE(p->LeftPanel()->isVisible());
    BringOutTheBar();
    EXPECT_TRUE(p->NavigateBar()->isVisible());
    EXPECT_EQ(p->CommontLayer()->ComList().size(), 1);

    const QImage shot = Shot("preview-mobile");
    // Probes: the panel at the left, the page remark at the right, the bar's dark strip.
    EXPECT_EQ(PixelAt(shot, p->LeftPanel(), QPoint(3, p->LeftPanel()->height() - 5)), QColor(0xF7, 0xF7, 0xF7));
    EXPECT_EQ(PixelAt(shot, p->PageRemark(), QPoint(100, p->PageRemark()->height() - 5)), QColor(0xF4, 0xF4, 0xF4));
    EXPECT_LT(PixelAt(shot, p->NavigateBar(), QPoint(5, 5)).lightness(), 160);
    // The bar lies inside the view, above the remark column.
    TFrame_navigateBar *bar = p->NavigateBar();
    EXPECT_TRUE(bar->parentWidget()->rect().contains(bar->geometry()));
    EXPECT_LT(PixelAt(shot, bar, QPoint(bar->width() - 4, 5)).lightness(), 160);

    // A click on the linked button, on the view as the user does it.
    TBrimComponent *button = ButtonOnPage();
    ASSERT_NE(button, nullptr);
    const QPoint at = View()->mapFromScene(button->LocalToAbsolute(QPointF(button->Width() / 2, button->Height() / 2)));
    brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton, at);
    // The link is followed on the next turn of the clock; the push plays on it.
    BRIM_WAIT_TRUE((AniClock().Advance(10), p->IsDelayStartLoadInteractive() || W->CurrentPage() == Target), 10000);
    AniClock().Advance(600);
    EXPECT_EQ(W->CurrentPage(), Target);
    EXPECT_EQ(p->BackPageIDs(), QStringList{Home->ID()});

    // Left goes back through the window's key hooks.
    QTest::keyClick(View(), Qt::Key_Left);
    EXPECT_EQ(W->CurrentPage(), Home);

    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 10000);
    EXPECT_FALSE(W->IsPreview());
    EXPECT_EQ(W->CurrentPage(), Home);
    EXPECT_FLOAT_EQ(W->ScaleValue(), zoom);
    EXPECT_FALSE(Window->Rect_Toolbar->isHidden());
}

// The bar's "Copy all text" button puts the page's texts on the clipboard and
// says so in the toast of the preview; so does the C key.
TEST_F(MainWindowPreviewTest, CopyingAllTextTellsTheUserItIsOnTheClipboard)
{
    OpenProject({}, "AmNone");
    StartWithF5();
    BringOutTheBar();
    QApplication::clipboard()->clear();
    ClearToasts();
    QToolButton *copy = Preview()->NavigateBar()->Btn_copyAllText;
    ASSERT_TRUE(brim::test::ClickReachable(copy));
    BRIM_WAIT_TRUE(LastToast() == QStringLiteral("Copied to clipboard."), 60000);
    const QString text = QApplication::clipboard()->text();
    auto *button = dynamic_cast<TBrimTextComponent *>(ButtonOnPage());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(!button->Text().isEmpty() && text.contains(button->Text())) << text.toStdString();

    QApplication::clipboard()->clear();
    ClearToasts();
    BRIM_WAIT_TRUE(LastToast().isEmpty(), 60000);
    QTest::keyClick(View(), Qt::Key_C);
    BRIM_WAIT_TRUE(LastToast() == QStringLiteral("Copied to clipboard."), 60000);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // The toast goes with the case: it would lie over the next one's view;
    // the pointer leaves the bar, as a user's does.
    ClearToasts();
    BRIM_WAIT_TRUE(LastToast().isEmpty(), 60000);
    HoverOnView(View()->viewport()->rect().center());
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 60000);
}

// The preview's "Show remark flag" switch puts a note on the top-left corner
// of every component that carries a remark, and takes it away again.
TEST_F(MainWindowPreviewTest, TheRemarkFlagSwitchShowsANoteOnAComponentWithARemark)
{
    OpenProject({}, "AmNone");
    ButtonOnPage()->SetRemarkText(QStringLiteral("Ask the team"));
    StartWithF5();
    auto notePixels = [this] {
        QApplication::processEvents();
        const TBrimComponent *button = ButtonOnPage();
        const QImage shot = View()->viewport()->grab().toImage();
        const QPoint corner = View()->mapFromScene(button->LocalToAbsolute(QPointF(0, 0))) * shot.devicePixelRatio();
        const int reach = int(20 * shot.devicePixelRatio());
        int n = 0;
        for (int y = std::max(0, corner.y()); y < std::min(shot.height(), corner.y() + reach); ++y)
            for (int x = std::max(0, corner.x()); x < std::min(shot.width(), corner.x() + reach); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += c.red() > 235 && c.green() > 185 && c.green() < 225 && c.blue() > 50 && c.blue() < 120;
            }
        return n;
    };
    QAbstractButton *flag = Preview()->LeftPanel()->Chk_ShowRemarkFlag;
    ASSERT_FALSE(flag->isChecked());
    EXPECT_EQ(notePixels(), 0);
    ASSERT_TRUE(brim::test::ClickReachable(flag));
    ASSERT_TRUE(flag->isChecked());
    BRIM_WAIT_TRUE(notePixels() > 20, 10000);
    ASSERT_TRUE(brim::test::ClickReachable(flag));
    BRIM_WAIT_TRUE(notePixels() == 0, 10000);
}

// Never moved by the user, the navigation bar starts at the right of the
// laid-out view, 30 pixels from its edge, not where a view without its size
// would have put it; 100 pixels down unless the page lies there, in which
// case it keeps clear of the page.
TEST_F(MainWindowPreviewTest, TheNavigationBarStartsAtTheRightOfTheLaidOutView)
{
    GetAppOption()->Preview.ControllerQuickToolBarPos = QPoint(0, 0);
    GetAppOption()->Preview.IsShowControllerQuickToolbar = true;
    GetAppOption()->Preview.IsPreviewDisplayPageRemark = false;
    OpenProject({QStringLiteral("--platform"), QStringLiteral("mobile")}, "AmNone");
    StartWithF5();
    TFrame_navigateBar *bar = Preview()->NavigateBar();
    ASSERT_TRUE(bar->isVisible());
    QWidget *host = bar->parentWidget();
    EXPECT_EQ(bar->geometry().right() + 1, host->width() - 30);
    const QRect inViewport = View()->mapFromScene(W->Content()->AbsoluteRect()).boundingRect();
    const QRect page(View()->viewport()->mapTo(host, inViewport.topLeft()), inViewport.size());
    QRect first = bar->geometry();
    first.moveTop(100);
    if (!first.intersects(page)) {
        EXPECT_EQ(bar->y(), 100);
    }
    EXPECT_FALSE(bar->geometry().intersects(page))
        << "page " << page.x() << "," << page.y() << " " << page.width() << "x" << page.height() << " bar " << bar->x()
        << "," << bar->y() << " " << bar->width() << "x" << bar->height();
    EXPECT_TRUE(host->rect().contains(bar->geometry()));
}

// On a desktop page as wide as the view leaves room for, the floating bar
// covers no part of the page: it waits out of sight until the pointer comes
// near its place, and goes again when the pointer leaves.
TEST_F(MainWindowPreviewTest, TheNavigationBarKeepsClearOfAWideDesktopPage)
{
    GetAppOption()->Preview.ControllerQuickToolBarPos = QPoint(0, 0);
    GetAppOption()->Preview.IsShowControllerQuickToolbar = true;
    GetAppOption()->Preview.IsShowControllerPanel = false;
    GetAppOption()->Preview.IsPreviewDisplayPageRemark = false;
    ShowWindow(1400, 900);
    OpenProject({QStringLiteral("--platform"), QStringLiteral("desktop"), QStringLiteral("--size"),
                 QStringLiteral("1200x800")},
                "AmNone");
    StartWithF5();
    TFrame_navigateBar *bar = Preview()->NavigateBar();
    QWidget *host = bar->parentWidget();
    const QRect inViewport = View()->mapFromScene(W->Content()->AbsoluteRect()).boundingRect();
    const QRect page(View()->viewport()->mapTo(host, inViewport.topLeft()), inViewport.size());
    ASSERT_GT(page.width(), 1100) << "the page is shown at its width";
    const auto covers = [&] { return bar->isVisible() && bar->geometry().intersects(page); };
    EXPECT_FALSE(covers()) << "the bar lies over the page's top right";
    Shot("preview-desktop-bar-clear");

    // The pointer comes near where the bar lives: it shows, to be used.
    ASSERT_EQ(host, View());
    BringOutTheBar();
    ASSERT_TRUE(brim::test::UserHover(bar, bar->rect().center()));
    EXPECT_TRUE(bar->isVisible());
    // Away over the page: out of sight again.
    HoverOnView(page.center());
    BRIM_WAIT_TRUE(!covers(), 10000);
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 10000);
}

// A page with a stack panel and an image slider, previewed and left again
// without touching anything, is not changed.
TEST_F(MainWindowPreviewTest, PreviewingContainersLeavesTheProjectUnchanged)
{
    ShowWindow();
    const QString file = Dir.filePath(QStringLiteral("Containers.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/web/fixtures/containers.bl"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    W = Window->PageWorker();
    ASSERT_NE(W, nullptr);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    ASSERT_FALSE(doc->IsModified());
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    StartWithF5();
    AniClock().Advance(3000);
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController() || !Window->PreviewController()->IsStarted(), 10000);
    EXPECT_FALSE(W->IsPreview());
    EXPECT_FALSE(doc->IsModified());
}

// A text input with a link follows the link on a click instead of taking typing.
TEST_F(MainWindowPreviewTest, ClickOnALinkedTextInputFollowsTheLink)
{
    OpenProject({}, "AmNone");
    TBrimComponent *input = Window->InsertComFromLibrary(QStringLiteral("TextInput"), false, 40, 300);
    ASSERT_NE(input, nullptr);
    input->SetXMLStrToLinkList(QStringLiteral("<links animate=\"AmNone\"><link targetPageID=\"%1\">"
                                              "<area coords=\"(0,0,%2,%3)\"/></link></links>")
                                   .arg(Target->ID())
                                   .arg(input->Width())
                                   .arg(input->Height()));
    const QString inputID = input->ID();
    W->RootGroup()->SelNone(true);
    StartWithF5();
    TBrimComponent *shown = nullptr;
    for (TBrimComponent *c : W->RootGroup()->Items())
        if (c->ID() == inputID)
            shown = c;
    ASSERT_NE(shown, nullptr);
    brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton,
                      View()->mapFromScene(shown->LocalToAbsolute(QPointF(10, 10))));
    BRIM_WAIT_TRUE((AniClock().Advance(50), W->CurrentPage() == Target), 10000);
    EXPECT_EQ(Preview()->BackPageIDs(), QStringList{Home->ID()});
}

TEST_F(MainWindowPreviewTest, WebProjectInPreviewShowsPanelBarAndPage)
{
    OpenProject({QStringLiteral("--platform"), QStringLiteral("web")}, "AmPushLeft");
    StartWithF5();
    TBrimPreviewController *p = Preview();
    EXPECT_TRUE(p->LeftPanel()->Lay_OS->isHidden());
    const QImage shot = Shot("preview-web");
    EXPECT_EQ(PixelAt(shot, p->LeftPanel(), QPoint(3, p->LeftPanel()->height() - 5)), QColor(0xF7, 0xF7, 0xF7));
    // The page itself is white where nothing lies on it.
    const QPointF pagePoint = W->Content()->LocalToAbsolute(QPointF(20, 400));
    const QPoint inView = View()->mapFromScene(pagePoint);
    EXPECT_EQ(PixelAt(shot, View()->viewport(), inView), QColor(Qt::white));
    // Web links jump at once.
    TBrimComponent *button = ButtonOnPage();
    ASSERT_NE(button, nullptr);
    brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton,
                      View()->mapFromScene(button->LocalToAbsolute(QPointF(5, 5))));
    BRIM_WAIT_TRUE((AniClock().Advance(50), W->CurrentPage() == Target), 10000);
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 10000);
    EXPECT_EQ(W->CurrentPage(), Home);
}

// A page size given to every page through the page properties becomes the
// editor's project page size too, and holds in the preview: the frame drawn
// around the page is as big as the new page.
TEST_F(MainWindowPreviewTest, APageSizeGivenToEveryPageBecomesTheEditorsProjectSize)
{
    GetAppOption()->IsRightPanelVisible = true;
    OpenProject({QStringLiteral("--platform"), QStringLiteral("web"), QStringLiteral("--size"),
                 QStringLiteral("1024x768")},
                "AmNone");
    TFrame_PageProperty *frame = Window->PropPanelContainer()->PagePropertyPanel()->Frame();
    BRIM_WAIT_TRUE(frame->isVisible() && frame->Chk_Size->isVisible(), 10000);
    if (!frame->Chk_Size->isChecked())
        brim::test::UserClick(frame->Chk_Size, Qt::LeftButton);
    ASSERT_TRUE(frame->Chk_Size->isChecked());
    auto typeInto = [](QSpinBox *ASpin, const char *AText) {
        brim::test::UserClick(ASpin, Qt::LeftButton);
        QTest::keyClick(ASpin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ASpin, QLatin1String(AText));
    };
    typeInto(frame->Spn_W, "1280");
    typeInto(frame->Spn_H, "900");
    brim::test::UserClick(frame->Rb_AllPages, Qt::LeftButton);
    ASSERT_TRUE(frame->Rb_AllPages->isChecked());
    // The question whether to change every page is answered with Return.
    bool asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            asked = true;
            QTest::keyClick(m, Qt::Key_Return);
        }
    });
    answer.start(20);
    BRIM_WAIT_TRUE(frame->Btn_Apply->isEnabled(), 10000);
    brim::test::UserClick(frame->Btn_Apply, Qt::LeftButton);
    answer.stop();
    ASSERT_TRUE(asked);
    BRIM_WAIT_TRUE(W->GetLayerContentSize() == QSize(1280, 900), 10000);
    EXPECT_EQ(Target->PageDocument()->PageSize(), QSize(1280, 900));
    EXPECT_EQ(W->ProjectParams().FDefaultPageSize, QSize(1280, 900)) << "the editor kept the old project size";

    // Back on the canvas for the key.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {},
                          View()->mapFromScene(W->Content()->LocalToAbsolute(QPointF(900, 700))));
    StartWithF5();
    const QSize page = W->GetLayerContentSize();
    EXPECT_EQ(page, QSize(1280, 900));
    const TBounds P = W->ShellFramePadding();
    EXPECT_EQ(W->ShellFrame()->Size(), QSizeF(page.width() + P.Right, page.height() + P.Bottom))
        << "the frame keeps the size the project had";
}

TEST_F(MainWindowPreviewTest, NotchPhoneShellInTheEditorAndInThePreview)
{
    GetAppOption()->Preview.PreviewShellOS = SoIOS;
    GetAppOption()->Preview.PreviewShellDrawMode = SmNormal;
    ShowWindow(1400, 1000);
    OpenProject({QStringLiteral("--platform"), QStringLiteral("mobile"), QStringLiteral("--size"), QStringLiteral("375x812")}, "AmNone");
    TBrimShellFrame *frame = W->ShellFrame();
    // The frame's point as the window shows it.
    const auto at = [&](QPointF AFramePoint) {
        return View()->viewport()->mapTo(Window.get(), View()->mapFromScene(frame->LocalToAbsolute(AFramePoint)));
    };
    const auto pixel = [&](const QImage &AShot, QPointF AFramePoint) {
        return QColor(AShot.pixel(at(AFramePoint) * AShot.devicePixelRatio()));
    };

    // The editor: the Android wireframe whatever the preview is set to.
    EXPECT_EQ(frame->ShellOS(), SoAndroid);
    EXPECT_EQ(frame->ShellDrawModel(), SmWireframe);
    const QImage editor = Shot("editor-android-wireframe");
    const TBounds pad = frame->FramePadding();
    EXPECT_EQ(pixel(editor, QPointF(frame->Width() / 2 + 30, pad.Top / 2)), QColor(0x66, 0x66, 0x66));

    // The preview with the device picture: the notch lies over the page.
    StartWithF5();
    BRIM_WAIT_TRUE(!frame->IsReloadPending(), 10000);
    EXPECT_EQ(frame->ShellOS(), SoIOS);
    ASSERT_TRUE(frame->HasNotch());
    EXPECT_EQ(frame->BorderBmp().size(), QSize(1245, 2544));
    const TBounds phone = frame->FramePadding();
    const QRectF notch = frame->TopCenterRect();
    ASSERT_FALSE(notch.isEmpty());
    EXPECT_GT(notch.bottom(), phone.Top) << "the notch reaches into the screen";
    const QImage picture = Shot("preview-notch-phone-picture");
    EXPECT_LT(pixel(picture, QPointF(notch.center().x(), phone.Top + 2)).lightness(), 40);
    EXPECT_EQ(pixel(picture, frame->ContentRect().center()), QColor(Qt::white));

    // The wireframe look, picked in the preview's panel: the vector phone,
    // its notch in the preview's colour.
    QComboBox *look = Preview()->LeftPanel()->Cmb_ShellDrawMode;
    look->setCurrentIndex(SmWireframe);
    BRIM_WAIT_TRUE(frame->ShellDrawModel() == SmWireframe && !frame->IsReloadPending(), 10000);
    EXPECT_TRUE(frame->BorderBmp().isNull());
    const QImage vector = Shot("preview-notch-phone-wireframe");
    const QRectF content = frame->ContentRect();
    // The rim covers the page's corner outside the rounded screen.
    EXPECT_EQ(pixel(vector, content.topLeft() + QPointF(3, 3)),
              QColor::fromRgba(GetAppOption()->Preview.PreviewBackgroundColor));
    EXPECT_EQ(pixel(vector, content.center()), QColor(Qt::white));
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 10000);
    EXPECT_EQ(frame->ShellOS(), SoAndroid);
}

// After a preview the page's markup (an arrow, a scribble) is drawn again
// and the arrow takes clicks as before: nothing needs another page shown.
TEST_F(MainWindowPreviewTest, ArrowAndScribbleAreDrawnAgainAfterThePreview)
{
    OpenProject({}, "AmNone");
    TBrimComponent *arrow = Window->InsertComFromLibrary(QStringLiteral("Arrow"), false, 40, 320);
    TBrimComponent *scribble = Window->InsertComFromLibrary(QStringLiteral("Graffiti"), false, 40, 420);
    ASSERT_TRUE(arrow && scribble);
    scribble->SetComponentPropValue(QStringLiteral("PointListContent"),
                                    QStringLiteral("(10,10,0)|(60,40,1)|(110,70,1)|(150,20,1)"));
    // Small enough to lie clear of the view's scroll bars.
    scribble->SetComponentPropValue(QStringLiteral("Width"), 160);
    scribble->SetComponentPropValue(QStringLiteral("Height"), 80);
    W->RootGroup()->SelNone(true);
    QApplication::processEvents();
    // The inked pixels of each component's area (view coordinates).
    const auto inkedPoints = [this](TBrimComponent *ACom) {
        const QImage shot = View()->viewport()->grab().toImage();
        const QRect r = View()->mapFromScene(ACom->AbsoluteRect()).boundingRect().intersected(
            QRect(QPoint(0, 0), shot.size() / shot.devicePixelRatio()));
        QList<QPoint> points;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (QColor(shot.pixel(QPoint(x, y) * shot.devicePixelRatio())).lightness() < 200)
                    points << QPoint(x, y);
        return points;
    };
    const auto inked = [&](TBrimComponent *ACom) { return inkedPoints(ACom).size(); };
    const int arrowBefore = inked(arrow);
    const int scribbleBefore = inked(scribble);
    ASSERT_GT(arrowBefore, 10) << "the arrow is drawn";
    ASSERT_GT(scribbleBefore, 10) << "the scribble is drawn";
    ASSERT_TRUE(arrow->HitTest());

    const QString arrowID = arrow->ID();
    const QString scribbleID = scribble->ID();
    StartWithF5();
    EXPECT_EQ(Preview()->CommontLayer()->ComList().size(), 3) << "the note, the arrow and the scribble";
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 10000);
    ASSERT_FALSE(W->IsPreview());
    QApplication::processEvents();
    // The page may have been built again: the components are found by their IDs.
    arrow = W->RootGroup()->GetComByID(arrowID, true);
    scribble = W->RootGroup()->GetComByID(scribbleID, true);
    ASSERT_TRUE(arrow && scribble);
    EXPECT_GE(inked(arrow), arrowBefore * 9 / 10) << "the arrow is drawn after the preview";
    EXPECT_GE(inked(scribble), scribbleBefore * 9 / 10) << "the scribble is drawn after the preview";
    EXPECT_TRUE(arrow->HitTest()) << "the arrow takes clicks again";
    EXPECT_TRUE(scribble->HitTest());
    // A click on the arrow's line chooses it.
    const QList<QPoint> onArrow = inkedPoints(arrow);
    ASSERT_FALSE(onArrow.isEmpty());
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, onArrow.at(onArrow.size() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->SelItems() == QList<TBrimComponent *>{arrow}; }, 60000));
}

// Entering the preview takes away what would lie over it: the phone's
// preview panel and the interaction editor of the selected component.
TEST_F(MainWindowPreviewTest, F5TakesAwayThePhonePreviewAndTheInteractionEditor)
{
    OpenProject({QStringLiteral("--platform"), QStringLiteral("mobile")}, "AmNone");
    GetAppOption()->IsShowDownloadAppForm = false;
    const brim::test::TLoopbackPhonePreview phonePreview;
    auto *qr = Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_QRCode"));
    ASSERT_TRUE(qr && qr->isVisible() && qr->isEnabled());
    ASSERT_TRUE(brim::test::UserClick(qr, Qt::LeftButton, {}, qr->rect().center()));
    BRIM_WAIT_TRUE(FunctionModules()->MobilePreview() && FunctionModules()->MobilePreview()->ViewWidget() &&
                       FunctionModules()->MobilePreview()->ViewWidget()->isVisible(),
                   60000);

    // A click on the button selects it; its interactions fill the editor.
    TBrimComponent *button = ButtonOnPage();
    ASSERT_NE(button, nullptr);
    const QPoint at = View()->mapFromScene(button->LocalToAbsolute(QPointF(button->Width() / 2, button->Height() / 2)));
    brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton, at);
    BRIM_WAIT_TRUE(W->RootGroup()->SelItems().size() == 1, 60000);
    // The interactions tab shows its editor for the button; back on the
    // properties tab the editor keeps it.
    TFrame_PropIconNavigateBar *bar = Window->PropPanelContainer()->SwitchBar();
    BRIM_WAIT_TRUE(brim::test::IsUserClickable(bar->Rect_Interactive), 60000);
    ASSERT_TRUE(brim::test::UserClick(bar->Rect_Interactive, Qt::LeftButton));
    TFrame_InteractivePanel *interactions = Window->PropPanelContainer()->InteractivePanel();
    BRIM_WAIT_TRUE(interactions->CurrentCom() == button && interactions->Lst_Events->count() > 0, 60000);
    BRIM_WAIT_TRUE(brim::test::IsUserClickable(bar->Rect_Property), 60000);
    ASSERT_TRUE(brim::test::UserClick(bar->Rect_Property, Qt::LeftButton));
    // The state popup beside the colour row, opened with a click.
    TStateButton *flag = nullptr;
    BRIM_WAIT_TRUE((flag = ShownStateFlag(QStringLiteral("Color"))) != nullptr, 60000);
    BringIntoView(flag);
    BRIM_WAIT_TRUE(brim::test::IsUserClickable(flag), 60000);
    ASSERT_TRUE(brim::test::UserClick(flag, Qt::LeftButton));
    TBrimPropStateManager *states = TBrimPropStateManager::I();
    BRIM_WAIT_TRUE(states->IsPopup(), 60000);

    StartWithF5();
    EXPECT_FALSE(states->IsPopup()) << "the state popup stays open over the preview";
    EXPECT_EQ(FunctionModules()->MobilePreview(), nullptr) << "the phone preview's panel stays over the preview";
    EXPECT_EQ(interactions->CurrentCom(), nullptr);
    EXPECT_EQ(interactions->Lst_Events->count(), 0);
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 60000);
}

// In the preview a click on a link whose page is gone says so once and
// empties the link: the next click says nothing and stays on the page.
TEST_F(MainWindowPreviewTest, ALinkToAMissingPageSaysSoOnceAndIsEmptied)
{
    OpenProject({}, "AmNone");
    TBrimComponent *button = ButtonOnPage();
    ASSERT_NE(button, nullptr);
    button->SetXMLStrToLinkList(
        QStringLiteral("<links><link targetPageID=\"B0A7C0DE-0000-4000-8000-000000000002\">"
                       "<area coords=\"(0,0,%1,%2)\"/></link></links>")
            .arg(button->Width())
            .arg(button->Height()));
    StartWithF5();
    QStringList texts;
    int shown = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        ++shown;
        for (QLabel *l : m->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                texts << l->text();
        auto *d = qobject_cast<TFrmDialogBase *>(m);
        if (d && d->ButtonOK())
            brim::test::UserClick(d->ButtonOK(), Qt::LeftButton);
        else
            m->close();
    });
    answer.start(20);
    auto clickButton = [this] {
        TBrimComponent *shownButton = ButtonOnPage();
        ASSERT_NE(shownButton, nullptr);
        const QPoint at = View()->mapFromScene(
            shownButton->LocalToAbsolute(QPointF(shownButton->Width() / 2, shownButton->Height() / 2)));
        ASSERT_TRUE(brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton, at));
    };
    clickButton();
    BRIM_WAIT_TRUE((AniClock().Advance(10), shown == 1 && !QApplication::activeModalWidget()), 10000);
    EXPECT_TRUE(texts.contains(QStringLiteral("Target page doesn't exist. Please check if it has been deleted.")))
        << texts.join(u'|').toStdString();
    EXPECT_EQ(W->CurrentPage(), Home);
    TBrimComponent *shownButton = ButtonOnPage();
    ASSERT_NE(shownButton, nullptr);
    ASSERT_FALSE(shownButton->LinkList()->Items.IsEmpty());
    EXPECT_EQ(shownButton->LinkList()->Items[0]->TargetPageID(), QString());

    clickButton();
    AniClock().Advance(600);
    QApplication::processEvents();
    answer.stop();
    EXPECT_EQ(shown, 1) << texts.join(u'|').toStdString();
    EXPECT_EQ(W->CurrentPage(), Home);
}

// Esc during a preview ends the preview only: the window stays full-screen.
TEST_F(MainWindowPreviewTest, EscapeInAFullScreenPreviewEndsOnlyThePreview)
{
    OpenProject({}, "AmNone");
    Window->Action(QStringLiteral("Act_FullScreen"))->trigger();
    ASSERT_TRUE(Window->IsFullScreen());
    StartWithF5();
    ASSERT_TRUE(W->IsPreview());
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 10000);
    EXPECT_FALSE(W->IsPreview());
    EXPECT_TRUE(Window->IsFullScreen());
    Window->Action(QStringLiteral("Act_FullScreen"))->trigger();
}

// The controller panel as the user meets it in the preview: the "Always show
// link" box checks and locks "Show link when mouse over" and locks
// "Highlight hotspots when clicking"; unchecking it frees both and leaves the
// hover box checked. A zoom typed into the panel's box zooms the page and
// reads as the number with "%"; the 1:1 button brings back "100%".
TEST_F(MainWindowPreviewTest, AlwaysShowLinkAndTheZoomBoxOfTheControllerPanel)
{
    TPreviewData &o = GetAppOption()->Preview;
    o.IsPreviewDisplayLinkArea = false;
    o.IsPreviewLinkAreaWhenHover = false;
    o.IsHintLinksWhenClick = true;
    o.IsPreviewSwitchPanel = false;
    o.PreviewScale = 1.0f;
    OpenProject({}, "AmNone");
    StartWithF5();
    TFrame_PreviewControllerPanel *panel = Preview()->LeftPanel();
    ASSERT_TRUE(panel->isVisible());
    QAbstractButton *always = panel->Chk_ShowLinks;
    QAbstractButton *hover = panel->Chk_ShowLinksWhenHovered;
    QAbstractButton *hint = panel->Chk_HintLinks;
    EXPECT_EQ(always->text(), QStringLiteral("Always show link"));
    EXPECT_EQ(hover->text(), QStringLiteral("Show link when mouse over"));
    EXPECT_EQ(hint->text(), QStringLiteral("Highlight hotspots when clicking"));
    ASSERT_FALSE(always->isChecked());
    ASSERT_FALSE(hover->isChecked());
    ASSERT_TRUE(hover->isEnabled() && hint->isEnabled());

    ASSERT_TRUE(brim::test::ClickReachable(always));
    EXPECT_TRUE(always->isChecked());
    EXPECT_TRUE(hover->isChecked());
    EXPECT_FALSE(hover->isEnabled());
    EXPECT_FALSE(hint->isEnabled());
    EXPECT_TRUE(o.IsPreviewDisplayLinkArea);
    EXPECT_TRUE(o.IsPreviewLinkAreaWhenHover);
    EXPECT_TRUE(W->Params()->IsDisplayLinkArea());

    ASSERT_TRUE(brim::test::ClickReachable(always));
    EXPECT_FALSE(always->isChecked());
    EXPECT_TRUE(hover->isEnabled());
    EXPECT_TRUE(hint->isEnabled());
    EXPECT_TRUE(hover->isChecked());
    EXPECT_FALSE(o.IsPreviewDisplayLinkArea);
    EXPECT_FALSE(W->Params()->IsDisplayLinkArea());

    // The zoom, typed where the user types it.
    QComboBox *zoom = panel->findChild<QComboBox *>(QStringLiteral("ZoomComboEdit"));
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(brim::test::ClickReachable(zoom->lineEdit()));
    BRIM_WAIT_TRUE(zoom->lineEdit()->hasFocus(), 60000);
    QTest::keyClick(zoom->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(zoom->lineEdit(), QStringLiteral("150"));
    EXPECT_EQ(zoom->lineEdit()->text(), QStringLiteral("150"));
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    BRIM_WAIT_TRUE(qFuzzyCompare(W->ScaleValue(), 1.5f), 60000);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("150%"));
    EXPECT_FLOAT_EQ(o.PreviewScale, 1.5f);

    ASSERT_TRUE(brim::test::ClickReachable(panel->Btn_Fit));
    EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
    BRIM_WAIT_TRUE(qFuzzyCompare(W->ScaleValue(), 1.0f), 60000);
    EXPECT_EQ(panel->Btn_Fit->toolTip(), QStringLiteral("Original size"));
}

// The rows of the panel follow the project's kind: the OS and draw-mode rows
// only for phones and pads, the colour row for all but a white board, and
// the option area is shorter without the two rows.
TEST_F(MainWindowPreviewTest, ThePanelShowsTheRowsOfTheProjectsKind)
{
    GetAppOption()->Preview.IsPreviewSwitchPanel = false;
    struct Case
    {
        const char *Platform;
        bool PhoneRows;
        bool Colours;
    };
    const Case cases[] = {{"mobile", true, true}, {"pad", true, true}, {"web", false, true},
                          {"desktop", false, true}, {"blank", false, false}};
    int phoneHeight = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Platform);
        W = OpenNewProject(QStringLiteral("Rows-%1.bl").arg(QLatin1String(c.Platform)),
                           {QStringLiteral("--platform"), QLatin1String(c.Platform)});
        ASSERT_NE(W, nullptr);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        // The window takes a new preview a moment after the last one ended.
        BRIM_WAIT_TRUE(Window->CanStartPreview(), 60000);
        StartWithF5();
        if (HasFatalFailure())
            return;
        TFrame_PreviewControllerPanel *panel = Preview()->LeftPanel();
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->Cmb_OS->isVisible(), c.PhoneRows);
        EXPECT_EQ(panel->Cmb_ShellDrawMode->isVisible(), c.PhoneRows);
        EXPECT_EQ(panel->Lay_colorList->isVisible(), c.Colours);
        if (c.PhoneRows) {
            QStringList os, modes;
            for (int i = 0; i < panel->Cmb_OS->count(); ++i)
                os << panel->Cmb_OS->itemText(i);
            for (int i = 0; i < panel->Cmb_ShellDrawMode->count(); ++i)
                modes << panel->Cmb_ShellDrawMode->itemText(i);
            EXPECT_EQ(os, (QStringList{QStringLiteral("iOS"), QStringLiteral("Android")}));
            EXPECT_EQ(modes,
                      (QStringList{QStringLiteral("Simulation"), QStringLiteral("Wireframe"), QStringLiteral("None")}));
            phoneHeight = panel->Lay_option->height();
        } else {
            EXPECT_LT(panel->Lay_option->height(), phoneHeight);
        }
        QTest::keyClick(View(), Qt::Key_Escape);
        BRIM_WAIT_TRUE(!Window->PreviewController(), 60000);
    }
}

// Typing into a text input of the previewed page: a click opens an editor
// over it, what is typed lands in the component when the user clicks
// elsewhere, and an emptied input gets its default text back.
TEST_F(MainWindowPreviewTest, TypingIntoATextInputOfThePreviewedPage)
{
    GetAppOption()->Preview.IsPreviewDisplayPageRemark = false;
    OpenProject({}, "AmNone");
    TBrimComponent *input = Window->InsertComFromLibrary(QStringLiteral("TextInput"), false, 40, 300);
    ASSERT_NE(input, nullptr);
    const QString inputID = input->ID();
    W->RootGroup()->SelNone(true);
    StartWithF5();
    TBrimTextComponent *shown = nullptr;
    for (TBrimComponent *c : W->RootGroup()->Items())
        if (c->ID() == inputID)
            shown = dynamic_cast<TBrimTextComponent *>(c);
    ASSERT_NE(shown, nullptr);
    const QString defaultText = shown->Text();
    const QPoint onInput = View()->mapFromScene(shown->LocalToAbsolute(QPointF(10, shown->Height() / 2)));
    const QPoint outside = View()->mapFromScene(W->Content()->LocalToAbsolute(QPointF(20, 450)));
    auto openEditor = [&]() -> QLineEdit * {
        brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton, onInput);
        QLineEdit *editor = nullptr;
        const bool open = QTest::qWaitFor(
            [&] {
                editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                return editor && editor->isVisible() && editor->parentWidget() == View()->viewport();
            },
            60000);
        return open ? editor : nullptr;
    };
    QLineEdit *editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), defaultText);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Hello there"));
    // A click inside the open editor keeps it open.
    brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton, onInput);
    EXPECT_TRUE(editor->isVisible());
    brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton, outside);
    BRIM_WAIT_TRUE(!editor->isVisible(), 60000);
    EXPECT_EQ(shown->Text(), QStringLiteral("Hello there"));
    EXPECT_EQ(W->CurrentPage(), Home);

    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Hello there"));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    ASSERT_TRUE(editor->text().isEmpty());
    brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton, outside);
    BRIM_WAIT_TRUE(!editor->isVisible(), 60000);
    EXPECT_EQ(shown->Text(), defaultText);
}

// The marquee of "Copy text": a drag over the page copies the texts it
// touches and tells the user; a click without a drag copies nothing. The
// layer goes away on release either way. A component's remark shows in a
// tooltip while the pointer is over it.
TEST_F(MainWindowPreviewTest, MarqueeCopiesTheTextsItTouchesAndRemarksShowOnHover)
{
    GetAppOption()->Preview.IsPreviewDisplayPageRemark = false;
    OpenProject({}, "AmNone");
    ButtonOnPage()->SetRemarkText(QStringLiteral("Ask the team"));
    GetAppOption()->Preview.IsPreviewDisplayRemark = true;
    StartWithF5();
    auto *button = dynamic_cast<TBrimTextComponent *>(ButtonOnPage());
    ASSERT_NE(button, nullptr);
    const QPoint onButton = View()->mapFromScene(button->LocalToAbsolute(QPointF(button->Width() / 2, button->Height() / 2)));
    HoverOnView(onButton);
    TRemarkLayer *tip = Preview()->RemarkLayer();
    BRIM_WAIT_TRUE(tip->Visible(), 60000);
    EXPECT_EQ(tip->Text(), QStringLiteral("Ask the team"));
    HoverOnView(View()->mapFromScene(W->Content()->LocalToAbsolute(QPointF(20, 450))));
    BRIM_WAIT_TRUE(!tip->Visible(), 60000);

    BringOutTheBar();
    TSelectLayer *layer = Preview()->SelectLayer();
    QApplication::clipboard()->clear();
    ClearToasts();
    ASSERT_TRUE(brim::test::ClickReachable(Preview()->NavigateBar()->Btn_copySelText));
    BRIM_WAIT_TRUE(layer->Visible(), 60000);
    // A click without a drag: nothing to copy.
    const QPoint empty = View()->mapFromScene(W->Content()->LocalToAbsolute(QPointF(20, 450)));
    ASSERT_TRUE(brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, empty));
    ASSERT_TRUE(brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, empty));
    BRIM_WAIT_TRUE(!layer->Visible(), 60000);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    BringOutTheBar();
    ASSERT_TRUE(brim::test::ClickReachable(Preview()->NavigateBar()->Btn_copySelText));
    BRIM_WAIT_TRUE(layer->Visible(), 60000);
    const QPoint from = View()->mapFromScene(button->LocalToAbsolute(QPointF(-10, -10)));
    const QPoint to = View()->mapFromScene(button->LocalToAbsolute(QPointF(20, 15)));
    ASSERT_TRUE(brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, from));
    ASSERT_TRUE(brim::test::UserMove(View()->viewport(), to));
    EXPECT_TRUE(layer->IsSelecting());
    ASSERT_TRUE(brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, to));
    BRIM_WAIT_TRUE(LastToast() == QStringLiteral("Copied to clipboard."), 60000);
    EXPECT_FALSE(layer->Visible());
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), button->Text().trimmed());
    ClearToasts();
    BRIM_WAIT_TRUE(LastToast().isEmpty(), 60000);
}

// The page tree of the panel: a click on a page opens it in the preview;
// "Show the hidden pages" brings a hidden page into the tree and takes it out
// again. The page remark's close button slides the remark away and keeps it
// away for the next preview.
TEST_F(MainWindowPreviewTest, ThePanelsPageTreeAndThePageRemarksCloseButton)
{
    GetAppOption()->ExportData.IsHtmlShowAllPageNode = false;
    GetAppOption()->Preview.IsPreviewSwitchPanel = false;
    OpenProject({}, "AmNone");
    Target->SetIsShowNode(false);
    StartWithF5();
    TFrame_PreviewControllerPanel *panel = Preview()->LeftPanel();
    auto *tree = panel->findChild<TBrimTreeView *>(QStringLiteral("PreviewPageTree"));
    ASSERT_NE(tree, nullptr);
    auto rowOf = [tree](TBrimPage *APage) -> QRect {
        TBrimTreeViewItem *item = tree->FindTreeViewItem(APage);
        return item ? tree->ItemRect(item) : QRect();
    };
    BRIM_WAIT_TRUE(rowOf(Home).isValid(), 60000);
    EXPECT_FALSE(rowOf(Target).isValid());
    QAbstractButton *all = panel->Chk_ShowAllPages;
    EXPECT_EQ(all->text(), QStringLiteral("Show the hidden pages"));
    ASSERT_TRUE(brim::test::ClickReachable(all));
    EXPECT_TRUE(GetAppOption()->ExportData.IsHtmlShowAllPageNode);
    BRIM_WAIT_TRUE(rowOf(Target).isValid(), 60000);
    tree->scrollTo(tree->TreeModel()->IndexOf(tree->FindTreeViewItem(Target)));
    ASSERT_TRUE(brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, rowOf(Target).center()));
    BRIM_WAIT_TRUE((AniClock().Advance(50), W->CurrentPage() == Target), 60000);
    EXPECT_EQ(panel->Lab_Page->text(), QStringLiteral("Target"));
    ASSERT_TRUE(brim::test::ClickReachable(all));
    BRIM_WAIT_TRUE(!rowOf(Target).isValid(), 60000);

    TFrm_PageRemark *remark = Preview()->PageRemark();
    BRIM_WAIT_TRUE((AniClock().Advance(50), remark->isVisible() && !remark->IsAnimating()), 60000);
    EXPECT_EQ(remark->Lab_Remark->text(), QStringLiteral("Page remark"));
    QWidget *host = remark->parentWidget();
    EXPECT_EQ(remark->geometry().right() + 1, host->width());
    EXPECT_EQ(remark->width(), 280);
    ASSERT_TRUE(brim::test::ClickReachable(remark->Btn_Close));
    EXPECT_FALSE(GetAppOption()->Preview.IsPreviewDisplayPageRemark);
    // It waits 0.2 s before it slides.
    AniClock().Advance(150);
    EXPECT_EQ(remark->geometry().right() + 1, host->width());
    BRIM_WAIT_TRUE((AniClock().Advance(50), !remark->IsAnimating()), 60000);
    EXPECT_GE(remark->x(), host->width());
    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 60000);
    BRIM_WAIT_TRUE(Window->CanStartPreview(), 60000);
    StartWithF5();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Preview()->PageRemark()->IsShow());
}

// What the preview's editors take: a number input only digits, "." and "-"
// (what is not a number when it is written back becomes the input's "123"),
// a password input hides what is typed, and a text area takes no typing.
TEST_F(MainWindowPreviewTest, NumberPasswordInputsAndATextAreaOfThePreviewedPage)
{
    GetAppOption()->Preview.IsPreviewDisplayPageRemark = false;
    OpenProject({}, "AmNone");
    TBrimComponent *number = Window->InsertComFromLibrary(QStringLiteral("TextInput"), false, 40, 300);
    TBrimComponent *secret = Window->InsertComFromLibrary(QStringLiteral("TextInput"), false, 40, 360);
    TBrimComponent *area = Window->InsertComFromLibrary(QStringLiteral("TextArea"), false, 40, 420);
    ASSERT_TRUE(number && secret && area);
    dynamic_cast<TBrimTextInput *>(number)->SetInputModel(emNumber);
    dynamic_cast<TBrimTextInput *>(secret)->SetInputModel(emPassword);
    const QString ids[] = {number->ID(), secret->ID(), area->ID()};
    W->RootGroup()->SelNone(true);
    StartWithF5();
    auto shownOf = [this](const QString &AID) -> TBrimTextComponent * {
        for (TBrimComponent *c : W->RootGroup()->Items())
            if (c->ID() == AID)
                return dynamic_cast<TBrimTextComponent *>(c);
        return nullptr;
    };
    auto openEditor = [this]() -> QWidget * {
        for (QWidget *w : View()->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) && w->isVisible())
                return w;
        return nullptr;
    };
    auto clickOn = [this](TBrimTextComponent *ACom) {
        brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton,
                                           View()->mapFromScene(ACom->LocalToAbsolute(QPointF(10, ACom->Height() / 2))));
    };
    const QPoint outside = View()->mapFromScene(W->Content()->LocalToAbsolute(QPointF(20, 560)));
    auto typeInto = [&](TBrimTextComponent *ACom, const QString &AKeys) -> QLineEdit * {
        clickOn(ACom);
        QLineEdit *line = nullptr;
        if (!QTest::qWaitFor([&] { return (line = qobject_cast<QLineEdit *>(openEditor())) && line->hasFocus(); }, 60000))
            return nullptr;
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, AKeys);
        return line;
    };
    auto leave = [&](QLineEdit *ALine) {
        brim::test::UserClickThroughWindow(View()->viewport(), Qt::LeftButton, outside);
        return QTest::qWaitFor([&] { return !ALine->isVisible(); }, 60000);
    };

    struct NumberCase
    {
        const char *Keys;
        const char *Shown;
        const char *Stored;
    };
    for (const NumberCase &c : {NumberCase{"a-1b.5x", "-1.5", "-1.5"}, NumberCase{"1.2-9", "1.2-9", "123"}}) {
        SCOPED_TRACE(c.Keys);
        TBrimTextComponent *n = shownOf(ids[0]);
        ASSERT_NE(n, nullptr);
        QLineEdit *line = typeInto(n, QLatin1String(c.Keys));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QLatin1String(c.Shown));
        ASSERT_TRUE(leave(line));
        EXPECT_EQ(n->Text(), QLatin1String(c.Stored));
    }

    TBrimTextComponent *p = shownOf(ids[1]);
    ASSERT_NE(p, nullptr);
    QLineEdit *line = typeInto(p, QStringLiteral("s3cret"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(leave(line));
    EXPECT_EQ(p->Text(), QStringLiteral("s3cret"));

    TBrimTextComponent *a = shownOf(ids[2]);
    ASSERT_NE(a, nullptr);
    const QString before = a->Text();
    clickOn(a);
    EXPECT_EQ(openEditor(), nullptr);
    QTest::keyClicks(View()->viewport(), QStringLiteral("x"));
    EXPECT_EQ(a->Text(), before);
}

// A click on a linked button plays the link's transition over the page:
// halfway through a push both pages have moved half a page, a slide moves
// only the new page, a fade shows both at half opacity, and an iris switches
// at once.
TEST_F(MainWindowPreviewTest, LinkTransitionsHalfwayThroughInThePreview)
{
    GetAppOption()->Preview.IsPreviewDisplayPageRemark = false;
    struct Row
    {
        const char *Animate;
        QPointF Current, Next; // in page widths and heights
        double CurrentOpacity, NextOpacity;
        bool AtOnce;
    };
    const Row rows[] = {{"AmPushLeft", {-0.5, 0}, {0.5, 0}, 1, 1, false},
                        {"AmSlideUp", {0, 0}, {0, 0.5}, 1, 1, false},
                        {"AmFade", {0, 0}, {0, 0}, 0.5, 0.5, false},
                        {"AmIris", {0, 0}, {0, 0}, 1, 1, true}};
    OpenProject({QStringLiteral("--platform"), QStringLiteral("mobile")}, "AmNone");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Animate);
        BRIM_WAIT_TRUE(Window->CanStartPreview(), 60000);
        TBrimComponent *linked = ButtonOnPage();
        ASSERT_NE(linked, nullptr);
        linked->SetXMLStrToLinkList(
            QStringLiteral("<links animate=\"%1\" animateDuration=\"300\"><link targetPageID=\"%2\">"
                           "<area coords=\"(0,0,%3,%4)\"/></link></links>")
                .arg(QLatin1String(r.Animate), Target->ID())
                .arg(linked->Width())
                .arg(linked->Height()));
        StartWithF5();
        if (HasFatalFailure())
            return;
        TBrimComponent *button = ButtonOnPage();
        ASSERT_NE(button, nullptr);
        brim::test::UserClickThroughWindow(
            View()->viewport(), Qt::LeftButton,
            View()->mapFromScene(button->LocalToAbsolute(QPointF(button->Width() / 2, button->Height() / 2))));
        TBrimPreviewController *p = Preview();
        auto playing = [p] { return p->PageView() && p->PageView()->NextImg()->Visible(); };
        if (r.AtOnce) {
            BRIM_WAIT_TRUE((AniClock().Advance(1), W->CurrentPage() == Target), 60000);
            EXPECT_FALSE(playing());
        } else {
            BRIM_WAIT_TRUE((AniClock().Advance(1), playing()), 60000);
            TPageView *view = p->PageView();
            const double w = view->Width(), h = view->Height();
            ASSERT_GT(w, 0);
            AniClock().Advance(150); // the link's 300 ms, halfway
            EXPECT_NEAR(view->CurrentImg()->X(), r.Current.x() * w, w * 0.05);
            EXPECT_NEAR(view->CurrentImg()->Y(), r.Current.y() * h, h * 0.05);
            EXPECT_NEAR(view->NextImg()->X(), r.Next.x() * w, w * 0.05);
            EXPECT_NEAR(view->NextImg()->Y(), r.Next.y() * h, h * 0.05);
            EXPECT_NEAR(view->CurrentImg()->Opacity(), r.CurrentOpacity, 0.06);
            EXPECT_NEAR(view->NextImg()->Opacity(), r.NextOpacity, 0.06);
            BRIM_WAIT_TRUE((AniClock().Advance(10), W->CurrentPage() == Target && !playing()), 60000);
        }
        QTest::keyClick(View(), Qt::Key_Escape);
        BRIM_WAIT_TRUE(!Window->PreviewController(), 60000);
    }
}

} // namespace
