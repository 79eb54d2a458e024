#pragma once
// The one way into the design-system plug-in: the floating panel over the
// main window (shown, hidden, kept inside the window), the page canvas that
// receives components made from resources, the account switch and the
// service's web home.
#include "assets/designsystem/UDesignTypes.h"
#include "editor/UBrimPageWorker.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QWidget>

#include <functional>

class TBrimPageWorker;
class TFrameDesign;

// TDesignMessage goes out on this observable (the panel shows it as a toast).
TTalvikObservable *DesignMessages();

class TDesignSystemPluginManager : public QObject
{
    Q_OBJECT
public:
    static TDesignSystemPluginManager &I();
    // Frees the panel's manager (tests; the next I() makes a new one).
    static void DisposeOfSelf();

    // Largest bitmap side of the canvas; pictures are kept 200 below it.
    static constexpr int MaxBitmapSize = 8192;

    // Creates the panel in AParent on first use, then shows it in front.
    void ShowView(QWidget *AParent);
    void HideView();
    void AdjustPosition();
    void Preview(bool AIsPreview);
    void SwitchUserLib(bool IsNeedLoad);
    void GoHome(bool AIsNeedPrompt);

    TBrimPageWorker *PageWorker() const { return FPageWorker.data(); }
    void SetPageWorker(TBrimPageWorker *Value);
    QWidget *TriggerControl() const { return FTriggerControl.data(); }
    void SetTriggerControl(QWidget *Value) { FTriggerControl = Value; }
    std::function<void(bool)> OnVisibleChanged;
    TFrameDesign *View() const;
    bool IsViewVisible() const;

    // A resource dropped at a point of the active group: the component and
    // one undo step.
    void CreateComByRes(TResDataBase *AResData, QPointF APoint);
    // The components of a package of this program at a point of the active
    // group, selected, as one undo step.
    void InsertPackage(const QString &APackageFile, QPointF APoint);
    // Modal alert with one OK button (tests replace it).
    std::function<void(const QString &)> AlertProc;
    void ShowAlert(const QString &AText);
    // The address when it is an http(s) one, else empty: only web pages of
    // the service are opened or offered as links.
    static QString WebAddress(const QString &AURL);
    // Opens an address through the shell (tests replace it).
    std::function<void(const QString &)> OpenURLProc;

private:
    TDesignSystemPluginManager() = default;
    QPointer<QWidget> FView;
    QPointer<TBrimPageWorker> FPageWorker;
    QPointer<QWidget> FTriggerControl;
    bool FOldVisible = false;
};
