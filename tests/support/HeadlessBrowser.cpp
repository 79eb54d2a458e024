/*
 * Runs chromium as a child process and exchanges JSON messages with it over two pipes. Start has
 * to succeed first: it launches the browser, opens a page and attaches to it, and the session it
 * gets goes into the later page calls. The public actions build parameters for Call, which writes
 * a numbered request and reads until the answer with that number arrives. Events arriving
 * meanwhile pass through Dispatch into the public lists and FEvents, where WaitEvent looks for
 * them. The pipe is read only while Call or WaitEvent runs, so the lists do not grow between
 * calls.
 */
#include "support/HeadlessBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

QString THeadlessBrowser::FindChromium()
{
    // The variable wins over the search and is returned as it stands; a wrong path shows up only
    // when Start fails to launch it.
    const QString fromEnv = qEnvironmentVariable("BRIM_CHROMIUM");
    if (!fromEnv.isEmpty())
        return fromEnv;
    for (const char *name : {"chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

THeadlessBrowser::~THeadlessBrowser()
{
    // Closing the pipe ends first tells the browser that nobody drives it any more. The process
    // must then be gone before the members are destroyed, because FProfile removes the folder the
    // browser writes to.
    if (FToBrowser >= 0)
        ::close(FToBrowser);
    if (FFromBrowser >= 0)
        ::close(FFromBrowser);
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.terminate();
        // Five seconds for an orderly exit, then a kill, so a hanging browser cannot block the
        // test program for good.
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
}

bool THeadlessBrowser::Start(const QString &AChromium, int AWidth, int AHeight, bool AOnline)
{
    int toBrowser[2];
    int fromBrowser[2];
    // O_CLOEXEC keeps this process's ends out of the browser. If it inherited the write end of its
    // own input, it would never see end of file when the destructor closes FToBrowser.
    if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0) {
        Error = QStringLiteral("no pipe");
        return false;
    }
    const int childIn = toBrowser[0];
    const int childOut = fromBrowser[1];
    // The modifier runs in the child between fork and exec. The copies made by dup2 do not carry
    // the close-on-exec flag, so descriptors 3 and 4 survive into the browser while the originals
    // and the high copies close by themselves.
    FProcess.setChildProcessModifier([childIn, childOut] {
        // Out of the way first, so that neither lands on the other's number.
        const int in = ::fcntl(childIn, F_DUPFD_CLOEXEC, 10);
        // Were childOut number 3, for example, a direct dup2 of the input onto 3 would close it
        // before it could be copied to 4. Copies numbered 10 or higher cannot collide that way.
        const int out = ::fcntl(childOut, F_DUPFD_CLOEXEC, 10);
        ::dup2(in, 3);
        ::dup2(out, 4);
    });
    // The browser's own temporary files stay in its profile folder.
    QDir().mkpath(FProfile.path() + QStringLiteral("/tmp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), FProfile.path() + QStringLiteral("/tmp"));
    FProcess.setProcessEnvironment(env);
    // The browser's error output appears among the test's own, while its standard output is
    // dropped; the protocol uses neither.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    // The pipe option makes the browser read commands from descriptor 3 and answer on 4. The fixed
    // scale factor and colour profile keep screenshots from depending on the machine's display,
    // and the profile folder keeps runs apart.
    const QStringList args{QStringLiteral("--headless"),
                           QStringLiteral("--no-sandbox"),
                           QStringLiteral("--disable-gpu"),
                           QStringLiteral("--disable-dev-shm-usage"),
                           QStringLiteral("--no-first-run"),
                           QStringLiteral("--no-default-browser-check"),
                           QStringLiteral("--disable-background-networking"),
                           QStringLiteral("--disable-component-update"),
                           QStringLiteral("--disable-sync"),
                           QStringLiteral("--disable-extensions"),
                           QStringLiteral("--hide-scrollbars"),
                           QStringLiteral("--force-device-scale-factor=1"),
                           QStringLiteral("--force-color-profile=srgb"),
                           QStringLiteral("--remote-debugging-pipe"),
                           QStringLiteral("--user-data-dir=") + FProfile.path(),
                           QStringLiteral("--window-size=%1,%2").arg(AWidth).arg(AHeight),
                           QStringLiteral("about:blank")};
    FProcess.start(AChromium, args);
    const bool started = FProcess.waitForStarted(10000);
    ::close(childIn);
    ::close(childOut);
    // The child's ends were closed here just above; otherwise this process would hold the write
    // end itself and a read would never report end of file after the browser exits.
    FToBrowser = toBrowser[1];
    FFromBrowser = fromBrowser[0];
    if (!started) {
        Error = QStringLiteral("chromium did not start: ") + FProcess.errorString();
        return false;
    }
    // Sent without a session, since it addresses the browser and not a page. As the first call it
    // also waits for the browser to come up, hence the longer limit of 60 seconds.
    const QJsonObject created = Call(QStringLiteral("Target.createTarget"),
                                     QJsonObject{{QStringLiteral("url"), QStringLiteral("about:blank")}}, false, 60000);
    const QString target = created.value(QStringLiteral("targetId")).toString();
    if (target.isEmpty()) {
        Error = QStringLiteral("no page: ") + Error;
        return false;
    }
    // With flatten, page messages travel over the same pipe and are told apart by a sessionId
    // beside the method, which is what Call adds.
    const QJsonObject attached =
        Call(QStringLiteral("Target.attachToTarget"),
             QJsonObject{{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}}, false);
    FSession = attached.value(QStringLiteral("sessionId")).toString();
    // An error reply yields an empty result and so an empty session; Call has put the reason into
    // Error by then.
    if (FSession.isEmpty())
        return false;
    // The browser reports events only for enabled domains: Page gives the load event Open waits
    // for, Runtime the console messages and exceptions, Network the requests.
    Call(QStringLiteral("Page.enable"), {});
    Call(QStringLiteral("Runtime.enable"), {});
    Call(QStringLiteral("Network.enable"), {});
    // Fixes the page area itself to the requested size, with one image pixel for each CSS pixel.
    Call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
         QJsonObject{{QStringLiteral("width"), AWidth},
                     {QStringLiteral("height"), AHeight},
                     {QStringLiteral("deviceScaleFactor"), 1},
                     {QStringLiteral("mobile"), false}});
    // The package must work with the network off.
    Call(QStringLiteral("Network.emulateNetworkConditions"),
         QJsonObject{{QStringLiteral("offline"), !AOnline},
                     {QStringLiteral("latency"), 0},
                     {QStringLiteral("downloadThroughput"), -1},
                     {QStringLiteral("uploadThroughput"), -1}});
    // The replies of the setup calls are not looked at one by one; a failure in any of them has
    // left its text in Error.
    return Error.isEmpty();
}

bool THeadlessBrowser::Open(const QString &AUrl)
{
    // Must come before the navigation: a load event kept from the previous page would satisfy
    // WaitEvent at once. The new one may arrive while Call still waits for its answer, and is then
    // found in FEvents.
    FEvents.clear();
    Call(QStringLiteral("Page.navigate"), QJsonObject{{QStringLiteral("url"), AUrl}});
    return WaitEvent(QStringLiteral("Page.loadEventFired"), 30000);
}

QJsonValue THeadlessBrowser::Eval(const QString &AExpression)
{
    // Objects and arrays come back as plain JSON instead of remote handles, and a promise is
    // replaced by what it resolves to.
    const QJsonObject r = Call(QStringLiteral("Runtime.evaluate"),
                               QJsonObject{{QStringLiteral("expression"), AExpression},
                                           {QStringLiteral("returnByValue"), true},
                                           {QStringLiteral("awaitPromise"), true}});
    if (r.contains(QStringLiteral("exceptionDetails"))) {
        Error = QString::fromUtf8(QJsonDocument(r.value(QStringLiteral("exceptionDetails")).toObject()).toJson());
        return QJsonValue();
    }
    // A script that yields undefined has no value here, so the result is QJsonValue::Undefined and
    // not Null.
    return r.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}

// The expression has to yield a real boolean: toBool gives false for 1 or a non-empty string. It
// is evaluated at least once even with a limit of 0, and the clock is read only after a full
// round, so a slow evaluation can overrun the limit.
bool THeadlessBrowser::WaitFor(const QString &AExpression, int ATimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (Eval(AExpression).toBool())
            return true;
        // Let the page run a little between checks.
        Eval(QStringLiteral("new Promise(function (r) { requestAnimationFrame(function () { r(true); }); })"));
    } while (timer.elapsed() < ATimeoutMs);
    return false;
}

void THeadlessBrowser::Click(double AX, double AY)
{
    // The pointer arrives first, so that the page sees hover before the press, as with a real
    // mouse.
    MoveMouse(AX, AY);
    for (const char *type : {"mousePressed", "mouseReleased"})
        Call(QStringLiteral("Input.dispatchMouseEvent"), QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                                                                     {QStringLiteral("x"), AX},
                                                                     {QStringLiteral("y"), AY},
                                                                     {QStringLiteral("button"), QStringLiteral("left")},
                                                                     {QStringLiteral("clickCount"), 1}});
}

bool THeadlessBrowser::SetUserAgent(const QString &AAgent)
{
    // Clears what earlier calls left, so that the result speaks of this call alone.
    Error.clear();
    Call(QStringLiteral("Emulation.setUserAgentOverride"), QJsonObject{{QStringLiteral("userAgent"), AAgent}});
    return Error.isEmpty();
}

void THeadlessBrowser::Press(double AX, double AY, bool ADown)
{
    // Remembered for MoveMouse, which reports moves as a drag until Press is called with ADown
    // false.
    FButtonDown = ADown;
    Call(QStringLiteral("Input.dispatchMouseEvent"),
         QJsonObject{{QStringLiteral("type"), ADown ? QStringLiteral("mousePressed") : QStringLiteral("mouseReleased")},
                     {QStringLiteral("x"), AX},
                     {QStringLiteral("y"), AY},
                     {QStringLiteral("button"), QStringLiteral("left")},
                     {QStringLiteral("clickCount"), 1}});
}

void THeadlessBrowser::MoveMouse(double AX, double AY)
{
    QJsonObject move{{QStringLiteral("type"), QStringLiteral("mouseMoved")}, {QStringLiteral("x"), AX}, {QStringLiteral("y"), AY}};
    // A move while the button is held is a drag.
    if (FButtonDown) {
        move[QStringLiteral("button")] = QStringLiteral("left");
        // A bit mask of the held buttons, in which 1 is the left one.
        move[QStringLiteral("buttons")] = 1;
    }
    Call(QStringLiteral("Input.dispatchMouseEvent"), move);
}

void THeadlessBrowser::Wheel(double AX, double AY, double ADeltaY)
{
    MoveMouse(AX, AY);
    Call(QStringLiteral("Input.dispatchMouseEvent"), QJsonObject{{QStringLiteral("type"), QStringLiteral("mouseWheel")},
                                                                 {QStringLiteral("x"), AX},
                                                                 {QStringLiteral("y"), AY},
                                                                 {QStringLiteral("deltaX"), 0},
                                                                 {QStringLiteral("deltaY"), ADeltaY}});
}

// The text goes into the focused element in one piece and without key events, so the element needs
// focus first and key handlers do not run.
void THeadlessBrowser::Type(const QString &AText)
{
    Call(QStringLiteral("Input.insertText"), QJsonObject{{QStringLiteral("text"), AText}});
}

QImage THeadlessBrowser::Screenshot(double AX, double AY, double AW, double AH)
{
    const QJsonObject r = Call(QStringLiteral("Page.captureScreenshot"),
                               QJsonObject{{QStringLiteral("format"), QStringLiteral("png")},
                                           {QStringLiteral("clip"), QJsonObject{{QStringLiteral("x"), AX},
                                                                                {QStringLiteral("y"), AY},
                                                                                {QStringLiteral("width"), AW},
                                                                                {QStringLiteral("height"), AH},
                                                                                {QStringLiteral("scale"), 1}}}});
    // A failed call has no data, which decodes to no bytes and gives a null image.
    return QImage::fromData(QByteArray::fromBase64(r.value(QStringLiteral("data")).toString().toLatin1()), "PNG");
}

QImage THeadlessBrowser::ScreenshotOf(const QString &ASelector)
{
    // The selector is quoted for the script by writing it as a one-element JSON array and cutting
    // off the brackets: a[b="c"] becomes ["a[b=\"c\"]"] and then "a[b=\"c\"]", a valid string
    // literal whatever quotes it contains.
    const QJsonObject r = Eval(QStringLiteral("(function(){var e=document.querySelector(%1);if(!e)return null;"
                                              "var r=e.getBoundingClientRect();return {x:r.left,y:r.top,w:r.width,h:r.height};})()")
                                   .arg(QString::fromUtf8(QJsonDocument(QJsonArray{ASelector}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)))
                              .toObject();
    if (r.isEmpty())
        return QImage();
    return Screenshot(r.value(QStringLiteral("x")).toDouble(), r.value(QStringLiteral("y")).toDouble(),
                      r.value(QStringLiteral("w")).toDouble(), r.value(QStringLiteral("h")).toDouble());
}

// Sends one request and returns the result of its answer. An empty object can be a failure or
// simply a method without results, so Error tells them apart. Before Start has made the pipes it
// returns empty without setting Error.
QJsonObject THeadlessBrowser::Call(const QString &AMethod, const QJsonObject &AParams, bool ASession, int ATimeoutMs)
{
    if (FToBrowser < 0)
        return {};
    const int id = FNextID++;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), AMethod}, {QStringLiteral("params"), AParams}};
    if (ASession && !FSession.isEmpty())
        message[QStringLiteral("sessionId")] = FSession;
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    qsizetype done = 0;
    // A pipe may take only part of a long message, so writing goes on from where it stopped; a
    // signal merely repeats the attempt.
    while (done < bytes.size()) {
        const ssize_t n = ::write(FToBrowser, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Error = QStringLiteral("the browser closed its pipe");
            return {};
        }
        done += n;
    }
    QElapsedTimer timer;
    timer.start();
    QJsonObject reply;
    while (timer.elapsed() < ATimeoutMs) {
        if (!ReadMessage(reply, static_cast<int>(ATimeoutMs - timer.elapsed())))
            break;
        // Events carry no id and read as 0 here, which matches no request because FNextID starts
        // at 1.
        if (reply.value(QStringLiteral("id")).toInt() == id) {
            if (reply.contains(QStringLiteral("error")))
                Error = AMethod + QStringLiteral(": ") +
                        reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
            return reply.value(QStringLiteral("result")).toObject();
        }
        // What has neither this id nor a method is the late answer to a call that gave up earlier,
        // and is dropped.
        if (reply.contains(QStringLiteral("method")))
            Dispatch(reply);
    }
    // Reached when the time is up and also when the pipe fails or closes while waiting.
    Error = AMethod + QStringLiteral(": no answer");
    return {};
}

// Takes one message from the pipe, waiting at most ATimeoutMs. A complete message already in the
// buffer is returned even when no time is left.
bool THeadlessBrowser::ReadMessage(QJsonObject &AMessage, int ATimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // One read can bring several messages or a piece of one. With two whole messages and the
        // start of a third buffered, two calls return at once and the piece stays until its end
        // arrives.
        const qsizetype end = FBuffer.indexOf('\0');
        if (end >= 0) {
            AMessage = QJsonDocument::fromJson(FBuffer.left(end)).object();
            FBuffer.remove(0, end + 1);
            return true;
        }
        const int left = ATimeoutMs - static_cast<int>(timer.elapsed());
        if (left <= 0)
            return false;
        // The test's own event loop keeps running meanwhile: the page may ask
        // a server that lives in the test program.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd pfd{FFromBrowser, POLLIN, 0};
        // Waits 10 ms at most, so that the event loop above gets its turn again soon.
        const int ready = ::poll(&pfd, 1, std::min(left, 10));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;
        if (ready < 0)
            return false;
        char chunk[65536];
        const ssize_t n = ::read(FFromBrowser, chunk, sizeof chunk);
        // Zero bytes after a successful poll mean that the browser has closed its end.
        if (n <= 0)
            return false;
        FBuffer.append(chunk, n);
    }
}

void THeadlessBrowser::Dispatch(const QJsonObject &AEvent)
{
    const QString method = AEvent.value(QStringLiteral("method")).toString();
    const QJsonObject params = AEvent.value(QStringLiteral("params")).toObject();
    if (method == QLatin1String("Network.requestWillBeSent")) {
        const QString url = params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString();
        // The event is sent when the page makes the request, so it counts even if the offline
        // setting then makes it fail.
        if (!url.startsWith(QLatin1String("file:")) && !url.startsWith(QLatin1String("data:")))
            NetworkRequests << url;
    } else if (method == QLatin1String("Runtime.consoleAPICalled") &&
               params.value(QStringLiteral("type")).toString() == QLatin1String("error")) {
        QStringList parts;
        // Only arguments with a plain value give text; an object logged without one adds an empty
        // part.
        for (const QJsonValue &a : params.value(QStringLiteral("args")).toArray())
            parts << a.toObject().value(QStringLiteral("value")).toVariant().toString();
        ConsoleErrors << parts.join(u' ');
    } else if (method == QLatin1String("Runtime.exceptionThrown")) {
        ConsoleErrors << params.value(QStringLiteral("exceptionDetails")).toObject().value(QStringLiteral("text")).toString();
    }
    // Every event is kept, not just the kinds handled above, until the next Open clears the list.
    FEvents << AEvent;
}

bool THeadlessBrowser::WaitEvent(const QString &AMethod, int ATimeoutMs)
{
    // The event may have come in during an earlier Call. It is not removed when found, so a second
    // wait for the same method succeeds at once until Open clears FEvents.
    for (const QJsonObject &e : FEvents)
        if (e.value(QStringLiteral("method")).toString() == AMethod)
            return true;
    QElapsedTimer timer;
    timer.start();
    QJsonObject message;
    while (timer.elapsed() < ATimeoutMs) {
        if (!ReadMessage(message, static_cast<int>(ATimeoutMs - timer.elapsed())))
            return false;
        if (message.contains(QStringLiteral("method"))) {
            Dispatch(message);
            if (message.value(QStringLiteral("method")).toString() == AMethod)
                return true;
        }
    }
    return false;
}
