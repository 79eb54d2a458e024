/*
 * Accepts SOCKS5 clients and pipes each one to a server on this machine. The lambdas made for a
 * client share its buffer, its stage and its upstream socket; the stage goes from greeting to
 * request, then to 3 while the upstream connects, and to 2 once bytes may flow both ways. The host
 * asked for is only recorded, while the port decides which local server answers.
 */
#include "support/Socks5StandIn.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QtEndian>

namespace brim::test {

Socks5StandIn::Socks5StandIn(QObject *AParent) : QObject(AParent)
{
    connect(&FServer, &QTcpServer::newConnection, this, &Socks5StandIn::Accept);
}

bool Socks5StandIn::Start()
{
    return FServer.listen(QHostAddress::LocalHost, 0);
}

void Socks5StandIn::Accept()
{
    while (QTcpSocket *client = FServer.nextPendingConnection()) {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        auto *buffer = new QByteArray;
        auto *stage = new int(0); // 0 greeting, 1 request, 2 piping
        auto *upstream = new QTcpSocket(client);
        // Several lambdas hold these two pointers, so they are freed with the client socket and
        // not at the end of Accept.
        connect(client, &QObject::destroyed, [buffer, stage] {
            delete buffer;
            delete stage;
        });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(upstream, &QTcpSocket::connected, client, [client, stage] {
            *stage = 2;
            // The length is given because the reply holds zero bytes, at which a plain literal
            // would end.
            client->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        });
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream, buffer, stage] {
            *buffer += client->readAll();
            if (*stage == 2) {
                upstream->write(*buffer);
                buffer->clear();
                return;
            }
            if (*stage == 0) {
                // A greeting is two bytes plus as many methods as its second byte says: 05 01 00
                // is complete at 3 bytes. A shorter one waits in the buffer for the next read.
                if (buffer->size() < 2 || buffer->size() < 2 + quint8(buffer->at(1)))
                    return;
                buffer->remove(0, 2 + quint8(buffer->at(1)));
                // There is no return after this, so a request that came in the same read is
                // handled at once.
                client->write(QByteArray("\x05\x00", 2));
                *stage = 1;
            }
            if (*stage == 1) {
                // Byte 3 holds the address type and byte 4 may be a name's length, so both must
                // have arrived.
                if (buffer->size() < 5)
                    return;
                const quint8 type = quint8(buffer->at(3));
                QString host;
                qsizetype end = 0;
                if (type == 1) {
                    // Four address bytes follow the four header bytes, which puts the port at
                    // offset 8 and makes the request 10 bytes long.
                    end = 4 + 4;
                    if (buffer->size() < end + 2)
                        return;
                    host = QHostAddress(qFromBigEndian<quint32>(buffer->constData() + 4)).toString();
                } else if (type == 3) {
                    const int len = quint8(buffer->at(4));
                    // For "localhost" len is 9, so the port starts at offset 14 and the request
                    // takes 16 bytes.
                    end = 5 + len;
                    if (buffer->size() < end + 2)
                        return;
                    host = QString::fromLatin1(buffer->mid(5, len));
                } else {
                    // Other address types, IPv6 among them, are cut off without a reply.
                    client->disconnectFromHost();
                    return;
                }
                const quint16 port = qFromBigEndian<quint16>(buffer->constData() + end);
                buffer->remove(0, end + 2);
                FTargets << QStringLiteral("%1:%2").arg(host).arg(port);
                *stage = 3; // waiting for the upstream connection
                // Every target is served by the local test server.
                upstream->connectToHost(QHostAddress::LocalHost, port);
            }
        });
    }
}

} // namespace brim::test
