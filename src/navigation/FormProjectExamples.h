#pragma once
// Picks an example project by platform, page size and category, downloads
// it when it is not here yet and answers its file, which the caller opens.
#include "UBrimAbstractTemplate.h"
#include "dialogs/UDialogForm.h"

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class TFrame_TemplateZoomer;
class TPlatformItemGroup;
class TTemplateListItem;

class TFrm_ProjectExamples : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ProjectExamples(QWidget *AParent = nullptr);
    ~TFrm_ProjectExamples() override;

    QString FilePath() const { return FFilePath; }
    TBrimPlatform Platform() const { return FPlatform; }
    int CategoryID() const { return FCategoryID; }
    QSize PageSize() const { return {FWidth, FHeight}; }
    TPlatformItemGroup *PlatformGroup() const { return FPlatformGroup.get(); }

    // Whether an example is listed for the platform, category (-2: all) and,
    // on phones and tablets, the page size.
    static bool MatchExample(const TAbstractTemplate &ATemplate, TBrimPlatform APlatform, int ACategoryID, int AWidth,
                             int AHeight);

    void RefreshCategories();
    void RefreshExamples();
    const TAbstractTemplate *TemplateOfRow(int ARow) const;
    // Updates the popup's entries for the selected row.
    void UpdatePopup();

    QFrame *Rect_Platform = nullptr;
    QWidget *Lay_Size = nullptr;
    QComboBox *Cmb_PageSize = nullptr;
    QComboBox *Cmb_Category = nullptr;
    QFrame *Rect_List = nullptr;
    QListWidget *Lst_Template = nullptr;
    QLabel *Txt_NoExample = nullptr;
    QProgressBar *AniIndicator_Progress = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QMenu *Pop_Template = nullptr;
    QAction *Mu_Open = nullptr;
    QAction *Mu_View = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void CreatePlatformTiles();
    void PlatformChanged(int ANew, int AOld);
    void SelectPlatform(TBrimPlatform APlatform);
    void PageSizeChanged();
    void CategoryChanged();
    bool CategoryHasExamples(int ACategoryID) const;
    void OpenClick();
    void SetBusy(bool ABusy);

    std::unique_ptr<TPlatformItemGroup> FPlatformGroup;
    QString FFilePath;
    TBrimPlatform FPlatform = MtMobile;
    int FCategoryID = 0;
    int FWidth = 0;
    int FHeight = 0;
    TFrame_TemplateZoomer *FTemplateZoomer = nullptr;
    bool FRequested = false;
    bool FFilling = false;
};
