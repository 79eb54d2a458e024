// Message identifiers, language tables, the message loader and the language
// manager.
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UFrmLanguageStringError.h"
#include "pcommon/language/ULanguageMessageLoader.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikFileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using brim::test::ReadFile;
using brim::test::WriteFile;

namespace {

// A language manager that records what it would show instead of opening
// modal windows.
class TRecordingLanguageManager : public TLanguageManager
{
public:
    using TLanguageManager::TLanguageManager;
    // Each call adds one entry, so a test can check how often the manager reported as well as the
    // exact text.
    QStringList MissingTexts;
    QStringList Messages;

protected:
    void ShowMissingTexts(const QString &text) override { MissingTexts.append(text); }
    void ShowErrorMessage(const QString &text) override { Messages.append(text); }
};

// Loads built-in tables from given bytes, so a damaged built-in table can be
// simulated; a null table stands for a missing resource.
class TPatchedLoader : public TLanguageMessageLoader
{
public:
    TPatchedLoader(ILanguageDefaultLocale *l, IMessageLoaderErrorCallback *c, QHash<QString, QByteArray> tables)
        : TLanguageMessageLoader(l, c), FTables(std::move(tables))
    {
    }

protected:
    QByteArray GetLanguageResourceStream(const QString &key) const override
    {
        // The presence test has to come first: value() gives a null array for an absent key too,
        // and that would be taken for a missing resource.
        if (FTables.contains(key)) {
            // Null and empty differ here: QByteArray() throws, while an empty but non-null array
            // is returned as a table without entries.
            if (FTables.value(key).isNull())
                throw EResourceNotFound(QStringLiteral("Resource for %1 not found").arg(key));
            return FTables.value(key);
        }
        // Languages not in the map keep their real table, so a test can damage zh-CN alone and
        // still start up in English.
        return TLanguageMessageLoader::GetLanguageResourceStream(key);
    }

private:
    QHash<QString, QByteArray> FTables;
};

// Passes the patched tables on to the loader that the manager asks its factory for, which puts the
// damage below the manager without changing the manager itself.
class TPatchedFactory : public TLanguageFactory
{
public:
    explicit TPatchedFactory(QByteArray english) : FTables{{QStringLiteral("en-US"), std::move(english)}} {}
    explicit TPatchedFactory(QHash<QString, QByteArray> tables) : FTables(std::move(tables)) {}
    std::shared_ptr<ILanguageMessageLoader> CreateMessageLoader(ILanguageDefaultLocale *l,
                                                                IMessageLoaderErrorCallback *c) override
    {
        // The loader takes the map by value, so it does not depend on the factory staying alive.
        return std::make_shared<TPatchedLoader>(l, c, FTables);
    }

private:
    QHash<QString, QByteArray> FTables;
};

class TCountingObserver : public IObserver
{
public:
    int Count = 0;
    void DoObserverNotify(TMessageBase *message) override
    {
        // The cast gives null for other kinds of message, so only language changes are counted.
        if (dynamic_cast<TLanguageChangedMessage *>(message))
            ++Count;
    }
};

// Reads a table's raw bytes from the resources, past the loader, so that the mark, the comment
// lines and the line ends can be checked as stored. "zh-CN" becomes ":/language/LANGUAGE_ZH_CN".
QByteArray BuiltInTable(const QString &AKey)
{
    // Must come before the open, because a ":/" path can only be found once its resource is
    // registered.
    RegisterLanguageTables();
    QString name = QStringLiteral(":/language/LANGUAGE_") + AKey.toUpper();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray BuiltInEnglish() { return BuiltInTable(QStringLiteral("en-US")); }

// The placeholders of a text, in order: what the program fills in or breaks at.
QStringList LanguageTextPlaceholders(const QString &AText)
{
    // Works on raw table text, where a line break is still the four characters \r\n. "Save
    // %s\r\nto %1" gives "%s", "\r\n", "%1".
    static const QRegularExpression token(QStringLiteral(R"(%[sd]|%\d|\\r\\n)"));
    QStringList result;
    // Matches come from left to right and repeats are kept, so comparing two lists compares number
    // and order as well as kind.
    for (auto it = token.globalMatch(AText); it.hasNext();)
        result.append(it.next().captured());
    return result;
}

// Returns a copy in list form, which a test can append to without touching the built-in table.
TBrimLanguageIDs BuiltInLanguageIDsForTest()
{
    const auto &b = BuiltInLanguages();
    return TBrimLanguageIDs(b.begin(), b.end());
}

// The tests share two things that outlast a single test: the user data folder on disk and the
// global MessageStrs. Both are reset before and after each test, so no test sees the language,
// files or texts of another.
class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Also done before the test, because a run that was broken off may have left files behind.
        QDir(GetUserDataDir()).removeRecursively();
        // Tests of a failed load check that texts are still empty, which means something only if
        // the table starts out empty.
        MessageStrs = TBrimMessageStrs();
    }
    void TearDown() override
    {
        QDir(GetUserDataDir()).removeRecursively();
        MessageStrs = TBrimMessageStrs();
    }

    // Returns a manager on which the tests still call LoadDefaultLanguage() themselves, so signal
    // spies and observers can be attached before the first load.
    static std::unique_ptr<TRecordingLanguageManager> NewManager()
    {
        return std::make_unique<TRecordingLanguageManager>(std::make_shared<TLanguageFactory>());
    }

    // The caller gives only the language elements, as UTF-8; the declaration and the root element
    // are added here.
    static void WriteLanguageList(const QByteArray &languages)
    {
        WriteFile(GetLanguageDir() + QStringLiteral("/language.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<languages>" + languages + "</languages>");
    }
};

// Compares the identifiers with the key list by count, first key and last key, so a key added on
// one side only shows up as a different count.
TEST_F(LanguageTest, MessageKeysFollowTheIdentifiers)
{
    QFile keyList(QStringLiteral(BRIM_MESSAGE_ID_LIST));
    ASSERT_TRUE(keyList.open(QIODevice::ReadOnly | QIODevice::Text));
    int keys = 0;
    QString lastKey;
    while (!keyList.atEnd())
        if (const QString key = QString::fromUtf8(keyList.readLine().trimmed()); !key.isEmpty()) {
            // Blank lines are not counted, so an empty line at the end of the list does no harm.
            ++keys;
            lastKey = key;
        }
    EXPECT_EQ(BrimMessageIDCount, keys);
    TRecordingLanguageManager m(std::make_shared<TLanguageFactory>());
    // The manager serves the loader in both roles, as default locale and as error callback.
    TLanguageMessageLoader loader(&m, &m);
    // A key is the identifier without its "msg" prefix: msgYesIKnow gives "YesIKnow".
    EXPECT_EQ(loader.GetMsgKey(msgOK), QStringLiteral("OK"));
    EXPECT_EQ(loader.GetMsgKey(msgYesIKnow), QStringLiteral("YesIKnow"));
    EXPECT_EQ(loader.GetMsgKey(msgBrimlakeBrandWords), QStringLiteral("BrimlakeBrandWords"));
    EXPECT_EQ(int(msgOK), 0);
    // Identifiers count from 0, so the last one is the count less one.
    EXPECT_EQ(loader.GetMsgKey(TBrimMessageID(BrimMessageIDCount - 1)), lastKey);
    TBrimMessageID id{};
    // The reverse lookup wants the full name with the prefix, which is why the table checks below
    // put "msg" before a key.
    ASSERT_TRUE(BrimMessageIDFromName(QStringLiteral("msgCancel"), id));
    EXPECT_EQ(id, msgCancel);
}

// The program refuses to start when one English text is empty, so every
// identifier must have one.
TEST_F(LanguageTest, BuiltInEnglishTableIsComplete)
{
    TRecordingLanguageManager m(std::make_shared<TLanguageFactory>());
    TLanguageMessageLoader loader(&m, &m);
    // Loads the table as it stands, with nothing filled in from elsewhere, so gaps remain visible.
    const TBrimMessageStrs raw =
        loader.LoadOrignLanguage(TBrimLanguageID{en_US, QStringLiteral("en-US"), QStringLiteral("English")});
    // Names are collected first and reported together, so one run shows every gap. A text of
    // blanks alone counts as empty.
    QStringList empty;
    for (int i = 0; i < BrimMessageIDCount; ++i)
        if (raw[size_t(i)].trimmed().isEmpty())
            empty.append(BrimMessageIDName(TBrimMessageID(i)));
    EXPECT_TRUE(empty.isEmpty()) << empty.join(QLatin1Char(' ')).toStdString();

    // Every line of the table is a comment or a known key.
    const QByteArray bytes = BuiltInEnglish();
    // Stops the test on failure, since the next line cuts off three bytes on the strength of this
    // check.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8 with its mark
    const QString text = QString::fromUtf8(bytes.mid(3));
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        TBrimMessageID id{};
        // Section 0 is the part before the first "=", so further "=" signs in a text do not
        // matter: "Cancel=Cancel" is looked up as "msgCancel".
        EXPECT_TRUE(BrimMessageIDFromName(QStringLiteral("msg") + line.section(QLatin1Char('='), 0, 0), id))
            << line.toStdString();
    }
}

// Texts the user reads as the program words them, typographic apostrophe included.
TEST_F(LanguageTest, EnglishTableHoldsTheProgramsOwnTexts)
{
    TRecordingLanguageManager m(std::make_shared<TLanguageFactory>());
    TLanguageMessageLoader loader(&m, &m);
    const TBrimMessageStrs raw =
        loader.LoadOrignLanguage(TBrimLanguageID{en_US, QStringLiteral("en-US"), QStringLiteral("English")});
    // The comparison is exact. The two backup texts use U+2019, while the text on older components
    // has a plain apostrophe; making them alike here would break the match with the table.
    const std::pair<TBrimMessageID, const char *> texts[] = {
        {msgProjectOpenErrorByConfigInfo, "Error in configuration information. Please contact us for a solution."},
        {msgBackupErrorByNotEnoughDiskSpace,
         "The project backup didn\u2019t complete successfully, because there is not enough disk space."},
        {msgBackupErrorByOutOfMemory,
         "The project backup didn\u2019t complete successfully, because there is not enough memory."},
        {msgOldVersionIcon,
         "This component was created by an earlier version of Brimlake and doesn't support vector icon."},
        {msgReplaceOldVersionIcon, "Please replace it with the new \"%s\" and try again."},
    };
    for (const auto &[id, text] : texts)
        EXPECT_EQ(raw[size_t(id)], QString::fromUtf8(text)) << BrimMessageIDName(id).toStdString();
}

// Every built-in language has a text for every key, with the placeholders of
// the English text. A new English text fails this until it is translated.
TEST_F(LanguageTest, BuiltInTablesAreComplete)
{
    TRecordingLanguageManager m(std::make_shared<TLanguageFactory>());
    TLanguageMessageLoader loader(&m, &m);
    // The list is indexed by language code, so its order has to follow the enumeration.
    const TBrimMessageStrs english = loader.LoadOrignLanguage(BuiltInLanguages()[en_US]);
    for (const TBrimLanguageID &language : BuiltInLanguages()) {
        if (language.LangCode == en_US)
            continue;
        // Used only in the failure messages, to point a translator to the source table: "zh-CN"
        // gives language_zh_CN.property.
        const QString file = QStringLiteral("resources/language/language_%1.property")
                                 .arg(QString(language.LangKey).replace(QLatin1Char('-'), QLatin1Char('_')));
        const TBrimMessageStrs texts = loader.LoadOrignLanguage(language);
        QStringList missing, placeholders;
        for (int i = 0; i < BrimMessageIDCount; ++i) {
            const QString key = loader.GetMsgKey(TBrimMessageID(i));
            const QString en = english[size_t(i)].trimmed();
            const QString text = texts[size_t(i)].trimmed();
            // A missing text is listed once, as missing, and not again for its placeholders. The
            // ignore marker must stand in both tables or in neither: a translation may not blank a
            // text that English shows, nor fill one that English leaves out.
            if (text.isEmpty())
                missing.append(QStringLiteral("  %1=%2").arg(key, en));
            else if (LanguageTextPlaceholders(text) != LanguageTextPlaceholders(en) ||
                     (text == TLanguageMessageLoader::IgnoreDataValue()) != (en == TLanguageMessageLoader::IgnoreDataValue()))
                placeholders.append(QStringLiteral("  %1=%2   (English: %3)").arg(key, text, en));
        }
        // Does not stop the test, so the placeholder faults and the remaining languages are still
        // reported in the same run.
        EXPECT_TRUE(missing.isEmpty()) << file.toStdString() << " lacks " << missing.size()
                                       << " text(s) of the English table; add them, translated (terms in "
                                          "resources/language/terms.md):\n"
                                       << missing.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(placeholders.isEmpty())
            << file.toStdString() << ": these texts must carry the English placeholders (%s, %d, \\r\\n) "
            << "in the same number and order:\n"
            << placeholders.join(QLatin1Char('\n')).toStdString();

        // Every entry names a key of the program, once, and the table is
        // UTF-8 with its mark, like the English one.
        const QByteArray bytes = BuiltInTable(language.LangKey);
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << file.toStdString();
        // Starts anew for each language, as a key may occur once per table.
        QSet<QString> seen;
        for (const QString &line : QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char(';')))
                continue;
            // Trimmed, so "Cancel =" and "Cancel=" count as the same key and are found as a
            // duplicate.
            const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
            TBrimMessageID id{};
            EXPECT_TRUE(BrimMessageIDFromName(QStringLiteral("msg") + key, id))
                << file.toStdString() << ": unknown key in " << line.toStdString();
            EXPECT_FALSE(seen.contains(key)) << file.toStdString() << ": " << key.toStdString() << " twice";
            seen.insert(key);
        }
    }
}

// Each built-in language loads without a report and shows its own texts.
TEST_F(LanguageTest, EveryBuiltInLanguageLoadsItsOwnTexts)
{
    auto m = NewManager();
    ASSERT_TRUE(m->LoadDefaultLanguage());
    // English is loaded already, so it comes last, after Japanese. Placed first, its switch would
    // return at once without loading anything.
    const struct
    {
        const char *key;
        const char *cancel;
        const char *newProject;
        TBrimLanguageLocale locale;
    } cases[] = {{"zh-CN", "取消", "新建项目", mslChinese},
                 {"zh-TW", "取消", "新增專案", mslChinese},
                 {"ja-JP", "キャンセル", "新規プロジェクト", mslJapanese},
                 {"en-US", "Cancel", "New project", mslEnglish}};
    for (const auto &c : cases) {
        ASSERT_TRUE(m->SwitchLanguage(QString::fromLatin1(c.key))) << c.key;
        EXPECT_EQ(m->CurrentLanguageID().LangKey, QString::fromLatin1(c.key));
        EXPECT_EQ(MessageStrs[msgCancel], QString::fromUtf8(c.cancel)) << c.key;
        // Both Chinese tables have the same word for Cancel; this second text is what tells them
        // apart.
        EXPECT_EQ(MessageStrs[msgMainNewProject], QString::fromUtf8(c.newProject)) << c.key;
        // The interface locale follows the language (it decides pinyin search, fonts, link pages).
        EXPECT_EQ(m->CurrentLocale(), c.locale) << c.key;
        // The list is not cleared between rounds, so it must stay empty over all the switches.
        EXPECT_TRUE(m->MissingTexts.isEmpty()) << c.key;
    }
    // Line breaks of the tables become real ones in every language.
    ASSERT_TRUE(m->SwitchLanguage(QStringLiteral("ja-JP")));
    EXPECT_EQ(MessageStrs[msgProjectSaveError].count(QStringLiteral("\r\n")), 1);
    // The four characters as written in the table must be gone; the line above found the one real
    // break that replaced them.
    EXPECT_FALSE(MessageStrs[msgProjectSaveError].contains(QStringLiteral("\\r\\n")));
}

// A built-in table that lacks a text is refused like the English one: the
// report names the key and the language in use stays.
TEST_F(LanguageTest, IncompleteBuiltInTranslationIsRefused)
{
    QByteArray chinese = BuiltInTable(QStringLiteral("zh-CN"));
    // replace() does nothing when it finds no match, so without this check a reworded table would
    // leave the test running on undamaged data.
    ASSERT_TRUE(chinese.contains("\r\nCancel=取消\r\n"));
    // One line break is put back, otherwise the entries before and after would run together.
    chinese.replace("\r\nCancel=取消\r\n", "\r\n");
    // Only zh-CN is patched; English comes from its real table, so the start-up load succeeds.
    TRecordingLanguageManager m(std::make_shared<TPatchedFactory>(QHash<QString, QByteArray>{{QStringLiteral("zh-CN"), chinese}}));
    ASSERT_TRUE(m.LoadDefaultLanguage());
    // Attached after the first load, so the count below concerns the refused switch alone.
    QSignalSpy changed(&m, &TLanguageManager::LanguageChanged);
    EXPECT_FALSE(m.SwitchLanguage(QStringLiteral("zh-CN")));
    EXPECT_EQ(m.MissingTexts, QStringList{QStringLiteral("Keyword: Cancel is missing\r\n")});
    EXPECT_EQ(m.CurrentLanguageID().LangKey, QStringLiteral("en-US"));
    EXPECT_EQ(MessageStrs[msgCancel], QStringLiteral("Cancel"));
    EXPECT_EQ(changed.count(), 0);
    // The refused choice must not be stored either, or the next start would try the damaged table.
    EXPECT_TRUE(ReadFile(TLanguageConfig::ConfigFileName()).startsWith("langKey=en-US"));
}

TEST_F(LanguageTest, FirstStartLoadsEnglishAndStoresIt)
{
    auto m = NewManager();
    // Spy and observer are attached before the load because they are to see the change that the
    // load itself announces.
    QSignalSpy changed(m.get(), &TLanguageManager::LanguageChanged);
    TCountingObserver observer;
    m->Observable()->RegObserver(&observer);

    ASSERT_TRUE(m->LoadDefaultLanguage());
    EXPECT_EQ(MessageStrs[msgOK], QStringLiteral("OK"));
    EXPECT_EQ(MessageStrs[msgYesIKnow], QStringLiteral("OK, got it"));
    // "%s" is still in the loaded text; loading turns only the line-break escapes into something
    // else.
    EXPECT_EQ(MessageStrs[msgInteractionNotSupportPopupPanelUnique],
              QStringLiteral("Component \"%s\" has been linked to this panel."));
    // "\r\n" in a table value is a line break in the text.
    EXPECT_TRUE(MessageStrs[msgProjectSaveError].contains(QStringLiteral("saved.\r\nTo keep")));
    EXPECT_EQ(m->CurrentLanguageID().LangKey, QStringLiteral("en-US"));
    // A change is announced in two ways, by the Qt signal and by an observer message, once each.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(observer.Count, 1);
    EXPECT_TRUE(m->MissingTexts.isEmpty());

    // Read with the plain property reader, so the check covers what is in the file and not what
    // the configuration class makes of it.
    TProperties stored;
    stored.LoadFromFile(TLanguageConfig::ConfigFileName());
    EXPECT_EQ(stored.GetProperty(QStringLiteral("langKey")), QStringLiteral("en-US"));
    EXPECT_EQ(stored.GetProperty(QStringLiteral("langDisplay")), QStringLiteral("English"));

    // Switching to the language already loaded does nothing.
    EXPECT_TRUE(m->SwitchLanguage(QStringLiteral("en-US")));
    // Still 1: the call reports success but announces nothing.
    EXPECT_EQ(changed.count(), 1);
    // The observer is destroyed before the manager, being declared later, so it has to be taken
    // off the list first.
    m->Observable()->UnRegObserver(&observer);
}

// The language chosen last time is loaded at the next start.
TEST_F(LanguageTest, StoredLanguageIsUsedAtStart)
{
    const struct
    {
        const char *key;
        const char *cancel;
    } cases[] = {{"zh-CN", "取消"}, {"zh-TW", "取消"}, {"ja-JP", "キャンセル"}, {"en-US", "Cancel"}, {"fr-FR", "Cancel"}};
    for (const auto &c : cases) {
        // SetUp runs once per test, not per case, so the reset is repeated here. Without it the
        // texts of the case before could pass the check, as zh-CN and zh-TW share one word for
        // Cancel and en-US and fr-FR another.
        QDir(GetUserDataDir()).removeRecursively();
        MessageStrs = TBrimMessageStrs();
        WriteFile(TLanguageConfig::ConfigFileName(), QByteArray("langKey=") + c.key + "\r\nlangDisplay=x\r\n");
        auto m = NewManager();
        ASSERT_TRUE(m->LoadDefaultLanguage()) << c.key;
        // A stored key that is not offered (fr-FR has no language file) gives English.
        const QString expected = QLatin1String(c.key) == QLatin1String("fr-FR") ? QStringLiteral("en-US")
                                                                               : QString::fromLatin1(c.key);
        EXPECT_EQ(m->CurrentLanguageID().LangKey, expected);
        EXPECT_EQ(MessageStrs[msgCancel], QString::fromUtf8(c.cancel)) << c.key;
        // Falling back from a stored key that is not offered is silent; it does not count as
        // missing texts.
        EXPECT_TRUE(m->MissingTexts.isEmpty()) << c.key;
    }
}

TEST_F(LanguageTest, OldIniIsConvertedOnce)
{
    // The old file names languages by word, the new one by key. The last case shows that blanks
    // around the word are ignored.
    struct Case
    {
        const char *oldKey;
        const char *expected;
    } cases[] = {{"ChineseTraditional", "zh-TW"}, {"Chinese", "zh-CN"}, {"English", "en-US"}, {" English ", "en-US"}};
    for (const Case &c : cases) {
        // Clears any property file left by the case before, which would take precedence over the
        // old ini file.
        QDir(GetUserDataDir()).removeRecursively();
        WriteFile(TLanguageConfig::OldConfigFileName(),
                  QByteArray("[Default]\r\nlangKey=") + c.oldKey + "\r\nlangDisplay=Old\r\n");
        TLanguageConfig config;
        EXPECT_EQ(config.GetDefaultLanguageID().LangKey, QString::fromLatin1(c.expected)) << c.oldKey;
        EXPECT_EQ(config.GetDefaultLanguageID().LangDisplay, QStringLiteral("Old"));
    }
    // An existing property file is never replaced by the conversion.
    WriteFile(TLanguageConfig::ConfigFileName(), "langKey=fr-FR\r\n");
    TLanguageConfig again;
    // The ini file of the last case is still there and says English, so "fr-FR" shows that the
    // property file wins.
    EXPECT_EQ(again.GetDefaultLanguageID().LangKey, QStringLiteral("fr-FR"));
}

TEST_F(LanguageTest, LanguageFileWithMissingKeysFallsBackToEnglish)
{
    // Only the first entry has a usable key. With the four built-in languages that makes the list
    // of five checked below.
    WriteLanguageList("<language langKey=\"fr-FR\" langDisplay=\"Français\"/>"
                      "<language langKey=\"../../evil\" langDisplay=\"bad\"/>"
                      "<language langKey=\"\" langDisplay=\"empty\"/>");
    // Every key of the English table, with a few entries altered.
    QString table = QString::fromUtf8(BuiltInEnglish());
    // The patterns include the line breaks on both sides, so they match a whole entry and not the
    // end of a longer key or the start of a longer text.
    table.replace(QStringLiteral("\r\nOK=OK\r\n"), QStringLiteral("\r\nOK=D'accord\r\n"));
    table.replace(QStringLiteral("\r\nCancel=Cancel\r\n"), QStringLiteral("\r\nCancel=\r\n"));          // empty
    table.replace(QStringLiteral("\r\nYes=Yes\r\n"), QStringLiteral("\r\n"));                          // absent
    // The marker means that the text is meant to be empty: the result is an empty string, with no
    // English text and no report. Blanks around it are ignored.
    table.replace(QStringLiteral("\r\nNo=No\r\n"), QStringLiteral("\r\nNo=  __IgnoreDataValue__ \r\n")); // marker
    table.replace(QStringLiteral("\r\nFinish=Finish\r\n"), QStringLiteral("\r\nFinish=Terminer\t\r\n"));
    // Also adds a key that the program does not know; it is passed over and does not appear in the
    // report.
    table.replace(QStringLiteral("\r\nHelp=Help\r\n"), QStringLiteral("\r\nHelp=a\\r\\nb\\r\\nc\r\nNotAKey=x\r\n"));
    // Renames the key by a letter in front, so the real key is absent. A lookup that matched only
    // the end of a key would wrongly find it.
    table.replace(QStringLiteral("\r\nBrimlakeBrandWords="), QStringLiteral("\r\nXBrimlakeBrandWords="));
    WriteFile(GetLanguageDir() + QStringLiteral("/fr-FR.property"), table.toUtf8());

    auto m = NewManager();
    ASSERT_TRUE(m->LoadDefaultLanguage());
    const TBrimLanguageIDs list = m->LanguageList();
    ASSERT_EQ(list.size(), 5); // the invalid and empty keys are dropped
    EXPECT_EQ(list.last().LangKey, QStringLiteral("fr-FR"));
    // The menu offers the built-in languages only.
    QStringList offered;
    for (const TBrimLanguageID &l : m->GetApplyLanugageList())
        offered.append(l.LangKey);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("zh-CN"), QStringLiteral("zh-TW"), QStringLiteral("en-US"),
                                    QStringLiteral("ja-JP")}));

    // Succeeds despite three gaps: a user's own table is filled up from English, whereas a
    // built-in table with a gap is refused.
    ASSERT_TRUE(m->SwitchLanguage(QStringLiteral("fr-FR")));
    EXPECT_EQ(m->CurrentLocale(), mslEnglish); // a language of the user's own reads as English
    EXPECT_EQ(MessageStrs[msgOK], QStringLiteral("D'accord"));
    EXPECT_EQ(MessageStrs[msgCancel], QStringLiteral("Cancel")); // from English
    EXPECT_EQ(MessageStrs[msgYes], QStringLiteral("Yes"));
    EXPECT_EQ(MessageStrs[msgNo], QString());
    EXPECT_EQ(MessageStrs[msgFinish], QStringLiteral("Terminer"));
    EXPECT_EQ(MessageStrs[msgHelp], QStringLiteral("a\r\nb\r\nc"));
    // All gaps go into a single report, so the user sees one window and not one for each key.
    ASSERT_EQ(m->MissingTexts.size(), 1);
    EXPECT_EQ(m->MissingTexts.first(), QStringLiteral("Keyword: Cancel is missing\r\nKeyword: Yes is missing\r\n"
                                                      "Keyword: BrimlakeBrandWords is missing\r\n"));
    EXPECT_TRUE(m->LastErrorInfo().isEmpty());
}

TEST_F(LanguageTest, UnknownKeyAndMissingFileFailWithoutHarm)
{
    auto m = NewManager();
    ASSERT_TRUE(m->LoadDefaultLanguage());
    const QString ok = MessageStrs[msgOK];
    // A key that is in no list is refused without a message, unlike a listed language whose file
    // is missing.
    EXPECT_FALSE(m->SwitchLanguage(QStringLiteral("xx-YY")));
    EXPECT_TRUE(m->Messages.isEmpty());

    // Listed but without a file: "Language file not found.", nothing changes.
    WriteLanguageList("<language langKey=\"de-DE\" langDisplay=\"Deutsch\"/>");
    // A second manager is made after the list is written, so that de-DE is known to it.
    auto m2 = NewManager();
    ASSERT_TRUE(m2->LoadDefaultLanguage());
    EXPECT_FALSE(m2->SwitchLanguage(QStringLiteral("de-DE")));
    EXPECT_EQ(m2->Messages, QStringList{QStringLiteral("Language file not found.")});
    EXPECT_EQ(m2->CurrentLanguageID().LangKey, QStringLiteral("en-US"));
    EXPECT_EQ(MessageStrs[msgOK], ok);
}

// With one empty English text the start-up load fails and reports the key.
TEST_F(LanguageTest, IncompleteBuiltInTableRefusesToLoad)
{
    QByteArray english = BuiltInEnglish();
    // Here the entry is emptied, not removed; both count as missing.
    english.replace("\r\nCancel=Cancel\r\n", "\r\nCancel=\r\n");
    TRecordingLanguageManager m(std::make_shared<TPatchedFactory>(english));
    QSignalSpy changed(&m, &TLanguageManager::LanguageChanged);
    EXPECT_FALSE(m.LoadDefaultLanguage());
    EXPECT_EQ(m.MissingTexts, QStringList{QStringLiteral("Keyword: Cancel is missing\r\n")});
    // Nothing is taken over from the table, not even its good texts, so a failed load leaves no
    // half-filled state.
    EXPECT_TRUE(MessageStrs[msgOK].isEmpty());
    EXPECT_TRUE(m.CurrentLanguageID().LangKey.isEmpty());
    EXPECT_EQ(changed.count(), 0);
    // With nothing stored, the next start is a first start again.
    EXPECT_FALSE(QFileInfo::exists(TLanguageConfig::ConfigFileName()));
}

// A failure that is not the program's own error shows the general text.
TEST_F(LanguageTest, MissingBuiltInTableShowsTheGeneralError)
{
    // QByteArray() is null, so the loader throws EResourceNotFound in place of returning a table.
    TRecordingLanguageManager m(std::make_shared<TPatchedFactory>(QByteArray()));
    EXPECT_FALSE(m.LoadDefaultLanguage());
    // This text cannot come from the message table, which is still empty at this point.
    EXPECT_EQ(m.Messages, QStringList{QStringLiteral("Error loading default language.")});
    EXPECT_TRUE(m.MissingTexts.isEmpty());
    EXPECT_TRUE(MessageStrs[msgOK].isEmpty());
}

TEST_F(LanguageTest, LanguageListKeepsOnlyFurtherLanguages)
{
    auto m = NewManager();
    TLanguageListLoader loader(m.get());
    TBrimLanguageIDs list = BuiltInLanguageIDsForTest();
    // The language code is zh_CN although the key is a further language; the entry is kept all the
    // same, so the code does not make it a built-in one.
    list.append(TBrimLanguageID{zh_CN, QStringLiteral("fr-FR"), QStringLiteral("Français")});
    loader.SaveLanguageTypes(list);
    const QByteArray xml = ReadFile(GetLanguageDir() + QStringLiteral("/language.xml"));
    EXPECT_TRUE(xml.contains("langKey=\"fr-FR\""));
    EXPECT_FALSE(xml.contains("en-US"));
    const TBrimLanguageIDs back = loader.GetApplyLanguages();
    // Loading puts the four built-in languages back in front of the one that was saved.
    ASSERT_EQ(back.size(), 5);
    EXPECT_EQ(back.last().LangDisplay, QStringLiteral("Français"));
}

TEST_F(LanguageTest, LanguageListFallsBackWhenUnreadable)
{
    // The XML breaks off inside a tag. The list then falls back to the four built-in languages and
    // start-up still works.
    WriteFile(GetLanguageDir() + QStringLiteral("/language.xml"), "<languages><language");
    auto m = NewManager();
    EXPECT_EQ(m->LanguageList().size(), 4);
    EXPECT_TRUE(m->LoadDefaultLanguage());
}

TEST_F(LanguageTest, SavedLanguageFileReadsBack)
{
    TRecordingLanguageManager m(std::make_shared<TLanguageFactory>());
    TLanguageMessageLoader loader(&m, &m);
    const TBrimLanguageID en{en_US, QStringLiteral("en-US"), QStringLiteral("English")};
    const TBrimLanguageID eo{zh_CN, QStringLiteral("eo"), QStringLiteral("Esperanto")};
    // Raw texts, so what is saved has the same form as a table that is loaded.
    TBrimMessageStrs texts = loader.LoadOrignLanguage(en);
    texts[msgOK] = QStringLiteral("Bone");
    ASSERT_TRUE(loader.SaveOriginLanguage(eo, texts));
    const QByteArray bytes = ReadFile(GetLanguageDir() + QStringLiteral("/eo.property"));
    // Saved tables are UTF-16, while the fr-FR test above loads a UTF-8 one: the loader has to
    // read both.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE")); // UTF-16 with its mark
    const TBrimMessageStrs back = loader.LoadOrignLanguage(eo);
    EXPECT_EQ(back[msgOK], QStringLiteral("Bone"));
    // A real line break would split the entry over two lines of the file, so the escape has to
    // survive saving and loading.
    EXPECT_EQ(back[msgProjectSaveError], texts[msgProjectSaveError]); // escapes kept raw
    // A key that is not a language tag never becomes a file name.
    EXPECT_FALSE(loader.SaveOriginLanguage(TBrimLanguageID{zh_CN, QStringLiteral("../x"), QString()}, texts));
}

TEST_F(LanguageTest, MissingTextsFormListsTheReport)
{
    TFrmLanguageStringError form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("String resource is missing"));
    // No language is loaded in this test, so the title and this caption do not depend on the
    // message table.
    EXPECT_EQ(form.Btn_Ok->text(), QStringLiteral("确定"));
    form.SetErrorText(QStringLiteral("Keyword: A is missing\r\nKeyword: B is missing\r\n"));
    // exec() blocks until the dialog closes, so the click is queued beforehand and runs once the
    // dialog's event loop has started.
    QTimer::singleShot(0, &form, [&] { form.Btn_Ok->click(); });
    EXPECT_EQ(form.exec(), int(QDialog::Accepted));
    // The report ends in a line break, so two entries give three lines, the last one empty.
    EXPECT_EQ(form.MemoLines(), (QStringList{QStringLiteral("Keyword: A is missing"),
                                             QStringLiteral("Keyword: B is missing"), QString()}));
}

TEST_F(LanguageTest, LanguageKeysThatMayBecomeFileNames)
{
    for (const char *good : {"en-US", "fr-FR", "eo", "zh-Hant"}) {
        EXPECT_TRUE(IsValidLanguageKey(QString::fromLatin1(good))) << good;
    }
    // A key becomes part of a path such as "/eo.property", so separators and dots are refused. So
    // are underscores, blanks, a second hyphen and a hyphen at either end.
    for (const char *bad : {"", "../x", "a/b", "en-US-x", "en_US", "-en", "en-", "e n", "fr-FR.property"}) {
        EXPECT_FALSE(IsValidLanguageKey(QString::fromLatin1(bad))) << bad;
    }
}

} // namespace
