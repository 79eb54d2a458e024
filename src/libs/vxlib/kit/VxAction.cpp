/*
 * Keeps the shortcut settings apart from the list QAction really uses: switching shortcuts off
 * clears that list but not the stored keys, and switching them on rebuilds it from those keys
 * through AllKeys.
 */
#include "VxAction.h"

TAcrossAction::TAcrossAction(QObject *parent) : QAction(parent) {}

namespace {

// The shown key first: menus and hints take the first of the list.
QList<QKeySequence> AllKeys(const QKeySequence &AMain, const QList<QKeySequence> &AAlt)
{
    QList<QKeySequence> keys;
    if (!AMain.isEmpty())
        keys.append(AMain);
    // Empty and repeated keys are dropped: main Ctrl+S with alternatives Ctrl+S and F2 gives
    // Ctrl+S, F2.
    for (const QKeySequence &k : AAlt)
        if (!k.isEmpty() && !keys.contains(k))
            keys.append(k);
    return keys;
}

} // namespace

void TAcrossAction::SetWinShortCut(const QKeySequence &v)
{
    FWinShortCut = v;
    if (FIsUseShortCut)
        setShortcuts(AllKeys(FWinShortCut, FAltShortCuts));
}

void TAcrossAction::SetAltShortCuts(const QList<QKeySequence> &v)
{
    FAltShortCuts = v;
    if (FIsUseShortCut && !FWinShortCut.isEmpty())
        setShortcuts(AllKeys(FWinShortCut, FAltShortCuts));
}

void TAcrossAction::SetIsUseShortCut(bool Value)
{
    FIsUseShortCut = Value;
    try {
        setShortcuts(Value ? AllKeys(FWinShortCut, FAltShortCuts) : QList<QKeySequence>());
    } catch (...) {
    }
}

QString TAcrossAction::ShortCutText() const
{
    return shortcut().toString(QKeySequence::NativeText);
}
