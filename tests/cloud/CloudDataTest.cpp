// The cloud vocabulary and the sync record: project records read from the
// service, the moments sent to it, and the record file kept across restarts.
#include "cloud/UCloudData.h"
#include "cloud/UCloudStateManager.h"
#include "cloud/UCloudUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The expected table shows the rule for the view key: it stays for MtPad and MtMobile and is
// dropped for MtWeb and MtDesktop. An unknown or empty platform text falls back to MtMobile, so
// "Unknown" gives MtMobile and keeps "K9".
TEST(CloudProjectInfoTest, PlatformDecidesWhetherTheKeyIsKept)
{
    struct TCase
    {
        const char *Platform;
        TBrimPlatform Expected;
        bool KeyKept;
    };
    const TCase cases[] = {{"MtWeb", MtWeb, false}, {"MtPad", MtPad, true}, {"MtMobile", MtMobile, true},
                           {"MtDesktop", MtDesktop, false}, {"Unknown", MtMobile, true}, {"", MtMobile, true}};
    for (const TCase &c : cases) {
        TCloudProjectInfo info;
        info.ParseFromJSON(QJsonObject{{"ID", "c1"}, {"Title", "Shop"}, {"Key", "K9"}, {"Platform", c.Platform}});
        EXPECT_EQ(info.platform, c.Expected) << c.Platform;
        EXPECT_EQ(info.key.isEmpty(), !c.KeyKept) << c.Platform;
        EXPECT_EQ(info.Name, QStringLiteral("Shop"));
        EXPECT_FALSE(info.PublishedState);
        EXPECT_TRUE(info.LastDate.isEmpty()) << "no time given";
    }
    // The second record carries a time in whole seconds since 1970. The expected LastDate is built
    // with toLocalTime, so the check holds in whatever zone the tests run.
    TCloudProjectInfo timed;
    timed.ParseFromJSON(QJsonObject{{"LatestVersionTime", 1589794200}, {"Published", true}});
    EXPECT_TRUE(timed.PublishedState);
    EXPECT_EQ(timed.LatestVersionTime().toSecsSinceEpoch(), 1589794200);
    EXPECT_EQ(timed.LastDate, timed.LatestVersionTime().toLocalTime().toString("MM/dd/yyyy hh:mm"));
}

// Runs AProc with the process in the time zone AZone.
template <typename F>
QString CloudInZone(const char *AZone, F AProc)
{
    // An unset TZ and an empty one both read as an empty array here, and both are restored by
    // removing the variable.
    const QByteArray old = qgetenv("TZ");
    qputenv("TZ", AZone);
    // The C library keeps the zone it last read, so tzset must follow the change of TZ before any
    // time is converted.
    tzset();
    const QString text = AProc();
    if (old.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
    // Without this second tzset the rest of the process could go on converting in AZone.
    tzset();
    return text;
}

TEST(CloudProjectInfoTest, MomentsAreSentAsUtcWhateverTheZone)
{
    constexpr qint64 moment = 1589794200123; // 2020-05-18 09:30:00.123 UTC
    // The local QDateTime is built inside the closure, so it is made while the chosen zone is in
    // force and not before.
    const auto text = [] {
        return CloudTimeText(QDateTime::fromMSecsSinceEpoch(moment, Qt::LocalTime));
    };
    const QString utc = CloudInZone("UTC", text);
    const QString tokyo = CloudInZone("Asia/Tokyo", text);
    EXPECT_EQ(utc, QStringLiteral("2020-05-18T09:30:00.123Z"));
    EXPECT_EQ(tokyo, utc);
    // What a user sees is the local time.
    const QString shown = CloudInZone("Asia/Tokyo", [] {
        return CloudDateText(QDateTime::fromMSecsSinceEpoch(moment, Qt::UTC));
    });
    // Tokyo is nine hours ahead of UTC, so 09:30 becomes 18:30 on the same day.
    EXPECT_EQ(shown, QStringLiteral("05/18/2020 18:30"));
}

TEST(CloudStateManagerTest, RecordsRoundTripAndAreFoundByIDAndName)
{
    QTemporaryDir dir;
    // The folder "sync" does not exist yet and the test never makes it, so the manager has to
    // create it when it stores the file.
    const QString file = dir.filePath(QStringLiteral("sync/syncRecord.xml"));
    {
        // The scope ends this manager before the file is read, so the checks below see only what
        // reached the disk.
        TCloudStateManager m(file);
        m.AddRecord("P1", "C1", QStringLiteral("Shop & Café/1"));
        m.AddRecord("P2", "C2", QStringLiteral("Two"));
        m.UnPushWhenClosing("P2", QStringLiteral("Two"));
        // Local ID and name together identify a record. Adding the same pair again replaces the
        // cloud ID "C1" by "C1b" and the count stays at 2.
        m.AddRecord("P1", "C1b", QStringLiteral("Shop & Café/1")); // the same record again
        EXPECT_EQ(m.Items().size(), 2);
    }
    const QByteArray xml = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_TRUE(xml.contains("<brimlake_sync_record>")) << xml.constData();
    EXPECT_TRUE(xml.contains("isNeedPushWhenClosing=\"True\"")) << xml.constData();
    EXPECT_FALSE(xml.contains("Café")) << "names are stored URL-encoded";

    TCloudStateManager again(file);
    ASSERT_EQ(again.Items().size(), 2);
    EXPECT_EQ(again.GetCloudIDBy("P1", QStringLiteral("Shop & Café/1")), QStringLiteral("C1b"));
    EXPECT_TRUE(again.IsNeedPushWhenClosing("P1", QStringLiteral("Shop & Café/1")));
    EXPECT_FALSE(again.IsNeedPushWhenClosing("P2", QStringLiteral("Two")));
    EXPECT_TRUE(again.GetCloudIDBy("P1", QStringLiteral("Other name")).isEmpty()) << "ID and name both match";
    again.RemoveRecord("P1", QStringLiteral("Shop & Café/1"));
    // A fresh manager reads the file while the old one still lives, which shows that RemoveRecord
    // itself stores the change.
    EXPECT_EQ(TCloudStateManager(file).Items().size(), 1);
}

TEST(CloudStateManagerTest, AnUnreadableRecordFileGivesNoRecords)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("syncRecord.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text breaks off inside an attribute, so the XML parser meets an error before it has one
    // whole record.
    f.write("<brimlake_sync_record><project ID=");
    // QFile buffers what it writes, so it is closed before the manager reads the same path.
    f.close();
    EXPECT_TRUE(TCloudStateManager(file).Items().isEmpty());
}

} // namespace
