/*
 * Reads and writes name=value files through TProperties and supplies the text helpers it uses.
 * Loading runs from the bytes through DecodeWithBom and SplitTextLines to SetProperty; saving
 * joins the items in Encode. FList owns the items and keeps their order, while FHashMap holds
 * plain pointers to them for lookup, so an item added to or removed from one must be added to or
 * removed from the other.
 */
#include "talvik/TalvikFileReader.h"

#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

QString TrimBlanksAndControls(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

QString DecodeWithBom(const QByteArray &bytes, QStringConverter::Encoding fallback,
                      QStringConverter::Encoding *detected, bool *hadBom)
{
    QStringConverter::Encoding enc = fallback;
    qsizetype skip = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        enc = QStringConverter::Utf8;
        skip = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        enc = QStringConverter::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        enc = QStringConverter::Utf16BE;
        skip = 2;
    }
    if (detected)
        *detected = enc;
    if (hadBom)
        *hadBom = skip > 0;
    QStringDecoder decoder(enc, QStringConverter::Flag::Stateless);
    return decoder.decode(QByteArrayView(bytes).sliced(skip));
}

QStringList SplitTextLines(const QString &text)
{
    // A line end closes a line but does not open an empty one at the end of the text: "a\r\n\nb\n"
    // gives "a", "" and "b".
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

void TProperties::Clear()
{
    FHashMap.clear();
    FList.clear();
}

QString TProperties::GetProperty(const QString &name, const QString &defaultValue) const
{
    const auto it = FHashMap.constFind(name);
    return it == FHashMap.constEnd() ? defaultValue : (*it)->Value;
}

void TProperties::SetProperty(const QString &name, const QString &value)
{
    if (auto it = FHashMap.find(name); it != FHashMap.end()) {
        (*it)->Value = value;
        return;
    }
    // Each item has its own allocation, so the pointers in FHashMap stay valid when the vector
    // grows.
    FList.push_back(std::make_unique<TPropertyItem>(TPropertyItem{name, value}));
    FHashMap.insert(name, FList.back().get());
}

void TProperties::RemoveProperty(const QString &name)
{
    const auto it = FHashMap.find(name);
    if (it == FHashMap.end())
        return;
    TPropertyItem *item = *it;
    // The map entry goes first, since erasing the list entry destroys the item it points to.
    FHashMap.erase(it);
    for (auto l = FList.begin(); l != FList.end(); ++l) {
        if (l->get() == item) {
            FList.erase(l);
            break;
        }
    }
}

void TProperties::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

void TProperties::LoadFromStream(QIODevice &stream)
{
    const QString text = DecodeWithBom(stream.readAll(), FDefaultEncoding);
    for (const QString &line : SplitTextLines(text)) {
        // Only a ";" in the very first column makes a comment.
        if (line.startsWith(QLatin1Char(';')) || TrimBlanksAndControls(line).isEmpty())
            continue;
        // The first "=" separates: "a = b=c" gives the name "a" and the value "b=c". A line
        // without one gets no name and is skipped. A repeated name keeps its first place and takes
        // the last value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = TrimBlanksAndControls(eq < 0 ? QString() : line.left(eq));
        if (name.isEmpty())
            continue;
        SetProperty(name, TrimBlanksAndControls(line.mid(eq + 1)));
    }
}

QByteArray TProperties::Encode() const
{
    // Loading does not keep comment and blank lines, so a save writes the items alone. The output
    // is in FDefaultEncoding without a byte-order mark, even if the loaded file had one.
    QString text;
    for (const auto &item : FList)
        text += item->Name + QLatin1Char('=') + item->Value + QStringLiteral("\r\n");
    QStringEncoder encoder(FDefaultEncoding, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

void TProperties::SaveToFile(const QString &fileName) const
{
    QString reason;
    if (!WriteFileAtomic(fileName, Encode(), &reason))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
}

void TProperties::SaveToStream(QIODevice &stream) const
{
    // Writing begins at the start of the stream, while LoadFromStream reads from the current
    // position.
    if (!stream.isSequential())
        stream.seek(0);
    const QByteArray bytes = Encode();
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write the properties. %1").arg(stream.errorString()));
}
