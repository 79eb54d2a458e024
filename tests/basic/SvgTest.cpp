// The SVG component: picking a file copies it into the temp folder, a good
// file renders in the component's colour, a bad one the placeholder with a red
// caption box, and stored paths are read only from allowed folders.
#include "BasicFakes.h"

#include "components/basic/UBrimComExtsSvg.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

using namespace basicfakes;

namespace {

// Runs an SVG component on a test page, from the user's file to the rendered pixels. Each test
// gets a new 150 by 150 component, writes files to a folder that stands for the user's disk and
// hands one over through SetSourceURL, which stores a copy's path in URL. Rendering follows, and
// pixel counts near a given colour tell the picture, the placeholder and the bad-file box apart.
// The tests on stored paths load edited page XML instead.
const QByteArray kGoodSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                            "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#000\"/></svg>";

class SvgTest : public BasicPage
{
protected:
    QTemporaryDir Picked; // where the user's files are
    TBrimSvg *Svg = nullptr;

    void SetUp() override
    {
        // The page must be set up first, as New places the component on it.
        BasicPage::SetUp();
        Svg = New<TBrimSvg>(QStringLiteral("Svg"));
        ASSERT_NE(Svg, nullptr);
        Svg->SetSize(150, 150);
    }
    QString UserFile(const QString &AName, const QByteArray &ABytes)
    {
        const QString path = QDir(Picked.path()).filePath(AName);
        // A fatal assertion cannot be used in a function that returns a value, so a failed write
        // is recorded and the test goes on.
        EXPECT_TRUE(brim::test::WriteFile(path, ABytes));
        return path;
    }
};

TEST_F(SvgTest, NewComponentShowsThePlaceholder)
{
    EXPECT_EQ(Svg->GetColor(), 0xFF666666u);
    EXPECT_TRUE(Svg->IsProportionAlways());
    const QImage image = Render(Svg);
    // More than half of the 22500 pixels, that is over 11250, have to be near white.
    EXPECT_GT(CountNear(image, 0xFFFFFFFF, 10), 150 * 150 / 2); // white box
    EXPECT_EQ(CountNear(image, 0xFFFF0000, 30), 0);             // caption box not red
    EXPECT_EQ(Svg->SvgImage(), nullptr);
}

// The extension is compared without regard to case, and a file merely named "svg" has none. A
// rejected or missing file leaves the URL of the last accepted copy in place.
TEST_F(SvgTest, SourceFileIsCopiedOnlyForSvgExtensions)
{
    struct Case
    {
        const char *Name;
        bool Taken;
    } cases[] = {{"a.svg", true}, {"b.SVG", true}, {"c.png", false}, {"svg", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString before = Svg->URL();
        const QString source = UserFile(QString::fromLatin1(c.Name), kGoodSvg);
        Svg->SetSourceURL(source);
        if (c.Taken) {
            EXPECT_NE(Svg->URL(), before);
            EXPECT_EQ(QFileInfo(Svg->URL()).absolutePath(), QFileInfo(GetTempDir()).absoluteFilePath());
            EXPECT_TRUE(Svg->URL().endsWith(QLatin1String(".svg")));
            EXPECT_EQ(brim::test::ReadFile(Svg->URL()), kGoodSvg);
        } else {
            EXPECT_EQ(Svg->URL(), before);
        }
    }
    const QString before = Svg->URL();
    Svg->SetSourceURL(QDir(Picked.path()).filePath("missing.svg"));
    EXPECT_EQ(Svg->URL(), before);
}

TEST_F(SvgTest, GoodFileRendersInTheComponentColour)
{
    Svg->SetSourceURL(UserFile("good.svg", kGoodSvg));
    Svg->SetColor(0xFF00AA00);
    const QImage image = Render(Svg);
    ASSERT_NE(Svg->SvgImage(), nullptr);
    EXPECT_FALSE(Svg->IsBadSVG());
    // The black 10 by 10 square is scaled up to the component and recoloured. The limit of 19600
    // out of 22500 pixels leaves room for edges.
    EXPECT_GT(CountNear(image, 0xFF00AA00, 20), 140 * 140);
    // The same file set again is not loaded again.
    const QString url = Svg->URL();
    Svg->SetURL(url);
    // Setting an unchanged URL must not queue another load.
    EXPECT_EQ(Svg->PendingActions(), 0);
}

TEST_F(SvgTest, BadFileShowsTheRedCaptionBoxUntilAGoodOneComes)
{
    // Three kinds of bad input: XML cut off midway, text that is no XML, and well-formed XML whose
    // root is not svg.
    for (const QByteArray &bad :
         {QByteArray("<svg><rect"), QByteArray("plain text"), QByteArray("<html><body/></html>")}) {
        SCOPED_TRACE(bad.toStdString());
        // Rebuilds the page by hand so that each bad file meets a fresh component. Svg points to a
        // removed component until SetUp assigns it again.
        TearDown();
        SetUp();
        Svg->SetSourceURL(UserFile("bad.svg", bad));
        QImage image;
        EXPECT_NO_THROW(image = Render(Svg));
        EXPECT_TRUE(Svg->IsBadSVG());
        EXPECT_EQ(Svg->SvgImage(), nullptr);
        EXPECT_GT(CountNear(image, 0xFFFF0000, 30), 100); // the red caption box
        Svg->SetSourceURL(UserFile("good.svg", kGoodSvg));
        image = Render(Svg);
        EXPECT_FALSE(Svg->IsBadSVG());
        EXPECT_EQ(CountNear(image, 0xFFFF0000, 30), 0);
    }
}

// At 20 by 20 there is no room for the caption, and the blue border separates the frame from any
// black drawing.
TEST_F(SvgTest, TooSmallForTheCaptionDrawsBoxCrossAndFrameOnly)
{
    Svg->SetSize(20, 20);
    Svg->SetBorderColor(0xFF0000FF);
    const QImage image = Render(Svg);
    EXPECT_EQ(CountNear(image, 0xFF000000, 60), 0); // no black caption or frame
    EXPECT_GT(CountNear(image, 0xFF0000FF, 90), 20); // frame in the border colour
}

TEST_F(SvgTest, StoredPathIsReadOnlyFromAllowedFolders)
{
    Svg->SetSourceURL(UserFile("good.svg", kGoodSvg));
    const QString xml = ToXml(Svg);
    // The loop below swaps this path inside the XML. If it were absent, the replacement would do
    // nothing and the cases would prove nothing.
    ASSERT_TRUE(xml.contains(Svg->URL()));
    auto *copy = dynamic_cast<TBrimSvg *>(RoundTrip(Svg));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->URL(), Svg->URL());

    const QString outside = UserFile("outside.svg", kGoodSvg);
    // A file beside the temp folder, named through it.
    const QString beside = QFileInfo(GetTempDir()).path() + "/beside.svg";
    ASSERT_TRUE(brim::test::WriteFile(beside, kGoodSvg));
    // The second path begins with the temp folder's name but leads out of it, so comparing the
    // start of the text is not enough. The first two files exist, so only their place can rule
    // them out; the third is in the folder but does not exist.
    for (const QString &path : QStringList{outside, GetTempDir() + "/../beside.svg", GetTempDir() + "/gone.svg"}) {
        SCOPED_TRACE(path.toStdString());
        auto *loaded = LoadAs<TBrimSvg>(QString(xml).replace(Svg->URL(), path));
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->URL().isEmpty());
        Render(loaded);
        EXPECT_EQ(loaded->SvgImage(), nullptr);
    }
}

TEST_F(SvgTest, DoubleClickPicksAFileWithOneUndoStep)
{
    // The picker is shared by all SVG components, so it is kept here and put back at the end. The
    // replacements capture a local by reference and must not outlive this test.
    const TBrimSvg::TFilePicker dialog = TBrimSvg::FilePicker();
    const QString picked = UserFile("picked.svg", kGoodSvg);
    TBrimSvg::FilePicker() = [&] { return picked; };
    Svg->SetIsSelected(true);
    Svg->DblClick();
    EXPECT_FALSE(Svg->URL().isEmpty());
    ASSERT_EQ(Worker.Props.size(), 1);
    EXPECT_EQ(Worker.Props[0].PropName, QStringLiteral("URL"));
    EXPECT_EQ(Worker.Props[0].OldValue.toString(), QString());
    EXPECT_EQ(Worker.Props[0].NewValue.toString(), Svg->URL());
    EXPECT_TRUE(Worker.Editor.Notified.contains(QStringLiteral("URL")));
    // A cancelled dialog and a click on an unselected component change nothing.
    TBrimSvg::FilePicker() = [] { return QString(); };
    Svg->DblClick();
    Svg->SetIsSelected(false);
    TBrimSvg::FilePicker() = [&] { return picked; };
    // The picker would return a file again, so only the missing selection keeps this click from
    // adding a second undo record.
    Svg->DblClick();
    EXPECT_EQ(Worker.Props.size(), 1);
    TBrimSvg::FilePicker() = dialog;
}

} // namespace
