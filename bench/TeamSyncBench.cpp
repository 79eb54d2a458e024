// The team sync of the open project against an in-process brimservice: a
// team project of 200 pages uploaded whole (the first push), then one page
// changed and the project synchronised. Reports the bytes the client sent
// and the time of each, against the size of the project file.
#include "BenchCountingService.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"
#include "ServiceTeams.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikHttpUtils.h"
#include "team/sync/UProjectEnterpriseHelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

// Also fixes which page is changed later: index 200 / 2 = 100.
constexpr int kTeamBenchPages = 200;

// A page with forty components, as a designed page would have.
void TeamBenchFill(TBrimAbstractPage *APage, int ASeed)
{
    // Controls are appended and nothing is cleared, so filling a page a second time adds forty
    // more to those it has.
    pugi::xml_node controls = APage->AbstractPageDocument()->ControlsData();
    for (int i = 0; i < 40; ++i) {
        pugi::xml_node c = controls.append_child("control");
        // Seed and index together keep the IDs apart, so a second fill with another seed cannot
        // repeat one: c100_0 and c9999_0.
        c.append_attribute("controlID").set_value(QStringLiteral("c%1_%2").arg(ASeed).arg(i).toUtf8().constData());
        c.append_attribute("controlTypeID").set_value("Label");
        c.append_attribute("text").set_value(QStringLiteral("Text of page %1, label %2").arg(ASeed).arg(i).toUtf8().constData());
        // The remainders keep left in 0 to 359, top in 0 to 639 and width in 40 to 239. Seed 2,
        // label 3 gives left 74 + 159 = 233, top 22 + 291 = 313 and width 45.
        c.append_attribute("left").set_value(QString::number((ASeed * 37 + i * 53) % 360).toUtf8().constData());
        c.append_attribute("top").set_value(QString::number((ASeed * 11 + i * 97) % 640).toUtf8().constData());
        c.append_attribute("width").set_value(QString::number(40 + (ASeed + i) % 200).toUtf8().constData());
        c.append_attribute("textColor").set_value(QString::number(quint32(ASeed * 2654435761u + i), 16).toUtf8().constData());
    }
    // The nodes were edited directly in the XML tree, so the page is flagged as modified by hand.
    APage->SetIsModified(true);
}

// True means only that the operation came to rest within ten minutes, not that it succeeded. Both
// callers therefore add a check of their own on the result.
bool TeamBenchSync(TProjectManager &AManager)
{
    TProjectHelper(&AManager).EnterpriseSync(AManager.RequestOwner());
    // The helper is a temporary that is gone by now, so progress is followed through the manager's
    // state while events keep being handled.
    return QTest::qWaitFor([&] { return AManager.SyncOperationState() == psoNone; }, 600000);
}

// Setup, push and one-page sync share a single manager, so the second sync starts from the state
// the first one left. The local server, core and store are declared before the manager and so
// outlive it.
void BM_TeamProjectPushThenOnePageSync(benchmark::State &AState)
{
    for (auto _ : AState) {
        QTemporaryDir dir;
        QString error;
        auto store = brimservice::TServiceStore::OpenSqlite(dir.filePath(QStringLiteral("db")), &error);
        brimservice::TFolderFileStorage files(dir.filePath(QStringLiteral("files")));
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*store);
        settings.Pbkdf2Iterations = 1000;
        brimservice::TServiceCore core(*store, files, settings);
        TBenchCountingService server(core);
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        server.SetPublicBase(base);
        const brimservice::TClientInfo client{QStringLiteral("127.0.0.1"), base};
        const QString email = QStringLiteral("bench@example.org");
        const QString token =
            core.Register(email, QStringLiteral("secret-1"), {}, {}, {}, client).Payload.toObject().value(QStringLiteral("sid")).toString();
        // Runs after Register, because the team is created under that account's email.
        brimservice::TTeamService(core).CreateTeam(QStringLiteral("Bench team"), email);
        SetServiceSettingsProvider([base] {
            TServiceSettings s;
            // All three hosts point at the local server, so whichever of them the client picks,
            // the traffic is counted there.
            s.MainlandApiHost = s.InternationalApiHost = s.JapaneseApiHost = base;
            return s;
        });
        TURLHelper::LoadURLs(mslEnglish);
        UHttpUtilsEx::SetToken(token);
        // These hooks are shared, not per manager. They are replaced so that no step waits for a
        // person: messages go to stderr, the prompt leaves its flag as it was, and the sync dialog
        // is always accepted.
        TProjectHelperUI &ui = TProjectHelper::UI();
        ui.Toast = ui.Alert = [](const QString &AText) { std::fprintf(stderr, "%s\n", qPrintable(AText)); };
        ui.PromptAgain = [](const QString &, bool &) {};
        ui.SyncDialog = [](TEnterpriseSyncState, const TSyncCheckInfo &, const QString &) {
            TEnterpriseSyncDialogAnswer a;
            a.Accepted = true;
            return a;
        };

        // A global, set before the manager is created and the project made.
        CurrentProjectType = ptTeamProject;
        TProjectManager manager;
        manager.SetIsUseBackup(false);
        TBrimProjectParams params;
        params.BrimPlatform = MtMobile;
        params.FDefaultPageSize = QSize(375, 667);
        params.FBackgroundColor = 0xFFFFFFFFu;
        manager.CreateNew(nullptr, nullptr, params);
        TBrimDocument *doc = manager.Document();
        doc->ProjectParam()->Title = QStringLiteral("Bench");
        // Tops the project up to 200 pages, counting any that CreateNew already made, rather than
        // adding 200 more.
        while (doc->GetAllPageCount() < kTeamBenchPages)
            doc->AddPage(doc->MainModule(), QString());
        int seed = 0;
        for (TBrimPage *page : doc->GetAllPages())
            TeamBenchFill(page, seed++);

        server.Received = 0;
        QElapsedTimer timer;
        timer.start();
        // The push counts only if the wait ended in time and the project now has a sync ID. The
        // document is asked for again instead of relying on the earlier doc pointer.
        const bool pushed = TeamBenchSync(manager) && !manager.Document()->EnterpriseParams()->SyncID.isEmpty();
        const double pushMs = timer.nsecsElapsed() / 1e6;
        const qint64 pushBytes = server.Received;
        // Measured after the push and before the page is changed. This size, not the pushed bytes,
        // is what bytes_ratio divides by.
        const qint64 fileBytes = QFileInfo(manager.FileName()).size();
        qint64 indexBytes = 0;
        {
            // The enclosing block closes the file before the project is saved again below. If it
            // cannot be opened, indexBytes stays 0 and the run goes on.
            QFile file(manager.FileName());
            if (file.open(QIODevice::ReadOnly)) {
                TBrimZipFile zip;
                zip.Open(file.readAll(), false);
                indexBytes = zip.Read(QStringLiteral("Main.blk")).size();
                zip.Discard();
            }
        }

        TBrimPage *changed = manager.Document()->GetAllPages().at(kTeamBenchPages / 2);
        // Seed 9999 is outside the 0 to 199 used above, so the forty added labels differ from
        // those on every page.
        TeamBenchFill(changed, 9999);
        // Saved before the counter and timer restart, so the cost of this local save stays out of
        // sync_ms.
        manager.Save();
        server.Received = 0;
        timer.restart();
        // Beyond the wait ending, the manager must report psNone, otherwise the pass is marked as
        // failed.
        const bool synced = TeamBenchSync(manager) && manager.EnterpriseSyncState() == psNone;
        const double syncMs = timer.nsecsElapsed() / 1e6;
        const qint64 syncBytes = server.Received;
        if (!pushed || !synced)
            AState.SkipWithError("synchronisation failed");
        AState.counters["file_bytes"] = double(fileBytes);
        AState.counters["index_bytes"] = double(indexBytes);
        AState.counters["push_bytes"] = double(pushBytes);
        AState.counters["sync_bytes"] = double(syncBytes);
        // A 2,000,000 byte project file and 20,000 bytes sent give 0.01. The floor of 1 covers a
        // file whose size reads as 0.
        AState.counters["bytes_ratio"] = double(syncBytes) / double(std::max<qint64>(1, fileBytes));
        AState.counters["push_ms"] = pushMs;
        AState.counters["sync_ms"] = syncMs;
        AState.counters["time_ratio"] = syncMs / std::max(0.001, pushMs);
        // The loop body has no early exit, so this reset of the global token and provider is
        // reached after a failed sync too.
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
    }
}

} // namespace

// One pass only, so each counter is the plain figure of that pass.
BENCHMARK(BM_TeamProjectPushThenOnePageSync)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // Declared before app, so the temporary data folder is removed only after the application
    // object is gone.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The factory class is registered before any benchmark runs, as the benchmark body creates a
    // project manager.
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
