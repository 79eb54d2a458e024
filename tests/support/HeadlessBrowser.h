#pragma once
// Debian's chromium, headless, driven over its DevTools pipe (file
// descriptors 3 and 4, NUL-separated JSON). One page, real input events,
// script evaluation, screenshots, and a record of every network request and
// console error. Offline: every request that is not file:// or data: is
// recorded as a network use.
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class THeadlessBrowser
{
public:
    // Empty when chromium is not installed.
    static QString FindChromium();

    THeadlessBrowser() = default;
    ~THeadlessBrowser();
    THeadlessBrowser(const THeadlessBrowser &) = delete;
    THeadlessBrowser &operator=(const THeadlessBrowser &) = delete;

    // Starts the browser with one page of the given size; false with Error
    // set. The network is off unless AOnline (then only what the page asks
    // for is fetched, and still recorded).
    bool Start(const QString &AChromium, int AWidth, int AHeight, bool AOnline = false);
    // Opens the URL and waits for its load event.
    bool Open(const QString &AUrl);
    // The value of a script expression (promises awaited); Null on error.
    QJsonValue Eval(const QString &AExpression);
    // Evaluates until the expression is true, up to ATimeoutMs.
    bool WaitFor(const QString &AExpression, int ATimeoutMs = 10000);
    void Click(double AX, double AY);
    void MoveMouse(double AX, double AY);
    // The browser's user agent for the pages opened after this.
    bool SetUserAgent(const QString &AAgent);
    // The left button alone, for presses held over time.
    void Press(double AX, double AY, bool ADown);
    // One turn of the wheel at a point: a positive delta scrolls down.
    void Wheel(double AX, double AY, double ADeltaY);
    void Type(const QString &AText);
    QImage Screenshot(double AX, double AY, double AW, double AH);
    // The screenshot of the element the selector finds first (null when none).
    QImage ScreenshotOf(const QString &ASelector);

    QStringList NetworkRequests; // anything not file:// or data:
    QStringList ConsoleErrors;
    QString Error;

private:
    QJsonObject Call(const QString &AMethod, const QJsonObject &AParams, bool ASession = true, int ATimeoutMs = 10000);
    bool ReadMessage(QJsonObject &AMessage, int ATimeoutMs);
    void Dispatch(const QJsonObject &AEvent);
    bool WaitEvent(const QString &AMethod, int ATimeoutMs);

    bool FButtonDown = false;
    QProcess FProcess;
    QTemporaryDir FProfile;
    int FToBrowser = -1;
    int FFromBrowser = -1;
    int FNextID = 1;
    QString FSession;
    QByteArray FBuffer;
    QList<QJsonObject> FEvents;
};
