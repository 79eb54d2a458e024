// The design-handoff upload against the real service: sign-in, teams,
// projects with nested sets, creating a project, the upload with its
// progress, an unchanged file that is not sent again, the project page
// address, and the choices remembered for the next opening. Also the
// project box on its own.
#include "AccountFixture.h"
#include "resources/UURLHelper.h"
#include "support/UserInput.h"

#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/peltis/UPeltisControls.h"
#include "pcommon/peltis/ViewUploadToPeltis.h"
#include "platform/ShellLauncher.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

namespace brim::test {
namespace {

// Takes the upload dialog through sign-in, choosing, creating and uploading against the service,
// then checks TProjectComboBox and TPeltisBlProject without it. Admin() prepares teams and
// projects on the service, OpenDialog() shows a new dialog and waits until its sign-in has ended,
// and simulated clicks do the rest. Results are read from the dialog, from the options and from
// the service's own project list. The remembered choices live in the application options and so
// outlast a dialog, which is why SetUp clears them. Page addresses are collected here by the open
// hook instead of reaching a browser.
QStringList &PeltisOpened()
{
    static QStringList list;
    return list;
}

// Returns true so that the caller takes the page as opened.
bool PeltisOpenHook(const QString &AUrl)
{
    PeltisOpened() << AUrl;
    return true;
}

class PeltisUploadTest : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // The list is static and would otherwise carry addresses over from an earlier case.
        PeltisOpened().clear();
        brim::platform::SetOpenHookForTests(&PeltisOpenHook);
        // A remembered team or project would change what the dialog preselects.
        GetAppOption()->PeltisData = TPeltisData();
        Email = NewAccount();
        ASSERT_TRUE(Send(false, Email, QStringLiteral("secret-1")).Ok);
        File = Files.filePath(QStringLiteral("Shop app.bl"));
        // The space after the last escape is needed: C++ takes as many hex digits as follow, and
        // the "f" of "first" is one.
        ASSERT_TRUE(WriteFile(File, "PK\x03\x04 first version of the project"));
    }
    void TearDown() override
    {
        // The dialog holds callbacks that use this fixture's members, so it is destroyed while
        // they still exist.
        Dialog.reset();
        brim::platform::SetOpenHookForTests(nullptr);
        AccountFixture::TearDown();
    }
    QString Admin(const QStringList &AArgs)
    {
        QString out;
        // The commands share the "handoff" prefix. For the add commands the trimmed output is the
        // new entry's ID, which later commands take as team or parent.
        EXPECT_EQ(Service->Admin(QStringList{QStringLiteral("handoff")} + AArgs, {}, &out), 0) << AArgs.join(u' ').toStdString();
        return out.trimmed();
    }
    void OpenDialog()
    {
        // The dialog learns about the open project through these functions. File is read when
        // asked, so a case can point it elsewhere before opening the dialog.
        TPeltisProjectSource source;
        source.FileName = [this] { return File; };
        source.Name = [] { return QStringLiteral("Shop app"); };
        // The project cannot be saved from here, so a missing file has to end in an alert.
        source.CanSave = [] { return false; };
        source.IsPhone = [] { return true; };
        Dialog = std::make_unique<TForm_UploadPeltis>(source);
        // Set before the dialog is shown, so that an alert raised by the sign-in is collected too.
        Dialog->AlertProc = [this](const QString &AText) { Alerts << AText; };
        Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
        WaitIdle();
    }
    void WaitIdle()
    {
        // The wait layer covers the dialog while a request runs; its disappearance marks the end
        // of sign-in, loading or creating.
        ASSERT_TRUE(Wait([this] { return !Dialog->Lay_Wait->isVisible(); }));
    }
    // Clicks a row title of the open drop-down.
    void ClickRow(TProjectComboBoxItem *AItem, bool AOnArrow = false)
    {
        // The two targets behave differently: the arrow opens or closes a set, the title chooses a
        // project.
        QWidget *target = AOnArrow ? AItem->ArrowButton() : AItem->Title();
        brim::test::UserClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() / 2));
    }
    QString Digest() const
    {
        // The service lists the digest as lowercase hex, which is what toHex() gives.
        return QString::fromLatin1(QCryptographicHash::hash(ReadFile(File), QCryptographicHash::Md5).toHex());
    }

    QTemporaryDir Files;
    QString Email;
    QString File;
    QStringList Alerts;
    std::unique_ptr<TForm_UploadPeltis> Dialog;
};

TEST_F(PeltisUploadTest, UploadRoundTripWithSetsAndRememberedChoices)
{
    // A team with a project set that nests another set, besides the personal team.
    const QString team = Admin({QStringLiteral("add-team"), QStringLiteral("Design")});
    Admin({QStringLiteral("add-member"), team, Email});
    // The team ends up with the set "Mobile apps", holding "Login flow" and the set "Tablet" with
    // "Checkout" in it, and with "Web site" beside the set.
    const QString set = Admin({QStringLiteral("add-set"), team, QStringLiteral("Mobile apps")});
    const QString login = Admin({QStringLiteral("add-project"), team, QStringLiteral("Login flow"), QStringLiteral("--parent"), set});
    const QString inner = Admin({QStringLiteral("add-set"), team, QStringLiteral("Tablet"), QStringLiteral("--parent"), set});
    Admin({QStringLiteral("add-project"), team, QStringLiteral("Checkout"), QStringLiteral("--parent"), inner});
    Admin({QStringLiteral("add-project"), team, QStringLiteral("Web site")});

    OpenDialog();
    EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join(u'|').toStdString();
    // The personal team comes first by default, and it has no projects yet.
    ASSERT_EQ(Dialog->Cmb_Team->count(), 2);
    EXPECT_EQ(Dialog->Cmb_Team->currentText(), QStringLiteral("Personal"));
    EXPECT_EQ(Dialog->ProjectBox()->ListItems().size(), 0);
    // There is nothing to upload to yet, but a project can be created.
    EXPECT_FALSE(Dialog->Btn_Upload->isEnabled());
    EXPECT_TRUE(Dialog->Btn_AddNewProject->isEnabled());

    // The user picks the team: its first project, inside the set, is chosen and its set opens.
    Dialog->Cmb_Team->setFocus();
    // There are two teams, so one step away from the current one reaches the other, whichever
    // comes first.
    QTest::keyClick(Dialog->Cmb_Team, Dialog->Cmb_Team->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
    WaitIdle();
    ASSERT_EQ(Dialog->Cmb_Team->currentText(), QStringLiteral("Design"));
    TProjectComboBox *box = Dialog->ProjectBox();
    // Only the top level counts here: the set "Mobile apps" and the project "Web site".
    ASSERT_EQ(box->ListItems().size(), 2);
    ASSERT_NE(box->Selected(), nullptr);
    // The set itself cannot be chosen, so the first project inside it is taken.
    EXPECT_EQ(box->Selected()->ID, login);
    EXPECT_FALSE(box->ListItems()[0]->Data()->Collapse);
    // The choice is stored at once, with the project kept per team.
    EXPECT_EQ(GetAppOption()->PeltisData.LastSelectedTeamID, team);
    EXPECT_EQ(GetAppOption()->PeltisData.GetLastSelectProjectID(team), login);

    // The nested set opens with its arrow; its project is chosen with the mouse.
    brim::test::UserClick(box, Qt::LeftButton);
    ASSERT_TRUE(Wait([box] { return box->Popup()->isVisible(); }));
    // Index 1 inside "Mobile apps" is "Tablet", after "Login flow".
    TProjectComboBoxItem *tablet = box->ListItems()[0]->ItemList()[1];
    ASSERT_TRUE(tablet->Data()->IsAppSet);
    ClickRow(tablet, true);
    EXPECT_FALSE(tablet->Data()->Collapse);
    // Both sets are open now: Mobile apps, Login flow, Tablet, Checkout and Web site.
    EXPECT_EQ(box->VisibleRowCount(), 5);
    ClickRow(tablet); // a set's title chooses nothing
    EXPECT_EQ(box->Selected()->ID, login);
    // Pictures of the dialog and the open box for a look (BRIM_SHOT_DIR names the folder).
    if (const QString shots = qEnvironmentVariable("BRIM_SHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(Dialog->grab().save(shots + QStringLiteral("/handoff-upload-dialog.png")));
        EXPECT_TRUE(box->Popup()->grab().save(shots + QStringLiteral("/handoff-project-box.png")));
    }
    ClickRow(tablet->ItemList()[0]);
    EXPECT_FALSE(box->Popup()->isVisible());
    EXPECT_EQ(box->TextLabel()->text(), QStringLiteral("Checkout"));
    const QString checkout = box->Selected()->ID;
    EXPECT_EQ(GetAppOption()->PeltisData.GetLastSelectProjectID(team), checkout);

    // A new project, named after the open one, goes to the head of the list and is chosen.
    brim::test::UserClick(Dialog->Btn_AddNewProject, Qt::LeftButton);
    ASSERT_TRUE(Dialog->Lay_CreateProject->isVisible());
    EXPECT_EQ(Dialog->Edt_ProjectName->text(), QStringLiteral("Shop app"));
    // While the panel for a new project is open, the form refuses to close.
    EXPECT_FALSE(Dialog->FormCanClose());
    // The keys are added to the suggested name, which gives "Shop app 2".
    QTest::keyClicks(Dialog->Edt_ProjectName, QStringLiteral(" 2"));
    brim::test::UserClick(Dialog->Rb_Team, Qt::LeftButton);
    brim::test::UserClick(Dialog->Btn_Create, Qt::LeftButton);
    WaitIdle();
    EXPECT_FALSE(Dialog->Lay_CreateProject->isVisible());
    EXPECT_TRUE(Dialog->FormCanClose());
    ASSERT_NE(box->Selected(), nullptr);
    EXPECT_EQ(box->Selected()->Name, QStringLiteral("Shop app 2"));
    // Compares pointers: the chosen project is the very object in the first row, not an equal
    // copy.
    EXPECT_EQ(box->ListItems()[0]->Data(), box->Selected());
    const QString created = box->Selected()->ID;

    // The upload: the bar stays at 90 or below until the service confirms.
    brim::test::UserClick(Dialog->Btn_Upload, Qt::LeftButton);
    ASSERT_TRUE(Wait([this] { return Dialog->Pnl_Message->isVisible(); }));
    EXPECT_EQ(Dialog->Lab_Msg->text(), QStringLiteral("Upload completed"));
    const QList<int> values = Dialog->ProgressValues();
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 100);
    // The loop stops before the last value, which is the 100 checked above.
    for (qsizetype i = 0; i + 1 < values.size(); ++i) {
        EXPECT_LE(values[i], 90) << i;
    }
    // Asks the service rather than the dialog. The row must carry the size and MD5 of the local
    // file, which shows that the content arrived whole.
    const QString listed = Admin({QStringLiteral("projects"), team});
    EXPECT_TRUE(listed.contains(created + QStringLiteral("\tproject\t-\tShop app 2\t") +
                                QString::number(ReadFile(File).size()) + u'\t' + Digest()))
        << listed.toStdString();

    // The page opens with a one-time code, never the sign-in token.
    brim::test::UserClick(Dialog->Btn_CheckProject, Qt::LeftButton);
    // The one-time code has to be fetched first, so the address appears some time after the click.
    ASSERT_TRUE(Wait([] { return !PeltisOpened().isEmpty(); }));
    // Only the beginning is compared, as the code differs from one opening to the next.
    EXPECT_TRUE(PeltisOpened()[0].startsWith(Service->BaseURL() + QStringLiteral("/handoff/gotomyapps?appID=") + created));
    EXPECT_FALSE(PeltisOpened()[0].contains(Dialog->Persenter()->Model()->Token()));

    // The same file again: only the toast, no transfer.
    brim::test::UserClick(Dialog->Btn_CancelCheck, Qt::LeftButton);
    EXPECT_FALSE(Dialog->isVisible());
    // A new dialog is built, so the team and project found below can come only from the options.
    Dialog.reset();
    OpenDialog();
    EXPECT_EQ(Dialog->Cmb_Team->currentText(), QStringLiteral("Design")) << "the team is remembered";
    ASSERT_NE(Dialog->ProjectBox()->Selected(), nullptr);
    EXPECT_EQ(Dialog->ProjectBox()->Selected()->ID, created) << "the project is remembered";
    brim::test::UserClick(Dialog->Btn_Upload, Qt::LeftButton);
    WaitIdle();
    // No transfer starts and no result panel is awaited; the toast is what tells that the check
    // has ended.
    ASSERT_TRUE(Wait([this] { return !Dialog->LastToast().isEmpty(); }));
    EXPECT_EQ(Dialog->LastToast(), QStringLiteral("Project not modified. No need to upload."));
    EXPECT_TRUE(Dialog->ProgressValues().isEmpty());
    EXPECT_FALSE(Dialog->Pnl_Progress->isVisible());
}

TEST_F(PeltisUploadTest, MissingFileAndRefusedSignInAreShown)
{
    // The path lies in the temporary folder, but nothing is ever written there.
    File = Files.filePath(QStringLiteral("never-saved.bl"));
    OpenDialog();
    ASSERT_TRUE(Alerts.isEmpty());
    // Uploading needs a chosen project, and the new account has none, so one is created with the
    // suggested name.
    brim::test::UserClick(Dialog->Btn_AddNewProject, Qt::LeftButton);
    brim::test::UserClick(Dialog->Btn_Create, Qt::LeftButton);
    WaitIdle();
    brim::test::UserClick(Dialog->Btn_Upload, Qt::LeftButton);
    // The whole list is compared, so a second alert would fail the case as well.
    EXPECT_EQ(Alerts, QStringList{QStringLiteral("Please save the project before uploading!")});

    // An ended login cannot sign in to the hand-off service.
    Alerts.clear();
    Dialog.reset();
    // The application still believes it is signed in; only the service has ended the login.
    Service->Admin({QStringLiteral("accounts"), QStringLiteral("revoke"), Email});
    OpenDialog();
    EXPECT_EQ(Alerts, QStringList{QStringLiteral("Peltis login failed. Please try again later.")});
    // The support line of the error panel names where to write.
    EXPECT_TRUE(Dialog->Lab_Support->text().contains(TURLHelper::SupportMail())) << Dialog->Lab_Support->text().toStdString();
    EXPECT_FALSE(TURLHelper::SupportMail().isEmpty());
    // The label's text is a template, and its placeholder must have been filled with the address.
    EXPECT_FALSE(Dialog->Lab_Support->text().contains(QLatin1String("%s")));
    // Without a sign-in no teams are loaded, and so there is no target for an upload.
    EXPECT_EQ(Dialog->Cmb_Team->count(), 0);
    EXPECT_FALSE(Dialog->Btn_Upload->isEnabled());
}

TEST(PeltisProjectBox, EdgeCases)
{
    // Projects: "a" alone, set "S" with "b" and "c", an empty set "E", then more rows.
    auto project = [](const QString &AName, bool ASet = false) {
        auto *p = new TPeltisBlProject;
        p->Name = AName;
        p->ID = AName + QStringLiteral("-id");
        p->IsAppSet = ASet;
        return p;
    };
    struct Case
    {
        const char *Name;
        int Extra; // single projects after the set
        bool SelectInSet;
        int Rows;
        int PopupHeight;
    };
    // A row is 26 high: 3 rows make 78, 5 make 130 and 8 make 208. A ninth row leaves the height
    // at 208 and scrolls instead. Collapsed, the list shows a, S and E; opening S adds b and c.
    // Extra = -1 stands for a list without any items.
    for (const Case &c : {Case{"collapsed", 0, false, 3, 78}, Case{"selected inside opens its set", 0, true, 5, 130},
                          Case{"eight rows", 5, false, 8, 208}, Case{"nine rows scroll", 6, false, 9, 208},
                          Case{"empty list", -1, false, 0, 0}}) {
        QList<TPeltisBlProject *> items;
        if (c.Extra >= 0) {
            items << project(QStringLiteral("a"));
            TPeltisBlProject *s = project(QStringLiteral("S"), true);
            s->AppSets << project(QStringLiteral("b")) << project(QStringLiteral("c"));
            items << s << project(QStringLiteral("E"), true);
            for (int i = 0; i < c.Extra; ++i)
                items << project(QStringLiteral("x%1").arg(i));
        }
        QWidget host;
        host.resize(300, 100);
        // The host window is the parent and deletes the box at the end of each round.
        auto *box = new TProjectComboBox(&host);
        box->setGeometry(10, 10, 240, 26);
        host.show();
        box->SetItems(items);
        if (c.SelectInSet)
            box->SetSelected(items[1]->AppSets[1]);
        EXPECT_EQ(box->VisibleRowCount(), c.Rows) << c.Name;
        EXPECT_EQ(box->Popup()->height(), c.PopupHeight) << c.Name;
        EXPECT_EQ(box->Popup()->width(), box->width()) << c.Name;
        if (c.SelectInSet) {
            EXPECT_EQ(box->TextLabel()->text(), QStringLiteral("c"));
            // The row of the chosen project is highlighted inside its set, and no highlight is
            // left on the first row.
            EXPECT_TRUE(box->ListItems()[1]->ItemList()[1]->IsHoverOrSelect());
            EXPECT_FALSE(box->ListItems()[0]->IsHoverOrSelect());
        }
        if (c.Extra < 0) {
            EXPECT_TRUE(box->TextLabel()->text().isEmpty());
        }
        // Runs for the first layout only, where the empty set "E" is the third row and nothing has
        // been chosen.
        if (c.Extra == 0 && !c.SelectInSet) {
            // An empty set is one row with an arrow and cannot be chosen.
            TProjectComboBoxItem *empty = box->ListItems()[2];
            // Asked relative to the row, because the pop-up is still closed and isVisible() would
            // be false.
            EXPECT_TRUE(empty->ArrowButton()->isVisibleTo(empty));
            int changes = 0;
            // Connected after the list was filled, so only the clicks below are counted.
            box->OnChange = [&changes] { ++changes; };
            box->TogglePopup();
            brim::test::UserClick(empty->Title(), Qt::LeftButton, {}, QPoint(5, 5));
            // Also shows that filling the list does not choose a project by itself.
            EXPECT_EQ(box->Selected(), nullptr);
            EXPECT_EQ(changes, 0);
            brim::test::UserClick(box->ListItems()[0]->Title(), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_EQ(changes, 1);
            // The box hands back the project object it was given, not a copy.
            EXPECT_EQ(box->Selected(), items[0]);
        }
        // The test made these projects and the box refers to them, so they are freed only after
        // the last check.
        qDeleteAll(items);
    }
}

TEST(PeltisProjectBox, ProjectsAndNestedSetsAreReadFromTheReply)
{
    TPeltisBlProject p;
    // Sets are read recursively: "S" holds the project "a" and the set "T", which holds "b". An
    // entry without isAppSet counts as a project.
    p.ParseFromJson(QJsonObject{
        {"name", "S"},
        {"_id", "1"},
        {"isAppSet", true},
        {"appSets", QJsonArray{QJsonObject{{"name", "a"}, {"_id", "2"}},
                               QJsonObject{{"name", "T"}, {"_id", "3"}, {"isAppSet", true},
                                           {"appSets", QJsonArray{QJsonObject{{"name", "b"}, {"_id", "4"}}}}}}}});
    ASSERT_EQ(p.AppSets.size(), 2);
    EXPECT_FALSE(p.AppSets[0]->IsAppSet);
    ASSERT_EQ(p.AppSets[1]->AppSets.size(), 1);
    EXPECT_EQ(p.AppSets[1]->AppSets[0]->ID, QStringLiteral("4"));
    TPeltisBlProject flat;
    // The appSets list has an entry, yet it is ignored because isAppSet is false. The missing _id
    // leaves the ID empty.
    flat.ParseFromJson(QJsonObject{{"name", "x"}, {"isAppSet", false}, {"appSets", QJsonArray{QJsonObject{}}}});
    EXPECT_TRUE(flat.AppSets.isEmpty()) << "a project never reads sets";
    EXPECT_TRUE(flat.ID.isEmpty());
    // The transfer fills nine tenths of the bar: 50 percent becomes 45 and 100 becomes 90. The
    // last tenth is left for the service's confirmation.
    EXPECT_EQ(TPeltisPersenter::UploadBarValue(50), 45);
    EXPECT_EQ(TPeltisPersenter::UploadBarValue(5), 4); // 4.5 goes to the even neighbour
    EXPECT_EQ(TPeltisPersenter::UploadBarValue(100), 90);
}

} // namespace
} // namespace brim::test
