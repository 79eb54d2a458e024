#pragma once
// Automatic error reports: the failing operation, a data source text and the
// stack text are logged, kept in the "reports" folder beside the logs, and
// posted to the error-report address of the service. Nothing is posted while
// the address is empty (before the main window's start-up set it).
#include <QString>

class QObject;

class TBrimLogger
{
public:
    TBrimLogger() = delete;

    static void SetURL(const QString &URL);
    static QString URL();
    // Never raises: every failure inside is swallowed.
    static void Submit(const QString &Module, const QString &DataSource);
    static void Submit(const QString &Module);
    static void PostReport(const QString &Module, const QString &DataSource, const QString &ErrorText);
    // The object whose end cancels reports still running (the main window).
    static void SetRequestOwner(QObject *AOwner);
};

// The client version every report and request names.
QString BrimClientVersion();
// The stack of the calling thread, one frame a line (address, function and
// offset), without this function's own frame.
QString CaptureStackText();
// "(width,height)" of the primary screen.
QString ScreenSizeText();
// "Chinese" for the Chinese interface, otherwise "English".
QString ReportLanguageText();
// The folder that keeps the reports (private to the user).
QString ErrorReportDir();
