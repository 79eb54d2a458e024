/*
 * Hosts a vector and a classic icon view in two stacked areas and shows the one picked in the
 * menu. Set both libraries before BuildInterface, which creates the views and hands them over,
 * then call BuildLibrary to fill the current view. The event and load error may be set at any
 * time, since they are stored for views to come and passed to those that exist. ChooseView changes
 * the tick, the visible area and FLibraryType together.
 */
#include "assets/icons/FrameIconPanel.h"

#include "assets/icons/FrameClassicIcons.h"
#include "assets/icons/FrameVectorIcons.h"
#include "assets/icons/UIconPanelResources.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/language/UMessageID.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The rectangle comes with an empty layout without margins; CreateClassicFrame and
// CreateVectorFrame later add their view to it.
QWidget *IconPanelFilledRect(QWidget *AParent, const char *AName)
{
    auto *rect = new QWidget(AParent);
    rect->setObjectName(QLatin1String(AName));
    // Without this a plain child widget would not paint the Window colour set below.
    rect->setAutoFillBackground(true);
    QPalette pal = rect->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFAFAFA));
    rect->setPalette(pal);
    auto *layout = new QVBoxLayout(rect);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return rect;
}

// A missing picture gives a null icon, so an item can be the current one and still show no tick.
QIcon IconPanelCheckMark()
{
    const QImage *mark = IconPanelPicture(QStringLiteral("checkmark"));
    return mark ? QIcon(QPixmap::fromImage(*mark)) : QIcon();
}

} // namespace

TFrame_IconPanel::TFrame_IconPanel(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frame_IconPanel"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFAFAFA));
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Layout1 = new QWidget(this);
    Layout1->setObjectName(QStringLiteral("Layout1"));
    Layout1->setFixedHeight(28);
    auto *title = new QHBoxLayout(Layout1);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(0);
    Lab_IconTitle = new QLabel(Layout1);
    Lab_IconTitle->setObjectName(QStringLiteral("Lab_IconTitle"));
    Lab_IconTitle->setContentsMargins(6, 0, 0, 0);
    Lab_IconTitle->setWordWrap(false);
    QPalette titlePal = Lab_IconTitle->palette();
    titlePal.setColor(QPalette::WindowText, QColor::fromRgba(0xFF707070));
    Lab_IconTitle->setPalette(titlePal);
    // The stretch of 1 gives the title all spare width and keeps the button at the right edge.
    title->addWidget(Lab_IconTitle, 1);
    auto *buttonHost = new QWidget(Layout1);
    auto *buttonLayout = new QHBoxLayout(buttonHost);
    // The 2 pixel margins above and below plus the 24 pixel button make up the 28 pixels fixed for
    // the title row.
    buttonLayout->setContentsMargins(6, 2, 6, 2);
    Btn_IconLibMenu = new TVXSpeedButton(buttonHost);
    Btn_IconLibMenu->setObjectName(QStringLiteral("Btn_IconLibMenu"));
    Btn_IconLibMenu->setFixedSize(36, 24);
    Btn_IconLibMenu->SetArrowVisible(true);
    Btn_IconLibMenu->SetArrowColor(QColor::fromRgba(0xFF1E1E1E));
    Btn_IconLibMenu->SetBorderVisible(false);
    Btn_IconLibMenu->SetBitmapSize(16);
    if (const QImage *glyph = IconPanelPicture(QStringLiteral("IconLibMenu")))
        Btn_IconLibMenu->SetBitmap(*glyph);
    Btn_IconLibMenu->SetCanChecked(false);
    buttonLayout->addWidget(Btn_IconLibMenu);
    title->addWidget(buttonHost);
    layout->addWidget(Layout1);

    Rect_FontIconLib = IconPanelFilledRect(this, "Rect_FontIconLib");
    Rect_IconLib = IconPanelFilledRect(this, "Rect_IconLib");
    // Starts hidden to match the tick given to the vector item below and the view type
    // BuildInterface sets.
    Rect_IconLib->hide();
    // Both areas have the same stretch, but a hidden widget takes no room in a layout, so the
    // visible one fills everything below the title.
    layout->addWidget(Rect_FontIconLib, 1);
    layout->addWidget(Rect_IconLib, 1);

    Pop_IconLib = new QMenu(this);
    Pop_IconLib->setObjectName(QStringLiteral("Pop_IconLib"));
    // Both actions start without text; ApplyTexts fills them in.
    MenuItem_VectorIcon = Pop_IconLib->addAction(QString());
    MenuItem_VectorIcon->setObjectName(QStringLiteral("MenuItem_VectorIcon"));
    MenuItem_ClassicIcon = Pop_IconLib->addAction(QString());
    MenuItem_ClassicIcon->setObjectName(QStringLiteral("MenuItem_ClassicIcon"));
    MenuItem_VectorIcon->setIcon(IconPanelCheckMark());
    connect(MenuItem_VectorIcon, &QAction::triggered, this, [this] { MenuItem_VectorIconClick(); });
    connect(MenuItem_ClassicIcon, &QAction::triggered, this, [this] { MenuItem_ClassicIconClick(); });
    connect(Btn_IconLibMenu, &QAbstractButton::clicked, this, [this] { Btn_IconLibMenuClick(); });
    // Comes last because it writes to the label and both menu actions, which must exist by now.
    ApplyTexts();
}

// Left to QWidget's destructor, the views would be deleted only after this class's members, the
// library pointers among them, had been released.
TFrame_IconPanel::~TFrame_IconPanel()
{
    // The views go before the groups' references held here.
    delete FClassicFrame;
    delete FVectorFrame;
}

void TFrame_IconPanel::ApplyTexts()
{
    Lab_IconTitle->setText(MessageStrs[msgIcon]);
    MenuItem_VectorIcon->setText(MessageStrs[msgMainVectorIcon]);
    MenuItem_ClassicIcon->setText(MessageStrs[msgMainClassicIcon]);
}

// Only stores the group. A classic view that already exists keeps its old one until BuildInterface
// creates a new view.
void TFrame_IconPanel::SetIconLibrary(const std::shared_ptr<IIconLibrary<TBrimIconAsset>> &AIconLibrary)
{
    FIconLibrary = AIconLibrary;
}

// Stored for CreateVectorFrame in the same way; an existing vector view is not told.
void TFrame_IconPanel::SetSvgLibrary(const std::shared_ptr<IIconLibrary<TBrimSvgAsset>> &ASvgLibrary)
{
    FSvgLibrary = ASvgLibrary;
}

// Works before and after BuildInterface: the Create methods read FEvent for new views, and
// existing ones are told here.
void TFrame_IconPanel::SetIconEvent(TBrimIconEvent *AEvent)
{
    FEvent = AEvent;
    if (FClassicFrame)
        FClassicFrame->SetIconEvent(AEvent);
    if (FVectorFrame)
        FVectorFrame->SetIconEvent(AEvent);
}

// The text is kept so that views made after a failed load also receive it.
void TFrame_IconPanel::SetLoadError(const QString &AText)
{
    FLoadError = AText;
    if (FClassicFrame)
        FClassicFrame->SetLoadError(AText);
    if (FVectorFrame)
        FVectorFrame->SetLoadError(AText);
}

// Hands the new view everything stored so far. The list is not built here, so the view needs a
// BuildLibrary call before it shows icons.
void TFrame_IconPanel::CreateClassicFrame()
{
    FClassicFrame = new TFrame_ClassicIcons(Rect_IconLib);
    Rect_IconLib->layout()->addWidget(FClassicFrame);
    FClassicFrame->SetIconEvent(FEvent);
    FClassicFrame->SetLoadError(FLoadError);
    FClassicFrame->SetIconLibrary(FIconLibrary);
}

void TFrame_IconPanel::CreateVectorFrame()
{
    FVectorFrame = new TFrame_VectorIcons(Rect_FontIconLib);
    Rect_FontIconLib->layout()->addWidget(FVectorFrame);
    FVectorFrame->SetIconEvent(FEvent);
    FVectorFrame->SetLoadError(FLoadError);
    FVectorFrame->SetIconLibrary(FSvgLibrary);
}

void TFrame_IconPanel::BuildInterface()
{
    // Deleting a widget also takes it out of its layout, so each area holds one view again after a
    // rebuild.
    delete FClassicFrame;
    delete FVectorFrame;
    CreateClassicFrame();
    CreateVectorFrame();
    FLibraryType = iltVectorIcon;
}

// Any type other than iltClassicIcon falls to the vector view. Callers test the result for null,
// so a missing view makes their call do nothing.
IIconDisplay *TFrame_IconPanel::CurrentDisplay() const
{
    if (FLibraryType == iltClassicIcon)
        return FClassicFrame;
    return FVectorFrame;
}

void TFrame_IconPanel::BuildLibrary()
{
    if (IIconDisplay *display = CurrentDisplay())
        display->BuildLibrary();
}

void TFrame_IconPanel::SetSearchFocus()
{
    if (IIconDisplay *display = CurrentDisplay())
        display->SetSearchFocus();
}

void TFrame_IconPanel::Btn_IconLibMenuClick()
{
    // Opens at the button's lower left corner, 24 pixels below its top. popup() returns at once,
    // and the choice arrives later through the triggered signals.
    Pop_IconLib->popup(Btn_IconLibMenu->mapToGlobal(QPoint(0, Btn_IconLibMenu->height())));
}

// A tick on the item or a matching FLibraryType means the view is already shown. Picking classic
// while vector is shown passes both tests, moves the tick and swaps the areas. If the tick picture
// is missing, FLibraryType alone decides.
void TFrame_IconPanel::ChooseView(QAction *AItem, TBrimIconLibraryType AType)
{
    // The view already shown stays as it is.
    if (!AItem->icon().isNull() || FLibraryType == AType)
        return;
    const QIcon mark = IconPanelCheckMark();
    MenuItem_VectorIcon->setIcon(AType == iltVectorIcon ? mark : QIcon());
    MenuItem_ClassicIcon->setIcon(AType == iltClassicIcon ? mark : QIcon());
    Rect_FontIconLib->setVisible(AType == iltVectorIcon);
    Rect_IconLib->setVisible(AType == iltClassicIcon);
    // Must be set before BuildLibrary, which uses it to find the view to fill; in the other order
    // the view just hidden would be rebuilt.
    FLibraryType = AType;
    // Each switch builds the list again, so a view that was hidden until now gets its icons when
    // it is first chosen.
    BuildLibrary();
}

void TFrame_IconPanel::MenuItem_VectorIconClick()
{
    ChooseView(MenuItem_VectorIcon, iltVectorIcon);
}

// The item and the type must belong together, since ChooseView reads the tick of the one and
// compares the other with the current view.
void TFrame_IconPanel::MenuItem_ClassicIconClick()
{
    ChooseView(MenuItem_ClassicIcon, iltClassicIcon);
}
