/*
 * Collects title, category and description for an upload and returns them through Options. The
 * template type decides the dialog's title and which of three category lists fills the combo box,
 * so SetTemplateType refills it each time. If the list is still empty when the dialog is shown,
 * showEvent requests it, and the answer is put into the shared template store before the combo box
 * is filled from there. The upload button follows the title and category through
 * UpdateUploadEnabled.
 */
#include "FormTemplateUpload.h"

#include "UBrimProjectTemplate.h"
#include "pcommon/language/UMessageID.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_TemplateUpload::TFrm_TemplateUpload(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_TemplateUpload"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(460, 360);
    auto *root = new QVBoxLayout(ClientArea());
    root->setContentsMargins(20, 12, 20, 12);
    auto *form = new QFormLayout;
    Txt_Title = new QLabel(MessageStrs[msgTemplateName], ClientArea());
    Edt_Title = new QLineEdit(ClientArea());
    Edt_Title->setObjectName(QStringLiteral("Edt_Title"));
    Edt_Title->setMaxLength(100);
    Txt_Type = new QLabel(MessageStrs[msgTemplateCategory], ClientArea());
    Cmb_Type = new QComboBox(ClientArea());
    Cmb_Type->setObjectName(QStringLiteral("Cmb_Type"));
    Txt_Description = new QLabel(MessageStrs[msgTemplateDescription], ClientArea());
    Mem_Description = new QPlainTextEdit(ClientArea());
    Mem_Description->setObjectName(QStringLiteral("Mem_Description"));
    form->addRow(Txt_Title, Edt_Title);
    form->addRow(Txt_Type, Cmb_Type);
    form->addRow(Txt_Description, Mem_Description);
    root->addLayout(form, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Upload = new QPushButton(MessageStrs[msgTemplateUpload], ClientArea());
    Btn_Upload->setObjectName(QStringLiteral("Btn_Upload"));
    Btn_Upload->setEnabled(false);
    Btn_Cancel = new QPushButton(MessageStrs[msgCancel], ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addWidget(Btn_Upload);
    buttons->addWidget(Btn_Cancel);
    root->addLayout(buttons);
    connect(Edt_Title, &QLineEdit::textChanged, this, [this] { UpdateUploadEnabled(); });
    connect(Cmb_Type, &QComboBox::currentIndexChanged, this, [this] { UpdateUploadEnabled(); });
    connect(Btn_Upload, &QPushButton::clicked, this, [this] {
        if (Btn_Upload->isEnabled())
            done(mrOk);
    });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Comes last because it fills the combo box and sets the upload button, both of which must
    // exist by then.
    SetTemplateType(ttProjectTemplate);
}

// Maps the template type to the kind of category used for the request and for the ID lookup; a
// type not named here counts as a project template. FillCategories makes the same three-way
// choice, so a new type must be added in both.
TTemplateCategory TFrm_TemplateUpload::CategoryKind() const
{
    switch (FTemplateType) {
    case ttSampleTemplate:
        return tcSample;
    case ttPageTemplate:
        return tcPage;
    default:
        return tcTemplate;
    }
}

void TFrm_TemplateUpload::SetTemplateType(TBrimTemplateType AType)
{
    FTemplateType = AType;
    SetTitle(MessageStrs[AType == ttSampleTemplate ? msgTemplateUploadSample : msgTemplateUploadTemplate]);
    FillCategories();
}

void TFrm_TemplateUpload::FillCategories()
{
    TTemplateManager &m = TTemplateManager::I();
    const QList<TTemplateTypeIDItem> &list = FTemplateType == ttSampleTemplate ? m.SampleCategoryList()
                                             : FTemplateType == ttPageTemplate ? m.PageFunctionList()
                                                                               : m.ProjectCategoryList();
    // Remembered by title, since clear() drops the selection and the new list may place the same
    // category at another index.
    const QString chosen = Cmb_Type->currentText();
    Cmb_Type->clear();
    for (const TTemplateTypeIDItem &c : list)
        Cmb_Type->addItem(c.TypeTitle, c.ID);
    const int again = Cmb_Type->findText(chosen);
    // If the old title is found at index 2, 2 is chosen; if it is gone, the first entry is; an
    // empty list gives -1, which keeps the upload button off.
    Cmb_Type->setCurrentIndex(again >= 0 ? again : (Cmb_Type->count() > 0 ? 0 : -1));
    UpdateUploadEnabled();
}

void TFrm_TemplateUpload::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // Without categories nothing can be uploaded: ask the service once.
    if (Cmb_Type->count() > 0 || FAskedCategories)
        return;
    // Set before the request goes out, so showing the dialog again does not send another, even if
    // the first one failed.
    FAskedCategories = true;
    // The answer can arrive after the dialog is gone; the guarded pointer is then null and the
    // callback leaves at once.
    const QPointer<TFrm_TemplateUpload> self(this);
    const TTemplateCategory kind = CategoryKind();
    TTemplateManager::I().Sync().GetCategory(
        this, kind, [self, kind](const QList<TTemplateTypeIDItem> &AList, const TCallbackInfo &AInfo) {
            if (!self || AInfo.Code != 0)
                return;
            // Stored under the kind that was asked for, not the current one, as SetTemplateType
            // may have been called in between. FillCategories then reads the list of the current
            // type, so the store must be set first.
            TTemplateFileManager &store = TTemplateManager::I().File();
            if (kind == tcSample)
                store.SetSampleCategory(AList);
            else if (kind == tcPage)
                store.SetPageCategory(AList);
            else
                store.SetTemplateCategory(AList);
            self->FillCategories();
        });
}

void TFrm_TemplateUpload::UpdateUploadEnabled()
{
    // A title of spaces only counts as empty, in line with the trimming in Options.
    Btn_Upload->setEnabled(!Edt_Title->text().trimmed().isEmpty() && Cmb_Type->currentIndex() >= 0);
}

TTemplateUploadOptions TFrm_TemplateUpload::Options() const
{
    TTemplateUploadOptions o;
    o.TemplateType = FTemplateType;
    o.Title = Edt_Title->text().trimmed();
    // The ID is looked up by the shown title. An ID of 7 becomes "7"; no selection or a negative
    // result leaves the category empty, so the caller must expect an empty text.
    const int id = Cmb_Type->currentIndex() >= 0
                       ? TTemplateManager::I().GetTemplateTypeIDByTitle(CategoryKind(), Cmb_Type->currentText())
                       : -1;
    o.ProjectCategory = id >= 0 ? QString::number(id) : QString();
    o.Description = Mem_Description->toPlainText().trimmed();
    return o;
}
