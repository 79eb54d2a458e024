/*
 * Turns project pages into printed sheets or a PDF. TBrimPrinter resolves the contents to a page
 * list, takes each page's picture from the page image cache, turns and scales it for the area
 * between the margins, and hands it to an IBrimPrintDevice. TQtPrintDevice implements that
 * interface with a QPrinter and a QPainter that BeginDoc creates and EndDoc releases. Orientation,
 * paper and resolution have to be set before the sheet size is read, because the whole layout is
 * computed in device pixels. Pages without a picture are collected and reported after the job
 * instead of stopping it.
 */
#include "pbrimlake/export/UBrimPrinter.h"

#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/export/FormPrinter.h"
#include "pbrimlake/export/UExportUtils.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTransform>

#include <cmath>

namespace {

// Looks the text up in the message table and falls back to the English wording, read as UTF-8,
// when the entry is empty.
QString PrintText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// Returned by reference so that PrintDevice can fill the slot and SetPrintDevice can replace it.
// The static is built on the first call, so it does not depend on the initialisation order of
// other globals.
std::shared_ptr<IBrimPrintDevice> &PrintDeviceSlot()
{
    static std::shared_ptr<IBrimPrintDevice> device;
    return device;
}

// One table serves both directions: CreatePrintPaperSizeList walks it for names and codes, and
// PageSize searches it by code. A new row therefore appears in the list and becomes resolvable at
// once.
struct TPrintPaperRow
{
    const char *Name;
    int Code;
    QPageSize::PageSizeId Id;
};

// The classic paper numbers and the papers they stand for.
const TPrintPaperRow PrintPaperRows[] = {
    {"A3", 8, QPageSize::A3},
    {"A4", 9, QPageSize::A4},
    {"A5", 11, QPageSize::A5},
    {"A6", 70, QPageSize::A6},
    {"Statement", 6, QPageSize::Statement},
    {"Letter", 1, QPageSize::Letter},
    {"Legal", 5, QPageSize::Legal},
    {"EVN_B5", 34, QPageSize::EnvelopeB5},
    {"ENV_C5", 28, QPageSize::EnvelopeC5},
    {"ENV_10", 20, QPageSize::Envelope10},
    {"ENV_DL", 27, QPageSize::EnvelopeDL},
    {"ENV_Monarch", 37, QPageSize::EnvelopeMonarch},
};

} // namespace

// Linear search by code: 70 finds the A6 row, while a code without a row, such as 99, ends at A4.
QPageSize TPrintPaperSize::PageSize() const
{
    for (const TPrintPaperRow &row : PrintPaperRows)
        if (row.Code == FPaperSize)
            return QPageSize(row.Id);
    return QPageSize(QPageSize::A4);
}

// The rows are copied in table order, so reordering the table reorders the list. The caller owns
// the entries, and a raw pointer to one of them is valid only as long as the list lives.
std::vector<std::unique_ptr<TPrintPaperSize>> CreatePrintPaperSizeList()
{
    std::vector<std::unique_ptr<TPrintPaperSize>> list;
    for (const TPrintPaperRow &row : PrintPaperRows)
        list.push_back(std::make_unique<TPrintPaperSize>(row.Code, QString::fromLatin1(row.Name)));
    return list;
}

// IsValid and BeginDoc recognise the PDF entry by comparing the active name with this text, so
// code that selects the entry must take the name from here rather than spell it out.
QString PdfPrinterName() { return PrintText(msgPrintPdfFile, "PDF file"); }

// ---------------------------------------------------------------- Qt printer

struct TQtPrintDevice::TState
{
    std::unique_ptr<QPrinter> Printer;
    // Declared after Printer so that it is destroyed first; a QPainter must not outlive the device
    // it paints on.
    std::unique_ptr<QPainter> Painter;
    QString Active;
    bool Printing = false;
    int Orientation = 0;
    QPageSize Paper{QPageSize::A4};
    int Dpi = 1200;
};

// Starts on the system's default printer, or on the PDF entry when the system names none, so there
// is an active name from the beginning.
TQtPrintDevice::TQtPrintDevice() : F(std::make_unique<TState>())
{
    const QString def = QPrinterInfo::defaultPrinterName();
    F->Active = def.isEmpty() ? PdfPrinterName() : def;
}

// Defined here because TState is incomplete in the header. An active painter is ended while its
// printer still exists.
TQtPrintDevice::~TQtPrintDevice()
{
    if (F->Painter && F->Painter->isActive())
        F->Painter->end();
}

QStringList TQtPrintDevice::PrinterNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names << PdfPrinterName();
    return names;
}

QString TQtPrintDevice::ActivePrinter() { return F->Active; }

// Ignored during a job, so the name cannot change under it. An empty name is ignored too and keeps
// the earlier choice.
void TQtPrintDevice::SetActivePrinter(const QString &AName)
{
    if (!F->Printing && !AName.isEmpty())
        F->Active = AName;
}

bool TQtPrintDevice::IsValid()
{
    // The PDF entry is no installed printer, so a lookup in QPrinterInfo would not find it.
    if (F->Active == PdfPrinterName())
        return true;
    return !QPrinterInfo::printerInfo(F->Active).isNull();
}

bool TQtPrintDevice::IsPrinting() { return F->Printing; }

int TQtPrintDevice::Orientation() { return F->Orientation; }

// Only 1 means landscape; any other number is stored as 0, portrait.
void TQtPrintDevice::SetOrientation(int AOrientation) { F->Orientation = AOrientation == 1 ? 1 : 0; }

void TQtPrintDevice::SetPaper(const TPrintPaperSize &APaper) { F->Paper = APaper.PageSize(); }

// The value is only stored here: PageSizePixels uses it at once and BeginDoc passes it to the
// printer. Zero or a negative number selects 1200.
int TQtPrintDevice::SetResolution(int ADpi)
{
    F->Dpi = ADpi > 0 ? ADpi : 1200;
    return F->Dpi;
}

// Computed from the stored settings without a QPrinter, so the layout can be checked before a job
// begins. The paper's size is upright, hence the swap for landscape: 100 x 200 becomes 200 x 100.
QSize TQtPrintDevice::PageSizePixels()
{
    QSize size = F->Paper.sizePixels(F->Dpi);
    if (F->Orientation == 1)
        size.transpose();
    return size;
}

// Falls back to the home folder when there is no Documents folder, and to the PDF entry's text
// when SafeName leaves nothing of the document's name.
QString TQtPrintDevice::ProposedPdfFileName() const
{
    // A folder that is missing would be taken for the file's name.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString name = TExportPicture::SafeName(FDocumentName);
    return QDir(folder).filePath((name.isEmpty() ? PrintText(msgPrintPdfFile, "PDF file") : name) +
                                 QStringLiteral(".pdf"));
}

// Asks for the file first, then sets up the printer, then starts the painter. Printing becomes
// true only at the end, so a cancelled or failed start does not leave the device marked as busy.
bool TQtPrintDevice::BeginDoc()
{
    const bool pdf = F->Active == PdfPrinterName();
    QString file;
    if (pdf) {
        // A caller that sets AskPdfFileName replaces the save dialog completely; its answer goes
        // through the same checks below.
        file = AskPdfFileName ? AskPdfFileName()
                              : QFileDialog::getSaveFileName(
                                    QApplication::activeWindow(), PrintText(msgPrintPdfSaveTitle, "Print to PDF file"),
                                    ProposedPdfFileName(), QStringLiteral("PDF (*.pdf)"));
        // Cancelled before any printer object is made, so there is nothing to undo.
        if (file.isEmpty())
            return false;
        // The comparison ignores case: "plan.PDF" stays as it is, and "plan" becomes "plan.pdf".
        if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            file += QStringLiteral(".pdf");
    }
    F->Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (pdf) {
        F->Printer->setOutputFormat(QPrinter::PdfFormat);
        F->Printer->setOutputFileName(file);
    } else {
        F->Printer->setPrinterName(F->Active);
        if (!F->Printer->isValid())
            throw EPrintSpoolerError();
    }
    F->Printer->setResolution(F->Dpi);
    // Full page together with zero margins puts the origin at the paper's corner. PrintableArea
    // measures from that corner, so without this the margins would be added to the printer's own.
    F->Printer->setFullPage(true);
    F->Printer->setPageSize(F->Paper);
    F->Printer->setPageOrientation(F->Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    F->Printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    F->Painter = std::make_unique<QPainter>();
    // For a PDF a failed start is reported as a file in use, with its name; for a printer it
    // counts as a spooler failure. The painter is released before the printer it refers to.
    if (!F->Painter->begin(F->Printer.get())) {
        F->Painter.reset();
        F->Printer.reset();
        if (pdf)
            throw ETalvikError(PrintText(msgFileIsBeingUsed, "%s file is being occupied by other programs.")
                                   .replace(QLatin1String("%s"), file));
        throw EPrintSpoolerError();
    }
    F->Painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    QFont font = F->Painter->font();
    font.setBold(true);
    F->Painter->setFont(font);
    F->Painter->setPen(QColor(0xFF000000));
    F->Painter->setBrush(QColor(0xFF000000));
    F->Printing = true;
    // Cleared for a real printer, so PdfFileName does not go on naming the file of an earlier PDF
    // job.
    FPdfFileName = pdf ? file : QString();
    return true;
}

// Does nothing outside a job. A refused page raises, which makes DoPrint abort the job.
void TQtPrintDevice::NewPage()
{
    if (F->Printer && F->Printing && !F->Printer->newPage())
        throw ETalvikError(QStringLiteral("new page failed"));
}

// The painter has to end before the printer goes, since ending it is what finishes the output.
// Each step tolerates missing objects, so a second call does no harm.
void TQtPrintDevice::EndDoc()
{
    if (F->Painter && F->Painter->isActive())
        F->Painter->end();
    F->Painter.reset();
    F->Printer.reset();
    F->Printing = false;
}

// Cancels the job at the printer and then uses EndDoc for the cleanup, so IsPrinting is false
// afterwards.
void TQtPrintDevice::Abort()
{
    if (F->Printer && F->Printing)
        F->Printer->abort();
    EndDoc();
}

void TQtPrintDevice::DrawImage(const QRect &ATarget, const QImage &AImage, const QRect &AClip)
{
    if (!F->Painter)
        return;
    // The saved state is restored after the picture, so this clip does not carry over to the next
    // one. The clip matters when a zoom above 100 % makes the target larger than the printable
    // area.
    F->Painter->save();
    F->Painter->setClipRect(AClip);
    F->Painter->setOpacity(1);
    F->Painter->drawImage(ATarget, AImage);
    F->Painter->restore();
}

// Creates the Qt device on first use. The slot keeps ownership, so a caller should not hold the
// pointer across SetPrintDevice, which may destroy the device behind it.
IBrimPrintDevice *PrintDevice()
{
    std::shared_ptr<IBrimPrintDevice> &slot = PrintDeviceSlot();
    if (!slot)
        slot = std::make_shared<TQtPrintDevice>();
    return slot.get();
}

void SetPrintDevice(std::shared_ptr<IBrimPrintDevice> ADevice) { PrintDeviceSlot() = std::move(ADevice); }

// ---------------------------------------------------------------- TBrimPrinter

QList<TBrimPage *> PrintPagesOf(const QList<TBrimAbstractNode *> &AContents, TPrintType AType,
                                TBrimPage *ACurrentPage)
{
    QList<TBrimPage *> pages;
    if (AType == PtCurrentPage) {
        if (ACurrentPage)
            return {ACurrentPage};
        // Only the listed nodes themselves are examined here, not their children.
        for (TBrimAbstractNode *node : AContents)
            if (node && node->NodeDataType() == ndtPageData)
                return {static_cast<TBrimPage *>(node)};
        return pages;
    }
    TBrimAbstractNode *root = nullptr;
    // The assignment inside the condition is intended: the loop stops at the first node that is
    // not null.
    for (TBrimAbstractNode *node : AContents)
        if ((root = node))
            break;
    if (!root)
        return pages;
    while (root->ParentNode())
        root = root->ParentNode();
    // A page is added before its own children: a root with pages A and B, where A holds A1, gives
    // A, A1, B. Nodes that are not pages are skipped but still searched, and the root itself is
    // not added.
    const std::function<void(TBrimAbstractNode *)> walk = [&](TBrimAbstractNode *ANode) {
        const QList<TBrimAbstractNode *> children = ANode->NodeItems();
        for (TBrimAbstractNode *child : children) {
            if (child->NodeDataType() == ndtPageData)
                pages << static_cast<TBrimPage *>(child);
            walk(child);
        }
    };
    walk(root);
    return pages;
}

TBrimPrinter::TBrimPrinter(TBrimPageWorker *APageWorker)
    : FPrintOption(std::make_unique<TPrintOption>()), FPageWorker(APageWorker)
{
}

// The overlay is held by a QPointer, which turns null if its owner window has already deleted it,
// so it is not deleted twice.
TBrimPrinter::~TBrimPrinter()
{
    if (FFullScreenAlert)
        delete FFullScreenAlert.data();
}

IBrimPrintDevice *TBrimPrinter::Device() const { return FDevice ? FDevice : PrintDevice(); }

bool TBrimPrinter::IsPrinting() const { return Device()->IsPrinting(); }

// Both limits are strict: at scale 1 a picture 1000 wide does not qualify, and neither does a
// square one.
bool TBrimPrinter::GetOrientationByBitmap(const QImage &ABitmap, float AScale)
{
    return !ABitmap.isNull() && ABitmap.width() > AScale * 1000 && ABitmap.width() > ABitmap.height();
}

// Converts centimetres to pixels with dpi / 2.54. At 1200 dpi a margin of 1 cm is 472.44 pixels;
// on a sheet 10000 wide the edges fall at 472 and 9528. QRect counts its corner points as inside,
// so the final adjustment takes one pixel off to give a width of 9056, not 9057.
QRect TBrimPrinter::PrintableArea(const TPrintOption &AOption, QSize APagePixels, int ADpi)
{
    const double c = ADpi / 2.54;
    const int left = static_cast<int>(std::lround(c * AOption.FMarginLeft));
    const int top = static_cast<int>(std::lround(c * AOption.FMarginTop));
    const int right = static_cast<int>(std::lround(APagePixels.width() - c * AOption.FMarginRight));
    const int bottom = static_cast<int>(std::lround(APagePixels.height() - c * AOption.FMarginBottom));
    return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(0, 0, -1, -1);
}

QRect TBrimPrinter::TargetRect(const TPrintOption &AOption, const QRect &AArea, QSize APicture)
{
    if (APicture.width() <= 0 || APicture.height() <= 0)
        return QRect();
    // Fitting one page on its own is the job scale of a list holding just that picture.
    return TargetRect(AOption, AArea, APicture, JobScale(AArea, {APicture}));
}

// Turns the picture and not the sheet, which is why SheetOrientation answers portrait under auto
// rotation. A picture of 2000 x 800 becomes 800 x 2000; one of 900 x 500 stays as it is, because
// it is not wider than 1000.
QImage TBrimPrinter::SheetPicture(const TPrintOption &AOption, const QImage &APicture)
{
    if (AOption.FAutoRotate && GetOrientationByBitmap(APicture, 1))
        return APicture.transformed(QTransform().rotate(90));
    return APicture;
}

// Repeats the test of SheetPicture on the size alone, sparing the cost of turning the image. The
// two conditions must stay the same, or the job scale would be computed for sizes that are not the
// ones drawn.
QSize TBrimPrinter::SheetPictureSize(const TPrintOption &AOption, QSize APicture)
{
    const bool turned = AOption.FAutoRotate && APicture.width() > 1000 && APicture.width() > APicture.height();
    return turned ? APicture.transposed() : APicture;
}

// Each picture's fit is the smaller of its width and height ratios, and the smallest fit wins. In
// an area of 9000 x 13000 a picture of 750 x 1000 allows 12 and one of 750 x 2000 allows 6.5, so
// both print at 6.5. Empty sizes are skipped.
double TBrimPrinter::JobScale(const QRect &AArea, const QList<QSize> &APictures)
{
    double scale = 0;
    for (const QSize &picture : APictures) {
        if (picture.width() <= 0 || picture.height() <= 0)
            continue;
        const double fit = std::min(double(AArea.width()) / picture.width(), double(AArea.height()) / picture.height());
        scale = scale > 0 ? std::min(scale, fit) : fit;
    }
    return scale;
}

QRect TBrimPrinter::TargetRect(const TPrintOption &AOption, const QRect &AArea, QSize APicture, double AScale)
{
    // Edges are kept as numbers (right and bottom exclusive) so that the
    // picture lies exactly between the area's edges.
    const double aw = AArea.width(), ah = AArea.height();
    const double bw = APicture.width(), bh = APicture.height();
    // Written as a negation so that a scale that is not a number is refused along with zero and
    // negative ones.
    if (bw <= 0 || bh <= 0 || !(AScale > 0))
        return QRect();
    const double z = AOption.FZoomScale / 100.0;
    const double s = AScale;
    double left, top, right, bottom;
    if (AOption.FPositionCenter) {
        // Half of the unused space goes on each side: in an area 9000 wide, a picture of 750 at
        // scale 12 and 50 % zoom covers 4500, so dx is 2250. Above 100 % dx can turn negative, and
        // the target then reaches past the area on both sides.
        const double dx = (aw - bw * s * z) / 2, dy = (ah - bh * s * z) / 2;
        left = AArea.left() + dx;
        top = AArea.top() + dy;
        right = AArea.left() + aw - dx;
        bottom = AArea.top() + ah - dy;
    } else {
        left = AArea.left();
        top = AArea.top();
        right = left + bw * s * z;
        bottom = top + bh * s * z;
    }
    // The edges are rounded, not the size: 472.4 to 1000.6 becomes 472 to 1001, a width of 529.
    // Rounding the width of 528.2 by itself would end one pixel short.
    const int l = static_cast<int>(std::lround(left)), t = static_cast<int>(std::lround(top));
    return QRect(l, t, static_cast<int>(std::lround(right)) - l, static_cast<int>(std::lround(bottom)) - t);
}

// Tests margins before zoom and answers the first reason found. Negative margins are refused even
// though they would leave room, because the area would reach beyond the sheet.
QString TBrimPrinter::CheckPrintOption(const TPrintOption &AOption, QSize APagePixels, int ADpi)
{
    const QRect area = PrintableArea(AOption, APagePixels, ADpi);
    if (AOption.FMarginLeft < 0 || AOption.FMarginTop < 0 || AOption.FMarginRight < 0 || AOption.FMarginBottom < 0 ||
        area.width() <= 0 || area.height() <= 0)
        return PrintText(msgPrintNoPrintableArea, "The margins leave no room to print on this paper.");
    if (AOption.FZoomScale <= 0)
        return PrintText(msgPrintZoomTooSmall, "The zoom must be greater than 0 %.");
    return QString();
}

void TBrimPrinter::ShowPrintForm()
{
    IBrimPrintDevice *device = Device();
    // Refused before FPageBefore is overwritten, since a running job may still read it for its
    // page list.
    if (device->IsPrinting()) {
        ProjectUI()->Ok(PrintText(msgPrintCurrentPrinting, "Printing now. Please try again after printing is done."),
                        QString());
        return;
    }
    FPageBefore = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    // The dialog's picture may show another page in the editor for a moment.
    struct TOpenPageBack
    {
        TBrimPrinter *P;
        // Runs on every way out, including a cancelled dialog, an invalid printer and an
        // exception.
        ~TOpenPageBack() { P->RestoreOpenPage(); }
    } openPageBack{this};
    try {
        if (!device->IsValid()) {
            ProjectUI()->Ok(PrintText(msgPrintCannotGetPrinterInfo,
                                      "Brimlake cannot print. Please check whether the printer is turned on or connected."),
                            QString());
            return;
        }
        bool ok = false;
        {
            // The block destroys the dialog before DoPrint puts up its overlay.
            TPrintForm form(FPageWorker, FPrintOption.get(), device, FOwner);
            FunctionModules()->AddModalForm(&form);
            form.SetContents(FContents);
            if (OnFormCreated)
                OnFormCreated(&form);
            ok = form.exec() == 1;
        }
        if (ok) {
            // The page open when the print was asked for, not the one the
            // dialog's pictures left in the editor.
            FKeepPageBefore = true;
            struct TKeepEnd
            {
                bool &Flag;
                // Resets the flag even when DoPrint raises, so a later direct call to DoPrint
                // notes the open page afresh.
                ~TKeepEnd() { Flag = false; }
            } keepEnd{FKeepPageBefore};
            DoPrint();
        }
    } catch (const EPrintSpoolerError &) {
        ProjectUI()->Ok(PrintText(msgPrintSpoolerServiceError, "Please start printing service first and then print."),
                        QString());
    } catch (const EIngoreInfoError &e) {
        ProjectUI()->Ok(e.Message(), QString());
    } catch (const EBrimError &e) {
        ProjectUI()->SubmitErrorReport(QStringLiteral("print"), e.Message());
        ProjectUI()->Ok(PrintText(msgPrintError, "If printing failed, please contact us."), QString());
    } catch (const std::exception &e) {
        ProjectUI()->SubmitErrorReport(QStringLiteral("print"), QString::fromUtf8(e.what()));
        ProjectUI()->Ok(PrintText(msgPrintError, "If printing failed, please contact us."), QString());
    }
}

void TBrimPrinter::UpdateOverlay(const QString &ATitle, const QString &AInfo)
{
    if (FFullScreenAlert)
        FFullScreenAlert->SetPrompt(ATitle, AInfo);
}

// Does nothing when the right page is already open. The project display is tried first; if none is
// set, or the page is still not the current one afterwards, the worker loads it directly.
void TBrimPrinter::RestoreOpenPage()
{
    if (!FPageWorker || !FPageBefore || FPageWorker->CurrentPage() == FPageBefore)
        return;
    FPageWorker->SavePageComsData(false);
    if (FDisplay)
        FDisplay->OpenPage(FPageBefore);
    if (FPageWorker->CurrentPage() != FPageBefore)
        FPageWorker->LoadPage(FPageBefore, false, true);
}

// Checks the options, works out the area and, if wanted, a common scale, and only then begins the
// document. A refusal by CheckPrintOption therefore comes before any overlay or print job exists.
// Failures are raised to the caller.
void TBrimPrinter::DoPrint()
{
    IBrimPrintDevice *device = Device();
    TPrintOption &o = *FPrintOption;
    o.FCopies = std::max(1, o.FCopies);
    // Must precede PageSizePixels below, which swaps width and height for landscape.
    device->SetOrientation(SheetOrientation(o));
    if (o.FPrintType == PtMultiPage)
        throw ETalvikError(QStringLiteral("not support!"));
    // The total counts exactly the sheets one copy uses.
    if (!FKeepPageBefore)
        FPageBefore = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    // Pages times copies: five pages in three copies give 15. Pages that later fail are included,
    // just as FCurrentNumber counts them.
    FTotalPageNumbers = static_cast<int>(PrintPagesOf(FContents, o.FPrintType, FPageBefore).size()) * o.FCopies;
    FCurrentNumber = 0;
    FFailedPages.clear();
    const int dpi = device->SetResolution(1200);
    const QSize sheet = device->PageSizePixels();
    const QString refused = CheckPrintOption(o, sheet, dpi);
    if (!refused.isEmpty())
        throw EIngoreInfoError(refused);
    FArea = PrintableArea(o, sheet, dpi);

    QWidget *owner = FOwner ? FOwner.data() : QApplication::activeWindow();
    if (owner) {
        FFullScreenAlert = new TFullScreenAlertWindow(owner);
        FFullScreenAlert->SetPrompt(PrintText(msgPrintPromptPrepare, "Preparing to print..."), QString());
        // Lets the overlay appear before the slow work starts, while user input is held back so
        // that a click cannot start something else in between.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    struct TOverlayEnd
    {
        TBrimPrinter *P;
        // Removes the overlay and reopens the earlier page on success, cancellation and failure
        // alike.
        ~TOverlayEnd()
        {
            if (P->FFullScreenAlert)
                delete P->FFullScreenAlert.data();
            P->RestoreOpenPage();
        }
    } overlayEnd{this};

    // One scale for the job: the pictures are made (and cached) first.
    FJobScale = 0;
    // With fit to page the scale stays 0, which tells PrintPage to fit each picture on its own.
    if (!o.FFitToPage) {
        QList<QSize> sizes;
        for (TBrimPage *page : PrintPagesOf(FContents, o.FPrintType, FPageBefore)) {
            const QImage picture = PagePicture(page);
            // The size after turning is what counts, since that is how the picture will lie on the
            // sheet.
            if (!picture.isNull())
                sizes << SheetPictureSize(o, picture.size());
        }
        FJobScale = JobScale(FArea, sizes);
    }

    bool begun = false;
    try {
        device->SetDocumentName(FDocumentName);
        begun = device->BeginDoc();
        if (!begun)
            return; // no file chosen
        for (int copy = 0; copy < o.FCopies; ++copy)
            PrintCopy();
        (FCacheManager ? FCacheManager : CacheManager())->Save();
        device->EndDoc();
    } catch (...) {
        FPageNumber = 0;
        FCurrentNumber = 0;
        // A document that was never begun is not aborted, unless the device reports printing all
        // the same.
        if (begun || device->IsPrinting())
            device->Abort();
        if (device->IsPrinting())
            device->EndDoc();
        throw;
    }
    if (!FFailedPages.isEmpty()) {
        QStringList unique = FFailedPages;
        // Every copy adds its failed titles again, so two copies would name each page twice.
        // Different pages that share a title are also merged into one entry.
        unique.removeDuplicates();
        ProjectUI()->Ok(FillExportText(PrintText(msgPrintPagesNotDrawn, "These pages could not be drawn: %s"),
                                       {unique.join(QStringLiteral(", "))}),
                        QString());
    }
}

// Builds the page list anew for each copy, with the same arguments as the total in DoPrint, so
// that both follow the same pages.
void TBrimPrinter::PrintCopy()
{
    for (TBrimPage *page : PrintPagesOf(FContents, FPrintOption->FPrintType, FPageBefore))
        PrintPage(page);
}

// Describes the wanted picture in a cache query and lets the manager find it; a null manager means
// the process-wide one. The frame and content-only settings are opposites, so AFrame switches
// both.
QImage PrintPagePicture(TBrimCacheManager *AManager, TBrimPage *APage, float AImageScale, bool AFrame, bool *AFound)
{
    TBrimPageCacheQueryParameter query(APage);
    query.FTransparent = false;
    query.FOnlyContent = !AFrame;
    if (AFrame) {
        // The same phone as Export to images, not the editor's outline.
        query.FShellOS = SoIOS;
        query.FShellDrawMode = SmNormal;
    }
    query.FScale = AImageScale;
    query.FIncludeBorder = false;
    query.FIncludeOverBoundsCom = false;
    query.FIncludeOverBoundsCommentCom = false;
    query.FIncludeComment = true;
    query.FIncludeComData = false;
    query.FIsEffectiveArea = true;
    std::unique_ptr<TBrimPageCache> cache = (AManager ? AManager : CacheManager())->FindPageCache(&query, true);
    // Set before the bitmap is read. If reading it raises, PagePicture returns an empty image with
    // AFound true, and the page gets a blank sheet instead of being listed as failed.
    if (AFound)
        *AFound = cache != nullptr;
    return cache ? cache->GetSnapBitmap() : QImage();
}

QImage TBrimPrinter::PagePicture(TBrimPage *APage, bool *AFound)
{
    // Preset to false so that an exception during the cache lookup counts as not found. The
    // exception is logged and swallowed here, letting the remaining pages print.
    if (AFound)
        *AFound = false;
    try {
        return PrintPagePicture(FCacheManager, APage, FPrintOption->FImageScale, FPrintOption->FIncludeDeviceFrame,
                                AFound);
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("TBrimPrinter.PrintPage: ") + QString::fromUtf8(e.what()));
        return QImage();
    }
}

void TBrimPrinter::PrintPage(TBrimPage *APage)
{
    IBrimPrintDevice *device = Device();
    // Counts the page before its picture is fetched, so the progress text moves on for pages that
    // fail as well.
    ++FCurrentNumber;
    UpdateOverlay(FillExportText(PrintText(msgPrintPromptPageCount, "Total: %s pages"),
                                 {QString::number(FTotalPageNumbers)}),
                  FillExportText(PrintText(msgPrintPromptPageProgress, "Printing the %sth page..."),
                                 {QString::number(FCurrentNumber)}));
    bool found = false;
    QImage bitmap = PagePicture(APage, &found);
    if (!found) {
        // No picture could be made: no sheet; the user learns which page
        // is missing once the print is done.
        FFailedPages << APage->Title();
        return;
    }
    if (FPageNumber > 0)
        device->NewPage();
    // Advances only for pages that get a sheet, unlike FCurrentNumber.
    ++FPageNumber;
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return; // a picture that cannot be read leaves its sheet empty
    bitmap = SheetPicture(*FPrintOption, bitmap);
    // The size is read after turning, so it matches the sizes the job scale was computed from.
    // FArea is passed on as the clip because the target may be larger than it.
    const QRect target = FJobScale > 0 ? TargetRect(*FPrintOption, FArea, bitmap.size(), FJobScale)
                                       : TargetRect(*FPrintOption, FArea, bitmap.size());
    device->DrawImage(target, bitmap, FArea);
}
