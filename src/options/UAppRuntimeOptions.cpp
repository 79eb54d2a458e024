#include "options/UAppRuntimeOptions.h"

#include <QList>
#include <QPair>

namespace {

struct TRuntimeBag
{
    QList<QPair<QString, QVariant>> Items; // few names: a list keeps it simple

    qsizetype IndexOf(const QString &name) const
    {
        for (qsizetype i = 0; i < Items.size(); ++i)
            if (Items[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

TRuntimeBag &Bag()
{
    static TRuntimeBag bag;
    return bag;
}

} // namespace

QVariant TAppRuntimeOptions::GetProperties(const QString &name)
{
    const qsizetype i = Bag().IndexOf(name);
    return i < 0 ? QVariant() : Bag().Items[i].second;
}

void TAppRuntimeOptions::SetProperties(const QString &name, const QVariant &value)
{
    const qsizetype i = Bag().IndexOf(name);
    if (i < 0)
        Bag().Items.append({name, value});
    else
        Bag().Items[i].second = value;
}

bool TAppRuntimeOptions::IsTrue(const QString &name)
{
    const QVariant v = GetProperties(name);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QString TAppRuntimeOptions::AsJSON()
{
    // The class itself has no fields: its JSON form is an empty object and
    // never shows what the bag holds.
    return QStringLiteral("{}");
}

void TAppRuntimeOptions::Clear()
{
    Bag().Items.clear();
}
