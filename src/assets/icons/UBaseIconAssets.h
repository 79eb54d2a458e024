#pragma once
// What the icon panels and tag bars share with the library groups: one tag
// (a title, a priority and the icons listed under it) and the display that
// shows a group's icons.
#include "components/core/UBrimIconAssets.h"

#include <QList>
#include <QString>

class TIconTagSource
{
public:
    TIconTagSource() = default;
    TIconTagSource(const QString &ATitle, int APriority) : FTitle(ATitle), FPriority(APriority) {}
    TIconTagSource(const TIconTagSource &) = delete;
    TIconTagSource &operator=(const TIconTagSource &) = delete;

    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &AValue) { FTitle = AValue; }
    int Priority() const { return FPriority; }
    void SetPriority(int AValue) { FPriority = AValue; }
    // The icons of the tag, not owned.
    QList<TBrimBaseIconAsset *> &List() { return FList; }
    const QList<TBrimBaseIconAsset *> &List() const { return FList; }
    void Clear() { FList.clear(); }

private:
    QString FTitle;
    int FPriority = 0;
    QList<TBrimBaseIconAsset *> FList;
};

// The icon panel as the icon manager drives it.
class IIconDisplay
{
public:
    virtual ~IIconDisplay() = default;
    virtual void BuildLibrary() = 0;
    virtual void SetSearchFocus() = 0;
};
