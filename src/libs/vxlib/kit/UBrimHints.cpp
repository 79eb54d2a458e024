/*
 * Shows hints in one shared bubble that two paths feed. Entering a registered control lays the
 * bubble out hidden and starts the timer, whose OnTimer then shows it; plain tool tips come
 * through the application-wide TPlainTips filter to ShowHintAt, which shows them at once. Both use
 * PlaceBubble for the layout and HideBubble for the end, and one single-shot timer measures first
 * the delay and then the show time. FBubbleControl is the control being served, and FTipControl is
 * set only for plain tips.
 */
#include "UBrimHints.h"

#include "VxCallout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QToolTip>
#include <QWidget>
#include <cmath>

namespace {
constexpr int kCalloutLength = 6;
constexpr int kCalloutWidth = 12;
constexpr int kMaxTextWidth = 600;
QImage &HelpUp()
{
    static QImage i;
    return i;
}
} // namespace

// EnsureBubble reads the image when it builds a bubble, so a later change reaches only the next
// one built.
void THintManager::SetHelpButtonBitmap(const QImage &img) { HelpUp() = img; }
// The help glyph is always hidden; the other two states have nothing to show.
void THintManager::SetHelpButtonHoverBitmap(const QImage &) {}
void THintManager::SetHelpButtonDownBitmap(const QImage &) {}

THintManager::THintManager(QObject *parent) : QObject(parent)
{
    FTimer.setSingleShot(true);
    // Coarse timers may fire a little early; the delay is a promise to the user.
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &THintManager::OnTimer);
}

THintManager::~THintManager()
{
    ClearHint();
    // A hidden bubble has no parent that would free it. It is deleted here, while the members its
    // destroyed handler touches still exist.
    delete FCallHint.data();
}

void THintManager::Init(int TimeBeforeShow, int TimeToShow, bool DynamicShow, QColor AFillColor, QColor AStrokeColor,
                        QColor AFontColor)
{
    if (TimeBeforeShow > 0)
        FCommonTimeBefore = TimeBeforeShow;
    if (TimeToShow > 0)
        FTimeShow = TimeToShow;
    FDynamicTime = DynamicShow;
    // An existing bubble takes new colours at its next placement, as PlaceBubble sets them each
    // time.
    FFillColor = AFillColor;
    FStrokeColor = AStrokeColor;
    FFontColor = AFontColor;
    if (FTakeOverToolTips)
        ApplyToolTipColours();
}

void THintManager::ApplyToolTipColours()
{
    // Whatever still reaches the system's tool tip wears the bubble's colours.
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, FFillColor);
    pal.setColor(QPalette::ToolTipText, FFontColor);
    QToolTip::setPalette(pal);
}

void THintManager::SetHint(QWidget *AControl, const QString &AText, const QString &AHelpID, int ABeforeTime)
{
    if (!AControl)
        return;
    // Re-registering replaces the entry, so the manager never chains to itself.
    CancelHint(AControl);
    TOldEvents e;
    e.Hint = AText;
    e.HelpID = AHelpID;
    // The common delay is copied now, so a later Init does not change controls already registered.
    e.Delay = ABeforeTime == -1 ? FCommonTimeBefore : ABeforeTime;
    FEntries.insert(AControl, e);
    AControl->setProperty("Hint", AText);
    AControl->setProperty("TagString", AHelpID);
    AControl->installEventFilter(this);
    // The entries are keyed by raw pointer, so a control that dies must take its entry with it.
    connect(AControl, &QObject::destroyed, this, &THintManager::ControlFreed);
    FTimeShow = 5000;
}

void THintManager::CancelHint(QWidget *AControl)
{
    if (!FEntries.contains(AControl))
        return;
    AControl->removeEventFilter(this);
    disconnect(AControl, &QObject::destroyed, this, &THintManager::ControlFreed);
    FEntries.remove(AControl);
}

void THintManager::ClearHint()
{
    // Works on a copy of the keys, because CancelHint removes entries from the hash during the
    // loop.
    const auto controls = FEntries.keys();
    for (QWidget *c : controls)
        CancelHint(c);
}

QString THintManager::HintOf(QWidget *AControl) const { return FEntries.value(AControl).Hint; }
// An unregistered control gives the default entry: an empty hint and a delay of 400.
int THintManager::DelayOf(QWidget *AControl) const { return FEntries.value(AControl).Delay; }
bool THintManager::IsBubbleShown() const { return FCallHint && FCallHint->isVisible(); }

void THintManager::ControlFreed(QObject *o)
{
    // The widget is already being destroyed, so the pointer serves as a key and for comparison and
    // must not be dereferenced. A QPointer to it may read null by now, which is why a null
    // FBubbleControl counts as a match below.
    auto *c = static_cast<QWidget *>(o);
    FEntries.remove(c);
    FTimer.stop();
    if (FCallHint && (FBubbleControl.isNull() || FBubbleControl == c))
        HideBubble();
}

void THintManager::TipControlFreed(QObject *o)
{
    if (FTipControl.isNull() || FTipControl == o)
        HideBubble();
}

// Builds the bubble once, hidden and without a parent, and again after a form has destroyed it as
// its child. Callers run this before they touch FText or FHelpButton, which are children of the
// bubble and die with it.
void THintManager::EnsureBubble()
{
    if (FCallHint)
        return;
    auto *b = new TCalloutRectangle;
    // Lets the mouse reach what lies beneath the bubble; MouseLeave turns this off while the
    // pointer is inside a bubble with a help ID.
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->SetCalloutOffset(8);
    b->SetCalloutLength(kCalloutLength);
    b->SetCalloutWidth(kCalloutWidth);
    b->SetFill(FFillColor);
    b->SetStroke(FStrokeColor);
    b->SetRadius(0);
    b->hide();
    auto *shadow = new QGraphicsDropShadowEffect(b);
    shadow->setOffset(0, 6);
    shadow->setBlurRadius(6);
    // 15 percent opacity: 0.15 * 255 + 0.5 is 38.75, cut to an alpha of 38.
    shadow->setColor(QColor(0, 0, 0, int(0.15 * 255 + 0.5)));
    b->setGraphicsEffect(shadow);
    FHelpButton = new QLabel(b);
    FHelpButton->setFixedSize(20, 20);
    FHelpButton->setPixmap(QPixmap::fromImage(HelpUp()));
    FHelpButton->hide();
    FText = new QLabel(b);
    FText->setTextFormat(Qt::PlainText);
    FText->setWordWrap(false);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FCallHint = b;
    connect(b, &QObject::destroyed, this, [this] {
        // The bubble went with its form: start afresh on the next hover.
        FText = nullptr;
        FHelpButton = nullptr;
        FTimer.stop();
    });
}

// Ends a bubble that shows and also cancels one still waiting for its delay, since both depend on
// the timer and FBubbleControl.
void THintManager::HideBubble()
{
    FTimer.stop();
    if (!FCallHint)
        return;
    FCallHint->hide();
    // Detached from the form, so that closing the form while no hint is up does not delete the
    // bubble.
    FCallHint->setParent(nullptr);
    FBubbleControl = nullptr;
    FTipControl = nullptr;
}

void THintManager::MouseEnter(QWidget *c)
{
    const TOldEvents entry = FEntries.value(c);
    EnsureBubble();
    // ShowHintAt leaves the shared label on AutoText; a registered hint is shown literally, markup
    // included.
    FText->setTextFormat(Qt::PlainText);
    PlaceBubble(c, c->rect(), entry.Hint, !entry.HelpID.isEmpty());
    // Started last, because PlaceBubble may call HideBubble, which stops the timer.
    FTimer.start(entry.Delay);
}

// Sizes and positions the bubble but leaves it hidden; OnTimer shows it. The target rectangle and
// the bounds share one coordinate system: the screen's for a popup, the form's otherwise.
void THintManager::PlaceBubble(QWidget *AControl, const QRect &AArea, const QString &AText, bool AHasHelp)
{
    EnsureBubble();
    if (FCallHint->isVisible())
        HideBubble();
    QWidget *form = AControl->window();
    // Inside a menu or another popup the bubble is a window of its own, so
    // that it may reach beyond the popup; elsewhere it lives in the form.
    const bool popup = form->windowType() == Qt::Popup || form->windowType() == Qt::ToolTip;
    QRect bounds;
    QRect r;
    if (popup) {
        FCallHint->setParent(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        bounds = form->screen() ? form->screen()->availableGeometry() : form->geometry();
        r = QRect(AControl->mapToGlobal(AArea.topLeft()), AArea.size());
    } else {
        // Without flags the bubble becomes an ordinary child again, and the mask of an earlier
        // popup placement has to go, as it had that bubble's shape.
        FCallHint->setParent(form);
        FCallHint->clearMask();
        bounds = form->rect();
        r = QRect(AControl->mapTo(form, AArea.topLeft()), AArea.size());
    }
    FCallHint->hide();
    // Set after the HideBubble above, which would clear it; OnTimer shows nothing while it is
    // null.
    FBubbleControl = AControl;
    FCallHint->SetFill(FFillColor);
    FCallHint->SetStroke(FStrokeColor);

    QPalette pal = FText->palette();
    pal.setColor(QPalette::WindowText, FFontColor);
    pal.setColor(QPalette::Text, FFontColor);
    FText->setPalette(pal);
    FText->setText(AText);
    const QSize ts = FText->sizeHint();
    int w = ts.width(), h = ts.height();
    if (AHasHelp)
        w += FHelpButton->width();
    w = qMin(w, kMaxTextWidth);
    const int marginL = 6, marginR = 6;
    // A text of 100 by 16 gives a bubble of 112 by 26. With a help ID the width is 100 + 20 + 12 +
    // 6 = 138, and the text starts at 32 and keeps its 100.
    int bw = marginL + w + marginR + (AHasHelp ? 6 : 0);
    int bh = kCalloutLength + 2 + h + 2;

    int x = r.left();
    // QRect's bottom() is the last row inside, so 1 is added to reach the edge and 2 for the gap:
    // a control at 10 with height 20 puts the bubble at 32.
    int y = r.bottom() + 1 + 2;
    if (x + bw > bounds.right() + 1)
        x = bounds.right() + 1 - bw - 5;
    double offset = qMax<double>(12, r.left() - x);
    if (x + offset + kCalloutWidth / 2.0 > r.right() + 1)
        x = int(std::lrint(r.center().x() + 0.5 - kCalloutWidth / 2.0 - offset));
    bool above = false;
    if (y + bh > bounds.bottom() + 1) {
        // With a form height of 200 and a control at 170, 20 high, y is 192 and a bubble of 26
        // would end at 218. It moves to 141 and ends at 167, 3 above the control.
        y = y - bh - 25;
        above = true;
    }
    FCallHint->SetCalloutOffset(offset);
    FCallHint->SetCalloutPosition(above ? TCalloutPosition::Bottom : TCalloutPosition::Top);
    // The callout takes up the first 6 rows when it points up; when it points down, the text moves
    // to the top.
    const int textTop = above ? 2 : kCalloutLength + 2;
    const int textLeft = marginL + (AHasHelp ? FHelpButton->width() + 6 : 0);
    FText->setGeometry(textLeft, textTop, bw - textLeft - marginR, h);
    FHelpButton->move(marginL, textTop);
    FCallHint->setGeometry(x, y, bw, bh);
    // A window of its own has no see-through parts without a compositor.
    if (popup)
        FCallHint->setMask(QRegion(FCallHint->Shape().toFillPolygon().toPolygon()));
    FCallHint->update();
}

void THintManager::ShowHintAt(QWidget *AControl, const QRect &AArea, const QString &AText)
{
    if (!AControl || AText.isEmpty())
        return;
    // The same tip asked for again while it shows stays as it is.
    if (IsBubbleShown() && FTipControl == AControl && FTipArea == AArea && FText->text() == AText)
        return;
    EnsureBubble();
    FText->setTextFormat(Qt::AutoText);
    PlaceBubble(AControl, AArea, AText, false);
    // Recorded after PlaceBubble, which may hide the previous tip and so clear this field.
    FTipControl = AControl;
    FTipArea = AArea;
    // The connection outlasts the tip, so a further tip for the same control must not add a second
    // one.
    connect(AControl, &QObject::destroyed, this, &THintManager::TipControlFreed, Qt::UniqueConnection);
    // The system's own wait before a tool tip has already passed.
    OnTimer();
}

bool THintManager::PlainToolTip(QWidget *AControl, const QPoint &APos, QString &AText, QRect &AArea) const
{
    // Views receive tool tip events on their viewport, so the view itself is found as the parent.
    QWidget *owner = AControl->parentWidget();
    if (auto *view = qobject_cast<QAbstractItemView *>(owner); view && view->viewport() == AControl) {
        const QModelIndex index = view->indexAt(APos);
        if (!index.isValid())
            return false;
        AText = index.data(Qt::ToolTipRole).toString();
        AArea = view->visualRect(index);
        return !AText.isEmpty();
    }
    if (auto *view = qobject_cast<QGraphicsView *>(owner); view && view->viewport() == AControl) {
        // The items come topmost first, so the first one with a tip wins.
        for (QGraphicsItem *item : view->items(APos))
            if (!item->toolTip().isEmpty()) {
                AText = item->toolTip();
                // Cut to the viewport, so that the bubble points at the visible part of an item
                // scrolled partly out.
                AArea = view->mapFromScene(item->sceneBoundingRect()).boundingRect().intersected(AControl->rect());
                return true;
            }
        return false;
    }
    // A tab without its own tip falls through to the tip of the whole bar.
    if (auto *tabs = qobject_cast<QTabBar *>(AControl)) {
        const int tab = tabs->tabAt(APos);
        if (tab >= 0 && !tabs->tabToolTip(tab).isEmpty()) {
            AText = tabs->tabToolTip(tab);
            AArea = tabs->tabRect(tab);
            return true;
        }
    }
    if (auto *menu = qobject_cast<QMenu *>(AControl)) {
        QAction *action = menu->actionAt(APos);
        if (!menu->toolTipsVisible() || !action)
            return false;
        // An entry without a tip of its own answers its text, which the menu shows already.
        QString shown = action->text();
        shown.remove(QStringLiteral("..."));
        // Drops each & that no other & follows: "&Save..." ends as "Save" and "Fish && Chips" as
        // "Fish & Chips".
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        AText = action->toolTip();
        AArea = menu->actionGeometry(action);
        return !AText.isEmpty() && AText != shown.trimmed() && AText != action->text();
    }
    AText = AControl->toolTip();
    AArea = AControl->rect();
    return !AText.isEmpty();
}

bool THintManager::PlainTipEvent(QWidget *AControl, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::ToolTip) {
        // A registered control has its own bubble.
        if (FEntries.contains(AControl))
            return true;
        QString text;
        QRect area;
        if (!PlainToolTip(AControl, static_cast<QHelpEvent *>(AEvent)->pos(), text, area)) {
            // As the system's tip: a place without a tip ends the one shown.
            if (FTipControl)
                HideBubble();
            return false;
        }
        ShowHintAt(AControl, area, text);
        return true;
    }
    if (!FTipControl || !IsBubbleShown())
        return false;
    switch (AEvent->type()) {
    case QEvent::MouseMove: {
        // Moving off the area the bubble points at ends it.
        const QPoint at = FTipControl->mapFromGlobal(static_cast<QMouseEvent *>(AEvent)->globalPosition().toPoint());
        if (!FTipArea.contains(at))
            HideBubble();
        break;
    }
    case QEvent::Leave:
    case QEvent::Hide:
        // Other widgets also send these events, so only the tip's control and its window count.
        if (AControl == FTipControl || AControl == FTipControl->window())
            HideBubble();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        HideBubble();
        break;
    default: break;
    }
    return false;
}

// Sees every event of the application before its receiver does.
class THintManager::TPlainTips : public QObject
{
public:
    explicit TPlainTips(THintManager *AManager) : QObject(AManager), FManager(AManager) {}

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        // Runs for every event in the application, so the cheap test on the type comes before the
        // cast. Apart from tool tip requests, nothing matters until a plain tip has set
        // FTipControl.
        switch (AEvent->type()) {
        case QEvent::ToolTip: break;
        case QEvent::MouseMove:
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            if (!FManager->FTipControl)
                return false;
            break;
        default: return false;
        }
        auto *w = qobject_cast<QWidget *>(AObject);
        return w && FManager->PlainTipEvent(w, AEvent);
    }

private:
    THintManager *FManager;
};

void THintManager::TakeOverToolTips()
{
    // A second filter would handle each event twice. Without an application the flag stays false,
    // so a later call can still take over.
    if (FTakeOverToolTips || !qApp)
        return;
    FTakeOverToolTips = true;
    qApp->installEventFilter(new TPlainTips(this));
    ApplyToolTipColours();
}

void THintManager::MouseLeave(QWidget *c)
{
    if (!FCallHint)
        return;
    const TOldEvents entry = FEntries.value(c);
    if (!entry.HelpID.isEmpty() && FCallHint->isVisible() && FCallHint->parentWidget()) {
        // Moving from the control down into its bubble keeps the bubble.
        const QPoint p = FCallHint->parentWidget()->mapFromGlobal(QCursor::pos());
        // Stretched 12 upwards to bridge the gap between control and bubble: a bubble at 32
        // accepts the pointer from 20 on.
        const QRect below = FCallHint->geometry().adjusted(0, -12, 0, 0);
        if (below.contains(p)) {
            FTimer.stop();
            FCallHint->removeEventFilter(this);
            // The bubble must receive mouse events to get the Leave that now ends it, as its timer
            // is stopped; eventFilter then restores the pass-through.
            FCallHint->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            FCallHint->installEventFilter(this);
            FKeepWhileInBubble = true;
            return;
        }
    }
    HideBubble();
}

// Serves both waits: a hidden bubble means the delay has passed, a visible one that the show time
// has.
void THintManager::OnTimer()
{
    if (!FCallHint)
        return;
    if (!FCallHint->isVisible()) {
        if (!FBubbleControl)
            return;
        FCallHint->show();
        FCallHint->raise();
        int t = FTimeShow;
        // Longer texts stay longer: 20 characters add 900 ms, so 5000 becomes 5900.
        if (FDynamicTime && FText)
            t += 45 * int(FText->text().size());
        FTimer.start(t);
    } else {
        HideBubble();
    }
}

bool THintManager::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == FCallHint.data()) {
        if (e->type() == QEvent::Leave && FKeepWhileInBubble) {
            FKeepWhileInBubble = false;
            FCallHint->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            HideBubble();
        }
        return false;
    }
    auto *c = qobject_cast<QWidget *>(obj);
    if (c && FEntries.contains(c)) {
        switch (e->type()) {
        case QEvent::Enter: MouseEnter(c); break;
        case QEvent::Leave: MouseLeave(c); break;
        case QEvent::MouseButtonPress:
        // A click during the delay also cancels the hint that is still to come.
        case QEvent::MouseButtonDblClick: HideBubble(); break;
        default: break;
        }
    }
    // The control's own handling always follows.
    return false;
}

THintManager *HintManager()
{
    // The manager is a child of the application and dies with it; the QPointer then reads null, so
    // a later call creates a new manager instead of returning a dangling pointer.
    static QPointer<THintManager> manager;
    if (!manager) {
        manager = new THintManager(qApp);
        manager->TakeOverToolTips();
    }
    return manager;
}
