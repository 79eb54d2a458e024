// brimservice under attack: a signed-in client (from 127.0.1.1) asks for its
// account over and over while another client (from 127.0.0.x) runs one
// attack of issue-sized inputs (again and again for three seconds when it is
// over sooner). For each attack: the client's idle latency
// on a fresh service, its median and worst latency during the attack, and
// the service's peak resident memory during it. The goal: within five times
// the idle latency, never over a second, and the peak under 200 MB. Attacks
// 11-17 come from many networks (127.N.0.1) at once; for them the share of
// the client's requests answered at the first try counts too (at least 99 %).
// BRIM_BENCH_SERVICE names another brimservice executable (an older build,
// to compare); BRIM_BENCH_ITEMS a comma list of the attacks to run (1-17).
#include "ServiceZip.h"
#include "support/HostileInputs.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 MB = 1024 * 1024;
constexpr int KPhaseCapMs = 20000; // no attack phase runs longer
// An attack that is over sooner runs again until then, so that the client's
// latency is measured often enough while attacks run.
constexpr int KPhaseMinMs = 3000;
const QByteArray KPassword = "secret-1";

// One clock for all threads, so a deadline computed in one can be compared in another. The first
// call starts it; that happens on the main thread in TBenchService::Start, before any measuring or
// attacking thread exists.
QElapsedTimer &Clock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

qint64 NowMs()
{
    return Clock().elapsed();
}

// Latencies are taken from this one, because an idle reply may need less than a millisecond and
// whole milliseconds would spoil the ratios. Deadlines use NowMs.
double NowPreciseMs()
{
    return double(Clock().nsecsElapsed()) / 1e6;
}

// ---------------------------------------------------------------- sockets

int Connect(const char *AFrom, int APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding the local end decides which client address the service sees. Linux treats the whole
    // 127 block as loopback, so no address has to be set up first. The port stays zero, which lets
    // the kernel choose a free one.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, AFrom, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(quint16(APort));
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and closes it, either itself or by leaving it to Hold. A
    // failed connection is -1, which Hold skips, so callers may store it without a test.
    return fd;
}

// Sends all bytes; false when the service closed or the deadline passed.
bool SendAll(int AFd, const char *AData, qint64 ASize, qint64 ADeadline)
{
    while (ASize > 0) {
        // Waiting in slices of 200 ms lets the loop look at the deadline again even when the
        // service takes no bytes. ADeadline is a point in time on the NowMs clock, not a duration.
        pollfd p{AFd, POLLOUT, 0};
        if (NowMs() > ADeadline || ::poll(&p, 1, 200) < 0)
            return false;
        // After a slice that timed out no event bit is set, so the loop goes round again. Only an
        // error or a hang-up ends the sending here.
        if (!(p.revents & POLLOUT)) {
            if (p.revents & (POLLERR | POLLHUP))
                return false;
            continue;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the benchmark. MSG_DONTWAIT keeps a large write from blocking past the
        // deadline; what was not taken is sent in a later round.
        const ssize_t n = ::send(AFd, AData, size_t(std::min<qint64>(ASize, MB)), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            if (errno == EAGAIN)
                continue;
            return false;
        }
        AData += n;
        ASize -= n;
    }
    return true;
}

bool SendAll(int AFd, const QByteArray &ABytes, qint64 ADeadline)
{
    return SendAll(AFd, ABytes.constData(), ABytes.size(), ADeadline);
}

// One whole reply (by its Content-Length); empty on a close or the deadline.
QByteArray ReadReply(int AFd, qint64 ADeadline)
{
    QByteArray in;
    for (;;) {
        // The search runs over all bytes so far, since the end of the head may be split between
        // two reads. With 100 bytes of head and a length of 50, the reply is whole at 100 + 4 + 50
        // = 154 bytes.
        const qsizetype head = in.indexOf("\r\n\r\n");
        if (head >= 0) {
            static const QRegularExpression length(QStringLiteral("(?i)content-length: *([0-9]+)"));
            const QRegularExpressionMatch m = length.match(QString::fromLatin1(in.left(head)));
            // A head without a Content-Length counts as a whole reply at once, with whatever part
            // of a body has arrived by then.
            if (!m.hasMatch() || in.size() - head - 4 >= m.captured(1).toLongLong())
                return in;
        }
        pollfd p{AFd, POLLIN, 0};
        if (NowMs() > ADeadline || ::poll(&p, 1, 100) < 0)
            return {};
        // Hang-ups and errors go on to recv as well: there may still be bytes to read, and once
        // there are none recv reports the close. A reply cut off halfway is dropped, not returned
        // in part.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[65536];
        const ssize_t n = ::recv(AFd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        in.append(buffer, n);
    }
}

// One connection carries one request. Sending and reading share a single deadline, while
// connecting is not covered by it. Each kind of failure gives an empty array, so callers need to
// test only the reply.
QByteArray Exchange(const char *AFrom, int APort, const QByteArray &ARequest, qint64 ATimeoutMs = 90000)
{
    const int fd = Connect(AFrom, APort);
    if (fd < 0)
        return {};
    const qint64 deadline = NowMs() + ATimeoutMs;
    const QByteArray reply = SendAll(fd, ARequest, deadline) ? ReadReply(fd, deadline) : QByteArray();
    ::close(fd);
    return reply;
}

QJsonObject JsonOf(const QByteArray &AReply)
{
    // An empty reply is fine here: indexOf gives -1, mid(3) of nothing is empty, and the result is
    // an empty object. Lookups on it then give empty strings or their defaults, which is how
    // callers notice a failure.
    return QJsonDocument::fromJson(AReply.mid(AReply.indexOf("\r\n\r\n") + 4)).object();
}

// ABody must be form-encoded already. With an empty token the Authorization line is left out
// altogether, unlike in MultipartRequest.
QByteArray FormRequest(const QByteArray &APath, const QByteArray &ABody, const QString &AToken = QString())
{
    return "POST " + APath + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
           + (AToken.isEmpty() ? QByteArray() : "Authorization: Bearer " + AToken.toUtf8() + "\r\n")
           + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(ABody.size())
           + "\r\n\r\n" + ABody;
}

// The Authorization line is written even for an empty token; SignedIn relies on that to put a
// token in later. Names and values go in unescaped, so none of them may contain the boundary.
QByteArray MultipartRequest(const QByteArray &APath, const QList<QPair<QByteArray, QByteArray>> &AFields,
                            const QList<QPair<QByteArray, QByteArray>> &AFiles, const QString &AToken)
{
    QByteArray body;
    for (const auto &[name, value] : AFields)
        body += "--BenchBoundary\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    for (const auto &[name, value] : AFiles)
        body += "--BenchBoundary\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"f\"\r\n\r\n" + value
                + "\r\n";
    body += "--BenchBoundary--\r\n";
    // The head is put together last, because Content-Length needs the size of the finished body.
    return "POST " + APath + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer " + AToken.toUtf8()
           + "\r\nContent-Type: multipart/form-data; boundary=BenchBoundary\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// ---------------------------------------------------------------- the service

class TBenchService
{
public:
    // The service is started on port 0, so the system gives it a free port and benchmarks do not
    // collide with anything already listening. The real port is then read from the line the
    // service prints when it is ready.
    bool Start()
    {
        QByteArray exe = qgetenv("BRIM_BENCH_SERVICE");
        if (exe.isEmpty())
            exe = BRIMSERVICE_EXE;
        FExe = QString::fromLocal8Bit(exe);
        FProcess.setProgram(FExe);
        // Default password rounds, as a service runs.
        FProcess.setArguments({QStringLiteral("--data"), Data(), QStringLiteral("serve"), QStringLiteral("--port"),
                               QStringLiteral("0")});
        // Nobody reads the error output, and a pipe that filled up could block the service in the
        // middle of a measurement.
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        FProcess.start();
        if (!FProcess.waitForStarted(30000))
            return false;
        static const QRegularExpression ready(QStringLiteral("listening on http://127.0.0.1:([0-9]+)"));
        QByteArray out;
        const qint64 until = NowMs() + 60000;
        while (NowMs() < until) {
            FProcess.waitForReadyRead(200);
            // Output is collected over the rounds because the line may arrive in pieces. Without a
            // match within 60 seconds the start counts as failed.
            out += FProcess.readAllStandardOutput();
            const QRegularExpressionMatch m = ready.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                Port = m.captured(1).toInt();
                return true;
            }
        }
        return false;
    }
    ~TBenchService()
    {
        // The service is first asked to end and gets 30 seconds for it; only then is it killed.
        FProcess.terminate();
        if (!FProcess.waitForFinished(30000))
            FProcess.kill();
    }
    QString Data() const { return FDir.path() + QStringLiteral("/service"); }
    // Runs the same executable as a second process on the same data folder, while the service
    // itself keeps running.
    int Admin(const QStringList &AArgs, const QByteArray &AInput = {}) const
    {
        QProcess p;
        p.start(FExe, QStringList{QStringLiteral("--data"), Data()} + AArgs);
        p.waitForStarted(30000);
        p.write(AInput);
        // Closing the channel tells a command that reads its standard input that nothing more
        // follows.
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return p.exitCode();
    }
    // A new account's login token.
    QString Register(const QByteArray &AEmail, const char *AFrom = "127.0.0.1") const
    {
        return JsonOf(Exchange(AFrom, Port, FormRequest("/v6/user/register", "email=" + QUrl::toPercentEncoding(AEmail) + "&password=" + KPassword)))
            .value("payload")
            .toObject()
            .value("sid")
            .toString();
    }
    // The peak resident memory since the last reset, in MB.
    double PeakMb() const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(FProcess.processId()));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // Linux gives this value in kB: "153600 kB" is cut down to 153600 and divided by 1024,
        // which makes 150 MB. The result is -1 when the process or the line cannot be found.
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        return -1;
    }
    void ResetPeak() const
    {
        // Writing 5 to clear_refs makes Linux restart the peak at the current resident size.
        // Memory of the setup that was already given back is thus not counted, but what the
        // service still holds is.
        QFile f(QStringLiteral("/proc/%1/clear_refs").arg(FProcess.processId()));
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
    }

    int Port = 0;

private:
    // Declared before FProcess and so destroyed after it: the data folder goes away only once the
    // process object is gone.
    QTemporaryDir FDir;
    QProcess FProcess;
    QString FExe;
};

// ---------------------------------------------------------------- inputs

// A request made before the attacker signed in, with its token put in.
QByteArray SignedIn(QByteArray ARequest, const QString &AToken)
{
    // Looks for the line MultipartRequest writes for an empty token, so large requests can be
    // built once, before the service and its accounts exist. A request from FormRequest without a
    // token has no such line and would come back unchanged. The argument is a copy, so the
    // prepared request can be used again.
    return ARequest.replace(QByteArray("Authorization: Bearer \r\n"),
                            QByteArray("Authorization: Bearer " + AToken.toUtf8() + "\r\n"));
}

QByteArray CloudPushRequest(const QString &AToken, const QByteArray &AId, const QByteArray &AIndex)
{
    // The diff names the single file of the patch together with its MD5 in upper-case hex,
    // computed from the same bytes that go into the archive.
    const QByteArray md5 = QCryptographicHash::hash(AIndex, QCryptographicHash::Md5).toHex().toUpper();
    return MultipartRequest("/v6/sync/push",
                            {{"id", AId}, {"title", "Bench"},
                             {"diff", "{\"index\":{\"added\":[{\"name\":\"Main.blk\",\"MD5\":\"" + md5 + "\"}]}}"}},
                            {{"patch", *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), AIndex}})}}, AToken);
}

// A project index of about ABytes: pages a digest apart, each with a long name.
QByteArray HugeIndex(qint64 ABytes)
{
    // The long name makes a page element 2,053 bytes: 10 + 32 + 8 + 2,000 + 3. An index of 1000 MB
    // therefore has about 510,750 pages.
    const QByteArray name(2000, 'n');
    QByteArray xml = "<project><params><projectParam version=\"9\" platform=\"MtWeb\"/></params><pages>";
    // The loop overshoots ABytes by less than one page. The extra 4,096 bytes cover that and the
    // closing tags, so an array of this size is not reallocated at the end.
    xml.reserve(ABytes + 4096);
    for (int i = 0; xml.size() < ABytes; ++i)
        xml += "<page ID=\"" + QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Md5).toHex() + "\" name=\""
               + name + "\"/>";
    return xml + "</pages></project>";
}

// All elements are opened first and closed afterwards, so each lies inside the one before. A depth
// of 2 with the step "e" gives AOpen, then <e><e></e></e>, then AClose.
QByteArray DeepXml(const QByteArray &AOpen, const QByteArray &AClose, const QByteArray &AStep, int ADepth)
{
    QByteArray xml = AOpen;
    xml.reserve(ADepth * (AStep.size() + 8) + 200);
    for (int i = 0; i < ADepth; ++i)
        xml += "<" + AStep + ">";
    for (int i = 0; i < ADepth; ++i)
        xml += "</" + AStep + ">";
    return xml + AClose;
}

QList<QPair<QByteArray, QByteArray>> TemplateFields()
{
    return {{"type", "ttProjectTemplate"}, {"name", "Bench"},   {"platform", "MtWeb"},      {"width", "100"},
            {"height", "100"},             {"categoryID", "1"}, {"pageCount", "1"},         {"projectVersion", "1.0"},
            {"pageVersion", "1.0"},        {"description", "d"}};
}

// ---------------------------------------------------------------- a measurement

struct TLatencies
{
    std::vector<double> Ms;
    int Answered = 0; // requests answered at the first try
    double Median() const
    {
        if (Ms.empty())
            return 0;
        // Sorts a copy, so Ms keeps the order of the requests. For an even count the upper of the
        // two middle values is taken: with 200 samples that is index 100. No samples give 0, and
        // RunAttack guards its ratios against that.
        std::vector<double> s = Ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
    double Max() const { return Ms.empty() ? 0 : *std::max_element(Ms.begin(), Ms.end()); }
};

// The signed-in client: asks for its account until told to stop, each time
// on a new connection (as a client that comes back does). A refused or
// closed connection is tried again; the wait counts.
TLatencies Victim(const TBenchService &AService, const QString &AToken, std::atomic<bool> &AStop, int ACount = -1)
{
    // Runs until AStop is set or ACount samples are taken; a negative ACount means no limit.
    // RunAttack uses the first form during an attack and the second for the idle latency.
    TLatencies l;
    const QByteArray request = "GET /v6/user/userinfo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer "
                               + AToken.toUtf8() + "\r\n\r\n";
    while (!AStop && (ACount < 0 || int(l.Ms.size()) < ACount)) {
        const qint64 start = NowMs();
        const double preciseStart = NowPreciseMs();
        // One request gets at most 120 seconds over all its tries, and each try is given only the
        // time that is left. If they run out, the time waited is still recorded as a latency, but
        // the request does not count as answered. AStop is not looked at in here, so a request
        // under way is finished and counted.
        for (bool first = true; NowMs() - start < 120000; first = false) {
            if (Exchange("127.0.1.1", AService.Port, request, 120000 - (NowMs() - start)).startsWith("HTTP/1.1 200")) {
                if (first)
                    ++l.Answered;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        l.Ms.push_back(NowPreciseMs() - preciseStart);
        // The pause keeps this client from being a load of its own. It also means the 200 idle
        // samples take at least four seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return l;
}

// RunAttack always fills Token; the other fields stay empty unless the attack asks for them:
// Tokens through AAccounts, TemplateId through ATemplate and ProjectId through ATeam.
struct TAttackSetup
{
    QString Token; // of the attacker, signed in
    std::vector<QString> Tokens; // more accounts of the attacker, one per network
    QString TemplateId; // a stored 20 MB template file
    QString ProjectId; // a team project of the attacker
};

using TAttack = std::function<void(const TBenchService &, const TAttackSetup &, const std::atomic<bool> &AStop)>;

// Honest uploads made during an attack, and how many of them succeeded.
std::atomic<int> g_uploads{0};
// Both counters are global because the TAttack signature has no way to hand back results.
// RunAttack resets them before each attack and reports them only when there were uploads.
std::atomic<int> g_uploadsOk{0};

void RunAttack(benchmark::State &AState, const TAttack &AAttack, bool ATeam = false, bool ATemplate = false,
               int AAccounts = 0, const std::function<void(const TBenchService &)> &APrepare = {})
{
    // Every iteration gets its own service on an empty data folder, so no attack inherits the
    // state of the one before. All the setup comes before the timed phase.
    for (auto _ : AState) {
        TBenchService service;
        if (!service.Start()) {
            AState.SkipWithError("the service did not start");
            return;
        }
        // Registered from the address Victim later asks from, which is not one the hostile
        // requests use.
        const QString victim = service.Register("victim@bench.test", "127.0.1.1");
        TAttackSetup setup;
        setup.Token = service.Register("attacker@bench.test");
        if (victim.isEmpty() || setup.Token.isEmpty()) {
            AState.SkipWithError("no accounts");
            return;
        }
        // One account per network, each registered from its own.
        for (int i = 0; i < AAccounts; ++i)
            setup.Tokens.push_back(service.Register("attacker" + QByteArray::number(i) + "@bench.test",
                                                    QByteArray("127." + QByteArray::number(100 + i) + ".0.1").constData()));
        // Runs once the service is up but before the idle measurement, so idle and attack
        // latencies are taken on the same data.
        if (APrepare)
            APrepare(service);
        g_uploads = 0;
        g_uploadsOk = 0;
        if (ATeam) {
            // The team is created by a command of its own, next to the running service. Then a
            // small project is pushed, and the projectID in the reply is what attack 4 refers to.
            service.Admin({"teams", "create", "Bench", "--owner", "attacker@bench.test"});
            const QByteArray project = *brimservice::WriteServiceZip(
                {{QStringLiteral("Main.blk"), "<project name=\"P\"><pages/><masters/><enterprise syncversion=\"0\"/></project>"}});
            setup.ProjectId = JsonOf(Exchange("127.0.0.1", service.Port,
                                              MultipartRequest("/v6/coprojectsync/push", {{"message", "m"}}, {{"file", project}}, setup.Token)))
                                  .value("payload").toObject().value("projectID").toString();
        }
        if (ATemplate) {
            // The array starts uninitialised, so the loop has to set every byte. The bytes depend
            // only on their index and are the same on each run: byte 1 is 187, the low eight bits
            // of 2654435761 >> 13 = 324027. The cast to 64 bits keeps the product from wrapping.
            QByteArray noise(20 * MB, Qt::Uninitialized);
            for (qsizetype i = 0; i < noise.size(); ++i)
                noise[i] = char((quint64(i) * 2654435761u) >> 13);
            setup.TemplateId = JsonOf(Exchange("127.0.0.1", service.Port,
                                               MultipartRequest("/v6/template/upload", TemplateFields(),
                                                                {{"file", *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), noise}})}},
                                                                setup.Token)))
                                   .value("payload").toObject().value("id").toString();
        }
        std::atomic<bool> stop{false};
        // The idle latency is measured on this thread after all setup, before anything hostile is
        // sent. The peak is reset only after it, so that it belongs to the attack phase.
        const TLatencies idle = Victim(service, victim, stop, 200);
        service.ResetPeak();
        TLatencies during;
        // The measuring thread starts before the attack, so the first effects are caught too. It
        // writes to "during", which may be read only after the join below.
        std::thread measuring([&] { during = Victim(service, victim, stop); });
        const qint64 start = NowMs();
        // The attack ends by itself, or is stopped at the cap.
        std::atomic<bool> attackDone{false};
        std::atomic<int> attacks{0};
        std::thread attacking([&] {
            // The attack runs at least once and is repeated while less than three seconds have
            // passed since the start. One that takes 0.8 seconds runs four times, as 2.4 is still
            // below the limit and 3.2 is not.
            do {
                AAttack(service, setup, stop);
                ++attacks;
            } while (!stop && NowMs() - start < KPhaseMinMs);
            attackDone = true;
        });
        while (!attackDone && NowMs() - start < KPhaseCapMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Taken before the joins, so the time the threads need to wind down is not part of the
        // result.
        const double attackMs = double(NowMs() - start);
        // The flag ends the measuring as well as the attack. An attack that does not look at it
        // goes on until its own exchanges are over, and the join waits for that.
        stop = true;
        measuring.join();
        attacking.join();
        // Google Benchmark wants seconds here. The value is what gets reported, because main
        // registers the attacks with UseManualTime.
        AState.SetIterationTime(attackMs / 1000);
        AState.counters["idle_ms"] = idle.Median();
        AState.counters["median_ms"] = during.Median();
        AState.counters["worst_ms"] = during.Max();
        AState.counters["median_x_idle"] = idle.Median() > 0 ? during.Median() / idle.Median() : 0;
        AState.counters["worst_x_idle"] = idle.Median() > 0 ? during.Max() / idle.Median() : 0;
        // Read while the service is still running, since the figure comes from its entry in /proc.
        // It includes the winding down of the attack.
        AState.counters["peak_MB"] = service.PeakMb();
        AState.counters["requests"] = double(during.Ms.size());
        AState.counters["attacks"] = attacks.load();
        // With 150 requests of which 147 were answered at the first try this is 98. Requests that
        // needed a second try lower the share even if they succeeded in the end.
        AState.counters["answered_pct"] = during.Ms.empty() ? 0 : 100.0 * during.Answered / double(during.Ms.size());
        if (g_uploads > 0) {
            AState.counters["uploads"] = g_uploads.load();
            AState.counters["uploads_ok"] = g_uploadsOk.load();
        }
    }
}

// Keeps the connections open, a byte now and then, until the attack's time is up.
void Hold(std::vector<int> &AFds, const QByteArray &AByte, const std::atomic<bool> &AStop, int AHoldMs)
{
    // Takes over the descriptors and closes them at the end, so callers must not close or use them
    // afterwards. With an empty AByte the connections are only kept open. The flag is checked once
    // a second, so the return may come up to a second late.
    const qint64 until = NowMs() + AHoldMs;
    while (!AStop && NowMs() < until) {
        for (int fd : AFds)
            if (fd >= 0 && !AByte.isEmpty())
                ::send(fd, AByte.constData(), size_t(AByte.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    for (int fd : AFds)
        if (fd >= 0)
            ::close(fd);
}

// ---------------------------------------------------------------- the attacks

void BM_1_TemplateRecordsShareOneBlock(benchmark::State &AState)
{
    // Built before RunAttack, so its cost stays out of every measurement. The attack borrows it by
    // reference, which holds because RunAttack joins its threads before it returns. The other
    // attacks with large inputs do the same.
    const QByteArray package = brim::test::SharedBlockPackage(3000, 8 * MB);
    RunAttack(AState, [&](const TBenchService &AService, const TAttackSetup &ASetup, const std::atomic<bool> &) {
        Exchange("127.0.0.2", AService.Port,
                 MultipartRequest("/v6/template/upload", TemplateFields(), {{"file", package}}, ASetup.Token));
    });
}

void BM_2_CloudIndexOf1000MB(benchmark::State &AState)
{
    // The inner scope frees the index of 1000 MB before the service starts; only the packed
    // request stays in memory. The token is empty because there is no account yet, and SignedIn
    // puts it in for each push.
    QByteArray request;
    {
        const QByteArray index = HugeIndex(1000 * MB);
        request = CloudPushRequest(QString(), "huge", index);
    }
    RunAttack(AState, [&](const TBenchService &AService, const TAttackSetup &ASetup, const std::atomic<bool> &) {
        Exchange("127.0.0.2", AService.Port, SignedIn(request, ASetup.Token));
        // After the push the list of projects is asked for five times, so the attack covers later
        // requests of an account that sent such an index as well as the upload.
        for (int i = 0; i < 5; ++i)
            Exchange("127.0.0.2", AService.Port, FormRequest("/v6/sync/list", {}, ASetup.Token));
    });
}

void BM_3_IndexesNestAMillionDeep(benchmark::State &AState)
{
    // The same depth is tried along two paths: as the project index of a cloud push, and as the
    // index.xml of a package that goes to both the library and the style upload.
    const QByteArray cloud = CloudPushRequest(QString(), "deep",
                                              DeepXml("<project><pages>", "</pages></project>", "page ID=\"p\"", 1000000));
    const QByteArray lib = *brimservice::WriteServiceZip(
        {{QStringLiteral("index.xml"), DeepXml("<lib id=\"{L}\" name=\"n\">", "</lib>", "e", 1000000)}});
    RunAttack(AState, [&](const TBenchService &AService, const TAttackSetup &ASetup, const std::atomic<bool> &) {
        Exchange("127.0.0.2", AService.Port, SignedIn(cloud, ASetup.Token));
        for (int i = 0; i < 3; ++i)
            Exchange("127.0.0.2", AService.Port, FormRequest("/v6/sync/list", {}, ASetup.Token));
        Exchange("127.0.0.2", AService.Port, MultipartRequest("/v6/lib/upload", {}, {{"file", lib}}, ASetup.Token));
        Exchange("127.0.0.2", AService.Port, MultipartRequest("/v6/style/upload", {}, {{"file", lib}}, ASetup.Token));
    });
}

void BM_4_TeamIndexOf61MB(benchmark::State &AState)
{
    // An element is 7 bytes, so 61 MB, or 63,963,136 bytes, hold 9,137,590 of them. The index is
    // sent as it is, not packed, so the request really has that size.
    const QByteArray index = "<project name=\"Wide\"><pages>" + QByteArray("<page/>").repeated(int(61 * MB / 7))
                             + "</pages><masters/><enterprise syncversion=\"1\"/></project>";
    // The last argument asks RunAttack for the team project; without it ProjectId would be empty
    // and the check would refer to no project.
    RunAttack(
        AState,
        [&](const TBenchService &AService, const TAttackSetup &ASetup, const std::atomic<bool> &) {
            Exchange("127.0.0.2", AService.Port,
                     MultipartRequest("/v6/coprojectsync/check", {{"id", ASetup.ProjectId.toUtf8()}}, {{"file", index}}, ASetup.Token));
        },
        true);
}

void BM_5_SlowBodiesFromNineAddresses(benchmark::State &AState)
{
    RunAttack(AState, [](const TBenchService &AService, const TAttackSetup &, const std::atomic<bool> &AStop) {
        // Nine addresses with 32 connections each make 288. Every head declares 100,000 bytes, but
        // Hold adds one byte a second for ten seconds, so no body is ever finished.
        std::vector<int> fds;
        for (int address = 2; address <= 10; ++address)
            for (int i = 0; i < 32; ++i) {
                const int fd = Connect(QStringLiteral("127.0.0.%1").arg(address).toLatin1().constData(), AService.Port);
                if (fd >= 0)
                    SendAll(fd, "POST /v6/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: 100000\r\n\r\nemail=", NowMs() + 1000);
                fds.push_back(fd);
            }
        Hold(fds, "a", AStop, 10000);
    });
}

void BM_6_EmptyLinesAndTrickledBodies(benchmark::State &AState)
{
    RunAttack(AState, [](const TBenchService &AService, const TAttackSetup &, const std::atomic<bool> &AStop) {
        // Two kinds of connection, 30 each: one never gets past empty lines, the other has a whole
        // head and a body that grows by a byte a second, about 10 of the 100 declared.
        std::vector<int> lines, bodies;
        for (int i = 0; i < 30; ++i) {
            lines.push_back(Connect("127.0.0.2", AService.Port));
            const int fd = Connect("127.0.0.3", AService.Port);
            if (fd >= 0)
                SendAll(fd, "POST /v6/user/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n", NowMs() + 1000);
            bodies.push_back(fd);
        }
        // Hold blocks for its whole time, so the second group needs a thread for both to run side
        // by side. It borrows the vector and must be joined before that goes out of scope.
        std::thread body([&] { Hold(bodies, "a", AStop, 10000); });
        Hold(lines, "\r\n", AStop, 10000);
        body.join();
    });
}

void BM_7_UnfinishedUploadsOf200MB(benchmark::State &AState)
{
    // The heads declare 209,715,200 bytes, which is 200 MB, and this part has 190. Each upload
    // therefore stays 10 MB short, and the service is left waiting for the end.
    const QByteArray part(190 * MB, 'z');
    RunAttack(AState, [&](const TBenchService &AService, const TAttackSetup &, const std::atomic<bool> &AStop) {
        std::vector<int> fds;
        std::vector<std::thread> senders;
        for (int i = 0; i < 12; ++i) {
            const int fd = Connect("127.0.0.2", AService.Port);
            fds.push_back(fd);
            // The descriptor is captured by value because it changes with each turn of the loop.
            // The 190 MB are borrowed by all twelve threads, so they are in memory only once.
            senders.emplace_back([&, fd] {
                if (fd >= 0 && SendAll(fd, "POST /v6/sync/push HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                                           "Content-Length: 209715200\r\n\r\n", NowMs() + 1000))
                    SendAll(fd, part, NowMs() + KPhaseCapMs);
            });
        }
        // All senders must be done before Hold closes the descriptors; otherwise a thread could
        // write to a number that has been closed and given out again.
        for (std::thread &t : senders)
            t.join();
        Hold(fds, {}, AStop, 3000);
    });
}

void BM_8_FormsOf260And240MB(benchmark::State &AState)
{
    const QByteArray encoded = "a=" + QByteArray(260 * MB, 'x');
    // Fifteen fields, each 64 bytes short of 16 MB, come to 240 MB less 960 bytes. The other
    // request is a single form value of 260 MB.
    QList<QPair<QByteArray, QByteArray>> fields;
    for (int i = 0; i < 15; ++i)
        fields.append({"f" + QByteArray::number(i), QByteArray(16 * MB - 64, 'x')});
    RunAttack(AState, [&](const TBenchService &AService, const TAttackSetup &ASetup, const std::atomic<bool> &) {
        // The two requests run in threads of their own so that both bodies reach the service at
        // the same time. The encoded form is sent without a token, the multipart one with it.
        std::thread a([&] { Exchange("127.0.0.2", AService.Port, FormRequest("/v6/sync/push", encoded), KPhaseCapMs); });
        std::thread b([&] {
            Exchange("127.0.0.3", AService.Port, MultipartRequest("/v6/sync/push", fields, {}, ASetup.Token), KPhaseCapMs);
        });
        a.join();
        b.join();
    });
}

void BM_9_RepliesNobodyReads(benchmark::State &AState)
{
    // One request is 27 bytes, so a million of them are 27 million bytes on a single connection.
    // None of the replies is ever read.
    const QByteArray pipelined = QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n").repeated(1000000);
    RunAttack(
        AState,
        [&](const TBenchService &AService, const TAttackSetup &ASetup, const std::atomic<bool> &AStop) {
            std::vector<int> fds;
            const int pipe = Connect("127.0.0.2", AService.Port);
            std::thread sender([&] { SendAll(pipe, pipelined, NowMs() + 10000); });
            const QByteArray get = "GET /files/templates/" + ASetup.TemplateId.toUtf8() + ".bl HTTP/1.1\r\nHost: x\r\n\r\n";
            for (int i = 0; i < 40; ++i) {
                const int fd = Connect(i % 2 ? "127.0.0.3" : "127.0.0.4", AService.Port);
                // A small receive buffer makes the kernel accept only little of each reply, so the
                // rest of the 20 MB file stays on the side of the service.
                const int small = 4096;
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                if (fd >= 0)
                    SendAll(fd, get, NowMs() + 1000);
                fds.push_back(fd);
            }
            // The sender must have finished before its connection joins the others, because Hold
            // closes every descriptor it is given.
            sender.join();
            fds.push_back(pipe);
            Hold(fds, {}, AStop, 5000);
        },
        false, true);
}

void BM_10_WrongLoginsAtFullRounds(benchmark::State &AState)
{
    RunAttack(AState, [](const TBenchService &AService, const TAttackSetup &, const std::atomic<bool> &) {
        // Ten threads, one per address, send 20 logins each, one after the other: 200 in all with
        // at most ten under way.
        std::vector<std::thread> threads;
        for (int address = 2; address < 12; ++address)
            threads.emplace_back([&, address] {
                const QByteArray from = "127.0.0." + QByteArray::number(address);
                // The number in the name is address * 100 + i, for example 305 for address 3 and i
                // = 5. As i stays below 100, no name comes twice within a run, and none of them
                // was registered.
                for (int i = 0; i < 20; ++i)
                    Exchange(from.constData(), AService.Port,
                             FormRequest("/v6/user/login", "email=n" + QByteArray::number(address * 100 + i)
                                                               + "%40bench.test&password=wrong-1"));
            });
        for (std::thread &t : threads)
            t.join();
    });
}

// Connections from many networks that are opened again as soon as the
// service cuts them, until the attack's time is up.
void Crowd(const TBenchService &AService, int ANetworks, int APerNetwork, const std::atomic<bool> &AStop)
{
    // The address is kept beside the descriptor, so that a connection that was cut is opened again
    // from the same place.
    struct THeld
    {
        QByteArray From;
        int Fd;
    };
    std::vector<THeld> held;
    for (int n = 0; n < ANetworks; ++n)
        for (int i = 0; i < APerNetwork; ++i) {
            // At most 32 of one address.
            const QByteArray from = "127." + QByteArray::number(2 + n) + ".0." + QByteArray::number(1 + i / 32);
            // The last part of the address is 1 + i / 32: connections 0 to 31 share one address
            // and number 32 would start the next. Both callers stay at 32 or fewer per network, so
            // each uses one address there.
            held.push_back({from, Connect(from.constData(), AService.Port)});
        }
    const qint64 until = NowMs() + 10000;
    while (!AStop && NowMs() < until) {
        for (THeld &h : held) {
            pollfd p{h.Fd, POLLIN, 0};
            // Nothing is ever sent on these connections, so anything readable is taken as the
            // service ending them, be it a plain close or an answer first. The poll does not wait,
            // so one pass over all of them is quick. A connection that failed to open is tried
            // again in each round.
            if (h.Fd < 0 || (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)))) {
                if (h.Fd >= 0)
                    ::close(h.Fd);
                h.Fd = Connect(h.From.constData(), AService.Port);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const THeld &h : held)
        if (h.Fd >= 0)
            ::close(h.Fd);
}

void BM_11_ConnectionsOf8Networks(benchmark::State &AState)
{
    // Eight networks with 32 connections each are 256 in all. Attack 12 has the same total as 64
    // times 4, so the two differ only in how the load is spread.
    RunAttack(AState, [](const TBenchService &AService, const TAttackSetup &, const std::atomic<bool> &AStop) {
        Crowd(AService, 8, 32, AStop);
    });
}

void BM_12_ConnectionsOf64Networks(benchmark::State &AState)
{
    RunAttack(AState, [](const TBenchService &AService, const TAttackSetup &, const std::atomic<bool> &AStop) {
        Crowd(AService, 64, 4, AStop);
    });
}

// Used both for the file that the prepare step writes and for the path that is requested, so the
// two always agree.
const char *const KInstaller = "brimlake-9.0.0.0.tar.gz";

void BM_13_InstallersNobodyReads(benchmark::State &AState)
{
    RunAttack(
        AState,
        [](const TBenchService &AService, const TAttackSetup &, const std::atomic<bool> &AStop) {
            std::vector<int> fds;
            const QByteArray path = QByteArray("/release/") + KInstaller;
            for (int i = 0; i < 24; ++i) {
                const int fd = Connect(QByteArray("127." + QByteArray::number(2 + i) + ".0.1").constData(), AService.Port);
                const int small = 4096;
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                if (fd >= 0)
                    SendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n", NowMs() + 1000);
                fds.push_back(fd);
                // The HEAD requests come from networks 40 to 63, apart from the readers on 2 to
                // 25. If the reply declares a length, ReadReply waits for a body that HEAD never
                // brings, so the exchange ends when the service closes or after five seconds. Its
                // result is not used.
                Exchange(QByteArray("127." + QByteArray::number(40 + i) + ".0.1").constData(), AService.Port,
                         "HEAD " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 5000);
            }
            Hold(fds, {}, AStop, 10000);
        },
        false, false, 0, [](const TBenchService &AService) {
            QDir().mkpath(AService.Data() + QStringLiteral("/releases"));
            QFile file(AService.Data() + QStringLiteral("/releases/") + QLatin1String(KInstaller));
            if (!file.open(QIODevice::WriteOnly))
                return;
            QByteArray block(MB, Qt::Uninitialized);
            for (int i = 0; i < 150; ++i) {
                // The value depends on the offset in the whole file, not in the block, so
                // neighbouring blocks differ although the same array is used for all 150.
                for (qsizetype j = 0; j < block.size(); ++j)
                    block[j] = char(((qint64(i) * MB + j) * 2654435761u) >> 13);
                file.write(block);
            }
        });
}

// An honest cloud upload of a megabyte of random bytes, from its own network.
void HonestUpload(const TBenchService &AService, const QString &AToken, int AIndex)
{
    // Random bytes hardly compress, so the upload stays at about a megabyte on the wire. Each call
    // draws new ones.
    QByteArray noise(int(MB), Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char(std::rand());
    const QByteArray index = "<project><params><projectParam version=\"9\" platform=\"MtWeb\"/></params><pages/></project>";
    const auto md5 = [](const QByteArray &ABytes) {
        return QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex().toUpper();
    };
    const QByteArray request = MultipartRequest(
        "/v6/sync/push",
        {{"id", "honest" + QByteArray::number(AIndex)}, {"title", "Honest"},
         {"diff", "{\"index\":{\"added\":[{\"name\":\"Main.blk\",\"MD5\":\"" + md5(index)
                      + "\"},{\"name\":\"BBX/noise.bbx\",\"MD5\":\"" + md5(noise) + "\"}]}}"}},
        {{"patch", *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), index}, {QStringLiteral("BBX/noise.bbx"), noise}})}},
        AToken);
    // Counted before the exchange, so an upload that gets no reply still lowers the share of those
    // that succeeded.
    ++g_uploads;
    // The default of -1 matters: a failed exchange gives an empty object, and without it the
    // absent code would read as 0 and pass for success.
    if (JsonOf(Exchange("127.99.0.1", AService.Port, request, 60000)).value("code").toInt(-1) == 0)
        ++g_uploadsOk;
}

void BM_14_TricklingHeadsOfFourNetworks(benchmark::State &AState)
{
    RunAttack(
        AState,
        [](const TBenchService &AService, const TAttackSetup &ASetup, const std::atomic<bool> &AStop) {
            // 2 GB declared in all: the most one network may on three, the rest on a fourth.
            const QList<QPair<int, qint64>> heads = {{0, 264 * MB}, {0, 264 * MB}, {0, 72 * MB}, {1, 264 * MB},
                                                     {1, 264 * MB}, {1, 72 * MB},  {2, 264 * MB}, {2, 264 * MB},
                                                     {2, 72 * MB},  {3, 248 * MB}};
            std::vector<int> fds;
            // Each of the first three networks declares 264 + 264 + 72 = 600 MB and the fourth
            // 248, which makes 2,048 MB. The 72 MB heads go to the template upload, the larger
            // ones to the cloud push.
            for (const auto &[network, length] : heads) {
                const int fd = Connect(QByteArray("127." + QByteArray::number(2 + network) + ".0.1").constData(), AService.Port);
                const QByteArray path = length == 72 * MB ? "/v6/template/upload" : "/v6/sync/push";
                if (fd >= 0)
                    SendAll(fd, "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                                "Content-Length: " + QByteArray::number(length) + "\r\n\r\n", NowMs() + 1000);
                fds.push_back(fd);
            }
            // The trickling runs in a thread so that this one can make the honest uploads
            // meanwhile, up to ten with a second between them. They use the one extra account that
            // RunAttack was asked for.
            std::thread trickle([&] { Hold(fds, "-", AStop, 15000); });
            for (int i = 0; i < 10 && !AStop; ++i) {
                HonestUpload(AService, ASetup.Tokens.at(0), i);
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            }
            trickle.join();
        },
        false, false, 1);
}

// Cloud pushes at once, each from a network and an account of its own.
void Pushes(const TBenchService &AService, const TAttackSetup &ASetup, const std::vector<QByteArray> &ARequests)
{
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ASetup.Tokens.size(); ++i)
        threads.emplace_back([&, i] {
            // Account i was registered by RunAttack from the network numbered 100 + i and pushes
            // from the same one. ARequests must not be empty; if it is shorter than the list of
            // accounts, its requests are used in turn. SignedIn gives every thread a request of
            // its own.
            Exchange(QByteArray("127." + QByteArray::number(100 + int(i)) + ".0.1").constData(), AService.Port,
                     SignedIn(ARequests[i % ARequests.size()], ASetup.Tokens[i]), 120000);
        });
    for (std::thread &t : threads)
        t.join();
}

void BM_15_PushesInflatingTo300MB(benchmark::State &AState)
{
    // 3 MB of random bytes beside 297 MB of zeros: an archive of about 3 MB,
    // within the ratio of inflated bytes an archive may have.
    const QByteArray zeros(297 * MB, '\0');
    QByteArray noise(3 * MB, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char(std::rand());
    const QByteArray index = "<project><params><projectParam version=\"9\" platform=\"MtWeb\"/></params><pages/></project>";
    const QByteArray diff = "{\"index\":{\"added\":[{\"name\":\"Main.blk\",\"MD5\":\""
                            + QCryptographicHash::hash(index, QCryptographicHash::Md5).toHex().toUpper()
                            + "\"},{\"name\":\"BBX/zeros.bbx\",\"MD5\":\""
                            + QCryptographicHash::hash(zeros, QCryptographicHash::Md5).toHex().toUpper()
                            + "\"},{\"name\":\"BBX/noise.bbx\",\"MD5\":\""
                            + QCryptographicHash::hash(noise, QCryptographicHash::Md5).toHex().toUpper() + "\"}]}}";
    // Packed once and put into all 16 requests, which differ only in their id. Pushed together
    // they are about 48 MB on the wire and 4,800 MB once inflated.
    const QByteArray zip = *brimservice::WriteServiceZip(
        {{QStringLiteral("Main.blk"), index}, {QStringLiteral("BBX/zeros.bbx"), zeros}, {QStringLiteral("BBX/noise.bbx"), noise}});
    std::vector<QByteArray> requests;
    for (int i = 0; i < 16; ++i)
        requests.push_back(MultipartRequest("/v6/sync/push", {{"id", "big" + QByteArray::number(i)}, {"title", "Big"}, {"diff", diff}},
                                            {{"patch", zip}}, QString()));
    RunAttack(
        AState,
        [&](const TBenchService &AService, const TAttackSetup &ASetup, const std::atomic<bool> &) {
            Pushes(AService, ASetup, requests);
        },
        false, false, 16);
}

void BM_16_PushesOf19999Entries(benchmark::State &AState)
{
    QList<QPair<QString, QByteArray>> entries;
    QByteArray added;
    const QByteArray index = "<project><params><projectParam version=\"9\" platform=\"MtWeb\"/></params><pages/></project>";
    entries.append({QStringLiteral("Main.blk"), index});
    // With the index these make 19,999 entries. The number inside each one gives it bytes and a
    // digest of its own, so no two entries are equal.
    for (int i = 0; i < 19998; ++i)
        entries.append({QStringLiteral("BBX/e%1.bbx").arg(i), "<brimup n=\"" + QByteArray::number(i) + "\"/>"});
    // The list is made from the same entries as the archive, in the same order. The comma goes in
    // front of each item but the first, which keeps the JSON valid.
    for (const auto &[name, bytes] : entries)
        added += (added.isEmpty() ? "" : ",") + QByteArray("{\"name\":\"") + name.toUtf8() + "\",\"MD5\":\""
                 + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper() + "\"}";
    const QByteArray zip = *brimservice::WriteServiceZip(entries);
    std::vector<QByteArray> requests;
    for (int i = 0; i < 16; ++i)
        requests.push_back(MultipartRequest("/v6/sync/push",
                                            {{"id", "many" + QByteArray::number(i)}, {"title", "Many"},
                                             {"diff", "{\"index\":{\"added\":[" + added + "]}}"}},
                                            {{"patch", zip}}, QString()));
    RunAttack(
        AState,
        [&](const TBenchService &AService, const TAttackSetup &ASetup, const std::atomic<bool> &) {
            Pushes(AService, ASetup, requests);
        },
        false, false, 16);
}

void BM_17_WrongLoginsFrom64Networks(benchmark::State &AState)
{
    RunAttack(AState, [](const TBenchService &AService, const TAttackSetup &, const std::atomic<bool> &) {
        std::vector<std::thread> threads;
        // Unlike attack 10, where ten addresses of one network send many logins in turn, here 64
        // networks, numbered 130 to 193, send one each at the same moment.
        for (int n = 0; n < 64; ++n)
            threads.emplace_back([&, n] {
                const QByteArray from = "127." + QByteArray::number(130 + n) + ".0.1";
                Exchange(from.constData(), AService.Port,
                         FormRequest("/v6/user/login", "email=w" + QByteArray::number(n) + "%40bench.test&password=wrong-1"));
            });
        for (std::thread &t : threads)
            t.join();
    });
}

bool Wanted(int AItem)
{
    // An unset or empty variable selects everything. Items are compared as whole texts, so "1,14"
    // runs 1 and 14 but not 11, and a space after a comma would keep the item behind it from
    // matching.
    const QByteArray items = qgetenv("BRIM_BENCH_ITEMS");
    return items.isEmpty() || items.split(',').contains(QByteArray::number(AItem));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt expects an application object for its process handling. No event loop is run;
    // TBenchService uses the blocking waits of QProcess instead.
    QCoreApplication app(argc, argv);
    const struct
    {
        int Item;
        const char *Name;
        void (*Run)(benchmark::State &);
    } items[] = {
        {1, "1_template_records_share_one_block", BM_1_TemplateRecordsShareOneBlock},
        {2, "2_cloud_index_of_1000_MB", BM_2_CloudIndexOf1000MB},
        {3, "3_indexes_nest_a_million_deep", BM_3_IndexesNestAMillionDeep},
        {4, "4_team_index_of_61_MB", BM_4_TeamIndexOf61MB},
        {5, "5_slow_bodies_from_nine_addresses", BM_5_SlowBodiesFromNineAddresses},
        {6, "6_empty_lines_and_trickled_bodies", BM_6_EmptyLinesAndTrickledBodies},
        {7, "7_unfinished_uploads_of_200_MB", BM_7_UnfinishedUploadsOf200MB},
        {8, "8_forms_of_260_and_240_MB", BM_8_FormsOf260And240MB},
        {9, "9_replies_nobody_reads", BM_9_RepliesNobodyReads},
        {10, "10_wrong_logins_at_full_rounds", BM_10_WrongLoginsAtFullRounds},
        {11, "11_connections_of_8_networks", BM_11_ConnectionsOf8Networks},
        {12, "12_connections_of_64_networks", BM_12_ConnectionsOf64Networks},
        {13, "13_installers_nobody_reads", BM_13_InstallersNobodyReads},
        {14, "14_trickling_heads_of_four_networks", BM_14_TricklingHeadsOfFourNetworks},
        {15, "15_pushes_inflating_to_300_MB", BM_15_PushesInflatingTo300MB},
        {16, "16_pushes_of_19999_entries", BM_16_PushesOf19999Entries},
        {17, "17_wrong_logins_from_64_networks", BM_17_WrongLoginsFrom64Networks},
    };
    // One iteration is enough, as RunAttack repeats short attacks itself and each iteration would
    // start a new service. With manual time only the attack phase is reported, not the setup or
    // the idle measurement. Registration has to come before RunSpecifiedBenchmarks, which runs
    // what is registered by then.
    for (const auto &item : items)
        if (Wanted(item.Item))
            benchmark::RegisterBenchmark(item.Name, item.Run)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
