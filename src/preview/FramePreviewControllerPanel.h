/*
 * Declares the option column, which keeps no copy of the user's choices beyond its controls and
 * reports to its owner through optional callbacks. The owner assigns the callbacks, then hands
 * over platform, project manager and page. Positions pass through the PositionX property, so an
 * animation can move the panel by name.
 */
#pragma once
// The column at the left of the preview: project and page name, the zoom
// box, the preview options and the project's page tree. Its choices live in
// the application options, so the next preview starts with them.
#include "resources/UBrimTypes.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class TVxCheckBox;
class TVxComboColorBox;
class TPercentComboEdit;
class TBrimSimpleProjectTree;
class TBrimPage;
class TProjectManager;
class TBrimFloatAni;

// Carried by TNavigateEvent, so that one callback serves the home, back, forward and replay
// buttons of the navigate bar.
enum TNavigateType : int { stHome, stBack, stForward, stPlayback };

using TOnRunConfigChangeEvent = std::function<void()>;
using TPositionChange = std::function<void(const QPointF &APosition)>;
using TOpenPageEvent = std::function<void(TBrimPage *APage)>;
using TSwitchShowEvent = std::function<void(QObject *Sender, bool IsShow)>;
using TNavigateEvent = std::function<void(TNavigateType AType)>;

class TFrame_PreviewControllerPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double PositionX READ PositionX WRITE SetPositionX)
public:
    static constexpr int PanelWidth = 260;
    // Must hold the zoom row of 28 plus the option layout's margins of 4 above and below, 36 in
    // all.
    static constexpr int CollapsedOptionHeight = 38;
    // Colours are 0xAARRGGBB with full alpha; the constructor makes one button for each entry, in
    // this order.
    static constexpr quint32 SwatchColors[6] = {0xFFE0E0E0, 0xFFFFFFFF, 0xFF808080, 0xFF000000, 0xFFC4C4C4, 0xFF606060};

    explicit TFrame_PreviewControllerPanel(QWidget *AParent);
    ~TFrame_PreviewControllerPanel() override;

    void SetPageName(const QString &AValue);
    void SetProjectName(const QString &AValue);
    void SetControllerPanelVisible(bool AValue);
    bool IsShowLinkHotArea() const;
    bool IsShowLinkHotAreaWihthHover() const;
    bool IsShowCommentComs() const;
    bool IsShowRemarkWithHover() const;
    float ZoomScale() const;
    TShellOS ShellOS() const;
    void SetShellOS(TShellOS AValue);
    TShellDrawMode ShellDrawMode() const;
    TBrimPlatform BrimPlatform() const { return FPlatform; }
    void SetBrimPlatform(TBrimPlatform AValue);
    void SetProjectManager(TProjectManager *AValue);
    void SetDefaultZoomList(const QStringList &AValue);
    void SetZoomValue(float AValue);
    // Call after SetBrimPlatform and SetProjectManager, as it picks the OS from the platform and
    // the manager's document. Until it has run, a pick in Cmb_OS is not stored.
    void InitSelectShellOS();
    void SelectPage(TBrimPage *APage);
    TBrimPage *Page() const { return FPage; }
    double PositionX() const { return x(); }
    void SetPositionX(double AValue);
    bool IsSliding() const;

    // Callbacks may be left empty; each is tested before it is called.
    TOnRunConfigChangeEvent OnRunConfigChange;
    std::function<void(TBrimSimpleProjectTree *ATree)> OnProjectTreeLoaded;
    TPositionChange OnPositionChange;
    TOpenPageEvent OnOpenPageChange;
    std::function<void(QObject *Sender, float AValue)> OnZoomChange;
    std::function<void(float AValue)> OnRefreshZoomIndex;
    // Fires when a slide begins, with the state it is heading for, not when it ends.
    TSwitchShowEvent OnSwitchShow;

    // --- parts (tests drive them)
    QToolButton *btn_HideList = nullptr;
    QLabel *Lab_ProjectTitle = nullptr;
    QLabel *Lab_Page = nullptr;
    QWidget *Lay_option = nullptr;
    QWidget *Lay_Zoom = nullptr;
    QToolButton *Btn_Fit = nullptr;
    QToolButton *Btn_switch = nullptr;
    TVxCheckBox *Chk_ShowLinks = nullptr;
    TVxCheckBox *Chk_ShowLinksWhenHovered = nullptr;
    TVxCheckBox *Chk_HintLinks = nullptr;
    TVxCheckBox *Chk_ShowRemarkFlag = nullptr;
    TVxCheckBox *Chk_ShowRemark = nullptr;
    TVxCheckBox *Chk_ShowCommentComs = nullptr;
    TVxCheckBox *Chk_ScrollComments = nullptr;
    TVxCheckBox *Chk_ShowAllPages = nullptr;
    QWidget *Lay_OS = nullptr;
    QComboBox *Cmb_OS = nullptr;
    QWidget *Lay_DrawMode = nullptr;
    QComboBox *Cmb_ShellDrawMode = nullptr;
    QWidget *Lay_colorList = nullptr;
    QList<QToolButton *> Swatches;
    TVxComboColorBox *VxComboColorBox1 = nullptr;
    QWidget *Lay_Project = nullptr;
    TPercentComboEdit *ZoomComboEdit() const { return FZoomComboEdit; }
    TBrimSimpleProjectTree *Tree() const { return FTree; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void ApplyEnablement();
    void ApplySwitchPanel();
    void ApplyTexts();
    void ZoomBoxChange(int APercent);
    void RunConfigChanged();
    void LoadTree();
    void SetBackgroundColor(quint32 AColor, bool AFromSwatch);

    // Created by the first SetControllerPanelVisible, so it is null until then and IsSliding tests
    // for that.
    std::unique_ptr<TBrimFloatAni> FFloatAni;
    // Owned by Lay_Project as its Qt child; null until a project manager arrives.
    TBrimSimpleProjectTree *FTree = nullptr;
    // The page last given to SelectPage. It is not owned and not cleared when the page is deleted,
    // so the owner must select another page or null first.
    TBrimPage *FPage = nullptr;
    TBrimPlatform FPlatform = MtMobile;
    TProjectManager *FProjectManager = nullptr;
    TPercentComboEdit *FZoomComboEdit = nullptr;
    QVBoxLayout *FOptionLayout = nullptr;
    // True while code sets controls; the handlers then neither store nor notify.
    bool FLoading = false;
    // A zoom being typed: applied when the typing ends, not at each key.
    bool FZoomTyping = false;
};
