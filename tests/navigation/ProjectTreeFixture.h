/*
 * Builds a saved project with a small known page tree and shows it in the editor's project tree,
 * as the base for tests of that tree. SetUp registers the tree factory, creates the project, adds
 * the nodes to the document and reloads the tree from it. The helpers address nodes by title and
 * turn the tree or the document index into indented lines that a test can compare. SavedIndex
 * takes the index through a file and a second manager, so it shows what was really stored.
 */
#pragma once
// The editor tree on a small project: Home, A (A1, A2), F folder (P1), B.
#include "pages/ProjectManagerFixture.h"

#include "navigation/UBrimProjectTree.h"
#include "pcommon/pages/UBrimPageDocument.h"

class ProjectTreeTest : public ProjectManagerTest
{
public:
    void SetUp() override
    {
        ProjectManagerTest::SetUp();
        // Must come before the project is made: the manager's display is created by this factory,
        // and Tree() casts it to the project tree.
        RegisterProjectDisplayFactory(std::make_shared<TBrimProjectTreeFactory>());
        Manager = SavedProject(QStringLiteral("tree.bx"));
        TBrimDocument *doc = Manager->Document();
        TBrimMainModule *root = doc->MainModule();
        // Home, A (A1, A2), F folder (P1), B
        for (TBrimAbstractNode *n : root->NodeItems())
            n->SetTitle(QStringLiteral("Home"));
        TBrimPage *a = doc->AddPage(root, QStringLiteral("A"));
        doc->AddPage(a, QStringLiteral("A1"));
        doc->AddPage(a, QStringLiteral("A2"));
        TBrimModule *f = doc->AddModule(root, QStringLiteral("F"));
        doc->AddPage(f, QStringLiteral("P1"));
        doc->AddPage(root, QStringLiteral("B"));
        // The pages went into the document directly, so the tree is loaded again to show them.
        Tree()->LoadProject(false);
        UI->Answers.clear();
    }
    void TearDown() override
    {
        // The manager goes first, while the factory and the base fixture it was built on still
        // stand.
        Manager.reset();
        RegisterProjectDisplayFactory(nullptr);
        ProjectManagerTest::TearDown();
    }

    void Answer(int AValue) { UI->Answers.enqueue(AValue); }
    TBrimProjectTree *Tree() const { return dynamic_cast<TBrimProjectTree *>(Manager->Display()); }

    // The first match wins, so titles used in a test should be unique in the tree.
    TBrimTreeViewItem *Item(const QString &title) const
    {
        for (TBrimTreeViewItem *item : Tree()->AllItems())
            if (item->DataSource()->Title() == title)
                return item;
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }

    void Select(const QStringList &titles) const
    {
        TBrimTreeItems items;
        for (const QString &t : titles)
            items << Item(t);
        Tree()->SelectItems(items);
        // The first title becomes the clicked item, so the order of the titles matters to commands
        // that start from it.
        Tree()->SetCurrentClickItem(items.first());
    }

    // The tree below the root as indented titles.
    QStringList TreeLines() const
    {
        QStringList lines;
        // Top nodes are on level 2 and get no indent; A1 on level 3 gets two spaces.
        for (TBrimTreeViewItem *item : Tree()->AllItems())
            if (item != Tree()->RootItem())
                lines << QString((item->Level() - 2) * 2, ' ') + item->DataSource()->Title();
        return lines;
    }

    // Walks depth first, a parent before its children: "A", "  A1", "  A2".
    static QStringList IndexLines(TBrimAbstractNode *node, int depth = 0)
    {
        QStringList lines;
        for (TBrimAbstractNode *child : node->AllNodeItems()) {
            lines << QString(depth * 2, ' ') + child->Title();
            lines << IndexLines(child, depth + 1);
        }
        return lines;
    }

    // Saves, opens the file in a second manager and answers its index.
    QStringList SavedIndex()
    {
        EXPECT_TRUE(Manager->Save()) << UI->Messages.join('\n').toStdString() << Alerts().join('\n').toStdString()
                                     << Log->All().toStdString();
        // The open file is in use; its copy is opened as a user would.
        QFile::remove(Path("copy.bx"));
        EXPECT_TRUE(QFile::copy(Manager->FileName(), Path("copy.bx"))) << Manager->FileName().toStdString();
        auto other = NewManager();
        if (!other->OpenProject(nullptr, nullptr, Path("copy.bx"), false)) {
            ADD_FAILURE() << UI->Messages.join('\n').toStdString() << Alerts().join('\n').toStdString();
            return {};
        }
        return IndexLines(other->Document()->MainModule());
    }

    std::unique_ptr<TProjectManager> Manager;
};

// Answers null when no title fits and, unlike Item, reports no failure, so a test can also check
// that a node is absent.
inline TBrimAbstractNode *TrashNode(TBrimDocument *doc, const QString &title)
{
    for (TBrimAbstractNode *n : doc->TrashModule()->AllNodeItems())
        if (n->Title() == title)
            return n;
    return nullptr;
}
