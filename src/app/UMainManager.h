#pragma once
// One process-wide entry through which panels of other subsystems (layout
// buttons of the property area, the project panel, the work container) run
// editing and project commands on the open project without holding the main
// window. It only knows the open project's manager and page worker; the main
// window keeps both current.
#include <QString>
#include <memory>

class TBrimPageWorker;
class TProjectManager;

class TMain
{
public:
    // The editing commands that need the worker's selection.
    class TEditAction
    {
    public:
        TProjectManager *ProjectManager = nullptr;
        TBrimPageWorker *PageWorker = nullptr;
        void Group();
        void UnGroup();
        void Undo();
        void Redo();
    };

    class THelpAction
    {
    public:
        void OpenHelp();
    };

    // The exports run through their own modules; these entries stay empty.
    class TExportAction
    {
    public:
        TProjectManager *ProjectManager = nullptr;
        TBrimPageWorker *PageWorker = nullptr;
        void App() {}
        void Html() {}
        void Image() {}
        void Tree() {}
    };

    // Commands on the project tree, and saving.
    class TProject
    {
    public:
        TProjectManager *ProjectManager = nullptr;
        TBrimPageWorker *PageWorker = nullptr;
        void NewPage();
        void NewModule();
        void MoveNext();
        void MovePrevious();
        void ShowNode(bool AIsShow);
        void ImportFromTemplate(const QString &AFilePath);
        // A team project's page can only be locked once the project was synced.
        void LockEditorCurrentPage();
        // Both end every edit on the canvas first, so that an open text editor's
        // text and an open component editor's work are part of what gets written.
        bool Save();
        bool SaveAs();

    private:
        void Execute(int AAction, void *AData = nullptr);
        void EndCanvasEditing();
    };

    TMain();
    ~TMain();
    TMain(const TMain &) = delete;
    TMain &operator=(const TMain &) = delete;

    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AValue);
    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    void SetPageWorker(TBrimPageWorker *AValue);

    TEditAction *EditAction() const { return FEditAction.get(); }
    THelpAction *HelpAction() const { return FHelpAction.get(); }
    TExportAction *ExportAction() const { return FExportAction.get(); }
    TProject *ProjectAction() const { return FProjectAction.get(); }

    // Commands on the selection of the worker's active group; none without a worker.
    void Edit_Com_AlignLeft();
    void Edit_Com_AlignHoriCenter();
    void Edit_Com_AlignRight();
    void Edit_Com_AlignTop();
    void Edit_Com_AlignVertMiddle();
    void Edit_Com_AlignBottom();
    void Edit_Com_EqualSpaceHori();
    void Edit_Com_EqualSpaceVert();
    void Edit_Com_HoriShrink();
    void Edit_Com_HoriGrow();
    void Edit_Com_VertShrink();
    void Edit_Com_VertGrow();
    void Edit_Com_BringtoFront();
    void Edit_Com_SendToBack();
    void Edit_Com_BringForward();
    void Edit_Com_SendBackward();

private:
    TProjectManager *FProjectManager = nullptr;
    TBrimPageWorker *FPageWorker = nullptr;
    std::unique_ptr<TEditAction> FEditAction;
    std::unique_ptr<THelpAction> FHelpAction;
    std::unique_ptr<TExportAction> FExportAction;
    std::unique_ptr<TProject> FProjectAction;
};

// The facade, made on first use.
TMain *Main();
