// Team project synchronisation end to end at request level: brimservice runs
// on 127.0.0.1, A owns the team and B is its admin; each client keeps its own
// project file and drives the sync request layer and the project request
// manager the way the open project's sync does, merging what it receives.
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UHttpUtilsEx.h"
#include "support/BrimServiceFixture.h"
#include "support/TestSupport.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "team/sync/UEnterpriseSync.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <optional>
#include <tuple>
#include <sstream>

namespace {

using brim::test::BrimServiceFixture;

// The index here is one less than the number in the page's name: KTpsPage[2] is "Page 3". The same
// ID serves as the ID attribute in Main.blk and as the file name under BBX/, which is what ties a
// page to its content.
const QString KTpsPage[3] = {QStringLiteral("6B1D2F9A-0C1E-4F55-9C11-000000000001"),
                             QStringLiteral("6B1D2F9A-0C1E-4F55-9C11-000000000002"),
                             QStringLiteral("6B1D2F9A-0C1E-4F55-9C11-000000000003")};

// Project files and the patch archive both use this entry name, so a page taken from one can be
// stored in the other under the same key.
QString TpsBBX(const QString &AId)
{
    return QStringLiteral("BBX/") + AId + QStringLiteral(".bbx");
}

// Loads the whole archive into memory. The zip is discarded rather than closed because nothing is
// written back. Callers look entries up with value(), so a missing entry reads as empty bytes, not
// as an error.
QMap<QString, QByteArray> TpsEntries(const QString &AFile)
{
    QMap<QString, QByteArray> entries;
    TBrimZipFile zip;
    zip.Open(brim::test::ReadFile(AFile), false);
    for (const QString &name : zip.FileNames())
        entries.insert(name, zip.Read(name));
    zip.Discard();
    return entries;
}

// Builds a new archive from the map alone, so an entry left out of the map is gone from the file.
// A caller that changes one entry therefore reads the full set first. The ASSERT needs a void
// function and on failure leaves this helper, not the calling test.
void TpsWriteEntries(const QString &AFile, const QMap<QString, QByteArray> &AEntries)
{
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    for (auto it = AEntries.cbegin(); it != AEntries.cend(); ++it)
        zip.Write(it.key(), it.value());
    ASSERT_TRUE(brim::test::WriteFile(AFile, zip.Close()));
}

// Goes through a string stream because pugixml saves to a stream or writer, while the zip helpers
// take a QByteArray.
QByteArray TpsXml(const pugi::xml_document &ADoc)
{
    std::ostringstream out;
    ADoc.save(out);
    return QByteArray::fromStdString(out.str());
}

// A team project of three pages, never synchronised.
void TpsMakeProject(const QString &AFile)
{
    // The index is built in the state of a project unknown to the service: an empty syncid,
    // version 0 on the project and on each page, and each page marked modified. The tests compare
    // against these attributes after a push.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("project");
    root.append_attribute("name") = "Shop";
    root.append_child("params").append_child("projectParam");
    pugi::xml_node pages = root.append_child("pages");
    for (int i = 0; i < 3; ++i) {
        pugi::xml_node p = pages.append_child("page");
        p.append_attribute("name") = QStringLiteral("Page %1").arg(i + 1).toUtf8().constData();
        p.append_attribute("ID") = KTpsPage[i].toUtf8().constData();
        // The flags are the words "True" and "False" with a capital; later expectations compare
        // the text exactly.
        p.append_attribute("isfolder") = "False";
        p.append_attribute("isdeleted") = "False";
        p.append_attribute("ismodified") = "True";
        p.append_attribute("syncversion") = "0";
    }
    for (const char *name : {"trash", "deletes", "masters", "images"})
        root.append_child(name);
    pugi::xml_node e = root.append_child("enterprise");
    // Both values stay like this until the index answered to the push replaces Main.blk; from then
    // on syncid equals the project ID and syncversion reads 1.
    e.append_attribute("syncid") = "";
    e.append_attribute("syncversion") = "0";
    // Contents are numbered from one as well, so "original 2" belongs to KTpsPage[1]. The tests
    // use these texts to tell an untouched page from an edited one.
    QMap<QString, QByteArray> entries{{QStringLiteral("Main.blk"), TpsXml(doc)}};
    for (int i = 0; i < 3; ++i)
        entries.insert(TpsBBX(KTpsPage[i]), QStringLiteral("<page>original %1</page>").arg(i + 1).toUtf8());
    TpsWriteEntries(AFile, entries);
}

// An unknown ID gives a null node. pugixml lets a null node be read, yielding empty attributes, so
// a wrong ID shows up as an empty value in a comparison rather than a crash.
pugi::xml_node TpsPageNode(pugi::xml_document &ADoc, const QString &AId)
{
    return ADoc.document_element().child("pages").find_child_by_attribute("page", "ID", AId.toUtf8().constData());
}

// An empty page ID selects the "enterprise" node, which holds the values of the project as a
// whole. The distinction matters for syncversion, which exists both there and on each page. A
// missing attribute reads as an empty string.
QString TpsAttr(const QString &AFile, const QString &APageId, const char *AAttr)
{
    pugi::xml_document doc;
    const QByteArray index = TpsEntries(AFile).value(QStringLiteral("Main.blk"));
    doc.load_buffer(index.constData(), size_t(index.size()));
    pugi::xml_node n = APageId.isEmpty() ? doc.document_element().child("enterprise") : TpsPageNode(doc, APageId);
    return QString::fromUtf8(n.attribute(AAttr).value());
}

// An edit of one page: new content and the page marked modified.
void TpsEdit(const QString &AFile, int APage, const QByteArray &AContent)
{
    // The page's syncversion is left alone, so the file still says which revision the edit was
    // based on. A later check needs that to tell a one-sided change from a conflict.
    QMap<QString, QByteArray> entries = TpsEntries(AFile);
    pugi::xml_document doc;
    const QByteArray index = entries.value(QStringLiteral("Main.blk"));
    doc.load_buffer(index.constData(), size_t(index.size()));
    // The assignment changes an existing attribute and does not create one, so the index must
    // already carry ismodified for the page, as TpsMakeProject writes it.
    TpsPageNode(doc, KTpsPage[APage]).attribute("ismodified") = "True";
    entries.insert(QStringLiteral("Main.blk"), TpsXml(doc));
    entries.insert(TpsBBX(KTpsPage[APage]), AContent);
    TpsWriteEntries(AFile, entries);
}

// What the caller does with a received package: every entry replaces its own.
void TpsApply(const QString &AFile, QBuffer *AStream, bool AIsIndex)
{
    // On a null stream this returns before the file is touched. The callbacks come here after
    // seeing code 0, since a refusal may bring no stream.
    ASSERT_NE(AStream, nullptr);
    QMap<QString, QByteArray> entries = TpsEntries(AFile);
    // An answer has one of two shapes. A bare index is the new Main.blk itself and leaves the page
    // entries as they are; otherwise the bytes are a zip whose entries overwrite those of the same
    // name, and entries it does not mention stay.
    if (AIsIndex) {
        entries.insert(QStringLiteral("Main.blk"), AStream->data());
    } else {
        TBrimZipFile zip;
        zip.Open(AStream->data(), false);
        for (const QString &name : zip.FileNames())
            entries.insert(name, zip.Read(name));
        zip.Discard();
    }
    TpsWriteEntries(AFile, entries);
}

// One account together with its own copy of the project. Id stays 0 until a test looks it up in
// the team's member list, because registering and logging in do not supply it here.
struct TTpsClient
{
    QString Email;
    QString Token;
    QString File;
    qint64 Id = 0;
};

class TeamProjectSyncServiceTest : public brim::test::BrimServiceSuite
{
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, so the client
    // settings are restored in that case too.
    void SetUp() override
    {
        ASSERT_TRUE(Started);
        brim::test::EnsureInterfaceTexts();
        Service->PointClientAtService();
        ASSERT_TRUE(FDir.isValid());
    }
    void TearDown() override
    {
        // The token is static state of the HTTP layer. Without the reset, the next test would
        // start out as the client that acted last.
        UHttpUtilsEx::SetToken(QString());
        BrimServiceFixture::RestoreClientSettings();
    }

    TTpsClient NewClient(const QString &AEmail)
    {
        TTpsClient c;
        c.Email = AEmail;
        EXPECT_TRUE(Service->RegisterAccount(AEmail, QStringLiteral("sync-secret-1")));
        c.Token = Service->LoginToken(AEmail, QStringLiteral("sync-secret-1"));
        c.File = FDir.filePath(AEmail + QStringLiteral(".bl"));
        return c;
    }
    // The sync objects do not know who is calling; the identity is this one static token. Check,
    // Sync and Lock set it themselves and leave it set, so a direct request that follows them runs
    // as the client they were given last.
    static void ActAs(const TTpsClient &AClient) { UHttpUtilsEx::SetToken(AClient.Token); }

    QString TempFile(const QString &AName, const QByteArray &ABytes)
    {
        const QString path = FDir.filePath(AName);
        EXPECT_TRUE(brim::test::WriteFile(path, ABytes));
        return path;
    }

    // Result starts at -1 so that a check without an answer cannot be mistaken for success (0),
    // for "nothing changed" (2) or for a refusal (1010).
    struct TCheckResult
    {
        TSyncCheckInfo Info;
        TEnterpriseCallBackInfo Result{-1, {}};
    };
    TCheckResult Check(const TTpsClient &AClient, const QString &AProjectId)
    {
        ActAs(AClient);
        TCheckResult r;
        bool done = false;
        // The check is given the index alone, without page contents: the versions and modified
        // flags in Main.blk are what the client has to say about its side.
        const QString index = TempFile(QStringLiteral("check.blk"), TpsEntries(AClient.File).value("Main.blk"));
        FSync.Check(&FOwner, index, AProjectId,
                    [&](const TSyncCheckInfo &AInfo, const QString &, const TEnterpriseCallBackInfo &AResult,
                        const TBrimEnterpriseSync::TPublishProc &) {
                        r.Info = AInfo;
                        r.Result = AResult;
                        done = true;
                    });
        // qWaitFor runs the event loop while it waits, which lets the answer arrive, and returns
        // as soon as the condition holds. The 60 seconds are an upper bound, not a delay.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        return r;
    }

    // The pull (when there is something to take) and the merge of one
    // synchronisation, with the lists of the chosen side.
    TEnterpriseCallBackInfo Sync(const TTpsClient &AClient, const QString &AProjectId, const TSyncCheckInfo &ACheck,
                                 bool AMine)
    {
        // ACheck has to describe this client's file as it is now: its base version and page lists
        // drive both requests. AMine selects the lists and also the word sent along, so the two
        // cannot disagree. The answers are applied to the client's file, and the last result code
        // is returned.
        ActAs(AClient);
        const TBrimEnterpriseSync::TChosenLists lists = TBrimEnterpriseSync::ChooseLists(ACheck, AMine);
        // One diff file serves the pull and the merge, so both requests state the same choice of
        // pages.
        const QString diff = FDir.filePath(QStringLiteral("diff.json"));
        EXPECT_TRUE(TBrimEnterpriseSync::WriteDiffFile(diff, lists.PageLocal, lists.PageRemote, lists.MasterLocal,
                                                       lists.MasterRemote));
        const QString choose = AMine ? QStringLiteral("mine") : QStringLiteral("theirs");
        std::optional<TEnterpriseCallBackInfo> result;
        // Skipped when the service has nothing for this client, for instance when B alone has
        // edited a page; the merge is then the first request.
        if (ACheck.IsNeedDownloadData()) {
            FSync.GetPages(&FOwner, AProjectId, QString(), choose, ACheck.BaseVersion, diff,
                           [&](QBuffer *AStream, bool AIsIndex, const TEnterpriseCallBackInfo &AInfo) {
                               // The pull is written into the client's file before the patch is
                               // built below, so the index that goes into the patch already
                               // includes what was taken.
                               if (AInfo.Code == 0)
                                   TpsApply(AClient.File, AStream, AIsIndex);
                               result = AInfo;
                           });
            EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
            // A failed or unanswered pull ends the synchronisation here. Merging after it would
            // send an index that lacks the changes of the others, and the caller would not see the
            // first error.
            if (!result || result->Code != 0)
                return result.value_or(TEnterpriseCallBackInfo{-1, {}});
            // The variable still holds the pull's answer; without the reset the wait after the
            // merge would end at once and return the wrong result.
            result.reset();
        }
        // The patch: the index and the pages sent.
        QString patch;
        // The remote lists name what the service is to receive. Added and updated pages carry
        // content, so these two go into the patch.
        const QStringList sent = lists.PageRemote.AddPages + lists.PageRemote.UpdatePages;
        // With no page to send, the patch path stays empty and the merge goes out with the diff
        // file alone.
        if (!sent.isEmpty()) {
            const QMap<QString, QByteArray> own = TpsEntries(AClient.File);
            QMap<QString, QByteArray> entries{{QStringLiteral("Main.blk"), own.value("Main.blk")}};
            for (const QString &id : sent)
                entries.insert(TpsBBX(id), own.value(TpsBBX(id)));
            patch = FDir.filePath(QStringLiteral("patch.zip"));
            TpsWriteEntries(patch, entries);
        }
        // The merge's answer is applied as well, because it brings the new revision number and the
        // cleared modified flags. Without it the next check would start from the old base.
        FSync.Merge(&FOwner, AProjectId, QStringLiteral("sync"), choose, ACheck.BaseVersion, diff, patch,
                    [&](QBuffer *AStream, bool AIsIndex, const TEnterpriseCallBackInfo &AInfo) {
                        if (AInfo.Code == 0)
                            TpsApply(AClient.File, AStream, AIsIndex);
                        result = AInfo;
                    });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
        return result.value_or(TEnterpriseCallBackInfo{-1, {}});
    }

    // Takes or releases a lock as AClient and returns the service's code, or -1 without an answer.
    // Both requests report through the same callback. AClient's token remains in force afterwards.
    TEnterpriseCallBackInfo Lock(const TTpsClient &AClient, const QString &AProjectId, const QString &APages,
                                 bool ALock)
    {
        ActAs(AClient);
        std::optional<TEnterpriseCallBackInfo> result;
        QString echoed;
        const auto done = [&](const QString &APagesID, const TEnterpriseCallBackInfo &AInfo) {
            echoed = APagesID;
            result = AInfo;
        };
        if (ALock)
            FSync.LockPage(&FOwner, AProjectId, APages, done);
        else
            FSync.UnLockPage(&FOwner, AProjectId, APages, done);
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
        EXPECT_EQ(echoed, APages) << "the lock callback gets the IDs that were sent";
        return result.value_or(TEnterpriseCallBackInfo{-1, {}});
    }

    // The temporary directory is declared first and so destroyed last, after the objects whose
    // requests work with files in it. FSync is shared by the clients, since the token and not the
    // object decides who acts.
    QTemporaryDir FDir;
    QObject FOwner;
    TBrimEnterpriseSync FSync;
};

// The steps form one story and each builds on the state left by the one before. The project passes
// through four revisions: 1 is A's push, 2 is B's page 2, 3 is A's page 3 and 4 is B's page 3.
// Moving or removing a step shifts the version numbers expected further down.
TEST_F(TeamProjectSyncServiceTest, OwnerAndAdminSyncOneProject)
{
    TTpsClient a = NewClient(QStringLiteral("a@sync.test"));
    TTpsClient b = NewClient(QStringLiteral("b@sync.test"));
    TTpsClient guest = NewClient(QStringLiteral("guest@sync.test"));
    TTpsClient outsider = NewClient(QStringLiteral("out@sync.test"));
    ASSERT_TRUE(Service->MakeTeam(QStringLiteral("Sync team"), a.Email, {b.Token, guest.Token}));
    // The role requests need numeric user IDs, which are found here by matching e-mail addresses.
    // The outsider is left out because it does not join the team.
    const QJsonArray members =
        Service->Call(QStringLiteral("/team/members"), {}, a.Token).value(QStringLiteral("payload")).toArray();
    for (const QJsonValue &v : members) {
        const QJsonObject m = v.toObject();
        for (TTpsClient *c : {&a, &b, &guest})
            if (m.value(QStringLiteral("email")).toString() == c->Email)
                c->Id = m.value(QStringLiteral("id")).toInteger();
    }
    // If the lookup had found nothing, the next request would be sent for user 0 and fail for a
    // misleading reason.
    ASSERT_GT(b.Id, 0);
    // toInt(-1) makes an answer without a code read as -1, so a broken reply does not pass for the
    // success code 0.
    ASSERT_EQ(Service->Call(QStringLiteral("/team/setadmin"), {{QStringLiteral("userID"), QString::number(b.Id)}}, a.Token)
                  .value(QStringLiteral("code"))
                  .toInt(-1),
              0);
    ASSERT_EQ(Service->Call(QStringLiteral("/team/setrole"),
                            {{QStringLiteral("userID"), QString::number(guest.Id)}, {QStringLiteral("role"), "guest"}},
                            a.Token)
                  .value(QStringLiteral("code"))
                  .toInt(-1),
              0);

    // A pushes a three-page project and takes the index the service answers with.
    TpsMakeProject(a.File);
    ActAs(a);
    QString projectId;
    std::optional<TEnterpriseCallBackInfo> pushed;
    // A push is answered with the index alone, hence the fixed true for TpsApply. The pages on
    // disk are the ones just sent and stay. The file learns its project ID and base version from
    // this answer.
    FSync.Push(&FOwner, QStringLiteral("first"), a.File,
               [&](const QString &AID, QBuffer *AStream, const TEnterpriseCallBackInfo &AInfo) {
                   projectId = AID;
                   if (AInfo.Code == 0)
                       TpsApply(a.File, AStream, true);
                   pushed = AInfo;
               });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.has_value(); }, 60000));
    ASSERT_EQ(pushed->Code, 0) << pushed->ServerMessage.toStdString();
    ASSERT_EQ(projectId.size(), 32);
    EXPECT_EQ(TpsAttr(a.File, QString(), "syncid"), projectId);
    EXPECT_EQ(TpsAttr(a.File, QString(), "syncversion"), QStringLiteral("1"));
    EXPECT_EQ(TpsAttr(a.File, KTpsPage[1], "ismodified"), QStringLiteral("False"));

    // B (team admin, no contributor) downloads it through the project requests.
    ActAs(b);
    QString url;
    // Each wait ends on success or on failure, and the assertion after it tells which. The
    // variable is used again by later requests without a reset; that works because ASSERT_FALSE
    // has stopped the test if it was set.
    std::optional<QString> failure;
    TProjectInfo info;
    info.SetID(projectId);
    (new TSyncManager)->GetProjectDownloadURL(
        &FOwner, b.File, info, [&](const QString &AURL, const QString &) { url = AURL; },
        [&](const QString &AText) { failure = AText; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !url.isEmpty() || failure; }, 60000));
    ASSERT_FALSE(failure) << failure->toStdString();
    // The pattern is anchored at the end and applied to the path alone, so an address with the
    // project's name or a counter in it would not match.
    EXPECT_TRUE(QUrl(url).path().contains(QRegularExpression(QStringLiteral("/teamfiles/[0-9a-f]{32}$"))))
        << "download addresses are random: " << url.toStdString();
    QString saved;
    (new TSyncManager)->DownladProject(
        &FOwner, b.File, url, [&](const QString &AFile) { saved = AFile; }, {},
        [&](const QString &AText) { failure = AText; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() || failure; }, 60000));
    ASSERT_FALSE(failure) << failure->toStdString();
    // B's file did not exist before, so this content can have come from the service only.
    EXPECT_EQ(TpsEntries(b.File).value(TpsBBX(KTpsPage[1])), QByteArray("<page>original 2</page>"));

    // B edits page 2, checks (one page to send) and merges.
    TpsEdit(b.File, 1, "<page>B's page 2</page>");
    TCheckResult check = Check(b, projectId);
    ASSERT_EQ(check.Result.Code, 0) << check.Result.ServerMessage.toStdString();
    EXPECT_EQ(check.Info.BaseVersion, 1);
    // PageRemoteInfo lists changes that go to the service, PageLocalInfo those to apply to the
    // client's own file. B edited page 2 on top of revision 1 and nobody else has stored anything,
    // so one list has an entry and the other is empty.
    EXPECT_EQ(check.Info.PageRemoteInfo.UpdatePages, QStringList{KTpsPage[1]});
    EXPECT_TRUE(check.Info.PageLocalInfo.UpdatePages.isEmpty());
    EXPECT_FALSE(check.Info.PageHasConflict());
    TEnterpriseCallBackInfo merged = Sync(b, projectId, check.Info, true);
    ASSERT_EQ(merged.Code, 0) << merged.ServerMessage.toStdString();
    // The merge stored revision 2, and B's file must follow without another download: project and
    // page now read 2 and the edit is no longer pending.
    EXPECT_EQ(TpsAttr(b.File, QString(), "syncversion"), QStringLiteral("2"));
    EXPECT_EQ(TpsAttr(b.File, KTpsPage[1], "syncversion"), QStringLiteral("2"));
    EXPECT_EQ(TpsAttr(b.File, KTpsPage[1], "ismodified"), QStringLiteral("False"));
    // Code 2 is a result of its own: the check succeeded but there is nothing to synchronise.
    EXPECT_EQ(Check(b, projectId).Result.Code, 2) << "nothing changed on either side";

    // A's check lists page 2 to apply.
    check = Check(a, projectId);
    ASSERT_EQ(check.Result.Code, 0);
    // A is still at revision 1 and has no edit, while the service is at 2. The same page that B
    // had to send now stands in the list to apply, and nothing is to be uploaded.
    EXPECT_EQ(check.Info.PageLocalInfo.UpdatePages, QStringList{KTpsPage[1]});
    EXPECT_TRUE(check.Info.IsNeedDownloadData());
    EXPECT_FALSE(check.Info.IsNeedUploadData());

    // Both edit page 3; A syncs first (taking page 2 on the way).
    TpsEdit(a.File, 2, "<page>A's page 3</page>");
    TpsEdit(b.File, 2, "<page>B's page 3</page>");
    check = Check(a, projectId);
    ASSERT_EQ(check.Result.Code, 0);
    EXPECT_EQ(check.Info.PageRemoteInfo.UpdatePages, QStringList{KTpsPage[2]});
    // This run goes through both halves of Sync: page 2 is pulled, then page 3 is sent. The pull
    // stores nothing on the service, so A goes from 1 to 3 and not further.
    merged = Sync(a, projectId, check.Info, true);
    ASSERT_EQ(merged.Code, 0) << merged.ServerMessage.toStdString();
    EXPECT_EQ(TpsEntries(a.File).value(TpsBBX(KTpsPage[1])), QByteArray("<page>B's page 2</page>"));
    EXPECT_EQ(TpsAttr(a.File, QString(), "syncversion"), QStringLiteral("3"));

    // B's check names page 3 as the one conflict.
    check = Check(b, projectId);
    ASSERT_EQ(check.Result.Code, 0);
    // B's base is 2 and the service is at 3. Page 3 was changed on both sides since that base,
    // which makes it a conflict; A's earlier edit of it was none because nobody else had changed
    // the page by then.
    ASSERT_TRUE(check.Info.PageHasConflict());
    ASSERT_EQ(check.Info.PageConflictInfo.ServerMessage.size(), 1);
    EXPECT_TRUE(check.Info.PageConflictInfo.ServerMessage[0].contains(QStringLiteral("Page 3")));
    // The conflict comes with a ready set of lists for each way out: keeping one's own page sends
    // page 3, taking the other side's fetches it.
    EXPECT_EQ(check.Info.PageConflictInfo.MinSyncInfo.RemoteInfo.UpdatePages, QStringList{KTpsPage[2]});
    EXPECT_EQ(check.Info.PageConflictInfo.TheirsSyncInfo.LocalInfo.UpdatePages, QStringList{KTpsPage[2]});
    EXPECT_FALSE(check.Info.MasterHasConflict());

    // The lists each resolution sends and takes.
    struct TUnionRow
    {
        bool Mine;
        QStringList LocalUpdate, RemoteUpdate;
    };
    // Each row reads: choice, pages to take, pages to send. For the one conflict, "mine" gives
    // nothing to take and page 3 to send, and "theirs" gives the reverse.
    const TUnionRow rows[] = {{true, {}, {KTpsPage[2]}}, {false, {KTpsPage[2]}, {}}};
    for (const TUnionRow &r : rows) {
        const TBrimEnterpriseSync::TChosenLists l = TBrimEnterpriseSync::ChooseLists(check.Info, r.Mine);
        EXPECT_EQ(l.PageLocal.UpdatePages, r.LocalUpdate) << r.Mine;
        EXPECT_EQ(l.PageRemote.UpdatePages, r.RemoteUpdate) << r.Mine;
    }
    // A merge that leaves out a change stored since its base is refused.
    {
        // With the conflict part emptied, the lists no longer mention page 3, although the service
        // holds a newer one than base 2. The work is done on a copy because the true check result
        // is needed again for the real merge.
        TSyncCheckInfo stale = check.Info;
        stale.PageConflictInfo = {};
        const TEnterpriseCallBackInfo refused = Sync(b, projectId, stale, true);
        EXPECT_NE(refused.Code, 0);
        EXPECT_EQ(refused.ServerMessage,
                  QStringLiteral("The project has changed since the last check. Please sync again."));
    }
    // "Mine": B's page 3 becomes revision 4.
    merged = Sync(b, projectId, check.Info, true);
    ASSERT_EQ(merged.Code, 0) << merged.ServerMessage.toStdString();
    check = Check(a, projectId);
    EXPECT_EQ(check.Info.PageLocalInfo.UpdatePages, QStringList{KTpsPage[2]});

    // Revisions, newest first.
    ActAs(a);
    std::optional<QList<TProjectHistoryVersionInfo>> revisions;
    (new TSyncManager)->GetProjectHistoryVersion(
        &FOwner, projectId, [&](const QList<TProjectHistoryVersionInfo> &AList) { revisions = AList; },
        [&](const QString &AText) { failure = AText; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return revisions || failure; }, 60000));
    ASSERT_TRUE(revisions);
    // One entry for the push and one for each of the three accepted merges; the refused one left
    // none. Index 3 is therefore the oldest, the push with the comment "first".
    ASSERT_EQ(revisions->size(), 4);
    EXPECT_EQ(revisions->at(3).Comments, QStringLiteral("first"));
    EXPECT_FALSE(revisions->at(0).DownloadURL.isEmpty());

    // Page locks: one holder; only the holder unlocks.
    const QString page1 = KTpsPage[0];
    EXPECT_EQ(Lock(a, projectId, page1, true).Code, 0);
    TEnterpriseCallBackInfo refused = Lock(b, projectId, page1, true);
    EXPECT_NE(refused.Code, 0);
    EXPECT_EQ(refused.ServerMessage, QStringLiteral("The page \"Page 1\" is being edited by a."));
    // B is an administrator of the team, and that role does not let it release a lock held by A.
    EXPECT_NE(Lock(b, projectId, page1, false).Code, 0) << "only the holder unlocks";
    std::optional<QList<TEnterprisePageLockInfo>> locks;
    // This runs with B's token, left by the Lock call just before, so it also shows that a member
    // other than the holder sees who has the page.
    FSync.GetPagesLockInfo(&FOwner, projectId,
                           [&](const QList<TEnterprisePageLockInfo> &AList, const TEnterpriseCallBackInfo &) {
                               locks = AList;
                           });
    ASSERT_TRUE(QTest::qWaitFor([&] { return locks.has_value(); }, 60000));
    ASSERT_EQ(locks->size(), 1);
    EXPECT_EQ(locks->at(0).PageID, page1);
    EXPECT_EQ(locks->at(0).UserID, int(a.Id));
    EXPECT_TRUE(locks->at(0).LockTime.isValid());
    // That B can take the lock right after A gives it up shows that the release took effect on the
    // service, not just in the answer.
    EXPECT_EQ(Lock(a, projectId, page1, false).Code, 0);
    EXPECT_EQ(Lock(b, projectId, page1, true).Code, 0);

    // A review notice of the project reaches the member addressed.
    ActAs(a);
    // The optional separates three outcomes: no answer yet, accepted and refused. A plain bool
    // could not tell a refusal from a request still under way.
    std::optional<bool> reviewed;
    (new TSyncManager)->NotifyReview(
        &FOwner, projectId, QStringLiteral("Please look at page 3"), b.Email,
        [&](const QJsonObject &) { reviewed = true; }, [&](const QString &) { reviewed = false; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reviewed.has_value(); }, 60000));
    EXPECT_TRUE(*reviewed);
    // Searching the text of the whole reply keeps the test independent of the field in which the
    // message is stored.
    EXPECT_TRUE(QJsonDocument(Service->Call(QStringLiteral("/message/all"), {}, b.Token))
                    .toJson(QJsonDocument::Compact)
                    .contains("Please look at page 3"));

    // The addresses become A's recent contacts.
    std::optional<QStringList> contacts;
    (new TSyncManager)->GetRecentAddContributorsInfo(
        &FOwner,
        [&](const QList<TEnterpriseMemberInfo> *AList) {
            QStringList emails;
            for (const TEnterpriseMemberInfo &m : AList ? *AList : QList<TEnterpriseMemberInfo>())
                emails << m.FEmail;
            contacts = emails;
        },
        [&](const QString &) { contacts = QStringList(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return contacts.has_value(); }, 60000));
    // B's address comes from the review notice sent just before. A failed request would give an
    // empty list and not match.
    EXPECT_EQ(*contacts, QStringList{b.Email});

    // A guest may not create a team project, an outsider may not look at one.
    const QString guestFile = FDir.filePath(QStringLiteral("guest.bl"));
    TpsMakeProject(guestFile);
    ActAs(guest);
    // pushed still holds A's success; without the reset the wait would end immediately and the
    // guest's refusal would go unseen.
    pushed.reset();
    FSync.Push(&FOwner, QString(), guestFile,
               [&](const QString &, QBuffer *AStream, const TEnterpriseCallBackInfo &AInfo) {
                   // A refusal carries no data, which is why the other callbacks look at the code
                   // before they use the stream.
                   EXPECT_EQ(AStream, nullptr);
                   pushed = AInfo;
               });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.has_value(); }, 60000));
    EXPECT_EQ(pushed->Code, 1010);
    // A's copy is behind B's last merge; B's is not.
    for (const auto &[client, version, newer] : {std::tuple{&a, 3, true}, std::tuple{&b, 4, false}}) {
        ActAs(*client);
        std::optional<bool> answer;
        FSync.CheckNewVersion(&FOwner, projectId, version,
                              [&](bool AHasNewer, const TEnterpriseCallBackInfo &) { answer = AHasNewer; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
        EXPECT_EQ(*answer, newer) << version;
    }

    // Publishing, then fetching the project by its view code (what its share
    // page shows); B's project list holds it.
    ActAs(a);
    // The request fills in this object, so it must live until the callback has run; the publish
    // state, key and share address are read from it afterwards. There is no failure callback, so a
    // refusal would appear as the wait running out.
    TProjectInfo published;
    published.SetID(projectId);
    bool done = false;
    (new TSyncManager)->PublishedProject(&FOwner, &published, [&](TProjectInfo *) { done = true; }, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    EXPECT_TRUE(published.IsPublished());
    EXPECT_FALSE(published.Key().isEmpty());
    EXPECT_TRUE(published.ShareURL().contains(QStringLiteral("/share/")));
    ActAs(b);
    // A failure is stored as an empty object. The wait then ends early and the comparison of share
    // addresses reports the problem.
    std::optional<QJsonObject> fetched;
    (new TSyncManager)->GetProjectDownloadURLByKey(
        &FOwner, published.Key(), [&](const QJsonObject &APayload) { fetched = APayload; },
        [&](const QString &) { fetched = QJsonObject(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched.has_value(); }, 60000));
    // What the share page shows, not the project's ID.
    EXPECT_EQ(fetched->value(QStringLiteral("ShareURL")).toString(), published.ShareURL());
    EXPECT_FALSE(fetched->contains(QStringLiteral("ID")));
    // -1 marks a failed request, so it cannot be confused with an empty list, which would be 0.
    // The title is copied inside the callback because the list owns its entries.
    std::optional<int> listedCount;
    QString title;
    (new TSyncManager)->LoadProjectInfoList(
        &FOwner,
        [&](std::vector<std::unique_ptr<TProjectInfo>> &AList) {
            listedCount = int(AList.size());
            if (!AList.empty())
                title = AList[0]->Title();
        },
        [&](const QString &) { listedCount = -1; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedCount.has_value(); }, 60000));
    EXPECT_EQ(*listedCount, 1);
    EXPECT_EQ(title, QStringLiteral("Shop"));

    // The administrator's list of team projects.
    QString listed;
    ASSERT_EQ(Service->Admin({QStringLiteral("teams"), QStringLiteral("projects")}, {}, &listed), 0);
    // The output has tab-separated columns: project ID, project name, owner's e-mail. Including
    // the tabs in the search ensures that the three belong to the same line.
    EXPECT_TRUE(listed.contains(projectId + QStringLiteral("\tShop\ta@sync.test\t"))) << listed.toStdString();
    // The outsider has no file of its own, so it borrows A's. The index is then a valid one for
    // this project, and the refusal can only be due to who is asking. Check does not write to the
    // file.
    outsider.File = a.File;
    const TCheckResult outside = Check(outsider, projectId);
    EXPECT_EQ(outside.Result.Code, 1010);
    EXPECT_TRUE(outside.Info.PageLocalInfo.UpdatePages.isEmpty());
}

// A guest of the team reads the projects it takes part in and changes none;
// a project it does not take part in stays out of its list.
TEST_F(TeamProjectSyncServiceTest, AGuestContributorReadsTheProjectAndChangesNothing)
{
    // Both invited users get the guest role, and just one is made a contributor. A difference
    // between them in the project list therefore comes from taking part, not from the role.
    TTpsClient a = NewClient(QStringLiteral("owner@guest.test"));
    TTpsClient guest = NewClient(QStringLiteral("viewer@guest.test"));
    TTpsClient other = NewClient(QStringLiteral("other@guest.test"));
    ASSERT_TRUE(Service->MakeTeam(QStringLiteral("Guest team"), a.Email, {guest.Token, other.Token}));
    for (const QJsonValue &v :
         Service->Call(QStringLiteral("/team/members"), {}, a.Token).value(QStringLiteral("payload")).toArray())
        for (TTpsClient *c : {&guest, &other})
            if (v.toObject().value(QStringLiteral("email")).toString() == c->Email)
                c->Id = v.toObject().value(QStringLiteral("id")).toInteger();
    for (const TTpsClient *c : {&guest, &other})
        ASSERT_EQ(Service->Call(QStringLiteral("/team/setrole"),
                                {{QStringLiteral("userID"), QString::number(c->Id)}, {QStringLiteral("role"), "guest"}},
                                a.Token)
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  0);
    TpsMakeProject(a.File);
    ActAs(a);
    QString projectId;
    std::optional<TEnterpriseCallBackInfo> pushed;
    FSync.Push(&FOwner, QStringLiteral("first"), a.File,
               [&](const QString &AID, QBuffer *AStream, const TEnterpriseCallBackInfo &AInfo) {
                   projectId = AID;
                   if (AInfo.Code == 0)
                       TpsApply(a.File, AStream, true);
                   pushed = AInfo;
               });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.has_value(); }, 60000));
    ASSERT_EQ(pushed->Code, 0) << pushed->ServerMessage.toStdString();
    // One variable takes both outcomes: the address on success, or the error text with a "failed:
    // " prefix. The comparison with the guest's address then fails with the reason in its output.
    std::optional<QString> added;
    (new TSyncManager)->AddProjectContributor(
        &FOwner, projectId, guest.Email, [&](const QString &AEmail) { added = AEmail; },
        [&](const QString &AText) { added = QStringLiteral("failed: ") + AText; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.has_value(); }, 60000));
    ASSERT_EQ(*added, guest.Email);

    // Returns the project IDs the given client sees and leaves that client's token set. A failure
    // becomes a list with one "failed: " entry and not an empty list, because empty is the
    // expected answer for the guest who does not take part.
    const auto listed = [&](const TTpsClient &AClient) {
        ActAs(AClient);
        std::optional<QStringList> ids;
        (new TSyncManager)->LoadProjectInfoList(
            &FOwner,
            [&](std::vector<std::unique_ptr<TProjectInfo>> &AList) {
                QStringList found;
                for (const auto &p : AList)
                    found << p->ID();
                ids = found;
            },
            [&](const QString &AText) { ids = QStringList{QStringLiteral("failed: ") + AText}; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ids.has_value(); }, 60000));
        return ids.value_or(QStringList());
    };
    EXPECT_EQ(listed(guest), QStringList{projectId}) << "the guest takes part in the project";
    EXPECT_EQ(listed(other), QStringList()) << "a guest who does not take part sees nothing";

    // Reading: the download, a check, the newer-version question, the
    // revisions and the contributors.
    ActAs(guest);
    TProjectInfo info;
    info.SetID(projectId);
    QString url;
    std::optional<QString> failure;
    (new TSyncManager)->GetProjectDownloadURL(
        &FOwner, guest.File, info, [&](const QString &AURL, const QString &) { url = AURL; },
        [&](const QString &AText) { failure = AText; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !url.isEmpty() || failure; }, 60000));
    ASSERT_FALSE(failure) << failure->toStdString();
    QString saved;
    (new TSyncManager)->DownladProject(
        &FOwner, guest.File, url, [&](const QString &AFile) { saved = AFile; }, {},
        [&](const QString &AText) { failure = AText; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() || failure; }, 60000));
    ASSERT_FALSE(failure) << failure->toStdString();
    EXPECT_EQ(TpsEntries(guest.File).value(TpsBBX(KTpsPage[0])), QByteArray("<page>original 1</page>"));
    // The guest's file was just downloaded at revision 1, the latest, and has no edit. Code 2 also
    // shows that the guest is allowed to ask, as a refusal would be 1010.
    EXPECT_EQ(Check(guest, projectId).Result.Code, 2) << "nothing changed on either side";
    std::optional<bool> newer;
    FSync.CheckNewVersion(&FOwner, projectId, 1,
                          [&](bool AHasNewer, const TEnterpriseCallBackInfo &) { newer = AHasNewer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return newer.has_value(); }, 60000));
    EXPECT_FALSE(*newer);
    std::optional<int> revisions;
    (new TSyncManager)->GetProjectHistoryVersion(
        &FOwner, projectId, [&](const QList<TProjectHistoryVersionInfo> &AList) { revisions = int(AList.size()); },
        [&](const QString &) { revisions = -1; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return revisions.has_value(); }, 60000));
    EXPECT_EQ(*revisions, 1);
    std::optional<int> contributors;
    (new TSyncManager)->GetContributorsInfo(
        &FOwner, projectId,
        [&](const QList<TEnterpriseMemberInfo> *AList) { contributors = AList ? int(AList->size()) : 0; },
        [&](const QString &) { contributors = -1; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return contributors.has_value(); }, 60000));
    // The two are A, who created the project, and the guest added above.
    EXPECT_EQ(*contributors, 2);

    // Changing: a page lock, a merge of an edit, publishing, and every other
    // request that changes the project or acts in its name.
    EXPECT_EQ(Lock(guest, projectId, KTpsPage[0], true).Code, 1010);
    // The guest can edit its own copy, and the check of it still succeeds with code 0. The refusal
    // comes when Sync tries to send the page.
    TpsEdit(guest.File, 0, "<page>the guest's page 1</page>");
    const TCheckResult edited = Check(guest, projectId);
    ASSERT_EQ(edited.Result.Code, 0);
    EXPECT_EQ(Sync(guest, projectId, edited.Info, true).Code, 1010);
    TProjectInfo published;
    published.SetID(projectId);
    // An empty string stands for a publish that went through and any other text for the reason of
    // the refusal, so the exact comparison below fails in the first case too.
    std::optional<QString> refused;
    ActAs(guest);
    (new TSyncManager)->PublishedProject(
        &FOwner, &published, [&](TProjectInfo *) { refused = QString(); },
        [&](const QString &AText, TProjectInfo *) { refused = AText; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.has_value(); }, 60000));
    EXPECT_EQ(*refused, QStringLiteral("You don't have permission to do this in the team project."));
    EXPECT_FALSE(published.IsPublished());
    // These requests go out directly with the guest's token as an argument, independent of ActAs.
    // One set of parameters is sent to each path, so that the answer is the permission code 1010
    // and not a complaint about a missing value.
    for (const char *path : {"/coprojectsync/unpublish", "/coprojectsync/config", "/coprojectsync/setpassword",
                             "/coprojectsync/resetshareinfo", "/coprojectsync/remove", "/coprojectsync/addcontributor",
                             "/coprojectsync/removecontributor", "/coprojectsync/updateowner",
                             "/coprojectlock/freelock", "/coprojectlock/freeall", "/project/reviewnotify"})
        EXPECT_EQ(Service
                      ->Call(QLatin1String(path),
                             {{QStringLiteral("id"), projectId}, {QStringLiteral("email"), other.Email},
                              {QStringLiteral("emails"), other.Email}, {QStringLiteral("password"), "pw"},
                              {QStringLiteral("userID"), QString::number(guest.Id)},
                              {QStringLiteral("pageIDs"), KTpsPage[0]}, {QStringLiteral("content"), "c"}},
                             guest.Token)
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  1010)
            << path;
    // Nothing changed on the service: one revision, A's page, not published.
    EXPECT_EQ(Service->Call(QStringLiteral("/coprojectsync/hasnewerversion"),
                            {{QStringLiteral("id"), projectId}, {QStringLiteral("version"), "1"}}, a.Token)
                  .value(QStringLiteral("payload"))
                  .toObject()
                  .value(QStringLiteral("hasNewerVersion"))
                  .toBool(true),
              false);
    // The project is still there and the guest still takes part in it, so the refused removal
    // requests had no effect.
    EXPECT_EQ(listed(guest), QStringList{projectId});
}

} // namespace
