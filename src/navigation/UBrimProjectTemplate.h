#pragma once
// The one entry to templates: the local store and the service client, the
// lists fetched and merged into the store, the page template list collected
// page by page; and the list card that shows one template.
#include "UBrimTemplateFileManager.h"
#include "UBrimTemplateSyncManager.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QVBoxLayout;

class TTemplateManager
{
public:
    TTemplateManager();
    ~TTemplateManager();
    TTemplateManager(const TTemplateManager &) = delete;
    TTemplateManager &operator=(const TTemplateManager &) = delete;

    // Made on first use (which reads the index); FreeInstance writes it.
    static TTemplateManager &I();
    static bool HasInstance();
    static void FreeInstance();

    // The next page list fetch starts again from page 1.
    void CleanPageTemplateInfo();
    int NextPageIndex() const { return FIndex; }
    int CollectedPageCount() const { return int(FPageList.size()); }

    // Refreshes the three category lists; failures change nothing.
    void GetTemplateCategory(QObject *AOwner);
    // ADone runs when the answer was handled, whether it succeeded or not.
    void GetTemplateListFromServer(QObject *AOwner, std::function<void()> ADone);
    void GetSampleListFromServer(QObject *AOwner, std::function<void()> ADone);
    void GetPageListFromServer(QObject *AOwner, std::function<void()> ADone);

    void DownloadTemplate(QObject *AOwner, const TAbstractTemplate &ATemplate,
                          TTemplateSyncManager::TResultProc AResult, TTemplateSyncManager::TProcessProc AProcess);
    // Downloads a template to be opened. AReady gets its local file, or an empty
    // path when the download failed, whose reason the user is then shown.
    void DownloadTemplateFile(QObject *AOwner, const TAbstractTemplate &ATemplate,
                              std::function<void(const QString &APath)> AReady,
                              TTemplateSyncManager::TProcessProc AProcess);
    void DownloadThumb(QObject *AOwner, const TAbstractTemplate &ATemplate, TTemplateSyncManager::TResultProc AResult,
                       TTemplateSyncManager::TProcessProc AProcess);
    void Upload(QObject *AOwner, const QString &AZipPath, const TTemplateUploadOptions &AOptions,
                TTemplateSyncManager::TUploadProc ACallBack);

    int GetTemplateTypeIDByTitle(TTemplateCategory AType, const QString &ATitle) const;
    QString GetTemplateTypeTileByID(TTemplateCategory AType, int AID) const;

    const std::vector<std::unique_ptr<TAbstractTemplate>> &TemplateList() const { return FFile->TemplateList(); }
    const QList<TTemplateTypeIDItem> &ProjectCategoryList() const { return FFile->ProjectCategoryList(); }
    const QList<TTemplateTypeIDItem> &SampleCategoryList() const { return FFile->SampleCategoryList(); }
    const QList<TTemplateTypeIDItem> &PageFunctionList() const { return FFile->PageFuncList(); }
    TTemplateFileManager &File() { return *FFile; }
    TTemplateSyncManager &Sync() { return *FSync; }

private:
    void GetList(QObject *AOwner, TBrimTemplateType AType, std::function<void()> ADone);
    void RequestPage(QObject *AOwner, std::function<void()> ADone);

    int FIndex = 1;
    TTemplateRecords FPageList;
    std::unique_ptr<TTemplateSyncManager> FSync;
    std::unique_ptr<TTemplateFileManager> FFile;
    // Answers that arrive after the manager went are dropped.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// The running bar a template dialog shows while a template downloads; hidden
// until then.
QProgressBar *NewTemplateDownloadIndicator(QWidget *AParent);
// The dialog body ("Lay_Background") filling AClientArea: a download disables
// it whole. Its own vertical layout is returned through ALayout.
QWidget *NewTemplateDialogBody(QWidget *AClientArea, QVBoxLayout **ALayout);

// Adds a card to AList for each template of the store that AMatch accepts and
// makes the list's first card current; answers how many cards the list holds.
int AddTemplateCards(QListWidget *AList, const std::function<bool(const TAbstractTemplate &)> &AMatch);

// One template as a card of a list: the thumbnail, the title and, while the
// template downloads, a progress bar. A missing thumbnail is fetched once.
class TTemplateListItem : public QWidget
{
    Q_OBJECT
public:
    explicit TTemplateListItem(QWidget *AParent = nullptr);
    ~TTemplateListItem() override;

    const TAbstractTemplate *Template() const { return FTemplate; }
    // Binds the template (not owned unless IsFreeTemplate) and shows its thumbnail.
    void SetTemplate(const TAbstractTemplate *ATemplate);
    void SetIsFreeTemplate(bool AValue) { FIsFreeTemplate = AValue; }
    void SetProcess(int APercent);
    bool IsRequest() const { return FIsRequest; }
    QImage Bitmap() const { return FBitmap; }
    QProgressBar *Progress() const { return FProgress; }
    QLabel *TitleLabel() const { return FText; }

    static QImage EmptyPicture();
    static QImage PlaceholderPicture();

private:
    void LoadThumbnail();
    void SetBitmap();

    const TAbstractTemplate *FTemplate = nullptr;
    bool FIsFreeTemplate = false;
    bool FIsRequest = false;
    QLabel *FImage = nullptr;
    QLabel *FText = nullptr;
    QProgressBar *FProgress = nullptr;
    QImage FBitmap;
};

// The hover card above a list item: the template's category and author.
class TFrame_TemplateZoomer : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_TemplateZoomer(QWidget *AParent);
    // Places the card above ARect of AControl (the whole control when null),
    // kept inside the form.
    void ShowControl(QWidget *AControl, const QRect &ARect = QRect());
    void SetSource(const TAbstractTemplate *ATemplate);
    // Shows the card of the list item under the pointer (ATemplateOfRow answers
    // null for a row without a template) and hides it over no item or off the
    // list; the pointer is ignored while a combo box of the form is dropped down.
    void FollowList(QListWidget *AList, std::function<const TAbstractTemplate *(int ARow)> ATemplateOfRow);
    const TAbstractTemplate *Source() const { return FTemplate; }
    QLabel *Txt_Details = nullptr;
    QLabel *Txt_Author = nullptr;
    // How often the texts were built (a test reads it).
    int BuildCount() const { return FBuildCount; }

protected:
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    const TAbstractTemplate *FTemplate = nullptr;
    int FBuildCount = 0;
    QListWidget *FList = nullptr;
    const QObject *FViewport = nullptr;
    std::function<const TAbstractTemplate *(int ARow)> FTemplateOfRow;
};
