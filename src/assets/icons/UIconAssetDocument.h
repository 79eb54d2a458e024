#pragma once
// The index document "index.xml" of an icon library: the library's name,
// owner and sort type, its groups and, per icon, the id, the group's
// priority and display name and the search keywords.
#include "resources/UGlobalTypes.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// An identifier that names no value reads as this (it matches no value).
inline constexpr TIconOwnerType IconOwnerTypeNone = static_cast<TIconOwnerType>(255);
inline constexpr TIconSortType IconSortTypeNone = static_cast<TIconSortType>(255);

struct TIconLibParams
{
    TIconOwnerType OwnerType = IconOwnerTypeNone;
    TIconSortType SortType = IconSortTypeNone;
    QString LibName;
};

struct TIconGroupItem
{
    QString GroupID;
    int Priority = 0;
    QString GroupName;
};

struct TIconLibItem
{
    QString ID;
    int Priority = 0;
    QString GroupName;
    QString SearchZn;
    QString SearchEn;
    QString SearchSpell;
};

class TIconLibDocument
{
public:
    TIconLibDocument();
    TIconLibDocument(const TIconLibDocument &) = delete;
    TIconLibDocument &operator=(const TIconLibDocument &) = delete;

    // Parses the index document; raises EBrimError on a malformed document,
    // an undeclared or duplicate group or a group text that names no text.
    void LoadFromStream(const QByteArray &AStream);

    TIconLibParams *LibParams() const { return FLibParams.get(); }
    const std::vector<std::unique_ptr<TIconLibItem>> &LibItemList() const { return FLibItemList; }

    // The group's display name in the current language: langKey names a
    // text ("IconTagSymbol").
    static QString GetGroupName(const QString &ALangKey);
    // Identifier names compared without regard to case.
    static TIconOwnerType StrToOwnerType(const QString &AName);
    static TIconSortType StrToSortType(const QString &AName);

private:
    std::unique_ptr<TIconLibParams> FLibParams;
    std::vector<std::unique_ptr<TIconLibItem>> FLibItemList;
};
