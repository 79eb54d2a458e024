/*
 * Treats each history list as a bounded stack with the newest ID at the end.
 */
#include "UBrimProjectPageNavigation.h"

void TPageNavigation::RemovePage(const QString &APageID)
{
    RemoveNextPage(APageID, true);
    RemovePreviousPage(APageID, true);
}

void TPageNavigation::Push(QStringList &AList, const QString &AID)
{
    AList.append(AID);
    while (AList.size() > MaxEntries)
        AList.removeFirst();
}

QString TPageNavigation::Pop(QStringList &AList)
{
    if (AList.isEmpty())
        return QString();
    return AList.takeLast();
}

void TPageNavigation::Remove(QStringList &AList, const QString &AID, bool IsRemoveAll)
{
    // Runs backwards so that a removal leaves the indexes still to visit unchanged, and a single
    // removal takes the newest match.
    for (qsizetype i = AList.size() - 1; i >= 0; --i) {
        if (AList.at(i) == AID) {
            AList.removeAt(i);
            if (!IsRemoveAll)
                return;
        }
    }
}
