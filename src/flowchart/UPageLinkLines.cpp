/*
 * Keeps the routed lines in one list per source page and finds the line under a point, searching
 * backwards so that later additions win.
 */
#include "flowchart/UPageLinkLines.h"

TLinkLinePath *TPageLinkLineList::FinLinkLinePath(const QPoint &APoint) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (FLines[i]->ContainPoint(APoint))
            return FLines[i].get();
    return nullptr;
}

void TDocumentLinkLines::AddLinePath(TBrimPage *APage, std::unique_ptr<TLinkLinePath> ALinePath)
{
    if (!APage || !ALinePath)
        return;
    TPageLinkLineList *list = GetLineListByPage(APage);
    if (!list) {
        // Lists stand in the order in which their pages got a first line.
        FLists.push_back(std::make_unique<TPageLinkLineList>(APage));
        list = FLists.back().get();
    }
    list->Add(std::move(ALinePath));
}

TPageLinkLineList *TDocumentLinkLines::GetLineListByPage(TBrimPage *APage) const
{
    for (const auto &l : FLists)
        if (l->Page() == APage)
            return l.get();
    return nullptr;
}

TLinkLinePath *TDocumentLinkLines::FinLinkLinePath(const QPoint &APoint) const
{
    // The list decides before the line: a hit in a later list wins even over a line added
    // afterwards to an earlier one.
    for (int i = Count() - 1; i >= 0; --i)
        if (TLinkLinePath *p = FLists[i]->FinLinkLinePath(APoint))
            return p;
    return nullptr;
}

int TDocumentLinkLines::LineCount() const
{
    int n = 0;
    for (const auto &l : FLists)
        n += l->Count();
    return n;
}
