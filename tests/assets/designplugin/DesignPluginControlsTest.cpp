// The controls of the design-system panel on their own: section and panel
// layout, the add bar, colour tiles and what a click applies, the colour
// selector's swatches, the new-section dialog, the panel's title-bar clamp
// and search delay, and the scaling of resource pictures.
#include "assets/designplugin/FormDesignDialogs.h"
#include "support/UserInput.h"
#include "assets/designplugin/UDesignPluginComponents.h"
#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "assets/designplugin/ViewDesign.h"
#include "assets/designsystem/UDesignSystemUtils.h"
#include "options/UBrimLakeOptions.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Keeps the controls away from the real service and owns the resource data they are built on, so
// that a test can build tiles and panels without a sign-in or an answer from a server.
class DesignPluginControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // Requests go nowhere: nobody listens at this port.
        QTcpServer probe;
        // The system picks a free port here. Once the probe is closed, a connection to it is
        // refused at once, so no test has to sit out a network timeout.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        // The port must be read before close(), after which the server reports 0.
        const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        // The lambda outlives SetUp, so it holds the address by value. It starts from the normal
        // settings and replaces all three hosts, so the chosen region makes no difference.
        SetServiceSettingsProvider([dead] {
            TServiceSettings s = ServiceSettingsFromOptions();
            s.MainlandApiHost = s.InternationalApiHost = s.JapaneseApiHost = dead;
            return s;
        });
    }
    // The provider is global, so it is taken away again before other tests run.
    void TearDown() override { SetServiceSettingsProvider(nullptr); }

    // Colour resources of a section, owned by the test.
    std::vector<TResDataBase *> Colours(int ACount, const QString &AName = QString())
    {
        // The list only lends its pointers; the objects belong to FOwned.
        std::vector<TResDataBase *> list;
        for (int i = 0; i < ACount; ++i) {
            auto res = std::make_unique<TColorResData>();
            res->SetColor(0xFF009CFFu);
            res->SetResName(AName);
            list.push_back(res.get());
            // The plain pointer is taken before the move, which leaves res empty. FOwned may grow
            // and move its entries, but the objects themselves stay in place on the heap.
            FOwned.push_back(std::move(res));
        }
        return list;
    }
    // Destroyed after the test body, so the data outlives the panels and tiles that point to it.
    std::vector<std::unique_ptr<TResDataBase>> FOwned;
};

TEST_F(DesignPluginControlsTest, SectionsLayTilesOutInRowsAndThePanelStacksThem)
{
    struct TCase
    {
        int Width;
        int Tiles;
        int Height;
    };
    // Heights add up from a title bar of 26, a gap of 12 above and below each row, and tiles of
    // 100. One row makes 150 and two rows make 262, because neighbouring rows share a gap. At
    // width 200 two tiles end at 176 and a third would end at 270.
    const TCase cases[] = {
        {300, 0, 26},                                // just the title bar
        {300, 3, 26 + 12 + 100 + 12},                // 12 + 70 + 24 + 70 + 24 + 70 = 270 <= 300: one row
        {300, 4, 26 + 12 + 100 + 12 + 100 + 12},     // the fourth would end at 364
        {200, 3, 26 + 12 + 100 + 12 + 100 + 12},     // two to a row
    };
    for (const TCase &c : cases) {
        TResPanel panel(nullptr);
        panel.resize(c.Width, 10);
        TSectionData data;
        data.SetSectionID(QStringLiteral("s1"));
        panel.BuilderSections({&data});
        panel.Sections().first()->BuilderRes(Colours(c.Tiles));
        // Measure comes last because the heights follow from the sections and tiles that exist by
        // then.
        panel.Measure();
        TSection *section = panel.Sections().first();
        EXPECT_EQ(section->height(), c.Height) << c.Width << " " << c.Tiles;
        EXPECT_EQ(panel.height(), c.Height) << "no add bar without editing";
        // Positions are checked where the first row holds three tiles. The step is 70 + 24 = 94,
        // so the third tile starts at 12 + 188 = 200.
        if (c.Tiles >= 3 && c.Width == 300) {
            const auto tiles = section->Resources();
            EXPECT_EQ(tiles[0]->pos(), QPoint(12, 26 + 12));
            EXPECT_EQ(tiles[2]->pos(), QPoint(12 + 94 * 2, 26 + 12));
        }
    }
}

TEST_F(DesignPluginControlsTest, AddBarOnlyWhenEditingAndNotForFontStyles)
{
    struct TCase
    {
        bool Edit;
        TEntityType Type;
        bool Bar;
    };
    for (const TCase c : {TCase{true, rtColor, true}, TCase{true, rtFontStyle, false}, TCase{false, rtColor, false},
                          TCase{true, rtComponent, true}}) {
        TResPanel panel(nullptr);
        panel.resize(300, 10);
        // Both settings are made before the sections are built, and Measure then counts the add
        // bar or leaves it out.
        panel.SetEditEnabled(c.Edit);
        panel.SetSelEntityType(c.Type);
        TSectionData data;
        panel.BuilderSections({&data});
        panel.Measure();
        // The panel itself is not shown here, so isVisible() would be false for its children in
        // all cases. isVisibleTo asks whether the bar would show together with the panel.
        EXPECT_EQ(panel.AddBar()->isVisibleTo(&panel), c.Bar) << int(c.Type);
        // The add button of a section depends on editing alone. Font styles keep it although they
        // lose the bar at the bottom.
        EXPECT_EQ(panel.Sections().first()->AddButton()->isVisibleTo(&panel), c.Edit);
        EXPECT_EQ(panel.height(), 26 + (c.Bar ? 26 : 0));
    }
}

TEST_F(DesignPluginControlsTest, ColourTileNamesItsValueAndAppliesThePropertyClicked)
{
    QWidget host;
    host.resize(100, 120);
    TColorResource *tile = nullptr;
    {
        auto *res = static_cast<TColorResData *>(Colours(1).front());
        // The factory chooses the control for the data. The cast relies on colour data giving a
        // TColorResource.
        tile = static_cast<TColorResource *>(CreateResourceControl(res, &host));
    }
    ASSERT_NE(tile, nullptr);
    tile->show();
    host.show();
    // The resource got no name, so the tile shows its colour 0xFF009CFF as eight hex digits, alpha
    // first.
    EXPECT_EQ(tile->ResName(), QStringLiteral("FF009CFF"));
    QStringList applied;
    tile->OnApplyRes = [&applied](TResDataBase *, const QString &AProp) { applied << AProp; };
    const QPoint swatch = tile->ContentRect().topLeft() + QPoint(30, 10);
    brim::test::UserClick(tile, Qt::LeftButton, {}, swatch);
    brim::test::UserClick(tile, Qt::LeftButton, Qt::ShiftModifier, swatch);
    // The buttons over the swatch show while the mouse is on it.
    QTest::mouseMove(tile, swatch);
    // The two buttons can only be pressed while the mask shows, so the test stops here if it does
    // not.
    ASSERT_TRUE(tile->IsMaskVisible());
    // Button 1 is pressed before button 0, which puts TextColor ahead of the last BorderColor in
    // the list. Button 0 and a click with Shift lead to the same property.
    brim::test::UserClick(tile, Qt::LeftButton, {}, tile->ButtonRect(1).center());
    brim::test::UserClick(tile, Qt::LeftButton, {}, tile->ButtonRect(0).center());
    EXPECT_EQ(applied, (QStringList{QStringLiteral("Color"), QStringLiteral("BorderColor"), QStringLiteral("TextColor"),
                                    QStringLiteral("BorderColor")}));
    EXPECT_EQ(DesignResOfDragSource(tile), nullptr) << "colours are not dragged";
}

TEST_F(DesignPluginControlsTest, ColourSelectorLaysSwatchesOutAndReturnsTheCheckedInOrder)
{
    // Stands in for the user's favourites. It has to be set before SetSelCom, which fills the
    // swatches.
    TForm_ColorSelector::FavoriteColorsProc = [] {
        return std::vector<TAlphaColor>{0xFFFFFFFFu, 0xFF000000u, 0x80FF0000u, 0xFF00FF00u, 0xFFFFFF00u};
    };
    TForm_ColorSelector dlg(nullptr);
    dlg.SetSelCom(nullptr);
    // The hook is static and shared by all dialogs. The swatches have been built by now, so it can
    // go at once.
    TForm_ColorSelector::FavoriteColorsProc = nullptr;
    const auto &swatches = dlg.ColorControls();
    ASSERT_EQ(swatches.size(), 5);
    // Swatches are 70 wide with gaps of 15, a step of 85, and four fit in a row. Number 3 sits at
    // 15 + 255 = 270, and number 4 begins the second row at y = 15 + 85 = 100.
    EXPECT_EQ(swatches[3]->pos(), QPoint(15 + 3 * 85, 15));
    EXPECT_EQ(swatches[4]->pos(), QPoint(15, 100));
    EXPECT_EQ(dlg.GlobalColorArea()->height(), 15 + 70 + 15 + 70 + 15);
    // The favourite was 0x80FF0000, half transparent; only its alpha changes.
    EXPECT_EQ(swatches[2]->Color(), 0xFFFF0000u) << "swatches are opaque";
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
    dlg.show();
    // Black is clicked before white, yet Colors() gives white first: the result follows the order
    // of the swatches, not of the clicks.
    brim::test::UserClick(swatches[1], Qt::LeftButton);
    brim::test::UserClick(swatches[0], Qt::LeftButton);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    EXPECT_EQ(dlg.Colors(), (std::vector<TAlphaColor>{0xFFFFFFFFu, 0xFF000000u}));
    // A second click takes the tick away. OK goes off again only when no swatch is left checked.
    brim::test::UserClick(swatches[0], Qt::LeftButton);
    brim::test::UserClick(swatches[1], Qt::LeftButton);
    EXPECT_FALSE(dlg.OkButton()->isEnabled());

    // Ticks: black on light colours, white on dark ones; white is outlined.
    for (const auto &[colour, light] : std::vector<std::pair<TAlphaColor, bool>>{
             {0xFFFFFFFFu, true}, {0xFF000000u, false}, {0xFF009CFFu, false}, {0xFFFFFF00u, true}})
        EXPECT_EQ(TCheckColorControl::IsLight(colour), light) << std::hex << colour;
    // The swatch was unchecked above, so no tick lies in the picture. The corner pixel belongs to
    // the outline, and (35, 5) is inside, half way across the 70 pixels.
    const QImage white = swatches[0]->grab().toImage();
    EXPECT_EQ(white.pixel(0, 0), 0xFFDDDEDBu);
    EXPECT_EQ(white.pixel(35, 5), 0xFFFFFFFFu);
}

TEST_F(DesignPluginControlsTest, NewSectionNeedsANameAndTrimsIt)
{
    TForm_NewSection dlg(nullptr);
    dlg.show();
    QTest::keyClicks(dlg.NameEdit(), QStringLiteral("   "));
    ASSERT_NE(dlg.ButtonOK(), nullptr);
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    // The Enter key must not get round the disabled button.
    QTest::keyClick(dlg.NameEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible()) << "blanks cannot be confirmed";
    // The three blanks from before are still in the field, so the name now has blanks on both
    // sides and both have to go.
    QTest::keyClicks(dlg.NameEdit(), QStringLiteral("Brand  "));
    EXPECT_TRUE(dlg.ButtonOK()->isEnabled());
    TSectionRec rec;
    rec.Desc = QStringLiteral("kept");
    // Only the name is written into the record. Desc was filled beforehand to show that other
    // fields are left alone.
    dlg.GetSectionRec(rec);
    EXPECT_EQ(rec.SectionName, QStringLiteral("Brand"));
    EXPECT_EQ(rec.Desc, QStringLiteral("kept"));
    EXPECT_EQ(dlg.NameEdit()->maxLength(), 20);
}

TEST_F(DesignPluginControlsTest, NewSectionLabelStandsClearOfItsField)
{
    TForm_NewSection dlg(nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The label is found by its object name, so renaming it in the dialog breaks this test.
    auto *label = dlg.findChild<QLabel *>(QStringLiteral("Lab_SectionName"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text().isEmpty());
    // Where the label's text ends and the field begins, in the dialog.
    const QRect text = label->contentsRect();
    // Right-aligned text ends at the right edge of the contents, other text after its own width.
    // With contents from x = 10, 80 wide, and a text 50 wide, that is 90 or 60.
    const int textEnd = label->mapTo(&dlg, text.topLeft()).x() +
                        (label->alignment() & Qt::AlignRight ? text.width()
                                                             : label->fontMetrics().horizontalAdvance(label->text()));
    // Both ends are mapped to the dialog, so they can be compared even if label and field have
    // different parents.
    const int fieldStart = dlg.NameEdit()->mapTo(&dlg, QPoint(0, 0)).x();
    EXPECT_GE(fieldStart - textEnd, 8) << "text ends at " << textEnd << ", the field starts at " << fieldStart;
    // A label narrower than its text would cut it off, and the gap measured above would then say
    // nothing.
    EXPECT_GE(text.width(), label->fontMetrics().horizontalAdvance(label->text()));
}

TEST_F(DesignPluginControlsTest, PanelTitleBarStaysReachableAndSearchRebuildsOnce)
{
    QWidget main;
    main.resize(900, 700);
    auto *frame = new TFrameDesign(&main);
    main.show();
    frame->move(100, 100);
    frame->show();
    // The frame tries to sign in against the dead port and stays masked meanwhile. The presses
    // below have to wait until that attempt is over.
    ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->Mask()->isVisible(); }, 60000)) << "the failed sign-in ends";
    QWidget *bar = frame->TitleBar();
    const QPoint grip(60, 10);
    brim::test::UserPress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(-2000, -2000));
    // The panel is 320 wide and the close button 20, so the limit on the left is 20 + 20 - 320 =
    // -280. Upwards it stops at 0, which keeps the title bar in the window.
    EXPECT_EQ(frame->pos(), QPoint(20 + 20 - 320, 0)) << "the close button and 20 pixels stay inside";
    // The title bar has moved with the panel, so the target is worked out from the main window and
    // mapped back into the bar. For 900 by 700 the panel stops at (879, 679).
    QTest::mouseMove(bar, bar->mapFromGlobal(main.mapToGlobal(QPoint(5000, 5000))) );
    EXPECT_EQ(frame->pos(), QPoint(main.rect().right() - 20, main.rect().bottom() - 20));
    brim::test::UserRelease(bar, Qt::LeftButton, {}, grip);

    // The panel has been built before this point, so the test compares with the count so far and
    // not with 0.
    const int before = frame->RebuildCount();
    QTest::keyClicks(frame->SearchEdit(), QStringLiteral("blue"));
    EXPECT_EQ(frame->RebuildCount(), before) << "no rebuild while typing";
    EXPECT_TRUE(frame->SearchTimer().isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->RebuildCount() > before; }, 60000));
    // Four letters lead to one rebuild: typing only keeps the timer running, and the work is done
    // when it fires. A rebuild for each key would give before + 4.
    EXPECT_EQ(frame->RebuildCount(), before + 1);
    EXPECT_FALSE(frame->SearchTimer().isActive()) << "nothing more pending";
}

TEST_F(DesignPluginControlsTest, PressesOnTheEntityBarBringThePanelToTheFront)
{
    QWidget main;
    main.resize(900, 700);
    auto *frame = new TFrameDesign(&main);
    // Created after the frame and therefore above it. Qt keeps siblings in stacking order with the
    // topmost last, and raising a widget moves it to the end, which the checks on children() rely
    // on.
    auto *cover = new QWidget(&main);
    cover->setGeometry(0, 0, 50, 50);
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->Mask()->isVisible(); }, 60000));
    ASSERT_EQ(main.children().last(), cover);
    int changes = 0;
    frame->EntityBar()->OnChanged = [&changes] { ++changes; };
    brim::test::UserClick(frame->EntityBar(), Qt::LeftButton, {}, frame->EntityBar()->ItemRect(rtImage).center());
    EXPECT_EQ(frame->EntityBar()->SelectedType(), rtImage);
    EXPECT_EQ(main.children().last(), frame) << "the press reached the frame";
    brim::test::UserClick(frame->EntityBar(), Qt::LeftButton, {}, frame->EntityBar()->ItemRect(rtImage).center());
    // The first click changed the type from its starting value and the second chose the same one,
    // so the handler ran once.
    EXPECT_EQ(changes, 1) << "choosing the current entity changes nothing";
}

TEST_F(DesignPluginControlsTest, WebHomeOpensOnlyForWebAddressesAndThePromptCanBeOff)
{
    QStringList opened;
    // Addresses are collected in a list, so no browser opens during the test.
    TDesignSystemPluginManager::I().OpenURLProc = [&opened](const QString &AURL) { opened << AURL; };
    TAppOption *options = GetAppOption();
    // The options are shared by the whole application, so the old address is put back after the
    // loop.
    const QString old = options->Service.DesignWebHome;
    // With the question switched off, GoHome goes straight on and no dialog waits for an answer.
    options->Design.IsPromptDesignSystemGoHome = false;
    for (const QString &home : {QStringLiteral("https://design.example/home"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("javascript:alert(1)"), QString()}) {
        options->Service.DesignWebHome = home;
        TDesignSystemPluginManager::I().GoHome(true);
    }
    options->Service.DesignWebHome = old;
    TDesignSystemPluginManager::I().OpenURLProc = nullptr;
    // Of the four addresses only the https one gets through, and it does so with the hmsr
    // parameter added. The file, script and empty ones are dropped without a call.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://design.example/home?hmsr=brimlakeapp")});

    // With the prompt switched off, adding without a selection shows nothing.
    QWidget main;
    auto *frame = new TFrameDesign(&main);
    QStringList shown;
    frame->ErrorProc = [&shown](const QString &AText) { shown << AText; };
    // The same call is made with the option off and then on. One entry in the list shows that the
    // first was silent and the second was not.
    options->Design.IsPropmtAddResWhenNoSelCom = false;
    frame->ShowNoSelectionPrompt(QStringLiteral("select one"));
    options->Design.IsPropmtAddResWhenNoSelCom = true;
    frame->ShowNoSelectionPrompt(QStringLiteral("select one"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("select one")});
}

// An SVG tile given its file directly (the image cache hands files over).
class DesignTestSvgTile : public TSVGResource
{
public:
    using TSVGResource::TSVGResource;
    // Only sets the file name; nothing is read until LoadSource is called, so this has to come
    // first.
    void UseFile(const QString &AFile) { FImageFileName = AFile; }
};

TEST_F(DesignPluginControlsTest, SvgTilesReadUtf8AndShowBrokenFilesAsInvalid)
{
    QTemporaryDir dir;
    struct TCase
    {
        const char *Name;
        QByteArray Text;
        bool Invalid;
    };
    // The title of the first file is "été", with each é as the two bytes C3 A9. The second file
    // breaks off inside a tag and the third has no bytes at all; both have to count as invalid.
    const TCase cases[] = {
        {"utf8.svg",
         QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><title>\xC3\xA9t\xC3\xA9</title>"
                    "<rect width='20' height='20' fill='red'/></svg>"),
         false},
        {"broken.svg", QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><rect"), true},
        {"empty.svg", QByteArray(), true},
    };
    for (const TCase &c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.Name));
        {
            // The inner block closes the file, so its text is on disk before the tile reads it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Text);
        }
        QWidget host;
        auto *tile = new DesignTestSvgTile(&host);
        tile->UseFile(file);
        tile->LoadSource();
        EXPECT_EQ(tile->IsInvalid(), c.Invalid) << c.Name;
        tile->show();
        // Broken tiles are painted too, so drawing has to cope with a picture that did not load.
        // Only the pixel of the good file is compared.
        const QImage shot = tile->grab().toImage();
        const QRgb middle = shot.pixel(tile->ContentRect().center());
        if (!c.Invalid) {
            EXPECT_EQ(middle, qRgb(255, 0, 0)) << c.Name;
        }
    }
    for (const QString &address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:x"),
                                   QStringLiteral("https://"), QString()})
        EXPECT_TRUE(TDesignSystemPluginManager::WebAddress(address).isEmpty()) << address.toStdString();
    EXPECT_EQ(TDesignSystemPluginManager::WebAddress(QStringLiteral("http://help.example/x")),
              QStringLiteral("http://help.example/x"));
}

TEST_F(DesignPluginControlsTest, ResourcePicturesAreScaledDownInProportion)
{
    QTemporaryDir dir;
    struct TCase
    {
        QSize Size;
        int Limit;
        QSize Expected;
    };
    // The larger side is brought down to the limit and the other follows. For 100 by 50 and a
    // limit of 80 the factor is 0.8, which gives 80 by 40. For 1000 by 1 and a limit of 100 the
    // short side would be 0.1 and is kept at 1.
    const TCase cases[] = {
        {{100, 50}, 80, {80, 40}},   // scaled by the larger side
        {{60, 30}, 80, {60, 30}},    // within the limit: unchanged
        {{1000, 1}, 100, {100, 1}},  // at least one pixel a side
        {{1, 1000}, 100, {1, 100}},
    };
    for (const TCase &c : cases) {
        QImage image(c.Size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString file = dir.filePath(QStringLiteral("%1x%2.png").arg(c.Size.width()).arg(c.Size.height()));
        ASSERT_TRUE(image.save(file));
        EXPECT_EQ(TDesignUtils::LoadResBitmap(file, c.Limit).size(), c.Expected) << file.toStdString();
    }
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // A file that is no picture and a file that does not exist end the same way, with a null
    // picture the caller can test for.
    EXPECT_TRUE(TDesignUtils::LoadResBitmap(broken, 100).isNull());
    EXPECT_TRUE(TDesignUtils::LoadResBitmap(dir.filePath(QStringLiteral("missing.png")), 100).isNull());
}

} // namespace
