#pragma once
// The image export dialog: target folder, background, device frame, border,
// markups, hidden pages, scope, zoom or width, format and quality, margins,
// with a live picture of the current page. The choices follow the platform
// of the project and are stored in the export options.
#include "dialogs/UDialogForm.h"
#include "pbrimlake/export/UExportUtils.h"

#include <QImage>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TBrimAbstractNode;
class TBrimPageWorker;
class TProjectManager;
class TVxCheckBox;
class TVxRadioButton;

class TFrm_ExportImage : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ExportImage(QWidget *AParent = nullptr);
    ~TFrm_ExportImage() override;

    // Applies the platform rules and the stored choices.
    void SetPageWorker(TBrimPageWorker *AWorker);
    void SetProjectManager(TProjectManager *AManager);
    TExportPictureSetting GetSetting() const;
    // Writes every choice back to the export options.
    void SaveToHistory() const;
    // The nodes to export: the selection, or the project root for the whole project.
    QList<TBrimAbstractNode *> ExportList() const;
    // Pages the export will write.
    int PageCount() const;
    // The live picture (null before the first refresh).
    const QImage &PreviewPicture() const { return FPreviewPicture; }
    // Draws the live picture again.
    void RefreshPreview();

    // Picks the folder of "Browse..."; the default shows the folder chooser.
    std::function<QString(const QString &AStart)> ChooseFolder;

    QLineEdit *Edt_Path = nullptr;
    QPushButton *Btn_Browse = nullptr;
    TVxCheckBox *Chk_Transparent = nullptr;
    TVxCheckBox *Chk_OpenFolder = nullptr;
    QWidget *Lay_Shell = nullptr;
    TVxCheckBox *Chk_Shell = nullptr;
    QWidget *Lay_Border = nullptr;
    TVxCheckBox *Chk_Border = nullptr;
    QWidget *Lay_IncludeOutComs = nullptr;
    TVxCheckBox *Chk_IncludeOutComs = nullptr;
    TVxCheckBox *Chk_IncludeComments = nullptr;
    TVxCheckBox *Chk_HidePage = nullptr;
    TVxCheckBox *Chk_ParentHidden = nullptr;
    QWidget *Lay_Device = nullptr;
    TVxRadioButton *Rad_IOS = nullptr;
    TVxRadioButton *Rad_Android = nullptr;
    TVxRadioButton *Rad_Selection = nullptr;
    TVxRadioButton *Rad_Whole = nullptr;
    TVxCheckBox *Chk_ChildPage = nullptr;
    QWidget *Lay_Zoom = nullptr;
    TVxRadioButton *Rad_Zoom1 = nullptr;
    TVxRadioButton *Rad_Zoom2 = nullptr;
    TVxRadioButton *Rad_Zoom3 = nullptr;
    TVxRadioButton *Rad_ZoomCustom = nullptr;
    QSpinBox *Edt_CustomWidth = nullptr;
    TVxRadioButton *Rad_PNG = nullptr;
    TVxRadioButton *Rad_JPG = nullptr;
    QWidget *Lay_Quality = nullptr;
    QSpinBox *Edt_Quality = nullptr;
    QWidget *Lay_ValidRect = nullptr;
    TVxCheckBox *Chk_OnlyValidRect = nullptr;
    QWidget *Lay_MarginTopBottom = nullptr;
    QWidget *Lay_MarginLeftRight = nullptr;
    QSpinBox *Edt_MarginTop = nullptr;
    QSpinBox *Edt_MarginBottom = nullptr;
    QSpinBox *Edt_MarginLeft = nullptr;
    QSpinBox *Edt_MarginRight = nullptr;
    QLabel *Img_Preview = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void BuildControls();
    void LoadOptions();
    void ApplyRules();
    void OnScopeChange(bool AWhole);
    void UpdateCaption();
    void OptionChanged();
    void TryAccept();
    TBrimPlatform Platform() const;
    bool ShellShown() const;

    TBrimPageWorker *FPageWorker = nullptr;
    TProjectManager *FProjectManager = nullptr;
    QImage FPreviewPicture;
    bool FLoading = false;
    bool FShown = false;
};
