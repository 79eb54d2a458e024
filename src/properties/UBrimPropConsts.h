#pragma once
// The property map: for every component property the property area can
// edit, its editor, title, group, per-state and style flags and row sizes.
// Its order is the order of the rows.
#include "resources/UBrimTypes.h"

#include <QList>
#include <QString>

class TPropMap
{
public:
    TPropMap() = delete;

    // The entries in map order. Rebuilt on every language change: an entry
    // held across a change is stale; look it up again by name.
    static const QList<TPropMapEntry *> &GetItems();
    // Raises EListError on an empty map.
    static TPropMapEntry *GetFirstItem();
    // The first entry of that name (case ignored), or nullptr.
    static TPropMapEntry *GetItem(const QString &APropName);
    static QString FindPropControlClassName(const QString &APropName);
    static bool GetIsSupportStyleCopy(const QString &APropName);

    // Fills the map in the current language and keeps it following every
    // language change. Safe to call more than once.
    static void Init();
    // Rebuilds from the texts now loaded (what a language change runs).
    static void Reload();

private:
    static void LoadItems();
    static void CheckItems();
    static void AddItem(const QString &AName, const QString &ATitle, const QString &ACategoryID,
                        bool AIsSupportState, const QString &APropControlClassName, bool AIsSupportStyleCopy,
                        float ATitleWidth, float APropItemSize);
};

// Called once at start-up: the property map follows the language, and the
// editor asks it which properties are a component's style.
void RegisterPropertyPanel();
