/*
 * Loads a page fixture into a live root group and lets an undo manager work on it, so that a test
 * can compare the page's XML before and after a step. TRealWorker is at once the layer the root
 * group is created with and the worker the manager is given, and both roles share Root and Active.
 * Look-ups and selection start from those two pointers, while grouping and ungrouping write the
 * components to XML, delete them and create them anew. Component pointers must therefore not be
 * kept across such a call; look the component up by its ID again.
 */
#pragma once
// A page worker stand-in over a real root group loaded from a page fixture:
// the look-ups come from the editor library; selection restore, group
// editing and (un)grouping are small stand-ins that keep IDs and places.
#include "comcore/ComFakes.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimWorkerLookup.h"
#include "editor/UUndo.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QFile>

#include <algorithm>
#include <sstream>

namespace undofixture {

// Prints the node with its subtree and no XML declaration. The same text form serves for comparing
// pages and as input to CreateComItemsByXMLStr.
inline QString NodeXml(const pugi::xml_node &ANode)
{
    std::ostringstream out;
    ANode.print(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

// Registered before the root group is made, dropped after it is gone.
struct TServicesHolder
{
    comfakes::TFakeServices Services;
};

// Bases are built in the order listed and destroyed in reverse, so TServicesHolder has to stay
// first for the services to surround everything else.
class TRealWorker : private TServicesHolder,
                    public comfakes::TFakeLayer,
                    public IBrimPageWorker,
                    public IUndoWorker
{
public:
    // The layer's own hooks of the same names stay callable beside the undo ones.
    using comfakes::TFakeLayer::EndEditGroup;
    using comfakes::TFakeLayer::UnGroup;
    // The manager gets this while Root and Active are still null; they are filled in the
    // constructor body.
    explicit TRealWorker(const QString &AFixture) : Node(nullptr, QStringLiteral("PAGE1")), Manager(this)
    {
        Surface.SetSize(1000, 800);
        Root = TBrimRootGroup::CreateRoot(&Surface, static_cast<IPageWorkerLayer *>(this));
        Root->SetSize(1000, 800);
        Active = Root;
        QFile f(QStringLiteral(BRIM_TESTS_DIR "/editor/") + AFixture);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("fixture missing");
        pugi::xml_document doc;
        if (!LoadXmlDocument(doc, f.readAll()))
            throw std::runtime_error("fixture unreadable");
        Root->LoadControls(doc.document_element());
        // Gives the manager its current page, without which it cannot record. The node's ID must
        // not be empty, since an empty one is ignored.
        Manager.SetPageID(Node.ID());
    }
    // Runs before any member or base is destroyed, so the root group goes while its surface, its
    // layer and the services still exist.
    ~TRealWorker() override { delete Root; }

    // The page as it would be written.
    QString PageXml()
    {
        pugi::xml_document doc;
        pugi::xml_node controls = doc.append_child("controls");
        Root->SaveControls(controls);
        return NodeXml(controls);
    }
    TBrimComponent *Com(const QString &AID) { return Root->GetComByID(AID, true); }
    // Also null when the ID belongs to a component that is not a group.
    TBrimGroup *GroupOf(const QString &AID) { return dynamic_cast<TBrimGroup *>(Com(AID)); }

    // --- IPageWorkerLayer
    bool HasCurrentPage() override { return true; }
    TBrimGroup *GetRootGroup() override { return Root; }
    TBrimGroup *GetActiveGroup() override { return Active; }

    // --- IUndoWorker
    TUndoManager *GetUndoManager() override { return &Manager; }
    TBrimAbstractPage *GetCurrentPage() override { return &Node; }
    TBrimComponent *GetComByGroupIDPath(const QString &APath, const QString &AID, bool ACreate) override
    {
        // The leading :: selects the library's free function, which the member of the same name
        // would otherwise hide.
        return ::GetComByGroupIDPath(Root, Active, APath, AID, ACreate);
    }
    void CreateComInSpecifiedGroup(const QString &APath, const QString &AXml, QList<TBrimComponent *> *AList) override
    {
        ::CreateComInSpecifiedGroup(Root, Active, APath, AXml, AList);
    }
    void SelComsInSpecifiedGroup(const QString &APath, const QString &AIDs) override
    {
        // An empty ID asks for the group at the path itself rather than for a component in it.
        auto *group = dynamic_cast<TBrimGroup *>(GetComByGroupIDPath(APath, QString(), false));
        if (!group)
            return;
        // A group must be open for editing before its members are selected. This comes before the
        // check for empty IDs, so a call without IDs still opens the group.
        if (group != Root && !group->IsEditing())
            EditGroup(group, true, nullptr);
        // IDs are separated by ASCII commas or, if there are none, by the full-width comma U+FF0C.
        // A single ID contains neither and comes out as a list of one.
        const QStringList ids =
            AIDs.contains(QLatin1Char(',')) ? AIDs.split(QLatin1Char(',')) : AIDs.split(QChar(0xFF0C));
        if (AIDs.isEmpty())
            return;
        group->SelNone(false);
        // IDs that are not found in the group are skipped, but Selected still records the text as
        // it was passed.
        for (const QString &id : ids)
            if (TBrimComponent *c = group->GetComByID(id, false))
                group->AddComToSelItems(c);
        group->SelCurrentItems();
        SelectedIn = APath;
        Selected = AIDs;
    }
    void UpdateSelection(bool) override {}
    void UpdateInteractiveFaceData() override { ++InteractionRefreshes; }

    // Grouping stand-in: the selection becomes a group element written
    // around the members' own elements, created where the topmost member's
    // successor was.
    TBrimGroup *Group(bool, const QString &AID) override
    {
        TBrimGroup *p = Active;
        QList<TBrimComponent *> sel = p->SelItems();
        if (sel.isEmpty())
            return nullptr;
        // Sorted from bottom to top, so that the children's new z-orders, counted from 0, keep
        // their stacking.
        std::stable_sort(sel.begin(), sel.end(), [](auto *a, auto *b) { return a->ZOrder() < b->ZOrder(); });
        QRectF bounds;
        // The rectangle is null until the first member has been taken in, so that member's bounds
        // start the union.
        for (TBrimComponent *c : sel)
            bounds = bounds.isNull() ? c->BoundsRect() : bounds.united(c->BoundsRect());
        // Taking the members out lowers everything above them. With members at 2, 5 and 7, five
        // other items lie below 7 and will fill 0 to 4, so the group belongs at 7 + 1 - 3 = 5.
        const int z = sel.last()->ZOrder() + 1 - static_cast<int>(sel.size());
        pugi::xml_document doc;
        pugi::xml_node g = doc.append_child("BrimAsset").append_child("control");
        // A given ID is used as it stands, so a group made again can carry the ID it had before.
        WriteAttrStr(g, QStringLiteral("controlID"), AID.isEmpty() ? NewGUIDString() : AID);
        WriteAttrStr(g, QStringLiteral("controlTypeID"), QStringLiteral("__group__"));
        WriteAttrInt(g, QStringLiteral("x"), qRound(bounds.x()));
        WriteAttrInt(g, QStringLiteral("y"), qRound(bounds.y()));
        WriteAttrInt(g, QStringLiteral("w"), qRound(bounds.width()));
        WriteAttrInt(g, QStringLiteral("h"), qRound(bounds.height()));
        WriteAttrInt(g, QStringLiteral("zOrder"), z);
        pugi::xml_node children = g.append_child("groupChildrenDescriptors");
        for (int i = 0; i < sel.size(); ++i) {
            pugi::xml_node e = children.append_copy(sel[i]->GetXmlNode());
            // Children are placed relative to the group: a member at x 130 in bounds starting at
            // 100 is written with x 30.
            WriteAttrInt(e, QStringLiteral("x"), qRound(sel[i]->X() - bounds.x()));
            WriteAttrInt(e, QStringLiteral("y"), qRound(sel[i]->Y() - bounds.y()));
            WriteAttrInt(e, QStringLiteral("zOrder"), i);
        }
        // Deleted only after their XML was copied, and before the group is created, so that no ID
        // is on the page twice.
        for (TBrimComponent *c : sel)
            p->DeleteCom2(c, false, false, false);
        QList<TBrimComponent *> created;
        p->CreateComItemsByXMLStr(NodeXml(doc.document_element()), &created, QPointF(0, 0),
                                  TCreateComFromXMLZOrderMode::zmForceEqual, false);
        p->ResetComsZOrder();
        // value(0) yields null for an empty list, where indexing would be out of range.
        auto *group = dynamic_cast<TBrimGroup *>(created.value(0));
        p->SelOneItem(group);
        return group;
    }
    void UnGroup(bool, bool, QList<TBrimComponent *> *) override
    {
        TBrimGroup *p = Active;
        // Works on the selection: unless the one selected item is a group, nothing happens.
        auto *g = dynamic_cast<TBrimGroup *>(p->GetSelOneItem());
        if (!g)
            return;
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("BrimAsset");
        QStringList ids;
        const QList<TBrimComponent *> items = g->Items();
        for (int i = 0; i < items.size(); ++i) {
            pugi::xml_node e = root.append_copy(items[i]->GetXmlNode());
            // Reverses the offset made by Group: x 30 in a group at 100 becomes 130 again.
            WriteAttrInt(e, QStringLiteral("x"), qRound(items[i]->X() + g->X()));
            WriteAttrInt(e, QStringLiteral("y"), qRound(items[i]->Y() + g->Y()));
            // The children take the group's place in a row: a group at 5 with three children gives
            // 5, 6 and 7.
            WriteAttrInt(e, QStringLiteral("zOrder"), g->ZOrder() + i);
            ids << items[i]->ID();
        }
        p->DeleteCom2(g, false, false, false);
        QList<TBrimComponent *> created;
        p->CreateComItemsByXMLStr(NodeXml(root), &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual,
                                  false);
        p->ResetComsZOrder();
        p->SelNone(false);
        // The former children are new objects now, so the selection is rebuilt from what was just
        // created.
        for (TBrimComponent *c : created)
            p->AddComToSelItems(c);
        p->SelCurrentItems();
    }
    TBrimGroup *Master(bool AUndo, const QString &AID) override { return Group(AUndo, AID); }
    void UnMaster(bool AUndo, bool ASel, QList<TBrimComponent *> *AList) override { UnGroup(AUndo, ASel, AList); }
    void EditGroup(TBrimGroup *AGroup, bool, TBrimGroup *) override
    {
        // The selection has to be cleared before Active changes, as it belongs to the group being
        // left.
        Active->SelNone(false);
        Active = AGroup;
        AGroup->SetIsEditing(true);
    }
    void EndEditGroup(TBrimGroup *AGroup, bool, TBrimGroup *) override
    {
        // Only the group being edited can be closed, and the root never is.
        if (AGroup != Active || AGroup == Root)
            return;
        AGroup->SelNone(false);
        AGroup->SetIsEditing(false);
        Active = AGroup->ParentGroup() ? AGroup->ParentGroup() : Root;
        // The closed group ends up selected in its parent, or in the root if it has none.
        Active->SelOneItem(AGroup);
    }

    // Node and Surface are declared before Manager, so they exist when it is built and are
    // destroyed after it.
    TBrimPage Node;
    TControl Surface;
    TBrimRootGroup *Root = nullptr;
    // Not owned: points to Root or to a group inside it.
    TBrimGroup *Active = nullptr;
    TUndoManager Manager;
    // Path and IDs of the last selection restored with a non-empty ID list.
    QString SelectedIn;
    QString Selected;
    int InteractionRefreshes = 0;
};

} // namespace undofixture
