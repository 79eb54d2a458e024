#pragma once
// What the design-handoff service lists: teams, projects and the project
// sets that group them, and the signed-in user of that service.
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

struct TTeam
{
    QString Name;
    QString ID;
};

class TPeltisBlProject
{
public:
    TPeltisBlProject() = default;
    ~TPeltisBlProject();
    TPeltisBlProject(const TPeltisBlProject &) = delete;
    TPeltisBlProject &operator=(const TPeltisBlProject &) = delete;

    // Reads one project object ("name", "_id", "isAppSet" and, for a set,
    // its "appSets", nested sets included).
    void ParseFromJson(const QJsonObject &AJson);

    QString Name;
    QString ID;
    bool IsAppSet = false;
    QList<TPeltisBlProject *> AppSets; // owned; sets only
    bool Collapse = true;               // shown collapsed in the project box
};

class TPeltisUserInfo
{
public:
    qint64 ID = 0;
    QString Email;
    QString Token;
    QString DefaultPeltisTeamID;
};

// Every failure of the client: a code and a text.
using TErrorProc = std::function<void(int ACode, const QString &AMessage)>;
