#pragma once
// The notices of the logged-in user: fetched shortly after log-in and then
// every 30 minutes, kept in memory and in a local cache file, a panel at the
// lower right of the main window for a new important unread notice, read
// marks sent to the service, and listeners told of every change.
#include "UNoticeData.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class TFrame_Notice;

class TNoticesManager : public QObject
{
    Q_OBJECT
public:
    ~TNoticesManager() override;
    static TNoticesManager &I();
    static bool HasInstance();
    static void FreeInstance();

    TCustomNotices &Notices() { return FNotices; }
    QString LocalCacheFile() const { return FLocalCacheFile; }
    bool IsStarted() const { return FIsStart; }
    QTimer &Timer() { return FTimer; }

    void Start();
    void Stop();
    void Refresh(bool IsNeedSave);
    // Adds the listener of AOwner (one per owner); it goes with its owner.
    void RegisterNotifiction(QObject *AOwner, std::function<void()> AEvent);
    void UnRegisterNotification(QObject *AOwner);

    int NotReadedCount() const;
    int GetLevelCount(TNoticeLevel ALevel) const;
    bool HasNotReaded() const { return NotReadedCount() > 0; }
    bool HasNoticeByLevels(TNoticeLevels ALevels) const;
    // The first unread Level1 notice, else the first unread Level2 one.
    TCustomNotice *NewImportantAndNotReadedNotice() const;

    // The open notice panels, in order of opening.
    const QList<QPointer<TFrame_Notice>> &NoticePanels() const { return FNoticePanels; }
    void ShowNoticePanel(TCustomNotice *ANotice);
    void ArrangeNoticePanels();
    void CloseReadedPanels();

    // One fetch from the service now (the timer's work).
    void LoadRemoteNotices();
    void SaveLocalNotices();
    void LoadLocalNotices();
    // Takes the notices of a reply's "payload"; true when one was new.
    bool AddNotices(const QJsonObject &AReply);

private:
    TNoticesManager();
    void OnTimer();
    void DoNotify();
    void OnNoticePanelClose(TFrame_Notice *APanel);

    QString FLocalCacheFile;
    TCustomNotices FNotices;
    QTimer FTimer;
    QList<QPair<QPointer<QObject>, std::function<void()>>> FNotifictions;
    QList<QPointer<TFrame_Notice>> FNoticePanels;
    bool FIsStart = false;
    QDateTime FBeforLocalFileUpdateTime;
};
