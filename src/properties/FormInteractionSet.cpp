/*
 * Lets the user pick a trigger and a command in a dialog and writes the answer into the source
 * component's interaction entry. TInteractiveTargetComSelector::Done drives it: it looks up the
 * target, calls SetCom and then Prepare, runs the dialog and changes the entry only after OK.
 * SetCom has to come first, because it fills the event list and supplies the target whose commands
 * Prepare puts in the grid. Both lists store names under kSetRoleName, so a choice is read by name
 * and not by its caption. Confirmed commands are kept in the worker data, where Prepare looks for
 * its preselection.
 */
#include "properties/FormInteractionSet.h"
#include "resources/UUiPictures.h"

#include "components/basic/UBrimContentPanel.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/language/UMessageID.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Holds the event type in the trigger list and the command name in the command grid.
constexpr int kSetRoleName = Qt::UserRole + 1;

QString InteractionSetIconPicture(const QString &ACmdName)
{
    using namespace InteractiveCmdNames;
    if (ACmdName == PopupState) return QStringLiteral("cmd_popup");
    if (ACmdName == SwitchStack) return QStringLiteral("cmd_switch_stack");
    if (ACmdName == Hover) return QStringLiteral("cmd_hover");
    if (ACmdName == Visibility) return QStringLiteral("cmd_visibility");
    if (ACmdName == Move) return QStringLiteral("cmd_move");
    if (ACmdName == Rotate) return QStringLiteral("cmd_rotate");
    if (ACmdName == Scale) return QStringLiteral("cmd_scale");
    if (ACmdName == Resize) return QStringLiteral("cmd_resize");
    if (ACmdName == SetText) return QStringLiteral("cmd_set_text");
    if (ACmdName == SetColor) return QStringLiteral("cmd_set_color");
    if (ACmdName == SetTextColor) return QStringLiteral("cmd_set_text_color");
    if (ACmdName == Terminate) return QStringLiteral("cmd_terminate");
    if (ACmdName == Scroll) return QStringLiteral("cmd_scroll");
    // A command without a picture of its own still gets a tile.
    return QStringLiteral("cmd_other");
}

} // namespace

// Searches only AText and goes on behind each filled place, so inserted text is not scanned again.
// Places without an argument stay as they are, and surplus arguments are dropped: "%s: %s" with
// just "Click" gives "Click: %s".
QString FillInteractionText(const QString &AText, const QStringList &AArgs)
{
    QString out;
    int from = 0;
    int arg = 0;
    while (true) {
        const int at = AText.indexOf(QLatin1String("%s"), from);
        if (at < 0 || arg >= AArgs.size())
            break;
        out += AText.mid(from, at - from);
        out += AArgs[arg++];
        from = at + 2;
    }
    out += AText.mid(from);
    return out;
}

QImage TFrm_InteractionSet::CommandIcon(const QString &ACmdName)
{
    // The command's picture on a light tile, drawn at the screen's density.
    const qreal dpr = UiPictureDpr();
    // The size in pixels follows the screen: at a ratio of 1.5 the image has 48 x 48 pixels. With
    // the ratio set on the image before painting starts, the drawing below can keep using 32 x 32
    // coordinates.
    QImage img(int(32 * dpr), int(32 * dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    // A new QImage has undefined contents, so the corners outside the rounded tile have to be
    // cleared.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
    p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 5, 5);
    // A 20 wide picture starting at 6 ends at 26, which leaves 6 on each side of the 32 wide tile.
    p.drawImage(QRectF(6, 6, 20, 20), UiPicture(InteractionSetIconPicture(ACmdName), 20, QColor(0x33, 0x33, 0x33), dpr));
    return img;
}

TFrm_InteractionSet::TFrm_InteractionSet(QWidget *AParent) : TFrm_Dialog(AParent)
{
    DoCreateInitia({TDialogButtonType::BtOk}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    setWindowTitle(MessageStrs[msgSelect]);
    SetTitle(MessageStrs[msgSelect]);
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(16, 10, 16, 0);
    auto *cols = new QHBoxLayout;
    // Takes the list pointer by reference, so the call sets the member itself to the list it
    // creates.
    auto column = [&](TBrimMessageID ATitle, QListWidget *&AList, int AWidth) {
        auto *c = new QVBoxLayout;
        c->addWidget(new QLabel(MessageStrs[ATitle], ClientArea()));
        AList = new QListWidget(ClientArea());
        AList->setObjectName(QStringLiteral("listboxInvertstyle"));
        AList->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #999999; background: #FAFAFA; }"));
        AList->setFixedWidth(AWidth);
        c->addWidget(AList);
        cols->addLayout(c);
    };
    column(msgInteractionHowToTrigger, lst_Event, 150);
    column(msgInteractionWantToDo, Lst_Command, 280);
    Lst_Command->setViewMode(QListView::IconMode);
    Lst_Command->setIconSize(QSize(32, 32));
    Lst_Command->setGridSize(QSize(86, 72));
    // Icon mode lets the user drag items around by default; Static keeps the commands on their
    // grid.
    Lst_Command->setMovement(QListView::Static);
    Lst_Command->setResizeMode(QListView::Adjust);
    Lst_Command->setWordWrap(true);
    v->addLayout(cols);
    Lab_Info = new QLabel(ClientArea());
    Lab_Info->setWordWrap(true);
    Lab_Info->setTextFormat(Qt::PlainText);
    v->addWidget(Lab_Info);
    SetFormSize(490, 350);
    connect(lst_Event, &QListWidget::currentRowChanged, this, [this] { UpdateInfo(); });
    connect(Lst_Command, &QListWidget::currentRowChanged, this, [this] { UpdateInfo(); });
    // A double click ends in done as the OK button's result does, so the command is remembered in
    // the same way.
    connect(Lst_Command, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
}

TFrm_InteractionSet::~TFrm_InteractionSet() = default;

// Refills only the trigger list; the command grid is left to Prepare. The target is passed along
// because the events a source supports may depend on it. Without a source the list stays empty,
// and so does SelEventType.
void TFrm_InteractionSet::SetCom(TBrimComponent *ASourceCom, TBrimComponent *ATargetCom)
{
    FSourceCom = ASourceCom;
    FTargetCom = ATargetCom;
    lst_Event->clear();
    FEvents.Clear();
    if (!ASourceCom)
        return;
    ASourceCom->QueryInteractiveEventsSupported(FEvents, ATargetCom);
    for (int i = 0; i < FEvents.Count(); ++i) {
        auto *item = new QListWidgetItem(FEvents[i]->EventCaption, lst_Event);
        item->setData(kSetRoleName, FEvents[i]->EventType);
        item->setSizeHint(QSize(0, 30));
    }
}

QString TFrm_InteractionSet::SelEventType() const
{
    QListWidgetItem *item = lst_Event->currentItem();
    return item ? item->data(kSetRoleName).toString() : QString();
}

// Empty when no command is selected, which Done treats like a cancelled dialog.
QString TFrm_InteractionSet::SelCommandName() const
{
    QListWidgetItem *item = Lst_Command->currentItem();
    return item ? item->data(kSetRoleName).toString() : QString();
}

void TFrm_InteractionSet::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Done has already called Prepare before it runs the dialog. Filling the grid again here would
    // throw away a selection made in between.
    if (!FPrepared)
        Prepare();
}

void TFrm_InteractionSet::Prepare()
{
    // Set even when there is no target, so that showing the dialog does not try again.
    FPrepared = true;
    if (!FTargetCom)
        return;
    Lst_Command->clear();
    TBrimComponent *target = FTargetCom;
    // These are the target's own command objects, not copies, so a ToValue set below stays in them
    // after the dialog is gone.
    TInteractiveCommandList &cmds = target->InteractiveCmdsSupported();
    for (int i = 0; i < cmds.Count(); ++i) {
        TInteractiveCommand *proto = cmds[i];
        const QString name = proto->CmdName;
        using namespace InteractiveCmdNames;
        // Popup and hover are not offered when a component is its own target.
        if ((name == PopupState || name == Hover) && target == FSourceCom)
            continue;
        if (name == SetColor) {
            if (!target->HasPublishedProperty(QStringLiteral("Color")))
                continue;
            // Starts from the target's present colour, so the user changes a known value instead
            // of beginning from nothing.
            proto->SetValue(QStringLiteral("ToValue"), QVariant::fromValue<quint32>(quint32(target->GetColor())));
        } else if (name == SetTextColor) {
            if (!target->HasPublishedProperty(QStringLiteral("TextColor")))
                continue;
            proto->SetValue(QStringLiteral("ToValue"), target->GetComponentPropValue(QStringLiteral("TextColor")));
        } else if (name == SetText) {
            // Changing text needs a text component that publishes one of the two text properties,
            // does not parse its text and is not a LabelTextInput. If one condition fails, the
            // command is left out.
            auto *text = dynamic_cast<TBrimTextComponent *>(target);
            const bool hasText = target->HasPublishedProperty(QStringLiteral("Text"))
                                 || target->HasPublishedProperty(QStringLiteral("MultilineText"));
            if (!text || !hasText || text->IsParseText() || target->TypeID() == QLatin1String("LabelTextInput"))
                continue;
            proto->SetValue(QStringLiteral("ToValue"), text->Text());
        }
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(CommandIcon(name))),
                                         TInteractiveCommandFactory::GetTitle(name), Lst_Command);
        item->setData(kSetRoleName, name);
        item->setSizeHint(QSize(86, 72));
    }
    // Trigger: the one last shown for the source, else a click.
    QString ev = FSourceCom && FSourceCom->InputState().LastInteractiveRec.Event
                     ? FSourceCom->InputState().LastInteractiveRec.Event->EventType
                     : QStringLiteral("atClick");
    // Selects the first row that carries the name and tells whether there was one. An empty name,
    // as when nothing has been remembered, matches no row and leaves the selection alone.
    auto selectBy = [](QListWidget *AList, const QString &AName) {
        for (int i = 0; i < AList->count(); ++i)
            if (!AName.isEmpty() && AList->item(i)->data(kSetRoleName).toString() == AName) {
                AList->setCurrentRow(i);
                return true;
            }
        return false;
    };
    TWorkerData &worker = GetAppOption()->Worker;
    // Tries the source's last trigger, then the one remembered for the target's type, then the
    // first row.
    if (!selectBy(lst_Event, ev) && !selectBy(lst_Event, worker.InteractiveEventType.Get(target->TypeID()))
        && lst_Event->count() > 0)
        lst_Event->setCurrentRow(0);
    // The command confirmed last for a target of whatever type comes first, then the one for this
    // type. If the last was SetColor and this target publishes no Color, no row matches and the
    // type's own command is tried.
    if (!selectBy(Lst_Command, worker.InteractiveCmdName.Get(QStringLiteral("_Default_")))
        && !selectBy(Lst_Command, worker.InteractiveCmdName.Get(target->TypeID())) && Lst_Command->count() > 0)
        Lst_Command->setCurrentRow(0);
    // Needed when no row could be selected, since then no signal has updated the label.
    UpdateInfo();
}

void TFrm_InteractionSet::UpdateInfo()
{
    QListWidgetItem *ev = lst_Event->currentItem();
    QListWidgetItem *cmd = Lst_Command->currentItem();
    // Also reached while the lists are being cleared and filled, when one of them may have no
    // current row.
    if (!FTargetCom || !ev || !cmd) {
        Lab_Info->clear();
        return;
    }
    const QString text = MessageStrs[msgInteractionInputDlgInfo];
    // The Chinese and Japanese sentences may also name the target.
    QStringList args{ev->text(), cmd->text()};
    // With event "Click", target "Box" and command "Move", two places get Click and Move, and
    // three get Click, Box and Move.
    if (text.count(QLatin1String("%s")) >= 3)
        args = {ev->text(), FTargetCom->Caption(), cmd->text()};
    Lab_Info->setText(FillInteractionText(text, args));
}

// Remembers the command on OK only, once for all types and once for the target's type. This
// happens before Done asks whether the source accepts the command, so a refused one is remembered
// too.
void TFrm_InteractionSet::done(int AResult)
{
    if (AResult == mrOk && FTargetCom) {
        const QString name = SelCommandName();
        if (!name.isEmpty()) {
            TWorkerData &worker = GetAppOption()->Worker;
            worker.InteractiveCmdName.Push(QStringLiteral("_Default_"), name);
            worker.InteractiveCmdName.Push(FTargetCom->TypeID(), name);
        }
    }
    TFrm_Dialog::done(AResult);
}

// Returns false, with the entry's data as it was, when something needed is missing, the dialog is
// cancelled, the source refuses, or the wanted parameter does not exist.
bool TInteractiveTargetComSelector::Done(TBrimComponent *ASelCom, TInteractiveEntry *AEntry,
                                         TInteractiveRecord &ResultRec, const QVariant &AValue,
                                         const QString &AParamName, const QString &ANewTargetID)
{
    if (!ASelCom || !AEntry || !PageWorker || !PageWorker->RootGroup())
        return false;
    TBrimComponent *target = PageWorker->RootGroup()->GetComByID(ANewTargetID, true);
    if (!target)
        return false;
    QString eventType, cmdName;
    int result = mrCancel;
    {
        // The inner block destroys the dialog before an alert appears or the entry changes, so the
        // choices are copied out of its lists first.
        TFrm_InteractionSet dlg;
        dlg.SetCom(ASelCom, target);
        dlg.Prepare();
        result = RunDialog ? RunDialog(&dlg) : dlg.exec();
        eventType = dlg.SelEventType();
        cmdName = dlg.SelCommandName();
    }
    if (result != mrOk || cmdName.isEmpty() || eventType.isEmpty())
        return false;
    TInteractiveEntries *entries = ASelCom->EntryList();
    const int entryIndex = entries ? entries->GetIndexByItem(AEntry) : -1;
    // Observers hear of the entry before the check below, so they are told even if the target is
    // then refused. The index is -1 when the source has no entry list.
    TBrimEntryIndexChangedMessage msg(entryIndex);
    PageLockedMessages()->NotifyObservers(&msg, false);
    QString message;
    if (!ASelCom->QueryCanSetAsInteractiveTarget(AEntry, eventType, message, cmdName, target)) {
        if (!message.isEmpty())
            TAlert::Ok(message);
        return false;
    }
    TInteractiveTarget *existing = AEntry->FindTarget(eventType, target->ID());
    TInteractiveCommand *existingCmd = existing ? existing->CommandItems.FindByName(cmdName) : nullptr;
    // A content panel that already has this command under this trigger is reused instead of
    // getting it again. AddInteractiveCmd is not called here, so the result record has to be put
    // together by hand.
    if (dynamic_cast<TBrimContentPanel *>(target) && existingCmd) {
        ResultRec = TInteractiveRecord();
        ResultRec.EntryIndex = entryIndex;
        ResultRec.Event = AEntry->Data.GetEvent(eventType);
        ResultRec.Behaviour = ResultRec.Event ? ResultRec.Event->BehaviourItems.First() : nullptr;
        ResultRec.Target = existing;
        existing->SetTargetCom(target);
        ResultRec.Command = existingCmd;
    } else {
        // A copy to fall back to when the extra parameter cannot be set.
        TInteractiveData before;
        // Has to be taken before AddInteractiveCmd changes the entry.
        AEntry->Data.AssignTo(&before);
        ASelCom->AddInteractiveCmd(AEntry, eventType, ResultRec, true, cmdName, target);
        if (!AParamName.isEmpty() && !(ResultRec.Command && ResultRec.Command->Params.HasParam(AParamName))) {
            // Puts the old data back. The result record and the source's last record may still
            // point to the target and command just added, so both are cleared as well.
            before.AssignTo(&AEntry->Data);
            ResultRec = TInteractiveRecord();
            ASelCom->InputState().LastInteractiveRec.Reset();
            TAlert::Ok(QStringLiteral("TInteractiveTargetComSelector.Done - AValue miss, please check it."));
            return false;
        }
    }
    // Serves both branches: a reused command gets the new value just as an added one does.
    if (!AParamName.isEmpty() && ResultRec.Command)
        ResultRec.Command->SetValue(AParamName, AValue);
    return true;
}
