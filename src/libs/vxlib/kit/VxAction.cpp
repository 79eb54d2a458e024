#include "VxAction.h"

TAcrossAction::TAcrossAction(QObject *parent) : QAction(parent) {}

void TAcrossAction::SetWinShortCut(const QKeySequence &v)
{
    FWinShortCut = v;
    if (FIsUseShortCut)
        setShortcut(v);
}

void TAcrossAction::SetIsUseShortCut(bool Value)
{
    FIsUseShortCut = Value;
    try {
        setShortcut(Value ? FWinShortCut : QKeySequence());
    } catch (...) {
    }
}

QString TAcrossAction::ShortCutText() const
{
    return shortcut().toString(QKeySequence::NativeText);
}
