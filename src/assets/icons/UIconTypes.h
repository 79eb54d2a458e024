#pragma once
// One entry of a recent-icon file and the reader and writer of such a file.
#include <QList>
#include <QString>

struct TIconRecentData
{
    QString ID;      // the asset's id
    QString LibName; // its library's name, empty for a library without one

    bool operator==(const TIconRecentData &) const = default;
};
using TIconRecentList = QList<TIconRecentData>;

class IIconRecent
{
public:
    virtual ~IIconRecent() = default;
    virtual void LoadRecent(TIconRecentList &AList) = 0;
    virtual void SaveRecent(const TIconRecentList &AList) = 0;
};

// The view the icon panel shows.
enum TBrimIconLibraryType { iltVectorIcon, iltClassicIcon };
