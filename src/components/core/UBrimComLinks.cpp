// The page links and interaction entries of a component: link 0 and entry 0
// cover the whole component; components with items keep link i and entry i
// over item i.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimRootGroup.h"
#include "interactions/UBrimInteractiveCmdFactory.h"

#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikSystemUtils.h"

// ====================================================================== the lists behind the hooks

QString TBrimComLinkList::GetEventTypeName() const
{
    return TEnumHelper<TPageLinkEventType>::EnumToStr(List.EventType());
}

void TBrimComLinkList::SetEventTypeName(const QString &AValue)
{
    List.SetEventType(TEnumHelper<TPageLinkEventType>::StrToEnum(AValue));
}

void TBrimComLinkList::SetAnimateName(const QString &AValue)
{
    List.SetAnimate(TEnumHelper<TBrimLinkAnimateType>::StrToEnum(AValue));
}

// Sets the callback only on the links in the list at the time of the call, so it has to run again
// after each import that fills the list. Links made by AppendLink get the same callback there.
void TBrimComLinkList::WatchLinks()
{
    // The local copy makes the callback capture the component pointer itself and not this list
    // object. The component must outlive its links, since the pointer is not checked.
    TBrimComponent *owner = Owner;
    for (const auto &l : List.Items)
        l->OnLinkChange = [owner](TBrimLink *) { owner->Repaint(); };
}

namespace {

// Shared by the factory below and AddLink. A null AArea means the whole local rect of the
// component. The target page is set before the callback is installed, so filling a new link does
// not repaint, and InitNewLink runs last, when the link is already in the list.
TBrimLink *AppendLink(TBrimComponent *ACom, TBrimLinks &AList, const QString &ATargetPageID, const QRectF *AArea)
{
    auto *link = new TBrimLink;
    link->SetTargetPageID(ATargetPageID);
    link->Area.Coords = AArea ? *AArea : ACom->LocalRect();
    link->OnLinkChange = [ACom](TBrimLink *) { ACom->Repaint(); };
    AList.Items.Add(link);
    ACom->InitNewLink(link);
    return link;
}

TInteractiveEntry *AppendEntry(TBrimComponent *ACom, TInteractiveEntries &AList, const QRectF *AArea)
{
    auto *entry = new TInteractiveEntry;
    entry->Area.Coords = AArea ? *AArea : ACom->LocalRect();
    return AList.Items.Add(entry);
}

// The constant exists for its initialiser: it registers the two makers during static
// initialisation. Both hand back a list that already holds item 0 over the whole component, so
// code that relies on link 0 and entry 0 finds them in a new list.
const bool LinkFactoryRegistered = [] {
    RegisterComLinkFactory(TBrimComLinkFactory{
        [](TBrimComponent *ACom, const QString &AAnimateName) -> std::unique_ptr<IBrimComLinks> {
            auto links = std::make_unique<TBrimComLinkList>(ACom);
            links->List.SetAnimate(TEnumHelper<TBrimLinkAnimateType>::StrToEnum(AAnimateName));
            AppendLink(ACom, links->List, QString(), nullptr);
            return links;
        },
        [](TBrimComponent *ACom) -> std::unique_ptr<IBrimComInteractiveEntries> {
            auto entries = std::make_unique<TBrimComEntryList>();
            AppendEntry(ACom, entries->List, nullptr);
            return entries;
        }});
    return true;
}();

} // namespace

// ====================================================================== component side

TBrimLinks *TBrimComponent::LinkList() const
{
    // The cast gives null both for a missing list and for another implementation of the hook
    // interface, so callers have to test the result.
    auto *list = dynamic_cast<TBrimComLinkList *>(Links());
    return list ? &list->List : nullptr;
}

TInteractiveEntries *TBrimComponent::EntryList() const
{
    auto *list = dynamic_cast<TBrimComEntryList *>(InteractiveEntries());
    return list ? &list->List : nullptr;
}

// Creates the state on first use even though the method is const. Code that only wants to look at
// existing state reads FInputState directly and accepts null.
TBrimComInputState &TBrimComponent::InputState() const
{
    if (!FInputState)
        FInputState = std::make_unique<TBrimComInputState>();
    return *FInputState;
}

// Climbs to the outermost parent and answers its handlers only if that is a root group. A
// component in a tree without such a root gets null.
const TBrimComLinkHandlers *TBrimComponent::PageLinkHandlers() const
{
    const TBrimComponent *top = this;
    while (const TBrimComponent *p = top->ParentGroup())
        top = p;
    const auto *root = dynamic_cast<const TBrimRootGroup *>(top);
    return root ? &root->LinkHandlers : nullptr;
}

namespace {
// The component's own handler if set, else the page's.
template <typename T>
const T &PickHandler(const TBrimComInputState *AOwn, T TBrimComInputState::*AOwnField,
                     const TBrimComLinkHandlers *APage, T TBrimComLinkHandlers::*APageField)
{
    // The result is a reference, so the "nothing set" case needs an object that outlives the call;
    // this empty function serves for each handler type.
    static const T none;
    if (AOwn && AOwn->*AOwnField)
        return AOwn->*AOwnField;
    // The page's handler may itself be empty, so callers must test the returned function before
    // calling it; calling an empty std::function throws.
    return APage ? APage->*APageField : none;
}
} // namespace

const TComTriggerEvent &TBrimComponent::LinkEnterHandler() const
{
    // Passes the raw FInputState and not InputState(), so that looking up a handler does not
    // create input state. The three lookups below do the same.
    return PickHandler(FInputState.get(), &TBrimComInputState::OnComLinkEnter, PageLinkHandlers(),
                       &TBrimComLinkHandlers::OnComLinkEnter);
}

const TComTriggerEvent &TBrimComponent::LinkLeaveHandler() const
{
    return PickHandler(FInputState.get(), &TBrimComInputState::OnComLinkLeave, PageLinkHandlers(),
                       &TBrimComLinkHandlers::OnComLinkLeave);
}

const TComLinkEvent &TBrimComponent::TriggerLinkHandler() const
{
    return PickHandler(FInputState.get(), &TBrimComInputState::OnTriggerLinkEvent, PageLinkHandlers(),
                       &TBrimComLinkHandlers::OnTriggerLinkEvent);
}

const TComNotifyEvent &TBrimComponent::ExternalLinkHandler() const
{
    return PickHandler(FInputState.get(), &TBrimComInputState::OnTriggerExternalLinkEvent, PageLinkHandlers(),
                       &TBrimComLinkHandlers::OnTriggerExternalLinkEvent);
}

// Builds the command list once per input state, on the first call; later calls return the stored
// list.
TInteractiveCommandList &TBrimComponent::InteractiveCmdsSupported() const
{
    TBrimComInputState &st = InputState();
    if (!st.SupportedCmdsBuilt) {
        // Set first: the declarations reach the list through this call.
        st.SupportedCmdsBuilt = true;
        const_cast<TBrimComponent *>(this)->InitInteractiveCmdsSupported();
        // What other sources run on a component (its moves, turns, fades) can
        // be stopped: every component that takes the geometry commands also
        // takes "Terminate", last. Panels that offer only their own command
        // keep it so.
        if (st.SupportedCmds.FindByName(InteractiveCmdNames::Move))
            st.SupportedCmds.InitTerminateCmd();
    }
    return st.SupportedCmds;
}

// Answers the commands only if InteractiveCmdsSupported() has already started building them, and
// null otherwise. It never triggers the build or creates the input state.
TInteractiveCommandList *TBrimComponent::DeclaredInteractiveCmds() const
{
    return FInputState && FInputState->SupportedCmdsBuilt ? &FInputState->SupportedCmds : nullptr;
}

void TBrimComponent::InitNewLink(TBrimLink *ALink)
{
    ALink->LinkType = ltPageLink;
}

TBrimLink *TBrimComponent::AddLink(const QString &ATargetPageID, const QRectF *AArea)
{
    TBrimLinks *links = LinkList();
    return links ? AppendLink(this, *links, ATargetPageID, AArea) : nullptr;
}

TInteractiveEntry *TBrimComponent::AddEntry(const QRectF *AArea)
{
    TInteractiveEntries *entries = EntryList();
    return entries ? AppendEntry(this, *entries, AArea) : nullptr;
}

// Clears each link that targets the given page, not just the first. An empty ID is refused because
// it would match the links without a target and wipe their areas.
void TBrimComponent::EmptyLink(const QString &ALinkTargetPageID)
{
    TBrimLinks *links = LinkList();
    if (ALinkTargetPageID.isEmpty() || !links)
        return;
    for (const auto &l : links->Items)
        if (l->TargetPageID() == ALinkTargetPageID) {
            l->SetTargetPageID(QString());
            l->Area.Coords = QRectF();
        }
    Repaint();
}

// The index must exist in both lists, which can differ in length: with 3 links and 2 entries,
// index 2 raises although the link exists.
void TBrimComponent::SyncInteractiveEntryArea(int AIndex)
{
    TBrimLinks *links = LinkList();
    TInteractiveEntries *entries = EntryList();
    if (!links || !entries || AIndex < 0 || AIndex >= links->Count() || AIndex >= entries->Count())
        RaiseError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    TInteractiveEntry *entry = entries->Items[AIndex];
    const TBrimLink *link = links->Items[AIndex];
    entry->Area.Coords = link->Area.Coords;
    entry->Area.Shape = link->Area.Shape;
}

// Only item 0 follows the component's padded rect; areas of further items are left alone. A
// component without lists keeps the rect in FDefaultLinkArea instead.
void TBrimComponent::SyncWholeComponentAreas()
{
    QRectF padded;
    GetPaddedRect(padded);
    if (!HasLinkLists()) {
        FDefaultLinkArea = padded;
        return;
    }
    if (TBrimLinks *links = LinkList(); links && links->HasLinks())
        links->Items[0]->Area.Coords = padded;
    if (TInteractiveEntries *entries = EntryList(); entries && entries->Count() > 0)
        entries->Items[0]->Area.Coords = padded;
}

void TBrimComponent::Resize()
{
    TBrimDispatcherControl::Resize();
    // Hit tests between a resize and the next paint must see the new size.
    SyncWholeComponentAreas();
}

TBrimLink *TBrimComponent::GetPageLinkByPoint(const QPointF &APoint) const
{
    const TBrimLinks *links = LinkList();
    return links ? links->GetLinkByPoint(APoint) : nullptr;
}

// The lowest matching index wins when areas overlap: if links 0 and 2 both contain the point, the
// answer is 0. Without a list or a hit it is -1.
int TBrimComponent::GetLinkIndexAt(const QPointF &APoint) const
{
    if (const TBrimLinks *links = LinkList())
        for (int i = 0; i < links->Count(); ++i)
            if (links->Items[i]->ContainsPoint(APoint))
                return i;
    return -1;
}

QRectF TBrimComponent::GetHoverLinkArea() const
{
    if (const TBrimLink *link = GetPageLinkByPoint(FMousePos))
        return link->Area.Coords;
    return QRectF();
}

// Both fields are overwritten, with null where nothing is hit, so a reused record keeps no stale
// pointers.
void TBrimComponent::FillTrigger(TTriggerRecord &ATrigger, const QPointF &APos) const
{
    const TInteractiveEntries *entries = EntryList();
    ATrigger.Entry = entries ? entries->GetEntryByMousePoint(APos) : nullptr;
    ATrigger.Link = GetPageLinkByPoint(APos);
    if (ATrigger.Link) {
        // Animation settings belong to the list; they are copied onto the hit link so that a
        // handler given only the link can read them.
        ATrigger.Link->AnimateDuration = LinkList()->AnimateDuration();
        ATrigger.Link->Animate = LinkList()->Animate();
    }
}

// One valid side is enough. A valid link of a type other than ltPageLink does not count by itself.
bool TBrimComponent::HasPageLinkOrComInteraction(const TTriggerRecord &ATrigger) const
{
    return (ATrigger.Link && ATrigger.Link->IsValidLink() && ATrigger.Link->LinkType == ltPageLink)
           || (ATrigger.Entry && ATrigger.Entry->IsValidEntry());
}

bool TBrimComponent::HasSkipPageLink() const
{
    const TBrimLinks *links = LinkList();
    return links && links->HasAvailabelSkipPageLink();
}

bool TBrimComponent::HasAvailableEntry() const
{
    const TInteractiveEntries *entries = EntryList();
    return entries && entries->HasAvailableEntry();
}

QString TBrimComponent::GetLinkListXMLStr() const
{
    const TBrimLinks *links = LinkList();
    return links ? links->ToXmlStr() : QString();
}

void TBrimComponent::SetXMLStrToLinkList(const QString &AValue)
{
    TBrimLinks *links = LinkList();
    if (!links)
        return;
    links->ImportFromXMLStr(AValue);
    // This import bypasses the hook's ImportFromXML, so the callbacks are set here. The
    // static_cast holds because LinkList() has just found this type.
    static_cast<TBrimComLinkList *>(FLinks.get())->WatchLinks();
    if (FPageLayer)
        if (IWorkerEditor *editor = FPageLayer->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, {QStringLiteral("LinkContent")}, false);
}

