/*
 * The row widget keeps a list of tab widgets, the selected one among them, and the colours, sizes
 * and style they share; each tab holds a pointer back to its bar. The two classes befriend each
 * other, so a tab's index and selected flag, which have getters but no public setters, can be
 * written from the bar, and a tab can reach the bar's private click handling. Callers set text,
 * data entries and looks on the bar and listen through std::function members.
 */
#pragma once
// A row of tabs built from one comma-separated text, in three looks:
// segmented buttons, flat tabs with an underline, and classic tabs on a base
// line that scroll and offer an overflow menu when they do not fit.
#include "VXControls.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QTimer;
// Declared ahead because TVxTabButton stores a pointer to the bar and befriends it before the
// bar's own class body appears.
class TVxTabButtonBar;

enum class TVxTabButtonBarStyle { tsButton, tsFlat, tsOld };
enum class TTabBarDirection { DrTop, DrBottom };

using TVxTabButtonBarSelectedEvent = std::function<void(QObject *Sender, int SelectedIndex)>;
using TVxTabButtonBarItemClickEvent = std::function<void(QObject *Sender, QObject *Data)>;

class TItemData
{
public:
    // The entry owns its text but not the object: nothing here deletes Data, so whoever created it
    // has to keep it alive while it is in use.
    explicit TItemData(const QString &AText, QObject *AData = nullptr) : Text(AText), Data(AData) {}
    QString Text;
    QObject *Data = nullptr;
};

// The captions of a comma-separated text: commas split strictly (blanks
// belong to the captions) and a caption may be enclosed in double quotes,
// with a doubled quote standing for one.
QStringList SplitDelimitedStrict(const QString &text);

class TVxTabButton : public QWidget
{
    Q_OBJECT
public:
    enum class TMouseState { MsNone, MsOver, MsOut, MsDown, MsUp };

    explicit TVxTabButton(TVxTabButtonBar *bar);

    QString Text() const { return FText; }
    void SetText(const QString &s);
    const QImage &Icon() const { return FIcon; }
    void SetIcon(const QImage &b);
    bool IsIconOnly() const { return FIsIconOnly; }
    void SetIsIconOnly(bool v);
    // Whether the caption (not the icon) is what the tab shows.
    bool CaptionVisible() const { return !FIsIconOnly; }
    int TabIndex() const { return FTabIndex; }
    bool Selected() const { return FSelected; }
    TMouseState MouseState() const { return FMouseState; }
    QColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(QColor c);
    double CaptionFontSize() const { return FFontSize; }
    void SetCaptionFontSize(double s);
    double TextWidth() const { return FTextWidth; }
    void ValdateNow();
    QObject *TagObject = nullptr;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    friend class TVxTabButtonBar;
    void PaintButton(QPainter &p);
    void PaintFlat(QPainter &p);
    void PaintOld(QPainter &p);
    void Measure();

    TMouseState FMouseState = TMouseState::MsNone;
    // Unlike TagObject, this pointer has no default, so the constructor has to fill it before a
    // paint or mouse handler can run.
    TVxTabButtonBar *FBar;
    QString FText;
    QImage FIcon;
    int FTabIndex = 0;
    bool FSelected = false;
    bool FIsIconOnly = false;
    // Stays 0 until the caption is measured, and TextWidth() hands it out as it stands without
    // measuring.
    double FTextWidth = 0;
    QColor FCaptionColor;
    double FFontSize = 12;
};

// A scroll or menu button of the classic look: a speed button with a small
// black triangle pointing its way.
class TVxTabArrowButton : public TVXSpeedButton
{
    Q_OBJECT
public:
    TVxTabArrowButton(Qt::ArrowType dir, QWidget *parent);
    Qt::ArrowType Direction() const { return FDir; }
    // Both callbacks start empty, and calling an empty std::function throws
    // std::bad_function_call, so test them before use.
    std::function<void()> OnPressed;
    std::function<void()> OnReleased;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    Qt::ArrowType FDir;
};

class TVxTabButtonBar : public QWidget
{
    Q_OBJECT
public:
    explicit TVxTabButtonBar(QWidget *parent = nullptr);
    ~TVxTabButtonBar() override;

    QString Text() const { return FText; }
    void SetText(const QString &V);
    // Takes the list by value; because its elements are unique_ptr it cannot be copied, so the
    // caller has to pass it with std::move and gives up the entries.
    void SetDataProvider(std::vector<std::unique_ptr<TItemData>> list);
    const std::vector<std::unique_ptr<TItemData>> &DataProvider() const { return FDataProvider; }

    int SelectedIndex() const;
    void SetSelectedIndex(int I);
    TVxTabButton *SelectedItem() const { return FSelItem; }
    void SetSelectedItem(TVxTabButton *T);
    // Gives -1 for a tab that is not in this bar.
    int Indexof(TVxTabButton *AItem) const { return int(FItems.indexOf(AItem)); }
    QObject *GetItemWithMousePoint(double AX, double AY) const;
    const QList<TVxTabButton *> &Items() const { return FItems; }
    int ItemCount() const { return int(FItems.size()); }

    TVxTabButtonBarStyle Style() const { return FStyle; }
    void SetStyle(TVxTabButtonBarStyle s);
    double Radius() const { return FRadius; }
    void SetRadius(double r);
    QColor TextColor() const { return FTextColor; }
    void SetTextColor(QColor c);
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(QColor c);
    QColor SelColor() const { return FSelColor; }
    void SetSelColor(QColor c);
    QColor HoverColor() const { return FHoverColor; }
    // Stores the colour without asking for a repaint, so it shows only when something else
    // redraws.
    void SetHoverColor(QColor c) { FHoverColor = c; }
    QColor ItemOverColor() const { return FItemOverColor; }
    void SetItemOverColor(QColor c);
    QColor ItemColor() const { return FItemColor; }
    void SetItemColor(QColor c);
    QColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(QColor c);
    bool BottomLineVisible() const { return FBottomLineVisible; }
    void SetBottomLineVisible(bool v);
    // Kept for forms; nothing draws them.
    QColor SelLineColor, Color, BottomLineColor, TabLineColor;
    bool TabLineVisible = false;

    double ItemWidth() const { return FItemWidth; }
    // Only the number is stored: tabs already laid out are not resized by this call.
    void SetItemWidth(double w) { FItemWidth = w; }
    bool ShowAllItems() const { return FIsShowAllItems; }
    void SetShowAllItems(bool v);
    bool Monospaced() const { return FMonospaced; }
    void SetMonospaced(bool v);
    TTabBarDirection Direction() const { return FDirection; }
    void SetDirection(TTabBarDirection d);
    double TextSize() const { return FTextSize; }
    void SetTextSize(double s) { FTextSize = s; }
    bool IsIconOnly() const { return FIsIconOnly; }
    void SetIsIconOnly(bool v);
    // A mutable reference: the bar is not told when a caller adds or replaces icons in it.
    QList<QImage> &IconItems() { return FIconItems; }
    void UpdateIcons();

    int StartIndex() const { return FStartIndex; }
    void SetStartIndex(int V);

    TVxTabButtonBarSelectedEvent OnSelected;
    TNotifyProc OnChange;
    TVxTabButtonBarItemClickEvent OnItemClick;

    // The classic look's buttons and overflow menu (null in other looks).
    TVxTabArrowButton *LeftButton() const { return FLeftBtn; }
    TVxTabArrowButton *RightButton() const { return FRightBtn; }
    TVxTabArrowButton *MenuButton() const { return FMenuButton; }
    QMenu *PopupMenu() const { return FPopupMenu; }
    // Where the overflow menu opens, in screen coordinates.
    QPoint MenuPoint() const;
    void ScrollStep(int step);

    // Fixed whatever the number of tabs, so a layout learns nothing from it of the width the row
    // needs; the container has to provide that.
    QSize sizeHint() const override { return QSize(100, 30); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *) override;

private:
    friend class TVxTabButton;
    void Rebuild(const QString &V);
    void LayoutEven();
    void LayoutOld();
    void RebuildMenu();
    void CreateOldButtons();
    void RemoveOldButtons();
    void ScrollSelectedIntoView();
    bool TabFullyShown(int i) const;
    double AvailableWidth() const;
    void TabClicked(TVxTabButton *t);
    void StartAutoScroll(int step);
    void StopAutoScroll();
    void ApplyIconOnly();

    // Plain pointers: taking a tab out of the list does not delete the widget, and deleting the
    // widget does not take it out of the list.
    QList<TVxTabButton *> FItems;
    // Does not reset itself when the tab is destroyed, so it has to be cleared or moved before the
    // tabs are replaced.
    TVxTabButton *FSelItem = nullptr;
    QString FText;
    TVxTabButtonBarStyle FStyle = TVxTabButtonBarStyle::tsButton;
    double FRadius = 0;
    bool FBottomLineVisible = true;
    // Default-constructed colours are invalid in Qt until something assigns them.
    QColor FSelColor, FHoverColor, FBorderColor, FTextColor, FItemOverColor, FBackgroundColor, FItemColor;
    bool FIsShowAllItems = true;
    double FItemWidth = 120;
    bool FMonospaced = true;
    TTabBarDirection FDirection = TTabBarDirection::DrTop;
    // Owns the entries: replacing the vector destroys them, though not the objects their Data
    // points to.
    std::vector<std::unique_ptr<TItemData>> FDataProvider;
    TVxTabArrowButton *FMenuButton = nullptr;
    TVxTabArrowButton *FLeftBtn = nullptr;
    TVxTabArrowButton *FRightBtn = nullptr;
    int FStartIndex = 0;
    QMenu *FPopupMenu = nullptr;
    QList<QImage> FIconItems;
    bool FIsIconOnly = false;
    double FTextSize = 12;
    QTimer *FAutoScrollTimer = nullptr;
    int FAutoScrollStep = 0;
    double FAvailWidth = 0;
};
