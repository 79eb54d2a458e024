#pragma once
// The real brimservice for tests: started from its executable on 127.0.0.1
// at a free port with a temporary data folder and fast password hashing, its
// admin commands run on the same folder, and this process's requests pointed
// at it.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace brim::test {

class BrimServiceFixture
{
public:
    BrimServiceFixture();
    ~BrimServiceFixture();

    // A service setting ("settings set NAME VALUE") the next Start applies.
    // Registrations are not slowed down unless a test sets
    // "register-free-per-address" itself.
    void SetSetting(const QString &AName, const QString &AValue) { FSettings.append({AName, AValue}); }
    // More options of "serve" for the next Start.
    void SetServeOptions(const QStringList &AOptions) { FServeOptions = AOptions; }
    // An environment variable of the service's process.
    void SetEnvironment(const QString &AName, const QString &AValue) { FEnvironment.append({AName, AValue}); }
    // Starts the service; false with the reason when it did not come up.
    bool Start(QString *AError = nullptr);
    // Uses the service another test program runs on the data folder ADataDir
    // (its "service" folder); it is neither started nor stopped here.
    bool Attach(const QString &ADataDir, QString *AError = nullptr);
    // The service's process ID (0 when it does not run).
    qint64 ProcessId() const;
    void Stop();
    bool IsRunning() const;

    QString BaseURL() const { return FBaseURL; }
    QString SignSecret() const { return FSignSecret; }
    QString DataDir() const { return FAttachedDir.isEmpty() ? FDir.path() + QStringLiteral("/service") : FAttachedDir; }
    QString ClientConfigFile() const { return DataDir() + QStringLiteral("/client.json"); }
    QString DatabaseFile() const { return DataDir() + QStringLiteral("/brimservice.db"); }
    // What the service logged so far.
    QByteArray Log() const;

    // Runs "brimservice --data <folder> ARGS" with AInput on standard input;
    // the exit code, standard output into AOutput.
    int Admin(const QStringList &AArgs, const QByteArray &AInput = {}, QString *AOutput = nullptr) const;

    // A call of the service's API made directly (without the request
    // framework): the reply envelope, or an empty object on failure.
    QJsonObject Call(const QString &AEndpoint, const QList<QPair<QString, QString>> &AForm,
                     const QString &AToken = QString()) const;
    // The same as a multipart form with file parts (name, bytes).
    QJsonObject CallWithFiles(const QString &AEndpoint, const QList<QPair<QString, QString>> &AForm,
                              const QList<QPair<QString, QByteArray>> &AFiles, const QString &AToken = QString()) const;
    // Registers an account; false when the service refused it.
    bool RegisterAccount(const QString &AEmail, const QString &APassword) const;
    // A new login token of the account, empty when the login was refused.
    QString LoginToken(const QString &AEmail, const QString &APassword) const;

    // A new team (or the one it owns already) owned by the account and joined by the accounts of the
    // tokens (through its invitation code); false when any step failed.
    bool MakeTeam(const QString &AName, const QString &AOwnerEmail, const QStringList &AMemberTokens) const;

    // The request framework of this process (every region) and the address
    // table go to this service.
    void PointClientAtService() const;
    // Back to the options' hosts.
    static void RestoreClientSettings();

private:
    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FProcess;
    QString FBaseURL;
    QString FSignSecret;
    QString FAttachedDir;
    QList<QPair<QString, QString>> FSettings;
    QStringList FServeOptions;
    QList<QPair<QString, QString>> FEnvironment;
};

// A test suite whose cases share one service, started before its first case
// and stopped after its last. Suites run one after another, so the shared
// members serve each in turn.
class BrimServiceSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Service = new BrimServiceFixture;
        QString error;
        Started = Service->Start(&error);
        if (!Started) {
            ADD_FAILURE() << error.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete Service;
        Service = nullptr;
        Started = false;
    }

    static inline BrimServiceFixture *Service = nullptr;
    static inline bool Started = false;
};

} // namespace brim::test
