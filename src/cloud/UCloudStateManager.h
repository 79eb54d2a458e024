#pragma once
// Which local projects are linked to a cloud copy: "syncRecord.xml" in the
// "sync" folder of the user data folder. A record is found by equal project
// ID and name; the first match wins.
#include <QList>
#include <QString>

#include <memory>

struct TCloudState
{
    QString ProjectName;
    QString ID; // the local project ID
    QString CloudID;
    bool IsNeedPushWhenClosing = false;
};

class TCloudStateManager
{
public:
    explicit TCloudStateManager(QString AConfigName);
    ~TCloudStateManager();

    // The manager of the user data folder, read on first use.
    static TCloudStateManager &I();
    // Writes and frees the instance (program end; tests start afresh).
    static void FreeInstance();

    void AddRecord(const QString &AID, const QString &ACloudID, const QString &AName);
    void RemoveRecord(const QString &AID, const QString &AName);
    QString GetCloudIDBy(const QString &AID, const QString &AName) const;
    bool IsNeedPushWhenClosing(const QString &AID, const QString &AName) const;
    void UnPushWhenClosing(const QString &AID, const QString &AName);

    const QList<TCloudState> &Items() const { return FItems; }
    const QString &ConfigName() const { return FConfigName; }
    void Load();
    // Read and write errors are ignored: the record is a convenience.
    void Save() const;

private:
    int Find(const QString &AID, const QString &AName) const;

    QList<TCloudState> FItems;
    QString FConfigName;
};

QString GetCloudIDBy(const QString &AID, const QString &AName);
