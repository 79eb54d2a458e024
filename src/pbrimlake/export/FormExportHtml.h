#pragma once
// The dialog of the HTML package export: target folder, whether to open it
// afterwards, scope, and the viewer settings of the HTML options frame. It
// asks once before an existing package of the project's name is replaced.
#include "dialogs/UDialogForm.h"
#include "pbrimlake/export/UExportHtml.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFrm_HtmlOptions;
class TProjectManager;

class TFrm_ExportHtml : public TFrm_Dialog
{
    Q_OBJECT
public:
    TFrm_ExportHtml(QWidget *AOwner, TProjectManager *AProjectManager);
    // The choices; the dialog always packs.
    TExportHtmlOptions GetExportHtmlOptions() const;
    bool CanAcceptReturn() const override;

    // The questions and the folder chooser; tests replace them. The first
    // gets the "don't ask again" state (in: current, out: chosen) and
    // answers yes; the chooser answers the folder or nothing.
    std::function<bool(const QString &, bool &)> AskSelectedScope;
    std::function<bool(const QString &)> AskOverwrite;
    std::function<QString(const QString &)> ChooseFolder;

    QLineEdit *Edt_Path = nullptr;
    QPushButton *Btn_Browse = nullptr;
    QWidget *Lay_Pack = nullptr;
    QCheckBox *Chk_Pack = nullptr;
    QCheckBox *Chk_OpenFolder = nullptr;
    QRadioButton *Rb_Selected = nullptr;
    QRadioButton *Rb_Whole = nullptr;
    QGroupBox *Grp_Settings = nullptr;
    TFrm_HtmlOptions *Frm_Options = nullptr;

    // What Browse does once the chooser answered.
    void Browse();
    // What OK does: questions, then closing with OK (or staying open).
    void TryAccept();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void UpdateOk();
    QString PackageFile(const QString &AFolder) const;
    bool AskReplace(const QString &AFolder);
    void StoreOptions();

    TProjectManager *FProjectManager;
    QString FPackageName;
    // The folder whose package the user already agreed to replace.
    QString FAskedFolder;
};
