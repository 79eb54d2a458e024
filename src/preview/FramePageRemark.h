#pragma once
// The page remark column of the preview: 280 wide, it slides in from the
// right edge and shows the page's remark text.
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class TBrimFloatAni;

class TFrm_PageRemark : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double PositionX READ PositionX WRITE SetPositionX)
public:
    static constexpr int FrameWidth = 280;
    static constexpr int HideDelay = 200;

    explicit TFrm_PageRemark(QWidget *AParent);
    ~TFrm_PageRemark() override;

    bool IsShow() const { return FIsShow; }
    const QString &Text() const { return FText; }
    void SetText(const QString &AValue);
    void InitBounds();
    void ShowPageRemark(bool UseAnimation);
    void HidePageRemark();
    bool IsAnimating() const;
    // Times a show started an animation (a second show while shown starts none).
    int AnimationStarts() const { return FAnimationStarts; }
    double PositionX() const { return x(); }
    void SetPositionX(double AValue);

    std::function<void()> OnPositionChanged;

    QLabel *Lab_Remark = nullptr;
    QToolButton *Btn_Close = nullptr;
    QPlainTextEdit *Memo_Remark = nullptr;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void SlideTo(double AX, int ADelay);
    int ParentRight() const;

    bool FIsShow = false;
    QString FText;
    std::unique_ptr<TBrimFloatAni> FAni;
    quint64 FDelayCall = 0;
    int FAnimationStarts = 0;
};
