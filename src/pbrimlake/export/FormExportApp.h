#pragma once
// The dialog of the stand-alone preview package: target folder, which
// packages, preview switches and scope. The Windows and Mac packages are
// offered only when their runtime templates are installed.
#include "dialogs/UDialogForm.h"
#include "pbrimlake/export/UExportApp.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TFrmExportApp : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmExportApp(QWidget *AParent = nullptr);
    // Names the packages whose overwriting is asked about.
    void SetProjectName(const QString &AName) { FProjectName = AName; }
    // Fills the options from the controls and writes every choice back.
    TExportAppOptions GetExportAppOptions();
    bool CanAcceptReturn() const override;

    // The questions; tests replace them. The first gets the "don't ask again"
    // state (in: current, out: chosen) and answers yes.
    std::function<bool(const QString &, bool &)> AskSelectedScope;
    std::function<bool(const QString &)> AskOverwrite;
    // The folder chooser behind Browse (the desktop's); empty when cancelled.
    std::function<QString(const QString &AStart)> ChooseFolder;

    QLineEdit *Edt_Path = nullptr;
    QPushButton *Btn_Browse = nullptr;
    QCheckBox *Chk_OpenFolder = nullptr;
    QCheckBox *Chk_Win = nullptr;
    QCheckBox *Chk_Mac = nullptr;
    QCheckBox *Chk_Linux = nullptr;
    QToolButton *Img_MacHelp = nullptr;
    QCheckBox *Chk_ShowControlPanel = nullptr;
    QCheckBox *Chk_ShowTools = nullptr;
    QRadioButton *Rb_Selected = nullptr;
    QRadioButton *Rb_Whole = nullptr;

    void SetFolder(const QString &AFolder);
    // What OK does: questions, then closing with OK (or staying open).
    void TryAccept();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void UpdateOk();
    QString FProjectName;
};
