#pragma once
// Searchable entries and their source, shared by the search box of the
// control kit and the catalogues that feed it.
#include <QImage>
#include <QString>
#include <memory>

class ISearchData
{
public:
    virtual ~ISearchData() = default;
    // The text searched.
    virtual QString GetMatchContent() = 0;
    // The row text.
    virtual QString GetDisplayName() = 0;
    virtual QString GetKey() = 0;
    // The row image; the caller does not keep it beyond the row.
    virtual QImage GetBitmap() = 0;
};
using ISearchDataPtr = std::shared_ptr<ISearchData>;

class ISearchDataAdapter
{
public:
    virtual ~ISearchDataAdapter() = default;
    virtual int GetCount() = 0;
    virtual ISearchDataPtr GetItem(int Index) = 0;
};
using ISearchDataAdapterPtr = std::shared_ptr<ISearchDataAdapter>;
