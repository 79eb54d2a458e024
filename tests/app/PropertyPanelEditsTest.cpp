// Values typed or clicked into the property panel reach the component and
// the saved page: numbers with bounds (a slider's value, opacity, a timer's
// wait), choices shown as icon buttons (text styles and alignment, a shape's
// kind, an avatar, keyboard and pointy-button directions), a vertical tab
// bar's direction, a rectangle's border thickness, and a table's text rows.
#include "PropertyEditing.h"
#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimComExtsArrow.h"
#include "components/basic/UBrimComExtsRepeater.h"
#include "editor/UBrimCurvedLineAdjuster.h"
#include "editor/UBrimGaper.h"
#include "editor/UBrimEditGroupMaskLayer.h"
#include "editor/UBrimRepeaterHander.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UScrollViewController.h"
#include "navigation/UPageZoomer.h"
#include <QPlainTextEdit>
#include "components/core/UBrimComText.h"
#include "platform/ShellLauncher.h"
#include "app/UPreviewControllerIntf.h"
#include "components/core/UBrimComInteraction.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "preview/UBrimPreviewController.h"
#include "pcommon/language/UMessageID.h"

#include "components/data/UBrimComExtsTable.h"
#include "components/data/UTableModels.h"
#include "components/data/UTableServices.h"
#include "editor/UUndo.h"
#include "pcommon/pages/UProjectManager.h"
#include "components/basic/UBrimComExtsButton.h"
#include "components/data/UBrimComExtsChart.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikFonts.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QScopeGuard>
#include <QScrollBar>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <cmath>

namespace {

using brim::test::SameValue;
using brim::test::Show;

class PropertyPanelEditsTest : public brim::test::PropertyEditingFixture
{
protected:
    void SetUp() override
    {
        PropertyEditingFixture::SetUp();
        Errors.clear();
    }

    TBrimComponent *Place(const QString &AType, TBrimPlatform APlatform = MtWeb)
    {
        if (!Window->ProjectManager() || !W() || !W()->CurrentPage()) {
            const QString platform = APlatform == MtMobile ? QStringLiteral("mobile") : QStringLiteral("web");
            if (!OpenNewProject(QStringLiteral("Edits%1.bl").arg(++Projects), {QStringLiteral("--platform"), platform}))
                return nullptr;
            W()->OnError = [this](QObject *, const QString &AText) { Errors << AText; };
        }
        return W()->RootGroup()->CreateNewCom(AType, QPointF(40, 40), true, QString());
    }

    // Saves, opens the file again and answers the component of that ID.
    TBrimComponent *SaveAndReopen(const QString &AID)
    {
        const QString file = Window->ProjectManager()->FileName();
        Window->Action(QStringLiteral("Act_ProjectSave"))->trigger();
        if (!Window->CloseProject(false) || !Window->OpenProjectFromFile(file, true) || !W())
            return nullptr;
        return ComByID(AID);
    }

    QStringList Errors;
    int Projects = 0;
};

struct TEditCase
{
    const char *Type;
    const char *Prop;
    TBrimPlatform Platform;
};

// Numbers with bounds typed into their spin box and left with Tab.
TEST_F(PropertyPanelEditsTest, RangeValuesTypedIntoThePanelAreKeptAndSaved)
{
    const struct
    {
        const char *Type;
        const char *Prop;
        const char *Typed;
        float Expected;
    } cases[] = {{"HSlider", "Progress", "70", 70}, {"Shape", "Alpha100", "60", 60}, {"Timer", "Interval", "2500", 2500},
                 {"Shape", "Thickness", "2", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Type) + "." + c.Prop);
        TBrimComponent *com = Place(QLatin1String(c.Type));
        ASSERT_NE(com, nullptr);
        const QString id = com->ID();
        ASSERT_TRUE(ClickToSelect(com));
        auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QLatin1String(c.Prop)));
        ASSERT_NE(spin, nullptr);
        ASSERT_TRUE(spin->isEnabled());
        BringIntoView(spin);
        ASSERT_TRUE(TypeInto(spin->findChild<QLineEdit *>(), QLatin1String(c.Typed), Qt::Key_Tab));
        const TPropDescription desc = TPropDescription::Of(com, QLatin1String(c.Prop));
        EXPECT_TRUE(QTest::qWaitFor([&] { return SameValue(desc, desc.Read(com), c.Expected); }, 60000))
            << Show(desc.Read(com));
        // The component is still there, shown and hit by a click.
        EXPECT_TRUE(com->IsShow());
        EXPECT_EQ(W()->RootGroup()->SelItems(), QList<TBrimComponent *>{com});
        TBrimComponent *back = SaveAndReopen(id);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(SameValue(desc, desc.Read(back), c.Expected)) << Show(desc.Read(back));
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(Window->CloseProject(false));
    }
}

// A number typed past a bound's limit is not cut by its last keystroke
// (1200 where 1100 is the most gave 120): it counts as the limit typed.
TEST_F(PropertyPanelEditsTest, ABoundTypedPastItsLimitCountsAsTheLimit)
{
    for (const char *prop : {"X", "Width"}) {
        SCOPED_TRACE(prop);
        // What each text typed into the row gives a new rectangle.
        auto typedGives = [&](const std::function<QString(int)> &ATyped, int &AMost) -> QVariant {
            TBrimComponent *com = Place(QStringLiteral("Shape"));
            if (!com || !ClickToSelect(com))
                return {};
            auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QLatin1String(prop)));
            if (!spin)
                return {};
            BringIntoView(spin);
            AMost = int(spin->maximum());
            const QVariant before = TPropDescription::Of(com, QLatin1String(prop)).Read(com);
            if (!TypeInto(spin->findChild<QLineEdit *>(), ATyped(AMost), Qt::Key_Return))
                return {};
            const TPropDescription desc = TPropDescription::Of(com, QLatin1String(prop));
            static_cast<void>(QTest::qWaitFor([&] { return desc.Read(com) != before; }, 3000));
            const QVariant after = desc.Read(com);
            EXPECT_EQ(int(spin->value()), after.toInt());
            EXPECT_TRUE(Window->CloseProject(false));
            return after;
        };
        int most = 0;
        const QVariant atLimit = typedGives([](int AMost) { return QString::number(AMost); }, most);
        ASSERT_TRUE(atLimit.isValid());
        ASSERT_GT(most, 100);
        const QVariant past = typedGives([](int AMost) { return QString::number(AMost + 100); }, most);
        EXPECT_EQ(past.toInt(), atLimit.toInt());
        EXPECT_NE(past.toInt(), (most + 100) / 10);
    }
}

// An address typed into the link address row is kept as typed when it names
// a scheme and a host; a text without them is taken as a web address. The
// saved page keeps what the row took.
TEST_F(PropertyPanelEditsTest, ATypedAddressGetsHttpOnlyWithoutSchemeOrHost)
{
    const struct
    {
        const char *Typed, *Stored;
    } cases[] = {{"https://example.com/a b", "https://example.com/a b"},
                 {"example.com/page?q=1", "http://example.com/page?q=1"},
                 {"www.example.com/a b", "http://www.example.com/a b"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        TBrimComponent *com = Place(QStringLiteral("Shape"));
        ASSERT_NE(com, nullptr);
        const QString id = com->ID();
        ASSERT_TRUE(ClickToSelect(com));
        auto *edit = qobject_cast<QLineEdit *>(RowEditor(QStringLiteral("ExternalURL")));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled());
        BringIntoView(edit);
        ASSERT_TRUE(TypeInto(edit, QString::fromUtf8(c.Typed), Qt::Key_Return));
        const QString stored = QString::fromUtf8(c.Stored);
        EXPECT_TRUE(QTest::qWaitFor([&] { return com->GetComponentPropValue(QStringLiteral("ExternalURL")) == stored; },
                                    60000))
            << com->GetComponentPropValue(QStringLiteral("ExternalURL")).toString().toStdString();
        TBrimComponent *back = SaveAndReopen(id);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetComponentPropValue(QStringLiteral("ExternalURL")).toString(), stored);
        ASSERT_TRUE(Window->CloseProject(false));
    }
}

QStringList &PreviewOpenedAddresses()
{
    static QStringList opened;
    return opened;
}

bool RecordPreviewOpenedAddress(const QString &AUrl)
{
    PreviewOpenedAddresses() << AUrl;
    return true;
}

// An address typed into the panel is opened by a click on the component in
// the preview, in the form the component keeps it.
TEST_F(PropertyPanelEditsTest, AClickInThePreviewOpensTheTypedAddress)
{
    PreviewOpenedAddresses().clear();
    brim::platform::SetOpenHookForTests(&RecordPreviewOpenedAddress);
    RegisterPreviewControllerFactory(&CreateBrimPreviewController);
    AniClock().SetVirtual(true);
    InstallInteractionRuntime();
    const auto unhook = qScopeGuard([this] {
        if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
            Window->StopPreview();
        brim::platform::SetOpenHookForTests(nullptr);
        RegisterPreviewControllerFactory({});
        RegisterInteractionStarter({});
        AniClock().SetVirtual(false);
    });
    TBrimComponent *com = Place(QStringLiteral("Shape"));
    ASSERT_NE(com, nullptr);
    const QString id = com->ID();
    ASSERT_TRUE(ClickToSelect(com));
    auto *edit = qobject_cast<QLineEdit *>(RowEditor(QStringLiteral("ExternalURL")));
    ASSERT_NE(edit, nullptr);
    BringIntoView(edit);
    ASSERT_TRUE(TypeInto(edit, QStringLiteral("example.com/page?q=1"), Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return com->ExternalURL() == QLatin1String("http://example.com/page?q=1"); },
                                60000));
    // A click beside it hands the keyboard back to the canvas.
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().isEmpty(); }, 60000));
    ASSERT_NE(StartPreviewWithF5(View()), nullptr);
    com = ComByID(id);
    ASSERT_NE(com, nullptr);
    const QPoint at = View()->mapFromScene(com->LocalToAbsolute(QPointF(com->Width() / 2, com->Height() / 2)));
    ASSERT_TRUE(brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, at));
    EXPECT_TRUE(QTest::qWaitFor([] { return !PreviewOpenedAddresses().isEmpty(); }, 60000));
    EXPECT_EQ(PreviewOpenedAddresses(), QStringList{QStringLiteral("http://example.com/page?q=1")});
}

// The scroll bar switched on in the panel shows on the canvas as a pictured
// bar inside the border at the right: white, with an arrow box at each end.
TEST_F(PropertyPanelEditsTest, AScrollBarSwitchedOnShowsAsAPicturedBar)
{
    TBrimComponent *list = Place(QStringLiteral("List"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ClickToSelect(list));
    auto *box = qobject_cast<QCheckBox *>(RowEditor(QStringLiteral("ShowVerticalScrollBar")));
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->isChecked());
    BringIntoView(box);
    ASSERT_TRUE(ClickWhenReady(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->ShowVerticalScrollBar(); }, 60000));
    // Nothing selected, so that no frame lies over the bar.
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().isEmpty(); }, 60000));
    ASSERT_GE(list->Height(), 80);
    // The bar: 14 wide at the right, 1 in from the border, the whole height
    // but the border.
    const float left = list->Width() - 15, top = 1, length = list->Height() - 2;
    const auto shown = [&](QPointF ALocal) {
        const QPoint at = View()->mapFromScene(list->LocalToAbsolute(ALocal));
        return View()->viewport()->grab().toImage().pixel(at);
    };
    const struct
    {
        QPointF Local;
        QRgb Colour;
        const char *What;
    } probes[] = {
        {{left + 2, top + 3}, qRgb(0xDD, 0xDD, 0xDD), "top arrow box"},
        {{left + 2, top + length - 3}, qRgb(0xDD, 0xDD, 0xDD), "bottom arrow box"},
        {{left + 7, top + length - 17}, qRgb(0xFF, 0xFF, 0xFF), "track"},
        {{left + 7, top + 17}, qRgb(0x66, 0x66, 0x66), "thumb at the top"},
    };
    for (const auto &p : probes)
        EXPECT_EQ(shown(p.Local), p.Colour) << p.What << " " << std::hex << shown(p.Local);
}

// The bracket between the width and height rows locks their proportion: a
// width typed while it is locked carries the height along in one undo step;
// a second click frees them again. The lock is kept with the options.
TEST_F(PropertyPanelEditsTest, TheBracketBesideWidthAndHeightKeepsTheirProportion)
{
    struct Unlock
    {
        Unlock() { GetAppOption()->Worker.IsProportionLocked = false; }
        ~Unlock() { GetAppOption()->Worker.IsProportionLocked = false; }
    } unlock;
    TBrimComponent *com = Place(QStringLiteral("Shape"));
    ASSERT_NE(com, nullptr);
    com->SetSize(200, 100);
    ASSERT_TRUE(ClickToSelect(com));
    auto *locker = Window->PropPanelContainer()->findChild<TProportionLocker *>(QStringLiteral("ProportionLocker"));
    ASSERT_NE(locker, nullptr);
    EXPECT_FALSE(locker->IsSelected());
    const auto typeSide = [&](const char *AProp, const char *ATyped) {
        auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QLatin1String(AProp)));
        return spin && TypeInto(spin->findChild<QLineEdit *>(), QLatin1String(ATyped), Qt::Key_Return);
    };

    // Unlocked, the height stays.
    ASSERT_TRUE(typeSide("Width", "300"));
    ASSERT_TRUE(QTest::qWaitFor([com] { return qRound(com->Width()) == 300; }, 60000));
    EXPECT_EQ(qRound(com->Height()), 100);

    ASSERT_TRUE(ClickWhenReady(locker, Qt::LeftButton, {}, QPoint(locker->width() / 2, locker->height() / 2)));
    EXPECT_TRUE(locker->IsSelected());
    EXPECT_TRUE(GetAppOption()->Worker.IsProportionLocked);
    const int steps = W()->UndoManager()->CurrentPage()->Header();
    ASSERT_TRUE(typeSide("Width", "150"));
    ASSERT_TRUE(QTest::qWaitFor([com] { return qRound(com->Width()) == 150; }, 60000));
    EXPECT_EQ(qRound(com->Height()), 50);
    auto *height = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("Height")));
    ASSERT_NE(height, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([height] { return qRound(height->value()) == 50; }, 60000)) << height->value();
    ASSERT_TRUE(typeSide("Height", "100"));
    ASSERT_TRUE(QTest::qWaitFor([com] { return qRound(com->Height()) == 100; }, 60000));
    EXPECT_EQ(qRound(com->Width()), 300);
    EXPECT_EQ(W()->UndoManager()->CurrentPage()->Header(), steps + 2) << "one step per typed side";
    W()->UndoManager()->Undo();
    EXPECT_EQ(qRound(com->Width()), 150);
    EXPECT_EQ(qRound(com->Height()), 50);

    // Freed again, the sides are apart.
    ASSERT_TRUE(ClickWhenReady(locker, Qt::LeftButton, {}, QPoint(locker->width() / 2, locker->height() / 2)));
    EXPECT_FALSE(locker->IsSelected());
    EXPECT_FALSE(GetAppOption()->Worker.IsProportionLocked);
    ASSERT_TRUE(typeSide("Width", "400"));
    ASSERT_TRUE(QTest::qWaitFor([com] { return qRound(com->Width()) == 400; }, 60000));
    EXPECT_EQ(qRound(com->Height()), 50);
}

// Escape in a property field drops what was typed there and keeps the
// component selected, with the keys back on the canvas.
TEST_F(PropertyPanelEditsTest, EscapeInAFieldDropsTheTypingAndKeepsTheSelection)
{
    TBrimComponent *label = Place(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(ClickToSelect(label));
    const TPropDescription desc = TPropDescription::Of(label, QStringLiteral("Text"));
    const QVariant before = desc.Read(label);
    auto *edit = qobject_cast<QLineEdit *>(RowEditor(QStringLiteral("Text")));
    ASSERT_NE(edit, nullptr);
    BringIntoView(edit);
    ASSERT_TRUE(TypeInto(edit, QStringLiteral("Typed then dropped"), Qt::Key_Escape));
    EXPECT_EQ(desc.Read(label), before);
    EXPECT_EQ(edit->text(), before.toString());
    EXPECT_EQ(W()->RootGroup()->SelItems(), QList<TBrimComponent *>{label});
    const float x = label->X();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_EQ(label->X(), x + 1) << "the keys went to " << focus->metaObject()->className();
    EXPECT_EQ(desc.Read(label), before);
}

// Tab walks on from a property field without letting the component go,
// also when the keyboard passes through the project tree.
TEST_F(PropertyPanelEditsTest, TabFromAFieldKeepsTheComponentSelected)
{
    TBrimComponent *label = Place(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(ClickToSelect(label));
    auto *x = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("X")));
    ASSERT_NE(x, nullptr);
    BringIntoView(x);
    ASSERT_TRUE(ClickWhenReady(x->findChild<QLineEdit *>(), Qt::LeftButton));
    QStringList passed;
    for (int i = 0; i < 16; ++i) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        passed << QString::fromLatin1(focus->metaObject()->className());
        QTest::keyClick(focus, Qt::Key_Tab);
        ASSERT_EQ(W()->RootGroup()->SelItems(), QList<TBrimComponent *>{label}) << passed.join(QLatin1String(" > ")).toStdString();
    }
}

// A rectangle whose border grows from 1 to 2 stays on the page, drawn.
TEST_F(PropertyPanelEditsTest, ARectangleKeepsShowingWhenItsBorderGrows)
{
    TBrimComponent *shape = Place(QStringLiteral("Shape"));
    ASSERT_NE(shape, nullptr);
    shape->SetColor(0xFF2060C0);
    ASSERT_TRUE(ClickToSelect(shape));
    auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("Thickness")));
    ASSERT_NE(spin, nullptr);
    BringIntoView(spin);
    ASSERT_TRUE(TypeInto(spin->findChild<QLineEdit *>(), QStringLiteral("2"), Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TPropDescription::Of(shape, QStringLiteral("Thickness")).Read(shape).toFloat() == 2; }, 60000));
    EXPECT_TRUE(W()->RootGroup()->Items().contains(shape));
    EXPECT_TRUE(shape->isVisible());
    EXPECT_GT(shape->Width(), 0);
    EXPECT_GT(shape->Height(), 0);
    // Its fill and its 2-pixel border are on the screen, with no selection
    // frame over them: a click on the empty page beside it leaves it.
    TBrimGroup *root = W()->RootGroup();
    const QPointF empty = shape->LocalToAbsolute(QPointF(shape->Width() + 40, shape->Height() / 2));
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(empty));
    ASSERT_TRUE(QTest::qWaitFor([root] { return root->SelItems().isEmpty(); }, 60000));
    const QColor border = QColor::fromRgba(shape->BorderColor());
    auto at = [&](const QImage &AShown, qreal AX, qreal AY) {
        return AShown.pixelColor(View()->mapFromScene(shape->LocalToAbsolute(QPointF(AX, AY))));
    };
    auto near = [](const QColor &A, const QColor &B) {
        return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue()) < 24;
    };
    QImage shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = View()->viewport()->grab().toImage();
            return at(shown, shape->Width() / 2, shape->Height() / 2) == QColor(0x20, 0x60, 0xC0) &&
                   near(at(shown, 1, shape->Height() / 2), border) &&
                   near(at(shown, shape->Width() / 2, shape->Height() - 1), border);
        },
        60000))
        << "middle " << at(shown, shape->Width() / 2, shape->Height() / 2).name().toStdString() << ", left edge "
        << at(shown, 1, shape->Height() / 2).name().toStdString() << ", bottom edge "
        << at(shown, shape->Width() / 2, shape->Height() - 1).name().toStdString() << ", border "
        << border.name().toStdString();
}

// Choices shown as icon buttons: a click on an unpressed button.
TEST_F(PropertyPanelEditsTest, IconButtonChoicesAreKeptAndSaved)
{
    const TEditCase cases[] = {{"Label", "StylesEnum", MtWeb},         {"StickyNote", "StylesEnum", MtWeb},
                               {"Label", "TextHAlignEnum", MtWeb},     {"Shape", "ShapeTypeEnum", MtWeb},
                               {"AvatarEx2", "AvatarTypeEnum", MtWeb}, {"Keyboard", "KeyBoardDirection", MtMobile},
                               {"PointyButton", "PointyDirection", MtWeb}};
    for (const TEditCase &c : cases) {
        SCOPED_TRACE(std::string(c.Type) + "." + c.Prop);
        TBrimComponent *com = Place(QLatin1String(c.Type), c.Platform);
        ASSERT_NE(com, nullptr);
        const QString id = com->ID();
        ASSERT_TRUE(ClickToSelect(com));
        auto *group = qobject_cast<TIconEnumGroup *>(RowEditor(QLatin1String(c.Prop)));
        ASSERT_NE(group, nullptr);
        BringIntoView(group);
        const TPropDescription desc = TPropDescription::Of(com, QLatin1String(c.Prop));
        std::string why;
        const QVariant expected = Edit(com, desc, group, why);
        ASSERT_TRUE(expected.isValid()) << why;
        EXPECT_TRUE(QTest::qWaitFor([&] { return SameValue(desc, desc.Read(com), expected); }, 60000))
            << "expected " << Show(expected) << ", holds " << Show(desc.Read(com));
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
        // The pressed buttons show what the component holds after a reload.
        ASSERT_TRUE(ClickToSelect(com));
        TBrimComponent *back = SaveAndReopen(id);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(SameValue(desc, desc.Read(back), expected)) << Show(desc.Read(back));
        ASSERT_TRUE(Window->CloseProject(false));
    }
}

// A vertical tab bar lists its direction by name and takes the other one.
TEST_F(PropertyPanelEditsTest, AVerticalTabBarOffersItsTabDirection)
{
    TBrimComponent *tabs = Place(QStringLiteral("VerticalTabBar"));
    ASSERT_NE(tabs, nullptr);
    const QString id = tabs->ID();
    ASSERT_TRUE(ClickToSelect(tabs));
    auto *combo = qobject_cast<QComboBox *>(RowEditor(QStringLiteral("TabDirection")));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    BringIntoView(combo);
    const int other = OtherEntry(combo);
    ASSERT_TRUE(ChooseListEntry(combo, other)) << Errors.join(QLatin1Char('\n')).toStdString();
    const TPropDescription desc = TPropDescription::Of(tabs, QStringLiteral("TabDirection"));
    const int expected = desc.Enum.value(combo->itemData(other).toInt());
    EXPECT_TRUE(QTest::qWaitFor([&] { return desc.Read(tabs).toInt() == expected; }, 60000));
    TBrimComponent *back = SaveAndReopen(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(desc.Read(back).toInt(), expected);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// A table selected as a whole (no cell chosen) takes its text rows in every
// cell, and keeps them when saved.
TEST_F(PropertyPanelEditsTest, ATableSelectedAsAWholeTakesItsTextRowsInEveryCell)
{
    // The panel's row and the name the cells keep it under.
    const QList<QPair<QString, QString>> rows = {{QStringLiteral("TextColor"), QStringLiteral("TextColor")},
                                                 {QStringLiteral("TextSize"), QStringLiteral("TextSize")},
                                                 {QStringLiteral("StylesEnum"), QStringLiteral("TextFontStyles")},
                                                 {QStringLiteral("TextHAlignEnum"), QStringLiteral("TextAlign")}};
    auto *table = qobject_cast<TBrimTable *>(Place(QStringLiteral("Table")));
    ASSERT_NE(table, nullptr);
    const QString id = table->ID();
    // Every cell shows what the first one does.
    auto sameInEveryCell = [](TBrimTable *ATable, const QString &ACellProp) {
        const QList<TCellWrapper *> cells = ATable->GetPropertyService()->GetAllCells();
        for (TCellWrapper *cell : cells)
            if (cell->GetPropertyToShow(ACellProp) != cells.first()->GetPropertyToShow(ACellProp))
                return false;
        return cells.size() > 1;
    };
    ASSERT_TRUE(ClickToSelect(table));
    ASSERT_TRUE(table->GetSelectorService()->SelectedCells().isEmpty());
    QList<QPair<TPropDescription, QVariant>> given;
    for (const auto &[prop, cellProp] : rows) {
        SCOPED_TRACE(prop.toStdString());
        ASSERT_TRUE(PanelsLoad(table));
        QWidget *editor = RowEditor(prop);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isEnabled());
        BringIntoView(editor);
        const TPropDescription desc = TPropDescription::Of(table, prop);
        std::string why;
        const QVariant expected = Edit(table, desc, editor, why);
        ASSERT_TRUE(expected.isValid()) << why;
        EXPECT_TRUE(QTest::qWaitFor([&] { return SameValue(desc, desc.Read(table), expected); }, 60000))
            << "gave " << Show(expected) << ", holds " << Show(desc.Read(table));
        EXPECT_TRUE(sameInEveryCell(table, cellProp));
        given.append({desc, expected});
    }
    auto *back = qobject_cast<TBrimTable *>(SaveAndReopen(id));
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows.at(i).first.toStdString());
        EXPECT_TRUE(SameValue(given.at(i).first, given.at(i).first.Read(back), given.at(i).second))
            << Show(given.at(i).first.Read(back));
        EXPECT_TRUE(sameInEveryCell(back, rows.at(i).second));
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// A property the map lists twice has one row; two properties never share a title.
TEST_F(PropertyPanelEditsTest, EachPropertyHasOneRowWithItsOwnTitle)
{
    for (const char *type : {"HSlider", "HoverPanel"}) {
        SCOPED_TRACE(type);
        TBrimComponent *com = Place(QLatin1String(type));
        ASSERT_NE(com, nullptr);
        ASSERT_TRUE(ClickToSelect(com));
        QStringList titles;
        for (TBrimPropPanelBase *panel : Panels())
            for (TPropLayout *row : panel->Rows())
                if (row->isVisible() && !row->TextControl->text().isEmpty())
                    titles << row->TextControl->text();
        QStringList seen;
        for (const QString &t : titles) {
            EXPECT_FALSE(seen.contains(t)) << t.toStdString() << " twice";
            seen << t;
        }
        if (QLatin1String(type) == QLatin1String("HSlider")) {
            EXPECT_EQ(ShownPropRows(QStringLiteral("TrackColor")).size(), 1);
        }
        ASSERT_TRUE(Window->CloseProject(false));
    }
}

// The text panels above the others: a second component takes a font size
// and a text colour after the first one was given the same.
TEST_F(PropertyPanelEditsTest, TextSizeAndColourReachEachComponentInTurn)
{
    QList<TBrimComponent *> coms;
    for (const char *type : {"Button", "Link"}) {
        SCOPED_TRACE(type);
        TBrimComponent *com = Place(QLatin1String(type));
        ASSERT_NE(com, nullptr);
        com->SetX(40 + 200 * coms.size());
        coms << com;
        ASSERT_TRUE(ClickToSelect(com));
        // The size it has already, typed again: no change.
        auto *size = qobject_cast<TNumberComboEdit *>(RowEditor(QStringLiteral("TextSize")));
        ASSERT_NE(size, nullptr);
        ASSERT_TRUE(TypeInto(size->lineEdit(), size->currentText(), Qt::Key_Return));
        for (const char *prop : {"TextSize", "TextColor"}) {
            SCOPED_TRACE(prop);
            QWidget *editor = RowEditor(QLatin1String(prop));
            ASSERT_NE(editor, nullptr);
            const TPropDescription desc = TPropDescription::Of(com, QLatin1String(prop));
            std::string why;
            const QVariant expected = Edit(com, desc, editor, why);
            ASSERT_TRUE(expected.isValid()) << why;
            EXPECT_TRUE(QTest::qWaitFor([&] { return SameValue(desc, desc.Read(com), expected); }, 60000))
                << "gave " << Show(expected) << ", holds " << Show(desc.Read(com));
        }
    }
}

// A label that sizes itself grows around its middle when its font grows:
// the position and size rows show where it is now, not where it was.
TEST_F(PropertyPanelEditsTest, ALabelThatGrowsShowsItsNewPlaceAtOnce)
{
    TBrimComponent *label = Place(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(ClickToSelect(label));
    const auto shown = [this](const char *AProp) {
        QWidget *editor = RowEditor(QLatin1String(AProp));
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
            return spin->text();
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            return line->text();
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            return combo->currentText();
        return QStringLiteral("no editor");
    };
    const QRectF before = label->BoundsRect();
    auto *size = qobject_cast<TNumberComboEdit *>(RowEditor(QStringLiteral("TextSize")));
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(TypeInto(size->lineEdit(), QStringLiteral("36"), Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->BoundsRect() != before; }, 60000)) << "the label grew";
    const QRectF now = label->BoundsRect();
    const struct
    {
        const char *Prop;
        double Value;
    } rows[] = {{"X", now.x()}, {"Y", now.y()}, {"Width", now.width()}, {"Height", now.height()}};
    for (const auto &r : rows)
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(r.Prop).toDouble() == std::round(r.Value); }, 60000))
            << r.Prop << " shows " << shown(r.Prop).toStdString() << ", the label has " << r.Value;
}

// A choice group laid out in several columns keeps the width the user gave
// it, also when its font grows: each column is as wide as its widest item,
// the columns stand ColumnGap apart, and only the height follows the rows.
TEST_F(PropertyPanelEditsTest, AChoiceGroupInColumnsKeepsItsWidthWhenItsFontGrows)
{
    for (const char *type : {"CheckBoxGroup", "RadioButtonGroup"}) {
        SCOPED_TRACE(type);
        auto *group = dynamic_cast<TBrimChoiceGroupBase *>(Place(QLatin1String(type)));
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(ClickToSelect(group));
        const float width = group->Width();
        QWidget *columns = RowEditor(QStringLiteral("ColumnCount"));
        ASSERT_NE(columns, nullptr);
        // The row lies below the panel's fold: the wheel brings it up.
        QScrollArea *panel = nullptr;
        for (QWidget *p = columns->parentWidget(); p && !panel; p = p->parentWidget())
            panel = qobject_cast<QScrollArea *>(p);
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < 60 && !brim::test::IsUserClickable(columns); ++i) {
            brim::test::UserWheel(panel->viewport(), QPoint(2, 2), QPoint(0, -120));
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(TypeInto(columns, QStringLiteral("3"), Qt::Key_Tab));
        ASSERT_TRUE(QTest::qWaitFor([&] { return group->ColumnCount()->Value() == 3; }, 60000));
        const auto oneRow = [&] {
            View()->viewport()->repaint();
            const QList<QRectF> &items = group->ItemRects();
            return items.size() == 3 && items.at(0).top() == items.at(2).top() && items.at(0).width() > 0;
        };
        ASSERT_TRUE(QTest::qWaitFor(oneRow, 60000));
        const QList<QRectF> before = group->ItemRects();
        EXPECT_EQ(group->Width(), width) << "three columns";

        auto *size = qobject_cast<TNumberComboEdit *>(RowEditor(QStringLiteral("TextSize")));
        ASSERT_NE(size, nullptr);
        BringIntoView(size);
        ASSERT_TRUE(TypeInto(size->lineEdit(), QStringLiteral("40"), Qt::Key_Return));
        const auto grown = [&] {
            View()->viewport()->repaint();
            return group->TextSize() == 40 && group->ItemRects().size() == 3
                   && group->ItemRects().at(0).width() > before.at(0).width();
        };
        ASSERT_TRUE(QTest::qWaitFor(grown, 60000)) << "item width " << group->ItemRects().at(0).width();
        EXPECT_EQ(group->Width(), width) << "the group keeps its width";
        const QList<QRectF> items = group->ItemRects();
        const float gap = group->ColumnGap()->Value();
        EXPECT_EQ(items.at(0).left(), 0);
        EXPECT_EQ(items.at(1).left(), items.at(0).right() + gap);
        EXPECT_EQ(items.at(2).left(), items.at(1).right() + gap);
        for (const QRectF &item : items) {
            EXPECT_GT(item.width(), group->IconSize()->Value() + group->TextIconGap()) << "mark, gap and text";
            EXPECT_EQ(item.height(), group->ItemHeight()->Value());
        }
        EXPECT_EQ(group->Height(), group->ItemHeight()->Value()) << "one row";
        // The panel's width row still shows the width the group was given.
        QWidget *widthRow = RowEditor(QStringLiteral("Width"));
        ASSERT_NE(widthRow, nullptr);
        QString shown;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(widthRow))
            shown = spin->text();
        else if (auto *line = qobject_cast<QLineEdit *>(widthRow))
            shown = line->text();
        EXPECT_EQ(shown.toDouble(), width) << shown.toStdString();
        ASSERT_TRUE(Window->CloseProject(false));
    }
}

// A one-column choice group keeps the width the user gave it when its font
// grows: every item spans that width, only the height follows the rows.
TEST_F(PropertyPanelEditsTest, AOneColumnChoiceGroupKeepsItsWidthWhenItsFontGrows)
{
    for (const char *type : {"RadioButtonGroup", "CheckBoxGroup"}) {
        SCOPED_TRACE(type);
        auto *group = dynamic_cast<TBrimChoiceGroupBase *>(Place(QLatin1String(type)));
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(ClickToSelect(group));
        ASSERT_EQ(group->ColumnCount()->Value(), 1);
        const float width = group->Width();
        const float itemHeight = group->ItemHeight()->Value();
        auto *size = qobject_cast<TNumberComboEdit *>(RowEditor(QStringLiteral("TextSize")));
        ASSERT_NE(size, nullptr);
        ASSERT_TRUE(TypeInto(size->lineEdit(), QStringLiteral("40"), Qt::Key_Return));
        const auto laidOut = [&] {
            View()->viewport()->repaint();
            return group->TextSize() == 40 && group->ItemHeight()->Value() > itemHeight
                   && group->ItemRects().size() == 3;
        };
        ASSERT_TRUE(QTest::qWaitFor(laidOut, 60000)) << "item height " << group->ItemHeight()->Value();
        EXPECT_EQ(group->Width(), width);
        for (const QRectF &item : group->ItemRects())
            EXPECT_EQ(item.width(), width) << "an item spans the group";
        const float h = group->ItemHeight()->Value();
        EXPECT_EQ(group->Height(), 3 * h + 2 * group->RowGap()->Value());
        // The panel's width row still shows the width the group was given.
        QWidget *widthRow = RowEditor(QStringLiteral("Width"));
        ASSERT_NE(widthRow, nullptr);
        QString shown;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(widthRow))
            shown = spin->text();
        else if (auto *line = qobject_cast<QLineEdit *>(widthRow))
            shown = line->text();
        EXPECT_EQ(shown.toDouble(), width) << shown.toStdString();
        ASSERT_TRUE(Window->CloseProject(false));
    }
}

// Rows a component cannot take now show read-only when it is selected and
// stay so after another of its rows was edited: a fixed-size icon's size, the
// size and the rows a master instance takes from its master.
TEST_F(PropertyPanelEditsTest, RowsAComponentRefusesStayReadOnlyAfterAnEdit)
{
    const struct
    {
        const char *Type;
        QStringList ReadOnly;
    } cases[] = {{"AlarmIcon2", {"Width", "Height"}},
                 {"Master", {"Width", "Height", "ExternalURL", "IsCommentCom"}}};
    auto readOnly = [this](const QString &AProp) {
        const QList<QWidget *> rows = ShownPropRows(AProp);
        return !rows.isEmpty() && !rows.first()->isEnabled();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        const bool master = QLatin1String(c.Type) == QLatin1String("Master");
        TBrimComponent *com = Place(master ? QStringLiteral("Shape") : QLatin1String(c.Type));
        ASSERT_NE(com, nullptr);
        ASSERT_TRUE(ClickToSelect(com));
        if (master) {
            // Made as users make one: the selection turned into a master.
            Window->Action(QStringLiteral("Act_Master"))->trigger();
            ASSERT_EQ(W()->RootGroup()->SelItems().size(), 1);
            com = W()->RootGroup()->SelItems().first();
            ASSERT_EQ(com->TypeID(), QStringLiteral("Master"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return PanelsShow(com); }, 60000));
        }
        for (const QString &prop : c.ReadOnly) {
            EXPECT_TRUE(readOnly(prop)) << prop.toStdString() << " editable on selection";
        }
        // Moved through the panel: every row is put in again.
        auto *x = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("X")));
        ASSERT_NE(x, nullptr);
        ASSERT_TRUE(TypeInto(x->findChild<QLineEdit *>(), QStringLiteral("90"), Qt::Key_Return));
        ASSERT_TRUE(QTest::qWaitFor([&] { return com->X() == 90; }, 60000)) << com->X();
        for (const QString &prop : c.ReadOnly) {
            EXPECT_TRUE(readOnly(prop)) << prop.toStdString() << " editable after the move";
        }
        ASSERT_TRUE(Window->CloseProject(false));
    }
}

// Every row the panel shows can be reached: a row shown by an edit of
// another (an icon button's alarm), a set's stacked check boxes (an arrow's
// ends) and the button of a long first text line (a text area) lie inside
// their section, where a user can click them.
TEST_F(PropertyPanelEditsTest, EveryShownRowLiesWhereAUserCanClickIt)
{
    const struct
    {
        const char *Type;
        const char *Toggled; // a check box row clicked first, or none
        QStringList Reached;
    } cases[] = {{"IconButton2", "ShowAlarm", {"AlarmColor", "AlarmText"}},
                 {"Arrow", nullptr, {"ArrowPointShowModes"}},
                 {"TextArea", nullptr, {"MultilineText"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        TBrimComponent *com = Place(QLatin1String(c.Type));
        ASSERT_NE(com, nullptr);
        ASSERT_TRUE(ClickToSelect(com));
        if (c.Toggled) {
            // The section is closed and opened again with its title's button:
            // laid out anew while the rows to reach are hidden.
            TPropLayout *row = nullptr;
            for (TBrimPropPanelBase *panel : Panels())
                if (TPropLayout *r = panel->RowOf(c.Reached.first()); r && panel->isVisible())
                    row = r;
            ASSERT_NE(row, nullptr);
            ASSERT_TRUE(row->isHidden());
            auto *section = qobject_cast<TVxAccordionItem *>(row->parentWidget()->parentWidget());
            ASSERT_NE(section, nullptr);
            for (const bool open : {false, true}) {
                BringIntoView(section->Bar());
                section->Bar()->grab(); // painted, as on the screen: the button's place is known
                ASSERT_TRUE(ClickWhenReady(section->Bar(), Qt::LeftButton, {},
                                           section->Bar()->ButtonRect().center().toPoint()));
                ASSERT_TRUE(QTest::qWaitFor([&] { return section->IsExpand() == open; }, 60000));
            }
        }
        // Shown, hidden and shown again by the toggled row.
        for (int round = 0; round < (c.Toggled ? 3 : 1); ++round) {
            if (c.Toggled) {
                auto *box = qobject_cast<QCheckBox *>(RowEditor(QLatin1String(c.Toggled)));
                ASSERT_NE(box, nullptr);
                BringIntoView(box);
                const bool was = box->isChecked();
                ASSERT_TRUE(ClickWhenReady(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)));
                ASSERT_TRUE(QTest::qWaitFor([&] { return box->isChecked() != was; }, 60000));
                if (was)
                    continue;
            }
            for (const QString &prop : c.Reached) {
                SCOPED_TRACE(prop.toStdString());
                QWidget *editor = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = RowEditor(prop)) != nullptr; }, 60000));
                QList<QWidget *> targets{editor};
                if (auto *set = qobject_cast<TSetPropPanel *>(editor)) {
                    targets.clear();
                    for (const QString &member : set->TypeInfo().Members)
                        targets << set->Box(member);
                }
                for (QWidget *target : std::as_const(targets)) {
                    BringIntoView(target);
                    EXPECT_TRUE(QTest::qWaitFor([target] { return brim::test::IsUserClickable(target); }, 60000))
                        << target->metaObject()->className() << ": "
                        << brim::test::WhyUnclickable(target).toStdString();
                }
            }
        }
        ASSERT_TRUE(Window->CloseProject(false));
    }
}

// Choices of a set read in the interface language, never as their
// identifiers: an arrow's "Show arrow" boxes in every language.
TEST_F(PropertyPanelEditsTest, ASetsChoicesReadInTheLanguage)
{
    TBrimComponent *arrow = Place(QStringLiteral("Arrow"));
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(ClickToSelect(arrow));
    auto *set = qobject_cast<TSetPropPanel *>(RowEditor(QStringLiteral("ArrowPointShowModes")));
    ASSERT_NE(set, nullptr);
    QStringList captions;
    for (QCheckBox *box : set->findChildren<QCheckBox *>())
        if (box->isVisibleTo(set))
            captions << box->text();
    EXPECT_EQ(captions, (QStringList{MessageStrs[msgPropArrowShowModeStartArrow], MessageStrs[msgPropArrowShowModeEndArrow]}));
    for (const QString &c : std::as_const(captions))
        EXPECT_FALSE(c.startsWith(QLatin1String("ma"))) << c.toStdString();
    // The boxes work: the start arrow goes off with a click.
    QCheckBox *start = set->findChildren<QCheckBox *>().value(0);
    ASSERT_NE(start, nullptr);
    BringIntoView(set);
    ASSERT_TRUE(ClickWhenReady(start));
    EXPECT_TRUE(QTest::qWaitFor([arrow] {
        return !arrow->GetComponentPropValue(QStringLiteral("ArrowPointShowModes")).toString().contains(QLatin1String("maStartArrow"));
    }, 60000)) << arrow->GetComponentPropValue(QStringLiteral("ArrowPointShowModes")).toString().toStdString();
}

// Row titles read as words, never as a property's identifier: a text
// area's scroll bar rows and an arrow's rows.
TEST_F(PropertyPanelEditsTest, RowTitlesAreWordsNotIdentifiers)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][a-z]+[A-Z][A-Za-z]*$"));
    for (const char *type : {"TextArea", "Arrow"}) {
        SCOPED_TRACE(type);
        TBrimComponent *com = Place(QLatin1String(type));
        ASSERT_NE(com, nullptr);
        ASSERT_TRUE(ClickToSelect(com));
        QStringList titles;
        for (TBrimPropPanelBase *panel : Panels())
            for (TPropLayout *row : panel->findChildren<TPropLayout *>())
                if (row->isVisibleTo(panel) && row->TextControl->isVisibleTo(row))
                    titles << row->TextControl->text();
        EXPECT_FALSE(titles.isEmpty());
        if (QLatin1String(type) == QLatin1String("TextArea")) {
            EXPECT_TRUE(titles.contains(MessageStrs[msgPropTitleVertScrollBar])) << titles.join(QLatin1Char('|')).toStdString();
        }
        for (const QString &t : std::as_const(titles))
            EXPECT_FALSE(identifier.match(t).hasMatch()) << t.toStdString();
        ASSERT_TRUE(Window->CloseProject(false));
    }
}

// The wheel over the property area scrolls it and changes no number under
// the pointer, nor hands that box the focus; a number box with the focus
// takes the wheel, and the turns of one gesture are one undo step.
TEST_F(PropertyPanelEditsTest, TheWheelScrollsThePanelAndChangesOnlyAFocusedNumber)
{
    const struct
    {
        const char *Type;
        const char *Prop;
    } cases[] = {{"Button", "Alpha100"}, {"Slider", "Progress"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        if (W())
            ASSERT_TRUE(Window->CloseProject(false));
        TBrimComponent *com = Place(QLatin1String(c.Type));
        ASSERT_NE(com, nullptr);
        ASSERT_TRUE(ClickToSelect(com));
        auto *box = qobject_cast<TVxSpinBox *>(RowEditor(QLatin1String(c.Prop)));
        ASSERT_NE(box, nullptr);
        BringIntoView(box);
        const TPropDescription desc = TPropDescription::Of(com, QLatin1String(c.Prop));
        const QVariant before = desc.Read(com);
        const double shown = box->value();
        ASSERT_TRUE(QTest::qWaitFor([box] { return brim::test::IsUserClickable(box); }, 60000));
        QScrollArea *area = nullptr;
        for (QWidget *p = box->parentWidget(); p && !area; p = p->parentWidget())
            area = qobject_cast<QScrollArea *>(p);
        ASSERT_NE(area, nullptr);
        const int scrolled = area->verticalScrollBar()->value();
        for (int notch = 0; notch < 10; ++notch) {
            const QPoint at = box->rect().center();
            if (!brim::test::IsUserClickable(box, at))
                break; // the list scrolled it away from under the pointer
            ASSERT_TRUE(brim::test::UserWheel(box, at, QPoint(0, -120)));
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(box->hasFocus()) << "the wheel hands no focus";
        EXPECT_EQ(box->value(), shown) << "a number without the focus keeps its value";
        EXPECT_TRUE(SameValue(desc, desc.Read(com), before)) << Show(desc.Read(com));
        if (area->verticalScrollBar()->maximum() > 0) {
            EXPECT_NE(area->verticalScrollBar()->value(), scrolled) << "the wheel scrolls the list";
        }

        // With the focus, the box takes the wheel: three turns, one undo step.
        BringIntoView(box);
        ASSERT_TRUE(ClickWhenReady(box->findChild<QLineEdit *>()));
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 60000));
        const int steps = W()->UndoManager()->CurrentPage()->Header();
        for (int notch = 0; notch < 3; ++notch)
            ASSERT_TRUE(brim::test::UserWheel(box, box->rect().center(), QPoint(0, -120)));
        EXPECT_NE(box->value(), shown) << "the focused box took the wheel";
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !SameValue(desc, desc.Read(com), before); }, 60000))
            << "the wheel's value reached the component";
        EXPECT_EQ(W()->UndoManager()->CurrentPage()->Header(), steps + 1) << "one gesture, one step";
        W()->UndoManager()->Undo();
        EXPECT_TRUE(SameValue(desc, desc.Read(com), before)) << Show(desc.Read(com));
    }
}

// Every row of the property list ends where the list's scroll bar begins:
// after the page's own properties (a click on the empty canvas) a button's
// longer list gets the bar, and no row runs under it.
TEST_F(PropertyPanelEditsTest, NoRowRunsUnderTheListsScrollBar)
{
    TBrimComponent *button = Place(QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    // Low enough that the button's rows do not fit.
    Window->resize(Window->width(), 640);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->height() == 640; }, 60000));
    // Shown once, then the page's face (a click on the empty canvas), then
    // the button again.
    ASSERT_TRUE(ClickToSelect(button));
    ASSERT_TRUE(ClickToSelect(button));
    TBrimPropPanelBase *panel = Window->PropPanelContainer()->CommonPropPanel();
    QScrollArea *area = nullptr;
    for (QWidget *p = panel->parentWidget(); p && !area; p = p->parentWidget())
        area = qobject_cast<QScrollArea *>(p);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([area] { return area->verticalScrollBar()->isVisible(); }, 60000))
        << "the list is longer than its area";
    const auto rowsInside = [&](QString &AWhy) {
        const int right = area->viewport()->width();
        for (TPropLayout *row : panel->findChildren<TPropLayout *>()) {
            if (!row->isVisible())
                continue;
            const int end = row->mapTo(area->viewport(), QPoint(row->width(), 0)).x();
            if (end > right) {
                AWhy = row->TextControl->text() + QStringLiteral(" ends at %1 beyond %2").arg(end).arg(right);
                return false;
            }
        }
        return true;
    };
    QString why;
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsInside(why); }, 60000)) << why.toStdString();
    // A row's editor at its right end is where a user can click it.
    auto *opacity = RowEditor(QStringLiteral("Alpha100"));
    ASSERT_NE(opacity, nullptr);
    BringIntoView(opacity);
    const QPoint end(opacity->width() - 3, opacity->height() / 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(opacity, end); }, 60000))
        << brim::test::WhyUnclickable(opacity, end).toStdString();
}

// The gallery's texts have no family of their own: the family box names the
// one they are drawn in, never nothing; B and the weight box agree.
TEST_F(PropertyPanelEditsTest, TheFontBoxesOfAGalleryButtonShowWhatItIsDrawnIn)
{
    const QString file = Dir.filePath(QStringLiteral("gallery.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    TBrimTextComponent *button = nullptr;
    for (TBrimComponent *c : W()->RootGroup()->Items())
        if (c->TypeID() == QLatin1String("Button"))
            button = dynamic_cast<TBrimTextComponent *>(c);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickToSelect(button));
    auto *family = qobject_cast<TFontSelector *>(RowEditor(QStringLiteral("TextFontFamily")));
    ASSERT_NE(family, nullptr);
    EXPECT_FALSE(family->FaceText()->text().isEmpty()) << "the family box is blank";
    EXPECT_EQ(family->FaceText()->text(), button->TextFont().family());

    // B pressed in the panel: the weight box reads bold at once.
    auto *styles = qobject_cast<TIconEnumGroup *>(RowEditor(QStringLiteral("StylesEnum")));
    auto *weight = qobject_cast<QComboBox *>(RowEditor(QStringLiteral("FontWeightStyle")));
    ASSERT_TRUE(styles && weight);
    BringIntoView(styles);
    ASSERT_TRUE(ClickWhenReady(styles->Items().value(0)));
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->GetTextFontStyles().testFlag(fsBold); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return weight->currentText() == button->GetFontWeightStyle(); }, 60000))
        << "the weight box shows " << weight->currentText().toStdString() << ", the text is "
        << button->GetFontWeightStyle().toStdString();
}

// A property category folds and unfolds with a double click on its title; a
// single click on the title text leaves it as it is.
TEST_F(PropertyPanelEditsTest, ACategoryFoldsOnADoubleClickOnItsTitleNotOnASingleClick)
{
    TBrimComponent *com = Place(QStringLiteral("Button"));
    ASSERT_NE(com, nullptr);
    ASSERT_TRUE(ClickToSelect(com));
    // The first open category of the shown panels, and a row in it.
    TVxAccordionItem *section = nullptr;
    TPropLayout *row = nullptr;
    for (TBrimPropPanelBase *panel : Panels()) {
        if (!panel->isVisible() || section)
            continue;
        for (TVxAccordionItem *s : panel->Items) {
            const QList<TPropLayout *> rows = s->Content()->findChildren<TPropLayout *>();
            const auto shown = std::find_if(rows.begin(), rows.end(), [](TPropLayout *r) { return r->isVisible(); });
            if (s->isVisible() && s->IsExpand() && shown != rows.end()) {
                section = s;
                row = *shown;
                break;
            }
        }
    }
    ASSERT_NE(section, nullptr);
    ASSERT_NE(row, nullptr);
    TVxAccordionItemBar *bar = section->Bar();
    BringIntoView(bar);
    bar->grab(); // painted, as on the screen
    // On the title text, well clear of the button.
    const QPoint title(int(bar->ButtonRect().right()) + 60, bar->height() / 2);
    ASSERT_TRUE(ClickWhenReady(bar, Qt::LeftButton, {}, title));
    EXPECT_TRUE(section->IsExpand()) << "a single click on the title";
    EXPECT_TRUE(brim::test::IsUserClickable(row)) << brim::test::WhyUnclickable(row).toStdString();
    ASSERT_TRUE(brim::test::UserDClick(bar, Qt::LeftButton, {}, title));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section->IsExpand() && section->height() == bar->height(); }, 60000));
    EXPECT_FALSE(brim::test::IsUserClickable(row)) << "the folded category hides its rows";
    ASSERT_TRUE(brim::test::UserDClick(bar, Qt::LeftButton, {}, title));
    ASSERT_TRUE(QTest::qWaitFor([&] { return section->IsExpand() && brim::test::IsUserClickable(row); }, 60000));
}

// A text size typed into the panel is taken as typed, kept within 8 to 300:
// the sizes offered in the list do not complete it.
TEST_F(PropertyPanelEditsTest, ATypedTextSizeIsTakenAsTypedWithinItsRange)
{
    TBrimComponent *com = Place(QStringLiteral("Button"));
    ASSERT_NE(com, nullptr);
    auto *text = dynamic_cast<TBrimTextComponent *>(com);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(ClickToSelect(com));
    auto *size = qobject_cast<TNumberComboEdit *>(RowEditor(QStringLiteral("TextSize")));
    ASSERT_NE(size, nullptr);
    const struct
    {
        const char *Typed;
        int Size;
    } cases[] = {{"3", 8}, {"500", 300}, {"1", 8}, {"2", 8}, {"20", 20}, {"6", 8}, {"25", 25}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        ASSERT_TRUE(TypeInto(size->lineEdit(), QLatin1String(c.Typed), Qt::Key_Return));
        EXPECT_TRUE(QTest::qWaitFor([&] { return text->TextSize() == c.Size; }, 60000)) << "holds " << text->TextSize();
        EXPECT_EQ(size->currentText(), QString::number(c.Size));
    }
}

} // namespace

// The helpers laid over the canvas, used with the mouse and the keys in the
// main window: the scroll-view controller's size caption and its buttons, the
// page sizer of a tall page, the handles of a line and the size shown after
// a text changes its own width.
namespace {

class CanvasAidsTest : public brim::test::PropertyEditingFixture
{
protected:
    bool Open(const char *APlatform, const QStringList &AExtra = {})
    {
        QStringList args{QStringLiteral("--platform"), QLatin1String(APlatform)};
        args << AExtra;
        return OpenNewProject(QStringLiteral("Aids%1.bl").arg(++Projects), args) != nullptr;
    }
    TBrimComponent *Add(const char *AType, QPointF APos)
    {
        TBrimComponent *c = W()->RootGroup()->CreateNewCom(QLatin1String(AType), APos, true, QString());
        W()->RootGroup()->SelNone(true);
        return c;
    }
    QPoint ViewPointOf(const QPointF &AAbsolute) const { return View()->mapFromScene(AAbsolute); }
    QPoint CentreOf(TControl *AControl) const
    {
        return ViewPointOf(AControl->LocalToAbsolute(QPointF(AControl->Width() / 2, AControl->Height() / 2)));
    }
    QWidget *Port() const { return View()->viewport(); }
    void Drag(QPoint AFrom, QPoint ATo, int ASteps = 4)
    {
        brim::test::UserPress(Port(), Qt::LeftButton, {}, AFrom);
        for (int i = 1; i <= ASteps; ++i)
            brim::test::UserMove(Port(), AFrom + (ATo - AFrom) * i / ASteps);
        brim::test::UserRelease(Port(), Qt::LeftButton, {}, ATo);
    }
    // The number the panel's field of a size shows.
    int Field(const char *AProp) const
    {
        auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QLatin1String(AProp)));
        return spin ? int(spin->value()) : -1;
    }

    int Projects = 0;
};

// The caption reads the content's own size; the vertical plus and minus
// buttons change its height by one unit a click and leave the width alone;
// minus never makes the content shorter than the scroll view.
TEST_F(CanvasAidsTest, TheScrollViewCaptionReadsTheContentSizeAndTheButtonsChangeOneSide)
{
    ASSERT_TRUE(Open("web"));
    auto *view = dynamic_cast<TBrimScrollView *>(Add("ScrollView", QPointF(120, 100)));
    ASSERT_NE(view, nullptr);
    view->SetSize(300, 300);
    TBrimScrollViewPanelContent *content = view->ContentGroup();
    content->SetSize(300, 300);
    TScrollViewController *ctl = W()->ScrollViewController();
    ASSERT_NE(ctl, nullptr);
    // A double click goes into the content, as far as the controller shows.
    const QPoint at = CentreOf(view);
    for (int i = 0; i < 2 && !ctl->Visible(); ++i) {
        brim::test::UserClick(Port(), Qt::LeftButton, {}, at);
        brim::test::UserDClick(Port(), Qt::LeftButton, {}, at);
        brim::test::UserRelease(Port(), Qt::LeftButton, {}, at);
        static_cast<void>(QTest::qWaitFor([ctl] { return ctl->Visible(); }, 3000));
    }
    ASSERT_TRUE(ctl->Visible());
    ASSERT_EQ(W()->ActiveGroup(), static_cast<TBrimGroup *>(content));
    EXPECT_EQ(ctl->Info(), QStringLiteral("w : 300  h : 300"));

    struct Step
    {
        TControl *Button;
        const char *Caption;
        QSizeF Size;
    };
    // The last "-" finds the content at the view's own height and leaves it there.
    for (const Step &s : {Step{ctl->BottomBtn(), "w : 300  h : 301", {300, 301}},
                          Step{ctl->TopBtn(), "w : 300  h : 300", {300, 300}},
                          Step{ctl->TopBtn(), "w : 300  h : 300", {300, 300}}}) {
        ASSERT_TRUE(s.Button->Visible());
        brim::test::UserClick(Port(), Qt::LeftButton, {}, CentreOf(s.Button));
        EXPECT_TRUE(QTest::qWaitFor([&] { return ctl->Info() == QLatin1String(s.Caption); }, 60000))
            << ctl->Info().toStdString() << " after " << s.Caption;
        EXPECT_EQ(content->Size(), s.Size);
    }
}

// A tall desktop page at 25 % is dragged by its bottom edge to 3,000 units,
// past the half of the 5,000-unit bound.
TEST_F(CanvasAidsTest, ThePageSizerOfATallPageDragsPastHalfTheBound)
{
    ASSERT_TRUE(Open("desktop", {QStringLiteral("--size"), QStringLiteral("1000x2400")}));
    auto *box = Window->findChild<TPercentComboEdit *>(QStringLiteral("PercentComboEdit"));
    ASSERT_NE(box, nullptr);
    QLineEdit *boxText = box->findChild<QLineEdit *>();
    ASSERT_NE(boxText, nullptr);
    ASSERT_TRUE(TypeInto(boxText, QStringLiteral("25"), Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([this] { return std::lround(W()->ScaleValue() * 100) == 25; }, 60000));
    ASSERT_EQ(W()->GetContentSize(), QSizeF(1000, 2400));

    // The bottom margin of the page, below the content, is the sizer's edge.
    const QPointF local(W()->Width() / 2, W()->Height() - 2);
    ASSERT_TRUE(W()->IsInPageResizeZone(local));
    const QPoint from = ViewPointOf(W()->LocalToAbsolute(local));
    ASSERT_TRUE(Port()->rect().contains(from));
    // 150 screen pixels at 25 % are 600 units.
    Drag(from, from + QPoint(0, 150), 6);
    EXPECT_TRUE(QTest::qWaitFor([this] { return W()->GetContentSize().height() > 2500; }, 60000))
        << "the page stopped at " << W()->GetContentSize().height();
    // The bottom edge follows the pointer down by about 600 units.
    EXPECT_GT(W()->GetContentSize().height(), 2800);
    EXPECT_LT(W()->GetContentSize().height(), 3100);
    EXPECT_EQ(W()->GetContentSize().width(), 1000);
}

// After "As straight line" is ticked or unticked in the panel, an end handle
// of the line is dragged alone: the other end stays where it was.
TEST_F(CanvasAidsTest, AfterTheStraightLineBoxAnEndHandleMovesOnlyThatEnd)
{
    ASSERT_TRUE(Open("web"));
    auto *arrow = dynamic_cast<TBrimArrowBase *>(Add("Arrow", QPointF(200, 200)));
    ASSERT_NE(arrow, nullptr);
    TCurvedLineAdujster *adjuster = W()->ArrowCurveAdjuster();
    ASSERT_NE(adjuster, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "box changed once" : "box changed back");
        ASSERT_TRUE(ClickToSelect(arrow));
        ASSERT_TRUE(QTest::qWaitFor([adjuster] { return adjuster->Visible(); }, 60000));
        auto *box = qobject_cast<QCheckBox *>(RowEditor(QStringLiteral("IsCurved")));
        ASSERT_NE(box, nullptr);
        BringIntoView(box);
        const bool was = arrow->IsCurved();
        ASSERT_TRUE(ClickWhenReady(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrow->IsCurved() != was; }, 60000));
        ASSERT_TRUE(adjuster->Visible());

        const QPointF start = arrow->LocalToAbsolute(arrow->StartPoint());
        const QPointF end = arrow->LocalToAbsolute(arrow->EndPoint());
        ASSERT_EQ(adjuster->GetEndAbsolutePoint(), end);
        const QPoint from = ViewPointOf(end);
        const QPoint to = from + QPoint(40, 30);
        Drag(from, to);
        EXPECT_TRUE(QTest::qWaitFor([&] { return arrow->LocalToAbsolute(arrow->EndPoint()) != end; }, 60000))
            << "the end handle moved the end";
        EXPECT_EQ(arrow->LocalToAbsolute(arrow->StartPoint()), start) << "the start stayed";
    }
}

// Clicks on the tab right of a selected repeater append columns one by one;
// the W field shows each new width at once.
TEST_F(CanvasAidsTest, TheAppendColumnTabWidensTheRepeaterAndItsWField)
{
    ASSERT_TRUE(Open("web"));
    // A user makes a repeater of a selected component with its toolbar button.
    TBrimGroup *root = W()->RootGroup();
    TBrimComponent *button = Add("Button", QPointF(120, 100));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickToSelect(button));
    QWidget *make = Window->Control(QStringLiteral("Btn_TransToRepeater"));
    ASSERT_NE(make, nullptr);
    ASSERT_TRUE(ClickWhenReady(make, Qt::LeftButton, {}, QPoint(make->width() / 2, make->height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<TBrimRepeater *>(root->Items().value(0)) != nullptr; }, 60000));
    auto *rep = dynamic_cast<TBrimRepeater *>(root->Items().first());
    ASSERT_EQ(rep->GetRepeatLayout(), rlTile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->SelItems() == QList<TBrimComponent *>{rep}; }, 60000));
    THander *h = W()->SelectFrame()->Hander();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->Visible() && h->HorBtn()->Visible(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Field("Width") == std::lround(rep->Width()); }, 60000));
    for (int click = 1; click <= 2; ++click) {
        const int cols = rep->Cols();
        const QPoint tab = CentreOf(h->HorBtn());
        ASSERT_TRUE(Port()->rect().contains(tab));
        brim::test::UserClick(Port(), Qt::LeftButton, {}, tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rep->Cols() == cols + 1; }, 60000))
            << "click " << click << " left " << rep->Cols() << " columns";
        EXPECT_EQ(rep->Width(),
                  (rep->ItemWidth() + rep->HoriGap()) * rep->Cols() - rep->HoriGap() + 2 * rep->BorderOffset());
        EXPECT_TRUE(QTest::qWaitFor([&] { return Field("Width") == std::lround(rep->Width()); }, 60000))
            << "the field shows " << Field("Width") << " for " << rep->Width();
        EXPECT_TRUE(h->HorBtn()->Visible()) << "the tab stays after the click";
    }
}

// A repeater of two columns and two rows, its gaps dragged with the mouse.
// The pointer at an edge of a gap shows the sizing arrow; a press there shows
// the gap handle, and the drag changes the gap (from the edge where the next
// cell starts) or the cells' size (from the edge where a cell ends), never
// below 10 units. A press and release without moving changes nothing.
TEST_F(CanvasAidsTest, DraggingAnEdgeOfAGapBetweenRepeaterCellsChangesTheGapOrTheCells)
{
    ASSERT_TRUE(Open("web"));
    TBrimGroup *root = W()->RootGroup();
    TBrimComponent *button = Add("Button", QPointF(120, 100));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickToSelect(button));
    QWidget *make = Window->Control(QStringLiteral("Btn_TransToRepeater"));
    ASSERT_NE(make, nullptr);
    ASSERT_TRUE(ClickWhenReady(make, Qt::LeftButton, {}, QPoint(make->width() / 2, make->height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<TBrimRepeater *>(root->Items().value(0)) != nullptr; }, 60000));
    auto *rep = dynamic_cast<TBrimRepeater *>(root->Items().first());
    ASSERT_EQ(rep->GetRepeatLayout(), rlTile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->SelItems() == QList<TBrimComponent *>{rep}; }, 60000));
    THander *tabs = W()->SelectFrame()->Hander();
    for (TAppendBtn *tab : {tabs->HorBtn(), tabs->VertBtn()}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->Visible() && tab->Visible(); }, 60000));
        const qsizetype cells = rep->Cells().size();
        ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, CentreOf(tab)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rep->Cells().size() > cells; }, 60000));
    }
    ASSERT_EQ(rep->Cols(), 2);
    ASSERT_EQ(rep->Rows(), 2);
    ASSERT_GT(rep->HoriGap(), 6) << "a gap wider than the two grips";
    ASSERT_GT(rep->VertGap(), 6);
    // The pointer's shape over the selection is the frame's.
    TBrimSelectFrame *frame = W()->SelectFrame();
    TGaper *handle = frame->Gaper();
    ASSERT_NE(handle, nullptr);
    const float s = W()->ScaleValue();

    struct Case
    {
        const char *Name;
        bool Rows;       // a gap between rows, else between columns
        bool CellEdge;   // the edge where the cell before the gap ends
        float Drag;      // page units along the axis; NAN: past the cell's start
        TGaperDownMode Place;
    };
    const Case cases[] = {
        {"the far edge of a column gap widens the gap", false, false, 15, dpRight},
        {"the far edge of a row gap makes the gap taller", true, false, 12, dpBottom},
        {"the near edge of a column gap widens the cells", false, true, 20, dpLeft},
        {"the near edge of a row gap makes the cells taller", true, true, 10, dpTop},
        {"a press and release without moving changes nothing", false, false, 0, dpRight},
        {"the near edge dragged past the cell's start leaves cells of 10", false, true, NAN, dpLeft},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const float b = rep->BorderOffset();
        const float gap = c.Rows ? rep->VertGap() : rep->HoriGap();
        const float cell = c.Rows ? rep->ItemHeight() : rep->ItemWidth();
        const float otherGap = c.Rows ? rep->HoriGap() : rep->VertGap();
        const float otherCell = c.Rows ? rep->ItemWidth() : rep->ItemHeight();
        const float edge = b + cell + (c.CellEdge ? 0 : gap);
        const float across = b + otherCell / 2;
        const QPointF local = c.Rows ? QPointF(across, edge) : QPointF(edge, across);
        const QPoint at = ViewPointOf(rep->LocalToAbsolute(local));
        // Over a cell first: the plain pointer, so that the arrow below is new.
        ASSERT_TRUE(brim::test::UserHover(Port(), CentreOf(rep->CellAt(0, 0))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->cursor().shape() == Qt::ArrowCursor; }, 60000));
        ASSERT_TRUE(brim::test::UserHover(Port(), at));
        const Qt::CursorShape arrow = c.Rows ? Qt::SizeVerCursor : Qt::SizeHorCursor;
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->cursor().shape() == arrow; }, 60000))
            << "the pointer shows " << frame->cursor().shape();
        EXPECT_EQ(handle->Mode(), c.Rows ? gmVert : gmHori);
        EXPECT_EQ(handle->DownPos(), c.Place);
        EXPECT_FALSE(handle->Visible()) << "the handle shows when pressed";

        const float units = std::isnan(c.Drag) ? -(cell + 30) : c.Drag;
        const int pixels = static_cast<int>(std::lround(units * s));
        const QPoint to = at + (c.Rows ? QPoint(0, pixels) : QPoint(pixels, 0));
        ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, {}, at));
        ASSERT_TRUE(QTest::qWaitFor([&] { return handle->Visible(); }, 60000)) << "a press shows the handle";
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(brim::test::UserMove(Port(), at + (to - at) * i / 4));
        ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, to));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !handle->Visible(); }, 60000)) << "the release hides the handle";

        const float newGap = c.Rows ? rep->VertGap() : rep->HoriGap();
        const float newCell = c.Rows ? rep->ItemHeight() : rep->ItemWidth();
        if (std::isnan(c.Drag)) {
            EXPECT_EQ(newCell, 10.0f);
            EXPECT_EQ(newGap, gap);
        } else if (c.CellEdge) {
            EXPECT_NEAR(newCell, cell + pixels / s, 1);
            EXPECT_EQ(newGap, gap);
        } else {
            EXPECT_NEAR(newGap, gap + pixels / s, 1);
            EXPECT_EQ(newCell, cell);
        }
        EXPECT_EQ(c.Rows ? rep->HoriGap() : rep->VertGap(), otherGap) << "the other axis keeps its gap";
        EXPECT_EQ(root->SelItems(), QList<TBrimComponent *>{rep});
        // Every cell sits on the new grid.
        for (TBrimRepeaterItem *cellItem : rep->Cells()) {
            EXPECT_NEAR(cellItem->X(), cellItem->ColIndex() * (rep->ItemWidth() + rep->HoriGap()) + b, 0.5);
            EXPECT_NEAR(cellItem->Y(), cellItem->RowIndex() * (rep->ItemHeight() + rep->VertGap()) + b, 0.5);
        }
    }
}

// In a group in edit, a child dragged beyond the group's outline takes the
// mask's hole along at the release: the hole is the group's content
// rectangle in scroll-area units, shrunk by 1.
TEST_F(CanvasAidsTest, AChildDraggedOutOfAGroupInEditTakesTheMaskHoleAlong)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *a = Add("Button", QPointF(100, 100));
    TBrimComponent *b = Add("Button", QPointF(100, 160));
    ASSERT_TRUE(a && b);
    QList<TBrimComponent *> both{a, b};
    TBrimGroup *group = W()->GroupItem(both, false, QString());
    ASSERT_NE(group, nullptr);
    W()->EditGroup(group, false, nullptr);
    ASSERT_TRUE(group->IsEditing());
    TBrimEditGroupMaskLayer *mask = W()->EditGroupMaskLayer();
    ASSERT_TRUE(mask && mask->Visible());
    const auto hole = [&] {
        TControl *area = mask->ParentControl();
        const QRectF r = group->GetContentAbsoluteBounds();
        return QRectF(area->AbsoluteToLocal(r.topLeft()), area->AbsoluteToLocal(r.bottomRight()))
            .normalized()
            .adjusted(1, 1, -1, -1);
    };
    ASSERT_EQ(mask->HollowRect(), hole());
    const QRectF before = mask->HollowRect();

    const QPoint from = CentreOf(b);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, from);
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->SelItems() == QList<TBrimComponent *>{b}; }, 60000));
    const float x = b->X();
    Drag(from, from + QPoint(150, 90), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->X() > x + 100; }, 60000)) << "the button moved";
    ASSERT_TRUE(group->IsEditing());
    EXPECT_GT(mask->HollowRect().right(), before.right() + 100) << "the hole grew with the button";
    EXPECT_EQ(mask->HollowRect(), hole());
}

// A zoom typed into the zoom box or stepped by the zoom keys keeps to the
// box's entries 6 % to 400 %: 500 applies 400, 3 applies 6, a step from 110
// goes to the next entry, and a step past either end stays at that end.
TEST_F(CanvasAidsTest, ZoomTypedOrSteppedKeepsToTheEntriesAndTheirEnds)
{
    ASSERT_TRUE(Open("web"));
    auto *box = Window->findChild<TPercentComboEdit *>(QStringLiteral("PercentComboEdit"));
    ASSERT_NE(box, nullptr);
    QLineEdit *boxText = box->findChild<QLineEdit *>();
    ASSERT_NE(boxText, nullptr);
    const auto percent = [this] { return std::lround(W()->ScaleValue() * 100); };
    const struct
    {
        const char *Typed;
        long Applied;
        int Key; // 0: no key after the typed zoom
        long Stepped;
    } cases[] = {
        {"500", 400, 0, 400},           {"3", 6, 0, 6},
        {"110", 110, Qt::Key_Equal, 125}, {"110", 110, Qt::Key_Minus, 100},
        {"6", 6, Qt::Key_Minus, 6},     {"400", 400, Qt::Key_Equal, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + (c.Key == Qt::Key_Equal ? " then in" : c.Key ? " then out" : ""));
        // From 100 % each time, so that every typed value is a change.
        if (percent() != 100) {
            ASSERT_TRUE(TypeInto(boxText, QStringLiteral("100"), Qt::Key_Return));
            ASSERT_TRUE(QTest::qWaitFor([&] { return percent() == 100; }, 60000));
        }
        ASSERT_TRUE(TypeInto(boxText, QLatin1String(c.Typed), Qt::Key_Return));
        EXPECT_TRUE(QTest::qWaitFor([&] { return percent() == c.Applied; }, 60000)) << "applied " << percent();
        // Once the canvas has the keys, the box shows the zoom applied.
        brim::test::UserClick(Port(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxText->text() == QStringLiteral("%1%").arg(c.Applied); }, 60000))
            << boxText->text().toStdString();
        if (!c.Key)
            continue;
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(c.Key), Qt::ControlModifier);
        if (c.Stepped != c.Applied)
            EXPECT_TRUE(QTest::qWaitFor([&] { return percent() == c.Stepped; }, 60000)) << "stepped to " << percent();
        QCoreApplication::processEvents();
        EXPECT_EQ(percent(), c.Stepped);
        EXPECT_EQ(boxText->text(), QStringLiteral("%1%").arg(c.Stepped));
    }
}

// A negative X typed into the panel stops the component at the left edge of
// the area components may take, and the field shows where it stopped.
TEST_F(CanvasAidsTest, ANegativeXTypedIntoThePanelStopsAtTheLeftEdgeOfThePage)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *button = Add("Button", QPointF(100, 100));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ClickToSelect(button));
    const float left = static_cast<float>(W()->GetComsAvailablePositionArea().left());
    ASSERT_GT(left, -50) << "the area starts right of the typed place";
    auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("X")));
    ASSERT_NE(spin, nullptr);
    ASSERT_TRUE(spin->isEnabled());
    BringIntoView(spin);
    ASSERT_TRUE(TypeInto(spin->findChild<QLineEdit *>(), QStringLiteral("-50"), Qt::Key_Return));
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->X() == left; }, 60000)) << "X is " << button->X();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Field("X") == std::lround(left); }, 60000))
        << "the field shows " << Field("X");
    EXPECT_EQ(button->Y(), 100);
}

// Ctrl+B widens an auto-size label: the frame and the W field follow.
TEST_F(CanvasAidsTest, BoldOnAnAutoSizeLabelWidensItsFrameAndField)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *label = Add("Label", QPointF(100, 100));
    ASSERT_NE(label, nullptr);
    label->SetComponentPropValue(QStringLiteral("Text"), QStringLiteral("A label that grows when bold"));
    ASSERT_TRUE(label->IsAutoSize());
    ASSERT_TRUE(ClickToSelect(label));
    const float before = label->Width();
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_B));
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->Width() > before; }, 60000)) << "bold letters are wider";
    EXPECT_EQ(W()->SelectFrame()->Width(), label->Width());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Field("Width") == std::lround(label->Width()); }, 60000))
        << "the field shows " << Field("Width") << " for " << label->Width();
}

// Typing a long text in place into an auto-size label keeps all of it in
// sight: the box grows with the text instead of scrolling its start away.
TEST_F(CanvasAidsTest, TypingInPlaceIntoAnAutoSizeLabelKeepsTheStartInSight)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *label = Add("Label", QPointF(100, 100));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsAutoSize());
    ASSERT_TRUE(ClickToSelect(label));
    const QPoint at = CentreOf(label);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, at);
    brim::test::UserDClick(Port(), Qt::LeftButton, {}, at);
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, at);
    TBrimTextInputer *inputer = W()->TextInputer();
    ASSERT_TRUE(QTest::qWaitFor([inputer] { return inputer->IsShown(); }, 60000));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && inputer->isAncestorOf(editor));
    const QString typed = QStringLiteral("Start of a much longer label text than before");
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    QCoreApplication::processEvents();
    const QFontMetrics metrics(editor->font());
    EXPECT_GE(editor->width(), metrics.horizontalAdvance(typed)) << "the box is as wide as the text";
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        EXPECT_EQ(line->text(), typed);
        // With the cursor after the last letter, the text before it is not
        // scrolled to the left of the box.
        ASSERT_EQ(line->cursorPosition(), typed.size());
        const QRect cursor = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_GE(cursor.center().x(), metrics.horizontalAdvance(typed)) << "the start is not scrolled away";
        EXPECT_LE(cursor.right(), line->width());
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        EXPECT_EQ(memo->toPlainText(), typed);
        EXPECT_EQ(memo->horizontalScrollBar()->value(), 0) << "the start is not scrolled away";
    }
    QTest::keyClick(editor, Qt::Key_Escape);
}

} // namespace

namespace {

// The text a number row shows.
QString ShownNumber(QWidget *ARow)
{
    if (!ARow)
        return QString();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(ARow))
        return spin->text();
    if (auto *line = qobject_cast<QLineEdit *>(ARow))
        return line->text();
    if (auto *line = ARow->findChild<QLineEdit *>())
        return line->text();
    return QString();
}

} // namespace

// A rectangle's corner radius is at most half its shorter side: a larger
// radius typed into the panel, or a size typed below twice the radius, is
// lowered, and the Radius row shows the radius the shape keeps.
TEST_F(PropertyPanelEditsTest, ARadiusPastHalfTheShorterSideIsLoweredAndTheRowShowsIt)
{
    TBrimComponent *shape = Place(QStringLiteral("Shape"));
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(ClickToSelect(shape));
    const auto radius = [&] { return shape->GetComponentPropValue(QStringLiteral("Radius")).toString(); };
    const struct
    {
        const char *Prop;
        const char *Typed;
        const char *Radius; // the radius the shape keeps, shown in its row
    } steps[] = {{"Width", "100", "0"}, {"Height", "60", "0"}, {"Radius", "40", "30"},
                 {"Radius", "20", "20"}, {"Width", "30", "15"}};
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.Prop) + " " + s.Typed);
        QWidget *row = RowEditor(QLatin1String(s.Prop));
        ASSERT_NE(row, nullptr);
        BringIntoView(row);
        QWidget *typeIn = row->findChild<QLineEdit *>() ? row->findChild<QLineEdit *>() : row;
        ASSERT_TRUE(TypeInto(typeIn, QLatin1String(s.Typed), Qt::Key_Tab));
        EXPECT_TRUE(QTest::qWaitFor([&] { return radius() == QLatin1String(s.Radius); }, 60000))
            << "the shape keeps " << radius().toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ShownNumber(RowEditor(QStringLiteral("Radius"))) == QLatin1String(s.Radius); }, 60000))
            << "the row shows " << ShownNumber(RowEditor(QStringLiteral("Radius"))).toStdString();
    }
    const QString id = shape->ID();
    TBrimComponent *back = SaveAndReopen(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetComponentPropValue(QStringLiteral("Radius")).toString(), QStringLiteral("15"));
}

// The font rows: the family list holds the families installed on this
// machine, sorted by their names' character codes (capitals first); the
// weight list holds the chosen family's style names, lightest first, and a
// style counts as bold by its name.
TEST_F(PropertyPanelEditsTest, TheFontRowsListTheInstalledFamiliesAndTheirStyles)
{
    TBrimComponent *label = Place(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    auto *text = qobject_cast<TBrimTextComponent *>(label);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(ClickToSelect(label));
    auto *font = PropEditor<TFontSelector>(QStringLiteral("TextFontFamily"));
    ASSERT_NE(font, nullptr);
    // Opens the family list with a click and chooses an entry with the keys.
    // The selector shows the family and an arrow; a click on either opens the list.
    const auto openFamilies = [&] {
        BringIntoView(font);
        QWidget *face = font->childAt(font->rect().center());
        return face && ClickWhenReady(face);
    };
    const auto chooseFamily = [&](const QString &AFamily) {
        if (!openFamilies())
            return false;
        QComboBox *combo = font->Combobox();
        QAbstractItemView *popup = combo->view();
        if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, 60000))
            return false;
        const int to = combo->findText(AFamily);
        if (to < 0)
            return false;
        const int from = popup->currentIndex().isValid() ? popup->currentIndex().row() : combo->currentIndex();
        if (from < 0)
            QTest::keyClick(popup, Qt::Key_Home);
        for (int i = std::max(from, 0); i < to; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        for (int i = from; i > to; --i)
            QTest::keyClick(popup, Qt::Key_Up);
        QTest::keyClick(popup, Qt::Key_Return);
        return QTest::qWaitFor([&] { return text->FontInfo()->GetFamily() == AFamily; }, 60000);
    };
    ASSERT_TRUE(openFamilies());
    QComboBox *combo = font->Combobox();
    ASSERT_TRUE(QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 60000));
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QStringList installed;
    for (const QString &family : QFontDatabase::families())
        if (!family.startsWith(u'@') && !IsBuiltInIconFont(family) && !installed.contains(family))
            installed << family;
    std::sort(installed.begin(), installed.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    EXPECT_EQ(shown, installed);

    if (!installed.contains(QStringLiteral("Roboto")))
        GTEST_SKIP() << "Roboto is not installed";
    ASSERT_TRUE(chooseFamily(QStringLiteral("Roboto")));
    auto *weight = qobject_cast<QComboBox *>(RowEditor(QStringLiteral("FontWeightStyle")));
    ASSERT_NE(weight, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return weight->count() > 0; }, 60000));
    QStringList styles;
    for (int i = 0; i < weight->count(); ++i)
        styles << weight->itemData(i).toString();
    // By weight; Regular before Italic at the same weight, else by name.
    EXPECT_EQ(styles, (QStringList{"Thin", "Thin Italic", "Light", "Light Italic", "Regular", "Italic", "Medium",
                                   "Medium Italic", "Bold", "Bold Italic", "Black", "Black Italic"}));
    const struct
    {
        const char *Style;
        bool Bold, Italic;
    } picks[] = {{"Bold Italic", true, true}, {"Black", false, false}, {"Medium Italic", false, true}, {"Bold", true, false}};
    for (const auto &p : picks) {
        SCOPED_TRACE(p.Style);
        const int i = weight->findData(QLatin1String(p.Style));
        ASSERT_GE(i, 0);
        BringIntoView(weight);
        ASSERT_TRUE(ChooseListEntry(weight, i));
        ASSERT_TRUE(QTest::qWaitFor([&] { return text->GetFontWeightStyle() == QLatin1String(p.Style); }, 60000));
        EXPECT_EQ(text->GetTextFontStyles().testFlag(fsBold), p.Bold);
        EXPECT_EQ(text->GetTextFontStyles().testFlag(fsItalic), p.Italic);
    }
}

// Texts in the same font share its face record: a weight style chosen for
// one of them in the panel leaves the other alone, also once saved and
// opened again.
TEST_F(PropertyPanelEditsTest, AWeightChosenForOneTextLeavesAnotherTextInTheSameFontAlone)
{
    TBrimComponent *first = Place(QStringLiteral("Label"));
    TBrimComponent *second = Place(QStringLiteral("Label"));
    ASSERT_TRUE(first && second);
    second->SetPosition(QPointF(40, 240));
    auto *a = qobject_cast<TBrimTextComponent *>(first);
    auto *b = qobject_cast<TBrimTextComponent *>(second);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->FontInfo()->FontInfo(), b->FontInfo()->FontInfo());
    const QString style = b->GetFontWeightStyle();
    const int weight = b->FontWeight();

    ASSERT_TRUE(ClickToSelect(first));
    auto *styles = qobject_cast<QComboBox *>(RowEditor(QStringLiteral("FontWeightStyle")));
    ASSERT_NE(styles, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return styles->count() > 1; }, 60000));
    int other = -1;
    for (int i = 0; i < styles->count() && other < 0; ++i)
        if (styles->itemData(i).toString() != style)
            other = i;
    ASSERT_GE(other, 0);
    const QString chosen = styles->itemData(other).toString();
    BringIntoView(styles);
    ASSERT_TRUE(ChooseListEntry(styles, other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->GetFontWeightStyle() == chosen; }, 60000));
    EXPECT_EQ(b->GetFontWeightStyle(), style);
    EXPECT_EQ(b->FontWeight(), weight);

    const QString firstID = first->ID(), secondID = second->ID();
    auto *firstBack = qobject_cast<TBrimTextComponent *>(SaveAndReopen(firstID));
    ASSERT_NE(firstBack, nullptr);
    auto *secondBack = qobject_cast<TBrimTextComponent *>(ComByID(secondID));
    ASSERT_NE(secondBack, nullptr);
    EXPECT_EQ(firstBack->GetFontWeightStyle(), chosen);
    EXPECT_EQ(secondBack->GetFontWeightStyle(), style);
    EXPECT_EQ(secondBack->FontWeight(), weight);
}

// Colour names and codes typed into a chart's data colour its parts: the
// names of every language, any letter case, blanks around, a code after "#"
// (three or six digits) or a code of the table after "$".
TEST_F(PropertyPanelEditsTest, ColourNamesTypedIntoAChartsDataColourItsParts)
{
    const struct
    {
        const char *Typed;
        quint32 Colour;
    } cases[] = {{"red", 0xFFED5555},    {" RED ", 0xFFED5555},  {"赤色", 0xFFED5555},  {"#ed5555", 0xFFED5555},
                 {"#abc", 0xFFAABBCC},   {"$5D9CEC", 0xFF5D9CEC}, {"青", 0xFF48CFAE},   {"绿色", 0xFFA0D468},
                 {"lightgrey", 0xFFE6E6E6}};
    auto *chart = dynamic_cast<TBrimChartBase *>(Place(QStringLiteral("PieChartEx")));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(ClickToSelect(chart));
    QStringList lines;
    for (const auto &c : cases)
        lines << QStringLiteral("10,") + QString::fromUtf8(c.Typed);
    TypedLongText = lines.join(QStringLiteral("\r\n"));
    auto *button = qobject_cast<QPushButton *>(RowEditor(QStringLiteral("MultilineText")));
    ASSERT_NE(button, nullptr);
    BringIntoView(button);
    ASSERT_TRUE(ClickWhenReady(button));
    const int n = int(std::size(cases));
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(chart->Nodes().size()) == n; }, 60000));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(chart->Nodes().at(i)->NodeColor, cases[i].Colour) << cases[i].Typed;
}
