// The add-to-library and library dialogs, driven by keys and clicks: the
// choice between an existing library and a new one, the name rule with its
// callout, the library chosen last, and the library dialog's thumbnail and
// "nothing changed" answer.
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "support/UserInput.h"
#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libs/vxcoms/VXControlsList.h"
#include "options/UBrimLakeOptions.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the two dialogs against a library group that lives in a temporary folder. A test fills
// Group, hands it or one of its libraries to a dialog, works the controls as a user would, and
// reads the answer from result() and the dialog's getters. Two things outlast a single dialog: the
// libraries in Group, and the ID of the library chosen last, which sits in the application
// options.
class UserLibDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The interface texts have to be there before a dialog is built. The group gets its test
        // folder before Load, so that Load reads from there.
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Dir.isValid());
        Group = std::make_unique<TBrimUserLibGroup>(true);
        Group->SetTestModeBrimData(Dir.filePath(QStringLiteral("user")));
        ASSERT_TRUE(Group->Load());
        // The option belongs to the whole application and the add dialog both reads and writes it.
        // A value left by an earlier test would change which library is preselected.
        GetAppOption()->UserLibAddComLibGuid.clear();
    }
    // Marks a library as a subscribed public one in the index and reloads.
    void MakePublic(const QString &AID)
    {
        // Works on the text of the index file, so an ID the index does not hold leaves it
        // unchanged. The file is closed between reading and writing because the same QFile is
        // opened again in another mode. An ASSERT here ends this helper only, not the test that
        // called it.
        const QString index = Group->GetIndexPath();
        QFile f(index);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        const QByteArray from = QByteArray("id=\"") + AID.toUtf8() + QByteArray("\"");
        // With the ID A-1, id="A-1" becomes id="A-1" ispubliclib="True"; the rest of the element
        // stays as it was.
        text.replace(from, QByteArray(from + QByteArray(" ispubliclib=\"True\"")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ASSERT_TRUE(Group->Load());
    }

    // Declared before Group and so destroyed after it: the folder is still there while the group
    // goes away.
    QTemporaryDir Dir;
    std::unique_ptr<TBrimUserLibGroup> Group;
};

// Runs through the states of the add dialog in order, each on a fresh dialog over the same group:
// no library to offer, two to choose from, the last choice remembered, and the remembered one
// removed. The order matters, since each step relies on the libraries and the stored choice left
// by the one before.
TEST_F(UserLibDialogsTest, AddToLibraryChoosesOrNamesALibrary)
{
    // Only a public library: the dialog asks for a new library's name.
    const QString pub = Group->Add({QStringLiteral("Shared"), QString(), QString()}, QString());
    MakePublic(pub);
    {
        TFrm_AddComToLibDlg dlg;
        dlg.SetUserLibGroup(Group.get());
        dlg.SetComName(QStringLiteral("Button"));
        dlg.show();
        EXPECT_TRUE(dlg.Edt_AddUserLibName->isVisible());
        EXPECT_FALSE(dlg.Combo_UserLibs->isVisible());
        EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
        // Blanks alone turn OK off without a callout, while a dot, slash or colon also brings the
        // callout up. The last row shows that a new library may carry the name of an existing
        // public one.
        const struct
        {
            const char *Name;
            bool Ok, Callout;
        } names[] = {{"   ", false, false}, {"a.b", false, true}, {"a/b", false, true}, {"x:y", false, true},
                     {"Forms", true, false}, {"Shared", true, false}};
        for (const auto &c : names) {
            SCOPED_TRACE(c.Name);
            // keyClicks adds to the text already there, so the field is emptied before each name.
            dlg.Edt_AddUserLibName->clear();
            QTest::keyClicks(dlg.Edt_AddUserLibName, QString::fromUtf8(c.Name));
            EXPECT_EQ(dlg.Btn_Yes->isEnabled(), c.Ok);
            EXPECT_EQ(dlg.Pop_Prompt->isVisible(), c.Callout);
        }
        // An empty entry name keeps OK off whatever the library name.
        dlg.Edt_Name->clear();
        // The loop ended on "Shared", a valid library name, so only the empty entry name can be
        // what turns OK off.
        EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
        QTest::keyClicks(dlg.Edt_Name, QStringLiteral("Nav"));
        QTest::keyClick(dlg.Edt_Name, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), int(mrOk));
        // An empty ID together with mrOk is how the dialog says that a new library is wanted.
        EXPECT_TRUE(dlg.UserLibID().isEmpty());
    }

    // Two libraries of the user's own: the one chosen last is preselected,
    // the first one once that one is gone.
    const QString a = Group->Add({QStringLiteral("Alpha"), QString(), QString()}, QString());
    const QString b = Group->Add({QStringLiteral("Beta"), QString(), QString()}, QString());
    {
        TFrm_AddComToLibDlg dlg;
        dlg.SetUserLibGroup(Group.get());
        dlg.SetComName(QStringLiteral("Button"));
        dlg.show();
        ASSERT_TRUE(dlg.Combo_UserLibs->isVisible());
        EXPECT_EQ(dlg.Combo_UserLibs->count(), 2) << "the public library is not offered";
        // The stored choice is still empty here, so the selection falls on the first library.
        EXPECT_EQ(dlg.UserLibID(), a);
        // Index 1 is Beta. OK then stores its ID in the options, where the next dialog finds it.
        dlg.Combo_UserLibs->setCurrentIndex(1);
        brim::test::UserClick(dlg.Btn_Yes, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(mrOk));
        EXPECT_EQ(GetAppOption()->UserLibAddComLibGuid, b);
    }
    {
        TFrm_AddComToLibDlg dlg;
        dlg.SetUserLibGroup(Group.get());
        // This dialog is never shown: the preselection is already made when SetUserLibGroup
        // returns.
        EXPECT_EQ(dlg.UserLibID(), b);
    }
    // The options still name Beta after this, so the next dialog has to cope with an ID that no
    // longer leads to a library.
    ASSERT_TRUE(Group->RemoveLib(Group->FindLib(b), true));
    TFrm_AddComToLibDlg dlg;
    dlg.SetUserLibGroup(Group.get());
    EXPECT_EQ(dlg.UserLibID(), a);
}

// Covers an edit without changes, an edit of the description alone, and a new library with a
// picture. The first two share one stored library; the third dialog gets none and starts with an
// empty name.
TEST_F(UserLibDialogsTest, LibraryDialogThumbnailAndUnchangedEdit)
{
    const QString id = Group->Add({QStringLiteral("Kit"), QStringLiteral("Forms"), QString()}, QString());
    TBrimUserLibAsset *lib = Group->FindLib(id);
    ASSERT_NE(lib, nullptr);
    {
        TFrm_AddLibDlg dlg;
        dlg.SetUserLib(lib);
        dlg.show();
        EXPECT_EQ(dlg.Edt_Name->text(), QStringLiteral("Kit"));
        EXPECT_TRUE(dlg.Btn_Yes->isEnabled());
        // Nothing changed: the dialog answers Cancel, so nothing is stored.
        brim::test::UserClick(dlg.Btn_Yes, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(mrCancel));
    }
    {
        TFrm_AddLibDlg dlg;
        dlg.SetUserLib(lib);
        dlg.show();
        // Ctrl+End puts the cursor behind "Forms", so that the typed text is appended to it.
        QTest::keyClick(dlg.Memo_Description, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(dlg.Memo_Description, QStringLiteral(" and lists"));
        brim::test::UserClick(dlg.Btn_Yes, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(mrOk));
        EXPECT_EQ(dlg.LibDescription(), QStringLiteral("Forms and lists"));
        // The thumbnail has its own changed flag, which an edit of the description must not set.
        EXPECT_FALSE(dlg.IsThumbMotified());
    }
    // A 400 x 300 picture becomes a 150 x 150 square showing all of it:
    // 150 x 112 in the middle, the bands above and below left clear.
    QImage wide(400, 300, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 20; ++x) {
            wide.setPixel(x, y, qRgb(255, 0, 0));
            wide.setPixel(399 - x, y, qRgb(0, 0, 255));
        }
    }
    const QString file = Dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(file));
    TFrm_AddLibDlg dlg;
    dlg.show();
    EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
    dlg.LoadThumb(file);
    EXPECT_EQ(dlg.Thumb().size(), QSize(150, 150));
    // Converted to a format with an alpha channel, so that the clear bands can be told from
    // picture pixels. With 112 rows in the middle, about 19 stay clear at each end, which puts
    // rows 5 and 144 in the bands.
    const QImage thumb = dlg.Thumb().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(thumb.pixel(75, 5)), 0) << "no band above the picture";
    EXPECT_EQ(qAlpha(thumb.pixel(75, 144)), 0) << "no band below the picture";
    // The limit of 200 instead of 255 leaves room for colours blending a little while scaling.
    EXPECT_GT(qRed(thumb.pixel(2, 75)), 200) << "the left edge was cut off";
    EXPECT_GT(qBlue(thumb.pixel(147, 75)), 200) << "the right edge was cut off";
    EXPECT_GT(qGreen(thumb.pixel(75, 75)), 200);
    EXPECT_TRUE(dlg.IsThumbMotified());
    EXPECT_EQ(dlg.ThumbPath(), file);
    QTest::keyClicks(dlg.Edt_Name, QStringLiteral("x.y"));
    EXPECT_FALSE(dlg.Btn_Yes->isEnabled());
    EXPECT_TRUE(dlg.Pop_Prompt->isVisible());
    // The first Backspace leaves "x.", which still has the dot; only the second leaves the valid
    // name "x".
    QTest::keyClick(dlg.Edt_Name, Qt::Key_Backspace);
    QTest::keyClick(dlg.Edt_Name, Qt::Key_Backspace);
    EXPECT_TRUE(dlg.Btn_Yes->isEnabled());
    EXPECT_FALSE(dlg.Pop_Prompt->isVisible());
    QTest::keyClick(dlg.Edt_Name, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(mrOk));
    EXPECT_EQ(dlg.LibName(), QStringLiteral("x"));
}

} // namespace
