#pragma once
// The one place that turns a component type ID ("controlTypeID" of page XML)
// into a live component, and the classification questions asked about a
// component or a type ID.
#include "components/core/UBrimComHooks.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

class TBrimComponent;
class TBrimGroup;

// Constructs a component (two-phase) of one class.
using TBrimComCreator = TBrimComponent *(*)(TBrimGroup *AGroup, const QString &ATypeID,
                                            IPageWorkerLayer *APageLayer, int AZOrder);

// One row of the type-ID table. A row without a creator stands for a class
// built in a higher library, which registers it (RegisterCreator); until then
// the type is created as a component that keeps its element as it was read.
struct TBrimFactoryRow
{
    const char *TypeID;
    TBrimComCreator Create;
    // The class it creates (its published properties are checked before
    // anyone edits them).
    const QMetaObject *Class = nullptr;
};

class TBrimFactory
{
public:
    TBrimFactory();

    // Creates the class of the table row for TypeID (exact, case-sensitive
    // match). An unknown ID is logged (ID + " not found") and raised
    // (ID + " not found.").
    TBrimComponent *CreateComponent(const QString &TypeID, TBrimGroup *AGroup, IPageWorkerLayer *APageLayer,
                                    int AZOrder);
    bool IsKnownTypeID(const QString &TypeID) const;
    // Fills the creator of a row of the table; false for an ID not in it.
    bool RegisterCreator(const QString &TypeID, TBrimComCreator ACreator, const QMetaObject *AClass = nullptr);
    // The class a type ID creates; none for an unknown or unbuilt type.
    const QMetaObject *ClassOf(const QString &TypeID) const;
    // The type IDs that have a class to create, in table order.
    QStringList BuiltTypeIDs() const;
    // Every type ID of the table, in table order.
    QStringList AllTypeIDs() const;

    QString GetComDescription(const QString &TypeID) const { return QString(); }
    QString GetGroupDisplayName(const QString &TypeID) const;
    bool IsContentIncludePageLinkCom(const QString &TypeID) const;
    bool IsInvisualInteractiveCom(const QString &TypeID) const;
    bool HasPopupParentGroup(TBrimComponent *ACom) const;
    bool HasMasterParent(TBrimComponent *ACom) const;
    bool CanTranstlateToPopup(TBrimComponent *ACom) const;
    bool CanTranstlateToRepeater(const QList<TBrimComponent *> &ASelComs) const;
    bool CanTranstlateToMaster(TBrimComponent *ACom) const;

    // Class tests by type ID, for classes built in higher libraries.
    static bool IsMasterType(const QString &TypeID) { return TypeID == QLatin1String("Master"); }
    static bool IsRepeaterType(const QString &TypeID) { return TypeID == QLatin1String("Repeater"); }
    static bool IsRepeaterItemType(const QString &TypeID) { return TypeID == QLatin1String("RepeaterItem"); }
    static bool IsCompositeComboBoxType(const QString &TypeID)
    {
        return TypeID == QLatin1String("CompositeComboBox");
    }
    // The popup panel base: popup, hover panel, alert window, popup menu and
    // sliding drawer (the timer is invisible but not a popup panel).
    static bool IsPopupPanelType(const QString &TypeID);

private:
    bool IsMasterChain(TBrimComponent *AGroup) const;
    bool PassesRepeaterTest(TBrimComponent *ACom) const;
    int RowIndex(const QString &TypeID) const;

    QList<TBrimFactoryRow> FRows;
};

// The process-wide factory, created on first use.
class TBrimFactoryRef
{
public:
    TBrimFactory *operator->() const { return Get(); }
    TBrimFactory &operator*() const { return *Get(); }
    static TBrimFactory *Get();
};
extern const TBrimFactoryRef BrimFactory;
