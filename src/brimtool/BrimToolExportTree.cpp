// brimtool export tree: the page tree of a project as a picture (tree view
// or mind map) or an outline (text, CSV, HTML, Markdown, XML), written like
// the program's page-tree export.
#include "BrimToolProject.h"

#include "pbrimlake/export/UBrimDiagram.h"
#include "pbrimlake/export/UExportTreeOutline.h"
#include "pcommon/pages/UProjectManager.h"

#include <QFileInfo>

// Reads the options, then takes one of two paths from the project's main module: a diagram worker
// builds the tree view or mind map and its content is written as a picture, or an outline is built
// and saved as text. Both paths report through one error string, where empty means success.
// Command line errors return 2 before the project is opened, later ones return 1.
int BrimToolExportTree(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    using namespace brimtool;
    static const char *usage =
        "brimtool: usage: brimtool export tree FILE.bl --kind text|csv|html|md|xml|tree|mindmap --out FILE "
        "[--no-hidden]\n";
    QString file, target, kindName;
    bool hidden = true;
    for (int i = 1; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        if (a == QLatin1String("--out") && i + 1 < AArgs.size()) {
            target = AArgs.at(++i);
        } else if (a == QLatin1String("--kind") && i + 1 < AArgs.size()) {
            kindName = AArgs.at(++i);
        } else if (a == QLatin1String("--no-hidden")) {
            hidden = false;
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            err << "brimtool: unexpected argument '" << a << "'\n";
            return 2;
        } else {
            file = a;
        }
    }
    // Only a starting value: ExportKindFromName sets the kind before it is used, and --kind is
    // required, so text is not a silent default.
    TExportKind kind = etText;
    if (file.isEmpty() || target.isEmpty() || kindName.isEmpty()) {
        err << usage;
        return 2;
    }
    if (!ExportKindFromName(kindName, kind)) {
        err << "brimtool: the kind must be text, csv, html, md, xml, tree or mindmap\n";
        return 2;
    }
    return Guard(err, [&] {
        EnsureFactory();
        TProjectManager project;
        if (!OpenToolProject(project, file, err))
            return 1;
        TBrimAbstractNode *entry = project.Document()->MainModule();
        QString error;
        if (kind == etTreeViewImage || kind == etMindMapImage) {
            BrimDiagram::TDiagramWorker worker;
            // Mode, padding and entry page are set before BuildFromProject, which lays out the
            // content that is then written. The two image kinds differ in this mode alone.
            worker.SetMode(kind == etTreeViewImage ? BrimDiagram::dmTreeView : BrimDiagram::dmMindMap);
            worker.SetInnerPadding(4);
            worker.SetReadonly(true);
            worker.SetEntryPage(entry);
            worker.BuildFromProject(hidden, false);
            error = BrimDiagram::WriteDiagramPicture(worker.DiagramContent(), target);
        } else {
            // The hidden flag goes to the builder here as it does in the diagram branch, so
            // --no-hidden acts on outlines and pictures alike.
            error = SaveTreeOutline(target, BuildTreeOutline(kind, entry, hidden));
        }
        if (!error.isEmpty()) {
            // The error may span several lines; only its first is printed, to keep the message to
            // one line.
            err << "brimtool: " << FirstLineOf(error) << '\n';
            return 1;
        }
        out << "wrote " << QFileInfo(target).absoluteFilePath() << '\n';
        return 0;
    });
}
