#pragma once
// The public libraries that other accounts published on the service, one
// item each with its thumbnail, owner and description, a link that
// subscribes to it (downloads it into the user's libraries) or unsubscribes,
// and a link to its preview page.
#include "dialogs/UDialogForm.h"
#include "libraries/userlibs/UUserLibTypes.h"

#include <QLabel>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>

class QPushButton;
class QScrollArea;
class TBrimUserLibAsset;
class TBrimUserLibGroup;
class TVxlabel;

class TFrame_PublicLibItem : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_PublicLibItem(QWidget *AOwner = nullptr);

    void SetUserLib(TBrimUserLibAsset *ALib);
    TBrimUserLibAsset *UserLib() const { return FUserLib; }
    std::function<void(bool)> ShowShade;
    void InitStringResource();
    void ShowLibInfo();
    void UpdateSubscribeState();
    // One tick of the thumbnail timer: the downloaded public thumbnail when it is there.
    void LoadThumbTick();

    QLabel *Img_Thumb = nullptr;
    QLabel *Img_IsDownload = nullptr;
    QLabel *Lab_Name = nullptr;
    QLabel *Lab_OwnerTitle = nullptr;
    QLabel *Lab_OwnerEmail = nullptr;
    QLabel *Lab_ShareCount = nullptr;
    QLabel *Lab_Description = nullptr;
    TVxlabel *Lab_Subscrib = nullptr;
    TVxlabel *Lab_Preview = nullptr;
    QTimer *Timer_LoadThumb = nullptr;

    void Lab_SubscribClick();
    void Lab_PreviewClick();
    // Only web addresses are handed to the system.
    static bool IsPreviewAddress(const QString &AURL);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    TBrimUserLibAsset *FUserLib = nullptr;
};

class TFrm_PublicLibManagerDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_PublicLibManagerDlg(QWidget *AParent = nullptr);
    ~TFrm_PublicLibManagerDlg() override;

    void SetUserLibGroup(TBrimUserLibGroup *AGroup) { FUserLibGroup = AGroup; }
    TBrimUserLibGroup *UserLibGroup() const { return FUserLibGroup; }
    void InitStringResource() override;
    const QList<TFrame_PublicLibItem *> &Items() const { return FItems; }
    // True while the list loads or a subscription runs.
    bool IsBusy() const;

    QWidget *Lay_PublicLibs = nullptr;
    QWidget *Lay_Listbox = nullptr;
    QScrollArea *ScrollBox_Download = nullptr;
    QLabel *Lab_NoLibs = nullptr;
    QLabel *Rect_SyncHint = nullptr;
    QLabel *Ani_Process = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void AfterGetPublicLibs(const TUserLibSyncCallBackInfo &AInfo);
    void InitPublicLibs();
    void SetSyncShade(bool ABusy);

    TBrimUserLibGroup *FUserLibGroup = nullptr;
    int FPublicLibItemCount = 0;
    QList<TFrame_PublicLibItem *> FItems;
    QWidget *FRows = nullptr;
    bool FIsListing = false;
    bool FStarted = false;
};
