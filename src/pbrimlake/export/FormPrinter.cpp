/*
 * Runs the print dialog: it collects the settings in the caller's TPrintOption and shows a live
 * preview of the first page on its sheet. SetContents supplies the nodes, RefreshContents turns
 * their pages into pictures, and the preview reads the same bitmap, size list and options through
 * pointers, so a change mostly needs just a repaint. Number fields write to the options as they
 * are typed in. TryAccept has the printer code check the options, stores them and closes with
 * mrOk; the printing itself is not started here. The constructor sets FLoading while it fills the
 * controls, so that several handlers stay quiet.
 */
#include "pbrimlake/export/FormPrinter.h"

#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/export/UExportUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikLogger.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The English text stands in whenever the message table holds no text for the ID, so a label is
// not left blank by a missing translation.
QString PrintFormText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// One decimal and a dot, whatever the system locale: 2 becomes "2.0". The fields and the text put
// back by OnMarginChanged share this format.
QString PrintFormFloat(double AValue) { return QString::number(AValue, 'f', 1); }

// Radio buttons of one group: exactly the given one is chosen.
void PrintFormChoose(std::initializer_list<TVxRadioButton *> AGroup, TVxRadioButton *AOn)
{
    // Setting every button explicitly matters because the radio buttons here have auto-exclusion
    // off; nothing else would clear the others. Handlers on toggled run from inside this loop, so
    // they can see the group half changed.
    for (TVxRadioButton *r : AGroup)
        r->setChecked(r == AOn);
}

} // namespace

// ---------------------------------------------------------------- number field

TPrintNumberEdit::TPrintNumberEdit(QWidget *AParent) : QDoubleSpinBox(AParent)
{
    // The C locale makes the dot the decimal sign, which is the one validate() lets through; a
    // system locale with a decimal comma would otherwise format values that validate() rejects.
    setLocale(QLocale::c());
    setDecimals(1);
    setKeyboardTracking(true);
}

// Decides on each keystroke whether the text may stay. For a maximum of 10, "9.5" is accepted,
// "12" and "1.2.3" are refused, and "" or a lone "." is Intermediate, so the user can go on
// typing. A minus sign is not in the allowed set, so no negative number can be entered.
QValidator::State TPrintNumberEdit::validate(QString &AText, int &) const
{
    static const QString allowed = QStringLiteral(".0123456789");
    for (QChar c : AText)
        if (!allowed.contains(c))
            return QValidator::Invalid;
    if (AText.isEmpty())
        return QValidator::Intermediate;
    bool ok = false;
    const double v = QLocale::c().toDouble(AText, &ok);
    if (!ok)
        return AText.count(u'.') <= 1 ? QValidator::Intermediate : QValidator::Invalid;
    return v > maximum() ? QValidator::Invalid : QValidator::Acceptable;
}

// Empty or unreadable text counts as 0, the same value OnMarginChanged gives an empty margin
// field.
double TPrintNumberEdit::valueFromText(const QString &AText) const
{
    bool ok = false;
    const double v = QLocale::c().toDouble(AText, &ok);
    return ok ? v : 0;
}

QString TPrintNumberEdit::textFromValue(double AValue) const { return PrintFormFloat(AValue); }

// ---------------------------------------------------------------- preview

TPrintPreview::TPrintPreview(TPrintOption *AOption, IBrimPrintDevice *ADevice, QWidget *AParent)
    : QWidget(AParent), FPrintOption(AOption), FDevice(ADevice)
{
    setObjectName(QStringLiteral("PrintPreview"));
}

// Returns the sheet at the origin, in device pixels at the requested 1200 dpi. AreaUnits and
// PictureUnits answer in the same units, and paintEvent scales them all down together.
QRectF TPrintPreview::SheetUnits() const
{
    // The resolution has to be set before the page size is asked for, since that size is counted
    // in pixels.
    FDevice->SetResolution(1200);
    QSizeF page = FDevice->PageSizePixels();
    // The device answers in its own orientation; the sheet is printed in the
    // orientation the print sets (portrait when pictures are turned instead).
    const bool deviceLandscape = page.width() > page.height();
    // Swaps the sides only if the two orientations differ. A device page of 10000 x 14000 is not
    // landscape; with a sheet orientation of 1 it becomes 14000 x 10000, with 0 it stays as it is.
    if ((TBrimPrinter::SheetOrientation(*FPrintOption) == 1) != deviceLandscape)
        page.transpose();
    return QRectF(QPointF(0, 0), page);
}

// The part of the sheet inside the margins, computed by the same TBrimPrinter function the print
// code offers, so the preview does not keep margin arithmetic of its own. Margins that leave no
// width or height give an empty rectangle, and the callers then draw no picture.
QRectF TPrintPreview::AreaUnits() const
{
    const QRectF sheet = SheetUnits();
    const int dpi = FDevice->SetResolution(1200);
    const QRect area = TBrimPrinter::PrintableArea(*FPrintOption, sheet.size().toSize(), dpi);
    return area.width() > 0 && area.height() > 0 ? QRectF(area) : QRectF();
}

// Works out where the shown picture lands on the sheet. Empty when there is no printable area or
// no bitmap; the bitmap test comes first, so FSizes is not touched once the bitmap pointer has
// been cleared.
QRectF TPrintPreview::PictureUnits() const
{
    const QRectF area = AreaUnits();
    if (area.isEmpty() || !FBitmap || FBitmap->isNull())
        return QRectF();
    const QRect printable = area.toRect();
    const QSize picture = TBrimPrinter::SheetPictureSize(*FPrintOption, FBitmap->size());
    // Without fit-to-page one scale serves the whole job, so the sizes of all its pages go into
    // JobScale, not just the shown one. With fit-to-page each page has its own scale, and the
    // shown picture alone decides it.
    QList<QSize> sizes;
    if (FSizes && !FPrintOption->FFitToPage)
        for (const QSize &s : *FSizes)
            sizes << TBrimPrinter::SheetPictureSize(*FPrintOption, s);
    sizes << picture;
    const double scale = FPrintOption->FFitToPage ? TBrimPrinter::JobScale(printable, {picture})
                                                  : TBrimPrinter::JobScale(printable, sizes);
    return QRectF(TBrimPrinter::TargetRect(*FPrintOption, printable, picture, scale));
}

QRectF TPrintPreview::SheetOnControl() const
{
    const QRectF sheet = SheetUnits();
    if (sheet.isEmpty())
        return QRectF();
    // The paper's own shape, as large as the control holds it.
    const double room = 8;
    // The smaller ratio wins, so the whole sheet fits with 8 pixels of room on each side. A 10000
    // x 14000 sheet in a 400 x 600 control gives min(0.0384, 0.0417) = 0.0384, thus 384 x 537.6
    // pixels, placed at left 8 and top 31.2.
    const double k = std::min((width() - 2 * room) / sheet.width(), (height() - 2 * room) / sheet.height());
    // A control no more than 16 pixels wide or high leaves no room and makes k zero or negative.
    // The negated test would also catch a NaN.
    if (!(k > 0))
        return QRectF();
    const QSizeF size = sheet.size() * k;
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

// Paints from back to front: grey ground, white sheet, dashed printable area, picture. It stops at
// the first part that has no size, so a sheet without contents still shows its margins.
void TPrintPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0xFFE5E5E5));
    const QRectF sheetUnits = SheetUnits();
    const QRectF onSheet = SheetOnControl();
    if (onSheet.isEmpty())
        return;
    // Pixels on the control per device unit. SheetOnControl keeps the sheet's proportions, so the
    // width alone gives the factor for both directions. With k = 0.0384 and the sheet at left 8, a
    // unit position of x = 1000 lands at 46.4.
    const double k = onSheet.width() / sheetUnits.width();
    auto onControl = [&](const QRectF &r) {
        return QRectF(onSheet.left() + r.left() * k, onSheet.top() + r.top() * k, r.width() * k, r.height() * k);
    };
    const QRectF sheet = PixelAlignRect(onSheet.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(QColor::fromRgba(0xFF393939), 1));
    p.setBrush(QColor::fromRgba(0xFFFFFFFF));
    p.drawRect(sheet);
    const QRectF area = AreaUnits();
    if (area.isEmpty())
        return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0xFFB9B9B9), 1, Qt::DashLine));
    p.drawRect(PixelAlignRect(onControl(area).adjusted(-1, -1, 1, 1)));
    const QRectF picture = PictureUnits();
    if (picture.isEmpty() || !FBitmap)
        return;
    p.save();
    // A picture larger than the printable area is cut off at the margins. The save and restore
    // around it keep the clip from reaching later drawing.
    p.setClipRect(onControl(area));
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setOpacity(1);
    // The picture as it goes on the sheet: turned when the print turns it.
    p.drawImage(onControl(picture), TBrimPrinter::SheetPicture(*FPrintOption, *FBitmap));
    p.restore();
}

// ---------------------------------------------------------------- dialog

TPrintForm::TPrintForm(TBrimPageWorker *APageWorker, TPrintOption *APrintOption, IBrimPrintDevice *ADevice,
                       QWidget *AParent)
    : TFrm_Dialog(AParent), FPrintOption(APrintOption), FPageWorker(APageWorker),
      FDevice(ADevice ? ADevice : PrintDevice()), FOpenPage(APageWorker ? APageWorker->CurrentPage() : nullptr)
{
    // The order of steps counts here: the paper list must exist before it is read, the controls
    // before they are filled, and the stored settings come last so that they override the defaults
    // set in BuildControls. The contents are not known yet; SetContents brings them afterwards.
    setObjectName(QStringLiteral("PrintForm"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetTitle(PrintFormText(msgPrint, "Print"));
    SetFormSize(785, 550);
    FPaperSizeList = CreatePrintPaperSizeList();
    // While this is set, the handlers for printer, paper, scope and margins return at once.
    // Filling the controls then neither draws page pictures nor writes back to the device, and the
    // code below sets the option fields itself where they are needed.
    FLoading = true;
    BuildControls();

    cmb_Printer->addItems(FDevice->PrinterNames());
    const int active = cmb_Printer->findText(FDevice->ActivePrinter());
    // If the device's active printer is not in the list, the last entry is shown. With no printers
    // at all the index becomes -1, which means no selection.
    cmb_Printer->setCurrentIndex(active >= 0 ? active : cmb_Printer->count() - 1);
    FPrintOption->FOrientation = FDevice->Orientation();
    for (const auto &paper : FPaperSizeList)
        cmb_PaperSize->addItem(paper->FName);
    cmb_PaperSize->setCurrentIndex(1); // A4
    // The combo box handler is silent during loading, so the paper is put in the options by hand.
    // The option gets a raw pointer into FPaperSizeList, which needs at least two entries here.
    FPrintOption->FPrintPaperSize = FPaperSizeList.at(1).get();
    ApplyPaper();
    PrintFormChoose({Rad_Scope_Project, Rad_Scope_Page},
                    FPrintOption->FPrintType == PtCurrentPage ? Rad_Scope_Page : Rad_Scope_Project);
    chb_AutoRotate->setChecked(FPrintOption->FAutoRotate);
    // Set explicitly because toggled fires only on a change: if the box already had the right
    // state, OnAutoRotateChange has not run.
    rb_portrait->setEnabled(!FPrintOption->FAutoRotate);
    rb_landscape->setEnabled(!FPrintOption->FAutoRotate);
    LoadStoredSettings();
    FLoading = false;
    RepaintPreview();
}

// The preview is a child widget, destroyed by the QWidget base class only after this dialog's
// members, FBitmap among them, are gone. Clearing its pointer first keeps it from reaching a dead
// image. The options belong to the caller and may live on, so they must not keep a pointer into
// the paper list either.
TPrintForm::~TPrintForm()
{
    if (FPrintPreview)
        FPrintPreview->SetBitmap(nullptr);
    if (FPrintOption && FPrintOption->FPrintPaperSize) {
        // The paper list goes with the dialog.
        FPrintOption->FPrintPaperSize = nullptr;
    }
}

// Creates the controls and then connects them, so the start values set on the way reach no handler
// of this dialog. In the grid, the last widget of a row advances the counter with row++; a new row
// has to follow the same pattern or two rows will overlap.
void TPrintForm::BuildControls()
{
    auto *outer = new QHBoxLayout(ClientArea());
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(20);
    auto *left = new QGridLayout;
    left->setHorizontalSpacing(10);
    left->setVerticalSpacing(8);
    outer->addLayout(left, 0);
    int row = 0;
    auto label = [this](const QString &AText) {
        auto *l = new QLabel(AText, ClientArea());
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto radio = [this](const QString &AText, const char *AName, const char *AGroup) {
        auto *r = new TVxRadioButton(ClientArea());
        r->setObjectName(QLatin1String(AName));
        r->SetText(AText);
        r->SetGroupName(QLatin1String(AGroup));
        // Qt's auto-exclusion works on all radio buttons with the same parent, and orientation and
        // scope share the client area. Left on, choosing a scope would clear the orientation, so
        // PrintFormChoose keeps each group instead.
        r->setAutoExclusive(false);
        return r;
    };
    auto numberEdit = [this](const char *AName, double AMax) {
        auto *e = new TPrintNumberEdit(ClientArea());
        e->setObjectName(QLatin1String(AName));
        e->setRange(0, AMax);
        e->setSingleStep(0.1);
        e->setValue(1.0);
        return e;
    };

    cmb_Printer = new TVxComboBox(ClientArea());
    cmb_Printer->setObjectName(QStringLiteral("cmb_Printer"));
    left->addWidget(label(PrintFormText(msgPrint, "Print")), row, 0);
    left->addWidget(cmb_Printer, row++, 1, 1, 4);
    cmb_PaperSize = new TVxComboBox(ClientArea());
    cmb_PaperSize->setObjectName(QStringLiteral("cmb_PaperSize"));
    left->addWidget(label(PrintFormText(msgPrintPaperSize, "Paper size")), row, 0);
    left->addWidget(cmb_PaperSize, row++, 1, 1, 4);

    rb_portrait = radio(PrintFormText(msgPortrait, "Portrait"), "rb_portrait", "PrintOrientation");
    rb_landscape = radio(PrintFormText(msgLandscape, "Landscape"), "rb_landscape", "PrintOrientation");
    chb_AutoRotate = new TVxCheckBox(ClientArea());
    chb_AutoRotate->setObjectName(QStringLiteral("chb_AutoRotate"));
    chb_AutoRotate->SetText(PrintFormText(msgPrintAutoRatate, "Auto rotation"));
    left->addWidget(label(PrintFormText(msgOrientation, "Orientation")), row, 0);
    left->addWidget(rb_portrait, row, 1);
    left->addWidget(rb_landscape, row, 2);
    left->addWidget(chb_AutoRotate, row++, 3, 1, 2);

    edt_Top = numberEdit("edt_Top", 10);
    edt_Bottom = numberEdit("edt_Bottom", 10);
    edt_Left = numberEdit("edt_Left", 10);
    edt_Right = numberEdit("edt_Right", 10);
    left->addWidget(label(PrintFormText(msgMargin, "Margin") + QStringLiteral("(cm)")), row, 0);
    left->addWidget(new QLabel(PrintFormText(msgMarginTop, "Top"), ClientArea()), row, 1);
    left->addWidget(edt_Top, row, 2);
    left->addWidget(new QLabel(PrintFormText(msgMarginBottom, "Bottom"), ClientArea()), row, 3);
    left->addWidget(edt_Bottom, row++, 4);
    left->addWidget(new QLabel(PrintFormText(msgMarginLeft, "Left"), ClientArea()), row, 1);
    left->addWidget(edt_Left, row, 2);
    left->addWidget(new QLabel(PrintFormText(msgMarginRight, "Right"), ClientArea()), row, 3);
    left->addWidget(edt_Right, row++, 4);

    SpinBox_Scale = numberEdit("SpinBox_Scale", 1000);
    SpinBox_Scale->setSingleStep(10);
    SpinBox_Scale->setValue(100);
    SpinBox_Scale->setSuffix(QString());
    left->addWidget(label(PrintFormText(msgPrintPrintScaleTitle, "Zoom")), row, 0);
    left->addWidget(SpinBox_Scale, row, 1);
    left->addWidget(new QLabel(QStringLiteral("%"), ClientArea()), row++, 2);

    edt_Copies = new QSpinBox(ClientArea());
    edt_Copies->setObjectName(QStringLiteral("edt_Copies"));
    edt_Copies->setRange(1, 999);
    edt_Copies->setValue(1);
    edt_Copies->setKeyboardTracking(true);
    left->addWidget(label(PrintFormText(msgPrintCopies, "Copies")), row, 0);
    left->addWidget(edt_Copies, row++, 1);

    Rad_Scope_Project = radio(PrintFormText(msgWholeProject, "Whole project"), "Rad_Scope_Project", "PrintScope");
    Rad_Scope_Page = radio(PrintFormText(msgPrintPrintCurrentOpenPage, "Current page"), "Rad_Scope_Page", "PrintScope");
    Lbl_PageCount = new QLabel(ClientArea());
    Lbl_PageCount->setObjectName(QStringLiteral("Lbl_PageCount"));
    left->addWidget(label(PrintFormText(msgScope, "Scope")), row, 0);
    left->addWidget(Rad_Scope_Project, row, 1, 1, 2);
    left->addWidget(Rad_Scope_Page, row, 3);
    left->addWidget(Lbl_PageCount, row++, 4);

    Lay_ImageScale = new QWidget(ClientArea());
    Lay_ImageScale->setObjectName(QStringLiteral("Lay_ImageScale"));
    auto *quality = new QHBoxLayout(Lay_ImageScale);
    quality->setContentsMargins(0, 0, 0, 0);
    quality->addWidget(new QLabel(PrintFormText(msgPrintImageScaleTitle, "Image quality"), Lay_ImageScale));
    RadioBtn_OneScale = radio(QStringLiteral("1x"), "RadioBtn_OneScale", "PrintImageScale");
    RadioBtn_TwoScale = radio(QStringLiteral("2x"), "RadioBtn_TwoScale", "PrintImageScale");
    RadioBtn_ThreeScale = radio(QStringLiteral("3x"), "RadioBtn_ThreeScale", "PrintImageScale");
    for (TVxRadioButton *r : {RadioBtn_OneScale, RadioBtn_TwoScale, RadioBtn_ThreeScale}) {
        // The buttons become children of the row widget, so hiding Lay_ImageScale in SetContents
        // hides them together with their label.
        r->setParent(Lay_ImageScale);
        quality->addWidget(r);
    }
    quality->addStretch(1);
    RadioBtn_TwoScale->setChecked(true);
    left->addWidget(Lay_ImageScale, row++, 0, 1, 5);

    chk_Align = new TVxCheckBox(ClientArea());
    chk_Align->setObjectName(QStringLiteral("chk_Align"));
    chk_Align->SetText(PrintFormText(msgCenter, "Center"));
    chk_Align->setChecked(true);
    left->addWidget(label(PrintFormText(msgPrintLocationTitle, "Position")), row, 0);
    left->addWidget(chk_Align, row++, 1, 1, 2);
    chk_FitToPage = new TVxCheckBox(ClientArea());
    chk_FitToPage->setObjectName(QStringLiteral("chk_FitToPage"));
    chk_FitToPage->SetText(PrintFormText(msgPrintFitToPage, "Fit each page to the sheet"));
    chk_FitToPage->setChecked(FPrintOption->FFitToPage);
    left->addWidget(chk_FitToPage, row++, 1, 1, 4);
    chk_DeviceFrame = new TVxCheckBox(ClientArea());
    chk_DeviceFrame->setObjectName(QStringLiteral("chk_DeviceFrame"));
    chk_DeviceFrame->SetText(PrintFormText(msgExportPictureDeviceFrame, "Device frame"));
    chk_DeviceFrame->setChecked(FPrintOption->FIncludeDeviceFrame);
    chk_DeviceFrame->setVisible(false); // shown for the platforms that have a frame
    left->addWidget(chk_DeviceFrame, row++, 1, 1, 4);
    // An empty row takes the spare height and pushes the buttons to the bottom.
    left->setRowStretch(row++, 1);

    auto *buttons = new QHBoxLayout;
    Btn_OK = new QPushButton(PrintFormText(msgOK, "OK"), ClientArea());
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(PrintFormText(msgCancel, "Cancel"), ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    left->addLayout(buttons, row, 0, 1, 5);

    layout_preview = new QWidget(ClientArea());
    layout_preview->setObjectName(QStringLiteral("layout_preview"));
    layout_preview->setMinimumSize(300, 300);
    auto *host = new QVBoxLayout(layout_preview);
    host->setContentsMargins(0, 0, 0, 0);
    FPrintPreview = new TPrintPreview(FPrintOption, FDevice, layout_preview);
    // The preview gets the addresses of the dialog's own bitmap and size list. RefreshContents
    // changes both in place and needs no further call here, only a repaint.
    FPrintPreview->SetBitmap(&FBitmap);
    FPrintPreview->SetPictureSizes(&FPictureSizes);
    host->addWidget(FPrintPreview);
    outer->addWidget(layout_preview, 1);

    connect(cmb_Printer, &QComboBox::currentTextChanged, this, [this](const QString &AName) {
        if (!FLoading)
            FDevice->SetActivePrinter(AName);
    });
    connect(cmb_PaperSize, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (FLoading || AIndex < 0 || AIndex >= static_cast<int>(FPaperSizeList.size()))
            return;
        FPrintOption->FPrintPaperSize = FPaperSizeList.at(AIndex).get();
        ApplyPaper();
        RepaintPreview();
    });
    connect(rb_portrait, &QAbstractButton::clicked, this, [this] { OnOrientationClick(0); });
    connect(rb_landscape, &QAbstractButton::clicked, this, [this] { OnOrientationClick(1); });
    connect(chb_AutoRotate, &QCheckBox::toggled, this, [this] { OnAutoRotateChange(); });
    connect(chk_Align, &QCheckBox::toggled, this, [this](bool AOn) {
        FPrintOption->FPositionCenter = AOn;
        RepaintPreview();
    });
    connect(chk_FitToPage, &QCheckBox::toggled, this, [this](bool AOn) {
        FPrintOption->FFitToPage = AOn;
        RepaintPreview();
    });
    connect(chk_DeviceFrame, &QCheckBox::toggled, this, [this](bool AOn) {
        FPrintOption->FIncludeDeviceFrame = AOn;
        // The frame is part of the page pictures, so a repaint is not enough and they have to be
        // drawn anew. Before SetContents there is nothing to draw.
        if (!FLoading && !FContents.isEmpty())
            RefreshContents();
    });
    connect(SpinBox_Scale, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        // The field has one decimal but the option holds whole percent, so 99.5 becomes 100.
        FPrintOption->FZoomScale = static_cast<int>(std::lround(AValue));
        RepaintPreview();
    });
    const std::pair<TVxRadioButton *, float> scales[] = {
        {RadioBtn_OneScale, 1.0f}, {RadioBtn_TwoScale, 2.0f}, {RadioBtn_ThreeScale, 3.0f}};
    for (const auto &[button, value] : scales) {
        // Before C++20 a lambda cannot capture a structured binding, so plain copies are captured.
        // The margin loop below does the same.
        const float v = value;
        TVxRadioButton *b = button;
        // The work is split over two signals: clicked restores the one-button rule of the group,
        // and toggled writes the option. That way a button checked from code updates the option as
        // well.
        connect(b, &QAbstractButton::clicked, this, [this, b] {
            PrintFormChoose({RadioBtn_OneScale, RadioBtn_TwoScale, RadioBtn_ThreeScale}, b);
        });
        connect(b, &QAbstractButton::toggled, this, [this, v](bool AOn) {
            if (!AOn)
                return;
            FPrintOption->FImageScale = v;
            RepaintPreview();
        });
    }
    connect(Rad_Scope_Project, &QAbstractButton::clicked, this,
            [this] { PrintFormChoose({Rad_Scope_Project, Rad_Scope_Page}, Rad_Scope_Project); });
    connect(Rad_Scope_Page, &QAbstractButton::clicked, this,
            [this] { PrintFormChoose({Rad_Scope_Project, Rad_Scope_Page}, Rad_Scope_Page); });
    connect(Rad_Scope_Project, &QAbstractButton::toggled, this, [this](bool AOn) {
        // Only the button being switched on acts; the one switched off by the same choice would
        // otherwise draw the pages a second time.
        if (!AOn || FLoading)
            return;
        FPrintOption->FPrintType = PtProject;
        RefreshContents();
    });
    connect(Rad_Scope_Page, &QAbstractButton::toggled, this, [this](bool AOn) {
        if (!AOn || FLoading)
            return;
        FPrintOption->FPrintType = PtCurrentPage;
        RefreshContents();
    });
    // Follows each keystroke. Empty text or 0 leaves FCopies at its last good value, which the
    // editingFinished handler then shows again.
    connect(edt_Copies, &QSpinBox::textChanged, this, [this](const QString &AText) {
        bool ok = false;
        const int v = AText.toInt(&ok);
        if (ok && v >= 1)
            FPrintOption->FCopies = v;
    });
    connect(edt_Copies, &QSpinBox::editingFinished, this, [this] {
        // Text that is no number of copies shows the copies again.
        edt_Copies->setValue(std::max(1, FPrintOption->FCopies));
    });
    // Pairs each field with the option member it edits, so one handler serves all four margins.
    const std::pair<TPrintNumberEdit *, float TPrintOption::*> margins[] = {
        {edt_Top, &TPrintOption::FMarginTop},
        {edt_Bottom, &TPrintOption::FMarginBottom},
        {edt_Left, &TPrintOption::FMarginLeft},
        {edt_Right, &TPrintOption::FMarginRight}};
    for (const auto &[edit, field] : margins) {
        TPrintNumberEdit *e = edit;
        float TPrintOption::*f = field;
        // The field's own text: the spin box says nothing while it is empty.
        connect(e->Editor(), &QLineEdit::textChanged, this,
                [this, e, f](const QString &AText) { OnMarginChanged(e, f, AText); });
        connect(e, &QDoubleSpinBox::editingFinished, this, [e, f, this] {
            if (e->Editor()->text().trimmed().isEmpty())
                return; // an empty field stays empty and counts as 0
            // Shows the margin the options really hold, so text that OnMarginChanged did not take
            // over does not stay in the field.
            e->setValue(FPrintOption->*f);
        });
    }
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { TryAccept(); });
}

// Copies the application's stored print settings into both the controls and the options. The
// option fields are written directly as well, because the margin handler is silent during loading
// and the other controls send no signal when their value does not change.
void TPrintForm::LoadStoredSettings()
{
    TPrintData &data = GetAppOption()->Print;
    SpinBox_Scale->setValue(data.ZoomScale);
    FPrintOption->FZoomScale = data.ZoomScale;
    chk_Align->setChecked(data.IsCenterLocation);
    FPrintOption->FPositionCenter = data.IsCenterLocation;
    // Values below 1 become 1 and values above 3 become 2, with a warning only for the latter: 0
    // gives 1x, 5 gives 2x.
    int img = data.ImgScale < 1 ? 1 : data.ImgScale;
    if (img > 3) {
        // An unknown stored value must not stop every print.
        Log()->Warn(QStringLiteral("TPrintForm: stored image quality %1 is not 1, 2 or 3; 2 is used.").arg(data.ImgScale));
        img = 2;
    }
    PrintFormChoose({RadioBtn_OneScale, RadioBtn_TwoScale, RadioBtn_ThreeScale},
                    img == 1 ? RadioBtn_OneScale : img == 2 ? RadioBtn_TwoScale : RadioBtn_ThreeScale);
    FPrintOption->FImageScale = static_cast<float>(img);
    const std::pair<TPrintNumberEdit *, std::pair<float, float TPrintOption::*>> margins[] = {
        {edt_Top, {data.MarginTop, &TPrintOption::FMarginTop}},
        {edt_Bottom, {data.MarginBottom, &TPrintOption::FMarginBottom}},
        {edt_Left, {data.MarginLeft, &TPrintOption::FMarginLeft}},
        {edt_Right, {data.MarginRight, &TPrintOption::FMarginRight}}};
    for (const auto &[edit, value] : margins) {
        // The upper bound equals the maximum of the margin fields, so control and option agree: a
        // stored 12.5 becomes 10, and -1 becomes 0.
        const float v = std::clamp(value.first, 0.0f, 10.0f);
        edit->setValue(v);
        FPrintOption->*(value.second) = v;
    }
    edt_Copies->setValue(std::max(1, data.Copies));
    FPrintOption->FCopies = std::max(1, data.Copies);
}

void TPrintForm::ApplyPaper()
{
    if (FPrintOption->FPrintPaperSize)
        FDevice->SetPaper(*FPrintOption->FPrintPaperSize);
}

// Takes the nodes to print and adapts the dialog to their platform. An empty list is ignored and
// the earlier contents stay. The list holds plain pointers, which RefreshContents and
// PageCountText read again later, so the nodes must outlive their use here.
void TPrintForm::SetContents(const QList<TBrimAbstractNode *> &AList)
{
    if (AList.isEmpty())
        return;
    FContents = AList;
    // Climbs from the first node to the top of its tree to find the document. If that is a
    // TBrimDocument, its platform takes precedence over the page worker's; without either, MtWeb
    // is assumed.
    TBrimAbstractNode *root = AList.constFirst();
    while (root && root->ParentNode())
        root = root->ParentNode();
    auto *doc = root ? dynamic_cast<TBrimDocument *>(root->Document()) : nullptr;
    TBrimPlatform platform = FPageWorker ? FPageWorker->ProjectParams().BrimPlatform : MtWeb;
    if (doc)
        platform = doc->ProjectParam()->Params.BrimPlatform;
    Lay_ImageScale->setVisible(platform != MtBlank && platform != MtCustom);
    const bool framed = platform == MtMobile || platform == MtPad || platform == MtDesktop;
    chk_DeviceFrame->SetText(platform == MtDesktop ? PrintFormText(msgExportPictureFormBorder, "Form border")
                                                   : PrintFormText(msgExportPictureDeviceFrame, "Device frame"));
    chk_DeviceFrame->setVisible(framed);
    if (!framed && chk_DeviceFrame->isChecked())
        chk_DeviceFrame->setChecked(false);
    // A platform without a frame forces the option off, even if the caller had switched it on.
    FPrintOption->FIncludeDeviceFrame = framed && chk_DeviceFrame->isChecked();
    RefreshContents();
}

// Draws the pictures of all pages in the chosen scope again and derives the preview, orientation
// and page count from them. It runs when the contents, the scope or the device frame change, and
// its cost grows with the number of pages.
void TPrintForm::RefreshContents()
{
    FBitmap = QImage();
    FPictureSizes.clear();
    // The page open when the dialog came up: drawing the pictures may show
    // another page in the editor meanwhile.
    const QList<TBrimPage *> pages = PrintPagesOf(FContents, FPrintOption->FPrintType, FOpenPage);
    try {
        // The first page is shown; every page's picture sets the one scale
        // of the job, as the print will use it.
        for (TBrimPage *page : pages) {
            const QImage picture =
                PrintPagePicture(nullptr, page, FPrintOption->FImageScale, FPrintOption->FIncludeDeviceFrame);
            // Only the first page may become the preview. If it gives no picture, the preview
            // stays empty and does not show a later page in its place.
            if (FBitmap.isNull() && page == pages.constFirst())
                FBitmap = picture;
            if (!picture.isNull())
                FPictureSizes << picture.size();
        }
    } catch (const std::exception &e) {
        // A page that throws ends the loop, but the dialog stays usable: the pictures gathered so
        // far are kept and the steps below still run.
        Log()->Error(QStringLiteral("TPrintForm.RefreshContents: ") + QString::fromUtf8(e.what()));
    }
    // New contents choose the orientation from the first picture and replace an earlier choice by
    // the user. With auto rotation on, the radio buttons are left unchecked.
    FPrintOption->FOrientation = TBrimPrinter::GetOrientationByBitmap(FBitmap, 1) ? 1 : 0;
    if (!FPrintOption->FAutoRotate)
        PrintFormChoose({rb_portrait, rb_landscape}, FPrintOption->FOrientation == 1 ? rb_landscape : rb_portrait);
    RepaintPreview();
    Lbl_PageCount->setText(PageCountText());
}

// The current-page scope counts as 1 without asking for the pages. The number goes into the "%s"
// of the message.
QString TPrintForm::PageCountText() const
{
    const int count = FPrintOption->FPrintType == PtCurrentPage
                          ? 1
                          : static_cast<int>(PrintPagesOf(FContents, PtProject, nullptr).size());
    const QString text = count == 1 ? PrintFormText(msgPrintSinglePage, "%s page")
                                    : PrintFormText(msgPrintMultiPages, "%s pages");
    return FillExportText(text, {QString::number(count)});
}

// Takes over a margin while it is being typed. Empty text counts as 0. Unreadable or out-of-range
// text is replaced by the last good value, except when it ends in a dot, so that a number begun
// with "." can be finished.
void TPrintForm::OnMarginChanged(TPrintNumberEdit *AEdit, float TPrintOption::*AField, const QString &AText)
{
    if (FLoading)
        return;
    const QString text = AText.trimmed();
    bool ok = true;
    const double v = text.isEmpty() ? 0.0 : QLocale::c().toDouble(text, &ok);
    if (!ok || v < 0 || v > AEdit->maximum()) {
        if (!text.endsWith(u'.'))
            AEdit->Editor()->setText(PrintFormFloat(FPrintOption->*AField));
        return;
    }
    FPrintOption->*AField = static_cast<float>(v);
    RepaintPreview();
}

void TPrintForm::OnOrientationClick(int AOrientation)
{
    FPrintOption->FOrientation = AOrientation;
    PrintFormChoose({rb_portrait, rb_landscape}, AOrientation == 1 ? rb_landscape : rb_portrait);
    chk_Align->SetText(PrintFormText(msgMiddle, "Middle"));
    RepaintPreview();
}

// With auto rotation on, neither orientation is the user's to choose, so both buttons are cleared
// and disabled. Switching it off selects the orientation that suits the shown picture.
void TPrintForm::OnAutoRotateChange()
{
    const bool on = chb_AutoRotate->isChecked();
    FPrintOption->FAutoRotate = on;
    FPrintOption->FOrientation = TBrimPrinter::GetOrientationByBitmap(FBitmap, 1) ? 1 : 0;
    rb_portrait->setEnabled(!on);
    rb_landscape->setEnabled(!on);
    if (on) {
        rb_portrait->setChecked(false);
        rb_landscape->setChecked(false);
    } else {
        PrintFormChoose({rb_portrait, rb_landscape}, FPrintOption->FOrientation == 1 ? rb_landscape : rb_portrait);
    }
    RepaintPreview();
}

void TPrintForm::RepaintPreview()
{
    if (FPrintPreview)
        FPrintPreview->update();
}

// Both the OK button and the Enter key end here. The dialog closes only if the device is idle and
// the option check returns no message; otherwise the message is shown and the settings stay open
// for editing.
void TPrintForm::TryAccept()
{
    if (FDevice->IsPrinting()) {
        ProjectUI()->Ok(PrintFormText(msgPrintCurrentPrinting, "Printing now. Please try again after printing is done."),
                        QString());
        return;
    }
    // Refused here already, so the user can mend it in the dialog.
    TPrintOption check = *FPrintOption;
    check.FOrientation = check.FAutoRotate ? 0 : check.FOrientation;
    // Orientation first, then resolution, then page size: the size handed to the check depends on
    // both.
    FDevice->SetOrientation(check.FOrientation);
    const int dpi = FDevice->SetResolution(1200);
    const QString refused = TBrimPrinter::CheckPrintOption(check, FDevice->PageSizePixels(), dpi);
    if (!refused.isEmpty()) {
        ProjectUI()->Ok(refused, QString());
        return;
    }
    StoreSettings();
    done(mrOk);
}

// Keeps zoom, centring, image quality, margins and copies for the next time. Printer, paper,
// orientation and scope are not stored here; the constructor picks the paper at index 1 again.
void TPrintForm::StoreSettings()
{
    TPrintData &data = GetAppOption()->Print;
    data.ZoomScale = static_cast<int>(std::lround(SpinBox_Scale->value()));
    data.IsCenterLocation = chk_Align->isChecked();
    data.ImgScale = RadioBtn_OneScale->isChecked() ? 1 : RadioBtn_ThreeScale->isChecked() ? 3 : 2;
    // Margins come from the options and not from the fields, since a field may be empty or hold
    // unfinished text while the option has the last good value.
    data.MarginLeft = FPrintOption->FMarginLeft;
    data.MarginTop = FPrintOption->FMarginTop;
    data.MarginRight = FPrintOption->FMarginRight;
    data.MarginBottom = FPrintOption->FMarginBottom;
    data.Copies = std::max(1, static_cast<int>(std::lround(edt_Copies->value())));
    FPrintOption->FCopies = data.Copies;
}

void TPrintForm::keyPressEvent(QKeyEvent *e)
{
    // Enter accepts the dialog and is not passed on to the base class; all other keys are, Escape
    // included.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        TryAccept();
        return;
    }
    TFrm_Dialog::keyPressEvent(e);
}
