#pragma once
// The project subcommands of brimtool: new, info, roundtrip, upgrade, render
// and play, and the helpers they share.
#include "pcommon/pages/UBrimDocument.h"
#include "talvik/TalvikError.h"

#include <QBuffer>
#include <QList>
#include <QStringList>
#include <QTextStream>

class TBrimAbstractNode;
class TBrimPage;
class TProjectManager;

namespace brimtool {

// Registers the project factory and the format upgrade once.
void EnsureFactory();
// Loads the icon libraries beside the program for the commands that draw or
// upgrade pages; a failure is a warning (library icons then stay as they are).
void EnsureIconLibraries(QTextStream &err);
QString FirstLineOf(const QString &text);
// Reads and checks a project file, then opens it from ABuffer (which must
// outlive the document's use of it).
void OpenProjectFile(TBrimDocument &ADoc, QBuffer &ABuffer, const QString &AFileName, TDocumentOpenMode AMode,
                     const QString &AName);
// The pages of the project tree (not masters, not the trash), in tree order.
void CollectPages(TBrimAbstractNode *ANode, QList<TBrimPage *> &APages);
// Page ANumber (from 1) of the project tree; null after one line on `err`
// when the project has fewer pages.
TBrimPage *NumberedPage(TBrimDocument &ADoc, int ANumber, QTextStream &err);
// "2", "0.5" or "150%"; 0 when unreadable.
double ParseZoom(const QString &AText);
// The language and the component catalogue a drawing needs; false when the
// catalogue cannot be read.
bool LoadDrawingResources();
// What every command that draws pages needs first: the component factory, the
// icon libraries and the drawing resources; false after one line on `err`.
bool PrepareDrawing(QTextStream &err);
// Opens a project file the way the program opens it, without backups; false
// after one line on `err` when the file is missing or cannot be opened.
bool OpenToolProject(TProjectManager &AProject, const QString &AFile, QTextStream &err);

// Runs a command body; an error ends as one line on `err` and exit code 1.
template <typename F> int Guard(QTextStream &err, F body)
{
    try {
        return body();
    } catch (const EBrimError &e) {
        err << "brimtool: " << FirstLineOf(e.Message()) << '\n';
    } catch (const std::exception &e) {
        err << "brimtool: " << FirstLineOf(QString::fromUtf8(e.what())) << '\n';
    }
    return 1;
}

} // namespace brimtool

// Each answers the process exit code; errors are one line on `err`.
int BrimToolNew(const QStringList &AArgs, QTextStream &out, QTextStream &err);
int BrimToolInfo(const QStringList &AArgs, QTextStream &out, QTextStream &err);
int BrimToolRoundtrip(const QStringList &AArgs, QTextStream &out, QTextStream &err);
// Opens an older project for writing (which converts it) and writes it to OUT.
int BrimToolUpgrade(const QStringList &AArgs, QTextStream &out, QTextStream &err);
// Draws one page (1-based, in tree order) headless into a PNG file.
int BrimToolRender(const QStringList &AArgs, QTextStream &out, QTextStream &err);
// Plays a component's interaction on one page on virtual time and draws the
// page at the times asked for.
int BrimToolPlay(const QStringList &AArgs, QTextStream &out, QTextStream &err);
// Writes every page of a project as a picture file into a folder tree that
// mirrors the page tree (the program's image export).
int BrimToolExport(const QStringList &AArgs, QTextStream &out, QTextStream &err);
// The page tree as a picture or an outline (export tree).
int BrimToolExportTree(const QStringList &AArgs, QTextStream &out, QTextStream &err);
int BrimToolFlowChart(const QStringList &AArgs, QTextStream &out, QTextStream &err);
