// brimservice: the web service the desktop application signs in to.
#include "ServiceApp.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brimservice"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return brimservice::RunCommandLine(args);
}
