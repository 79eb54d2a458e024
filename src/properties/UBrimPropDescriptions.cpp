/*
 * Works out from a class's Qt meta-data what kind of value a named property holds, and from that
 * kind which editor fits and how the value is read. A description is made first, by finding the
 * property and sorting it into a kind; reading and converting then depend on that kind. The checks
 * compare the same descriptions with the property map and report differences as texts. The map
 * should be filled beforehand, since it decides whether an enumeration is shown as icons.
 */
#include "properties/UBrimPropDescriptions.h"

#include "components/basic/UBrimComGraphics.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimFactory.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropertyBuilder.h"
#include "talvik/TalvikLogger.h"

#include <cmath>
#include <memory>

namespace {

// Case matters here, unlike in the map's look-ups: the literals in KindOf must match the published
// names letter for letter.
bool IsName(const QString &AName, const char *AOther)
{
    return AName == QLatin1String(AOther);
}

// The icon-enumeration class a pointer property points to, or none.
const QMetaObject *PointeeClass(const QMetaProperty &AProp)
{
    // Enumerations and gadgets can have a meta-object too; the flag lets only pointers to QObject
    // classes through.
    if (!(AProp.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return AProp.metaType().metaObject();
}

// A null class counts as not inheriting, and a class counts as inheriting itself.
bool Inherits(const QMetaObject *AClass, const QMetaObject &ABase)
{
    return AClass && AClass->inherits(&ABase);
}

// The property of an icon-enumeration object that carries its value: the
// first enumeration, set or registered integer set it publishes.
QMetaProperty IconDataProperty(const QMetaObject *AClass)
{
    // Skips QObject's own properties. Inherited ones come first, so an enumeration added to a base
    // class would be taken before the subclass's.
    for (int i = QObject::staticMetaObject.propertyCount(); i < AClass->propertyCount(); ++i)
    {
        const QMetaProperty p = AClass->property(i);
        if (p.isEnumType() || SetTypeOfProperty(AClass, p).IsValid())
            return p;
    }
    return {};
}

// The order of the tests matters: bool, enumerations, sets, pointers, then plain types, where some
// names get a special editor. AEnum and ASet are filled only on the way to the kinds that use
// them. An unknown type gives None.
TPropValueKind KindOf(const QMetaObject *AClass, const QMetaProperty &AProp, QMetaEnum &AEnum, TSetTypeInfo &ASet)
{
    const QString name = QLatin1String(AProp.name());
    const int type = AProp.metaType().id();
    if (type == QMetaType::Bool)
        return TPropValueKind::Boolean;
    // isEnumType is true for flags as well, so they are kept out here and reach the set test
    // below.
    if (AProp.isEnumType() && !AProp.isFlagType())
    {
        AEnum = AProp.enumerator();
        // A by-value enumeration the map shows as icons needs a stand-in
        // object for the icon buttons.
        if (TPropMap::FindPropControlClassName(name).compare(QLatin1String("TIconEnumGroup"), Qt::CaseInsensitive) ==
            0)
        {
            std::unique_ptr<TBrimIconEnum> standIn(MakeIconStandIn(AEnum));
            if (standIn)
                return TPropValueKind::IconEnumeration;
        }
        return TPropValueKind::Enumeration;
    }
    // Must come before the switch: a registered set can be stored as an integer and would be taken
    // for a Number there.
    ASet = SetTypeOfProperty(AClass, AProp);
    if (ASet.IsValid())
        return TPropValueKind::Set;
    if (const QMetaObject *pointee = PointeeClass(AProp))
    {
        if (Inherits(pointee, TRange::staticMetaObject))
            return TPropValueKind::Range;
        if (Inherits(pointee, TBrimIconEnum::staticMetaObject) && IconDataProperty(pointee).isValid())
            return TPropValueKind::IconObject;
        return TPropValueKind::None;
    }
    switch (type)
    {
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UChar:
        // These two share their storage types with ordinary numbers, so only the name tells them
        // apart.
        if (IsName(name, "TextSize"))
            return TPropValueKind::FontSize;
        if (IsName(name, "SelectedIndex"))
            return TPropValueKind::ItemIndex;
        return TPropValueKind::Number;
    // Every unsigned int is taken for a colour, so a count published as uint would get the colour
    // editor.
    case QMetaType::UInt:
        return TPropValueKind::Color;
    case QMetaType::QString:
        if (IsName(name, "BorderMode"))
            return TPropValueKind::BorderSides;
        if (IsName(name, "TextFontFamily"))
            return TPropValueKind::FontFamily;
        if (IsName(name, "FontWeightStyle"))
            return TPropValueKind::FontWeight;
        if (IsName(name, "MultilineText") || IsName(name, "RemarkText"))
            return TPropValueKind::LongText;
        // An invalid enumeration here means free text.
        AEnum = TPropertyValueBuidler::StringEnumType(name);
        if (AEnum.isValid())
            return TPropValueKind::TextEnumeration;
        return TPropValueKind::Text;
    default:
        return TPropValueKind::None;
    }
}

} // namespace

// Wording for the fault messages below. Without a default label the compiler can warn about a kind
// that has no name.
const char *PropValueKindName(TPropValueKind AKind)
{
    switch (AKind)
    {
    case TPropValueKind::None: return "none";
    case TPropValueKind::Boolean: return "boolean";
    case TPropValueKind::Enumeration: return "enumeration";
    case TPropValueKind::IconEnumeration: return "enumeration as icons";
    case TPropValueKind::IconObject: return "icon enumeration";
    case TPropValueKind::TextEnumeration: return "enumeration by name";
    case TPropValueKind::Set: return "set";
    case TPropValueKind::BorderSides: return "border sides";
    case TPropValueKind::Range: return "range";
    case TPropValueKind::Number: return "number";
    case TPropValueKind::FontSize: return "font size";
    case TPropValueKind::ItemIndex: return "item index";
    case TPropValueKind::Text: return "text";
    case TPropValueKind::LongText: return "long text";
    case TPropValueKind::FontFamily: return "font family";
    case TPropValueKind::FontWeight: return "font weight";
    case TPropValueKind::Color: return "colour";
    }
    return "?";
}

// These names must match the ones in the property map: a Number gives TVxSpinBox, just as the
// Thickness row says.
QString TPropDescription::EditorClass() const
{
    switch (Kind)
    {
    case TPropValueKind::Boolean: return QStringLiteral("TCheckBox");
    case TPropValueKind::Enumeration:
    case TPropValueKind::TextEnumeration:
    case TPropValueKind::ItemIndex:
    case TPropValueKind::FontWeight: return QStringLiteral("TVxComboBox");
    case TPropValueKind::IconEnumeration:
    case TPropValueKind::IconObject: return QStringLiteral("TIconEnumGroup");
    case TPropValueKind::Set: return QStringLiteral("TSetPropPanel");
    case TPropValueKind::BorderSides: return QStringLiteral("TRectangleBorderModeSelector");
    case TPropValueKind::Range:
    case TPropValueKind::Number: return QStringLiteral("TVxSpinBox");
    case TPropValueKind::FontSize: return QStringLiteral("TNumberComboEdit");
    case TPropValueKind::Text: return QStringLiteral("TEdit");
    case TPropValueKind::LongText: return QStringLiteral("TButton");
    case TPropValueKind::FontFamily: return QStringLiteral("TFontSelector");
    case TPropValueKind::Color: return QStringLiteral("TVxComboColorBox");
    case TPropValueKind::None: break;
    }
    return {};
}

// A null class or an unknown name gives a description with only Name set. Name keeps the caller's
// spelling even if the property was found in another case.
TPropDescription TPropDescription::Of(const QMetaObject *AClass, const QString &AName)
{
    TPropDescription d;
    d.Name = AName;
    if (!AClass)
        return d;
    d.Prop = FindComProperty(AClass, AName);
    if (!d.Prop.isValid())
        return d;
    d.Kind = KindOf(AClass, d.Prop, d.Enum, d.SetType);
    return d;
}

TPropDescription TPropDescription::Of(const QObject *ACom, const QString &AName)
{
    return Of(ACom ? ACom->metaObject() : nullptr, AName);
}

// A null component or an unusable description gives an invalid value. Ranges and icon objects are
// read through to the value inside them.
QVariant TPropDescription::Read(const QObject *ACom) const
{
    if (!IsValid() || !ACom)
        return {};
    // Tested against the class that declares the property, so descendants of a common base are
    // read directly.
    if (!ACom->metaObject()->inherits(Prop.enclosingMetaObject())) {
        // A row shared by several selected types: each reads its own
        // property of that name (the others' accessors would read another
        // class's memory).
        const TPropDescription own = Of(ACom, Name);
        // Without the second test, own.Read could end up in this branch again and recurse without
        // end.
        if (!own.IsValid() || !ACom->metaObject()->inherits(own.Prop.enclosingMetaObject()))
            return {};
        return own.Read(ACom);
    }
    const QVariant raw = Prop.read(ACom);
    switch (Kind)
    {
    case TPropValueKind::Range:
        if (auto *range = qobject_cast<TRange *>(raw.value<QObject *>()))
            return range->Value();
        return {};
    case TPropValueKind::IconObject:
        if (QObject *object = raw.value<QObject *>())
            return IconDataProperty(object->metaObject()).read(object).toInt();
        return {};
    case TPropValueKind::Set:
    {
        // Drops the first and last character: a text [a,b] has 5, so mid(1, 3) leaves a,b.
        QString text = SetValueToText(SetType, quint64(raw.toLongLong()));
        return text.mid(1, text.size() - 2);
    }
    default:
        return ToValueType(raw);
    }
}

// Gives each kind one type, so an int 3 and a double 3.0 of a Number both become float 3. Invalid
// input stays invalid instead of turning into 0 or false.
QVariant TPropDescription::ToValueType(const QVariant &AValue) const
{
    if (!AValue.isValid())
        return {};
    switch (Kind)
    {
    case TPropValueKind::Boolean: return AValue.toBool();
    case TPropValueKind::Enumeration:
    case TPropValueKind::IconEnumeration:
    case TPropValueKind::IconObject:
    case TPropValueKind::FontSize:
    case TPropValueKind::ItemIndex: return AValue.toInt();
    case TPropValueKind::Range:
    case TPropValueKind::Number: return AValue.toFloat();
    // The cast keeps the low 32 bits, so an int -1 becomes 0xFFFFFFFF.
    case TPropValueKind::Color: return QVariant::fromValue<quint32>(quint32(AValue.toLongLong()));
    case TPropValueKind::TextEnumeration:
    case TPropValueKind::Set:
    case TPropValueKind::BorderSides:
    case TPropValueKind::Text:
    case TPropValueKind::LongText:
    case TPropValueKind::FontFamily:
    case TPropValueKind::FontWeight: return AValue.toString();
    case TPropValueKind::None: break;
    }
    return {};
}

// Tries the exact name first; only the second search ignores case, and it covers just the
// properties from TBrimComponent on.
QMetaProperty FindComProperty(const QMetaObject *AClass, const QString &AName)
{
    const int i = AClass->indexOfProperty(AName.toLatin1().constData());
    if (i >= 0)
        return AClass->property(i);
    for (const QMetaProperty &p : PublishedComProperties(AClass))
        if (AName.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0)
            return p;
    return {};
}

// Base class first, each name once. AClass must derive from TBrimComponent, whose offset is the
// starting index.
QList<QMetaProperty> PublishedComProperties(const QMetaObject *AClass)
{
    QList<QMetaProperty> list;
    QStringList seen;
    for (int i = TBrimComponent::staticMetaObject.propertyOffset(); i < AClass->propertyCount(); ++i)
    {
        const QByteArray name = AClass->property(i).name();
        if (seen.contains(QLatin1String(name)))
            continue;
        seen.append(QLatin1String(name));
        // indexOfProperty searches from the most derived class, so a redeclared property keeps its
        // first place in the list but is taken in its latest form.
        const QMetaProperty p = AClass->property(AClass->indexOfProperty(name.constData()));
        if (p.metaType().isValid())
            list.append(p);
    }
    return list;
}

// The caller owns the result; null means the type has no icons. The name is compared without its
// enclosing class.
TBrimIconEnum *MakeIconStandIn(const QMetaEnum &AType)
{
    if (qstrcmp(AType.name(), "TShapeType") == 0)
        return new TShapeTypeEnum;
    return nullptr;
}

// Returns the first fault only, or an empty text, so mending one may reveal the next.
QString CheckPropDescription(const QMetaObject *AClass, const QMetaProperty &AProp)
{
    const QString name = QLatin1String(AProp.name());
    const QString where = QLatin1String(AClass->className()) + QLatin1Char('.') + name;
    const TPropMapEntry *entry = TPropMap::GetItem(name);
    if (!entry)
        return where + QStringLiteral(": not in the property map");
    const TPropDescription d = TPropDescription::Of(AClass, name);
    if (!d.IsValid())
        return where + QStringLiteral(": published as %1, which no property row edits")
                           .arg(QLatin1String(AProp.typeName()));
    if (d.EditorClass().compare(entry->PropControlClassName, Qt::CaseInsensitive) != 0)
        return where + QStringLiteral(": published as %1 (%2, edited by %3), the property map gives %4")
                           .arg(QLatin1String(AProp.typeName()), QLatin1String(PropValueKindName(d.Kind)),
                                d.EditorClass(), entry->PropControlClassName);
    if (d.Kind == TPropValueKind::IconEnumeration)
    {
        // The icon buttons need an icon per value.
        std::unique_ptr<TBrimIconEnum> probe(MakeIconStandIn(d.Enum));
        if (probe->Icons.size() < d.Enum.keyCount())
            return where + QStringLiteral(": %1 icons for %2 values").arg(probe->Icons.size()).arg(d.Enum.keyCount());
    }
    return {};
}

// Null and repeated classes are skipped. Inherited properties are checked for every class, so one
// fault in a base class is reported once per subclass given.
QStringList CheckPropDescriptions(const QList<const QMetaObject *> &AClasses, const QStringList &AExcluded)
{
    QStringList faults;
    QList<const QMetaObject *> done;
    for (const QMetaObject *cls : AClasses)
    {
        if (!cls || done.contains(cls))
            continue;
        done.append(cls);
        for (const QMetaProperty &p : PublishedComProperties(cls))
        {
            const QString name = QLatin1String(p.name());
            if (AExcluded.contains(name) || name.startsWith(QLatin1Char('_')))
                continue;
            const QString fault = CheckPropDescription(cls, p);
            if (!fault.isEmpty())
                faults.append(fault);
        }
    }
    return faults;
}

// Logs each fault and also returns the list. With an empty map, every property checked would be
// reported as not in it.
QStringList CheckComponentPropDescriptions()
{
    QList<const QMetaObject *> classes;
    for (const QString &type : BrimFactory->BuiltTypeIDs())
        classes.append(BrimFactory->ClassOf(type));
    const QStringList faults = CheckPropDescriptions(classes, TPropertyValueBuidler().ExcludeDefaultPropsList());
    for (const QString &fault : faults)
        TLogger::GetInstance()->Error(QStringLiteral("Property description: ") + fault);
    return faults;
}
