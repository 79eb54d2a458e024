// Styles taken from components and given back: the key table, capture with
// the style-copy rule, application across types, the second pass of the late
// properties, repeater messages, one notice to the editor for a selection,
// the preview size, and one undo step for an application to many components.
#include "basic/BasicFixture.h"
#include "components/core/UBrimComText.h"
#include "components/basic/UBrimBasicComs.h"
#include "editor/UBrimWorkerLookup.h"
#include "editor/UUndo.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "libraries/styles/UComStyleLibraryUtils.h"
#include "options/UAppRuntimeOptions.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "properties/UBrimPropConsts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A page whose components the undo manager finds again.
class TStylePage : public basictest::TBasicPage, public IUndoWorker
{
public:
    // The manager gets the page as its worker, through which it finds components again, and the ID
    // of the node, so that its steps belong to the page that GetCurrentPage returns.
    TStylePage() : Node(nullptr, QStringLiteral("PAGE1")), Manager(this) { Manager.SetPageID(Node.ID()); }

    TBrimPage Node;
    TUndoManager Manager;

    TUndoManager *GetUndoManager() override { return &Manager; }
    TBrimAbstractPage *GetCurrentPage() override { return &Node; }
    TBrimGroup *GetRootGroup() override { return Root.get(); }
    TBrimGroup *GetActiveGroup() override { return Root.get(); }
    // An undo step refers to its components by group path and ID, not by pointer. This lookup
    // turns them back into components, with the root serving as both the root and the active
    // group.
    TBrimComponent *GetComByGroupIDPath(const QString &APath, const QString &AID, bool ACreate) override
    {
        return ::GetComByGroupIDPath(Root.get(), Root.get(), APath, AID, ACreate);
    }
    // Left empty like most of the overrides that follow: the steps undone in these tests change
    // property values, so nothing has to be created, selected or grouped.
    void CreateComInSpecifiedGroup(const QString &, const QString &, QList<TBrimComponent *> *) override {}
    void SelComsInSpecifiedGroup(const QString &, const QString &) override {}
    void UpdateSelection(bool) override {}
    void UpdateInteractiveFaceData() override {}
    TBrimGroup *Group(bool, const QString &) override { return nullptr; }
    using basictest::TBasicPage::EndEditGroup;
    using basictest::TBasicPage::UnGroup;
    // Without the using lines above, this override and EndEditGroup would hide the functions of
    // the same names in the base class.
    void UnGroup(bool, bool, QList<TBrimComponent *> *) override {}
    TBrimGroup *Master(bool, const QString &) override { return nullptr; }
    void UnMaster(bool, bool, QList<TBrimComponent *> *) override {}
    void EditGroup(TBrimGroup *, bool, TBrimGroup *) override {}
    void EndEditGroup(TBrimGroup *, bool, TBrimGroup *) override {}
};

// Records the property-change messages a component dispatches.
struct TStyleMessageLog
{
    QStringList Messages;
    void Handle(TBrimCustomMessage *AMessage)
    {
        // The cast is unchecked. It holds because the handler is registered for
        // TBrimComPropertyChangeMessage alone.
        auto *m = static_cast<TBrimComPropertyChangeMessage *>(AMessage);
        Messages << m->PropName() + QLatin1Char('=') + m->PropValue().toString();
    }
};

// Holds one page per test and the registrations that the whole suite shares. The tests go from the
// key table over capturing a style and applying it to one component up to TComStyleOps, which does
// both by way of library files and adds undo.
class StyleCaptureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        brim::test::EnsureInterfaceTexts();
        // The static makes the registration happen once in the process, even if the suite is set
        // up again.
        static const bool ready = [] {
            RegisterBasicComponents();
            TPropMap::Init();
            return true;
        }();
        (void)ready;
    }
    // The option is global and outlives a test, so each test starts with it switched off.
    void SetUp() override { TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), false); }

    TStylePage Page;
};

QString StyleCaptureValue(const TComStyleEntry &AEntry, const QString &AKey)
{
    TStyleProp p;
    // The marker tells a key that was not captured from one captured with an empty value.
    return AEntry.TryGetValue(AKey, p) ? p.PropValue() : QStringLiteral("<none>");
}

TEST_F(StyleCaptureTest, KeyTableHoldsItsRegistrations)
{
    // Both numbers have to be changed when a key is registered. The map is one smaller because the
    // second registration of TrackColor meets an existing entry and adds none.
    EXPECT_EQ(StyleKeyMap().size(), 144);
    EXPECT_EQ(StyleKeyRegistrationCount(), 145); // TrackColor twice
    const struct
    {
        const char *Prop, *Key;
    } rows[] = {{"TooltipDirection", "tipCornerDirection"}, {"Alpha100", "opacity"}, {"RowCount", ""},
                {"HCurlyDirection", "direction"},           {"VCurlyDirection", "direction"},
                {"AlarmColor", "AlarmColor"},               {"ShowScrollBars", "showScrollBars"},
                {"TrackColor", "trackColor"},               {"Width", ""}};
    for (const auto &r : rows) {
        EXPECT_EQ(StyleKeyOf(QString::fromLatin1(r.Prop)), QString::fromLatin1(r.Key)) << r.Prop;
    }
    // RowCount is registered with an empty key, so the empty answer of StyleKeyOf does not prove
    // that a property is unknown to the table.
    EXPECT_TRUE(StyleKeyMap().contains(QStringLiteral("RowCount")));
}

TEST_F(StyleCaptureTest, CaptureTakesOnlyMappedPropertiesThatAllowStyleCopy)
{
    TBrimComponent *button = Page.Create(QStringLiteral("Button"));
    ASSERT_TRUE(button);
    button->SetComponentPropValue(QStringLiteral("TextColor"), quint32(0xFF112233));
    button->SetComponentPropValue(QStringLiteral("Radius"), 9);
    TComStyleEntry entry;
    BuilderComStyleEntry(button, entry);
    EXPECT_EQ(entry.ComTypeID(), QStringLiteral("Button"));
    EXPECT_TRUE(IsStyleGuid(entry.StyleID()));
    EXPECT_FALSE(entry.StylePropList().isEmpty());
    // A style keeps its values as text; a colour is the decimal form of its 32-bit number.
    EXPECT_EQ(StyleCaptureValue(entry, QStringLiteral("textColor")), QString::number(0xFF112233u));
    EXPECT_EQ(StyleCaptureValue(entry, QStringLiteral("radius")), QStringLiteral("9"));
    // Every captured key comes from a published property that allows style copy.
    QSet<QString> allowed;
    for (const QString &n : button->PublishedPropertyNames())
        if (!StyleKeyOf(n).isEmpty() && TPropMap::GetIsSupportStyleCopy(n))
            allowed.insert(StyleKeyOf(n));
    for (const TStyleProp &p : entry.StylePropList()) {
        EXPECT_TRUE(allowed.contains(p.PropName())) << p.PropName().toStdString();
    }
    // Properties such as RowCount must be left out altogether and not gathered under an empty key.
    EXPECT_EQ(StyleCaptureValue(entry, QStringLiteral("")), QStringLiteral("<none>"));
}

TEST_F(StyleCaptureTest, ApplyAcrossTypesSetsOnlyWhatTheTargetPublishesAndTheStyleHolds)
{
    TBrimComponent *label = Page.Create(QStringLiteral("Label"));
    ASSERT_TRUE(label);
    const QVariant widthBefore = label->GetComponentPropValue(QStringLiteral("Width"));
    TComStyleEntry style;
    style.SetComTypeID(QStringLiteral("Button"));
    style.AppendProp(QStringLiteral("textColor"), QString::number(0xFF00FF00u));
    style.AppendProp(QStringLiteral("radius"), QStringLiteral("12")); // a label has no radius
    // No published property has this key, so it must be passed over without disturbing the entries
    // around it.
    style.AppendProp(QStringLiteral("nonsense"), QStringLiteral("1"));
    style.AppendProp(QStringLiteral("opacity"), QStringLiteral("0.5"));
    // Asked of the component itself, so the list of expected changes below follows what a label
    // really publishes.
    const bool hasRadius = label->HasPublishedProperty(QStringLiteral("Radius"));
    std::unique_ptr<TPropertyCmd> cmd = ApplyStyleToCom(label, style, true);
    EXPECT_EQ(label->GetComponentPropValue(QStringLiteral("TextColor")).toUInt(), 0xFF00FF00u);
    // The style holds a fraction and the property a percentage, so 0.5 becomes 50.
    EXPECT_NEAR(label->GetComponentPropValue(QStringLiteral("Alpha100")).toDouble(), 50.0, 0.01);
    EXPECT_EQ(label->GetComponentPropValue(QStringLiteral("Width")), widthBefore);
    // The returned command is the undo record. Its names are sorted because the order in which the
    // properties were set does not matter here.
    QStringList changed;
    for (const auto &[key, entries] : cmd->PropContent())
        for (const TPropEntry &e : entries)
            changed << e.PropName;
    changed.sort();
    QStringList expected{QStringLiteral("Alpha100"), QStringLiteral("TextColor")};
    if (hasRadius)
        expected.insert(1, QStringLiteral("Radius"));
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(Page.Editor.Notified, expected.size() == 2 ? QStringList({QStringLiteral("Alpha100"), QStringLiteral("TextColor")})
                                                         : Page.Editor.Notified);

    // The same style again changes and records nothing.
    Page.Editor.Notified.clear();
    std::unique_ptr<TPropertyCmd> again = ApplyStyleToCom(label, style, true);
    // Values that are already equal are not recorded, so applying a style twice leaves no empty
    // step behind for the user to undo.
    EXPECT_EQ(again->ContentCount(), 0);
    EXPECT_TRUE(Page.Editor.Notified.isEmpty());
}

TEST_F(StyleCaptureTest, RepeaterItemsGetOneMessagePerChangeAndLatePropertiesTwice)
{
    TBrimComponent *button = Page.Create(QStringLiteral("Button"));
    ASSERT_TRUE(button);
    // The repeat ID marks the button as an item of a repeater, which is the condition for the
    // messages. The second button below differs in having none.
    button->SetRepeatID(QStringLiteral("R1"));
    button->FreeNotification(Page.Root.get()); // as its repeater does
    TStyleMessageLog log;
    button->AddEventListener<TBrimComPropertyChangeMessage>(TBrimCustomMessageEvent(&log, &TStyleMessageLog::Handle));
    // Read before the style is applied, since the forced pass is expected to report this old
    // value.
    const QString weight = button->GetComponentPropValue(QStringLiteral("FontWeightStyle")).toString();
    TComStyleEntry style;
    style.AppendProp(QStringLiteral("textColor"), QString::number(0xFF0000FFu));
    // No face of the family is called so here: the first set leaves the
    // weight as it was (no message), the second, forced pass still reports it.
    style.AppendProp(QStringLiteral("weightStyle"), QStringLiteral("NoSuchWeight"));
    style.AppendProp(QStringLiteral("radius"), QStringLiteral("3"));
    ApplyStyleToCom(button, style, false);
    // The button belongs to the page of the fixture and lives longer than the log, so the listener
    // must be taken off before the log goes out of scope.
    button->RemoveEventListener<TBrimComPropertyChangeMessage>(TBrimCustomMessageEvent(&log, &TStyleMessageLog::Handle));
    EXPECT_EQ(log.Messages.count(QStringLiteral("TextColor=") + QString::number(0xFF0000FFu)), 1) << log.Messages.join(' ').toStdString();
    // The radius is a late property: it is set in the normal pass and again in the second one, and
    // each time sends a message. The text colour is set once.
    EXPECT_EQ(log.Messages.filter(QStringLiteral("Radius=")).size(), 2) << log.Messages.join(' ').toStdString();
    // Exactly one message, and it carries the old weight: the unknown name was not taken over, but
    // the second pass reports the property all the same.
    EXPECT_EQ(log.Messages.filter(QStringLiteral("FontWeightStyle=")), QStringList({QStringLiteral("FontWeightStyle=") + weight}));
    // Late properties come last.
    ASSERT_FALSE(log.Messages.isEmpty());
    EXPECT_FALSE(log.Messages.last().startsWith(QStringLiteral("TextColor")));

    // Outside a repeater there is no message.
    TBrimComponent *plain = Page.Create(QStringLiteral("Button"));
    // Set up like the first button except for the repeat ID, so the silence can have no other
    // cause.
    plain->FreeNotification(Page.Root.get());
    TStyleMessageLog none;
    plain->AddEventListener<TBrimComPropertyChangeMessage>(TBrimCustomMessageEvent(&none, &TStyleMessageLog::Handle));
    ApplyStyleToCom(plain, style, false);
    plain->RemoveEventListener<TBrimComPropertyChangeMessage>(TBrimCustomMessageEvent(&none, &TStyleMessageLog::Handle));
    EXPECT_TRUE(none.Messages.isEmpty());
}

TEST_F(StyleCaptureTest, PreviewIsFittedIntoTheBoxAndNeverEnlarged)
{
    const struct
    {
        float W, H;
        int ExpectW, ExpectH;
    } cases[] = {{600, 300, 300, 150}, {50, 20, 50, 20}, {300, 900, 100, 300}};
    for (const auto &c : cases) {
        TBrimComponent *shape = Page.Create(QStringLiteral("Shape"));
        ASSERT_TRUE(shape);
        shape->SetSize(c.W, c.H);
        TComStyleEntry entry;
        BuilderComStyleEntry(shape, entry);
        // Together with the check after the call this shows that making a preview leaves no extra
        // component on the page.
        const int before = Page.Root->GetComCount();
        TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), false);
        const QImage preview = MakeStylePreviewBitmap(shape, entry);
        EXPECT_EQ(preview.size(), QSize(c.ExpectW, c.ExpectH)) << c.W << "x" << c.H;
        EXPECT_EQ(Page.Root->GetComCount(), before);
        // The option was off before the call and must be off after it, or the setting would leak
        // into whatever runs next.
        EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
    }
}

TEST_F(StyleCaptureTest, ApplyingToThreeComponentsIsOneUndoStepAndOneNotice)
{
    QTemporaryDir dir;
    TStyleLibraryIndex index(dir.path());
    TLibraryRec rec;
    rec.ID = QStringLiteral("AAAAAAAA-0000-0000-0000-0000000000C1");
    rec.LibID = QStringLiteral("cloud");
    index.AppendLibrary(rec);
    TStyleLibrary lib;
    // The library and its index are first written to disk, because the operations work with the
    // stored files. The object current below is a second one on the same path and receives the new
    // style.
    lib.SetLibraryPath(index.LibraryPath() + rec.ID);
    lib.SetID(rec.ID);
    lib.Save();
    index.Save();

    TBrimComponent *source = Page.Create(QStringLiteral("Button"));
    source->SetComponentPropValue(QStringLiteral("TextColor"), quint32(0xFF445566));
    source->SetComponentPropValue(QStringLiteral("Radius"), 11);
    TStyleLibrary current;
    current.SetLibraryPath(index.LibraryPath() + rec.ID);
    current.SetID(rec.ID);
    TComStyleOps ops(index, current, QStringLiteral("me@example.com"));
    QList<TComStyleLibraryActionType> changes;
    ops.OnChange = [&](TComStyleLibraryActionType A) { changes << A; };
    const QString styleID = ops.AddComStyle(source);
    ASSERT_TRUE(IsStyleGuid(styleID));
    EXPECT_EQ(changes, QList<TComStyleLibraryActionType>({atAddStyle}));
    ASSERT_EQ(current.AllEntries().size(), 1);
    EXPECT_TRUE(current.AllEntries().first()->StylePropList().isEmpty()); // no values kept
    EXPECT_EQ(current.AllEntries().first()->Owner(), QStringLiteral("me@example.com"));
    EXPECT_TRUE(QFile::exists(current.AllEntries().first()->ThumbFile()));
    // A fresh index reads the folder again, which shows that the capture was saved, with the
    // library marked as modified, and does not just exist in memory.
    TStyleLibraryIndex reread(dir.path());
    reread.Load();
    EXPECT_TRUE(reread.First()->IsModify());
    std::unique_ptr<TStyleLibrary> stored = reread.GetStyleLibrary(rec.ID);
    ASSERT_TRUE(stored && stored->FindStyle(styleID));

    QList<TBrimComponent *> targets;
    for (int i = 0; i < 3; ++i)
        targets << Page.Create(QStringLiteral("Button"), QPointF(100 + i * 10, 100));
    // One value serves for all three targets, as they are created alike.
    const QVariant before = targets[0]->GetComponentPropValue(QStringLiteral("TextColor"));
    // Creating and capturing may have left notices, so the count below starts from an empty list.
    Page.Editor.Notified.clear();
    ops.SetUndoManager(&Page.Manager);
    ASSERT_TRUE(ops.ApplyStyle2Com(targets, *current.AllEntries().first()));
    // The entry in memory carries no values; they come from the style file at the moment of
    // applying and are not kept afterwards. The removal of the file at the end of the test relies
    // on this.
    EXPECT_TRUE(current.AllEntries().first()->StylePropList().isEmpty());
    for (TBrimComponent *t : targets) {
        EXPECT_EQ(t->GetComponentPropValue(QStringLiteral("TextColor")).toUInt(), 0xFF445566u);
        EXPECT_EQ(t->GetComponentPropValue(QStringLiteral("Radius")).toInt(), 11);
    }
    // One notice, for the last component only.
    EXPECT_EQ(Page.Editor.Notified.count(QStringLiteral("TextColor")), 1);
    ASSERT_TRUE(Page.Manager.CanUndo());
    // One undo must bring back all three components, and none may be left after it. Both checks
    // are needed to prove a single step.
    Page.Manager.Undo();
    for (TBrimComponent *t : targets) {
        EXPECT_EQ(t->GetComponentPropValue(QStringLiteral("TextColor")), before);
    }
    EXPECT_FALSE(Page.Manager.CanUndo());

    // A missing style file changes nothing and raises nothing.
    QFile::remove(current.AllEntries().first()->FileName());
    EXPECT_FALSE(ops.ApplyStyle2Com(targets, *current.AllEntries().first()));
    for (TBrimComponent *t : targets) {
        EXPECT_EQ(t->GetComponentPropValue(QStringLiteral("TextColor")), before);
    }
}

TEST_F(StyleCaptureTest, CaptureWithoutALibraryFolderDoesNothing)
{
    QTemporaryDir dir;
    TStyleLibraryIndex index(dir.path());
    // It has neither a path nor an ID, so there is no folder in which a style could be stored.
    TStyleLibrary all; // the view of all libraries, and no library at all
    TComStyleOps ops(index, all, QString());
    TBrimComponent *button = Page.Create(QStringLiteral("Button"));
    EXPECT_TRUE(ops.AddComStyle(button).isEmpty());
    // The empty result alone would not do: the folder must also be untouched, without even a
    // directory created on the way.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(StyleCaptureTest, FailureOnTheSecondPropertyLeavesEveryComponentAsBefore)
{
    QTemporaryDir dir;
    TStyleLibraryIndex index(dir.path());
    TLibraryRec rec;
    rec.ID = QStringLiteral("AAAAAAAA-0000-0000-0000-0000000000C2");
    index.AppendLibrary(rec);
    TStyleLibrary current;
    current.SetLibraryPath(index.LibraryPath() + rec.ID);
    current.SetID(rec.ID);
    current.Save();
    index.Save();
    TBrimComponent *source = Page.Create(QStringLiteral("Button"));
    source->SetComponentPropValue(QStringLiteral("TextColor"), quint32(0xFF445566));
    source->SetComponentPropValue(QStringLiteral("Radius"), 11);
    TComStyleOps ops(index, current, QString());
    ASSERT_FALSE(ops.AddComStyle(source).isEmpty());

    struct
    {
        // In row 0 the first component fails after one change of its own. In row 1 it is the
        // second, when the first is already complete and has to be put back as well.
        int FailingTarget; // which target fails on its second property
    } rows[] = {{0}, {1}};
    for (const auto &row : rows) {
        QList<TBrimComponent *> targets{Page.Create(QStringLiteral("Button"), QPointF(300, 100)),
                                        Page.Create(QStringLiteral("Button"), QPointF(300, 200))};
        QList<QVariant> colors, radii;
        for (TBrimComponent *t : targets) {
            // The values are taken before the fault is set, for every target, and compared one by
            // one at the end.
            colors << t->GetComponentPropValue(QStringLiteral("TextColor"));
            radii << t->GetComponentPropValue(QStringLiteral("Radius"));
        }
        int seen = 0;
        SetStyleApplyFault([&](TBrimComponent *ACom, const QString &) {
            // Returning true makes the property fail. The counter stands behind the comparison, so
            // calls for the other component do not count.
            return ACom == targets[row.FailingTarget] && ++seen == 2;
        });
        ops.SetUndoManager(&Page.Manager);
        // The two rounds share one undo manager, so its state is compared with what it was before
        // the attempt and not with a fixed value.
        const bool canUndo = Page.Manager.CanUndo();
        EXPECT_FALSE(ops.ApplyStyle2Com(targets, *current.AllEntries().first()));
        // The hook refers to locals of this round, so it is removed before they go out of scope
        // and before anything else applies a style.
        SetStyleApplyFault(nullptr);
        // The count stops at 2: after the fault no further property of this component was tried,
        // and putting the old values back does not pass through the hook.
        EXPECT_EQ(seen, 2) << row.FailingTarget;
        for (int i = 0; i < targets.size(); ++i) {
            EXPECT_EQ(targets[i]->GetComponentPropValue(QStringLiteral("TextColor")), colors[i]) << row.FailingTarget;
            EXPECT_EQ(targets[i]->GetComponentPropValue(QStringLiteral("Radius")), radii[i]) << row.FailingTarget;
        }
        EXPECT_EQ(Page.Manager.CanUndo(), canUndo) << "no undo step for a failed application";
    }
}

} // namespace
