#pragma once
// The open project document as the page XML transformations see it, and the
// two page documents built from one of its pages.
#include "UBrimAbstractDocument.h"
#include "components/core/UComXmlHelper.h"

class TBrimPage;

class TBrimDocumentComXmlProject : public IBrimComXmlProject
{
public:
    explicit TBrimDocumentComXmlProject(TBrimAbstractDocument *ADocument) : FDocument(ADocument) {}
    // Deleted pages of a team project are not found (the document's own rule).
    pugi::xml_node FindPageRoot(const QString &APageID) override;
    pugi::xml_node FindMasterRoot(const QString &AMasterID) override;
    TBrimScreenOrientation GetScreenOrientation() override;

private:
    TBrimAbstractDocument *FDocument;
};

// The preview document of a page (nullptr when copying the page fails) and
// its flowchart document; the caller owns either.
std::unique_ptr<pugi::xml_document> CreatePageDocument(TBrimAbstractDocument *ADocument, TBrimPage *APage);
std::unique_ptr<pugi::xml_document> CreatePageFlowDocument(TBrimAbstractDocument *ADocument, TBrimPage *APage);
