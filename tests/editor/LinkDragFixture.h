/*
 * Gives each test a real form with a project tree at the left and the canvas beside it, and drives
 * a link-drag manager through it with mouse events. TTestHost answers the manager's questions
 * about the tree in form coordinates. The manager's callbacks are lambdas that apply a change to
 * the page or entry, or record the call in Prompts, Selected, Starts and Ends. A test first calls
 * SelectAndHook to get a link point, then DragTo with form points, and then reads the records and
 * the components. SetUp connects the manager after the form is on screen, and TearDown undoes the
 * shared prompt procedure and the handed-over ownership before the base class cleans up.
 */
#pragma once
// A window with a project tree stand-in beside the canvas, a manager of
// link-point drags hooked to it, and a page of components to link.
#include "SelectionStandInsTest.h"
#include "support/UserInput.h"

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

namespace linkdrag {

using namespace selstandins;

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
    // Plain pointers that SetUp fills in; the host deletes none of them.
    QWidget *Form = nullptr;
    QWidget *Tree = nullptr;
    TBrimAbstractNode *PageNode = nullptr;
    TBrimAbstractNode *FolderNode = nullptr;
    // Each call is appended, so a test can check both the order of the switches and that every
    // "on" was followed by an "off".
    QList<bool> DragModes;

    QWidget *MainForm() override { return Form; }
    QWidget *ProjectTreeControl() override { return Tree; }
    QWidget *OutlineControl() override { return nullptr; }
    void SetProjectTreeDragMode(bool AOn) override { DragModes << AOn; }
    // APoint arrives in form coordinates and only its y picks the row: y 15 gives row 0 (the
    // page), y 45 row 1 (the folder), y 75 row 2, which has no node. In that last case ARowRect is
    // left untouched.
    TBrimAbstractNode *ProjectTreeNodeAt(const QPoint &APoint, QRect &ARowRect) override
    {
        const QPoint p = Tree->mapFrom(Form, APoint);
        const int row = p.y() / 30;
        if (row > 1)
            return nullptr;
        // The rectangle goes back in form coordinates like the point came in; for row 1 that is
        // (0, 30, 200, 30).
        ARowRect = QRect(Tree->mapTo(Form, QPoint(0, row * 30)), QSize(Tree->width(), 30));
        return row == 0 ? PageNode : FolderNode;
    }
    TBrimComponent *OutlineTargetAt(const QPoint &, QRect &) override { return nullptr; }
    // The page's row for target arrows: the first row, or as set.
    QRect PageRow = QRect(0, 0, 200, 30);
    TItemInVisualAreaMode PageRowMode = amContain;
    bool ProjectTreePageRow(TBrimAbstractNode *APage, QRect &ARowRect, TItemInVisualAreaMode &AMode) override
    {
        // Only the node held in PageNode has a row. Tests point PageNode elsewhere to act out a
        // page the tree does not list; the two output arguments then keep their old values.
        if (APage != PageNode)
            return false;
        ARowRect = PageRow;
        AMode = PageRowMode;
        return true;
    }
};

class LinkDragManager : public SelectionFixture
{
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        // Both creators have to be registered before Build, because the page text below names
        // these two types.
        BrimFactory->RegisterCreator(QStringLiteral("Map"), &Create<TTestContentPanel>);
        BrimFactory->RegisterCreator(QStringLiteral("Media_Control"), &Create<TTestIncludePage>);
        // The options object is shared beyond this fixture and one test switches this flag off, so
        // it is set again for each test.
        GetAppOption()->Worker.IsDisplayBadLinkFrm = true;
        // The prompt procedure is static and the lambda captures this fixture, so TearDown has to
        // remove it before the fixture dies.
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
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with
        // Second or the host's nodes unset.
        ASSERT_TRUE(Project->CreateNew(nullptr, nullptr, p));
        TBrimDocument *doc = Project->Document();
        Second = doc->AddPage(doc->MainModule(), QStringLiteral("Second"));
        Host.PageNode = Second;
        Host.FolderNode = doc->AddModule(doc->MainModule(), QStringLiteral("Folder"));

        Form = std::make_unique<QWidget>();
        Form->resize(1060, 640);
        Host.Form = Form.get();
        // A child of the form, so Form.reset() in TearDown deletes it too.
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
        // The tree covers x 0 to 200 and the canvas starts at 220, so a point with x 100 is always
        // over the tree and never over the canvas.
        FView->setGeometry(220, 0, 820, 620);
        FView->show();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        C->ScrollArea()->ReAlign(0, 0);

        Manager.SetHost(&Host);
        Manager.SetProjectManager(Project.get());
        Manager.SetPageWorker(W);
        // Performs the change the manager asks for, with the undo value passed on as a bare
        // pointer; AUndo keeps it alive for the length of the call. Without this handler a drop on
        // a page changes nothing.
        Manager.OnLinkPropertyChange = [this](const QList<TBrimComponent *> &AComs, const QString &AProp,
                                              const QVariant &AValue, int, bool, TBrimComState *AState,
                                              std::shared_ptr<IUndoValue> AUndo, bool AUpdate) {
            W->AssignComPropValue(AComs, AProp, AValue, AState, AUndo.get(), AUpdate);
        };
        // Records the request as four strings (source, target, parameter, value) and then really
        // creates the target, so a test can look it up in the component's entry as well.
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
        // Deleting the form deletes its child widgets, so the smart pointer must let go of the
        // view first or it would be deleted twice.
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
        // Turned off before the selection is updated, so that the link point is there to be
        // pressed at once; DragTo asserts that it is visible.
        W->SetIsDelayDisplayLinkDragBtn(false);
        W->UpdateSelection(true);
        const QList<TBrimLinkDragButtonBar *> bars = W->LinkDragButtonbarList();
        // The list is a local variable, so the address handed over is good only for the length of
        // this call.
        Manager.HookButtonBar(Com(AID), &bars);
        // With no bar there is no button; DragTo fails its assertion on the null pointer instead
        // of using it.
        return bars.isEmpty() ? nullptr : bars.first()->DragBtn();
    }
    QPoint FormPointOfScene(const QPointF &AScene) const
    {
        // Two steps: the view turns scene units into viewport pixels, then the viewport's place
        // inside the form is added.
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
        // In a helper this assertion leaves only DragTo; the test that called it carries on, so
        // its later checks may fail as well.
        ASSERT_TRUE(ABtn && ABtn->isVisible());
        const QPoint press = FView->mapFromScene(ABtn->LocalToAbsolute(QPointF(6.5, 6.5)));
        // The press goes to the viewport in viewport coordinates, while the moves and the release
        // go to the form in form coordinates. That lets one drag cross from the canvas to the
        // tree.
        brim::test::UserPress(FView->viewport(), AButton, {}, press);
        // Starts as the press point in form coordinates, so an empty list of points releases where
        // it was pressed.
        QPoint last = FView->viewport()->mapTo(Form.get(), press);
        for (const QPoint &p : APoints) {
            QTest::mouseMove(Form.get(), p);
            last = p;
        }
        brim::test::UserRelease(Form.get(), AButton, {}, last);
    }
    // Reads the component's first link; the string is empty as long as no page is linked.
    QString Target(const QString &AID) const { return Com(AID)->LinkList()->Items[0]->TargetPageID(); }
    // The middle of a row in form coordinates. Row 2 gives (100, 75) and row 3 gives (100, 105),
    // both over the tree but below its last node.
    QPoint TreeRow(int ARow) const { return QPoint(100, ARow * 30 + 15); }

    std::unique_ptr<TProjectManager> Project;
    std::unique_ptr<QWidget> Form;
    TBrimPage *Second = nullptr;
    // Declared before Manager and therefore destroyed after it, since the manager is given its
    // address.
    TTestHost Host;
    TBrimLinkDragManager Manager;
    // Prompts and PromptTypes grow together, so equal indexes belong to the same prompt.
    QStringList Prompts;
    QList<TBrimLinkDragType> PromptTypes;
    QList<QStringList> Selected;
    int Starts = 0;
    int Ends = 0;
};

} // namespace linkdrag
