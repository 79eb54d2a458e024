/*
 * Keeps the process-wide service list, in which an object stands at most once and an earlier place
 * wins when Support searches.
 */
#include "UBrimServices.h"

QList<IServiceBase *> &TBrimServices::List()
{
    // Made on the first call, so a service can register even during static initialisation.
    static QList<IServiceBase *> list;
    return list;
}

bool TBrimServices::RegisterService(IServiceBase *AService, int AIndex)
{
    if (!AService || List().contains(AService))
        return false;
    if (AIndex >= 0 && AIndex < List().size())
        List().insert(AIndex, AService);
    else
        List().append(AService);
    return true;
}

bool TBrimServices::UnRegisterService(IServiceBase *AService)
{
    return List().removeOne(AService);
}
