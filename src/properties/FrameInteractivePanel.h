#pragma once
// The interaction tab's editor of one component's interactions: the triggers
// it offers, the targets of the selected trigger, the commands of the
// selected target and the parameter editor of the selected command. Every
// change goes straight into the component's interaction data and is one
// undo step of the page.
#include "components/core/UBrimComInteraction.h"
#include "interactions/UBrimInteractiveData.h"

#include "editor/UBrimPageWorker.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QToolButton;
class TBrimComponent;
class TBrimPageWorker;
class TFrame_CmdBase;

using TInteractiveTargetSelectEvent =
    std::function<void(QObject *Sender, TBrimComponent *ASourceCom, TInteractiveEntry *AEntry,
                       const QString &ANewTargetID, const QString &AParamName, const QVariant &AValue)>;

// A list whose items are reordered by pressing on one item and releasing
// over another; the owner decides what the move means.
class TInteractiveListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TInteractiveListBox(QWidget *AParent);
    bool AllowItemDrag = false;
    std::function<void(int AFrom, int ATo)> OnItemDropped;
    std::function<void(QPoint)> OnHoverMove;

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    // The pointer left the rows: nothing is hovered any more.
    void leaveEvent(QEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;

private:
    int FDragRow = -1;
    QPoint FPressPos;
    bool FDragging = false;
};

class TFrame_InteractivePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_InteractivePanel(QWidget *AParent = nullptr);
    ~TFrame_InteractivePanel() override;

    TBrimComponent *CurrentCom() const { return FCurrentCom; }
    // The entry shown (-1: none).
    int SelEntryIndex() const { return FSelEntryIndex; }
    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    void SetPageWorker(TBrimPageWorker *AWorker);
    // Shows entry ARec.EntryIndex of the component at ARec's position.
    void Update(TBrimComponent *ACurrentCom, TInteractiveRecord ARec, bool IsClearAll);
    // Shows the component again at its remembered position (after undo or
    // redo replaced its data).
    void Reload();
    void Clear();
    void UpdateMenuState();
    void ApplyTexts();
    TInteractiveTargetSelectEvent OnInteractiveTargetSelect;

    // The shown entry, or none.
    TInteractiveEntry *CurrentEntry() const;
    TInteractiveEvent *SelectedEvent() const;
    TInteractiveTarget *CurrentTarget() const { return FCurrentTarget; }
    TInteractiveCommand *SelectedCommand() const;
    TFrame_CmdBase *ParamPanel() const { return FParamPanel; }

    // Actions of the buttons and menus (the menus call them too).
    void DeleteCommand(TInteractiveCommand *ACmd);
    void DeleteAllCommands();
    void DeleteTarget(TInteractiveTarget *ATarget);
    void DeleteAllTargets();
    void AddCommand(const QString &ACmdName);
    // Offers the target's commands under the add button.
    void PopupAddCommandMenu();
    void PopupTargetSelector();

    TInteractiveListBox *Lst_Events = nullptr;
    TInteractiveListBox *Lst_Targets = nullptr;
    TInteractiveListBox *Lst_Commands = nullptr;
    QToolButton *Btn_Add_Target = nullptr;
    QToolButton *Btn_Target_Menu = nullptr;
    QToolButton *Btn_TargetParallel = nullptr;
    QToolButton *Btn_Add_Cmd = nullptr;
    QToolButton *Btn_Cmd_Menu = nullptr;
    QToolButton *Btn_Cmd_Parallel = nullptr;
    QToolButton *Btn_AutoRecovery = nullptr;
    QWidget *Lay_TargetParams = nullptr;
    QMenu *Pop_Target_Drop = nullptr;
    QMenu *Pop_Cmd_Drop = nullptr;
    QMenu *Pop_CmdItems = nullptr;
    QAction *Mu_DeleteTarget = nullptr;
    QAction *Mu_DeleteAllTargets = nullptr;
    QAction *Mu_DeleteCmd = nullptr;
    QAction *Mu_DeleteAllCmds = nullptr;

private:
    std::unique_ptr<TInteractiveData> Snapshot() const;
    // Marks the page modified and adds one undo step from ASnapshot to now.
    void RecordUndo(std::unique_ptr<TInteractiveData> ASnapshot);
    void ShowTargets(TInteractiveEvent *AEvent, TInteractiveTarget *ATarget, TInteractiveCommand *ACmd);
    void ShowCommands(TInteractiveTarget *ATarget, TInteractiveCommand *ACmd);
    void OpenEditor(TInteractiveCommand *ACmd);
    void FreeEditor();
    void EventClicked();
    void TargetClicked();
    void CommandClicked();
    void ItemChecked(QListWidgetItem *AItem);
    void RemoveTarget(TInteractiveTarget *ATarget);
    void RepairLastRec();
    void FinishDeletion();
    void TargetsDropped(int AFrom, int ATo);
    void CommandsDropped(int AFrom, int ATo);
    void Toggle(QToolButton *AButton);
    void HoverTarget(QPoint APos);
    TInteractiveRecord &LastRec() const;
    TEventReco *EventRecoOf(QListWidgetItem *AItem) const;
    void MarkModified();

    QPointer<TBrimComponent> FCurrentCom;
    // The worker may go before the panel (a project closing).
    QPointer<TBrimPageWorker> FPageWorker;
    TInteractiveTarget *FCurrentTarget = nullptr;
    TFrame_CmdBase *FParamPanel = nullptr;
    bool FListboxCheckChangeAllowed = true;
    std::unique_ptr<TInteractiveData> FCommandValueChangeBeforeInteractiveData;
    int FSelEntryIndex = -1;
    QPointer<TBrimComponent> FHoveredCom;
    TEventRecoList FEventRecos;
    QWidget *FMask = nullptr;
    QLabel *Lab_Events = nullptr;
    QLabel *Lab_Targets = nullptr;
    QLabel *Lab_Comands = nullptr;
};
