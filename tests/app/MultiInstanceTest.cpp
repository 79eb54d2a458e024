// The shared instance state: its block format, the services' rules and two
// managers in one process standing for two instances.
#include "app/UMultiInstanceService.h"
#include "app/UStartup.h"
#include "platform/PlatformSystemLock.h"
#include "resources/UGlobalTypes.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Checks the state that running instances share through a block of XML text: processes, login,
// open projects and ports. Several managers live in one process here, and the hooks of
// TProcessTools decide which handles count as running, which one is "this process" and what
// happens when another instance is called to the front. SetMainWindowHandle says for whom a
// project entry is written, so tests set it to the writer's handle, write, and put it back to 0
// before they ask as another instance. Hooks, window handle and lock timeout are static and
// outlive a test, which is why TearDown resets them.
class MultiInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A scope of its own keeps the test away from running programs.
        Scope = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        // The hooks capture this fixture, so they must not stay in place after it is destroyed;
        // TearDown puts the real ones back.
        TProcessTools::ValidateProc = [this](qint64 h) { return Alive.contains(h); };
        TProcessTools::OwnHandleProc = [this] { return Own; };
        TProcessTools::RestoreProc = [this](qint64 h, const QString &p) {
            Restored << qMakePair(h, p);
            return true;
        };
    }
    void TearDown() override
    {
        FreeMultiInstanceManager();
        TProcessTools::ResetProcs();
        TProcessTools::SetMainWindowHandle(0);
        TMultiInstanceManager::SetLockTimeoutMs(2000);
    }
    // An instance with handle H: its manager made while H is "this process".
    std::unique_ptr<TMultiInstanceManager> Instance(qint64 h)
    {
        // Own is shared by the managers of a test: after Instance(100) and Instance(200) the hook
        // answers 200 for both. Handle and liveness are set first, so the constructor already
        // finds a running process.
        Own = h;
        Alive.insert(h);
        return std::make_unique<TMultiInstanceManager>(Scope);
    }
    QString Scope;
    // Handles that count as running; removing one plays an instance that was killed.
    QSet<qint64> Alive;
    qint64 Own = 100;
    // Calls to bring another instance to the front, recorded as handle and file instead of being
    // carried out.
    QList<QPair<qint64, QString>> Restored;
};

TEST_F(MultiInstanceTest, BlockKeepsItsSizeAndXmlForm)
{
    auto m = Instance(100);
    ASSERT_TRUE(m->IsBlockAttached());
    // This is 4 more than the 32768 bytes that TooLargeStateIsNotWritten allows for the text.
    EXPECT_EQ(m->BlockSize(), 32772);
    TProcessTools::SetMainWindowHandle(100);
    m->ProcessService()->IncrementCount();
    m->SetOpenProject(QStringLiteral("/home/u/My Project.bl"));
    m->SetUsePort(6568);
    const QByteArray text = m->ReadBlockText();
    EXPECT_TRUE(text.startsWith("<Brimlake>")) << text.constData();
    // Paths are stored URL-encoded: "/" becomes %2F and a space becomes "+". The pattern for the
    // user stops at rand=, because the value behind it is not fixed.
    for (const char *part : {"<multiProcess count=\"1\">", "<process handle=\"100\"", "<user hasLogin=\"False\" rand=\"",
                             "<project path=\"%2Fhome%2Fu%2FMy+Project.bl\" handle=\"100\"", "<web port=\"6568\""})
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.constData();
    // A missing element gives -1 from indexOf and so fails one of these comparisons; the first
    // element was already found by the loop above.
    EXPECT_LT(text.indexOf("<multiProcess"), text.indexOf("<user"));
    EXPECT_LT(text.indexOf("<user"), text.indexOf("<projects"));
    EXPECT_LT(text.indexOf("<projects"), text.indexOf("<webs"));
}

TEST_F(MultiInstanceTest, PortsFollowTheTable)
{
    auto m = Instance(100);
    EXPECT_EQ(m->GetAvailablePort(), 6568);
    m->SetUsePort(6568);
    m->SetUsePort(6569);
    // The order is that of a table and does not simply count up: after 6568 and 6569 comes 6560.
    EXPECT_EQ(m->GetAvailablePort(), 6560);
    for (int p : {6560, 6561, 6562, 6563, 6564, 6565, 6567, 6570, 6572, 6573, 6574, 6575, 6576, 6577, 6578, 6579,
                  6580, 6581, 6582, 6583, 6584})
        m->SetUsePort(p);
    // 6566, 6571 and 6585 were never taken, yet 6485 is next, so a free number in between is not
    // picked just because it is free.
    EXPECT_EQ(m->GetAvailablePort(), 6485);
    m->SetUsePort(6485);
    EXPECT_EQ(m->GetAvailablePort(), 6586);
    m->ReleaseProt(6569);
    // The search starts again from the front of the table: the released 6569 is offered ahead of
    // 6586, which was next a moment ago.
    EXPECT_EQ(m->GetAvailablePort(), 6569);
}

TEST_F(MultiInstanceTest, PortsOthersListenOnArePassedOver)
{
    auto m = Instance(100);
    // Another session (or program) listens on the first two ports of the table.
    m->SetPortCheck([](int APort) { return APort != 6568 && APort != 6569; });
    EXPECT_EQ(m->GetAvailablePort(), 6560);
    m->SetUsePort(6560);
    // Both conditions count: 6568 and 6569 fail the port check, while 6560 passes it but is
    // registered as used.
    EXPECT_EQ(m->GetAvailablePort(), 6561);
    m->SetPortCheck([](int) { return false; });
    // When the check refuses every port, 8456 is returned as the last resort, although the check
    // refuses that one too.
    EXPECT_EQ(m->GetAvailablePort(), 8456);
}

// Instances group by login session: its runtime folder and its display.
TEST(InstanceScopeTest, ASessionIsItsRuntimeFolderAndDisplay)
{
    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    const QString base = SessionScope(a.path(), QStringLiteral(":1"));
    EXPECT_FALSE(base.isEmpty());
    struct
    {
        QString Runtime;
        QString Display;
        // Whether the scope for this row has to equal base, the scope of folder a on display :1.
        bool Same;
    } cases[] = {
        {a.path(), QStringLiteral(":1"), true},
        {a.path(), QStringLiteral(":1.0"), true}, // a screen of the same display
        {a.path() + QStringLiteral("/."), QStringLiteral(":1"), true},
        {a.path(), QStringLiteral(":2"), false},
        {b.path(), QStringLiteral(":1"), false},
        {QString(), QStringLiteral(":1"), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SessionScope(c.Runtime, c.Display) == base, c.Same) << c.Runtime.toStdString() << " " << c.Display.toStdString();
    }
    // With neither a folder nor a display there is nothing to name a session by, and the scope
    // stays empty.
    EXPECT_TRUE(SessionScope(QString(), QString()).isEmpty());
    // The scope names locks, blocks and sockets: letters and digits only.
    for (QChar ch : base) {
        // isLetterOrNumber also accepts letters of other scripts, so the limit of 128 is needed to
        // keep the scope to ASCII.
        EXPECT_TRUE(ch.isLetterOrNumber() && ch.unicode() < 128) << base.toStdString();
    }
}

TEST(InstanceScopeTest, TheScopeVariableOverridesTheSession)
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; restore depends on that difference.
    const QByteArray oldScope = qgetenv("BRIMLAKE_INSTANCE_SCOPE");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    const QByteArray oldWayland = qgetenv("WAYLAND_DISPLAY");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("DISPLAY", ":7");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("BRIMLAKE_INSTANCE_SCOPE");
    EXPECT_EQ(InstanceScope(), SessionScope(runtime.path(), QStringLiteral(":7")));
    qputenv("WAYLAND_DISPLAY", "wayland-3");
    // DISPLAY is still :7 here, so the Wayland display takes precedence when both are set.
    EXPECT_EQ(InstanceScope(), SessionScope(runtime.path(), QStringLiteral("wayland-3")));
    qputenv("BRIMLAKE_INSTANCE_SCOPE", "my-group/../1");
    // The variable's value is filtered and not hashed: "-", "/" and "." drop out, and
    // "my-group/../1" becomes "mygroup1".
    EXPECT_EQ(InstanceScope(), QStringLiteral("mygroup1"));
    auto restore = [](const char *AName, const QByteArray &AValue) {
        if (AValue.isNull())
            qunsetenv(AName);
        else
            qputenv(AName, AValue);
    };
    // The checks above are EXPECTs, which do not return; an ASSERT among them could skip this and
    // leave the changed environment to later tests.
    restore("BRIMLAKE_INSTANCE_SCOPE", oldScope);
    restore("XDG_RUNTIME_DIR", oldRuntime);
    restore("DISPLAY", oldDisplay);
    restore("WAYLAND_DISPLAY", oldWayland);
}

// A file is open under any of its names (a link to it, a path through "..");
// a name that differs in case only is another file here.
TEST_F(MultiInstanceTest, SecondInstanceSeesTheProjectUnderAnyOfItsNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shop = dir.filePath(QStringLiteral("data/Shop.bl"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
    // Both spellings are created as real files, so that the check below tells two existing files
    // apart and not a file from a missing name.
    for (const QString &name : {shop, dir.filePath(QStringLiteral("data/shop.bl"))}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(shop, dir.filePath(QStringLiteral("link.bl"))));

    auto first = Instance(100);
    TProcessTools::SetMainWindowHandle(100);
    first->SetOpenProject(shop);
    // Back to 0, or the entry for handle 100 would count as this instance's own and the second
    // manager would not report it.
    TProcessTools::SetMainWindowHandle(0);

    auto second = Instance(200);
    EXPECT_TRUE(second->IsProjectOpened(shop));
    EXPECT_TRUE(second->IsProjectOpened(dir.filePath(QStringLiteral("link.bl")))) << "a link to the open file";
    EXPECT_TRUE(second->IsProjectOpened(dir.filePath(QStringLiteral("data/../data/Shop.bl"))));
    EXPECT_FALSE(second->IsProjectOpened(dir.filePath(QStringLiteral("data/shop.bl")))) << "another file";
    EXPECT_FALSE(second->IsProjectOpened(dir.filePath(QStringLiteral("data/Other.bl"))));
    second->OpenProjectByExternalInstance(dir.filePath(QStringLiteral("link.bl")));
    ASSERT_EQ(Restored.size(), 1);
    // The project was asked for by its link, and still the call goes to handle 100, which opened
    // it by its real name.
    EXPECT_EQ(Restored[0].first, 100);
    // With a main window of its own, the instance that has it open is not "another".
    TProcessTools::SetMainWindowHandle(100);
    EXPECT_FALSE(second->IsProjectOpened(shop));
}

TEST_F(MultiInstanceTest, EntriesOfEndedInstancesAreDropped)
{
    auto first = Instance(100);
    TProcessTools::SetMainWindowHandle(100);
    first->ProcessService()->IncrementCount();
    first->SetOpenProject(QStringLiteral("/data/a.bl"));
    TProcessTools::SetMainWindowHandle(0);
    auto second = Instance(200);
    second->ProcessService()->IncrementCount();
    // The window handle is 0 by now and the second instance is counted all the same, so the
    // process count does not hang on a main window.
    EXPECT_EQ(second->GetProcessCount(), 2);
    Alive.remove(100); // killed without clean-up
    EXPECT_EQ(second->GetProcessCount(), 1);
    // With the other instance gone this one is the last, which is the state in which temporary
    // files may be cleaned up.
    EXPECT_TRUE(second->IsNeedCleanTemp());
    EXPECT_FALSE(second->IsProjectOpened(QStringLiteral("/data/a.bl")));
}

TEST_F(MultiInstanceTest, DamagedOrEmptyEntriesInTheBlockAreIgnored)
{
    auto m = Instance(100);
    // Handle 0 and an empty path each make an entry unusable; /b.bl with the running handle 100 is
    // the one that must survive.
    ASSERT_TRUE(m->WriteBlockText("<Brimlake><multiProcess count=\"2\"/><user/><projects>"
                                  "<project path=\"%2Fa.bl\" handle=\"0\"/><project path=\"\" handle=\"7\"/>"
                                  "<project path=\"%2Fb.bl\" handle=\"100\"/></projects><webs/></Brimlake>"));
    m->CheckService();
    EXPECT_FALSE(m->IsProjectOpened(QStringLiteral("/a.bl")));
    EXPECT_TRUE(m->IsProjectOpened(QStringLiteral("/b.bl")));
    // Malformed text leaves the services as they were.
    ASSERT_TRUE(m->WriteBlockText("<Brimlake><projects><project path="));
    m->CheckService();
    // The cut-off text no longer mentions /b.bl, so this answer comes from the state read before
    // it.
    EXPECT_TRUE(m->IsProjectOpened(QStringLiteral("/b.bl")));
}

TEST_F(MultiInstanceTest, TooLargeStateIsNotWritten)
{
    auto m = Instance(100);
    TProcessTools::SetMainWindowHandle(100);
    m->SetOpenProject(QStringLiteral("/small.bl"));
    // An entry takes about 100 bytes, since the path's 54 characters grow to 70 by encoding and
    // the markup adds some 30. 400 of them make about 40000 bytes, well over the limit.
    for (int i = 0; i < 400; ++i)
        m->SetOpenProject(QStringLiteral("/very/long/folder/name/that/keeps/going/project-%1.bl").arg(i));
    const QByteArray after = m->ReadBlockText();
    EXPECT_LE(after.size(), 32768);
    EXPECT_TRUE(after.startsWith("<Brimlake>"));
    // An intact end tag shows that a state that is too large is left out as a whole; the block
    // keeps the last one that fitted and is not cut off.
    EXPECT_TRUE(after.endsWith("</Brimlake>\n")) << after.right(40).constData();
    EXPECT_FALSE(after.contains("project-399.bl"));
}

class CountingNotification : public IUserInfoChange
{
public:
    void UserInfoChanged() override { ++Count; }
    int Count = 0;
};

TEST_F(MultiInstanceTest, LoginInOneInstanceReloadsTheOtherOnce)
{
    auto first = Instance(100);
    auto second = Instance(200);
    CountingNotification notification;
    // The manager is given the address of a local object, which has to exist during the
    // CheckService calls below.
    second->RegisterUserNotification(&notification);
    first->SetUserLogin(true);
    second->CheckService();
    EXPECT_EQ(notification.Count, 1);
    // The reload's own login does not make a new code.
    second->SetUserLogin(true);
    second->CheckService();
    first->CheckService();
    second->CheckService();
    // The extra rounds go through both instances, so a login code passed back and forth between
    // them would raise the count above 1.
    EXPECT_EQ(notification.Count, 1);
}

TEST_F(MultiInstanceTest, DisabledManagerNeitherReadsNorWrites)
{
    auto m = Instance(100);
    m->SetEnable(false);
    TProcessTools::SetMainWindowHandle(100);
    // The window handle is set as for a normal write, which leaves the disabled state as the
    // reason why nothing arrives in the block.
    m->SetOpenProject(QStringLiteral("/x.bl"));
    EXPECT_FALSE(m->ReadBlockText().contains("x.bl"));
}

TEST_F(MultiInstanceTest, ALockHeldElsewhereSkipsTheWriteInsteadOfWaitingForever)
{
    // Pins the default; TearDown sets the same number again, so the two have to change together.
    EXPECT_EQ(TMultiInstanceManager::LockTimeoutMs(), 2000);
    auto m = Instance(100);
    TProcessTools::SetMainWindowHandle(100);
    // Another instance hangs while it holds the lock.
    brim::platform::TTimedSystemLock other(TMultiInstanceManager::MutexKey(Scope));
    // The lock is taken under the key the managers use for this scope, so the write below runs
    // into it.
    ASSERT_TRUE(other.Acquire(0));
    // With no waiting time the attempt gives up at once instead of holding the test up for two
    // seconds.
    TMultiInstanceManager::SetLockTimeoutMs(0);
    m->SetOpenProject(QStringLiteral("/while-held.bl"));
    EXPECT_FALSE(m->ReadBlockText().contains("while-held"));
    other.Release();
    m->SetOpenProject(QStringLiteral("/after.bl"));
    EXPECT_TRUE(m->ReadBlockText().contains("after.bl"));
}

TEST_F(MultiInstanceTest, AProcessIdIsAnInstanceOnlyWhileItsChannelAnswers)
{
    // Has to come before OwnHandleProc is set below, because it would reset that hook as well.
    TProcessTools::ResetProcs(); // the real look at the processes
    auto m = std::make_unique<TMultiInstanceManager>(Scope);
    // Two running processes of this user: one answers as an instance of the
    // scope, the other (an id reused by another program) does not.
    const qint64 instance = qint64(::getppid());
    TInstanceChannel channel(Scope);
    ASSERT_TRUE(channel.Listen(instance));
    // The test's own process is certainly running, but the channel above listens under the
    // parent's id, so nothing answers for this one.
    const qint64 reused = QCoreApplication::applicationPid();
    // Handle 1 is neither of the two ids, so neither entry is taken for the asking instance
    // itself.
    TProcessTools::OwnHandleProc = [] { return qint64(1); };
    ASSERT_TRUE(m->WriteBlockText(QStringLiteral("<Brimlake><multiProcess count=\"2\"><process handle=\"%1\"/>"
                                                 "<process handle=\"%2\"/></multiProcess><user/><projects>"
                                                 "<project path=\"/a.bl\" handle=\"%1\"/>"
                                                 "<project path=\"/b.bl\" handle=\"%2\"/></projects><webs/></Brimlake>")
                                      .arg(instance)
                                      .arg(reused)
                                      .toUtf8()));
    m->CheckService();
    EXPECT_TRUE(m->IsProjectOpened(QStringLiteral("/a.bl")));
    EXPECT_FALSE(m->IsProjectOpened(QStringLiteral("/b.bl")));
    // The text claims count="2", but the number follows from the entries that pass the check: the
    // parent's id stays and the reused one is dropped.
    EXPECT_EQ(m->GetProcessCount(), 1);
}

TEST_F(MultiInstanceTest, HandOverCountsOnlyWhenTheOtherInstanceConfirms)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Shared.bl"));
    ASSERT_TRUE(brim::test::WriteFile(file, "x"));
    Own = 100;
    Alive << 100 << 200;
    // HandOverToRunningInstance is given only the file, so it needs the program-wide manager and
    // not one from Instance; that is also why Own and Alive are filled by hand.
    TMultiInstanceManager *second = CreateMultiInstanceManager(Scope);
    TProcessTools::SetMainWindowHandle(200);
    second->SetOpenProject(file); // as the first instance (200) wrote it
    TProcessTools::SetMainWindowHandle(0);

    bool answers = false;
    // Replaces the fixture's hook, which always confirms, with one whose answer the test switches
    // through answers.
    TProcessTools::RestoreProc = [&](qint64 h, const QString &p) {
        Restored << qMakePair(h, p);
        return answers;
    };
    EXPECT_FALSE(HandOverToRunningInstance(file)) << "no confirmation: this start opens the file";
    ASSERT_EQ(Restored.size(), 1);
    EXPECT_EQ(Restored[0].first, 200);
    EXPECT_FALSE(second->IsProjectOpened(file)) << "the entry that led nowhere is gone";

    TProcessTools::SetMainWindowHandle(200);
    // The failed attempt removed the entry, so it is written again for handle 200 before the
    // second try.
    second->SetOpenProject(file);
    TProcessTools::SetMainWindowHandle(0);
    answers = true;
    EXPECT_TRUE(HandOverToRunningInstance(file));
    // One call for each of the two attempts; a confirmed hand-over leaves the entry in place, as
    // the next line checks.
    EXPECT_EQ(Restored.size(), 2);
    EXPECT_TRUE(second->IsProjectOpened(file));
}

} // namespace
