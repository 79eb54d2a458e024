/*
 * Defines the global array of current texts and converts message IDs to their names and back.
 */
#include "pcommon/language/UMessageID.h"

#include <QHash>

TBrimMessageStrs MessageStrs;

QString BrimMessageIDName(TBrimMessageID id)
{
    if (id < 0 || id >= BrimMessageIDCount)
        return QString();
    return QString::fromLatin1(BrimMessageIDNames[id]);
}

// The index is built on the first call. Names must match in letter case, and id keeps its old
// value when false is returned.
bool BrimMessageIDFromName(const QString &name, TBrimMessageID &id)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        h.reserve(BrimMessageIDCount);
        for (int i = 0; i < BrimMessageIDCount; ++i)
            h.insert(QString::fromLatin1(BrimMessageIDNames[i]), i);
        return h;
    }();
    const auto it = index.constFind(name);
    if (it == index.constEnd())
        return false;
    id = TBrimMessageID(*it);
    return true;
}
