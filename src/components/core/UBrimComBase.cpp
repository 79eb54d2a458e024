/*
 * Implements the common base of page components: identity, place in a group, look, links, states
 * and storage as XML. Construction has two steps: the constructor sets a few fields, then
 * RunConstruction fills in the rest and enters the component in its group. Values from states
 * reach the ordinary setters by property name through Qt's meta-object system. Saving and loading
 * go through an XML reader that must first be pointed at a node, and a tree of components shares
 * one document for the nodes it keeps. Link lists, some ranges and the XML node are made on first
 * use, so code that must not create them tests the pointers instead.
 */
#include "components/core/UBrimComBase.h"

#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimComText.h"

#include "editor/messages/UBrimDispatchMessage.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QtMath>
#include <QMetaEnum>

#include <cmath>

namespace brimgroupfree {
// Set by the group freeing all its children (UBrimGroupDelete.cpp).
extern thread_local const TBrimComponent *GFreeingAll;
} // namespace brimgroupfree

// ---------------------------------------------------------------- small helpers

namespace {

// Does nothing when either range is null or both are the same object. The second case is real: a
// property write can hand a setter the very range its getter returned.
void CopyRange(TRange *dest, const TRange *src)
{
    if (dest && src && dest != src)
        dest->CopyFrom(src);
}

// With false the answer is AmNone whatever the options hold. InitializeCom passes true for a
// component without a group and for one on a mobile or pad page.
TBrimLinkAnimateType WorkerLinkAnimate(bool ALastType)
{
    return ALastType ? GetAppOption()->Worker.LastLinkAnimateType : AmNone;
}

// Every component starts with the same two states: one list shared by all
// (made again when the interface language changed its captions).
QList<TBrimComStateReco> DefaultStatesSupported()
{
    thread_local QList<TBrimComStateReco> shared;
    const QString &over = MessageStrs[msgStateMouseOver];
    const QString &down = MessageStrs[msgStateMouseDown];
    // Read through at(): the non-const operator[] would detach the list from
    // the components holding it and give each new one a copy of its own.
    if (shared.size() != 2 || shared.at(0).Caption != over || shared.at(1).Caption != down)
        shared = {{StateMouseOver, over}, {StateMouseDown, down}};
    // Returned by value, but QList shares its data until written to. A component that changes its
    // own list detaches from the shared one and leaves the others as they were.
    return shared;
}

bool WorkerShowsLinkFlags()
{
    return GetAppOption()->Worker.IsShowComLinkFlag;
}

// Variant kinds as stored in the "varType" attribute of a state.
int StateVarType(const QVariant &v)
{
    // The kind decides how ReadStates parses the text again, so both switches must agree. Unsigned
    // int is kept with the 64-bit kinds: an opaque white of 0xFFFFFFFF is 4294967295, which does
    // not fit the int that kind 3 is read into. Anything not listed, text included, falls to 256
    // and comes back as text.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return 3;
    case QMetaType::Float:
    case QMetaType::Double:
        return 4;
    case QMetaType::Bool:
        return 11;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return 20;
    default:
        return 256;
    }
}

// Used by WriteStates to encode and by ReadStates to decode. A name added here changes both
// directions, and values already stored unencoded under that name would then be decoded on
// reading.
bool IsUrlEncodedStateProp(const QString &APropName)
{
    return APropName == QLatin1String("Text") || APropName == QLatin1String("MultilineText");
}

// Whether an address can be taken apart into a scheme and a host the way the
// URI routines of the stored format do: "scheme://[user[:password]@]host[:port]/...".
// Anything else (no "://", no scheme, no host) is not a whole address.
bool HasSchemeAndHost(const QString &AUrl)
{
    const qsizetype sep = AUrl.indexOf(QLatin1String("://"));
    // -1 means there is no "://" and 0 means nothing stands before it; both fail for want of a
    // scheme.
    if (sep <= 0)
        return false;
    QString authority = AUrl.mid(sep + 3);
    authority.truncate(authority.indexOf(QLatin1Char('/')) < 0 ? authority.size() : authority.indexOf(QLatin1Char('/')));
    const qsizetype at = authority.indexOf(QLatin1Char('@'));
    if (at >= 0)
        authority.remove(0, at + 1);
    // A bracketed host contains colons of its own, so it must be handled before the search for a
    // port. "[::1]:80" has its brackets at 0 and 4 and passes; "[]" gives a difference of 1 and
    // fails.
    const qsizetype open = authority.indexOf(QLatin1Char('['));
    const qsizetype close = authority.indexOf(QLatin1Char(']'));
    if (open >= 0 && close > open)
        return close - open > 1;
    const qsizetype colon = authority.indexOf(QLatin1Char(':'));
    // The host ends at the port's colon or at the end of the text. ":80" has its colon at 0, so
    // the host is empty and the address is refused.
    return (colon < 0 ? authority.size() : colon) > 0;
}

} // namespace

// ---------------------------------------------------------------- construction

TBrimComponent::TBrimComponent(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                               IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimDispatcherControl(nullptr), FParentGroup(AParentGroup),
      FParentGroupCom(AParentGroup ? AParentGroup->AsComponent() : nullptr), FPageLayer(APageLayer),
      FTypeID(AComTypeID), FConstructZOrder(AZOrder)
{
    // Only a minimum is set up here, so that the object has usable values before RunConstruction.
    // InitializeCom assigns the size modes and the status again.
    FSizeModes = TDirections{SmHori, SmVert};
    FNormalSizeMode = FSizeModes;
    FStatus = MsEnabled;

    TControl::SetSize(60, 60);
}

// The parameters come as frequency, min, max, value, while TRange's constructor takes value, min,
// max, frequency. NewRange(10, 0, 100, 100) is therefore a range from 0 to 100 standing at 100
// with steps of 10.
std::unique_ptr<TRange> TBrimComponent::NewRange(float AFrequency, float AMin, float AMax, float AValue)
{
    return std::make_unique<TRange>(AValue, AMin, AMax, AFrequency);
}

// To be called once the object is fully constructed. InitializeCom may already have put the
// component into its group when a later step fails, so it is taken out before the exception goes
// on; otherwise the group would hold a pointer to an object that was never finished.
void TBrimComponent::RunConstruction()
{
    try {
        InitializeCom();
        AfterConstruction();
    } catch (...) {
        FIsCreateRunning = false;
        RemoveFromParentGroup();
        throw;
    }
}

// The order matters in several places: the type ID is checked before the model is looked up by it,
// the model gives the caption, and InitFromModel needs both the model and the page layer.
// FIsCreateRunning stays true until AfterConstruction ends or RunConstruction catches a failure.
void TBrimComponent::InitializeCom()
{
    FIsCreateRunning = true;
    FIsCanTransToOtherCom = true;
    if (FTypeID.isEmpty())
        RaiseError(QStringLiteral("Com type ID error. "));

    FColor = 0xFFFFFFFF;
    FBorderColor = 0xFF666666;
    FIsShowInParent = true;
    FModel = FindComModel(FTypeID);
    FCaption = GetDisplayName();
    FIsDrawNoShowState = true;

    if (FParentGroup) {
        FID = NewGUIDString();
        QList<TBrimComponent *> &items = FParentGroup->GetComItems();
        int index = -1;
        // -1 appends, 0 or more is a wished position cut to the list's length (7 with three items
        // gives 3), and a number below -1 leaves the component out of the group's list and
        // controls, though it still knows its parent.
        if (FConstructZOrder == -1)
            index = static_cast<int>(items.size());
        else if (FConstructZOrder >= 0)
            index = std::min(FConstructZOrder, static_cast<int>(items.size()));
        if (index >= 0) {
            // The framework children follow the item order; other controls of
            // the group (flags, handles) keep their places.
            const int before = index < items.size() ? FParentGroupCom->IndexOfControl(items[index]) : -1;
            // The control position was looked up before this insert, while items[index] was still
            // the neighbour that will follow. With items A, B, controls A, flag, B and index 1,
            // that position is 2: the items become A, new, B and the controls A, flag, new, B.
            // Only the new component gets its FZOrder here; the numbers of the items after it are
            // not touched.
            items.insert(index, this);
            FParentGroupCom->InsertControl(before >= 0 ? before : FParentGroupCom->ControlsCount(), this);
            FZOrder = index;
        }
    } else {
        // A component without a group is treated as the root of its page and takes the fixed ID,
        // not a new GUID. GetGroupPathToRootGroup stops at that ID.
        FID = RootGroupID;
    }

    FIsSupportSetAsSource = true;
    FIsSupportSetAsTarget = true;
    FIsShow = true;
    FHitTestChangedByIsShow = true;
    FIsSizingProportionAllowed = true;
    FIsAutoDrawlSkin = true;
    FSizeLocked = false;
    FCanDrawModelSkin = true;
    FHintVisible = true;
    FBoundGap = 1;
    FRectRatiosInGroup = TRectRatios();
    FBorderVisible = true;
    FIsFillSelectedBackground = true;
    FIsActualBorderVisible = true;
    FBackgroundColor = 0xFFFFFFFF;

    // Links and interaction entries.
    FLinkFlagVisible = WorkerShowsLinkFlags();
    FInteractiveFlagVisible = FLinkFlagVisible;
    FRemarkTextFlagVisible = FLinkFlagVisible;
    FDefaultLinkAnimate = WorkerLinkAnimate(!FParentGroup || IsMobilePlatform());
    // Only the rectangle is noted here. The link and entry lists that use it are made by
    // EnsureLinkLists when first asked for.
    FDefaultLinkArea = LocalRect();

    // States.
    FStatesSupported = DefaultStatesSupported();

    // The reader belongs to the type, not to a node. The ReadProp and WriteProp methods work only
    // after PropertyToXML or XMLToProperty has given it a node.
    FXmlReader = CreateComXmlReader(FTypeID);

    InitFromModel();

    FMinSize = QSizeF(4, 4);
    FSizeModes = TDirections{SmHori, SmVert};
    FStatus = MsEnabled;
    FCanMove = true;
    FIsCommentCom = ImplementsCommentCom();
    FDblClickCount = 0;
    FLeftBtnPress = false;
    FCanEdited = true;
    FIsUseShadowEffect = false;
}

// Saves the size modes that InitializeCom ended with, so that unlocking the size or turning things
// back later has something to restore. A change made inside DoAfterConstruction comes after this
// copy, but DoSetSizeLocked copies the modes afresh each time it locks.
void TBrimComponent::AfterConstruction()
{
    FNormalSizeMode = FSizeModes;
    DoAfterConstruction();
    FIsCreateRunning = false;
}

// By now the parts of subclasses are gone, so a virtual call from here, or from an OnBeforeDestroy
// handler, reaches this class at the lowest. Destroying comes first so that IsDestroying can
// already tell the children's destructors to leave the item list alone.
TBrimComponent::~TBrimComponent()
{
    Destroying();
    if (OnBeforeDestroy)
        OnBeforeDestroy(this);
    // A group that is being freed, or is freeing all its children, manages
    // its own item list (a search there for each child would make freeing a
    // page grow with the square of its size).
    if (FParentGroup && FParentGroupCom && !FParentGroupCom->IsDestroying()
        && FParentGroupCom != brimgroupfree::GFreeingAll)
        FParentGroup->GetComItems().removeOne(this);
    // The list owns its states: ReadStates releases each one into it, and this is where they are
    // freed. No list is made if there was none.
    if (FStates)
        FStates->DisposeAll();
    // Frees the element's memory in the shared document for the page's
    // other components.
    if (FXmlNode)
        FXmlDocument->remove_child(FXmlNode);
}

// Asks up the chain of groups until one has a document or has no group, and each component on the
// way keeps a shared pointer. The whole tree so uses one document, and it lives until the last
// holder is gone, which lets the destructor remove its node even if the group went first.
const std::shared_ptr<pugi::xml_document> &TBrimComponent::SharedXmlDocument()
{
    if (!FXmlDocument)
        FXmlDocument = FParentGroupCom ? FParentGroupCom->SharedXmlDocument() : std::make_shared<pugi::xml_document>();
    return FXmlDocument;
}

// The node is appended once and then reused, so a component has at most one element in the shared
// document. The destructor and SetXmlNode remove it.
pugi::xml_node TBrimComponent::EnsureXmlNode()
{
    if (!FXmlNode)
        FXmlNode = SharedXmlDocument()->append_child("control");
    return FXmlNode;
}

// Undoes both halves of the insertion in InitializeCom, the item list and the control list. A
// group that is being destroyed is left alone, since it is taking its lists apart itself.
void TBrimComponent::RemoveFromParentGroup()
{
    if (!FParentGroup || !FParentGroupCom || FParentGroupCom->IsDestroying())
        return;
    FParentGroup->GetComItems().removeOne(this);
    FParentGroupCom->RemoveControl(this);
}

QString TBrimComponent::GetDisplayName() const
{
    return FModel ? FModel->GetDisplayName() : QString();
}

// The measured size depends on the page's platform, with MtBlank standing in when there is no
// layer. XMLToProperty falls back on it when a stored width or height is -1.
void TBrimComponent::InitFromModel()
{
    if (!FModel)
        return;
    FCanvasPadding = FModel->GetCanvasPadding();
    const QSize measured = FModel->GetMeasuredSize(FPageLayer ? FPageLayer->GetPageDocumentPlatform() : MtBlank);
    FMeasuredW = measured.width();
    FMeasuredH = measured.height();
}

// A master may stand only directly in the root group. Any other type is welcome in a root group
// that is not inside a popup; everywhere else the popup types are refused, so popups cannot be
// nested in ordinary groups or in each other.
bool TBrimComponent::CanCreateChildOfType(const QString &ATypeID)
{
    if (ATypeID == QLatin1String("Master"))
        return IsRootGroup();
    if (IsRootGroup() && !IsInPopupParent(this))
        return true;
    static const QStringList popupTypes = {QStringLiteral("PopupPanel"), QStringLiteral("PopupMenu"),
                                           QStringLiteral("SlidingDrawer"), QStringLiteral("AlertWindow"),
                                           QStringLiteral("HoverPanel")};
    return !popupTypes.contains(ATypeID);
}

// ---------------------------------------------------------------- order and place

void TBrimComponent::DoChangeZOrder(int ANewIndex, bool AIsAddUndo)
{
    if (!FParentGroup || !FParentGroupCom)
        return;
    QList<TBrimComponent *> &items = FParentGroup->GetComItems();
    // FZOrder is only a hint. Inserting a sibling in front does not renumber this component, and
    // XMLToProperty takes the number from the stored data without moving the item. The slot is
    // therefore checked, and the list searched if it holds something else.
    int oldIndex = FZOrder;
    if (oldIndex < 0 || oldIndex >= items.size() || items[oldIndex] != this)
        oldIndex = static_cast<int>(items.indexOf(this));
    if (oldIndex < 0 || items.isEmpty())
        return;
    const int oldZOrder = FZOrder;
    // Out-of-range targets are cut to the ends of the list, so callers may overshoot: with four
    // items, 9 becomes 3 and -2 becomes 0. The list is known not to be empty here, which
    // std::clamp needs for a valid range.
    ANewIndex = std::clamp(ANewIndex, 0, static_cast<int>(items.size()) - 1);
    FParentGroupCom->BeginUpdate();
    FParentGroupCom->MoveControl(this, ANewIndex);
    FParentGroupCom->EndUpdate();
    items.move(oldIndex, ANewIndex);
    FZOrder = ANewIndex;
    // The move shifts every item between the two positions, but only this component's number was
    // updated. Moving A in A, B, C from 0 to 2 gives B, C, A, where B and C still carry 1 and 2
    // until the group renumbers its children.
    FParentGroup->ReorderChildZOrders();
    Repaint();
    if (AIsAddUndo && FPageLayer) {
        try {
            FPageLayer->AddOrderUndo(this, oldZOrder, ANewIndex);
        } catch (...) {
            // An undo record that cannot be added is dropped silently.
        }
    }
}

void TBrimComponent::BringtoFrontSelf()
{
    if (FParentGroup)
        DoChangeZOrder(static_cast<int>(FParentGroup->GetComItems().size()) - 1, false);
}

void TBrimComponent::SendToBackSelf()
{
    DoChangeZOrder(0, false);
}

// Does nothing for a component already at the front. A delta that goes past the last item is cut
// back by DoChangeZOrder.
void TBrimComponent::BringForwardBy(int ADelta)
{
    if (!FParentGroup || FZOrder >= FParentGroup->GetComItems().size() - 1)
        return;
    DoChangeZOrder(FZOrder + ADelta, false);
}

// The delta is added, not subtracted, so moving back takes a negative number: from 5, a delta of
// -2 leads to 3.
void TBrimComponent::SendBackwardBy(int ADelta)
{
    if (!FParentGroup || FZOrder <= 0)
        return;
    DoChangeZOrder(FZOrder + ADelta, false);
}

// Climbs from the component itself, so a root group returns itself. The first ancestor with the
// root ID that is also a group wins; failing that, the top of the chain is taken if it is a group,
// and an error is raised if it is not.
TBrimComponent *TBrimComponent::GetGroupGroup()
{
    TBrimComponent *c = this;
    while (c) {
        if (c->IsRootGroup() && dynamic_cast<IBrimComGroup *>(c))
            return c;
        if (!c->FParentGroupCom)
            break;
        c = c->FParentGroupCom;
    }
    // The top-most group stands for the page's root when the fixed ID is
    // not in use (a quick-render layer).
    if (c && c != this && dynamic_cast<IBrimComGroup *>(c))
        return c;
    if (c == this && dynamic_cast<IBrimComGroup *>(c))
        return c;
    RaiseError(QStringLiteral("Root group can not be found."));
}

// Prepending while climbing puts the outermost group first. A component in group B, which lies in
// group A on the root, gives "A,B"; the root and the component itself are left out, and a
// component directly on the root gives an empty text.
void TBrimComponent::GetGroupPathToRootGroup(QString &APath) const
{
    QStringList ids;
    for (TBrimComponent *g = FParentGroupCom; g && g->ID() != RootGroupID; g = g->FParentGroupCom)
        ids.prepend(g->ID());
    APath = ids.join(QLatin1Char(','));
}

// ---------------------------------------------------------------- geometry

void TBrimComponent::SetWidth(float AValue)
{
    // The minimum counts only if both of its sides are non-zero. A smaller width is ignored, not
    // raised to the minimum: with a minimum of 4 by 4 and a present width of 60, asking for 3
    // leaves 60.
    const QSizeF m = GetMinSize();
    if (m.width() != 0 && m.height() != 0 && AValue < m.width())
        return;
    TControl::SetSize(AValue, Height());
}

void TBrimComponent::SetHeight(float AValue)
{
    const QSizeF m = GetMinSize();
    if (m.width() != 0 && m.height() != 0 && AValue < m.height())
        return;
    TControl::SetSize(Width(), AValue);
}

// Sets both sides without the minimum check that SetWidth and SetHeight make.
void TBrimComponent::SetSize(float AWidth, float AHeight)
{
    TControl::SetSize(AWidth, AHeight);
}

QRectF TBrimComponent::GetValidBound() const
{
    return QRectF(Position(), QSizeF(Width(), Height()));
}

bool TBrimComponent::IntersectsWith(const QRectF &R) const
{
    return GetValidBound().intersects(R);
}

// The gap is in local units and has to grow with the scale: a gap of 1 at scale 2 widens the
// rectangle by 2 on each side.
QRectF TBrimComponent::GetAbsoluteRect() const
{
    const QRectF r = AbsoluteRect();
    const qreal gx = FBoundGap * GetScaleX();
    const qreal gy = FBoundGap * GetScaleY();
    return r.adjusted(-gx, -gy, gx, gy);
}

bool TBrimComponent::PointInObjectLocal(float X, float Y) const
{
    if (TControl::PointInObjectLocal(X, Y))
        return true;
    // The strips of FBoundGap around the local rect.
    return X >= -FBoundGap && Y >= -FBoundGap && X <= Width() + FBoundGap && Y <= Height() + FBoundGap;
}

// The last four of the eight skin rectangles are the left, top, right and bottom edges. For a
// width of 100, edges of 6 and 4 and padding of 5 on both sides, the content starts at 11 and is
// 100 - 10 - 10 = 80 wide. Without a skin the edges keep zero size and only the padding counts;
// without a model the whole local rectangle is returned.
void TBrimComponent::GetContentRect(QRectF &ARect) const
{
    ARect = LocalRect();
    if (!FModel)
        return;
    // Inside the edges of a nine-patch skin as well as the padding.
    QRectF rects[8];
    if (const auto *skin = dynamic_cast<const IBrimComModelSkin *>(FModel))
        skin->GetSkinRects(rects);
    const QRectF &left = rects[4], &top = rects[5], &right = rects[6], &bottom = rects[7];
    ARect = QRectF(ARect.left() + left.width() + FCanvasPadding.left(), ARect.top() + top.height() + FCanvasPadding.top(),
                   ARect.width() - left.width() - right.width() - (FCanvasPadding.left() + FCanvasPadding.right()),
                   ARect.height() - top.height() - bottom.height() - (FCanvasPadding.top() + FCanvasPadding.bottom()));
}

bool TBrimComponent::IsMobilePlatform() const
{
    if (!FPageLayer)
        return false;
    const TBrimPlatform p = FPageLayer->GetPageDocumentPlatform();
    return p == MtMobile || p == MtPad;
}

bool TBrimComponent::IsWebPlatform() const
{
    return FPageLayer && FPageLayer->GetPageDocumentPlatform() == MtWeb;
}

bool TBrimComponent::IsLandscape() const
{
    return FPageLayer && FPageLayer->GetIsLandscape();
}

// In this and the following size defaults, a component without a page layer counts as neither
// mobile nor web and so gets the smallest number.
float TBrimComponent::GetDefaultButtonHeight() const
{
    return IsMobilePlatform() ? 48 : 28;
}

float TBrimComponent::GetDefaultCheckBoxSize() const
{
    return IsMobilePlatform() ? 36 : IsWebPlatform() ? 19 : 16;
}

float TBrimComponent::GetDefaultInputHeight() const
{
    return IsMobilePlatform() ? 39 : 24;
}

float TBrimComponent::GetDefaultListItemHeight() const
{
    return IsMobilePlatform() ? 48 : 25;
}

int TBrimComponent::GetDefaultTextSize() const
{
    return IsMobilePlatform() || IsWebPlatform() ? 14 : 12;
}

// ---------------------------------------------------------------- visibility, locking, size

void TBrimComponent::SetIsShow(bool AValue)
{
    // FIsShow must be set before DoSetIsShowInParent, which combines its argument with it. The
    // component is shown in its parent only if both it and its group are, so one with AValue true
    // in a hidden group stays hidden while keeping its own wish.
    FIsShow = AValue;
    bool showInParent = AValue;
    if (FParentGroupCom)
        showInParent = showInParent && FParentGroupCom->IsShowInParent();
    DoSetIsShowInParent(showInParent);
    DoSetIsShow(AValue);
    Repaint();
}

// The new visibility has to be stored before the hit test is touched, because SetHitTest reads
// FIsShowInParent in preview and would still refuse a component that has just been shown.
void TBrimComponent::DoSetIsShowInParent(bool AValue)
{
    FIsShowInParent = AValue && FIsShow;
    if (FIsPreview && FHitTestChangedByIsShow) {
        // Shown again, it takes the pointer by the preview's rule (an idle
        // member of a nested group leaves clicks to its group).
        if (FIsShowInParent)
            UpdatePreviewHitTest();
        else
            SetHitTest(false);
    }
}

// Callers may ask for true freely; the request is turned into false here for as long as the
// component is hidden in preview. It is not remembered, so DoSetIsShowInParent sets the hit test
// again when the component reappears.
void TBrimComponent::SetHitTest(bool AValue)
{
    // In preview a hidden component never takes the pointer.
    if (FIsPreview && FHitTestChangedByIsShow && !FIsShowInParent)
        AValue = false;
    TControl::SetHitTest(AValue);
}

void TBrimComponent::SetIsLocked(bool AValue, bool AIsUpdateSel)
{
    FIsLocked = AValue;
    // While the group is being edited, a locked component gives up the pointer, so clicks go past
    // it. In preview, or outside edit mode, locking leaves the hit test alone.
    if (!FIsPreview && FParentGroup && FParentGroup->GetIsInEditMode())
        SetHitTest(!AValue);
    // The selection follows the lock only on request: locking clears it, and unlocking selects
    // just this component.
    if (AIsUpdateSel && FParentGroup) {
        if (AValue)
            FParentGroup->ClearSelection(true);
        else
            FParentGroup->SelectOnly(this);
    }
    NotifyPropertyChange(QStringLiteral("Locked"), AValue);
    DispatchEvent(new TBrimComPropertyChangeMessage(QStringLiteral("Locked"), AValue, nullptr, false), true);
}

void TBrimComponent::DoSetSizeLocked(bool AValue)
{
    if (AValue == FSizeLocked)
        return;
    FSizeLocked = AValue;
    if (AValue) {
        // The modes are saved before they are emptied, which is why the early return for an
        // unchanged value matters: locking twice would otherwise save the empty set and unlocking
        // could bring nothing back. With automatic size on, unlocking leaves the modes empty.
        FNormalSizeMode = FSizeModes;
        FSizeModes = TDirections();
    } else if (!FIsAutoSize) {
        FSizeModes = FNormalSizeMode;
    }
    DispatchEvent(new TBrimComPropertyChangeMessage(QStringLiteral("SizeLocked"), AValue, nullptr, false), true);
    if (HasPublishedProperty(QStringLiteral("SizeLocked")) && FPageLayer)
        if (IWorkerEditor *editor = FPageLayer->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, {QStringLiteral("SizeLocked")}, false);
    EnablePropInInspector(QStringLiteral("IsAutoSize"), !AValue);
    EnablePropInInspector(QStringLiteral("Width"), !AValue);
    EnablePropInInspector(QStringLiteral("Height"), !AValue);
}

// The panel keeps automatic size and size lock from being combined: each disables the entry of the
// other, and both disable Width and Height. SetWidth and SetHeight themselves check neither flag.
void TBrimComponent::SetIsAutoSize(bool AValue)
{
    FIsAutoSize = AValue;
    DoSetIsAutoSize(AValue);
    EnablePropInInspector(QStringLiteral("SizeLocked"), !AValue);
    EnablePropInInspector(QStringLiteral("Width"), !AValue);
    EnablePropInInspector(QStringLiteral("Height"), !AValue);
}

void TBrimComponent::SetSizeModes(TDirections AValue)
{
    if (AValue == FSizeModes)
        return;
    FSizeModes = AValue;
    Repaint();
}

// Focus is allowed before it is asked for. When editing ends, the permission is withdrawn, and the
// subclass hook runs last in both cases.
void TBrimComponent::SetIsEditing(bool AValue)
{
    FIsEditing = AValue;
    SetCanFocus(AValue);
    if (AValue)
        SetFocus();
    doSetIsEditing(AValue);
}

void TBrimComponent::SetCanMove(bool AValue)
{
    if (AValue == FCanMove)
        return;
    FCanMove = AValue;
    Repaint();
}

// ---------------------------------------------------------------- look

void TBrimComponent::SetAlias(const QString &AValue)
{
    FAlias = AValue;
    Repaint();
}

void TBrimComponent::SetRemarkText(const QString &AValue)
{
    FRemarkText = AValue;
    UpdateRemarkFlag();
    Repaint();
}

void TBrimComponent::SetExternalURL(const QString &AValue)
{
    if (AValue.isEmpty()) {
        FExternalURL.clear();
        return;
    }
    QString slashed = AValue;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (AValue.startsWith(QLatin1String("file:///"))) {
        FExternalURL = slashed;
        return;
    }
    if (QFileInfo::exists(slashed)) {
        // An absolute path already starts with "/".
        FExternalURL = QStringLiteral("file:///") + (slashed.startsWith(QLatin1Char('/')) ? slashed.mid(1) : slashed);
        return;
    }
    // Encoding and decoding again gives the address back (backslashes as "/",
    // its "#" part kept); it fails only for a text without scheme or host,
    // which then is taken as a web address.
    FExternalURL = HasSchemeAndHost(slashed) ? slashed : QStringLiteral("http://") + AValue;
}

void TBrimComponent::SetIsCommentCom(bool AValue)
{
    FIsCommentCom = AValue;
    Repaint();
}

void TBrimComponent::SetColor(TAlphaColor AValue)
{
    if (AValue == FColor)
        return;
    FColor = AValue;
    Repaint();
}

void TBrimComponent::SetBorderColor(TAlphaColor AValue)
{
    if (AValue == FBorderColor)
        return;
    FBorderColor = AValue;
    Repaint();
}

// Does not repaint by itself, unlike the colour setters; that is left to DoSetBorderVisible.
void TBrimComponent::SetBorderVisible(bool AValue)
{
    if (AValue == FBorderVisible)
        return;
    FBorderVisible = AValue;
    DoSetBorderVisible(AValue);
}

void TBrimComponent::SetStatus(TBrimComStatus2 AValue)
{
    if (AValue == FStatus)
        return;
    FStatus = AValue;
    Repaint();
}

// FAlpha holds the opacity from 0 to 1 and is the value that gets stored. The percent range is
// derived from it and never the other way round, except through SetAlpha100.
void TBrimComponent::SetAlpha(TRange *AValue)
{
    FAlpha.CopyFrom(AValue);
    SetOpacity(FAlpha.Value());
    Repaint();
}

TRange *TBrimComponent::GetAlpha100()
{
    // Only the property panel asks: made then, not with every component.
    if (!FAlpha100)
        FAlpha100 = NewRange(10, 0, 100, 100);
    // All four numbers are refreshed on each call, so an opacity of 0.5 reads as 50. The component
    // owns the range; a caller who keeps the pointer sees old numbers until the getter is called
    // again.
    FAlpha100->SetValue(FAlpha.Value() * 100);
    FAlpha100->SetMin(FAlpha.Min() * 100);
    FAlpha100->SetMax(FAlpha.Max() * 100);
    FAlpha100->SetFrequency(FAlpha.Frequency() * 100);
    return FAlpha100.get();
}

void TBrimComponent::ReapplyAlpha()
{
    // Overrides hand the range on to their parts: they get the numbers in a
    // range of the moment, and the component's own is not made for it.
    TRange current(FAlpha.Value(), FAlpha.Min(), FAlpha.Max(), FAlpha.Frequency());
    SetAlpha(&current);
}

void TBrimComponent::SetAlpha100(TRange *AValue)
{
    if (!AValue)
        return;
    // Only the value is taken over, 50 becoming 0.5; the limits and the step of the percent range
    // are ignored. ReapplyAlpha then sends the result through SetAlpha, so the opacity is really
    // applied.
    FAlpha.SetValue(AValue->Value() / 100);
    ReapplyAlpha();
}

void TBrimComponent::SetRotation(TRange *AValue)
{
    FRotation.CopyFrom(AValue);
    SetRotationAngle(FRotation.Value());
}

void TBrimComponent::SetShowHorizontalScrollBar(bool AValue)
{
    FIsShowHorizontalBar = AValue;
    SetPropInitiaToInspector();
    Repaint();
}

void TBrimComponent::SetShowVerticalScrollBar(bool AValue)
{
    FIsShowVerticalbar = AValue;
    SetPropInitiaToInspector();
    Repaint();
}

void TBrimComponent::SetHScrollProgress(TRange *AValue)
{
    FHorizontalProgress.CopyFrom(AValue);
    Repaint();
}

void TBrimComponent::SetVScrollProgress(TRange *AValue)
{
    FVerticalProgress.CopyFrom(AValue);
    Repaint();
}

// Stores the rectangle and marks it as given, for both bars alike. No repaint follows, so the
// caller has to see to it.
void TBrimComponent::SetHorizontalScrollBarRect(const QRectF &ARect)
{
    FHorizontalScrollBarRectF = ARect;
    FIsUseNewHorizontalRectF = true;
}

void TBrimComponent::SetVerticalScrollBarRect(const QRectF &ARect)
{
    FVerticalScrollBarRectF = ARect;
    FIsUseNewVerticalRectF = true;
}

namespace {

// The drop shadow of a component: the offset is the distance along the angle
// (0 to the right, 90 down), the blur value is the shadow's opacity, and the
// softness is fixed.
void ApplyShadowEffect(QGraphicsItem *AItem, bool AOn, TAlphaColor AColor, float AAngle, float ADistance,
                       float AOpacity)
{
    // An effect that was switched off stays on the item and is found again here. If the item has
    // none, or one of another kind, a new one is installed; Qt then owns it and deletes the one it
    // replaces.
    auto *effect = dynamic_cast<QGraphicsDropShadowEffect *>(AItem->graphicsEffect());
    if (!AOn) {
        if (effect)
            effect->setEnabled(false);
        return;
    }
    if (!effect) {
        effect = new QGraphicsDropShadowEffect;
        AItem->setGraphicsEffect(effect);
    }
    constexpr qreal softness = 0.3;
    const qreal angle = qDegreesToRadians(qreal(AAngle));
    QColor color = QColor::fromRgba(AColor);
    // The colour's own transparency is multiplied in, not replaced: alpha 0.5 with a shadow
    // opacity of 0.4 gives 0.2. Opacity values outside 0 to 1 are cut to that range first.
    color.setAlphaF(color.alphaF() * std::clamp(qreal(AOpacity), qreal(0), qreal(1)));
    // The angle has to be in radians here. Screen y grows downwards, so 90 degrees with distance 5
    // gives an offset of 0 across and 5 down.
    effect->setOffset(std::cos(angle) * ADistance, std::sin(angle) * ADistance);
    effect->setColor(color);
    effect->setBlurRadius(softness * 10);
    effect->setEnabled(true);
}

} // namespace

// Turning the effect on passes the current colour, angle, offset and blur, so changes made while
// it was off take effect now. An unchanged switch returns early, which is why XMLToProperty
// applies the effect once more itself.
void TBrimComponent::SetUseShadowEffect(bool AValue)
{
    if (FIsUseShadowEffect == AValue)
        return;
    FIsUseShadowEffect = AValue;
    ApplyShadowEffect(this, FIsUseShadowEffect, FShadowColor, FShadowAngle.Value(), FShadowOffset.Value(),
                      FShadowBlur.Value());
    Repaint();
}

void TBrimComponent::SetShadowColor(TAlphaColor AValue)
{
    if (FShadowColor == AValue)
        return;
    FShadowColor = AValue;
    ApplyShadowEffect(this, FIsUseShadowEffect, FShadowColor, FShadowAngle.Value(), FShadowOffset.Value(),
                      FShadowBlur.Value());
    Repaint();
}

// ---------------------------------------------------------------- links

void TBrimComponent::EnsureLinkLists() const
{
    // FLinks stands for both lists, since they are made together and the entries right after it.
    // Being const, this can be reached from plain getters such as GetLinkContent, which thus also
    // create the lists.
    if (FLinks)
        return;
    auto *self = const_cast<TBrimComponent *>(this);
    FLinks = CreateComLinks(self, TEnumHelper<TBrimLinkAnimateType>::EnumToStr(FDefaultLinkAnimate));
    FInteractiveEntries = CreateComInteractiveEntries(self);
    // Link 0 and entry 0 took the local rect; they stand where they would
    // have been moved to had they been made with the component.
    if (TBrimLinks *links = LinkList(); links && links->HasLinks())
        links->Items[0]->Area.Coords = FDefaultLinkArea;
    if (TInteractiveEntries *entries = EntryList(); entries && entries->Count() > 0)
        entries->Items[0]->Area.Coords = FDefaultLinkArea;
}

IBrimComLinks *TBrimComponent::Links() const
{
    EnsureLinkLists();
    return FLinks.get();
}

IBrimComInteractiveEntries *TBrimComponent::InteractiveEntries() const
{
    EnsureLinkLists();
    return FInteractiveEntries.get();
}

QString TBrimComponent::GetLinkEvent() const
{
    return Links()->GetEventTypeName();
}

void TBrimComponent::SetLinkEvent(const QString &AValue)
{
    Links()->SetEventTypeName(AValue);
}

TRange *TBrimComponent::GetLinkAniDuration()
{
    // Only the property panels ask: made then, not with every component.
    if (!FLinkAniDuration)
        FLinkAniDuration = NewRange(100, 0, 1000000, 400);
    FLinkAniDuration->SetValue(static_cast<float>(Links()->GetAnimateDuration()));
    return FLinkAniDuration.get();
}

void TBrimComponent::SetLinkAniDuration(TRange *AValue)
{
    if (!AValue)
        return;
    // The links keep whole numbers, so 399.6 is stored as 400. This must come before
    // GetLinkAniDuration below: that getter overwrites the component's range with the stored
    // duration, and AValue may be that same range, whose new value would then be lost.
    Links()->SetAnimateDuration(static_cast<int>(std::lround(AValue->Value())));
    CopyRange(GetLinkAniDuration(), AValue);
}

QString TBrimComponent::GetLinkContent() const
{
    return Links()->ToXmlStr();
}

// ---------------------------------------------------------------- property panel

void TBrimComponent::DisplayPropInInspector(const QString &APropName, bool AIsShow, bool AIsUpdateAtOnce)
{
    if (FPageLayer)
        if (IWorkerEditor *editor = FPageLayer->GetWorkerEditor())
            editor->DisplayPropertiesInInspector(APropName, AIsShow, AIsUpdateAtOnce);
}

void TBrimComponent::EnablePropInInspector(const QString &APropName, bool AIsEnabled)
{
    if (FPageLayer)
        if (IWorkerEditor *editor = FPageLayer->GetWorkerEditor())
            editor->EnabledPropertiesInInspector(APropName, AIsEnabled);
}

// Sets the starting state of entries that depend on each other: automatic size and size lock
// exclude one another, and a scroll progress can be edited only while its bar is shown.
void TBrimComponent::DoSetPropInitiaToInspector()
{
    EnablePropInInspector(QStringLiteral("SizeLocked"), !FIsAutoSize);
    EnablePropInInspector(QStringLiteral("IsAutoSize"), !FSizeLocked);
    EnablePropInInspector(QStringLiteral("VScrollProgress"), FIsShowVerticalbar);
    EnablePropInInspector(QStringLiteral("HScrollProgress"), FIsShowHorizontalBar);
}

// ---------------------------------------------------------------- property change notification

void TBrimComponent::PropChangedProc(const QMetaProperty &APropInfo, const QVariant &AValue,
                                     const QVariant &AUndoValue, TBrimComState *AState)
{
    const QString name = QString::fromLatin1(APropInfo.name());
    if (OnPropChanged)
        OnPropChanged(this, name, AValue, AState, AUndoValue, false);
    QVariant passed = AValue;
    // Listeners get an object property as the object's address in an integer, while OnPropChanged
    // above received the original value.
    if (APropInfo.metaType().flags().testFlag(QMetaType::PointerToQObject))
        passed = QVariant::fromValue(reinterpret_cast<qintptr>(AValue.value<QObject *>()));
    NotifyPropertyChange(name, passed);
}

void TBrimComponent::NotifyPropertyChange(const QString &APropName, const QVariant &AValue)
{
    // Works on a copy, so a listener may add or remove entries during the call; one removed
    // meanwhile is still called in this round. The latest added is called first.
    const auto listeners = FPropertyChangeEventList;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)(this, APropName, AValue);
}

// A listener already in the list is not added again, so one removal is enough however often it was
// registered.
void TBrimComponent::AddPropertyChangeNotify(const TBrimComPropertyChangeEvent &AEvent)
{
    if (std::find(FPropertyChangeEventList.begin(), FPropertyChangeEventList.end(), AEvent) ==
        FPropertyChangeEventList.end())
        FPropertyChangeEventList.push_back(AEvent);
}

void TBrimComponent::RemovePropertyChangeNotify(const TBrimComPropertyChangeEvent &AEvent)
{
    auto it = std::find(FPropertyChangeEventList.begin(), FPropertyChangeEventList.end(), AEvent);
    if (it != FPropertyChangeEventList.end())
        FPropertyChangeEventList.erase(it);
}

// ---------------------------------------------------------------- generic property access

namespace {

// Index of a property published by TBrimComponent or a subclass; the control
// layers below publish nothing of their own that counts.
int PublishedIndex(const QObject *obj, const QString &name)
{
    // The lookup also finds inherited properties, so QObject's objectName has a valid index. Being
    // below this class's offset, it is turned into -1 just like an unknown name.
    const QMetaObject *mo = obj->metaObject();
    const int i = mo->indexOfProperty(name.toLatin1().constData());
    return i >= TBrimComponent::staticMetaObject.propertyOffset() ? i : -1;
}

bool IsIconEnum(const QObject *obj)
{
    return qobject_cast<const TBrimIconEnum *>(obj) != nullptr;
}

// What a property write takes for a value: sets arrive as "a,b" or "[a,b]",
// which the meta system reads as "a|b"; a text for a number property is no
// number (write then fails instead of writing 0).
QVariant EnumWriteValue(const QMetaProperty &p, const QVariant &AValue)
{
    if (!p.isEnumType() || AValue.metaType().id() != QMetaType::QString)
        return AValue;
    if (!p.isFlagType())
        return AValue;
    QString keys = AValue.toString();
    // "[a, b]" loses its brackets, becomes "a| b" and ends as "a|b" once the spaces are gone. An
    // empty set, "[]" or "", is written as 0, and keys already joined by "|" pass unchanged.
    keys.remove(QLatin1Char('[')).remove(QLatin1Char(']')).replace(QLatin1Char(','), QLatin1Char('|'));
    return keys.trimmed().isEmpty() ? QVariant(0) : QVariant(keys.remove(QLatin1Char(' ')));
}

// The property that carries an icon-enumeration object's value: its first
// enumeration, set, or set kept as an integer (text styles).
int IconDataProperty(const QObject *obj)
{
    // Skips the properties of QObject and takes the first match, so the order of declaration in
    // the icon class decides which property carries the value.
    const QMetaObject *mo = obj->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (p.isEnumType() || p.metaType().id() == QMetaType::Int)
            return i;
    }
    return -1;
}

} // namespace

bool TBrimComponent::HasPublishedProperty(const QString &APropName) const
{
    return PublishedIndex(this, APropName) >= 0;
}

// Lists this class's properties first and then those of the subclasses, in the order of
// declaration.
QStringList TBrimComponent::PublishedPropertyNames() const
{
    QStringList names;
    const QMetaObject *mo = metaObject();
    for (int i = TBrimComponent::staticMetaObject.propertyOffset(); i < mo->propertyCount(); ++i)
        names.append(QString::fromLatin1(mo->property(i).name()));
    return names;
}

QVariant TBrimComponent::GetComponentPropValue(const QString &APropName)
{
    const int index = PublishedIndex(this, APropName);
    if (index < 0)
        return QVariant();
    try {
        const QMetaProperty p = metaObject()->property(index);
        QVariant v = p.read(this);
        // Enumerations leave as key names and sets as names joined by "|", a form that
        // WriteComponentPropValue accepts again. SaveStateOldValues and RestoreState depend on
        // this round trip.
        if (p.isEnumType()) {
            const QMetaEnum e = p.enumerator();
            const int n = v.toInt();
            v = p.isFlagType() ? QString::fromLatin1(e.valueToKeys(n)) : QString::fromLatin1(e.valueToKey(n));
        }
        if (p.metaType().flags().testFlag(QMetaType::PointerToQObject))
            v = GetPropObjectValue(p, v);
        return v;
    } catch (const std::exception &) {
        TLogger::GetInstance()->Error(QStringLiteral("GetComponentPropValue error: TypeID = ") + FTypeID
                                      + QStringLiteral(" PropName = ") + APropName);
        return QVariant();
    }
}

// An object is reduced to a plain value that can be kept and later written back: its own ToValue
// if it is an IUndoObject, otherwise the name or number of an icon enumeration. A null object
// gives an invalid value, and an object of any other kind raises an error.
QVariant TBrimComponent::GetPropObjectValue(const QMetaProperty &APropInfo, const QVariant &APropObject)
{
    if (!APropInfo.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return APropObject;
    QObject *obj = APropObject.value<QObject *>();
    if (!obj)
        return QVariant();
    if (auto *undo = dynamic_cast<IUndoObject *>(obj))
        return undo->ToValue();
    if (IsIconEnum(obj)) {
        const int i = IconDataProperty(obj);
        if (i >= 0) {
            const QMetaProperty p = obj->metaObject()->property(i);
            const int n = p.read(obj).toInt();
            if (!p.isEnumType())
                return n;
            const QMetaEnum e = p.enumerator();
            return p.isFlagType() ? QString::fromLatin1(e.valueToKeys(n)) : QString::fromLatin1(e.valueToKey(n));
        }
        return QVariant();
    }
    RaiseError(QStringLiteral("please check TypeID: ") + FTypeID + QStringLiteral(", PropName: ")
               + QString::fromLatin1(APropInfo.name()));
}

void TBrimComponent::SetComponentPropValue(const QString &APropName, const QVariant &AValue)
{
    // Unknown names and invalid values are ignored without an error, so restoring a state whose
    // old value is invalid leaves the property as it is.
    if (PublishedIndex(this, APropName) < 0 || !AValue.isValid())
        return;
    // The destructor clears the layer's flag on every way out, also when the write throws. It has
    // to be declared outside the try block so that it covers the whole write.
    struct TInspectorFlag
    {
        IPageWorkerLayer *Layer;
        explicit TInspectorFlag(IPageWorkerLayer *l) : Layer(l)
        {
            if (Layer)
                Layer->SetIsValueFromInspector(true);
        }
        ~TInspectorFlag()
        {
            if (Layer)
                Layer->SetIsValueFromInspector(false);
        }
    } flag(FPageLayer);
    try {
        WriteComponentPropValue(APropName, AValue);
    } catch (...) {
        // A state or interaction for a property that cannot take the value
        // changes nothing.
    }
}

// The strict counterpart of SetComponentPropValue: whatever cannot be written raises an error
// instead of being skipped.
void TBrimComponent::WriteComponentPropValue(const QString &APropName, const QVariant &AValue)
{
    const int index = PublishedIndex(this, APropName);
    if (index < 0)
        RaiseError(FTypeID + QStringLiteral(" has no property ") + APropName);
    if (!AValue.isValid())
        RaiseError(QStringLiteral("No value for ") + FTypeID + QStringLiteral(".") + APropName);
    const QMetaProperty p = metaObject()->property(index);
    bool written = false;
    // An object property is changed in place and keeps its object; only the contents come from
    // AValue. A property holding null therefore cannot be written.
    if (p.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        const QVariant current = p.read(this);
        QObject *obj = current.value<QObject *>();
        if (!obj)
            RaiseError(FTypeID + QStringLiteral(".") + APropName + QStringLiteral(" holds no object"));
        if (auto *undo = dynamic_cast<IUndoObject *>(obj)) {
            undo->ParseValue(AValue);
        } else if (IsIconEnum(obj)) {
            // The value comes as its name(s) or as the plain number.
            const int i = IconDataProperty(obj);
            if (i < 0 || !obj->metaObject()->property(i).write(obj, EnumWriteValue(obj->metaObject()->property(i), AValue)))
                RaiseError(QStringLiteral("Cannot write ") + FTypeID + QStringLiteral(".") + APropName);
        } else {
            RaiseError(QStringLiteral("Cannot write ") + FTypeID + QStringLiteral(".") + APropName);
        }
        // Hand the same object back so that the setter runs.
        written = p.write(this, current);
    } else if (p.metaType().id() == QMetaType::UInt) {
        // Colours: the low 32 bits of the value.
        written = p.write(this, QVariant::fromValue(ColorOfInt(AValue.toLongLong())));
    } else {
        QVariant v = EnumWriteValue(p, AValue);
        // Enumerations skip this conversion because the write itself resolves key names. For other
        // types a failed conversion must stop here, since it leaves no usable value to write.
        if (!p.isEnumType() && v.metaType() != p.metaType() && !v.convert(p.metaType()))
            RaiseError(QStringLiteral("Invalid value for ") + FTypeID + QStringLiteral(".") + APropName);
        written = p.write(this, v);
    }
    if (!written)
        RaiseError(QStringLiteral("Cannot write ") + FTypeID + QStringLiteral(".") + APropName);
}

// ---------------------------------------------------------------- drawing

void TBrimComponent::ResumeDrawing()
{
    // Calls nest: after two suspensions the first resume only counts down and the second repaints.
    // A resume without a suspension does not go below zero, but still runs the hook and repaints.
    if (FSuspendDrawingCounter > 0)
        --FSuspendDrawingCounter;
    if (FSuspendDrawingCounter == 0) {
        DoAfterResumeDrawing();
        Repaint();
    }
}


// ---------------------------------------------------------------- states

void TBrimComponent::ApplyState(const QString &AStateType)
{
    if (FPageLayer && FPageLayer->GetIsLoadingContentPanelData())
        return;
    if (IsCompositeCom())
        return;
    // The loop runs over a copy of the pointers, since a setter called below could change the
    // list. The states themselves must stay alive until it ends.
    const QList<TBrimComState *> states(States().begin(), States().end());
    for (TBrimComState *s : states) {
        if (s->StateType() == AStateType && s->IsChecked()) {
            SetComponentPropValue(s->PropName(), s->Value());
            FIsInState = true;
        }
    }
}

void TBrimComponent::RestoreState(const QString &AStateType)
{
    if (IsCompositeCom())
        return;
    // Old values must have been saved by SaveStateOldValues before the state was applied; this
    // only writes back what is there.
    const QList<TBrimComState *> states(States().begin(), States().end());
    for (TBrimComState *s : states)
        if (s->StateType() == AStateType && s->IsChecked())
            SetComponentPropValue(s->PropName(), s->OldValue());
    FIsInState = false;
}

void TBrimComponent::SaveStateOldValues()
{
    if (IsCompositeCom())
        return;
    // Has to run while the component shows its normal look. Run after ApplyState, it would record
    // the state's values as the old ones and restoring would no longer undo anything. Only checked
    // states are saved, the same ones the restoring methods write back.
    for (TBrimComState *s : States())
        if (s->IsChecked())
            s->SetOldValue(GetComponentPropValue(s->PropName()));
    FIsInState = false;
}

void TBrimComponent::RestoreAllStates()
{
    if (IsCompositeCom())
        return;
    const QList<TBrimComState *> states(States().begin(), States().end());
    for (TBrimComState *s : states)
        if (s->IsChecked())
            SetComponentPropValue(s->PropName(), s->OldValue());
    FIsInState = false;
}

bool TBrimComponent::HasAllStatesChecked() const
{
    // No states at all counts as false, not as "all checked". FStates is read directly, so asking
    // creates no list.
    if (!FStates || FStates->IsEmpty())
        return false;
    for (const TBrimComState *s : *FStates)
        if (!s->IsChecked())
            return false;
    return true;
}

// ---------------------------------------------------------------- XML persistence

QString TBrimComponent::ReadPropString(const QString &AName)
{
    // Like the other ReadProp and WriteProp methods, works on the node last given to FXmlReader,
    // so SetComXmlNode has to come first.
    return FXmlReader->ReadXmlString(AName);
}

bool TBrimComponent::ReadPropBool(const QString &AName)
{
    return FXmlReader->ReadXmlBoolean(AName);
}

qint64 TBrimComponent::ReadPropInt(const QString &AName)
{
    return FXmlReader->ReadXmlInteger(AName);
}

float TBrimComponent::ReadPropFloat(const QString &AName)
{
    return FXmlReader->ReadXmlFloat(AName);
}

void TBrimComponent::WritePropString(const QString &AName, const QString &AValue)
{
    FXmlReader->WriteXmlString(AName, AValue);
}

void TBrimComponent::WritePropBool(const QString &AName, bool AValue)
{
    FXmlReader->WriteXmlBoolean(AName, AValue);
}

void TBrimComponent::WritePropInt(const QString &AName, qint64 AValue)
{
    FXmlReader->WriteXmlInteger(AName, AValue);
}

void TBrimComponent::WritePropFloat(const QString &AName, float AValue)
{
    FXmlReader->WriteXmlFloat(AName, AValue);
}

// Needs FStates to exist; PropertyToXML checks that before calling. An existing "states" element
// is emptied and reused, so the parent never gets a second one from here.
void TBrimComponent::WriteStates(pugi::xml_node AComNode)
{
    pugi::xml_node states = GetChildNode(AComNode, QStringLiteral("states"));
    if (!states)
        states = AComNode.append_child("states");
    ClearXmlNode(states);
    for (const TBrimComState *s : *FStates) {
        pugi::xml_node n = states.append_child("state");
        const QVariant &v = s->Value();
        const int varType = StateVarType(v);
        // The kind chosen here is written beside the text, because the text alone does not tell a
        // number 1 from a string "1".
        QString text = varType == 4 ? FloatToStrInv(v.toDouble()) : VarToStrInv(v);
        if (IsUrlEncodedStateProp(s->PropName()))
            text = URLEncode(text);
        WriteAttrStr(n, QStringLiteral("propName"), s->PropName());
        WriteAttrStr(n, QStringLiteral("stateType"), s->StateType());
        WriteAttrBool(n, QStringLiteral("isChecked"), s->IsChecked());
        WriteAttrStr(n, QStringLiteral("value"), text);
        WriteAttrInt(n, QStringLiteral("varType"), varType);
    }
}

void TBrimComponent::ReadStates(const pugi::xml_node &AStatesNode)
{
    for (pugi::xml_node n = AStatesNode.child("state"); n; n = n.next_sibling("state")) {
        // Held by a unique_ptr until the list takes it, so a value that fails to parse frees the
        // state as the exception leaves. States read before it stay in the list.
        auto state = std::make_unique<TBrimComState>(ReadAttrStr(n, QStringLiteral("propName")),
                                                     ReadAttrStr(n, QStringLiteral("stateType")));
        state->SetIsChecked(ReadAttrBool(n, QStringLiteral("isChecked"), false));
        QString text = ReadAttrStr(n, QStringLiteral("value"));
        if (IsUrlEncodedStateProp(state->PropName()))
            text = URLDecode(text);
        // A missing attribute gives 0, which falls to the default branch and keeps the value as
        // text.
        const int varType = ReadAttrInt(n, QStringLiteral("varType"), 0);
        QVariant value;
        switch (varType) {
        case 3: {
            int i = 0;
            if (!TryStrToInt(text, i))
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
            value = i;
            break;
        }
        case 20: {
            qint64 i = 0;
            if (!TryStrToInt64(text, i))
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
            value = i;
            break;
        }
        case 11: {
            bool b = false;
            if (!TryStrToBool(text, b))
                throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
            value = b;
            break;
        }
        case 4:
            value = StrToFloatInv(text); // raises on bad text
            break;
        default:
            value = text;
            break;
        }
        // A percent opacity not stored as a floating-point number is replaced by the component's
        // present one: an opacity of 0.5 gives 50. XMLToProperty must therefore have read
        // "opacity" before it reads the states.
        if (state->PropName() == QLatin1String("Alpha100") && varType != 4)
            value = static_cast<double>(FAlpha.Value() * 100);
        state->SetValue(value);
        States().Add(state.release());
    }
}

void TBrimComponent::PropertyToXML(pugi::xml_node AComNode)
{
    ClearXmlNode(AComNode);
    WriteAttrStr(AComNode, QStringLiteral("controlID"), FID);
    WriteAttrStr(AComNode, QStringLiteral("controlTypeID"), FTypeID);
    // Positions and sizes are stored as whole numbers, halves going to the even neighbour: 2.5
    // becomes 2 and 3.5 becomes 4. Fractions are lost on a save and reload.
    WriteAttrInt64(AComNode, QStringLiteral("x"), RoundHalfEven(X()));
    WriteAttrInt64(AComNode, QStringLiteral("y"), RoundHalfEven(Y()));
    WriteAttrInt64(AComNode, QStringLiteral("w"), RoundHalfEven(Width()));
    WriteAttrInt64(AComNode, QStringLiteral("h"), RoundHalfEven(Height()));
    WriteAttrInt(AComNode, QStringLiteral("zOrder"), FZOrder);
    if (!FRepeatID.isEmpty())
        WriteAttrStr(AComNode, QStringLiteral("repeatID"), FRepeatID);

    // Must precede the WriteProp calls below, which go to whatever node the reader holds.
    FXmlReader->SetComXmlNode(AComNode);
    if (FStates && !FStates->IsEmpty())
        WriteStates(AComNode);

    WritePropBool(QStringLiteral("isShow"), FIsShow);
    // A caption equal to the display name is left out; XMLToProperty fills an empty one from the
    // model again.
    if (FCaption != GetDisplayName())
        WritePropString(QStringLiteral("caption"), URLEncode(FCaption));
    WritePropBool(QStringLiteral("locked"), FIsLocked);
    WritePropBool(QStringLiteral("sizeLocked"), FSizeLocked);
    // The unsigned cast keeps colours with a high alpha from being written as negative numbers:
    // opaque white is 4294967295, not -1.
    WritePropInt(QStringLiteral("color"), static_cast<quint32>(GetColor()));
    WritePropInt(QStringLiteral("borderColor"), static_cast<quint32>(FBorderColor));
    WritePropBool(QStringLiteral("borderVisible"), FBorderVisible);
    WritePropBool(QStringLiteral("isAutoSize"), FIsAutoSize);
    WritePropString(QStringLiteral("status"), TEnumHelper<TBrimComStatus2>::EnumToStr(FStatus));
    WritePropFloat(QStringLiteral("opacity"), FAlpha.Value());
    WritePropBool(QStringLiteral("isCommentCom"), FIsCommentCom);
    WritePropBool(QStringLiteral("canMove"), FCanMove);
    WritePropString(QStringLiteral("alias"), URLEncode(FAlias));
    WritePropFloat(QStringLiteral("rotation"), FRotation.Value());
    WritePropString(QStringLiteral("externalURL"), URLEncode(FExternalURL));
    WritePropString(QStringLiteral("remarkText"), URLEncode(FRemarkText));
    WritePropBool(QStringLiteral("verticalScrollbarShow"), FIsShowVerticalbar);
    // Scroll progress is cut, not rounded: 37.9 is stored as 37.
    WritePropInt(QStringLiteral("verticalScrollbarProgress"), static_cast<qint64>(std::trunc(FVerticalProgress.Value())));
    WritePropBool(QStringLiteral("horizontalScrollbarShow"), FIsShowHorizontalBar);
    WritePropInt(QStringLiteral("horizontalScrollbarProgress"),
                 static_cast<qint64>(std::trunc(FHorizontalProgress.Value())));
    WritePropBool(QStringLiteral("UseShadowEffect"), FIsUseShadowEffect);
    WritePropInt(QStringLiteral("ShadowColor"), static_cast<quint32>(FShadowColor));
    WritePropFloat(QStringLiteral("ShadowOffset"), FShadowOffset.Value());
    WritePropFloat(QStringLiteral("ShadowAngle"), FShadowAngle.Value());
    WritePropFloat(QStringLiteral("ShadowBlur"), FShadowBlur.Value());

    // Lists not made hold only the default link and entry, which are never written.
    if (FLinks && FLinks->HasAvailablePageLink()) {
        pugi::xml_node links = GetChildNode(AComNode, QStringLiteral("links"));
        if (!links)
            links = AComNode.append_child("links");
        FLinks->ExportToXML(links);
    }
    if (FInteractiveEntries && FInteractiveEntries->HasAvailableEntry()) {
        pugi::xml_node data = GetChildNode(AComNode, QStringLiteral("interactiveData"));
        if (data)
            ClearXmlNode(data);
        else
            data = AComNode.append_child("interactiveData");
        FInteractiveEntries->ExportXml(data, FID);
    }
}

// The order of reading is part of the contract: visibility before the hit test, opacity before the
// states, shadow values before the final shadow call, size before position. An exception part of
// the way leaves what was read so far in place.
void TBrimComponent::XMLToProperty(pugi::xml_node AComNode)
{
    const int x = ReadAttrInt(AComNode, QStringLiteral("x"), 0);
    const int y = ReadAttrInt(AComNode, QStringLiteral("y"), 0);
    int w = ReadAttrInt(AComNode, QStringLiteral("w"), 0);
    int h = ReadAttrInt(AComNode, QStringLiteral("h"), 0);
    FRepeatID = ReadAttrStr(AComNode, QStringLiteral("repeatID"));
    // Takes over the number only; the component keeps its place in the group's item list, so the
    // two may differ until the group is reordered.
    FZOrder = ReadAttrInt(AComNode, QStringLiteral("zOrder"), 0);

    FXmlReader->SetComXmlNode(AComNode);
    FIsLocked = ReadPropBool(QStringLiteral("locked"));
    FCaption = URLDecode(ReadPropString(QStringLiteral("caption")));
    if (FCaption.isEmpty())
        FCaption = GetDisplayName();
    // Set directly, without the hooks of SetIsShow. It has to happen before SetHitTest(true)
    // below, which in preview is turned into false for a component that is not shown.
    FIsShow = ReadPropBool(QStringLiteral("isShow"));
    FIsShowInParent = FIsShow && (!FParentGroupCom || FParentGroupCom->IsShowInParent());
    SetSizeLocked(ReadPropBool(QStringLiteral("sizeLocked")));
    SetHitTest(true);
    SetColor(ColorOfInt(ReadPropInt(QStringLiteral("color"))));
    SetBorderColor(ColorOfInt(ReadPropInt(QStringLiteral("borderColor"))));
    SetBorderVisible(ReadPropBool(QStringLiteral("borderVisible")));
    SetIsAutoSize(ReadPropBool(QStringLiteral("isAutoSize")));
    FStatus = TEnumHelper<TBrimComStatus2>::StrToEnum(ReadPropString(QStringLiteral("status")));

    FAlpha.SetBounds(0.1f, 0, 1);
    FAlpha.SetValue(ReadPropFloat(QStringLiteral("opacity")));
    // Sends the loaded opacity through SetAlpha, because setting FAlpha alone would not change
    // what is drawn.
    ReapplyAlpha();
    FRotation.SetBounds(1, -360, 360);
    FRotation.SetValue(ReadPropFloat(QStringLiteral("rotation")));
    SetRotationAngle(FRotation.Value());

    const pugi::xml_node states = GetChildNode(AComNode, QStringLiteral("states"));
    if (states)
        ReadStates(states);

    FIsCommentCom = ReadPropBool(QStringLiteral("isCommentCom"));
    FCanMove = ReadPropBool(QStringLiteral("canMove"));
    FAlias = URLDecode(ReadPropString(QStringLiteral("alias")));
    SetExternalURL(URLDecode(ReadPropString(QStringLiteral("externalURL"))));
    FRemarkText = URLDecode(ReadPropString(QStringLiteral("remarkText")));

    FIsShowVerticalbar = ReadPropBool(QStringLiteral("verticalScrollbarShow"));
    FVerticalProgress.SetValue(static_cast<float>(ReadPropInt(QStringLiteral("verticalScrollbarProgress"))));
    FIsShowHorizontalBar = ReadPropBool(QStringLiteral("horizontalScrollbarShow"));
    FHorizontalProgress.SetValue(static_cast<float>(ReadPropInt(QStringLiteral("horizontalScrollbarProgress"))));

    SetShadowColor(ColorOfInt(ReadPropInt(QStringLiteral("ShadowColor"))));
    FShadowOffset.SetValue(ReadPropFloat(QStringLiteral("ShadowOffset")));
    FShadowAngle.SetValue(ReadPropFloat(QStringLiteral("ShadowAngle")));
    FShadowBlur.SetValue(ReadPropFloat(QStringLiteral("ShadowBlur")));
    SetUseShadowEffect(ReadPropBool(QStringLiteral("UseShadowEffect")));
    // Also when the switch kept its value: the ranges above may have changed.
    ApplyShadowEffect(this, FIsUseShadowEffect, FShadowColor, FShadowAngle.Value(), FShadowOffset.Value(),
                      FShadowBlur.Value());

    if (const pugi::xml_node links = GetChildNode(AComNode, QStringLiteral("links"))) {
        // The lists are made only when the data has links, so components without them stay light.
        // After this call FLinks is sure to exist and may be used directly.
        Links()->ImportFromXML(links);
        if (!IsMobilePlatform())
            FLinks->SetAnimateName(QStringLiteral("AmNone"));
    }
    if (const pugi::xml_node data = GetChildNode(AComNode, QStringLiteral("interactiveData")))
        InteractiveEntries()->ImportXml(data, FID);

    // -1 stands for the size measured from the model: with a measured width of 120, a stored -1
    // gives 120. Other values go through SetWidth and SetHeight, so one below the minimum leaves
    // the present size.
    if (w == -1)
        w = FMeasuredW;
    if (h == -1)
        h = FMeasuredH;
    SetWidth(static_cast<float>(w));
    SetHeight(static_cast<float>(h));
    SetX(static_cast<float>(x));
    SetY(static_cast<float>(y));

    UpdateRemarkFlag();
    Repaint();
}

// Builds the element anew from the current properties on every call. The node belongs to the
// shared document and is valid until the component is destroyed or SetXmlNode replaces it.
pugi::xml_node TBrimComponent::GetXmlNode()
{
    PropertyToXML(EnsureXmlNode());
    return FXmlNode;
}

namespace {

// Where components read their element: a document of the thread holding
// only the copies being read. In the shared document those copies would lie
// between the elements groups keep, and pugixml gives a memory page back
// only once everything in it is gone.
pugi::xml_document &ReadingDocument()
{
    // One document per thread, so components loading on different threads do not touch each
    // other's copies. Nested loads on one thread can share it, each removing only its own element.
    thread_local pugi::xml_document doc;
    return doc;
}

} // namespace

void TBrimComponent::SetXmlNode(const pugi::xml_node &AValue)
{
    if (ReadAttrStr(AValue, QStringLiteral("controlTypeID")) != FTypeID)
        RaiseError(QStringLiteral("Type different, cannot set this value to component xml data."));
    // Every component reads a copy that goes as soon as it has been read:
    // most never read their element again (writing builds a new one). Those
    // that keep it keep what they read, less the parts they build from it at
    // once; taken whole into the shared document and partly dropped later,
    // the copy would leave gaps there that pin its memory pages.
    const bool keep = KeepsXmlAfterReading();
    pugi::xml_document &reading = ReadingDocument();
    // CopyXmlNode copies aside a source within the same document.
    pugi::xml_node node = reading.append_child("control");
    // The copy is taken before the old element is removed below, because AValue may be that very
    // element or lie inside it.
    CopyXmlNode(node, AValue);
    if (FXmlNode) {
        FXmlDocument->remove_child(FXmlNode);
        FXmlNode = pugi::xml_node();
    }
    const auto dropCopy = [&] {
        if (keep) {
            pugi::xml_node kept = EnsureXmlNode();
            ClearXmlNode(kept);
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                kept.append_attribute(a.name()).set_value(a.value());
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                if (KeepsXmlChildAfterReading(c))
                    kept.append_copy(c);
        }
        // The reader must let go of the copy before the next line frees it. If nothing is kept,
        // FXmlNode is empty and so is the reader's node, until the next save or load sets one.
        FXmlReader->SetComXmlNode(FXmlNode);
        reading.remove_child(node);
    };
    // The component's own ID replaces the one in the data, so loading the element of another
    // component copies its properties but not its identity.
    WriteAttrStr(node, QStringLiteral("controlID"), FID);
    WriteAttrStr(node, QStringLiteral("controlTypeID"), FTypeID);
    BeginUpdate();
    SuspendDrawing();
    try {
        XMLToProperty(node);
    } catch (...) {
        // A failed load must undo the suspension, the update bracket and the copy just as a good
        // one does; otherwise the component would stay undrawn. The caller gets the exception, and
        // properties already read keep their new values.
        ResumeDrawing();
        EndUpdate();
        dropCopy();
        throw;
    }
    ResumeDrawing();
    EndUpdate();
    dropCopy();
}
