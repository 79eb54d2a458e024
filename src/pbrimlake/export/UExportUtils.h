#pragma once
// The export framework (a run with before and after steps, progress, cancel,
// success and failure procedures, optionally under a full-window overlay)
// and the image export built on it: one PNG or JPEG file per page, in a
// folder tree that mirrors the page tree, the pictures taken from the page
// image cache.
//
// Files are only ever written inside the chosen folder: titles become single
// safe names, a file that was already there is replaced only after the user
// agreed once in the run (through a temporary file renamed over it), and
// otherwise the new file gets a name of its own.
#include "resources/UBrimTypes.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include "libs/vxlib/kit/UPromptWindows.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TBrimAbstractNode;
class TBrimCacheManager;
class TBrimPage;
class TBrimPageWorker;
class IProjectDisplay;

// What the image export dialog hands to the exporter.
struct TExportPictureSetting
{
    TProjectTreeScope Scope = esSelNodes;
    QString FilePath;
    float Scale = 2;
    int CustomWidth = 0;
    bool Transprant = false;
    bool CompleteOpenFolder = false;
    bool ShowFacade = false;
    bool AutoAddSerialNumber = false;
    bool AutoSortPage = true;
    bool AddBorder = false;
    bool IncludOutComs = false;
    bool IncludeCommentComs = false;
    bool IncludeOutCommentComs = false;
    int TotalPages = 0;
    QString FileExtension = QStringLiteral(".png");
    // JPEG quality; -1 for PNG.
    int Quality = -1;
    bool IncludeChildPage = true;
    bool OverrideSave = false;
    bool IsEffectiveArea = false;
    QMarginsF Margin;
    TShellOS ShellOS = SoIOS;
    TShellDrawMode ShellDrawMode = SmNormal;
    bool IShowHidePage = false;
    bool IsShowPageParentHidden = false;
};

struct TExportProgress
{
    int Total = 0;
    int Index = 0;
    TBrimAbstractNode *Node = nullptr;
};

// One export run over a list of nodes.
class TExportBase
{
public:
    // Both must be given: raises ETalvikError "Parameter is null." otherwise.
    TExportBase(TBrimPageWorker *APageWorker, const QList<TBrimAbstractNode *> &AList);
    virtual ~TExportBase();
    TExportBase(const TExportBase &) = delete;
    TExportBase &operator=(const TExportBase &) = delete;

    // Runs the whole export before it returns; nothing for an empty list.
    virtual void Start();
    // Marks the run cancelled; the procedure is called when it ends.
    void Cancel(std::function<void()> ACancelProc = {});

    bool IsRunning() const { return FIsRuning; }
    bool IsCancel() const { return FIsCancel; }
    // The object frees itself at the end of Start (made with new).
    bool AutoRelease() const { return FAutoRelease; }
    void SetAutoRelease(bool AValue) { FAutoRelease = AValue; }
    int PageTotalCount() const { return FPageTotalCount; }
    int CurrentExportIndex() const { return FCurrentExportIndex; }
    const TExportProgress &ExportProgress() const { return FExportProgress; }

    // The pictures come from this cache (the process-wide one unless set).
    void SetCacheManager(TBrimCacheManager *AManager) { FCacheManager = AManager; }
    TBrimCacheManager *CacheManagerUsed() const;
    // Where the page open before the run is opened again, so that the tree
    // follows; without one the worker loads it directly.
    void SetProjectDisplay(IProjectDisplay *ADisplay) { FDisplay = ADisplay; }

    std::function<void()> SuccessProc;
    std::function<void(const QString &AMessage)> FailProc;
    std::function<void()> BeforeProc;
    std::function<void()> AfterProc;
    std::function<void(int ATotal, int AIndex, TBrimAbstractNode *ANode)> ProgressProc;

protected:
    virtual void DoStart();
    virtual void BeforeExport();
    virtual void AfterExport();
    virtual void DoExport() = 0;
    virtual void CalcPageTotalCount();
    virtual void DoProgress();
    void ProcessMessages();

    TBrimPageWorker *FPageWorker;
    QList<TBrimAbstractNode *> FList;
    bool FIsRuning = false;
    bool FIsCancel = false;
    bool FAutoRelease = false;
    TBrimPage *FCurrentPage = nullptr;
    std::function<void()> FCancelProc;
    int FPageTotalCount = 0;
    int FCurrentExportIndex = 0;
    TExportProgress FExportProgress;
    TBrimCacheManager *FCacheManager = nullptr;
    IProjectDisplay *FDisplay = nullptr;

private:
    bool FAfterDone = false;
};

// The same with a full-window overlay showing the progress and a cancel button.
class TExportAlertBase : public TExportBase
{
public:
    using TExportBase::TExportBase;
    ~TExportAlertBase() override;

    bool ShowPrompt() const { return FShowPrompt; }
    void SetShowPrompt(bool AValue) { FShowPrompt = AValue; }
    // The window the overlay covers (the active window unless set).
    void SetPromptOwner(QWidget *AOwner) { FPromptOwner = AOwner; }
    TFullScreenAlertWindow *PromptAlert() const { return FPromptAlert; }

protected:
    virtual void DoShowPrompt();
    virtual void ClosePrompt();
    virtual void UpdatePrompt(const QString &ATitle, const QString &AInfo);
    void BeforeExport() override;
    void AfterExport() override;

    bool FShowPrompt = false;
    QPointer<TFullScreenAlertWindow> FPromptAlert;
    QPointer<QWidget> FPromptOwner;
    float FPageScale = 1;
};

// The image export.
class TExportPicture : public TExportAlertBase
{
public:
    using TExportAlertBase::TExportAlertBase;

    TExportPictureSetting &Setting() { return FSetting; }
    void SetSetting(const TExportPictureSetting &AValue) { FSetting = AValue; }
    void Start() override;

    // Asked once per run when a file of the same name is already on disk;
    // true replaces such files. Without it they are kept and the new files
    // get names of their own.
    std::function<bool()> ConfirmOverwrite;
    // Files written by the run, in order.
    const QStringList &WrittenFiles() const { return FWritten; }

    // A page or folder title as one file name: no separators, control
    // characters, reserved characters, leading or trailing dots or blanks
    // (never "." or ".." nor a hidden file) and at most 200 bytes of UTF-8.
    static QString SafeName(const QString &ATitle);

protected:
    void DoStart() override;
    void DoExport() override;
    void DoProgress() override;
    virtual QString GetExportFileName(const QString &AFolder, const QString &ATitle, int AIndex) const;

private:
    void ExportNodes(const QList<TBrimAbstractNode *> &AList, const QString &AFolder);
    void ExportPage(TBrimPage *APage, const QString &AFolder, int AIndex);
    // The scale of a page's picture after the 6000-pixel limit.
    float PageScale(TBrimPage *APage) const;
    QString UniqueFileName(const QString &APath);
    QString UniqueFolderName(const QString &APath);
    bool IsFreeOnDisk(const QString &APath);
    void WritePicture(TBrimPage *APage, const QString &AFileName);

    TExportPictureSetting FSetting;
    int FDigits = 2;
    QHash<QString, int> FFileCounter;
    QSet<QString> FUsed;
    QStringList FWritten;
    int FOverwrite = -1; // not asked yet
    QString FRoot;
};

// Fills the "%s" and "%d" places of a language text in order.
QString FillExportText(QString AText, const QStringList &AArgs);
