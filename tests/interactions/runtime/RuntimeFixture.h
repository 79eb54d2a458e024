#pragma once
// A page in the preview for the interaction runtime: a page worker stand-in
// with a root group of real components, the runtime installed as the
// components' starter and the animation clock on virtual time. Helpers file
// commands the way the editor does and move the clock.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "interactions/UBrimAniClock.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "support/TestSupport.h"

#include <QMap>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace runtimefixture {

class TRunEditor : public IWorkerEditor
{
public:
    void DisplayPropertiesInInspector(const QString &, bool, bool) override {}
    void EnabledPropertiesInInspector(const QString &, bool) override {}
    void NotifyPropertiesChange(TBrimComponent *, const QStringList &, bool) override {}
    void UpdateSelection(bool) override {}
};

class TRunWorker : public IPageWorkerLayer, public IBrimPageWorker
{
public:
    TRunEditor Editor;
    TBrimRootGroup *Root = nullptr;
    bool Preview = true;
    TBrimPlatform Platform = MtDesktop;

    IWorkerEditor *GetWorkerEditor() override { return &Editor; }
    TBrimPlatform GetPageDocumentPlatform() override { return Platform; }
    bool GetIsPreview() override { return Preview; }
    float GetScaleValue() override { return 1; }
    bool GetIsLandscape() override { return false; }
    TBrimGroup *GetRootGroup() override { return Root; }
    TBrimGroup *GetActiveGroup() override { return Root; }
    bool HasCurrentPage() override { return true; }
};

// Registers the basic components and the runtime once per test program.
void EnsureRuntime();

class RuntimePage : public ::testing::Test
{
protected:
    TRunWorker Worker;
    TControlScene Scene;
    std::unique_ptr<TBrimRootGroup> Root;
    // The ends the manager reported, with their termination flag.
    QList<bool> RunEnds;

    void SetUp() override;
    void TearDown() override;

    // A new component of the type at the bounds, as the editor places it.
    template <class T = TBrimComponent>
    T *New(const QString &ATypeID, const QRectF &ABounds)
    {
        auto *com = dynamic_cast<T *>(Root->CreateNewCom(ATypeID, ABounds.topLeft(), false, QString()));
        if (com) {
            com->SetPosition(ABounds.topLeft());
            com->SetSize(static_cast<float>(ABounds.width()), static_cast<float>(ABounds.height()));
        }
        return com;
    }
    // Files a command of the target's declaration under the source's first
    // entry and event, with the parameters given (added when missing).
    TInteractiveCommand *AddCmd(TBrimComponent *ASource, TBrimComponent *ATarget, const QString &ACmdName,
                                const QMap<QString, QVariant> &AParams = {},
                                const QString &AEventType = QStringLiteral("atClick"));
    TInteractiveTarget *TargetOf(TBrimComponent *ASource, TBrimComponent *ATarget,
                                 const QString &AEventType = QStringLiteral("atClick"));
    // The trigger, as the component's input hands it on.
    void Fire(TBrimComponent *ASource, const QString &AEventType = QStringLiteral("atClick"));
    // Switches every component of the page into the preview.
    void SetPreview(bool AValue);
    static void Advance(qint64 AMilliseconds) { AniClock().Advance(AMilliseconds); }
    static TInteractiveManager &Manager() { return InteractiveManager(); }
};

} // namespace runtimefixture
