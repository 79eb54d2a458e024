/*
 * Lets the user choose where a stand-alone demo package goes and for which platforms, and turns
 * the choices into export options. The constructor builds the controls, loads them from the shared
 * ExportData options and routes both the OK button and the Enter keys to TryAccept. TryAccept asks
 * its questions and closes with mrOk, but hands over no choices itself. For those the caller runs
 * GetExportAppOptions, which reads the controls, writes them back to ExportData and saves.
 * UpdateOk ties the OK button to the path and the platform boxes, and TryAccept relies on that
 * enabled state.
 */
#include "pbrimlake/export/FormExportApp.h"

#include "dialogs/UAlert.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "platform/ShellLauncher.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// An empty entry in the message table falls back to the English text, read as UTF-8, so a label
// still has words when the loaded language lacks them.
QString ExportAppFormText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// The object name repeats the member name, so a box can also be found through findChild. AName is
// taken as Latin-1.
QCheckBox *ExportAppFormCheck(QWidget *AParent, const char *AName, const QString &AText)
{
    auto *c = new QCheckBox(AText, AParent);
    c->setObjectName(QLatin1String(AName));
    return c;
}
} // namespace

TFrmExportApp::TFrmExportApp(QWidget *AParent) : TFrm_Dialog(AParent)
{
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(ExportAppFormText(msgExportAppCation, "Export to demo package"));
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(ExportAppFormText(msgExportSelectPathCation, "Target folder"), ClientArea()));
    Edt_Path = new QLineEdit(ClientArea());
    Edt_Path->setObjectName(QStringLiteral("Edt_Path"));
    // Chosen through Browse only.
    Edt_Path->setReadOnly(true);
    pathRow->addWidget(Edt_Path, 1);
    Btn_Browse = new QPushButton(ExportAppFormText(msgBrowse, "Browse..."), ClientArea());
    Btn_Browse->setObjectName(QStringLiteral("Btn_Browse"));
    pathRow->addWidget(Btn_Browse);
    l->addLayout(pathRow);

    Chk_OpenFolder = ExportAppFormCheck(ClientArea(), "Chk_OpenFolder",
                                        ExportAppFormText(msgExportCompleteOpenFolder,
                                                          "Open folder after the exporting is done"));
    l->addWidget(Chk_OpenFolder);
    auto *kinds = new QHBoxLayout;
    Chk_Win = ExportAppFormCheck(ClientArea(), "Chk_Win", ExportAppFormText(msgExportAppWinExe, "Windows file (.exe)"));
    Chk_Mac = ExportAppFormCheck(ClientArea(), "Chk_Mac", ExportAppFormText(msgExportAppMacApp, "Mac file (.app)"));
    Img_MacHelp = new QToolButton(ClientArea());
    Img_MacHelp->setObjectName(QStringLiteral("Img_MacHelp"));
    Img_MacHelp->setText(QStringLiteral("?"));
    Img_MacHelp->setAutoRaise(true);
    Img_MacHelp->setToolTip(ExportAppFormText(msgExportAppDemoCannotRunOnMac, "Failed to open demo package on Mac OS X."));
    Chk_Linux = ExportAppFormCheck(ClientArea(), "Chk_Linux", ExportAppFormText(msgExportAppLinuxApp, "Linux file"));
    kinds->addWidget(Chk_Linux);
    kinds->addWidget(Chk_Win);
    kinds->addWidget(Chk_Mac);
    kinds->addWidget(Img_MacHelp);
    kinds->addStretch(1);
    l->addLayout(kinds);
    auto *tip = new QLabel(ExportAppFormText(msgExportAppTip, "The exported demo package can run independently "
                                                              "without Brimlake or other software."),
                           ClientArea());
    tip->setWordWrap(true);
    l->addWidget(tip);
    Chk_ShowControlPanel = ExportAppFormCheck(ClientArea(), "Chk_ShowControlPanel",
                                              ExportAppFormText(msgExportHtmlShowControlPanel, "Show control panel"));
    Chk_ShowTools = ExportAppFormCheck(ClientArea(), "Chk_ShowTools",
                                       ExportAppFormText(msgExportHtmlShowPreviewTools, "Show toolbar"));
    l->addWidget(Chk_ShowControlPanel);
    l->addWidget(Chk_ShowTools);
    auto *scope = new QHBoxLayout;
    scope->addWidget(new QLabel(ExportAppFormText(msgScope, "Scope"), ClientArea()));
    Rb_Selected = new QRadioButton(ExportAppFormText(msgCurrentSelection, "Current selection"), ClientArea());
    Rb_Selected->setObjectName(QStringLiteral("Rb_Selected"));
    Rb_Whole = new QRadioButton(ExportAppFormText(msgWholeProject, "Whole project"), ClientArea());
    Rb_Whole->setObjectName(QStringLiteral("Rb_Whole"));
    scope->addWidget(Rb_Selected);
    scope->addWidget(Rb_Whole);
    scope->addStretch(1);
    l->addLayout(scope);
    l->addStretch(1);
    SetFormSize(640, 350);

    // Windows and Mac runtimes come with an installation that has them.
    const bool hasWin = QFileInfo::exists(TBrimExportAppResource::GetWindowsTemplatePath());
    const bool hasMac = QFileInfo::exists(TBrimExportAppResource::GetMacTemplatePath());
    Chk_Win->setVisible(hasWin);
    Chk_Mac->setVisible(hasMac);
    Img_MacHelp->setVisible(hasMac);

    const TExportData &o = GetAppOption()->ExportData;
    // A stored folder is taken as it is, without a check that it still exists; only an empty one
    // gives way to the documents folder. SetFolder runs UpdateOk, which reads the platform boxes,
    // so they have to be created before this call.
    SetFolder(o.AppTargetDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                       : o.AppTargetDir);
    Chk_OpenFolder->setChecked(o.IsAppAfterOpenFolder);
    // A stored choice for a missing template is not shown as checked. The stored value itself
    // stays, because GetExportAppOptions skips hidden boxes.
    Chk_Win->setChecked(hasWin && o.IsAppExportWinApp);
    Chk_Mac->setChecked(hasMac && o.IsAppExportMacApp);
    Chk_Linux->setChecked(o.IsAppExportLinuxApp);
    Chk_ShowControlPanel->setChecked(o.IsAppShowControllerPanel);
    Chk_ShowTools->setChecked(o.IsAppShowPreviewTools);
    (o.IsAppScopeAll ? Rb_Whole : Rb_Selected)->setChecked(true);

    AskSelectedScope = [](const QString &AText, bool &AAskAgain) {
        return TAlert::PromptAgain({TDialogButtonType::BtYes, TDialogButtonType::BtNo}, AText, AAskAgain) ==
               mrYes;
    };
    // Both mrYes and mrOk count as agreement; any other result keeps the dialog open.
    AskOverwrite = [](const QString &AText) {
        const int r = TAlert::YesNo(AText);
        return r == mrYes || r == mrOk;
    };

    // Connected after the stored values are loaded, so loading does not fire these handlers; the
    // UpdateOk at the end of the constructor sets the first state.
    for (QCheckBox *c : {Chk_Win, Chk_Mac, Chk_Linux})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateOk(); });
    connect(Edt_Path, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    ChooseFolder = [this](const QString &AStart) { return QFileDialog::getExistingDirectory(this, QString(), AStart); };
    connect(Btn_Browse, &QPushButton::clicked, this, [this] {
        // An empty chooser function acts like a cancelled one: the result is an empty string and
        // the old folder stays.
        const QString dir = ChooseFolder ? ChooseFolder(Edt_Path->text()) : QString();
        if (!dir.isEmpty())
            SetFolder(QDir::cleanPath(dir));
    });
    connect(Img_MacHelp, &QToolButton::clicked, this, [] {
        brim::platform::OpenExternal(TURLHelper::WebLink(wlHelpExport));
    });
    // OK asks its questions before it closes.
    if (ButtonOK()) {
        // Drops the existing connections from the button to this dialog first. A handler left in
        // place would run beside TryAccept and could close the dialog before the questions are
        // answered.
        ButtonOK()->disconnect(this);
        connect(ButtonOK(), &QPushButton::clicked, this, [this] { TryAccept(); });
    }
    UpdateOk();
}

void TFrmExportApp::SetFolder(const QString &AFolder)
{
    Edt_Path->setText(AFolder);
    UpdateOk();
}

// Enter on the main block and on the keypad go to TryAccept, so the keyboard meets the same
// questions as the button. Other keys, Escape among them, stay with the base class.
void TFrmExportApp::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        AEvent->accept();
        TryAccept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// The enabled state of OK is the single record of whether the input is complete. A dialog without
// an OK button can't be accepted.
bool TFrmExportApp::CanAcceptReturn() const { return ButtonOK() && ButtonOK()->isEnabled(); }

void TFrmExportApp::UpdateOk()
{
    // OK needs a path that is not just spaces and at least one package. isHidden is used and not
    // isVisible, because isVisible is false for every child while the dialog itself is not on
    // screen, as in the constructor or after closing.
    const bool ok = !Edt_Path->text().trimmed().isEmpty() && ((!Chk_Win->isHidden() && Chk_Win->isChecked()) ||
                                                    (!Chk_Mac->isHidden() && Chk_Mac->isChecked()) ||
                                                    Chk_Linux->isChecked());
    if (ButtonOK())
        ButtonOK()->setEnabled(ok);
}

// Runs the questions in order, scope first and overwriting second. A refusal at either point
// returns without done, so the dialog stays open with its controls unchanged.
void TFrmExportApp::TryAccept()
{
    if (!CanAcceptReturn())
        return;
    TExportData &o = GetAppOption()->ExportData;
    // The flag is shared with the HTML export dialog: switching the question off in one silences
    // it in the other.
    if (Rb_Selected->isChecked() && o.IsAppScopeSelectedPromptAgain) {
        bool askAgain = true;
        if (!AskSelectedScope(ExportAppFormText(msgExportAppOnlySelectedAlert,
                                                "If you only export the current selection, some content (eg. the "
                                                "target page) may be lost when previewing your project. Are you "
                                                "sure you want to continue?"),
                              askAgain))
            return;
        // Reached only after a yes, so ticking "don't ask again" together with No changes nothing.
        // The value sits in memory until the options are next saved.
        o.IsAppScopeSelectedPromptAgain = askAgain;
    }
    // Builds the file names from FProjectName, so SetProjectName has to be called before OK is
    // used. The suffixes below must match the names the exporter writes, or existing packages go
    // unnoticed.
    const QString name = AppPackageSafeName(FProjectName);
    const QDir folder(Edt_Path->text().trimmed());
    QStringList existing;
    const struct
    {
        QCheckBox *Box;
        const char *Suffix;
    } kinds[] = {{Chk_Win, "-Win.zip"}, {Chk_Mac, "-Mac.zip"}, {Chk_Linux, "-Linux.zip"}};
    // Collects only packages that would be written in this run. With a safe name of Demo, Windows
    // and Linux checked and both files present, the list is Demo-Win.zip and Demo-Linux.zip; an
    // old Demo-Mac.zip is ignored while the Mac box is off.
    for (const auto &k : kinds)
        if (!k.Box->isHidden() && k.Box->isChecked() && QFileInfo::exists(folder.filePath(name + QLatin1String(k.Suffix))))
            existing << name + QLatin1String(k.Suffix);
    if (!existing.isEmpty()) {
        const QString text = ExportAppFormText(msgExportHtmlFileExistToReplace, "A file named \"%s\" already exists.") +
                             QStringLiteral("\n\n") +
                             ExportAppFormText(msgExportHtmlFileExistToOverwrite,
                                               "Files already exist. Do you want to overwrite?");
        QString filled = text;
        // One question covers all the files, with their names joined by commas in place of %s.
        filled.replace(QStringLiteral("%s"), existing.join(u','));
        if (!AskOverwrite(filled))
            return;
    }
    done(mrOk);
}

// Does two jobs: it returns the options and stores them for the next time. Calling it after a
// cancelled dialog would therefore save choices the user gave up.
TExportAppOptions TFrmExportApp::GetExportAppOptions()
{
    TExportAppOptions r;
    r.FilePath = Edt_Path->text().trimmed();
    r.IsExportWin = !Chk_Win->isHidden() && Chk_Win->isChecked();
    r.IsExportMac = !Chk_Mac->isHidden() && Chk_Mac->isChecked();
    r.IsExportLinux = Chk_Linux->isChecked();
    r.IsAfterOpenFloder = Chk_OpenFolder->isChecked();
    r.IsShowControllerPanel = Chk_ShowControlPanel->isChecked();
    r.IsShowPreviewTools = Chk_ShowTools->isChecked();
    // Derived from the Whole button, so if neither scope button were checked the result would be
    // selection only.
    r.IsOnlyExportSelected = !Rb_Whole->isChecked();
    TExportData &o = GetAppOption()->ExportData;
    o.AppTargetDir = r.FilePath;
    o.IsAppAfterOpenFolder = r.IsAfterOpenFloder;
    // A hidden box is always unchecked by the constructor, so storing it would erase a preference
    // that belongs to an installation with the template.
    if (!Chk_Win->isHidden())
        o.IsAppExportWinApp = Chk_Win->isChecked();
    if (!Chk_Mac->isHidden())
        o.IsAppExportMacApp = Chk_Mac->isChecked();
    o.IsAppExportLinuxApp = r.IsExportLinux;
    o.IsAppShowControllerPanel = r.IsShowControllerPanel;
    o.IsAppShowPreviewTools = r.IsShowPreviewTools;
    o.IsAppScopeAll = !r.IsOnlyExportSelected;
    // Comes after all assignments, so the saved options hold the complete set, including a prompt
    // flag changed in TryAccept.
    GetAppOption()->Save();
    return r;
}
