// brimtool export images: every page of a project as a picture file, through
// the same exporter and page image cache as the program's image export.
// brimtool export app: the stand-alone preview package of a project.
// brimtool export html (BrimToolExportHtml.cpp): the HTML package.
#include "BrimToolProject.h"

#include "editor/UBrimPageWorker.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pbrimlake/export/UExportApp.h"
#include "pbrimlake/export/UExportUtils.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// Packs the project with the packer of the chosen kind and prints the path PackSource returns. The
// option loop starts at 1 because the first word is "app", which BrimToolExport has already
// matched. A bad command line ends with 2 before Guard is entered; a missing runtime, a project
// that does not open or a packer error gives 1.
int BrimToolExportApp(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    using namespace brimtool;
    static const char *usage = "brimtool: usage: brimtool export app FILE.bl --out DIR [--kind linux|win|mac] "
                               "[--runtime PROGRAM]\n";
    QString file, folder, kind = QStringLiteral("linux");
    // The Linux package carries the design program, which sits beside this tool.
    QString runtime = QCoreApplication::applicationDirPath() + QStringLiteral("/brimlake");
    for (int i = 1; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        // The bound lets the ++i below read a value that exists. An option given as the last word
        // fails this test and falls through to the "--" branch: for "app a.bl --out", i is 2 and 3
        // < 3 is false, so "--out" is reported as unexpected.
        if (a == QLatin1String("--out") && i + 1 < AArgs.size()) {
            folder = AArgs.at(++i);
        } else if (a == QLatin1String("--kind") && i + 1 < AArgs.size()) {
            kind = AArgs.at(++i);
            if (kind != QLatin1String("linux") && kind != QLatin1String("win") && kind != QLatin1String("mac")) {
                err << "brimtool: the kind must be linux, win or mac\n";
                return 2;
            }
        } else if (a == QLatin1String("--runtime") && i + 1 < AArgs.size()) {
            // A given path replaces the default beside the tool; whether it exists is checked
            // later, once the kind is known, since --kind may follow on the command line.
            runtime = AArgs.at(++i);
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            err << "brimtool: unexpected argument '" << a << "'\n";
            return 2;
        } else {
            file = a;
        }
    }
    if (file.isEmpty() || folder.isEmpty()) {
        err << usage;
        return 2;
    }
    return Guard(err, [&] {
        EnsureFactory();
        // Only the Linux kind needs the runtime file to exist; for win and mac the path is passed
        // on unchecked, so a tool without the program beside it can still pack those.
        if (kind == QLatin1String("linux") && !QFileInfo(runtime).isFile()) {
            err << "brimtool: the program " << runtime << " does not exist\n";
            return 1;
        }
        TProjectManager project;
        if (!OpenToolProject(project, file, err))
            return 1;
        // ExecutablePath() is reached through the class, not through the resource object, so it
        // has to be assigned before PackSource runs. The path is made absolute so that it no
        // longer depends on the current folder.
        TBrimExportAppResource::ExecutablePath() = QFileInfo(runtime).absoluteFilePath();
        TBrimExportAppResource resource;
        IExportAppResource *packer = kind == QLatin1String("win")   ? resource.Windows()
                                     : kind == QLatin1String("mac") ? resource.Mac()
                                                                    : resource.Linux();
        TExportAppParams params;
        params.SavePath = QDir(folder).absolutePath();
        // EBrimError is turned into a message and exit code 1 here; an exception of another type
        // leaves the lambda and goes to Guard.
        try {
            const QString written = packer->PackSource(&project, params);
            out << "wrote " << written << '\n';
        } catch (const EBrimError &e) {
            err << "brimtool: " << e.Message() << '\n';
            return 1;
        }
        return 0;
    });
}

} // namespace

// Defined in BrimToolExportHtml.cpp. The declaration has to stay outside the unnamed namespace
// above: inside it, it would name a different function local to this file, and the link would
// fail.
int BrimToolExportHtml(const QStringList &AArgs, QTextStream &out, QTextStream &err);

// Picks the export by the first word and handles "images" itself. The other handlers get the whole
// list, first word included, so each of them starts reading options at index 1. For images, a page
// worker draws the pages, a cache manager reaches it through an adapter, and TExportPicture writes
// the files from both.
int BrimToolExport(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    using namespace brimtool;
    static const char *usage =
        "brimtool: usage: brimtool export images FILE.bl --out DIR [--scale S] [--jpg Q] [--overwrite]\n";
    static const char *usageBoth =
        "brimtool: usage: brimtool export images FILE.bl --out DIR [--scale S] [--jpg Q] [--overwrite], or "
        "brimtool export app FILE.bl --out DIR [--kind linux|win|mac] [--runtime PROGRAM], or "
        "brimtool export html FILE.bl --out DIR [--folder], or "
        "brimtool export tree FILE.bl --kind text|csv|html|md|xml|tree|mindmap --out FILE [--no-hidden]\n";
    if (!AArgs.isEmpty() && AArgs.first() == QLatin1String("app"))
        return BrimToolExportApp(AArgs, out, err);
    if (!AArgs.isEmpty() && AArgs.first() == QLatin1String("html"))
        return BrimToolExportHtml(AArgs, out, err);
    if (!AArgs.isEmpty() && AArgs.first() == QLatin1String("tree"))
        return BrimToolExportTree(AArgs, out, err);
    // The isEmpty test comes first because first() must not be called on an empty list.
    if (AArgs.isEmpty() || AArgs.first() != QLatin1String("images")) {
        err << usageBoth;
        return 2;
    }
    QString file, folder;
    double scale = 1;
    // -1 stands for "no --jpg", which means PNG. An accepted --jpg value lies between 1 and 100,
    // so the later test quality > 0 tells the two cases apart.
    int quality = -1;
    bool overwrite = false;
    for (int i = 1; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        if (a == QLatin1String("--out") && i + 1 < AArgs.size()) {
            folder = AArgs.at(++i);
        } else if (a == QLatin1String("--scale") && i + 1 < AArgs.size()) {
            bool ok = false;
            scale = AArgs.at(++i).toDouble(&ok);
            // ok catches text that is not a number; the limits apply to numbers only. "--scale 2"
            // passes, "--scale 5" and "--scale big" both end with 2.
            if (!ok || scale < 0.1 || scale > 4) {
                err << "brimtool: the scale must be a number from 0.1 to 4\n";
                return 2;
            }
        } else if (a == QLatin1String("--jpg") && i + 1 < AArgs.size()) {
            bool ok = false;
            quality = AArgs.at(++i).toInt(&ok);
            if (!ok || quality < 1 || quality > 100) {
                err << "brimtool: the JPEG quality must be a number from 1 to 100\n";
                return 2;
            }
        } else if (a == QLatin1String("--overwrite")) {
            overwrite = true;
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            err << "brimtool: unexpected argument '" << a << "'\n";
            return 2;
        } else {
            file = a;
        }
    }
    if (file.isEmpty() || folder.isEmpty()) {
        err << usage;
        return 2;
    }
    return Guard(err, [&] {
        if (!PrepareDrawing(err))
            return 1;
        TProjectManager project;
        if (!OpenToolProject(project, file, err))
            return 1;
        TBrimDocument *doc = project.Document();
        const TBrimProjectParams &params = doc->ProjectParam()->Params;
        // Pictures are made in a cache of their own, not the user's.
        QTemporaryDir cacheDir;
        if (!cacheDir.isValid()) {
            err << "brimtool: no temporary folder for the page pictures\n";
            return 1;
        }
        // cacheDir is declared before the manager, so it is destroyed after it: the folder
        // outlives the cache that works in it.
        TBrimCacheManager cache(cacheDir.path(), false);
        TBrimPageRenderHost host;
        // Owned by this function and deleted by hand after the export. The host is a local
        // declared earlier, so the pointer given to the worker stays valid for the worker's whole
        // life.
        auto *worker = new TBrimPageWorker(&host, host.Size(), params);
        cache.SetCacheAdapter(std::make_shared<TBrimCacheAdapter>(worker, &project));
        TBrimPage *first = dynamic_cast<TBrimPage *>(doc->GetFirstPage());
        // The cast gives null when the project has no first page or when it is not a TBrimPage;
        // the worker then starts without a loaded page.
        if (first)
            worker->LoadPage(first, false, false);

        const TBrimPlatform platform = params.BrimPlatform;
        TExportPictureSetting setting;
        setting.Scope = esWhole;
        setting.FilePath = folder;
        setting.Scale = static_cast<float>(scale);
        // The platform decides what surrounds a page: mobile, pad and desktop projects get the
        // facade, while web projects get the out components and out comments set below instead.
        setting.ShowFacade = platform == MtMobile || platform == MtPad || platform == MtDesktop;
        setting.AutoAddSerialNumber = params.FIsShowIndexTitle;
        setting.IncludOutComs = platform == MtWeb;
        setting.IncludeCommentComs = true;
        setting.IncludeOutCommentComs = platform == MtWeb;
        // The extension and the quality must agree: "--jpg 80" gives ".jpg" with 80, no --jpg
        // gives ".png" with -1.
        setting.FileExtension = quality > 0 ? QStringLiteral(".jpg") : QStringLiteral(".png");
        setting.Quality = quality > 0 ? quality : -1;
        setting.IncludeChildPage = true;
        setting.IShowHidePage = true;
        setting.IsShowPageParentHidden = true;
        setting.ShellOS = SoIOS;
        setting.ShellDrawMode = SmNormal;

        TExportPicture exporter(worker, {doc->MainModule()});
        exporter.SetSetting(setting);
        exporter.SetCacheManager(&cache);
        // Answers the exporter's overwrite question from the command line, as nobody is there to
        // be asked; without --overwrite the answer is false.
        exporter.ConfirmOverwrite = [overwrite] { return overwrite; };
        QString failure;
        bool failed = false;
        // Must be set before Start. The separate flag is needed because a failure may come with an
        // empty message, which the text alone could not tell from success.
        exporter.FailProc = [&](const QString &AMessage) {
            failed = true;
            failure = AMessage;
        };
        QElapsedTimer timer;
        timer.start();
        // The lines below rely on the export being over when Start returns, since they take the
        // time and then delete the worker. The time covers this call only, not opening the
        // project.
        exporter.Start();
        const qint64 elapsed = timer.elapsed();
        // The adapter was built on the worker, so it is taken out of the cache before the worker
        // is deleted. Both steps stand ahead of the failure test so that either outcome passes
        // through them.
        cache.SetCacheAdapter(nullptr);
        delete worker;
        if (failed) {
            err << "brimtool: export failed" << (failure.isEmpty() ? QString() : QStringLiteral(": ") + failure) << '\n';
            return 1;
        }
        // Paths are printed relative to the output folder: with the folder "/w/out", the file
        // "/w/out/a.png" is listed as "a.png".
        const QDir root(QDir(folder).absolutePath());
        for (const QString &written : exporter.WrittenFiles())
            out << "wrote " << root.relativeFilePath(written) << '\n';
        out << exporter.WrittenFiles().size() << " file(s) in " << elapsed << " ms\n";
        return 0;
    });
}
