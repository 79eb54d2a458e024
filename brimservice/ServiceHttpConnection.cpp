/*
 * Carries one client connection through its requests, one after another: a head is read and
 * checked, its body collected, the request handed to the submit callback, and the reply written
 * out before the next head is looked at. The state decides what each event may do: incoming bytes
 * matter only while a head or body is read, written bytes draw out more of the reply, and two
 * timers catch clients that fall silent or move too slowly. Refusals skip the callback, go
 * straight to writing and close the connection afterwards. Bytes beyond the current request stay
 * buffered for the next one.
 */
#include "ServiceHttpConnection.h"

#include "ServiceWork.h"

#include <QFile>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace brimservice {

namespace {

// Bounds a single socket read as well as Qt's own read buffer for the socket.
constexpr qint64 KSocketChunk = 64 * 1024;

// Checks methods and header names. A blank is refused too, so a header written as "Host : a"
// fails.
bool IsToken(const QByteArray &AText)
{
    if (AText.isEmpty())
        return false;
    // Bytes from 128 up fail whether char is signed (they are negative, so below the blank) or
    // unsigned (they are above 127).
    for (const char c : AText)
        if (c <= ' ' || c >= 127 || c == ':' || c == '"' || c == '(' || c == ')' || c == ',' || c == '/'
            || c == ';' || c == '<' || c == '>' || c == '=' || c == '?' || c == '@' || c == '[' || c == '\\'
            || c == ']' || c == '{' || c == '}')
            return false;
    return true;
}

THttpReply PlainReply(int AStatus, const QByteArray &AText)
{
    return {AStatus, "text/plain; charset=utf-8", AText, {}, {}, false};
}

// The methods the service answers; any other is answered 501.
bool IsServedMethod(const QByteArray &AMethod)
{
    return AMethod == "GET" || AMethod == "HEAD" || AMethod == "POST" || AMethod == "PUT" || AMethod == "DELETE";
}

// Milliseconds to move ABytes at the least rate allowed, after AStartMs.
qint64 TransferDeadline(qint64 AStartMs, qint64 ABytes, qint64 ABytesPerSecond)
{
    // The rate is raised to at least 1, so a limit of zero cannot divide by zero.
    return AStartMs + ABytes * 1000 / std::max<qint64>(ABytesPerSecond, 1);
}

} // namespace

// Loads the whole body into memory. A temporary file is deleted by this, so a second call returns
// nothing; a file that cannot be opened also gives an empty body.
QByteArray THttpReply::BodyBytes() const
{
    if (BodyFile.isEmpty())
        return Body;
    QFile file(BodyFile);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (BodyFileIsTemporary)
        file.remove();
    return bytes;
}

QByteArray HttpReason(int AStatus)
{
    switch (AStatus) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    case 507: return "Insufficient Storage";
    default: break;
    }
    // A status without an entry still gets a reason: 302 would read "OK", 418 "Error".
    return AStatus < 400 ? "OK" : "Error";
}

// The socket becomes a child of the connection and is destroyed with it. The network name is taken
// now, while the peer address is known, and later labels the spool of a large body.
THttpConnection::THttpConnection(QTcpSocket *ASocket, const THttpLimits &ALimits, TBodyLimit ABodyLimit,
                                 TSubmit ASubmit, QObject *AParent)
    : QObject(AParent), FSocket(ASocket), FLimits(ALimits), FBodyLimit(std::move(ABodyLimit)),
      FSubmit(std::move(ASubmit)), FNetwork(NetworkOf(ASocket->peerAddress().toString()))
{
    ASocket->setParent(this);
    // Qt reads no further ahead than this: what a client sends beyond it
    // waits in the kernel until the service wants it.
    ASocket->setReadBufferSize(KSocketChunk);
    FIdle.setSingleShot(true);
    FIdle.setInterval(FLimits.IdleTimeoutMs);
    FDeadline.setSingleShot(true);
    connect(&FIdle, &QTimer::timeout, this, [this] {
        if (FState == stWorking)
            return; // the service's turn, not the client's
        if (FState == stClosing || FState == stWriting) {
            // A client that does not take the reply.
            if (FSocket)
                FSocket->abort();
            return;
        }
        // A client that has begun a request is told 408; a kept-alive connection that is merely
        // quiet is closed without a word.
        if (FState == stBody || !FBuffer.isEmpty())
            Refuse(408, "The request took too long.\n");
        else
            Close();
    });
    // The whole of a head, a body or a reply must be done by then.
    connect(&FDeadline, &QTimer::timeout, this, [this] {
        if (FState == stHead || FState == stBody)
            Refuse(408, "The request took too long.\n");
        else if (FState == stWriting && FSocket)
            FSocket->abort();
    });
    connect(ASocket, &QTcpSocket::readyRead, this, &THttpConnection::OnReadable);
    // The interim 100 Continue raises this signal as well, so bytes count towards the reply only
    // while one is being written.
    connect(ASocket, &QTcpSocket::bytesWritten, this, [this](qint64 AWritten) {
        Touch();
        if (FState == stWriting) {
            FSent += AWritten;
            KeepPace(FLimits.IdleTimeoutMs, FSent);
        }
        Pump();
    });
    connect(ASocket, &QTcpSocket::disconnected, this, &THttpConnection::End);
    // Started at once, so that a client which connects and sends nothing is closed too.
    FIdle.start();
    // Bytes that came with the connection.
    if (ASocket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &THttpConnection::OnReadable, Qt::QueuedConnection);
}

// A connection destroyed in the middle of a reply still removes its temporary file.
THttpConnection::~THttpConnection()
{
    EndReplyFile();
}

void THttpConnection::Touch()
{
    // Once closing, a running timer may be renewed but a stopped one is not started again, since
    // End has stopped it for good.
    if (FState != stClosing || FIdle.isActive())
        FIdle.start();
}

void THttpConnection::StartDeadline(qint64 AMs)
{
    // QTimer takes an int, so longer times are cut to its maximum, about 24 days.
    FDeadline.start(int(std::min<qint64>(AMs, std::numeric_limits<int>::max())));
}

// May be reached twice, as when Drop aborts the socket, whose disconnected signal comes here
// before Drop calls it itself. FEnded keeps Finished to a single emission and is set first, in
// case a receiver calls back.
void THttpConnection::End()
{
    FState = stClosing;
    FIdle.stop();
    FDeadline.stop();
    EndReplyFile();
    if (!FEnded) {
        FEnded = true;
        emit Finished();
    }
}

// Ranks how much is lost by ending the connection: 0 when it is closing anyway, 1 when it waits
// between requests, up to 4 when a reply is half sent. A request being answered gives -1, apart
// from the ranks.
int THttpConnection::DropRank() const
{
    switch (FState) {
    case stClosing: return 0;
    case stHead: return FBuffer.isEmpty() ? 1 : 2;
    case stBody: return 3;
    case stWriting: return 4;
    case stWorking: break;
    }
    return -1;
}

// Aborting throws away whatever has not been sent yet; End then covers a socket that raises no
// disconnected signal.
void THttpConnection::Drop()
{
    if (FSocket)
        FSocket->abort();
    End();
}

void THttpConnection::RefuseBusy()
{
    Send(PlainReply(503, "The service is busy. Please try again.\n"), true);
}

void THttpConnection::OnReadable()
{
    // Bytes arriving during the answer or the reply stay in the socket; Pump queues a new call
    // here when the reply is out.
    if (FState != stHead && FState != stBody)
        return; // read once the reply has gone
    Touch();
    while (Step()) {
    }
}

// True means another round is worthwhile: a head was completed, or more of it is waiting in the
// socket.
bool THttpConnection::Step()
{
    if (!FSocket)
        return false;
    if (FState == stHead)
        return ReadHead();
    if (FState == stBody)
        return ReadBody();
    return false;
}

bool THttpConnection::ReadHead()
{
    // The four extra bytes are for the blank line ending the head. With a limit of 8192 and 8000
    // bytes buffered, at most 196 more are read.
    const qint64 room = FLimits.MaxHeadBytes + 4 - FBuffer.size();
    if (room > 0 && FSocket->bytesAvailable() > 0)
        FBuffer += FSocket->read(std::min(room, KSocketChunk));
    // The head's time runs from its first byte, the empty lines some
    // clients send before it included.
    if (!FBuffer.isEmpty() && !FDeadline.isActive())
        StartDeadline(FLimits.HeadTimeoutMs);
    // Has to come before the search: two leading empty lines would otherwise pass for the end of a
    // head with no content.
    while (FBuffer.startsWith("\r\n"))
        FBuffer.remove(0, 2);
    const qsizetype end = FBuffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (FBuffer.size() > FLimits.MaxHeadBytes)
            Refuse(431, "The request head is too large.\n");
        // More may be waiting in the socket when the buffer was cut short.
        return FState == stHead && FSocket && FSocket->bytesAvailable() > 0 && FBuffer.size() < FLimits.MaxHeadBytes + 4;
    }
    if (end > FLimits.MaxHeadBytes) {
        Refuse(431, "The request head is too large.\n");
        return false;
    }
    const QByteArray head = FBuffer.left(end);
    // What follows the blank line, the start of the body or even a further request, stays in the
    // buffer.
    FBuffer.remove(0, end + 4);
    FDeadline.stop();

    FRequest = TServiceRequest();
    FRequest.PeerAddress = FSocket->peerAddress().toString();
    QList<QByteArray> lines;
    // Only CR LF pairs split lines: "GET / HTTP/1.1" ends at 14, so the next line starts at 16. A
    // lone CR or LF stays inside its line and is refused below when it is in a header.
    for (qsizetype from = 0;;) {
        const qsizetype to = head.indexOf("\r\n", from);
        lines.append(head.mid(from, to < 0 ? -1 : to - from));
        if (to < 0)
            break;
        from = to + 2;
    }
    // Empty parts are kept, so two blanks in a row make four parts and a 400. Targets not starting
    // with a slash, such as a full address or "*", are refused as well.
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || !IsToken(parts[0]) || !parts[1].startsWith('/')) {
        Refuse(400, "The request line is not valid.\n");
        return false;
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        Refuse(505, "Only HTTP/1.0 and HTTP/1.1 are served.\n");
        return false;
    }
    if (!IsServedMethod(parts[0])) {
        Refuse(501, "The request method is not served.\n");
        return false;
    }
    FRequest.Method = parts[0];
    FTarget = parts[1];
    // HTTP/1.1 stays open unless told otherwise, HTTP/1.0 closes; a Connection header can turn
    // either around.
    FKeepAlive = parts[2] == "HTTP/1.1";
    if (lines.size() - 1 > FLimits.MaxHeaders) {
        Refuse(431, "The request has too many headers.\n");
        return false;
    }
    // -1 stands for no Content-Length yet. Repeating the same number is accepted, two different
    // numbers are refused.
    qint64 length = -1;
    bool chunked = false;
    bool expectContinue = false;
    FContentType.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // A continued line of the old folded form fails here too: it starts with a blank, so it
        // has either no colon or no valid name.
        if (line.contains('\n') || line.contains('\r') || colon <= 0 || !IsToken(line.left(colon))) {
            Refuse(400, "A request header is not valid.\n");
            return false;
        }
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        FRequest.Headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // Digits alone, so "+5" and "-1" fail, and at most 18 of them, which fits a qint64
            // without overflow.
            bool ok = value.size() <= 18 && !value.isEmpty()
                      && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 v = ok ? value.toLongLong(&ok) : -1;
            if (!ok || (length >= 0 && length != v)) {
                Refuse(400, "The Content-Length is not valid.\n");
                return false;
            }
            length = v;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            // Any transfer encoding counts, whatever its value, and leads to the 411 below.
            chunked = true;
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            const QByteArray v = value.toLower();
            if (v.contains("close"))
                FKeepAlive = false;
            else if (v.contains("keep-alive"))
                FKeepAlive = true;
        } else if (name.compare("Expect", Qt::CaseInsensitive) == 0) {
            expectContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
        } else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            FContentType = value;
        }
    }
    const QUrl url = QUrl::fromEncoded(FTarget);
    if (!url.isValid()) {
        Refuse(400, "The request address is not valid.\n");
        return false;
    }
    // The path is decoded before its body limit is looked up, while Dispatch passes the query on
    // still encoded.
    FRequest.Path = url.path(QUrl::FullyDecoded);
    // Every body must say its length up front, so that it can be refused unread.
    if (chunked) {
        Refuse(411, "Send the request body with a Content-Length.\n");
        return false;
    }
    // A request without a Content-Length has an empty body; ReadBody then dispatches it at once.
    FBodyLength = std::max<qint64>(length, 0);
    // Decided before 100 Continue is sent, so a client that waits for it never sends a body that
    // is too large. Forms must also keep to the limit that ParseForm applies later.
    if (FBodyLength > FBodyLimit(FRequest.Method, FRequest.Path)
        || (FBodyLength > FLimits.MaxFormBytes && TServiceRequest::IsUrlEncoded(FContentType))) {
        Refuse(413, "The request body is too large.\n");
        return false;
    }
    FBodyRead = 0;
    FBody.clear();
    FSpool.reset();
    if (FBodyLength > FLimits.MemoryBodyBytes) {
        // Room on disk is taken as the bytes come, so a body that never
        // comes holds none.
        FSpool = std::make_shared<TByteSpool>(FNetwork);
    } else {
        FBody.reserve(qsizetype(FBodyLength));
    }
    if (expectContinue && FBodyLength > 0 && parts[2] == "HTTP/1.1")
        FSocket->write("HTTP/1.1 100 Continue\r\n\r\n");
    FState = stBody;
    // KeepPace measures from this clock, so it has to be restarted before the call.
    FPhase.start();
    KeepPace(FLimits.HeadTimeoutMs, 0);
    return true;
}

// Takes the body first from what was read along with the head, then from the socket. It returns
// false in each case: either more bytes must arrive, or the reading is over.
bool THttpConnection::ReadBody()
{
    const auto take = [this](const char *AData, qint64 ASize) {
        FBodyRead += ASize;
        if (!FSpool) {
            FBody.append(AData, ASize);
            return true;
        }
        return FSpool->Append(AData, ASize);
    };
    const qint64 before = FBodyRead;
    qint64 need = FBodyLength - FBodyRead;
    if (need > 0 && !FBuffer.isEmpty()) {
        // Never takes more than the body needs: with 10 bytes missing and 14 buffered, 4 remain as
        // the start of the next request.
        const qint64 n = std::min<qint64>(need, FBuffer.size());
        if (!take(FBuffer.constData(), n)) {
            RefuseBody();
            return false;
        }
        FBuffer.remove(0, qsizetype(n));
    }
    while ((need = FBodyLength - FBodyRead) > 0 && FSocket->bytesAvailable() > 0) {
        const QByteArray chunk = FSocket->read(std::min(need, KSocketChunk));
        if (chunk.isEmpty())
            break;
        if (!take(chunk.constData(), chunk.size())) {
            RefuseBody();
            return false;
        }
    }
    if (FBodyRead < FBodyLength) {
        // Only progress moves the deadline; a call that brought no bytes leaves the earlier one
        // standing.
        if (FBodyRead != before)
            KeepPace(FLimits.HeadTimeoutMs, FBodyRead);
        return false;
    }
    FDeadline.stop();
    Dispatch();
    return false;
}

void THttpConnection::RefuseBody()
{
    // The spool has to be asked before Refuse lets go of it. Lack of room may pass, so the client
    // is invited to try again; another failure gives 507.
    if (FSpool && FSpool->OutOfRoom())
        Refuse(503, "The service is busy. Please try again.\n");
    else
        Refuse(507, "The service could not keep the request body.\n");
}

// With a grace of 10000 ms, 500000 bytes done and a least rate of 50000 a second, the transfer is
// due 20000 ms after its start; at 12000 ms the timer is set to 8000. When already overdue it is
// set to 0 and fires from the event loop.
void THttpConnection::KeepPace(qint64 AGraceMs, qint64 ADone)
{
    // Past the grace, the bytes moved so far must keep up with the least
    // rate at every moment, not only on the whole: a client that trickles
    // holds a connection and its room for the grace at most.
    const qint64 due = TransferDeadline(AGraceMs, ADone, FLimits.MinBytesPerSecond);
    StartDeadline(std::max<qint64>(due - FPhase.elapsed(), 0));
}

void THttpConnection::Dispatch()
{
    FRequest.Body = FBody;
    FRequest.BodySpool = FSpool;
    FRequest.ContentType = FContentType;
    // Left encoded, so that an escaped "&" inside a value is not taken for a separator before the
    // query is split.
    FRequest.RawQuery = QUrl::fromEncoded(FTarget).query(QUrl::FullyEncoded).toUtf8();
    FHeadOnly = FRequest.Method == "HEAD";
    FBody.clear();
    FSpool.reset();
    FContentType.clear();
    // Set before the callback runs, because Reply accepts an answer only in this state, even one
    // given from within FSubmit. The idle timer stops since the client is now the one waiting.
    FState = stWorking;
    FIdle.stop();
    TServiceRequest request = std::move(FRequest);
    FRequest = TServiceRequest();
    FSubmit(this, std::move(request));
}

// Expects the query and content type as Dispatch stored them. A spooled body is brought into
// memory whole; false also covers a spool that cannot be read back.
bool THttpConnection::ParseForm(TServiceRequest &ARequest, const THttpLimits &ALimits)
{
    if (ARequest.BodySpool) {
        const std::optional<QByteArray> bytes = ARequest.BodySpool->Bytes();
        if (!bytes)
            return false;
        ARequest.Body = *bytes;
    }
    return ARequest.Parse(ARequest.RawQuery, ARequest.ContentType, ARequest.Body, ALimits.MaxFormBytes,
                          ALimits.MaxFormFields);
}

void THttpConnection::Reply(const THttpReply &AReply)
{
    if (FState != stWorking)
        return;
    Send(AReply, !FKeepAlive, FHeadOnly);
}

// Builds the head and starts the writing; Pump does the rest. With AHead the Content-Length still
// gives the full size, though no body follows.
void THttpConnection::Send(const THttpReply &AReply, bool AClose, bool AHead)
{
    if (!FSocket)
        return;
    EndReplyFile();
    qint64 bodySize = AReply.Body.size();
    if (!AReply.BodyFile.isEmpty()) {
        auto file = std::make_unique<QFile>(AReply.BodyFile);
        if (!file->open(QIODevice::ReadOnly)) {
            if (AReply.BodyFileIsTemporary)
                QFile::remove(AReply.BodyFile);
            // Goes one level deep at most, since a plain reply has no file to open.
            Send(PlainReply(500, "The file could not be read.\n"), AClose, AHead);
            return;
        }
        bodySize = file->size();
        FOutFileLeft = AHead ? 0 : bodySize;
        FOutFile = std::move(file);
        FOutFileIsTemporary = AReply.BodyFileIsTemporary;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(AReply.Status) + ' ' + HttpReason(AReply.Status) + "\r\n";
    out += "Content-Type: " + AReply.ContentType + "\r\n";
    for (const auto &[name, value] : AReply.ExtraHeaders)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    if (AClose)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!AHead && AReply.BodyFile.isEmpty())
        out += AReply.Body;
    // The state and clock must be in place before the last two calls: Pump does nothing outside
    // stWriting, and KeepPace counts from FPhase.
    FOut = std::move(out);
    FCloseAfterReply = AClose;
    FState = stWriting;
    FSent = 0;
    FPhase.start();
    Touch();
    KeepPace(FLimits.IdleTimeoutMs, 0);
    Pump();
}

// Called by Send and again whenever the socket has passed bytes on, so a slow client holds back
// the reading of the file instead of filling memory.
void THttpConnection::Pump()
{
    if (!FSocket || FState != stWriting)
        return;
    // The socket holds at most about one buffer of the reply at a time.
    while (FSocket->bytesToWrite() < FLimits.WriteBufferBytes && (!FOut.isEmpty() || FOutFileLeft > 0)) {
        if (FOut.isEmpty()) {
            FOut = FOutFile->read(std::min(FOutFileLeft, FLimits.WriteBufferBytes));
            // The promised Content-Length can no longer be met. Aborting leads to End, which
            // releases FOutFile, so the loop must not go on.
            if (FOut.isEmpty()) {
                FSocket->abort(); // the file ended before its size
                return;
            }
            FOutFileLeft -= FOut.size();
        }
        const qint64 room = FLimits.WriteBufferBytes - FSocket->bytesToWrite();
        const qint64 n = FSocket->write(FOut.constData(), std::min<qint64>(room, FOut.size()));
        // Nothing was taken; a later bytesWritten resumes, or a timer ends the connection.
        if (n <= 0)
            return;
        FOut.remove(0, qsizetype(n));
    }
    // Bytes still in the socket's buffer count as unsent, so the last bytesWritten is what
    // finishes the reply.
    if (!FOut.isEmpty() || FOutFileLeft > 0 || FSocket->bytesToWrite() > 0)
        return;
    // All of it has gone.
    FDeadline.stop();
    EndReplyFile();
    if (FCloseAfterReply) {
        Close();
        return;
    }
    // The next request is started through the event loop rather than directly, so a row of waiting
    // requests does not nest calls ever deeper.
    FState = stHead;
    Touch();
    // A request that came meanwhile.
    if (!FBuffer.isEmpty() || FSocket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &THttpConnection::OnReadable, Qt::QueuedConnection);
}

// The path is noted and the file closed before removal, because some platforms will not delete an
// open file. Without a file this does nothing, so it may be called at any time.
void THttpConnection::EndReplyFile()
{
    if (!FOutFile)
        return;
    const QString path = FOutFile->fileName();
    FOutFile.reset();
    if (FOutFileIsTemporary)
        QFile::remove(path);
    FOutFileIsTemporary = false;
    FOutFileLeft = 0;
}

// Always closes afterwards: unread bytes of the refused request would otherwise be taken for the
// next head.
void THttpConnection::Refuse(int AStatus, const QByteArray &AText)
{
    FKeepAlive = false;
    FSpool.reset();
    FBody.clear();
    Send(PlainReply(AStatus, AText), true);
}

void THttpConnection::Close()
{
    FState = stClosing;
    FDeadline.stop();
    // Started before disconnecting: if the socket closes at once, End stops the timer again.
    // Otherwise it aborts a peer that never completes the close.
    FIdle.start();
    if (FSocket)
        FSocket->disconnectFromHost();
}

} // namespace brimservice
