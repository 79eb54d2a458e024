// brimtool flowchart: the flowchart of a project as PNG pictures, drawn by
// the flowchart view itself with the default settings.
#include "BrimToolProject.h"

#include "flowchart/UFlowChartExport.h"
#include "flowchart/UPageFlowChartContent.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

// Opens the project, fills a flowchart view with its pages and exports the drawn content once
// loading is done. The work ends in callbacks, so an event loop holds the function until the last
// one has reported the result and the files written. Settings must be in place before the pages
// are loaded. Command line errors return 2, failures after that 1.
int BrimToolFlowChart(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    using namespace brimtool;
    static const char *usage =
        "brimtool: usage: brimtool flowchart FILE.bl --out F.png [--scale S] [--width W] [--no-shell] [--no-hidden]\n";
    QString file, target;
    // 0 means that --scale was not given; an accepted value is at least 0.1, so scale > 0 is
    // enough to tell them apart.
    double scale = 0;
    int width = 1600;
    bool shell = true, hidden = true;
    for (int i = 0; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        if (a == QLatin1String("--out") && i + 1 < AArgs.size()) {
            target = AArgs.at(++i);
        } else if (a == QLatin1String("--scale") && i + 1 < AArgs.size()) {
            bool ok = false;
            scale = AArgs.at(++i).toDouble(&ok);
            if (!ok || scale < 0.1 || scale > 1) {
                err << "brimtool: the scale must be a number from 0.1 to 1\n";
                return 2;
            }
        } else if (a == QLatin1String("--width") && i + 1 < AArgs.size()) {
            bool ok = false;
            width = AArgs.at(++i).toInt(&ok);
            if (!ok || width < 300 || width > 20000) {
                err << "brimtool: the width must be a number from 300 to 20000\n";
                return 2;
            }
        } else if (a == QLatin1String("--no-shell")) {
            shell = false;
        } else if (a == QLatin1String("--no-hidden")) {
            hidden = false;
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            err << "brimtool: unexpected argument '" << a << "'\n";
            return 2;
        } else {
            file = a;
        }
    }
    if (file.isEmpty() || target.isEmpty()) {
        err << usage;
        return 2;
    }
    // Only the part after the last dot counts, in any case: "chart.PNG" passes, "chart.png.bak"
    // does not.
    if (QFileInfo(target).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0) {
        err << "brimtool: the output must be a .png file\n";
        return 2;
    }
    return Guard(err, [&] {
        if (!PrepareDrawing(err))
            return 1;
        TBrimDocument doc;
        QBuffer buffer;
        OpenProjectFile(doc, buffer, file, omRead, QFileInfo(file).completeBaseName());
        // A cache of its own: the pictures are made from the pages every time.
        QTemporaryDir cache;
        // The temporary folder is declared before the view, so it is removed only after the view
        // that uses its path is gone.
        TPageFlowScrollView view(nullptr, cache.path());
        view.resize(width, 1000);
        view.show();
        TPageFlowChartContent *content = view.Content();
        TFlowChartData settings;
        settings.IsShowDeviceShell = shell;
        settings.IsShowHideNode = hidden;
        if (scale > 0) {
            // Both fields are needed for a fixed scale: "--scale 0.5" switches the default page
            // scale off and sets PageScale to 0.5.
            settings.IsUseDefaultPageScale = false;
            settings.PageScale = static_cast<float>(scale);
        }
        content->Params()->LoadFrom(settings);
        // This setting comes from the project, not the command line, and is made after LoadFrom so
        // that the loaded settings cannot replace it.
        content->Params()->SetIsShowPageIndexTitle(doc.ProjectParam()->Params.FIsShowIndexTitle);
        // --no-hidden acts twice: through IsShowHideNode above and through the list of pages
        // loaded here. The two should stay in step.
        content->LoadPages(&doc, hidden ? doc.GetAllPages() : doc.GetAllPagesWithoutHide(false));
        QEventLoop loop;
        // Starts as a failure, so leaving the loop without a report from the export is not taken
        // for success.
        TFlowExportResult result = TFlowExportResult::erWriteFailed;
        QStringList written;
        bool finished = false;
        // Two callbacks in a chain: the end of loading starts the export, and the end of the
        // export stores the result and stops the loop. They capture locals by reference, so the
        // function must not return before they have run.
        content->WaitLoadingDone([&] {
            ExportFlowChartImages(content, target, [&](TFlowExportResult R, QStringList AFiles) {
                result = R;
                written = AFiles;
                finished = true;
                loop.quit();
            });
        });
        // Both callbacks may already have run during the call above. quit() on a loop that is not
        // yet running has no effect, so entering exec() then would wait without end.
        if (!finished)
            loop.exec();
        if (result != TFlowExportResult::erOk) {
            err << "brimtool: the flowchart could not be written to " << target << '\n';
            return 1;
        }
        // The height is read back from each written picture, as one export may give several files;
        // the width printed is that of the content.
        for (const QString &f : written)
            out << "wrote " << f << ' ' << content->width() << 'x' << QImage(f).height() << '\n';
        out << "pages: " << content->Items().size() << ", lines: " << content->LinkLines().LineCount() << '\n';
        return 0;
    });
}
