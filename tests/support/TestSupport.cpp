/*
 * Helpers for files, XML text, interface texts and made-up GIF data. They report trouble through
 * their results, false or an empty value, and leave it to the test to fail on it.
 */
#include "support/TestSupport.h"

#include "pcommon/language/UBrimLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

namespace brim::test {

QString FixturePath(const QString &relative)
{
    // BRIM_TESTS_DIR has to be a string literal, as it is joined with the slash at compile time.
    return QStringLiteral(BRIM_TESTS_DIR "/") + relative;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A write that took only part of the bytes counts as failed.
    return f.write(bytes) == bytes.size();
}

std::string RawXml(const pugi::xml_node &node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened looks the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void EnsureInterfaceTexts()
{
    if (MessageStrs[msgOK].isEmpty())
        LanguageManager->LoadDefaultLanguage();
}

QByteArray GifBytes(int AFrames, int ASize, int AWidth, int AHeight)
{
    QByteArray gif("GIF89a");
    // GIF stores sizes low byte first: a width of 300 becomes 2C 01.
    gif.append(char(AWidth & 0xFF)).append(char((AWidth >> 8) & 0xFF));
    gif.append(char(AHeight & 0xFF)).append(char((AHeight >> 8) & 0xFF));
    gif.append("\x80\x00\x00", 3);
    gif.append("\xFF\xFF\xFF\x00\x00\x00", 6);
    for (int i = 0; i < AFrames; ++i) {
        gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        gif.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        gif.append("\x02\x02\x44\x01\x00", 5);
    }
    // One frame brings gif to 42 bytes, so the smallest ASize that works is 48, leaving 2 for a
    // comment block of one character.
    int total = ASize - static_cast<int>(gif.size()) - 1 - 3; // trailer, comment header and terminator
    if (total < 2)
        return {};
    gif.append("\x21\xFE", 2);
    while (total > 0) {
        int n = std::min(255, total - 1);
        // A block takes at least 2 bytes, so a single byte must not be left over: with total 257,
        // n drops to 254 and the last 2 bytes form another block.
        if (total - (n + 1) == 1)
            --n;
        gif.append(char(n));
        gif.append(QByteArray(n, 'x'));
        total -= n + 1;
    }
    gif.append('\x00');
    gif.append('\x3B');
    return gif;
}

} // namespace brim::test
