// The selectors and small editors of the colour popup, each on its own.
#include "properties/colors/BrimColorboxs.h"
#include "support/UserInput.h"
#include "properties/colors/UBrimColorEditors.h"
#include "properties/colors/UBrimColorSelectors.h"
#include "support/TestSupport.h"
#include "vx/VxWait.h"

#include <QMenu>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives each small colour widget on its own, through setters, key presses or clicks, and checks
// both what it shows and what it reports through its callbacks. Two colour forms meet here, the
// TColor that some callbacks carry and the 32-bit value with alpha in the top byte, so several
// checks convert with ColorToAlphaColor before comparing. The text fields correct their content
// when Return or Commit ends the entry. The recent and favourite rows work directly on a list lent
// by the fixture, while the other widgets are set and read through their own methods.
TEST(ColorEditTest, HexTextReadsByItsLength)
{
    // Three digits are doubled, so F0A gives FF00AA. Four digits fill red and green and leave blue
    // at 0, and the fifth digit of ABCDE is dropped. Past six digits the rest is cut, and text
    // that is too short or not hexadecimal gives black.
    const struct
    {
        const char *text;
        quint32 rgb;
    } cases[] = {
        {"ABC", 0xAABBCC}, {"F0A", 0xFF00AA}, {"ABCDE", 0xABCD00}, {"ABCD", 0xABCD00}, {"AB", 0x000000},
        {"", 0x000000},    {"123456", 0x123456}, {"1234567", 0x123456}, {"zzzzzz", 0x000000},
    };
    for (const auto &c : cases) {
        const TColor col = TColorEdit::ColorOfText(QString::fromLatin1(c.text));
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(ColorToAlphaColor(col, 1) & 0xFFFFFFu, c.rgb) << c.text;
    }
}

TEST(ColorEditTest, ReportsEnterAndLeavingAsCommitAndOtherKeysAsTest)
{
    QWidget host;
    auto *edit = new TColorEdit(&host);
    auto *other = new QLineEdit(&host);
    other->move(0, 40);
    // The window must be active, because key input and focus changes reach the field only then.
    ASSERT_TRUE(vxtest::ShowActive(&host));
    QList<QPair<QString, quint32>> log;
    edit->OnColorChanged = [&](QObject *, TColor c, float a, bool m) {
        // A commit from the keyboard passes -1 in place of an alpha from 0 to 1, and false as the
        // last argument, which the palette passes as true after a click.
        EXPECT_EQ(a, -1);
        EXPECT_FALSE(m);
        log.append({QStringLiteral("commit"), c});
    };
    edit->OnTestColorChanged = [&](QObject *, TColor c, float, bool) { log.append({QStringLiteral("test"), c}); };
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("f"));
    QTest::keyClick(edit, Qt::Key_Return);
    // One typed digit gives one test report and Return exactly one commit, so Return does not
    // count as a test as well.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].first, QStringLiteral("test"));
    EXPECT_EQ(log[1].first, QStringLiteral("commit"));
    // Characters that are no hexadecimal digits are refused.
    QTest::keyClicks(edit, QStringLiteral("g"));
    EXPECT_EQ(edit->text(), QStringLiteral("f"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(log.last().first, QStringLiteral("commit"));
    // The alpha byte 80 is not shown: the field holds the six digits of red, green and blue.
    edit->SetColor(0x80AB12CD);
    EXPECT_EQ(edit->text(), QStringLiteral("AB12CD"));
}

// The field works in whole percent while OnChanged passes a fraction, so 150 is clamped to 100 and
// reported as 1.0. Field and slider must agree afterwards.
TEST(AlphaEditorTest, FieldClampsRewritesAndReports)
{
    TAlphaWorker w;
    w.show();
    QList<float> changed;
    w.OnChanged = [&](QObject *, float v) { changed.append(v); };
    TAlphaEdit *edit = w.Edit();
    edit->setFocus();
    edit->setText(QStringLiteral("150"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    // Rewriting the text from 150 to 100 must not come back as a second report.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FLOAT_EQ(changed[0], 1.0f);
    EXPECT_EQ(w.Slider()->value(), 100);

    // Clearing the field while typing shows "0".
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));

    // 0.42 becomes 42 in field and slider. The count below still stands at 1, which also proves
    // that clearing the field with Backspace reported nothing.
    w.SetValue(0.42f);
    EXPECT_EQ(edit->text(), QStringLiteral("42"));
    EXPECT_EQ(w.Slider()->value(), 42);
    EXPECT_EQ(changed.size(), 1); // setting in code reports nothing
}

// The text is cut to three characters first and clamped to 360 afterwards: 4000 becomes 400 and
// then 360. A text already in range is not rewritten as a number, so 0090 is shown as 009 while 9
// is reported. An empty field counts as 0.
TEST(AngleEditorTest, CommitCutsAndClamps)
{
    const struct
    {
        const char *typed;
        const char *shown;
        int reported;
    } cases[] = {{"4000", "360", 360}, {"45", "45", 45}, {"", "0", 0}, {"361", "360", 360}, {"0090", "009", 9}};
    for (const auto &c : cases) {
        TAngleEdit e;
        // Each expected value is 0 or more, so a Commit that reports nothing fails the comparison.
        int reported = -1;
        e.OnAngleTextChanged = [&](QObject *, int v) { reported = v; };
        e.setText(QString::fromLatin1(c.typed));
        e.Commit();
        EXPECT_EQ(e.text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(reported, c.reported) << c.typed;
    }
}

TEST(GradientEditorTest, SelectedEndPointTakesTheColourAndRatiosStay)
{
    TGradientWorker w;
    EXPECT_TRUE(w.IsStartPointSelected());
    EXPECT_FLOAT_EQ(w.Gradient().ColorRatio, 0);
    EXPECT_FLOAT_EQ(w.Gradient().ColorRatio1, 1);
    TFillGradient g;
    g.Color = 0xFF111111;
    g.Color1 = 0xFF222222;
    g.ColorRatio = 0.2f;
    g.ColorRatio1 = 0.8f;
    g.Angle = 30;
    w.SetGradient(g);
    EXPECT_EQ(w.AngleEdit()->text(), QStringLiteral("30"));
    // Counting begins after SetGradient, so only the switch of the end point is counted.
    int selects = 0;
    w.OnSelectChanged = [&](QObject *) { ++selects; };
    w.SetIsStartPointSelected(false);
    EXPECT_TRUE(w.IsStopPointSelected());
    EXPECT_FALSE(w.Tracker()->StartPoint()->Selected());
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(w.GradientColor(), 0xFF222222u);
    w.SetGradientColor(0xFF00FF00);
    EXPECT_EQ(w.Gradient().Color, 0xFF111111u);
    EXPECT_EQ(w.Gradient().Color1, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(w.Gradient().ColorRatio, 0.2f);
    EXPECT_FLOAT_EQ(w.Gradient().ColorRatio1, 0.8f);
    // The handles show their selection by a grey, 606060 for the selected one and the lighter
    // B9B9B9 for the other, and not the colours of the gradient.
    EXPECT_EQ(w.Tracker()->StopPoint()->FillColor(), 0xFF606060u);
    EXPECT_EQ(w.Tracker()->StartPoint()->FillColor(), 0xFFB9B9B9u);
}

// Selectors get only a pointer to the list and change it in place. Each selector is local to its
// test and gone before TearDown deletes the entries still in the list.
class SelectorTest : public ::testing::Test
{
protected:
    void SetUp() override { brim::test::EnsureInterfaceTexts(); }
    void TearDown() override
    {
        qDeleteAll(List);
        List.clear();
    }
    TColorValueList List;
};

TEST_F(SelectorTest, RecentRowMovesARepeatToTheFrontAndKeepsAtMostTwenty)
{
    TRecentColorSelector recent;
    recent.SetColors(&List);
    for (quint32 i = 0; i < 20; ++i)
        recent.AddRecentColor(0xFF000000u + i);
    ASSERT_EQ(List.size(), 20);
    // The newest colour comes first: i ends at 19, which is 13 in hexadecimal.
    EXPECT_EQ(List.first()->Color, 0xFF000013u);
    // A repeat (alpha not compared) moves to the front, the length stays.
    recent.AddRecentColor(0x40000005u);
    EXPECT_EQ(List.size(), 20);
    EXPECT_EQ(List.first()->Color, 0xFF000005u);
    EXPECT_EQ(std::count_if(List.begin(), List.end(), [](const TColorValue *v) { return v->Color == 0xFF000005u; }), 1);
    // A new colour drops the oldest and enters opaque.
    recent.AddRecentColor(0x80ABCDEFu);
    EXPECT_EQ(List.size(), 20);
    EXPECT_EQ(List.first()->Color, 0xFFABCDEFu);
    EXPECT_EQ(List.first()->FillKind, ftSolid);
    // Colour 0 was still the oldest after 5 had moved to the front, so it is the one dropped and 1
    // is now last.
    EXPECT_EQ(List.last()->Color, 0xFF000001u);
    EXPECT_EQ(recent.Items().size(), 20);
    EXPECT_EQ(recent.Items()[1]->x(), 13);

    // A longer list read from the file is cut when a colour is added.
    for (quint32 i = 0; i < 10; ++i) {
        // These entries go in without the selector, which makes 30, so the next AddRecentColor has
        // to drop more than one to get back to 20.
        auto *v = new TColorValue;
        v->Color = 0xFF100000u + i;
        List.append(v);
    }
    recent.AddRecentColor(0xFF777777u);
    EXPECT_EQ(List.size(), 20);
}

TEST_F(SelectorTest, FavouritesAddUpToTwentyFourAndRemoveThroughTheMenu)
{
    TVxComboColorBox box;
    // The add button takes the current colour of this box, alpha included.
    box.SetColor(0x80FF0000);
    TFavColorSelector fav;
    fav.ComboColorBox = &box;
    fav.SetColors(&List);
    fav.show();
    EXPECT_EQ(fav.AddButton()->pos(), QPoint(0, 0));
    // The 23 clicks add the same colour each time: unlike the recent row, favourites keep repeats.
    for (int i = 0; i < 23; ++i)
        brim::test::UserClick(fav.AddButton(), Qt::LeftButton);
    EXPECT_EQ(List.size(), 23);
    EXPECT_EQ(List.first()->Color, 0x80FF0000u);
    EXPECT_FALSE(fav.AddButton()->isHidden());
    // Right of the last block in the second row.
    EXPECT_EQ(fav.AddButton()->pos(), QPoint(22 * 10 + 23, 2 + 19 + 1));
    brim::test::UserClick(fav.AddButton(), Qt::LeftButton);
    EXPECT_EQ(List.size(), 24);
    EXPECT_TRUE(fav.AddButton()->isHidden());
    // At the limit of 24 AddColor must leave the list alone, even when it is called directly and
    // not through the button.
    TColorValue more;
    fav.AddColor(more);
    EXPECT_EQ(List.size(), 24);
    // Translucent favourites keep their alpha on the block.
    EXPECT_NEAR(fav.Items().first()->Alpha(), 128 / 255.0, 1e-6);

    // The context click stores the block as CurrentBlock and the menu action works on it, so it
    // must stay remembered after the menu is hidden.
    fav.BlockContextClicked(fav.Items()[3], QPoint(0, 0));
    fav.PopupMenu()->hide();
    EXPECT_EQ(fav.CurrentBlock(), fav.Items()[3]);
    fav.PopupMenu()->actions().first()->trigger();
    EXPECT_EQ(List.size(), 23);
    EXPECT_FALSE(fav.AddButton()->isHidden());
    EXPECT_EQ(fav.PopupMenu()->actions().first()->text(), QStringLiteral("Remove"));
}

TEST_F(SelectorTest, PaletteHasTheStandardBlocksAndKeepsItsSelectionForUnknownColours)
{
    TColorSelector palette;
    // The blocks form one flat list: 12 in the first group, six cubes of 36 and a last row of 20,
    // which makes 248.
    ASSERT_EQ(palette.Items().size(), 12 + 6 * 36 + 20);
    auto rgb = [](const TColorBlock *b) { return ColorToAlphaColor(b->Color(), 1) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(palette.Items()[6]), 0x0000FFu);
    EXPECT_EQ(palette.Items()[6]->pos(), QPoint(0, 78));
    // Cube in row 2, column 3 (red 255), block row 6 (blue 255), column 1 (green 0).
    const TColorBlock *b = palette.Items()[12 + 5 * 36 + 5 * 6 + 0];
    EXPECT_EQ(rgb(b), 0xFF00FFu);
    // The cube starts at 26 + 2 * 78 = 182 across and 78 down. Five blocks of 13 further down give
    // 143.
    EXPECT_EQ(b->pos(), QPoint(26 + 78 * 2, 78 + 13 * 5));
    EXPECT_EQ(rgb(palette.Items()[12 + 216 + 1]), 0x0D0D0Du);
    EXPECT_EQ(palette.Items().last()->pos(), QPoint(13 * 19, 166));

    QList<quint32> reported;
    palette.OnChanged = [&](QObject *, TColor c, float, bool mouse) {
        EXPECT_TRUE(mouse);
        reported.append(ColorToAlphaColor(c, 1) & 0xFFFFFFu);
    };
    palette.show();
    brim::test::UserClick(palette.Items()[8], Qt::LeftButton);
    ASSERT_EQ(reported, QList<quint32>{0xFF0000u});
    EXPECT_TRUE(palette.Items()[8]->Selected());
    // 123457 is no colour of the palette, so red stays selected. Pure green is one, so the
    // selection then moves from block 8 to block 7.
    palette.SetColor(AlphaColorToColor(0xFF123457));
    EXPECT_TRUE(palette.Items()[8]->Selected());
    palette.SetColor(AlphaColorToColor(0xFF00FF00));
    EXPECT_FALSE(palette.Items()[8]->Selected());
    EXPECT_TRUE(palette.Items()[7]->Selected());
    // Only the click was reported; SetColor moves the selection silently.
    EXPECT_EQ(reported.size(), 1);
}

TEST(AdvancedPanelTest, ColourRoundTripsAndRaisesChangingOnlyForANewColour)
{
    TAdvColorPanel panel;
    int changing = 0;
    panel.OnChanging = [&](QObject *) { ++changing; };
    panel.SetColor(0xFFFF0000);
    EXPECT_EQ(panel.Color(), 0xFFFF0000u);
    EXPECT_EQ(changing, 1);
    panel.SetColor(0xFFFF0000);
    EXPECT_EQ(changing, 1);
    panel.SetColor(0x800000FF);
    EXPECT_EQ(qAlpha(panel.Color()), 0x80);
    // Blue lies at 240 degrees on the hue circle, and its alpha of 80 is kept beside it.
    EXPECT_EQ(panel.HueBar()->value(), 240);
}

} // namespace
