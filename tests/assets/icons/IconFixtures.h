/*
 * Builds whole icon library archives in memory, so that a test can state a library as a few short
 * literals, and records what the code under test logs. FixtureIndex turns groups and items into
 * index XML, FixtureZip packs named entries, and FixturePngLibrary joins the two with one PNG per
 * item; the bytes are then for the test to write to disk. Texts go into the XML as given, neither
 * escaped nor checked, so a test can also state an index the loader has to reject. The log
 * collector stands apart from these and works through its lifetime alone.
 */
#pragma once
// Small icon libraries written by the tests: an index document built from a
// few groups and items, pictures by entry name, zipped into a ".bki2" file.
#include "pcommon/pages/UBrimZipFile.h"
#include "support/TestSupport.h"
#include "talvik/TalvikLogger.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace icontest {

struct TFixtureItem
{
    // Goes into the index with its blanks, while FixturePngLibrary names the picture entry by the
    // trimmed form.
    QString ID;
    QString Group;
    QString Zh;
    QString En;
    // A null string leaves the zhSpell element out; an empty one still writes an empty element.
    QString Spell;
};

// The index text; groups as "name|priority|langKey" (parts may be left out).
inline QByteArray FixtureIndex(const QString &AName, const QString &ASortType, const QStringList &AGroups,
                               const QList<TFixtureItem> &AItems, const QString &AOwnerType = QStringLiteral("CtSystem"))
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Assets>\n<params");
    // Null, not empty, drops the attribute: an empty string still writes Name="".
    if (!AName.isNull())
        xml += QStringLiteral(" Name=\"%1\"").arg(AName);
    xml += QStringLiteral(" OwnerType=\"%1\" SortType=\"%2\" LibType=\"x\"/>\n<groups>\n").arg(AOwnerType, ASortType);
    for (const QString &g : AGroups) {
        const QStringList f = g.split(QLatin1Char('|'));
        xml += QStringLiteral("<group name=\"%1\"").arg(f.value(0));
        // "Symbol||IconTagSymbol" has an empty second part, so no priority is written. "Symbol|0|"
        // does have a third part, an empty one, so langKey becomes "" and the IconTagSymbol
        // default is not used.
        if (f.size() > 1 && !f[1].isEmpty())
            xml += QStringLiteral(" priority=\"%1\"").arg(f[1]);
        xml += QStringLiteral(" langKey=\"%1\"/>\n").arg(f.value(2, QStringLiteral("IconTagSymbol")));
    }
    xml += QStringLiteral("</groups>\n<items>\n");
    for (const TFixtureItem &i : AItems) {
        // All four texts go in with one arg call, so a "%2" inside an item's text is not taken for
        // a place to fill.
        xml += QStringLiteral("<item id=\"%1\"><group>%2</group><searchKey><zhCN>%3</zhCN><enUS>%4</enUS>")
                   .arg(i.ID, i.Group, i.Zh, i.En);
        if (!i.Spell.isNull())
            xml += QStringLiteral("<zhSpell>%1</zhSpell>").arg(i.Spell);
        xml += QStringLiteral("</searchKey></item>\n");
    }
    xml += QStringLiteral("</items>\n</Assets>\n");
    return xml.toUtf8();
}

inline QByteArray FixtureZip(const QMap<QString, QByteArray> &AEntries)
{
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    for (auto it = AEntries.begin(); it != AEntries.end(); ++it)
        zip.Write(it.key(), it.value());
    return zip.Close();
}

// Tests compare extracted bytes with a fresh call of this function, so equal calls have to encode
// to equal bytes.
inline QByteArray FixturePng(QColor AColor = Qt::red)
{
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray FixtureSvg()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><path d=\"M1 1H9V9H1Z\"/></svg>";
}

// A library of bitmap icons: each item's picture is a small PNG.
inline QByteArray FixturePngLibrary(const QString &AName, const QString &ASortType, const QList<TFixtureItem> &AItems,
                                    const QStringList &AGroups = {QStringLiteral("Symbol|0|IconTagSymbol")},
                                    const QString &AOwnerType = QStringLiteral("CtSystem"))
{
    QMap<QString, QByteArray> entries{{QStringLiteral("index.xml"), FixtureIndex(AName, ASortType, AGroups, AItems, AOwnerType)}};
    // Entries are keyed by the trimmed id: items that share an id share one picture, though the
    // index still lists both.
    for (const TFixtureItem &i : AItems)
        entries.insert(i.ID.trimmed(), FixturePng());
    return FixtureZip(entries);
}

// Collects the lines written to the application log while it lives.
class TIconLogCollector
{
public:
    TIconLogCollector() : FAppender(std::make_shared<TCollect>())
    {
        // The destructor removes the appender by this name, so the two strings have to stay equal.
        FAppender->SetName(QStringLiteral("icon-test"));
        TLogger::GetInstance()->AddAppender(FAppender);
    }
    ~TIconLogCollector() { TLogger::GetInstance()->RemoveAppender(QStringLiteral("icon-test")); }
    QString Text()
    {
        // The same lock as in DoAppend, so the lines can be read while another thread is logging.
        std::lock_guard lock(FAppender->Lock);
        return FAppender->Lines.join(QLatin1Char('\n'));
    }

private:
    class TCollect : public TAppender
    {
    public:
        void DoAppend(const TLoggingEvent *AEvent) override
        {
            std::lock_guard lock(Lock);
            Lines << AEvent->Msg();
        }
        std::mutex Lock;
        QStringList Lines;
    };
    std::shared_ptr<TCollect> FAppender;
};

} // namespace icontest
