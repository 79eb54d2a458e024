#pragma once
// Hover hints: after the mouse rests on a registered control for a delay, a
// callout bubble with the control's hint shows just below it (or above it near
// the bottom of the form) and goes after a show time, when the mouse leaves or
// when the control is clicked. One bubble serves every registered control.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;
class QWidget;
class TCalloutRectangle;

class THintManager : public QObject
{
    Q_OBJECT
public:
    explicit THintManager(QObject *parent = nullptr);
    ~THintManager() override;

    // A delay or show time of 0 or less keeps the current value.
    void Init(int TimeBeforeShow, int TimeToShow, bool DynamicShow, QColor AFillColor, QColor AStrokeColor,
              QColor AFontColor);
    // ABeforeTime -1 takes the common delay.
    void SetHint(QWidget *AControl, const QString &AText, const QString &AHelpID = QString(), int ABeforeTime = -1);
    void CancelHint(QWidget *AControl);
    void ClearHint();

    bool IsRegistered(QWidget *AControl) const { return FEntries.contains(AControl); }
    QString HintOf(QWidget *AControl) const;
    int DelayOf(QWidget *AControl) const;
    int TimeShow() const { return FTimeShow; }
    int CommonTimeBefore() const { return FCommonTimeBefore; }
    bool DynamicTime() const { return FDynamicTime; }
    QColor FillColor() const { return FFillColor; }
    QColor StrokeColor() const { return FStrokeColor; }
    QColor FontColor() const { return FFontColor; }
    // The bubble (null until the first hover) and its state.
    TCalloutRectangle *Bubble() const { return FCallHint; }
    QLabel *BubbleText() const { return FText; }
    bool IsBubbleShown() const;
    QWidget *BubbleControl() const { return FBubbleControl; }
    const QTimer &Timer() const { return FTimer; }

    // Plain tool tips of every widget (also of list entries, scene items, tabs
    // and menu entries) show in this manager's bubble instead of the system's.
    void TakeOverToolTips();
    bool TakesOverToolTips() const { return FTakeOverToolTips; }
    // Shows AText in the bubble at once, below AArea of AControl (in its
    // coordinates), until the mouse leaves that area or the show time passed.
    void ShowHintAt(QWidget *AControl, const QRect &AArea, const QString &AText);
    // The control and area of the bubble shown for a plain tool tip.
    QWidget *TipControl() const { return FTipControl; }

    static void SetHelpButtonBitmap(const QImage &img);
    static void SetHelpButtonHoverBitmap(const QImage &img);
    static void SetHelpButtonDownBitmap(const QImage &img);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    class TPlainTips;
    struct TOldEvents
    {
        QString Hint;
        QString HelpID;
        int Delay = 400;
    };
    void MouseEnter(QWidget *c);
    // Places the bubble for AText below (or above) AArea of AControl.
    void PlaceBubble(QWidget *AControl, const QRect &AArea, const QString &AText, bool AHasHelp);
    // The text and area of AControl's plain tool tip at APos; false when it has none.
    bool PlainToolTip(QWidget *AControl, const QPoint &APos, QString &AText, QRect &AArea) const;
    bool PlainTipEvent(QWidget *AControl, QEvent *AEvent);
    void MouseLeave(QWidget *c);
    void HideBubble();
    void ApplyToolTipColours();
    void OnTimer();
    void EnsureBubble();
    void ControlFreed(QObject *o);
    void TipControlFreed(QObject *o);

    QPointer<TCalloutRectangle> FCallHint;
    QLabel *FText = nullptr;
    QHash<QWidget *, TOldEvents> FEntries;
    QTimer FTimer;
    bool FDynamicTime = false;
    int FTimeShow = 2000;
    int FCommonTimeBefore = 400;
    QColor FFillColor = QColor::fromRgba(0xFFFFFFFF);
    QColor FStrokeColor = QColor::fromRgba(0xFF000000);
    QColor FFontColor = QColor::fromRgba(0xFF000000);
    QLabel *FHelpButton = nullptr;
    QPointer<QWidget> FBubbleControl;
    bool FKeepWhileInBubble = false;
    bool FTakeOverToolTips = false;
    // The bubble of a plain tool tip: its control and the area it points at.
    QPointer<QWidget> FTipControl;
    QRect FTipArea;
};

// The application's hint manager, created on first use.
THintManager *HintManager();
