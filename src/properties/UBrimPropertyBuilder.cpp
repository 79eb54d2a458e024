/*
 * Turns the selected components into editable property rows and turns edits in those rows back
 * into change notifications. BuildComPropjects picks the properties and makes a row object for
 * each, CreatePropControl makes the editor that the property map names, and
 * AssignValueToPropControl loads the value of the last selected component and installs the
 * handlers. An edit ends in DoPropChange, which stores the value in the row object and its state
 * and raises OnPropertyValueChange; the component's property is not written here.
 * FIsAssginValueDoing mutes handlers during loading, and FChangesRunning keeps row objects alive
 * when a running change rebuilds the rows. SetCurrentComList has to come before building and
 * loading, because both read FComList.
 */
#include "properties/UBrimPropertyBuilder.h"

#include "components/basic/UBrimComGraphics.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComStates.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "dialogs/UAlert.h"
#include "dialogs/UDialogForm.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxNumbers.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "properties/UBrimControls.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropDescriptions.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorsManager.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikFonts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <limits>

// Asks for a text in a dialog. It is held in a std::function so that another way of asking can be
// put in its place. A replacement has to keep the contract the long text editor relies on: return
// false and leave AText alone when the user cancels.
std::function<bool(const QString &, QString &, bool)> TPropertyValueBuidler::InputTextHook =
    [](const QString &ATitle, QString &AText, bool AIsMultiLine) {
        const QString text = TAlert::InputText(AIsMultiLine, AText, QString(), ATitle);
        // ModalResult is shared by the dialogs, so it must be read right after the call, before
        // another dialog can change it.
        if (TAlert::ModalResult != mrOk)
            return false;
        AText = text;
        return true;
    };

namespace {

// ACom must not be null. A class without the property yields an invalid QMetaProperty, which
// BuildComPropjects uses to drop names that part of a mixed selection lacks.
QMetaProperty FindProperty(const QObject *ACom, const QString &AName)
{
    return FindComProperty(ACom->metaObject(), AName);
}

// A font's style name ("Bold Italic", "Normal") in the interface language:
// the usual weight and slant words are translated, any other word stays.
QString FontWeightStyleText(const QString &AStyle)
{
    static const std::pair<const char *, TBrimMessageID> words[] = {
        {"Thin", msgFontStyleThin},         {"ExtraLight", msgFontStyleExtraLight}, {"Light", msgFontStyleLight},
        {"Normal", msgFontStyleNormal},     {"Regular", msgFontStyleRegular},       {"Medium", msgFontStyleMedium},
        {"DemiBold", msgFontStyleDemiBold}, {"SemiBold", msgFontStyleSemiBold},     {"Bold", msgFontStyleBold},
        {"ExtraBold", msgFontStyleExtraBold}, {"Black", msgFontStyleBlack},         {"Italic", msgFontStyleItalic},
        {"Oblique", msgFontStyleOblique}};
    // Skipping empty parts also evens out the spacing: a style with two blanks between its words
    // comes back with one.
    QStringList parts = AStyle.split(u' ', Qt::SkipEmptyParts);
    // Whole words are compared, so "SemiBold" is not taken for "Bold", and "SemiBold Italic" is
    // translated as two separate words. A word whose message text is empty keeps its original
    // form.
    for (QString &part : parts)
        for (const auto &[word, id] : words)
            if (part.compare(QLatin1String(word), Qt::CaseInsensitive) == 0 && !MessageStrs[id].isEmpty())
                part = MessageStrs[id];
    // A style that is empty or only blanks leaves no parts and is returned unchanged.
    return parts.isEmpty() ? AStyle : parts.join(u' ');
}

// The caption for a button whose text is edited in a dialog. Empty text becomes "..." so that
// there is still something to see and click. For "ab\r\ncd" the first break is at 2, which gives
// "ab".
QString TextFirstLine(const QString &AText)
{
    if (AText.isEmpty())
        return QStringLiteral("...");
    const qsizetype br = AText.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return br < 0 ? AText : AText.left(br);
}

// Writes into the inner line edit rather than through the spin box's own value, because a number
// cannot express "nothing". ValidateBoundValue uses it to blank the box when the selected
// components differ.
void SetSpinText(TVxSpinBox *ASpin, const QString &AText)
{
    if (auto *edit = ASpin->findChild<QLineEdit *>())
        edit->setText(AText);
}

// Turns an enumeration value into its position in declaration order, the number the combo items
// carry. With the values 1, 2 and 4, the value 4 gives 2. When two keys share a value the first
// one answers, and a value without a key gives -1.
int OrdinalOf(const QMetaEnum &AType, int AValue)
{
    for (int i = 0; i < AType.keyCount(); ++i)
        if (AType.value(i) == AValue)
            return i;
    return -1;
}

} // namespace

// ---------------------------------------------------------------- life

TPropertyValueBuidler::TPropertyValueBuidler()
{
    // BuildComPropjects tests this list for single-class and mixed selections alike, so a name in
    // it gets no row even when the include list asks for it. The comparison respects case.
    FExcludeDefaultPropsList = {QStringLiteral("Name"),         QStringLiteral("StyleName"),
                                QStringLiteral("Tag"),          QStringLiteral("Touch"),
                                QStringLiteral("Position"),     QStringLiteral("Items"),
                                QStringLiteral("RotateAngle"),  QStringLiteral("RotationCenter"),
                                QStringLiteral("ScaleX"),       QStringLiteral("ScaleY"),
                                QStringLiteral("Hint"),         QStringLiteral("IconAsset"),
                                QStringLiteral("PointListContent"), QStringLiteral("CoordinateContent"),
                                QStringLiteral("LinkContent"),  QStringLiteral("URL"),
                                QStringLiteral("HiddenEnumList"), QStringLiteral("Visible"),
                                QStringLiteral("SvgData"),      QStringLiteral("IconData")};
}

TPropertyValueBuidler::~TPropertyValueBuidler()
{
    // The order matters: while a change is running, the clearing moves the row objects into the
    // dropped list, which the next line then frees.
    ClearPropObjects();
    qDeleteAll(FDroppedPropObjects);
}

// Empties the row list, but postpones the deletion while a change is running. DoPropChange is then
// still on the stack with one of these objects, and the listener it called may be the one clearing
// the rows.
void TPropertyValueBuidler::ClearPropObjects()
{
    if (FChangesRunning > 0)
        FDroppedPropObjects += FPropObjects;
    else
        qDeleteAll(FPropObjects);
    FPropObjects.clear();
}

// Closes one increment of FChangesRunning. Changes can nest: going from 2 to 1 frees nothing, and
// only the outermost change, going from 1 to 0, deletes the rows dropped in the meantime.
void TPropertyValueBuidler::EndChange()
{
    if (--FChangesRunning == 0) {
        qDeleteAll(FDroppedPropObjects);
        FDroppedPropObjects.clear();
    }
}

// Leaves the existing rows as they are. The order of the list matters, because the last component
// is the reference whose class and values the rows show.
void TPropertyValueBuidler::SetCurrentComList(const TBrimComList &AComList)
{
    FComList = AComList;
}

QList<QMetaProperty> TPropertyValueBuidler::PublishedProperties(const QObject *ACom)
{
    return PublishedComProperties(ACom->metaObject());
}

// The enumeration behind a property that is published as text. For a name other than LinkEvent the
// returned QMetaEnum is invalid.
QMetaEnum TPropertyValueBuidler::StringEnumType(const QString &APropName)
{
    if (APropName == QLatin1String("LinkEvent"))
        return QMetaEnum::fromType<UBrimInteractiveTypes::TPageLinkEventType>();
    return {};
}

// ---------------------------------------------------------------- choosing

void TPropertyValueBuidler::BuildComPropjects()
{
    // An empty selection is a caller's error here, since the rows are modelled on the last
    // component. New rows are appended to FPropObjects, so the rows of an earlier selection have
    // to be cleared before this call.
    if (FComList.isEmpty())
        throw EBrimError(QStringLiteral("Com list count is zero."));
    TBrimComponent *last = FComList.last();
    bool sameClass = true;
    // Comparing neighbours is enough, because equality carries along the list. A single component
    // skips the loop and counts as one class. The names must match exactly, so a class and its
    // subclass count as different.
    for (int i = 0; i + 1 < FComList.size(); ++i)
        sameClass = sameClass &&
                    qstrcmp(FComList[i]->metaObject()->className(), FComList[i + 1]->metaObject()->className()) == 0;

    // With one class its own published properties are the starting point, so a property that
    // passes the filter but has no map entry makes AddPropObject throw.
    if (sameClass)
    {
        const bool isLineLike = last->inherits("TBrimArrowBase") || last->inherits("TBrimLine");
        for (const QMetaProperty &p : PublishedProperties(last))
        {
            const QString name = QLatin1String(p.name());
            // A name must pass these tests together: not excluded by default, in the include list
            // if there is one, not in the caller's exclude list, and not starting with an
            // underscore. Lines and arrows additionally lose SizeLocked.
            if (FExcludeDefaultPropsList.contains(name) ||
                (!FIncludeOnlyPropsList.isEmpty() && !FIncludeOnlyPropsList.contains(name)) ||
                FExCludePropsList.contains(name) || name.startsWith(QLatin1Char('_')) ||
                (name == QLatin1String("SizeLocked") && isLineLike))
                continue;
            AddPropObject(last, name);
        }
    }
    else
    {
        // For different classes the search runs the other way round: it starts from the include
        // list, or from the whole map without one, and strikes out names until only those that the
        // selected components have in common remain.
        QStringList candidates;
        if (!FIncludeOnlyPropsList.isEmpty())
            candidates = FIncludeOnlyPropsList;
        else
            for (const TPropMapEntry *e : TPropMap::GetItems())
                candidates.append(e->Name);
        // Going backwards keeps the index valid, because removing an entry shifts only entries
        // that were already visited.
        for (TBrimComponent *com : FComList)
            for (qsizetype i = candidates.size() - 1; i >= 0; --i)
            {
                const QString &name = candidates[i];
                if (!FindProperty(com, name).isValid() || FExCludePropsList.contains(name) ||
                    FExcludeDefaultPropsList.contains(name))
                    candidates.removeAt(i);
            }
        // The lookup may match without regard to case, so the row takes the spelling of the last
        // component's class instead of the candidate's.
        for (const QString &name : candidates)
            AddPropObject(last, QLatin1String(FindProperty(last, name).name()));
    }
    // Rows follow the order of the property map. Entry() is set for these objects because
    // AddPropObject refuses names without one, and the stable sort keeps rows of equal index in
    // the order they were added.
    std::stable_sort(FPropObjects.begin(), FPropObjects.end(), [](const TBrimPropObject *a, const TBrimPropObject *b) {
        return a->Entry()->Index < b->Entry()->Index;
    });
}

// Makes the row object and adds it to FPropObjects, which owns it; the returned pointer is for use
// only. The map entry is checked before the allocation, so the exception leaves nothing behind.
TBrimPropObject *TPropertyValueBuidler::AddPropObject(TBrimComponent *ACom, const QString &APropName)
{
    TPropMapEntry *entry = TPropMap::GetItem(APropName);
    if (!entry)
        throw EBrimError(QStringLiteral("Property name '%1' not found, please check the TPropMap.").arg(APropName));
    auto *obj = new TBrimPropObject(APropName);
    obj->SetEntry(entry);
    // On mobile and pad pages part of the link events is withheld from the list. FillEnumCombo
    // compares the hidden ids with positions in the enumeration, not with its values, so
    // reordering the enumeration would hide other entries.
    if (APropName == QLatin1String("LinkEvent") && ACom && ACom->PageLayer())
    {
        const TBrimPlatform platform = ACom->PageLayer()->GetPageDocumentPlatform();
        if (platform == MtMobile || platform == MtPad)
            obj->SetPropHiddenEnumEntry({QStringLiteral("LinkEvent"), QStringLiteral("2,1")});
    }
    FPropObjects.append(obj);
    return obj;
}

// Compares TypeID, not the class name that BuildComPropjects goes by. For a mixed selection the
// result is false, yet ASameTypeID still holds the last component's type, so callers must go by
// the return value. It is empty only for an empty selection or an empty type.
bool TPropertyValueBuidler::IsSelSameTypeCom(QString &ASameTypeID) const
{
    ASameTypeID.clear();
    if (FComList.isEmpty())
        return false;
    ASameTypeID = FComList.last()->TypeID();
    for (const TBrimComponent *com : FComList)
        if (com->TypeID() != ASameTypeID)
            return false;
    return true;
}

// The way from an editor back to its row, used by the handlers when they fire. Null means that the
// editor no longer belongs to a current row, and the handlers then drop the edit.
TBrimPropObject *TPropertyValueBuidler::GetPropObjectFromControl(QWidget *AControl) const
{
    for (TBrimPropObject *obj : FPropObjects)
        if (obj->PropControl() == AControl)
            return obj;
    return nullptr;
}

// Matches exactly, so the name has to be spelled as the component class spells it, which may
// differ from the map.
TBrimPropObject *TPropertyValueBuidler::FindPropObject(const QString &APropname) const
{
    for (TBrimPropObject *obj : FPropObjects)
        if (obj->PropName() == APropname)
            return obj;
    return nullptr;
}

// ---------------------------------------------------------------- editors

QWidget *TPropertyValueBuidler::CreatePropControl(TPropLayout *APropLayout, const QString &APropName)
{
    // The map decides on the editor by class name, compared without regard to case.
    // AssignValueToPropControl later checks that the created widget fits the property's kind.
    const QString cls = TPropMap::FindPropControlClassName(APropName);
    auto is = [&cls](const char *AName) { return cls.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0; };
    QWidget *ctl = nullptr;
    bool client = true;
    if (is("TButton"))
        ctl = new TTextLineButton(APropLayout);
    else if (is("TEdit"))
    {
        auto *edit = new QLineEdit(APropLayout);
        // The limit for ExternalURL is 32767 * 1024 = 33553408 characters, which leaves room for
        // very long addresses; other single-line texts stop at 256.
        edit->setMaxLength(APropName == QLatin1String("ExternalURL") ? 32767 * 1024 : 256);
        ctl = edit;
    }
    else if (is("TCheckBox"))
    {
        auto *box = new QCheckBox(APropLayout);
        box->setFixedWidth(16);
        box->setChecked(false);
        ctl = box;
        client = false;
    }
    else if (is("TVxComboBox"))
        ctl = new TVxComboBox(APropLayout);
    else if (is("TVxComboColorBox"))
    {
        auto *box = new TVxComboColorBox(APropLayout);
        box->SetShowPicker(true);
        box->SetShowRecentColors(true);
        box->SetShowFavoriteolors(true);
        box->SetShowArrow(false);
        box->SetIsUseGradient(false);
        box->setFixedSize(44, 22);
        ctl = box;
        client = false;
    }
    else if (is("TVxSpinBox"))
    {
        auto *spin = new TVxSpinBox(APropLayout);
        spin->setDecimals(0);
        // Without this, typing 120 would report 1, 12 and 120 as three separate changes. With
        // tracking off, the value is reported once the input is finished.
        spin->setKeyboardTracking(false);
        // A wide starting range. Loading narrows it for properties with bounds of their own and
        // for position and size; other numbers keep it.
        spin->setRange(-9999999, 9999999);
        if (auto *edit = spin->findChild<QLineEdit *>())
            edit->setMaxLength(7);
        ctl = spin;
    }
    else if (is("TSetPropPanel"))
        ctl = new TSetPropPanel(APropLayout);
    else if (is("TNumberComboEdit"))
    {
        // The sizes and limits below suit text sizes only, so another property mapped to this
        // editor gets none and nothing is added to the layout.
        if (APropName != QLatin1String("TextSize"))
            return nullptr;
        auto *combo = new TNumberComboEdit(APropLayout);
        combo->SetItemsText(QStringLiteral("8,9,10,11,12,13,14,16,18,20,24,28,32,40,60,72"));
        // One more than the number of sizes, so that the list opens without scrolling: 16 sizes
        // give 17.
        combo->setMaxVisibleItems(combo->count() + 1);
        combo->SetNumberType(TNumValueType::Integer);
        combo->SetMinValue(8);
        combo->SetMaxValue(300);
        ctl = combo;
    }
    else if (is("TFontSelector"))
    {
        auto *font = new TFontSelector(APropLayout);
        // The installed families as the font manager knows them, in its order.
        if (GetFontManager()->AvailableFamilies().isEmpty())
            GetFontManager()->Load();
        // The built-in icon fonts hold symbols instead of letters and are therefore not offered
        // for text.
        for (const QString &family : GetFontManager()->AvailableFamilies())
            if (!IsBuiltInIconFont(family))
                font->Data().append(family);
        ctl = font;
    }
    else if (is("TIconEnumGroup"))
    {
        auto *group = new TIconEnumGroup(APropLayout);
        group->ButtonSize = 20;
        group->HoriGap = 0;
        group->ButtonBitmapSize = 16;
        group->resize(400, 20);
        group->setMinimumWidth(400);
        // Its own height, so that the row centres it instead of cutting it.
        group->setFixedHeight(20);
        ctl = group;
        client = false;
    }
    else if (is("TRectangleBorderModeSelector"))
    {
        ctl = new TRectangleBorderModeSelector(APropLayout);
        client = false;
    }
    // An editor class without a branch above ends here. The layout is untouched, and the caller
    // has to cope with the null.
    if (!ctl)
        return nullptr;
    APropLayout->AddEditor(ctl, client);
    return ctl;
}

void TPropertyValueBuidler::Track(QWidget *AControl, QMetaObject::Connection AConnection)
{
    if (!FConnections.contains(AControl))
        connect(AControl, &QObject::destroyed, this, [this, AControl] {
            // By now the editor is being destroyed, so the pointer serves only as a key and must
            // not be dereferenced.
            FConnections.remove(AControl);
            FIconProxies.erase(AControl);
        });
    FConnections[AControl].append(AConnection);
}

// Must run before new handlers are connected, because a reused editor would otherwise report one
// edit twice. It covers signal connections only; callbacks such as OnChange are replaced by the
// assignment of the next load.
void TPropertyValueBuidler::DetachHandlers(QWidget *AControl)
{
    for (const QMetaObject::Connection &c : FConnections.take(AControl))
        QObject::disconnect(c);
}

// Always throws. Callers depend on that: they use the pointer they have just tested without a
// further check.
void TPropertyValueBuidler::RaiseMismatch(TBrimComponent *ACom, const QString &APropName, QWidget *AControl)
{
    // A defect of the map or of a component class, never of user input.
    throw EBrimError(QStringLiteral("Property type and control do not match！\n\nCom classname: %1\nPropname: "
                                    "%2\nLControl classname: %3")
                         .arg(QLatin1String(ACom->metaObject()->className()), APropName,
                              QLatin1String(AControl->metaObject()->className())));
}

// ACurrent and the data of the items are positions in the enumeration, not its values. The
// position has to travel with the item, because hidden entries make the combo index differ from
// it.
void TPropertyValueBuidler::FillEnumCombo(QWidget *AControl, TBrimPropObject *AObj, const QMetaEnum &AType,
                                          int ACurrent)
{
    auto *combo = static_cast<TVxComboBox *>(AControl);
    combo->clear();
    const bool hide = AObj->PropHiddenEnumRecord().PropName == AObj->PropName();
    QString currentText;
    // A component with two buttons names the selection values by its own
    // button texts.
    auto *buttons = QLatin1String(AType.name()) == QLatin1String("TBrimYesAndNo") && !FComList.isEmpty()
                        ? dynamic_cast<IAlertButtonSelection *>(FComList.last())
                        : nullptr;
    for (int i = 0; i < AType.keyCount(); ++i)
    {
        const QString text = buttons ? buttons->GetButtonSelectionText(static_cast<TBrimYesAndNo>(AType.value(i)))
                                     : EnumStrManager().GetEnumNameStr(AType, AType.value(i));
        // Noted before the hidden test on purpose. If the component holds a hidden entry, its text
        // is not found below and the combo shows no selection, instead of suggesting another
        // value.
        if (i == ACurrent)
            currentText = text;
        if (hide && AObj->PropHiddenEnumRecord().Ids.contains(i))
            continue;
        combo->addItem(text, i);
    }
    // The text is looked up because ACurrent is not a combo index: with positions 1 and 2 of four
    // hidden, position 3 sits at index 1.
    combo->setCurrentIndex(combo->findText(currentText));
    if (AObj->PropName() == QLatin1String("AniType_Mobile"))
        combo->setMaxVisibleItems(qMax(1, combo->count()));
    combo->setMinimumWidth(0);
    // The popup may be wider than the box: a combo 90 wide still opens a list of 140, one 200 wide
    // a list of 200.
    combo->view()->setMinimumWidth(qMax(140, combo->width()));
}

// Loads one row: finds out what the property is, reads its value, binds editor and row object to
// each other and installs the handlers for that kind. It can be called again for the same editor
// with another row object, since the earlier handlers are removed or replaced.
void TPropertyValueBuidler::AssignValueToPropControl(QWidget *APropControl, TBrimPropObject *APropObject)
{
    FIsAssginValueDoing = true;
    // The guard resets the flag on the exceptions thrown below as well; a flag left set would mute
    // the editors' handlers.
    const auto done = qScopeGuard([this] { FIsAssginValueDoing = false; });
    if (FComList.isEmpty() || !APropControl)
        return;
    TBrimComponent *ref = FComList.last();
    const QString name = APropObject->PropName();
    // What the row edits, decided from the published type (checked against
    // the map for every component class at start-up).
    const TPropDescription desc = TPropDescription::Of(ref, name);
    if (!desc.IsValid())
        RaiseMismatch(ref, name, APropControl);

    QVariant value;
    // A value held by the row's state takes precedence over the component's. Icon objects are left
    // out because their editor shows the component's own object directly.
    if (APropObject->State() && !APropObject->State()->Value().isNull() && desc.Kind != TPropValueKind::IconObject)
        value = desc.ToValueType(APropObject->State()->Value());
    // Reached without a state value, and also when the state's value cannot be converted to the
    // property's kind.
    if (!value.isValid())
        value = desc.Read(ref);

    // Whether the row may be edited is decided when the selection loads and
    // by the component itself; putting a new value in leaves that alone.
    APropControl->setVisible(true);
    // Handlers find their row through this link, so without it an edit would find no row and be
    // lost.
    APropObject->SetPropControl(APropControl);
    if (auto *row = qobject_cast<TPropLayout *>(APropControl->parentWidget()))
        row->PropObject = APropObject;
    // Done before the editor is filled, so handlers of the previous load are neither triggered by
    // the filling nor left next to the new ones.
    DetachHandlers(APropControl);

    // Handlers look their descriptor up again: the row may show another
    // selection by the time the editor fires.
    auto objOf = [this](QWidget *w) { return GetPropObjectFromControl(w); };
    // Casts the editor to the type the kind needs. The argument is never used; its null pointer
    // only tells the compiler which T is meant. The result is not null, since a wrong editor
    // raises the mismatch.
    auto editor = [&]<class T>(T *) {
        auto *control = qobject_cast<T *>(APropControl);
        if (!control)
            RaiseMismatch(ref, name, APropControl);
        return control;
    };

    // Apart from None, each case shows the value, stores it in the row object and installs a
    // handler that leads to DoPropChange. The handlers capture what they need by value, because
    // the locals are gone when they run.
    switch (desc.Kind)
    {
    case TPropValueKind::Boolean:
    {
        auto *box = editor((QCheckBox *)nullptr);
        box->setChecked(value.toBool());
        APropObject->SetValue(value.toBool());
        Track(box, connect(box, &QCheckBox::toggled, this, [this, box, objOf](bool on) {
                  if (FIsAssginValueDoing)
                      return;
                  if (TBrimPropObject *obj = objOf(box))
                      DoPropChange(obj, on, nullptr);
              }));
        return;
    }
    case TPropValueKind::Enumeration:
    case TPropValueKind::TextEnumeration:
    {
        auto *combo = editor((TVxComboBox *)nullptr);
        const QMetaEnum enumType = desc.Enum;
        const bool byName = desc.Kind == TPropValueKind::TextEnumeration;
        // A text enumeration takes one step more: its name is first turned into the value, then
        // the value into the position.
        const int ordinal = OrdinalOf(enumType, byName ? EnumValueOfName(enumType, value.toString()) : value.toInt());
        FillEnumCombo(combo, APropObject, enumType, ordinal);
        APropObject->SetValue(ordinal);
        Track(combo, connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, objOf, enumType, byName](int i) {
                  // A negative index is reported when the combo is cleared or has no selection; it
                  // is no choice of the user.
                  if (FIsAssginValueDoing || i < 0)
                      return;
                  TBrimPropObject *obj = objOf(combo);
                  if (!obj)
                      return;
                  // Goes from combo index to position to value, so hidden entries do not shift the
                  // result: index 1 carrying position 3 yields the value of the fourth key.
                  // Properties published as text get the key name instead.
                  const int v = enumType.value(combo->itemData(i).toInt());
                  DoPropChange(obj, byName ? QVariant(QLatin1String(enumType.valueToKey(v))) : QVariant(v), nullptr);
              }));
        return;
    }
    case TPropValueKind::IconEnumeration:
    {
        // Published by value: a stand-in icon object carries the choice.
        auto *group = editor((TIconEnumGroup *)nullptr);
        TBrimIconEnum *proxy = MakeIconStandIn(desc.Enum);
        FIconProxies[group].reset(proxy);
        Track(group, QMetaObject::Connection());
        // Starts behind QObject's own properties and writes the value into the first enumeration
        // property it meets.
        for (int i = QObject::staticMetaObject.propertyCount(); i < proxy->metaObject()->propertyCount(); ++i)
            if (proxy->metaObject()->property(i).isEnumType())
            {
                proxy->metaObject()->property(i).write(proxy, value.toInt());
                break;
            }
        group->SetIconEnum(proxy);
        APropObject->SetValue(value.toInt());
        const QMetaEnum enumType = desc.Enum;
        group->OnChange = [this, group, objOf, enumType](QObject *) {
            if (FIsAssginValueDoing)
                return;
            if (TBrimPropObject *obj = objOf(group))
                if (group->SelectedOrdinal() >= 0)
                    DoPropChange(obj, enumType.value(group->SelectedOrdinal()), nullptr);
        };
        return;
    }
    case TPropValueKind::IconObject:
    {
        auto *group = editor((TIconEnumGroup *)nullptr);
        auto *iconEnum = qobject_cast<TBrimIconEnum *>(desc.Prop.read(ref).value<QObject *>());
        if (!iconEnum)
            RaiseMismatch(ref, name, APropControl);
        // The group only reads the component's object; the choice travels as
        // the enumeration value or the set's bits, like any other value.
        group->SetIconEnum(iconEnum);
        APropObject->SetValue(value.toInt());
        // The description is captured by value, since the handler needs it later to read the old
        // values.
        group->OnChange = [this, group, objOf, desc](QObject *) {
            if (FIsAssginValueDoing)
                return;
            TBrimPropObject *obj = objOf(group);
            if (!obj)
                return;
            int next = 0;
            // A set with the members at bits 0 and 2 checked travels as 5, and one with nothing
            // checked as 0, which is a valid choice. For a single enumeration, no selection means
            // there is nothing to report.
            if (group->DataTypeKind() == tkSet)
                next = int(SetTextToValue(group->SetType(), group->CheckedSetText()));
            else if (group->SelectedOrdinal() >= 0)
                next = group->DataPropInfo().enumerator().value(group->SelectedOrdinal());
            else
                return;
            // The old values are collected before the change is raised, one per selected component
            // in list order. Read afterwards, they could already be the new ones.
            auto undo = std::make_shared<TUndoValueImpl>();
            undo->SetPropName(QLatin1String(group->DataPropInfo().name()));
            for (TBrimComponent *com : FComList)
                undo->AddValue(desc.Read(com));
            DoPropChange(obj, next, undo);
        };
        return;
    }
    case TPropValueKind::Set:
    {
        auto *panel = editor((TSetPropPanel *)nullptr);
        // The type goes first because the value is a text of member names, which mean something
        // only in relation to that type.
        panel->SetTypeInfo(desc.SetType);
        panel->SetValue(value.toString());
        APropObject->SetValue(value.toString());
        panel->OnValueChange = [this, panel, objOf](QObject *) {
            if (FIsAssginValueDoing)
                return;
            if (TBrimPropObject *obj = objOf(panel))
                DoPropChange(obj, panel->Value(), nullptr);
        };
        return;
    }
    case TPropValueKind::BorderSides:
    {
        auto *sel = editor((TRectangleBorderModeSelector *)nullptr);
        const TShapeBorderModes current = StrToShapeBorderModes(value.toString());
        sel->SetBorder(int(current.Bits()));
        // The text is stored as written back from the parsed sides, so it has the same form as the
        // text the handler sends.
        APropObject->SetValue(ShapeBorderModesToStr(current));
        sel->OnChange = [this, sel, objOf](QObject *) {
            if (FIsAssginValueDoing)
                return;
            TBrimPropObject *obj = objOf(sel);
            if (!obj)
                return;
            TShapeBorderModes modes;
            // The position of a side's bit is its enumeration value. With the bits of bmLeft and
            // bmTop set, the result is "[bmLeft,bmTop]".
            for (TShapeBorderMode m : {bmLeft, bmTop, bmRight, bmBottom})
                if (sel->Border() & (1 << int(m)))
                    modes.Include(m);
            DoPropChange(obj, ShapeBorderModesToStr(modes), std::make_shared<TUndoValueImpl>());
        };
        return;
    }
    case TPropValueKind::Range:
    {
        auto *spin = editor((TVxSpinBox *)nullptr);
        auto *range = qobject_cast<TRange *>(desc.Prop.read(ref).value<QObject *>());
        if (!range)
            RaiseMismatch(ref, name, APropControl);
        // A step such as 0.5 needs decimals and gets two; a step of 1 shows whole numbers.
        const bool fraction = range->Frequency() != std::floor(range->Frequency());
        spin->setDecimals(fraction ? 2 : 0);
        const float shown = value.toFloat();
        // A value the component holds outside its bounds (a platform default
        // below the minimum) is shown as it is, not as the nearest bound the
        // component does not have.
        const double low = std::isfinite(shown) ? std::min<double>(range->Min(), shown) : range->Min();
        // With bounds 0 to 100 and a held value of -1 the range becomes -1 to 100. A value that is
        // not finite leaves the bounds as they are. The range must be set before the value,
        // because a spin box forces values into its range.
        const double high = std::isfinite(shown) ? std::max<double>(range->Max(), shown) : range->Max();
        spin->setRange(low, high);
        // A step of zero would make the arrow buttons do nothing, hence the fallback to 1.
        spin->setSingleStep(range->Frequency() > 0 ? range->Frequency() : 1);
        spin->SetValue(shown);
        // The list after the previous value: setting that one fills the list.
        spin->PrevList().clear();
        for (TBrimComponent *com : FComList)
            spin->PrevList().append(desc.Read(com).toFloat());
        APropObject->SetValue(shown);
        Track(spin, connect(spin, &QDoubleSpinBox::valueChanged, this, [this, spin, objOf](double v) {
                  // Compared as float, the type the value is stored in. A signal that only repeats
                  // the last value ends here.
                  if (FIsAssginValueDoing || float(v) == spin->PreValue())
                      return;
                  if (TBrimPropObject *obj = objOf(spin))
                  {
                      // Updated before the change is raised, so that the same number reported
                      // again meanwhile is recognised as old.
                      spin->SetPreValue(float(v));
                      DoPropChange(obj, float(v), nullptr);
                  }
              }));
        return;
    }
    case TPropValueKind::FontSize:
    {
        auto *combo = editor((TNumberComboEdit *)nullptr);
        const QString text = QString::number(value.toInt());
        // A size missing from the list, such as 15, gives index -1 here; the text set below still
        // shows it.
        combo->setCurrentIndex(combo->findText(text));
        // Through the commit, so that typing the size another component was
        // given last is a change for this one.
        combo->SetText(text);
        combo->OldValue = value.toInt();
        APropObject->SetValue(value.toInt());
        combo->OnChange() = [this, combo, objOf](QObject *) {
            if (FIsAssginValueDoing)
                return;
            if (TBrimPropObject *obj = objOf(combo))
            {
                combo->OldValue = combo->Value();
                DoPropChange(obj, int(combo->Value()), nullptr);
            }
        };
        return;
    }
    case TPropValueKind::ItemIndex:
    {
        auto *combo = editor((TVxComboBox *)nullptr);
        const QVariant items = ref->property("Items");
        if (!items.canConvert<QStringList>())
            throw EBrimError(QStringLiteral("Text Component must have a 'Items' property, and 'Items' must be "
                                            "TStringList type."));
        QStringList list = items.toStringList();
        // Two ways of counting. TBrimComboBox keeps something other than a choice in its first
        // item, so its choices start at 1; other components start at 0 and use -1 for no choice,
        // shown as an extra first entry.
        const bool isComboBox = ref->inherits("TBrimComboBox");
        combo->clear();
        if (isComboBox)
        {
            if (!list.isEmpty())
                list.removeFirst();
        }
        else
            combo->addItem(MessageStrs[msgNone]);
        combo->addItems(list);
        const int v = value.toInt();
        // For TBrimComboBox with items A, B, C and value 2, the list is B, C and index 1 shows C.
        // For others, -1 selects the "none" entry at 0 and value 0 the entry at 1. The handler
        // below reverses exactly this shift.
        combo->setCurrentIndex(isComboBox ? v - 1 : v + 1);
        APropObject->SetValue(v);
        Track(combo, connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, objOf, isComboBox](int i) {
                  if (FIsAssginValueDoing || i < 0)
                      return;
                  if (TBrimPropObject *obj = objOf(combo))
                      DoPropChange(obj, isComboBox ? i + 1 : i - 1, nullptr);
              }));
        return;
    }
    case TPropValueKind::Number:
    {
        auto *spin = editor((TVxSpinBox *)nullptr);
        // Sets range, shown value and previous value together; the handler below relies on that
        // previous value.
        ValidateBoundValue(spin, name, value);
        APropObject->SetValue(value.toFloat());
        Track(spin, connect(spin, &QDoubleSpinBox::valueChanged, this, [this, spin, objOf](double v) {
                  if (FIsAssginValueDoing || float(v) == spin->PreValue())
                      return;
                  if (TBrimPropObject *obj = objOf(spin))
                  {
                      spin->SetPreValue(float(v));
                      DoPropChange(obj, float(v), nullptr);
                  }
              }));
        return;
    }
    case TPropValueKind::Color:
    {
        auto *box = editor((TVxComboColorBox *)nullptr);
        const quint32 color = value.value<quint32>();
        box->setFixedWidth(name == QLatin1String("TextColor") ? 22 : 44);
        box->SetColor(color);
        ColorsManager();
        box->SetLocalFavoriteColors(GlobalFavoriteColors);
        box->SetLocalRecentColors(GlobalRecentColors);
        box->SetExpandModes(GlobalExpandModes);
        QVariantList prev;
        // The old colours are taken at load time, not when the handler runs. While the user drags
        // in the picker, the components may already hold intermediate colours, and undoing has to
        // lead back to the ones before the first of them.
        for (TBrimComponent *com : FComList)
            prev.append(desc.Read(com));
        box->PrevColor = color;
        APropObject->SetValue(QVariant::fromValue<quint32>(color));
        auto change = [this, box, objOf, name, prev](QObject *) {
            if (FIsAssginValueDoing)
                return;
            TBrimPropObject *obj = objOf(box);
            // Shared by OnChanging and OnChanged, so the final colour usually arrives twice. The
            // second time it equals the value in the row and is dropped.
            if (!obj || (obj->Value().isValid() && obj->Value().toUInt() == box->Color()))
                return;
            auto undo = std::make_shared<TUndoValueImpl>();
            undo->SetPropName(name);
            for (const QVariant &c : prev)
                undo->AddValue(c);
            DoPropChange(obj, QVariant::fromValue<quint32>(box->Color()), undo);
        };
        box->OnChanging = change;
        box->OnChanged = change;
        // The expanded sections of the picker are shared by the colour editors: taken over when a
        // box opens, and written back by the next handler when the user changes them.
        box->OnPopupBox = [this, box](QObject *) {
            if (!FIsAssginValueDoing)
                box->SetExpandModes(GlobalExpandModes);
        };
        box->OnExpandModeChange = [this, box](QObject *) {
            if (!FIsAssginValueDoing)
                GlobalExpandModes = box->ExpandModes();
        };
        box->OnFocusChange = [this](QObject *ASender) {
            if (!FIsAssginValueDoing && OnDeactiveShortCut)
                OnDeactiveShortCut(ASender);
        };
        // Cleared explicitly, since the other callbacks are overwritten by this load but this one
        // has no new handler.
        box->OnCloseBox = nullptr;
        return;
    }
    case TPropValueKind::FontFamily:
    {
        auto *font = editor((TFontSelector *)nullptr);
        // A text without a family of its own is drawn in the default one:
        // the box names that, never nothing.
        QString family = value.toString();
        if (family.isEmpty() && !FComList.isEmpty())
            if (auto *text = dynamic_cast<TBrimTextComponent *>(FComList.last()); text && text->FontInfo())
                family = text->FontInfo()->DefaultFontFamily();
        font->SetFontName(family);
        // The row keeps the component's own family, empty if it has none, and not the default name
        // shown in the box.
        APropObject->SetValue(value.toString());
        font->OnChanged = [this, font, objOf](QObject *) {
            if (FIsAssginValueDoing)
                return;
            const QString family = font->Combobox()->currentText();
            if (family.isEmpty())
                return;
            if (TBrimPropObject *obj = objOf(font))
                DoPropChange(obj, family, nullptr);
        };
        return;
    }
    case TPropValueKind::FontWeight:
    {
        auto *combo = editor((TVxComboBox *)nullptr);
        auto *textCom = qobject_cast<TBrimTextComponent *>(ref);
        if (!textCom)
            RaiseMismatch(ref, name, APropControl);
        combo->clear();
        // The entries read in the interface language; each keeps the font's
        // own style name, which the component stores.
        for (const QString &style : textCom->GetFontWeightStyleList())
            combo->addItem(FontWeightStyleText(style), style);
        // Searches the stored style name, not the translated text. A style the current font does
        // not offer gives -1, and the combo shows no selection.
        combo->setCurrentIndex(combo->findData(value.toString()));
        APropObject->SetValue(value.toString());
        Track(combo, connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, objOf](int i) {
                  if (FIsAssginValueDoing || i < 0)
                      return;
                  if (TBrimPropObject *obj = objOf(combo))
                      DoPropChange(obj, combo->itemData(i).toString(), nullptr);
              }));
        return;
    }
    case TPropValueKind::LongText:
    {
        auto *button = editor((QPushButton *)nullptr);
        const QString text = value.toString();
        button->setText(TextFirstLine(text));
        APropObject->SetValue(text);
        // Remarks may span lines whatever the component; other texts do so only if the component
        // has multi-line text.
        const bool multi = HasMultilineText(ref) || name == QLatin1String("RemarkText");
        Track(button, connect(button, &QPushButton::clicked, this, [this, button, objOf, multi] {
                  TBrimPropObject *obj = objOf(button);
                  if (!obj)
                      return;
                  // The text comes from the row object because the button shows only the first
                  // line. Editing a copy leaves row and button untouched when the dialog is
                  // cancelled.
                  QString edited = obj->Value().toString();
                  if (!InputTextHook(MessageStrs[msgPleaseInput], edited, multi))
                      return;
                  button->setText(TextFirstLine(edited));
                  DoPropChange(obj, edited, nullptr);
              }));
        return;
    }
    case TPropValueKind::Text:
    {
        auto *edit = editor((QLineEdit *)nullptr);
        edit->setText(value.toString());
        APropObject->SetValue(value.toString());
        // The signal also comes when the editor loses focus without an edit; CommitText sorts
        // those cases out.
        Track(edit, connect(edit, &QLineEdit::editingFinished, this, [this, edit, objOf] {
                  if (FIsAssginValueDoing)
                      return;
                  if (TBrimPropObject *obj = objOf(edit))
                      CommitText(obj, edit->text());
              }));
        return;
    }
    case TPropValueKind::None:
        break;
    }
    RaiseMismatch(ref, name, APropControl);
}

// Drops a text equal to the one in the row. DoPropChange stores the committed text there, so a
// later signal with the same text finds no difference.
void TPropertyValueBuidler::CommitText(TBrimPropObject *AObj, const QString &AText)
{
    // Enter and the focus loss after it commit once.
    if (FIsPropNotifyPageWorker || AObj->Value().toString() == AText)
        return;
    // Blocks a second commit while the first is running, for instance when the change itself takes
    // the focus from the editor. The guard lifts the block even if the change throws.
    FIsPropNotifyPageWorker = true;
    const auto clear = qScopeGuard([this] { FIsPropNotifyPageWorker = false; });
    DoPropChange(AObj, AText, nullptr);
}

// Prepares a number editor in order: range, shown value, then the previous values that the change
// handler compares with. Despite its name it changes no component.
void TPropertyValueBuidler::ValidateBoundValue(TVxSpinBox *ASpnBox, const QString &APropname,
                                               const QVariant &APropValue)
{
    TBrimComponent *ref = FComList.isEmpty() ? nullptr : FComList.last();
    const bool isBound = APropname == QLatin1String("X") || APropname == QLatin1String("Y") ||
                         APropname == QLatin1String("Width") || APropname == QLatin1String("Height");
    ASpnBox->setSingleStep(1);
    // Only position and size of a component on a page depend on the page; other numbers keep the
    // range the spin box already has.
    if (isBound && ref && ref->PageLayer())
    {
        IPageWorkerLayer *layer = ref->PageLayer();
        QRectF area = layer->GetComsAvailablePositionArea();
        TBrimGroup *active = layer->GetActiveGroup();
        // Content of a scroll view may reach beyond the visible area, so a fixed area of 6000 by
        // 6000 replaces the page's.
        if (active && (active->inherits("TBrimScrollViewPanelContent") || active->inherits("TBrimScrollViewPort")))
            area = QRectF(0, 0, 6000, 6000);
        // Sizes start at the component's minimum, cut to a whole number: 10.6 becomes 10.
        if (APropname == QLatin1String("X"))
            ASpnBox->setRange(area.left(), area.right());
        else if (APropname == QLatin1String("Y"))
            ASpnBox->setRange(area.top(), area.bottom());
        else if (APropname == QLatin1String("Width"))
            ASpnBox->setRange(std::trunc(ref->MinSize().width()), area.right());
        else
            ASpnBox->setRange(std::trunc(ref->MinSize().height()), area.bottom());
    }

    float shown = APropValue.toFloat();
    bool empty = false;
    if (FComList.size() > 1)
    {
        auto *worker = dynamic_cast<TBrimPageWorker *>(ref ? ref->PageLayer() : nullptr);
        const bool whole = worker && worker->Params() && worker->Params()->MultiComAdjustBoundMode() == csmWhole;
        TBrimGroup *active = ref && ref->PageLayer() ? ref->PageLayer()->GetActiveGroup() : nullptr;
        // When several components are adjusted as a whole, the box shows the position or size of
        // the rectangle they form together, not that of a single component.
        if (whole && isBound && active)
        {
            const QRectF r = active->GetAvailableComsRect(FComList);
            shown = float(APropname == QLatin1String("X")       ? r.left()
                          : APropname == QLatin1String("Y")     ? r.top()
                          : APropname == QLatin1String("Width") ? r.width()
                                                                : r.height());
        }
        else
        {
            // Otherwise the values are compared with the first one: 10, 10, 30 leaves the box
            // blank, while 10, 10, 10 shows 10.
            const float first = FindProperty(FComList.first(), APropname).read(FComList.first()).toFloat();
            for (TBrimComponent *com : FComList)
                if (FindProperty(com, APropname).read(com).toFloat() != first)
                    empty = true;
            shown = first;
        }
    }
    ASpnBox->SetValue(shown);
    // Has to follow SetValue, which would write the number back into the box.
    if (empty)
        SetSpinText(ASpnBox, QString());
    // The previous value first: setting it overwrites the list. With
    // differing values any entry applies, also the last component's value.
    ASpnBox->PrevList().clear();
    // NaN is unequal to every number, itself included, so the handler's test lets whatever the
    // user enters pass.
    ASpnBox->SetPreValue(empty ? std::numeric_limits<float>::quiet_NaN() : APropValue.toFloat());
    for (int i = 0; i < FComList.size(); ++i)
        ASpnBox->PrevList().append(shown);
}

// ---------------------------------------------------------------- changes

void TPropertyValueBuidler::DoPropChange(TBrimPropObject *AObj, const QVariant &AValue, TUndoValuePtr AUndo)
{
    // Changes are ignored while the properties are being updated, and the row then keeps its old
    // value too.
    if (FIsUpdateProperties || !OnPropertyValueChange || FComList.isEmpty())
        return;
    // Stored before the listener runs, because CommitText and the colour handler recognise
    // repeated input by this value.
    AObj->SetValue(AValue);
    if (TBrimComState *state = AObj->State())
    {
        // Colours arrive unsigned but are kept in the state as signed 32-bit numbers with the same
        // bits: 4278190080 becomes -16777216.
        if (AValue.metaType().id() == QMetaType::UInt)
            state->SetValue(QVariant::fromValue<qint32>(qint32(AValue.toUInt())));
        else
            state->SetValue(AValue);
    }
    // A change that moves the selection reloads the panels while it runs:
    // the component list is copied and the row object kept until the end.
    const TBrimComList coms = FComList;
    ++FChangesRunning;
    // The guard closes the change even when the listener throws; otherwise dropped rows would pile
    // up until the builder is destroyed.
    auto done = qScopeGuard([this] { EndChange(); });
    // The last argument is true only for a row without a state.
    OnPropertyValueChange(coms, AObj->PropName(), AObj->Value(), AObj->State(), AUndo, AObj->State() == nullptr);
}

// Raises the notification with the value the row already holds, without storing a new one or
// passing undo values. The list copy and the change counter protect against a reload during the
// call, as in DoPropChange.
void TPropertyValueBuidler::__DispatchPropStateChange(TBrimPropObject *AObj)
{
    if (!OnPropertyValueChange)
        return;
    const TBrimComList coms = FComList;
    ++FChangesRunning;
    auto done = qScopeGuard([this] { EndChange(); });
    OnPropertyValueChange(coms, AObj->PropName(), AObj->Value(), AObj->State(), nullptr, false);
}
