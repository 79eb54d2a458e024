/*
 * Carries out the project commands that create, list, rewrite, upgrade and draw project files,
 * along with the helpers they share. A command checks its arguments first and answers 2 on misuse,
 * then works inside Guard, which turns an exception into one error line and exit code 1. A project
 * file is read whole into a QBuffer, checked, and opened from there; a new or changed project is
 * built in memory before it goes to disk. Listing runs through PrintTree, where worker threads
 * read stored pages while the calling thread writes them in tree order. Drawing needs
 * PrepareDrawing to succeed before the document is opened.
 */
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

#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pugixml.hpp>

namespace brimtool {

// The flag is set only after both calls have returned, so if one throws, the next call tries
// again. It is a plain bool: call this from one thread, before any workers run.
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
    // Caught here rather than left to Guard, which would end the whole command with exit code 1.
    try {
        TIconManager::I()->LoadLibrary();
    } catch (const std::exception &e) {
        err << "brimtool: warning: the icon libraries are not loaded: " << FirstLineOf(QString::fromUtf8(e.what()))
            << '\n';
    }
}

// Joins all lines of a message into one instead of cutting after the first: "a\r\nb\n" becomes "a
// b". The pairs are replaced first, otherwise each would leave its carriage return behind.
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
    // The data has to be set while the buffer is closed: QBuffer ignores setData once it is open.
    ABuffer.setData(bytes);
    // Even the read-write mode acts on the bytes in memory, not on the file they came from.
    ABuffer.open(AMode == omRead ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    ADoc.Open(ABuffer, AMode, AName);
}

} // namespace brimtool

using namespace brimtool;

namespace {

// Compares the text, without case or outer spaces, with the name of each value from MtMobile to
// MtCustom, both whole and without its first two characters. APlatform is left untouched when
// nothing matches, so a caller's default survives. The loop relies on the enum values following
// each other without gaps.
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

// Depth 3 gives 6 spaces and depth 32 gives 64; depth 33 gives the same 64 spaces followed by
// "[33] ". The indent thus stays short however deep the nesting goes.
QString Indent(int ADepth)
{
    if (ADepth <= KMaxIndentLevel)
        return QString(ADepth * 2, u' ');
    return QString(KMaxIndentLevel * 2, u' ') + QStringLiteral("[%1] ").arg(ADepth);
}

// Text from a page as the listing shows it: valid UTF-8 goes as it is, any
// other through QString, which puts replacement characters in.
void AppendText(QByteArray &ALine, QByteArrayView AText)
{
    if (AText.isValidUtf8())
        ALine += AText;
    else
        ALine += QString::fromUtf8(AText).toUtf8();
}

void AppendNumber(QByteArray &ALine, int AValue)
{
    // A 32-bit int takes at most 11 characters, as in -2147483648, so the conversion always fits
    // and its error code needs no test. to_chars writes no closing zero, hence the length from the
    // two pointers.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, AValue).ptr;
    ALine.append(digits, end - digits);
}

// A component's text as typed: pages keep it URL-encoded, and a line break
// shows as \n. Decoded here on the bytes; what that can not do the same as
// URLDecode (a damaged escape, a byte order mark) goes through it.
void AppendComponentText(QByteArray &ALine, QByteArrayView AText)
{
    QByteArray decoded;
    const bool plain = URLDecodeBytes(AText, decoded);
    if (!plain || !QByteArrayView(decoded).isValidUtf8() || decoded.startsWith("\xEF\xBB\xBF")) {
        QString value = URLDecode(QString::fromUtf8(AText));
        // The pair goes before the single line feed, so that a Windows line break shows as one \n,
        // just as in the byte loop below.
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        ALine += value.toUtf8();
        return;
    }
    // Going byte by byte is sound in UTF-8, as no part of a longer character equals a carriage
    // return or line feed. A carriage return with no line feed after it is copied as it is.
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char c = decoded[i];
        if (c == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') {
            ALine += "\\n";
            ++i;
        } else if (c == '\n') {
            ALine += "\\n";
        } else {
            ALine += c;
        }
    }
}

// The components of a page element, one line each, nested ones indented:
// type, ID, position, size and the text when there is one. Walked with a
// stack of its own, as the loader does: groups may nest deeper than the
// call stack reaches. Made as UTF-8 for the page at once: a text stream
// takes each piece with a cost of its own, and a project lists every
// component.
QByteArray ControlLines(pugi::xml_node AParent, int ADepth)
{
    // One open level of the walk: the sibling to visit next, and the depth its lines are shown at.
    struct TLevel
    {
        pugi::xml_node Next;
        int Depth;
    };
    std::vector<TLevel> stack{{AParent.first_child(), ADepth}};
    QByteArray lines;
    QByteArray indent;
    // No component has this depth, so the first one builds the indent; siblings that follow at the
    // same depth reuse it.
    int indentDepth = -1;
    while (!stack.empty()) {
        const pugi::xml_node c = stack.back().Next;
        const int depth = stack.back().Depth;
        // An empty node means the siblings of this level are used up. A component without children
        // ends here too, as its level starts out empty.
        if (!c) {
            stack.pop_back();
            continue;
        }
        // The level moves on before anything is pushed: a push may move the vector's storage, and
        // the walk must find the next sibling here when it comes back. The node and depth above
        // are copies for the same reason.
        stack.back().Next = c.next_sibling();
        // Any element other than a control gives no line and adds no depth, but its children are
        // still walked. A control at depth 2 holding a wrapper element with another control
        // therefore shows that one at depth 3, not 4.
        if (qstrcmp(c.name(), "control") != 0) {
            // Groups keep their children one element further down.
            stack.push_back({c.first_child(), depth});
            continue;
        }
        if (depth != indentDepth) {
            indent = Indent(depth).toUtf8();
            indentDepth = depth;
        }
        pugi::xml_attribute type, id, x, y, w, h;
        // One pass over the attributes replaces six searches from the start. The first of several
        // attributes with the same name wins. One that is missing stays a null handle, which
        // pugixml reads as empty text or 0, so a component without x and y is shown at (0,0).
        for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
            const char *name = a.name();
            if (!type && qstrcmp(name, "controlTypeID") == 0)
                type = a;
            else if (!id && qstrcmp(name, "controlID") == 0)
                id = a;
            else if (!x && qstrcmp(name, "x") == 0)
                x = a;
            else if (!y && qstrcmp(name, "y") == 0)
                y = a;
            else if (!w && qstrcmp(name, "w") == 0)
                w = a;
            else if (!h && qstrcmp(name, "h") == 0)
                h = a;
        }
        // A finished line reads, after its indent: component Button [7] at (10,20) size 80x24 text
        // "OK".
        lines += indent;
        lines += "component ";
        AppendText(lines, type.value());
        lines += " [";
        AppendText(lines, id.value());
        lines += "] at (";
        AppendNumber(lines, x.as_int());
        lines += ',';
        AppendNumber(lines, y.as_int());
        lines += ") size ";
        AppendNumber(lines, w.as_int());
        lines += 'x';
        AppendNumber(lines, h.as_int());
        if (pugi::xml_node text = c.child("text")) {
            lines += " text \"";
            AppendComponentText(lines, text.child_value());
            lines += '"';
        }
        lines += '\n';
        // Pushed last, so the children are listed right after their parent and before its next
        // sibling.
        stack.push_back({c.first_child(), depth + 1});
    }
    return lines;
}

// Through the stream's own device, after what it holds, so that the order stays.
void WriteLines(QTextStream &out, const QByteArray &ALines)
{
    out.flush();
    // A text stream over a QString has no device, so there the bytes are turned back into text.
    if (QIODevice *device = out.device())
        device->write(ALines);
    else
        out << QString::fromUtf8(ALines);
}

// A page not loaded, read from its stored text for a look and let go again
// (the stored text stays): a large project is listed with one page in
// memory at a time. Nil for a loaded page or one with nothing stored.
std::unique_ptr<TBrimAbstractPageDocument> ReadStoredPage(TBrimPage *APage)
{
    TBrimAbstractDocument *doc = APage->GetDocument();
    IDocumentDataStore *store = doc ? doc->GetDocumentDataStore() : nullptr;
    // PrintTree applies the same test when it marks a page as stored, so the two have to stay in
    // step: a page marked there but refused here would be listed with no component lines and no
    // error.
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

// A node's own line.
void PrintNodeLine(QTextStream &out, TBrimAbstractNode *ANode, int ADepth)
{
    QString kind = ANode->NodeDataType() == ndtModuleData ? QStringLiteral("folder") : QStringLiteral("page");
    if (ANode->NodeDataType() == ndtMasterPageData)
        kind = QStringLiteral("master");
    out << Indent(ADepth) << kind << ' ' << ANode->Title() << " [" << ANode->ID() << "]";
    // The cast below holds only for pages and masters, so folders must not get past this test.
    if (ANode->IsPageOrMaster()) {
        const int images = static_cast<TBrimAbstractPage *>(ANode)->ImageList()->Count();
        if (images > 0)
            out << " images=" << images;
    }
    out << '\n';
}

// A page's component lines, or why it can not be read: a damaged page is
// named as such and the rest of the tree is still told.
struct TPageLines
{
    QByteArray Lines;
    QString Error;
    // Kept apart from Error, since an exception may carry an empty message.
    bool Failed = false;
};

template <typename Read> TPageLines PageLines(Read ARead)
{
    // On an exception Lines stays empty, so no half-made listing is shown. Worker threads depend
    // on this catch as well: an exception that leaves a thread function ends the program.
    TPageLines result;
    try {
        result.Lines = ARead();
    } catch (const EBrimError &e) {
        result.Error = e.Message();
        result.Failed = true;
    } catch (const std::exception &e) {
        result.Error = QString::fromUtf8(e.what());
        result.Failed = true;
    }
    return result;
}

QByteArray StoredPageLines(TBrimPage *APage, int ADepth)
{
    // The page document has to live until ControlLines returns, because pugixml nodes are mere
    // handles and do not keep their tree alive. No page to read gives empty bytes, which
    // WritePageLines passes over.
    std::unique_ptr<TBrimAbstractPageDocument> read = ReadStoredPage(APage);
    return read ? ControlLines(read->ControlsData(), ADepth) : QByteArray();
}

// ADepth serves only the line about an unreadable page; component lines already carry their own
// indent.
void WritePageLines(QTextStream &out, const TPageLines &APage, int ADepth)
{
    if (APage.Failed)
        out << Indent(ADepth) << "(unreadable: " << FirstLineOf(APage.Error) << ")\n";
    else if (!APage.Lines.isEmpty())
        WriteLines(out, APage.Lines);
}

// The nodes under ANode in tree order, each followed by its own. Pages
// read from their stored text are read and listed on worker threads, a
// bounded number ahead of the lines written: a large project is listed at
// the pace of every core with a few pages in memory at a time. Whatever
// else (a page loaded or never stored) is read here, in order.
void PrintTree(QTextStream &out, TBrimAbstractNode *ANode, int ADepth)
{
    // One node of the listing. Node, Depth and Stored are settled before the workers start and not
    // changed afterwards; Page and Done are how a worker hands over its result, under the lock.
    struct TItem
    {
        TBrimAbstractNode *Node;
        int Depth;
        bool Stored = false;
        bool Done = false;
        TPageLines Page;
    };
    // Filled completely before any thread starts: workers hold references to the items, which a
    // growing vector would move.
    std::vector<TItem> items;
    {
        struct TLevel
        {
            const QList<TBrimAbstractNode *> *Items;
            qsizetype Next;
            int Depth;
        };
        // ANode itself is not listed; ADepth is the depth of its children.
        std::vector<TLevel> stack{{&ANode->AllNodeItems(), 0, ADepth}};
        while (!stack.empty()) {
            TLevel &top = stack.back();
            if (top.Next >= top.Items->size()) {
                stack.pop_back();
                continue;
            }
            TBrimAbstractNode *child = top.Items->at(top.Next++);
            // Copied because the push below may move the stack, after which top must not be used.
            const int depth = top.Depth;
            items.push_back({child, depth, false, false, {}});
            // The child's own level goes on top at once, which gives tree order: with A holding A1
            // and followed by B, the items are A, A1, B.
            stack.push_back({&child->AllNodeItems(), 0, depth + 1});
        }
    }
    // Positions in items of the pages left to the workers, in tree order. Counting these alone
    // lets next and written below be compared directly.
    std::vector<size_t> stored;
    for (size_t i = 0; i < items.size(); ++i) {
        TBrimAbstractNode *node = items[i].Node;
        if (node->NodeDataType() != ndtPageData)
            continue;
        auto *page = static_cast<TBrimPage *>(node);
        TBrimAbstractDocument *doc = page->GetDocument();
        IDocumentDataStore *store = doc ? doc->GetDocumentDataStore() : nullptr;
        items[i].Stored = !page->IsLoaded() && store && store->IsExist(page->GetPath());
        if (items[i].Stored)
            stored.push_back(i);
    }

    // Guards next, written, and the Page and Done of the items while workers run.
    std::mutex lock;
    // The writer waits for its next page, the workers for room ahead.
    std::condition_variable done, room;
    // The first entry of stored that no worker has taken; written counts the entries already put
    // out. Their difference is the number of pages being read or waiting to be written.
    size_t next = 0;
    size_t written = 0;
    // A single stored page is not worth a thread. Otherwise one core is left to the writer: 8
    // cores give 7 workers and 28 pages ahead, 1 core gives 1 and 4, and 64 cores are held to 16
    // and 64.
    const int workers = stored.size() < 2 ? 0 : std::clamp(QThread::idealThreadCount() - 1, 1, 16);
    const size_t ahead = size_t(4 * workers);
    std::vector<std::thread> pool;
    auto work = [&] {
        for (;;) {
            size_t k;
            {
                std::unique_lock<std::mutex> guard(lock);
                // With 28 pages ahead and none written, entries 0 to 27 may be taken and entry 28
                // waits until written reaches 1. This bounds the finished text held in memory when
                // reading outpaces writing.
                room.wait(guard, [&] { return next >= stored.size() || next < written + ahead; });
                if (next >= stored.size())
                    return;
                k = next++;
            }
            TItem &item = items[stored[k]];
            // Read outside the lock, or the workers would take turns. It also means that the data
            // store is read by several threads at once.
            TPageLines page = PageLines([&] { return StoredPageLines(static_cast<TBrimPage *>(item.Node), item.Depth + 1); });
            {
                std::lock_guard<std::mutex> guard(lock);
                item.Page = std::move(page);
                item.Done = true;
            }
            // Only the writer waits on this condition, so waking one is enough. It tests its own
            // item again, as a later page may have finished first.
            done.notify_one();
        }
    };
    // The workers stop and are joined however this ends.
    auto stop = qScopeGuard([&] {
        {
            std::lock_guard<std::mutex> guard(lock);
            // This makes the waiting condition true and tells each worker to return once the page
            // in hand is finished. The join must come before the pool is destroyed, since
            // destroying a running std::thread ends the program.
            next = stored.size();
        }
        room.notify_all();
        for (std::thread &t : pool)
            t.join();
    });
    for (int t = 0; t < workers; ++t) {
        // When the system refuses another thread, those already started do the work; with none at
        // all, the loop below reads the stored pages itself.
        try {
            pool.emplace_back(work);
        } catch (const std::system_error &) {
            break;
        }
    }
    const bool threaded = !pool.empty();
    for (TItem &item : items) {
        PrintNodeLine(out, item.Node, item.Depth);
        if (item.Node->NodeDataType() != ndtPageData)
            continue;
        auto *page = static_cast<TBrimPage *>(item.Node);
        // These pages are read on this thread at their turn, through the page's own document;
        // without one, only the node line is shown.
        if (!item.Stored) {
            WritePageLines(out, PageLines([&] {
                TBrimPageDocument *doc = page->PageDocument();
                return doc ? ControlLines(doc->ControlsData(), item.Depth + 1) : QByteArray();
            }), item.Depth + 1);
            continue;
        }
        if (threaded) {
            // Once Done is seen under the lock, the worker no longer touches this item, so its
            // Page can be written out without holding the lock.
            std::unique_lock<std::mutex> guard(lock);
            done.wait(guard, [&] { return item.Done; });
        } else {
            item.Page = PageLines([&] { return StoredPageLines(page, item.Depth + 1); });
        }
        WritePageLines(out, item.Page, item.Depth + 1);
        // The text is released as soon as it is out, so memory does not grow with the length of
        // the project.
        item.Page = {};
        {
            // Must happen for every stored page, failed ones included. Otherwise the workers would
            // stop at their limit and the writer would wait for a page that nobody reads.
            std::lock_guard<std::mutex> guard(lock);
            ++written;
        }
        // One page written makes room for exactly one more, so one worker is woken.
        room.notify_one();
    }
}

void SaveProjectAs(TBrimDocument &ADoc, const QString &AFileName)
{
    // The project is put together in memory first, so an exception while it is being made leaves
    // the target file untouched.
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
    // A default QSize is invalid, which later tells that no --size was given.
    QSize size;
    for (int i = 0; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        if (a == QLatin1String("--platform") && i + 1 < AArgs.size()) {
            // The index moves on to the value, so the error below names the value and not the
            // option. An option that ends the line without a value falls through to the unexpected
            // argument branch.
            if (!ParsePlatform(AArgs.at(++i), platform)) {
                err << "brimtool: unknown platform '" << AArgs.at(i) << "'\n";
                return 2;
            }
        } else if (a == QLatin1String("--size") && i + 1 < AArgs.size()) {
            // Five digits at most keep toInt from overflowing. Zeros still match the pattern, so
            // the test below refuses a size such as 0x600.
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
    // A new project never replaces a file found here; this ends with 1, as the arguments
    // themselves were well formed.
    if (QFileInfo::exists(file)) {
        err << "brimtool: " << file << " already exists\n";
        return 1;
    }
    return Guard(err, [&] {
        EnsureFactory();
        // Without --size the platform's own size is used. If that is empty as well, the test below
        // asks for --size and answers 2 from inside Guard.
        if (!size.isValid())
            size = PlatformDefaultPageSize(platform);
        if (size.isEmpty()) {
            err << "brimtool: a custom project needs --size\n";
            return 2;
        }
        TBrimDocument doc;
        TBrimProjectParam *p = doc.ProjectParam();
        // Only the last suffix is dropped: shop.v2.bl gets the title shop.v2.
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
        doc.SetKeepEntriesCompressed(true);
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
        // Depth 1 sets the entries one step in under the heading; the module node itself is not
        // printed.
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
        doc.SetKeepEntriesCompressed(true);
        QBuffer in;
        // Opened with omRead, unlike in BrimToolUpgrade, because opening for writing converts an
        // older project.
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
        // Has to come before the project is opened, as the conversion takes place during the open.
        EnsureIconLibraries(err);
        TBrimDocument doc;
        QBuffer in;
        // Opening for writing is what converts an older project.
        OpenProjectFile(doc, in, AArgs.at(0), omReadWrite, QFileInfo(AArgs.at(0)).completeBaseName());
        // Asked after the open, which does the converting. Damaged entries are only warned about:
        // the project is still saved and the exit code stays 0.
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
    // This order is what gives pages their numbers: Home with a subpage Login, followed by About,
    // makes 1, 2 and 3. A deleted node is left out with everything below it, while a folder is not
    // counted but its pages are. APages is added to, not cleared first.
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
    // An empty OK text is taken to mean that no language is loaded yet; one loaded earlier is
    // kept.
    if (MessageStrs[msgOK].isEmpty())
        LanguageManager->LoadDefaultLanguage();
    ComModelManager().Init(BcWireframe);
    return ComModelManager().Load();
}

TBrimPage *NumberedPage(TBrimDocument &ADoc, int ANumber, QTextStream &err)
{
    QList<TBrimPage *> pages;
    CollectPages(ADoc.MainModule(), pages);
    // Also covers a project without pages, where no number is valid.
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
    // Missing icon libraries only warn, but without the catalogue nothing can be drawn, so this
    // alone decides the answer.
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
    // Both are tested so that a true answer means the caller finds a document in AProject.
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
    // Zero stands for no --page given, as valid numbers start at 1; the usage check after the loop
    // relies on it.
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
            // Unreadable text comes back as 0, which the range test below refuses together with
            // zooms that are too small.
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
            // The comparison minds the case: iPhone is accepted, iphone is not.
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
        // Declared outside the block so that the picture outlasts the render host, which is gone
        // before the file is written.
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
            // Caught here instead of in Guard so that the message can name the page.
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
        // The chain stops at the first failure, so commit is reached only after the whole PNG has
        // been written.
        if (!saved.open(QIODevice::WriteOnly) || !image.save(&saved, "PNG") || !saved.commit()) {
            err << "brimtool: cannot write " << target << '\n';
            return 1;
        }
        out << "wrote " << target << ' ' << image.width() << 'x' << image.height() << '\n';
        return 0;
    });
}
