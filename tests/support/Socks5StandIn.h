#pragma once
// A minimal SOCKS5 proxy on 127.0.0.1 for tests (no authentication, CONNECT
// only). It records the targets it was asked to reach.
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace brim::test {

class Socks5StandIn : public QObject
{
    Q_OBJECT
public:
    explicit Socks5StandIn(QObject *AParent = nullptr);
    bool Start();
    quint16 Port() const { return FServer.serverPort(); }
    // "host:port" of every CONNECT, in order.
    const QStringList &Targets() const { return FTargets; }

private:
    void Accept();
    QTcpServer FServer;
    QStringList FTargets;
};

} // namespace brim::test
