// Turning a component into a picture: an image that keeps the one link, or a
// group of the image and one hot spot per link, in the component's place and
// under its ID, as one undo step.
#include "editor/PageWorkerFixture.h"

#include "editor/UBrimEditorPrompts.h"
#include "editor/UBrimPageWorkerTransforms.h"
#include "editor/UUndo.h"
#include "interactions/UBrimInteractiveData.h"
#include "resources/UAppUtils.h"

#include <QRegularExpression>

using namespace workerfixture;

namespace {

// Link i covers x from i * 100 to i * 100 + 100 at a height of 80, given as two corners: i = 1
// gives (100,0,200,80). Two links thus tile the 200 by 80 component S, while a third lies beyond
// its right edge. Each arg call fills the lowest marker left, so the order page ID, left, right
// matters.
QString Links(const QStringList &APages)
{
    QString links = QStringLiteral("<links>");
    for (int i = 0; i < APages.size(); ++i)
        links += QStringLiteral(R"x(<link targetPageID="%1" linkType="ltPageLink"><area coords="(%2,0,%3,80)"/></link>)x")
                     .arg(APages[i])
                     .arg(i * 100)
                     .arg(i * 100 + 100);
    return links + QStringLiteral("</links>");
}

// S comes first and the page has three top-level controls, S, T and G; the tests count on both. T
// aims two events at S: the click carries Set Text and Show, the double click nothing but Set
// Color. Without links S gets no links element at all, not an empty one.
QByteArray LinksPage(const QStringList &ALinks)
{
    return (QStringLiteral(R"x(<controls><control controlID="S" controlTypeID="Shape" x="100" y="100" w="200" h="80">)x")
            + (ALinks.isEmpty() ? QString() : Links(ALinks)) + QStringLiteral("</control>") +
            QStringLiteral(
                R"x(<control controlID="T" controlTypeID="Shape" x="400" y="100" w="50" h="50"><interactiveData><entry>)x"
                R"x(<area coords="(0,0,50,50)"/><events>)x"
                R"x(<event eventType="OnClick"><behaviour><target targetID="S"><command name="Set Text"/><command name="Show"/></target></behaviour></event>)x"
                R"x(<event eventType="OnDoubleClick"><behaviour><target targetID="S"><command name="Set Color"/></target></behaviour></event>)x"
                R"x(</events></entry></interactiveData></control>)x")
            + QStringLiteral(R"x(<control controlID="G" controlTypeID="__group__" x="10" y="300" w="60" h="60">)x"
                             R"x(<groupChildrenDescriptors><control controlID="GC" controlTypeID="Shape" x="0" y="0" w="60" h="60"/>)x"
                             R"x(</groupChildrenDescriptors></control></controls>)x"))
        .toUtf8();
}

// The IDs come in document order from the whole text, nested elements included. The pattern also
// accepts nothing between the quotes, so a link without a target yields an empty string and still
// counts as one item.
QStringList LinkTargets(const QString &AXml)
{
    QStringList list;
    auto it = QRegularExpression(QStringLiteral("targetPageID=\"([^\"]*)\"")).globalMatch(AXml);
    while (it.hasNext())
        list << it.next().captured(1);
    return list;
}

class TransToImageTest : public WorkerTest
{
protected:
    // A failed ASSERT leaves this function only, not the test that called it. The question hook
    // reads Answer at the moment it is called, so a test can change its reply after the page is
    // loaded.
    void Load(const QStringList &ALinks)
    {
        MakeWorker(MtDesktop, QSize(1024, 768));
        ASSERT_TRUE(Worker->LoadPage(MakePage("P", QSize(1024, 768), LinksPage(ALinks)), false, false));
        SetEditorPromptProcs([](const QString &) {}, [this](const QString &AText) {
            Questions << AText;
            return Answer;
        });
    }
    void TearDown() override
    {
        // The hooks live outside the fixture and one of them holds this object's pointer, so they
        // have to go before the fixture does.
        SetEditorPromptProcs(nullptr, nullptr);
        WorkerTest::TearDown();
    }
    TBrimComponent *Com(const char *AID) { return Worker->RootGroup()->GetComByID(QLatin1String(AID), true); }
    QString Url(const QString &AXml)
    {
        return QRegularExpression(QStringLiteral("<URL>([^<]+)</URL>")).match(AXml).captured(1);
    }

    // The image shows a new picture file of the temp folder.
    void ExpectPictureInTemp(TBrimComponent *AImage)
    {
        const QString url = Url(GetComXmlText(AImage));
        ASSERT_FALSE(url.isEmpty()) << "the image keeps its picture";
        // The added slash keeps out a neighbouring folder whose name merely begins like the temp
        // folder's.
        EXPECT_TRUE(url.startsWith(GetTempDir() + QLatin1Char('/'))) << url.toStdString();
        EXPECT_TRUE(url.endsWith(QLatin1String(".png"))) << url.toStdString();
        // Loading gives a null image for a missing file and also for one that can't be decoded, so
        // this covers the content as well.
        EXPECT_FALSE(QImage(url).isNull()) << "the picture file exists";
    }

    QStringList Questions;
    bool Answer = true;
};

TEST_F(TransToImageTest, TwoLinksBecomeAGroupOfThePictureAndTwoHotSpots)
{
    Load({"P2", "P3"});
    TBrimComponent *source = Com("S");
    TBrimComponent *result = TransToImage(Worker, source);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(Questions.isEmpty()) << "only groups ask first";
    EXPECT_EQ(result->TypeID(), "__group__");
    EXPECT_EQ(result->ID(), "S") << "interactions aiming at the component still find it";
    EXPECT_EQ(result->BoundsRect(), QRectF(100, 100, 200, 80));
    EXPECT_EQ(Worker->RootGroup()->Items().indexOf(result), 0) << "it keeps its place in the list";
    EXPECT_EQ(Worker->RootGroup()->SelItems(), QList<TBrimComponent *>{result});

    auto *group = dynamic_cast<TBrimGroup *>(result);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Items().size(), 3);
    TBrimComponent *image = group->Items()[0];
    EXPECT_EQ(image->TypeID(), "Image");
    EXPECT_EQ(image->BoundsRect(), QRectF(0, 0, 200, 80));
    ExpectPictureInTemp(image);
    // Items 1 and 2 belong to links 0 and 1. The second area's corners (100,0,200,80) become
    // position (100, 0) and size 100 by 80.
    for (int i : {1, 2}) {
        TBrimComponent *spot = group->Items()[i];
        EXPECT_EQ(spot->TypeID(), "HotSpot");
        // The first link of a component always covers all of it.
        EXPECT_EQ(spot->BoundsRect(), i == 1 ? QRectF(0, 0, 200, 80) : QRectF(100, 0, 100, 80));
        EXPECT_EQ(LinkTargets(GetComXmlText(spot)), QStringList{i == 1 ? "P2" : "P3"});
        EXPECT_FALSE(spot->HitTest());
    }
    EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty()) << Worker->CheckPageInvariants().join("; ").toStdString();
}

// Links that lead nowhere yet still give their hot spots: each link with an
// area counts, whatever its target.
TEST_F(TransToImageTest, LinksWithoutATargetStillBecomeHotSpots)
{
    // The case with three links also reaches past S: the last area (200,0,300,80) starts at its
    // right edge, and the loop expects the full 100 by 80 spot there, not a clipped one.
    const struct
    {
        QStringList Targets;
    } cases[] = {{{"", ""}}, {{"", "P3"}}, {{"", "", ""}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Targets.join(',').toStdString());
        Load(c.Targets);
        TBrimComponent *result = TransToImage(Worker, Com("S"));
        ASSERT_NE(result, nullptr);
        auto *group = dynamic_cast<TBrimGroup *>(result);
        ASSERT_NE(group, nullptr) << result->TypeID().toStdString();
        ASSERT_EQ(group->Items().size(), c.Targets.size() + 1);
        EXPECT_EQ(group->Items()[0]->TypeID(), "Image");
        for (int i = 0; i < c.Targets.size(); ++i) {
            TBrimComponent *spot = group->Items()[i + 1];
            EXPECT_EQ(spot->TypeID(), "HotSpot");
            EXPECT_EQ(spot->BoundsRect(), i == 0 ? QRectF(0, 0, 200, 80) : QRectF(i * 100, 0, 100, 80));
            // A list holding one empty string differs from an empty list, so a spot that lost its
            // link would fail here.
            EXPECT_EQ(LinkTargets(GetComXmlText(spot)), QStringList{c.Targets[i]}) << "the spot keeps its link";
        }
        EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty()) << Worker->CheckPageInvariants().join("; ").toStdString();
        // Naming the base class skips the override above, so the hooks stay until the next Load
        // sets them anew. After the last round the test framework calls TearDown once more, so the
        // base version has to bear a second call.
        WorkerTest::TearDown();
    }
}

TEST_F(TransToImageTest, TextAndColourCommandsAimedAtItAreDropped)
{
    Load({"P2"});
    TransToImage(Worker, Com("S"));
    TInteractiveEntries *entries = Com("T")->EntryList();
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->Count(), 1);
    const TInteractiveEventList &events = entries->Items[0]->Data.EventItems;
    // Set Color was the double click's one command; with it gone the target and then the event
    // have nothing left, so of T's two events only the click remains.
    ASSERT_EQ(events.Count(), 1) << "the event left without targets is gone";
    EXPECT_EQ(events[0]->EventType, "OnClick");
    const TInteractiveTarget *target = events[0]->BehaviourItems.First()->TargetItems.First();
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->CommandItems.Count(), 1);
    EXPECT_EQ(target->CommandItems[0]->CmdName, "Show");
}

TEST_F(TransToImageTest, OneLinkBecomesAnImageWithThatLinkAndUndoBringsTheComponentBack)
{
    Load({"P2"});
    const QString before = GetComXmlText(Com("S"));
    // There may be no undo page before the first step, which counts as zero.
    const int undoBefore = Worker->UndoManager()->CurrentPage() ? Worker->UndoManager()->CurrentPage()->Count() : 0;
    TBrimComponent *result = TransToImage(Worker, Com("S"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->TypeID(), "Image");
    EXPECT_EQ(result->ID(), "S");
    ExpectPictureInTemp(result);
    EXPECT_EQ(LinkTargets(GetComXmlText(result)), QStringList{"P2"});
    ASSERT_NE(Worker->UndoManager()->CurrentPage(), nullptr);
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), undoBefore + 1) << "one undo step";

    Worker->UndoManager()->Undo();
    // Undo swaps the image for the shape under the same ID, so the component is looked up again
    // instead of using result.
    TBrimComponent *back = Com("S");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TypeID(), "Shape");
    EXPECT_EQ(LinkTargets(GetComXmlText(back)), LinkTargets(before));
    EXPECT_EQ(Worker->RootGroup()->Items().size(), 3);
}

TEST_F(TransToImageTest, AGroupIsOnlyConvertedAfterYes)
{
    Load({});
    Answer = false;
    EXPECT_EQ(TransToImage(Worker, Com("G")), nullptr);
    // The refused call asks exactly once. The second call needs no reload, as the refusal left G
    // and its child as they were.
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions.first().contains("\"Group\""));
    EXPECT_EQ(Com("G")->TypeID(), "__group__");
    EXPECT_NE(Com("GC"), nullptr);
    Answer = true;
    TBrimComponent *result = TransToImage(Worker, Com("G"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Com("GC"), nullptr) << "the group's children are now only a picture";
    EXPECT_EQ(result->ID(), "G");
}

} // namespace
