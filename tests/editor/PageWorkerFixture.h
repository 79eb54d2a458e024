/*
 * Supplies editor tests with a loaded set of wireframe component models, a worker and pages built
 * from XML. MakeWorker comes before MakePage where both are used, because a page takes its
 * platform and default size from the worker present at that moment. MakePage passes the XML on to
 * FillControls, which replaces the controls in the page's document. The fixture keeps the pages,
 * while the worker is reached through a bare pointer that is valid until the host goes.
 */
#pragma once
// A page worker in a headless host with the real component catalogue, and
// pages built from fixtures.
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace workerfixture {

inline QString NodeXml(const pugi::xml_node &ANode)
{
    std::ostringstream out;
    ANode.print(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

inline TBrimProjectParams Params(TBrimPlatform APlatform, QSize APageSize)
{
    TBrimProjectParams p;
    p.BrimPlatform = APlatform;
    p.FDefaultPageSize = APageSize;
    p.PageRatio = 2;
    p.ScreenOrientation = MoPortrait;
    return p;
}

// Puts the controls of a fixture file (or text) into a page's document.
inline void FillControls(TBrimPage &APage, const QByteArray &AXml)
{
    pugi::xml_document src;
    // ASSERT_TRUE returns from this function alone: after a failed load the page keeps its old
    // controls, and the caller goes on with the test marked as failed.
    ASSERT_TRUE(LoadXmlDocument(src, AXml));
    pugi::xml_node controls = APage.PageDocument()->ControlsData();
    ASSERT_TRUE(controls);
    ClearXmlNode(controls);
    // append_copy makes deep copies, needed because src and its nodes end with this function.
    for (pugi::xml_node c = src.document_element().first_child(); c; c = c.next_sibling())
        controls.append_copy(c);
}

class WorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ASSERT_TRUE(ComModelManager().Load());
    }
    // The bare pointer is cleared before the host goes; Pages is left for the fixture's
    // destruction.
    void TearDown() override
    {
        Worker = nullptr;
        Host.reset();
    }

    // A worker for a project; pages made by MakePage live with the fixture.
    TBrimPageWorker *MakeWorker(TBrimPlatform APlatform, QSize APageSize = QSize(1024, 768))
    {
        // A second call in one test replaces the host, so a worker from an earlier call must not
        // be used afterwards.
        Host = std::make_unique<TBrimPageRenderHost>(QSizeF(1200, 800));
        Worker = new TBrimPageWorker(Host.get(), QSizeF(1200, 800), Params(APlatform, APageSize));
        Worker->SetScaleList({"6%", "12%", "16%", "25%", "33%", "50%", "66%", "80%", "100%", "125%", "150%",
                              "200%", "300%", "400%"});
        return Worker;
    }
    TBrimPage *MakePage(const QString &AID, QSize APageSize, const QByteArray &AControls = QByteArray())
    {
        Pages.push_back(std::make_unique<TBrimPage>(nullptr, AID));
        TBrimPage *page = Pages.back().get();
        TBrimPageDocument *doc = page->PageDocument();
        // Without a worker the page is a desktop one whose default size is its own size.
        doc->SetBrimPlatform(Worker ? Worker->ProjectParams().BrimPlatform : MtDesktop);
        doc->SetPageSize(APageSize);
        doc->SetDefaultPageSize(Worker ? Worker->ProjectParams().FDefaultPageSize : APageSize);
        // Empty text leaves the document's own controls untouched.
        if (!AControls.isEmpty())
            FillControls(*page, AControls);
        return page;
    }
    static QByteArray Fixture(const char *AName)
    {
        return brim::test::ReadFile(brim::test::FixturePath(QStringLiteral("editor/") + QLatin1String(AName)));
    }

    // Pages outlive the worker (declared first, freed last).
    std::vector<std::unique_ptr<TBrimPage>> Pages;
    std::unique_ptr<TBrimPageRenderHost> Host;
    TBrimPageWorker *Worker = nullptr;
};

} // namespace workerfixture
