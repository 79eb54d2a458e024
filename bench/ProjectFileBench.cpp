// Opening and saving a large project, next to libzip alone reading and
// inflating every entry of the same file.
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "talvik/TalvikTimeZone.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// BRIM_BENCH_PAGES sets another page count.
const int PageCount = qEnvironmentVariableIsSet("BRIM_BENCH_PAGES")
                          ? std::max(2, qEnvironmentVariableIntValue("BRIM_BENCH_PAGES"))
                          : 500;
constexpr int ControlsPerPage = 50;

// One component as the component model stores it, of a plausible size.
void AddControl(pugi::xml_node controls, int page, int index)
{
    pugi::xml_node c = controls.append_child("control");
    const QByteArray id = QStringLiteral("C%1-%2").arg(page).arg(index).toUtf8();
    c.append_attribute("controlID") = id.constData();
    c.append_attribute("controlTypeID") = index % 3 == 0 ? "Label" : (index % 3 == 1 ? "Button" : "Rectangle");
    c.append_attribute("x") = (index % 10) * 96;
    c.append_attribute("y") = (index / 10) * 48;
    c.append_attribute("w") = 88;
    c.append_attribute("h") = 40;
    c.append_attribute("zOrder") = index;
    c.append_attribute("locked") = "False";
    c.append_attribute("isHidden") = "False";
    c.append_child("text").text() = QStringLiteral("Item %1 of page %2").arg(index).arg(page).toUtf8().constData();
    c.append_child("textSize").text() = 14;
    c.append_child("useDefaultTextSize").text() = "True";
    pugi::xml_node font = c.append_child("font");
    font.append_attribute("family") = "";
    font.append_attribute("useDefaultFontFamily") = "True";
    font.append_attribute("bold") = "False";
    c.append_child("fillColor").text() = "4294967295";
    c.append_child("strokeColor").text() = "4288256409";
    c.append_child("strokeThickness").text() = "1";
    c.append_child("cornerRadius").text() = "4";
    c.append_child("opacity").text() = "1";
    if (index == 0) {
        pugi::xml_node link = c.append_child("links").append_child("link");
        link.append_attribute("targetPageID") = "";
    }
}

const QByteArray &GeneratedProject()
{
    static const QByteArray bytes = [] {
        TBrimDocument doc;
        doc.ProjectParam()->Title = QStringLiteral("Bench");
        doc.ProjectParam()->Params.BrimPlatform = MtWeb;
        doc.ProjectParam()->Params.FDefaultPageSize = QSize(1024, 800);
        TBrimModule *folder = nullptr;
        for (int p = 0; p < PageCount; ++p) {
            if (p % 50 == 0)
                folder = doc.AddModule(doc.MainModule(), QStringLiteral("Section %1").arg(p / 50));
            TBrimPage *page = doc.AddPage(folder, QStringLiteral("Page %1").arg(p));
            pugi::xml_node controls = page->PageDocument()->ControlsData();
            for (int c = 0; c < ControlsPerPage; ++c)
                AddControl(controls, p, c);
        }
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        doc.Write(buffer, true, true);
        return buffer.data();
    }();
    return bytes;
}

std::unique_ptr<TBrimDocument> OpenGenerated()
{
    auto doc = std::make_unique<TBrimDocument>();
    QBuffer buffer;
    buffer.setData(GeneratedProject());
    buffer.open(QIODevice::ReadOnly);
    doc->Open(buffer, omRead, QStringLiteral("Bench"));
    return doc;
}

// libzip alone: open the archive, read and inflate every entry.
qint64 LibzipInflateAll(const QByteArray &bytes, std::vector<char> &chunk)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *za = zip_open_from_source(src, ZIP_RDONLY, &error);
    qint64 total = 0;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_int64_t r;
        while ((r = zip_fread(f, chunk.data(), chunk.size())) > 0)
            total += r;
        zip_fclose(f);
    }
    zip_discard(za);
    zip_error_fini(&error);
    return total;
}

void BM_LibzipInflateAll(benchmark::State &state)
{
    const QByteArray &bytes = GeneratedProject();
    std::vector<char> chunk(1 << 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(LibzipInflateAll(bytes, chunk));
}

void BM_Open(benchmark::State &state)
{
    for (auto _ : state) {
        auto doc = OpenGenerated();
        benchmark::DoNotOptimize(doc.get());
    }
}

// Open and parse only: freeing the parsed pages is not timed (the inflate
// it is compared with frees what it read within its time, a few buffers).
double OpenAndLoadAllPagesSeconds()
{
    const auto start = std::chrono::steady_clock::now();
    auto doc = OpenGenerated();
    for (TBrimAbstractPage *page : doc->AllPagesAndMasters())
        benchmark::DoNotOptimize(page->AbstractPageDocument());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    doc.reset();
    return seconds;
}

void BM_OpenAndLoadAllPages(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(OpenAndLoadAllPagesSeconds());
}

// The two side by side: each iteration inflates every entry and opens and
// parses every page, in turns first, so that both meet the same moment of
// a shared machine; the counter is the median of the iterations' ratios.
void BM_OpenAndLoadOverInflate(benchmark::State &state)
{
    const QByteArray &bytes = GeneratedProject();
    std::vector<char> chunk(1 << 16);
    std::vector<double> ratios;
    double inflateTotal = 0, openTotal = 0;
    for (auto _ : state) {
        double inflate = 0, open = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (ratios.size() % 2 == 0)) {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(LibzipInflateAll(bytes, chunk));
                inflate = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            } else {
                open = OpenAndLoadAllPagesSeconds();
            }
        }
        state.SetIterationTime(inflate + open);
        inflateTotal += inflate;
        openTotal += open;
        ratios.push_back(open / inflate);
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    state.counters["open_over_inflate"] = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    state.counters["inflate_ms"] = inflateTotal * 1e3 / double(n);
    state.counters["open_ms"] = openTotal * 1e3 / double(n);
}

void BM_SaveFull(benchmark::State &state)
{
    auto doc = OpenGenerated();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        doc->Write(buffer, true, false);
        benchmark::DoNotOptimize(buffer.data().size());
    }
}

// Baseline for saving one edit: every byte of the file copied once.
void BM_CopyWholeFile(benchmark::State &state)
{
    const QByteArray &bytes = GeneratedProject();
    for (auto _ : state) {
        QByteArray copy(bytes.constData(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

// The time of one raw copy of the file, the least of many.
double RawCopySeconds()
{
    const QByteArray &bytes = GeneratedProject();
    double best = 1e9;
    for (int i = 0; i < 50; ++i) {
        const auto start = std::chrono::steady_clock::now();
        QByteArray copy(bytes.constData(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The least any save of one edit must do: copy the compressed bytes of the
// entries that did not change into a new buffer, and deflate the edited page
// and the pieces of the index that the edit touched (with their checksums).
struct TLeastSave
{
    qsizetype UnchangedBytes = 0;
    QByteArray Page;
    QByteArray Index;
    QList<qsizetype> IndexPieces;
};

QByteArray EntryOf(const QByteArray &AContainer, const QString &AName)
{
    TBrimZipFile zip;
    zip.Open(AContainer, false);
    return zip.Read(AName);
}

// One edit saved twice over: the second save shows what an edit changes
// once the remembered index pieces are warm.
TLeastSave MeasureLeastSave(TBrimDocument &ADoc, QBuffer &ABuffer, TBrimPage *APage)
{
    TLeastSave least;
    APage->SetIsModified(true);
    ADoc.Write(ABuffer, false, true);
    const QByteArray before = EntryOf(ABuffer.data(), QStringLiteral("Main.blk"));
    APage->SetIsModified(true);
    ADoc.Write(ABuffer, false, true);
    least.Index = EntryOf(ABuffer.data(), QStringLiteral("Main.blk"));
    least.Page = EntryOf(ABuffer.data(), APage->GetPath());
    // A piece is deflated again when its bytes or the window before them changed.
    const qsizetype count = BrimDeflatePieceCount(least.Index.size());
    for (qsizetype i = 0; i < count; ++i) {
        const auto [start, size] = BrimDeflatePieceSpan(least.Index.size(), i);
        const qsizetype from = std::max<qsizetype>(0, start - (qsizetype(1) << 15));
        if (count == 1 || before.size() != least.Index.size()
            || before.mid(from, start + size - from) != least.Index.mid(from, start + size - from))
            least.IndexPieces << i;
    }
    TBrimZipFile zip;
    zip.Open(ABuffer.data(), false);
    qint64 changed = 0;
    for (const TBrimZipEntryInfo &entry : zip.Entries())
        if (entry.Name == QLatin1String("Main.blk") || entry.Name == APage->GetPath())
            changed += entry.CompressedSize;
    least.UnchangedBytes = ABuffer.data().size() - changed;
    return least;
}

double LeastSaveSeconds(const TLeastSave &ALeast)
{
    const QByteArray &bytes = GeneratedProject();
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        QByteArray copy(bytes.constData(), std::min(ALeast.UnchangedBytes, bytes.size()));
        bool ok = false;
        QByteArray page = BrimDeflate(ALeast.Page, &ok);
        quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(ALeast.Page.constData()), uInt(ALeast.Page.size())));
        QByteArray piece;
        for (qsizetype index : ALeast.IndexPieces) {
            ok = BrimDeflatePiece(ALeast.Index, index, piece) && ok;
            const auto [from, size] = BrimDeflatePieceSpan(ALeast.Index.size(), index);
            crc ^= quint32(crc32(0, reinterpret_cast<const Bytef *>(ALeast.Index.constData() + from), uInt(size)));
        }
        benchmark::DoNotOptimize(copy.data());
        benchmark::DoNotOptimize(page.data());
        benchmark::DoNotOptimize(piece.data());
        benchmark::DoNotOptimize(crc);
        benchmark::DoNotOptimize(ok);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_SaveIncrementalOnePage(benchmark::State &state)
{
    QBuffer buffer;
    buffer.setData(GeneratedProject());
    buffer.open(QIODevice::ReadWrite);
    TBrimDocument doc;
    doc.Open(buffer, omReadWrite, QStringLiteral("Bench"));
    TBrimPage *page = doc.GetAllPages().at(PageCount / 2);
    const double copy = RawCopySeconds();
    const TLeastSave least = MeasureLeastSave(doc, buffer, page);
    const double leastSeconds = LeastSaveSeconds(least);
    double spent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        page->SetIsModified(true);
        doc.Write(buffer, false, true);
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perSave = spent / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    // How many raw copies of the file one save costs, and how many of the
    // least one-edit save (unchanged entries copied, the edit deflated).
    state.counters["raw_copies"] = perSave / copy;
    state.counters["least_saves"] = perSave / leastSeconds;
    state.counters["least_ms"] = leastSeconds * 1e3;
    state.counters["index_pieces"] = double(least.IndexPieces.size());
}

// The built brimtool on the generated file, as a user runs it: its wall time
// and its peak resident memory (the counter peak_MB), next to the inflated
// XML (xml_MB).
QString GeneratedFile()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.bl"));
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(GeneratedProject());
    }
    return path;
}

qint64 InflatedBytes()
{
    TBrimZipFile zip;
    zip.Open(GeneratedProject(), false);
    qint64 inflated = 0;
    for (const TBrimZipEntryInfo &entry : zip.Entries())
        inflated += entry.Size;
    return inflated;
}

// The high-water mark of APid's resident memory in MB, 0 once it has gone.
// The rusage of a reaped child can not serve: a spawned child starts in the
// spawner's memory, so its peak is at least this process's own.
double HighWaterMB(pid_t APid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(APid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    return 0;
}

// Runs brimtool with AArgs, its output thrown away; false when it failed.
// The peak is sampled every millisecond while it runs; ACpuSeconds is the
// tool's own CPU time, the steadier figure on a busy machine.
bool RunTool(const QStringList &AArgs, double &ASeconds, double &ACpuSeconds, double &APeakMB)
{
    std::vector<QByteArray> args{QByteArrayLiteral(BRIMTOOL_EXE)};
    for (const QString &a : AArgs)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    APeakMB = 0;
    int status = 0;
    rusage usage{};
    for (;;) {
        // Read before asking whether it ended, so the last sample is taken
        // with the process still there.
        APeakMB = std::max(APeakMB, HighWaterMB(pid));
        const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid)
            break;
        if (ended < 0)
            return false;
        usleep(1000);
    }
    ASeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    ACpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunToolBench(benchmark::State &state, const QStringList &AArgs)
{
    double peak = 0, cpu = 0;
    for (auto _ : state) {
        double seconds = 0, cpuSeconds = 0, peakMB = 0;
        if (!RunTool(AArgs, seconds, cpuSeconds, peakMB)) {
            state.SkipWithError("brimtool failed");
            break;
        }
        state.SetIterationTime(seconds);
        cpu += cpuSeconds * 1e3;
        peak = std::max(peak, peakMB);
    }
    state.counters["tool_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = peak;
    state.counters["xml_MB"] = InflatedBytes() / 1e6;
}

void BM_BrimtoolInfo(benchmark::State &state)
{
    RunToolBench(state, {QStringLiteral("info"), GeneratedFile()});
}

void BM_BrimtoolRoundtrip(benchmark::State &state)
{
    static QTemporaryDir out;
    RunToolBench(state, {QStringLiteral("roundtrip"), GeneratedFile(), out.filePath(QStringLiteral("out.bl"))});
}

} // namespace

BENCHMARK(BM_BrimtoolInfo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BrimtoolRoundtrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibzipInflateAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndLoadAllPages)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndLoadOverInflate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_SaveFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveIncrementalOnePage)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    TBrimZipFile zip;
    zip.Open(GeneratedProject(), false);
    qint64 inflated = 0;
    for (const TBrimZipEntryInfo &entry : zip.Entries())
        inflated += entry.Size;
    std::printf("project: %d pages x %d controls, %lld entries, %lld bytes stored, %lld bytes inflated\n",
                PageCount, ControlsPerPage, static_cast<long long>(zip.Entries().size()),
                static_cast<long long>(GeneratedProject().size()), static_cast<long long>(inflated));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TProjectManagerFactory::ReleaseInstance();
    return 0;
}
