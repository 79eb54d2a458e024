/*
 * Collects the target folder, scope and viewer settings for an HTML export and guards an existing
 * zip of the project against being replaced unasked. The constructor fills the controls from
 * ExportData and from the project's document, when there is one. A folder reaches the path field
 * by typing or through Browse; both ways meet in TryAccept, which asks what is still open, stores
 * the options and closes with mrOk. FAskedFolder links Browse and TryAccept, so a yes given while
 * browsing is not asked for again. GetExportHtmlOptions only reads the controls and can be called
 * after closing.
 */
#include "pbrimlake/export/FormExportHtml.h"

#include "dialogs/UAlert.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "preview/FrameHtmlOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// Falls back to the English text when the message table has an empty entry.
QString ExportHtmlFormText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}
} // namespace

TFrm_ExportHtml::TFrm_ExportHtml(QWidget *AOwner, TProjectManager *AProjectManager)
    : TFrm_Dialog(AOwner), FProjectManager(AProjectManager)
{
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(ExportHtmlFormText(msgExportHtml, "Export to HTML"));
    // Fixed for the life of the dialog, since PackageFile and AskReplace both build on it. Without
    // a project manager the package is called project.zip.
    FPackageName = FProjectManager ? HtmlPackageName(FProjectManager) : QStringLiteral("project");
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(ExportHtmlFormText(msgExportSelectPathCation, "Target folder"), ClientArea()));
    Edt_Path = new QLineEdit(ClientArea());
    Edt_Path->setObjectName(QStringLiteral("Edt_Path"));
    pathRow->addWidget(Edt_Path, 1);
    Btn_Browse = new QPushButton(ExportHtmlFormText(msgBrowse, "Browse..."), ClientArea());
    Btn_Browse->setObjectName(QStringLiteral("Btn_Browse"));
    pathRow->addWidget(Btn_Browse);
    l->addLayout(pathRow);

    // The dialog always packs; the row keeps the stored choice.
    Lay_Pack = new QWidget(ClientArea());
    Lay_Pack->setObjectName(QStringLiteral("Lay_Pack"));
    auto *packRow = new QHBoxLayout(Lay_Pack);
    packRow->setContentsMargins(0, 0, 0, 0);
    Chk_Pack = new QCheckBox(ExportHtmlFormText(msgExportHtmlAfterPackZip, "Pack files after the exporting is done"),
                             Lay_Pack);
    Chk_Pack->setObjectName(QStringLiteral("Chk_Pack"));
    packRow->addWidget(Chk_Pack);
    // Hidden, but still live: Browse reads the box to decide whether to ask, and StoreOptions
    // writes it back. The export itself ignores it, as GetExportHtmlOptions sets IsCompressZip to
    // true.
    Lay_Pack->hide();
    l->addWidget(Lay_Pack);

    Chk_OpenFolder = new QCheckBox(
        ExportHtmlFormText(msgExportCompleteOpenFolder, "Open folder after the exporting is done"), ClientArea());
    Chk_OpenFolder->setObjectName(QStringLiteral("Chk_OpenFolder"));
    Chk_OpenFolder->setChecked(true);
    l->addWidget(Chk_OpenFolder);

    auto *scope = new QHBoxLayout;
    scope->addWidget(new QLabel(ExportHtmlFormText(msgScope, "Scope"), ClientArea()));
    Rb_Selected = new QRadioButton(ExportHtmlFormText(msgCurrentSelection, "Current selection"), ClientArea());
    Rb_Selected->setObjectName(QStringLiteral("Rb_Selected"));
    Rb_Whole = new QRadioButton(ExportHtmlFormText(msgWholeProject, "Whole project"), ClientArea());
    Rb_Whole->setObjectName(QStringLiteral("Rb_Whole"));
    Rb_Whole->setChecked(true);
    scope->addWidget(Rb_Selected);
    scope->addWidget(Rb_Whole);
    scope->addStretch(1);
    l->addLayout(scope);

    Grp_Settings = new QGroupBox(ExportHtmlFormText(msgExportHtmlPreviewOptions, "Settings"), ClientArea());
    Grp_Settings->setObjectName(QStringLiteral("Grp_Settings"));
    auto *settings = new QVBoxLayout(Grp_Settings);
    Frm_Options = new TFrm_HtmlOptions(Grp_Settings);
    settings->addWidget(Frm_Options);
    l->addWidget(Grp_Settings);
    l->addStretch(1);

    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    // Without a document the options frame keeps its own defaults for shell and platform.
    if (doc) {
        Frm_Options->SetPreviewShellOS(doc->PreviewParam()->ShellOS());
        Frm_Options->SetProjectPlatform(doc->ProjectParam()->Params.BrimPlatform);
    }
    Frm_Options->SetIsOnline(false);
    // The size hint is taken after the setters above, so whatever they change in the frame is
    // included. The height has a floor of 300: a hint of 50 gives 280 and is raised to 300, a hint
    // of 200 gives 430.
    SetFormSize(750, std::max(300, 230 + Frm_Options->sizeHint().height()));

    const TExportData &o = GetAppOption()->ExportData;
    const QString stored = o.HtmlTargetDir.trimmed();
    // A stored folder that was deleted or is a plain file is replaced by the documents folder, so
    // the dialog does not open on a dead path.
    Edt_Path->setText(stored.isEmpty() || !QFileInfo(stored).isDir()
                          ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                          : stored);
    (o.IsHtmlScopeAll ? Rb_Whole : Rb_Selected)->setChecked(true);
    Chk_Pack->setChecked(o.IsHtmlCompressZip);
    Chk_OpenFolder->setChecked(o.IsHtmlAfterOpenFolder);

    AskSelectedScope = [](const QString &AText, bool &AAskAgain) {
        return TAlert::PromptAgain({TDialogButtonType::BtYes, TDialogButtonType::BtNo}, AText, AAskAgain) ==
               mrYes;
    };
    AskOverwrite = [](const QString &AText) {
        const int r = TAlert::YesNo(AText);
        return r == mrYes || r == mrOk;
    };
    ChooseFolder = [this](const QString &AStart) {
        return QFileDialog::getExistingDirectory(this, ExportHtmlFormText(msgSave, "Save"), AStart);
    };

    connect(Edt_Path, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(Btn_Browse, &QPushButton::clicked, this, [this] { Browse(); });
    // OK asks its questions before it closes.
    if (ButtonOK()) {
        // Clears the button's earlier connections to this dialog, so that a click reaches
        // TryAccept alone and nothing closes the dialog ahead of the questions.
        ButtonOK()->disconnect(this);
        connect(ButtonOK(), &QPushButton::clicked, this, [this] { TryAccept(); });
    }
    UpdateOk();
}

void TFrm_ExportHtml::showEvent(QShowEvent *AEvent)
{
    // The base class handles the event first; the focus is set afterwards so that it ends up in
    // the path field each time the dialog is shown.
    TFrm_Dialog::showEvent(AEvent);
    Edt_Path->setFocus();
}

void TFrm_ExportHtml::keyPressEvent(QKeyEvent *AEvent)
{
    // Return and keypad Enter take the same way as a click on OK, wherever in the dialog an
    // unhandled press comes from.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        AEvent->accept();
        TryAccept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

bool TFrm_ExportHtml::CanAcceptReturn() const { return ButtonOK() && ButtonOK()->isEnabled(); }

// Only an empty or blank path blocks OK. Whether the folder exists is not tested, so a typed path
// may name one that is not there.
void TFrm_ExportHtml::UpdateOk()
{
    if (ButtonOK())
        ButtonOK()->setEnabled(!Edt_Path->text().trimmed().isEmpty());
}

// Joins the names without touching the disk: /out and Demo give /out/Demo.zip.
QString TFrm_ExportHtml::PackageFile(const QString &AFolder) const
{
    return QDir(AFolder).filePath(FPackageName + QStringLiteral(".zip"));
}

// Asks about the package in AFolder and remembers the folder on yes. Only the last agreed folder
// is kept, and a no leaves the earlier one in place. The caller checks beforehand that the file
// exists.
bool TFrm_ExportHtml::AskReplace(const QString &AFolder)
{
    QString text = ExportHtmlFormText(msgExportHtmlFileExistToReplace, "A file named \"%s\" already exists. ");
    text.replace(QStringLiteral("%s"), FPackageName + QStringLiteral(".zip"));
    if (!AskOverwrite(text))
        return false;
    // Cleaned, so that /out/ and /out count as the same folder when TryAccept compares.
    FAskedFolder = QDir::cleanPath(AFolder);
    return true;
}

void TFrm_ExportHtml::Browse()
{
    const QString dir = ChooseFolder ? ChooseFolder(Edt_Path->text()) : QString();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;
    // The order of the tests matters: the question comes up only when packing is stored as on and
    // the zip exists. A no drops the chosen folder and leaves the path as it was. With packing
    // off, the question is left to TryAccept.
    if (Chk_Pack->isChecked() && QFileInfo::exists(PackageFile(dir)) && !AskReplace(dir))
        return;
    Edt_Path->setText(dir);
}

// Checks the scope, then the package, and stores the options only when both are settled. A refusal
// returns early and the dialog stays open.
void TFrm_ExportHtml::TryAccept()
{
    if (!CanAcceptReturn())
        return;
    TExportData &o = GetAppOption()->ExportData;
    if (Rb_Selected->isChecked() && o.IsAppScopeSelectedPromptAgain) {
        bool askAgain = true;
        if (!AskSelectedScope(ExportHtmlFormText(msgExportAppOnlySelectedAlert,
                                                 "If you only export the current selection, some content (eg. "
                                                 "the target page) may be lost when previewing your project. Are "
                                                 "you sure you want to continue?"),
                              askAgain))
            return;
        // Written only after a yes. The stand-alone package dialog reads the same flag.
        o.IsAppScopeSelectedPromptAgain = askAgain;
    }
    // If /out was agreed to in Browse, FAskedFolder is /out and the test below passes without a
    // question. If the user then types /other and that folder holds the zip, the paths differ and
    // AskReplace runs for it.
    const QString folder = Edt_Path->text().trimmed();
    // Once per folder: a question answered while browsing counts.
    if (QDir::cleanPath(folder) != FAskedFolder && QFileInfo::exists(PackageFile(folder)) && !AskReplace(folder))
        return;
    // Stored before closing, so the choices are already saved when the caller gets mrOk; a
    // cancelled dialog does not come through here.
    StoreOptions();
    done(mrOk);
}

void TFrm_ExportHtml::StoreOptions()
{
    TExportData &o = GetAppOption()->ExportData;
    o.HtmlTargetDir = Edt_Path->text().trimmed();
    o.IsHtmlScopeAll = Rb_Whole->isChecked();
    o.IsHtmlCompressZip = Chk_Pack->isChecked();
    o.IsHtmlAfterOpenFolder = Chk_OpenFolder->isChecked();
    // Kept last, so that the fields assigned above are part of what is saved.
    Frm_Options->SaveOptions(); // saves the options file
}

// Leaves ExportData alone. The path is trimmed in the same way as in StoreOptions, so the exported
// and the remembered folder agree.
TExportHtmlOptions TFrm_ExportHtml::GetExportHtmlOptions() const
{
    TExportHtmlOptions r;
    r.TargetFloder = Edt_Path->text().trimmed();
    r.IsOnlyExportSelected = !Rb_Whole->isChecked();
    r.IsCompressZip = true;
    r.IsOpenFloder = Chk_OpenFolder->isChecked();
    r.RunCfg = Frm_Options->GetHtmlOptions();
    return r;
}
