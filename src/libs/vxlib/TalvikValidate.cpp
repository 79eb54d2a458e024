/*
 * Answers yes or no about typed text, by fixed patterns for addresses and phone numbers and by
 * plain tests for digits and length.
 */
#include "libs/vxlib/TalvikValidate.h"

#include <QRegularExpression>

namespace {

// Whole-text match: \A…\z, so a trailing line feed does not slip through as
// it would with "^…$".
bool matchesWhole(const QRegularExpression &re, const QString &text)
{
    return re.match(text).hasMatch();
}

} // namespace

bool IsEmail(const QString &text)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(
            R"((?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+"))"
            R"(@)"
            R"((?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\]|(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,}))")),
        QRegularExpression::UseUnicodePropertiesOption);
    // The length test runs first, so text longer than 50 never reaches the pattern.
    return text.size() <= 50 && matchesWhole(re, text);
}

bool IsMobilePhone(const QString &text)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("1[0-9]{10}")));
    return matchesWhole(re, text);
}

bool ContainsDigit(const QString &text)
{
    // Only ASCII 0 to 9 count, not digits of other scripts; empty text gives false.
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    return false;
}

bool IsPasswordLength(const QString &text)
{
    return text.size() > 5;
}
