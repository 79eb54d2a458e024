#pragma once
// The page-tree export dialog: the seven forms (tree view and mind map
// pictures, text, CSV, HTML, Markdown and XML outlines) with a live preview
// of the chosen one, its scope, hidden pages, and for the pictures the
// background, colour theme and gradient. The choices are kept in the
// export options.
#include "dialogs/UDialogForm.h"
#include "pbrimlake/export/UExportTreeDemos.h"

#include <QList>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedLayout;
class TVxCheckBox;
class TVxComboColorBox;
class TVxRadioButton;

class TFrm_ExportTree : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ExportTree(QWidget *AParent = nullptr);
    ~TFrm_ExportTree() override;

    void SetProjectManager(TProjectManager *AManager);
    TProjectTreeScope Scope() const { return FScope; }
    TCustomDemo *Demo(TExportKind AKind) const { return FDemos.value(AKind); }
    TCustomDemo *CurrentDemo() const;
    // Refreshes the chosen preview.
    void ShowDemo();
    // Asks for the file and writes the chosen form.
    void DoExport();
    // How often a preview was built (tests count the refreshes).
    int DemoBuildCount() const { return FDemoBuildCount; }
    // Keeps the choices in the export options.
    void done(int r) override;

    // The save dialog: the filter ("PNG File (*.png)") and the proposed file
    // name; an empty answer cancels. The default shows the file chooser.
    std::function<QString(const QString &AFilter, const QString &AFileName)> ChooseSaveFile;

    QListWidget *Lst_Type = nullptr;
    QFrame *Rect_Demo = nullptr;
    QFrame *Rect_Demo_top = nullptr;
    QLabel *Lab_DemoInfo = nullptr;
    QFrame *Rect_Options = nullptr;
    QWidget *Lay_Options_Diagram = nullptr;
    TVxCheckBox *Chk_ShowBackground = nullptr;
    QLabel *Lab_BackgroundColor = nullptr;
    TVxComboColorBox *Color_background = nullptr;
    QLabel *Lab_theme = nullptr;
    QComboBox *Cmb_Theme = nullptr;
    TVxCheckBox *Chk_Gradient = nullptr;
    QFrame *Rect_Setting = nullptr;
    QLabel *Lab_Scope = nullptr;
    TVxRadioButton *Rad_Whole = nullptr;
    TVxRadioButton *Rad_Sel = nullptr;
    TVxCheckBox *Chk_OpenFolder = nullptr;
    TVxCheckBox *Chk_OpenFile = nullptr;
    QFrame *Rect_Option_Sp = nullptr;
    TVxCheckBox *Chk_ShowHideNode = nullptr;
    QPushButton *Btn_Export = nullptr;
    QPushButton *Btn_Close = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void BuildControls();
    void ApplyDiagramOptions();
    void SaveOptions() const;
    void ScopeChanged();
    TDiagramDemo *CurrentDiagram() const;

    TProjectTreeScope FScope = esWhole;
    TProjectManager *FProjectManager = nullptr;
    bool FNeedChangeDemoByListChange = true;
    QRgb FOldDiagramDemoBackgroundColor = 0xFFFFFFFF;
    QList<TCustomDemo *> FDemos;
    QStackedLayout *FDemoStack = nullptr;
    int FDemoBuildCount = 0;
    bool FShown = false;
    bool FLoading = false;
};
