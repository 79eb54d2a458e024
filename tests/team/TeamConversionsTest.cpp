// Conversions between personal and team project files: the upgrade of the
// open project into a team project (its prompts, its edge cases and a failed
// save), and the personal copy of a team project container.
#include "dialogs/UDialogForm.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentTeamData.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "resources/UGlobalTypes.h"
#include "support/TestSupport.h"
#include "team/UEnterpriseFileManager.h"
#include "team/sync/UProjectEnterpriseHelper.h"

#include <QDir>
#include <QFile>
#include <QQueue>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Answers the file name prompts of the project manager from a queue and collects its messages, so
// that no dialog opens during a test.
class TConversionsScriptedUI : public TProjectSilentUserInterface
{
public:
    QQueue<QString> SaveNames;
    QStringList Messages;
    QString AskSaveFileName(const QList<TFileDialogFilter> &, const QString &, const QString &) override
    {
        // An empty queue gives an empty name, as if the user had closed the save dialog. A test
        // that expects a save has to queue a name first.
        return SaveNames.isEmpty() ? QString() : SaveNames.dequeue();
    }
    void Ok(const QString &AText, const QString &) override { Messages << AText; }
};

// Lets every save under a new name happen.
class TConversionsEvents : public IProjectEvents
{
public:
    void DoProjectPageChangeEvent(TBrimAbstractPage *, TPageChangeMode) override {}
    bool DoProjectBeforeSaveAs(const QString &) override { return true; }
    void DoProjectAfterSaveAs(const QString &) override {}
    void DoProjectMasterMouseEvent(void *, TMasterMouseEvent) override {}
    void DoProjectCreateMasterEvent(TBrimMasterPage *) override {}
    void DoProjectPageEvent(TBrimAbstractNode *, TBrimPageEvent) override {}
    void DoProjectSaveEvent(TProjectSaveEvent, TProjectSaveStorageType) override {}
    void DoProjectBuildPageThumbEvent() override {}
    void DoProjectModifiedChangeEvent() override {}
    void DoProjectCloseEvent() override {}
    void DoProjectReloadEvent(TProjectReloadEvent) override {}
    void DoProjectClearCurrentPageEvent() override {}
    void DoProjectCreateImagePageEvent(TBrimAbstractPage *, const QString &) override {}
    void DoPageSelectedChange(const QList<TBrimAbstractNode *> &) override {}
};

// What the upgrade showed, in order.
struct TConversionsRecord
{
    QStringList Shown;
    // What the upgrade question returns. The default lets the upgrade go on.
    int Answer = mrYes;
    // UntickAsk and UntickTell stand for the user taking off the tick that keeps a prompt coming
    // back.
    bool UntickAsk = false;
    bool UntickTell = false;
};

// Unpacks the main index of a project container and gives an attribute of its root element.
// pugixml returns an empty value for a missing attribute or root, so the result is then an empty
// string and not an error.
QString ConversionsIndexAttr(const QByteArray &AContainer, const char *AAttr)
{
    TBrimZipFile zip;
    zip.Open(AContainer, false);
    pugi::xml_document index;
    const QByteArray bytes = zip.Read(BrimMainIndexEntry);
    index.load_buffer(bytes.constData(), size_t(bytes.size()));
    return QString::fromUtf8(index.document_element().attribute(AAttr).value());
}

// Tells a team project file from a personal one by the "enterprise" child of the index root. An
// index that can't be parsed has no such child and gives false.
bool ConversionsHasTeamElement(const QByteArray &AContainer)
{
    TBrimZipFile zip;
    zip.Open(AContainer, false);
    pugi::xml_document index;
    const QByteArray bytes = zip.Read(BrimMainIndexEntry);
    index.load_buffer(bytes.constData(), size_t(bytes.size()));
    return bool(index.document_element().child("enterprise"));
}

// Prepares a process in which a personal project can be upgraded without any dialog.
// MakeSavedProject creates and saves the project, the test then converts it through
// TProjectHelper, and the replaced prompts write what the user would have seen to Record, in
// order. Factory, user interface, path maker, prompts and project type are process-wide, so
// TearDown puts each of them back.
class TeamConversionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Temp.isValid());
        // An instance made by an earlier test would keep its old factory, so it is released before
        // the default factory is registered.
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        CurrentProjectType = ptPersonalProject;
        UI = std::make_shared<TConversionsScriptedUI>();
        RegisterProjectUserInterface(UI);
        TProjectHelper::RegisterTeamFilePaths();
        User.SetID(QStringLiteral("42"));
        TProjectHelper::UserForTests = &User;
        // Empties the folder of the team files, since the tests count what an upgrade leaves
        // there.
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
        // A copy, taken before the reference below changes the shared prompts in place.
        Saved = TeamConversionPrompts();
        TTeamConversionPrompts &p = TeamConversionPrompts();
        p.AskUpgrade = [this](const QString &AText, bool &AAgain) {
            // Keeps the first line of the question; the rest of the text is not part of the
            // checks.
            Record.Shown << QStringLiteral("ask:") + AText.section(u'\n', 0, 0);
            // AAgain is handed in ticked or not and read back by the caller. It is left alone
            // unless the test wants the tick gone.
            if (Record.UntickAsk)
                AAgain = false;
            return Record.Answer;
        };
        p.TellUpgraded = [this](const QString &AText, bool &AAgain, const QString &ALink, const QString &) {
            // Text and link text go into one entry, separated by a bar, so a single comparison
            // covers both.
            Record.Shown << QStringLiteral("tell:") + AText + u'|' + ALink;
            if (Record.UntickTell)
                AAgain = false;
        };
        p.Toast = [this](const QString &AText) { Record.Shown << QStringLiteral("toast:") + AText; };
        // Tests switch these options off and the option object is shared, so each test starts with
        // both on.
        GetAppOption()->IsPromptUpdateToTeamFile = true;
        GetAppOption()->IsPromptUpdateToTeamFileSucceed = true;
    }
    void TearDown() override
    {
        // The replaced prompts hold a pointer to this fixture and must be gone before it is
        // destroyed.
        TeamConversionPrompts() = Saved;
        TProjectHelper::UserForTests = nullptr;
        RegisterTeamFilePathMaker(nullptr);
        RegisterProjectUserInterface(nullptr);
        // Events is declared last and so destroyed before Project. Resetting here ends the project
        // while the handlers registered with it still exist.
        Project.reset();
        CurrentProjectType = ptPersonalProject;
        TProjectManagerFactory::ReleaseInstance();
    }

    // A personal project with two pages and a master, saved as Path(name).
    void MakeSavedProject(const QString &AName)
    {
        // Replaces the project of an earlier round, which allows calls in a loop.
        Project = std::make_unique<TProjectManager>();
        Project->Events()->RegisterEvents(&Events);
        Project->SetIsUseBackup(false);
        TBrimProjectParams params;
        params.BrimPlatform = MtMobile;
        params.FDefaultPageSize = QSize(375, 667);
        params.FBackgroundColor = 0xFFFFFFFFu;
        // A fatal failure in a helper leaves the helper but not the test that called it.
        ASSERT_TRUE(Project->CreateNew(nullptr, nullptr, params));
        TBrimDocument *doc = Project->Document();
        doc->AddPage(doc->MainModule(), QStringLiteral("Second"));
        doc->AddMaster(QStringLiteral("Header"));
        // The new project has no file name yet, so Save asks for one and takes this entry. Without
        // it the prompt would count as cancelled.
        UI->SaveNames.enqueue(Path(AName));
        ASSERT_TRUE(Project->Save());
        ASSERT_EQ(Project->FileName(), Path(AName));
    }
    QString Path(const QString &AName) const { return Temp.filePath(AName); }
    // Gives bare file names without the folder.
    QStringList TeamFiles() const
    {
        return QDir(TEnterpriseFileManager::I().GetFileFolder()).entryList(QDir::Files);
    }

    QTemporaryDir Temp;
    std::shared_ptr<TConversionsScriptedUI> UI;
    std::unique_ptr<TProjectManager> Project;
    TUserInfo User;
    TConversionsRecord Record;
    TTeamConversionPrompts Saved;
    TConversionsEvents Events;
};

TEST_F(TeamConversionsTest, AnUpgradedProjectIsANewTeamProjectAuthoredByTheMember)
{
    MakeSavedProject(QStringLiteral("Plan.bl"));
    // The bytes are kept to prove later that the upgrade writes a new file and leaves this one
    // untouched.
    const QByteArray personalBefore = ReadProjectFile(Path(QStringLiteral("Plan.bl")));
    const QString oldID = Project->ID();
    // Switched off by the options while the call itself allows prompts, so the silence checked
    // below comes from the options alone.
    GetAppOption()->IsPromptUpdateToTeamFile = false;
    GetAppOption()->IsPromptUpdateToTeamFileSucceed = false;

    TProjectHelper(Project.get()).EnterpriseUpdateToTeamFile(true);

    EXPECT_TRUE(Record.Shown.isEmpty()) << "both prompts off: no message";
    EXPECT_EQ(CurrentProjectType, ptTeamProject);
    ASSERT_TRUE(Project->IsTeamProject());
    EXPECT_NE(Project->ID(), oldID);
    EXPECT_TRUE(TEnterpriseFileManager::IsValidGuid(Project->ID()));
    // The project has moved to its new file in the team folder and no longer points at Plan.bl.
    EXPECT_TRUE(Project->FileName().startsWith(TEnterpriseFileManager::I().GetFileFolder())) << Project->FileName().toStdString();
    EXPECT_TRUE(Project->FileName().endsWith(QStringLiteral(".blt")));
    EXPECT_EQ(TeamFiles().size(), 1);
    EXPECT_EQ(ReadProjectFile(Path(QStringLiteral("Plan.bl"))), personalBefore) << "the personal file stays";

    // The reloaded document: nothing synchronised, every node the member's and changed.
    const TBrimEnterpriseParam *team = Project->Document()->EnterpriseParams();
    // An empty sync ID and version 0 mean that the service does not know the project yet. The
    // author is user 42 from SetUp.
    EXPECT_TRUE(team->SyncID.isEmpty());
    EXPECT_EQ(team->SyncVersion, 0);
    EXPECT_EQ(team->Author, 42);
    EXPECT_TRUE(team->IsModified);
    int nodes = 0;
    // Pages and masters hang under two separate roots. The casts give both the common base type
    // that the braced list needs.
    for (TBrimAbstractNode *root : {static_cast<TBrimAbstractNode *>(Project->Document()->MainModule()),
                                    static_cast<TBrimAbstractNode *>(Project->Document()->MasterModule())})
        for (TBrimAbstractNode *node : root->GetAllNodes(false, TNodeDataTypes{ndtPageData, ndtModuleData, ndtMasterPageData})) {
            SCOPED_TRACE(node->Title().toStdString());
            // Counted so that an empty walk can't pass unnoticed.
            ++nodes;
            EXPECT_EQ(node->Author(), 42);
            EXPECT_EQ(node->LastEditor(), 42);
            EXPECT_EQ(node->SyncVersion(), 0);
            EXPECT_FALSE(node->IsDeleted());
            EXPECT_TRUE(node->IsDataModified());
        }
    // The page that CreateNew makes, "Second", and the master "Header".
    EXPECT_EQ(nodes, 3) << "two pages and a master";
    // Read back from disk, because the checks above looked at the project in memory.
    const QByteArray teamFile = ReadProjectFile(Project->FileName());
    EXPECT_TRUE(ConversionsHasTeamElement(teamFile));
    EXPECT_EQ(ConversionsIndexAttr(teamFile, "ID"), Project->ID());
}

// A file opened to start a new team project (a template) is recorded as a
// team file of its own without a word; the file it came from stays as it was.
TEST_F(TeamConversionsTest, AProjectOpenedForANewTeamProjectGetsItsOwnTeamFile)
{
    MakeSavedProject(QStringLiteral("Template.bl"));
    const QString source = Path(QStringLiteral("Template.bl"));
    const QByteArray before = ReadProjectFile(source);
    const QString oldID = Project->ID();

    // An empty name together with true turns the open project into a team project with its own ID
    // and file. Both prompt options are still on here, so the silence belongs to this path.
    Project->SetFileName(QString(), true);

    EXPECT_TRUE(Record.Shown.isEmpty()) << Record.Shown.join(u'|').toStdString();
    EXPECT_EQ(CurrentProjectType, ptTeamProject);
    ASSERT_TRUE(Project->IsTeamProject());
    EXPECT_NE(Project->ID(), oldID);
    EXPECT_TRUE(Project->FileName().startsWith(TEnterpriseFileManager::I().GetFileFolder()))
        << Project->FileName().toStdString();
    EXPECT_EQ(TeamFiles().size(), 1);
    EXPECT_TRUE(ConversionsHasTeamElement(ReadProjectFile(Project->FileName())));
    EXPECT_EQ(ReadProjectFile(source), before) << "the file it was opened from is not written";
    // Nothing is left to save, as the team file has just been written.
    EXPECT_FALSE(Project->CanSave());
}

TEST_F(TeamConversionsTest, ATitleWithCharactersATypedNameMayNotHoldIsUpgradedToo)
{
    MakeSavedProject(QStringLiteral("Plan.bl"));
    // A file named elsewhere: its name is the title of a personal project.
    const QString odd = Path(QStringLiteral("Plan: v2?.bl"));
    Project->SaveProjectToFile(odd, sstNormal);
    ASSERT_EQ(Project->Name(), QStringLiteral("Plan: v2?"));
    GetAppOption()->IsPromptUpdateToTeamFile = false;
    GetAppOption()->IsPromptUpdateToTeamFileSucceed = false;
    TProjectHelper(Project.get()).EnterpriseUpdateToTeamFile(true);
    EXPECT_TRUE(Project->IsTeamProject());
    ASSERT_EQ(TeamFiles().size(), 1);
    // The team file's name is the title, an underscore and a further part. The characters of the
    // title stay as they are.
    EXPECT_TRUE(TeamFiles().first().startsWith(QStringLiteral("Plan: v2?_"))) << TeamFiles().first().toStdString();
    // The part after the underscore does not show up in the project's name.
    EXPECT_EQ(Project->Name(), QStringLiteral("Plan: v2?"));
}

TEST_F(TeamConversionsTest, ThePromptsOfTheUpgrade)
{
    // Alert is the argument of the upgrade; AskOn and TellOn are the two options. The columns from
    // Upgraded on hold the expected outcome.
    struct Case
    {
        const char *Name;
        bool Alert;
        bool AskOn;
        bool TellOn;
        int Answer;
        bool UntickAsk;
        bool UntickTell;
        bool Upgraded;
        int Shown; // messages shown
        bool AskOnAfter;
        bool TellOnAfter;
    };
    // "asked, no" shows one message and makes no file. "both ticks taken off" shows two and leaves
    // both options off. In the last two rows the answer is No, yet the upgrade goes on, because
    // the question is not put. In the last one Alert is false, which silences both prompts
    // although both options are on.
    const Case cases[] = {
        {"asked, yes, confirmed", true, true, true, mrYes, false, false, true, 2, true, true},
        {"asked, no", true, true, true, mrNo, false, false, false, 1, true, true},
        {"asked, closed", true, true, true, mrCancel, false, false, false, 1, true, true},
        {"both ticks taken off", true, true, true, mrYes, true, true, true, 2, false, false},
        {"no question, confirmed", true, false, true, mrNo, false, false, true, 1, false, true},
        {"without prompts", false, true, true, mrNo, false, false, true, 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
        // A round that upgraded leaves the team type behind, so it is reset before the next
        // personal project is created.
        CurrentProjectType = ptPersonalProject;
        // The first five letters make the file name. The first three cases all give "asked.bl", so
        // the later ones save over the earlier file.
        MakeSavedProject(QStringLiteral("%1.bl").arg(QString::fromLatin1(c.Name).left(5)));
        // Drops the messages of the previous round and of the saving above.
        Record = TConversionsRecord{};
        Record.Answer = c.Answer;
        Record.UntickAsk = c.UntickAsk;
        Record.UntickTell = c.UntickTell;
        GetAppOption()->IsPromptUpdateToTeamFile = c.AskOn;
        GetAppOption()->IsPromptUpdateToTeamFileSucceed = c.TellOn;
        TProjectHelper(Project.get()).EnterpriseUpdateToTeamFile(c.Alert);
        EXPECT_EQ(Project->IsTeamProject(), c.Upgraded);
        EXPECT_EQ(TeamFiles().size(), c.Upgraded ? 1 : 0);
        EXPECT_EQ(Record.Shown.size(), c.Shown) << Record.Shown.join(u'\n').toStdString();
        // Taking off the tick has to reach the stored option, so that the next upgrade does not
        // prompt.
        EXPECT_EQ(GetAppOption()->IsPromptUpdateToTeamFile, c.AskOnAfter);
        EXPECT_EQ(GetAppOption()->IsPromptUpdateToTeamFileSucceed, c.TellOnAfter);
        // Holds in every case, including the declined ones.
        EXPECT_EQ(Project->EnterpriseAlertWindow(), nullptr) << "the overlay is gone";
        if (c.Shown > 0 && c.AskOn && c.Alert) {
            EXPECT_EQ(Record.Shown.first(),
                      QStringLiteral("ask:Do you need to upgrade this project into a collaboration project?"));
        }
        // The confirmation has to come last, after the question if there was one.
        if (c.Upgraded && c.Alert && c.TellOn) {
            EXPECT_EQ(Record.Shown.last(), QStringLiteral("tell:This project has been upgraded into a collaboration "
                                                          "project successfully.|Learn more about team collaboration "
                                                          "features"));
        }
    }
}

TEST_F(TeamConversionsTest, ANeverSavedProjectOnlyAsksToSaveFirst)
{
    // Built by hand and not by MakeSavedProject, because the project must not have a file name.
    Project = std::make_unique<TProjectManager>();
    Project->SetIsUseBackup(false);
    TBrimProjectParams params;
    params.BrimPlatform = MtMobile;
    params.FDefaultPageSize = QSize(375, 667);
    ASSERT_TRUE(Project->CreateNew(nullptr, nullptr, params));
    const QString id = Project->ID();
    TProjectHelper(Project.get()).EnterpriseUpdateToTeamFile(true);
    // Compares the whole list: the toast is the one message, and the upgrade question is not
    // reached.
    EXPECT_EQ(Record.Shown, QStringList{QStringLiteral("toast:Current project is a new one. Please save and then continue.")});
    EXPECT_EQ(Project->ID(), id);
    EXPECT_FALSE(Project->IsTeamProject());
    EXPECT_TRUE(TeamFiles().isEmpty());
}

TEST_F(TeamConversionsTest, AFailedSaveLeavesThePersonalProjectAsItWas)
{
    MakeSavedProject(QStringLiteral("Kept.bl"));
    const QByteArray personalBefore = ReadProjectFile(Path(QStringLiteral("Kept.bl")));
    const QString id = Project->ID();
    // A copy by value, since the document's own parameters are changed during the attempt.
    const TBrimEnterpriseParam before = *Project->Document()->EnterpriseParams();
    // The team file cannot be written: its folder would be a plain file.
    ASSERT_TRUE(brim::test::WriteFile(Path(QStringLiteral("blocked")), "x"));
    // "blocked" is a file, so no folder of that name can be made and the write below it has to
    // fail.
    const QString blocked = Path(QStringLiteral("blocked/Kept.blt"));
    // Captured by value, because the maker stays registered after this test body ends, until
    // TearDown removes it.
    RegisterTeamFilePathMaker([blocked](const QString &, const QString &, const QString &) { return blocked; });
    // The success prompt stays on, so a success message shown by mistake would be recorded and
    // found below.
    GetAppOption()->IsPromptUpdateToTeamFile = false;

    TProjectHelper(Project.get()).EnterpriseUpdateToTeamFile(true);

    // By the time the save fails, a new ID and the team type may already be set, so each value is
    // checked for its return.
    EXPECT_EQ(Project->ID(), id) << "the old ID is back";
    EXPECT_FALSE(Project->IsTeamProject());
    EXPECT_EQ(CurrentProjectType, ptPersonalProject);
    EXPECT_EQ(Project->Document()->EnterpriseParams()->SyncID, before.SyncID);
    EXPECT_EQ(Project->Document()->EnterpriseParams()->IsModified, before.IsModified);
    EXPECT_EQ(Project->FileName(), Path(QStringLiteral("Kept.bl")));
    EXPECT_EQ(ReadProjectFile(Path(QStringLiteral("Kept.bl"))), personalBefore);
    EXPECT_EQ(Project->EnterpriseAlertWindow(), nullptr);
    // Other messages are allowed, since a failed save may well tell the user about itself.
    for (const QString &shown : Record.Shown) {
        EXPECT_FALSE(shown.startsWith(QStringLiteral("tell:"))) << "no success message";
    }

    // The project still saves as the personal project it is.
    Project->Document()->MainModule()->SetIsModified(true);
    // The main module was marked as modified first, so that there is a change to write.
    EXPECT_TRUE(Project->Save());
    EXPECT_EQ(ConversionsIndexAttr(ReadProjectFile(Path(QStringLiteral("Kept.bl"))), "ID"), id);
    EXPECT_FALSE(ConversionsHasTeamElement(ReadProjectFile(Path(QStringLiteral("Kept.bl")))));
}

TEST_F(TeamConversionsTest, PersonalCopiesOfProjectStreams)
{
    MakeSavedProject(QStringLiteral("Source.bl"));
    // Not const, because QBuffer takes a pointer to a byte array that it could change.
    QByteArray personal = ReadProjectFile(Path(QStringLiteral("Source.bl")));
    GetAppOption()->IsPromptUpdateToTeamFile = false;
    GetAppOption()->IsPromptUpdateToTeamFileSucceed = false;
    TProjectHelper(Project.get()).EnterpriseUpdateToTeamFile(false);
    ASSERT_TRUE(Project->IsTeamProject());
    QByteArray team = ReadProjectFile(Project->FileName());
    const QString teamID = Project->ID();
    // The copy is made whatever project is open.
    Project.reset();
    // With no project open and the type set to personal, the export has to tell what it was given
    // from the stream alone.
    CurrentProjectType = ptPersonalProject;

    EXPECT_EQ(TProjectHelper::TeamProjectExportPersonalProject(nullptr, true), nullptr) << "no stream, no copy";

    struct Case
    {
        const char *Name;
        QByteArray *Source;
        bool ResetID;
        bool SameBytes;
        bool SameID;
    };
    // A personal source comes back byte for byte, even when a new ID is asked for. A team source
    // is rewritten in both cases, and its ID changes just when asked.
    const Case cases[] = {
        {"personal, new ID asked", &personal, true, true, true},
        {"personal", &personal, false, true, true},
        {"team, new ID", &team, true, false, false},
        {"team, same ID", &team, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QBuffer source(c.Source);
        source.open(QIODevice::ReadOnly);
        // Starts in the middle of the stream: the export must read the container from its
        // beginning wherever the caller left the position.
        source.seek(7);
        const std::unique_ptr<QBuffer> copy = TProjectHelper::TeamProjectExportPersonalProject(&source, c.ResetID);
        ASSERT_NE(copy, nullptr);
        // The caller can read the copy at once without seeking.
        EXPECT_EQ(copy->pos(), 0);
        EXPECT_EQ(copy->data() == *c.Source, c.SameBytes);
        EXPECT_TRUE(TProjectManager::ValidateFileFormat(copy->data()));
        EXPECT_FALSE(ConversionsHasTeamElement(copy->data())) << "a personal project";
        // Both sides are read from the stored index, so the comparison covers what a reader of the
        // file would find.
        EXPECT_EQ(ConversionsIndexAttr(copy->data(), "ID") == ConversionsIndexAttr(*c.Source, "ID"), c.SameID);
    }
    // The exports, with a new ID or without, left their source unchanged.
    EXPECT_EQ(ConversionsIndexAttr(team, "ID"), teamID);

    // A team container whose index cannot be read gives no copy.
    TBrimZipFile zip;
    zip.Open(team, true);
    // The root and the pages element are left open, so this index is no well-formed XML.
    zip.Write(BrimMainIndexEntry, QByteArray("<project><enterprise/><pages>"));
    QByteArray broken = zip.Close();
    QBuffer brokenStream(&broken);
    brokenStream.open(QIODevice::ReadOnly);
    // The check applies if the damaged container still passes as a team file. If the format test
    // already turns it down, there is no team container to copy.
    if (TProjectManager::ValidateEnterpriseFileFormat(&brokenStream)) {
        EXPECT_EQ(TProjectHelper::TeamProjectExportPersonalProject(&brokenStream, true), nullptr);
    }

    // Detaching still gives a personal project a new ID.
    const QByteArray detached = DetachTeamProjectStream(personal);
    // Differs from the export above, which keeps the ID of a personal source even when a new one
    // is asked for.
    EXPECT_NE(ConversionsIndexAttr(detached, "ID"), ConversionsIndexAttr(personal, "ID"));
}

TEST_F(TeamConversionsTest, ThePersonalCopyLeavesDeletedPagesBehind)
{
    // Built in memory without a project manager, since the export needs just the written stream.
    TBrimDocument doc;
    TBrimProjectParam *p = doc.ProjectParam();
    p->Title = QStringLiteral("Shop");
    p->ProjectType = ptTeamProject;
    p->Params.BrimPlatform = MtWeb;
    p->Params.FDefaultPageSize = QSize(1024, 800);
    p->Params.FBackgroundColor = 0xFFFFFFFFu;
    // Gives the document the sync data of a project that has been on the service before.
    doc.EnterpriseParams()->SyncID = QStringLiteral("sync-9");
    doc.AddPage(doc.MainModule(), QStringLiteral("Kept"));
    // The page is marked as deleted and not taken out of the document, so it is still there to be
    // written.
    doc.AddPage(doc.MainModule(), QStringLiteral("Removed"))->SetIsDeleted(true);
    QBuffer team;
    team.open(QIODevice::ReadWrite);
    doc.Write(team, true, true);
    {
        TBrimZipFile teamZip;
        teamZip.Open(team.data(), false);
        const QByteArray teamIndex = teamZip.Read(BrimMainIndexEntry);
        // A precondition of the test: the team container must still hold the deleted page, or its
        // absence from the copy would prove nothing.
        ASSERT_TRUE(teamIndex.contains("Removed")) << teamIndex.toStdString();
    }

    const std::unique_ptr<QBuffer> copy = TProjectHelper::TeamProjectExportPersonalProject(&team, true);
    ASSERT_NE(copy, nullptr);
    TBrimZipFile zip;
    zip.Open(copy->data(), false);
    const QByteArray index = zip.Read(BrimMainIndexEntry);
    // The kept page shows that the copy was not simply emptied.
    EXPECT_TRUE(index.contains("Kept"));
    EXPECT_FALSE(index.contains("Removed")) << "a deleted page does not come back in the personal copy";
    EXPECT_FALSE(ConversionsHasTeamElement(copy->data()));
}

} // namespace
