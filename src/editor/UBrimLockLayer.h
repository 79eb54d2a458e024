#pragma once
// A transparent layer over a panel that swallows all pointer input while it
// is locked (a team page the user may not edit). The page editor's variant
// shows a small card on a click that explains the lock and offers to take
// over editing.
#include "platform/PlatformControl.h"

#include <functional>

class TBrimLockLayer : public TControl
{
    Q_OBJECT

public:
    explicit TBrimLockLayer(TControl *AOwner = nullptr);
    ~TBrimLockLayer() override;
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue);

protected:
    virtual void LockChanged(bool ALocked) {}
    bool FIsLocked = true;
};

class TBrimPageWorkerLockLayer : public TBrimLockLayer
{
    Q_OBJECT

public:
    explicit TBrimPageWorkerLockLayer(TControl *AOwner = nullptr);

    bool IsCanUnLock() const { return FIsCanUnlock; }
    void SetIsCanUnLock(bool AValue);
    // Fired when the "edit" link on the card is clicked; the owner decides.
    std::function<void(QObject *Sender)> OnChangeLock;

    void ShowCard();
    void HideCard();
    bool IsCardVisible() const;
    void UpdateCardTexts();

    // The card's parts (for layout and tests).
    TControl *Card() const { return FBackground; }
    TControl *CloseIcon() const { return FCloseIcon; }
    TControl *LockIcon() const { return FIcon; }
    TControl *LockText() const { return FLockText; }
    QString Text() const;
    QString LinkText() const;
    // The colour the no-entry sign is drawn in.
    quint32 LockIconColor() const { return FIsCanUnlock ? 0xFF444444 : 0xFFFD5402; }

    void Click() override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    // A drag left the layer: shows the card when the pointer is still on it.
    void DragLeave(const QPointF &AScreenPointInLayer);

protected:
    void LockChanged(bool ALocked) override;
    void Resize() override;

private:
    void BuildCard();
    void PlaceCard();

    TControl *FBackground = nullptr;
    TControl *FIcon = nullptr;
    TControl *FCloseIcon = nullptr;
    TControl *FText = nullptr;
    TControl *FLockText = nullptr;
    bool FIsCanUnlock = true;
};
