// The feedback dialog against the real service: the description's length
// rule, the attachment chosen in the file dialog, the size refused before
// anything is sent, and what reaches the service.
#include "AccountFixture.h"
#include "support/UserInput.h"

#include "pcommon/access/FormUserFeedback.h"
#include "pcommon/language/UMessageID.h"
#include "vx/VxTestUtil.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace brim::test {
namespace {

// Drives a live TFrm_UserFeedback with simulated keys and clicks and compares what the dialog
// shows with what the service stores. SetUp signs in a fresh account and hands its user to the
// dialog, so a case starts with the window on screen. The cases type a description, may choose a
// file, and submit; Listed() then asks the service for the rows of this account, and an empty list
// proves that nothing was taken. Dialog, account address and a temporary folder for attachments
// are shared through the fixture.
class FeedbackDialogTest : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        Email = NewAccount();
        ASSERT_TRUE(Send(false, Email, QStringLiteral("secret-1")).Ok);
        // The pointer goes into the dialog and the cases dereference it later, so a null user ends
        // the case here.
        ASSERT_NE(M().CurrentUser(), nullptr);
        Dialog = std::make_unique<TFrm_UserFeedback>();
        Dialog->SetUserInfo(M().CurrentUser());
        Dialog->show();
        // Child widgets report isVisible() only while their window is shown, so the hint and error
        // checks depend on this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    }
    void TearDown() override
    {
        // The dialog was given the signed-in user, so it goes before the base fixture is taken
        // down.
        Dialog.reset();
        AccountFixture::TearDown();
    }
    // The feedback rows the service lists for this case's account.
    QStringList Listed() const
    {
        QString out;
        // EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_EQ(Service->Admin({QStringLiteral("feedback"), QStringLiteral("list")}, {}, &out), 0);
        QStringList rows;
        // Columns are separated by tabs and number 3, counted from 0, is the account's address.
        // Rows of other accounts are dropped.
        for (const QString &row : out.split(u'\n', Qt::SkipEmptyParts))
            if (row.section(u'\t', 3, 3) == Email)
                rows << row;
        return rows;
    }
    // Picks the file in the open-file dialog that the attachment button opens.
    void ChooseAttachment(const QString &APath)
    {
        // Registered before the click below that opens the dialog. The path is captured by value,
        // as the handler runs later.
        vxtest::WhenModal([APath](QWidget *w) {
            auto *files = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(files, nullptr);
            // This is the object name in Qt's own file dialog; a native system dialog would have
            // no such child to find.
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // The dialog goes into typed folders as it can; start in the file's own.
            files->setDirectory(QFileInfo(APath).absolutePath());
            QTest::keyClicks(name, QFileInfo(APath).fileName());
            // The completer's pop-up would take the next key or click.
            if (name->completer() && name->completer()->popup())
                name->completer()->popup()->hide();
            auto *box = files->findChild<QDialogButtonBox *>();
            ASSERT_NE(box, nullptr);
            QPushButton *open = box->button(QDialogButtonBox::Open);
            ASSERT_NE(open, nullptr);
            brim::test::UserClick(open, Qt::LeftButton);
        });
        brim::test::UserClick(Dialog->Btn_FileChoice, Qt::LeftButton);
    }
    // Types at the cursor, so text that is already there stays.
    void TypeDescription(const QString &AText)
    {
        Dialog->Mem_Description->setFocus();
        QTest::keyClicks(Dialog->Mem_Description, AText);
    }

    std::unique_ptr<TFrm_UserFeedback> Dialog;
    QTemporaryDir Files;
    QString Email;
};

TEST_F(FeedbackDialogTest, SubmitIsOfferedForElevenToNineHundredNinetyNineCharacters)
{
    EXPECT_TRUE(Dialog->Lab_DescriptionHint->isVisible());
    EXPECT_FALSE(Dialog->Btn_Submit->isEnabled());
    struct Case
    {
        int Before; // characters put in first
        bool Enabled; // after typing one more
    };
    // The pairs sit on both sides of each limit: 9+1=10 is too short, 10+1=11 and 998+1=999 are
    // accepted, 999+1=1000 is too long.
    for (const Case c : {Case{9, false}, Case{10, true}, Case{998, true}, Case{999, false}}) {
        Dialog->Mem_Description->setPlainText(QString(c.Before, u'a'));
        // setPlainText leaves the cursor at the start; moved to the end, the typed key is
        // appended.
        Dialog->Mem_Description->moveCursor(QTextCursor::End);
        TypeDescription(QStringLiteral("b"));
        // The field itself cuts nothing: all 1000 characters stay, and only the button reacts to
        // the length.
        EXPECT_EQ(Dialog->Mem_Description->toPlainText().size(), c.Before + 1);
        EXPECT_EQ(Dialog->Btn_Submit->isEnabled(), c.Enabled) << c.Before + 1;
        EXPECT_FALSE(Dialog->Lab_DescriptionHint->isVisible());
    }
    Dialog->Mem_Description->clear();
    EXPECT_TRUE(Dialog->Lab_DescriptionHint->isVisible());
}

TEST_F(FeedbackDialogTest, FeedbackWithItsAttachmentReachesTheService)
{
    const QString attachment = Files.filePath(QStringLiteral("steps.txt"));
    ASSERT_TRUE(WriteFile(attachment, "1. open 2. zoom"));
    TypeDescription(QStringLiteral("The page flickers while zooming in."));
    QTest::keyClicks(Dialog->Edt_Contact, QStringLiteral("+49 30 123"));
    EXPECT_FALSE(Dialog->Lab_ContactHint->isVisible());
    ChooseAttachment(attachment);
    ASSERT_TRUE(Dialog->Lab_FilePath->isVisible());
    EXPECT_EQ(Dialog->Lab_FilePath->text(), attachment);
    // Cancelling the file dialog keeps the chosen file.
    vxtest::WhenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    brim::test::UserClick(Dialog->Btn_FileChoice, Qt::LeftButton);
    EXPECT_EQ(Dialog->Lab_FilePath->text(), attachment);

    brim::test::UserClick(Dialog->Btn_Submit, Qt::LeftButton);
    // Sending goes on after the click; the dialog closes by itself once the feedback is accepted.
    ASSERT_TRUE(Wait([this] { return !Dialog->isVisible(); }));
    EXPECT_EQ(Dialog->result(), mrOk);
    const QStringList rows = Listed();
    ASSERT_EQ(rows.size(), 1);
    const QStringList fields = rows[0].split(u'\t');
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields[1], QStringLiteral("feedback"));
    EXPECT_EQ(fields[3], M().CurrentUser()->Email());
    // The attachment's size in bytes: "1. open 2. zoom" has 15 characters.
    EXPECT_EQ(fields[4], QStringLiteral("15"));
    // The column before the text is the path of the stored attachment, which the test reads
    // directly.
    EXPECT_EQ(ReadFile(fields[5]), QByteArray("1. open 2. zoom"));
    // The contact has no column of its own; it follows the description in square brackets.
    EXPECT_EQ(fields[6], QStringLiteral("The page flickers while zooming in. [+49 30 123]"));
}

TEST_F(FeedbackDialogTest, OversizedAttachmentIsRefusedBeforeSending)
{
    const QString attachment = Files.filePath(QStringLiteral("big.bin"));
    QFile big(attachment);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit; resize gives the file its length without writing any content.
    ASSERT_TRUE(big.resize(TFrm_UserFeedback::MaxAttachmentBytes + 1));
    big.close();
    // A description of valid length, so that the button is enabled and only the attachment can
    // cause the refusal.
    TypeDescription(QStringLiteral("A report with a large attachment."));
    ChooseAttachment(attachment);
    brim::test::UserClick(Dialog->Btn_Submit, Qt::LeftButton);
    EXPECT_TRUE(Dialog->isVisible());
    // Checked without waiting, since the size is compared before a request is started.
    EXPECT_FALSE(Dialog->IsSending());
    EXPECT_TRUE(Dialog->Lab_Error->isVisible());
    EXPECT_EQ(Dialog->Lab_Error->text(), MessageStrs[msgUserFeedbackFileTooLarge]);
    EXPECT_EQ(Dialog->Mem_Description->toPlainText(), QStringLiteral("A report with a large attachment."));
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(FeedbackDialogTest, RefusedFeedbackKeepsTheDialogAndTheText)
{
    TypeDescription(QStringLiteral("Sent after the login has ended."));
    // Ends the login on the service only, while the dialog still holds its user and can submit.
    Service->Admin({QStringLiteral("accounts"), QStringLiteral("revoke"), M().CurrentUser()->Email()});
    brim::test::UserClick(Dialog->Btn_Submit, Qt::LeftButton);
    // Waits for the attempt to end, not for the dialog to close, because a refusal leaves it open.
    ASSERT_TRUE(Wait([this] { return !Dialog->IsSending(); }));
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(Dialog->Lab_Error->isVisible());
    EXPECT_FALSE(Dialog->Lab_Error->text().isEmpty());
    EXPECT_EQ(Dialog->Mem_Description->toPlainText(), QStringLiteral("Sent after the login has ended."));
    EXPECT_TRUE(Dialog->Btn_Submit->isEnabled()) << "the user may try again";
    EXPECT_TRUE(Listed().isEmpty());
}

} // namespace
} // namespace brim::test
