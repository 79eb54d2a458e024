#pragma once
// What the component base needs of its neighbours, as small interfaces. The
// page editor, the model catalogue, the typed XML reader, the groups and the
// page links implement them in their own units and register where a registry
// is given here; this keeps the component core below all of them.
#include "platform/PlatformControl.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QVariant>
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
class QObject;

enum TPageWorkerStatus : int { WsInitialling, WsNormal, WsLoadingPage, WsClearingPage, WsPreview, WsDestroy, WsChangePage };
enum TPageContentChangedType : int { CcComCreated, CcComDeleted, CcComDeletedAll, CcComProperyChanged, CcContentPropChanged, CcUndo };

// Undo entries the groups hand to the page worker.
struct TPropertyUndoEntry
{
    TBrimComponent *Com = nullptr;
    QString PropName;
    QVariant NewValue;
    QVariant OldValue;
};
struct TOrderUndoEntry
{
    TBrimComponent *Com = nullptr;
    int OldZOrder = 0;
    int NewZOrder = 0;
};
// A deleted component with its element as text, so undo can re-create it.
// Taken before the component is freed: the record outlives it.
struct TDeleteUndoEntry
{
    QString GroupPath; // IDs of the groups above it, below the root group
    QString XmlText;
};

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

    // --- what groups need of the page worker. A layer that is not the page
    // worker keeps the defaults: no current page, no active group, no undo.
    virtual TBrimGroup *GetRootGroup() { return nullptr; }
    virtual TBrimGroup *GetActiveGroup() { return nullptr; }
    virtual TPageWorkerStatus GetStatus() { return WsNormal; }
    virtual bool HasCurrentPage() { return false; }
    virtual void ContentChanged(QObject *ASender, TPageContentChangedType AType) {}
    // Clamps a new component's position into the page.
    virtual QPointF VerifyComPos(float AX, float AY, float AW, float AH) { return QPointF(AX, AY); }
    virtual QRectF GetComsAvailablePositionArea() { return QRectF(0, 0, 1000000, 1000000); }
    virtual void RecordComLayoutRatios(TBrimComponent *ACom, TBrimGroup *AGroup) {}
    virtual void AdjustComBound(TBrimComponent *ACom, TBrimGroup *AGroup) {}
    virtual void OffsetSelection(float AX, float AY, bool ADoChange) {}
    virtual void RefreshSelectFrame() {}
    // A component changed what its assist toolbar shows (its offered actions
    // or their values).
    virtual void updateAssistToolbar() {}
    virtual void EndEditGroup(TBrimGroup *AGroup, bool AIsAddUndo) {}
    // Dissolves the selected groups of the active group / one group into its
    // parent; the group is freed.
    virtual void UnGroup(bool AIsAddUndo) {}
    virtual void UnGroupItem(TBrimGroup *AGroup, bool AIsAddUndo) {}
    virtual void CloseCurveAdjuster() {}
    virtual void ClearTextInputer() {}
    virtual void ClearInvalidInteractiveTarget(const QList<TBrimComponent *> &AComs) {}
    // A press on a group's empty area, in absolute coordinates.
    virtual void WorkerMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &APos) {}
    virtual void CloseColorBoxPopup() {}
    // Shows the library panel's page of the given kind (icons for an icon
    // component asking for a new icon).
    virtual void SwitchLibraryPanel(TLibType ALibType) {}
    // The master control element of a master ID in the current page's
    // project (null when there is none). The node stays valid during the
    // call that asked for it.
    virtual pugi::xml_node FindMasterControlNode(const QString &AMasterID) { return pugi::xml_node(); }
    // Gives every control element below ANode a new ID, remapping references.
    virtual void ResetNodeControlIDs(pugi::xml_node ANode) {}
    // The copy sheet of components (empty when the list is empty).
    virtual QString PackCopyData(const QList<TBrimComponent *> &AComs) { return QString(); }

    // --- undo records. Everything recorded between BeginUndoBatch and
    // EndUndoBatch is one step (dropped when ARecord is false).
    virtual void BeginUndoBatch() {}
    virtual void EndUndoBatch(bool ARecord) {}
    virtual void AddPropertyUndo(const QList<TPropertyUndoEntry> &AEntries) {}
    virtual void AddOrdersUndo(const QList<TOrderUndoEntry> &AEntries) {}
    virtual void AddDeleteUndo(const QList<TDeleteUndoEntry> &AEntries) {}
    virtual void AddCreateUndo(const QList<TBrimComponent *> &AComs) {}
    virtual void AddLockUndo(const QList<TBrimComponent *> &AComs, TLockType AType) {}
    virtual void AddLockSizeUndo(const QList<TBrimComponent *> &AComs) {}
    virtual void AddGroupUndo(TBrimGroup *AGroup, TGroupType AType, const QList<TBrimComponent *> &AComs) {}
    virtual void MarkCurrentPageChanged() {}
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
    // The picture shown for components drawn as a labelled box (null when none).
    virtual QImage GetThumbnail() const { return QImage(); }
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
