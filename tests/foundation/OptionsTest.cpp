// The application options file, its migration from the older file and the
// run-time options.
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "options/UOptionsJson.h"
#include "options/UOptionsMigration.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikEncryptUtils.h"
#include "talvik/TalvikOptionBase.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using brim::test::ReadFile;
using brim::test::WriteFile;
using json = nlohmann::ordered_json;

namespace {

// The options object is shared by the whole process, so every test has to reset both the folder on
// disk and the object in memory; clearing only one would let settings leak into the next test.
class OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(GetUserDataDir()).removeRecursively();
        FreeAppOption();
    }
    void TearDown() override
    {
        // The object goes before the folder, so that nothing written while freeing it could be
        // left on disk.
        FreeAppOption();
        QDir(GetUserDataDir()).removeRecursively();
    }

    static QString NewFile() { return TAppOption::OptionsFileName(); }
    static QString OldFile() { return OldOptionsFileName(); }
    // Parses with exceptions turned off: invalid text gives a discarded value, for which
    // is_object() is false, so a bad file fails a check and does not throw. The ordered JSON type
    // keeps the members in file order, which the order checks rely on.
    static json ReadJson(const QString &file)
    {
        const QByteArray bytes = ReadFile(file);
        return json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    }
    // Finds the copies of a damaged options file, which stay in the same folder under a longer
    // name.
    static QStringList SetAside()
    {
        return QDir(GetUserDataDir()).entryList({QStringLiteral("options2.bko.damaged-*")}, QDir::Files);
    }
};

TEST_F(OptionsTest, DefaultsRoundTripThroughTheFile)
{
    TAppOption fresh;
    const QString file = GetUserDataDir() + QStringLiteral("/roundtrip.bko");
    QDir().mkpath(GetUserDataDir());
    ASSERT_TRUE(fresh.SaveToFile(file));
    const QByteArray bytes = ReadFile(file);
    for (char c : bytes) {
        // The range also excludes tabs and line breaks, so the whole file is one line and other
        // characters have to be escaped. Where char is signed, bytes from 0x80 up are negative and
        // fail the first half of the test; where it is unsigned, they fail the second.
        ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "not printable ASCII";
    }

    const json j = ReadJson(file);
    ASSERT_TRUE(j.is_object());
    // Root members first, in order, then the groups in their order.
    EXPECT_EQ(j.begin().key(), "Version");
    EXPECT_EQ(j["Version"], "1.0");
    // Only members that are objects are collected, so arrays and single values at the root do not
    // count as groups.
    std::vector<std::string> groups;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it->is_object())
            groups.push_back(it.key());
    const std::vector<std::string> expected{"proxy", "update", "mobile", "export", "project", "assets", "worker",
                                            "preview", "print", "propertyPanel", "cloud", "main", "flowChart",
                                            "pageProperty", "autoFit", "mindmap", "template", "comStyleLibrary",
                                            "design", "Peltis", "Service"};
    EXPECT_EQ(groups, expected);
    // Nothing may follow the last group.
    EXPECT_EQ(std::prev(j.end()).key(), "Service");
    // Value forms.
    EXPECT_EQ(j["IsShowAD"], "True");
    // Booleans are stored as the strings "True" and "False", enumerations by name, sizes and
    // points as "(x,y)" text, and integers as plain numbers.
    EXPECT_EQ(j["IsUseSingleLetterShortcut"], "False");
    EXPECT_EQ(j["ComponentSkinType"], "BcWireframe");
    EXPECT_EQ(j["CropSize"], "(100,100)");
    EXPECT_EQ(j["LeftPanelExpandWidth"], 280);
    // Colours are stored as unsigned 32-bit numbers. This one is above 2147483647, the largest
    // signed value, hence the suffix on the literal.
    EXPECT_EQ(j["export"]["HtmlBackgroundColor"], 4293980400u);
    EXPECT_EQ(j["export"]["TreeExportScope"], "esWhole");
    EXPECT_EQ(j["worker"]["GridLineColor"], 4282501078u);
    EXPECT_EQ(j["worker"]["GroupFreezeBgTransparency"], "FsLightVisible");
    // This setting is not written to the file; PartialFilesKeepDefaults shows that it is not taken
    // from one either.
    EXPECT_FALSE(j["worker"].contains("IsShowShellFrame"));
    // Single values: widened to double, at most 15 significant digits, no
    // trailing zeros.
    const std::string text = bytes.toStdString();
    // Searched in the raw text because parsed numbers would compare equal for 1 and 1.0. The comma
    // at the end makes sure that no further digits follow.
    for (const char *member : {"\"PreviewScale\":1,", "\"OutlinePanelHeightRadio\":0.300000011920929,",
                               "\"PageScale\":0.5,", "\"MarginLeft\":1,"})
        EXPECT_NE(text.find(member), std::string::npos) << member;
    EXPECT_EQ(j["preview"]["ControllerQuickToolBarPos"], "(0,0)");
    EXPECT_EQ(j["mobile"]["DragBlockPoint"], "(0,0)");
    EXPECT_EQ(j["template"]["PageCategoryID"], -2);
    EXPECT_EQ(j["project"]["LastChoosedPlatform"], "MtMobile");
    EXPECT_EQ(j["flowChart"]["ShellStyle"], "sWireframe");
    EXPECT_TRUE(j["worker"]["PropPanelCategoryExpandState"].is_array());

    const auto loaded = TAppOption::LoadFromFile(file);
    // Comparing the JSON of both objects covers every member that is saved, without naming each
    // one.
    EXPECT_EQ(loaded->AsJSONObject(), fresh.AsJSONObject());
}

TEST_F(OptionsTest, SinglesAreWidenedToFifteenDigits)
{
    // 0.1f widened to double is 0.10000000149011612, which rounds to 0.100000001490116 at fifteen
    // digits. 123456.7f is exactly 123456.703125 and needs only twelve, so nothing is cut off.
    const struct
    {
        float value;
        const char *text;
    } cases[] = {{0.1f, "0.100000001490116"}, {0.3f, "0.300000011920929"}, {0.5f, "0.5"},
                 {1.0f, "1"},                 {-2.75f, "-2.75"},            {123456.7f, "123456.703125"}};
    for (const auto &c : cases) {
        TAppOption o;
        o.Preview.PreviewScale = c.value;
        // The library prints a double of 1.0 as "1.0", so the expected "1" means that whole values
        // are put into the JSON as integers.
        EXPECT_EQ(o.AsJSONObject()["preview"]["PreviewScale"].dump(), c.text);
        // It reads back as the same float.
        const QString file = GetUserDataDir() + QStringLiteral("/single.bko");
        QDir().mkpath(GetUserDataDir());
        ASSERT_TRUE(o.SaveToFile(file));
        // Exact comparison is right here: nine significant digits are enough to restore a float,
        // and up to fifteen are written.
        EXPECT_EQ(TAppOption::LoadFromFile(file)->Preview.PreviewScale, c.value) << c.text;
    }
}

TEST(OptionTextTest, FloatPairsHoldAtMostFifteenDigits)
{
    // 0.1 + 0.2 is 0.30000000000000004 as a double and becomes 0.3 at fifteen digits.
    // 123456789.123456789 uses nine digits before the point, which leaves six after it: .123457.
    // The small negative value must not switch to exponent form.
    const struct
    {
        double x, y;
        const char *text;
    } cases[] = {{0.1 + 0.2, 1.0 / 3, "(0.3,0.333333333333333)"},
                 {1.5, -2.25, "(1.5,-2.25)"},
                 {100, 0, "(100,0)"},
                 {123456789.123456789, -0.000125, "(123456789.123457,-0.000125)"}};
    for (const auto &c : cases)
        EXPECT_EQ(OptionPairTextF(c.x, c.y), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(OptionsTest, ChangedValuesRoundTrip)
{
    TAppOption o;
    // The quotes and the umlaut have to be escaped in the file and restored on loading.
    o.OpenProjectFilename = QStringLiteral("/home/u/Prototype \"Ä\".bl");
    o.CropSize = QSize(320, 240);
    o.Worker.GridSize = 24;
    o.Worker.RulerMode = rmPercent;
    o.Worker.InteractiveEventType.Push(QStringLiteral("k"), QStringLiteral("v"));
    o.Worker.PropPanelCategoryExpandState.Push(QStringLiteral("cat"), false);
    o.Project.LastOpenPages.append({QStringLiteral("p1"), QStringLiteral("g1")});
    o.Preview.PreviewScale = 0.75f;
    o.Preview.ControllerQuickToolBarPos = QPoint(-5, 12);
    o.AutoFitData.LastPosition = QPointF(1.5, -2.25);
    // Above the signed 32-bit range, so the value survives only if it is written and read as
    // unsigned.
    o.FlowChart.BackgroundColor = 0x80FF0000;
    o.PeltisData.SetLastSelectProjectID(QStringLiteral("team"), QStringLiteral("proj"));
    const QString file = GetUserDataDir() + QStringLiteral("/changed.bko");
    QDir().mkpath(GetUserDataDir());
    ASSERT_TRUE(o.SaveToFile(file));
    const auto back = TAppOption::LoadFromFile(file);
    EXPECT_EQ(back->AsJSONObject(), o.AsJSONObject());
    // A member missing from the JSON of both objects would slip through the comparison above, so
    // some fields are also checked directly.
    EXPECT_EQ(back->OpenProjectFilename, o.OpenProjectFilename);
    EXPECT_EQ(back->Preview.ControllerQuickToolBarPos, QPoint(-5, 12));
    EXPECT_EQ(back->AutoFitData.LastPosition, QPointF(1.5, -2.25));
    EXPECT_FALSE(back->Worker.PropPanelCategoryExpandState.Get(QStringLiteral("cat")));
    // The project is stored per team, so it is asked for with the same team id.
    EXPECT_EQ(back->PeltisData.GetLastSelectProjectID(QStringLiteral("team")), QStringLiteral("proj"));
}

TEST_F(OptionsTest, PartialFilesKeepDefaults)
{
    // Each check receives the options loaded from its text. Two of the cases hold members that
    // loading passes over: ComponentSkinType stays BcWireframe and IsShowShellFrame stays true,
    // although the file says otherwise.
    struct Case
    {
        const char *text;
        std::function<void(const TAppOption &)> check;
    } cases[] = {
        {"{}", [](const TAppOption &o) { EXPECT_EQ(o.AsJSONObject(), TAppOption().AsJSONObject()); }},
        {R"J({"worker":{"GridSize":20}})J",
         [](const TAppOption &o) {
             // The expected object differs from the defaults in one member only, so a group that
             // is given in part must keep its other defaults.
             TAppOption d;
             d.Worker.GridSize = 20;
             EXPECT_EQ(o.AsJSONObject(), d.AsJSONObject());
         }},
        {R"J({"ComponentSkinType":"BcSketch"})J", [](const TAppOption &o) { EXPECT_EQ(o.ComponentSkinType, BcWireframe); }},
        {R"J({"worker":{"IsShowShellFrame":"False"}})J", [](const TAppOption &o) { EXPECT_TRUE(o.Worker.IsShowShellFrame); }},
        {R"J({"worker":{"RulerMode":"rmNoSuchMode","GridSize":"x","IsSnapAlign":17}})J",
         [](const TAppOption &o) {
             EXPECT_EQ(o.Worker.RulerMode, rmPixel); // unknown name: the first value
             // Values of the wrong type are ignored: "x" is not a number, so the default 10 stays,
             // and 17 is not a Boolean, so IsSnapAlign stays true.
             EXPECT_EQ(o.Worker.GridSize, 10);
             EXPECT_TRUE(o.Worker.IsSnapAlign);
         }},
        {R"J({"isshowad":"false","CropSize":"(7, 8)","worker":[1]})J",
         [](const TAppOption &o) {
             // Member names and Boolean texts are matched without regard to case, and a space
             // after the comma of a size is allowed. The array given in place of the worker group
             // is skipped without spoiling the rest.
             EXPECT_FALSE(o.IsShowAD);
             EXPECT_EQ(o.CropSize, QSize(7, 8));
         }},
    };
    const QString file = GetUserDataDir() + QStringLiteral("/partial.bko");
    for (const Case &c : cases) {
        ASSERT_TRUE(WriteFile(file, c.text));
        SCOPED_TRACE(c.text);
        // The loaded object is a temporary that lives until the end of this statement, so a check
        // must not keep a reference to it.
        c.check(*TAppOption::LoadFromFile(file));
    }
}

TEST_F(OptionsTest, RestoreDefaultsKeepsInitialValues)
{
    TAppOption o;
    o.CropSize = QSize(1, 2);
    o.ComponentSkinType = BcSketch;
    o.IsShowAD = false;
    o.LeftPanelExpandWidth = 90;
    o.Worker.GridSize = 33;
    o.Worker.LastLinkAnimateType = AmFade;
    o.Worker.InteractiveCmdName.Push(QStringLiteral("a"), QStringLiteral("b"));
    o.Cloud.NoShowTips.Push(QStringLiteral("p"), QStringLiteral("p"));
    o.Project.IsFirstCreateProject = false;
    o.AutoFitData.MaxTextLength = 5;
    o.AutoFitData.IsCustomPositon = true;
    // Only part of the settings goes back. Width 90 returns to 280 and grid size 33 to 10, while
    // the crop size, the skin type and others stay as set.
    o.RestoreDefaultOption(opRestoreDefault);
    EXPECT_EQ(o.CropSize, QSize(1, 2));
    EXPECT_EQ(o.ComponentSkinType, BcSketch);
    EXPECT_FALSE(o.IsShowAD);
    EXPECT_EQ(o.LeftPanelExpandWidth, 280);
    EXPECT_EQ(o.Worker.GridSize, 10);
    // Kept although GridSize in the same group was reset, so restoring cannot simply replace the
    // whole group with a new one.
    EXPECT_EQ(o.Worker.LastLinkAnimateType, AmFade);
    EXPECT_EQ(o.Worker.InteractiveCmdName.Count(), 1);
    // This list is emptied, unlike InteractiveCmdName above.
    EXPECT_EQ(o.Cloud.NoShowTips.Count(), 0);
    EXPECT_FALSE(o.Project.IsFirstCreateProject);
    EXPECT_EQ(o.AutoFitData.MaxTextLength, 5);
    // Within one group the maximum text length is kept and this flag is reset.
    EXPECT_FALSE(o.AutoFitData.IsCustomPositon);
}

TEST_F(OptionsTest, KeyValueLists)
{
    // The constructor argument is the value returned for names without an entry. Only values that
    // differ from it are stored, so Count() gives the number of exceptions.
    TMapBoolean b(true);
    b.Push(QStringLiteral("x"), false);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_FALSE(b.Get(QStringLiteral("x")));
    b.Push(QStringLiteral("x"), true); // the default: the entry goes
    EXPECT_EQ(b.Count(), 0);
    EXPECT_TRUE(b.Get(QStringLiteral("x")));

    TMapEntity m;
    // The items are filled in directly to get a list with the same key twice.
    m.Items = {{QStringLiteral("k"), QStringLiteral("1")}, {QStringLiteral("K"), QStringLiteral("2")},
               {QStringLiteral("k"), QStringLiteral("3")}};
    // Changes every entry whose key matches exactly, here the first and the third. Keys are
    // case-sensitive, unlike the member names in the options file, so "K" keeps its value.
    m.Push(QStringLiteral("k"), QStringLiteral("9"));
    EXPECT_EQ(m.Items[0].Value, QStringLiteral("9"));
    EXPECT_EQ(m.Items[1].Value, QStringLiteral("2"));
    EXPECT_EQ(m.Items[2].Value, QStringLiteral("9"));
    EXPECT_EQ(m.Get(QStringLiteral("K")), QStringLiteral("2"));
    // An unknown key gives an empty string, not an error.
    EXPECT_EQ(m.Get(QStringLiteral("none")), QString());
}

TEST_F(OptionsTest, DamagedFileIsSetAsideAndDefaultsUsed)
{
    for (const QByteArray &bad : {QByteArray(), QByteArray("{\"worker\":{\"GridSize\":2"), QByteArray("[1,2]"),
                                  QByteArray("\x00\x01garbage", 9)}) {
        QDir(GetUserDataDir()).removeRecursively();
        // Without this, GetAppOption would return the object from the previous round and never
        // look at the new file.
        FreeAppOption();
        ASSERT_TRUE(WriteFile(NewFile(), bad));
        TAppOption *o = GetAppOption();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Worker.GridSize, 10);
        // The damaged file is moved, not copied, so its name stays free until Save() writes a new
        // file further down.
        EXPECT_FALSE(QFileInfo::exists(NewFile()));
        const QStringList aside = SetAside();
        ASSERT_EQ(aside.size(), 1);
        // The bytes are kept unchanged, so the user's old settings can still be recovered by hand.
        EXPECT_EQ(ReadFile(GetUserDataDir() + QLatin1Char('/') + aside.first()), bad);
        ASSERT_TRUE(o->Save());
        EXPECT_TRUE(ReadJson(NewFile()).is_object());
    }
}

TEST_F(OptionsTest, ProcessWideObjectSavesAndReloads)
{
    TAppOption *o = GetAppOption();
    EXPECT_EQ(o, GetAppOption());
    o->Worker.GridSize = 42;
    ASSERT_TRUE(o->Save());
    // The user data folder is private to the user.
    EXPECT_EQ(QFileInfo(GetUserDataDir()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // From here on o points to a freed object and must not be used. The next call builds a new
    // one, so the 42 can only come from the file.
    FreeAppOption();
    EXPECT_EQ(GetAppOption()->Worker.GridSize, 42);
}

TEST_F(OptionsTest, SecretsAreNeverStoredInTheClear)
{
    TAppOption o;
    o.Proxy.ProxyPassword = QStringLiteral("hunter2-Proxy");
    o.Design.LastToken = QStringLiteral("tok-Design-123");
    o.Service.SignSecret = QStringLiteral("sign-Secret-xyz");
    QDir().mkpath(GetUserDataDir());
    const QString file = GetUserDataDir() + QStringLiteral("/secret.bko");
    // The three secrets are encrypted on the way to the file and decrypted on loading, so the
    // fields in memory hold plain text.
    ASSERT_TRUE(o.SaveToFile(file));
    const QByteArray bytes = ReadFile(file);
    for (const char *plain : {"hunter2-Proxy", "tok-Design-123", "sign-Secret-xyz"}) {
        EXPECT_FALSE(bytes.contains(plain)) << plain;
    }
    const auto back = TAppOption::LoadFromFile(file);
    EXPECT_EQ(back->Proxy.ProxyPassword, o.Proxy.ProxyPassword);
    EXPECT_EQ(back->Design.LastToken, o.Design.LastToken);
    EXPECT_EQ(back->Service.SignSecret, o.Service.SignSecret);

    // A value from an older file without the prefix is read as plain text;
    // one that cannot be decrypted reads as empty.
    ASSERT_TRUE(WriteFile(file, R"J({"proxy":{"ProxyPassword":"legacy"},"design":{"LastToken":"enc:00ff"}})J"));
    // "legacy" has no "enc:" in front and is taken as it stands. "enc:00ff" is marked as encrypted
    // but cannot be decrypted, and loading still succeeds for the rest.
    const auto legacy = TAppOption::LoadFromFile(file);
    EXPECT_EQ(legacy->Proxy.ProxyPassword, QStringLiteral("legacy"));
    EXPECT_EQ(legacy->Design.LastToken, QString());
}

TEST_F(OptionsTest, ServiceSettingsHaveDefaults)
{
    TAppOption o;
    EXPECT_FALSE(o.Service.ApiHostMainland.isEmpty());
    EXPECT_FALSE(o.Service.ApiHostInternational.isEmpty());
    EXPECT_FALSE(o.Service.ApiHostJapan.isEmpty());
    // The hosts above come with built-in values, while the secret starts out empty.
    EXPECT_TRUE(o.Service.SignSecret.isEmpty());
}

TEST_F(OptionsTest, AtomicWriteKeepsTheOldFileOnFailure)
{
    const QString dir = GetUserDataDir() + QStringLiteral("/atomic");
    QDir().mkpath(dir + QStringLiteral("/target.json")); // a folder where the file should go
    // The failure is reported through the return value, and the caller has to check it.
    EXPECT_FALSE(WriteFileAtomic(dir + QStringLiteral("/target.json"), "{}"));
    ASSERT_TRUE(WriteFile(dir + QStringLiteral("/ok.json"), "old"));
    ASSERT_TRUE(WriteFileAtomic(dir + QStringLiteral("/ok.json"), "new"));
    EXPECT_EQ(ReadFile(dir + QStringLiteral("/ok.json")), QByteArray("new"));
    // The folder target.json is not listed because of the files filter, so a temporary file left
    // by either write would show up as an extra name.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("ok.json")}); // no leftovers
}

// ------------------------------------------------------------------ migration

TEST_F(OptionsTest, MigrationCopiesOnlyWhatExists)
{
    ASSERT_TRUE(WriteFile(OldFile(), R"J({"app":{"isShowRuler":true}})J"));
    ASSERT_TRUE(NeedMigrateOptions());
    ASSERT_TRUE(MigrateOptions());
    // The comparison is exact: the migration adds neither defaults nor a version. The setting
    // moves from app to worker, gets its new spelling, and true becomes "True".
    EXPECT_EQ(ReadJson(NewFile()), json::parse(R"J({"worker":{"IsShowRuler":"True"}})J"));
    EXPECT_EQ(ReadFile(OldFile()), QByteArray(R"J({"app":{"isShowRuler":true}})J")); // untouched
}

TEST_F(OptionsTest, MigrationConvertsIntegersToNames)
{
    // The first three fields describe the old file, the other three where the value belongs in the
    // new one. Numbers past the end take the last name: rulerMode 7 gives rmPercent, as 1 does,
    // and ShellDrawMode 5 gives SmNone, as 2 does. Loading an unknown name falls back to the first
    // value instead.
    struct Case
    {
        const char *section;
        const char *member;
        int value;
        const char *group;
        const char *newMember;
        const char *expected;
    } cases[] = {
        {"pageworker", "rulerMode", 1, "worker", "RulerMode", "rmPercent"},
        {"pageworker", "rulerMode", 0, "worker", "RulerMode", "rmPixel"},
        {"pageworker", "rulerMode", 7, "worker", "RulerMode", "rmPercent"},
        {"preview", "ShellDrawMode", 1, "preview", "PreviewShellDrawMode", "SmWireframe"},
        {"preview", "ShellDrawMode", 2, "preview", "PreviewShellDrawMode", "SmNone"},
        {"preview", "ShellDrawMode", 5, "preview", "PreviewShellDrawMode", "SmNone"},
        {"preview", "shellOS", 0, "preview", "PreviewShellOS", "SoIOS"},
        {"app", "ExportProjectTreeScope", 3, "export", "TreeExportScope", "esWhole"},
    };
    for (const Case &c : cases) {
        // The migration merges into an existing new file, so results of the previous case have to
        // go first.
        QDir(GetUserDataDir()).removeRecursively();
        json old;
        // Indexing an empty JSON value creates the section and the member on the way.
        old[c.section][c.member] = c.value;
        ASSERT_TRUE(WriteFile(OldFile(), QByteArray::fromStdString(old.dump())));
        ASSERT_TRUE(MigrateOptions());
        EXPECT_EQ(ReadJson(NewFile())[c.group][c.newMember], c.expected) << c.member << "=" << c.value;
    }
}

TEST_F(OptionsTest, MigrationOfPointsSizesAndCase)
{
    // The old section and member names are written in mixed case on purpose, since the lookup must
    // ignore it. The x and y positions are separate numbers here and have to be joined into one
    // point.
    ASSERT_TRUE(WriteFile(OldFile(), R"J({"APP":{"previewcontrollerquicktoolbarposx":15,"PreviewControllerQuickToolbarPosY":-4,
        "openFilename":"/p/a.bl","proxyType":"PtHttpProxy"},
        "crop":{"size":{"width":64,"height":48}},
        "project":{"export":{"zoomScale":2},"exportHtml":{"BackgroundColor":4278190080}}})J"));
    // The new file already exists but has no version, so it is updated in place: "(1,1)" is
    // replaced and the unknown member "keep" survives.
    ASSERT_TRUE(WriteFile(NewFile(), R"J({"preview":{"controllerquicktoolbarpos":"(1,1)"},"keep":1})J"));
    ASSERT_TRUE(MigrateOptions());
    const json j = ReadJson(NewFile());
    // Adding the usual spelling beside the existing one would leave two members that loading,
    // which ignores case, could not tell apart.
    EXPECT_EQ(j["preview"]["controllerquicktoolbarpos"], "(15,-4)"); // existing spelling kept
    EXPECT_EQ(j["keep"], 1);
    // Width and height from the nested crop section become a single text at the root.
    EXPECT_EQ(j["CropSize"], "(64,48)");
    EXPECT_EQ(j["OpenProjectFilename"], "/p/a.bl");
    EXPECT_EQ(j["proxy"]["ProxyType"], "PtHttpProxy");
    EXPECT_EQ(j["export"]["PicZoomScale"], 2);
    EXPECT_EQ(j["export"]["HtmlBackgroundColor"], 4278190080u);
}

TEST_F(OptionsTest, MigratedProxyPasswordIsEncrypted)
{
    // proxyPassord is the name under which the migration looks for the password in the old file,
    // so it must stay spelt this way.
    ASSERT_TRUE(WriteFile(OldFile(), R"J({"app":{"proxyPassord":"p@ss-Old"}})J"));
    TAppOption *o = GetAppOption();
    EXPECT_EQ(o->Proxy.ProxyPassword, QStringLiteral("p@ss-Old"));
    // The test never calls Save(), so the new file was written while GetAppOption() migrated the
    // settings, and the password has to be encrypted by then.
    EXPECT_FALSE(ReadFile(NewFile()).contains("p@ss-Old"));
}

// The migration runs once: the migrated file is saved with its version right
// away, so a later start does not copy the old settings over newer ones.
TEST_F(OptionsTest, MigrationRunsOnlyOnce)
{
    ASSERT_TRUE(WriteFile(OldFile(), R"J({"pageworker":{"gridSize":15},"update":{}})J"));
    TAppOption *o = GetAppOption();
    EXPECT_EQ(o->Worker.GridSize, 15);
    EXPECT_TRUE(o->Update.IsCheckUpdate); // absent in the old file: the default
    // The saved file now carries a version, which is what stops a second migration.
    EXPECT_FALSE(NeedMigrateOptions());
    // Differs from the 15 in the old file, so a repeated migration would be visible in the last
    // check.
    o->Worker.GridSize = 30;
    ASSERT_TRUE(o->Save());
    FreeAppOption();
    EXPECT_EQ(GetAppOption()->Worker.GridSize, 30);
}

TEST_F(OptionsTest, MigrationCheck)
{
    EXPECT_TRUE(NeedMigrateOptions()); // no new file
    EXPECT_FALSE(MigrateOptions());    // no old file: nothing happens
    EXPECT_FALSE(QFileInfo::exists(NewFile()));
    // Migration is needed unless the file has a version that is a non-empty string; its content
    // does not matter and the member name ignores case. The number 1 and an empty string count as
    // no version. Text that is not JSON needs none either, since loading sets such a file aside as
    // damaged.
    struct Case
    {
        const char *text;
        bool need;
    } cases[] = {{R"J({"Version":"1.0"})J", false}, {R"J({"version":"2"})J", false}, {R"J({"Version":""})J", true},
                 {R"J({"Version":1})J", true},      {"{}", true},                    {"not json", false}};
    for (const Case &c : cases) {
        ASSERT_TRUE(WriteFile(NewFile(), c.text));
        EXPECT_EQ(NeedMigrateOptions(), c.need) << c.text;
    }
    // A versioned file is never migrated again, even with the old file present.
    ASSERT_TRUE(WriteFile(OldFile(), R"J({"pageworker":{"gridSize":15}})J"));
    ASSERT_TRUE(WriteFile(NewFile(), R"J({"Version":"1.0","worker":{"GridSize":12}})J"));
    // The result is 12 from the new file and not 15 from the old one.
    EXPECT_EQ(GetAppOption()->Worker.GridSize, 12);
}

TEST_F(OptionsTest, AutoFitResourceFolder)
{
    // The path follows the user data folder, so moving that folder moves the resources with it.
    EXPECT_EQ(GetCurrentAutoFitResourceDir(), GetUserDataDir() + QStringLiteral("/autoFitResource2"));
}

// ------------------------------------------------------------------ run-time options

TEST(RuntimeOptionsTest, NamesIgnoreCaseAndAbsentNamesAreUnassigned)
{
    // The run-time options are static and shared by the process, so the test clears them here and
    // again at the end to stay independent of the order of the tests.
    TAppRuntimeOptions::Clear();
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
    // An absent name gives an invalid variant, which separates "not set" from "set to false";
    // IsTrue returns false for both.
    EXPECT_FALSE(TAppRuntimeOptions::GetProperties(QStringLiteral("isFreezedWorker")).isValid());
    TAppRuntimeOptions::SetProperties(QStringLiteral("ISFREEZEDWORKER"), true);
    EXPECT_TRUE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
    // Replaces the value stored under the upper-case spelling instead of adding a second entry, as
    // the lookup with a third spelling shows.
    TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), false);
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("IsFreezedWorker")));
    TAppRuntimeOptions::SetProperties(QStringLiteral("previewAppOS"), 1);
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("previewAppOS"))); // 1 is not the Boolean true
    // The value keeps the type it was stored with: it can still be read as the integer 1, though
    // IsTrue does not accept it.
    EXPECT_EQ(TAppRuntimeOptions::GetProperties(QStringLiteral("PREVIEWAPPOS")).toInt(), 1);
    EXPECT_EQ(TAppRuntimeOptions::AsJSON(), QStringLiteral("{}")); // the class's own JSON, none of the bag
    TAppRuntimeOptions::Clear();
}

} // namespace
