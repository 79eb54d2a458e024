/*
 * Builds automatic error reports and hands each one on in a fixed order: log, file on disk, then a
 * form post to the service. Submit captures the stack of its caller and passes it to PostReport,
 * which does all three. The post address and the owner of running requests are shared by the whole
 * process and set separately from the reports. The helpers for version, stack, screen and language
 * also serve the report of the feedback dialog.
 */
#include "UBrimLoggers.h"

#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "platform/PlatformPaths.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"
#include "libs/vxlib/USysUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <boost/stacktrace.hpp>
#include <dlfcn.h>

namespace {
QString g_ReportURL;
// Turns null by itself when the owner is destroyed, so a later report starts without an owner
// rather than with a dangling one.
QPointer<QObject> g_RequestOwner;
} // namespace

QString BrimClientVersion() { return GetServiceSettings().ClientVersion; }

QString CaptureStackText()
{
    QStringList lines;
    // Skips one frame, this function's own, and takes at most 64, which bounds the text after a
    // deep recursion.
    const boost::stacktrace::stacktrace trace(1, 64);
    int index = 0;
    for (const boost::stacktrace::frame &frame : trace) {
        const void *address = frame.address();
        QString name = QString::fromStdString(frame.name());
        qint64 offset = 0;
        Dl_info info{};
        // The offset counts from the start of the symbol dladdr finds: address 0x1050 in a
        // function at 0x1000 ends the line with "+ 0x50". It stays 0 when no symbol is found.
        if (dladdr(address, &info) && info.dli_saddr)
            offset = qint64(reinterpret_cast<const char *>(address) - static_cast<const char *>(info.dli_saddr));
        if (name.isEmpty())
            name = QStringLiteral("??");
        lines << QStringLiteral("[%1] 0x%2 %3 + 0x%4")
                     .arg(index++)
                     .arg(quintptr(address), 0, 16)
                     .arg(name)
                     .arg(offset, 0, 16);
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString ScreenSizeText()
{
    // A default QSize is -1 by -1, so without a GUI application or a screen the text is "(-1,-1)".
    QSize size;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *screen = QGuiApplication::primaryScreen())
            size = screen->size();
    return QStringLiteral("(%1,%2)").arg(size.width()).arg(size.height());
}

QString ReportLanguageText()
{
    return LanguageManager->CurrentLocale() == mslChinese ? QStringLiteral("Chinese") : QStringLiteral("English");
}

QString ErrorReportDir()
{
    QString logs = GetLogDirectory();
    if (logs.isEmpty())
        logs = QDir::tempPath();
    // Still holds the "..": a log folder /data/logs gives /data/logs/../reports, which PostReport
    // cleans to /data/reports before use.
    return QDir(logs).absoluteFilePath(QStringLiteral("../reports"));
}

void TBrimLogger::SetURL(const QString &URL) { g_ReportURL = URL; }

QString TBrimLogger::URL() { return g_ReportURL; }

void TBrimLogger::SetRequestOwner(QObject *AOwner) { g_RequestOwner = AOwner; }

void TBrimLogger::Submit(const QString &Module, const QString &DataSource)
{
    // The capture is inside the try as well, so a failure while walking the stack does not reach a
    // caller that is already dealing with an error.
    try {
        PostReport(Module, DataSource, CaptureStackText());
    } catch (...) {
    }
}

void TBrimLogger::Submit(const QString &Module) { Submit(Module, QString()); }

void TBrimLogger::PostReport(const QString &Module, const QString &DataSource, const QString &ErrorText)
{
    try {
        TLogger::GetInstance()->Error(QStringLiteral("Error report ") + Module + QStringLiteral(": ") + DataSource);
        // Kept locally first, so a report survives without a network.
        const QString dir = QDir::cleanPath(ErrorReportDir());
        // Without the folder only the file is left out; the post below still goes ahead.
        if (brim::platform::MakePrivateDir(dir)) {
            // The time comes first, so names sort by age; the random tail keeps two reports of the
            // same millisecond from sharing a file.
            const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
                                 QLatin1Char('-') + RandomString(4) + QStringLiteral(".txt");
            const QString text = QStringLiteral("module: ") + Module + QStringLiteral("\r\ndataSource: ") +
                                 DataSource + QStringLiteral("\r\nerror:\r\n") + ErrorText + QStringLiteral("\r\n");
            WriteFileAtomic(dir + QLatin1Char('/') + name, text.toUtf8());
        }
        if (g_ReportURL.isEmpty())
            return;
        const QString version = BrimClientVersion();
        auto *request = new THttpRequest(g_ReportURL);
        request->SetMethod(HmPOST);
        request->SetBodyType(btFormData);
        request->AddFormHeader(QStringLiteral("version"), version, FhText);
        request->AddFormHeader(QStringLiteral("module"), Module, FhText);
        request->AddFormHeader(QStringLiteral("dataSource"), DataSource, FhText);
        request->AddParameter(QStringLiteral("clientversion"), version);
        // A report from before sign-in simply has no Email part.
        if (TUserManager::HasInstance() && TUserManager::I().CurrentUser())
            request->AddFormHeader(QStringLiteral("Email"), TUserManager::I().CurrentUser()->Email(), FhText);
        request->AddFormHeader(QStringLiteral("version-display"), version, FhText);
        request->AddFormHeader(QStringLiteral("screenSize"), ScreenSizeText(), FhText);
        request->AddFormHeader(QStringLiteral("language"), ReportLanguageText(), FhText);
        request->AddFormHeader(QStringLiteral("error"), ErrorText, FhText);
        request->AddFormHeader(QStringLiteral("system"), GetOSInfo(), FhText);
        if (g_RequestOwner)
            request->AddFreeNotifySelf(g_RequestOwner);
        request->Start();
    } catch (...) {
    }
}
