#pragma once
// A one-row toolbar that never clips its tools: the tools that do not fit are
// hidden and offered in a drop-down list behind a small overflow button.
#include "VXControls.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class TPanelListViewItem : public QWidget
{
    Q_OBJECT
public:
    explicit TPanelListViewItem(QWidget *parent = nullptr);
    QString Text() const { return FText; }
    void SetText(const QString &t);
    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &b);
    void SelSelect();
    void SelNone();
    bool IsSelected() const { return FSelected; }
    double MeasureWidth() const;
    QPointer<QWidget> TagObject;
    std::function<void(TPanelListViewItem *)> OnClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    int ImageWidth() const;
    QString FText;
    QImage FBitmap;
    bool FSelected = false;
};

class TPanelListView : public QWidget
{
    Q_OBJECT
public:
    explicit TPanelListView(QWidget *parent = nullptr);
    QList<TPanelListViewItem *> Items;
    double ItemHeight = 25;
    TPanelListViewItem *CreateItem();
    void Clear();
    void ClearSelection();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void LayoutItems();
};

// A control belongs in the row when this answers true.
using TCanAddPanelCallback = std::function<bool(QWidget *)>;

class TVxPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TVxPanel(QWidget *parent = nullptr);
    ~TVxPanel() override;

    // Records the child tools in their present order as the load order.
    void Loaded();
    void RefreshControlList();
    void RefreshControlList(const TCanAddPanelCallback &ACallback);

    const QImage &Bitmap() const { return FSpeedButton->Bitmap(); }
    void SetBitmap(const QImage &b);

    TVXSpeedButton *MoreButton() const { return FSpeedButton; }
    QWidget *Popup() const { return FPopup; }
    TPanelListView *ListView() const { return FListView; }
    const QList<QPointer<QWidget>> &ControlList() const { return FControlList; }
    const QList<QPointer<QWidget>> &PopupList() const { return FPopupList; }
    void OpenMore();
    void ItemClicked(TPanelListViewItem *item);

    // The margins a tool takes beside it, from its "Margins" property.
    static QMargins ToolMargins(const QWidget *w);

protected:
    void resizeEvent(QResizeEvent *) override;
    void childEvent(QChildEvent *) override;

private:
    void DoLayout(bool forced);
    void SizePopup();
    bool IsOwnPart(const QObject *o) const;

    QList<QPointer<QWidget>> FOriginalList;
    QList<QPointer<QWidget>> FControlList;
    TVXSpeedButton *FSpeedButton;
    QList<QPointer<QWidget>> FPopupList;
    QWidget *FPopup;
    TPanelListView *FListView;
    double FLastWidth = 0;
    bool FIsRefresh = false;
};
