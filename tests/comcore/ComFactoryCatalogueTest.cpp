// The factory over the catalogue: every catalogue type is creatable with its
// catalogue size on each platform family, types whose class is not built
// keep their page XML unchanged, and the static and composite bases.
#include "ComFakes.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimCompositeComs.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UBrimStaticComs.h"
#include "libs/vxlib/USysUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class ComFactoryCatalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ASSERT_TRUE(ComModelManager().Load());
    }
    comfakes::TFakeLayer Layer;
};

TEST_F(ComFactoryCatalogue, EveryCatalogueTypeIsCreatedWithItsSizePerPlatform)
{
    for (TBrimPlatform platform : {MtMobile, MtPad, MtWeb, MtDesktop, MtBlank}) {
        Layer.Platform = platform;
        for (TBrimComModel *model : ComModelManager().AllModels()) {
            const QString type = model->TypeID();
            ASSERT_TRUE(BrimFactory->IsKnownTypeID(type)) << type.toStdString();
            std::unique_ptr<TBrimComponent> com;
            ASSERT_NO_THROW(com.reset(BrimFactory->CreateComponent(type, nullptr, &Layer, -1)))
                << type.toStdString();
            ASSERT_TRUE(com);
            EXPECT_EQ(com->TypeID(), type);
            EXPECT_EQ(com->Model(), model) << type.toStdString();
            EXPECT_EQ(com->MeasuredSize(), model->GetMeasuredSize(platform)) << type.toStdString() << " " << platform;
            EXPECT_FALSE(com->Caption().isEmpty()) << type.toStdString();
        }
    }
}

TEST_F(ComFactoryCatalogue, FieldsWithoutOwnTitleTextStillLoad)
{
    for (const char *type : {"TopField", "BottomField"}) {
        std::unique_ptr<TBrimComponent> com(BrimFactory->CreateComponent(type, nullptr, &Layer, -1));
        ASSERT_TRUE(com);
        EXPECT_FALSE(com->DisplayName().isEmpty());
        EXPECT_EQ(com->MeasuredSize(), QSize(120, 48));
    }
}

QString Canonical(const pugi::xml_node &node)
{
    std::ostringstream out;
    node.print(out, "  ", pugi::format_indent);
    return QString::fromStdString(out.str());
}

TEST_F(ComFactoryCatalogue, UnknownAndUnbuiltTypesRoundTripUnchanged)
{
    pugi::xml_document source;
    ASSERT_TRUE(LoadXmlDocument(source, brim::test::ReadFile(brim::test::FixturePath("comcore/fixtures/roundtrip_page.xml"))));
    pugi::xml_document input;
    input.append_copy(source.document_element());

    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &Layer));
    root->LoadControls(input.document_element());
    pugi::xml_document saved;
    pugi::xml_node controls = saved.append_child("controls");
    root->SaveControls(controls);
    // Every element of a type without a built class, and every unknown
    // one, comes back exactly as it was read.
    for (const char *id : {"A1", "A2", "B1", "B2", "B3"}) {
        const pugi::xml_node before = source.find_node([&](pugi::xml_node n) {
            return QLatin1String(n.attribute("controlID").value()) == QLatin1String(id);
        });
        const pugi::xml_node after = saved.find_node([&](pugi::xml_node n) {
            return QLatin1String(n.attribute("controlID").value()) == QLatin1String(id);
        });
        ASSERT_TRUE(after) << id;
        EXPECT_EQ(Canonical(after).toStdString(), Canonical(before).toStdString()) << id;
    }
    // Nothing else in the page changed but z-orders.
    const auto withoutZOrders = [](const pugi::xml_node &node) {
        pugi::xml_document copy;
        copy.append_copy(node);
        for (const pugi::xpath_node &xn : copy.select_nodes("//control"))
            xn.node().remove_attribute("zOrder");
        return Canonical(copy.document_element()).toStdString();
    };
    EXPECT_EQ(withoutZOrders(controls), withoutZOrders(source.document_element()));

    // The built border read its values.
    TBrimBorder *border = nullptr;
    for (TBrimComponent *c : root->Items())
        if (auto *b = dynamic_cast<TBrimBorder *>(c))
            border = b;
    ASSERT_TRUE(border);
    EXPECT_FLOAT_EQ(border->Thickness(), 2);
    EXPECT_EQ(border->DashMode(), SdDash);
}

TEST_F(ComFactoryCatalogue, BorderIsStaticAndStoresWholeThickness)
{
    std::unique_ptr<TBrimBorder> border(static_cast<TBrimBorder *>(BrimFactory->CreateComponent("Border", nullptr, &Layer, -1)));
    EXPECT_TRUE(border->Locked());
    EXPECT_FALSE(border->IsSupportSetAsSource());
    EXPECT_FALSE(border->IsSupportSetAsTarget());
    EXPECT_FALSE(border->HitTest());
    EXPECT_EQ(border->Caption(), "Border");
    pugi::xml_node node = border->GetXmlNode();
    EXPECT_FALSE(node.child("thickness")) << "defaults are not written";
    EXPECT_FALSE(node.child("dashMode"));
    EXPECT_FALSE(node.child("locked"));
    border->SetThickness(2.5f);
    node = border->GetXmlNode();
    EXPECT_EQ(ReadChildStr(node, "thickness"), "2");
    WriteChildStr(node, "dashMode", "SdWavy");
    std::unique_ptr<TBrimBorder> copy(static_cast<TBrimBorder *>(BrimFactory->CreateComponent("Border", nullptr, &Layer, -1)));
    copy->SetXmlNode(node);
    EXPECT_FLOAT_EQ(copy->Thickness(), 2);
    EXPECT_EQ(copy->DashMode(), SdSolid);
    EXPECT_FALSE(copy->HitTest());
    EXPECT_EQ(StrToStrokeDash("SdDashDotDot"), SdDashDotDot);
}

class TTestComposite : public TBrimCompositeComBase
{
    Q_OBJECT
public:
    using TBrimCompositeComBase::TBrimCompositeComBase;

protected:
    void InitializeCom() override
    {
        TBrimCompositeComBase::InitializeCom();
        SetChildComMap({"Border", "frame", "Label", "caption"});
    }
};

TEST_F(ComFactoryCatalogue, CompositeBuildsAndLocksItsParts)
{
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &Layer));
    auto *composite = TBrimComponent::Construct<TTestComposite>(static_cast<IBrimComGroup *>(root.get()),
                                                                 QStringLiteral("IconBar"), &Layer, -1);
    EXPECT_EQ(composite->EditMode(), emCreateDeleteChildDeny);
    EXPECT_FALSE(composite->HasAllChildComs());
    composite->doInitNewCom();
    composite->doAfterNewComCreated();
    ASSERT_TRUE(composite->HasAllChildComs());
    TBrimComponent *caption = composite->GetChildCom("caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->TypeID(), "Label");
    EXPECT_FALSE(caption->CanMove());
    EXPECT_FALSE(caption->CanEdited());
    EXPECT_FALSE(caption->IsSupportSetAsSource());
    EXPECT_EQ(composite->GetChildCom("nothing"), nullptr);

    EXPECT_THROW(composite->SetChildComMap({"a", "b", "c"}), EBrimError);
    EXPECT_EQ(composite->ChildMapList().size(), 2u);
    composite->SetChildComMap({"Label", "x", "Label", "y"});
    EXPECT_EQ(composite->ChildMapList().size(), 4u);
    EXPECT_FALSE(composite->HasAllChildComs());
    EXPECT_TRUE(composite->CanTransToMaster());
}

} // namespace

#include "ComFactoryCatalogueTest.moc"
