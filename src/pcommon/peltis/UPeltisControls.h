#pragma once
// The project box of the design-handoff upload: a drop-down whose rows are
// the projects of a team, project sets with an arrow that shows or hides
// their projects. Only projects can be chosen. The box shows projects it
// does not own.
#include "pcommon/peltis/UPeltisTypes.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class TProjectComboBox;

// The small triangle of the box and of set rows.
class TPeltisArrow : public QWidget
{
public:
    enum TShape { asDown, asRight };
    explicit TPeltisArrow(QWidget *AParent);
    void SetShape(TShape AShape);
    TShape Shape() const { return FShape; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TShape FShape = asDown;
};

class TProjectComboBoxItem : public QWidget
{
    Q_OBJECT
public:
    TProjectComboBoxItem(TProjectComboBox *ABox, QWidget *AParent);

    TPeltisBlProject *Data() const { return FData; }
    void SetData(TPeltisBlProject *AData);
    bool IsHoverOrSelect() const { return FIsHoverOrSelect; }
    void SetIsHoverOrSelect(bool AValue);
    // Lays out and sizes the row (and a set's rows).
    void SizeItem();
    const QList<TProjectComboBoxItem *> &ItemList() const { return FItemList; }
    QWidget *Title() const { return FTitle; }
    QWidget *ArrowButton() const { return FButton; }
    QLabel *Label() const { return FLabel; }
    TPeltisArrow *Arrow() const { return FArrow; }

    std::function<void()> FOnCollapseClick;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void DrawArrow();

    QWidget *FTitle = nullptr;
    QLabel *FLabel = nullptr;
    QWidget *FButton = nullptr;
    TPeltisArrow *FArrow = nullptr;
    QWidget *FContent = nullptr;
    TPeltisBlProject *FData = nullptr;
    bool FIsHoverOrSelect = false;
    TProjectComboBox *FListBox = nullptr;
    QList<TProjectComboBoxItem *> FItemList;
};

class TProjectComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit TProjectComboBox(QWidget *AParent = nullptr);
    ~TProjectComboBox() override;

    const QList<TPeltisBlProject *> &Items() const { return FItems; }
    void SetItems(const QList<TPeltisBlProject *> &AItems);
    TPeltisBlProject *Selected() const { return FSelected; }
    void SetSelected(TPeltisBlProject *AProject);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AValue);
    std::function<void()> OnChange;

    static constexpr int MaxRowCount = 8;
    QFrame *Popup() const { return FPopup; }
    QScrollArea *ScrollBox() const { return FScrollBox; }
    QLabel *TextLabel() const { return FText; }
    const QList<TProjectComboBoxItem *> &ListItems() const { return FListItems; }
    // Rows the drop-down shows: top-level rows and the projects of open sets.
    int VisibleRowCount() const;
    // Opens the drop-down below the box, or closes it.
    void TogglePopup();

    // Used by the rows.
    void LayoutItems();
    void ItemClicked(TProjectComboBoxItem *AItem);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void UpdatePopupSize();

    QFrame *FPopup = nullptr;
    QLabel *FText = nullptr;
    QWidget *FButton = nullptr;
    TPeltisArrow *FArrow = nullptr;
    QScrollArea *FScrollBox = nullptr;
    QWidget *FListBox = nullptr;
    QList<TPeltisBlProject *> FItems;
    int FItemHeight = 26;
    QList<TProjectComboBoxItem *> FListItems;
    TPeltisBlProject *FSelected = nullptr;
};
