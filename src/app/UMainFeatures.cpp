/*
 * Holds a preview controller factory and an interaction runtime registered by other code, and
 * settles which main window actions can run. An action that cannot run is disabled, given a hint
 * and tagged with the dynamic property "unavailable", which the later hint refresh looks for.
 * Availability is worked out at each call, so the factory has to be registered before the actions
 * are checked.
 */
#include "UMainFeatures.h"

#include "UPreviewControllerIntf.h"
#include "pcommon/language/UMessageID.h"

#include <QAction>

namespace {
TPreviewControllerFactory &Factory()
{
    static TPreviewControllerFactory f;
    return f;
}
IBrimInteractionRuntime *GRuntime = nullptr;
} // namespace

void RegisterPreviewControllerFactory(TPreviewControllerFactory AFactory) { Factory() = std::move(AFactory); }
const TPreviewControllerFactory &PreviewControllerFactory() { return Factory(); }
void RegisterInteractionRuntime(IBrimInteractionRuntime *ARuntime) { GRuntime = ARuntime; }
IBrimInteractionRuntime *InteractionRuntime() { return GRuntime; }

const QStringList &PendingMainActions()
{
    static const QStringList names = {
        QStringLiteral("Act_Preview"),          // the preview controller
    };
    return names;
}

bool IsMainActionAvailable(const QString &AName)
{
    // The name is also in the pending list, so this test must come first; the lookup below would
    // report it missing even with a factory.
    if (AName == QLatin1String("Act_Preview"))
        return bool(PreviewControllerFactory());
    return !PendingMainActions().contains(AName);
}

bool ApplyMainActionAvailability(QAction *AAction)
{
    if (!AAction)
        return true;
    const bool available = IsMainActionAvailable(AAction->objectName());
    if (available) {
        // Only the mark is cleared; the enabled state stays as it was.
        AAction->setProperty("unavailable", false);
        return true;
    }
    MarkMainActionUnavailable(AAction);
    return false;
}

QString MainFeatureNotAvailableHint() { return MessageStrs[msgMainFeatureNotAvailable]; }

void MarkMainActionUnavailable(QAction *AAction)
{
    if (!AAction)
        return;
    AAction->setProperty("unavailable", true);
    AAction->setEnabled(false);
    AAction->setToolTip(MainFeatureNotAvailableHint());
    AAction->setStatusTip(MainFeatureNotAvailableHint());
}

void RefreshUnavailableHints(const QList<QAction *> &AActions)
{
    for (QAction *a : AActions)
        if (a && a->property("unavailable").toBool()) {
            a->setToolTip(MainFeatureNotAvailableHint());
            a->setStatusTip(MainFeatureNotAvailableHint());
        }
}
