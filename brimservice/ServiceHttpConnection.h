#pragma once
// The service's own HTTP/1.1 reading and writing, one object per client
// connection. The head of a request is read within a size and time limit;
// the body only after its Content-Length has been checked against the limit
// of the request's address (a larger one is refused unread), and one too
// large for memory goes to a spool file as it arrives. Clients are served
// as their bytes come, so a slow one holds up nobody else; each phase of a
// request (head, body, reply) must end within its own deadline, however the
// bytes trickle. A request is answered elsewhere (see Submit); meanwhile, and
// while its reply is still being written, nothing more is read from the
// client, so a client that sends without reading is slowed down by the
// network, not buffered in memory.
#include "ServiceRequest.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>

class QFile;
class QTcpSocket;

namespace brimservice {

struct THttpReply
{
    int Status = 200;
    QByteArray ContentType = "application/json; charset=utf-8";
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> ExtraHeaders;
    // A body sent from this file instead, a piece at a time as the client
    // takes it; a temporary one is removed once the reply ends.
    QString BodyFile = {};
    bool BodyFileIsTemporary = false;

    // The whole body, read from its file when it has one (a temporary file
    // is gone afterwards); for callers that answer without a connection.
    QByteArray BodyBytes() const;
};

struct THttpLimits
{
    qint64 MaxHeadBytes = 64 * 1024;       // request line and headers
    int MaxHeaders = 100;
    qint64 MemoryBodyBytes = 256 * 1024;   // larger bodies are spooled
    int MaxConnections = 256;
    int MaxConnectionsPerAddress = 32;
    int MaxConnectionsPerNetwork = 64;     // an IPv4 /24, an IPv6 /64
    int HeadTimeoutMs = 30000;             // to read a whole head, from its first byte
    int IdleTimeoutMs = 60000;             // without a byte in either direction
    // A body must come, and a reply be taken, at least this fast on the
    // whole (after the head's time, resp. the idle time, as a start).
    qint64 MinBytesPerSecond = 16 * 1024;
    qint64 WriteBufferBytes = 256 * 1024;  // reply bytes handed to the socket at a time
    // Form fields (a URL-encoded body, the text parts of a multipart one)
    // are read into memory only up to this many bytes and fields.
    qint64 MaxFormBytes = 16LL * 1024 * 1024;
    int MaxFormFields = 10000;
};

// The reason phrase of a status code.
QByteArray HttpReason(int AStatus);

class THttpConnection : public QObject
{
    Q_OBJECT
public:
    // The largest body a request of that method and path may carry.
    using TBodyLimit = std::function<qint64(const QByteArray &AMethod, const QString &APath)>;
    // Has the request answered (elsewhere) and hands the reply to Reply.
    using TSubmit = std::function<void(THttpConnection *AConnection, TServiceRequest ARequest)>;

    THttpConnection(QTcpSocket *ASocket, const THttpLimits &ALimits, TBodyLimit ABodyLimit, TSubmit ASubmit,
                    QObject *AParent = nullptr);
    ~THttpConnection() override;

    // Refuses the connection at once (too many of them) and ends it.
    void RefuseBusy();
    // How willingly the connection gives up its place to another client's:
    // the lower, the sooner (one that waits for nothing first); -1 while its
    // request is being answered.
    int DropRank() const;
    // Ends the connection at once; Finished comes before it returns.
    void Drop();
    // The answer to the request handed to Submit.
    void Reply(const THttpReply &AReply);
    QString Network() const { return FNetwork; }

    // Fills the request's query, form and files from what was read; false
    // when its form fields pass the limits (the reply is then 413).
    static bool ParseForm(TServiceRequest &ARequest, const THttpLimits &ALimits);

signals:
    void Finished();

private:
    enum TState { stHead, stBody, stWorking, stWriting, stClosing };

    void OnReadable();
    // One step of reading; false when nothing more can be done now.
    bool Step();
    bool ReadHead();
    bool ReadBody();
    void Dispatch();
    // Sends the reply; with AClose the connection ends once it is written.
    void Send(const THttpReply &AReply, bool AClose, bool AHead = false);
    // Hands the socket more of the reply while it has room.
    void Pump();
    void Refuse(int AStatus, const QByteArray &AText);
    // A body that could not be kept: no room left (503) or a failed write.
    void RefuseBody();
    // Sets the deadline by which the phase's bytes must have moved past
    // ADone, at the least rate after AGraceMs from the phase's start.
    void KeepPace(qint64 AGraceMs, qint64 ADone);
    void End();
    void Close();
    void Touch();
    void StartDeadline(qint64 AMs);
    void EndReplyFile();

    QPointer<QTcpSocket> FSocket;
    THttpLimits FLimits;
    TBodyLimit FBodyLimit;
    TSubmit FSubmit;
    QString FNetwork;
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
    bool FHeadOnly = false;
    // The reply being written: the bytes not yet handed to the socket, then
    // the rest of its file.
    QByteArray FOut;
    std::unique_ptr<QFile> FOutFile;
    bool FOutFileIsTemporary = false;
    qint64 FOutFileLeft = 0;
    bool FCloseAfterReply = false;
    qint64 FSent = 0; // of the reply, taken by the network
    QElapsedTimer FPhase; // since the body, resp. the reply, began
    bool FEnded = false;
    QTimer FIdle;
    QTimer FDeadline;
};

} // namespace brimservice
