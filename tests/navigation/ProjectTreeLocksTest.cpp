// Team page locks in the editor tree: clicks on the lock icons (real mouse
// presses on the tree's viewport), the lock commands and the locks asked for
// created, pasted and cloned nodes, against a recording lock service.
#include "ProjectTreeFixture.h"
#include "support/UserInput.h"

#include "pcommon/pages/UProjectTeamLocks.h"

#include "navigation/FormProjectRenameDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kTreeLocksMe = 42;
constexpr int kTreeLocksOther = 7;

// The lock service of the team workspace as the tree sees it: answers at
// once, records what was asked, by node title.
struct TTreeLocksRecorder
{
    bool HasNewer = false;
    int VersionCode = 0;
    bool VersionUnreached = false; // the failure carries no word from the service
    int ListCode = 0;
    bool IsGuest = false;
    QList<TEnterprisePageLockInfo> ServerLocks;
    QStringList Calls;
    std::function<QString(const QString &)> TitleOf;

    QString Titles(const QString &AIDs) const
    {
        QStringList out;
        for (const QString &id : AIDs.split(',', Qt::SkipEmptyParts))
            out << TitleOf(id);
        return out.join(',');
    }
};

class TTreeLocksFake : public IProjectTeamLocks
{
public:
    explicit TTreeLocksFake(TTreeLocksRecorder *ARec) : FRec(ARec) {}
    void EnterpriseCheckNewVersion(TNewVersionProc AProc) override
    {
        FRec->Calls << "version";
        AProc(FRec->HasNewer, {FRec->VersionCode, FRec->VersionCode && !FRec->VersionUnreached ? "version refused" : ""});
    }
    void EnterpriseGetPagesLockInfo(TLockListProc AProc) override
    {
        FRec->Calls << "locks";
        AProc(FRec->ListCode ? QList<TEnterprisePageLockInfo>() : FRec->ServerLocks, {FRec->ListCode, ""});
    }
    void EnterpriseLockPages(const QString &AIDs, TLockProc AProc) override
    {
        FRec->Calls << "lock:" + FRec->Titles(AIDs);
        if (AProc)
            AProc(AIDs, {});
    }
    void EnterpriseUnLockPages(const QString &AIDs) override { FRec->Calls << "unlock:" + FRec->Titles(AIDs); }
    void SetPagesLockRequest(const QString &) override {}
    void FreePagesLockRequest(const QString &AIDs) override { FRec->Calls << "free:" + FRec->Titles(AIDs); }
    bool IsCurrentUserGuest() const override { return FRec->IsGuest; }

private:
    TTreeLocksRecorder *FRec;
};

class ProjectTreeLocksTest : public ProjectTreeTest
{
public:
    void SetUp() override
    {
        ProjectTreeTest::SetUp();
        Rec = TTreeLocksRecorder();
        Toasts.clear();
        TBrimDocument *doc = Manager->Document();
        doc->AddPage(Item("F")->DataSource(), QStringLiteral("P2"));
        doc->ProjectParam()->ProjectType = ptTeamProject;
        doc->EnterpriseParams()->SyncID = QStringLiteral("S1");
        CurrentProjectType = ptTeamProject;
        RegisterCurrentUserProvider([] {
            return TBrimNodeUser{QString::number(kTreeLocksMe), QStringLiteral("me"), QStringLiteral("me@x")};
        });
        Rec.TitleOf = [doc](const QString &id) {
            TBrimAbstractNode *n = doc->MainModule()->FindNodeByID(id);
            return n ? n->Title() : QStringLiteral("?") + id;
        };
        RegisterProjectTeamLocks([this](TProjectManager *) { return std::make_unique<TTreeLocksFake>(&Rec); });
        Tree()->LoadProject(false);
        for (TBrimTreeViewItem *item : Tree()->AllItems())
            Tree()->SetItemExpanded(item, true);
        Tree()->OnLockToast = [this](const QString &text, int ms) { Toasts << QStringLiteral("%1|%2").arg(text).arg(ms); };
        Tree()->resize(320, 400);
        Tree()->show();
        QTest::qWait(1);
    }
    void TearDown() override
    {
        RegisterProjectTeamLocks(nullptr);
        RegisterCurrentUserProvider(nullptr);
        CurrentProjectType = ptPersonalProject;
        ProjectTreeTest::TearDown();
    }

    void Hold(const QString &title, int user)
    {
        TBrimAbstractNode *n = Item(title)->DataSource();
        TEnterprisePageLockInfo lock;
        lock.PageID = n->ID();
        lock.UserID = user;
        lock.UserName = user == kTreeLocksMe ? QStringLiteral("me") : QStringLiteral("Bea");
        n->SetLockEidtorInfo(lock);
        Rec.ServerLocks << lock;
    }

    void ClickLock(const QString &title)
    {
        TBrimTreeViewItem *item = Item(title);
        const QRect r = Tree()->LockIconRect(item);
        ASSERT_TRUE(r.isValid()) << title.toStdString();
        brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, r.center());
    }

    TTreeLocksRecorder Rec;
    QStringList Toasts;
};

const QString kTreeByOthers = "Unable to get the editing permission for this page is being edited by others.|0";
const QString kTreeNeedSync = "Please sync the project before any operation.|0";

struct TTreeLockCase
{
    const char *Name;
    std::function<void(ProjectTreeLocksTest &)> Arrange;
    std::function<void(ProjectTreeLocksTest &)> Act;
    QStringList Calls;
    QStringList Toasts;
};

TEST_F(ProjectTreeLocksTest, LockEdgeCases)
{
    const QList<TTreeLockCase> cases = {
        {"a folder locks its free subtree in one list", {}, [](ProjectTreeLocksTest &t) { t.ClickLock("F"); },
         {"version", "locks", "lock:F,P1,P2"}, {}},
        {"a folder with a page held by another member",
         [](ProjectTreeLocksTest &t) { t.Hold("P1", kTreeLocksOther); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("F"); },
         {"version", "locks"},
         {"This folder is temporarily not editable for a child folder/page is being edited.|2000"}},
        {"a page whose child the member holds", [](ProjectTreeLocksTest &t) { t.Hold("A1", kTreeLocksMe); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("A"); },
         {"version", "locks"},
         {"This page is temporarily not editable for a child folder/page is being edited.|2000"}},
        {"a page another member holds", [](ProjectTreeLocksTest &t) { t.Hold("B", kTreeLocksOther); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {"version", "locks"}, {kTreeByOthers}},
        {"a newer version on the server", [](ProjectTreeLocksTest &t) { t.Rec.HasNewer = true; },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); },
         {"version"},
         {"A new version is detected. Please sync the project before editing.|0"}},
        {"the version check fails", [](ProjectTreeLocksTest &t) { t.Rec.VersionCode = 1; },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {"version"}, {"version refused|0"}},
        {"the service cannot be reached",
         [](ProjectTreeLocksTest &t) {
             t.Rec.VersionCode = 1;
             t.Rec.VersionUnreached = true;
         },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {"version"}, {"Network connection error.|0"}},
        {"the lock list fails silently", [](ProjectTreeLocksTest &t) { t.Rec.ListCode = 1; },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {"version", "locks"}, {}},
        {"unlocking a page sends its folder, not the root",
         [](ProjectTreeLocksTest &t) {
             t.Hold("F", kTreeLocksMe);
             t.Hold("P1", kTreeLocksMe);
         },
         [](ProjectTreeLocksTest &t) { t.ClickLock("P1"); }, {"unlock:P1,F"}, {}},
        {"unlocking a child page keeps the page above it",
         [](ProjectTreeLocksTest &t) {
             t.Hold("A", kTreeLocksMe);
             t.Hold("A1", kTreeLocksMe);
         },
         [](ProjectTreeLocksTest &t) { t.ClickLock("A1"); }, {"unlock:A1"}, {}},
        {"unlocking waits for a sync of local changes",
         [](ProjectTreeLocksTest &t) {
             t.Hold("B", kTreeLocksMe);
             t.Manager->Document()->EnterpriseParams()->IsModified = true;
         },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {}, {kTreeNeedSync}},
        {"a guest's click only selects", [](ProjectTreeLocksTest &t) { t.Rec.IsGuest = true; },
         [](ProjectTreeLocksTest &t) {
             t.ClickLock("B");
             EXPECT_EQ(t.Tree()->MultiSelected(), TBrimTreeItems{t.Item("B")});
         },
         {}, {}},
        {"a project never uploaded asks for a sync",
         [](ProjectTreeLocksTest &t) { t.Manager->Document()->EnterpriseParams()->SyncID.clear(); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {}, {kTreeNeedSync}},
        {"a pending request blocks a second one",
         [](ProjectTreeLocksTest &t) { t.Item("B")->DataSource()->SetIsLockRequest(true); },
         [](ProjectTreeLocksTest &t) { t.ClickLock("B"); }, {}, {}},
        {"the lock command on a selection", {},
         [](ProjectTreeLocksTest &t) {
             t.Select({"B", "A"});
             ASSERT_TRUE(t.Tree()->CanExecuteAction(paLockPage));
             t.Tree()->ExecuteAction(paLockPage, nullptr);
         },
         {"version", "locks", "lock:B,A,A1,A2"}, {}},
        {"unlock all sends every page the member holds",
         [](ProjectTreeLocksTest &t) {
             t.Hold("A2", kTreeLocksMe);
             t.Hold("P1", kTreeLocksMe);
             t.Hold("B", kTreeLocksOther);
         },
         [](ProjectTreeLocksTest &t) {
             ASSERT_TRUE(t.Tree()->CanExecuteAction(paUnlockAllPages));
             t.Tree()->ExecuteAction(paUnlockAllPages, nullptr);
         },
         {"unlock:A2,P1"}, {}},
        {"a clone of a folder sends one list",
         [](ProjectTreeLocksTest &t) {
             t.Hold("F", kTreeLocksMe);
             t.Hold("P1", kTreeLocksMe);
             t.Hold("P2", kTreeLocksMe);
         },
         [](ProjectTreeLocksTest &t) {
             t.Select({"F"});
             t.Tree()->ExecuteAction(paClone, nullptr);
         },
         {"lock:F1,P1,P2", "free:F1,P1,P2"}, {}},
        {"a paste of a folder sends one request per node", {},
         [](ProjectTreeLocksTest &t) {
             t.Select({"F"});
             t.Tree()->ExecuteAction(paCopy, nullptr);
             t.Select({"B"});
             t.Tree()->ExecuteAction(paPaste, nullptr);
         },
         {"lock:F1", "free:F1", "lock:P1", "free:P1", "lock:P2", "free:P2"}, {}},
        {"a new page asks for its lock", {},
         [](ProjectTreeLocksTest &t) {
             t.Select({"B"});
             ASSERT_TRUE(t.Tree()->ExecuteAction(paNewPage, nullptr));
         },
         {"lock:Page", "free:Page"}, {}},
    };
    for (const TTreeLockCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        if (c.Arrange)
            c.Arrange(*this);
        Rec.Calls.clear();
        c.Act(*this);
        EXPECT_EQ(Rec.Calls, c.Calls);
        EXPECT_EQ(Toasts, c.Toasts);
    }
}

TEST_F(ProjectTreeLocksTest, IconsFollowTheLockRecords)
{
    Hold("A1", kTreeLocksMe);
    Hold("B", kTreeLocksOther);
    struct TIconCase
    {
        const char *Title;
        TItemLockType Type;
        QString Hint;
    };
    const QList<TIconCase> cases = {
        {"A1", ltLockMine, "Click to end editing"},
        {"B", ltLockOthers, "Bea is editing this page.\r\nClick to get the editing permission."},
        {"A2", ltUnlock, "None.\r\nClick to get the editing permission."},
    };
    for (const TIconCase &c : cases) {
        SCOPED_TRACE(c.Title);
        TItemLockType type = ltUnlock;
        QString hint;
        ASSERT_TRUE(Tree()->ItemLockInfo(Item(c.Title), type, hint));
        EXPECT_EQ(type, c.Type);
        EXPECT_EQ(hint, c.Hint);
    }
    TItemLockType type;
    QString hint;
    EXPECT_FALSE(Tree()->ItemLockInfo(Tree()->RootItem(), type, hint)) << "the root shows no lock";
    // The icon is drawn: the mine colour shows at the icon's place.
    const QImage shot = Tree()->viewport()->grab().toImage();
    const QRect r = Tree()->LockIconRect(Item("A1"));
    bool green = false;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (QColor(shot.pixel(x, y)).green() > 120 && QColor(shot.pixel(x, y)).red() < 90)
                green = true;
    EXPECT_TRUE(green);
    // A personal project shows none.
    Manager->Document()->ProjectParam()->ProjectType = ptPersonalProject;
    EXPECT_FALSE(Tree()->ItemLockInfo(Item("A1"), type, hint));
}


TEST_F(ProjectTreeLocksTest, F2OnTheProjectRootAsksForTheNewNameInTheRenameDialog)
{
    TBrimTreeViewItem *root = Tree()->RootItem();
    brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->ItemRect(root).center());
    ASSERT_EQ(Tree()->MultiSelected(), TBrimTreeItems{root});
    const QString oldTitle = root->DataSource()->Title();
    QString shownTitle;
    bool answered = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<TFrm_ProjectRenameDlg *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<TFrm_ProjectRenameDlg *>(QApplication::activeModalWidget());
        shownTitle = dialog->Edt_ProjectTitle->text();
        dialog->Edt_ProjectTitle->selectAll();
        QTest::keyClicks(dialog->Edt_ProjectTitle, QStringLiteral("Team plan"));
        brim::test::UserClick(dialog->Btn_OK);
        answered = true;
    });
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_F2);
    ASSERT_TRUE(answered);
    EXPECT_EQ(shownTitle, oldTitle);
    TBrimDocument *doc = Manager->Document();
    EXPECT_EQ(doc->MainModule()->Title(), QStringLiteral("Team plan"));
    EXPECT_EQ(doc->ProjectParam()->Title, QStringLiteral("Team plan"));
    EXPECT_TRUE(doc->EnterpriseParams()->IsProjectTileModified);
    for (QLineEdit *editor : Tree()->findChildren<QLineEdit *>())
        EXPECT_FALSE(editor->isVisible()) << "no in-place editor besides the dialog";
}

} // namespace
