#pragma once
// Transformations of page and component XML: the stand-alone page documents
// the preview and the flowchart render (master instances expanded into plain
// groups, included pages inlined, a clip area turned into a scroll view),
// z-order renumbering, new control and repeat IDs for copies, link types.
#include "interactions/UBrimLinksData.h"
#include "resources/UBrimTypes.h"

#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

#include <pugixml.hpp>

// The open project as the transformations see it. The project document
// implements it; tests give their own.
class IBrimComXmlProject
{
public:
    virtual ~IBrimComXmlProject() = default;
    // The root element ("brimup") of a page; null when there is no such page
    // or it must not be included (deleted in a team project).
    virtual pugi::xml_node FindPageRoot(const QString &APageID) = 0;
    // The root element of a master's document; null when there is none.
    virtual pugi::xml_node FindMasterRoot(const QString &AMasterID) = 0;
    virtual TBrimScreenOrientation GetScreenOrientation() = 0;
};

class TComXmlHelper
{
public:
    inline static const QString ClipAreaAlias =
        QStringLiteral("__________________________ClidArea_______________________0000000000000000000000");

    // The preview document of a page (its root element and ID); nullptr when
    // copying the page fails.
    static std::unique_ptr<pugi::xml_document> CreatePageDocument(IBrimComXmlProject &AProject,
                                                                  const pugi::xml_node &APageRoot,
                                                                  const QString &APageID);
    // The flowchart document of a page; raises when building fails.
    static std::unique_ptr<pugi::xml_document> CreatePageFlowDocument(IBrimComXmlProject &AProject,
                                                                      const pugi::xml_node &APageRoot);

    static void RenumberZOrders(pugi::xml_node ANode);
    static void ResetControlIDs(QString &AXml, int AStartZOrder);
    static void ResetNodeControlIDs(pugi::xml_node ANode, int AStartZOrder);
    static void NewRepeatIDs(QString &AXml);
    static void ClearRepeatIDs(QString &AXml);
    static TBrimLinkType StrToLinkType(const QString &AName);

    // Inner steps of the document builders.
    static void ExpandMasterInstances(IBrimComXmlProject &AProject, pugi::xml_node AControls);
    static void RenewControlIDs(pugi::xml_node ANode);
    static void AppendPageControls(IBrimComXmlProject &AProject, pugi::xml_node ATopControls, pugi::xml_node ATarget,
                                   const pugi::xml_node &ASource, QStringList &AVisited);
    static void AppendFlowControls(IBrimComXmlProject &AProject, pugi::xml_node ATarget, pugi::xml_node ASource,
                                   QStringList &AVisited);
    static void KeepSelectedContentPanels(pugi::xml_node ASource);
    static void ConvertClipAreaToScrollView(TBrimScreenOrientation AProjectOrientation, pugi::xml_node ARoot);
    // Fills AControl as the clip-area scroll view; returns the content
    // panel's (empty) children element.
    static pugi::xml_node CreateClipScrollViewNode(pugi::xml_node AControl, const QRectF &AClipRect,
                                                   const QSizeF &AMeasured, const QSizeF &ADefault);
    static bool IsInRepeaterItem(const pugi::xml_node &AControl);
    // The page a control includes through its first link ("" when none).
    static QString IncludedPageID(const pugi::xml_node &AControl);
};
