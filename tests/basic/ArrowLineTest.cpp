// Arrows and lines: head angles, the geometry text, the page XML, the bounds
// that follow the curve and the hit margin around it.
#include "BasicComsFixture.h"

#include "components/basic/UBrimComExtsArrow.h"
#include "talvik/TalvikSystemUtils.h"

#include <cmath>

using namespace basicfixture;

namespace {

// Loads arrows and lines from short XML texts, or creates them new, then changes them through
// setters or property names and checks their points, geometry text, written XML, recorded property
// changes, hit area and rendered pixels. LineXml supplies the XML and LoadOne turns it into a
// component. Points are local to the component, whose position can move when its bounds are
// refitted to the curve, so positions on the page are compared through Abs. Mind the flag
// isCurved: true means straight here, with the control point held at the midpoint.
QString LineXml(const char *AType, const char *AStart, const char *AEnd, const char *AControl, bool ACurved,
                const char *AExtra = "")
{
    return QStringLiteral("<control controlID=\"A1\" controlTypeID=\"%1\" x=\"50\" y=\"40\" w=\"10\" h=\"10\">"
                          "<startPoint>%2</startPoint><endPoint>%3</endPoint><controlPoint>%4</controlPoint>"
                          "<isCurved>%5</isCurved>%6</control>")
        .arg(QLatin1String(AType), QLatin1String(AStart), QLatin1String(AEnd), QLatin1String(AControl),
             ACurved ? QStringLiteral("True") : QStringLiteral("False"), QLatin1String(AExtra));
}

class ArrowLineTest : public BasicComsTest
{
protected:
    // A wrong number of components is reported without stopping, and the result is null when
    // nothing was loaded or the component is no arrow type. Callers therefore assert the pointer
    // before using it.
    TBrimArrowBase *LoadOne(const QString &AXml)
    {
        const QList<TBrimComponent *> list = Load(AXml);
        EXPECT_EQ(list.size(), 1);
        return list.isEmpty() ? nullptr : dynamic_cast<TBrimArrowBase *>(list.first());
    }
    static QPointF Abs(TBrimArrowBase *A, const QPointF &ALocal) { return A->Position() + ALocal; }
};

TEST(ArrowHeadAngle, FollowsTheDirectionFromTheControlPoint)
{
    struct Case
    {
        QPointF P, C;
        float Expected;
    };
    // With P at (5,0) and C at (5,10) there is no horizontal distance to divide by, so P counts as
    // (6,0). The arctangent of 10 is about 84.29 degrees, which gives 180 - 84.29 - 45 = 50.71. In
    // the last case below, adding one to 1e20 does not change a double, and -45 is expected.
    const double steep = 180 - std::atan(10.0) * 180 / M_PI - 45; // vertical: P moved by one to the right
    for (const Case &c : {Case{{0, 0}, {10, 0}, -45}, Case{{10, 0}, {0, 0}, 135}, Case{{0, 10}, {10, 0}, -90},
                          Case{{10, 10}, {0, 0}, 180}, Case{{5, 0}, {5, 10}, static_cast<float>(steep)},
                          Case{{1e20, 0}, {1e20, 5}, -45}})
        EXPECT_NEAR(ArrowHeadRotation(c.P, c.C), c.Expected, 1e-3) << c.P.x() << "," << c.P.y();
}

TEST_F(ArrowLineTest, NewComponentsDifferInTheirHeadsAndStraightness)
{
    auto *arrow = Create<TBrimArrowBase>("Arrow");
    auto *line = Create<TBrimArrowBase>("Line", QPointF(300, 10));
    ASSERT_TRUE(arrow && line);
    EXPECT_TRUE(arrow->ArrowPointShowModes().testFlag(TBrimArrowBase::maStartArrow));
    EXPECT_TRUE(arrow->ArrowPointShowModes().testFlag(TBrimArrowBase::maEndArrow));
    EXPECT_FALSE(line->ArrowPointShowModes().testFlag(TBrimArrowBase::maStartArrow));
    const std::string a = ControlXml(arrow), l = ControlXml(line);
    EXPECT_NE(a.find("<showStartArrow>1</showStartArrow>"), std::string::npos) << a;
    EXPECT_NE(a.find("<showEndArrow>1</showEndArrow>"), std::string::npos) << a;
    // A head that is off is left out of the XML rather than written as 0.
    EXPECT_EQ(l.find("showStartArrow"), std::string::npos) << l;
    EXPECT_EQ(l.find("showEndArrow"), std::string::npos) << l;
    // Type defaults: a line is held straight, an arrow bends.
    EXPECT_FALSE(arrow->IsCurved());
    // The flag is written just where it differs from the default of the type, so neither the bent
    // arrow nor the straight line has the element.
    EXPECT_EQ(a.find("<isCurved>"), std::string::npos);
    EXPECT_TRUE(line->IsCurved()) << "a new line is made straight";
    EXPECT_EQ(l.find("<isCurved>"), std::string::npos) << l;
    EXPECT_EQ(line->ControlPoint(), (line->StartPoint() + line->EndPoint()) / 2);
    // The bounds wrap the curve: the start point sits inside the component.
    EXPECT_TRUE(arrow->LocalRect().adjusted(-1, -1, 1, 1).contains(arrow->StartPoint()));
    EXPECT_TRUE(arrow->LocalRect().adjusted(-1, -1, 1, 1).contains(arrow->EndPoint()));
}

TEST_F(ArrowLineTest, XmlRoundsPointsWhileTheGeometryTextKeepsFractions)
{
    TBrimArrowBase *a = LoadOne(LineXml("Arrow", "(0,0)", "(100,60)", "(80,10)", false,
                                        "<thickness>3</thickness><dashMode>SdDot</dashMode>"));
    ASSERT_NE(a, nullptr);
    // The geometry text has four parts: control point, start point, end point and position. The
    // position is passed back unchanged, so the expected page points are p0 plus the local ones,
    // for example p0.x() + 0.5 for the start.
    const QPointF p0 = a->Position();
    // A fractional geometry set through the text that undo records.
    a->SetCoordinateContent(QStringLiteral("(30.25,12.5)|(0.5,0.75)|(90.5,70.25)|(%1,%2)")
                                .arg(FloatToStrInv(p0.x()), FloatToStrInv(p0.y())));
    // The bounds are refitted but the points stay put on the page.
    const QPointF start = Abs(a, a->StartPoint()), control = Abs(a, a->ControlPoint());
    EXPECT_NEAR(start.x(), p0.x() + 0.5, 1e-4);
    EXPECT_NEAR(start.y(), p0.y() + 0.75, 1e-4);
    EXPECT_NEAR(control.x(), p0.x() + 30.25, 1e-4);
    EXPECT_NEAR(control.y(), p0.y() + 12.5, 1e-4);
    const QStringList parts = a->CoordinateContent().split('|');
    ASSERT_EQ(parts.size(), 4);
    // Part 1 is the start point; the refit may change its local value, but the fraction must
    // remain.
    EXPECT_TRUE(parts[1].contains('.')) << a->CoordinateContent().toStdString();

    const std::string xml = ControlXml(a);
    for (const char *element : {"<startPoint>", "<endPoint>", "<controlPoint>"}) {
        const size_t at = xml.find(element);
        ASSERT_NE(at, std::string::npos) << element << "\n" << xml;
        // Searching from at + 1 skips the bracket of the opening tag and stops at the closing one,
        // so the value is the opening tag with its text, such as "<startPoint>(1,2)".
        const std::string value = xml.substr(at, xml.find('<', at + 1) - at);
        EXPECT_EQ(value.find('.'), std::string::npos) << value;
    }
    EXPECT_NE(xml.find("<thickness>3</thickness>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<dashMode>SdDot</dashMode>"), std::string::npos) << xml;

    // Read back: whole-number points, the same thickness and dash.
    TBrimArrowBase *b = LoadOne(QString::fromStdString(xml));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Thickness()->Value(), 3);
    EXPECT_EQ(b->DashMode(), SdDot);
    const QPointF bStart = Abs(b, b->StartPoint());
    // The page coordinate is checked, not the local one, so position and point must add up to a
    // whole number.
    EXPECT_EQ(bStart.x(), std::round(bStart.x()));
    // Rounding may move the point, but by no more than one unit.
    EXPECT_NEAR(bStart.x(), start.x(), 1);
}

TEST_F(ArrowLineTest, GeometryTextRoundTripsThroughTheProperty)
{
    TBrimArrowBase *a = LoadOne(LineXml("Arrow", "(0,0)", "(100,60)", "(80,10)", false));
    ASSERT_NE(a, nullptr);
    // The text also holds the position, so setting it again restores the place on the page and,
    // with it, the bounds.
    const QString before = a->CoordinateContent();
    const QRectF bounds = a->BoundsRect();
    // Every part differs from the loaded geometry, so a part that was not restored would show in
    // the comparison.
    a->SetCoordinateContent(QStringLiteral("(10,10)|(0,0)|(20,20)|(5,5)"));
    EXPECT_NE(a->CoordinateContent(), before);
    a->SetComponentPropValue(QStringLiteral("CoordinateContent"), before);
    EXPECT_EQ(a->CoordinateContent(), before);
    EXPECT_EQ(a->BoundsRect(), bounds);
    // Broken parts read as (0, 0) instead of failing.
    a->SetCoordinateContent(QStringLiteral("junk|(0,0)|(40,0)"));
    // Just the shape of the text is checked: after the broken input it still has its four parts.
    EXPECT_EQ(a->CoordinateContent().split('|').size(), 4);
}

TEST_F(ArrowLineTest, StraightModeHoldsTheControlPointAtTheMidpointAndRecordsOneStep)
{
    TBrimArrowBase *a = LoadOne(LineXml("Arrow", "(0,0)", "(100,60)", "(90,0)", false));
    ASSERT_NE(a, nullptr);
    // Drops whatever loading recorded, so that the count below belongs to SetIsCurved alone.
    Worker.Props.clear();
    a->SetIsCurved(true);
    const QPointF mid = (a->StartPoint() + a->EndPoint()) / 2;
    EXPECT_NEAR(a->ControlPoint().x(), mid.x(), 1e-4);
    EXPECT_NEAR(a->ControlPoint().y(), mid.y(), 1e-4);
    // The moved control point and the refitted bounds are recorded together as one geometry text,
    // so one undo step covers both.
    ASSERT_EQ(Worker.Props.size(), 1);
    EXPECT_EQ(Worker.Props.first().PropName, "CoordinateContent");
    EXPECT_EQ(Worker.Props.first().NewValue.toString(), a->CoordinateContent());
    Worker.Props.clear();
    a->SetIsCurved(true); // already straight: nothing moves, nothing recorded
    EXPECT_TRUE(Worker.Props.isEmpty());
}

TEST_F(ArrowLineTest, HitMarginShrinksWithTheThickness)
{
    struct Case
    {
        int Thickness;
        double Inside, Outside;
    };
    // The limits fit a margin of 8 minus the thickness: 7 at thickness 1, 3 at thickness 5 and 0
    // at 8, where just the line itself is hit.
    for (const Case &c : {Case{1, 7, 8.5}, Case{5, 3, 4.5}, Case{8, 0, 1}}) {
        // Each pass loads a control with the same ID, A1, so the one from the pass before is
        // removed first.
        Root->DeleteAllComs(false, false);
        // The True flag keeps the line straight, so the control point (0,0) does not bend it. The
        // thickness in the XML stops at 5; the case of 8 is set directly afterwards.
        TBrimArrowBase *a = LoadOne(LineXml("Line", "(0,40)", "(200,40)", "(0,0)", true,
                                            qPrintable(QStringLiteral("<thickness>%1</thickness>").arg(std::min(c.Thickness, 5)))));
        ASSERT_NE(a, nullptr);
        if (c.Thickness > 5) {
            TRange r(c.Thickness, 1, 10, 1);
            a->Thickness()->CopyFrom(&r); // beyond the user's range: the bare point
        }
        // Halfway along the 200 units, far from both ends. The height is taken from the start
        // point because the refitted bounds can shift the local 40.
        const QPointF onLine(100, a->StartPoint().y());
        EXPECT_TRUE(a->IsPointInSelection(onLine + QPointF(0, c.Inside))) << c.Thickness;
        EXPECT_FALSE(a->IsPointInSelection(onLine + QPointF(0, c.Outside))) << c.Thickness;
    }
}

TEST_F(ArrowLineTest, ALabelEqualToTheDefaultTextIsNotShownNorWritten)
{
    TBrimArrowBase *a = LoadOne(LineXml("Arrow", "(0,0)", "(100,60)", "(80,10)", false));
    ASSERT_NE(a, nullptr);
    // This is the default text of an arrow, which counts as having no label.
    a->SetMultilineText(QStringLiteral("arrow"));
    EXPECT_TRUE(a->Text().isEmpty());
    EXPECT_EQ(ControlXml(a).find("<text>"), std::string::npos);
    a->SetMultilineText(QStringLiteral("Go"));
    EXPECT_EQ(a->Text(), "Go");
}

TEST_F(ArrowLineTest, RendersTheCurveAndHeadsInTheComponentColour)
{
    TBrimArrowBase *a = LoadOne(LineXml("Arrow", "(0,0)", "(120,80)", "(100,0)", false,
                                        "<thickness>3</thickness><color>4294901760</color>"));
    ASSERT_NE(a, nullptr);
    const QImage img = Render(a);
    // Counts strongly red, nearly opaque pixels, which leaves out most of the blended edge. The
    // straight distance from (0,0) to (120,80) is about 144 units, so a curve 3 thick covers over
    // 400 pixels at one pixel per unit, well above the 150 asked for.
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 60 && qAlpha(img.pixel(x, y)) > 200)
                ++red;
    EXPECT_GT(red, 150);
}

TEST_F(ArrowLineTest, HeadsAreSetByTheirNamesAsThePropertyPanelWritesThem)
{
    TBrimArrowBase *a = LoadOne(LineXml("Arrow", "(0,0)", "(100,60)", "(80,10)", false));
    ASSERT_NE(a, nullptr);
    struct Case
    {
        const char *Text;
        bool Start, End;
    };
    // The cases run on the same arrow, and each text replaces the whole set: a head that is not
    // named is switched off, and the empty text clears the start head left by the case before.
    // Square brackets around the names are accepted.
    for (const Case &c : {Case{"maEndArrow", false, true}, Case{"maStartArrow,maEndArrow", true, true},
                          Case{"[maStartArrow]", true, false}, Case{"", false, false}}) {
        a->WriteComponentPropValue(QStringLiteral("ArrowPointShowModes"), QString::fromLatin1(c.Text));
        EXPECT_EQ(a->ArrowPointShowModes().testFlag(TBrimArrowBase::maStartArrow), c.Start) << c.Text;
        EXPECT_EQ(a->ArrowPointShowModes().testFlag(TBrimArrowBase::maEndArrow), c.End) << c.Text;
    }
}

TEST_F(ArrowLineTest, OnlyArrowsAndLinesAreSelectedAlongTheirLine)
{
    struct Case
    {
        const char *Type;
        bool Manual;
    };
    const Case cases[] = {{"Arrow", true}, {"Line", true}, {"Shape", false}, {"Label", false}};
    float x = 10;
    for (const Case &c : cases) {
        // x grows before it is used, so the components stand at 130, 250, 370 and 490.
        TBrimComponent *com = Create<TBrimComponent>(QLatin1String(c.Type), QPointF(x += 120, 10));
        ASSERT_NE(com, nullptr) << c.Type;
        // The two properties go together: a component selected along its line has no filled
        // selection background, and the others have one.
        EXPECT_EQ(com->SelectionMode() == SmManual, c.Manual) << c.Type;
        EXPECT_EQ(com->IsFillSelectedBackground(), !c.Manual) << c.Type;
    }
}

} // namespace
