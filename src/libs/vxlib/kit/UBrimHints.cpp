#include "UBrimHints.h"

#include "VxCallout.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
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
    FFillColor = AFillColor;
    FStrokeColor = AStrokeColor;
    FFontColor = AFontColor;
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
    e.Delay = ABeforeTime == -1 ? FCommonTimeBefore : ABeforeTime;
    FEntries.insert(AControl, e);
    AControl->setProperty("Hint", AText);
    AControl->setProperty("TagString", AHelpID);
    AControl->installEventFilter(this);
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
    const auto controls = FEntries.keys();
    for (QWidget *c : controls)
        CancelHint(c);
}

QString THintManager::HintOf(QWidget *AControl) const { return FEntries.value(AControl).Hint; }
int THintManager::DelayOf(QWidget *AControl) const { return FEntries.value(AControl).Delay; }
bool THintManager::IsBubbleShown() const { return FCallHint && FCallHint->isVisible(); }

void THintManager::ControlFreed(QObject *o)
{
    auto *c = static_cast<QWidget *>(o);
    FEntries.remove(c);
    FTimer.stop();
    if (FCallHint && (FBubbleControl.isNull() || FBubbleControl == c))
        HideBubble();
}

void THintManager::EnsureBubble()
{
    if (FCallHint)
        return;
    auto *b = new TCalloutRectangle;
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

void THintManager::HideBubble()
{
    FTimer.stop();
    if (!FCallHint)
        return;
    FCallHint->hide();
    FCallHint->setParent(nullptr);
    FBubbleControl = nullptr;
}

void THintManager::MouseEnter(QWidget *c)
{
    const TOldEvents entry = FEntries.value(c);
    EnsureBubble();
    if (FCallHint->isVisible())
        HideBubble();
    QWidget *form = c->window();
    FCallHint->setParent(form);
    FCallHint->hide();
    FBubbleControl = c;
    FCallHint->SetFill(FFillColor);
    FCallHint->SetStroke(FStrokeColor);

    QPalette pal = FText->palette();
    pal.setColor(QPalette::WindowText, FFontColor);
    FText->setPalette(pal);
    FText->setText(entry.Hint);
    const QSize ts = FText->sizeHint();
    const bool hasHelp = !entry.HelpID.isEmpty();
    int w = ts.width(), h = ts.height();
    if (hasHelp)
        w += FHelpButton->width();
    w = qMin(w, kMaxTextWidth);
    const int marginL = 6, marginR = 6;
    int bw = marginL + w + marginR + (hasHelp ? 6 : 0);
    int bh = kCalloutLength + 2 + h + 2;

    const QRect r(c->mapTo(form, QPoint(0, 0)), c->size());
    int x = r.left();
    int y = r.bottom() + 1 + 2;
    if (x + bw > form->width())
        x = form->width() - bw - 5;
    double offset = qMax<double>(12, r.left() - x);
    if (x + offset + kCalloutWidth / 2.0 > r.right() + 1)
        x = int(std::lrint(r.center().x() + 0.5 - kCalloutWidth / 2.0 - offset));
    bool above = false;
    if (y + bh > form->height()) {
        y = y - bh - 25;
        above = true;
    }
    FCallHint->SetCalloutOffset(offset);
    FCallHint->SetCalloutPosition(above ? TCalloutPosition::Bottom : TCalloutPosition::Top);
    const int textTop = above ? 2 : kCalloutLength + 2;
    const int textLeft = marginL + (hasHelp ? FHelpButton->width() + 6 : 0);
    FText->setGeometry(textLeft, textTop, bw - textLeft - marginR, h);
    FHelpButton->move(marginL, textTop);
    FCallHint->setGeometry(x, y, bw, bh);
    FCallHint->update();
    FTimer.start(entry.Delay);
}

void THintManager::MouseLeave(QWidget *c)
{
    if (!FCallHint)
        return;
    const TOldEvents entry = FEntries.value(c);
    if (!entry.HelpID.isEmpty() && FCallHint->isVisible() && FCallHint->parentWidget()) {
        // Moving from the control down into its bubble keeps the bubble.
        const QPoint p = FCallHint->parentWidget()->mapFromGlobal(QCursor::pos());
        const QRect below = FCallHint->geometry().adjusted(0, -12, 0, 0);
        if (below.contains(p)) {
            FTimer.stop();
            FCallHint->removeEventFilter(this);
            FCallHint->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            FCallHint->installEventFilter(this);
            FKeepWhileInBubble = true;
            return;
        }
    }
    HideBubble();
}

void THintManager::OnTimer()
{
    if (!FCallHint)
        return;
    if (!FCallHint->isVisible()) {
        if (!FCallHint->parentWidget())
            return;
        FCallHint->show();
        FCallHint->raise();
        int t = FTimeShow;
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
        case QEvent::MouseButtonDblClick: HideBubble(); break;
        default: break;
        }
    }
    // The control's own handling always follows.
    return false;
}

THintManager *HintManager()
{
    static QPointer<THintManager> manager;
    if (!manager)
        manager = new THintManager(qApp);
    return manager;
}
