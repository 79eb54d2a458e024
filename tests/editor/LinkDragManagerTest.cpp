// Dragging a link point with the mouse: onto a page of the project tree,
// onto a component of the canvas, onto nothing.
#include "SelectionStandInsTest.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UBrimLinks.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QGraphicsView>

using namespace selstandins;

namespace {

// A content panel stand-in ("Map") listing three items.
class TTestContentPanel : public TTestTextCom, public ILinkDragContentPanel
{
public:
    using TTestTextCom::TTestTextCom;
    QStringList LinkDragItemAliases() override { return {"first", "second", "third"}; }
};

// An include-page stand-in ("Media_Control"): its links target pages only.
class TTestIncludePage : public TTestTextCom, public IIncludePage
{
public:
    using TTestTextCom::TTestTextCom;
};

// The main window as the manager sees it: a project tree of three 30-pixel
// rows (a page, a folder, the page again) on the left, the canvas beside it.
class TTestHost : public ILinkDragHost
{
public:
    QWidget *Form = nullptr;
    QWidget *Tree = nullptr;
    TBrimAbstractNode *PageNode = nullptr;
    TBrimAbstractNode *FolderNode = nullptr;
    QList<bool> DragModes;

    QWidget *MainForm() override { return Form; }
    QWidget *ProjectTreeControl() override { return Tree; }
    QWidget *OutlineControl() override { return nullptr; }
    void SetProjectTreeDragMode(bool AOn) override { DragModes << AOn; }
    TBrimAbstractNode *ProjectTreeNodeAt(const QPoint &APoint, QRect &ARowRect) override
    {
        const QPoint p = Tree->mapFrom(Form, APoint);
        const int row = p.y() / 30;
        if (row > 1)
            return nullptr;
        ARowRect = QRect(Tree->mapTo(Form, QPoint(0, row * 30)), QSize(Tree->width(), 30));
        return row == 0 ? PageNode : FolderNode;
    }
    TBrimComponent *OutlineTargetAt(const QPoint &, QRect &) override { return nullptr; }
};

class LinkDragManager : public SelectionFixture
{
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        BrimFactory->RegisterCreator(QStringLiteral("Map"), &Create<TTestContentPanel>);
        BrimFactory->RegisterCreator(QStringLiteral("Media_Control"), &Create<TTestIncludePage>);
        GetAppOption()->Worker.IsDisplayBadLinkFrm = true;
        TBrimLinkDragManager::SetPromptProc([this](const QString &AInfo, TBrimLinkDragType AType) {
            Prompts << AInfo;
            PromptTypes << AType;
        });

        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        Project = std::make_unique<TProjectManager>();
        Project->SetIsUseBackup(false);
        TBrimProjectParams p;
        p.BrimPlatform = MtWeb;
        p.FDefaultPageSize = QSize(1024, 768);
        ASSERT_TRUE(Project->CreateNew(nullptr, nullptr, p));
        TBrimDocument *doc = Project->Document();
        Second = doc->AddPage(doc->MainModule(), QStringLiteral("Second"));
        Host.PageNode = Second;
        Host.FolderNode = doc->AddModule(doc->MainModule(), QStringLiteral("Folder"));

        Form = std::make_unique<QWidget>();
        Form->resize(1060, 640);
        Host.Form = Form.get();
        Host.Tree = new QWidget(Form.get());
        Host.Tree->setGeometry(0, 0, 200, 640);
        Build(MtWeb, QSize(1024, 768),
              R"(<controls>
  <control controlID="T1" controlTypeID="BigTitle" x="40" y="40" w="120" h="30" zOrder="0"/>
  <control controlID="T2" controlTypeID="BigTitle" x="300" y="200" w="120" h="60" zOrder="1"/>
  <control controlID="CP" controlTypeID="Map" x="40" y="300" w="220" h="120" zOrder="2"/>
  <control controlID="IP" controlTypeID="Media_Control" x="500" y="40" w="120" h="30" zOrder="3"/>
</controls>)");
        // The canvas sits beside the tree in the same window.
        FView->setParent(Form.get());
        FView->setGeometry(220, 0, 820, 620);
        FView->show();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        C->ScrollArea()->ReAlign(0, 0);

        Manager.SetHost(&Host);
        Manager.SetProjectManager(Project.get());
        Manager.SetPageWorker(W);
        Manager.OnLinkPropertyChange = [this](const QList<TBrimComponent *> &AComs, const QString &AProp,
                                              const QVariant &AValue, int, bool, TBrimComState *AState,
                                              std::shared_ptr<IUndoValue> AUndo, bool AUpdate) {
            W->AssignComPropValue(AComs, AProp, AValue, AState, AUndo.get(), AUpdate);
        };
        Manager.OnInteractiveTargetSelect = [this](QObject *, TBrimComponent *ASource, TInteractiveEntry *AEntry,
                                                   const QString &ATargetID, const QString &AParam,
                                                   const QVariant &AValue) {
            Selected << QStringList{ASource->ID(), ATargetID, AParam, AValue.toString()};
            AEntry->CreateNewTarget(QStringLiteral("atClick"), ATargetID, true);
        };
        Manager.OnLinkDragManagerStart = [this](QObject *) { ++Starts; };
        Manager.OnLinkDragManagerEnd = [this](QObject *) { ++Ends; };
    }

    void TearDown() override
    {
        TBrimLinkDragManager::SetPromptProc(nullptr);
        FView.release(); // the form owns it now
        W = nullptr;
        Form.reset();
        Project.reset();
        SelectionFixture::TearDown();
    }

    // Selects one component with its bars and hands them to the manager.
    TBrimLinkDragButton *SelectAndHook(const QString &AID)
    {
        W->SelComsInSpecifiedGroup(QString(), AID);
        W->SetIsDelayDisplayLinkDragBtn(false);
        W->UpdateSelection(true);
        const QList<TBrimLinkDragButtonBar *> bars = W->LinkDragButtonbarList();
        Manager.HookButtonBar(Com(AID), &bars);
        return bars.isEmpty() ? nullptr : bars.first()->DragBtn();
    }
    QPoint FormPointOfScene(const QPointF &AScene) const
    {
        return FView->viewport()->mapTo(Form.get(), FView->mapFromScene(AScene));
    }
    QPoint FormPointOfCom(const QString &AID, QPointF ALocal) const
    {
        return FormPointOfScene(Com(AID)->LocalToAbsolute(ALocal));
    }
    // Presses on the link point, moves through the points and releases at the last.
    void DragTo(TBrimLinkDragButton *ABtn, std::initializer_list<QPoint> APoints,
                Qt::MouseButton AButton = Qt::LeftButton)
    {
        ASSERT_TRUE(ABtn && ABtn->isVisible());
        const QPoint press = FView->mapFromScene(ABtn->LocalToAbsolute(QPointF(6.5, 6.5)));
        QTest::mousePress(FView->viewport(), AButton, {}, press);
        QPoint last = FView->viewport()->mapTo(Form.get(), press);
        for (const QPoint &p : APoints) {
            QTest::mouseMove(Form.get(), p);
            last = p;
        }
        QTest::mouseRelease(Form.get(), AButton, {}, last);
    }
    QString Target(const QString &AID) const { return Com(AID)->LinkList()->Items[0]->TargetPageID(); }
    QPoint TreeRow(int ARow) const { return QPoint(100, ARow * 30 + 15); }

    std::unique_ptr<TProjectManager> Project;
    std::unique_ptr<QWidget> Form;
    TBrimPage *Second = nullptr;
    TTestHost Host;
    TBrimLinkDragManager Manager;
    QStringList Prompts;
    QList<TBrimLinkDragType> PromptTypes;
    QList<QStringList> Selected;
    int Starts = 0;
    int Ends = 0;
};

TEST_F(LinkDragManager, DropOnAPageSetsTheTargetAsOneUndoStep)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    ASSERT_EQ(Target(QStringLiteral("T1")), QString());
    const int undoBefore = UndoCount();
    bool draggingSeen = false;
    Manager.OnLinkDragManagerStart = [&](QObject *) {
        ++Starts;
        draggingSeen = TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging"));
    };

    DragTo(btn, {TreeRow(2), TreeRow(0)});

    EXPECT_EQ(Target(QStringLiteral("T1")), Second->ID());
    EXPECT_EQ(Com(QStringLiteral("T1"))->LinkList()->Items[0]->Title, QStringLiteral("Second"));
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    EXPECT_TRUE(Prompts.isEmpty());
    EXPECT_EQ(Starts, 1);
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(draggingSeen);
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")));
    EXPECT_EQ(Host.DragModes, (QList<bool>{true, false}));
    ASSERT_NE(Manager.LinkSniffer(), nullptr);
    EXPECT_FALSE(Manager.LinkSniffer()->isVisible());

    W->UndoManager()->Undo();
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());
}

TEST_F(LinkDragManager, LineColourShowsWhetherATargetIsUnderThePointer)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    const QPoint press = FView->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
    QTest::mousePress(FView->viewport(), Qt::LeftButton, {}, press);
    ASSERT_TRUE(Manager.IsDragging());
    TPageLinkSniffer *sniffer = Manager.LinkSniffer();
    EXPECT_EQ(sniffer->StartPos(), QPointF(FView->viewport()->mapTo(Form.get(), press)));
    QTest::mouseMove(Form.get(), TreeRow(0));
    EXPECT_EQ(sniffer->AnchorPos(), QPointF(TreeRow(0)));
    EXPECT_EQ(sniffer->LineColor(), 0xCCFE4066u);
    EXPECT_EQ(sniffer->ActiveRect(), QRectF(0, 0, 200, 30));
    QTest::mouseMove(Form.get(), TreeRow(1));
    EXPECT_FALSE(sniffer->HasActiveItem()) << "a folder is no target";
    EXPECT_EQ(sniffer->LineColor(), 0xCC41C7D6u);
    QTest::mouseMove(Form.get(), FormPointOfCom(QStringLiteral("T2"), QPointF(60, 30)));
    EXPECT_EQ(sniffer->ActiveCom(), Com(QStringLiteral("T2")));
    EXPECT_EQ(sniffer->LineColor(), 0xCCFE4066u);
    QTest::mouseRelease(Form.get(), Qt::LeftButton, {}, FormPointOfCom(QStringLiteral("T2"), QPointF(60, 30)));
}

TEST_F(LinkDragManager, DropOnAComponentMakesItAnInteractionTarget)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    DragTo(btn, {FormPointOfCom(QStringLiteral("T2"), QPointF(60, 30))});
    ASSERT_EQ(Selected.size(), 1);
    EXPECT_EQ(Selected[0], (QStringList{"T1", "T2", "", ""}));
    EXPECT_NE(Com(QStringLiteral("T1"))->EntryList()->Items[0]->FindTarget(QStringLiteral("atClick"),
                                                                           QStringLiteral("T2")),
              nullptr);
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());
    EXPECT_TRUE(Prompts.isEmpty());
}

TEST_F(LinkDragManager, DropOnAContentPanelItemPassesItsIndex)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    // Rows of 20 pixels, 30 apart, from (10, 10) inside the panel.
    DragTo(btn, {FormPointOfCom(QStringLiteral("CP"), QPointF(50, 10 + 2 * 30 + 10))});
    ASSERT_EQ(Selected.size(), 1);
    EXPECT_EQ(Selected[0], (QStringList{"T1", "CP", "SelecedIndex", "2"}));

    // Beside the rows: no target and no prompt.
    DragTo(btn, {FormPointOfCom(QStringLiteral("CP"), QPointF(215, 115))});
    EXPECT_EQ(Selected.size(), 1);
    EXPECT_TRUE(Prompts.isEmpty());
}

TEST_F(LinkDragManager, DropOnNothingPromptsUnlessSwitchedOff)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    DragTo(btn, {TreeRow(1)});
    ASSERT_EQ(Prompts.size(), 1) << "a folder is no target";
    EXPECT_EQ(Prompts[0], MessageStrs[msgLinkNoTargetPage]);
    EXPECT_EQ(PromptTypes[0], soInteraction);
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());

    // With the project panel hidden its pages cannot be reached.
    Manager.SetProjectPanelVisible(false);
    DragTo(btn, {TreeRow(0)});
    EXPECT_EQ(Prompts.size(), 2);
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());

    Manager.SetProjectPanelVisible(true);
    GetAppOption()->Worker.IsDisplayBadLinkFrm = false;
    DragTo(btn, {TreeRow(3)});
    EXPECT_EQ(Prompts.size(), 2);
    EXPECT_EQ(Ends, 3);
}

TEST_F(LinkDragManager, RightButtonStartsNoDrag)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    DragTo(btn, {TreeRow(0)}, Qt::RightButton);
    EXPECT_EQ(Starts, 0);
    EXPECT_EQ(Manager.LinkSniffer(), nullptr);
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());
}

TEST_F(LinkDragManager, IncludePageLinksReachPagesOnly)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("IP"));
    DragTo(btn, {FormPointOfCom(QStringLiteral("T2"), QPointF(60, 30))});
    EXPECT_TRUE(Selected.isEmpty());
    ASSERT_EQ(Prompts.size(), 1);
    EXPECT_EQ(PromptTypes[0], soIncludePage);
    DragTo(btn, {TreeRow(0)});
    EXPECT_EQ(Target(QStringLiteral("IP")), Second->ID());
}

} // namespace
