/*
 * Lets groups be tested without a real page. TGroupWorker answers the questions groups ask of
 * their page from public fields that a test sets, and keeps what groups report back, as text lines
 * in Undo and as entries in typed lists. Ending an edit and dissolving a group are done for real,
 * since they change the group tree the tests look at. TLogCapture collects log lines between its
 * Install and Remove.
 */
#pragma once
// A page worker stand-in for the group tests: root and active group, status,
// undo records as text, and the dissolving of groups the worker does.
#include "ComFakes.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimKeptXmlCom.h"
#include "components/core/UBrimRootGroup.h"
#include "support/TestSupport.h"
#include "talvik/TalvikLogger.h"

#include <sstream>

namespace groupfakes {

using brim::test::RawXml;

class TGroupWorker : public IPageWorkerLayer, public IBrimPageWorker
{
public:
    comfakes::TFakeEditor Editor;
    // Not owned: the test creates the root group with this worker, then stores it here, and must
    // keep the worker alive longer than the root.
    TBrimRootGroup *Root = nullptr;
    TBrimGroup *Active = nullptr;
    bool Preview = false;
    TPageWorkerStatus Status = WsNormal;
    // Batch marks, ended edits and dissolved groups also land here, so one comparison checks the
    // order of them all.
    QStringList Undo;          // one line per record
    QList<TPropertyUndoEntry> Props;
    QList<TOrderUndoEntry> Orders;
    QList<TDeleteUndoEntry> Deleted;
    QList<TBrimComponent *> Forwarded; // groups whose empty-area press reached the worker
    QPointF ForwardedPos;
    QRectF Area{0, 0, 1000, 800};
    pugi::xml_document Masters; // <masters><control controlID=M ...>
    int Batch = 0;

    IWorkerEditor *GetWorkerEditor() override { return &Editor; }
    TBrimPlatform GetPageDocumentPlatform() override { return MtDesktop; }
    bool GetIsPreview() override { return Preview; }
    float GetScaleValue() override { return 1; }
    bool GetIsLandscape() override { return false; }
    TBrimGroup *GetRootGroup() override { return Root; }
    TBrimGroup *GetActiveGroup() override { return Active ? Active : Root; }
    TPageWorkerStatus GetStatus() override { return Status; }
    bool HasCurrentPage() override { return true; }
    // Pulls negative coordinates to 0 and leaves the rest, so (-5, 20) becomes (0, 20).
    QPointF VerifyComPos(float AX, float AY, float, float) override
    {
        return QPointF(std::max(AX, 0.0f), std::max(AY, 0.0f));
    }
    QRectF GetComsAvailablePositionArea() override { return Area; }
    void EndEditGroup(TBrimGroup *AGroup, bool AIsAddUndo) override
    {
        if (!AGroup || AGroup == Root)
            return;
        AGroup->SetIsEditing(false);
        // Only the group that was active hands over to its parent; ending another group's edit
        // leaves Active alone.
        if (Active == AGroup)
            Active = AGroup->ParentGroup();
        // The ended group becomes the selection of its parent.
        if (TBrimGroup *parent = AGroup->ParentGroup())
            parent->SelOneItem(AGroup);
        Undo << QStringLiteral("endEdit%1").arg(AIsAddUndo ? "+undo" : "");
    }
    void UnGroup(bool AIsAddUndo) override
    {
        TBrimGroup *active = GetActiveGroup();
        // Works on a copy of the list, because dissolving a group changes its parent's selection.
        const QList<TBrimComponent *> sel = active->SelItems();
        for (TBrimComponent *c : sel)
            if (auto *g = dynamic_cast<TBrimGroup *>(c); g && g->TypeID() == QLatin1String("__group__"))
                UnGroupItem(g, AIsAddUndo);
    }
    // Moves the group's children into its parent, in its place, and frees it.
    void UnGroupItem(TBrimGroup *AGroup, bool AIsAddUndo) override
    {
        TBrimGroup *parent = AGroup->ParentGroup();
        if (!parent)
            return;
        // The children travel as XML: they are written here, created anew in the parent, and the
        // old ones go with the group.
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("root");
        int z = AGroup->ZOrder();
        for (TBrimComponent *c : AGroup->Items()) {
            pugi::xml_node n = root.append_child("control");
            c->PropertyToXML(n);
            // Children store positions relative to their group, so the group's position is added:
            // x 20 in a group at 100 becomes 120.
            WriteAttrInt(n, QStringLiteral("x"), static_cast<int>(c->X() + AGroup->X()));
            WriteAttrInt(n, QStringLiteral("y"), static_cast<int>(c->Y() + AGroup->Y()));
            // The numbers run on from the group's own, so a group at 3 puts its children at 4, 5
            // and so on, directly above it and in their old order.
            WriteAttrInt(n, QStringLiteral("zOrder"), ++z);
        }
        Undo << QStringLiteral("ungroupItem%1").arg(AIsAddUndo ? "+undo" : "");
        // Must happen before the group is deleted, or Active would go on pointing to it.
        if (Active == AGroup)
            Active = parent;
        parent->CreateComItemsByXMLNode(root, nullptr, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        parent->DeleteCom2(AGroup, false, false, false);
    }
    // Appends a null for each press, so tests read the length of Forwarded as a count and the
    // place from ForwardedPos.
    void WorkerMouseDown(TMouseButton, TShiftState, const QPointF &APos) override { ForwardedPos = APos; Forwarded << nullptr; }
    // Looks only at the direct children of the top element. Without a match, or with an empty
    // Masters, the result is a null node, which pugixml lets the caller test and read.
    pugi::xml_node FindMasterControlNode(const QString &AMasterID) override
    {
        for (pugi::xml_node n : Masters.first_child().children())
            if (ReadAttrStr(n, QStringLiteral("controlID")) == AMasterID)
                return n;
        return pugi::xml_node();
    }
    // Gives new IDs to everything below ANode, at every depth, but leaves the ID of ANode itself.
    void ResetNodeControlIDs(pugi::xml_node ANode) override
    {
        for (pugi::xml_node n : ANode.children()) {
            WriteAttrStr(n, QStringLiteral("controlID"), NewGUIDString());
            ResetNodeControlIDs(GetChildNode(n, QStringLiteral("groupChildrenDescriptors")));
        }
    }
    QString PackCopyData(const QList<TBrimComponent *> &AComs) override
    {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("root");
        for (TBrimComponent *c : AComs)
            c->PropertyToXML(root.append_child("control"));
        return QString::fromStdString(RawXml(root));
    }
    void BeginUndoBatch() override { Undo << QStringLiteral("begin"); }
    void EndUndoBatch(bool ARecord) override { Undo << QString::fromLatin1(ARecord ? "end+record" : "end+drop"); }
    // The entries pile up over all calls, while the text line carries the size of this call alone,
    // such as "props:2".
    void AddPropertyUndo(const QList<TPropertyUndoEntry> &AEntries) override
    {
        Props += AEntries;
        Undo << QStringLiteral("props:%1").arg(AEntries.size());
    }
    void AddOrdersUndo(const QList<TOrderUndoEntry> &AEntries) override
    {
        Orders += AEntries;
        Undo << QStringLiteral("orders:%1").arg(AEntries.size());
    }
    void AddDeleteUndo(const QList<TDeleteUndoEntry> &AEntries) override
    {
        Deleted += AEntries;
        Undo << QStringLiteral("delete:%1").arg(AEntries.size());
    }
    void AddCreateUndo(const QList<TBrimComponent *> &AComs) override
    {
        Undo << QStringLiteral("create:%1").arg(AComs.size());
    }
    void AddLockUndo(const QList<TBrimComponent *> &AComs, TLockType AType) override
    {
        Undo << QStringLiteral("%1:%2").arg(AType == LtLock ? "lock" : "unlock").arg(AComs.size());
    }
    void AddGroupUndo(TBrimGroup *, TGroupType AType, const QList<TBrimComponent *> &AComs) override
    {
        Undo << QStringLiteral("group%1:%2").arg(AType == GtUnGroup ? "UnGroup" : "UnEditGroup").arg(AComs.size());
    }
};

// Collects the log lines written while it lives.
class TLogCapture : public TAppender
{
public:
    QStringList Lines;
    // The caller's shared pointer keeps the lines readable after Remove has taken the appender off
    // the logger.
    static std::shared_ptr<TLogCapture> Install()
    {
        auto c = std::make_shared<TLogCapture>();
        c->SetName(QStringLiteral("group-test-capture"));
        TLogger::GetInstance()->AddAppender(c);
        return c;
    }
    // Finds the appender by its name, so captures are meant to follow one another and not to
    // overlap.
    static void Remove() { TLogger::GetInstance()->RemoveAppender(QStringLiteral("group-test-capture")); }

protected:
    void DoAppend(const TLoggingEvent *event) override { Lines << event->Msg(); }
};

} // namespace groupfakes
