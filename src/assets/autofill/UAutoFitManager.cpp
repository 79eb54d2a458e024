/*
 * Installs the auto-fill resource pack and applies fit requests to the selected components. The
 * pack is unpacked on a worker thread into a staging folder and swapped in by renaming;
 * ExtractionDone then reloads the categories and refreshes the panel. A request from the panel
 * arrives in DoAutoFit, which collects matching components, gets values from a builder, sets them
 * and records one undo command. Components may then ask for further values through
 * DoAutoFitMessage. The page worker can be absent, so methods test it before use.
 */
#include "assets/autofill/UAutoFitManager.h"

#include "assets/autofill/UAutoFitComponents.h"
#include "assets/autofill/UAutoFitResource.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "options/UBrimLakeOptions.h"
#include "options/UOptionsMigration.h"
#include "pcommon/language/UBrimLanguage.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
#include <zip.h>

#include <memory>

namespace {

// Bounds of an unpacked pack: entries, one entry, and all of them together.
constexpr qint64 KAutoFitMaxEntries = 20000;
// Checked per entry before its buffer is allocated, which limits the memory one entry can claim.
// The total below leaves room for 512 / 32 = 16 entries of full size; one more byte is refused.
constexpr qint64 KAutoFitMaxEntrySize = 32ll * 1024 * 1024;
constexpr qint64 KAutoFitMaxTotalSize = 512ll * 1024 * 1024;

// A relative path of plain names: no "..", no root, no drive, no back-slash.
bool AutoFitSafeEntryName(const QString &AName)
{
    if (AName.isEmpty() || AName.startsWith(QLatin1Char('/')) || AName.contains(QLatin1Char('\\')) ||
        AName.contains(QLatin1Char(':')) || AName.contains(QChar(0)))
        return false;
    // Empty parts are skipped, so "icons/" and "a//b" pass. Parts are compared whole: "a/../b" is
    // refused, while a file called "..a" is allowed.
    const QStringList parts = AName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString &p : parts)
        if (p == QLatin1String("..") || p == QLatin1String("."))
            return false;
    return true;
}

// True means that the entry must be refused, which covers a failed query as well as a real link.
bool AutoFitEntryIsLink(zip_t *AZip, zip_uint64_t AIndex)
{
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(AZip, AIndex, 0, &os, &attributes) != 0)
        return true; // unreadable attributes: not trusted
    // The upper half of the attributes is read as a Unix mode only when the entry says it was made
    // on Unix.
    if (os != ZIP_OPSYS_UNIX)
        return false;
    // The mode sits in the upper 16 bits. For a link with mode 0120777 the attributes are
    // 0xA1FF0000; shifted this gives 0xA1FF, and masked with S_IFMT it leaves 0xA000, which is
    // S_IFLNK.
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Unpacks every entry below AFolder; false at the first refused or failed entry.
bool AutoFitUnpack(const QString &AArchive, const QString &AFolder)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(AArchive).constData(), ZIP_RDONLY, &err);
    if (!z)
        return false;
    // Closes the archive on every return path. Discarding fits here, as the archive is only read
    // and there are no changes to save.
    std::unique_ptr<zip_t, void (*)(zip_t *)> closer(z, [](zip_t *p) { zip_discard(p); });
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0 || count > KAutoFitMaxEntries)
        return false;
    const QDir root(AFolder);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The valid bits tell which fields libzip has filled in; name and size are both needed
        // below, so an entry lacking either ends the unpacking.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return false;
        const QString name = QString::fromUtf8(st.name);
        if (!AutoFitSafeEntryName(name) || AutoFitEntryIsLink(z, zip_uint64_t(i)))
            return false;
        // A trailing slash marks a folder entry. It has no content to read, so it adds nothing to
        // the total.
        if (name.endsWith(QLatin1Char('/'))) {
            if (!root.mkpath(name))
                return false;
            continue;
        }
        // Compared as unsigned, before any cast: a huge size turned into qint64 first could become
        // negative and slip under the limit.
        if (st.size > zip_uint64_t(KAutoFitMaxEntrySize))
            return false;
        total += qint64(st.size);
        if (total > KAutoFitMaxTotalSize)
            return false;
        const QString target = root.filePath(name);
        // An archive need not list its folders, so the parent is made here: for "a/b/c.png" that
        // is "a/b". For a name without a slash the path is ".", the root itself.
        if (!root.mkpath(QFileInfo(name).path()))
            return false;
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            return false;
        QByteArray bytes;
        bytes.resize(qsizetype(st.size));
        // An empty entry skips the read and counts as 0 bytes, which matches its stored size, so
        // an empty file is still written.
        zip_int64_t got = st.size ? zip_fread(f, bytes.data(), st.size) : 0;
        // The stored size is the bound: an entry that inflates further is refused.
        char extra = 0;
        const bool overlong = zip_fread(f, &extra, 1) > 0;
        zip_fclose(f);
        if (got != zip_int64_t(st.size) || overlong)
            return false;
        if (!WriteFileAtomic(target, bytes))
            return false;
    }
    return true;
}

// Builds a name beside AFolder, such as "pack.new-1x2y" for "pack". cleanPath drops a trailing
// slash, without which the result would lie inside the folder that is to be renamed. The random
// part keeps separate runs from sharing a name.
QString AutoFitSiblingName(const QString &AFolder, const char *ATag)
{
    return QDir::cleanPath(AFolder) + QLatin1Char('.') + QLatin1String(ATag) + QLatin1Char('-') +
           QString::number(QRandomGenerator::global()->generate(), 36);
}

} // namespace

TAutoFitManager *TAutoFitManager::I()
{
    // The application owns the manager and deletes it; the QPointer then turns null instead of
    // dangling, and a later call would make a new one.
    static QPointer<TAutoFitManager> instance;
    if (!instance)
        instance = new TAutoFitManager(QCoreApplication::instance());
    return instance;
}

TAutoFitManager::TAutoFitManager(QObject *AParent) : QObject(AParent)
{
    // connect needs a plain object pointer, hence the explicit operator-> on the wrapper.
    connect(LanguageManager.operator->(), &TLanguageManager::LanguageChanged, this, &TAutoFitManager::LanguageChanged);
}

TAutoFitManager::~TAutoFitManager()
{
    // Waits for the worker, so that an unpacking in progress does not run on after the manager is
    // gone. The result is not handled here.
    if (FExtraction.isValid())
        FExtraction.waitForFinished();
}

QString TAutoFitManager::ArchiveFileName()
{
    return QDir(GetDatDir()).filePath(QStringLiteral("autoFitResource.zip"));
}

// Runs on a worker thread and works from its two arguments, without touching the manager's fields.
// The existing pack stays in place until the new one is complete.
TAutoFitExtractResult TAutoFitManager::ExtractResource(const QString &AArchive, const QString &AFolder)
{
    try {
        const QString cfg = QDir(AFolder).filePath(QStringLiteral("resource.cfg"));
        // The order matters: the version is read only when the config file exists. A missing
        // folder, a missing config or a lower version each call for unpacking.
        const bool needed = !QDir(AFolder).exists() || !QFileInfo::exists(cfg) ||
                            ReadAutoFitConfigVersion(cfg) < KResourceVersion;
        if (!needed)
            return TAutoFitExtractResult::NotNeeded;
        // Tested after the version, so a current pack does not need its archive any more.
        if (!QFileInfo(AArchive).isFile())
            return TAutoFitExtractResult::NoArchive;
        const QString staging = AutoFitSiblingName(AFolder, "new");
        QDir(staging).removeRecursively();
        const QString stagingCfg = QDir(staging).filePath(QStringLiteral("resource.cfg"));
        // The version is stamped last, and into the staging copy, so only a fully unpacked pack
        // carries it. The stamp lets the next run answer NotNeeded. An archive without
        // resource.cfg counts as failed.
        if (!QDir().mkpath(staging) || !AutoFitUnpack(AArchive, staging) || !QFileInfo::exists(stagingCfg) ||
            !WriteAutoFitConfigVersion(stagingCfg, KResourceVersion)) {
            QDir(staging).removeRecursively();
            return TAutoFitExtractResult::Failed;
        }
        // Swapped in whole; the old pack comes back when the swap fails.
        const QString old = AutoFitSiblingName(AFolder, "old");
        // The folder can exist even though the pack was found unusable, for instance without its
        // config. It must be moved away first, since a rename does not replace a folder that has
        // content.
        const bool hadOld = QFileInfo::exists(AFolder);
        if (hadOld && !QDir().rename(AFolder, old)) {
            QDir(staging).removeRecursively();
            return TAutoFitExtractResult::Failed;
        }
        if (!QDir().rename(staging, AFolder)) {
            if (hadOld)
                QDir().rename(old, AFolder);
            QDir(staging).removeRecursively();
            return TAutoFitExtractResult::Failed;
        }
        // Deleted only after the swap has worked, because until then it is the copy to go back to.
        if (hadOld)
            QDir(old).removeRecursively();
        return TAutoFitExtractResult::Extracted;
    } catch (...) {
        // An exception leaving the task would be stored in the future and thrown again where it is
        // waited for, the destructor included. Here it becomes an ordinary result.
        return TAutoFitExtractResult::Failed;
    }
}

void TAutoFitManager::StartExtraction()
{
    // A call during a running extraction changes nothing; after a finished one, a new run starts.
    if (FExtraction.isValid() && !FExtraction.isFinished())
        return;
    const QString archive = ArchiveFileName();
    const QString folder = GetCurrentAutoFitResourceDir();
    FExtractionHandled = false;
    // The paths are worked out on the calling thread and captured by value, so the worker needs no
    // access to this object.
    FExtraction = QtConcurrent::run([archive, folder] { return ExtractResource(archive, folder); });
    auto *watcher = new QFutureWatcher<TAutoFitExtractResult>(this);
    connect(watcher, &QFutureWatcher<TAutoFitExtractResult>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // WaitForExtraction may have handled the result before this signal is delivered; the flag
        // then prevents a second reload.
        if (!FExtractionHandled)
            ExtractionDone(FExtraction.result());
    });
    // Set after the connect, as a job that ends quickly could otherwise finish before anyone
    // listens.
    watcher->setFuture(FExtraction);
}

// Blocks the caller, then handles the result at once without waiting for the event loop to deliver
// the watcher's signal. Returns straight away when no extraction was ever started.
void TAutoFitManager::WaitForExtraction()
{
    if (!FExtraction.isValid())
        return;
    FExtraction.waitForFinished();
    if (!FExtractionHandled)
        ExtractionDone(FExtraction.result());
}

void TAutoFitManager::ExtractionDone(TAutoFitExtractResult AResult)
{
    FExtractionHandled = true;
    TAutoFitCategorys &cats = TAutoFitCategorys::I();
    // Reloads after a new pack, or when nothing is loaded yet. So after NotNeeded or Failed,
    // categories that are already loaded are kept.
    if (AResult == TAutoFitExtractResult::Extracted || !cats.IsLoaded())
        cats.Reload();
    FIsFirstLoaded = cats.IsLoaded();
    if (FPanel)
        FPanel->ApplyTexts();
}

void TAutoFitManager::SetPageWorker(TBrimPageWorker *AValue)
{
    FPageWorker = AValue;
    // The panel's tabs depend on the new worker's selection; with a null worker the set of types
    // is empty.
    RefreshUIState();
}

void TAutoFitManager::Show(QWidget *AMaster)
{
    QWidget *window = AMaster ? AMaster->window() : nullptr;
    if (!window)
        return;
    // Built at the first call and kept. Later calls only show it again, so a different AMaster
    // moves neither the panel nor its parent.
    if (!FPanel) {
        FPanel = new TFrame_AutoFitSetting(window);
        FPanel->SetOnAutoFit([this](const TAutoFitParams &p) { DoAutoFit(p); });
        const TAutoFitData &opt = GetAppOption()->AutoFitData;
        if (opt.IsCustomPositon)
            FPanel->move(opt.LastPosition.toPoint());
        else
            FPanel->move(AMaster->mapTo(window, QPoint(0, AMaster->height() + 6)));
        // A saved position may come from a larger window, so it is corrected before the panel is
        // shown.
        FPanel->AdjustPosition();
    }
    FPanel->show();
    // The panel shares its window with other child widgets and would otherwise stay beneath those
    // stacked above it.
    FPanel->raise();
    RefreshUIState();
}

void TAutoFitManager::Hide()
{
    if (FPanel)
        FPanel->Hide();
}

bool TAutoFitManager::GetVisible() const
{
    return FPanel && FPanel->isVisible();
}

void TAutoFitManager::RefreshUIState()
{
    if (!FPanel)
        return;
    QSet<TAutoFitType> types;
    if (FPageWorker && FPageWorker->ActiveGroup())
        for (TBrimComponent *c : FPageWorker->ActiveGroup()->SelItems()) {
            if (auto *fit = dynamic_cast<IAutoFitCom *>(c))
                types.insert(fit->GetFitType());
            // The panel has two views, so once two different types are found the rest of a large
            // selection need not be scanned.
            if (types.size() == 2)
                break;
        }
    FPanel->UpdateCategoryEnabledState(types);
}

int TAutoFitManager::GetResourceCount()
{
    TAutoFitCategorys &cats = TAutoFitCategorys::I();
    FIsFirstLoaded = cats.IsLoaded();
    return cats.GetCount();
}

void TAutoFitManager::LanguageChanged()
{
    // Without loaded categories there are no translated texts to read again.
    if (!FIsFirstLoaded)
        return;
    TAutoFitCategorys::I().Reload();
    if (FPanel)
        FPanel->ApplyTexts();
}

void TAutoFitManager::DoAutoFit(const TAutoFitParams &AAutoFitParams)
{
    TBrimPageWorker *w = FPageWorker;
    if (!w || !w->ActiveGroup())
        return;
    // Copied because NeedMultiText is filled in below from the selection.
    TAutoFitParams params = AAutoFitParams;
    std::unique_ptr<TAutoFitResourceBuilder> builder = CreateAutoFitBuilder(params.FitType);
    auto cmd = std::make_unique<TPropertyCmd>();
    QList<TBrimComponent *> targets;
    // Components of another fit type are passed over, so a text request in a mixed selection
    // leaves the pictures alone.
    for (TBrimComponent *c : w->ActiveGroup()->SelItems())
        if (auto *fit = dynamic_cast<IAutoFitCom *>(c); fit && fit->GetFitType() == params.FitType)
            targets << c;
    if (params.FitType == ftText && !targets.isEmpty())
        if (auto *text = dynamic_cast<IAutoFitTextCom *>(targets.last()))
            params.NeedMultiText = text->GetNeedMultiText();

    QStringList values;
    if (targets.size() == 1)
        values << builder->GetResource(params);
    else if (!targets.isEmpty())
        values = builder->GetResources(params, int(targets.size()));
    QList<TBrimComponent *> filled;
    // Bounded by both lists, as the builder may return fewer values than asked for; targets
    // without a value stay unchanged.
    for (int i = 0; i < targets.size() && i < values.size(); ++i) {
        // A value the pack could not give leaves the component as it is.
        if (values[i].isNull())
            continue;
        TBrimComponent *c = targets[i];
        auto *fit = dynamic_cast<IAutoFitCom *>(c);
        const QString name = fit->GetFitPropName();
        // Must be read before SetFitValue, or undo would restore the new value. The new value is
        // read back from the component, so the command records what it really holds.
        const QVariant old = c->GetComponentPropValue(name);
        fit->SetFitValue(values[i]);
        cmd->AddPropValue(c, name, old, c->GetComponentPropValue(name));
        filled << c;
    }
    if (!filled.isEmpty())
        w->NotifyPropertiesChange(filled.last(), {dynamic_cast<IAutoFitCom *>(filled.last())->GetFitPropName()}, true);
    // One command covers the whole fill, so a single undo reverts all filled components.
    if (w->CurrentPage() && w->UndoManager() && cmd->ContentCount() > 0)
        w->UndoManager()->AddCommand(std::move(cmd));
    // Sent after the fill has been recorded, so undo commands from follow-up requests come later
    // in the history than the fill itself.
    for (TBrimComponent *c : filled)
        c->DispatchEvent(new TBrimAutoFitMessage(params, [this](IAutoFitCom *ACom, const TAutoFitParams &AParams,
                                                                 bool AAddUndo) { DoAutoFitMessage(ACom, AParams, AAddUndo); }));
    if (!filled.isEmpty())
        w->MarkCurrentPageChanged();
    // Runs even when nothing was filled.
    w->UpdateSelection(false);
}

// Serves a follow-up request for a single component and does not dispatch a message of its own, so
// it cannot set off a chain of fills.
void TAutoFitManager::DoAutoFitMessage(IAutoFitCom *AAutoFitCom, const TAutoFitParams &AParams, bool AAddUndo)
{
    // A null argument also gives null here and ends the call.
    auto *c = dynamic_cast<TBrimComponent *>(AAutoFitCom);
    if (!c)
        return;
    std::unique_ptr<TAutoFitResourceBuilder> builder = CreateAutoFitBuilder(AParams.FitType);
    const QString value = builder->GetResource(AParams);
    if (value.isNull())
        return;
    const QString name = AAutoFitCom->GetFitPropName();
    const QVariant old = c->GetComponentPropValue(name);
    AAutoFitCom->SetFitValue(value);
    // Only the undo record depends on the page worker; the value has been set by now in either
    // case.
    if (AAddUndo && FPageWorker && FPageWorker->CurrentPage() && FPageWorker->UndoManager()) {
        auto cmd = std::make_unique<TPropertyCmd>();
        cmd->AddPropValue(c, name, old, c->GetComponentPropValue(name));
        FPageWorker->UndoManager()->AddCommand(std::move(cmd));
    }
}
