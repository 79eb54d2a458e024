#pragma once
// The gallery project: pages holding one component of each type, made with
// our own code. The basic page is made here; the web components' tests add
// their page to the same project (tests/web/WebGalleryTest.cpp), and
// fixtures/make_gallery.sh writes the fixture and its reference picture.
#include "BasicTestSupport.h"

#include "components/basic/UBrimComExtsRepeater.h"
#include "components/basic/UBrimPopupPanel.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentCompatibile.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QBuffer>

#include <functional>

namespace gallerymaker {

// Every type RegisterBasicComponents builds.
inline const QStringList BasicGalleryTypes = {
    "Label",        "TextInput",     "TextArea",        "LabelTextInput", "Button",     "RadioButton",
    "RadioButtonGroup", "CheckBox",  "CheckBoxGroup",   "HSlider",        "VSlider",    "PageControlEx",
    "PageControl",  "Shape",         "Circle",          "Triangle",       "Arrow",      "Line",
    "Graffiti",     "ContentPanel",  "ImageCarousel",   "ImageBackground", "Repeater",  "PopupPanel",
    "HoverPanel",   "AlertWindow",   "PopupMenu"};

inline void EnsureGalleryProjectFactory()
{
    static bool registered = false;
    if (!registered) {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        InstallDocumentUpgrade();
        registered = true;
    }
}

// A desktop project titled "Gallery" without pages.
inline void InitGalleryDocument(TBrimDocument &ADoc)
{
    TBrimProjectParam *p = ADoc.ProjectParam();
    p->Title = QStringLiteral("Gallery");
    p->Params.FProjectTitle = p->Title;
    p->Params.BrimPlatform = MtDesktop;
    p->Params.FDefaultPageSize = QSize(1200, 900);
    p->Params.FBackgroundColor = 0xFFFFFFFFu;
    ADoc.MainModule()->SetTitle(p->Title);
}

// Adds a page whose components are made by AFill on its root group.
inline TBrimPage *AddGalleryPage(TBrimDocument &ADoc, const QString &ATitle, const QSize &ASize,
                                 const std::function<void(TBrimRootGroup *, IPageWorkerLayer *)> &AFill)
{
    TBrimPage *page = ADoc.AddPage(ADoc.MainModule(), ATitle);
    if (ASize != ADoc.ProjectParam()->Params.FDefaultPageSize)
        page->PageDocument()->SetPageSize(ASize);
    textcoms::TLayer layer;
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
    root->SetSize(ASize.width(), ASize.height());
    AFill(root.get(), &layer);
    root->SaveControls(page->PageDocument()->ControlsData());
    page->SetIsModified(true);
    return page;
}

// The basic page: one component of each basic type in rows.
inline void AddBasicGalleryPage(TBrimDocument &ADoc)
{
    TBrimPage *page = AddGalleryPage(ADoc, QStringLiteral("Gallery"), QSize(1200, 900),
                                     [](TBrimRootGroup *ARoot, IPageWorkerLayer *ALayer) {
        float x = 20;
        float y = 20;
        float rowHeight = 0;
        for (const QString &type : BasicGalleryTypes) {
            TBrimComponent *com = BrimFactory->CreateComponent(type, ARoot, ALayer, -1);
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
    });
    page->SetIsLastOpen(true);
}

inline void WriteGalleryDocument(TBrimDocument &ADoc, const QString &AFileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ADoc.Write(buffer, true, true);
    WriteProjectFile(AFileName, buffer.data());
}

// The types of the top-level components of page APage (0-based, tree
// order); AKept receives those read as placeholders. Every component is
// drawn once.
inline QStringList ReadGalleryPageTypes(const QString &AFileName, int APage, QStringList &AKept)
{
    TBrimDocument doc;
    QBuffer buffer;
    const QByteArray bytes = ReadProjectFile(AFileName);
    CheckProjectContainer(bytes);
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.Open(buffer, omRead, QStringLiteral("gallery"));
    const QList<TBrimAbstractNode *> nodes = doc.MainModule()->AllNodeItems();
    if (APage >= nodes.size() || !nodes.at(APage)->IsPageOrMaster())
        return {};
    auto *page = static_cast<TBrimPage *>(nodes.at(APage));
    textcoms::TLayer layer;
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
    root->LoadControls(page->PageDocument()->ControlsData());
    QStringList types;
    for (TBrimComponent *c : root->Items()) {
        types << c->TypeID();
        if (dynamic_cast<TBrimKeptXmlCom *>(c))
            AKept << c->TypeID();
        EXPECT_FALSE(textcoms::Render(c).isNull()) << c->TypeID().toStdString();
    }
    return types;
}

} // namespace gallerymaker
