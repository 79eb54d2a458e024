/*
 * Finds a component type by a linear search of one table and creates its class, or a kept-XML
 * component when the row has no creator yet. The constructor copies the static rows into FRows, so
 * a later registration changes the factory's own copy, and a class has to be registered before the
 * first component of its type is created. The other half answers questions about nesting: it
 * climbs from a component through its parent groups and compares type IDs, which also works for
 * classes this library cannot name. The tests for turning a selection into a popup, repeater or
 * master are built on those climbs.
 */
#include "components/core/UBrimFactory.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimKeptXmlCom.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UBrimStaticComs.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

namespace {

// Each instantiation is a plain function with the signature of TBrimComCreator, so its address can
// stand in a table row. The class is fixed at compile time, while the type ID still arrives as an
// argument and is handed on to the new component.
template <class T>
TBrimComponent *CreateCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

// The complete vocabulary of creatable types, in the order CreateComponent
// tests them. Rows without a creator are filled by the library that builds
// the class (TBrimFactory::RegisterCreator).
const TBrimFactoryRow FactoryRows[] = {
        {"__group__", CreateCom<TBrimGroup>, &TBrimGroup::staticMetaObject},
        {"Master", nullptr},
        {"PopupPanel", nullptr},
        {"HoverPanel", nullptr},
        {"StackPanel", nullptr},
        {"ScrollView", nullptr},
        {"Panel", nullptr},
        {"CanEmptyGroup", CreateCom<TBrimCanEmptyGroup>, &TBrimCanEmptyGroup::staticMetaObject},
        {"AlertWindow", nullptr},
        {"PopupMenu", nullptr},
        {"ImageSlider", nullptr},
        {"SlidingDrawer", nullptr},
        {"PopupPanelContent", nullptr},
        {"ScrollViewContentPanel", nullptr},
        {"CompositeComboBox", nullptr},
        {"Arrow", nullptr},
        {"Line", nullptr},
        {"Button", nullptr},
        {"Label", nullptr},
        {"Shape", nullptr},
        {"Menu", nullptr},
        {"Alert", nullptr},
        {"HRule", nullptr},
        {"VRule", nullptr},
        {"Icon", nullptr},
        {"Image", nullptr},
        {"Gif", nullptr},
        {"TextInput", nullptr},
        {"RedX", nullptr},
        {"BreadCrumbs", nullptr},
        {"List", nullptr},
        {"ToolTip", nullptr},
        {"QRCode", nullptr},
        {"Link", nullptr},
        {"Switch", nullptr},
        {"Webcam", nullptr},
        {"HSplitter", nullptr},
        {"VSplitter", nullptr},
        {"Slider", nullptr},
        {"TextArea", nullptr},
        {"CheckBox", nullptr},
        {"RadioButton", nullptr},
        {"CallOut", nullptr},
        {"Calendar", nullptr},
        {"Media_Control", nullptr},
        {"ModalScreen", nullptr},
        {"PieChart", nullptr},
        {"ScratchOut", nullptr},
        {"CoverFlow", nullptr},
        {"VolumeSlider", nullptr},
        {"VideoPlayer", nullptr},
        {"ColorPicker", nullptr},
        {"GroupBox", nullptr},
        {"HorizontalScrollBar", nullptr},
        {"VerticalScrollbar", nullptr},
        {"ProgressBar", nullptr},
        {"BigTitle", nullptr},
        {"ButtonBar", nullptr},
        {"HCurly", nullptr},
        {"VCurly", nullptr},
        {"IconButton", nullptr},
        {"IconButtonCommon", nullptr},
        {"StickyNote", nullptr},
        {"Map", nullptr},
        {"Search", nullptr},
        {"ComboBox", nullptr},
        {"LinkBar", nullptr},
        {"NumericStepper", nullptr},
        {"VerticalTabBar", nullptr},
        {"DateTimePicker", nullptr},
        {"IconLabel", nullptr},
        {"IconLabel2", nullptr},
        {"IconButton2", nullptr},
        {"AlarmIcon2", nullptr},
        {"MenuBar", nullptr},
        {"Tab", nullptr},
        {"RadioButtonGroup", nullptr},
        {"HSlider", nullptr},
        {"VSlider", nullptr},
        {"LetterNavigation", nullptr},
        {"LineChart", nullptr},
        {"BrowserWindow", nullptr},
        {"TextField", nullptr},
        {"Spinner", nullptr},
        {"ScopeBar", nullptr},
        {"IconBar", nullptr},
        {"LabelTextInput", nullptr},
        {"SiteMap", nullptr},
        {"AlarmIcon", nullptr},
        {"TableView", nullptr},
        {"Graffiti", nullptr},
        {"Tabs", nullptr},
        {"Tree", nullptr},
        {"IPad", nullptr},
        {"TabletPC", nullptr},
        {"IPhone", nullptr},
        {"Phone", nullptr},
        {"SwitchIOS", nullptr},
        {"Avatar(Mobile)", nullptr},
        {"StatusBar(IOS)", nullptr},
        {"StatusBar(Android)", nullptr},
        {"NavigationBar", nullptr},
        {"QuickContact", nullptr},
        {"Keyboard", nullptr},
        {"TimePicker", nullptr},
        {"TimePicker2", nullptr},
        {"PageControl", nullptr},
        {"ColumnChart", nullptr},
        {"Top ActionBar", nullptr},
        {"Contexual ActionBar", nullptr},
        {"TitleWindow", nullptr},
        {"BarChart", nullptr},
        {"Accordion", nullptr},
        {"CheckBoxGroup", nullptr},
        {"PointyButton", nullptr},
        {"Control PopOver", nullptr},
        {"Subtitle", nullptr},
        {"HotSpot", nullptr},
        {"DataGrid", nullptr},
        {"EditToolbar", nullptr},
        {"FormattingToolbar", nullptr},
        {"Form", nullptr},
        {"CircleProgressBar", nullptr},
        {"ScrollArea", nullptr},
        {"ScrollViewPort", nullptr},
        {"ContentPanel", nullptr},
        {"ImageCarousel", nullptr},
        {"ImageBackground", nullptr},
        {"Border", CreateCom<TBrimBorder>, &TBrimBorder::staticMetaObject},
        {"TopField", nullptr},
        {"BottomField", nullptr},
        {"IPad2", nullptr},
        {"TabletPC2", nullptr},
        {"IPhone2", nullptr},
        {"Android", nullptr},
        {"PageControlEx", nullptr},
        {"ColumnChartEx", nullptr},
        {"BarChartEx", nullptr},
        {"PieChartEx", nullptr},
        {"LineChartEx", nullptr},
        {"AvatarEx2", nullptr},
        {"Repeater", nullptr},
        {"RepeaterItem", nullptr},
        {"Circle", nullptr},
        {"Triangle", nullptr},
        {"Timer", nullptr},
        {"Table", nullptr},
        {"Svg", nullptr},
};

// Accepts null, so the upward loops below can step with it and simply end when a component has no
// parent.
TBrimGroup *ParentOf(TBrimComponent *ACom)
{
    return ACom ? ACom->ParentGroup() : nullptr;
}

// A dynamic_cast of null gives null, so null answers false. CanTranstlateToMaster relies on this
// when a component has no parent.
bool IsRootGroupCom(TBrimComponent *ACom)
{
    return dynamic_cast<TBrimRootGroup *>(ACom) != nullptr;
}

} // namespace

TBrimFactory::TBrimFactory()
{
    for (const TBrimFactoryRow &row : FactoryRows)
        FRows.append(row);
    // The lambda keeps the address of this factory, so the factory must live as long as anything
    // may still ask the test. The instance made by TBrimFactoryRef::Get is a static one and meets
    // this.
    RegisterPopupParentTest([this](TBrimComponent *AGroup) { return HasPopupParentGroup(AGroup); });
}

// The first match wins, so a second row with the same type ID would never be reached. Callers must
// test for -1 before they index FRows.
int TBrimFactory::RowIndex(const QString &TypeID) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (TypeID == QLatin1String(FRows[i].TypeID))
            return i;
    return -1;
}

// True also for a row that has no creator; BuiltTypeIDs and ClassOf tell the two apart.
bool TBrimFactory::IsKnownTypeID(const QString &TypeID) const
{
    return RowIndex(TypeID) >= 0;
}

// The answer grows with RegisterCreator: before any registration it holds __group__, CanEmptyGroup
// and Border, so a list fetched early goes stale.
QStringList TBrimFactory::BuiltTypeIDs() const
{
    QStringList ids;
    for (const TBrimFactoryRow &row : FRows)
        if (row.Create)
            ids.append(QLatin1String(row.TypeID));
    return ids;
}

QStringList TBrimFactory::AllTypeIDs() const
{
    QStringList ids;
    for (const TBrimFactoryRow &row : FRows)
        ids.append(QLatin1String(row.TypeID));
    return ids;
}

// Overwrites the creator and the class together, so the last registration for an ID wins. When
// AClass is left out the type counts as built, yet ClassOf still returns null for it. A new type
// ID needs a row in the table first, since nothing is appended here.
bool TBrimFactory::RegisterCreator(const QString &TypeID, TBrimComCreator ACreator, const QMetaObject *AClass)
{
    const int i = RowIndex(TypeID);
    if (i < 0)
        return false;
    FRows[i].Create = ACreator;
    FRows[i].Class = AClass;
    return true;
}

// A class without a creator is not reported, because the type would then be created as a kept-XML
// component and not as that class.
const QMetaObject *TBrimFactory::ClassOf(const QString &TypeID) const
{
    const int i = RowIndex(TypeID);
    return i >= 0 && FRows[i].Create ? FRows[i].Class : nullptr;
}

TBrimComponent *TBrimFactory::CreateComponent(const QString &TypeID, TBrimGroup *AGroup,
                                              IPageWorkerLayer *APageLayer, int AZOrder)
{
    const int i = RowIndex(TypeID);
    // The index is -1 here, so RaiseError must leave the function; going on would read FRows out
    // of range.
    if (i < 0) {
        TLogger::GetInstance()->Error(TypeID + QStringLiteral(" not found"));
        RaiseError(TypeID + QStringLiteral(" not found."));
    }
    if (FRows[i].Create)
        return FRows[i].Create(AGroup, TypeID, APageLayer, AZOrder);
    return CreateCom<TBrimKeptXmlCom>(AGroup, TypeID, APageLayer, AZOrder);
}

// Tries the two fixed names first, then a message whose name is built from the type ID, and last
// the text for an unknown type followed by dots.
QString TBrimFactory::GetGroupDisplayName(const QString &TypeID) const
{
    if (TypeID == QLatin1String("__group__"))
        return MessageStrs[msgGroup];
    if (TypeID == QLatin1String("Master"))
        return MessageStrs[msgMaster];
    // Container types without a catalogue model have their title text all the same.
    TBrimMessageID id{};
    // "Panel", for example, is looked up as "msgComTitlePanel". A message that exists but has an
    // empty text counts as not found, so the caller does not get a blank name from this step.
    if (BrimMessageIDFromName(QStringLiteral("msgComTitle") + TypeID, id) && !MessageStrs[id].isEmpty())
        return MessageStrs[id];
    return MessageStrs[msgUnknown] + QStringLiteral("...");
}

bool TBrimFactory::IsContentIncludePageLinkCom(const QString &TypeID) const
{
    return TypeID == QLatin1String("ContentPanel");
}

// A new popup type must be added under the case of its exact length, or it is never compared.
// "PopupPanelContent" has 17 characters and falls to the default, so the content of a popup panel
// is not itself a popup panel.
bool TBrimFactory::IsPopupPanelType(const QString &TypeID)
{
    // Told apart by length first: page pictures ask this of every component.
    switch (TypeID.size()) {
    case 9:
        return TypeID == QLatin1String("PopupMenu");
    case 10:
        return TypeID == QLatin1String("PopupPanel") || TypeID == QLatin1String("HoverPanel");
    case 11:
        return TypeID == QLatin1String("AlertWindow");
    case 13:
        return TypeID == QLatin1String("SlidingDrawer");
    default:
        return false;
    }
}

// Works from the ID alone, so it also answers for types that have no creator yet, where a
// dynamic_cast to TBrimInvisualInteractiveCom needs a live object.
bool TBrimFactory::IsInvisualInteractiveCom(const QString &TypeID) const
{
    return IsPopupPanelType(TypeID) || (TypeID.size() == 5 && TypeID == QLatin1String("Timer"));
}

// The two tests differ in depth. A CompositeComboBox counts only as the direct parent, while a
// popup panel counts at any level above: a Button in a Panel in a PopupPanel gives true, a Button
// in a Panel in a CompositeComboBox gives false. The component's own type is not looked at.
bool TBrimFactory::HasPopupParentGroup(TBrimComponent *ACom) const
{
    TBrimGroup *parent = ParentOf(ACom);
    if (parent && IsCompositeComboBoxType(parent->TypeID()))
        return true;
    for (TBrimComponent *g = parent; g; g = ParentOf(g))
        if (IsPopupPanelType(g->TypeID()))
            return true;
    return false;
}

// Starts at the parent, so a Master does not count as its own parent, and climbs to the very top
// without stopping at a root group.
bool TBrimFactory::HasMasterParent(TBrimComponent *ACom) const
{
    for (TBrimComponent *g = ParentOf(ACom); g; g = ParentOf(g))
        if (IsMasterType(g->TypeID()))
            return true;
    return false;
}

// Unlike HasMasterParent this tests AGroup itself too and stops at the root group. The root tests
// come before the type test, so a Master that is the root group of its page layer answers false.
bool TBrimFactory::IsMasterChain(TBrimComponent *AGroup) const
{
    for (TBrimComponent *g = AGroup; g; g = ParentOf(g)) {
        if (IsRootGroupCom(g))
            return false;
        if (g->PageLayer() && g == static_cast<TBrimComponent *>(g->PageLayer()->GetRootGroup()))
            return false;
        if (IsMasterType(g->TypeID()))
            return true;
    }
    return false;
}

bool TBrimFactory::CanTranstlateToPopup(TBrimComponent *ACom) const
{
    // The null test has to stay first, as the rest of the condition dereferences ACom.
    if (!ACom || !ACom->IsCanTransToOtherCom() || IsMasterType(ACom->TypeID()) || IsRepeaterType(ACom->TypeID()))
        return false;
    if (!ACom->RepeatID().isEmpty())
        return false;
    if (HasPopupParentGroup(ACom))
        return false;
    // A group begins the climb at itself, any other component at its parent. A null start is fine:
    // the loop in IsMasterChain then does not run and gives false.
    TBrimComponent *start = dynamic_cast<TBrimGroup *>(ACom) ? ACom : ParentOf(ACom);
    if (IsMasterChain(start))
        return false;
    // A composite component has the last word, but only after the general tests above have passed.
    if (auto *composite = dynamic_cast<ICompositeCom *>(ACom))
        return composite->CanTransToPopup();
    return true;
}

// Judges one component and, for a group, its children by recursion, so a single unfit descendant
// refuses the whole group. ACom must not be null; CanTranstlateToRepeater checks that for the
// selection.
bool TBrimFactory::PassesRepeaterTest(TBrimComponent *ACom) const
{
    if (dynamic_cast<TBrimInvisualInteractiveCom *>(ACom) || IsMasterType(ACom->TypeID())
        || IsRepeaterType(ACom->TypeID()) || dynamic_cast<ITable *>(ACom))
        return false;
    // Compared as whole IDs: "ScrollView" is refused here, while "ScrollArea" or "ScrollViewPort"
    // gets past this step.
    static const QStringList excluded = {QStringLiteral("ScrollView"), QStringLiteral("ContentPanel"),
                                         QStringLiteral("ImageCarousel"), QStringLiteral("Panel"),
                                         QStringLiteral("ImageSlider"), QStringLiteral("StackPanel")};
    if (excluded.contains(ACom->TypeID()))
        return false;
    if (!ACom->RepeatID().isEmpty())
        return false;
    if (TBrimGroup *parent = ParentOf(ACom)) {
        const TModeGroupEditMode mode = parent->EditMode();
        if (mode == emCreateDeleteChildDeny || mode == emReadonly)
            return false;
        // With 5 children in the parent, 3 selected ones pass (3 < 4) and 4 do not (4 < 4 fails).
        if (mode == emDeleteLastChildDeny && !(parent->SelItems().size() < parent->Items().size() - 1))
            return false;
    }
    if (HasMasterParent(ACom))
        return false;
    // Children of a group that is read-only or denies creating and deleting are not looked at;
    // such a group is judged as a unit. Without this condition each child would fail the parent
    // mode test above, and the group with it.
    if (auto *group = dynamic_cast<TBrimGroup *>(ACom)) {
        const TModeGroupEditMode mode = group->EditMode();
        if (mode != emCreateDeleteChildDeny && mode != emReadonly)
            for (TBrimComponent *child : group->Items())
                if (!PassesRepeaterTest(child))
                    return false;
    }
    return true;
}

// An empty list is refused up front, since the loop would otherwise accept it. A single null or
// unfit entry refuses the whole selection.
bool TBrimFactory::CanTranstlateToRepeater(const QList<TBrimComponent *> &ASelComs) const
{
    if (ASelComs.isEmpty())
        return false;
    for (TBrimComponent *c : ASelComs)
        if (!c || !PassesRepeaterTest(c))
            return false;
    return true;
}

bool TBrimFactory::CanTranstlateToMaster(TBrimComponent *ACom) const
{
    if (!ACom || dynamic_cast<TBrimInvisualInteractiveCom *>(ACom) || IsRepeaterType(ACom->TypeID()))
        return false;
    if (!ACom->IsCanTransToOtherCom() || IsMasterType(ACom->TypeID()))
        return false;
    // Only a direct child of a root group qualifies. This also rules out a component inside a
    // Master or a popup, so no climb is needed.
    if (!IsRootGroupCom(ParentOf(ACom)))
        return false;
    if (auto *composite = dynamic_cast<ICompositeCom *>(ACom))
        return composite->CanTransToMaster();
    return true;
}

// A function-local static is built on the first call, so code that runs during static
// initialisation of another source file still gets a finished factory, and the language makes that
// first call thread-safe.
TBrimFactory *TBrimFactoryRef::Get()
{
    static TBrimFactory factory;
    return &factory;
}

// Holds no data, as each use goes through Get(). The extern declaration in the header gives this
// const object external linkage; without it the name would be local to this source file.
const TBrimFactoryRef BrimFactory;
