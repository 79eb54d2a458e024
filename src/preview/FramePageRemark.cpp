/*
 * Slides a panel with a read-only page remark in and out at the right edge of its parent. FIsShow
 * records the wanted state and changes before the panel moves, so a repeated call does nothing.
 * Both directions share one animation and one delayed call, and a new move first cancels what is
 * still pending. Hiding does not call hide(): the panel moves just past the parent's right edge,
 * where it is clipped. OnPositionChanged lets a listener follow the moves.
 */
#include "preview/FramePageRemark.h"

#include "interactions/UBrimAniClock.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>

#include "resources/UUiPictures.h"
#include <QVBoxLayout>
#include <cmath>

TFrm_PageRemark::TFrm_PageRemark(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("PageRemarkFrame"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    auto *title = new QHBoxLayout;
    Lab_Remark = new QLabel(MessageStrs[msgPagePropertyRemark], this);
    Lab_Remark->setObjectName(QStringLiteral("Lab_Remark"));
    Lab_Remark->setStyleSheet(QStringLiteral("font-weight:bold;"));
    Btn_Close = new QToolButton(this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setIcon(UiIcon(QStringLiteral("close"), 12));
    Btn_Close->setAutoRaise(true);
    title->addWidget(Lab_Remark);
    title->addStretch();
    title->addWidget(Btn_Close);
    root->addLayout(title);
    Memo_Remark = new QPlainTextEdit(this);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    Memo_Remark->setReadOnly(true);
    Memo_Remark->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo_Remark->setFrameShape(QFrame::NoFrame);
    Memo_Remark->setStyleSheet(QStringLiteral("background:transparent;"));
    root->addWidget(Memo_Remark, 1);
    connect(Btn_Close, &QToolButton::clicked, this, [this] {
        HidePageRemark();
        // The button also turns the option off; HidePageRemark by itself leaves it as it is.
        GetAppOption()->Preview.IsPreviewDisplayPageRemark = false;
    });
    InitBounds();
}

TFrm_PageRemark::~TFrm_PageRemark()
{
    AniClock().Cancel(FDelayCall);
    if (FAni) {
        // The finish handler captures this, so it is cleared before the animation is stopped.
        FAni->OnFinish = nullptr;
        FAni->Stop(false);
    }
}

int TFrm_PageRemark::ParentRight() const
{
    return parentWidget() ? parentWidget()->width() : FrameWidth;
}

void TFrm_PageRemark::InitBounds()
{
    setGeometry(ParentRight(), 0, FrameWidth, parentWidget() ? parentWidget()->height() : 400);
}

void TFrm_PageRemark::SetText(const QString &AValue)
{
    // Setting the same text again would reset the reader's scroll position.
    if (AValue == FText)
        return;
    FText = AValue;
    Memo_Remark->setPlainText(AValue);
}

bool TFrm_PageRemark::IsAnimating() const
{
    // The wait before a hiding slide counts as animating too.
    return (FAni && FAni->Running()) || AniClock().IsPending(FDelayCall);
}

void TFrm_PageRemark::SetPositionX(double AValue)
{
    // Rounded rather than cut: 699.6 becomes 700.
    move(int(std::lround(AValue)), y());
    if (OnPositionChanged)
        OnPositionChanged();
}

void TFrm_PageRemark::SlideTo(double AX, int ADelay)
{
    AniClock().Cancel(FDelayCall);
    FDelayCall = 0;
    if (!FAni) {
        FAni = std::make_unique<TBrimFloatAni>();
        FAni->SetTarget(this);
        FAni->PropertyName = QStringLiteral("PositionX");
        FAni->Duration = 0.2;
        FAni->StartFromCurrent = true;
    }
    FAni->OnFinish = nullptr;
    FAni->Stop(false);
    FAni->StopValue = AX;
    // Set after Stop, so that ending the old slide cannot run the new handler.
    FAni->OnFinish = [this](TBrimFloatAni *) {
        if (OnPositionChanged)
            OnPositionChanged();
    };
    ++FAnimationStarts;
    if (ADelay <= 0) {
        FAni->Start();
        return;
    }
    FDelayCall = AniClock().CallAfter(ADelay, this, [this] {
        FDelayCall = 0;
        FAni->Start();
    });
}

void TFrm_PageRemark::ShowPageRemark(bool UseAnimation)
{
    if (FIsShow)
        return;
    FIsShow = true;
    Memo_Remark->setStyleSheet(QStringLiteral("background:transparent;"));
    // A hide may still be waiting for its delay; left alone, it would slide the panel out again
    // after this call.
    AniClock().Cancel(FDelayCall);
    if (FAni) {
        FAni->OnFinish = nullptr;
        FAni->Stop(false);
    }
    show();
    // With a parent 1000 wide and a panel 300 wide the target is 700; hiding goes back to 1000.
    const int target = ParentRight() - width();
    if (!UseAnimation) {
        move(target, y());
        if (OnPositionChanged)
            OnPositionChanged();
        return;
    }
    // The panel is already in place when a hide was called off during its delay, so no slide is
    // needed.
    if (x() != target)
        SlideTo(target, 0);
}

void TFrm_PageRemark::HidePageRemark()
{
    if (!FIsShow)
        return;
    FIsShow = false;
    SlideTo(ParentRight(), HideDelay);
}

void TFrm_PageRemark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The memo's background is transparent, so this fill shows through it.
    p.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
    p.setPen(QColor(0xC8, 0xC8, 0xC8));
    p.drawLine(0, 0, 0, height());
}
