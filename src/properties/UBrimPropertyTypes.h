#pragma once
// The run-time record of one property row and the two change notifications
// every property editor raises.
#include "resources/UBrimTypes.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>


class TBrimComponent;
class TBrimComState;

// Enumeration values one row must not offer: the property name, optionally
// preceded by a child property name and one separator character; the
// ordinals as "2,1".
struct THiddenEnumEntry
{
    QString PropName;
    QString Ids;
};

struct TPropHiddenEnumRecord
{
    QString PropName;
    QString ChildPropName;
    QList<int> Ids;
};

using TBrimComList = QList<TBrimComponent *>;
using TUndoValuePtr = std::shared_ptr<IUndoValue>;

// Every edit of the property area (a component's own OnPropChanged has another
// shape, hence the name): the edited components, the property, the
// value, the state edited (or none), the values to restore on undo (or none)
// and whether the selection frame follows.
using TBrimPropValueChangeEvent =
    std::function<void(const TBrimComList &AComList, const QString &APropName, const QVariant &AValue,
                       TBrimComState *AState, TUndoValuePtr AUndoValue, bool AIsUpdateSelection)>;

// The same for one entry of a component's page-link list.
using TBrimLinkPropChangeEvent_vx =
    std::function<void(const TBrimComList &AComList, const QString &APropName, const QVariant &AValue,
                       int ALinkIndex, bool AIsRemoveAction, TBrimComState *AState, TUndoValuePtr AUndoValue,
                       bool AIsUpdateSelection)>;

// One property row of the current selection. Owns the state it edits; the
// editor, the title and the map entry belong to others.
class TBrimPropObject
{
public:
    explicit TBrimPropObject(const QString &APropName);
    ~TBrimPropObject();
    TBrimPropObject(const TBrimPropObject &) = delete;
    TBrimPropObject &operator=(const TBrimPropObject &) = delete;

    const QString &PropName() const { return FPropName; }
    QWidget *PropControl() const { return FPropControl; }
    void SetPropControl(QWidget *AValue) { FPropControl = AValue; }
    QLabel *TitleControl() const { return FTitleControl; }
    void SetTitleControl(QLabel *AValue) { FTitleControl = AValue; }
    const TPropHiddenEnumRecord &PropHiddenEnumRecord() const { return FPropHiddenEnumRecord; }
    TPropMapEntry *Entry() const { return FEntry; }
    void SetEntry(TPropMapEntry *AValue) { FEntry = AValue; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue) { FVisible = AValue; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    const QVariant &Value() const { return FValue; }
    void SetValue(const QVariant &AValue) { FValue = AValue; }
    TBrimComState *State() const { return FState; }
    // Takes ownership; a previous state is freed.
    void SetState(TBrimComState *AValue);

    // Takes the hidden ordinals when the entry names this property (with or
    // without a child property in front). Raises EConvertError on an ordinal
    // that is no integer, keeping those converted before it.
    void SetPropHiddenEnumEntry(const THiddenEnumEntry &AHiddenEntry);

private:
    QPointer<QWidget> FPropControl;
    bool FVisible = true;
    bool FEnabled = false;
    TPropHiddenEnumRecord FPropHiddenEnumRecord;
    TBrimComState *FState = nullptr;
    QVariant FValue;
    QPointer<QLabel> FTitleControl;
    TPropMapEntry *FEntry = nullptr;
    QString FPropName;
};
