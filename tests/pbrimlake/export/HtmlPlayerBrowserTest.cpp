// The HTML package in a real browser: brimtool exports the player fixture,
// headless chromium opens it from file:// with the network off, and the test
// clicks through it with real mouse and key events.
#include "support/HeadlessBrowser.h"

#include "support/ImageCompare.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString BrowserFirstPage = QStringLiteral("5B1C0E7A-1D2E-4F30-9A41-000000000001");
const QString BrowserSecondPage = QStringLiteral("5B1C0E7A-1D2E-4F30-9A41-000000000002");

class HtmlPlayerBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Chromium = THeadlessBrowser::FindChromium();
        if (Chromium.isEmpty()) {
            GTEST_SKIP() << "chromium is not installed (Debian package chromium): the player is not tried in a browser";
        }
        ASSERT_TRUE(Dir.isValid());
    }

    static int Run(const QString &AProgram, const QStringList &AArgs, QString *AOutput = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(AProgram, AArgs);
        if (!p.waitForFinished(180000))
            return -1;
        if (AOutput)
            *AOutput = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The fixture exported by brimtool into a folder; the path of index.html.
    QString ExportFixture()
    {
        const QString fixture = QStringLiteral(BRIM_TESTS_DIR) + QStringLiteral("/pbrimlake/export/fixtures/player.bl");
        const QString out = Dir.path() + QStringLiteral("/out");
        QString log;
        EXPECT_EQ(Run(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("export"), QStringLiteral("html"), fixture,
                                                     QStringLiteral("--out"), out, QStringLiteral("--folder")},
                      &log),
                  0)
            << log.toStdString();
        return out + QStringLiteral("/player/index.html");
    }

    QJsonObject Rect(const QString &AComID)
    {
        return B.Eval(QStringLiteral("(function(){var e=document.querySelector('[data-com-id=\"%1\"]');"
                                     "if(!e)return null;var r=e.getBoundingClientRect();"
                                     "return {x:r.left,y:r.top,w:r.width,h:r.height};})()")
                          .arg(AComID))
            .toObject();
    }
    void ClickCom(const QString &AComID)
    {
        const QJsonObject r = Rect(AComID);
        ASSERT_FALSE(r.isEmpty()) << AComID.toStdString();
        B.Click(r[QStringLiteral("x")].toDouble() + r[QStringLiteral("w")].toDouble() / 2,
                r[QStringLiteral("y")].toDouble() + r[QStringLiteral("h")].toDouble() / 2);
    }
    QJsonObject State(const QString &AComID)
    {
        return B.Eval(QStringLiteral("brimPlayer.state('%1')").arg(AComID)).toObject();
    }

    // The page with its device shell as the browser shows it, and brimtool's
    // picture of it: the text input (drawn by the browser) is masked in both,
    // and they must match within a small tolerance. The search for the
    // page's place only finds an offset when the shell is missing.
    void ExpectPageMatchesRender(int APageNo, const QRect &AMask)
    {
        const QJsonObject r = B.Eval(QStringLiteral("(function(){var r=document.querySelector('.brim-device')"
                                                    ".getBoundingClientRect();return {x:r.left,y:r.top,w:r.width,h:r.height};})()"))
                                  .toObject();
        QImage shot = B.Screenshot(r[QStringLiteral("x")].toDouble(), r[QStringLiteral("y")].toDouble(),
                                   r[QStringLiteral("w")].toDouble(), r[QStringLiteral("h")].toDouble())
                          .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shot.isNull()) << B.Error.toStdString();
        const QString fixture = RenderedProject;
        const QString png = Dir.path() + QStringLiteral("/render%1.png").arg(APageNo);
        // In the device the package's settings name.
        const QString shell = B.Eval(QStringLiteral("window.config.shell")).toString();
        ASSERT_FALSE(shell.isEmpty());
        ASSERT_EQ(Run(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("render"), fixture, QStringLiteral("--page"),
                                                     QString::number(APageNo), QStringLiteral("--shell"), shell,
                                                     QStringLiteral("--out"), png}),
                  0);
        const QImage render = QImage(png).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(render.size(), shot.size());
        // Where the page lies in the picture: the offset with the least
        // difference on a coarse grid.
        QPoint best;
        qint64 bestScore = -1;
        for (int dy = 0; dy <= render.height() - shot.height(); ++dy)
            for (int dx = 0; dx <= render.width() - shot.width(); ++dx) {
                qint64 score = 0;
                for (int y = 0; y < shot.height() && (bestScore < 0 || score < bestScore); y += 16) {
                    const auto *a = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
                    const auto *b = reinterpret_cast<const QRgb *>(render.constScanLine(y + dy)) + dx;
                    for (int x = 0; x < shot.width(); x += 16)
                        score += std::abs(qGray(a[x]) - qGray(b[x]));
                }
                if (bestScore < 0 || score < bestScore) {
                    bestScore = score;
                    best = QPoint(dx, dy);
                }
            }
        QImage page = render.copy(QRect(best, shot.size()));
        const QRect mask = AMask.translated(B.Eval(QStringLiteral("brimPlayer.screenOffset()")).toArray().at(0).toInt(),
                                            B.Eval(QStringLiteral("brimPlayer.screenOffset()")).toArray().at(1).toInt());
        for (QImage *img : {&shot, &page})
            for (int y = mask.top(); y <= mask.bottom(); ++y)
                for (int x = mask.left(); x <= mask.right(); ++x)
                    if (img->rect().contains(x, y))
                        img->setPixel(x, y, 0xFF000000);
        // Outside the shell's rounded corners the picture is transparent and
        // the browser shows its own background.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qAlpha(page.pixel(x, y)) < 255) {
                    page.setPixel(x, y, 0xFF000000);
                    shot.setPixel(x, y, 0xFF000000);
                }
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        shot.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/html-player-page%1.png").arg(APageNo));
        const brim::test::TImageComparison cmp = brim::test::CompareImages(shot, page, 40, 0.01);
        if (!cmp.Matches)
            brim::test::SaveImageDifference(shot, page, 40,
                                            QStringLiteral(BRIM_SCREENSHOT_DIR "/html-player-page%1-diff.png").arg(APageNo));
        EXPECT_TRUE(cmp.Matches) << "page " << APageNo << ": " << cmp.Message.toStdString();
    }

    QString Chromium;
    QTemporaryDir Dir;
    THeadlessBrowser B;
    // The project the page pictures are compared with.
    QString RenderedProject = QStringLiteral(BRIM_TESTS_DIR) + QStringLiteral("/pbrimlake/export/fixtures/player.bl");
};

TEST_F(HtmlPlayerBrowserTest, ClicksThroughTheFixtureOffline)
{
    const QString index = ExportFixture();
    ASSERT_TRUE(QFileInfo::exists(index));
    ASSERT_TRUE(B.Start(Chromium, 1000, 1000)) << B.Error.toStdString();
    ASSERT_TRUE(B.Open(QUrl::fromLocalFile(index).toString())) << B.Error.toStdString();
    ASSERT_TRUE(B.WaitFor(QStringLiteral("window.brimPlayer && brimPlayer.currentPage() === '%1'").arg(BrowserFirstPage)))
        << B.Error.toStdString();

    // Project texts are text: the second page's name looks like markup.
    EXPECT_EQ(B.Eval(QStringLiteral("document.querySelector('.brim-tree li[data-page-id=\"%1\"]').textContent")
                         .arg(BrowserSecondPage))
                  .toString(),
              QStringLiteral("<img src=x onerror=window.__brimInjected=1>"));
    EXPECT_EQ(B.Eval(QStringLiteral("document.querySelectorAll('img:not(.pic):not(.brim-frame):not(.brim-frame-over)').length")).toInt(), 0);
    // The installation guide is for iOS only.
    EXPECT_EQ(B.Eval(QStringLiteral("document.querySelectorAll('.brim-ios-guide').length")).toInt(), 0);

    // The first page as our renderer draws it (the text input masked).
    ExpectPageMatchesRender(1, QRect(20, 380, 200, 30));

    const QJsonObject moverBefore = Rect(QStringLiteral("MOVER"));
    const QJsonObject scalerBefore = Rect(QStringLiteral("SCALER"));
    EXPECT_EQ(Rect(QStringLiteral("ITEMA"))[QStringLiteral("w")].toDouble(), 160);
    EXPECT_EQ(B.Eval(QStringLiteral("getComputedStyle(document.querySelector('[data-com-id=\"ITEMA\"]')).visibility"))
                  .toString(),
              QStringLiteral("hidden"));

    const QJsonObject srBefore = Rect(QStringLiteral("SR"));
    // Every frame's state of the sliding stack item and the zooming popup.
    B.Eval(QStringLiteral("window.__brimSamples = {item: [], pop: []}; (function f() {"
                          "if (!brimPlayer.state('ITEMA')) return;"
                          "__brimSamples.item.push(brimPlayer.state('ITEMA').x);"
                          "__brimSamples.pop.push(brimPlayer.state('PPC').sx); requestAnimationFrame(f); })()"));
    ClickCom(QStringLiteral("GO"));
    // The colour waits for its delay.
    EXPECT_NE(State(QStringLiteral("PAINT"))[QStringLiteral("color")].toDouble(), 4294901760.0);
    ASSERT_TRUE(B.WaitFor(QStringLiteral("brimPlayer.state('MOVER').x === 200 && !brimPlayer.busy()")))
        << B.ConsoleErrors.join(u'\n').toStdString() << B.Eval(QStringLiteral("JSON.stringify([brimPlayer.state('MOVER'), brimPlayer.busy(), (function(){var r=document.querySelector('[data-com-id=GO]').getBoundingClientRect(); var e=document.elementFromPoint(r.left+r.width/2,r.top+r.height/2); return [r.left,r.top,e.className,e.getAttribute('data-com-id')];})()])")).toString().toStdString();
    // The fading toggle hid the shape.
    EXPECT_FALSE(State(QStringLiteral("FADE"))[QStringLiteral("shown")].toBool());
    EXPECT_EQ(B.Eval(QStringLiteral("getComputedStyle(document.querySelector('[data-com-id=\"FADE\"]')).visibility"))
                  .toString(),
              QStringLiteral("hidden"));
    // Move by (100, 20), resize by (40, 20), scale 2 about the centre, rotate 90.
    const QJsonObject mover = Rect(QStringLiteral("MOVER"));
    EXPECT_NEAR(mover[QStringLiteral("x")].toDouble() - moverBefore[QStringLiteral("x")].toDouble(), 100, 0.5);
    EXPECT_NEAR(mover[QStringLiteral("y")].toDouble() - moverBefore[QStringLiteral("y")].toDouble(), 20, 0.5);
    const QJsonObject sizer = Rect(QStringLiteral("SIZER"));
    EXPECT_NEAR(sizer[QStringLiteral("w")].toDouble(), 100, 0.5);
    EXPECT_NEAR(sizer[QStringLiteral("h")].toDouble(), 60, 0.5);
    const QJsonObject scaler = Rect(QStringLiteral("SCALER"));
    EXPECT_NEAR(scaler[QStringLiteral("w")].toDouble(), 80, 0.5);
    EXPECT_NEAR(scaler[QStringLiteral("x")].toDouble() + 40,
                scalerBefore[QStringLiteral("x")].toDouble() + 20, 0.5); // the centre stays
    EXPECT_NEAR(State(QStringLiteral("ROT"))[QStringLiteral("r")].toDouble(), 90, 0.01);
    // Text and colour take their looks; the text never becomes markup.
    EXPECT_EQ(State(QStringLiteral("TXT"))[QStringLiteral("text")].toString(), QStringLiteral("Bye <b>now</b>"));
    EXPECT_TRUE(B.Eval(QStringLiteral("document.querySelector('[data-com-id=\"TXT\"] .pic').getAttribute('src')"))
                    .toString()
                    .endsWith(QLatin1String("-1.png")));
    EXPECT_EQ(B.Eval(QStringLiteral("document.querySelectorAll('.brim-page b').length")).toInt(), 0);
    EXPECT_EQ(State(QStringLiteral("PAINT"))[QStringLiteral("color")].toDouble(), 4294901760.0);
    // The stack panel shows its first item; the scroll view is at its bottom.
    EXPECT_EQ(B.Eval(QStringLiteral("getComputedStyle(document.querySelector('[data-com-id=\"ITEMA\"]')).visibility"))
                  .toString(),
              QStringLiteral("visible"));
    // It scrolls its content panel inside its own frame, without the
    // browser's scroll bars.
    EXPECT_GT(State(QStringLiteral("SV"))[QStringLiteral("scrollY")].toDouble(), 100);
    EXPECT_NEAR(Rect(QStringLiteral("SVC"))[QStringLiteral("y")].toDouble() - Rect(QStringLiteral("SV"))[QStringLiteral("y")].toDouble(),
                -State(QStringLiteral("SV"))[QStringLiteral("scrollY")].toDouble(), 0.5);
    EXPECT_EQ(B.Eval(QStringLiteral("Array.prototype.filter.call(document.querySelectorAll('.brim-page *'), function (e) {"
                                    "var o = getComputedStyle(e); return /auto|scroll/.test(o.overflowX + o.overflowY); }).length"))
                  .toInt(),
              0);
    // The stack item slid in from the right.
    EXPECT_TRUE(B.Eval(QStringLiteral("__brimSamples.item.some(function (x) { return x > 1 && x < 159; })")).toBool());
    EXPECT_EQ(State(QStringLiteral("ITEMA"))[QStringLiteral("x")].toDouble(), 0);
    EXPECT_EQ(State(QStringLiteral("ITEMB"))[QStringLiteral("shown")].toBool(), false);
    // Scaled twice about its centre, then turned a quarter about the same
    // centre: 40x80 about the centre it had.
    const QJsonObject sr = Rect(QStringLiteral("SR"));
    EXPECT_NEAR(sr[QStringLiteral("w")].toDouble(), 40, 0.5);
    EXPECT_NEAR(sr[QStringLiteral("h")].toDouble(), 80, 0.5);
    EXPECT_NEAR(sr[QStringLiteral("x")].toDouble() + 20, srBefore[QStringLiteral("x")].toDouble() + 20, 0.5);
    EXPECT_NEAR(sr[QStringLiteral("y")].toDouble() + 40, srBefore[QStringLiteral("y")].toDouble() + 10, 0.5);

    // A second click toggles the shape back in and plays the move back.
    ClickCom(QStringLiteral("GO"));
    ASSERT_TRUE(B.WaitFor(QStringLiteral("brimPlayer.state('MOVER').x === 100 && brimPlayer.state('MOVER').y === 80 && "
                                         "!brimPlayer.busy()")))
        << B.ConsoleErrors.join(u'\n').toStdString();
    EXPECT_TRUE(State(QStringLiteral("FADE"))[QStringLiteral("shown")].toBool());
    EXPECT_NEAR(State(QStringLiteral("FADE"))[QStringLiteral("o")].toDouble(), 1, 0.01);

    // The popup zooms in from its content's centre, placed in the screen's
    // centre, and a second click closes it.
    ClickCom(QStringLiteral("POP"));
    ASSERT_TRUE(B.WaitFor(QStringLiteral("brimPlayer.state('PP').shown && brimPlayer.state('PPC').sx === 1")));
    EXPECT_TRUE(B.Eval(QStringLiteral("__brimSamples.pop.some(function (s) { return s > 0.01 && s < 0.99; })")).toBool());
    const QJsonObject pageRect = B.Eval(QStringLiteral("(function(){var r=document.querySelector('.brim-page')"
                                                       ".getBoundingClientRect();return {x:r.left,y:r.top};})()"))
                                     .toObject();
    const QJsonObject card = Rect(QStringLiteral("PPC"));
    EXPECT_NEAR(card[QStringLiteral("x")].toDouble() - pageRect[QStringLiteral("x")].toDouble(), 107.5, 0.5);
    EXPECT_NEAR(card[QStringLiteral("y")].toDouble() - pageRect[QStringLiteral("y")].toDouble(), 283.5, 0.5);
    EXPECT_NEAR(card[QStringLiteral("w")].toDouble(), 160, 0.5);
    ClickCom(QStringLiteral("POP"));
    EXPECT_TRUE(B.WaitFor(QStringLiteral("!brimPlayer.state('PP').shown && !brimPlayer.busy()")));

    // A press held long enough fires the long press; hovering fires the
    // hovered event.
    const QJsonObject lp = Rect(QStringLiteral("LP"));
    B.MoveMouse(lp[QStringLiteral("x")].toDouble() + 5, lp[QStringLiteral("y")].toDouble() + 5);
    B.Press(lp[QStringLiteral("x")].toDouble() + 5, lp[QStringLiteral("y")].toDouble() + 5, true);
    EXPECT_TRUE(State(QStringLiteral("LPT"))[QStringLiteral("shown")].toBool());
    EXPECT_TRUE(B.WaitFor(QStringLiteral("!brimPlayer.state('LPT').shown")));
    B.Press(lp[QStringLiteral("x")].toDouble() + 5, lp[QStringLiteral("y")].toDouble() + 5, false);
    const QJsonObject hvd = Rect(QStringLiteral("HVD"));
    B.MoveMouse(hvd[QStringLiteral("x")].toDouble() + 5, hvd[QStringLiteral("y")].toDouble() + 5);
    EXPECT_TRUE(B.WaitFor(QStringLiteral("!brimPlayer.state('HVT').shown")));

    // A bouncing move looping with auto-reverse: out to 120 with the bounce
    // curve's small returns on the way, back to 20, out again, until the
    // other button terminates it.
    B.Eval(QStringLiteral("window.__brimLoop = []; (function f() { var s = brimPlayer.state('LOOPER');"
                          "if (!s) return; __brimLoop.push(s.x); requestAnimationFrame(f); })()"));
    ClickCom(QStringLiteral("LOOP"));
    ASSERT_TRUE(B.WaitFor(QStringLiteral(
        "(function () { var a = __brimLoop, far = a.findIndex(function (x) { return x > 119; }); if (far < 0) return false;"
        "var back = a.findIndex(function (x, i) { return i > far && x < 21; }); if (back < 0) return false;"
        "return a.some(function (x, i) { return i > back && x > 60; }); })()")))
        << B.Eval(QStringLiteral("JSON.stringify(__brimLoop)")).toString().toStdString();
    EXPECT_TRUE(B.Eval(QStringLiteral("brimPlayer.busy()")).toBool());
    EXPECT_TRUE(B.Eval(QStringLiteral("(function () { var a = __brimLoop, top = 0;"
                                      "for (var i = 0; i < a.length && a[i] < 119; i++) { if (a[i] < top - 3) return true;"
                                      "top = Math.max(top, a[i]); } return false; })()"))
                    .toBool())
        << B.Eval(QStringLiteral("JSON.stringify(__brimLoop)")).toString().toStdString();
    ClickCom(QStringLiteral("STOP"));
    ASSERT_TRUE(B.WaitFor(QStringLiteral("!brimPlayer.busy()")));
    const double stoppedAt = State(QStringLiteral("LOOPER"))[QStringLiteral("x")].toDouble();
    B.Eval(QStringLiteral("new Promise(function (r) { var n = 0; (function f() { if (++n > 10) r(1);"
                          "else requestAnimationFrame(f); })(); })"));
    EXPECT_EQ(State(QStringLiteral("LOOPER"))[QStringLiteral("x")].toDouble(), stoppedAt);

    // The hover panel opens over its source and closes when the mouse leaves.
    const QJsonObject hov = Rect(QStringLiteral("HOV"));
    B.MoveMouse(hov[QStringLiteral("x")].toDouble() + 5, hov[QStringLiteral("y")].toDouble() + 5);
    EXPECT_TRUE(B.WaitFor(QStringLiteral("brimPlayer.state('HP').shown && brimPlayer.state('HPC').shown && "
                                         "brimPlayer.state('HPC').o > 0.99")));
    B.MoveMouse(5, 995);
    EXPECT_TRUE(B.WaitFor(QStringLiteral("!brimPlayer.state('HP').shown")));

    // The text input is a real field.
    ClickCom(QStringLiteral("INPUT"));
    B.Type(QStringLiteral("abc"));
    EXPECT_EQ(B.Eval(QStringLiteral("document.querySelector('[data-com-id=\"INPUT\"] .field').value")).toString(),
              QStringLiteral("typedabc"));

    // The push link opens the second page; its back link returns.
    ClickCom(QStringLiteral("NEXT"));
    ASSERT_TRUE(B.WaitFor(QStringLiteral("brimPlayer.currentPage() === '%1' && "
                                         "document.querySelectorAll('.brim-page').length === 1")
                              .arg(BrowserSecondPage)));
    EXPECT_EQ(B.Eval(QStringLiteral("brimPlayer.historyDepth()")).toInt(), 1);
    ASSERT_TRUE(B.WaitFor(QStringLiteral("!document.querySelector('.links-hint')")));
    // Our renderer draws the including panel as the editor shows it, empty:
    // the panel is masked and checked on its own below.
    ExpectPageMatchesRender(2, QRect(20, 140, 300, 200));
    // The panel shows the third page's components in place and runs their
    // interaction: the included button hides the included shape.
    const QJsonObject inc = Rect(QStringLiteral("INC"));
    const QJsonObject ishape = Rect(QStringLiteral("INC/ISHAPE"));
    ASSERT_FALSE(ishape.isEmpty());
    EXPECT_NEAR(ishape[QStringLiteral("x")].toDouble() - inc[QStringLiteral("x")].toDouble(), 150, 0.5);
    EXPECT_NEAR(ishape[QStringLiteral("y")].toDouble() - inc[QStringLiteral("y")].toDouble(), 10, 0.5);
    EXPECT_TRUE(State(QStringLiteral("INC/ISHAPE"))[QStringLiteral("shown")].toBool());
    // The third page includes this page back: that inclusion stops there.
    EXPECT_FALSE(State(QStringLiteral("INC/BACKINC")).isEmpty());
    EXPECT_EQ(B.Eval(QStringLiteral("document.querySelectorAll('[data-com-id^=\"INC/BACKINC/\"]').length")).toInt(), 0);
    ClickCom(QStringLiteral("INC/IBTN"));
    EXPECT_TRUE(B.WaitFor(QStringLiteral("!brimPlayer.state('INC/ISHAPE').shown && !brimPlayer.busy()")));
    EXPECT_EQ(B.Eval(QStringLiteral("getComputedStyle(document.querySelector('[data-com-id=\"INC/ISHAPE\"]')).visibility"))
                  .toString(),
              QStringLiteral("hidden"));
    ClickCom(QStringLiteral("BACK"));
    ASSERT_TRUE(B.WaitFor(QStringLiteral("brimPlayer.currentPage() === '%1' && "
                                         "document.querySelectorAll('.brim-page').length === 1")
                              .arg(BrowserFirstPage)));
    EXPECT_EQ(B.Eval(QStringLiteral("brimPlayer.historyDepth()")).toInt(), 0);
    // The browser's own forward and back buttons follow the same history,
    // and the page tree with them.
    B.Eval(QStringLiteral("history.forward()"));
    ASSERT_TRUE(B.WaitFor(QStringLiteral("brimPlayer.currentPage() === '%1' && brimPlayer.historyDepth() === 1 && "
                                         "document.querySelectorAll('.brim-page').length === 1")
                              .arg(BrowserSecondPage)));
    B.Eval(QStringLiteral("history.back()"));
    ASSERT_TRUE(B.WaitFor(QStringLiteral("brimPlayer.currentPage() === '%1' && brimPlayer.historyDepth() === 0 && "
                                         "document.querySelectorAll('.brim-page').length === 1")
                              .arg(BrowserFirstPage)));
    EXPECT_EQ(B.Eval(QStringLiteral("document.querySelector('.brim-tree li.current').getAttribute('data-page-id')"))
                  .toString(),
              BrowserFirstPage);

    // An address that is not http or https is refused (and logged).
    ClickCom(QStringLiteral("MARKUP"));
    B.WaitFor(QStringLiteral("false"), 300);
    EXPECT_TRUE(B.Eval(QStringLiteral("window.__brimInjected === undefined")).toBool());
    ASSERT_EQ(B.ConsoleErrors.size(), 1) << B.ConsoleErrors.join(u'\n').toStdString();
    EXPECT_TRUE(B.ConsoleErrors.takeFirst().contains(QLatin1String("not http or https")));
    EXPECT_TRUE(B.NetworkRequests.isEmpty()) << B.NetworkRequests.join(u' ').toStdString();
    EXPECT_TRUE(B.ConsoleErrors.isEmpty()) << B.ConsoleErrors.join(u'\n').toStdString();

    // A picture or a page that is not there is shown as missing, and said so.
    B.Eval(QStringLiteral("document.querySelector('[data-com-id=\"ROT\"] .pic').src = 'app/img/none.png'"));
    EXPECT_TRUE(B.WaitFor(QStringLiteral("!!document.querySelector('[data-com-id=\"ROT\"] .brim-missing')")));
    B.Eval(QStringLiteral("brimPlayer.showPage('NO-SUCH-PAGE')"));
    EXPECT_TRUE(B.WaitFor(QStringLiteral("!!document.querySelector('.brim-stage > .page-missing')")));
    EXPECT_EQ(B.Eval(QStringLiteral("brimPlayer.currentPage()")).toString(), BrowserFirstPage);
    B.Eval(QStringLiteral("1")); // collects the console messages
    EXPECT_EQ(B.ConsoleErrors.size(), 2) << B.ConsoleErrors.join(u'\n').toStdString();

    // Opened on an iPhone, the package shows how to install it until the
    // guide's button is pressed.
    ASSERT_TRUE(B.SetUserAgent(QStringLiteral("Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 "
                                              "(KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1")))
        << B.Error.toStdString();
    ASSERT_TRUE(B.Open(QUrl::fromLocalFile(index).toString())) << B.Error.toStdString();
    ASSERT_TRUE(B.WaitFor(QStringLiteral("!!document.querySelector('.brim-ios-guide')")));
    EXPECT_TRUE(B.Eval(QStringLiteral("document.querySelector('.brim-ios-guide').textContent")).toString().contains(
        QLatin1String("Add to Home Screen")));
    const QJsonObject ok = B.Eval(QStringLiteral("(function(){var r=document.querySelector('.brim-ios-guide-close')"
                                                 ".getBoundingClientRect();return {x:r.left+r.width/2,y:r.top+r.height/2};})()"))
                               .toObject();
    B.Click(ok[QStringLiteral("x")].toDouble(), ok[QStringLiteral("y")].toDouble());
    EXPECT_TRUE(B.WaitFor(QStringLiteral("!document.querySelector('.brim-ios-guide')")));
}

TEST_F(HtmlPlayerBrowserTest, TheNotchPhoneShowsItsDeviceAroundThePageAndTheNotchOverIt)
{
    // A new iPhone project of the bezel-less size, exported as brimtool does.
    const QString project = Dir.path() + QStringLiteral("/notch.bl");
    const QString out = Dir.path() + QStringLiteral("/notch-out");
    QString log;
    ASSERT_EQ(Run(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("new"), project, QStringLiteral("--platform"),
                                                 QStringLiteral("mobile"), QStringLiteral("--size"),
                                                 QStringLiteral("375x812")},
                  &log),
              0)
        << log.toStdString();
    ASSERT_EQ(Run(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("export"), QStringLiteral("html"), project,
                                                 QStringLiteral("--out"), out, QStringLiteral("--folder")},
                  &log),
              0)
        << log.toStdString();
    ASSERT_TRUE(B.Start(Chromium, 1000, 1000)) << B.Error.toStdString();
    ASSERT_TRUE(B.Open(QUrl::fromLocalFile(out + QStringLiteral("/notch/index.html")).toString()))
        << B.Error.toStdString();
    ASSERT_TRUE(B.WaitFor(QStringLiteral("window.brimPlayer && !!brimPlayer.currentPage() && "
                                         "document.querySelector('.brim-frame').complete && "
                                         "document.querySelector('.brim-frame-over').complete")))
        << B.Error.toStdString();
    EXPECT_EQ(B.Eval(QStringLiteral("window.config.shell")).toString(), QStringLiteral("iPhone"));
    // The device's pictures are loaded and shown; the page lies in its screen.
    EXPECT_EQ(B.Eval(QStringLiteral("document.querySelector('.brim-frame').naturalWidth")).toInt(), 415);
    EXPECT_FALSE(B.Eval(QStringLiteral("document.querySelector('.brim-frame').hidden")).toBool());
    EXPECT_FALSE(B.Eval(QStringLiteral("document.querySelector('.brim-frame-over').hidden")).toBool());
    EXPECT_EQ(B.Eval(QStringLiteral("brimPlayer.screenOffset()")).toArray(), QJsonArray({20, 18}));

    const QJsonObject r = B.Eval(QStringLiteral("(function(){var r=document.querySelector('.brim-device')"
                                                ".getBoundingClientRect();return {x:r.left,y:r.top,w:r.width,h:r.height};})()"))
                              .toObject();
    const QImage shot = B.Screenshot(r[QStringLiteral("x")].toDouble(), r[QStringLiteral("y")].toDouble(),
                                     r[QStringLiteral("w")].toDouble(), r[QStringLiteral("h")].toDouble())
                            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.size(), QSize(415, 848)) << B.Error.toStdString();
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    shot.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/html-player-notch.png"));
    const QColor page = shot.pixelColor(207, 424);
    EXPECT_GT(page.lightness(), 240) << "the white page";
    EXPECT_LT(shot.pixelColor(207, 22).lightness(), 100) << "the notch lies over the page";
    EXPECT_LT(shot.pixelColor(8, 424).lightness(), 100) << "the device beside the page";
    EXPECT_GT(shot.pixelColor(22, 20).lightness(), 240) << "the page's corner is not covered";

    // The same as our renderer draws the page in that device.
    RenderedProject = project;
    ExpectPageMatchesRender(1, QRect());
    EXPECT_TRUE(B.NetworkRequests.isEmpty()) << B.NetworkRequests.join(u' ').toStdString();
    EXPECT_TRUE(B.ConsoleErrors.isEmpty()) << B.ConsoleErrors.join(u'\n').toStdString();
}

// Link transitions play on phone and tablet pages only, as in the
// program's preview: a web page's pushing link changes the page at once (on
// the next turn), and the new page's load interaction starts right away.
TEST_F(HtmlPlayerBrowserTest, AWebPagesLinkPlaysNoTransition)
{
    const QString out = Dir.path() + QStringLiteral("/web");
    QString log;
    ASSERT_EQ(Run(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("export"), QStringLiteral("html"),
                                                 QStringLiteral(BRIM_TESTS_DIR) +
                                                     QStringLiteral("/pbrimlake/export/fixtures/parity-web.bl"),
                                                 QStringLiteral("--out"), out, QStringLiteral("--folder")},
                  &log),
              0)
        << log.toStdString();
    ASSERT_TRUE(B.Start(Chromium, 1400, 1000)) << B.Error.toStdString();
    ASSERT_TRUE(B.Open(QUrl::fromLocalFile(out + QStringLiteral("/parity-web/index.html")).toString()))
        << B.Error.toStdString();
    ASSERT_TRUE(B.WaitFor(QStringLiteral("window.brimPlayer && !!brimPlayer.currentPage()"))) << B.Error.toStdString();
    B.Eval(QStringLiteral("brimPlayer.useVirtualClock(true)"));
    ClickCom(QStringLiteral("WGO"));
    B.Eval(QStringLiteral("brimPlayer.advance(10)"));
    EXPECT_EQ(B.Eval(QStringLiteral("brimPlayer.currentPage()")).toString(),
              QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000012"));
    EXPECT_FALSE(B.Eval(QStringLiteral("brimPlayer.transitioning()")).toBool());
    EXPECT_EQ(B.Eval(QStringLiteral("document.querySelectorAll('.brim-page').length")).toInt(), 1);
    B.Eval(QStringLiteral("brimPlayer.advance(160)"));
    EXPECT_NEAR(State(QStringLiteral("WARRIVE"))[QStringLiteral("x")].toDouble(), 20 + 75, 0.5);
    EXPECT_TRUE(B.ConsoleErrors.isEmpty()) << B.ConsoleErrors.join(u'\n').toStdString();
}

// The player on its virtual clock with the link-events fixture.
class HtmlPlayerLinkEventsTest : public HtmlPlayerBrowserTest
{
};

// Under a page link only the link's own event acts, as in the program's
// preview: a plain click on a button whose link waits for a right click or a
// double click runs no click interaction; the right click and the double
// click follow their links.
TEST_F(HtmlPlayerLinkEventsTest, UnderALinkAPlainClickRunsNoInteraction)
{
    const QString home = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000071");
    const QString arrived = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000072");
    const QString out = Dir.path() + QStringLiteral("/links");
    QString log;
    ASSERT_EQ(Run(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("export"), QStringLiteral("html"),
                                                 QStringLiteral(BRIM_TESTS_DIR) +
                                                     QStringLiteral("/pbrimlake/export/fixtures/link-events.bl"),
                                                 QStringLiteral("--out"), out, QStringLiteral("--folder")},
                  &log),
              0)
        << log.toStdString();
    ASSERT_TRUE(B.Start(Chromium, 1400, 1000)) << B.Error.toStdString();
    ASSERT_TRUE(B.Open(QUrl::fromLocalFile(out + QStringLiteral("/link-events/index.html")).toString()))
        << B.Error.toStdString();
    ASSERT_TRUE(B.WaitFor(QStringLiteral("window.brimPlayer && brimPlayer.currentPage() === '%1'").arg(home)))
        << B.Error.toStdString();
    B.Eval(QStringLiteral("brimPlayer.useVirtualClock(true)"));
    const double x = State(QStringLiteral("MOVED"))[QStringLiteral("x")].toDouble();
    for (const char *com : {"RC", "DC"}) {
        SCOPED_TRACE(com);
        ClickCom(QLatin1String(com));
        B.Eval(QStringLiteral("brimPlayer.advance(1000)"));
        EXPECT_EQ(State(QStringLiteral("MOVED"))[QStringLiteral("x")].toDouble(), x) << "the click moved the shape";
        EXPECT_EQ(B.Eval(QStringLiteral("brimPlayer.currentPage()")).toString(), home);
    }
    // The link's own event, sent where the button shows.
    const struct
    {
        const char *Com, *Event;
        int Button;
    } follows[] = {{"RC", "contextmenu", 2}, {"DC", "dblclick", 0}};
    for (const auto &f : follows) {
        SCOPED_TRACE(f.Com);
        B.Eval(QStringLiteral("(function(){var e=document.querySelector('[data-com-id=\"%1\"]');"
                              "var r=e.getBoundingClientRect();e.dispatchEvent(new MouseEvent('%2',{bubbles:true,"
                              "cancelable:true,clientX:r.left+r.width/2,clientY:r.top+r.height/2,button:%3}));})()")
                   .arg(QLatin1String(f.Com), QLatin1String(f.Event))
                   .arg(f.Button));
        B.Eval(QStringLiteral("brimPlayer.advance(100)"));
        EXPECT_EQ(B.Eval(QStringLiteral("brimPlayer.currentPage()")).toString(), arrived);
        B.Eval(QStringLiteral("brimPlayer.showPage('%1')").arg(home));
        B.Eval(QStringLiteral("brimPlayer.advance(100)"));
        ASSERT_EQ(B.Eval(QStringLiteral("brimPlayer.currentPage()")).toString(), home);
    }
    EXPECT_EQ(State(QStringLiteral("MOVED"))[QStringLiteral("x")].toDouble(), x);
    EXPECT_TRUE(B.ConsoleErrors.isEmpty()) << B.ConsoleErrors.join(u'\n').toStdString();
}

// The player on its virtual clock with the rejected-commands fixture: six
// buttons whose behaviours each hold a command that cannot act on its
// target (a popup, hover or scroll command aimed at a plain shape).
class HtmlPlayerRejectedCommandTest : public HtmlPlayerBrowserTest
{
protected:
    double X(const QString &AComID) { return State(AComID)[QStringLiteral("x")].toDouble(); }
    bool Busy() { return B.Eval(QStringLiteral("brimPlayer.busy()")).toBool(); }
    void Advance(int AMs) { B.Eval(QStringLiteral("brimPlayer.advance(%1)").arg(AMs)); }
};

// A rejected command stops the start of its behaviour where it stands: the
// targets and commands started before it keep running, the ones after it
// never start, and the run ends when what started has ended (at once when
// nothing started). Later in a sequence it only has no effect; a backwards
// run whose first step it is ends at once.
TEST_F(HtmlPlayerRejectedCommandTest, ARejectedCommandStopsTheStartWhereItStands)
{
    const QString home = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000081");
    const QString out = Dir.path() + QStringLiteral("/rejected");
    QString log;
    ASSERT_EQ(Run(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("export"), QStringLiteral("html"),
                                                 QStringLiteral(BRIM_TESTS_DIR) +
                                                     QStringLiteral("/pbrimlake/export/fixtures/rejected-commands.bl"),
                                                 QStringLiteral("--out"), out, QStringLiteral("--folder")},
                  &log),
              0)
        << log.toStdString();
    ASSERT_TRUE(B.Start(Chromium, 1400, 1000)) << B.Error.toStdString();
    ASSERT_TRUE(B.Open(QUrl::fromLocalFile(out + QStringLiteral("/rejected-commands/index.html")).toString()))
        << B.Error.toStdString();
    ASSERT_TRUE(B.WaitFor(QStringLiteral("window.brimPlayer && brimPlayer.currentPage() === '%1'").arg(home), 60000))
        << B.Error.toStdString();
    B.Eval(QStringLiteral("brimPlayer.useVirtualClock(true)"));
    ASSERT_FALSE(Busy());

    // Each button N moves the shapes SN and ON by 100 in 400 ms, after the
    // start's 10 ms, as far as its behaviour runs.
    const struct
    {
        const char *Name;
        int Button;
        double ShapeBy, OtherBy;
    } cases[] = {
        {"rejected target after a started one, in parallel", 1, 0, 100},
        {"move before the rejected command of the same target", 2, 100, 0},
        {"rejected command opens the first target, in parallel", 3, 0, 0},
        {"rejected first target of a sequence", 4, 0, 0},
        {"rejected later target of a sequence only has no effect", 5, 0, 100},
        {"forwards: the move, then the rejected command only has no effect", 6, 100, 100},
        {"backwards: the rejected command comes first", 6, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString shape = QStringLiteral("S%1").arg(c.Button);
        const QString other = QStringLiteral("O%1").arg(c.Button);
        const double shapeX = X(shape);
        const double otherX = X(other);
        ClickCom(QStringLiteral("B%1").arg(c.Button));
        Advance(10);
        const bool running = c.ShapeBy != 0 || c.OtherBy != 0;
        EXPECT_EQ(Busy(), running) << (running ? "the run ended before its moves" : "the run waits for nothing");
        Advance(200);
        EXPECT_EQ(Busy(), running);
        Advance(500);
        EXPECT_NEAR(X(shape), shapeX + c.ShapeBy, 0.001);
        EXPECT_NEAR(X(other), otherX + c.OtherBy, 0.001);
        EXPECT_FALSE(Busy()) << "the run ends once what started has ended";
    }
}

} // namespace
