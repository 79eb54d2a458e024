#pragma once
// The icon page of the library drawer: a title row with a menu that picks
// the view, the vector view of the icon-font glyphs and the classic view of
// the bitmap icons.
#include "assets/icons/UBaseIconAssets.h"
#include "assets/icons/UIconLibGroup.h"
#include "assets/icons/UIconTypes.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class TBrimIconEvent;
class TFrame_ClassicIcons;
class TFrame_VectorIcons;
class TVXSpeedButton;

class TFrame_IconPanel : public QWidget, public IIconDisplay
{
    Q_OBJECT
public:
    explicit TFrame_IconPanel(QWidget *AOwner);
    ~TFrame_IconPanel() override;

    void SetIconLibrary(const std::shared_ptr<IIconLibrary<TBrimIconAsset>> &AIconLibrary);
    void SetSvgLibrary(const std::shared_ptr<IIconLibrary<TBrimSvgAsset>> &ASvgLibrary);
    // Where the views send their gestures (may be nullptr).
    void SetIconEvent(TBrimIconEvent *AEvent);
    // Shown by a view whose group has no tag set (a failed load).
    void SetLoadError(const QString &AText);
    // Makes both views on the groups given; the vector view is shown.
    void BuildInterface();
    void BuildLibrary() override;
    void SetSearchFocus() override;

    TBrimIconLibraryType LibraryType() const { return FLibraryType; }
    TFrame_ClassicIcons *ClassicFrame() const { return FClassicFrame; }
    TFrame_VectorIcons *VectorFrame() const { return FVectorFrame; }

    void Btn_IconLibMenuClick();
    void MenuItem_VectorIconClick();
    void MenuItem_ClassicIconClick();

    QWidget *Layout1 = nullptr;
    QLabel *Lab_IconTitle = nullptr;
    TVXSpeedButton *Btn_IconLibMenu = nullptr;
    QWidget *Rect_FontIconLib = nullptr;
    QWidget *Rect_IconLib = nullptr;
    QMenu *Pop_IconLib = nullptr;
    QAction *MenuItem_VectorIcon = nullptr;
    QAction *MenuItem_ClassicIcon = nullptr;

private:
    void ApplyTexts();
    void CreateClassicFrame();
    void CreateVectorFrame();
    void ChooseView(QAction *AItem, TBrimIconLibraryType AType);
    IIconDisplay *CurrentDisplay() const;

    TBrimIconLibraryType FLibraryType = iltVectorIcon;
    TFrame_ClassicIcons *FClassicFrame = nullptr;
    TFrame_VectorIcons *FVectorFrame = nullptr;
    std::shared_ptr<IIconLibrary<TBrimIconAsset>> FIconLibrary;
    std::shared_ptr<IIconLibrary<TBrimSvgAsset>> FSvgLibrary;
    TBrimIconEvent *FEvent = nullptr;
    QString FLoadError;
};
