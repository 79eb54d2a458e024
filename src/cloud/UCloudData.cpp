/*
 * Converts between the service's text forms and the program's values: platform names, time stamps,
 * display dates and the JSON record of a project.
 */
#include "cloud/UCloudData.h"

#include <QTimeZone>

TBrimPlatform CloudPlatformFromName(const QString &AName)
{
    static const char *const names[] = {"MtMobile", "MtPad", "MtWeb", "MtDesktop", "MtBlank", "MtCustom"};
    // The position in the table becomes the enum value, so the names must stay in the order of
    // TBrimPlatform: "MtWeb" is at index 2 and gives TBrimPlatform(2). Case matters in the
    // comparison.
    for (int i = 0; i < int(std::size(names)); ++i)
        if (AName == QLatin1String(names[i]))
            return TBrimPlatform(i);
    return MtMobile;
}

QString CloudTimeText(const QDateTime &AValue)
{
    // The moment itself, whatever the local zone: converted, not relabelled.
    return AValue.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString CloudDateText(const QDateTime &AValue)
{
    return AValue.isValid() ? AValue.toLocalTime().toString(QStringLiteral("MM/dd/yyyy hh:mm")) : QString();
}

void TCloudProjectInfo::SetLatestVersionTime(const QDateTime &AValue)
{
    // Time and display text are set together so that they cannot drift apart; an invalid time
    // empties LastDate.
    FLatestVersionTime = AValue;
    LastDate = CloudDateText(AValue);
}

void TCloudProjectInfo::ParseFromJSON(const QJsonObject &AObject)
{
    ID = AObject.value(QStringLiteral("ID")).toString();
    Name = AObject.value(QStringLiteral("Title")).toString();
    key = AObject.value(QStringLiteral("Key")).toString();
    PublishedState = AObject.value(QStringLiteral("Published")).toBool(false);
    Version = AObject.value(QStringLiteral("Version")).toString();
    PageVersion = AObject.value(QStringLiteral("PageVersion")).toString();
    ShareURL = AObject.value(QStringLiteral("ShareURL")).toString();
    Password = AObject.value(QStringLiteral("Password")).toString();
    platform = CloudPlatformFromName(AObject.value(QStringLiteral("Platform")).toString());
    // Must follow the platform assignment. Platforms after MtPad, such as MtWeb, carry no key.
    if (platform > MtPad)
        key.clear();
    // Without this field the previous time and LastDate stay, whereas a missing text field above
    // becomes empty.
    if (AObject.contains(QStringLiteral("LatestVersionTime")))
        SetLatestVersionTime(QDateTime::fromSecsSinceEpoch(AObject.value(QStringLiteral("LatestVersionTime")).toInteger(),
                                                           Qt::UTC)
                                 .toLocalTime());
}
