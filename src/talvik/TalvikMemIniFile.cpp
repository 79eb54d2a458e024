/*
 * Parses ini text into an ordered list of sections, answers and changes keys in memory, and writes
 * everything back in one go. The typed readers and writers of the base class pass through
 * ReadString and WriteString. TMemoryIniFile keeps each section's lines in order and finds keys
 * through a per-section hash, built at the first look-up and dropped when line numbers shift.
 * Loading decodes the bytes, splits them and hands them to SetStrings; saving encodes what
 * GetStrings returns.
 */
#include "talvik/TalvikMemIniFile.h"

#include "talvik/TalvikError.h"
#include "talvik/TalvikFileReader.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>

namespace {

QString keyOf(const QString &line)
{
    // A line without "=" gives a null text, so callers test isNull() and can tell it from a line
    // whose name is empty.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

// The user's time format without a time-zone part: a stored time of day has none.
QString localTimeFormat()
{
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

} // namespace

int TCusIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue)
{
    QString s = ReadString(section, key, QString());
    bool ok = false;
    int v = 0;
    // "0x1F" gives 31 and "0xFFFFFFFF" gives -1, as the 32 bits are reinterpreted as signed. A
    // bare "0x" goes to the decimal branch, fails there and gives the default.
    if (s.size() > 2 && s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Hex values may use all 32 bits (colours).
        const uint u = s.mid(2).toUInt(&ok, 16);
        v = int(u);
    } else {
        v = s.toInt(&ok, 10);
    }
    return ok ? v : defaultValue;
}

void TCusIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

// The stored text must be a number: "2" reads as true, while "True" is no integer and gives the
// default.
bool TCusIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue)
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCusIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// The number text does not depend on the locale, so a file reads the same for every user.
double TCusIniFile::ReadFloat(const QString &section, const QString &key, double defaultValue)
{
    const QString s = ReadString(section, key, QString());
    double v = 0;
    return !s.isEmpty() && TryStrToFloatInv(s, v) ? v : defaultValue;
}

void TCusIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, FloatToStrInv(value));
}

// Tries the long format that WriteTime uses, then the short one. Both follow the current locale; a
// text that fits neither gives the default.
QTime TCusIniFile::ReadTime(const QString &section, const QString &key, const QTime &defaultValue)
{
    const QString s = ReadString(section, key, QString()).trimmed();
    if (s.isEmpty())
        return defaultValue;
    const QLocale loc;
    for (const QString &fmt : {localTimeFormat(), loc.timeFormat(QLocale::ShortFormat)}) {
        const QTime t = loc.toTime(s, fmt);
        if (t.isValid())
            return t;
    }
    return defaultValue;
}

void TCusIniFile::WriteTime(const QString &section, const QString &key, const QTime &value)
{
    WriteString(section, key, QLocale().toString(value, localTimeFormat()));
}

void TCusIniFile::ReadSections(const QString &section, QStringList &list)
{
    GetSectionNames(section, list, true, false);
}

void TCusIniFile::ReadSubSections(const QString &section, QStringList &list, bool recurse)
{
    GetSectionNames(section, list, recurse, true);
}

void TCusIniFile::GetSectionNames(const QString &section, QStringList &list, bool recurse,
                                  bool subSectionNamesOnly)
{
    QStringList all;
    ReadSections(all);
    list.clear();
    for (const QString &name : std::as_const(all)) {
        QString rest;
        if (section.isEmpty()) {
            rest = name;
        } else {
            if (!name.startsWith(section, Qt::CaseInsensitive))
                continue;
            if (subSectionNamesOnly && name.size() <= section.size())
                continue;
            rest = name.mid(section.size() + 1); // past the "\" separator
        }
        // With section "A", the name "A\B" leaves "B" and is kept, while "A\B\C" leaves "B\C" and
        // is dropped unless recurse is set.
        if (!recurse && rest.contains(QLatin1Char('\\')))
            continue;
        list << (subSectionNamesOnly ? rest : name);
    }
}

bool TCusIniFile::ValueExists(const QString &section, const QString &key)
{
    QStringList keys;
    ReadSection(section, keys);
    return keys.contains(key, NameCase());
}

bool TCusIniFile::SectionExists(const QString &section)
{
    QStringList keys;
    ReadSection(section, keys);
    return !keys.isEmpty();
}

void TCusIniFile::LoadFromFile(const QString &fileName)
{
    // When the file cannot be opened, the exception leaves before DoLoadFromStream, so the
    // sections already in memory stay.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    DoLoadFromStream(buffer);
}

void TCusIniFile::SaveToFile(const QString &fileName)
{
    // The whole text is built in memory first; a failure while encoding throws before the file on
    // disk is touched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DoSaveToStream(buffer);
    QString reason;
    if (!WriteFileAtomic(fileName, buffer.data(), &reason))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
}

// ---------------------------------------------------------------------------

TMemoryIniFile::Section *TMemoryIniFile::FindSection(const QString &name)
{
    // The first match wins. The pointer refers into the FSections vector, so it must not be kept
    // across a push_back or an erase.
    for (Section &s : FSections)
        if (s.Name.compare(name, NameCase()) == 0)
            return &s;
    return nullptr;
}

int TMemoryIniFile::FindKey(const Section &section, const QString &key) const
{
    if (!section.IndexValid) {
        section.Index.clear();
        // Walk backwards so that the first line of a name wins.
        for (int i = section.Lines.size() - 1; i >= 0; --i) {
            // QHash::insert overwrites, so the smallest line number stays: for "a=1", "b=2", "A=3"
            // without regard to case, "a" ends at 0, not 2.
            const QString k = keyOf(section.Lines.at(i));
            if (!k.isNull())
                section.Index.insert(Fold(k), i);
        }
        section.IndexValid = true;
    }
    return section.Index.value(Fold(key), -1);
}

QString TMemoryIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    const Section *s = FindSection(section);
    if (!s)
        return defaultValue;
    const int i = FindKey(*s, key);
    if (i < 0)
        return defaultValue;
    const QString &line = s->Lines.at(i);
    // Cut at the first "=" only: "path=a=b" gives "a=b". A key with nothing after the "=" returns
    // an empty text, not the default.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

void TMemoryIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section *s = FindSection(section);
    if (!s) {
        // push_back may move the vector's storage, so the pointer is taken afresh from back().
        FSections.push_back(Section{section, {}, {}, false});
        s = &FSections.back();
    }
    const QString line = key + QLatin1Char('=') + value;
    const int i = FindKey(*s, key);
    if (i >= 0) {
        s->Lines[i] = line;
    } else {
        // Appending keeps the index valid: rebuilding it per new key made
        // writing a whole table quadratic.
        s->Lines << line;
        if (s->IndexValid)
            s->Index.insert(Fold(key), int(s->Lines.size() - 1));
    }
}

void TMemoryIniFile::ReadSection(const QString &section, QStringList &list)
{
    // Lines without "=" are left out; a name that occurs twice is listed twice, in line order.
    list.clear();
    if (const Section *s = FindSection(section))
        for (const QString &line : s->Lines)
            if (const QString k = keyOf(line); !k.isNull())
                list << k;
}

void TMemoryIniFile::ReadSections(QStringList &list)
{
    list.clear();
    for (const Section &s : FSections)
        list << s.Name;
}

void TMemoryIniFile::ReadSectionValues(const QString &section, QStringList &list)
{
    list.clear();
    if (const Section *s = FindSection(section))
        list = s->Lines;
}

void TMemoryIniFile::EraseSection(const QString &section)
{
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        if (it->Name.compare(section, NameCase()) == 0) {
            // The erase invalidates `it`, hence the return. A later section of the same name is
            // then the one look-ups find.
            FSections.erase(it);
            return;
        }
    }
}

void TMemoryIniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *s = FindSection(section);
    if (!s)
        return;
    const int i = FindKey(*s, key);
    if (i >= 0) {
        // Later lines move up by one, so the whole index is stale. A second line with the same
        // name now becomes visible.
        s->Lines.removeAt(i);
        s->IndexValid = false;
    }
}

bool TMemoryIniFile::ValueExists(const QString &section, const QString &key)
{
    const Section *s = FindSection(section);
    return s && FindKey(*s, key) >= 0;
}

void TMemoryIniFile::SetCaseSensitive(bool value)
{
    // Fold() depends on this flag, so index keys built under the old setting would no longer
    // match.
    FCaseSensitive = value;
    for (Section &s : FSections)
        s.IndexValid = false;
}

void TMemoryIniFile::GetStrings(QStringList &list) const
{
    list.clear();
    for (const Section &s : FSections) {
        list << QLatin1Char('[') + s.Name + QLatin1Char(']');
        list << s.Lines;
        list << QString();
    }
}

// Rebuilds all sections from text lines. Blank lines and lines starting with ";" are not kept, so
// a load followed by a save drops them.
void TMemoryIniFile::SetStrings(const QStringList &list)
{
    Clear();
    Section *current = nullptr;
    for (const QString &raw : list) {
        const QString line = TrimBlanksAndControls(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated section name opens a second section; look-ups find the first.
            FSections.push_back(Section{TrimBlanksAndControls(line.mid(1, line.size() - 2)), {}, {}, false});
            current = &FSections.back();
            continue;
        }
        if (!current)
            continue; // lines before the first section are dropped
        // Blanks around the first "=" go: "name = a = b" is stored as "name=a = b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            current->Lines << TrimBlanksAndControls(line.left(eq)) + QLatin1Char('=')
                                  + TrimBlanksAndControls(line.mid(eq + 1));
        else
            current->Lines << line;
    }
}

void TMemoryIniFile::DoLoadFromStream(QIODevice &stream)
{
    const QByteArray bytes = stream.readAll();
    QString text;
    if (FEncoding) {
        // A set encoding only skips its own mark.
        QStringConverter::Encoding found;
        bool bom = false;
        text = DecodeWithBom(bytes, *FEncoding, &found, &bom);
        // The mark belongs to another encoding than the set one, so the bytes are decoded again
        // with the set one.
        if (bom && found != *FEncoding) {
            QStringDecoder decoder(*FEncoding, QStringConverter::Flag::ConvertInitialBom);
            text = decoder.decode(bytes);
        }
    } else {
        // No mark: the system's ANSI code page, which is UTF-8 on Linux.
        QStringConverter::Encoding found;
        text = DecodeWithBom(bytes, QStringConverter::System, &found);
        // Kept for DoSaveToStream, so the file goes back in the encoding it came in. A later load
        // on this object then takes the branch above.
        FEncoding = found;
    }
    SetStrings(SplitTextLines(text));
}

void TMemoryIniFile::DoSaveToStream(QIODevice &stream)
{
    QStringList lines;
    GetStrings(lines);
    QString text;
    for (const QString &l : std::as_const(lines))
        text += l + QStringLiteral("\r\n");
    const QStringConverter::Encoding enc = FEncoding.value_or(QStringConverter::System);
    // The ANSI code page carries no mark; the Unicode encodings do.
    QStringConverter::Flags flags = QStringConverter::Flag::Default;
    if (enc != QStringConverter::System)
        flags |= QStringConverter::Flag::WriteBom;
    QStringEncoder encoder(enc, flags);
    const QByteArray bytes = encoder.encode(text);
    // A short count means a partly written stream and is reported like a write error.
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write the ini file. %1").arg(stream.errorString()));
}
