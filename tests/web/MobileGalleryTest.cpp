// The mobile gallery project: a phone page with the bars, keyboard and
// navigation bar docked where a drop puts them and a password field, and a
// page with one of every other mobile type. fixtures/make_mobile_gallery.sh
// runs MobileGallery.GalleryIsMade with BRIM_WRITE_MOBILE_GALLERY set to the
// fixture path and has brimtool draw both pages into the reference pictures.
#include "basic/BasicGalleryMaker.h"
#include "support/ImageCompare.h"

#include "components/web/UBrimComExtsMobile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace gallerymaker;

// These lists have to match what FillMobilePhonePage and FillMobileWidgetsPage place.
// ExpectMobilePageTypes sorts both sides, so the order is free, and a type placed several times is
// listed once.
const QStringList MobilePhoneTypes = {"StatusBar(IOS)", "TextField", "Keyboard", "NavigationBar"};
// The strings are type IDs handed to the component factory, so their spelling is fixed, "Contexual
// ActionBar" included.
const QStringList MobileWidgetTypes = {
    "Switch",   "SwitchIOS",     "StatusBar(Android)", "Slider",        "Spinner",         "LetterNavigation",
    "TableView", "ScopeBar",     "Tabs",               "Top ActionBar", "Contexual ActionBar", "Control PopOver",
    "PointyButton", "Avatar(Mobile)", "TimePicker",    "TimePicker2",   "QuickContact"};
const QString MobilePhonePicture = QStringLiteral("web/fixtures/mobile-phone.png");
const QString MobileWidgetsPicture = QStringLiteral("web/fixtures/mobile-widgets.png");

// Builds the controls in a temporary root, lets AFill place them and stores only their XML in the
// new page. Root and layer end with the call, so AFill must not keep pointers to them or to the
// components.
TBrimPage *AddMobileGalleryPage(TBrimDocument &ADoc, const QString &ATitle, const QSize &ASize,
                                const std::function<void(TBrimRootGroup *, IPageWorkerLayer *)> &AFill)
{
    TBrimPage *page = ADoc.AddPage(ADoc.MainModule(), ATitle);
    page->PageDocument()->SetPageSize(ASize);
    textcoms::TLayer layer;
    // The platform is set before the root and its components are made, because default sizes and
    // docking depend on it.
    layer.Platform = MtMobile;
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
    root->SetSize(ASize.width(), ASize.height());
    AFill(root.get(), &layer);
    root->SaveControls(page->PageDocument()->ControlsData());
    // Saving into ControlsData goes past the page itself, so it is marked as modified by hand.
    page->SetIsModified(true);
    return page;
}

TBrimComponent *MobileDrop(TBrimRootGroup *ARoot, const QString &AType, qreal AX, qreal AY)
{
    // As a drop from the drawer: bars, keyboard and navigation bar dock.
    return ARoot->CreateNewCom(AType, QPointF(AX, AY), false, QString());
}

// Goes through MobileDrop, so the positions of 0, 0 are only drop points; docking decides where
// the bars end up.
void FillMobilePhonePage(TBrimRootGroup *ARoot, IPageWorkerLayer *)
{
    MobileDrop(ARoot, QStringLiteral("StatusBar(IOS)"), 0, 0);
    auto *field = dynamic_cast<TBrimTextField *>(MobileDrop(ARoot, QStringLiteral("TextField"), 20, 60));
    // Leaves 20 pixels free on either side of the field: 375 - 2 * 20 = 335.
    field->SetWidth(335);
    field->SetInputModel(emPassword);
    field->SetMultilineText(QStringLiteral("secret"));
    // The navigation bar is made before the keyboard, since its final Y is needed to move the
    // keyboard. With the docked heights of 50 and 263 on a page 667 high, the keyboard ends up at
    // 617 - 263 = 354.
    auto *nav = MobileDrop(ARoot, QStringLiteral("NavigationBar"), 0, 0);
    auto *keyboard = MobileDrop(ARoot, QStringLiteral("Keyboard"), 0, 0);
    // Both dock at the bottom; the keyboard goes above the navigation bar.
    keyboard->SetY(nav->Y() - keyboard->Height());
}

void FillMobileWidgetsPage(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer)
{
    // Makes the component straight from the factory and not as a drop, so each type stands where
    // the call puts it. A width of 0 keeps the type's own size, and a height of 0 keeps its own
    // height next to a given width.
    auto place = [&](const char *AType, qreal AX, qreal AY, qreal AW = 0, qreal AH = 0) {
        TBrimComponent *com = BrimFactory->CreateComponent(QLatin1String(AType), ARoot, ALayer, -1);
        com->SetPosition(QPointF(AX, AY));
        if (AW > 0)
            com->SetSize(AW, AH > 0 ? AH : com->Height());
        return com;
    };
    place("Switch", 20, 20);
    // The static casts in this function rely on the type ID: a changed ID in the call needs a
    // changed class in the cast.
    auto *ios = static_cast<TBrimIosSwitch *>(place("SwitchIOS", 120, 20));
    ios->SetIsOpen(false);
    place("StatusBar(Android)", 200, 20, 340, 20);
    auto *slider = static_cast<TBrimSlider *>(place("Slider", 560, 20));
    TRange p(70, 0, 100, 10);
    slider->SetProgress(&p);
    place("Spinner", 820, 20, 200, 36);
    place("LetterNavigation", 1160, 20, 16, 475);
    // Every accessory marker, one capital.
    auto *table = static_cast<TBrimTableView *>(place("TableView", 20, 80));
    table->SetMultilineText(QStringLiteral("Folder1 ->\r\nFolder2 -p\r\nFolder3 -n\r\nFolder4\r\nFolder5 -+\r\n"
                                           "Folder6 -f\r\nFolder7 -r\r\nFolder8 -V"));
    // Eight rows at 36.5 each give 292, enough for the eight lines set above.
    table->SetHeight(8 * 36.5f);
    place("ScopeBar", 380, 80, 340, 42);
    place("Tabs", 380, 140, 340, 42);
    place("Top ActionBar", 380, 200, 340, 48);
    place("Contexual ActionBar", 380, 260, 340, 48);
    auto *pop = place("Control PopOver", 380, 320);
    // Set by name because place returns the base type. Qt does not fail on an unknown name but
    // adds a dynamic property, so a misspelt name would only show in the picture.
    pop->setProperty("SelectedIndex", 1);
    auto *pointy = static_cast<TBrimPointyButton *>(place("PointyButton", 760, 80));
    pointy->SetShowMenu(true);
    place("PointyButton", 760, 120);
    // Three buttons of this type show the menu, the default and the left-pointing form;
    // ExpectMobilePageTypes drops the repeats before it compares.
    static_cast<TBrimPointyButton *>(place("PointyButton", 760, 160))->SetPointType(HaLeft);
    place("Avatar(Mobile)", 900, 80);
    place("TimePicker", 20, 420, 300, 283);
    place("TimePicker2", 340, 420, 300, 389);
    place("QuickContact", 660, 420, 300, 463);
    // Runs after every text and size is set and before AddMobileGalleryPage saves the controls, so
    // the stored sizes are the measured ones.
    for (TBrimComponent *c : ARoot->Items())
        if (auto *t = dynamic_cast<TBrimTextComponent *>(c))
            t->MeasureSize();
}

// The order in which the pages are added is their number in the checks: the phone page is 0 and
// the widgets page 1.
void MakeMobileGallery(const QString &AFileName)
{
    TBrimDocument doc;
    InitGalleryDocument(doc);
    TBrimProjectParam *p = doc.ProjectParam();
    p->Title = QStringLiteral("Mobile");
    p->Params.FProjectTitle = p->Title;
    // The platform is set on the project here and separately on each page's layer in
    // AddMobileGalleryPage; both have to agree.
    p->Params.BrimPlatform = MtMobile;
    p->Params.FDefaultPageSize = QSize(375, 667);
    doc.MainModule()->SetTitle(p->Title);
    AddMobileGalleryPage(doc, QStringLiteral("Phone"), QSize(375, 667), FillMobilePhonePage)->SetIsLastOpen(true);
    AddMobileGalleryPage(doc, QStringLiteral("Mobile widgets"), QSize(1200, 900), FillMobileWidgetsPage);
    WriteGalleryDocument(doc, AFileName);
}

// Takes AExpected by value because it is sorted in place. The names collected in kept are types
// that came back as placeholders, so a type that cannot be created fails by name.
void ExpectMobilePageTypes(const QString &AFileName, int APage, QStringList AExpected)
{
    QStringList kept;
    QStringList types = ReadGalleryPageTypes(AFileName, APage, kept);
    EXPECT_TRUE(kept.isEmpty()) << "placeholders: " << kept.join(',').toStdString();
    types.removeDuplicates();
    types.sort();
    AExpected.sort();
    EXPECT_EQ(types, AExpected);
}

// With the variable set, the fixture itself is rewritten and then checked. Otherwise the gallery
// lives in a temporary directory for the length of the test.
TEST(MobileGallery, GalleryIsMade)
{
    EnsureGalleryProjectFactory();
    QTemporaryDir dir;
    const QString target = qEnvironmentVariableIsSet("BRIM_WRITE_MOBILE_GALLERY")
                               ? qEnvironmentVariable("BRIM_WRITE_MOBILE_GALLERY")
                               : dir.filePath(QStringLiteral("mobile.bl"));
    MakeMobileGallery(target);
    ExpectMobilePageTypes(target, 0, MobilePhoneTypes);
    ExpectMobilePageTypes(target, 1, MobileWidgetTypes);
}

// Reads the stored gallery without making it, so a type added to the lists fails here until the
// fixture is written again.
TEST(MobileGallery, FixtureHoldsOneRealComponentOfEachType)
{
    EnsureGalleryProjectFactory();
    const QString fixture = brim::test::FixturePath(QStringLiteral("web/fixtures/mobile.bl"));
    ExpectMobilePageTypes(fixture, 0, MobilePhoneTypes);
    ExpectMobilePageTypes(fixture, 1, MobileWidgetTypes);
}

void ExpectMobileRenderMatches(int APage, const QString &AReference)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("page.png"));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets brimtool draw without a display, and the data directory inside
    // the temporary one keeps the user's own settings out of the picture.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(BRIMTOOL_EXE),
               {QStringLiteral("render"), brim::test::FixturePath(QStringLiteral("web/fixtures/mobile.bl")),
                QStringLiteral("--page"), QString::number(APage), QStringLiteral("--out"), out});
    // Waits at most two minutes. The exit code is read only after the process has ended, and its
    // error output goes into the failure message.
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // An unreadable file gives a null image, which CompareImages reports as no match.
    const QImage actual(out);
    const QImage expected(brim::test::FixturePath(AReference));
    // Allows a difference of 24 per channel, and beyond that one pixel in ten thousand: 108 pixels
    // in a picture of 1200 by 900.
    const brim::test::TImageComparison cmp = brim::test::CompareImages(actual, expected, 24, 0.0001);
    if (!cmp.Matches) {
        // The difference picture goes to the system's temporary directory because dir is deleted
        // when the function returns. For the phone page it is named mobile-phone-diff.png.
        const QString diff =
            QDir::temp().filePath(QFileInfo(AReference).completeBaseName() + QStringLiteral("-diff.png"));
        brim::test::SaveImageDifference(actual, expected, 24, diff);
        ADD_FAILURE() << "page " << APage << ": " << cmp.Message.toStdString() << "; differences drawn in "
                      << diff.toStdString();
    }
}

TEST(MobileGallery, BrimtoolRenderMatchesTheReferences)
{
    // The page option of brimtool counts from 1, while ExpectMobilePageTypes counts from 0.
    ExpectMobileRenderMatches(1, MobilePhonePicture);
    ExpectMobileRenderMatches(2, MobileWidgetsPicture);
}

} // namespace
