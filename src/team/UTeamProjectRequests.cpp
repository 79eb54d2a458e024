/*
 * Holds the one registered request layer in a function-local static; Register replaces it, and I()
 * lends it out without passing ownership.
 */
#include "UTeamProjectRequests.h"

namespace {
std::shared_ptr<ITeamProjectRequests> &TeamProjectRequestsSlot()
{
    static std::shared_ptr<ITeamProjectRequests> slot;
    return slot;
}
} // namespace

ITeamProjectRequests *ITeamProjectRequests::I() { return TeamProjectRequestsSlot().get(); }

void ITeamProjectRequests::Register(std::shared_ptr<ITeamProjectRequests> AValue)
{
    TeamProjectRequestsSlot() = std::move(AValue);
}
