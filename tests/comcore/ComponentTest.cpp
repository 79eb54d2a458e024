#include <gtest/gtest.h>

#include "ComFakes.h"
#include "editor/messages/UBrimDispatchMessage.h"

#include <QFile>
#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>

#include <sstream>
#include "support/TestSupport.h"

using brim::test::RawXml;

using namespace comfakes;

namespace {

class ComponentTest : public ::testing::Test
{
protected:
    TFakeServices Services;

    TFakeGroup *NewRoot() { return TBrimComponent::Construct<TFakeGroup>(nullptr, "__group__", &Services.Layer, -1); }
    TTestCom *NewCom(TFakeGroup *parent, int z = -1, const QString &type = QStringLiteral("Shape"))
    {
        return TBrimComponent::Construct<TTestCom>(parent, type, &Services.Layer, z);
    }
};

// ---------------------------------------------------------------- construction

TEST_F(ComponentTest, RootWithoutParentHasFixedIdAndChildrenAreInsertedByZOrder)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    EXPECT_EQ(root->ID(), RootGroupID);
    EXPECT_TRUE(root->IsRootGroup());
    EXPECT_EQ(root->ParentGroupCom(), nullptr);

    TTestCom *a = NewCom(root.get());
    TTestCom *b = NewCom(root.get());
    TTestCom *c = NewCom(root.get(), 0);
    EXPECT_EQ(root->GetComItems(), (QList<TBrimComponent *>{c, a, b}));
    TTestCom *d = NewCom(root.get(), 99);
    EXPECT_EQ(root->GetComItems().indexOf(d), 3);
    EXPECT_EQ(root->IndexOfControl(d), 3);
    TTestCom *e = NewCom(root.get(), -5); // kept out of the children
    EXPECT_EQ(root->GetComItems().indexOf(e), -1);
    EXPECT_EQ(e->ParentGroupCom(), root.get());
    delete e;

    EXPECT_EQ(a->ID().size(), 36);
    EXPECT_NE(a->ID(), b->ID());
    EXPECT_EQ(a->Caption(), QStringLiteral("Test Com"));
    EXPECT_FALSE(a->IsCreateRuning());
}

TEST_F(ComponentTest, FailedInitialisationLeavesParentAndIsFreed)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    NewCom(root.get());
    EXPECT_THROW(TBrimComponent::Construct<TTestCom>(root.get(), QString(), &Services.Layer, -1), EBrimError);
    EXPECT_EQ(root->GetComItems().size(), 1);

    struct TFailing : TTestCom
    {
        TFailing(IBrimComGroup *g, IPageWorkerLayer *l) : TTestCom(g, QStringLiteral("Shape"), l, 0)
        {
            FailInInit = true;
        }
    };
    EXPECT_THROW(TBrimComponent::Construct<TFailing>(root.get(), &Services.Layer), std::runtime_error);
    EXPECT_EQ(root->GetComItems().size(), 1);
    EXPECT_EQ(root->ControlsCount(), 1);
}

TEST_F(ComponentTest, EmptyTypeIdMessage)
{
    try {
        TBrimComponent::Construct<TTestCom>(nullptr, QString(), &Services.Layer, -1);
        FAIL();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Com type ID error. "));
    }
}

TEST_F(ComponentTest, GroupFreesChildrenWhichNeverTouchItsList)
{
    auto *root = NewRoot();
    QPointer<TTestCom> a = NewCom(root);
    QPointer<TTestCom> b = NewCom(root);
    delete root;
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(ComponentTest, FreedChildLeavesItsGroup)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *a = NewCom(root.get());
    TTestCom *b = NewCom(root.get());
    delete a;
    EXPECT_EQ(root->GetComItems(), QList<TBrimComponent *>{b});
}

// ---------------------------------------------------------------- published properties

TEST_F(ComponentTest, PublishedNamesAreOnlyTheComponentsOwn)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *c = NewCom(root.get());
    const QStringList names = c->PublishedPropertyNames();
    for (const char *own : {"LinkEvent", "LinkAniDuration", "ScaleX", "ScaleY", "Height", "Width", "Alpha100",
                            "Caption", "LinkContent", "X", "Y", "RemarkText", "ExternalURL", "IsCommentCom",
                            "IsShow", "Visible", "RotateAngle", "RotationCenter", "Color", "Text"})
        EXPECT_TRUE(names.contains(QLatin1String(own))) << own;
    for (const char *framework : {"x", "y", "width", "height", "visible", "opacity", "rotation", "scale",
                                  "objectName", "parent", "enabled", "pos", "z"})
        EXPECT_FALSE(c->HasPublishedProperty(QLatin1String(framework))) << framework;
    EXPECT_FALSE(c->GetComponentPropValue(QStringLiteral("opacity")).isValid());
}

TEST_F(ComponentTest, GenericAccessByName)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *c = NewCom(root.get());

    c->SetComponentPropValue(QStringLiteral("Alpha100"), 50);
    EXPECT_FLOAT_EQ(c->Opacity(), 0.5f);
    c->Alpha()->SetValue(0.3f);
    EXPECT_NEAR(c->GetComponentPropValue(QStringLiteral("Alpha100")).toDouble(), 30, 1e-4);

    // Colours take the low 32 bits of a 64-bit value.
    c->SetComponentPropValue(QStringLiteral("Color"), QVariant(qint64(0x1FF00FF00)));
    EXPECT_EQ(c->GetColor(), 0xFF00FF00u);

    c->SetComponentPropValue(QStringLiteral("Width"), 150);
    EXPECT_FLOAT_EQ(c->Width(), 150);
    c->SetComponentPropValue(QStringLiteral("Caption"), QStringLiteral("Hello"));
    EXPECT_EQ(c->GetComponentPropValue(QStringLiteral("Caption")).toString(), QStringLiteral("Hello"));

    // Unknown names, wrong kinds and null values change nothing, silently.
    c->SetComponentPropValue(QStringLiteral("NoSuchProp"), 1);
    c->SetComponentPropValue(QStringLiteral("Width"), QStringLiteral("wide"));
    c->SetComponentPropValue(QStringLiteral("Color"), QVariant());
    EXPECT_FLOAT_EQ(c->Width(), 150);
    EXPECT_EQ(c->GetColor(), 0xFF00FF00u);

    // The page worker's "from the property panel" flag is on only during the call.
    EXPECT_GT(Services.Layer.ValueFromInspectorSets, 0);
    EXPECT_FALSE(Services.Layer.ValueFromInspector);
}

TEST_F(ComponentTest, GeometryRules)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *c = NewCom(root.get());
    c->SetWidth(100);
    c->SetWidth(3);
    EXPECT_FLOAT_EQ(c->Width(), 100);
    c->SetMinSize(QSizeF(0, 0));
    c->SetWidth(3);
    EXPECT_FLOAT_EQ(c->Width(), 3);

    c->SetSize(50, 20);
    EXPECT_TRUE(c->PointInObjectLocal(51, 10));
    EXPECT_FALSE(c->PointInObjectLocal(52, 10));
    EXPECT_TRUE(c->PointInObjectLocal(10, -1));
}

TEST_F(ComponentTest, SizeLockSavesAndRestoresSizeModes)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *c = NewCom(root.get());
    c->SetSizeModes(TDirections{SmHori});
    c->SetSizeLocked(true);
    EXPECT_TRUE(c->SizeModes().IsEmpty());
    EXPECT_FALSE(Services.Layer.Editor.Enabled.value("IsAutoSize", true));
    EXPECT_FALSE(Services.Layer.Editor.Enabled.value("Width", true));
    EXPECT_FALSE(Services.Layer.Editor.Enabled.value("Height", true));
    EXPECT_TRUE(Services.Layer.Editor.Notified.contains("SizeLocked")); // published by this class
    c->SetSizeLocked(false);
    EXPECT_EQ(c->SizeModes(), TDirections{SmHori});
    EXPECT_TRUE(Services.Layer.Editor.Enabled.value("Width", false));

    c->SetSizeLocked(true);
    c->SetIsAutoSize(true);
    c->SetSizeLocked(false);
    EXPECT_TRUE(c->SizeModes().IsEmpty()); // auto size keeps them off
}

TEST_F(ComponentTest, LockingDispatchesAPropertyMessageAndSelects)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *c = NewCom(root.get());
    TControl watcher;
    c->FreeNotification(&watcher);
    struct TListener
    {
        QStringList Got;
        void Handle(TBrimCustomMessage *m)
        {
            auto *p = static_cast<TBrimComPropertyChangeMessage *>(m);
            Got << p->PropName() + QLatin1Char('=') + p->PropValue().toString();
        }
    } listener;
    c->AddEventListener<TBrimComPropertyChangeMessage>(TBrimCustomMessageEvent(&listener, &TListener::Handle));
    QStringList notified;
    struct TNotify
    {
        QStringList *Out;
        void On(TBrimComponent *, const QString &n, const QVariant &) { Out->append(n); }
    } notify{&notified};
    c->AddPropertyChangeNotify(TBrimComPropertyChangeEvent(&notify, &TNotify::On));
    c->AddPropertyChangeNotify(TBrimComPropertyChangeEvent(&notify, &TNotify::On));

    c->SetIsLocked(true, true);
    EXPECT_TRUE(c->Locked());
    EXPECT_FALSE(c->HitTest());
    EXPECT_TRUE(root->Selection.isEmpty());
    c->SetIsLocked(false, true);
    EXPECT_EQ(root->Selection, QList<TBrimComponent *>{c});
    EXPECT_EQ(listener.Got, (QStringList{"Locked=true", "Locked=false"}));
    EXPECT_EQ(notified, (QStringList{"Locked", "Locked"})); // registered once
}

TEST_F(ComponentTest, ZOrderMovesKeepItemsAndChildrenInStep)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *a = NewCom(root.get());
    TTestCom *b = NewCom(root.get());
    TTestCom *c = NewCom(root.get());
    a->BringtoFrontSelf();
    EXPECT_EQ(root->GetComItems(), (QList<TBrimComponent *>{b, c, a}));
    EXPECT_EQ(root->IndexOfControl(a), 2);
    EXPECT_EQ(a->ZOrder(), 2);
    EXPECT_EQ(b->ZOrder(), 0);
    a->BringForwardBy(1); // already top-most
    EXPECT_EQ(a->ZOrder(), 2);
    a->SendBackwardBy(-1);
    EXPECT_EQ(root->GetComItems(), (QList<TBrimComponent *>{b, a, c}));
    c->SendToBackSelf();
    EXPECT_EQ(root->GetComItems(), (QList<TBrimComponent *>{c, b, a}));
    EXPECT_EQ(root->IndexOfControl(c), 0);
}

TEST_F(ComponentTest, GroupPathAndRootLookup)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    auto *g1 = TBrimComponent::Construct<TFakeGroup>(root.get(), "__group__", &Services.Layer, -1);
    auto *g2 = TBrimComponent::Construct<TFakeGroup>(g1, "__group__", &Services.Layer, -1);
    TTestCom *c = NewCom(g2);
    QString path;
    c->GetGroupPathToRootGroup(path);
    EXPECT_EQ(path, g1->ID() + QLatin1Char(',') + g2->ID());
    g1->GetGroupPathToRootGroup(path);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(c->GetGroupGroup(), root.get());

    std::unique_ptr<TTestCom> lone(NewCom(nullptr));
    EXPECT_THROW(lone->GetGroupGroup(), EBrimError);
}

TEST_F(ComponentTest, PlatformDefaultSizes)
{
    struct TCase
    {
        TBrimPlatform Platform;
        float CheckBox, Button;
        int Text;
    };
    for (const TCase &t : {TCase{MtPad, 36, 48, 14}, TCase{MtMobile, 36, 48, 14}, TCase{MtWeb, 19, 28, 14},
                           TCase{MtDesktop, 16, 28, 12}}) {
        Services.Layer.Platform = t.Platform;
        std::unique_ptr<TTestCom> c(NewCom(nullptr));
        EXPECT_EQ(c->GetDefaultCheckBoxSize(), t.CheckBox);
        EXPECT_EQ(c->GetDefaultButtonHeight(), t.Button);
        EXPECT_EQ(c->GetDefaultTextSize(), t.Text);
    }
}

TEST_F(ComponentTest, ExternalUrlOfAnExistingFileWithBackslashes)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/a b.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    std::unique_ptr<TTestCom> c(NewCom(nullptr));
    QString backslashed = file;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    c->SetExternalURL(backslashed);
    EXPECT_EQ(c->ExternalURL(), QStringLiteral("file://") + file);
    c->SetExternalURL(QStringLiteral("file:///x\\y"));
    EXPECT_EQ(c->ExternalURL(), QStringLiteral("file:///x/y"));
    c->SetExternalURL(QStringLiteral("https://example.org/a#frag"));
    EXPECT_EQ(c->ExternalURL(), QStringLiteral("https://example.org/a#frag"));
    c->SetExternalURL(QString());
    EXPECT_TRUE(c->ExternalURL().isEmpty());
}

// A typed address is kept as it stands when it names a scheme and a host;
// only a text that is no whole address becomes a web address.
TEST_F(ComponentTest, ExternalUrlGetsHttpOnlyWhenItHasNoSchemeOrHost)
{
    const struct
    {
        const char *Typed, *Stored;
    } cases[] = {
        {"https://example.com/a b", "https://example.com/a b"},
        {"https://example.com/a?q=1#part", "https://example.com/a?q=1#part"},
        {"ftp://user:pw@files.example.org:21/x", "ftp://user:pw@files.example.org:21/x"},
        {"http://[::1]:8080/x", "http://[::1]:8080/x"},
        {"https://example.com\\docs\\a.html", "https://example.com/docs/a.html"},
        {"example.com/a b", "http://example.com/a b"},
        {"example.com/page?q=1", "http://example.com/page?q=1"},
        {"www.example.com", "http://www.example.com"},
        {"mailto:someone@example.org", "http://mailto:someone@example.org"},
        {"http:///no-host", "http://http:///no-host"},
        {"http://user@/no-host", "http://http://user@/no-host"},
        {"://example.com", "http://://example.com"},
    };
    std::unique_ptr<TTestCom> c(NewCom(nullptr));
    for (const auto &tc : cases) {
        c->SetExternalURL(QString::fromUtf8(tc.Typed));
        EXPECT_EQ(c->ExternalURL(), QString::fromUtf8(tc.Stored)) << tc.Typed;
    }
}

// ---------------------------------------------------------------- XML

TEST_F(ComponentTest, DefaultValuedComponentWritesOnlyAttributes)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *c = NewCom(root.get());
    c->SetPoisition(10.5f, 11.5f); // ties to even: 10 and 12
    const pugi::xml_node n = c->GetXmlNode();
    EXPECT_FALSE(n.first_child()) << RawXml(n);
    QStringList attrs;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        attrs << QString::fromUtf8(a.name());
    EXPECT_EQ(attrs, (QStringList{"controlID", "controlTypeID", "x", "y", "w", "h", "zOrder"}));
    EXPECT_EQ(ReadAttrInt(n, "x", -1), 10);
    EXPECT_EQ(ReadAttrInt(n, "y", -1), 12);
    c->SetRepeatID(QStringLiteral("r1"));
    EXPECT_EQ(ReadAttrStr(c->GetXmlNode(), "repeatID"), QStringLiteral("r1"));
}

TEST_F(ComponentTest, CaptionIsWrittenOnlyWhenItDiffersFromDisplayName)
{
    std::unique_ptr<TTestCom> c(NewCom(nullptr));
    c->SetCaption(QStringLiteral("two words"));
    pugi::xml_node n = c->GetXmlNode();
    EXPECT_EQ(ReadChildStr(n, "caption"), QStringLiteral("two+words"));
    std::unique_ptr<TTestCom> d(NewCom(nullptr));
    d->SetCaption(QStringLiteral("x"));
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("control");
    WriteAttrStr(e, "controlTypeID", "Shape");
    d->SetXmlNode(e);
    EXPECT_EQ(d->Caption(), QStringLiteral("Test Com"));
}

TEST_F(ComponentTest, WrittenAndReadBackIsEqualPropertyByProperty)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *a = NewCom(root.get());
    a->SetPoisition(12, 34);
    a->SetSize(200, 80);
    a->SetCaption(QStringLiteral("Save, then load"));
    a->SetColor(0x80112233);
    a->SetBorderColor(0xFF00FF00);
    a->SetBorderVisible(false);
    a->SetIsAutoSize(true);
    a->SetSizeLocked(true);
    a->SetIsLocked(true, false);
    a->SetStatus(MsDisabled);
    a->SetComponentPropValue(QStringLiteral("Alpha100"), 30);
    a->Rotation()->SetValue(-45);
    a->SetRotation(a->Rotation());
    a->SetAlias(QStringLiteral("alias & <more>"));
    a->SetExternalURL(QStringLiteral("https://example.org/?q=1&r=2"));
    a->SetRemarkText(QStringLiteral("a remark\nwith two lines"));
    a->SetIsCommentCom(true);
    a->SetCanMove(false);
    a->SetShowVerticalScrollBar(true);
    a->VScrollProgress()->SetValue(40);
    a->SetShowHorizontalScrollBar(true);
    a->HScrollProgress()->SetValue(70);
    a->SetUseShadowEffect(true);
    a->SetShadowColor(0xFF123456);
    a->ShadowOffset()->SetValue(5);
    a->ShadowAngle()->SetValue(90);
    a->ShadowBlur()->SetValue(0.3f);
    a->SetRepeatID(QStringLiteral("rep"));

    pugi::xml_document doc;
    doc.append_copy(a->GetXmlNode());
    TTestCom *b = NewCom(root.get());
    b->SetXmlNode(doc.first_child());

    for (const QString &name : a->PublishedPropertyNames()) {
        // Link areas are made afresh on reading, each with a new ID.
        if (name == QLatin1String("LinkContent"))
            continue;
        EXPECT_EQ(a->GetComponentPropValue(name), b->GetComponentPropValue(name)) << name.toStdString();
    }
    EXPECT_EQ(b->BoundsRect(), QRectF(12, 34, 200, 80));
    EXPECT_EQ(b->BorderColor(), a->BorderColor());
    EXPECT_EQ(b->BorderVisible(), a->BorderVisible());
    EXPECT_EQ(b->IsAutoSize(), a->IsAutoSize());
    EXPECT_EQ(b->SizeLocked(), a->SizeLocked());
    EXPECT_EQ(b->Locked(), a->Locked());
    EXPECT_EQ(b->Status(), a->Status());
    EXPECT_FLOAT_EQ(b->Opacity(), a->Opacity());
    EXPECT_FLOAT_EQ(b->RotationAngle(), -45);
    EXPECT_EQ(b->Alias(), a->Alias());
    EXPECT_EQ(b->CanMove(), a->CanMove());
    EXPECT_EQ(b->ShowVerticalScrollBar(), true);
    EXPECT_FLOAT_EQ(b->VScrollProgress()->Value(), 40);
    EXPECT_FLOAT_EQ(b->HScrollProgress()->Value(), 70);
    EXPECT_EQ(b->UseShadowEffect(), true);
    EXPECT_EQ(b->ShadowColor(), 0xFF123456u);
    EXPECT_FLOAT_EQ(b->ShadowOffset()->Value(), 5);
    EXPECT_FLOAT_EQ(b->ShadowAngle()->Value(), 90);
    EXPECT_FLOAT_EQ(b->ShadowBlur()->Value(), 0.3f);
    EXPECT_EQ(b->RepeatID(), QStringLiteral("rep"));
    // And it writes the same element again, apart from its own ID.
    pugi::xml_document again;
    again.append_copy(b->GetXmlNode());
    again.first_child().attribute("controlID").set_value(ReadAttrStr(doc.first_child(), "controlID").toUtf8().constData());
    EXPECT_EQ(RawXml(again.first_child()), RawXml(doc.first_child()));
}

// The value ranges are made only when asked for: what was read is written
// back the same without them, and they come with the read value when asked.
TEST_F(ComponentTest, RangesNotAskedForRoundTripAndComeWithTheReadValues)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    TTestCom *a = NewCom(root.get());
    a->SetComponentPropValue(QStringLiteral("Alpha100"), 30);
    TRange turned(-45, -360, 360, 1);
    a->SetRotation(&turned);
    a->VScrollProgress()->SetValue(40);
    a->HScrollProgress()->SetValue(70);
    a->ShadowOffset()->SetValue(5);
    a->ShadowAngle()->SetValue(90);
    a->ShadowBlur()->SetValue(0.3f);
    pugi::xml_document doc;
    doc.append_copy(a->GetXmlNode());

    TTestCom *b = NewCom(root.get());
    b->SetXmlNode(doc.first_child());
    pugi::xml_document again;
    again.append_copy(b->GetXmlNode());
    again.first_child().attribute("controlID").set_value(ReadAttrStr(doc.first_child(), "controlID").toUtf8().constData());
    EXPECT_EQ(RawXml(again.first_child()), RawXml(doc.first_child()));
    EXPECT_FLOAT_EQ(b->Opacity(), 0.3f);
    EXPECT_FLOAT_EQ(b->RotationAngle(), -45);

    struct TCase
    {
        const char *Name;
        TRange *(TBrimComponent::*Get)() const;
        float Value, Min, Max, Step;
    };
    const TCase cases[] = {
        {"opacity", &TBrimComponent::Alpha, 0.3f, 0, 1, 0.1f},
        {"rotation", &TBrimComponent::Rotation, -45, -360, 360, 1},
        {"vertical scroll", &TBrimComponent::VScrollProgress, 40, 0, 100, 10},
        {"horizontal scroll", &TBrimComponent::HScrollProgress, 70, 0, 100, 10},
        {"shadow offset", &TBrimComponent::ShadowOffset, 5, 0, 10, 1},
        {"shadow angle", &TBrimComponent::ShadowAngle, 90, 0, 360, 45},
        {"shadow blur", &TBrimComponent::ShadowBlur, 0.3f, 0, 1, 0.1f},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TRange *r = (b->*c.Get)();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ((b->*c.Get)(), r); // one object from then on
        EXPECT_FLOAT_EQ(r->Value(), c.Value);
        EXPECT_FLOAT_EQ(r->Min(), c.Min);
        EXPECT_FLOAT_EQ(r->Max(), c.Max);
        EXPECT_FLOAT_EQ(r->Frequency(), c.Step);
    }
    // A range handed in before the component's own is made gives all four numbers.
    TTestCom *c = NewCom(root.get());
    TRange other(12, -90, 90, 3);
    c->SetRotation(&other);
    EXPECT_FLOAT_EQ(c->RotationAngle(), 12);
    EXPECT_FLOAT_EQ(c->Rotation()->Min(), -90);
    EXPECT_FLOAT_EQ(c->Rotation()->Max(), 90);
    EXPECT_FLOAT_EQ(c->Rotation()->Frequency(), 3);
}

TEST_F(ComponentTest, ReadingEdgeCases)
{
    std::unique_ptr<TTestCom> c(NewCom(nullptr));
    c->SetSize(70, 70);
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("control");
    WriteAttrStr(e, "controlTypeID", "Shape");
    WriteAttrStr(e, "w", "-1");
    WriteAttrStr(e, "h", "3"); // below the minimum size: refused
    WriteAttrStr(e, "x", "abc");
    WriteChildStr(e, "isShow", ""); // empty reads as the default
    WriteChildStr(e, "status", "NoSuchStatus");
    c->SetXmlNode(e);
    EXPECT_FLOAT_EQ(c->Width(), 120); // the model's measured width
    EXPECT_FLOAT_EQ(c->Height(), 70);
    EXPECT_FLOAT_EQ(c->X(), 0);
    EXPECT_TRUE(c->IsShow());
    EXPECT_EQ(c->Status(), MsEnabled);

    // Another type's element is refused and changes nothing.
    WriteAttrStr(e, "controlTypeID", "Label");
    WriteAttrStr(e, "w", "300");
    try {
        c->SetXmlNode(e);
        FAIL();
    } catch (const EBrimError &err) {
        EXPECT_EQ(err.Message(), QStringLiteral("Type different, cannot set this value to component xml data."));
    }
    EXPECT_FLOAT_EQ(c->Width(), 120);

    // Loading from the component's own element keeps it.
    c->SetCaption(QStringLiteral("mine"));
    c->SetXmlNode(c->GetXmlNode());
    EXPECT_EQ(c->Caption(), QStringLiteral("mine"));
}

TEST_F(ComponentTest, PageLinkSurvivesAReadWriteRoundTrip)
{
    std::unique_ptr<TTestCom> c(NewCom(nullptr));
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlDocument(doc, R"(<control controlTypeID="Shape" w="10" h="10">)"
                                     R"(<links><link linkType="ltPageLink" targetPageID="P1"/></links>)"
                                     R"(</control>)"));
    c->SetXmlNode(doc.first_child());
    const pugi::xml_node n = c->GetXmlNode();
    EXPECT_EQ(ReadAttrStr(GetChildNode(GetChildNode(n, "links"), "link"), "targetPageID"), QStringLiteral("P1"));
}

// ---------------------------------------------------------------- states

TEST_F(ComponentTest, StateListRoundTripsThroughXml)
{
    std::unique_ptr<TTestCom> a(NewCom(nullptr));
    auto add = [&](const char *prop, const char *type, QVariant v, bool checked = true) {
        auto *s = new TBrimComState(QLatin1String(prop), QLatin1String(type));
        s->SetValue(v);
        s->SetIsChecked(checked);
        a->States().Add(s);
    };
    add("Text", "state_mouseOver", QStringLiteral("a, b and c"));
    add("Color", "state_mouseDown", QVariant::fromValue<quint32>(0xFF112233));
    add("Width", "state_mouseOver", QVariant(12.5));
    add("IsShow", "state_mouseDown", QVariant(false), false);
    add("Caption", "state_mouseOver", QVariant(7));

    const pugi::xml_node n = a->GetXmlNode();
    const pugi::xml_node states = GetChildNode(n, "states");
    ASSERT_TRUE(states);
    const pugi::xml_node first = states.child("state");
    EXPECT_EQ(ReadAttrStr(first, "value"), QStringLiteral("a%2C+b+and+c"));
    EXPECT_EQ(ReadAttrStr(first.next_sibling(), "value"), QStringLiteral("4279312947"));
    EXPECT_EQ(ReadAttrInt(first.next_sibling(), "varType", 0), 20);

    std::unique_ptr<TTestCom> b(NewCom(nullptr));
    b->SetXmlNode(n);
    ASSERT_EQ(b->States().Count(), 5);
    for (int i = 0; i < 5; ++i) {
        const TBrimComState *x = a->States()[i];
        const TBrimComState *y = b->States()[i];
        EXPECT_EQ(x->PropName(), y->PropName());
        EXPECT_EQ(x->StateType(), y->StateType());
        EXPECT_EQ(x->IsChecked(), y->IsChecked());
        EXPECT_EQ(x->Value().toString(), y->Value().toString()) << x->PropName().toStdString();
    }
    EXPECT_EQ(b->States()[0]->Value().toString(), QStringLiteral("a, b and c"));
    // Reading the same element again appends the states again.
    b->SetXmlNode(n);
    EXPECT_EQ(b->States().Count(), 10);
}

// A component without states makes its list only when asked: reading and
// writing it leaves no states element, and asking (as applying a state on
// hover does) leaves what is written the same; a state added then is written.
TEST_F(ComponentTest, StateListMadeWhenAskedWritesNothingUntilItHoldsAState)
{
    std::unique_ptr<TTestCom> a(NewCom(nullptr));
    pugi::xml_document read;
    read.append_copy(a->GetXmlNode());
    ASSERT_FALSE(GetChildNode(read.first_child(), "states"));

    std::unique_ptr<TTestCom> b(NewCom(nullptr));
    b->SetXmlNode(read.first_child());
    const auto written = [&] {
        pugi::xml_document doc;
        doc.append_copy(b->GetXmlNode());
        doc.first_child().attribute("controlID").set_value(ReadAttrStr(read.first_child(), "controlID").toUtf8().constData());
        return RawXml(doc.first_child());
    };
    EXPECT_EQ(written(), RawXml(read.first_child()));
    EXPECT_FALSE(b->HasAllStatesChecked());
    b->ApplyState(QStringLiteral("state_mouseOver"));
    b->RestoreState(QStringLiteral("state_mouseOver"));
    EXPECT_TRUE(b->States().IsEmpty());
    EXPECT_EQ(written(), RawXml(read.first_child()));

    auto *s = new TBrimComState(QStringLiteral("Caption"), QStringLiteral("state_mouseOver"));
    s->SetValue(QStringLiteral("over"));
    s->SetIsChecked(true);
    b->States().Add(s);
    EXPECT_TRUE(b->HasAllStatesChecked());
    b->ApplyState(QStringLiteral("state_mouseOver"));
    EXPECT_EQ(b->Caption(), QStringLiteral("over"));
    std::unique_ptr<TTestCom> c(NewCom(nullptr));
    pugi::xml_document doc;
    doc.append_copy(b->GetXmlNode());
    c->SetXmlNode(doc.first_child());
    ASSERT_EQ(c->States().Count(), 1);
    EXPECT_EQ(c->States()[0]->Value().toString(), QStringLiteral("over"));
}


TEST_F(ComponentTest, ComponentsShareOneListOfTheStatesEveryComponentOffers)
{
    std::unique_ptr<TFakeGroup> root(NewRoot());
    std::vector<TTestCom *> coms;
    for (int i = 0; i < 4; ++i)
        coms.push_back(NewCom(root.get()));
    const TBrimComStateReco *shared = coms.front()->StatesSupported().constData();
    for (TTestCom *c : coms) {
        ASSERT_EQ(c->StatesSupported().size(), 2);
        EXPECT_EQ(c->StatesSupported().at(0).StateType, QStringLiteral("state_mouseOver"));
        EXPECT_EQ(c->StatesSupported().at(1).StateType, QStringLiteral("state_mouseDown"));
        // One list for all: a page of thousands holds it once.
        EXPECT_EQ(c->StatesSupported().constData(), shared);
    }
}
TEST_F(ComponentTest, StateValueThatDoesNotConvertFailsTheRead)
{
    std::unique_ptr<TTestCom> c(NewCom(nullptr));
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlDocument(doc, R"(<control controlTypeID="Shape" w="10" h="10"><states>)"
                                     R"(<state propName="Color" stateType="state_mouseOver" isChecked="True" value="1" varType="3"/>)"
                                     R"(<state propName="Color" stateType="state_mouseDown" isChecked="True" value="blue" varType="3"/>)"
                                     R"(</states></control>)"));
    EXPECT_THROW(c->SetXmlNode(doc.first_child()), EConvertError);
    EXPECT_EQ(c->States().Count(), 1); // what was read before stays
    EXPECT_TRUE(c->IsDrawingEnabled());
}

TEST_F(ComponentTest, StateListUpdateItem)
{
    std::unique_ptr<TTestCom> c(NewCom(nullptr));
    TBrimComStateList &list = c->States();
    TBrimComState edit(QStringLiteral("Color"), StateMouseOver);
    edit.SetIsChecked(true);
    edit.SetValue(1);
    list.UpdateItem(&edit);
    edit.SetValue(2);
    list.UpdateItem(&edit);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Value().toInt(), 2);
    EXPECT_NE(list[0], &edit);

    TBrimComState down(QStringLiteral("Color"), StateMouseDown);
    down.SetIsChecked(true);
    list.UpdateItem(&down);
    edit.SetIsChecked(false);
    list.UpdateItem(&edit);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->StateType(), StateMouseDown);
    EXPECT_TRUE(list.ExistItem(QStringLiteral("Color")));
    EXPECT_FALSE(list.ExistItem(QStringLiteral("Text")));

    EXPECT_THROW(list.UpdateItem(nullptr), EBrimError);
    TBrimComStateList orphan(nullptr);
    EXPECT_THROW(orphan.UpdateItem(&edit), EBrimError);
    TControl notACom;
    EXPECT_THROW(list.Load(&notACom), EBrimError);
    EXPECT_NO_THROW(list.Load(c.get()));
}

TEST_F(ComponentTest, StatesApplyAndRestoreTheValueTakenOnEnteringPreview)
{
    for (bool composite : {false, true}) {
        std::unique_ptr<TTestCom> c(NewCom(nullptr));
        c->Composite = composite;
        c->SetColor(0xFF0000FF);
        auto *over = new TBrimComState(QStringLiteral("Color"), StateMouseOver);
        over->SetIsChecked(true);
        over->SetValue(QVariant::fromValue<quint32>(0xFFFF0000));
        c->States().Add(over);
        EXPECT_TRUE(c->HasAllStatesChecked());

        c->SaveStateOldValues();
        c->SetColor(0xFF00FF00); // an interaction changes it meanwhile
        c->ApplyState(StateMouseOver);
        EXPECT_EQ(c->GetColor(), composite ? 0xFF00FF00u : 0xFFFF0000u);
        EXPECT_EQ(c->IsInState(), !composite);
        c->RestoreState(StateMouseOver);
        EXPECT_EQ(c->GetColor(), composite ? 0xFF00FF00u : 0xFF0000FFu);
        EXPECT_FALSE(c->IsInState());
    }
}

// ---------------------------------------------------------------- painting

TEST_F(ComponentTest, RotatedTranslucentGroupPaintsItsClippedChild)
{
    QGraphicsScene scene;
    auto *root = NewRoot();
    scene.addItem(root);
    root->SetMinSize({0, 0});
    root->SetSize(200, 200);
    root->SetColor(0xFFFFFFFF);
    auto *g = TBrimComponent::Construct<TFakeGroup>(root, "__group__", &Services.Layer, -1);
    g->SetPoisition(50, 50);
    g->SetSize(100, 40);
    g->SetColor(0xFF0000FF);
    g->SetComponentPropValue(QStringLiteral("Alpha100"), 50);
    g->SetClipChildren(true);
    g->SetComponentPropValue(QStringLiteral("RotateAngle"), 90); // covers x 80..120, y 20..120
    TTestCom *child = NewCom(g);
    child->SetPoisition(60, 0);
    child->SetSize(80, 40); // sticks out of the group by 40
    child->SetColor(0xFFFF0000);

    QImage img(200, 200, QImage::Format_ARGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        scene.render(&p, QRectF(0, 0, 200, 200), QRectF(0, 0, 200, 200));
    }
    auto near = [](QRgb got, QRgb want) {
        return std::abs(qRed(got) - qRed(want)) <= 3 && std::abs(qGreen(got) - qGreen(want)) <= 3 &&
               std::abs(qBlue(got) - qBlue(want)) <= 3;
    };
    // Group: blue at 0.5 over white, rotated to stand upright.
    EXPECT_TRUE(near(img.pixel(100, 30), qRgb(127, 127, 255))) << std::hex << img.pixel(100, 30);
    EXPECT_TRUE(near(img.pixel(60, 70), qRgb(255, 255, 255))) << std::hex << img.pixel(60, 70);
    // Child: red at the group's 0.5 over the half-blue group, in the group's
    // lower part after the rotation (group x 60..100 -> scene y 80..120).
    EXPECT_TRUE(near(img.pixel(100, 110), qRgb(191, 63, 127))) << std::hex << img.pixel(100, 110);
    // The part of the child outside the group is clipped away.
    EXPECT_TRUE(near(img.pixel(100, 140), qRgb(255, 255, 255))) << std::hex << img.pixel(100, 140);
    delete root;
}

// Shown scroll bars are pictured bars: white, with an arrow box at each end
// and the thumb at the progress; the vertical one ends above the bottom strip.
TEST_F(ComponentTest, ScrollBarsArePicturedBarsInsideTheBorder)
{
    QGraphicsScene scene;
    auto *root = NewRoot();
    scene.addItem(root);
    root->SetMinSize({0, 0});
    root->SetSize(300, 200);
    TTestCom *c = NewCom(root);
    c->SetSize(200, 120);
    c->SetColor(0xFFFF0000);
    c->SetShowVerticalScrollBar(true);
    c->SetShowHorizontalScrollBar(true);
    c->HScrollProgress()->SetValue(100);
    c->SetHScrollProgress(c->HScrollProgress());
    QImage img(300, 200, QImage::Format_ARGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        scene.render(&p, QRectF(0, 0, 300, 200), QRectF(0, 0, 300, 200));
    }
    const QRgb box = qRgb(0xDD, 0xDD, 0xDD), white = qRgb(255, 255, 255), dark = qRgb(0x66, 0x66, 0x66),
               red = qRgb(255, 0, 0);
    // Vertical: x 185..199, y 1..105 (120 - 2 - 14): boxes at both ends, the
    // thumb at the top (progress 0).
    // Horizontal: x 1..185 (200 - 2 - 14), y 105..119: thumb at the right end.
    const struct
    {
        int X, Y;
        QRgb Colour;
        const char *What;
    } probes[] = {
        {187, 4, box, "top arrow box"},       {187, 102, box, "bottom arrow box"},
        {192, 20, dark, "vertical thumb"},    {192, 70, white, "vertical track"},
        {4, 108, box, "left arrow box"},      {182, 108, box, "right arrow box"},
        {150, 112, dark, "horizontal thumb"}, {50, 112, white, "horizontal track"},
        {192, 112, red, "corner below the vertical bar"},
        {183, 50, red, "left of the vertical bar"},
        {199, 50, red, "the border column"},
    };
    for (const auto &pr : probes)
        EXPECT_EQ(img.pixel(pr.X, pr.Y), pr.Colour) << pr.What << " " << std::hex << img.pixel(pr.X, pr.Y);
    delete root;
}

// A component whose element turns the shadow on casts it along the stored
// angle and distance; turned off again, the page under it is clean.
TEST_F(ComponentTest, StoredShadowIsCastAlongItsAngleAndGoesWhenTurnedOff)
{
    QGraphicsScene scene;
    auto *root = NewRoot();
    scene.addItem(root);
    root->SetMinSize({0, 0});
    root->SetSize(200, 200);
    root->SetColor(0xFFFFFFFF);
    TTestCom *c = NewCom(root);
    c->SetPoisition(50, 50);
    c->SetSize(60, 60);
    c->SetColor(0xFFFF0000);
    auto render = [&] {
        QImage img(200, 200, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        scene.render(&p, QRectF(0, 0, 200, 200), QRectF(0, 0, 200, 200));
        return img;
    };
    auto shaded = [](QRgb px) { return qRed(px) < 200 && qGreen(px) < 200 && qBlue(px) < 200; };
    EXPECT_FALSE(shaded(render().pixel(80, 113)));

    pugi::xml_document doc;
    pugi::xml_node e = doc.append_copy(c->GetXmlNode());
    WriteChildStr(e, "UseShadowEffect", "True");
    WriteChildStr(e, "ShadowOffset", "8");
    WriteChildStr(e, "ShadowAngle", "90");
    WriteChildStr(e, "ShadowBlur", "1");
    c->SetXmlNode(e);
    ASSERT_TRUE(c->UseShadowEffect());
    QImage img = render();
    EXPECT_TRUE(shaded(img.pixel(80, 113))) << "below: " << std::hex << img.pixel(80, 113);
    EXPECT_FALSE(shaded(img.pixel(113, 80))) << "right: " << std::hex << img.pixel(113, 80);
    EXPECT_EQ(img.pixel(80, 80), qRgb(255, 0, 0)) << "the component itself is drawn as before";

    // Read again with another angle: the shadow follows the stored values.
    WriteChildStr(e, "ShadowAngle", "0");
    c->SetXmlNode(e);
    img = render();
    EXPECT_TRUE(shaded(img.pixel(113, 80))) << "right: " << std::hex << img.pixel(113, 80);
    EXPECT_FALSE(shaded(img.pixel(80, 113))) << "below: " << std::hex << img.pixel(80, 113);

    WriteChildStr(e, "UseShadowEffect", "False");
    c->SetXmlNode(e);
    img = render();
    EXPECT_FALSE(shaded(img.pixel(113, 80)));
    EXPECT_FALSE(shaded(img.pixel(80, 113)));
    delete root;
}

} // namespace
