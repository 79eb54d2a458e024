// Every component type of this library, on every page platform: created by
// the factory with its own size and the catalogue's, written and read back to
// the same page XML, and drawn by the scene.
#include "BasicFixture.h"
#include "components/basic/UBrimComExtsPageControl.h"
#include "components/basic/UBrimComExtsShapes.h"
#include "components/basic/UBrimComExtsSlider.h"
#include "support/ComponentsAsRead.h"

#include <QDir>
#include <QTemporaryDir>

#include <typeinfo>

namespace {

using basictest::TBasicPage;

// One component type with what the tests expect of it. The tests that loop over Rows() pick up a
// new row without further code, while the "-1" size test keeps a list of its own.
struct TTypeRow
{
    const char *TypeID;
    QSize CreatedSize;   // what the class sets up
    // Compared with MeasuredSize(), separately from the size at creation: HSlider is created 200
    // by 14 and measured 200 by 15, and Circle and Triangle expect 0 by 0 here.
    QSize CatalogueSize; // what a page without "w"/"h" gets
    // Puts non-default values on the component (empty: none).
    std::function<void(TBrimComponent *)> Edit;
    bool (*IsClass)(TBrimComponent *);
};

// typeid on the dereferenced pointer gives the object's own class, so a subclass of T fails here
// where a dynamic_cast would pass. A null pointer would throw std::bad_typeid, so the tests assert
// that a component exists before calling this.
template <class T>
bool Is(TBrimComponent *c)
{
    return typeid(*c) == typeid(T);
}

const std::vector<TTypeRow> &Rows()
{
    static const std::vector<TTypeRow> rows = {
        {"HSlider", {200, 14}, {200, 15},
         [](TBrimComponent *c) {
             // The cast is unchecked, so an Edit has to name the class its row's IsClass expects,
             // or a base of it.
             auto *s = static_cast<TBrimSliderExBase *>(c);
             TRange p(72.5f, 0, 100, 10);
             s->SetProgress(&p);
             s->SetTrackColor(0x80112233);
             s->SetSliderShapeType(SSquare);
             s->SetStatus(MsDisabled);
         },
         Is<TBrimHSliderEx>},
        {"VSlider", {14, 200}, {15, 200},
         [](TBrimComponent *c) {
             auto *s = static_cast<TBrimSliderExBase *>(c);
             s->SetSliderColor(0xFFFF0000);
             s->SetSliderShapeType(SCircle);
         },
         Is<TBrimVSliderEx>},
        {"PageControlEx", {200, 40}, {170, 10},
         [](TBrimComponent *c) {
             auto *d = static_cast<TBrimPageControl2 *>(c);
             TRange n(7, 1, 20, 1), g(12, 1, 200, 1);
             d->SetColumnCount(&n);
             d->SetGap(&g);
             d->SetSelectedIndex(6);
             d->SetPageContrlShape(stSquare);
             d->SetSelectedColor(0xFF00FF00);
             d->SetBorderVisible(true);
         },
         Is<TBrimPageControl2>},
        {"PageControl", {80, 12}, {80, 12}, nullptr, Is<TBrimPageControl>},
        {"Shape", {120, 100}, {120, 100},
         [](TBrimComponent *c) {
             auto *s = static_cast<TBrimShape *>(c);
             // The ampersand, angle brackets and accented letter have to survive XML escaping and
             // UTF-8 on the way through the page text.
             s->SetMultilineText(QStringLiteral("Hello & <world> é"));
             TRange r(12, 0, 100, 4), t(3, 1, 16, 1);
             s->SetRadius(&r);
             s->SetThickness(&t);
             s->SetDashMode(SdDashDot);
             s->SetBorderModes(TShapeBorderModes{bmLeft, bmBottom});
             s->SetShowVerticalScrollBar(true);
         },
         Is<TBrimShape>},
        {"Circle", {120, 120}, {0, 0},
         [](TBrimComponent *c) {
             auto *s = static_cast<TBrimCircle *>(c);
             s->SetMultilineText(QStringLiteral("Round"));
             s->SetColor(0xFF336699);
         },
         Is<TBrimCircle>},
        {"Triangle", {40, 40}, {0, 0},
         [](TBrimComponent *c) {
             auto *t = static_cast<TBrimTriangle *>(c);
             t->SetSize(100, 100);
             t->SetTriangleType(ttEquilateral);
             t->SetTriangleDirection(TdNinety);
             TRange k(4, 1, 16, 1);
             t->SetThickness(&k);
             t->SetDashMode(SdDot);
         },
         Is<TBrimTriangle>},
    };
    return rows;
}

const TBrimPlatform Platforms[] = {MtMobile, MtPad, MtWeb, MtDesktop, MtBlank};

TEST(BasicComsTable, CreatedByTheFactoryWithTheirSizesOnEveryPlatform)
{
    for (TBrimPlatform platform : Platforms) {
        TBasicPage page(platform);
        for (const TTypeRow &row : Rows()) {
            SCOPED_TRACE(std::string(row.TypeID) + " on platform " + std::to_string(platform));
            TBrimComponent *com = page.Create(QString::fromLatin1(row.TypeID));
            ASSERT_TRUE(com);
            EXPECT_TRUE(row.IsClass(com)) << typeid(*com).name();
            EXPECT_EQ(com->TypeID(), QString::fromLatin1(row.TypeID));
            EXPECT_EQ(com->Size().toSize(), row.CreatedSize);
            EXPECT_EQ(com->MeasuredSize(), row.CatalogueSize);
        }
    }
}

TEST(BasicComsTable, PagesAskingForTheCatalogueSizeGetItWhereTheClassAllowsIt)
{
    // "-1" asks for the catalogue's size; the sliders keep their minimum
    // height, the page dots follow their dots.
    const struct {
        // Listed apart from Rows() because the outcome can match neither size there: PageControlEx
        // is created 200 by 40 and has 170 by 10 in the catalogue, yet ends up 200 by 10.
        const char *Type;
        QSize Size;
    } rows[] = {{"Shape", {120, 100}}, {"HSlider", {200, 15}}, {"VSlider", {15, 200}},
                {"PageControlEx", {200, 10}}, {"PageControl", {80, 12}}};
    for (const auto &row : rows) {
        TBasicPage page(MtWeb);
        page.LoadText(QStringLiteral("<controls><control controlID=\"C1\" controlTypeID=\"%1\" x=\"0\" y=\"0\" "
                                     "w=\"-1\" h=\"-1\" zOrder=\"0\"/></controls>")
                          .arg(QLatin1String(row.Type)));
        // Guards the index below, and also stops the test when LoadText failed, because the ASSERT
        // in there only leaves LoadText itself.
        ASSERT_EQ(page.Root->Items().size(), 1);
        EXPECT_EQ(page.Root->Items()[0]->Size().toSize(), row.Size) << row.Type;
    }
}

TEST(BasicComsTable, WrittenAndReadBackToTheSameXml)
{
    for (const TTypeRow &row : Rows()) {
        for (bool edited : {false, true}) {
            // Calling an empty std::function would throw. PageControl has no Edit, so its edited
            // pass is skipped.
            if (edited && !row.Edit)
                continue;
            SCOPED_TRACE(std::string(row.TypeID) + (edited ? " edited" : " new"));
            TBasicPage first(MtMobile);
            TBrimComponent *com = first.Create(QString::fromLatin1(row.TypeID));
            ASSERT_TRUE(com);
            if (edited)
                row.Edit(com);
            // Has to run after the edit and before the save, because the text saved next is the
            // expected value for the second page.
            brim::test::ClampSelectedIndexesAsRead(com);
            const QString written = first.SaveText();

            TBasicPage second(MtMobile);
            second.LoadText(written);
            ASSERT_EQ(second.Root->Items().size(), 1);
            EXPECT_TRUE(row.IsClass(second.Root->Items()[0]));
            // The whole page text is compared, IDs and z-order included, so loading into the empty
            // second page has to keep them.
            EXPECT_EQ(second.SaveText().toStdString(), written.toStdString());
        }
    }
}

TEST(BasicComsTable, RenderedHeadlessToPng)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TTypeRow &row : Rows()) {
        for (bool edited : {false, true}) {
            if (edited && !row.Edit)
                continue;
            SCOPED_TRACE(std::string(row.TypeID) + (edited ? " edited" : " new"));
            TBasicPage page(MtDesktop);
            TBrimComponent *com = page.Create(QString::fromLatin1(row.TypeID), QPointF(20, 20));
            ASSERT_TRUE(com);
            if (edited)
                row.Edit(com);
            const QImage image = page.Render();
            // The flag goes in as 0 or 1, as in HSlider-0.png and HSlider-1.png, so the two passes
            // do not overwrite each other.
            const QString file = dir.filePath(QStringLiteral("%1-%2.png").arg(row.TypeID).arg(edited));
            ASSERT_TRUE(image.save(file, "PNG"));
            ASSERT_FALSE(QImage(file).isNull());
            // Something other than the white page was drawn inside the bounds.
            bool drawn = false;
            // Render draws from the page origin at one pixel per unit, so page coordinates serve
            // as pixel coordinates. The clip keeps pixel() inside the 400 by 400 image. QRect
            // edges are inclusive: 200 by 14 at (20, 20) covers x 20 to 219 and y 20 to 33. Bounds
            // wholly outside the image leave nothing to scan, and the test fails.
            const QRect bounds = com->BoundsRect().toAlignedRect().intersected(image.rect());
            for (int y = bounds.top(); y <= bounds.bottom() && !drawn; ++y)
                for (int x = bounds.left(); x <= bounds.right() && !drawn; ++x)
                    drawn = image.pixel(x, y) != qRgb(255, 255, 255);
            EXPECT_TRUE(drawn);
        }
    }
}

} // namespace
