#pragma once
// Picking the component an interaction drives: the popup under the
// interaction panel's "Add target" button with a tree of the page's
// components and a link to the selected component itself.
#include <QObject>
#include <QPointer>
#include <QTreeWidget>
#include <QVariant>

#include <functional>

class QFrame;
class QLabel;
class TBrimComponent;
class TBrimGroup;
class TBrimPageWorker;

// The page's components as a tree; a double-click picks one.
class TComponentTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TComponentTreeView(QWidget *AParent = nullptr);
    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    // Setting it rebuilds the tree.
    void SetPageWorker(TBrimPageWorker *AWorker);
    std::function<void(TBrimComponent *)> ClickProc;
    TBrimComponent *ComOf(QTreeWidgetItem *AItem) const;
    // The item of a component, or none when it is not listed.
    QTreeWidgetItem *ItemOf(const TBrimComponent *ACom) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;

private:
    void AddChildren(TBrimGroup *AGroup, QTreeWidgetItem *AParent);
    void ItemDoubleClicked(QTreeWidgetItem *AItem);
    TBrimPageWorker *FPageWorker = nullptr;
};

class TInteractiveComSelector : public QObject
{
    Q_OBJECT
public:
    TInteractiveComSelector();
    ~TInteractiveComSelector() override;
    void Popup(QWidget *AParent, QWidget *APlacementTarget, const QString &AEventType, TBrimPageWorker *AWorker);
    void ClosePopup();
    void Release();
    void SetCloseSelf(std::function<void()> AProc) { FCloseSelf = std::move(AProc); }
    std::function<void(QObject *Sender, TBrimComponent *SelTargetCom)> OnSelected;
    QFrame *PopupFrame() const { return qobject_cast<QFrame *>(FPopup.data()); }
    TComponentTreeView *Tree() const { return FTree; }
    QLabel *SelfLink() const { return FSelfLink; }

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void Fire(TBrimComponent *ACom);
    bool FAutoRelease = true;
    // Held as a widget: the Hide event sent while the frame is destroyed is
    // looked at when only its widget part is left.
    QPointer<QWidget> FPopup;
    TBrimPageWorker *FPageWorker = nullptr;
    TComponentTreeView *FTree = nullptr;
    QLabel *FSelfLink = nullptr;
    std::function<void()> FCloseSelf;
};

// What a pick means: a stack or content panel's item targets the panel with
// the item's index, the panel itself index 0, anything else itself.
void TargetOfPick(TBrimComponent *APicked, QString &AID, QString &AParamName, QVariant &AValue);
