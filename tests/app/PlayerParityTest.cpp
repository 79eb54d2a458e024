// One prototype, one behaviour: the fixture parity.bl played in the
// program's preview (the main window, real clicks on the page view, the
// animation clock on virtual time) and in its HTML package in headless
// chromium (real mouse events, the player's clock on virtual time), click
// for click; at the same times after each click the two pages must look the
// same. The stand-alone preview package opens on the same first frame.
#include "MainWindowFixture.h"
#include "PlayerParity.h"
#include "support/HeadlessBrowser.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include "app/UPreviewControllerIntf.h"
#include "app/UStartup.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimAniClock.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/UExportApp.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "libs/vxcoms/VXControls.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "preview/PresenterLocalWebServer.h"
#include "preview/UBrimPreviewController.h"
#include "preview/ViewLocalWebServer.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QGraphicsView>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

using namespace brim::test;

const QString ParityStart = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000001");
const QString ParityNext = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000002");
const QString ParityWidgets = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000021");
const QString ParityPopups = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000031");
const QString ParityLong = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000041");
const QString ParityCarousel = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000051");
const QString ParityAutoplay = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000052");
const QString ParityToSlider = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000061");
const QString ParitySlider = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000062");

class PlayerParityTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Chromium = THeadlessBrowser::FindChromium();
        if (Chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed (Debian package chromium): the player is not compared";
        RegisterPreviewControllerFactory(&CreateBrimPreviewController);
        // As the start-up does: the preview plays interactions through it.
        InstallInteractionRuntime();
        TPreviewData &p = GetAppOption()->Preview;
        p.IsShowControllerPanel = false;
        p.IsPreviewDisplayPageRemark = false;
        p.IsPreviewDisplayLinkArea = false;
        p.IsPreviewLinkAreaWhenHover = false;
        p.IsHintLinksWhenClick = false;
        p.IsShowRemarkFlag = false;
        p.PreviewScale = 1;
        AniClock().SetVirtual(true);
        Use(QStringLiteral("parity.bl"), ParityStart);
    }
    // The fixture played and the page it opens on.
    void Use(const QString &AFixture, const QString &AStart)
    {
        Project = Dir.filePath(AFixture);
        Start = AStart;
        ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("pbrimlake/export/fixtures/") + AFixture), Project));
        QFile(Project).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
            Window->StopPreview();
        MainWindowFixture::TearDown();
        RegisterPreviewControllerFactory({});
        RegisterInteractionStarter({});
        AniClock().SetVirtual(false);
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    }

    // The package in the browser, its clock on virtual time, on its first page.
    void OpenPlayer()
    {
        QString log;
        const QString index = ExportHtmlFolder(Project, Dir.filePath(QStringLiteral("html")), &log);
        ASSERT_FALSE(index.isEmpty()) << log.toStdString();
        // The viewer settings the package is given, as the export dialog
        // writes them into its configuration.
        if (!PlayerSettings.isEmpty()) {
            const QString config = QFileInfo(index).dir().filePath(QStringLiteral("js/config.js"));
            QFile f(config);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(f.readAll());
            f.close();
            for (auto it = PlayerSettings.cbegin(); it != PlayerSettings.cend(); ++it) {
                const QRegularExpression setting(QStringLiteral("\"%1\":(true|false)").arg(it.key()));
                ASSERT_TRUE(text.contains(setting)) << it.key().toStdString();
                text.replace(setting, QStringLiteral("\"%1\":%2").arg(it.key(), it.value() ? QStringLiteral("true") : QStringLiteral("false")));
            }
            ASSERT_TRUE(WriteFile(config, text.toUtf8()));
        }
        ASSERT_TRUE(B.Start(Chromium, 1400, 1000)) << B.Error.toStdString();
        ASSERT_TRUE(B.Open(QUrl::fromLocalFile(index).toString())) << B.Error.toStdString();
        ASSERT_TRUE(B.WaitFor(QStringLiteral("window.brimPlayer && brimPlayer.currentPage() === '%1'").arg(Start)))
            << B.ConsoleErrors.join(u'\n').toStdString();
        B.Eval(QStringLiteral("brimPlayer.useVirtualClock(true)"));
    }
    // The project in the main window, in preview as F5 starts it.
    void OpenPreview()
    {
        OpenProject();
        StartPreview();
    }
    void OpenProject()
    {
        ShowWindow(1400, 1000);
        ASSERT_TRUE(Window->OpenProjectFromFile(Project, true));
        W = Window->PageWorker();
        ASSERT_NE(W, nullptr);
    }
    void StartPreview()
    {
        QGraphicsView *view = PreviewView(W);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(StartPreviewWithF5(view), nullptr);
        ASSERT_EQ(W->CurrentPage()->ID(), Start);
    }
    TBrimPreviewController *Preview() const
    {
        return dynamic_cast<TBrimPreviewController *>(Window->PreviewController());
    }

    // The same click on both pages, at a page point.
    void Click(QPointF APagePoint)
    {
        ASSERT_TRUE(UserClick(PreviewView(W)->viewport(), Qt::LeftButton, {}, PreviewViewportPoint(W, APagePoint)));
        const QPointF at = PlayerWindowPoint(B, APagePoint);
        B.Click(at.x(), at.y());
        Elapsed = 0;
    }
    // A press on a carousel or slider: the pointer brought to where it
    // starts (the two pages compared there), then a click or a drag.
    struct TStep
    {
        const char *Name;
        QList<QPointF> Path; // one point: a click there; more: a drag along them
        int Selected;
    };
    void Perform(const TStep &AStep)
    {
        Hover(AStep.Path.first());
        ExpectSame(QString::fromLatin1(AStep.Name) + QStringLiteral("-pointer"));
        if (AStep.Path.size() == 1)
            Click(AStep.Path.first());
        else
            Drag(AStep.Path);
    }
    // The pointer brought over the point, no button held, on both pages.
    void Hover(QPointF APagePoint)
    {
        ASSERT_TRUE(UserMove(PreviewView(W)->viewport(), PreviewViewportPoint(W, APagePoint)));
        const QPointF at = PlayerWindowPoint(B, APagePoint);
        B.MoveMouse(at.x(), at.y());
    }
    // The same press, moves with the button held, and release on both pages.
    void Drag(const QList<QPointF> &APagePoints)
    {
        QWidget *viewport = PreviewView(W)->viewport();
        for (int i = 0; i < APagePoints.size(); ++i) {
            const QPoint v = PreviewViewportPoint(W, APagePoints[i]);
            const QPointF b = PlayerWindowPoint(B, APagePoints[i]);
            if (i == 0) {
                ASSERT_TRUE(UserPress(viewport, Qt::LeftButton, {}, v));
                B.MoveMouse(b.x(), b.y());
                B.Press(b.x(), b.y(), true);
            } else {
                ASSERT_TRUE(UserMove(viewport, v));
                B.MoveMouse(b.x(), b.y());
            }
            if (i + 1 == APagePoints.size()) {
                ASSERT_TRUE(UserRelease(viewport, Qt::LeftButton, {}, v));
                B.Press(b.x(), b.y(), false);
            }
        }
        Elapsed = 0;
    }
    // One turn of the wheel down on both pages.
    void WheelDown(QPointF APagePoint)
    {
        // The pointer comes to the place first, as a user's does.
        ASSERT_TRUE(UserMove(PreviewView(W)->viewport(), PreviewViewportPoint(W, APagePoint)));
        ASSERT_TRUE(UserWheel(PreviewView(W)->viewport(), PreviewViewportPoint(W, APagePoint), QPoint(0, -120)));
        const QPointF at = PlayerWindowPoint(B, APagePoint);
        B.Wheel(at.x(), at.y(), 100);
        Elapsed = 0;
    }
    // Both clocks to the time after the last click.
    void At(int AMs)
    {
        ASSERT_GE(AMs, Elapsed);
        AniClock().Advance(AMs - Elapsed);
        QApplication::processEvents();
        B.Eval(QStringLiteral("brimPlayer.advance(%1)").arg(AMs - Elapsed));
        Elapsed = AMs;
    }
    void ExpectSame(const QString &AName)
    {
        const QImage preview = PreviewPageFrame(W);
        const QImage player = PlayerPageFrame(B);
        QString message;
        EXPECT_TRUE(SameFrame(preview, player, AName, &message)) << message.toStdString();
        ++Frames;
    }
    QString PlayerPage() { return B.Eval(QStringLiteral("brimPlayer.currentPage()")).toString(); }
    void PlayTheLongPage(bool ARoll);
    TBrimComponent *PreviewCom(const QString &AID) const { return W->RootGroup()->GetComByID(AID, true); }
    QJsonObject PlayerState(const QString &AID)
    {
        return B.Eval(QStringLiteral("brimPlayer.state('%1')").arg(AID)).toObject();
    }

    QString Chromium;
    QString Project;
    QString Start;
    QMap<QString, bool> PlayerSettings;
    THeadlessBrowser B;
    TBrimPageWorker *W = nullptr;
    int Elapsed = 0;
    int Frames = 0;
};

TEST_F(PlayerParityTest, PreviewAndPlayerShowTheSameFramesClickForClick)
{
    OpenPlayer();
    OpenPreview();
    ExpectSame(QStringLiteral("first"));

    // Every transition of a link, with its own duration and delay; the next
    // page's load interaction starts when the transition has ended. Back
    // plays none, whatever the back link's transition.
    struct TLinkCase
    {
        const char *Name;
        int Duration, Delay;
    };
    const TLinkCase links[] = {{"push-left", 300, 0},  {"push-right", 200, 0}, {"push-up", 250, 0},
                               {"push-down", 300, 100}, {"slide-left", 300, 0}, {"slide-right", 200, 0},
                               {"slide-up", 400, 0},    {"slide-down", 300, 0}, {"fade", 400, 0},
                               {"none", 0, 0}};
    for (int i = 0; i < 10; ++i) {
        const TLinkCase &c = links[i];
        SCOPED_TRACE(c.Name);
        Click(QPointF(43 + (i % 5) * 72, 578 + (i / 5) * 44));
        const QString name = QString::fromLatin1(c.Name);
        const int start = 10 + c.Delay;
        if (c.Delay > 0) {
            At(10 + c.Delay / 2);
            ExpectSame(name + QStringLiteral("-delay"));
        }
        if (c.Duration > 0) {
            At(start + c.Duration / 2);
            ExpectSame(name + QStringLiteral("-middle"));
        }
        const int loaded = start + c.Duration + (c.Duration > 0 ? 1 : 0);
        At(loaded);
        EXPECT_EQ(W->CurrentPage()->ID(), ParityNext);
        EXPECT_EQ(PlayerPage(), ParityNext);
        At(loaded + 10 + 150);
        ExpectSame(name + QStringLiteral("-arriving"));
        At(loaded + 10 + 320);
        ExpectSame(name + QStringLiteral("-arrived"));
        Click(QPointF(65, 88));
        At(10);
        EXPECT_EQ(W->CurrentPage()->ID(), ParityStart);
        EXPECT_EQ(PlayerPage(), ParityStart);
        ExpectSame(name + QStringLiteral("-back"));
    }

    // One click: a hidden shape fades in as it looks when shown, shapes move,
    // resize, scale and turn with every curve, a label takes three looks one
    // after the other, a scroll view scrolls inside its border, a stack
    // panel switches.
    Click(QPointF(55, 28));
    for (const int t : {60, 160, 260, 420}) {
        At(t);
        ExpectSame(QStringLiteral("go-%1ms").arg(t));
    }
    EXPECT_TRUE(PreviewCom(QStringLiteral("HID"))->IsShow());
    EXPECT_TRUE(PlayerState(QStringLiteral("HID"))[QStringLiteral("shown")].toBool());

    // A behaviour whose second target cannot take its command: the first
    // target, started before it, still moves to its end on both sides, and
    // the run is over once that move has ended.
    const double badX = PreviewCom(QStringLiteral("BADMOVE"))->X();
    Click(QPointF(125, 338));
    At(60);
    ExpectSame(QStringLiteral("bad-moving"));
    At(200);
    EXPECT_EQ(PreviewCom(QStringLiteral("BADMOVE"))->X(), badX + 60);
    EXPECT_EQ(PlayerState(QStringLiteral("BADMOVE"))[QStringLiteral("x")].toDouble(), badX + 60);
    EXPECT_EQ(InteractiveManager().State(), wsNone);
    ExpectSame(QStringLiteral("bad"));

    // A looping bouncing move, terminated: it stops where it is, and the
    // colour change after it in the sequence never comes.
    Click(QPointF(45, 288));
    At(100);
    ExpectSame(QStringLiteral("loop-100ms"));
    At(250);
    ExpectSame(QStringLiteral("loop-250ms"));
    Click(QPointF(125, 288));
    At(60);
    const double stoppedAt = PreviewCom(QStringLiteral("LOOPER"))->X();
    At(700);
    EXPECT_EQ(PreviewCom(QStringLiteral("LOOPER"))->X(), stoppedAt);
    EXPECT_NE(PreviewCom(QStringLiteral("LOOPER"))->GetColor(), 4294198070u);
    EXPECT_NE(PlayerState(QStringLiteral("LOOPER"))[QStringLiteral("color")].toDouble(), 4294198070.0);
    ExpectSame(QStringLiteral("terminated"));

    // The included page's button hides its shape, inside the panel's bounds.
    Click(QPointF(60, 408));
    At(60);
    ExpectSame(QStringLiteral("included-hidden"));

    // The popup zooms in, in the screen's centre.
    Click(QPointF(45, 338));
    At(300);
    ExpectSame(QStringLiteral("popup"));

    EXPECT_TRUE(B.NetworkRequests.isEmpty()) << B.NetworkRequests.join(u' ').toStdString();
    RecordProperty("frames", Frames);
}

// Components that react to a press of their own in the preview (check
// marks, switches, selected items, a slider's thumb, a scroll view dragged
// or turned by the wheel) look the same in the player after the same
// presses; the text area wraps its text as the preview draws it. Each press
// changes the preview's page, so each frame proves the player followed.
TEST_F(PlayerParityTest, PressesGiveTheSameLooksOnBothSides)
{
    Use(QStringLiteral("parity-widgets.bl"), ParityWidgets);
    OpenPlayer();
    OpenPreview();
    ExpectSame(QStringLiteral("widgets-first"));
    // The text area's words lie on the lines where the preview draws them
    // (the frames' comparison leaves text aside); its text breaks at other
    // words in a narrower box.
    {
        QString message;
        EXPECT_TRUE(SameInkLines(PreviewPageFrame(W), PlayerPageFrame(B), QRect(200, 310, 150, 120), 1, &message))
            << message.toStdString();
    }
    // Its text is longer than the area shows: as in the preview, no scroll
    // bar lies over the ends of its lines.
    {
        const QJsonObject area =
            B.Eval(QStringLiteral("(function(){var f=document.querySelector('[data-com-id=\"TXA\"] .field');"
                                  "return {longer:f.scrollHeight>f.clientHeight, bar:getComputedStyle(f).overflowY};})()"))
                .toObject();
        EXPECT_TRUE(area.value(QStringLiteral("longer")).toBool()) << "the fixture's text fits the area";
        EXPECT_EQ(area.value(QStringLiteral("bar")).toString(), QStringLiteral("hidden"));
    }

    struct TPress
    {
        const char *Name;
        QPointF At;
    };
    const TPress presses[] = {
        {"check-box", {30, 32}},       {"check-box-again", {30, 32}}, {"radio-button", {160, 32}},
        {"radio-group-second", {40, 95}}, {"radio-group-third", {40, 122}}, {"check-group-first", {220, 69}},
        {"check-group-third", {220, 127}}, {"check-group-first-again", {220, 69}}, {"switch", {45, 185}},
        {"switch-ios", {175, 185}},    {"slider", {120, 227}},        {"tab-second", {101, 259}},
        {"tab-third", {146, 259}},     {"list-second", {100, 348}},   {"list-fourth", {100, 398}},
        {"drop-down-open", {100, 632}}, {"drop-down-row", {100, 584}},
    };
    // A check mark is too small a change for the frames' tolerance: each
    // press must change both pages.
    for (const TPress &p : presses) {
        SCOPED_TRACE(p.Name);
        const QImage before = PreviewPageFrame(W);
        const QImage playerBefore = PlayerPageFrame(B);
        Click(p.At);
        At(60);
        EXPECT_NE(PreviewPageFrame(W), before) << "the press changes nothing in the preview";
        EXPECT_NE(PlayerPageFrame(B), playerBefore) << "the press changes nothing in the player";
        ExpectSame(QString::fromLatin1(p.Name));
    }
    // The check box's and the switch's events ran their interactions.
    EXPECT_TRUE(PlayerState(QStringLiteral("CHKSIGN"))[QStringLiteral("shown")].toBool());
    EXPECT_TRUE(PlayerState(QStringLiteral("SWSIGN"))[QStringLiteral("shown")].toBool());

    // The slider's thumb follows the pointer while the button is down.
    Drag({QPointF(60, 227), QPointF(100, 227), QPointF(190, 227)});
    At(60);
    ExpectSame(QStringLiteral("slider-dragged"));

    // The scroll view: dragged up by 60, then one turn of the wheel (50);
    // on a phone page its indicator shows and fades out in a second.
    Drag({QPointF(275, 560), QPointF(275, 530), QPointF(275, 500)});
    ExpectSame(QStringLiteral("scroll-dragged"));
    EXPECT_EQ(PlayerState(QStringLiteral("SVW"))[QStringLiteral("scrollY")].toDouble(), 60);
    WheelDown(QPointF(275, 525));
    ExpectSame(QStringLiteral("scroll-wheel"));
    EXPECT_EQ(PlayerState(QStringLiteral("SVW"))[QStringLiteral("scrollY")].toDouble(), 110);
    const auto indicator = [this] {
        return B.Eval(QStringLiteral("(function(){var i=document.querySelector('[data-com-id=\"SVW\"] > .indicator');"
                                     "return i && getComputedStyle(i).display !== 'none' ? Number(getComputedStyle(i).opacity) : 0;})()"))
            .toDouble();
    };
    EXPECT_NEAR(indicator(), 0.3, 0.001);
    At(500);
    EXPECT_NEAR(indicator(), 0.15, 0.007);
    At(1001);
    EXPECT_EQ(indicator(), 0);
}

// The image carousel plays as in the preview: an arrow shows while the
// pointer is over it, a press on an arrow or a mark turns to that picture,
// a drag of more than 50 pixels to the next or the previous one, and a
// drag of 50 or a press that does not move is a click on the picture shown,
// which runs its interaction. A carousel that plays by itself turns every
// interval after the end of its last turn, pushing the next picture in,
// from the last picture back to the first (which comes in from the left),
// its numbered marks following.
TEST_F(PlayerParityTest, TheImageCarouselTurnsOnPressesSwipesAndByItself)
{
    Use(QStringLiteral("parity-carousel.bl"), ParityCarousel);
    OpenPlayer();
    OpenPreview();
    auto *car = dynamic_cast<TBrimImageCarousel *>(PreviewCom(QStringLiteral("CAR")));
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->Items().size(), 3);
    ExpectSame(QStringLiteral("carousel-first"));
    const auto playerIndex = [this](const char *AID) { return PlayerState(QString::fromLatin1(AID))[QStringLiteral("sel")].toInt(); };

    // The carousel lies at (20, 60), 335 x 150: three round marks of 10 with
    // gaps of 10 centred 10 above its bottom, arrows of 48 at its sides.
    const QPointF next(331, 135), back(44, 135);
    const auto mark = [](int AIndex) { return QPointF(167.5 + 20 * AIndex, 195); };
    const TStep steps[] = {
        {"next-arrow", {next}, 1},
        {"third-mark", {mark(2)}, 2},
        {"back-arrow", {back}, 1},
        {"swipe-left", {{250, 120}, {210, 120}, {170, 120}}, 2},
        {"swipe-right", {{170, 120}, {210, 120}, {251, 120}}, 1},
        {"drag-of-50", {{170, 120}, {200, 120}, {220, 120}}, 1},
        {"next-at-the-end", {next}, 2},
        {"next-past-the-end", {next}, 2},
        {"swipe-past-the-end", {{250, 120}, {170, 120}}, 2},
        {"first-mark", {mark(0)}, 0},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        Perform(step);
        At(60);
        EXPECT_EQ(car->GetSelectedIndex(), step.Selected);
        EXPECT_EQ(playerIndex("CAR"), step.Selected);
        ExpectSame(QString::fromLatin1(step.Name));
    }
    // The arrow shows under the pointer only.
    Hover(QPointF(200, 100));
    const QImage without = PlayerPageFrame(B);
    Hover(next);
    EXPECT_NE(PlayerPageFrame(B), without);
    ExpectSame(QStringLiteral("next-arrow-shown"));

    // A press on the first picture is its click.
    EXPECT_FALSE(PlayerState(QStringLiteral("CARSIGN"))[QStringLiteral("shown")].toBool());
    Hover(QPointF(120, 100));
    Click(QPointF(120, 100));
    At(60);
    EXPECT_TRUE(PreviewCom(QStringLiteral("CARSIGN"))->IsShow());
    EXPECT_TRUE(PlayerState(QStringLiteral("CARSIGN"))[QStringLiteral("shown")].toBool());
    ExpectSame(QStringLiteral("picture-clicked"));

    // The page that plays by itself: every second after the last push ended.
    Click(QPointF(80, 578));
    At(20);
    ASSERT_EQ(W->CurrentPage()->ID(), ParityAutoplay);
    ASSERT_EQ(PlayerPage(), ParityAutoplay);
    auto *autoplay = dynamic_cast<TBrimImageCarousel *>(PreviewCom(QStringLiteral("AUT")));
    ASSERT_NE(autoplay, nullptr);
    ExpectSame(QStringLiteral("autoplay-first"));
    At(1000);
    EXPECT_EQ(autoplay->GetSelectedIndex(), 0);
    EXPECT_EQ(playerIndex("AUT"), 0);
    ExpectSame(QStringLiteral("autoplay-before"));
    // The turn's interaction starts 10 ms after the tick; its push takes 200.
    At(1130);
    EXPECT_EQ(autoplay->GetSelectedIndex(), 1);
    EXPECT_EQ(playerIndex("AUT"), 1);
    ExpectSame(QStringLiteral("autoplay-pushing"));
    At(1300);
    ExpectSame(QStringLiteral("autoplay-second"));
    At(2200);
    EXPECT_EQ(autoplay->GetSelectedIndex(), 1);
    EXPECT_EQ(playerIndex("AUT"), 1);
    At(2500);
    EXPECT_EQ(autoplay->GetSelectedIndex(), 2);
    EXPECT_EQ(playerIndex("AUT"), 2);
    ExpectSame(QStringLiteral("autoplay-third"));
    // From the last back to the first, which comes in from the left.
    At(3570);
    EXPECT_EQ(autoplay->GetSelectedIndex(), 0);
    EXPECT_EQ(playerIndex("AUT"), 0);
    EXPECT_LT(PreviewCom(QStringLiteral("AUT1"))->X(), 0);
    EXPECT_LT(PlayerState(QStringLiteral("AUT1"))[QStringLiteral("x")].toDouble(), 0);
    At(3900);
    ExpectSame(QStringLiteral("autoplay-back-to-first"));
}

// The image slider plays as in the preview, by its own rules: a chevron
// shows while the pointer is over its side, a release on a shown chevron or
// a dot turns to that picture (the dot following once the push has ended),
// a drag of more than 20 pixels swipes and goes nowhere past the ends, and
// any other release is a click on what lies under the pointer. It turns by
// itself every second after its last turn ended, from the last picture to
// the first.
TEST_F(PlayerParityTest, TheImageSliderTurnsOnReleasesSwipesAndByItself)
{
    Use(QStringLiteral("parity-slider.bl"), ParityToSlider);
    OpenPlayer();
    OpenPreview();
    // Its page is opened by a link, so that both clocks count from its load.
    Click(QPointF(80, 578));
    At(20);
    ASSERT_EQ(W->CurrentPage()->ID(), ParitySlider);
    ASSERT_EQ(PlayerPage(), ParitySlider);
    auto *slider = dynamic_cast<TBrimImageSlider *>(PreviewCom(QStringLiteral("SLD")));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->ItemCount(), 3);
    ExpectSame(QStringLiteral("slider-first"));
    const auto playerIndex = [this] { return PlayerState(QStringLiteral("SLD"))[QStringLiteral("sel")].toInt(); };

    // The slider lies at (20, 60), 335 x 150: three dots of 16 at a pitch
    // of 26 along its bottom, chevrons of 48 at the middle of its sides.
    const QPointF next(345, 135), back(40, 135), shape(150, 100);
    const auto dot = [](int AIndex) { return QPointF(161 + 26 * AIndex, 192); };
    const TStep steps[] = {
        {"click-passed-on", {shape}, 0},
        {"next-chevron", {next}, 1},
        {"third-dot", {dot(2)}, 2},
        {"back-chevron", {back}, 1},
        {"swipe-left", {{250, 110}, {240, 110}, {229, 110}}, 2},
        {"swipe-right", {{170, 110}, {180, 110}, {191, 110}}, 1},
        {"drag-of-20", {{170, 110}, {180, 110}, {190, 110}}, 1},
        {"next-to-the-end", {next}, 2},
        {"swipe-past-the-end", {{250, 110}, {200, 110}}, 2},
        {"next-past-the-end", {next}, 2},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        Perform(step);
        At(60);
        ExpectSame(QString::fromLatin1(step.Name) + QStringLiteral("-pushing"));
        At(300);
        EXPECT_EQ(slider->ItemIndex(), step.Selected);
        EXPECT_EQ(playerIndex(), step.Selected);
        ExpectSame(QString::fromLatin1(step.Name));
    }
    EXPECT_TRUE(PreviewCom(QStringLiteral("SLDSIGN"))->IsShow());
    EXPECT_TRUE(PlayerState(QStringLiteral("SLDSIGN"))[QStringLiteral("shown")].toBool());

    // By itself: a second after the last turn (to the end) ended, back to the
    // first picture.
    At(600);
    EXPECT_EQ(slider->ItemIndex(), 2);
    EXPECT_EQ(playerIndex(), 2);
    At(720);
    ExpectSame(QStringLiteral("autoplay-pushing"));
    At(900);
    EXPECT_EQ(slider->ItemIndex(), 0);
    EXPECT_EQ(playerIndex(), 0);
    ExpectSame(QStringLiteral("autoplay-first"));
    At(1780);
    EXPECT_EQ(slider->ItemIndex(), 0);
    EXPECT_EQ(playerIndex(), 0);
    At(1950);
    EXPECT_EQ(slider->ItemIndex(), 1);
    EXPECT_EQ(playerIndex(), 1);
    ExpectSame(QStringLiteral("autoplay-second"));
}

// A popup that is open listens to presses beside it as the preview's does:
// outside its content it closes, anywhere it closes and passes the press
// on, or nothing closes it but its opener; the sliding drawer slides in and
// out by its width in 200 ms over a fading background.
TEST_F(PlayerParityTest, PopupsCloseOnPressesBesideThemAsInThePreview)
{
    Use(QStringLiteral("parity-popups.bl"), ParityPopups);
    OpenPlayer();
    OpenPreview();
    const auto open = [this](const char *AContent) {
        return PlayerState(QString::fromLatin1(AContent))[QStringLiteral("shown")].toBool();
    };

    Click(QPointF(60, 28));
    At(60);
    ExpectSame(QStringLiteral("outside-open"));
    Click(QPointF(160, 160));
    At(60);
    ExpectSame(QStringLiteral("outside-pressed-inside"));
    EXPECT_TRUE(open("POUTC"));
    Click(QPointF(320, 300));
    At(60);
    ExpectSame(QStringLiteral("outside-pressed-beside"));
    EXPECT_FALSE(open("POUTC"));

    Click(QPointF(170, 28));
    At(60);
    ExpectSame(QStringLiteral("all-open"));
    Click(QPointF(300, 580));
    At(300);
    ExpectSame(QStringLiteral("all-passed-on"));
    EXPECT_FALSE(open("PALLC"));
    EXPECT_EQ(PlayerState(QStringLiteral("TARGET"))[QStringLiteral("x")].toDouble(), 270);

    Click(QPointF(60, 578));
    At(110);
    ExpectSame(QStringLiteral("drawer-sliding-in"));
    At(260);
    ExpectSame(QStringLiteral("drawer-in"));
    EXPECT_EQ(PlayerState(QStringLiteral("DRAWC"))[QStringLiteral("x")].toDouble(), 0);
    Click(QPointF(340, 300));
    At(110);
    ExpectSame(QStringLiteral("drawer-sliding-out"));
    At(300);
    ExpectSame(QStringLiteral("drawer-out"));
    EXPECT_FALSE(open("DRAWC"));

    Click(QPointF(60, 74));
    At(60);
    Click(QPointF(320, 300));
    At(60);
    ExpectSame(QStringLiteral("none-pressed-beside"));
    EXPECT_TRUE(open("PNONEC"));
}

// A phone page taller than its screen plays screen-high with its clip area
// scrolling, as in the preview. Markup components lie over the page and
// roll with the clip area when "Markup roll with the page" is on, and stay
// put when it is off; a popup placed by the free policy and opened from
// inside the clip area follows its scroll.
void PlayerParityTest::PlayTheLongPage(bool ARoll)
{
    TPreviewData &p = GetAppOption()->Preview;
    p.IsScrollComments = ARoll;
    p.IsPreviewDisplayCommentComs = true;
    PlayerSettings = {{QStringLiteral("scrollRemarks"), ARoll}, {QStringLiteral("showComments"), true}};
    Use(QStringLiteral("parity-clip.bl"), ParityLong);
    OpenPlayer();
    OpenPreview();
    const QString name = ARoll ? QStringLiteral("roll") : QStringLiteral("stay");
    ExpectSame(name + QStringLiteral("-first"));
    const auto markTop = [this] {
        return B.Eval(QStringLiteral("document.querySelector('[data-com-id=\"MARK\"]').getBoundingClientRect().top")).toDouble();
    };
    const double markBefore = markTop();
    Drag({QPointF(100, 420), QPointF(100, 370), QPointF(100, 320)});
    ExpectSame(name + QStringLiteral("-scrolled"));
    EXPECT_EQ(markTop(), markBefore - (ARoll ? 100 : 0));
    // The button inside the clip area went up by 100; its popup opens 100
    // higher than where the page puts it.
    Click(QPointF(60, 418));
    At(60);
    ExpectSame(name + QStringLiteral("-free-popup"));
    EXPECT_EQ(PlayerState(QStringLiteral("PFREEC"))[QStringLiteral("y")].toDouble(), 560 - 100);
}

TEST_F(PlayerParityTest, MarkupsRollWithTheClipAreaAndFreePopupsFollowIt)
{
    PlayTheLongPage(true);
}

TEST_F(PlayerParityTest, MarkupsStayPutWhenTheyDoNotRoll)
{
    PlayTheLongPage(false);
}

// The stand-alone preview package of the same project: the program restored
// from the package opens straight into preview, on the player's first frame.
TEST_F(PlayerParityTest, TheStandAlonePackageOpensOnTheSameFirstFrame)
{
    OpenPlayer();
    const QImage first = PlayerPageFrame(B);
    const QString program = Dir.filePath(QStringLiteral("Parity-program"));
    ASSERT_TRUE(WriteFile(program, QByteArray("ELF-program")));
    TBrimZipFile icons;
    icons.Open(QByteArray(), true);
    icons.Write(QStringLiteral("lib/a.svg"), QByteArray("<svg/>"));
    AppendAppPackage(program, icons.Close(), QStringLiteral("Parity"), QStringLiteral("bl"), Project);
    TBrimExportAppResource::ExecutablePath() = program;
    ASSERT_TRUE(CheckPreviewApp());
    const auto restore = qScopeGuard([] {
        const QString folder = PreviewAppRestoreParams().PreviewDir;
        IsPreviewAppMode = false;
        PreviewAppRestoreParams() = {};
        SetTempDir(QString());
        SetIconsDir(QString());
        TBrimExportAppResource::ExecutablePath().clear();
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    });
    ShowWindow(1400, 1000);
    ASSERT_TRUE(Window->OpenProjectFromFile(PreviewAppRestoreParams().ProjectPath, true));
    Window->StartPreview();
    W = Window->PageWorker();
    ASSERT_NE(Preview(), nullptr);
    ASSERT_TRUE(Preview()->IsStarted());
    AniClock().Advance(1000);
    QApplication::processEvents();
    ASSERT_EQ(W->CurrentPage()->ID(), ParityStart);
    QString message;
    EXPECT_TRUE(SameFrame(PreviewPageFrame(W), first, QStringLiteral("package-first"), &message)) << message.toStdString();
}

// Mobile preview as a user starts it: the visible toolbar button of the
// phone project opens the panel, whose address (with its token) a phone's
// browser opens; the page it gets plays the same first frame as the preview.
TEST_F(PlayerParityTest, MobilePreviewServesThePrototypeToAPhoneBrowser)
{
    GetAppOption()->IsShowDownloadAppForm = false;
    const brim::test::TLoopbackPhonePreview phonePreview;
    OpenProject();
    auto *button = Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_QRCode"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(UserClick(button));
    TLocalWebServerPresenter *presenter = FunctionModules()->MobilePreview();
    ASSERT_NE(presenter, nullptr);
    auto *panel = qobject_cast<TFrameLocalWebServer *>(presenter->ViewWidget());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Lay_QRCode->isVisible());
    const QString url = panel->QRCode()->Text();
    ASSERT_TRUE(url.startsWith(QLatin1String("http://127.0.0.1:"))) << url.toStdString();

    ASSERT_TRUE(B.Start(Chromium, 1400, 1000, true)) << B.Error.toStdString();
    // Without the token the browser is sent away, and gets no prototype.
    ASSERT_TRUE(B.Open(url.left(url.indexOf(u'?')))) << B.Error.toStdString();
    EXPECT_FALSE(B.Eval(QStringLiteral("!!window.brimPlayer")).toBool());
    B.NetworkRequests.clear();
    ASSERT_TRUE(B.Open(url)) << B.Error.toStdString();
    ASSERT_TRUE(B.WaitFor(QStringLiteral("window.brimPlayer && brimPlayer.currentPage() === '%1'").arg(ParityStart)))
        << B.ConsoleErrors.join(u'\n').toStdString();
    B.Eval(QStringLiteral("brimPlayer.useVirtualClock(true)"));
    const QImage served = PlayerPageFrame(B);
    EXPECT_TRUE(B.ConsoleErrors.isEmpty()) << B.ConsoleErrors.join(u'\n').toStdString();
    for (const QString &request : B.NetworkRequests)
        EXPECT_TRUE(request.startsWith(presenter->ServerManager()->Root() + u'/')) << request.toStdString();

    ASSERT_TRUE(UserClick(panel->Img_Close));
    ASSERT_TRUE(QTest::qWaitFor([] { return FunctionModules()->MobilePreview() == nullptr; }, 60000));
    StartPreview();
    QString message;
    EXPECT_TRUE(SameFrame(PreviewPageFrame(W), served, QStringLiteral("mobile-first"), &message)) << message.toStdString();
}

} // namespace
