/*
 * Sends an alert or question to its replacement procedure if one is set, else to TAlert; the two
 * are chosen independently.
 */
#include "editor/UBrimEditorPrompts.h"

#include "dialogs/UAlert.h"

namespace {

// A function-local static is built on first use, so a call during static initialisation finds it
// ready.
std::function<void(const QString &)> &AlertProc()
{
    static std::function<void(const QString &)> proc;
    return proc;
}

std::function<bool(const QString &)> &YesNoProc()
{
    static std::function<bool(const QString &)> proc;
    return proc;
}

} // namespace

void EditorAlert(const QString &AText)
{
    if (AlertProc())
        AlertProc()(AText);
    else
        TAlert::Ok(AText);
}

bool EditorAskYesNo(const QString &AText)
{
    if (YesNoProc())
        return YesNoProc()(AText);
    const int r = TAlert::YesNo(AText);
    return r == 6 || r == 1;
}

void SetEditorPromptProcs(std::function<void(const QString &)> AAlert, std::function<bool(const QString &)> AYesNo)
{
    AlertProc() = std::move(AAlert);
    YesNoProc() = std::move(AYesNo);
}
