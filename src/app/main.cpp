// The Brimlake desktop application.
#include "pcommon/language/UBrimLanguage.h"
#include "platform/PlatformPaths.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikFonts.h"
#include "talvik/TalvikLogger.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Answer --version without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("Brimlake %s\n", BRIM_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brimlake"));
    QApplication::setApplicationVersion(QStringLiteral(BRIM_VERSION));

    // Logging before anything else can fail, so that everything after it can
    // be traced. The user data folder and its "logs" folder are private.
    const QString logsDir = GetUserDataDir() + QStringLiteral("/logs");
    brim::platform::MakePrivateDir(GetUserDataDir());
    brim::platform::MakePrivateDir(logsDir);
    SetLogDirectory(logsDir);
    SetDefaultLevel(TLevel::Info());
    SetProcessId(qint32(::getpid()));
    GetFontManager()->Load();
    TLogger::GetInstance()->Info(QStringLiteral("application start."));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("Project file to open."));
    parser.process(app);

    // Every window reads its texts from the loaded language: without one the
    // program cannot go on (the failure has been shown already).
    if (!LanguageManager->LoadDefaultLanguage()) {
        TLogger::GetInstance()->Error(QStringLiteral("load default language error."));
        return 1;
    }
    return 0;
}
