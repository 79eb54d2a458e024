// The page tree of the main window driven with the mouse and the keys: the
// "Move to" dialog that picks where pages go, back and forward through the
// pages opened, and the project panel's page-number and hide buttons.
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "support/UserInput.h"

#include "app/FormMain.h"
#include "editor/UBrimPageWorker.h"
#include "navigation/FormProjectPaste.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "resources/UBrimTypes.h"

#include <QApplication>
#include <QScopeGuard>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the page tree, its menu, its dialogs and the panel buttons with simulated mouse and key
// input, then checks the document, the editor and the options. The helpers of the first fixture
// turn a title into a node, the node into a row rectangle and the row into a click, and then poll
// until the expected page is open, with KWait as the limit in milliseconds. Its tests start from
// one small page tree built in SetUp. Options outlive a window, so tests that change them clear or
// restore them. The last test uses a bare fixture, because it opens a project of its own for each
// case.
constexpr int KWait = 60000;

// Answers project questions without showing a dialog. Each yes/no question gets yes, so a command
// that asks first goes ahead unattended, and the texts are kept in the order they came.
class TPageTreeUI : public TProjectSilentUserInterface
{
public:
    int YesNo(const QString &AText, const QString &) override
    {
        Questions << AText;
        return BrimResultYes;
    }
    void Ok(const QString &AText, const QString &) override { Alerts << AText; }
    QStringList Questions, Alerts;
};

// Gives each test a web project whose top level holds the first page, Alpha, Beta and the folder
// Gamma, in that order, with "Alpha kid" below Alpha. The order matters: the numbering test
// expects Alpha as 2 and Gamma as 4.
class MainWindowPageTreeTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Installed before the project is opened, so the silent answers are already in force while
        // it is created and loaded.
        UI = std::make_shared<TPageTreeUI>();
        UseProjectUI(UI);
        // The remembered target is kept in the application's options, not in the project, so a
        // value from elsewhere could change what the "Move to" dialog opens on.
        GetAppOption()->Project.LastMoveToPageID.clear();
        ShowWindow(1400, 900);
        ASSERT_NE(OpenNewProject(QStringLiteral("PageTree.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}),
                  nullptr);
        // The first page, then Alpha with a page below it, Beta and the folder Gamma.
        TBrimDocument *doc = Doc();
        TBrimAbstractNode *alpha = doc->AddPage(doc->MainModule(), QStringLiteral("Alpha"));
        doc->AddPage(alpha, QStringLiteral("Alpha kid"));
        // A row inside a closed branch could not be clicked; expanding Alpha puts "Alpha kid" on
        // screen for ClickRow.
        alpha->SetIsExpanded(true);
        doc->AddPage(doc->MainModule(), QStringLiteral("Beta"));
        doc->AddModule(doc->MainModule(), QStringLiteral("Gamma"));
        // The nodes were added to the document directly, so the tree is loaded again to give them
        // rows.
        Window->ProjectManager()->Display()->LoadProject(false);
        ASSERT_NE(Tree(), nullptr);
    }
    void TearDown() override
    {
        GetAppOption()->Project.LastMoveToPageID.clear();
        MainWindowFixture::TearDown();
    }
    TBrimDocument *Doc() const { return Window->ProjectManager()->Document(); }
    // Needs an open project, as the manager is used without a check. The result is null when the
    // display is not a page tree.
    TBrimProjectTree *Tree() const { return dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display()); }
    // Searches depth first and returns the first match, so titles in these tests have to be
    // unique. "Alpha kid" is found below Alpha before Beta is looked at. The starting node itself
    // is not compared, and null means no match.
    static TBrimAbstractNode *FindIn(TBrimAbstractNode *ANode, const QString &ATitle)
    {
        for (TBrimAbstractNode *n : ANode->AllNodeItems()) {
            if (n->Title() == ATitle)
                return n;
            if (TBrimAbstractNode *found = FindIn(n, ATitle))
                return found;
        }
        return nullptr;
    }
    // Searches the document again on each call. That is why the waits can call it repeatedly to
    // see a page move or disappear, and why no node pointer has to survive a deletion.
    TBrimAbstractNode *Node(const QString &ATitle) const { return FindIn(Doc()->MainModule(), ATitle); }
    TBrimAbstractNode *Open() const { return Window->PageWorker() ? Window->PageWorker()->CurrentPage() : nullptr; }
    // A null node and a node without a row both give an empty rectangle, so callers need just one
    // isEmpty check.
    QRect RowOf(TBrimTreeView *ATree, TBrimAbstractNode *ANode) const
    {
        TBrimTreeViewItem *item = ANode ? ATree->FindTreeViewItem(ANode) : nullptr;
        return item ? ATree->ItemRect(item) : QRect();
    }
    // Clicks to the right of the row's centre by a sixth of its width: in a row 240 wide, 40
    // pixels past the middle. The centre must lie inside the viewport, as nothing here scrolls the
    // row into view.
    void ClickRow(TBrimTreeView *ATree, TBrimAbstractNode *ANode, Qt::KeyboardModifiers AMods = {})
    {
        const QRect row = RowOf(ATree, ANode);
        ASSERT_FALSE(row.isEmpty()) << "no row shown";
        ASSERT_TRUE(ATree->viewport()->rect().contains(row.center()));
        brim::test::UserClick(ATree->viewport(), Qt::LeftButton, AMods, row.center() + QPoint(row.width() / 6, 0));
    }
    // Waits on the editor's current page, not on the tree's selection, so the next step starts
    // with the page really open.
    void OpenByClick(const QString &ATitle)
    {
        ClickRow(Tree(), Node(ATitle));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Open() == Node(ATitle); }, KWait)) << ATitle.toStdString();
    }
    // A right click on a row and a click on an entry of the page menu.
    void ChooseFromPageMenu(const QString &ATitle, const char *AEntry)
    {
        const QRect row = RowOf(Tree(), Node(ATitle));
        ASSERT_FALSE(row.isEmpty());
        QMenu *menu = Window->Menu(QStringLiteral("Pop_Projects"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(brim::test::UserClickThroughWindow(Tree()->viewport(), Qt::RightButton, row.center()));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, KWait));
        QAction *entry = Window->MenuEntry(QLatin1String(AEntry));
        // The entry is checked only once the menu is up, and a hidden or disabled entry stops the
        // helper before it clicks on nothing.
        ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled()) << AEntry;
        const QRect e = menu->actionGeometry(entry);
        ASSERT_TRUE(e.isValid());
        // QMenu follows the pointer to choose its active entry, so the pointer is moved there
        // before the click.
        QTest::mouseMove(menu, e.center());
        brim::test::UserClick(menu, Qt::LeftButton, {}, e.center());
    }
    std::shared_ptr<TPageTreeUI> UI;
};

// "Move to": the dialog opens on the remembered target; OK stays off on the
// moved page and on every page below it, and comes on for any other target;
// the choice is remembered. A remembered target that was deleted gives way
// to the page open in the editor.
TEST_F(MainWindowPageTreeTest, MoveToOffersNoTargetInsideTheMovedPageAndRemembersTheChoice)
{
    // The remembered target lies below the page about to be moved, so the dialog has to open on a
    // row where OK is off.
    GetAppOption()->Project.LastMoveToPageID = Node(QStringLiteral("Alpha kid"))->ID();
    OpenByClick(QStringLiteral("Alpha"));
    bool seen = false;
    QString title;
    // Set up before the menu entry is clicked, since the dialog is worked from inside this
    // callback. The flag tells the test afterwards that the callback was reached.
    auto driver = brim::test::DriveModal<TFrmProjectPaste>(seen, [&](TFrmProjectPaste *d) {
        title = d->Title();
        TBrimTreeView *targets = d->TreeView();
        ASSERT_NE(targets->Selected(), nullptr);
        EXPECT_EQ(targets->Selected()->DataSource()->Title(), QStringLiteral("Alpha kid"));
        // Plain titles, without page counts.
        EXPECT_EQ(targets->FindTreeViewItem(Node(QStringLiteral("Gamma")))->Text(), QStringLiteral("Gamma"));
        QPushButton *ok = d->ButtonOK();
        EXPECT_FALSE(ok->isEnabled()) << "below the moved page";
        // The two refused rows come first and the two allowed ones after, so OK is seen switching
        // on. The last row clicked, Gamma, is the target that the OK click below confirms.
        const struct
        {
            const char *Target;
            bool Ok;
        } cases[] = {{"Alpha", false}, {"Alpha kid", false}, {"Beta", true}, {"Gamma", true}};
        for (const auto &c : cases) {
            ClickRow(targets, Node(QLatin1String(c.Target)));
            // Without this check, a click that missed would test the button against the previous
            // row.
            ASSERT_EQ(targets->Selected()->DataSource(), Node(QLatin1String(c.Target)));
            EXPECT_EQ(ok->isEnabled(), c.Ok) << c.Target;
        }
        brim::test::UserClick(ok, Qt::LeftButton);
    });
    ChooseFromPageMenu(QStringLiteral("Alpha"), "Mu_ProjectMoveTo");
    // Both conditions are needed: before the dialog appears there is no modal widget either, so
    // its absence alone would end the wait too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, KWait));
    EXPECT_EQ(title, QStringLiteral("Move to"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Node(QStringLiteral("Alpha"))->ParentNode() == Node(QStringLiteral("Gamma")); }, KWait));
    // Only Alpha was moved; its child must come along and still hang below it.
    EXPECT_EQ(Node(QStringLiteral("Alpha kid"))->ParentNode(), Node(QStringLiteral("Alpha")));
    EXPECT_EQ(GetAppOption()->Project.LastMoveToPageID, Node(QStringLiteral("Gamma"))->ID());

    // The remembered folder is deleted: "Copy to" of Beta opens on the page
    // open in the editor.
    const QString gammaID = Node(QStringLiteral("Gamma"))->ID();
    ChooseFromPageMenu(QStringLiteral("Gamma"), "Mu_ProjectDelete");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Node(QStringLiteral("Gamma")) == nullptr; }, KWait));
    ASSERT_EQ(Doc()->MainModule()->FindNodeByID(gammaID), nullptr);
    // Deleting the folder does not clear the remembered ID. The option now names a page that no
    // longer exists, which is the state the second dialog has to cope with.
    ASSERT_EQ(GetAppOption()->Project.LastMoveToPageID, gammaID);
    OpenByClick(QStringLiteral("Beta"));
    // A flag of its own: the first one is already true and would let the wait below pass before
    // this dialog has opened.
    bool again = false;
    auto second = brim::test::DriveModal<TFrmProjectPaste>(again, [&](TFrmProjectPaste *d) {
        title = d->Title();
        ASSERT_NE(d->TreeView()->Selected(), nullptr);
        EXPECT_EQ(d->TreeView()->Selected()->DataSource(), Node(QStringLiteral("Beta")));
        EXPECT_FALSE(d->ButtonOK()->isEnabled()) << "a page copied into itself";
        for (TBrimTreeViewItem *item : d->TreeView()->AllItems())
            EXPECT_NE(item->DataSource()->ID(), gammaID) << "deleted pages are no targets";
        // Escape leaves the dialog without copying anything.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ChooseFromPageMenu(QStringLiteral("Beta"), "Mu_ProjectCopyTo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return again && !QApplication::activeModalWidget(); }, KWait));
    EXPECT_EQ(title, QStringLiteral("Copy to"));
}

// Back and forward walk the pages opened, from the tree's keys and from the
// page menu; a deleted page drops out of the history.
TEST_F(MainWindowPageTreeTest, BackAndForwardWalkThePagesOpenedAndSkipADeletedOne)
{
    // Kept as a pointer because SetUp gives this page no title to search for; the last step back
    // must arrive here.
    TBrimAbstractNode *first = Open();
    ASSERT_NE(first, nullptr);
    OpenByClick(QStringLiteral("Alpha"));
    OpenByClick(QStringLiteral("Beta"));
    OpenByClick(QStringLiteral("Alpha kid"));
    // Sends the key together with Alt. The tree takes the focus first each time, as a user's keys
    // go to the focused widget and opening a page may have moved the focus.
    const auto key = [this](Qt::Key AKey) {
        Tree()->setFocus();
        QTest::keyClick(Tree(), AKey, Qt::AltModifier);
    };
    // The history is now first page, Alpha, Beta, Alpha kid. Two steps back reach Alpha by way of
    // Beta, one step forward returns to Beta, and the menu's forward entry reaches Alpha kid, the
    // end of the list.
    key(Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open() == Node(QStringLiteral("Beta")); }, KWait));
    key(Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open() == Node(QStringLiteral("Alpha")); }, KWait));
    key(Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open() == Node(QStringLiteral("Beta")); }, KWait));
    ChooseFromPageMenu(QStringLiteral("Beta"), "Mu_ProjectPageForward");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open() == Node(QStringLiteral("Alpha kid")); }, KWait));
    EXPECT_FALSE(Tree()->PageNavigation()->CanNext());

    // Back from here would reach Beta and then Alpha; Beta is deleted.
    ChooseFromPageMenu(QStringLiteral("Beta"), "Mu_ProjectDelete");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Node(QStringLiteral("Beta")) == nullptr; }, KWait));
    // Deleting a page other than the open one must leave the editor where it is, or the step back
    // below would start from the wrong place.
    ASSERT_EQ(Open(), Node(QStringLiteral("Alpha kid")));
    // A single step has to land on Alpha. If the deleted page still held its place, this step
    // would be spent on it.
    ChooseFromPageMenu(QStringLiteral("Alpha kid"), "Mu_ProjectPageBack");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open() == Node(QStringLiteral("Alpha")); }, KWait));
    key(Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Open() == first; }, KWait));
    EXPECT_FALSE(Tree()->PageNavigation()->CanPrevious());
}

// The page-number button shows each row's outline number ("2" under the
// root, "2.1" below it) and says what a click does next; the hide button
// stays released while one of the chosen pages is shown.
TEST_F(MainWindowPageTreeTest, ProjectPanelButtonsNumberRowsAndFollowTheChosenPages)
{
    TFrame_ProjectPanel *panel = Window->findChild<TFrame_ProjectPanel *>();
    ASSERT_NE(panel, nullptr);
    // Fetches the row anew on each call, so the text is the current one even if the tree has
    // replaced its items in between.
    const auto text = [this](const char *ATitle) {
        return Tree()->FindTreeViewItem(Node(QLatin1String(ATitle)))->Text();
    };
    EXPECT_EQ(text("Alpha"), QStringLiteral("Alpha"));
    EXPECT_EQ(panel->Btn_ShowIndexTitle->toolTip(), QStringLiteral("Show page numbers"));
    // Saving clears the modified mark first, so the mark found after the click can be put down to
    // the page-number button.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Doc()->IsModified(); }, KWait));
    ASSERT_TRUE(brim::test::ClickReachable(panel->Btn_ShowIndexTitle));
    // Siblings are counted from 1: the first page is 1, Alpha 2, Beta 3 and Gamma 4. Folders count
    // like pages, and a child adds its own position after a dot.
    EXPECT_EQ(text("Alpha"), QStringLiteral("2 Alpha"));
    EXPECT_EQ(text("Alpha kid"), QStringLiteral("2.1 Alpha kid"));
    EXPECT_EQ(text("Gamma"), QStringLiteral("4 Gamma"));
    EXPECT_EQ(panel->Btn_ShowIndexTitle->toolTip(), QStringLiteral("Hide page numbers"));
    EXPECT_TRUE(Doc()->IsModified());
    ASSERT_TRUE(brim::test::ClickReachable(panel->Btn_ShowIndexTitle));
    EXPECT_EQ(text("Alpha kid"), QStringLiteral("Alpha kid"));
    EXPECT_EQ(panel->Btn_ShowIndexTitle->toolTip(), QStringLiteral("Show page numbers"));

    // Beta hidden with the button, then Alpha and Beta chosen together.
    OpenByClick(QStringLiteral("Beta"));
    EXPECT_EQ(panel->Btn_HideNode->toolTip(), QStringLiteral("Hide current page"));
    ASSERT_TRUE(brim::test::ClickReachable(panel->Btn_HideNode));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Node(QStringLiteral("Beta"))->IsShowNode(); }, KWait));
    EXPECT_TRUE(panel->Btn_HideNode->isChecked());
    EXPECT_EQ(panel->Btn_HideNode->toolTip(), QStringLiteral("Show current page"));
    // The Ctrl click adds Alpha to the selection and keeps Beta, so one hidden and one shown page
    // are chosen together.
    ClickRow(Tree(), Node(QStringLiteral("Alpha")), Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tree()->MultiSelected().size() == 2; }, KWait));
    EXPECT_FALSE(panel->Btn_HideNode->isChecked()) << "Alpha is shown";
}

// A click on a page of 201 components says "Opening page. Please wait..."
// while it opens and takes the note away afterwards; a page of 200 opens
// without it.
TEST_F(MainWindowPageTreeTest, OnlyAPageOfMoreThan200ComponentsSaysItIsOpening)
{
    // Writes the components straight into the page's XML, so the page is filled without being
    // opened. They lie in rows of 20, 40 apart and 30 wide, and so do not overlap: number 25 gets
    // x = 10 + 5 * 40 = 210 and y = 10 + 1 * 40 = 50.
    const auto fill = [this](const char *ATitle, int ACount) {
        auto *page = static_cast<TBrimPage *>(Node(QLatin1String(ATitle)));
        pugi::xml_node controls = page->PageDocument()->ControlsData();
        for (int i = 0; i < ACount; ++i) {
            pugi::xml_node c = controls.append_child("control");
            const std::string id = "Many" + std::to_string(i);
            const std::string x = std::to_string(10 + (i % 20) * 40), y = std::to_string(10 + (i / 20) * 40);
            // The zOrder value is the ID without its first four characters, so "Many25" gives
            // "25". The pointers refer to the local strings above, which live until the attributes
            // have been written.
            for (const auto &[name, value] : {std::pair{"controlID", id.c_str()}, {"controlTypeID", "Button"},
                                              {"x", x.c_str()}, {"y", y.c_str()}, {"w", "30"}, {"h", "30"},
                                              {"zOrder", id.c_str() + 4}})
                c.append_attribute(name) = value;
        }
    };
    fill("Alpha", 200);
    fill("Beta", 201);
    // Confirms that the document counts the added nodes as components; the test depends on
    // standing exactly one above the limit.
    ASSERT_EQ(static_cast<TBrimPage *>(Node(QStringLiteral("Beta")))->PageDocument()->ComsCoumt(), 201);

    // What the note said each time it was on screen.
    struct TNoteWatch : QObject
    {
        QStringList Said;
        bool eventFilter(QObject *AObject, QEvent *AEvent) override
        {
            // Painted means shown: the note is painted at once, before the page opens.
            if (AEvent->type() == QEvent::Paint) {
                auto *info = qobject_cast<TPopInfo *>(AObject->parent());
                if (info && AObject == info->Lab1 && !info->Lab1->text().isEmpty() && !Said.contains(info->Lab1->text()))
                    Said << info->Lab1->text();
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    // Runs on any way out of the test, a failed ASSERT included. Being declared after the watch,
    // it takes the filter away before the watch is destroyed.
    const auto removeWatch = qScopeGuard([&] { qApp->removeEventFilter(&watch); });
    // Alpha kid, which has no components, is opened right after the large page to show that the
    // note does not come up again for a small one.
    const struct
    {
        const char *Title;
        QStringList Said;
    } cases[] = {
        {"Alpha", {}},
        {"Beta", {QStringLiteral("Opening page. Please wait...")}},
        {"Alpha kid", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        watch.Said.clear();
        OpenByClick(QLatin1String(c.Title));
        EXPECT_EQ(watch.Said, c.Said);
        EXPECT_TRUE(TPopInfo::Current() == nullptr || !TPopInfo::Current()->isVisible())
            << "the note goes once the page is open";
    }
}

// The page last open is remembered for 20 projects, the oldest going first,
// and a project opens again on its remembered page, whatever the case of the
// remembered project ID.
TEST_F(MainWindowPageTreeTest, AProjectOpensAgainOnItsLastPageAndTwentyProjectsAreRemembered)
{
    // A reference to the live list, so later checks see what the window writes into it. The copy
    // below holds the former contents for the restore at the end.
    QList<TProjectLastOpenPageBean> &remembered = GetAppOption()->Project.LastOpenPages;
    const QList<TProjectLastOpenPageBean> before = remembered;
    const auto restore = qScopeGuard([&] { GetAppOption()->Project.LastOpenPages = before; });
    remembered.clear();
    // Fills the list to its limit with other-0 as the oldest, so the first record added for this
    // project has to push an entry out.
    for (int i = 0; i < 20; ++i)
        remembered.append({QStringLiteral("other-%1").arg(i), QStringLiteral("page-%1").arg(i)});

    const QString projectID = Window->ProjectManager()->ID();
    ASSERT_FALSE(projectID.isEmpty());
    // Saves first and waits until the document is unmodified, so closing does not meet unsaved
    // changes. It is done when the window no longer has a project manager.
    const auto close = [this] {
        ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Doc()->IsModified(); }, KWait));
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, KWait));
        QAction *entry = Window->Action(QStringLiteral("Act_ProjectClose"));
        ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled());
        const QRect r = main->actionGeometry(entry);
        QTest::mouseMove(main, r.center());
        brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->ProjectManager(); }, KWait));
    };
    // Supplies the path in place of a file dialog; the handler holds its own copy, since it stays
    // installed after this call. The wait also covers the tree and the open page, which the checks
    // that follow rely on.
    const auto open = [this](const QString &APath) {
        Window->OnAskOpenFileName = [APath] { return APath; };
        ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == APath && Tree() && Open(); },
            KWait));
    };
    const QString path = Window->ProjectManager()->FileName();
    ASSERT_FALSE(path.isEmpty());

    OpenByClick(QStringLiteral("Beta"));
    // The ID is taken while the project is open, as its nodes are out of reach after closing.
    const QString betaID = Node(QStringLiteral("Beta"))->ID();
    close();
    // A failed ASSERT inside the lambda ends only the lambda, so the test has to stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(remembered.size(), 20);
    EXPECT_EQ(remembered.first().ProjectID, QStringLiteral("other-1")) << "the oldest went";
    open(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(remembered.last().ProjectID, projectID);
    EXPECT_EQ(remembered.last().PageID, betaID);
    EXPECT_EQ(Open(), Node(QStringLiteral("Beta")));
    EXPECT_EQ(Tree()->Selected(), Tree()->FindTreeViewItem(Node(QStringLiteral("Beta"))));

    // Written in other letters the record still names this project: it is
    // found on opening and replaced, not kept beside the new one.
    close();
    ASSERT_FALSE(HasFatalFailure());
    // Changes only the case: an ID already in lower case is written in upper case, any other in
    // lower case. The check that follows makes sure there was a letter to change.
    remembered.last().ProjectID = projectID.toLower() == projectID ? projectID.toUpper() : projectID.toLower();
    ASSERT_NE(remembered.last().ProjectID, projectID);
    open(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Open(), Node(QStringLiteral("Beta")));
    // Moving to another page makes the new record differ from the old one, so a record left
    // unchanged would show up as Beta's ID.
    OpenByClick(QStringLiteral("Alpha"));
    const QString alphaID = Node(QStringLiteral("Alpha"))->ID();
    close();
    ASSERT_FALSE(HasFatalFailure());
    // With the old record replaced, the list stays at 20 and other-1 stays first. Had the record
    // been added as a new one, other-1 would have been pushed out.
    ASSERT_EQ(remembered.size(), 20);
    EXPECT_EQ(remembered.first().ProjectID, QStringLiteral("other-1"));
    EXPECT_EQ(remembered.last().ProjectID, projectID);
    EXPECT_EQ(remembered.last().PageID, alphaID);
    open(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Open(), Node(QStringLiteral("Alpha")));
}

} // namespace

namespace {

// Adds nothing to the base fixture, because each case below creates a project for its own
// platform.
class MainWindowPageThumbTest : public brim::test::MainWindowFixture
{
};

} // namespace

// Moving the pointer into the project tree makes the shown page's thumbnail:
// an empty web page gets none, an empty phone page and a web page with a
// component get one.
TEST_F(MainWindowPageThumbTest, AnEmptyWebPageGetsNoThumbnailAnEmptyPhonePageDoes)
{
    ShowWindow(1400, 900);
    struct Case
    {
        const char *Platform;
        bool WithButton;
        bool Thumb;
    };
    // Against the empty web page, the second case changes only the platform and the third only the
    // content, so each reason for a thumbnail is seen by itself.
    for (const Case &c : {Case{"web", false, false}, Case{"mobile", false, true}, Case{"web", true, true}}) {
        const QString platform = QString::fromLatin1(c.Platform);
        SCOPED_TRACE(platform.toStdString() + (c.WithButton ? " with a button" : " empty"));
        // The first round finds no project to close; later rounds have to put away the one before.
        if (Window->ProjectManager())
            ASSERT_TRUE(Window->CloseProject(false));
        // The file name carries the platform and the button flag, as in "Thumb-web-0.bl" and
        // "Thumb-web-1.bl", so the two web cases do not share a file.
        TBrimPageWorker *w = OpenNewProject(QStringLiteral("Thumb-%1-%2.bl").arg(platform).arg(int(c.WithButton)),
                                            {QStringLiteral("--platform"), platform});
        ASSERT_NE(w, nullptr);
        if (c.WithButton)
            ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100), nullptr);
        auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
        ASSERT_NE(tree, nullptr);
        QWidget *canvas = Window->PageWorkView();
        // The pointer is first taken to the canvas and seen to have left the tree, because only a
        // pointer coming from outside can enter it.
        ASSERT_TRUE(brim::test::UserHover(canvas, canvas->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->underMouse(); }, 60000));
        ASSERT_TRUE(brim::test::UserHover(tree->viewport(), QPoint(tree->viewport()->width() / 2, 4)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->underMouse(); }, 60000));
        // Read without a further wait: the thumbnail has to be there as soon as the pointer is
        // over the tree.
        EXPECT_EQ(!w->CurrentPage()->Thumb().isNull(), c.Thumb);
    }
}
