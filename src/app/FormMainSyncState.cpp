// The cloud sync badge of the main window: a small state picture over the
// top-right corner of the toolbar's sync button.
#include "FormMain.h"

#include "editor/UBrimGaper.h"
#include "platform/PlatformControl.h"

#include <QEvent>
#include <QGraphicsView>
#include <functional>

namespace {

constexpr int kBadgeSize = 20;

// Shows the badge control. Clicks fall through to the sync button below; a
// child of the button would be cut off at its edge, so the badge lives in the
// button's parent and follows the button.
class TSyncStateBadge : public QGraphicsView
{
public:
    explicit TSyncStateBadge(QWidget *AParent) : QGraphicsView(AParent)
    {
        setObjectName(QStringLiteral("SyncStateBadge"));
        setScene(&FScene);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setStyleSheet(QStringLiteral("background: transparent"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kBadgeSize, kBadgeSize);
        setSceneRect(0, 0, kBadgeSize, kBadgeSize);
        Button = new TSyncButton();
        Button->SetSize(kBadgeSize, kBadgeSize);
        Button->SetHitTest(false);
        FScene.addItem(Button);
    }
    // Owned by the scene.
    TSyncButton *Button = nullptr;

private:
    TControlScene FScene;
};

// Keeps the badge on the button as the toolbar lays it out.
class TFollowWatcher : public QObject
{
public:
    TFollowWatcher(QObject *AParent, std::function<void()> AProc) : QObject(AParent), FProc(std::move(AProc)) {}

protected:
    bool eventFilter(QObject *AObj, QEvent *AEvent) override
    {
        switch (AEvent->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            FProc();
            break;
        default:
            break;
        }
        return QObject::eventFilter(AObj, AEvent);
    }

private:
    std::function<void()> FProc;
};

} // namespace

void TFrm_Main::InitSyncStateButton()
{
    QWidget *button = Control(QStringLiteral("Btn_SyncProject"));
    if (!button || FSyncStateBadge || !button->parentWidget())
        return;
    auto *badge = new TSyncStateBadge(button->parentWidget());
    FSyncStateBadge = badge;
    FSyncStateBtn = badge->Button;
    FSyncStateBtn->SetSyncState(SyNone);
    button->installEventFilter(new TFollowWatcher(badge, [this] { PlaceSyncStateButton(); }));
    PlaceSyncStateButton();
}

void TFrm_Main::PlaceSyncStateButton()
{
    QWidget *button = Control(QStringLiteral("Btn_SyncProject"));
    if (!button || !FSyncStateBadge)
        return;
    FSyncStateBadge->move(button->pos() + QPoint(button->width() - 15, -5));
    FSyncStateBadge->setVisible(button->isVisible());
    FSyncStateBadge->raise();
}
