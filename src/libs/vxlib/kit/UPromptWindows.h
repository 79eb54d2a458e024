#pragma once
// Small non-modal message pieces placed inside an existing form: toasts, the
// callout prompt next to a control, the busy indicator, the full-window
// overlay, the page-name bubble and the information panel.
#include "VxCallout.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVariantAnimation;

// A short message in the middle of the form that fades out by itself.
class TToast : public QWidget
{
    Q_OBJECT
public:
    explicit TToast(QWidget *parent);
    // Shows a toast on the active form when it is modal, else on the main
    // form; nothing while no window of the program is active. ADuration 0
    // means 1200 ms before the one-second fade.
    static TToast *ShowToast(const QString &AText, bool AIsTextHoriCenter = true, int ADuration = 0);

    int Duration() const { return FDuration; }
    const QTimer &Timer() const { return FTimer; }
    QLabel *Label() const { return FLabel; }
    double BackgroundOpacity() const { return FBgOpacity; }
    bool IsFading() const { return FAni != nullptr; }
    static constexpr int FadeMilliseconds = 1000;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void Setup(const QString &text, bool center, int duration);
    void FadeOut();

    QLabel *FLabel = nullptr;
    QTimer FTimer;
    QVariantAnimation *FAni = nullptr;
    int FDuration = 1200;
    double FBgOpacity = 1;
};

// A callout next to a control, for input errors. At most one exists.
class TPromptMessage : public TCalloutRectangle
{
    Q_OBJECT
public:
    explicit TPromptMessage(QWidget *parent);
    ~TPromptMessage() override;
    static void ShowPrompt(QWidget *AOwner, const QString &AMsg, QColor ABackground = QColor::fromRgba(0xFFFACF4E),
                           QColor ABorderColor = QColor::fromRgba(0xFF725603));
    static void HidePrompt();
    static TPromptMessage *Current();
    QLabel *TextLabel() const { return FText; }

private:
    QLabel *FText = nullptr;
};

// A spinning busy indicator on top of a control.
class TAniIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit TAniIndicator(QWidget *parent = nullptr);
    void SetEnabled(bool on);
    bool IsAnimating() const { return FTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTimer FTimer;
    int FAngle = 0;
};

class TProgressIndicator : public QObject
{
    Q_OBJECT
public:
    explicit TProgressIndicator(QObject *parent = nullptr);
    ~TProgressIndicator() override;
    void Show(QWidget *Parent);
    // Center centres the indicator; Client and Contents fill the parent.
    void Show(QWidget *Parent, int Align);
    void Hide();
    QPoint Position() const;
    void SetPosition(QPoint p);
    TAniIndicator *Indicator() const { return FAniIndicator; }

private:
    QPointer<TAniIndicator> FAniIndicator;
    QPointer<QWidget> FParent;
};

TProgressIndicator *ProgressIndicator();

// Dims and freezes the main window behind a panel during a long operation.
class TFullScreenAlertWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TFullScreenAlertWindow(QWidget *AOwner);
    void SetPrompt(const QString &PromptTitle, const QString &Info);
    void SetCanCancel(bool Value);
    std::function<void()> OnCancel;

    QPushButton *StopButton() const { return FStopBtn; }
    QLabel *InfoTitle() const { return FInfoTitle; }
    QLabel *PromptDetail() const { return FPromptDetail; }
    QWidget *Panel() const { return FPanel; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QLabel *FPromptDetail = nullptr;
    QLabel *FInfoTitle = nullptr;
    QPushButton *FStopBtn = nullptr;
    QColor FFill;
    QImage BackgroundBitmap;
    bool FCanCancel = false;
    QWidget *FPanel = nullptr;
};

// A bubble warning about a page name; it frees itself after 3.5 s or a click.
class TPageRenameAlert : public TCalloutRectangle
{
    Q_OBJECT
public:
    explicit TPageRenameAlert(QWidget *AOwner);
    void ShowAlert(const QString &Text);
    void MeasureText(const QString &Text);
    void ReleaseAlert();
    QLabel *TextLabel() const { return FText; }
    const QTimer &Timer() const { return FTimer; }

protected:
    void mousePressEvent(QMouseEvent *) override;

private:
    QTimer FTimer;
    QLabel *FText = nullptr;
};

// The shared information panel of a form (one at a time).
class TPopInfo : public QWidget
{
    Q_OBJECT
public:
    TPopInfo(QWidget *AOwner, QColor BackgroundColor, bool IsTranslucence, QColor TextColor);
    static void ShowPopInfo(QWidget *AForm, const QString &Text, const QString &DetailText = QString());
    static void ReleaseSelf();
    static TPopInfo *Current();

    QLabel *Lab1 = nullptr;
    QLabel *Lab2 = nullptr;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor FBackground;
};
