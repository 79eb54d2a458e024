#pragma once
// Facts about the machine and the running program. The operations were
// first written against a Windows API; here they come from Qt and Linux:
// QNetworkInterface and /proc/net/route for adapters and gateways, the
// application version for the version resource, /proc for the process list
// and the screen's available geometry for the area left by the taskbar.
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QWidget;

class TCustomPlatform
{
public:
    virtual ~TCustomPlatform() = default;
    virtual QString GetComputerName() = 0;
    virtual QString GetMacAddress() = 0;
    virtual QString GetUsingMacAddress() = 0;
    virtual QString GetUsingIPAddress() = 0;
    virtual bool GetConnectionState() = 0;
    virtual void SetWindowTopMost(QWidget *FMXForm) = 0;
    virtual QString GetAppVersionStr() = 0;
    virtual QString GetCPUID() = 0;
    virtual QPointF GetAvailableScreenSize() = 0;
    virtual void GetSystemFonts(QStringList &FontList) = 0;
    virtual void GetRuningApplication(QStringList &AList) = 0;
};

// One network adapter as the address operations see it.
struct TAdapterInfo
{
    QString HardwareAddress; // "AA-BB-CC-DD-EE-FF"; empty when it has none
    QString FirstIP;
    QString FirstGateway;
};

class TLinuxPlatform : public TCustomPlatform
{
public:
    QString GetComputerName() override;
    QString GetMacAddress() override;
    QString GetUsingMacAddress() override;
    QString GetUsingIPAddress() override;
    bool GetConnectionState() override;
    void SetWindowTopMost(QWidget *) override {}
    QString GetAppVersionStr() override;
    QString GetCPUID() override { return {}; }
    QPointF GetAvailableScreenSize() override;
    void GetSystemFonts(QStringList &FontList) override;
    void GetRuningApplication(QStringList &AList) override;
    int GetScreenAvailableHeight();

    // The adapters of the machine, loopback left out, in the system's order.
    static QList<TAdapterInfo> ReadAdapters();
    // Addresses joined with "|": every adapter's, or only those with an IP.
    static QString JoinMacAddresses(const QList<TAdapterInfo> &AAdapters, bool AUsingOnly);
    // The first IP of each adapter that has an IP, a gateway and an address.
    static QString JoinUsingIPAddresses(const QList<TAdapterInfo> &AAdapters);
    // Interface name to default gateway, from the text of /proc/net/route.
    static QHash<QString, QString> ParseDefaultGateways(const QByteArray &ARouteTable);
    // "major.minor.release.build" of a version text; raises when it has none.
    static QString FormatVersion(const QString &AVersion);
    // Drops a name equal, ignoring case, to the one just before it.
    static QStringList DropRepeatedNames(const QStringList &ANames);

protected:
    QString GetWindowMacAddress();
};

namespace UPlatform {
TCustomPlatform *GetPlatform();
}
