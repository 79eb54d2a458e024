/*
 * Turns the permission XML into one entry for each role element with a known name, kept in
 * separate team and project lists. The constructors pass the bytes to Load, which walks from the
 * root through team or project and role down to the single items. Input that cannot be read leaves
 * both lists empty and the loaded flag false.
 */
#include "UBrimPermissionDocument.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Reads the items of one "single" or "toOther" element.
template <typename TItemProc>
void ReadPermissionItems(QXmlStreamReader &AReader, TItemProc AProc)
{
    // Stops at the end tag of the enclosing element, so the caller's own loop goes on with the
    // next sibling.
    while (AReader.readNextStartElement()) {
        if (AReader.name() == QLatin1String("item"))
            AProc(AReader.attributes());
        // AProc looks at the attributes only, so the item is still open here. Without the skip the
        // next read would meet the item's end tag, return false and end the loop after the first
        // item.
        AReader.skipCurrentElement();
    }
}

int PermissionState(const QXmlStreamAttributes &AAttrs)
{
    // A missing or non-numeric state becomes 0, which refuses: "1" gives 1, while "yes" gives 0.
    bool ok = false;
    const int v = AAttrs.value(QLatin1String("state")).toInt(&ok);
    return ok ? v : 0;
}

// An unknown operation reads as soNone, which no caller asks.
TOperationName PermissionOperation(const QXmlStreamAttributes &AAttrs)
{
    return UOperationTypes::OperationFromText(AAttrs.value(QLatin1String("operation")).toString()).value_or(soNone);
}

} // namespace

TPermissionDocument::TPermissionDocument()
{
    Load(DefaultTable());
}

TPermissionDocument::TPermissionDocument(const QByteArray &AXml)
{
    Load(AXml);
}

QByteArray TPermissionDocument::DefaultTable()
{
    // Qt needs this call to register a resource that is linked in from a static library.
    Q_INIT_RESOURCE(TeamAccessRes); // read by its path below, never through the key index
    QFile f(QStringLiteral(":/teamaccess/ENTERPRISE_PERMISSION_DEFAULT"));
    // The empty bytes returned on failure have no root element, so Load stops at its first test.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TPermissionDocument::Load(const QByteArray &AXml)
{
    using namespace UOperationTypes;
    QXmlStreamReader reader(AXml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("permission"))
        return;
    while (reader.readNextStartElement()) {
        const bool team = reader.name() == QLatin1String("team");
        if (!team && reader.name() != QLatin1String("project")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("role")) {
                reader.skipCurrentElement();
                continue;
            }
            // A role name the program does not know never stands for a
            // known role: its rules are dropped, so they grant nobody.
            const QString name = reader.attributes().value(QLatin1String("name")).toString();
            // Stays null for an unknown role. Its child elements are still read to the end, so
            // that the reader stands behind this role when the next one is looked for.
            std::unique_ptr<TAbstractOperationData> entry;
            if (team) {
                if (const auto role = KnownRoleFromText(name, rtIdentifier)) {
                    auto data = std::make_unique<TTeamOperationData>();
                    data->Role = *role;
                    entry = std::move(data);
                }
            } else if (const auto role = KnownProjectRoleFromText(name, rtIdentifier)) {
                auto data = std::make_unique<TProjectOperationData>();
                data->Role = *role;
                entry = std::move(data);
            }
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("single")) {
                    ReadPermissionItems(reader, [&](const QXmlStreamAttributes &a) {
                        // Appending keeps the order of the table, which matters because the first
                        // matching rule decides.
                        if (entry)
                            entry->SingleList().append({PermissionState(a), PermissionOperation(a)});
                    });
                } else if (reader.name() == QLatin1String("toOther")) {
                    ReadPermissionItems(reader, [&](const QXmlStreamAttributes &a) {
                        if (!entry)
                            return;
                        TToOtherOperationItem item;
                        item.FState = PermissionState(a);
                        item.FOperation = PermissionOperation(a);
                        // The kind of section decides which target attribute is read, so a project
                        // rule is matched by targetProjectRole alone.
                        if (team) {
                            const auto target = KnownRoleFromText(a.value(QLatin1String("targetTeamRole")).toString(),
                                                                  rtIdentifier);
                            if (!target)
                                return; // a rule towards an unknown role applies to nobody
                            item.FTargetTeamRole = *target;
                        } else {
                            const auto target = KnownProjectRoleFromText(
                                a.value(QLatin1String("targetProjectRole")).toString(), rtIdentifier);
                            if (!target)
                                return;
                            item.FTargetProjectRole = *target;
                        }
                        entry->ToOtherList().append(item);
                    });
                } else {
                    reader.skipCurrentElement();
                }
            }
            if (!entry)
                continue;
            // The same flag chose the class when the entry was made, so it tells which derived
            // type the pointer really has and the cast is exact.
            if (team)
                FTeamList.emplace_back(static_cast<TTeamOperationData *>(entry.release()));
            else
                FProjectList.emplace_back(static_cast<TProjectOperationData *>(entry.release()));
        }
    }
    // An error shows up only once reading stops, when earlier roles may already be stored. A table
    // cut off after its second role would otherwise keep the first ones.
    if (reader.hasError()) {
        // A damaged table grants nothing.
        FTeamList.clear();
        FProjectList.clear();
        return;
    }
    // Tells that the table was readable, not that it holds rules: a bare permission element also
    // counts as loaded, with both lists empty.
    FLoaded = true;
}
