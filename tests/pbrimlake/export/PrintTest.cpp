// Printing over a real project: sheets, copies and their order, a page that
// cannot be drawn, rotation, placement against the printable area, the page
// alone or in its frame, refused options, and a real PDF file.
#include "ExportFixture.h"
#include "support/UserInput.h"

#include "pbrimlake/export/FormPrinter.h"
#include "pbrimlake/export/UBrimPrinter.h"
#include "pbrimlake/export/UExportUtils.h"
#include "vx/VxTestUtil.h"

#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <QFile>
#include <QRegularExpression>

namespace {

using namespace exportfixture;

// Records every sheet instead of printing it.
class TRecordingPrinter : public IBrimPrintDevice
{
public:
    // BeginDoc and NewPage append an empty sheet, and DrawImage fills it in. A sheet that was
    // started but never drawn on keeps colour 0, and so shows up as an extra entry in Colours.
    struct TSheet
    {
        QRect Target;
        QRect Clip;
        QSize Picture;
        QRgb Colour = 0;
        QImage Image;
    };
    QStringList PrinterNames() override { return {QStringLiteral("Recorder"), PdfPrinterName()}; }
    QString ActivePrinter() override { return Active; }
    void SetActivePrinter(const QString &AName) override { Active = AName; }
    bool IsValid() override { return Valid; }
    bool IsPrinting() override { return Printing; }
    int Orientation() override { return Orient; }
    void SetOrientation(int AOrientation) override { Orient = AOrientation; }
    // The paper is only noted; PageSizePixels reports A4 whatever is set here.
    void SetPaper(const TPrintPaperSize &APaper) override { Paper = APaper.FPaperSize; }
    // Grants the resolution asked for and returns it. PageSizePixels depends on it, so a page size
    // read before a print differs from one read after.
    int SetResolution(int ADpi) override { return Dpi = ADpi; }
    QSize PageSizePixels() override
    {
        // Orientation 1 is landscape: the A4 size at the current resolution with its sides
        // swapped.
        QSize s = QPageSize(QPageSize::A4).sizePixels(Dpi);
        return Orient == 1 ? s.transposed() : s;
    }
    bool BeginDoc() override
    {
        // Thrown before anything is counted or appended, so a print refused here leaves no sheet
        // and Printing unchanged.
        if (SpoolerDown)
            throw EPrintSpoolerError();
        ++Begun;
        Printing = true;
        // Starting the document opens its first sheet, so NewPage is needed only between sheets:
        // three pages take one BeginDoc and two NewPage calls.
        Sheets.append(TSheet());
        return true;
    }
    void NewPage() override { Sheets.append(TSheet()); }
    void EndDoc() override
    {
        Printing = false;
        ++Ended;
    }
    void Abort() override
    {
        Printing = false;
        ++Aborted;
    }
    // Needs an open sheet, since last() on an empty list is not allowed. Drawing twice on one
    // sheet keeps only the second picture.
    void DrawImage(const QRect &ATarget, const QImage &AImage, const QRect &AClip) override
    {
        Sheets.last().Target = ATarget;
        Sheets.last().Clip = AClip;
        Sheets.last().Picture = AImage.size();
        // The middle pixel stands for the whole picture. The tests fill each page with one colour,
        // so this value tells which page landed on the sheet.
        Sheets.last().Colour = AImage.pixel(AImage.width() / 2, AImage.height() / 2);
        Sheets.last().Image = AImage;
    }

    QString Active = QStringLiteral("Recorder");
    bool Valid = true;
    bool SpoolerDown = false;
    bool Printing = false;
    int Orient = 0;
    int Paper = 9;
    int Dpi = 96;
    int Begun = 0, Ended = 0, Aborted = 0;
    QList<TSheet> Sheets;
};

// Each test gets a fresh recorder. The printers receive it as a raw pointer, so the fixture's
// shared pointer must keep it alive while they are in use.
class PrintTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        Device = std::make_shared<TRecordingPrinter>();
    }
    void TearDown() override
    {
        // Takes back the device that some tests register for the whole program, so that no later
        // test prints to this recorder.
        SetPrintDevice(nullptr);
        ExportTest::TearDown();
    }
    // Three pages of three colours (the third below the second).
    void MakeThreePages(QSize APageSize = QSize(200, 100))
    {
        MakeProject(MtWeb, APageSize, QStringLiteral("One"));
        Second = AddPage(Doc->MainModule(), QStringLiteral("Two"), Green);
        AddPage(Second, QStringLiteral("Three"), Blue);
    }
    // Call it after the project is made, because it uses the worker, the cache and the pages. The
    // caller then adjusts PrintOption and calls DoPrint. PtCurrentPage gets the first page as its
    // contents; other types get the whole main module.
    std::unique_ptr<TBrimPrinter> Printer(TPrintType AType)
    {
        auto p = std::make_unique<TBrimPrinter>(Worker);
        p->SetDevice(Device.get());
        p->SetCacheManager(Cache.get());
        // The cast gives both branches of the choice the common node type, as a page pointer and a
        // module pointer do not match by themselves.
        p->SetContents({AType == PtCurrentPage ? static_cast<TBrimAbstractNode *>(First) : Doc->MainModule()});
        p->PrintOption()->FPrintType = AType;
        return p;
    }
    QList<QRgb> Colours() const
    {
        QList<QRgb> out;
        for (const auto &s : Device->Sheets)
            out << s.Colour;
        return out;
    }

    std::shared_ptr<TRecordingPrinter> Device;
    // Set by MakeThreePages and null in tests that build their project another way.
    TBrimPage *Second = nullptr;
};

TEST_F(PrintTest, TwoCopiesOfThreePagesPrintSixSheetsInOrder)
{
    MakeThreePages();
    auto printer = Printer(PtProject);
    printer->PrintOption()->FCopies = 2;
    printer->DoPrint();
    // Copies are collated: the whole set is printed once and then again, not each page twice in a
    // row.
    EXPECT_EQ(Colours(), (QList<QRgb>{Red, Green, Blue, Red, Green, Blue}));
    EXPECT_EQ(printer->TotalPageNumbers(), 6) << "the overlay's total";
    EXPECT_EQ(printer->CurrentNumber(), 6);
    EXPECT_EQ(printer->PageNumber(), 6);
    // Both copies belong to one print job, so the device is begun and ended once for all six
    // sheets.
    EXPECT_EQ(Device->Begun, 1);
    EXPECT_EQ(Device->Ended, 1);
    // The recorder starts at 96, so this value can only come from the printer itself.
    EXPECT_EQ(Device->Dpi, 1200);
    EXPECT_EQ(Worker->CurrentPage(), First) << "the page open before is open again";
    EXPECT_TRUE(UI->Alerts.isEmpty());

    // The current page alone, and copies below one count as one.
    Device->Sheets.clear();
    auto current = Printer(PtCurrentPage);
    current->PrintOption()->FCopies = 0;
    current->DoPrint();
    EXPECT_EQ(Colours(), QList<QRgb>{Red});
}

// A page whose picture cannot be made prints nothing: no sheet of its own;
// the user learns which page is missing once the print is done.
TEST_F(PrintTest, APageWithoutAPicturePrintsNothingAndIsReported)
{
    MakeThreePages();
    // Drawing fails only while the second page is open, so the pages before and after it show that
    // the print goes on past a failure. An export to images fails as a whole in the same
    // situation.
    TSnapProbeCom::OnDraw = [this] { TSnapProbeCom::FailDrawing = Worker->CurrentPage() == Second; };
    auto printer = Printer(PtProject);
    printer->DoPrint();
    TSnapProbeCom::OnDraw = nullptr;
    TSnapProbeCom::FailDrawing = false;
    EXPECT_EQ(Colours(), (QList<QRgb>{Red, Blue})) << "no sheet for the page without a picture";
    // The number counts sheets really printed, so the page left out does not raise it.
    EXPECT_EQ(printer->PageNumber(), 2);
    EXPECT_EQ(printer->FailedPages(), QStringList{QStringLiteral("Two")});
    ASSERT_EQ(UI->Alerts.size(), 1);
    EXPECT_TRUE(UI->Alerts.first().contains(QStringLiteral("Two"))) << UI->Alerts.first().toStdString();
}

// Each page is fitted to the printable area on its own (the smaller of
// W / bw and H / bh); one scale for the whole print only when asked for.
TEST_F(PrintTest, EachPageIsFittedToThePrintableAreaUnlessOneScaleIsAsked)
{
    MakeProject(MtWeb, QSize(200, 100), QStringLiteral("Wide"));
    TBrimPage *tall = Doc->AddPage(Doc->MainModule(), QStringLiteral("Tall"));
    // The size is set before the page is filled, so that the green covers all 400 units of height.
    tall->PageDocument()->SetPageSize(QSize(200, 400));
    Fill(tall, Green);
    for (const bool fit : {true, false}) {
        SCOPED_TRACE(fit ? "each page fitted" : "one scale");
        Device->Sheets.clear();
        auto printer = Printer(PtProject);
        // At image scale 1 the picture has the page's own size, so target width divided by picture
        // width is the scale used on paper.
        printer->PrintOption()->FImageScale = 1;
        EXPECT_TRUE(printer->PrintOption()->FFitToPage) << "fitted by default";
        printer->PrintOption()->FFitToPage = fit;
        printer->DoPrint();
        // This must hold before the sheets are read by index below: it proves there are exactly
        // two, the wide page first.
        ASSERT_EQ(Colours(), (QList<QRgb>{Red, Green}));
        // Read after the print, because the device's page size in pixels depends on the 1200 dots
        // per inch that DoPrint sets.
        const QRect area = TBrimPrinter::PrintableArea(*printer->PrintOption(), Device->PageSizePixels(), 1200);
        const auto &wide = Device->Sheets.at(0), &high = Device->Sheets.at(1);
        ASSERT_EQ(wide.Picture, QSize(200, 100));
        ASSERT_EQ(high.Picture, QSize(200, 400));
        const double sWide = double(wide.Target.width()) / wide.Picture.width();
        const double sHigh = double(high.Target.width()) / high.Picture.width();
        // The tall page fills the area's height either way.
        EXPECT_NEAR(high.Target.height(), area.height(), 1);
        EXPECT_NEAR(sHigh, double(area.height()) / 400, 0.01);
        // With one-centimetre margins A4 leaves about 19 by 27.7 cm. The wide page is limited by
        // its width, 19 / 200 = 0.095 cm per pixel, and the tall one by its height, 27.7 / 400 =
        // 0.069. With one scale both get 0.069, so the wide page is only about 13.9 cm across.
        if (fit) {
            EXPECT_NEAR(wide.Target.width(), area.width(), 1) << "the wide page fills the width";
            EXPECT_NEAR(sWide, std::min(double(area.width()) / 200, double(area.height()) / 100), 0.01);
        } else {
            EXPECT_NEAR(sWide, sHigh, 0.01) << "both pages at the scale of the tall one";
            EXPECT_LT(wide.Target.width(), area.width() - 10);
        }
    }
}

// A phone page prints its content alone; with the frame asked for, in the
// iPhone that Export to images draws, pixel for pixel.
TEST_F(PrintTest, APhonePagePrintsAloneOrInTheFrameOfExportToImages)
{
    MakeProject(MtMobile, QSize(375, 667), QStringLiteral("Phone"));
    auto alone = Printer(PtCurrentPage);
    alone->PrintOption()->FImageScale = 1;
    EXPECT_FALSE(alone->PrintOption()->FIncludeDeviceFrame) << "content only by default";
    alone->DoPrint();
    ASSERT_EQ(Device->Sheets.size(), 1);
    EXPECT_EQ(Device->Sheets.first().Picture, QSize(375, 667));
    EXPECT_EQ(Device->Sheets.first().Colour, Red);

    Device->Sheets.clear();
    auto framed = Printer(PtCurrentPage);
    framed->PrintOption()->FImageScale = 1;
    framed->PrintOption()->FIncludeDeviceFrame = true;
    framed->DoPrint();
    ASSERT_EQ(Device->Sheets.size(), 1);
    // Both pictures are brought to the same pixel format, so that their values can be compared
    // directly.
    const QImage printed = Device->Sheets.first().Image.convertToFormat(QImage::Format_ARGB32);

    TExportPictureSetting s;
    s.FilePath = Dir.path() + QStringLiteral("/images");
    s.Scale = 1;
    s.IncludeCommentComs = true;
    s.ShowFacade = true; // the dialog's device frame: the iPhone, drawn as the preview draws it
    s.ShellOS = SoIOS;
    s.ShellDrawMode = SmNormal;
    // The exporter runs on the same page with the same cache and serves as the reference for the
    // printed picture.
    TExportPicture e(Worker, {First});
    e.SetSetting(s);
    e.SetCacheManager(Cache.get());
    bool done = false;
    e.SuccessProc = [&done] { done = true; };
    e.Start();
    ASSERT_TRUE(done);
    const QImage exported = QImage(s.FilePath + QStringLiteral("/Phone.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(exported.size(), QSize(420, 879));
    ASSERT_EQ(printed.size(), exported.size());
    // Printed on white paper: where the export is transparent the sheet is white.
    QImage onWhite(exported.size(), QImage::Format_ARGB32);
    onWhite.fill(Qt::white);
    {
        QPainter p(&onWhite);
        p.drawImage(0, 0, exported);
    }
    // The printed picture goes through the same painting on white as the export, so any rounding
    // in the blending is the same on both sides.
    QImage paper(printed.size(), QImage::Format_ARGB32);
    paper.fill(Qt::white);
    {
        QPainter p(&paper);
        p.drawImage(0, 0, printed);
    }
    // Differences are counted over the whole picture instead of checked one by one, so a failure
    // reports one number and not thousands of lines.
    int differing = 0;
    for (int y = 0; y < paper.height(); ++y)
        for (int x = 0; x < paper.width(); ++x)
            differing += paper.pixel(x, y) != onWhite.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the printed frame is the one Export to images draws";
}

TEST_F(PrintTest, WidePicturesAreTurnedOnlyAboveAThousandPixels)
{
    // A picture is turned only if it is wider than 1000 pixels and also wider than high: 1000 by
    // 800 fails the first condition, 1200 by 1300 the second. An empty picture is not turned.
    const std::tuple<QSize, bool> cases[] = {
        {QSize(1001, 800), true}, {QSize(1000, 800), false}, {QSize(1200, 1300), false}, {QSize(0, 0), false}};
    for (const auto &[size, landscape] : cases) {
        EXPECT_EQ(TBrimPrinter::GetOrientationByBitmap(QImage(size, QImage::Format_ARGB32), 1), landscape)
            << size.width() << "x" << size.height();
    }
    for (const auto &[width, turned] : {std::pair{1001, true}, std::pair{1000, false}}) {
        SCOPED_TRACE(width);
        MakeProject(MtWeb, QSize(width, 800), QStringLiteral("Wide"));
        Device->Sheets.clear();
        auto printer = Printer(PtCurrentPage);
        printer->PrintOption()->FImageScale = 1;
        printer->DoPrint();
        ASSERT_EQ(Device->Sheets.size(), 1);
        // The device receives the picture already rotated: the page of 1001 by 800 arrives as 800
        // by 1001, while the one of 1000 by 800 keeps its shape.
        EXPECT_EQ(Device->Sheets.first().Picture, turned ? QSize(800, width) : QSize(width, 800));
        // The loop makes a new project each round, so the old one is taken down by hand: cache,
        // adapter and worker first, then the project. The fixture's own TearDown still runs after
        // the last round and has to cope with what is already released.
        Cache.reset();
        Adapter.reset();
        WorkerTest::TearDown();
        Project.reset();
    }
}

TEST_F(PrintTest, PlacementFollowsTheZoomAndCentringInThePrintableArea)
{
    // One centimetre at 1200 dots per inch.
    TPrintOption o;
    const QSize a4 = QPageSize(QPageSize::A4).sizePixels(1200);
    const QRect area = TBrimPrinter::PrintableArea(o, a4, 1200);
    // 1200 / 2.54 is 472.4, cut to 472 whole dots.
    EXPECT_EQ(area.left(), 472);
    EXPECT_EQ(area.top(), 472);
    // The far margins are worked out from left plus width, because QRect::right() is one less than
    // that and would put the result off by one.
    EXPECT_EQ(a4.width() - (area.left() + area.width()), 472);
    EXPECT_EQ(a4.height() - (area.top() + area.height()), 472);

    const QSize picture(400, 200); // wider than the area's shape: fills its width
    QRect r = TBrimPrinter::TargetRect(o, area, picture);
    EXPECT_EQ(r.left(), area.left());
    EXPECT_EQ(r.width(), area.width());
    // The picture is twice as wide as high, so its height is half the width it fills; the
    // tolerance of one dot allows for rounding.
    EXPECT_NEAR(r.height(), area.width() / 2.0, 1);
    EXPECT_NEAR(r.center().y(), area.center().y(), 1) << "centred in the other direction";

    // The zoom is a percentage of the fitted size: 50 halves both sides, and the picture stays
    // centred in the area.
    o.FZoomScale = 50;
    r = TBrimPrinter::TargetRect(o, area, picture);
    EXPECT_NEAR(r.width(), area.width() / 2.0, 1);
    EXPECT_NEAR(r.center().x(), area.center().x(), 1);
    EXPECT_NEAR(r.center().y(), area.center().y(), 1);

    o.FPositionCenter = false;
    r = TBrimPrinter::TargetRect(o, area, picture);
    EXPECT_EQ(r.topLeft(), area.topLeft()) << "without centring it starts at the corner";
    EXPECT_NEAR(r.width(), area.width() / 2.0, 1);

    // The printer draws exactly there, cut to the area.
    MakeProject(MtWeb, QSize(400, 200), QStringLiteral("Place"));
    auto printer = Printer(PtCurrentPage);
    printer->PrintOption()->FZoomScale = 50;
    printer->PrintOption()->FImageScale = 1;
    printer->DoPrint();
    ASSERT_EQ(Device->Sheets.size(), 1);
    // A fresh option is used because o no longer centres. Apart from the zoom it keeps the
    // defaults, as the printer's own option does where placement is concerned.
    TPrintOption half;
    half.FZoomScale = 50;
    EXPECT_EQ(Device->Sheets.first().Target, TBrimPrinter::TargetRect(half, area, QSize(400, 200)));
    EXPECT_EQ(Device->Sheets.first().Clip, area);
}

TEST_F(PrintTest, OptionsThatCannotPrintAreRefusedBeforeAnySheet)
{
    MakeThreePages();
    struct Case
    {
        const char *Name;
        std::function<void(TPrintOption &)> Change;
    };
    // Each case leaves no room to print on A4, which is 21 by 29.7 cm: side margins of 11 + 11
    // make 22, and top and bottom margins of 15 + 15 make 30. A zoom of 0 would give a picture
    // without size.
    const Case cases[] = {
        {"margins wider than the paper", [](TPrintOption &o) { o.FMarginLeft = o.FMarginRight = 11; }},
        {"margins higher than the paper", [](TPrintOption &o) { o.FMarginTop = o.FMarginBottom = 15; }},
        {"zoom 0", [](TPrintOption &o) { o.FZoomScale = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new printer for each case keeps the change of one from reaching the next.
        auto printer = Printer(PtProject);
        c.Change(*printer->PrintOption());
        EXPECT_THROW(printer->DoPrint(), EIngoreInfoError);
        // The options are checked before the document is begun, so a refused print does not even
        // open a job on the device.
        EXPECT_EQ(Device->Begun, 0);
    }
    // This print type is refused with another kind of exception, although its options are the
    // defaults.
    auto multi = Printer(PtMultiPage);
    EXPECT_THROW(multi->DoPrint(), ETalvikError);
}

TEST_F(PrintTest, TheRequestTellsTheUserWhenThePrinterCannotPrint)
{
    MakeThreePages();
    SetPrintDevice(Device);
    // The device is made busy first and then, no longer busy, invalid, so each call meets one
    // obstacle only. No handler for a dialog is set up here: the request has to end with the
    // alert, before a form opens and waits for input.
    Device->Printing = true;
    auto busy = Printer(PtProject);
    busy->ShowPrintForm();
    Device->Printing = false;
    Device->Valid = false;
    auto invalid = Printer(PtProject);
    invalid->ShowPrintForm();
    EXPECT_EQ(UI->Alerts, (QStringList{QStringLiteral("Printing now. Please try again after printing is done."),
                                       QStringLiteral("Brimlake cannot print. Please check whether the printer is "
                                                      "turned on or connected.")}));
    EXPECT_EQ(Device->Begun, 0);
}

TEST_F(PrintTest, OkInTheDialogPrintsOrSaysThePrintServiceIsDown)
{
    MakeThreePages();
    SetPrintDevice(Device);
    for (bool down : {false, true}) {
        SCOPED_TRACE(down);
        Device->Sheets.clear();
        Device->SpoolerDown = down;
        UI->Alerts.clear();
        // Registered before ShowPrintForm, which does not return while its dialog is open; the
        // handler then clicks OK from inside that wait.
        vxtest::WhenModal([](QWidget *AWidget) {
            auto *form = qobject_cast<TPrintForm *>(AWidget);
            ASSERT_NE(form, nullptr);
            brim::test::UserClick(form->Btn_OK, Qt::LeftButton);
        });
        auto printer = Printer(PtProject);
        printer->ShowPrintForm();
        // With the spooler down the recorder throws at BeginDoc, so there are no sheets, and the
        // user sees a message instead of the exception.
        EXPECT_EQ(Device->Sheets.size(), down ? 0 : 3);
        EXPECT_EQ(UI->Alerts, down ? QStringList{QStringLiteral("Please start printing service first and then print.")}
                                   : QStringList());
        EXPECT_EQ(Worker->CurrentPage(), First);
    }
}

TEST_F(PrintTest, ThePdfFilePrinterWritesOnePdfPagePerSheet)
{
    MakeThreePages(QSize(300, 150));
    // Declared before the printers that point to it, so it is destroyed after them.
    TQtPrintDevice pdf;
    EXPECT_EQ(pdf.PrinterNames().constLast(), PdfPrinterName()) << "the list ends with the PDF file";
    pdf.SetActivePrinter(PdfPrinterName());
    const QString file = Dir.path() + QStringLiteral("/printed");
    // Stands in for asking the user for a file name, and gives one without an extension.
    pdf.AskPdfFileName = [file] { return file; };
    auto printer = Printer(PtProject);
    // Replaces the recorder that the helper has set, so this print goes through the real device.
    printer->SetDevice(&pdf);
    printer->PrintOption()->FCopies = 2;
    printer->DoPrint();
    QFile out(file + QStringLiteral(".pdf"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "the .pdf extension is added";
    const QByteArray bytes = out.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts the page objects in the file. The last part of the pattern leaves out "/Type /Pages",
    // the node that only groups them. Latin-1 turns every byte into one character, so binary data
    // does not upset the search. Three pages in two copies make six.
    const qsizetype pages = QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
    EXPECT_EQ(pages, 6);
    EXPECT_FALSE(pdf.IsPrinting());

    // No file chosen: nothing is printed and nothing is said.
    pdf.AskPdfFileName = [] { return QString(); };
    auto cancelled = Printer(PtProject);
    cancelled->SetDevice(&pdf);
    cancelled->DoPrint();
    EXPECT_EQ(cancelled->PageNumber(), 0);
    EXPECT_TRUE(UI->Alerts.isEmpty());
}

} // namespace
