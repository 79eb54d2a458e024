#pragma once
// The generated page as the page editor benchmarks load it: a web page of
// 1,000 x 5,000 in a page node, and a worker in an offscreen host showing it.
#include "BenchPage.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <memory>

namespace benchpage {

inline const QByteArray &ControlsText()
{
    static const QByteArray text = [] {
        pugi::xml_document doc;
        pugi::xml_node controls = doc.append_child("controls");
        FillControls(controls, false);
        return SaveXmlDocument(doc);
    }();
    return text;
}

// The page holding the generated components (or none).
inline std::unique_ptr<TBrimPage> MakePage(bool AFilled)
{
    auto page = std::make_unique<TBrimPage>(nullptr, QStringLiteral("BENCH"));
    TBrimPageDocument *doc = page->PageDocument();
    doc->SetBrimPlatform(MtWeb);
    doc->SetPageSize(QSize(1000, 5000));
    doc->SetDefaultPageSize(QSize(1000, 5000));
    if (AFilled) {
        pugi::xml_document src;
        LoadXmlDocument(src, ControlsText());
        pugi::xml_node controls = doc->ControlsData();
        for (pugi::xml_node c = src.document_element().first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
    }
    return page;
}

inline TBrimProjectParams WebParams()
{
    TBrimProjectParams p;
    p.BrimPlatform = MtWeb;
    p.FDefaultPageSize = QSize(1000, 5000);
    return p;
}

// A worker in its host with the page loaded; the host owns the worker.
struct TBenchPage
{
    std::unique_ptr<TBrimPage> Page;
    std::unique_ptr<TBrimPageRenderHost> Host;
    TBrimPageWorker *Worker = nullptr;
};

inline std::unique_ptr<TBenchPage> LoadBenchPage(bool AFilled = true)
{
    auto b = std::make_unique<TBenchPage>();
    b->Page = MakePage(AFilled);
    b->Host = std::make_unique<TBrimPageRenderHost>();
    b->Worker = new TBrimPageWorker(b->Host.get(), b->Host->Size(), WebParams());
    b->Worker->LoadPage(b->Page.get(), false, false);
    return b;
}

} // namespace benchpage
