// Typing into text components in the preview.
#include "PreviewFixture.h"
#include "support/UserInput.h"

#include "components/basic/UBrimComExtsLabels.h"
#include "components/core/UBrimComStates.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include "vx/VxWait.h"

using namespace previewfixture;

namespace {

// Drives the in-place text editor of the preview: a press on a text component opens an editor over
// it, and a press elsewhere writes the text back and hides the editor. The fixture builds a page
// with one component for each kind of case and starts the preview on it. The tests send presses
// through the static ExecMouseDown and then read the state from the single manager instance. They
// also cover the ways editing ends without a click: leaving a hover-state input, a page jump, and
// the component being destroyed.
class TextInputManagerTest : public PreviewTest
{
protected:
    // The base SetUp comes first because it provides the pages and the worker. The page is filled
    // before it is loaded, and Notes can only be changed once the components exist.
    void SetUp() override
    {
        PreviewTest::SetUp();
        // Name has text, Age takes numbers, Go has a link over its full area, Notes has several
        // lines, and Plain is a label that serves as the place to click away to. None overlap, so
        // a click meets one component only.
        FillPage(P1, {QStringLiteral("<control controlID=\"Name\" controlTypeID=\"TextInput\" x=\"20\" y=\"20\" w=\"200\" "
                                     "h=\"30\" zOrder=\"0\"><text>Anna</text></control>"),
                      QStringLiteral("<control controlID=\"Age\" controlTypeID=\"TextInput\" x=\"20\" y=\"80\" w=\"200\" "
                                     "h=\"30\" zOrder=\"1\"><inputModel>emNumber</inputModel></control>"),
                      QStringLiteral("<control controlID=\"Go\" controlTypeID=\"TextInput\" x=\"20\" y=\"140\" w=\"200\" "
                                     "h=\"30\" zOrder=\"2\"><links><link targetPageID=\"%1\"><area "
                                     "coords=\"(0,0,200,30)\"/></link></links></control>")
                          .arg(P2->ID()),
                      QStringLiteral("<control controlID=\"Notes\" controlTypeID=\"TextArea\" x=\"20\" y=\"200\" w=\"200\" "
                                     "h=\"80\" zOrder=\"3\"><text>Line</text></control>"),
                      QStringLiteral("<control controlID=\"Plain\" controlTypeID=\"Label\" x=\"20\" y=\"300\" w=\"200\" "
                                     "h=\"30\" zOrder=\"4\"><text>Label</text></control>")});
        ASSERT_TRUE(Worker->LoadPage(P1, false, false));
        StartPreview();
        // Text areas take no typing by themselves; this one is made to, for the multi-line editor.
        Text("Notes")->SetCanInputTextWhenPreview(true);
    }
    // Gives null for a component that is not a text component, since the cast is a checked one.
    TBrimTextComponent *Text(const QString &AID) const { return dynamic_cast<TBrimTextComponent *>(Com(AID)); }
    // Goes from component to scene to view to form, because ExecMouseDown is given points of the
    // form. The default (10, 10) lies inside the smallest components, which are 200 x 30.
    QPoint FormPointOf(const QString &AID, QPointF ALocal = QPointF(10, 10)) const
    {
        return View->mapTo(Form.get(), View->mapFromScene(Com(AID)->LocalToAbsolute(ALocal)));
    }
    // A press as the main window hands it on, then the click on the view.
    void Click(const QString &AID, QPointF ALocal = QPointF(10, 10))
    {
        // Worked out once, so that the press and the click after it land on the same spot.
        const QPoint p = FormPointOf(AID, ALocal);
        TTextInputManager::ExecMouseDown(Qt::LeftButton, {}, Worker->RootGroup(), p.x(), p.y());
        // When the press has put the user into the editor, the view gets no click of its own;
        // otherwise the click goes through to the component underneath.
        if (!TTextInputManager::IsFocusedInInput())
            brim::test::UserClick(View->viewport(), Qt::LeftButton, {}, View->viewport()->mapFrom(Form.get(), p));
        QApplication::processEvents();
    }
    void ClickAt(QPoint AFormPoint)
    {
        TTextInputManager::ExecMouseDown(Qt::LeftButton, {}, Worker->RootGroup(), AFormPoint.x(), AFormPoint.y());
    }
    TTextInputManager *M() const { return TTextInputManager::Instance(); }
};

TEST_F(TextInputManagerTest, ClickOpensTheEditorAndAClickInsideKeepsIt)
{
    Click("Name");
    ASSERT_TRUE(M()->Input());
    ASSERT_TRUE(M()->Input()->isVisible());
    EXPECT_EQ(M()->Com(), Text("Name"));
    EXPECT_EQ(M()->Input()->text(), "Anna");
    EXPECT_TRUE(Text("Name")->IsInputingWhenPreview());
    // Over the component, in view coordinates.
    const QRect expect = View->mapFromScene(Com("Name")->AbsoluteRect()).boundingRect();
    // Mapping the scene to whole pixels rounds, so the centres may differ by up to two.
    EXPECT_LE(std::abs(M()->Input()->geometry().center().x() - expect.center().x()), 2);
    EXPECT_LE(std::abs(M()->Input()->geometry().center().y() - expect.center().y()), 2);

    // A second press on another spot of the same component must neither close the editor nor write
    // the text back.
    Click("Name", QPointF(100, 15));
    EXPECT_TRUE(TTextInputManager::IsFocusedInInput());
    EXPECT_TRUE(M()->Input()->isVisible());

    // The new text reaches the component only when the click on Plain ends the editing.
    M()->Input()->setText(QStringLiteral("Bert"));
    Click("Plain");
    EXPECT_FALSE(TTextInputManager::IsFocusedInInput());
    EXPECT_FALSE(M()->Input()->isVisible());
    EXPECT_EQ(Text("Name")->Text(), "Bert");
    EXPECT_FALSE(Text("Name")->IsInputingWhenPreview());
}

// The editor shows the text in the font the component draws it with: the
// default family of a component that names none (not the system's serif),
// and its weight and italics.
TEST_F(TextInputManagerTest, TheEditorUsesTheFontTheComponentDrawsWith)
{
    // Italics on one of the two make the style check meaningful: Name stays upright, Age is
    // slanted, and the editor has to follow both.
    Text("Age")->SetTextFontStyles(TFontStyles(fsItalic));
    for (const char *id : {"Name", "Age"}) {
        SCOPED_TRACE(id);
        Click(QLatin1String(id));
        ASSERT_TRUE(M()->Input() && M()->Input()->isVisible());
        const QFont drawn = Text(QLatin1String(id))->TextFont();
        const QFont shown = M()->Input()->font();
        // Two empty family names would compare as equal, so an empty one is ruled out first.
        ASSERT_FALSE(drawn.family().isEmpty());
        EXPECT_EQ(shown.family(), drawn.family());
        EXPECT_EQ(shown.italic(), drawn.italic());
        EXPECT_EQ(shown.weight(), drawn.weight());
        // Editing ends before the next turn, so the second component opens the editor afresh.
        Click("Plain");
        ASSERT_FALSE(TTextInputManager::IsFocusedInInput());
    }
}

// The click is left to the link (followed through the window: see the main
// window's preview tests); no editor opens.
TEST_F(TextInputManagerTest, InputWithALinkOpensNoEditor)
{
    Click("Go");
    // Either state will do: no editor made yet, or one that is hidden.
    EXPECT_TRUE(!M()->Input() || !M()->Input()->isVisible());
    EXPECT_FALSE(TTextInputManager::IsFocusedInInput());
    EXPECT_FALSE(Text("Go")->IsInputingWhenPreview());
}

TEST_F(TextInputManagerTest, InputWithAnInteractionOpensOneMillisecondLater)
{
    TBrimComponent *name = Com("Name");
    TInteractiveRecord rec;
    // An existing entry is reused, and one is added only when the list is empty.
    TInteractiveEntry *entry = name->EntryList()->Items.IsEmpty() ? name->AddEntry() : name->EntryList()->Items.First();
    name->AddInteractiveCmd(entry, QStringLiteral("atClick"), rec, true, QStringLiteral("Visibility"), Com("Plain"));
    // A plain input opens its editor at once, so the delay is tested only if the interaction
    // really counts.
    ASSERT_TRUE(entry->IsValidEntry());
    const QPoint p = FormPointOf("Name");
    // The press is sent alone. Click would find no editor yet, go on to click the view, and so
    // bring the interaction itself into play.
    TTextInputManager::ExecMouseDown(Qt::LeftButton, {}, Worker->RootGroup(), p.x(), p.y());
    EXPECT_TRUE(!M()->Input() || !M()->Input()->isVisible());
    // The test's own clock is moved, so the delay passes without real waiting.
    AniClock().Advance(1);
    ASSERT_TRUE(M()->Input());
    EXPECT_TRUE(M()->Input()->isVisible());
}

TEST_F(TextInputManagerTest, ClearingRestoresTheDefaultOnOneLineAndKeepsTheTextOnMany)
{
    // The default is read from the component rather than written here: an empty text is set, the
    // text it then reports is taken, and "Anna" is put back.
    const QString defaultText = [&] {
        Text("Name")->SetMultilineText(QString());
        const QString t = Text("Name")->Text();
        Text("Name")->SetMultilineText(QStringLiteral("Anna"));
        return t;
    }();
    struct Row
    {
        const char *Com;
        // The two editors end differently when emptied: Name falls back to its default, while
        // Notes keeps "Line".
        QString Expect;
    } rows[] = {{"Name", defaultText}, {"Notes", QStringLiteral("Line")}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Com);
        Click(QLatin1String(r.Com));
        // One line is edited in a QLineEdit and several in a QPlainTextEdit, so the open editor is
        // taken as a plain widget and cast.
        QWidget *editor = M()->OpenEditor();
        ASSERT_TRUE(editor);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->clear();
        else
            qobject_cast<QPlainTextEdit *>(editor)->clear();
        Click("Plain");
        EXPECT_EQ(Text(QLatin1String(r.Com))->Text(), r.Expect);
    }
}

TEST_F(TextInputManagerTest, NumberInputTakesDigitsPointAndMinusOnly)
{
    Click("Age");
    ASSERT_TRUE(M()->Input() && M()->Input()->isVisible());
    M()->Input()->clear();
    M()->Input()->setFocus();
    // Sent as keys because setText on a line edit goes past its input checks. Of "-1a2.5b" the
    // letters are dropped, leaving "-12.5".
    QTest::keyClicks(M()->Input(), QStringLiteral("-1a2.5b"));
    EXPECT_EQ(M()->Input()->text(), "-12.5");
    Click("Plain");
    EXPECT_EQ(Text("Age")->Text(), "-12.5");
}

TEST_F(TextInputManagerTest, LeavingAHoverStateInputEndsEditing)
{
    // The mouse-over state is in place before the click, so the editor opens on a component that
    // already has a hover look.
    auto *state = new TBrimComState(QStringLiteral("Color"), QStringLiteral("state_mouseOver"));
    state->SetIsChecked(true);
    state->SetValue(0xFFFF0000u);
    Com("Name")->States().Add(state);
    Click("Name");
    ASSERT_TRUE(M()->Input()->isVisible());
    M()->Input()->setText(QStringLiteral("Typed"));
    // The event is made by hand and delivered at once, so the result does not depend on where the
    // real pointer is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(M()->Input(), &leave);
    EXPECT_FALSE(M()->Input()->isVisible());
    EXPECT_EQ(Text("Name")->Text(), "Typed");
    EXPECT_FALSE(Text("Name")->IsInputingWhenPreview());
}

TEST_F(TextInputManagerTest, ComponentFreedByAPageChangeEndsEditingQuietly)
{
    Click("Name");
    ASSERT_TRUE(M()->Input()->isVisible());
    // The page goes without the preview stopping the editor first.
    Worker->LoadPageInPreviewState(P2, nullptr, 0, false, false);
    // The manager must notice that the component is gone and hold null rather than a stale
    // pointer. StopInput then has no component to write to and still has to clear the editor.
    EXPECT_EQ(M()->Com(), nullptr);
    TTextInputManager::StopInput();
    EXPECT_EQ(M()->Input(), nullptr);
    EXPECT_EQ(Current(), "Two");
}

TEST_F(TextInputManagerTest, PageJumpStopsTheInput)
{
    Click("Name");
    ASSERT_TRUE(M()->Input()->isVisible());
    M()->Input()->setText(QStringLiteral("Kept"));
    TBrimComponent *name = Com("Name");
    QPointer<TBrimComponent> guard(name);
    // The jump through the controller ends the editing by itself; the test makes no StopInput
    // call.
    Controller->SkipPage(P2);
    EXPECT_EQ(M()->Input(), nullptr);
    EXPECT_EQ(Current(), "Two");
}

} // namespace
