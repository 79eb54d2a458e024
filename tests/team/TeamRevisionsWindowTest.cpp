// The revisions window of a team project against a stand-in of the service:
// the rows numbered from the top down to 1, the selected row's buttons, the
// comment callout, copying a preview address, and saving a revision as a
// personal project with a new ID (downloaded through the request layer).
#include "libs/vxlib/kit/UPromptWindows.h"
#include "support/UserInput.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "resources/UGlobalTypes.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "team/sync/FormTeamProjectRevision.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"

namespace {

using brim::test::ServiceStandIn;
using brim::test::TStandInReply;

// A team project container with one page, under the given project ID.
QByteArray RevisionsTeamContainer(const QString &AID)
{
    // Sync ID and team project type make this a team container: its index carries the "enterprise"
    // element that the save test expects to find here and to miss in the saved copy.
    TBrimDocument doc;
    TBrimProjectParam *p = doc.ProjectParam();
    p->Title = QStringLiteral("Shop");
    p->ID = AID;
    p->ProjectType = ptTeamProject;
    p->Params.BrimPlatform = MtWeb;
    p->Params.FDefaultPageSize = QSize(1024, 800);
    p->Params.FBackgroundColor = 0xFFFFFFFFu;
    doc.EnterpriseParams()->SyncID = QStringLiteral("sync-1");
    doc.EnterpriseParams()->SyncVersion = 3;
    doc.AddPage(doc.MainModule(), QStringLiteral("Home"));
    // The buffer has to be open before the document writes into it. The returned QByteArray shares
    // or copies the bytes, so it stays valid after the local buffer is gone.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.Write(buffer, true, true);
    return buffer.data();
}

// Reads the main index entry out of the container and parses it into the caller's document. The
// returned node is only a handle into ADoc, so ADoc must outlive it, while the local bytes may go
// because load_buffer keeps its own copy. If parsing fails the node is null and answers every
// lookup with nothing, so a caller testing for absence should first test for something that must
// be there.
pugi::xml_node RevisionsIndexRoot(pugi::xml_document &ADoc, const QByteArray &AContainer)
{
    TBrimZipFile zip;
    zip.Open(AContainer, false);
    const QByteArray bytes = zip.Read(BrimMainIndexEntry);
    ADoc.load_buffer(bytes.constData(), size_t(bytes.size()));
    return ADoc.document_element();
}

// Builds one list element with the field names of the service. AServiceVersion goes out as
// "Version" and is chosen to differ from the number the window should show.
QJsonObject RevisionsEntry(const char *ATime, const char *AAuthor, const QString &AMessage, const QString &AURL,
                           const QString &APreview, int AServiceVersion)
{
    return QJsonObject{{QStringLiteral("AddTime"), QString::fromLatin1(ATime)},
                       {QStringLiteral("Author"), QString::fromLatin1(AAuthor)},
                       {QStringLiteral("Message"), AMessage},
                       {QStringLiteral("URL"), AURL},
                       {QStringLiteral("PreviewURL"), APreview},
                       {QStringLiteral("Version"), AServiceVersion}};
}

// Fixture that runs the window against a local server. The window's toast, alert, save dialog and
// download hooks are redirected into string lists, so a test can tell what the user would have
// seen, and an empty list proves that nothing was shown.
class TeamRevisionsWindowTest : public ::testing::Test
{
protected:
    // Starts from a fresh project manager factory and a running server before any address is read.
    // A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Temp.isValid());
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ASSERT_TRUE(Server.StartAsService());
        UHttpUtilsEx::SetToken(QStringLiteral("revisions-token"));
        // Only the path is kept, because recorded requests are counted and routes are registered
        // by path, without host or query.
        RevisionsPath = QUrl(TURLHelper::TeamURL().ProjectRevisions()).path();
        TeamBytes = RevisionsTeamContainer(QStringLiteral("11111111-2222-3333-4444-555555555555"));
        // The reply reads TeamBytes when the request arrives, so the member must keep its value
        // for as long as downloads can run.
        Server.On(QStringLiteral("/files/rev3.blt"), [this](const brim::test::TRecordedRequest &) {
            TStandInReply reply;
            reply.ContentType = "application/octet-stream";
            reply.Body = TeamBytes;
            return reply;
        });
        // The route behind the second row, which makes its download fail with a 404.
        Server.On(QStringLiteral("/files/gone.blt"), [](const brim::test::TRecordedRequest &) {
            TStandInReply reply;
            reply.Status = 404;
            reply.Body = "gone";
            return reply;
        });
        // The file addresses in the list must be absolute, and the server's base address is asked
        // for only once it is running.
        const QString base = Server.BaseURL();
        // Each row covers a different case. Row 0 has a comment with a line break and a real
        // preview address, row 1 has no comment, "-" as preview and a file that answers 404, and
        // row 2 has an empty preview address. The service versions 7, 9 and 2 are out of order on
        // purpose, so they cannot be mistaken for the shown numbers 3, 2 and 1.
        Server.OnEnvelope(RevisionsPath,
                          QJsonArray{RevisionsEntry("2026-12-03T09:05:00Z", "Ann", QStringLiteral("Checkout\r\nand cart"),
                                                    base + QStringLiteral("/files/rev3.blt"),
                                                    QStringLiteral("https://share.test/r/3"), 7),
                                     RevisionsEntry("2026-12-02T10:00:00Z", "Bo", QString(),
                                                    base + QStringLiteral("/files/gone.blt"), QStringLiteral("-"), 9),
                                     RevisionsEntry("2026-12-01T08:30:00Z", "Ann", QStringLiteral("First"),
                                                    base + QStringLiteral("/files/rev3.blt"), QString(), 2)});
        // A known text in the clipboard lets a test prove that a click copied nothing.
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // Undoes the process-wide state: an open callout, the token, the settings provider, the loaded
    // addresses and the factory instance would otherwise reach the next test.
    void TearDown() override
    {
        TPromptMessage::HidePrompt();
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
        TProjectManagerFactory::ReleaseInstance();
    }

    // A shown window with its rows loaded.
    std::unique_ptr<TFormTeamProjectRevisions> OpenWindow()
    {
        // The project ID is set before the window is shown, since it goes out as the "ID" value of
        // the list request. The function waits only until the window is exposed; the list arrives
        // later through the event loop, so each test waits for its row count itself.
        auto window = std::make_unique<TFormTeamProjectRevisions>();
        window->ProjectID = QStringLiteral("sync-1");
        window->ProjectName = QStringLiteral("Shop");
        window->ShowToast = [this](const QString &AText) { Toasts << AText; };
        window->ShowAlert = [this](const QString &AText) { Alerts << AText; };
        // SaveName is read when the dialog would open, so a test can change it between clicks.
        // Left empty, it plays the part of a cancelled dialog.
        window->AskSaveFileName = [this](const QString &AProposed) {
            Proposed << AProposed;
            return SaveName;
        };
        window->OnDownloaded = [this](const QString &AFile) { Downloaded << AFile; };
        window->show();
        // EXPECT is used because the ASSERT macros need a function returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    // Gives the middle of a named part of a row in viewport coordinates, ready for a mouse event.
    // The parts are not widgets of their own, so their place is computed by the renderer from the
    // row's rectangle. An empty rectangle fails the test, so select a row before asking for one of
    // its buttons.
    QPoint ElementCenter(TFormTeamProjectRevisions &AWindow, int ARow, const char *AElement)
    {
        THistoryVersionListBoxItem *row = AWindow.Row(ARow);
        const QRect r = TFrameHistoryItemRender::ElementRect(*row, QString::fromLatin1(AElement),
                                                             AWindow.Lst_Version->visualItemRect(row));
        EXPECT_FALSE(r.isEmpty()) << AElement;
        return r.center();
    }
    // Selects a row by clicking its version label, a spot that is not a button and so triggers
    // nothing else.
    void ClickRow(TFormTeamProjectRevisions &AWindow, int ARow)
    {
        brim::test::UserClick(AWindow.Lst_Version->viewport(), Qt::LeftButton, {}, ElementCenter(AWindow, ARow, "Lab_Version"));
    }
    // Counts recorded requests by exact path, ignoring the query. Zero shows that a download was
    // never sent.
    int RequestsTo(const QString &APath) const
    {
        int n = 0;
        for (const brim::test::TRecordedRequest &r : Server.Requests())
            n += r.Path == APath ? 1 : 0;
        return n;
    }

    // The directory and the files saved into it are deleted together with the fixture.
    QTemporaryDir Temp;
    ServiceStandIn Server;
    QString RevisionsPath;
    // The exact bytes served as the revision, kept so that the saved file can be compared with its
    // source.
    QByteArray TeamBytes;
    QString SaveName;
    QStringList Toasts, Alerts, Proposed, Downloaded;
};

TEST_F(TeamRevisionsWindowTest, RowsAreNumberedFromTheTopDownToOne)
{
    auto window = OpenWindow();
    // Runs the event loop until the list has arrived. The 60 seconds are only an upper limit, as
    // the wait ends as soon as the condition holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->RowCount() == 3; }, 60000));
    EXPECT_EQ(window->Title(), QStringLiteral("Revision history"));
    EXPECT_EQ(window->Lab_Version->text(), QStringLiteral("Revision"));
    EXPECT_EQ(window->Lab_Date->text(), QStringLiteral("Date"));
    EXPECT_EQ(window->Lab_Owner->text(), QStringLiteral("Creator"));
    EXPECT_EQ(window->Lab_Comment->text(), QStringLiteral("Comments"));
    // Opening the window must ask for the list exactly once.
    EXPECT_EQ(RequestsTo(RevisionsPath), 1);
    EXPECT_EQ(Server.Last().QueryValue(QStringLiteral("ID")), QStringLiteral("sync-1"));
    // With three rows, row 0 shows 3, row 1 shows 2 and row 2 shows 1: the number comes from the
    // position, not from the 7, 9 and 2 in the reply.
    const QStringList versions = {window->Row(0)->VersionText(), window->Row(1)->VersionText(),
                                  window->Row(2)->VersionText()};
    EXPECT_EQ(versions, (QStringList{"3", "2", "1"})) << "whatever the service numbered them";
    EXPECT_EQ(window->Row(0)->OwnerText(), QStringLiteral("Ann"));
    // The line break is dropped without a space in its place, so "Checkout\r\nand cart" turns into
    // "Checkoutand cart".
    EXPECT_EQ(window->Row(0)->CommentText(), QStringLiteral("Checkoutand cart")) << "one line";
    // The service sends UTC and the row shows local time. The expected text goes through the same
    // conversion, so the check holds in any time zone.
    EXPECT_EQ(window->Row(0)->DateText(),
              QDateTime(QDate(2026, 12, 3), QTime(9, 5), Qt::UTC).toLocalTime().toString(QStringLiteral("MM/dd/yyyy hh:mm")));
    // The first three labels of a row line up with the header cells.
    for (const auto &[element, head] : {std::pair{"Lab_Version", window->Head_Version},
                                        std::pair{"Lab_Date", window->Head_Date},
                                        std::pair{"Lab_Owner", window->Head_Owner}}) {
        SCOPED_TRACE(element);
        const QRect r = TFrameHistoryItemRender::ElementRect(*window->Row(0), QString::fromLatin1(element),
                                                             window->Lst_Version->visualItemRect(window->Row(0)));
        // The header cell and the row label live in different widgets, so both positions are
        // mapped to the window before their x values are compared.
        const QPoint cell = head->mapTo(window.get(), QPoint(0, 0));
        const QPoint label = window->Lst_Version->viewport()->mapTo(window.get(), r.topLeft());
        EXPECT_NEAR(label.x(), cell.x() + THistoryVersionListBoxItem::LabelMarginLeft, 2);
        // The label is narrower than its header cell by exactly the two margins; only the left
        // edge has a tolerance of 2 pixels.
        EXPECT_EQ(r.width(), head->width() - THistoryVersionListBoxItem::LabelMarginLeft -
                                 THistoryVersionListBoxItem::LabelMarginRight);
    }
}

TEST_F(TeamRevisionsWindowTest, OnlyTheSelectedRowShowsItsButtons)
{
    auto window = OpenWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->RowCount() == 3; }, 60000));
    // Before the first click no row is selected, so no row may offer a download.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(window->Row(i)->IsDownloadVisible());
    }
    // A row to select and whether its copy button should then be visible.
    struct Case
    {
        int Row;
        bool Copy;
    };
    // Only the address "-" hides the copy button. Row 2 has an empty address and still shows it.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.Row);
        ClickRow(*window, c.Row);
        // All rows are checked after each click, so a button left behind on the row selected
        // before is noticed too.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(window->Row(i)->IsDownloadVisible(), i == c.Row);
        }
        EXPECT_EQ(window->Row(c.Row)->IsCopyVisible(), c.Copy) << "no copy button for the address \"-\"";
    }
    // An empty preview address shows the button, which then does nothing.
    brim::test::UserClick(window->Lst_Version->viewport(), Qt::LeftButton, {}, ElementCenter(*window, 2, "Btn_Copy"));
    // The text from SetUp is still there, so the click neither copied an empty string nor cleared
    // the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(Toasts.isEmpty());
    // A click where a hidden button would be does nothing but select.
    const QPoint hidden = ElementCenter(*window, 2, "Btn_Download") +
                          QPoint(0, window->Lst_Version->visualItemRect(window->Row(0)).top() -
                                        window->Lst_Version->visualItemRect(window->Row(2)).top());
    // Row 2 is selected here, so row 0 shows no button to ask for. The spot is taken from row 2
    // and moved by the difference of the row tops: with tops at 0 and 60 it moves up by 60. The
    // click selects row 0 but must not also count as a press on the button that appears there.
    brim::test::UserClick(window->Lst_Version->viewport(), Qt::LeftButton, {}, hidden);
    EXPECT_TRUE(window->Row(0)->IsDownloadVisible());
    EXPECT_TRUE(Proposed.isEmpty()) << "no save dialog from a button that was not shown";

    // Row 0 is selected, so its copy button has a rectangle to click.
    ClickRow(*window, 0);
    brim::test::UserClick(window->Lst_Version->viewport(), Qt::LeftButton, {}, ElementCenter(*window, 0, "Btn_Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://share.test/r/3"));
    // Exactly one toast in the whole test: the earlier click on the empty address added none.
    EXPECT_EQ(Toasts, QStringList{QStringLiteral("Copied to clipboard.")});
    EXPECT_EQ(TFrameHistoryItemRender::DownloadHint(), QStringLiteral("Export to BL file"));
    EXPECT_EQ(TFrameHistoryItemRender::CopyHint(), QStringLiteral("Copy"));
}

TEST_F(TeamRevisionsWindowTest, TheCommentCalloutFollowsTheMouse)
{
    auto window = OpenWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->RowCount() == 3; }, 60000));
    QWidget *viewport = window->Lst_Version->viewport();
    // The callout is looked up straight after the move, with no further waiting, so it has to open
    // while the move is handled.
    QTest::mouseMove(viewport, ElementCenter(*window, 0, "Lab_Comment"));
    ASSERT_TRUE(TPromptMessage::Current());
    // The callout keeps the line break that the row itself drops.
    EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), QStringLiteral("Checkout\r\nand cart")) << "whole";
    QTest::mouseMove(viewport, ElementCenter(*window, 0, "Lab_Version"));
    EXPECT_FALSE(TPromptMessage::Current()) << "off the comment";
    // Row 1 has an empty message, so resting on its comment cell must not open an empty callout.
    QTest::mouseMove(viewport, ElementCenter(*window, 1, "Lab_Comment"));
    EXPECT_FALSE(TPromptMessage::Current()) << "a row without a comment";
    QTest::mouseMove(viewport, ElementCenter(*window, 2, "Lab_Comment"));
    // ASSERT, because the next line uses the pointer.
    ASSERT_TRUE(TPromptMessage::Current());
    EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), QStringLiteral("First"));
}

TEST_F(TeamRevisionsWindowTest, ASavedRevisionIsAPersonalProjectWithANewID)
{
    const QString target = Temp.filePath(QStringLiteral("Shop r3.bl"));
    // The target exists beforehand. That shows a failed download leaves it alone and a successful
    // one replaces it.
    ASSERT_TRUE(brim::test::WriteFile(target, "an older file"));
    auto window = OpenWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->RowCount() == 3; }, 60000));

    // A cancelled save dialog starts no download.
    ClickRow(*window, 0);
    // SaveName is still empty, so the dialog counts as cancelled after the project name was
    // proposed.
    brim::test::UserClick(window->Lst_Version->viewport(), Qt::LeftButton, {}, ElementCenter(*window, 0, "Btn_Download"));
    EXPECT_EQ(Proposed, QStringList{QStringLiteral("Shop")});
    EXPECT_EQ(RequestsTo(QStringLiteral("/files/rev3.blt")), 0);
    EXPECT_TRUE(window->isVisible());

    // A failed download: an alert, the window stays, the file is untouched.
    SaveName = target;
    // Row 1 points to the address that answers 404.
    ClickRow(*window, 1);
    brim::test::UserClick(window->Lst_Version->viewport(), Qt::LeftButton, {}, ElementCenter(*window, 1, "Btn_Download"));
    // The progress bar is up as soon as the click returns, while the answer is still to come
    // through the event loop.
    EXPECT_TRUE(window->Pb_Progress->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Alerts.isEmpty(); }, 60000));
    EXPECT_EQ(Alerts, QStringList{QStringLiteral("File download failed")});
    EXPECT_FALSE(window->Pb_Progress->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(brim::test::ReadFile(target), QByteArray("an older file"));

    // The same window is used again after the failure, so a failed download must leave it ready
    // for the next one.
    ClickRow(*window, 0);
    brim::test::UserClick(window->Lst_Version->viewport(), Qt::LeftButton, {}, ElementCenter(*window, 0, "Btn_Download"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Downloaded.isEmpty(); }, 60000));
    EXPECT_EQ(Downloaded, QStringList{target});
    // Success closes the window with mrOk. The object is still held by the unique_ptr, so its
    // result can be read.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), int(mrOk));
    const QByteArray saved = brim::test::ReadFile(target);
    // The saved bytes must be a valid project before the index is read, or the checks for
    // something missing would prove nothing.
    ASSERT_TRUE(TProjectManager::ValidateFileFormat(saved));
    // Two documents, because each root node points into its own one.
    pugi::xml_document savedIndex, teamIndex;
    const pugi::xml_node savedRoot = RevisionsIndexRoot(savedIndex, saved);
    const pugi::xml_node teamRoot = RevisionsIndexRoot(teamIndex, TeamBytes);
    // The served container does have the element, so its absence in the saved file means that
    // saving removed it.
    ASSERT_TRUE(teamRoot.child("enterprise"));
    EXPECT_FALSE(savedRoot.child("enterprise")) << "a personal project";
    EXPECT_STRNE(savedRoot.attribute("ID").value(), teamRoot.attribute("ID").value()) << "a new project ID";
    // 36 characters is the plain form of an ID, 8-4-4-4-12 digits with four hyphens and no braces.
    EXPECT_EQ(QString::fromUtf8(savedRoot.attribute("ID").value()).size(), 36);
}

TEST_F(TeamRevisionsWindowTest, OnlyWebAddressesAreFetched)
{
    // A reply naming a local file (here a valid team project) fetches nothing.
    const QString local = Temp.filePath(QStringLiteral("local.blt"));
    // The local file is a valid container, so a refusal cannot be put down to bad content.
    ASSERT_TRUE(brim::test::WriteFile(local, TeamBytes));
    // Replaces the list set up by the fixture and must come before the window opens, since the
    // window asks for the list only then. Waiting for one row instead of three confirms the
    // change.
    Server.OnEnvelope(RevisionsPath,
                      QJsonArray{RevisionsEntry("2026-12-03T09:05:00Z", "Ann", QString(),
                                                QUrl::fromLocalFile(local).toString(), QStringLiteral("-"), 1)});
    SaveName = Temp.filePath(QStringLiteral("Local copy.bl"));
    auto window = OpenWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->RowCount() == 1; }, 60000));
    ClickRow(*window, 0);
    brim::test::UserClick(window->Lst_Version->viewport(), Qt::LeftButton, {}, ElementCenter(*window, 0, "Btn_Download"));
    // Waits for either outcome, so an unwanted download fails the checks below at once instead of
    // running into the time limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Alerts.isEmpty() || !Downloaded.isEmpty(); }, 60000));
    EXPECT_EQ(Alerts, QStringList{QStringLiteral("File download failed")});
    EXPECT_TRUE(Downloaded.isEmpty());
    // Not even an empty target file may be left behind.
    EXPECT_FALSE(QFileInfo::exists(SaveName));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TeamRevisionsWindowTest, AFailedListIsAToast)
{
    // An envelope with error code 3, a message and no data. The service's own message has to reach
    // the user as a toast, and the list stays empty.
    Server.OnEnvelope(RevisionsPath, QJsonValue(), 3, QStringLiteral("No access to this project."));
    auto window = OpenWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Toasts.isEmpty(); }, 60000));
    EXPECT_EQ(Toasts, QStringList{QStringLiteral("No access to this project.")});
    EXPECT_EQ(window->RowCount(), 0);
}

TEST_F(TeamRevisionsWindowTest, TheRequestManagerOpensTheWindowAndHandsOverTheFile)
{
    // Makes the window known to the sync manager, which opens it below. The registration is global
    // and is taken back at the end of the test.
    TFormTeamProjectRevisions::RegisterWindow();
    const QString target = Temp.filePath(QStringLiteral("Opened.bl"));
    QStringList opened;
    bool ran = false;
    // The call that opens the window does not return while the window is modal, so the user's part
    // is played by a timer firing inside that event loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *window = qobject_cast<TFormTeamProjectRevisions *>(QApplication::activeModalWidget());
        // Ticks do nothing until the window is up and its three rows have arrived. The flag keeps
        // the clicks from being made twice.
        if (!window || ran || window->RowCount() != 3)
            return;
        // Set before the clicks, because they may run events and let another tick in.
        ran = true;
        poll.stop();
        EXPECT_EQ(window->ProjectID, QStringLiteral("sync-1"));
        // This window was created by the manager and not by OpenWindow, so its save dialog and
        // alert must be replaced here, before the click on the download button.
        window->AskSaveFileName = [target](const QString &) { return target; };
        window->ShowAlert = [](const QString &AText) { ADD_FAILURE() << AText.toStdString(); };
        brim::test::UserClick(window->Lst_Version->viewport(), Qt::LeftButton, {},
                          window->Lst_Version->visualItemRect(window->Row(0)).topLeft() + QPoint(20, 10));
        // Asked for only after the click above, since the button belongs to the selected row.
        const QRect r = TFrameHistoryItemRender::ElementRect(*window->Row(0), QStringLiteral("Btn_Download"),
                                                             window->Lst_Version->visualItemRect(window->Row(0)));
        brim::test::UserClick(window->Lst_Version->viewport(), Qt::LeftButton, {}, r.center());
    });
    poll.start();
    // Never left hanging: the window is closed after a generous while.
    QTimer::singleShot(20000, &poll, [] {
        // Closing the modal window lets the blocked call return, and the test then fails on its
        // checks instead of hanging. With poll as the context object, the shot is dropped if the
        // test has already ended.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    (new TSyncManager)->ShowProjectHistoryVersion(QStringLiteral("sync-1"), QStringLiteral("Shop"),
                                                  [&opened](const QString &AFile) { opened << AFile; });
    // Fails if the window never appeared or never got its three rows.
    EXPECT_TRUE(ran);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 60000));
    EXPECT_EQ(opened, QStringList{target});
    TSyncManager::RegisterRevisionsWindow(nullptr);
}

} // namespace
