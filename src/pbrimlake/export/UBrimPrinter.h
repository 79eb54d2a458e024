#pragma once
// Printing of pages: each page's picture from the page image cache on a sheet
// of its own, fitted between margins given in centimetres, optionally turned,
// zoomed and centred, at 1200 dots per inch.
//
// The printer is reached through IBrimPrintDevice; the process-wide one runs
// on Qt PrintSupport, and its printer list ends with a "PDF file" entry that
// asks for a file, so that printing works where no printer is installed.
#include "pcommon/pages/UBrimPageNode.h"

#include <QImage>
#include <QList>
#include <QPageSize>
#include "libs/vxlib/kit/UPromptWindows.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QWidget;
class TBrimCacheManager;
class TBrimPageWorker;
class IProjectDisplay;

enum TPrintType { PtProject, PtCurrentPage, PtMultiPage };

// A paper by its code (the classic paper numbers kept as identifiers).
class TPrintPaperSize
{
public:
    TPrintPaperSize(int APaperSize, const QString &AName) : FPaperSize(APaperSize), FName(AName) {}
    std::unique_ptr<TPrintPaperSize> Clone() const { return std::make_unique<TPrintPaperSize>(FPaperSize, FName); }
    // The paper for Qt; A4 for an unknown code.
    QPageSize PageSize() const;

    int FPaperSize;
    QString FName;
};

// The papers of the print dialog, in its order (A4 second).
std::vector<std::unique_ptr<TPrintPaperSize>> CreatePrintPaperSizeList();

class TPrintOption
{
public:
    TPrintPaperSize *FPrintPaperSize = nullptr; // not owned
    int FCopies = 1;
    bool FAutoRotate = true;
    bool FPositionCenter = true;
    int FOrientation = 0; // 0 portrait, 1 landscape
    float FMarginLeft = 1.0f;
    float FMarginTop = 1.0f;
    float FMarginRight = 1.0f;
    float FMarginBottom = 1.0f;
    TPrintType FPrintType = PtProject;
    int FZoomScale = 100;
    float FImageScale = 1.0f;
    // Each page fitted to the sheet on its own; otherwise one scale for the
    // whole job, the one that fits its largest page.
    bool FFitToPage = true;
    // The page with its device frame (as Export to images draws it) instead
    // of the page's content alone.
    bool FIncludeDeviceFrame = false;
};

// The print system could not take the job (the spooler of other systems).
class EPrintSpoolerError : public std::runtime_error
{
public:
    EPrintSpoolerError() : std::runtime_error("the print system cannot be reached") {}
};

// What printing needs of a printer.
class IBrimPrintDevice
{
public:
    virtual ~IBrimPrintDevice() = default;
    // Installed printers by name, then the PDF file entry.
    virtual QStringList PrinterNames() = 0;
    virtual QString ActivePrinter() = 0;
    virtual void SetActivePrinter(const QString &AName) = 0;
    // False when the active printer's information cannot be read.
    virtual bool IsValid() = 0;
    virtual bool IsPrinting() = 0;
    virtual int Orientation() = 0;
    virtual void SetOrientation(int AOrientation) = 0;
    virtual void SetPaper(const TPrintPaperSize &APaper) = 0;
    // Selects the resolution and answers the one in effect.
    virtual int SetResolution(int ADpi) = 0;
    // The whole sheet in device pixels at the resolution in effect.
    virtual QSize PageSizePixels() = 0;
    // The name of what is printed (the project's); a file printer proposes it.
    virtual void SetDocumentName(const QString &AName) { Q_UNUSED(AName) }
    // False when the user cancelled (no file chosen); raises
    // EPrintSpoolerError when the print system cannot take the job.
    virtual bool BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;
    // Drawing on the current sheet: a picture into a target, cut to the
    // printable area.
    virtual void DrawImage(const QRect &ATarget, const QImage &AImage, const QRect &AClip) = 0;
};

// The name of the entry that prints into a PDF file.
QString PdfPrinterName();

// The printer on Qt PrintSupport.
class TQtPrintDevice : public IBrimPrintDevice
{
public:
    TQtPrintDevice();
    ~TQtPrintDevice() override;

    QStringList PrinterNames() override;
    QString ActivePrinter() override;
    void SetActivePrinter(const QString &AName) override;
    bool IsValid() override;
    bool IsPrinting() override;
    int Orientation() override;
    void SetOrientation(int AOrientation) override;
    void SetPaper(const TPrintPaperSize &APaper) override;
    int SetResolution(int ADpi) override;
    QSize PageSizePixels() override;
    void SetDocumentName(const QString &AName) override { FDocumentName = AName; }
    bool BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    void DrawImage(const QRect &ATarget, const QImage &AImage, const QRect &AClip) override;

    // Asks for the PDF file when that entry prints; empty cancels. The
    // default shows the save dialog with ProposedPdfFileName.
    std::function<QString()> AskPdfFileName;
    // The document's name as a PDF file in the Documents folder.
    QString ProposedPdfFileName() const;
    // The file of the last PDF print.
    QString PdfFileName() const { return FPdfFileName; }

private:
    struct TState;
    std::unique_ptr<TState> F;
    QString FPdfFileName;
    QString FDocumentName;
};

// The process-wide printer (a Qt one unless replaced); null restores it.
IBrimPrintDevice *PrintDevice();
void SetPrintDevice(std::shared_ptr<IBrimPrintDevice> ADevice);

class TBrimPrinter
{
public:
    explicit TBrimPrinter(TBrimPageWorker *APageWorker);
    virtual ~TBrimPrinter();
    TBrimPrinter(const TBrimPrinter &) = delete;
    TBrimPrinter &operator=(const TBrimPrinter &) = delete;

    // The whole request: the dialog, then printing when it closes with OK.
    virtual void ShowPrintForm();
    // Prints with the current options; raises on failure.
    virtual void DoPrint();
    bool IsPrinting() const;
    // Landscape when the picture is wider than AScale * 1000 pixels and
    // wider than high.
    static bool GetOrientationByBitmap(const QImage &ABitmap, float AScale);
    // Why these options cannot print on a sheet of this size; empty when they can.
    static QString CheckPrintOption(const TPrintOption &AOption, QSize APagePixels, int ADpi);
    // The printable area of a sheet (device pixels) between the margins.
    static QRect PrintableArea(const TPrintOption &AOption, QSize APagePixels, int ADpi);
    // Where a picture goes in the printable area (before it is cut to it),
    // fitted to the area; with AScale (device pixels per picture pixel, before
    // the zoom) at that scale.
    static QRect TargetRect(const TPrintOption &AOption, const QRect &AArea, QSize APicture);
    static QRect TargetRect(const TPrintOption &AOption, const QRect &AArea, QSize APicture, double AScale);
    // The picture as it goes on the sheet: turned when auto rotation turns it.
    static QImage SheetPicture(const TPrintOption &AOption, const QImage &APicture);
    static QSize SheetPictureSize(const TPrintOption &AOption, QSize APicture);
    // The scale of a job whose pages have these pictures (as they go on the
    // sheet): the largest one fits the area. 0 without pictures.
    static double JobScale(const QRect &AArea, const QList<QSize> &APictures);
    // The orientation the sheets are printed in: portrait when the pictures
    // are turned instead.
    static int SheetOrientation(const TPrintOption &AOption) { return AOption.FAutoRotate ? 0 : AOption.FOrientation; }

    TPrintOption *PrintOption() const { return FPrintOption.get(); }
    void SetContents(const QList<TBrimAbstractNode *> &AContents) { FContents = AContents; }
    const QList<TBrimAbstractNode *> &Contents() const { return FContents; }
    int PageNumber() const { return FPageNumber; }
    int TotalPageNumbers() const { return FTotalPageNumbers; }
    int CurrentNumber() const { return FCurrentNumber; }
    // Titles of the pages whose picture could not be made in the last print.
    const QStringList &FailedPages() const { return FFailedPages; }

    void SetCacheManager(TBrimCacheManager *AManager) { FCacheManager = AManager; }
    // The tree that opens the page shown before the print again.
    void SetProjectDisplay(IProjectDisplay *ADisplay) { FDisplay = ADisplay; }
    // The window the overlay covers.
    void SetOwner(QWidget *AOwner) { FOwner = AOwner; }
    // The printer used (the process-wide one unless set).
    void SetDevice(IBrimPrintDevice *ADevice) { FDevice = ADevice; }
    IBrimPrintDevice *Device() const;
    // The name of what is printed; a PDF file is proposed under it.
    void SetDocumentName(const QString &AName) { FDocumentName = AName; }
    // Called with the dialog before it is shown (modal-form bookkeeping, tests).
    std::function<void(QWidget *)> OnFormCreated;

private:
    void PrintCopy();
    void PrintNode(TBrimAbstractNode *ANode);
    void PrintPage(TBrimPage *APage);
    QImage PagePicture(TBrimPage *APage, bool *AFound = nullptr);
    void UpdateOverlay(const QString &ATitle, const QString &AInfo);
    void RestoreOpenPage();

    std::unique_ptr<TPrintOption> FPrintOption;
    int FPageNumber = 0;
    TBrimPageWorker *FPageWorker;
    QList<TBrimAbstractNode *> FContents;
    int FTotalPageNumbers = 0;
    int FCurrentNumber = 0;
    QPointer<TFullScreenAlertWindow> FFullScreenAlert;
    QRect FArea;
    double FJobScale = 0; // 0: each page fitted on its own
    QStringList FFailedPages;
    TBrimCacheManager *FCacheManager = nullptr;
    IProjectDisplay *FDisplay = nullptr;
    QPointer<QWidget> FOwner;
    IBrimPrintDevice *FDevice = nullptr;
    TBrimPage *FPageBefore = nullptr;
    bool FKeepPageBefore = false; // printing from the dialog: the page open when it was asked for
    QString FDocumentName;
};

// The picture a page prints with, at the image quality: the page's content,
// or with AFrame the page in the device frame Export to images draws.
// AFound (when given) learns whether the cache answered at all: a page it
// has no entry for uses no sheet.
QImage PrintPagePicture(TBrimCacheManager *AManager, TBrimPage *APage, float AImageScale, bool AFrame,
                        bool *AFound = nullptr);

// The pages one copy prints, in order: pre-order below the root of the
// contents' project, or the page open in the editor (else the first page of
// the contents).
QList<TBrimPage *> PrintPagesOf(const QList<TBrimAbstractNode *> &AContents, TPrintType AType,
                                TBrimPage *ACurrentPage);
