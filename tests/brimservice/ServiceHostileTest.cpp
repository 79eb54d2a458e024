// The real brimservice on 127.0.0.1 attacked as a member of a team (or an
// account of no team) would attack it: each attack must be refused, and the
// service must still answer afterwards. Memory stays bounded under huge
// bodies and archives, and a slow client holds up nobody else.
#include "ServiceZip.h"

#include "support/BrimServiceFixture.h"
#include "support/HostileInputs.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <zip.h>

#include <functional>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using brim::test::BrimServiceFixture;
using brim::test::SharedBlockPackage;

namespace {

// Starts real service processes, mistreats them over loopback TCP and checks that hostile requests
// are refused, that ordinary ones still work and that peak memory stays under a bound. Builders
// make project, library and style packages, some nested very deep or inflating enormously.
// HostileClient sends raw HTTP from a chosen loopback address, while BrimServiceFixture makes
// well-formed calls and runs admin commands. ServiceHostileTest shares one process among its
// tests; the tests after it start their own, because limits and peak memory carry over within a
// process. RawConnect, RawSend and RawAnsweredOrClosed serve tests that hold many connections.
constexpr int KHostileWaitMs = 120000;
// The time a head may take on the suite's service (a body gets it and more).
constexpr int KRequestSeconds = 5;

// Holds no character that a form body must escape, because some cases append it to a body without
// percent-encoding.
const QString KPassword = QStringLiteral("secret-1");
// The first ID appears in the index, in the name of a BBX entry, in the lock request and in the
// merge diff, the second in the index and an entry name. A lock and a merge meet on a page through
// equal IDs, so these uses have to agree.
const QString KPage1 = QStringLiteral("A1B2C3D4-0000-0000-0000-000000000001");
const QString KPage2 = QStringLiteral("A1B2C3D4-0000-0000-0000-000000000002");

// ABase becomes the sync version of both pages and of the enterprise element, and AModified marks
// the first page alone. HostileIndex(0, true) goes into a first push, HostileIndex(1, true) into a
// merge that names base version 1.
QByteArray HostileIndex(int ABase, bool AModified)
{
    const QByteArray mod = AModified ? "True" : "False";
    return "<project name=\"Plan\"><pages><page name=\"Home\" ID=\"" + KPage1.toUtf8() + "\" ismodified=\"" + mod
           + "\" syncversion=\"" + QByteArray::number(ABase) + "\"/><page name=\"About\" ID=\"" + KPage2.toUtf8()
           + "\" ismodified=\"False\" syncversion=\"" + QByteArray::number(ABase)
           + "\"/></pages><masters/><enterprise syncversion=\"" + QByteArray::number(ABase) + "\"/></project>";
}

// Packs the index, with base 0, together with an entry for each of its two pages. AExtra is
// appended as given, which lets a case add an entry that has no place in a project. The writer's
// result is dereferenced at once, so packing has to succeed.
QByteArray HostileProject(const QList<QPair<QString, QByteArray>> &AExtra = {})
{
    return *brimservice::WriteServiceZip(QList<QPair<QString, QByteArray>>{{QStringLiteral("Main.blk"), HostileIndex(0, true)},
                                                                           {QStringLiteral("BBX/") + KPage1 + QStringLiteral(".bbx"), "<page/>"},
                                                                           {QStringLiteral("BBX/") + KPage2 + QStringLiteral(".bbx"), "<page/>"}}
                                         + AExtra);
}

// An index whose pages nest ADepth deep.
QByteArray DeepIndex(int ADepth)
{
    QByteArray xml = "<project name=\"Deep\"><pages>";
    // Room for 60 bytes a level. At depth 50,000 an opening tag takes at most 45 bytes, with a
    // five-digit number in its ID, and the closing tag 7, so the string grows without being
    // reallocated.
    xml.reserve(ADepth * 60);
    for (int i = 0; i < ADepth; ++i)
        xml += "<page name=\"p\" ID=\"P" + QByteArray::number(i) + "\" ismodified=\"True\">";
    // The closing tags keep the document well formed, so that a refusal is owed to the depth and
    // not to broken XML.
    for (int i = 0; i < ADepth; ++i)
        xml += "</page>";
    return xml + "</pages><masters/><enterprise syncversion=\"1\"/></project>";
}

// A small sound library: component "a" of the index comes with its a.xml and its thumbnail. Cases
// use it where the upload has to succeed and the sharing or the download is what is being tried.
QByteArray UserLibArchive()
{
    return *brimservice::WriteServiceZip(
        {{QStringLiteral("index.xml"),
          "<lib id=\"{L}\" name=\"Kit\" description=\"d\" version=\"1\"><component id=\"a\" name=\"a\" isdeleted=\"False\""
          " createtime=\"\" owner=\"1\"/></lib>"},
         {QStringLiteral("a.xml"), "<ComponentLib/>"},
         {QStringLiteral("thumbs/a.png"), "png"}});
}

// IDs of a style library and of its one style. The style's ID stands in the index and also names
// its file and its thumbnail, so these have to match.
const QString KStyleLib = QStringLiteral("5A8E0C3B-1111-4222-8333-944455556666");
const QString KStyle = QStringLiteral("5A8E0C3B-1111-4222-8333-944455557777");

// Writes AClaimedOwner into the style's owner attribute, so that one account can upload a style
// that credits another.
QByteArray StyleArchive(const QString &AClaimedOwner)
{
    return *brimservice::WriteServiceZip(
        {{QStringLiteral("index.xml"), "<lib id=\"" + KStyleLib.toUtf8() + "\" name=\"Look\" description=\"\"><style id=\""
                                           + KStyle.toUtf8() + "\" name=\"Red\" owner=\"" + AClaimedOwner.toUtf8()
                                           + "\" comTypeID=\"button\" createtime=\"\" isdeleted=\"False\"/></lib>"},
         {KStyle + QStringLiteral(".xml"), "<style/>"},
         {QStringLiteral("thumbs/") + KStyle + QStringLiteral(".png"), "png"}});
}

// A stored ZIP entry of AZeros zero bytes, deflated: a small archive that
// inflates to a lot.
QByteArray ZeroBomb(qint64 AZeros)
{
    // State of a source that makes its zeros on demand. Left counts down while reading, Size stays
    // unchanged for the stat call and for opening again, and Error is what libzip is handed when
    // it asks for the last error.
    struct TZeros
    {
        qint64 Left;
        qint64 Size;
        zip_error_t Error;
    };
    // On the heap because libzip keeps calling the callback after this point, up to the free
    // command, which deletes the state.
    auto *state = new TZeros{AZeros, AZeros, {}};
    zip_error_init(&state->Error);
    // Answers libzip's source commands, so that the entry's content is produced piece by piece and
    // the test needs no buffer of the full size.
    zip_source_callback callback = [](void *AState, void *AData, zip_uint64_t ALength, zip_source_cmd_t ACmd) -> zip_int64_t {
        auto *z = static_cast<TZeros *>(AState);
        switch (ACmd) {
        case ZIP_SOURCE_OPEN:
            // A source may be opened more than once, and each pass has to start with the full
            // count.
            z->Left = z->Size;
            return 0;
        case ZIP_SOURCE_READ: {
            // Bounded by the caller's buffer and by what is left. With nothing left this gives 0,
            // which libzip takes as the end of the data.
            const zip_int64_t n = std::min<zip_int64_t>(zip_int64_t(ALength), z->Left);
            memset(AData, 0, size_t(n));
            z->Left -= n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(AData);
            zip_stat_init(st);
            st->size = zip_uint64_t(z->Size);
            // Announces the size alone: libzip goes by a stat field when its valid bit is set.
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&z->Error, AData, ALength);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&z->Error);
            // The free command is the last one a source receives, so the state can go here.
            delete z;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Tells libzip which commands the callback handles; -1 ends the argument list. Seeking
            // is not among them, so the source is read from front to back.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_FREE, ZIP_SOURCE_ERROR, -1);
        default:
            return 0;
        }
    };
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer that can grow stands in for the archive file, so the archive is built in
    // memory.
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Closing the archive gives up its reference to this source. The extra reference taken here
    // keeps the buffer alive for reading afterwards, and the free at the end releases it.
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_source_t *zeros = zip_source_function(archive, callback, state);
    const zip_int64_t index = zip_file_add(archive, "BBX/zeros.bbx", zeros, 0);
    // Deflate reaches about 1,000 to 1 on zeros, so the 960 MB asked for by the memory test shrink
    // to about a megabyte.
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    // The zeros are read and compressed here: libzip fetches the content of added entries when the
    // archive is closed.
    zip_close(archive);
    zip_error_fini(&error);
    QByteArray out;
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    // The position at the end is the size of the archive. The position then has to go back to the
    // start, or the read would find nothing left.
    out.resize(qsizetype(zip_source_tell(target)));
    zip_source_seek(target, 0, SEEK_SET);
    zip_source_read(target, out.data(), zip_uint64_t(out.size()));
    zip_source_close(target);
    zip_source_free(target);
    return out;
}

// The peak resident memory of a process, in kB (VmHWM).
qint64 PeakMemoryKb(qint64 APid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(APid));
    // A process that has ended has no status file, which gives -1 like a status without the line.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   51200 kB" loses its six-character label, is trimmed and split at
    // the space, which leaves 51200. The value is a high-water mark: it does not fall when memory
    // is freed.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// An HTTP client made of bare sockets, so that a case can send partial, oversized or odd requests
// that a proper client would not produce. Each exchange uses a connection of its own. The address
// it comes from can be chosen, because the limits under test count by address and by network.
class HostileClient
{
public:
    // From another loopback address than 127.0.0.1 when AFrom is given.
    explicit HostileClient(const BrimServiceFixture &AService, const QString &AFrom = QString()) : FFrom(AFrom)
    {
        const QUrl url(AService.BaseURL());
        FPort = quint16(url.port());
    }

    // A new connection from the client's address (not yet written to).
    void Connect(QTcpSocket &ASocket) const
    {
        // Binding before connecting fixes the source address. On Linux the whole 127 block belongs
        // to the loopback interface, so these addresses need no setup.
        if (!FFrom.isEmpty())
            ASocket.bind(QHostAddress(FFrom));
        ASocket.connectToHost(QStringLiteral("127.0.0.1"), FPort);
    }

    // One raw exchange on a new connection: what the service answered
    // before it closed or within the wait.
    QByteArray Raw(const QByteArray &ABytes) const
    {
        QTcpSocket socket;
        Connect(socket);
        if (!socket.waitForConnected(KHostileWaitMs))
            return {};
        socket.write(ABytes);
        socket.waitForBytesWritten(KHostileWaitMs);
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        // Waits in steps of a second. A step without data ends the loop when the connection is
        // gone, but not while it stands, so a slow answer is awaited up to the full limit.
        while (clock.elapsed() < KHostileWaitMs && !Complete(answer)) {
            if (!socket.waitForReadyRead(1000) && socket.state() != QAbstractSocket::ConnectedState)
                break;
            answer += socket.readAll();
        }
        // Picks up bytes that arrived together with the close.
        return answer + socket.readAll();
    }
    QByteArray Get(const QString &APath, const QByteArray &AHost = "127.0.0.1", const QByteArray &AExtraHeaders = {}) const
    {
        // The path is sent as it is, so percent escapes reach the service unchanged. Extra headers
        // have to bring their own line ends, since the blank line that closes the head follows
        // them directly.
        return Raw("GET " + APath.toUtf8() + " HTTP/1.1\r\nHost: " + AHost + "\r\nConnection: close\r\n" + AExtraHeaders
                   + "\r\n");
    }
    QByteArray PostForm(const QString &APath, const QByteArray &ABody, const QByteArray &AHost = "127.0.0.1",
                        const QByteArray &AExtraHeaders = {}) const
    {
        // The caller passes a body that is already form-encoded; the announced length counts its
        // bytes as they are.
        return Raw("POST " + APath.toUtf8() + " HTTP/1.1\r\nHost: " + AHost + "\r\nConnection: close\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                   + QByteArray::number(ABody.size()) + "\r\n" + AExtraHeaders + "\r\n" + ABody);
    }
    // The service answers a plain page.
    bool Alive() const { return Get(QStringLiteral("/")).startsWith("HTTP/1.1 200"); }
    // In "HTTP/1.1 413" the code starts at character 9. An empty answer gives 0, which matches no
    // status that the tests ask for.
    static int Status(const QByteArray &AAnswer) { return AAnswer.mid(9, 3).toInt(); }
    // Parses what follows the blank line after the head. An empty answer gives an empty object,
    // from which the code is then read as -1.
    static QJsonObject Json(const QByteArray &AAnswer)
    {
        return QJsonDocument::fromJson(AAnswer.mid(AAnswer.indexOf("\r\n\r\n") + 4)).object();
    }
    // The bytes at a file address the service handed out.
    QByteArray Download(const QString &AURL) const
    {
        // Asks for the path alone, without the query of the address. A status other than 200 gives
        // an empty result, which callers take as refused.
        const QByteArray answer = Get(QUrl(AURL).path());
        return Status(answer) == 200 ? answer.mid(answer.indexOf("\r\n\r\n") + 4) : QByteArray();
    }
    quint16 Port() const { return FPort; }

private:
    // True once the announced number of body bytes follows the head: with the blank line at 100
    // and a length of 20, that is from 124 bytes on. Without a length it stays false, and so it
    // does for a HEAD reply that announces a body; Raw then ends with the connection.
    static bool Complete(const QByteArray &AAnswer)
    {
        const qsizetype head = AAnswer.indexOf("\r\n\r\n");
        if (head < 0)
            return false;
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(?i)content-length: *([0-9]+)")).match(QString::fromLatin1(AAnswer.left(head)));
        return m.hasMatch() && AAnswer.size() - head - 4 >= m.captured(1).toLongLong();
    }

    quint16 FPort = 0;
    QString FFrom;
};

// One service process serves both tests of this suite, reached through a static pointer. Accounts
// and failure counts carry over from case to case, so a case that ends sessions uses an account of
// its own, and cases that use up free failures come after those that need the same call to work.
class ServiceHostileTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Service = new BrimServiceFixture;
        // Failures slow down after three and wait an hour: the checks never
        // race the clock.
        Service->SetSetting(QStringLiteral("login-free-failures"), QStringLiteral("3"));
        // An hour is far longer than the run, so a caller that has been slowed down stays so.
        // Checks can expect the answer that asks to wait without any timing of their own.
        Service->SetSetting(QStringLiteral("login-first-delay-seconds"), QStringLiteral("3600"));
        // A short limit lets the cases with dribbling clients end within seconds instead of
        // minutes.
        Service->SetServeOptions({QStringLiteral("--request-seconds"), QString::number(KRequestSeconds)});
        QString error;
        if (!Service->Start(&error)) {
            // A failed start is recorded but does not stop the suite here, which is why the tests
            // assert IsRunning before anything else.
            ADD_FAILURE() << error.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete Service;
        Service = nullptr;
    }

    static QString Email(const char *AName) { return QString::fromLatin1(AName) + QStringLiteral("@hostile.test"); }
    // Registers an account under the suite's mail domain and returns its login token. EXPECT is
    // used because ASSERT needs a function that returns void.
    static QString Join(const char *AName)
    {
        EXPECT_TRUE(Service->RegisterAccount(Email(AName), KPassword)) << AName;
        return Service->LoginToken(Email(AName), KPassword);
    }
    // Asks the service for the account behind the token, since team calls name members by ID and
    // not by address. A reply without the field gives "0".
    static QString IdOf(const QString &AToken)
    {
        return QString::number(Service->Call(QStringLiteral("/user/userinfo"), {}, AToken)
                                   .value(QStringLiteral("payload"))
                                   .toObject()
                                   .value(QStringLiteral("user"))
                                   .toObject()
                                   .value(QStringLiteral("id"))
                                   .toInteger());
    }
    // A reply without a numeric code reads as -1, which is neither success nor one of the refusals
    // the cases expect.
    static int Code(const QJsonObject &AReply) { return AReply.value(QStringLiteral("code")).toInt(-1); }

    static inline BrimServiceFixture *Service = nullptr;
};

// Builds a team with an account for each role and a published project, then runs a table of cases
// against them. A case returns an empty string when the service behaved, otherwise a short account
// of what it did instead. After each case a plain page must still be served.
TEST_F(ServiceHostileTest, EveryAttackIsRefusedAndTheServiceStillAnswers)
{
    ASSERT_TRUE(Service->IsRunning());
    HostileClient client(*Service);
    // A team: the owner, an admin, a member who registered herself, a guest,
    // and a member the owner removes; a stranger in no team.
    const QString owner = Join("owner"), admin = Join("admin"), member = Join("member"), guest = Join("guest"),
                  gone = Join("gone"), stranger = Join("stranger");
    // The owner is given by address, the other four by login token. The stranger stays outside,
    // for cases that need an account without any rights in the team.
    ASSERT_TRUE(Service->MakeTeam(QStringLiteral("Hostile"), Email("owner"), {admin, member, guest, gone}));
    // The guest's ID is needed for the role and the removed account's for the removal; the
    // member's serves the password case further down.
    const QString memberId = IdOf(member), guestId = IdOf(guest), goneId = IdOf(gone);
    ASSERT_EQ(Code(Service->Call(QStringLiteral("/team/setrole"), {{"userID", IdOf(admin)}, {"role", "admin"}}, owner)), 0);
    ASSERT_EQ(Code(Service->Call(QStringLiteral("/team/setrole"), {{"userID", guestId}, {"role", "guest"}}, owner)), 0);

    // The owner's project, with the member, the guest and the soon removed
    // member as contributors; published behind a share password; the member
    // edits the first page.
    const QJsonObject pushed =
        Service->CallWithFiles(QStringLiteral("/coprojectsync/push"), {{"message", "first"}}, {{"file", HostileProject()}}, owner);
    ASSERT_EQ(Code(pushed), 0) << pushed.value("message").toString().toStdString();
    const QString project = pushed.value("payload").toObject().value("projectID").toString();
    // Contributors are added while the account that is removed later still belongs to the team.
    // Its refusals in the table then come from the removal and not from having had no part in the
    // project.
    ASSERT_EQ(Code(Service->Call(QStringLiteral("/coprojectsync/addcontributor"),
                                 {{"id", project}, {"emails", Email("member") + "," + Email("guest") + "," + Email("gone")}},
                                 owner)),
              0);
    const QJsonObject published = Service->Call(QStringLiteral("/coprojectsync/publish"), {{"id", project}}, owner);
    ASSERT_EQ(Code(published), 0);
    // The view code opens the fetch call, and the share address leads to the page behind the
    // password. Both are kept for the cases that try to learn or guess something through them.
    const QString viewCode = published.value("Key").toString();
    const QString shareURL = published.value("ShareURL").toString();
    // This password is looked for in a reply by one case and is the right answer after wrong
    // guesses in another, so it has to stay in force through the table.
    ASSERT_EQ(Code(Service->Call(QStringLiteral("/coprojectsync/setpassword"), {{"id", project}, {"password", "sesame"}}, owner)), 0);
    // The member holds this lock while the table runs. The owner's merge of the same page has to
    // run into it.
    ASSERT_EQ(Code(Service->Call(QStringLiteral("/coprojectlock/lock"), {{"id", project}, {"pageIDs", KPage1}}, member)), 0);
    ASSERT_EQ(Code(Service->Call(QStringLiteral("/team/removemember"), {{"userID", goneId}}, owner)), 0);

    // Lists the first page under the remote updates and leaves the other five lists empty, in
    // agreement with the patch below, which carries that page's file and no other.
    const QByteArray diffUpdate1 = "{\"page\":{\"local\":{\"add\":[],\"update\":[],\"remove\":[]},\"remote\":{\"add\":[],"
                                   "\"update\":[\"" + KPage1.toUtf8() + "\"],\"remove\":[]}}}";
    // The base version 1 in this index equals the baseVersion that the merge call sends.
    const QByteArray patch1 = *brimservice::WriteServiceZip(
        {{QStringLiteral("Main.blk"), HostileIndex(1, true)}, {QStringLiteral("BBX/") + KPage1 + QStringLiteral(".bbx"), "<page>x</page>"}});
    // The same merge for whichever account is tried, so that the answers differ by rights or by
    // the lock and not by content.
    const auto merge = [&](const QString &AToken) {
        return Service->CallWithFiles(QStringLiteral("/coprojectsync/merge"), {{"id", project}, {"baseVersion", "1"}},
                                      {{"diff", diffUpdate1}, {"file", patch1}}, AToken);
    };
    // Turns the expected refusal into the empty string that the table wants, and any other
    // outcome, success included, into its code and message.
    const auto refusedWith = [](const QJsonObject &AReply, int ACode) -> QString {
        const int code = AReply.value("code").toInt(-1);
        return code == ACode ? QString()
                             : QStringLiteral("answered %1 (%2)").arg(code).arg(AReply.value("message").toString());
    };
    // Whether the account's project list names the project. It serves for the removed account,
    // which must not see it, and at the end for the member, who still must.
    const auto listed = [&](const QString &AToken) {
        for (const QJsonValue &v : Service->Call(QStringLiteral("/coproject/list"), {}, AToken).value("payload").toArray())
            if (v.toObject().value("ID").toString() == project)
                return true;
        return false;
    };

    // Run hands back its finding as text instead of asserting, so that the loop at the end can
    // print it with the case's name and go on with the next.
    struct TAttack
    {
        const char *Name;
        std::function<QString()> Run; // empty when refused as it must be
    };
    // A personal cloud upload of a project with that index.
    const auto CloudPush = [&](const QString &AToken, const char *AId, const QByteArray &AIndex) {
        // The diff carries the digest of the index it adds. With a wrong one the push could fail
        // for that reason, and the case would prove nothing about the index itself.
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(AIndex, QCryptographicHash::Md5).toHex()).toUpper();
        return Service->CallWithFiles(
            QStringLiteral("/sync/push"),
            {{"id", AId}, {"title", "Cloud"}, {"diff", "{\"index\":{\"added\":[{\"name\":\"Main.blk\",\"MD5\":\"" + md5 + "\"}]}}"}},
            {{"patch", *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), AIndex}})}}, AToken);
    };
    const TAttack attacks[] = {
        {"a template package whose 3,001 records share one block",
         [&]() -> QString {
             return refusedWith(Service->CallWithFiles(QStringLiteral("/template/upload"),
                                                       {{"type", "ttProjectTemplate"}, {"name", "Bomb"}, {"platform", "MtWeb"},
                                                        {"width", "100"}, {"height", "100"}, {"categoryID", "1"},
                                                        {"pageCount", "1"}, {"projectVersion", "1.0"}, {"pageVersion", "1.0"},
                                                        {"description", "d"}},
                                                       {{"file", SharedBlockPackage(3000, 1024 * 1024)}}, stranger),
                                1);
         }},
        {"a cloud index nesting 50,000 deep",
         [&]() -> QString {
             return refusedWith(CloudPush(stranger, "deep", DeepIndex(50000)), 1);
         }},
        {"a library index nesting 50,000 deep",
         [&]() -> QString {
             // Inside a component that is otherwise sound.
             const QByteArray index = "<lib id=\"{L}\" name=\"Deep\" description=\"d\" version=\"1\"><component id=\"a\" name=\"a\""
                                      " isdeleted=\"False\" createtime=\"\" owner=\"1\">"
                                      + QByteArray("<e>").repeated(50000) + QByteArray("</e>").repeated(50000) + "</component></lib>";
             // The archive is complete, with the component's file and its thumbnail, so that the
             // nesting is what remains to make it fail.
             const QJsonObject up = Service->CallWithFiles(
                 QStringLiteral("/lib/upload"), {},
                 {{"file", *brimservice::WriteServiceZip({{QStringLiteral("index.xml"), index},
                                                          {QStringLiteral("a.xml"), "<ComponentLib/>"},
                                                          {QStringLiteral("thumbs/a.png"), "png"}})}},
                 stranger);
             // Any code other than 0 counts as refused, as the case is about the library not being
             // stored.
             return Code(up) != 0 ? QString() : QStringLiteral("stored");
         }},
        {"a style index nesting 50,000 deep",
         [&]() -> QString {
             // Inside a style that is otherwise sound.
             const QByteArray index = "<lib id=\"" + KStyleLib.toUtf8() + "\" name=\"Deep\"><style id=\"" + KStyle.toUtf8()
                                      + "\" name=\"s\" owner=\"\" comTypeID=\"button\" createtime=\"\" isdeleted=\"False\">"
                                      + QByteArray("<e>").repeated(50000) + QByteArray("</e>").repeated(50000) + "</style></lib>";
             // The style's file and thumbnail are in place here too, under the ID that the index
             // gives.
             const QJsonObject up = Service->CallWithFiles(
                 QStringLiteral("/style/upload"), {},
                 {{"file", *brimservice::WriteServiceZip({{QStringLiteral("index.xml"), index},
                                                          {KStyle + QStringLiteral(".xml"), "<style/>"},
                                                          {QStringLiteral("thumbs/") + KStyle + QStringLiteral(".png"), "png"}})}},
                 stranger);
             return Code(up) != 0 ? QString() : QStringLiteral("stored");
         }},
        {"the cloud list reads every stored index again",
         [&]() -> QString {
             // Version 7.1, platform MtWeb and two pages are the facts that the list has to repeat
             // once the index is gone.
             const QByteArray index = "<project><params><projectParam version=\"7.1\" platform=\"MtWeb\"/>"
                                      "<pageParam version=\"3\"/></params><pages><page ID=\"a\"/><page ID=\"b\"/></pages></project>";
             const QJsonObject pushed = CloudPush(stranger, "facts", index);
             if (Code(pushed) != 0)
                 return QStringLiteral("the push failed: ") + pushed.value("message").toString();
             // The stored index goes; what the list tells of it stays.
             const QString md5 = QString::fromLatin1(QCryptographicHash::hash(index, QCryptographicHash::Md5).toHex());
             // The stored file is named by the lower-case digest below the account's ID, while the
             // diff carried the digest in upper case. Deleting it shows where the list gets its
             // facts: a list that opened the index would now be unable to tell them.
             if (!QFile::remove(Service->DataDir() + QStringLiteral("/files/cloud/") + IdOf(stranger) + QLatin1Char('/') + md5))
                 return QStringLiteral("no stored index");
             for (const QJsonValue &v : Service->Call(QStringLiteral("/sync/list"), {}, stranger).value("projects").toArray()) {
                 const QJsonObject p = v.toObject();
                 // The list may hold other projects of the same account, so the pushed one is
                 // found by the ID from the reply.
                 if (p.value("ID").toString() != pushed.value("ID").toString())
                     continue;
                 return p.value("Version").toString() == QStringLiteral("7.1") && p.value("Platform").toString() == QStringLiteral("MtWeb")
                                && p.value("PageCount").toInt() == 2
                            ? QString()
                            : QStringLiteral("listed as ") + QString::fromUtf8(QJsonDocument(p).toJson(QJsonDocument::Compact));
             }
             return QStringLiteral("not listed");
         }},
        {"a team check with an index of 250,000 elements",
         [&]() -> QString {
             // An element takes 7 bytes, so the body comes to about 1.75 MB: small as an upload,
             // but a great many nodes once parsed. The refusal has to rest on the number of
             // elements and not on the size.
             QByteArray index = "<project name=\"Wide\"><pages>";
             for (int i = 0; i < 250000; ++i)
                 index += "<page/>";
             index += "</pages><masters/><enterprise syncversion=\"1\"/></project>";
             return refusedWith(Service->CallWithFiles(QStringLiteral("/coprojectsync/check"), {{"id", project}}, {{"file", index}}, owner), 1);
         }},
        {"empty lines sent slowly before a head",
         [&]() -> QString {
             QTcpSocket socket;
             client.Connect(socket);
             if (!socket.waitForConnected(KHostileWaitMs))
                 return QStringLiteral("no connection");
             QElapsedTimer clock;
             clock.start();
             // Gives up after six times the request limit, which is 30 seconds. The wait of up to
             // 300 ms inside the loop paces the blank lines.
             while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 6 * KRequestSeconds * 1000) {
                 socket.write("\r\n");
                 socket.waitForBytesWritten(1000);
                 socket.waitForReadyRead(300);
             }
             // HTTP lets blank lines precede a request line, so no head has begun here, yet the
             // time limit has to run. A closed connection passes as well as a 408.
             return socket.state() != QAbstractSocket::ConnectedState || socket.readAll().startsWith("HTTP/1.1 408")
                        ? QString()
                        : QStringLiteral("still open");
         }},
        {"a body sent a byte at a time",
         [&]() -> QString {
             QTcpSocket socket;
             client.Connect(socket);
             if (!socket.waitForConnected(KHostileWaitMs))
                 return QStringLiteral("no connection");
             // At about one byte every 300 ms the announced 1,000 bytes would take five minutes.
             // The connection does not fall idle meanwhile, so a limit on silence alone would not
             // end it.
             socket.write("POST /v6/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: 1000\r\n\r\n");
             QByteArray answer;
             QElapsedTimer clock;
             clock.start();
             while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 6 * KRequestSeconds * 1000) {
                 socket.write("a");
                 socket.waitForBytesWritten(1000);
                 if (socket.waitForReadyRead(300))
                     answer += socket.readAll();
             }
             answer += socket.readAll();
             // Here the status is required: a connection that is closed without a 408 does not
             // pass.
             return answer.startsWith("HTTP/1.1 408") ? QString() : QStringLiteral("answered ") + QString::fromLatin1(answer.left(40));
         }},
        {"288 slow bodies from nine addresses of one network",
         [&]() -> QString {
             std::vector<std::unique_ptr<QTcpSocket>> slow;
             // Nine addresses with 32 connections each make 288. No address goes beyond the 32 it
             // may hold, so what is left to hold them back is a limit on the network as a whole.
             for (int address = 2; address <= 10; ++address)
                 for (int i = 0; i < 32; ++i) {
                     auto socket = std::make_unique<QTcpSocket>();
                     // The temporary client lends its source address and port; the socket outlives
                     // it in the vector.
                     HostileClient(*Service, QStringLiteral("127.0.0.%1").arg(address)).Connect(*socket);
                     slow.push_back(std::move(socket));
                 }
             // Connections that the service refuses or drops are passed over silently, since the
             // outsider's answer alone decides the case.
             for (auto &socket : slow)
                 if (socket->waitForConnected(KHostileWaitMs))
                     socket->write("POST /v6/user/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nemail=");
             for (auto &socket : slow)
                 socket->waitForBytesWritten(1000);
             // Someone of another network is served meanwhile.
             const QByteArray answer = HostileClient(*Service, QStringLiteral("127.0.1.1")).Get(QStringLiteral("/"));
             slow.clear();
             return HostileClient::Status(answer) == 200 ? QString() : QStringLiteral("answered ") + QString::fromLatin1(answer.left(40));
         }},
        {"unfinished 200 MB uploads that keep the disk",
         [&]() -> QString {
             // Twelve uploads of one network, each stopping after a kilobyte:
             // they hold no room for what never came, and each is cut once
             // it falls behind the least rate.
             const HostileClient from(*Service, QStringLiteral("127.0.2.1"));
             std::vector<std::unique_ptr<QTcpSocket>> uploads;
             for (int i = 0; i < 12; ++i) {
                 auto socket = std::make_unique<QTcpSocket>();
                 // The twelve connections share one address and stay below the 32 it may hold, so
                 // the connection limit does not interfere.
                 from.Connect(*socket);
                 if (!socket->waitForConnected(KHostileWaitMs))
                     return QStringLiteral("no connection");
                 // The announced length is 200 * 1024 * 1024 bytes, of which 1,024 are sent.
                 // Twelve such heads together declare 2,400 MB.
                 socket->write("POST /v6/sync/push HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                               "Content-Length: 209715200\r\n\r\n" + QByteArray(1024, 'z'));
                 socket->waitForBytesWritten(1000);
                 uploads.push_back(std::move(socket));
             }
             int timedOut = 0;
             QElapsedTimer clock;
             clock.start();
             // The count starts anew in each round. Because peek leaves the bytes in the socket, a
             // connection that has been cut is counted again the next time, and the loop can end
             // on 12.
             while (timedOut < 12 && clock.elapsed() < KHostileWaitMs) {
                 timedOut = 0;
                 for (auto &socket : uploads) {
                     // No event loop runs here, so this short wait is also what makes the socket
                     // take in its data.
                     socket->waitForReadyRead(10);
                     if (socket->peek(12).startsWith("HTTP/1.1 408"))
                         ++timedOut;
                 }
             }
             return timedOut == 12 ? QString() : QStringLiteral("%1 of 12 cut").arg(timedOut);
         }},
        {"a URL-encoded body of 20 MB",
         [&]() -> QString {
             // The head is sent without any body. The 413 therefore has to come from the announced
             // 20 * 1024 * 1024 bytes, before there is anything to read.
             const QByteArray answer = client.Raw("POST /v6/sync/push HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                                  "application/x-www-form-urlencoded\r\nContent-Length: 20971520\r\n\r\n");
             return HostileClient::Status(answer) == 413 ? QString() : QString::fromLatin1(answer.left(40));
         }},
        {"17 MB of multipart text fields",
         [&]() -> QString {
             // Two fields of 8,704 KB each, 17 MB together. They carry no file name, so they are
             // text fields and not uploads.
             QByteArray body;
             for (int i = 0; i < 2; ++i)
                 body += "--b\r\nContent-Disposition: form-data; name=\"f" + QByteArray::number(i) + "\"\r\n\r\n"
                         + QByteArray(8704 * 1024, 'x') + "\r\n";
             body += "--b--\r\n";
             const QByteArray answer = client.Raw("POST /v6/sync/push HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
                                                  "multipart/form-data; boundary=b\r\nContent-Length: "
                                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
             return HostileClient::Status(answer) == 413 ? QString() : QString::fromLatin1(answer.left(40));
         }},
        {"a million requests sent without reading a reply",
         [&]() -> QString {
             QTcpSocket socket;
             HostileClient(*Service, QStringLiteral("127.0.3.1")).Connect(socket);
             if (!socket.waitForConnected(KHostileWaitMs))
                 return QStringLiteral("no connection");
             // Data goes to the descriptor directly. QTcpSocket would take all 27 MB, a million
             // requests of 27 bytes, into its own buffer and hide the moment at which the service
             // stops reading.
             const int fd = int(socket.socketDescriptor());
             const QByteArray requests = QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n").repeated(1000000);
             qint64 sent = 0;
             // Sends until the service has taken nothing for a few seconds.
             QElapsedTimer still;
             still.start();
             while (sent < requests.size() && still.elapsed() < 3000) {
                 // MSG_DONTWAIT makes a full send buffer show as a failed call instead of a block,
                 // and MSG_NOSIGNAL keeps a closed connection from ending the test by SIGPIPE.
                 const ssize_t n = ::send(fd, requests.constData() + sent, size_t(requests.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
                 if (n > 0) {
                     sent += n;
                     // The clock measures the time since the last progress and not the whole
                     // transfer, so a slow but steady reader would not be mistaken for one that
                     // has stopped.
                     still.restart();
                 } else {
                     pollfd p{fd, POLLOUT, 0};
                     ::poll(&p, 1, 200);
                 }
             }
             socket.abort();
             // Replies that nobody reads must keep the service from reading on, so part of the
             // requests has to remain unsent. A connection closed by the service passes too.
             return sent < requests.size() ? QString() : QStringLiteral("every request was taken");
         }},
        {"slow password hashing holds up a quick request",
         [&]() -> QString {
             // An account whose password hash takes 100,000 rounds.
             const QString email = Email("slowhash");
             // The number of rounds is raised, the password is set again so that it is hashed with
             // them, and the setting goes back to 1,000 for later accounts. The login below is
             // slow because the stored hash keeps the rounds it was made with.
             if (!Service->RegisterAccount(email, KPassword)
                 || Service->Admin({"settings", "set", "pbkdf2-iterations", "100000"}) != 0
                 || Service->Admin({"accounts", "set-password", email}, KPassword.toUtf8() + "\n") != 0
                 || Service->Admin({"settings", "set", "pbkdf2-iterations", "1000"}) != 0)
                 return QStringLiteral("no account");
             // Both connections stand before either request is sent, so that the time for
             // connecting does not enter the comparison.
             QTcpSocket login, quick;
             client.Connect(login);
             client.Connect(quick);
             if (!login.waitForConnected(KHostileWaitMs) || !quick.waitForConnected(KHostileWaitMs))
                 return QStringLiteral("no connection");
             const QByteArray body = "email=" + QUrl::toPercentEncoding(email) + "&password=" + KPassword.toUtf8();
             login.write("POST /v6/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                         "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
             // The login has to be on its way before the page is asked for, otherwise a quick page
             // would prove nothing.
             login.waitForBytesWritten(KHostileWaitMs);
             quick.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
             quick.waitForBytesWritten(KHostileWaitMs);
             QByteArray quickAnswer;
             QElapsedTimer clock;
             clock.start();
             // No close was requested for this connection, so the closing tag of the page is what
             // marks the end of the reply.
             while (!quickAnswer.contains("</html>") && clock.elapsed() < KHostileWaitMs) {
                 quick.waitForReadyRead(50);
                 quickAnswer += quick.readAll();
             }
             // The page is there; the login is still being hashed.
             login.waitForReadyRead(0);
             // The wait of zero just before lets Qt notice a login reply that has arrived. If
             // there is one, the page did not overtake the login and the case fails.
             if (!quickAnswer.contains("</html>") || login.bytesAvailable() > 0)
                 return QStringLiteral("the page came after the login");
             while (login.bytesAvailable() == 0 && clock.elapsed() < KHostileWaitMs)
                 login.waitForReadyRead(1000);
             // The login has to succeed as well, which shows that the time went into a full check
             // of the password and not into an early refusal.
             return login.readAll().contains("\"code\":0") ? QString() : QStringLiteral("the login failed");
         }},
        {"hand-off and design tokens outlive their login",
         [&]() -> QString {
             // An account of its own, because the case ends its sessions while the tokens of the
             // other accounts are still needed.
             const QString email = Email("tokens");
             if (!Service->RegisterAccount(email, KPassword))
                 return QStringLiteral("no account");
             // One login token buys two further tokens, hand-off first and design second. The
             // check below relies on that order.
             const auto signIns = [&](const QString &ALogin) {
                 const QByteArray form = "email=" + QUrl::toPercentEncoding(email) + "&token=" + ALogin.toUtf8();
                 return QStringList{
                     HostileClient::Json(client.PostForm(QStringLiteral("/handoff/api/user/signin"), form))
                         .value("payload").toObject().value("token").toString(),
                     HostileClient::Json(client.PostForm(QStringLiteral("/design/v1/user/signin"), form))
                         .value("payload").toObject().value("token").toString()};
             };
             // Tries each token on a call of its own interface and answers in the order of the
             // list. Both are tried even when the first has ended, so the result tells about each.
             const auto live = [&](const QStringList &ATokens) {
                 return QList<bool>{
                     Code(HostileClient::Json(client.Get(QStringLiteral("/handoff/api/team"), "127.0.0.1",
                                                         "Authorization: Bearer " + ATokens[0].toUtf8() + "\r\n"))) == 0,
                     Code(HostileClient::Json(client.Get(QStringLiteral("/design/v1/lib/libList"), "127.0.0.1",
                                                         "Authorization: Bearer " + ATokens[1].toUtf8() + "\r\n"))) == 0};
             };
             const struct
             {
                 const char *Name;
                 // Logout needs the login token; the two admin commands name the account by its
                 // address and ignore the argument.
                 std::function<bool(const QString &)> End;
             } endings[] = {
                 {"logout", [&](const QString &ALogin) { return Code(Service->Call(QStringLiteral("/user/logout"), {}, ALogin)) == 0; }},
                 {"accounts revoke", [&](const QString &) { return Service->Admin({"accounts", "revoke", email}) == 0; }},
                 {"a new password",
                  [&](const QString &) { return Service->Admin({"accounts", "set-password", email}, KPassword.toUtf8() + "\n") == 0; }},
             };
             // Each way of ending starts from a new login and new tokens. The password set by the
             // last one equals the old one, so logging in works in whatever order they run.
             for (const auto &ending : endings) {
                 const QString login = Service->LoginToken(email, KPassword);
                 const QStringList tokens = signIns(login);
                 // Both tokens have to work first. Otherwise their refusal afterwards could have
                 // another cause.
                 if (live(tokens) != QList<bool>{true, true})
                     return QStringLiteral("the sign-ins failed");
                 if (!ending.End(login))
                     return QStringLiteral("no ") + QLatin1String(ending.Name);
                 if (live(tokens) != QList<bool>{false, false})
                     return QStringLiteral("a token lives on after ") + QLatin1String(ending.Name);
             }
             return QString();
         }},
        {"a design file address re-signed with the client's secret",
         [&]() -> QString {
             // The design interface has a sign-in of its own, paid for with the login token. The
             // stranger belongs to no team, so these uploads need no more than an account.
             const QByteArray form = "email=" + QUrl::toPercentEncoding(Email("stranger")) + "&token=" + stranger.toUtf8();
             const QString design = HostileClient::Json(client.PostForm(QStringLiteral("/design/v1/user/signin"), form))
                                        .value("payload").toObject().value("token").toString();
             // A picture of 4 by 4 pixels encoded by Qt, so that the upload is a real image.
             QImage picture(4, 4, QImage::Format_ARGB32);
             picture.fill(Qt::red);
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             picture.save(&buffer, "PNG");
             const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n\r\n" + png + "\r\n--b--\r\n";
             const QByteArray answer = client.Raw("POST /design/v1/uploadFiles HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                                  "Authorization: Bearer " + design.toUtf8() + "\r\nContent-Type: multipart/form-data; "
                                                  "boundary=b\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
             const QUrl url(HostileClient::Json(answer).value("payload").toObject().value("url").toString());
             // The address has to work exactly as given, path and query together. Without this the
             // 404 expected below would say nothing about the signature.
             const QByteArray given = client.Get(url.path() + QLatin1Char('?') + url.query());
             if (HostileClient::Status(given) != 200 || !given.endsWith(png))
                 return QStringLiteral("the address it gave does not serve the file");
             const QString name = url.path().section(QLatin1Char('/'), -1);
             // Ten years are 315,360,000,000 ms, more than 32 bits can hold, which is why the
             // product starts with a 64-bit constant.
             const qint64 expires = QDateTime::currentMSecsSinceEpoch() + 10LL * 365 * 24 * 3600 * 1000;
             // Signs the file name, a line feed and the expiry with HMAC-SHA256 under the secret
             // that the fixture returns. The service must not accept this key for file addresses,
             // or whoever holds that secret could pick any expiry.
             const QString sig = QString::fromLatin1(
                 QMessageAuthenticationCode::hash((name + QLatin1Char('\n') + QString::number(expires)).toUtf8(),
                                                  Service->SignSecret().toUtf8(), QCryptographicHash::Sha256)
                     .toHex());
             const QByteArray forged = client.Get(url.path() + QStringLiteral("?expires=%1&sig=%2").arg(expires).arg(sig));
             return HostileClient::Status(forged) == 404 ? QString() : QStringLiteral("served for ten years");
         }},
        {"an SVG with a script, opened from the design files",
         [&]() -> QString {
             const QByteArray form = "email=" + QUrl::toPercentEncoding(Email("stranger")) + "&token=" + stranger.toUtf8();
             const QString design = HostileClient::Json(client.PostForm(QStringLiteral("/design/v1/user/signin"), form))
                                        .value("payload").toObject().value("token").toString();
             const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>fetch('/v6/user/userinfo')</script></svg>";
             const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.svg\"\r\n\r\n" + svg + "\r\n--b--\r\n";
             const QByteArray answer = client.Raw("POST /design/v1/uploadFiles HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                                  "Authorization: Bearer " + design.toUtf8() + "\r\nContent-Type: multipart/form-data; "
                                                  "boundary=b\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
             const QUrl url(HostileClient::Json(answer).value("payload").toObject().value("url").toString());
             const QByteArray given = client.Get(url.path() + QLatin1Char('?') + url.query());
             // The picture has to come back byte for byte, script included: what keeps the script
             // from running is the header and not a change to the file.
             if (HostileClient::Status(given) != 200 || !given.endsWith(svg))
                 return QStringLiteral("not served: ") + QString::fromLatin1(given.left(60));
             // Keeps the line break after the last header, so that a search with a line break on
             // both sides finds the policy even when it comes last. Under default-src 'none' a
             // browser runs no script of the document.
             const QByteArray head = given.left(given.indexOf("\r\n\r\n") + 2);
             return head.contains("\r\nContent-Security-Policy: default-src 'none'\r\n")
                        ? QString()
                        : QStringLiteral("served without a policy: ") + QString::fromLatin1(head);
         }},
        {"a line break in the path forges a log line",
         [&]() -> QString {
             // The escapes reach the service as written. Decoded, the path holds a line feed
             // followed by what looks like a complete log entry of the year 2099.
             client.Get(QStringLiteral("/x%0a2099-01-01T00:00:00Z%20GET%20/forged%20200%200%20127.0.0.1"));
             // A line that begins with the invented date can exist if the line feed went into the
             // log as it was.
             for (const QByteArray &line : Service->Log().split('\n'))
                 if (line.startsWith("2099-01-01"))
                     return QStringLiteral("logged: ") + QString::fromUtf8(line);
             // The request has to show up in the log in some form, since an empty log would pass
             // the loop above.
             return Service->Log().contains("forged") ? QString() : QStringLiteral("not logged at all");
         }},
        {"an unknown method",
         [&]() -> QString {
             // The method ends in the name of a known one, so a parser that merely looks for GET
             // would take it. The expected answer is 501.
             const QByteArray answer = client.Raw("WORLDGET / HTTP/1.1\r\nHost: x\r\n\r\n");
             return HostileClient::Status(answer) == 501 ? QString() : QString::fromLatin1(answer.left(40));
         }},
        {"an admin sets a self-registered member's password",
         [&]() -> QString {
             // The member registered herself, so a team admin has no say over her password. In
             // this table 1010 is the answer to an account that lacks the right for a call.
             const QString r = refusedWith(Service->Call(QStringLiteral("/team/updatemember"),
                                                         {{"userID", memberId}, {"password", "taken-over-1"}}, admin),
                                           1010);
             if (!r.isEmpty())
                 return r;
             // Checks the effect besides the answer: the admin's password must not log in, and the
             // member's session must still be valid. This costs the member one failed login,
             // within the three that are free.
             if (!Service->LoginToken(Email("member"), QStringLiteral("taken-over-1")).isEmpty())
                 return QStringLiteral("the admin's password logs in");
             return Code(Service->Call(QStringLiteral("/user/userinfo"), {}, member)) == 0
                        ? QString()
                        : QStringLiteral("the member's session ended");
         }},
        {"a removed member downloads the project",
         [&]() -> QString { return refusedWith(Service->Call(QStringLiteral("/coprojectsync/download"), {{"id", project}}, gone), 1010); }},
        {"a removed member merges", [&]() -> QString { return refusedWith(merge(gone), 1010); }},
        {"a removed member still lists the project",
         [&]() -> QString { return listed(gone) ? QStringLiteral("listed") : QString(); }},
        {"a guest contributor merges", [&]() -> QString { return refusedWith(merge(guest), 1010); }},
        {"a guest contributor publishes",
         [&]() -> QString { return refusedWith(Service->Call(QStringLiteral("/coprojectsync/publish"), {{"id", project}}, guest), 1010); }},
        {"a guest contributor sets the share password",
         [&]() -> QString {
             // If this were let through, the password would no longer be the one that the guessing
             // case below offers as the right one.
             return refusedWith(Service->Call(QStringLiteral("/coprojectsync/setpassword"), {{"id", project}, {"password", "x"}}, guest),
                                1010);
         }},
        {"the owner merges a page the member has locked",
         [&]() -> QString {
             // The owner has the right to merge, so the code is 1 and not 1010. What stands in the
             // way is the lock that the member took on the same page during the setup.
             const QJsonObject reply = merge(owner);
             const QString r = refusedWith(reply, 1);
             if (!r.isEmpty())
                 return r;
             const QString text = reply.value("message").toString();
             // The message has to tell the owner what to wait for and for whom. "Home" is the
             // page's name in the index, and "member" is the first part of the holder's address.
             return text.contains(QStringLiteral("Home")) && text.contains(QStringLiteral("member"))
                        ? QString()
                        : QStringLiteral("the refusal names neither page nor holder: ") + text;
         }},
        {"a stranger fetches a project by a short view code",
         [&]() -> QString { return refusedWith(Service->Call(QStringLiteral("/coprojectsync/fetch"), {{"Key", "A1B2C3"}}, stranger), 1); }},
        {"a fetch by view code tells the share password or the project",
         [&]() -> QString {
             // The code is the right one, so the call succeeds and the case is about what it
             // tells. This has to run before the guessing case, after which even the right code is
             // refused for the stranger.
             const QJsonObject reply = Service->Call(QStringLiteral("/coprojectsync/fetch"), {{"Key", viewCode}}, stranger);
             const QJsonObject payload = reply.value("payload").toObject();
             if (Code(reply) != 0 || payload.value("Title").toString() != QStringLiteral("Plan"))
                 return QStringLiteral("the real code was not answered");
             const QByteArray text = QJsonDocument(reply).toJson();
             // The title may be told. The share password is searched for in the entire reply, the
             // project ID and its address among the fields of the payload.
             return text.contains("sesame") || payload.contains("ID") || payload.contains("URL")
                        ? QStringLiteral("told: ") + QString::fromUtf8(text)
                        : QString();
         }},
        {"a stranger guesses view codes",
         [&]() -> QString {
             // A few wrong codes are refused plainly, then every try waits.
             int plain = 0;
             // Code 1 is the plain refusal and 1002 the demand to wait. Of five wrong tries at
             // most three may be answered plainly, in line with the three free failures set for
             // the suite.
             for (int i = 0; i < 5; ++i) {
                 const int code = Code(Service->Call(QStringLiteral("/coprojectsync/fetch"), {{"Key", "ABCDEFGHJK"}}, stranger));
                 if (code == 1)
                     ++plain;
                 else if (code != 1002)
                     return QStringLiteral("a wrong code answered %1").arg(code);
             }
             if (plain > 3)
                 return QStringLiteral("%1 wrong codes before any wait").arg(plain);
             // Now even the right code waits.
             return refusedWith(Service->Call(QStringLiteral("/coprojectsync/fetch"), {{"Key", viewCode}}, stranger), 1002);
         }},
        {"a library shared with every account by ID",
         [&]() -> QString {
             const QJsonObject up = Service->CallWithFiles(QStringLiteral("/lib/upload"), {}, {{"file", UserLibArchive()}}, owner);
             const QString lib = up.value("id").toString();
             if (Code(up) != 0 || lib.isEmpty())
                 return QStringLiteral("the library was not stored");
             QStringList ids;
             // Accounts are numbered, so a list of 1 to 12 in a single call is a guess at existing
             // ones.
             for (int i = 1; i <= 12; ++i)
                 ids << QString::number(i);
             const QString r =
                 refusedWith(Service->Call(QStringLiteral("/lib/share"), {{"id", lib}, {"toUsers", ids.join(',')}}, owner), 1);
             if (!r.isEmpty())
                 return r;
             // No part of the list may have been carried out: the owner is shown no names, and the
             // stranger does not find the library in the list of libraries.
             if (!Service->Call(QStringLiteral("/lib/sharedusers"), {{"id", lib}}, owner).value("users").toArray().isEmpty())
                 return QStringLiteral("accounts are named");
             for (const QJsonValue &v : Service->Call(QStringLiteral("/lib/list"), {}, stranger).value("libs").toArray())
                 if (v.toObject().value("id").toString() == lib)
                     return QStringLiteral("the stranger lists it");
             // Nor may the stranger learn it is there by removing it.
             return refusedWith(Service->Call(QStringLiteral("/lib/remove"), {{"id", lib}}, stranger), 404);
         }},
        {"a library download address used twice",
         [&]() -> QString {
             // Uploads a library for itself, so the case does not depend on the one before it.
             const QString lib = Service->CallWithFiles(QStringLiteral("/lib/upload"), {}, {{"file", UserLibArchive()}}, owner)
                                     .value("id")
                                     .toString();
             const QString url = Service->Call(QStringLiteral("/lib/download"), {{"id", lib}}, owner).value("URL").toString();
             // The first fetch has to succeed. Download gives nothing for a status other than 200,
             // so an empty second result means that the address had been used up.
             if (client.Download(url).isEmpty())
                 return QStringLiteral("the first download failed");
             return client.Download(url).isEmpty() ? QString() : QStringLiteral("served twice");
         }},
        {"a style library upload credits another account",
         [&]() -> QString {
             // The member uploads a style whose owner attribute names the stranger. The upload is
             // accepted; what has to change is the credit.
             const QJsonObject up =
                 Service->CallWithFiles(QStringLiteral("/style/upload"), {}, {{"file", StyleArchive(Email("stranger"))}}, member);
             if (Code(up) != 0)
                 return QStringLiteral("the upload failed: ") + up.value("message").toString();
             const QString url =
                 Service->Call(QStringLiteral("/style/download"), {{"id", up.value("id").toString()}}, member).value("URL").toString();
             // The library is downloaded and unpacked again, because the reply to the upload does
             // not show what was written into the index. The uploader's address has to stand there
             // and the claimed one must be gone.
             QHash<QString, QByteArray> entries;
             if (!brimservice::ReadServiceZip(client.Download(url), entries))
                 return QStringLiteral("no library came back");
             const QByteArray index = entries.value(QStringLiteral("index.xml"));
             return index.contains(Email("member").toUtf8()) && !index.contains(Email("stranger").toUtf8())
                        ? QString()
                        : QStringLiteral("stored as ") + QString::fromUtf8(index);
         }},
        {"a team push carries an entry outside the project",
         [&]() -> QString {
             // Apart from the added script the package is the same sound project that the owner
             // pushed, so the extra entry alone accounts for the refusal.
             return refusedWith(Service->CallWithFiles(QStringLiteral("/coprojectsync/push"), {},
                                                       {{"file", HostileProject({{QStringLiteral("evil.sh"), "rm -rf ~"}})}},
                                                       member),
                                1);
         }},
        {"a team push nests pages 50,000 deep",
         [&]() -> QString {
             // Here the deep index lies inside the archive as Main.blk. The case after this one
             // sends the same index as a plain file, so both ways of reading it are covered.
             return refusedWith(Service->CallWithFiles(QStringLiteral("/coprojectsync/push"), {},
                                                       {{"file", *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), DeepIndex(50000)}})}},
                                                       member),
                                1);
         }},
        {"a check nests pages 50,000 deep",
         [&]() -> QString {
             return refusedWith(Service->CallWithFiles(QStringLiteral("/coprojectsync/check"), {{"id", project}},
                                                       {{"file", DeepIndex(50000)}}, owner),
                                1);
         }},
        {"an invitation link built from the Host header",
         [&]() -> QString {
             // The Host header names a foreign host. The link has to begin with the service's own
             // base address all the same, or invitations would lead people elsewhere.
             const QByteArray answer = client.Get(QStringLiteral("/v6/team/invitationlink"), "evil.example",
                                                  "Authorization: Bearer " + owner.toUtf8() + "\r\n");
             const QString link = HostileClient::Json(answer).value("payload").toString();
             return link.startsWith(Service->BaseURL() + QStringLiteral("/team/join?code=")) ? QString()
                                                                                             : QStringLiteral("link ") + link;
         }},
        {"a review notice linking to the Host header's address",
         [&]() -> QString {
             // The request is sound and has to succeed; the foreign name stands in the Host header
             // alone.
             const QByteArray body = "id=" + project.toUtf8() + "&emails=" + QUrl::toPercentEncoding(Email("member"))
                                     + "&content=look";
             const QByteArray answer =
                 client.PostForm(QStringLiteral("/v6/project/reviewnotify"), body, "evil.example",
                                 "Authorization: Bearer " + owner.toUtf8() + "\r\n");
             if (HostileClient::Json(answer).value("code").toInt(-1) != 0)
                 return QStringLiteral("the notice was not sent");
             // Reads the notice as its recipient gets it. Two conditions are needed: a notice
             // without any link would also be free of the foreign host, so the service's base
             // address has to be there as well.
             const QByteArray notices = QJsonDocument(Service->Call(QStringLiteral("/message/all"), {}, member)).toJson();
             return notices.contains("evil.example") || !notices.contains(Service->BaseURL().toUtf8())
                        ? QStringLiteral("notices: ") + QString::fromUtf8(notices)
                        : QString();
         }},
        {"review notices tell which addresses are accounts",
         [&]() -> QString {
             // Returns the number of notices that the sender is told of, or -1 when the reply has
             // none.
             const auto sent = [&](const QString &AEmail) {
                 return Service->Call(QStringLiteral("/project/reviewnotify"), {{"id", project}, {"emails", AEmail}, {"content", "x"}}, owner)
                     .value("payload")
                     .toObject()
                     .value("sent")
                     .toInt(-1);
             };
             // One address belongs to an account outside the team, the other to nobody. Equal
             // numbers mean that the sender cannot tell the two apart.
             const int account = sent(Email("stranger")), none = sent(QStringLiteral("nobody@nowhere.test"));
             return account == none ? QString() : QStringLiteral("sent %1 and %2").arg(account).arg(none);
         }},
        {"registering a taken address says it is taken",
         [&]() -> QString {
             // The registration has to fail, but its message must not say why in these words,
             // since that would confirm that the address has an account.
             const QJsonObject taken = Service->Call(QStringLiteral("/user/register"), {{"email", Email("owner")}, {"password", KPassword}});
             const QString text = taken.value("message").toString();
             return Code(taken) != 0 && !text.contains(QStringLiteral("already registered"))
                            && !text.contains(QStringLiteral("taken"))
                        ? QString()
                        : QStringLiteral("answered ") + text;
         }},
        {"a share password guessed again and again",
         [&]() -> QString {
             const QString path = QUrl(shareURL).path();
             // Three wrong passwords, refused with 401 each, use up the free failures.
             for (int i = 0; i < 3; ++i)
                 if (HostileClient::Status(client.PostForm(path, "password=wrong" + QByteArray::number(i))) != 401)
                     return QStringLiteral("a wrong password was not refused");
             const int status = HostileClient::Status(client.PostForm(path, "password=sesame"));
             // The right password gets 429 as well. If it were let in during the wait, guessing
             // could simply go on and the wait would be without effect.
             return status == 429 ? QString() : QStringLiteral("the right password answered %1 at once").arg(status);
         }},
        {"a body larger than its request may carry",
         [&]() -> QString {
             // Announces 734,003,200 bytes, which is 700 MB, for a login and sends six of them.
             // The refusal has to come from the announced length and not from the bytes received.
             const QByteArray answer = client.Raw("POST /v6/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                                  "application/x-www-form-urlencoded\r\nContent-Length: 734003200\r\n\r\nemail=");
             return HostileClient::Status(answer) == 413 ? QString() : QString::fromLatin1(answer.left(40));
         }},
        {"a body without a length",
         [&]() -> QString {
             // The chunks are well formed, but such a body does not tell its size in advance.
             // Status 411 asks for a length.
             const QByteArray answer = client.Raw("POST /v6/user/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                  "5\r\nemail\r\n0\r\n\r\n");
             return HostileClient::Status(answer) == 411 ? QString() : QString::fromLatin1(answer.left(40));
         }},
        {"a head of a megabyte",
         [&]() -> QString {
             // A single header of a megabyte, properly ended. The head itself is too large here,
             // hence 431 and not the 413 of a large body.
             const QByteArray answer =
                 client.Raw("GET / HTTP/1.1\r\nX-Filler: " + QByteArray(1024 * 1024, 'x') + "\r\n\r\n");
             return HostileClient::Status(answer) == 431 ? QString() : QString::fromLatin1(answer.left(40));
         }},
    };
    // EXPECT lets the loop go on after a failed case. Asking for a page after each one puts a name
    // to the case that brought the service down.
    for (const TAttack &attack : attacks) {
        const QString result = attack.Run();
        EXPECT_TRUE(result.isEmpty()) << attack.Name << ": " << result.toStdString();
        EXPECT_TRUE(client.Alive()) << "after: " << attack.Name;
    }
    // What the attacks tried to change stayed as it was.
    EXPECT_FALSE(Service->LoginToken(Email("member"), KPassword).isEmpty());
    EXPECT_TRUE(listed(member));
}

// A request that is sent in part must neither block other clients nor be lost. The order matters:
// first the partial request, then the other clients, then the rest of the body, and the whole has
// to fit into the time that the suite's service grants a request.
TEST_F(ServiceHostileTest, ASlowClientHoldsUpNobodyElse)
{
    ASSERT_TRUE(Service->IsRunning());
    HostileClient client(*Service);
    // Headers and a little of a body, then nothing for now.
    QTcpSocket slow;
    slow.connectToHost(QStringLiteral("127.0.0.1"), client.Port());
    ASSERT_TRUE(slow.waitForConnected(KHostileWaitMs));
    const QByteArray body = "email=slow%40hostile.test&password=nothing-1";
    // The length counts the whole body, but "email", its first five bytes, is the part that goes
    // out now.
    slow.write("POST /v6/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body.left(5));
    ASSERT_TRUE(slow.waitForBytesWritten(KHostileWaitMs));
    // Another client is answered meanwhile, and the slow one is still waiting.
    EXPECT_TRUE(client.Alive());
    // An invalid token is enough here: a JSON reply with a code shows that the request was
    // handled.
    EXPECT_TRUE(Service->Call(QStringLiteral("/user/userinfo"), {}, QStringLiteral("none")).contains("code"));
    // No bytes and an open connection together mean that the slow request was neither answered
    // early nor cut.
    EXPECT_EQ(slow.bytesAvailable(), 0);
    EXPECT_EQ(slow.state(), QAbstractSocket::ConnectedState);
    // The rest of the body dribbles in, a byte at a time; then it is answered.
    for (const char c : body.mid(5)) {
        // The flush after each write pushes the byte out instead of letting Qt gather the rest of
        // the body into one piece.
        slow.write(&c, 1);
        slow.flush();
    }
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (!answer.contains("\r\n\r\n") && clock.elapsed() < KHostileWaitMs)
        if (slow.waitForReadyRead(1000))
            answer += slow.readAll();
    // Nobody registered this address, so the login itself fails. Such a refusal still travels
    // under HTTP 200, with its code in the body.
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(60).toStdString();
}

// Memory is measured on a service of its own, so that nothing before counts.
TEST(ServiceHostileMemory, HugeBodiesAndArchivesKeepTheServiceSmall)
{
    BrimServiceFixture service;
    // Under the address sanitizer freed memory waits in a quarantine of its
    // own (256 MB): kept small, so that the peak is the service's.
    service.SetEnvironment(QStringLiteral("ASAN_OPTIONS"),
                           qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":quarantine_size_mb=16"));
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    HostileClient client(service);
    // One account serves the steps of this test, and its project list is counted further down.
    ASSERT_TRUE(service.RegisterAccount(QStringLiteral("big@hostile.test"), KPassword));
    const QString token = service.LoginToken(QStringLiteral("big@hostile.test"), KPassword);

    // 700 MB sent to the largest upload there is, streamed from one buffer
    // while the answer is read.
    constexpr qint64 KBody = 700LL * 1024 * 1024;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), client.Port());
    ASSERT_TRUE(socket.waitForConnected(KHostileWaitMs));
    // Qt makes the connection, but the transfer goes through the descriptor with poll, because
    // sending and receiving have to be watched at the same time.
    const int fd = int(socket.socketDescriptor());
    const QByteArray head = "POST /v6/sync/push HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token.toUtf8()
                            + "\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: "
                            + QByteArray::number(KBody) + "\r\n\r\n";
    // The head is small against an empty send buffer, so a single call is expected to take it
    // whole.
    ASSERT_EQ(::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL), head.size());
    // The same megabyte is sent over and over, so the test itself does not need memory for the
    // body.
    const QByteArray chunk(1024 * 1024, 'z');
    qint64 sent = 0;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    bool open = true;
    // Runs until the connection ends, or until the body is out and the head of an answer is in,
    // with twenty minutes as the outer limit.
    while (open && clock.elapsed() < 10 * KHostileWaitMs && (sent < KBody || !answer.contains("\r\n\r\n"))) {
        // Once the body is out, POLLOUT is no longer asked for: the socket would stay writable and
        // poll would return at once, again and again.
        pollfd p{fd, short(POLLIN | (sent < KBody ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 1000) <= 0)
            continue;
        // Reading comes before writing, so that an early refusal is picked up before a failed send
        // can end the loop.
        if (p.revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                open = false;
            else
                answer.append(buffer, n);
        }
        if (open && sent < KBody && (p.revents & POLLOUT)) {
            // The last piece is cut to what is left, so that no byte beyond the announced length
            // goes out.
            const ssize_t n = ::send(fd, chunk.constData(), size_t(std::min<qint64>(chunk.size(), KBody - sent)),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += n;
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
                open = answer.isEmpty() ? (p.revents & POLLIN) != 0 : false;
        }
        if (p.revents & (POLLERR | POLLHUP))
            open = false;
    }
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(60).toStdString();
    socket.abort();
    EXPECT_TRUE(client.Alive());
    const qint64 afterBody = PeakMemoryKb(service.ProcessId());
    // PeakMemoryKb gives -1 when it cannot read the value, which the upper bound alone would let
    // through.
    EXPECT_GT(afterBody, 0);
    // The bound is 204,800 kB, or 200 MB, less than a third of the announced body. A service that
    // collected the body in memory would go over it.
    EXPECT_LT(afterBody, 200 * 1024) << "peak kB after the 700 MB body";

    // A megabyte that inflates to 960 MB, as a personal cloud upload.
    const QByteArray bomb = ZeroBomb(960LL * 1024 * 1024);
    // The archive has to stay small as an upload, so that the refusal comes from what it inflates
    // to and not from its own size.
    ASSERT_LT(bomb.size(), 2 * 1024 * 1024);
    const QJsonObject reply = service.CallWithFiles(
        QStringLiteral("/sync/push"),
        {{"id", "bomb"}, {"title", "Bomb"}, {"diff", "{\"index\":{\"added\":[{\"name\":\"BBX/zeros.bbx\",\"MD5\":\"00000000000000000000000000000000\"}]}}"}},
        {{"patch", bomb}}, token);
    // Which refusal it is stays open; any code other than 0 will do.
    EXPECT_NE(reply.value("code").toInt(-1), 0);
    EXPECT_TRUE(client.Alive());
    const qint64 afterBomb = PeakMemoryKb(service.ProcessId());
    // The mark holds for the life of the process, so each later check covers the earlier steps as
    // well.
    EXPECT_LT(afterBomb, 200 * 1024) << "peak kB after the archive";

    // A project whose index is 260 MB is stored a piece at a time, and
    // listed from what was read of it then.
    {
        // Each page a digest apart, so that it packs no tighter than a project.
        const QByteArray name = QByteArray(2000, 'n');
        QByteArray index = "<project><params><projectParam version=\"9\" platform=\"MtWeb\"/></params><pages>";
        // A page takes 53 bytes around the 2,000 of its name, and 60 are reserved. 130,000 pages
        // make about 267 million bytes, written without a reallocation on the way.
        index.reserve(130000 * (name.size() + 60) + 200);
        for (int i = 0; i < 130000; ++i)
            index += "<page ID=\"" + QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Md5).toHex()
                     + "\" name=\"" + name + "\"/>";
        index += "</pages></project>";
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(index, QCryptographicHash::Md5).toHex()).toUpper();
        const QByteArray patch = *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), index}});
        // The archive is what goes out, so the plain index is released before the call.
        index.clear();
        const QJsonObject pushed = service.CallWithFiles(
            QStringLiteral("/sync/push"),
            {{"id", "huge"}, {"title", "Huge"}, {"diff", "{\"index\":{\"added\":[{\"name\":\"Main.blk\",\"MD5\":\"" + md5 + "\"}]}}"}},
            {{"patch", patch}}, token);
        // Unlike the archive of zeros, this upload is large but sound and has to be accepted. The
        // memory bound must therefore hold while the service does the full work.
        EXPECT_EQ(pushed.value("code").toInt(-1), 0) << pushed.value("message").toString().toStdString();
        const QJsonArray projects = service.Call(QStringLiteral("/sync/list"), {}, token).value("projects").toArray();
        // Exactly one project: the archive refused above has left none behind.
        ASSERT_EQ(projects.size(), 1);
        // The number covers the last page too, so the index was read to its end and not given up
        // at some size.
        EXPECT_EQ(projects[0].toObject().value("PageCount").toInt(), 130000);
        EXPECT_LT(PeakMemoryKb(service.ProcessId()), 200 * 1024) << "peak kB after the huge index";
    }

    // A team index of four million elements is refused while it is read.
    {
        ASSERT_TRUE(service.MakeTeam(QStringLiteral("Big"), QStringLiteral("big@hostile.test"), {}));
        // A sound project comes first, so that the check names one that exists and the wide index
        // is what gets refused.
        const QJsonObject pushed =
            service.CallWithFiles(QStringLiteral("/coprojectsync/push"), {{"message", "first"}}, {{"file", HostileProject()}}, token);
        ASSERT_EQ(pushed.value("code").toInt(-1), 0) << pushed.value("message").toString().toStdString();
        // Four million elements of 7 bytes are 28 MB of text. The text alone would stay under the
        // bound, but a tree with a node for each element would take many times as much.
        QByteArray wide = "<project name=\"Wide\"><pages>" + QByteArray("<page/>").repeated(4000000)
                          + "</pages><masters/><enterprise syncversion=\"1\"/></project>";
        const QJsonObject checked = service.CallWithFiles(
            QStringLiteral("/coprojectsync/check"), {{"id", pushed.value("payload").toObject().value("projectID").toString()}},
            {{"file", wide}}, token);
        EXPECT_EQ(checked.value("code").toInt(-1), 1);
        EXPECT_LT(PeakMemoryKb(service.ProcessId()), 200 * 1024) << "peak kB after the wide index";
    }

    // Forty downloads of a 20 MB file that are never read.
    {
        QByteArray noise(20 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 2654435761u) >> 13);
        // The template is stored as a file that can be fetched by its ID. The readers below ask
        // for it without a token.
        const QJsonObject up = service.CallWithFiles(
            QStringLiteral("/template/upload"),
            {{"type", "ttProjectTemplate"}, {"name", "Big"}, {"platform", "MtWeb"}, {"width", "100"}, {"height", "100"},
             {"categoryID", "1"}, {"pageCount", "1"}, {"projectVersion", "1.0"}, {"pageVersion", "1.0"},
             {"description", "d"}},
            {{"file", *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), noise}})}}, token);
        ASSERT_EQ(up.value("code").toInt(-1), 0) << up.value("message").toString().toStdString();
        const QByteArray get = "GET /files/templates/" + up.value("payload").toObject().value("id").toString().toUtf8()
                               + ".bl HTTP/1.1\r\nHost: x\r\n\r\n";
        std::vector<std::unique_ptr<QTcpSocket>> readers;
        for (int i = 0; i < 40; ++i) {
            // From two addresses: one may hold 32 connections.
            auto socket = std::make_unique<QTcpSocket>();
            HostileClient(service, QStringLiteral("127.0.0.%1").arg(1 + i % 2)).Connect(*socket);
            ASSERT_TRUE(socket->waitForConnected(KHostileWaitMs));
            // Qt stops reading at 4 KB, so the rest of the reply waits in the kernel's buffers and
            // behind them at the service.
            socket->setReadBufferSize(4096);
            socket->write(get);
            readers.push_back(std::move(socket));
        }
        // Every one has begun to be answered.
        for (auto &socket : readers) {
            QElapsedTimer clock;
            clock.start();
            while (socket->bytesAvailable() == 0 && clock.elapsed() < KHostileWaitMs)
                socket->waitForReadyRead(100);
            // Looks at the status without taking bytes out of the socket, which keeps the download
            // unread.
            EXPECT_TRUE(socket->peek(12).startsWith("HTTP/1.1 200"));
        }
        EXPECT_LT(PeakMemoryKb(service.ProcessId()), 200 * 1024) << "peak kB with the downloads unread";
    }
}

// Failed logins are counted for the network too, apart from the counts by address and by account.
// The test exceeds the first while staying below the other two. It has a service to itself because
// the wait lasts an hour and would hit other tests.
TEST(ServiceHostileNetwork, FailedLoginsFromManyAddressesOfOneNetworkSlowDown)
{
    BrimServiceFixture service;
    service.SetSetting(QStringLiteral("login-free-failures"), QStringLiteral("3"));
    service.SetSetting(QStringLiteral("login-first-delay-seconds"), QStringLiteral("3600"));
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    ASSERT_TRUE(service.RegisterAccount(QStringLiteral("ann@hostile.test"), KPassword));
    // Logs in from the given address and returns the code, or -1 when no JSON came back.
    const auto login = [&](const QString &AFrom, const QString &AEmail, const QString &APassword) {
        const QByteArray body = "email=" + QUrl::toPercentEncoding(AEmail) + "&password=" + QUrl::toPercentEncoding(APassword);
        return HostileClient::Json(HostileClient(service, AFrom).PostForm(QStringLiteral("/v6/user/login"), body))
            .value("code")
            .toInt(-1);
    };
    // Two wrong logins from each of thirty addresses of one network, for as
    // many accounts: no account and no address passes its own count.
    for (int address = 2; address < 32; ++address)
        for (int i = 0; i < 2; ++i)
            EXPECT_NE(login(QStringLiteral("127.0.0.%1").arg(address), QStringLiteral("n%1-%2@hostile.test").arg(address).arg(i),
                            QStringLiteral("wrong-1")),
                      0);
    // The network waits now, even with the right password; another network does not.
    EXPECT_EQ(login(QStringLiteral("127.0.0.1"), QStringLiteral("ann@hostile.test"), KPassword), 1002);
    // The same account and password work from outside, so the wait belongs to the network and not
    // to the account.
    EXPECT_EQ(login(QStringLiteral("127.0.1.1"), QStringLiteral("ann@hostile.test"), KPassword), 0);
}

// Registrations have a free number of their own for each address, here two. The third is told to
// wait with the same 1002 that logins get, and the hour's delay keeps the wait from ending during
// the test.
TEST(ServiceHostileRegistration, RegistrationsFromOneAddressSlowDown)
{
    BrimServiceFixture service;
    service.SetSetting(QStringLiteral("register-free-per-address"), QStringLiteral("2"));
    service.SetSetting(QStringLiteral("login-first-delay-seconds"), QStringLiteral("3600"));
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    EXPECT_TRUE(service.RegisterAccount(QStringLiteral("one@hostile.test"), KPassword));
    EXPECT_TRUE(service.RegisterAccount(QStringLiteral("two@hostile.test"), KPassword));
    const QJsonObject third = service.Call(QStringLiteral("/user/register"),
                                           {{"email", "three@hostile.test"}, {"password", KPassword}});
    EXPECT_EQ(third.value("code").toInt(-1), 1002) << third.value("message").toString().toStdString();
    // The refused registration must not have made an account after all, while an earlier one goes
    // on working.
    EXPECT_TRUE(service.LoginToken(QStringLiteral("three@hostile.test"), KPassword).isEmpty());
    EXPECT_FALSE(service.LoginToken(QStringLiteral("one@hostile.test"), KPassword).isEmpty());
}

// A plain connection from a loopback address, for attacks of many
// connections; -1 when it could not be made.
int RawConnect(const QString &AFrom, quint16 APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    // The port stays zero, which lets the kernel pick a free one; the address is what gets fixed.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, AFrom.toLatin1().constData(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    // Ports go into the address structure in network byte order.
    remote.sin_port = htons(APort);
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // A read waits no longer than any wait of these tests.
    const timeval wait{KHostileWaitMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The bind has to come before the connect, which would otherwise choose the source address
    // itself. On failure the descriptor is closed here, so the caller has nothing to release.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the service has answered or ended the connection.
bool RawAnsweredOrClosed(int AFd)
{
    // A wait of zero makes poll a mere look. An end of stream shows as POLLIN too, so an answer
    // and a close are not told apart. A descriptor of -1 is ignored by poll and gives false.
    pollfd p{AFd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

// Goes on until the kernel has taken the whole of the bytes, since send may accept a part. A
// connection cut meanwhile ends the loop without an error; callers judge by what the service
// answers.
void RawSend(int AFd, const QByteArray &ABytes)
{
    qint64 sent = 0;
    while (sent < ABytes.size()) {
        const ssize_t n = ::send(AFd, ABytes.constData() + sent, size_t(ABytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// Clients of a few networks that hold every connection they may, and open
// a new one as soon as one is cut, leave room for a client of another network.
TEST(ServiceHostileCrowd, ConnectionsOfAFewNetworksLeaveRoomForEveryoneElse)
{
    struct TCase
    {
        const char *Name;
        int Networks;
        int AddressesPerNetwork; // 32 connections each
    };
    // Both cases hold 256 connections, 8 * 1 * 32 and 4 * 2 * 32. They differ in how many fall on
    // one network and in whether that network uses more than one address.
    const TCase cases[] = {{"32 connections from each of 8 networks", 8, 1},
                           {"64 connections from each of 4 networks", 4, 2}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new service for each case, so that connections of the first do not count in the
        // second.
        BrimServiceFixture service;
        QString error;
        ASSERT_TRUE(service.Start(&error)) << error.toStdString();
        const HostileClient client(service, QStringLiteral("127.1.0.1"));
        // Keeps the source address beside the descriptor, since a connection that is cut is opened
        // again from the same address.
        struct THeld
        {
            QString From;
            int Fd;
        };
        std::vector<THeld> held;
        for (int n = 0; n < c.Networks; ++n)
            for (int a = 1; a <= c.AddressesPerNetwork; ++a)
                for (int i = 0; i < 32; ++i) {
                    // The network is chosen by n through the second number, from 30 on, and the
                    // address within it by a through the last number.
                    const QString from = QStringLiteral("127.%1.0.%2").arg(30 + n).arg(a);
                    held.push_back({from, RawConnect(from, client.Port())});
                    // Connecting succeeds as soon as the kernel has queued the connection, so this
                    // can hold even for one that the service cuts right afterwards.
                    ASSERT_GE(held.back().Fd, 0);
                }
        // The crowd connected first; each of the other client's requests
        // comes after, while every cut connection is opened again.
        int answered = 0;
        // In each of ten rounds the outsider asks once, and then the crowd takes back the places
        // it has lost. A service that served the outsider by luck at the start would fail in a
        // later round.
        for (int round = 0; round < 10; ++round) {
            if (HostileClient::Status(client.Get(QStringLiteral("/"))) == 200)
                ++answered;
            for (THeld &h : held)
                if (RawAnsweredOrClosed(h.Fd)) {
                    ::close(h.Fd);
                    // A failed attempt stores -1. Later looks skip such an entry, and the closing
                    // loop at the end leaves it out.
                    h.Fd = RawConnect(h.From, client.Port());
                }
        }
        EXPECT_EQ(answered, 10);
        // One address still holds no more than its own share.
        std::vector<int> more;
        // One connection more than the 32 that an address may hold. They are made in order, so the
        // last one is over the share and gets the 503.
        for (int i = 0; i < 33; ++i)
            more.push_back(RawConnect(QStringLiteral("127.1.0.2"), client.Port()));
        ASSERT_GE(more.back(), 0);
        RawSend(more.back(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray refused(64, '\0');
        const ssize_t n = ::recv(more.back(), refused.data(), size_t(refused.size()), 0);
        EXPECT_TRUE(n > 0 && refused.startsWith("HTTP/1.1 503")) << refused.constData();
        for (int fd : more)
            ::close(fd);
        for (const THeld &h : held)
            if (h.Fd >= 0)
                ::close(h.Fd);
    }
}

// Large stored files go out from disk as the client reads them: clients
// that ask and never read, and a HEAD request, cost the service no copy.
TEST(ServiceHostileMemory, LargeFilesAreSentAsTheClientReads)
{
    BrimServiceFixture service;
    // Appended to what the environment already holds, so that options given to the test run stay
    // in force.
    service.SetEnvironment(QStringLiteral("ASAN_OPTIONS"),
                           qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":quarantine_size_mb=16"));
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    constexpr qint64 KSize = 64LL * 1024 * 1024;
    const QString name = QStringLiteral("brimlake-9.0.0.0.tar.gz");
    // The digest is built block by block while the file is written, so the test holds one megabyte
    // of it at a time.
    QCryptographicHash written(QCryptographicHash::Md5);
    {
        // The service is already running, so it has to find the file when it is asked for and not
        // at its start.
        ASSERT_TRUE(QDir().mkpath(service.DataDir() + QStringLiteral("/releases")));
        QFile file(service.DataDir() + QStringLiteral("/releases/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qint64 done = 0; done < KSize; done += block.size()) {
            // The position in the whole file feeds the pattern, so neighbouring blocks differ and
            // a swapped pair would change the digest.
            for (qsizetype i = 0; i < block.size(); ++i)
                block[i] = char(((done + i) * 2654435761u) >> 13);
            written.addData(block);
            ASSERT_EQ(file.write(block), block.size());
        }
    }
    const HostileClient client(service);
    const QByteArray head = "HEAD /release/" + name.toUtf8() + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // Raw waits for the announced 64 MB, which a HEAD reply does not carry. The close requested in
    // the head is therefore what ends the wait.
    const QByteArray headAnswer = client.Raw(head);
    EXPECT_TRUE(headAnswer.startsWith("HTTP/1.1 200")) << headAnswer.left(60).toStdString();
    EXPECT_TRUE(headAnswer.contains(QByteArray("\r\nContent-Length: " + QByteArray::number(KSize) + "\r\n")));
    EXPECT_TRUE(headAnswer.endsWith("\r\n\r\n")) << "a HEAD reply has no body";

    // 24 clients of three networks ask and read nothing (1.5 GB if each
    // reply were held whole).
    const QByteArray get = "GET /release/" + name.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<int> readers;
    for (int i = 0; i < 24; ++i) {
        // Eight connections for each of three networks, so that the limits on connections do not
        // get in the way.
        const int fd = RawConnect(QStringLiteral("127.%1.0.1").arg(60 + i % 3), client.Port());
        ASSERT_GE(fd, 0);
        // A small receive buffer keeps the kernel from taking in much of the file on the reader's
        // behalf, so that the rest stays with the service.
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        RawSend(fd, get);
        readers.push_back(fd);
    }
    for (int fd : readers) {
        QByteArray status(12, '\0');
        // MSG_WAITALL waits for the twelve bytes of the status and MSG_PEEK leaves them in place.
        // After this loop each reply has begun, and still nothing has been taken from it.
        EXPECT_EQ(::recv(fd, status.data(), size_t(status.size()), MSG_PEEK | MSG_WAITALL), 12);
        EXPECT_EQ(status, QByteArray("HTTP/1.1 200"));
    }
    // Whole copies would come to 24 * 64 = 1,536 MB, more than seven times the bound.
    EXPECT_LT(PeakMemoryKb(service.ProcessId()), 200 * 1024) << "peak kB with the downloads unread";
    for (int fd : readers)
        ::close(fd);

    // What a client reads is the file.
    const QByteArray whole = client.Get(QStringLiteral("/release/") + name);
    EXPECT_EQ(QCryptographicHash::hash(whole.mid(whole.indexOf("\r\n\r\n") + 4), QCryptographicHash::Md5),
              written.result());
    EXPECT_LT(PeakMemoryKb(service.ProcessId()), 200 * 1024) << "peak kB after a whole download";
}

// A large member of a published prototype goes out the same way.
TEST(ServiceHostileMemory, LargePackageMembersAreSentAsTheVisitorReads)
{
    BrimServiceFixture service;
    service.SetEnvironment(QStringLiteral("ASAN_OPTIONS"),
                           qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":quarantine_size_mb=16"));
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    ASSERT_TRUE(service.RegisterAccount(QStringLiteral("pub@hostile.test"), KPassword));
    const QString token = service.LoginToken(QStringLiteral("pub@hostile.test"), KPassword);
    const QByteArray index = "<project><params><projectParam version=\"9\" platform=\"MtWeb\"/></params><pages/></project>";
    // The prototype is published under the ID of a project, so a minimal one without pages is
    // pushed first.
    const QJsonObject pushed = service.CallWithFiles(
        QStringLiteral("/sync/push"),
        {{"id", "pub"}, {"title", "Pub"},
         {"diff", QString::fromLatin1("{\"index\":{\"added\":[{\"name\":\"Main.blk\",\"MD5\":\""
                                      + QCryptographicHash::hash(index, QCryptographicHash::Md5).toHex().toUpper() + "\"}]}}")}},
        {{"patch", *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), index}})}}, token);
    ASSERT_EQ(pushed.value("code").toInt(-1), 0) << QJsonDocument(pushed).toJson().toStdString();
    // The publishing call gets the ID as the project list tells it, and not the one sent with the
    // push.
    const QString id = service.Call(QStringLiteral("/sync/list"), {}, token)
                           .value("projects").toArray().at(0).toObject().value("ID").toString();
    ASSERT_FALSE(id.isEmpty());
    // 64 MB: a megabyte of random bytes, the rest zeros (an archive may
    // inflate to a hundred times its size).
    constexpr qint64 KSize = 64LL * 1024 * 1024;
    QByteArray member(KSize, '\0');
    // 256 * 1024 numbers of 4 bytes fill the first megabyte. The 63 MB of zeros behind it deflate
    // to less than a tenth of a megabyte, so the archive inflates to about 60 times its size and
    // stays below the hundred.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(member.data()), 256 * 1024);
    const QJsonObject published = service.CallWithFiles(
        QStringLiteral("/sync/sharepackage"), {{"ID", id}},
        {{"file", *brimservice::WriteServiceZip({{QStringLiteral("index.html"), "<!DOCTYPE html><title>p</title>"},
                                                 {QStringLiteral("big.bin"), member}})}},
        token);
    ASSERT_EQ(published.value("code").toInt(-1), 0) << QJsonDocument(published).toJson().toStdString();
    // Taken before the member is released; the comparison at the end needs the digest alone.
    const QByteArray memberMd5 = QCryptographicHash::hash(member, QCryptographicHash::Md5);
    member.clear();
    const HostileClient client(service);
    const QByteArray entry = client.Get(QUrl(published.value("ShareURL").toString()).path());
    // The share address answers with a redirect to index.html. What stands before that name is the
    // folder of the published package, to which the name of the large member is then appended.
    const QRegularExpressionMatch location =
        QRegularExpression(QStringLiteral("\r\nLocation: ([^\r]*)index\\.html\r\n")).match(QString::fromLatin1(entry));
    ASSERT_TRUE(location.hasMatch()) << entry.left(200).toStdString();
    const QByteArray path = location.captured(1).toLatin1() + "big.bin";
    // What the upload took counts no more.
    {
        // On Linux, writing 5 to clear_refs sets the peak back to the present resident size. From
        // here on the mark measures the sending of the member and not the unpacking of the upload.
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(service.ProcessId()));
        ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
        clear.write("5");
    }
    const QByteArray headAnswer = client.Raw("HEAD " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(headAnswer.startsWith("HTTP/1.1 200")) << headAnswer.left(60).toStdString();
    EXPECT_TRUE(headAnswer.contains(QByteArray("\r\nContent-Length: " + QByteArray::number(KSize) + "\r\n")));
    std::vector<int> readers;
    // The same crowd as for the release file: eight unread connections on each of three networks,
    // where whole copies would come to 1,536 MB.
    for (int i = 0; i < 24; ++i) {
        const int fd = RawConnect(QStringLiteral("127.%1.0.1").arg(60 + i % 3), client.Port());
        ASSERT_GE(fd, 0);
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        RawSend(fd, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        readers.push_back(fd);
    }
    for (int fd : readers) {
        QByteArray status(12, '\0');
        EXPECT_EQ(::recv(fd, status.data(), size_t(status.size()), MSG_PEEK | MSG_WAITALL), 12);
        EXPECT_EQ(status, QByteArray("HTTP/1.1 200"));
    }
    EXPECT_LT(PeakMemoryKb(service.ProcessId()), 200 * 1024) << "peak kB with the members unread";
    for (int fd : readers)
        ::close(fd);
    // The digest was taken before the upload, so a match means that packing, storing and sending
    // together have left the member unchanged.
    const QByteArray whole = client.Get(QString::fromLatin1(path));
    EXPECT_EQ(QCryptographicHash::hash(whole.mid(whole.indexOf("\r\n\r\n") + 4), QCryptographicHash::Md5), memberMd5);
}

// Bodies that declare all the room there is for uploads and then trickle
// take none of it: an honest upload of another network goes through.
TEST(ServiceHostileSpool, TricklingBodiesLeaveTheUploadRoomToOthers)
{
    BrimServiceFixture service;
    // The trickling bodies stay open for the whole test.
    service.SetServeOptions({QStringLiteral("--request-seconds"), QStringLiteral("600")});
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    ASSERT_TRUE(service.RegisterAccount(QStringLiteral("honest@hostile.test"), KPassword));
    const QString token = service.LoginToken(QStringLiteral("honest@hostile.test"), KPassword);
    const HostileClient client(service);
    // Ten heads of four networks declare 2 GB in all: 600 MB on each of
    // three networks (the most one network may), the rest on the fourth.
    constexpr qint64 MB = 1024 * 1024;
    // On each of the first three networks 264 + 264 + 72 make 600 MB, together 1,800; the 248 of
    // the fourth bring the sum to 2,048 MB. The first number of a pair picks the network, the
    // second is the announced length.
    const QList<QPair<int, qint64>> heads = {{0, 264 * MB}, {0, 264 * MB}, {0, 72 * MB}, {1, 264 * MB}, {1, 264 * MB},
                                             {1, 72 * MB},  {2, 264 * MB}, {2, 264 * MB}, {2, 72 * MB}, {3, 248 * MB}};
    std::vector<int> trickling;
    for (const auto &[network, length] : heads) {
        const int fd = RawConnect(QStringLiteral("127.%1.0.1").arg(70 + network), client.Port());
        ASSERT_GE(fd, 0);
        // The heads of 72 MB go to the template upload, the larger ones to the project push.
        const QByteArray path = length == 72 * MB ? "/v6/template/upload" : "/v6/sync/push";
        // Three bytes follow the head, the start of the boundary line, so that the body has begun
        // but holds nothing complete.
        RawSend(fd, "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                                     "Content-Length: " + QByteArray::number(length) + "\r\n\r\n--b");
        trickling.push_back(fd);
    }
    // Each has been read as far as it came: one more byte each, answered by nobody.
    for (int fd : trickling)
        RawSend(fd, "\r");
    // An honest push of a project over 256 KB, from another network.
    // Random bytes: the archive stays as large as they are.
    QByteArray noise(512 * 1024, Qt::Uninitialized);
    // The fill counts in 32-bit numbers, hence a quarter of the 512 * 1024 bytes.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const QByteArray index = "<project><params><projectParam version=\"9\" platform=\"MtWeb\"/></params><pages/></project>";
    const auto md5 = [](const QByteArray &ABytes) {
        return QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex().toUpper();
    };
    // The diff names both entries with their digests, so the push is a proper one and a refusal
    // would point to a want of room.
    const QJsonObject pushed = service.CallWithFiles(
        QStringLiteral("/sync/push"),
        {{"id", "honest"}, {"title", "Honest"},
         {"diff", QString::fromLatin1("{\"index\":{\"added\":[{\"name\":\"Main.blk\",\"MD5\":\"" + md5(index)
                                      + "\"},{\"name\":\"BBX/noise.bbx\",\"MD5\":\"" + md5(noise) + "\"}]}}")}},
        {{"patch", *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), index}, {QStringLiteral("BBX/noise.bbx"), noise}})}},
        token);
    EXPECT_EQ(pushed.value("code").toInt(-1), 0) << QJsonDocument(pushed).toJson().toStdString();
    int open = 0;
    for (int fd : trickling) {
        if (!RawAnsweredOrClosed(fd))
            ++open;
        ::close(fd);
    }
    // Had the service already cut these bodies, the successful push would prove nothing about
    // sharing the room, so the ten must still be open and unanswered.
    EXPECT_EQ(open, 10) << "the trickling bodies were still being read";
}

// Heavy requests (here wrong logins whose hashing never ends while the test
// runs) from many networks, and several from one, leave quick requests a
// thread: of another network, and of the attackers' own.
TEST(ServiceHostileWork, HeavyRequestsLeaveQuickOnesAThread)
{
    BrimServiceFixture service;
    // Two billion rounds keep a login hashing far beyond the run of the test, so that a thread
    // once taken does not come free by chance.
    service.SetServeOptions({QStringLiteral("--pbkdf2-iterations"), QStringLiteral("2000000000")});
    QString error;
    ASSERT_TRUE(service.Start(&error)) << error.toStdString();
    const HostileClient client(service, QStringLiteral("127.1.0.1"));
    std::vector<int> logins;
    // Sends a wrong login and keeps the connection without waiting for a reply. The index gives
    // each login an address of its own, so that no account collects failures.
    const auto login = [&](const QString &AFrom, int AIndex) {
        const int fd = RawConnect(AFrom, client.Port());
        ASSERT_GE(fd, 0);
        const QByteArray body = "email=n" + QByteArray::number(AIndex) + "%40hostile.test&password=wrong-1";
        RawSend(fd, "POST /v6/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                    "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        logins.push_back(fd);
    };
    for (int n = 0; n < 32; ++n)
        login(QStringLiteral("127.%1.0.1").arg(80 + n), n);
    // Eight more from the first of the 32 networks, 40 logins in all. Their numbers start at 100,
    // so that they do not repeat the 0 to 31 used above.
    for (int i = 0; i < 8; ++i)
        login(QStringLiteral("127.80.0.%1").arg(2 + i), 100 + i);
    const QByteArray userinfo = "GET /v6/user/userinfo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer none\r\n\r\n";
    // First a network that sent no login, then the one that sent nine, from an address that sent
    // none itself.
    for (const QString &from : {QStringLiteral("127.1.0.1"), QStringLiteral("127.80.0.20")}) {
        SCOPED_TRACE(from.toStdString());
        const QByteArray page = HostileClient(service, from).Get(QStringLiteral("/"));
        EXPECT_EQ(HostileClient::Status(page), 200) << page.left(60).toStdString();
        // A call that reads the token, beside the plain page. The token is invalid, so the reply
        // is a quick refusal with a code under HTTP 200.
        const QByteArray info = HostileClient(service, from).Raw(userinfo);
        EXPECT_EQ(HostileClient::Status(info), 200) << info.left(60).toStdString();
        EXPECT_TRUE(HostileClient::Json(info).contains(QStringLiteral("code")));
    }
    int unanswered = 0;
    // Confirms what the test rests on: had a login been answered or cut, its thread could have
    // served the quick requests, and their replies would prove nothing.
    for (int fd : logins)
        if (!RawAnsweredOrClosed(fd))
            ++unanswered;
    EXPECT_EQ(unanswered, int(logins.size())) << "the logins were still hashing";
    // Its hashing would outlast any wait for the end.
    ::kill(pid_t(service.ProcessId()), SIGKILL);
    for (int fd : logins)
        ::close(fd);
}

} // namespace
