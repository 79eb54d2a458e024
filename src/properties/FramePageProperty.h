#pragma once
// The page's own properties, shown when nothing is selected: page size,
// background colour, default font size and family (each applied when ticked,
// to this page or to all pages) and a free-text remark saved on leaving it.
#include "options/UOptionEnums.h"
#include "pcommon/pages/UProjectEvents.h"
#include "resources/UBrimTypes.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class TBrimPage;
class TProjectManager;
class TVxComboColorBox;

using TApplyPagePropertiesEvent = std::function<void(const TPageProperties &AOption, TPageProps AProps,
                                                     bool IsApplyToAll, bool &IsSuccess)>;

class TFrame_PageProperty : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_PageProperty(QWidget *AOwner = nullptr);
    ~TFrame_PageProperty() override;

    TBrimPage *Page() const { return FPage; }
    void SetPage(TBrimPage *APage);
    void RefreshPageSize(TBrimPage *APage);
    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AManager);
    // The page or the project was freed elsewhere: forget it and lock Apply.
    void PageFreed();
    void ProjectManagerFreed();

    TApplyPagePropertiesEvent FOnApply;
    // The ticked properties.
    TPageProps PageProps() const;
    bool IsPropTicked(TPageProp AProp) const { return (FPageProps & (1 << AProp)) != 0; }

    // Re-evaluates whether Apply is enabled.
    void UpdateApplyEnabled();
    void Btn_ApplyClick();
    // A spin box validating typed text (the font size box or a size box).
    void SpinTextTyped(QSpinBox *ASpin, const QString &AText);
    // Leaving the remark editor stores a changed remark in the page.
    void RemarkEditEnter();
    void RemarkEditExit();
    void ApplyTexts();

    // form controls
    QScrollArea *ScrollBox = nullptr;
    QWidget *Lay_Context = nullptr;
    QWidget *Lyt_PageSize = nullptr;
    QCheckBox *Chk_Size = nullptr;
    QWidget *Lay_PageSizeProp = nullptr;
    QSpinBox *Spn_W = nullptr;
    QSpinBox *Spn_H = nullptr;
    QCheckBox *Chk_BgColor = nullptr;
    QWidget *Lay_BgProp = nullptr;
    TVxComboColorBox *Cob_BgColor = nullptr;
    QPushButton *Btn_ResetColor = nullptr;
    QCheckBox *Chk_FontSize = nullptr;
    QWidget *Lay_FontSizeProp = nullptr;
    QSpinBox *Sb_FontSize = nullptr;
    QPushButton *Btn_ResetFontSize = nullptr;
    QCheckBox *Chk_FontFamily = nullptr;
    QWidget *Lay_FamilyProp = nullptr;
    QComboBox *Cmb_FontFamily = nullptr;
    QPushButton *Btn_ResetFamily = nullptr;
    QLabel *Lab_ApplyTo = nullptr;
    QRadioButton *Rb_AllPages = nullptr;
    QRadioButton *Rb_CurrentPage = nullptr;
    QPushButton *Btn_Apply = nullptr;
    QLabel *Lab_Style = nullptr;
    QLabel *Lab_Remark = nullptr;
    QPlainTextEdit *Mem_Remark = nullptr;
    QLabel *Lab_RemarkPlaceholder = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void BuildForm();
    void ReadPage();
    void OnPropCheckBoxChanged(QCheckBox *ABox);
    void UpdateRemarkPlaceholder();
    QCheckBox *CheckOf(int ATag) const;
    QWidget *PropLayoutOf(int ATag) const;
    TBrimPlatform PagePlatform() const;
    int ResolvedPageFontSize() const;
    QString ResolvedPageFamily() const;

    TBrimPage *FPage = nullptr;
    bool FIsCanResponseChanged = false;
    TProjectManager *FProjectManager = nullptr;
    int FPageProps = 0; // bit (1 << TPageProp) per ticked property
    bool FIsAllow = true;
    QMetaObject::Connection FLanguageConnection;
};
