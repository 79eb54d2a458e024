/*
 * Runs a page export from start to end inside the call to Start. DoStart takes the exporting
 * status, then calls BeforeExport, CalcPageTotalCount, DoExport and AfterExport in that order; the
 * alert class wraps the first and last with a progress window, and the picture class supplies a
 * DoExport that walks the node tree and writes one file per page. Failures travel as exceptions up
 * to DoStart, which hands them to FailProc. Cancelling only raises FIsCancel, which the walk tests
 * between steps, so it must keep processing events for the cancel button to work.
 */
#include "pbrimlake/export/UExportUtils.h"

#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "platform/ShellLauncher.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"

#include <QApplication>
#include <QDir>
#include <cstring>
#include <cerrno>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QString ExportText(TBrimMessageID AID, const char *AEnglish)
{
    // The English text stands in where the message table has an empty entry.
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

int ExportDigitsOf(int ACount)
{
    // Width of the serial numbers, at least two: 7 gives 2, 100 gives 3.
    int digits = 1;
    for (int n = std::abs(ACount); n >= 10; n /= 10)
        ++digits;
    return std::max(2, digits);
}

int PageDescendantCount(const TBrimAbstractNode *ANode)
{
    // Only page nodes are counted; folders on the way add nothing.
    return ANode->GetAllNodeCount(false, false, TNodeDataTypes{ndtPageData});
}

bool IsExportPage(const TBrimAbstractNode *ANode) { return ANode->NodeDataType() == ndtPageData; }

} // namespace

QString FillExportText(QString AText, const QStringList &AArgs)
{
    qsizetype from = 0;
    for (const QString &arg : AArgs) {
        const qsizetype s = AText.indexOf(QLatin1String("%s"), from);
        const qsizetype d = AText.indexOf(QLatin1String("%d"), from);
        // Takes whichever placeholder comes first, so arguments are used in the order of the text:
        // "%d of %s" with 3 and 10 gives "3 of 10". Arguments left over are ignored, placeholders
        // left over stay in the text.
        qsizetype at = s < 0 ? d : (d < 0 ? s : std::min(s, d));
        if (at < 0)
            break;
        AText.replace(at, 2, arg);
        // Goes on behind the inserted text, so a page title that itself contains "%s" is not
        // filled in by the next argument.
        from = at + arg.size();
    }
    return AText;
}

// ---------------------------------------------------------------- TExportBase

TExportBase::TExportBase(TBrimPageWorker *APageWorker, const QList<TBrimAbstractNode *> &AList)
    : FPageWorker(APageWorker), FList(AList)
{
    // The worker is used without further null checks later on, so a null is refused here.
    if (!APageWorker)
        throw ETalvikError(QStringLiteral("Parameter is null."));
}

TExportBase::~TExportBase() = default;

TBrimCacheManager *TExportBase::CacheManagerUsed() const { return FCacheManager ? FCacheManager : CacheManager(); }

void TExportBase::Start()
{
    // With nothing to export no callback runs and the status is not touched, but the auto-release
    // promise is still kept.
    if (FList.isEmpty()) {
        if (FAutoRelease)
            delete this;
        return;
    }
    DoStart();
    // With FAutoRelease set the object must have been made with new, and the caller must not touch
    // it once Start returns.
    if (FAutoRelease)
        delete this;
}

void TExportBase::Cancel(std::function<void()> ACancelProc)
{
    // Stops nothing by itself. The run ends at its next test of the flag, and DoStart then calls
    // the callback stored here; a later Cancel replaces it.
    FIsCancel = true;
    FCancelProc = std::move(ACancelProc);
}

void TExportBase::ProcessMessages()
{
    // User input is let through so that the prompt can be cancelled, while socket events wait.
    // Code outside the export can therefore run in the middle of it, at each of these calls.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

void TExportBase::DoStart()
{
    TBrimAppStatusManager *status = AppStatusManager();
    const bool held = status->AppStatus() != TBrimAppStatus::asExporting;
    status->SetAppStatus(TBrimAppStatus::asExporting);
    // True only if this call switched the status to exporting. An export started while another
    // holds the status leaves restoring it to the outer one.
    const bool took = held && status->AppStatus() == TBrimAppStatus::asExporting;
    FIsRuning = true;
    FAfterDone = false;
    // Clean-up for the failure paths. It does nothing if AfterExport was already entered, and it
    // only logs an exception of its own, so that the first failure is still the one reported.
    auto afterOnce = [this] {
        if (FAfterDone)
            return;
        FAfterDone = true;
        try {
            AfterExport();
        } catch (const std::exception &e) {
            Log()->Error(QStringLiteral("TExportBase.AfterExport: ") + QString::fromUtf8(e.what()));
        }
    };
    try {
        BeforeExport();
        CalcPageTotalCount();
        DoExport();
        // Set before the call, so an AfterExport that throws is not run a second time by the
        // handlers.
        FAfterDone = true;
        AfterExport();
        // A run cancelled by now skips SuccessProc and ends through FCancelProc below.
        if (!FIsCancel) {
            ProcessMessages();
            if (SuccessProc)
                SuccessProc();
        }
    } catch (const ETalvikError &e) {
        // An expected failure: its message goes to the caller. The two handlers below send an
        // error report instead and give FailProc an empty text.
        afterOnce();
        if (!FIsCancel && FailProc)
            FailProc(e.Message());
    } catch (const std::exception &e) {
        ProjectUI()->SubmitErrorReport(QStringLiteral("TExportBase.DoStart"), QString::fromUtf8(e.what()));
        afterOnce();
        if (!FIsCancel && FailProc)
            FailProc(QString());
    } catch (...) {
        ProjectUI()->SubmitErrorReport(QStringLiteral("TExportBase.DoStart"), QStringLiteral("unknown error"));
        afterOnce();
        if (!FIsCancel && FailProc)
            FailProc(QString());
    }
    FIsRuning = false;
    // Called with the running flag already cleared but the exporting status still held.
    if (FIsCancel && FCancelProc)
        FCancelProc();
    if (took)
        status->RestoreAppStatus(TBrimAppStatus::asExporting);
}

void TExportBase::BeforeExport()
{
    if (BeforeProc)
        BeforeProc();
    FCurrentExportIndex = 0;
    // Remembered so that AfterExport can bring this page back if the export leaves another one
    // loaded.
    FCurrentPage = FPageWorker->CurrentPage();
    ProcessMessages();
}

void TExportBase::AfterExport()
{
    if (FCurrentPage && FPageWorker->CurrentPage() != FCurrentPage) {
        // Must come before the switch back, while the other page is still the current one.
        FPageWorker->SavePageComsData(false);
        if (FDisplay)
            FDisplay->OpenPage(FCurrentPage);
        // Loads the page directly when there is no display or opening it there did not make it
        // current.
        if (FPageWorker->CurrentPage() != FCurrentPage)
            FPageWorker->LoadPage(FCurrentPage, false, true);
    }
    CacheManagerUsed()->Save();
    if (AfterProc)
        AfterProc();
}

void TExportBase::CalcPageTotalCount()
{
    FPageTotalCount = 0;
    // A listed page counts itself and the pages below it: a page with three subpages adds 4, a
    // folder with the same three adds 3.
    for (TBrimAbstractNode *node : std::as_const(FList))
        FPageTotalCount += (IsExportPage(node) ? 1 : 0) + PageDescendantCount(node);
}

void TExportBase::DoProgress()
{
    FExportProgress = {FPageTotalCount, FCurrentExportIndex, FExportProgress.Node};
    if (!FIsCancel && ProgressProc)
        ProgressProc(FPageTotalCount, FCurrentExportIndex, FExportProgress.Node);
}

// ---------------------------------------------------------------- TExportAlertBase

TExportAlertBase::~TExportAlertBase() { ClosePrompt(); }

void TExportAlertBase::DoShowPrompt()
{
    // One window per run: a second call keeps the one already shown.
    if (!FShowPrompt || FPromptAlert)
        return;
    QWidget *owner = FPromptOwner ? FPromptOwner.data() : QApplication::activeWindow();
    FPromptAlert = new TFullScreenAlertWindow(owner);
    FPromptAlert->SetPrompt(ExportText(msgExportPictureProgressStart, "Exporting projects. Please wait..."), QString());
    FPromptAlert->SetCanCancel(true);
    // Cancel overwrites the stored callback with its argument, so the present one is passed back
    // in; otherwise pressing the button would lose it.
    FPromptAlert->OnCancel = [this] { Cancel(FCancelProc); };
}

void TExportAlertBase::ClosePrompt()
{
    if (!FPromptAlert)
        return;
    // Read before the delete, since the window cannot be asked for its parent afterwards.
    QWidget *parent = FPromptAlert->parentWidget();
    delete FPromptAlert.data();
    if (parent)
        parent->update();
}

void TExportAlertBase::UpdatePrompt(const QString &ATitle, const QString &AInfo)
{
    if (FPromptAlert)
        FPromptAlert->SetPrompt(ATitle, AInfo);
}

void TExportAlertBase::BeforeExport()
{
    // Shown first so that the window is already there while BeforeProc runs; the base method then
    // ends by processing events.
    DoShowPrompt();
    TExportBase::BeforeExport();
}

void TExportAlertBase::AfterExport()
{
    // The window stays up until the former page is back and the cache is saved.
    TExportBase::AfterExport();
    ClosePrompt();
    ProcessMessages();
}

// ---------------------------------------------------------------- TExportPicture

QString TExportPicture::SafeName(const QString &ATitle)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(ATitle.size());
    // Each forbidden or control character becomes one underscore: "a/b:c" gives "a_b_c".
    for (QChar c : ATitle) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || reserved.contains(c))
            name += u'_';
        else
            name += c;
    }
    // Trailing dots and blanks vanish on some file systems and make "..".
    while (!name.isEmpty() && (name.endsWith(u'.') || name.endsWith(u' ')))
        name.chop(1);
    // Leading dots would hide the file.
    while (!name.isEmpty() && (name.startsWith(u' ') || name.startsWith(u'.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("_");
    // File names are limited to 255 bytes; leave room for "(n)" and the extension.
    constexpr int maxBytes = 200;
    // The limit is in UTF-8 bytes, not characters: a name of 100 three-byte characters is cut to
    // 66 of them, 198 bytes.
    if (name.toUtf8().size() > maxBytes) {
        QString cut;
        int bytes = 0;
        for (qsizetype i = 0; i < name.size(); ++i) {
            // A surrogate pair is taken as one step, so the cut cannot leave half a character.
            const qsizetype len = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
            const int add = static_cast<int>(name.mid(i, len).toUtf8().size());
            if (bytes + add > maxBytes)
                break;
            cut += name.mid(i, len);
            bytes += add;
            i += len - 1;
        }
        name = cut;
        // The cut can bring a dot or blank to the end again, so the ending is trimmed once more.
        while (!name.isEmpty() && (name.endsWith(u'.') || name.endsWith(u' ')))
            name.chop(1);
        if (name.isEmpty())
            name = QStringLiteral("_");
    }
    return name;
}

void TExportPicture::Start()
{
    // Zero means "not given": DoProgress then shows the counted total.
    FSetting.TotalPages = FSetting.TotalPages > 0 ? FSetting.TotalPages : 0;
    // Must stay the last statement, because with auto-release the object is already deleted when
    // this returns.
    TExportAlertBase::Start();
}

void TExportPicture::DoStart()
{
    // Names, written files and the overwrite answer belong to one run; clearing them makes a
    // second run ask again.
    FFileCounter.clear();
    FUsed.clear();
    FWritten.clear();
    FOverwrite = -1;
    TExportAlertBase::DoStart();
}

QString TExportPicture::GetExportFileName(const QString &AFolder, const QString &ATitle, int AIndex) const
{
    QString name;
    // Index 7 with two digits gives "07-". With AutoSortPage the number comes from the page's
    // index title in ExportPage instead, so a name never gets both.
    if (FSetting.AutoAddSerialNumber && !FSetting.AutoSortPage)
        name = QString::number(AIndex).rightJustified(FDigits, u'0') + u'-';
    name += SafeName(ATitle);
    // Made safe a second time because the number can push the name over the byte limit again. The
    // extension is added after that and is never cut.
    return AFolder + u'/' + SafeName(name) + FSetting.FileExtension;
}

void TExportPicture::DoExport()
{
    if (FSetting.FilePath.trimmed().isEmpty())
        throw ETalvikError(ExportText(msgCreateBitmapError, "Failed to create images."));
    // Absolute and normalised, because ExportPage compares every target path with this prefix.
    FRoot = QDir::cleanPath(QDir(FSetting.FilePath).absolutePath());
    FFileCounter.clear();
    ExportNodes(FList, FRoot);
    FFileCounter.clear();
    ProcessMessages();
    if (FSetting.CompleteOpenFolder && !FIsCancel) {
        brim::platform::RegisterOwnPath(FRoot);
        // One picture is shown selected in the file manager; several in
        // the folder they were written to.
        if (FWritten.size() == 1) {
            brim::platform::RegisterOwnPath(FWritten.constFirst());
            brim::platform::ShowInFileManager(FWritten.constFirst());
        } else {
            brim::platform::OpenExternal(FRoot);
        }
    }
}

void TExportPicture::DoProgress()
{
    // Without a prompt only the caller's ProgressProc is told; with one the window's text is
    // changed first and ProgressProc still runs.
    if (!FShowPrompt) {
        TExportAlertBase::DoProgress();
        return;
    }
    // A total given by the caller wins over the counted one.
    const int total = FSetting.TotalPages > 0 ? FSetting.TotalPages : FPageTotalCount;
    const QString path = FExportProgress.Node ? FExportProgress.Node->GetTreePath(QStringLiteral("/")) : QString();
    UpdatePrompt(FillExportText(ExportText(msgExportExportingTitle, "Total: %s pages"), {QString::number(total)}),
                 FillExportText(ExportText(msgExportExportingInfo, "Exporting pages ..., %s"),
                                {QString::number(FCurrentExportIndex), path}));
    TExportAlertBase::DoProgress();
}

void TExportPicture::ExportNodes(const QList<TBrimAbstractNode *> &AList, const QString &AFolder)
{
    int i = 0;
    for (TBrimAbstractNode *node : AList) {
        if (FIsCancel)
            break;
        // A hidden node is dropped with its subtree unless one of the two settings is on. With
        // only IsShowPageParentHidden the walk goes through it to its children, and ExportPage
        // leaves out the hidden page itself.
        if (!node->IsShowNode() && !FSetting.IShowHidePage && !FSetting.IsShowPageParentHidden)
            continue;
        const bool isPage = IsExportPage(node);
        const QList<TBrimAbstractNode *> children = node->NodeItems();
        // Folders are always entered, pages only when their child pages are wanted.
        const bool walkChildren = (FSetting.IncludeChildPage || !isPage) && !children.isEmpty();
        QString childFolder;
        if (walkChildren)
            childFolder = UniqueFolderName(AFolder + u'/' + SafeName(node->Title()));
        if (isPage) {
            // Folders take no number; pages are numbered from 1 within their own list.
            ++i;
            auto *page = static_cast<TBrimPage *>(node);
            const int below = PageDescendantCount(node);
            if (FSetting.IncludeChildPage && below > 0) {
                // The page's own picture lies beside the folder of its children.
                FDigits = ExportDigitsOf(below);
                // Index 0 marks the parent page; its children are numbered from 1 in their own
                // folder.
                ExportPage(page, AFolder, 0);
            } else {
                ExportPage(page, AFolder, i);
            }
        }
        if (walkChildren && !FIsCancel) {
            // The width must be set before descending, since the children's file names use it.
            FDigits = ExportDigitsOf(PageDescendantCount(node));
            const bool expanded = node->IsExpanded();
            ExportNodes(children, childFolder);
            // Puts the node's expanded state back, whatever the walk below did to it.
            node->SetIsExpanded(expanded);
        }
    }
}

float TExportPicture::PageScale(TBrimPage *APage) const
{
    // A scale of zero or less counts as 1.
    float scale = FSetting.Scale > 0 ? FSetting.Scale : 1;
    TBrimPageDocument *doc = APage->PageDocument();
    if (!doc)
        return scale;
    const TBrimPlatform platform = doc->BrimPlatform();
    // Other platforms keep the requested scale here.
    if (platform != MtMobile && platform != MtPad)
        return scale;
    QRectF area(QPointF(0, 0), QSizeF(doc->PageSize()));
    if (FSetting.ShowFacade) {
        // The shell adds to the picture's size, so its padding counts towards the limit.
        const TBounds pad = FPageWorker->ShellFramePadding();
        area.setWidth(area.width() + std::round(pad.Left + pad.Right));
        area.setHeight(area.height() + std::round(pad.Top + pad.Bottom));
    }
    // Only the page with its shell: components beyond it are not in the
    // picture of a phone or tablet page, and what the picture does hold
    // beyond it (markups) lowers the scale where the picture is drawn.
    const double w = area.width(), h = area.height();
    // The longer side decides. Example: 400 by 800 at scale 3 asks for 1200 by 2400; were the
    // limit 2000, the scale would drop to 2.5, the smaller of 5 and 2.5.
    if (w > 0 && h > 0 && (w * scale > double(BrimMaxPictureSide) || h * scale > double(BrimMaxPictureSide)))
        scale = static_cast<float>(std::min(double(BrimMaxPictureSide) / w, double(BrimMaxPictureSide) / h));
    return scale;
}

namespace {

// Why a folder could not be made, in the system's words: a file where a
// folder must be, a folder the user may not write to, or what mkdir said.
QString FolderFailureReason(const QString &AFolder)
{
    QFileInfo at(AFolder);
    // Climbs to the nearest ancestor that exists, as that is where making the folder stopped; the
    // file system root is its own parent and ends the loop.
    while (!at.exists() && at.absoluteFilePath() != at.absolutePath())
        at = QFileInfo(at.absolutePath());
    int code = ENOENT;
    if (at.exists() && !at.isDir())
        code = ENOTDIR;
    else if (at.exists() && !at.isWritable())
        code = EACCES;
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

void TExportPicture::ExportPage(TBrimPage *APage, const QString &AFolder, int AIndex)
{
    // Repeated here because ExportNodes also lets hidden nodes through for the sake of their
    // children.
    if (!APage->IsShowNode() && !FSetting.IShowHidePage)
        return;
    ++FCurrentExportIndex;
    QString title = APage->Title();
    if (FSetting.AutoAddSerialNumber && FSetting.AutoSortPage && !APage->IndexTitle().isEmpty())
        title = APage->IndexTitle() + u' ' + title;
    QString fileName = GetExportFileName(AFolder, title, AIndex);
    // Every part of the name was made safe; this is the last line of defence.
    const QString clean = QDir::cleanPath(fileName);
    // The slash belongs to the test: without it the root "/out" would also accept "/output/a".
    if (!clean.startsWith(FRoot + u'/'))
        throw ETalvikError(ExportText(msgCreateBitmapError, "Failed to create images.") + u' ' + APage->Title());
    const QString folder = QFileInfo(clean).absolutePath();
    // Folders are made only when a page is about to be written, so a branch without exported pages
    // leaves no empty folder.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw ETalvikError(QDir::toNativeSeparators(folder) + QStringLiteral(": ") + FolderFailureReason(folder));
    fileName = UniqueFileName(clean);
    FExportProgress.Node = APage;
    DoProgress();
    ProcessMessages();
    // Events were just processed, so a cancel pressed meanwhile stops the export before this page
    // is drawn.
    if (FIsCancel)
        return;
    WritePicture(APage, fileName);
}

void TExportPicture::WritePicture(TBrimPage *APage, const QString &AFileName)
{
    FPageScale = PageScale(APage);
    TBrimPageCacheQueryParameter query(APage);
    query.FTransparent = FSetting.Transprant;
    query.FOnlyContent = !FSetting.ShowFacade;
    query.FScale = FPageScale;
    query.FIncludeBorder = FSetting.AddBorder;
    query.FIncludeOverBoundsCom = FSetting.IncludOutComs;
    query.FIncludeComment = FSetting.IncludeCommentComs;
    query.FIncludeOverBoundsCommentCom = FSetting.IncludeOutCommentComs;
    query.FIsEffectiveArea = FSetting.IsEffectiveArea;
    query.FMargin = FSetting.Margin;
    query.FShellOS = FSetting.ShellOS;
    query.FShellDrawMode = FSetting.ShellDrawMode;
    query.FWidth = static_cast<float>(FSetting.CustomWidth);
    const QString failed = ExportText(msgCreateBitmapError, "Failed to create images.") + u' ' + APage->Title();
    std::unique_ptr<TBrimPageCache> cache = CacheManagerUsed()->FindPageCache(&query, true);
    if (!cache)
        throw ETalvikError(failed);
    const QString occupied =
        FillExportText(ExportText(msgFileIsBeingUsed, "%s file is being occupied by other programs."), {AFileName});
    // With -1 the cached picture file is copied as it is; other values encode the picture again as
    // JPEG with that quality.
    if (FSetting.Quality != -1) {
        const QImage picture = cache->GetSnapBitmap();
        if (picture.isNull())
            throw ETalvikError(failed);
        // JPEG has no transparency, so the picture is first drawn on white.
        QImage opaque(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        {
            // The inner block ends the painter before the image is handed to the writer.
            QPainter p(&opaque);
            p.setOpacity(1);
            p.drawImage(0, 0, picture);
        }
        TAtomicSaveFile file(AFileName);
        if (!file.open(QIODevice::WriteOnly))
            throw ETalvikError(occupied);
        QImageWriter writer(&file, "jpg");
        // Values outside the range are moved to its ends: 150 becomes 100.
        writer.setQuality(std::clamp(FSetting.Quality, 0, 100));
        if (!writer.write(opaque)) {
            file.cancelWriting();
            throw ETalvikError(failed);
        }
        if (!file.commit())
            throw ETalvikError(occupied);
    } else if (!cache->CopyFileTo(AFileName)) {
        const QFileInfo dir(QFileInfo(AFileName).absolutePath());
        // The copy gives no reason, so one is inferred: an existing target or a folder without
        // write access is reported as occupied, the rest as a failed picture.
        throw ETalvikError(QFileInfo::exists(AFileName) || !dir.isWritable() ? occupied : failed);
    }
    // DoExport counts this list to decide between showing one file and opening the folder.
    FWritten << AFileName;
    FUsed.insert(AFileName);
}

bool TExportPicture::IsFreeOnDisk(const QString &APath)
{
    const QFileInfo info(APath);
    // The link test is needed because a link to a missing target reports that it does not exist.
    if (!info.exists() && !info.isSymLink())
        return true;
    // Never follow or replace links or folders, nor what this run wrote.
    if (info.isSymLink() || !info.isFile() || FUsed.contains(APath))
        return false;
    // The user is asked at most once per run, at the first existing file; without a callback the
    // answer is no.
    if (FOverwrite < 0)
        FOverwrite = ConfirmOverwrite && ConfirmOverwrite() ? 1 : 0;
    return FOverwrite == 1;
}

QString TExportPicture::UniqueFileName(const QString &APath)
{
    const QFileInfo info(APath);
    const QString folder = info.absolutePath();
    // Only the part behind the last dot is the extension, so "Home.v2.png" is numbered
    // "Home.v2(1).png".
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size());
    // The counter is kept per wanted path, so a third page named Home goes on from the last
    // number: "Home.png", "Home(1).png", "Home(2).png".
    int &count = FFileCounter[APath];
    QString candidate = count == 0 ? APath : QString();
    for (;;) {
        if (!candidate.isEmpty() && !FUsed.contains(candidate) && IsFreeOnDisk(candidate))
            break;
        ++count;
        candidate = folder + u'/' + base + u'(' + QString::number(count) + u')' + suffix;
    }
    // Reserved before anything is written, so a later page cannot be given the same name.
    FUsed.insert(candidate);
    return candidate;
}

QString TExportPicture::UniqueFolderName(const QString &APath)
{
    // The added slash keeps folder counters apart from file counters for the same path.
    int &count = FFileCounter[APath + u'/'];
    QString candidate = count == 0 ? APath : QString();
    for (;;) {
        // Two siblings with the same title get separate folders, "Home" and "Home(1)", even while
        // neither exists on disk yet.
        if (!candidate.isEmpty() && !FUsed.contains(candidate)) {
            const QFileInfo info(candidate);
            // An existing folder is reused (its files get names of their own);
            // a file or a link of that name is never written through.
            if (!info.isSymLink() && (!info.exists() || info.isDir()))
                break;
        }
        ++count;
        candidate = APath + u'(' + QString::number(count) + u')';
    }
    FUsed.insert(candidate);
    return candidate;
}
