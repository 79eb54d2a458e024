// The project manager: new, open, save, close and reload through the manager.
#include "ProjectManagerFixture.h"
#include "pcommon/pages/UBrimDocumentCompatibile.h"
#include "support/SmallFileSystem.h"

#include <QScopeGuard>
#include <QTest>
#include <functional>

// Runs a project manager through its file operations and checks the result from several sides: the
// return value, the document in memory, the bytes on disk and what the user was shown. Answers to
// dialogs are queued in UI before the call that asks for them, and alerts, questions and events
// are read back afterwards, so a test clears those lists just before the step it measures. Many
// tests start from SavedProject, change the document, then save, close or reload, and a second
// manager often reopens the file to show what really reached the disk. Write hooks, the current
// user and the project type are set outside the manager and outlive it, so the tests that change
// them put them back.
TEST_F(ProjectManagerTest, NewProjectSavedClosedAndReopenedKeepsTreeAndPages)
{
    // Declared outside the inner block, because the snapshot has to outlive the first manager and
    // its document.
    QStringList before;
    {
        auto m = NewManager();
        ASSERT_TRUE(m->CreateNew(nullptr, nullptr, Params(MtMobile, QSize(375, 667))));
        TBrimDocument *doc = m->Document();
        // A new project already holds a page, so constFirst has something to return; the cast to a
        // page below relies on that same node.
        TBrimAbstractNode *home = doc->MainModule()->NodeItems().constFirst();
        EXPECT_EQ(home->Title(), "Home");
        AddControl(static_cast<TBrimPage *>(home), "C-HOME-1");
        TBrimModule *folder = doc->AddModule(doc->MainModule(), "Folder A");
        TBrimPage *inner = doc->AddPage(folder, "Inner");
        AddControl(inner, "C-INNER-1");
        AddControl(inner, "C-INNER-2");
        // A page under a page: the tree compared later is Folder A, then Inner, then its child, so
        // pages must survive as parents too, not just modules.
        doc->AddPage(inner, "Child of inner");
        before = TreeOf(doc->MainModule());

        // The project has no file yet, so Save goes the way of Save As and takes this queued name;
        // the "beforesaveas" event shows that it did.
        UI->SaveNames.enqueue(Path("First.bl"));
        ASSERT_TRUE(m->Save());
        EXPECT_EQ(m->FileName(), Path("First.bl"));
        EXPECT_TRUE(Receiver.Events.contains("beforesaveas"));
        // Nothing changed since: closing asks nothing and loses nothing.
        UI->Questions.clear();
        // pcsCloseSave is reported although nothing was asked: it stands for "no change is left
        // unsaved". Answering No to the question gives pcsCloseOK alone.
        EXPECT_EQ(m->CloseProject(), (TProjectCloseStatus{pcsCloseOK, pcsCloseSave}));
        EXPECT_TRUE(UI->Questions.isEmpty());
    }
    // The first manager is gone by now, so whatever this one shows was read from the file.
    auto m = NewManager();
    ASSERT_TRUE(m->OpenProject(nullptr, nullptr, Path("First.bl"), true)) << Alerts().join('|').toStdString();
    EXPECT_EQ(TreeOf(m->Document()->MainModule()), before);
    EXPECT_EQ(m->Name(), "First");
    EXPECT_EQ(m->Document()->ProjectParam()->Params.FDefaultPageSize, QSize(375, 667));
    EXPECT_TRUE(Log->All().contains("Open project. Filename: " + Path("First.bl")));
}

TEST_F(ProjectManagerTest, SavingIntoTheCurrentFileWritesOnlyWhenChanged)
{
    auto m = SavedProject("Save.bl");
    ASSERT_TRUE(m->Document());
    // False here means that nothing was written, not that something failed; a caller can not tell
    // the two apart from the result alone.
    EXPECT_FALSE(m->Save()) << "an unchanged project with a file is not written";
    TBrimPage *page = m->Document()->AddPage(m->Document()->MainModule(), "Second");
    AddControl(page, "C-SECOND");
    EXPECT_TRUE(m->Save());
    auto again = NewManager();
    ASSERT_TRUE(again->OpenProject(nullptr, nullptr, Path("Save.bl"), false));
    // Pages are found by ID in another manager's document, so the ID must be stored in the file
    // and not made anew on reading.
    TBrimPage *reread = again->Document()->FindPageByID(page->ID());
    ASSERT_TRUE(reread);
    EXPECT_EQ(ControlIDs(reread), QStringList{"C-SECOND"});
}

TEST_F(ProjectManagerTest, FilesThatAreNoProjectAreRefusedAndLeftUntouched)
{
    const QString invalidText = QStringLiteral("This project file is damaged or is not a Brimlake project. You can "
                                               "restore an earlier version of it from the backup history.");
    // Opened on empty bytes for writing, this becomes a readable archive without a project index.
    // It shows that being a ZIP is not enough; Close in the table yields its bytes.
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    zip.Write("notes.txt", "not a project");
    // The fixed text, and under it what is wrong with the file.
    const struct
    {
        const char *name;
        // The garbage row gives its length, 12: eleven characters and the closing zero. The empty
        // row has no bytes at all, which has a message of its own.
        QByteArray bytes;
        QString reason;
    } cases[] = {{"nomain.bl", zip.Close(), "The file is not a project file: it has no \"Main.blk\"."},
                 {"garbage.bl", QByteArray("PK\x03\x04 broken", 12),
                  "The file is not a project file: it is no readable ZIP archive"},
                 {"empty.bl", {}, "The project file is empty."}};
    for (const auto &c : cases) {
        const QString path = Path(c.name);
        ASSERT_TRUE(brim::test::WriteFile(path, c.bytes));
        // Cleared in each round, so that the count of one below belongs to this file and not to
        // the rows before it.
        TRecordingFactory::Alert()->Texts.clear();
        auto m = NewManager();
        EXPECT_FALSE(m->OpenProject(nullptr, nullptr, path, true)) << c.name;
        // Must stop the test on failure, since the next line takes the first alert and an empty
        // list has none.
        ASSERT_EQ(Alerts().size(), 1) << c.name;
        const QString shown = Alerts().constFirst();
        // Compared as a beginning, not as a whole: further detail may follow the reason. The fixed
        // text and the reason are parted by a CR LF.
        EXPECT_TRUE(shown.startsWith(invalidText + QStringLiteral("\r\n") + c.reason)) << shown.toStdString();
        EXPECT_EQ(m->Document(), nullptr);
        EXPECT_EQ(m->Display(), nullptr);
        // The log repeats the message exactly as shown, line break included, and adds the path.
        EXPECT_TRUE(Log->All().contains("Open project error. msg: " + shown + " Filename: " + path)) << c.name;
        EXPECT_EQ(brim::test::ReadFile(path), c.bytes) << c.name;
    }
    // A refused file must not enter the recent projects either; checked once, after all three
    // rows.
    EXPECT_TRUE(THistoryProjectManager::Instance()->HistoryList().isEmpty());
}

// Opened for editing, a read-only project file loses its flag and saves as
// any other; Save As over another read-only file clears that file's flag
// first. Opened for reading only, the flag is not touched.
TEST_F(ProjectManagerTest, AReadOnlyFileIsOpenedAndReplacedOnceItsFlagIsCleared)
{
    { auto m = SavedProject("Locked.bl"); }
    const QString path = Path("Locked.bl");
    const QByteArray bytes = brim::test::ReadFile(path);
    // No write bit for owner, group or others.
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));
    {
        auto m = NewManager();
        // Has to come before OpenProject, because opening is the step that clears the flag when
        // the manager is there for editing.
        m->SetIsReadOnly(true);
        ASSERT_TRUE(m->OpenProject(nullptr, nullptr, path, true)) << Alerts().join('|').toStdString();
        EXPECT_TRUE(TProjectManager::IsReadOnlyFile(path)) << "opened for reading only, the flag stays";
        // The document can still be changed in memory; it is the save that is refused, and the
        // bytes prove that nothing was written.
        m->Document()->AddPage(m->Document()->MainModule(), "More");
        EXPECT_FALSE(m->Save());
        EXPECT_EQ(brim::test::ReadFile(path), bytes);
    }
    TRecordingFactory::Alert()->Texts.clear();
    auto m = NewManager();
    // The same file and the same call as above, but without SetIsReadOnly: now the flag goes, and
    // without any alert.
    ASSERT_TRUE(m->OpenProject(nullptr, nullptr, path, true)) << Alerts().join('|').toStdString();
    EXPECT_TRUE(Alerts().isEmpty()) << Alerts().join('|').toStdString();
    EXPECT_FALSE(TProjectManager::IsReadOnlyFile(path));
    EXPECT_TRUE(QFileInfo(path).permissions() & QFile::WriteOwner);
    m->Document()->AddPage(m->Document()->MainModule(), "More");
    ASSERT_TRUE(m->Save()) << Alerts().join('|').toStdString();
    EXPECT_NE(brim::test::ReadFile(path), bytes);

    const QString other = Path("Other.bl");
    // Plain text, so the format check after Save As can succeed only if the content was really
    // replaced.
    ASSERT_TRUE(brim::test::WriteFile(other, "the user's other file"));
    ASSERT_TRUE(QFile::setPermissions(other, readOnly));
    UI->SaveNames.enqueue(other);
    ASSERT_TRUE(m->SaveAs()) << Alerts().join('|').toStdString();
    EXPECT_EQ(m->FileName(), other);
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(other));
    auto reopened = NewManager();
    ASSERT_TRUE(reopened->OpenProject(nullptr, nullptr, other, false));
    QStringList titles;
    // The added page must be in the target: Save As writes the present document, not a copy of the
    // file it came from.
    for (TBrimPage *page : reopened->Document()->GetAllPages())
        titles << page->Title();
    EXPECT_TRUE(titles.contains("More")) << titles.join('|').toStdString();
}

// A file whose flag can not be cleared (on a read-only disk) is refused with
// the read-only message, without an error report, and stays as it is.
TEST_F(ProjectManagerTest, AFileThatStaysReadOnlyIsRefusedWithoutAReport)
{
    // The owner of a file can normally clear its flag, so a file system that can be switched to
    // read-only is needed to make the clearing fail.
    brim::test::TSmallFileSystem disk(4 * 1024 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    { auto m = SavedProject("Stuck.bl"); }
    const QString path = disk.FilePath("Stuck.bl");
    // Copied and given its permissions while the disk still takes writes; after SetReadOnly
    // neither would work.
    ASSERT_TRUE(QFile::copy(Path("Stuck.bl"), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray bytes = brim::test::ReadFile(path);
    ASSERT_TRUE(disk.SetReadOnly(true));
    // Declared after the disk, so it runs before the disk is destroyed, also when an assertion
    // leaves the test early.
    auto writable = qScopeGuard([&disk] { disk.SetReadOnly(false); });
    TRecordingFactory::Alert()->Texts.clear();
    UI->Reports.clear();
    auto m = NewManager();
    EXPECT_FALSE(m->OpenProject(nullptr, nullptr, path, true));
    // The whole list is compared, so a second alert beside this one would fail the test too.
    EXPECT_EQ(Alerts(), QStringList{"File cannot be opened because it is read only. Please remove the read-only "
                                    "attribute and try again."});
    EXPECT_TRUE(UI->Reports.isEmpty()) << UI->Reports.join('|').toStdString();
    EXPECT_EQ(m->Document(), nullptr);
    EXPECT_TRUE(TProjectManager::IsReadOnlyFile(path));
    EXPECT_EQ(brim::test::ReadFile(path), bytes);
}

TEST_F(ProjectManagerTest, SaveAsKeepsTheTargetUntilTheNewFileIsComplete)
{
    const QString target = Path("Other.bl");
    ASSERT_TRUE(brim::test::WriteFile(target, "the user's other file"));
    auto m = NewManager();
    ASSERT_TRUE(m->CreateNew(nullptr, nullptr, Params(MtWeb, QSize(1024, 768))));
    // Thrown from inside the write, as an I/O error would be, so the save breaks off after the
    // target was chosen and before the new file is complete.
    SetProjectFileWriteProbe([](qint64) { throw EInOutError("disk full"); });
    UI->SaveNames.enqueue(target);
    EXPECT_FALSE(m->SaveAs());
    EXPECT_EQ(brim::test::ReadFile(target), "the user's other file");
    EXPECT_TRUE(m->CanSave()) << "the nodes count as unsaved again";
    SetProjectFileWriteProbe(nullptr);
    // The failed attempt used up the first queued name, so the retry needs its own.
    UI->SaveNames.enqueue(target);
    EXPECT_TRUE(m->SaveAs());
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(target));
}

// The project takes the new file's name only when that file is written: a
// failed Save As left it, and the next save wrote it into the old file.
TEST_F(ProjectManagerTest, AFailedSaveAsKeepsTheProjectsName)
{
    const QString first = Path("First.bl");
    auto m = NewManager();
    ASSERT_TRUE(m->CreateNew(nullptr, nullptr, Params(MtWeb, QSize(1024, 768))));
    UI->SaveNames.enqueue(first);
    ASSERT_TRUE(m->SaveAs());
    // The root's title is the file name without its extension: "First.bl" gives "First". That is
    // why a failed Save As could leave a wrong title behind.
    ASSERT_EQ(m->Document()->MainModule()->Title(), QStringLiteral("First"));
    SetProjectFileWriteProbe([](qint64) { throw EInOutError("name too long"); });
    UI->SaveNames.enqueue(Path("Second.bl"));
    EXPECT_FALSE(m->SaveAs());
    SetProjectFileWriteProbe(nullptr);
    // The name lives in three places, the manager's file name, the root module and the project
    // parameters, and all three must have stayed or gone back.
    EXPECT_EQ(m->FileName(), first);
    EXPECT_EQ(m->Document()->MainModule()->Title(), QStringLiteral("First"));
    EXPECT_EQ(m->Document()->ProjectParam()->Title, QStringLiteral("First"));
    // Without a change Save would write nothing, and the index read below would still be the one
    // from before the failure.
    m->Document()->AddPage(m->Document()->MainModule(), "More");
    ASSERT_TRUE(m->Save());
    TBrimZipFile zip;
    zip.Open(brim::test::ReadFile(first), false);
    const QByteArray index = zip.Read(QStringLiteral("Main.blk"));
    // Searched with its quotes, so it must be a complete value; "Second" is searched without them,
    // so that any trace of it counts.
    EXPECT_TRUE(index.contains("\"First\"")) << index.left(400).toStdString();
    EXPECT_FALSE(index.contains("Second"));
}

TEST_F(ProjectManagerTest, SaveAsNeedsAReceiverAndAValidName)
{
    // Made directly and not through NewManager, so that no event receiver is registered until the
    // test does it.
    auto m = std::make_unique<TProjectManager>();
    m->SetIsUseBackup(false);
    ASSERT_TRUE(m->CreateNew(nullptr, nullptr, Params(MtMobile, QSize(375, 667))));
    UI->SaveNames.enqueue(Path("NoReceiver.bl"));
    // Without a receiver Save As gives up before any file is made, although a usable name was
    // queued.
    EXPECT_FALSE(m->SaveAs());
    EXPECT_FALSE(QFileInfo::exists(Path("NoReceiver.bl")));
    m->Events()->RegisterEvents(&Receiver);
    UI->SaveNames.enqueue(Path("bad|name.bl"));
    EXPECT_FALSE(m->SaveAs());
    ASSERT_EQ(Alerts().size(), 1);
    EXPECT_TRUE(Alerts().constFirst().startsWith("The name cannot contain"));
    // No name is queued any more, which the dialog reports as cancelled.
    EXPECT_FALSE(m->SaveAs()) << "a cancelled dialog saves nothing";
}

TEST_F(ProjectManagerTest, CloseProjectFollowsTheAnswer)
{
    // Yes saves and closes, No closes without saving, and Cancel gives an empty status, so the
    // project stays open.
    const struct
    {
        int answer;
        TProjectCloseStatus expected;
    } cases[] = {{BrimResultYes, {pcsCloseOK, pcsCloseSave}}, {BrimResultNo, {pcsCloseOK}}, {BrimResultCancel, {}}};
    for (const auto &c : cases) {
        auto m = SavedProject("Close.bl");
        m->Document()->AddPage(m->Document()->MainModule(), "Unsaved");
        UI->Answers.enqueue(c.answer);
        EXPECT_EQ(m->CloseProject(), c.expected) << c.answer;
        // After Yes nothing is left to save; after No and Cancel the added page still counts as
        // unsaved, as CloseProject does not drop the mark itself.
        EXPECT_EQ(m->CanSave(), c.answer != BrimResultYes);
    }
    auto m = SavedProject("Busy.bl");
    m->Document()->AddPage(m->Document()->MainModule(), "Unsaved");
    // A busy tree gives the same empty status as Cancel, so the caller keeps the project open in
    // both cases.
    m->Display()->SetProjectStatus(TProjectStatus::psMoving);
    UI->Questions.clear();
    EXPECT_TRUE(m->CloseProject().IsEmpty());
    EXPECT_TRUE(UI->Questions.isEmpty()) << "nothing is asked while the tree is busy";
}

TEST_F(ProjectManagerTest, ReloadReadsTheFileAgainAfterASafetyBackup)
{
    auto m = SavedProject("Reload.bl");
    // Taken before the reload; backup file names contain it, which tells this project's backups
    // from others in the same folder.
    const QString id = m->ID();
    m->Document()->AddPage(m->Document()->MainModule(), "Not saved");
    EXPECT_TRUE(m->ReloadProject());
    // One node is left, the page that was in the saved file.
    EXPECT_EQ(TreeOf(m->Document()->MainModule()).size(), 1) << "the unsaved page is gone from the project...";
    bool backedUp = false;
    for (const QString &f : GetFilesByExt(GetBackupDir(), BrimBackupExtension))
        backedUp |= f.contains(id);
    EXPECT_TRUE(backedUp) << "...but kept in the backup made first";
    EXPECT_TRUE(Receiver.Events.contains("beforereload"));
    EXPECT_TRUE(Receiver.Events.contains("afterreload"));

    auto fresh = NewManager();
    ASSERT_TRUE(fresh->CreateNew(nullptr, nullptr, Params(MtMobile, QSize(375, 667))));
    // True although nothing was read: having no file is not treated as an error.
    EXPECT_TRUE(fresh->ReloadProject()) << "a project without a file has nothing to reload";
}

TEST_F(ProjectManagerTest, ModifiedFlagsReachTheModuleAndTheEvent)
{
    auto m = SavedProject("Flags.bl");
    TBrimDocument *doc = m->Document();
    TBrimPage *page = static_cast<TBrimPage *>(doc->MainModule()->NodeItems().constFirst());
    // Creating and saving the project raised events of its own; they must not pass for the one
    // expected below.
    Receiver.Events.clear();
    page->SetIsModified(true);
    EXPECT_TRUE(doc->MainModule()->IsModified());
    EXPECT_TRUE(Receiver.Events.contains("modified"));

    // Clears the marks, so that the next part starts from an unchanged project. It also has to
    // return true: a marked page alone is reason enough to write.
    ASSERT_TRUE(m->Save());
    Receiver.Events.clear();
    TBrimPage *trashed = doc->AddPage(doc->MainModule(), "Trashed");
    trashed->MoveToTrash();
    // Adding and trashing the page are changes of the live project; they are saved away first, so
    // that the edit at the end concerns the trash alone.
    ASSERT_TRUE(m->Save());
    Receiver.Events.clear();
    trashed->SetIsModified(true);
    EXPECT_TRUE(doc->TrashModule()->IsModified());
    // A change inside the trash marks the trash module but is not announced as a change of the
    // project.
    EXPECT_FALSE(Receiver.Events.contains("modified")) << Receiver.Events.join(',').toStdString();
}

// The project's mark goes with its pages' marks only while nothing else
// changed: the project itself, a folder or a second page keep it.
TEST_F(ProjectManagerTest, TheProjectIsUnmarkedWhenItsPagesAreBackAsSavedAndNothingElseChanged)
{
    auto m = SavedProject("Marks.bl");
    TBrimDocument *doc = m->Document();
    TBrimAbstractNode *main = doc->MainModule();
    TBrimAbstractNode *folder = doc->AddModule(main, "Folder");
    TBrimPage *a = doc->AddPage(main, "A");
    TBrimPage *b = doc->AddPage(main, "B");
    const struct
    {
        const char *Name;
        // Runs between marking page A and taking that mark back, so each row adds one more change
        // in the meantime.
        std::function<void()> Meanwhile;
        bool StillMarked;
    } cases[] = {
        {"the page alone", [] {}, false},
        {"the page again", [&] { a->SetIsModified(true); }, false},
        {"another page", [&] { b->SetIsModified(true); }, true},
        {"a folder", [&] { folder->SetIsModified(true); }, true},
        {"the project itself", [&] { doc->SetIsModified(true); }, true},
    };
    for (const auto &c : cases) {
        // Saving writes only what changed; an unchanged project is not saved.
        if (doc->IsModified())
            ASSERT_TRUE(m->Save());
        ASSERT_FALSE(doc->IsModified());
        Receiver.Events.clear();
        // Traced for "another page": A and B are marked, A is unmarked, B still is, so module and
        // project stay marked. For "the page again" A is marked twice and unmarked once, and that
        // is enough: the mark is a flag, not a count.
        a->SetIsModified(true);
        ASSERT_TRUE(main->IsModified()) << c.Name;
        c.Meanwhile();
        a->SetIsModified(false);
        EXPECT_EQ(main->IsModified(), c.StillMarked) << c.Name;
        EXPECT_EQ(doc->IsModified(), c.StillMarked) << c.Name;
        // Expected in every row, also where the marks are gone again at the end, since marking A
        // was already a change.
        EXPECT_TRUE(Receiver.Events.contains("modified")) << c.Name;
    }
}

TEST_F(ProjectManagerTest, PagePropertiesApplyOnlyWhenTheyDiffer)
{
    auto m = SavedProject("Props.bl");
    TBrimDocument *doc = m->Document();
    // A reference into the live document, not a copy: it follows later changes of the project's
    // parameters.
    const TBrimProjectParams &params = doc->ProjectParam()->Params;
    TPageProperties same;
    same.BackgroundColor = params.FBackgroundColor;
    same.PageSize = params.FDefaultPageSize;
    same.FontSize = params.FDefaultFontSize;
    Receiver.Events.clear();
    // Every value equals the project's own, so there is no work and the result is false. The next
    // call chooses no property at all, which ends the same way.
    EXPECT_FALSE(m->Properities()->SetPagePropertites(same, true, {PageColor, PageSize}));
    EXPECT_FALSE(m->Properities()->SetPagePropertites(same, true, {}));
    EXPECT_TRUE(Receiver.Events.isEmpty()) << "nothing to apply, nothing said";

    TBrimPage *second = doc->AddPage(doc->MainModule(), "Second");
    // Differs in size and in colour, but just the size is chosen below; the colour must therefore
    // not reach the page.
    TPageProperties wide = same;
    wide.PageSize = QSize(414, 896);
    wide.BackgroundColor = 0xFF112233u;
    Receiver.Events.clear();
    EXPECT_TRUE(m->Properities()->SetPagePropertites(wide, true, {PageSize}));
    EXPECT_EQ(second->PageDocument()->PageSize(), QSize(414, 896));
    EXPECT_EQ(second->PageDocument()->DefaultPageSize(), QSize(414, 896));
    EXPECT_NE(second->PageDocument()->BackgroundColor(), 0xFF112233u) << "only the chosen properties";
    EXPECT_EQ(doc->ProjectParam()->Params.FDefaultPageSize, QSize(414, 896));
    // The first and the last event are fixed; what comes between them is not checked.
    EXPECT_EQ(Receiver.Events.mid(0, 1), QStringList{"pagechange:1"});
    EXPECT_EQ(Receiver.Events.last(), "pagechange:4");
}

// Page properties given to every page of a team project reach only the pages
// whose edit lock the user holds; the project is backed up first.
TEST_F(ProjectManagerTest, PagePropertiesForAllPagesOfATeamProjectSkipOthersLocks)
{
    // Registered before the project is created, because the new project's first page is locked for
    // the current user at that moment.
    RegisterCurrentUserProvider([] { return TBrimNodeUser{QStringLiteral("42"), QStringLiteral("me"), QString()}; });
    // Restores both settings however the test ends; left in place they would turn later tests into
    // team projects.
    auto reset = qScopeGuard([] {
        RegisterCurrentUserProvider(nullptr);
        CurrentProjectType = ptPersonalProject;
    });
    CurrentProjectType = ptTeamProject;
    TBrimProjectParams params = Params(MtMobile, QSize(375, 667));
    params.FProjectTitle = QStringLiteral("Crew");
    auto m = NewManager();
    ASSERT_TRUE(m->CreateNew(nullptr, nullptr, params));
    TBrimDocument *doc = m->Document();
    TBrimPage *mine = doc->GetAllPages().first();
    ASSERT_TRUE(mine->IsLockedEditor());
    TBrimPage *theirs = doc->AddPage(doc->MainModule(), "Theirs");
    TEnterprisePageLockInfo lock;
    lock.PageID = theirs->ID();
    // Another number than the current user's "42", so this lock belongs to someone else.
    lock.UserID = 7;
    theirs->SetLockEidtorInfo(lock);
    TBrimPage *unlocked = doc->AddPage(doc->MainModule(), "Nobody's");
    // An empty lock, held by nobody. Such a page is skipped like one locked by another user: the
    // rule is "held by me", not "free to take".
    unlocked->SetLockEidtorInfo(TEnterprisePageLockInfo());
    ASSERT_FALSE(theirs->IsLockedEditor());
    ASSERT_FALSE(unlocked->IsLockedEditor());

    TPageProperties wide;
    // Colour and font are filled with the present values, so the size is the one difference.
    wide.BackgroundColor = doc->ProjectParam()->Params.FBackgroundColor;
    wide.FontSize = doc->ProjectParam()->Params.FDefaultFontSize;
    wide.PageSize = QSize(414, 896);
    ASSERT_TRUE(m->Properities()->SetPagePropertites(wide, true, {PageSize}));
    EXPECT_EQ(mine->PageDocument()->PageSize(), QSize(414, 896));
    for (TBrimPage *page : {theirs, unlocked})
        EXPECT_EQ(page->PageDocument()->PageSize(), QSize(375, 667)) << page->Title().toStdString();
    // The project's default size changes even though two pages kept theirs; the locks protect
    // pages, not the project's parameters.
    EXPECT_EQ(doc->ProjectParam()->Params.FDefaultPageSize, QSize(414, 896));
    ASSERT_FALSE(m->BackupManager()->BackupList().isEmpty());
    EXPECT_EQ(m->BackupManager()->BackupList().first()->BackupMode(), bmAdjustment);
}

// An older file is written back in the current format while it opens, after
// its old bytes went to the backups; when that write fails the open fails
// with its own message, no project is open and the file is as it was.
TEST_F(ProjectManagerTest, AnOlderFileIsUpgradedOnOpeningOrNotOpenedAtAll)
{
    InstallDocumentUpgrade();
    // Kept from the first manager, which is gone before its file is rewritten below.
    QString id;
    {
        auto saved = SavedProject("Old.bl");
        id = saved->ID();
    }
    const QString file = Path("Old.bl");
    const QByteArray current = brim::test::ReadFile(file);
    QByteArray index = Entry(current, QStringLiteral("Main.blk"));
    // Makes sure that the replacements below find their text; otherwise the file would stay in the
    // current format and the test would prove nothing.
    ASSERT_TRUE(index.contains("<projectParam version=\"2.9\" minAllowVersion=\"2.9\""));
    ASSERT_TRUE(index.contains("<pageParam version=\"5.3\" minAllowVersion=\"5.3\""));
    index.replace("<projectParam version=\"2.9\" minAllowVersion=\"2.9\"",
                  "<projectParam version=\"2.4\" minAllowVersion=\"2.1\"");
    index.replace("<pageParam version=\"5.3\" minAllowVersion=\"5.3\"",
                  "<pageParam version=\"4.9\" minAllowVersion=\"4.1\"");
    const QByteArray old = WithEntry(current, QStringLiteral("Main.blk"), index);
    ASSERT_TRUE(brim::test::WriteFile(file, old));

    const QString name = QFileInfo(file).fileName();
    // The hook answers how much room a target has: 0 makes the first byte fail, -1 sets no limit.
    // It goes by file name, so that just the project file is hit.
    SetFileWriteTestHooks({[name](const QString &ATarget) { return QFileInfo(ATarget).fileName() == name ? 0 : -1; },
                           {}});
    auto failing = NewManager();
    EXPECT_FALSE(failing->OpenProject(nullptr, nullptr, file, true));
    SetFileWriteTestHooks({});
    // (The table's text lacks the blank that ends the quoted one.)
    ASSERT_EQ(Alerts().size(), 1);
    EXPECT_EQ(Alerts().first().trimmed(), QStringLiteral("Failed to load project. Please restart Brimlake and try again."));
    EXPECT_EQ(failing->Document(), nullptr);
    // Byte for byte the old file, so the second attempt below starts from the same state.
    EXPECT_EQ(brim::test::ReadFile(file), old);

    auto m = NewManager();
    // Set before opening, because the upgrade and the backup of the old bytes both happen inside
    // OpenProject.
    m->SetIsUseBackup(true);
    ASSERT_TRUE(m->OpenProject(nullptr, nullptr, file, true)) << Alerts().join('|').toStdString();
    // No Save was called: the current version in the file comes from opening it.
    EXPECT_TRUE(Entry(brim::test::ReadFile(file), QStringLiteral("Main.blk"))
                    .contains("<projectParam version=\"2.9\" minAllowVersion=\"2.9\""));
    QStringList modes;
    for (const QString &f : GetFilesByExt(GetBackupDir(), BrimBackupExtension)) {
        if (!f.contains(id))
            continue;
        const QByteArray backup = brim::test::ReadFile(f);
        // An index equal to the old one marks a backup taken before the upgrade; other backups of
        // this project are not counted.
        if (Entry(backup, QStringLiteral("Main.blk")) == index)
            modes << QString::fromUtf8(Entry(backup, QStringLiteral("Brim.property")));
    }
    ASSERT_EQ(modes.size(), 1) << "the old bytes are backed up once";
    EXPECT_TRUE(modes.first().contains(QStringLiteral("BackupMode=bmProjectCovert\r\n"))) << modes.first().toStdString();
}

// A project opened to start a new one loses its file name and counts as
// changed; for a team project the team workspace records its own file and
// the name is left to it.
TEST_F(ProjectManagerTest, ANewNameLeavesAPersonalProjectUnsavedAndATeamOneToTheTeam)
{
    auto m = SavedProject("Template.bl");
    ASSERT_FALSE(m->CanSave());
    QList<TProjectManager *> recorded;
    RegisterTeamFileRecorder([&recorded](TProjectManager *AManager) { recorded << AManager; });
    // Declared after the list that the recorder refers to, so the recorder is gone before the list
    // is.
    auto reset = qScopeGuard([] { RegisterTeamFileRecorder(nullptr); });

    // With true the recorder gets the manager, and the given empty name is not applied: file name
    // and unsaved state stay as they were.
    m->SetFileName(QString(), true);
    EXPECT_EQ(recorded, QList<TProjectManager *>{m.get()});
    EXPECT_EQ(m->FileName(), Path("Template.bl"));
    EXPECT_FALSE(m->CanSave());

    // With false the empty name is taken over. Without a file the project counts as unsaved, and
    // the recorder is not called again.
    m->SetFileName(QString(), false);
    EXPECT_EQ(recorded.size(), 1);
    EXPECT_TRUE(m->FileName().isEmpty());
    EXPECT_TRUE(m->CanSave());
    EXPECT_TRUE(m->CanSaveAs());
}

TEST_F(ProjectManagerTest, RemovingAPageCleansItsMasterReferencesFirst)
{
    auto m = SavedProject("Refs.bl");
    TBrimDocument *doc = m->Document();
    TBrimMasterPage *master = doc->AddMaster("Bar");
    TBrimPage *page = doc->AddPage(doc->MainModule(), "User");
    AddControl(page, "C-USE", "Master", master->ID());
    // The control was put in directly; this makes the master learn which page uses it. The
    // assertion below makes sure there is a reference to remove.
    doc->RefreshMasterReferenceInPage(page);
    ASSERT_TRUE(master->PageReferences().contains(page->ID()));
    // Copied beforehand, because the page pointer is not used after RemoveNode.
    const QString id = page->ID();
    Receiver.Events.clear();
    doc->MainModule()->RemoveNode(page, true);
    EXPECT_FALSE(master->PageReferences().contains(id));
    EXPECT_TRUE(Receiver.Events.contains(QStringLiteral("page:%1:User").arg(int(evtRemovePage))));
}

// A team project's file is named by its title: saving after the title
// changed moves the file to the name made from the new title, records that
// path in the recent projects and tells the window as a Save As does; a
// reload finds a file that is not where its name says and moves it there.
TEST_F(ProjectManagerTest, ATeamProjectsFileFollowsItsTitle)
{
    const QString folder = Path(QStringLiteral("team"));
    RegisterTeamFilePathMaker(
        [folder](const QString &ATitle, const QString &AID, const QString &ASyncID) -> QString {
            // Title "Crew", ID X and an empty third part give "Crew_X_.blt"; the underscore before
            // the extension stays when the last part is empty.
            return folder + u'/' + ATitle + u'_' + AID + u'_' + ASyncID + QStringLiteral(".blt");
        },
        [](const QString &APath) -> QString {
            // The reverse way: "Crew_X_.blt" gives "Crew", while "aside.blt" has no underscore and
            // gives an empty title.
            const QStringList parts = QFileInfo(APath).fileName().split(u'_');
            return parts.size() > 1 ? parts.constFirst() : QString();
        });
    RegisterCurrentUserProvider([] { return TBrimNodeUser{QStringLiteral("42"), QStringLiteral("me"), QString()}; });
    auto reset = qScopeGuard([] {
        RegisterTeamFilePathMaker({}, {});
        RegisterCurrentUserProvider(nullptr);
        CurrentProjectType = ptPersonalProject;
    });
    CurrentProjectType = ptTeamProject;
    TBrimProjectParams params = Params(MtWeb, QSize(1024, 768));
    params.FProjectTitle = QStringLiteral("Crew");
    auto m = NewManager();
    ASSERT_TRUE(m->CreateNew(nullptr, nullptr, params));
    // No name is queued: a team project gets its path from the registered function, not from a
    // dialog.
    ASSERT_TRUE(m->Save()) << Alerts().join('|').toStdString();
    const QString first = folder + QStringLiteral("/Crew_") + m->ID() + QStringLiteral("_.blt");
    ASSERT_EQ(m->FileName(), first);

    // As the tree renames the project's root.
    m->Document()->MainModule()->SetTitle(QStringLiteral("Renamed"));
    // Root and parameters both carry the title and are changed together, as a rename in the tree
    // does.
    m->Document()->ProjectParam()->Title = QStringLiteral("Renamed");
    Receiver.Events.clear();
    ASSERT_TRUE(m->Save()) << Alerts().join('|').toStdString();
    const QString moved = folder + QStringLiteral("/Renamed_") + m->ID() + QStringLiteral("_.blt");
    EXPECT_EQ(m->FileName(), moved);
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(moved));
    // The file was moved, not copied: nothing may remain under the former name.
    EXPECT_FALSE(QFileInfo::exists(first));
    // The newest entry comes first; value(0) gives an empty string if the list is empty, so the
    // check fails without crashing.
    EXPECT_EQ(THistoryProjectManager::Instance()->HistoryList().value(0), moved);
    EXPECT_TRUE(Receiver.Events.contains(QStringLiteral("aftersaveas")));
    EXPECT_FALSE(m->CanSave());
    // Unchanged, the next save writes nothing and moves nothing.
    EXPECT_FALSE(m->Save());
    EXPECT_EQ(m->FileName(), moved);
    // Another copy already has the new title's name: it is not written over.
    const QString taken = folder + QStringLiteral("/Taken_") + m->ID() + QStringLiteral("_.blt");
    ASSERT_TRUE(brim::test::WriteFile(taken, "another copy"));
    m->Document()->MainModule()->SetTitle(QStringLiteral("Taken"));
    m->Document()->ProjectParam()->Title = QStringLiteral("Taken");
    // The save itself still succeeds: the project is written to its present file, and just the
    // move is left out.
    ASSERT_TRUE(m->Save()) << Alerts().join('|').toStdString();
    EXPECT_EQ(m->FileName(), moved);
    EXPECT_EQ(brim::test::ReadFile(taken), "another copy");
    ASSERT_TRUE(QFile::remove(taken));
    // Back to the title that fits the present file, so that the last part starts with name and
    // path in agreement.
    m->Document()->MainModule()->SetTitle(QStringLiteral("Renamed"));
    m->Document()->ProjectParam()->Title = QStringLiteral("Renamed");
    ASSERT_TRUE(m->Save());
    ASSERT_EQ(m->FileName(), moved);

    // Moved aside by another program: the reload takes it back to its name.
    const QString aside = folder + QStringLiteral("/aside.blt");
    ASSERT_TRUE(QFile::rename(moved, aside));
    // Tells the manager where the file lies now; its name no longer agrees with the title, which
    // is what the reload has to mend.
    m->SetTeamFileName(aside);
    ASSERT_TRUE(m->ReloadProject()) << Alerts().join('|').toStdString();
    EXPECT_EQ(m->FileName(), moved);
    EXPECT_TRUE(QFileInfo::exists(moved));
    EXPECT_FALSE(QFileInfo::exists(aside));
    ASSERT_NE(m->Document(), nullptr);
    // The title comes from the file's content, so the odd name "aside" did not become the
    // project's title.
    EXPECT_EQ(m->Document()->ProjectParam()->Title, QStringLiteral("Renamed"));
}
