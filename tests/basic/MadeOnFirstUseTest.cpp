// Parts of a component made only when someone asks for them: a component
// read, painted and written without asking writes what it read, and asking
// later gives the values the part would have had if made with the component.
#include "BasicComsFixture.h"

#include "components/basic/UBrimComExtsShapes.h"
#include "components/core/UBrimComInteraction.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "support/ComponentsAsRead.h"

using namespace basicfixture;

namespace {

class MadeOnFirstUseTest : public BasicComsTest
{
protected:
    // A shape with a thick border and a rounded corner in percent, written
    // and freed; the XML is what a page holds.
    QString ShapeXml()
    {
        auto *made = Create<TBrimShape>(QStringLiteral("Shape"));
        made->SetSize(120, 80);
        TRange thick(3, 1, 16, 1);
        made->SetThickness(&thick);
        TRange radius(25, 0, 100, 1);
        made->SetRadius(&radius);
        made->SetRadiusIsPercent(true);
        brim::test::ClampSelectedIndexesAsRead(made);
        const QString xml = QString::fromStdString(ControlXml(made));
        delete made;
        return xml;
    }
    TBrimShape *LoadShape(const QString &AXml)
    {
        const QList<TBrimComponent *> loaded = Load(AXml);
        return loaded.size() == 1 ? dynamic_cast<TBrimShape *>(loaded[0]) : nullptr;
    }
};

TEST_F(MadeOnFirstUseTest, ShapeReadPaintedAndWrittenWithoutMakingItsParts)
{
    const QString xml = ShapeXml();
    TBrimShape *shape = LoadShape(xml);
    ASSERT_NE(shape, nullptr);
    EXPECT_GT(PixelsDrawnBy(shape), 0);
    EXPECT_EQ(QString::fromStdString(ControlXml(shape)), xml);
    EXPECT_FALSE(shape->IsThicknessRangeMade());
    EXPECT_FALSE(shape->RadiusObject()->IsRangeMade());
    EXPECT_FALSE(shape->HasLinkLists());
}

TEST_F(MadeOnFirstUseTest, ShapeRangesAskedForHoldTheReadValuesAndTakeEdits)
{
    TBrimShape *shape = LoadShape(ShapeXml());
    ASSERT_NE(shape, nullptr);

    // Undo and states read the value by published name.
    EXPECT_FLOAT_EQ(shape->GetComponentPropValue(QStringLiteral("Thickness")).toFloat(), 3);
    EXPECT_FLOAT_EQ(shape->GetComponentPropValue(QStringLiteral("Radius")).toFloat(), 25);
    // The property panel edits the objects.
    TRange *thick = shape->Thickness();
    ASSERT_NE(thick, nullptr);
    EXPECT_EQ(shape->Thickness(), thick); // one object from then on
    EXPECT_FLOAT_EQ(thick->Value(), 3);
    EXPECT_FLOAT_EQ(thick->Min(), 1);
    EXPECT_FLOAT_EQ(thick->Max(), 16);
    EXPECT_FLOAT_EQ(thick->Frequency(), 1);
    TRange *radius = shape->Radius();
    ASSERT_NE(radius, nullptr);
    EXPECT_FLOAT_EQ(radius->Value(), 25);
    EXPECT_FLOAT_EQ(radius->Max(), 100); // a percentage
    EXPECT_FLOAT_EQ(radius->Frequency(), 4);
    EXPECT_TRUE(shape->RadiusIsPercent());

    TRange thicker(6, 1, 16, 1);
    shape->SetThickness(&thicker);
    TRange rounder(40, 0, 100, 4);
    shape->SetRadius(&rounder);
    EXPECT_FLOAT_EQ(thick->Value(), 6);
    EXPECT_FLOAT_EQ(radius->Value(), 40);
    const QString edited = QString::fromStdString(ControlXml(shape));
    delete shape;

    TBrimShape *again = LoadShape(edited);
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->Thickness()->Value(), 6);
    EXPECT_FLOAT_EQ(again->Radius()->Value(), 40);
    EXPECT_FLOAT_EQ(again->RadiusObject()->UsedRadiusValue(), 0.4f * MaxCornerRadius(again));
}

// Link 0 and entry 0 made late stand where those made with the component
// were moved by its resizes, with the same animation and event.
TEST_F(MadeOnFirstUseTest, DefaultLinkAndEntryAskedForLateMatchTheOnesMadeEarly)
{
    auto *early = Create<TBrimShape>(QStringLiteral("Shape"));
    auto *late = Create<TBrimShape>(QStringLiteral("Shape"));
    ASSERT_NE(early->LinkList(), nullptr);
    EXPECT_FALSE(late->HasLinkLists());
    for (TBrimShape *s : {early, late}) {
        s->SetSize(150, 90);
        s->SetBorderVisible(false);
        s->SetSize(140, 70);
    }
    Render(early);
    Render(late);
    EXPECT_FALSE(late->HasLinkLists());
    std::string lateXml = ControlXml(late);
    std::string earlyXml = ControlXml(early);
    const std::string earlyId = early->ID().toStdString();
    earlyXml.replace(earlyXml.find(earlyId), earlyId.size(), late->ID().toStdString());
    earlyXml.replace(earlyXml.find("zOrder=\"0\""), 10, "zOrder=\"1\"");
    EXPECT_EQ(lateXml, earlyXml);

    TBrimLinks *links = late->LinkList();
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->Count(), 1);
    ASSERT_EQ(early->LinkList()->Count(), 1);
    EXPECT_EQ(links->Items[0]->Area.Coords, early->LinkList()->Items[0]->Area.Coords);
    EXPECT_EQ(links->Animate(), early->LinkList()->Animate());
    EXPECT_EQ(late->GetLinkEvent(), early->GetLinkEvent());
    ASSERT_EQ(late->EntryList()->Count(), 1);
    EXPECT_EQ(late->EntryList()->Items[0]->Area.Coords, early->EntryList()->Items[0]->Area.Coords);
    EXPECT_EQ(late->EntryList()->Items[0]->Area.Coords, QRectF(0, 0, 140, 70));
}

TEST_F(MadeOnFirstUseTest, DefaultLinkAskedForAndSetIsWrittenAndReadBack)
{
    TBrimShape *shape = LoadShape(ShapeXml());
    ASSERT_NE(shape, nullptr);
    shape->LinkList()->Items[0]->SetTargetPageID(QStringLiteral("page-two"));
    const QString xml = QString::fromStdString(ControlXml(shape));
    EXPECT_TRUE(xml.contains(QLatin1String("page-two")));
    const QRectF area = shape->LinkList()->Items[0]->Area.Coords;
    delete shape;

    TBrimShape *again = LoadShape(xml);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->HasLinkLists()); // read with the component
    ASSERT_EQ(again->LinkList()->Count(), 1);
    EXPECT_EQ(again->LinkList()->Items[0]->TargetPageID(), QStringLiteral("page-two"));
    EXPECT_EQ(again->LinkList()->Items[0]->Area.Coords, area);
    EXPECT_EQ(QString::fromStdString(ControlXml(again)), xml);
}

} // namespace
