// Runs a command as a signed-in user of Brimlake would find it: a brimservice
// on a free port with a temporary data folder, an account on it, the data
// folder DATA (the command's XDG_DATA_HOME) holding that account's stored
// login, and the command pointed at the service. The command's exit code is
// this program's.
//
//   brim_signed_in_run DATA -- COMMAND [ARGUMENTS...]
#include "pcommon/access/UUserManager.h"
#include "support/BrimServiceFixture.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype split = args.indexOf(QStringLiteral("--"));
    if (args.size() < 4 || split != 2 || split + 1 >= args.size()) {
        std::fprintf(stderr, "usage: brim_signed_in_run DATA -- COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    const QString data = args[1];
    brim::test::BrimServiceFixture service;
    QString error;
    if (!service.Start(&error)) {
        std::fprintf(stderr, "brim_signed_in_run: %s\n", qPrintable(error));
        return 3;
    }
    const QString email = QStringLiteral("runner@brimlake.test");
    const QString password = QStringLiteral("runner-secret");
    const QString token = service.RegisterAccount(email, password) ? service.LoginToken(email, password) : QString();
    if (token.isEmpty()) {
        std::fprintf(stderr, "brim_signed_in_run: the account could not log in\n");
        return 3;
    }
    // The profile of the data folder, encrypted with that folder's own key.
    qputenv("XDG_DATA_HOME", data.toUtf8());
    {
        const auto profile = TUserProfile::Create();
        TUserInfo user;
        user.SetEmail(email);
        user.SetSID(token);
        profile->SetLastUser(&user);
        if (!profile->Save()) {
            std::fprintf(stderr, "brim_signed_in_run: the profile could not be written\n");
            return 3;
        }
    }
    QProcess command;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRIMLAKE_SERVICE_CONFIG"), service.ClientConfigFile());
    command.setProcessEnvironment(env);
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.start(args[split + 1], args.mid(split + 2));
    if (!command.waitForStarted(30000) || !command.waitForFinished(-1))
        return 4;
    return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : 5;
}
