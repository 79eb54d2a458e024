// Saving never loses work: a full disk keeps the last good file and the
// unsaved state, a file changed by another writer is not overwritten without
// a question, a killed save leaves nothing behind for long, and Save As
// starts beside the project.
#include "ProjectManagerFixture.h"

#include "support/SmallFileSystem.h"

#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const KDiskFull = "File cannot be saved because there is not enough disk space.";

QStringList PageTitles(TBrimDocument *ADoc)
{
    QStringList titles;
    for (TBrimPage *page : ADoc->GetAllPages())
        titles << page->Title();
    return titles;
}

// The file as another program leaves it: its index edited by AEdit, the
// whole file replaced at once.
void ReplaceIndexElsewhere(const QString &APath, const std::function<void(QByteArray &)> &AEdit)
{
    TBrimZipFile zip;
    zip.Open(brim::test::ReadFile(APath), true);
    QByteArray index = zip.Read(QStringLiteral("Main.blk"));
    AEdit(index);
    zip.Write(QStringLiteral("Main.blk"), index);
    const QString temp = APath + QStringLiteral(".elsewhere");
    ASSERT_TRUE(brim::test::WriteFile(temp, zip.Close()));
    ASSERT_TRUE(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(APath).constData()) == 0);
}

QStringList StoredPageTitles(const QString &AFile)
{
    QBuffer bytes;
    bytes.setData(brim::test::ReadFile(AFile));
    bytes.open(QIODevice::ReadOnly);
    TBrimDocument doc;
    doc.Open(bytes, omRead, QString());
    return PageTitles(&doc);
}

} // namespace

// Every size at which the disk may run full while a project file is
// written: the old file stays whole and the message says why in plain words.
TEST_F(ProjectFileTest, WritingAProjectOnAFullDiskAtEverySizeKeepsTheOldFile)
{
    brim::test::EnsureInterfaceTexts();
    const QString path = FTemp.filePath(QStringLiteral("full.bl"));
    auto doc = NewWebDocument();
    doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    const QByteArray old = WriteFull(*doc);
    WriteProjectFile(path, old);
    doc->AddPage(doc->MainModule(), QStringLiteral("B"));
    const QByteArray fresh = WriteFull(*doc);
    qint64 room = 0;
    SetFileWriteTestHooks({[&room](const QString &) { return room; }, {}});
    for (room = 0; room < fresh.size(); ++room) {
        try {
            WriteProjectFile(path, fresh);
            ADD_FAILURE() << "written with room for " << room << " bytes";
        } catch (const ETalvikError &e) {
            ASSERT_EQ(e.Message(), QLatin1String(KDiskFull)) << room;
        }
        ASSERT_EQ(brim::test::ReadFile(path), old) << room;
    }
    WriteProjectFile(path, fresh);
    SetFileWriteTestHooks({});
    EXPECT_EQ(brim::test::ReadFile(path), fresh);
    EXPECT_EQ(QDir(FTemp.path()).entryList(QDir::Files), QStringList{QStringLiteral("full.bl")});
}

// The project manager on a full disk: the save fails with the reason, the
// file is the last good one, and the project stays marked changed (also when
// only the project's own settings changed), so the next save, once there is
// room again, writes it.
TEST_F(ProjectManagerTest, AFullDiskKeepsTheLastGoodFileAndTheProjectChanged)
{
    auto m = SavedProject(QStringLiteral("Full.bl"), MtWeb, QSize(1024, 768));
    const QString path = Path(QStringLiteral("Full.bl"));
    const QByteArray saved = brim::test::ReadFile(path);
    ASSERT_FALSE(m->CanSave());
    struct TChange
    {
        const char *Name;
        std::function<void(TBrimDocument *)> Make;
    };
    const TChange changes[] = {
        {"a new page", [](TBrimDocument *doc) { doc->AddPage(doc->MainModule(), QStringLiteral("More")); }},
        {"the project's settings only",
         [](TBrimDocument *doc) {
             doc->ProjectParam()->Params.FIsShowIndexTitle = true;
             doc->SetIsModified(true);
         }},
    };
    qint64 room = 0;
    SetFileWriteTestHooks({[&room](const QString &AFile) { return AFile.endsWith("Full.bl") ? room : -1; }, {}});
    for (const TChange &change : changes) {
        SCOPED_TRACE(change.Name);
        change.Make(m->Document());
        ASSERT_TRUE(m->CanSave());
        const QByteArray before = brim::test::ReadFile(path);
        // Up to one byte short of the new file (the memory copy holds it once a save was tried).
        qint64 size = 1;
        for (room = 0; room < size; room += room < 256 ? 37 : 401) {
            TRecordingFactory::Alert()->Texts.clear();
            Receiver.Events.clear();
            EXPECT_FALSE(m->Save()) << room;
            EXPECT_EQ(brim::test::ReadFile(path), before) << room;
            EXPECT_EQ(Alerts(), QStringList{QLatin1String(KDiskFull)}) << room;
            EXPECT_TRUE(m->CanSave()) << room << ": the change is still unsaved";
            EXPECT_TRUE(Receiver.Events.contains(QStringLiteral("modified"))) << room << ": the window hears it";
            size = m->MemoryCopy().size();
        }
        ASSERT_GT(size, 1000);
        room = -1;
        ASSERT_TRUE(m->Save()) << Alerts().join('\n').toStdString();
        EXPECT_FALSE(m->CanSave());
    }
    SetFileWriteTestHooks({});
    auto reopened = NewManager();
    ASSERT_TRUE(reopened->OpenProject(nullptr, nullptr, path, false));
    EXPECT_TRUE(PageTitles(reopened->Document()).contains(QStringLiteral("More")));
    EXPECT_TRUE(reopened->Document()->ProjectParam()->Params.FIsShowIndexTitle);
    EXPECT_NE(brim::test::ReadFile(path), saved);
}

// The same on a real small file system with no space left.
TEST_F(ProjectManagerTest, ASmallFullFileSystemKeepsTheProject)
{
    brim::test::TSmallFileSystem disk(8 * 1024 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    auto m = NewManager();
    ASSERT_TRUE(m->CreateNew(nullptr, nullptr, Params(MtWeb, QSize(1024, 768))));
    const QString path = disk.FilePath(QStringLiteral("Gallery.bl"));
    UI->SaveNames.enqueue(path);
    ASSERT_TRUE(m->Save());
    const QByteArray saved = brim::test::ReadFile(path);
    ASSERT_LT(saved.size(), 16 * 1024) << "a small project, below the size of a write buffer";
    disk.Fill();
    m->Document()->AddPage(m->Document()->MainModule(), QStringLiteral("More"));
    EXPECT_FALSE(m->Save());
    EXPECT_EQ(brim::test::ReadFile(path), saved);
    EXPECT_EQ(Alerts(), QStringList{QLatin1String(KDiskFull)});
    EXPECT_TRUE(m->CanSave());
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(path));
    disk.FreeSpace();
    ASSERT_TRUE(m->Save());
    EXPECT_FALSE(m->CanSave());
    auto reopened = NewManager();
    ASSERT_TRUE(reopened->OpenProject(nullptr, nullptr, path, false));
    EXPECT_TRUE(PageTitles(reopened->Document()).contains(QStringLiteral("More")));
}

// The project file replaced between saves by a second writer (another
// session of the same project): the save asks, and each answer keeps both
// versions reachable.
TEST_F(ProjectManagerTest, AFileChangedByAnotherWriterIsNotOverwrittenSilently)
{
    struct TCase
    {
        const char *Name;
        TFileChangedAnswer Answer;
        bool Saved;
        QStringList OnDisk;   // the file's pages afterwards
        QStringList InWindow; // the open project's pages afterwards
    };
    const QString home = TProjectManager::GetDefaultHomePageName();
    const TCase cases[] = {
        {"cancel", fcaCancel, false, {home, "Theirs"}, {home, "Mine"}},
        {"overwrite", fcaOverwrite, true, {home, "Mine"}, {home, "Mine"}},
        {"save as", fcaSaveAs, true, {home, "Theirs"}, {home, "Mine"}},
        {"reload", fcaReload, false, {home, "Theirs"}, {home, "Theirs"}},
    };
    int round = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QStringLiteral("Shared%1.bl").arg(++round);
        auto mine = SavedProject(name, MtWeb, QSize(1024, 768));
        const QString path = Path(name);
        {
            auto theirs = NewManager();
            ASSERT_TRUE(theirs->OpenProject(nullptr, nullptr, path, false));
            theirs->Document()->AddPage(theirs->Document()->MainModule(), QStringLiteral("Theirs"));
            ASSERT_TRUE(theirs->Save());
        }
        ASSERT_TRUE(mine->IsFileChangedOnDisk());
        mine->Document()->AddPage(mine->Document()->MainModule(), QStringLiteral("Mine"));
        UI->Questions.clear();
        UI->FileChangedAnswers.enqueue(c.Answer);
        const QString other = Path(QStringLiteral("Mine%1.bl").arg(round));
        if (c.Answer == fcaSaveAs)
            UI->SaveNames.enqueue(other);
        EXPECT_EQ(mine->Save(), c.Saved);
        ASSERT_EQ(UI->Questions.size(), 1);
        EXPECT_TRUE(UI->Questions.constFirst().contains(QStringLiteral("\"%1\" was changed by another program").arg(name)))
            << UI->Questions.constFirst().toStdString();
        auto onDisk = NewManager();
        ASSERT_TRUE(onDisk->OpenProject(nullptr, nullptr, path, false));
        EXPECT_EQ(PageTitles(onDisk->Document()), c.OnDisk);
        EXPECT_EQ(PageTitles(mine->Document()), c.InWindow);
        if (c.Answer == fcaSaveAs) {
            EXPECT_EQ(mine->FileName(), other);
            EXPECT_FALSE(mine->CanSave());
        }
        if (c.Answer == fcaReload) {
            EXPECT_FALSE(mine->CanSave());
            EXPECT_FALSE(mine->IsFileChangedOnDisk());
        }
        if (c.Answer == fcaCancel) {
            EXPECT_TRUE(mine->CanSave()) << "nothing saved, the change waits";
            EXPECT_TRUE(mine->IsFileChangedOnDisk());
        }
    }
}

// A file only touched, or written back with the very bytes this session
// wrote, is no other version: the save goes on without a question.
TEST_F(ProjectManagerTest, AFileTouchedButUnchangedIsSavedWithoutAQuestion)
{
    auto m = SavedProject(QStringLiteral("Touched.bl"), MtWeb, QSize(1024, 768));
    const QString path = Path(QStringLiteral("Touched.bl"));
    const QByteArray bytes = brim::test::ReadFile(path);
    QFile::remove(path);
    ASSERT_TRUE(brim::test::WriteFile(path, bytes));
    EXPECT_FALSE(m->IsFileChangedOnDisk());
    m->Document()->AddPage(m->Document()->MainModule(), QStringLiteral("More"));
    UI->Questions.clear();
    EXPECT_TRUE(m->Save());
    EXPECT_TRUE(UI->Questions.isEmpty()) << UI->Questions.join('\n').toStdString();
    // After its own save the file is this session's again.
    EXPECT_FALSE(m->IsFileChangedOnDisk());
}

// A save killed between naming its temporary file and the rename leaves the
// temporary beside the project; the next open or save of it removes it.
TEST_F(ProjectManagerTest, LeftoversOfAKilledSaveAreRemovedByTheNextOpenOrSave)
{
    auto m = SavedProject(QStringLiteral("Killed.bl"), MtWeb, QSize(1024, 768));
    const QString path = Path(QStringLiteral("Killed.bl"));
    const QByteArray saved = brim::test::ReadFile(path);
    auto leaveOne = [&] {
        const pid_t child = fork();
        if (child == 0) {
            SetFileWriteTestHooks({{}, [](const QString &) { _exit(7); }});
            try {
                WriteProjectFile(path, saved);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 7;
    };
    auto leftovers = [&] {
        return QDir(FTemp.path()).entryList({QStringLiteral("Killed.bl.*")}, QDir::Files | QDir::Hidden);
    };
    ASSERT_TRUE(leaveOne());
    ASSERT_EQ(leftovers().size(), 1);
    EXPECT_EQ(brim::test::ReadFile(path), saved);
    m->Document()->AddPage(m->Document()->MainModule(), QStringLiteral("More"));
    ASSERT_TRUE(m->Save());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();

    ASSERT_TRUE(leaveOne());
    ASSERT_EQ(leftovers().size(), 1);
    m.reset();
    auto reopened = NewManager();
    ASSERT_TRUE(reopened->OpenProject(nullptr, nullptr, path, false));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

// The project file deleted from outside: saving asks for a name beside
// where the file was, not in the process's working folder.
TEST_F(ProjectManagerTest, SaveAsAfterTheFileWasDeletedStartsInTheProjectsFolder)
{
    const QString folder = Path(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto m = NewManager();
    ASSERT_TRUE(m->CreateNew(nullptr, nullptr, Params(MtWeb, QSize(1024, 768))));
    UI->SaveNames.enqueue(folder + QStringLiteral("/Plan.bl"));
    ASSERT_TRUE(m->Save());
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Plan.bl")));
    m->Document()->AddPage(m->Document()->MainModule(), QStringLiteral("More"));
    UI->ProposedNames.clear();
    EXPECT_FALSE(m->Save()) << "the dialog was cancelled";
    ASSERT_EQ(UI->ProposedNames.size(), 1);
    EXPECT_EQ(UI->ProposedNames.constFirst(), folder + QStringLiteral("/Plan.bl"));
    EXPECT_TRUE(m->CanSave());
}

// Reload chosen for a file that another program changed into one this build
// can not open: no file changes, the user is told why, the window keeps its
// version (still unsaved, also in the backups) and the other version stays
// on disk; the next save asks again.
TEST_F(ProjectManagerTest, AReloadOfAFileThatCannotBeOpenedChangesNoFileAndKeepsBothVersions)
{
    const QString home = TProjectManager::GetDefaultHomePageName();
    struct TCase
    {
        const char *Name;
        std::function<void(QByteArray &)> Edit;
        QString Reason; // the start of the reason under the fixed text
    };
    const TCase cases[] = {
        {"a newer format",
         [](QByteArray &AIndex) {
             AIndex.replace("<projectParam version=\"2.9\" minAllowVersion=\"2.9\"",
                            "<projectParam version=\"9.0\" minAllowVersion=\"9.0\"");
             AIndex.replace("name=\"Home\"", "name=\"Theirs\"");
         },
         QStringLiteral("This file is made by a higher version of Brimlake. Please upgrade your copy of Brimlake and "
                        "re-open it.")},
        {"a damaged index", [](QByteArray &AIndex) { AIndex.truncate(AIndex.size() / 2); }, QString()},
    };
    int round = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QStringLiteral("Changed%1.bl").arg(++round);
        auto mine = SavedProject(name, MtWeb, QSize(1024, 768));
        const QString path = Path(name);
        ReplaceIndexElsewhere(path, c.Edit);
        const QByteArray theirs = brim::test::ReadFile(path);
        mine->Document()->AddPage(mine->Document()->MainModule(), QStringLiteral("Mine"));
        TRecordingFactory::Alert()->Texts.clear();
        UI->Questions.clear();
        UI->FileChangedAnswers.enqueue(fcaReload);
        EXPECT_FALSE(mine->Save());
        ASSERT_EQ(UI->Questions.size(), 1);
        EXPECT_EQ(brim::test::ReadFile(path), theirs) << "the other version is not written over";
        ASSERT_EQ(Alerts().size(), 1) << Alerts().join('|').toStdString();
        const QString shown = Alerts().constFirst();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Reload project exception occurred!\r\n") + c.Reason))
            << shown.toStdString();
        EXPECT_GT(shown.size(), QStringLiteral("Reload project exception occurred!\r\n").size());
        ASSERT_NE(mine->Document(), nullptr) << "the window keeps its project";
        EXPECT_EQ(PageTitles(mine->Document()), (QStringList{home, QStringLiteral("Mine")}));
        EXPECT_TRUE(mine->CanSave()) << "the change is still unsaved";
        EXPECT_EQ(mine->FileName(), path);
        TBackupEntry *backup =
            mine->BackupManager()->BackupList().isEmpty() ? nullptr : mine->BackupManager()->BackupList().constFirst();
        ASSERT_NE(backup, nullptr);
        EXPECT_EQ(backup->BackupMode(), bmSynchronize);
        EXPECT_EQ(StoredPageTitles(backup->BackupFilename()), (QStringList{home, QStringLiteral("Mine")}));
        // The file is still another version: the next save asks again.
        UI->Questions.clear();
        EXPECT_FALSE(mine->Save());
        EXPECT_EQ(UI->Questions.size(), 1);
        EXPECT_EQ(brim::test::ReadFile(path), theirs);
    }
}

// After a save that failed (a full disk), a file that only got other
// permissions, was touched or was copied back with the same bytes is still
// this session's: the next save asks nothing. Other bytes still ask.
TEST_F(ProjectManagerTest, AfterAFailedSaveOnlyOtherBytesCountAsAnotherVersion)
{
    struct TCase
    {
        const char *Name;
        std::function<void(const QString &)> Change;
        bool Asks;
    };
    const TCase cases[] = {
        {"other permissions",
         [](const QString &APath) {
             ASSERT_TRUE(QFile::setPermissions(APath, QFile::permissions(APath) ^ QFile::ReadOther));
         },
         false},
        {"touched",
         [](const QString &APath) {
             QFile file(APath);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
         },
         false},
        {"copied back",
         [](const QString &APath) {
             const QByteArray bytes = brim::test::ReadFile(APath);
             ASSERT_TRUE(QFile::remove(APath));
             ASSERT_TRUE(brim::test::WriteFile(APath, bytes));
         },
         false},
        {"other bytes",
         [](const QString &APath) {
             ReplaceIndexElsewhere(APath, [](QByteArray &AIndex) { AIndex.replace("name=\"Home\"", "name=\"Theirs\""); });
         },
         true},
    };
    int round = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QStringLiteral("Full%1.bl").arg(++round);
        auto m = SavedProject(name, MtWeb, QSize(1024, 768));
        const QString path = Path(name);
        m->Document()->AddPage(m->Document()->MainModule(), QStringLiteral("More"));
        SetFileWriteTestHooks({[name](const QString &AFile) { return AFile.endsWith(name) ? 0 : -1; }, {}});
        EXPECT_FALSE(m->Save());
        SetFileWriteTestHooks({});
        c.Change(path);
        UI->Questions.clear();
        EXPECT_EQ(m->Save(), !c.Asks);
        EXPECT_EQ(UI->Questions.size(), c.Asks ? 1 : 0) << UI->Questions.join('|').toStdString();
        EXPECT_EQ(m->CanSave(), c.Asks);
    }
}

// Save As chosen at the question about a file changed elsewhere proposes a
// free name beside that file, never the file that holds the other version.
TEST_F(ProjectManagerTest, SaveAsFromTheChangedFileQuestionProposesAFreeNameBesideIt)
{
    auto mine = SavedProject(QStringLiteral("Shared.bl"), MtWeb, QSize(1024, 768));
    const QString path = Path(QStringLiteral("Shared.bl"));
    ASSERT_TRUE(brim::test::WriteFile(Path(QStringLiteral("Shared(1).bl")), "taken"));
    ReplaceIndexElsewhere(path, [](QByteArray &AIndex) { AIndex.replace("name=\"Home\"", "name=\"Theirs\""); });
    const QByteArray theirs = brim::test::ReadFile(path);
    mine->Document()->AddPage(mine->Document()->MainModule(), QStringLiteral("Mine"));
    UI->ProposedNames.clear();
    UI->FileChangedAnswers.enqueue(fcaSaveAs);
    UI->SaveNames.enqueue(Path(QStringLiteral("Shared(2).bl")));
    EXPECT_TRUE(mine->Save());
    EXPECT_EQ(UI->ProposedNames, QStringList{Path(QStringLiteral("Shared(2).bl"))});
    EXPECT_EQ(brim::test::ReadFile(path), theirs);
    EXPECT_EQ(mine->FileName(), Path(QStringLiteral("Shared(2).bl")));
    EXPECT_TRUE(Log->All().contains(QStringLiteral("project SaveAs. Filename: ") + path)) << "the file it was saved from";
    // A Save As the user asks for proposes the project's own name as before.
    mine->Document()->AddPage(mine->Document()->MainModule(), QStringLiteral("Later"));
    UI->ProposedNames.clear();
    EXPECT_FALSE(mine->SaveAs()) << "the dialog was cancelled";
    EXPECT_EQ(UI->ProposedNames, QStringList{Path(QStringLiteral("Shared(2).bl"))});
}

// What reaches the disk is read back: a save whose file does not read as a
// project is written again in full; a Save As whose file does not read as
// one fails, and the project stays with its own file.
TEST_F(ProjectManagerTest, AWrittenFileThatIsNoProjectIsWrittenAgainOrRefused)
{
    auto m = SavedProject(QStringLiteral("Check.bl"), MtWeb, QSize(1024, 768));
    const QString path = Path(QStringLiteral("Check.bl"));
    int spoil = 1; // how many of the next writes reach the disk damaged
    int writes = 0;
    SetFileWriteTestHooks({{}, [&](const QString &ATemp) {
                               ++writes;
                               if (spoil > 0) {
                                   --spoil;
                                   QFile::resize(ATemp, 10);
                               }
                           }});
    m->Document()->AddPage(m->Document()->MainModule(), QStringLiteral("More"));
    EXPECT_TRUE(m->Save()) << Alerts().join('|').toStdString();
    EXPECT_EQ(writes, 2) << "written again in full";
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(path));
    EXPECT_TRUE(StoredPageTitles(path).contains(QStringLiteral("More")));
    EXPECT_FALSE(m->CanSave());

    spoil = 100;
    m->Document()->AddPage(m->Document()->MainModule(), QStringLiteral("Later"));
    UI->SaveNames.enqueue(Path(QStringLiteral("Other.bl")));
    EXPECT_FALSE(m->SaveAs());
    SetFileWriteTestHooks({});
    EXPECT_EQ(m->FileName(), path);
    EXPECT_EQ(m->Document()->MainModule()->Title(), QStringLiteral("Check"));
    EXPECT_TRUE(m->CanSave()) << "nothing was saved";
    ASSERT_TRUE(m->Save()) << Alerts().join('|').toStdString();
    EXPECT_TRUE(StoredPageTitles(path).contains(QStringLiteral("Later")));
}
