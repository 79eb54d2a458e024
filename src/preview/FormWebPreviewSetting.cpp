/*
 * Shows a list of addresses and lets the user choose one. Changes of the list or the selection end
 * in SelectionChanged, which keeps the OK button and the label under the list in step. SetIPList
 * has to come before SetIP, since SetIP can select only an address that is already listed and
 * refilling the list drops the selection.
 */
#include "preview/FormWebPreviewSetting.h"

#include "pcommon/language/UMessageID.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString WebSettingText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}
} // namespace

TFrm_WebPreviewSetting::TFrm_WebPreviewSetting(QWidget *AParent) : TFrm_Dialog(AParent)
{
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgOption]);
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    Lab_IPInfo = new QLabel(ClientArea());
    Lab_IPInfo->setObjectName(QStringLiteral("Lab_IPInfo"));
    Lab_IPInfo->setWordWrap(true);
    Lst_IPList = new QListWidget(ClientArea());
    Lst_IPList->setObjectName(QStringLiteral("Lst_IPList"));
    Lab_IP = new QLabel(ClientArea());
    Lab_IP->setObjectName(QStringLiteral("Lab_IP"));
    l->addWidget(Lab_IPInfo);
    l->addWidget(Lst_IPList, 1);
    l->addWidget(Lab_IP);
    SetFormSize(501, 292);
    connect(Lst_IPList, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // The list is still empty, so the dialog starts with OK disabled.
    SelectionChanged();
}

void TFrm_WebPreviewSetting::SetIPList(const QStringList &AList)
{
    Lst_IPList->clear();
    Lst_IPList->addItems(AList);
    Lab_IPInfo->setText(AList.size() < 2
                            ? MessageStrs[msgWebServerIPAddress]
                            : WebSettingText(msgWebServerMultipleIP, "There are multiple IP addresses on your "
                                                                     "computer, please select the appropriate one:"));
    // Called directly, since refilling the list is not sure to emit the selection signal. Nothing
    // is selected now, so OK is off even for a single address.
    SelectionChanged();
}

QString TFrm_WebPreviewSetting::IP() const
{
    // An item can be current without being selected, for example after clearSelection in SetIP, so
    // both are checked.
    if (QListWidgetItem *item = Lst_IPList->currentItem(); item && item->isSelected())
        return item->text();
    return Lst_IPList->count() > 0 ? Lst_IPList->item(0)->text() : QString();
}

void TFrm_WebPreviewSetting::SetIP(const QString &AValue)
{
    const QList<QListWidgetItem *> found = Lst_IPList->findItems(AValue, Qt::MatchExactly);
    if (!found.isEmpty())
        Lst_IPList->setCurrentItem(found.first());
    else
        Lst_IPList->clearSelection();
    SelectionChanged();
}

bool TFrm_WebPreviewSetting::CanAcceptReturn() const { return !Lst_IPList->selectedItems().isEmpty(); }

void TFrm_WebPreviewSetting::SelectionChanged()
{
    const QList<QListWidgetItem *> selected = Lst_IPList->selectedItems();
    // The label repeats the choice when there are at least two addresses; with one it stays empty.
    Lab_IP->setText(Lst_IPList->count() > 1 && !selected.isEmpty() ? selected.first()->text() : QString());
    if (ButtonOK())
        ButtonOK()->setEnabled(!selected.isEmpty());
}
