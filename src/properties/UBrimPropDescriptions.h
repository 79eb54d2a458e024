#pragma once
// One description per editable property: the kind of value it holds, the
// editor that kind needs, how the value is read from a component and in
// which plain type it travels back to components. It is made from the
// published type alone, so that the editor the property map names can be
// checked against it for every component class before anyone edits.
#include "properties/UBrimControls.h"

#include <QList>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class TPropValueKind
{
    None,            // nothing a row can edit
    Boolean,         // bool
    Enumeration,     // an enumeration by value: its value as int
    IconEnumeration, // an enumeration by value shown as icon buttons: its value as int
    IconObject,      // an icon-enumeration object: its enumeration value or set bits as int
    TextEnumeration, // an enumeration published as its name: the name
    Set,             // a set: its member names, comma separated
    BorderSides,     // the sides of a border: "[bmLeft,bmTop]"
    Range,           // a number with bounds (TRange): its value as float
    Number,          // float, double, int or byte: float
    FontSize,        // whole points: int
    ItemIndex,       // an index into the component's items: int
    Text,            // one line of text
    LongText,        // text edited in a dialog
    FontFamily,      // a font family name
    FontWeight,      // a weight style name
    Color,           // 32-bit ARGB: quint32
};

struct TPropDescription
{
    QString Name;
    TPropValueKind Kind = TPropValueKind::None;
    QMetaProperty Prop;
    // The enumeration of Enumeration, IconEnumeration and TextEnumeration.
    QMetaEnum Enum;
    // The members of Set.
    TSetTypeInfo SetType;

    bool IsValid() const { return Kind != TPropValueKind::None; }
    // The editor class the kind needs, as the property map spells it.
    QString EditorClass() const;
    // The value a component holds, in the kind's plain type (see above).
    QVariant Read(const QObject *ACom) const;
    // The value in the kind's plain type, or an invalid one when it cannot be.
    QVariant ToValueType(const QVariant &AValue) const;

    static TPropDescription Of(const QMetaObject *AClass, const QString &AName);
    static TPropDescription Of(const QObject *ACom, const QString &AName);
};

const char *PropValueKindName(TPropValueKind AKind);

// The published properties a class may show in the property area: those its
// own component classes declare (not the canvas framework's), one per name,
// the most derived declaration answering.
QList<QMetaProperty> PublishedComProperties(const QMetaObject *AClass);

// The published property of that name, exact first, then without regard to
// case (the map spells a few names differently from their classes).
QMetaProperty FindComProperty(const QMetaObject *AClass, const QString &AName);

// The stand-in icon object of an enumeration that a component publishes by
// value but the map shows as icon buttons; none when there is no such stand-in.
TBrimIconEnum *MakeIconStandIn(const QMetaEnum &AType);

// What is wrong with one published property of a class: no map entry, a
// type no row can edit, or an editor in the map that does not fit the type.
// Empty when the property is fine.
QString CheckPropDescription(const QMetaObject *AClass, const QMetaProperty &AProp);
// Every such fault of the classes, skipping the names never shown.
QStringList CheckPropDescriptions(const QList<const QMetaObject *> &AClasses, const QStringList &AExcluded);
// The same over every component class of the factory; logged at start-up.
QStringList CheckComponentPropDescriptions();
