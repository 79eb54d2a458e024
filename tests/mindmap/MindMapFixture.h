/*
 * Gives the mind map tests a small project saved on disk and a map opened over it. SetUp builds
 * and saves the project, and a test then calls Open, which creates the presenter inside Host and
 * sends its error texts to Errors and its closing calls to Closed. The helpers that reach the
 * diagram, such as Worker, Node and MapLines, work only after Open. MapLines and ProjectLines
 * write the map and the project in the same indented form, so a test can compare what is shown
 * with what was stored.
 */
#pragma once
// The mind map over a small saved project: Home, A (A1, A2), F folder (P1
// with two controls), B hidden, and the page T in the trash. The map is shown
// in a host widget as the main window shows it.
#include "pages/ProjectManagerFixture.h"

#include "mindmap/PresenterMindMap.h"
#include "mindmap/UMindMapContent.h"
#include "mindmap/UMindMapTrashContent.h"
#include "mindmap/ViewMindMap.h"
#include "options/UBrimLakeOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QLayout>
#include <QWidget>

class MindMapProjectTest : public ProjectManagerTest
{
public:
    void SetUp() override
    {
        ProjectManagerTest::SetUp();
        // The options outlive a single test and closing a map stores its theme there, so they are
        // put back to their defaults first.
        GetAppOption()->MindMap = TMindMapData();
        Manager = SavedProject(QStringLiteral("map.bl"));
        TBrimDocument *doc = Manager->Document();
        TBrimMainModule *root = doc->MainModule();
        for (TBrimAbstractNode *n : root->NodeItems())
            n->SetTitle(QStringLiteral("Home"));
        TBrimPage *a = doc->AddPage(root, QStringLiteral("A"));
        doc->AddPage(a, QStringLiteral("A1"));
        doc->AddPage(a, QStringLiteral("A2"));
        TBrimModule *f = doc->AddModule(root, QStringLiteral("F"));
        TBrimPage *p1 = doc->AddPage(f, QStringLiteral("P1"));
        AddControl(p1, QStringLiteral("c-one"));
        AddControl(p1, QStringLiteral("c-two"));
        TBrimPage *b = doc->AddPage(root, QStringLiteral("B"));
        b->SetIsShowNode(false);
        // T is made as an ordinary page and then moved, so it is in the trash when the project is
        // saved and does not show in the main tree.
        doc->AddPage(root, QStringLiteral("T"))->MoveToTrash();
        ASSERT_TRUE(Manager->Save());
        // Tests read IsModified to see whether the map touched the project, so building it must
        // leave no trace in the flag.
        doc->SetIsModified(false);
        Host = std::make_unique<QWidget>();
        Host->resize(1000, 640);
        Errors.clear();
    }
    void TearDown() override
    {
        // The view lives in Host and the presenter holds a pointer to the manager, so the
        // presenter goes first and the manager last.
        Presenter.reset();
        Host.reset();
        Manager.reset();
        ProjectManagerTest::TearDown();
    }

    void Open()
    {
        Presenter = std::make_unique<TMindMapPresenter>();
        Presenter->CreateView(Host.get());
        // The sink is set before LoadProject so that an error while loading is recorded too.
        Presenter->Frame()->ErrorSink = [this](const QString &AText) { Errors << AText; };
        Presenter->LoadProject(Manager.get());
        Presenter->FOnClose = [this](bool AApplied) { Closed << (AApplied ? "applied" : "unchanged"); };
        Presenter->FOnDbClick = [this](bool AApplied, const QString &AID) {
            Closed << (AApplied ? "applied:" : "unchanged:") + AID;
        };
        Host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.get()));
        // A map opened into a shown host gets its size from the pending layout.
        Presenter->Frame()->layout()->activate();
        QTest::qWait(0);
        Worker()->setFocus();
    }

    TDiagramWorker *Worker() const { return Presenter->MindMapContent(); }
    QWidget *Viewport() const { return Worker()->viewport(); }

    // Gives null when no node has the title. With equal titles the first one EnumItems reaches
    // wins, which matters once copies have been pasted.
    TNode *Node(const QString &ATitle) const
    {
        TNode *found = nullptr;
        TDiagramWorker::EnumItems(Worker()->RootNode(), [&](TNode *n) {
            if (!found && n->Title() == ATitle)
                found = n;
        });
        return found;
    }

    // The map below the root as indented titles.
    QStringList MapLines() const
    {
        QStringList lines;
        // A std::function is needed because the lambda calls itself through its own captured name.
        std::function<void(TNode *, int)> walk = [&](TNode *n, int depth) {
            for (TNode *c : n->FItems) {
                lines << QString(depth * 2, ' ') + c->Title();
                walk(c, depth + 1);
            }
        };
        walk(Worker()->RootNode(), 0);
        return lines;
    }

    // The project tree below the main folder as indented titles.
    static QStringList ProjectLines(TBrimAbstractNode *ANode, int ADepth = 0)
    {
        QStringList lines;
        // Each level adds two spaces, so A1 under A comes out as "  A1".
        for (TBrimAbstractNode *c : ANode->AllNodeItems()) {
            lines << QString(ADepth * 2, ' ') + c->Title();
            lines << ProjectLines(c, ADepth + 1);
        }
        return lines;
    }

    // The point is in viewport pixels and holds until the next layout, scroll or zoom, so take it
    // just before it is used.
    QPoint CentreOf(TNode *ANode) const { return Worker()->mapFromScene(ANode->Bounds().center()); }

    void Select(const QString &ATitle)
    {
        TNode *n = Node(ATitle);
        ASSERT_NE(n, nullptr) << ATitle.toStdString();
        Worker()->SetSel(n);
    }

    std::unique_ptr<TProjectManager> Manager;
    std::unique_ptr<QWidget> Host;
    std::unique_ptr<TMindMapPresenter> Presenter;
    QStringList Errors;
    // Closing adds "applied" or "unchanged"; a double click adds the same word, a colon and the
    // page ID. Loops that open the map again must clear the list themselves.
    QStringList Closed;
};
