/*
 * Keeps event handlers grouped by event name and holds the project and revision records. A project
 * is filled from JSON or cloned without raising an event. The setters defined here compare first,
 * then store, then trigger the change event, so a handler already sees the new value. The revision
 * record is plain data and has no events.
 */
#include "UEnterpriseData.h"

namespace {
const QString KChangeEvent = QStringLiteral("Change");
} // namespace

void TDispatcher::Trigger(const QString &AEventType)
{
    // AddEvent keeps one entry for each name regardless of case, so the first match is the only
    // one.
    for (const auto &entry : FEventList) {
        if (entry.first.compare(AEventType, Qt::CaseInsensitive) != 0)
            continue;
        // A copy: a handler may add or remove handlers.
        const QList<TDispatchEvent> handlers = entry.second;
        // Because the copy is walked, a handler removed during this round is still called, and one
        // added during it waits for the next Trigger.
        for (qsizetype i = handlers.size() - 1; i >= 0; --i)
            if (handlers[i])
                handlers[i](this);
        // Leaves the loop without touching FEventList again: a handler may have added a new event
        // name, which can move the entries.
        return;
    }
}

void TDispatcher::AddEvent(const QString &AEventType, const TDispatchEvent &AEvent)
{
    for (auto &entry : FEventList) {
        if (entry.first.compare(AEventType, Qt::CaseInsensitive) != 0)
            continue;
        // A method registered twice would run twice for each Trigger.
        for (const TDispatchEvent &e : entry.second)
            if (e == AEvent)
                return;
        entry.second.append(AEvent);
        return;
    }
    // The first handler for a name creates its entry, spelled as given here.
    FEventList.append({AEventType, {AEvent}});
}

void TDispatcher::RemoveEvent(const QString &AEventType, const TDispatchEvent &AEvent)
{
    for (auto &entry : FEventList) {
        if (entry.first.compare(AEventType, Qt::CaseInsensitive) != 0)
            continue;
        // The entry stays even when its handler list becomes empty, and a later AddEvent with the
        // same name fills it again.
        entry.second.removeIf([&](const TDispatchEvent &e) { return e == AEvent; });
        return;
    }
}

std::unique_ptr<TProjectInfo> TProjectInfo::ParseFromJSON(const QJsonObject &AJson)
{
    // A missing key, or a value of another type, reads as an empty text or false instead of
    // failing. An ID sent as the number 12 therefore gives an empty FID.
    auto p = std::make_unique<TProjectInfo>();
    p->FID = AJson.value(QStringLiteral("ID")).toString();
    p->FTitle = AJson.value(QStringLiteral("Title")).toString();
    p->FCode = AJson.value(QStringLiteral("Key")).toString();
    p->FPlatform = UBrimEnterpriseType::PlatformFromName(AJson.value(QStringLiteral("Platform")).toString());
    p->FSharePassword = AJson.value(QStringLiteral("Password")).toString();
    p->FURL = AJson.value(QStringLiteral("ShareURL")).toString();
    p->FLastUpdatTime = UBrimEnterpriseType::ParseUtcTime(AJson.value(QStringLiteral("UpdateTime")).toString());
    p->FIsPublished = AJson.value(QStringLiteral("Published")).toBool();
    p->FIsMine = AJson.value(QStringLiteral("IsMine")).toBool();
    p->FVersion = AJson.value(QStringLiteral("Version")).toString();
    p->FPageVersion = AJson.value(QStringLiteral("PageVersion")).toString();
    // Without the key the team stays 0; a value that is not a JSON number, such as the text "7",
    // also gives 0.
    if (AJson.contains(QStringLiteral("teamID")))
        p->FTeamID = AJson.value(QStringLiteral("teamID")).toInteger();
    return p;
}

std::unique_ptr<TProjectInfo> TProjectInfo::Clone() const
{
    // Copies field by field and leaves the handlers out, so changes to the clone do not reach the
    // listeners of the source. A new field has to be added here as well.
    auto p = std::make_unique<TProjectInfo>();
    p->FID = FID;
    p->FTitle = FTitle;
    p->FCode = FCode;
    p->FLastUpdatTime = FLastUpdatTime;
    p->FPlatform = FPlatform;
    p->FIsPublished = FIsPublished;
    p->FURL = FURL;
    p->FSharePassword = FSharePassword;
    p->FQRCodeURL = FQRCodeURL;
    p->FVersion = FVersion;
    p->FIsMine = FIsMine;
    p->FPageVersion = FPageVersion;
    p->FLocalPath = FLocalPath;
    p->FTeamID = FTeamID;
    return p;
}

void TProjectInfo::SetKey(const QString &AValue)
{
    // The early return also keeps a handler that sets the same value again from starting an
    // endless chain of events. The setters below follow the same pattern.
    if (FCode == AValue)
        return;
    FCode = AValue;
    Trigger(KChangeEvent);
}

void TProjectInfo::SetIsPublished(bool AValue)
{
    if (FIsPublished == AValue)
        return;
    FIsPublished = AValue;
    Trigger(KChangeEvent);
}

void TProjectInfo::SetShareURL(const QString &AValue)
{
    if (FURL == AValue)
        return;
    FURL = AValue;
    Trigger(KChangeEvent);
}

void TProjectInfo::SetPassword(const QString &AValue)
{
    if (FSharePassword == AValue)
        return;
    FSharePassword = AValue;
    Trigger(KChangeEvent);
}

void TProjectInfo::SetIsMine(bool AValue)
{
    if (FIsMine == AValue)
        return;
    FIsMine = AValue;
    Trigger(KChangeEvent);
}

// Version is not read from the JSON and keeps the value it had.
void TProjectHistoryVersionInfo::CreateFrom(const QJsonObject &AJson)
{
    SyncTime = UBrimEnterpriseType::ParseUtcTime(AJson.value(QStringLiteral("AddTime")).toString());
    DownloadURL = AJson.value(QStringLiteral("URL")).toString();
    Owner = AJson.value(QStringLiteral("Author")).toString();
    Comments = AJson.value(QStringLiteral("Message")).toString();
    PreviewURL = AJson.value(QStringLiteral("PreviewURL")).toString();
}
