#pragma once
// A session bus of the test's own (dbus-daemon on a socket in a temporary
// folder) and a stand-in for the desktop's file manager on it, which takes
// the freedesktop requests to show files and records them.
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

} // namespace brim::test
