#pragma once
// What the main window needs of the in-application preview. The preview
// subsystem implements the controller and registers a factory; until then
// the window's preview command stays disabled.
#include <QObject>
#include <functional>

class QWidget;
class TBrimPageWorker;
class TBrimPageWorkContainer;
class TProjectManager;
class TBrimLink;

class IBrimPreviewController
{
public:
    virtual ~IBrimPreviewController() = default;

    virtual void SetPageWorkContainer(TBrimPageWorkContainer *AContainer) = 0;
    virtual void SetPageWorker(TBrimPageWorker *AWorker) = 0;
    virtual void SetProjectManager(TProjectManager *AManager) = 0;
    // Starts the preview hidden; ADelay is the time the caller waits before
    // letting it continue.
    virtual void Start(int ADelay) = 0;
    // Lets a started preview go on and shows it.
    virtual void ContinueAndShow() = 0;
    virtual void Stop() = 0;
    virtual bool IsStarted() const = 0;
    // A controller that has released itself counts as none.
    virtual bool IsReleased() const = 0;
    virtual void ShowFullScreenNotice() = 0;
    // The window's full-screen state changed.
    virtual void SetFullScreen(bool AValue) = 0;
    // A page link was activated in the preview: go to its page (a missing
    // page is the controller's to report), or back for the way-back target.
    virtual void SkipPage(const TBrimLink *ALink) { (void)ALink; }
    virtual void GoBack() {}

    // The controller's events.
    std::function<void()> OnStartPreviewBefore;
    std::function<void()> OnEndPreviewAfter;
    std::function<void(float X)> OnControllerPositionChange;
    std::function<void(bool AFullScreen)> OnFullScreenChange;
};

// The interaction runtime of the preview (animations started by interactions).
class IBrimInteractionRuntime
{
public:
    virtual ~IBrimInteractionRuntime() = default;
    virtual bool IsRunning() const = 0;
    virtual void TerminateAll() = 0;
};

// Makes a hidden controller owned by and placed on AOwner; the QObject is
// the one the window frees.
using TPreviewControllerFactory = std::function<std::pair<QObject *, IBrimPreviewController *>(QWidget *AOwner)>;
void RegisterPreviewControllerFactory(TPreviewControllerFactory AFactory);
const TPreviewControllerFactory &PreviewControllerFactory();
void RegisterInteractionRuntime(IBrimInteractionRuntime *ARuntime);
IBrimInteractionRuntime *InteractionRuntime();
