/*
 * Compares the enumerations known to Qt's meta-object system with a separate table of display
 * texts, and checks the manager that turns that table into texts of the current language. Names
 * and values are converted both ways first, then the table is matched against the meta-objects.
 * The manager tests use a made-up lookup that tags message names, so an expected text shows which
 * language it came from. The last test runs the manager against the real language manager and the
 * global MessageStrs, which it resets at the end.
 */
#include <gtest/gtest.h>

#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"

#include <QDir>
#include <QMap>

namespace {

QList<QMetaEnum> SharedEnumerations()
{
    QList<QMetaEnum> out;
    for (const QMetaObject *mo : {&UBrimTypes::staticMetaObject, &UGlobalTypes::staticMetaObject})
        for (int i = 0; i < mo->enumeratorCount(); ++i)
            out << mo->enumerator(i);
    return out;
}

// A language: every message name maps to the name tagged with the language.
TEnumStrManager::TTextLookup Language(const QString &tag, QMap<QString, QString> overrides = {})
{
    // The lambda keeps its own copies of the tag and the overrides, as it is called long after
    // this function has returned. Asking contains() first lets an override be an empty text, which
    // a plain check of the value could not tell from no override.
    return [tag, overrides](const QString &msg) {
        return overrides.contains(msg) ? overrides.value(msg) : tag + u':' + msg;
    };
}

TEST(EnumHelper, EveryValueOfEverySharedEnumerationRoundTrips)
{
    const QList<QMetaEnum> enums = SharedEnumerations();
    // Adding an enumeration to either type, or taking one away, means changing this sum.
    EXPECT_EQ(enums.size(), 63 + 10);
    for (const QMetaEnum &me : enums) {
        for (int i = 0; i < me.keyCount(); ++i) {
            // Two names with one value would fail here, because a value can give back only one
            // name.
            const QString name = EnumNameOfValue(me, me.value(i));
            EXPECT_EQ(name, QLatin1String(me.key(i)));
            EXPECT_EQ(EnumValueOfName(me, name), me.value(i)) << me.name() << "." << qPrintable(name);
            // Lookup ignores case, so no two names of one enumeration may differ in case alone.
            EXPECT_EQ(EnumValueOfName(me, name.toUpper()), me.value(i)) << me.name() << "." << qPrintable(name);
        }
        // Ordinals count from 0 in declaration order.
        EXPECT_EQ(me.value(0), 0) << me.name();
    }
}

TEST(EnumHelper, UnknownNameGivesFirstValue)
{
    EXPECT_EQ(TEnumHelper<TColorFillKind>::StrToEnum(QStringLiteral("ftgradient")), ftGradient);
    // The prefix is part of the name: "ftgradient" is found, while "Gradient" is unknown and gives
    // ftSolid. A caller cannot tell an unknown name from the real first value.
    EXPECT_EQ(TEnumHelper<TColorFillKind>::StrToEnum(QStringLiteral("Gradient")), ftSolid);
    EXPECT_EQ(TEnumHelper<TColorFillKind>::StrToEnum(QString()), ftSolid);
    EXPECT_EQ(TEnumHelper<THoriAlign>::EnumToStr(HaRight), QStringLiteral("HaRight"));
    EXPECT_EQ(TEnumHelper<TBrimPlatform>::StrToEnum(QStringLiteral("MTCUSTOM")), MtCustom);
    EXPECT_EQ(TEnumHelper<TProjectCloseTrigger>::EnumToStr(_ctLogout), QStringLiteral("_ctLogout"));
}

TEST(EnumStrTable, RegisteredValuesMatchTheEnumerationsDeclaredHere)
{
    // The key is the bare type name, since that is what the table's entries are matched by. If
    // both types declared an enumeration of one name, only the later would stay in the map.
    QMap<QString, QMetaEnum> byName;
    for (const QMetaEnum &me : SharedEnumerations())
        byName.insert(QString::fromLatin1(me.name()), me);
    int values = 0, checked = 0;
    for (const TEnumStrType &t : EnumStrTable()) {
        values += int(t.Values.size());
        const QString name = QString::fromLatin1(t.TypeName);
        if (!byName.contains(name))
            continue; // declared by another part of the program
        ++checked;
        const QMetaEnum me = byName.value(name);
        QStringList keys, registered;
        for (int i = 0; i < me.keyCount(); ++i)
            keys << QString::fromLatin1(me.key(i));
        for (const TEnumStrValue &v : t.Values)
            registered << QString::fromLatin1(v.Name);
        // Sorting makes the order of registration irrelevant, but a missing, extra or repeated
        // name still shows as a difference.
        keys.sort();
        registered.sort();
        EXPECT_EQ(keys, registered) << qPrintable(name);
    }
    // Of the 61 registered types 39 are compared above and 22 are skipped. The 223 values include
    // those of the skipped types, as they are added up before the skip.
    EXPECT_EQ(EnumStrTable().size(), 61u);
    EXPECT_EQ(values, 223);
    EXPECT_EQ(checked, 39);
}

TEST(EnumStrManager, TextsFollowTheLanguage)
{
    TEnumStrManager m(Language(QStringLiteral("en")));
    EXPECT_THROW(m.GetEnumNameStr(HaCenter), EBrimError); // nothing before the first language
    m.OnLanguageChanged();
    EXPECT_EQ(m.Count(), 223);
    EXPECT_EQ(m.GetEnumNameStr(HaCenter), QStringLiteral("en:msgMiddle"));
    // The text has no language tag, so it did not come through the lookup; that is why it stays
    // the same after the switch to "ja" below.
    EXPECT_EQ(m.GetEnumNameStr(TBrimAvatarStyle::Doctor), QStringLiteral("Doctor"));
    EXPECT_EQ(m.GetEnumNameStr(QStringLiteral("TDirection"), QStringLiteral("SmVert")),
              QStringLiteral("en:msgPropTabBarVertDirection"));

    m.SetTextLookup(Language(QStringLiteral("ja")));
    EXPECT_EQ(m.GetEnumNameStr(HaCenter), QStringLiteral("en:msgMiddle")); // until the change is announced
    m.OnLanguageChanged();
    EXPECT_EQ(m.GetEnumNameStr(HaCenter), QStringLiteral("ja:msgMiddle"));
    EXPECT_EQ(m.GetEnumNameStr(TBrimAvatarStyle::Doctor), QStringLiteral("Doctor"));
}

TEST(EnumStrManager, UnregisteredKeyRaisesNamingIt)
{
    TEnumStrManager m(Language(QStringLiteral("en")));
    m.OnLanguageChanged();
    try {
        m.GetEnumNameStr(TSyncState::SyPull);
        FAIL();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("枚举类型: TSyncState.SyPull未注册"));
    }
}

TEST(EnumStrManager, EmptyTextStopsTheRebuildAtThatType)
{
    TEnumStrManager m(Language(QStringLiteral("en")));
    // A complete first load in "en" gives every entry an old text, so the tags can show afterwards
    // how far the failed rebuild in "zh" got.
    m.LoadEnumStrs();
    // msgLeft is used by THoriDirection (registered before THoriAlign).
    m.SetTextLookup(Language(QStringLiteral("zh"), {{QStringLiteral("msgLeft"), QString()}}));
    try {
        m.LoadEnumStrs();
        FAIL();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Key: THoriDirection.HdLeft not set data values."));
    }
    EXPECT_EQ(m.GetEnumNameStr(BcBasic), QStringLiteral("zh:msgBasic"));   // before: new texts
    EXPECT_EQ(m.GetEnumNameStr(HdLeft), QString());                         // failing type: its new texts,
    EXPECT_EQ(m.GetEnumNameStr(HdRight), QStringLiteral("zh:msgRight"));    // the empty one included
    EXPECT_EQ(m.GetEnumNameStr(HaCenter), QStringLiteral("en:msgMiddle")); // after: old texts
    // Through the notification the failure is logged, not raised.
    EXPECT_NO_THROW(m.OnLanguageChanged());
}

namespace {
// Records instead of opening windows.
class TQuietLanguageManager : public TLanguageManager
{
public:
    using TLanguageManager::TLanguageManager;

protected:
    // The empty bodies drop the notices, so no window can hold up the test run.
    void ShowMissingTexts(const QString &) override {}
    void ShowErrorMessage(const QString &) override {}
};
} // namespace

TEST(EnumStrManager, DisplayTextsFollowTheLanguageManager)
{
    // Starting without the user data folder keeps files left by other tests out of the language
    // loading.
    QDir(GetUserDataDir()).removeRecursively();
    TQuietLanguageManager languages(std::make_shared<TLanguageFactory>());
    TEnumStrManager m; // texts of the loaded language
    // Subscribing must come before the load: the load's announcement fills the manager, and asking
    // it for a text before that raises an error.
    m.Subscribe(&languages);
    ASSERT_TRUE(languages.LoadDefaultLanguage());
    EXPECT_EQ(m.GetEnumNameStr(HaCenter), MessageStrs[msgMiddle]);
    EXPECT_FALSE(m.GetEnumNameStr(HaCenter).isEmpty());
    const QString english = m.GetEnumNameStr(MtWeb);

    ASSERT_TRUE(languages.SwitchLanguage(QStringLiteral("zh-CN")));
    EXPECT_EQ(m.GetEnumNameStr(MtWeb), MessageStrs[msgNewProjectWeb]);
    EXPECT_EQ(m.GetEnumNameStr(QStringLiteral("TMindMapAction"), QStringLiteral("maDelete")), QStringLiteral("删除"));
    EXPECT_EQ(m.GetEnumNameStr(TBrimAvatarStyle::Doctor), QStringLiteral("Doctor"));

    ASSERT_TRUE(languages.SwitchLanguage(QStringLiteral("en-US")));
    EXPECT_EQ(m.GetEnumNameStr(MtWeb), english);
    EXPECT_EQ(m.GetEnumNameStr(QStringLiteral("TMindMapAction"), QStringLiteral("maDelete")), MessageStrs[msgDelete]);
    // Guards the check above, which would prove nothing if the English text were the same as the
    // Chinese one.
    EXPECT_NE(MessageStrs[msgDelete], QStringLiteral("删除"));
    // MessageStrs is global and would otherwise keep the English texts for the tests that follow.
    MessageStrs = TBrimMessageStrs();
    QDir(GetUserDataDir()).removeRecursively();
}

} // namespace
