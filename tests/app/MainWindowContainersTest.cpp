// Containers and lines in the main window: a link point
// dragged over a stack panel shows the item under its button and the old
// one again afterwards; the assist toolbar's buttons reorder the items; a
// combo box from the library opens its list for editing on Return, a click
// picks a row, and the in-place editor writes the rows as one undo step; a
// scroll view scrolls in preview; a line's handles set what it offers; a
// repeater's opened cell takes the arrow keys and the toggle detaches a cell.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "app/UPreviewControllerIntf.h"
#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimComExtsArrow.h"
#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComExtsRepeater.h"
#include "components/basic/UBrimComRapid.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimCompositeComs.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "editor/UBrimCurvedLineAdjuster.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimRepeaterHander.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimTextInputer.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UBrimLinks.h"
#include "editor/tools/UComAssistToolbar.h"
#include "interactions/UBrimAniClock.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/FrameOutlineTreeView.h"
#include "navigation/UOutlineTreeItem.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "preview/UBrimPreviewController.h"
#include "support/TestSupport.h"
#include "vx/VxWait.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QGraphicsView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowContainersTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GetAppOption()->Worker.IsDisplayBadLinkFrm = false;
        ShowWindow(1400, 860);
        W = OpenNewProject(QStringLiteral("Containers.bl"), {QStringLiteral("--platform"), QStringLiteral("desktop")});
        ASSERT_NE(W, nullptr);
        QApplication::setActiveWindow(Window.get());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        GetAppOption()->Worker.IsDisplayBadLinkFrm = true;
    }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    QWidget *Port() const { return View()->viewport(); }
    // A point of a control in the view's and in the window's coordinates.
    QPoint ViewPoint(const TControl *AControl, const QPointF &ALocal) const
    {
        return View()->mapFromScene(AControl->LocalToAbsolute(ALocal));
    }
    QPoint WindowPoint(const TControl *AControl, const QPointF &ALocal) const
    {
        return Port()->mapTo(Window.get(), ViewPoint(AControl, ALocal));
    }
    void Select(TBrimComponent *ACom)
    {
        W->ActiveGroup()->SelOneItem(ACom);
        W->UpdateSelection(true);
    }
    // The preview as F5 starts it, its animations on the virtual clock; the
    // guard ends a preview still running and puts both back.
    [[nodiscard]] auto PreviewOnVirtualClock()
    {
        RegisterPreviewControllerFactory(&CreateBrimPreviewController);
        AniClock().SetVirtual(true);
        return qScopeGuard([this] {
            if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
                Window->StopPreview();
            RegisterPreviewControllerFactory({});
            AniClock().SetVirtual(false);
        });
    }
    // A scroll view dragged from the drawer onto a point of the page.
    TBrimScrollView *ScrollViewFromDrawer(const QPointF &AAt)
    {
        if (!DragFromDrawer(QStringLiteral("ScrollView"), ViewPoint(W->RootGroup(), AAt)))
            return nullptr;
        TBrimScrollView *view = nullptr;
        const bool placed = QTest::qWaitFor([&] {
            for (TBrimComponent *c : W->RootGroup()->Items())
                if (auto *v = dynamic_cast<TBrimScrollView *>(c))
                    view = v;
            return view != nullptr;
        }, 60000);
        return placed ? view : nullptr;
    }

    TBrimPageWorker *W = nullptr;
};

TEST_F(MainWindowContainersTest, ALinkPointOverAStackPanelShowsTheItemUnderItsButton)
{
    auto *panel = dynamic_cast<TBrimStackPanel *>(Window->InsertComFromLibrary(QStringLiteral("StackPanel"), false, 60, 60));
    ASSERT_NE(panel, nullptr);
    panel->SetSize(100, 100);
    for (int i = 0; i < 3; ++i)
        panel->AppendItem();
    panel->SetItemIndex(0);
    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 400, 300);
    ASSERT_NE(button, nullptr);
    Select(button);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(); }));
    TBrimLinkDragButton *point = W->LinkDragButtonbarList().first()->DragBtn();

    const QList<QRectF> buttons = panel->ChildLaySniffRects();
    ASSERT_EQ(buttons.size(), 4);
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(point, QPointF(6.5, 6.5)));
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        QTest::mouseMove(Window.get(), WindowPoint(panel, buttons[index].center()));
        EXPECT_EQ(panel->ItemIndex(), index);
        EXPECT_TRUE(panel->IsBeginSniffer());
    }
    // Released beside the buttons: the panel shows its own item again.
    const QPoint beside = WindowPoint(panel, QPointF(90, 90));
    QTest::mouseMove(Window.get(), beside);
    brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, beside);
    EXPECT_FALSE(Window->LinkDragManager()->IsDragging());
    EXPECT_EQ(panel->ItemIndex(), 0);
    EXPECT_FALSE(panel->IsBeginSniffer());
}

TEST_F(MainWindowContainersTest, TheAssistToolbarMovesTheShownItemForwardAndBack)
{
    auto *panel =
        dynamic_cast<TBrimStackPanel *>(Window->InsertComFromLibrary(QStringLiteral("StackPanel"), false, 100, 120));
    ASSERT_NE(panel, nullptr);
    panel->AppendItem();
    panel->AppendItem();
    panel->SetItemIndex(0);
    const QList<TBrimComponent *> order = panel->Items();
    Select(panel);
    TAssistToolbar *bar = W->AssistToolbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return bar->Visible(); }));
    TControl *up = bar->ItemOfKind(asUp);
    ASSERT_TRUE(up && up->Visible());
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(up, QPointF(up->Width() / 2, up->Height() / 2)));
    EXPECT_EQ(panel->Items(), (QList<TBrimComponent *>{order[1], order[0], order[2]}));
    EXPECT_EQ(panel->ItemIndex(), 1);
    TControl *down = bar->ItemOfKind(asDown);
    ASSERT_TRUE(down && down->Visible());
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(down, QPointF(down->Width() / 2, down->Height() / 2)));
    EXPECT_EQ(panel->Items(), order);
    EXPECT_EQ(panel->ItemIndex(), 0);
    // The moves are undone as any z-order change.
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(panel->Items(), (QList<TBrimComponent *>{order[1], order[0], order[2]}));
}

TEST_F(MainWindowContainersTest, AComboBoxFromTheLibraryEditsItsRowsInPlace)
{
    auto *box = dynamic_cast<TCompositeComboBox *>(
        Window->InsertComFromLibrary(QStringLiteral("CompositeComboBox"), false, 120, 140));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size(), QSizeF(200, 24));
    // The program's own list is the drop-down.
    auto *list = dynamic_cast<TBrimList *>(box->DropDown());
    ASSERT_NE(list, nullptr);
    const QStringList rows = list->GetRows();
    ASSERT_GE(rows.size(), 3);
    Select(box);

    // Return opens the box for editing: its list shows below the input.
    W->FocusSelFrameIfVisible();
    QTest::keyClick(Port(), Qt::Key_Return);
    ASSERT_TRUE(box->IsEditing());
    ASSERT_TRUE(vxtest::WaitUntil([&] { return box->DropDown()->Visible(); }));
    EXPECT_EQ(box->Height(), 24 + box->DropDown()->Height());
    const float row = list->GetItemHeight()->Value();
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(box->DropDown(), QPointF(40, 2.5f * row)));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(box->Input()->Text(), rows[2]);
    // Esc first lets go of the list, then ends the box's editing.
    QTest::keyClick(Port(), Qt::Key_Escape);
    EXPECT_TRUE(box->IsEditing());
    EXPECT_TRUE(box->SelItems().isEmpty());
    QTest::keyClick(Port(), Qt::Key_Escape);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !box->IsEditing(); }));
    EXPECT_EQ(box->Height(), 24);

    // The in-place editor offers the rows and writes them back.
    Select(box);
    Window->Action(QStringLiteral("Act_DisplayTextinputer"))->trigger();
    TBrimTextInputer *inputer = W->TextInputer();
    ASSERT_TRUE(inputer && inputer->IsShown());
    QPlainTextEdit *memo = inputer->Memo();
    ASSERT_TRUE(memo && memo->isVisible());
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("North"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("South"));
    // A click elsewhere on the page commits.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, View()->mapFromScene(W->RootGroup()->LocalToAbsolute(QPointF(600, 500))));
    EXPECT_FALSE(inputer->IsShown());
    EXPECT_EQ(list->GetRows(), (QStringList{"North", "South"}));
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(list->GetRows(), rows);
}

// In the preview a click on the combo box opens its list over the page, a
// click on a row puts that row's text in the box and closes the list, and a
// turn of the wheel closes a list opened again.
TEST_F(MainWindowContainersTest, AComboBoxInThePreviewOpensOnAClickTakesARowAndClosesOnTheWheel)
{
    const auto restore = PreviewOnVirtualClock();
    auto *box = dynamic_cast<TCompositeComboBox *>(
        Window->InsertComFromLibrary(QStringLiteral("CompositeComboBox"), false, 120, 140));
    ASSERT_NE(box, nullptr);
    const QStringList rows = dynamic_cast<TBrimList *>(box->DropDown())->GetRows();
    ASSERT_GE(rows.size(), 3);
    const QString boxID = box->ID();
    W->RootGroup()->SelNone(true);
    Window->activateWindow();
    ASSERT_NE(StartPreviewWithF5(View()), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        box = dynamic_cast<TCompositeComboBox *>(W->RootGroup()->GetComByID(boxID, true));
        return box && box->IsPreview();
    }, 60000));
    auto *list = dynamic_cast<TBrimList *>(box->DropDown());
    ASSERT_NE(list, nullptr);
    const auto listShown = [&] { return box->IsOpen() && list->Visible() && list->IsShow(); };
    ASSERT_FALSE(listShown());
    const QPoint onBox = ViewPoint(box, QPointF(40, box->Height() / 2));

    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, onBox));
    ASSERT_TRUE(QTest::qWaitFor(listShown, 60000)) << "a click opens the list";
    EXPECT_EQ(list->ParentControl(), W->RootGroup()) << "the list opens over the page";
    EXPECT_EQ(list->AbsoluteRect().top(), box->AbsoluteRect().top() + box->Height()) << "below the box";

    const float row = list->GetItemHeight()->Value();
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(list, QPointF(40, 2.5f * row))));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        AniClock().Advance(10);
        return !listShown();
    }, 60000)) << "the pick closes the list";
    EXPECT_EQ(box->Input()->Text(), rows[2]);
    EXPECT_EQ(list->GetSelectedIndex(), 2);

    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, onBox));
    ASSERT_TRUE(QTest::qWaitFor(listShown, 60000)) << "a click opens it again";
    const QPoint elsewhere = ViewPoint(W->RootGroup(), QPointF(420, 90));
    ASSERT_TRUE(brim::test::UserHover(Port(), elsewhere));
    ASSERT_TRUE(brim::test::UserWheel(Port(), elsewhere, QPoint(0, -120)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listShown(); }, 60000)) << "a wheel turn closes the list";
    EXPECT_EQ(box->Input()->Text(), rows[2]) << "the wheel picks nothing";
}

// The top and bottom fields of older phone pages are containers: the page
// makes their children, draws them inside and saves them with the field; the
// outline names each field.
TEST_F(MainWindowContainersTest, TopAndBottomFieldsMakeDrawAndKeepTheirChildren)
{
    const auto field = [](const char *AType, const char *AID, int AY) {
        return QStringLiteral("<control controlID=\"%1\" controlTypeID=\"%2\" x=\"40\" y=\"%3\" w=\"300\" h=\"60\" "
                              "zOrder=\"0\"><groupChildrenDescriptors><control controlID=\"%1B\" controlTypeID=\"Button\" "
                              "x=\"10\" y=\"10\" w=\"120\" h=\"36\" zOrder=\"0\"><text>Go%20on</text></control>"
                              "</groupChildrenDescriptors></control>")
            .arg(QLatin1String(AID), QLatin1String(AType))
            .arg(AY);
    };
    QList<TBrimComponent *> made;
    W->RootGroup()->CreateComItemsByXMLStr(QStringLiteral("<controls>") + field("TopField", "TF", 40) +
                                               field("BottomField", "BF", 300) + QStringLiteral("</controls>"),
                                           &made, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmAuto, false);
    ASSERT_EQ(made.size(), 2);
    W->CurrentPage()->SetIsModified(true);
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    const QString file = Window->ProjectManager()->FileName();
    ASSERT_TRUE(Window->CloseProject(true));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    W = Window->PageWorker();
    ASSERT_TRUE(W && W->CurrentPage());

    TBrimComponent *top = nullptr, *bottom = nullptr;
    for (TBrimComponent *c : W->RootGroup()->Items()) {
        if (c->TypeID() == QLatin1String("TopField"))
            top = c;
        if (c->TypeID() == QLatin1String("BottomField"))
            bottom = c;
    }
    ASSERT_NE(dynamic_cast<TBrimTopField *>(top), nullptr);
    ASSERT_NE(dynamic_cast<TBrimBottomField *>(bottom), nullptr);
    auto *outline = qobject_cast<TOutlineTreeView *>(Window->OutlineTree());
    ASSERT_NE(outline, nullptr);
    QApplication::processEvents();
    const QImage shot = Port()->grab().toImage();
    for (TBrimComponent *f : {top, bottom}) {
        SCOPED_TRACE(f->TypeID().toStdString());
        auto *group = static_cast<TBrimGroup *>(f);
        ASSERT_EQ(group->Items().size(), 1);
        auto *button = dynamic_cast<TBrimButton *>(group->Items().first());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Text(), QStringLiteral("Go on"));
        EXPECT_EQ(button->BoundsRect(), QRectF(10, 10, 120, 36));
        // The child is drawn inside the field.
        const QRect area = View()->mapFromScene(button->sceneBoundingRect()).boundingRect() & shot.rect();
        int inked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                inked += qGray(shot.pixel(x, y)) < 160 ? 1 : 0;
        EXPECT_GT(inked, 40);
        TOutlineTreeItem *row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = outline->RootItem()->FindItemByCom(f)) != nullptr; }, 60000));
        EXPECT_TRUE(row->GetDisplayCaption().contains(f->TypeID() == QLatin1String("TopField") ? QStringLiteral("Top field")
                                                                                              : QStringLiteral("Bottom field")))
            << row->GetDisplayCaption().toStdString();
    }
}

// A new panel is empty: a click inside it or on its frame selects it, as it
// selects any other component.
TEST_F(MainWindowContainersTest, AClickInsideOrOnTheFrameOfAnEmptyPanelSelectsIt)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Panel"), View()->mapFromScene(W->RootGroup()->LocalToAbsolute(QPointF(300, 300)))));
    TBrimComponent *panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (TBrimComponent *c : W->RootGroup()->Items())
            if (c->TypeID() == QLatin1String("Panel"))
                panel = c;
        return panel != nullptr;
    }, 60000));
    ASSERT_NE(dynamic_cast<TBrimPanel *>(panel), nullptr);
    const QRectF r(0, 0, panel->Width(), panel->Height());
    const QPointF empty = W->RootGroup()->LocalToAbsolute(QPointF(W->RootGroup()->Width() - 20, W->RootGroup()->Height() - 20));
    ASSERT_FALSE(panel->AbsoluteRect().contains(empty));
    for (const QPointF &at : {r.center(), QPointF(0.5, r.center().y()), QPointF(r.center().x(), 0.5)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        brim::test::UserClick(Port(), Qt::LeftButton, {}, View()->mapFromScene(empty));
        ASSERT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->SelItems().isEmpty(); }, 60000));
        brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(panel, at));
        EXPECT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->SelItems() == QList<TBrimComponent *>{panel}; }, 60000));
        // Selected alone, the empty panel says how to fill it.
        EXPECT_EQ(static_cast<TBrimPanel *>(panel)->CurrentHint(), QStringLiteral("Double click here to edit"));
    }
}

// A new content panel's empty item asks for a page through the link point.
TEST_F(MainWindowContainersTest, ANewContentPanelAsksForALinkPointToItsPage)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("ContentPanel"),
                               View()->mapFromScene(W->RootGroup()->LocalToAbsolute(QPointF(200, 200)))));
    TBrimContentPanel *panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (TBrimComponent *c : W->RootGroup()->Items())
            if (auto *p = dynamic_cast<TBrimContentPanel *>(c))
                panel = p;
        return panel != nullptr;
    }, 60000));
    auto *item = dynamic_cast<TBrimScrollArea *>(panel->SelectedItem());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Visible());
    EXPECT_EQ(item->CurrentHint(), QStringLiteral("Drag \"link point\" to a target page and set it as content."));
}



// An image carousel may not become a repeater: selected by a click, the
// toolbar's button and the canvas menu no longer offer the conversion, which
// they offered for the shape selected before it.
TEST_F(MainWindowContainersTest, AnImageCarouselIsNotOfferedForARepeater)
{
    TBrimComponent *shape = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 40, 40);
    TBrimComponent *carousel = Window->InsertComFromLibrary(QStringLiteral("ImageCarousel"), false, 300, 300);
    ASSERT_TRUE(shape && carousel);
    W->ActiveGroup()->SelNone(true);
    QWidget *button = Window->Control(QStringLiteral("Btn_TransToRepeater"));
    ASSERT_TRUE(button && button->isVisible());
    QAction *convert = Window->Action(QStringLiteral("Act_TranstoRepeater"));
    const int before = static_cast<int>(W->RootGroup()->Items().size());

    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(shape, QPointF(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->SelItems() == QList<TBrimComponent *>{shape}; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 60000));

    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(carousel, QPointF(60, 50)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->SelItems() == QList<TBrimComponent *>{carousel}; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isEnabled(); }, 60000));

    // With pictures chosen by a double click it is still refused.
    QTemporaryDir dir;
    QStringList paths;
    for (const Qt::GlobalColor colour : {Qt::blue, Qt::red}) {
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(colour);
        paths << dir.filePath(QStringLiteral("p%1.png").arg(paths.size()));
        ASSERT_TRUE(picture.save(paths.last()));
    }
    RegisterCarouselPictureChooser([&](int, const QStringList &, int) { return TCarouselPictureChoice{true, paths, 0}; });
    brim::test::UserDClick(Port(), Qt::LeftButton, {}, ViewPoint(carousel, QPointF(60, 50)));
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(carousel, QPointF(60, 50)));
    RegisterCarouselPictureChooser(nullptr);
    auto *group = static_cast<TBrimGroup *>(carousel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->Items().size() == 2; }, 60000));
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(shape, QPointF(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->SelItems() == QList<TBrimComponent *>{shape}; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 60000));
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(carousel, QPointF(60, 50)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->SelItems() == QList<TBrimComponent *>{carousel}; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isEnabled(); }, 60000));

    // The canvas menu of the carousel has no entry for it.
    QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
    ASSERT_NE(menu, nullptr);
    // As the window system delivers it: press, context menu, release.
    ASSERT_TRUE(brim::test::UserClickThroughWindow(Port(), Qt::RightButton, ViewPoint(carousel, QPointF(60, 50))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 60000));
    EXPECT_TRUE(menu->actions().contains(convert));
    EXPECT_FALSE(convert->isVisible());
    menu->close();
    EXPECT_EQ(static_cast<int>(W->RootGroup()->Items().size()), before);
    EXPECT_EQ(W->RootGroup()->SelItems(), QList<TBrimComponent *>{carousel});
}

// A scroll view placed from the library and filled while it is edited
// scrolls in preview: a wheel notch towards the user moves the content up by
// 50, never past its end, the other way back; a drag upwards moves it up with
// the mouse; Esc leaves the preview with the content back at the top.
TEST_F(MainWindowContainersTest, AScrollViewFilledInTheEditorScrollsByWheelAndDragInPreview)
{
    const auto restore = PreviewOnVirtualClock();
    TBrimScrollView *view = ScrollViewFromDrawer(QPointF(200, 150));
    ASSERT_NE(view, nullptr);
    TBrimScrollViewPanelContent *content = view->ContentGroup();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->CurrentHint(), QStringLiteral("Double click here to edit"));

    // A double click opens the content; a button dropped across its bottom
    // edge makes the content taller than the view.
    const QPointF middle(view->Width() / 2, view->Height() / 2);
    ASSERT_TRUE(brim::test::UserDClick(Port(), Qt::LeftButton, {}, ViewPoint(view, middle)));
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(view, middle));
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->IsEditing(); }, 60000));
    // Two lines: the table gives the line break as CR LF.
    EXPECT_EQ(content->CurrentHint().split(QRegularExpression(QStringLiteral("\r?\n"))),
              (QStringList{QStringLiteral("Drag and drop a component here."),
                           QStringLiteral("Double click or press Esc to exit.")}));
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), ViewPoint(view, QPointF(20, view->Height() - 10))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->Items().size() == 1; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->Height() > view->Height(); }, 60000))
        << content->Height() << " in " << view->Height();
    EXPECT_EQ(content->CurrentHint(), QString());
    // Esc first lets go of the new button, then leaves the content.
    for (int i = 0; i < 3 && content->IsEditing(); ++i)
        QTest::keyClick(Port(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !content->IsEditing(); }, 60000));
    const float room = content->Height() - view->Height();
    ASSERT_GT(room, 0);

    // The preview shows the page anew: the view is found again by its ID.
    const QString viewID = view->ID();
    Window->activateWindow();
    ASSERT_NE(StartPreviewWithF5(View()), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view = dynamic_cast<TBrimScrollView *>(W->RootGroup()->GetComByID(viewID, true));
        return view && view->ScrollLayer() != nullptr;
    }, 60000));
    content = view->ContentGroup();
    const QPoint over = ViewPoint(view, middle);
    ASSERT_TRUE(brim::test::UserHover(Port(), over));
    ASSERT_TRUE(brim::test::UserWheel(Port(), over, QPoint(0, -120)));
    const float first = std::min(50.f, room);
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->Y() == -first; }, 60000)) << content->Y();
    for (int i = 0; i < 20; ++i)
        brim::test::UserWheel(Port(), over, QPoint(0, -120));
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->Y() == -room; }, 60000)) << content->Y() << " room " << room;
    ASSERT_TRUE(brim::test::UserWheel(Port(), over, QPoint(0, 120)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->Y() == -std::max(0.f, room - 50); }, 60000)) << content->Y();
    for (int i = 0; i < 20; ++i)
        brim::test::UserWheel(Port(), over, QPoint(0, 120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->Y() == 0; }, 60000)) << content->Y();

    // A drag upwards by a few pixels moves the content up by as many.
    const int lift = static_cast<int>(std::min(10.f, room));
    ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, {}, over));
    ASSERT_TRUE(brim::test::UserMove(Port(), over - QPoint(0, lift)));
    ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, over - QPoint(0, lift)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return qRound(content->Y() * W->ScaleValue()) == -lift; }, 60000))
        << content->Y() << " at zoom " << W->ScaleValue();

    QTest::keyClick(View(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->PreviewController(); }, 60000));
    view = dynamic_cast<TBrimScrollView *>(W->RootGroup()->GetComByID(viewID, true));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ScrollLayer(), nullptr);
    EXPECT_EQ(view->ContentGroup()->Position(), QPointF(0, 0));
}

// In an opened scroll view a button dragged with the mouse across the
// view's bottom edge, then made taller with its bottom grip, makes the
// content grow to hold it each time; in preview the wheel scrolls down to
// the whole button.
TEST_F(MainWindowContainersTest, AChildMovedOrSizedPastAnOpenedScrollViewsEdgeGrowsItsContent)
{
    const auto restore = PreviewOnVirtualClock();
    TBrimScrollView *view = ScrollViewFromDrawer(QPointF(200, 120));
    ASSERT_NE(view, nullptr);
    TBrimScrollViewPanelContent *content = view->ContentGroup();
    ASSERT_NE(content, nullptr);
    const QPointF middle(view->Width() / 2, view->Height() / 2);
    ASSERT_TRUE(brim::test::UserDClick(Port(), Qt::LeftButton, {}, ViewPoint(view, middle)));
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(view, middle));
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->IsEditing(); }, 60000));
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), ViewPoint(view, QPointF(40, 40))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->Items().size() == 1; }, 60000));
    TBrimComponent *button = content->Items().first();
    ASSERT_EQ(content->Height(), view->Height()) << "the button fits: the content keeps the view's size";
    const auto bottomOf = [](TBrimComponent *ACom) { return ACom->Y() + ACom->Height(); };
    const auto drag = [&](QPoint AFrom, QPoint ATo) {
        ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, {}, AFrom));
        for (int step = 1; step <= 4; ++step)
            ASSERT_TRUE(brim::test::UserMove(Port(), AFrom + (ATo - AFrom) * step / 4));
        ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, ATo));
    };

    // Moved: its bottom 40 below the view's bottom edge.
    if (W->ActiveGroup()->SelItems() != QList<TBrimComponent *>{button})
        ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(button, QPointF(10, 10))));
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{button});
    const float down = view->Height() - bottomOf(button) + 40;
    const QPointF grab(button->Width() / 2, button->Height() / 2);
    ASSERT_NO_FATAL_FAILURE(drag(ViewPoint(button, grab), ViewPoint(button, grab + QPointF(0, down))));
    ASSERT_GT(bottomOf(button), view->Height()) << "the button lies across the bottom edge";
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->Height() == bottomOf(button); }, 60000))
        << "content " << content->Height() << ", button bottom " << bottomOf(button);
    const float moved = content->Height();

    // Sized: its bottom grip dragged 30 further down.
    TBrimSelectFrame *frame = W->SelectFrame();
    ASSERT_TRUE(frame && frame->Visible());
    const QPointF grip = frame->GripCenter(TBrimSelectFrame::GripB);
    const float tall = button->Height();
    ASSERT_NO_FATAL_FAILURE(drag(ViewPoint(frame, grip), ViewPoint(frame, grip + QPointF(0, 30))));
    ASSERT_GT(button->Height(), tall) << "the grip made the button taller";
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->Height() == bottomOf(button) && content->Height() > moved; }, 60000))
        << "content " << content->Height() << ", button bottom " << bottomOf(button);
    const float room = content->Height() - view->Height();

    for (int i = 0; i < 3 && content->IsEditing(); ++i)
        QTest::keyClick(Port(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !content->IsEditing(); }, 60000));

    // In preview the wheel scrolls to the end, where the whole button shows.
    const QString viewID = view->ID(), buttonID = button->ID();
    Window->activateWindow();
    ASSERT_NE(StartPreviewWithF5(View()), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view = dynamic_cast<TBrimScrollView *>(W->RootGroup()->GetComByID(viewID, true));
        return view && view->ScrollLayer() != nullptr;
    }, 60000));
    content = view->ContentGroup();
    button = W->RootGroup()->GetComByID(buttonID, true);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(content->Height() - view->Height(), room);
    const QPoint over = ViewPoint(view, middle);
    ASSERT_TRUE(brim::test::UserHover(Port(), over));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(brim::test::UserWheel(Port(), over, QPoint(0, -120)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->Y() == -room; }, 60000)) << content->Y() << " room " << room;
    const QRectF shown = view->AbsoluteRect();
    const QRectF whole = button->AbsoluteRect();
    EXPECT_TRUE(shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(whole))
        << "button " << whole.top() << ".." << whole.bottom() << " in view " << shown.top() << ".." << shown.bottom();
}

// A line from the library is straight and has no heads, an arrow has both.
// The line's start handle dragged to straight above its end makes it
// upright: the panel then offers only its height; dragged aside again it
// offers neither size. Saved with Ctrl+S and opened again, both keep their
// points (as whole numbers) and their heads.
TEST_F(MainWindowContainersTest, ALineDraggedUprightOffersOnlyItsHeightAndBothKeepTheirPoints)
{
    const auto place = [&](const QString &AType, QPointF AAt) -> TBrimArrowBase * {
        if (!DragFromDrawer(AType, ViewPoint(W->RootGroup(), AAt)))
            return nullptr;
        TBrimArrowBase *made = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            for (TBrimComponent *c : W->RootGroup()->Items())
                if (c->TypeID() == AType)
                    made = dynamic_cast<TBrimArrowBase *>(c);
            return made != nullptr;
        }, 60000));
        return made;
    };
    TBrimArrowBase *arrow = place(QStringLiteral("Arrow"), QPointF(500, 150));
    ASSERT_NE(arrow, nullptr);
    TBrimArrowBase *line = place(QStringLiteral("Line"), QPointF(150, 150));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(arrow->ArrowPointShowModes(), (TBrimArrowBase::TBrimArrowPointShowModes{TBrimArrowBase::maStartArrow, TBrimArrowBase::maEndArrow}));
    EXPECT_EQ(line->ArrowPointShowModes(), TBrimArrowBase::TBrimArrowPointShowModes{});
    EXPECT_TRUE(line->IsCurved()) << "a new line is straight";

    // Selected by a click on its middle, it shows its handles.
    TCurvedLineAdujster *adjuster = W->ArrowCurveAdjuster();
    ASSERT_NE(adjuster, nullptr);
    const QPointF middle = (line->StartPoint() + line->EndPoint()) / 2;
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(line, middle)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return adjuster->IsShown() && adjuster->GetArrow() == line; }, 60000));
    const auto sizeRows = [&] {
        auto *w = PropEditor<TVxSpinBox>(QStringLiteral("Width"));
        auto *h = PropEditor<TVxSpinBox>(QStringLiteral("Height"));
        return std::make_pair(w && w->isEnabled(), h && h->isEnabled());
    };

    const auto drag = [&](QPointF AFrom, QPointF ATo) {
        const QPoint from = ViewPoint(adjuster, AFrom), to = ViewPoint(adjuster, ATo);
        ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, {}, from));
        ASSERT_TRUE(brim::test::UserMove(Port(), (from + to) / 2));
        ASSERT_TRUE(brim::test::UserMove(Port(), to));
        ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, to));
    };
    const QPointF endOnPage = line->LocalToAbsolute(line->EndPoint());
    drag(adjuster->StartPoint(), adjuster->AbsoluteToLocal(endOnPage - QPointF(0, 150)));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return qAbs(line->LocalToAbsolute(line->StartPoint()).x() - line->LocalToAbsolute(line->EndPoint()).x()) < 1e-3;
    }, 60000)) << qPrintable(line->CoordinateContent());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sizeRows() == std::make_pair(false, true); }, 60000))
        << sizeRows().first << sizeRows().second;
    EXPECT_EQ(line->SizeModes(), TDirections{SmVert});

    drag(adjuster->StartPoint(), adjuster->StartPoint() + QPointF(-80, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return line->LocalToAbsolute(line->StartPoint()).x() < line->LocalToAbsolute(line->EndPoint()).x() - 40;
    }, 60000)) << qPrintable(line->CoordinateContent());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sizeRows() == std::make_pair(false, false); }, 60000))
        << sizeRows().first << sizeRows().second;
    EXPECT_EQ(line->SizeModes(), TDirections{});
    // The end stayed where it was on the page.
    EXPECT_NEAR(line->LocalToAbsolute(line->EndPoint()).x(), endOnPage.x(), 1e-3);
    EXPECT_NEAR(line->LocalToAbsolute(line->EndPoint()).y(), endOnPage.y(), 1e-3);

    const QString lineID = line->ID(), arrowID = arrow->ID();
    const auto pointsOnPage = [](TBrimArrowBase *A) {
        return QList<QPointF>{A->LocalToAbsolute(A->StartPoint()), A->LocalToAbsolute(A->ControlPoint()),
                              A->LocalToAbsolute(A->EndPoint())};
    };
    const QList<QPointF> linePoints = pointsOnPage(line), arrowPoints = pointsOnPage(arrow);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S));
    const QString file = Dir.filePath(QStringLiteral("Containers.bl"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->ProjectManager()->Document()->IsModified(); }, 60000));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    W = Window->PageWorker();
    ASSERT_NE(W, nullptr);
    auto *lineBack = dynamic_cast<TBrimArrowBase *>(W->RootGroup()->GetComByID(lineID, true));
    auto *arrowBack = dynamic_cast<TBrimArrowBase *>(W->RootGroup()->GetComByID(arrowID, true));
    ASSERT_TRUE(lineBack && arrowBack);
    EXPECT_EQ(lineBack->ArrowPointShowModes(), TBrimArrowBase::TBrimArrowPointShowModes{});
    EXPECT_EQ(arrowBack->ArrowPointShowModes(), (TBrimArrowBase::TBrimArrowPointShowModes{TBrimArrowBase::maStartArrow, TBrimArrowBase::maEndArrow}));
    for (const auto &[back, before] : {std::make_pair(lineBack, linePoints), std::make_pair(arrowBack, arrowPoints)}) {
        SCOPED_TRACE(qPrintable(back->TypeID()));
        for (const QPointF &local : {back->StartPoint(), back->ControlPoint(), back->EndPoint()}) {
            EXPECT_EQ(local.x(), std::round(local.x()));
            EXPECT_EQ(local.y(), std::round(local.y()));
        }
        const QList<QPointF> after = pointsOnPage(back);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(after[i].x(), before[i].x(), 1.0) << i;
            EXPECT_NEAR(after[i].y(), before[i].y(), 1.0) << i;
        }
    }
}

// A shape turned into a repeater with the toolbar's button: a toggle on a
// cell detaches it; in the cell opened by a double click, the arrow keys on
// its only shape move the whole repeater and leave every cell's shape at its
// origin; deleting the last component of the opened cell deletes the repeater.
TEST_F(MainWindowContainersTest, EditsInTheOpenedRepeaterCellReachTheAttachedCells)
{
    TBrimRepeater::SetTipsProc([](const QString &) { return false; });
    auto noTips = qScopeGuard([] { TBrimRepeater::SetTipsProc(nullptr); });
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Shape"), ViewPoint(W->RootGroup(), QPointF(120, 120))));
    TBrimComponent *shape = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (TBrimComponent *c : W->RootGroup()->Items())
            if (c->TypeID() == QLatin1String("Shape"))
                shape = c;
        return shape != nullptr;
    }, 60000));
    const QPointF inShape(shape->Width() / 2, shape->Height() / 2);
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(shape, inShape)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->SelItems() == QList<TBrimComponent *>{shape}; }, 60000));
    QWidget *convert = Window->Control(QStringLiteral("Btn_TransToRepeater"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return convert->isVisible() && convert->isEnabled(); }, 60000));
    ASSERT_TRUE(brim::test::UserClick(convert));
    TBrimRepeater *rep = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (TBrimComponent *c : W->RootGroup()->Items())
            if (auto *r = dynamic_cast<TBrimRepeater *>(c))
                rep = r;
        return rep != nullptr;
    }, 60000));
    // Selected, it offers a tab that appends a row: two clicks make three
    // cells at least. A press on the last cell offers its toggle, which
    // detaches it.
    THander *hander = W->SelectFrame()->Hander();
    ASSERT_NE(hander, nullptr);
    const auto clickOn = [&](TControl *AControl) {
        return brim::test::UserClick(Port(), Qt::LeftButton, {},
                                     ViewPoint(AControl, AControl->LocalRect().center()));
    };
    for (int i = 0; i < 2; ++i) {
        const int cells = static_cast<int>(rep->Cells().size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return hander->Visible() && hander->VertBtn()->Visible(); }, 60000));
        ASSERT_TRUE(clickOn(hander->VertBtn()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rep->Cells().size() > cells; }, 60000));
    }
    ASSERT_GE(rep->Cells().size(), 3);
    TBrimRepeaterItem *first = rep->Cells()[0], *follower = rep->Cells()[1], *own = rep->Cells().last();
    ASSERT_TRUE(clickOn(own));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return hander->DetachedButton()->Visible() && hander->DetachedButton()->Com() == own;
    }, 60000));
    ASSERT_TRUE(clickOn(hander->DetachedButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return own->IsDetached(); }, 60000));
    ASSERT_EQ(first->Items().size(), 1);
    TBrimComponent *seedShape = first->Items().first();
    const QPointF followerAt = follower->Items().first()->Position(), ownAt = own->Items().first()->Position();

    // A double click opens the first cell, a click picks its shape.
    const QPointF centre(seedShape->Width() / 2, seedShape->Height() / 2);
    ASSERT_TRUE(brim::test::UserDClick(Port(), Qt::LeftButton, {}, ViewPoint(seedShape, centre)));
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(seedShape, centre));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rep->EditingItem() == first; }, 60000));
    if (first->SelItems() != QList<TBrimComponent *>{seedShape})
        ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(seedShape, centre)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->SelItems() == QList<TBrimComponent *>{seedShape}; }, 60000));

    // The only component of the opened cell stays at the cell's origin; the
    // repeater moves instead, and with it every cell.
    const QPointF seedAt = seedShape->Position(), repAt = rep->Position();
    QTest::keyClick(Port(), Qt::Key_Right);
    QTest::keyClick(Port(), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rep->Position() == repAt + QPointF(1, 1); }, 60000))
        << rep->X() << "," << rep->Y() << " shape " << seedShape->X() << "," << seedShape->Y();
    EXPECT_EQ(seedShape->Position(), seedAt);
    EXPECT_EQ(follower->Items().first()->Position(), followerAt);
    EXPECT_EQ(own->Items().first()->Position(), ownAt);

    // The last component of the opened cell deleted: the repeater goes.
    QTest::keyClick(Port(), Qt::Key_Delete);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (TBrimComponent *c : W->RootGroup()->Items())
            if (dynamic_cast<TBrimRepeater *>(c))
                return false;
        return true;
    }, 60000));
}

} // namespace
