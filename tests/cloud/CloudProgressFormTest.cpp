// The sync dialog on its own: which buttons and pictures each check outcome
// shows, the details row, the comment placeholder, and the completed and
// failed states.
#include "cloud/FormCloudProgress.h"
#include "support/UserInput.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

class CloudProgressFormTest : public ::testing::Test
{
protected:
    // The tests compare shown captions and messages with English text, so the interface texts must
    // be loaded before a form is built.
    void SetUp() override { brim::test::EnsureInterfaceTexts(); }
};

TEST_F(CloudProgressFormTest, ButtonsAndPicturesFollowTheOutcome)
{
    // A conflict offers both directions but shows neither picture, only its own panel. The comment
    // field belongs to csPush alone, and csNone leaves just the Finish button.
    const struct
    {
        TCloudCheckedState State;
        bool Upload, Download, Cancel, Finish, UpImage, DownImage, Conflict, Comment;
    } cases[] = {
        {csPush, true, false, true, false, true, false, false, true},
        {csPull, false, true, true, false, false, true, false, false},
        {csConflict, true, true, true, false, false, false, true, false},
        {csNone, false, false, false, true, false, false, false, false},
    };
    for (const auto &c : cases) {
        // Every outcome gets a new dialog, so a button left visible by one state cannot make the
        // next one pass.
        TForm_CloudProgress d;
        TLocalProjectInfo local{QStringLiteral("Shop"), 2, QDateTime::currentDateTime()};
        d.SetLocalProjectInfo(local);
        d.SetCheckedState(c.State);
        d.show();
        // isVisible is true only when the parent window is shown too, so the buttons are read
        // after the window is up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.Btn_Upload->isVisible(), c.Upload) << c.State;
        EXPECT_EQ(d.Btn_Download->isVisible(), c.Download) << c.State;
        EXPECT_EQ(d.Btn_Cancel->isVisible(), c.Cancel) << c.State;
        EXPECT_EQ(d.Btn_Finish->isVisible(), c.Finish) << c.State;
        EXPECT_EQ(d.Img_Upload->isVisible(), c.UpImage) << c.State;
        EXPECT_EQ(d.Img_Download->isVisible(), c.DownImage) << c.State;
        EXPECT_EQ(d.Lay_Conflict->isVisible(), c.Conflict) << c.State;
        EXPECT_EQ(d.Mmo_Comment->isVisible(), c.Comment) << c.State;
        // The form has its own lock against closing, so it is released before done ends the
        // dialog.
        d.SetFormCanClose(true);
        d.done(0);
    }
}

TEST_F(CloudProgressFormTest, DetailsTransferAndEndStates)
{
    TForm_CloudProgress d;
    TCloudProjectInfo cloud;
    // A page count of 0 stands for a project with no data on the cloud, which the details row
    // shows as "None".
    cloud.PageCount = 0;
    d.SetCloudProjectInfo(cloud);
    d.SetLocalProjectInfo({QStringLiteral("Shop"), 3, QDateTime(QDate(2026, 5, 18), QTime(9, 30))});
    d.SetCheckedState(csPush);
    QString comment;
    int pushes = 0;
    // The handler only counts and keeps the comment. No transfer runs, so the test itself plays
    // its course through OnProgress, Failed and Complete.
    d.OnPush = [&](QObject *, const TCloudProjectInfo &, const QString &AComment) {
        ++pushes;
        comment = AComment;
    };
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.Mmo_Comment->placeholderText(), QStringLiteral("Comments"));
    // Nothing on the cloud yet, and still the whole warning.
    EXPECT_EQ(d.Txt_SyncMsg->text(),
              QStringLiteral("Uploading local data will overwrite data on the cloud.\nAre you sure you want to continue?"));
    EXPECT_FALSE(d.Lay_CompareInfo->isVisible());
    // The height is kept before the click because opening the details must enlarge the window, not
    // squeeze the other rows.
    const int before = d.height();
    brim::test::UserClick(d.Lab_CheckDetail, Qt::LeftButton);
    EXPECT_TRUE(d.Lay_CompareInfo->isVisible());
    EXPECT_GT(d.height(), before);
    EXPECT_EQ(d.Txt_CloudInfo->text(), QStringLiteral("Cloud data\r\n\r\n\r\nNone"));
    EXPECT_EQ(d.Txt_LocalInfo->text(),
              QStringLiteral("Local data\r\n\r\nModified: 05/18/2026 09:30:00\r\nNumber of pages : 3"));

    QTest::keyClicks(d.Mmo_Comment, QStringLiteral("why"));
    brim::test::UserClick(d.Btn_Upload, Qt::LeftButton);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(comment, QStringLiteral("why"));
    EXPECT_FALSE(d.Btn_Upload->isEnabled());
    EXPECT_FALSE(d.FormCanClose()) << "no closing while the transfer runs";
    // A value past the end is limited to the bar's maximum, so 140 reads as 100.
    d.OnProgress(140);
    EXPECT_EQ(d.Pb_Percent->value(), 100);

    // Failed has to undo what the upload click did: the button works again and the form may close.
    // The second click then raises pushes from 1 to 2.
    d.Failed();
    EXPECT_TRUE(d.Btn_Upload->isEnabled());
    EXPECT_TRUE(d.FormCanClose());
    brim::test::UserClick(d.Btn_Upload, Qt::LeftButton);
    EXPECT_EQ(pushes, 2) << "a failed upload may be tried again";
    // Complete replaces Upload by Finish, and it is Finish that closes the form with mrOk.
    d.Complete();
    EXPECT_TRUE(d.Btn_Finish->isVisible());
    EXPECT_FALSE(d.Btn_Upload->isVisible());
    EXPECT_EQ(d.Txt_SyncMsg->text(), QStringLiteral("Upload completed."));
    brim::test::UserClick(d.Btn_Finish, Qt::LeftButton);
    EXPECT_EQ(d.result(), int(mrOk));
}

TEST(CloudFormatTest, PlaceholdersAreFilledInOrder)
{
    // Inserted text is not searched again. The second value is itself "%s" and stays as it is,
    // while "3" goes to %d. A search that restarted at the front would put "3" into the inserted
    // "%s".
    EXPECT_EQ(CloudFormat(QStringLiteral("%s at %s: %d"), {"a", "%s", "3"}), QStringLiteral("a at %s: 3"));
    // Values without a placeholder are ignored.
    EXPECT_EQ(CloudFormat(QStringLiteral("Conflict is detected."), {"x", "y"}), QStringLiteral("Conflict is detected."));
}

} // namespace
