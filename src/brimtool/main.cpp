// brimtool: headless command-line access to the project libraries.
#include "BrimToolProject.h"
#include "assets/icons/UIconManager.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "talvik/TalvikTimeZone.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

// Sets up what the commands have in common, then hands the rest of the arguments to the one named
// first. The command's answer becomes the exit code.
int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    // Drawing pages needs the widget classes, never a display.
    const bool render = argc > 1 && (std::strcmp(argv[1], "render") == 0 || std::strcmp(argv[1], "play") == 0 ||
                                       std::strcmp(argv[1], "export") == 0 ||
                                       std::strcmp(argv[1], "flowchart") == 0);
    // Has to be set before the application object is made, because QApplication picks its platform
    // plugin while being constructed. A value already in the environment is respected.
    if (render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The other commands get a plain QCoreApplication, which loads no platform plugin.
    std::unique_ptr<QCoreApplication> appHolder(render ? new QApplication(argc, argv)
                                                       : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("brimtool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRIM_VERSION));
    RegisterBasicComponents();
    RegisterWebComponents();
    RegisterDataComponents();
    // The page worker draws its screenshots through the export path.
    RegisterPageSnapshots();
    // The icon manager goes before the application object.
    struct TFreeIconsAtExit
    {
        // Locals are destroyed in reverse order, so this runs before appHolder releases the
        // application, whichever return is taken. Keep freeIcons declared after appHolder.
        ~TFreeIconsAtExit() { TIconManager::FreeInstance(); }
    } freeIcons;

    // Both streams buffer their text and flush it when they are destroyed at the end of main.
    // Leaving through exit() instead of a return would skip that and lose output.
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Taken from Qt rather than from argv; the first entry is the program name and is dropped.
    QStringList args = QCoreApplication::arguments().mid(1);
    // Asking for help and giving no arguments print the same text, but the latter counts as misuse
    // and answers 2.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << "usage: brimtool new FILE.bl [--platform P] [--size WxH]\n"
               "       brimtool info FILE.bl\n"
               "       brimtool roundtrip FILE.bl OUT.bl\n"
               "       brimtool upgrade FILE.bl OUT.bl\n"
               "       brimtool render FILE.bl --page N [--zoom Z] [--shell NAME] --out PAGE.png\n"
               "       brimtool play FILE.bl --page N --com ID [--event TYPE] --at T1,T2,... --out DIR [--zoom Z]\n"
               "       brimtool export images FILE.bl --out DIR [--scale S] [--jpg Q] [--overwrite]\n"
               "       brimtool flowchart FILE.bl --out F.png [--scale S] [--width W] [--no-shell] [--no-hidden]\n"
               "       brimtool export app FILE.bl --out DIR [--kind linux|win|mac] [--runtime PROGRAM]\n"
               "       brimtool export html FILE.bl --out DIR [--folder]\n"
               "       brimtool export tree FILE.bl --kind text|csv|html|md|xml|tree|mindmap --out FILE "
               "[--no-hidden]\n";
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        out << "brimtool " << BRIM_VERSION << '\n';
        return 0;
    }
    // Removes the command name, so that a command counts only its own arguments: for "info a.bl"
    // one is left, which is what BrimToolInfo asks for.
    const QString command = args.takeFirst();
    if (command == QLatin1String("new"))
        return BrimToolNew(args, out, err);
    if (command == QLatin1String("info"))
        return BrimToolInfo(args, out, err);
    if (command == QLatin1String("roundtrip"))
        return BrimToolRoundtrip(args, out, err);
    if (command == QLatin1String("upgrade"))
        return BrimToolUpgrade(args, out, err);
    if (command == QLatin1String("render"))
        return BrimToolRender(args, out, err);
    if (command == QLatin1String("play"))
        return BrimToolPlay(args, out, err);
    if (command == QLatin1String("flowchart"))
        return BrimToolFlowChart(args, out, err);
    if (command == QLatin1String("export"))
        return BrimToolExport(args, out, err);
    // Answers 2, the same code the commands use for wrong arguments.
    err << "brimtool: unknown command '" << command << "'\n";
    return 2;
}
