#pragma once
// The library manager: every library of the signed-in user as one row, after
// the list of the user's libraries on the service has been fetched. A row
// edits, synchronises, uploads, unpublishes, deletes and shows or hides its
// library; a shade covers the dialog while the service works.
#include "dialogs/UDialogForm.h"
#include "libraries/userlibs/UUserLibTypes.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QPushButton;
class QScrollArea;
class TBrimUserLibAsset;
class TBrimUserLibGroup;

class TFrame_UserLibItem : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_UserLibItem(QWidget *AOwner = nullptr);

    void SetUserLib(TBrimUserLibAsset *ALib);
    TBrimUserLibAsset *UserLib() const { return FUserLib; }
    std::function<void(bool)> ShowShade;
    std::function<void(const QString &)> OnDeleteProc;
    void InitStringResource();
    // The controls as the library's marks ask.
    void Arrange();
    void Fill();

    QLabel *Img_Thumb = nullptr;
    QLabel *Img_IsPublic = nullptr;
    QLabel *Lab_Name = nullptr;
    QLabel *Lab_Description = nullptr;
    QLabel *Lab_OwnerTitle = nullptr;
    QLabel *Lab_OwnerEmail = nullptr;
    QLabel *Lab_Sharecount = nullptr;
    QPushButton *Btn_Edit = nullptr;
    QPushButton *Btn_Sync = nullptr;
    QPushButton *Btn_Export = nullptr;
    QPushButton *Btn_Delete = nullptr;
    QPushButton *Btn_Share = nullptr;
    QPushButton *Btn_Publish = nullptr;
    QCheckBox *Chk_LibShow = nullptr;

    void Btn_EditClick();
    void Btn_SyncClick();
    void Btn_DeleteClick();
    void Btn_PublishClick();
    void Btn_ExportClick();
    void Btn_ShareClick();
    void Chk_LibShowChange();
    // The export file name the user chooses (the save dialog unless replaced).
    static std::function<QString(QWidget *AOwner, const QString &AName)> AskExportFile;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    // The callback of a service operation: shade off, then the toast.
    std::function<void(const TUserLibSyncCallBackInfo &)> Reporter(const QString &ASuccess);
    void CompleteDeletion();
    bool IsOwnLib() const;

    TBrimUserLibAsset *FUserLib = nullptr;
    bool FIsShowEditDlg = false;
    bool FIsShowShareDlg = false;
    bool FIsShow = false;
};

class TFrm_UserLibManagerDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_UserLibManagerDlg(QWidget *AParent = nullptr);
    ~TFrm_UserLibManagerDlg() override;

    void SetUserLibGroup(TBrimUserLibGroup *AGroup) { FUserLibGroup = AGroup; }
    void InitStringResource() override;
    const QList<TFrame_UserLibItem *> &Items() const { return FUserLibItemList; }
    // True while the cloud list is being fetched or a row's operation runs.
    bool IsBusy() const;

    QWidget *Lay_UserLibs = nullptr;
    QScrollArea *ScrollBox_Libs = nullptr;
    QLabel *Lab_NoLibs = nullptr;
    QLabel *Lab_Process = nullptr;
    QLabel *Rect_SyncHint = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ListItems();
    void DoShowShade(bool AShow);
    void DoItemDeleted(const QString &AName);

    TBrimUserLibGroup *FUserLibGroup = nullptr;
    int FUserLibItemCount = 0;
    QList<TFrame_UserLibItem *> FUserLibItemList;
    QWidget *FRows = nullptr;
    bool FIsListing = false;
    bool FStarted = false;
};
