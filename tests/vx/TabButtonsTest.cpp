// The tab bar: building tabs from text, selection events, the classic look's
// scrolling, overflow menu and wheel, and captions with icons.
#include "VxWait.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "talvik/TalvikError.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a tab bar through its setters and synthetic mouse, wheel and hover events, then compares
// geometry, selection and painted pixels. The recorder hooks the bar's three callbacks; when it is
// attached decides which events a test sees, since the first text already selects a tab. Most
// layout checks work without showing the bar. The classic-look tests share a builder for a
// five-tab bar and differ in its width and in whether all tabs must be shown.
struct Events
{
    std::vector<int> selected;
    int changes = 0;
    std::vector<QObject *> clicks;
    // The callbacks keep a pointer to this recorder, so it must not be moved or copied elsewhere
    // while the bar can still fire them.
    void Attach(TVxTabButtonBar &bar)
    {
        bar.OnSelected = [this](QObject *, int i) { selected.push_back(i); };
        bar.OnChange = [this](QObject *) { ++changes; };
        bar.OnItemClick = [this](QObject *, QObject *data) { clicks.push_back(data); };
    }
};

TEST(TabBar, TextGivesTabsAndOneSelectionEvent)
{
    TVxTabButtonBar bar;
    bar.SetStyle(TVxTabButtonBarStyle::tsFlat);
    bar.resize(300, 30);
    Events ev;
    ev.Attach(bar);
    bar.SetText(QStringLiteral("A,B,C"));
    ASSERT_EQ(bar.ItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Three tabs share 300 pixels, so tab i starts at 100 * i.
        EXPECT_EQ(bar.Items()[i]->geometry(), QRect(100 * i, 0, 100, 30));
        EXPECT_EQ(bar.Items()[i]->TabIndex(), i);
    }
    EXPECT_EQ(bar.Items()[1]->Text(), QStringLiteral("B"));
    EXPECT_EQ(bar.SelectedIndex(), 0);
    // Filling an empty bar selects tab 0 and reports that once through each of the two callbacks.
    EXPECT_EQ(ev.selected, std::vector<int>{0});
    EXPECT_EQ(ev.changes, 1);
    // Setting the same text again must not report a second selection.
    bar.SetText(QStringLiteral("A,B,C"));
    EXPECT_EQ(ev.selected.size(), 1u);
    EXPECT_EQ(ev.changes, 1);
    // Qt holds back the resize event of a hidden widget until it is shown. Once the bar is
    // visible, the resize to 90 reaches it directly and each tab becomes 30 wide.
    bar.show();
    bar.resize(90, 30);
    EXPECT_EQ(bar.Items()[2]->geometry(), QRect(60, 0, 30, 30));
}

TEST(TabBar, CaptionsSplitStrictly)
{
    // Blanks around a caption are kept, quotes protect a comma, and a doubled quote inside quotes
    // stands for one. A trailing comma yields a last empty caption, while an empty text yields no
    // captions at all.
    const struct
    {
        QString text;
        QStringList captions;
    } cases[] = {
        {QStringLiteral(" A,B"), {QStringLiteral(" A"), QStringLiteral("B")}},
        {QStringLiteral("\"x,y\",z"), {QStringLiteral("x,y"), QStringLiteral("z")}},
        {QStringLiteral("\"say \"\"hi\"\"\""), {QStringLiteral("say \"hi\"")}},
        {QStringLiteral("a,,b,"), {QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}},
        {QString(), {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SplitDelimitedStrict(c.text), c.captions) << c.text.toStdString();
    }
    TVxTabButtonBar bar;
    bar.SetText(QStringLiteral(" A,B"));
    EXPECT_EQ(bar.Items()[0]->Text(), QStringLiteral(" A"));
}

TEST(TabBar, SelectedIndexClampsAndEmptyBarRaises)
{
    TVxTabButtonBar bar;
    // With no tabs there is no index to clamp to, so the setter throws and the selection stays at
    // -1.
    EXPECT_THROW(bar.SetSelectedIndex(0), EListError);
    EXPECT_EQ(bar.SelectedIndex(), -1);
    bar.SetText(QStringLiteral("a,b,c"));
    // With three tabs, 7 is clamped to the last index 2 and, below, -2 to the first index 0.
    bar.SetSelectedIndex(7);
    EXPECT_EQ(bar.SelectedIndex(), 2);
    bar.SetSelectedIndex(-2);
    EXPECT_EQ(bar.SelectedIndex(), 0);
    // Built on the bar but never added to its items, so the lookup must not find it.
    TVxTabButton stranger(&bar);
    EXPECT_EQ(bar.Indexof(&stranger), -1);
    EXPECT_EQ(bar.Indexof(bar.Items()[1]), 1);
}

TEST(TabBar, ClickingSelectedTabReportsClickButNoSelection)
{
    TVxTabButtonBar bar;
    bar.resize(300, 30);
    std::vector<std::unique_ptr<TItemData>> list;
    QObject d0, d1;
    list.push_back(std::make_unique<TItemData>(QStringLiteral("One"), &d0));
    list.push_back(std::make_unique<TItemData>(QStringLiteral("Two"), &d1));
    // Ownership of the item data moves to the bar; d0 and d1 remain locals of the test and are
    // only pointed to. The bar's text is then composed from the captions.
    bar.SetDataProvider(std::move(list));
    EXPECT_EQ(bar.Text(), QStringLiteral("One,Two"));
    Events ev;
    // Attached after the data is set, so the initial selection of tab 0 is not recorded and the
    // list of selections starts empty.
    ev.Attach(bar);
    // Tab 0 is already selected: the click is reported with its data object, but no selection
    // event follows.
    QTest::mouseClick(bar.Items()[0], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(ev.selected.empty());
    ASSERT_EQ(ev.clicks.size(), 1u);
    EXPECT_EQ(ev.clicks[0], &d0);
    QTest::mouseClick(bar.Items()[1], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(ev.selected, std::vector<int>{1});
    EXPECT_EQ(ev.clicks.back(), &d1);
    // Two tabs share 300 pixels and meet at x = 150. A point on that edge belongs to neither tab,
    // and y = 31 lies below the bar's height of 30.
    EXPECT_EQ(bar.GetItemWithMousePoint(160, 10), &d1);
    EXPECT_EQ(bar.GetItemWithMousePoint(150, 10), nullptr); // on the shared edge
    EXPECT_EQ(bar.GetItemWithMousePoint(160, 31), nullptr);
}

// The host owns the returned bar. Look, item width and size are set before the text, so the tabs
// are laid out with their final settings. Five tabs of 120 that overlap by one pixel need 5 * 120
// - 4 = 596 pixels.
TVxTabButtonBar *ClassicBar(QWidget *host, int width, bool showAll = false)
{
    auto *bar = new TVxTabButtonBar(host);
    bar->SetStyle(TVxTabButtonBarStyle::tsOld);
    bar->SetShowAllItems(showAll);
    bar->SetMonospaced(true);
    bar->SetItemWidth(120);
    bar->resize(width, 30);
    bar->SetText(QStringLiteral("One,Two,Three,Four,Five"));
    return bar;
}

TEST(TabBar, ClassicScrollsAndShowsOverflowWhenNarrow)
{
    QWidget host;
    TVxTabButtonBar *bar = ClassicBar(&host, 400);
    ASSERT_TRUE(bar->LeftButton() && bar->RightButton() && bar->MenuButton());
    EXPECT_FALSE(bar->LeftButton()->isHidden());
    EXPECT_FALSE(bar->RightButton()->isHidden());
    EXPECT_FALSE(bar->MenuButton()->isHidden());
    // The menu button takes the last 30 of the 400 pixels and the right scroll button the 30
    // before it, which leaves x = 30 to 340 for tabs.
    EXPECT_EQ(bar->MenuButton()->geometry(), QRect(370, 0, 30, 30));
    EXPECT_EQ(bar->RightButton()->geometry(), QRect(340, 0, 30, 30));
    const auto &t = bar->Items();
    EXPECT_EQ(t[0]->geometry(), QRect(30, 2, 120, 27));
    // Tab 1 starts at 30 + 119 = 149. Tab 2 would start at 268 and end at 388, past the right
    // button at 340, so only two tabs fit.
    EXPECT_EQ(t[1]->x(), 149); // neighbours share their border
    EXPECT_FALSE(t[1]->isHidden());
    EXPECT_TRUE(t[2]->isHidden());
    EXPECT_TRUE(t[4]->isHidden());

    // Selecting a hidden tab scrolls it in as the last tab fully shown.
    bar->SetSelectedIndex(4);
    // Two tabs fit at a time, so showing tab 4 as the last one puts tab 3 first.
    EXPECT_EQ(bar->StartIndex(), 3);
    EXPECT_FALSE(t[4]->isHidden());
    EXPECT_TRUE(t[2]->isHidden());
    EXPECT_EQ(t[3]->x(), 30);

    // The wheel and the scroll buttons move one tab at a time.
    QWheelEvent up(QPointF(100, 10), QPointF(100, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    // A positive wheel delta scrolls towards the first tab, here from start index 3 to 2.
    QApplication::sendEvent(bar, &up);
    EXPECT_EQ(bar->StartIndex(), 2);
    QTest::mouseClick(bar->LeftButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bar->StartIndex(), 1);
    bar->SetStartIndex(99);
    EXPECT_EQ(bar->StartIndex(), 3); // no further than the last tab needs
    // Already at the furthest start index, so another step to the right changes nothing.
    QTest::mouseClick(bar->RightButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bar->StartIndex(), 3);
}

TEST(TabBar, ClassicOverflowMenuOpensAndChoosesTab)
{
    QWidget host;
    TVxTabButtonBar *bar = ClassicBar(&host, 400);
    // The menu's position is compared in screen coordinates, so the host has to be on screen
    // first.
    ASSERT_TRUE(vxtest::ShowActive(&host));
    QMenu *menu = bar->PopupMenu();
    ASSERT_EQ(menu->actions().size(), 5);
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Three"));
    // A press without a release is enough to open the menu.
    QTest::mousePress(bar->MenuButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(vxtest::WaitUntil([&] { return menu->isVisible(); }));
    // The menu hangs from the button's lower left corner, as the button is 30 high.
    EXPECT_EQ(menu->pos(), bar->MenuButton()->mapToGlobal(QPoint(0, 30)));
    menu->hide();
    std::vector<int> selected;
    bar->OnSelected = [&](QObject *, int i) { selected.push_back(i); };
    // Triggers the entry directly instead of clicking in the popup. Tab 3 was hidden, since only
    // tabs 0 and 1 fit at first, so choosing it must also scroll it into view, with a single
    // selection event.
    menu->actions()[3]->trigger();
    EXPECT_EQ(bar->SelectedIndex(), 3);
    EXPECT_FALSE(bar->Items()[3]->isHidden());
    EXPECT_EQ(selected, std::vector<int>{3});
}

TEST(TabBar, ClassicWideEnoughHidesButtons)
{
    QWidget host;
    // 700 pixels exceed the 596 that the five tabs need, so nothing has to scroll.
    TVxTabButtonBar *bar = ClassicBar(&host, 700);
    EXPECT_TRUE(bar->LeftButton()->isHidden());
    EXPECT_TRUE(bar->MenuButton()->isHidden());
    for (auto *t : bar->Items()) {
        EXPECT_FALSE(t->isHidden());
    }
    // Show-all shares the width when the tabs would not fit.
    TVxTabButtonBar *shared = ClassicBar(&host, 400, true);
    EXPECT_TRUE(shared->LeftButton()->isHidden());
    // 400 / 5 = 80: the set item width of 120 gives way when all tabs must be shown.
    EXPECT_EQ(shared->Items()[0]->width(), 80);
    // Other looks have no scroll buttons.
    shared->SetStyle(TVxTabButtonBarStyle::tsButton);
    // Changing the look drops the scroll buttons entirely instead of hiding them, so callers must
    // check the pointer for null.
    EXPECT_EQ(shared->LeftButton(), nullptr);
}

TEST(TabBar, IconOnlyKeepsCaptionsOfTabsWithoutIcons)
{
    TVxTabButtonBar bar;
    bar.SetText(QStringLiteral("a,b"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // One icon for two tabs: icons belong to tabs by position, so tab 1 has none. The list is
    // edited in place through the returned reference, and UpdateIcons then brings the tabs in line
    // with it.
    bar.IconItems().append(icon);
    bar.UpdateIcons();
    bar.SetIsIconOnly(true);
    EXPECT_TRUE(bar.Items()[0]->IsIconOnly());
    // Without an icon, a tab reduced to its icon would be blank, so it keeps its caption.
    EXPECT_FALSE(bar.Items()[1]->IsIconOnly());
    EXPECT_TRUE(bar.Items()[1]->CaptionVisible());
}

TEST(TabBar, HoverColoursTheCaption)
{
    TVxTabButtonBar bar;
    bar.SetText(QStringLiteral("a,b"));
    // Tab 1 is used because tab 0 is selected from the start, and a selected tab does not react to
    // hovering, as the last check shows.
    TVxTabButton *b = bar.Items()[1];
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->CaptionColor(), bar.HoverColor());
    EXPECT_EQ(b->MouseState(), TVxTabButton::TMouseState::MsOver);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->CaptionColor(), bar.TextColor());
    QApplication::sendEvent(bar.Items()[0], &enter);
    EXPECT_EQ(bar.Items()[0]->MouseState(), TVxTabButton::TMouseState::MsNone);
}

TEST(TabBar, LooksPaint)
{
    // Each look draws its selected tab in the selection colour somewhere.
    for (auto style : {TVxTabButtonBarStyle::tsButton, TVxTabButtonBarStyle::tsFlat, TVxTabButtonBarStyle::tsOld}) {
        TVxTabButtonBar bar;
        bar.SetStyle(style);
        bar.SetShowAllItems(true);
        bar.resize(300, 30);
        bar.SetText(QStringLiteral("A,B,C"));
        bar.SetSelectedIndex(1);
        const QImage img = bar.grab().toImage();
        const QRect g = bar.Items()[1]->geometry();
        // The grabbed image uses the bar's coordinates, and so does the tab's geometry. The sample
        // lies one row above the tab's lowest, halfway across.
        EXPECT_EQ(img.pixelColor(g.center().x(), g.bottom() - 1), bar.SelColor()) << int(style);
    }
}

// Segmented tabs draw the sides their place gives them: the first of several
// no right side, a middle one neither left nor right, the last of three or
// more no left side; a middle tab draws a line at its left edge and the
// second-to-last one at its right edge, so neighbours are always separated.
TEST(TabBar, SegmentedTabsAreOutlinedByTheirPlace)
{
    struct Case
    {
        const char *text;
        std::vector<std::pair<bool, bool>> leftRight; // border column at the left, at the right
    };
    // With two tabs the first is also the second-to-last, so it still gets a line at its right
    // edge, and the last keeps its left side. With four, tab 1 has only its left line, while tab
    // 2, being second-to-last, has both.
    const Case cases[] = {{"A", {{true, true}}},
                          {"A,B", {{true, true}, {true, true}}},
                          {"A,B,C", {{true, false}, {true, true}, {false, true}}},
                          {"A,B,C,D", {{true, false}, {true, false}, {true, true}, {false, true}}}};
    for (const Case &c : cases) {
        TVxTabButtonBar bar;
        bar.resize(400, 30);
        bar.SetText(QString::fromLatin1(c.text));
        ASSERT_EQ(bar.ItemCount(), int(c.leftRight.size()));
        for (int i = 0; i < bar.ItemCount(); ++i) {
            TVxTabButton *tab = bar.Items()[i];
            // Grabs the tab alone, so column 0 and the last column are its own edges and not a
            // neighbour's.
            const QImage img = tab->grab().toImage();
            // Halfway down, the row stays clear of the top and bottom borders, which would match
            // at any column.
            const int y = img.height() / 2;
            const auto border = [&](int x) { return img.pixelColor(x, y) == bar.BorderColor(); };
            EXPECT_EQ(border(0), c.leftRight[i].first) << c.text << " tab " << i << " left";
            EXPECT_EQ(border(img.width() - 1), c.leftRight[i].second) << c.text << " tab " << i << " right";
        }
    }
}

} // namespace
