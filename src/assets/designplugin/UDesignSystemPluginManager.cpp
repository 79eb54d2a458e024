/*
 * Runs the floating design panel and puts its resources on the page. One lazily created manager
 * holds the panel, which is built on the first show, and the current page worker, whose active
 * group receives the components and packages that are inserted. Hiding keeps the panel alive, so a
 * later show reuses it, and the destruction of the page worker hides it. Web addresses are checked
 * before the home page is opened, and callbacks, where set, replace the default alert and browser
 * launch.
 */
#include "assets/designplugin/UDesignSystemPluginManager.h"

#include "assets/designplugin/ViewDesign.h"
#include "assets/designsystem/UDesignSystemUtils.h"
#include "components/core/UBrimGroup.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimCopyHelper.h"
#include "editor/UBrimPageWorker.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "talvik/TalvikSystemUtils.h"

#include <QUrl>

namespace {
TDesignSystemPluginManager *GDesignManager = nullptr;
}

TDesignSystemPluginManager &TDesignSystemPluginManager::I()
{
    // Creation is on demand, so a call after DisposeOfSelf builds a fresh manager with no panel
    // and no page worker.
    if (!GDesignManager)
        GDesignManager = new TDesignSystemPluginManager();
    return *GDesignManager;
}

void TDesignSystemPluginManager::DisposeOfSelf()
{
    if (!GDesignManager)
        return;
    // The panel goes first because its pointer is a member of the manager; deleting null is
    // harmless when no panel was ever shown.
    delete GDesignManager->FView.data();
    delete GDesignManager;
    GDesignManager = nullptr;
}

TFrameDesign *TDesignSystemPluginManager::View() const { return qobject_cast<TFrameDesign *>(FView.data()); }

bool TDesignSystemPluginManager::IsViewVisible() const { return FView && FView->isVisible(); }

void TDesignSystemPluginManager::ShowView(QWidget *AParent)
{
    if (!FView) {
        // A parent is needed only to build the panel; once it exists, null is accepted.
        if (!AParent)
            return;
        auto *frame = new TFrameDesign(AParent);
        FView = frame;
        QPointF pos = GetAppOption()->Design.LastPosition;
        // A stored position of (0, 0) counts as none, and the panel is then placed under the
        // trigger control with their right edges in line. With the trigger's corner at (400, 40)
        // and a panel 300 wide, it lands at (100, 45).
        if (pos == QPointF(0, 0) && FTriggerControl) {
            const QPoint corner = FTriggerControl->mapTo(AParent, FTriggerControl->rect().bottomRight() + QPoint(1, 1));
            pos = QPointF(corner.x() - frame->width(), corner.y() + 5);
        }
        frame->move(pos.toPoint());
        GetAppOption()->Design.LastPosition = pos;
    }
    FView->show();
    FView->raise();
    AdjustPosition();
    if (OnVisibleChanged)
        OnVisibleChanged(true);
}

void TDesignSystemPluginManager::HideView()
{
    if (FView)
        FView->hide();
    if (OnVisibleChanged)
        OnVisibleChanged(false);
}

void TDesignSystemPluginManager::AdjustPosition()
{
    if (!FView || !FView->isVisible() || !FView->parentWidget())
        return;
    const QSize client = FView->parentWidget()->size();
    QPoint p = FView->pos();
    // Keeps at least 30 pixels inside the right and bottom edges: in a parent 800 wide, x = 900
    // becomes 770, while x = 100 stays.
    p.setX(std::min(p.x(), client.width() - 30));
    p.setY(std::min(p.y(), client.height() - 30));
    FView->move(p);
}

void TDesignSystemPluginManager::Preview(bool AIsPreview)
{
    if (!FView)
        return;
    if (AIsPreview) {
        // Recorded before hiding, since leaving the preview restores this value. OnVisibleChanged
        // isn't called for either change.
        FOldVisible = FView->isVisible();
        FView->hide();
    } else {
        FView->setVisible(FOldVisible);
    }
}

void TDesignSystemPluginManager::SwitchUserLib(bool IsNeedLoad)
{
    if (TFrameDesign *view = View())
        view->SwitchUserLib(IsNeedLoad);
}

void TDesignSystemPluginManager::GoHome(bool AIsNeedPrompt)
{
    TDesignData &design = GetAppOption()->Design;
    if (AIsNeedPrompt && design.IsPromptDesignSystemGoHome) {
        bool again = true;
        const QString help = WebAddress(TDesignUtils::HelpPageURL());
        TAlert::PromptAgain({TDialogButtonType::BtOk}, MessageStrs[msgDesignSystemGoHomeHint], again,
                            MessageStrs[msgLearnMore], help.isEmpty() ? QString() : help + QStringLiteral("?cat=116"));
        design.IsPromptDesignSystemGoHome = again;
    }
    // Only a web address leaves the program.
    const QString home = WebAddress(TDesignUtils::WebHomeURL());
    if (home.isEmpty())
        return;
    const QString target = home + QStringLiteral("?hmsr=brimlakeapp");
    if (OpenURLProc)
        OpenURLProc(target);
    else
        ShellOpen(target);
}

void TDesignSystemPluginManager::SetPageWorker(TBrimPageWorker *Value)
{
    if (FPageWorker == Value)
        return;
    // Without this, the destruction of the previous worker would still clear the new one and hide
    // the panel.
    if (FPageWorker)
        disconnect(FPageWorker, nullptr, this, nullptr);
    FPageWorker = Value;
    if (Value)
        connect(Value, &QObject::destroyed, this, [this] {
            FPageWorker = nullptr;
            HideView();
        });
}

void TDesignSystemPluginManager::CreateComByRes(TResDataBase *AResData, QPointF APoint)
{
    if (!FPageWorker || !FPageWorker->ActiveGroup())
        return;
    // A null result adds no undo step.
    if (TBrimComponent *com = TDesignUtils::CreateComByResData(AResData, FPageWorker->ActiveGroup(), APoint))
        FPageWorker->AddCreateUndo({com});
}

void TDesignSystemPluginManager::InsertPackage(const QString &APackageFile, QPointF APoint)
{
    TBrimGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!group)
        return;
    const QString xml = TDesignUtils::UnpackComSource(APackageFile);
    if (xml.isEmpty())
        return;
    // The unpacked XML is first adjusted to the work space around the drop point; an empty result
    // at either stage ends the insert with the page untouched.
    const QString placed =
        TCopyHelper::DoAdjustComsXMLDataToWorkSpace(xml, FPageWorker, true, APoint.toPoint(), false);
    if (placed.isEmpty())
        return;
    try {
        // New IDs, selected, one undo step.
        group->ImportCom(placed, nullptr, APoint);
    } catch (const std::exception &e) {
        ShowAlert(QString::fromUtf8(e.what()));
    }
}

QString TDesignSystemPluginManager::WebAddress(const QString &AURL)
{
    const QUrl url(AURL.trimmed());
    // Both a host and an http or https scheme are required, so a local file path or a bare host
    // name gives an empty string, which GoHome takes as nothing to open.
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    return web ? AURL.trimmed() : QString();
}

void TDesignSystemPluginManager::ShowAlert(const QString &AText)
{
    if (AlertProc)
        AlertProc(AText);
    else
        TAlert::Ok(AText);
}
