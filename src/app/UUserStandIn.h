#pragma once
// The shell's view of the signed-in user until the account subsystem exists:
// nobody is signed in, so no report carries an e-mail address, the start page
// stays hidden and nothing waits for a login.
#include <QString>

class TUserManagerStandIn
{
public:
    static bool IsLogin() { return false; }
    static QString Email() { return {}; }
    static QString LoginToken() { return {}; }
};
