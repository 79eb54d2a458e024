#pragma once
// The maker's contact data shown by the shell's small dialogs.
#include <QString>

namespace ShellContacts {
inline QString ChatGroupNumber() { return QStringLiteral("630219847"); }
inline QString WechatID() { return QStringLiteral("BrimlakeApp"); }
} // namespace ShellContacts
