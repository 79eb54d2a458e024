/*
 * Turns the XML index of an icon library into its parameters and a flat list of items.
 * LoadFromStream() reads the groups first into a temporary map, because each item names its group
 * by id and takes over that group's priority and display name. Structural errors, such as a
 * missing element or an unknown group, are raised as EBrimError and end the load.
 */
#include "assets/icons/UIconAssetDocument.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QHash>
#include <QMetaEnum>

namespace {

// Walks the names in Qt's meta-object, so E must be registered with Q_ENUM or Q_ENUM_NS. An empty
// or unknown name ends in ANone.
template <typename E> E IconDocEnumOfName(const QString &AName, E ANone)
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i)
        if (AName.compare(QLatin1String(meta.key(i)), Qt::CaseInsensitive) == 0)
            return static_cast<E>(meta.value(i));
    return ANone;
}

pugi::xml_node IconDocRequiredChild(const pugi::xml_node &ANode, const char *AName)
{
    const pugi::xml_node child = GetChildNode(ANode, QString::fromLatin1(AName));
    if (!child)
        throw EBrimError(QStringLiteral("The icon library index has no \"%1\" element.").arg(QLatin1String(AName)));
    return child;
}

} // namespace

TIconLibDocument::TIconLibDocument() : FLibParams(std::make_unique<TIconLibParams>()) {}

TIconOwnerType TIconLibDocument::StrToOwnerType(const QString &AName)
{
    return IconDocEnumOfName(AName, IconOwnerTypeNone);
}

TIconSortType TIconLibDocument::StrToSortType(const QString &AName)
{
    return IconDocEnumOfName(AName, IconSortTypeNone);
}

// The key "IconTagSymbol" is looked up as the message "msgIconTagSymbol". The text is fetched at
// the time of the call, so loaded items keep the language that was current during the load.
QString TIconLibDocument::GetGroupName(const QString &ALangKey)
{
    if (ALangKey.isEmpty())
        RaiseUnknownError();
    TBrimMessageID id;
    if (!BrimMessageIDFromName(QStringLiteral("msg") + ALangKey, id))
        throw EBrimError(QStringLiteral("Icon group %1 name is null.").arg(ALangKey));
    return MessageStrs[id];
}

void TIconLibDocument::LoadFromStream(const QByteArray &AStream)
{
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocument(doc, AStream, &error))
        throw EBrimError(QStringLiteral("The icon library index cannot be read: %1").arg(error));
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node params = IconDocRequiredChild(root, "params");
    const pugi::xml_node groups = IconDocRequiredChild(root, "groups");
    const pugi::xml_node items = IconDocRequiredChild(root, "items");

    FLibParams->OwnerType = StrToOwnerType(ReadAttrStr(params, QStringLiteral("OwnerType")));
    FLibParams->SortType = StrToSortType(ReadAttrStr(params, QStringLiteral("SortType")));
    FLibParams->LibName = ReadAttrStr(params, QStringLiteral("Name"));

    QHash<QString, TIconGroupItem> groupMap;
    for (pugi::xml_node g = groups.first_child(); g; g = g.next_sibling()) {
        // Comments and other nodes that are not elements may stand between the groups; they are
        // skipped here and in the item loop.
        if (g.type() != pugi::node_element)
            continue;
        TIconGroupItem group;
        group.GroupID = ReadAttrStr(g, QStringLiteral("name"));
        group.Priority = ReadAttrInt(g, QStringLiteral("priority"), 0);
        group.GroupName = GetGroupName(ReadAttrStr(g, QStringLiteral("langKey")));
        // Items refer to groups by this id, so a second group with the same id would make the
        // reference ambiguous.
        if (groupMap.contains(group.GroupID))
            throw EBrimError(QStringLiteral("Duplicate icon group \"%1\".").arg(group.GroupID));
        groupMap.insert(group.GroupID, group);
    }

    std::vector<std::unique_ptr<TIconLibItem>> list;
    for (pugi::xml_node i = items.first_child(); i; i = i.next_sibling()) {
        if (i.type() != pugi::node_element)
            continue;
        auto item = std::make_unique<TIconLibItem>();
        item->ID = ReadAttrStr(i, QStringLiteral("id")).trimmed();
        const QString groupText = XmlNodeText(GetChildNode(i, QStringLiteral("group")));
        // The lookup is exact, including case, unlike the enum names above.
        const auto group = groupMap.constFind(groupText);
        if (group == groupMap.constEnd())
            throw EBrimError(groupText + QStringLiteral(" missing."));
        // Copied into the item because the group map ends with this function.
        item->Priority = group->Priority;
        item->GroupName = group->GroupName;
        // The searchKey element is mandatory, but its three language children are not checked for
        // presence here.
        const pugi::xml_node keys = IconDocRequiredChild(i, "searchKey");
        item->SearchZn = XmlNodeText(GetChildNode(keys, QStringLiteral("zhCN"))).trimmed();
        item->SearchEn = XmlNodeText(GetChildNode(keys, QStringLiteral("enUS"))).trimmed();
        item->SearchSpell = XmlNodeText(GetChildNode(keys, QStringLiteral("zhSpell"))).trimmed();
        list.push_back(std::move(item));
    }
    // Replaced only after the last item has been read, so an error in a group or an item leaves
    // the previous item list in place.
    FLibItemList = std::move(list);
}
