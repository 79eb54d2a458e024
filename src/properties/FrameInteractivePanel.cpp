/*
 * Edits the interaction data of one component entry through linked lists for events, the chosen
 * event's targets and the chosen target's commands, with a parameter editor below them. Update
 * fills the event rows, then ShowTargets, ShowCommands and OpenEditor run as a chain, and a click
 * enters that chain at its own level. Rows hold raw pointers into the entry's data, so removing or
 * reordering data is followed by a refill. FListboxCheckChangeAllowed is off while code fills the
 * lists, which keeps their signals from counting as user edits. An edit takes a Snapshot, changes
 * the data and passes the snapshot to RecordUndo, in that order.
 */
#include "properties/FrameInteractivePanel.h"

#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimPopupPanel.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/basic/UbrimComExtsTimer.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "properties/UInteractiveCmdFrames.h"
#include "properties/UInteractiveComSelector.h"
#include "talvik/TalvikLogger.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace {

// Event rows are the exception: under this role they hold the event type as text, which
// EventRecoOf looks up.
constexpr int kPanelRoleObject = Qt::UserRole + 1; // target or command pointer
// ShowCommands and CommandClicked write this role on the current target row, and TargetClicked
// reads it to return to the same command.
constexpr int kPanelRoleRemembered = Qt::UserRole + 2; // a target item's last command

// A null item gives null, and so does a role that was not set, because an empty QVariant converts
// to 0. The cast is unchecked, so T must be the type that was stored in that list.
template <typename T> T *PanelItemPtr(const QListWidgetItem *AItem, int ARole = kPanelRoleObject)
{
    return AItem ? reinterpret_cast<T *>(AItem->data(ARole).value<quintptr>()) : nullptr;
}

// The pointer travels as quintptr, and PanelItemPtr has to read it back as exactly that type.
QVariant PanelPtr(const void *AValue)
{
    return QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(AValue));
}

// AParent may be null: the toolbar helper in the constructor gives the button its parent later.
// With ClickFocus a click moves the keyboard focus to the button, while tabbing passes it by.
QToolButton *PanelButton(QWidget *AParent, const QString &AText, bool ACheckable)
{
    auto *b = new QToolButton(AParent);
    b->setText(AText);
    b->setCheckable(ACheckable);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setFixedHeight(20);
    return b;
}

} // namespace

// ---------------------------------------------------------------- list box

TInteractiveListBox::TInteractiveListBox(QWidget *AParent) : QListWidget(AParent)
{
    setObjectName(QStringLiteral("listboxInvertstyle"));
    // Without tracking, Qt sends move events only while a button is held, and OnHoverMove would
    // get nothing.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Remembers the pressed row as a possible drag source. FDragRow becomes -1 when dragging is off,
// no row was hit or another button was used, and that value blocks a drag in mouseMoveEvent.
void TInteractiveListBox::mousePressEvent(QMouseEvent *AEvent)
{
    QListWidget::mousePressEvent(AEvent);
    QListWidgetItem *item = itemAt(AEvent->position().toPoint());
    FDragRow = AllowItemDrag && item && AEvent->button() == Qt::LeftButton ? row(item) : -1;
    FPressPos = AEvent->position().toPoint();
    FDragging = false;
}

// Turns a press into a drag once the pointer has gone far enough, counted as horizontal plus
// vertical distance. With a start distance of 10, a move of 6 right and 4 down is enough. Once
// set, the drag lasts until release, even if the pointer comes back.
void TInteractiveListBox::mouseMoveEvent(QMouseEvent *AEvent)
{
    if (FDragRow >= 0 && (AEvent->buttons() & Qt::LeftButton)
        && (AEvent->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance())
        FDragging = true;
    // Hover is reported only with the left button up, so a drag does not mark components on its
    // way.
    if (OnHoverMove && !(AEvent->buttons() & Qt::LeftButton))
        OnHoverMove(AEvent->position().toPoint());
    // The base class would move the selection along with the pointer, so it gets no moves during a
    // drag.
    if (!FDragging)
        QListWidget::mouseMoveEvent(AEvent);
}

// Ends a drag by reporting source and target row, and otherwise leaves the release to the base
// class. A finished drag skips the base class, so it does not count as an item click as well.
void TInteractiveListBox::mouseReleaseEvent(QMouseEvent *AEvent)
{
    // Both values are copied and the members reset before the callback, because OnItemDropped
    // refills this list.
    const int from = FDragRow;
    const bool dragging = FDragging;
    FDragRow = -1;
    FDragging = false;
    if (dragging) {
        // Dropping outside the list or on the item itself changes nothing.
        QListWidgetItem *target = itemAt(AEvent->position().toPoint());
        const int to = target ? row(target) : -1;
        if (to >= 0 && to != from && OnItemDropped)
            OnItemDropped(from, to);
        return;
    }
    QListWidget::mouseReleaseEvent(AEvent);
}

// The point (-1, -1) lies outside the rows, so HoverTarget finds no item there and removes the
// mark from the hovered component.
void TInteractiveListBox::leaveEvent(QEvent *AEvent)
{
    if (OnHoverMove)
        OnHoverMove(QPoint(-1, -1));
    QListWidget::leaveEvent(AEvent);
}

// Hiding the list ends the hover in the same way as leaving it, so no component stays marked by a
// list that cannot be seen.
void TInteractiveListBox::hideEvent(QHideEvent *AEvent)
{
    if (OnHoverMove)
        OnHoverMove(QPoint(-1, -1));
    QListWidget::hideEvent(AEvent);
}

// ---------------------------------------------------------------- panel

TFrame_InteractivePanel::TFrame_InteractivePanel(QWidget *AParent) : QWidget(AParent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Appends a title bar to the content layout. The buttons arrive without a parent and are
    // adopted by the bar here, which then owns them.
    auto toolbar = [&](QLabel *&ALabel, const QList<QToolButton *> &AButtons) {
        auto *bar = new QWidget(content);
        bar->setFixedHeight(20);
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(0xFFE5E5E5));
        bar->setPalette(pal);
        auto *h = new QHBoxLayout(bar);
        h->setContentsMargins(6, 0, 2, 0);
        h->setSpacing(1);
        ALabel = new QLabel(bar);
        h->addWidget(ALabel);
        h->addStretch(1);
        for (QToolButton *b : AButtons) {
            b->setParent(bar);
            h->addWidget(b);
        }
        v->addWidget(bar);
    };
    auto list = [&](int AHeight, bool ADrag) {
        auto *l = new TInteractiveListBox(content);
        l->setFixedHeight(AHeight);
        l->AllowItemDrag = ADrag;
        v->addWidget(l);
        return l;
    };

    // Both helpers append to the same layout, so the order of these calls is the order on screen.
    toolbar(Lab_Events, {});
    Lst_Events = list(80, false);
    Btn_Add_Target = PanelButton(nullptr, QStringLiteral("+"), false);
    Btn_Target_Menu = PanelButton(nullptr, QStringLiteral("\u25BE"), false);
    Btn_TargetParallel = PanelButton(nullptr, QStringLiteral("\u2225"), true);
    toolbar(Lab_Targets, {Btn_Add_Target, Btn_Target_Menu, Btn_TargetParallel});
    Lst_Targets = list(114, true);
    Btn_Add_Cmd = PanelButton(nullptr, QStringLiteral("+"), false);
    Btn_Cmd_Menu = PanelButton(nullptr, QStringLiteral("\u25BE"), false);
    Btn_Cmd_Parallel = PanelButton(nullptr, QStringLiteral("\u2225"), true);
    Btn_AutoRecovery = PanelButton(nullptr, QStringLiteral("\u21BA"), true);
    toolbar(Lab_Comands, {Btn_Add_Cmd, Btn_Cmd_Menu, Btn_Cmd_Parallel, Btn_AutoRecovery});
    Lst_Commands = list(114, true);
    Lay_TargetParams = new QWidget(content);
    (new QVBoxLayout(Lay_TargetParams))->setContentsMargins(0, 0, 0, 0);
    // Height while no editor is open. FreeEditor returns to it, and OpenEditor replaces it with
    // the height of the frame.
    Lay_TargetParams->setFixedHeight(10);
    v->addWidget(Lay_TargetParams);
    v->addStretch(1);

    Pop_Target_Drop = new QMenu(this);
    // FCurrentTarget is read when the action fires, not when the menu is built, so one action
    // serves whichever target is current then.
    Mu_DeleteTarget = Pop_Target_Drop->addAction(QString(), this, [this] { DeleteTarget(FCurrentTarget); });
    Mu_DeleteAllTargets = Pop_Target_Drop->addAction(QString(), this, [this] { DeleteAllTargets(); });
    Pop_Cmd_Drop = new QMenu(this);
    Mu_DeleteCmd = Pop_Cmd_Drop->addAction(QString(), this, [this] { DeleteCommand(SelectedCommand()); });
    Mu_DeleteAllCmds = Pop_Cmd_Drop->addAction(QString(), this, [this] { DeleteAllCommands(); });
    Pop_CmdItems = new QMenu(this);
    Lst_Targets->setContextMenuPolicy(Qt::CustomContextMenu);
    Lst_Commands->setContextMenuPolicy(Qt::CustomContextMenu);
    // The temporary menu borrows an action owned by Pop_Target_Drop. Adding an action to a second
    // menu does not transfer ownership, so the action survives when m goes out of scope.
    connect(Lst_Targets, &QWidget::customContextMenuRequested, this, [this](QPoint APos) {
        QMenu m;
        m.addAction(Mu_DeleteTarget);
        m.exec(Lst_Targets->viewport()->mapToGlobal(APos));
    });
    connect(Lst_Commands, &QWidget::customContextMenuRequested, this, [this](QPoint APos) {
        QMenu m;
        m.addAction(Mu_DeleteCmd);
        m.exec(Lst_Commands->viewport()->mapToGlobal(APos));
    });

    // Covers the panel while Update rebuilds the lists.
    FMask = new QWidget(this);
    FMask->hide();

    // Events and targets react to a click, so setting their current row from code starts nothing.
    // The command list reacts to each row change, including those made by code, which is why
    // CommandClicked depends on the flag.
    connect(Lst_Events, &QListWidget::itemClicked, this, [this] { EventClicked(); });
    connect(Lst_Targets, &QListWidget::itemClicked, this, [this] { TargetClicked(); });
    connect(Lst_Commands, &QListWidget::currentRowChanged, this, [this] { CommandClicked(); });
    // itemChanged is also sent for role data, for example when CommandClicked stores the
    // remembered command. ItemChecked drops such signals because the check state still equals the
    // stored flag.
    for (QListWidget *l : {static_cast<QListWidget *>(Lst_Events), static_cast<QListWidget *>(Lst_Targets),
                           static_cast<QListWidget *>(Lst_Commands)})
        connect(l, &QListWidget::itemChanged, this, [this](QListWidgetItem *AItem) { ItemChecked(AItem); });
    Lst_Targets->OnItemDropped = [this](int AFrom, int ATo) { TargetsDropped(AFrom, ATo); };
    Lst_Commands->OnItemDropped = [this](int AFrom, int ATo) { CommandsDropped(AFrom, ATo); };
    Lst_Targets->OnHoverMove = [this](QPoint APos) { HoverTarget(APos); };

    connect(Btn_Add_Target, &QToolButton::clicked, this, [this] { PopupTargetSelector(); });
    connect(Btn_Target_Menu, &QToolButton::clicked, this, [this] {
        Pop_Target_Drop->popup(Btn_Target_Menu->mapToGlobal(QPoint(0, Btn_Target_Menu->height())));
    });
    connect(Btn_Cmd_Menu, &QToolButton::clicked, this, [this] {
        Pop_Cmd_Drop->popup(Btn_Cmd_Menu->mapToGlobal(QPoint(0, Btn_Cmd_Menu->height())));
    });
    connect(Btn_Add_Cmd, &QToolButton::clicked, this, [this] { PopupAddCommandMenu(); });
    // The clicked signal comes from the user, whereas setChecked emits only toggled. ShowTargets,
    // ShowCommands and Toggle itself can therefore set these buttons without running Toggle again.
    for (QToolButton *b : {Btn_TargetParallel, Btn_Cmd_Parallel, Btn_AutoRecovery})
        connect(b, &QToolButton::clicked, this, [this, b] { Toggle(b); });

    // WidgetShortcut ties Delete to the list that has the focus. With a wider context the two
    // Delete actions of this panel would be ambiguous.
    auto *delKeyTargets = new QAction(Lst_Targets);
    delKeyTargets->setShortcut(QKeySequence::Delete);
    delKeyTargets->setShortcutContext(Qt::WidgetShortcut);
    Lst_Targets->addAction(delKeyTargets);
    connect(delKeyTargets, &QAction::triggered, this, [this] {
        if (QListWidgetItem *item = Lst_Targets->currentItem())
            DeleteTarget(PanelItemPtr<TInteractiveTarget>(item));
    });
    auto *delKeyCmds = new QAction(Lst_Commands);
    delKeyCmds->setShortcut(QKeySequence::Delete);
    delKeyCmds->setShortcutContext(Qt::WidgetShortcut);
    Lst_Commands->addAction(delKeyCmds);
    connect(delKeyCmds, &QAction::triggered, this, [this] {
        if (Lst_Commands->currentItem())
            DeleteCommand(SelectedCommand());
    });

    ApplyTexts();
    // Has to come after all widgets, menus and actions exist, because Clear empties the lists and
    // ends in UpdateMenuState, which uses them.
    Clear();
}

TFrame_InteractivePanel::~TFrame_InteractivePanel()
{
    // The lists are hidden after this body, while the panel is no panel any more.
    Lst_Targets->OnHoverMove = nullptr;
    // The hover mark lives in the component, which can outlast the panel, so it is taken back
    // here.
    if (FHoveredCom)
        FHoveredCom->SetIsHovered(false);
    FreeEditor();
    // The handler captures this panel, so the worker must not keep it after the panel is gone.
    if (FPageWorker)
        FPageWorker->OnComInteractiveDataChanged = nullptr;
}

// Copies the texts as they are at the time of the call, so a changed text shows up only after
// another call. The row text for the component itself comes from ShowTargets and changes when the
// targets are refilled.
void TFrame_InteractivePanel::ApplyTexts()
{
    Lab_Events->setText(MessageStrs[msgTrigger]);
    Lab_Targets->setText(MessageStrs[msgTarget]);
    Lab_Comands->setText(MessageStrs[msgCommand]);
    Btn_Add_Target->setToolTip(MessageStrs[msgInteractionAddTarget]);
    Btn_Add_Cmd->setToolTip(MessageStrs[msgInteractionAddCommand]);
    Btn_Cmd_Parallel->setToolTip(MessageStrs[msgInteractionWorkerParallel]);
    Btn_TargetParallel->setToolTip(MessageStrs[msgInteractionWorkerParallel]);
    Btn_AutoRecovery->setToolTip(MessageStrs[msgInteractionAutoRecovery]);
    Mu_DeleteCmd->setText(MessageStrs[msgInteractionDeleteCommand]);
    Mu_DeleteAllCmds->setText(MessageStrs[msgInteractionDeleteAllCommand]);
    Mu_DeleteTarget->setText(MessageStrs[msgInteractionDeleteTarget]);
    Mu_DeleteAllTargets->setText(MessageStrs[msgInteractionDeleteAllTarget]);
}

void TFrame_InteractivePanel::SetPageWorker(TBrimPageWorker *AWorker)
{
    // The worker has one handler slot for this event. The old worker is released first, or it
    // would go on reloading a panel that now belongs to another worker.
    if (FPageWorker && FPageWorker != AWorker)
        FPageWorker->OnComInteractiveDataChanged = nullptr;
    FPageWorker = AWorker;
    // Undo and redo replace the interaction data: the lists must never keep
    // the freed items, so they are read again.
    if (FPageWorker)
        FPageWorker->OnComInteractiveDataChanged = [this] { Reload(); };
}

// Returns a reference into the component's own input state, so a write here outlives Clear and the
// panel. FCurrentCom must be set: there is no null check.
TInteractiveRecord &TFrame_InteractivePanel::LastRec() const
{
    return FCurrentCom->InputState().LastInteractiveRec;
}

// Finds the entry by index on every call instead of keeping a pointer, so a replaced or shortened
// entry list is noticed. With two entries, index 2 gives null, as does a negative index or no
// component.
TInteractiveEntry *TFrame_InteractivePanel::CurrentEntry() const
{
    if (!FCurrentCom || FSelEntryIndex < 0)
        return nullptr;
    TInteractiveEntries *entries = FCurrentCom->EntryList();
    if (!entries || FSelEntryIndex >= entries->Count())
        return nullptr;
    return entries->Items[FSelEntryIndex];
}

// Goes from a row to its event description by the event type stored in the row. Without an item
// the result is null.
TEventReco *TFrame_InteractivePanel::EventRecoOf(QListWidgetItem *AItem) const
{
    return AItem ? FEventRecos.FindByType(AItem->data(kPanelRoleObject).toString()) : nullptr;
}

// Combines the current row with the current entry and asks the data again each time. Null means no
// entry, no selected row or no event of that type, and callers have to test for it.
TInteractiveEvent *TFrame_InteractivePanel::SelectedEvent() const
{
    TInteractiveEntry *entry = CurrentEntry();
    TEventReco *reco = EventRecoOf(Lst_Events->currentItem());
    return entry && reco ? entry->Data.GetEvent(reco->EventType) : nullptr;
}

// The pointer comes straight from the row and is good only while the list matches the data.
// Callers read it before they refill the list.
TInteractiveCommand *TFrame_InteractivePanel::SelectedCommand() const
{
    return PanelItemPtr<TInteractiveCommand>(Lst_Commands->currentItem());
}

// Copies the entry's data as it is now, so it must run before a change. Without an entry it
// returns null, which RecordUndo treats as nothing to record.
std::unique_ptr<TInteractiveData> TFrame_InteractivePanel::Snapshot() const
{
    TInteractiveEntry *entry = CurrentEntry();
    if (!entry)
        return nullptr;
    auto data = std::make_unique<TInteractiveData>();
    entry->Data.AssignTo(data.get());
    return data;
}

void TFrame_InteractivePanel::MarkModified()
{
    if (FPageWorker && FPageWorker->CurrentPage())
        FPageWorker->CurrentPage()->SetIsModified(true);
}

// Call this after the change: the command is built from the snapshot as the old state and the live
// entry as the new one. The snapshot belongs to this method and is freed when it returns.
void TFrame_InteractivePanel::RecordUndo(std::unique_ptr<TInteractiveData> ASnapshot)
{
    // Without a before-picture there is nothing to go back to: a step with
    // empty old data would wipe the entry on undo.
    TInteractiveEntry *entry = CurrentEntry();
    if (!ASnapshot || !entry || !FPageWorker || !FPageWorker->UndoManager())
        return;
    MarkModified();
    auto *cmd = new TInteractiveCmd(FCurrentCom, ASnapshot.get(), entry);
    // The command is deleted here only when AddCommand throws; after a normal return it is left to
    // the undo manager.
    try {
        FPageWorker->UndoManager()->AddCommand(cmd);
    } catch (...) {
        delete cmd; // no page to record on
    }
}

// Empties the panel but leaves FSelEntryIndex and the component's last record alone. It ends by
// switching the flag on rather than restoring it, so a caller that goes on filling lists must
// switch it off again, as Update does.
void TFrame_InteractivePanel::Clear()
{
    FListboxCheckChangeAllowed = false;
    // The editor works on a command of the current data, so it goes before the lists and the
    // pointers.
    FreeEditor();
    Lst_Events->clear();
    Lst_Targets->clear();
    Lst_Commands->clear();
    FEventRecos.Clear();
    FCurrentTarget = nullptr;
    FCurrentCom = nullptr;
    FListboxCheckChangeAllowed = true;
    UpdateMenuState();
}

void TFrame_InteractivePanel::Reload()
{
    if (!FCurrentCom)
        return;
    // Component and record are copied first, because Update calls Clear, which sets FCurrentCom to
    // null.
    TBrimComponent *com = FCurrentCom;
    TInteractiveRecord rec = com->InputState().LastInteractiveRec;
    // The entry shown in the panel wins over the recorded one: with record 0 and panel 1, entry 1
    // is reloaded.
    if (rec.EntryIndex != FSelEntryIndex)
        rec.EntryIndex = FSelEntryIndex;
    Update(com, rec, true);
}

// Rebuilds the whole panel for a component and a wanted position. ARec is taken by value, so
// resetting the component's own record below does not change the request, even if the caller
// passed that very record. IsClearAll allows a return to the component's last position when ARec
// names no event.
void TFrame_InteractivePanel::Update(TBrimComponent *ACurrentCom, TInteractiveRecord ARec, bool IsClearAll)
{
    FMask->setGeometry(rect());
    FMask->show();
    FMask->raise();
    if (FHoveredCom)
        FHoveredCom->SetIsHovered(false);
    FHoveredCom = nullptr;
    // Must come before the two assignments below, since Clear sets FCurrentCom to null.
    // CurrentEntry needs both of them, so the entry is read last.
    Clear();
    FSelEntryIndex = ARec.EntryIndex;
    FCurrentCom = ACurrentCom;
    // Provisional: UpdateMenuState at the end of this method sets the final state from more
    // conditions.
    Btn_Add_Target->setEnabled(ACurrentCom != nullptr);
    TInteractiveEntry *entry = CurrentEntry();
    // Invisible components list no events here, with the timer as the exception. For the others
    // the lists stay empty.
    const bool hasTriggers =
        ACurrentCom && entry && (!dynamic_cast<TBrimInvisualInteractiveCom *>(ACurrentCom) || dynamic_cast<TBrimTimer *>(ACurrentCom));
    if (hasTriggers) {
        // Clear has just switched the flag on, so it is switched off again before the rows are
        // added.
        FListboxCheckChangeAllowed = false;
        TInteractiveRecord &last = LastRec();
        // The last record points into the data of its own entry. When that was entry 0 and entry 1
        // is now shown, those pointers mean nothing here and are dropped.
        if (FSelEntryIndex == -1 || FSelEntryIndex != last.EntryIndex) {
            last.Reset();
            last.EntryIndex = FSelEntryIndex;
        }
        ACurrentCom->QueryInteractiveEventsSupported(FEventRecos, nullptr);
        for (int i = 0; i < FEventRecos.Count(); ++i) {
            TEventReco *reco = FEventRecos[i];
            auto *item = new QListWidgetItem(reco->EventCaption);
            item->setData(kPanelRoleObject, reco->EventType);
            TInteractiveEvent *ev = entry->Data.GetEvent(reco->EventType);
            // An event without behaviours has nothing to show. Its row lacks the enabled and
            // selectable flags and appears unchecked, even if the event's own IsChecked is true.
            const bool live = ev && ev->BehaviourItems.Count() > 0;
            item->setFlags(live ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                : Qt::ItemIsUserCheckable);
            item->setCheckState(live && ev->IsChecked ? Qt::Checked : Qt::Unchecked);
            Lst_Events->addItem(item);
        }
        // A record whose event is not in this entry any more is no position.
        if (ARec.Event && entry->Data.EventItems.IndexOf(ARec.Event) < 0)
            ARec = TInteractiveRecord{FSelEntryIndex};
        // The position is chosen in steps: the caller's event, then with IsClearAll the
        // component's last event, then the first checked row. If rows one and two are unchecked
        // and row three is checked, the third is taken. If nothing fits, no row is selected and
        // the other lists stay empty.
        TInteractiveRecord rec;
        if (ARec.Event) {
            rec = ARec;
        } else {
            rec = IsClearAll ? last : TInteractiveRecord{FSelEntryIndex};
            if (rec.Event && entry->Data.EventItems.IndexOf(rec.Event) < 0)
                rec = TInteractiveRecord{FSelEntryIndex};
            if (!rec.Event)
                for (int i = 0; i < Lst_Events->count(); ++i)
                    if (Lst_Events->item(i)->checkState() == Qt::Checked) {
                        // A row was checked above only if its event exists and has behaviours, so
                        // this lookup finds the event again.
                        rec.Event = entry->Data.GetEvent(EventRecoOf(Lst_Events->item(i))->EventType);
                        break;
                    }
        }
        int found = -1;
        if (rec.Event) {
            for (int i = 0; i < Lst_Events->count(); ++i)
                if (EventRecoOf(Lst_Events->item(i))->EventType == rec.Event->EventType) {
                    found = i;
                    break;
                }
            if (found >= 0) {
                // The row must be current before ShowTargets runs, because ShowTargets stores the
                // shown target in the description of the current event row.
                Lst_Events->setCurrentRow(found);
                Lst_Events->item(found)->setCheckState(rec.Event->IsChecked ? Qt::Checked : Qt::Unchecked);
                ShowTargets(rec.Event, rec.Target, rec.Command);
                // Records what is really shown, not what was asked for, since ShowTargets and
                // ShowCommands may have fallen back to another target or command.
                rec.EntryIndex = FSelEntryIndex;
                rec.Target = FCurrentTarget;
                rec.Command = SelectedCommand();
                rec.Behaviour = rec.Event->BehaviourItems.First();
                last = rec;
            }
        }
        if (found < 0)
            Lst_Events->setCurrentRow(-1);
        FListboxCheckChangeAllowed = true;
    }
    UpdateMenuState();
    FMask->hide();
}

// Fills the target list from the event's first behaviour and passes ACmd on to ShowCommands. The
// flag is restored rather than switched on, because Update calls this with the flag off and
// EventClicked with it on.
void TFrame_InteractivePanel::ShowTargets(TInteractiveEvent *AEvent, TInteractiveTarget *ATarget,
                                          TInteractiveCommand *ACmd)
{
    const bool allowed = FListboxCheckChangeAllowed;
    FListboxCheckChangeAllowed = false;
    Lst_Targets->clear();
    Lst_Commands->clear();
    FreeEditor();
    FCurrentTarget = nullptr;
    TInteractiveBehaviour *b = AEvent ? AEvent->BehaviourItems.First() : nullptr;
    if (!b) {
        // An event without a behaviour cannot do anything, so its check is cleared in the data
        // too, without an undo step.
        if (AEvent)
            AEvent->IsChecked = false;
        FListboxCheckChangeAllowed = allowed;
        return;
    }
    Btn_TargetParallel->setChecked(b->ExecMode == emParallel);
    TBrimGroup *root = FPageWorker ? FPageWorker->RootGroup() : nullptr;
    for (int i = 0; i < b->TargetItems.Count(); ++i) {
        TInteractiveTarget *t = b->TargetItems[i];
        QString text;
        // The data holds just the target's ID, so the component is looked up again on each fill.
        // An ID that is not found leaves an empty caption and a null component, and
        // UpdateMenuState then disables adding commands.
        if (t->TargetID == FCurrentCom->ID()) {
            text = MessageStrs[msgSelf];
            t->SetTargetCom(FCurrentCom);
        } else {
            TBrimComponent *com = root ? root->GetComByID(t->TargetID, true) : nullptr;
            t->SetTargetCom(com);
            text = com ? com->Caption() : QString();
        }
        auto *item = new QListWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(t->IsChecked ? Qt::Checked : Qt::Unchecked);
        item->setData(kPanelRoleObject, PanelPtr(t));
        Lst_Targets->addItem(item);
    }
    // No wanted target means the first one, or -1 for an empty list. A wanted target that is not
    // in this behaviour gives a negative index, and then no target is current and the command list
    // stays empty.
    int index = ATarget ? b->TargetItems.IndexOf(ATarget) : (b->TargetItems.Count() > 0 ? 0 : -1);
    TInteractiveTarget *target = index >= 0 ? b->TargetItems[index] : nullptr;
    // Lets EventClicked come back to this target when the user returns to the event.
    if (TEventReco *reco = EventRecoOf(Lst_Events->currentItem()))
        reco->LastTarget = target;
    Lst_Targets->setCurrentRow(index);
    // Must be set before ShowCommands, because OpenEditor resolves the component and fills the
    // frame from FCurrentTarget.
    FCurrentTarget = target;
    if (target)
        ShowCommands(target, ACmd);
    FListboxCheckChangeAllowed = allowed;
}

// Fills the command list for one target and opens the editor for the chosen command. The flag is
// saved and restored as in ShowTargets, so the call can be nested.
void TFrame_InteractivePanel::ShowCommands(TInteractiveTarget *ATarget, TInteractiveCommand *ACmd)
{
    const bool allowed = FListboxCheckChangeAllowed;
    FListboxCheckChangeAllowed = false;
    Lst_Commands->clear();
    FreeEditor();
    if (!FCurrentCom || !ATarget) {
        FListboxCheckChangeAllowed = allowed;
        return;
    }
    Btn_Cmd_Parallel->setChecked(ATarget->ExecMode == emParallel);
    Btn_AutoRecovery->setChecked(ATarget->IsAutoRecovery);
    for (int i = 0; i < ATarget->CommandItems.Count(); ++i) {
        TInteractiveCommand *c = ATarget->CommandItems[i];
        auto *item = new QListWidgetItem(TInteractiveCommandFactory::GetTitle(c->CmdName));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(c->IsChecked ? Qt::Checked : Qt::Unchecked);
        item->setData(kPanelRoleObject, PanelPtr(c));
        Lst_Commands->addItem(item);
    }
    // Unlike in ShowTargets, an unknown command falls back to the first one. A remembered pointer
    // to a deleted command is therefore just looked up and not followed; -1 remains only for a
    // target without commands.
    int index = ACmd ? ATarget->CommandItems.IndexOf(ACmd) : -1;
    if (index < 0 && ATarget->CommandItems.Count() > 0)
        index = 0;
    TInteractiveCommand *cmd = index >= 0 ? ATarget->CommandItems[index] : nullptr;
    if (TEventReco *reco = EventRecoOf(Lst_Events->currentItem()))
        reco->LastCommand = cmd;
    if (QListWidgetItem *t = Lst_Targets->currentItem())
        t->setData(kPanelRoleRemembered, PanelPtr(cmd));
    // This sends currentRowChanged, but the flag is off, so CommandClicked returns early and the
    // editor is opened once, by the call below.
    Lst_Commands->setCurrentRow(index);
    if (cmd)
        OpenEditor(cmd);
    Btn_AutoRecovery->setEnabled(cmd && cmd->CmdName != InteractiveCmdNames::Terminate);
    FListboxCheckChangeAllowed = allowed;
}

void TFrame_InteractivePanel::FreeEditor()
{
    if (FParamPanel) {
        // The manager detaches the command's handlers as it goes.
        delete FParamPanel;
        FParamPanel = nullptr;
    }
    // A before-picture taken for a value change that was not completed is dropped together with
    // its editor.
    FCommandValueChangeBeforeInteractiveData.reset();
    if (Lay_TargetParams)
        Lay_TargetParams->setFixedHeight(10);
}

// Replaces the parameter editor with the frame that belongs to the command's name. The old editor
// is removed first, so the area keeps its small height when there is no component, no command or
// no frame.
void TFrame_InteractivePanel::OpenEditor(TInteractiveCommand *ACmd)
{
    FreeEditor();
    if (!FCurrentCom || !ACmd)
        return;
    TFrame_CmdBase *frame =
        CreateInteractiveCmdFrame(TInteractiveCommandFactory::GetFrameClass(ACmd->CmdName), Lay_TargetParams);
    if (!frame)
        return; // "Terminate" has no parameters
    // Stored before the frame is filled, so FreeEditor can remove it even if the filling throws.
    FParamPanel = frame;
    try {
        Lay_TargetParams->layout()->addWidget(frame);
        if (FCurrentTarget) {
            TBrimGroup *root = FPageWorker ? FPageWorker->RootGroup() : nullptr;
            // The component's own ID is answered directly, and other IDs are searched from the
            // root group. The result may be null and is handed to both the target and the command.
            TBrimComponent *com = FCurrentTarget->TargetID == FCurrentCom->ID()
                                      ? FCurrentCom.data()
                                      : (root ? root->GetComByID(FCurrentTarget->TargetID, true) : nullptr);
            FCurrentTarget->SetTargetCom(com);
            ACmd->TargetCom = com;
        }
        // Changes are off and the handlers not yet attached while the frame receives its values,
        // so filling it does not record an undo step.
        frame->SetIsChangeAllow(false);
        frame->SetCommandValue(FCurrentTarget, ACmd);
        // The two handlers work as a pair: the first copies the data before a value changes, the
        // second records that copy afterwards. If no copy was taken, RecordUndo gets null and does
        // nothing.
        frame->SetOnCommandValueChangeBefore([this](QObject *) { FCommandValueChangeBeforeInteractiveData = Snapshot(); });
        frame->SetOnCommandValueChange([this](QObject *) {
            RecordUndo(std::move(FCommandValueChangeBeforeInteractiveData));
            FCommandValueChangeBeforeInteractiveData.reset();
        });
        frame->SetIsChangeAllow(true);
    } catch (...) {
        // A frame that cannot show its command stays as far as it was built.
    }
    Lay_TargetParams->setFixedHeight(frame->height());
    frame->show();
}

// Shows the targets of the clicked event, reopening the target and command last used under it. The
// record is written afterwards, because ShowTargets decides which target and command are really
// current.
void TFrame_InteractivePanel::EventClicked()
{
    if (!FListboxCheckChangeAllowed || Lst_Events->count() == 0 || !FCurrentCom)
        return;
    TInteractiveEvent *ev = SelectedEvent();
    TEventReco *reco = EventRecoOf(Lst_Events->currentItem());
    if (ev && reco)
        ShowTargets(ev, reco->LastTarget, reco->LastCommand);
    LastRec().Event = ev;
    LastRec().Target = FCurrentTarget;
    LastRec().Command = SelectedCommand();
    UpdateMenuState();
}

void TFrame_InteractivePanel::TargetClicked()
{
    QListWidgetItem *item = Lst_Targets->currentItem();
    if (!item || !FListboxCheckChangeAllowed || !FCurrentCom)
        return;
    // Set before ShowCommands, whose editor reads it. A target row not shown before has no
    // remembered command, so ShowCommands gets null and takes the first.
    FCurrentTarget = PanelItemPtr<TInteractiveTarget>(item);
    ShowCommands(FCurrentTarget, PanelItemPtr<TInteractiveCommand>(item, kPanelRoleRemembered));
    LastRec().Target = FCurrentTarget;
    LastRec().Command = SelectedCommand();
    if (TEventReco *reco = EventRecoOf(Lst_Events->currentItem()))
        reco->LastTarget = FCurrentTarget;
    UpdateMenuState();
}

// Runs on each change of the current command row, whatever caused it. When no row is left, the
// command is null and only the auto-recovery button is updated.
void TFrame_InteractivePanel::CommandClicked()
{
    TInteractiveCommand *cmd = SelectedCommand();
    if (!FListboxCheckChangeAllowed || !FCurrentCom)
        return;
    if (cmd) {
        OpenEditor(cmd);
        LastRec().Command = cmd;
        if (TEventReco *reco = EventRecoOf(Lst_Events->currentItem()))
            reco->LastCommand = cmd;
        // Kept per target row, so switching between two targets brings back the command last
        // opened for each.
        if (QListWidgetItem *t = Lst_Targets->currentItem())
            t->setData(kPanelRoleRemembered, PanelPtr(cmd));
    }
    Btn_AutoRecovery->setEnabled(cmd && cmd->CmdName != InteractiveCmdNames::Terminate);
}

// Writes a changed checkbox into the data as one undo step. The list that owns the row decides
// which object's IsChecked is meant, and the code below it is the same for all three lists.
void TFrame_InteractivePanel::ItemChecked(QListWidgetItem *AItem)
{
    if (!FListboxCheckChangeAllowed || !FCurrentCom || !AItem)
        return;
    const bool checked = AItem->checkState() == Qt::Checked;
    QListWidget *list = AItem->listWidget();
    bool *flag = nullptr;
    if (list == Lst_Events) {
        TEventReco *reco = EventRecoOf(AItem);
        TInteractiveEntry *entry = CurrentEntry();
        if (TInteractiveEvent *ev = entry && reco ? entry->Data.GetEvent(reco->EventType) : nullptr)
            flag = &ev->IsChecked;
    } else if (list == Lst_Targets) {
        if (auto *t = PanelItemPtr<TInteractiveTarget>(AItem))
            flag = &t->IsChecked;
    } else if (auto *c = PanelItemPtr<TInteractiveCommand>(AItem)) {
        flag = &c->IsChecked;
    }
    // An equal value means the signal was not about the checkbox, so no undo step is made.
    if (!flag || *flag == checked)
        return;
    // Taken before the write below, or the old and the new state of the step would be the same.
    auto snap = Snapshot();
    *flag = checked;
    if (FPageWorker)
        FPageWorker->SavePageComsData(false);
    RecordUndo(std::move(snap));
}

// Swaps the two targets and leaves those in between alone: [A, B, C] dropped from 0 to 2 becomes
// [C, B, A]. Rows below 0 do not arrive, because the list box reports only valid rows.
void TFrame_InteractivePanel::TargetsDropped(int AFrom, int ATo)
{
    TInteractiveEvent *ev = SelectedEvent();
    TInteractiveBehaviour *b = ev ? ev->BehaviourItems.First() : nullptr;
    if (!b || AFrom >= b->TargetItems.Count() || ATo >= b->TargetItems.Count())
        return;
    auto snap = Snapshot();
    b->TargetItems.Exchange(AFrom, ATo);
    RecordUndo(std::move(snap));
    // The selected command is read while the arguments are evaluated, before ShowTargets clears
    // the command list.
    ShowTargets(ev, FCurrentTarget, SelectedCommand());
}

void TFrame_InteractivePanel::CommandsDropped(int AFrom, int ATo)
{
    if (!FCurrentTarget || AFrom >= FCurrentTarget->CommandItems.Count() || ATo >= FCurrentTarget->CommandItems.Count())
        return;
    auto snap = Snapshot();
    // Move: the items in between shift by one.
    const int step = ATo > AFrom ? 1 : -1;
    // Neighbour swaps carry the command to its new place. For [A, B, C] from 0 to 2, the first
    // swap gives [B, A, C] and the second [B, C, A]; going up, step is -1 and the same loop runs
    // backwards.
    for (int i = AFrom; i != ATo; i += step)
        FCurrentTarget->CommandItems.Exchange(i, i + step);
    RecordUndo(std::move(snap));
    ShowCommands(FCurrentTarget, SelectedCommand());
}

void TFrame_InteractivePanel::Toggle(QToolButton *AButton)
{
    // The click has flipped the button already: the new value is its state.
    const bool on = AButton->isChecked();
    // The click has changed the button but not yet the data, so this is still the old state.
    auto snap = Snapshot();
    // Running targets in parallel is a property of the event's first behaviour. The other two
    // buttons change the current target.
    if (AButton == Btn_TargetParallel) {
        TInteractiveEvent *ev = SelectedEvent();
        TInteractiveBehaviour *b = ev ? ev->BehaviourItems.First() : nullptr;
        if (!b || !snap) {
            AButton->setChecked(!on);
            return;
        }
        b->ExecMode = on ? emParallel : emSequence;
    } else if (FCurrentTarget && snap) {
        if (AButton == Btn_Cmd_Parallel)
            FCurrentTarget->ExecMode = on ? emParallel : emSequence;
        else
            FCurrentTarget->IsAutoRecovery = on;
    } else {
        // With no target or no entry the click cannot be stored, so the button is flipped back to
        // match the data.
        AButton->setChecked(!on);
        return;
    }
    RecordUndo(std::move(snap));
}

// Removes one target from list and data, and the whole event if that was its last target. It
// records nothing: callers take the snapshot before, then repair the record, refresh and record
// the step. A non-null event here implies that FCurrentCom is set.
void TFrame_InteractivePanel::RemoveTarget(TInteractiveTarget *ATarget)
{
    TInteractiveEvent *ev = SelectedEvent();
    if (!ev || !ATarget)
        return;
    // A copy, so the ID stays usable while the target it came from is being removed.
    const QString id = ATarget->TargetID;
    if (FCurrentTarget == ATarget)
        FCurrentTarget = nullptr;
    // The command rows and the editor refer to this target's commands, so they go before the data
    // does.
    Lst_Commands->clear();
    FreeEditor();
    for (int i = 0; i < Lst_Targets->count(); ++i)
        if (PanelItemPtr<TInteractiveTarget>(Lst_Targets->item(i)) == ATarget) {
            // takeItem hands the row over without deleting it, so it has to be deleted here.
            delete Lst_Targets->takeItem(i);
            break;
        }
    ev->RemoveTargetByID(id);
    if (Lst_Targets->count() == 0 || ev->BehaviourItems.Count() == 0) {
        // Unchecking the event row would otherwise reach ItemChecked and be recorded as an edit of
        // its own.
        const bool allowed = FListboxCheckChangeAllowed;
        FListboxCheckChangeAllowed = false;
        Lst_Targets->setCurrentRow(-1);
        if (QListWidgetItem *item = Lst_Events->currentItem())
            item->setCheckState(Qt::Unchecked);
        TInteractiveEntry *entry = CurrentEntry();
        const int index = entry ? entry->Data.EventItems.IndexOf(ev) : -1;
        if (index >= 0)
            entry->Data.EventItems.Delete(index);
        // The event has just been taken out of the entry, so the record must not point to it any
        // longer.
        LastRec().Event = nullptr;
        Lst_Events->setCurrentRow(-1);
        FListboxCheckChangeAllowed = allowed;
    }
}

// Builds a valid record after a deletion, from the event down to the command, keeping what still
// exists and otherwise taking the first item at that level. Run it after the data has changed and
// before FinishDeletion, which shows the position it leaves.
void TFrame_InteractivePanel::RepairLastRec()
{
    if (!FCurrentCom)
        return;
    TInteractiveRecord &last = LastRec();
    TInteractiveRecord rec;
    rec.EntryIndex = last.EntryIndex;
    TInteractiveEntries *entries = FCurrentCom->EntryList();
    // An entry that is gone leaves an empty position.
    if (!entries || last.EntryIndex < 0 || last.EntryIndex >= entries->Count()) {
        last = rec;
        return;
    }
    const TInteractiveData &data = entries->Items[last.EntryIndex]->Data;
    // Membership is tested before EventType is read, because the recorded pointer may belong to an
    // event that no longer exists. The target and command checks below keep the same order.
    TInteractiveEvent *ev = last.Event && data.EventItems.IndexOf(last.Event) >= 0 && !last.Event->EventType.isEmpty()
                                ? data.GetEvent(last.Event->EventType)
                                : nullptr;
    // Falls back to the selected event row. After RemoveTarget has dropped a whole event no row is
    // selected, so the record ends up without an event.
    if (!ev)
        if (TEventReco *reco = EventRecoOf(Lst_Events->currentItem()))
            ev = data.GetEvent(reco->EventType);
    if (ev) {
        rec.Event = ev;
        rec.Behaviour = ev->BehaviourItems.First();
        if (rec.Behaviour) {
            TInteractiveTargetList &targets = rec.Behaviour->TargetItems;
            rec.Target = last.Target && targets.IndexOf(last.Target) >= 0 && !last.Target->TargetID.isEmpty()
                             ? last.Target
                             : targets.First();
        }
        if (rec.Target) {
            TInteractiveCommand *c = last.Command && rec.Target->CommandItems.IndexOf(last.Command) >= 0
                                         ? rec.Target->CommandItems.FindByName(last.Command->CmdName)
                                         : nullptr;
            rec.Command = c ? c : rec.Target->CommandItems.First();
        }
    }
    // The reference is written last, since its old values are read up to this point.
    last = rec;
}

// Saves the page data and rebuilds the panel at the record's position, so RepairLastRec must have
// run before it. Update sets FCurrentCom again, which allows the repaint request after it.
void TFrame_InteractivePanel::FinishDeletion()
{
    if (FPageWorker)
        FPageWorker->SavePageComsData(false);
    FreeEditor();
    if (FCurrentCom) {
        Update(FCurrentCom, LastRec(), true);
        FCurrentCom->update();
    }
}

// Deletes one command, or its whole target if it is the only one. With two commands one is removed
// and the target stays; with one, RemoveTarget runs, which may in turn drop the event.
void TFrame_InteractivePanel::DeleteCommand(TInteractiveCommand *ACmd)
{
    if (!ACmd || !FCurrentTarget || !FCurrentCom)
        return;
    auto snap = Snapshot();
    if (LastRec().Command == ACmd)
        LastRec().Command = nullptr;
    if (FCurrentTarget->CommandItems.Count() < 2) {
        // A target never stays without commands.
        if (LastRec().Target == FCurrentTarget) {
            LastRec().Target = nullptr;
            LastRec().Command = nullptr;
        }
        RemoveTarget(FCurrentTarget);
    } else {
        // The editor is still tied to the command, so it must go before the command is deleted.
        FreeEditor();
        for (int i = 0; i < Lst_Commands->count(); ++i)
            if (PanelItemPtr<TInteractiveCommand>(Lst_Commands->item(i)) == ACmd) {
                // Taking out the row can make a neighbour current, and with the flag on
                // CommandClicked would open an editor in the middle of the deletion.
                const bool allowed = FListboxCheckChangeAllowed;
                FListboxCheckChangeAllowed = false;
                delete Lst_Commands->takeItem(i);
                FListboxCheckChangeAllowed = allowed;
                break;
            }
        const int index = FCurrentTarget->CommandItems.IndexOf(ACmd);
        if (index >= 0)
            FCurrentTarget->CommandItems.Delete(index);
    }
    RepairLastRec();
    FinishDeletion();
    // The entry is looked up again inside, so recording works after the refresh and sees the
    // finished state.
    RecordUndo(std::move(snap));
}

// A target is not kept without commands, so deleting them all means removing the target itself, as
// one undo step.
void TFrame_InteractivePanel::DeleteAllCommands()
{
    if (!FCurrentTarget || Lst_Commands->count() == 0)
        return;
    auto snap = Snapshot();
    LastRec().Command = nullptr;
    if (LastRec().Target == FCurrentTarget)
        LastRec().Target = nullptr;
    RemoveTarget(FCurrentTarget);
    RepairLastRec();
    FinishDeletion();
    RecordUndo(std::move(snap));
}

// Takes the target as a parameter, since the Delete key passes the list's current row and the menu
// FCurrentTarget. An exception is logged, and if it comes before RecordUndo has finished, no step
// is recorded.
void TFrame_InteractivePanel::DeleteTarget(TInteractiveTarget *ATarget)
{
    if (!ATarget || !FCurrentCom)
        return;
    auto snap = Snapshot();
    try {
        if (LastRec().Target == ATarget) {
            LastRec().Target = nullptr;
            LastRec().Command = nullptr;
        }
        RemoveTarget(ATarget);
        RepairLastRec();
        FinishDeletion();
        RecordUndo(std::move(snap));
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TFrame_InteractivePanel.DoDeleteTarget : ")
                                      + QString::fromUtf8(e.what()));
    }
}

void TFrame_InteractivePanel::DeleteAllTargets()
{
    if (Lst_Targets->count() == 0 || !SelectedEvent())
        return;
    // One snapshot before the loop makes all the removals a single undo step.
    auto snap = Snapshot();
    LastRec().Target = nullptr;
    LastRec().Command = nullptr;
    // Works from the last row up. Removing the last remaining target also deselects the event, so
    // either condition ends the loop.
    while (Lst_Targets->count() > 0 && SelectedEvent())
        RemoveTarget(PanelItemPtr<TInteractiveTarget>(Lst_Targets->item(Lst_Targets->count() - 1)));
    RepairLastRec();
    FinishDeletion();
    RecordUndo(std::move(snap));
}

// Offers the commands that the target's component supports. Nothing opens if the component was not
// found, is a popup panel or supports no commands.
void TFrame_InteractivePanel::PopupAddCommandMenu()
{
    TBrimComponent *target = FCurrentTarget ? FCurrentTarget->TargetCom() : nullptr;
    if (!target || dynamic_cast<TBrimPopupPanelBase *>(target))
        return;
    const TInteractiveCommandList &cmds = target->InteractiveCmdsSupported();
    if (cmds.Count() == 0)
        return;
    Pop_CmdItems->clear();
    for (int i = 0; i < cmds.Count(); ++i) {
        // The name is copied into the action, because popup returns at once and the choice is made
        // after this loop is over.
        const QString name = cmds[i]->CmdName;
        Pop_CmdItems->addAction(TInteractiveCommandFactory::GetTitle(name), this, [this, name] { AddCommand(name); });
    }
    Pop_CmdItems->popup(Btn_Add_Cmd->mapToGlobal(QPoint(0, Btn_Add_Cmd->height())));
}

void TFrame_InteractivePanel::AddCommand(const QString &ACmdName)
{
    TBrimComponent *target = FCurrentTarget ? FCurrentTarget->TargetCom() : nullptr;
    TInteractiveEvent *ev = SelectedEvent();
    TInteractiveEntry *entry = CurrentEntry();
    if (!target || !ev || !entry)
        return;
    auto snap = Snapshot();
    // Starts empty, goes through AddInteractiveCmd and then serves as the position to show. If it
    // still has no event, Update chooses one itself.
    TInteractiveRecord rec;
    FCurrentCom->AddInteractiveCmd(entry, ev->EventType, rec, true, ACmdName, target);
    RecordUndo(std::move(snap));
    LastRec() = rec;
    Update(FCurrentCom, rec, true);
}

// Opens a picker for a target component. The panel does not add the target itself: it resolves the
// pick and leaves the change to OnInteractiveTargetSelect.
void TFrame_InteractivePanel::PopupTargetSelector()
{
    if (!FPageWorker || !FCurrentCom)
        return;
    // A field that commits its value on losing the focus does so now, before the picker opens.
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    // Created without a parent, so its life ends through the close handler. deleteLater is used
    // because that handler can run inside one of the selector's own calls.
    auto *selector = new TInteractiveComSelector;
    selector->SetCloseSelf([selector] { selector->deleteLater(); });
    selector->OnSelected = [this, selector](QObject *, TBrimComponent *APicked) {
        selector->ClosePopup();
        TBrimGroup *active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
        TInteractiveEntry *entry = CurrentEntry();
        // Worker, component and entry are tested again, since they may have changed while the
        // picker was open. Exactly one item must be selected in the active group.
        if (active && active->SelItems().size() == 1 && APicked && FCurrentCom && entry && FPageWorker->RootGroup()) {
            // The pick is looked up by ID from the root group, so the component used further on is
            // the one found there.
            TBrimComponent *picked = FPageWorker->RootGroup()->GetComByID(APicked->ID(), true);
            if (picked && OnInteractiveTargetSelect) {
                QString id;
                QString param;
                QVariant value;
                TargetOfPick(picked, id, param, value);
                OnInteractiveTargetSelect(this, FCurrentCom, entry, id, param, value);
            }
        }
        selector->Release();
    };
    selector->Popup(this, Btn_Add_Target, SelectedEvent() ? SelectedEvent()->EventType : QString(), FPageWorker);
}

// Marks the component of the target row under the pointer. Outside the rows the result is null,
// which just removes the old mark.
void TFrame_InteractivePanel::HoverTarget(QPoint APos)
{
    QListWidgetItem *item = Lst_Targets->itemAt(APos);
    TInteractiveTarget *t = PanelItemPtr<TInteractiveTarget>(item);
    TBrimGroup *root = FPageWorker ? FPageWorker->RootGroup() : nullptr;
    TBrimComponent *com = t && root ? root->GetComByID(t->TargetID, true) : nullptr;
    // Moves within the same row end here, so the mark is not set again for each mouse event.
    if (com == FHoveredCom)
        return;
    if (FHoveredCom)
        FHoveredCom->SetIsHovered(false);
    FHoveredCom = com;
    if (com)
        com->SetIsHovered(true);
}

// Derives the button and menu states from the lists, FCurrentTarget and the current entry, so it
// must run after they have been filled or emptied.
void TFrame_InteractivePanel::UpdateMenuState()
{
    const bool hasTargetItem = Lst_Targets->currentItem() != nullptr;
    Mu_DeleteTarget->setEnabled(hasTargetItem);
    Mu_DeleteAllTargets->setEnabled(Lst_Targets->count() > 0);
    Btn_TargetParallel->setEnabled(Lst_Targets->count() > 0);
    // Targets can be added only to an existing entry of a component that may act as a source and
    // is not a content panel.
    const bool canAdd = FCurrentCom && FCurrentCom->IsSupportSetAsSource()
                        && !dynamic_cast<TBrimContentPanelBase *>(FCurrentCom.data()) && CurrentEntry();
    Btn_Add_Target->setEnabled(canAdd);
    Btn_Target_Menu->setEnabled(canAdd);
    const bool hasCmdItem = Lst_Commands->currentItem() != nullptr;
    Mu_DeleteCmd->setEnabled(hasCmdItem);
    Mu_DeleteAllCmds->setEnabled(Lst_Commands->count() > 0);
    Btn_Cmd_Parallel->setEnabled(Lst_Commands->count() > 0);
    TInteractiveCommand *cmd = SelectedCommand();
    Btn_AutoRecovery->setEnabled(cmd && cmd->CmdName != InteractiveCmdNames::Terminate);
    TBrimComponent *target = FCurrentTarget ? FCurrentTarget->TargetCom() : nullptr;
    // An invisible component gets no new commands here, but the command menu stays available so
    // that existing ones can be deleted.
    Btn_Add_Cmd->setEnabled(target && !dynamic_cast<TBrimInvisualInteractiveCom *>(target));
    Btn_Cmd_Menu->setEnabled(target != nullptr);
    Btn_AutoRecovery->setChecked(FCurrentTarget && FCurrentTarget->IsAutoRecovery);
}
