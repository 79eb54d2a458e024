/*
 * Drives the pop-up text editor from opening to closing and looks at what the edit leaves behind.
 * Open gives a component its text, selects it and shows the editor; a test then types into the
 * one-line or the multi-line field and ends the edit by a key or by Close with a commit or cancel
 * result. The component's property, the count of undo steps and the close reports gathered in
 * Events tell the outcome. Other tests place the popup in the window, delete the component being
 * edited, and pass an owner and a master that are refused.
 */
#include "SelectionStandInsTest.h"

#include "talvik/TalvikError.h"

#include <QKeyEvent>

using namespace selstandins;

namespace {

class TextInputer : public SelectionFixture
{
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        Build(MtWeb);
        E = W->TextInputer();
        ASSERT_NE(E, nullptr);
        E->OnTextInputerVisibleChange = [this](QObject *, bool AVisible, int AResult) {
            Events << std::pair{AVisible, AResult};
        };
    }
    void Open(const QString &AID, const QString &AText)
    {
        // M1 holds its text under another property than the rest, and TextOf makes the same
        // choice. The text is set before the editor is shown, so that the editor loads it.
        Com(AID)->SetComponentPropValue(AID == "M1" ? "MultilineText" : "Text", AText);
        Select({AID});
        W->ShowTextInputer();
        ASSERT_TRUE(E->IsShown());
        // Drops whatever opening reported, so that a test compares the reports of its own close
        // alone.
        Events.clear();
    }
    QString TextOf(const QString &AID) const
    {
        return Com(AID)->GetComponentPropValue(AID == "M1" ? "MultilineText" : "Text").toString();
    }
    void Key(QWidget *AWidget, int AKey)
    {
        // The event goes straight to the widget, so no focus is needed, and sendEvent returns
        // after it was handled: the effect can be checked on the next line.
        QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &press);
    }
    TBrimTextInputer *E = nullptr;
    QList<std::pair<bool, int>> Events;
};

TEST_F(TextInputer, CommitWritesTheTextAsOneUndoStep)
{
    Open("T1", "Old");
    // Counted after Open, so that setting "Old" can't be mistaken for the step of the commit.
    const int steps = UndoCount();
    EXPECT_FALSE(W->UndoManager()->Enable()) << "undo is off while editing";
    E->Edit()->setText("New");
    Key(E->Edit(), Qt::Key_Return);
    EXPECT_FALSE(E->IsShown());
    EXPECT_TRUE(W->UndoManager()->Enable());
    EXPECT_EQ(TextOf("T1"), "New");
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(Events, (QList<std::pair<bool, int>>{{false, 1}}));
    W->UndoManager()->Undo();
    EXPECT_EQ(TextOf("T1"), "Old");
}

// Esc ends the edit as a click elsewhere does: what was typed is kept, as
// one undo step, in one line and in several.
TEST_F(TextInputer, EscapeKeepsTheTypedTextAsOneUndoStep)
{
    for (const char *id : {"T1", "M1"}) {
        Open(id, "Old");
        const int steps = W->UndoManager()->CurrentPage()->Header();
        // The two fields are of different classes, and the conditional needs one common type: the
        // cast of the memo lets the other pointer convert to QWidget as well.
        QWidget *inner = QString(id) == "M1" ? static_cast<QWidget *>(E->Memo()) : E->Edit();
        E->CurrentInputer()->SetText("Changed");
        Key(inner, Qt::Key_Escape);
        EXPECT_FALSE(E->IsShown()) << id;
        EXPECT_EQ(TextOf(id), "Changed") << id;
        EXPECT_EQ(W->UndoManager()->CurrentPage()->Header(), steps + 1) << id;
        EXPECT_TRUE(W->UndoManager()->Enable()) << id;
        W->UndoManager()->Undo();
        EXPECT_EQ(TextOf(id), "Old") << id;
    }
    // Closed as a cancel (the selection went away), nothing is written.
    Open("T1", "Old");
    E->CurrentInputer()->SetText("Changed");
    E->Close(TBrimTextInputer::CancelResult);
    EXPECT_EQ(TextOf("T1"), "Old");
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(TextInputer, EnterBreaksTheLineInTheMultiLineEditor)
{
    Open("T1", "one line");
    Open("M1", "a");
    ASSERT_EQ(E->CurrentInputer(), static_cast<ITextInputer *>(E->Memo()));
    // With the cursor at the end the break lands behind the "a"; at the start the text would
    // become a break followed by "a".
    E->Memo()->moveCursor(QTextCursor::End);
    Key(E->Memo(), Qt::Key_Return);
    EXPECT_TRUE(E->IsShown());
    E->Close(TBrimTextInputer::CommitResult);
    EXPECT_EQ(TextOf("M1"), "a\r\n") << "the memo's break comes back as CR LF";
}

TEST_F(TextInputer, UnchangedCommitWritesNothing)
{
    Open("T1", "Same");
    const int steps = UndoCount();
    E->Close(TBrimTextInputer::CommitResult);
    EXPECT_EQ(TextOf("T1"), "Same");
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(TextInputer, FirstMultiLineUseComparesAgainstTextWithoutBreaks)
{
    // The one-line editor is current when the multi-line component is loaded:
    // the remembered old text lost its line breaks.
    ASSERT_EQ(E->CurrentInputer(), static_cast<ITextInputer *>(E->Edit()));
    Open("M1", "a\r\nb");
    EXPECT_EQ(E->OldText(), "ab");
    const int steps = UndoCount();
    // The memo holds "a\r\nb", which differs from the remembered "ab", so the close is reported as
    // a change; the second comparison, with the component's own text, then finds nothing to write.
    E->Close(TBrimTextInputer::CommitResult);
    EXPECT_EQ(TextOf("M1"), "a\r\nb");
    EXPECT_EQ(UndoCount(), steps) << "the component's own text was equal";
    EXPECT_EQ(Events, (QList<std::pair<bool, int>>{{false, 1}})) << "but the close is still told";
    EXPECT_TRUE(W->IsDelayDisplayLinkDragBtn());

    // Loaded again while the memo is current, the breaks are kept.
    Open("M1", "a\r\nb");
    EXPECT_EQ(E->OldText(), "a\r\nb");
    E->Close(TBrimTextInputer::CommitResult);
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(TextInputer, PlacedInsideTheWindow)
{
    // The popup is 500 wide, or as wide as a narrower window. Its position is rounded (100.5 to
    // 101, 50.4 to 50) and then held inside: at 700 in a window of 820 it moves to 820 - 500 =
    // 320, and in a window of 400 just x = 0 is left.
    struct TCase
    {
        QSize Window;
        QPointF At;
        QPoint Pos;
        int Width;
    } cases[] = {
        {QSize(820, 620), QPointF(100.5f, 50.4f), QPoint(101, 50), 500},
        {QSize(820, 620), QPointF(-30, -5), QPoint(0, 0), 500},       // negative becomes 0
        {QSize(820, 620), QPointF(700, 10), QPoint(320, 10), 500},     // kept inside on the right
        {QSize(400, 620), QPointF(50, 10), QPoint(0, 10), 400},        // narrow window: full width
    };
    Select({"T1"});
    for (const TCase &c : cases) {
        Window()->resize(c.Window);
        QCoreApplication::processEvents();
        ASSERT_EQ(Window()->width(), c.Window.width());
        E->SetMaster(Com("T1"));
        E->Popup(static_cast<float>(c.At.x()), static_cast<float>(c.At.y()));
        EXPECT_EQ(E->parentWidget(), Window());
        EXPECT_EQ(E->geometry().topLeft(), c.Pos) << c.At.x() << "," << c.At.y();
        EXPECT_EQ(E->width(), c.Width);
        E->Close(TBrimTextInputer::CancelResult);
    }
    // The multi-line editor takes a third of the window's height.
    Window()->resize(820, 600);
    QCoreApplication::processEvents();
    E->SetMaster(Com("M1"));
    E->Popup(0, 0);
    EXPECT_EQ(E->height(), 200);
    E->Close(TBrimTextInputer::CancelResult);
}

TEST_F(TextInputer, FreedComponentClosesWithoutWriting)
{
    Open("T2", "keep");
    W->ActiveGroup()->DeleteSelComs(false);
    // Objects given to deleteLater go away when their deferred delete event is delivered, and no
    // event loop runs here, so the events are sent by hand before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Com("T2"), nullptr);
    EXPECT_FALSE(E->IsShown());
    EXPECT_EQ(E->Master(), nullptr);
    EXPECT_TRUE(W->UndoManager()->Enable());
}

TEST_F(TextInputer, RefusesOwnersAndMastersItCannotServe)
{
    QObject other;
    EXPECT_THROW(TBrimTextInputer bad(&other), EAssertionFailed);
    // Caught by hand, as EXPECT_THROW would check the type of the exception but not its message.
    try {
        E->SetMaster(Com("G1"));
        ADD_FAILURE() << "a group offers no text of its own here";
    } catch (const EBrimError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "This Control must be support INeedTextInputerCom interface.");
    }
    EXPECT_EQ(E->Master(), Com("G1")) << "the reference stays";
}

} // namespace
