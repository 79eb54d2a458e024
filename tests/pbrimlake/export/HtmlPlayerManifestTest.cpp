// The player's part of the HTML package: the pictures of the components of
// the player fixture and the manifest that places them.
#include "preview/PreviewFixture.h"

#include "pbrimlake/export/UExportHtmlPlayer.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString PlayerFirstPage = QStringLiteral("5B1C0E7A-1D2E-4F30-9A41-000000000001");

QString PlayerFixturePath()
{
    return QStringLiteral(BRIM_TESTS_DIR) + QStringLiteral("/pbrimlake/export/fixtures/player.bl");
}

class HtmlPlayerManifestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previewfixture::EnsurePreviewServices();
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    }
    void TearDown() override { TProjectManagerFactory::ReleaseInstance(); }

    void BuildFixture(const QString &AFixture = PlayerFixturePath(), const QString &AFirstPage = PlayerFirstPage)
    {
        const QByteArray project = ReadProjectFile(AFixture);
        const THtmlPlayerMembers members = THtmlPlayerExport::BuildFromProject(project, QStringLiteral("player"));
        for (const auto &m : members)
            Members.insert(m.first, m.second);
        const QByteArray script = Members.value(QStringLiteral("app/manifest.js"));
        ASSERT_TRUE(script.startsWith("window.brimPlayerData=")) << script.left(80).constData();
        ASSERT_TRUE(script.endsWith(";\n"));
        const QByteArray json = script.mid(22, script.size() - 22 - 2);
        QJsonParseError error;
        Manifest = QJsonDocument::fromJson(json, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        for (const QJsonValue &v : Manifest[QStringLiteral("pages")][AFirstPage][QStringLiteral("coms")].toArray())
            Coms.insert(v[QStringLiteral("id")].toString(), v.toObject());
        // A debugging aid: the members as files.
        const QString dump = qEnvironmentVariable("BRIM_DUMP_PLAYER_MEMBERS");
        if (!dump.isEmpty())
            for (auto it = Members.cbegin(); it != Members.cend(); ++it) {
                QDir().mkpath(QFileInfo(dump + QLatin1Char('/') + it.key()).path());
                QFile f(dump + QLatin1Char('/') + it.key());
                if (f.open(QIODevice::WriteOnly))
                    f.write(it.value());
            }
    }
    QImage Picture(const QString &AName) const { return QImage::fromData(Members.value(AName), "PNG"); }

    QHash<QString, QByteArray> Members;
    QJsonObject Manifest;
    QHash<QString, QJsonObject> Coms;
};

TEST_F(HtmlPlayerManifestTest, EveryComponentHasItsPictureAndPlace)
{
    BuildFixture();
    const QJsonObject pages = Manifest[QStringLiteral("pages")].toObject();
    ASSERT_EQ(pages.size(), 3);
    const QJsonObject first = pages[PlayerFirstPage].toObject();
    EXPECT_EQ(first[QStringLiteral("w")].toDouble(), 375);
    EXPECT_EQ(first[QStringLiteral("h")].toDouble(), 667);
    const QRegularExpression safe(QStringLiteral("^app/img/[A-Za-z0-9_-]+/[A-Za-z0-9_-]+\\.png$"));
    for (auto it = Members.cbegin(); it != Members.cend(); ++it)
        if (it.key() != QLatin1String("app/manifest.js")) {
            EXPECT_TRUE(safe.match(it.key()).hasMatch()) << it.key().toStdString();
        }
    // Geometry, nesting and pictures.
    const QJsonObject mover = Coms.value(QStringLiteral("MOVER"));
    EXPECT_EQ(mover[QStringLiteral("x")].toDouble(), 100);
    EXPECT_EQ(mover[QStringLiteral("y")].toDouble(), 80);
    EXPECT_EQ(mover[QStringLiteral("w")].toDouble(), 60);
    const QImage moverPic = Picture(mover[QStringLiteral("img")].toString());
    ASSERT_FALSE(moverPic.isNull());
    EXPECT_EQ(moverPic.pixelColor(moverPic.width() / 2, moverPic.height() / 2).rgba(), 4279592384u);
    EXPECT_EQ(Coms.value(QStringLiteral("DEEP"))[QStringLiteral("p")].toString(), QStringLiteral("SVC"));
    EXPECT_EQ(Coms.value(QStringLiteral("SVC"))[QStringLiteral("p")].toString(), QStringLiteral("SV"));
    EXPECT_EQ(Coms.value(QStringLiteral("SV"))[QStringLiteral("kind")].toString(), QStringLiteral("scroll"));
    EXPECT_GE(Coms.value(QStringLiteral("SV"))[QStringLiteral("ch")].toDouble(), 280);
    // The stack panel's items in order, the last one added selected.
    const QJsonObject stack = Coms.value(QStringLiteral("STACK"));
    EXPECT_EQ(stack[QStringLiteral("kind")].toString(), QStringLiteral("content"));
    EXPECT_EQ(stack[QStringLiteral("items")].toArray(), (QJsonArray{QStringLiteral("ITEMA"), QStringLiteral("ITEMB")}));
    EXPECT_EQ(stack[QStringLiteral("sel")].toInt(), 1);
    // The hover panel starts closed and has no picture of its own.
    const QJsonObject hover = Coms.value(QStringLiteral("HP"));
    EXPECT_EQ(hover[QStringLiteral("kind")].toString(), QStringLiteral("hover"));
    EXPECT_FALSE(hover[QStringLiteral("show")].toBool());
    EXPECT_FALSE(hover.contains(QStringLiteral("img")));
}

TEST_F(HtmlPlayerManifestTest, ContainersAreDrawnWithoutTheirChildren)
{
    BuildFixture();
    // The scroll view's content holds a dark shape; the view's own picture
    // and its content panel's show none of it.
    for (const char *id : {"SV", "SVC"}) {
        const QImage pic = Picture(Coms.value(QString::fromLatin1(id))[QStringLiteral("img")].toString());
        ASSERT_FALSE(pic.isNull()) << id;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x) {
                ASSERT_NE(pic.pixel(x, y), 4279592384u) << id << " at " << x << "," << y;
            }
    }
    const QImage deep = Picture(Coms.value(QStringLiteral("DEEP"))[QStringLiteral("img")].toString());
    ASSERT_FALSE(deep.isNull());
    EXPECT_EQ(deep.pixel(deep.width() / 2, deep.height() / 2), 4279592384u);
}

TEST_F(HtmlPlayerManifestTest, CommandsGetTheirLooks)
{
    BuildFixture();
    // Set Color: the look in the new colour.
    const QJsonObject paint = Coms.value(QStringLiteral("PAINT"));
    const QString red = paint[QStringLiteral("looks")][QStringLiteral("color=4294901760")].toString();
    ASSERT_FALSE(red.isEmpty());
    const QImage redPic = Picture(red);
    EXPECT_EQ(redPic.pixel(redPic.width() / 2, redPic.height() / 2), 0xFFFF0000u);
    const QImage before = Picture(paint[QStringLiteral("img")].toString());
    EXPECT_EQ(before.pixel(before.width() / 2, before.height() / 2), 4281236786u);
    // Set Text: the look with the new text.
    const QJsonObject text = Coms.value(QStringLiteral("TXT"));
    EXPECT_EQ(text[QStringLiteral("text")].toString(), QStringLiteral("Hello"));
    const QString bye = text[QStringLiteral("looks")][QStringLiteral("text=Bye <b>now</b>")].toString();
    ASSERT_FALSE(bye.isEmpty());
    EXPECT_NE(Members.value(bye), Members.value(text[QStringLiteral("img")].toString()));
    // A text input shows its text as the preview draws it until the user
    // types into it; the browser's own field then shows the text over the
    // picture without it.
    const QJsonObject input = Coms.value(QStringLiteral("INPUT"));
    EXPECT_EQ(input[QStringLiteral("kind")].toString(), QStringLiteral("input"));
    EXPECT_EQ(input[QStringLiteral("text")].toString(), QStringLiteral("typed"));
    const QString bare = input[QStringLiteral("looks")][QStringLiteral("bare")].toString();
    ASSERT_FALSE(bare.isEmpty());
    EXPECT_NE(Members.value(input[QStringLiteral("img")].toString()), Members.value(bare));
}

TEST_F(HtmlPlayerManifestTest, IncludingComponentsNameTheirPage)
{
    BuildFixture();
    const QJsonObject pages = Manifest[QStringLiteral("pages")].toObject();
    QHash<QString, QJsonObject> second;
    for (const QJsonValue &v : pages[QStringLiteral("5B1C0E7A-1D2E-4F30-9A41-000000000002")][QStringLiteral("coms")].toArray())
        second.insert(v[QStringLiteral("id")].toString(), v.toObject());
    // The panel names the page it shows; the player builds that page's own
    // entry into it. A plain page link names no included page.
    EXPECT_EQ(second.value(QStringLiteral("INC"))[QStringLiteral("inc")].toString(),
              QStringLiteral("5B1C0E7A-1D2E-4F30-9A41-000000000003"));
    EXPECT_FALSE(second.value(QStringLiteral("BACK")).contains(QStringLiteral("inc")));
    EXPECT_FALSE(Coms.value(QStringLiteral("NEXT")).contains(QStringLiteral("inc")));
    QStringList included;
    for (const QJsonValue &v : pages[QStringLiteral("5B1C0E7A-1D2E-4F30-9A41-000000000003")][QStringLiteral("coms")].toArray())
        included << v[QStringLiteral("id")].toString();
    EXPECT_EQ(included, (QStringList{QStringLiteral("IBTN"), QStringLiteral("ISHAPE"), QStringLiteral("BACKINC")}));
}

TEST_F(HtmlPlayerManifestTest, PicturesKeepTheSizeLimit)
{
    BuildFixture();
    const QJsonArray second =
        Manifest[QStringLiteral("pages")][QStringLiteral("5B1C0E7A-1D2E-4F30-9A41-000000000002")][QStringLiteral("coms")]
            .toArray();
    QJsonObject wide;
    for (const QJsonValue &v : second)
        if (v[QStringLiteral("id")].toString() == QLatin1String("WIDE"))
            wide = v.toObject();
    ASSERT_FALSE(wide.isEmpty());
    const QImage pic = Picture(wide[QStringLiteral("img")].toString());
    ASSERT_FALSE(pic.isNull());
    EXPECT_LE(pic.width(), 6000);
    // The manifest keeps the size in page units, so the browser stretches it back.
    EXPECT_GE(wide[QStringLiteral("iw")].toDouble(), 7000);
}

const QString ParityFirstPage = QStringLiteral("7D2E1F40-3A4B-4C5D-8E6F-000000000001");

QString ParityFixturePath()
{
    return QStringLiteral(BRIM_TESTS_DIR) + QStringLiteral("/pbrimlake/export/fixtures/parity.bl");
}

// A component that starts hidden is pictured as it looks when a command
// shows it, not as the editor marks a hidden component.
TEST_F(HtmlPlayerManifestTest, HiddenComponentsArePicturedAsShown)
{
    BuildFixture(ParityFixturePath(), ParityFirstPage);
    const QJsonObject hidden = Coms.value(QStringLiteral("HID"));
    EXPECT_FALSE(hidden[QStringLiteral("show")].toBool());
    const QImage pic = Picture(hidden[QStringLiteral("img")].toString());
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(pic.pixel(pic.width() / 2, pic.height() / 2), 4283215696u);
}

// Three looks one component can take in any order: every combination has
// its picture, each different, the last one with all three.
TEST_F(HtmlPlayerManifestTest, EveryCombinationOfLooksIsPictured)
{
    BuildFixture(ParityFixturePath(), ParityFirstPage);
    const QJsonObject label = Coms.value(QStringLiteral("LBL"));
    const QJsonObject looks = label[QStringLiteral("looks")].toObject();
    const QString color = QStringLiteral("color=4294944000"), textColor = QStringLiteral("textColor=4280391411"),
                  text = QStringLiteral("text=After");
    const QStringList keys{color, textColor, text, color + u'&' + textColor, color + u'&' + text,
                           textColor + u'&' + text, color + u'&' + textColor + u'&' + text};
    EXPECT_EQ(looks.keys().size(), keys.size()) << QJsonDocument(looks).toJson().toStdString();
    QSet<QByteArray> pictures{Members.value(label[QStringLiteral("img")].toString())};
    for (const QString &key : keys) {
        const QString name = looks[key].toString();
        ASSERT_FALSE(name.isEmpty()) << key.toStdString();
        pictures.insert(Members.value(name));
    }
    EXPECT_EQ(pictures.size(), keys.size() + 1) << "each look is a picture of its own";
    // All three: the orange label, its text in blue.
    const QImage all = Picture(looks[keys.last()].toString());
    ASSERT_FALSE(all.isNull());
    EXPECT_EQ(all.pixel(2, 2), 4294944000u);
    bool blue = false;
    for (int y = 0; y < all.height() && !blue; ++y)
        for (int x = 0; x < all.width() && !blue; ++x)
            blue = qBlue(all.pixel(x, y)) > 200 && qRed(all.pixel(x, y)) < 80;
    EXPECT_TRUE(blue) << "the text in its new colour";
}

// What the editor shows only to help editing is not in the pictures: an
// empty stack panel item has no "Double click here to edit".
TEST_F(HtmlPlayerManifestTest, EmptyContainersCarryNoEditingHint)
{
    BuildFixture(ParityFixturePath(), ParityFirstPage);
    for (const char *id : {"ITEMA", "ITEMAC", "ITEMB", "ITEMBC"}) {
        const QImage pic = Picture(Coms.value(QString::fromLatin1(id))[QStringLiteral("img")].toString());
        ASSERT_FALSE(pic.isNull()) << id;
        int dark = 0;
        for (int y = 3; y < pic.height() - 3; ++y)
            for (int x = 3; x < pic.width() - 3; ++x)
                if (qAlpha(pic.pixel(x, y)) > 128 && qGray(pic.pixel(x, y)) < 160)
                    ++dark;
        EXPECT_EQ(dark, 0) << id;
    }
}

// A scroll view names the content panel it moves and how far it can go.
TEST_F(HtmlPlayerManifestTest, ScrollViewsNameTheirContent)
{
    BuildFixture(ParityFixturePath(), ParityFirstPage);
    const QJsonObject view = Coms.value(QStringLiteral("SV"));
    EXPECT_EQ(view[QStringLiteral("sc")].toString(), QStringLiteral("SVC"));
    EXPECT_GE(view[QStringLiteral("ch")].toDouble(), 210);
    EXPECT_EQ(view[QStringLiteral("vh")].toDouble(), 100);
    EXPECT_TRUE(view[QStringLiteral("canV")].toBool());
    EXPECT_TRUE(Coms.value(QStringLiteral("SVC"))[QStringLiteral("sv")].toBool());
    EXPECT_FALSE(Coms.value(QStringLiteral("SVB")).contains(QStringLiteral("sv")));
}

TEST(HtmlPlayerSafeName, KeepsLettersDigitsDashAndUnderscore)
{
    const struct
    {
        const char *In;
        const char *Out;
    } cases[] = {
        {"5B1C0E7A-1D2E", "5B1C0E7A-1D2E"}, {"../etc/passwd", "etcpasswd"}, {"a b\\c", "abc"},
        {"{GUID}", "GUID"},                 {"", ""},                       {"x_y", "x_y"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(THtmlPlayerExport::SafeName(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
    }
    EXPECT_EQ(THtmlPlayerExport::SafeName(QString(100, u'a')).size(), 64);
}

} // namespace
