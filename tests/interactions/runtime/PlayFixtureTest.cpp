// The project brimtool's play test runs: a desktop page where a click on the
// button "GO" moves the box "BOX" 200 to the right over 400 ms and opens the
// popup "POP", which fades its content in over 200 ms. The fixture
// tests/brimtool/play.bl is written by this test when BRIM_WRITE_PLAY_FIXTURE
// names the file; otherwise it is made in a temporary folder, played here and
// compared with the committed one.
#include "RuntimeFixture.h"

#include "components/basic/UBrimPopupPanel.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentCompatibile.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QBuffer>
#include <QTemporaryDir>

using namespace runtimefixture;

namespace {

// Both tests call this before they touch a document, in whichever order they run; the static flag
// keeps the registration to once per process.
void EnsureProjectFactory()
{
    static bool registered = false;
    if (!registered) {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        InstallDocumentUpgrade();
        registered = true;
    }
}

// Builds the page into the root group.
void BuildPlayPage(TBrimRootGroup *ARoot)
{
    // The fixed ID is what the play check later finds the component by, after the page has been
    // saved and loaded. Bounds without a size, as for the popup, leave the component at the size
    // it was created with.
    auto make = [&](const QString &AType, const QString &AID, const QRectF &ABounds) {
        TBrimComponent *c = ARoot->CreateNewCom(AType, ABounds.topLeft(), false, QString());
        c->_ResetID_(AID);
        c->SetPosition(ABounds.topLeft());
        if (!ABounds.size().isEmpty())
            c->SetSize(static_cast<float>(ABounds.width()), static_cast<float>(ABounds.height()));
        return c;
    };
    TBrimComponent *go = make(QStringLiteral("Button"), QStringLiteral("GO"), QRectF(20, 20, 100, 32));
    TBrimComponent *box = make(QStringLiteral("Shape"), QStringLiteral("BOX"), QRectF(20, 100, 100, 60));
    box->SetColor(0xFF2E7D32);
    auto *pop = static_cast<TBrimPopupPanelBase *>(make(QStringLiteral("PopupPanel"), QStringLiteral("POP"), QRectF()));
    pop->SetAniType(dnFade);
    // Something to see in the popup.
    if (auto *content = dynamic_cast<TBrimGroup *>(pop->Content())) {
        // The flag is raised only while the card is created and then put back, so the content
        // group keeps its own setting.
        const bool before = content->IsForceCreateChild();
        content->SetIsForceCreateChild(true);
        TBrimComponent *card = content->CreateNewCom(QStringLiteral("Shape"), QPointF(0, 0), false, QString());
        content->SetIsForceCreateChild(before);
        card->_ResetID_(QStringLiteral("CARD"));
        card->SetPosition(QPointF(0, 0));
        card->SetSize(200, 300);
        card->SetColor(0xFF1565C0);
    }
    // The commands belong under the first entry because that is the one Fire triggers.
    TInteractiveEntry *entry = go->EntryList()->Items.IsEmpty() ? go->AddEntry() : go->EntryList()->Items.First();
    TInteractiveRecord rec;
    go->AddInteractiveCmd(entry, QStringLiteral("atClick"), rec, true, QStringLiteral("Move"), box);
    // rec.Command is the command filed last, so its values are set before the next call replaces
    // it. Only the duration changes here; the distance stays at the declared 200 to the right.
    rec.Command->SetValue(QStringLiteral("AniDuration"), 400);
    go->AddInteractiveCmd(entry, QStringLiteral("atClick"), rec, true, QStringLiteral("Popup State Change"), pop);
    rec.Command->SetValue(QStringLiteral("Value"), int(psPopup));
}

void WritePlayProject(const QString &AFileName)
{
    TBrimDocument doc;
    TBrimProjectParam *p = doc.ProjectParam();
    p->Title = QStringLiteral("Play");
    p->Params.FProjectTitle = p->Title;
    p->Params.BrimPlatform = MtWeb;
    p->Params.FDefaultPageSize = QSize(800, 600);
    p->Params.FBackgroundColor = 0xFFFFFFFFu;
    doc.MainModule()->SetTitle(p->Title);
    TBrimPage *page = doc.AddPage(doc.MainModule(), QStringLiteral("Play"));
    page->SetIsLastOpen(true);
    TRunWorker layer;
    // TRunWorker starts out in preview, but this page is being built and saved, not played.
    layer.Preview = false;
    // The worker is declared before the root so that it is destroyed after it, as the root was
    // created with a pointer to it. The worker can only be told its root once that exists, which
    // is done before the page is built.
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
    root->SetSize(800, 600);
    layer.Root = root.get();
    BuildPlayPage(root.get());
    // Until this call the components live only in the root group. Writing the document earlier
    // would store an empty page.
    root->SaveControls(page->PageDocument()->ControlsData());
    page->SetIsModified(true);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.Write(buffer, true, true);
    WriteProjectFile(AFileName, buffer.data());
}

// The page read back from a project file into the fixture's page.
void ReadPlayPage(const QString &AFileName, TBrimRootGroup *ARoot)
{
    TBrimDocument doc;
    QBuffer buffer;
    const QByteArray bytes = ReadProjectFile(AFileName);
    CheckProjectContainer(bytes);
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.Open(buffer, omRead, QStringLiteral("play"));
    // The cast is unchecked: it relies on the play project having its page as the first node of
    // the main module.
    auto *page = static_cast<TBrimPage *>(doc.MainModule()->AllNodeItems().first());
    ARoot->LoadControls(page->PageDocument()->ControlsData());
}

// Holds the one set of expected numbers, so the project made on the spot and the committed one are
// measured alike.
class PlayFixture : public RuntimePage
{
protected:
    void PlayAndCheck()
    {
        TBrimComponent *go = Root->GetComByID(QStringLiteral("GO"), true);
        TBrimComponent *box = Root->GetComByID(QStringLiteral("BOX"), true);
        auto *pop = dynamic_cast<TBrimPopupPanelBase *>(Root->GetComByID(QStringLiteral("POP"), true));
        ASSERT_TRUE(go && box && pop);
        SetPreview(true);
        Fire(go);
        // These 100 ms include the start deferral. At an even pace 65 is 45 of the 200 to go,
        // which is 90 of 400 ms, and an opacity of 0.4 is 80 of the 200 ms fade, so the fade
        // begins 10 ms after the move.
        Advance(100);
        EXPECT_NEAR(box->X(), 65, 0.01);
        EXPECT_NEAR(pop->Content()->Opacity(), 0.4, 0.01);
        // 500 ms after the trigger both have ended, the longer move included.
        Advance(400);
        EXPECT_NEAR(box->X(), 220, 0.01);
        EXPECT_NEAR(pop->Content()->Opacity(), 1, 0.01);
        EXPECT_TRUE(pop->Content()->IsShow() && pop->Content()->Visible());
    }
};

TEST_F(PlayFixture, ProjectIsMadeAndPlays)
{
    EnsureProjectFactory();
    QTemporaryDir dir;
    // With the variable set, the named file is overwritten and kept. Otherwise the file goes into
    // the temporary folder, which is deleted when dir leaves scope, so dir has to live until the
    // page is read.
    const QString target = qEnvironmentVariableIsSet("BRIM_WRITE_PLAY_FIXTURE")
                               ? qEnvironmentVariable("BRIM_WRITE_PLAY_FIXTURE")
                               : dir.filePath(QStringLiteral("play.bl"));
    WritePlayProject(target);
    ReadPlayPage(target, Root.get());
    PlayAndCheck();
}

// Compares by playing, not byte by byte: the committed file is only read, and it has to load and
// give the same positions and opacities as a fresh one.
TEST_F(PlayFixture, CommittedFixturePlaysTheSame)
{
    EnsureProjectFactory();
    ReadPlayPage(brim::test::FixturePath(QStringLiteral("brimtool/play.bl")), Root.get());
    PlayAndCheck();
}

} // namespace
