// A gallery project of its own for the tab bars, accordion, annotations,
// tree and retired components: one page, one component of each type (tabs on
// all sides in both styles, braces both ways, a form with every marker, an
// unfolded combo box, turned icons, a tree with check boxes and lines).
// fixtures/make_tabs_gallery.sh runs TabsGalleryIsMade with
// BRIM_WRITE_TABS_GALLERY set and has brimtool draw the reference picture.
#include "basic/BasicGalleryMaker.h"
#include "support/ImageCompare.h"

#include "components/data/UBrimComExtsTree.h"
#include "components/web/UBrimComExtsAbandon.h"
#include "components/web/UBrimComExtsComment.h"
#include "components/web/UBrimComExtsTabs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace gallerymaker;

// Compared as a sorted list with the types read back from the page, so the order here is free.
// Only the read side loses its duplicates, so a name may stand here just once, and a type added to
// FillTabsGalleryPage must be added here too.
const QStringList TabsGalleryTypes = {"Tab",      "VerticalTabBar", "Accordion", "StickyNote", "CallOut",
                                      "HCurly",   "VCurly",         "RedX",      "ScratchOut", "Tree",
                                      "BigTitle", "Subtitle",       "Form",      "ComboBox",   "IconButton",
                                      "IconLabel", "AlarmIcon",     "Webcam"};
// The render test draws this project and compares it with the picture below, so a change to the
// page means making both anew, project first.
const QString TabsGalleryFixture = QStringLiteral("web/fixtures/tabs-gallery.bl");
const QString TabsGalleryPicture = QStringLiteral("web/fixtures/tabs-gallery.png");

// Creates a component by its type name and returns it as T. The callers use the result without a
// check, so T must be a class that the factory's object for AType really has; otherwise the cast
// gives null.
template <class T>
T *TabsPlace(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer, const QString &AType, qreal AX, qreal AY, qreal AW = 0,
             qreal AH = 0)
{
    TBrimComponent *com = BrimFactory->CreateComponent(AType, ARoot, ALayer, -1);
    com->SetPosition(QPointF(AX, AY));
    // Both sides must be given. With one of them left at 0 the component keeps the size it was
    // created with.
    if (AW > 0 && AH > 0)
        com->SetSize(AW, AH);
    return dynamic_cast<T *>(com);
}

// Passed to AddGalleryPage as the function that fills the page. The coordinates are laid out by
// hand for 1200 by 920; the lowest item with a given size, the Webcam, ends at 800 + 100 = 900.
void FillTabsGalleryPage(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer)
{
    // Horizontal tabs: above and below, square and lean, every position.
    const THoriAlign positions[] = {HaLeft, HaCenter, HaRight};
    // The parity of i picks the side and its half picks the style, so four bars cover all four
    // pairs. The position runs left, center, right and left again: bar 2 is above, lean and right,
    // bar 3 below, lean and left.
    for (int i = 0; i < 4; ++i) {
        auto *tabs = TabsPlace<TBrimTabBar>(ARoot, ALayer, QStringLiteral("Tab"), 20 + i * 280, 20, 260, 110);
        tabs->SetHTabDirection(i % 2 ? VdBottom : VdTop);
        tabs->SetTabStyle(i >= 2 ? csLean : csSquare);
        tabs->SetTabPosition(positions[i % 3]);
        // Only bar 1, square with its tabs below, gets 6 here; the others get 0.
        TRange radius(i == 1 ? 6 : 0, 0, 9, 1);
        tabs->SetRadius(&radius);
        tabs->SetSelectedIndex(1);
    }
    // Vertical tabs: left and right, titles level and turned.
    for (int i = 0; i < 4; ++i) {
        // The same scheme: bars 0 and 1 have level titles on the left and right, bars 2 and 3
        // turned ones.
        auto *tabs =
            TabsPlace<TBrimVerticalTabBar>(ARoot, ALayer, QStringLiteral("VerticalTabBar"), 20 + i * 230, 150, 200, 200);
        tabs->SetVTabDirection(i % 2 ? HdRight : HdLeft);
        tabs->SetTabDirection(i >= 2 ? SmVert : SmHori);
        // The doubled backslash puts a backslash and an r into the text, not a carriage return, so
        // it is the component that has to read them as a line break.
        tabs->SetText(QStringLiteral("Tab1,Two\\rlines,Tab3"));
        tabs->SetSelectedIndex(1);
    }
    auto *acc = TabsPlace<TBrimAccordion>(ARoot, ALayer, QStringLiteral("Accordion"), 950, 150, 150, 216);
    acc->SetSelectedIndex(2);

    auto *note = TabsPlace<TBrimStickyNote>(ARoot, ALayer, QStringLiteral("StickyNote"), 20, 380, 160, 123);
    note->SetText(QStringLiteral("Check the copy"));
    TabsPlace<TBrimCallOut>(ARoot, ALayer, QStringLiteral("CallOut"), 200, 380);
    TabsPlace<TBrimCallOut>(ARoot, ALayer, QStringLiteral("CallOut"), 240, 380, 40, 30)->SetText(QStringLiteral("12"));
    TabsPlace<TBrimHCurly>(ARoot, ALayer, QStringLiteral("HCurly"), 300, 380);
    TabsPlace<TBrimHCurly>(ARoot, ALayer, QStringLiteral("HCurly"), 300, 430)->SetHCurlyDirection(DrBottom);
    TabsPlace<TBrimVCurly>(ARoot, ALayer, QStringLiteral("VCurly"), 500, 380, 100, 120);
    TabsPlace<TBrimVCurly>(ARoot, ALayer, QStringLiteral("VCurly"), 610, 380, 100, 120)->SetVCurlyDirection(DrRight);
    TabsPlace<TBrimRedX>(ARoot, ALayer, QStringLiteral("RedX"), 730, 380, 100, 100);
    TabsPlace<TBrimScratchOut>(ARoot, ALayer, QStringLiteral("ScratchOut"), 850, 380, 200, 100);

    // Two trees split the options: this one has check boxes and lines, the next one only the arrow
    // icons. The type check counts them as one type.
    auto *tree = TabsPlace<TBrimTreeEx>(ARoot, ALayer, QStringLiteral("Tree"), 20, 530, 260, 300);
    tree->SetCheckBoxVisible(true);
    tree->SetTreeLineVisible(true);
    tree->SetSelectedIndex(1);
    auto *arrows = TabsPlace<TBrimTreeEx>(ARoot, ALayer, QStringLiteral("Tree"), 300, 530, 220, 300);
    arrows->SetNodeIconStyle(isArrow);

    TabsPlace<TBrimTitle>(ARoot, ALayer, QStringLiteral("BigTitle"), 540, 530);
    TabsPlace<TBrimSubtitle>(ARoot, ALayer, QStringLiteral("Subtitle"), 540, 600);
    auto *form = TabsPlace<TBrimFormComponent>(ARoot, ALayer, QStringLiteral("Form"), 540, 650);
    // Ten fields, one to a line. Filled markers such as (o) and [x] stand beside the empty () and
    // [], and the last line passes a backslash before its equals sign, unlike the bare one in
    // Notes.
    form->SetText(QStringLiteral("Name, Ann,50\r\nAge,20,90\r\nSex,m,f,(o)\r\nMail,(),x\r\nSex2,m,f,()\r\n"
                                 "Tags,a,b,[x]\r\nMore,c,[]\r\nPick,one,v5\r\nNotes,=\r\nRaw,\\="));
    // TabsPlace ignores a width without a height, so the width is set by itself here.
    form->SetWidth(380);
    auto *combo = TabsPlace<TBrimComboBox>(ARoot, ALayer, QStringLiteral("ComboBox"), 940, 530);
    combo->SetText(QStringLiteral("A\r\nB\r\nC"));
    combo->SetSelectedIndex(2);
    combo->SetIsUnfolded(true);
    auto *closed = TabsPlace<TBrimComboBox>(ARoot, ALayer, QStringLiteral("ComboBox"), 1060, 530);
    closed->SetText(QStringLiteral("Off"));
    closed->SetSelectedIndex(1);
    closed->SetStatus(MsDisabled);

    const TRotationAngle turns[] = {TdZero, TdNinety, TdOneHundredEighty, TdTwoHundredSeventy};
    for (int i = 0; i < 4; ++i) {
        // The border mode runs through the values 0, 1, 2 and back to 0. Button 3 thus shares its
        // mode with button 0 and differs by its size of 50 and its turn.
        auto *button = TabsPlace<TBrimIconButton>(ARoot, ALayer, QStringLiteral("IconButton"), 940 + i * 60, 680);
        TRange size(i == 3 ? 50 : 40, 8, 128, 2);
        button->SetIconSize(&size);
        button->SetIconBorderMode(static_cast<TBrimIconButtonStyle>(i % 3));
        button->SetIconRotationAngle(turns[i]);
    }
    auto *label = TabsPlace<TBrimIconLabel>(ARoot, ALayer, QStringLiteral("IconLabel"), 940, 750);
    label->SetIconRotationAngle(TdNinety);
    auto *side = TabsPlace<TBrimIconLabel>(ARoot, ALayer, QStringLiteral("IconLabel"), 1010, 750);
    side->SetTextDirection(MiTextRight);
    side->SetBorderVisible(true);
    auto *alarm = TabsPlace<TBrimAlarmIcon>(ARoot, ALayer, QStringLiteral("AlarmIcon"), 940, 800);
    TRange big(64, 48, 96, 4);
    alarm->SetSize(&big);
    alarm->SetFlipHorizontal(true);
    TabsPlace<TBrimAvatar>(ARoot, ALayer, QStringLiteral("Webcam"), 1030, 800, 120, 100);
    // Runs last, when the texts and options that measuring may depend on are in place. Components
    // that are not text components give null in the cast and are skipped.
    for (TBrimComponent *c : ARoot->Items())
        if (auto *t = dynamic_cast<TBrimTextComponent *>(c))
            t->MeasureSize();
}

void MakeTabsGallery(const QString &AFileName)
{
    // The document is set up before the page is added and written only when the page is full. This
    // page is index 0 for ReadGalleryPageTypes but page 1 for brimtool.
    TBrimDocument doc;
    InitGalleryDocument(doc);
    AddGalleryPage(doc, QStringLiteral("Tabs and notes"), QSize(1200, 920), FillTabsGalleryPage);
    WriteGalleryDocument(doc, AFileName);
}

void ExpectTabsGalleryTypes(const QString &AFileName)
{
    // Collects the types that came back as placeholders. One entry fails the test, even if the
    // names below agree.
    QStringList kept;
    QStringList types = ReadGalleryPageTypes(AFileName, 0, kept);
    EXPECT_TRUE(kept.isEmpty()) << "placeholders: " << kept.join(',').toStdString();
    // Four Tab components become one entry, and sorting both sides takes the drawing order out of
    // the comparison.
    types.removeDuplicates();
    types.sort();
    QStringList expected = TabsGalleryTypes;
    expected.sort();
    EXPECT_EQ(types, expected);
}

TEST(TabsGallery, TabsGalleryIsMade)
{
    EnsureGalleryProjectFactory();
    QTemporaryDir dir;
    // With the variable set, the project is written to that path and outlives the test; otherwise
    // it goes into the temporary directory, which is deleted with dir.
    const QString target = qEnvironmentVariableIsSet("BRIM_WRITE_TABS_GALLERY")
                               ? qEnvironmentVariable("BRIM_WRITE_TABS_GALLERY")
                               : dir.filePath(QStringLiteral("tabs-gallery.bl"));
    MakeTabsGallery(target);
    ExpectTabsGalleryTypes(target);
}

// Reads the stored project instead of a new one, so it fails when the type list has changed and
// the fixture was not made again.
TEST(TabsGallery, FixtureHoldsOneRealComponentOfEachType)
{
    EnsureGalleryProjectFactory();
    ExpectTabsGalleryTypes(brim::test::FixturePath(TabsGalleryFixture));
}

TEST(TabsGallery, BrimtoolRenderMatchesTheReference)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("page.png"));
    QProcess tool;
    // Starts from the caller's environment, so paths the tool needs stay. The offscreen platform
    // needs no display, and the data directory is moved into dir, away from the user's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("render"), brim::test::FixturePath(TabsGalleryFixture),
                                              QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--out"), out});
    // Two minutes in milliseconds. This is also false when the tool could not be started, and the
    // assertion then ends the test before a picture is read.
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QImage actual(out);
    const QImage expected(brim::test::FixturePath(TabsGalleryPicture));
    const brim::test::TImageComparison cmp = brim::test::CompareImages(actual, expected, 24, 0.0001);
    if (!cmp.Matches) {
        // Goes to the system's temporary directory, not into dir, which is deleted at the end of
        // the test while the drawing is still wanted.
        const QString diff = QDir::temp().filePath(QStringLiteral("tabs-gallery-diff.png"));
        brim::test::SaveImageDifference(actual, expected, 24, diff);
        ADD_FAILURE() << cmp.Message.toStdString() << "; differences drawn in " << diff.toStdString();
    }
}

} // namespace
