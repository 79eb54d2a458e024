// Page fragments (".bx") and the template package.
#include "ProjectManagerFixture.h"

namespace {

// SetSelectedNodes is reached through the concrete display type, so the display is cast down to
// it. The cast gives null for any other display, and the tests use the result unchecked.
TBasicProjectDisplay *Tree(TProjectManager &m) { return dynamic_cast<TBasicProjectDisplay *>(m.Display()); }

// Parses the "Main.blk" index of a container and counts what an XPath matches. The number of
// slashes matters: "/project/pages/page" counts only direct children, while "/project/pages//page"
// also counts pages nested at any depth.
int CountElements(const QByteArray &AIndex, const char *AXPath)
{
    pugi::xml_document doc;
    LoadEntryXml(doc, AIndex, "Main.blk");
    return int(doc.select_nodes(AXPath).size());
}

} // namespace

class ProjectFragmentTest : public ProjectManagerTest
{
protected:
    // Two pages that use one master, and a third page of their own.
    std::unique_ptr<TProjectManager> ProjectWithMaster(TBrimPlatform APlatform, QSize ASize,
                                                       TBrimScreenOrientation AOrientation = MoPortrait)
    {
        // Failures in here are recorded with EXPECT, so the function still hands back a manager. A
        // test may then fail again further on; the first message is the one to read.
        auto m = NewManager();
        EXPECT_TRUE(m->CreateNew(nullptr, nullptr, Params(APlatform, ASize, AOrientation)));
        TBrimDocument *doc = m->Document();
        MasterPage = doc->AddMaster("Header");
        AddControl(MasterPage, "C-MASTER");
        // CreateNew has already put one page under the main module, the one later tests know as
        // "Home". PageA is that page, so the cast relies on the first node being a page and not a
        // folder.
        PageA = static_cast<TBrimPage *>(doc->MainModule()->NodeItems().constFirst());
        PageB = doc->AddPage(doc->MainModule(), "Second");
        // Both controls carry the same master ID, which is what makes the two pages share one
        // master.
        AddControl(PageA, "C-A", "Master", MasterPage->ID());
        AddControl(PageB, "C-B", "Master", MasterPage->ID());
        // AddControl only appends XML, so the references are refreshed for each page once its
        // control is in place and before the project is saved.
        doc->RefreshMasterReferenceInPage(PageA);
        doc->RefreshMasterReferenceInPage(PageB);
        // The save dialog takes this queued name; with an empty queue it would count as cancelled
        // and Save would have no file. The platform number keeps projects of different platforms
        // apart in the one temporary folder.
        UI->SaveNames.enqueue(Path(QStringLiteral("Source%1.bl").arg(int(APlatform))));
        EXPECT_TRUE(m->Save());
        return m;
    }

    // These three point into the document of the manager that ProjectWithMaster returned last.
    // They are valid only while that manager lives, and a second call overwrites them.
    TBrimMasterPage *MasterPage = nullptr;
    TBrimPage *PageA = nullptr;
    TBrimPage *PageB = nullptr;
};

namespace {

TEST_F(ProjectFragmentTest, TwoPagesSharingAMasterHoldItOnce)
{
    auto m = ProjectWithMaster(MtMobile, QSize(375, 667));
    Tree(*m)->SetSelectedNodes({PageA, PageB});
    // Path only joins names and does not create the "out" folder, so the export itself has to make
    // it before the file can be read back.
    const QString file = Path("out/two.bx");
    m->Fragment()->ExportFragmentThrowError(file);
    EXPECT_EQ(m->WorkerStatus(), TWorkerStatus::psNormal);
    const QByteArray bytes = brim::test::ReadFile(file);
    ASSERT_TRUE(TProjectManager::ValidateFileFormat(bytes));
    const QByteArray index = Entry(bytes, "Main.blk");
    EXPECT_EQ(CountElements(index, "/project/masters/master"), 1);
    EXPECT_EQ(CountElements(index, "/project/pages//page"), 2);
    // The master is looked up by its old ID because the pages refer to it by that ID. The pages
    // themselves get new ones, which the next check shows by finding no page under PageA's ID.
    EXPECT_EQ(CountElements(index, ("//master[@ID='" + MasterPage->ID() + "']").toUtf8().constData()), 1)
        << "the master keeps its ID";
    EXPECT_EQ(CountElements(index, ("/project/pages//page[@ID='" + PageA->ID() + "']").toUtf8().constData()), 0)
        << "the pages are copies with new IDs";
    // The index could name the master once while the archive still held it twice, so the entries
    // under "Master/" are counted as well.
    int masterEntries = 0;
    for (const QString &name : EntryNames(bytes))
        masterEntries += name.startsWith("Master/") ? 1 : 0;
    EXPECT_EQ(masterEntries, 1);
}

TEST_F(ProjectFragmentTest, ExportingTheRootExportsEveryTopLevelNode)
{
    auto m = ProjectWithMaster(MtWeb, QSize(1024, 768));
    TBrimModule *folder = m->Document()->AddModule(m->Document()->MainModule(), "Folder");
    m->Document()->AddPage(folder, "In folder");
    Tree(*m)->SetSelectedNodes({m->Document()->MainModule()});
    m->Fragment()->ExportFragmentThrowError(Path("root.bx"));
    const QByteArray index = Entry(brim::test::ReadFile(Path("root.bx")), "Main.blk");
    // A folder is written as a "page" element too. The three direct children are the first page,
    // "Second" and "Folder"; the page inside the folder makes four when all depths are counted.
    EXPECT_EQ(CountElements(index, "/project/pages/page"), 3);
    EXPECT_EQ(CountElements(index, "/project/pages//page"), 4);

    // With nothing selected the export must throw, leave no file behind and put the worker status
    // back to normal, or the manager would stay busy after a failed export.
    Tree(*m)->SetSelectedNodes({});
    EXPECT_THROW(m->Fragment()->ExportFragmentThrowError(Path("none.bx")), EBrimError);
    EXPECT_FALSE(QFileInfo::exists(Path("none.bx")));
    EXPECT_EQ(m->WorkerStatus(), TWorkerStatus::psNormal);
}

TEST_F(ProjectFragmentTest, ImportChecksThePlatform)
{
    QString webFragment;
    {
        // The web project lives only in this block. Just the fragment's path outlives it, so PageA
        // must not be used after the closing brace.
        auto web = ProjectWithMaster(MtWeb, QSize(1024, 768));
        Tree(*web)->SetSelectedNodes({PageA});
        webFragment = Path("web.bx");
        web->Fragment()->ExportFragmentThrowError(webFragment);
    }
    auto mobile = SavedProject("Mobile.bl", MtMobile, QSize(375, 667));
    TBrimAbstractNode *home = mobile->Document()->MainModule()->NodeItems().constFirst();
    Tree(*mobile)->SetSelectedNodes({home});
    // The tree is noted before the import, titles and control IDs included, so that a refused
    // import can be shown to have changed nothing.
    const QStringList before = TreeOf(mobile->Document()->MainModule());
    // The one Yes answers the question about where to import. The platform mismatch is then
    // reported as an alert, not asked, so no second answer is queued.
    UI->Answers.enqueue(BrimResultYes);
    mobile->Fragment()->ImportFragment(webFragment);
    ASSERT_EQ(Alerts().size(), 1);
    EXPECT_EQ(Alerts().constFirst(), "Cannot import this page, because you are trying to import a \"Web\" page which "
                                     "is not compatible with the current project.");
    EXPECT_EQ(TreeOf(mobile->Document()->MainModule()), before);
    EXPECT_EQ(mobile->WorkerStatus(), TWorkerStatus::psNormal);
    EXPECT_TRUE(UI->Questions.constFirst().contains("\"Home\""));
}

TEST_F(ProjectFragmentTest, MobileAndPadPagesTravelAndTakeTheProjectsSize)
{
    QString padFragment;
    {
        // Pad and mobile differ in platform yet may exchange pages, unlike web and mobile in the
        // test above. Only the page size leads to a further question.
        auto pad = ProjectWithMaster(MtPad, QSize(768, 1024));
        Tree(*pad)->SetSelectedNodes({PageA, PageB});
        padFragment = Path("pad.bx");
        pad->Fragment()->ExportFragmentThrowError(padFragment);
    }
    // A landscape mobile project of default size (667, 375).
    auto m = NewManager();
    ASSERT_TRUE(m->CreateNew(nullptr, nullptr, Params(MtMobile, QSize(667, 375), MoLandscape)));
    UI->SaveNames.enqueue(Path("Land.bl"));
    ASSERT_TRUE(m->Save());
    TBrimAbstractNode *home = m->Document()->MainModule()->NodeItems().constFirst();
    Tree(*m)->SetSelectedNodes({home});

    UI->Answers.enqueue(BrimResultYes); // import here
    UI->Answers.enqueue(BrimResultNo);  // not of the same size: stop
    m->Fragment()->ImportFragment(padFragment);
    // The No comes after the import was already agreed to, so this shows that stopping at the
    // second question adds no page at all.
    EXPECT_TRUE(home->NodeItems().isEmpty());
    EXPECT_EQ(m->WorkerStatus(), TWorkerStatus::psNormal);

    // The first attempt used up both of its answers and nothing is remembered from it, so the
    // whole dialogue is scripted again.
    UI->Answers.enqueue(BrimResultYes);
    UI->Answers.enqueue(BrimResultYes);
    m->Fragment()->ImportFragment(padFragment);
    ASSERT_EQ(home->NodeItems().size(), 2) << Alerts().join('|').toStdString();
    TBrimPage *imported = static_cast<TBrimPage *>(home->NodeItems().constFirst());
    // A portrait page in a landscape project takes the project's height as its width.
    EXPECT_EQ(imported->PageDocument()->PageSize().width(), 375);
    // The default size is the landscape project's own, 667 by 375, and not the 768 by 1024 of the
    // pad project. The page's width above is 375, the project's height.
    EXPECT_EQ(imported->PageDocument()->DefaultPageSize(), QSize(667, 375));
    EXPECT_EQ(m->Document()->MasterModule()->AllNodeItems().size(), 1) << "the master came along once";
    EXPECT_EQ(ControlIDs(imported).size(), 1);
    EXPECT_TRUE(m->Save());
}

TEST_F(ProjectFragmentTest, AProjectFileImportsLikeAFragment)
{
    auto source = ProjectWithMaster(MtMobile, QSize(375, 667));
    // The name is copied out first, as the next line destroys the manager that holds it.
    const QString sourceFile = source->FileName();
    source.reset();
    auto m = SavedProject("Target.bl", MtMobile, QSize(375, 667));
    TBrimModule *folder = m->Document()->AddModule(m->Document()->MainModule(), "Imports");
    Tree(*m)->SetSelectedNodes({folder});
    UI->Answers.enqueue(BrimResultYes);
    m->Fragment()->ImportFragment(sourceFile);
    // The two pages of the source land inside the selected folder, not beside it. The question
    // checked below names that folder as the target.
    EXPECT_EQ(folder->NodeItems().size(), 2);
    EXPECT_TRUE(UI->Questions.constFirst().contains("selected folder \"Imports\""));
}

TEST_F(ProjectFragmentTest, TheTemplatePackageListsEveryPage)
{
    auto m = ProjectWithMaster(MtMobile, QSize(375, 667));
    // The child makes the tree two levels deep, which the order check below needs. It is saved
    // before packaging because "data.bl" is compared with the file on disk.
    TBrimPage *child = m->Document()->AddPage(PageA, "Child");
    ASSERT_TRUE(m->Save());
    const QString path = m->Fragment()->BuildTemplatePackage();
    const QByteArray zip = brim::test::ReadFile(path);
    const QStringList names = EntryNames(zip);
    for (TBrimPage *p : {PageA, PageB, child}) {
        EXPECT_TRUE(names.contains("pages/" + p->ID() + ".bx"));
        EXPECT_TRUE(names.contains("pages/" + p->ID() + ".png"));
    }
    EXPECT_TRUE(names.contains("data.bl"));
    // Nothing lies in the recycle bin here, so the packaged project must equal the saved file byte
    // for byte.
    EXPECT_EQ(Entry(zip, "data.bl"), brim::test::ReadFile(m->FileName()));
    pugi::xml_document list;
    LoadEntryXml(list, Entry(zip, "pages/pages.xml"), "pages.xml");
    QStringList order;
    for (pugi::xml_node item : list.child("pages").children("pageitem"))
        order << QString::fromUtf8(item.attribute("title").value());
    EXPECT_EQ(order, (QStringList{"Child", "Home", "Second"})) << "child pages come before their parent";
    // The first item is "Child", since a page's children are listed ahead of it; its file name
    // must therefore be built from the child's ID.
    pugi::xml_node first = list.child("pages").child("pageitem");
    EXPECT_EQ(QString::fromUtf8(first.attribute("filename").value()), child->ID() + ".bx");
    EXPECT_EQ(QString::fromUtf8(first.attribute("islandscape").value()), "False");
    // BuildTemplatePackage picks the path itself, so the test deletes the file instead of leaving
    // it to the temporary folder.
    QFile::remove(path);
}

// The package's "data.bl" is the saved project with its recycle bin emptied:
// a page the user deleted is not uploaded with the template.
TEST_F(ProjectFragmentTest, TheTemplatePackageLeavesTheRecycleBinBehind)
{
    auto m = ProjectWithMaster(MtMobile, QSize(375, 667));
    TBrimPage *gone = m->Document()->AddPage(m->Document()->MainModule(), "Deleted draft");
    gone->MoveToTrash();
    ASSERT_TRUE(m->Save());
    // Makes sure the saved project really has something in its bin and that saving did not empty
    // it. Otherwise the checks on the package would pass without proving anything.
    ASSERT_FALSE(m->Document()->TrashModule()->AllNodeItems().isEmpty());
    const QString path = m->Fragment()->BuildTemplatePackage();
    const QByteArray data = Entry(brim::test::ReadFile(path), "data.bl");
    QFile::remove(path);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    TBrimDocument uploaded;
    uploaded.Open(buffer, omRead, QString());
    EXPECT_TRUE(uploaded.TrashModule()->AllNodeItems().isEmpty());
    QStringList titles;
    for (TBrimPage *page : uploaded.GetAllPages())
        titles << page->Title();
    EXPECT_EQ(titles, (QStringList{"Home", "Second"}));
    // An empty bin in the tree is not enough: the deleted page's data could still sit in the
    // archive as an entry that nothing refers to, so its ID must not appear in any entry name.
    for (const QString &name : EntryNames(data))
        EXPECT_FALSE(name.contains(gone->ID())) << name.toStdString();
}

} // namespace
