#pragma once
// Property states of a component: a published property takes another value
// while the pointer is over the component or while it is pressed in preview.
#include <QList>
#include <QString>
#include <QVariant>

class TControl;

inline const QString StateMouseOver = QStringLiteral("state_mouseOver");
inline const QString StateMouseDown = QStringLiteral("state_mouseDown");

class TBrimComState
{
public:
    TBrimComState(const QString &APropName, const QString &AStateType)
        : FPropName(APropName), FStateType(AStateType)
    {
    }

    const QString &PropName() const { return FPropName; }
    const QString &StateType() const { return FStateType; }
    const QVariant &OldValue() const { return FOldValue; }
    void SetOldValue(const QVariant &AValue) { FOldValue = AValue; }
    bool IsChecked() const { return FIsChecked; }
    void SetIsChecked(bool AValue) { FIsChecked = AValue; }
    const QVariant &Value() const { return FValue; }
    void SetValue(const QVariant &AValue) { FValue = AValue; }
    const QVariant &PropValue() const { return FPropValue; }
    void SetPropValue(const QVariant &AValue) { FPropValue = AValue; }

private:
    QString FPropName;
    QString FStateType;
    QVariant FOldValue; // null until taken
    bool FIsChecked = false;
    QVariant FValue;
    QVariant FPropValue;
};

// One supported state type with its display text.
struct TBrimComStateReco
{
    QString StateType;
    QString Caption;
};

// The states of one component. Does not own the states: the component frees
// them (DisposeAll) right before it frees the list.
class TBrimComStateList
{
public:
    explicit TBrimComStateList(TControl *ASourceCom) : FSourceCom(ASourceCom) {}
    TBrimComStateList(const TBrimComStateList &) = delete;
    TBrimComStateList &operator=(const TBrimComStateList &) = delete;

    TControl *SourceCom() const { return FSourceCom; }

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    TBrimComState *operator[](int i) const { return FItems[i]; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    void Add(TBrimComState *AState) { FItems.append(AState); }

    // First state with both names equal (case-sensitive), or nullptr.
    TBrimComState *FindItem(const QString &APropName, const QString &AStateType) const;
    bool ExistItem(const QString &APropName) const;
    // Merges an edited state in; the source state itself is never stored.
    void UpdateItem(const TBrimComState *ASourceState);
    // Removes and frees every state with that name and type.
    void RemoveItem(const QString &APropName, const QString &AStateType);
    void Load(TControl *ACom);
    void DisposeAll();

private:
    TControl *FSourceCom;
    QList<TBrimComState *> FItems;
};
