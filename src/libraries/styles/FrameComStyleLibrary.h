#pragma once
// The style library panel at the top of the property area: the styles the
// current style library holds for the selected components' type, as tiles.
// A click on a tile applies the style to every selected component (one undo
// step); the dashed add tile captures the one selected component's style.
// The presenter forwards everything to the style library manager.
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "properties/UPropPanelContainer.h"

#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>

class QComboBox;
class QLabel;
class QFrame;
class TBrimComponent;
class TUndoManager;
class TVXSpeedButton;

class IComStyleLibraryView
{
public:
    virtual ~IComStyleLibraryView() = default;
    virtual void RefreshStyles() = 0;
    virtual void ShowComTypeStyles(const QString &AComTypeID) = 0;
    virtual void RefreshLibraries() = 0;
    virtual void RefreshButtons() = 0;
};

class TComStyleLibraryPresenter
{
public:
    explicit TComStyleLibraryPresenter(IComStyleLibraryView *AView);
    ~TComStyleLibraryPresenter();

    // Entries: "All styles", then every library; ASelected the current one.
    void LoadLibrarysData(QStringList &AItems, QStringList &AIDs, int &ASelected) const;
    void SwitchLibrary(const QString &ALibraryID);
    void LoadComStyles(const QString &AComTypeID);
    TComStyleList *FilterComStylesByTypeID(const QString &ATypeID) const;
    QImage LoadComStyleThumb(const TComStyleEntry &AEntry) const;
    bool ApplyStyle2Com(const QList<TBrimComponent *> &AComs, TComStyleEntry &AEntry);
    QString AddCom2Style(TBrimComponent *ACom);
    bool RemoveStyle(TComStyleEntry *AEntry);
    void CreateNewLibrary(TLibraryRec &ARec);
    void Cloud();
    static bool SupportCacheStyle(const QString &ATypeID);
    bool CanSupportAddLib() const;
    bool CanSupportAddStyle() const;
    bool CanSupportManagerLib() const;
    bool CanSupportRemoveStyle() const;
    bool CanSupportSync() const;

private:
    void LibraryChanged(TComStyleLibraryActionType AAction);
    IComStyleLibraryView *FView = nullptr;
};

// Tiles: the thumbnail, the delete button of the hovered tile; the add tile
// is drawn dashed with a plus.
class TComStyleTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    // The delete button inside a tile's rectangle.
    static QRect DeleteButtonRect(const QRect &AItemRect);
    QPersistentModelIndex Hovered;
    bool DeleteVisible = false;
};

class TFrameComStyleLibrary : public TPropStylePanelBase, public IComStyleLibraryView
{
    Q_OBJECT
public:
    enum { kStyleEntryRole = Qt::UserRole + 1, kAddTileRole };
    explicit TFrameComStyleLibrary(QWidget *AParent = nullptr);
    ~TFrameComStyleLibrary() override;

    void SetComList(const QList<TBrimComponent *> &AList, bool AIsSet) override;
    void SetUndoManager(TUndoManager *AUndoManager) override { FUndoManager = AUndoManager; }
    void RetranslateTexts() override;

    void RefreshStyles() override;
    void ShowComTypeStyles(const QString &AComTypeID) override;
    void RefreshLibraries() override;
    void RefreshButtons() override;

    QComboBox *Cmb_Library = nullptr;
    TVXSpeedButton *Btn_Sync = nullptr;
    TVXSpeedButton *Btn_AddLibrary = nullptr;
    TVXSpeedButton *Btn_Manager = nullptr;
    QListWidget *Lst_Styles = nullptr;

    QString ComTypeID() const { return FComTypeID; }
    QListWidgetItem *AddItem() const { return FAddItm; }
    QWidget *ThumbPopup() const { return FThumbCtl; }
    QListWidgetItem *HoveredItem() const { return FHoverdItem; }
    // The tile of a style, none when it is not shown.
    QListWidgetItem *ItemOfStyle(const QString &AStyleID) const;
    // The delete confirmation (tests answer it).
    static std::function<bool(bool &ADontAsk)> ConfirmDeleteProc;
    // Runs the library info dialog for a new library (tests answer it).
    static std::function<bool(TLibraryRec &ARec)> NewLibraryProc;
    // Opens the style library list dialog.
    static std::function<void(QWidget *AParent)> ManagerProc;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ItemClicked(QListWidgetItem *AItem);
    void OnItemDelClick(QListWidgetItem *AItem);
    void SetHoverItem(QListWidgetItem *AItem);
    void DoShowThumb(const QImage &ABitmap);
    void PlaceAddTile();
    bool IsOneSelected() const;
    QList<TBrimComponent *> ComList() const;

    QList<QPointer<TBrimComponent>> FComList;
    bool FComListSet = false;
    QListWidgetItem *FAddItm = nullptr;
    QString FComTypeID;
    QListWidgetItem *FHoverdItem = nullptr;
    std::unique_ptr<TComStyleLibraryPresenter> FPresenter;
    TUndoManager *FUndoManager = nullptr;
    bool FIsFirstLoaded = true;
    bool FFilling = false;
    QPointer<QFrame> FThumbCtl;
    QLabel *FThumbImg = nullptr;
    TComStyleTileDelegate *FDelegate = nullptr;
};
