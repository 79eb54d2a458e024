/*
 * Builds a live page for each interaction test, files and fires commands on it and takes it down
 * again. Registration happens once per process, then every test gets a fresh root group on a
 * virtual clock. Commands are filed under the source's first entry, where lookup and firing expect
 * them, so filing comes first. Ends of runs reach the test's list through the manager's finish
 * callback.
 */
#include "RuntimeFixture.h"

#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"

namespace runtimefixture {

void EnsureRuntime()
{
    static bool done = false;
    if (done)
        return;
    brim::test::EnsureInterfaceTexts();
    ComModelManager().Init(BcWireframe);
    ComModelManager().Load();
    RegisterBasicComponents();
    InstallInteractionRuntime();
    done = true;
}

void RuntimePage::SetUp()
{
    EnsureRuntime();
    AniClock().SetVirtual(true);
    Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Worker));
    Root->SetSize(800, 600);
    Worker.Root = Root.get();
    Scene.addItem(Root.get());
    Manager().OnFinish = [this](QObject *, bool ATerminated) { RunEnds << ATerminated; };
}

void RuntimePage::TearDown()
{
    // Runs are ended while the page still exists, because they act on its components. The callback
    // goes next, since it captures this fixture.
    Manager().TerminateAll();
    Manager().OnFinish = nullptr;
    Manager().TerminateFinishProc = nullptr;
    Root.reset();
    // Deferred reactions to the freed page run now; nothing may be left.
    Advance(50);
    Manager().ClearTrashPool();
    AniClock().SetVirtual(false);
}

TInteractiveCommand *RuntimePage::AddCmd(TBrimComponent *ASource, TBrimComponent *ATarget, const QString &ACmdName,
                                         const QMap<QString, QVariant> &AParams, const QString &AEventType)
{
    TInteractiveEntries *entries = ASource->EntryList();
    TInteractiveEntry *entry = entries && !entries->Items.IsEmpty() ? entries->Items.First() : ASource->AddEntry();
    TInteractiveRecord rec;
    ASource->AddInteractiveCmd(entry, AEventType, rec, true, ACmdName, ATarget);
    for (auto it = AParams.begin(); it != AParams.end(); ++it) {
        TInteractiveCommandParam *p = rec.Command->Params.Find(it.key());
        if (!p) {
            p = rec.Command->Params.Add(new TInteractiveCommandParam);
            p->ParamName = it.key();
        }
        p->Value = it.value();
    }
    return rec.Command;
}

TInteractiveTarget *RuntimePage::TargetOf(TBrimComponent *ASource, TBrimComponent *ATarget,
                                          const QString &AEventType)
{
    TInteractiveEntries *entries = ASource->EntryList();
    return entries->Items.First()->FindTarget(AEventType, ATarget->ID());
}

void RuntimePage::Fire(TBrimComponent *ASource, const QString &AEventType)
{
    ASource->StartInteraction(AEventType, ASource->EntryList()->Items.First(), nullptr);
}

void RuntimePage::SetPreview(bool AValue)
{
    // The worker and each component hold their own preview flag, so both are set. The walk covers
    // nested groups, but components created later need another call.
    Worker.Preview = AValue;
    std::function<void(TBrimComponent *)> each = [&](TBrimComponent *c) {
        c->SetIsPreview(AValue);
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            for (TBrimComponent *child : g->Items())
                each(child);
    };
    each(Root.get());
}

} // namespace runtimefixture
