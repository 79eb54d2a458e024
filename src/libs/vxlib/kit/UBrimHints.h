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
    // The bubble (null until the first hover) and its state.
    TCalloutRectangle *Bubble() const { return FCallHint; }
    QLabel *BubbleText() const { return FText; }
    bool IsBubbleShown() const;
    QWidget *BubbleControl() const { return FBubbleControl; }
    const QTimer &Timer() const { return FTimer; }

    static void SetHelpButtonBitmap(const QImage &img);
    static void SetHelpButtonHoverBitmap(const QImage &img);
    static void SetHelpButtonDownBitmap(const QImage &img);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    struct TOldEvents
    {
        QString Hint;
        QString HelpID;
        int Delay = 400;
    };
    void MouseEnter(QWidget *c);
    void MouseLeave(QWidget *c);
    void HideBubble();
    void OnTimer();
    void EnsureBubble();
    void ControlFreed(QObject *o);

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
};

// The application's hint manager, created on first use.
THintManager *HintManager();
