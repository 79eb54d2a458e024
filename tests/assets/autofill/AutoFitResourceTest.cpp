// The auto-fill pack: the archive the build writes, its categories in the
// three text languages, the date formatter, the filler text, the value
// builders (distinct values that end, pictures dealt in rounds) and packs
// that lack what a request needs.
#include "assets/autofill/UAutoFitManager.h"
#include "assets/autofill/UAutoFitResource.h"
#include "pcommon/language/UBrimLanguage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brim::test;

namespace {

// The pack of the singleton, written by each test into the private user data folder.
class AutoFitPackFixture : public ::testing::Test
{
protected:
    // Leaves an empty folder and does not reload the categories, so a test that needs a pack has
    // to call UsePack or UseBuiltPack before it asks for anything.
    void SetUp() override
    {
        EnsureInterfaceTexts();
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        // A fixed seed makes the random draws repeat, so a failure can be reproduced.
        AutoFitRandom().seed(7);
        Folder = TAutoFitCategorys::I().ResourceFolder();
        QDir(Folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Folder));
    }
    void TearDown() override
    {
        QDir(Folder).removeRecursively();
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
        // Reloading after the folder is gone empties the singleton, so no later test sees this
        // pack.
        TAutoFitCategorys::I().Reload();
    }
    // Replaces only resource.cfg and reads it under the current language. Pictures already in the
    // folder stay, and a test may call this several times to go from one pack to the next.
    void UsePack(const QByteArray &AJson)
    {
        ASSERT_TRUE(WriteFile(QDir(Folder).filePath(QStringLiteral("resource.cfg")), AJson));
        TAutoFitCategorys::I().Reload();
    }
    // Unlike UsePack this clears the whole folder first, so files of a handmade pack cannot mix
    // with the built one.
    void UseBuiltPack()
    {
        QDir(Folder).removeRecursively();
        ASSERT_EQ(TAutoFitManager::ExtractResource(TAutoFitManager::ArchiveFileName(), Folder),
                  TAutoFitExtractResult::Extracted);
        TAutoFitCategorys::I().Reload();
    }
    // Writes a real 4 by 4 picture below image/ in the folder of the kind. It is called after
    // UsePack with no further Reload, and the pictures are still found, because they are looked up
    // in the folder and not when the categories load.
    void AddPicture(const QString &AKind, const QString &AName)
    {
        const QString dir = QDir(Folder).filePath(QStringLiteral("image/") + AKind);
        ASSERT_TRUE(QDir().mkpath(dir));
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(QDir(dir).filePath(AName), "PNG"));
    }
    // AInfo depends on the kind: a gender number for names, a format string for dates, and nothing
    // for e-mail and filler text. The text lengths keep their defaults.
    static TAutoFitParams Text(TAutoFitTextDataType AKind, const QVariant &AInfo = {})
    {
        TAutoFitParams p;
        p.FitType = ftText;
        p.StringDataType = AKind;
        p.AdditionalInfo = AInfo;
        return p;
    }

    QString Folder;
};

// Adds nothing to the fixture; it gives the tests below their suite name.
class AutoFitPackTest : public AutoFitPackFixture
{
};

TEST_F(AutoFitPackTest, BuiltArchiveLoadsInEveryTextLanguage)
{
    ASSERT_TRUE(QFileInfo(TAutoFitManager::ArchiveFileName()).isFile()) << "the build writes dat/autoFitResource.zip";
    UseBuiltPack();
    // A pack built with another version number needs this figure changed with it.
    EXPECT_EQ(ReadAutoFitConfigVersion(QDir(Folder).filePath(QStringLiteral("resource.cfg"))), 5);
    struct Case
    {
        const char *Lang;
        const char *TextTab;
        const char *ImageTab;
        const char *Male;
    };
    const Case cases[] = {{"en-US", "Text", "Picture", "Male"},
                          {"zh-CN", "文本", "图片", "男"},
                          {"ja-JP", "テキスト", "画像", "男性"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Lang);
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QLatin1String(c.Lang)));
        // The titles are read for the current language, so each round reloads after the switch.
        // Pointers to categories are fetched anew after that and not carried from one language to
        // the next.
        TAutoFitCategorys::I().Reload();
        TAutoFitCategorys &cats = TAutoFitCategorys::I();
        ASSERT_EQ(cats.GetCount(), 2);
        EXPECT_EQ(cats.TextCategory()->Title(), QString::fromUtf8(c.TextTab));
        EXPECT_EQ(cats.ImageCategory()->Title(), QString::fromUtf8(c.ImageTab));
        // All four text kinds, in the file's order.
        ASSERT_EQ(cats.TextCategory()->Items().size(), 4u);
        TStringResourceChildCategory *people = cats.TextCategory()->GetItem(dtPeopleName);
        ASSERT_NE(people, nullptr);
        EXPECT_EQ(people->GetItem(int(ptMale))->Title(), QString::fromUtf8(c.Male));
        for (int g : {int(ptMale), int(ptFamale)}) {
            // Info holds the names as one comma-separated string, so the number of parts is the
            // number of names.
            EXPECT_GE(people->GetItem(g)->Info().split(QLatin1Char(',')).size(), 20);
        }
        // Every picture kind has pictures, in the order of the file.
        const QList<TImageResourceChildCategory *> kinds = cats.ImageCategory()->Kinds();
        ASSERT_GE(kinds.size(), 4);
        EXPECT_EQ(kinds.first()->Category(), QStringLiteral("avatar"));
        TAutoFitImageResourceBuilder images;
        for (TImageResourceChildCategory *k : kinds) {
            EXPECT_FALSE(k->Title().isEmpty());
            EXPECT_GE(images.Candidates(k->Category()).size(), 4) << k->Category().toStdString();
        }
        // The avatars include their "_e" variants.
        EXPECT_TRUE(images.Candidates(QStringLiteral("avatar")).join(QLatin1Char('|')).contains(QLatin1String("avatar_e/")));
        // Addresses only on reserved example domains.
        TAutoFitStringResourceBuilder b;
        for (const QString &mail : b.GetResources(Text(dtEmail), 20)) {
            EXPECT_TRUE(mail.contains(QLatin1String("@example.")) || mail.contains(QLatin1String(".example."))) << mail.toStdString();
        }
    }
}

TEST_F(AutoFitPackTest, CategoryFileCases)
{
    // Only pictures: one category, no text.
    UsePack(R"({"version":5,"categorys":{"ftImage":{"title":{"en":"Pics"},"items":{"b":{"title":"B"},"a":{"title":"A"}}}}})");
    EXPECT_EQ(TAutoFitCategorys::I().GetCount(), 1);
    // A type that the file leaves out gives a null pointer, not an empty category, so callers have
    // to check for it.
    EXPECT_EQ(TAutoFitCategorys::I().GetResourceCfg(ftText), nullptr);
    const QList<TImageResourceChildCategory *> kinds = TAutoFitCategorys::I().ImageCategory()->Kinds();
    ASSERT_EQ(kinds.size(), 2);
    // The file names "b" before "a". Reading it through QJsonObject, which sorts its keys, would
    // put "a" first.
    EXPECT_EQ(kinds[0]->Category(), QStringLiteral("b")) << "kinds keep the file's order";

    // A plain-string entry is the same in every language; any other people key counts as male.
    UsePack(R"({"version":5,"categorys":{"ftText":{"title":{"en":"T","zh":"文"},"items":{
        "dtPeopleName":{"title":"N","items":{"someone":{"title":{"en":"M"},"items":{"en":"Al","zh":"阿"}},"ptFamale":"Bea"}}}}}})");
    for (const char *lang : {"en-US", "zh-CN"}) {
        // The file is written once and only read again for each language. "zh-CN" has to find the
        // key "zh", so the region part does not count.
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QLatin1String(lang)));
        TAutoFitCategorys::I().Reload();
        TStringResourceChildCategory *people = TAutoFitCategorys::I().TextCategory()->GetItem(dtPeopleName);
        ASSERT_NE(people, nullptr);
        // "Bea" is a plain string with no language keys, so it has to come back unchanged in both
        // rounds.
        EXPECT_EQ(people->GetItem(int(ptFamale))->Info(), QStringLiteral("Bea"));
        EXPECT_EQ(people->GetItem(int(ptMale))->Info(),
                  QString::fromUtf8(QByteArray(lang) == "en-US" ? "Al" : "阿"));
    }

    // A damaged file leaves nothing and version 0.
    UsePack("{\"version\":5,\"categorys\":{");
    // The pack before this one had a category, so 0 shows that a failed read clears the old state.
    // The version drops to 0 as well, although "version":5 can still be seen in the broken text.
    EXPECT_EQ(TAutoFitCategorys::I().GetCount(), 0);
    EXPECT_EQ(TAutoFitCategorys::I().Version(), 0);
}

TEST_F(AutoFitPackTest, DateFormatter)
{
    const QDateTime monday(QDate(2020, 5, 18), QTime(9, 7, 5));
    struct Case
    {
        const char *Lang;
        const char *Format;
        QString Expected;
    };
    // The expected texts that depend on the system's locale are asked from Qt instead of being
    // written down, so the test holds on machines with other date forms.
    const QLocale locale;
    // In Chinese and Japanese N, S, R and X give year, month, day and weekday in Chinese numerals.
    // The year is read digit by digit, 2020 as 二〇二〇, but the day as a number, 18 as 十八. In English
    // the same letters have no such meaning and the format goes to QLocale as it is.
    const Case cases[] = {
        {"ja-JP", "NSRX", QString::fromUtf8("二〇二〇年五月十八日月曜日")},
        {"zh-CN", "NSR", QString::fromUtf8("二〇二〇年五月十八日")},
        {"zh-TW", "NS", QString::fromUtf8("二〇二〇年五月")},
        {"en-US", "NSRX", locale.toString(monday, QStringLiteral("NSRX"))},
        {"en-US", "yyyy-MM-dd", QStringLiteral("2020-05-18")},
        {"en-US", "hh:mm", QStringLiteral("09:07")},
        {"ja-JP", "yyyy-MM-dd", QStringLiteral("2020-05-18")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Lang) + " " + c.Format);
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QLatin1String(c.Lang)));
        EXPECT_EQ(FormatAutoFitDate(QLatin1String(c.Format), monday), c.Expected);
    }
    // A date and a time together: the system's short date with the time.
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
    // The date part of the format is not followed here: the locale's short date replaces
    // "2020-05-18". Of the time only the minutes are checked, because the way the hour is written
    // depends on the locale as well.
    const QString both = FormatAutoFitDate(QStringLiteral("yyyy-MM-dd hh:mm"), monday);
    EXPECT_TRUE(both.startsWith(locale.toString(monday.date(), QLocale::ShortFormat))) << both.toStdString();
    EXPECT_TRUE(both.contains(QLatin1String("07"))) << both.toStdString();
}

TEST_F(AutoFitPackTest, FillerTextLengths)
{
    // Pins the length of the letter table. strlen counts bytes, so a character outside ASCII would
    // count more than once.
    ASSERT_EQ(strlen(UAutoFitFiller::KLetters), 570u);
    struct Case
    {
        int Min, Max;
        bool Multi;
    };
    // Besides ordinary ranges these hold the shortest text (1 to 1), bounds given the wrong way
    // round (30, 10) and a range of a single length (100 to 100).
    const Case cases[] = {{10, 30, false}, {1, 5, false}, {1, 1, false}, {30, 10, false},
                          {50, 200, true}, {100, 100, true}, {1, 512, true}, {200, 400, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max << (c.Multi ? " multi" : ""));
        // MakeText gets the bounds as they stand in the table and has to order them itself. For
        // (30, 10) the result is checked against 10 and 30.
        const int lo = std::min(c.Min, c.Max), hi = std::max(c.Min, c.Max);
        // The text is random, so one good result proves little; each range is drawn 150 times.
        for (int i = 0; i < 150; ++i) {
            const QString s = UAutoFitFiller::MakeText(c.Min, c.Max, c.Multi);
            // This also guards front() below, which must not be called on an empty string.
            ASSERT_FALSE(s.isEmpty());
            ASSERT_LE(s.size(), hi);
            ASSERT_FALSE(s.front().isSpace()) << s.toStdString();
            // The lower bound is checked for several paragraphs only. Text on one line may come
            // out shorter than its minimum.
            if (c.Multi) {
                ASSERT_GE(s.size(), lo) << s.toStdString();
            }
        }
    }
    // Several paragraphs: each after the first starts with its four-blank indent.
    const QRegularExpression nextParagraph(QStringLiteral("[?;,.!]    \\S"));
    // A text can turn out to have one paragraph, so up to 50 are drawn and the first match ends
    // the loop. The pattern wants an end mark, exactly four blanks and then a letter or sign:
    // "end.    Next" matches, five blanks do not.
    bool sawIndent = false;
    for (int i = 0; i < 50 && !sawIndent; ++i)
        sawIndent = UAutoFitFiller::MakeText(300, 500, true).contains(nextParagraph);
    EXPECT_TRUE(sawIndent);
    const QString paragraphs = UAutoFitFiller::Paragraphs(400);
    // Trimmed first, because the indent in front is not counted towards the 400.
    EXPECT_LE(paragraphs.trimmed().size(), 400);
    // A paragraph is trimmed and indented, or empty.
    for (int i = 0; i < 50; ++i) {
        const QString p = UAutoFitFiller::Paragraph(-1);
        // An empty paragraph is a valid result, and back() needs at least one character.
        if (!p.isEmpty()) {
            EXPECT_TRUE(p.startsWith(QLatin1String("    ")));
            EXPECT_FALSE(p.back().isSpace());
        }
    }
}

TEST_F(AutoFitPackTest, DistinctValuesEndWhenThePackHasTooFew)
{
    UsePack(R"({"version":5,"categorys":{"ftText":{"title":"T","items":{
        "dtPeopleName":{"title":"N","items":{"ptMale":{"title":"M","items":"Al,Bo,Cy"},"ptFamale":{"title":"F","items":"Di"}}},
        "dtEmail":{"title":"E","items":{"names":"Ann,Ben","domain":"%d%n%s@example.org"}}}}}})");
    TAutoFitStringResourceBuilder b;
    // Five values are wanted and the pack has three names. The full number still comes back, with
    // every name in it and two repeats, so the search for an unused name has to give up at some
    // point and not loop for ever.
    const QStringList males = b.GetResources(Text(dtPeopleName, int(ptMale)), 5);
    ASSERT_EQ(males.size(), 5);
    EXPECT_EQ(QSet<QString>(males.begin(), males.end()), (QSet<QString>{"Al", "Bo", "Cy"}));
    // ptBoth draws from both lists together: three males and one female are just enough for four
    // different names.
    const QStringList both = b.GetResources(Text(dtPeopleName, int(ptBoth)), 4);
    EXPECT_EQ(QSet<QString>(both.begin(), both.end()), (QSet<QString>{"Al", "Bo", "Cy", "Di"}));
    // The one "%s" is replaced literally, other "%" stay as they are; names go lower case.
    const QStringList mails = b.GetResources(Text(dtEmail), 2);
    EXPECT_EQ(QSet<QString>(mails.begin(), mails.end()),
              (QSet<QString>{"%d%nann@example.org", "%d%nben@example.org"}));
}

TEST_F(AutoFitPackTest, TwentyAddressesFromTheBuiltPackDiffer)
{
    UseBuiltPack();
    TAutoFitStringResourceBuilder b;
    const QStringList mails = b.GetResources(Text(dtEmail), 20);
    ASSERT_EQ(mails.size(), 20);
    EXPECT_EQ(QSet<QString>(mails.begin(), mails.end()).size(), 20);
    const QString date = b.GetResource(Text(dtDates, QStringLiteral("yyyy-MM-dd")));
    // Reading the text back with the same format proves that the format was followed.
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(d.isValid()) << date.toStdString();
    EXPECT_LE(d, QDate::currentDate());
    // Together with the line above this keeps a random date between today and a day less than
    // eleven years back.
    EXPECT_GT(d, QDate::currentDate().addYears(-11));
}

TEST_F(AutoFitPackTest, PicturesAreDealtInRounds)
{
    UsePack(R"({"version":5,"categorys":{"ftImage":{"title":"P","items":{"kind":{"title":"K"}}}}})");
    for (const char *n : {"a.png", "b.png", "c.png"})
        AddPicture(QStringLiteral("kind"), QLatin1String(n));
    // The pack does not list "kind_e". Its two pictures count towards "kind", which makes 3 + 2 =
    // 5 candidates.
    for (const char *n : {"d.png", "e.png"})
        AddPicture(QStringLiteral("kind_e"), QLatin1String(n));
    // Not pictures: another file type and a link.
    ASSERT_TRUE(WriteFile(QDir(Folder).filePath(QStringLiteral("image/kind/notes.txt")), "x"));
    // Following the link would offer a.png twice and make six candidates.
    ASSERT_TRUE(QFile::link(QDir(Folder).filePath(QStringLiteral("image/kind/a.png")),
                            QDir(Folder).filePath(QStringLiteral("image/kind/link.png"))));
    TAutoFitImageResourceBuilder b;
    TAutoFitParams p;
    p.FitType = ftImage;
    p.ImageCategory = QStringLiteral("kind");
    ASSERT_EQ(b.Candidates(p.ImageCategory).size(), 5);
    for (int round = 0; round < 20; ++round) {
        const QStringList ten = b.GetResources(p, 10);
        ASSERT_EQ(ten.size(), 10);
        // Each picture is dealt once before any comes again, so ten requests over five pictures
        // are two full rounds. Independent random picks would soon repeat a picture within the
        // first five.
        const QStringList first = ten.mid(0, 5), second = ten.mid(5);
        EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 5);
        EXPECT_EQ(QSet<QString>(second.begin(), second.end()).size(), 5);
    }
    EXPECT_TRUE(b.GetResource(p).endsWith(QLatin1String(".png")));
    // A kind naming a path outside the picture folder, or a missing kind, gives nothing.
    for (const char *bad : {"..", "../kind", "kind/../kind", "missing", ""}) {
        // "kind/../kind" leads back to a folder that exists, so it has to be refused for the way
        // it is written and not because nothing is found there.
        p.ImageCategory = QLatin1String(bad);
        EXPECT_TRUE(b.GetResources(p, 3).isEmpty()) << bad;
        EXPECT_TRUE(b.GetResource(p).isEmpty()) << bad;
    }
    // A number that is no fit type raises an error; no builder and no null pointer comes back.
    EXPECT_THROW(CreateAutoFitBuilder(TAutoFitType(7)), EBrimError);
}

TEST_F(AutoFitPackTest, RequestsThePackCannotServeGiveNothing)
{
    // No dates, no e-mail domain with "%s", a people list without females.
    UsePack(R"({"version":5,"categorys":{"ftText":{"title":"T","items":{
        "dtPeopleName":{"title":"N","items":{"ptMale":{"title":"M","items":"Al"}}},
        "dtEmail":{"title":"E","items":{"names":"ann","domain":"example.org"}}}}}})");
    TAutoFitStringResourceBuilder b;
    struct Case
    {
        TAutoFitParams Params;
        const char *Why;
    };
    // Each request fails for a reason of its own. The last has a gender that is not a number, and
    // "example.org" lacks the "%s" where the name would go.
    const Case cases[] = {{Text(dtDates, QStringLiteral("yyyy")), "no dates kind"},
                          {Text(dtEmail), "no address template"},
                          {Text(dtPeopleName, int(ptFamale)), "no female list"},
                          {Text(dtText), "no text kind"},
                          {Text(dtPeopleName, QStringLiteral("x")), "no gender"}};
    for (const Case &c : cases) {
        EXPECT_FALSE(TAutoFitStringResourceBuilder::CanServe(c.Params)) << c.Why;
        // A single request answers with a null string, which is stricter than an empty one, while
        // a request for several answers with an empty list.
        EXPECT_TRUE(b.GetResource(c.Params).isNull()) << c.Why;
        EXPECT_TRUE(b.GetResources(c.Params, 3).isEmpty()) << c.Why;
    }
    // For both genders one list is enough. The missing female list, which fails the request above,
    // does no harm here.
    EXPECT_EQ(b.GetResource(Text(dtPeopleName, int(ptBoth))), QStringLiteral("Al"));
    // Without any pack nothing is served either.
    QDir(Folder).removeRecursively();
    TAutoFitCategorys::I().Reload();
    EXPECT_EQ(TAutoFitCategorys::I().GetCount(), 0);
    // The builder was made while a pack was loaded, yet it answers from the categories as they are
    // now and keeps no names of its own.
    EXPECT_TRUE(b.GetResource(Text(dtPeopleName, int(ptMale))).isNull());
}

} // namespace
