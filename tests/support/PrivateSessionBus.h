#pragma once
// A session bus of the test's own (dbus-daemon on a socket in a temporary
// folder) and a stand-in for the desktop's file manager on it, which takes
// the freedesktop requests to show files and records them.
#include <QByteArray>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace brim::test {

class TPrivateSessionBus
{
public:
    TPrivateSessionBus();
    ~TPrivateSessionBus();
    TPrivateSessionBus(const TPrivateSessionBus &) = delete;
    TPrivateSessionBus &operator=(const TPrivateSessionBus &) = delete;
    bool IsRunning() const { return !FAddress.isEmpty(); }
    // The bus's address; empty when it did not start (Failure says why).
    QString Address() const { return FAddress; }
    QString Failure() const { return FFailure; }

private:
    QTemporaryDir FDir;
    QProcess FDaemon;
    QString FAddress;
    QString FFailure;
};

// Owns the name org.freedesktop.FileManager1 on the bus and answers
// ShowItems; ARefuse answers every request with an error instead.
class TFileManagerStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit TFileManagerStandIn(const QString &ABusAddress, bool ARefuse = false);
    ~TFileManagerStandIn() override;
    bool IsRegistered() const { return FRegistered; }
    // The item addresses of every ShowItems request, in order.
    QList<QStringList> ShownItems;
    QList<QStringList> ShownFolders;

public slots:
    void ShowItems(const QStringList &AUris, const QString &AStartupId);
    void ShowFolders(const QStringList &AUris, const QString &AStartupId);
    void ShowItemProperties(const QStringList &AUris, const QString &AStartupId);

private:
    QString FName;
    bool FRefuse = false;
    bool FRegistered = false;
};

// A bus of the test's own with the file manager stand-in on it, made the
// program's session bus until the end of the scope (the old address back).
class TDesktopFileManager
{
public:
    TDesktopFileManager()
        : Manager(FBus.Address()), FBefore(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", FBus.Address().toUtf8());
    }
    ~TDesktopFileManager() { qputenv("DBUS_SESSION_BUS_ADDRESS", FBefore); }
    TDesktopFileManager(const TDesktopFileManager &) = delete;
    TDesktopFileManager &operator=(const TDesktopFileManager &) = delete;
    // Empty when the bus runs and the stand-in owns its name; else why not.
    QString Failure() const
    {
        if (!FBus.IsRunning())
            return FBus.Failure();
        return Manager.IsRegistered() ? QString() : QStringLiteral("the file manager stand-in is not on the bus");
    }

private:
    TPrivateSessionBus FBus; // before Manager: it connects to this bus

public:
    TFileManagerStandIn Manager;

private:
    QByteArray FBefore;
};

} // namespace brim::test
