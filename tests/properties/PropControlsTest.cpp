// The property area's own controls: icon-button enumerations, the border
// side selector, the set check list, the zoom combo, the proportion lock, the
// state button flag and the tab bar.
#include "components/core/UBrimComText.h"
#include "support/UserInput.h"
#include "libs/vxlib/kit/VxTypes.h"
#include "properties/FramePropNavigateBar.h"
#include "properties/UBrimControls.h"
#include "properties/UBrimPropertyControl.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// An icon enumeration with five values whose icon count is chosen by the test, so that it can also
// be too small. The bool property stands ahead of Way to show that the group passes over it when
// it looks for the enumeration.
class TFiveWays : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(TWay Way READ Way WRITE SetWay)
public:
    enum TWay { wOne, wTwo, wThree, wFour, wFive };
    Q_ENUM(TWay)
    explicit TFiveWays(int AIcons)
        : TBrimIconEnum(QStringList(QVector<QString>(AIcons, QStringLiteral("no_such_picture")).toList()), nullptr)
    {
    }
    bool Flag() const { return false; }
    void SetFlag(bool) {}
    TWay Way() const { return FWay; }
    void SetWay(TWay v) { FWay = v; }

private:
    // Starts at the third value, so the expected first selection is ordinal 2 and cannot be
    // mistaken for a default of 0.
    TWay FWay = wThree;
};

// Publishes an int and no enumeration or set, which leaves SetIconEnum nothing to build buttons
// from, so it must raise.
class TNoEnumeration : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    TNoEnumeration() : TBrimIconEnum({QStringLiteral("a")}, nullptr) {}
    int Count() const { return 1; }
};

namespace {

TEST(IconEnumGroupTest, EnumerationGetsOneRadioButtonPerValueAndSkipsBooleans)
{
    TFiveWays ways(5);
    TIconEnumGroup group;
    // Wide enough for a single row: five buttons of 20 with four gaps of 2 take 108. The width has
    // to be set before SetIconEnum, which lays the buttons out.
    group.resize(400, 20);
    group.SetIconEnum(&ways);
    EXPECT_EQ(group.DataTypeKind(), tkEnumeration);
    EXPECT_STREQ(group.DataPropInfo().name(), "Way");
    ASSERT_EQ(group.Items().size(), 5);
    EXPECT_EQ(group.SelectedOrdinal(), 2);
    EXPECT_EQ(group.Items()[1]->x() - group.Items()[0]->x(), 22); // size 20, gap 2
    EXPECT_EQ(group.height(), 20);
    int changes = 0;
    group.OnChange = [&](QObject *) { ++changes; };
    group.Items()[4]->SetIsChecked(true);
    EXPECT_EQ(group.SelectedOrdinal(), 4);
    EXPECT_FALSE(group.Items()[2]->IsChecked());
    // A lower bound, because checking one button also unchecks another and the number of reports
    // for that is left open.
    EXPECT_GE(changes, 1);
}

TEST(IconEnumGroupTest, NarrowGroupWrapsIntoRows)
{
    TFiveWays ways(5);
    TIconEnumGroup group;
    // Two buttons need 20 + 2 + 20 = 42 and fit into 50; a third would need 64.
    group.resize(50, 20); // two buttons per row
    group.SetIconEnum(&ways);
    EXPECT_EQ(group.Items()[2]->x(), 0);
    EXPECT_EQ(group.Items()[2]->y(), 22);
    // Five buttons fall into rows of 2, 2 and 1. The last row starts at 44 and is 20 high, so the
    // group grows from 20 to 64.
    EXPECT_EQ(group.height(), 2 * 22 + 20);
}

TEST(IconEnumGroupTest, TooFewIconsOrNoEnumerationRaise)
{
    // Four icons for the five values of the enumeration.
    TFiveWays four(4);
    TIconEnumGroup a;
    try
    {
        a.SetIconEnum(&four);
        FAIL() << "no error";
    }
    catch (const EBrimError &e)
    {
        // The whole message is compared, including its spelling and the doubled quote, so any
        // change to the text has to be made here too.
        EXPECT_EQ(e.Message(), QStringLiteral("TVxSpeedButtnGroup:Icons''s count not enough."));
    }
    TNoEnumeration none;
    TIconEnumGroup b;
    EXPECT_THROW(b.SetIconEnum(&none), EBrimError);
}

TEST(IconEnumGroupTest, SetGetsToggleButtonsShowingTheMembers)
{
    TFontStylesEnum styles;
    // Bold and underline are the first and third buttons, which leaves an unchecked one between
    // them.
    styles.SetFontStyles(TFontStyles(fsBold) | fsUnderline);
    TIconEnumGroup group;
    group.resize(400, 20);
    group.SetIconEnum(&styles);
    EXPECT_EQ(group.DataTypeKind(), tkSet);
    ASSERT_EQ(group.Items().size(), 4);
    EXPECT_TRUE(group.Items()[0]->IsChecked());
    EXPECT_FALSE(group.Items()[1]->IsChecked());
    EXPECT_TRUE(group.Items()[2]->IsChecked());
    EXPECT_EQ(group.CheckedSetText(), QStringLiteral("[fsBold,fsUnderline]"));
    group.Items()[1]->SetIsChecked(true);
    // The new member appears between the two others: the text follows the order of the buttons,
    // not the order of checking.
    EXPECT_EQ(group.CheckedSetText(), QStringLiteral("[fsBold,fsItalic,fsUnderline]"));
    EXPECT_TRUE(group.Items()[0]->IsChecked()); // toggles do not exclude each other
}

TEST(BorderModeSelectorTest, SidesReadAsBitsAndDrawOnlyWhenSelected)
{
    struct TCase
    {
        int Border;
        // The number is a sum of side bits. 9 stands for left and bottom, 6 for top and right, 15
        // for the four sides together.
        bool Left, Top, Right, Bottom;
    } cases[] = {{9, true, false, false, true}, {0, false, false, false, false}, {15, true, true, true, true},
                 {6, false, true, true, false}};
    for (const TCase &c : cases)
    {
        SCOPED_TRACE(c.Border);
        TRectangleBorderModeSelector sel;
        int changes = 0;
        sel.OnChange = [&](QObject *) { ++changes; };
        sel.SetBorder(c.Border);
        EXPECT_EQ(sel.Border(), c.Border);
        EXPECT_EQ(sel.Panel()->FLeftBorder->Selected(), c.Left);
        EXPECT_EQ(sel.Panel()->FTopBorder->Selected(), c.Top);
        EXPECT_EQ(sel.Panel()->FRightBorder->Selected(), c.Right);
        EXPECT_EQ(sel.Panel()->FBottomBorder->Selected(), c.Bottom);
        EXPECT_EQ(sel.DrawnSides(), c.Border);
        // The count is 4 even for border 0, where no side ends up selected. A handler must not
        // take one call for one changed side.
        EXPECT_EQ(changes, 4); // every side reports its setting
    }
}

TEST(BorderModeSelectorTest, ClickingASideTogglesIt)
{
    TRectangleBorderModeSelector sel;
    sel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sel));
    // Only the left side is set. Clicking the bottom one adds 8 and gives 9, and the next click
    // takes it away again.
    sel.SetBorder(1);
    // The sides are in the pop-up the face opens.
    ASSERT_TRUE(brim::test::UserClick(&sel, Qt::LeftButton));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sel.PopupFrame()));
    TRectangleBorderShower *bottom = sel.Panel()->FBottomBorder;
    brim::test::UserClick(bottom, Qt::LeftButton);
    EXPECT_EQ(sel.Border(), 9);
    // The pen follows the selection: dashed while the side is selected, none once it is off.
    EXPECT_EQ(bottom->StrokePen().style(), Qt::DashLine);
    brim::test::UserClick(bottom, Qt::LeftButton);
    EXPECT_EQ(sel.Border(), 1);
    EXPECT_EQ(bottom->StrokePen().style(), Qt::NoPen);
    sel.setEnabled(false);
    EXPECT_EQ(sel.FaceFillColor(), QColor::fromRgba(0xFFEDEDED));
}

TEST(SetPropPanelTest, ValueIsTheCommaTextOfCheckedMembers)
{
    TSetPropPanel panel;
    // Without type information there are no members to match names against, so both reading and
    // writing raise. SetTypeInfo has to come first.
    EXPECT_THROW(panel.SetValue(QStringLiteral("a")), EBrimError);
    EXPECT_THROW((void)panel.Value(), EBrimError);
    panel.SetTypeInfo(TSetTypeInfo::FromEnum(QMetaEnum::fromType<TShapeBorderMode>()));
    EXPECT_EQ(panel.Value(), QString());
    int changes = 0;
    panel.OnValueChange = [&](QObject *) { ++changes; };
    panel.SetValue(QStringLiteral("bmBottom,bmLeft"));
    EXPECT_EQ(changes, 0); // by code
    // The names went in as bottom, left and come back as left, bottom: the value is put together
    // in member order, so it may differ as text from what was set.
    EXPECT_EQ(panel.Value(), QStringLiteral("bmLeft,bmBottom"));
    // A click by the user is reported, unlike SetValue above.
    panel.Box(QStringLiteral("bmTop"))->click();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(panel.Value(), QStringLiteral("bmLeft,bmTop,bmBottom"));
}

TEST(PercentComboEditTest, NormalisesClampsAndRestores)
{
    // Blanks, leading zeros and the percent sign go, which leaves 50. A text of zeros alone, or
    // one that starts with the percent sign, comes back empty.
    EXPECT_EQ(TPercentComboEdit::NormalizeText(QStringLiteral(" 0050% ")), QStringLiteral("50"));
    EXPECT_EQ(TPercentComboEdit::NormalizeText(QStringLiteral("000")), QString());
    EXPECT_EQ(TPercentComboEdit::NormalizeText(QStringLiteral("%12")), QString());

    QWidget form;
    auto *zoom = new TPercentComboEdit(&form);
    auto *other = new QLineEdit(&form);
    other->move(0, 40);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(zoom->MinValue(), 6);
    EXPECT_EQ(zoom->MaxValue(), 400);
    QList<int> seen;
    zoom->OnChangeProc = [&](int v) { seen.append(v); };

    struct TCase
    {
        // 5 is raised to the minimum of 6, 999 is lowered to the maximum of 400, and the letters
        // of ab12 are dropped.
        const char *Typed;
        int Value;
    } cases[] = {{"0050%", 50}, {"5", 6}, {"999", 400}, {"ab12", 12}};
    for (const TCase &c : cases)
    {
        SCOPED_TRACE(c.Typed);
        // Emptied for each case, as the keys would otherwise be added to the text of the case
        // before.
        zoom->lineEdit()->clear();
        QTest::keyClicks(zoom->lineEdit(), QLatin1String(c.Typed));
        EXPECT_EQ(zoom->Value(), c.Value);
    }
    EXPECT_FALSE(seen.isEmpty());

    zoom->SetValue(80);
    const int before = int(seen.size());
    EXPECT_EQ(zoom->currentText(), QStringLiteral("80%"));
    EXPECT_EQ(int(seen.size()), before); // by code: no change
    zoom->setFocus();
    zoom->lineEdit()->clear();
    // Losing the focus is what brings the last value back into the emptied edit, so the edit must
    // have had the focus first.
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(zoom->currentText(), QStringLiteral("80%"));
    // Emptying reported 100; the value shown again is reported on leaving.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 80);
}

TEST(PercentComboEditTest, ItemsSetTheRange)
{
    TPercentComboEdit zoom;
    zoom.SetItems({QStringLiteral("10%"), QStringLiteral("250%")});
    EXPECT_EQ(zoom.MinValue(), 10);
    EXPECT_EQ(zoom.MaxValue(), 250);
    // With no items to take limits from, the range falls back to 0 to 100 and does not keep 10 to
    // 250.
    zoom.SetItems({});
    EXPECT_EQ(zoom.MinValue(), 0);
    EXPECT_EQ(zoom.MaxValue(), 100);
}

TEST(ProportionLockerTest, PressesToggleAndReportCodeDoesNot)
{
    QWidget form;
    auto *lock = new TProportionLocker(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(lock->size(), QSize(16, 40));
    int changes = 0;
    lock->OnChange = [&](QObject *) { ++changes; };
    brim::test::UserClick(lock, Qt::LeftButton);
    EXPECT_TRUE(lock->IsSelected());
    brim::test::UserClick(lock, Qt::LeftButton);
    EXPECT_FALSE(lock->IsSelected());
    EXPECT_EQ(changes, 2);
    lock->SetIsSelected(true);
    // Still 2: setting the state by code changes it without a report, so a handler that sets the
    // lock itself does not call itself again.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(lock->StrokeColor(), QColor::fromRgba(0xFF444444));
    // The gap square for 16 x 40: cx 8.5, cy 18.5.
    EXPECT_EQ(lock->GapSquare(), QRectF(6.5, 19, 4, 4));
}

TEST(ProportionLockerTest, HoverFillsTheSquareOfAnUnselectedLock)
{
    TProportionLocker lock;
    EXPECT_FALSE(lock.IsSquareFilled());
    // The event is sent straight to the control, so neither a shown window nor the real pointer is
    // needed.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&lock, &enter);
    EXPECT_TRUE(lock.IsSquareFilled());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&lock, &leave);
    EXPECT_FALSE(lock.IsSquareFilled());
}

TEST(NavigateBarTest, ClickingTabsRaisesItemClickAndChangeOnlyForANewTab)
{
    brim::test::EnsureInterfaceTexts();
    QWidget form;
    form.resize(24, 300);
    auto *bar = new TFrame_PropIconNavigateBar(&form);
    bar->resize(24, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    int clicks = 0, changes = 0;
    bar->OnItemClick = [&](QObject *) { ++clicks; };
    bar->OnChanged = [&](QObject *) { ++changes; };
    EXPECT_EQ(bar->PropType(), PtProperty);
    // The property tab is already the current one, so the click is reported but no change is.
    brim::test::UserClick(bar->Rect_Property, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 0);
    brim::test::UserClick(bar->Rect_PageLink, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar->PropType(), PtLink);
    // Each tab has two pictures, of which one is visible: ImgSel on the selected tab, Img on the
    // others.
    EXPECT_TRUE(bar->Rect_PageLink->ImgSel->isVisible());
    EXPECT_FALSE(bar->Rect_PageLink->Img->isVisible());
    EXPECT_TRUE(bar->Rect_Property->Img->isVisible());
    EXPECT_FALSE(bar->Rect_Interactive->ImgSel->isVisible());
    // The left line is open beside the selected tab.
    EXPECT_EQ(bar->Line_Start->geometry().bottom() + 1, bar->Rect_PageLink->geometry().top());
    // QRect's bottom() is the last row inside the rectangle, so the + 1 gives the row where the
    // neighbour has to start for the two to touch without overlapping.
    EXPECT_EQ(bar->Line_End->geometry().top(), bar->Rect_PageLink->geometry().bottom() + 1);
    EXPECT_EQ(bar->Rect_Interactive->toolTip(), QStringLiteral("Interactions"));
}

TEST(NavigateBarTest, SelectedIconsAreTintedOnOpaquePixelsOnly)
{
    // This format keeps colour and alpha separate, so the half-transparent pixel can be read back
    // exactly as it was set.
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, 0xFF000000);
    img.setPixel(1, 0, 0x80000000);
    const QImage tinted = TintOpaquePixels(img, 0xFFFE4066);
    EXPECT_EQ(tinted.pixel(0, 0), 0xFFFE4066u);
    // Alpha 0x80 is not fully opaque, so the pixel keeps its black; soft icon edges are left
    // untinted.
    EXPECT_EQ(tinted.pixel(1, 0), img.pixel(1, 0));
}

} // namespace

#include "PropControlsTest.moc"


