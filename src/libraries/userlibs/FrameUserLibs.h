#pragma once
// The "My libraries" panel: every shown library as a drawer (one open at a
// time) holding tiles of its components; search over all shown components,
// rename, delete, new and edited libraries, picture import and hiding a
// library, the library manager and the public libraries. What the user does with a component goes out as library events.
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libraries/userlibs/UUserLibTypes.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxlib/UBrimInterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>

// The component ID a tile's list item carries (its list carries the library's
// ID as the property "LibGuid"), for a drop on the page.
inline constexpr int UserLibComIDRole = Qt::UserRole + 3;

class QMenu;
class QPushButton;
class QAction;
class QScrollArea;
class TBrimDrawerGroup;
class TFullScreenAlertWindow;
class TVXListBox;
class TVXSpeedButton;
class TVxSearchEdit;

class TFrame_UserLibs : public QWidget, public IUserLibDisplay
{
    Q_OBJECT
public:
    // One component tile.
    class TItemRender : public QWidget
    {
    public:
        explicit TItemRender(QWidget *AParent = nullptr);
        TBrimUserLibComAsset *ComAsset() const { return FComAsset; }
        void SetComAsset(TBrimUserLibComAsset *AAsset);
        QLineEdit *EditControl() const { return FEdit; }
        QLabel *TextControl() const { return FText; }
        bool HasExited = false;
        std::function<void(TBrimUserLibComAsset *, const QString &)> OnRename;
        std::function<void(TBrimUserLibComAsset *, bool)> OnDelete;
        void StartRename();
        void DoKey(int AKey);

    protected:
        void paintEvent(QPaintEvent *e) override;
        void resizeEvent(QResizeEvent *e) override;
        bool eventFilter(QObject *AObject, QEvent *AEvent) override;

    private:
        void CommitRename();
        void CancelRename();
        QLineEdit *FEdit = nullptr;
        QLabel *FText = nullptr;
        TBrimUserLibComAsset *FComAsset = nullptr;
    };

    // Every component of every shown library, for the search box.
    class TSearchAdapter : public ISearchDataAdapter
    {
    public:
        explicit TSearchAdapter(TFrame_UserLibs *AOwner) : FOwner(AOwner) {}
        int GetCount() override;
        ISearchDataPtr GetItem(int AIndex) override;

    private:
        TFrame_UserLibs *FOwner = nullptr;
    };

    explicit TFrame_UserLibs(QWidget *AOwner = nullptr);
    ~TFrame_UserLibs() override;

    void SetUserLibGroup(TBrimUserLibGroup *AGroup) { FUserLibGroup = AGroup; }
    TBrimUserLibGroup *UserLibGroup() const { return FUserLibGroup; }
    void BuildLibrary(bool AIsRefreshDrawerInfo, const QString &AShowLibGuid) override;
    void SetSearchFocus() override;
    void InitStringResource();

    TBrimDrawerGroup *Drawers() const { return FUserLibDrawer; }
    TVXListBox *CurrentListBox() const { return FCurrentListBox; }
    TVXListBox *ListBoxOf(int ADrawerIndex) const;
    TItemRender *Tile(TVXListBox *AList, int AIndex) const;
    TBrimUserLibAsset *OpenLibrary() const;
    void Layout();
    // Menu states as they are when the menus open.
    void PrepareComMenu();
    void PrepareLibMenu();
    void CreateNewLib();
    // Asks for a library file and imports it as a new library, opened.
    void ImportExistLib();
    void EditLibInfo();
    void ToggleDisplayLib();
    void ImportImages();
    void DeleteSelected();
    void RenameCom(TBrimUserLibComAsset *ACom, const QString &AName);
    void DeleteCom(TBrimUserLibComAsset *ACom, bool ARebuild);
    // Every library with the service, one after another, behind the overlay.
    void SyncAllLibs();
    // The library manager, modal; the panel is rebuilt when it closes if the
    // service changed what it shows meanwhile.
    void ShowManagerDlg();
    // The public libraries, modal; rebuilt afterwards as for the manager.
    void ShowPublicDlg();
    bool IsSyncing() const { return FIsSyncing; }

    QLabel *Lab_LibsTitle = nullptr;
    TVXSpeedButton *Btn_Menu = nullptr;
    QPushButton *Btn_Sync = nullptr;
    QPushButton *Btn_Manage = nullptr;
    QPushButton *Btn_Subscribe = nullptr;
    TVxSearchEdit *Edt_SearchComs = nullptr;
    QScrollArea *ScrollBox_Coms = nullptr;
    QMenu *Pop_MyLib = nullptr;
    QAction *MenuItem_RenameLibCom = nullptr;
    QAction *MenuItem_DeleteLibCom = nullptr;
    QAction *MenuItem_ImportPictures = nullptr;
    QMenu *Pop_UserLib = nullptr;
    QAction *MenuItem_CreateNewLib = nullptr;
    QAction *MenuItem_ImportExistLibs = nullptr;
    QAction *MenuItem_ImportImages = nullptr;
    QAction *MenuItem_EditLibInfo = nullptr;
    QAction *MenuItem_DisplayLib = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void changeEvent(QEvent *e) override;

private:
    void CreateDrawers(const QString &AShowLibGuid);
    void OnMyLibsOpenItemChanged();
    TItemRender *TileAt(TVXListBox *AList, const QPoint &AViewportPos) const;
    QList<TItemRender *> SelectedTiles(TVXListBox *AList) const;
    TBrimUserLibAsset *LibraryOfList(TVXListBox *AList) const;

    std::shared_ptr<TSearchAdapter> FSearchAdapter;
    TBrimUserLibGroup *FUserLibGroup = nullptr;
    QPointer<TBrimDrawerGroup> FUserLibDrawer;
    QRectF FListBoxMouseDownPosRange;
    QPointer<TVXListBox> FCurrentListBox;
    bool FIsShowAddLibDlg = false;
    bool FIsShowEditDlg = false;
    bool FIsSyncing = false;
    bool FIsShowManagerDlg = false;
    bool FIsShowPublicDlg = false;
    // The next library of a sync of all of them, or the end of the run.
    void SyncNext();
    QList<TUserLibSyncCallBackInfo> FSyncInfoList;
    QStringList FSyncLibGuidList;
    QPointer<TFullScreenAlertWindow> FFullScreenAlert;
};
