#include "SmtpStandIn.h"

#include "BrimServiceFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace brim::test {

namespace {

QByteArray BioBytes(BIO *ABio)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(ABio, &data);
    // The memory belongs to the BIO, so the bytes are copied out before the caller frees it.
    return QByteArray(data, int(n));
}

bool AddExtension(X509 *ACert, int ANid, const char *AValue)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate stands as both issuer and subject, because it signs itself.
    X509V3_set_ctx(&ctx, ACert, ACert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, ANid, AValue);
    if (!ext)
        return false;
    // X509_add_ext() stores a copy, so our extension is freed whether or not adding it worked. The
    // -1 appends it at the end.
    const bool ok = X509_add_ext(ACert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

} // namespace

// Makes a self-signed certificate with a fresh EC key, both as PEM. The two outputs are written
// only when all checked steps succeeded, so after a false result they hold what they held before.
bool MakeLocalhostCertificate(QByteArray *ACertificatePem, QByteArray *AKeyPem)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("prime256v1"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert)
        return false;
    // The version field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from an hour ago, which leaves room for a clock that is slightly off, until seven days
    // from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // Signing comes last, because the signature covers the names, dates, key and extensions set
    // before it.
    if (!AddExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")
        || !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE")
        || X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    if (PEM_write_bio_X509(certBio.get(), cert.get()) != 1
        || PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    *ACertificatePem = BioBytes(certBio.get());
    *AKeyPem = BioBytes(keyBio.get());
    return true;
}

SmtpStandIn::SmtpStandIn(QObject *AParent) : QTcpServer(AParent) {}

bool SmtpStandIn::Start(const QByteArray &ACertificatePem, const QByteArray &AKeyPem)
{
    // An empty certificate makes a relay without STARTTLS. A given one must parse together with
    // its EC key, or Start() fails before it listens.
    if (!ACertificatePem.isEmpty()) {
        FCertificate = QSslCertificate(ACertificatePem, QSsl::Pem);
        FKey = QSslKey(AKeyPem, QSsl::Ec, QSsl::Pem);
        if (FCertificate.isNull() || FKey.isNull())
            return false;
    }
    return listen(QHostAddress::LocalHost, 0);
}

void SmtpStandIn::SetLogin(const QString &AUser, const QString &APassword)
{
    FUser = AUser;
    FPassword = APassword;
}

QStringList SmtpStandIn::TextsTo(const QString &AAddress) const
{
    QStringList texts;
    for (const Mail &m : FMails)
        if (m.To.contains(AAddress, Qt::CaseInsensitive))
            texts << QString::fromUtf8(m.Data);
    return texts;
}

void SmtpStandIn::incomingConnection(qintptr ADescriptor)
{
    // An SSL socket begins as a plain one, so the same connection can switch to encryption later.
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(ADescriptor)) {
        delete socket;
        return;
    }
    struct State
    {
        QByteArray Buffer;
        bool InData = false;
        bool LoginUser = false;  // AUTH LOGIN waits for the user
        bool LoginPass = false;  // ... then for the password
        QString PendingUser;
        QString User;
        Mail Current;
    };
    // The lambdas share ownership of the state, so it lives as long as the socket's readyRead
    // connection holds them.
    auto state = std::make_shared<State>();
    auto say = [socket](const QByteArray &ALine) { socket->write(ALine + "\r\n"); };
    auto login = [this, say, state](const QString &AUser, const QString &APassword) {
        // With no user set, any login is accepted; otherwise both user and password must match
        // exactly.
        if (FUser.isEmpty() || (AUser == FUser && APassword == FPassword)) {
            state->User = AUser;
            say("235 2.7.0 accepted");
        } else {
            say("535 5.7.8 wrong login");
        }
    };
    auto command = [this, socket, say, state, login](const QByteArray &ALine) {
        // Noted before the line is interpreted, so login lines and unknown commands are recorded
        // too, each with whether it came encrypted. Lines of a mail's text do not pass here.
        FLines.append({ALine, socket->isEncrypted()});
        const QByteArray upper = ALine.toUpper();
        // An awaited user name or password is taken before any command is looked for, because such
        // a line is base64 text and not a command.
        if (state->LoginUser) {
            state->LoginUser = false;
            state->LoginPass = true;
            state->PendingUser = QString::fromUtf8(QByteArray::fromBase64(ALine));
            return say("334 UGFzc3dvcmQ6");
        }
        if (state->LoginPass) {
            state->LoginPass = false;
            return login(state->PendingUser, QString::fromUtf8(QByteArray::fromBase64(ALine)));
        }
        if (upper.startsWith("EHLO") || upper.startsWith("HELO")) {
            // A hyphen after the code means more lines follow; the line with a space ends the
            // reply. STARTTLS is left out once the connection is encrypted, so the greeting a
            // client sends after the handshake gets a shorter list.
            say("250-stand-in");
            if (OfferStartTls && !FCertificate.isNull() && !socket->isEncrypted())
                say("250-STARTTLS");
            say("250-AUTH PLAIN LOGIN");
            return say("250 8BITMIME");
        }
        if (upper == "STARTTLS" && !FCertificate.isNull() && OfferStartTls && !socket->isEncrypted()) {
            say("220 2.0.0 go ahead");
            // The go-ahead has to leave unencrypted, so it is flushed before the handshake takes
            // over the socket.
            socket->flush();
            socket->setLocalCertificate(FCertificate);
            socket->setPrivateKey(FKey);
            socket->startServerEncryption();
            return;
        }
        if (upper.startsWith("AUTH PLAIN ")) {
            // The decoded text holds three fields separated by zero bytes: an identity, which is
            // ignored, the user and the password. A text with fewer fields gives empty strings
            // through value(), not an access out of range.
            const QList<QByteArray> parts = QByteArray::fromBase64(ALine.mid(11)).split('\0');
            return login(QString::fromUtf8(parts.value(1)), QString::fromUtf8(parts.value(2)));
        }
        if (upper.startsWith("AUTH LOGIN")) {
            // The client may send the user name on the same line; then only the password is still
            // asked for.
            const QByteArray rest = ALine.mid(10).trimmed();
            if (rest.isEmpty()) {
                state->LoginUser = true;
                return say("334 VXNlcm5hbWU6");
            }
            state->LoginPass = true;
            state->PendingUser = QString::fromUtf8(QByteArray::fromBase64(rest));
            return say("334 UGFzc3dvcmQ6");
        }
        if (upper.startsWith("MAIL FROM:")) {
            // Each sender line starts a fresh mail, which drops recipients left from an earlier
            // one. The login is kept in the state and so carries over to further mails.
            state->Current = Mail();
            state->Current.From = QString::fromUtf8(ALine.mid(10)).remove(QLatin1Char('<')).remove(QLatin1Char('>')).trimmed();
            return say("250 2.1.0 ok");
        }
        if (upper.startsWith("RCPT TO:")) {
            state->Current.To << QString::fromUtf8(ALine.mid(8)).remove(QLatin1Char('<')).remove(QLatin1Char('>')).trimmed();
            return say("250 2.1.5 ok");
        }
        if (upper == "DATA") {
            state->InData = true;
            return say("354 end with a dot");
        }
        if (upper == "QUIT") {
            say("221 2.0.0 bye");
            socket->disconnectFromHost();
            return;
        }
        if (upper == "RSET" || upper == "NOOP")
            return say("250 ok");
        say("502 5.5.2 not here");
    };
    connect(socket, &QSslSocket::readyRead, this, [this, socket, state, say, command] {
        // One read may bring half a line or several. After NOOP, a line break and QU, the first
        // command runs and QU waits in the buffer for the rest.
        state->Buffer += socket->readAll();
        for (;;) {
            const qsizetype eol = state->Buffer.indexOf("\r\n");
            if (eol < 0)
                return;
            const QByteArray line = state->Buffer.left(eol);
            state->Buffer.remove(0, eol + 2);
            if (state->InData) {
                if (line == ".") {
                    state->InData = false;
                    // Encryption and user are stamped when the mail is complete, so they describe
                    // the connection that delivered it.
                    state->Current.Encrypted = socket->isEncrypted();
                    state->Current.User = state->User;
                    FMails.append(state->Current);
                    say("250 2.0.0 queued");
                } else {
                    // A sender doubles a dot at the start of a text line so that it is not taken
                    // for the end mark; one dot is removed again, and ..x is stored as .x.
                    state->Current.Data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
                }
                continue;
            }
            command(line);
        }
    });
    // Deleted later and not directly, since the socket is still emitting its own signal at this
    // point.
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // In SMTP the server speaks first; a client waits for this line before it sends anything.
    say("220 stand-in ESMTP");
}

bool PointServiceAtRelay(BrimServiceFixture &AService, const SmtpStandIn &ARelay, const QString &AFolder,
                         const QByteArray &ACertificatePem, const QString &AUser, const QString &APassword)
{
    const QString ca = AFolder + QStringLiteral("/relay-ca.pem");
    const QString secret = AFolder + QStringLiteral("/relay-password");
    QFile caFile(ca);
    QFile secretFile(secret);
    // The password file is narrowed to its owner before the password goes in. Settings are touched
    // only after this whole chain succeeded, so a failure leaves the service's settings as they
    // were.
    if (!caFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || caFile.write(ACertificatePem) != ACertificatePem.size()
        || !secretFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !secretFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || secretFile.write(APassword.toUtf8() + '\n') < 0)
        return false;
    AService.SetSetting(QStringLiteral("mail-host"), QStringLiteral("localhost"));
    AService.SetSetting(QStringLiteral("mail-port"), QString::number(ARelay.Port()));
    AService.SetSetting(QStringLiteral("mail-starttls"), QStringLiteral("on"));
    AService.SetSetting(QStringLiteral("mail-user"), AUser);
    // The setting carries the path of the file, not the password itself.
    AService.SetSetting(QStringLiteral("mail-password-file"), secret);
    AService.SetSetting(QStringLiteral("mail-from"), QStringLiteral("brimservice@brimlake.test"));
    AService.SetSetting(QStringLiteral("mail-ca-file"), ca);
    return true;
}

QString MailedCode(const QString &AText)
{
    // The word boundaries accept exactly six digits: 123456 matches, while 1234567 gives nothing.
    static const QRegularExpression code(QStringLiteral("\\b([0-9]{6})\\b"));
    // The search starts at the blank line after the headers, whose own numbers could look like a
    // code. Text without a blank line is searched from its start, and no match gives an empty
    // string.
    const qsizetype body = AText.indexOf(QStringLiteral("\r\n\r\n"));
    return code.match(AText.mid(body < 0 ? 0 : body)).captured(1);
}

} // namespace brim::test
