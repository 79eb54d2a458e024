#pragma once
// The icon manager: owns the bitmap and the icon-font library groups, loads
// them at start and again after a language change, checks the icon fonts,
// hosts the icon panel and answers the look-ups of the components by icon id.
#include "assets/icons/UBaseIconAssets.h"
#include "assets/icons/UIconLibGroup.h"
#include "talvik/TalvikTypes.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

class QObject;

// The gestures of the icon panels that the main window acts on.
class TBrimIconEvent
{
public:
    using TSearchEvent = std::function<void(TBrimBaseIconAsset *AAsset)>;
    using TDragEvent = std::function<void(QObject *Sender, TBrimBaseIconAsset *AAsset)>;
    using TClickEvent = std::function<void(TBrimBaseIconAsset *AAsset)>;

    TSearchEvent OnSearchEvent;
    TDragEvent OnStartDragEvent;
    TDragEvent OnEndDragEvent;
    TClickEvent OnIconClickEvent;

    void DispatchSearchEvent(TBrimBaseIconAsset *AAsset);
    void DispatchStartDragEvent(QObject *Sender, TBrimBaseIconAsset *AAsset);
    void DispatchEndDragEvent(QObject *Sender, TBrimBaseIconAsset *AAsset);
    void DispatchIconClickEvent(TBrimBaseIconAsset *AAsset);
};

class TIconManager : public IObserver
{
public:
    // The library files of each group.
    static const QStringList &PngLoadFiles();
    static const QStringList &SvgLoadFiles();
    // The icon panel is the library drawer's icon page; another kind of
    // panel may be registered instead (the widget must implement
    // IIconDisplay; an empty factory restores the icon page).
    using TPanelFactory = std::function<QWidget *(QWidget *AParent)>;
    static void RegisterPanelFactory(TPanelFactory AFactory);

    // The single manager, created on first use.
    static TIconManager *I();
    static bool HasInstance();
    // Frees the manager: the groups write their recent-icon files.
    static void FreeInstance();

    TIconManager();
    ~TIconManager() override;
    TIconManager(const TIconManager &) = delete;
    TIconManager &operator=(const TIconManager &) = delete;

    // Loads both groups unless they are loaded for the current language.
    // Raises: ETalvikError for a missing library or font, other errors for
    // a damaged library. The language is taken as loaded even then. A panel
    // holds the groups' tag sets and assets: a reload frees it first, and
    // the caller makes a new one (CreateLibPanel).
    void LoadLibrary();
    // The same load on a worker thread, so that the window can be built
    // meanwhile. Every use of the groups (look-ups, the panel, LoadLibrary)
    // waits for it; LoadLibrary then raises what the load raised.
    void StartLoading();
    // The message of the last failed load, empty after a good one.
    const QString &LoadError() const;
    // Language change: reload, then rebuild the panel on the new tag sets.
    // A failed reload is logged; the groups are then empty.
    void DoObserverNotify(TMessageBase *AMessage) override;

    void CreateLibPanel(QWidget *AParent);
    void BuildLibrary();
    void SetSearchFocus();

    TBrimIconAsset *FindPngAsset(const QString &AID);
    // AID holds the library name: "Material Icons_E7FD.svg".
    TBrimSvgAsset *FindSvgAsset(const QString &AID);

    TBrimIconEvent *Event() const { return FEvent.get(); }
    const std::shared_ptr<IIconLibrary<TBrimIconAsset>> &IconLibrary() const;
    const std::shared_ptr<IIconLibrary<TBrimSvgAsset>> &SvgLibrary() const;
    IIconDisplay *IconDisplay() const;

    // The shipped icon fonts: "fonts" in the program's "libs" folder (tests
    // may point elsewhere; empty restores it).
    static QString FontsDir();
    static void SetFontsDir(const QString &ADir);
    // Raises ETalvikError MainFontMissing when no file of the fonts folder
    // carries the name, MainFontError when the family is not registered.
    // Skipped in preview-app mode and when switched off (headless tools draw
    // the outlines and need no font).
    static void CheckIconFont(const QString &AName);
    static void SetFontCheck(bool AEnabled);

private:
    // Whether this language's load is done or under way (and marks it so);
    // frees the panel that holds the old assets.
    bool BeginLoad();
    void LoadGroups();
    // Waits for a load started by StartLoading; its failure is kept for
    // LoadLibrary.
    void WaitForLoad() const;

    std::shared_ptr<IIconLibrary<TBrimIconAsset>> FIconLibrary;
    std::shared_ptr<IIconLibrary<TBrimSvgAsset>> FSvgLibrary;
    std::unique_ptr<TBrimIconEvent> FEvent;
    QString FOldLanguageID;
    QString FLoadError;
    bool FLoaded = false;
    QPointer<QWidget> FPanel;
    QPointer<QWidget> FPanelParent;
    mutable std::mutex FPendingLock;
    mutable std::future<void> FPending;
    mutable std::exception_ptr FPendingFailure;
};
