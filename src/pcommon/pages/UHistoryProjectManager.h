#pragma once
// The recent projects: full paths, newest first, at most 20, stored as JSON
// in the config folder and merged with what other running instances stored.
#include "talvik/TalvikOptionBase.h"
#include "talvik/TalvikTypes.h"

#include <QStringList>
#include <memory>

inline constexpr int BrimMaxHistoryProjects = 20;

class THistoryOption : public TAppOptionBase
{
public:
    QString GetOptionFileName() const override;
    QString GetDefaultOptionJSON() const override { return QStringLiteral("{}"); }
    // The "history" array, made empty when missing.
    nlohmann::ordered_json &HistoryData();
};

class THistoryProjectChangeMessage : public TMessageBase
{
};

class THistoryProjectManager
{
public:
    THistoryProjectManager();
    THistoryProjectManager(const THistoryProjectManager &) = delete;
    THistoryProjectManager &operator=(const THistoryProjectManager &) = delete;

    void AddProject(const QString &AFilename);
    void Clean(const QString &AFilename);
    void CleanAll();

    const QString &CurrentProjectFileName() const { return FCurrentProjectFileName; }
    void SetCurrentProjectFileName(const QString &AValue);
    const QStringList &HistoryList() const { return FHistoryList; }
    IObservable *Observable() const { return FObservable.get(); }

    // The process-wide list, made on first use.
    static THistoryProjectManager *Instance();
    // Frees the process-wide list (program end, tests), so the next use reads the file again.
    static void ReleaseInstance();

private:
    void LoadPaths(THistoryOption &AOption, QStringList &AList) const;
    void Store(bool AIsMerge);
    void Notify();

    QStringList FHistoryList;
    QString FCurrentProjectFileName;
    std::unique_ptr<THistoryOption> FOption;
    std::shared_ptr<IObservable> FObservable;
};
