#pragma once
// Opens the mind map of the open project inside a host widget, forwards the
// view's commands to the diagram, and writes the edited tree back into the
// project when the map closes with changes.
#include "UMindMapTypes.h"

#include <QObject>
#include <QPointer>
#include <QRgb>
#include <functional>

class QMenu;
class QWidget;
class TDiagramWorker;
class TFrame_MindMap;
class TProjectManager;
class TTrashContent;

// What the presenter needs of its view.
class IMindMapView
{
public:
    virtual ~IMindMapView() = default;
    virtual QWidget *GetDragParent() = 0;
    virtual QWidget *GetMindMapParent() = 0;
    virtual QWidget *GetTrashParent() = 0;
    virtual TMindMapSettingParams GetMindMapParams() = 0;
    virtual QMenu *GetMindMapPopupMenu() = 0;
    virtual void SetMindMapParams(const TMindMapSettingParams &AParams) = 0;
    virtual void BindDataSource() = 0;
    virtual void ShowError(const QString &AError) = 0;
    virtual void SetScaleLable() = 0;
    virtual void SetBackgroundColor(QRgb AColor) = 0;
    virtual void UpdateActionList() = 0;
};

class TMindMapPresenter : public QObject
{
    Q_OBJECT
public:
    explicit TMindMapPresenter(QObject *AOwner = nullptr);
    ~TMindMapPresenter() override;

    // Makes the view frame filling AHost and shows it with the stored settings.
    void CreateView(QWidget *AHost);
    void LoadProject(TProjectManager *AProjectManager);

    bool CanExecuteAction(TMindMapAction Action) const;
    void ExecuteAction(TMindMapAction Action);
    void SetTheme(TWorkerTheme Value);
    void SetIsNodeGradient(bool Value);
    void SetBackgroundColor(QRgb Value);
    void SetContentScale(double Value);
    double GetContentScale() const;

    void DoCloseEvent();
    void DoDbClick(const QString &APageID);
    // Writes the map into the project; false, with the project unchanged, when
    // anything does not fit (the reason is in AError).
    bool MapProjectTree(QString *AError = nullptr);
    void ExportImage();
    // The export without the save dialog: true when the file was written; errors go to the view.
    bool ExportImageTo(const QString &AFileName);
    QString ProposedExportFileName() const;

    TDiagramWorker *MindMapContent() const;
    TTrashContent *TrashContent() const;
    TFrame_MindMap *Frame() const;
    IMindMapView *View() const { return FMindMapView; }
    bool IsReleased() const { return FIsReleased; }
    // Stops the diagram's timers and ignores its keys from now on.
    void Release();

    std::function<void(bool)> FOnClose;
    std::function<void(bool, const QString &)> FOnDbClick;
    // Called at the named steps of applying; a throw there stands for a failure at that point.
    std::function<void(const char *)> ApplyProbe;
    // Overrides the save dialog of the export (tests, scripts); empty answers cancel.
    std::function<QString(const QString &)> AskExportFileName;

private:
    // An export failure: an error report with the message.
    static void ReportExportFailure(const QString &AMessage);
    bool ApplyIfModified();
    void StoreOptions();

    TProjectManager *FProjectManager = nullptr;
    IMindMapView *FMindMapView = nullptr;
    QPointer<TFrame_MindMap> FFrame;
    QPointer<TDiagramWorker> FMindMapContent;
    QPointer<TTrashContent> FTrashContent;
    bool FIsReleased = false;
};
