#pragma once
// The main-window tests run signed in, as the program requires: one
// brimservice per test program (started on first need) with one account,
// and the user manager logged in to it. A window that asks for a login finds
// the account views answered by this sign-in.
#include "support/BrimServiceFixture.h"

#include <QProcessEnvironment>

namespace brim::test {

BrimServiceFixture &AppService();
// The account the tests sign in with (BRIM_TEST_ACCOUNT when set, for a
// program started by another test as a second member).
QString AppTestEmail();
QString AppTestPassword();
// Logs the user manager in (registering the account the first time) unless
// a user is logged in already; false when that failed.
bool EnsureSignedIn();
// Signs the user manager in with another account, registered on AppService
// already (signing out whoever was signed in); false when that failed.
bool SignInAs(const QString &AEmail, const QString &APassword);
// Logs the user manager out (its token ended on AppService) unless nobody is logged in.
void EnsureSignedOut();
// Gives the user manager back the views that sign in by themselves.
void UseSignInDisplay();
// How often a window asked the account views for a login or the welcome view.
int AppSignInRequests();
// Makes the data folder of another run of the program (its XDG_DATA_HOME)
// signed in to AppService, as a restart after a login would find it, and
// points that run at the service (through AEnvironment).
bool SignInDataFolder(const QString &AXdgDataHome, QProcessEnvironment &AEnvironment);

} // namespace brim::test
