#pragma once
// Asking, once a target has been picked for an interaction, how the
// interaction is triggered and what the target should do, and adding the
// target with that command to the source component's entry.
#include "dialogs/UDialogForm.h"
#include "components/core/UBrimComInteraction.h"
#include "interactions/UBrimInteractiveData.h"

#include <QPointer>

#include <functional>

class QLabel;
class QListWidget;
class TBrimComponent;
class TBrimPageWorker;

class TFrm_InteractionSet : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_InteractionSet(QWidget *AParent = nullptr);
    ~TFrm_InteractionSet() override;
    void SetCom(TBrimComponent *ASourceCom, TBrimComponent *ATargetCom);
    QString SelEventType() const;
    QString SelCommandName() const;
    // Fills the command grid and preselects (also run when shown).
    void Prepare();
    // The 32 x 32 picture of a command in the grid.
    static QImage CommandIcon(const QString &ACmdName);
    QListWidget *lst_Event = nullptr;
    QListWidget *Lst_Command = nullptr;
    QLabel *Lab_Info = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void done(int AResult) override;

private:
    void UpdateInfo();
    QPointer<TBrimComponent> FSourceCom;
    QPointer<TBrimComponent> FTargetCom;
    TEventRecoList FEvents;
    bool FPrepared = false;
};

class TInteractiveTargetComSelector
{
public:
    TBrimPageWorker *PageWorker = nullptr;
    // Asks for trigger and command and adds the target; true when a target
    // was added or updated. AParamName, when given, is set to AValue on the
    // resulting command.
    bool Done(TBrimComponent *ASelCom, TInteractiveEntry *AEntry, TInteractiveRecord &ResultRec,
              const QVariant &AValue, const QString &AParamName, const QString &ANewTargetID);
    // How the dialog is shown; tests replace it to answer it.
    static inline std::function<int(TFrm_InteractionSet *)> RunDialog;
};

// "%s" places filled in one pass, so a "%" inside a caption stays as it is.
QString FillInteractionText(const QString &AText, const QStringList &AArgs);
