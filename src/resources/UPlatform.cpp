/*
 * Answers questions about the machine and the running program from Qt, /proc and the screen. The
 * address queries share one path: ReadAdapters takes a fresh snapshot of interfaces and gateways,
 * and the Join functions filter it into one text separated by "|". Nothing is cached between
 * calls, so two queries in a row may see different adapters. GetPlatform hands out the one shared
 * object behind the abstract interface.
 */
#include "resources/UPlatform.h"

#include "talvik/TalvikError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>

#include <algorithm>
#include <memory>

namespace {

// An empty text and the all-zero address both count as no address, so the Join functions need a
// single test for either form.
bool IsUnset(const QString &AAddress)
{
    return AAddress.isEmpty() || AAddress == QLatin1String("0.0.0.0");
}

} // namespace

QString TLinuxPlatform::GetComputerName()
{
    return QSysInfo::machineHostName();
}

// Keeps the rows whose second column, the destination, is all zeros and reads the gateway from the
// third. For "eth0 00000000 0101A8C0" raw is 0x0101A8C0; its bytes from the lowest up are 192,
// 168, 1 and 1, which is the order they are written in.
QHash<QString, QString> TLinuxPlatform::ParseDefaultGateways(const QByteArray &ARouteTable)
{
    QHash<QString, QString> result;
    const QList<QByteArray> lines = ARouteTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        const QList<QByteArray> cols = lines[i].simplified().split(' ');
        // The size test also drops the empty piece that split leaves after the final newline.
        if (cols.size() < 3 || cols[1] != "00000000")
            continue;
        bool ok = false;
        const quint32 raw = cols[2].toUInt(&ok, 16);
        // A zero gateway is a route without a next hop. The first usable default route of an
        // interface wins; later ones are ignored.
        if (!ok || raw == 0 || result.contains(QString::fromUtf8(cols[0])))
            continue;
        // The kernel writes the address in host (little-endian) byte order.
        const QString gateway = QStringLiteral("%1.%2.%3.%4")
                                    .arg(raw & 0xFF)
                                    .arg((raw >> 8) & 0xFF)
                                    .arg((raw >> 16) & 0xFF)
                                    .arg((raw >> 24) & 0xFF);
        result.insert(QString::fromUtf8(cols[0]), gateway);
    }
    return result;
}

QList<TAdapterInfo> TLinuxPlatform::ReadAdapters()
{
    QList<TAdapterInfo> adapters;
    QHash<QString, QString> gateways;
    QFile routes(QStringLiteral("/proc/net/route"));
    // If the table cannot be opened the gateways stay empty, and then JoinUsingIPAddresses returns
    // an empty text and GetConnectionState answers false.
    if (routes.open(QIODevice::ReadOnly))
        gateways = ParseDefaultGateways(routes.readAll());
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        if (nic.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        TAdapterInfo info;
        const QString hw = nic.hardwareAddress();
        if (!hw.isEmpty() && hw != QLatin1String("00:00:00:00:00:00"))
            info.HardwareAddress = hw.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            // Only the first IPv4 entry counts. An adapter with IPv6 addresses alone keeps FirstIP
            // empty and is treated as not in use.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                info.FirstIP = entry.ip().toString();
                break;
            }
        }
        info.FirstGateway = gateways.value(nic.name());
        adapters << info;
    }
    return adapters;
}

QString TLinuxPlatform::JoinMacAddresses(const QList<TAdapterInfo> &AAdapters, bool AUsingOnly)
{
    QStringList out;
    for (const auto &a : AAdapters)
        if (!a.HardwareAddress.isEmpty() && (!AUsingOnly || !IsUnset(a.FirstIP)))
            out << a.HardwareAddress;
    return out.join(QLatin1Char('|'));
}

QString TLinuxPlatform::JoinUsingIPAddresses(const QList<TAdapterInfo> &AAdapters)
{
    QStringList out;
    for (const auto &a : AAdapters)
        if (!IsUnset(a.FirstIP) && !IsUnset(a.FirstGateway) && !a.HardwareAddress.isEmpty())
            out << a.FirstIP;
    return out.join(QLatin1Char('|'));
}

QString TLinuxPlatform::GetMacAddress()
{
    return JoinMacAddresses(ReadAdapters(), false);
}

QString TLinuxPlatform::GetUsingMacAddress()
{
    return JoinMacAddresses(ReadAdapters(), true);
}

QString TLinuxPlatform::GetUsingIPAddress()
{
    return JoinUsingIPAddresses(ReadAdapters());
}

bool TLinuxPlatform::GetConnectionState()
{
    // Connected: some adapter holds an address and a way out.
    return !JoinUsingIPAddresses(ReadAdapters()).isEmpty();
}

QString TLinuxPlatform::FormatVersion(const QString &AVersion)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?(?:\\.(\\d+))?$"));
    const auto match = pattern.match(AVersion.trimmed());
    if (!match.hasMatch())
        throw EInOutError(QStringLiteral("The program has no readable version information."));
    QStringList parts;
    for (int i = 1; i <= 4; ++i)
        parts << QString::number(match.captured(i).toInt());
    return parts.join(QLatin1Char('.'));
}

// Raises EInOutError through FormatVersion when the application has set no version.
QString TLinuxPlatform::GetAppVersionStr()
{
    return FormatVersion(QCoreApplication::applicationVersion());
}

QPointF TLinuxPlatform::GetAvailableScreenSize()
{
    // The desktop's work area already leaves out panels and docks.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize size = screen->availableGeometry().size();
    return QPointF(size.width(), size.height());
}

// Starts from the full screen height, not the work area, and takes off the title bar and a fixed
// 40. With a height of 1080 and a caption of 24 the result is 1016. The style is asked only under
// a QApplication; otherwise the caption counts as 0.
int TLinuxPlatform::GetScreenAvailableHeight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const int caption = qobject_cast<QApplication *>(QCoreApplication::instance())
                            ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight)
                            : 0;
    return screen->geometry().height() - caption - 40;
}

// Compares neighbours only, so repeats are fully removed just when the input is sorted. "Arial",
// "arial", "Courier" gives "Arial", "Courier": the first spelling stays.
QStringList TLinuxPlatform::DropRepeatedNames(const QStringList &ANames)
{
    QStringList out;
    for (const QString &name : ANames)
        if (out.isEmpty() || out.last().compare(name, Qt::CaseInsensitive) != 0)
            out << name;
    return out;
}

void TLinuxPlatform::GetSystemFonts(QStringList &FontList)
{
    FontList = DropRepeatedNames(QFontDatabase::families());
}

// Appends to AList without clearing it, whereas GetSystemFonts replaces its list. A program
// running several times appears once for each process.
void TLinuxPlatform::GetRuningApplication(QStringList &AList)
{
    QList<qint64> pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok)
            pids << pid;
    }
    // The directory lists names as text, where "10" comes before "9"; sorting the numbers gives
    // true process order.
    std::sort(pids.begin(), pids.end());
    for (const qint64 pid : pids) {
        const QString base = QStringLiteral("/proc/%1/").arg(pid);
        QString name = QFileInfo(QFile::symLinkTarget(base + QStringLiteral("exe"))).fileName();
        if (name.isEmpty()) {
            // Processes of other users hide their executable; their name stays readable.
            QFile comm(base + QStringLiteral("comm"));
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromUtf8(comm.readAll()).trimmed();
        }
        // A process may end between the listing and the reads. Both names are then empty and it is
        // left out.
        if (!name.isEmpty())
            AList << name;
    }
}

QString TLinuxPlatform::GetWindowMacAddress()
{
    // The address of the first adapter that has one.
    const QStringList all = GetMacAddress().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    return all.isEmpty() ? QString() : all.first();
}

TCustomPlatform *UPlatform::GetPlatform()
{
    // Created on the first call and kept until the program ends. The unique_ptr owns the object,
    // so callers must not delete the pointer they get.
    static const std::unique_ptr<TCustomPlatform> platform = std::make_unique<TLinuxPlatform>();
    return platform.get();
}
