// Style library synchronisation against an in-process brimservice: a library
// of 1,000 styles uploaded whole, then 5 styles added and 5 deleted and the
// library synchronised. Reports the bytes the client sent and the time of
// each, and the sync's share of the full upload.
#include "BenchCountingService.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"
#include "libraries/styles/UComStyleLibrarySyncManager.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikHttpUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

// The product wraps at 32 bits and its top byte is then forced to FF, so the low 24 bits pick the
// colour. The multiplier is odd, so seeds below 2^24 all give different colours, and no two styles
// of a run share a thumbnail.
QByteArray StyleBenchPng(int ASeed)
{
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(QColor::fromRgb(quint32(0xFF000000u | quint32(ASeed * 2654435761u))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Saves the style's own file and thumbnail, then hands the entry to the library. The library
// itself is not saved here, so callers do that once after their loop. The seed varies the values:
// 5003 gives textColor 5003, radius 5003 % 20 = 3 and "Family 5003".
void StyleBenchAdd(TStyleLibrary &ALib, int ASeed)
{
    auto e = std::make_unique<TComStyleEntry>(&ALib);
    e->SetStyleID(NewStyleGuid());
    e->SetComTypeID(QStringLiteral("Button"));
    e->AppendProp(QStringLiteral("textColor"), QString::number(ASeed));
    e->AppendProp(QStringLiteral("radius"), QString::number(ASeed % 20));
    e->AppendProp(QStringLiteral("textFontFamily"), QStringLiteral("Family %1").arg(ASeed));
    e->SaveToFile();
    StyleWriteFile(e->ThumbFile(), StyleBenchPng(ASeed));
    // Ownership moves to the library and e is null afterwards, so everything that needs the entry
    // comes before this.
    ALib.AppendComStyle(std::move(e));
}

// Turns the callback-driven sync into a blocking call that returns true only when the completion
// message arrived.
bool StyleBenchSyncAll(TStyleLibraryIndex &AIndex)
{
    TComStyleLibraryCloudManager cloud(&AIndex);
    bool done = false, ok = false;
    TComStyleLibraryCloudManager::AlertProc = [&](const QString &AText) {
        // Success is told by the alert's text alone. Any other text is printed and leaves ok
        // false, but still ends the wait.
        ok = AText == MessageStrs[msgComStyleLibrarySyncComplete];
        if (!ok)
            std::fprintf(stderr, "sync: %s\n", qPrintable(AText));
        done = true;
    };
    // A failure reported through the second callback sets done without touching ok, so the wait
    // ends at once instead of running to the timeout.
    cloud.SyncAllLibs([] {}, [&](const QString &AText) {
        std::fprintf(stderr, "list: %s\n", qPrintable(AText));
        done = true;
    }, [](const QString &) {});
    // The service runs in this process, so the wait keeps handling events rather than sleeping. It
    // gives up after 600,000 ms, ten minutes.
    if (!QTest::qWaitFor([&] { return done; }, 600000))
        return false;
    QTest::qWait(1);
    // The caller goes on using this index object for the second round, so it is read again here.
    // The reload falls inside the caller's timed span.
    AIndex.Load();
    return ok;
}

// Each pass builds its own store, service and client folder. Locals are destroyed in reverse
// order, so the server goes before the core it uses, and the folder goes last. The figures to read
// are the counters, as the framework's own time also includes creating the styles.
void BM_StyleLibraryUploadThenIncrementalSync(benchmark::State &AState)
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
        // Port 0 lets the system choose a free port, so the base address can only be put together
        // after listen returns.
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        server.SetPublicBase(base);
        const brimservice::TClientInfo client{QStringLiteral("127.0.0.1"), base};
        const QString token = core.Register(QStringLiteral("bench@example.org"), QStringLiteral("secret-1"), {}, {}, {},
                                            client)
                                  .Payload.toObject()
                                  .value(QStringLiteral("sid"))
                                  .toString();
        // The lambda holds its own copy of base, and it is installed before LoadURLs runs.
        SetServiceSettingsProvider([base] {
            TServiceSettings s;
            s.InternationalApiHost = base;
            return s;
        });
        TURLHelper::LoadURLs(mslEnglish);
        UHttpUtilsEx::SetToken(token);

        TStyleLibraryIndex index(dir.filePath(QStringLiteral("client")));
        TStyleLibrary lib;
        const QString id = NewStyleGuid();
        lib.SetLibraryPath(index.LibraryPath() + id);
        lib.SetID(id);
        lib.Save();
        for (int i = 0; i < 1000; ++i)
            StyleBenchAdd(lib, i);
        lib.Save();
        TLibraryRec rec;
        rec.ID = id;
        index.AppendLibrary(rec);
        index.Save();

        // Zeroed just before the timer starts, so bytes and time cover the same span and leave out
        // the setup.
        server.Received = 0;
        QElapsedTimer timer;
        timer.start();
        const bool uploaded = StyleBenchSyncAll(index);
        const double uploadMs = timer.nsecsElapsed() / 1e6;
        const qint64 uploadBytes = server.Received;

        // The library is opened afresh through the index, since lib still holds the state from
        // before the sync.
        std::unique_ptr<TStyleLibrary> current = index.GetStyleLibrary(id);
        // Taken before any removal, so positions 0, 100, 200, 300 and 400 keep pointing at the
        // intended styles while the library shrinks.
        const QList<TComStyleEntry *> entries = current->AllEntries();
        for (int i = 0; i < 5; ++i)
            current->FilterByComTypeID(QStringLiteral("Button"))->RemoveStyle(entries[i * 100]->StyleID());
        // Seeds 5000 to 5004 lie outside the first 0 to 999, so the new styles repeat no earlier
        // text colour or font. The library is back at 1,000 styles.
        for (int i = 0; i < 5; ++i)
            StyleBenchAdd(*current, 5000 + i);
        current->Save();
        index.ItemByID(id)->SetIsModify(true);
        index.Save();

        server.Received = 0;
        timer.restart();
        const bool synced = StyleBenchSyncAll(index);
        const double syncMs = timer.nsecsElapsed() / 1e6;
        const qint64 syncBytes = server.Received;
        // SkipWithError marks the run as failed but does not leave the loop body, so the counters
        // are still set and the cleanup below still runs.
        if (!uploaded || !synced)
            AState.SkipWithError("synchronisation failed");
        AState.counters["upload_bytes"] = double(uploadBytes);
        AState.counters["sync_bytes"] = double(syncBytes);
        // The floor of 1 avoids dividing by zero when nothing was sent. With 5,000,000 bytes
        // uploaded and 50,000 synced the ratio is 0.01.
        AState.counters["bytes_ratio"] = double(syncBytes) / double(std::max<qint64>(1, uploadBytes));
        AState.counters["upload_ms"] = uploadMs;
        AState.counters["sync_ms"] = syncMs;
        AState.counters["time_ratio"] = syncMs / std::max(0.001, uploadMs);
        // Token and provider are global and would outlive this pass's server, so both are cleared.
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
    }
}

} // namespace

// A fixed count of one stops the framework from repeating the costly setup to fill its minimum
// time.
BENCHMARK(BM_StyleLibraryUploadThenIncrementalSync)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Both variables must be set before QApplication is built, which picks its platform plugin
    // then. The data folder becomes a temporary one, and no display is needed.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
