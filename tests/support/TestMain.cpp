// gtest entry point shared by every test executable: a headless Qt
// application, private XDG folders so nothing touches the real user data, and
// a locale whose decimal separator is "," so locale leaks show up as failures.
#include "support/CaseScope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

// Ends each case's helpers with the case, so none of them reaches the next one.
class TCaseScopeListener : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { brim::test::EndCase(); }
};

} // namespace

namespace brim::test {
// Set before main by a program that runs under its own application object.
QApplication *(*MakeApplication)(int &, char **) = nullptr;
} // namespace brim::test

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    const QByteArray base = home.path().toUtf8();
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", base);
    // No session bus unless a test starts its own: an address that leads
    // nowhere. Unset, the D-Bus library would fork a bus launcher from this
    // threaded process (which can hang the child); inherited, the tests would
    // reach the desktop's own bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + base + "/runtime/no-session-bus");

    // A locale with "," as decimal point, if the system has one.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    std::unique_ptr<QApplication> app(brim::test::MakeApplication ? brim::test::MakeApplication(argc, argv)
                                                                  : new QApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TCaseScopeListener);
    return RUN_ALL_TESTS();
}
