// The containers project: one desktop page holding a stack panel, an image
// slider and a composite combo box with its real list, made with our own
// code. The fixture is written by fixtures/make_containers.sh (it runs
// ContainersIsMadeAndReadBack with BRIM_WRITE_CONTAINERS set to the fixture
// path); brimtool's round trip of it and a picture of it in the main window
// are checked by the whole-program test app.ContainersPage.
#include "basic/BasicTestSupport.h"

#include "components/basic/UBrimCompositeComs.h"
#include "components/basic/UBrimStackPanel.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentCompatibile.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QBuffer>
#include <QTemporaryDir>

using namespace textcoms;

namespace {

// Both tests call this before they touch a document, and either of them can run alone or first.
// The static flag keeps the registration and the upgrade hook to one installation per process,
// however many tests ask for it.
void EnsureContainersProjectFactory()
{
    static bool registered = false;
    if (!registered) {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        InstallDocumentUpgrade();
        registered = true;
    }
}

// The page as the editor would make it.
void FillContainersPage(TBrimRootGroup *ARoot)
{
    // The order of creation is part of the fixture: CheckContainers takes Items()[0], [1] and [2]
    // as the stack, the slider and the combo box.
    auto *stack = dynamic_cast<TBrimStackPanel *>(
        ARoot->CreateNewCom(QStringLiteral("StackPanel"), QPointF(40, 40), false, QString()));
    stack->SetSize(360, 220);
    // A new stack panel already holds one item, so two appends give the three that the loop below
    // indexes and CheckContainers counts.
    stack->AppendItem();
    stack->AppendItem();
    stack->SetAniType(spaPush);
    const TAlphaColor stackColours[] = {0xFFE8F0FE, 0xFFFDECEA, 0xFFE6F4EA};
    for (int i = 0; i < 3; ++i) {
        TBrimScrollView *item = stack->GetItem(i);
        item->SetColor(stackColours[i]);
        if (auto *button = dynamic_cast<TBrimTextComponent *>(
                item->CreateNewContextCom(QStringLiteral("Button"), QPointF(20, 20), QString(), false))) {
            // The positions step by 40 and 30, giving (20, 20), (60, 50) and (100, 80), so a
            // picture of the page tells which item is showing.
            button->SetPosition(QPointF(20 + 40 * i, 20 + 30 * i));
            button->SetText(QStringLiteral("Stack item %1").arg(i + 1));
        }
    }
    auto *slider = dynamic_cast<TBrimImageSlider *>(
        ARoot->CreateNewCom(QStringLiteral("ImageSlider"), QPointF(440, 40), false, QString()));
    // As with the stack, one item is there from the start and two are added, which makes
    // GetItem(2) valid in the colour loop.
    slider->AppendItem();
    slider->AppendItem();
    slider->SetAniType(spaFade);
    const TAlphaColor slideColours[] = {0xFF4285F4, 0xFFEA4335, 0xFF34A853};
    for (int i = 0; i < 3; ++i)
        slider->GetItem(i)->SetColor(slideColours[i]);
    auto *box = dynamic_cast<TCompositeComboBox *>(
        ARoot->CreateNewCom(QStringLiteral("CompositeComboBox"), QPointF(40, 300), false, QString()));
    // Each line becomes one row of the drop-down list. CheckContainers also expects the first
    // line, Red, as the text of the input.
    box->SetText(QStringLiteral("Red\nGreen\nBlue"));
    box->SetCanInput(true);
}

// Raw format with an empty indent adds no white space between the nodes, so two trees with the
// same content give the same bytes and can be compared as text.
QByteArray ContainersControlsText(const pugi::xml_node &AControls)
{
    std::ostringstream out;
    AControls.print(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

void MakeContainers(const QString &AFileName)
{
    TBrimDocument doc;
    TBrimProjectParam *p = doc.ProjectParam();
    p->Title = QStringLiteral("Containers");
    p->Params.FProjectTitle = p->Title;
    p->Params.BrimPlatform = MtDesktop;
    p->Params.FDefaultPageSize = QSize(1024, 768);
    p->Params.FBackgroundColor = 0xFFFFFFFFu;
    doc.MainModule()->SetTitle(p->Title);
    TBrimPage *page = doc.AddPage(doc.MainModule(), QStringLiteral("Containers"));
    page->SetIsLastOpen(true);

    TWorkerLayer layer;
    // The root keeps working with the layer it is given here, so the layer is declared first and
    // is destroyed last.
    std::unique_ptr<TBrimRootGroup> made(TBrimRootGroup::CreateRoot(nullptr, &layer));
    made->SetSize(1024, 768);
    FillContainersPage(made.get());
    // Stored as a page reads and writes itself, so that opening and saving
    // it again changes nothing.
    pugi::xml_document first;
    pugi::xml_node controls = first.append_child("controls");
    made->SaveControls(controls);
    std::unique_ptr<TBrimRootGroup> read(TBrimRootGroup::CreateRoot(nullptr, &layer));
    // ReadContainers gives its root the same size before loading, so both reads start from the
    // same state.
    read->SetSize(1024, 768);
    read->LoadControls(controls);
    // The scratch tree is dropped; what the file gets is the second save, made by components that
    // were themselves read from XML. FixtureReadsAndWritesItselfUnchanged depends on this.
    read->SaveControls(page->PageDocument()->ControlsData());
    // The controls went straight into the page's document without an editing step, so the page is
    // marked as modified by hand before the document is written.
    page->SetIsModified(true);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.Write(buffer, true, true);
    // QBuffer::data() returns the whole content whatever the current position is, so no seek back
    // to the start is needed after the write.
    WriteProjectFile(AFileName, buffer.data());
}

// The page's controls read into a root group of the layer.
std::unique_ptr<TBrimRootGroup> ReadContainers(const QString &AFileName, IPageWorkerLayer *ALayer,
                                               QByteArray *AStored = nullptr)
{
    // The document and the buffer end with this function, while the root goes to the caller.
    // ALayer therefore has to outlive the returned root.
    TBrimDocument doc;
    QBuffer buffer;
    const QByteArray bytes = ReadProjectFile(AFileName);
    CheckProjectContainer(bytes);
    // QBuffer ignores setData while it is open, so the bytes have to be set before open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.Open(buffer, omRead, QStringLiteral("containers"));
    const QList<TBrimAbstractNode *> nodes = doc.MainModule()->AllNodeItems();
    // The empty test must stay in front, because first() may not be called on an empty list. A
    // null return means that the first node is absent or is no page, and callers have to check for
    // it.
    if (nodes.isEmpty() || !nodes.first()->IsPageOrMaster())
        return nullptr;
    auto *page = static_cast<TBrimPage *>(nodes.first());
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, ALayer));
    root->SetSize(1024, 768);
    // The text is taken before LoadControls runs, so it shows what the file held even if loading
    // were to touch the tree.
    if (AStored)
        *AStored = ContainersControlsText(page->PageDocument()->ControlsData());
    root->LoadControls(page->PageDocument()->ControlsData());
    return root;
}

// The ASSERT macros need a void function and leave only this helper when they fail; the calling
// test goes on after it.
void CheckContainers(TBrimRootGroup *ARoot)
{
    ASSERT_EQ(ARoot->Items().size(), 3);
    auto *stack = dynamic_cast<TBrimStackPanel *>(ARoot->Items()[0]);
    auto *slider = dynamic_cast<TBrimImageSlider *>(ARoot->Items()[1]);
    auto *box = dynamic_cast<TCompositeComboBox *>(ARoot->Items()[2]);
    ASSERT_TRUE(stack && slider && box);
    EXPECT_EQ(stack->Items().size(), 3);
    // Nothing sets the index when the page is filled: it is 2 because appending moved it to the
    // newest item, and the value has to survive the file.
    EXPECT_EQ(stack->ItemIndex(), 2);
    EXPECT_EQ(stack->AniType(), spaPush);
    EXPECT_EQ(slider->Items().size(), 3);
    EXPECT_EQ(slider->AniType(), spaFade);
    EXPECT_TRUE(box->CanInput());
    ASSERT_NE(box->DropDownList(), nullptr);
    EXPECT_EQ(box->DropDownList()->GetRows(), (QStringList{"Red", "Green", "Blue"}));
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("Red"));
}

TEST(ContainersFixture, ContainersIsMadeAndReadBack)
{
    EnsureContainersProjectFactory();
    QTemporaryDir dir;
    // With the variable set, the file stays at that path as the new fixture. Otherwise it goes
    // into the temporary directory, which is removed when the test ends.
    const QString target = qEnvironmentVariableIsSet("BRIM_WRITE_CONTAINERS")
                               ? qEnvironmentVariable("BRIM_WRITE_CONTAINERS")
                               : dir.filePath(QStringLiteral("containers.bl"));
    MakeContainers(target);
    TWorkerLayer layer;
    std::unique_ptr<TBrimRootGroup> root = ReadContainers(target, &layer);
    ASSERT_NE(root, nullptr);
    CheckContainers(root.get());
}

// Loads the stored fixture, saves it again and compares the bytes. A change in how one of these
// components writes itself fails here until the fixture is written anew.
TEST(ContainersFixture, FixtureReadsAndWritesItselfUnchanged)
{
    EnsureContainersProjectFactory();
    TWorkerLayer layer;
    QByteArray stored;
    std::unique_ptr<TBrimRootGroup> root =
        ReadContainers(brim::test::FixturePath(QStringLiteral("web/fixtures/containers.bl")), &layer, &stored);
    ASSERT_NE(root, nullptr);
    CheckContainers(root.get());
    pugi::xml_document doc;
    pugi::xml_node controls = doc.append_child("controls");
    root->SaveControls(controls);
    EXPECT_EQ(ContainersControlsText(controls), stored);
}

} // namespace
