#pragma once
// The small floating tool bar of the preview: history, copy, remark,
// full-screen and exit buttons, dragged by its strip and collapsed to the
// panel button alone.
#include "preview/FramePreviewControllerPanel.h"

#include <QPoint>
#include <QWidget>
#include <functional>

class QToolButton;

class TFrame_navigateBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ExpandedWidth = 344;
    static constexpr int BarHeight = 48;
    static constexpr int TitleHeight = 13;

    explicit TFrame_navigateBar(QWidget *AParent);

    TNavigateEvent OnNavigate;
    std::function<void(QObject *)> OnCopyAllText;
    std::function<void(QObject *)> OnCopySelText;
    std::function<void(QObject *)> OnClose;
    std::function<void(QObject *)> OnExitPreview;
    std::function<void(QObject *)> OnShowControllerPanel;
    std::function<void(bool AFullScreen)> OnFullScreenChange;
    std::function<void()> OnDisplayPageRemark;

    bool IsFullScreen() const { return FIsFullScreen; }
    void SetIsFullScreen(bool AValue);
    bool IsExpanded() const { return FIsExpanded; }
    void SetIsExpanded(bool AValue);
    // Toggles the size keeping the right edge, and stores it.
    void ToggleExpanded();
    void EndCopySelText() {}
    // The area the bar is kept in (its parent's rectangle).
    QRect DragBounds() const;
    // Pulls the bar back inside its parent.
    void ClampIntoParent();

    QWidget *Rect_Titlebar = nullptr;
    QToolButton *Btn_Sys = nullptr;
    QToolButton *Btn_TogglePanel = nullptr;
    QToolButton *Btn_home = nullptr;
    QToolButton *Btn_back = nullptr;
    QToolButton *Btn_Forward = nullptr;
    QToolButton *Btn_Playback = nullptr;
    QToolButton *Btn_copySelText = nullptr;
    QToolButton *Btn_copyAllText = nullptr;
    QToolButton *Btn_PageRemark = nullptr;
    QToolButton *Btn_FullScreen = nullptr;
    QToolButton *Btn_Exit = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *) override;

private:
    void ApplySize();
    void ApplyHints();
    void StorePosition();

    bool FIsDrag = false;
    QPoint FDragPos;
    bool FIsFullScreen = false;
    bool FIsExpanded = true;
    int FCollapsedWidth = 48;
};
