#include "pcommon/update/FormUpdate.h"

#include "libs/vxlib/kit/VxTheme.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "platform/ShellLauncher.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QPushButton *UpdateFormButton(QWidget *AParent, const QString &AName, bool ARed)
{
    auto *b = new QPushButton(AParent);
    b->setObjectName(AName);
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    if (ARed)
        VxTheme::ApplyButtonStyle(b, QStringLiteral("ButtonRedstyle"));
    return b;
}
} // namespace

TUpdateForm::TUpdateForm(QWidget *parent) : TFrm_Dialog(parent)
{
    setObjectName(QStringLiteral("UpdateForm"));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(24, 12, 24, 16);
    layout->setSpacing(10);
    lbl_Version = new QLabel(ClientArea());
    lbl_Version->setObjectName(QStringLiteral("lbl_Version"));
    lbl_Version->setWordWrap(true);
    Mem_Content = new QPlainTextEdit(ClientArea());
    Mem_Content->setObjectName(QStringLiteral("Mem_Content"));
    Mem_Content->setReadOnly(true);
    chk_AutoUpdate = new QCheckBox(ClientArea());
    chk_AutoUpdate->setObjectName(QStringLiteral("chk_AutoUpdate"));
    chk_AutoUpdate->setChecked(GetAppOption()->Update.IsCheckUpdate);
    auto *buttons = new QHBoxLayout;
    Btn_SkipThisVersion = UpdateFormButton(ClientArea(), QStringLiteral("Btn_SkipThisVersion"), false);
    Btn_GotoHomePage = UpdateFormButton(ClientArea(), QStringLiteral("Btn_GotoHomePage"), false);
    btn_UpdateNow = UpdateFormButton(ClientArea(), QStringLiteral("btn_UpdateNow"), true);
    btn_Cancel = UpdateFormButton(ClientArea(), QStringLiteral("btn_Cancel"), false);
    buttons->addWidget(chk_AutoUpdate);
    buttons->addStretch(1);
    buttons->addWidget(Btn_SkipThisVersion);
    buttons->addWidget(Btn_GotoHomePage);
    buttons->addWidget(btn_UpdateNow);
    buttons->addWidget(btn_Cancel);
    layout->addWidget(lbl_Version);
    layout->addWidget(Mem_Content, 1);
    layout->addLayout(buttons);

    connect(chk_AutoUpdate, &QCheckBox::toggled, this, [](bool AOn) {
        GetAppOption()->Update.IsCheckUpdate = AOn;
        GetAppOption()->Save();
    });
    connect(Btn_SkipThisVersion, &QPushButton::clicked, this, [this] {
        GetAppOption()->Update.NoneAlertVersion = FEntity.Version;
        GetAppOption()->Save();
        done(mrCancel);
    });
    connect(Btn_GotoHomePage, &QPushButton::clicked, this, [this] { OpenDownloadPage(); });
    connect(btn_UpdateNow, &QPushButton::clicked, this, [this] { OpenDownloadPage(); });
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetFormSize(760, 500);
}

void TUpdateForm::InitStringResource()
{
    SetTitle(MessageStrs[msgUpdate]);
    chk_AutoUpdate->setText(MessageStrs[msgUpdateStartupAlertUpdate]);
    Btn_SkipThisVersion->setText(MessageStrs[msgUpdateSkipThisVersion]);
    btn_UpdateNow->setText(MessageStrs[msgUpdateUpdateNow]);
    Btn_GotoHomePage->setText(MessageStrs[msgUpdateDownloadOnHomePage]);
    btn_Cancel->setText(MessageStrs[msgCancel]);
}

QString TUpdateForm::ReleaseNotesText(const QList<TVersionEntity> &AVersions)
{
    QString text;
    for (const TVersionEntity &v : AVersions) {
        text += QStringLiteral("Brimlake ") + v.Version + u' ' + MessageStrs[msgUpdateFormUpdate] + u'\n';
        text += MessageStrs[msgUpdateFormDate] + QChar(0xFF1A) + v.UpdateTime.toUTC().toString(QStringLiteral("MM/dd/yyyy"))
                + u'\n';
        text += u'\n';
        text += v.UpdateRecord + u'\n';
        text += QStringLiteral("\n\n");
    }
    return text;
}

void TUpdateForm::SetUpdateEntity(const TUpdateEntity &AEntity)
{
    FEntity = AEntity;
    lbl_Version->setText(FEntity.Message.isEmpty() ? QStringLiteral("Brimlake ") + FEntity.Version : FEntity.Message);
    Mem_Content->setPlainText(ReleaseNotesText(FEntity.VersionList));
    const bool hasPage = !DownloadPage().isEmpty();
    btn_UpdateNow->setEnabled(hasPage);
    Btn_GotoHomePage->setEnabled(hasPage);
}

QString TUpdateForm::DownloadPage() const
{
    const QUrl url(FEntity.DownloadWebURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString();
}

void TUpdateForm::OpenDownloadPage()
{
    const QString page = DownloadPage();
    if (page.isEmpty())
        return;
    brim::platform::OpenExternal(page);
    done(mrOk);
}
