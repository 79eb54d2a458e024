// brimtool: headless command-line access to the project libraries.
#include <QCoreApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brimtool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRIM_VERSION));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Subcommand to run."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        std::fprintf(stderr, "brimtool: no command given (try --help)\n");
        return 2;
    }
    std::fprintf(stderr, "brimtool: unknown command '%s'\n", qPrintable(args.first()));
    return 2;
}
