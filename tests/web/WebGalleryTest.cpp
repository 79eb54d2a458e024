// The gallery project's second to fourth pages: one component of each type
// of the web and data libraries (shells in both directions, texts with
// markup) and a page of tables, made
// with our own code next to the basic page. fixtures/make_gallery.sh in
// tests/basic runs GalleryIsMade with BRIM_WRITE_GALLERY set to the fixture
// path and then has brimtool draw the page into the reference picture.
#include "basic/BasicGalleryMaker.h"
#include "support/ImageCompare.h"

#include "components/data/UBrimComExtsChart.h"
#include "components/data/UBrimComExtsDataGrid.h"
#include "components/data/UBrimComExtsTable.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimComExtsLayouts.h"
#include "components/web/UBrimComExtsPhoneShell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace gallerymaker;

// The types expected on page index 1. ExpectPageTypes sorts this list but does not remove
// duplicates from it, so each name stands once, and it must change together with
// FillWebGalleryPage.
const QStringList WebGalleryTypes = {"IPhone",  "Phone",     "IPad",      "TabletPC",    "IPhone2",
                                     "Android", "IPad2",     "TabletPC2", "List",        "Menu",
                                     "MenuBar", "LinkBar",   "ButtonBar", "BreadCrumbs", "SiteMap",
                                     "DataGrid"};
// The title goes into the project, while the picture is what brimtool's drawing of the page is
// compared with. A change to the page's look needs a new picture.
const QString WebGalleryPageTitle = QStringLiteral("Shells and items");
const QString WebGalleryPicture = QStringLiteral("basic/fixtures/gallery-shells-and-items.png");

// The third page: widgets, layouts, static pictures and charts.
const QStringList WidgetsGalleryTypes = {
    "HotSpot",     "ModalScreen",    "ColorPicker",   "Link",         "ToolTip",           "NumericStepper",
    "DateTimePicker", "Search",      "CircleProgressBar", "ProgressBar", "Alert",          "TitleWindow",
    "BrowserWindow", "GroupBox",     "HSplitter",     "VSplitter",    "HorizontalScrollBar", "VerticalScrollbar",
    "HRule",       "VRule",          "QRCode",        "Calendar",     "VolumeSlider",      "VideoPlayer",
    "Media_Control", "Map",          "EditToolbar",   "FormattingToolbar", "ColumnChartEx", "BarChartEx",
    "PieChartEx",  "LineChartEx",    "ColumnChart",   "BarChart",     "PieChart",          "LineChart"};
// Belongs to page index 2, which brimtool is asked for as page 3.
const QString WidgetsGalleryPageTitle = QStringLiteral("Widgets and charts");
const QString WidgetsGalleryPicture = QStringLiteral("basic/fixtures/gallery-widgets-and-charts.png");
// This page has no type list of its own, as it holds nothing but Table components;
// ExpectAllWebTypes names that one type directly.
const QString TableGalleryPageTitle = QStringLiteral("Tables");
const QString TableGalleryPicture = QStringLiteral("basic/fixtures/gallery-tables.png");

// Creates a component by type name and puts it at a point, leaving its size as created; callers
// that want another size set it themselves. T must fit the object made for AType, because the cast
// gives null otherwise and the callers use the result at once.
template <class T>
T *Place(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer, const QString &AType, qreal AX, qreal AY)
{
    TBrimComponent *com = BrimFactory->CreateComponent(AType, ARoot, ALayer, -1);
    com->SetPosition(QPointF(AX, AY));
    return dynamic_cast<T *>(com);
}

// Fills page index 1 through AddGalleryPage. The coordinates are fixed by hand: shells in two rows
// from 20 and 400, items from 790 down, and the grid ending at 1010 + 150 = 1160 on a page 1180
// high.
void FillWebGalleryPage(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer)
{
    // Bitmap shells at half size: portrait and landscape.
    auto *iphone = Place<TBrimIPhone>(ARoot, ALayer, QStringLiteral("IPhone"), 20, 20);
    iphone->SetSize(200, 351);
    iphone->SetPhoneType(PtTopAndBottom);
    auto *phone = Place<TBrimAndroidPhone>(ARoot, ALayer, QStringLiteral("Phone"), 240, 20);
    // The lying shells get their direction first and their size second, with the sides already
    // swapped: 351 by 200 here against 200 by 351 for the upright phone. The given size is
    // therefore the last one set.
    phone->SetDirection(SmHori);
    phone->SetSize(351, 200);
    phone->SetPhoneType(PtAllBlack);
    auto *ipad = Place<TBrimIPad>(ARoot, ALayer, QStringLiteral("IPad"), 610, 20);
    ipad->SetSize(268, 351);
    auto *tablet = Place<TBrimAndroidPad>(ARoot, ALayer, QStringLiteral("TabletPC"), 900, 20);
    tablet->SetDirection(SmHori);
    tablet->SetSize(351, 268);

    // Vector shells, the same way.
    auto *iphone2 = Place<TBrimVectorIPhone>(ARoot, ALayer, QStringLiteral("IPhone2"), 20, 400);
    iphone2->SetSize(170, 351);
    auto *android = Place<TBrimVectorAndroid>(ARoot, ALayer, QStringLiteral("Android"), 240, 400);
    android->SetDirection(SmHori);
    android->SetSize(351, 172);
    auto *ipad2 = Place<TBrimVectorIPad>(ARoot, ALayer, QStringLiteral("IPad2"), 610, 400);
    ipad2->SetSize(246, 351);
    auto *tablet2 = Place<TBrimVectorTablet>(ARoot, ALayer, QStringLiteral("TabletPC2"), 900, 400);
    tablet2->SetDirection(SmHori);
    tablet2->SetSize(351, 261);
    tablet2->SetColor(0xFF3A3F44);

    // Item components with their own texts and markup.
    auto *list = Place<TBrimList>(ARoot, ALayer, QStringLiteral("List"), 20, 790);
    // Interlace, separators and a selected row are switched on together, so the picture shows how
    // they are drawn over one another.
    list->SetText(QStringLiteral("Inbox\r\nDrafts\r\nSent\r\nArchive\r\nSpam"));
    list->SetIsInterlace(true);
    list->SetShowSeparator(true);
    list->SetSelectedIndex(2);
    list->SetSize(150, 200);
    auto *menu = Place<TBrimMenu>(ARoot, ALayer, QStringLiteral("Menu"), 190, 790);
    // Nearly every line tries another form: a shortcut after a comma, a trailing arrow, two kinds
    // of rule (--- and =), a leading x or o, and a name between dashes. No size is given, so it is
    // left to the component and the measuring at the end.
    menu->SetText(QStringLiteral("New,Ctrl+N\r\nOpen...,Ctrl+O\r\nRecent >\r\n---\r\nx Ruler\r\no Grid\r\n"
                                 "-Print-\r\n=\r\nQuit,Ctrl+Q"));
    menu->SetSelectedIndex(1);
    auto *menuBar = Place<TBrimMenuBar>(ARoot, ALayer, QStringLiteral("MenuBar"), 410, 790);
    menuBar->SetText(QStringLiteral("File, Edit, View, Window, Help"));
    menuBar->SetSize(330, 30);
    menuBar->SetSelectedIndex(1);
    auto *linkBar = Place<TBrimLinkBar>(ARoot, ALayer, QStringLiteral("LinkBar"), 410, 840);
    // These commas are the full-width ones (U+FF0C), not ASCII. Typing them anew as plain commas
    // would drop the only such case on this page.
    linkBar->SetText(QStringLiteral("Home，Pricing，Docs"));
    auto *buttonBar = Place<TBrimButtonBar>(ARoot, ALayer, QStringLiteral("ButtonBar"), 410, 880);
    buttonBar->SetText(QStringLiteral("Day,Week,Month"));
    buttonBar->SetSize(300, 28);
    buttonBar->SetSelectedIndex(2);
    auto *crumbs = Place<TBrimBreadCrumbs>(ARoot, ALayer, QStringLiteral("BreadCrumbs"), 410, 930);
    crumbs->SetText(QStringLiteral("Home,Library,Data"));
    auto *siteMap = Place<TBrimSiteMap>(ARoot, ALayer, QStringLiteral("SiteMap"), 760, 790);
    // The leading dashes give the depth: Shop and About lie below Home, Cart and Orders below
    // Shop. The doubled backslash passes a backslash and an r on to the component instead of a
    // real carriage return.
    siteMap->SetText(QStringLiteral("Home\r\n-Shop\r\n--Cart\r\n--Orders\r\n-About\\rus"));
    auto *grid = Place<TBrimDataGrid>(ARoot, ALayer, QStringLiteral("DataGrid"), 20, 1010);
    // A header with different sort marks, three rows with a check box or radio marker at the end,
    // and a closing line in braces with four entries, as many as there are columns.
    grid->SetText(QStringLiteral("Task ^,Owner,Due v^,Done v\r\nShip it,Ann,Mon,[x]\r\nTest\\rall,Bo,Tue,[]\r\n"
                                 "Plan,Cy,Wed,(o)\r\n{4,2C,2R,1C}"));
    grid->SetSize(420, 150);
    grid->SetSelectedIndex(2);
    // Measured components size themselves before they are saved.
    for (TBrimComponent *c : ARoot->Items())
        if (auto *t = dynamic_cast<TBrimTextComponent *>(c))
            t->MeasureSize();
}

// Must be the second page added, since the type check looks for it at index 1 and the render test
// at page 2.
void AddWebGalleryPage(TBrimDocument &ADoc)
{
    AddGalleryPage(ADoc, WebGalleryPageTitle, QSize(1280, 1180), FillWebGalleryPage);
}

// Like Place, but returns the base class, so a component that needs no further calls can be put
// down without naming its class. Where callers do need the class they use static_cast, which
// checks nothing at run time: the type name and the class in the cast must agree.
TBrimComponent *PlaceSized(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer, const QString &AType, qreal AX, qreal AY,
                           qreal AW = 0, qreal AH = 0)
{
    TBrimComponent *com = BrimFactory->CreateComponent(AType, ARoot, ALayer, -1);
    com->SetPosition(QPointF(AX, AY));
    // A size counts only when both sides are above 0; otherwise the component stays as large as it
    // was created.
    if (AW > 0 && AH > 0)
        com->SetSize(AW, AH);
    return com;
}

// Changes the range object that the component hands out through Progress(), so no new limits have
// to be given. Whole numbers such as 60 are converted to float on the way in.
void SetRangeValue(TRange *ARange, float AValue)
{
    ARange->SetValue(AValue);
}

// Fills page index 2. A type placed here must also stand in WidgetsGalleryTypes and the other way
// round, or the type check fails.
void FillWidgetsGalleryPage(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer)
{
    auto *window = static_cast<TBrimTitleWindow *>(PlaceSized(ARoot, ALayer, "TitleWindow", 20, 20, 300, 220));
    window->SetText(QStringLiteral("Settings"));
    window->SetShowMin(true);
    window->SetShowMax(true);
    window->SetShowClose(true);
    window->SetShowDrag(true);
    window->SetShowVerticalScrollBar(true);
    auto *browser = static_cast<TBrimBrowserWindow *>(PlaceSized(ARoot, ALayer, "BrowserWindow", 340, 20, 400, 300));
    // Two lines separated by a line break: the window's title and then the address.
    browser->SetText(QStringLiteral("Store\r\nhttps://shop.example/cart"));
    browser->SetColor(0xFFF4F8FB);
    // Set by name through Qt's property system, which saves the cast. The compiler cannot check
    // the name: Qt stores a misspelled one as a new dynamic property, and the component's own text
    // stays as it was.
    PlaceSized(ARoot, ALayer, "GroupBox", 760, 20, 200, 150)->setProperty("Text", QStringLiteral("Shipping"));
    auto *alert = static_cast<TBrimAlert *>(PlaceSized(ARoot, ALayer, "Alert", 980, 20, 240, 150));
    // Three parts, one to a line: heading, message and the button names separated by a comma.
    alert->SetText(QStringLiteral("Delete file\r\nThe file goes to the trash and stays there for a month.\r\n"
                                  "Cancel,Delete"));
    alert->SetBtnSelection(MBYes);

    const TAroundDirection directions[] = {AdLeftTop, AdRight, AdBottom, AdLeft};
    for (int i = 0; i < 4; ++i) {
        // Tips of 120 wide stand 140 apart, which leaves 20 between them: x is 20, 160, 300 and
        // 440. The number in the text is i + 1, so Tip 1 has the first direction of the array.
        auto *tip = static_cast<TBrimTooltip *>(PlaceSized(ARoot, ALayer, "ToolTip", 20 + i * 140, 350, 120, 64));
        tip->SetDirection(directions[i]);
        tip->SetText(QStringLiteral("Tip %1").arg(i + 1));
    }
    PlaceSized(ARoot, ALayer, "ColorPicker", 600, 350);
    static_cast<TBrimALink *>(PlaceSized(ARoot, ALayer, "Link", 650, 352))->SetText(QStringLiteral("Read more"));
    PlaceSized(ARoot, ALayer, "HotSpot", 760, 350, 60, 40);
    PlaceSized(ARoot, ALayer, "ModalScreen", 840, 350, 120, 80);
    static_cast<TBrimNumericStepper *>(PlaceSized(ARoot, ALayer, "NumericStepper", 980, 350))->SetText(QStringLiteral("12"));
    PlaceSized(ARoot, ALayer, "DateTimePicker", 1060, 350, 180, 24);

    static_cast<TBrimSearchBox *>(PlaceSized(ARoot, ALayer, "Search", 20, 450, 160, 24))->SetText(QStringLiteral("shoes"));
    // A second search box beside the normal one, so the page shows the disabled state and the
    // other text side without losing the usual look.
    auto *disabled = static_cast<TBrimSearchBox *>(PlaceSized(ARoot, ALayer, "Search", 200, 450, 160, 24));
    disabled->SetText(QStringLiteral("disabled"));
    disabled->SetSearchStatus(CsDisabled);
    disabled->SetTextDirection(tdLeft);
    auto *circle = static_cast<TBrimCircleProgresser *>(PlaceSized(ARoot, ALayer, "CircleProgressBar", 380, 440));
    // A value between whole numbers, so a change in how fractions are drawn or rounded can show up
    // in the picture.
    SetRangeValue(circle->Progress(), 37.9f);
    auto *bar = static_cast<TBrimProgressBar *>(PlaceSized(ARoot, ALayer, "ProgressBar", 460, 450, 120, 20));
    SetRangeValue(bar->Progress(), 60);
    auto *stripe = static_cast<TBrimProgressBar *>(PlaceSized(ARoot, ALayer, "ProgressBar", 600, 450, 120, 20));
    // Only the style is changed; the progress stays as the component was created, unlike the bar
    // before it.
    stripe->SetBarStyle(MfStripe);
    PlaceSized(ARoot, ALayer, "HSplitter", 740, 455);
    PlaceSized(ARoot, ALayer, "VSplitter", 935, 440, 10, 80);
    auto *hbar = static_cast<TBrimHorizontalScrollBar *>(PlaceSized(ARoot, ALayer, "HorizontalScrollBar", 960, 450));
    SetRangeValue(hbar->Progress(), 40);
    auto *vbar = static_cast<TBrimVerticalScrollbar *>(PlaceSized(ARoot, ALayer, "VerticalScrollbar", 1180, 430));
    SetRangeValue(vbar->Progress(), 100);
    auto *hrule = static_cast<TBrimHRule *>(PlaceSized(ARoot, ALayer, "HRule", 20, 500, 300, 12));
    hrule->SetDashMode(SdDash);
    auto *vrule = static_cast<TBrimVRule *>(PlaceSized(ARoot, ALayer, "VRule", 340, 490, 12, 40));
    TRange three(3, 1, 12, 1);
    vrule->SetThickness(&three);

    PlaceSized(ARoot, ALayer, "QRCode", 20, 540);
    PlaceSized(ARoot, ALayer, "Calendar", 160, 540);
    PlaceSized(ARoot, ALayer, "VolumeSlider", 360, 540, 120, 18);
    PlaceSized(ARoot, ALayer, "VideoPlayer", 500, 540);
    PlaceSized(ARoot, ALayer, "Media_Control", 820, 540);
    PlaceSized(ARoot, ALayer, "Map", 950, 540);
    PlaceSized(ARoot, ALayer, "EditToolbar", 20, 750, 200, 27);
    PlaceSized(ARoot, ALayer, "FormattingToolbar", 240, 750, 300, 27);

    // Mixes good and odd rows: a color by name and one in short hex form, a negative value, a
    // value without a color, and a row whose value is no number at all.
    PlaceSized(ARoot, ALayer, "ColumnChartEx", 20, 800)
        ->setProperty("MultilineText", QStringLiteral("40,red\r\n150,#333\r\n-5,blue\r\n70\r\nabc,green"));
    PlaceSized(ARoot, ALayer, "BarChartEx", 230, 800)->setProperty("MultilineText", QStringLiteral("30\r\n60\r\n90"));
    PlaceSized(ARoot, ALayer, "PieChartEx", 430, 800)
        ->setProperty("MultilineText", QStringLiteral("20000,red\r\n10000,blue"));
    PlaceSized(ARoot, ALayer, "LineChartEx", 640, 800)
        ->setProperty("MultilineText",
                      QStringLiteral("20,70,-,60,100,yellow\r\n40\uFF0C45\uFF0C80\uFF0C50\uFF0C60\uFF0Ccyan\r\n"
                                     "-,10,30,35,50"));
    // The four plain charts get no data and show what they were created with.
    PlaceSized(ARoot, ALayer, "ColumnChart", 850, 800);
    PlaceSized(ARoot, ALayer, "BarChart", 1060, 800, 190, 176);
    PlaceSized(ARoot, ALayer, "PieChart", 20, 1000);
    PlaceSized(ARoot, ALayer, "LineChart", 230, 1000);
    // Measures only after the texts are set. Splitters, rules and whatever else is not a text
    // component drop out through the null cast.
    for (TBrimComponent *c : ARoot->Items())
        if (auto *t = dynamic_cast<TBrimTextComponent *>(c))
            t->MeasureSize();
}

// Has to be the third page added, because the checks look for it at index 2 and brimtool draws it
// as page 3.
void AddWidgetsGalleryPage(TBrimDocument &ADoc)
{
    AddGalleryPage(ADoc, WidgetsGalleryPageTitle, QSize(1280, 1200), FillWidgetsGalleryPage);
}

// Selects the cells of an inclusive range of a table.
void GallerySelectCells(TBrimTable *ATable, int ATop, int ALeft, int ABottom, int ARight)
{
    TSelectorService *sel = ATable->GetSelectorService();
    // Works like a click on one corner and a shift-click on the opposite one, so the normal
    // selection must come first to give the second call its start. For a single cell both calls
    // name the same cell, as with 3, 2, 3, 2.
    sel->SelectCell(ATable->DataDao()->GetCell(ATop, ALeft), tsmNormal);
    sel->SelectCell(ATable->DataDao()->GetCell(ABottom, ARight), tsmShift);
}

// Sets the texts through the table's property service and only then fits the row heights, which
// depend on them.
void GalleryTableTexts(TBrimTable *ATable, const QString &AText)
{
    ATable->GetPropertyService()->AplayTableProperty(QStringLiteral("Text"), AText);
    ATable->AutoRowHeight();
}

// Tables in every style, with merged cells, cell formats and cell borders.
void FillTableGalleryPage(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer)
{
    auto *title = Place<TBrimTable>(ARoot, ALayer, QStringLiteral("Table"), 20, 20);
    // The row has to be there before the texts are set and before row index 3 is selected further
    // down.
    title->InsertRow(2, timAppend, 1);
    // Twelve entries separated by tabs, read as four rows of three. The block merged next, rows 1
    // to 2 and columns 0 to 1, holds Ship the release, Ann and the two empty entries; row 3,
    // column 2 is Wed, the cell that gets its own colors.
    GalleryTableTexts(title, QStringLiteral("Plan\tOwner\tDue\tShip the release\tAnn\tMon\t\t\tTue\tReview\tCy\tWed"));
    GallerySelectCells(title, 1, 0, 2, 1);
    title->ComboCell();
    title->SetTableStyle(tsTitle);
    GallerySelectCells(title, 3, 2, 3, 2);
    // The cell setters take no cell and work on the current selection, so each group of them has
    // to follow its own GallerySelectCells call.
    title->SetCellFillColor(0xFFFFE08A);
    title->SetCellTextColor(0xFFB00020);
    title->SetTextHAlign(HaRight);
    title->SetCellTextSize(16);
    // Cell borders: the later edit draws the shared line.
    GallerySelectCells(title, 0, 1, 0, 1);
    title->SetCellLineColor(0xFF2E7D32);
    TRange thick(3, 1, 5, 1);
    title->SetCellLineWidth(&thick);
    title->SetCellLineDashMode(SdDash);
    // Ends the edits with no cell left selected, as the other tables with selected cells do.
    title->ClearSelect();

    auto *interlace = Place<TBrimTable>(ARoot, ALayer, QStringLiteral("Table"), 620, 20);
    interlace->InsertRow(2, timAppend, 2);
    interlace->SetTableStyle(tsInterlace);
    TRange outline(2, 1, 5, 1);
    // Called with no cells selected before it: these settings are for the table's own outline, in
    // contrast to the cell lines of the first table.
    interlace->SetThickness(&outline);
    interlace->SetDashMode(SdDot);
    interlace->SetBorderColor(0xFF1565C0);

    const QList<QPair<TTableStyle, QPointF>> hidden = {
        {tsHiddenLine, QPointF(20, 300)}, {tsHiddenRowLine, QPointF(620, 300)}, {tsHiddenColLine, QPointF(20, 450)}};
    // The same 2 by 2 block is merged in all three tables, so the pictures differ only by which
    // lines the style hides and show how a merged cell looks among them.
    for (const auto &[style, at] : hidden) {
        auto *t = Place<TBrimTable>(ARoot, ALayer, QStringLiteral("Table"), at.x(), at.y());
        t->SetTableStyle(style);
        GallerySelectCells(t, 1, 1, 2, 2);
        t->ComboCell();
        t->ClearSelect();
    }
    auto *plain = Place<TBrimTable>(ARoot, ALayer, QStringLiteral("Table"), 620, 450);
    plain->SetBorderVisible(false);
    // Selects the whole first column over rows 0 to 2, so the top and left alignment can be
    // compared with the untouched columns beside it.
    GallerySelectCells(plain, 0, 0, 2, 0);
    plain->SetTextVAlign(VaTop);
    plain->SetTextHAlign(HaLeft);
    plain->ClearSelect();
}

// Has to be added last: the type check expects it at index 3 and the render test at page 4.
void AddTableGalleryPage(TBrimDocument &ADoc)
{
    AddGalleryPage(ADoc, TableGalleryPageTitle, QSize(1200, 600), FillTableGalleryPage);
}

// The whole gallery project: the basic page and these.
void MakeWholeGallery(const QString &AFileName)
{
    TBrimDocument doc;
    InitGalleryDocument(doc);
    // The order of these four calls fixes the page numbers. ReadGalleryPageTypes counts from 0, so
    // the web page is 1, the widgets 2 and the tables 3, while brimtool counts from 1 and calls
    // them 2, 3 and 4.
    AddBasicGalleryPage(doc);
    AddWebGalleryPage(doc);
    AddWidgetsGalleryPage(doc);
    AddTableGalleryPage(doc);
    WriteGalleryDocument(doc, AFileName);
}

// Checks one page against a list of names regardless of order and number. The list comes by value
// because it is sorted here, which leaves the shared constants untouched.
void ExpectPageTypes(const QString &AFileName, int APage, QStringList AExpected)
{
    QStringList kept;
    QStringList types = ReadGalleryPageTypes(AFileName, APage, kept);
    EXPECT_TRUE(kept.isEmpty()) << "placeholders: " << kept.join(',').toStdString();
    // A type placed more than once, such as the two Search boxes, counts once. How many of each
    // there are is therefore not tested.
    types.removeDuplicates();
    types.sort();
    AExpected.sort();
    EXPECT_EQ(types, AExpected);
}

void ExpectAllWebTypes(const QString &AFileName)
{
    ExpectPageTypes(AFileName, 1, WebGalleryTypes);
    ExpectPageTypes(AFileName, 2, WidgetsGalleryTypes);
    // The page holds several tables, which shrink to the single name expected here.
    ExpectPageTypes(AFileName, 3, {QStringLiteral("Table")});
}

// Builds the whole project, reads it back and checks its pages, so saving and loading are covered
// as well as creating.
TEST(WebGallery, GalleryIsMade)
{
    EnsureGalleryProjectFactory();
    QTemporaryDir dir;
    // A set variable sends the project to the fixture path, where it stays; otherwise it is
    // removed together with dir.
    const QString target = qEnvironmentVariableIsSet("BRIM_WRITE_GALLERY") ? qEnvironmentVariable("BRIM_WRITE_GALLERY")
                                                                           : dir.filePath(QStringLiteral("gallery.bl"));
    MakeWholeGallery(target);
    ExpectAllWebTypes(target);
    QStringList kept;
    // For the basic page only the number of types is compared. Duplicates are not removed here, so
    // that page must hold exactly one component for each entry of BasicGalleryTypes.
    EXPECT_EQ(ReadGalleryPageTypes(target, 0, kept).size(), BasicGalleryTypes.size());
}

// Runs the same check on the stored project, which shows when the fixture has fallen behind the
// type lists.
TEST(WebGallery, FixturePageHoldsOneRealComponentOfEachType)
{
    EnsureGalleryProjectFactory();
    ExpectAllWebTypes(brim::test::FixturePath(QStringLiteral("basic/fixtures/gallery.bl")));
}

// brimtool draws the fixture's pages as they were drawn when the references
// were made; a small difference per pixel is allowed for text smoothing.
void ExpectRenderMatches(int APage, const QString &AReference)
{
    // Holds both the drawn page and the tool's data directory, so runs share nothing and leave
    // nothing behind.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("page.png"));
    QProcess tool;
    // Copies the current environment and overrides two entries: the offscreen platform draws
    // without a display, and the data directory keeps the user's own files out of the result.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(BRIMTOOL_EXE),
               {QStringLiteral("render"), brim::test::FixturePath(QStringLiteral("basic/fixtures/gallery.bl")),
                QStringLiteral("--page"), QString::number(APage), QStringLiteral("--out"), out});
    // An ASSERT leaves only this helper, not the calling test, and needs a function that returns
    // void. The callers do nothing after the call, so a timeout or a failed start ends the test as
    // well.
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QImage actual(out);
    const QImage expected(brim::test::FixturePath(AReference));
    const brim::test::TImageComparison cmp = brim::test::CompareImages(actual, expected, 24, 0.0001);
    if (!cmp.Matches) {
        // Named after the reference, so the three tests do not overwrite one another's drawings:
        // gallery-tables.png gives gallery-tables-diff.png. It lies outside dir in order to
        // survive the test.
        const QString diff =
            QDir::temp().filePath(QFileInfo(AReference).completeBaseName() + QStringLiteral("-diff.png"));
        brim::test::SaveImageDifference(actual, expected, 24, diff);
        // Gives the page number because three tests share this helper and the failure is reported
        // at this line for all of them.
        ADD_FAILURE() << "page " << APage << ": " << cmp.Message.toStdString() << "; differences drawn in "
                      << diff.toStdString();
    }
}

// Page 2 for brimtool is index 1 in the type checks.
TEST(WebGallery, BrimtoolRenderMatchesTheReference)
{
    ExpectRenderMatches(2, WebGalleryPicture);
}

TEST(WebGallery, BrimtoolRenderOfWidgetsMatchesTheReference)
{
    ExpectRenderMatches(3, WidgetsGalleryPicture);
}

TEST(WebGallery, BrimtoolRenderOfTheTablesMatchesTheReference)
{
    ExpectRenderMatches(4, TableGalleryPicture);
}

} // namespace
