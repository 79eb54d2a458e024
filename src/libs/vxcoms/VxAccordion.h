/*
 * Declares an accordion, its sections, and the bar and body that make up a section. The accordion
 * creates sections through AddAccordionItem and is their parent, while a section creates its own
 * bar and body. Callers put controls into a section with AddControl and then run the accordion's
 * ReCalcLayout, since adding a control does not start a layout.
 */
#pragma once
// A vertical stack of collapsible sections: each has a title bar that toggles
// it and a body whose controls stack top to bottom.
#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class TVxAccordion;
class TVxAccordionItem;

enum class TButtonDirection { bdLeft, bdRight };
enum class TButtonIcon { biPlus, biArrow };

using TVxAccordionExpandChangeEvent = std::function<void(QObject *Sender, bool IsExpand, TVxAccordionItem *CurrentItem)>;

class TVxAccordionItemBar : public QWidget
{
    Q_OBJECT
public:
    explicit TVxAccordionItemBar(TVxAccordionItem *section);

    QString Title() const { return FTitle; }
    void SetTitle(const QString &t);
    bool IsExpand() const { return FIsExpand; }
    // Sets the flag without calling OnExpandChange; only a toggle by mouse does that.
    void SetIsExpand(bool v);
    // The expand button as last painted, for hit testing.
    QRectF ButtonRect() const { return FButtonRect; }
    // What the last paint drew, for tests: lines at the top and bottom.
    bool DrewBottomLine() const { return FDrewBottom; }
    // Taken by the owning section, which resizes itself here; replacing it would cut the bar off
    // from the layout.
    std::function<void(QObject *)> OnExpandChange;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    void Toggle();
    TVxAccordion *Accordion() const;
    void ComputeButtonRect(double &titleLeft);

    TVxAccordionItem *FSection;
    QString FTitle;
    // Sections start expanded.
    bool FIsExpand = true;
    QRectF FButtonRect;
    // Set when a release on the button has toggled the bar, and cleared by the next release, so
    // the double-click event in between is ignored.
    bool FSuppressDblClick = false;
    bool FDrewBottom = false;
};

// The body of a section. Its height comes from its controls and its width from the section.
class TVxAccordionItemContent : public QWidget
{
    Q_OBJECT
public:
    explicit TVxAccordionItemContent(QWidget *parent = nullptr);
    void ReCalcLayout();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    // The width every control of the body gets.
    int ControlWidth() const;
};

class TVxAccordionItem : public QWidget
{
    Q_OBJECT
public:
    explicit TVxAccordionItem(TVxAccordion *owner);

    QString ID;
    // Refreshed by the accordion's layout, so it can be out of date after adding a section without
    // one.
    bool IsLast = false;
    double ContentGap = 0;
    std::function<void(QObject *)> OnExpandChange;

    QString Title() const { return FTitle; }
    void SetTitle(const QString &t);
    double BarHeight() const { return FBarHeight; }
    void SetBarHeight(double h);
    bool IsExpand() const { return FBar->IsExpand(); }
    // Resizes this section only and raises no event; the accordion's ReCalcLayout has to follow to
    // move those below.
    void SetIsExpand(bool v);
    TVxAccordionItemContent *Content() const { return FContent; }
    TVxAccordionItemBar *Bar() const { return FBar; }
    TVxAccordion *Accordion() const { return FOwner; }

    void AddControl(QWidget *AControl);
    void ReCalcLayout();
    TVxAccordionItem *GetNext() const;
    TVxAccordionItem *GetPrior() const;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    friend class TVxAccordionItemBar;
    void ExpandRelayout();

    TVxAccordion *FOwner;
    TVxAccordionItemBar *FBar;
    TVxAccordionItemContent *FContent;
    QString FTitle;
    double FBarHeight = 26;
};

class TVxAccordion : public QWidget
{
    Q_OBJECT
public:
    explicit TVxAccordion(QWidget *parent = nullptr);

    // The order here is the order on screen, and the neighbour lookups and the last-section mark
    // depend on it.
    QList<TVxAccordionItem *> Items;
    TVxAccordionExpandChangeEvent OnExpandChange;
    // Read at each click, so a change works at once for existing sections. When false, a single
    // click anywhere on the bar toggles it.
    bool IsDoubleClickSwitchItem = true;
    // Copied into a section when it is added; a later change reaches new sections only.
    double ItemBarHeight = 26;
    bool IsDrawLineWhenRetract = false;
    TButtonDirection ButtonDirection = TButtonDirection::bdLeft;
    TButtonIcon ButtonIcon = TButtonIcon::biPlus;
    // Also copied when a section is added.
    double ItemContentGap = 0;

    TVxAccordionItem *AddAccordionItem(const QString &CategoryID, bool IsRefreshLayoutAtOnce);
    void ReCalcLayout();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    friend class TVxAccordionItem;
    void SectionChanged(TVxAccordionItem *section);
};
