/*
 * Fills a notice from the service's JSON or from a cached XML element, and writes it back as XML.
 * Some names differ between the two forms: "thumb_image" and "URL" in JSON are "thumb" and "url"
 * in XML. The XML reader and writer must stay a matching pair, as one reads what the other wrote
 * in an earlier run.
 */
#include "UNoticeData.h"

#include "talvik/TalvikSystemUtils.h"

#include <pugixml.hpp>

namespace {

// Indexed by the TNoticeLevel value, so the order must follow the enum. The cache stores these
// texts, so a changed one no longer matches files already written.
const char *const KLevelNames[] = {"Level1", "Level2", "Level3", "Level4"};

QString Text(const QJsonObject &AObject, const char *AKey)
{
    return AObject.value(QLatin1String(AKey)).toString();
}

} // namespace

QString TCustomNotice::LevelName(TNoticeLevel ALevel)
{
    return QLatin1String(KLevelNames[int(ALevel)]);
}

void TCustomNotice::ParseFromJSON(const QJsonObject &AObject)
{
    FTitle = Text(AObject, "title");
    FContent = Text(AObject, "content");
    FImage = Text(AObject, "image");
    FURL = Text(AObject, "URL");
    const QJsonValue level = AObject.value(QStringLiteral("level"));
    // A fraction such as 2.5 also becomes 0 here and so ends as Level4; a plain 2 gives index 1,
    // Level2.
    const qint64 n = level.isDouble() ? level.toInteger(0) : 0;
    FLevel = n >= 1 && n <= 4 ? TNoticeLevel(n - 1) : Level4;
    FReaded = AObject.value(QStringLiteral("readed")).toBool(false);
    FID = Text(AObject, "ID");
    FThumb = Text(AObject, "thumb_image");
    const QDateTime added = ISO8601ToDateTime(Text(AObject, "addTime"));
    // The day is taken in UTC and can differ from the local one. An unreadable time leaves the
    // text empty.
    FAddTime = added.isValid() ? added.toUTC().toString(QStringLiteral("MM/dd/yyyy")) : QString();
    FAbstractContent = Text(AObject, "abstract");
}

void TCustomNotice::ParseFromXML(const pugi::xml_node &ANode)
{
    FID = ReadChildStr(ANode, QStringLiteral("ID"));
    FThumb = ReadChildStr(ANode, QStringLiteral("thumb"));
    FAddTime = ReadChildStr(ANode, QStringLiteral("addTime"));
    // Title and content are URL-encoded by SaveToXML, so they are decoded here; the other texts
    // are stored as they are.
    FTitle = URLDecode(ReadChildStr(ANode, QStringLiteral("title")));
    FImage = ReadChildStr(ANode, QStringLiteral("image"));
    FContent = URLDecode(ReadChildStr(ANode, QStringLiteral("content")));
    FURL = ReadChildStr(ANode, QStringLiteral("url"));
    if (!HasChildNode(ANode, QStringLiteral("level"))) {
        FLevel = Level4;
    } else {
        const QString name = ReadChildStr(ANode, QStringLiteral("level"));
        FLevel = Level1;
        for (int i = 0; i < 4; ++i)
            if (name == QLatin1String(KLevelNames[i]))
                FLevel = TNoticeLevel(i);
    }
    FReaded = ReadChildBool(ANode, QStringLiteral("readed"), false);
    FAbstractContent = ReadChildStr(ANode, QStringLiteral("abstract"));
}

void TCustomNotice::SaveToXML(pugi::xml_node ANode) const
{
    WriteChildStr(ANode, QStringLiteral("ID"), FID);
    WriteChildStr(ANode, QStringLiteral("thumb"), FThumb);
    WriteChildStr(ANode, QStringLiteral("addTime"), FAddTime);
    WriteChildStr(ANode, QStringLiteral("title"), URLEncode(FTitle));
    WriteChildStr(ANode, QStringLiteral("image"), FImage);
    WriteChildStr(ANode, QStringLiteral("content"), URLEncode(FContent));
    WriteChildStr(ANode, QStringLiteral("url"), FURL);
    WriteChildStr(ANode, QStringLiteral("level"), LevelName(FLevel));
    WriteChildBool(ANode, QStringLiteral("readed"), FReaded);
    WriteChildStr(ANode, QStringLiteral("abstract"), FAbstractContent);
}

TCustomNotice *TCustomNotices::GetNoticeByID(const QString &AID) const
{
    for (const auto &n : FList)
        if (n->ID() == AID)
            return n.get();
    return nullptr;
}
