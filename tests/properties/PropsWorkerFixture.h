/*
 * Builds a page worker over pages assembled from control XML and selects components in its root
 * group by ID. The order of calls matters: SetUp registers the component classes, MakeWorker
 * creates the render host and the worker, LoadControls fills a page and loads it, and only then
 * can Com and Select find anything. Pages stay owned by the fixture, and the pointers handed out
 * are borrowed from it or from the worker.
 */
#pragma once
// A page worker with the basic components, a page made from control XML, and
// helpers to select components the way the canvas does.
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace propsfixture {

// The static initialiser runs on the first call only, so the registrations are made once per
// process however many tests call this.
inline void EnsureComponents()
{
    static const bool done = [] {
        brim::test::EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ComModelManager().Load();
        RegisterBasicComponents();
        TPropMap::Init();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        return true;
    }();
    (void)done;
}

// One control element; AExtra goes inside it.
inline QByteArray Control(const char *AID, const char *AType, int AX, int AY, int AW, int AH,
                          const char *AExtra = "")
{
    // AExtra goes in unescaped so that it can hold child elements, and last, so that a percent
    // sign followed by a digit inside it is not taken for a placeholder.
    return QStringLiteral("<control controlID=\"%1\" controlTypeID=\"%2\" x=\"%3\" y=\"%4\" w=\"%5\" h=\"%6\">%7</control>")
        .arg(QLatin1String(AID), QLatin1String(AType))
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(QLatin1String(AExtra))
        .toUtf8();
}

class PropsWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureComponents(); }
    void TearDown() override
    {
        // Pages is left alone here: the pages are freed with the fixture itself, after the host
        // has gone.
        Worker = nullptr;
        Host.reset();
    }

    // Has to run before LoadControls, which reads the platform from the worker's project
    // parameters.
    TBrimPageWorker *MakeWorker(TBrimPlatform APlatform, QSize APageSize = QSize(1024, 768))
    {
        TBrimProjectParams p;
        p.BrimPlatform = APlatform;
        p.FDefaultPageSize = APageSize;
        p.PageRatio = 2;
        p.ScreenOrientation = MoPortrait;
        Host = std::make_unique<TBrimPageRenderHost>(QSizeF(1200, 800));
        Worker = new TBrimPageWorker(Host.get(), QSizeF(1200, 800), p);
        Worker->SetScaleList({"50%", "100%", "200%"});
        return Worker;
    }

    // A page holding the given control elements, loaded into the worker.
    TBrimPage *LoadControls(const QList<QByteArray> &AControls, QSize APageSize = QSize(1024, 768))
    {
        // The size is read before the new page is added, so the names run P1, P2 and so on.
        Pages.push_back(std::make_unique<TBrimPage>(nullptr, QStringLiteral("P%1").arg(Pages.size() + 1)));
        TBrimPage *page = Pages.back().get();
        TBrimPageDocument *doc = page->PageDocument();
        doc->SetBrimPlatform(Worker->ProjectParams().BrimPlatform);
        doc->SetPageSize(APageSize);
        doc->SetDefaultPageSize(APageSize);
        pugi::xml_document src;
        QByteArray xml = "<controls>";
        for (const QByteArray &c : AControls)
            xml += c;
        xml += "</controls>";
        EXPECT_TRUE(LoadXmlDocument(src, xml));
        // The page's own controls are cleared first, so it holds just the given ones. They are
        // copied across because src and its nodes end with this method.
        pugi::xml_node controls = doc->ControlsData();
        ClearXmlNode(controls);
        for (pugi::xml_node c = src.document_element().first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
        EXPECT_TRUE(Worker->LoadPage(page, false, false));
        return page;
    }

    // Looks only at the direct items of the root group, so a component nested in another group is
    // not found. A miss fails the test and returns null.
    TBrimComponent *Com(const QString &AID) const
    {
        for (TBrimComponent *c : Worker->RootGroup()->Items())
            if (c->ID() == AID)
                return c;
        ADD_FAILURE() << "no component " << AID.toStdString();
        return nullptr;
    }

    // Selects the components in the root group as a click (and shift clicks) would.
    QList<TBrimComponent *> Select(const QStringList &AIDs)
    {
        TBrimGroup *root = Worker->RootGroup();
        // Drops the earlier selection, so the result holds just AIDs, added in the given order.
        root->SelNone(false);
        for (const QString &id : AIDs)
            root->AddComToSelItems(Com(id));
        return root->SelItems();
    }

    // Holding pointers keeps each page at its address when the vector grows, so pages returned
    // earlier stay valid.
    std::vector<std::unique_ptr<TBrimPage>> Pages;
    std::unique_ptr<TBrimPageRenderHost> Host;
    TBrimPageWorker *Worker = nullptr;
};

} // namespace propsfixture
