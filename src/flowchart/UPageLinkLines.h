#pragma once
// The routed lines of the flowchart, grouped by source page.
#include "flowchart/ULinkLinePath.h"

#include <QPoint>

#include <memory>
#include <vector>

class TBrimPage;

class TPageLinkLineList
{
public:
    explicit TPageLinkLineList(TBrimPage *APage) : FPage(APage) {}
    TBrimPage *Page() const { return FPage; }
    void Add(std::unique_ptr<TLinkLinePath> APath) { FLines.push_back(std::move(APath)); }
    int Count() const { return static_cast<int>(FLines.size()); }
    TLinkLinePath *Item(int AIndex) const { return FLines.at(AIndex).get(); }
    // The last line added whose hit areas contain the point.
    TLinkLinePath *FinLinkLinePath(const QPoint &APoint) const;

private:
    TBrimPage *FPage;
    std::vector<std::unique_ptr<TLinkLinePath>> FLines;
};

class TDocumentLinkLines
{
public:
    // Ignored when either is missing; takes the path.
    void AddLinePath(TBrimPage *APage, std::unique_ptr<TLinkLinePath> ALinePath);
    TPageLinkLineList *GetLineListByPage(TBrimPage *APage) const;
    // Lists from the last to the first, lines from the last to the first.
    TLinkLinePath *FinLinkLinePath(const QPoint &APoint) const;
    void Clear() { FLists.clear(); }
    int Count() const { return static_cast<int>(FLists.size()); }
    TPageLinkLineList *Item(int AIndex) const { return FLists.at(AIndex).get(); }
    int LineCount() const;

private:
    std::vector<std::unique_ptr<TPageLinkLineList>> FLists;
};
