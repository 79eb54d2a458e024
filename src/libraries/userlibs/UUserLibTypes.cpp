/*
 * Holds the rules by which user libraries name folders and files, write and read times, and make
 * names searchable. The name checks decide whether a text may become part of a path, and
 * UserLibImagePath builds on them. The two time functions are a pair, the reader accepting both
 * forms the writer makes. TextToPinyin first gets GBK bytes from TextToAnsiBytes and then looks
 * them up by lead and trail byte.
 */
#include "libraries/userlibs/UUserLibTypes.h"

#include "libraries/userlibs/UPinyinTables.h"
#include "resources/UAppUtils.h"

#include <QDir>
#include <QRegularExpression>

#include <cstring>
#include <iconv.h>

QString GetPublicThumbDir()
{
    return GetUserLibsDir() + QStringLiteral("/publicthumb");
}

QString UserLibFolderOfEmail(const QString &AEmail)
{
    return QString::fromLatin1(AEmail.toUtf8().toBase64());
}

bool IsUserLibIDSafe(const QString &AID)
{
    static const QRegularExpression guid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return guid.match(AID).hasMatch();
}

namespace {

bool IsPlainFileName(const QString &AName)
{
    if (AName.isEmpty() || AName == QLatin1String(".") || AName == QLatin1String(".."))
        return false;
    for (QChar c : AName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
    return true;
}

} // namespace

bool IsUserLibComIDSafe(const QString &AID)
{
    return IsUserLibIDSafe(AID) || IsPlainFileName(AID);
}

QString UserLibImagePath(const QString &ALibFolder, const QString &AURL)
{
    QString text = AURL;
    // After this, "images\a.png" gives the name "a.png"; "images/sub/a.png" leaves "sub/a.png",
    // which is refused for its separator.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString prefix = QStringLiteral("images/");
    if (!text.startsWith(prefix))
        return QString();
    const QString name = text.mid(prefix.size());
    if (!IsPlainFileName(name))
        return QString();
    return ALibFolder + QLatin1Char('/') + prefix + name;
}

QString UserLibTimeToText(const QDateTime &ATime)
{
    const QString date = ATime.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (ATime.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + ATime.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ');
}

QDateTime UserLibTextToTime(const QString &AText, const QDateTime &ANow)
{
    // Trimming drops the blank the writer puts after a time, before the text is matched against
    // the format.
    const QString text = AText.trimmed();
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            t = QDateTime(d, QTime(0, 0));
    }
    return t.isValid() ? t : ANow;
}

QByteArray TextToAnsiBytes(const QString &AText)
{
    QByteArray out;
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == iconv_t(-1))
        return AText.toLatin1();
    // Whole code points are used so that a character stored as a surrogate pair gives one "?" and
    // not two.
    const QList<uint> codes = AText.toUcs4();
    for (uint code : codes) {
        const char32_t ch = code;
        const QByteArray utf8 = QString::fromUcs4(&ch, 1).toUtf8();
        // A code point takes at most 4 bytes in UTF-8 and 2 in GBK, so 8 are enough for either.
        char in[8];
        char buf[8];
        std::memcpy(in, utf8.constData(), size_t(utf8.size()));
        char *inp = in;
        char *outp = buf;
        size_t inLeft = size_t(utf8.size());
        size_t outLeft = sizeof buf;
        // Resets the converter, so that a character that failed leaves no state behind for the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || outp == buf)
            out.append('?');
        else
            out.append(buf, outp - buf);
    }
    iconv_close(cd);
    return out;
}

namespace {

// The numeral positions of GBK row 0xA2: first trail byte of each run and its length.
struct TPinyinNumeralRun
{
    int first, count;
};
// A trail byte maps to its place in its run: 0xC6 lies in the run from 0xC5 and gives 2. Bytes
// between the runs give no text.
constexpr TPinyinNumeralRun kPinyinNumeralRuns[] = {
    {0xA1, 10}, {0xB1, 20}, {0xC5, 20}, {0xD9, 10}, {0xE5, 10}, {0xF1, 12}};

// Greek letters in alphabet order, as GBK row 0xA6 holds them.
const char *const kPinyinGreek[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
                                      "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o"};

QString UpperAscii(const QString &AText)
{
    QString out = AText;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

} // namespace

QString TextToPinyin(const QString &AText, bool AIsFull, bool AIsUpper)
{
    const QByteArray bytes = TextToAnsiBytes(AText);
    QString out;
    const int n = int(bytes.size());
    int i = 0;
    while (i < n) {
        const int lead = static_cast<unsigned char>(bytes[i]);
        const int trail = i + 1 < n ? static_cast<unsigned char>(bytes[i + 1]) : -1;
        // A byte below 0x81, or one without a fitting trail byte, stands for itself; ASCII letters
        // come out in capitals here whatever AIsUpper says.
        if (lead < 0x81 || trail < 0x40) {
            out += UpperAscii(QString(QChar(lead)));
            ++i;
            continue;
        }
        i += 2;
        if (lead == 0xA2) {
            if (trail < 0xA1) {
                out += QLatin1Char('?');
                continue;
            }
            for (const TPinyinNumeralRun &r : kPinyinNumeralRuns)
                if (trail >= r.first && trail < r.first + r.count)
                    out += QString::number(trail - r.first + 1);
            continue;
        }
        if (lead == 0xA3) {
            out += QChar(trail - 0x80);
            continue;
        }
        // Capital and small letters share the index range 0 to 23: 0xA3 and 0xC3 both give 2, "g".
        // AIsFull plays no part, so "th" stays whole.
        if (lead == 0xA6 && ((trail >= 0xA1 && trail <= 0xB8) || (trail >= 0xC1 && trail <= 0xD8))) {
            const int index = trail >= 0xC1 ? trail - 0xC1 : trail - 0xA1;
            const QString latin = QString::fromLatin1(kPinyinGreek[index]);
            out += AIsUpper ? UpperAscii(latin) : latin;
            continue;
        }
        // For lead 0xB0 and trail 0xA1 this reads row 47, column 97. Number 0 means no syllable;
        // valid numbers run from 1 to PinyinSyllableCount.
        const int row = lead - 0x81, col = trail - 0x40;
        const int number = (row < PinyinRows && col < PinyinColumns) ? PinyinTable[row][col] : 0;
        if (number <= 0 || number > PinyinSyllableCount) {
            out += QLatin1Char('?');
            continue;
        }
        QString syllable = QString::fromLatin1(PinyinSyllables[number]);
        if (!AIsFull)
            syllable = syllable.left(1);
        out += AIsUpper ? UpperAscii(syllable) : syllable;
    }
    return out;
}
