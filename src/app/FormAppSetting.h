/*
 * Declares the options form and the pointers it works with. The owner may hand over a page worker,
 * a project manager and a page container through the setters; the form uses them without owning
 * them, and each may stay null, in which case only the options are written. The worker should be
 * set before the form is shown, because showEvent() reads its platform. Protected and private
 * methods do the building, connecting and storing, while the controls themselves are public
 * members.
 */
#pragma once
// The "Options" dialog: every control writes its option at once and, with a
// project open, applies it to the running editor; "Restore to default
// settings" brings every default back.
#include "dialogs/UDialogForm.h"

#include <functional>
#include <memory>

class QComboBox;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TBrimPageWorker;
class TBrimPageWorkContainer;
class TNumberEdit;
class TProjectManager;
class TVxCheckBox;
class TVxComboColorBox;
class TVxRadioButton;
class TVxlabel;
class TProxyParams;

// The values double as row numbers in the page list, so a new type needs the same place in the
// loop of BuildControls() and in the titles of InitStringResource().
enum TSettingType { StPage, StPreview, StSystem, StSync };

class TFrmAppSetting : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmAppSetting(QWidget *AOwner = nullptr);
    ~TFrmAppSetting() override;

    // Takes effect on the shell group only at the next showing.
    void SetPageWorker(TBrimPageWorker *Value);
    void SetProjectManager(TProjectManager *Value) { FProjectManager = Value; }
    void SetPageWorkerContainer(TBrimPageWorkContainer *Value) { FPageWorkerContainer = Value; }
    void SwitchAppSetting(TSettingType SettingType);
    void InitStringResource() override;
    // Reads every option into its control.
    void LoadValues();
    // Asks, and on Yes resets every option group and reloads the controls.
    void RestoreDefaults();
    // Without the question (tests and callers that asked already).
    void DoRestoreDefaults();

    // Called when the link-mark option changes while no project is open.
    std::function<void()> FOnComLinkFlagVisibleChanged;

    // The controls from here on are created in BuildControls() and belong to their Qt parents, so
    // they must not be deleted through these pointers.
    QListWidget *Lst_Control = nullptr;
    QWidget *Lay_Pages = nullptr;
    QWidget *Lay_Preview = nullptr;
    QWidget *Lay_System = nullptr;
    QWidget *Lay_Sync = nullptr;
    QWidget *Lay_ShellFrame = nullptr;
    QWidget *Lay_ShellFrame2 = nullptr;
    QLabel *Lab_ShellFrame2 = nullptr;
    QWidget *Lay_LetterShortcut = nullptr;
    TVxCheckBox *Chk_Page_SnapAlign = nullptr;
    TVxComboColorBox *Ccb_Page_SnapLineColor = nullptr;
    TVxCheckBox *Chk_Page_ShowGrid = nullptr;
    TVxCheckBox *Chk_Page_SnapToGrid = nullptr;
    TVxComboColorBox *Ccb_Page_GridLineColor = nullptr;
    QComboBox *Cmb_Page_GridSize = nullptr;
    TVxRadioButton *Rb_Page_Opacity = nullptr;
    TVxRadioButton *Rb_Page_Translucent = nullptr;
    TVxRadioButton *Rb_Page_Transparent = nullptr;
    TVxCheckBox *Chk_Page_SelectComIntersect = nullptr;
    TVxCheckBox *Chk_UseSinglLetterShortcut = nullptr;
    TVxCheckBox *Chk_Paste = nullptr;
    TVxComboColorBox *GuideLineColorBox1 = nullptr;
    TVxCheckBox *Chk_WorkShellFrameDefault = nullptr;
    TVxComboColorBox *Cmb_WorkShellFrameFillColor = nullptr;
    TVxComboColorBox *Cmb_WorkShellFrameStrokeColor = nullptr;
    TVxCheckBox *Chk_PreviewIsFullScreen = nullptr;
    TVxCheckBox *Chk_System_AutoUpdate = nullptr;
    TVxCheckBox *Chk_ShowLinks = nullptr;
    TVxCheckBox *Chk_ShowPageThumb = nullptr;
    TVxCheckBox *chk_System_AutoBackup = nullptr;
    TNumberEdit *NumberEdit_BackupInternal = nullptr;
    TVxCheckBox *Chk_SystemBackupAlertClean = nullptr;
    QComboBox *Cmb_SystemBackupDirectorySize = nullptr;
    QCheckBox *Chk_Prompty_with_Open = nullptr;
    QCheckBox *Chk_Prompt_with_Close = nullptr;
    QPushButton *Btn_SystemBackupClean = nullptr;
    QPushButton *Btn_Close = nullptr;
    TVxlabel *Lab_RestoreDefault = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void BuildControls();
    void ConnectControls();
    void StoreShowGrid();
    void StoreGridSize();
    void StoreBackupInterval();
    void StoreFreezeState();
    void ApplyShellColor(bool AFill);
    void UpdateEnabling();

    TBrimPageWorker *FPageWorker = nullptr;
    TProjectManager *FProjectManager = nullptr;
    TBrimPageWorkContainer *FPageWorkerContainer = nullptr;
    // TProxyParams is incomplete in this header, which is why the destructor is only declared
    // above.
    std::unique_ptr<TProxyParams> FProxyParams;
    // True while code, not the user, changes controls; store handlers then return without writing.
    // It is a plain flag and not a counter, so sections that set it must not be nested: the inner
    // one would clear it too early.
    bool FLoading = false;
    // Labels in creation order, the order InitStringResource() relies on. Labels with a member of
    // their own are not in it.
    QList<QLabel *> FTexts;
};
