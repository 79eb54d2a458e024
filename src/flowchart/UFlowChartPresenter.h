#pragma once
// The flowchart view over the main window: the toolbar panel, the scroll
// view with the content, the page-remark panel, the setting dialog and the
// image export. The presenter copies the settings between the options and
// the content's parameters and runs the view's leave paths.
#include "flowchart/UFlowChartExport.h"
#include "flowchart/UFlowChartParams.h"

#include <QDialog>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class TVxComboColorBox;
class TBrimPage;
class TProjectManager;
class TPageFlowChartContent;
class TPageFlowScrollView;
class TFlowChartPresenter;

// What the presenter needs of its view.
class IFlowChart
{
public:
    virtual ~IFlowChart() = default;
    virtual QWidget *GetScrollViewParent() = 0;
    virtual QWidget *GetPageRemarkParent() = 0;
    virtual void BindDataSource() = 0;
    virtual void SetBackgroundColor(quint32 ABackgroundColor) = 0;
};

class TFrameFlowChartPageRemark : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameFlowChartPageRemark(QWidget *AParent);
    void SetPageRemarkText(const QString &AText);
    QString GetPageRemarkText() const;
    std::function<void(const QString &)> TextChangeProc;
    QPlainTextEdit *Memo() const { return Memo_Remark; }

private:
    QPlainTextEdit *Memo_Remark = nullptr;
    bool FFilling = false;
};

class TFrameFlowChartPanel : public QWidget, public IFlowChart
{
    Q_OBJECT

public:
    TFrameFlowChartPanel(QWidget *AParent, TFlowChartPresenter *APresenter);
    QWidget *GetScrollViewParent() override { return Lay_FlowContent; }
    QWidget *GetPageRemarkParent() override { return Lay_PageRemark; }
    void BindDataSource() override;
    void SetBackgroundColor(quint32 ABackgroundColor) override;
    // Enables the controls after the content's state.
    void UpdateActions();
    void RefreshScaleText();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ApplyScaleEdit();

    TFlowChartPresenter *FPresenter = nullptr;
    QWidget *Lay_FlowContent = nullptr;
    QWidget *Lay_PageRemark = nullptr;
    QToolButton *Btn_Setting = nullptr;
    QComboBox *ComboBox_ShowLinkMode = nullptr;
    QCheckBox *Chk_ShowDeviceShell = nullptr;
    QCheckBox *Chk_LineWrap = nullptr;
    QLineEdit *Edt_FixedRowPageCount = nullptr;
    QToolButton *Btn_ScaleSubstract = nullptr;
    QLabel *Txt_ScaleDisplay = nullptr;
    QLineEdit *Edt_ScaleDisplay = nullptr;
    QToolButton *Btn_ScaleAdd = nullptr;
    QToolButton *Btn_ShowPageRemark = nullptr;
    QToolButton *Btn_ExportBitmap = nullptr;
    QToolButton *Btn_Close = nullptr;
    QAction *Act_PageScale_Add = nullptr;
    QAction *Act_PageScale_Substract = nullptr;
    bool FIsReceivePageScaleChange = false;
    bool FBinding = false;
};

class TFrm_FlowChartSetting : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_FlowChartSetting(QWidget *AParent);
    ~TFrm_FlowChartSetting() override;
    void SetPresenter(TFlowChartPresenter *APresenter);
    QCheckBox *ShowAllPages() const { return Chk_ShowAllPages; }
    QCheckBox *ShowHideChildPages() const { return Chk_ShowHideChildPages; }
    // The colour boxes, in the order of the dialog.
    const QList<TVxComboColorBox *> &ColorBoxes() const { return FColorBoxes; }

private:
    TFlowChartPresenter *FPresenter = nullptr;
    QCheckBox *Chk_ShowSelPageLinks = nullptr;
    QCheckBox *Chk_ShowScreenBorder = nullptr;
    QCheckBox *Chk_ExportTransparentBackground = nullptr;
    QCheckBox *Chk_ExportShowLinks = nullptr;
    QCheckBox *Chk_ShowAllPages = nullptr;
    QCheckBox *Chk_ShowHideChildPages = nullptr;
    QList<TVxComboColorBox *> FColorBoxes;
    QList<QToolButton *> FStyleTiles;
    // The rows of the groups with colours: background and lines, text, device frame.
    QVBoxLayout *Lay_Background = nullptr;
    QVBoxLayout *Lay_Text = nullptr;
    QVBoxLayout *Lay_Shell = nullptr;
};

class TFlowChartPresenter : public QObject
{
    Q_OBJECT

public:
    struct TExportImageMemento
    {
        quint32 BackgroundColor = 0;
        TShowLinkLineMode ShowLineMode = lmShowAll;
    };

    // AHost holds the view (the main window); the manager must be given.
    TFlowChartPresenter(QWidget *AHost, TProjectManager *AProjectManager, const QString &ACacheFolder = QString());
    ~TFlowChartPresenter() override;

    void LoadPages();
    void CallShowPageRemark();
    void CallExportBitmap();
    void DoExportFlowChartBitmap(const QString &AFilename);
    void DoCloseEvent();
    void Release();
    bool Released() const { return FReleased; }
    void OpenSettingDialog();

    TFrameFlowChartPanel *View() const { return FView; }
    TPageFlowChartContent *Content() const { return FContent; }
    TPageFlowScrollView *ScrollView() const { return FScrollView; }
    TProjectManager *ProjectManager() const { return FProjectManager; }
    bool IsContentWorking() const;
    TFlowChartParams *Params() const;

    bool IsLineWrap() const;
    void SetIsLineWrap(bool AValue);
    void SetBackgroundColor(quint32 AValue);
    // Copies between the options and the parameters.
    void LoadSettings();
    void SaveSettings();

    std::function<void()> OnCloseProc;
    std::function<void(TBrimPage *)> OnDoubleClickPage;
    // Chooses the export file (a save dialog by default; empty: cancelled).
    std::function<QString(const QString &AInitialName)> OnChooseExportFile;
    // After an export: the result and the files written.
    std::function<void(TFlowExportResult, QStringList)> OnExportDone;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void PageDbClick(TBrimPage *APage);
    void RenamePage(TBrimPage *APage, const QString &ATitle);
    void SelectedPageChanged(TBrimPage *APage);
    void ShowOverlay(const QString &AText);
    void HideOverlay();

    QPointer<QWidget> FHost;
    TProjectManager *FProjectManager = nullptr;
    TFrameFlowChartPanel *FView = nullptr;
    TPageFlowScrollView *FScrollView = nullptr;
    TPageFlowChartContent *FContent = nullptr;
    TFrameFlowChartPageRemark *FPageRemark = nullptr;
    QPointer<QWidget> FOverlay;
    QString FCacheFolder;
    QPointF FViewport;
    TExportImageMemento FMemento;
    bool FReleased = false;
    bool FExporting = false;
};
