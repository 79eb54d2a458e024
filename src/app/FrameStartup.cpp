/*
 * Builds the start page of the application: new and open buttons for personal and team projects, a
 * list of recent projects with thumbnails, help links and a blog teaser. Free functions name,
 * stamp and store the thumbnails, which the list reads back by project path. Actions leave the
 * frame through callbacks set by its owner, while messages from the language, history and team
 * subjects come back in and refresh captions or rows. The teaser takes its article from the
 * service when a user is signed in and otherwise from a small XML cache, with a built-in item as
 * the last resort.
 */
#include "FrameStartup.h"
#include "talvik/TalvikSaveFile.h"
#include "team/FormTeamProjectList.h"
#include "team/UEnterpriseFileManager.h"
#include "resources/UUiPictures.h"

#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikDownloader.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <pugixml.hpp>

namespace {
constexpr int kRowHeight = 36;
// Ten rows of 36 pixels make 360, which BuildLayout reserves as the minimum height of the recent
// list.
constexpr int kMaxRows = 10;
// The thumbnail of a recent project, in logical pixels; stored at twice that.
constexpr int kThumbWidth = 48;
constexpr int kThumbHeight = 30;
// Shared by two kinds of label: a help link keeps its web address under this property, a recent
// row its file path. The click handlers read it back, so both sides must use the same name.
const char *const kPathProperty = "TagString";

QString ClientVersion() { return GetServiceSettings().ClientVersion; }

// Links taken from a reply open only when they are web addresses.
QString SafeWebURL(const QString &AURL) { return IsHttpURL(AURL.trimmed()) ? AURL.trimmed() : QString(); }

QString DocLink(const char *APath) { return TURLHelper::DocumentationBase() + QLatin1String(APath); }
QString WebLinkPath(const char *APath) { return TURLHelper::WebSiteBase() + QLatin1String(APath); }

// Never returns a null pixmap: when the resource can't be loaded, an 80 by 80 filled square takes
// its place, the size of the teaser's picture label.
QPixmap BuiltInBlogPicture()
{
    QPixmap logo(QStringLiteral(":/app/images/blog_logo.png"));
    if (logo.isNull()) {
        // A plain drawn mark stands in for the built-in picture.
        logo = QPixmap(80, 80);
        logo.fill(QColor::fromRgba(0xFFFE4066));
    }
    return logo;
}

// A kit button of the start page: the primary one filled in the link colour,
// the others outlined; a picture of the set before the caption.
TVxIconButton *StartButton(QWidget *AParent, const char *AName, const char *APicture, bool APrimary)
{
    // The button starts without a caption; InitStringResource supplies it through
    // SetStartButtonText, which also sets the size. An icon-only button needs a fixed size from
    // its creator.
    auto *b = new TVxIconButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->SetRadius(4);
    const QColor ink = APrimary ? QColor(Qt::white) : VxTheme::Argb(VxTheme::DarkText);
    b->SetFill(APrimary ? VxTheme::Argb(VxTheme::LinkRed) : QColor(Qt::white));
    b->SetHoverColor(APrimary ? VxTheme::Argb(VxTheme::LinkRed).darker(110) : VxTheme::Argb(VxTheme::HoverGrey));
    b->SetStroke(APrimary ? QColor(Qt::transparent) : VxTheme::Argb(0xFFD0D0D0));
    b->SetFontColor(ink);
    b->SetIconVisible(true);
    b->SetBitmap(UiPicture(QLatin1String(APicture), 16, ink));
    b->SetBitmapSize(16);
    b->SetText(QString());
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Sets the caption (also as the button's text) and a width that shows it whole.
void SetStartButtonText(TVxIconButton *AButton, const QString &AText, int AMinWidth)
{
    AButton->SetText(AText);
    AButton->setText(AText);
    // The caption's width plus the 16-pixel picture, a gap of 3, 6 on both sides and 16 to spare.
    // A caption of 100 pixels needs 147 and outgrows a minimum of 130; one of 60 needs 107 and
    // gets the 130. With a minimum of 0 the caption alone decides.
    const int need = AButton->fontMetrics().horizontalAdvance(AText) + 16 + 3 + 2 * 6 + 16;
    AButton->setFixedSize(qMax(AMinWidth, need), 32);
}

QPixmap CenterSquare(const QImage &AImage)
{
    // The side is the shorter edge, so the cut stays inside the picture. An image of 200 by 80
    // gives a side of 80 and x = 60, y = 0. In the default rounding mode halves go to the even
    // number: a width of 83 gives 1.5 and so x = 2, which still ends at 82.
    const int side = qMin(AImage.width(), AImage.height());
    const int x = int(std::nearbyint((AImage.width() - side) / 2.0));
    const int y = int(std::nearbyint((AImage.height() - side) / 2.0));
    return QPixmap::fromImage(AImage.copy(x, y, side, side));
}
} // namespace

// ---------------------------------------------------------------- recent thumbnails

QString RecentProjectThumbFile(const QString &AProjectFile)
{
    // The name is the SHA-1 of the absolute path, so a relative and an absolute spelling of one
    // file share a thumbnail, and characters of the path can't upset the file name. A project that
    // is moved or renamed gets a different thumbnail file.
    const QByteArray key = QFileInfo(AProjectFile).absoluteFilePath().toUtf8();
    return GetRecentThumbDir() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".png");
}

QSize RecentProjectThumbSize()
{
    // Twice the logical size gives 96 by 60 pixels; the list draws them at a device pixel ratio of
    // 2, which brings them back to 48 by 30.
    return {kThumbWidth * 2, kThumbHeight * 2};
}

namespace {
// The PNG text key under which a thumbnail carries its source stamp. Changing it makes the
// thumbnails already stored count as outdated.
const QString ThumbSourceKey = QStringLiteral("Source");
} // namespace

// Builds a stamp of everything the thumbnail depends on: file size, modification time, page and
// its code, and the thumbnail's pixel size. For example, 5120 bytes with page p1 and code c7 gives
// "5120 <milliseconds> p1 c7 96x60". A change in one part gives a different stamp, so
// IsRecentProjectThumbFrom reports the stored picture as outdated.
QString RecentProjectThumbSource(const QString &AProjectFile, const QString &APageID, const QString &APageCode)
{
    const QFileInfo info(AProjectFile);
    // Without a file or a page there is nothing to stamp; the empty result is what
    // IsRecentProjectThumbFrom refuses.
    if (!info.isFile() || APageID.isEmpty())
        return QString();
    const QSize size = RecentProjectThumbSize();
    return QStringLiteral("%1 %2 %3 %4 %5x%6")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(APageID, APageCode)
        .arg(size.width())
        .arg(size.height());
}

bool IsRecentProjectThumbFrom(const QString &AProjectFile, const QString &ASource)
{
    // A PNG without the text key reads back as an empty string, so an empty stamp would match it
    // by accident.
    if (ASource.isEmpty())
        return false;
    // Only the PNG's text is read, not its pixels.
    QImageReader reader(RecentProjectThumbFile(AProjectFile), "PNG");
    return reader.canRead() && reader.text(ThumbSourceKey) == ASource;
}

// Scales the page to the thumbnail's width, crops it and writes it with its stamp to the file
// named by RecentProjectThumbFile. Returns true when the final commit succeeds; an empty path, a
// null picture or a failed step gives false.
bool SaveRecentProjectThumb(const QString &AProjectFile, const QImage &APagePicture, const QString &ASource)
{
    if (AProjectFile.isEmpty() || APagePicture.isNull())
        return false;
    // The top of the page, as wide as the thumbnail.
    const QSize size = RecentProjectThumbSize();
    // Scaling goes by width and keeps the proportions. A page of 1440 by 3000 becomes 96 by 200
    // and is then cut to its top 60 rows; one of 1440 by 300 becomes 96 by 20 and stays that low,
    // as nothing is padded.
    QImage thumb = APagePicture.scaledToWidth(size.width(), Qt::SmoothTransformation);
    if (thumb.height() > size.height())
        thumb = thumb.copy(0, 0, size.width(), size.height());
    // The stamp is set on the final image, after scaling and cropping, so that it belongs to the
    // picture that gets written. An unstamped thumbnail still shows in the list but never matches
    // a source.
    if (!ASource.isEmpty())
        thumb.setText(ThumbSourceKey, ASource);
    // The folder has to exist before the file is opened in it; mkpath also succeeds when it is
    // already there.
    if (!QDir().mkpath(GetRecentThumbDir()))
        return false;
    TAtomicSaveFile file(RecentProjectThumbFile(AProjectFile));
    if (!file.open(QIODevice::WriteOnly) || !thumb.save(&file, "PNG"))
        return false;
    return file.commit();
}

// ---------------------------------------------------------------- blog cache

TBlogInfoManager::TBlogInfoManager(const QString &ABlogDir) : FBlogDir(ABlogDir.isEmpty() ? GetBlogDir() : ABlogDir)
{
    // The folder is made before Load, and the built-in item is filled whether or not a cache
    // exists, so DefaultItem can be used straight after construction.
    QDir().mkpath(FBlogDir);
    FDefaultItem.FURL = TURLHelper::WebLink(wlBlog);
    FDefaultItem.FTitle = QStringLiteral("Brimlake v3.2 Released!");
    FDefaultItem.FDescription = QStringLiteral("See the 5 major new features in it.");
    // A marker, not a path that can be loaded: ShowDefaultBlog takes the picture from
    // BuiltInBlogPicture. It still has to be non-empty, because ShowCachedBlog tests it before
    // falling back to this item.
    FDefaultItem.FImageURL = QStringLiteral("Resource_images_blog_logo");
    FDefaultItem.FLanguage = QStringLiteral("en");
    Load();
}

QString TBlogInfoManager::CacheFileName() const { return FBlogDir + QStringLiteral("/index.xml"); }

void TBlogInfoManager::Load()
{
    // Cleared first, so a missing or unreadable cache leaves an empty item. Its empty language is
    // not "en", which sends ShowCachedBlog to the built-in article.
    FLastServerItem = {};
    pugi::xml_document doc;
    if (!QFileInfo::exists(CacheFileName()) || !LoadXmlDocumentFromFile(doc, CacheFileName()))
        return;
    const pugi::xml_node root = doc.child("ServerBlog");
    const pugi::xml_node item = GetChildNode(root, QStringLiteral("Item"));
    if (!item)
        return;
    FLastServerItem.FURL = ReadAttrStr(item, QStringLiteral("URL"));
    // Title and description are stored percent-encoded and decoded here, the reverse of Save: "50%
    // off" is written as "50%25%20off". The address, picture and language are stored as they are,
    // so both methods must treat the same fields alike.
    FLastServerItem.FTitle = QUrl::fromPercentEncoding(ReadAttrStr(item, QStringLiteral("title")).toUtf8());
    FLastServerItem.FDescription =
        QUrl::fromPercentEncoding(ReadAttrStr(item, QStringLiteral("description")).toUtf8());
    FLastServerItem.FImageURL = ReadAttrStr(item, QStringLiteral("imageURL"));
    FLastServerItem.FLanguage = ReadAttrStr(item, QStringLiteral("language"));
}

void TBlogInfoManager::Save(const QString &ATitle, const QString &ADescription, const QString &AURL,
                            const QString &AImageURL)
{
    // The item in memory is replaced before the file is written, so LastServerItem is up to date
    // for this run even if the write fails. The values are positional: address, title,
    // description, picture, language. The language is fixed at "en", the one value ShowCachedBlog
    // accepts.
    FLastServerItem = {AURL, ATitle, ADescription, AImageURL, QStringLiteral("en")};
    pugi::xml_document doc;
    pugi::xml_node item = doc.append_child("ServerBlog").append_child("Item");
    WriteAttrStr(item, QStringLiteral("URL"), AURL);
    WriteAttrStr(item, QStringLiteral("title"), QString::fromLatin1(QUrl::toPercentEncoding(ATitle)));
    WriteAttrStr(item, QStringLiteral("description"), QString::fromLatin1(QUrl::toPercentEncoding(ADescription)));
    WriteAttrStr(item, QStringLiteral("imageURL"), AImageURL);
    WriteAttrStr(item, QStringLiteral("language"), FLastServerItem.FLanguage);
    QDir().mkpath(FBlogDir);
    SaveXmlDocumentToFile(doc, CacheFileName()); // a cache: a failed write only costs the next start
}

// ---------------------------------------------------------------- frame

TFrameStartup::TFrameStartup(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("FrameStartup"));
    // Made before the layout and the string setup, and kept for the frame's lifetime; the teaser
    // methods use it without a null check.
    FBlogInfoManager = std::make_unique<TBlogInfoManager>();
    // Creates the widgets, menus and actions that the rest of the constructor touches, so it must
    // come before them.
    BuildLayout();
    Lay_Blog->hide();
    // 400 wide where there is room; narrower beside both side panels on a
    // 1280-pixel screen.
    Lay_Right->setMinimumWidth(240);
    Lay_Right->setMaximumWidth(400);
    Lay_Demo->setFixedWidth(200);
    Mu_Samples->setVisible(false);
    Mu_Sp_Open->setVisible(false);

    Tab_Collaboration->SetBottomLineVisible(true);
    Tab_Collaboration->SetBackgroundColor(QColor(Qt::transparent));
    Tab_Collaboration->SetSelColor(QColor::fromRgba(0xFFE0E0E0));
    Tab_Collaboration->SetText(MessageStrs[msgProjectTypePersonal] + QLatin1Char(',') +
                               MessageStrs[msgProjectTypeTeam]);
    // Called by the tab bar with the chosen index. SelectTab calls TabSelected itself as well, so
    // the panels are switched whether or not the bar reports a selection made from code.
    Tab_Collaboration->OnSelected = [this](QObject *, int index) { TabSelected(index); };
    const int stored = GetAppOption()->StartupProjectTypeIndex;
    // Any stored value other than 1 becomes 0, since SelectTab throws on an index outside 0 and 1.
    // A stored 7 therefore opens the personal tab.
    SelectTab(stored == 1 ? 1 : 0);

    LanguageManager->Observable()->RegObserver(this);
    THistoryProjectManager::Instance()->Observable()->RegObserver(this);
    TeamProjectRemovedMessages()->RegObserver(this);
    FSubscribed = true;
    // The widgets have no captions until this runs; it must follow BuildLayout, and it is run
    // again when the language changes.
    InitStringResource();
    RefreshHistoryProjectList();
}

TFrameStartup::~TFrameStartup()
{
    // The subjects outlive this frame's use of them, so each registration of the constructor is
    // undone here; otherwise a later message would reach a destroyed object.
    if (FSubscribed) {
        LanguageManager->Observable()->UnRegObserver(this);
        THistoryProjectManager::Instance()->Observable()->UnRegObserver(this);
        TeamProjectRemovedMessages()->UnRegObserver(this);
    }
}

void TFrameStartup::BuildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 30);
    Rect_main = new QWidget(this);
    Rect_main->setObjectName(QStringLiteral("Rect_main"));
    Rect_main->setStyleSheet(QStringLiteral("#Rect_main { background: white; }"));
    // Centred, 960 by 560 where there is room and narrower where there is not.
    Rect_main->setMinimumSize(640, 520);
    Rect_main->setMaximumSize(960, 640);
    Rect_main->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *centred = new QHBoxLayout;
    // Stretches of 1 against 100 give the panel nearly all the room until it reaches its maximum
    // size. Beyond that the stretches on both sides share the rest and keep it centred; the
    // vertical layout works the same way.
    centred->addStretch(1);
    centred->addWidget(Rect_main, 100);
    centred->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(centred, 100);
    outer->addStretch(1);
    auto *main = new QVBoxLayout(Rect_main);

    auto *top = new QHBoxLayout;
    Lab_Name = new QLabel(Rect_main);
    Lab_Name->setTextFormat(Qt::PlainText);
    Txt_Version = new QLabel(Rect_main);
    Txt_Active = new QLabel(Rect_main);
    Txt_Active->hide();
    Layout_Beta = new QWidget(Rect_main);
    Layout_Beta->hide();
    top->addWidget(Lab_Name);
    top->addWidget(Txt_Version);
    top->addStretch(1);
    main->addLayout(top);

    auto *projects = new QHBoxLayout;
    Tab_Collaboration = new TVxTabButtonBar(Rect_main);
    Tab_Collaboration->setFixedHeight(36);
    main->addWidget(Tab_Collaboration);
    // The personal and team panels sit in one row of the layout, and TabSelected shows one and
    // hides the other, so they take turns in the same place.
    Lay_PersonalProject = new QWidget(Rect_main);
    auto *pl = new QHBoxLayout(Lay_PersonalProject);
    Btn_NewPersonal = StartButton(Lay_PersonalProject, "Btn_NewPersonal", "start_new", true);
    Btn_OpenPersonal = StartButton(Lay_PersonalProject, "Btn_OpenPersonal", "start_open", false);
    Rect_Open = StartButton(Lay_PersonalProject, "Rect_Open", "menu_down", false);
    // This button has a picture but no caption and is not passed to SetStartButtonText, so its
    // size is fixed here.
    Rect_Open->setFixedSize(32, 32);
    pl->addWidget(Btn_NewPersonal);
    pl->addWidget(Btn_OpenPersonal);
    pl->addWidget(Rect_Open);
    pl->addStretch(1);
    Lay_CollaborationProject = new QWidget(Rect_main);
    auto *cl = new QHBoxLayout(Lay_CollaborationProject);
    Btn_NewCollaboration = StartButton(Lay_CollaborationProject, "Btn_NewCollaboration", "team_new", true);
    Btn_OpenCollaboration = StartButton(Lay_CollaborationProject, "Btn_OpenCollaboration", "team_projects", false);
    Btn_TeamManager = StartButton(Lay_CollaborationProject, "Btn_TeamManager", "team_members", false);
    cl->addWidget(Btn_NewCollaboration);
    cl->addWidget(Btn_OpenCollaboration);
    cl->addWidget(Btn_TeamManager);
    cl->addStretch(1);
    projects->addWidget(Lay_PersonalProject);
    projects->addWidget(Lay_CollaborationProject);
    main->addLayout(projects);

    auto *center = new QHBoxLayout;
    Lay_Left = new QWidget(Rect_main);
    auto *ll = new QVBoxLayout(Lay_Left);
    Lab_recent = new QLabel(Lay_Left);
    ll->addWidget(Lab_recent);
    Lay_History = new QWidget(Lay_Left);
    Lay_History->setObjectName(QStringLiteral("Lay_History"));
    Lay_History->setMinimumHeight(kRowHeight * kMaxRows);
    ll->addWidget(Lay_History, 1);
    Lay_Demo = new QWidget(Lay_Left);
    auto *dl = new QHBoxLayout(Lay_Demo);
    Txt_OpenDemo = new TVxlabel(Lay_Demo);
    Txt_OpenDemo->SetIsLink(true);
    Btn_DemoClose = new TVXSpeedButton(Lay_Demo);
    Btn_DemoClose->setFixedSize(16, 16);
    Btn_DemoClose->SetBitmapSize(12);
    Btn_DemoClose->SetBitmap(UiPicture(QStringLiteral("close"), 12, QColor(0x59, 0x59, 0x59)));
    Btn_DemoClose->setVisible(false);
    dl->addWidget(Txt_OpenDemo);
    dl->addWidget(Btn_DemoClose);
    ll->addWidget(Lay_Demo);
    center->addWidget(Lay_Left, 1);

    Lay_Right = new QWidget(Rect_main);
    auto *rl = new QVBoxLayout(Lay_Right);
    // Creates a link label, stores it in the member passed by reference and wires its click. The
    // inner lambda copies the pointer as it is at that moment, so it must be made after the label.
    // The address is read at click time, which lets InitStringResource set it later.
    auto link = [this, rl](TVxlabel *&ALabel, const char *AName) {
        ALabel = new TVxlabel(Lay_Right);
        ALabel->setObjectName(QLatin1String(AName));
        ALabel->SetIsLink(true);
        rl->addWidget(ALabel);
        connect(ALabel, &TVxlabel::clicked, this, [this, ALabel] { OpenLink(ALabel); });
    };
    Lay_Video = new QWidget(Lay_Right);
    rl->addWidget(Lay_Video);
    link(Lab_Video, "Lab_Video");
    link(Lab_GetStarted, "Lab_GetStarted");
    link(Lab_popup_help, "Lab_popup_help");
    link(Lab_stack_help, "Lab_stack_help");
    link(Lab_scroll_page_help, "Lab_scroll_page_help");
    link(Lab_Tutorial, "Lab_Tutorial");
    link(Lab_Team_Help, "Lab_Team_Help");
    link(Lab_Design, "Lab_Design");
    Lab_SampleProjects = new TVxlabel(Lay_Right);
    Lab_SampleProjects->SetIsLink(true);
    rl->addWidget(Lab_SampleProjects);
    connect(Lab_SampleProjects, &TVxlabel::clicked, this, [] { OpenURL(TURLHelper::WebLink(wlSample)); });
    Lay_Blog = new QWidget(Lay_Right);
    Lay_Blog->setCursor(Qt::PointingHandCursor);
    auto *bl = new QHBoxLayout(Lay_Blog);
    Img_Blog = new QLabel(Lay_Blog);
    Img_Blog->setFixedSize(80, 80);
    Img_Blog->setScaledContents(true);
    auto *texts = new QVBoxLayout;
    Txt_BlogTitle = new QLabel(Lay_Blog);
    Txt_BlogComments = new QLabel(Lay_Blog);
    // The service's texts are shown as they are, never interpreted as markup.
    Txt_BlogTitle->setTextFormat(Qt::PlainText);
    Txt_BlogComments->setTextFormat(Qt::PlainText);
    texts->addWidget(Txt_BlogTitle);
    texts->addWidget(Txt_BlogComments);
    bl->addWidget(Img_Blog);
    bl->addLayout(texts);
    rl->addWidget(Lay_Blog);
    // A plain QWidget has no clicked signal; the release of the mouse is caught in eventFilter
    // instead.
    Lay_Blog->installEventFilter(this);
    rl->addStretch(1);
    center->addWidget(Lay_Right);
    main->addLayout(center, 1);

    PopupMenu1 = new QMenu(this);
    Mem_OpenProject = PopupMenu1->addAction(QString());
    Mem_OpenDir = PopupMenu1->addAction(QString());
    Mem_RemoveProject = PopupMenu1->addAction(QString());
    PopupMenu1->addSeparator();
    Mem_CleanAll = PopupMenu1->addAction(QString());
    // The row handlers read FMenuRowPath when the action is triggered, not when it is connected,
    // so PrepareRowMenu must set it before the menu pops up. Removing or clearing touches the
    // history alone; the rows are rebuilt when a history message reaches DoObserverNotify.
    connect(Mem_OpenProject, &QAction::triggered, this, [this] { OpenRow(FMenuRowPath); });
    connect(Mem_OpenDir, &QAction::triggered, this, [this] { ShowInExplorer(FMenuRowPath); });
    connect(Mem_RemoveProject, &QAction::triggered, this,
            [this] { THistoryProjectManager::Instance()->Clean(FMenuRowPath); });
    connect(Mem_CleanAll, &QAction::triggered, this, [] { THistoryProjectManager::Instance()->CleanAll(); });

    Pop_OpenProject = new QMenu(this);
    Mu_Local = Pop_OpenProject->addAction(QString());
    Mu_Cloud = Pop_OpenProject->addAction(QString());
    Mu_Sp_Open = Pop_OpenProject->addSeparator();
    Mu_Samples = Pop_OpenProject->addAction(QString());
    // The owner's callbacks are tested at the moment of the click, here and in the handlers below.
    // They can therefore be assigned after construction, and an unset one makes the action do
    // nothing.
    connect(Mu_Local, &QAction::triggered, this, [this] {
        if (OnOpenFileDialog)
            OnOpenFileDialog();
    });
    connect(Mu_Cloud, &QAction::triggered, this, [this] {
        if (OnRunAction)
            OnRunAction(QStringLiteral("Act_CloudProjectManage"));
    });
    connect(Mu_Samples, &QAction::triggered, this, [this] {
        if (OnOpenExamples)
            OnOpenExamples();
    });

    connect(Btn_NewPersonal, &QAbstractButton::clicked, this, [this] {
        if (OnNewProject)
            OnNewProject(ptPersonalProject);
    });
    connect(Btn_NewCollaboration, &QAbstractButton::clicked, this, [this] {
        if (OnNewProject)
            OnNewProject(ptTeamProject);
    });
    connect(Btn_OpenPersonal, &QAbstractButton::clicked, this, [this] {
        if (OnOpenFileDialog)
            OnOpenFileDialog();
    });
    connect(Btn_OpenCollaboration, &QAbstractButton::clicked, this, [this] {
        if (OnRunAction)
            OnRunAction(QStringLiteral("Act_EnterpriseProjects"));
    });
    connect(Btn_TeamManager, &QAbstractButton::clicked, this, [this] {
        if (OnRunAction)
            OnRunAction(QStringLiteral("Act_EnterpriseMember"));
    });
    connect(Rect_Open, &QAbstractButton::clicked, this, [this] {
        // Opens under the left edge of the open button rather than under the small arrow, so the
        // menu looks like part of the pair.
        Pop_OpenProject->popup(Btn_OpenPersonal->mapToGlobal(QPoint(0, Btn_OpenPersonal->height())));
    });
    connect(Txt_OpenDemo, &TVxlabel::clicked, this, [this] { OpenDemo(); });
    connect(Btn_DemoClose, &QAbstractButton::clicked, this, [this] { Lay_Demo->hide(); });
}

// Puts every caption in the current language and gives the help links their addresses. It runs at
// construction and on each language change, so it must be repeatable: it sets values and creates
// no widgets.
void TFrameStartup::InitStringResource()
{
    Mem_OpenProject->setText(MessageStrs[msgMainOpenProject]);
    Mem_OpenDir->setText(MessageStrs[msgStartupMenuOpenDir]);
    Mem_RemoveProject->setText(MessageStrs[msgStartupMenuRemoveProject]);
    Mem_CleanAll->setText(MessageStrs[msgStartupMenuClearAll]);
    Lab_recent->setText(MessageStrs[msgMainRecentProject]);
    Txt_OpenDemo->setText(MessageStrs[msgStartupOpenDemo]);
    // A minimum, not a fixed width: SetStartButtonText widens the button if the caption needs
    // more. The buttons given 0 below are as wide as their captions.
    const int buttonWidth = LanguageManager->CurrentLocale() == mslEnglish ? 160 : 130;
    SetStartButtonText(Btn_NewCollaboration, MessageStrs[msgMainNewProject], buttonWidth);
    SetStartButtonText(Btn_NewPersonal, MessageStrs[msgMainNewProject], buttonWidth);
    SetStartButtonText(Btn_TeamManager, MessageStrs[msgEnterpriseTeamManagerHint], 0);
    SetStartButtonText(Btn_OpenCollaboration, MessageStrs[msgMainOpenProject], 0);
    SetStartButtonText(Btn_OpenPersonal, MessageStrs[msgMainOpenProject], 0);
    Mu_Local->setText(MessageStrs[msgStartupOpenProjectFromLocal] + QStringLiteral("..."));
    Mu_Samples->setText(MessageStrs[msgStartupOpenProjectFromExamples] + QStringLiteral("..."));
    Mu_Cloud->setText(MessageStrs[msgStartupOpenCloudProject] + QStringLiteral("..."));
    // Each label is paired with its message and target address. The loop stores the address under
    // the property that OpenLink reads, so a new help link needs an entry here as well as a label
    // in BuildLayout.
    const std::pair<TVxlabel *, std::pair<TBrimMessageID, QString>> links[] = {
        {Lab_Video, {msgStartupHelpVideoTutorial, DocLink("/videos")}},
        {Lab_GetStarted, {msgStartupGetStarted, DocLink("/videos/get-started")}},
        {Lab_popup_help, {msgStartupHelpPopup, DocLink("/articles/popup-panel")}},
        {Lab_stack_help, {msgStartupHelpContentPanel, DocLink("/articles/repeater")}},
        {Lab_scroll_page_help, {msgStartupHelpFormatPainter, TURLHelper::TutorialURL().AutoFitDataURL()}},
        {Lab_Team_Help, {msgStartupWhatNew, WebLinkPath("/whats-new")}},
        {Lab_Tutorial, {msgTutorials, TURLHelper::DocumentationBase()}},
        {Lab_Design, {msgPeltis, TURLHelper::DesignHandoffURL()}},
    };
    for (const auto &[label, entry] : links) {
        label->setText(MessageStrs[entry.first]);
        label->setProperty(kPathProperty, entry.second);
    }
    Lab_SampleProjects->setText(MessageStrs[msgStartupSampleProjets]);
    Btn_TeamManager->setVisible(true);
    Txt_Active->hide();
    Lay_Video->setVisible(true);
    // Follows the last decision of SetArticleShown, so a language change neither reveals a hidden
    // teaser nor hides one on show.
    Lay_Blog->setVisible(FArticleShown);
    Layout_Beta->hide();
    Tab_Collaboration->SetText(MessageStrs[msgProjectTypePersonal] + QLatin1Char(',') +
                               MessageStrs[msgProjectTypeTeam]);
    // The tab captions are set anew, then the selection is restored from the saved option, with
    // values other than 1 read as 0.
    Tab_Collaboration->SetSelectedIndex(GetAppOption()->StartupProjectTypeIndex == 1 ? 1 : 0);
    RefreshNameAndVersion();
}

void TFrameStartup::RefreshNameAndVersion()
{
    // A member of a team sees the team's company here, anyone else the product.
    const TUserInfo *user = TUserManager::I().CurrentUser();
    // No user, a team id of 0 or a name made of blanks leaves this empty, and the product's name
    // is shown instead.
    const QString company =
        user && user->EnterpriseInfo().FID != 0 ? user->EnterpriseInfo().FCompanyInfo.Name().trimmed() : QString();
    Lab_Name->setText(company.isEmpty() ? MessageStrs[msgBrimlakeBrandWords] : company);
    Txt_Version->setText(ClientVersion());
}

void TFrameStartup::RefreshDemoLayout()
{
    // IsUserLogin is a callback that may be unset; that counts as signed out, here and wherever it
    // is tested. The demo line can be closed only by a signed-in user.
    const bool login = IsUserLogin && IsUserLogin();
    Btn_DemoClose->setVisible(login);
}

// Selects a tab from code: it moves the bar's selection and then applies the effect itself. The
// index is checked first, so a bad value throws before the bar has changed.
void TFrameStartup::SelectTab(int AIndex)
{
    if (AIndex != 0 && AIndex != 1)
        throw ETalvikError(QStringLiteral("Unknown project type tab."));
    Tab_Collaboration->SetSelectedIndex(AIndex);
    TabSelected(AIndex);
}

// The single place that switches the panels and saves the choice, reached from the tab bar and
// from SelectTab. Since the option is written here, the next start page opens on the same tab.
void TFrameStartup::TabSelected(int AIndex)
{
    if (AIndex != 0 && AIndex != 1)
        throw ETalvikError(QStringLiteral("Unknown project type tab."));
    Lay_PersonalProject->setVisible(AIndex == 0);
    Lay_CollaborationProject->setVisible(AIndex == 1);
    GetAppOption()->StartupProjectTypeIndex = AIndex;
}

void TFrameStartup::DoObserverNotify(TMessageBase *M)
{
    // A removed team project leaves the recent list (its file is gone).
    if (dynamic_cast<THistoryProjectChangeMessage *>(M) || dynamic_cast<TBrimTeamProjectRemovedMessage *>(M)) {
        // Rebuilding tests files on disk and loads pictures, so a hidden frame skips it.
        if (isVisible())
            RefreshHistoryProjectList();
    } else if (dynamic_cast<TLanguageChangedMessage *>(M)) {
        InitStringResource();
    }
}

void TFrameStartup::DoUserLogin()
{
    // IsShowBlog is set once RequestBlog gets past its sign-in check. A call while signed out
    // falls back to the cache and leaves the flag alone, so the first real sign-in still asks the
    // service, and repeated ones don't ask again.
    if (!IsShowBlog)
        RequestBlog();
    if (IsUserLogin && IsUserLogin()) {
        Txt_OpenDemo->setText(MessageStrs[msgStartupOpenDemo]);
        Btn_DemoClose->setVisible(true);
        RefreshNameAndVersion();
    }
}

// ---------------------------------------------------------------- recent projects

QLabel *TFrameStartup::RowThumb(QLabel *ARow)
{
    return ARow ? ARow->findChild<QLabel *>(QStringLiteral("Img_Thumb"), Qt::FindDirectChildrenOnly) : nullptr;
}

QList<QLabel *> TFrameStartup::HistoryRows() const
{
    // Only direct children are rows: the thumbnails are QLabels too, but sit one level deeper and
    // would otherwise be counted. Sorting by y gives the order on screen, whatever the order of
    // the children.
    QList<QLabel *> rows = Lay_History->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(rows.begin(), rows.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
    return rows;
}

// Throws all rows away and builds them again from the history, at most ten, placed by hand since
// Lay_History has no layout. Each row carries its path, its full text and a thumbnail child, and
// sends its mouse events through eventFilter.
void TFrameStartup::RefreshHistoryProjectList()
{
    // The rows are deleted at once, not later, so HistoryRows never mixes old and new ones.
    // findChildren returns a separate list, which makes deleting inside the loop possible.
    for (QLabel *row : Lay_History->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        delete row;
    int index = 0;
    for (const QString &path : THistoryProjectManager::Instance()->HistoryList()) {
        if (index >= kMaxRows)
            break;
        // A missing file is passed over without using up a place, as index grows only at the end.
        // Twelve entries of which three are gone give nine rows with no gaps.
        if (!QFileInfo::exists(path))
            continue;
        QString text;
        const QString name = QFileInfo(path).fileName().trimmed();
        // A path ending in "blt" shows a title in braces, such as "{ Shop }". A name ending in
        // "bl" in either case loses its last extension, so "Shop.v2.bl" shows as "Shop.v2".
        // Anything else keeps its full name. The "blt" test is case-sensitive.
        if (path.endsWith(QLatin1String("blt"))) {
            // A team file's own title; any other name stands as it is.
            QString title = TEnterpriseFileManager::GetFileTitleName(path);
            if (title.isEmpty())
                title = QFileInfo(path).completeBaseName();
            text = QStringLiteral("{ ") + title + QStringLiteral(" }");
        } else if (name.endsWith(QLatin1String("bl"), Qt::CaseInsensitive)) {
            text = QFileInfo(name).completeBaseName().trimmed();
        } else {
            text = name;
        }
        auto *row = new QLabel(Lay_History);
        row->setTextFormat(Qt::PlainText);
        row->setCursor(Qt::PointingHandCursor);
        row->setGeometry(0, kRowHeight * index, Lay_History->width(), kRowHeight);
        row->setWordWrap(false);
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The picture's 48 pixels plus a gap of 12 start the text at 60. In a list 300 wide the
        // text gets 240; at a width of 80 only 20 would remain, so the minimum of 40 applies. The
        // uncut text is kept in the FullText property.
        constexpr int textLeft = kThumbWidth + 12;
        row->setContentsMargins(textLeft, 0, 0, 0);
        row->setText(row->fontMetrics().elidedText(text, Qt::ElideRight, qMax(40, Lay_History->width() - textLeft)));
        auto *thumb = new QLabel(row);
        thumb->setObjectName(QStringLiteral("Img_Thumb"));
        // Centres the picture in the row: (36 - 30) / 2 leaves 3 pixels above and below.
        thumb->setGeometry(2, (kRowHeight - kThumbHeight) / 2, kThumbWidth, kThumbHeight);
        thumb->setAlignment(Qt::AlignCenter);
        thumb->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; border: 1px solid #E0E0E0; }"));
        QImage picture(RecentProjectThumbFile(path));
        if (picture.isNull()) {
            // No picture yet: the file's own sign on a blank page.
            picture = UiPicture(QStringLiteral("start_open"), 16, QColor(0xB0, 0xB0, 0xB0));
        } else {
            // The stored 96 by 60 pixels are drawn as 48 by 30 logical ones, sharp on dense
            // screens. The property tells a real page picture from the placeholder sign.
            picture.setDevicePixelRatio(2);
            thumb->setProperty("pagePicture", true);
        }
        thumb->setPixmap(QPixmap::fromImage(picture));
        row->setToolTip(path);
        row->setProperty(kPathProperty, path);
        row->setProperty("FullText", text);
        row->setStyleSheet(QStringLiteral("QLabel { color: #000000; } QLabel:hover { color: #FE4066; }"));
        row->setContextMenuPolicy(Qt::DefaultContextMenu);
        row->installEventFilter(this);
        // A child added to a parent that is already visible stays hidden until it is shown, which
        // is the case on every later refresh.
        row->show();
        ++index;
    }
    Lay_History->update();
}

// Remembers which row the menu acts on and hides the folder action for paths ending in "blt". It
// must run before the menu pops up; a null row leaves an empty path, which OpenRow ignores.
void TFrameStartup::PrepareRowMenu(QLabel *ARow)
{
    FMenuRowPath = ARow ? ARow->property(kPathProperty).toString() : QString();
    Mem_OpenDir->setVisible(!FMenuRowPath.endsWith(QLatin1String("blt")));
}

void TFrameStartup::OpenRow(const QString &APath)
{
    if (APath.isEmpty())
        return;
    QPointer<TFrameStartup> self(this);
    // Opening is put off so that the row's mouse event can finish first: opening a project may
    // change the history, and a refresh deletes the very row that was clicked. The path is
    // captured by value for the same reason, and the QPointer covers a frame destroyed in the
    // meantime.
    CallByTimeOut(20, [self, APath] {
        if (self && self->OnOpenFile)
            self->OnOpenFile(APath);
    }, this);
}

// Handles the teaser and the recent rows, the two kinds of object this filter is installed on.
// Events it acts on are consumed; the rest go to the base class.
bool TFrameStartup::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == Lay_Blog && e->type() == QEvent::MouseButtonRelease) {
        if (!FBlogURL.isEmpty())
            OpenURL(FBlogURL);
        // The release is consumed even when the article has no address, in which case the click
        // simply does nothing.
        return true;
    }
    auto *row = qobject_cast<QLabel *>(obj);
    if (row && row->parent() == Lay_History) {
        // Only the left button opens a project. A right click arrives as a context menu event, so
        // its release must not open the row as well.
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            OpenRow(row->property(kPathProperty).toString());
            return true;
        }
        if (e->type() == QEvent::ContextMenu) {
            PrepareRowMenu(row);
            PopupMenu1->popup(static_cast<QContextMenuEvent *>(e)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(obj, e);
}

void TFrameStartup::OpenLink(TVxlabel *ALabel)
{
    const QString target = ALabel->property(kPathProperty).toString();
    if (!target.isEmpty())
        OpenURL(target);
}

void TFrameStartup::OpenDemo()
{
    const QString file = GetDemoProjectFile();
    if (QFileInfo::exists(file)) {
        if (OnOpenFile)
            OnOpenFile(file);
    } else {
        // The file name replaces the "%s" of the message on a copy, so the message table stays as
        // it is.
        TAlert::Ok(QString(MessageStrs[msgProjectFileNotFound]).replace(QStringLiteral("%s"), QFileInfo(file).fileName()));
    }
}

// ---------------------------------------------------------------- blog teaser

void TFrameStartup::RefreshBlogInfo(bool AIsFirst)
{
    // The first call and any call while signed out make do with the cache; a later call by a
    // signed-in user asks the service again, regardless of IsShowBlog.
    if (AIsFirst || !(IsUserLogin && IsUserLogin())) {
        ShowCachedBlog();
        return;
    }
    HasRequest = false;
    RequestBlog();
}

void TFrameStartup::RequestBlog()
{
    if (!(IsUserLogin && IsUserLogin())) {
        // The service wants a user's token; without one the cache speaks, and
        // the sign-in that follows asks the service.
        ShowCachedBlog();
        return;
    }
    IsShowBlog = true;
    HasRequest = true;
    auto *request = new THttpRequest(TURLHelper::Endpoint(seArticleRandom));
    UHttpUtilsEx::AddTokenHeader(request, UserToken ? UserToken() : QString());
    request->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    request->AddFreeNotifySelf(this);
    // The reply comes after this method has returned, when the frame may be gone. The QPointer
    // turns null in that case, so both handlers test it before touching a member.
    QPointer<TFrameStartup> self(this);
    request->SuccessProc = [self](const QString &text) {
        if (!self)
            return;
        self->FBlogRequestPending = false;
        self->OnBlogReply(text);
    };
    request->FailProc = [self](THttpError) {
        if (!self)
            return;
        self->FBlogRequestPending = false;
        self->ShowCachedBlog();
    };
    // Set before Start, so that a handler that runs early clears the flag after it was set and not
    // before. Both outcomes clear it.
    FBlogRequestPending = true;
    request->Start();
}

// Checks the service's answer, stores the article in the cache and shows it, directly or once its
// picture has been downloaded. An answer that can't be used falls back to the cached article.
void TFrameStartup::OnBlogReply(const QString &AText)
{
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8());
    const QJsonObject reply = doc.object();
    // The code must be present and be the number 0. The default of -1 makes a code of another
    // type, such as the string "0", count as a failure. Text that isn't JSON yields a document
    // without an object and ends here too.
    if (!doc.isObject() || !reply.contains(QStringLiteral("code")) || reply.value(QStringLiteral("code")).toInt(-1) != 0) {
        ShowCachedBlog();
        return;
    }
    const QJsonObject payload = reply.value(QStringLiteral("payload")).toObject();
    // A service without articles answers with none: nothing is shown.
    if (payload.value(QStringLiteral("title")).toString().isEmpty()
        && payload.value(QStringLiteral("URL")).toString().isEmpty()) {
        // Reached only when both title and address are empty; either one is enough for an article.
        // The cache keeps its earlier item.
        SetArticleShown(false);
        return;
    }
    // An address that isn't a web address becomes empty: the article still shows, but a click on
    // it opens nothing. A picture address refused in the same way leads to the built-in picture.
    FBlogURL = SafeWebURL(payload.value(QStringLiteral("URL")).toString());
    FBlogTitle = payload.value(QStringLiteral("title")).toString();
    FBlogComments = payload.value(QStringLiteral("description")).toString();
    FBlogImageURL = SafeWebURL(payload.value(QStringLiteral("image")).toString());
    const QString localPicture =
        FBlogImageURL.isEmpty() ? QString() : GetTempDir() + QStringLiteral("/Blog.png");
    // Saved before the download starts, because a failed download goes to ShowCachedBlog, which
    // reads this item. What is stored is the local file's path, not the address on the web.
    FBlogInfoManager->Save(FBlogTitle, FBlogComments, FBlogURL, localPicture);
    if (localPicture.isEmpty()) {
        // An article without a picture shows with the built-in one.
        Img_Blog->setPixmap(BuiltInBlogPicture());
        Txt_BlogTitle->setText(FBlogTitle);
        Txt_BlogComments->setText(FBlogComments);
        SetArticleShown(true);
        return;
    }
    DownloadBlogPicture(localPicture);
}

void TFrameStartup::DownloadBlogPicture(const QString &ALocalPath)
{
    auto *download = new TFileDownloader(FBlogImageURL);
    download->SavePath = ALocalPath;
    // The picture must land under exactly the path that was written to the cache, so the
    // downloader may not pick another name.
    download->AutoRename = false;
    download->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    download->AddFreeNotifySelf(this);
    QPointer<TFrameStartup> self(this);
    download->OnCompleteProc = [self, ALocalPath] {
        if (!self)
            return;
        // Completion alone isn't taken as proof; the file must be there, or the cached article is
        // shown instead.
        if (QFileInfo::exists(ALocalPath))
            self->ShowBlogPicture(ALocalPath);
        else
            self->ShowCachedBlog();
    };
    download->OnFailedProc = [self] {
        if (self)
            self->ShowCachedBlog();
    };
    download->Start();
}

// Fills the teaser from the current blog fields and a picture on disk, so those fields must be set
// before the call. A missing file switches to the built-in item.
void TFrameStartup::ShowBlogPicture(const QString &ALocalPath)
{
    if (!QFileInfo::exists(ALocalPath)) {
        ShowDefaultBlog();
        return;
    }
    const QImage image(ALocalPath);
    if (image.isNull())
        return; // an unreadable picture leaves the teaser as it was
    Img_Blog->setPixmap(CenterSquare(image));
    Txt_BlogTitle->setText(FBlogTitle);
    Txt_BlogComments->setText(FBlogComments);
    SetArticleShown(true);
}

void TFrameStartup::SetArticleShown(bool AValue)
{
    // The wish is remembered apart from the widget's own visibility, which InitStringResource sets
    // again from this field.
    FArticleShown = AValue;
    Lay_Blog->setVisible(AValue);
}

void TFrameStartup::ShowCachedBlog()
{
    // Despite its name, the item's FImageURL holds a local file path here, put there by
    // OnBlogReply, which is why it can go to ShowBlogPicture. An empty item fails the language
    // test and ends with the built-in article.
    const TBlogInfoItem &last = FBlogInfoManager->LastServerItem();
    if (last.FLanguage != QLatin1String("en")) {
        ShowDefaultBlog();
    } else if (!last.FImageURL.isEmpty()) {
        FBlogURL = SafeWebURL(last.FURL);
        FBlogTitle = last.FTitle;
        FBlogComments = last.FDescription;
        FBlogImageURL = last.FImageURL;
        ShowBlogPicture(last.FImageURL);
    } else if (!FBlogInfoManager->DefaultItem().FImageURL.isEmpty()) {
        ShowDefaultBlog();
    }
}

// Loads the built-in item into the fields and labels but keeps the teaser hidden, so falling back
// to it means that no article is on show.
void TFrameStartup::ShowDefaultBlog()
{
    const TBlogInfoItem &item = FBlogInfoManager->DefaultItem();
    FBlogURL = item.FURL;
    FBlogTitle = item.FTitle;
    FBlogComments = item.FDescription;
    FBlogImageURL = item.FImageURL;
    Img_Blog->setPixmap(BuiltInBlogPicture());
    Txt_BlogTitle->setText(FBlogTitle);
    Txt_BlogComments->setText(FBlogComments);
    SetArticleShown(false);
}
