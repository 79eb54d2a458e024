// Loading both icon library groups that the build writes beside the program,
// next to libzip and pugixml alone reading and parsing the same index entries.
#include "assets/icons/UIconLibGroup.h"
#include "assets/icons/UIconManager.h"
#include "resources/UAppUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zip.h>

namespace {

// Reads the same set of .bki2 libraries in two ways. LibraryFiles joins the icon manager's SVG and
// PNG name lists with their folders for the libzip baseline and for the size line main prints,
// while BM_LoadBothGroups hands the same lists and folders to two library groups. Both sides must
// cover the same files for their times to be comparable.
QStringList LibraryFiles()
{
    QStringList files;
    for (const QString &name : TIconManager::SvgLoadFiles())
        files << GetIconsDir() + QStringLiteral("/svg/") + name + QStringLiteral(".bki2");
    for (const QString &name : TIconManager::PngLoadFiles())
        files << GetWireframeIconsDir() + QLatin1Char('/') + name + QStringLiteral(".bki2");
    return files;
}

// Reads each file, opens it with libzip, inflates "index.xml" and parses it.
void BM_LibzipAndPugixmlReadIndexes(benchmark::State &state)
{
    const QStringList files = LibraryFiles();
    for (auto _ : state) {
        size_t nodes = 0;
        for (const QString &path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("library missing");
            const QByteArray bytes = file.readAll();
            zip_error_t error;
            zip_error_init(&error);
            // The 0 leaves the buffer with the caller: libzip neither copies nor frees it, so
            // bytes has to outlive the archive, which is discarded before this pass ends.
            zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
            zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
            zip_stat_t st;
            zip_stat(archive, "index.xml", 0, &st);
            QByteArray index(qsizetype(st.size), Qt::Uninitialized);
            zip_file_t *entry = zip_fopen(archive, "index.xml", 0);
            zip_fread(entry, index.data(), st.size);
            zip_fclose(entry);
            // Closes without writing anything back and also frees the source, which belongs to the
            // archive once it is open.
            zip_discard(archive);
            zip_error_fini(&error);
            pugi::xml_document doc;
            doc.load_buffer(index.constData(), size_t(index.size()));
            // Walking the children of items counts the entries across the libraries. A document
            // without that element adds 0, as pugixml gives an empty range for a missing node.
            nodes += size_t(std::distance(doc.document_element().child("items").begin(),
                                          doc.document_element().child("items").end()));
        }
        benchmark::DoNotOptimize(nodes);
    }
}

// Both groups loaded as the icon manager loads them: every library read,
// its assets made, indexed by id and sorted into tags.
void BM_LoadBothGroups(benchmark::State &state)
{
    for (auto _ : state) {
        // New group objects in each pass, so neither starts with libraries loaded earlier; their
        // destruction falls within the timing too.
        TIconAssetLibGroup<TBrimIconAsset> png;
        png.SetWorkerDir(GetWireframeIconsDir());
        png.SetLoadFiles(TIconManager::PngLoadFiles());
        png.LoadLibs(nullptr);
        TIconAssetLibGroup<TBrimSvgAsset> svg;
        svg.SetWorkerDir(GetIconsDir() + QStringLiteral("/svg"));
        svg.SetLoadFiles(TIconManager::SvgLoadFiles());
        svg.LoadLibs(nullptr);
        benchmark::DoNotOptimize(png.GetAllAssets().size() + svg.GetAllAssets().size());
    }
}

} // namespace

BENCHMARK(BM_LibzipAndPugixmlReadIndexes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBothGroups)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    qint64 bytes = 0;
    // Added up once, before timing, as a measure of the input; a file that does not exist adds 0
    // bytes.
    for (const QString &path : LibraryFiles())
        bytes += QFileInfo(path).size();
    std::printf("libraries: %lld files, %lld bytes\n", static_cast<long long>(LibraryFiles().size()),
                static_cast<long long>(bytes));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
