// The search box: matching, paging with keys and buttons, choosing a row, the
// navigation bar's sizes and the keys that start no search.
#include "VxWait.h"
#include "libs/vxcoms/VxSearchEdit.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Feeds TVxSearchEdit from a list in memory and follows a search from the typed text through the
// drop-down to the chosen entry. Entry uses one text as match content and key but puts "Show "
// before it as display name, so tests can tell what is matched from what is drawn. Source hands
// out entries by index and counts the requests. SearchFixture::Type sends key events and waits for
// the box's timer to stop, after which results, popup and page can be read. Rows count from 0
// within a page, and the page index is -1 after a search without a match.
class Entry : public ISearchData
{
public:
    explicit Entry(QString s) : FText(std::move(s)) {}
    QString GetMatchContent() override { return FText; }
    QString GetDisplayName() override { return QStringLiteral("Show ") + FText; }
    QString GetKey() override { return FText; }
    QImage GetBitmap() override { return QImage(); }

private:
    QString FText;
};

class Source : public ISearchDataAdapter
{
public:
    QList<ISearchDataPtr> Items;
    // A count of 0 proves that no search has read the source.
    int Queries = 0;
    int GetCount() override { return int(Items.size()); }
    ISearchDataPtr GetItem(int i) override
    {
        ++Queries;
        return Items[i];
    }
};

// With the fixture's defaults GetCount gives 25 + 7 + 1 = 33, of which a search for "button" finds
// 25. The null entry is included in the count, so the box has to test each item before using it.
std::shared_ptr<Source> MakeSource(int matches, int others)
{
    auto s = std::make_shared<Source>();
    for (int i = 0; i < matches; ++i)
        s->Items.append(std::make_shared<Entry>(QStringLiteral("Button %1").arg(i)));
    for (int i = 0; i < others; ++i)
        s->Items.append(std::make_shared<Entry>(QStringLiteral("Slider %1").arg(i)));
    s->Items.append(nullptr); // a gap in the source is skipped
    return s;
}

struct SearchFixture
{
    QWidget window;
    TVxSearchEdit *edit;
    QLineEdit *other;
    // Shared with the box, so a test can add entries or read Queries after the adapter has been
    // set.
    std::shared_ptr<Source> source;

    explicit SearchFixture(int matches = 25, int others = 7)
    {
        auto *l = new QVBoxLayout(&window);
        edit = new TVxSearchEdit;
        other = new QLineEdit;
        l->addWidget(edit);
        l->addWidget(other);
        source = MakeSource(matches, others);
        edit->SetAdapter(source);
        window.resize(300, 100);
    }
    // Returns false if the window does not become active or the timer keeps running, so callers
    // assert the result. An empty text only shows the window and sets the focus.
    bool Type(const QString &text)
    {
        if (!vxtest::ShowActive(&window))
            return false;
        edit->setFocus();
        QTest::keyClicks(edit, text);
        return vxtest::WaitUntil([this] { return !edit->Timer()->isActive(); });
    }
    int RowsShown() const { return edit->ListView()->ShowCount; }
    int Row() const { return edit->ListView()->ItemIndex(); }
    int Page() const { return edit->CurrentShowIndex(); }
};

TEST(SearchEdit, PagesOfTenTenAndFiveWithArrowKeysCrossingPages)
{
    SearchFixture f;
    ASSERT_TRUE(f.Type(QStringLiteral("BUTTON")));
    ASSERT_TRUE(f.edit->Popup()->IsOpen());
    EXPECT_EQ(f.edit->SearchResult().size(), 25);
    // 25 matches at 10 per page: two full pages and one of 5.
    EXPECT_EQ(f.edit->TotalNumberPages(), 3);
    EXPECT_EQ(f.RowsShown(), 10);
    EXPECT_EQ(f.Row(), 0);
    EXPECT_EQ(f.edit->ListView()->GetItem(0)->Text(), QStringLiteral("Show Button 0"));

    // Nine steps go from row 0 to row 9 on the same page; the tenth opens page 1 at its first row.
    // Up from there returns to the last row of page 0, not its first.
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(f.edit, Qt::Key_Down);
    EXPECT_EQ(f.Row(), 9);
    QTest::keyClick(f.edit, Qt::Key_Down);
    EXPECT_EQ(f.Page(), 1);
    EXPECT_EQ(f.Row(), 0);
    EXPECT_EQ(f.edit->ListView()->GetItem(0)->Text(), QStringLiteral("Show Button 10"));
    QTest::keyClick(f.edit, Qt::Key_Up);
    EXPECT_EQ(f.Page(), 0);
    EXPECT_EQ(f.Row(), 9);

    QTest::keyClick(f.edit, Qt::Key_PageDown);
    QTest::keyClick(f.edit, Qt::Key_PageDown);
    EXPECT_EQ(f.Page(), 2);
    EXPECT_EQ(f.RowsShown(), 5);
    EXPECT_TRUE(f.edit->ListView()->GetItem(4)->isVisibleTo(f.edit->ListView()));
    // The row widgets are kept for a full page, so item 5 still exists and is only hidden.
    EXPECT_FALSE(f.edit->ListView()->GetItem(5)->isVisibleTo(f.edit->ListView()));
    // Only as many rows as the page has: the drop-down shrinks to them.
    EXPECT_EQ(f.edit->Popup()->height(), 5 * 22 + 2);
    QTest::keyClick(f.edit, Qt::Key_PageDown); // the last page stays
    EXPECT_EQ(f.Page(), 2);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(f.edit, Qt::Key_Down); // no page after the last
    EXPECT_EQ(f.Row(), 4);
    EXPECT_EQ(f.Page(), 2);
}

TEST(SearchEdit, MatchesAnywhereWithoutRegardToCase)
{
    SearchFixture f(3, 3);
    f.source->Items.append(std::make_shared<Entry>(QStringLiteral("Radio Button")));
    // The blanks around the text are dropped and case is ignored, so "tto" is found inside
    // "Button".
    ASSERT_TRUE(f.Type(QStringLiteral(" tTo ")));
    EXPECT_EQ(f.edit->SearchResult().size(), 4);
    // This entry was added after the null one, so finding it shows that the search goes on past
    // the gap.
    EXPECT_EQ(f.edit->SearchResult().back()->GetMatchContent(), QStringLiteral("Radio Button"));
}

TEST(SearchEdit, NoMatchOrOnlyBlanksCloseTheDropDown)
{
    SearchFixture f;
    ASSERT_TRUE(f.Type(QStringLiteral("butt")));
    ASSERT_TRUE(f.edit->Popup()->IsOpen());
    // The keys extend the text to "buttzz", which matches nothing and must close a drop-down that
    // is already open.
    QTest::keyClicks(f.edit, QStringLiteral("zz"));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !f.edit->Timer()->isActive(); }));
    EXPECT_FALSE(f.edit->Popup()->IsOpen());
    EXPECT_EQ(f.Page(), -1);
    f.edit->clear();
    QTest::keyClicks(f.edit, QStringLiteral("   "));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !f.edit->Timer()->isActive(); }));
    EXPECT_FALSE(f.edit->Popup()->IsOpen());
}

TEST(SearchEdit, WithoutAdapterNothingOpens)
{
    SearchFixture f;
    f.edit->SetAdapter(nullptr);
    ASSERT_TRUE(f.Type(QStringLiteral("button")));
    // There is no event to wait for when nothing should happen, so the test allows a short time
    // for a late popup.
    QTest::qWait(30);
    EXPECT_FALSE(f.edit->Popup()->IsOpen());
}

TEST(SearchEdit, CtrlWithALetterStartsNoSearch)
{
    SearchFixture f;
    ASSERT_TRUE(f.Type(QString()));
    // The text already matches 25 entries, so a search started by mistake would open the drop-down
    // and raise Queries.
    f.edit->setText(QStringLiteral("button"));
    QTest::keyClick(f.edit, Qt::Key_B, Qt::ControlModifier);
    QTest::qWait(30);
    EXPECT_FALSE(f.edit->Popup()->IsOpen());
    EXPECT_EQ(f.source->Queries, 0);
    // The same letter without Ctrl does.
    f.edit->setText(QStringLiteral("butto"));
    QTest::keyClick(f.edit, Qt::Key_N);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return f.edit->Popup()->IsOpen(); }));
}

TEST(SearchEdit, EnterChoosesTheSelectedRowOnceAndCloses)
{
    SearchFixture f;
    std::vector<QString> chosen;
    f.edit->OnSearchResult = [&](const ISearchDataPtr &d) { chosen.push_back(d->GetKey()); };
    ASSERT_TRUE(f.Type(QStringLiteral("button")));
    // PageDown selects row 0 of page 1, "Button 10", and Down moves to "Button 11"; the choice
    // must therefore combine page and row.
    QTest::keyClick(f.edit, Qt::Key_PageDown);
    QTest::keyClick(f.edit, Qt::Key_Down);
    QTest::keyClick(f.edit, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], QStringLiteral("Button 11"));
    EXPECT_FALSE(f.edit->Popup()->IsOpen());
    EXPECT_TRUE(f.edit->SearchResult().isEmpty());
    // Choosing clears the results but not the text; that goes only when the focus leaves.
    EXPECT_EQ(f.edit->text(), QStringLiteral("button"));
    // Losing focus clears the text and brings the placeholder back.
    f.edit->SetPromptText(QStringLiteral("Search"));
    f.other->setFocus();
    EXPECT_TRUE(f.edit->text().isEmpty());
    EXPECT_TRUE(f.edit->Prompt()->isVisibleTo(f.edit));
}

TEST(SearchEdit, ClickingARowChoosesIt)
{
    SearchFixture f;
    QString chosen;
    f.edit->OnSearchResult = [&](const ISearchDataPtr &d) { chosen = d->GetKey(); };
    ASSERT_TRUE(f.Type(QStringLiteral("button")));
    TSearchListViewItem *row = f.edit->ListView()->GetItem(3);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(chosen, QStringLiteral("Button 3"));
    EXPECT_FALSE(f.edit->Popup()->IsOpen());
}

TEST(SearchEdit, EscapeClosesTheDropDown)
{
    SearchFixture f;
    ASSERT_TRUE(f.Type(QStringLiteral("button")));
    QTest::keyClick(f.edit, Qt::Key_Escape);
    EXPECT_FALSE(f.edit->Popup()->IsOpen());
}

TEST(SearchEdit, NavigationBarSizes)
{
    struct Case
    {
        int width;
        bool shown;
        int buttonWidth;
        int toolbarWidth;
    };
    // At 100 pixels the bar is hidden, so the zero sizes are not compared. At 150 and 350 it shows
    // with narrower and wider buttons. Each case gets a new fixture, so paging starts at page 0
    // again.
    for (const Case c : {Case{100, false, 0, 0}, Case{150, true, 40, 90}, Case{350, true, 60, 150}}) {
        SearchFixture f;
        f.edit->SetNavigationBarMode(TNavigationBarMode::nbmUseBar);
        f.edit->SetDropItemWidth(c.width);
        ASSERT_TRUE(f.Type(QStringLiteral("button")));
        EXPECT_EQ(f.edit->Popup()->width(), c.width);
        EXPECT_EQ(f.edit->NavigationBar()->isVisibleTo(f.edit->Popup()), c.shown) << c.width;
        if (c.shown) {
            EXPECT_EQ(f.edit->NextButton()->width(), c.buttonWidth);
            EXPECT_EQ(f.edit->PageToolbar()->width(), c.toolbarWidth);
            // The bar adds 50 to ten rows of 22 and the 2 extra pixels: 272 in all.
            EXPECT_EQ(f.edit->Popup()->height(), 50 + 10 * 22 + 2);
            EXPECT_TRUE(f.edit->NextButton()->isEnabled());
            // On page 0 there is nothing before; one click on Next leads to page 1 and enables
            // Previous.
            EXPECT_FALSE(f.edit->PreviousButton()->isEnabled());
            QTest::mouseClick(f.edit->NextButton(), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_EQ(f.Page(), 1);
            EXPECT_TRUE(f.edit->PreviousButton()->isEnabled());
        }
    }
}

TEST(SearchEdit, FollowParentWidthAndRowsRecreated)
{
    SearchFixture f;
    f.edit->SetDropSizeMode(TDropSizeMode::ddmFllowParentSize);
    // Count and height are set before typing and change the rows themselves: 25 matches at 4 per
    // page make 7 pages, and row 2 starts at 2 * 30 = 60.
    f.edit->SetDropDownCount(4);
    f.edit->SetDropItemHeight(30);
    ASSERT_TRUE(f.Type(QStringLiteral("button")));
    EXPECT_EQ(f.edit->Popup()->width(), f.edit->width());
    EXPECT_EQ(f.edit->ListView()->Count(), 4);
    EXPECT_EQ(f.edit->TotalNumberPages(), 7);
    EXPECT_EQ(f.edit->ListView()->GetItem(2)->geometry(), QRect(0, 60, f.edit->ListView()->width(), 30));
    // Valid rows are 0 to 3; an index past the end throws instead of returning null.
    EXPECT_THROW(f.edit->ListView()->GetItem(4), std::out_of_range);
}

} // namespace
