// Every property of every component type, edited the way a user edits it:
// each type is placed on a page and clicked, and every row the property
// panels offer gets a new value through its own editor (typing with Enter
// or Tab, a click on an icon button, a check box, a list entry, a colour
// typed into the colour popup). The project is saved, opened again, and
// every value is read back from the reopened page. The catalogue is split
// into parts that run as separate CTest entries.
#include "MainWindowFixture.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxNumbers.h"
#include "properties/UBrimControls.h"
#include "properties/UBrimPropDescriptions.h"
#include "properties/UBrimPropertyBuilder.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/UPropPanelContainer.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorSelectors.h"
#include "talvik/TalvikError.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

constexpr int PartCount = 8;

struct TWalkCase
{
    QString TypeID;
    QString ComID;
    QString Prop;
    TPropDescription Desc;
    QVariant Expected;
};

bool SameValue(const TPropDescription &ADesc, const QVariant &A, const QVariant &B)
{
    const QVariant a = ADesc.ToValueType(A);
    const QVariant b = ADesc.ToValueType(B);
    if (!a.isValid() || !b.isValid())
        return false;
    if (ADesc.Kind == TPropValueKind::Range || ADesc.Kind == TPropValueKind::Number)
        return std::fabs(a.toDouble() - b.toDouble()) < 0.01;
    return a == b;
}

std::string Show(const QVariant &AValue)
{
    return AValue.toString().toStdString();
}

// Every component type the catalogue can create.
QStringList CatalogueTypes()
{
    QStringList types;
    for (const QString &type : BrimFactory->BuiltTypeIDs())
        if (!type.startsWith(QLatin1Char('_')))
            types << type;
    return types;
}

class PropertyWalkTest : public brim::test::MainWindowFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GetAppOption()->IsRightPanelVisible = true;
        ShowWindow(1400, 1000);
        TPropertyValueBuidler::InputTextHook = [](const QString &, QString &AText, bool AIsMultiLine) {
            AText = AIsMultiLine ? QStringLiteral("Walk one\r\nWalk two\r\nWalk three") : QStringLiteral("Walk one");
            return true;
        };
    }
    void TearDown() override
    {
        TPropertyValueBuidler::InputTextHook = SavedHook;
        MainWindowFixture::TearDown();
    }

    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    TBrimPageWorker *W() const { return Window->PageWorker(); }

    QList<TBrimPropPanelBase *> Panels() const
    {
        TBrimPropPanelContainer *c = Window->PropPanelContainer();
        return {c->PositionPanel(), c->SizePanel(), c->TextFontNamePanel(), c->TextPanel2(), c->CommonPropPanel()};
    }

    // A click where the component shows, as a user selects it.
    bool ClickToSelect(TBrimComponent *ACom)
    {
        TBrimGroup *root = W()->RootGroup();
        const QRectF r(QPointF(0, 0), QSizeF(ACom->Width(), ACom->Height()));
        const QList<QPointF> points = {r.center(), QPointF(r.left() + 3, r.top() + 3),
                                       QPointF(r.right() - 3, r.bottom() - 3), QPointF(r.center().x(), r.top() + 3)};
        for (const QPointF &p : points) {
            const QPointF scene = ACom->LocalToAbsolute(p);
            View()->ensureVisible(QRectF(scene, QSizeF(1, 1)), 20, 20);
            QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(scene));
            if (QTest::qWaitFor([&] { return root->SelItems() == QList<TBrimComponent *>{ACom}; }, 2000))
                return true;
        }
        return false;
    }

    // Scrolls a row's editor into view, as a user scrolls the panel.
    static void BringIntoView(QWidget *AEditor)
    {
        for (QWidget *w = AEditor->parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                area->ensureWidgetVisible(AEditor);
                break;
            }
    }

    static void TypeInto(QWidget *AEditor, const QString &AText, Qt::Key AEnd)
    {
        QTest::mouseClick(AEditor, Qt::LeftButton);
        AEditor->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(AEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(AEditor, AText);
        QTest::keyClick(AEditor, AEnd);
    }

    static bool ChooseListEntry(QComboBox *ACombo, int AIndex)
    {
        QTest::mouseClick(ACombo, Qt::LeftButton);
        QAbstractItemView *popup = ACombo->view();
        if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, 3000))
            return false;
        const QModelIndex index = popup->model()->index(AIndex, ACombo->modelColumn());
        popup->scrollTo(index);
        const QRect item = popup->visualRect(index);
        QTest::mouseMove(popup->viewport(), item.center());
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, item.center());
        return QTest::qWaitFor([popup] { return !popup->isVisible(); }, 3000) && ACombo->currentIndex() == AIndex;
    }

    static int OtherEntry(const QComboBox *ACombo)
    {
        for (int i = 0; i < ACombo->count(); ++i)
            if (i != ACombo->currentIndex())
                return i;
        return -1;
    }

    // Gives the row a new value through its editor; the value the component
    // must then hold, or an invalid value with AWhy set.
    QVariant Edit(TBrimComponent *ACom, const TPropDescription &ADesc, QWidget *AEditor, std::string &AWhy)
    {
        const QVariant old = ADesc.Read(ACom);
        switch (ADesc.Kind) {
        case TPropValueKind::Boolean: {
            auto *box = qobject_cast<QCheckBox *>(AEditor);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
            return !old.toBool();
        }
        case TPropValueKind::Enumeration:
        case TPropValueKind::ItemIndex:
        case TPropValueKind::FontWeight: {
            auto *combo = qobject_cast<QComboBox *>(AEditor);
            const int i = OtherEntry(combo);
            if (i < 0) {
                AWhy = "the list offers no other entry";
                return {};
            }
            if (!ChooseListEntry(combo, i)) {
                AWhy = "the list entry could not be chosen";
                return {};
            }
            if (ADesc.Kind == TPropValueKind::Enumeration)
                return ADesc.Enum.value(combo->itemData(i).toInt());
            if (ADesc.Kind == TPropValueKind::FontWeight)
                return combo->itemText(i);
            return ACom->inherits("TBrimComboBox") ? i + 1 : i - 1;
        }
        case TPropValueKind::IconEnumeration:
        case TPropValueKind::IconObject: {
            auto *group = qobject_cast<TIconEnumGroup *>(AEditor);
            for (int v = 0; v < group->Items().size(); ++v) {
                TVXSpeedButton *b = group->Items()[v];
                if (b->IsChecked() || !b->isVisible())
                    continue;
                QTest::mouseClick(b, Qt::LeftButton);
                if (group->DataTypeKind() == tkSet)
                    return int(SetTextToValue(group->SetType(), group->CheckedSetText()));
                return group->DataPropInfo().isValid() ? group->DataPropInfo().enumerator().value(v) : v;
            }
            AWhy = "no icon button left to press";
            return {};
        }
        case TPropValueKind::Set: {
            auto *panel = qobject_cast<TSetPropPanel *>(AEditor);
            for (const QString &member : panel->TypeInfo().Members)
                if (TVxCheckBox *box = panel->Box(member); box && !box->isChecked()) {
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                    return panel->Value();
                }
            AWhy = "every member is checked";
            return {};
        }
        case TPropValueKind::BorderSides: {
            auto *sel = qobject_cast<TRectangleBorderModeSelector *>(AEditor);
            QTest::mouseClick(sel, Qt::LeftButton);
            if (!QTest::qWaitFor([sel] { return sel->PopupFrame()->isVisible(); }, 3000)) {
                AWhy = "the sides popup did not open";
                return {};
            }
            TRectangleBorderShower *left = sel->Panel()->FLeftBorder;
            QTest::mouseClick(left, Qt::LeftButton, {}, left->rect().center());
            QTest::mouseClick(sel, Qt::LeftButton);
            TShapeBorderModes modes;
            for (TShapeBorderMode m : {bmLeft, bmTop, bmRight, bmBottom})
                if (sel->Border() & (1 << int(m)))
                    modes.Include(m);
            return ShapeBorderModesToStr(modes);
        }
        case TPropValueKind::Range:
        case TPropValueKind::Number: {
            auto *spin = qobject_cast<TVxSpinBox *>(AEditor);
            const double step = spin->singleStep() > 0 ? spin->singleStep() : 1;
            double v = old.toDouble() + 3 * step;
            if (v > spin->maximum())
                v = old.toDouble() - 3 * step;
            v = std::clamp(v, spin->minimum(), spin->maximum());
            if (std::fabs(v - old.toDouble()) < 1e-6) {
                AWhy = "the spin box allows no other value";
                return {};
            }
            QLineEdit *edit = spin->findChild<QLineEdit *>();
            TypeInto(edit, spin->locale().toString(v, 'f', spin->decimals()), Qt::Key_Tab);
            return v;
        }
        case TPropValueKind::FontSize: {
            auto *combo = qobject_cast<TNumberComboEdit *>(AEditor);
            const int v = old.toInt() == 15 ? 17 : 15;
            TypeInto(combo->lineEdit(), QString::number(v), Qt::Key_Return);
            return v;
        }
        case TPropValueKind::Text: {
            const QString text = QStringLiteral("Walk ") + ADesc.Name;
            TypeInto(AEditor, text, Qt::Key_Return);
            return text;
        }
        case TPropValueKind::LongText: {
            QTest::mouseClick(AEditor, Qt::LeftButton);
            return HasMultilineText(ACom) || ADesc.Name == QLatin1String("RemarkText")
                       ? QStringLiteral("Walk one\r\nWalk two\r\nWalk three")
                       : QStringLiteral("Walk one");
        }
        case TPropValueKind::FontFamily: {
            auto *font = qobject_cast<TFontSelector *>(AEditor);
            QTest::mouseClick(font->Face(), Qt::LeftButton);
            TVxComboBox *combo = font->Combobox();
            if (!QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 3000)) {
                AWhy = "the font list did not open";
                return {};
            }
            int i = OtherEntry(combo);
            combo->hidePopup();
            if (i < 0 || !ChooseListEntry(combo, i)) {
                AWhy = "no other font could be chosen";
                return {};
            }
            return combo->itemText(i);
        }
        case TPropValueKind::Color: {
            auto *box = qobject_cast<TVxComboColorBox *>(AEditor);
            QTest::mouseClick(box, Qt::LeftButton);
            if (!QTest::qWaitFor([box] { return box->IsPopupShown(); }, 3000)) {
                AWhy = "the colour popup did not open";
                return {};
            }
            const QString hex = (old.toUInt() & 0xFFFFFF) == 0x3A7B5C ? QStringLiteral("5C3A7B") : QStringLiteral("3A7B5C");
            TypeInto(box->HexEdit(), hex, Qt::Key_Return);
            const quint32 shown = box->Color();
            box->Close(true);
            return QVariant::fromValue<quint32>(shown);
        }
        case TPropValueKind::TextEnumeration:
        case TPropValueKind::None:
            break;
        }
        AWhy = std::string("no editing gesture for ") + PropValueKindName(ADesc.Kind);
        return {};
    }

    // The rows the panels show for the selection, the panel's order.
    QList<QPair<TBrimPropPanelBase *, TBrimPropObject *>> OfferedRows() const
    {
        QList<QPair<TBrimPropPanelBase *, TBrimPropObject *>> rows;
        for (TBrimPropPanelBase *panel : Panels())
            for (TBrimPropObject *obj : panel->Builder()->PropObjects())
                if (TPropLayout *row = panel->RowOf(obj->PropName()); row && row->isVisible() && obj->PropControl())
                    rows.append({panel, obj});
        return rows;
    }

    // Edits every offered row of one component; the cases to read back.
    void WalkComponent(TBrimComponent *ACom, QList<TWalkCase> &ACases)
    {
        const QString type = ACom->TypeID();
        const QString id = ACom->ID();
        ASSERT_TRUE(ClickToSelect(ACom)) << type.toStdString() << " is not selected by a click";
        QStringList done;
        // Lists of items follow the texts: they come last.
        for (int pass = 0; pass < 2; ++pass) {
            for (;;) {
                TBrimPropPanelBase *panel = nullptr;
                TBrimPropObject *obj = nullptr;
                TPropDescription desc;
                for (const auto &[p, o] : OfferedRows()) {
                    const TPropDescription d = TPropDescription::Of(ACom, o->PropName());
                    if (done.contains(o->PropName()) || (d.Kind == TPropValueKind::ItemIndex) != (pass == 1))
                        continue;
                    panel = p;
                    obj = o;
                    desc = d;
                    break;
                }
                if (!obj)
                    break;
                const QString prop = obj->PropName();
                done << prop;
                SCOPED_TRACE(type.toStdString() + "." + prop.toStdString());
                QWidget *editor = obj->PropControl();
                TPropLayout *row = panel->RowOf(prop);
                if (!row->isEnabled() || !editor->isEnabled()) {
                    ++ReadOnly;
                    continue;
                }
                BringIntoView(editor);
                ASSERT_TRUE(editor->isVisible());
                std::string why;
                const QVariant expected = Edit(ACom, desc, editor, why);
                if (!expected.isValid()) {
                    ADD_FAILURE() << "not edited: " << why;
                    continue;
                }
                // The edit reaches the component at once.
                const bool reached = QTest::qWaitFor([&] { return SameValue(desc, desc.Read(ACom), expected); }, 3000);
                EXPECT_TRUE(reached) << "panel gave " << Show(expected) << ", the component holds "
                                     << Show(desc.Read(ACom));
                if (reached)
                    ACases.append({type, id, prop, desc, expected});
                // An edit that moved the selection away ends the walk of this component.
                ASSERT_EQ(W()->RootGroup()->SelItems(), QList<TBrimComponent *>{ACom});
            }
        }
    }

    // Walks the types a page of the platform can hold; the others are left in ALeft.
    void WalkTypes(const QStringList &ATypes, TBrimPlatform APlatform, QStringList &ALeft)
    {
        const QString platform = APlatform == MtMobile ? QStringLiteral("mobile") : QStringLiteral("web");
        const QString name = QStringLiteral("Walk%1-%2.bl").arg(GetParam()).arg(platform);
        ASSERT_NE(OpenNewProject(name, {QStringLiteral("--platform"), platform}), nullptr);
        const QString file = Window->ProjectManager() ? Dir.filePath(name) : QString();
        TBrimGroup *root = W()->RootGroup();
        QList<TWalkCase> cases;
        for (const QString &type : ATypes) {
            TBrimComponent *com = nullptr;
            try {
                com = root->CreateNewCom(type, QPointF(40, 40), true, QString());
            } catch (const EBrimError &) {
                ALeft << type;
                continue;
            }
            ASSERT_NE(com, nullptr) << type.toStdString();
            WalkComponent(com, cases);
        }
        // What the page holds just before saving: a later edit of the same
        // component must not have undone an earlier one.
        for (const TWalkCase &c : cases) {
            TBrimComponent *com = nullptr;
            for (TBrimComponent *item : W()->RootGroup()->Items())
                if (item->ID() == c.ComID)
                    com = item;
            ASSERT_NE(com, nullptr) << c.TypeID.toStdString();
            EXPECT_TRUE(SameValue(c.Desc, c.Desc.Read(com), c.Expected))
                << c.TypeID.toStdString() << "." << c.Prop.toStdString() << " set to " << Show(c.Expected)
                << ", before saving " << Show(c.Desc.Read(com));
        }

        QAction *save = Window->Action(QStringLiteral("Act_ProjectSave"));
        ASSERT_TRUE(save->isEnabled());
        save->trigger();
        ASSERT_TRUE(Window->CloseProject(false));
        ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
        ASSERT_NE(W(), nullptr);
        for (const TWalkCase &c : cases) {
            TBrimComponent *com = nullptr;
            for (TBrimComponent *item : W()->RootGroup()->Items())
                if (item->ID() == c.ComID)
                    com = item;
            ASSERT_NE(com, nullptr) << c.TypeID.toStdString() << " missing from the reopened page";
            EXPECT_TRUE(SameValue(c.Desc, c.Desc.Read(com), c.Expected))
                << c.TypeID.toStdString() << "." << c.Prop.toStdString() << " set to " << Show(c.Expected)
                << ", read back " << Show(c.Desc.Read(com));
        }
        Pairs += int(cases.size());
        ASSERT_TRUE(Window->CloseProject(false));
    }

    int Pairs = 0;
    int ReadOnly = 0;
    const std::function<bool(const QString &, QString &, bool)> SavedHook = TPropertyValueBuidler::InputTextHook;
};

TEST_P(PropertyWalkTest, EveryOfferedPropertySurvivesSaveAndReopen)
{
    const QStringList all = CatalogueTypes();
    ASSERT_GE(all.size(), 120);
    QStringList types;
    for (int i = GetParam(); i < all.size(); i += PartCount)
        types << all.at(i);
    // Types a web page cannot hold go on a phone page.
    QStringList phone;
    WalkTypes(types, MtWeb, phone);
    QStringList left;
    if (!phone.isEmpty())
        WalkTypes(phone, MtMobile, left);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(',')).toStdString();
    std::printf("Property walk part %d: %d (type, property) pairs set, saved and read back; %d read-only rows\n",
                GetParam(), Pairs, ReadOnly);
    EXPECT_GT(Pairs, 0);
}

INSTANTIATE_TEST_SUITE_P(Part0, PropertyWalkTest, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Part1, PropertyWalkTest, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(Part2, PropertyWalkTest, ::testing::Values(2));
INSTANTIATE_TEST_SUITE_P(Part3, PropertyWalkTest, ::testing::Values(3));
INSTANTIATE_TEST_SUITE_P(Part4, PropertyWalkTest, ::testing::Values(4));
INSTANTIATE_TEST_SUITE_P(Part5, PropertyWalkTest, ::testing::Values(5));
INSTANTIATE_TEST_SUITE_P(Part6, PropertyWalkTest, ::testing::Values(6));
INSTANTIATE_TEST_SUITE_P(Part7, PropertyWalkTest, ::testing::Values(7));

} // namespace
