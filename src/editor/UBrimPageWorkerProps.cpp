// Property changes that reach the page worker from the property panel (and
// back from the components), the format painter, font styles of the selected
// text components, icon assets, and restoring interaction changes and states.
#include "editor/UBrimPageWorker.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimIconAssets.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UWorkerTypes.h"
#include "dialogs/UAlert.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QMetaProperty>

#include <algorithm>
#include <cmath>

namespace {

// The code the worker's OnError carries when a property value could not be
// applied.
const QString PropertyAssignFailed = QStringLiteral("PropertyAssignFailed");

const QString PropX = QStringLiteral("X");
const QString PropY = QStringLiteral("Y");
const QString PropWidth = QStringLiteral("Width");
const QString PropHeight = QStringLiteral("Height");

// The comparison is case-sensitive. A match selects the bounds path: limiting, whole-frame edits
// and the bounds change message.
bool IsBoundName(const QString &AName)
{
    return AName == PropX || AName == PropY || AName == PropWidth || AName == PropHeight;
}

const QStringList &BoundNames()
{
    static const QStringList names = {PropX, PropY, PropWidth, PropHeight};
    return names;
}

// Long texts are kept compressed in the undo command.
const QString TableContentProp = QStringLiteral("_TableContent");

// The answer is handed to TPropertyCmd with each value that RecordPropertyUndo adds.
bool IsCompressedProp(const QString &AName)
{
    static const QStringList names = {QStringLiteral("LinkContent"),   QStringLiteral("PointListContent"),
                                      TableContentProp,
                                      QStringLiteral("Text"),          QStringLiteral("MultilineText"),
                                      QStringLiteral("RemarkText"),    QStringLiteral("CoordinateContent")};
    return names.contains(AName);
}

// One filter serves all page workers. The function-local static exists from the first call on, so
// registration does not depend on the initialization order of other files.
TStyleCopyFilter &StyleCopyFilter()
{
    static TStyleCopyFilter filter;
    return filter;
}

// Shared by all page workers; while it is empty, SetComsIconAsset shows its message through
// TAlert.
std::function<void(const QString &)> &AlertProc()
{
    static std::function<void(const QString &)> proc;
    return proc;
}

// The meta property of a published name, or an invalid one.
QMetaProperty PublishedProperty(const QObject *AObject, const QString &AName)
{
    const QMetaObject *mo = AObject->metaObject();
    const int i = mo->indexOfProperty(AName.toLatin1().constData());
    // Properties declared by the base classes of TBrimComponent lie below this offset, and an
    // unknown name gives -1. Both are refused by the same test.
    if (i < TBrimComponent::staticMetaObject.propertyOffset())
        return QMetaProperty();
    return mo->property(i);
}

// AProp is an output that the caller can use to write the styles back. The result is null when the
// component lacks the property or its value is not a TFontStylesEnum.
TFontStylesEnum *FontStylesOf(TBrimComponent *ACom, QMetaProperty &AProp)
{
    AProp = PublishedProperty(ACom, QStringLiteral("StylesEnum"));
    if (!AProp.isValid())
        return nullptr;
    return qobject_cast<TFontStylesEnum *>(AProp.read(ACom).value<QObject *>());
}

} // namespace

// Replaces the previous filter. Without one, CopyComStyle finds no style properties to copy.
void TBrimPageWorker::RegisterStyleCopyFilter(TStyleCopyFilter AFilter)
{
    StyleCopyFilter() = std::move(AFilter);
}

void TBrimPageWorker::SetAlertProc(std::function<void(const QString &AText)> AProc)
{
    AlertProc() = std::move(AProc);
}

// ---------------------------------------------------------------- assigning a value

void TBrimPageWorker::AssignComPropValue(const QList<TBrimComponent *> &AComList, const QString &APropName,
                                         const QVariant &AValue, TBrimComState *AState, IUndoValue *AUndoValue,
                                         bool AIsUpdateComSelection)
{
    // CollectUndoValues calls last() on the list, so an empty one must not get that far.
    if (AComList.isEmpty())
        return;
    const bool isBound = IsBoundName(APropName);
    // What the components held before, to put back when applying fails half
    // way: nothing of a failed change stays without its undo step.
    struct TRestore
    {
        TBrimComponent *Com;
        QList<TUndoKeyValue> Values;
    };
    // Filled completely before the first write, so that a failure on the third component can still
    // restore the first two.
    std::vector<TRestore> restore;
    // Separates a failed change from a failure after it. Once the undo step has been handled, an
    // exception from a listener must not roll the values back, or undo and the components would
    // disagree.
    bool recorded = false;
    std::vector<QList<TUndoKeyValue>> oldValues;
    try {
        // Has to precede every write, because it reads the old values from the components
        // themselves.
        CollectUndoValues(AComList, APropName, AUndoValue, oldValues);
        // While this is set, unforced calls of NotifyPropertiesChange do not report back to the
        // panel, which already shows the value it sent.
        FIsValueFromInspector = true;
        // LinkContent is not written here; for it only the undo step and the change event follow.
        if (APropName != QStringLiteral("LinkContent")) {
            for (TBrimComponent *c : AComList) {
                if (!c)
                    continue;
                TRestore r{c, {}};
                // The property goes in first and the bounds after it, so that restoring the bounds
                // has the last word over any resizing the property causes. A bound name needs no
                // entry of its own, and with a state the component's property is not written.
                if (!AState && c->HasPublishedProperty(APropName) && !isBound)
                    r.Values << TUndoKeyValue::Create(APropName, c->GetComponentPropValue(APropName));
                for (const QString &n : BoundNames())
                    r.Values << TUndoKeyValue::Create(n, c->GetComponentPropValue(n));
                restore.push_back(std::move(r));
            }
            // In whole mode several selected components are moved or resized as one through the
            // selection frame; otherwise each component gets the value by itself.
            const bool whole = isBound && FActiveGroup && FActiveGroup->SelItems().size() > 1
                               && FParams->MultiComAdjustBoundMode() == csmWhole && SelFrameControl();
            bool limited = false;
            if (whole) {
                TControl *frame = SelFrameControl();
                // The limit applies to the frame, not to its members, so the selection keeps its
                // inner distances at the edge of the area.
                const QVariant v = LimitBoundValue(APropName, AValue, frame->BoundsRect());
                ChangeSelFrameBound(APropName, static_cast<int>(std::trunc(v.toDouble())));
                const QRectF r = FActiveGroup->GetSelComsRect();
                // Components may not take the size the frame asked for. The frame is then set to
                // the rectangle they really cover.
                if (frame->Width() != r.width() || frame->Height() != r.height()) {
                    ChangeSelFrameBound(PropWidth, static_cast<int>(std::trunc(r.width())));
                    ChangeSelFrameBound(PropHeight, static_cast<int>(std::trunc(r.height())));
                }
            } else {
                for (TBrimComponent *c : AComList) {
                    if (!c)
                        continue;
                    QVariant v = AValue;
                    if (isBound) {
                        // The limit depends on each component's own bounds, so one entered value
                        // can end up differently across the list.
                        v = LimitBoundValue(APropName, AValue, c->BoundsRect());
                        if (v.toDouble() != AValue.toDouble())
                            limited = true;
                    }
                    ApplyComPropValue(c, APropName, AState, v);
                }
            }
            // The panel still shows the entered number; the forced notification makes it read back
            // what was applied.
            if (limited)
                NotifyPropertiesChange(nullptr, BoundNames(), true);
            if (AIsUpdateComSelection)
                UpdateSelection(false);
            // The bars are placed beside the component's links, so they are laid out anew after a
            // move or resize.
            if (isBound)
                ShowLinkDragButtonbars();
        }
        // Cleared before the undo step and the listeners, so that changes they cause are reported
        // to the panel again.
        FIsValueFromInspector = false;
        // Runs after the writes, since it reads the new values from the components.
        RecordPropertyUndo(AComList, oldValues);
        recorded = true;
        if (OnContentChanged)
            OnContentChanged(this, CcComProperyChanged);
    } catch (const std::exception &e) {
        // The exception may have skipped the normal reset; left set, the flag would keep later
        // changes from reaching the panel.
        FIsValueFromInspector = false;
        const QString what = QString::fromUtf8(e.what());
        TLogger::GetInstance()->Error(QStringLiteral("TBrimPageWorker.AssignComPropValue ") + APropName
                                      + QStringLiteral(": ") + what);
        if (!recorded) {
            // Goes backwards through the list, so that the component saved first is restored last.
            for (auto it = restore.rbegin(); it != restore.rend(); ++it) {
                for (const TUndoKeyValue &kv : it->Values)
                    it->Com->SetComponentPropValue(kv.PropName, kv.Value);
                it->Com->DispatchEvent(new TBrimComBoundsChangeMessage());
                // Listeners may have seen the failed value, so they are sent the old one. The
                // check on the first entry makes sure that it is the property and not a bound.
                if (!isBound && !it->Values.isEmpty() && it->Values.first().PropName == APropName)
                    it->Com->DispatchEvent(new TBrimComPropertyChangeMessage(APropName, it->Values.first().Value,
                                                                             nullptr, false));
            }
            FIsValueFromInspector = false;
            RefreshSelFrame();
        }
        if (OnError)
            OnError(this, PropertyAssignFailed + QStringLiteral(": ") + APropName + QStringLiteral(": ") + what);
    }
}

// Keeps a position or size inside the area available to the components. A value that needs no
// change is returned as it came, with its type; a limited one comes back as a double.
QVariant TBrimPageWorker::LimitBoundValue(const QString &APropName, const QVariant &AValue, const QRectF &ABounds)
{
    if (!IsBoundName(APropName))
        return AValue;
    // Inside a scroll view the content may extend past the visible part, so no limit applies.
    if (FActiveGroup && FActiveGroup->ParentGroup() && FActiveGroup->ParentGroup()->inherits("TBrimScrollView"))
        return AValue;
    const QRectF A = GetComsAvailablePositionArea();
    const double v = AValue.toDouble();
    double r = v;
    if (APropName == PropX) {
        if (v < A.left())
            r = A.left();
        // In an area from 0 to 800, a component 100 wide asked to go to x = 750 ends at 700. For
        // one 900 wide the result would be -100, which is raised to 0.
        if (v > A.right() - ABounds.width())
            r = std::max(A.right() - ABounds.width(), 0.0);
    } else if (APropName == PropY) {
        if (v < A.top())
            r = A.top();
        if (v > A.bottom() - ABounds.height())
            r = std::max(A.bottom() - ABounds.height(), 0.0);
    } else if (APropName == PropWidth) {
        // Only the far edge limits a size: at left = 700 in an area ending at 800, a width of 200
        // becomes 100.
        if (v + ABounds.left() > A.right())
            r = A.right() - ABounds.left();
    } else if (v + ABounds.top() > A.bottom()) {
        r = A.bottom() - ABounds.top();
    }
    if (r == v)
        return AValue;
    return QVariant(r);
}

// Gives one list of old values per component, in the order of AComList; RecordPropertyUndo relies
// on the matching indexes. An empty result means that no undo step is made.
void TBrimPageWorker::CollectUndoValues(const QList<TBrimComponent *> &AComList, const QString &APropName,
                                        IUndoValue *AUndoValue, std::vector<QList<TUndoKeyValue>> &AResult)
{
    AResult.clear();
    // The list must not be empty. The last component stands for the whole list in the table and
    // colour checks.
    TBrimComponent *last = AComList.last();
    // Old values handed in count only when they come with a property name; otherwise the
    // components are asked.
    const bool fromUndoValue = AUndoValue && !AUndoValue->GetPropName().isEmpty();
    // A table's cell properties act on its selected cells: undo puts the
    // whole table content back instead of replaying the property.
    if (AComList.size() == 1 && last && dynamic_cast<ITable *>(last) && last->HasPublishedProperty(TableContentProp)) {
        AResult.push_back({TUndoKeyValue::Create(TableContentProp, last->GetComponentPropValue(TableContentProp))});
        return;
    }
    if (last) {
        const QMetaProperty p = PublishedProperty(last, APropName);
        // Colours are shown live by their pickers: without the old values
        // handed in there is nothing true to record.
        if (p.isValid() && p.metaType().id() == QMetaType::UInt && !fromUndoValue)
            return;
    }
    static const QStringList fontNames = {QStringLiteral("FontWeightStyle"), QStringLiteral("TextFontFamily"),
                                          QStringLiteral("TextFontStyles")};
    for (int i = 0; i < AComList.size(); ++i) {
        TBrimComponent *c = AComList[i];
        QList<TUndoKeyValue> values;
        if (c) {
            QVariant old;
            // A list of old values shorter than the component list yields an invalid variant for
            // the rest.
            if (fromUndoValue)
                old = i < AUndoValue->GetValues().size() ? AUndoValue->GetValues()[i] : QVariant();
            else
                old = c->GetComponentPropValue(APropName);
            values << TUndoKeyValue::Create(APropName, old);
            QStringList extra;
            // Properties that change along with the edited one are recorded too, or undo would
            // bring back only part of the old look. Turning on IsAutoSize can move and resize the
            // component, so its four bounds go into the same step.
            if (APropName == QStringLiteral("IsAutoSize") || APropName == QStringLiteral("SizeLocked"))
                extra = BoundNames();
            else if (APropName == QStringLiteral("Text") || APropName == QStringLiteral("MultilineText"))
                extra = {QStringLiteral("LinkContent")};
            else if (fontNames.contains(APropName))
                extra = fontNames;
            else if (IsBoundName(APropName))
                extra = BoundNames();
            for (const QString &n : extra)
                values << TUndoKeyValue::Create(n, c->GetComponentPropValue(n));
        }
        // A null component still gets an empty list, which keeps the indexes in step with
        // AComList.
        AResult.push_back(values);
    }
}

// Pairs the old values with what the components hold now. Failures are logged and not passed on,
// so a lost undo step does not make AssignComPropValue roll back a change that succeeded.
void TBrimPageWorker::RecordPropertyUndo(const QList<TBrimComponent *> &AComList,
                                         const std::vector<QList<TUndoKeyValue>> &AOldValues)
{
    if (AOldValues.empty())
        return;
    try {
        auto cmd = std::make_unique<TPropertyCmd>();
        for (int i = 0; i < AComList.size() && i < static_cast<int>(AOldValues.size()); ++i) {
            TBrimComponent *c = AComList[i];
            if (!c)
                continue;
            // The current value is read per property, so limits and side effects of the write are
            // included and redo ends at the same result.
            for (const TUndoKeyValue &kv : AOldValues[i])
                cmd->AddPropValue(c, kv.PropName, kv.Value, c->GetComponentPropValue(kv.PropName),
                                  IsCompressedProp(kv.PropName), false);
        }
        FUndoManager->AddCommand(std::move(cmd));
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TBrimPageWorker.RecordPropertyUndo: ")
                                      + QString::fromUtf8(e.what()));
    }
}

void TBrimPageWorker::ApplyComPropValue(TBrimComponent *ACom, const QString &APropName, TBrimComState *AState,
                                        const QVariant &AValue)
{
    const QMetaProperty p = PublishedProperty(ACom, APropName);
    // The exception ends the assignment for the whole list; AssignComPropValue catches it and
    // restores the components already changed.
    if (!p.isValid())
        throw EBrimError(ACom->TypeID() + QStringLiteral(" has no property ") + APropName);
    // With a state given, the value comes from the state and not from AValue, and the component's
    // own property stays untouched.
    if (AState) {
        try {
            QVariant v = AState->Value();
            // Objects are converted to the component's property object, and enum numbers to their
            // key names. Bool is left out, so a plain true or false is stored as it is.
            if (p.metaType().flags().testFlag(QMetaType::PointerToQObject) && v.canConvert<QObject *>())
                v = ACom->GetPropObjectValue(p, v);
            else if (p.isEnumType() && p.metaType().id() != QMetaType::Bool && v.typeId() == QMetaType::Int)
                v = QString::fromLatin1(p.enumerator().valueToKey(v.toInt()));
            AState->SetValue(v);
        } catch (const std::exception &) {
            // The state keeps the value it had.
        }
        ACom->States().UpdateItem(AState);
        ACom->DispatchEvent(new TBrimComStateChangedMessage(AState));
        return;
    }
    // Taken before the write, as it serves twice: to notice a component that resized itself and to
    // supply the old ratio for locked proportions.
    const QRectF boundsBefore = ACom->BoundsRect();
    ACom->WriteComponentPropValue(APropName, AValue);
    // The write clears the inspector flag on the way out.
    FIsValueFromInspector = true;
    // A text that sizes itself moved or grew: the panel shows where it is now.
    if (!IsBoundName(APropName) && ACom->BoundsRect() != boundsBefore)
        NotifyPropertiesChange(ACom, BoundNames(), true);

    const bool width = APropName.compare(PropWidth, Qt::CaseInsensitive) == 0;
    const bool height = APropName.compare(PropHeight, Qt::CaseInsensitive) == 0;
    // Such a component gets the same number for both sides, so a width of 80 also makes the height
    // 80.
    if ((width || height) && ACom->IsProportionAlways()) {
        const QString other = width ? PropHeight : PropWidth;
        ACom->WriteComponentPropValue(other, AValue);
        FIsValueFromInspector = true;
        if (ACom->HasPublishedProperty(other))
            NotifyPropertiesChange(ACom, {other}, true);
    } else if ((width || height) && GetAppOption()->Worker.IsProportionLocked && ACom->SizeModes().Contains(SmHori)
               && ACom->SizeModes().Contains(SmVert) && boundsBefore.width() > 0 && boundsBefore.height() > 0) {
        // The ratio is the one before the edit, so that the clamped new side
        // decides the other.
        const QString other = width ? PropHeight : PropWidth;
        // With 200 x 100 before and a new width of 300, the height becomes 300 * 100 / 200 = 150.
        // The width is read back from the component because it may differ from the value written.
        const double value = width ? ACom->Width() * boundsBefore.height() / boundsBefore.width()
                                   : ACom->Height() * boundsBefore.width() / boundsBefore.height();
        ACom->WriteComponentPropValue(other, std::round(value));
        FIsValueFromInspector = true;
        if (ACom->HasPublishedProperty(other))
            NotifyPropertiesChange(ACom, {other}, true);
    }
    // The side the component cannot be sized along may have been set by the component itself, so
    // the panel is told to read it again. With only SmHori, that is the height.
    const TDirections modes = ACom->SizeModes();
    const bool hori = modes.Contains(SmHori);
    const bool vert = modes.Contains(SmVert);
    if (hori && !vert) {
        if (ACom->HasPublishedProperty(PropHeight))
            NotifyPropertiesChange(ACom, {PropHeight}, true);
    } else if (vert && !hori) {
        if (ACom->HasPublishedProperty(PropWidth))
            NotifyPropertiesChange(ACom, {PropWidth}, true);
    } else if (!hori && !vert) {
        if (ACom->HasPublishedProperty(PropWidth) && ACom->HasPublishedProperty(PropHeight))
            NotifyPropertiesChange(ACom, {PropWidth, PropHeight}, true);
    }

    // Bounds have their own message; any other property is announced with its name and value.
    if (IsBoundName(APropName))
        ACom->DispatchEvent(new TBrimComBoundsChangeMessage());
    else
        ACom->DispatchEvent(new TBrimComPropertyChangeMessage(APropName, AValue, nullptr, false));
    // The outline's rows show the caption, visibility and lock.
    ACom->NotifyPropertyChange(APropName, AValue);
    // Bold is a weight too: the B button, the weight box and the family box
    // of the panel show what one of them changed in the others.
    static const QStringList fontParts = {QStringLiteral("StylesEnum"), QStringLiteral("FontWeightStyle"),
                                          QStringLiteral("TextFontFamily")};
    if (fontParts.contains(APropName)) {
        QStringList others;
        for (const QString &n : fontParts)
            if (n != APropName && ACom->HasPublishedProperty(n))
                others << n;
        if (!others.isEmpty())
            NotifyPropertiesChange(ACom, others, true);
    }
    // A size set on purpose must no longer follow the default text size.
    if (APropName == QStringLiteral("TextSize"))
        if (auto *text = dynamic_cast<TBrimTextComponent *>(ACom))
            text->SetUseDefaultTextSize(false);
}

// ---------------------------------------------------------------- notifications from the components

void TBrimPageWorker::NotifyPropertiesChange(TBrimComponent *ACom, const QStringList &APropNames, bool AIsForce)
{
    // Nothing is reported without a current page or outside the normal and preview states.
    if (!FCurrentPage || (FWorkerStatus != WsNormal && FWorkerStatus != WsPreview))
        return;
    // Forced calls get through even during an edit from the panel; this is how limited or derived
    // values reach it.
    if (AIsForce || !FIsValueFromInspector) {
        if (FIsPreview)
            return;
        // Without a component the active group is the sender, which stands for the selection as a
        // whole.
        if (OnComPropChange)
            OnComPropChange(ACom ? static_cast<QObject *>(ACom) : static_cast<QObject *>(FActiveGroup), APropNames);
        if (OnContentChanged)
            OnContentChanged(this, CcComProperyChanged);
        return;
    }
    if (!FActiveGroup || FActiveGroup->SelItems().size() != 1)
        return;
    // Here the panel itself caused the change. It needs no value back, but switching auto size or
    // the size lock also decides whether its width and height fields can be edited.
    if (!APropNames.contains(QStringLiteral("IsAutoSize")) && !APropNames.contains(QStringLiteral("SizeLocked")))
        return;
    if (!OnComEnableChangeFromInspector)
        return;
    // Read from the component after the change: SmHori enables the width field and SmVert the
    // height field.
    const TDirections modes = FActiveGroup->SelItems().first()->SizeModes();
    OnComEnableChangeFromInspector(FActiveGroup, PropWidth, modes.Contains(SmHori));
    OnComEnableChangeFromInspector(FActiveGroup, PropHeight, modes.Contains(SmVert));
}

// ---------------------------------------------------------------- font styles

void TBrimPageWorker::SetSelectedTextComponentFontStyle(TFontStyle AFontStyle)
{
    if (!FActiveGroup || FActiveGroup->SelItems().isEmpty())
        return;
    const QList<TBrimComponent *> sel = FActiveGroup->SelItems();
    QMetaProperty p;
    // One component without font styles stops the command for the whole selection, before anything
    // has been changed.
    for (TBrimComponent *c : sel)
        if (!FontStylesOf(c, p))
            return;
    TFontStylesEnum *first = FontStylesOf(sel.first(), p);
    // The first component decides for all. If it is bold, bold is removed everywhere; if it is
    // not, the others become or stay bold, so a mixed selection ends up uniform.
    const bool remove = first->FontStyles().testFlag(AFontStyle);
    const QString name = QStringLiteral("StylesEnum");
    // One undo step for the whole selection, as a click in the panel makes.
    auto cmd = std::make_unique<TPropertyCmd>();
    for (TBrimComponent *c : sel) {
        // Read before SetFontStyles, which changes the component's own styles object in place.
        const QVariant before = c->GetComponentPropValue(name);
        TFontStylesEnum *styles = FontStylesOf(c, p);
        TFontStyles value = styles->FontStyles();
        value.setFlag(AFontStyle, !remove);
        styles->SetFontStyles(value);
        p.write(c, QVariant::fromValue(styles));
        cmd->AddPropValue(c, name, before, c->GetComponentPropValue(name), false, true);
        c->DispatchEvent(new TBrimComPropertyChangeMessage(name, QVariant(), nullptr, false));
        c->Repaint();
    }
    // The command is moved into the undo manager, so cmd must not be used after this block.
    if (cmd->IsValid() && FUndoManager) {
        try {
            FUndoManager->AddCommand(std::move(cmd));
        } catch (const std::exception &) {
            // The style stays; only its undo step is lost.
        }
    }
    // An auto-size text grows or shrinks with the style: the frame and the
    // panel's size fields follow, as do its style buttons, its weight box and
    // the page's save state.
    RefreshSelFrame();
    NotifyPropertiesChange(nullptr,
                           {name, QStringLiteral("FontWeightStyle"), QStringLiteral("Width"), QStringLiteral("Height")},
                           true);
}

// ---------------------------------------------------------------- format painter

void TBrimPageWorker::SetCurrentSourceStyleCom(TBrimComponent *ACom)
{
    // Choosing the same source again must not connect a second handler.
    if (FCurrentSourceStyleCom == ACom)
        return;
    // The former source no longer matters, so its destruction need not be followed.
    if (FCurrentSourceStyleCom)
        disconnect(FCurrentSourceStyleCom, &QObject::destroyed, this, nullptr);
    FCurrentSourceStyleCom = ACom;
    // A freed source is forgotten, never used.
    if (ACom)
        connect(ACom, &QObject::destroyed, this, [this, ACom] {
            // The captured pointer is only compared, not dereferenced, as the component is already
            // being destroyed. A source chosen in the meantime is kept.
            if (FCurrentSourceStyleCom == ACom)
                FCurrentSourceStyleCom = nullptr;
        });
}

void TBrimPageWorker::StartCopyStyle()
{
    // With no selection or several components selected, the earlier source remains in force.
    if (FActiveGroup && FActiveGroup->SelItems().size() == 1)
        SetCurrentSourceStyleCom(FActiveGroup->SelItems().first());
}

void TBrimPageWorker::PasteComStyleFromCurrent()
{
    // Without a chosen source, or after it was freed, the pointer is null and CopyComStyle returns
    // at once.
    if (FActiveGroup)
        CopyComStyle(FCurrentSourceStyleCom, FActiveGroup->SelItems(), true);
}

void TBrimPageWorker::CopyComStyle(TBrimComponent *ASourceCom, const QList<TBrimComponent *> &ADestComList,
                                   bool AIsNotifyPropertiesChange)
{
    if (!ASourceCom || !ASourceCom->metaObject() || ADestComList.isEmpty())
        return;
    QList<TBrimComponent *> targets;
    for (TBrimComponent *c : ADestComList)
        if (c && c != FCurrentSourceStyleCom)
            targets << c;
    if (targets.isEmpty())
        return;
    QStringList names;
    const TStyleCopyFilter &filter = StyleCopyFilter();
    // Without a registered filter no names are collected, so no style value is written.
    if (filter)
        for (const QString &n : ASourceCom->PublishedPropertyNames())
            if (filter(n))
                names << n;
    // Sorting gives the writes a fixed order, whatever order the component lists its properties
    // in. That matters where one property changes another.
    names.sort(Qt::CaseSensitive);
    auto cmd = std::make_unique<TPropertyCmd>();
    cmd->SetIsAutoSelected(false);
    static const QStringList again = {QStringLiteral("Radius"), QStringLiteral("FontWeightStyle")};
    for (TBrimComponent *target : targets) {
        const QRectF boundsBefore = target->BoundsRect();
        QList<TUndoKeyValue> writes;
        // Old values are read for all names before the first write. Otherwise a property already
        // altered by another one would be recorded with the altered value.
        for (const QString &n : names) {
            // Source and target may be of different kinds; what the target does not publish is
            // passed over.
            if (!target->HasPublishedProperty(n))
                continue;
            const QVariant value = ASourceCom->GetComponentPropValue(n);
            cmd->AddPropValue(target, n, target->GetComponentPropValue(n), value, false, true);
            writes << TUndoKeyValue::Create(n, value);
        }
        for (const TUndoKeyValue &kv : writes)
            target->SetComponentPropValue(kv.PropName, kv.Value);
        // Other style properties may have changed these two on the way.
        for (const TUndoKeyValue &kv : writes)
            if (again.contains(kv.PropName))
                target->SetComponentPropValue(kv.PropName, kv.Value);
        // A target that sizes itself to its text may have moved and grown on
        // the way: the step records that too, after the style, so that undo
        // and redo end where the paint left it and where it was before.
        const QRectF boundsAfter = target->BoundsRect();
        const auto bound = [&](const char *AName, qreal AOld, qreal ANew) {
            cmd->AddPropValue(target, QLatin1String(AName), QVariant::fromValue(float(AOld)),
                              QVariant::fromValue(float(ANew)), false, true);
        };
        bound("X", boundsBefore.x(), boundsAfter.x());
        bound("Y", boundsBefore.y(), boundsAfter.y());
        bound("Width", boundsBefore.width(), boundsAfter.width());
        bound("Height", boundsBefore.height(), boundsAfter.height());
        target->Repaint();
        if (AIsNotifyPropertiesChange)
            UpdateSelection(true);
    }
    try {
        // One step covers all targets. If it cannot be added, the copied style stays and only the
        // undo is missing.
        FUndoManager->AddCommand(std::move(cmd));
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TBrimPageWorker.CopyComStyle: ") + QString::fromUtf8(e.what()));
    }
    MarkCurrentPageChanged();
}

// ---------------------------------------------------------------- restoring after trying out

void TBrimPageWorker::RestoreComsPropsForInteraction(TBrimGroup *AGroup)
{
    // The walk goes through the group with ForEachComDeep, so nested components are restored as
    // well, each by its own method.
    ForEachComDeep(AGroup, [](TBrimComponent *c) { c->RestorePropsForInteraction(); });
}

void TBrimPageWorker::RestoreComsState(TBrimGroup *AGroup)
{
    ForEachComDeep(AGroup, [](TBrimComponent *c) { c->RestoreAllStates(); });
}

// ---------------------------------------------------------------- icon assets

void TBrimPageWorker::SetComsIconAsset(TBrimBaseIconAsset *AAsset, const QList<TBrimComponent *> &ASelComList)
{
    if (!AAsset)
        return;
    auto takes = [](TBrimComponent *c) { return c && dynamic_cast<IComIconAsset *>(c); };
    // One component that takes icons is enough to go on. Without any, no undo step is made and the
    // page is not marked as changed.
    if (std::none_of(ASelComList.begin(), ASelComList.end(), takes))
        return;
    auto cmd = std::make_unique<TPropertyCmd>();
    const QString svgData = QStringLiteral("SvgData");
    if (auto *icon = dynamic_cast<TBrimIconAsset *>(AAsset)) {
        const QString iconData = QStringLiteral("IconData");
        // The adapter lives on the stack until the end of this branch, so a component has to take
        // what it needs from it during the call.
        TIconAssetAdapter adapter(icon);
        for (TBrimComponent *c : ASelComList) {
            if (!c)
                continue;
            const QVariant oldIcon = c->GetComponentPropValue(iconData);
            const QVariant oldSvg = c->GetComponentPropValue(svgData);
            // A component that takes no icon is passed over here, yet its values are still added
            // below, with old and new read around no change.
            if (auto *target = dynamic_cast<IComIconAsset *>(c))
                target->SetIconData(&adapter);
            // Both properties are recorded, as setting an icon of one kind can affect the data of
            // the other.
            cmd->AddPropValue(c, svgData, oldSvg, c->GetComponentPropValue(svgData), false, false);
            cmd->AddPropValue(c, iconData, oldIcon, c->GetComponentPropValue(iconData), false, false);
            c->Repaint();
        }
    } else if (auto *svg = dynamic_cast<TBrimSvgAsset *>(AAsset)) {
        const QString iconAsset = QStringLiteral("IconAsset");
        TSvgAssetAdapter adapter(svg);
        static const QStringList oldClasses = {QStringLiteral("TBrimIconLabel"), QStringLiteral("TBrimIconButton"),
                                               QStringLiteral("TBrimAlarmIcon")};
        for (TBrimComponent *c : ASelComList) {
            if (!c)
                continue;
            const QVariant oldAsset = c->GetComponentPropValue(iconAsset);
            const QVariant oldSvg = c->GetComponentPropValue(svgData);
            // The exact class name decides, so a subclass under another name does not count as
            // old.
            const bool old = oldClasses.contains(QString::fromLatin1(c->metaObject()->className()));
            if (old) {
                const QString text = MessageStrs[msgOldVersionIcon] + QStringLiteral("\n\n")
                                     + QString(MessageStrs[msgReplaceOldVersionIcon])
                                           .replace(QStringLiteral("%s"), c->DisplayName());
                // Components of the old classes keep their icon; the user is told by name which
                // one is to be replaced. A registered procedure takes the place of the dialog.
                if (AlertProc())
                    AlertProc()(text);
                else
                    TAlert::Ok(text);
            } else if (auto *target = dynamic_cast<IComIconAsset *>(c)) {
                target->SetSvgData(&adapter);
            }
            cmd->AddPropValue(c, svgData, oldSvg, c->GetComponentPropValue(svgData), false, false);
            cmd->AddPropValue(c, iconAsset, oldAsset, c->GetComponentPropValue(iconAsset), false, false);
            c->Repaint();
        }
    } else {
        // An asset of neither kind leaves before the undo step, so nothing is recorded, marked or
        // added to the recent ones.
        return;
    }
    try {
        FUndoManager->AddCommand(std::move(cmd));
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TBrimPageWorker.SetComsIconAsset: ")
                                      + QString::fromUtf8(e.what()));
    }
    MarkCurrentPageChanged();
    AAsset->AddRecent();
    FocusSelFrameIfVisible();
}
