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
        QStringLiteral("Act_Run"),              // the mobile preview over the local web server
        QStringLiteral("Act_PrintCurrentPage"), // printing comes with export
        QStringLiteral("Act_PrintAllPages"),
        QStringLiteral("Act_Replace"),          // find and replace
        QStringLiteral("Act_CheckForUpdate"),   // the update manager
        QStringLiteral("Act_Login"),            // accounts
        QStringLiteral("Act_UserFeedback"),
        QStringLiteral("Act_ShowFlowChart"),    // the flowchart view
    };
    return names;
}

bool IsMainActionAvailable(const QString &AName)
{
    if (AName == QLatin1String("Act_Preview"))
        return bool(PreviewControllerFactory());
    return !PendingMainActions().contains(AName);
}

bool ApplyMainActionAvailability(QAction *AAction)
{
    if (!AAction)
        return true;
    // The action-enabling rules never turn on an action marked so.
    const bool available = IsMainActionAvailable(AAction->objectName());
    AAction->setProperty("unavailable", !available);
    if (available)
        return true;
    AAction->setEnabled(false);
    TBrimMessageID id{};
    const QString hint =
        BrimMessageIDFromName(QStringLiteral("msgMainFeatureNotAvailable"), id) ? MessageStrs[id] : QString();
    AAction->setToolTip(hint.isEmpty() ? QStringLiteral("This feature is not available in this version yet.") : hint);
    return false;
}
