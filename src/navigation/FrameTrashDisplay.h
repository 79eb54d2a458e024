#pragma once
// The Recycle Bin of the open project: a panel over the bottom of the page
// tree listing the deleted pages as thumbnails. Pages go back to a chosen
// folder, are dragged back into the tree, or are deleted for good.
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "talvik/TalvikTypes.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QMenu;
class QListWidgetItem;
class TProjectManager;
class TBrimAbstractPage;
class TVXListBox;
class TVXSpeedButton;

class TTrashMemento : public TAbstractMemento
{
public:
    std::function<void()> CloseCallback;
    bool IsTrashDisplay = false;
};

class TTrashZoomer : public QWidget
{
    Q_OBJECT
public:
    explicit TTrashZoomer(QWidget *AParent = nullptr);
    void SetBitmap(const QImage &AImage);
    const QImage &Bitmap() const { return FImage; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QImage FImage;
};

// The drag bar on top of the panel: dragging it resizes the panel upwards.
class TTrashSplitter : public QWidget
{
    Q_OBJECT
public:
    TTrashSplitter(QWidget *AParent, QWidget *AControl);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool FPressed = false;
    QWidget *FControl = nullptr;
    QPointF FDownPos;
    QSize FOldControlSize;
    QPoint FOldPostion;
};

// The list of the bin: a drag out of it carries the page, so that the page
// tree receives a node.
class TTrashListBox;

class TFrame_TrashDisplay : public QWidget, public ITrashDisplay
{
    Q_OBJECT
public:
    TFrame_TrashDisplay(QWidget *AOwner, TProjectManager *AProjectManager);
    ~TFrame_TrashDisplay() override;

    void RefreshTrash() override;
    QWidget *GetParent() override { return parentWidget(); }
    void DisplayTrash() override;
    void HideTrash() override;
    bool IsDisplayTrash() override { return isVisible(); }
    void RemoveSelectItems() override;
    void EnableDragAndRemoveSelectedItems() override;
    void RegisterCloseCallback(std::function<void()> ACloseCallback) override { FCloseCallback = std::move(ACloseCallback); }
    std::unique_ptr<TAbstractMemento> SaveStateToMemento() override;
    void RestoreStateByMemento(TAbstractMemento *AMemento) override;

    TVXListBox *Lst_Trash() const;
    QLabel *Txt_Title = nullptr;
    TVXSpeedButton *Btn_Close = nullptr;
    QMenu *Popup_Trash = nullptr;
    QAction *Mem_MoveTo = nullptr;
    QAction *Mem_Delete = nullptr;
    QAction *Mem_DeleteAll = nullptr;
    QTimer *Timer_Refresh = nullptr;

    TTrashZoomer *Zoomer() const { return FZoomer; }
    TTrashSplitter *Splitter() const { return FSplitter; }
    int RebuildCount() const { return FRebuildCount; }
    int ColumnCount() const { return FColumnCount; }
    TBrimAbstractPage *SelectedPage() const;
    void SetTexts();
    void UpdateMenuState();
    // The menu commands; Delete and Delete all ask first.
    void DeleteSelected(bool AAsk);
    void DeleteAll();
    void MoveTo();
    // Picks the restore target; replaceable so that tests need no dialog.
    std::function<QString()> ChooseRestoreTarget;
    void HoverAt(const QPoint &AViewportPos);
    void PlaceZoomer();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void Rebuild();
    void LayoutColumns();
    void StoreHeight();
    void PlaceAtBottom(int AHeight);

    TProjectManager *FProjectManager = nullptr;
    TTrashListBox *FList = nullptr;
    QPointer<TTrashZoomer> FZoomer;
    TTrashSplitter *FSplitter = nullptr;
    std::function<void()> FCloseCallback;
    int FRebuildCount = 0;
    int FColumnCount = 2;
};
