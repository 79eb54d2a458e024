// The simple web widgets, the inputs, progress widgets and alert, the window
// and layout widgets and the static pictures: geometry the painting relies
// on, text grammars, values held for drawing and what missing pictures give.
#include "WebTestSupport.h"

#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimComExtsLayouts.h"
#include "components/web/UBrimComExtsStatics.h"
#include "components/web/UBrimWebHelpers.h"
#include "components/core/UBrimComModels.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

#include <algorithm>

using namespace webtest;

namespace {

// --------------------------------------------------------------- tooltip

TEST(WebTooltip, TextRectanglePerDirection)
{
    struct TCase
    {
        TAroundDirection Direction;
        QRectF Text;
    };
    // A 200 x 100 tooltip: 9 pixels for the pointer, then 6 on every side.
    const TCase cases[] = {
        {AdLeftTop, QRectF(6, 15, 188, 79)},    {AdTop, QRectF(6, 15, 188, 79)},
        {AdRightTop, QRectF(6, 15, 188, 79)},   {AdRight, QRectF(6, 6, 179, 88)},
        {AdRightBottom, QRectF(6, 6, 188, 79)}, {AdBottom, QRectF(6, 6, 188, 79)},
        {AdLeftBottom, QRectF(6, 6, 188, 79)},  {AdLeft, QRectF(15, 6, 179, 88)},
    };
    // The case numbers work out like this: for AdTop the text starts at y 9 + 6 = 15 and is 100 -
    // 9 - 12 = 79 high, while the width loses just the two margins, 200 - 12 = 188. The corner
    // directions put the pointer on the top or bottom side, so they cost height as well and not
    // width.
    TBasicPage page;
    auto *tip = page.Create<TBrimTooltip>(QStringLiteral("ToolTip"));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->Direction(), AdLeftBottom);
    EXPECT_EQ(tip->Text(), QStringLiteral("Tooltip"));
    // The direction picker of the property panel has one icon per direction.
    TToolTipDirection *picker = tip->GetTooltipDirection();
    ASSERT_EQ(picker->Icons.size(), 8);
    for (const auto *icon : picker->Icons) {
        // A missing icon object and an icon without picture data both fail here.
        EXPECT_TRUE(icon && !icon->isNull());
    }
    // The picker is read before SetDirection is called, so this compares it with the tooltip's
    // starting direction.
    EXPECT_EQ(picker->Direction(), AdLeftBottom);
    tip->SetSize(200, 100);
    for (const TCase &c : cases) {
        tip->SetDirection(c.Direction);
        EXPECT_EQ(tip->TextRect(), c.Text) << int(c.Direction);
        // The pointer's tip touches the side it points to.
        QPainterPath path;
        // BuildTipPath gets the full 200 x 100 rectangle. If the pointer stopped short of its
        // side, or stuck out past it, the bounding box would differ from that rectangle.
        TBrimTooltip::BuildTipPath(c.Direction, QRectF(0, 0, 200, 100), path);
        EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 200, 100)) << int(c.Direction);
    }
}

TEST(WebTooltip, DirectionNamesInPageXml)
{
    struct TCase
    {
        QString Children;
        TAroundDirection Expected;
    };
    // A misspelt name and a missing element end differently: AdRihgt is read as AdLeftTop, while
    // no element at all leaves the starting value AdLeftBottom.
    const TCase cases[] = {
        {QStringLiteral("<tipCornerDirection>AdRight</tipCornerDirection>"), AdRight},
        {QStringLiteral("<tipCornerDirection>AdRihgt</tipCornerDirection>"), AdLeftTop},
        {QString(), AdLeftBottom},
    };
    for (const TCase &c : cases) {
        TBasicPage page;
        page.LoadText(ControlsXml(QStringLiteral("ToolTip"), c.Children));
        // value(0) yields a null pointer when nothing was loaded, and the cast yields null for
        // another type, so both cases stop at the assertion.
        auto *tip = dynamic_cast<TBrimTooltip *>(page.Root->Items().value(0));
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->Direction(), c.Expected) << c.Children.toStdString();
    }
}

// --------------------------------------------------------------- inputs

TEST(WebInputs, NarrowStepperDrawsOnlyItsBackground)
{
    // The stepper is coloured red, so white pixels over its whole area show that neither the text
    // box nor the border was painted. Both widths are below the limit at which those parts appear.
    for (const qreal width : {20.0, 14.0}) {
        TBasicPage page;
        auto *stepper = page.Create<TBrimNumericStepper>(QStringLiteral("NumericStepper"), QPointF(0, 0));
        stepper->SetSize(width, 24);
        stepper->SetColor(0xFFFF0000);
        const QImage image = Shot(page, QRectF(0, 0, 40, 30));
        for (int x = 0; x < int(width); ++x)
            for (int y = 0; y < 24; ++y) {
                // ASSERT ends the test at the first wrong pixel. With EXPECT a full failure at
                // width 20 would report 20 x 24 = 480 of them.
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << width << " at " << x << "," << y;
            }
    }
    // Wider, the border, the text box colour and the arrows appear.
    TBasicPage page;
    auto *stepper = page.Create<TBrimNumericStepper>(QStringLiteral("NumericStepper"), QPointF(0, 0));
    stepper->SetSize(75, 24);
    stepper->SetColor(0xFFFF0000);
    const QImage image = Shot(page, QRectF(0, 0, 80, 30));
    // The three samples lie in different parts of the 75 pixel wide control: x 5 in the red text
    // box, x 0 on the left border, and x 65, ten pixels from the right edge, on an arrow.
    EXPECT_EQ(image.pixel(5, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 10), Rgb(stepper->BorderColor()));
    EXPECT_EQ(image.pixel(65, 8), Rgb(0xFF666666));
}

TEST(WebInputs, DateIconStaysSquareAndCentred)
{
    TBasicPage page;
    auto *date = page.Create<TBrimDateTimePicker>(QStringLiteral("DateTimePicker"), QPointF(0, 0));
    EXPECT_EQ(date->Text(), QStringLiteral("03 / 10 / 2014"));
    date->SetSize(300, 100);
    // At height 100 the icon's side stops at 64, which gives x = 300 - 64 = 236 and y = (100 - 64)
    // / 2 = 18.
    EXPECT_EQ(date->IconRect(), QRectF(236, 18, 64, 64));
    date->SetSize(100, 24);
    // At height 24 the side equals the height, so the icon sits at x = 100 - 24 = 76 and needs no
    // vertical offset.
    EXPECT_EQ(date->IconRect(), QRectF(76, 0, 24, 24));
}

TEST(WebInputs, SearchRadiusStatusAndAutoSize)
{
    TBasicPage page;
    auto *search = page.Create<TBrimSearchBox>(QStringLiteral("Search"), QPointF(0, 0));
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->Text().isEmpty());
    EXPECT_TRUE(search->RadiusIsPercent());
    EXPECT_EQ(search->RadiusObject()->UsedRadiusValue(), 12); // half of 24: fully rounded ends
    // With percent off, the radius counts in pixels, so 40 is more than a box 24 high can take.
    search->SetRadiusIsPercent(false);
    TRange big(40, 0, 100000, 1);
    search->SetRadius(&big);
    search->SetSize(60, 24);
    // Both the value and its upper limit come down to half of the shorter side, 24 / 2 = 12,
    // although the range passed in allowed 100000.
    EXPECT_EQ(search->Radius()->Value(), 12);
    EXPECT_EQ(search->Radius()->Max(), 12);

    // Disabled: the magnifier fades to 0.4 of the border colour as the border
    // and the text do; its most opaque pixel shows it.
    search->SetSize(120, 24);
    // Edge pixels of the magnifier may be partly transparent, so the maximum alpha is compared and
    // not a fixed pixel. An image without pixels gives 0.
    auto strongest = [](const QImage &AIcon) {
        int alpha = 0;
        for (int x = 0; x < AIcon.width(); ++x)
            for (int y = 0; y < AIcon.height(); ++y)
                alpha = std::max(alpha, qAlpha(AIcon.pixel(x, y)));
        return alpha;
    };
    // The tinted icon is made while painting, so the page has to be drawn before TintedIcon is
    // read.
    Shot(page, QRectF(0, 0, 130, 30));
    ASSERT_FALSE(search->TintedIcon().isNull());
    EXPECT_EQ(strongest(search->TintedIcon()), 0xFF);
    search->SetSearchStatus(CsDisabled);
    // A change of status drops the tinted icon, and the next drawing makes it again with the new
    // opacity. If the old one were kept, the box would go on showing the previous state.
    EXPECT_TRUE(search->TintedIcon().isNull());
    Shot(page, QRectF(0, 0, 130, 30));
    ASSERT_FALSE(search->TintedIcon().isNull());
    // 0.4 x 255 = 102 = 0x66; the tolerance of one allows for rounding in the tinting.
    EXPECT_NEAR(strongest(search->TintedIcon()), 0x66, 1);
    search->SetSearchStatus(CsEnabled);
    Shot(page, QRectF(0, 0, 130, 30));
    EXPECT_EQ(strongest(search->TintedIcon()), 0xFF);

    // An empty box with automatic size is four input heights wide.
    search->SetText(QString());
    search->SetIsAutoSize(true);
    // The page is drawn before the width is read, so that a size worked out during painting is
    // included.
    Shot(page, QRectF(0, 0, 130, 30));
    EXPECT_EQ(search->Width(), 4 * search->GetDefaultInputHeight());
}

// --------------------------------------------------------------- progress

TEST(WebProgress, LabelsAndValuesHeldForDrawing)
{
    TBasicPage page;
    auto *circle = page.Create<TBrimCircleProgresser>(QStringLiteral("CircleProgressBar"), QPointF(0, 0));
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->LabelText(), QStringLiteral("70%"));
    struct TCase
    {
        float Value;
        const char *Label;
    };
    // The label cuts off the fraction and does not round, so 37.9 reads 37%. Values outside 0 to
    // 100 are held at the nearer end for the label: 500 reads 100% and -20 reads 0%.
    for (const TCase &c : {TCase{37.9f, "37%"}, TCase{500, "100%"}, TCase{-20, "0%"}, TCase{100, "100%"}}) {
        circle->Progress()->SetValue(c.Value);
        EXPECT_EQ(circle->LabelText(), QLatin1String(c.Label)) << c.Value;
        // The indicator may not outgrow the circle: without the limit on the value, 500 could give
        // a path wider than 60.
        const QRectF bounds = circle->BuildIndicatorPath().boundingRect();
        EXPECT_LE(bounds.width(), 60.0) << c.Value;
    }
    circle->Progress()->SetValue(0);
    // Zero gives no path at all, so not even a dot remains where the indicator would start.
    EXPECT_TRUE(circle->BuildIndicatorPath().isEmpty());

    // A bar at 500 fills the track and no further; at 0 only the track shows.
    auto *bar = page.Create<TBrimProgressBar>(QStringLiteral("ProgressBar"), QPointF(0, 100));
    bar->SetSize(100, 20);
    bar->Progress()->SetValue(500);
    // The image starts at page y 100, where the bar lies, so image row 10 is page row 110, the
    // middle of the bar.
    QImage image = Shot(page, QRectF(0, 100, 120, 20));
    EXPECT_EQ(image.pixel(98, 10), Rgb(bar->IndicatorColor()));
    // The bar ends at x 100, so x 105 must still show the white page, although the value is five
    // times the full one.
    EXPECT_EQ(image.pixel(105, 10), qRgb(255, 255, 255));
    bar->Progress()->SetValue(0);
    image = Shot(page, QRectF(0, 100, 120, 20));
    EXPECT_EQ(image.pixel(50, 10), Rgb(bar->TrackColor()));
}

TEST(WebProgress, StripesStretchOnceOrTile)
{
    TBasicPage page;
    auto *bar = page.Create<TBrimProgressBar>(QStringLiteral("ProgressBar"), QPointF(0, 0));
    bar->SetBarStyle(MfStripe);
    bar->SetSize(30, 20);
    // One stripe is 25 wide here: a 30 pixel bar has room for one and a 100 pixel bar for 100 / 25
    // = 4.
    EXPECT_EQ(bar->StripeCount(), 1);
    Shot(page, QRectF(0, 0, 40, 20));
    // A single stripe is stretched over the bar, so no tile is built. The tile appears with the
    // drawing of the wider bar below, scaled to the bar's height of 20.
    EXPECT_TRUE(bar->StripeTile().isNull());
    bar->SetSize(100, 20);
    EXPECT_EQ(bar->StripeCount(), 4);
    Shot(page, QRectF(0, 0, 110, 20));
    EXPECT_EQ(bar->StripeTile().size(), QSize(25, 20));
}

// --------------------------------------------------------------- alert

TEST(WebAlert, TextGrammar)
{
    struct TCase
    {
        QString Text;
        QString Title, Content, Left, Right;
        bool Buttons;
    };
    const TCase cases[] = {
        {QString(), "Alert", "Are you sure you want to exit?", "No", "Yes", true},
        {QStringLiteral("Saved\r\nAll changes are kept."), "Saved", "All changes are kept.", "No", "Yes", false},
        {QStringLiteral("Quit?\r\nNo,Yes"), "Quit?", QString(), "No", "Yes", true},
        {QStringLiteral("Quit?\r\nStay\uFF0CLeave"), "Quit?", QString(), "Stay", "Leave", true},
        {QStringLiteral("T\r\nLine 1\r\nLine 2\r\nOK"), "T", "Line 1\r\nLine 2", "OK", QString(), true},
        {QStringLiteral("T\r\nBody\r\nA,B,C"), "T", "Body", "A", "B\r\nC", true},
        {QStringLiteral("T\r\nBody\r\n,"), "T", "Body", QString(), QString(), true},
        {QStringLiteral("Just a title\r\n\r\n  \r\n"), "Just a title", QString(), "No", "Yes", false},
    };
    TBasicPage page;
    auto *alert = page.Create<TBrimAlert>(QStringLiteral("Alert"));
    ASSERT_TRUE(alert);
    for (const TCase &c : cases) {
        alert->SetText(c.Text);
        EXPECT_EQ(alert->TitleText(), c.Title) << c.Text.toStdString();
        EXPECT_EQ(alert->ContentText(), c.Content) << c.Text.toStdString();
        EXPECT_EQ(alert->LeftButtonText(), c.Left) << c.Text.toStdString();
        EXPECT_EQ(alert->RightButtonText(), c.Right) << c.Text.toStdString();
        EXPECT_EQ(alert->ShowButtons(), c.Buttons) << c.Text.toStdString();
        // The number of links stays two whether the text gives two buttons, one or none; a button
        // that is not shown is told by its empty area instead.
        EXPECT_EQ(LinkCount(alert), 2);
        // The case that ends in blank lines shows that the stored text itself is trimmed, not just
        // the parts taken from it.
        EXPECT_FALSE(alert->Text().endsWith(QLatin1Char('\n')));
    }
    alert->SetText(QStringLiteral("Quit?\r\nStay,Leave"));
    EXPECT_EQ(alert->GetButtonSelectionText(MBNone), MessageStrs[msgNone]);
    // The No selection names the left button and Yes the right one, with the labels from the text
    // and not the default words.
    EXPECT_EQ(alert->GetButtonSelectionText(MBNo), QStringLiteral("Stay"));
    EXPECT_EQ(alert->GetButtonSelectionText(MBYes), QStringLiteral("Leave"));
}

TEST(WebAlert, ButtonAreasFollowTheSize)
{
    TBasicPage page;
    auto *alert = page.Create<TBrimAlert>(QStringLiteral("Alert"), QPointF(0, 0));
    alert->SetSize(200, 130);
    // The link areas are read after a drawing throughout this test, because painting sets them to
    // match the current size and text.
    Shot(page, QRectF(0, 0, 210, 140));
    // The areas run from 5.5 to 94.5 and from 105.5 to 194.5, which leaves 5.5 at both card edges
    // and 11 between the buttons. Their bottom is at 95.5 + 29 = 124.5, again 5.5 from the edge.
    EXPECT_EQ(LinkArea(alert, 0), QRectF(5.5, 95.5, 89, 29));
    EXPECT_EQ(LinkArea(alert, 1), QRectF(105.5, 95.5, 89, 29));
    // One button spans the card.
    alert->SetText(QStringLiteral("T\r\nBody\r\nOK"));
    Shot(page, QRectF(0, 0, 210, 140));
    // The single button takes both halves and the gap: 200 - 2 x 5.5 = 189.
    EXPECT_EQ(LinkArea(alert, 0), QRectF(5.5, 95.5, 189, 29));
    // LinkArea gives a rectangle of negative size for a missing link, which counts as empty too,
    // so this check does not tell a missing link from one without an area.
    EXPECT_TRUE(LinkArea(alert, 1).isEmpty());
    // Too short for the title and 30 pixels: no button, no area.
    alert->SetText(QString());
    // The empty text has brought back the two default buttons, so it is the height of 40 that
    // removes them here.
    alert->SetSize(200, 40);
    Shot(page, QRectF(0, 0, 210, 140));
    EXPECT_TRUE(LinkArea(alert, 0).isEmpty());
    EXPECT_TRUE(LinkArea(alert, 1).isEmpty());
}

// --------------------------------------------------------------- windows

TEST(WebWindows, TitleWindowButtonsAndBottomBar)
{
    TBasicPage page;
    auto *window = page.Create<TBrimTitleWindow>(QStringLiteral("TitleWindow"), QPointF(0, 0));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Text(), QStringLiteral("Window"));
    window->SetSize(300, 200);
    window->SetShowClose(true);
    window->SetShowMax(true);
    window->SetShowMin(true);
    Shot(page, QRectF(0, 0, 310, 210));
    // Border on: the inner right edge is 298.
    EXPECT_EQ(window->CloseRect(), QRectF(282, 10, 10, 10));
    EXPECT_EQ(window->MaxRect(), QRectF(264, 9, 12, 12));
    EXPECT_EQ(window->MinRect(), QRectF(248, 10, 10, 10));
    EXPECT_EQ(window->TitleRect(), QRectF(4, 2, 244, 30));
    EXPECT_TRUE(window->BottomBarDrawn());
    QRectF inner;
    window->GetSnapAlignInnerRect(inner);
    // The area for snapping keeps the full width and leaves out the title and the bottom bar: 200
    // - 30 - 24 = 146.
    EXPECT_EQ(inner, QRectF(0, 30, 300, 146));

    // A bottom height of zero is the way to turn the bar off; the 24 pixels it took go back to the
    // inner area, 200 - 30 = 170.
    TRange none(0, 0, 40, 1);
    window->SetBottomHeight(&none);
    window->SetBorderVisible(false);
    Shot(page, QRectF(0, 0, 310, 210));
    EXPECT_FALSE(window->BottomBarDrawn());
    // Without the border the right edge is 300, so the close button moves two pixels right, from
    // 282 to 284.
    EXPECT_EQ(window->CloseRect(), QRectF(284, 10, 10, 10));
    window->GetSnapAlignInnerRect(inner);
    EXPECT_EQ(inner, QRectF(0, 30, 300, 170));
}

TEST(WebWindows, BrowserWindowLinesAndAddress)
{
    TBasicPage page;
    auto *browser = page.Create<TBrimBrowserWindow>(QStringLiteral("BrowserWindow"), QPointF(0, 0));
    ASSERT_TRUE(browser);
    ASSERT_EQ(browser->Lines().size(), 2);
    EXPECT_EQ(browser->Lines().at(0), MessageStrs[msgComDefaultTextBrowser]);
    // The address comes from the service address table of the options.
    EXPECT_TRUE(browser->Lines().at(1).startsWith(QStringLiteral("https://"))) << browser->Lines().at(1).toStdString();
    EXPECT_FALSE(browser->Skin().isNull());
    browser->SetSize(450, 400);
    EXPECT_EQ(browser->AddressRect(), QRectF(QPointF(148, 42), QPointF(412, 60)));
    QRectF inner;
    browser->GetSnapAlignInnerRect(inner);
    // The inner area leaves 2 pixels at the left and right, 73 above for the window's head and 400
    // - 371 = 29 below.
    EXPECT_EQ(inner, QRectF(QPointF(2, 73), QPointF(448, 371)));
    browser->SetText(QStringLiteral("One\r\nTwo\r\nThree"));
    EXPECT_EQ(browser->Lines().size(), 3);
    // The component keeps one link however many lines the text has.
    EXPECT_EQ(LinkCount(browser), 1);
    // The rectangle text holds two corners, not a corner and a size: (1, 2, 3, 4) is 2 wide and 2
    // high. Spaces after the commas are accepted, and three numbers give an empty rectangle.
    EXPECT_EQ(ParseModelRectText(QStringLiteral("(1,2,3)")), QRectF());
    EXPECT_EQ(ParseModelRectText(QStringLiteral("(1, 2, 3, 4)")), QRectF(QPointF(1, 2), QPointF(3, 4)));
}

// The page title is centred on the window above the address bar, whatever its
// length; the address is drawn in its box from the box's own edge.
TEST(WebWindows, BrowserWindowCentresItsTitleAndFillsTheAddressBox)
{
    TBasicPage page;
    auto *browser = page.Create<TBrimBrowserWindow>(QStringLiteral("BrowserWindow"), QPointF(0, 0));
    ASSERT_TRUE(browser);
    browser->SetSize(450, 400);
    // Left alignment is set on purpose: a title that followed it would sit at the left and fail
    // the centring check below.
    browser->SetTextHAlign(HaLeft);
    const QRectF box = browser->AddressRect();
    ASSERT_EQ(box, QRectF(QPointF(148, 42), QPointF(412, 60)));
    // The skin alone, to tell the text's pixels from the skin's.
    browser->SetText(QStringLiteral(" \r\n "));
    const QImage skin = Shot(page, QRectF(0, 0, 450, 400));
    // A pixel counts as text if it is dark now and was not dark in the picture of the skin. Both
    // shots therefore need the same area and window size.
    const auto ink = [&skin](const QImage &AShot, int x, int y) {
        return qGray(AShot.pixel(x, y)) < 60 && qGray(skin.pixel(x, y)) >= 60;
    };
    const struct
    {
        const char *Title;
    } cases[] = {{"My Page"}, {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        browser->SetText(QLatin1String(c.Title) + QStringLiteral("\r\nwww.example.com"));
        const QImage shot = Shot(page, QRectF(0, 0, 450, 400));
        // The component's font is applied before measuring, without a canvas, so that the measured
        // sizes belong to the font the title is drawn in.
        browser->ApplyCanvasFontTo(nullptr);
        const qreal tw = std::ceil(browser->MeasureText(QLatin1String(c.Title)).width());
        const qreal th = browser->MeasureText(QStringLiteral("j")).height();
        // The title is centred vertically in the band that ends 10 above the address box. With a
        // text height of 16 this gives (42 - 10 - 16) / 2 = 8, so ink is accepted in rows 7 to 25.
        const qreal top = (box.top() - 10 - th) / 2;
        // The dark columns and rows of the band above the address bar.
        int left = 450, right = -1, high = 400, low = -1;
        // The scan stops two rows above the address box to keep the address and the box's edge
        // out. The starting values lie outside the image, so a shot without ink leaves right below
        // left and fails the assertion after the loops.
        for (int y = 0; y < int(box.top()) - 2; ++y)
            for (int x = 0; x < 450; ++x)
                if (ink(shot, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    high = std::min(high, y);
                    low = std::max(low, y);
                }
        ASSERT_GE(right, left);
        // The 1 added makes right the far edge of its pixel: ink from 200 to 249 has its centre at
        // 450 / 2 = 225, the middle of the window.
        EXPECT_NEAR((left + right + 1) / 2.0, 225, 2.5);
        // Ink can be a little narrower than the measured width because letters have side margins.
        // A long title that was cut to the address box would fall well short of this.
        EXPECT_GE(right - left + 1, tw - 4);
        EXPECT_GE(high, int(top) - 1);
        EXPECT_LE(low, int(top + th) + 1);
        // The address starts at its box's left edge, not inside it.
        int first = 450;
        // The scan begins two pixels before the box so that text starting too early is seen. If no
        // address is drawn, first stays 450 and the upper check fails.
        for (int y = int(box.top()) + 2; y < int(box.bottom()) - 1; ++y)
            for (int x = int(box.left()) - 2; x < int(box.right()); ++x)
                if (ink(shot, x, y))
                    first = std::min(first, x);
        EXPECT_GE(first, int(box.left()));
        EXPECT_LE(first, int(box.left()) + 3);
    }
}

TEST(WebWindows, GroupBoxLeavesAGapForItsCaption)
{
    TBasicPage page;
    auto *box = page.Create<TBrimGroupBox>(QStringLiteral("GroupBox"), QPointF(0, 0));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Text(), QStringLiteral("Group Box"));
    box->SetSize(200, 170);
    // The font is applied first here too, as the gap is compared with a width measured by the test
    // itself.
    box->ApplyCanvasFontTo(nullptr);
    const qreal t = std::ceil(box->MeasureText(box->Text()).width());
    QPainterPath outline = box->OutlinePath();
    const QPointF start = outline.elementAt(0);
    QPointF end = outline.elementAt(outline.elementCount() - 1);
    // The outline is an open path that starts at one side of the gap and ends at the other, both
    // on the top edge. For a caption 60 wide the gap reaches from 15 to 0.5 + 60 + 21 = 81.5.
    EXPECT_EQ(start.x(), 15);
    EXPECT_EQ(end.x(), 0.5 + t + 21);
    EXPECT_EQ(start.y(), end.y());
    // Narrower than its caption: the top edge keeps only its left part.
    box->SetSize(40, 170);
    outline = box->OutlinePath();
    end = outline.elementAt(outline.elementCount() - 1);
    // At width 40 the end of the gap would lie beyond the box, so it is held at the right border
    // line, 40 - 0.5.
    EXPECT_EQ(end.x(), 39.5);
}

// --------------------------------------------------------------- rules and bars

TEST(WebRules, LinesOnHalfOrWholePixels)
{
    struct TCase
    {
        float Thickness;
        qreal Offset; // the horizontal rule's y and the vertical rule's x beyond the centre
    };
    TBasicPage page;
    auto *h = page.Create<TBrimHRule>(QStringLiteral("HRule"), QPointF(0, 0));
    auto *v = page.Create<TBrimVRule>(QStringLiteral("VRule"), QPointF(0, 50));
    h->SetSize(120, 12);
    v->SetSize(12, 120);
    for (const TCase &c : {TCase{1, 0.5}, TCase{2, 0}, TCase{3, 0.5}}) {
        TRange t(c.Thickness, 1, 12, 1);
        h->SetThickness(&t);
        v->SetThickness(&t);
        // An odd thickness needs a half-pixel position to fill whole pixels: a 1 pixel line at y
        // 6.5 covers 6 to 7, while a 2 pixel line at y 6 covers 5 to 7. The ends are drawn in by
        // half the thickness, so for 3 the line runs from 1.5 to 118.5.
        EXPECT_EQ(h->RuleLine(), QLineF(c.Thickness / 2.0, 6 + c.Offset, 120 - c.Thickness / 2.0, 6 + c.Offset));
        // The vertical rule moves the other way, to the left of the centre: 6 - 0.5 = 5.5 for
        // thickness 1.
        EXPECT_EQ(v->RuleLine(), QLineF(6 - c.Offset, c.Thickness / 2.0, 6 - c.Offset, 120 - c.Thickness / 2.0));
    }
    for (const char *name : {"SdWavy", "SdDot"}) {
        TBasicPage other;
        other.LoadText(ControlsXml(QStringLiteral("HRule"), QStringLiteral("<dashMode>%1</dashMode>").arg(name)));
        auto *read = dynamic_cast<TBrimHRule *>(other.Root->Items().value(0));
        ASSERT_TRUE(read) << other.SaveText().toStdString();
        // An unknown dash name such as SdWavy falls back to a solid line. The std::string makes
        // this a comparison of text; two plain character pointers would compare addresses.
        EXPECT_EQ(read->DashMode(), name == std::string("SdDot") ? SdDot : SdSolid);
    }
}

TEST(WebRules, ScrollBarsKeepTheirMinimumLength)
{
    TBasicPage page;
    auto *h = page.Create<TBrimHorizontalScrollBar>(QStringLiteral("HorizontalScrollBar"));
    auto *v = page.Create<TBrimVerticalScrollbar>(QStringLiteral("VerticalScrollbar"));
    EXPECT_EQ(h->MinSize(), QSizeF(44, 14));
    EXPECT_EQ(v->MinSize(), QSizeF(14, 45));
    EXPECT_EQ(h->Size(), QSizeF(200, 14));
    EXPECT_EQ(v->Size(), QSizeF(14, 200));
    // A bar can be resized along its length alone, and its thickness of 14 is the default and the
    // minimum at once.
    EXPECT_EQ(h->SizeModes(), TDirections{SmHori});
    EXPECT_EQ(v->SizeModes(), TDirections{SmVert});
}

// --------------------------------------------------------------- statics

TEST(WebStatics, VideoPlayerScreenAndToolbarSizes)
{
    TBasicPage page;
    auto *video = page.Create<TBrimVideoPlayer>(QStringLiteral("VideoPlayer"), QPointF(0, 0));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->Size(), QSizeF(295, 197));
    video->SetSize(600, 400);
    // The screen has a margin of 2 at the top and sides and leaves 400 - 369 = 31 pixels below it.
    EXPECT_EQ(video->ScreenRect(), QRectF(QPointF(2, 2), QPointF(598, 369)));
    const QImage big = Shot(page, QRectF(0, 0, 600, 400));
    EXPECT_EQ(big.pixel(300, 200), qRgb(255, 255, 255));
    // Smaller than its picture: drawn without a fault.
    video->SetSize(40, 30);
    Shot(page, QRectF(0, 0, 60, 60));

    auto *edit = page.Create<TBrimEditToolbar>(QStringLiteral("EditToolbar"));
    EXPECT_EQ(edit->Size(), QSizeF(142, 27));
    // The starting size is also the minimum, and resizing is horizontal, so this toolbar can be
    // made wider but not narrower or higher.
    EXPECT_EQ(edit->MinSize(), QSizeF(142, 27));
    EXPECT_EQ(edit->SizeModes(), TDirections{SmHori});
    auto *format = page.Create<TBrimFormatToolbar>(QStringLiteral("FormattingToolbar"));
    EXPECT_EQ(format->Size(), QSizeF(258, 27));
    auto *volume = page.Create<TBrimVolumeSlider>(QStringLiteral("VolumeSlider"));
    EXPECT_EQ(volume->Size(), QSizeF(70, 18));
}

// Pictures that do not load give drawn stand-ins, never a fault or a
// division by a zero picture size (this runs under the sanitizers).
TEST(WebStatics, MissingPicturesGiveDrawnStandIns)
{
    EXPECT_EQ(webcoms::DrawnPicture(QStringLiteral("stripe"), QSize(25, 11)).size(), QSize(25, 11));
    // An unknown name still gives a picture, and sizes of zero or less are raised to one pixel, so
    // callers can divide by the width and height.
    EXPECT_EQ(webcoms::DrawnPicture(QStringLiteral("unknown"), QSize(0, -3)).size(), QSize(1, 1));
    EXPECT_TRUE(webcoms::ModelAsset(nullptr, 0).isNull());
    TBasicPage page;
    auto *date = page.Create<TBrimDateTimePicker>(QStringLiteral("DateTimePicker"));
    // A picture index the model does not have gives a null image, as does a null component above.
    EXPECT_TRUE(webcoms::ModelAsset(date, 7).isNull());
}

// The catalogue without any picture: every type is made, given values from
// a file beyond their ranges, and painted (this runs under the sanitizers).
TEST(WebStatics, ACatalogueWithoutPicturesPaints)
{
    const QStringList types = {"ToolTip", "DateTimePicker", "Search", "ProgressBar", "TitleWindow", "BrowserWindow",
                               "QRCode", "Calendar", "VolumeSlider", "VideoPlayer", "Media_Control", "Map",
                               "EditToolbar", "FormattingToolbar", "PieChart", "LineChart"};
    std::map<QString, std::unique_ptr<TBrimComModel>> bare;
    for (const QString &type : types) {
        TBrimComModel *full = ComModelManager().FindModel(type);
        ASSERT_TRUE(full) << type.toStdString();
        // This is a copy, so removing the pictures from it leaves the catalogue's own entry as it
        // was for the other tests.
        nlohmann::ordered_json data = full->Data();
        data.erase("wireframe");
        bare[type] = std::make_unique<TBrimComModel>(data, BcWireframe);
    }
    // The types listed above are answered with their stripped models and other types from the
    // normal catalogue, so a page can still load whatever else it needs.
    RegisterComModelFinder([&bare](const QString &ATypeID) -> IBrimComModel * {
        const auto it = bare.find(ATypeID);
        return it != bare.end() ? it->second.get() : ComModelManager().GetModel(ATypeID);
    });
    for (const QString &type : types) {
        // The second pass puts in a progress of 500 and a height of -9, which come from the file
        // and do not pass through an editor's limits. The same elements go to types that may have
        // no such property.
        for (const QString &children : {QString(), QStringLiteral("<progress>500</progress><barStyle>MfStripe</barStyle>"
                                                                  "<topHeight>-9</topHeight>")}) {
            TBasicPage page;
            page.LoadText(ControlsXml(type, children, 37, 23));
            ASSERT_EQ(page.Root->Items().size(), 1) << type.toStdString();
            const QImage shot = Shot(page, QRectF(0, 0, 60, 40));
            // Something is drawn where the picture would be.
            bool drawn = false;
            // The scan covers 37 x 23 pixels from (10, 10), the size given to ControlsXml, and
            // ends at the first pixel that is not white. It asks for some drawing and not for a
            // particular one.
            for (int x = 10; x < 47 && !drawn; ++x)
                for (int y = 10; y < 33 && !drawn; ++y)
                    drawn = shot.pixel(x, y) != qRgb(255, 255, 255);
            EXPECT_TRUE(drawn) << type.toStdString();
        }
    }
    RegisterComModelFinder(nullptr);
}

} // namespace
