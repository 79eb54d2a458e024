#pragma once
// Notices of the service: one notice (title, text, pictures, link, level,
// read state) and the list of them, read from the service's JSON and from
// the local cache's XML.
#include "libs/vxlib/USysUtils.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

namespace pugi {
class xml_node;
}

enum TNoticeLevel { Level1, Level2, Level3, Level4 };
using TNoticeLevels = TEnumSet<TNoticeLevel>;

class TCustomNotice
{
public:
    QString ID() const { return FID; }
    QString Image() const { return FImage; }
    QString Title() const { return FTitle; }
    QString Content() const { return FContent; }
    QString Thumb() const { return FThumb; }
    QString URL() const { return FURL; }
    void SetURL(const QString &AValue) { FURL = AValue; }
    TNoticeLevel Level() const { return FLevel; }
    bool IsReaded() const { return FReaded; }
    void SetIsReaded(bool AValue) { FReaded = AValue; }
    QString AddTime() const { return FAddTime; }
    QString AbstractContent() const { return FAbstractContent; }

    // One notice object of the service. A "level" of 1 to 4 gives Level1 to
    // Level4; anything else (below 1, above 4, missing) the least, Level4.
    void ParseFromJSON(const QJsonObject &AObject);
    // One "notice" element of the cache.
    void ParseFromXML(const pugi::xml_node &ANode);
    void SaveToXML(pugi::xml_node ANode) const;

    static QString LevelName(TNoticeLevel ALevel);

private:
    QString FID;
    QString FImage;
    QString FTitle;
    QString FContent;
    QString FThumb;
    QString FURL;
    TNoticeLevel FLevel = Level4;
    bool FReaded = false;
    QString FAddTime;
    QString FAbstractContent;
};

class TCustomNotices
{
public:
    void ClearNotices() { FList.clear(); }
    TCustomNotice *GetNoticeByID(const QString &AID) const;
    bool HasNoticeByID(const QString &AID) const { return GetNoticeByID(AID) != nullptr; }
    void Add(std::unique_ptr<TCustomNotice> ANotice) { FList.push_back(std::move(ANotice)); }
    int Count() const { return int(FList.size()); }
    TCustomNotice *At(int AIndex) const { return FList.at(size_t(AIndex)).get(); }

private:
    std::vector<std::unique_ptr<TCustomNotice>> FList;
};
