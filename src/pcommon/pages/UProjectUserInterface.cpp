/*
 * Puts questions, messages, file choices and error reports to whichever interface object is
 * registered, so the calling code need not know whether anyone is there to answer. One shared slot
 * holds that object; callers fetch it through ProjectUI(), which falls back to a silent object
 * when the slot is empty. The silent class logs what it was asked and declines. The desktop class
 * derives from it and overrides just the calls that need a dialog or the shell, so error reports,
 * template uploads and page images keep the silent behaviour there.
 */
#include "UProjectUserInterface.h"

#include "UBrimPageNode.h"
#include "UProjectMessages.h"
#include "dialogs/FormConfirmDlg.h"
#include "dialogs/UAlert.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// The slot is created on first use, so a registration made during static initialisation in another
// source file finds it ready whatever the order.
std::shared_ptr<IProjectUserInterface> &Registered()
{
    static std::shared_ptr<IProjectUserInterface> value;
    return value;
}

QString FilterText(const QList<TFileDialogFilter> &AFilters)
{
    QStringList parts;
    for (const TFileDialogFilter &f : AFilters)
        parts << f.Label + QStringLiteral(" (") + f.Patterns.join(u' ') + u')';
    return parts.join(QStringLiteral(";;"));
}

} // namespace

// The slot gives up its share of the former object here. A raw pointer taken earlier from
// ProjectUI() stays valid only while someone else still shares that object.
void RegisterProjectUserInterface(std::shared_ptr<IProjectUserInterface> AInterface)
{
    Registered() = std::move(AInterface);
}

// The result is never null and stays owned by the slot or by the static fallback, so callers must
// not delete it.
IProjectUserInterface *ProjectUI()
{
    static TProjectSilentUserInterface silent;
    IProjectUserInterface *ui = Registered().get();
    return ui ? ui : &silent;
}

QString ProjectSaveHelpAddress() { return QStringLiteral("https://brimlake.example/help/save-errors"); }

// --- silent ------------------------------------------------------------------------------------

int TProjectSilentUserInterface::YesNo(const QString &AText, const QString &)
{
    Log()->Info(QStringLiteral("Question answered No: ") + AText);
    return BrimResultNo;
}

int TProjectSilentUserInterface::YesNoCancel(const QString &AText, const QString &)
{
    Log()->Info(QStringLiteral("Question cancelled: ") + AText);
    return BrimResultCancel;
}

void TProjectSilentUserInterface::Ok(const QString &AText, const QString &) { Log()->Info(QStringLiteral("Message: ") + AText); }

void TProjectSilentUserInterface::OkWithLink(const QString &AText, const QString &, const QString &, const QString &)
{
    Log()->Info(QStringLiteral("Message: ") + AText);
}

TFileChangedAnswer TProjectSilentUserInterface::AskFileChangedOnDisk(const QString &AText)
{
    Log()->Info(QStringLiteral("Question cancelled: ") + AText);
    return fcaCancel;
}

void TProjectSilentUserInterface::SubmitErrorReport(const QString &AMethod, const QString &AData)
{
    Log()->Error(QStringLiteral("Error report ") + AMethod + QStringLiteral(": ") + AData);
}

// Fails at once: the callback runs before this method returns, with an empty address and code -1,
// since 0 would mean success.
void TProjectSilentUserInterface::UploadTemplate(const QString &AZipPath, const TTemplateUploadOptions &,
                                                 TTemplateUploadCallback ACallback)
{
    TTemplateUploadResult result;
    result.Code = -1;
    result.ServerInfo = QStringLiteral("Templates can not be uploaded here.");
    if (ACallback)
        ACallback(AZipPath, QString(), result);
}

QImage TProjectSilentUserInterface::PageImage(TBrimPage *APage)
{
    if (!APage)
        return {};
    const QImage &thumb = APage->Thumb();
    // copy() makes a deep copy, so the caller's image shares no pixels with the page's thumbnail.
    if (!thumb.isNull())
        return thumb.copy();
    // A default QSize is invalid and counts as empty, so a page without a document and a page with
    // a zero side both get the square default below.
    QSize size = APage->PageDocument() ? APage->PageDocument()->PageSize() : QSize();
    if (size.isEmpty())
        size = QSize(BrimThumbSize, BrimThumbSize);
    // A page image is a picture of the page, not worth a huge blank bitmap.
    size = size.boundedTo(QSize(4096, 4096));
    // Each side was limited on its own, without keeping the ratio: 10000 x 800 becomes 4096 x 800.
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill is what makes it white.
    image.fill(Qt::white);
    return image;
}

// --- desktop -----------------------------------------------------------------------------------

int TProjectDesktopUserInterface::YesNo(const QString &AText, const QString &ATitle) { return TAlert::YesNo(AText, ATitle); }

int TProjectDesktopUserInterface::YesNoCancel(const QString &AText, const QString &ATitle)
{
    return TAlert::YesNoCanel(AText, ATitle);
}

void TProjectDesktopUserInterface::Ok(const QString &AText, const QString &ATitle) { TAlert::Ok(AText, ATitle); }

void TProjectDesktopUserInterface::OkWithLink(const QString &AText, const QString &ALinkText, const QString &AURL,
                                              const QString &ATitle)
{
    TAlert::Ok(AText, ALinkText, AURL, ATitle);
}

QString TProjectDesktopUserInterface::AskSaveFileName(const QList<TFileDialogFilter> &AFilters,
                                                      const QString &ADefaultExt, const QString &AProposedName)
{
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(FilterText(AFilters));
    dialog.setDefaultSuffix(ADefaultExt.startsWith(u'.') ? ADefaultExt.mid(1) : ADefaultExt);
    // Beside the project when it has a folder, else in Documents; never in
    // the folder the process happened to start in.
    const QFileInfo proposed(AProposedName);
    QString folder = proposed.isAbsolute() ? proposed.absolutePath() : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    dialog.setDirectory(folder);
    // The folder was settled above, so only the bare name is passed on.
    dialog.selectFile(proposed.fileName());
    // An empty selection counts as a cancel, which also keeps constFirst() away from an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TProjectDesktopUserInterface::AskOpenFileName(const QList<TFileDialogFilter> &AFilters,
                                                      const QString &ADefaultExt)
{
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FilterText(AFilters));
    dialog.setDefaultSuffix(ADefaultExt.startsWith(u'.') ? ADefaultExt.mid(1) : ADefaultExt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

TFileChangedAnswer TProjectDesktopUserInterface::AskFileChangedOnDisk(const QString &AText)
{
    // Return takes the choice that loses nothing: Save as.
    TFrm_ConfirmDlg dialog(nullptr);
    dialog.ConfigDlg({TDialogButtonType::BtNo, TDialogButtonType::BtYes, TDialogButtonType::BtOk,
                      TDialogButtonType::BtCancel},
                     AText, ProjectMsg(msgSave, "Save"));
    dialog.ButtonNo()->setText(ProjectMsg(msgProjectFileChangedOverwrite, "Overwrite"));
    dialog.ButtonYes()->setText(ProjectMsg(msgProjectFileChangedReload, "Reload"));
    dialog.ButtonOK()->setText(ProjectMsg(msgSaveAs, "Save as"));
    // The row must hold four buttons and three gaps of 10. Widths of 80, 90, 70 and 60 give 300 +
    // 30 = 330; the Cancel button comes last and adds no gap.
    int row = 0;
    for (QPushButton *button : {dialog.ButtonNo(), dialog.ButtonYes(), dialog.ButtonOK(), dialog.ButtonCancel()}) {
        const int width = std::max(button->minimumWidth(), button->sizeHint().width() + 16);
        button->setFixedWidth(width);
        row += width + (button == dialog.ButtonCancel() ? 0 : 10);
    }
    dialog.ButtonRow()->setFixedWidth(row);
    // The results follow the button roles, not the new captions: No means overwrite, Yes reload
    // and OK save as. Whatever else ends the dialog counts as Cancel.
    switch (dialog.exec()) {
    case mrNo: return fcaOverwrite;
    case mrYes: return fcaReload;
    case mrOk: return fcaSaveAs;
    default: return fcaCancel;
    }
}

void TProjectDesktopUserInterface::OpenAddress(const QString &AURL) { OpenURL(AURL); }
