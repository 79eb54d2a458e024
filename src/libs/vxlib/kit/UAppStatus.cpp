/*
 * Keeps one status at a time as a lock: the first SetAppStatus wins until RestoreAppStatus names
 * the same status.
 */
#include "UAppStatus.h"

void TBrimAppStatusManager::SetAppStatus(TBrimAppStatus S)
{
    if (S == TBrimAppStatus::asNormal || FIsAppStatusLocked)
        return;
    FAppStatus = S;
    FIsAppStatusLocked = true;
    if (OnChange)
        OnChange(this);
}

void TBrimAppStatusManager::RestoreAppStatus(TBrimAppStatus S)
{
    if (S != FAppStatus)
        return;
    // Released before the callbacks run, so that a parked request can take a status itself.
    FAppStatus = TBrimAppStatus::asNormal;
    FIsAppStatusLocked = false;
    if (OnChange)
        OnChange(this);
    if (StatusProc) {
        // Cleared before the call: the parked request may park a new one.
        auto proc = std::move(StatusProc);
        StatusProc = nullptr;
        proc(FilePath);
    }
}

TBrimAppStatusManager *AppStatusManager()
{
    static TBrimAppStatusManager manager;
    return &manager;
}
