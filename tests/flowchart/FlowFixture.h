/*
 * Builds a small flowchart project in memory and writes it to a project file, so that tests share
 * one known set of pages and links. Callers run EnsureFlowProjectFactory before they create a
 * document. MakeFlowDocument then adds the pages first and fills them afterwards, because a link
 * stores the target page's ID. Each fill goes through a temporary component tree that is saved
 * into the page's controls data and thrown away, so the document alone carries the result.
 * WriteFlowDocument serialises that document into memory and hands the bytes to the project file
 * writer.
 */
#pragma once
// A flowchart project made with our own code: pages with page links, a
// self-link, a double-width page, a hidden page and its visible child.
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimRootGroup.h"
#include "flowchart/UBrimQuickPreviewWorkerLayer.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentCompatibile.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QBuffer>

#include <functional>

namespace flowfixture {

inline void EnsureFlowProjectFactory()
{
    // An inline function has one copy of this static in the whole program, so the registration
    // runs once however many test files call it. The plain flag expects calls from one thread.
    static bool registered = false;
    if (!registered) {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        InstallDocumentUpgrade();
        registered = true;
    }
}

struct TFlowFixturePages
{
    TBrimPage *Home = nullptr;
    TBrimPage *Wide = nullptr;
    TBrimPage *Hidden = nullptr;
    TBrimPage *Child = nullptr;
    TBrimPage *End = nullptr;
};

using TFlowFill = std::function<void(TBrimRootGroup *, IPageWorkerLayer *)>;

inline TBrimPage *AddFlowPage(TBrimDocument &ADoc, TBrimAbstractNode *AParent, const QString &ATitle,
                              const QSize &ASize)
{
    TBrimPage *page = ADoc.AddPage(AParent, ATitle);
    page->PageDocument()->SetPageSize(ASize);
    page->SetIsModified(true);
    return page;
}

inline void FillFlowPage(TBrimPage *APage, const TFlowFill &AFill)
{
    // The layer is declared before the root so that it is destroyed after it: the root and its
    // components are created with a pointer to the layer.
    TBrimQuickPreviewWorkerLayer layer;
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, static_cast<IPageWorkerLayer *>(&layer)));
    const QSize size = APage->PageDocument()->PageSize();
    root->SetSize(size.width(), size.height());
    AFill(root.get(), &layer);
    root->SaveControls(APage->PageDocument()->ControlsData());
    APage->SetIsModified(true);
}

inline TBrimComponent *FlowCom(TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer, const char *AType, qreal AX, qreal AY,
                               qreal AW, qreal AH, TBrimPage *ALinkTo = nullptr)
{
    TBrimComponent *com = BrimFactory->CreateComponent(QLatin1String(AType), ARoot, ALayer, -1);
    com->SetPosition(QPointF(AX, AY));
    com->SetSize(AW, AH);
    if (ALinkTo) {
        // The area is relative to the component, so it starts at 0,0 and covers it whole: the
        // Button at 220,300 gets the area 0,0,120,40.
        const QRectF area(0, 0, AW, AH);
        com->AddLink(ALinkTo->ID(), &area);
    }
    return com;
}

// A phone project: Home links to Wide and to itself, Wide (twice as wide)
// to Child and End, Hidden is hidden, Child sits below Hidden, End links to Home.
inline TFlowFixturePages MakeFlowDocument(TBrimDocument &ADoc)
{
    TBrimProjectParam *p = ADoc.ProjectParam();
    p->Title = QStringLiteral("Flow");
    p->Params.FProjectTitle = p->Title;
    p->Params.BrimPlatform = MtMobile;
    p->Params.FDefaultPageSize = QSize(375, 667);
    p->Params.FBackgroundColor = 0xFFFFFFFFu;
    ADoc.MainModule()->SetTitle(p->Title);
    TFlowFixturePages pages;
    pages.Home = AddFlowPage(ADoc, ADoc.MainModule(), QStringLiteral("Home"), QSize(375, 667));
    pages.Wide = AddFlowPage(ADoc, ADoc.MainModule(), QStringLiteral("Wide"), QSize(750, 667));
    pages.Hidden = AddFlowPage(ADoc, ADoc.MainModule(), QStringLiteral("Hidden"), QSize(375, 667));
    pages.Child = AddFlowPage(ADoc, pages.Hidden, QStringLiteral("Child"), QSize(375, 667));
    pages.End = AddFlowPage(ADoc, ADoc.MainModule(), QStringLiteral("End"), QSize(375, 667));
    pages.Hidden->SetIsShowNode(false);
    // Home already refers to Wide and End here, which is why all five pages exist before the first
    // fill. The links add up to six: three on Home, two on Wide and one on End.
    FillFlowPage(pages.Home, [&](TBrimRootGroup *R, IPageWorkerLayer *L) {
        FlowCom(R, L, "Shape", 0, 0, 375, 60);
        FlowCom(R, L, "Button", 220, 300, 120, 40, pages.Wide);
        FlowCom(R, L, "Button", 20, 100, 120, 40, pages.Home);
        FlowCom(R, L, "HotSpot", 40, 500, 200, 80, pages.End);
    });
    FillFlowPage(pages.Wide, [&](TBrimRootGroup *R, IPageWorkerLayer *L) {
        FlowCom(R, L, "Shape", 0, 0, 750, 60);
        FlowCom(R, L, "Button", 600, 600, 120, 40, pages.End);
        FlowCom(R, L, "Button", 40, 600, 120, 40, pages.Child);
    });
    FillFlowPage(pages.Hidden, [&](TBrimRootGroup *R, IPageWorkerLayer *L) { FlowCom(R, L, "Circle", 100, 100, 150, 150); });
    FillFlowPage(pages.Child, [&](TBrimRootGroup *R, IPageWorkerLayer *L) { FlowCom(R, L, "Triangle", 100, 100, 150, 150); });
    FillFlowPage(pages.End, [&](TBrimRootGroup *R, IPageWorkerLayer *L) {
        FlowCom(R, L, "Button", 20, 20, 120, 40, pages.Home);
    });
    pages.Home->SetIsLastOpen(true);
    return pages;
}

inline void WriteFlowDocument(TBrimDocument &ADoc, const QString &AFileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ADoc.Write(buffer, true, true);
    WriteProjectFile(AFileName, buffer.data());
}

} // namespace flowfixture
