// The shortcut list, the about box, the help frame and the library bar.
#include "app/FormShellDialogs.h"
#include "app/FormShortCuts.h"
#include "app/FrameHelp.h"
#include "app/FrameLibButtonBar.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UURLHelper.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the smaller windows and frames directly and reads their widgets, mostly without showing
// them. The shortcut tests load a list, either the built-in resource or a handmade one, and
// compare table cells; language and platform are chosen first and take effect with the next load.
// The other tests check label geometry, the search address, and the callbacks and hints of the
// library bar. The interface language is shared state, so it returns to English after each test.
class ShellDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { brim::test::EnsureInterfaceTexts(); }
    void TearDown() override { LanguageManager->SwitchLanguage(QStringLiteral("en-US")); }
    // A missing cell gives an empty string, so a wrong table shows up as a failed comparison and
    // not as a null access.
    static QString Cell(const TFrm_ShortCuts &d, int row, int column)
    {
        const QTableWidgetItem *item = d.StringGrid1->item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(ShellDialogsTest, ShortcutListShowsAllSixtyFourInEnglish)
{
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
    TFrm_ShortCuts dialog;
    ASSERT_EQ(dialog.StringGrid1->rowCount(), 64);
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("New project"));
    EXPECT_EQ(Cell(dialog, 0, 1), QStringLiteral("Ctrl + Shift + N"));
    EXPECT_EQ(Cell(dialog, 12, 0), QStringLiteral("Move page or folder up(or down)"));
    EXPECT_EQ(Cell(dialog, 47, 1), QStringLiteral("Ctrl + ]"));
    EXPECT_EQ(Cell(dialog, 53, 1), QStringLiteral("Ctrl + - / Ctrl + Scroll down"));
    EXPECT_EQ(Cell(dialog, 63, 0), QStringLiteral("View keyboard shortcuts"));
    EXPECT_EQ(Cell(dialog, 63, 1), QStringLiteral("Ctrl + F1"));
    EXPECT_TRUE(dialog.Title().endsWith(MessageStrs[msgShortcut]));
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Three quarters of the full screen height, not of the area left by task bars: 1080 gives 810.
    EXPECT_EQ(dialog.height(), qRound(screen->size().height() * 3.0 / 4.0));
}

TEST_F(ShellDialogsTest, ShortcutLanguageFollowsTheInterface)
{
    struct Case
    {
        int Code;
        TShortLanguageType Type;
        const char *FirstName;
    };
    const Case cases[] = {{zh_CN, sltZH, "新建项目"}, {zh_TW, sltTW, "新增專案"}, {ja_JP, sltJP, "新規プロジェクト"},
                          {en_US, sltEN, "New project"}};
    TFrm_ShortCuts dialog;
    for (const Case &c : cases) {
        EXPECT_EQ(TFrm_ShortCuts::LanguageTypeOf(c.Code), c.Type);
        dialog.SetLanguageType(c.Type);
        // Choosing a language does not refill the table, so the list is loaded again for every
        // case.
        dialog.LoadShortcuts(TFrm_ShortCuts::ShortcutResource());
        EXPECT_EQ(dialog.StringGrid1->rowCount(), 64);
        EXPECT_EQ(Cell(dialog, 0, 0), QString::fromUtf8(c.FirstName));
    }
    dialog.SetLanguageType(sltEN);
    // The platform is chosen apart from the language: the names stay English while "Ctrl" turns
    // into "Command".
    dialog.SetLocaleType(sltMAC);
    dialog.LoadShortcuts(TFrm_ShortCuts::ShortcutResource());
    EXPECT_EQ(Cell(dialog, 0, 1), QStringLiteral("Command + Shift + N"));
}

TEST_F(ShellDialogsTest, DamagedShortcutListShowsWhatCouldBeRead)
{
    TFrm_ShortCuts dialog;
    dialog.SetLanguageType(sltEN);
    // Only the second item has an English entry for Windows. The first has one for the Mac alone
    // and the third is Chinese, so a single row remains.
    dialog.LoadShortcuts("<shortcut><!-- note --><item><mac><enUS><name>M</name><value>K</value></enUS></mac></item>"
                         "<item><win><enUS><name>Save</name><value>Ctrl + S</value></enUS></win></item>"
                         "<item><win><zhCN><name>x</name><value>y</value></zhCN></win></item></shortcut>");
    ASSERT_EQ(dialog.StringGrid1->rowCount(), 1);
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("Save"));
    // Cut off before any complete entry. Zero rows also shows that a load replaces the earlier row
    // and does not keep it.
    dialog.LoadShortcuts("<shortcut><item><win>");
    EXPECT_EQ(dialog.StringGrid1->rowCount(), 0);
    dialog.LoadShortcuts(QByteArray());
    EXPECT_EQ(dialog.StringGrid1->rowCount(), 0);
}

TEST_F(ShellDialogsTest, ContributorNamesFillRowsOfFour)
{
    TFrm_About about;
    about.Lay_Name->resize(400, 100);
    about.LayoutNames({"a", "b", "c", "d", "e", "f"});
    const auto names = about.Lay_Name->findChildren<TNameLabel *>();
    ASSERT_EQ(names.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // A width of 400 gives four columns of 100, each with a label 80 wide. The fifth name, i =
        // 4, wraps to x 0 and y 24.
        EXPECT_EQ(names[i]->geometry(), QRect((i % 4) * 100, (i / 4) * 24, 80, 24)) << i;
    }
}

TEST_F(ShellDialogsTest, TutorialSearchKeepsTheTextAsTyped)
{
    TFrame_Help help;
    EXPECT_EQ(TFrame_Help::SearchAddress(QStringLiteral("two words")),
              TURLHelper::DocumentationBase() + QStringLiteral("/?s=two words"));
    // isVisibleTo asks whether the label would show if the frame did, so the frame need not be
    // opened. The label gives way as soon as there is text.
    EXPECT_TRUE(help.Lab->isVisibleTo(&help));
    help.Edt_Input->setText(QStringLiteral("x"));
    EXPECT_FALSE(help.Lab->isVisibleTo(&help));
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("ja-JP")));
    EXPECT_EQ(help.Lab_Tutorial->text(), MessageStrs[msgTutorials]);
    EXPECT_EQ(help.Label1->text(), MessageStrs[msgHelp]);
}

TEST_F(ShellDialogsTest, LibraryBarReportsEveryClickAndTogglesTheExpandState)
{
    TFrame_LibButtonBar bar;
    QList<TLibType> changes;
    bar.LibTypeChangedProc = [&](TLibType t) { changes << t; };
    bar.LibButtonClick(bar.Rect_Icons);
    // A second click on the same button is reported again, although the type does not change.
    bar.LibButtonClick(bar.Rect_Icons);
    EXPECT_EQ(changes, (QList<TLibType>{LtIcon, LtIcon}));
    EXPECT_TRUE(bar.ShowsCheckedGlyph(bar.Rect_Icons));
    EXPECT_FALSE(bar.ShowsCheckedGlyph(bar.Rect_Components));
    // The event, when set, takes precedence over the procedure.
    QList<TLibType> events;
    bar.OnLibTypeChanged = [&](TLibType t) { events << t; };
    bar.SetLibType(LtMaster);
    EXPECT_EQ(events, (QList<TLibType>{LtMaster}));
    EXPECT_EQ(changes.size(), 2);

    QList<TLibsExpandState> states;
    bar.OnLibsExpandStateChageProc = [&](TLibsExpandState s) { states << s; };
    bar.SetLibsExpandState(esMin);
    bar.Rect_LayoutClick();
    bar.Rect_LayoutClick();
    // Setting the state reports esMin, then the clicks lead to esMax and on to esNormal, where the
    // hint offers to maximize.
    EXPECT_EQ(states, (QList<TLibsExpandState>{esMin, esMax, esNormal}));
    EXPECT_EQ(HintManager()->HintOf(bar.Rect_Layout), MessageStrs[msgMaximize]);

    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("zh-CN")));
    bar.ResetString();
    EXPECT_EQ(HintManager()->HintOf(bar.Rect_Components), MessageStrs[msgComs] + QStringLiteral(" (Ctrl+Tab)"));
    EXPECT_EQ(HintManager()->HintOf(bar.Rect_Masters), MessageStrs[msgMaster] + QStringLiteral(" (Ctrl+Tab)"));
}

} // namespace
