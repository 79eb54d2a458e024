// Every property of every component type, edited the way a user edits it:
// each type is placed on a page and clicked, and every row the property
// panels offer gets a new value through its own editor (typing with Enter
// or Tab, a click on an icon button, a check box, a list entry, a colour
// typed into the colour popup). The project is saved, opened again, and
// every value is read back from the reopened page. The catalogue is dealt
// into eight shards (shard k walks every eighth type of the catalogue, from
// the k-th on), each a CTest entry of its own, so that two cores share the
// walk.
#include "PropertyEditing.h"
#include "app/UMainManager.h"
#include "talvik/TalvikError.h"

#include <cstdio>

namespace {

constexpr int ShardCount = 8;

struct TWalkCase
{
    QString TypeID;
    QString ComID;
    QString Prop;
    TPropDescription Desc;
    QVariant Expected;
};

// Parts that exist only inside the container that makes them (a repeater's
// item, a scroll view's content); users never place them on a page alone.
const QStringList ContainerParts = {QStringLiteral("RepeaterItem"), QStringLiteral("ScrollViewContentPanel"),
                                    QStringLiteral("Border")};

// Every component type the catalogue can create.
QStringList CatalogueTypes()
{
    QStringList types;
    for (const QString &type : BrimFactory->BuiltTypeIDs())
        if (!type.startsWith(QLatin1Char('_')))
            types << type;
    return types;
}

using brim::test::SameValue;
using brim::test::Show;

class PropertyWalkTest : public brim::test::PropertyEditingFixture, public ::testing::WithParamInterface<int>
{
protected:
    // Edits every offered row of one component; the cases to read back.
    void WalkComponent(TBrimComponent *ACom, QList<TWalkCase> &ACases)
    {
        const QString type = ACom->TypeID();
        const QString id = ACom->ID();
        ASSERT_TRUE(ClickToSelect(ACom)) << type.toStdString() << " is not selected by a click";
        if (OfferedRows().isEmpty())
            std::printf("  %s: the panels offer no row\n", qPrintable(type));
        QStringList done;
        // Lists of items follow the texts: they come last.
        for (int pass = 0; pass < 2; ++pass) {
            for (;;) {
                TBrimPropPanelBase *panel = nullptr;
                TBrimPropObject *obj = nullptr;
                TPropDescription desc;
                // The panels load again after every edit: wait until they show the component.
                ASSERT_TRUE(PanelsLoad(ACom));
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
                    DismissPopups();
                    continue;
                }
                // The edit reaches the component at once.
                const bool reached = QTest::qWaitFor([&] { return SameValue(desc, desc.Read(ACom), expected); }, 3000);
                EXPECT_TRUE(reached) << "panel gave " << Show(expected) << ", the component holds "
                                     << Show(desc.Read(ACom));
                if (!reached)
                    DismissPopups();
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
        // A tall page: each component gets a place of its own below the others
        // (one dropped on a container would go into it).
        ASSERT_NE(OpenNewProject(name, {QStringLiteral("--platform"), platform, QStringLiteral("--size"),
                                        QStringLiteral("1600x30000")}),
                  nullptr);
        const QString file = Window->ProjectManager() ? Dir.filePath(name) : QString();
        TBrimGroup *root = W()->RootGroup();
        QList<TWalkCase> cases;
        for (const QString &type : ATypes) {
            TBrimComponent *com = nullptr;
            qreal top = 40;
            for (TBrimComponent *item : root->Items())
                top = std::max<qreal>(top, item->BoundsRect().bottom() + 60);
            try {
                // A master instance is made as users make one: from a selection.
                com = root->CreateNewCom(type == QLatin1String("Master") ? QStringLiteral("Shape") : type,
                                         QPointF(40, top), true, QString());
            } catch (const EBrimError &) {
                ALeft << type;
                continue;
            }
            if (type == QLatin1String("Master")) {
                ASSERT_TRUE(ClickToSelect(com));
                QAction *master = Window->Action(QStringLiteral("Act_Master"));
                ASSERT_TRUE(master->isEnabled());
                master->trigger();
                ASSERT_EQ(root->SelItems().size(), 1);
                com = root->SelItems().first();
                ASSERT_EQ(com->TypeID(), type);
            }
            ASSERT_NE(com, nullptr) << type.toStdString();
            WalkComponent(com, cases);
        }
        // What the page holds just before saving. A later edit of the same
        // component may change an earlier value (a text's size changes an
        // auto-sized width, bold changes the weight style): that value was
        // checked when it was set; what round-trips is the value it ended with.
        for (TWalkCase &c : cases) {
            TBrimComponent *com = ComByID(c.ComID);
            ASSERT_NE(com, nullptr) << c.TypeID.toStdString();
            const QVariant now = c.Desc.Read(com);
            if (!SameValue(c.Desc, now, c.Expected)) {
                ++Overridden;
                std::printf("  %s.%s set to %s, changed by a later edit to %s\n", qPrintable(c.TypeID),
                            qPrintable(c.Prop), Show(c.Expected).c_str(), Show(now).c_str());
                c.Expected = now;
            }
        }

        // Saved as the save command saves.
        ASSERT_TRUE(Window->Action(QStringLiteral("Act_ProjectSave"))->isEnabled());
        ASSERT_TRUE(Main()->ProjectAction()->Save());
        ASSERT_TRUE(Window->CloseProject(false));
        ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
        ASSERT_NE(W(), nullptr);
        QStringList onPage;
        for (TBrimComponent *item : W()->RootGroup()->Items())
            onPage << item->TypeID() + QLatin1Char(':') + item->ID();
        for (const TWalkCase &c : cases) {
            TBrimComponent *com = ComByID(c.ComID);
            ASSERT_NE(com, nullptr) << c.TypeID.toStdString() << " missing from the reopened page, which holds "
                                    << onPage.join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(SameValue(c.Desc, c.Desc.Read(com), c.Expected))
                << c.TypeID.toStdString() << "." << c.Prop.toStdString() << " set to " << Show(c.Expected)
                << ", read back " << Show(c.Desc.Read(com));
        }
        Pairs += int(cases.size());
        ASSERT_TRUE(Window->CloseProject(false));
    }

    int Pairs = 0;
    int ReadOnly = 0;
    int Overridden = 0;
};

TEST_P(PropertyWalkTest, EveryOfferedPropertySurvivesSaveAndReopen)
{
    const QStringList all = CatalogueTypes();
    ASSERT_GE(all.size(), 120);
    QStringList types;
    for (int i = GetParam(); i < all.size(); i += ShardCount)
        if (!ContainerParts.contains(all.at(i)))
            types << all.at(i);
    // Types a web page cannot hold go on a phone page.
    QStringList phone;
    WalkTypes(types, MtWeb, phone);
    QStringList left;
    if (!phone.isEmpty())
        WalkTypes(phone, MtMobile, left);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(',')).toStdString();
    std::printf("Property walk shard %d of %d: %d (type, property) pairs set, saved and read back (%d changed by a later "
                "edit of the same component); %d read-only rows\n",
                GetParam() + 1, ShardCount, Pairs, Overridden, ReadOnly);
    EXPECT_GT(Pairs, 0);
}

// The property description of every published property of every component
// class fits the editor the property map gives it (what start-up logs).
class PropertyDescriptionsTest : public brim::test::MainWindowFixture
{
};

TEST_F(PropertyDescriptionsTest, EveryComponentClassOfTheCatalogueFitsTheMap)
{
    int classes = 0;
    for (const QString &type : CatalogueTypes())
        classes += BrimFactory->ClassOf(type) ? 1 : 0;
    EXPECT_EQ(classes, CatalogueTypes().size());
    const QStringList faults = CheckComponentPropDescriptions();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(CatalogueShard1of8, PropertyWalkTest, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(CatalogueShard2of8, PropertyWalkTest, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(CatalogueShard3of8, PropertyWalkTest, ::testing::Values(2));
INSTANTIATE_TEST_SUITE_P(CatalogueShard4of8, PropertyWalkTest, ::testing::Values(3));
INSTANTIATE_TEST_SUITE_P(CatalogueShard5of8, PropertyWalkTest, ::testing::Values(4));
INSTANTIATE_TEST_SUITE_P(CatalogueShard6of8, PropertyWalkTest, ::testing::Values(5));
INSTANTIATE_TEST_SUITE_P(CatalogueShard7of8, PropertyWalkTest, ::testing::Values(6));
INSTANTIATE_TEST_SUITE_P(CatalogueShard8of8, PropertyWalkTest, ::testing::Values(7));

} // namespace
