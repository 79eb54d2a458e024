/*
 * Lets the page XML transformations look up pages and masters of an open document by ID, and
 * builds the preview and flowchart documents of one page. Both builders make a short-lived project
 * adapter around the document and hand it to TComXmlHelper with the page's root element.
 */
#include "UBrimComXmlProject.h"

#include "UBrimPageNode.h"

// Without a document, a match or page content the result is an empty pugixml handle, which callers
// test like a pointer. A filled handle points into the page's own XML and is good only as long as
// that XML lives.
pugi::xml_node TBrimDocumentComXmlProject::FindPageRoot(const QString &APageID)
{
    TBrimPage *page = FDocument ? FDocument->FindPageByID(APageID) : nullptr;
    if (!page || !page->PageDocument())
        return pugi::xml_node();
    return page->PageDocument()->XmlDocument().document_element();
}

pugi::xml_node TBrimDocumentComXmlProject::FindMasterRoot(const QString &AMasterID)
{
    TBrimMasterPage *master = FDocument ? FDocument->FindMasterByID(AMasterID) : nullptr;
    if (!master || !master->MasterDocument())
        return pugi::xml_node();
    return master->MasterDocument()->XmlDocument().document_element();
}

TBrimScreenOrientation TBrimDocumentComXmlProject::GetScreenOrientation()
{
    return FDocument && FDocument->ProjectParam() ? FDocument->ProjectParam()->Params.ScreenOrientation : MoPortrait;
}

std::unique_ptr<pugi::xml_document> CreatePageDocument(TBrimAbstractDocument *ADocument, TBrimPage *APage)
{
    if (!APage || !APage->PageDocument())
        return nullptr;
    TBrimDocumentComXmlProject project(ADocument);
    // A page the editor holds keeps its elements as text: read through a
    // copy, it stays so (the preview reads the shown page).
    const TBrimPageDocument *source = APage->PageDocument();
    if (source->IsControlsParked()) {
        // The copy lives just for this branch, so its root element must not be kept beyond the
        // call.
        pugi::xml_document copy;
        QString error;
        if (!LoadXmlDocument(copy, source->SaveToBytes(), &error))
            RaiseError(error);
        return TComXmlHelper::CreatePageDocument(project, copy.document_element(), APage->ID());
    }
    return TComXmlHelper::CreatePageDocument(project, source->XmlDocument().document_element(), APage->ID());
}

// The page must be given and have a document; both are used here without a test.
std::unique_ptr<pugi::xml_document> CreatePageFlowDocument(TBrimAbstractDocument *ADocument, TBrimPage *APage)
{
    TBrimDocumentComXmlProject project(ADocument);
    return TComXmlHelper::CreatePageFlowDocument(project, APage->PageDocument()->XmlDocument().document_element());
}
