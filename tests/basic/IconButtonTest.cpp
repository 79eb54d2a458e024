// Icon buttons: the layout that derives the button's size from the icon size
// and the label, the alarm badge, binding the parts, and the page XML of the
// four variants.
#include "BasicFakes.h"

#include "components/basic/UBrimComExtsIconButton.h"

#include <QRegularExpression>

using namespace basicfakes;

namespace {

class IconButtonTest : public BasicPage
{
protected:
    TBrimIconButtonBase *Make(const char *AType)
    {
        auto *button = New<TBrimIconButtonBase>(QString::fromLatin1(AType));
        EXPECT_NE(button, nullptr);
        EXPECT_TRUE(button && button->IsBound()) << AType;
        return button;
    }
};

TEST_F(IconButtonTest, VariantsStartWithTheirStyleTextAndAlarm)
{
    struct Case
    {
        const char *Type;
        TBrimIconButtonStyle2 Style;
        bool Text, Alarm;
    } cases[] = {
        {"IconButtonCommon", ibsNone, true, false},
        {"IconLabel2", ibsNone, true, false},
        {"IconButton2", ibsCircle, false, false},
        {"AlarmIcon2", ibsNone, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Type);
        TBrimIconButtonBase *b = Make(c.Type);
        ASSERT_TRUE(b && b->IsBound());
        EXPECT_EQ(b->Style(), c.Style);
        EXPECT_EQ(b->ShowText(), c.Text);
        EXPECT_EQ(b->ShowAlarm(), c.Alarm);
        EXPECT_EQ(b->SizeModes(), TDirections());
        EXPECT_EQ(b->EditMode(), emReadonly);
        EXPECT_EQ(b->IconSize()->Value(), 24);
        EXPECT_EQ(b->AlarmCom()->GetColor(), 0xFFFF0000u);
        EXPECT_EQ(b->AlarmCom()->Text(), QStringLiteral("2"));
        EXPECT_EQ(b->LabelCom()->TextSize(), 12);
        EXPECT_FALSE(b->ShapeCom()->BorderVisible() && b->AlarmCom()->BorderVisible());
        EXPECT_TRUE(b->InputState().InteractiveCmdsSupported.FindByName(QStringLiteral("Set Text Color")));
    }
}

TEST_F(IconButtonTest, LayoutDerivesTheSizeFromIconAndText)
{
    struct Case
    {
        const char *Name;
        TBrimIconButtonStyle2 Style;
        bool Text;
        TBrimIconLabelDirection Direction;
        QSizeF Label;
        float IconSize;
        QSizeF Button;
        QPointF Shape, Icon, LabelPos;
        float ShapeSide;
    } cases[] = {
        {"circle, no text", ibsCircle, false, MiTextBottom, {40, 16}, 24, {38, 38}, {0, 0}, {7, 7}, {}, 38},
        {"no background, text below", ibsNone, true, MiTextBottom, {40, 16}, 24, {44, 44}, {10, 0}, {10, 0}, {2, 28}, 24},
        {"no background, text right", ibsNone, true, MiTextRight, {40, 16}, 24, {68, 24}, {0, 0}, {0, 0}, {28, 4}, 24},
        {"no background, text left", ibsNone, true, MiTextLeft, {40, 16}, 24, {68, 24}, {44, 0}, {44, 0}, {0, 4}, 24},
        {"square, short text below", ibsRectangle, true, MiTextBottom, {30, 14}, 24, {42, 56}, {2, 0}, {9, 7}, {6, 42}, 38},
        {"circle, tall text right", ibsCircle, true, MiTextRight, {20, 50}, 24, {62, 54}, {0, 8}, {7, 15}, {42, 2}, 38},
        {"large circle", ibsCircle, false, MiTextBottom, {40, 16}, 100, {157, 157}, {0, 0}, {28, 28}, {}, 157}, // round(28.5)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TBrimIconButtonBase *b = Make("IconButtonCommon");
        ASSERT_TRUE(b && b->IsBound());
        TRange size(c.IconSize, 8, 1000, 2);
        b->SetIconSize(&size);
        b->SetStyle(c.Style);
        b->SetShowText(c.Text);
        b->SetTextDirection(c.Direction);
        b->LabelCom()->SetSize(static_cast<float>(c.Label.width()), static_cast<float>(c.Label.height()));
        b->LayoutChildComs();
        EXPECT_EQ(b->Size(), c.Button);
        EXPECT_EQ(b->ShapeCom()->Position(), c.Shape);
        EXPECT_EQ(b->ShapeCom()->Size(), QSizeF(c.ShapeSide, c.ShapeSide));
        EXPECT_EQ(b->ShapeCom()->Visible(), c.Style != ibsNone);
        EXPECT_EQ(b->IconCom()->Position(), c.Icon);
        EXPECT_EQ(b->LabelCom()->Visible(), c.Text);
        if (c.Text) {
            EXPECT_EQ(b->LabelCom()->Position(), c.LabelPos);
        }
        EXPECT_FALSE(Render(b).isNull());
    }
}

TEST_F(IconButtonTest, AlarmBadgeSitsInTheTopRightCorner)
{
    struct Case
    {
        const char *Type;
        QString Text;
        float Height;
        int TextSize;
    } cases[] = {
        {"IconButton2", QString(), 6, 3},       // round(38 / 6) = 6
        {"IconButton2", QStringLiteral("2"), 13, 8}, // round(38 / 3) = 13
        {"AlarmIcon2", QString(), 6, 3},        // max(round(24 / 6), 6)
        {"AlarmIcon2", QStringLiteral("99"), 12, 7}, // max(round(24 / 3), 12)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Type << " '" << c.Text.toStdString() << "'");
        TBrimIconButtonBase *b = Make(c.Type);
        ASSERT_TRUE(b && b->IsBound());
        b->SetShowAlarm(true);
        b->SetAlarmText(c.Text);
        TBrimTextComponent *badge = b->AlarmCom();
        EXPECT_TRUE(badge->Visible());
        EXPECT_EQ(badge->Height(), c.Height);
        EXPECT_EQ(badge->TextSize(), c.TextSize);
        if (c.Text.isEmpty())
            EXPECT_EQ(badge->Width(), c.Height);
        else {
            EXPECT_GE(badge->Width(), c.Height);
        }
        EXPECT_EQ(badge->Position(), QPointF(b->Width() - badge->Width(), 0));
    }
}

TEST_F(IconButtonTest, SettingTheCurrentStyleLaysNothingOut)
{
    TBrimIconButtonBase *b = Make("IconButton2");
    ASSERT_TRUE(b && b->IsBound());
    b->ShapeCom()->SetPosition(QPointF(5, 5));
    b->SetStyle(ibsCircle);
    EXPECT_EQ(b->ShapeCom()->Position(), QPointF(5, 5));
    b->SetStyle(ibsRectangle);
    EXPECT_EQ(b->ShapeCom()->Position(), QPointF(0, 0));
}

TEST_F(IconButtonTest, SizeChangesAreReportedAfterTheFirstLayout)
{
    TBrimIconButtonBase *b = Make("IconButton2");
    ASSERT_TRUE(b && b->IsBound());
    Worker.Editor.Notified.clear();
    TRange size(40, 8, 1000, 2);
    b->SetIconSize(&size);
    EXPECT_EQ(b->Size(), QSizeF(63, 63)); // round(40 x 1.41421 / 0.9)
    EXPECT_TRUE(Worker.Editor.Notified.contains(QStringLiteral("Width")));
    EXPECT_TRUE(Worker.Editor.Notified.contains(QStringLiteral("Height")));
}

TEST_F(IconButtonTest, TextSizeOtherThanTwelveStopsFollowingThePage)
{
    TBrimIconButtonBase *b = Make("IconLabel2");
    ASSERT_TRUE(b && b->IsBound());
    b->SetTextSize(12);
    EXPECT_TRUE(b->LabelCom()->UseDefaultTextSize());
    b->SetTextSize(16);
    EXPECT_FALSE(b->LabelCom()->UseDefaultTextSize());
}

TEST_F(IconButtonTest, EveryVariantRoundTripsAndRendersHeadless)
{
    for (const char *type : {"IconButtonCommon", "IconLabel2", "IconButton2", "AlarmIcon2"}) {
        SCOPED_TRACE(type);
        TBrimIconButtonBase *b = Make(type);
        ASSERT_TRUE(b && b->IsBound());
        b->SetColor(0xFF0000FF);
        b->SetTextDirection(MiTextRight);
        QString xml;
        // The text component writes the selected item of a part read back
        // (-1 for no items) where the new part had none: not the button's.
        auto *copy = dynamic_cast<TBrimIconButtonBase *>(
            RoundTrip(b, &xml, QStringLiteral("<selectedIndex>-1</selectedIndex>")));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->IsBound());
        EXPECT_EQ(copy->Style(), b->Style());
        EXPECT_EQ(copy->ShowText(), b->ShowText());
        EXPECT_EQ(copy->ShowAlarm(), b->ShowAlarm());
        EXPECT_EQ(copy->TextDirection(), MiTextRight);
        EXPECT_EQ(copy->GetColor(), 0xFF0000FFu);
        EXPECT_EQ(copy->Size(), b->Size());
        const QImage image = Render(copy);
        EXPECT_GT(CountNear(image, 0xFF0000FF, 40), 0); // the icon's placeholder outline
    }
}

TEST_F(IconButtonTest, PageXmlValuesAreClampedAndUnknownNamesFallBack)
{
    TBrimIconButtonBase *b = Make("IconButton2");
    ASSERT_TRUE(b && b->IsBound());
    QString xml = ToXml(b);
    xml.replace(QStringLiteral("</control>"),
                QStringLiteral("<style>ibsHexagon</style><textDirection>Up</textDirection>"
                               "<iconSize>1000000</iconSize></control>"));
    // The button's own elements come first in the element; the added ones are read.
    xml.replace(QRegularExpression(QStringLiteral("<groupChildrenDescriptors>.*</groupChildrenDescriptors>")),
                QString());
    auto *loaded = LoadAs<TBrimIconButtonBase>(xml);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Style(), ibsNone);
    EXPECT_EQ(loaded->TextDirection(), MiTextBottom);
    EXPECT_EQ(loaded->IconSize()->Value(), 1000);
    // Without its parts the button is not bound, and its setters change nothing visible.
    EXPECT_FALSE(loaded->IsBound());
    const QSizeF before = loaded->Size();
    loaded->SetText(QStringLiteral("x"));
    loaded->SetShowAlarm(true);
    EXPECT_EQ(loaded->Size(), before);
    EXPECT_FALSE(Render(loaded).isNull());
}

TEST_F(IconButtonTest, ButtonMissingOnePartIsNotBound)
{
    TBrimIconButtonBase *b = Make("IconLabel2");
    ASSERT_TRUE(b && b->IsBound());
    QString xml = ToXml(b);
    // Drop the label's element.
    const QString label = QStringLiteral("<alias>label</alias>");
    ASSERT_TRUE(xml.contains(label)) << xml.toStdString();
    const int at = xml.indexOf(label);
    const int start = xml.lastIndexOf(QStringLiteral("<control "), at);
    const int end = xml.indexOf(QStringLiteral("</control>"), at) + int(qstrlen("</control>"));
    xml.remove(start, end - start);
    auto *loaded = LoadAs<TBrimIconButtonBase>(xml);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsBound());
    EXPECT_NE(loaded->IconCom(), nullptr);
    EXPECT_NO_THROW(loaded->LayoutChildComs());
}

} // namespace
