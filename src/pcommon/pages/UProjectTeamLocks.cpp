#include "UProjectTeamLocks.h"

namespace {
TProjectTeamLocksMaker &TeamLocksMaker()
{
    static TProjectTeamLocksMaker maker;
    return maker;
}
} // namespace

void RegisterProjectTeamLocks(TProjectTeamLocksMaker AMaker)
{
    TeamLocksMaker() = std::move(AMaker);
}

std::unique_ptr<IProjectTeamLocks> ProjectTeamLocks(TProjectManager *AManager)
{
    if (!AManager || !TeamLocksMaker())
        return nullptr;
    return TeamLocksMaker()(AManager);
}
