#pragma once
// The service's own HTTP/1.1 reading and writing, one object per client
// connection. The head of a request is read within a size and time limit;
// the body only after its Content-Length has been checked against the limit
// of the request's address (a larger one is refused unread), and one too
// large for memory goes to a spool file as it arrives. Clients are served
// as their bytes come, so a slow one holds up nobody else.
#include "ServiceRequest.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace brimservice {

struct THttpReply
{
    int Status = 200;
    QByteArray ContentType = "application/json; charset=utf-8";
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> ExtraHeaders;
};

struct THttpLimits
{
    qint64 MaxHeadBytes = 64 * 1024;       // request line and headers
    int MaxHeaders = 100;
    qint64 MemoryBodyBytes = 256 * 1024;   // larger bodies are spooled
    int MaxConnections = 256;
    int MaxConnectionsPerAddress = 32;
    int HeadTimeoutMs = 30000;             // to read a whole head
    int IdleTimeoutMs = 60000;             // without a byte in either direction
};

// The reason phrase of a status code.
QByteArray HttpReason(int AStatus);

class THttpConnection : public QObject
{
    Q_OBJECT
public:
    // The largest body a request of that method and path may carry.
    using TBodyLimit = std::function<qint64(const QByteArray &AMethod, const QString &APath)>;
    using TAnswer = std::function<THttpReply(const TServiceRequest &ARequest)>;

    THttpConnection(QTcpSocket *ASocket, const THttpLimits &ALimits, TBodyLimit ABodyLimit, TAnswer AAnswer,
                    QObject *AParent = nullptr);
    ~THttpConnection() override;

    // Refuses the connection at once (too many of them) and ends it.
    void RefuseBusy();

signals:
    void Finished();

private:
    enum TState { stHead, stBody, stClosing };

    void OnReadable();
    // One step of reading; false when nothing more can be done now.
    bool Step();
    bool ReadHead();
    bool ReadBody();
    void Dispatch();
    // Sends the reply; with AClose the connection ends once it is written.
    void Send(const THttpReply &AReply, bool AClose, bool AHead = false);
    void Refuse(int AStatus, const QByteArray &AText);
    void Close();
    void Touch();

    QPointer<QTcpSocket> FSocket;
    THttpLimits FLimits;
    TBodyLimit FBodyLimit;
    TAnswer FAnswer;
    TState FState = stHead;
    QByteArray FBuffer; // bytes read and not yet used
    TServiceRequest FRequest;
    QByteArray FTarget;
    QByteArray FContentType;
    qint64 FBodyLength = 0;
    qint64 FBodyRead = 0;
    QByteArray FBody;
    TByteSpoolPtr FSpool;
    bool FKeepAlive = true;
    QTimer FIdle;
    QTimer FHeadDeadline;
};

} // namespace brimservice
