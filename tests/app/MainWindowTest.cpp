// The main window: its chrome, its texts in every language, its panels and
// the paths other instances hand over.
#include "app/FormMain.h"
#include "app/FrameLibButtonBar.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/FrameProjectPanel.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QFontMetrics>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test a newly built main window over English texts. The language manager outlives the
// window and is shared by the tests, so the fixture sets it to English before a test and puts it
// back afterwards, whatever language the test ended in.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // A fatal failure here makes gtest skip the test body, so no test goes on to use a null
        // Window; TearDown still runs and copes with the empty pointer.
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        // Built last, so the window finds the English texts and the project factory already in
        // place.
        Window = std::make_unique<TFrm_Main>();
    }
    void TearDown() override
    {
        // The window goes before the language is switched back, so the switch no longer reaches a
        // window whose test is over.
        Window.reset();
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
    }
    // Looks the entry's target up among the actions first and then among the menu entries, so an
    // action wins if both carry the name. An unknown target yields a marker instead of an empty
    // string, which lets callers tell a missing target from one with an empty caption.
    QString TargetText(const TMainTextEntry &e) const
    {
        const QString name = QLatin1String(e.Target);
        if (QAction *a = Window->Action(name))
            return a->text();
        if (QAction *m = Window->MenuEntry(name))
            return m->text();
        return QStringLiteral("<missing>");
    }
    // A new project file made by the command-line tool.
    static QString NewProject(const QString &APath)
    {
        QProcess tool;
        tool.start(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("new"), APath});
        // The exit code is read only once the tool has finished within two minutes. A failed
        // start, a timeout or a non-zero exit code all give an empty string, which callers must
        // check before they use the path.
        return tool.waitForFinished(120000) && tool.exitCode() == 0 ? APath : QString();
    }
    std::unique_ptr<TFrm_Main> Window;
};

TEST_F(MainWindowTest, LanguageChangeReappliesEveryCaption)
{
    QHash<QString, QString> english;
    // Checks the English captions against the text table and keeps them by target name, as the
    // yardstick for spotting untranslated captions below.
    for (const TMainTextEntry &e : MainWindowTexts()) {
        const QString text = TargetText(e);
        ASSERT_NE(text, QStringLiteral("<missing>")) << e.Target;
        EXPECT_FALSE(text.isEmpty()) << e.Target;
        EXPECT_EQ(text, MainWindowText(e)) << e.Target;
        english.insert(QLatin1String(e.Target), text);
    }
    // These two expectations spell out the trailing dots themselves instead of asking
    // MainWindowText, so they do not depend on how that function puts a caption together. One has
    // a space before the dots, the other has none.
    EXPECT_EQ(Window->Action(QStringLiteral("Act_ProjectOpen"))->text(), MessageStrs[msgMainOpenProject] + "...");
    EXPECT_EQ(Window->MenuEntry(QStringLiteral("Mu_ProjectMoveTo"))->text(), MessageStrs[msgProjectMoveTo] + " ...");

    // English comes last for two reasons: the switch to it is then a real change from zh-TW, and
    // the language menu check after the loop expects en-US to be the current entry.
    for (const char *key : {"ja-JP", "zh-CN", "zh-TW", "en-US"}) {
        // Every caption goes stale first, so only a re-application can mend it.
        for (const TMainTextEntry &e : MainWindowTexts()) {
            const QString name = QLatin1String(e.Target);
            // Same lookup order as TargetText, so the object spoiled here is the one read back
            // later.
            if (QAction *a = Window->Action(name))
                a->setText(QStringLiteral("stale"));
            else if (QAction *m = Window->MenuEntry(name))
                m->setText(QStringLiteral("stale"));
        }
        // Hints are held by the hint manager and not in the captions, so one of them has to be
        // made stale separately.
        HintManager()->SetHint(Window->Control(QStringLiteral("Btn_Help")), QStringLiteral("stale"));
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QLatin1String(key)));
        // Collects the targets whose text still equals the English one, so that a single failure
        // lists them all. The en-US round is left out of the check, since there every caption
        // would match itself.
        QStringList untranslated;
        for (const TMainTextEntry &e : MainWindowTexts()) {
            EXPECT_EQ(TargetText(e), MainWindowText(e)) << key << " " << e.Target;
            if (TargetText(e) == english.value(QLatin1String(e.Target)))
                untranslated.append(QLatin1String(e.Target));
        }
        // Every caption is translated; only names stay as they are.
        if (QLatin1String(key) != QLatin1String("en-US")) {
            EXPECT_TRUE(untranslated.isEmpty()) << key << ": " << untranslated.join(QLatin1Char(' ')).toStdString();
        }
        EXPECT_EQ(Window->Action(QStringLiteral("Act_Group"))->text(), MessageStrs[msgCombineGroup]) << key;
        EXPECT_EQ(HintManager()->HintOf(Window->Control(QStringLiteral("Btn_Help"))), MessageStrs[msgHelp]) << key;
        // Only the word is translated; the shortcut in brackets stays the same in each language.
        EXPECT_EQ(HintManager()->HintOf(Window->Control(QStringLiteral("Btn_Save"))),
                  MessageStrs[msgSave] + QStringLiteral(" (Ctrl+S)"))
            << key;
        EXPECT_EQ(HintManager()->HintOf(Window->LibsButtonBar()->Rect_Icons),
                  MessageStrs[msgIcon] + QStringLiteral(" (Ctrl+Tab)"))
            << key;
    }
    // The language menu is kept current and offered.
    QMenu *languages = Window->Menu(QStringLiteral("Mu_Language"));
    EXPECT_TRUE(languages->menuAction()->isVisible());
    int checked = 0;
    // Adds 1 only for an entry that is both checked and tagged en-US, the language the loop ended
    // on.
    for (QAction *a : languages->actions())
        checked += a->isChecked() && a->property("tagString").toString() == QStringLiteral("en-US") ? 1 : 0;
    EXPECT_EQ(checked, 1);
}

TEST_F(MainWindowTest, OutlinePanelCarriesTheWindowsComponentCommands)
{
    QWidget *outline = Window->OutlineTree();
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(Window->Lay_Outline->isAncestorOf(outline));
    QMenu *menu = nullptr;
    // The row menu is recognised by its content: it is the menu below the outline that holds the
    // window's own copy action.
    for (QMenu *m : outline->findChildren<QMenu *>())
        if (m->actions().contains(Window->Action(QStringLiteral("Act_CopyCom"))))
            menu = m;
    ASSERT_NE(menu, nullptr);
    // The row menu runs the window's own actions, in this order; rename is the panel's.
    const char *expected[] = {"Act_CopyCom",     "Act_CopyComToBitmap", "Act_CutCom", "Act_PasteCom",
                              "Act_CloneCom",    "Act_DeleteCom",       nullptr,      "Act_MoveUpLayer",
                              "Act_MoveDownLayer", nullptr,             "",           "Act_LockCom"};
    const QList<QAction *> entries = menu->actions();
    // In the expected list nullptr stands for a separator and an empty string for an entry that is
    // not one of the window's actions. The size must match before the loop and the fixed index 10
    // below may be used.
    ASSERT_EQ(entries.size(), int(std::size(expected)));
    for (int i = 0; i < entries.size(); ++i) {
        if (!expected[i])
            EXPECT_TRUE(entries[i]->isSeparator()) << i;
        else if (*expected[i]) {
            // Compares pointers, not captions: a look-alike action with the same text would fail,
            // because it would not share the enabled state and caption of the window's action.
            EXPECT_EQ(entries[i], Window->Action(QLatin1String(expected[i]))) << expected[i];
        }
    }
    // Index 10 is the slot marked by the empty string. The pointer is kept across the language
    // switch, so the panel has to give this same action its new text.
    QAction *rename = entries[10];
    EXPECT_EQ(rename->text(), MessageStrs[msgRename]);
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("ja-JP")));
    EXPECT_EQ(rename->text(), MessageStrs[msgRename]);
}

TEST_F(MainWindowTest, PictureOfTheWindowShowsTheChrome)
{
    // Clears a maximised or full-screen state first, so that the size set next is the one that
    // counts.
    Window->setWindowState(Qt::WindowNoState);
    Window->resize(1400, 860);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // Runs the event loop a little longer, so that pending layout and paint events are handled
    // before the picture is taken.
    QTest::qWait(50);
    const QImage picture = Window->grab().toImage();
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    EXPECT_TRUE(picture.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/main-window-offscreen.png")));

    // isVisible() is true only if the parents are shown too, so these checks, and the hidden ones
    // below, mean something only after show().
    EXPECT_TRUE(Window->Rect_Toolbar->isVisible());
    EXPECT_EQ(Window->Rect_Toolbar->height(), 36);
    EXPECT_EQ(Window->Rect_MainMenu->width(), 136);
    // Toolbar, main-menu button and library strip in their colours.
    const QPoint toolbar = Window->Rect_Toolbar->mapTo(Window.get(), QPoint(Window->Rect_Toolbar->width() / 2, 2));
    // The sample point lies halfway along the toolbar, 2 pixels below its top edge, and is mapped
    // to window coordinates because the picture covers the whole window.
    EXPECT_EQ(picture.pixelColor(toolbar).rgb(), QColor(0x40, 0x40, 0x40).rgb());
    const QPoint menu = Window->Rect_MainMenu->mapTo(Window.get(), QPoint(2, 2));
    EXPECT_EQ(picture.pixelColor(menu).rgb(), QColor(0xFE, 0x40, 0x66).rgb());
    // Without a project the side panels and the editing parts stay hidden.
    EXPECT_FALSE(Window->Rect_LeftPanel->isVisible());
    EXPECT_FALSE(Window->Lay_RightPanel->isVisible());
    EXPECT_FALSE(Window->Lay_WorkMain->isVisible());
    EXPECT_FALSE(Window->Lay_Left_Toolbar->isVisible());
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_CopyCom"))->isEnabled());
    EXPECT_TRUE(Window->Action(QStringLiteral("Act_ProjectOpen"))->isEnabled());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Brimlake"));
}

TEST_F(MainWindowTest, MainMenuHoldsTheFormsEntriesInOrder)
{
    QStringList names;
    // A separator without a name is written as "|", while an item with an object name is listed by
    // it, so one string list checks both the entries and their grouping.
    for (QAction *a : Window->Menu(QStringLiteral("Pop_WorkPageContent"))->actions())
        names << (a->isSeparator() && a->objectName().isEmpty() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(names, (QStringList{"Act_Undo", "Act_Redo", "|", "Act_Group", "Act_PasteComFromMousePoint",
                                  "Act_SelAllCom", "Mu_sp_unlock", "Act_UnLockCom", "Act_UnlockAllComs",
                                  "Act_ImportControlFragment"}));
    EXPECT_EQ(Window->Action(QStringLiteral("Act_ProjectSave"))->ShortCutText(), QStringLiteral("Ctrl+S"));
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_UserFeedback"))->isVisible());
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_BrimWechat"))->isVisible());
    EXPECT_EQ(Window->MenuEntry(QStringLiteral("Mn_Attention_Main"))->property("carries").toString(),
              QStringLiteral("Act_Slack"));
}

TEST_F(MainWindowTest, SidePanelsRememberTheirWidthButNotBelow210)
{
    Window->SetLeftPanelHidden(true);
    EXPECT_FALSE(GetAppOption()->IsLeftPanelVisible);
    // Set while the panel is hidden, so that showing it has to read the stored width: 150 lies
    // below the minimum and comes out as 210.
    GetAppOption()->LeftPanelExpandWidth = 150;
    Window->SetLeftPanelHidden(false);
    EXPECT_EQ(Window->Rect_LeftPanel->width(), 210);
    Window->SetRightPanelHidden(true);
    // The button's hint is checked with both panels in the same state: both hidden offers to show
    // the sidebar, both shown offers to hide it.
    Window->SetLeftPanelHidden(true);
    EXPECT_EQ(HintManager()->HintOf(Window->Control(QStringLiteral("Btn_LayExpand"))), MessageStrs[msgMainShowSidebar]);
    Window->SetRightPanelHidden(false);
    Window->SetLeftPanelHidden(false);
    EXPECT_EQ(HintManager()->HintOf(Window->Control(QStringLiteral("Btn_LayExpand"))), MessageStrs[msgMainHideSidebar]);
    // A double click on a splitter toggles its panel (shown with a project).
    Window->show();
    // In a folder of its own: a file left by an earlier run would make the
    // tool refuse and the window ask about a missing file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = NewProject(dir.filePath(QStringLiteral("panels.bl")));
    ASSERT_FALSE(file.isEmpty());
    // The project has to be open before the splitters are tried, because without one the side
    // panels stay hidden whatever their setting.
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    // Calls the handler directly, with the splitter as its own sender, in place of a real mouse
    // event. The first call hides the panel and clears the stored option, the second shows it
    // again.
    Window->Splitter_Left->OnDblClick(Window->Splitter_Left);
    EXPECT_FALSE(Window->Rect_LeftPanel->isVisible());
    EXPECT_FALSE(GetAppOption()->IsLeftPanelVisible);
    Window->Splitter_Left->OnDblClick(Window->Splitter_Left);
    EXPECT_TRUE(Window->Rect_LeftPanel->isVisible());
    Window->Splitter_Right->OnDblClick(Window->Splitter_Right);
    EXPECT_FALSE(Window->Lay_RightPanel->isVisible());
    // Leaves the right panel shown, as the second double click did for the left one.
    Window->SetRightPanelHidden(false);
}

TEST_F(MainWindowTest, DrawerIndexOutOfRangeOpensTheFirstItem)
{
    // With 7 items the valid indexes are 0 to 6, so 99 must fall back to 0. The stored option is
    // corrected too, not just the drawer.
    GetAppOption()->ComClassifyOpenedIndex = 99;
    Window->InitComDrawer();
    EXPECT_EQ(Window->ComDrawer()->Items().size(), 7);
    EXPECT_EQ(Window->ComDrawer()->OpenItemIndex(), 0);
    EXPECT_EQ(GetAppOption()->ComClassifyOpenedIndex, 0);
}

TEST_F(MainWindowTest, RecentMenuNumbersShownEntriesOnly)
{
    QTemporaryDir dir;
    THistoryProjectManager *history = THistoryProjectManager::Instance();
    // The history is one shared instance, so entries left by other tests would shift the numbers
    // expected here. It is emptied again at the end, when the temporary files go away.
    history->CleanAll();
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        files << dir.filePath(QStringLiteral("p%1.bl").arg(i));
        brim::test::WriteFile(files.last(), "x");
        history->AddProject(files.last());
    }
    QFile::remove(files[5]); // a missing file takes no number
    Window->InitRecentMenu();
    QStringList texts;
    for (QAction *a : Window->Menu(QStringLiteral("Mu_OpenRecent_Hot"))->actions())
        if (!a->isSeparator())
            texts << a->text();
    ASSERT_EQ(texts.size(), 12); // 11 projects and "clean all"
    // The newest file comes first, so entry i shows files[11 - i] up to i = 5. The missing
    // files[5] is skipped without leaving a gap, and from i = 6 on the entry shows files[10 - i]:
    // texts[6] is number 7 with files[4]. Numbers are padded to three characters, hence two spaces
    // after "9" and one after "10".
    EXPECT_EQ(texts[0], QStringLiteral("1  ") + files[11]);
    EXPECT_EQ(texts[5], QStringLiteral("6  ") + files[6]);
    EXPECT_EQ(texts[6], QStringLiteral("7  ") + files[4]);
    EXPECT_EQ(texts[8], QStringLiteral("9  ") + files[2]);
    EXPECT_EQ(texts[9], QStringLiteral("10 ") + files[1]);
    EXPECT_EQ(texts[11], MessageStrs[msgCleanAll]);

    // A long path shows whole, and an "&" in it shows as it is; the path is
    // also the entry's tip.
    const QString deep = dir.filePath(QString(30, QLatin1Char('d')) + QStringLiteral("/") + QString(120, QLatin1Char('e'))
                                      + QStringLiteral("/Tom & Jerry.bl"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(deep).path()));
    brim::test::WriteFile(deep, "x");
    history->AddProject(deep);
    Window->InitRecentMenu();
    QMenu *menu = Window->Menu(QStringLiteral("Mu_OpenRecent_Hot"));
    QAction *first = menu->actions().first();
    EXPECT_EQ(first->property("tagString").toString(), deep);
    EXPECT_EQ(first->toolTip(), QDir::toNativeSeparators(deep));
    // Qt takes a single "&" in an action's text as a mnemonic mark, so it is doubled to show as
    // one. The tagString property keeps the plain path.
    EXPECT_EQ(first->text(), QStringLiteral("1  ") + QString(QDir::toNativeSeparators(deep)).replace(u'&', QStringLiteral("&&")));

    // A team project file shows its project's title between "{ " and " }",
    // not its file name.
    const QString team = dir.filePath(QStringLiteral("Shop_8812.blt"));
    brim::test::WriteFile(team, "x");
    history->AddProject(team);
    Window->InitRecentMenu();
    // Fetched again, because the refilled menu now has the team file on top.
    first = menu->actions().first();
    EXPECT_EQ(first->property("tagString").toString(), team);
    // The title is the part of the file name before the underscore; the rest of the name and the
    // extension are dropped from the text but kept in tagString.
    EXPECT_EQ(first->text(), QStringLiteral("1  { Shop }"));
    history->CleanAll();
}

TEST_F(MainWindowTest, PathFromAnotherInstanceOpensOnlyAnExistingProjectFile)
{
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    brim::test::WriteFile(notes, "hello");
    const QString fake = dir.filePath(QStringLiteral("fake.bl"));
    brim::test::WriteFile(fake, "not a zip");
    for (const QString &path : {notes, dir.filePath(QStringLiteral("missing.bl")), QStringLiteral("relative.bl"),
                                dir.path()}) {
        // Tries an existing file of another type, a missing project file, a relative path and a
        // folder. None of them may leave a project open.
        Window->OpenPathFromInstance(path);
        EXPECT_EQ(Window->ProjectManager(), nullptr) << path.toStdString();
    }
    const QString project = NewProject(dir.filePath(QStringLiteral("Real.bl")));
    ASSERT_FALSE(project.isEmpty());
    Window->OpenPathFromInstance(project);
    ASSERT_NE(Window->ProjectManager(), nullptr);
    EXPECT_EQ(Window->ProjectManager()->FileName(), project);
    EXPECT_TRUE(Window->Action(QStringLiteral("Act_CopyCom"))->isEnabled());
    // Four refused paths and the opened one: a path is recorded even when it is not opened.
    EXPECT_EQ(Window->ReceivedPaths().size(), 5);
    // Closed here because the temporary folder is removed at the end of the test body, before
    // TearDown destroys the window.
    EXPECT_TRUE(Window->CloseProject());
    EXPECT_EQ(Window->ProjectManager(), nullptr);
}

} // namespace
