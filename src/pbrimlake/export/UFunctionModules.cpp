/*
 * Carries out the export, print and phone preview commands for the project supplied by a
 * registered adapter. The picture, app and HTML exports store the open page's edits first, show a
 * modal form, copy its choices out and then do the work while an overlay covers the window.
 * Project file, app and HTML exports pass their errors through one shared handler, whereas the
 * picture export reports through procedures set on its exporter. The adapter, the list of open
 * modal forms and the single running phone preview are shared state, and the preview has to stop
 * before the adapter goes because it keeps a pointer to the project.
 */
#include "pbrimlake/export/UFunctionModules.h"

#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UAppRuntimeOptions.h"
#include "pbrimlake/export/FormExportApp.h"
#include "pbrimlake/export/FormExportHtml.h"
#include "pbrimlake/export/FormExportImage.h"
#include "pbrimlake/export/FormExportTree.h"
#include "pbrimlake/export/UExportApp.h"
#include "pbrimlake/export/UExportHtml.h"
#include "pbrimlake/export/UExportUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentTeamData.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "preview/FormDownloadApp.h"
#include "preview/PresenterLocalWebServer.h"
#include "options/UBrimLakeOptions.h"
#include "platform/ShellLauncher.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// An empty entry in the message table falls back to the English text, so a message missing from
// the current language still shows something readable.
QString ModuleText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// One key for reading, setting and restoring, so that all three act on the same process-wide
// option.
const QString FreezedWorkerOption = QStringLiteral("isFreezedWorker");

// Puts the editor's freeze switch back as it was, whatever way the caller leaves.
class TFreezeWorkerScope
{
public:
    // The old value is read before any Set, so it can be put back even after several changes in
    // between.
    TFreezeWorkerScope() : FBefore(TAppRuntimeOptions::GetProperties(FreezedWorkerOption)) {}
    // An option that was not set before gives an invalid QVariant, which is put back as false. A
    // value of true found at the start comes back as true, even if Set(false) ran meanwhile.
    ~TFreezeWorkerScope() { TAppRuntimeOptions::SetProperties(FreezedWorkerOption, FBefore.isValid() ? FBefore : false); }
    void Set(bool AValue) { TAppRuntimeOptions::SetProperties(FreezedWorkerOption, AValue); }

private:
    QVariant FBefore;
};

// The wait overlay over the window while an export runs; none without a parent.
std::unique_ptr<TFullScreenAlertWindow> ShowExportOverlay(QWidget *AParent, const QString &APrompt)
{
    // Callers may get null here and need no check, since resetting an empty unique_ptr does
    // nothing.
    if (!AParent)
        return nullptr;
    auto overlay = std::make_unique<TFullScreenAlertWindow>(AParent->window());
    overlay->SetPrompt(APrompt, QString());
    // The export that follows blocks the event loop, so pending events are handled now to let the
    // overlay paint. User input is held back, so a click cannot start another command in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return overlay;
}

} // namespace

TFunctionAdapter::TFunctionAdapter(TProjectManager *AProjectManager, TBrimPageWorker *APageWorker,
                                   TCloudProjectSyncManager *ASyncManager)
    : FProjectManager(AProjectManager), FSyncManager(ASyncManager), FPageWorker(APageWorker)
{
    // Only the project manager is mandatory. The page worker may be null, and the commands that
    // use it test for that.
    if (!AProjectManager)
        throw EAssertionFailed(QStringLiteral("The function adapter needs a project manager."));
}

TFunctionModules::TFunctionModules() = default;

// The preview's close callback captures this object, so the preview must not outlive it.
TFunctionModules::~TFunctionModules() { StopMobilePreview(); }

TFunctionModules *FunctionModules()
{
    // Lives as long as the process; reachable, so never reported as a leak.
    static TFunctionModules *modules = new TFunctionModules;
    // Created on the first call. Since the object is not deleted, its destructor does not run at
    // exit, and a preview is ended through RemoveAdapter or StopMobilePreview instead.
    return modules;
}

void TFunctionModules::RegisterAdapter(std::shared_ptr<IFunctionAdapter> AAdapter)
{
    // Registering null means the same as removing, including the end of a running preview.
    if (!AAdapter) {
        RemoveAdapter();
        return;
    }
    FFuncAdapter = std::move(AAdapter);
}

void TFunctionModules::RemoveAdapter()
{
    // The mobile preview serves the project the adapter stood for.
    StopMobilePreview();
    FFuncAdapter.reset();
}

void TFunctionModules::AddModalForm(QWidget *AForm)
{
    if (!AForm)
        return;
    // Forms here live on the stack of their command and are not taken out of the list when they
    // end. Their QPointer turns null by itself, and such entries are swept out on the next add.
    FModalFormList.removeAll(QPointer<QWidget>());
    // A form already listed is not added again, so it is counted and closed once.
    for (const QPointer<QWidget> &f : std::as_const(FModalFormList))
        if (f == AForm)
            return;
    FModalFormList << AForm;
}

// Counts living forms only, as ended ones may still have a null entry. With three entries of which
// one form is gone, the result is 2.
int TFunctionModules::ModalFormCount() const
{
    int n = 0;
    for (const QPointer<QWidget> &f : FModalFormList)
        n += f ? 1 : 0;
    return n;
}

void TFunctionModules::CloseModalForms()
{
    // Closing a form can run code that changes the list, so the loop walks a copy and the member
    // is emptied first. The null test is repeated for each entry because closing one form may
    // destroy another.
    const QList<QPointer<QWidget>> forms = FModalFormList;
    FModalFormList.clear();
    for (const QPointer<QWidget> &f : forms)
        if (f)
            f->close();
}

// Runs AProc and turns its exceptions into messages. EIngoreInfoError shows its own text without a
// report, ETalvikError is reported and shows its own text, and the remaining kinds are reported
// while the user sees only AFailText. Handlers are tried from top to bottom, so a derived type has
// to stay above its base.
void TFunctionModules::RunWithErrorHandling(const QString &ALogName, const QString &AFailText,
                                            const std::function<void()> &AProc)
{
    try {
        AProc();
    } catch (const EIngoreInfoError &e) {
        ProjectUI()->Ok(e.Message(), QString());
    } catch (const ETalvikError &e) {
        ProjectUI()->SubmitErrorReport(ALogName, e.Message());
        ProjectUI()->Ok(e.Message(), QString());
    } catch (const EBrimError &e) {
        ProjectUI()->SubmitErrorReport(ALogName, e.Message());
        ProjectUI()->Ok(AFailText, QString());
    } catch (const std::exception &e) {
        ProjectUI()->SubmitErrorReport(ALogName, QString::fromUtf8(e.what()));
        ProjectUI()->Ok(AFailText, QString());
    }
}

// Gives the project with its open page stored, or null when there is no document, in which case
// nothing is stored. A missing adapter is an error and throws. Callers sit outside
// RunWithErrorHandling at this point, so that exception reaches their own caller.
TProjectManager *TFunctionModules::ProjectToExport()
{
    if (!FFuncAdapter)
        throw EAssertionFailed(QStringLiteral("No function adapter is registered."));
    TProjectManager *project = FFuncAdapter->GetProjectManager();
    if (!project || !project->Document())
        return nullptr;
    // The open page's unsaved edits belong in what is exported.
    if (TBrimPageWorker *worker = FFuncAdapter->GetPageWorker())
        worker->SavePageComsData(false);
    return project;
}

void TFunctionModules::ExportPictures(QWidget *AParent)
{
    if (!FFuncAdapter)
        throw EAssertionFailed(QStringLiteral("No function adapter is registered."));
    TBrimPageWorker *worker = FFuncAdapter->GetPageWorker();
    TProjectManager *project = FFuncAdapter->GetProjectManager();
    if (!worker || !project || !project->Document())
        return;
    IProjectDisplay *display = project->Display();
    // Stored before the form opens, so that the form and the pictures start from the current page
    // contents.
    worker->SavePageComsData(false);
    if (display)
        display->RefreshSelectedPages();

    // Declared before the form and the exporter, so it is destroyed after both and the old switch
    // value returns last, on early returns and exceptions too.
    TFreezeWorkerScope freeze;
    TExportPictureSetting setting;
    QList<TBrimAbstractNode *> list;
    {
        TFrm_ExportImage form(AParent);
        AddModalForm(&form);
        form.SetPageWorker(worker);
        form.SetProjectManager(project);
        // The hook gets the form fully set up but not yet shown, the last moment to adjust it
        // before exec blocks.
        if (OnExportImageForm)
            OnExportImageForm(&form);
        const bool ok = form.exec() == 1;
        // Set before the result is tested, so the form is also torn down with the switch on after
        // a cancel. The scope object then restores the old value.
        freeze.Set(true);
        if (!ok)
            return;
        // The form dies at the end of this block, so the settings and the node list are copied out
        // while it still exists.
        setting = form.GetSetting();
        form.SaveToHistory();
        list = form.ExportList();
    }

    // Lives on the stack, so AutoRelease must stay off: with it the exporter would free itself at
    // the end of Start. Start returns only when the run is over, which keeps the captured
    // reference to freeze valid.
    TExportPicture exporter(worker, list);
    exporter.SetSetting(setting);
    exporter.SetShowPrompt(true);
    exporter.SetPromptOwner(AParent ? AParent->window() : nullptr);
    exporter.SetProjectDisplay(display);
    exporter.ConfirmOverwrite = [] {
        return ProjectUI()->YesNo(ModuleText(msgExportHtmlFileExistToOverwrite,
                                             "Files already exist. Do you want to overwrite?"),
                                  QString()) == BrimResultYes;
    };
    // When the folder is to be opened at the end, no success procedure is set and so no message
    // appears.
    if (!setting.CompleteOpenFolder)
        exporter.SuccessProc = [&freeze] {
            // Switched off before the message rather than at the end of the scope, so the editor
            // is not frozen while the message is up.
            freeze.Set(false);
            ProjectUI()->Ok(ModuleText(msgExportPictureDone, "Image exporting is done."), QString());
        };
    exporter.FailProc = [](const QString &AMessage) {
        // A message from the run fills the "%s" of the text, so "disk full" gives "Failed to
        // export images, disk full." An empty one leads to the general text with the support
        // address on a new line.
        if (!AMessage.isEmpty()) {
            ProjectUI()->Ok(FillExportText(ModuleText(msgExportPictureErrorByFileOccupied,
                                                      "Sorry. Failed to export images, %s."),
                                           {AMessage}),
                            QString());
            return;
        }
        ProjectUI()->Ok(ModuleText(msgExportPictureError,
                                   "Sorry, image exporting failed. Please contact us for a solution.") +
                            u'\n' + TURLHelper::SupportMail(),
                        QString());
    };
    freeze.Set(true);
    exporter.Start();
}

void TFunctionModules::ExportBLFile(QWidget *AParent, const QString &ASourceFileName, const QString &ASaveFileName)
{
    RunWithErrorHandling(QStringLiteral("ImportBLFile"), ModuleText(msgExportAppError, "Export demo project failed."), [&] {
        // The export works from the file on disk, so a project without one must be saved first.
        if (ASourceFileName.isEmpty() || !QFileInfo(ASourceFileName).isFile()) {
            ProjectUI()->Ok(ModuleText(msgCloudSyncIsNewProjectAlert,
                                       "Current project is a new one. Please save and then continue."),
                            QString());
            return;
        }
        QString saveName = ASaveFileName;
        // "Demo" becomes "Demo.bl", while "Demo.bl" stays as it is.
        if (!saveName.endsWith(QLatin1String(".bl")))
            saveName += QStringLiteral(".bl");
        // Belongs to this procedure, so an exception destroys it before the outer handler shows
        // its message, which is then not covered.
        std::unique_ptr<TFullScreenAlertWindow> overlay = ShowExportOverlay(AParent, ModuleText(msgExporting, "Exporting..."));
        try {
            QByteArray source = ReadProjectFile(ASourceFileName);
            // Checked before anything is written, so a source that fails leaves an existing target
            // untouched.
            if (!TProjectManager::ValidateFileFormat(source))
                throw ETalvikError(ModuleText(msgExportFail, "Export failed."));
            // The buffer reads directly from source, which must therefore outlive it and stay
            // unchanged while it is in use.
            QBuffer stream(&source);
            stream.open(QIODevice::ReadOnly);
            QByteArray personal;
            if (TProjectManager::ValidateEnterpriseFileFormat(&stream)) {
                // A team project is written again as a personal project under
                // a new ID; nothing is written when it cannot be read.
                const std::unique_ptr<QBuffer> copy = TeamProjectExportPersonalProject(&stream, true);
                if (!copy)
                    throw ETalvikError(ModuleText(msgExportFail, "Export failed."));
                personal = copy->data();
            } else {
                // A personal project's copy still gets an ID of its own.
                personal = DetachTeamProjectStream(source);
            }
            WriteProjectFile(saveName, personal); // a temporary file renamed over the target
        } catch (const std::exception &) {
            // Any standard exception above becomes one ETalvikError, so the user sees the "Export
            // failed." text instead of the handler's AFailText. The original message is dropped
            // here and does not reach the report.
            throw ETalvikError(ModuleText(msgExportFail, "Export failed."));
        }
        overlay.reset();
        TToast::ShowToast(ModuleText(msgExportCompleted, "Export completed."), true, 500);
    });
}

void TFunctionModules::Print(QWidget *AParent, TPrintType APrintType)
{
    if (!FFuncAdapter)
        throw EAssertionFailed(QStringLiteral("No function adapter is registered."));
    TBrimPageWorker *worker = FFuncAdapter->GetPageWorker();
    TProjectManager *project = FFuncAdapter->GetProjectManager();
    if (!project || !project->Document())
        return;
    IProjectDisplay *display = project->Display();
    // Printing goes on without a worker, unlike the picture export, which needs one.
    if (worker)
        worker->SavePageComsData(false);
    QList<TBrimAbstractNode *> list;
    if (APrintType == PtCurrentPage) {
        // The page open in the display comes first, and the worker's current page is used only
        // when the display is missing or has none. If neither gives a page, the list stays empty.
        TBrimAbstractNode *page = display ? display->GetCurrentOpenPage() : nullptr;
        if (!page && worker)
            page = worker->CurrentPage();
        if (page)
            list << page;
    } else {
        // Other print types hand over the main module as a single root node instead of a list of
        // pages.
        list << project->Document()->MainModule();
    }
    TBrimPrinter printer(worker);
    printer.SetContents(list);
    printer.PrintOption()->FPrintType = APrintType;
    printer.SetProjectDisplay(display);
    printer.SetDocumentName(project->Name());
    printer.SetOwner(AParent ? AParent->window() : nullptr);
    // Called after the contents, type and owner are set, so a hook can still change them before
    // the form opens.
    if (OnPrinter)
        OnPrinter(&printer);
    printer.ShowPrintForm();
}

// ---------------------------------------------------------------- mobile preview

void TFunctionModules::StartMobilePreview(QWidget *AParent)
{
    // A missing adapter is treated like a missing project and the call does nothing, whereas the
    // export commands throw.
    TProjectManager *project = FFuncAdapter ? FFuncAdapter->GetProjectManager() : nullptr;
    if (!project || !project->Document() || !AParent)
        return;
    // A running preview is left as it is (a save refreshes it on its own).
    if (FMobilePreview)
        return;
    if (project->CanSaveAs()) {
        ProjectUI()->Ok(ModuleText(msgMainPreviewBeforeSaveProject, "Please save your file before previewing."),
                        QString());
        return;
    }
    if (GetAppOption()->IsShowDownloadAppForm) {
        // A team project (also one converted during this session) publishes
        // through its team sync, not the personal cloud.
        TForm_DownloadApp form(AParent->window(), project->Document()->IsTeamProject() ? nullptr : FFuncAdapter->GetSyncManager(),
                               project);
        AddModalForm(&form);
        if (OnDownloadAppForm)
            OnDownloadAppForm(&form);
        // Publishing replaces the local preview. With any other result, closing the form included,
        // the local server is still started below.
        if (form.exec() == TForm_DownloadApp::PublishResult) {
            if (OnPublishProject)
                OnPublishProject();
            return;
        }
    }
    auto *presenter = new TLocalWebServerPresenter(AParent);
    // Stored before the presenter is shown, so a second start finds it and returns.
    FMobilePreview = presenter;
    presenter->CreateBinding(AParent);
    presenter->Show();
    // The member is cleared only if it still points to this presenter, as StopMobilePreview may
    // already have cleared it. The Released test keeps Release from being called twice.
    presenter->OnCloseProc = [this, presenter] {
        if (FMobilePreview == presenter)
            FMobilePreview = nullptr;
        if (!presenter->Released())
            presenter->Release();
    };
    // The address opens the project's HTML package in the phone's browser.
    presenter->BuildPlayerPackage = [project] {
        // Options are read from the document whenever a package is built, not when the preview
        // starts, so a later build picks up a changed shell or platform.
        THtmlOptions cfg;
        const TBrimPlatform platform = project->Document()->ProjectParam()->Params.BrimPlatform;
        cfg.Init(project->Document()->PreviewParam()->ShellOS(), platform);
        return BuildProjectHtmlPackage(project, cfg);
    };
    if (OnMobilePreview)
        OnMobilePreview(presenter);
    // The server is activated last, once the package builder, the close procedure and the project
    // are in place.
    presenter->SetProjectManager(project);
    presenter->SetActive(true);
}

void TFunctionModules::StopMobilePreview()
{
    if (FMobilePreview) {
        TLocalWebServerPresenter *p = FMobilePreview;
        // Cleared before the delete, so code that runs during destruction, such as the close
        // procedure, finds no preview and cannot reach a half-destroyed one.
        FMobilePreview = nullptr;
        delete p;
    }
}

void TFunctionModules::UpdateMobilePreviewStatus()
{
    if (FMobilePreview)
        FMobilePreview->GoRefresh();
}

void TFunctionModules::RefreshMobilePreview()
{
    if (FMobilePreview)
        FMobilePreview->RefreshWebServer();
}

// ---------------------------------------------------------------- stand-alone preview package

void TFunctionModules::ExportTree(QWidget *AParent)
{
    if (!FFuncAdapter)
        throw EAssertionFailed(QStringLiteral("No function adapter is registered."));
    TProjectManager *project = FFuncAdapter->GetProjectManager();
    if (!project || !project->Document())
        return;
    TFrm_ExportTree form(AParent);
    AddModalForm(&form);
    form.SetProjectManager(project);
    if (OnExportTreeForm)
        OnExportTreeForm(&form);
    // The form does the export itself, so its result is not used and no options are copied out.
    form.exec();
}

void TFunctionModules::ExportApp(QWidget *AParent)
{
    TProjectManager *project = ProjectToExport();
    if (!project)
        return;
    TExportAppOptions options;
    {
        // The block ends the form before the work starts, so only the copied options remain and
        // the overlay has the window to itself.
        TFrmExportApp form(AParent);
        AddModalForm(&form);
        form.SetProjectName(project->Name());
        if (OnExportAppForm)
            OnExportAppForm(&form);
        if (form.exec() != mrOk)
            return;
        options = form.GetExportAppOptions();
    }
    RunWithErrorHandling(QStringLiteral("ExportApp"), ModuleText(msgExportAppError, "Export demo project failed."), [&] {
        std::unique_ptr<TFullScreenAlertWindow> overlay = ShowExportOverlay(AParent, ModuleText(msgExportAppProgress, "Please wait while exporting your project..."));
        TBrimExportAppResource resource;
        TExportAppParams params;
        params.SavePath = options.FilePath;
        params.IsExportSelected = options.IsOnlyExportSelected;
        // Collects the package paths in the fixed order Linux, Windows, Mac. With Linux and
        // Windows chosen, the Windows package is the last one and is the one shown in the file
        // manager.
        QStringList written;
        if (options.IsExportLinux)
            written << resource.Linux()->PackSource(project, params);
        if (options.IsExportWin)
            written << resource.Windows()->PackSource(project, params);
        if (options.IsExportMac)
            written << resource.Mac()->PackSource(project, params);
        // Removed before the message or the file manager comes up, so the overlay does not lie
        // over the window any longer.
        overlay.reset();
        // All paths are registered before the file manager is asked to show one of them.
        for (const QString &path : std::as_const(written))
            brim::platform::RegisterOwnPath(path);
        // The last package written, selected in the file manager.
        if (options.IsAfterOpenFloder && !written.isEmpty())
            brim::platform::ShowInFileManager(written.constLast());
        else
            ProjectUI()->Ok(ModuleText(msgExportAppSuccess, "Your demo project has been successfully exported."),
                            QString());
    });
}

// ---------------------------------------------------------------- HTML package

void TFunctionModules::ExportHtml(QWidget *AParent)
{
    TProjectManager *project = ProjectToExport();
    if (!project)
        return;
    TExportHtmlOptions options;
    {
        // This form takes the project in its constructor, so the hook already sees it set.
        TFrm_ExportHtml form(AParent, project);
        AddModalForm(&form);
        if (OnExportHtmlForm)
            OnExportHtmlForm(&form);
        if (form.exec() != mrOk)
            return;
        options = form.GetExportHtmlOptions();
    }
    RunWithErrorHandling(QStringLiteral("ExportHtml"), ModuleText(msgExportAppError, "Export demo project failed."), [&] {
        std::unique_ptr<TFullScreenAlertWindow> overlay = ShowExportOverlay(AParent, ModuleText(msgExportAppProgress, "Please wait while exporting your project..."));
        TBrimExportHtmlResource resource;
        TExportHtmlParams params;
        params.HtmlOptions = options;
        // The result is the path of either one packed file or a folder, which decides below how it
        // is shown.
        const QString written = resource.Resource()->ExportSource(project, params);
        overlay.reset();
        brim::platform::RegisterOwnPath(written);
        if (options.IsOpenFloder) {
            // A packed export is one file: shown selected.
            if (QFileInfo(written).isFile())
                brim::platform::ShowInFileManager(written);
            else
                brim::platform::RevealInFolder(written);
        }
        else
            ProjectUI()->Ok(ModuleText(msgExportAppSuccess, "Your demo project has been successfully exported."),
                            QString());
    });
}
