// TBrimGroup: creating children from page XML and writing them back.
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimKeptXmlCom.h"
#include "components/core/UBrimRepeaterInsert.h"
#include "components/core/UBrimCurveIntf.h"
#include "components/core/UBrimRootGroup.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <utility>
#include <cmath>
#include <sstream>

namespace {

// What a repeater's item may take in, told by the repeater's library.
TBrimRepeaterInsertCheck &RepeaterInsertCheck()
{
    // A function-local static is built on the first call, so a library may register its check
    // during static initialisation, whatever order the translation units start in.
    static TBrimRepeaterInsertCheck check;
    return check;
}

// The masters whose content is being built into instances right now, outer
// first. A master that holds an instance of itself, directly or through
// other masters, would otherwise be expanded without end.
QStringList &MastersInExpansion()
{
    // One list for the whole process: nested calls on different groups share it, which is how a
    // group deep inside an expansion sees the masters being built above it.
    static QStringList list;
    return list;
}

// Keeps a master in the list exactly as long as its scope lasts, also when the expansion throws.
// The destructor drops the last entry whatever it is, so guards must end in reverse order of their
// start, and a copy would remove an entry that belongs to an outer guard.
class TMasterExpansionGuard
{
public:
    explicit TMasterExpansionGuard(const QString &AMasterID) { MastersInExpansion().append(AMasterID); }
    ~TMasterExpansionGuard() { MastersInExpansion().removeLast(); }
    TMasterExpansionGuard(const TMasterExpansionGuard &) = delete;
    TMasterExpansionGuard &operator=(const TMasterExpansionGuard &) = delete;
};

// PropertyToXML spells this name out as a literal when it writes the children, so both must change
// together or written groups would read back empty.
const QString GroupChildrenName = QStringLiteral("groupChildrenDescriptors");

// The modes in which a new component takes its controlID from the element. ImportCom and CloneCom
// rely on this: they put fresh IDs into the elements first and then create with one of these
// modes.
bool TakesIDFromElement(TCreateComFromXMLZOrderMode M)
{
    return M == TCreateComFromXMLZOrderMode::zmForceEqual || M == TCreateComFromXMLZOrderMode::zmForceEqualEx
           || M == TCreateComFromXMLZOrderMode::zmReferenceEx;
}

// The attributes the pass rewrites, remembered so that an element that then
// fails to load is kept exactly as it was read.
struct TSavedAttrs
{
    struct TOne
    {
        const char *Name;
        // Tells an absent attribute from an empty one, so that Restore can remove what the pass
        // added instead of leaving an empty value behind.
        bool Present;
        std::string Value;
    };
    std::vector<TOne> List;
    explicit TSavedAttrs(const pugi::xml_node &E)
    {
        // Must name every attribute that DoCreateComItems writes into an element; one missing here
        // would leave its rewritten value in the kept copy of an element that failed.
        for (const char *n : {"zOrder", "x", "y", "controlTypeID"}) {
            const pugi::xml_attribute a = E.attribute(n);
            List.push_back({n, static_cast<bool>(a), a ? a.value() : ""});
        }
    }
    void Restore(pugi::xml_node E) const
    {
        for (const TOne &one : List) {
            if (one.Present) {
                pugi::xml_attribute a = E.attribute(one.Name);
                if (!a)
                    a = E.append_attribute(one.Name);
                a.set_value(one.Value.c_str());
            } else {
                // For example, an element read without zOrder may have been given zOrder="3"
                // before it failed; removing the attribute brings back the form it was read in.
                E.remove_attribute(one.Name);
            }
        }
    }
};

QString ErrorText(std::exception_ptr AError)
{
    // The exception is thrown again because only a catch clause can recover its type from the
    // pointer. Anything not derived from std::exception gets a fixed text, so the caller always
    // has a reason to log.
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Inside a repeater every copied element gets a fresh repeat ID; elsewhere
// copies carry none.
void RenewOrClearRepeatIDs(pugi::xml_node ANode, bool ARenew)
{
    // Works on the children of ANode and, through their children element, on all levels below;
    // ANode's own attributes stay untouched. A null node has no first child, which ends the
    // recursion at elements that hold no children.
    for (pugi::xml_node e = ANode.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        if (ARenew)
            WriteAttrStr(e, QStringLiteral("repeatID"), NewGUIDString());
        else
            e.remove_attribute("repeatID");
        RenewOrClearRepeatIDs(GetChildNode(e, GroupChildrenName), ARenew);
    }
}

} // namespace

void RegisterRepeaterInsertCheck(TBrimRepeaterInsertCheck ACheck)
{
    // A later registration replaces the earlier one, and an empty function brings back the state
    // in which RepeaterAcceptsInsert lets everything in.
    RepeaterInsertCheck() = std::move(ACheck);
}

bool RepeaterAcceptsInsert(const QString &AXmlText)
{
    return RepeaterInsertCheck() ? RepeaterInsertCheck()(AXmlText) : true;
}

// ---------------------------------------------------------------- acceptance

bool TBrimGroup::AcceptsChildType(const QString &ATypeID)
{
    // Masters may sit only directly in the root group. Popup panels need the root too, and only
    // one that has no popup parent group; all other types pass here and are tested against the
    // factory's known types later.
    const bool isRoot = dynamic_cast<TBrimRootGroup *>(this) != nullptr;
    if (ATypeID == QLatin1String("Master"))
        return isRoot;
    if (TBrimFactory::IsPopupPanelType(ATypeID))
        return isRoot && !BrimFactory->HasPopupParentGroup(this);
    return true;
}

// ---------------------------------------------------------------- the creation pass

void TBrimGroup::CreateComItemsByXMLStr(const QString &XMLStr, QList<TBrimComponent *> *AResultList,
                                        const QPointF &OffsetPos, TCreateComFromXMLZOrderMode ZOrderMode,
                                        bool IsForceAsRepeater)
{
    // Emptied before the text is parsed, so a caller whose XML is refused finds no components from
    // an earlier call in the list.
    if (AResultList)
        AResultList->clear();
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocument(doc, XMLStr.toUtf8(), &error))
        RaiseError(error.isEmpty() ? QStringLiteral("Invalid XML text.") : error);
    CreateComItemsByXMLNode(doc.document_element(), AResultList, OffsetPos, ZOrderMode, IsForceAsRepeater);
}

void TBrimGroup::CreateComItemsByXMLNode(pugi::xml_node ComItemsNode, QList<TBrimComponent *> *AResultList,
                                         const QPointF &OffsetPos, TCreateComFromXMLZOrderMode ZOrderMode,
                                         bool IsForceAsRepeater, const TElementHandOver &ARead)
{
    if (AResultList)
        AResultList->clear();
    const bool preview = PageLayer() && PageLayer()->GetIsPreview();
    DoCreateComItems(this, ComItemsNode, AResultList, OffsetPos, ZOrderMode, IsForceAsRepeater, preview,
                     ARead ? &ARead : nullptr);
    // Reported once for the whole pass, not for each element. Nested groups are filled through
    // DoCreateComItems directly and so add no reports of their own.
    if (PageLayer())
        PageLayer()->ContentChanged(nullptr, CcComCreated);
}

// Stores the element with the number of children that stood before it, so WriteChildrenXml can put
// it back near its old place: skipped after two children, it gets anchor 2 and is written after
// the second. Callers restore the attributes first, since the element is kept as it is at this
// moment.
void TBrimGroup::KeepSkippedElement(pugi::xml_node AElement, int AAnchorIndex, const QString &AReason)
{
    TBrimSkippedElement kept;
    kept.AnchorIndex = AAnchorIndex;
    kept.Xml = std::make_shared<TBrimKeptXml>(AElement);
    FSkippedElements.push_back(std::move(kept));
    TLogger::GetInstance()->Warn(QStringLiteral("Component element skipped (kept as read): controlID \"%1\", "
                                                "controlTypeID \"%2\" in group \"%3\": %4")
                                     .arg(ReadAttrStr(AElement, QStringLiteral("controlID")),
                                          ReadAttrStr(AElement, QStringLiteral("controlTypeID")), ID(), AReason));
}

// P is the group the pass began on and is handed down unchanged, so "this == P" is true only at
// the top level. Only there do the offset O and the result list L take effect; nested children
// keep positions relative to their own group. F is not handed down either, so only top-level
// groups are turned into repeater items.
void TBrimGroup::DoCreateComItems(TBrimGroup *P, pugi::xml_node N, QList<TBrimComponent *> *L, const QPointF &O,
                                  TCreateComFromXMLZOrderMode M, bool F, bool AIsPreview,
                                  const TElementHandOver *ARead)
{
    using Mode = TCreateComFromXMLZOrderMode;
    if (!N)
        return;
    IPageWorkerLayer *layer = PageLayer();
    int count = 0;
    bool renumbered = false;
    bool zOrderChanged = false;
    bool childrenAdded = false;
    // The one who reads the elements may take each away once it is read.
    pugi::xml_node readE;
    const auto handOver = [&] {
        // The exchange clears readE before the call, so an element is handed over once at most.
        // Skipped elements are handed over as well, because readE is set before the tests that
        // skip them.
        if (ARead && readE)
            (*ARead)(std::exchange(readE, pugi::xml_node()));
    };
    // The next sibling is looked up once the element is read, as before.
    const auto advance = [&](pugi::xml_node AAt) {
        // Has to come before the hand-over: the receiver may remove AAt from the tree, and with it
        // the link to the next sibling.
        const pugi::xml_node n = AAt.next_sibling();
        handOver();
        return n;
    };
    for (pugi::xml_node E = N.first_child(); E; E = advance(E)) {
        if (E.type() != pugi::node_element)
            continue;
        readE = E;
        // Taken before the type is rewritten below, so that even an element refused right after
        // that is kept with its original controlTypeID.
        const TSavedAttrs saved(E);
        const QString elementID = ReadAttrStr(E, QStringLiteral("controlID"));
        int Z = ReadAttrInt(E, QStringLiteral("zOrder"), 0);
        QString T = ReadAttrStr(E, QStringLiteral("controlTypeID"));
        if (F && T == QLatin1String("__group__")) {
            T = QStringLiteral("RepeaterItem");
            WriteAttrStr(E, QStringLiteral("controlTypeID"), T);
        }
        // A bad element is skipped alone; the pass goes on with its siblings.
        if (!AcceptsChildType(T)) {
            saved.Restore(E);
            KeepSkippedElement(E, static_cast<int>(FItems.size()),
                               QStringLiteral("type not accepted in this group"));
            continue;
        }
        if (!BrimFactory->IsKnownTypeID(T)) {
            saved.Restore(E);
            KeepSkippedElement(E, static_cast<int>(FItems.size()), T + QStringLiteral(" not found."));
            continue;
        }

        // -1 asks for no particular place. The reference modes ask for the place just above the
        // original, corrected by the copies already made. With originals at 1 and 3, the first
        // copy asks for 1 + 0 + 1 = 2, which pushes the second original to 4; the second copy then
        // asks for 3 + 1 + 1 = 5, just above it.
        int constructZ = -1;
        if (M == Mode::zmForceEqual || M == Mode::zmForceEqualEx)
            constructZ = Z;
        else if (M == Mode::zmReference || M == Mode::zmReferenceEx)
            constructZ = Z + count + 1;
        // A negative stored z-order would keep the component out of the list.
        if (constructZ < -1)
            constructZ = -1;

        TBrimComponent *com = nullptr;
        try {
            com = BrimFactory->CreateComponent(T, this, layer, constructZ);
            // The constructor is given this group and normally puts itself into FItems. The index
            // is read back rather than taken from constructZ, as only the real place keeps z-order
            // and list position equal.
            int index = ItemIndex(com);
            if (index < 0) {
                // A constructor that did not take its place: append it.
                FItems.append(com);
                InsertControl(ControlsCount(), com);
                index = static_cast<int>(FItems.size()) - 1;
            }
            com->SetZOrder(index);
            if (TakesIDFromElement(M))
                com->_ResetID_(elementID);
            if (!AIsPreview) {
                // The siblings before the new one keep their numbers: only
                // the ones it pushed back are renumbered, so that a page read
                // in order costs one step per component.
                RenumberZOrdersFrom(renumbered ? index : 0);
                renumbered = true;
                zOrderChanged = true;
                // The element goes to SetXmlNode below, so it must carry the real place by then;
                // the stored number no longer fits when, for example, an earlier sibling was
                // skipped.
                WriteAttrInt(E, QStringLiteral("zOrder"), com->ZOrder());
            }
            // zmForceEqual takes positions as they stand in the element. In the other modes a
            // top-level element is shifted by O: x = 10 with an offset of 15 gives 25, which the
            // page layer may still correct before it is set.
            if (!AIsPreview && M != Mode::zmForceEqual && this == P) {
                float x = static_cast<float>(ReadAttrInt(E, QStringLiteral("x"), 0) + O.x());
                float y = static_cast<float>(ReadAttrInt(E, QStringLiteral("y"), 0) + O.y());
                if (layer) {
                    const QPointF p = layer->VerifyComPos(x, y, ReadAttrInt(E, QStringLiteral("w"), 0),
                                                          ReadAttrInt(E, QStringLiteral("h"), 0));
                    x = static_cast<float>(p.x());
                    y = static_cast<float>(p.y());
                }
                com->SetPosition(QPointF(x, y));
                // Read back from the component instead of using x and y, so the element holds the
                // position the component really took when SetXmlNode reads it.
                WriteAttrInt64(E, QStringLiteral("x"), RoundHalfEven(com->X()));
                WriteAttrInt64(E, QStringLiteral("y"), RoundHalfEven(com->Y()));
            }
            // Comes last in the try block: type, z-order and position must all have been rewritten
            // in the element before the component gets it.
            com->SetXmlNode(E);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // com is null when the factory itself threw, and then there is nothing to take back.
            // Otherwise the component leaves the selection, the list and the controls before it is
            // deleted, so none of them is left with a dangling pointer, and the numbers are closed
            // up again.
            if (com) {
                FSelItems.removeOne(com);
                FItems.removeOne(com);
                RemoveControl(com);
                delete com;
                if (!AIsPreview)
                    ResetComsZOrder();
            }
            saved.Restore(E);
            KeepSkippedElement(E, static_cast<int>(FItems.size()), ErrorText(error));
            continue;
        }

        if (!AIsPreview) {
            if (!IsPageWorkerRootGroup()) {
                childrenAdded = true;
                if (layer)
                    layer->RecordComLayoutRatios(com, this);
            }
            com->SetHitTest(IsEditing() && !com->Locked());
        }
        // Only top-level components are reported, so callers that select the result or record its
        // undo deal with whole groups and not with their inner parts.
        if (this == P && L)
            L->append(com);

        auto *group = dynamic_cast<TBrimGroup *>(com);
        if (!group) {
            if (OnComCreated)
                OnComCreated(this, com, false);
        } else if (!TBrimFactory::IsMasterType(group->TypeID())) {
            // The handler runs while the group is still empty; doAfterNewComCreated follows once
            // its children, if they are built now, are in place.
            if (OnComCreated)
                OnComCreated(this, group, false);
            const pugi::xml_node children = GetChildNode(E, GroupChildrenName);
            // A group that resolves later stays empty here. Its children remain in its own element
            // until ResolveChildNodes builds them.
            if (children && group->ImmediatelyResolveChildNodes()) {
                // When the outer mode keeps IDs, the nested children keep theirs and their stored
                // places too. A clone made with zmReferenceEx is thus placed above its original,
                // while its inner parts are rebuilt with zmForceEqual in their old order. The
                // remaining modes lead to zmAuto: no ID from the element and no place asked for.
                const Mode childMode =
                    (M == Mode::zmForceEqual || M == Mode::zmReferenceEx || M == Mode::zmForceEqualEx)
                        ? Mode::zmForceEqual
                        : Mode::zmAuto;
                group->DoCreateComItems(P, children, L, O, childMode, false, AIsPreview);
            }
            group->doAfterNewComCreated();
        } else {
            if (OnComCreated)
                OnComCreated(this, group, false);
            // A master instance always shows the master's current children,
            // with IDs of its own.
            // The instance may have rebuilt a missing master under a new ID
            // while it read its element.
            const auto *instance = dynamic_cast<IBrimMasterInstance *>(group);
            const QString masterID = instance ? instance->GetMasterID() : ReadAttrStr(E, QStringLiteral("masterID"));
            const pugi::xml_node master = layer ? layer->FindMasterControlNode(masterID) : pugi::xml_node();
            const pugi::xml_node masterChildren = GetChildNode(master, GroupChildrenName);
            // If master A holds an instance of B and B one of A, an instance of A on the page puts
            // A and then B in the list; the inner A is found there and is not expanded.
            const bool cyclic = !masterID.isEmpty() && MastersInExpansion().contains(masterID);
            if (cyclic)
                TLogger::GetInstance()->Warn(
                    QStringLiteral("Master %1 holds an instance of itself; the inner instance stays empty.")
                        .arg(masterID));
            if (masterChildren && !cyclic) {
                // Lives to the end of this block and so covers the recursive call, the only time
                // in which an inner instance of the same master can turn up.
                const TMasterExpansionGuard guard(masterID);
                pugi::xml_document doc;
                pugi::xml_node root = doc.append_child("root");
                // Works on a copy because both the new IDs and the pass itself rewrite elements,
                // and the master's own must stay as they are. The IDs are renewed before creation,
                // since zmForceEqual takes them over. layer needs no test here: without it master
                // is null, and so are its children.
                pugi::xml_node copy = root.append_copy(masterChildren);
                layer->ResetNodeControlIDs(copy);
                group->DoCreateComItems(P, copy, L, O, Mode::zmForceEqual, false, AIsPreview);
            }
            group->doAfterNewComCreated();
        }
        // From here on the live children are what gets written, so the XML they were built from is
        // no longer needed. A group that resolves later must keep it.
        if (group && group->ImmediatelyResolveChildNodes())
            group->DropChildrenXmlCopy();
        if (auto *include = dynamic_cast<IIncludePage *>(com))
            include->RefreshIncludeContent();
        // Skipped elements never get here, so count is the number of components really made, as
        // the place computed for the reference modes requires.
        ++count;
    }
    handOver();
    // The size modes and minimum size follow from all children: worked out
    // once they are all there, not again for each.
    if (childrenAdded)
        ConfirmSizeModeAndMinSize();
    if (zOrderChanged)
        NotificationComsZOrderChanged();
    SetInvisualComsBringtoFront();
}

void TBrimGroup::ResolveChildNodes()
{
    // The flag doubles as the mark that the work is done: it is set at the end, so a second call
    // returns at once and cannot build the children twice.
    if (FImmediatelyResolveChildNodes)
        return;
    const pugi::xml_node children = GetChildNode(OwnXmlNode(), GroupChildrenName);
    if (children) {
        BeginUpdate();
        const bool preview = PageLayer() && PageLayer()->GetIsPreview();
        QList<TBrimComponent *> created;
        try {
            // The children are read from our own element, which writing
            // rebuilds: work on a copy.
            pugi::xml_document doc;
            pugi::xml_node copy = doc.append_copy(children);
            // Calls the inner pass directly, so building content the page already holds is not
            // reported as CcComCreated.
            DoCreateComItems(this, copy, &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false,
                             preview);
        } catch (...) {
            // The update bracket must be closed on this way out too. The flag stays false and the
            // group's own element keeps its children.
            EndUpdate();
            throw;
        }
        QList<TBrimComponent *> all;
        GetAllChildComs(all);
        // The new components missed what was set on this group before they existed, so they get
        // its current display state now. In preview both flags are switched off whatever the
        // group's own setting is.
        for (TBrimComponent *c : all) {
            c->SetIsPreview(preview);
            c->SetLinkAreaOpacity(LinkAreaOpacity());
            c->SetLinkFlagVisible(!preview && LinkFlagVisible());
            c->SetInteractiveFlagVisible(!preview && InteractiveFlagVisible());
        }
        EndUpdate();
    }
    // Sent also when the element held no children, so a listener waiting for the content to load
    // is told in either case.
    DispatchEvent(new TScrollAreaThreadLoadedMessage(), true);
    FImmediatelyResolveChildNodes = true;
    DropChildrenXmlCopy();
}

bool TBrimGroup::KeepsXmlChildAfterReading(const pugi::xml_node &AChild) const
{
    // Children resolved at once are built from the element read.
    return !FImmediatelyResolveChildNodes || GroupChildrenName != QLatin1String(AChild.name());
}

void TBrimGroup::DropChildrenXmlCopy()
{
    if (pugi::xml_node own = OwnXmlNode())
        if (const pugi::xml_node children = GetChildNode(own, GroupChildrenName))
            own.remove_child(children);
}

// ---------------------------------------------------------------- new components

TBrimComponent *TBrimGroup::CreateNewCom(const QString &TypeID, const QPointF &Pos, bool IsAddUndo,
                                         const QString &AAlias)
{
    const bool isRoot = dynamic_cast<TBrimRootGroup *>(this) != nullptr;
    // Refused are all types while the edit mode denies creation, and invisual interactive
    // components and masters outside the root. FIsForceCreateChild lifts all three, and a refusal
    // is a plain null that callers such as ImportImage must test for.
    const bool refused = FEditMode == emCreateDeleteChildDeny || (!isRoot && BrimFactory->IsInvisualInteractiveCom(TypeID))
                         || (!isRoot && TypeID == QLatin1String("Master"));
    if (refused && !FIsForceCreateChild)
        return nullptr;
    IPageWorkerLayer *layer = PageLayer();
    TBrimComponent *com = BrimFactory->CreateComponent(TypeID, this, layer, -1);
    if (!com)
        return nullptr;
    com->SetIsShow(com->IsShow());
    com->SetAlias(AAlias);
    // A new line is a straight one; the editor's curve handles reach it when
    // it is selected.
    if (TypeID == QLatin1String("Line"))
        if (auto *curve = dynamic_cast<IBrimCurveCom *>(com))
            curve->HoldStraightAsNew();
    if (!FItems.contains(com)) {
        FItems.append(com);
        InsertControl(ControlsCount(), com);
    }
    com->SetZOrder(static_cast<int>(FItems.indexOf(com)));
    SetInvisualComsBringtoFront();
    // The check needs the component's size, so the position can be settled only once the component
    // exists with its initial width and height.
    if (layer) {
        const QPointF p = layer->VerifyComPos(static_cast<float>(Pos.x()), static_cast<float>(Pos.y()), com->Width(),
                                              com->Height());
        com->SetPosition(p);
    } else {
        com->SetPosition(Pos);
    }
    auto *group = dynamic_cast<TBrimGroup *>(com);
    // Runs before the undo entry is added, so that the group is already set up when it is
    // recorded.
    if (group)
        group->doInitNewCom();
    if (IsAddUndo && layer)
        layer->AddCreateUndo({com});
    if (layer)
        layer->ContentChanged(nullptr, CcComCreated);
    if (OnComCreated)
        OnComCreated(this, com, group != nullptr);
    DockNewMobileCom(com);
    if (group)
        group->doAfterNewComCreated();
    NotificationComsAdd({com});
    DispatchEvent(new TBrimCreateNewComMessage(this, com), true);
    // A group that grows to hold its children (a scroll view's content) takes
    // in one that was placed across its edge.
    if (layer)
        AdjustChildRect();
    return com;
}

void TBrimGroup::DockNewMobileCom(TBrimComponent *ACom)
{
    // Only components placed directly on the root group of a mobile or pad page are docked;
    // everywhere else the position from CreateNewCom stands.
    if (ID() != RootGroupID || !PageLayer())
        return;
    const TBrimPlatform platform = PageLayer()->GetPageDocumentPlatform();
    if (platform != MtMobile && platform != MtPad)
        return;
    const QString &t = ACom->TypeID();
    // These strings must match the type IDs character for character, "Contexual" included; a
    // corrected spelling would simply stop matching.
    if (t == QLatin1String("Contexual ActionBar") || t == QLatin1String("Top ActionBar")
        || t == QLatin1String("StatusBar(Android)") || t == QLatin1String("StatusBar(IOS)")) {
        ACom->SetPosition(QPointF(0, 0));
        ACom->SetWidth(Width());
    } else if (t == QLatin1String("LetterNavigation")) {
        // Docks to the right edge at full height: on a page 360 wide, a component 20 wide goes to
        // x = 340.
        ACom->SetPosition(QPointF(Width() - ACom->Width(), 0));
        ACom->SetHeight(Height());
    } else if (t == QLatin1String("ModalScreen")) {
        ACom->SetPosition(QPointF(0, 0));
        ACom->SetSize(Width(), Height());
    } else if (t == QLatin1String("NavigationBar") || t == QLatin1String("Keyboard")) {
        // Their classes (another library) keep their picture's proportions.
        float h = ACom->Height();
        // Called by name through the meta-object, so no link to the other library is needed.
        // invokeMethod returns false when the class has no such method; then, or when the result
        // is not a positive finite number, the present height is kept.
        if (!QMetaObject::invokeMethod(ACom, "CalRatioHeightBySpecifiedWidth", Qt::DirectConnection,
                                       Q_RETURN_ARG(float, h), Q_ARG(float, Width()))
            || !std::isfinite(h) || h <= 0)
            h = ACom->Height();
        ACom->SetSize(Width(), h);
        // Set after the size, because the new height decides the place: on a page 640 high, a bar
        // 48 high goes to y = 592.
        ACom->SetPosition(QPointF(0, Height() - ACom->Height()));
    }
}

void TBrimGroup::ImportCom(const QString &XMLDataStr, QList<TBrimComponent *> *List, const QPointF &Pos)
{
    // Comes before the tests, so the selection is cleared even when nothing is imported.
    SelNone(true);
    if ((FEditMode == emCreateDeleteChildDeny && !FIsForceCreateChild) || XMLDataStr.isEmpty())
        return;
    // An item of a repeater takes only what its cells may hold.
    if (!RepeatID().isEmpty() && !RepeaterAcceptsInsert(XMLDataStr))
        return;
    Q_UNUSED(Pos); // the page worker moved the copies into place already
    QList<TBrimComponent *> localList;
    QList<TBrimComponent *> *list = List ? List : &localList;
    list->clear();
    FIsStopZOrderChangedNotify = true;
    // Runs after success and after failure alike. The list is filled as components are made, so
    // after a failure those already created are still announced, selected and covered by an undo
    // entry, and the notification stop is lifted.
    auto finish = [&]() {
        NotificationComsAdd(*list);
        FIsStopZOrderChangedNotify = false;
        for (TBrimComponent *c : *list)
            AddComToSelItems(c);
        SelCurrentItems();
        if (PageLayer())
            PageLayer()->AddCreateUndo(*list);
        DispatchEvent(new TBrimCreateComsFromXMLMessage(XMLDataStr, QPointF(0, 0),
                                                        TCreateComFromXMLZOrderMode::zmForceEqual),
                      true);
    };
    try {
        pugi::xml_document doc;
        QString error;
        if (!LoadXmlDocument(doc, XMLDataStr.toUtf8(), &error))
            RaiseError(error.isEmpty() ? QStringLiteral("Invalid XML text.") : error);
        pugi::xml_node root = doc.document_element();
        // New IDs; the copies go on top in their order.
        if (PageLayer())
            PageLayer()->ResetNodeControlIDs(root);
        // Counts on from the present children: with four of them the copies get 4, 5, 6 and so on,
        // and zmForceEqual asks for exactly these places.
        int z = static_cast<int>(FItems.size());
        for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling())
            if (e.type() == pugi::node_element)
                WriteAttrInt(e, QStringLiteral("zOrder"), z++);
        // The copies count as being inside a repeater when this group carries a repeat ID or is
        // itself a repeater item; in any other group their old repeat IDs are removed.
        RenewOrClearRepeatIDs(root, !RepeatID().isEmpty() || TBrimFactory::IsRepeaterItemType(TypeID()));
        CreateComItemsByXMLNode(root, list, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        if (PageLayer())
            PageLayer()->ClearInvalidInteractiveTarget(*list);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TBrimGroup::CloneCom(const QPointF &Offset)
{
    if (FEditMode == emCreateDeleteChildDeny) {
        RefreshSelectFrame();
        return;
    }
    // Must be read before SelNone, since the text is packed from the selected components.
    const QString text = GetSelComXmlDataSheets();
    if (text.isEmpty())
        return;
    SelNone(false);
    FIsStopZOrderChangedNotify = true;
    try {
        pugi::xml_document doc;
        if (!LoadXmlDocument(doc, text.toUtf8()))
            RaiseError(QStringLiteral("Invalid XML text."));
        pugi::xml_node root = doc.document_element();
        if (!RepeatID().isEmpty())
            RenewOrClearRepeatIDs(root, true);
        if (PageLayer())
            PageLayer()->ResetNodeControlIDs(root);
        QList<TBrimComponent *> list;
        // Places each copy just above its original and takes over the IDs renewed above, so clones
        // do not share IDs with their originals.
        CreateComItemsByXMLNode(root, &list, Offset, TCreateComFromXMLZOrderMode::zmReferenceEx, false);
        if (PageLayer())
            PageLayer()->ClearInvalidInteractiveTarget(list);
        FSelItems.clear();
        for (TBrimComponent *c : list)
            AddComToSelItems(c);
        NotificationComsAdd(list);
        SelCurrentItems();
        if (PageLayer())
            PageLayer()->AddCreateUndo(list);
        DispatchEvent(new TBrimCreateComsFromXMLMessage(text, Offset, TCreateComFromXMLZOrderMode::zmForceEqualEx),
                      true);
    } catch (...) {
        // A clone that cannot be made changes nothing more.
    }
    // Reached after a failure as well, because the catch block swallows the exception; otherwise
    // z-order notifications would stay stopped.
    FIsStopZOrderChangedNotify = false;
}

TBrimComponent *TBrimGroup::ImportImage(const QString &URL, const QPointF &Pos, bool AddUndo)
{
    // Created without undo, as the entry is to be added below, once the URL is set and the image
    // is complete.
    TBrimComponent *image = CreateNewCom(QStringLiteral("Image"), Pos, false, QString());
    if (!image)
        return nullptr;
    image->SetComponentPropValue(QStringLiteral("URL"), URL);
    image->DispatchEvent(new TBrimComPropertyChangeMessage(QStringLiteral("URL"), URL, nullptr, false), true);
    if (AddUndo && PageLayer())
        PageLayer()->AddCreateUndo({image});
    return image;
}

QString TBrimGroup::GetComXmlDataSheet(TBrimComponent *ASourceCom)
{
    return GetComsXmlDataSheet({ASourceCom});
}

QString TBrimGroup::GetComsXmlDataSheet(const QList<TBrimComponent *> &ASourceComList)
{
    // Without a page layer the text is empty, which CloneCom takes as nothing to copy.
    return PageLayer() ? PageLayer()->PackCopyData(ASourceComList) : QString();
}

QString TBrimGroup::GetSelComXmlDataSheets()
{
    if (FSelItems.isEmpty())
        return QString();
    return GetComsXmlDataSheet(FSelItems);
}

// ---------------------------------------------------------------- the group's element

void TBrimGroup::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimGroupBase::PropertyToXML(AComNode);
    WriteChildrenXml(AComNode.append_child("groupChildrenDescriptors"));
}

void TBrimGroup::WriteChildrenXml(pugi::xml_node children, const TElementHandOver &AWritten)
{
    // Elements kept as read go back after the number of children they
    // followed when read.
    std::vector<const TBrimSkippedElement *> kept;
    for (const TBrimSkippedElement &e : FSkippedElements)
        kept.push_back(&e);
    // The sort has to be stable: elements skipped one after the other share an anchor and must
    // keep the order they were read in.
    std::stable_sort(kept.begin(), kept.end(), [](const TBrimSkippedElement *a, const TBrimSkippedElement *b) {
        return a->AnchorIndex < b->AnchorIndex;
    });
    // Kept elements hold z-orders from before the live children were
    // renumbered; number everything by its written place so no two collide.
    int z = 0;
    const auto written = [&](pugi::xml_node e) {
        if (!e)
            return;
        // Only needed when kept elements are mixed in; without them the z-orders written by the
        // children themselves stand.
        if (!kept.empty())
            WriteAttrInt(e, QStringLiteral("zOrder"), z++);
        if (AWritten)
            AWritten(e);
    };
    size_t next = 0;
    const int count = static_cast<int>(FItems.size());
    // Runs one step past the last child so that elements anchored at the end are written too, and
    // the min pulls in anchors beyond the present count, as after deletions. With children A and B
    // and elements kept at anchors 1 and 5, the order is A, first kept, B, second kept, numbered 0
    // to 3.
    for (int i = 0; i <= count; ++i) {
        while (next < kept.size() && std::min(kept[next]->AnchorIndex, count) <= i)
            written(kept[next++]->Xml->AppendTo(children));
        if (i < count) {
            pugi::xml_node e = children.append_child("control");
            FItems[i]->PropertyToXML(e);
            written(e);
        }
    }
}

void TBrimGroup::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimGroupBase::XMLToProperty(AComNode);
}

TDeleteUndoEntry TBrimGroup::DeleteUndoEntry(TBrimComponent *ACom)
{
    // ACom must still be alive here, as both the path and the text are read from it.
    TDeleteUndoEntry entry;
    ACom->GetGroupPathToRootGroup(entry.GroupPath);
    entry.XmlText = ComXmlText(ACom);
    return entry;
}

QString TBrimGroup::ComXmlText(TBrimComponent *ACom)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    // Writes the component with everything below it, since a group's PropertyToXML adds its
    // children. Printing the node rather than the document gives bare element text without an XML
    // declaration, and format_raw adds no indentation or line breaks.
    ACom->PropertyToXML(n);
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}
