// The dialog of a team synchronisation: its modes and sizes, the conflict
// list, the confirmation word typed into the real input dialog, the link to
// the latest revision (web addresses only), the description, and pictures of
// the first upload and of two conflicts.
#include "dialogs/FormMemStrInput.h"
#include "support/UserInput.h"
#include "platform/ShellLauncher.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"
#include "team/sync/FormEnterpriseSyncDlg.h"

#include "libs/vxcoms/VXControlsList.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds the result of a check with only the parts the dialog tests vary. Two empty lists stand
// for a check without a conflict, an empty address for one without a link.
TSyncCheckInfo SyncDlgCheckInfo(const QStringList &APages, const QStringList &AMasters, const QString &AShareURL)
{
    TSyncCheckInfo info;
    info.PageConflictInfo.ServerMessage = APages;
    info.MasterConflictInfo.ServerMessage = AMasters;
    info.ShareURL = AShareURL;
    return info;
}

// Reads the rows in display order, so a comparison covers order as well as content.
QStringList SyncDlgRows(const TFrm_EnterpriseSyncDlg &ADialog)
{
    QStringList rows;
    for (int i = 0; i < ADialog.Lst_Conflict->count(); ++i)
        rows << ADialog.Lst_Conflict->item(i)->text();
    return rows;
}

// Addresses the dialog asked to open. The list is static because the hook that fills it captures
// nothing and serves the whole process; it has to be cleared before each use.
QStringList &SyncDlgOpened()
{
    static QStringList opened;
    return opened;
}

class TeamSyncDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        SyncDlgOpened().clear();
        // Takes the place of the system's launcher, so no browser starts. Returning true reports
        // the address as opened.
        brim::platform::SetOpenHookForTests([](const QString &AURL) {
            SyncDlgOpened() << AURL;
            return true;
        });
    }
    // The hook is global, so leaving it in place would also catch addresses opened by later tests.
    void TearDown() override { brim::platform::SetOpenHookForTests(nullptr); }
};

// Push mode hides the conflict area and the bottom bar and uses the smaller height; sync mode
// shows both. The modes are set on one dialog in turn, so each check also covers the change from
// the mode before.
TEST_F(TeamSyncDialogTest, ModesSetTheAreasAndTheHeight)
{
    TFrm_EnterpriseSyncDlg dlg;
    EXPECT_EQ(dlg.Title(), QStringLiteral("Sync"));
    dlg.SetSyncState(ssSync);
    EXPECT_EQ(dlg.ClientHeight(), TFrm_EnterpriseSyncDlg::SyncClientHeight);
    EXPECT_FALSE(dlg.Lay_Conflict->isHidden());
    EXPECT_FALSE(dlg.Rect_Bottom->isHidden());
    dlg.SetSyncState(ssCheck);
    EXPECT_EQ(dlg.ClientHeight(), TFrm_EnterpriseSyncDlg::SyncClientHeight) << "check changes nothing else";
    EXPECT_EQ(dlg.SyncState(), ssCheck);
    dlg.SetSyncState(ssPush);
    EXPECT_EQ(dlg.ClientHeight(), TFrm_EnterpriseSyncDlg::PushClientHeight);
    EXPECT_TRUE(dlg.Lay_Conflict->isHidden());
    EXPECT_TRUE(dlg.Rect_Bottom->isHidden());
    try {
        // 3 still fits the enumeration's range; a larger value would itself be undefined.
        dlg.SetSyncState(TEnterpriseSyncState(3));
        ADD_FAILURE() << "an unknown mode is refused";
    } catch (const ETalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("FormEnterpriseSyncDlg state missed"));
    }
    // A refused mode must not be stored: the dialog still reports the last valid one.
    EXPECT_EQ(dlg.SyncState(), ssPush);

    dlg.SetProjectName(QStringLiteral("Shop"));
    // The separator is the full-width colon U+FF1A, not the ASCII one.
    EXPECT_EQ(dlg.Txt_Project->text(), QStringLiteral("Current project\uFF1AShop"));
    EXPECT_EQ(dlg.Txt_Sync->text(), QStringLiteral("Click \u201CSync\u201D to continue"));
    // Without any choice by the user, the own changes are the ones kept.
    EXPECT_TRUE(dlg.Radio_Mine->isChecked());
}

// The conflict area is shown when at least one of the two lists has an entry. The link depends on
// the address too: the last case has an address but no conflict, so the area stays hidden.
TEST_F(TeamSyncDialogTest, TheConflictListFollowsTheCheck)
{
    struct Case
    {
        const char *Name;
        QStringList Pages;
        QStringList Masters;
        QString ShareURL;
        bool Area;
        bool Link;
    };
    const Case cases[] = {
        {"pages and masters", {"Page \"Home\" was changed by Ann", "Page \"Cart\" was removed by Bo"},
         {"Master \"Header\" was changed by Ann"}, "https://share.test/p/1", true, true},
        {"masters only", {}, {"Master \"Footer\" was changed by Bo"}, "", true, false},
        {"nothing in conflict", {}, {}, "https://share.test/p/1", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TFrm_EnterpriseSyncDlg dlg;
        dlg.SetSyncState(ssSync);
        // Comes after SetSyncState because the check result refines the mode: without conflicts
        // the dialog shrinks to the push height although it stays in sync mode.
        dlg.SetSyncCheckInfo(SyncDlgCheckInfo(c.Pages, c.Masters, c.ShareURL));
        EXPECT_EQ(!dlg.Lay_Conflict->isHidden(), c.Area);
        EXPECT_EQ(!dlg.Rect_Bottom->isHidden(), c.Area);
        EXPECT_EQ(dlg.ClientHeight(), c.Area ? TFrm_EnterpriseSyncDlg::SyncClientHeight
                                             : TFrm_EnterpriseSyncDlg::PushClientHeight);
        // Rows and link are only looked at when there is a conflict; item(0) below needs at least
        // one row.
        if (!c.Area)
            continue;
        EXPECT_EQ(SyncDlgRows(dlg), c.Pages + c.Masters) << "pages first, in order";
        EXPECT_EQ(!dlg.Lab_Preview->isHidden(), c.Link);
        EXPECT_EQ(dlg.Lst_Conflict->visualItemRect(dlg.Lst_Conflict->item(0)).height(),
                  TConflictInfoItemDelegate::ItemHeight);
    }
}

// Types the answer into the input dialog the Sync button opens and presses
// OK (or Cancel while OK is off, or when asked to cancel).
struct TSyncDlgWordCase
{
    const char *Name;
    bool Mine;
    const char *Typed;
    // Presses Cancel although the typed word would be accepted.
    bool PressCancel;
    // Whether the sync dialog itself closes with mrOk, not whether the input dialog does, which
    // closes in every case.
    bool Closes;
};

// The word is compared without regard to case but with its blanks: "MINE" is accepted, "mine " is
// not. In the second case OK is off, Cancel gets pressed, and the sync dialog stays open with
// result 0.
TEST_F(TeamSyncDialogTest, TheConfirmationWord)
{
    const TSyncDlgWordCase cases[] = {
        {"mine", true, "mine", false, true},
        {"MINE", true, "MINE", false, true},
        {"Mine", true, "Mine", false, true},
        {"mine with a blank", true, "mine ", false, false},
        {"blank before mine", true, " mine", false, false},
        {"theirs for mine", true, "theirs", false, false},
        {"mine, cancelled", true, "mine", true, false},
        {"theirs", false, "theirs", false, true},
        {"THEIRS", false, "THEIRS", false, true},
        {"mine for theirs", false, "mine", false, false},
        {"nothing", false, "", false, false},
    };
    for (const TSyncDlgWordCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TFrm_EnterpriseSyncDlg dlg;
        dlg.SetSyncState(ssSync);
        // One conflict is enough to make the Sync button ask for the word; without any it closes
        // at once, as the next test shows.
        dlg.SetSyncCheckInfo(SyncDlgCheckInfo({QStringLiteral("Page \"Home\" was changed by Ann")}, {}, QString()));
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Clicks near the left edge, where the round mark is. The middle of a wide radio button
        // can lie beyond its text, where Qt does not count a click.
        brim::test::UserClick(c.Mine ? dlg.Radio_Mine : dlg.Radio_Theris, Qt::LeftButton, {},
                          QPoint(8, dlg.Radio_Mine->height() / 2));
        ASSERT_EQ(dlg.IsUseMine(), c.Mine);
        QString label;
        bool answered = false;
        // Has to be armed before the click on Sync, because that click does not return until the
        // modal input dialog is closed. The timer fires inside that dialog's event loop. If
        // another window is modal, or none, answered stays false and the check below reports it.
        QTimer::singleShot(0, &dlg, [&] {
            auto *input = qobject_cast<TFrm_Input *>(QApplication::activeModalWidget());
            if (!input)
                return;
            label = input->LabelText();
            QTest::keyClicks(input->Edit, QString::fromLatin1(c.Typed));
            // OK is pressed only if the case allows it and the typed word has enabled it. Anything
            // else goes to Cancel, so the input dialog never stays open and blocks the test.
            QPushButton *press = !c.PressCancel && input->ButtonOK()->isEnabled() ? input->ButtonOK()
                                                                                   : input->ButtonCancel();
            answered = true;
            brim::test::UserClick(press, Qt::LeftButton);
        });
        brim::test::UserClick(dlg.Btn_Sync, Qt::LeftButton);
        EXPECT_TRUE(answered) << "the input dialog was shown";
        EXPECT_EQ(label, c.Mine ? QStringLiteral("If your modifications are confirmed, modifications by others will be "
                                                 "ignored.\nPlease enter \u201Cmine\u201D to continue:")
                                : QStringLiteral("If modifications by others are confirmed, your modifications will be "
                                                 "ignored.\nPlease enter \u201Ctheirs\u201D to continue:"));
        EXPECT_EQ(dlg.isVisible(), !c.Closes);
        // A QDialog that has not been finished reports 0, so cancelling the input dialog must
        // leave the sync dialog's result untouched.
        EXPECT_EQ(dlg.result(), c.Closes ? int(mrOk) : 0);
        dlg.hide();
    }
}

// There are two ways to have no conflict: push mode, which gets no check result, and sync mode
// with an empty one. In both the button has to close the dialog without a question.
TEST_F(TeamSyncDialogTest, WithoutConflictSyncClosesAtOnceAndEscapeCancels)
{
    for (TEnterpriseSyncState state : {ssPush, ssSync}) {
        TFrm_EnterpriseSyncDlg dlg;
        dlg.SetSyncState(state);
        if (state == ssSync)
            dlg.SetSyncCheckInfo(SyncDlgCheckInfo({}, {}, QString()));
        // Replaces the real input dialog. An unexpected question is reported as a failure and
        // answered at once, where a modal window would hold up the test.
        dlg.AskConfirmWord = [](const QString &, const QString &, bool &) -> QString {
            ADD_FAILURE() << "no confirmation word without a conflict";
            return {};
        };
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        brim::test::UserClick(dlg.Btn_Sync, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(mrOk));
        EXPECT_FALSE(dlg.isVisible());
    }
    TFrm_EnterpriseSyncDlg dlg;
    dlg.SetSyncState(ssSync);
    dlg.SetSyncCheckInfo(SyncDlgCheckInfo({QStringLiteral("Page \"A\"")}, {}, QString()));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), int(mrCancel));
    EXPECT_FALSE(dlg.isVisible());
    // Escape has hidden the dialog, so it is shown again before the Cancel button can be clicked.
    dlg.show();
    brim::test::UserClick(dlg.Btn_Cancel, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(mrCancel));
}

TEST_F(TeamSyncDialogTest, TheRevisionLinkOpensOnlyWebAddresses)
{
    const std::pair<const char *, bool> addresses[] = {
        {"https://share.test/p/1", true},
        {"http://share.test/p/2", true},
        {"HTTPS://share.test/p/3", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@share.test", false},
        {"smb://share.test/p", false},
        {"https:///nohost", false},
    };
    for (const auto &[address, opens] : addresses) {
        SCOPED_TRACE(address);
        SyncDlgOpened().clear();
        TFrm_EnterpriseSyncDlg dlg;
        dlg.SetSyncState(ssSync);
        dlg.SetSyncCheckInfo(SyncDlgCheckInfo({QStringLiteral("Page \"A\"")}, {}, QString::fromLatin1(address)));
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // The link is visible for refused addresses too: the decision falls on the click, not when
        // the dialog is filled.
        ASSERT_TRUE(dlg.Lab_Preview->isVisible());
        brim::test::UserClick(dlg.Lab_Preview, Qt::LeftButton);
        EXPECT_EQ(SyncDlgOpened().size(), opens ? 1 : 0);
        if (opens && !SyncDlgOpened().isEmpty()) {
            EXPECT_EQ(SyncDlgOpened().first().toLower(), QString::fromLatin1(address).toLower());
        }
        EXPECT_TRUE(dlg.isVisible()) << "the dialog stays";
    }
}

TEST_F(TeamSyncDialogTest, TheDescription)
{
    TFrm_EnterpriseSyncDlg dlg;
    dlg.SetSyncState(ssPush);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_TRUE(dlg.Txt_Comments->isVisible()) << "the placeholder of an empty description";
    dlg.Memo_Comments->setFocus();
    // The blanks and the tab at both ends are cut and the one between the words stays, giving "new
    // header".
    QTest::keyClicks(dlg.Memo_Comments, QStringLiteral("  \t new header "));
    EXPECT_FALSE(dlg.Txt_Comments->isVisible());
    EXPECT_EQ(dlg.SyncComments(), QStringLiteral("new header"));
    // U+0001 is no white space to QString::trimmed, so an empty result shows that control
    // characters at the ends are cut as well.
    dlg.Memo_Comments->setPlainText(QStringLiteral("\n\x01  \t"));
    EXPECT_EQ(dlg.SyncComments(), QString());
    EXPECT_TRUE(dlg.Txt_Comments->isVisible()) << "blanks only: the placeholder shows again";
    dlg.Memo_Comments->clear();
    // Typed key by key, as a user would, so the limit has to hold during input and not only when
    // the text is read.
    QTest::keyClicks(dlg.Memo_Comments, QString(120, u'x'));
    EXPECT_EQ(dlg.Memo_Comments->toPlainText().size(), TFrm_EnterpriseSyncDlg::MaxCommentsLength);
}

// Pictures of the dialog as the user sees it: the first upload and a
// synchronisation with two conflicting pages.
TEST(SyncDialogUnderX, PicturesOfTheFirstUploadAndOfTwoConflicts)
{
    brim::test::EnsureInterfaceTexts();
    // The macro has to be a string literal set by the build, since QStringLiteral takes nothing
    // else.
    const QString folder = QStringLiteral(BRIM_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    TFrm_EnterpriseSyncDlg push;
    push.SetSyncState(ssPush);
    push.SetProjectName(QStringLiteral("Shop"));
    push.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&push));
    // Lets pending layout and paint events run before the picture is taken.
    QTest::qWait(20);
    const QImage pushImage = push.grab().toImage();
    ASSERT_TRUE(pushImage.save(folder + QStringLiteral("/team-sync-dialog-push.png")));

    TFrm_EnterpriseSyncDlg sync;
    sync.SetSyncState(ssSync);
    sync.SetSyncCheckInfo(SyncDlgCheckInfo({QStringLiteral("Page \"Home\" was changed by Ann"),
                                            QStringLiteral("Page \"Cart\" was changed by Bo")},
                                           {}, QStringLiteral("https://share.test/p/1")));
    sync.SetProjectName(QStringLiteral("Shop"));
    sync.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sync));
    QTest::qWait(20);
    const QImage syncImage = sync.grab().toImage();
    ASSERT_TRUE(syncImage.save(folder + QStringLiteral("/team-sync-dialog-two-conflicts.png")));

    EXPECT_GT(syncImage.height(), pushImage.height() + 200) << "the conflict area makes it taller";
    // Both conflict rows are drawn: each holds dark text pixels.
    ASSERT_EQ(sync.Lst_Conflict->count(), 2);
    const QImage list = sync.Lst_Conflict->viewport()->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const QRect r = sync.Lst_Conflict->visualItemRect(sync.Lst_Conflict->item(row));
        // Rectangles are in logical pixels, the grabbed image in device pixels: at a ratio of 2
        // the point (5, 10) is read at (10, 20). QRect's right and bottom still belong to the
        // rectangle, hence the <= in both loops. A grey value below 128 counts as dark.
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(list.pixel(int(x * list.devicePixelRatio()), int(y * list.devicePixelRatio()))) < 128)
                    ++dark;
        EXPECT_GT(dark, 20) << "row " << row;
    }
}

} // namespace
