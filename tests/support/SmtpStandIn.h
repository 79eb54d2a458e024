#pragma once
// A small SMTP server on 127.0.0.1 for tests: EHLO, STARTTLS (with a
// certificate made for the test), AUTH PLAIN and LOGIN, MAIL, RCPT, DATA and
// QUIT. It keeps every message it accepted and every line it was sent.
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>

namespace brim::test {

class BrimServiceFixture;

// A self-signed certificate for "localhost" (and 127.0.0.1) with its key,
// both PEM; false when OpenSSL could not make them.
bool MakeLocalhostCertificate(QByteArray *ACertificatePem, QByteArray *AKeyPem);

class SmtpStandIn : public QTcpServer
{
    Q_OBJECT
public:
    struct Mail
    {
        QString From;
        QStringList To;
        QByteArray Data;  // as sent, dot-stuffing undone
        bool Encrypted = false;
        QString User;     // who logged in before, empty without AUTH
    };
    struct Line
    {
        QByteArray Text;
        bool Encrypted = false;
    };

    explicit SmtpStandIn(QObject *AParent = nullptr);
    // Listens on 127.0.0.1 at a free port; with a certificate and key it
    // offers STARTTLS (unless OfferStartTls is cleared).
    bool Start(const QByteArray &ACertificatePem = {}, const QByteArray &AKeyPem = {});
    quint16 Port() const { return serverPort(); }

    // The login it accepts; none accepts every AUTH.
    void SetLogin(const QString &AUser, const QString &APassword);
    bool OfferStartTls = true;

    const QList<Mail> &Mails() const { return FMails; }
    const QList<Line> &Lines() const { return FLines; }
    // The text of the messages to AAddress, oldest first.
    QStringList TextsTo(const QString &AAddress) const;

protected:
    void incomingConnection(qintptr ADescriptor) override;

private:
    QSslCertificate FCertificate;
    QSslKey FKey;
    QString FUser;
    QString FPassword;
    QList<Mail> FMails;
    QList<Line> FLines;
};

// Sets the service's mail settings (applied at its next Start) to the relay
// on localhost: STARTTLS trusting ACertificatePem, the login AUser with
// APassword in a file of AFolder readable by its owner alone, and the sender
// "brimservice@brimlake.test". False when a file could not be written.
bool PointServiceAtRelay(BrimServiceFixture &AService, const SmtpStandIn &ARelay, const QString &AFolder,
                         const QByteArray &ACertificatePem, const QString &AUser, const QString &APassword);

// The six-digit code of a mail text, empty when it holds none.
QString MailedCode(const QString &AText);

} // namespace brim::test
