#pragma once
// The tag bar above an icon list: one chip per tag of a group ("All",
// "Recent", then the group tags), wrapping over rows; the tags that do not
// fit within the bar's maximum height are offered in a menu behind a small
// "more" button at the end of the last row.
#include "assets/icons/UIconTags.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class TVXSpeedButton;

class TBrimIconTag : public QWidget
{
    Q_OBJECT
public:
    explicit TBrimIconTag(QWidget *AParent = nullptr);

    TIconTagSource *TagSource() const { return FTagSource; }
    void SetTagSource(TIconTagSource *AValue);
    bool IsChecked() const { return FIsChecked; }
    // Raises OnCheckChange when the chip becomes checked.
    void SetIsChecked(bool AValue);
    QColor CheckedColor() const { return FCheckedColor; }
    // The fill as drawn: the checked colour or white.
    QColor Fill() const { return FIsChecked ? FCheckedColor : QColor(Qt::white); }
    QLabel *TextCtl() const { return FTextCtl; }
    // Added to the text width to make the chip's width.
    void SetExpandWidth(int AValue);

    std::function<void(TBrimIconTag *Sender)> OnCheckChange;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void FitToText();

    TIconTagSource *FTagSource = nullptr;
    bool FIsChecked = false;
    QColor FCheckedColor = QColor::fromRgba(0xFFC0C0C0);
    QLabel *FTextCtl;
    int FExpandWidth = 6;
};

class TBrimIconTagPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MoreButtonWidth = 18;
    static constexpr int ChipHeight = 20;

    explicit TBrimIconTagPanel(QWidget *AOwner = nullptr);
    ~TBrimIconTagPanel() override;

    const std::shared_ptr<IIconTags> &IconTags() const { return FIconTags; }
    // Lays out, then checks the chip of the set's All tag.
    void SetIconTags(const std::shared_ptr<IIconTags> &AValue);
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int AValue);
    int VertInterval() const { return FVertInterval; }
    void SetVertInterval(int AValue) { FVertInterval = AValue; }
    int HoriInterval() const { return FHoriInterval; }
    void SetHoriInterval(int AValue) { FHoriInterval = AValue; }
    // Counted into the measured height.
    int BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(int AValue) { FBottomMargin = AValue; }
    int MeasureHeight() const { return FMeasureHeight; }
    const QString &CurrentTagTitle() const { return FCurrentTagTitle; }

    const QList<TBrimIconTag *> &TagList() const { return FTagList; }
    TBrimIconTag *CheckedTag() const;
    TVXSpeedButton *MoreButton() const { return FSpeedButton; }
    QMenu *MoreMenu() const { return FPopupMenu; }

    // The layout; does nothing without a tag set or parent, or while running.
    void Rebuild();
    // What the more button and its menu items do.
    void MoreButtonClick();
    void MoreMenuItemClick(QAction *AItem);

    // Sender: the selected tag.
    std::function<void(TIconTagSource *Sender)> OnTagChange;
    std::function<void(TBrimIconTagPanel *Sender)> OnMeasureChange;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    TBrimIconTag *AddTag(TIconTagSource *ATag);
    void FreeTags();
    void CreateMoreButton();
    void FillMoreMenu(int AFrom);
    void CheckCurrentTag();
    void TagCheckChange(TBrimIconTag *ASender);
    void SelectTag(TIconTagSource *ATag);
    void UncheckMenuItems();

    std::shared_ptr<IIconTags> FIconTags;
    int FIconTagExpandWidth = 6;
    int FVertInterval = 2;
    int FHoriInterval = 2;
    int FMaxHeight = 140;
    int FBottomMargin = 0;
    int FMeasureHeight = 0;
    QList<TBrimIconTag *> FTagList;
    QString FCurrentTagTitle;
    TVXSpeedButton *FSpeedButton = nullptr;
    QMenu *FPopupMenu = nullptr;
    bool FIsChanging = false;
    QWidget *FLastParent = nullptr;
};
