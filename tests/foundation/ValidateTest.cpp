/*
 * Checks the text validators for e-mail addresses, mobile numbers, digits and password length, and
 * the reading of file paths from the clipboard. The validator tests run tables of accepted and
 * rejected texts, with many rejected ones a single step away from a valid one. The clipboard test
 * works on the real application clipboard, so it needs a running QGuiApplication and replaces
 * whatever the clipboard held.
 */
#include <gtest/gtest.h>

#include "libs/vxlib/TalvikValidate.h"
#include "libs/vxlib/USysUtilsVcl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

TEST(Validate, Email)
{
    // 38 letters plus the 12 characters of "@example.com" give the longest address accepted.
    const QString at50 = QString(38, QLatin1Char('a')) + QStringLiteral("@example.com"); // 50 characters
    struct Case { QString text; bool ok; };
    const Case cases[] = {
        {"user@example.com", true},
        {"first.last@sub.example.org", true},
        {"\"odd name\"@example.com", true},
        {"user@[192.168.0.1]", true},
        {at50, true},
        {QLatin1Char('a') + at50, false},  // 51 characters
        {"user@example.c", false},         // one-letter last label
        {"user@example", false},
        {"first..last@example.com", false},
        {".user@example.com", false},
        {"us er@example.com", false},
        {"user@exa_mple.com", false},
        {"user@example.com\n", false},     // the whole text must match
        {"user@[1234.1.1.1]", false},
        {"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsEmail(c.text), c.ok) << qPrintable(c.text);
    }
}

TEST(Validate, PhoneDigitsAndPassword)
{
    struct Case { QString text; bool ok; };
    // A valid number is exactly eleven ASCII digits starting with 1; blanks, a country prefix or a
    // trailing line break are not trimmed away.
    const Case phones[] = {
        {"13812345678", true}, {" 13812345678", false}, {"+8613812345678", false},
        {"23812345678", false}, {"1381234567", false}, {"138123456789", false},
        {"13812345678\n", false}, {QStringLiteral("1３812345678"), false}, // full-width digit
    };
    for (const Case &c : phones) {
        EXPECT_EQ(IsMobilePhone(c.text), c.ok) << qPrintable(c.text);
    }
    EXPECT_TRUE(ContainsDigit(QStringLiteral("abc7")));
    EXPECT_FALSE(ContainsDigit(QStringLiteral("abc")));
    EXPECT_FALSE(ContainsDigit(QString()));
    EXPECT_FALSE(ContainsDigit(QStringLiteral("٣"))); // ASCII digits only
    // Five characters are too short and six are enough.
    EXPECT_FALSE(IsPasswordLength(QStringLiteral("12345")));
    EXPECT_TRUE(IsPasswordLength(QStringLiteral("123456")));
}

TEST(ClipboardFiles, ListsLocalFilesOnly)
{
    QClipboard *cb = QGuiApplication::clipboard();
    // Text that looks like a path is not a file entry and gives an empty list.
    cb->setText(QStringLiteral("/tmp/a.txt"));
    EXPECT_TRUE(GetClipboardFiles().isEmpty());

    // 5 + 300 + 6 = 311 characters, to show that a long path is returned whole.
    const QString longPath = QStringLiteral("/tmp/") + QString(300, QLatin1Char('d')) + QStringLiteral("/f.png");
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/b c.bl")), QUrl(QStringLiteral("https://example.com/x")),
                   QUrl::fromLocalFile(longPath)});
    // The clipboard takes ownership of data, so it is not deleted here.
    cb->setMimeData(data);
    EXPECT_EQ(GetClipboardFiles(), QStringList({QStringLiteral("/tmp/b c.bl"), longPath}));
    cb->clear();
    EXPECT_TRUE(GetClipboardFiles().isEmpty());
}
