#pragma once
// Sectioned ini files, held in memory and loaded and saved as a whole.
#include <QHash>
#include <QStringConverter>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

class QIODevice;

// The ini base: string, section and stream operations are left to the
// subclass; the typed ones are built on ReadString and WriteString.
class TCusIniFile
{
public:
    virtual ~TCusIniFile() = default;

    virtual QString ReadString(const QString &section, const QString &key, const QString &defaultValue) = 0;
    virtual void WriteString(const QString &section, const QString &key, const QString &value) = 0;
    // "0x…" (longer than two characters, either case) reads as hexadecimal.
    virtual int ReadInteger(const QString &section, const QString &key, int defaultValue);
    virtual void WriteInteger(const QString &section, const QString &key, int value);
    virtual bool ReadBool(const QString &section, const QString &key, bool defaultValue);
    virtual void WriteBool(const QString &section, const QString &key, bool value);
    virtual double ReadFloat(const QString &section, const QString &key, double defaultValue);
    virtual QTime ReadTime(const QString &section, const QString &key, const QTime &defaultValue);
    virtual void WriteFloat(const QString &section, const QString &key, double value);
    virtual void WriteTime(const QString &section, const QString &key, const QTime &value);
    virtual void ReadSection(const QString &section, QStringList &list) = 0;
    virtual void ReadSections(QStringList &list) = 0;
    // Every section whose name begins with `section` (full names, recursive).
    virtual void ReadSections(const QString &section, QStringList &list);
    // The parts after "section\" of the sections below `section`.
    virtual void ReadSubSections(const QString &section, QStringList &list, bool recurse = false);
    virtual void ReadSectionValues(const QString &section, QStringList &list) = 0;
    virtual void EraseSection(const QString &section) = 0;
    virtual void DeleteKey(const QString &section, const QString &key) = 0;
    virtual bool ValueExists(const QString &section, const QString &key);

    // A section without keys counts as absent.
    bool SectionExists(const QString &section);

    // Raise EInOutError when the file cannot be read or written; saving
    // replaces the file as a whole.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName);
    void LoadFromStream(QIODevice &stream) { DoLoadFromStream(stream); }
    void SaveToStream(QIODevice &stream) { DoSaveToStream(stream); }

protected:
    virtual void GetSectionNames(const QString &section, QStringList &list, bool recurse,
                                 bool subSectionNamesOnly);
    virtual void DoSaveToStream(QIODevice &stream) = 0;
    virtual void DoLoadFromStream(QIODevice &stream) = 0;
    virtual Qt::CaseSensitivity NameCase() const { return Qt::CaseInsensitive; }
};

class TMemoryIniFile : public TCusIniFile
{
public:
    // Without an encoding, loading takes the encoding of a UTF-8 or UTF-16
    // byte-order mark, else the system's ANSI code page.
    TMemoryIniFile() = default;
    explicit TMemoryIniFile(QStringConverter::Encoding encoding) : FEncoding(encoding) {}

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    void ReadSection(const QString &section, QStringList &list) override;
    void ReadSections(QStringList &list) override;
    using TCusIniFile::ReadSections;
    void ReadSectionValues(const QString &section, QStringList &list) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &key) override;
    bool ValueExists(const QString &section, const QString &key) override;

    void GetStrings(QStringList &list) const;
    void SetStrings(const QStringList &list);
    void Clear() { FSections.clear(); }

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    std::optional<QStringConverter::Encoding> Encoding() const { return FEncoding; }

protected:
    void DoSaveToStream(QIODevice &stream) override;
    void DoLoadFromStream(QIODevice &stream) override;
    Qt::CaseSensitivity NameCase() const override
    {
        return FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    }

private:
    struct Section
    {
        QString Name;
        QStringList Lines; // "name=value", or a line without "=" kept as it is
        mutable QHash<QString, int> Index; // folded key -> first line; rebuilt on demand
        mutable bool IndexValid = false;
    };
    QString Fold(const QString &s) const { return FCaseSensitive ? s : s.toCaseFolded(); }
    Section *FindSection(const QString &name);
    int FindKey(const Section &section, const QString &key) const;

    std::vector<Section> FSections;
    std::optional<QStringConverter::Encoding> FEncoding;
    bool FCaseSensitive = false;
};
