#pragma once
// The one long operation under way (opening, closing, exporting, preview...),
// so that other code can refuse or postpone work while it runs.
#include <QString>
#include <functional>

enum class TBrimAppStatus { asNormal, asOpeningProject, asClosingProject, asExporting, asPreview, asSuspend, asQuitApp };

class TBrimAppStatusManager
{
public:
    TBrimAppStatus AppStatus() const { return FAppStatus; }
    bool IsAppStatusLocked() const { return FIsAppStatusLocked; }

    // Takes the status unless one is already held (no nesting) or S is normal.
    void SetAppStatus(TBrimAppStatus S);
    // Only the holder of a status ends it; then a parked open request runs.
    void RestoreAppStatus(TBrimAppStatus S);

    std::function<void(TBrimAppStatusManager *)> OnChange;
    QString FilePath;
    std::function<void(const QString &)> StatusProc;

private:
    TBrimAppStatus FAppStatus = TBrimAppStatus::asNormal;
    bool FIsAppStatusLocked = false;
};

TBrimAppStatusManager *AppStatusManager();
