// The tag bar: chips laid out in rows on a bar of fixed width, the more
// button and its menu when the rows run out, the selection of a tag by a
// chip or a menu item, and its survival across layouts.
#include "IconFixtures.h"
#include "support/UserInput.h"

#include "assets/icons/UIconTagsPanel.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A tag set whose group tags carry the given titles, one icon each.
class TagBarFixtureSet
{
public:
    explicit TagBarFixtureSet(const QStringList &ATitles)
    {
        QList<TBrimBaseIconAsset *> assets;
        int priority = 100;
        for (const QString &title : ATitles) {
            auto asset = std::make_unique<TBrimSvgAsset>();
            asset->SetID(title + QStringLiteral(".svg"));
            asset->ShowTags = title;
            // Falling priorities keep the titles in the order given.
            asset->Priority = priority--;
            assets << asset.get();
            FAssets.push_back(std::move(asset));
        }
        Tags = std::make_shared<TIconTags>();
        Tags->LoadTags(assets, nullptr);
    }
    std::shared_ptr<TIconTags> Tags;

private:
    std::vector<std::unique_ptr<TBrimSvgAsset>> FAssets;
};

class IconTagBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        Host = std::make_unique<QWidget>();
        Host->resize(800, 400);
    }
    // A bar of that width on the host, with the tag set given.
    TBrimIconTagPanel *NewBar(int AWidth, const std::shared_ptr<IIconTags> &ATags, int AMaxHeight = 140)
    {
        auto *bar = new TBrimIconTagPanel(Host.get());
        bar->resize(AWidth, 20);
        bar->SetMaxHeight(AMaxHeight);
        bar->OnTagChange = [this](TIconTagSource *ATag) { Announced << (ATag ? ATag->Title() : QString()); };
        bar->SetIconTags(ATags);
        bar->show();
        return bar;
    }
    // The width of each chip as a bar wide enough for all makes them.
    QList<int> ChipWidths(const std::shared_ptr<IIconTags> &ATags)
    {
        TBrimIconTagPanel *wide = NewBar(5000, ATags);
        QList<int> widths;
        for (TBrimIconTag *tag : wide->TagList())
            widths << tag->width();
        delete wide;
        Announced.clear();
        return widths;
    }
    static QStringList ChipTitles(TBrimIconTagPanel *ABar)
    {
        QStringList titles;
        for (TBrimIconTag *tag : ABar->TagList())
            titles << tag->TagSource()->Title();
        return titles;
    }
    static QStringList MenuTitles(TBrimIconTagPanel *ABar)
    {
        QStringList titles;
        if (ABar->MoreMenu() && ABar->MoreButton() && !ABar->MoreButton()->isHidden())
            for (QAction *a : ABar->MoreMenu()->actions())
                titles << a->text();
        return titles;
    }

    std::unique_ptr<QWidget> Host;
    QStringList Announced;
};

const QStringList TagBarTitles = {QStringLiteral("Arrows"), QStringLiteral("Office"), QStringLiteral("Nature"),
                                  QStringLiteral("Sport"),  QStringLiteral("Letters"), QStringLiteral("Shapes")};

TEST_F(IconTagBar, OneRowWhenEverythingFitsAndTheAllChipChecked)
{
    TagBarFixtureSet set(TagBarTitles);
    TBrimIconTagPanel *bar = NewBar(2000, set.Tags);
    ASSERT_EQ(ChipTitles(bar), QStringList({"All", "Recent"}) + TagBarTitles);
    int x = 2;
    for (TBrimIconTag *tag : bar->TagList()) {
        EXPECT_EQ(tag->pos(), QPoint(x, 0)) << tag->TagSource()->Title().toStdString();
        EXPECT_EQ(tag->height(), 20);
        // The chip is as wide as its text plus 6 and 1.
        EXPECT_EQ(tag->width(), tag->TextCtl()->width() + 7);
        x += tag->width() + 2;
    }
    EXPECT_EQ(bar->MeasureHeight(), 21);
    EXPECT_EQ(bar->height(), 21);
    EXPECT_TRUE(!bar->MoreButton() || bar->MoreButton()->isHidden());
    ASSERT_NE(bar->CheckedTag(), nullptr);
    EXPECT_EQ(bar->CheckedTag()->TagSource(), set.Tags->GetAll());
    EXPECT_EQ(bar->CheckedTag()->Fill(), QColor::fromRgba(0xFFC0C0C0));
    EXPECT_EQ(bar->TagList().last()->Fill(), QColor(Qt::white));
    EXPECT_EQ(Announced, QStringList({"All"}));
}

TEST_F(IconTagBar, AChipThatDoesNotFitStartsANewRowAtTwo)
{
    TagBarFixtureSet set(TagBarTitles);
    const QList<int> w = ChipWidths(set.Tags);
    // Room for the first two chips and one pixel short of the third.
    const int width = 2 + w[0] + 2 + w[1] + 2 + w[2] - 1;
    TBrimIconTagPanel *bar = NewBar(width, set.Tags);
    ASSERT_GE(bar->TagList().size(), 3);
    EXPECT_EQ(bar->TagList()[1]->pos(), QPoint(2 + w[0] + 2, 0));
    EXPECT_EQ(bar->TagList()[2]->pos(), QPoint(2, 22));
    EXPECT_EQ(bar->MeasureHeight(), bar->TagList().last()->y() + 21);
    EXPECT_EQ(bar->height(), bar->MeasureHeight());
}

TEST_F(IconTagBar, WhereRowsRunOutTheMoreButtonEndsTheRowAndItsMenuListsTheRest)
{
    TagBarFixtureSet set(TagBarTitles);
    const QList<int> w = ChipWidths(set.Tags);
    // Two rows at most (30 < 20 + 22 + 2); the second row holds the chips
    // from the third on as long as 18 + 2 pixels stay free after them.
    const int width = 2 + w[0] + 2 + w[1] + 2 + w[2] - 1;
    TBrimIconTagPanel *bar = NewBar(width, set.Tags, 30);
    int expectedOnRow2 = 0;
    for (int x = 2, i = 2; i < w.size() && x + 18 + 2 + w[i] <= width; x += w[i] + 2, ++i)
        ++expectedOnRow2;
    ASSERT_LT(2 + expectedOnRow2, w.size());
    ASSERT_EQ(bar->TagList().size(), 2 + expectedOnRow2);
    for (TBrimIconTag *tag : bar->TagList().mid(2)) {
        EXPECT_EQ(tag->y(), 22);
        EXPECT_LE(tag->x() + tag->width() + 2 + 18, width);
    }
    ASSERT_NE(bar->MoreButton(), nullptr);
    EXPECT_TRUE(bar->MoreButton()->isVisibleTo(Host.get()));
    EXPECT_EQ(bar->MoreButton()->geometry(), QRect(width - 18, 22, 18, 20));
    EXPECT_FALSE(bar->MoreButton()->Bitmap().isNull());
    const QStringList all = QStringList({"All", "Recent"}) + TagBarTitles;
    EXPECT_EQ(MenuTitles(bar), all.mid(bar->TagList().size()));
    EXPECT_EQ(bar->MeasureHeight(), 22 + 21);
}

TEST_F(IconTagBar, EveryTagIsAChipOrAMenuEntryWhateverTheWidth)
{
    // Long titles on narrow bars: a chip that would be cut to nothing goes
    // into the menu instead of vanishing.
    TagBarFixtureSet set({QStringLiteral("Direction and arrows"), QStringLiteral("People and body"),
                          QStringLiteral("Computer hardware"), QStringLiteral("X")});
    const QStringList all = {"All", "Recent", "Direction and arrows", "People and body", "Computer hardware", "X"};
    for (const int width : {12, 20, 24, 40, 60, 90, 140, 400}) {
        for (const int maxHeight : {20, 44, 140}) {
            TBrimIconTagPanel *bar = NewBar(width, set.Tags, maxHeight);
            const QStringList chips = ChipTitles(bar);
            EXPECT_EQ(chips + MenuTitles(bar), all) << width << " " << maxHeight;
            for (TBrimIconTag *tag : bar->TagList()) {
                EXPECT_GT(tag->width(), 0) << width << " " << maxHeight;
            }
            delete bar;
        }
    }
}

TEST_F(IconTagBar, AClickedChipIsAnnouncedAndAMenuChoiceUnchecksEveryChip)
{
    TagBarFixtureSet set(TagBarTitles);
    Host->show();
    const QList<int> w = ChipWidths(set.Tags);
    TBrimIconTagPanel *bar = NewBar(2 + w[0] + 2 + w[1] + 2 + w[2] + 2 + 18, set.Tags, 20);
    // Shown, the bar is laid out again and announces All once more.
    ASSERT_FALSE(Announced.isEmpty());
    EXPECT_EQ(Announced.last(), QStringLiteral("All"));
    TBrimIconTag *recent = bar->TagList().value(1);
    ASSERT_TRUE(recent && recent->TagSource() == set.Tags->GetRecent());
    brim::test::UserClick(recent, Qt::LeftButton, {}, recent->rect().center());
    EXPECT_EQ(Announced.last(), QStringLiteral("Recent"));
    EXPECT_EQ(bar->CheckedTag(), recent);
    EXPECT_FALSE(bar->TagList().first()->IsChecked());

    // A tag of the menu: no chip stays checked, now or after the next layout.
    ASSERT_NE(bar->MoreMenu(), nullptr);
    QAction *office = nullptr;
    for (QAction *a : bar->MoreMenu()->actions())
        if (a->text() == QLatin1String("Office"))
            office = a;
    ASSERT_NE(office, nullptr);
    office->trigger();
    EXPECT_EQ(Announced.last(), QStringLiteral("Office"));
    EXPECT_EQ(bar->CheckedTag(), nullptr);
    EXPECT_TRUE(office->isChecked());
    EXPECT_EQ(bar->CurrentTagTitle(), QStringLiteral("Office"));
    bar->resize(bar->width() + 1, bar->height());
    EXPECT_EQ(bar->CheckedTag(), nullptr);

    // A layout where the current tag has a chip checks it and announces it again.
    Announced.clear();
    bar->resize(2000, bar->height());
    ASSERT_NE(bar->CheckedTag(), nullptr);
    EXPECT_EQ(bar->CheckedTag()->TagSource()->Title(), QStringLiteral("Office"));
    EXPECT_EQ(Announced, QStringList({"Office"}));
}

TEST_F(IconTagBar, TheSelectionSurvivesANewTagSetWithTheSameTitles)
{
    TagBarFixtureSet first(TagBarTitles);
    TagBarFixtureSet second(TagBarTitles);
    TBrimIconTagPanel *bar = NewBar(2000, first.Tags);
    TBrimIconTag *sport = bar->TagList().value(5);
    ASSERT_TRUE(sport && sport->TagSource()->Title() == QLatin1String("Sport"));
    sport->SetIsChecked(true);
    Announced.clear();
    bar->SetIconTags(second.Tags);
    // Laid out on the new set, the "Sport" chip comes back checked and is
    // announced with the new set's tag; then the All chip is checked.
    ASSERT_GE(Announced.size(), 1);
    EXPECT_EQ(Announced.first(), QStringLiteral("Sport"));
    ASSERT_NE(bar->CheckedTag(), nullptr);
    EXPECT_EQ(bar->CheckedTag()->TagSource(), second.Tags->GetAll());
}

} // namespace
