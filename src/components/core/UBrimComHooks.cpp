/*
 * Gives the component core its links to the units above it through four replaceable hooks, each
 * held in a function-local static. A Register call stores a function object, or a pair of them for
 * links and entries, and the matching Find, Create or Is call looks at it anew on each use, so a
 * registration affects later calls but not objects already handed out. While a hook is empty a
 * built-in answer stands in: the model catalogue, the default XML reader, lists that only keep
 * their XML, or false for the popup test.
 */
#include "components/core/UBrimComHooks.h"

#include "components/core/UBrimComModels.h"
#include "components/core/UBrimComXmlReader.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikError.h"

#include <sstream>

namespace {

// Built on the first call, so a registration made from another unit's static initialiser already
// finds a live object, whatever order the units start in.
TBrimComModelFinder &ModelFinder()
{
    static TBrimComModelFinder finder;
    return finder;
}

TBrimComXmlReaderCreator &ReaderCreator()
{
    static TBrimComXmlReaderCreator creator;
    return creator;
}

TBrimComLinkFactory &LinkFactory()
{
    static TBrimComLinkFactory factory;
    return factory;
}

TBrimPopupParentTest &PopupParentTest()
{
    static TBrimPopupParentTest test;
    return test;
}

// Keeps a stored element as it was read, so that a component whose link or
// interaction code is not registered loses nothing on a round trip.
class TKeptXml
{
public:
    void Keep(const pugi::xml_node &ANode)
    {
        // Emptied first because append_copy adds after what is there: a second import would
        // otherwise leave two roots, and Root() would go on returning the older one.
        FDoc.reset();
        FDoc.append_copy(ANode);
    }
    pugi::xml_node Root() const { return FDoc.first_child(); }
    // A bare element such as <a/> counts as empty, while <a b="1"/> or <a><c/></a> has content.
    // Before the first Keep there is no root, and the answer is false.
    bool HasContent() const { return Root() && (Root().first_child() || Root().first_attribute()); }
    void CopyInto(pugi::xml_node ANode) const
    {
        if (Root())
            CopyXmlNode(ANode, Root());
    }

private:
    pugi::xml_document FDoc;
};

class TKeptLinks : public IBrimComLinks
{
public:
    explicit TKeptLinks(const QString &AAnimateName) : FAnimate(AAnimateName) {}
    QString GetEventTypeName() const override { return FEventType; }
    void SetEventTypeName(const QString &AValue) override { FEventType = AValue; }
    int GetAnimateDuration() const override { return FDuration; }
    void SetAnimateDuration(int AValue) override { FDuration = AValue; }
    void SetAnimateName(const QString &AValue) override { FAnimate = AValue; }
    bool HasAvailablePageLink() const override { return FXml.HasContent(); }
    void ImportFromXML(const pugi::xml_node &ANode) override { FXml.Keep(ANode); }
    void ExportToXML(pugi::xml_node ANode) const override { FXml.CopyInto(ANode); }
    // Raw format adds no indentation or line breaks. Gives a null string until something was
    // imported.
    QString ToXmlStr() const override
    {
        if (!FXml.Root())
            return QString();
        std::ostringstream out;
        FXml.Root().print(out, "", pugi::format_raw);
        return QString::fromStdString(out.str());
    }

private:
    QString FEventType = QStringLiteral("AtClick");
    QString FAnimate;
    int FDuration = 500;
    TKeptXml FXml;
};

class TKeptEntries : public IBrimComInteractiveEntries
{
public:
    bool HasAvailableEntry() const override { return FXml.HasContent(); }
    void ImportXml(const pugi::xml_node &ANode, const QString &) override { FXml.Keep(ANode); }
    void ExportXml(pugi::xml_node ANode, const QString &) const override { FXml.CopyInto(ANode); }

private:
    TKeptXml FXml;
};

} // namespace

void RegisterComModelFinder(TBrimComModelFinder AFinder)
{
    ModelFinder() = std::move(AFinder);
}

IBrimComModel *FindComModel(const QString &ATypeID)
{
    // An empty std::function tests false, so registering an empty finder brings the catalogue
    // back.
    if (ModelFinder())
        return ModelFinder()(ATypeID);
    return ComModelManager().GetModel(ATypeID);
}

void RegisterComXmlReaderCreator(TBrimComXmlReaderCreator ACreator)
{
    ReaderCreator() = std::move(ACreator);
}

std::unique_ptr<IBrimComXmlReader> CreateComXmlReader(const QString &ATypeID)
{
    if (ReaderCreator())
        return ReaderCreator()(ATypeID);
    return std::make_unique<TBrimComXmlReader>(ATypeID);
}

void RegisterComLinkFactory(TBrimComLinkFactory AFactory)
{
    LinkFactory() = std::move(AFactory);
}

std::unique_ptr<IBrimComLinks> CreateComLinks(TBrimComponent *ACom, const QString &AAnimateName)
{
    if (LinkFactory().CreateLinks)
        return LinkFactory().CreateLinks(ACom, AAnimateName);
    return std::make_unique<TKeptLinks>(AAnimateName);
}

std::unique_ptr<IBrimComInteractiveEntries> CreateComInteractiveEntries(TBrimComponent *ACom)
{
    // Tested apart from CreateLinks: a factory that fills in only one of its two functions still
    // gets the keeping list for the other.
    if (LinkFactory().CreateEntries)
        return LinkFactory().CreateEntries(ACom);
    return std::make_unique<TKeptEntries>();
}

void RegisterPopupParentTest(TBrimPopupParentTest ATest)
{
    PopupParentTest() = std::move(ATest);
}

bool IsInPopupParent(TBrimComponent *AGroup)
{
    return PopupParentTest() ? PopupParentTest()(AGroup) : false;
}
