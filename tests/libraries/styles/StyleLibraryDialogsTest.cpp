// The style library dialogs on their own: the list rows' state colours and
// enabled actions, and the info dialog refusing an empty name.
#include "libraries/styles/FormComStyleLibraryInfo.h"
#include "support/UserInput.h"
#include "libraries/styles/FormComStyleLibrarys.h"
#include "pcommon/language/UMessageID.h"
#include "dialogs/FormPromptAgain.h"
#include "libraries/styles/FrameComStyleLibrary.h"
#include "libs/vxcoms/VXControls.h"
#include "vx/VxTestUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(StyleLibraryDialogsTest, RowLookFollowsTheLibraryStateAndTheSyncRight)
{
    // The flags are weighed in a fixed order: deleted, then new, then changed, and otherwise in
    // step. The second row sets all of them and still looks deleted.
    struct
    {
        bool IsDelete, IsNew, Modified, HasCloudID, CanSync;
        quint32 Color;
        bool Struck, Edit, Sync;
    } rows[] = {
        {true, false, false, true, true, 0xFF990000, true, false, false},   // gone from the service
        {true, true, true, true, true, 0xFF990000, true, false, false},     // deleted wins
        {false, true, false, false, true, 0xFF003366, false, true, true},   // never uploaded
        {false, true, false, false, false, 0xFF003366, false, true, false}, // role without sync
        {false, false, true, true, true, 0xFFCC9900, false, true, true},    // changed
        {false, false, true, false, true, 0xFF33CC00, false, true, true},   // no cloud ID keeps no mark
        {false, false, false, true, true, 0xFF33CC00, false, true, true},   // in step
        {false, false, false, true, false, 0xFF33CC00, false, true, false},
    };
    int i = 0;
    for (const auto &r : rows) {
        TLibraryRec rec;
        rec.IsDelete = r.IsDelete;
        rec.IsNew = r.IsNew;
        if (r.HasCloudID)
            rec.LibID = QStringLiteral("cloud");
        // The cloud ID is set before this because the mark only counts on a record that has one.
        // The row with Modified but no cloud ID therefore gets the "in step" colour.
        rec.SetIsModify(r.Modified);
        const TLibItemLook look = StyleLibItemLook(rec, r.CanSync);
        EXPECT_EQ(look.StateColor.rgba(), r.Color) << i;
        EXPECT_EQ(look.StruckOut, r.Struck) << i;
        EXPECT_EQ(look.EditEnabled, r.Edit) << i;
        EXPECT_EQ(look.SyncEnabled, r.Sync) << i;
        // Deleting stays possible in each state, also for a library that is gone from the service
        // and can no longer be edited.
        EXPECT_TRUE(look.DeleteEnabled) << i;
        ++i;
    }
}

TEST(StyleLibraryDialogsTest, ShareButtonIsForTheOwnerOfALibraryOnTheService)
{
    const QString me = QStringLiteral("me@team.test");
    // Visible and Enabled are separate answers. The owner without the sharing right sees a
    // disabled button, while another member sees none. A library gone from the service shows a
    // disabled button even under another owner.
    struct
    {
        const char *Name;
        bool IsDelete, IsNew, HasCloudID;
        const char *Owner;
        bool CanShare;
        bool Visible, Enabled;
    } rows[] = {
        {"never uploaded", false, true, false, "me@team.test", true, false, false},
        {"own, in step", false, false, true, "me@team.test", true, true, true},
        {"own, owner address in other case", false, false, true, "Me@Team.test", true, true, true},
        {"own, role without sharing", false, false, true, "me@team.test", false, true, false},
        {"another member's shared library", false, false, true, "ann@team.test", true, false, false},
        {"gone from the service", true, false, true, "ann@team.test", true, true, false},
        {"new with a cloud ID", false, true, true, "me@team.test", true, true, false},
        {"no owner known", false, false, true, "", true, false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.Name);
        TLibraryRec rec;
        rec.IsDelete = r.IsDelete;
        rec.IsNew = r.IsNew;
        rec.OwnerEmail = QString::fromLatin1(r.Owner);
        if (r.HasCloudID)
            rec.LibID = QStringLiteral("cloud");
        // The sync right is fixed at true here, so the results depend only on the record, the user
        // and the sharing right.
        const TLibItemLook look = StyleLibItemLook(rec, true, me, r.CanShare);
        EXPECT_EQ(look.ShareVisible, r.Visible);
        EXPECT_EQ(look.ShareEnabled, r.Enabled);
    }
    // Without a signed-in user nothing is shared.
    TLibraryRec rec;
    rec.LibID = QStringLiteral("cloud");
    // The record's owner is empty as well, so two empty addresses must not count as a match.
    EXPECT_FALSE(StyleLibItemLook(rec, true, QString(), true).ShareVisible);
}

TEST(StyleLibraryDialogsTest, InfoDialogRefusesAnEmptyNameAndTrimsIt)
{
    TFormComStyleLibraryInfo dlg(true);
    dlg.show();
    // The window has to be on screen before keys are sent and before the prompt's visibility can
    // be checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    dlg.Edt_Name->setFocus();
    EXPECT_FALSE(dlg.Btn_OK->isEnabled());
    // Blanks only: OK stays off, and Return shows the prompt and keeps the dialog.
    QTest::keyClicks(dlg.Edt_Name, QStringLiteral("   "));
    EXPECT_FALSE(dlg.Btn_OK->isEnabled());
    QTest::keyClick(dlg.Edt_Name, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.Lab_Prompt->isVisible());
    EXPECT_EQ(dlg.Lab_Prompt->text(), MessageStrs[msgComStyleLibraryNameIsNotEmpty]);
    // The three blanks from before are still in the field, so the name has blanks on both sides
    // when it is read out.
    QTest::keyClicks(dlg.Edt_Name, QStringLiteral("Brand  "));
    EXPECT_TRUE(dlg.Btn_OK->isEnabled());
    QTest::keyClicks(dlg.Mmo_Description, QStringLiteral("  Buttons  "));
    brim::test::UserClick(dlg.Btn_OK, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(mrOk));
    TLibraryRec rec;
    // The trimming shows in the record: "   Brand  " becomes "Brand", and the description loses
    // its outer blanks too.
    dlg.GetRecord(rec);
    EXPECT_EQ(rec.Name, QStringLiteral("Brand"));
    EXPECT_EQ(rec.Description, QStringLiteral("Buttons"));
}

TEST(StyleLibraryDialogsTest, InfoDialogTakesTwentyCharactersOfNameAndAHundredOfDescription)
{
    TFormComStyleLibraryInfo dlg(true);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Typing goes past both limits, 25 against 20 and 120 against 100. The surplus keys are
    // ignored, so the text stops at the limit and OK still works.
    QTest::keyClicks(dlg.Edt_Name, QString(25, QLatin1Char('n')));
    QTest::keyClicks(dlg.Mmo_Description, QString(120, QLatin1Char('d')));
    EXPECT_EQ(dlg.Edt_Name->text(), QString(20, QLatin1Char('n')));
    EXPECT_EQ(dlg.Mmo_Description->toPlainText(), QString(100, QLatin1Char('d')));
    brim::test::UserClick(dlg.Btn_OK, Qt::LeftButton);
    ASSERT_EQ(dlg.result(), int(mrOk));
    TLibraryRec rec;
    dlg.GetRecord(rec);
    EXPECT_EQ(rec.Name.size(), 20);
    EXPECT_EQ(rec.Description.size(), 100);
}

// The delete questions of a style and of a library: a ticked "do not ask
// again" with OK tells the caller not to ask any more.
TEST(StyleLibraryDialogsTest, DeleteQuestionsReportTheDoNotAskAgainTick)
{
    struct
    {
        const char *Name;
        bool Tick, Ok;
        bool Result, DontAsk;
    } rows[] = {
        {"OK", false, true, true, false},
        {"ticked, OK", true, true, true, true},
        {"ticked, Cancel", true, false, false, false},
    };
    // Both functions have the same form: they return whether to delete, and report through the
    // reference whether to stop asking. One loop can thus check them both.
    const std::function<bool(bool &)> procs[] = {TFrameComStyleLibrary::ConfirmDeleteProc,
                                                TFormComStyleLibrarys::ConfirmDeleteProc};
    for (const auto &proc : procs)
        for (const auto &r : rows) {
            SCOPED_TRACE(r.Name);
            bool asked = false;
            // This has to be set up before the call to proc, which doesn't return until its modal
            // dialog is closed.
            vxtest::WhenModal([&](QWidget *AWidget) {
                auto *dlg = qobject_cast<TFrm_PromptAgain *>(AWidget);
                ASSERT_NE(dlg, nullptr);
                // Shows that the dialog really appeared; a function that answered without asking
                // would fail the check below.
                asked = true;
                if (r.Tick)
                    brim::test::UserClick(dlg->CheckBox(), Qt::LeftButton);
                brim::test::UserClick(r.Ok ? dlg->ButtonOK() : dlg->ButtonCancel(), Qt::LeftButton);
            });
            bool dontAsk = false;
            EXPECT_EQ(proc(dontAsk), r.Result);
            EXPECT_TRUE(asked);
            // After Cancel the value of dontAsk is left unchecked, since it only matters together
            // with a confirmed delete.
            if (r.Result) {
                EXPECT_EQ(dontAsk, r.DontAsk);
            }
        }
}

} // namespace
