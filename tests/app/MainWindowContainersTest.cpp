// Stack panels and composite combo boxes in the main window: a link point
// dragged over a stack panel shows the item under its button and the old
// one again afterwards; the assist toolbar's buttons reorder the items; a
// combo box from the library opens its list for editing on Return, a click
// picks a row, and the in-place editor writes the rows as one undo step.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComRapid.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimCompositeComs.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimTextInputer.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UBrimLinks.h"
#include "editor/tools/UComAssistToolbar.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/FrameOutlineTreeView.h"
#include "navigation/UOutlineTreeItem.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "support/TestSupport.h"
#include "vx/VxWait.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QGraphicsView>
#include <QMenu>
#include <QPlainTextEdit>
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

} // namespace
