#pragma once
// The engine behind every property panel and the state popup: which
// properties of the selected components are shown, the editor of each, the
// value it shows and the one change notification every edit becomes.
#include "properties/UBrimPropertyTypes.h"

#include <QHash>
#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <map>

class TBrimComponent;
class TBrimIconEnum;
class TPropLayout;
class TVxSpinBox;

// Enumeration items carry their ordinal, since per-component hidden items
// and texts make the item position unfit to stand for it.
class TComboBoxTagObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Index READ Index WRITE SetIndex)
public:
    explicit TComboBoxTagObject(QObject *AOwner = nullptr) : QObject(AOwner) {}
    int Index() const { return FIndex; }
    void SetIndex(int AValue) { FIndex = AValue; }

private:
    int FIndex = 0;
};

class TPropertyValueBuidler : public QObject
{
    Q_OBJECT
public:
    TPropertyValueBuidler();
    ~TPropertyValueBuidler() override;

    const TBrimComList &ComList() const { return FComList; }
    const QStringList &ExcludeDefaultPropsList() const { return FExcludeDefaultPropsList; }
    QStringList &ExcludePropsList() { return FExCludePropsList; }
    QStringList &IncludeOnlyPropsList() { return FIncludeOnlyPropsList; }
    const QList<TBrimPropObject *> &PropObjects() const { return FPropObjects; }
    // Frees every descriptor (callers do this before each build).
    void ClearPropObjects();
    bool IsPropNotifyPageWorker() const { return FIsPropNotifyPageWorker; }
    void SetIsPropNotifyPageWorker(bool AValue) { FIsPropNotifyPageWorker = AValue; }
    QWidget *MasterPanel() const { return FMasterPanel; }
    void SetMasterPanel(QWidget *AValue) { FMasterPanel = AValue; }
    bool IsUpdateProperties() const { return FIsUpdateProperties; }
    void SetIsUpdateProperties(bool AValue) { FIsUpdateProperties = AValue; }
    bool IsAssginValueDoing() const { return FIsAssginValueDoing; }

    TBrimPropValueChangeEvent OnPropertyValueChange;
    std::function<void(QObject *ASender)> OnDeactiveShortCut;

    void SetCurrentComList(const TBrimComList &AComList);
    // Raises on an empty list and on a published property missing from the
    // property map.
    void BuildComPropjects();
    bool IsSelSameTypeCom(QString &ASameTypeID) const;
    QWidget *CreatePropControl(TPropLayout *APropLayout, const QString &APropName);
    void AssignValueToPropControl(QWidget *APropControl, TBrimPropObject *APropObject);
    void ValidateBoundValue(TVxSpinBox *ASpnBox, const QString &APropname, const QVariant &APropValue);
    TBrimPropObject *GetPropObjectFromControl(QWidget *AControl) const;
    TBrimPropObject *FindPropObject(const QString &APropname) const;
    TBrimPropObject *AddPropObject(TBrimComponent *ACom, const QString &APropName);
    void __DispatchPropStateChange(TBrimPropObject *AObj);

    // The published properties of a component the property area may list:
    // those its own classes declare (not the canvas framework's), one per name.
    static QList<QMetaProperty> PublishedProperties(const QObject *ACom);
    // The text dialog of multi-line rows; replaceable so that tests need no
    // modal window. Answers false when cancelled.
    static std::function<bool(const QString &ATitle, QString &AText, bool AIsMultiLine)> InputTextHook;
    // Property names shown as an enumeration although published as text
    // (the trigger of a component's page link).
    static QMetaEnum StringEnumType(const QString &APropName);

private:
    void DoPropChange(TBrimPropObject *AObj, const QVariant &AValue, TUndoValuePtr AUndo);
    void DetachHandlers(QWidget *AControl);
    void Track(QWidget *AControl, QMetaObject::Connection AConnection);
    [[noreturn]] void RaiseMismatch(TBrimComponent *ACom, const QString &APropName, QWidget *AControl);
    void FillEnumCombo(QWidget *AControl, TBrimPropObject *AObj, const QMetaEnum &AType, int ACurrent);
    void CommitText(TBrimPropObject *AObj, const QString &AText);

    bool FIsUpdateProperties = false;
    QStringList FIncludeOnlyPropsList;
    QStringList FExCludePropsList;
    QStringList FExcludeDefaultPropsList;
    TBrimComList FComList;
    QList<TBrimPropObject *> FPropObjects;
    // Rows dropped while a change of theirs is being applied (the change
    // reloaded the panel): freed once it is done.
    int FChangesRunning = 0;
    void EndChange();
    QList<TBrimPropObject *> FDroppedPropObjects;
    bool FIsPropNotifyPageWorker = false;
    QPointer<QWidget> FMasterPanel;
    bool FIsAssginValueDoing = false;
    QHash<QWidget *, QList<QMetaObject::Connection>> FConnections;
    // Stand-in icon objects for enumerations published by value, one per
    // editor.
    std::map<QWidget *, std::unique_ptr<TBrimIconEnum>> FIconProxies;
};
