// The gallery project: one page holding one component of each basic type,
// made with our own code. The fixture beside this test is written by
// fixtures/make_gallery.sh (it runs GalleryIsMadeAndReadBack with
// BRIM_WRITE_GALLERY set to the fixture path).
#include "BasicTestSupport.h"

#include "components/basic/UBrimComExtsRepeater.h"
#include "components/basic/UBrimPopupPanel.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentCompatibile.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QBuffer>
#include <QTemporaryDir>

using namespace textcoms;

namespace {

// Every type RegisterBasicComponents builds.
const QStringList GalleryTypes = {"Label",         "TextInput",   "TextArea", "LabelTextInput", "Button",
                                  "RadioButton",   "RadioButtonGroup", "CheckBox", "CheckBoxGroup", "HSlider",
                                  "VSlider",       "PageControlEx", "PageControl", "Shape",    "Circle",
                                  "Triangle",      "Arrow",       "Line",     "Graffiti",
                                  "ContentPanel",  "ImageCarousel", "ImageBackground", "Repeater",
                                  "PopupPanel",    "HoverPanel",  "AlertWindow", "PopupMenu"};

void EnsureProjectFactory()
{
    static bool registered = false;
    if (!registered) {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        InstallDocumentUpgrade();
        registered = true;
    }
}

void MakeGallery(const QString &AFileName)
{
    TBrimDocument doc;
    TBrimProjectParam *p = doc.ProjectParam();
    p->Title = QStringLiteral("Gallery");
    p->Params.FProjectTitle = p->Title;
    p->Params.BrimPlatform = MtDesktop;
    p->Params.FDefaultPageSize = QSize(1200, 900);
    p->Params.FBackgroundColor = 0xFFFFFFFFu;
    doc.MainModule()->SetTitle(p->Title);
    TBrimPage *page = doc.AddPage(doc.MainModule(), QStringLiteral("Gallery"));
    page->SetIsLastOpen(true);

    TLayer layer;
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
    root->SetSize(1200, 900);
    float x = 20;
    float y = 20;
    float rowHeight = 0;
    for (const QString &type : GalleryTypes) {
        TBrimComponent *com = BrimFactory->CreateComponent(type, root.get(), &layer, -1);
        // A repeater shows its cells only once it has a seed.
        if (auto *repeater = dynamic_cast<TBrimRepeater *>(com)) {
            repeater->CreateSeed(QStringLiteral("<controls><control controlTypeID=\"__group__\" x=\"0\" y=\"0\" "
                                                "w=\"60\" h=\"40\"><groupChildrenDescriptors><control "
                                                "controlTypeID=\"Shape\" x=\"0\" y=\"0\" w=\"60\" h=\"40\"/>"
                                                "</groupChildrenDescriptors></control></controls>"),
                                 40, 60);
            repeater->SetSize(60, 40);
            repeater->LayoutCells();
        }
        // Popups build their background and content as the editor makes them.
        if (auto *popup = dynamic_cast<TBrimPopupPanelBase *>(com)) {
            popup->doInitNewCom();
            popup->doAfterNewComCreated();
        }
        if (x + com->Width() > 1180) {
            x = 20;
            y += rowHeight + 30;
            rowHeight = 0;
        }
        com->SetPosition(QPointF(x, y));
        x += com->Width() + 30;
        rowHeight = std::max(rowHeight, com->Height());
    }
    root->SaveControls(page->PageDocument()->ControlsData());
    page->SetIsModified(true);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.Write(buffer, true, true);
    WriteProjectFile(AFileName, buffer.data());
}

// The types of the components read from the gallery's page.
QStringList ReadGalleryTypes(const QString &AFileName, QStringList &AKept)
{
    TBrimDocument doc;
    QBuffer buffer;
    const QByteArray bytes = ReadProjectFile(AFileName);
    CheckProjectContainer(bytes);
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.Open(buffer, omRead, QStringLiteral("gallery"));
    const QList<TBrimAbstractNode *> nodes = doc.MainModule()->AllNodeItems();
    if (nodes.isEmpty() || !nodes.first()->IsPageOrMaster())
        return {};
    auto *page = static_cast<TBrimPage *>(nodes.first());
    TLayer layer;
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
    root->LoadControls(page->PageDocument()->ControlsData());
    QStringList types;
    for (TBrimComponent *c : root->Items()) {
        types << c->TypeID();
        if (dynamic_cast<TBrimKeptXmlCom *>(c))
            AKept << c->TypeID();
        EXPECT_FALSE(Render(c).isNull());
    }
    return types;
}

TEST(BasicGallery, GalleryIsMadeAndReadBack)
{
    EnsureProjectFactory();
    QTemporaryDir dir;
    const QString target = qEnvironmentVariableIsSet("BRIM_WRITE_GALLERY")
                               ? qEnvironmentVariable("BRIM_WRITE_GALLERY")
                               : dir.filePath(QStringLiteral("gallery.bl"));
    MakeGallery(target);
    QStringList kept;
    QStringList types = ReadGalleryTypes(target, kept);
    EXPECT_TRUE(kept.isEmpty()) << kept.join(',').toStdString();
    types.sort();
    QStringList expected = GalleryTypes;
    expected.sort();
    EXPECT_EQ(types, expected);
}

TEST(BasicGallery, FixtureHoldsOneRealComponentOfEachType)
{
    EnsureProjectFactory();
    QStringList kept;
    QStringList types = ReadGalleryTypes(brim::test::FixturePath("basic/fixtures/gallery.bl"), kept);
    EXPECT_TRUE(kept.isEmpty()) << "placeholders: " << kept.join(',').toStdString();
    types.sort();
    QStringList expected = GalleryTypes;
    expected.sort();
    EXPECT_EQ(types, expected);
}

} // namespace
