/*
 * Reads a project tree from JSON by recursion; each node owns its children, so deleting the root
 * frees the whole tree.
 */
#include "pcommon/peltis/UPeltisTypes.h"

#include <QJsonArray>

TPeltisBlProject::~TPeltisBlProject()
{
    qDeleteAll(AppSets);
}

void TPeltisBlProject::ParseFromJson(const QJsonObject &AJson)
{
    Name = AJson.value(QStringLiteral("name")).toString();
    ID = AJson.value(QStringLiteral("_id")).toString();
    IsAppSet = AJson.value(QStringLiteral("isAppSet")).toBool(false);
    // Without the flag AppSets stays empty.
    if (!IsAppSet)
        return;
    for (const QJsonValue &v : AJson.value(QStringLiteral("appSets")).toArray()) {
        auto *child = new TPeltisBlProject;
        child->ParseFromJson(v.toObject());
        AppSets.append(child);
    }
}
