// brimtool export html: the HTML package of a project, written by the same
// writer and template as the program's "Export to HTML".
#include "BrimToolProject.h"

#include "pbrimlake/export/UExportHtml.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"

#include <QDir>
#include <QFileInfo>

// Turns the command line into TExportHtmlParams and lets the export resource write the package,
// printing the path it returns. Drawing is prepared first, then the project is opened, because the
// platform and shell settings are read from its document. A bad command line returns 2 before
// anything is opened; inside Guard, a failed step returns 1.
int BrimToolExportHtml(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    using namespace brimtool;
    static const char *usage = "brimtool: usage: brimtool export html FILE.bl --out DIR [--folder]\n";
    QString file, folder;
    bool unpacked = false;
    for (int i = 1; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        if (a == QLatin1String("--out") && i + 1 < AArgs.size()) {
            folder = AArgs.at(++i);
        } else if (a == QLatin1String("--folder")) {
            unpacked = true;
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
        TExportHtmlParams params;
        params.HtmlOptions.TargetFloder = QDir(folder).absolutePath();
        // The package is a zip unless --folder was given.
        params.HtmlOptions.IsCompressZip = !unpacked;
        const TBrimPlatform platform = doc->ProjectParam()->Params.BrimPlatform;
        THtmlOptions &cfg = params.HtmlOptions.RunCfg;
        // Init runs before the shell name is replaced below, so that the replacement is what
        // remains. Web and desktop projects end up with "web" and "desktop"; for other platforms
        // the shell stays as Init left it.
        cfg.Init(doc->PreviewParam()->ShellOS(), platform);
        // As the dialog's settings name the shell of web and desktop projects.
        if (platform == MtWeb)
            cfg.ShellOS = QStringLiteral("web");
        else if (platform == MtDesktop)
            cfg.ShellOS = QStringLiteral("desktop");
        TBrimExportHtmlResource resource;
        const QString written = resource.Resource()->ExportSource(&project, params);
        out << "wrote " << written << '\n';
        return 0;
    });
}
