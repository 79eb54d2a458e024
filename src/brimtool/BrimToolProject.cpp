#include "BrimToolProject.h"

#include "pcommon/pages/UProjectManager.h"

#include "assets/icons/UIconManager.h"

#include "components/core/UBrimComModels.h"
#include "editor/UBrimPageWorker.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pbrimlake/export/UExportHtmlPlayer.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentCompatibile.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <vector>

#include <pugixml.hpp>

namespace brimtool {

void EnsureFactory()
{
    static bool registered = false;
    if (!registered) {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        InstallDocumentUpgrade();
        registered = true;
    }
}

void EnsureIconLibraries(QTextStream &err)
{
    // Pages draw the outlines of icon-font icons: no font is needed here.
    TIconManager::SetFontCheck(false);
    try {
        TIconManager::I()->LoadLibrary();
    } catch (const std::exception &e) {
        err << "brimtool: warning: the icon libraries are not loaded: " << FirstLineOf(QString::fromUtf8(e.what()))
            << '\n';
    }
}

QString FirstLineOf(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ');
    return line.trimmed();
}

// Reads and checks a project file, then opens it from ABuffer (which must
// outlive the document's use of it).
void OpenProjectFile(TBrimDocument &ADoc, QBuffer &ABuffer, const QString &AFileName, TDocumentOpenMode AMode,
                     const QString &AName)
{
    const QByteArray bytes = ReadProjectFile(AFileName);
    CheckProjectContainer(bytes);
    ABuffer.setData(bytes);
    ABuffer.open(AMode == omRead ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    ADoc.Open(ABuffer, AMode, AName);
}

} // namespace brimtool

using namespace brimtool;

namespace {

bool ParsePlatform(const QString &AText, TBrimPlatform &APlatform)
{
    const QString wanted = AText.trimmed().toLower();
    for (int i = MtMobile; i <= MtCustom; ++i) {
        const QString name = PlatformToName(TBrimPlatform(i));
        if (wanted == name.toLower() || wanted == name.mid(2).toLower()) {
            APlatform = TBrimPlatform(i);
            return true;
        }
    }
    return false;
}

// Two spaces a level; lines deeper than the indentation can sensibly show
// carry their level as a number instead of ever longer runs of spaces.
constexpr int KMaxIndentLevel = 32;

QString Indent(int ADepth)
{
    if (ADepth <= KMaxIndentLevel)
        return QString(ADepth * 2, u' ');
    return QString(KMaxIndentLevel * 2, u' ') + QStringLiteral("[%1] ").arg(ADepth);
}

// The components of a page element, one line each, nested ones indented:
// type, ID, position, size and the text when there is one. Walked with a
// stack of its own, as the loader does: groups may nest deeper than the
// call stack reaches.
void PrintControls(QTextStream &out, pugi::xml_node AParent, int ADepth)
{
    struct TLevel
    {
        pugi::xml_node Next;
        int Depth;
    };
    std::vector<TLevel> stack{{AParent.first_child(), ADepth}};
    QString line;
    while (!stack.empty()) {
        const pugi::xml_node c = stack.back().Next;
        const int depth = stack.back().Depth;
        if (!c) {
            stack.pop_back();
            continue;
        }
        stack.back().Next = c.next_sibling();
        if (qstrcmp(c.name(), "control") != 0) {
            // Groups keep their children one element further down.
            stack.push_back({c.first_child(), depth});
            continue;
        }
        // One line made whole and written at once: a stream takes each
        // piece with a cost of its own, and a project lists every component.
        line = Indent(depth);
        line += QLatin1StringView("component ");
        line += QString::fromUtf8(c.attribute("controlTypeID").value());
        line += QLatin1StringView(" [");
        line += QString::fromUtf8(c.attribute("controlID").value());
        line += QLatin1StringView("] at (");
        line += QString::number(c.attribute("x").as_int());
        line += u',';
        line += QString::number(c.attribute("y").as_int());
        line += QLatin1StringView(") size ");
        line += QString::number(c.attribute("w").as_int());
        line += u'x';
        line += QString::number(c.attribute("h").as_int());
        if (pugi::xml_node text = c.child("text")) {
            // Pages keep texts URL-encoded; the listing shows them as typed.
            QString value = URLDecode(QString::fromUtf8(text.child_value()));
            value.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            line += QLatin1StringView(" text \"");
            line += value;
            line += u'"';
        }
        line += u'\n';
        out << line;
        stack.push_back({c.first_child(), depth + 1});
    }
}

// A page not loaded, read from its stored text for a look and let go again
// (the stored text stays): a large project is listed with one page in
// memory at a time. Nil for a loaded page or one with nothing stored.
std::unique_ptr<TBrimAbstractPageDocument> ReadStoredPage(TBrimPage *APage)
{
    TBrimAbstractDocument *doc = APage->GetDocument();
    IDocumentDataStore *store = doc ? doc->GetDocumentDataStore() : nullptr;
    if (APage->IsLoaded() || !store || !store->IsExist(APage->GetPath()))
        return nullptr;
    std::unique_ptr<TBrimAbstractPageDocument> page = APage->CreatePageDocument();
    try {
        page->LoadFromBytes(DataStoreRead(*store, APage->GetPath()));
    } catch (const std::exception &e) {
        // As loading the page tells it.
        throw ETalvikError(QStringLiteral("The page \"%1\" can not be read: %2")
                               .arg(APage->Title(), QString::fromUtf8(e.what())));
    }
    return page;
}

void PrintNode(QTextStream &out, TBrimAbstractNode *ANode, int ADepth)
{
    QString kind = ANode->NodeDataType() == ndtModuleData ? QStringLiteral("folder") : QStringLiteral("page");
    if (ANode->NodeDataType() == ndtMasterPageData)
        kind = QStringLiteral("master");
    out << Indent(ADepth) << kind << ' ' << ANode->Title() << " [" << ANode->ID() << "]";
    if (ANode->IsPageOrMaster()) {
        const int images = static_cast<TBrimAbstractPage *>(ANode)->ImageList()->Count();
        if (images > 0)
            out << " images=" << images;
    }
    out << '\n';
    if (ANode->NodeDataType() != ndtPageData)
        return;
    // A damaged page is named as such; the rest of the tree is still told.
    try {
        auto *page = static_cast<TBrimPage *>(ANode);
        if (std::unique_ptr<TBrimAbstractPageDocument> stored = ReadStoredPage(page))
            PrintControls(out, stored->ControlsData(), ADepth + 1);
        else if (TBrimPageDocument *doc = page->PageDocument())
            PrintControls(out, doc->ControlsData(), ADepth + 1);
    } catch (const EBrimError &e) {
        out << Indent(ADepth + 1) << "(unreadable: " << FirstLineOf(e.Message()) << ")\n";
    } catch (const std::exception &e) {
        out << Indent(ADepth + 1) << "(unreadable: " << FirstLineOf(QString::fromUtf8(e.what())) << ")\n";
    }
}

// The nodes under ANode in tree order, each followed by its own.
void PrintTree(QTextStream &out, TBrimAbstractNode *ANode, int ADepth)
{
    struct TLevel
    {
        const QList<TBrimAbstractNode *> *Items;
        qsizetype Next;
        int Depth;
    };
    std::vector<TLevel> stack{{&ANode->AllNodeItems(), 0, ADepth}};
    while (!stack.empty()) {
        TLevel &top = stack.back();
        if (top.Next >= top.Items->size()) {
            stack.pop_back();
            continue;
        }
        TBrimAbstractNode *child = top.Items->at(top.Next++);
        const int depth = top.Depth;
        PrintNode(out, child, depth);
        stack.push_back({&child->AllNodeItems(), 0, depth + 1});
    }
}

void SaveProjectAs(TBrimDocument &ADoc, const QString &AFileName)
{
    QBuffer result;
    result.open(QIODevice::ReadWrite);
    ADoc.Write(result, true, true);
    WriteProjectFile(AFileName, result.data());
}

} // namespace

int BrimToolNew(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    QString file;
    TBrimPlatform platform = MtWeb;
    QSize size;
    for (int i = 0; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        if (a == QLatin1String("--platform") && i + 1 < AArgs.size()) {
            if (!ParsePlatform(AArgs.at(++i), platform)) {
                err << "brimtool: unknown platform '" << AArgs.at(i) << "'\n";
                return 2;
            }
        } else if (a == QLatin1String("--size") && i + 1 < AArgs.size()) {
            static const QRegularExpression wh(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
            const QRegularExpressionMatch m = wh.match(AArgs.at(++i));
            if (!m.hasMatch() || m.captured(1).toInt() <= 0 || m.captured(2).toInt() <= 0) {
                err << "brimtool: the size must be WIDTHxHEIGHT, for example 1024x800\n";
                return 2;
            }
            size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            err << "brimtool: unexpected argument '" << a << "'\n";
            return 2;
        } else {
            file = a;
        }
    }
    if (file.isEmpty()) {
        err << "brimtool: usage: brimtool new FILE.bl [--platform P] [--size WxH]\n";
        return 2;
    }
    if (QFileInfo::exists(file)) {
        err << "brimtool: " << file << " already exists\n";
        return 1;
    }
    return Guard(err, [&] {
        EnsureFactory();
        if (!size.isValid())
            size = PlatformDefaultPageSize(platform);
        if (size.isEmpty()) {
            err << "brimtool: a custom project needs --size\n";
            return 2;
        }
        TBrimDocument doc;
        TBrimProjectParam *p = doc.ProjectParam();
        p->Title = QFileInfo(file).completeBaseName();
        p->Params.FProjectTitle = p->Title;
        p->Params.BrimPlatform = platform;
        p->Params.FDefaultPageSize = size;
        p->Params.FBackgroundColor = 0xFFFFFFFFu;
        if (platform == MtMobile || platform == MtPad)
            p->Params.FMobileType = platform == MtMobile ? mmtAndroid : mmtTablet;
        doc.MainModule()->SetTitle(p->Title);
        TBrimPage *home = doc.AddPage(doc.MainModule(), QStringLiteral("Home"));
        home->SetIsLastOpen(true);
        SaveProjectAs(doc, file);
        out << "created " << file << '\n';
        return 0;
    });
}

int BrimToolInfo(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    if (AArgs.size() != 1) {
        err << "brimtool: usage: brimtool info FILE.bl\n";
        return 2;
    }
    return Guard(err, [&] {
        EnsureFactory();
        TBrimDocument doc;
        QBuffer buffer;
        OpenProjectFile(doc, buffer, AArgs.first(), omRead, QFileInfo(AArgs.first()).completeBaseName());
        const TBrimProjectParam *p = doc.ProjectParam();
        out << "title: " << p->Title << '\n';
        out << "id: " << p->ID << '\n';
        out << "index version: " << p->Version << ", page version: " << doc.PageParam()->Version << '\n';
        out << "platform: " << PlatformToName(p->Params.BrimPlatform) << ", page size: "
            << SizeToStr(p->Params.FDefaultPageSize) << ", type: " << ProjectTypeToName(p->ProjectType) << '\n';
        out << "images: " << doc.ImageList()->Count() << '\n';
        out << "pages:\n";
        PrintTree(out, doc.MainModule(), 1);
        out << "trash:\n";
        PrintTree(out, doc.TrashModule(), 1);
        out << "masters:\n";
        PrintTree(out, doc.MasterModule(), 1);
        return 0;
    });
}

int BrimToolRoundtrip(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    if (AArgs.size() != 2) {
        err << "brimtool: usage: brimtool roundtrip FILE.bl OUT.bl\n";
        return 2;
    }
    return Guard(err, [&] {
        EnsureFactory();
        TBrimDocument doc;
        QBuffer in;
        OpenProjectFile(doc, in, AArgs.at(0), omRead, QString());
        SaveProjectAs(doc, AArgs.at(1));
        out << "wrote " << AArgs.at(1) << '\n';
        return 0;
    });
}

int BrimToolUpgrade(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    if (AArgs.size() != 2) {
        err << "brimtool: usage: brimtool upgrade FILE.bl OUT.bl\n";
        return 2;
    }
    return Guard(err, [&] {
        EnsureFactory();
        EnsureIconLibraries(err);
        TBrimDocument doc;
        QBuffer in;
        // Opening for writing is what converts an older project.
        OpenProjectFile(doc, in, AArgs.at(0), omReadWrite, QFileInfo(AArgs.at(0)).completeBaseName());
        for (const QString &entry : TakeDamagedPageEntries())
            err << "brimtool: warning: " << entry << " is damaged and was left as it was\n";
        SaveProjectAs(doc, AArgs.at(1));
        out << "wrote " << AArgs.at(1) << " (upgraded from index " << doc.ProjectParam()->Version << ", pages "
            << doc.PageParam()->Version << ")\n";
        return 0;
    });
}

namespace brimtool {

// The pages of the project tree (not masters, not the trash), in tree order.
void CollectPages(TBrimAbstractNode *ANode, QList<TBrimPage *> &APages)
{
    for (TBrimAbstractNode *child : ANode->AllNodeItems()) {
        if (child->IsDeleted())
            continue;
        if (child->NodeDataType() == ndtPageData)
            APages << static_cast<TBrimPage *>(child);
        CollectPages(child, APages);
    }
}

// "2", "0.5" or "150%"; 0 when unreadable.
double ParseZoom(const QString &AText)
{
    QString t = AText.trimmed();
    const bool percent = t.endsWith(u'%');
    if (percent)
        t.chop(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    return percent ? v / 100.0 : v;
}

bool LoadDrawingResources()
{
    if (MessageStrs[msgOK].isEmpty())
        LanguageManager->LoadDefaultLanguage();
    ComModelManager().Init(BcWireframe);
    return ComModelManager().Load();
}

TBrimPage *NumberedPage(TBrimDocument &ADoc, int ANumber, QTextStream &err)
{
    QList<TBrimPage *> pages;
    CollectPages(ADoc.MainModule(), pages);
    if (ANumber < 1 || ANumber > pages.size()) {
        err << "brimtool: the project has " << pages.size() << " page(s), not " << ANumber << '\n';
        return nullptr;
    }
    return pages.at(ANumber - 1);
}

bool PrepareDrawing(QTextStream &err)
{
    EnsureFactory();
    EnsureIconLibraries(err);
    if (LoadDrawingResources())
        return true;
    err << "brimtool: the component catalogue could not be loaded\n";
    return false;
}

bool OpenToolProject(TProjectManager &AProject, const QString &AFile, QTextStream &err)
{
    if (!QFileInfo(AFile).isFile()) {
        err << "brimtool: " << AFile << " does not exist\n";
        return false;
    }
    AProject.SetIsUseBackup(false);
    if (!AProject.OpenProject(nullptr, nullptr, QFileInfo(AFile).absoluteFilePath(), false) || !AProject.Document()) {
        err << "brimtool: " << AFile << " could not be opened\n";
        return false;
    }
    return true;
}

} // namespace brimtool

int BrimToolRender(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    QString file, target;
    int pageNo = 0;
    QString shellName;
    double zoom = 1.0;
    for (int i = 0; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        if (a == QLatin1String("--page") && i + 1 < AArgs.size()) {
            bool ok = false;
            pageNo = AArgs.at(++i).toInt(&ok);
            if (!ok || pageNo < 1) {
                err << "brimtool: the page must be a number from 1 on\n";
                return 2;
            }
        } else if (a == QLatin1String("--zoom") && i + 1 < AArgs.size()) {
            zoom = ParseZoom(AArgs.at(++i));
            // The editor's zoom range, checked here so the picture has the size asked for.
            if (zoom < 0.06 || zoom > 4.0) {
                err << "brimtool: the zoom must be between 0.06 and 4 (6% to 400%)\n";
                return 2;
            }
        } else if (a == QLatin1String("--out") && i + 1 < AArgs.size()) {
            target = AArgs.at(++i);
        } else if (a == QLatin1String("--shell") && i + 1 < AArgs.size()) {
            shellName = AArgs.at(++i);
            static const QStringList shells = {QStringLiteral("iPhone"), QStringLiteral("Android"),
                                               QStringLiteral("iPad"), QStringLiteral("Tablet")};
            if (!shells.contains(shellName)) {
                err << "brimtool: the shell is one of iPhone, Android, iPad, Tablet\n";
                return 2;
            }
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            err << "brimtool: unexpected argument '" << a << "'\n";
            return 2;
        } else {
            file = a;
        }
    }
    if (file.isEmpty() || target.isEmpty() || pageNo == 0) {
        err << "brimtool: usage: brimtool render FILE.bl --page N [--zoom Z] [--shell NAME] --out PAGE.png\n";
        return 2;
    }
    return Guard(err, [&] {
        if (!PrepareDrawing(err))
            return 1;
        TBrimDocument doc;
        QBuffer buffer;
        OpenProjectFile(doc, buffer, file, omRead, QFileInfo(file).completeBaseName());
        TBrimPage *page = NumberedPage(doc, pageNo, err);
        if (!page)
            return 1;
        QImage image;
        {
            TBrimPageRenderHost host;
            auto *worker = new TBrimPageWorker(&host, host.Size(), doc.ProjectParam()->Params);
            QString loadError;
            worker->OnError = [&](QObject *, const QString &AMsg) { loadError = AMsg; };
            if (!worker->LoadPage(page, false, false)) {
                err << "brimtool: page " << pageNo << " (" << page->Title() << ") could not be loaded\n";
                return 1;
            }
            TExportOptions options = TExportOptions::PagePicture(static_cast<float>(zoom));
            // The device an HTML package shows the page in, as the preview draws it.
            if (!shellName.isEmpty()) {
                const THtmlPlayerShell shell =
                    THtmlPlayerExport::ShellOf(shellName, GetAppOption()->Preview.PreviewShellDrawMode);
                options.ShellOS = shell.OS;
                options.ShellDrawMode = shell.DrawMode;
            }
            try {
                image = TExportBitmapUtil::SnapBitmapWithImg(worker, options);
            } catch (const std::exception &e) {
                err << "brimtool: page " << pageNo << " could not be drawn: " << e.what() << '\n';
                return 1;
            }
        }
        if (image.isNull()) {
            err << "brimtool: page " << pageNo << " could not be drawn\n";
            return 1;
        }
        TAtomicSaveFile saved(target);
        if (!saved.open(QIODevice::WriteOnly) || !image.save(&saved, "PNG") || !saved.commit()) {
            err << "brimtool: cannot write " << target << '\n';
            return 1;
        }
        out << "wrote " << target << ' ' << image.width() << 'x' << image.height() << '\n';
        return 0;
    });
}
