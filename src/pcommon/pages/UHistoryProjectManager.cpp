/*
 * Holds the recent project paths in memory and mirrors them to a JSON option file. The constructor
 * loads the file; AddProject, Clean and CleanAll change the list, store it and then notify the
 * observers. Additions are merged with the file, removals overwrite it. Exceptions while loading
 * or storing are swallowed, so the list goes on working in memory.
 */
#include "UHistoryProjectManager.h"

#include "UProjectManager.h"
#include "platform/ShellLauncher.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"

#include <QFileInfo>

namespace {

std::unique_ptr<THistoryProjectManager> &HistorySingleton()
{
    static std::unique_ptr<THistoryProjectManager> value;
    return value;
}

QString OldHistoryFileName() { return GetConfigDir() + QStringLiteral("/RecentProject.bko"); }

} // namespace

QString THistoryOption::GetOptionFileName() const { return GetConfigDir() + QStringLiteral("/RecentProject3.bko"); }

// A root that is no object, or a "history" that is no array, is replaced instead of reported, so
// callers can loop and assign without checks. The reference points into Data().
nlohmann::ordered_json &THistoryOption::HistoryData()
{
    if (!Data().is_object())
        Data() = nlohmann::ordered_json::object();
    auto it = Data().find("history");
    if (it == Data().end() || !it->is_array())
        Data()["history"] = nlohmann::ordered_json::array();
    return Data()["history"];
}

THistoryProjectManager *THistoryProjectManager::Instance()
{
    if (!HistorySingleton())
        HistorySingleton() = std::make_unique<THistoryProjectManager>();
    return HistorySingleton().get();
}

void THistoryProjectManager::ReleaseInstance() { HistorySingleton().reset(); }

THistoryProjectManager::THistoryProjectManager()
{
    try {
        THistoryOption probe;
        // The older list is copied only while the new file does not exist, and before the option
        // is created and read below.
        if (!QFileInfo::exists(probe.GetOptionFileName()) && QFileInfo::exists(OldHistoryFileName()))
            CopyFile(OldHistoryFileName(), probe.GetOptionFileName());
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Warn(QStringLiteral("The older recent-project list was not taken over: ")
                                     + QString::fromUtf8(e.what()));
    }
    FObservable = NewObservable();
    FOption = TAppOptionBase::Create<THistoryOption>();
    LoadPaths(*FOption, FHistoryList);
}

void THistoryProjectManager::LoadPaths(THistoryOption &AOption, QStringList &AList) const
{
    try {
        for (const auto &item : AOption.HistoryData()) {
            if (!item.is_string())
                continue;
            const QString path = QString::fromStdString(item.get<std::string>());
            // Paths whose file is gone and duplicates are left out; the first occurrence keeps its
            // place.
            if (QFileInfo(path).isFile() && !AList.contains(path)) {
                AList << path;
                // A project this program opened or saved: its folder may be shown.
                brim::platform::RegisterOwnPath(path);
            }
        }
    } catch (...) {
        // What was loaded stays.
    }
}

void THistoryProjectManager::Store(bool AIsMerge)
{
    if (AIsMerge) {
        try {
            // Another instance may have stored entries since this one read the file.
            auto disk = TAppOptionBase::Create<THistoryOption>();
            QStringList theirs;
            LoadPaths(*disk, theirs);
            // Entries found only in the file go to the end: own A, B and stored C, B, D give A, B,
            // C, D. The cut below therefore drops foreign and older entries first.
            for (const QString &path : theirs)
                if (!FHistoryList.contains(path))
                    FHistoryList << path;
        } catch (...) {
        }
    }
    while (FHistoryList.size() > BrimMaxHistoryProjects)
        FHistoryList.removeLast();
    try {
        nlohmann::ordered_json &history = FOption->HistoryData();
        history = nlohmann::ordered_json::array();
        for (const QString &path : FHistoryList)
            history.push_back(path.toStdString());
        FOption->Save();
    } catch (...) {
    }
}

void THistoryProjectManager::Notify() { FObservable->NotifyObservers(new THistoryProjectChangeMessage, true); }

void THistoryProjectManager::AddProject(const QString &AFilename)
{
    // Reporting the current project again changes nothing, not even its place in the list.
    if (AFilename == FCurrentProjectFileName)
        return;
    FCurrentProjectFileName = AFilename;
    // The demo project becomes the current one but never enters the list here.
    if (TextEquals(AFilename, TProjectManager::DemoProjectFileName()))
        return;
    try {
        if (!QFileInfo(AFilename).isFile())
            return;
        // Removing before inserting moves a known path to the front: A, B, C with C added becomes
        // C, A, B.
        FHistoryList.removeAll(AFilename);
        FHistoryList.insert(0, AFilename);
        brim::platform::RegisterOwnPath(AFilename);
        while (FHistoryList.size() > BrimMaxHistoryProjects)
            FHistoryList.removeLast();
        Store(true);
        Notify();
    } catch (...) {
    }
}

void THistoryProjectManager::Clean(const QString &AFilename)
{
    FHistoryList.removeAll(AFilename);
    // No merge here, as the file still holds the path and would bring it back.
    Store(false);
    Notify();
}

void THistoryProjectManager::CleanAll()
{
    FHistoryList.clear();
    Store(false);
    Notify();
}

void THistoryProjectManager::SetCurrentProjectFileName(const QString &AValue)
{
    FCurrentProjectFileName = AValue;
    Notify();
}
