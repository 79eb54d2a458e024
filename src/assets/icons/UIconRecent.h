#pragma once
// The recent-icon file of one library group: an XML list of at most
// MaxRecentCount entries, most recent first.
#include "assets/icons/UIconTypes.h"

#include <QString>

class TIconRecentImp : public IIconRecent
{
public:
    static constexpr int MaxRecentCount = 40;

    explicit TIconRecentImp(const QString &AFilename);

    // A missing file leaves the list as it is; an unreadable or malformed
    // one empties it. Never raises.
    void LoadRecent(TIconRecentList &AList) override;
    // The list, then the file's entries it does not hold, cut to the limit,
    // written beside the file and moved into place. A failure keeps the old
    // file and is not passed on; the result tells.
    void SaveRecent(const TIconRecentList &AList) override;
    bool LastSaveSucceeded() const { return FLastSaveOK; }

private:
    void MergeFileEntries(TIconRecentList &AList);
    static void TrimToLimit(TIconRecentList &AList);
    bool WriteFile(const TIconRecentList &AList);
    // Reads the file's entries; false when it is missing or unreadable.
    bool ReadFileEntries(TIconRecentList &AList);

    QString FFilename;
    bool FLastSaveOK = false;
};
