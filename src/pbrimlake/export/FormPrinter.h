#pragma once
// The print dialog: printer, paper, orientation or automatic rotation,
// margins in centimetres, zoom, copies, scope, picture quality and centring,
// with a schematic sheet showing the margins and the first page's picture.
// Every change goes into the print's options at once; OK stores the reusable
// settings in the application options.
#include "dialogs/UDialogForm.h"
#include "pbrimlake/export/UBrimPrinter.h"

#include <QDoubleSpinBox>
#include <QImage>
#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TBrimPageWorker;
class TVxCheckBox;
class TVxComboBox;
class TVxRadioButton;

// The schematic sheet.
class TPrintPreview : public QWidget
{
    Q_OBJECT
public:
    TPrintPreview(TPrintOption *AOption, IBrimPrintDevice *ADevice, QWidget *AParent);
    void SetBitmap(const QImage *ABitmap) { FBitmap = ABitmap; }
    // The pictures of every page the job prints (their sizes), for the one
    // scale of the job.
    void SetPictureSizes(const QList<QSize> *ASizes) { FSizes = ASizes; }
    // In device pixels of the sheet as it is printed: the sheet, the
    // printable area and the picture (empty when there is none), laid out
    // exactly as the print lays them out.
    QRectF SheetUnits() const;
    QRectF AreaUnits() const;
    QRectF PictureUnits() const;
    // The sheet on the control: the same shape as the paper.
    QRectF SheetOnControl() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TPrintOption *FPrintOption;
    IBrimPrintDevice *FDevice;
    const QImage *FBitmap = nullptr;
    const QList<QSize> *FSizes = nullptr;
};

// A number field that always writes a decimal point and takes only digits
// and the point.
class TPrintNumberEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit TPrintNumberEdit(QWidget *AParent = nullptr);
    QValidator::State validate(QString &AText, int &APos) const override;
    double valueFromText(const QString &AText) const override;
    QString textFromValue(double AValue) const override;
    QLineEdit *Editor() const { return lineEdit(); }
};

class TPrintForm : public TFrm_Dialog
{
    Q_OBJECT
public:
    TPrintForm(TBrimPageWorker *APageWorker, TPrintOption *APrintOption, IBrimPrintDevice *ADevice,
               QWidget *AParent = nullptr);
    ~TPrintForm() override;

    // Ignored for an empty list.
    void SetContents(const QList<TBrimAbstractNode *> &AList);
    // The picture shown on the sheet (null when there is none).
    const QImage &Bitmap() const { return FBitmap; }
    // The page count text of the label.
    QString PageCountText() const;
    TPrintPreview *Preview() const { return FPrintPreview; }

    TVxComboBox *cmb_Printer = nullptr;
    TVxComboBox *cmb_PaperSize = nullptr;
    TVxRadioButton *rb_portrait = nullptr;
    TVxRadioButton *rb_landscape = nullptr;
    TVxCheckBox *chb_AutoRotate = nullptr;
    TPrintNumberEdit *edt_Top = nullptr;
    TPrintNumberEdit *edt_Bottom = nullptr;
    TPrintNumberEdit *edt_Left = nullptr;
    TPrintNumberEdit *edt_Right = nullptr;
    TPrintNumberEdit *SpinBox_Scale = nullptr;
    QSpinBox *edt_Copies = nullptr;
    TVxRadioButton *Rad_Scope_Project = nullptr;
    TVxRadioButton *Rad_Scope_Page = nullptr;
    QLabel *Lbl_PageCount = nullptr;
    QWidget *Lay_ImageScale = nullptr;
    TVxRadioButton *RadioBtn_OneScale = nullptr;
    TVxRadioButton *RadioBtn_TwoScale = nullptr;
    TVxRadioButton *RadioBtn_ThreeScale = nullptr;
    TVxCheckBox *chk_Align = nullptr;
    TVxCheckBox *chk_FitToPage = nullptr;
    // Phone, tablet and desktop pages: printed in their frame instead of alone.
    TVxCheckBox *chk_DeviceFrame = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QWidget *layout_preview = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void BuildControls();
    void LoadStoredSettings();
    void ApplyPaper();
    void RefreshContents();
    void OnMarginChanged(TPrintNumberEdit *AEdit, float TPrintOption::*AField, const QString &AText);
    void OnOrientationClick(int AOrientation);
    void OnAutoRotateChange();
    void TryAccept();
    void StoreSettings();
    void RepaintPreview();

    TPrintOption *FPrintOption;
    QList<TBrimAbstractNode *> FContents;
    TBrimPageWorker *FPageWorker;
    std::vector<std::unique_ptr<TPrintPaperSize>> FPaperSizeList;
    QImage FBitmap;
    QList<QSize> FPictureSizes;
    TPrintPreview *FPrintPreview = nullptr;
    IBrimPrintDevice *FDevice;
    TBrimPage *FOpenPage; // the page open in the editor when the dialog came up
    bool FLoading = false;
};
