// The main window's text replace: the dialog typed into and clicked, texts of
// the open page (in groups and master instances too), of its masters and of
// the other pages' stored XML replaced, the rest left byte for byte, and each
// changed page undone on its own stack.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/FormComTextSearchAndReplace.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "talvik/TalvikSystemUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs the replace command against a project of three pages and one master. What the open page
// shows is checked through live components, and what lies in masters and other pages through their
// stored XML, which the free helpers find by control ID and decode. SetUp builds the pages,
// returns to the first and looks its components up again, because pointers taken while building do
// not outlast a page load. Tests then call ReplaceThroughDialog, which works the dialog from
// inside a hook and hands back its prompt, and compare texts, modified flags and undo steps.
QString ReplaceNodeXml(const pugi::xml_node &ANode)
{
    std::ostringstream out;
    ANode.print(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

// The XPath reaches controls at any depth, so one inside a group is found as readily as one at the
// top. The first match in document order wins, and an unknown ID gives a null node.
pugi::xml_node ReplaceStoredControl(TBrimAbstractPage *APage, const QString &AID)
{
    for (const pugi::xpath_node &n : APage->AbstractPageDocument()->XmlDocument().select_nodes("//control"))
        if (QString::fromUtf8(n.node().attribute("controlID").value()) == AID)
            return n.node();
    return pugi::xml_node();
}

// Texts are stored URL-encoded, so the value is decoded here and can be compared with the plain
// string typed into a label.
QString ReplaceStoredText(TBrimAbstractPage *APage, const QString &AID)
{
    return URLDecode(XmlNodeText(GetChildNode(ReplaceStoredControl(APage, AID), QStringLiteral("text"))));
}

// One page worker shows the pages in turn, so W stays the same while its current page changes.
// Page nodes are kept as pointers across page changes, while controls of pages that get closed are
// remembered by ID.
class MainWindowReplaceTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1300, 860);
        W = OpenNewProject(QStringLiteral("Texts.bl"));
        ASSERT_NE(W, nullptr);
        Display = Window->ProjectManager()->Display();
        Home = W->CurrentPage();
        // The open page: a label, a group of two, and a master instance.
        Plain = Label(QStringLiteral("abab"), 20, 20);
        InGroup = Label(QStringLiteral("say ab"), 20, 80);
        TBrimTextComponent *other = Label(QStringLiteral("none"), 20, 120);
        // Group works on the selection, so it is emptied first; otherwise a label still selected
        // from its insertion could end up in the group with these two.
        W->ActiveGroup()->SelNone(true);
        W->ActiveGroup()->AddComToSelItems(InGroup);
        W->ActiveGroup()->AddComToSelItems(other);
        ASSERT_NE(W->Group(false, QString()), nullptr);
        TBrimTextComponent *shown = Label(QStringLiteral("ab master"), 200, 20);
        W->ActiveGroup()->SelOneItem(shown);
        TBrimGroup *instance = W->Master(false, QString());
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->Items().size(), 1);
        // The text is taken from the instance's own items rather than from the label that was
        // selected to make it, since the instance holds the component that is on the page from now
        // on.
        InMaster = dynamic_cast<TBrimTextComponent *>(instance->Items().first());
        ASSERT_NE(InMaster, nullptr);
        MasterNode = Window->ProjectManager()->Document()->FindMasterByID(
            dynamic_cast<IBrimMasterInstance *>(instance)->GetMasterID());
        ASSERT_NE(MasterNode, nullptr);
        // The ID wanted is the one inside the master's own document, where the stored text is read
        // later. The loop does not stop at a hit, so the last control with a text child is kept.
        for (const pugi::xpath_node &n : MasterNode->AbstractPageDocument()->XmlDocument().select_nodes("//control"))
            if (!GetChildNode(n.node(), QStringLiteral("text")).empty())
                MasterTextID = QString::fromUtf8(n.node().attribute("controlID").value());
        ASSERT_FALSE(MasterTextID.isEmpty());

        // A second page with a match and an untouched button, a third without a match.
        Second = static_cast<TBrimPage *>(Display->ExecuteAction(paNewPage, nullptr));
        Display->OpenPage(Second);
        ASSERT_EQ(W->CurrentPage(), Second);
        // Only the IDs are kept, because these labels are later read from stored XML or looked up
        // anew once the page is open again.
        SecondLabelID = Label(QStringLiteral("abc"), 20, 20)->ID();
        UntouchedID = Label(QStringLiteral("xyz"), 20, 60)->ID();
        Third = static_cast<TBrimPage *>(Display->ExecuteAction(paNewPage, nullptr));
        Display->OpenPage(Third);
        Label(QStringLiteral("nothing here"), 20, 20);
        Display->OpenPage(Home);
        ASSERT_EQ(W->CurrentPage(), Home);
        // Second is closed by now, so this shows that its label reached the stored XML. The
        // snapshot on the next line depends on that: taken before the page was left, it could miss
        // what was typed.
        ASSERT_EQ(ReplaceStoredText(Second, SecondLabelID), QStringLiteral("abc"));
        UntouchedBefore = ReplaceNodeXml(ReplaceStoredControl(Second, UntouchedID));
        // Plain, InGroup and InMaster were rebuilt by the page load.
        FindLive();
        // Building the pages edits them, so the flags are cleared as the last step. A flag found
        // set in a test then comes from the replacement. The casts give the list a single element
        // type.
        for (TBrimAbstractPage *p : {static_cast<TBrimAbstractPage *>(Home), static_cast<TBrimAbstractPage *>(Second),
                                     static_cast<TBrimAbstractPage *>(Third),
                                     static_cast<TBrimAbstractPage *>(MasterNode)})
            p->SetIsModified(false);
    }
    TBrimTextComponent *Label(const QString &AText, float X, float Y)
    {
        auto *label = dynamic_cast<TBrimTextComponent *>(Window->InsertComFromLibrary(QStringLiteral("Label"), false, X, Y));
        EXPECT_NE(label, nullptr);
        // A method that returns a value cannot use ASSERT, so a failed insert is recorded above
        // and null is returned; the check keeps the text from being set through it.
        if (label)
            label->SetMultilineText(AText);
        return label;
    }
    // Finds the three labels by their texts, so it works only while those are the ones SetUp
    // wrote: once "abab" has become "xx", Plain would not be found. The "master" ending is tested
    // first because "ab master" also starts with "a". Clearing the pointers beforehand makes the
    // final check catch a label that is gone.
    void FindLive()
    {
        Plain = InGroup = InMaster = nullptr;
        // The walk calls itself for nested groups, which a lambda held in an auto variable could
        // not do by name; hence std::function.
        std::function<void(TBrimGroup *)> walk = [&](TBrimGroup *g) {
            for (TBrimComponent *c : g->Items()) {
                if (auto *t = dynamic_cast<TBrimTextComponent *>(c)) {
                    const bool master = dynamic_cast<IBrimMasterInstance *>(g) != nullptr;
                    if (t->MultiLineText().endsWith(QLatin1String("master")))
                        InMaster = master ? t : InMaster;
                    else if (g == W->RootGroup() && t->MultiLineText().startsWith(QLatin1String("a")))
                        Plain = t;
                    else if (t->MultiLineText().startsWith(QLatin1String("say")))
                        InGroup = t;
                }
                if (auto *child = dynamic_cast<TBrimGroup *>(c))
                    walk(child);
            }
        };
        walk(W->RootGroup());
        ASSERT_TRUE(Plain && InGroup && InMaster);
    }
    // Act_Replace with the dialog worked by keys and clicks; the prompt it shows.
    QString ReplaceThroughDialog(const QString &AFind, const QString &AReplace, bool AAllPages)
    {
        QString prompt;
        // The hook fills a local by reference, so it has to run before trigger() returns. A failed
        // ASSERT in it leaves only the hook; the prompt then stays empty and the caller's
        // comparison fails as well.
        Window->OnShowReplaceDialog = [&](QDialog *ADialog) {
            auto *d = qobject_cast<TFrm_TextSearchAndReplace *>(ADialog);
            ASSERT_NE(d, nullptr);
            d->show();
            EXPECT_FALSE(d->Btn_Replace->isEnabled());
            QTest::keyClicks(d->Edt_Find, AFind);
            QTest::keyClicks(d->Edt_Replace, AFind);
            // The same text both ways replaces nothing.
            EXPECT_FALSE(d->Btn_Replace->isEnabled());
            d->Edt_Replace->clear();
            QTest::keyClicks(d->Edt_Replace, AReplace);
            if (AAllPages)
                brim::test::UserClick(d->RadioButton_AllProject, Qt::LeftButton, {}, QPoint(6, d->RadioButton_AllProject->height() / 2));
            // Checked for both scopes: when the button was not clicked, this proves that the
            // dialog does not start out on the whole project.
            EXPECT_EQ(d->RadioButton_AllProject->isChecked(), AAllPages);
            ASSERT_TRUE(d->Btn_Replace->isEnabled());
            brim::test::UserClick(d->Btn_Replace, Qt::LeftButton);
            EXPECT_FALSE(d->Btn_Replace->isEnabled());
            EXPECT_TRUE(d->Txt_ReplacePrompt->isVisible());
            prompt = d->Txt_ReplacePrompt->text();
            QTest::keyClick(d, Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
        };
        Window->Action(QStringLiteral("Act_Replace"))->trigger();
        // The hook refers to locals of this call, so it must not outlive it.
        Window->OnShowReplaceDialog = nullptr;
        return prompt;
    }

    TBrimPageWorker *W = nullptr;
    IProjectDisplay *Display = nullptr;
    TBrimPage *Home = nullptr;
    TBrimPage *Second = nullptr;
    TBrimPage *Third = nullptr;
    TBrimMasterPage *MasterNode = nullptr;
    QString MasterTextID;
    QString SecondLabelID;
    QString UntouchedID;
    QString UntouchedBefore;
    // These three are valid only while Home stays open, as loading it again builds new components.
    TBrimTextComponent *Plain = nullptr;
    TBrimTextComponent *InGroup = nullptr;
    TBrimTextComponent *InMaster = nullptr;
};

// The three places counted are Home, Second and the master; Third has no match and must stay
// unmodified. The label pointers from SetUp are read after the replacement and again after undo,
// so both have to change the open page's components in place.
TEST_F(MainWindowReplaceTest, AllPagesEachUndoneOnItsOwnPage)
{
    ASSERT_TRUE(Window->Action(QStringLiteral("Act_Replace"))->isEnabled());
    // abab: 2, say ab: 1, the master: 1 (its instance counts with it), abc: 1.
    EXPECT_EQ(ReplaceThroughDialog(QStringLiteral("ab"), QStringLiteral("x"), true),
              QStringLiteral("Made 5 replacement(s) in 3 page(s) or master(s)."));
    EXPECT_EQ(Plain->MultiLineText(), QStringLiteral("xx"));
    EXPECT_EQ(InGroup->MultiLineText(), QStringLiteral("say x"));
    EXPECT_EQ(InMaster->MultiLineText(), QStringLiteral("x master"));
    EXPECT_EQ(ReplaceStoredText(MasterNode, MasterTextID), QStringLiteral("x master"));
    EXPECT_EQ(ReplaceStoredText(Second, SecondLabelID), QStringLiteral("xc"));
    EXPECT_EQ(ReplaceNodeXml(ReplaceStoredControl(Second, UntouchedID)), UntouchedBefore);
    EXPECT_TRUE(Home->IsModified());
    EXPECT_TRUE(Second->IsModified());
    EXPECT_TRUE(MasterNode->IsModified());
    EXPECT_FALSE(Third->IsModified());

    // The open page's step brings back its texts and its master's.
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(Plain->MultiLineText(), QStringLiteral("abab"));
    EXPECT_EQ(InGroup->MultiLineText(), QStringLiteral("say ab"));
    EXPECT_EQ(InMaster->MultiLineText(), QStringLiteral("ab master"));
    EXPECT_EQ(ReplaceStoredText(MasterNode, MasterTextID), QStringLiteral("ab master"));

    // The other page's step waits on its own stack until it is shown.
    Display->OpenPage(Second);
    ASSERT_EQ(W->CurrentPage(), Second);
    auto *label = dynamic_cast<TBrimTextComponent *>(W->RootGroup()->GetComByID(SecondLabelID, true));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->MultiLineText(), QStringLiteral("xc"));
    // Second was closed during the replacement, so a step found here was put on its stack without
    // the page being shown.
    ASSERT_TRUE(W->UndoManager()->CanUndo());
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(label->MultiLineText(), QStringLiteral("abc"));
}

TEST_F(MainWindowReplaceTest, CurrentPageTakesItsMastersAndLeavesOtherPages)
{
    // Matching is case-sensitive.
    EXPECT_EQ(ReplaceThroughDialog(QStringLiteral("Ab"), QStringLiteral("x"), false),
              QStringLiteral("Cannot find the text you're searching for."));
    EXPECT_FALSE(Home->IsModified());
    // Two in "abab", one in "say ab" and one in the master make 4. The "abc" on Second would be a
    // fifth, but it is outside the scope.
    EXPECT_EQ(ReplaceThroughDialog(QStringLiteral("ab"), QStringLiteral("Q"), false),
              QStringLiteral("Made 4 replacements."));
    EXPECT_EQ(Plain->MultiLineText(), QStringLiteral("QQ"));
    EXPECT_EQ(ReplaceStoredText(MasterNode, MasterTextID), QStringLiteral("Q master"));
    EXPECT_EQ(ReplaceStoredText(Second, SecondLabelID), QStringLiteral("abc"));
    EXPECT_FALSE(Second->IsModified());
    // The replacement is one undo step.
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(Plain->MultiLineText(), QStringLiteral("abab"));
    EXPECT_EQ(InGroup->MultiLineText(), QStringLiteral("say ab"));
    EXPECT_EQ(ReplaceStoredText(MasterNode, MasterTextID), QStringLiteral("ab master"));
}

// A stored table keeps a text for each cell beside its own; the cells are read
// from theirs when the table's text does not fit them. A replacement in a page
// not shown, or in a master, changes both, and undo brings both back.
TEST_F(MainWindowReplaceTest, AStoredTableKeepsItsCellsWithItsText)
{
    Display->OpenPage(Third);
    ASSERT_EQ(W->CurrentPage(), Third);
    TBrimComponent *onPage = Window->InsertComFromLibrary(QStringLiteral("Table"), false, 20, 100);
    TBrimComponent *inMaster = Window->InsertComFromLibrary(QStringLiteral("Table"), false, 20, 400);
    ASSERT_TRUE(onPage && inMaster);
    // Both IDs are read before the second table is turned into a master and before the page is
    // left. The table keeps its ID inside the master's document, where it is looked up later.
    const QString tableID = onPage->ID();
    const QString masterTableID = inMaster->ID();
    W->ActiveGroup()->SelOneItem(inMaster);
    auto *instance = dynamic_cast<IBrimMasterInstance *>(W->Master(false, QString()));
    ASSERT_NE(instance, nullptr);
    TBrimMasterPage *master = Window->ProjectManager()->Document()->FindMasterByID(instance->GetMasterID());
    ASSERT_NE(master, nullptr);
    Display->OpenPage(Home);
    ASSERT_EQ(W->CurrentPage(), Home);

    // The table's own text and each of its cells' texts, as stored.
    auto stored = [](TBrimAbstractPage *APage, const QString &AID) {
        const pugi::xml_node c = ReplaceStoredControl(APage, AID);
        QStringList texts{URLDecode(XmlNodeText(GetChildNode(c, QStringLiteral("text"))))};
        // Without a cells element the loop has nothing to visit, and the list holds the control's
        // own text alone.
        for (pugi::xml_node cell = c.child("cells").first_child(); cell; cell = cell.next_sibling())
            texts << URLDecode(XmlNodeText(GetChildNode(cell, QStringLiteral("text"))));
        return texts;
    };
    const QStringList pageBefore = stored(Third, tableID);
    const QStringList masterBefore = stored(master, masterTableID);
    // More than two entries means the table's own text and at least two cells, so the later
    // comparisons really cover cells.
    ASSERT_GT(pageBefore.size(), 2);
    ASSERT_GT(masterBefore.size(), 2);
    ASSERT_TRUE(pageBefore.at(1).contains(QLatin1String("Column")));
    // Only the first entry, the table's own text, is counted. With three matches in each table's
    // text the prompt would say 6, however many cell copies change along with them.
    const int expected = int(pageBefore.first().count(QLatin1String("Column")) +
                             masterBefore.first().count(QLatin1String("Column")));
    ASSERT_GT(expected, 0);

    EXPECT_EQ(ReplaceThroughDialog(QStringLiteral("Column"), QStringLiteral("Kolumn"), true),
              QStringLiteral("Made %1 replacement(s) in 2 page(s) or master(s).").arg(expected));
    auto replaced = [](QStringList ATexts) {
        ATexts.replaceInStrings(QStringLiteral("Column"), QStringLiteral("Kolumn"));
        return ATexts;
    };
    EXPECT_EQ(stored(Third, tableID), replaced(pageBefore));
    EXPECT_EQ(stored(master, masterTableID), replaced(masterBefore));

    // The master's step is the open page's: its cells come back with its text.
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    // Home has no "Column" of its own and the instance sits on Third, yet the master's step is
    // undone from Home because that page was open during the replacement.
    EXPECT_EQ(stored(master, masterTableID), masterBefore);
    // The page's step waits on its own stack; undone there, the table's
    // cells follow its text into what is stored when the page is left.
    Display->OpenPage(Third);
    ASSERT_EQ(W->CurrentPage(), Third);
    auto *table = dynamic_cast<TBrimTextComponent *>(W->RootGroup()->GetComByID(tableID, true));
    ASSERT_NE(table, nullptr);
    // The helper takes a list, so the single text is wrapped in one and unwrapped again.
    EXPECT_EQ(table->MultiLineText(), replaced({pageBefore.first()}).first());
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(table->MultiLineText(), pageBefore.first());
    Display->OpenPage(Home);
    // Compares the whole list, so a cell left with the replaced word would fail here even though
    // the table's own text is back.
    EXPECT_EQ(stored(Third, tableID), pageBefore);
}

} // namespace
