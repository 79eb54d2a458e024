#pragma once
// Picks a page template that fits the open project, downloads it when it is
// not here yet and answers its file, which the caller imports as new pages.
#include "UBrimAbstractTemplate.h"
#include "dialogs/UDialogForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QFrame;
class TProjectManager;
class TTemplateListItem;
class TFrame_TemplateZoomer;

class TFrm_NewTemplatePage : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_NewTemplatePage(QWidget *AParent = nullptr);
    ~TFrm_NewTemplatePage() override;

    // The open project, whose platform and page width choose the templates.
    void SetProjectManager(TProjectManager *AManager);
    // The local file of the chosen template once the dialog closed with OK.
    QString FilePath() const { return FFilePath; }
    int FuncID() const { return FFuncID; }

    // Whether a page template is listed for a project of APlatform and page
    // width AWidth: with a search text by its title (any category), else by
    // the category (-2: all).
    static bool MatchTemplate(const TAbstractTemplate &ATemplate, TBrimPlatform APlatform, int AWidth, int AFuncID,
                              const QString &ASearch);

    void RefreshCategories();
    void RefreshTemplates(bool AClear, const QString &ASearch);
    // The template of a row of Lst_Template.
    const TAbstractTemplate *TemplateOfRow(int ARow) const;
    TTemplateListItem *ItemOfRow(int ARow) const;

    QWidget *Lay_Background = nullptr;
    QLabel *Txt_Category = nullptr;
    QComboBox *Cmb_Category = nullptr;
    QLineEdit *Edt_Search = nullptr;
    QLabel *Lab_Prompt = nullptr;
    QPushButton *Btn_Search = nullptr;
    QFrame *Rect_List = nullptr;
    QListWidget *Lst_Template = nullptr;
    QLabel *Txt_NoTemplate = nullptr;
    QProgressBar *AniIndicator_Progress = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    TFrame_TemplateZoomer *TemplateZoomer() const { return FTemplateZoomer; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void DoGetPageList();
    bool CategoryHasTemplates(int AFuncID) const;
    void CategoryChanged();
    void SearchTextChanged();
    void OkClick();
    void SetBusy(bool ABusy);

    int FFuncID = -2;
    TProjectManager *FProjectManager = nullptr;
    QString FFilePath;
    TFrame_TemplateZoomer *FTemplateZoomer = nullptr;
    bool FRequested = false;
    bool FFilling = false;
};
