// Editing without surprises, through the main window with real input: the
// keys stay with the canvas after a toolbar click, panels follow what a tool
// or a panel changed, popups keep to the screen and to the pointer, and Esc
// in a popup ends only the popup.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "support/TestSupport.h"
#include "support/ServiceStandIn.h"

#include "app/FormMain.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimSnapAlignLine.h"
#include "app/FrameHelp.h"
#include "platform/ShellLauncher.h"
#include "resources/UURLHelper.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UUndo.h"
#include "editor/tools/UBrimLinks.h"
#include "interactions/UBrimLinksData.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UComAssistToolbar.h"
#include "editor/tools/UCropUtil.h"
#include "pcommon/language/UMessageID.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "navigation/UBrimProjectTree.h"
#include "navigation/UBrimTreeView.h"
#include "navigation/FrameOutlineTreeView.h"
#include "navigation/UOutlineTreeItem.h"
#include "navigation/UPageZoomer.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/FramePropNavigateBar.h"
#include "properties/UPropPanelContainer.h"
#include "properties/UBrimControls.h"
#include "properties/UBrimPropertyControl.h"
#include "components/core/UBrimComText.h"
#include "dialogs/FormConfirmDlg.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "properties/colors/BrimColorboxs.h"
#include "app/UStartup.h"
#include "properties/image/FormImportImage.h"
#include "properties/image/UBrimUtils.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikSystemUtils.h"
#include "vx/VxTestUtil.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <QTest>
#include <QUrl>

#include <algorithm>

namespace {

class MainWindowEditingFlowTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1400, 860);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        W = OpenNewProject(QStringLiteral("Flow.bl"));
        ASSERT_NE(W, nullptr);
    }
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    QPoint ViewPointOf(TBrimComponent *ACom) const
    {
        return View()->mapFromScene(ACom->LocalToAbsolute(QPointF(ACom->Width() / 2, ACom->Height() / 2)));
    }
    TBrimComponent *AddShape(QPointF APos)
    {
        return W->ActiveGroup()->CreateNewCom(QStringLiteral("Shape"), APos, true, QString());
    }
    void ClickOn(TBrimComponent *ACom, Qt::KeyboardModifiers AMods = {})
    {
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, AMods, ViewPointOf(ACom));
    }
    // A key as the keyboard sends it: to whatever has the focus.
    static void Key(int AKey, Qt::KeyboardModifiers AMods = {})
    {
        QTest::keyClick(static_cast<QWidget *>(nullptr), static_cast<Qt::Key>(AKey), AMods);
    }
    int Count() const { return W->ActiveGroup()->Items().size(); }
    // An image showing a picture of 400 x 240, not selected.
    TBrimImage *Picture(const QRectF &ABounds)
    {
        QImage picture(400, 240, QImage::Format_ARGB32);
        picture.fill(QColor(0xFE, 0x40, 0x66));
        return InsertPicture(ABounds, picture);
    }
    // The shown button of the assist toolbar with the hint AHint, or none.
    TToolSpeedButton *AssistButton(int AHint) const
    {
        TAssistToolbar *bar = W->AssistToolbar();
        if (!bar || !bar->Visible())
            return nullptr;
        for (TControl *c : bar->ControlList())
            if (auto *b = dynamic_cast<TToolSpeedButton *>(c); b && b->Visible() && b->Hint() == MessageStrs[AHint])
                return b;
        return nullptr;
    }
    void ClickAssist(int AHint)
    {
        TToolSpeedButton *b = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (b = AssistButton(AHint)) != nullptr; }, 60000)) << "no assist button";
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {},
                          View()->mapFromScene(b->LocalToAbsolute(QPointF(b->Width() / 2, 8))));
    }

    TBrimPageWorker *W = nullptr;
};

TEST_F(MainWindowEditingFlowTest, KeysStayWithTheCanvasAfterAToolbarClick)
{
    TBrimComponent *a = AddShape(QPointF(100, 100));
    TBrimComponent *b = AddShape(QPointF(300, 100));
    W->ActiveGroup()->SelNone(true);
    ClickOn(a);
    ClickOn(b, Qt::ShiftModifier);
    ASSERT_EQ(W->ActiveGroup()->SelItems().size(), 2);
    QWidget *group = Window->Control(QStringLiteral("Btn_Group"));
    ASSERT_TRUE(QTest::qWaitFor([group] { return group->isVisible() && group->isEnabled(); }, 60000));
    brim::test::UserClick(group, Qt::LeftButton, {}, group->rect().center());
    ASSERT_EQ(Count(), 1) << "the two shapes are one group";
    EXPECT_TRUE(View()->hasFocus() || View()->isAncestorOf(QApplication::focusWidget()))
        << "the focus went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                 : std::string("nothing"));

    // Copy and paste take the group, not what the clipboard held before.
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Count() == 2; }, 60000));
    auto *pasted = dynamic_cast<TBrimGroup *>(W->ActiveGroup()->Items().last());
    ASSERT_NE(pasted, nullptr) << "the pasted copy is the group";
    EXPECT_EQ(pasted->Items().size(), 2);

    // Delete takes the pasted copy; after Undo on the toolbar it works again.
    Key(Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Count() == 1; }, 60000));
    QWidget *undo = Window->Control(QStringLiteral("Btn_Undo"));
    ASSERT_TRUE(QTest::qWaitFor([undo] { return undo->isEnabled(); }, 60000));
    brim::test::UserClick(undo, Qt::LeftButton, {}, undo->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Count() == 2; }, 60000));
    ASSERT_FALSE(W->ActiveGroup()->SelItems().isEmpty());
    Key(Qt::Key_Delete);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Count() == 1; }, 60000));
}

// A text edited in place and ended by a click on the canvas: the keys act
// on the selection again (the click moved the focus to the canvas while the
// editor was still open).
TEST_F(MainWindowEditingFlowTest, KeysWorkAfterAnEditInPlaceEndedByAClick)
{
    TBrimComponent *button = W->ActiveGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(100, 100), true, QString());
    ASSERT_NE(button, nullptr);
    W->ActiveGroup()->SelNone(true);
    const QPoint at = ViewPointOf(button);
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, at);
    brim::test::UserDClick(View()->viewport(), Qt::LeftButton, {}, at);
    brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, at);
    TBrimTextInputer *inputer = W->TextInputer();
    ASSERT_TRUE(QTest::qWaitFor([inputer] { return inputer->IsShown(); }, 60000));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && inputer->isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Next"));
    // A click on an empty spot of the page, left of the button (the editor
    // opens rightwards and downwards from the button).
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, at - QPoint(button->Width() / 2 + 40, 0));
    ASSERT_TRUE(QTest::qWaitFor([inputer] { return !inputer->IsShown(); }, 60000));
    ASSERT_EQ(button->GetComponentPropValue(QStringLiteral("MultilineText")).toString(), QStringLiteral("Next"));

    ClickOn(button);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{button});
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Count() == 2; }, 60000)) << "Ctrl+C, Ctrl+V paste a copy";
    Key(Qt::Key_Delete);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Count() == 1; }, 60000)) << "Delete takes the copy";
}

// A caption typed into the property panel shows in the outline at once, and
// so does the old one after Undo: the row is painted again.
TEST_F(MainWindowEditingFlowTest, TheOutlineRowFollowsACaptionTypedIntoThePanel)
{
    TBrimComponent *shape = AddShape(QPointF(100, 100));
    W->ActiveGroup()->SelNone(true);
    ClickOn(shape);
    auto *outline = qobject_cast<TOutlineTreeView *>(Window->OutlineTree());
    ASSERT_NE(outline, nullptr);
    TOutlineTreeItem *row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = outline->RootItem()->FindItemByCom(shape)) != nullptr; }, 60000));
    auto *caption = PropEditor<QLineEdit>(QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([caption] { return caption->isVisible(); }, 60000));
    QCoreApplication::processEvents();
    // What of the outline is painted from here on.
    QList<QRectF> painted;
    QGraphicsScene *rows = outline->ContentScollBox()->scene();
    const auto watch = QObject::connect(rows, &QGraphicsScene::changed,
                                        [&painted](const QList<QRectF> &ARects) { painted += ARects; });
    const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });
    auto paintedRow = [&] {
        const QRectF title = row->TitleAbsoluteRect();
        return std::any_of(painted.begin(), painted.end(), [&](const QRectF &r) { return r.intersects(title); });
    };

    brim::test::UserClick(caption, Qt::LeftButton, {}, caption->rect().center());
    QTest::keyClick(caption, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(caption, QStringLiteral("Card"));
    QTest::keyClick(caption, Qt::Key_Tab);
    ASSERT_EQ(shape->Caption(), QStringLiteral("Card"));
    EXPECT_TRUE(QTest::qWaitFor(paintedRow, 60000)) << "the row still shows the old caption";
    EXPECT_EQ(row->GetDisplayCaption(), QStringLiteral("Card (Shape)"));

    painted.clear();
    ClickOn(shape);
    painted.clear();
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([shape] { return shape->Caption() == QStringLiteral("Shape"); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor(paintedRow, 60000)) << "after Undo the row still shows Card";
}

TEST_F(MainWindowEditingFlowTest, EscapeInTheColourPopupKeepsTheSelection)
{
    TBrimComponent *shape = AddShape(QPointF(100, 100));
    W->ActiveGroup()->SelNone(true);
    ClickOn(shape);
    ASSERT_EQ(W->ActiveGroup()->SelItems().size(), 1);
    auto *box = PropEditor<TVxComboColorBox>(QStringLiteral("Color"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isVisible(); }, 60000));
    brim::test::UserClick(box, Qt::LeftButton, {}, box->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->IsPopupShown(); }, 60000));
    Key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([box] { return !box->IsPopupShown(); }, 60000)) << "Esc closes the popup";
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{shape}) << "and leaves the selection alone";
    // On the canvas Esc clears the selection as before.
    ClickOn(shape);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(W->ActiveGroup()->SelItems().isEmpty());
}

// A component menu taller than the room above and below the pointer slides
// up just enough to fit, instead of jumping to the top of the screen.
TEST_F(MainWindowEditingFlowTest, TheCanvasMenuStaysByThePointer)
{
    const QRect area = View()->viewport()->screen()->availableGeometry();
    // A pointer a little below the middle of the screen, on a shape put there.
    const QPoint global(View()->viewport()->mapToGlobal(QPoint(100, 0)).x(), area.top() + area.height() * 3 / 5);
    const QPoint at = View()->viewport()->mapFromGlobal(global);
    ASSERT_TRUE(View()->viewport()->rect().contains(at));
    AddShape(W->ActiveGroup()->AbsoluteToLocal(View()->mapToScene(at)) - QPointF(20, 20));
    W->ActiveGroup()->SelNone(true);
    QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
    ASSERT_NE(menu, nullptr);
    // As the window system delivers it: press, context menu, release.
    ASSERT_TRUE(brim::test::UserClickThroughWindow(View()->viewport(), Qt::RightButton, at));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    const QRect placed = menu->geometry();
    menu->close();
    ASSERT_GT(placed.height(), std::max(area.bottom() - global.y(), global.y() - area.top()))
        << "the menu fits neither below nor above the pointer here";
    EXPECT_EQ(placed.bottom(), area.bottom()) << "it slides up only as far as it must";
    EXPECT_LE(placed.top(), global.y());
    EXPECT_EQ(placed.left(), global.x());
}

// After a crop the property panel shows the cropped image, whose name the
// panel's header shows, not the page's style.
TEST_F(MainWindowEditingFlowTest, AfterACropThePanelShowsTheImage)
{
    TBrimImage *image = Picture(QRectF(60, 60, 400, 240));
    ASSERT_NE(image, nullptr);
    ClickOn(image);
    ASSERT_FALSE(ShownPropRows(QStringLiteral("FitMode")).isEmpty());
    ASSERT_NO_FATAL_FAILURE(ClickAssist(msgCropImage));
    TImageCropManager *crop = TImageCropManager::Existing();
    ASSERT_TRUE(crop && crop->IsRuning());
    brim::test::UserClick(crop->CropBar()->Btn_Crop, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([crop] { return !crop->IsRuning(); }, 60000));
    ASSERT_EQ(W->ActiveGroup()->SelItems().size(), 1);
    EXPECT_EQ(Window->Tx_SelComName->text(), W->ActiveGroup()->SelItems().first()->DisplayName());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ShownPropRows(QStringLiteral("FitMode")).isEmpty(); }, 60000))
        << "the image's own rows show";
    EXPECT_FALSE(Window->PropPanelContainer()->PagePropertyPanel()->isVisible()) << "the page's style is gone";
}

// While the crop runs the keys are the crop's: Delete deletes nothing, and
// Ctrl+W leaves the crop (the image as it was) without closing the project.
TEST_F(MainWindowEditingFlowTest, CtrlWLeavesTheCropAndKeysDoNotReachTheCanvasMeanwhile)
{
    TBrimImage *image = Picture(QRectF(60, 60, 400, 240));
    ASSERT_NE(image, nullptr);
    ClickOn(image);
    ASSERT_NO_FATAL_FAILURE(ClickAssist(msgCropImage));
    TImageCropManager *crop = TImageCropManager::Existing();
    ASSERT_TRUE(crop && crop->IsRuning());
    const QString file = Window->ProjectManager()->FileName();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 60000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_TRUE(crop->IsRuning());
    ASSERT_EQ(W->RootGroup()->Items(), QList<TBrimComponent *>{image});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([crop] { return !crop->IsRuning(); }, 60000));
    ASSERT_NE(Window->ProjectManager(), nullptr) << "Ctrl+W closed the project";
    EXPECT_EQ(Window->ProjectManager()->FileName(), file);
    EXPECT_EQ(W->RootGroup()->Items(), QList<TBrimComponent *>{image});
    EXPECT_EQ(image->Width(), 400);
    EXPECT_EQ(image->Height(), 240);
    // The canvas has its keys again: Delete deletes the chosen image.
    ClickOn(image);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{image});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_TRUE(QTest::qWaitFor([this] { return W->RootGroup()->Items().isEmpty(); }, 60000));
}

// A picture imported through the assist toolbar resizes the image: the
// selection frame and the toolbar follow the new size.
TEST_F(MainWindowEditingFlowTest, AnImportedPictureResizesTheSelectionFrame)
{
    const QString file = Dir.filePath(QStringLiteral("import.png"));
    QImage picture(300, 180, QImage::Format_ARGB32);
    picture.fill(QColor(0x41, 0xC7, 0xD6));
    ASSERT_TRUE(picture.save(file));
    RegisterImportImageHandler([&](const QSizeF &, bool) { return TImportImageResult{picture, file, true}; });
    auto unregister = qScopeGuard([] { RegisterFileChoosers(); });
    auto *image = dynamic_cast<TBrimImage *>(Window->InsertComFromLibrary(QStringLiteral("Image"), false, 80, 80));
    ASSERT_NE(image, nullptr);
    W->ActiveGroup()->SelNone(true);
    ClickOn(image);
    ASSERT_NE(image->Width(), 300);
    ASSERT_NO_FATAL_FAILURE(ClickAssist(msgInsertImage));
    ASSERT_TRUE(QTest::qWaitFor([image] { return image->Width() == 300 && image->Height() == 180; }, 60000));
    TBrimSelectFrame *frame = W->SelectFrame();
    EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->Width() == 300 && frame->Height() == 180; }, 60000))
        << "the frame is " << frame->Width() << " x " << frame->Height();
    TAssistToolbar *bar = W->AssistToolbar();
    ASSERT_TRUE(bar->Visible());
    // The toolbar shows the picture's tools now, placed by the new size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return AssistButton(msgCropImage) != nullptr; }, 60000));
}

// A large local picture imported into an image of a phone project: the image
// shows the picture shrunk to the page, while the copy in the temp folder is
// the chosen file itself.
TEST_F(MainWindowEditingFlowTest, AShrunkLocalPictureKeepsTheChosenFileAsItsCopy)
{
    ASSERT_TRUE(Window->CloseProject(false));
    W = OpenNewProject(QStringLiteral("Phone.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
    ASSERT_NE(W, nullptr);
    const QString file = Dir.filePath(QStringLiteral("large.png"));
    QImage picture(1600, 800, QImage::Format_ARGB32);
    picture.fill(QColor(0x41, 0xC7, 0xD6));
    ASSERT_TRUE(picture.save(file));
    QDir(GetTempDir()).removeRecursively();
    GetAppOption()->Worker.IsImportImageComIsCompress = true;
    GetAppOption()->Worker.IsImportImageComIsOriginSize = true;
    auto *image = dynamic_cast<TBrimImage *>(Window->InsertComFromLibrary(QStringLiteral("Image"), false, 20, 20));
    ASSERT_NE(image, nullptr);
    W->ActiveGroup()->SelNone(true);
    ClickOn(image);
    bool driven = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFrm_ImportImage *>(w);
        ASSERT_NE(dlg, nullptr);
        QListWidget *list = dlg->ListBox1;
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        ASSERT_TRUE(QTest::qWaitFor([dlg] { return dlg->Btn_Local_Folder->isVisible(); }, 60000));
        dlg->ChooseFileProc = [&](QWidget *) { return file; };
        brim::test::UserClick(dlg->Btn_Local_Folder, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([dlg] { return !dlg->Img_Local->Bitmap().isNull(); }, 60000));
        EXPECT_TRUE(dlg->Chk_IsCompress->isVisible() && dlg->Chk_IsCompress->isChecked());
        brim::test::UserClick(dlg->ButtonOK(), Qt::LeftButton);
        driven = true;
    });
    ASSERT_NO_FATAL_FAILURE(ClickAssist(msgInsertImage));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driven && image->Width() != 150; }, 60000));
    EXPECT_LT(image->Width(), 1600) << "the image shows the shrunk picture";
    EXPECT_EQ(image->Width(), 2 * image->Height());
    const QString copy = GetTempDir() + QLatin1Char('/') + FileMD5(file) + QStringLiteral(".png");
    ASSERT_TRUE(QFileInfo::exists(copy)) << "the copy is named after the chosen file's contents";
    QFile chosen(file), copied(copy);
    ASSERT_TRUE(chosen.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), chosen.readAll()) << "the copy holds the chosen file itself";
}

// "Compress image" unchecked in the import dialog of a phone project asks
// first: No keeps it checked, Yes unchecks it; the choice is remembered.
TEST_F(MainWindowEditingFlowTest, UncheckingCompressOnAPhoneProjectAsksFirst)
{
    ASSERT_TRUE(Window->CloseProject(false));
    W = OpenNewProject(QStringLiteral("PhoneAsk.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
    ASSERT_NE(W, nullptr);
    GetAppOption()->Worker.IsImportImageComIsCompress = true;
    auto *image = dynamic_cast<TBrimImage *>(Window->InsertComFromLibrary(QStringLiteral("Image"), false, 20, 20));
    ASSERT_NE(image, nullptr);
    W->ActiveGroup()->SelNone(true);
    ClickOn(image);
    struct TAnswer
    {
        bool Yes;
        QString Text, Title;
        bool CheckedAfter = true;
        bool StoredAfter = true;
    };
    TAnswer answers[] = {{false, {}, {}}, {true, {}, {}}};
    bool driven = false;
    vxtest::WhenModalOf<TFrm_ImportImage>([&](TFrm_ImportImage *dlg) {
        ASSERT_TRUE(QTest::qWaitFor([dlg] { return dlg->Chk_IsCompress->isVisible(); }, 60000));
        EXPECT_EQ(dlg->Chk_IsCompress->text(), QStringLiteral("Compress image"));
        ASSERT_TRUE(dlg->Chk_IsCompress->isChecked());
        for (TAnswer &a : answers) {
            bool asked = false;
            vxtest::WhenModalWhere([dlg](QWidget *w) { return w != dlg; }, [&](QWidget *w) {
                auto *box = qobject_cast<TFrm_ConfirmDlg *>(w);
                a.Text = box ? box->Label1->text() : QStringLiteral("another dialog: ") + w->metaObject()->className();
                a.Title = w->windowTitle();
                auto *d = qobject_cast<TFrm_Dialog *>(w);
                ASSERT_NE(d, nullptr);
                brim::test::UserClick(a.Yes ? d->ButtonYes() : d->ButtonNo(), Qt::LeftButton);
                asked = true;
            });
            brim::test::UserClick(dlg->Chk_IsCompress, Qt::LeftButton, {}, QPoint(6, dlg->Chk_IsCompress->height() / 2));
            ASSERT_TRUE(QTest::qWaitFor([&] { return asked && QApplication::activeModalWidget() == dlg; }, 60000));
            a.CheckedAfter = dlg->Chk_IsCompress->isChecked();
            a.StoredAfter = GetAppOption()->Worker.IsImportImageComIsCompress;
        }
        brim::test::UserClick(dlg->ButtonCancel(), Qt::LeftButton);
        driven = true;
    });
    ASSERT_NO_FATAL_FAILURE(ClickAssist(msgInsertImage));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driven && !QApplication::activeModalWidget(); }, 60000));
    const QString question = QStringLiteral("Using too many large images will degrade the preview performance. We recommend "
                                            "keeping \"Compress image\" checked. Still want to uncheck?");
    for (const TAnswer &a : answers) {
        SCOPED_TRACE(a.Yes ? "Yes" : "No");
        EXPECT_EQ(a.Text, question);
        EXPECT_EQ(a.Title, QStringLiteral("Warning"));
        EXPECT_EQ(a.CheckedAfter, !a.Yes);
        EXPECT_EQ(a.StoredAfter, !a.Yes);
    }
}

// A picture address typed into the import dialog whose server names the type
// image/png with a charset: the download button refuses it ("Failed to
// download image."), Enter in the address field takes it; the copy of a
// picture at an address ending in .PNG ends in ".png".
TEST_F(MainWindowEditingFlowTest, AWebPictureRefusedByTheButtonIsTakenWithEnter)
{
    brim::test::ServiceStandIn server;
    ASSERT_TRUE(server.Start());
    QByteArray png;
    {
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(QColor(0x41, 0xC7, 0xD6));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    server.On(QStringLiteral("/shots/PIC.PNG"), [png](const brim::test::TRecordedRequest &) {
        brim::test::TStandInReply r;
        r.ContentType = "image/png; charset=binary";
        r.Body = png;
        return r;
    });
    const QString address = server.BaseURL() + QStringLiteral("/shots/PIC.PNG");
    const QStringList before = QDir(GetTempDir()).entryList(QDir::Files);
    GetAppOption()->Worker.IsImportImageComIsOriginSize = true;
    auto *image = dynamic_cast<TBrimImage *>(Window->InsertComFromLibrary(QStringLiteral("Image"), false, 20, 20));
    ASSERT_NE(image, nullptr);
    W->ActiveGroup()->SelNone(true);
    ClickOn(image);
    QString refused;
    bool driven = false;
    vxtest::WhenModalOf<TFrm_ImportImage>([&](TFrm_ImportImage *dlg) {
        QListWidget *list = dlg->ListBox1;
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QLineEdit *field = dlg->Edt_Web;
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->isVisible(); }, 60000));
        brim::test::UserClick(field, Qt::LeftButton);
        QTest::keyClicks(field, address);
        brim::test::UserClick(dlg->Btn_Web_Download, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([dlg] { return !dlg->IsWebLoading() && dlg->Lab_Web_info->isVisible(); }, 60000));
        refused = dlg->Lab_Web_info->text();
        EXPECT_FALSE(dlg->Img_Web->isVisible());
        brim::test::UserClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([dlg] { return !dlg->IsWebLoading() && dlg->Img_Web->isVisible(); }, 60000))
            << dlg->Lab_Web_info->text().toStdString();
        EXPECT_EQ(dlg->Img_Web->Bitmap().size(), QSize(40, 30));
        EXPECT_TRUE(dlg->isVisible()) << "Enter in the field does not close the dialog";
        brim::test::UserClick(dlg->ButtonOK(), Qt::LeftButton);
        driven = true;
    });
    ASSERT_NO_FATAL_FAILURE(ClickAssist(msgInsertImage));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driven && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_EQ(refused, QStringLiteral("Failed to download image."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->Width() == 40 && image->Height() == 30; }, 60000))
        << image->Width() << "x" << image->Height();
    // The copy is named by ten random letters and digits (the image keeps
    // its own picture beside it under another name).
    QStringList copies;
    const QRegularExpression tenLetters(QStringLiteral("^[A-Za-z0-9]{10}\\.[a-z]+$"));
    for (const QString &name : QDir(GetTempDir()).entryList(QDir::Files))
        if (!before.contains(name) && tenLetters.match(name).hasMatch())
            copies << name;
    ASSERT_EQ(copies.size(), 1) << copies.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(copies.first().endsWith(QStringLiteral(".png"))) << copies.first().toStdString();
    EXPECT_EQ(QImage(QDir(GetTempDir()).filePath(copies.first())).size(), QSize(40, 30));
}

// The page popup beside the project tree: hidden while the page is renamed
// (never left showing the old title), and gone when a link dragged over the
// tree has been dropped.
TEST_F(MainWindowEditingFlowTest, ThePagePopupFollowsARenameAndEndsWithALinkDrag)
{
    GetAppOption()->Project.IsShowPageThumb = true;
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    TBrimPage *page = W->CurrentPage();
    AddShape(QPointF(60, 60)); // an empty page has no picture to show
    TPageZoomer *zoomer = tree->PageZoomer();
    ASSERT_NE(zoomer, nullptr);
    const auto rowCenter = [&] { return tree->ItemRect(tree->FindTreeViewItem(page)).center(); };
    // The pointer comes in from the canvas, as the window system moves it.
    QWindow *window = Window->windowHandle();
    const auto toWindow = [&](QWidget *AWidget, QPoint APoint) { return window->mapFromGlobal(AWidget->mapToGlobal(APoint)); };
    QTest::mouseMove(window, toWindow(View()->viewport(), QPoint(40, 40)));
    QTest::mouseMove(window, toWindow(tree->viewport(), rowCenter() + QPoint(0, 1)));
    QTest::mouseMove(window, toWindow(tree->viewport(), rowCenter()));
    ASSERT_TRUE(QTest::qWaitFor([zoomer] { return zoomer->isVisible(); }, 60000));
    EXPECT_EQ(zoomer->Title(), page->Title());

    brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, rowCenter());
    Key(Qt::Key_F2);
    QLineEdit *edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (edit = qobject_cast<QLineEdit *>(QApplication::focusWidget())) && tree->isAncestorOf(edit); }, 60000));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Renamed"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->Title() == QStringLiteral("Renamed"); }, 60000));
    EXPECT_TRUE(!zoomer->isVisible() || zoomer->Title() == QStringLiteral("Renamed"))
        << "the popup shows " << zoomer->Title().toStdString();

    // A button's link point dragged onto the page's row, and dropped there.
    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), true, 40, 40);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(); },
        60000));
    TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
    const QPoint press = View()->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
    const QPoint over = tree->viewport()->mapTo(Window.get(), rowCenter());
    brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, press);
    QTest::mouseMove(Window.get(), over + QPoint(0, 2));
    QTest::mouseMove(Window.get(), over);
    ASSERT_TRUE(QTest::qWaitFor([zoomer] { return zoomer->isVisible(); }, 60000)) << "shown while the link is over the page";
    brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, over);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            TBrimLinks *links = button->LinkList();
            return links && links->Count() > 0 && links->Items[0]->TargetPageID() == page->ID();
        },
        60000))
        << "the link was made";
    EXPECT_TRUE(QTest::qWaitFor([zoomer] { return !zoomer->isVisible(); }, 60000)) << "the popup went with the drag";
}

// What cannot run on this project is not offered: the contributors of a
// personal project, the flowchart of a web project.
// The zoom keys step through the entries of the zoom box, which shows the
// zoom reached; 100 % comes back with the reset key.
TEST_F(MainWindowEditingFlowTest, ZoomKeysStepThroughTheZoomBoxEntries)
{
    TBrimComponent *shape = AddShape(QPointF(100, 100));
    W->ActiveGroup()->SelNone(true);
    ClickOn(shape);
    ASSERT_EQ(W->ScaleValue(), 1.0f);
    auto *box = Window->findChild<TPercentComboEdit *>(QStringLiteral("PercentComboEdit"));
    ASSERT_NE(box, nullptr);
    const struct
    {
        Qt::Key Key;
        int Percent;
    } steps[] = {{Qt::Key_Equal, 125}, {Qt::Key_Minus, 100}, {Qt::Key_Minus, 80}, {Qt::Key_1, 100}};
    for (const auto &s : steps) {
        Key(s.Key, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::lround(W->ScaleValue() * 100) == s.Percent; }, 60000))
            << s.Percent << " reached " << W->ScaleValue();
        EXPECT_EQ(box->Value(), s.Percent);
    }
}

// A zoom while a text is typed in place ends the edit first, keeping the
// text: by Ctrl+wheel over the canvas and by a zoom typed into the zoom box.
TEST_F(MainWindowEditingFlowTest, AZoomAppliesTheTextTypedInPlaceFirst)
{
    auto *box = Window->findChild<TPercentComboEdit *>(QStringLiteral("PercentComboEdit"));
    ASSERT_NE(box, nullptr);
    QLineEdit *boxText = box->findChild<QLineEdit *>();
    ASSERT_NE(boxText, nullptr);
    TBrimTextInputer *inputer = W->TextInputer();
    enum TWay { CtrlWheel, ZoomBox };
    for (TWay way : {CtrlWheel, ZoomBox}) {
        SCOPED_TRACE(way == CtrlWheel ? "Ctrl+wheel" : "zoom box");
        W->SetScaleValue(1.0f);
        TBrimComponent *button =
            W->ActiveGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(200, 120), true, QString());
        ASSERT_NE(button, nullptr);
        W->ActiveGroup()->SelNone(true);
        const QPoint at = ViewPointOf(button);
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, at);
        brim::test::UserDClick(View()->viewport(), Qt::LeftButton, {}, at);
        brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([inputer] { return inputer->IsShown(); }, 60000));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && inputer->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        const QString typed = way == CtrlWheel ? QStringLiteral("Wheeled") : QStringLiteral("Boxed");
        QTest::keyClicks(editor, typed);

        if (way == CtrlWheel) {
            // Over the canvas left of the button (the editor opens rightwards).
            ASSERT_TRUE(brim::test::UserWheel(View()->viewport(), at - QPoint(button->Width() / 2 + 40, 0),
                                              QPoint(0, 120), Qt::ControlModifier));
        } else {
            ASSERT_TRUE(brim::test::UserClick(boxText, Qt::LeftButton, {}, boxText->rect().center()));
            QTest::keyClick(boxText, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(boxText, QStringLiteral("150"));
            QTest::keyClick(boxText, Qt::Key_Return);
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return W->ScaleValue() != 1.0f; }, 60000)) << "the zoom changed";
        EXPECT_FALSE(inputer->IsShown()) << "the zoom ended the edit";
        EXPECT_EQ(button->GetComponentPropValue(QStringLiteral("MultilineText")).toString(), typed)
            << "and kept what was typed";
        W->ActiveGroup()->SelNone(true);
    }
}

// Pasting again and again on the page the copy came from puts each copy 6 px
// further down and right; Ctrl+Z takes back the last paste alone.
// Dragged with the mouse, a component is pulled to the page margin and to
// the margin beside a neighbour it lies next to, a line showing where while
// the button is down; the release leaves it there as one undo step.
TEST_F(MainWindowEditingFlowTest, ADraggedComponentSnapsToThePageMarginAndBesideItsNeighbour)
{
    TBrimComponent *fixed = AddShape(QPointF(400, 200));
    TBrimComponent *moved = AddShape(QPointF(150, 420));
    ASSERT_TRUE(fixed && moved);
    const float w = moved->Width(), h = moved->Height();
    ASSERT_NEAR(fixed->Width(), w, 0.5);
    TBrimGroup *root = W->RootGroup();
    auto viewPoint = [&](QPointF AContent) { return View()->mapFromScene(root->LocalToAbsolute(AContent)); };
    // Drags the component's centre so that its top-left would be ATopLeft.
    auto dragTo = [&](QPointF ATopLeft) {
        QWidget *vp = View()->viewport();
        const QPoint from = ViewPointOf(moved);
        const QPoint to = viewPoint(ATopLeft + QPointF(w / 2, h / 2));
        brim::test::UserPress(vp, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 6; ++i)
            brim::test::UserMove(vp, from + (to - from) * i / 6);
    };
    ClickOn(moved);
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{moved});

    // A left edge 3 from the margin of 10 goes onto it.
    dragTo(QPointF(13, 420));
    EXPECT_TRUE(W->LeftSnapAlignLine()->Visible()) << "no line while the button is down";
    brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, viewPoint(QPointF(13 + w / 2, 420 + h / 2)));
    EXPECT_EQ(moved->Position(), QPointF(10, 420));
    EXPECT_FALSE(W->LeftSnapAlignLine()->Visible());

    // Beside the neighbour, overlapping it vertically: 2 beyond its right
    // edge plus the margin goes onto that.
    const QPointF beside(fixed->Position().x() + w + 10 + 2, 230);
    dragTo(beside);
    brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, viewPoint(beside + QPointF(w / 2, h / 2)));
    EXPECT_EQ(moved->Position(), QPointF(fixed->Position().x() + w + 10, 230));

    // One Ctrl+Z per drag.
    View()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(moved->Position(), QPointF(10, 420));
}

// Shift locks a drag to one axis, the horizontal one when both moved as
// far; Alt held to the release drops a copy and leaves the original.
TEST_F(MainWindowEditingFlowTest, ShiftDragKeepsToOneAxisAndAltDragDropsACopy)
{
    TBrimComponent *shape = AddShape(QPointF(150, 420));
    ASSERT_NE(shape, nullptr);
    ClickOn(shape);
    ASSERT_EQ(W->RootGroup()->SelItems(), QList<TBrimComponent *>{shape});
    QWidget *vp = View()->viewport();
    // ABy in page units, whatever the zoom; only the frame moves until the
    // release, so the points are taken from the component's place. Shift is
    // taken after the press (a Shift press toggles the selection), Alt with it.
    auto drag = [&](QPointF ABy, Qt::KeyboardModifiers AMods) {
        const QPointF centre(shape->Width() / 2, shape->Height() / 2);
        auto at = [&](qreal AStep) { return View()->mapFromScene(shape->LocalToAbsolute(centre + ABy * AStep)); };
        brim::test::UserPress(vp, Qt::LeftButton, AMods & ~Qt::ShiftModifier, at(0));
        for (int i = 1; i <= 5; ++i)
            QTest::mouseEvent(QTest::MouseMove, vp, Qt::NoButton, AMods, at(i / 5.0));
        brim::test::UserRelease(vp, Qt::LeftButton, AMods, at(1));
    };
    drag(QPointF(60, 25), Qt::ShiftModifier);
    EXPECT_EQ(shape->Position(), QPointF(210, 420));
    drag(QPointF(20, -40), Qt::ShiftModifier);
    EXPECT_EQ(shape->Position(), QPointF(210, 380));
    drag(QPointF(30, 30), Qt::ShiftModifier);
    EXPECT_EQ(shape->Position(), QPointF(240, 380)) << "equal moves go sideways";

    drag(QPointF(150, 0), Qt::AltModifier);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(shape->Position(), QPointF(240, 380)) << "the original stays";
    EXPECT_EQ(W->RootGroup()->Items().last()->Position(), QPointF(390, 380));
    View()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Count(), 1);
}

TEST_F(MainWindowEditingFlowTest, RepeatedPastesStepSixPixelsAndUndoOneAtATime)
{
    TBrimComponent *shape = AddShape(QPointF(100, 100));
    W->ActiveGroup()->SelNone(true);
    ClickOn(shape);
    const QPointF from = shape->BoundsRect().topLeft();
    Key(Qt::Key_C, Qt::ControlModifier);
    for (int n = 1; n <= 3; ++n) {
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Count() == 1 + n; }, 60000)) << n;
        TBrimComponent *copy = W->ActiveGroup()->Items().last();
        EXPECT_EQ(copy->BoundsRect().topLeft(), from + QPointF(6 * n, 6 * n)) << n;
        EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{copy}) << n;
    }
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count() == 3; }, 60000));
    EXPECT_EQ(W->ActiveGroup()->Items().last()->BoundsRect().topLeft(), from + QPointF(12, 12));
}

// The spacing and centring keys on a selection made with Ctrl+A: equal gaps
// between the outer two, centres rounded half to even, one undo step each.
TEST_F(MainWindowEditingFlowTest, SpacingAndCentringKeysRoundHalfToEvenInOneUndoStep)
{
    const struct
    {
        float X, Width;
    } made[] = {{100, 10}, {110, 31}, {200, 11}};
    QList<TBrimComponent *> shapes;
    for (int i = 0; i < 3; ++i) {
        shapes << AddShape(QPointF(made[i].X, 100 + 80 * i));
        shapes.last()->SetPosition(QPointF(made[i].X, 100 + 80 * i));
        shapes.last()->SetSize(made[i].Width, 40);
    }
    W->ActiveGroup()->SelNone(true);
    ClickOn(shapes[0]);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->ActiveGroup()->SelItems().size() == 3; }, 60000));
    auto xs = [&] {
        QList<float> out;
        for (TBrimComponent *c : shapes)
            out << c->X();
        return out;
    };
    // Gap (200 - 110 - 31) / 2 = 29.5 rounds to 30; the outer two stay.
    Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xs() == QList<float>{100, 140, 200}; }, 60000));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xs() == QList<float>{100, 110, 200}; }, 60000));
    // The undo selects what it moved back: the middle one alone.
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{shapes[1]});
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->ActiveGroup()->SelItems().size() == 3; }, 60000));
    // The union runs from 100 to 211: centre 155.5 rounds to 156; halves of
    // 31 and 11 round to 16 and 6.
    Key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xs() == QList<float>{151, 140, 150}; }, 60000));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xs() == QList<float>{100, 110, 200}; }, 60000));
}

TEST_F(MainWindowEditingFlowTest, CommandsThatCannotRunHereAreNotOffered)
{
    QAction *contributors = Window->Action(QStringLiteral("Act_EnterpriseContributors"));
    ASSERT_NE(contributors, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([contributors] { return !contributors->isEnabled(); }, 60000))
        << "a personal project has no members";
    QWidget *flow = Window->Control(QStringLiteral("Btn_ExportFlowChart"));
    ASSERT_NE(flow, nullptr);

    ASSERT_TRUE(Window->CloseProject(false));
    W = OpenNewProject(QStringLiteral("Site.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([flow] { return !flow->isVisible(); }, 60000)) << "no flowchart for a web project";

    ASSERT_TRUE(Window->CloseProject(false));
    W = OpenNewProject(QStringLiteral("Phone.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([flow] { return flow->isVisible() && flow->isEnabled(); }, 60000))
        << "a phone project has its flowchart";
}

// A window left alone paints nothing: every page of the gallery, with the
// pointer resting on a component, stops painting within a few seconds and
// then stays quiet for a whole second.
TEST_F(MainWindowEditingFlowTest, AnIdlePageIsNotPaintedAgainAndAgain)
{
    const QString gallery = Dir.filePath(QStringLiteral("gallery.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), gallery));
    ASSERT_TRUE(Window->OpenProjectFromFile(gallery, true));
    W = Window->PageWorker();
    ASSERT_NE(W, nullptr);
    class TPaintCounter : public QObject
    {
    public:
        int Count = 0;

    protected:
        bool eventFilter(QObject *, QEvent *AEvent) override
        {
            if (AEvent->type() == QEvent::Paint)
                ++Count;
            return false;
        }
    } paints;
    View()->viewport()->installEventFilter(&paints);
    // True once a whole second passed without a paint of the page view.
    const auto settles = [&] {
        QElapsedTimer total;
        total.start();
        while (total.elapsed() < 30000) {
            const int before = paints.Count;
            QTest::qWait(1000);
            if (paints.Count == before)
                return true;
        }
        return false;
    };
    IProjectDisplay *display = Window->ProjectManager()->Display();
    const QList<TBrimPage *> pages = Window->ProjectManager()->Document()->GetAllPages();
    ASSERT_GE(pages.size(), 3);
    for (TBrimPage *page : pages) {
        SCOPED_TRACE(page->Title().toStdString());
        display->OpenPage(page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return W->CurrentPage() == page; }, 60000));
        EXPECT_TRUE(settles()) << "the page is painted for ever";
        // The pointer rests on each kind of component once: hover frames, arrows, icons.
        for (TBrimComponent *c : W->RootGroup()->Items()) {
            QTest::mouseMove(View()->viewport(), ViewPointOf(c));
            QApplication::processEvents();
        }
        EXPECT_TRUE(settles()) << "the page is painted for ever under the pointer";
    }
}

// Ctrl+B and Ctrl+I are one undo step each: the next Ctrl+Z takes back the
// style, not an older change, and the panel's B follows the keys.
TEST_F(MainWindowEditingFlowTest, BoldAndItalicKeysAreOneUndoStepEach)
{
    auto *button = dynamic_cast<TBrimTextComponent *>(
        W->ActiveGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(100, 100), true, QString()));
    ASSERT_NE(button, nullptr);
    W->ActiveGroup()->SelNone(true);
    ClickOn(button);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{button});
    // An older change first: the button moves one step right.
    const float x = button->X();
    Key(Qt::Key_Right);
    ASSERT_EQ(button->X(), x + 1);
    ASSERT_FALSE(button->GetTextFontStyles().testFlag(fsBold));

    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_B));
    ASSERT_TRUE(button->GetTextFontStyles().testFlag(fsBold));
    auto *styles = PropEditor<TIconEnumGroup>(QStringLiteral("StylesEnum"));
    ASSERT_NE(styles, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([styles] { return styles->Items().value(0) && styles->Items()[0]->IsChecked(); }, 60000))
        << "the panel's B is pressed";
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_I));
    ASSERT_TRUE(button->GetTextFontStyles().testFlag(fsItalic));

    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_FALSE(button->GetTextFontStyles().testFlag(fsItalic)) << "Ctrl+Z takes back the italic";
    EXPECT_TRUE(button->GetTextFontStyles().testFlag(fsBold));
    EXPECT_EQ(button->X(), x + 1) << "not the older move";
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_FALSE(button->GetTextFontStyles().testFlag(fsBold)) << "the next Ctrl+Z takes back the bold";
    EXPECT_EQ(button->X(), x + 1);
    EXPECT_TRUE(QTest::qWaitFor([styles] { return !styles->Items()[0]->IsChecked(); }, 60000)) << "B is up again";
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_EQ(button->X(), x);
}

// Ctrl+] grows the text one size up to 72 and no further; a press that
// changed nothing leaves no step for Ctrl+Z to take back.
TEST_F(MainWindowEditingFlowTest, TheTextSizeKeyStopsAt72AndAPressThatChangedNothingIsNoUndoStep)
{
    TBrimComponent *button = W->ActiveGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(100, 100), true, QString());
    ASSERT_NE(button, nullptr);
    button->SetComponentPropValue(QStringLiteral("TextSize"), 71);
    W->ActiveGroup()->SelNone(true);
    ClickOn(button);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{button});
    auto size = [button] { return button->GetComponentPropValue(QStringLiteral("TextSize")).toInt(); };
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_BracketRight));
    EXPECT_EQ(size(), 72);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_BracketRight));
    EXPECT_EQ(size(), 72);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_EQ(size(), 71) << "the first Ctrl+Z takes back the one real step";
}

// Esc ends the format painter and the canvas has the keys again: Ctrl+Z
// undoes the painted style at once.
TEST_F(MainWindowEditingFlowTest, EscapeEndsTheFormatPainterAndTheCanvasKeepsTheKeys)
{
    GetAppOption()->IsPromptUseFormatPainter = false;
    TBrimComponent *source = AddShape(QPointF(100, 100));
    TBrimComponent *target = AddShape(QPointF(300, 100));
    source->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue<quint32>(0xFF20A040));
    const QVariant before = target->GetComponentPropValue(QStringLiteral("Color"));
    W->ActiveGroup()->SelNone(true);
    ClickOn(source);
    QWidget *painter = Window->Control(QStringLiteral("Btn_formatPainter"));
    ASSERT_NE(painter, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([painter] { return painter->isVisible() && painter->isEnabled(); }, 60000));
    brim::test::UserClick(painter, Qt::LeftButton, {}, painter->rect().center());
    QWidget *layer = Window->findChild<QWidget *>(QStringLiteral("FormatPainterLayer"));
    ASSERT_TRUE(layer && QTest::qWaitFor([layer] { return layer->isVisible(); }, 10000));
    // The painter's click lands on the target through the layer.
    brim::test::UserClick(layer, Qt::LeftButton, {},
                          layer->mapFromGlobal(View()->viewport()->mapToGlobal(ViewPointOf(target))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->GetComponentPropValue(QStringLiteral("Color")) != before; }, 60000));

    Key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([layer] { return !layer->isVisible(); }, 60000)) << "Esc ends the painter";
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == View() || View()->isAncestorOf(focus)))
        << "the keys went to " << (focus ? focus->metaObject()->className() : "nothing");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return target->GetComponentPropValue(QStringLiteral("Color")) == before; }, 60000))
        << "Ctrl+Z undoes the painted style";
}

// Enter commits a property field and gives the keys back to the canvas, as
// Esc does: the arrow moves the component, Ctrl+Z undoes the commit.
TEST_F(MainWindowEditingFlowTest, EnterInAPropertyFieldGivesTheKeysBackToTheCanvas)
{
    TBrimComponent *shape = AddShape(QPointF(100, 100));
    W->ActiveGroup()->SelNone(true);
    ClickOn(shape);
    auto *caption = PropEditor<QLineEdit>(QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    BringIntoView(caption);
    ASSERT_TRUE(QTest::qWaitFor([caption] { return brim::test::IsUserClickable(caption); }, 60000));
    ASSERT_TRUE(brim::test::UserClick(caption, Qt::LeftButton));
    ASSERT_TRUE(QTest::qWaitFor([caption] { return caption->hasFocus(); }, 60000));
    QTest::keyClick(caption, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(caption, QStringLiteral("Hero"));
    Key(Qt::Key_Return);
    ASSERT_EQ(shape->GetComponentPropValue(QStringLiteral("Caption")).toString(), QStringLiteral("Hero"));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && (focus == View() || View()->isAncestorOf(focus)))
        << "the keys went to " << (focus ? focus->metaObject()->className() : "nothing");
    const float x = shape->X();
    Key(Qt::Key_Right);
    EXPECT_EQ(shape->X(), x + 1) << "the arrow moves the component";
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shape->X(), x);
    EXPECT_NE(shape->GetComponentPropValue(QStringLiteral("Caption")).toString(), QStringLiteral("Hero"))
        << "Ctrl+Z undoes the committed field, not its typing";
    EXPECT_EQ(caption->text(), shape->GetComponentPropValue(QStringLiteral("Caption")).toString());
}

// A component placed from the library takes the keys: Enter opens its text
// editor, and so it does after a drop or a click while the Interaction tab
// shows (its list of link points must not take them).
TEST_F(MainWindowEditingFlowTest, APlacedComponentTakesTheKeysAndEnterTypesItsText)
{
    TBrimTextInputer *inputer = W->TextInputer();
    // Enter, the text typed, Esc: the component shows the text.
    const auto typeText = [&](TBrimComponent *ACom, const QString &AText) {
        Key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([inputer] { return inputer->IsShown(); }, 60000)) << "Enter opens the text editor";
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && inputer->isAncestorOf(editor));
        QTest::keyClicks(editor, AText);
        // A button's text may have several lines: Esc ends the edit, keeping it.
        Key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([inputer] { return !inputer->IsShown(); }, 60000));
        EXPECT_EQ(ACom->GetComponentPropValue(QStringLiteral("MultilineText")).toString(), AText);
    };

    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), QPoint(300, 200)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Count() == 1; }, 60000));
    TBrimComponent *button = W->ActiveGroup()->Items().first();
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{button});
    {
        SCOPED_TRACE("dropped");
        ASSERT_NO_FATAL_FAILURE(typeText(button, QStringLiteral("Go")));
    }

    // The component search: Enter places the component, which takes the keys.
    TVxSearchEdit *search = Window->Edt_SearchCom;
    ASSERT_TRUE(brim::test::UserClick(search, Qt::LeftButton));
    QTest::keyClicks(search, QStringLiteral("label"));
    ASSERT_TRUE(QTest::qWaitFor([search] { return !search->Timer()->isActive() && !search->SearchResult().isEmpty(); },
                                60000));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(Count(), 2);
    TBrimComponent *label = W->ActiveGroup()->Items().last();
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == View() || View()->isAncestorOf(focus)))
        << "after the search the keys went to " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([this, label] { return !W->ActiveGroup()->Items().contains(label); }, 60000))
        << "Ctrl+Z takes back the placed component";

    // The Interaction tab chosen, a drop and then a click on the first button.
    ClickOn(button);
    TBrimPropPanelContainer *props = Window->PropPanelContainer();
    ASSERT_TRUE(brim::test::UserClick(props->SwitchBar()->Rect_Interactive, Qt::LeftButton));
    ASSERT_TRUE(QTest::qWaitFor([props] { return props->CurrentTab() == PtInteraction; }, 60000));
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), QPoint(300, 320)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Count() == 2; }, 60000));
    TBrimComponent *dropped = W->ActiveGroup()->Items().last();
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{dropped});
    {
        SCOPED_TRACE("dropped while the Interaction tab shows");
        ASSERT_NO_FATAL_FAILURE(typeText(dropped, QStringLiteral("Next")));
    }
    ClickOn(button);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{button});
    ASSERT_EQ(props->CurrentTab(), PtInteraction);
    {
        SCOPED_TRACE("clicked while the Interaction tab shows");
        ASSERT_NO_FATAL_FAILURE(typeText(button, QStringLiteral("Open")));
    }
}

// A drag from the drawer whose list loses the keyboard on the way (Tab
// pressed while the button is held) ends there: its picture stays under the
// pointer until the pointer moves, the next move takes it away, and letting
// go over the page places nothing.
TEST_F(MainWindowEditingFlowTest, ADrawerDragThatLosesTheKeyboardPlacesNothing)
{
    const auto [list, entry] = DrawerEntry(QStringLiteral("Button"));
    ASSERT_TRUE(entry);
    ASSERT_EQ(list, static_cast<QListWidget *>(Window->Lst_BasicComs));
    QWidget *from = list->viewport();
    const QPoint start = list->visualItemRect(entry).center();
    ASSERT_TRUE(brim::test::IsUserClickable(from, start)) << brim::test::WhyUnclickable(from, start).toStdString();
    const QPoint target = from->mapFromGlobal(View()->viewport()->mapToGlobal(QPoint(300, 200)));
    ASSERT_TRUE(brim::test::UserPress(from, Qt::LeftButton, {}, start));
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(from, start + (target - start) * i / 4);
    QWidget *thumb = Window->DragThumbImage();
    ASSERT_TRUE(Window->IsDragDrop());
    ASSERT_TRUE(thumb->isVisible());
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_FALSE(list->hasFocus());
    EXPECT_FALSE(Window->IsDragDrop());
    EXPECT_TRUE(thumb->isVisible()) << "the picture waits for the next move";
    const QPoint thumbAt = thumb->pos();
    QTest::mouseMove(from, target);
    EXPECT_FALSE(thumb->isVisible());
    EXPECT_EQ(thumb->pos(), thumbAt) << "it no longer follows the pointer";
    EXPECT_EQ(Window->cursor().shape(), Qt::ArrowCursor);
    brim::test::UserRelease(from, Qt::LeftButton, {}, target);
    QApplication::processEvents();
    EXPECT_EQ(Count(), 0);
    // The next drag works as before.
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), QPoint(300, 200)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Count() == 1; }, 60000));
}

// The text editor opens over the component at its size, with its font,
// alignment and wrapping; Esc ends it keeping the text (one Ctrl+Z takes it
// back), for a button and for a shape, whose text has several lines.
TEST_F(MainWindowEditingFlowTest, TheTextIsEditedInPlaceAndEscapeKeepsIt)
{
    for (const char *type : {"Button", "Shape"}) {
        SCOPED_TRACE(type);
        auto *com = dynamic_cast<TBrimTextComponent *>(
            W->ActiveGroup()->CreateNewCom(QString::fromLatin1(type), QPointF(200, 150), true, QString()));
        ASSERT_NE(com, nullptr);
        com->SetComponentPropValue(QStringLiteral("TextWordWrap"), false);
        const QString before = com->GetComponentPropValue(QStringLiteral("MultilineText")).toString();
        W->ActiveGroup()->SelNone(true);
        ClickOn(com);
        Key(Qt::Key_Return);
        TBrimTextInputer *inputer = W->TextInputer();
        ASSERT_TRUE(QTest::qWaitFor([inputer] { return inputer->IsShown(); }, 60000));
        // Where the component shows in the window.
        const QRect shown(View()->viewport()->mapTo(Window.get(), View()->mapFromScene(com->AbsoluteRect().topLeft())),
                          View()->viewport()->mapTo(Window.get(), View()->mapFromScene(com->AbsoluteRect().bottomRight())));
        const QRect editor = inputer->geometry();
        EXPECT_LE((editor.topLeft() - shown.topLeft()).manhattanLength(), 2) << "at the component's corner";
        EXPECT_LE(std::abs(editor.width() - shown.width()), 2) << "as wide as the component, not 500";
        EXPECT_LE(editor.height(), std::max(shown.height() + 2, 40)) << "no taller than the component";
        const QFont font = com->TextFont();
        QWidget *inner = QApplication::focusWidget();
        ASSERT_TRUE(inner && inputer->isAncestorOf(inner));
        EXPECT_EQ(inner->font().pixelSize(), font.pixelSize());
        EXPECT_EQ(inner->font().family(), font.family());
        if (auto *memo = qobject_cast<TMemoInputer *>(inner)) {
            EXPECT_FALSE(memo->WordWrap()) << "WordWrap off is kept";
            EXPECT_EQ(memo->TextAlignment() & Qt::AlignHorizontal_Mask,
                      HoriAlignToTextAlign(com->GetTextHAlign()));
            EXPECT_EQ(memo->TextAlignment() & Qt::AlignVertical_Mask, VertAlignToTextAlign(com->GetTextVAlign()));
        } else if (auto *edit = qobject_cast<QLineEdit *>(inner)) {
            EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, HoriAlignToTextAlign(com->GetTextHAlign()));
        }
        QTest::keyClicks(inner, QStringLiteral("Kept"));
        Key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([inputer] { return !inputer->IsShown(); }, 60000));
        EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("MultilineText")).toString(), QStringLiteral("Kept"));
        EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{com});
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("MultilineText")).toString(), before);
    }
}

namespace {
QStringList &HelpOpened()
{
    static QStringList list;
    return list;
}
bool HelpOpenHook(const QString &AUrl)
{
    HelpOpened() << AUrl;
    return true;
}
} // namespace

// The help frame is offered by the toolbar's help menu, takes the property
// panel's place, and its search opens the tutorial site even for two words.
TEST_F(MainWindowEditingFlowTest, TheHelpMenuShowsTheHelpFrameWhoseSearchOpens)
{
    HelpOpened().clear();
    brim::platform::SetOpenHookForTests(&HelpOpenHook);
    const auto unhook = qScopeGuard([] { brim::platform::SetOpenHookForTests(nullptr); });
    TFrame_Help *help = Window->HelpFrame();
    ASSERT_NE(help, nullptr);
    ASSERT_FALSE(help->isVisible());
    QMenu *menu = Window->Menu(QStringLiteral("Pop_Help"));
    const auto chooseHelp = [&] {
        brim::test::UserClick(Window->Control(QStringLiteral("Btn_Help")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
        QAction *entry = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("Act_Display_Help"))
                entry = a;
        ASSERT_NE(entry, nullptr);
        const QRect r = menu->actionGeometry(entry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseMove(menu, r.center());
        brim::test::UserClick(menu, Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000));
    };
    chooseHelp();
    ASSERT_TRUE(QTest::qWaitFor([help] { return help->isVisible(); }, 60000));
    EXPECT_FALSE(Window->Control(QStringLiteral("Pnl_Right"))->isVisible());

    brim::test::UserClick(help->Edt_Input, Qt::LeftButton);
    QTest::keyClicks(help->Edt_Input, QStringLiteral("two words"));
    QTest::keyClick(help->Edt_Input, Qt::Key_Return);
    const QString search = TURLHelper::DocumentationBase() + QStringLiteral("/?s=two words");
    ASSERT_EQ(HelpOpened().size(), 1);
    EXPECT_EQ(QUrl(HelpOpened().first()).toString(QUrl::FullyDecoded), search);
    brim::test::UserClick(help->Btn_Search, Qt::LeftButton);
    ASSERT_EQ(HelpOpened().size(), 2);
    EXPECT_EQ(QUrl(HelpOpened().last()).toString(QUrl::FullyDecoded), search);

    // Chosen again, the property panel comes back.
    chooseHelp();
    ASSERT_TRUE(QTest::qWaitFor([help] { return !help->isVisible(); }, 60000));
    EXPECT_TRUE(Window->Control(QStringLiteral("Pnl_Right"))->isVisible());
}

// Text copied in another program and pasted on the canvas becomes a text
// area holding at most the first 5120 characters, selected, one undo step.
TEST_F(MainWindowEditingFlowTest, PastedTextBecomesATextAreaOfAtMost5120Characters)
{
    QString text;
    for (int i = 0; text.size() < 6000; ++i)
        text += QStringLiteral("line %1 of the notes\n").arg(i);
    QApplication::clipboard()->setText(text);
    TBrimComponent *shape = AddShape(QPointF(100, 100));
    W->ActiveGroup()->SelNone(true);
    ClickOn(shape);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{shape});
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Count() == 2; }, 60000));
    TBrimComponent *area = W->ActiveGroup()->Items().last();
    EXPECT_EQ(area->TypeID(), QStringLiteral("TextArea"));
    EXPECT_EQ(area->GetComponentPropValue(QStringLiteral("MultilineText")).toString(), text.left(5120));
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{area});
    W->UndoManager()->Undo();
    EXPECT_EQ(Count(), 1);
}

// Picture files copied in a file manager and pasted on the canvas: JPEG and
// PNG files only, at most five, each one 12 px right and down of the one
// before at its picture's size; the sixth stops the import with a toast, and
// one Ctrl+Z takes all five back.
TEST_F(MainWindowEditingFlowTest, PastedPictureFilesBecomeAtMostFiveStaggeredImages)
{
    QList<QUrl> urls;
    const QString notes = Dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(brim::test::WriteFile(notes, "not a picture"));
    urls << QUrl::fromLocalFile(notes);
    for (int i = 0; i < 6; ++i) {
        QImage picture(40 + i, 30, QImage::Format_ARGB32);
        picture.fill(QColor(0, 128, 255));
        const QString file = Dir.filePath(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(picture.save(file));
        urls << QUrl::fromLocalFile(file);
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    QApplication::clipboard()->setMimeData(data);
    ClearToasts();
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->viewport()->rect().center());
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Count() == 5; }, 60000)) << Count();
    const QList<TBrimComponent *> items = W->ActiveGroup()->Items();
    const QPointF first = items.first()->Position();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(dynamic_cast<TBrimImage *>(items[i])) << i;
        EXPECT_EQ(items[i]->Position(), first + QPointF(12 * i, 12 * i)) << i;
        EXPECT_EQ(int(items[i]->Width()), 40 + i) << i;
    }
    EXPECT_EQ(W->ActiveGroup()->SelItems().size(), 5);
    EXPECT_TRUE(QTest::qWaitFor([] { return !LastToast().isEmpty(); }, 60000));
    EXPECT_EQ(LastToast(), QString(MessageStrs[msgMaxPasteImageHint]).replace(QStringLiteral("%s"), QStringLiteral("5")));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Count() == 0; }, 60000)) << Count();
}

} // namespace
