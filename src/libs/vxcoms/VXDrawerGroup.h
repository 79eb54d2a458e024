/*
 * Declares the three widgets of a drawer stack and the calls that link them. A group lists its
 * drawers, deletes them when it goes, and hears title clicks through the handler it installs in
 * each. A drawer joins a title with a container that holds one content widget. Callers fill a
 * group with AddItem and then switch drawers by click, OpenItem or SetOpenItemIndex.
 */
#pragma once
// A vertical stack of drawers: each is a clickable title bar above a content
// area. At most one drawer is open and takes the height the others leave.
#include "VXControls.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Bit values that are added together to choose borders: 9 means top and right.
enum class TSide { Top = 1, Left = 2, Bottom = 4, Right = 8 };

// The clickable bar of a drawer. A click is only reported from here; the open flag and the arrow
// change when the group sets them.
class TBrimDrawerTitle : public QWidget
{
    Q_OBJECT
public:
    explicit TBrimDrawerTitle(QWidget *parent = nullptr);

    QString TitleText() const { return FText; }
    void SetTitleText(const QString &t);
    int TitleTextSize() const { return int(FTextSize); }
    void SetTitleTextSize(int s);
    QColor TitleTextColor() const { return FTextColor; }
    void SetTitleTextColor(QColor c);
    bool IsOpen() const { return FIsOpen; }
    void SetIsOpen(bool v);
    QColor ArrowColor() const { return FArrowColor; }
    void SetArrowColor(QColor c);
    QColor Fill() const { return FFill; }
    void SetFill(QColor c);
    QColor Stroke() const { return FStroke; }
    void SetStroke(QColor c);
    int Sides() const { return FSides; }
    void SetSides(int s);
    // The arrow's points in its 5 x 5 box.
    QPolygonF ArrowShape() const;
    // Goes up with each update request made by a setter, so it can exceed the number of real
    // paints, which Qt may merge.
    int RepaintCount() const { return FRepaints; }

    TNotifyProc OnClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void Changed();

    QString FText;
    // In pixels.
    double FTextSize = 12;
    QColor FTextColor, FFill, FArrowColor, FStroke;
    bool FIsOpen = false;
    // 1 + 2 + 4 + 8, a line on all four sides.
    int FSides = 15;
    int FRepaints = 0;
};

// A title above a content container. It keeps no copy of the title's text, colours or open flag:
// the getters read them from the title, so the two cannot drift apart.
class TBrimDrawerItem : public QWidget
{
    Q_OBJECT
public:
    explicit TBrimDrawerItem(QWidget *parent = nullptr);

    QString TitleText() const { return FDrawerTitle->TitleText(); }
    void SetTitleText(const QString &t);
    int TitleTextSize() const { return FDrawerTitle->TitleTextSize(); }
    void SetTitleTextSize(int s);
    QColor TitleTextColor() const { return FDrawerTitle->TitleTextColor(); }
    void SetTitleTextColor(QColor c);
    // The title widget's actual height is the stored value. LayoutParts changes the title's width
    // and leaves this height alone.
    int TitleHeight() const { return FDrawerTitle->height(); }
    void SetTitleHeight(int h);
    QColor TitleBgColor() const { return FDrawerTitle->Fill(); }
    void SetTitleBgColor(QColor c);
    QColor TitleBorderColor() const { return FDrawerTitle->Stroke(); }
    void SetTitleBorderColor(QColor c);
    bool IsOpen() const { return FDrawerTitle->IsOpen(); }
    void SetIsOpen(bool v);
    TBrimDrawerTitle *Title() const { return FDrawerTitle; }
    int Sides() const { return FDrawerTitle->Sides(); }
    void SetSides(int s);
    QColor ArrowColor() const { return FDrawerTitle->ArrowColor(); }
    void SetArrowColor(QColor c);
    QWidget *ContentTargetCtrl() const { return FContentTargetCtrl; }
    void SetContentTargetCtrl(QWidget *C);
    QWidget *ContentContainer() const { return FContentContainer; }
    // There is room for one handler. The group puts its own here in AddItem, so replacing it
    // afterwards stops clicks from opening the drawer.
    void SetTitleClick(TNotifyProc e) { FTitleClickEvent = std::move(e); }

    // Where the group's final placement puts the item.
    TAlignLayout Align = TAlignLayout::Top;

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF ASize);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void LayoutParts();

    TBrimDrawerTitle *FDrawerTitle;
    QWidget *FContentContainer;
    // Becomes null by itself if the content is deleted elsewhere, which the layout checks for.
    QPointer<QWidget> FContentTargetCtrl;
    TNotifyProc FTitleClickEvent;
};

// Keeps the open state to one drawer at a time as long as changes go through OpenItem or
// SetOpenItemIndex; a drawer's own SetIsOpen neither closes the others nor starts a layout.
class TBrimDrawerGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TBrimDrawerGroup(QWidget *parent = nullptr);
    ~TBrimDrawerGroup() override;

    TBrimDrawerItem *AddItem(const QString &ATitle, QWidget *AContent);
    void AddItem(TBrimDrawerItem *Item);
    void OnItemClick(QObject *Sender);
    void OpenItem(TBrimDrawerItem *Item);
    int OpenItemIndex() const;
    void SetOpenItemIndex(int V);
    // Has an effect only while a drawer is open.
    void UpdateItemsPosition();
    const QList<TBrimDrawerItem *> &Items() const { return FDrawerList; }
    double AnimationDuration() const { return FAniDuration; }
    // Read when a slide starts, so slides already running keep their length.
    void SetAnimationDuration(double seconds) { FAniDuration = seconds; }
    // Animations of the last layout pass still running.
    int RunningAnimations() const { return FRunning; }

    TNotifyProc OnItemOpened;

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF ASize);

    // Room for every title: a layout never squeezes one out of sight.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void LayoutPass();
    void Animate(TBrimDrawerItem *item, int index, int openIndex, double toY);
    void FrameOf(TBrimDrawerItem *item, int openIndex);
    void ApplyFinalAlignment(int openIndex);
    void ApplyAlignment();
    int TitleSum(int upTo) const;

    // List order is screen order from the top. The group deletes these pointers and has no call to
    // take one out, so a drawer has to live as long as the group.
    QList<TBrimDrawerItem *> FDrawerList;
    QPointer<QVariantAnimation> FAni;
    double FAniDuration = 0.01;
    // Raised for each animation started and lowered for each one finished; above zero, a resize
    // leaves the drawers alone.
    int FRunning = 0;
    bool FAligned = false;
};
