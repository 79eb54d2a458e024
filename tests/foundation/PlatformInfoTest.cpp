// Platform information: the address lists, version text and font names.
#include "resources/UPlatform.h"
#include "talvik/TalvikError.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(PlatformInfoTest, AddressListsFollowTheAdaptersState)
{
    // The four entries differ in which fields are filled, so that each list can apply a different
    // filter to the same input.
    const QList<TAdapterInfo> adapters{
        {"00-1A-2B-3C-4D-5E", "192.168.1.20", "192.168.1.1"},
        {"00-1A-2B-3C-4D-5F", "0.0.0.0", ""},
        {"", "10.0.0.5", "10.0.0.1"},          // no hardware address
        {"02-00-00-00-00-01", "172.17.0.1", ""}, // no gateway
    };
    EXPECT_EQ(TLinuxPlatform::JoinMacAddresses(adapters, false),
              "00-1A-2B-3C-4D-5E|00-1A-2B-3C-4D-5F|02-00-00-00-00-01");
    EXPECT_EQ(TLinuxPlatform::JoinMacAddresses(adapters, true), "00-1A-2B-3C-4D-5E|02-00-00-00-00-01");
    // An address is listed when hardware address, real IP address and gateway are all present,
    // which leaves one of the four.
    EXPECT_EQ(TLinuxPlatform::JoinUsingIPAddresses(adapters), "192.168.1.20");
    EXPECT_EQ(TLinuxPlatform::JoinMacAddresses({}, false), "");
}

TEST(PlatformInfoTest, DefaultGatewaysComeFromTheRouteTable)
{
    // Addresses in the table are hexadecimal with the lowest byte first: 0101A8C0 reads backwards
    // as C0.A8.01.01, that is 192.168.1.1. Rows with another destination than 00000000, and rows
    // too short to parse, add nothing.
    const QByteArray table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\n"
        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\n"
        "wlan0\t0000000A\t00000000\t0001\t0\t0\t0\t000000FF\n"
        "garbage\n";
    const auto gateways = TLinuxPlatform::ParseDefaultGateways(table);
    EXPECT_EQ(gateways.size(), 1);
    EXPECT_EQ(gateways.value("eth0"), "192.168.1.1");
}

TEST(PlatformInfoTest, VersionHasFourPartsOrRaises)
{
    EXPECT_EQ(TLinuxPlatform::FormatVersion("2.0.0"), "2.0.0.0");
    EXPECT_EQ(TLinuxPlatform::FormatVersion("3.6.1.6"), "3.6.1.6");
    EXPECT_THROW(TLinuxPlatform::FormatVersion(""), EInOutError);
    EXPECT_THROW(TLinuxPlatform::FormatVersion("beta"), EInOutError);
    // The application version is shared by the whole process, so it is put back after the check.
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("4.1");
    EXPECT_EQ(UPlatform::GetPlatform()->GetAppVersionStr(), "4.1.0.0");
    QCoreApplication::setApplicationVersion(previous);
}

TEST(PlatformInfoTest, RepeatedFontNamesAppearOnce)
{
    // A name is compared with its neighbour without regard to case. "arial" follows "Arial" and
    // goes, while "ARIAL" follows "Courier" and stays.
    EXPECT_EQ(TLinuxPlatform::DropRepeatedNames({"Arial", "arial", "Courier", "ARIAL"}),
              (QStringList{"Arial", "Courier", "ARIAL"}));
}

TEST(PlatformInfoTest, RunningProgramsIncludeThisOne)
{
    QStringList programs;
    UPlatform::GetPlatform()->GetRuningApplication(programs);
    EXPECT_TRUE(programs.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_EQ(UPlatform::GetPlatform()->GetCPUID(), "");
}
