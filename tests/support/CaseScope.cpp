/*
 * Keeps one QObject, made on first use, whose children EndCase deletes with it.
 */
#include "support/CaseScope.h"

namespace brim::test {

namespace {
QObject *GScope = nullptr;
}

QObject *CaseScope()
{
    if (!GScope)
        GScope = new QObject;
    return GScope;
}

void EndCase()
{
    delete GScope;
    GScope = nullptr;
}

} // namespace brim::test
