#pragma once
// Checks applied to what a user types in the account and feedback dialogs.
// None of them raises.
#include <QString>

// At most 50 characters and a plausible address (quoted or dotted local
// part; a domain of labels ending in two or more letters, or an IPv4 literal
// in square brackets).
bool IsEmail(const QString &text);
// A mainland mobile number: "1" and exactly ten more digits, nothing else.
bool IsMobilePhone(const QString &text);
bool ContainsDigit(const QString &text);
// Six characters or more.
bool IsPasswordLength(const QString &text);
