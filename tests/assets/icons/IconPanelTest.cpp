// The icon panel on small fixture libraries: columns by width, a click told
// from a drag by the release point, the view menu, the lists of the vector
// view, search results, the hover preview and what a failed load leaves.
#include "IconFixtures.h"
#include "support/UserInput.h"

#include "assets/icons/FrameClassicIcons.h"
#include "assets/icons/FrameIconPanel.h"
#include "assets/icons/FrameVectorIcons.h"
#include "assets/icons/UIconManager.h"
#include "assets/icons/UIconTagsPanel.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QDir>
#include <QLabel>
#include <QListWidgetItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace icontest;

namespace {

using TPanelPngGroup = TIconAssetLibGroup<TBrimIconAsset>;
using TPanelSvgGroup = TIconAssetLibGroup<TBrimSvgAsset>;

// A library of icon-font glyphs: one outline per item, named by its code.
QByteArray PanelSvgLibrary(const QString &AName, const QList<TFixtureItem> &AItems, const QStringList &AGroups)
{
    // The map is keyed by entry name, so two items with the same ID would end up as one entry.
    // Each glyph gets the same outline; only the entry name, taken from the item's ID, tells them
    // apart.
    QMap<QString, QByteArray> entries{{QStringLiteral("index.xml"), FixtureIndex(AName, "StMostTop", AGroups, AItems)}};
    for (const TFixtureItem &i : AItems)
        entries.insert(i.ID, FixtureSvg());
    return FixtureZip(entries);
}

// The first field is the key that PanelItem refers to in its group argument. It need not be the
// title on the chip: the Sym group is found below under "Symbol".
const QStringList PanelGroups = {QStringLiteral("Dir|3|IconTagDirection_Arrow"), QStringLiteral("Sym|2|IconTagSymbol"),
                                 QStringLiteral("Life|1|IconTagLife")};

TFixtureItem PanelItem(const QString &AID, const QString &AGroup, const QString &AEn)
{
    // The Chinese name and its pinyin are the same for each item, so a search can tell items apart
    // only by the English keywords or the ID.
    return {AID, AGroup, QStringLiteral("图标"), AEn, QStringLiteral("tubiao")};
}

// Builds one bitmap group and one glyph group from files in a temporary directory, then records
// what the panel reports through Event. Tests call NewPanel first and compare IDs rather than
// pointers wherever the order or the choice of icons matters.
class IconPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // The tests look chips up by their English titles and compare English texts, so the
        // language has to be fixed before any panel is built.
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        ASSERT_TRUE(Dir.isValid());
        const QString png = Dir.filePath(QStringLiteral("wireframe"));
        const QString svg = Dir.filePath(QStringLiteral("svg"));
        ASSERT_TRUE(QDir().mkpath(png) && QDir().mkpath(svg));
        // The order matters: tests address these by position, so row 1 is arrow-up.png, item 2 is
        // star.png and item 3 is home.png. Only home.png is in the Life group.
        const QList<TFixtureItem> bitmaps = {PanelItem("arrow-left.png", "Dir", "arrow,left"),
                                             PanelItem("arrow-up.png", "Dir", "arrow,up"),
                                             PanelItem("star.png", "Sym", "star,favourite"),
                                             PanelItem("home.png", "Life", "home,house")};
        ASSERT_TRUE(brim::test::WriteFile(png + "/free.bki2", FixturePngLibrary("free", "StMostTop", bitmaps, PanelGroups)));
        QList<TFixtureItem> glyphs;
        // The number is padded in decimal, so the names run E900 to E909 and then E910 and E911,
        // with no E90A. Four glyphs go to each group: 0 to 3 to Dir, 4 to 7 to Sym, 8 to 11 to
        // Life.
        for (int i = 0; i < 12; ++i)
            glyphs << PanelItem(QStringLiteral("E9%1.svg").arg(i, 2, 10, QLatin1Char('0')),
                                i < 4 ? "Dir" : (i < 8 ? "Sym" : "Life"), QStringLiteral("glyph%1,arrow").arg(i));
        ASSERT_TRUE(brim::test::WriteFile(svg + "/font.bki2", PanelSvgLibrary("FixFont", glyphs, PanelGroups)));
        Png = std::make_shared<TPanelPngGroup>();
        Png->SetWorkerDir(png);
        Png->SetLoadFiles({QStringLiteral("free")});
        // The recent list is kept in the temporary directory, so each test starts with an empty
        // one. The directory, file names and recent file are all set before LoadLibs reads the
        // library.
        Png->SetRecentFilename(Dir.filePath(QStringLiteral("png_icon.xml")));
        Png->LoadLibs(nullptr);
        Svg = std::make_shared<TPanelSvgGroup>();
        Svg->SetWorkerDir(svg);
        Svg->SetLoadFiles({QStringLiteral("font")});
        Svg->SetRecentFilename(Dir.filePath(QStringLiteral("svg_icon.xml")));
        Svg->LoadLibs(nullptr);
        // The three callbacks only append to lists. A null asset is recorded too, which lets a
        // test tell "reported without an icon" from "not reported at all".
        Event.OnSearchEvent = [this](TBrimBaseIconAsset *A) { Searched << A; };
        Event.OnStartDragEvent = [this](QObject *, TBrimBaseIconAsset *A) { Started << A; };
        Event.OnEndDragEvent = [this](QObject *, TBrimBaseIconAsset *A) { Ended << A; };
    }
    void TearDown() override
    {
        // The panel goes while both groups and Event still exist. Flushing the deferred deletes
        // afterwards removes widgets released with deleteLater before the next test starts.
        Panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The groups and the event are handed over before BuildInterface. The panel is then shown and
    // exposed before BuildLibrary, so the lists are filled at their real size; the default width
    // of 330 gives five columns.
    TFrame_IconPanel *NewPanel(int AWidth = 330, int AHeight = 500)
    {
        Panel = std::make_unique<TFrame_IconPanel>(nullptr);
        Panel->SetIconLibrary(Png);
        Panel->SetSvgLibrary(Svg);
        Panel->SetIconEvent(&Event);
        Panel->BuildInterface();
        Panel->resize(AWidth, AHeight);
        Panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Panel.get()));
        Panel->BuildLibrary();
        QCoreApplication::processEvents();
        return Panel.get();
    }
    TFrame_VectorIcons *Vector() const { return Panel->VectorFrame(); }
    TFrame_ClassicIcons *Classic() const { return Panel->ClassicFrame(); }
    // Reads the asset IDs in row order, so a comparison checks the order as well as the content.
    static QStringList Ids(QListWidget *AList)
    {
        QStringList ids;
        for (int i = 0; i < AList->count(); ++i)
            ids << AList->item(i)->data(IconItemIDRole).toString();
        return ids;
    }
    static QStringList Ids(const QList<TBrimBaseIconAsset *> &AAssets)
    {
        QStringList ids;
        // A null asset becomes "-", so it still counts as an entry in the comparison instead of
        // vanishing.
        for (TBrimBaseIconAsset *a : AAssets)
            ids << (a ? a->ID() : QStringLiteral("-"));
        return ids;
    }
    // Finds a chip by its displayed title and returns null when none matches. Most callers use the
    // result at once, so a wrong title crashes the test instead of failing it.
    TBrimIconTag *Chip(TIconFrameBase *AFrame, const QString &ATitle)
    {
        for (TBrimIconTag *tag : AFrame->TagPanel()->TagList())
            if (tag->TagSource()->Title() == ATitle)
                return tag;
        return nullptr;
    }

    QTemporaryDir Dir;
    std::shared_ptr<TPanelPngGroup> Png;
    std::shared_ptr<TPanelSvgGroup> Svg;
    TBrimIconEvent Event;
    // Borrowed pointers into the groups; they are usable only as long as the group that owns the
    // assets is not reloaded.
    QList<TBrimBaseIconAsset *> Searched, Started, Ended;
    // Declared last and therefore destroyed first, ahead of the groups and of Event, to which it
    // holds a raw pointer.
    std::unique_ptr<TFrame_IconPanel> Panel;
};

TEST_F(IconPanel, ANewPanelShowsAllGlyphsOfTheVectorView)
{
    NewPanel();
    EXPECT_EQ(Panel->LibraryType(), iltVectorIcon);
    EXPECT_TRUE(Panel->Rect_FontIconLib->isVisible());
    EXPECT_FALSE(Panel->Rect_IconLib->isVisible());
    EXPECT_EQ(Panel->Lab_IconTitle->text(), QStringLiteral("Icons"));
    // Our own pictures: the view menu's glyph and the shown view's check mark.
    EXPECT_FALSE(Panel->Btn_IconLibMenu->Bitmap().isNull());
    EXPECT_FALSE(Panel->MenuItem_VectorIcon->icon().isNull());
    ASSERT_NE(Vector()->TagPanel(), nullptr);
    EXPECT_EQ(Vector()->TagPanel()->CheckedTag()->TagSource(), Svg->GetIconTags()->GetAll());
    EXPECT_TRUE(Vector()->Lst_AllIconFont->isVisible());
    EXPECT_FALSE(Vector()->Lst_RecentIconFont->isVisible());
    EXPECT_EQ(Ids(Vector()->Lst_AllIconFont).size(), 12);
    // A glyph's ID carries the library name as a prefix, "FixFont_" before "E900.svg", while the
    // bitmap IDs of the classic view stay as they are in the index.
    EXPECT_EQ(Ids(Vector()->Lst_AllIconFont).first(), QStringLiteral("FixFont_E900.svg"));
    EXPECT_EQ(Vector()->Lst_AllIconFont->property("TagString").toString(), QStringLiteral("AutoDrag"));
    EXPECT_EQ(Vector()->Adapter()->GetCount(), 12);
}

TEST_F(IconPanel, ColumnsFollowTheListWidth)
{
    NewPanel();
    // The step lies between 319 and 320. The count does not shrink in proportion to the width:
    // five columns at 320 are 64 pixels each, while 240 still gives four of 60.
    const std::pair<int, int> cases[] = {{330, 5}, {320, 5}, {319, 4}, {240, 4}};
    for (const auto &[width, columns] : cases) {
        Panel->resize(width, 500);
        QCoreApplication::processEvents();
        TVXListBox *list = Vector()->Lst_AllIconFont;
        ASSERT_EQ(list->width(), width);
        EXPECT_EQ(list->property("columnCount").toInt(), columns) << width;
        // The cell width is a whole-number division of the viewport, so a remainder stays unused:
        // a viewport of 319 with four columns gives cells of 79 and leaves 3 pixels.
        EXPECT_EQ(list->gridSize(), QSize(list->viewport()->width() / columns, 46)) << width;
    }
}

TEST_F(IconPanel, AReleaseNearThePressNamesTheIconAndOneFurtherAwayNone)
{
    NewPanel();
    TVXListBox *list = Vector()->Lst_AllIconFont;
    QListWidgetItem *item = list->item(6);
    ASSERT_NE(item, nullptr);
    // At five columns a cell is about 66 by 46 pixels. Starting from its centre, even the largest
    // offset of 5 stays on the same icon, so the outcome depends on the distance alone.
    const QPoint press = list->visualItemRect(item).center();
    struct Case
    {
        QPoint Offset;
        bool Names;
    };
    // The accepted range is not symmetric: each axis allows -4 to 3. So (-4, -4) still names the
    // icon while (4, 0) does not, as in an 8 by 8 rectangle that begins 4 pixels left of and above
    // the press.
    const Case cases[] = {{{3, 0}, true},   {{-3, 0}, true},  {{0, 3}, true},   {{0, -3}, true}, {{3, 3}, true},
                          {{-4, -4}, true}, {{4, 0}, false},  {{0, 4}, false},  {{5, 0}, false}, {{-5, 0}, false},
                          {{0, -5}, false}, {{5, 5}, false}};
    TBrimBaseIconAsset *asset = Svg->FindAsset(item->data(IconItemIDRole).toString());
    ASSERT_NE(asset, nullptr);
    for (const Case &c : cases) {
        Started.clear();
        Ended.clear();
        brim::test::UserPress(list->viewport(), Qt::LeftButton, {}, press);
        brim::test::UserRelease(list->viewport(), Qt::LeftButton, {}, press + c.Offset);
        // The press reports the icon in each case; only the release depends on the distance. Both
        // lists were cleared for this case, so comparing with a single entry also proves that each
        // event came exactly once.
        EXPECT_EQ(Started, QList<TBrimBaseIconAsset *>{asset});
        EXPECT_EQ(Ended, QList<TBrimBaseIconAsset *>{c.Names ? asset : nullptr})
            << c.Offset.x() << "," << c.Offset.y();
    }
    // The drag picture is the glyph's square, whose corner follows the pointer.
    EXPECT_EQ(list->ThumbSize(), QSize(32, 32));
    EXPECT_EQ(list->DragThumbType(), TDragThumbType::TbLeftTop);

    // A press beside every icon names none.
    Started.clear();
    // Twelve icons in five columns leave the last row with two, so the bottom right corner is
    // free. The next check guards that assumption.
    const QPoint empty(list->viewport()->width() - 2, list->viewport()->height() - 2);
    ASSERT_EQ(list->itemAt(empty), nullptr);
    brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(Started, QList<TBrimBaseIconAsset *>{nullptr});
}

TEST_F(IconPanel, EnterInsertsInTheClassicListAndAppliesInAVectorList)
{
    NewPanel();
    TVXListBox *vector = Vector()->Lst_AllIconFont;
    vector->setFocus();
    vector->setCurrentRow(2);
    QTest::keyClick(vector, Qt::Key_Return);
    // Enter in a vector list arrives through the end-of-drag event, the same route as a click
    // released near its press. The classic list uses the search event instead.
    EXPECT_EQ(Ids(Ended), QStringList({"FixFont_E902.svg"}));
    EXPECT_TRUE(Searched.isEmpty());

    Panel->MenuItem_ClassicIcon->trigger();
    TVXListBox *classic = Classic()->Lst_Icons;
    classic->setFocus();
    QTest::keyClick(classic, Qt::Key_Return); // nothing selected yet
    EXPECT_TRUE(Searched.isEmpty());
    classic->setCurrentRow(1);
    QTest::keyClick(classic, Qt::Key_Return);
    EXPECT_EQ(Ids(Searched), QStringList({"arrow-up.png"}));
}

TEST_F(IconPanel, TheMenuItemOfTheShownViewChangesNothing)
{
    NewPanel();
    // The counts are compared with a snapshot because building the panel has already raised them;
    // only the difference made by the menu matters.
    const int vectorBuilds = Vector()->BuildCount();
    const int classicBuilds = Classic()->BuildCount();
    Panel->MenuItem_VectorIcon->trigger();
    EXPECT_EQ(Vector()->BuildCount(), vectorBuilds);
    EXPECT_EQ(Classic()->BuildCount(), classicBuilds);
    EXPECT_TRUE(Panel->Rect_FontIconLib->isVisible());

    Panel->MenuItem_ClassicIcon->trigger();
    EXPECT_EQ(Panel->LibraryType(), iltClassicIcon);
    EXPECT_TRUE(Panel->Rect_IconLib->isVisible());
    EXPECT_FALSE(Panel->Rect_FontIconLib->isVisible());
    EXPECT_FALSE(Panel->MenuItem_ClassicIcon->icon().isNull());
    EXPECT_TRUE(Panel->MenuItem_VectorIcon->icon().isNull());
    EXPECT_EQ(Ids(Classic()->Lst_Icons), QStringList({"arrow-left.png", "arrow-up.png", "star.png", "home.png"}));
    // Taken again after the switch, since showing the classic view may itself have built it.
    const int builds = Classic()->BuildCount();
    Panel->MenuItem_ClassicIcon->trigger();
    EXPECT_EQ(Classic()->BuildCount(), builds);
    EXPECT_EQ(Vector()->BuildCount(), vectorBuilds);
}

TEST_F(IconPanel, TheRecentListIsRefilledOnlyWhenTheTagChanges)
{
    NewPanel();
    auto tags = Svg->GetIconTags();
    Chip(Vector(), QStringLiteral("Recent"))->SetIsChecked(true);
    EXPECT_TRUE(Vector()->Lst_RecentIconFont->isVisible());
    EXPECT_FALSE(Vector()->Lst_AllIconFont->isVisible());
    EXPECT_EQ(Vector()->Lst_RecentIconFont->count(), 0);

    TBrimSvgAsset *used = Svg->FindAsset(QStringLiteral("FixFont_E905.svg"));
    ASSERT_NE(used, nullptr);
    used->AddRecent();
    // The current tag is still Recent, so this rebuild leaves the list as it was, even though an
    // icon has just been added to the recent ones.
    Vector()->BuildLibrary();
    EXPECT_EQ(Vector()->Lst_RecentIconFont->count(), 0);

    // The detour through another tag is what makes the later return to Recent count as a change.
    // Symbol holds glyphs 4 to 7, shown in a third list used for neither All nor Recent.
    Chip(Vector(), QStringLiteral("Symbol"))->SetIsChecked(true);
    EXPECT_TRUE(Vector()->Lst_IconFonts->isVisible());
    EXPECT_EQ(Ids(Vector()->Lst_IconFonts).size(), 4);
    Chip(Vector(), QStringLiteral("Recent"))->SetIsChecked(true);
    EXPECT_EQ(Ids(Vector()->Lst_RecentIconFont), QStringList({"FixFont_E905.svg"}));
    EXPECT_EQ(tags->GetCurrent(), tags->GetRecent());
}

TEST_F(IconPanel, AClassicSearchResultOutsideTheTagInsertsAndSelectsNothing)
{
    NewPanel();
    Panel->MenuItem_ClassicIcon->trigger();
    Chip(Classic(), QStringLiteral("Life"))->SetIsChecked(true);
    EXPECT_EQ(Ids(Classic()->Lst_Icons), QStringList({"home.png"}));

    // Typed into the search box, chosen with Enter.
    TVxSearchEdit *edit = Classic()->Edt_Search;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("up"));
    // The search runs on a timer started by typing. The wait ends as soon as the timer stops; the
    // 60 seconds are only an upper limit for slow machines.
    ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->Timer()->isActive(); }, 60000));
    ASSERT_EQ(edit->SearchResult().size(), 1);
    EXPECT_EQ(edit->SearchResult().first()->GetDisplayName(), QStringLiteral("arrow,up"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Ids(Searched), QStringList({"arrow-up.png"}));
    // arrow-up.png belongs to Dir and the list shows only Life, so there is no row to select, yet
    // the icon was still inserted.
    EXPECT_EQ(Classic()->Lst_Icons->currentItem(), nullptr);

    // One in the list is selected there.
    Classic()->Edt_SearchSearchResult(Classic()->Adapter()->GetItem(3));
    // The adapter counts through the whole group, not the filtered list: its item 3 is home.png,
    // although the list has just one row.
    EXPECT_EQ(Ids(Searched).last(), QStringLiteral("home.png"));
    ASSERT_NE(Classic()->Lst_Icons->currentItem(), nullptr);
    EXPECT_EQ(Classic()->Lst_Icons->currentItem()->data(IconItemIDRole).toString(), QStringLiteral("home.png"));
}

TEST_F(IconPanel, VectorSearchRowsShowTheGlyphAndAChosenOneIsSelectedThenInserted)
{
    NewPanel();
    TVxSearchEdit *edit = Vector()->Edt_SearchKey;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("GLYPH1"));
    ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->Timer()->isActive(); }, 60000));
    // glyph1, glyph10, glyph11 in the group's order.
    ASSERT_EQ(edit->SearchResult().size(), 3);
    TSearchListViewItem *row = edit->ListView()->GetItem(1);
    EXPECT_EQ(row->FontIconFamily(), QStringLiteral("FixFont"));
    // The character comes from the file name read as hexadecimal: E910.svg becomes U+E910.
    EXPECT_EQ(row->FontIconCode(), QString(QChar(0xE910)));
    EXPECT_EQ(row->Text(), QStringLiteral("glyph10,arrow"));
    // The first result is already current when the list opens, so one step down reaches glyph10.
    // The classic search above relies on the same thing when it presses Enter straight away.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Ids(Searched), QStringList({"FixFont_E910.svg"}));
    // The All tag is current here, so the chosen glyph has a row and gets selected as well as
    // inserted.
    ASSERT_NE(Vector()->Lst_AllIconFont->currentItem(), nullptr);
    EXPECT_EQ(Vector()->Lst_AllIconFont->currentItem()->data(IconItemIDRole).toString(),
              QStringLiteral("FixFont_E910.svg"));
}

TEST_F(IconPanel, ThePreviewShowsTheIconUnderThePointerButNotOverAnEmptyTag)
{
    NewPanel();
    Chip(Vector(), QStringLiteral("Recent"))->SetIsChecked(true);
    TVXListBox *recent = Vector()->Lst_RecentIconFont;
    QTest::mouseMove(recent->viewport(), QPoint(20, 20));
    QTest::mouseMove(recent->viewport(), QPoint(30, 20));
    // The preview exists only while an icon is hovered; with no icon in the list none is created.
    EXPECT_EQ(Vector()->Preview(), nullptr);

    Chip(Vector(), QStringLiteral("All"))->SetIsChecked(true);
    TVXListBox *all = Vector()->Lst_AllIconFont;
    QListWidgetItem *item = all->item(3);
    QTest::mouseMove(all->viewport(), all->visualItemRect(item).center());
    // One pixel to the side is still the same icon, so the second move must not change what the
    // preview shows.
    QTest::mouseMove(all->viewport(), all->visualItemRect(item).center() + QPoint(1, 0));
    ASSERT_NE(Vector()->Preview(), nullptr);
    TIconFontZoomer *zoomer = Vector()->Zoomer();
    EXPECT_EQ(zoomer->AssetID(), QStringLiteral("FixFont_E903.svg"));
    EXPECT_EQ(zoomer->size(), QSize(164, 164));
    EXPECT_EQ(zoomer->IconLabel()->text(), QString(QChar(0xE903)));
    EXPECT_EQ(zoomer->IconLabel()->font().family(), QStringLiteral("FixFont"));
    // The English keywords are split at the comma, one row for each.
    EXPECT_EQ(zoomer->DisplayText()->DrawnRows(), QStringList({"glyph3", "arrow"}));
    // The preview's top left corner sits at the list's top right corner, in screen coordinates, so
    // it does not cover the icons.
    EXPECT_EQ(zoomer->pos(), all->mapToGlobal(QPoint(all->width(), 0)));
    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once, so the result can be checked without running the event loop.
    QCoreApplication::sendEvent(all->viewport(), &leave);
    EXPECT_EQ(Vector()->Preview(), nullptr);
}

TEST_F(IconPanel, AfterAFailedReloadTheErrorStandsInForTheGridAndStaleNamesDoNothing)
{
    NewPanel();
    Panel->MenuItem_ClassicIcon->trigger();
    // Kept past the life of both the panel and the asset. It must then answer with an empty bitmap
    // rather than reach for the asset that is gone.
    const ISearchDataPtr stale = Classic()->Adapter()->GetItem(2);
    ASSERT_TRUE(stale && !stale->GetBitmap().isNull());
    // The panel goes before the group is reloaded (as the icon manager does);
    // the reload fails on a damaged library and empties the group.
    Panel.reset();
    ASSERT_TRUE(brim::test::WriteFile(Dir.filePath(QStringLiteral("wireframe/free.bki2")), "not a zip"));
    EXPECT_ANY_THROW(Png->LoadLibs(nullptr));
    EXPECT_EQ(Png->GetIconTags(), nullptr);
    EXPECT_TRUE(stale->GetBitmap().isNull());

    // Built by hand because the error has to be set before BuildInterface, and NewPanel leaves no
    // room for that.
    Panel = std::make_unique<TFrame_IconPanel>(nullptr);
    Panel->SetIconLibrary(Png);
    Panel->SetSvgLibrary(Svg);
    Panel->SetIconEvent(&Event);
    Panel->SetLoadError(QStringLiteral("Icon resource directory lost."));
    Panel->BuildInterface();
    Panel->resize(330, 500);
    Panel->show();
    Panel->MenuItem_ClassicIcon->trigger();
    EXPECT_TRUE(Classic()->ErrorLabel()->isVisible());
    EXPECT_EQ(Classic()->ErrorLabel()->text(), QStringLiteral("Icon resource directory lost."));
    EXPECT_FALSE(Classic()->Lst_Icons->isVisible());
    EXPECT_FALSE(Classic()->Edt_Search->isVisible());
    // The failed group has no tags left, so no tag panel is made; code using TagPanel has to
    // expect null in this state.
    EXPECT_EQ(Classic()->TagPanel(), nullptr);
    // A result kept from before names nothing now.
    Classic()->Edt_SearchSearchResult(stale);
    EXPECT_TRUE(Searched.isEmpty());
    // The vector view of the good group is untouched.
    Panel->MenuItem_VectorIcon->trigger();
    EXPECT_FALSE(Vector()->ErrorLabel()->isVisible());
    // The glyph group was never reloaded, so the load error affects only the classic view.
    EXPECT_EQ(Vector()->Lst_AllIconFont->count(), 12);
}

} // namespace
