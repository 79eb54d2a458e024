/*
 * Widget classes that turn a click on a row or button into one fit request. Each view derives from
 * TFrame_AutoFitCategory and reports through its protected DoFit to the handler given to
 * SetOnAutoFit. The outer TFrame_AutoFitSetting takes a handler from the manager, holds the views
 * and looks after its own place in the window. State flows inwards by two calls:
 * UpdateCategoryEnabledState brings the fit types found in the selection, and ApplyTexts is run
 * again after the pack or the language has changed.
 */
#pragma once
// The floating auto-fill panel: a title bar to move it by, a tab per fit type
// and the two views, text (names, dates, filler text, e-mail) and pictures.
// Every choice ends in one OnAutoFit request; the panel changes no component.
#include "resources/UAutoFitTypes.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QToolButton;
class TCalloutRectangle;
class TVxSpinBox;
class TVxTabButtonBar;

// One clickable row: a caption on a light strip with a line below.
class TAutoFitCategoryItem : public QWidget
{
    Q_OBJECT
public:
    explicit TAutoFitCategoryItem(QWidget *AParent = nullptr);
    QString Text() const { return FText; }
    void SetText(const QString &AValue);
    QString CategoryID() const { return FCategoryID; }
    // Only stores the value: the caption stays as it is, so ID and text have to be set separately.
    void SetCategoryID(const QString &AValue) { FCategoryID = AValue; }
    int Tag() const { return FTag; }
    void SetTag(int AValue) { FTag = AValue; }
    bool IsPressed() const { return FPressed; }
    QLabel *Label() const { return FLabel; }

    // Receives the row itself, so one handler can serve several rows and tell them apart by Tag or
    // CategoryID. Calling an empty std::function throws, so it has to be tested first.
    std::function<void(TAutoFitCategoryItem *)> OnClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QLabel *FLabel = nullptr;
    QString FText;
    QString FCategoryID;
    int FTag = 0;
    bool FPressed = false;
};

// Common base of the views. The two virtuals do nothing here, so a view overrides just what it
// needs: the text view both, the image view only ApplyTexts.
class TFrame_AutoFitCategory : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_AutoFitCategory(TAutoFitType AFitType, QWidget *AParent = nullptr);
    TAutoFitType FitType() const { return FFitType; }
    // A second call replaces the earlier handler; there is no list of listeners.
    void SetOnAutoFit(TAutoFitSelComsEvent AEvent) { FOnAutoFit = std::move(AEvent); }
    // Closes open pop-outs.
    virtual void HideChild() {}
    // Re-reads captions from the pack and the language tables.
    virtual void ApplyTexts() {}

protected:
    // The way out for derived views, which cannot reach the private FOnAutoFit themselves.
    void DoFit(TAutoFitParams AParams);

    // Has no initialiser, so the constructor must set it; there is no public setter.
    TAutoFitType FFitType;

private:
    TAutoFitSelComsEvent FOnAutoFit;
};

// Four rows share three pop-outs, as the e-mail row has none. Code that pairs rows with pop-outs
// has to allow for that.
class TFrame_AutoFitText : public TFrame_AutoFitCategory
{
    Q_OBJECT
public:
    explicit TFrame_AutoFitText(QWidget *AParent = nullptr);
    void HideChild() override;
    void ApplyTexts() override;
    // Opens the row's pop-out (closing the others) or closes it when open;
    // the e-mail row fills at once.
    void ShowCallout(int ATag);

    // The accessors return the stored pointers, so a change made through them alters the live
    // view.
    TAutoFitCategoryItem *PeopleRow() const { return FPeopleNameCategory; }
    TAutoFitCategoryItem *DatesRow() const { return FDateCategory; }
    TAutoFitCategoryItem *TextRow() const { return FTextCategory; }
    TAutoFitCategoryItem *EmailRow() const { return FEmailCategory; }
    TCalloutRectangle *PeopleCallout() const { return Callout_People; }
    TCalloutRectangle *DatesCallout() const { return CallOut_Dates; }
    TCalloutRectangle *TextCallout() const { return CallOut_Text; }
    QPushButton *MaleButton() const { return Btn_Male; }
    QPushButton *FemaleButton() const { return Btn_Female; }
    QPushButton *BothButton() const { return Btn_Both; }
    QListWidget *DatesList() const { return Lst_DatesFormat; }
    TVxSpinBox *MinBox() const { return Sb_Min; }
    TVxSpinBox *MaxBox() const { return Sb_Max; }
    QPushButton *FitTextButton() const { return Btn_FitText; }

    std::function<void()> OnChanged;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void DoFillText(TAutoFitTextDataType AKind, const QVariant &AInfo);
    void LayoutCallouts();
    void ReloadSpinBoxes();
    void SpinChanged(TVxSpinBox *ABox);
    void DateChosen(QListWidgetItem *AItem);

    TAutoFitCategoryItem *FPeopleNameCategory = nullptr;
    TAutoFitCategoryItem *FDateCategory = nullptr;
    TAutoFitCategoryItem *FTextCategory = nullptr;
    TAutoFitCategoryItem *FEmailCategory = nullptr;
    TCalloutRectangle *Callout_People = nullptr;
    TCalloutRectangle *CallOut_Dates = nullptr;
    TCalloutRectangle *CallOut_Text = nullptr;
    QPushButton *Btn_Male = nullptr;
    QPushButton *Btn_Female = nullptr;
    QPushButton *Btn_Both = nullptr;
    QListWidget *Lst_DatesFormat = nullptr;
    QLabel *Lab_MinTextLength = nullptr;
    QLabel *Lab_MaxTextLength = nullptr;
    TVxSpinBox *Sb_Min = nullptr;
    TVxSpinBox *Sb_Max = nullptr;
    QPushButton *Btn_FitText = nullptr;
    bool FIsLoaded = false;
    bool FSilentSpin = false;
};

// The rows sit in a list and not in named fields, so the class does not fix their number.
class TFrame_AutoFitImage : public TFrame_AutoFitCategory
{
    Q_OBJECT
public:
    explicit TFrame_AutoFitImage(QWidget *AParent = nullptr);
    void ApplyTexts() override;
    // The list cannot be changed through this const reference, but the rows it points to can.
    const QList<TAutoFitCategoryItem *> &CategoryItems() const { return FCategoryItems; }
    QScrollArea *ScrollBox() const { return FScrollBox; }

private:
    QWidget *Rect_Category = nullptr;
    QScrollArea *FScrollBox = nullptr;
    QWidget *FRowsHost = nullptr;
    QList<TAutoFitCategoryItem *> FCategoryItems;
};

// The manager passes the window around its master widget as parent, so positions given to move()
// are in that window's coordinates.
class TFrame_AutoFitSetting : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_AutoFitSetting(QWidget *AParent);
    ~TFrame_AutoFitSetting() override;

    // Differs from QWidget::hide only by the capital letter. The manager closes the panel through
    // this one but opens it with Qt's own show().
    void Hide();
    // Keeps the close button and 20 pixels of the title inside the parent.
    void AdjustPosition();
    void SetOnAutoFit(TAutoFitSelComsEvent AEvent);
    // Takes the whole set each time, not a difference; the set is empty when nothing selected can
    // be filled.
    void UpdateCategoryEnabledState(const QSet<TAutoFitType> &AEnabledFitTypes);
    void ShowView(TAutoFitType AType);
    void ApplyTexts();

    TFrame_AutoFitText *TextFrame() const { return FTextFrame; }
    TFrame_AutoFitImage *ImageFrame() const { return FImgFrame; }
    TVxTabButtonBar *TabBar() const { return FTabBar; }
    QWidget *TitleBar() const { return Callout_Title; }
    QToolButton *CloseButton() const { return Btn_Close; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // Being const, it moves nothing: the caller has to apply the returned point.
    QPoint Clamped(QPoint APos) const;
    void BarCategorySelected(int AIndex);

    QWidget *Callout_Title = nullptr;
    QLabel *Lab_Title = nullptr;
    QToolButton *Btn_Close = nullptr;
    QWidget *Rect_Background = nullptr;
    QWidget *Lay_Category = nullptr;
    QWidget *Lay_Content = nullptr;
    TVxTabButtonBar *FTabBar = nullptr;
    TFrame_AutoFitText *FTextFrame = nullptr;
    TFrame_AutoFitImage *FImgFrame = nullptr;
    // Base-class pointers, so a call meant for the views in general can run over one list.
    QList<TFrame_AutoFitCategory *> FAutoFitViews;
    TAutoFitSelComsEvent FOnAutoFit;
    bool FEnabledDrag = true;
    bool FIsCanMove = false;
    QPoint FMousePoint;
    // Not owned. QPointer turns null when the widget is destroyed, so it needs a test before use.
    QPointer<QWidget> FHost;
};
