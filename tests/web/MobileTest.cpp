// The mobile widgets: switch states and events, bar pictures and sizes, the
// slider drag through the form hooks, the text field's number mode, the
// spinner and the letter index; page XML of each type.
#include "WebTestSupport.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimRootGroup.h"
#include "components/web/UBrimComExtsMobile.h"
#include "libs/vxlib/kit/URootUI.h"
#include "support/ComponentsAsRead.h"

using namespace webtest;

namespace {

// --------------------------------------------------------------- switches

class MobileSwitchPreview : public ::testing::Test
{
protected:
    // Puts a recorder in place of the interaction starter, so an event leaves its trigger name in
    // Started and no interaction has to run. The recorder captures the fixture object.
    void SetUp() override
    {
        RegisterInteractionStarter(
            [this](const QString &type, TBrimComponent *, TBrimComponent *, TInteractiveBehaviour *) {
                Started << type;
            });
    }
    // The starter is registered globally and points into this fixture, so it has to be cleared
    // before the fixture is destroyed.
    void TearDown() override { RegisterInteractionStarter({}); }
    QStringList Started;
};

// Follows one click from the mouse calls to the recorded trigger. A new switch is on, so a single
// click has to turn it off and must report only the off event.
TEST_F(MobileSwitchPreview, OneClickTurnsANewSwitchOffAndRunsItsEvent)
{
    TBasicPage page;
    auto *sw = page.Create<TBrimAndroidSwitch>(QStringLiteral("Switch"), QPointF(0, 0));
    auto *target = page.Create<TBrimSpinner>(QStringLiteral("Spinner"), QPointF(0, 100));
    ASSERT_TRUE(sw && target);
    EXPECT_TRUE(sw->IsOpen());
    EXPECT_EQ(sw->Size(), QSizeF(78, 24));
    // On: the right half in the on colour.
    // Inside the 1-px border the catalogue shows.
    EXPECT_EQ(sw->StateRect(), QRectF(39, 1, 38, 22));
    // The point (75, 2) lies in the right half, inside StateRect, and shows the colour of the on
    // state.
    EXPECT_EQ(Shot(page, QRectF(0, 0, 78, 24)).pixel(75, 2), Rgb(0xFF41C7DB));

    TEventRecoList events;
    sw->QueryEventsSupported(events);
    ASSERT_TRUE(events.FindByType("atSwitchOn") && events.FindByType("atSwitchOff"));
    EXPECT_TRUE(events.FindByType("atSwitchOff")->IsMust);
    // A switch offers its two own triggers and no general click.
    EXPECT_FALSE(events.FindByType("atClick"));
    TInteractiveRecord rec;
    // Ties the off trigger of the switch's first entry to the spinner's visibility. Without such a
    // command there would be no interaction for the click to start.
    sw->AddInteractiveCmd(sw->EntryList()->Items[0], "atSwitchOff", rec, true, "Visibility", target);

    // Preview is switched on for the page, the root and the switch before the mouse calls, as the
    // component has to be in preview to react as it would at run time.
    page.Preview = true;
    page.Root->SetIsPreview(true);
    sw->SetIsPreview(true);
    // Sends the whole sequence of a click, with press and release at the same point.
    sw->MouseMove({}, 10, 10);
    sw->MouseDown(TMouseButton::mbLeft, {}, 10, 10);
    sw->MouseUp(TMouseButton::mbLeft, {}, 10, 10);
    EXPECT_FALSE(sw->IsOpen());
    // The state area has moved to the left half, x = 1 to 39, with its size unchanged.
    EXPECT_EQ(sw->StateRect(), QRectF(1, 1, 38, 22));
    EXPECT_TRUE(Started.contains("atSwitchOff"));
    EXPECT_FALSE(Started.contains("atSwitchOn"));
    sw->SetIsPreview(false);
}

// Checks the knob by its rectangle and by pixels, since a correct rectangle does not prove that
// the drawing uses it.
TEST(MobileSwitch, IosKnobPerState)
{
    TBasicPage page;
    auto *sw = page.Create<TBrimIosSwitch>(QStringLiteral("SwitchIOS"), QPointF(0, 0));
    ASSERT_TRUE(sw);
    EXPECT_EQ(sw->Size(), QSizeF(48, 30));
    EXPECT_FALSE(sw->BorderVisible());
    // The knob keeps 1.5 pixels from the edges: 30 - 3 = 27 across, and from 46.5 back to 19.5
    // when the switch is on. Off, the same square starts at 1.5.
    EXPECT_EQ(sw->KnobRect(), QRectF(QPointF(19.5, 1.5), QPointF(46.5, 28.5)));
    const QImage on = Shot(page, QRectF(0, 0, 48, 30));
    // The point (33, 15) is the middle of the knob and (10, 15) is bare track.
    EXPECT_EQ(on.pixel(33, 15), qRgb(255, 255, 255));
    EXPECT_EQ(on.pixel(10, 15), Rgb(0xFF4AD662));
    sw->SetIsOpen(false);
    EXPECT_EQ(sw->KnobRect(), QRectF(QPointF(1.5, 1.5), QPointF(28.5, 28.5)));
    // The knob now ends at 28.5, so x = 38 is track and shows the off colour.
    EXPECT_EQ(Shot(page, QRectF(0, 0, 48, 30)).pixel(38, 15), Rgb(0xFFDDDDDD));
}

// --------------------------------------------------------------- bars

TEST(MobileBars, PictureSizesClockAndColours)
{
    TBasicPage page;
    auto *ios = page.Create<TBrimIosStatusBar>(QStringLiteral("StatusBar(IOS)"), QPointF(0, 0));
    auto *android = page.Create<TBrimAndroidStatusBar>(QStringLiteral("StatusBar(Android)"), QPointF(0, 50));
    auto *nav = page.Create<TBrimNavigationBar>(QStringLiteral("NavigationBar"), QPointF(0, 100));
    ASSERT_TRUE(ios && android && nav);
    // Desktop pages: 340 wide; the pictures of the catalogue are found.
    EXPECT_EQ(ios->Size(), QSizeF(340, 20));
    EXPECT_EQ(android->Size(), QSizeF(340, 20));
    EXPECT_EQ(ios->SourceBitmap().size(), QSize(340, 20));
    EXPECT_EQ(nav->SourceBitmap().size(), QSize(360, 48));
    // The bar is 340 wide although its picture is 360: the size does not come from the picture.
    EXPECT_EQ(nav->Size(), QSizeF(340, 48));
    // Keeps the proportions of the picture: 375 / 360 * 48 = 50.
    EXPECT_EQ(nav->CalRatioHeightBySpecifiedWidth(375), 50);

    // Each row gives a bar height and the picture area and clock text size expected for it.
    struct TCase
    {
        float Height;
        QRectF Image;
        float Clock;
    };
    // The picture keeps its height of 20 and is centred, with the offset cut to whole pixels: (40
    // - 20) / 2 = 10. A bar lower than 20 squeezes the picture to its own height and the clock
    // with it: 12 * 16 / 20 = 9.6.
    const TCase cases[] = {
        {40, QRectF(0, 10, 340, 20), 12},
        {20, QRectF(0, 0, 340, 20), 12},
        {16, QRectF(0, 0, 340, 16), 9.6f}, // the smallest height
        {25, QRectF(0, 2, 340, 20), 12}, // (25 - 20) / 2 truncated
    };
    for (const TCase &c : cases) {
        ios->SetHeight(c.Height);
        EXPECT_EQ(ios->ImageRect(), c.Image) << c.Height;
        EXPECT_FLOAT_EQ(ios->ClockTextSize(), c.Clock) << c.Height;
    }
    nav->SetHeight(49);
    EXPECT_EQ(nav->ImageRect(), QRectF(0, 0.5, 340, 48)); // not truncated

    // Automatic colour: black glyphs on light, white on dark.
    ios->SetColor(0xFFFFFFFF);
    EXPECT_EQ(ios->GlyphColor(), 0xFF000000u);
    // While the automatic colour is on, a foreground colour is stored but has no effect; the red
    // appears only after SetIsAutoTextColor(false).
    ios->SetForegroundColor(0xFFFF0000);
    EXPECT_EQ(ios->GlyphColor(), 0xFF000000u);
    ios->SetColor(0xFF000000);
    EXPECT_EQ(ios->GlyphColor(), 0xFFFFFFFFu);
    ios->SetIsAutoTextColor(false);
    EXPECT_EQ(ios->GlyphColor(), 0xFFFF0000u);

    // Key areas: the left or the right 80 px.
    QRectF key;
    // The iOS bar is still 25 high from the last case above, which is where the height of its key
    // area comes from.
    ios->GetKeyAreaRect(key);
    EXPECT_EQ(key, QRectF(0, 0, 80, 25));
    android->GetKeyAreaRect(key);
    // The Android bar has its key area at the right end: 340 - 80 = 260.
    EXPECT_EQ(key, QRectF(260, 0, 80, 20));
}

TEST(MobileBars, DockOnAMobilePage)
{
    TBasicPage page(MtMobile);
    // The root gets its size before the components are made, because docking takes the page's
    // width and height at creation.
    page.Root->SetSize(375, 667);
    auto *nav = page.Create<TBrimNavigationBar>(QStringLiteral("NavigationBar"), QPointF(30, 30));
    auto *bar = page.Create<TBrimAndroidStatusBar>(QStringLiteral("StatusBar(Android)"), QPointF(30, 30));
    auto *letters = page.Create<TBrimLetterNavigation>(QStringLiteral("LetterNavigation"), QPointF(30, 30));
    ASSERT_TRUE(nav && bar && letters);
    // The drop point (30, 30) is ignored. Spread over 375, the bar becomes 375 / 360 * 48 = 50
    // high, and 667 - 50 puts it at 617.
    EXPECT_EQ(QRectF(nav->Position(), nav->Size()), QRectF(0, 617, 375, 50));
    EXPECT_EQ(QRectF(bar->Position(), bar->Size()), QRectF(0, 0, 375, 20));
    EXPECT_EQ(letters->Width(), 24); // trunc(667 / 27.3)
    // Docks to the right edge over the full height: 375 - 24 = 351.
    EXPECT_EQ(QRectF(letters->Position(), letters->Size()), QRectF(351, 0, 24, 667));
}

// --------------------------------------------------------------- slider

TEST(MobileSlider, KnobAndDragThroughTheFormHooks)
{
    TBasicPage page;
    auto *slider = page.Create<TBrimSlider>(QStringLiteral("Slider"), QPointF(0, 0));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->Size(), QSizeF(240, 26));
    // The knob is as wide as the slider is high, so it travels 240 - 26 = 214. The default
    // progress of 30 moves it 64 whole pixels, and half the knob, 13, gives 77.
    EXPECT_FLOAT_EQ(slider->KnobCentre(), 77);

    TFormUIManager *hooks = RootUI()->Manager();
    // The hook manager is shared by the whole process, so the counts are compared with this
    // starting value and not with zero.
    const int before = hooks->MouseDownHookCount();
    TPageView view(page);
    // Entering the preview is what registers the mouse hooks; no mouse event has to reach the
    // component itself.
    slider->SetIsPreview(true);
    EXPECT_EQ(hooks->MouseDownHookCount(), before + 1);
    // Hooks get window coordinates; the view's origin is the page's.
    const auto at = [&](float x) { return QPointF(view.View.mapFromScene(slider->LocalToAbsolute(QPointF(x, 13)))); };
    QPointF p = at(5);
    // The press alone sets the value, before the pointer moves. The point x = 5 lies left of the
    // knob's first centre at 13 and gives 0, not less.
    hooks->ExecHookMouseDown(Qt::LeftButton, {}, float(p.x()), float(p.y()));
    EXPECT_EQ(slider->Progress()->Value(), 0);
    EXPECT_TRUE(slider->IsDragging());
    p = at(230);
    // The first drag is ended before the second press, so the press at 230 starts from a released
    // slider.
    hooks->ExecHookMouseUp(Qt::LeftButton, {}, float(p.x()), float(p.y()));
    hooks->ExecHookMouseDown(Qt::LeftButton, {}, float(p.x()), float(p.y()));
    EXPECT_EQ(slider->Progress()->Value(), 100);
    p = at(120);
    hooks->ExecHookMouseMove({}, float(p.x()), float(p.y()));
    // The travel of 214 is the base: 120 / 214 is about 56.1 percent. One percent of slack covers
    // the rounding of the view's coordinates.
    EXPECT_NEAR(slider->Progress()->Value(), 120.0 / 214 * 100, 1.0);
    p = at(240 - 10);
    hooks->ExecHookMouseMove({}, float(p.x()), float(p.y()));
    EXPECT_EQ(slider->Progress()->Value(), 100);
    // A release far outside the slider still ends the drag; otherwise the move that follows would
    // change the value.
    hooks->ExecHookMouseUp(Qt::LeftButton, {}, 600, 500);
    EXPECT_FALSE(slider->IsDragging());
    hooks->ExecHookMouseMove({}, float(at(50).x()), float(at(50).y()));
    EXPECT_EQ(slider->Progress()->Value(), 100);

    // A press outside is ignored; leaving the preview removes every hook.
    hooks->ExecHookMouseDown(Qt::LeftButton, {}, 700, 500);
    EXPECT_FALSE(slider->IsDragging());
    // The count has to return to the starting value, which shows that the slider took back its own
    // hooks.
    slider->SetIsPreview(false);
    EXPECT_EQ(hooks->MouseDownHookCount(), before);
    EXPECT_FALSE(slider->IsHooked());

    // A hooked slider that goes away takes its hooks with it.
    slider->SetIsPreview(true);
    EXPECT_EQ(hooks->MouseDownHookCount(), before + 1);
    // The destructor has to remove the hooks, because the manager would otherwise call an object
    // that no longer exists. The slider pointer is dead from here on.
    delete slider;
    EXPECT_EQ(hooks->MouseDownHookCount(), before);
}

TEST(MobileSlider, NarrowSliderAndFileProgress)
{
    TBasicPage page;
    auto *slider = page.Create<TBrimSlider>(QStringLiteral("Slider"), QPointF(0, 0));
    ASSERT_TRUE(slider);
    // Not wider than high: no division by zero, the knob stays at the start.
    slider->SetSize(26, 26);
    slider->SliderMouseDown(12, 5);
    EXPECT_EQ(slider->Progress()->Value(), 0);
    // These handlers are called directly, so no preview and no hooks are needed. A move at zero
    // travel must not leave an infinite or undefined value behind.
    slider->SliderMouseMove(20, 5);
    EXPECT_TRUE(std::isfinite(slider->Progress()->Value()));
    slider->SliderMouseUp();
    (void)Shot(page, QRectF(0, 0, 40, 40));

    // Stored is the value as read from the file, Drawn the one used for painting. The two differ
    // outside 0 to 100.
    struct TCase
    {
        const char *Children;
        float Stored, Drawn;
    };
    const TCase cases[] = {{"", 30, 30}, {"<progress>55.5</progress>", 55.5f, 55.5f},
                           {"<progress>1e30</progress>", 1e30f, 100}, {"<progress>-4</progress>", -4, 0}};
    for (const TCase &c : cases) {
        TBasicPage read;
        read.LoadText(ControlsXml(QStringLiteral("Slider"), QString::fromLatin1(c.Children)));
        // QList::value gives null for a missing element, so a control that failed to load ends in
        // the ASSERT and not in an invalid access.
        auto *s = dynamic_cast<TBrimSlider *>(read.Root->Items().value(0));
        ASSERT_TRUE(s) << c.Children;
        // The file's number is kept even when it is out of range: 1e30 stays as it is and is only
        // drawn as 100.
        EXPECT_EQ(s->Progress()->Value(), c.Stored) << c.Children;
        EXPECT_EQ(s->DrawnProgress(), c.Drawn) << c.Children;
        (void)read.Render(QRectF(0, 0, 300, 40));
    }
}

// --------------------------------------------------------------- text field and spinner

TEST(MobileTextField, NumberModeReplacesNonNumbersBy123)
{
    TBasicPage page;
    auto *field = page.Create<TBrimTextField>(QStringLiteral("TextField"), QPointF(0, 0));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->Text(), QStringLiteral("Text Field"));
    // Switching to numbers checks the text at once.
    field->SetInputModel(emNumber);
    EXPECT_EQ(field->Text(), QStringLiteral("123"));
    // The field changed its own text, so the editor has to be told, or the property panel would go
    // on showing the old one.
    EXPECT_TRUE(page.Editor.Notified.contains(QStringLiteral("Text")));
    struct TCase
    {
        QString Typed, Kept;
    };
    // A zero followed by digits matches the expression, so "007" stays.
    const TCase cases[] = {
        {"12", "12"},   {"1a", "123"},  {"-3.25", "-3.25"}, {"7.", "7."}, {"007", "007"},
        {"--1", "123"}, {"", ""},       {"abc", "123"},     {".5", "123"}, {"0", "0"},
    };
    // A number is an optional minus, digits and then perhaps a dot with or without digits after
    // it: "7." stays, while ".5" and "--1" become 123. An empty text is left empty. The mode set
    // above applies to every case.
    for (const TCase &c : cases) {
        field->SetMultilineText(c.Typed);
        EXPECT_EQ(field->Text(), c.Kept) << c.Typed.toStdString();
    }
    // Back to plain text, any text is taken.
    field->SetInputModel(emText);
    field->SetMultilineText(QStringLiteral("abc"));
    EXPECT_EQ(field->Text(), QStringLiteral("abc"));

    // Read from a file: the text stays as stored, number mode or not.
    TBasicPage read;
    read.LoadText(ControlsXml(QStringLiteral("TextField"),
                              QStringLiteral("<text>hello</text><inputModel>emNumber</inputModel>")));
    auto *f = dynamic_cast<TBrimTextField *>(read.Root->Items().value(0));
    ASSERT_TRUE(f);
    // Reading sets the mode without the check that SetInputModel makes, so opening a page does not
    // alter its text.
    EXPECT_EQ(f->InputModel(), emNumber);
    EXPECT_EQ(f->Text(), QStringLiteral("hello"));
}

TEST(MobileTextField, PasswordPlaceholderAndDisabledColours)
{
    TBasicPage page;
    auto *field = page.Create<TBrimTextField>(QStringLiteral("TextField"), QPointF(0, 0));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->Size(), QSizeF(340, 24));
    // The new size is what the later numbers rest on: the underline at y = 38 and the key area at
    // 200 - 80 = 120.
    field->SetSize(200, 40);
    field->SetTextColor(0xFFFF0000);
    field->SetInputModel(emPassword);
    field->SetMultilineText(QStringLiteral("abc"));
    QImage img = Shot(page, QRectF(0, 0, 200, 40));
    // Dots in the text colour; the underline in grey.
    int red = 0;
    // Counts clearly red pixels in the first 150 columns. The bound is low because only the
    // presence of dots in the text colour matters, not their shape.
    for (int x = 0; x < 150; ++x)
        for (int y = 0; y < 40; ++y)
            red += QColor(img.pixel(x, y)).red() > 200 && QColor(img.pixel(x, y)).green() < 80;
    EXPECT_GT(red, 3);
    EXPECT_EQ(img.pixel(0, 38), Rgb(0xFF666666));
    QRectF key;
    field->GetKeyAreaRect(key);
    EXPECT_EQ(key, QRectF(120, 0, 80, 40));
    field->SetStatus(MsDisabled);
    // The state changes the painting only, so a new picture is needed; the underline is now the
    // lighter grey.
    img = Shot(page, QRectF(0, 0, 200, 40));
    EXPECT_EQ(img.pixel(0, 38), Rgb(0xFFCCCCCC));
}

TEST(MobileSpinner, TriangleAndDefaultText)
{
    TBasicPage page;
    auto *spinner = page.Create<TBrimSpinner>(QStringLiteral("Spinner"), QPointF(0, 0));
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->Text(), QStringLiteral("Spinner"));
    spinner->SetSize(100, 36);
    // The triangle fills the lower right corner with sides of 11: 100 - 11 = 89 and 35 - 11 = 24.
    // Its base lies at 35, one pixel above the height of 36.
    EXPECT_EQ(spinner->TrianglePoints(), QPolygonF({QPointF(89, 35), QPointF(100, 35), QPointF(100, 24)}));
    spinner->SetMultilineText(QString());
    // Unlike the list or the table view, the spinner accepts an empty text and does not return to
    // its default.
    EXPECT_EQ(spinner->Text(), QString());
}

TEST(MobileLetters, FontSizeAndKeyArea)
{
    TBasicPage page;
    auto *letters = page.Create<TBrimLetterNavigation>(QStringLiteral("LetterNavigation"), QPointF(0, 0));
    ASSERT_TRUE(letters);
    EXPECT_EQ(letters->Size(), QSizeF(16, 475));
    EXPECT_EQ(letters->LetterFontSize(), 14);
    QRectF key;
    letters->GetKeyAreaRect(key);
    // The key area is the top 80 pixels over the full width, which is only 16 here.
    EXPECT_EQ(key, QRectF(0, 0, 16, 80));
}


// --------------------------------------------------------------- keyboard

TEST(MobileKeyboard, DocksAndKeepsAResizedSize)
{
    TBasicPage page(MtMobile);
    // Sized before the keyboard is made, since docking reads the page's size at creation.
    page.Root->SetSize(375, 667);
    auto *kb = page.Create<TBrimKeyboard>(QStringLiteral("Keyboard"), QPointF(20, 20));
    ASSERT_TRUE(kb);
    EXPECT_EQ(kb->Direction(), SmVert);
    EXPECT_EQ(kb->Picture().size(), QSize(988, 694));
    // The docked height follows the picture: 375 * 694 / 988 is 263.4, cut to 263. The keyboard
    // then sits at 667 - 263 = 404.
    EXPECT_EQ(QRectF(kb->Position(), kb->Size()), QRectF(0, 667 - 263, 375, 263));
    // Turned through its picker on the phone page: the size of the direction
    // across the page, though the docked size was not the catalogue's.
    TKeyboardEnum turn;
    turn.SetDirection(SmHori);
    kb->SetKeyBoardDirection(&turn);
    // The width stays that of the page and the height becomes the one that belongs to the
    // horizontal direction.
    EXPECT_EQ(kb->Size(), QSizeF(375, 178));
    EXPECT_EQ(kb->Picture().size(), QSize(780, 260));
    turn.SetDirection(SmVert);
    kb->SetKeyBoardDirection(&turn);
    // Turning back gives the catalogue height of 240, not the 263 from docking, so the first
    // docked size is not restored.
    EXPECT_EQ(kb->Size(), QSizeF(375, 240));

    TBasicPage desk;
    auto *k = desk.Create<TBrimKeyboard>(QStringLiteral("Keyboard"), QPointF(0, 0));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->Size(), QSizeF(340, 240));
    // At its catalogue size a direction change resizes it.
    k->SetSize(342, 240);
    // A desktop keyboard starts 340 wide, so the catalogue size of 342 by 240 is set first. Only
    // from that size does a turn swap it for 522 by 178, and the turn back restores it.
    k->SetDirection(SmHori);
    EXPECT_EQ(k->Size(), QSizeF(522, 178));
    EXPECT_EQ(k->Picture().size(), QSize(780, 260));
    k->SetDirection(SmVert);
    EXPECT_EQ(k->Size(), QSizeF(342, 240));
    // Resized by the user: type and direction change the picture only.
    k->SetSize(300, 200);
    // Keeps the old picture for the comparison below; QImage compares pixels, so the check holds
    // even if both have the same size.
    const QImage letters = k->Picture();
    k->SetKeyboardType(ktGridNine);
    EXPECT_EQ(k->Size(), QSizeF(300, 200));
    EXPECT_NE(k->Picture(), letters);
    k->SetDirection(SmHori);
    EXPECT_EQ(k->Size(), QSizeF(300, 200));
    // The size of the picture depends on the type as well as on the direction: the letter keyboard
    // was 780 by 260 in this direction.
    EXPECT_EQ(k->Picture().size(), QSize(780, 247));
    const QString xml = desk.SaveText();
    EXPECT_TRUE(xml.contains(QStringLiteral("<direction>SmHori</direction>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<keyboardType>ktGridNine</keyboardType>")));
    // The property panel's picker has an icon per direction.
    for (const auto *icon : k->GetKeyBoardDirection()->Icons) {
        EXPECT_TRUE(icon && !icon->isNull());
    }
}

// --------------------------------------------------------------- table view

TEST(MobileTableView, DefaultRowsMarkersAndIconSize)
{
    TBasicPage page;
    auto *table = page.Create<TBrimTableView>(QStringLiteral("TableView"), QPointF(0, 0));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->Items().size(), 9);
    EXPECT_EQ(table->Height(), 328);
    EXPECT_EQ(LinkCount(table), 9);
    struct TRow
    {
        QString Name;
        TBrimTableView::TMarker Marker;
    };
    // The marker is taken off the end of the line while the space in front of it stays in the
    // name. Lines without a marker, such as Folder4, therefore have no trailing space.
    const TRow rows[] = {{"Folder1 ", TBrimTableView::mkGt},     {"Folder2 ", TBrimTableView::mkDoc},
                         {"Folder3 ", TBrimTableView::mkPencil}, {"Folder4", TBrimTableView::mkNone},
                         {"Folder5 ", TBrimTableView::mkPlus},   {"Folder6 ", TBrimTableView::mkFolder},
                         {"Folder7", TBrimTableView::mkNone},    {"Folder8 ", TBrimTableView::mkTriangle},
                         {"Folder9 ", TBrimTableView::mkCheck}};
    for (int i = 0; i < 9; ++i) {
        QString name;
        EXPECT_EQ(TBrimTableView::ParseLine(table->Items().at(i), name), rows[i].Marker) << i;
        EXPECT_EQ(name, rows[i].Name) << i;
    }
    QString name;
    // A capital V gives the check marker too, and the name keeps its space.
    EXPECT_EQ(TBrimTableView::ParseLine(QStringLiteral("Done -V"), name), TBrimTableView::mkCheck);
    EXPECT_EQ(name, QStringLiteral("Done "));

    TRange h(16, 16, 180, 1);
    // A lower row pulls the icon down to 16, but a higher one does not enlarge it again. The pixel
    // checks below need the icon at 16.
    table->SetItemHeight(&h);
    EXPECT_EQ(table->IconSize()->Value(), 16);
    TRange back(36, 16, 180, 1);
    table->SetItemHeight(&back);
    EXPECT_EQ(table->IconSize()->Value(), 16);

    // Rows below the bottom get no area; a blank text brings the default back.
    table->SetHeight(100);
    const QImage cut = Shot(page, QRectF(0, 0, 400, 400));
    // Row 1 starts at 1 + 36 = 37, and the border takes two pixels of the width of 340.
    EXPECT_EQ(LinkArea(table, 1), QRectF(1, 37, 338, 36));
    // Row 5 would start at 1 + 5 * 36 = 181, below the height of 100.
    EXPECT_TRUE(LinkArea(table, 5).isEmpty());
    // The third row, 73 to 109, is cut at the bottom: its area is clipped
    // and it shows no name; its pencil, 16 high since the row height went to
    // 16 and back, still fits above the bottom (83 to 99) and shows.
    EXPECT_EQ(LinkArea(table, 2), QRectF(1, 73, 338, 27));
    // Counts pixels darker than a light grey. The bounds use <= because right() and bottom() of a
    // QRect are the last pixels inside it.
    const auto inkIn = [&cut](const QRect &AArea) {
        int ink = 0;
        for (int y = AArea.top(); y <= AArea.bottom(); ++y)
            for (int x = AArea.left(); x <= AArea.right(); ++x)
                ink += QColor(cut.pixel(x, y)).lightness() < 0xC0;
        return ink;
    };
    // The strip covers the name's side of row 2, and the next one covers the marker at the right
    // end; only the second may hold ink.
    EXPECT_EQ(inkIn(QRect(QPoint(2, 75), QPoint(300, 98))), 0);
    EXPECT_GT(inkIn(QRect(QPoint(315, 83), QPoint(330, 98))), 0);
    // An icon of 24 would end at 103, below the bottom: the row shows nothing.
    TRange icon24(24, 1, 36, 4);
    table->SetIconSize(&icon24);
    // Ends the test if the larger icon was not accepted, since the picture below would then prove
    // nothing. An icon of 24 is centred at 73 + (36 - 24) / 2 = 79 and ends at 103.
    ASSERT_EQ(table->IconSize()->Value(), 24);
    const QImage cut24 = Shot(page, QRectF(0, 0, 400, 400));
    int ink24 = 0;
    for (int y = 75; y <= 98; ++y)
        for (int x = 2; x <= 337; ++x)
            ink24 += QColor(cut24.pixel(x, y)).lightness() < 0xC0;
    EXPECT_EQ(ink24, 0);
    table->SetMultilineText(QStringLiteral(" \r\n "));
    // Two lines of blanks count as an empty text and bring back the nine default rows.
    EXPECT_EQ(table->Items().size(), 9);
}

// The separators between the rows are level: each one lies on one pixel row.
TEST(MobileTableView, SeparatorsAreLevel)
{
    TBasicPage page;
    auto *table = page.Create<TBrimTableView>(QStringLiteral("TableView"), QPointF(0, 0));
    ASSERT_TRUE(table);
    // The scan below looks for the first pixel that is not white, so the background has to be pure
    // white.
    table->SetColor(0xFFFFFFFF);
    const QImage shot = Shot(page, QRectF(0, 0, 400, 400));
    // Between the first two rows, 36 high: the separator at the left end and
    // at the right end of the row sits on the same pixel row.
    auto separatorRow = [&shot](int AX) {
        for (int y = 30; y < 44; ++y)
            if (shot.pixelColor(AX, y) != QColor(Qt::white))
                return y;
        // Tells the caller that no line was found between y = 30 and 43.
        return -1;
    };
    const int left = separatorRow(20);
    const int right = separatorRow(300);
    // Needed in front of the comparison: two misses would both be -1 and count as level.
    EXPECT_GE(left, 0);
    EXPECT_EQ(left, right);
}

// The keyboard's keys keep clear of the picture's edges, and the shift,
// backspace and return keys carry their signs.
TEST(MobileKeyboard, KeysKeepClearOfTheEdgesAndShowTheirSigns)
{
    // The picture comes from a static function, so neither a page nor a component is needed, and
    // each type is drawn in its own right.
    for (TBrimKeyboardType type : {ktLetter, ktNumber}) {
        const QImage pic = TBrimKeyboard::KeyboardPicture(SmVert, type);
        const QColor background(0xD1, 0xD5, 0xDB);
        // Every seventh pixel is enough to meet a key that touches the edge. The lines checked lie
        // one pixel inside the picture.
        for (int x = 0; x < pic.width(); x += 7) {
            EXPECT_EQ(pic.pixelColor(x, 1), background) << x;
            EXPECT_EQ(pic.pixelColor(x, pic.height() - 2), background) << x;
        }
        for (int y = 0; y < pic.height(); y += 7) {
            EXPECT_EQ(pic.pixelColor(1, y), background) << y;
            EXPECT_EQ(pic.pixelColor(pic.width() - 2, y), background) << y;
        }
        // Shift (left of the third row) and backspace (right of it) draw a
        // dark sign in their middle third.
        const qreal kw = pic.width() / 10.0, kh = pic.height() / 4.0;
        // Only the middle third in both directions is read, so neither the outline of a key nor
        // its neighbour can supply the dark pixels.
        auto darkIn = [&pic](const QRectF &AKey) {
            int dark = 0;
            for (int y = int(AKey.top() + AKey.height() / 3); y < int(AKey.bottom() - AKey.height() / 3); ++y)
                for (int x = int(AKey.left() + AKey.width() / 3); x < int(AKey.right() - AKey.width() / 3); ++x)
                    dark += qGray(pic.pixel(x, y)) < 80 ? 1 : 0;
            return dark;
        };
        // The keys lie on a grid of ten columns and four rows. Shift and backspace take 1.4
        // columns at the ends of the third row, and return takes the last 2.5 columns of the
        // fourth.
        EXPECT_GT(darkIn(QRectF(0, 2 * kh, 1.4 * kw, kh)), 10) << "shift";
        EXPECT_GT(darkIn(QRectF(pic.width() - 1.4 * kw, 2 * kh, 1.4 * kw, kh)), 10) << "backspace";
        EXPECT_GT(darkIn(QRectF(7.5 * kw, 3 * kh, 2.5 * kw, kh)), 10) << "return";
    }
}

// --------------------------------------------------------------- segmented bars

TEST(MobileSegments, ScopeBarSegmentsAndTabsShrinking)
{
    TBasicPage page;
    auto *scope = page.Create<TBrimScopeBar>(QStringLiteral("ScopeBar"), QPointF(0, 0));
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->Size(), QSizeF(340, 48));
    // The text is split at the commas and spaces after a comma stay in the label. Change the
    // splitting and these leading spaces are the first thing to differ.
    ASSERT_EQ(scope->Items(), (QStringList{"Label1", " Label2", " Label3"}));
    // A third of 340 is 113.3 and is cut to 113, so segment 2 starts at 226 and one pixel is left
    // over at the right.
    EXPECT_EQ(scope->SegmentRect(1), QRectF(113, 0, 113, 48));
    // Half the height of 48, which rounds the ends completely.
    EXPECT_EQ(scope->UsedRadius(), 24);
    (void)Shot(page, QRectF(0, 0, 400, 100));
    EXPECT_EQ(LinkArea(scope, 2), QRectF(226, 0, 113, 48));
    scope->SetMultilineText(QString());
    EXPECT_EQ(scope->Items().size(), 3);

    auto *tabs = page.Create<TBrimAndroidTabs>(QStringLiteral("Tabs"), QPointF(0, 100));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->Items().size(), 4);
    // Selects the last of the four tabs so that the shorter text below leaves the index out of
    // range.
    tabs->SetSelectedIndex(3);
    tabs->SetMultilineText(QStringLiteral("One,Two"));
    EXPECT_EQ(tabs->Items().size(), 2);
    EXPECT_EQ(LinkCount(tabs), 2);
    EXPECT_EQ(EntryCount(tabs), 2);
    // With two tabs left the index 3 falls back to 1, the last one. Links and entries shrink along
    // with the items.
    EXPECT_EQ(tabs->SelectedIndex(), 1);
    // The three bytes are the full-width comma U+FF0C in UTF-8, which separates tabs too. The
    // literal is broken before the B because a hex escape would otherwise take B as a further
    // digit.
    tabs->SetMultilineText(QString::fromUtf8("A\xEF\xBC\x8C" "B"));
    EXPECT_EQ(tabs->Items().size(), 2);
    TRange half(50, 0, 100, 1);
    tabs->SetIndicatorPercentWidth(&half);
    tabs->SetSelectedIndex(0);
    // Each tab is 170 wide and half of that is 85. The offset (170 - 85) / 2 = 42.5 is cut to 42,
    // and the line of 3 sits at the bottom, 48 - 3 = 45.
    EXPECT_EQ(tabs->IndicatorRect(), QRectF(42, 45, 85, 3));
    TRange tall(10000, 0, 10000, 1);
    tabs->SetIndicatorHeight(&tall);
    // An indicator higher than the tabs is held at their height of 48.
    EXPECT_EQ(tabs->IndicatorRect().height(), 48);
}


// --------------------------------------------------------------- action bars, pop-over, pointy button, pictures

TEST(MobileActionBars, LinkSquaresAndNarrowContextBar)
{
    TBasicPage page;
    auto *bar = page.Create<TBrimTopActionBar>(QStringLiteral("Top ActionBar"), QPointF(0, 0));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Text(), QStringLiteral("Action Bar"));
    ASSERT_EQ(LinkCount(bar), 2);
    EXPECT_EQ(bar->LinkList()->Items[0]->Title, QStringLiteral("Back"));
    bar->SetHeight(30);
    (void)Shot(page, QRectF(0, 0, 400, 100));
    // The link squares take their side from the bar's height, so a bar 30 high has areas of 30 by
    // 30.
    EXPECT_EQ(LinkArea(bar, 0).size(), QSizeF(30, 30));
    EXPECT_EQ(LinkArea(bar, 1).size(), QSizeF(30, 30));
    bar->SetShowBack(false);
    (void)Shot(page, QRectF(0, 0, 400, 100));
    // A hidden Back button keeps its entry with an empty area, so the index of the menu link does
    // not shift.
    EXPECT_TRUE(LinkArea(bar, 0).isEmpty());
    bar->SetMultilineText(QString());
    // This bar stays empty when its text is cleared, while the context bar below returns to "1
    // selected".
    EXPECT_EQ(bar->Text(), QString());

    auto *context = page.Create<TBrimContextBar>(QStringLiteral("Contexual ActionBar"), QPointF(0, 100));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->Text(), QStringLiteral("1 selected"));
    EXPECT_EQ(context->IconsShown(), (QList<bool>{true, true, true, true}));
    EXPECT_FALSE(context->TitleRect().isEmpty());
    context->SetWidth(100);
    // At 100 pixels the last of the four icons no longer fits, and the title has given up its
    // space as well.
    EXPECT_EQ(context->IconsShown(), (QList<bool>{true, true, true, false}));
    EXPECT_TRUE(context->TitleRect().isEmpty());
    (void)Shot(page, QRectF(0, 0, 400, 200));
    context->SetMultilineText(QString());
    EXPECT_EQ(context->Text(), QStringLiteral("1 selected"));
}

// Works out the item widths with the same formula as the component, because the total width
// depends on the measured text and cannot be written as a number.
TEST(MobilePopOver, ItemWidthsFollowCharacterCounts)
{
    TBasicPage page;
    auto *pop = page.Create<TBrimControlPopOver>(QStringLiteral("Control PopOver"), QPointF(0, 0));
    ASSERT_TRUE(pop);
    (void)Shot(page, QRectF(0, 0, 400, 100));
    ASSERT_EQ(pop->Items().size(), 3);
    EXPECT_EQ(pop->CharacterCount(), 21);
    const float w = pop->Width();
    // The fixed part of 20 * 3 + 40 + 3 = 103 comes off the width, and the rest is shared among
    // the 6 + 10 + 5 = 21 characters. An item gets its share plus 22.
    const double c = (w - (20 * 3 + 40 + 3)) / 21.0;
    EXPECT_NEAR(pop->ItemRect(0).width(), 6 * c + 22, 0.01);
    EXPECT_NEAR(pop->ItemRect(1).width(), 10 * c + 22, 0.01);
    EXPECT_NEAR(pop->ItemRect(2).width(), 5 * c + 22, 0.01);
    // Narrower than the fixed part: no negative sizes, nothing past the items.
    pop->SetIsAutoSize(false);
    pop->SetWidth(30);
    EXPECT_GE(pop->ItemRect(2).width(), 0);
    (void)Shot(page, QRectF(0, 0, 400, 100));
    pop->SetMultilineText(QString());
    EXPECT_EQ(pop->Items().size(), 3);
}

TEST(MobilePointyButton, OutlinesTextAndMenu)
{
    TBasicPage page;
    auto *button = page.Create<TBrimPointyButton>(QStringLiteral("PointyButton"), QPointF(0, 0));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->PointType(), HaRight);
    // Without a border the outline reaches the full size of the button, which gives whole numbers
    // to compare with.
    button->SetBorderVisible(false);
    button->SetSize(100, 24);
    EXPECT_EQ(button->OutlinePath().boundingRect(), QRectF(0, 0, 100, 24));
    // The centred type has no point: its outline is a plain rounded box with a radius of 4, and
    // the text may use all of it.
    button->SetPointType(HaCenter);
    QPainterPath round;
    round.addRoundedRect(QRectF(0, 0, 100, 24), 4, 4);
    EXPECT_EQ(button->OutlinePath(), round);
    EXPECT_EQ(button->TextRect(), QRectF(0, 0, 100, 24));
    button->SetTextHAlign(HaRight);
    // Aligned to the right, the text area still ends at the button's edge but starts further in.
    EXPECT_EQ(button->TextRect().right(), 100);
    EXPECT_LT(button->TextRect().width(), 100);
    button->SetTextSize(48);
    button->SetShowMenu(true);
    // The menu mark stays at 16 even with a text size of 48 in a button 24 high.
    EXPECT_EQ(button->ShowMenuSize(), 16);
    for (const auto *icon : button->GetPointyDirection()->Icons) {
        EXPECT_TRUE(icon && !icon->isNull());
    }
    (void)Shot(page, QRectF(0, 0, 200, 100));
}

TEST(MobilePictures, AvatarPickersAndQuickContact)
{
    TBasicPage page;
    auto *avatar = page.Create<TBrimAvatarMobile>(QStringLiteral("Avatar(Mobile)"), QPointF(0, 0));
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->Size(), QSizeF(48, 48));
    // An empty set, so the avatar cannot be resized in either direction.
    EXPECT_EQ(avatar->SizeModes(), TDirections());
    const QImage shot = Shot(page, QRectF(0, 0, 48, 48));
    EXPECT_EQ(shot.pixel(46, 46), Rgb(0xFF41C7DB)); // the corner mark

    auto *picker = page.Create<TBrimTimePicker>(QStringLiteral("TimePicker"), QPointF(100, 0));
    auto *clock = page.Create<TBrimTimePicker2>(QStringLiteral("TimePicker2"), QPointF(100, 0));
    auto *contact = page.Create<TBrimQuickContact>(QStringLiteral("QuickContact"), QPointF(100, 0));
    ASSERT_TRUE(picker && clock && contact);
    EXPECT_EQ(picker->Size(), QSizeF(351, 332));
    EXPECT_EQ(clock->Size(), QSizeF(344, 446));
    EXPECT_EQ(contact->Size(), QSizeF(340, 526));

    TBasicPage phone(MtMobile);
    phone.Root->SetSize(375, 667);
    auto *p2 = phone.Create<TBrimTimePicker>(QStringLiteral("TimePicker"), QPointF(0, 0));
    auto *c2 = phone.Create<TBrimQuickContact>(QStringLiteral("QuickContact"), QPointF(0, 0));
    ASSERT_TRUE(p2 && c2);
    // Scaled to the page's width with the proportions kept: 375 / 351 * 332 is 354.7, cut to 354.
    EXPECT_EQ(p2->Size(), QSizeF(375, std::trunc(375.0 / 351 * 332)));
    // Keeping proportions would give a height of about 580; this type takes the whole page
    // instead.
    EXPECT_EQ(c2->Size(), QSizeF(375, 667));
}

// --------------------------------------------------------------- page XML

// Damaged or extreme values load and paint.
TEST(MobileXml, ExtremeValuesLoadAndPaint)
{
    // Each entry is a page with a single control. Positions count, because the keyboard entry is
    // read again below as controls[4].
    const QStringList controls = {
        ControlsXml(QStringLiteral("TableView"), QStringLiteral("<itemHeight>nan</itemHeight><iconSize>-5</iconSize>"), 0, 0),
        ControlsXml(QStringLiteral("TableView"), QStringLiteral("<itemHeight>1e30</itemHeight>"), 100, 100000),
        ControlsXml(QStringLiteral("ScopeBar"), QStringLiteral("<thickness>nan</thickness><radius>-4</radius>"), 0, 0),
        ControlsXml(QStringLiteral("Tabs"), QStringLiteral("<indicatorHeight>-1</indicatorHeight><thickness>1e30</thickness>"), 0, 0),
        ControlsXml(QStringLiteral("Keyboard"), QStringLiteral("<direction>up</direction><keyboardType>x</keyboardType>"), 0, 0),
        ControlsXml(QStringLiteral("Slider"), QStringLiteral("<progress>nan</progress>"), 1, 1),
        ControlsXml(QStringLiteral("Control PopOver"), QStringLiteral("<text>%2C%2C</text>"), 0, 0),
        ControlsXml(QStringLiteral("PointyButton"), QStringLiteral("<direction>77</direction>"), 0, 0),
        ControlsXml(QStringLiteral("NavigationBar"), QString(), 0, 0),
        ControlsXml(QStringLiteral("Contexual ActionBar"), QString(), 1, 1),
    };
    for (const QString &xml : controls) {
        TBasicPage page;
        page.LoadText(xml);
        // A control with bad values must still be created and not dropped while loading.
        ASSERT_EQ(page.Root->Items().size(), 1) << xml.toStdString();
        (void)Shot(page, QRectF(0, 0, 400, 400));
        // Saving is tried as well, after the painting has worked with the odd values.
        EXPECT_FALSE(ControlText(page.Root->Items().first()).isEmpty());
    }
    TBasicPage page;
    page.LoadText(controls[4]);
    auto *kb = dynamic_cast<TBrimKeyboard *>(page.Root->Items().value(0));
    ASSERT_TRUE(kb);
    // Unknown words do not give the values of a new keyboard, which starts out vertical: "up" is
    // read as SmHori and "x" as ktNumber.
    EXPECT_EQ(kb->Direction(), SmHori);
    EXPECT_EQ(kb->KeyboardType(), ktNumber);
}

TEST(MobileXml, DefaultsAreNotWrittenAndEachTypeReadsBack)
{
    TBasicPage page;
    auto *sw = page.Create<TBrimAndroidSwitch>(QStringLiteral("Switch"));
    ASSERT_TRUE(sw);
    const QString fresh = ControlText(sw);
    // Colours are written as decimal numbers with the alpha included: 4292730333 is 0xFFDDDDDD.
    EXPECT_TRUE(fresh.contains(QStringLiteral("<color>4292730333</color>")));
    for (const char *name : {"isOpen", "onColor", "offColor"}) {
        EXPECT_FALSE(fresh.contains(QLatin1String(name))) << name;
    }

    // Configure changes one or more properties away from their defaults, and Expected lists the
    // XML pieces this has to produce. An empty list leaves only the comparison after reading.
    struct TCase
    {
        const char *TypeID;
        std::function<void(TBrimComponent *)> Configure;
        QStringList Expected;
    };
    // The value 4279246896 in several rows is 0xFF102030, a colour chosen by the test and set in
    // the same row, so it has to appear in the XML.
    const QList<TCase> cases = {
        {"Switch", [](TBrimComponent *c) { static_cast<TBrimAbstractSwitch *>(c)->SetIsOpen(false); },
         {"<isOpen>False</isOpen>"}},
        {"SwitchIOS", [](TBrimComponent *c) { static_cast<TBrimAbstractSwitch *>(c)->SetOnColor(0xFF102030); },
         {"<onColor>4279246896</onColor>"}},
        {"StatusBar(IOS)", [](TBrimComponent *c) { static_cast<TBrimMobileImageBar *>(c)->SetIsAutoTextColor(false); },
         {"<IsAutoTextColor>False</IsAutoTextColor>"}},
        {"StatusBar(Android)",
         [](TBrimComponent *c) { static_cast<TBrimMobileImageBar *>(c)->SetForegroundColor(0xFF102030); },
         {"<ForegroundColor>4279246896</ForegroundColor>"}},
        {"NavigationBar", [](TBrimComponent *c) { c->SetColor(0xFFFFFFFF); }, {"<color>4294967295</color>"}},
        {"Slider",
         [](TBrimComponent *c) {
             TRange r(64, 0, 100, 10);
             static_cast<TBrimSlider *>(c)->SetProgress(&r);
         },
         {"<progress>64</progress>"}},
        {"TextField",
         [](TBrimComponent *c) {
             auto *f = static_cast<TBrimTextField *>(c);
             f->SetInputModel(emPassword);
             // The expected piece stops after the "a", so the stored form of the space is left
             // open; the comparison after reading covers it.
             f->SetPlaceHolder(QStringLiteral("a b"));
             f->SetShowIcon(false);
         },
         {"<inputModel>emPassword</inputModel>", "<showIcon>False</showIcon>", "<placeHolder>a"}},
        {"Spinner", [](TBrimComponent *c) { static_cast<TBrimSpinner *>(c)->SetMultilineText("Pick"); }, {}},
        {"LetterNavigation", [](TBrimComponent *c) { c->SetColor(0xFF102030); }, {"<color>4279246896</color>"}},
        {"Keyboard", [](TBrimComponent *c) { static_cast<TBrimKeyboard *>(c)->SetKeyboardType(ktNumber); },
         {"<keyboardType>ktNumber</keyboardType>"}},
        {"TableView",
         [](TBrimComponent *c) {
             auto *t = static_cast<TBrimTableView *>(c);
             t->SetShowSeparator(false);
             t->SetIconColor(0xFF102030);
         },
         {"<showSeparator>False</showSeparator>", "<iconColor>4279246896</iconColor>"}},
        {"ScopeBar", [](TBrimComponent *c) { static_cast<TBrimScopeBar *>(c)->SetSelectedTextColor(0xFF102030); },
         {"<selectedTextColor>4279246896</selectedTextColor>"}},
        {"Tabs", [](TBrimComponent *c) { static_cast<TBrimAndroidTabs *>(c)->SetDividerColor(0xFF102030); },
         {"<dividerColor>4279246896</dividerColor>"}},
        {"Top ActionBar", [](TBrimComponent *c) { static_cast<TBrimTopActionBar *>(c)->SetShowMenu(false); },
         {"<showMenu>False</showMenu>"}},
        {"Contexual ActionBar", [](TBrimComponent *c) { c->SetWidth(200); }, {}},
        {"Control PopOver", [](TBrimComponent *c) { static_cast<TBrimControlPopOver *>(c)->SetSelectedIndex(1); }, {}},
        {"PointyButton",
         [](TBrimComponent *c) {
             auto *b = static_cast<TBrimPointyButton *>(c);
             b->SetShowMenu(true);
             // The point type is stored as a number under the name direction, where HaLeft is 0.
             b->SetPointType(HaLeft);
         },
         {"<showMenu>True</showMenu>", "<direction>0</direction>"}},
        {"Avatar(Mobile)", [](TBrimComponent *) {}, {}},
        {"TimePicker", [](TBrimComponent *c) { c->SetSize(200, 180); }, {}},
        {"TimePicker2", [](TBrimComponent *) {}, {}},
        {"QuickContact", [](TBrimComponent *) {}, {}},
    };
    for (const TCase &c : cases) {
        // Adds the type ID to each failure message in this round of the loop, since the checks
        // themselves do not name it.
        SCOPED_TRACE(c.TypeID);
        TBasicPage first;
        TBrimComponent *com = first.Create<TBrimComponent>(QString::fromLatin1(c.TypeID));
        ASSERT_TRUE(com);
        c.Configure(com);
        // Has to run before the save, because com itself is compared with the component read back,
        // and both need the same selected index.
        brim::test::ClampSelectedIndexesAsRead(com);
        const QString xml = first.SaveText();
        for (const QString &e : c.Expected) {
            EXPECT_TRUE(xml.contains(e)) << e.toStdString();
        }
        // A fresh page makes sure that each value comes from the XML and not from the first
        // component.
        TBasicPage second;
        second.LoadText(xml);
        ASSERT_EQ(second.Root->Items().size(), 1);
        EXPECT_EQ(second.Root->Items().first()->TypeID(), QString::fromLatin1(c.TypeID));
        // Comparing the XML of both components covers every written property, not only the ones
        // named in Expected.
        EXPECT_EQ(ControlText(second.Root->Items().first()), ControlText(com));
    }
}

} // namespace
