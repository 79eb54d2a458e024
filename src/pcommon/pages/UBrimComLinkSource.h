/*
 * Declares the link entry and the list that owns it on behalf of one node. An entry carries a raw
 * pointer back to its list so that ID changes can be reported there. Callers get plain pointers
 * from the list, which stay valid until the entry is removed, cleaned as a duplicate or the list
 * is destroyed.
 */
#pragma once
// Which components on which pages link to one page or master.
#include "UBrimDocumentParams.h"

#include <QList>
#include <QString>

class TBrimAbstractNode;
class TBrimComLinkSources;

// The two IDs compared by IsEqualQuery; both must match.
struct TBrimLinkSourceQueryParameter
{
    QString SourcePageID;
    QString ComID;
};

class TBrimComLinkSource
{
public:
    explicit TBrimComLinkSource(TBrimComLinkSources *AOwner) : FOwner(AOwner) {}

    const QString &SourcePageID() const { return FSourcePageID; }
    void SetSourcePageID(const QString &Value);
    const QString &ComID() const { return FComID; }
    void SetComID(const QString &Value);
    TBrimComLinkType ComLinkType() const { return FComLinkType; }
    // The link type takes no part in IsEqual or IsEqualQuery, and changing it does not call the
    // owner.
    void SetComLinkType(TBrimComLinkType Value) { FComLinkType = Value; }

    // The component ID may be empty in a valid entry.
    bool IsValid() const { return !FSourcePageID.isEmpty(); }
    bool IsEqual(const TBrimComLinkSource *AComLinkSource) const;
    bool IsEqualQuery(const TBrimLinkSourceQueryParameter &AQueryParameter) const;

private:
    TBrimComLinkSources *FOwner;
    QString FSourcePageID;
    QString FComID;
    TBrimComLinkType FComLinkType = cltPageLink;
};

class TBrimComLinkSources
{
public:
    explicit TBrimComLinkSources(TBrimAbstractNode *APage) : FPage(APage) {}
    ~TBrimComLinkSources();
    // A copied list would delete the same entries a second time in its destructor.
    TBrimComLinkSources(const TBrimComLinkSources &) = delete;
    TBrimComLinkSources &operator=(const TBrimComLinkSources &) = delete;

    const QList<TBrimComLinkSource *> &Items() const { return FItems; }
    TBrimComLinkSource *CreateComLinkSource();
    TBrimComLinkSource *FindComLinkSource(const TBrimLinkSourceQueryParameter &AQueryParameter) const;
    TBrimComLinkSource *FindComLinkSource(const TBrimComLinkSource *ALinkSource) const;
    TBrimComLinkSource *GetComLinkSource(const TBrimLinkSourceQueryParameter &AQueryParameter);
    void RemoveComLinkSource(TBrimComLinkSource *ALinkSource);
    void UpdateComLinkSource(TBrimComLinkSource *ALinkSource);
    void CheckAndCleanEqualLinkSource();
    void CleanAllLinkSource();
    bool HaveSourceLink() const { return !FItems.isEmpty(); }

private:
    void MarkPageModified();

    TBrimAbstractNode *FPage;
    QList<TBrimComLinkSource *> FItems;
};
