// The phone and tablet shell components: pictures and their screens in both
// directions, status bars, phone types, full screen, transparency, auto size
// and what a catalogue without pictures leaves them.
#include "WebTestSupport.h"

#include "components/core/UBrimComModels.h"
#include "components/web/UBrimComExtsPhoneShell.h"
#include "talvik/TalvikSystemUtils.h"

using namespace webtest;

namespace {

// Returns the content rectangle by value so a test can compare it in one expression.
// GetContentRect fills its argument, so a component that left it alone would show up here as an
// empty rectangle.
QRectF ShellContent(TBrimComponent *ACom)
{
    QRectF r;
    ACom->GetContentRect(r);
    return r;
}

TEST(PhoneShell, NewIPhoneAndTurningIt)
{
    TBasicPage page;
    auto *phone = page.Create<TBrimIPhone>(QStringLiteral("IPhone"), QPointF(0, 0));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->Size(), QSizeF(400, 702));
    EXPECT_EQ(phone->DrawBitmap().size(), QSize(400, 702));
    // The two points are opposite corners, so the upright screen is 342 wide and 522 high.
    EXPECT_EQ(ShellContent(phone), QRectF(QPointF(30, 87), QPointF(372, 609)));
    EXPECT_TRUE(phone->IsSnapAlignInnerRect());
    QRectF snap;
    phone->GetSnapAlignInnerRect(snap);
    // The snap area starts 20 lower than the content, at 87 + 20 = 107, which keeps snapped
    // children clear of the status bar; the other three edges are the same.
    EXPECT_EQ(snap, QRectF(QPointF(30, 107), QPointF(372, 609)));

    phone->SetDirection(SmHori);
    EXPECT_EQ(phone->Size(), QSizeF(702, 400));
    EXPECT_EQ(phone->DrawBitmap().size(), QSize(702, 400));
    // The screen makes a quarter turn with the picture: the new x is the old y (87 to 609), and
    // the new y is 400 minus the old x, so 372 becomes 28 and 30 becomes 370.
    EXPECT_EQ(ShellContent(phone), QRectF(QPointF(87, 28), QPointF(609, 370)));
    EXPECT_EQ(phone->GetScreenDirection()->Direction(), SmHori);
    // The turned picture is made once and shared.
    auto *second = page.Create<TBrimIPhone>(QStringLiteral("IPhone"), QPointF(0, 0));
    second->SetDirection(SmHori);
    // Equal cache keys mean shared pixel data, which equal pixels alone would not prove. The first
    // phone must still be in landscape here, so it is turned back only afterwards.
    EXPECT_EQ(second->DrawBitmap().cacheKey(), phone->DrawBitmap().cacheKey());

    phone->SetDirection(SmVert);
    EXPECT_EQ(phone->Size(), QSizeF(400, 702));
}

TEST(PhoneShell, AResizedPhoneKeepsItsSizeWhenTurned)
{
    TBasicPage page;
    auto *phone = page.Create<TBrimAndroidPhone>(QStringLiteral("Phone"), QPointF(0, 0));
    ASSERT_TRUE(phone);
    // A width other than the picture's 400 marks the size as chosen by hand, and turning then
    // swaps the picture but leaves width and height as they are.
    phone->SetSize(500, 702);
    phone->SetDirection(SmHori);
    EXPECT_EQ(phone->Size(), QSizeF(500, 702));
    // The landscape screen stretches with the picture.
    const QRectF s = phone->Picture().ScaleHoriRect();
    // Unlike the corner pairs above, these four numbers are x, y, width and height. The 702 by 400
    // landscape picture is squeezed into 500 by 702, so horizontal values scale by 500/702 and
    // vertical ones by 702/400, each rounded on its own.
    EXPECT_EQ(ShellContent(phone), QRectF(RoundHalfEven(500 * s.left() / 702), RoundHalfEven(702 * s.top() / 400),
                                         RoundHalfEven(s.width() * 500 / 702), RoundHalfEven(s.height() * 702 / 400)));
}

TEST(PhoneShell, StatusBarFullScreenTransparentAndPhoneTypes)
{
    TBasicPage page;
    page.Root->SetSize(900, 800);
    // A red shape under the screen shows whether the screen is painted.
    TBrimComponent *under = page.Create(QStringLiteral("Shape"), QPointF(100, 300));
    ASSERT_TRUE(under);
    under->SetSize(50, 50);
    under->SetColor(0xFFFF0000);
    auto *phone = page.Create<TBrimIPhone>(QStringLiteral("IPhone"), QPointF(0, 0));
    ASSERT_TRUE(phone);

    // The shot starts at the phone's own origin, so image pixels and phone coordinates agree. Each
    // shot is a snapshot and has to be taken again after every change.
    QImage image = Shot(page, QRectF(0, 0, 400, 702));
    EXPECT_EQ(image.pixel(150, 95), qRgb(0, 0, 0));        // status bar
    EXPECT_EQ(image.pixel(120, 320), qRgb(255, 255, 255)); // the screen hides the shape
    EXPECT_EQ(image.pixel(200, 130), qRgb(255, 255, 255)); // all white below the bar

    phone->SetIsFullScreen(true);
    image = Shot(page, QRectF(0, 0, 400, 702));
    // Row 95 lies within the bar's rows, 87 to 107, so white here means the bar is gone and the
    // screen has taken its place.
    EXPECT_EQ(image.pixel(150, 95), qRgb(255, 255, 255));

    phone->SetTransparent(true);
    image = Shot(page, QRectF(0, 0, 400, 702));
    EXPECT_EQ(image.pixel(120, 320), qRgb(255, 0, 0));

    // Both settings are undone first, since a transparent screen would let what lies beneath show
    // instead of the type's own fill.
    phone->SetTransparent(false);
    phone->SetIsFullScreen(false);
    phone->SetPhoneType(PtAllBlack);
    image = Shot(page, QRectF(0, 0, 400, 702));
    // The black type fills with dark grey, which also tells it apart from the pure black of the
    // status bar.
    EXPECT_EQ(image.pixel(200, 300), Rgb(0xFF3F3F3F));
    EXPECT_EQ(phone->GetPhoneStatus()->PhoneType(), PtAllBlack);

    // The tool-bar lines sit a bar height below the status bar, and from the
    // screen's top in full screen.
    phone->SetPhoneType(PtTopAndBottom);
    image = Shot(page, QRectF(0, 0, 400, 702));
    // Row 87 + 20 + 39 = 146 is the last of the 40 rows that follow the status bar.
    EXPECT_NE(image.pixel(200, 87 + 20 + 39), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(200, 609 - 40), qRgb(255, 255, 255));
    phone->SetIsFullScreen(true);
    image = Shot(page, QRectF(0, 0, 400, 702));
    EXPECT_NE(image.pixel(200, 87 + 39), qRgb(255, 255, 255));
    // The old row is white again, so the line has moved up by the bar's 20 rather than being drawn
    // twice.
    EXPECT_EQ(image.pixel(200, 87 + 20 + 39), qRgb(255, 255, 255));
}

TEST(PhoneShell, PhoneTypeAndDirectionComeBackFromTheFile)
{
    TBasicPage page;
    page.LoadText(ControlsXml(QStringLiteral("Phone"),
                              QStringLiteral("<direction>SmHori</direction><phoneType>PtAllBlack</phoneType>"
                                             "<fullScreen>True</fullScreen>"),
                              702, 400));
    // An empty item list gives a null pointer here, and the cast passes it on, so a failed load
    // ends at the assertion and not in a crash.
    auto *phone = dynamic_cast<TBrimAndroidPhone *>(page.Root->Items().value(0));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->Direction(), SmHori);
    EXPECT_EQ(phone->PhoneType(), PtAllBlack);
    EXPECT_TRUE(phone->IsFullScreen());
    EXPECT_EQ(phone->DrawBitmap().size(), QSize(702, 400));
    // Starting the shot at (10, 10) lets the phone's local screen centre serve directly as a pixel
    // position below.
    const QImage image = Shot(page, QRectF(10, 10, 702, 400));
    const QRectF screen = ShellContent(phone);
    EXPECT_EQ(image.pixel(screen.center().toPoint()), Rgb(0xFF3F3F3F));

    // Unknown names read as the first value.
    TBasicPage other;
    other.LoadText(ControlsXml(QStringLiteral("IPhone"),
                               QStringLiteral("<direction>Sideways</direction><phoneType>Purple</phoneType>")));
    auto *odd = dynamic_cast<TBrimIPhone *>(other.Root->Items().value(0));
    ASSERT_TRUE(odd);
    // An unreadable direction therefore gives landscape, although a newly created phone stands
    // upright.
    EXPECT_EQ(odd->Direction(), SmHori);
    EXPECT_EQ(odd->PhoneType(), PtAllWhite);
}

TEST(PhoneShell, TabletsUseTheirPictureAndColour)
{
    TBasicPage page;
    for (const auto &[type, screen] : {std::pair{QStringLiteral("IPad"), QRectF(QPointF(34, 53), QPointF(506, 635))},
                                       std::pair{QStringLiteral("TabletPC"), QRectF(QPointF(33, 35), QPointF(505, 637))}}) {
        auto *pad = page.Create<TBrimPadBase>(type, QPointF(0, 0));
        ASSERT_TRUE(pad) << type.toStdString();
        EXPECT_EQ(pad->Size(), QSizeF(537, 702));
        EXPECT_EQ(ShellContent(pad), screen);
        pad->SetDirection(SmHori);
        EXPECT_EQ(pad->Size(), QSizeF(702, 537));
        // Only the size is compared after the turn: the IPad screen of 472 by 582 must become 582
        // by 472, wherever it lies in the picture.
        EXPECT_EQ(ShellContent(pad).size(), screen.size().transposed());
        EXPECT_FALSE(pad->IsAutoDrawSkin());
    }
}

TEST(PhoneShell, VectorShellsHostAShellBox)
{
    struct TCase
    {
        const char *TypeID;
        TShellType Type;
        QSizeF Size;
        bool StatusBar;
    };
    const TCase cases[] = {{"IPhone2", stIOS, {340, 702}, true},
                           {"Android", stAndroid, {344, 702}, true},
                           {"IPad2", stIPad, {491, 702}, false},
                           {"TabletPC2", stTablet, {521, 702}, false}};
    TBasicPage page;
    page.Root->SetSize(1200, 900);
    for (const TCase &c : cases) {
        auto *shell = page.Create<TBrimMobileShellBase>(QLatin1String(c.TypeID), QPointF(0, 0));
        ASSERT_TRUE(shell) << c.TypeID;
        EXPECT_EQ(shell->Size(), c.Size) << c.TypeID;
        TShellBox *box = shell->ShellBox();
        EXPECT_EQ(box->ShellType(), c.Type);
        EXPECT_EQ(box->ShowStatusBar(), c.StatusBar) << c.TypeID;
        // The box sits one unit inside the shell on every side, so a 340 by 702 shell holds a 338
        // by 700 box at (1, 1).
        EXPECT_EQ(box->BoundsRect(), QRectF(1, 1, c.Size.width() - 2, c.Size.height() - 2));
        EXPECT_EQ(box->ShellBackground(), 0xFFF8F9F9u);
        EXPECT_EQ(box->ShellBorderColor(), 0xFF999999u);
        EXPECT_EQ(box->ButtonColor(), 0xFF808080u);
        EXPECT_FALSE(box->HitTest());
        QRectF snap;
        shell->GetSnapAlignInnerRect(snap);
        // The snap rectangle is the content rectangle moved by the box's offset of (1, 1).
        EXPECT_EQ(snap, ShellContent(shell).translated(1, 1));
        shell->SetColor(0xFF202020);
        EXPECT_EQ(box->ShellBackground(), 0xFF202020u);
        // The button colour follows the background: a dark shell gets a lighter grey than the
        // 0xFF808080 used on the light default.
        EXPECT_EQ(box->ButtonColor(), 0xFF999999u);
        shell->SetIsShow(false);
        EXPECT_FALSE(box->Visible());
        shell->SetIsShow(true);
        EXPECT_TRUE(box->Visible());
    }
}

TEST(PhoneShell, VectorPhoneTurnsFullScreenAndTransparency)
{
    TBasicPage page;
    auto *android = page.Create<TBrimVectorAndroid>(QStringLiteral("Android"), QPointF(0, 0));
    ASSERT_TRUE(android);
    EXPECT_EQ(android->Size(), QSizeF(344, 702));
    EXPECT_TRUE(android->ShellBox()->ShowStatusBar());
    android->SetIsAutoSize(true);
    // With auto size on, no direction is left open to resizing by hand; switching it off brings
    // both back.
    EXPECT_EQ(android->SizeModes(), TDirections());
    android->SetDirection(SmHori);
    EXPECT_EQ(android->Size(), QSizeF(702, 344));
    EXPECT_EQ(android->ShellBox()->Direction(), SmHori);
    android->SetIsAutoSize(false);
    EXPECT_EQ(android->SizeModes(), (TDirections{SmHori, SmVert}));
    android->SetSize(600, 300);
    android->SetDirection(SmVert);
    // A vector shell swaps its sides even after being resized by hand, 600 by 300 becoming 300 by
    // 600, whereas a resized picture phone keeps its size.
    EXPECT_EQ(android->Size(), QSizeF(300, 600));

    android->SetIsFullScreen(true);
    EXPECT_FALSE(android->ShellBox()->ShowStatusBar());
    android->SetTransparent(true);
    EXPECT_EQ(android->ShellBox()->ScreenColor(), 0x00000000u);
    android->SetTransparent(false);
    EXPECT_EQ(android->ShellBox()->ScreenColor(), 0xFFFFFFFFu);
}

// A catalogue whose shell entries name no pictures, or pictures that do not
// exist: the shells draw a plain outline and keep the base content rule.
class PhoneShellWithoutAssets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *id : {"IPhone", "Phone", "IPad", "TabletPC"}) {
            nlohmann::ordered_json entry = {{"ID", id}, {"measureWidth", 400}, {"measureHeight", 702},
                                            {"stateBarHeight", 20}, {"topBarHeight", 40}};
            // Only this entry names a picture, and its file does not exist; the others name none,
            // so both ways of lacking a picture are covered.
            if (QLatin1String(id) == QLatin1String("Phone"))
                entry["wireframe"] = nlohmann::ordered_json::array(
                    {{{"source", "no-such-phone.png"}, {"left", 30}, {"top", 60}, {"right", 372}, {"bottom", 607}}});
            FModels.insert(QLatin1String(id), std::make_shared<TBrimComModel>(entry, BcWireframe));
        }
        // The finder answers from the fixture's models first and passes any other ID to the
        // regular manager. It captures the fixture and hands out raw pointers, so it must not stay
        // registered once the fixture is gone.
        RegisterComModelFinder([this](const QString &AID) -> IBrimComModel * {
            if (auto it = FModels.find(AID); it != FModels.end())
                return it->get();
            return ComModelManager().GetModel(AID);
        });
    }
    // Clears the finder while FModels still exists. The test's page is local to the test body, so
    // its shells are destroyed before this runs.
    void TearDown() override { RegisterComModelFinder({}); }

    // Owns the models whose bare pointers the finder returns.
    QMap<QString, std::shared_ptr<TBrimComModel>> FModels;
};

TEST_F(PhoneShellWithoutAssets, ShellsDrawAFallbackAndUseTheBaseScreen)
{
    TBasicPage page;
    page.Root->SetSize(1400, 800);
    float x = 0;
    for (const char *id : {"IPhone", "Phone", "IPad", "TabletPC"}) {
        TBrimComponent *shell = page.Create(QLatin1String(id), QPointF(x, 0));
        ASSERT_TRUE(shell) << id;
        EXPECT_EQ(shell->Size(), QSizeF(400, 702)) << id;
        // Without a picture there is no inner screen, and the content is the whole component.
        EXPECT_EQ(ShellContent(shell), shell->LocalRect()) << id;
        for (TDirection d : {SmHori, SmVert}) {
            // Phones and pads are turned through different base classes, so the cast picks the one
            // that fits.
            if (auto *phone = dynamic_cast<TBrimPhoneBase *>(shell))
                phone->SetDirection(d);
            else if (auto *pad = dynamic_cast<TBrimPadBase *>(shell))
                pad->SetDirection(d);
            // The bounds are read again on each pass because a turn may change them. The probe is
            // the leftmost column at half height, where the outline must differ from white.
            const QImage image = Shot(page, shell->BoundsRect());
            EXPECT_NE(image.pixel(0, image.height() / 2), qRgb(255, 255, 255)) << id << " outline";
        }
        x += 420;
    }
}

TEST(PhoneShell, PickersOfferTheirIconsInValueOrder)
{
    TScreenDirection direction;
    // The count is asserted, not just expected, because at(0) below needs an element to exist.
    ASSERT_EQ(direction.Icons.size(), 2);
    for (QImage *icon : direction.Icons) {
        EXPECT_TRUE(icon && !icon->isNull());
    }
    EXPECT_EQ(direction.Icons.at(0)->size(), QSize(24, 24));
    TPhoneStatus status;
    ASSERT_EQ(status.Icons.size(), 4);
    for (QImage *icon : status.Icons) {
        EXPECT_TRUE(icon && !icon->isNull());
    }
    // The property panel finds an enumeration on each.
    EXPECT_TRUE(direction.metaObject()->property(direction.metaObject()->propertyOffset()).isEnumType());
    EXPECT_TRUE(status.metaObject()->property(status.metaObject()->propertyOffset()).isEnumType());
}

} // namespace
