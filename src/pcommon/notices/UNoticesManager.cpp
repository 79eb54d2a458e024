/*
 * Keeps one shared manager that polls the service for notices and holds them in a list. A fetch
 * that brings something new tells the listeners, may open a panel and rewrites the cache file; a
 * failed fetch falls back on that file. Closing a panel sends the read mark, and the local state
 * follows once the service has confirmed it. Panels and notices are matched by ID, since either
 * can go before the other.
 */
#include "UNoticesManager.h"

#include "FrameNotice.h"
#include "UNoticeUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UBrimLakeOptions.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFileInfo>
#include <QJsonArray>

#include <pugixml.hpp>

namespace {
// The holder is a function's static, so it is built on first use and can be emptied again by
// FreeInstance.
std::unique_ptr<TNoticesManager> &NoticesManagerInstance()
{
    static std::unique_ptr<TNoticesManager> instance;
    return instance;
}
} // namespace

TNoticesManager &TNoticesManager::I()
{
    // The constructor is private, which rules out make_unique. A call after FreeInstance builds a
    // fresh manager that is not started.
    if (!NoticesManagerInstance())
        NoticesManagerInstance().reset(new TNoticesManager());
    return *NoticesManagerInstance();
}

bool TNoticesManager::HasInstance()
{
    return bool(NoticesManagerInstance());
}

void TNoticesManager::FreeInstance()
{
    NoticesManagerInstance().reset();
}

TNoticesManager::TNoticesManager()
{
    const QString folder = GetUserDataDir() + QStringLiteral("/notice");
    ForceDirectories(folder);
    FLocalCacheFile = folder + QStringLiteral("/notices.xml");
    FTimer.setSingleShot(false);
    connect(&FTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

TNoticesManager::~TNoticesManager()
{
    FTimer.stop();
    // A panel already destroyed has left a null QPointer, and deleting null does nothing.
    for (const QPointer<TFrame_Notice> &p : FNoticePanels)
        delete p.data();
    FNoticePanels.clear();
}

void TNoticesManager::Start()
{
    if (IsPreviewAppMode || FIsStart)
        return;
    // The first fetch comes 5 seconds after the start; OnTimer then stretches the interval.
    FTimer.setInterval(5000);
    FTimer.start();
    FIsStart = true;
}

void TNoticesManager::Stop()
{
    FTimer.stop();
    FIsStart = false;
    // The member list is emptied before the panels are deleted, so code that runs during their
    // destruction finds no half-deleted list. The panels go before the notices because they hold
    // plain pointers to them.
    const auto panels = FNoticePanels;
    FNoticePanels.clear();
    for (const QPointer<TFrame_Notice> &p : panels)
        delete p.data();
    FNotices.ClearNotices();
    DoNotify();
}

void TNoticesManager::OnTimer()
{
    FTimer.stop();
    // 1800000 ms are 30 minutes; this replaces the short first interval.
    FTimer.setInterval(1800000);
    FTimer.start();
    LoadRemoteNotices();
}

void TNoticesManager::RegisterNotifiction(QObject *AOwner, std::function<void()> AEvent)
{
    // A second registration for the same owner is ignored, and the first closure stays.
    for (const auto &entry : FNotifictions)
        if (entry.first == AOwner)
            return;
    FNotifictions.append({AOwner, std::move(AEvent)});
}

void TNoticesManager::UnRegisterNotification(QObject *AOwner)
{
    // Walking down keeps the indexes still to be visited valid after a removal. Entries whose
    // owner has died are dropped on the way.
    for (qsizetype i = FNotifictions.size() - 1; i >= 0; --i)
        if (FNotifictions[i].first == AOwner || !FNotifictions[i].first)
            FNotifictions.removeAt(i);
}

void TNoticesManager::DoNotify()
{
    // The copy lets a listener register or unregister during its own call. The owner is checked
    // right before each call, so one destroyed by an earlier listener is passed over.
    const auto listeners = FNotifictions;
    for (const auto &[owner, event] : listeners)
        if (owner && event)
            event();
}

int TNoticesManager::NotReadedCount() const
{
    int count = 0;
    for (int i = 0; i < FNotices.Count(); ++i)
        count += FNotices.At(i)->IsReaded() ? 0 : 1;
    return count;
}

int TNoticesManager::GetLevelCount(TNoticeLevel ALevel) const
{
    int count = 0;
    for (int i = 0; i < FNotices.Count(); ++i)
        count += !FNotices.At(i)->IsReaded() && FNotices.At(i)->Level() == ALevel ? 1 : 0;
    return count;
}

bool TNoticesManager::HasNoticeByLevels(TNoticeLevels ALevels) const
{
    for (int i = 0; i < FNotices.Count(); ++i)
        if (!FNotices.At(i)->IsReaded() && ALevels.Contains(FNotices.At(i)->Level()))
            return true;
    return false;
}

TCustomNotice *TNoticesManager::NewImportantAndNotReadedNotice() const
{
    // The level is the outer loop, so it outranks the list order: with a Level2 notice first and a
    // Level1 notice second, the second is returned.
    for (TNoticeLevel level : {Level1, Level2})
        for (int i = 0; i < FNotices.Count(); ++i)
            if (!FNotices.At(i)->IsReaded() && FNotices.At(i)->Level() == level)
                return FNotices.At(i);
    return nullptr;
}

bool TNoticesManager::AddNotices(const QJsonObject &AReply)
{
    bool added = false;
    for (const QJsonValue &v : AReply.value(QStringLiteral("payload")).toArray()) {
        if (!v.isObject())
            continue;
        auto notice = std::make_unique<TCustomNotice>();
        notice->ParseFromJSON(v.toObject());
        // A known ID keeps the notice in memory with its read state; the reply does not update it.
        // Notices missing from the reply are not removed either.
        if (notice->ID().isEmpty() || FNotices.HasNoticeByID(notice->ID()))
            continue;
        FNotices.Add(std::move(notice));
        added = true;
    }
    return added;
}

void TNoticesManager::LoadRemoteNotices()
{
    // The reply may arrive after the manager has been freed or stopped, hence the guarded pointer
    // and the FIsStart test in both closures.
    QPointer<TNoticesManager> self(this);
    UNoticeUtils::RequestAllNotices(
        this,
        [self](const QJsonObject &AReply) {
            if (!self || !self->FIsStart || !self->AddNotices(AReply))
                return;
            // Reached only when a notice was added; a reply with nothing new causes no
            // notification, panel or save.
            self->DoNotify();
            self->ShowNoticePanel(self->NewImportantAndNotReadedNotice());
            self->SaveLocalNotices();
        },
        [self](const QString &) {
            if (self && self->FIsStart)
                self->LoadLocalNotices();
        });
}

void TNoticesManager::ShowNoticePanel(TCustomNotice *ANotice)
{
    if (!ANotice)
        return;
    // One panel per notice ID. Below, the user's option can hold back a Level2 notice but not a
    // Level1 one.
    for (const QPointer<TFrame_Notice> &p : FNoticePanels)
        if (p && p->NoticeID() == ANotice->ID())
            return;
    if (ANotice->Level() == Level2 && !GetAppOption()->IsPromptNotices)
        return;
    QWidget *host = GetMainForm();
    if (!host)
        return;
    auto *panel = new TFrame_Notice(host);
    panel->SetNotice(ANotice);
    FNoticePanels.append(panel);
    panel->OnClose = [this](TFrame_Notice *APanel) { OnNoticePanelClose(APanel); };
    panel->show();
    panel->raise();
    ArrangeNoticePanels();
}

void TNoticesManager::ArrangeNoticePanels()
{
    QWidget *host = GetMainForm();
    if (!host)
        return;
    // Stacks the panels upwards from the bottom edge, the newest lowest. In a host 800 high with
    // two panels of 200, the newest is placed at 800 - 220 = 580 and the older one at 360.
    int y = host->height();
    for (qsizetype i = FNoticePanels.size() - 1; i >= 0; --i) {
        TFrame_Notice *panel = FNoticePanels[i];
        if (!panel)
            continue;
        y -= panel->height() + 20;
        panel->move(host->width() - panel->width() - 20, y);
    }
}

void TNoticesManager::OnNoticePanelClose(TFrame_Notice *APanel)
{
    // The panel is found again by ID because its notice may have left the list. If the request
    // fails, the notice stays unread here.
    if (TCustomNotice *notice = FNotices.GetNoticeByID(APanel->NoticeID())) {
        QPointer<TNoticesManager> self(this);
        UNoticeUtils::TagReaded(
            GetMainForm(), notice,
            [self](TCustomNotice *) {
                if (!self)
                    return;
                self->SaveLocalNotices();
                self->DoNotify();
            },
            nullptr);
    }
    // This takes the panel off the list without deleting it; the others then move down into the
    // gap.
    FNoticePanels.removeAll(APanel);
    ArrangeNoticePanels();
}

void TNoticesManager::CloseReadedPanels()
{
    for (qsizetype i = FNoticePanels.size() - 1; i >= 0; --i) {
        TFrame_Notice *panel = FNoticePanels[i];
        if (!panel) {
            FNoticePanels.removeAt(i);
            continue;
        }
        // A panel whose notice is no longer listed closes as well.
        const TCustomNotice *notice = FNotices.GetNoticeByID(panel->NoticeID());
        if (!notice || notice->IsReaded()) {
            FNoticePanels.removeAt(i);
            delete panel;
        }
    }
    ArrangeNoticePanels();
}

void TNoticesManager::Refresh(bool IsNeedSave)
{
    // Saving comes first, so the file already holds the new state when the listeners run.
    if (IsNeedSave)
        SaveLocalNotices();
    CloseReadedPanels();
    DoNotify();
}

void TNoticesManager::SaveLocalNotices()
{
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("notices");
        for (int i = 0; i < FNotices.Count(); ++i)
            FNotices.At(i)->SaveToXML(root.append_child("notice"));
        SaveXmlDocumentToFile(doc, FLocalCacheFile);
    } catch (...) {
        // The cache is a convenience: a failed write changes nothing else.
    }
}

void TNoticesManager::LoadLocalNotices()
{
    const QFileInfo info(FLocalCacheFile);
    // An unchanged file is not read again, which keeps the list in memory. SaveLocalNotices does
    // not record its own write time, so a file saved since the last load is read once more.
    if (!info.isFile() || info.lastModified() == FBeforLocalFileUpdateTime)
        return;
    FBeforLocalFileUpdateTime = info.lastModified();
    // The cached notices replace the list; they are not merged into it.
    FNotices.ClearNotices();
    try {
        pugi::xml_document doc;
        if (LoadXmlDocumentFromFile(doc, FLocalCacheFile)) {
            const pugi::xml_node root = doc.child("notices");
            for (pugi::xml_node n = root.child("notice"); n; n = n.next_sibling("notice")) {
                auto notice = std::make_unique<TCustomNotice>();
                notice->ParseFromXML(n);
                FNotices.Add(std::move(notice));
            }
        }
    } catch (...) {
        // What was read stays.
    }
    DoNotify();
}
