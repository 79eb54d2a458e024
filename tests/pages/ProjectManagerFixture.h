/*
 * Lets a test drive a project manager from start to end without a person or a dialog. The test
 * queues its answers first, then calls the manager; questions, alerts, events and log lines end up
 * in lists that it checks afterwards. The user interface, the factory, the alert and the log
 * appender are registered globally, so SetUp installs them before a manager is made and TearDown
 * takes them out again. The helpers at the end build saved projects and turn a document's tree
 * into text that can be compared.
 */
#pragma once
// The project manager under test: a scripted user (answers and file names
// queued by the test, messages recorded), a recording alert and event
// receiver, a log collector and private user folders.
#include "ProjectFileFixture.h"

#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectFragment.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFile>
#include <QQueue>
#include <mutex>

class TScriptedUI : public TProjectSilentUserInterface
{
public:
    // Both kinds of question draw from this one queue, so answers must be queued in the order the
    // questions come, whichever kind they are.
    QQueue<int> Answers;        // YesNo and YesNoCancel, in order; Cancel when empty
    QQueue<QString> SaveNames;  // save dialogs; cancelled when empty
    QQueue<TFileChangedAnswer> FileChangedAnswers; // the file changed on disk; Cancel when empty
    // Questions also holds the texts about files changed on disk, whose answers come from another
    // queue, so its positions need not line up with Answers.
    QStringList Questions, Messages, Reports;
    QStringList ProposedNames; // what the save dialogs proposed
    QStringList Busy;          // the wait panel's texts, as shown

    int YesNo(const QString &AText, const QString &) override { return Next(AText); }
    int YesNoCancel(const QString &AText, const QString &) override { return Next(AText); }
    void Ok(const QString &AText, const QString &) override { Messages << AText; }
    void ShowBusy(const QString &AText) override { Busy << AText; }
    void OkWithLink(const QString &AText, const QString &, const QString &, const QString &) override { Messages << AText; }
    QString AskSaveFileName(const QList<TFileDialogFilter> &, const QString &, const QString &AProposed) override
    {
        // The proposal is noted before the queue is looked at, so a cancelled dialog leaves its
        // trace too.
        ProposedNames << AProposed;
        return SaveNames.isEmpty() ? QString() : SaveNames.dequeue();
    }
    TFileChangedAnswer AskFileChangedOnDisk(const QString &AText) override
    {
        Questions << AText;
        return FileChangedAnswers.isEmpty() ? fcaCancel : FileChangedAnswers.dequeue();
    }
    void SubmitErrorReport(const QString &AMethod, const QString &AData) override { Reports << AMethod + ": " + AData; }

private:
    int Next(const QString &AText)
    {
        // The text is recorded even when no answer is waiting. An unplanned question is then
        // cancelled instead of blocking the run, and can be found in Questions.
        Questions << AText;
        return Answers.isEmpty() ? BrimResultCancel : Answers.dequeue();
    }
};

class TRecordingAlert : public TProjectDefaultAlert
{
public:
    QStringList Texts;
    void Alert(const QString &Content) override { Texts << Content; }
};

// Every alert the factory makes records into one list.
class TRecordingFactory : public TProjectDefaultFactory
{
public:
    explicit TRecordingFactory(TSingletonTag tag) : TProjectDefaultFactory(tag) {}
    std::shared_ptr<IProjectAlert> CreateProjectAlert() override { return Alert(); }
    // Returns a reference, so SetUp can put in a fresh alert for each test and TearDown can drop
    // it. CreateProjectAlert hands out the same object each time, or null while none is set.
    static std::shared_ptr<TRecordingAlert> &Alert()
    {
        static std::shared_ptr<TRecordingAlert> value;
        return value;
    }
};

class TRecordingEvents : public IProjectEvents
{
public:
    // Set to false to have the receiver turn down a "save as"; the event is recorded either way.
    bool AllowSaveAs = true;
    QStringList Events;
    void DoProjectPageChangeEvent(TBrimAbstractPage *, TPageChangeMode AMode) override
    {
        // Modes are written as their number, so a mode of value 1 gives "pagechange:1".
        Events << QStringLiteral("pagechange:%1").arg(int(AMode));
    }
    bool DoProjectBeforeSaveAs(const QString &) override { Events << "beforesaveas"; return AllowSaveAs; }
    void DoProjectAfterSaveAs(const QString &) override { Events << "aftersaveas"; }
    void DoProjectMasterMouseEvent(void *, TMasterMouseEvent) override {}
    void DoProjectCreateMasterEvent(TBrimMasterPage *) override {}
    void DoProjectPageEvent(TBrimAbstractNode *ANode, TBrimPageEvent AEvent) override
    {
        // The title is filled in last, so a title that itself contains something like "%1" is not
        // taken for a placeholder.
        Events << QStringLiteral("page:%1:%2").arg(int(AEvent)).arg(ANode->Title());
    }
    void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType) override
    {
        Events << (AEvent == evtBeforeSave ? "beforesave" : "aftersave");
    }
    // Receivers with an empty body leave no entry, so these calls don't disturb a test that
    // compares the list of events.
    void DoProjectBuildPageThumbEvent() override {}
    void DoProjectModifiedChangeEvent() override { Events << "modified"; }
    void DoProjectCloseEvent() override { Events << "close"; }
    void DoProjectReloadEvent(TProjectReloadEvent AEvent) override
    {
        Events << (AEvent == evtBeforeReload ? "beforereload" : "afterreload");
    }
    void DoProjectClearCurrentPageEvent() override { Events << "clearpage"; }
    void DoProjectCreateImagePageEvent(TBrimAbstractPage *, const QString &) override {}
    void DoPageSelectedChange(const QList<TBrimAbstractNode *> &) override {}
};

class TLogCollector : public TAppender
{
public:
    void DoAppend(const TLoggingEvent *AEvent) override
    {
        // Messages can come from threads other than the test's, so adding a line and joining them
        // take the same lock. Read the lines through All while work may still be running; direct
        // access to Lines has no such protection.
        std::lock_guard lock(Lock);
        Lines << AEvent->Level()->ToString() + ": " + AEvent->Msg();
    }
    QString All()
    {
        std::lock_guard lock(Lock);
        return Lines.join('\n');
    }
    std::mutex Lock;
    QStringList Lines;
};

class ProjectManagerTest : public ProjectFileTest
{
protected:
    void SetUp() override
    {
        // The base SetUp is not called, since it would register the plain factory. Its other steps
        // are repeated here, so a change there has to be made here as well.
        brim::test::EnsureInterfaceTexts();
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TRecordingFactory>();
        // The alert must be in place before any manager asks the factory for one, and Alerts()
        // reads through this pointer without a check.
        TRecordingFactory::Alert() = std::make_shared<TRecordingAlert>();
        CurrentProjectType = ptPersonalProject;
        QDir(TBrimDocument::ImageCacheDir()).removeRecursively();
        // Backups and the lists of recent projects live outside the temporary folder and would
        // carry over from an earlier test, so they are removed by hand.
        QDir(GetBackupDir()).removeRecursively();
        QFile::remove(GetConfigDir() + "/RecentProject3.bko");
        QFile::remove(GetConfigDir() + "/RecentProject.bko");
        // A history object kept from an earlier test could still hold its list in memory, so it is
        // dropped after the files are gone.
        THistoryProjectManager::ReleaseInstance();
        UI = std::make_shared<TScriptedUI>();
        RegisterProjectUserInterface(UI);
        Log = std::make_shared<TLogCollector>();
        // TearDown removes the appender by this name, so the two strings must stay the same.
        Log->SetName("project-manager-test");
        TLogger::GetInstance()->AddAppender(Log);
    }
    void TearDown() override
    {
        TLogger::GetInstance()->RemoveAppender("project-manager-test");
        RegisterProjectUserInterface(nullptr);
        // The clock, the write probe and the write hooks are global, and a test may have set them.
        // They are cleared every time, so that one test's settings can't reach the next.
        SetBackupClock(nullptr);
        SetProjectFileWriteProbe(nullptr);
        SetFileWriteTestHooks({});
        THistoryProjectManager::ReleaseInstance();
        TRecordingFactory::Alert().reset();
        // The factory is released last, by the base class. Managers held in local variables of a
        // test are already gone by then, since TearDown runs after the test body.
        ProjectFileTest::TearDown();
    }

    // Gives a copy of the list as it is now; alerts raised later need a new call. It can't be used
    // once TearDown has reset the alert.
    QStringList Alerts() const { return TRecordingFactory::Alert()->Texts; }

    std::unique_ptr<TProjectManager> NewManager()
    {
        auto m = std::make_unique<TProjectManager>();
        // The manager gets a plain pointer to a member of the fixture, so it must not outlive the
        // test object.
        m->Events()->RegisterEvents(&Receiver);
        // Timed backups are driven by the tests themselves.
        m->SetIsUseBackup(false);
        return m;
    }

    static TBrimProjectParams Params(TBrimPlatform APlatform, QSize ASize,
                                     TBrimScreenOrientation AOrientation = MoPortrait)
    {
        TBrimProjectParams p;
        p.BrimPlatform = APlatform;
        p.FDefaultPageSize = ASize;
        p.ScreenOrientation = AOrientation;
        p.FBackgroundColor = 0xFFFFFFFFu;
        return p;
    }

    // A new project saved as `name` in the temporary folder.
    std::unique_ptr<TProjectManager> SavedProject(const QString &name, TBrimPlatform APlatform = MtMobile,
                                                  QSize ASize = QSize(375, 667))
    {
        // A function that returns a value can't use ASSERT, so failures are noted and the manager
        // is returned all the same.
        auto m = NewManager();
        EXPECT_TRUE(m->CreateNew(nullptr, nullptr, Params(APlatform, ASize)));
        UI->SaveNames.enqueue(Path(name));
        EXPECT_TRUE(m->Save());
        return m;
    }

    QString Path(const QString &name) const { return FTemp.filePath(name); }

    static void AddControl(TBrimAbstractPage *page, const QString &id, const QString &type = "Button",
                           const QString &masterID = QString())
    {
        // Writes straight into the page's XML, which is why the page is marked as modified at the
        // end. The master ID is left out when empty, so ordinary controls have no such attribute.
        pugi::xml_node control = page->AbstractPageDocument()->ControlsData().append_child("control");
        control.append_attribute("controlID").set_value(id.toUtf8().constData());
        control.append_attribute("controlTypeID").set_value(type.toUtf8().constData());
        if (!masterID.isEmpty())
            control.append_attribute("masterID").set_value(masterID.toUtf8().constData());
        page->SetIsModified(true);
    }

    static QStringList ControlIDs(TBrimAbstractPage *page)
    {
        QStringList ids;
        // Searches all depths, so controls nested in other controls are listed too.
        for (const pugi::xpath_node &xn : page->AbstractPageDocument()->ControlsData().select_nodes(".//control"))
            ids << QString::fromUtf8(xn.node().attribute("controlID").value());
        return ids;
    }

    // The tree as "kind:title[ids]" lines, depth shown by indentation.
    static QStringList TreeOf(TBrimAbstractNode *node, int depth = 0)
    {
        // Each node is followed at once by its own subtree, two spaces deeper per level. A page
        // "Home" of kind 1 with a control "C-A" would read "1:Home[C-A]"; a folder has no
        // brackets, while a page without controls shows empty ones. Comparing two such lists
        // reveals moved, renamed, added or lost nodes.
        QStringList lines;
        for (TBrimAbstractNode *child : node->NodeItems()) {
            QString line = QString(depth * 2, ' ') + QString::number(int(child->NodeDataType())) + ':' + child->Title();
            // Only pages and masters have controls, and the cast is valid only after this check.
            if (child->IsPageOrMaster())
                line += '[' + ControlIDs(static_cast<TBrimAbstractPage *>(child)).join(',') + ']';
            lines << line;
            lines << TreeOf(child, depth + 1);
        }
        return lines;
    }

    // Shared with the global registration, so a test can go on queueing answers and reading texts
    // while the manager uses the same object.
    std::shared_ptr<TScriptedUI> UI;
    std::shared_ptr<TLogCollector> Log;
    TRecordingEvents Receiver;
};
