#pragma once
// Properties files: a flat list of "name=value" lines, kept in the order in
// which names first appeared. Names are compared exactly.
#include <QHash>
#include <QString>
#include <QStringConverter>

#include <memory>
#include <vector>

class QIODevice;

// Removes blanks and control characters (everything up to and including the
// blank) at both ends; unlike QString::trimmed it leaves other Unicode
// spaces alone.
QString TrimBlanksAndControls(const QString &text);
// Decodes text that may start with a UTF-8 or UTF-16 byte-order mark: the mark
// selects the encoding and is dropped; without one, `fallback` applies.
// `detected` receives the encoding used and whether a mark was found.
QString DecodeWithBom(const QByteArray &bytes, QStringConverter::Encoding fallback,
                      QStringConverter::Encoding *detected = nullptr, bool *hadBom = nullptr);
// Splits at carriage return, line feed or both.
QStringList SplitTextLines(const QString &text);

class TProperties
{
public:
    struct TPropertyItem
    {
        QString Name;
        QString Value;
    };

    TProperties() = default;
    TProperties(const TProperties &) = delete;
    TProperties &operator=(const TProperties &) = delete;

    void Clear();
    int Count() const { return int(FList.size()); }
    const TPropertyItem &Item(int index) const { return *FList.at(size_t(index)); }

    QString GetProperty(const QString &name, const QString &defaultValue = QString()) const;
    void SetProperty(const QString &name, const QString &value);
    void RemoveProperty(const QString &name);

    // Merges the file's lines into the current content (no clearing first).
    // Raises EInOutError when the file cannot be opened.
    void LoadFromFile(const QString &fileName);
    void LoadFromStream(QIODevice &stream);
    // Replaces the file as a whole (temporary file renamed into place).
    void SaveToFile(const QString &fileName) const;
    void SaveToStream(QIODevice &stream) const;

    void SetDefaultEncoding(QStringConverter::Encoding encoding) { FDefaultEncoding = encoding; }
    QStringConverter::Encoding DefaultEncoding() const { return FDefaultEncoding; }

private:
    QByteArray Encode() const;

    QHash<QString, TPropertyItem *> FHashMap;
    std::vector<std::unique_ptr<TPropertyItem>> FList;
    QStringConverter::Encoding FDefaultEncoding = QStringConverter::Utf8;
};
