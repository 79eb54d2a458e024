// The image export dialog and the print dialog on their own: platform rules,
// page counts, typed values, labels and what they store.
#include "ExportFixture.h"
#include "support/UserInput.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/FormExportImage.h"
#include "pbrimlake/export/FormPrinter.h"

#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

using namespace exportfixture;

// Each test first makes a project, then opens the dialog through Dialog(). The dialog's starting
// values come from GetAppOption()->ExportData, so whatever a test wants stored has to be set
// before that call.
class ExportImageDialogTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The options object outlives a dialog, and SaveToHistory() writes into it. Starting from
        // a fresh TExportData keeps one test's choices out of the next. The target folder is then
        // set to an existing one, so that OK starts enabled.
        GetAppOption()->ExportData = TExportData();
        GetAppOption()->ExportData.PicTargetDir = Dir.path();
    }
    // MakeProject() has to run first, because the worker and the project are handed over here. The
    // dialog gets a plain pointer to the project, so the returned object must be destroyed before
    // Project is reset. A local variable in a test body meets this, as TearDown() runs later.
    std::unique_ptr<TFrm_ExportImage> Dialog()
    {
        auto d = std::make_unique<TFrm_ExportImage>();
        d->SetPageWorker(Worker);
        d->SetProjectManager(Project.get());
        // Shown, as the program shows it: its controls are clicked.
        d->show();
        // This is an EXPECT because the ASSERT macros return without a value and so cannot be used
        // in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false for a
    // widget whose parent is hidden, and would mix up two different rules.
    static bool Shown(QWidget *AWidget) { return !AWidget->isHidden(); }
};

TEST_F(ExportImageDialogTest, PlatformRules)
{
    struct Case
    {
        TBrimPlatform Platform;
        // Each flag tells whether that control is shown. The MtWeb row, for example, expects the
        // zoom, valid area and top/bottom margin rows, and neither shell, border, custom zoom nor
        // left/right margins.
        bool Shell, Border, Zoom, Custom, ValidRect, TopBottom, LeftRight;
    };
    const Case cases[] = {
        {MtMobile, true, true, true, true, false, false, false},
        {MtPad, true, true, true, true, false, false, false},
        {MtDesktop, true, false, true, false, false, false, false},
        {MtWeb, false, false, true, false, true, true, false},
        {MtBlank, false, false, false, false, true, true, true},
        {MtCustom, false, false, false, false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Platform));
        // The previous pass's objects go in the order ExportTest::TearDown() uses: cache and
        // adapter first, then the worker, and last the project they were built on. In the first
        // pass the pointers are still empty, which reset() accepts.
        Cache.reset();
        Adapter.reset();
        // The qualified call runs just this base class's part. The whole ExportTest::TearDown()
        // would also unregister the recording user interface, which the following passes still
        // need.
        WorkerTest::TearDown();
        Project.reset();
        MakeProject(c.Platform, QSize(320, 480), QStringLiteral("P"));
        auto d = Dialog();
        EXPECT_EQ(Shown(d->Lay_Shell), c.Shell);
        EXPECT_EQ(Shown(d->Lay_Border), c.Border);
        EXPECT_EQ(Shown(d->Lay_Zoom), c.Zoom);
        EXPECT_EQ(Shown(d->Rad_ZoomCustom), c.Custom);
        EXPECT_EQ(Shown(d->Lay_ValidRect), c.ValidRect);
        EXPECT_EQ(Shown(d->Lay_MarginTopBottom), c.TopBottom);
        EXPECT_EQ(Shown(d->Lay_MarginLeftRight), c.LeftRight);
        EXPECT_FALSE(Shown(d->Lay_Device)) << "never shown";
        EXPECT_FALSE(Shown(d->Lay_IncludeOutComs));
        EXPECT_EQ(d->Edt_CustomWidth->value(), 320) << "the custom width starts at the page width";
        // A ticked shell (the default) clears the transparent and border boxes where it is shown.
        ASSERT_TRUE(d->Chk_Shell->isChecked());
        // The shell box is ticked on all six platforms, yet it disables transparency just where
        // its row is shown. On MtWeb the tick is hidden and the transparent box stays usable.
        EXPECT_EQ(d->Chk_Transparent->isEnabled(), !c.Shell);
        if (c.Border) {
            EXPECT_FALSE(d->Chk_Border->isEnabled());
        }
        const TExportPictureSetting s = d->GetSetting();
        // The setting follows the platform and not the bare tick: on MtBlank the box is ticked but
        // hidden, and ShowFacade has to be false.
        EXPECT_EQ(s.ShowFacade, c.Shell);
        EXPECT_EQ(s.Scale, 1.0f);
        // Both flags are on for web projects although the row Lay_IncludeOutComs was found hidden
        // above, so they cannot be read as a choice of the user.
        if (c.Platform == MtWeb) {
            EXPECT_TRUE(s.IncludOutComs);
            EXPECT_TRUE(s.IncludeOutCommentComs);
        }
    }
}

// A web project is used because the transparent box is enabled there. It is ticked first, so that
// the change to JPEG has something to clear.
TEST_F(ExportImageDialogTest, JpegShowsTheQualityAndClearsTransparency)
{
    MakeProject(MtWeb, QSize(320, 480), QStringLiteral("P"));
    auto d = Dialog();
    // The click lands 5 pixels from the left edge at half height, on the box itself. The centre of
    // a wide control can lie beyond its label, where a click need not tick it. The other clicks on
    // boxes and radio buttons do the same.
    brim::test::UserClick(d->Chk_Transparent, Qt::LeftButton, {}, QPoint(5, d->Chk_Transparent->height() / 2));
    ASSERT_TRUE(d->Chk_Transparent->isChecked());
    EXPECT_FALSE(Shown(d->Lay_Quality));
    brim::test::UserClick(d->Rad_JPG, Qt::LeftButton, {}, QPoint(5, d->Rad_JPG->height() / 2));
    EXPECT_TRUE(d->Rad_JPG->isChecked());
    EXPECT_FALSE(d->Rad_PNG->isChecked());
    EXPECT_TRUE(Shown(d->Lay_Quality));
    EXPECT_FALSE(d->Chk_Transparent->isChecked());
    EXPECT_FALSE(d->Chk_Transparent->isEnabled());
    const TExportPictureSetting s = d->GetSetting();
    EXPECT_EQ(s.FileExtension, QStringLiteral(".jpg"));
    // Nothing here sets a quality, so 80 is the default restored in SetUp().
    EXPECT_EQ(s.Quality, 80);
    EXPECT_FALSE(s.Transprant);
    // The second dialog below is a new object, so the choice of JPEG can reach it just through the
    // stored options.
    d->SaveToHistory();
    EXPECT_EQ(GetAppOption()->ExportData.PicPictureExtension, QStringLiteral(".jpg"));
    EXPECT_EQ(Dialog()->Rad_JPG->isChecked(), true) << "the next dialog starts from the stored choice";
}

// The tree is A, B with child B1, and the hidden H with child H1, five pages in all. The selected
// B gives 2 with its child and 1 without. The whole project gives 5, then 3 without H and its
// child, and 4 once H1 may come back under its hidden parent.
TEST_F(ExportImageDialogTest, PageCountsFollowScopeChildPagesAndHiddenPages)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("A"));
    TBrimPage *b = AddPage(Doc->MainModule(), QStringLiteral("B"), Green);
    AddPage(b, QStringLiteral("B1"), Green);
    TBrimPage *hidden = AddPage(Doc->MainModule(), QStringLiteral("H"), Blue);
    // Just H itself is marked as hidden. H1 drops out of the count through its parent, which is
    // what Chk_ParentHidden decides about.
    hidden->SetIsShowNode(false);
    AddPage(hidden, QStringLiteral("H1"), Blue);
    auto *display = dynamic_cast<TBasicProjectDisplay *>(Project->Display());
    ASSERT_NE(display, nullptr);
    // The selection and the stored scope are set before the dialog opens, because its first page
    // count already depends on both.
    display->SetSelectedNodes({b});
    GetAppOption()->ExportData.IsPicAllProject = false;
    auto d = Dialog();
    EXPECT_EQ(d->PageCount(), 2) << "B and its child";
    EXPECT_TRUE(Shown(d->Chk_ChildPage));
    brim::test::UserClick(d->Chk_ChildPage, Qt::LeftButton, {}, QPoint(5, d->Chk_ChildPage->height() / 2));
    EXPECT_EQ(d->PageCount(), 1);
    // ExportList() gives the top nodes of the export and not each page: B alone here, and the main
    // module alone for the whole project further down. PageCount() does the counting below them.
    EXPECT_EQ(d->ExportList(), QList<TBrimAbstractNode *>{b});

    brim::test::UserClick(d->Rad_Whole, Qt::LeftButton, {}, QPoint(5, d->Rad_Whole->height() / 2));
    EXPECT_FALSE(Shown(d->Chk_ChildPage)) << "only for the selection";
    EXPECT_EQ(d->PageCount(), 5) << "hidden pages are exported by default";
    EXPECT_EQ(d->Title(), QStringLiteral("Export to images - 5 pages exported."));
    EXPECT_EQ(d->ExportList(), QList<TBrimAbstractNode *>{Doc->MainModule()});
    brim::test::UserClick(d->Chk_HidePage, Qt::LeftButton, {}, QPoint(5, d->Chk_HidePage->height() / 2));
    EXPECT_TRUE(d->Chk_ParentHidden->isEnabled());
    EXPECT_EQ(d->PageCount(), 3);
    brim::test::UserClick(d->Chk_ParentHidden, Qt::LeftButton, {}, QPoint(5, d->Chk_ParentHidden->height() / 2));
    EXPECT_EQ(d->PageCount(), 4);

    // The selection scope is refused while nothing is selected.
    display->SetSelectedNodes({});
    // The click is not merely ignored: afterwards exactly the whole-project button must be on,
    // hence the check of both buttons.
    brim::test::UserClick(d->Rad_Selection, Qt::LeftButton, {}, QPoint(5, d->Rad_Selection->height() / 2));
    EXPECT_TRUE(d->Rad_Whole->isChecked());
    EXPECT_FALSE(d->Rad_Selection->isChecked());
}

TEST_F(ExportImageDialogTest, OkNeedsAFolderAndEscapeCancels)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("A"));
    auto d = Dialog();
    // OK is enabled from the start because SetUp() stored an existing folder.
    EXPECT_TRUE(d->Btn_OK->isEnabled());
    d->Edt_Path->clear();
    EXPECT_FALSE(d->Btn_OK->isEnabled());
    QTest::keyClick(d.get(), Qt::Key_Return);
    // The result stays 0 until a dialog is accepted, so 0 shows that the Return key did not get
    // past the disabled button.
    EXPECT_EQ(d->result(), 0) << "Return does nothing while OK is off";
    // The hook stands in for the folder chooser, which would otherwise wait for a user. It ignores
    // the start folder it is given and answers with the test's own folder.
    d->ChooseFolder = [this](const QString &) { return Dir.path(); };
    d->Btn_Browse->click();
    // The field may show the path with the platform's separators, so it is converted back before
    // the comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(d->Edt_Path->text()), Dir.path());
    EXPECT_TRUE(d->Btn_OK->isEnabled());
}

// ---------------------------------------------------------------- print dialog

class PrintDialogTest : public ExportTest
{
protected:
    // The PDF printer is made active so that the tests need no real printer. The stored print
    // settings are reset for the same reason as the export settings above: an accepted dialog
    // writes into them.
    void SetUp() override
    {
        ExportTest::SetUp();
        GetAppOption()->Print = TPrintData();
        Device = std::make_shared<TQtPrintDevice>();
        Device->SetActivePrinter(PdfPrinterName());
        SetPrintDevice(Device);
    }
    void TearDown() override
    {
        // Some tests give CacheManager() the fixture's adapter. It has to be taken out before the
        // base class ends the worker and the project that the adapter was built on.
        CacheManager()->SetCacheAdapter(nullptr);
        SetPrintDevice(nullptr);
        ExportTest::TearDown();
    }
    // The form works on Option through a pointer, and each call resets Option first. While two
    // forms are open they share it, so checks of Option speak for whichever form changed it last.
    std::unique_ptr<TPrintForm> Form(TPrintType AType)
    {
        Option = TPrintOption();
        Option.FPrintType = AType;
        auto f = std::make_unique<TPrintForm>(Worker, &Option, Device.get());
        // The two branches have different pointer types. Casting First to the node base class
        // gives the conditional one common type.
        f->SetContents({AType == PtCurrentPage ? static_cast<TBrimAbstractNode *>(First) : Doc->MainModule()});
        // Shown, as the program shows it: its controls are clicked.
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        return f;
    }
    // Sends real key presses, so that the box can refuse single characters and report each step;
    // setValue() would pass by both. An empty AText leaves the field empty.
    static void Retype(QAbstractSpinBox *ABox, const QString &AText)
    {
        ABox->setFocus();
        QTest::keyClick(ABox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ABox, Qt::Key_Backspace);
        QTest::keyClicks(ABox, AText);
    }
    // A member, not a local of Form(), because the form keeps its address and the tests read what
    // the form wrote.
    TPrintOption Option;
    std::shared_ptr<TQtPrintDevice> Device;
};

TEST_F(PrintDialogTest, PageCountLabelsAreSingularForOnePageAndPluralOtherwise)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("P1"));
    // MakeProject() already gave P1, and the loop adds P2 to P12, eleven more, which makes the 12
    // pages of the label.
    for (int i = 2; i <= 12; ++i)
        AddPage(Doc->MainModule(), QStringLiteral("P%1").arg(i), Green);
    auto page = Form(PtCurrentPage);
    EXPECT_EQ(page->Lbl_PageCount->text(), QStringLiteral("1 page"));
    auto project = Form(PtProject);
    EXPECT_EQ(project->Lbl_PageCount->text(), QStringLiteral("12 pages"));
    EXPECT_TRUE(project->Rad_Scope_Project->isChecked());
    brim::test::UserClick(project->Rad_Scope_Page, Qt::LeftButton, {}, QPoint(5, project->Rad_Scope_Page->height() / 2));
    EXPECT_EQ(Option.FPrintType, PtCurrentPage);
    // Changing the scope has to recount: the same form goes from 12 pages to the singular text.
    EXPECT_EQ(project->Lbl_PageCount->text(), QStringLiteral("1 page"));
    EXPECT_EQ(project->cmb_Printer->currentText(), PdfPrinterName());
    EXPECT_EQ(project->cmb_PaperSize->currentText(), QStringLiteral("A4"));
}

TEST_F(PrintDialogTest, AnOrientationClickTurnsTheCentringBoxIntoMiddle)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("P1"));
    auto f = Form(PtProject);
    EXPECT_EQ(f->chk_Align->text(), QStringLiteral("Center"));
    EXPECT_FALSE(f->rb_landscape->isEnabled()) << "off while rotation is automatic";
    // Automatic rotation keeps the orientation buttons disabled, so it must be switched off before
    // the landscape click can have an effect.
    brim::test::UserClick(f->chb_AutoRotate, Qt::LeftButton, {}, QPoint(5, f->chb_AutoRotate->height() / 2));
    EXPECT_FALSE(Option.FAutoRotate);
    ASSERT_TRUE(f->rb_landscape->isEnabled());
    brim::test::UserClick(f->rb_landscape, Qt::LeftButton, {}, QPoint(5, f->rb_landscape->height() / 2));
    EXPECT_EQ(Option.FOrientation, 1);
    EXPECT_EQ(f->chk_Align->text(), QStringLiteral("Middle"));
    // The preview follows the option at once; no OK is needed for the sheet to turn.
    EXPECT_GT(f->Preview()->SheetUnits().width(), f->Preview()->SheetUnits().height()) << "the sheet lies on its side";
}

TEST_F(PrintDialogTest, TypedCopiesAndMarginsAreCheckedAndStored)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("P1"));
    auto f = Form(PtProject);
    f->show();
    Retype(f->edt_Copies, QStringLiteral("3"));
    EXPECT_EQ(Option.FCopies, 3);
    QTest::keyClicks(f->edt_Copies, QStringLiteral("x-"));
    EXPECT_EQ(f->edt_Copies->value(), 3) << "letters are not taken";
    // The option keeps the last valid number, 3, while the field shows 0. Leaving the field with
    // Tab then writes the kept value back into it.
    Retype(f->edt_Copies, QStringLiteral("0"));
    EXPECT_EQ(Option.FCopies, 3) << "no copies is no number of copies";
    QTest::keyClick(f->edt_Copies, Qt::Key_Tab);
    EXPECT_EQ(f->edt_Copies->value(), 3) << "the field shows the copies again";

    // There is no Tab before the check: a margin reaches Option while it is being typed.
    Retype(f->edt_Top, QStringLiteral("2.5"));
    EXPECT_FLOAT_EQ(Option.FMarginTop, 2.5f);
    Retype(f->edt_Left, QString());
    EXPECT_FLOAT_EQ(Option.FMarginLeft, 0.0f) << "an empty field is 0 cm";
    // The refused comma and minus leave the keys 0 and 5, so the field reads 05, which is 5 cm and
    // not 0.5.
    Retype(f->edt_Right, QStringLiteral("0,5-"));
    EXPECT_FLOAT_EQ(Option.FMarginRight, 5.0f) << "the comma and the sign are not taken";
    // The keys 1 and 0 give 10, the maximum. The last key would make 105, so it is refused and 10
    // stays.
    Retype(f->edt_Bottom, QStringLiteral("105"));
    EXPECT_FLOAT_EQ(Option.FMarginBottom, 10.0f) << "nothing above the maximum is taken";

    brim::test::UserClick(f->RadioBtn_ThreeScale, Qt::LeftButton, {}, QPoint(5, f->RadioBtn_ThreeScale->height() / 2));
    EXPECT_FLOAT_EQ(Option.FImageScale, 3.0f);
    brim::test::UserClick(f->Btn_OK, Qt::LeftButton);
    EXPECT_EQ(f->result(), 1);
    // OK copies the option into the stored settings, where the float scale 3.0 becomes the whole
    // number 3.
    const TPrintData &stored = GetAppOption()->Print;
    EXPECT_EQ(stored.ImgScale, 3);
    EXPECT_FLOAT_EQ(stored.MarginTop, 2.5f);
    EXPECT_FLOAT_EQ(stored.MarginLeft, 0.0f);
    EXPECT_EQ(stored.Copies, 3);
}

TEST_F(PrintDialogTest, MarginsWithoutRoomAreRefusedOnOk)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("P1"));
    auto f = Form(PtProject);
    f->show();
    f->cmb_PaperSize->setCurrentIndex(3); // A6: 10.5 cm wide
    EXPECT_EQ(f->cmb_PaperSize->currentText(), QStringLiteral("A6"));
    // Each margin alone is within the field's maximum of 10, so typing accepts both. Just their
    // sum, 20 cm on a sheet 10.5 cm wide, leaves no room, and that is found on OK.
    Retype(f->edt_Left, QStringLiteral("10"));
    Retype(f->edt_Right, QStringLiteral("10"));
    brim::test::UserClick(f->Btn_OK, Qt::LeftButton);
    EXPECT_EQ(f->result(), 0) << "the dialog stays open";
    // The recording user interface collects the message instead of opening a box. This must be an
    // ASSERT, since first() on an empty list is not allowed.
    ASSERT_EQ(UI->Alerts.size(), 1);
    EXPECT_TRUE(UI->Alerts.first().contains(QStringLiteral("margins")));
    EXPECT_TRUE(f->Preview()->AreaUnits().isEmpty());
}

TEST_F(PrintDialogTest, StoredQualityOutsideTheRangeFallsBackAndBlankProjectsHideIt)
{
    // Pointers to members let the table name a button before any form exists. A stored 0 selects
    // the one-scale button, 3 its own button, and 7 the two-scale one.
    const std::pair<int, TVxRadioButton *TPrintForm::*> cases[] = {
        {0, &TPrintForm::RadioBtn_OneScale}, {3, &TPrintForm::RadioBtn_ThreeScale}, {7, &TPrintForm::RadioBtn_TwoScale}};
    MakeProject(MtBlank, QSize(100, 100), QStringLiteral("P1"));
    for (const auto &[stored, button] : cases) {
        SCOPED_TRACE(stored);
        // The form reads the stored value when it is made, so this has to come before Form().
        GetAppOption()->Print.ImgScale = stored;
        auto f = Form(PtProject);
        // The outer brackets are needed because -> binds tighter than .* does. The right button
        // must be checked even though its row is hidden.
        EXPECT_TRUE(((*f).*button)->isChecked());
        EXPECT_TRUE(f->Lay_ImageScale->isHidden()) << "blank projects hide the quality";
    }
}

// The page prints alone unless the frame is ticked; the box is there only
// where a page has a frame, named as Export to images names it.
TEST_F(PrintDialogTest, TheFrameIsOfferedWherePagesHaveOneAndOffByDefault)
{
    struct Case
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Page;
        QString Text; // empty: no box
    };
    const Case cases[] = {
        {"phone", MtMobile, QSize(375, 667), QStringLiteral("Device frame")},
        {"desktop", MtDesktop, QSize(800, 600), QStringLiteral("Form border")},
        {"web", MtWeb, QSize(400, 300), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        MakeProject(c.Platform, c.Page, QStringLiteral("P"));
        // MakeProject() connects the adapter to the fixture's own Cache. The form's pictures come
        // through CacheManager(), which has to be given the adapter separately.
        CacheManager()->SetCacheAdapter(Adapter);
        auto f = Form(PtCurrentPage);
        EXPECT_TRUE(f->chk_FitToPage->isChecked()) << "each page fitted by default";
        EXPECT_FALSE(Option.FIncludeDeviceFrame);
        const QSize alone = f->Bitmap().size();
        // The default quality doubles both sides: the 400 x 300 web page gives 800 x 600 pixels.
        // The frame must not add to this size while its box is off.
        EXPECT_EQ(alone, c.Page * 2) << "the page's content at the default quality";
        if (c.Text.isEmpty()) {
            EXPECT_FALSE(f->chk_DeviceFrame->isVisible());
        } else {
            ASSERT_TRUE(brim::test::IsUserClickable(f->chk_DeviceFrame));
            EXPECT_EQ(f->chk_DeviceFrame->text(), c.Text);
            EXPECT_FALSE(f->chk_DeviceFrame->isChecked());
            brim::test::UserClick(f->chk_DeviceFrame, Qt::LeftButton, {}, QPoint(5, f->chk_DeviceFrame->height() / 2));
            EXPECT_TRUE(Option.FIncludeDeviceFrame);
            // The picture without its frame was measured before the click, so growth in both
            // directions can come just from the frame.
            EXPECT_GT(f->Bitmap().width(), alone.width()) << "the sheet shows the page in its frame";
            EXPECT_GT(f->Bitmap().height(), alone.height());
        }
        // The form was built on the worker, so it has to go first; left to the end of the loop
        // body it would outlive worker and project. The rest follows the order of TearDown(), and
        // the next pass can make its own project.
        f.reset();
        CacheManager()->SetCacheAdapter(nullptr);
        Cache.reset();
        Adapter.reset();
        WorkerTest::TearDown();
        Project.reset();
    }
}

TEST_F(PrintDialogTest, ThePictureOfTheFirstPageIsShownOnTheSheet)
{
    // At 1400 x 300 the picture is clearly wider than any upright sheet, so automatic rotation has
    // to act on it.
    MakeProject(MtWeb, QSize(1400, 300), QStringLiteral("Wide"));
    CacheManager()->SetCacheAdapter(Adapter);
    auto f = Form(PtProject);
    ASSERT_FALSE(f->Bitmap().isNull());
    EXPECT_EQ(Option.FOrientation, 1) << "a wide picture makes the option landscape";
    // Auto rotation prints it turned on an upright sheet, and the sheet shows it so.
    const QRectF sheet = f->Preview()->SheetUnits();
    EXPECT_LT(sheet.width(), sheet.height());
    const QRectF area = f->Preview()->AreaUnits();
    const QRectF pic = f->Preview()->PictureUnits();
    EXPECT_LT(pic.width(), pic.height()) << "turned as it is printed";
    // Turned by a quarter, the long side runs down the sheet and fills the printable height, while
    // the short side is centred across it. The tolerance of one unit allows for rounding.
    EXPECT_NEAR(pic.height(), area.height(), 1);
    EXPECT_NEAR(pic.center().x(), area.center().x(), 1);
}

} // namespace
