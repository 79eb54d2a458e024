/*
 * Declares a line edit with a paged drop-down and the pieces that make up that drop-down.
 * TVxSearchEdit holds the query side: the adapter, the list of results, the current page and the
 * page count. Its pointers lead to the popup window, a list view whose rows are
 * TSearchListViewItem widgets, and a toolbar with previous and next buttons. Owners take part
 * through std::function members, not Qt signals. DoSearch and ShowPage are public, so a search or
 * a page change can also be started from code.
 */
#pragma once
// A search box that matches the typed text against a data source and shows
// the matches below itself, a page of rows at a time.
#include "libs/vxlib/UBrimInterface.h"

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

// The edit and each row hold a mode of their own, both starting at siBitmap; the edit's setter
// does not touch rows that already exist.
enum class TSearchMode { siBitmap, siFontIcon, siNone };
enum class TDropSizeMode { ddmFixedSize, ddmFllowParentSize };
enum class TNavigationBarMode { nbmUseBar, nbmNoneBar };

// Declared ahead of its definition because the callback types below already name a pointer to it.
class TSearchListViewItem;
using TOnItemClick = std::function<void(QObject *Sender, TSearchListViewItem *AItem)>;
using TDropItemApplyStyleEvent = std::function<void(TSearchListViewItem *AItem, const ISearchDataPtr &AData)>;
using TSearchResultEvent = std::function<void(const ISearchDataPtr &AData)>;

// The drop-down window. It never takes the focus, so typing goes on in the
// edit while it shows.
class TSearchPopup : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchPopup(QWidget *owner);
    // Read from the widget's visibility instead of a separate flag, so the answer stays right
    // however the window came to be hidden.
    bool IsOpen() const { return isVisible(); }
    void Popup();
    void ClosePopup();
    // Starts empty like the other std::function members here. Calling an empty one throws
    // std::bad_function_call, so test it first.
    std::function<void()> OnClosePopup;
    bool PlacedAbove() const { return FPlacedAbove; }

protected:
    void hideEvent(QHideEvent *) override;

private:
    // Has no initialiser, so the constructor must set it before anything reads it.
    QWidget *FTarget;
    bool FPlacedAbove = false;
};

class TSearchListViewItem : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchListViewItem(QWidget *parent = nullptr);
    QString Text() const { return FText; }
    void SetText(const QString &t);
    // The reference points into the row and must not outlive it. Copying the QImage is cheap,
    // since the pixels are shared until one copy is changed.
    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &b);
    double ItemOpacity() const { return FOpacity; }
    void SetItemOpacity(double v);
    QString FontIconFamily() const { return FFontIconFamily; }
    void SetFontIconFamily(const QString &f);
    QString FontIconCode() const { return FFontIconCode; }
    void SetFontIconCode(const QString &c);
    TSearchMode SearchMode() const { return FSearchMode; }
    void SetSearchMode(TSearchMode m);
    int Tag = 0;
    std::function<void(TSearchListViewItem *)> OnClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QString FText;
    QImage FBitmap;
    double FOpacity = 1;
    QString FFontIconFamily;
    QString FFontIconCode;
    TSearchMode FSearchMode = TSearchMode::siBitmap;
    bool FFocusParked = false;
};

class TSearchListView : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchListView(QWidget *parent = nullptr);
    ~TSearchListView() override;

    int ShowCount = 0;
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int V);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int V);
    void SetCreateItemCount(int ACount);
    int Count() const { return int(FItems.size()); }
    TSearchListViewItem *GetItem(int Index) const;
    QWidget *Selection() const { return FSelection; }
    void LayoutRows();
    TOnItemClick OnItemClick;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    // -1 lies outside the valid range of 0 to Count() - 1, so a new list starts with no current
    // row.
    int FItemIndex = -1;
    QList<TSearchListViewItem *> FItems;
    int FItemHeight = 22;
    QWidget *FSelection;
};

class TSearchButton : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchButton(QWidget *parent = nullptr);
    QColor MouseOverColor() const { return FMouseOverColor; }
    // Stores the colour without calling update(), so a button already on screen is not repainted
    // by this call.
    void SetMouseOverColor(QColor c) { FMouseOverColor = c; }
    QColor CheckedColor() const { return FCheckedColor; }
    void SetCheckedColor(QColor c) { FCheckedColor = c; }
    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &b);
    QColor Fill() const { return FFill; }
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QImage FBitmap;
    QColor FMouseOverColor;
    QColor FCheckedColor;
    QColor FFill;
};

class TVxSearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TVxSearchEdit(QWidget *parent = nullptr);
    ~TVxSearchEdit() override;

    QString PromptText() const { return FPromptText; }
    void SetPromptText(const QString &t);
    int DropItemWidth() const { return FDropItemWidth; }
    // Only stores the value, as the setters for size mode and search mode do; a drop-down that is
    // already showing is not laid out again here.
    void SetDropItemWidth(int v) { FDropItemWidth = v; }
    int DropItemHeight() const { return FDropItemHeight; }
    void SetDropItemHeight(int v);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int v);
    QColor DropBackgoundColor() const { return FDropBackgoundColor; }
    void SetDropBackgoundColor(QColor c);
    QColor DropBorderColor() const { return FDropBorderColor; }
    void SetDropBorderColor(QColor c);
    int DropNavigationBarHeight() const { return FNavigationBarHeight; }
    void SetDropNavigationBarHeight(int v);
    TDropSizeMode DropSizeMode() const { return FDropSizeMode; }
    void SetDropSizeMode(TDropSizeMode m) { FDropSizeMode = m; }
    TNavigationBarMode NavigationBarMode() const { return FNavigationBarMode; }
    void SetNavigationBarMode(TNavigationBarMode m);
    TSearchMode SearchMode() const { return FSearchMode; }
    void SetSearchMode(TSearchMode m) { FSearchMode = m; }
    const QImage &PreviousSearchBitmap() const;
    void SetPreviousSearchBitmap(const QImage &b);
    const QImage &NextSearchBitmap() const;
    void SetNextSearchBitmap(const QImage &b);
    ISearchDataAdapterPtr Adapter() const { return FAdapter; }
    // Swaps the pointer and leaves FSearchResultList and the page fields alone, so results from
    // the former adapter stay until other code replaces them.
    void SetAdapter(ISearchDataAdapterPtr a) { FAdapter = std::move(a); }

    TSearchResultEvent OnSearchResult;
    TDropItemApplyStyleEvent OnDropItemApplyStyle;

    // What the drop-down shows, for owners and tests.
    TSearchPopup *Popup() const { return FPopup; }
    TSearchListView *ListView() const { return FListView; }
    QWidget *NavigationBar() const { return FNavigationBarLayout; }
    QWidget *PageToolbar() const { return FPageToolbarLayout; }
    TSearchButton *PreviousButton() const { return FPreviousSearch; }
    TSearchButton *NextButton() const { return FNextSearch; }
    QLabel *Prompt() const { return FPrompt; }
    int CurrentShowIndex() const { return FCurrentShowIndex; }
    int TotalNumberPages() const { return FTotalNumberPages; }
    // Hands out the live list. Copy it before doing anything that may change the results, because
    // such a change can invalidate references and iterators into it.
    const QList<ISearchDataPtr> &SearchResult() const { return FSearchResultList; }
    QTimer *Timer() const { return FTimer; }

    // The search and the paging, also run by the timer and the keys.
    void DoSearch();
    void ShowPage(int p);
    void ResetResult();

protected:
    // Virtual so that a subclass can supply another widget. A call made from this class's
    // constructor would still run the base version, as the subclass part does not exist yet at
    // that point.
    virtual QWidget *CreateBackground();
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void TimerFired();
    void ChooseRow(TSearchListViewItem *row);
    void UpdatePrompt();
    void RecolourBackground();
    void LayoutBackground();
    int DropWidth() const;

    // FPopup and FTimer have no initialiser, unlike the other raw pointers in this class, so the
    // constructor has to assign both.
    TSearchPopup *FPopup;
    // The drop-down's widgets start out null, and the accessors pass that null on until they have
    // been created.
    QWidget *FBackground = nullptr;
    QWidget *FNavigationBarLayout = nullptr;
    TSearchListView *FListView = nullptr;
    QLabel *FPrompt = nullptr;
    QString FPromptText;
    int FDropItemWidth = 350;
    // Matches the default of TSearchListView::FItemHeight, but the two are separate fields:
    // changing one default does not move the other.
    int FDropItemHeight = 22;
    QColor FDropBackgoundColor;
    ISearchDataAdapterPtr FAdapter;
    int FDropDownCount = 10;
    // -1 here and 0 in FTotalNumberPages together stand for a fresh edit that has no page yet.
    int FCurrentShowIndex = -1;
    int FTotalNumberPages = 0;
    QWidget *FPageToolbarLayout = nullptr;
    TSearchButton *FPreviousSearch = nullptr;
    TSearchButton *FNextSearch = nullptr;
    TDropSizeMode FDropSizeMode = TDropSizeMode::ddmFixedSize;
    TNavigationBarMode FNavigationBarMode = TNavigationBarMode::nbmNoneBar;
    // Has a usable value even though the bar mode starts at nbmNoneBar, so switching the bar on
    // does not require setting a height first.
    int FNavigationBarHeight = 50;
    int FImageButtonSize = 30;
    QList<ISearchDataPtr> FSearchResultList;
    QColor FDropBorderColor;
    QTimer *FTimer;
    bool FIsReturnKeyDown = false;
    TSearchMode FSearchMode = TSearchMode::siBitmap;
    bool FFocusParked = false;
};
