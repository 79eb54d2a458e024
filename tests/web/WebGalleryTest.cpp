// The gallery project's second page: one component of each type of the web
// and data libraries (shells in both directions, texts with markup), made
// with our own code next to the basic page. fixtures/make_gallery.sh in
// tests/basic runs GalleryIsMade with BRIM_WRITE_GALLERY set to the fixture
// path and then has brimtool draw the page into the reference picture.
#include "basic/BasicGalleryMaker.h"
#include "support/ImageCompare.h"

#include "components/data/UBrimComExtsDataGrid.h"
#include "components/data/UBrimComExtsTable.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimComExtsPhoneShell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace gallerymaker;

const QStringList WebGalleryTypes = {"IPhone",  "Phone",     "IPad",      "TabletPC",    "IPhone2",
                                     "Android", "IPad2",     "TabletPC2", "List",        "Menu",
                                     "MenuBar", "LinkBar",   "ButtonBar", "BreadCrumbs", "SiteMap",
                                     "DataGrid"};
const QString WebGalleryPageTitle = QStringLiteral("Shells and items");
const QString WebGalleryPicture = QStringLiteral("basic/fixtures/gallery-shells-and-items.png");
const QString TableGalleryPageTitle = QStringLiteral("Tables");
const QString TableGalleryPicture = QStringLiteral("basic/fixtures/gallery-tables.png");

template <class T>
T *Place(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer, const QString &AType, qreal AX, qreal AY)
{
    TBrimComponent *com = BrimFactory->CreateComponent(AType, ARoot, ALayer, -1);
    com->SetPosition(QPointF(AX, AY));
    return dynamic_cast<T *>(com);
}

void FillWebGalleryPage(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer)
{
    // Bitmap shells at half size: portrait and landscape.
    auto *iphone = Place<TBrimIPhone>(ARoot, ALayer, QStringLiteral("IPhone"), 20, 20);
    iphone->SetSize(200, 351);
    iphone->SetPhoneType(PtTopAndBottom);
    auto *phone = Place<TBrimAndroidPhone>(ARoot, ALayer, QStringLiteral("Phone"), 240, 20);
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
    list->SetText(QStringLiteral("Inbox\r\nDrafts\r\nSent\r\nArchive\r\nSpam"));
    list->SetIsInterlace(true);
    list->SetShowSeparator(true);
    list->SetSelectedIndex(2);
    list->SetSize(150, 200);
    auto *menu = Place<TBrimMenu>(ARoot, ALayer, QStringLiteral("Menu"), 190, 790);
    menu->SetText(QStringLiteral("New,Ctrl+N\r\nOpen...,Ctrl+O\r\nRecent >\r\n---\r\nx Ruler\r\no Grid\r\n"
                                 "-Print-\r\n=\r\nQuit,Ctrl+Q"));
    menu->SetSelectedIndex(1);
    auto *menuBar = Place<TBrimMenuBar>(ARoot, ALayer, QStringLiteral("MenuBar"), 410, 790);
    menuBar->SetText(QStringLiteral("File, Edit, View, Window, Help"));
    menuBar->SetSize(330, 30);
    menuBar->SetSelectedIndex(1);
    auto *linkBar = Place<TBrimLinkBar>(ARoot, ALayer, QStringLiteral("LinkBar"), 410, 840);
    linkBar->SetText(QStringLiteral("Home，Pricing，Docs"));
    auto *buttonBar = Place<TBrimButtonBar>(ARoot, ALayer, QStringLiteral("ButtonBar"), 410, 880);
    buttonBar->SetText(QStringLiteral("Day,Week,Month"));
    buttonBar->SetSize(300, 28);
    buttonBar->SetSelectedIndex(2);
    auto *crumbs = Place<TBrimBreadCrumbs>(ARoot, ALayer, QStringLiteral("BreadCrumbs"), 410, 930);
    crumbs->SetText(QStringLiteral("Home,Library,Data"));
    auto *siteMap = Place<TBrimSiteMap>(ARoot, ALayer, QStringLiteral("SiteMap"), 760, 790);
    siteMap->SetText(QStringLiteral("Home\r\n-Shop\r\n--Cart\r\n--Orders\r\n-About\\rus"));
    auto *grid = Place<TBrimDataGrid>(ARoot, ALayer, QStringLiteral("DataGrid"), 20, 1010);
    grid->SetText(QStringLiteral("Task ^,Owner,Due v^,Done v\r\nShip it,Ann,Mon,[x]\r\nTest\\rall,Bo,Tue,[]\r\n"
                                 "Plan,Cy,Wed,(o)\r\n{4,2C,2R,1C}"));
    grid->SetSize(420, 150);
    grid->SetSelectedIndex(2);
    // Measured components size themselves before they are saved.
    for (TBrimComponent *c : ARoot->Items())
        if (auto *t = dynamic_cast<TBrimTextComponent *>(c))
            t->MeasureSize();
}

void AddWebGalleryPage(TBrimDocument &ADoc)
{
    AddGalleryPage(ADoc, WebGalleryPageTitle, QSize(1280, 1180), FillWebGalleryPage);
}

// Selects the cells of an inclusive range of a table.
void GallerySelectCells(TBrimTable *ATable, int ATop, int ALeft, int ABottom, int ARight)
{
    TSelectorService *sel = ATable->GetSelectorService();
    sel->SelectCell(ATable->DataDao()->GetCell(ATop, ALeft), tsmNormal);
    sel->SelectCell(ATable->DataDao()->GetCell(ABottom, ARight), tsmShift);
}

void GalleryTableTexts(TBrimTable *ATable, const QString &AText)
{
    ATable->GetPropertyService()->AplayTableProperty(QStringLiteral("Text"), AText);
    ATable->AutoRowHeight();
}

// Tables in every style, with merged cells, cell formats and cell borders.
void FillTableGalleryPage(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer)
{
    auto *title = Place<TBrimTable>(ARoot, ALayer, QStringLiteral("Table"), 20, 20);
    title->InsertRow(2, timAppend, 1);
    GalleryTableTexts(title, QStringLiteral("Plan\tOwner\tDue\tShip the release\tAnn\tMon\t\t\tTue\tReview\tCy\tWed"));
    GallerySelectCells(title, 1, 0, 2, 1);
    title->ComboCell();
    title->SetTableStyle(tsTitle);
    GallerySelectCells(title, 3, 2, 3, 2);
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
    title->ClearSelect();

    auto *interlace = Place<TBrimTable>(ARoot, ALayer, QStringLiteral("Table"), 620, 20);
    interlace->InsertRow(2, timAppend, 2);
    interlace->SetTableStyle(tsInterlace);
    TRange outline(2, 1, 5, 1);
    interlace->SetThickness(&outline);
    interlace->SetDashMode(SdDot);
    interlace->SetBorderColor(0xFF1565C0);

    const QList<QPair<TTableStyle, QPointF>> hidden = {
        {tsHiddenLine, QPointF(20, 300)}, {tsHiddenRowLine, QPointF(620, 300)}, {tsHiddenColLine, QPointF(20, 450)}};
    for (const auto &[style, at] : hidden) {
        auto *t = Place<TBrimTable>(ARoot, ALayer, QStringLiteral("Table"), at.x(), at.y());
        t->SetTableStyle(style);
        GallerySelectCells(t, 1, 1, 2, 2);
        t->ComboCell();
        t->ClearSelect();
    }
    auto *plain = Place<TBrimTable>(ARoot, ALayer, QStringLiteral("Table"), 620, 450);
    plain->SetBorderVisible(false);
    GallerySelectCells(plain, 0, 0, 2, 0);
    plain->SetTextVAlign(VaTop);
    plain->SetTextHAlign(HaLeft);
    plain->ClearSelect();
}

void AddTableGalleryPage(TBrimDocument &ADoc)
{
    AddGalleryPage(ADoc, TableGalleryPageTitle, QSize(1200, 600), FillTableGalleryPage);
}

// The whole gallery project: the basic page and this one.
void MakeWholeGallery(const QString &AFileName)
{
    TBrimDocument doc;
    InitGalleryDocument(doc);
    AddBasicGalleryPage(doc);
    AddWebGalleryPage(doc);
    AddTableGalleryPage(doc);
    WriteGalleryDocument(doc, AFileName);
}

void ExpectAllWebTypes(const QString &AFileName)
{
    QStringList kept;
    QStringList types = ReadGalleryPageTypes(AFileName, 1, kept);
    EXPECT_TRUE(kept.isEmpty()) << "placeholders: " << kept.join(',').toStdString();
    types.sort();
    QStringList expected = WebGalleryTypes;
    expected.sort();
    EXPECT_EQ(types, expected);
}

TEST(WebGallery, GalleryIsMade)
{
    EnsureGalleryProjectFactory();
    QTemporaryDir dir;
    const QString target = qEnvironmentVariableIsSet("BRIM_WRITE_GALLERY") ? qEnvironmentVariable("BRIM_WRITE_GALLERY")
                                                                           : dir.filePath(QStringLiteral("gallery.bl"));
    MakeWholeGallery(target);
    ExpectAllWebTypes(target);
    QStringList kept;
    EXPECT_EQ(ReadGalleryPageTypes(target, 0, kept).size(), BasicGalleryTypes.size());
}

TEST(WebGallery, FixturePageHoldsOneRealComponentOfEachType)
{
    EnsureGalleryProjectFactory();
    ExpectAllWebTypes(brim::test::FixturePath(QStringLiteral("basic/fixtures/gallery.bl")));
}

void ExpectRenderMatches(const QString &APage, const QString &APicture)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("page.png"));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(BRIMTOOL_EXE),
               {QStringLiteral("render"), brim::test::FixturePath(QStringLiteral("basic/fixtures/gallery.bl")),
                QStringLiteral("--page"), APage, QStringLiteral("--out"), out});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QImage actual(out);
    const QImage expected(brim::test::FixturePath(APicture));
    const brim::test::TImageComparison cmp = brim::test::CompareImages(actual, expected, 24, 0.0001);
    if (!cmp.Matches) {
        const QString diff = QDir::temp().filePath(QFileInfo(APicture).baseName() + QStringLiteral("-diff.png"));
        brim::test::SaveImageDifference(actual, expected, 24, diff);
        ADD_FAILURE() << cmp.Message.toStdString() << "; differences drawn in " << diff.toStdString();
    }
}

// brimtool draws the fixture's pages as they were drawn when the references
// were made; a small difference per pixel is allowed for text smoothing.
TEST(WebGallery, BrimtoolRenderMatchesTheReference)
{
    ExpectRenderMatches(QStringLiteral("2"), WebGalleryPicture);
}

TEST(WebGallery, BrimtoolRenderOfTheTablesMatchesTheReference)
{
    ExpectRenderMatches(QStringLiteral("3"), TableGalleryPicture);
}

TEST(WebGallery, FixtureTablesPageHoldsRealTables)
{
    EnsureGalleryProjectFactory();
    QStringList kept;
    const QStringList types =
        ReadGalleryPageTypes(brim::test::FixturePath(QStringLiteral("basic/fixtures/gallery.bl")), 2, kept);
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_EQ(types, QStringList(6, QStringLiteral("Table")));
}

} // namespace
