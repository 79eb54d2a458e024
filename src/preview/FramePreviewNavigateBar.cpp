/*
 * Draws the floating button bar of the preview and turns its clicks into optional callbacks. The
 * bar is either expanded or folded to the panel button, and ApplySize derives button visibility
 * and size from that state. An event filter on the title strip handles dragging and double clicks,
 * with moves clamped into the parent. Position and expansion are written to the application
 * options when a drag or a toggle ends.
 */
#include "preview/FramePreviewNavigateBar.h"

#include "libs/vxlib/kit/URootUI.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UBrimTypes.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "resources/UUiPictures.h"
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

TFrame_navigateBar::TFrame_navigateBar(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("PreviewNavigateBar"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(1, 0, 1, 1);
    root->setSpacing(0);
    Rect_Titlebar = new QWidget(this);
    Rect_Titlebar->setObjectName(QStringLiteral("Rect_Titlebar"));
    Rect_Titlebar->setFixedHeight(TitleHeight);
    Rect_Titlebar->setCursor(Qt::SizeAllCursor);
    // The strip is a plain QWidget, so its mouse events are caught in eventFilter instead of in a
    // subclass. Btn_Sys lies on it but receives its own clicks.
    Rect_Titlebar->installEventFilter(this);
    auto *tl = new QHBoxLayout(Rect_Titlebar);
    tl->setContentsMargins(0, 0, 2, 0);
    tl->addStretch();
    Btn_Sys = new QToolButton(Rect_Titlebar);
    Btn_Sys->setObjectName(QStringLiteral("Btn_Sys"));
    Btn_Sys->setFixedSize(11, 11);
    Btn_Sys->setAutoRaise(true);
    tl->addWidget(Btn_Sys);
    root->addWidget(Rect_Titlebar);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    // Adds a fixed 30 by 30 button to the row; call order is the order on screen. ApplySize sets
    // the bar's total width separately, so a further button needs room in ExpandedWidth.
    auto button = [this, row](const char *AName, const char *APicture) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(AName));
        // The picture in white on the dark bar; the name tells screen readers.
        b->setIcon(UiIcon(QLatin1String(APicture), 18, Qt::white));
        b->setIconSize(QSize(18, 18));
        b->setText(QLatin1String(APicture));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAutoRaise(true);
        b->setFixedSize(30, 30);
        b->setStyleSheet(QStringLiteral("QToolButton{color:white;font-size:15px;}"));
        row->addWidget(b);
        return b;
    };
    Btn_TogglePanel = button("Btn_TogglePanel", "project_panel");
    Btn_home = button("Btn_home", "home");
    Btn_back = button("Btn_back", "arrow_left");
    Btn_Forward = button("Btn_Forward", "arrow_right");
    Btn_Playback = button("Btn_Playback", "replay");
    Btn_copySelText = button("Btn_copySelText", "copy_selected_text");
    Btn_copyAllText = button("Btn_copyAllText", "copy_text");
    Btn_PageRemark = button("Btn_PageRemark", "remark");
    Btn_FullScreen = button("Btn_FullScreen", "fullscreen");
    Btn_Exit = button("Btn_Exit", "close");
    row->addStretch();
    root->addLayout(row);

    connect(Btn_home, &QToolButton::clicked, this, [this] { if (OnNavigate) OnNavigate(stHome); });
    connect(Btn_back, &QToolButton::clicked, this, [this] { if (OnNavigate) OnNavigate(stBack); });
    connect(Btn_Forward, &QToolButton::clicked, this, [this] { if (OnNavigate) OnNavigate(stForward); });
    connect(Btn_Playback, &QToolButton::clicked, this, [this] { if (OnNavigate) OnNavigate(stPlayback); });
    connect(Btn_copySelText, &QToolButton::clicked, this, [this] { if (OnCopySelText) OnCopySelText(this); });
    connect(Btn_copyAllText, &QToolButton::clicked, this, [this] { if (OnCopyAllText) OnCopyAllText(this); });
    connect(Btn_TogglePanel, &QToolButton::clicked, this, [this] {
        if (OnShowControllerPanel)
            OnShowControllerPanel(this);
    });
    connect(Btn_PageRemark, &QToolButton::clicked, this, [this] {
        if (OnDisplayPageRemark)
            OnDisplayPageRemark();
    });
    connect(Btn_FullScreen, &QToolButton::clicked, this, [this] {
        // The new state is set before the callback, which receives the state wanted and has to
        // change the window itself.
        SetIsFullScreen(!FIsFullScreen);
        if (OnFullScreenChange)
            OnFullScreenChange(FIsFullScreen);
    });
    // The exit acts on the press, before the hooks see the release.
    connect(Btn_Exit, &QToolButton::pressed, this, [this] {
        RootUI()->Manager()->SetIsStopHook(true);
        if (OnExitPreview)
            OnExitPreview(this);
    });
    connect(Btn_Sys, &QToolButton::clicked, this, [this] { ToggleExpanded(); });

    FIsExpanded = GetAppOption()->Preview.IsControllerQuickToolbarExpanded;
    Btn_FullScreen->setVisible(IsPreviewAppMode);
    Btn_Exit->setVisible(!IsPreviewAppMode);
    // Folded, the bar holds one button of 30 between the row's side margins of 4, 38 in all.
    FCollapsedWidth = 4 + 30 + 4;
    ApplySize();
    ApplyHints();
    FIsFullScreen = false;
}

void TFrame_navigateBar::ApplyHints()
{
    Btn_home->setToolTip(MessageStrs[msgHome] + QStringLiteral(" ( Home )"));
    Btn_back->setToolTip(MessageStrs[msgBack] + QStringLiteral(" ( Left )"));
    Btn_Forward->setToolTip(MessageStrs[msgForward] + QStringLiteral(" ( Right )"));
    Btn_Playback->setToolTip(MessageStrs[msgPlayback] + QStringLiteral(" ( Return )"));
    Btn_copySelText->setToolTip(MessageStrs[msgPreviewCopySelText]);
    Btn_copyAllText->setToolTip(MessageStrs[msgPreviewCopyAllText] + QStringLiteral("( C )"));
    Btn_TogglePanel->setToolTip(MessageStrs[msgPreviewControlPanel] + QStringLiteral("( W )"));
    Btn_PageRemark->setToolTip(MessageStrs[msgPagePropertyRemark] + QStringLiteral("( P )"));
    Btn_FullScreen->setToolTip((FIsFullScreen ? MessageStrs[msgExitFullscreen] : MessageStrs[msgFullscreen]) +
                               QStringLiteral(" (F11)"));
    Btn_Exit->setToolTip(MessageStrs[msgExit] + QStringLiteral(" ( Esc )"));
}

// Records the state and refreshes the tooltip, nothing more, so the owner can call it to report a
// change made elsewhere without getting OnFullScreenChange back.
void TFrame_navigateBar::SetIsFullScreen(bool AValue)
{
    FIsFullScreen = AValue;
    if (!Btn_FullScreen->isHidden())
        ApplyHints();
}

void TFrame_navigateBar::ApplySize()
{
    Btn_Sys->setIcon(UiIcon(FIsExpanded ? QStringLiteral("arrow_right") : QStringLiteral("arrow_left"), 10, Qt::white));
    Btn_Sys->setIconSize(QSize(10, 10));
    // Btn_TogglePanel is left out on purpose of the list: it is the button that remains when the
    // bar is folded.
    for (QToolButton *b : {Btn_home, Btn_back, Btn_Forward, Btn_Playback, Btn_copySelText, Btn_copyAllText,
                           Btn_PageRemark})
        b->setVisible(FIsExpanded);
    // Full screen and exit exclude each other: app mode offers the first, the other mode the
    // second, and a folded bar neither.
    Btn_FullScreen->setVisible(FIsExpanded && IsPreviewAppMode);
    Btn_Exit->setVisible(FIsExpanded && !IsPreviewAppMode);
    setFixedSize(FIsExpanded ? ExpandedWidth : FCollapsedWidth, BarHeight);
}

void TFrame_navigateBar::SetIsExpanded(bool AValue)
{
    FIsExpanded = AValue;
    ApplySize();
}

void TFrame_navigateBar::ToggleExpanded()
{
    const int oldWidth = width();
    // Resizes the bar at once, so the old width has to be read before this call. With an expanded
    // width of 340 at x 100, folding to 38 gives 340 - 38 + 100 = 402, and the right edge stays at
    // 440. Near the left edge the result could turn negative; 0 then wins and the right edge
    // moves.
    SetIsExpanded(!FIsExpanded);
    // The right edge stays where it was.
    move(std::max(0, oldWidth - width() + x()), y());
    GetAppOption()->Preview.IsControllerQuickToolbarExpanded = FIsExpanded;
    // Folding changes x as well, so the position is stored along with the expansion state.
    StorePosition();
}

QRect TFrame_navigateBar::DragBounds() const
{
    // Without a parent a fixed area is used, so the clamping still has bounds.
    return parentWidget() ? parentWidget()->rect() : QRect(0, 0, 1600, 1000);
}

void TFrame_navigateBar::ClampIntoParent()
{
    const QRect b = DragBounds();
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // In a parent 300 wide, a bar of 340 would give -40; it is pinned to 0 instead.
    const int x2 = std::clamp(x(), 0, std::max(0, b.width() - width()));
    const int y2 = std::clamp(y(), 0, std::max(0, b.height() - height()));
    move(x2, y2);
}

void TFrame_navigateBar::StorePosition()
{
    GetAppOption()->Preview.ControllerQuickToolBarPos = pos();
}

// Returning true ends the event here, false lets the strip handle it. Only the left button starts
// a drag.
bool TFrame_navigateBar::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject != Rect_Titlebar)
        return QWidget::eventFilter(AObject, AEvent);
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(AEvent);
        if (m->button() == Qt::LeftButton) {
            FIsDrag = true;
            // The grab point is kept in the bar's coordinates, the same system the move step uses.
            FDragPos = Rect_Titlebar->mapTo(this, m->position().toPoint());
            // Grabbing keeps moves and the release coming here when the pointer outruns the bar;
            // each grab is matched by the releaseMouse below.
            Rect_Titlebar->grabMouse();
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (!FIsDrag)
            return false;
        auto *m = static_cast<QMouseEvent *>(AEvent);
        const QPoint inBar = Rect_Titlebar->mapTo(this, m->position().toPoint());
        // Shifts the bar by the pointer's distance from the grab point: grabbed at (20, 5) and now
        // at (32, 9), it moves by (12, 4). The pointer is then over the grab point again, so
        // FDragPos needs no update.
        move(pos() + inBar - FDragPos);
        // A bar stopped at an edge stays there until the pointer comes back to the grab point.
        ClampIntoParent();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (FIsDrag) {
            FIsDrag = false;
            Rect_Titlebar->releaseMouse();
            // Stored once at the end of the drag, not at each move.
            StorePosition();
        }
        return true;
    // The second press of a double click arrives as this event, so it starts no drag, and the
    // release after it finds FIsDrag false.
    case QEvent::MouseButtonDblClick:
        ToggleExpanded();
        return true;
    default:
        return false;
    }
}

void TFrame_navigateBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x30));
    // Painted over the first fill, so the two translucent blacks add up and the title strip looks
    // darker than the rest.
    p.fillRect(QRect(0, 0, width(), TitleHeight), QColor(0, 0, 0, 0x80));
    p.setPen(QColor(255, 255, 255, 0x80));
    // A one pixel outline reaches one pixel beyond the rectangle's width and height, so without
    // the -1 its right and bottom lines would be cut off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
