/*
 * Owns the two icon groups, bitmap icons and icon-font glyphs, and keeps them in step with the
 * interface language. A load runs on a worker or on the calling thread, and the accessors wait for
 * it before they hand out a group. A failure is kept as text for the panel, and one from a
 * background load also as an exception that the next LoadLibrary takes up. A language change drops
 * the panel, reloads the groups and builds the panel anew.
 */
#include "assets/icons/UIconManager.h"

#include "assets/icons/FrameIconPanel.h"
#include "components/basic/UBasicIcon.h"
#include "pcommon/language/ULanguageTypes.h"
#include "pcommon/pages/UComDataUpdateManager.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikFonts.h"

#include <QCoreApplication>
#include <QLayout>

#include <utility>

namespace {

// The static inside the function is created on first use, so it does not depend on the
// initialization order of other source files. The three accessors below work the same way.
std::unique_ptr<TIconManager> &IconManagerInstance()
{
    static std::unique_ptr<TIconManager> instance;
    return instance;
}

TIconManager::TPanelFactory &IconPanelFactory()
{
    static TIconManager::TPanelFactory factory;
    return factory;
}

QString &IconFontsDirOverride()
{
    static QString dir;
    return dir;
}

bool &IconFontCheckEnabled()
{
    static bool enabled = true;
    return enabled;
}

} // namespace

// ---------------------------------------------------------------- events

void TBrimIconEvent::DispatchSearchEvent(TBrimBaseIconAsset *AAsset)
{
    if (OnSearchEvent)
        OnSearchEvent(AAsset);
}

void TBrimIconEvent::DispatchStartDragEvent(QObject *Sender, TBrimBaseIconAsset *AAsset)
{
    if (OnStartDragEvent)
        OnStartDragEvent(Sender, AAsset);
}

void TBrimIconEvent::DispatchEndDragEvent(QObject *Sender, TBrimBaseIconAsset *AAsset)
{
    if (OnEndDragEvent)
        OnEndDragEvent(Sender, AAsset);
}

void TBrimIconEvent::DispatchIconClickEvent(TBrimBaseIconAsset *AAsset)
{
    if (OnIconClickEvent)
        OnIconClickEvent(AAsset);
}

// ---------------------------------------------------------------- manager

const QStringList &TIconManager::PngLoadFiles()
{
    static const QStringList files{QStringLiteral("charge"), QStringLiteral("free")};
    return files;
}

const QStringList &TIconManager::SvgLoadFiles()
{
    static const QStringList files{QStringLiteral("tvFreeIcon"),    QStringLiteral("tviconfontA"),
                                   QStringLiteral("tvFontAwesome"), QStringLiteral("tvFontCustom"),
                                   QStringLiteral("tvIcoFont"),     QStringLiteral("tvIcoMoonFree"),
                                   QStringLiteral("TvIonicons"),    QStringLiteral("tviconfontB")};
    return files;
}

void TIconManager::RegisterPanelFactory(TPanelFactory AFactory)
{
    IconPanelFactory() = std::move(AFactory);
}

TIconManager *TIconManager::I()
{
    auto &instance = IconManagerInstance();
    if (!instance) {
        instance = std::make_unique<TIconManager>();
        // Freed while the application object and the language manager live.
        static bool routineAdded = false;
        // The flag outlives the instance: a manager created again after FreeInstance does not
        // register the routine twice. Without an application object nothing is registered, and the
        // next creation tries again.
        if (!routineAdded && QCoreApplication::instance()) {
            qAddPostRoutine(&TIconManager::FreeInstance);
            routineAdded = true;
        }
    }
    return instance.get();
}

// Unlike I(), this does not create the manager.
bool TIconManager::HasInstance()
{
    return IconManagerInstance() != nullptr;
}

void TIconManager::FreeInstance()
{
    IconManagerInstance().reset();
}

TIconManager::TIconManager() : FEvent(std::make_unique<TBrimIconEvent>())
{
    LanguageManager->Observable()->RegObserver(this);

    auto png = std::make_shared<TIconAssetLibGroup<TBrimIconAsset>>();
    png->SetRecentFilename(GetConfigDir() + QStringLiteral("/png_icon.xml"));
    png->SetWorkerDir(GetWireframeIconsDir());
    png->SetLoadFiles(PngLoadFiles());
    FIconLibrary = png;

    auto svg = std::make_shared<TIconAssetLibGroup<TBrimSvgAsset>>();
    svg->SetRecentFilename(GetConfigDir() + QStringLiteral("/svg_icon.xml"));
    svg->SetWorkerDir(GetIconsDir() + QStringLiteral("/svg"));
    svg->SetLoadFiles(SvgLoadFiles());
    FSvgLibrary = svg;

    // Components and the format upgrade look library icons up by id.
    TIconAssetFinder finder;
    // The finders go through I() and the waiting accessors, so a lookup during a background load
    // blocks until the groups are complete.
    finder.FindSvgAsset = [](const QString &AName) { return I()->FindSvgAsset(AName); };
    finder.FindPngAsset = [](const QString &AID) { return I()->FindPngAsset(AID); };
    RegisterIconAssetFinder(std::move(finder));
    // Tests HasInstance first so that a lookup does not create a manager. An unknown id gives a
    // null image.
    TComDataUpdateManager::SetPngIconLookup([](const QString &AID) {
        TBrimIconAsset *asset = HasInstance() ? I()->FindPngAsset(AID) : nullptr;
        return asset ? asset->Bitmap() : QImage();
    });
}

TIconManager::~TIconManager()
{
    // The worker uses this object and its groups, so it must have ended before anything is taken
    // down.
    WaitForLoad();
    // Empty finders replace the ones that call I(), which would otherwise create a new manager
    // after this one is gone.
    RegisterIconAssetFinder(TIconAssetFinder());
    TComDataUpdateManager::SetPngIconLookup(nullptr);
    LanguageManager->Observable()->UnRegObserver(this);
    if (FPanel)
        delete FPanel.data();
    FEvent.reset();
    // The last release of a group writes its recent-icon file.
    FSvgLibrary.reset();
    FIconLibrary.reset();
}

// Decides whether a load is due and prepares it; true obliges the caller to run LoadGroups. It
// first waits for a running load, because that one is still filling the groups.
bool TIconManager::BeginLoad()
{
    WaitForLoad();
    const QString key = LanguageManager->CurrentLanguageID().LangKey;
    // Without a loaded language (the headless tool) the key is empty: the
    // first call loads all the same.
    if (FLoaded && key == FOldLanguageID)
        return false;
    // Set before the load runs, so a failed load is not repeated until the language key changes.
    FLoaded = true;
    FOldLanguageID = key;
    // Nothing may draw or search the assets the reload frees.
    if (FPanel)
        delete FPanel.data();
    FIconLibrary->SetWorkerDir(GetWireframeIconsDir());
    FSvgLibrary->SetWorkerDir(GetIconsDir() + QStringLiteral("/svg"));
    return true;
}

// Also runs on the worker, so it must use the group fields directly: the accessors wait for the
// load, which here would mean waiting for itself.
void TIconManager::LoadGroups()
{
    try {
        FIconLibrary->LoadLibs(nullptr);
        // The callback runs after each glyph library is read. If it raises, the group empties
        // itself and the whole load fails. Bitmap icons need no font, hence no callback above.
        FSvgLibrary->LoadLibs([](const QString &AName) { CheckIconFont(AName); });
    } catch (const std::exception &e) {
        FLoadError = QString::fromUtf8(e.what());
        throw;
    }
    FLoadError.clear();
}

void TIconManager::LoadLibrary()
{
    WaitForLoad();
    // Taken out and cleared in one step, so a background failure is raised once; LoadError still
    // keeps its text.
    const std::exception_ptr failure = std::exchange(FPendingFailure, nullptr);
    // A load for another language supersedes the failed one.
    if (BeginLoad())
        LoadGroups();
    else if (failure)
        std::rethrow_exception(failure);
}

const QString &TIconManager::LoadError() const
{
    WaitForLoad();
    return FLoadError;
}

void TIconManager::StartLoading()
{
    if (!BeginLoad())
        return;
    // The font check reads the font list; it is filled here, not on the
    // worker. A list that stays empty would be filled again by others while
    // the worker reads it: that load stays on this thread.
    if (IconFontCheckEnabled() && !IsPreviewAppMode) {
        if (GetFontManager()->AvailableFamilies().isEmpty())
            GetFontManager()->Load();
        if (GetFontManager()->AvailableFamilies().isEmpty()) {
            try {
                LoadGroups();
            } catch (...) {
                // Kept instead of raised, so the caller sees the same behaviour as with a failed
                // background load: LoadLibrary raises it later.
                FPendingFailure = std::current_exception();
            }
            return;
        }
    }
    std::lock_guard<std::mutex> lock(FPendingLock);
    // BeginLoad has already collected the previous future, so this assignment does not block on an
    // older load.
    FPending = std::async(std::launch::async, [this] { LoadGroups(); });
}

// Returns at once when nothing is pending. Otherwise it blocks until the worker ends and stores
// its exception instead of raising it, so accessors and the destructor can call it freely.
void TIconManager::WaitForLoad() const
{
    std::lock_guard<std::mutex> lock(FPendingLock);
    if (!FPending.valid())
        return;
    try {
        // get() also empties the future, so later calls find it invalid and return. Other threads
        // wait at the lock meanwhile.
        FPending.get();
    } catch (...) {
        FPendingFailure = std::current_exception();
    }
}

const std::shared_ptr<IIconLibrary<TBrimIconAsset>> &TIconManager::IconLibrary() const
{
    WaitForLoad();
    return FIconLibrary;
}

const std::shared_ptr<IIconLibrary<TBrimSvgAsset>> &TIconManager::SvgLibrary() const
{
    WaitForLoad();
    return FSvgLibrary;
}

// Reacts to language changes only. The panel is built again even after a failed reload, because
// BeginLoad has deleted the old one and the new one shows the error.
void TIconManager::DoObserverNotify(TMessageBase *AMessage)
{
    if (!dynamic_cast<TLanguageChangedMessage *>(AMessage))
        return;
    try {
        LoadLibrary();
    } catch (const std::exception &e) {
        // The groups are empty now; the panel is rebuilt on them below.
        TLogger::GetInstance()->Error(QStringLiteral("Reload icon libraries error: ") + QString::fromUtf8(e.what()));
    }
    if (FPanelParent)
        CreateLibPanel(FPanelParent);
    BuildLibrary();
}

void TIconManager::CreateLibPanel(QWidget *AParent)
{
    WaitForLoad();
    if (FPanel)
        delete FPanel.data();
    // Remembered for the rebuild after a language change. A null parent removes the panel and also
    // stops those rebuilds.
    FPanelParent = AParent;
    if (!AParent)
        return;
    // A registered factory replaces the standard panel and gets only the parent: libraries, events
    // and load error are not handed to it here.
    if (IconPanelFactory()) {
        FPanel = IconPanelFactory()(AParent);
        return;
    }
    auto *panel = new TFrame_IconPanel(AParent);
    panel->SetIconLibrary(FIconLibrary);
    panel->SetSvgLibrary(FSvgLibrary);
    panel->SetIconEvent(FEvent.get());
    panel->SetLoadError(FLoadError);
    panel->BuildInterface();
    // Without a layout the panel takes the parent's present size, and nothing here makes it follow
    // later resizes.
    if (QLayout *layout = AParent->layout())
        layout->addWidget(panel);
    else
        panel->setGeometry(AParent->rect());
    // A child added to a parent that is already visible stays hidden until it is shown.
    panel->show();
    FPanel = panel;
}

IIconDisplay *TIconManager::IconDisplay() const
{
    // A panel from the factory need not implement IIconDisplay; the result is then null and the
    // calls below do nothing.
    return FPanel ? dynamic_cast<IIconDisplay *>(FPanel.data()) : nullptr;
}

void TIconManager::BuildLibrary()
{
    if (IIconDisplay *display = IconDisplay())
        display->BuildLibrary();
}

void TIconManager::SetSearchFocus()
{
    if (IIconDisplay *display = IconDisplay())
        display->SetSearchFocus();
}

TBrimIconAsset *TIconManager::FindPngAsset(const QString &AID)
{
    return IconLibrary()->FindAsset(AID);
}

TBrimSvgAsset *TIconManager::FindSvgAsset(const QString &AID)
{
    return SvgLibrary()->FindAsset(AID);
}

// ---------------------------------------------------------------- fonts

QString TIconManager::FontsDir()
{
    return IconFontsDirOverride().isEmpty() ? GetLibsDir() + QStringLiteral("/fonts") : IconFontsDirOverride();
}

void TIconManager::SetFontsDir(const QString &ADir)
{
    IconFontsDirOverride() = ADir;
}

void TIconManager::SetFontCheck(bool AEnabled)
{
    IconFontCheckEnabled() = AEnabled;
}

// Raises one error when no font file matches the library's name and another when the file is there
// but its family is not available. Preview mode and a disabled check skip both.
void TIconManager::CheckIconFont(const QString &AName)
{
    if (IsPreviewAppMode || !IconFontCheckEnabled())
        return;
    const QString wanted = AName.toUpper();
    bool found = false;
    // A match anywhere in the file name counts, without regard to case: "tvIcoFont" is satisfied
    // by "tvicofont.ttf".
    for (const QString &file : QDir(FontsDir()).entryList(QDir::Files))
        if (file.toUpper().contains(wanted)) {
            found = true;
            break;
        }
    if (!found)
        throw ETalvikError(MessageStrs[msgMainFontMissing]);
    TFontManager *fonts = GetFontManager();
    // Fills the list for loads on the calling thread; before a background load StartLoading has
    // already done so.
    if (fonts->AvailableFamilies().isEmpty())
        fonts->Load();
    // That library file's font carries the family under a capital T.
    const QString family = AName == QLatin1String("tvIonicons") ? QStringLiteral("TvIonicons") : AName;
    if (!fonts->ContainFamily(family))
        throw ETalvikError(MessageStrs[msgMainFontError]);
}
