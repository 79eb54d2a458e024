#pragma once
// The one entry point through which the main window starts exports and
// printing. What the features need of the open project comes through the
// adapter the main window registers; each feature's dialog is opened
// modally, the work runs behind a full-window overlay, and errors become
// alerts and error reports. The modal forms opened here are remembered so
// that the main window can close them all at once.
#include "pbrimlake/export/UBrimPrinter.h"
#include "preview/PresenterLocalWebServer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TBrimPageWorker;
class TCloudProjectSyncManager;
class TFrm_ExportImage;
class TFrm_ExportTree;
class TForm_DownloadApp;
class TFrmExportApp;
class TFrm_ExportHtml;
class TProjectManager;

class IFunctionAdapter
{
public:
    virtual ~IFunctionAdapter() = default;
    virtual TBrimPageWorker *GetPageWorker() = 0;
    virtual TProjectManager *GetProjectManager() = 0;
    // None while the personal cloud is not part of the program.
    virtual TCloudProjectSyncManager *GetSyncManager() = 0;
};

class TFunctionAdapter : public IFunctionAdapter
{
public:
    // The project manager must be given.
    TFunctionAdapter(TProjectManager *AProjectManager, TBrimPageWorker *APageWorker,
                     TCloudProjectSyncManager *ASyncManager);
    TBrimPageWorker *GetPageWorker() override { return FPageWorker; }
    TProjectManager *GetProjectManager() override { return FProjectManager; }
    TCloudProjectSyncManager *GetSyncManager() override { return FSyncManager; }

private:
    TProjectManager *FProjectManager;
    TCloudProjectSyncManager *FSyncManager;
    TBrimPageWorker *FPageWorker;
};

class TFunctionModules : public QObject
{
    Q_OBJECT
public:
    TFunctionModules();
    ~TFunctionModules() override;

    // Null is the same as RemoveAdapter.
    void RegisterAdapter(std::shared_ptr<IFunctionAdapter> AAdapter);
    void RemoveAdapter();
    IFunctionAdapter *Adapter() const { return FFuncAdapter.get(); }

    // Remembers a form once (null ignored) and forgets it when it goes.
    void AddModalForm(QWidget *AForm);
    // Closes every remembered form, then empties the list.
    void CloseModalForms();
    int ModalFormCount() const;

    void ExportPictures(QWidget *AParent);
    // A personal copy of a team project file.
    void ExportBLFile(QWidget *AParent, const QString &ASourceFileName, const QString &ASaveFileName);
    void Print(QWidget *AParent, TPrintType APrintType);

    // Mobile preview: the panel under the parent with the local web server.
    // A never-saved project is refused with an alert.
    void StartMobilePreview(QWidget *AParent);
    void StopMobilePreview();
    // Copies the project again (the panel's refresh).
    void UpdateMobilePreviewStatus();
    // After a save: the panel offers a refresh.
    void RefreshMobilePreview();
    TLocalWebServerPresenter *MobilePreview() const { return FMobilePreview; }

    // The stand-alone preview package: the dialog, then the packers.
    void ExportApp(QWidget *AParent);
    // The HTML package: the dialog, then the writer.
    void ExportHtml(QWidget *AParent);
    // The page tree as a picture or an outline: the dialog writes the file.
    void ExportTree(QWidget *AParent);

    // The error handling of the exports: an info error is shown as it is;
    // another error of ours is reported under the log name and shown; any
    // other failure is reported and shown with the general failure text.
    void RunWithErrorHandling(const QString &ALogName, const QString &AFailText, const std::function<void()> &AProc);

    // Tests: called with each image export dialog and printer before use.
    std::function<void(TFrm_ExportImage *)> OnExportImageForm;
    std::function<void(TBrimPrinter *)> OnPrinter;
    std::function<void(TForm_DownloadApp *)> OnDownloadAppForm;
    // Publishing, which the mobile-preview question offers instead (the
    // main window registers it).
    std::function<void()> OnPublishProject;
    std::function<void(TFrmExportApp *)> OnExportAppForm;
    std::function<void(TFrm_ExportHtml *)> OnExportHtmlForm;
    std::function<void(TFrm_ExportTree *)> OnExportTreeForm;
    std::function<void(TLocalWebServerPresenter *)> OnMobilePreview;

private:
    // The open project with the open page's edits saved into it, or null.
    TProjectManager *ProjectToExport();

    std::shared_ptr<IFunctionAdapter> FFuncAdapter;
    QList<QPointer<QWidget>> FModalFormList;
    QPointer<TLocalWebServerPresenter> FMobilePreview;
};

// The process-wide facade.
TFunctionModules *FunctionModules();
