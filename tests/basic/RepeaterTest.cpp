// The repeater on a page in the editor: the grid its cells form, reading and
// writing it, the mirroring of edits between cells, and the handles the
// selection frame shows on it (append tabs, detach toggle, gap handle).
#include "editor/SelectFrameTestFixture.h"

#include "BasicComsFixture.h"
#include "components/basic/UBrimComExtsRepeater.h"
#include "editor/UBrimGaper.h"
#include "editor/UBrimRepeaterHander.h"
#include "editor/UUndo.h"

using namespace framefixture;

namespace {

// A cell of the repeater "R" holding one shape and one label; every cell
// carries the same repeat IDs, as cells that follow the seed do.
QByteArray Cell(const char *AID, int ARow, int ACol, bool ADetached = false, const char *AText = "one",
                bool AWithPos = true)
{
    // Without a position the row and column elements are left out altogether, so the repeater has
    // to place the cell itself.
    QByteArray pos;
    if (AWithPos)
        pos = QByteArray("<row>") + QByteArray::number(ARow) + "</row><col>" + QByteArray::number(ACol) + "</col>";
    // Child IDs are the cell's ID plus S or L, as in C1S and C1L, and the tests find them by these
    // names. The control IDs differ from cell to cell while the repeat IDs are the same; the
    // latter tie counterparts together. Shape and label side by side fill the width, 60 + 40 =
    // 100.
    return QByteArray("<control controlID=\"") + AID
           + "\" controlTypeID=\"RepeaterItem\" x=\"0\" y=\"0\" w=\"100\" h=\"50\" zOrder=\"0\" repeatID=\"CELL\">" + pos
           + (ADetached ? "<isDetched>True</isDetched>" : "")
           + "<groupChildrenDescriptors>"
             "<control controlID=\"" + AID + "S\" controlTypeID=\"Shape\" x=\"0\" y=\"0\" w=\"60\" h=\"50\" "
             "zOrder=\"0\" repeatID=\"SHAPE\"/>"
             "<control controlID=\"" + AID + "L\" controlTypeID=\"Label\" x=\"60\" y=\"0\" w=\"40\" h=\"20\" "
             "zOrder=\"1\" repeatID=\"LABEL\"><text>" + AText + "</text></control>"
             "</groupChildrenDescriptors></control>";
}

// Builds a page with the single repeater R at (100,100). The default width of 220 fits two cells
// of 100 and the default gap of 20 exactly.
QByteArray RepeaterPage(const QByteArray &ACells, int AWidth = 220, int AHeight = 50, const char *ALayout = "rlTile")
{
    return QByteArray("<controls><control controlID=\"R\" controlTypeID=\"Repeater\" x=\"100\" y=\"100\" w=\"")
           + QByteArray::number(AWidth) + "\" h=\"" + QByteArray::number(AHeight) + "\" zOrder=\"0\"><layout>" + ALayout
           + "</layout><itemWidth>100</itemWidth><itemHeight>50</itemHeight><groupChildrenDescriptors>" + ACells
           + "</groupChildrenDescriptors></control></controls>";
}

// The usual starting page: C1 and C2 in one row, both attached and with equal content.
const QByteArray TwoCells = RepeaterPage(Cell("C1", 0, 0) + Cell("C2", 0, 1));

// Adds to the frame fixture a counter for the repeater's tips, lookups by ID, and a check of the
// cell grid.
class RepeaterTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The callback is set on the class, not on one repeater, and it captures this fixture.
        // TearDown has to clear it, or it would outlive the object it points to.
        TBrimRepeater::SetTipsProc([this](const QString &) {
            ++Tips;
            return true;
        });
    }
    void TearDown() override
    {
        TBrimRepeater::SetTipsProc(nullptr);
        FrameTest::TearDown();
    }
    // Searches by ID on each call, so a test that rebuilds the page or undoes a step needs no
    // pointer from before. The result is null when R is absent or not a repeater.
    TBrimRepeater *Rep() const
    {
        return dynamic_cast<TBrimRepeater *>(W->RootGroup()->GetComByID(QStringLiteral("R"), true));
    }
    // Needs R to be on the page. A component that is not found gives null, which the tests use to
    // see that a cell is gone.
    TBrimComponent *Inner(const char *AID) const { return Rep()->GetComByID(QLatin1String(AID), true); }
    // Zero while there is no undo page. The tests compare the value before and after an action, so
    // steps recorded earlier do not matter.
    int UndoCount() const
    {
        TUndoPage *page = W->UndoManager()->CurrentPage();
        return page ? page->Header() : 0;
    }
    // Every cell where the grid puts it, with the cell size.
    void ExpectGrid(const char *ACase)
    {
        TBrimRepeater *r = Rep();
        const float b = r->BorderOffset();
        // A cell's place is its index times cell size plus gap, shifted by the border offset: with
        // width 100, gap 20 and no offset, column 1 starts at 120. An empty repeater passes this
        // loop, so the number of cells needs its own check.
        for (TBrimRepeaterItem *c : r->Cells()) {
            EXPECT_EQ(c->Position(), QPointF(c->ColIndex() * (r->ItemWidth() + r->HoriGap()) + b,
                                             c->RowIndex() * (r->ItemHeight() + r->VertGap()) + b))
                << ACase;
            EXPECT_EQ(c->Size(), QSizeF(r->ItemWidth(), r->ItemHeight())) << ACase;
        }
    }
    // A click on a control of the frame, at its centre.
    void ClickOn(TControl *AControl)
    {
        // The centre goes from the control's coordinates to the scene and then to the view, so the
        // click arrives as real mouse input at the place where the control is shown.
        const QPoint p = View->mapFromScene(AControl->LocalToAbsolute(AControl->LocalRect().center()));
        QTest::mouseClick(Port(), Qt::LeftButton, {}, p);
    }
    // A repeater point as a content point.
    QPointF RepPoint(const QPointF &ALocal) const
    {
        // ViewPoint and Drag take content coordinates, so a point inside the repeater is converted
        // by way of the absolute ones.
        return W->Content()->AbsoluteToLocal(Rep()->LocalToAbsolute(ALocal));
    }

    int Tips = 0;
};

// ---------------------------------------------------------------- grid

TEST_F(RepeaterTest, ResizingGrowsAndShrinksTheGridFromTheSeed)
{
    struct Case
    {
        const char *Name;
        const char *Layout;
        float W, H;
        int Cols, Rows;
    };
    // A column that is only begun counts as a whole one. The pitch is 100 + 20 = 120, so a width
    // of 264 is 2.2 pitches and gives 3 columns, and 220 gives 2. Rows have a pitch of 50 + 20 =
    // 70, so 120 gives 2 rows and 140 also gives 2.
    const Case cases[] = {
        {"2.2 cell widths", "rlTile", 264, 50, 3, 1},
        {"two by two", "rlTile", 220, 120, 2, 2},
        {"back to one", "rlTile", 100, 50, 1, 1},
        {"one row whatever the height", "rlHori", 350, 300, 3, 1},
        {"one column whatever the width", "rlVert", 400, 140, 1, 2},
    };
    for (const Case &c : cases) {
        // The page is rebuilt for each case, so every case starts from the same two cells. The
        // repeater pointer must be fetched after this.
        Build(MtDesktop, QSize(1024, 768), RepeaterPage(Cell("C1", 0, 0) + Cell("C2", 0, 1), 220, 50, c.Layout));
        TBrimRepeater *r = Rep();
        ASSERT_NE(r, nullptr);
        r->SetSize(c.W, c.H);
        EXPECT_EQ(r->Cols(), c.Cols) << c.Name;
        EXPECT_EQ(r->Rows(), c.Rows) << c.Name;
        // The grid is always complete, so growing to two by two fills in the cells the page did
        // not have.
        EXPECT_EQ(r->Cells().size(), c.Cols * c.Rows) << c.Name;
        for (TBrimRepeaterItem *cell : r->Cells()) {
            EXPECT_LT(cell->ColIndex(), c.Cols) << c.Name;
            EXPECT_LT(cell->RowIndex(), c.Rows) << c.Name;
            // Every new cell is a copy of the seed: a shape and a label.
            EXPECT_EQ(cell->Items().size(), 2) << c.Name;
        }
        ExpectGrid(c.Name);
        // In a one-row layout the cell takes the repeater's full height, here 300 instead of 50;
        // the one-column layout does the same with the width.
        if (QByteArray(c.Layout) == "rlHori") {
            EXPECT_EQ(r->ItemHeight(), r->Height()) << "the height follows the cell height";
        }
        if (QByteArray(c.Layout) == "rlVert") {
            EXPECT_EQ(r->ItemWidth(), r->Width());
        }
    }
}

TEST_F(RepeaterTest, CellsWithoutRowAndColumnAreAllKeptInOrder)
{
    // The final false leaves out row and column, so the zeros passed for them never reach the XML.
    // The width of 340 holds three cells and two gaps: 3 * 100 + 2 * 20.
    Build(MtDesktop, QSize(1024, 768),
          RepeaterPage(Cell("C1", 0, 0, false, "a", false) + Cell("C2", 0, 0, false, "b", false)
                       + Cell("C3", 0, 0, false, "c", false), 340, 50));
    TBrimRepeater *r = Rep();
    ASSERT_EQ(r->Cells().size(), 3);
    QList<QPointF> places;
    for (TBrimRepeaterItem *c : r->Cells())
        places << c->Position();
    // The cells take columns 0, 1 and 2 in document order instead of piling up at the origin.
    EXPECT_EQ(places, (QList<QPointF>{QPointF(0, 0), QPointF(120, 0), QPointF(240, 0)}));
    EXPECT_EQ(Inner("C3L")->GetComponentPropValue("Text").toString(), "c");
}

TEST_F(RepeaterTest, AppendingARowCompletesAShortRepeaterFirst)
{
    Build(MtDesktop, QSize(1024, 768), TwoCells);
    TBrimRepeater *r = Rep();
    r->SetHeight(40); // shorter than its one row needs
    Group()->SelOneItem(r);
    // The first call only brings the height from 40 to the 50 that one row needs and adds no row.
    // The second adds one: 50 + 20 + 50 = 120, with two cells in each row.
    r->AppendRow();
    EXPECT_EQ(r->Height(), 50);
    EXPECT_EQ(r->Rows(), 1);
    r->AppendRow();
    EXPECT_EQ(r->Height(), 120);
    EXPECT_EQ(r->Rows(), 2);
    EXPECT_EQ(r->Cells().size(), 4);
}

TEST_F(RepeaterTest, ShrinkingAwayADetachedCellCanBeUndone)
{
    // C2 is detached and has its own text, so a fresh copy of the seed could not stand in for it
    // after the undo.
    Build(MtDesktop, QSize(1024, 768), RepeaterPage(Cell("C1", 0, 0) + Cell("C2", 0, 1, true, "own")));
    Group()->SelOneItem(Rep());
    const int before = UndoCount();
    // A width of 100 leaves room for one column, so C2 is removed along with the resize. Both
    // belong to one undo step; otherwise a single Undo would restore the width without the cell's
    // content.
    W->AssignComPropValue({Rep()}, "Width", 100.0f, nullptr, nullptr, true);
    ASSERT_EQ(Rep()->Cells().size(), 1);
    EXPECT_EQ(Inner("C2L"), nullptr);
    EXPECT_EQ(UndoCount(), before + 1) << "one step";
    W->UndoManager()->Undo();
    ASSERT_EQ(Rep()->Cells().size(), 2);
    ASSERT_NE(Inner("C2L"), nullptr) << "the detached cell came back";
    EXPECT_EQ(Inner("C2L")->GetComponentPropValue("Text").toString(), "own");
    // The detached state has to return as well as the text, or later edits of the seed would reach
    // this cell.
    EXPECT_TRUE(dynamic_cast<TBrimRepeaterItem *>(Inner("C2"))->IsDetached());
}

// ---------------------------------------------------------------- reading and writing

TEST_F(RepeaterTest, WritesItsPropertiesAndReadsThemBack)
{
    Build(MtDesktop, QSize(1024, 768), TwoCells);
    TBrimRepeater *r = Rep();
    r->SetSeparatorColor(0xFF123456);
    r->SetShowSeparator(true);
    r->SetSeparatorDashMode(SdDot);
    r->SetRepeatLayout(rlHori);
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    r->PropertyToXML(n);
    // Defaults stay out; the solid dash is written even so.
    EXPECT_FALSE(n.child("horiGap"));
    EXPECT_EQ(QString::fromUtf8(n.child("dashMode").text().get()), "SdSolid");
    EXPECT_EQ(QString::fromUtf8(n.child("separatorDashMode").text().get()), "SdDot");
    // Colours are written as unsigned decimal numbers, not as hex.
    EXPECT_EQ(QString::fromUtf8(n.child("separatorColor").text().get()), QString::number(0xFF123456u));
    EXPECT_EQ(QString::fromUtf8(n.child("layout").text().get()), "rlHori");
    EXPECT_EQ(QString::fromUtf8(n.child("itemWidth").text().get()), "100");
    // Cells keep their place and state under their own element names.
    pugi::xml_node cell = n.child("groupChildrenDescriptors").child("control");
    ASSERT_TRUE(cell);
    EXPECT_EQ(QString::fromUtf8(cell.attribute("controlTypeID").value()), "RepeaterItem");

    QList<TBrimComponent *> made;
    pugi::xml_document holder;
    pugi::xml_node controls = holder.append_child("controls");
    // The copy gets an ID of its own because R is still on the page it is inserted into.
    controls.append_copy(n).append_attribute("controlID") = "R2";
    Group()->CreateComItemsByXMLNode(controls, &made, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    // If nothing was created, first() must not be called on the empty list; the null then fails
    // the assertion below.
    auto *copy = made.isEmpty() ? nullptr : dynamic_cast<TBrimRepeater *>(made.first());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->SeparatorColor(), 0xFF123456u);
    EXPECT_TRUE(copy->ShowSeparator());
    EXPECT_EQ(copy->SeparatorDashMode(), SdDot);
    EXPECT_EQ(copy->RepeatLayout(), rlHori);
    // The gap was not written, so the reader falls back to the default, which has to be the same
    // 20 that the writer left out.
    EXPECT_EQ(copy->HoriGap(), 20);
    EXPECT_EQ(copy->ItemWidth(), 100);
    EXPECT_EQ(copy->Cells().size(), 2);
    EXPECT_TRUE(copy->CanCreateItems());
}

TEST_F(RepeaterTest, InsertedXmlMustHoldOnlyCellContent)
{
    struct Case
    {
        const char *Xml;
        bool Ok;
    };
    // A group is judged by what it holds, so a Label inside one passes and a Repeater inside one
    // does not. One forbidden component refuses the whole text. An empty list and broken XML give
    // false as well.
    const Case cases[] = {
        {"<controls><control controlTypeID=\"Shape\"/></controls>", true},
        {"<controls><control controlTypeID=\"__group__\"><groupChildrenDescriptors>"
         "<control controlTypeID=\"Label\"/></groupChildrenDescriptors></control></controls>",
         true},
        {"<controls><control controlTypeID=\"Shape\"/><control controlTypeID=\"Panel\"/></controls>", false},
        {"<controls><control controlTypeID=\"__group__\"><groupChildrenDescriptors>"
         "<control controlTypeID=\"Repeater\"/></groupChildrenDescriptors></control></controls>",
         false},
        {"<controls></controls>", false},
        {"<controls><control", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TBrimRepeater::ValidateInsertXML(QString::fromUtf8(c.Xml)), c.Ok) << c.Xml;
    }
}

// Components brought into the cell being edited (a fragment, a library
// component, a paste) must be what a cell may hold: otherwise nothing comes.
TEST_F(RepeaterTest, ImportingIntoTheEditedCellTakesOnlyWhatACellMayHold)
{
    Build(MtDesktop, QSize(1024, 768), TwoCells);
    Group()->SelOneItem(Rep());
    // Editing the repeater opens its first cell: the active group is C1, not R.
    W->EditGroup(Rep(), false, nullptr);
    TBrimGroup *cell = W->ActiveGroup();
    ASSERT_EQ(cell, Inner("C1"));
    // The second case pairs an allowed Shape with a ScrollView and still adds nothing: the import
    // takes everything or nothing.
    const struct
    {
        const char *Xml;
        int Added;
    } cases[] = {
        {"<controls><control controlID=\"P1\" controlTypeID=\"Panel\" x=\"5\" y=\"5\" w=\"20\" h=\"20\" "
         "zOrder=\"0\"><groupChildrenDescriptors/></control></controls>",
         0},
        {"<controls><control controlID=\"S1\" controlTypeID=\"Shape\" x=\"5\" y=\"5\" w=\"20\" h=\"20\" "
         "zOrder=\"0\"/><control controlID=\"V1\" controlTypeID=\"ScrollView\" x=\"5\" y=\"5\" w=\"20\" "
         "h=\"20\" zOrder=\"1\"><groupChildrenDescriptors/></control></controls>",
         0},
        {"<controls><control controlID=\"S2\" controlTypeID=\"Shape\" x=\"5\" y=\"5\" w=\"20\" h=\"20\" "
         "zOrder=\"0\"/></controls>",
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Xml);
        // The cases share one cell, so the count is taken afresh in each round.
        const qsizetype before = cell->Items().size();
        QList<TBrimComponent *> list;
        cell->ImportCom(QString::fromUtf8(c.Xml), &list, QPointF(5, 5));
        EXPECT_EQ(list.size(), c.Added);
        EXPECT_EQ(cell->Items().size(), before + c.Added);
    }
}

// ---------------------------------------------------------------- synchronisation

TEST_F(RepeaterTest, EditsInTheEditingCellReachAttachedCellsOnly)
{
    Build(MtDesktop, QSize(1024, 768),
          RepeaterPage(Cell("C1", 0, 0) + Cell("C2", 0, 1) + Cell("C3", 1, 0, true, "own"), 220, 120));
    Group()->SelOneItem(Rep());
    W->EditGroup(Rep(), false, nullptr);
    // The tip appears once, on entering the edit, and the steps checked before it do not repeat
    // it.
    EXPECT_EQ(Tips, 1);
    EXPECT_TRUE(W->IsEditingRepeater());
    ASSERT_EQ(Rep()->EditingItem(), Inner("C1"));

    // A colour follows in every attached cell.
    W->AssignComPropValue({Inner("C1S")}, "Color", QVariant::fromValue<quint32>(0xFFFF0000u), nullptr, nullptr,
                          false);
    // C2S is the counterpart of C1S through the shared repeat ID SHAPE. C3S has the same ID, but
    // its cell is detached and is passed over.
    EXPECT_EQ(Inner("C2S")->GetColor(), 0xFFFF0000u);
    EXPECT_NE(Inner("C3S")->GetColor(), 0xFFFF0000u) << "a detached cell keeps its own";

    // A text is the cell's own unless the change is forced.
    W->AssignComPropValue({Inner("C1L")}, "Text", QStringLiteral("new"), nullptr, nullptr, false);
    EXPECT_EQ(Inner("C1L")->GetComponentPropValue("Text").toString(), "new");
    EXPECT_EQ(Inner("C2L")->GetComponentPropValue("Text").toString(), "one");
    // The same text is sent again as a message whose last argument is true. This forces it into
    // attached cells, while the detached C3 still keeps its own.
    Inner("C1L")->DispatchEvent(new TBrimComPropertyChangeMessage("Text", QStringLiteral("new"), nullptr, true));
    EXPECT_EQ(Inner("C2L")->GetComponentPropValue("Text").toString(), "new");
    EXPECT_EQ(Inner("C3L")->GetComponentPropValue("Text").toString(), "own");

    // A move follows too, and a later change in the mirrored cell is
    // mirrored back once that cell is edited.
    Inner("C1S")->SetPosition(QPointF(5, 7));
    // The bounds message follows the move, and the counterparts are compared only after it has
    // been handled.
    Inner("C1S")->DispatchEvent(new TBrimComBoundsChangeMessage());
    EXPECT_EQ(Inner("C2S")->Position(), Inner("C1S")->Position());
    EXPECT_NE(Inner("C3S")->Position(), Inner("C1S")->Position());

    W->EndEditAllGroup();
    EXPECT_FALSE(W->IsEditingRepeater());
    // Leaving the edit has to clear the edited cell and leave undo recording switched on, or later
    // changes could not be undone.
    EXPECT_EQ(Rep()->EditingItem(), nullptr);
    EXPECT_TRUE(W->UndoManager()->Enable());
}

TEST_F(RepeaterTest, DetachingNeedsAnotherAttachedCellAndAttachingRestoresTheSeed)
{
    Build(MtDesktop, QSize(1024, 768), RepeaterPage(Cell("C1", 0, 0) + Cell("C2", 0, 1, false, "two")));
    auto *c1 = dynamic_cast<TBrimRepeaterItem *>(Inner("C1"));
    auto *c2 = dynamic_cast<TBrimRepeaterItem *>(Inner("C2"));
    // This is allowed because C1 is still attached.
    c2->SetIsDetached(true);
    EXPECT_TRUE(c2->IsDetached());
    // Now C1 is the last attached cell, so the request has no effect and raises no error. One
    // attached cell must remain, since attaching takes its content from there.
    c1->SetIsDetached(true);
    EXPECT_FALSE(c1->IsDetached()) << "the only attached cell stays attached";
    // Attaching discards the cell's own content: its label said "two" and now shows the seed's
    // "one".
    c2->SetIsDetached(false);
    EXPECT_FALSE(c2->IsDetached());
    ASSERT_EQ(c2->Items().size(), 2);
    EXPECT_EQ(c2->Items()[1]->GetComponentPropValue("Text").toString(), "one") << "the seed's content";
    // The new items carry the seed's repeat IDs, without which later edits would not find them.
    EXPECT_EQ(c2->Items()[1]->RepeatID(), "LABEL");
}

TEST_F(RepeaterTest, GroupingAndUngroupingInTheEditingCellAreRepeatedInTheOtherCells)
{
    Build(MtDesktop, QSize(1024, 768),
          RepeaterPage(Cell("C1", 0, 0) + Cell("C2", 0, 1) + Cell("C3", 1, 0, true, "own"), 220, 120));
    Group()->SelOneItem(Rep());
    W->EditGroup(Rep(), false, nullptr);
    auto *c1 = dynamic_cast<TBrimRepeaterItem *>(Inner("C1"));
    auto *c2 = dynamic_cast<TBrimRepeaterItem *>(Inner("C2"));
    auto *c3 = dynamic_cast<TBrimRepeaterItem *>(Inner("C3"));
    ASSERT_EQ(Group(), c1) << "the first cell is edited";

    // Taken before grouping, because positions inside a group are relative to it. The union of
    // (0,0,60,50) and (60,0,40,20) is (0,0,100,50).
    const QRectF shape = Inner("C2S")->BoundsRect();
    const QRectF label = Inner("C2L")->BoundsRect();
    const QRectF both = shape.united(label);
    Select({"C1S", "C1L"});
    TBrimGroup *made = W->Group(true, QString());
    ASSERT_NE(made, nullptr);
    ASSERT_FALSE(made->RepeatID().isEmpty());

    // The attached cell holds the same structure, tied by the same IDs.
    EXPECT_FALSE(c2->IsDetached()) << "the cell still follows the seed";
    ASSERT_EQ(c2->Items().size(), 1);
    auto *mirrored = dynamic_cast<TBrimGroup *>(c2->Items().first());
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->TypeID(), "__group__");
    EXPECT_EQ(mirrored->RepeatID(), made->RepeatID());
    EXPECT_FALSE(mirrored->HitTest());
    ASSERT_EQ(mirrored->Items().size(), 2);
    // The group holds the very same objects as before, in the same order, not copies of them.
    EXPECT_EQ(mirrored->Items()[0], Inner("C2S"));
    EXPECT_EQ(mirrored->Items()[1], Inner("C2L"));
    EXPECT_EQ(mirrored->BoundsRect(), both) << "the group wraps its members where they were";
    EXPECT_EQ(mirrored->Size(), made->Size());
    // The label's position now counts from the group's corner: (60,0) - (0,0) = (60,0).
    EXPECT_EQ(Inner("C2L")->Position(), label.topLeft() - both.topLeft());
    // The detached cell keeps its own content as it was.
    EXPECT_EQ(c3->Items().size(), 2);

    // Later edits still reach the grouped counterparts.
    W->AssignComPropValue({Inner("C1S")}, "Color", QVariant::fromValue<quint32>(0xFF00FF00u), nullptr, nullptr,
                          false);
    // C2S now sits one level deeper, so finding a counterpart has to look inside groups too.
    EXPECT_EQ(Inner("C2S")->GetColor(), 0xFF00FF00u);

    // The ID is read while the group still exists; the pointer is not used again after the
    // ungrouping.
    Select({made->ID().toUtf8().constData()});
    W->UnGroup(true);
    EXPECT_FALSE(c2->IsDetached());
    ASSERT_EQ(c2->Items().size(), 2) << "the counterpart was ungrouped too";
    EXPECT_EQ(c2->Items()[0], Inner("C2S"));
    EXPECT_EQ(c2->Items()[1], Inner("C2L"));
    // The members return to the cell itself and not to the page or another parent.
    EXPECT_EQ(Inner("C2S")->ParentGroup(), c2);
    EXPECT_EQ(Inner("C2S")->BoundsRect(), shape) << "back in place";
    EXPECT_EQ(Inner("C2L")->BoundsRect(), label);
    EXPECT_FALSE(Inner("C2L")->HitTest()) << "a cell's content is not picked outside editing";
    EXPECT_EQ(c3->Items().size(), 2);
    W->EndEditAllGroup();
    EXPECT_TRUE(W->CheckPageInvariants().isEmpty()) << W->CheckPageInvariants().join("; ").toStdString();
}

// ---------------------------------------------------------------- handles on the canvas

TEST_F(RepeaterTest, TabsAppendRowsAndTheToggleSeparatesAndRestoresACell)
{
    Build(MtDesktop, QSize(1024, 768), TwoCells);
    Select({"R"});
    THander *h = F->Hander();
    ASSERT_TRUE(h->Visible());
    EXPECT_TRUE(h->VertBtn()->Visible());
    EXPECT_TRUE(h->HorBtn()->Visible());
    EXPECT_FALSE(h->DetachedButton()->Visible()) << "no cell pressed yet";

    const int before = UndoCount();
    ClickOn(h->VertBtn());
    // The row tab completes the whole row, taking the cells from 2 to 4, and counts as one undo
    // step.
    EXPECT_EQ(Rep()->Rows(), 2);
    EXPECT_EQ(Rep()->Cells().size(), 4);
    EXPECT_EQ(UndoCount(), before + 1);

    // A press on the second cell offers its toggle there.
    const QPointF onCell = RepPoint(QPointF(160, 25));
    QTest::mousePress(Port(), Qt::LeftButton, {}, ViewPoint(onCell));
    EXPECT_FALSE(h->VertBtn()->Visible()) << "hidden while pressed";
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, ViewPoint(onCell));
    ASSERT_TRUE(h->DetachedButton()->Visible());
    auto *cell = dynamic_cast<TBrimRepeaterItem *>(Inner("C2"));
    EXPECT_EQ(h->DetachedButton()->Com(), cell);
    EXPECT_EQ(h->DetachedButton()->Hint(), "Separate");

    // The same button works both ways, and its hint names what the next click will do.
    ClickOn(h->DetachedButton());
    EXPECT_TRUE(cell->IsDetached());
    EXPECT_EQ(h->DetachedButton()->Hint(), "Restore");
    ClickOn(h->DetachedButton());
    EXPECT_FALSE(cell->IsDetached());
    EXPECT_EQ(h->DetachedButton()->Hint(), "Separate");

    // Only tabs for the layout's direction.
    Rep()->SetRepeatLayout(rlHori);
    // The layout was changed in code and not through the frame, so the buttons are refreshed
    // explicitly before they are checked.
    h->UpdateButtons();
    EXPECT_FALSE(h->VertBtn()->Visible());
    EXPECT_TRUE(h->HorBtn()->Visible());
}

TEST_F(RepeaterTest, DraggingTheGapHandleChangesTheGapInOneStep)
{
    Build(MtDesktop, QSize(1024, 768), TwoCells);
    Select({"R"});
    const int before = UndoCount();
    // The pointer at the right edge of the column gap places the handle.
    const QPointF edge = RepPoint(QPointF(120, 25));
    QTest::mouseMove(Port(), ViewPoint(edge));
    // The drag below depends on this mode, so the test stops here if the handle did not appear.
    ASSERT_EQ(F->Gaper()->Mode(), gmHori);
    EXPECT_EQ(F->Gaper()->DownPos(), dpRight);
    // The end point counts from the start of the drag: 20 + 15 = 35, not 20 + 8 + 15. The cells
    // keep their size, so the width becomes 100 + 35 + 100 = 235.
    Drag({edge, edge + QPointF(8, 0), edge + QPointF(15, 0)});
    EXPECT_EQ(Rep()->HoriGap(), 35);
    EXPECT_EQ(Rep()->ColumnGap()->Value(), 35);
    EXPECT_EQ(Rep()->Width(), 235);
    ExpectGrid("after the drag");
    // The moves in between must not add undo steps of their own, or the single Undo below would
    // not bring back 20.
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_FALSE(F->Gaper()->Visible());
    W->UndoManager()->Undo();
    EXPECT_EQ(Rep()->HoriGap(), 20);
}

TEST_F(RepeaterTest, ALeftGapHandleResizesTheCellsButNotBelowTheMinimum)
{
    Build(MtDesktop, QSize(1024, 768), TwoCells);
    Select({"R"});
    // Taking 95 from a cell width of 100 would leave 5, so the width stops at the minimum of 10.
    Rep()->ResetLayout(SmHori, -95, dpLeft);
    EXPECT_EQ(Rep()->ItemWidth(), 10);
    ExpectGrid("minimum");
    // The top handle adds the number to the cell height, 50 + 30 = 80. With the bottom handle the
    // gap ends at the number passed in, 5.
    Rep()->ResetLayout(SmVert, 30, dpTop);
    EXPECT_EQ(Rep()->ItemHeight(), 80);
    Rep()->ResetLayout(SmVert, 5, dpBottom);
    EXPECT_EQ(Rep()->VertGap(), 5);
}

} // namespace

// ---------------------------------------------------------------- painting

class RepeaterPaintTest : public basicfixture::BasicComsTest
{
};

namespace {

TEST_F(RepeaterPaintTest, SeededRepeaterPaintsItsCells)
{
    auto *r = Create<TBrimRepeater>("Repeater", QPointF(10, 10));
    ASSERT_NE(r, nullptr);
    r->CreateSeed("<controls><control controlID=\"G\" controlTypeID=\"__group__\" x=\"0\" y=\"0\" w=\"80\" h=\"40\">"
                  "<groupChildrenDescriptors><control controlID=\"S\" controlTypeID=\"Shape\" x=\"0\" y=\"0\" "
                  "w=\"80\" h=\"40\"/></groupChildrenDescriptors></control></controls>",
                  40, 80);
    ASSERT_EQ(r->Cells().size(), 1);
    // The seed XML has no repeat ID, so the cell must be given one, or copies of it could not be
    // matched with each other.
    EXPECT_FALSE(r->Cells().first()->RepeatID().isEmpty());
    r->SetSize(80, 40);
    r->LayoutCells();
    // The repeater covers 80 * 40 = 3200 pixels. The low limit shows that the cells are painted
    // without depending on exact colours or edges.
    EXPECT_GT(PixelsDrawnBy(r), 200);
    // A seed without a cell at its top is refused.
    auto *bad = Create<TBrimRepeater>("Repeater", QPointF(200, 10));
    // The failure is an exception, so a repeater is not left silently without any cell.
    EXPECT_THROW(bad->CreateSeed("<controls></controls>", 10, 10), EBrimError);
}

} // namespace
