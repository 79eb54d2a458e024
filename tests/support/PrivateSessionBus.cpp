#include "support/PrivateSessionBus.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>

namespace brim::test {

TPrivateSessionBus::TPrivateSessionBus()
{
    if (!FDir.isValid()) {
        FFailure = QStringLiteral("no temporary folder");
        return;
    }
    // Our own configuration: no service files, nothing started on demand.
    const QString config = FDir.filePath(QStringLiteral("bus.conf"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        FFailure = f.errorString();
        return;
    }
    f.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n")
                .arg(FDir.path())
                .toUtf8());
    // Closing writes out the buffered configuration, which the daemon reads as soon as it starts.
    f.close();
    FDaemon.setProgram(QStringLiteral("dbus-daemon"));
    // Without a fork the daemon stays our direct child, so state() and terminate() act on the
    // daemon itself. The address goes to descriptor 1, the standard output read below.
    FDaemon.setArguments({QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                          QStringLiteral("--config-file=") + config});
    FDaemon.start();
    if (!FDaemon.waitForStarted(30000)) {
        FFailure = QStringLiteral("dbus-daemon did not start: ") + FDaemon.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    QByteArray line;
    const QDeadlineTimer deadline(30000);
    // The line may come in pieces, so output is gathered until a line end. A daemon that exits
    // early ends the loop before the 30 seconds are over.
    while (!line.contains('\n') && !deadline.hasExpired() && FDaemon.state() == QProcess::Running) {
        FDaemon.waitForReadyRead(1000);
        line += FDaemon.readAllStandardOutput();
    }
    FAddress = QString::fromUtf8(line).trimmed();
    if (FAddress.isEmpty())
        FFailure = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(FDaemon.readAllStandardError());
}

TPrivateSessionBus::~TPrivateSessionBus()
{
    // The daemon has to be gone before FDir, destroyed after this body, removes the folder with
    // its socket.
    if (FDaemon.state() != QProcess::NotRunning) {
        FDaemon.terminate();
        if (!FDaemon.waitForFinished(10000)) {
            FDaemon.kill();
            FDaemon.waitForFinished(10000);
        }
    }
}

namespace {
// Numbers the connection names: connectToBus() with a name already in use would hand back the
// existing connection.
QAtomicInt g_standInSerial;
}

TFileManagerStandIn::TFileManagerStandIn(const QString &ABusAddress, bool ARefuse)
    : FName(QStringLiteral("brim-test-file-manager-%1").arg(g_standInSerial.fetchAndAddRelaxed(1))), FRefuse(ARefuse)
{
    QDBusConnection bus = QDBusConnection::connectToBus(ABusAddress, FName);
    // The object is registered before the service name, so whoever sees the name appear also finds
    // the object behind it.
    FRegistered = bus.isConnected()
                  && bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                        QDBusConnection::ExportAllSlots)
                  && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

TFileManagerStandIn::~TFileManagerStandIn()
{
    QDBusConnection bus(FName);
    if (bus.isConnected()) {
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
    QDBusConnection::disconnectFromBus(FName);
}

void TFileManagerStandIn::ShowItems(const QStringList &AUris, const QString &)
{
    // Recorded before the refusal, so a refused request shows up in ShownItems too.
    ShownItems.append(AUris);
    // The caller gets an error, as from a file manager that fails.
    if (FRefuse)
        sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
}

void TFileManagerStandIn::ShowFolders(const QStringList &AUris, const QString &) { ShownFolders.append(AUris); }

void TFileManagerStandIn::ShowItemProperties(const QStringList &, const QString &) {}

} // namespace brim::test
