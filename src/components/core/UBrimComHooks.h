#pragma once
// What the component base needs of its neighbours, as small interfaces. The
// page editor, the model catalogue, the typed XML reader, the groups and the
// page links implement them in their own units and register where a registry
// is given here; this keeps the component core below all of them.
#include "resources/UBrimTypes.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <pugixml.hpp>

class TBrimComponent;
class TBrimGroup;

// --- page editor side

// The property panel and selection of the editor showing the component.
class IWorkerEditor
{
public:
    virtual ~IWorkerEditor() = default;
    virtual void DisplayPropertiesInInspector(const QString &APropName, bool AIsShow, bool AIsUpdateAtOnce) = 0;
    virtual void EnabledPropertiesInInspector(const QString &APropName, bool AIsEnabled) = 0;
    virtual void NotifyPropertiesChange(TBrimComponent *ACom, const QStringList &APropNames, bool AIsForce) = 0;
    virtual void UpdateSelection(bool AValue) = 0;
};

// The layer that holds components (the page worker, or a quick-render layer).
class IPageWorkerLayer
{
public:
    virtual ~IPageWorkerLayer() = default;
    virtual IWorkerEditor *GetWorkerEditor() = 0;
    virtual TBrimPlatform GetPageDocumentPlatform() = 0;
    virtual bool GetIsPreview() = 0;
    virtual float GetScaleValue() = 0;
    // Page document orientation; false without a page document.
    virtual bool GetIsLandscape() = 0;
    // The page worker's flags read and set by components; a layer that is not
    // the page worker answers false and ignores the set.
    virtual bool GetIsLoadingContentPanelData() { return false; }
    // The page's own text size and family (0 and empty when it has none).
    virtual int GetPageFontSize() { return 0; }
    virtual QString GetPageFontFamily() { return QString(); }
    virtual void SetIsValueFromInspector(bool AValue) {}
    // Records a z-order change for undo (the page worker's order command).
    virtual void AddOrderUndo(TBrimComponent *ACom, int AOldZOrder, int ANewZOrder) {}
};

// --- parent group side

// What a component needs of the group it stands in. The group class
// implements it; the base never needs the group's own header.
class IBrimComGroup
{
public:
    virtual ~IBrimComGroup() = default;
    virtual TBrimGroup *AsGroup() = 0;
    virtual TBrimComponent *AsComponent() = 0;
    // The group's children in z-order (its item list).
    virtual QList<TBrimComponent *> &GetComItems() = 0;
    // Renumbers the z-order of every child after a move.
    virtual void ReorderChildZOrders() = 0;
    virtual bool GetIsInEditMode() = 0;
    virtual void ClearSelection(bool ANotify) = 0;
    virtual void SelectOnly(TBrimComponent *ACom) = 0;
};

// --- model catalogue

// The model of a component type, as the base reads it. The catalogue's model
// class implements it.
class IBrimComModel
{
public:
    virtual ~IBrimComModel() = default;
    virtual QString GetDisplayName() const = 0;
    virtual QMarginsF GetCanvasPadding() const = 0;
    // Measured size for a page platform.
    virtual QSize GetMeasuredSize(TBrimPlatform APlatform) const = 0;
};

// Finds the model of a type ID (nullptr when there is none). Without a
// registered finder the catalogue (ComModelManager) answers; tests register
// their own.
using TBrimComModelFinder = std::function<IBrimComModel *(const QString &ATypeID)>;
void RegisterComModelFinder(TBrimComModelFinder AFinder);
IBrimComModel *FindComModel(const QString &ATypeID);

// --- typed XML reader

// Reads and writes the typed property children of one "control" element,
// falling back to the type's defaults and leaving out values equal to them.
class IBrimComXmlReader
{
public:
    virtual ~IBrimComXmlReader() = default;
    virtual void SetComXmlNode(pugi::xml_node ANode) = 0;
    virtual QString ReadXmlString(const QString &AName) = 0;
    virtual bool ReadXmlBoolean(const QString &AName) = 0;
    virtual float ReadXmlFloat(const QString &AName) = 0;
    virtual qint64 ReadXmlInteger(const QString &AName) = 0;
    virtual void WriteXmlString(const QString &AName, const QString &AValue) = 0;
    virtual void WriteXmlBoolean(const QString &AName, bool AValue) = 0;
    virtual void WriteXmlFloat(const QString &AName, float AValue) = 0;
    virtual void WriteXmlInteger(const QString &AName, qint64 AValue) = 0;
};

using TBrimComXmlReaderCreator = std::function<std::unique_ptr<IBrimComXmlReader>(const QString &ATypeID)>;
void RegisterComXmlReaderCreator(TBrimComXmlReaderCreator ACreator);
// Without a registered creator, the core's reader over the default values
// (TBrimComXmlReader).
std::unique_ptr<IBrimComXmlReader> CreateComXmlReader(const QString &ATypeID);

// --- page links and interaction entries

// The page links of a component as the base uses them.
class IBrimComLinks
{
public:
    virtual ~IBrimComLinks() = default;
    // Name of the event type ("AtClick" …) and its setter on every link.
    virtual QString GetEventTypeName() const = 0;
    virtual void SetEventTypeName(const QString &AValue) = 0;
    virtual int GetAnimateDuration() const = 0;
    virtual void SetAnimateDuration(int AValue) = 0;
    // Animation by name ("AmNone" …) on the list and every link.
    virtual void SetAnimateName(const QString &AValue) = 0;
    virtual bool HasAvailablePageLink() const = 0;
    virtual void ImportFromXML(const pugi::xml_node &ANode) = 0;
    virtual void ExportToXML(pugi::xml_node ANode) const = 0;
    virtual QString ToXmlStr() const = 0;
};

class IBrimComInteractiveEntries
{
public:
    virtual ~IBrimComInteractiveEntries() = default;
    virtual bool HasAvailableEntry() const = 0;
    virtual void ImportXml(const pugi::xml_node &ANode, const QString &AOwnerID) = 0;
    virtual void ExportXml(pugi::xml_node ANode, const QString &AOwnerID) const = 0;
};

// Creates the link list (with link 0 over the whole component and the given
// animation) and the entry list (entry 0 over the local rect) of a component.
struct TBrimComLinkFactory
{
    std::function<std::unique_ptr<IBrimComLinks>(TBrimComponent *ACom, const QString &AAnimateName)> CreateLinks;
    std::function<std::unique_ptr<IBrimComInteractiveEntries>(TBrimComponent *ACom)> CreateEntries;
};
void RegisterComLinkFactory(TBrimComLinkFactory AFactory);
// Without a registered factory, lists that keep the stored XML as it is, so
// nothing is lost on a round trip.
std::unique_ptr<IBrimComLinks> CreateComLinks(TBrimComponent *ACom, const QString &AAnimateName);
std::unique_ptr<IBrimComInteractiveEntries> CreateComInteractiveEntries(TBrimComponent *ACom);

// --- component factory

// Whether the group is inside a popup panel or a composite combo box (the
// factory's popup-parent test); false until the factory registers it.
using TBrimPopupParentTest = std::function<bool(TBrimComponent *AGroup)>;
void RegisterPopupParentTest(TBrimPopupParentTest ATest);
bool IsInPopupParent(TBrimComponent *AGroup);
