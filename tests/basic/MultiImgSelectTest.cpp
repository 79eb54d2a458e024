// The multi-image selection dialog driven with the mouse and keys: choosing
// files, reordering by drag, deleting, the limits on count and size, and the
// list handed back on OK.
#include "components/basic/FormMultiImgSelect.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "vx/VxTestUtil.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Works on real files in a temporary folder, because the dialog takes paths and reads the pictures
// itself. The folder is not emptied between tests; files of the same name are simply written
// again.
class MultiImgSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        Folder = GetTempDir() + "/chooser";
        QDir().mkpath(Folder);
    }

    // Writes a small picture whose format follows from the extension in AName. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    QString Picture(const QString &AName, QRgb AColour = 0xFF3366CC)
    {
        QImage img(40, 30, QImage::Format_ARGB32);
        img.fill(AColour);
        const QString path = Folder + "/" + AName;
        EXPECT_TRUE(img.save(path));
        return path;
    }
    QStringList Pictures(int ACount)
    {
        QStringList list;
        for (int i = 0; i < ACount; ++i)
            list << Picture(QStringLiteral("p%1.png").arg(i));
        return list;
    }
    // Writes ASize bytes of the letter x, which no picture reader can decode. The extension in
    // AName thus decides how the dialog treats the file at first. The file is flushed and closed
    // when f goes out of scope, before the path is used.
    QString Junk(const QString &AName, qint64 ASize)
    {
        const QString path = Folder + "/" + AName;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(static_cast<int>(ASize), 'x'));
        return path;
    }

    static void Press(QWidget *AWidget, QPoint AAt)
    {
        QMouseEvent e(QEvent::MouseButtonPress, AAt, AWidget->mapToGlobal(AAt), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }
    // A move has no button of its own, but the left one is reported as held; that is what
    // separates a drag from mere hovering.
    static void MoveHeld(QWidget *AWidget, QPoint AAt)
    {
        QMouseEvent e(QEvent::MouseMove, AAt, AWidget->mapToGlobal(AAt), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }
    // The released button is named as the cause and no longer counted among those held, as Qt
    // reports a real release.
    static void Release(QWidget *AWidget, QPoint AAt)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, AAt, AWidget->mapToGlobal(AAt), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
    }
    // A tile's geometry is given in its parent's coordinates, so the point suits events sent to
    // the image box.
    static QPoint CentreIn(TForm_MultiImgSelected &ADlg, int ATile)
    {
        return ADlg.Tiles().at(ATile)->geometry().center();
    }
    static void Click(TForm_MultiImgSelected &ADlg, int ATile)
    {
        Press(ADlg.ImgBox(), CentreIn(ADlg, ATile));
        Release(ADlg.ImgBox(), CentreIn(ADlg, ATile));
    }
    static QStringList ToastTexts(QWidget *AForm)
    {
        QStringList texts;
        for (TToast *t : AForm->findChildren<TToast *>())
            texts << t->Label()->text();
        return texts;
    }
    // The prompt as shown, with the limit of eight pictures put in for its placeholder.
    static QString TooMany()
    {
        return QString(MessageStrs[msgComImageSliderMoreThanMaxCountPrompt]).replace("%s", "8");
    }

    QString Folder;
};

TEST_F(MultiImgSelectTest, ChooseReorderRemoveAndOkGivesTheList)
{
    const QStringList files = {Picture("a.png"), Picture("b.png"), Picture("c.png")};
    TForm_MultiImgSelected dlg;
    int asked = 0;
    dlg.ChooseFiles = [&] {
        ++asked;
        return files;
    };
    QStringList result;
    // Starts at a value that is no tile index, so it shows if the steps below stop before the
    // index is read.
    int itemIndex = -2;
    // Must be set up before exec, which blocks; the steps run while the dialog is open and the
    // click on OK ends it.
    vxtest::WhenModal([&](QWidget *) {
        ASSERT_EQ(dlg.Tiles().size(), 1);
        Click(dlg, 0); // the add tile
        ASSERT_EQ(asked, 1);
        ASSERT_EQ(dlg.ImgList(), files);
        EXPECT_EQ(dlg.ItemIndex(), 2); // the last picture
        EXPECT_EQ(dlg.Tiles().last(), dlg.AddTile());

        // Drag "a" onto "c": it takes c's place.
        Press(dlg.ImgBox(), CentreIn(dlg, 0));
        EXPECT_EQ(dlg.ItemIndex(), 0);
        MoveHeld(dlg.ImgBox(), CentreIn(dlg, 0) + QPoint(30, 0));
        MoveHeld(dlg.ImgBox(), CentreIn(dlg, 2));
        EXPECT_NE(dlg.ImgBox()->findChild<QLabel *>("DragShot"), nullptr);
        Release(dlg.ImgBox(), CentreIn(dlg, 2));
        EXPECT_EQ(dlg.ImgBox()->findChild<QLabel *>("DragShot"), nullptr);
        // From a, b, c to b, c, a: the dragged picture lands at index 2, the others close up, and
        // the choice goes with it.
        EXPECT_EQ(dlg.ImgList(), QStringList({files[1], files[2], files[0]}));
        EXPECT_EQ(dlg.ItemIndex(), 2);
        EXPECT_TRUE(dlg.Tiles().at(2)->IsChecked());

        // Dropping onto the add tile is refused.
        Press(dlg.ImgBox(), CentreIn(dlg, 0));
        MoveHeld(dlg.ImgBox(), CentreIn(dlg, 0) + QPoint(30, 0));
        // Three pictures come first, so index 3 is the add tile, which must stay last.
        Release(dlg.ImgBox(), CentreIn(dlg, 3));
        EXPECT_EQ(dlg.ImgList(), QStringList({files[1], files[2], files[0]}));

        // The delete button of the middle tile.
        TVXSpeedButton *del = dlg.Tiles().at(1)->DeleteButton();
        ASSERT_NE(del, nullptr);
        QTest::mouseClick(del, Qt::LeftButton);
        EXPECT_EQ(dlg.ImgList(), QStringList({files[1], files[0]}));
        EXPECT_EQ(dlg.Count(), 2);
        // The press on tile 0 during the refused drop chose b, and removing c behind it leaves
        // that index at 0.
        itemIndex = dlg.ItemIndex();
        QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
    });
    ASSERT_EQ(dlg.exec(), mrOk);
    result = dlg.ImgList();
    EXPECT_EQ(result, QStringList({files[1], files[0]}));
    EXPECT_EQ(itemIndex, 0);
    EXPECT_EQ(dlg.ItemIndex(), 0);
}

TEST_F(MultiImgSelectTest, TenFilesAddEightAndTheAddTileRefusesMore)
{
    TForm_MultiImgSelected dlg;
    const QStringList ten = Pictures(10);
    int asked = 0;
    dlg.ChooseFiles = [&] {
        ++asked;
        return ten;
    };
    QStringList toasts;
    vxtest::WhenModal([&](QWidget *) {
        // Toasts show on the active window.
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        Click(dlg, 0);
        EXPECT_EQ(dlg.ImgList(), ten.mid(0, 8));
        EXPECT_EQ(dlg.Count(), 8);
        // Copied now, because the toasts themselves are deleted before the second click.
        toasts = ToastTexts(&dlg);
        EXPECT_FALSE(dlg.AddTile()->isEnabled());
        // The add tile is disabled: clicking it only repeats the prompt.
        for (TToast *t : dlg.findChildren<TToast *>())
            delete t;
        Click(dlg, static_cast<int>(dlg.Tiles().size()) - 1);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(ToastTexts(&dlg), QStringList({TooMany()}));
        dlg.reject();
    });
    dlg.exec();
    EXPECT_EQ(toasts, QStringList({TooMany()}));
}

TEST_F(MultiImgSelectTest, ATooLargePictureStopsTheAddingWithAMessage)
{
    TForm_MultiImgSelected dlg;
    // The content is no picture either, so getting the size message shows that the size is looked
    // at before decoding.
    const QString big = Junk("big.png", 3500000);
    QString message;
    // The modal window here is the message box opened by AddFiles, as dlg is never shown. Closing
    // it lets AddFiles return.
    vxtest::WhenModal([&](QWidget *w) {
        if (auto *label = w->findChild<QLabel *>("LabText"))
            message = label->text();
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->text() == MessageStrs[msgImgIsTooBig])
                message = l->text();
        static_cast<QDialog *>(w)->done(mrOk);
    });
    // The first picture stays, the large one is refused, and the one after it is not tried
    // although it would fit.
    dlg.AddFiles({Picture("one.png"), big, Picture("two.png")});
    EXPECT_EQ(message, MessageStrs[msgImgIsTooBig]);
    EXPECT_EQ(dlg.ImgList().size(), 1); // nothing from the big file on
    EXPECT_EQ(dlg.Count(), 1);
}

TEST_F(MultiImgSelectTest, RefusedAndUndecodableFiles)
{
    TForm_MultiImgSelected dlg;
    dlg.show();
    const QString text = Junk("notes.txt", 10);
    const QString broken = Junk("broken.png", 100);
    int asked = 0;
    dlg.ChooseFiles = [&] {
        ++asked;
        return QStringList();
    };
    // The text file is dropped for its extension and the missing one because it does not exist.
    // The broken picture passes both tests and fails on decoding alone.
    dlg.AddFiles({text, broken, Folder + "/missing.png", Picture("ok.png")});
    // Only the two picture names that exist make tiles; the broken one shows nothing.
    ASSERT_EQ(dlg.Tiles().size(), 3);
    // Count includes the tile without a picture, while the list below leaves it out: two tiles,
    // one path.
    EXPECT_EQ(dlg.Count(), 2);
    EXPECT_FALSE(dlg.Tiles().at(0)->HasPicture());
    EXPECT_EQ(dlg.ImgList(), QStringList({Folder + "/ok.png"}));
    // A tile without a picture acts like the add tile.
    Click(dlg, 0);
    EXPECT_EQ(asked, 1);
}

TEST_F(MultiImgSelectTest, TheDeleteKeyRemovesTheChosenPictureAndFreesTheAddTile)
{
    TForm_MultiImgSelected dlg;
    dlg.show();
    // Returns nothing, so the click on the add tile near the end opens no real file dialog and
    // changes nothing.
    dlg.ChooseFiles = [] { return QStringList(); };
    const QStringList eight = Pictures(8);
    dlg.SetCount(8);
    dlg.SetImgList(eight);
    dlg.SetItemIndex(7);
    ASSERT_FALSE(dlg.AddTile()->isEnabled());
    Click(dlg, 7);
    EXPECT_EQ(dlg.BoxItemIndex(), 7);
    // The key goes to the dialog and acts on the tile clicked last. Seven pictures are left, one
    // below the limit, which enables the add tile again.
    QTest::keyClick(&dlg, Qt::Key_Delete);
    EXPECT_EQ(dlg.ImgList(), eight.mid(0, 7));
    EXPECT_TRUE(dlg.AddTile()->isEnabled());
    // The selection moved to the picture now last.
    EXPECT_EQ(dlg.ItemIndex(), 6);
    EXPECT_TRUE(dlg.Tiles().at(6)->IsChecked());

    // With the add tile chosen the key deletes nothing.
    Click(dlg, static_cast<int>(dlg.Tiles().size()) - 1);
    QTest::keyClick(&dlg, Qt::Key_Delete);
    EXPECT_EQ(dlg.ImgList().size(), 7);
}

TEST_F(MultiImgSelectTest, TheWheelScrollsTileByTile)
{
    TForm_MultiImgSelected dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.SetImgList(Pictures(8));
    ASSERT_EQ(dlg.ScrollIndex(), 0);
    // A delta of 120 is one notch of a usual wheel; negative turns towards the user and scrolls to
    // later tiles.
    auto wheel = [&](int ADelta) {
        const QPoint at(50, 50);
        QWheelEvent e(at, dlg.ImgBox()->mapToGlobal(at), QPoint(), QPoint(0, ADelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(dlg.ImgBox(), &e);
    };
    wheel(-120);
    EXPECT_EQ(dlg.ScrollIndex(), 1);
    // Eleven notches in all would pass the end. Eight pictures and the add tile make nine tiles
    // with five in view, so the index stops at 9 - 5 = 4.
    for (int i = 0; i < 10; ++i)
        wheel(-120);
    // The add tile is the last one shown, at the right end.
    EXPECT_EQ(dlg.ScrollIndex(), 9 - 5);
    wheel(120);
    EXPECT_EQ(dlg.ScrollIndex(), 3);
    EXPECT_EQ(dlg.TileSize(), (dlg.ImgBox()->width() - 60) / 5);
}

} // namespace
