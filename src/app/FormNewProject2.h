#pragma once
// The dialog in which a new personal or team project gets its platform, page
// size and orientation, or is made from a project template.
#include "dialogs/UDialogForm.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <functional>

class QComboBox;
class QLabel;
class QListWidgetItem;
class QProgressBar;
class QLineEdit;
class QListWidget;
class QAction;
class QMenu;
class QStackedWidget;
class QToolButton;
class QButtonGroup;
class TVxCheckBox;
class TVxSpinBox;
class TVxlabel;
class TAbstractTemplate;
class TFrame_TemplateZoomer;

struct TMobileSize
{
    QString Title;
    float Width = 0;
    float Height = 0;
    TBrimMobileType MobileType = mmtNone;
};

// One project template as the template service lists it.
struct TNewProjectTemplate
{
    QString Title;
    bool IsProjectTemplate = true;
    TBrimPlatform Platform = MtMobile;
    bool IsLandscape = false;
    int CategoryID = 0;
    QString ProjectVersion;
    QString PageVersion;
    QString ViewURL;
    // The local copy; set once the template has been downloaded.
    QString LocalFile;
    // The template's ID in the template store.
    QString ID;
    // The store's record, which the hover card shows; valid until the store
    // takes a new list.
    const TAbstractTemplate *Template = nullptr;
};

// What the dialog needs of the template service. Until one is registered the
// template list offers only the blank entry.
class INewProjectTemplates
{
public:
    virtual ~INewProjectTemplates() = default;
    // Fetches the list; ADone runs on the UI thread when it has arrived.
    virtual void RequestList(std::function<void()> ADone) = 0;
    virtual QList<TNewProjectTemplate> Templates() const = 0;
    // The project categories (id, title) in the service's order.
    virtual QList<QPair<int, QString>> ProjectCategories() const = 0;
    // AProgress gets percentages; ADone a code (0 = success), the service's
    // message and the local file.
    virtual void Download(const TNewProjectTemplate &ATemplate, std::function<void(int)> AProgress,
                          std::function<void(int, const QString &, const QString &)> ADone) = 0;
    // The template's picture, kept or fetched; ADone runs on the UI thread
    // with it while AOwner lives (never for a template without one).
    virtual void Thumbnail(const TNewProjectTemplate &, QObject *, std::function<void(const QImage &)>) {}
};
void RegisterNewProjectTemplates(INewProjectTemplates *ASource);
INewProjectTemplates *NewProjectTemplates();

// Whether a template belongs in the list for this platform, orientation and
// category (-2 = every category); newer formats than this program reads are left out.
bool NewProjectTemplateListed(const TNewProjectTemplate &ATemplate, TBrimPlatform APlatform, bool ALandscape,
                              int ACategoryID);

class TFrm_NewProject2 : public TFrm_Dialog
{
    Q_OBJECT
public:
    // The modal result that asks the caller to open FFilePath as a new project.
    static constexpr int mrTemplate = 11;

    explicit TFrm_NewProject2(QWidget *AParent = nullptr);
    ~TFrm_NewProject2() override;

    void SetProjectPlatform(TBrimPlatform Value);
    void SetNewProjectType(TBrimProjectType Value);
    void GetProjectParams(TBrimProjectParams &Params);
    QString FilePath() const { return FFilePath; }
    TBrimPlatform Platform() const { return FPlatform; }
    TBrimProjectType ProjectType() const { return FProjectType; }

    void InitStringResource() override;
    void done(int r) override;

    const QList<TMobileSize> &MobileAppSizeMap() const { return FMobileAppSizeMap; }
    const QList<TMobileSize> &PadAppSizeMap() const { return FPadAppSizeMap; }
    const QList<TMobileSize> &MoreAppSizeMap() const { return FMoreAppSizeMap; }
    // Chooses an entry of the "Others" menu.
    void ChooseMoreSize(int AIndex);
    // Between the new-project layout and the template layout.
    void ToggleTemplates();
    bool TemplatesShown() const;
    // Create: a blank project, a downloaded template, or a download first.
    void Confirm();

    TFrame_TemplateZoomer *TemplateZoomer() const { return FTemplateZoomer; }

    QWidget *Lay_Background = nullptr;
    QWidget *Rect_Platform = nullptr;
    QButtonGroup *FPlatformGroup = nullptr;
    QWidget *Lay_New = nullptr;
    QWidget *Lay_Template = nullptr;
    QWidget *Lay_PageSize = nullptr;
    QWidget *Lay_CustomSize = nullptr;
    QWidget *Lay_ScreenO = nullptr;
    QWidget *Lay_Title = nullptr;
    QLabel *Lab_W = nullptr;
    QLabel *Lab_H = nullptr;
    QLabel *Lab_PageSize = nullptr;
    QLabel *Lab_screenO = nullptr;
    QLabel *Lab_Title = nullptr;
    TVxlabel *Lab_MoreAppSize = nullptr;
    QComboBox *Cmb_MobilePageSize = nullptr;
    QComboBox *Cmb_Category = nullptr;
    TVxSpinBox *SpinBox_W = nullptr;
    TVxSpinBox *SpinBox_H = nullptr;
    TVxCheckBox *Chk_landscape = nullptr;
    QLineEdit *Edt_Title = nullptr;
    QListWidget *Lst_Template = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    // Shown while a template downloads.
    QProgressBar *AniIndicator_Progress = nullptr;
    QMenu *Pop_MoreSize = nullptr;
    // The template list's context menu: create (or download) and preview.
    QMenu *Pop_Template = nullptr;
    QAction *Mu_Open = nullptr;
    QAction *Mu_View = nullptr;

private:
    void FillSizeMaps();
    void OnPlatformChange(int ANewIndex, int AOldIndex);
    void SetupPlatform(TBrimPlatform APlatform);
    void Cmb_MobilePageSizeChange();
    void StoreDefaultSize(TBrimPlatform APlatform);
    void FocusWidth();
    void SyncSpinValues();
    void RebuildCategories();
    void RebuildTemplateList();
    void ShowTemplateThumbnail(const TNewProjectTemplate &ATemplate);
    const TNewProjectTemplate *SelectedTemplate() const;
    QListWidgetItem *TemplateItem(const QString &AID) const;
    // Opens the template list's context menu at a point of its viewport.
    void PopupTemplateMenu(const QPoint &AViewportPos);
    bool CheckTeamName(bool AShowPrompt);

    TBrimProjectType FProjectType = ptPersonalProject;
    TBrimPlatform FProjectPlatform = MtMobile;
    TBrimPlatform FPlatform = MtMobile;
    TBrimProjectParams FProjectParams;
    TBrimMobileType FMobileType = mmtNone;
    int FOldMobilePageSizeSelIndex = 0;
    int FOldPadPageSizeSelIndex = 0;
    int FCategoryID = 1;
    bool FIsLandscapte = false;
    int FWidth = 0;
    int FHeight = 0;
    int FPlatformIndex = -1;
    bool FFillingCombo = false;
    QString FFilePath;
    QList<TMobileSize> FMobileAppSizeMap;
    QList<TMobileSize> FPadAppSizeMap;
    QList<TMobileSize> FMoreAppSizeMap;
    QList<TNewProjectTemplate> FListed;
    TFrame_TemplateZoomer *FTemplateZoomer = nullptr;
};
