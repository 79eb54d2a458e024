#pragma once
// Keeping a "control" element exactly as it was read, for elements this build
// cannot turn into a working component: a type whose class does not exist
// here, or an element that failed to load. Writing the page back then gives
// the element unchanged, so nothing in the file is lost.
#include "components/core/UBrimComBase.h"

#include <pugixml.hpp>

// A verbatim copy of one element.
class TBrimKeptXml
{
public:
    TBrimKeptXml() = default;
    explicit TBrimKeptXml(const pugi::xml_node &ANode) { Keep(ANode); }
    void Keep(const pugi::xml_node &ANode);
    pugi::xml_node Root() const { return FDoc.first_child(); }
    QString TypeID() const;
    // Replaces ANode's attributes and children by the kept ones.
    void CopyInto(pugi::xml_node ANode) const;
    // Appends a copy of the kept element to AParent; the copy, or null.
    pugi::xml_node AppendTo(pugi::xml_node AParent) const;

private:
    pugi::xml_document FDoc;
};

// A component standing for an element of a type whose class is not built:
// it has the element's place and bounds on the page and writes the element
// back as it was read, with only its ID, z-order and bounds updated.
class TBrimKeptXmlCom : public TBrimComponent
{
    Q_OBJECT

public:
    using TBrimComponent::TBrimComponent;
    const TBrimKeptXml &Kept() const { return FKept; }
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void DrawCom(TCanvas &Canvas) override;

private:
    TBrimKeptXml FKept;
};
