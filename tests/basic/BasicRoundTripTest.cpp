// Every component type of this library is written to page XML, read back on
// another page and written again unchanged, and draws something on a page.
#include "BasicComsFixture.h"

#include "components/basic/UBrimComExtsArrow.h"
#include "components/basic/UBrimComExtsGraffiti.h"
#include "support/ComponentsAsRead.h"

#include <QFile>

using namespace basicfixture;

namespace {

// Adds no members to the shared fixture; it only gives these tests a suite name of their own.
class BasicRoundTripTest : public BasicComsTest
{
};

// One row of the round-trip table. A type may appear in more than one row when its settings are
// tested in separate groups, as "Image" does here.
struct TTypeCase
{
    const char *TypeID;
    // Receives the new component, the PNG path and the GIF path. It may be empty, and then the
    // component is written just as the factory made it. The lambdas use static_cast, so the row's
    // TypeID must name the class they cast to.
    std::function<void(TBrimComponent *, const QString &APicture, const QString &AGif)> Configure;
    // Element texts the written XML must hold.
    QStringList Expected;
};

// The lengths 19 and 16 are passed explicitly because both pieces contain zero bytes; without them
// QByteArray would stop at the first zero and the file would be cut short.
QByteArray TinyGif()
{
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00", 19);
    gif.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 16);
    return gif;
}

TEST_F(BasicRoundTripTest, EveryTypeRoundTripsThroughXmlAndDraws)
{
    // The file name matters: the Expected lists look for "roundtrip.png" and "roundtrip.gif" at
    // the end of the URL element.
    const QString picture = TempPicture("roundtrip.png", Checker(32, 24));
    const QString gifPath = GetTempDir() + "/roundtrip.gif";
    {
        // The inner scope destroys the QFile, which flushes and closes it, before any component
        // opens the GIF.
        QFile f(gifPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TinyGif());
    }
    const QList<TTypeCase> cases = {
        {"Image",
         [](TBrimComponent *c, const QString &p, const QString &) {
             auto *i = static_cast<TBrimImage *>(c);
             i->SetURL(p);
             i->SetFitMode(fmFit);
             i->SetShapeTypeEnum(SbStar);
             i->SetFlipVertical(true);
             i->SetShowText(false);
         },
         {"<fitMode>fmFit</fitMode>", "<clipShapeType>SbStar</clipShapeType>", "<flipVertical>True</flipVertical>",
          "<showText>False</showText>", "roundtrip.png</URL>"}},
        {"Image",
         [](TBrimComponent *c, const QString &, const QString &) {
             auto *i = static_cast<TBrimImage *>(c);
             i->SetRotationAngle(TdNinety);
             TRange r(12, 0, 100, 1);
             // The first TRange argument is the value, so 12 is what the radius element must hold.
             i->SetRadius(&r);
             i->SetRadiusIsPercent(true);
         },
         {"<rotationAngle>TdNinety</rotationAngle>", "<radius>12</radius>", "<radiusIsPercent>True</radiusIsPercent>"}},
        {"CoverFlow", [](TBrimComponent *c, const QString &p, const QString &) { static_cast<TBrimCoverFlow *>(c)->SetURL(p); },
         {"roundtrip.png</URL>"}},
        {"Gif", [](TBrimComponent *c, const QString &, const QString &g) { static_cast<TBrimGif *>(c)->SetURL(g); },
         {"roundtrip.gif</URL>"}},
        {"Gif", nullptr, {}},
        {"Panel",
         [](TBrimComponent *c, const QString &, const QString &) {
             auto *p = static_cast<TBrimPanel *>(c);
             TRange t(2, 1, 16, 1);
             p->SetThickness(&t);
             p->SetDashMode(SdDashDot);
             p->SetColor(0xFF336699);
         },
         {"<thinkness>2</thinkness>", "<dashMode>SdDashDot</dashMode>", "controlTypeID=\"Border\""}},
        {"ScrollArea", nullptr, {"controlTypeID=\"ScrollViewPort\"", "<alias>viewPort</alias>"}},
        {"ScrollView",
         [](TBrimComponent *c, const QString &, const QString &) {
             auto *v = static_cast<TBrimScrollView *>(c);
             v->SetCanHoriScroll(true);
             v->SetShowScrollBars(false);
             v->CreateNewContextCom("Panel", QPointF(5, 5), "", false)->SetSize(100, 100);
         },
         {"<canHoriScroll>True</canHoriScroll>", "<showScrollBars>False</showScrollBars>",
          "controlTypeID=\"ScrollViewContentPanel\"", "<alias>contentPanel</alias>", "<alias>borderLayer</alias>"}},
        {"IconBar", nullptr, {"<alias>btn1</alias>", "<alias>btn4</alias>", "controlTypeID=\"IconButtonCommon\""}},
        {"Arrow",
         [](TBrimComponent *c, const QString &, const QString &) {
             auto *a = static_cast<TBrimArrowBase *>(c);
             TRange t(2, 1, 5, 1);
             a->SetThickness(&t);
             // Colours are written as unsigned decimal numbers: 0xFF112233 is 4278190080 + 1122867
             // = 4279312947, the text expected below.
             a->SetTextBorderColor(0xFF112233);
         },
         {"<showStartArrow>1</showStartArrow>", "<showEndArrow>1</showEndArrow>", "<thickness>2</thickness>",
          "<startPoint>(", "<controlPoint>(", "<textBorderColor>4279312947</textBorderColor>"}},
        {"Line",
         [](TBrimComponent *c, const QString &, const QString &) {
             static_cast<TBrimArrowBase *>(c)->SetDashMode(SdDash);
         },
         {"<dashMode>SdDash</dashMode>", "<endPoint>("}},
        {"Graffiti",
         [](TBrimComponent *c, const QString &, const QString &) {
             // The middle point has a fractional coordinate, so the list must come back as 30.5
             // and not as a whole number.
             static_cast<TBrimGraffiti *>(c)->SetPointListContent(QStringLiteral("(1,2,1)|(30.5,40,2)|(60,10,2)"));
         },
         {"<pointList>(1,2,1)|(30.5,40,2)|(60,10,2)</pointList>"}},
    };

    // Names the failing row in the trace and shifts each new component 10 pixels to the right: row
    // 0 is created at x = 20, row 3 at x = 50.
    int index = 0;
    for (const TTypeCase &c : cases) {
        SCOPED_TRACE(std::string(c.TypeID) + " #" + std::to_string(index));
        TBrimComponent *com = Root->CreateNewCom(c.TypeID, QPointF(20 + 10 * index, 30), false, QString());
        ASSERT_NE(com, nullptr);
        // A placeholder could hand its stored XML back unchanged and pass the comparison without
        // the real class being exercised. The ASSERT ends the whole test, so later rows are not
        // run either.
        ASSERT_EQ(com->metaObject()->className() == QByteArray("TBrimKeptXmlCom"), false);
        if (c.Configure)
            c.Configure(com, picture, gifPath);
        // Has to run before the reference XML is taken, so that whatever it adjusts is already
        // part of the text the reloaded component is compared with.
        brim::test::ClampSelectedIndexesAsRead(com);
        const std::string first = ControlXml(com);
        for (const QString &e : c.Expected) {
            EXPECT_NE(first.find(e.toStdString()), std::string::npos) << e.toStdString() << "\n" << first;
        }

        // The second page has its own worker and root, so nothing is shared with the page the
        // component came from. The worker is declared first and therefore outlives the root that
        // holds a pointer to it.
        groupfakes::TGroupWorker otherWorker;
        std::unique_ptr<TBrimRootGroup> other(TBrimRootGroup::CreateRoot(nullptr, &otherWorker));
        otherWorker.Root = other.get();
        QList<TBrimComponent *> loaded;
        // The reader takes a list of controls, so the single element is wrapped before it is
        // parsed; the created components are collected in loaded.
        other->CreateComItemsByXMLStr("<controls>" + QString::fromStdString(first) + "</controls>", &loaded,
                                      QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        ASSERT_EQ(loaded.size(), 1);
        EXPECT_EQ(loaded.first()->TypeID(), c.TypeID);
        // Alone on its page it stands first.
        std::string expected = first;
        // Components of earlier rows stay on the source page, so the z-order differs between the
        // two pages. With ZOrder 4, the first zOrder="4" in the text becomes zOrder="0" and
        // everything else must match exactly. If the attribute were not in the XML, replace would
        // throw std::out_of_range.
        const std::string z = "zOrder=\"" + std::to_string(com->ZOrder()) + "\"";
        expected.replace(expected.find(z), z.size(), "zOrder=\"0\"");
        EXPECT_EQ(ControlXml(loaded.first()), expected);

        // Drawn on a page, headless.
        if (auto *gif = dynamic_cast<TBrimGif *>(com))
            gif->EnsureLoaded();
        EXPECT_GT(PixelsDrawnBy(com), 0);
        com->setVisible(false); // out of the next one's way
        ++index;
    }
}

TEST_F(BasicRoundTripTest, ImagePlaceholderAndPictureAreDrawn)
{
    auto *image = Create<TBrimImage>("Image", QPointF(0, 0));
    // The size fixes the sample points below: on 100 x 80 the falling diagonal passes x = 20 at y
    // = 16 and the rising one passes it at y = 64, so y = 40 is well clear of both.
    image->SetSize(100, 80);
    const QImage empty = Render(image);
    // The placeholder's cross: (20, 16) lies on a diagonal, (20, 40) not.
    const auto darkest = [&empty](int x, int y) {
        // Takes the darkest grey in the 3 x 3 block around the point, so a thin or softened line
        // still counts when it runs a pixel beside it. The point must lie at least one pixel
        // inside the picture.
        int g = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                g = std::min(g, qGray(empty.pixel(x + dx, y + dy)));
        return g;
    };
    EXPECT_LT(darkest(20, 16), 230);
    EXPECT_EQ(darkest(20, 40), 255);

    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(0xFFFF0000);
    image->SetURL(TempPicture("red.png", red));
    const QImage shown = Render(image);
    EXPECT_EQ(shown.pixel(50, 40), 0xFFFF0000);
    // A 10 x 10 picture fitted into 100 x 80 with its proportions kept would cover only x = 10 to
    // 90. Red at (2, 2) shows that the default mode fills the corner as well.
    EXPECT_EQ(shown.pixel(2, 2), 0xFFFF0000);
}

} // namespace
