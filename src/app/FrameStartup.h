#pragma once
// The start page shown while no project is open: recent projects, new and
// open buttons for personal and team projects, help links, the version line
// and the news teaser read from the product's web service (cached on disk).
#include "libs/vxcoms/VXControls.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikTypes.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class TVXSpeedButton;
class TVxTabButtonBar;
class TVxlabel;

struct TBlogInfoItem
{
    QString FURL;
    QString FTitle;
    QString FDescription;
    QString FImageURL;
    QString FLanguage;
};

// The news item on display: a built-in default and the last one the service
// sent, kept in "index.xml" of the blog folder.
class TBlogInfoManager
{
public:
    // ABlogDir defaults to the user data folder's "blog" folder.
    explicit TBlogInfoManager(const QString &ABlogDir = QString());

    const TBlogInfoItem &DefaultItem() const { return FDefaultItem; }
    const TBlogInfoItem &LastServerItem() const { return FLastServerItem; }
    void Save(const QString &ATitle, const QString &ADescription, const QString &AURL, const QString &AImageURL);
    QString CacheFileName() const;

private:
    void Load();

    QString FBlogDir;
    TBlogInfoItem FDefaultItem;
    TBlogInfoItem FLastServerItem;
};

// The picture beside a recent project on the start page: the top of its
// first page as it was when the project was last closed unchanged, taken from
// the page image cache and kept small in the "cache/Recent" folder.
QString RecentProjectThumbFile(const QString &AProjectFile);
// The stored thumbnail's size in pixels (shown at half of it).
QSize RecentProjectThumbSize();
// What a thumbnail is drawn from: the project file as it lies on disk (its
// size and time) and its first page with that page's change code; empty
// when the file is not there.
QString RecentProjectThumbSource(const QString &AProjectFile, const QString &APageID, const QString &APageCode);
// Whether the stored thumbnail of AProjectFile was drawn from ASource.
bool IsRecentProjectThumbFrom(const QString &AProjectFile, const QString &ASource);
// Writes the thumbnail of APagePicture for AProjectFile (through a temporary
// file), recording ASource in it; false when there is no picture or it
// cannot be written.
bool SaveRecentProjectThumb(const QString &AProjectFile, const QImage &APagePicture,
                            const QString &ASource = QString());

class TFrameStartup : public QWidget, public IObserver
{
    Q_OBJECT
public:
    explicit TFrameStartup(QWidget *AOwner = nullptr);
    ~TFrameStartup() override;

    void RefreshHistoryProjectList();
    void RefreshBlogInfo(bool AIsFirst);
    void DoObserverNotify(TMessageBase *M) override;
    void DoUserLogin();
    void InitStringResource();
    // The name and version lines.
    void RefreshNameAndVersion();
    void RefreshDemoLayout();

    TBlogInfoManager *BlogInfoManager() const { return FBlogInfoManager.get(); }
    // The recent-project rows in display order.
    QList<QLabel *> HistoryRows() const;
    // The thumbnail shown in a row (a child label of the row).
    static QLabel *RowThumb(QLabel *ARow);
    // Opens the recent-project menu for a row (with APopup false it is only prepared).
    void PrepareRowMenu(QLabel *ARow);
    QString MenuRowPath() const { return FMenuRowPath; }
    void SelectTab(int AIndex);
    // The blog item on display.
    QString BlogURL() const { return FBlogURL; }
    QString BlogTitle() const { return FBlogTitle; }
    QString BlogComments() const { return FBlogComments; }
    QString BlogImageURL() const { return FBlogImageURL; }
    // True while the service has not answered the article request.
    bool IsBlogRequestPending() const { return FBlogRequestPending; }
    bool HasRequest = false;
    bool IsShowBlog = false;

    // What the page asks of the main window.
    std::function<void(TBrimProjectType)> OnNewProject;
    std::function<void(const QString &)> OnOpenFile; // path, alerts on
    std::function<void()> OnOpenFileDialog;
    std::function<void(const QString &)> OnRunAction; // an action of the main window by name
    std::function<void()> OnOpenExamples;
    // Whether a user is signed in, and that user's token.
    std::function<bool()> IsUserLogin;
    std::function<QString()> UserToken;

    QWidget *Rect_main = nullptr;
    QLabel *Lab_Name = nullptr;
    QLabel *Txt_Version = nullptr;
    QLabel *Txt_Active = nullptr;
    QWidget *Layout_Beta = nullptr;
    QWidget *Lay_Left = nullptr;
    QWidget *Lay_Right = nullptr;
    QWidget *Lay_Demo = nullptr;
    TVxlabel *Txt_OpenDemo = nullptr;
    TVXSpeedButton *Btn_DemoClose = nullptr;
    QWidget *Lay_History = nullptr;
    QLabel *Lab_recent = nullptr;
    QWidget *Lay_Video = nullptr;
    TVxlabel *Lab_Video = nullptr;
    TVxlabel *Lab_GetStarted = nullptr;
    TVxlabel *Lab_popup_help = nullptr;
    TVxlabel *Lab_stack_help = nullptr;
    TVxlabel *Lab_scroll_page_help = nullptr;
    QWidget *Lay_Blog = nullptr;
    QLabel *Img_Blog = nullptr;
    QLabel *Txt_BlogTitle = nullptr;
    QLabel *Txt_BlogComments = nullptr;
    TVxlabel *Lab_Tutorial = nullptr;
    TVxlabel *Lab_Team_Help = nullptr;
    TVxlabel *Lab_Design = nullptr;
    TVxlabel *Lab_SampleProjects = nullptr;
    QWidget *Lay_CollaborationProject = nullptr;
    QWidget *Lay_PersonalProject = nullptr;
    TVxIconButton *Btn_NewCollaboration = nullptr;
    TVxIconButton *Btn_OpenCollaboration = nullptr;
    TVxIconButton *Btn_TeamManager = nullptr;
    TVxIconButton *Btn_NewPersonal = nullptr;
    TVxIconButton *Btn_OpenPersonal = nullptr;
    TVxIconButton *Rect_Open = nullptr;
    TVxTabButtonBar *Tab_Collaboration = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Mem_OpenProject = nullptr;
    QAction *Mem_OpenDir = nullptr;
    QAction *Mem_RemoveProject = nullptr;
    QAction *Mem_CleanAll = nullptr;
    QMenu *Pop_OpenProject = nullptr;
    QAction *Mu_Local = nullptr;
    QAction *Mu_Cloud = nullptr;
    QAction *Mu_Sp_Open = nullptr;
    QAction *Mu_Samples = nullptr;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void BuildLayout();
    void TabSelected(int AIndex);
    void OpenRow(const QString &APath);
    void OpenLink(TVxlabel *ALabel);
    void RequestBlog();
    void OnBlogReply(const QString &AText);
    void DownloadBlogPicture(const QString &ALocalPath);
    void ShowBlogPicture(const QString &ALocalPath);
    void ShowCachedBlog();
    void ShowDefaultBlog();
    // The teaser shows an article of the service (a fresh or a cached one)
    // and stays hidden otherwise.
    void SetArticleShown(bool AValue);
    void OpenDemo();

    std::unique_ptr<TBlogInfoManager> FBlogInfoManager;
    QString FBlogURL;
    QString FBlogTitle;
    QString FBlogComments;
    QString FBlogImageURL;
    QString FMenuRowPath;
    bool FSubscribed = false;
    bool FBlogRequestPending = false;
    bool FArticleShown = false;
};
