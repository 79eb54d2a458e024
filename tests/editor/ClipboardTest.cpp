// Copying and pasting components through the system clipboard: the sheet
// text, the offsets of repeated pastes, pastes from another project, and the
// sheets that are refused.
#include "PageWorkerFixture.h"

#include "editor/UBrimCopyHelper.h"
#include "editor/UBrimEditorPrompts.h"
#include "editor/UComSheetPacker.h"
#include "editor/UUndo.h"
#include "pcommon/language/UMessageID.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>

using namespace workerfixture;

namespace {

// The root group holds two items, A and the group G, with C nested in G. A stands at 10, 10, and
// the expected paste positions below count from there.
const QByteArray Page1 = R"(<controls>
  <control controlID="A" controlTypeID="Shape" x="10" y="10" w="50" h="40"/>
  <control controlID="G" controlTypeID="__group__" x="300" y="200" w="100" h="100">
    <groupChildrenDescriptors>
      <control controlID="C" controlTypeID="Shape" x="0" y="0" w="40" h="40"/>
    </groupChildrenDescriptors>
  </control>
</controls>)";

// Its role is to be another page to change to, which resets the paste counter.
const QByteArray Page2 = R"(<controls>
  <control controlID="Z" controlTypeID="Shape" x="500" y="500" w="20" h="20"/>
</controls>)";

// Builds the sheet text by hand, with the same header attributes a real copy writes. The root name
// is used twice, for the opening and the closing tag. "P1" as page ID names the open page, while
// "P9" stands for a page this fixture does not have. The three-argument arg fills the places in
// one pass, so a percent sign within the controls is left alone.
QString Sheet(const QString &APageID, const QString &AControls)
{
    return QStringLiteral("<%1 version=\"5.3\" minAllowVersion=\"5.3\" platform=\"MtDesktop\" pageID=\"%2\" "
                          "projectID=\"X\">\r\n%3</%1>")
        .arg(TComSheetPacker::CopySheetRoot, APageID, AControls);
}

class ClipboardTest : public WorkerTest
{
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        MakeWorker(MtDesktop, QSize(1024, 768));
        P1 = MakePage("P1", QSize(1024, 768), Page1);
        P2 = MakePage("P2", QSize(1024, 768), Page2);
        ASSERT_TRUE(Worker->LoadPage(P1, false, false));
        // Alerts are collected for the tests and questions are answered with yes, so no prompt
        // waits for a user.
        SetEditorPromptProcs([this](const QString &AText) { Alerts << AText; }, [](const QString &) { return true; });
        // The clipboard is shared beyond this test, so what an earlier one left there is removed.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The alert handler holds a pointer to this fixture and must be gone before the fixture
        // is.
        SetEditorPromptProcs(nullptr, nullptr);
        WorkerTest::TearDown();
    }
    // Looks the component up afresh on each call, which lets a test see it vanish after a cut and
    // come back after an undo.
    TBrimComponent *Com(const char *AID) { return Worker->RootGroup()->GetComByID(QLatin1String(AID), true); }
    void SelectOnly(const char *AID) { Worker->RootGroup()->SelOneItem(Com(AID)); }
    // Returns the components that were pasted; an empty list means that the paste was refused.
    QList<TBrimComponent *> Paste()
    {
        QList<TBrimComponent *> list;
        Worker->PasteComFromClipboard(&list, true, QPointF(0, 0), false);
        return list;
    }
    // Unless exactly one component was pasted this gives -1, -1, so a wrong count shows up as a
    // failed comparison and first is not called on an empty list.
    static QPointF Pos(const QList<TBrimComponent *> &AList)
    {
        return AList.size() == 1 ? AList.first()->Position() : QPointF(-1, -1);
    }

    TBrimPage *P1 = nullptr;
    TBrimPage *P2 = nullptr;
    QStringList Alerts;
};

TEST_F(ClipboardTest, CopyPutsTheSheetOnTheSystemClipboard)
{
    Worker->RootGroup()->SelNone(false);
    EXPECT_FALSE(Worker->CopyComToClipboard()) << "nothing selected, nothing copied";
    SelectOnly("A");
    ASSERT_TRUE(Worker->CopyComToClipboard());
    const QString text = QGuiApplication::clipboard()->text();
    // Compared up to the page ID, as the rest of the header depends on the project.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<brimuplake_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801 "
                                               "version=\"5.3\" minAllowVersion=\"5.3\" platform=\"MtDesktop\" "
                                               "pageID=\"P1\"")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n<control")));
    EXPECT_EQ(Worker->CurrentSourceStyleCom(), Com("A")) << "the copied component is the format painter's source";
    EXPECT_EQ(TCopyHelper::Instance().Paste_SourceSelComsRect(), QRectF(10, 10, 50, 40));
    EXPECT_EQ(TCopyHelper::SourceComBounds(), QRectF(10, 10, 50, 40));
}

TEST_F(ClipboardTest, RepeatedPastesOnThePageAreOffsetAndAPageChangeResetsTheCount)
{
    SelectOnly("A");
    ASSERT_TRUE(Worker->CopyComToClipboard());
    QStringList ids{"A"};
    // The n-th paste lies 6 times n from the source on both axes: 16, 22 and 28 for a source at
    // 10.
    for (int step : {6, 12, 18}) {
        const QList<TBrimComponent *> pasted = Paste();
        ASSERT_EQ(pasted.size(), 1);
        EXPECT_EQ(pasted.first()->Position(), QPointF(10 + step, 10 + step)) << step;
        EXPECT_FALSE(ids.contains(pasted.first()->ID())) << "each copy gets a new ID";
        ids << pasted.first()->ID();
        EXPECT_EQ(Worker->RootGroup()->SelItems(), pasted) << "the copy is selected alone";
    }
    // A and G were there before, and three copies have joined them.
    EXPECT_EQ(Worker->RootGroup()->Items().size(), 5);
    EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty()) << Worker->CheckPageInvariants().join("; ").toStdString();
    // Loading another page sets the counter back to zero, so the steps of 6 do not carry over from
    // P1.
    ASSERT_TRUE(Worker->LoadPage(P2, false, false));
    EXPECT_EQ(TCopyHelper::Instance().PasteCount(), 0);
    EXPECT_FALSE(TCopyHelper::Instance().IsPasteIncreaseInOtherPage());
}

TEST_F(ClipboardTest, CutCopiesThenDeletesAsOneUndoStep)
{
    SelectOnly("A");
    ASSERT_TRUE(Worker->CutComToClipboard());
    EXPECT_EQ(Com("A"), nullptr);
    EXPECT_TRUE(TCopyHelper::IsCopySheet(QGuiApplication::clipboard()->text()));
    // A single undo has to bring A back, although the cut did two things.
    Worker->UndoManager()->Undo();
    EXPECT_NE(Com("A"), nullptr);
    // The undo does not touch the clipboard, so the sheet can still be pasted. The cut itself does
    // not count as a paste: the first one lands one step of 6 from 10, 10.
    const QList<TBrimComponent *> pasted = Paste();
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted.first()->Position(), QPointF(16, 16));
}

TEST_F(ClipboardTest, ASheetOfAnotherProjectPastesFromTheClipboardText)
{
    // A second project in its own worker, as another running instance.
    // The page outlives its worker.
    TBrimPage otherPage(nullptr, QStringLiteral("Q1"));
    TBrimPageRenderHost otherHost(QSizeF(1200, 800));
    // Given to otherHost and not deleted here. Locals are destroyed in reverse order, so otherHost
    // goes before otherPage.
    auto *other = new TBrimPageWorker(&otherHost, QSizeF(1200, 800), Params(MtDesktop, QSize(1024, 768)));
    otherPage.PageDocument()->SetBrimPlatform(MtDesktop);
    otherPage.PageDocument()->SetPageSize(QSize(1024, 768));
    FillControls(otherPage, R"(<controls><control controlID="R" controlTypeID="Shape" x="40" y="30" w="20" h="20"/></controls>)");
    ASSERT_TRUE(other->LoadPage(&otherPage, false, false));
    other->RootGroup()->SelOneItem(other->RootGroup()->GetComByID("R", false));
    ASSERT_TRUE(other->CopyComToClipboard());
    const QString text = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(text.contains(QLatin1String("pageID=\"Q1\"")));
    // Only the text travels.
    TCopyHelper::Instance().ResetCounter();
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(text);

    // The place is visible here: kept at first, then offset step by step.
    EXPECT_EQ(Pos(Paste()), QPointF(40, 30));
    EXPECT_EQ(Pos(Paste()), QPointF(46, 36));
    EXPECT_EQ(Pos(Paste()), QPointF(52, 42));
    EXPECT_EQ(other->RootGroup()->Items().size(), 1) << "the source is untouched";
}

TEST_F(ClipboardTest, PastedInteractionsAimAtTheNewCopies)
{
    // S1 carries an interaction that targets S2. Both are in the sheet, so the reference has to
    // follow S2 to its new ID.
    const QString controls = QStringLiteral(
        R"(<control controlID="S1" controlTypeID="Shape" x="100" y="100" w="30" h="30"><interactiveData><entry><events><event eventType="OnClick"><behaviour><target targetID="S2"/></behaviour></event></events></entry></interactiveData></control>)"
        R"(<control controlID="S2" controlTypeID="Shape" x="200" y="100" w="30" h="30"/>)");
    QGuiApplication::clipboard()->setText(Sheet("P9", controls));
    const QList<TBrimComponent *> pasted = Paste();
    ASSERT_EQ(pasted.size(), 2);
    // The pasted list keeps the order of the sheet: the copy of S1 first, then that of S2. The ID
    // must be new even though this page has no S2 to clash with.
    const QString newTarget = pasted[1]->ID();
    EXPECT_NE(newTarget, "S2");
    EXPECT_TRUE(GetComXmlText(pasted[0]).contains(QStringLiteral("targetID=\"%1\"").arg(newTarget)))
        << GetComXmlText(pasted[0]).toStdString();
}

TEST_F(ClipboardTest, MastersAreRefusedInsideAGroupButPastedOnThePage)
{
    const QString master = QStringLiteral(R"(<control controlID="M" controlTypeID="Master" x="20" y="20" w="40" h="40"/>)");
    QGuiApplication::clipboard()->setText(Sheet("P9", master));
    auto *group = dynamic_cast<TBrimGroup *>(Com("G"));
    // Editing G makes it the active group, and that is where the next paste would go.
    Worker->EditGroup(group, false, nullptr);
    ASSERT_EQ(Worker->ActiveGroup(), group);
    EXPECT_TRUE(Paste().isEmpty());
    // G still holds C alone.
    EXPECT_EQ(group->Items().size(), 1);
    EXPECT_EQ(Alerts, QStringList{MessageStrs[msgMainPasteMasterAlert]});
    // A refused paste ends early and must not leave the group with its notifications stopped.
    EXPECT_FALSE(group->IsStopZOrdeChangedNotify());
    Worker->EndEditGroup(group, false, nullptr);
    // The same sheet is still on the clipboard, so the active group is what made the difference.
    EXPECT_EQ(Paste().size(), 1) << "the page itself takes masters";
}

// Name becomes part of the test's name, so it must be unique and made of letters and digits.
struct TRefusedSheet
{
    const char *Name;
    QString Text;
};

class RefusedSheetTest : public ClipboardTest, public ::testing::WithParamInterface<TRefusedSheet>
{
};

TEST_P(RefusedSheetTest, PastesNothingAndChangesNothing)
{
    QGuiApplication::clipboard()->setText(GetParam().Text);
    // The XML of the whole root group is compared, which also reveals a change to an existing
    // component.
    const QString before = GetComXmlText(Worker->RootGroup());
    EXPECT_TRUE(Paste().isEmpty());
    EXPECT_EQ(GetComXmlText(Worker->RootGroup()), before);
    // These sheets are refused without a message, unlike a master inside a group.
    EXPECT_TRUE(Alerts.isEmpty());
}

// A valid control on its own, which the cases below spoil in one place at a time.
const QString OneShape = QStringLiteral(R"(<control controlID="K" controlTypeID="Shape" x="1" y="1" w="9" h="9"/>)");

// The library case has sound XML and a good control but the wrong root. The damaged one loses the
// last five characters, which breaks its closing tag. The last two go through a QString copy
// because replace changes the string it is called on; 1.5e is no number, and a width of 0 leaves
// the bounds empty.
INSTANTIATE_TEST_SUITE_P(
    Sheets, RefusedSheetTest,
    ::testing::Values(
        TRefusedSheet{"PlainText", QStringLiteral("hello")},
        TRefusedSheet{"LibraryItem",
                      QStringLiteral("<ComponentLib version=\"5.3\" minAllowVersion=\"5.3\" platform=\"MtDesktop\">") +
                          OneShape + QStringLiteral("</ComponentLib>")},
        TRefusedSheet{"NoComponents", Sheet("P1", QString())},
        TRefusedSheet{"DamagedXml", Sheet("P1", OneShape).chopped(5)},
        TRefusedSheet{"BoundNotANumber", Sheet("P1", QString(OneShape).replace("x=\"1\"", "x=\"1.5e\""))},
        TRefusedSheet{"EmptyBounds", Sheet("P1", QString(OneShape).replace("w=\"9\"", "w=\"0\""))}),
    [](const ::testing::TestParamInfo<TRefusedSheet> &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(ClipboardTest, AGroupThatDeniesNewChildrenTakesNoPaste)
{
    QGuiApplication::clipboard()->setText(Sheet("P1", OneShape));
    Worker->RootGroup()->SetEditMode(emCreateDeleteChildDeny);
    // Runs when the test body ends, even after an early exit, so TearDown finds the group in its
    // normal mode.
    const auto restore = qScopeGuard([this] { Worker->RootGroup()->SetEditMode(emNormal); });
    EXPECT_TRUE(Paste().isEmpty());
    Worker->RootGroup()->SetIsForceCreateChild(true);
    EXPECT_EQ(Paste().size(), 1) << "unless it forces child creation";
    Worker->RootGroup()->SetIsForceCreateChild(false);
}

// ---------------------------------------------------------------- placement

// Where a sheet lands; the page's visible and available areas come from the
// worker (its shell makes them larger than the page).
enum class TPlaceAt { Given, AvailableBottomRight, VisibleTopLeft };

struct TPlaceCase
{
    const char *Name;
    QRect Source; // the one control of the sheet
    bool IgnorePosition;
    // Added to the sheet's own position when IgnorePosition is false, so 100, 50 with 6, 6 gives
    // 106, 56. When it is true this is the target point itself, and the sheet's position does not
    // count.
    QPoint Offset;
    TPlaceAt At;
    QPoint Expected; // for TPlaceAt::Given
};

class PlacementTest : public ClipboardTest, public ::testing::WithParamInterface<TPlaceCase>
{
};

TEST_P(PlacementTest, SheetLandsInsideTheAvailableArea)
{
    const TPlaceCase &c = GetParam();
    const QString sheet = Sheet("P9", QStringLiteral(R"(<control controlID="K" controlTypeID="Shape" x="%1" y="%2" w="%3" h="%4"/>)")
                                          .arg(c.Source.x())
                                          .arg(c.Source.y())
                                          .arg(c.Source.width())
                                          .arg(c.Source.height()));
    const QRectF area = Worker->GetComsAvailablePositionArea();
    const QRectF visible = Worker->GetActualVisualWorkContentRect();
    // The fixed expectations rely on this: a point within the page is also in view, so nothing
    // moves the sheet away from it.
    ASSERT_TRUE(visible.contains(QRectF(0, 0, 1024, 768)));
    QPoint expected = c.Expected;
    // The expected point is a top-left corner, so the control's size is taken off the area's
    // bottom right and the control still fits inside as a whole.
    if (c.At == TPlaceAt::AvailableBottomRight)
        expected = (area.bottomRight() - QPointF(c.Source.width(), c.Source.height())).toPoint();
    else if (c.At == TPlaceAt::VisibleTopLeft)
        expected = visible.topLeft().toPoint();
    // Works on the text alone: it returns a sheet with new positions and pastes nothing, so the
    // result is read back with ReadSheet to learn its bounds.
    const QString placed = TCopyHelper::DoAdjustComsXMLDataToWorkSpace(sheet, Worker, c.IgnorePosition, c.Offset, true);
    TCopySheetInfo info;
    ASSERT_TRUE(TCopyHelper::ReadSheet(placed, info));
    EXPECT_EQ(info.Bounds.topLeft().toPoint(), expected);
    // Placing may move the controls but must not resize them.
    EXPECT_EQ(info.Bounds.size().toSize(), c.Source.size());
}

// The last two cases differ in how they are brought back. A target point too far out is pulled to
// the nearest place inside the available area, here its bottom right corner. A sheet whose own
// position is out of sight goes to the top left of the visible area.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(
        TPlaceCase{"KeptWhereItFits", QRect(100, 50, 40, 40), false, QPoint(0, 0), TPlaceAt::Given, QPoint(100, 50)},
        TPlaceCase{"OffsetAdded", QRect(100, 50, 40, 40), false, QPoint(6, 6), TPlaceAt::Given, QPoint(106, 56)},
        TPlaceCase{"AtTheGivenPoint", QRect(100, 50, 40, 40), true, QPoint(300, 20), TPlaceAt::Given, QPoint(300, 20)},
        TPlaceCase{"PointBeyondTheAreaKeptInside", QRect(0, 0, 40, 40), true, QPoint(5000, 5000),
                   TPlaceAt::AvailableBottomRight, QPoint()},
        TPlaceCase{"OffPageComesIntoView", QRect(3000, 2500, 40, 40), false, QPoint(0, 0), TPlaceAt::VisibleTopLeft,
                   QPoint()}),
    [](const ::testing::TestParamInfo<TPlaceCase> &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(ClipboardTest, LibrarySheetsHaveTheirOwnRoot)
{
    SelectOnly("A");
    const QString item = TComSheetPacker::PackLibraryData(Worker, Worker->RootGroup()->SelItems());
    EXPECT_TRUE(item.startsWith(QStringLiteral("<ComponentLib version=\"5.3\" minAllowVersion=\"5.3\" "
                                               "platform=\"MtDesktop\" pageID=\"P1\" projectID=")));
    EXPECT_TRUE(item.endsWith(QStringLiteral("</ComponentLib>")));
    // Takes a single component instead of a list. Its header has no page or project ID, and the
    // control follows the root tag without the line break that a copied sheet has.
    const QString image = TComSheetPacker::PackImageLibraryData(Worker, Com("A"));
    EXPECT_TRUE(image.startsWith(QStringLiteral("<ComponentLib version=\"5.3\" minAllowVersion=\"5.3\" "
                                                "platform=\"MtDesktop\"><control")))
        << image.toStdString();
    // With no components the result is an empty text, not a sheet with an empty root.
    EXPECT_TRUE(TComSheetPacker::PackCopyData(Worker, {}).isEmpty());
}

} // namespace
