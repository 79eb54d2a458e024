#pragma once
// Two small controls: a popup showing a hovered icon enlarged with its names,
// and a speed button whose glyph can blink.
#include "VXControls.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

// Draws up to five comma-separated names, one per 14-pixel row.
class TIconZoomerText : public QWidget
{
    Q_OBJECT
public:
    explicit TIconZoomerText(QWidget *parent = nullptr) : QWidget(parent) {}
    QString Text() const { return FText; }
    void SetText(const QString &t);
    // The rows as they are drawn, already cut to fit.
    QStringList DrawnRows() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont RowFont() const;
    QString FText;
};

class TIconZoomer : public QWidget
{
    Q_OBJECT
public:
    explicit TIconZoomer(QWidget *parent = nullptr);
    ~TIconZoomer() override;

    void SetSourceData(const QImage *ABmp, const QString &AName);
    const QImage &SourceBmp() const { return FSourceBmp; }
    QString SourceName() const { return FSourceName; }
    QWidget *Background() const { return FBackground; }
    QLabel *Image() const { return FImage; }
    TIconZoomerText *DisplayText() const { return FDisplayText; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void LayoutParts();

    QImage FSourceBmp;
    QString FSourceName;
    QWidget *FBackground;
    QWidget *FLayout;
    QLabel *FImage;
    TIconZoomerText *FDisplayText;
};

enum class TPlayMode { PmNone, PmUser, PmReview };

class TBrimReviewMessageIcon : public TVXSpeedButton
{
    Q_OBJECT
public:
    explicit TBrimReviewMessageIcon(QWidget *parent = nullptr);
    ~TBrimReviewMessageIcon() override;

    bool IsPlay() const { return FIsPlay; }
    TPlayMode PlayMode() const { return FPlayMode; }
    void SetPlayMode(TPlayMode m) { FPlayMode = m; }
    quint32 Interval() const { return FInterval; }
    void SetInterval(quint32 v);
    QObject *Data() const { return FData; }
    void SetData(QObject *d) { FData = d; }

    void SetIconBmp(const QImage &AValue);
    void Play();
    void Stop();
    // One step of the blink, as the timer runs it.
    void BlinkStep();
    QTimer *Timer() const { return FTimer; }

private:
    void ShowIcon();
    void HideIcon();

    QTimer *FTimer = nullptr;
    QImage FIconBmp;
    bool FHasIcon = false;
    quint32 FInterval = 0;
    QPointer<QObject> FData;
    bool FIsPlay = false;
    TPlayMode FPlayMode = TPlayMode::PmNone;
};
