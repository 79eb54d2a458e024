/*
 * Checks that objects and records described by Qt meta-object data survive being written to XML or
 * JSON and read back, and pins the text both back ends produce and accept. Fixture types at the
 * top supply the properties, class-info attributes and list methods; small helpers fill them, turn
 * them into bytes and load those bytes into a new object. Parameterised tests run one round trip
 * for format 0 (XML) and format 1 (JSON); later tests feed hand-written documents or call the
 * reflection helpers directly. The Q_OBJECT classes are defined in a source file, so its own moc
 * output has to be included at the end.
 */
#include <gtest/gtest.h>

#include "talvik/serial/TalvikRttiUtils.h"
#include "talvik/serial/TalvikSerial.h"
#include "talvik/serial/TalvikSerialJson.h"
#include "talvik/serial/TalvikSerialXml.h"

#include <QBuffer>
#include <QRegularExpression>

// ---- fixture types -------------------------------------------------------------

struct TKeyItem
{
    Q_GADGET
    Q_PROPERTY(QString Key MEMBER Key)
public:
    QString Key;
    // The list comparisons in the tests rely on this operator, since QList equality compares
    // element by element.
    bool operator==(const TKeyItem &o) const { return Key == o.Key; }
};

struct TWindowRecord
{
    Q_GADGET
    Q_PROPERTY(QRect Bounds MEMBER Bounds)
    Q_PROPERTY(bool Maximized MEMBER Maximized)
    Q_PROPERTY(int Monitor MEMBER Monitor)
public:
    // The defaults are deliberately not zero: a reader that blanks the record instead of leaving
    // it alone would give an empty rectangle and monitor 0, which differs from {1, 2, 3, 4} and 7.
    QRect Bounds{1, 2, 3, 4};
    bool Maximized = false;
    int Monitor = 7;
    bool operator==(const TWindowRecord &o) const
    {
        return Bounds == o.Bounds && Maximized == o.Maximized && Monitor == o.Monitor;
    }
};

class TProxyOptions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Host MEMBER Host)
    Q_PROPERTY(int Port MEMBER Port)
    Q_PROPERTY(TProxyKind Kind MEMBER Kind)
public:
    // The enumerator names are part of the document form: documents hold text such as PKHTTP, and
    // Q_ENUM makes the names available at run time. Renaming one changes what can be read.
    enum TProxyKind { pkNone, pkHttp, pkSocks5 };
    Q_ENUM(TProxyKind)
    enum TSide { sdLeft = 1, sdTop = 2, sdRight = 4, sdBottom = 8 };
    // The TSide values are single bits, so a set is their sum: left and bottom give 1 + 8 = 9,
    // written as [sdLeft,sdBottom].
    Q_DECLARE_FLAGS(TSides, TSide)
    Q_FLAG(TSides)
    Q_INVOKABLE explicit TProxyOptions(QObject *parent = nullptr) : QObject(parent) {}
    QString Host = QStringLiteral("localhost");
    int Port = 8080;
    TProxyKind Kind = pkNone;
};

// Without these operators, combining two TSide values with | would give a plain int, which does
// not convert to TSides. The macro needs the complete class, so it stands after it.
Q_DECLARE_OPERATORS_FOR_FLAGS(TProxyOptions::TSides)

class TTestOptions : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("tvRoot", "options")
    Q_CLASSINFO("tvElement:Proxy", "proxy")
    Q_CLASSINFO("tvIgnore:Password", "")
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Scale MEMBER Scale)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(QPointF Origin MEMBER Origin)
    Q_PROPERTY(QSize Size MEMBER Size)
    Q_PROPERTY(QDateTime Stamp MEMBER Stamp)
    Q_PROPERTY(TProxyOptions::TSides Sides MEMBER Sides)
    Q_PROPERTY(QList<TKeyItem> Items MEMBER Items)
    Q_PROPERTY(QStringList Recent MEMBER Recent)
    Q_PROPERTY(TProxyOptions *Proxy READ Proxy)
    Q_PROPERTY(TProxyOptions *Backup MEMBER Backup)
    Q_PROPERTY(TWindowRecord Window MEMBER Window)
    Q_PROPERTY(QString Password MEMBER Password)
    Q_PROPERTY(int Derived READ Derived)
public:
    // FProxy exists from construction and is a child of this object, so it is destroyed with it.
    // The Proxy property has no setter, so a loader has to fill this instance rather than put in
    // another.
    Q_INVOKABLE explicit TTestOptions(QObject *parent = nullptr) : QObject(parent), FProxy(new TProxyOptions(this)) {}
    TProxyOptions *Proxy() const { return FProxy; }
    // Computed from Count and without a setter, so a value read from a document could not be
    // stored. It stands for the read-only members that are left out when writing.
    int Derived() const { return Count * 2; }

    QString Name = QStringLiteral("default");
    int Count = 1;
    bool Visible = false;
    double Ratio = 0.5;
    float Scale = 1;
    qint64 Big = 0;
    QPointF Origin;
    QSize Size;
    QDateTime Stamp;
    TProxyOptions::TSides Sides;
    QList<TKeyItem> Items;
    QStringList Recent;
    // Null until someone assigns it, unlike Proxy, so loading has to create the object when the
    // document holds one. Nothing here deletes it; its owner is whatever QObject parent it was
    // given.
    TProxyOptions *Backup = nullptr;
    TWindowRecord Window;
    // Differs from the value FillOptions sets, so a loaded object that still holds this text
    // proves the member was not read.
    QString Password = QStringLiteral("secret");

private:
    TProxyOptions *FProxy;
};

// The example of the member order and JSON form.
class TExample : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(QPointF Origin MEMBER Origin)
    Q_PROPERTY(QList<TKeyItem> Items MEMBER Items)
public:
    Q_INVOKABLE explicit TExample(QObject *parent = nullptr) : QObject(parent) {}
    QString Name;
    int Count = 0;
    bool Visible = false;
    QPointF Origin;
    QList<TKeyItem> Items;
};

// Serves two failure cases: tvRoot is attached to a member, where it is not accepted, and there is
// no Q_INVOKABLE constructor, so the class cannot be created through its meta-object.
class TBadAttr : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("tvRoot:Name", "x")
    Q_PROPERTY(QString Name MEMBER Name)
public:
    QString Name;
};

// The property type is a pointer to the class itself, so following member types from here would
// never end.
class TSelfHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TSelfHolder *Next MEMBER Next)
public:
    TSelfHolder *Next = nullptr;
};

// A list class with the enumerator protocol.
class TIntEnumerator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Current READ Current)
public:
    explicit TIntEnumerator(QList<int> items) : FItems(std::move(items)) {}
    // Starts at -1, so MoveNext must come before the first Current. For two items it returns true
    // at index 0 and 1, then false at index 2, and stays false on further calls.
    Q_INVOKABLE bool MoveNext() { return ++FIndex < FItems.size(); }
    // QList::value returns 0 for an index outside the list, so reading before the first MoveNext
    // or after the end does not go out of bounds.
    int Current() const { return FItems.value(FIndex); }

private:
    QList<int> FItems;
    int FIndex = -1;
};

class TIntList : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TIntList(QObject *parent = nullptr) : QObject(parent) {}
    // The enumerator gets its own copy of the list, so later changes to Items do not affect a walk
    // in progress. It has no parent, so the receiver has to delete it.
    Q_INVOKABLE TIntEnumerator *GetEnumerator() { return new TIntEnumerator(Items); }
    // The parameter type matters as well as the call: GetAddType is expected to report int for
    // this class.
    Q_INVOKABLE void Add(int v) { Items.append(v); }
    // Declared ahead of the parameterless overload, so a lookup that took the first method with a
    // matching name would find this one and need an argument. Clear(2) keeps the first two items.
    Q_INVOKABLE void Clear(int keep) { Items = Items.mid(0, keep); }
    Q_INVOKABLE void Clear() { Items.clear(); }
    QList<int> Items;
};

class TListHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TIntList *Numbers READ Numbers)
public:
    Q_INVOKABLE explicit TListHolder(QObject *parent = nullptr) : QObject(parent), FNumbers(new TIntList(this)) {}
    TIntList *Numbers() const { return FNumbers; }

private:
    TIntList *FNumbers;
};

class TPrefilled : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<TKeyItem> Items MEMBER Items)
    Q_PROPERTY(TIntList *Numbers READ Numbers)
public:
    // Every new instance, including the one made while loading, begins with five items in both
    // lists. Leftovers therefore show up if a loader appends to the lists or overwrites only the
    // leading positions.
    Q_INVOKABLE explicit TPrefilled(QObject *parent = nullptr) : QObject(parent), FNumbers(new TIntList(this))
    {
        Items = QList<TKeyItem>(5, TKeyItem{QStringLiteral("old")});
        FNumbers->Items = {9, 9, 9, 9, 9};
    }
    TIntList *Numbers() const { return FNumbers; }
    QList<TKeyItem> Items;

private:
    TIntList *FNumbers;
};

// ---- helpers -----------------------------------------------------------------------

namespace {

// The static type passed along is QObject *, not the concrete class the serializer was made for.
// The rewind is needed because the XML back end leaves its stream at the end, where readAll would
// return nothing.
QByteArray Save(TSerializerBase &s, QObject *o)
{
    auto stream = s.Serialize(TSvRttiInfo::ObjectValue(o, QMetaType::fromType<decltype(o)>()));
    stream->seek(0);
    return stream->readAll();
}

// The caller owns the returned object. The result is null when the variant holds no T, so callers
// check it before use.
template <typename T> std::unique_ptr<T> Load(TSerializerBase &s, const QByteArray &bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    const QVariant v = s.Deserialize(b);
    return std::unique_ptr<T>(qobject_cast<T *>(TSvRttiInfo::ObjectOf(v)));
}

void FillExample(TExample &e)
{
    // The slash is here because the two forms treat it differently: JSON writes it as \/ while XML
    // leaves it alone.
    e.Name = QStringLiteral("a/b");
    e.Count = 3;
    e.Visible = true;
    e.Origin = QPointF(1.5, 2);
    e.Items = {TKeyItem{QStringLiteral("k")}};
}

void FillOptions(TTestOptions &o)
{
    // Mixes non-ASCII letters, a slash, quotes, a line break and a tab, so that escaping in either
    // form has to be undone exactly on reading.
    o.Name = QStringLiteral("Ünïcode/\"quoted\"\n\ttab");
    o.Count = -42;
    o.Visible = true;
    o.Ratio = 0.1;
    o.Scale = 2.25f;
    // This is 2^53 + 1, which a double cannot hold. A path that went through floating point would
    // come back as 9007199254740992 and fail the comparison.
    o.Big = Q_INT64_C(9007199254740993);
    o.Origin = QPointF(1.5, -2);
    o.Size = QSize(640, 480);
    o.Stamp = QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30));
    o.Sides = TProxyOptions::sdLeft | TProxyOptions::sdBottom;
    // The empty key in the middle must come back as an item of its own; dropping it would leave
    // two items and move k3 forward.
    o.Items = {TKeyItem{QStringLiteral("k1")}, TKeyItem{QStringLiteral("")}, TKeyItem{QStringLiteral("k3")}};
    o.Recent = {QStringLiteral("/a/b.bl"), QStringLiteral("c d")};
    o.Proxy()->Host = QStringLiteral("proxy.local");
    o.Proxy()->Port = 3128;
    o.Proxy()->Kind = TProxyOptions::pkSocks5;
    // Parented to the options object, which therefore deletes it.
    o.Backup = new TProxyOptions(&o);
    o.Backup->Host = QStringLiteral("backup");
    o.Window.Bounds = QRect(10, 20, 300, 200);
    o.Window.Maximized = true;
    o.Window.Monitor = 2;
    o.Password = QStringLiteral("hunter2");
}

// Password is left out on purpose, because an ignored member is expected to differ after a round
// trip. Put b's values after a's only for readable messages; the checks themselves are symmetric.
void ExpectSameOptions(const TTestOptions &a, const TTestOptions &b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Count, b.Count);
    EXPECT_EQ(a.Visible, b.Visible);
    EXPECT_DOUBLE_EQ(a.Ratio, b.Ratio);
    EXPECT_FLOAT_EQ(a.Scale, b.Scale);
    EXPECT_EQ(a.Big, b.Big);
    EXPECT_EQ(a.Origin, b.Origin);
    EXPECT_EQ(a.Size, b.Size);
    EXPECT_EQ(a.Stamp, b.Stamp);
    EXPECT_EQ(a.Sides, b.Sides);
    EXPECT_EQ(a.Items, b.Items);
    EXPECT_EQ(a.Recent, b.Recent);
    EXPECT_EQ(a.Proxy()->Host, b.Proxy()->Host);
    EXPECT_EQ(a.Proxy()->Port, b.Proxy()->Port);
    EXPECT_EQ(a.Proxy()->Kind, b.Proxy()->Kind);
    // Both must be null or both set before Backup is dereferenced. A failed ASSERT only leaves
    // this helper, so the calling test carries on.
    ASSERT_EQ(a.Backup == nullptr, b.Backup == nullptr);
    if (a.Backup) {
        EXPECT_EQ(a.Backup->Host, b.Backup->Host);
    }
    EXPECT_EQ(a.Window, b.Window);
}

std::unique_ptr<TSerializerBase> Make(int format)
{
    return CreateSerializer(format, QMetaType::fromType<TTestOptions *>());
}

} // namespace

// ---- round trips -------------------------------------------------------------------

class SerializerRoundTrip : public ::testing::TestWithParam<int>
{
};

namespace {

TEST_P(SerializerRoundTrip, NestedOptionsKeepEveryField)
{
    TTestOptions src;
    FillOptions(src);
    const QByteArray doc = Save(*Make(GetParam()), &src);
    // A second serializer does the reading, so nothing can be carried over from writing except the
    // bytes themselves.
    auto back = Load<TTestOptions>(*Make(GetParam()), doc);
    ASSERT_TRUE(back);
    ExpectSameOptions(src, *back);
    // The ignored member is neither written nor read.
    EXPECT_FALSE(doc.contains("hunter2"));
    EXPECT_FALSE(doc.contains("Password"));
    EXPECT_EQ(back->Password, QStringLiteral("secret"));
    // Read-only non-object members are not members of the document.
    EXPECT_FALSE(doc.contains("Derived"));
    // The element attribute renames.
    EXPECT_TRUE(doc.contains("proxy"));
    // The search is case sensitive, so the renamed lower-case proxy does not match here.
    EXPECT_FALSE(doc.contains("Proxy"));
}

TEST_P(SerializerRoundTrip, DefaultObjectRoundTripsAndNilMemberStaysNil)
{
    TTestOptions src;
    const QByteArray doc = Save(*Make(GetParam()), &src);
    // A null object member is left out of the document altogether instead of being written as an
    // empty value.
    EXPECT_FALSE(doc.contains("Backup"));
    auto back = Load<TTestOptions>(*Make(GetParam()), doc);
    ASSERT_TRUE(back);
    ExpectSameOptions(src, *back);
    EXPECT_EQ(back->Backup, nullptr);
}

// Three saved items meet five old ones. Appending would give eight, and overwriting by position
// would leave two old ones at the end; only replacing the content gives exactly three. Items is a
// plain list property, Numbers a list object behind a getter.
TEST_P(SerializerRoundTrip, ListsHoldExactlyTheDocumentItems)
{
    TPrefilled src;
    src.Items = {TKeyItem{QStringLiteral("a")}, TKeyItem{QStringLiteral("b")}, TKeyItem{QStringLiteral("c")}};
    src.Numbers()->Items = {4, 5, 6};
    auto s = CreateSerializer(GetParam(), QMetaType::fromType<TPrefilled *>());
    auto stream = s->Serialize(QVariant::fromValue(&src));
    stream->seek(0);
    const QByteArray doc = stream->readAll();
    // The new object starts with five items in each list.
    auto back = Load<TPrefilled>(*CreateSerializer(GetParam(), QMetaType::fromType<TPrefilled *>()), doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Items, src.Items);
    EXPECT_EQ(back->Numbers()->Items, QList<int>({4, 5, 6}));
}

TEST_P(SerializerRoundTrip, ObjectListIsClearedThenFilled)
{
    TListHolder src;
    src.Numbers()->Items = {4, 5, 6};
    auto s = CreateSerializer(GetParam(), QMetaType::fromType<TListHolder *>());
    auto stream = s->Serialize(QVariant::fromValue(&src));
    stream->seek(0);
    const QByteArray doc = stream->readAll();
    auto r = CreateSerializer(GetParam(), QMetaType::fromType<TListHolder *>());
    auto back = Load<TListHolder>(*r, doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Numbers()->Items, QList<int>({4, 5, 6}));
}

// The lambda supplies the suffix of the test names, so a failure reads Xml or Json instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Formats, SerializerRoundTrip, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "Xml" : "Json"; });

// ---- JSON form --------------------------------------------------------------------

TEST(JsonSerializer, WritesMembersInOrderCompactAndEscaped)
{
    TExample e;
    FillExample(e);
    TJsonSerializer s(QMetaType::fromType<TExample *>());
    auto stream = s.Serialize(QVariant::fromValue(&e));
    // JSON output comes back already rewound, while the XML test expects its stream to stand at
    // the end. Code that handles both should seek to 0 first.
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(stream->readAll(),
              QByteArray(R"J({"Name":"a\/b","Count":3,"Visible":"True","Origin":"(1.5,2)","Items":[{"Key":"k"}]})J"));
}

TEST(JsonSerializer, TextIsPureAsciiAndSingleWidensTo15Digits)
{
    TTestOptions o;
    o.Name = QStringLiteral("é\b\x01");
    // Widening 0.1f to double gives 0.10000000149011612, and 15 significant digits of that are
    // 0.100000001490116, the text expected below.
    o.Scale = 0.1f;
    o.Items.clear();
    const QByteArray doc = Save(*Make(1), &o);
    EXPECT_TRUE(doc.contains(R"("Name":"\u00E9\b\u0001")")) << doc.constData();
    EXPECT_TRUE(doc.contains(R"("Scale":0.100000001490116)")) << doc.constData();
    EXPECT_TRUE(doc.contains(R"("Items":[])")) << doc.constData();
    for (char c : doc) {
        // The cast is needed because char may be signed, which would make bytes from 128 up
        // negative. The lower bound also rules out raw line breaks and tabs.
        EXPECT_TRUE(uchar(c) >= 32 && uchar(c) < 128);
    }
}

TEST(JsonSerializer, UnknownMembersIgnoredWrongTypesKeepDefaults)
{
    const QByteArray doc = R"J({"Unknown":5,"Name":"n","Count":"abc","Visible":"maybe","Ratio":"x",
        "Items":"not a list","Recent":["a",{"x":1},"b"],"proxy":{"Port":"x","Host":"h","Kind":"PKHTTP"},
        "Window":7,"Sides":"[sdTop,nonsense]","Size":"(1,x)","Origin":"1,2","Backup":{"Nothing":1}})J";
    auto back = Load<TTestOptions>(*Make(1), doc);
    ASSERT_TRUE(back);
    TTestOptions def;
    EXPECT_EQ(back->Name, QStringLiteral("n"));
    EXPECT_EQ(back->Count, def.Count);
    EXPECT_EQ(back->Visible, def.Visible);
    EXPECT_EQ(back->Ratio, def.Ratio);
    EXPECT_EQ(back->Items, def.Items);
    // The object between the two strings is skipped without leaving an empty entry in its place.
    EXPECT_EQ(back->Recent, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(back->Proxy()->Port, 8080);
    EXPECT_EQ(back->Proxy()->Host, QStringLiteral("h"));
    EXPECT_EQ(back->Proxy()->Kind, TProxyOptions::pkHttp); // names match without regard to case
    EXPECT_EQ(back->Window, def.Window);
    // One unknown name rejects the whole set: sdTop is valid but is not kept on its own.
    EXPECT_EQ(back->Sides, def.Sides);
    EXPECT_EQ(back->Size, def.Size);
    EXPECT_EQ(back->Origin, QPointF(0, 0)); // no leading bracket reads as (0,0)
    // An object made for the document that received nothing is dropped again.
    EXPECT_EQ(back->Backup, nullptr);
}

TEST(JsonSerializer, MemberNamesAreMatchedExactly)
{
    // The document name of the member is proxy, so the property name Proxy is treated as unknown,
    // and so is name in place of Name. Enum values, in contrast, ignore case.
    auto back = Load<TTestOptions>(*Make(1), R"({"Proxy":{"Host":"h"},"name":"x"})");
    EXPECT_EQ(back->Proxy()->Host, QStringLiteral("localhost"));
    EXPECT_EQ(back->Name, QStringLiteral("default"));
}

TEST(JsonSerializer, UnreadableDocumentRaises)
{
    // The last two are well-formed JSON, but the root of a document has to be an object, so an
    // array or a bare string is refused like broken text.
    for (const char *bad : {"{\"Name\":", "", "[1,2]", "\"text\""}) {
        QBuffer b;
        b.setData(bad);
        b.open(QIODevice::ReadOnly);
        EXPECT_THROW(Make(1)->Deserialize(b), EXmlSerializationError) << bad;
    }
}

// ---- XML form --------------------------------------------------------------------

TEST(XmlSerializer, WritesRootNamedByAttributeAndChildElements)
{
    TExample e;
    FillExample(e);
    TXmlSerializer s(QMetaType::fromType<TExample *>());
    auto stream = s.Serialize(QVariant::fromValue(&e));
    EXPECT_EQ(stream->pos(), stream->size());
    stream->seek(0);
    // Removing all whitespace makes the check independent of indentation. This works because no
    // value set by FillExample contains any.
    const QString text = QString::fromUtf8(stream->readAll()).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(QStringLiteral("<TExample><Name>a/b</Name><Count>3</Count><Visible>True</Visible>"
                                             "<Origin>(1.5,2)</Origin><Items><item><Key>k</Key></item></Items>"
                                             "</TExample>")))
        << qPrintable(text);
}

TEST(XmlSerializer, DocumentIsIndentedXmlWithDeclaration)
{
    TTestOptions o;
    FillOptions(o);
    const QByteArray doc = Save(*Make(0), &o);
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\"")) << doc.left(60).constData();
    EXPECT_TRUE(doc.contains("\n  <Name>")) << doc.constData();
    EXPECT_TRUE(doc.contains("<Sides>[sdLeft,sdBottom]</Sides>")) << doc.constData();
    EXPECT_TRUE(doc.contains("<Size>(640,480)</Size>")) << doc.constData();
    EXPECT_TRUE(doc.contains("<Ratio>0.1</Ratio>")) << doc.constData();
}

TEST(XmlSerializer, UnknownElementsIgnoredWrongTypesKeepDefaults)
{
    // Numbers need a point as decimal separator, so 1,5 leaves Ratio at 0.5, and yes is not
    // accepted as a truth value.
    const QByteArray doc = "<options><Unknown>5</Unknown><Name>n</Name><Count>abc</Count><Ratio>1,5</Ratio>"
                           "<Visible>yes</Visible><proxy><Port>x</Port><Host>h</Host></proxy>"
                           "<Items><item><Key>1</Key></item><other><Key>2</Key></other></Items></options>";
    auto back = Load<TTestOptions>(*Make(0), doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, QStringLiteral("n"));
    EXPECT_EQ(back->Count, 1);
    EXPECT_EQ(back->Ratio, 0.5);
    EXPECT_FALSE(back->Visible);
    EXPECT_EQ(back->Proxy()->Port, 8080);
    EXPECT_EQ(back->Proxy()->Host, QStringLiteral("h"));
    // Items are taken by position whatever their element names.
    ASSERT_EQ(back->Items.size(), 2);
    EXPECT_EQ(back->Items[1].Key, QStringLiteral("2"));
}

TEST(XmlSerializer, DamagedOrDoctypeDocumentRaises)
{
    // The third document is well formed; it is refused for its DOCTYPE, entity declaration
    // included.
    for (const char *bad : {"<options><Name>", "", "<!DOCTYPE x [<!ENTITY e \"v\">]><options/>"}) {
        QBuffer b;
        b.setData(bad);
        b.open(QIODevice::ReadOnly);
        EXPECT_THROW(Make(0)->Deserialize(b), EXmlSerializationError) << bad;
    }
}

TEST(SerializerRecords, RecordRootRoundTrips)
{
    TWindowRecord w;
    w.Bounds = QRect(5, 6, 7, 8);
    w.Maximized = true;
    // Zero differs from the default of 7, so leaving zero values out when writing would be noticed
    // on reading.
    w.Monitor = 0;
    for (int format : {0, 1}) {
        auto s = CreateSerializer(format, QMetaType::fromType<TWindowRecord>());
        auto stream = s->Serialize(QVariant::fromValue(w));
        stream->seek(0);
        QBuffer b;
        b.setData(stream->readAll());
        b.open(QIODevice::ReadOnly);
        // With a record as the root, the variant holds the value itself and not a pointer, so
        // there is no object to own or delete.
        const QVariant back = CreateSerializer(format, QMetaType::fromType<TWindowRecord>())->Deserialize(b);
        ASSERT_EQ(back.metaType(), QMetaType::fromType<TWindowRecord>()) << format;
        EXPECT_EQ(back.value<TWindowRecord>(), w) << format;
    }
}

// ---- mapping rules -------------------------------------------------------------------

TEST(SerializerMapping, FamilyAttributeOtherThanIgnoreOrElementRaises)
{
    try {
        // The attributes are checked while the serializer is being built, so the error comes
        // before any object or document is involved.
        TJsonSerializer s(QMetaType::fromType<TBadAttr *>());
        FAIL() << "no exception";
    } catch (const EXmlSerializationError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A member can have only one TCustomXmlAttribute: TBadAttr.Name"));
    }
}

TEST(SerializerMapping, TypeThatHoldsItselfIsRefused)
{
    EXPECT_THROW(TJsonSerializer(QMetaType::fromType<TSelfHolder *>()), EXmlSerializationError);
}

TEST(SerializerMapping, FormatNumberSelectsBackEnd)
{
    // The temporary serializer lives until the end of the full expression, so the raw pointer is
    // valid for the cast and the comparison.
    EXPECT_NE(dynamic_cast<TXmlSerializer *>(Make(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<TJsonSerializer *>(Make(1).get()), nullptr);
    EXPECT_THROW(Make(2), EBrimError);
}

TEST(SerializerTextRecords, ParseTable)
{
    using namespace TalvikSerial;
    // Integer points drop the fraction towards zero, so 2.9 becomes 2 and -2.9 becomes -2.
    // Rectangles list their edges and round halves to even: 0.5, 1.5, 2.5, 3.5 become 0, 2, 2, 4,
    // which is position (0, 2) and size 2 by 2. One bad number in a QRectF gives an empty
    // rectangle, whereas a bad QSize throws.
    struct Case
    {
        QMetaType type;
        const char *text;
        QVariant expected;
    } cases[] = {
        {QMetaType::fromType<QPoint>(), "(2.9,-2.9)", QPoint(2, -2)},
        {QMetaType::fromType<QRect>(), "(0.5,1.5,2.5,3.5)", QRect(QPoint(0, 2), QSize(2, 2))},
        {QMetaType::fromType<QPointF>(), "1,2", QPointF(0, 0)},
        {QMetaType::fromType<QPointF>(), "(1.5,2)", QPointF(1.5, 2)},
        {QMetaType::fromType<QRectF>(), "(1,2,x,4)", QRectF()},
        {QMetaType::fromType<QSize>(), "( 3 , 4 )", QSize(3, 4)},
        {QMetaType::fromType<QSizeF>(), "(0.5,2)", QSizeF(0.5, 2)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StrToTextRecord(c.type, QString::fromLatin1(c.text)), c.expected) << c.text;
    }
    EXPECT_THROW(StrToTextRecord(QMetaType::fromType<QSize>(), QStringLiteral("(3,x)")), EConvertError);
    // The text holds edges, not a size: right is 1 + 3 = 4 and bottom is 2 + 4 = 6. This is not
    // QRect::right(), which would return 3.
    EXPECT_EQ(TextRecordToStr(QRect(QPoint(1, 2), QSize(3, 4))), QStringLiteral("(1,2,4,6)"));
    EXPECT_EQ(TextRecordToStr(QPoint(3, -1)), QStringLiteral("(3,-1)"));
}

// ---- reflection helpers ---------------------------------------------------------------

TEST(RttiUtils, BasicMethodPrefersParameterlessOverload)
{
    // The lower-case name shows that the lookup ignores case. Of the two Clear overloads it has to
    // return the one that can be called without arguments, although the other is declared first.
    auto m = TSvRttiInfo::GetBasicMethod(QStringLiteral("clear"), &TIntList::staticMetaObject);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->parameterCount(), 0);
    EXPECT_FALSE(TSvRttiInfo::GetBasicMethod(QStringLiteral("NoSuchMethod"), &TIntList::staticMetaObject));
}

TEST(RttiUtils, CreateTypePrefersRegisteredConstructor)
{
    const QMetaType t = QMetaType::fromType<TProxyOptions *>();
    QVariant plain = TSvRttiInfo::CreateType(t);
    std::unique_ptr<QObject> a(TSvRttiInfo::ObjectOf(plain));
    ASSERT_TRUE(a);
    EXPECT_EQ(static_cast<TProxyOptions *>(a.get())->Port, 8080);
    TSvRttiInfo::RegisterConstructor(t, [t] {
        auto *p = new TProxyOptions;
        p->Port = 1;
        return TSvRttiInfo::ObjectValue(p, t);
    });
    std::unique_ptr<QObject> b(TSvRttiInfo::ObjectOf(TSvRttiInfo::CreateType(t)));
    // The registration applies to the type, not to this test, so it is taken back at once;
    // otherwise later TProxyOptions objects made through CreateType would start with port 1.
    TSvRttiInfo::UnregisterConstructor(t);
    EXPECT_EQ(static_cast<TProxyOptions *>(b.get())->Port, 1);
    // A class without a parameterless invokable constructor cannot be made.
    EXPECT_FALSE(TSvRttiInfo::CreateType(QMetaType::fromType<TBadAttr *>()).isValid());
}

TEST(RttiUtils, ArrayEnumeratorYieldsItemsInOrderThenStops)
{
    for (const QList<int> &items : {QList<int>{1, 2, 3}, QList<int>{}}) {
        TEnumerableFactory f(QVariant::fromValue(items));
        auto e = f.GetEnumerator();
        QList<int> seen;
        while (e->MoveNext())
            seen << e->Current().toInt();
        EXPECT_EQ(seen, items);
        // Asking again after the end must still give false, for the empty list as well.
        EXPECT_FALSE(e->MoveNext());
    }
    EXPECT_THROW(TEnumerableFactory(QVariant()).GetEnumerator(), EEnumerableFactoryException);
    EXPECT_THROW(TEnumerableFactory(QVariant(5)).GetEnumerator(), EEnumerableFactoryException);
}

TEST(RttiUtils, ObjectEnumeratorWalksTheList)
{
    TIntList list;
    list.Items = {7, 8};
    // The factory receives a pointer, so the list has to outlive the walk; items come through
    // GetEnumerator, MoveNext and Current of the class itself.
    TEnumerableFactory f(QVariant::fromValue(&list));
    auto e = f.GetEnumerator();
    QList<int> seen;
    while (e->MoveNext())
        seen << e->Current().toInt();
    EXPECT_EQ(seen, list.Items);
}

TEST(RttiUtils, ArrayElementAddAppendsAfterOldItems)
{
    auto add = TElementAddFactory::CreateElementAdd(QVariant::fromValue(QList<int>{1, 2}));
    for (int v : {3, 4, 5})
        add->Add(v);
    // Completes the additions before the list is read back; the result is taken from List(), since
    // the source list was passed in by value.
    add->AddFinalize();
    EXPECT_EQ(add->List().value<QList<int>>(), QList<int>({1, 2, 3, 4, 5}));
    EXPECT_THROW(TArrayElementAdd{QVariant(5)}, EArrayElementAddException);
    EXPECT_THROW(TElementAddFactory::CreateElementAdd(QVariant(5)), EElementAddException);
    // The braces matter: with round brackets this statement would declare a function named
    // QVariant, and no object would be built. An empty variant raises a different exception type
    // than a variant holding something that is not a list.
    EXPECT_THROW(TArrayElementAdd{QVariant()}, EElementAddException);
    EXPECT_EQ(TElementAddFactory::GetAddType(QMetaType::fromType<QStringList>()), QMetaType::fromType<QString>());
    EXPECT_EQ(TElementAddFactory::GetAddType(QMetaType::fromType<TIntList *>()), QMetaType::fromType<int>());
}

TEST(RttiUtils, AttributesReadFromClassInfo)
{
    // The attribute classes are registered before the class-info entries are looked up as typed
    // attributes.
    RegisterTalvikAttributes();
    auto root = TAttrUtils::GetAttribute<tvRootAttribute>(&TTestOptions::staticMetaObject);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), QStringLiteral("options"));
    std::shared_ptr<TTalvikNameAttribute> named;
    // The lookup uses the property name Proxy, and the matching attribute is handed back through
    // the last argument, whose type decides which kind is searched for.
    EXPECT_TRUE(TAttrUtils::HasAttribute(&TTestOptions::staticMetaObject, QStringLiteral("Proxy"), named));
    EXPECT_EQ(named->Name(), QStringLiteral("proxy"));
    EXPECT_FALSE(TAttrUtils::GetAttribute<tvIgnoreAttribute>(&TTestOptions::staticMetaObject, QStringLiteral("Name")));
}

} // namespace

#include "SerializerTest.moc"
