/*
 * Gives view frames a ready IMvpView implementation in which the frame is its own control, and
 * leaves the presenter link and the before-show and before-hide hooks empty for derived frames to
 * override.
 */
#pragma once
// The base of view frames: a widget that a presenter shows, hides and places.
#include "talvik/framework/MvpFramework.h"

#include <QFrame>

class TFrameView : public QFrame, public IMvpView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameView(QWidget *parent = nullptr);

    QWidget *GetViewControl() override { return this; }
    void SetViewParent(QWidget *parent) override;
    QWidget *GetViewParent() override { return parentWidget(); }
    void SetPresenter(TMvpPresenter *presenter) override {}
    void SetAlignLayout(TAlignLayout align) override;
    void BeforeShowView() override {}
    void BeforeHideView() override {}
    void ShowView() override;
    void HideView() override;
    // Stays true under a hidden ancestor, since only the frame's own hidden state counts.
    bool GetViewVisible() override { return !isHidden(); }

    TAlignLayout AlignLayout() const { return FAlign; }

private:
    TAlignLayout FAlign = TAlignLayout::None;
};
