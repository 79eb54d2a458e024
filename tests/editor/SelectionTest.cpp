#include "SelectionStandInsTest.h"
#include "support/UserInput.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "libs/vxlib/kit/UAppStatus.h"

#include <QGraphicsView>

using namespace selstandins;

namespace {

// Counts the worker's "onSelectedItemChange" events.
struct TSelEvents
{
    explicit TSelEvents(TBrimPageWorker *AWorker) : Worker(AWorker)
    {
        // The lambda holds this object's address, so the counter must stay where it was built and
        // not be copied. Proc is kept because the destructor has to remove the same listener.
        Proc = MakeWorkerEventProc([this] { ++Count; });
        Worker->AddEventListener(QStringLiteral("onSelectedItemChange"), Proc);
    }
    // Needs a live worker: declare the counter inside the test body, which ends before TearDown
    // drops the view and the worker.
    ~TSelEvents() { Worker->RemoveEventListener(QStringLiteral("onSelectedItemChange"), Proc); }
    TBrimPageWorker *Worker;
    TWorkerEventProc Proc;
    int Count = 0;
};

// A component that asks for a selection update while it is being built,
// that is while the page loads.
class TProbeCom : public TTestTextCom
{
public:
    using TTestTextCom::TTestTextCom;
    // Static because the factory builds the component and the test has no instance to ask. The
    // start value -1 tells a probe that never ran from one that saw 0 events.
    static inline int Seen = -1;
    static inline int *Counter = nullptr;

protected:
    void DoAfterConstruction() override
    {
        TTestTextCom::DoAfterConstruction();
        // Without a counter the probe stays passive, so the type can remain registered in the
        // factory after its test.
        if (!Counter || !PageLayer() || !PageLayer()->GetWorkerEditor())
            return;
        // Takes the difference around the call, so selection events raised elsewhere during the
        // load do not count.
        const int before = *Counter;
        PageLayer()->GetWorkerEditor()->UpdateSelection(true);
        Seen = *Counter - before;
    }
};

class Selection : public SelectionFixture
{
protected:
    QPoint ViewPointOfContent(const QPointF &AContentPoint) const
    {
        return FView->mapFromScene(W->Content()->LocalToAbsolute(AContentPoint));
    }
};

TEST_F(Selection, UpdateSelectionDoesNothingWhileLoadingOrClosing)
{
    // The type must be known to the factory before the second page is loaded, since loading is
    // what creates the probe.
    BrimFactory->RegisterCreator(QStringLiteral("HRule"), &Create<TProbeCom>);
    Build(MtWeb);
    int loadCount = 0;
    auto proc = MakeWorkerEventProc([&] { ++loadCount; });
    W->AddEventListener(QStringLiteral("onSelectedItemChange"), proc);
    TProbeCom::Counter = &loadCount;
    TProbeCom::Seen = -1;
    TBrimPage second(nullptr, QStringLiteral("P2"));
    second.PageDocument()->SetBrimPlatform(MtWeb);
    second.PageDocument()->SetPageSize(QSize(1024, 768));
    workerfixture::FillControls(
        second, R"(<controls><control controlID="H1" controlTypeID="HRule" x="1" y="1" w="50" h="5" zOrder="0"/></controls>)");
    ASSERT_TRUE(W->LoadPage(&second, false, false));
    TProbeCom::Counter = nullptr;
    W->RemoveEventListener(QStringLiteral("onSelectedItemChange"), proc);
    EXPECT_EQ(TProbeCom::Seen, 0) << "the update during the page load must do nothing";

    TSelEvents events(W);
    // Shows that the same call does raise an event in the normal state; without this the zero
    // during loading would prove little.
    W->UpdateSelection(true);
    EXPECT_EQ(events.Count, 1);
    AppStatusManager()->SetAppStatus(TBrimAppStatus::asClosingProject);
    W->UpdateSelection(true);
    // The status belongs to the whole application, so it is put back before the check and before
    // other tests run.
    AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asClosingProject);
    EXPECT_EQ(events.Count, 1) << "closing the project";
    // The second page is a local and is destroyed before TearDown removes the worker, so the
    // worker is emptied while that page still exists.
    W->Clear(false, false);
}

TEST_F(Selection, UpdateSelectionTellsTheSelectionToItsListener)
{
    Build(MtWeb);
    QList<QObject *> senders;
    W->OnSelectedItemChange = [&](QObject *Sender) { senders << Sender; };
    Select({"T1", "T2"});
    // Two components selected in one call are told once, not once per component.
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders.last(), W->ActiveGroup());
    W->ActiveGroup()->SelNone(true);
    ASSERT_EQ(senders.size(), 2);
    EXPECT_EQ(senders.last(), nullptr) << "an empty selection is told as none";
}

TEST_F(Selection, SelComsInSpecifiedGroupSplitsIDs)
{
    struct TCase
    {
        QString IDs;
        QStringList Expected;
    } cases[] = {
        {"", {"S1"}},                          // nothing given: the selection stays
        {"T1,T2", {"T1", "T2"}},
        {"T2,T1", {"T1", "T2"}},               // kept in z-order
        {QString("T1") + QChar(0xFF0C) + "M1", {"T1", "M1"}},
        {"T1,XX", {"T1"}},                     // unknown IDs are skipped
        {"C1", {}},                            // the group's own children only
    };
    Build(MtWeb);
    for (const TCase &c : cases) {
        // Starts from S1 each time, so that a selection left alone (the empty string) can be told
        // from one that was replaced by nothing (C1, which is not a direct child of the root).
        Select({"S1"});
        ASSERT_EQ(SelectedIDs(), QStringList({"S1"}));
        // The character 0xFF0C separates IDs just as the comma does: T1 and M1 joined by it are
        // both selected.
        W->SelComsInSpecifiedGroup(QString(), c.IDs);
        EXPECT_EQ(SelectedIDs(), c.Expected) << c.IDs.toStdString();
        EXPECT_EQ(W->ActiveGroup(), W->RootGroup());
    }
}

TEST_F(Selection, SelComsInSpecifiedGroupEntersTheGroupWithUndo)
{
    Build(MtWeb);
    const int before = UndoCount();
    W->SelComsInSpecifiedGroup(QStringLiteral("G1"), QStringLiteral("C1"));
    // The lookup starts at the root and also searches inside groups, so it finds G1 whichever
    // group is active.
    auto *group = ComAs<TBrimGroup>("G1");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(W->ActiveGroup(), group);
    EXPECT_TRUE(group->IsEditing());
    EXPECT_EQ(SelectedIDs(), QStringList({"C1"}));
    EXPECT_EQ(UndoCount(), before + 1) << "entering the group is one undo step";
    W->SelNoneInSpecifiedGroup(QStringLiteral("G1"));
    EXPECT_TRUE(group->SelItems().isEmpty());
}

TEST_F(Selection, RubberBandTakesWhollyContainedComponentsUnlessAltIsHeld)
{
    Build(MtWeb);
    // T1 (40..160) lies inside the band, T2 (200..320) only partly.
    const QPoint from = ViewPointOfContent(QPointF(20, 20));
    // The band covers 20..260 by 20..90. T2 crosses its right edge at 260 and is taken only with
    // Alt, when touching is enough; M1 starts at y 120 and is missed in both passes.
    const QPoint to = ViewPointOfContent(QPointF(260, 90));
    for (const auto &[mods, expected] :
         {std::pair{Qt::KeyboardModifiers(), QStringList{"T1"}},
          std::pair{Qt::KeyboardModifiers(Qt::AltModifier), QStringList{"T1", "T2"}}}) {
        // Empties the selection so that the second pass does not inherit T1 from the first.
        W->ActiveGroup()->SelNone(true);
        brim::test::UserPress(Port(), Qt::LeftButton, mods, from);
        EXPECT_TRUE(W->TopLayer()->Visible());
        QTest::mouseMove(Port(), (from + to) / 2);
        QTest::mouseMove(Port(), to);
        brim::test::UserRelease(Port(), Qt::LeftButton, mods, to);
        EXPECT_EQ(SelectedIDs(), expected) << "modifiers " << int(mods);
        EXPECT_FALSE(W->TopLayer()->Visible());
    }
}

TEST_F(Selection, PressOnTheWorkerClearsAndStartsBandOrPageSizer)
{
    struct TCase
    {
        TBrimPlatform Platform;
        QSize Page;
        bool InZone;
        bool Sizer;
    } cases[] = {
        {MtMobile, QSize(375, 667), true, true},
        {MtMobile, QSize(375, 667), false, false},
        {MtWeb, QSize(1024, 768), false, false},
    };
    for (const TCase &c : cases) {
        Build(c.Platform, c.Page);
        Select({"T1"});
        ASSERT_EQ(SelectedIDs().size(), 1);
        QPointF p;
        if (c.InZone) {
            // Two units above the worker's lower edge, halfway across. The mobile page is tested
            // here and inside the page, so the place of the press, not the platform, makes the
            // difference.
            p = QPointF(W->Width() / 2, W->Height() - 2);
            ASSERT_TRUE(W->IsInPageResizeZone(p)) << c.Platform;
        } else {
            // Five units into the content is bare page, because the nearest component, T1, starts
            // at 40,40.
            p = W->Content()->Position() + QPointF(5, 5);
            ASSERT_FALSE(W->IsInPageResizeZone(p)) << c.Platform;
        }
        W->MouseDown(TMouseButton::mbLeft, TShiftState(TShiftStateFlag::ssLeft), static_cast<float>(p.x()),
                     static_cast<float>(p.y()));
        EXPECT_TRUE(W->ActiveGroup()->SelItems().isEmpty()) << c.Platform;
        // A press starts either the page sizer or the rubber band: one flag gives the expected
        // state of both.
        EXPECT_EQ(W->PageWorkerSizer()->Visible(), c.Sizer) << c.Platform;
        EXPECT_EQ(W->TopLayer()->Visible(), !c.Sizer) << c.Platform;
        EXPECT_EQ(W->TopLayer()->IsSelecting(), !c.Sizer) << c.Platform;
        // No mouse release follows the direct MouseDown call, so both helpers are put away by
        // hand.
        W->HidePageSizer();
        W->HideTopLayer();
        TearDown();
    }
}

TEST_F(Selection, PressInPreviewOnlyClearsTheSelection)
{
    Build(MtWeb);
    Select({"T1"});
    W->SetIsPreview(true);
    const QPointF p = W->Content()->Position() + QPointF(5, 5);
    // The same press on a web page starts the rubber band in the test above; in preview neither
    // the band nor the sizer may appear.
    W->MouseDown(TMouseButton::mbLeft, TShiftState(TShiftStateFlag::ssLeft), static_cast<float>(p.x()),
                 static_cast<float>(p.y()));
    EXPECT_FALSE(W->TopLayer()->Visible());
    EXPECT_FALSE(W->PageWorkerSizer()->Visible());
    W->SetIsPreview(false);
}

TEST_F(Selection, HandPanIsRefusedWhereItCannotStart)
{
    // A page that fits the view cannot be panned.
    Build(MtWeb, QSize(400, 300));
    W->SetIsDragging(true);
    EXPECT_FALSE(W->IsDragging());
    TearDown();

    Build(MtWeb, QSize(1024, 3000));
    ASSERT_TRUE(C->ScrollArea()->HasVertScroll());
    // Not while the rubber band runs.
    const QPointF p = W->Content()->Position() + QPointF(5, 5);
    W->MouseDown(TMouseButton::mbLeft, TShiftState(TShiftStateFlag::ssLeft), static_cast<float>(p.x()),
                 static_cast<float>(p.y()));
    ASSERT_TRUE(W->TopLayer()->IsSelecting());
    W->SetIsDragging(true);
    EXPECT_FALSE(W->IsDragging());
    // Ends the band directly on the top layer. Until then panning is refused, even though this
    // page is tall enough to scroll.
    W->TopLayer()->MouseUp(TMouseButton::mbLeft, TShiftState(TShiftStateFlag::ssLeft), 5, 5);
    ASSERT_FALSE(W->TopLayer()->IsSelecting());

    TBrimComponent *locked = Com("T2");
    // Locked before the pan starts, so that ending the pan has a child it must not switch back on.
    locked->SetIsLocked(true, false);
    W->SetIsDragging(true);
    ASSERT_TRUE(W->IsDragging());
    // While panning, the content takes the hits and the root group, its children and the sizer
    // step aside. Otherwise a press on a component would reach that component and not the pan.
    EXPECT_TRUE(W->Content()->HitTest());
    EXPECT_FALSE(W->RootGroup()->HitTest());
    EXPECT_FALSE(Com("T1")->HitTest());
    EXPECT_FALSE(W->PageWorkerSizer()->HitTest());
    W->SetIsDragging(false);
    EXPECT_FALSE(W->IsDragging());
    EXPECT_FALSE(W->Content()->HitTest());
    EXPECT_TRUE(W->RootGroup()->HitTest());
    EXPECT_TRUE(Com("T1")->HitTest());
    EXPECT_FALSE(locked->HitTest()) << "a locked child stays out of hit testing";
}

TEST_F(Selection, F2AndReturnOpenTheEditorOrEnterTheGroup)
{
    Build(MtWeb);
    TBrimTextInputer *editor = W->TextInputer();
    ASSERT_NE(editor, nullptr);
    struct TCase
    {
        QStringList Sel;
        bool F2;
        bool Opens;
    } cases[] = {
        {{"T1"}, true, true},  {{"T1"}, false, true}, {{"M1"}, true, true},
        {{"TB"}, true, false}, // a table never opens the editor
        {{"T1", "T2"}, true, false}, {{"T1", "T2"}, false, false}, {{"G1"}, true, false},
    };
    for (const TCase &c : cases) {
        // Selects in the root group again, whatever the case before it left behind.
        Select(c.Sel);
        if (c.F2)
            W->ExecuteF2Key();
        else
            W->ExecuteReturnKey();
        EXPECT_EQ(editor->IsShown(), c.Opens) << c.Sel.join(",").toStdString() << (c.F2 ? " F2" : " Return");
        if (c.Opens) {
            EXPECT_EQ(editor->Master(), Com(c.Sel.first()));
        }
        // Closes without applying, so the texts stay as they were for later cases; it is also
        // called when no editor was opened.
        W->HideTextInputer(TBrimTextInputer::CancelResult);
        EXPECT_FALSE(editor->IsShown());
    }
}

TEST_F(Selection, ReturnAndDoubleClickEnterAGroupUnlessReadOnly)
{
    Build(MtWeb);
    auto *group = ComAs<TBrimGroup>("G1");
    ASSERT_NE(group, nullptr);
    group->SetEditMode(emReadonly);
    Select({"G1"});
    W->ExecuteReturnKey();
    EXPECT_EQ(W->ActiveGroup(), W->RootGroup()) << "read-only edit mode";
    W->DblClickSelCom(group, QPointF(1, 1));
    EXPECT_EQ(W->ActiveGroup(), W->RootGroup());

    group->SetEditMode(emNormal);
    // Counted after the two refused attempts, so the one new step belongs to the entry that
    // succeeds. G1 is still selected from the read-only part.
    const int before = UndoCount();
    W->ExecuteReturnKey();
    EXPECT_EQ(W->ActiveGroup(), group);
    EXPECT_EQ(UndoCount(), before + 1);
    // Leaves the group again; the double click would otherwise find it already active and prove
    // nothing.
    W->EndEditGroup(group, false, nullptr);
    Select({"G1"});
    W->DblClickSelCom(group, QPointF(1, 1));
    EXPECT_EQ(W->ActiveGroup(), group);
}

TEST_F(Selection, DoubleClickOpensTheEditorOnText)
{
    Build(MtWeb);
    Select({"T1"});
    W->DblClickSelCom(Com("T1"), QPointF(5, 5));
    EXPECT_TRUE(W->TextInputer()->IsShown());
    W->HideTextInputer(TBrimTextInputer::CancelResult);
}

TEST_F(Selection, ClickOutsideTheEditorAppliesOrDiscards)
{
    Build(MtWeb);
    TBrimTextInputer *editor = W->TextInputer();
    struct TCase
    {
        bool Inside;
        bool KeepSelection;
        QString Expected;
    } cases[] = {
        {true, true, "Start"},     // a click on the editor keeps it open
        {false, true, "Edited"},   // elsewhere applies
        {false, false, "Start"},   // without one selected component discards
    };
    for (const TCase &c : cases) {
        // Resets the text in each case, because the applying case leaves "Edited" in the
        // component.
        Com("T1")->SetComponentPropValue("Text", QStringLiteral("Start"));
        Select({"T1"});
        W->ShowTextInputer();
        ASSERT_TRUE(editor->IsShown());
        editor->Edit()->setText(QStringLiteral("Edited"));
        if (!c.KeepSelection)
            W->ActiveGroup()->SelNone(true);
        const QRect g = editor->geometry();
        // The outside point lies 20 pixels right of and below the editor's lower right corner.
        const QPoint p = c.Inside ? g.center() : g.bottomRight() + QPoint(20, 20);
        W->HideTextInputerWithPoint(static_cast<float>(p.x()), static_cast<float>(p.y()));
        EXPECT_EQ(editor->IsShown(), c.Inside);
        // Closes the editor in the first case, where the click left it open, and drops the typed
        // text. In the other cases it is already closed and its result stands.
        W->HideTextInputer(TBrimTextInputer::CancelResult);
        EXPECT_EQ(Com("T1")->GetComponentPropValue("Text").toString(), c.Expected);
    }
}

} // namespace

