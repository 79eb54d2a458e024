// The design-system panel in the main window against brimservice on
// 127.0.0.1, driven by real input: the tool button opens the panel under
// itself with the account's library, a colour tile clicked colours the
// selected component as one undo step, a font-style row dragged onto the page
// becomes a text area at the drop point, colours and a component are added
// to the library from the selected component, and Refresh after a refused
// library request ends the busy mask.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "AppSignIn.h"
#include "app/FormMain.h"
#include "assets/designplugin/FormDesignDialogs.h"
#include "assets/designplugin/UDesignPluginComponents.h"
#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "assets/designplugin/ViewDesign.h"
#include "assets/designsystem/UDesignSystemUtils.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "libraries/styles/FrameComStyleLibrary.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikHttpUtils.h"

#include <QDir>
#include <QGraphicsView>
#include <QHelpEvent>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>

namespace {

// Notes a value each time a widget gets one kind of event.
class TEventProbe : public QObject
{
public:
    // AValue runs while the event is being delivered, so FSeen holds the state at that moment
    // rather than what the test finds later. The probe has no parent and lives on the test's
    // stack; Qt drops an event filter by itself when the filter object is destroyed.
    TEventProbe(QWidget *AWidget, QEvent::Type AType, std::function<int()> AValue)
        : FType(AType), FValue(std::move(AValue))
    {
        AWidget->installEventFilter(this);
    }
    const QList<int> &Seen() const { return FSeen; }

protected:
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() == FType)
            FSeen << FValue();
        // Returning false passes the event on to the widget, so watching it does not change how
        // the widget behaves.
        return false;
    }

private:
    QEvent::Type FType;
    std::function<int()> FValue;
    QList<int> FSeen;
};

// The outcome of one asynchronous request. The success callback fills Json and the failure
// callback fills Failure; when neither came within the wait, both stay empty, so a test on Json
// alone covers refusal and timeout.
struct TDesignWinCall
{
    std::optional<TDesignJson> Json;
    std::optional<QString> Failure;
};

class MainWindowDesignSystemTest : public brim::test::MainWindowFixture
{
protected:
    // The plugin folder and the Design options outlive a single test, so both are reset here:
    // without that, a library cached on disk, a remembered panel position or an old token would
    // carry over. The first test counts on the zero LastPosition when it expects the panel under
    // its button.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        brim::test::AppService().PointClientAtService();
        QDir(QDir(GetUserDataDir()).filePath(QStringLiteral("plugin"))).removeRecursively();
        TDesignData &design = GetAppOption()->Design;
        design.LastPosition = QPointF(0, 0);
        design.LastToken.clear();
        design.IsPropmtAddResWhenNoSelCom = true;
        // Alerts are collected in the fixture instead of being shown. The callback holds this
        // fixture, while the manager is reached through a global instance, so TearDown has to take
        // it out again.
        TDesignSystemPluginManager::I().AlertProc = [this](const QString &AText) { Alerts << AText; };
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so that nothing raised on the way can call
        // into a fixture that is going away.
        TDesignSystemPluginManager::I().AlertProc = nullptr;
        MainWindowFixture::TearDown();
        brim::test::BrimServiceFixture::RestoreClientSettings();
    }

    // Turns a callback request into a blocking call. AStart gets the success and the failure
    // callback and starts the request; qWaitFor keeps the event loop running until one of them
    // sets done. The result and the flag are shared pointers copied into both callbacks, so an
    // answer arriving after the 60-second limit still writes to live memory and not to a stack
    // frame that has been left.
    template <typename F> static TDesignWinCall Run(F AStart)
    {
        auto result = std::make_shared<TDesignWinCall>();
        auto done = std::make_shared<bool>(false);
        AStart([result, done](const TDesignJson &AJson) { result->Json = AJson; *done = true; },
               [result, done](const QString &AText) { result->Failure = AText; *done = true; });
        EXPECT_TRUE(QTest::qWaitFor([done] { return *done; }, 60000));
        return *result;
    }
    // The design token of the signed-in account and its library.
    void SeedSignIn()
    {
        const TUserInfo *user = TUserManager::I().CurrentUser();
        ASSERT_NE(user, nullptr);
        const TDesignWinCall s =
            Run([&](auto ok, auto fail) { TDesignUtils::Sigin(user->Email(), user->SID(), ok, fail); });
        ASSERT_TRUE(s.Json) << s.Failure.value_or(QStringLiteral("?")).toStdString() << " "
                            << TDesignUtils::ApiBase().toStdString() << " " << user->SID().size();
        Token = DesignJson::Str(*s.Json, "token");
        const TDesignWinCall list = Run([&](auto ok, auto fail) { TDesignUtils::RequestMyLibs(Token, ok, fail); });
        ASSERT_TRUE(list.Json);
        // The first library in the list becomes the one the tests seed. A test may assign LibID
        // again to direct the following Section, AddRes and ServiceLib calls at another library.
        LibID = DesignJson::Str(DesignJson::Array(*list.Json, "payload")[0], "_id");
    }
    // Creates a section in the library LibID names at the time of the call and returns its id. A
    // failed request marks the test as failed but does not stop it, and the returned id is then
    // empty.
    QString Section(TEntityType AKind, const QString &AName)
    {
        const TSectionRec rec{AName, QString(), AKind, LibID};
        const TDesignWinCall s = Run([&](auto ok, auto fail) { TDesignUtils::ResponseNewSection(Token, rec, ok, fail); });
        EXPECT_TRUE(s.Json);
        return s.Json ? DesignJson::Str(*s.Json, "_id") : QString();
    }
    void AddRes(TEntityType AKind, const QString &ASection, const QString &AData)
    {
        const TResponseResDataRec rec{LibID, ASection, AKind, AData};
        EXPECT_TRUE(Run([&](auto ok, auto fail) { TDesignUtils::ResponseRes(Token, rec, ok, fail); }).Json);
    }
    // The service's copy of the library.
    std::unique_ptr<TLibData> ServiceLib()
    {
        const TDesignWinCall info =
            Run([&](auto ok, auto fail) { TDesignUtils::RequestLibInfoByID(Token, LibID, ok, fail); });
        auto lib = std::make_unique<TLibData>();
        if (info.Json)
            lib->Parse(*info.Json);
        return lib;
    }

    // Sets W, which the selection, undo and page-coordinate helpers dereference, so it must
    // precede them. Resources meant to be there at the panel's first load are seeded before this
    // call and OpenPanel.
    void Open()
    {
        ShowWindow(1400, 900);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        W = OpenNewProject(QStringLiteral("Design.bl"));
        ASSERT_NE(W, nullptr);
    }
    // Clicks the tool button and waits for the service's library.
    void OpenPanel()
    {
        QWidget *button = Window->Control(QStringLiteral("Btn_Design"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center());
        Frame = TDesignSystemPluginManager::I().View();
        ASSERT_NE(Frame, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // A library and a hidden mask are not enough here, since the panel can also fill
                // itself from its cache on disk. The state text tells the two apart: it reads as a
                // successful update after the service answered, and "Loaded." in the test that
                // runs from the cache.
                return Frame->CurrentLib() && !Frame->Mask()->isVisible() &&
                       Frame->StateLabel()->text() == MessageStrs[msgDesignSystemUpdateResSuccessful];
            },
            60000));
    }
    void ChooseEntity(TEntityType AType)
    {
        brim::test::UserClick(Frame->EntityBar(), Qt::LeftButton, {}, Frame->EntityBar()->ItemRect(AType).center());
        ASSERT_EQ(Frame->EntityBar()->SelectedType(), AType);
    }
    // The resource controls of the section shown for ASectionID (the
    // account's library collects the sections of every case).
    TSection *ShownSection(const QString &ASectionID) const
    {
        for (TSection *s : Frame->ResPanel()->Sections())
            if (s->SectionID() == ASectionID)
                return s;
        return nullptr;
    }
    // Picks the section's resources that are of class T. A section that is not shown gives an
    // empty list and not a failure, so the wait conditions that compare the size simply go on
    // polling until the section and its tiles are there.
    template <typename T> QList<T *> Tiles(const QString &ASectionID) const
    {
        QList<T *> list;
        if (TSection *s = ShownSection(ASectionID))
            for (TCustomResource *r : s->Resources())
                if (auto *t = qobject_cast<T *>(r))
                    list << t;
        return list;
    }
    // One font style in a section of its own, the window open on the
    // font-style rows; the style's row in ARow.
    void OpenWithFontStyle(const QString &ASection, const TFontStyleRec &AFont, TFontStyleResource *&ARow)
    {
        ASSERT_NO_FATAL_FAILURE(SeedSignIn());
        const QString fonts = Section(rtFontStyle, ASection);
        AddRes(rtFontStyle, fonts, AFont.ToJSONString());
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_NO_FATAL_FAILURE(OpenPanel());
        ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtFontStyle));
        const QList<TFontStyleResource *> rows = Tiles<TFontStyleResource>(fonts);
        ASSERT_EQ(rows.size(), 1);
        ARow = rows[0];
    }
    // The number of undo steps on the current page, 0 when there is no undo page yet. Taken before
    // an action, it is also the zero-based index of the command that action adds.
    int UndoSteps() const { return W->UndoManager()->CurrentPage() ? W->UndoManager()->CurrentPage()->Header() : 0; }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    // Goes from page coordinates to scene coordinates and from there to those of the view's
    // viewport. The result must be used with View()->viewport(), not with the view itself, whose
    // frame would shift it.
    QPoint OnPage(QPointF APoint) const { return View()->mapFromScene(W->Content()->LocalToAbsolute(APoint)); }
    TBrimComponent *NewSelectedRectangle()
    {
        TBrimComponent *com = W->ActiveGroup()->CreateNewCom(QStringLiteral("Shape"), QPointF(40, 40), true, QString());
        W->ActiveGroup()->SelOneItem(com);
        return com;
    }
    // The account's library collects the sections of every case, so a
    // resource may lie below the panel's fold: the wheel brings it into view.
    void Reveal(QWidget *ARes)
    {
        QWidget *port = Frame->ScrollResource()->viewport();
        for (int notch = 0; notch < 400; ++notch) {
            const QRect shown(ARes->mapTo(port, QPoint(0, 0)), ARes->size());
            if (port->rect().contains(shown) || (shown.height() > port->height() && shown.intersects(port->rect())))
                return;
            const int before = Frame->ScrollResource()->verticalScrollBar()->value();
            // A top edge above the viewport asks for a positive delta, which scrolls up:
            // shown.top() of -50 sends +120, while a resource lying below, say at 700, sends -120.
            ASSERT_TRUE(brim::test::UserWheel(port, port->rect().center(), QPoint(0, shown.top() < 0 ? 120 : -120)));
            // A notch that leaves the scroll bar where it was means the end is reached or nothing
            // can scroll. Failing at once names that cause instead of spending the remaining
            // notches.
            ASSERT_NE(Frame->ScrollResource()->verticalScrollBar()->value(), before) << "the panel does not scroll";
        }
        FAIL() << "the resource never came into view";
    }
    // Presses on the resource, moves in steps onto the page point and releases.
    void DragOntoPage(QWidget *ARes, QPointF APagePoint)
    {
        ASSERT_NO_FATAL_FAILURE(Reveal(ARes));
        const QPoint from = ARes->rect().center();
        // The page point is expressed in the resource's own coordinates, although it lies far
        // outside its rectangle: while a button is held, the widget that got the press goes on
        // receiving the moves and the release.
        const QPoint target = ARes->mapFromGlobal(View()->viewport()->mapToGlobal(OnPage(APagePoint)));
        brim::test::UserPress(ARes, Qt::LeftButton, {}, from);
        // Several moves are sent so that the drag looks like one and not like a jump. With a
        // target 200 pixels to the right the pointer passes 50, 100 and 150 and ends on 200,
        // exactly the point of the release.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(ARes, from + (target - from) * i / 4);
        brim::test::UserRelease(ARes, Qt::LeftButton, {}, target);
    }
    // The pointer comes to rest on the point; the hint bubble shows AHint.
    bool ShowsHint(QWidget *AControl, QPoint AAt, const QString &AHint)
    {
        if (!brim::test::UserHover(AControl, AAt))
            return false;
        QHelpEvent help(QEvent::ToolTip, AAt, AControl->mapToGlobal(AAt));
        QApplication::sendEvent(AControl, &help);
        THintManager *hints = HintManager();
        const bool shown = QTest::qWaitFor(
            [&] { return hints->IsBubbleShown() && hints->BubbleText()->text() == AHint; }, 60000);
        EXPECT_TRUE(shown) << "shown: " << hints->BubbleText()->text().toStdString();
        return shown;
    }
    // Does nothing unless the environment variable names a folder, so ordinary runs write no
    // pictures.
    void SaveShot(QWidget *AWidget, const QString &AName)
    {
        const QString dir = qEnvironmentVariable("BRIM_DESIGN_SHOTS");
        if (!dir.isEmpty())
            AWidget->grab().save(QDir(dir).filePath(AName));
    }

    QString Token;
    QString LibID;
    // W and Frame are borrowed pointers, null until Open and OpenPanel set them. Frame belongs to
    // the plugin manager and is stale once the manager is disposed of; it must then be read again
    // from View().
    TBrimPageWorker *W = nullptr;
    TFrameDesign *Frame = nullptr;
    QStringList Alerts;
};

// One long walk through the panel in which the parts build on each other: every placement on the
// page is undone again, so that the item count taken before the first drag stays the baseline for
// the later ones.
TEST_F(MainWindowDesignSystemTest, PanelShowsTheLibraryAndPlacesAndAppliesItsResources)
{
    ASSERT_NO_FATAL_FAILURE(SeedSignIn());
    const QString colours = Section(rtColor, QStringLiteral("Brand"));
    // The value comes back further down as a packed colour with alpha first: 0, 156, 255 and alpha
    // 1 become 0xFF009CFF, as 156 is 9C in hexadecimal. The second colour has an empty name on
    // purpose, to check what its tile shows instead.
    AddRes(rtColor, colours, QStringLiteral("{\"name\":\"Blue\",\"value\":\"rgba(0,156,255,1)\"}"));
    AddRes(rtColor, colours, QStringLiteral("{\"name\":\"\",\"value\":\"rgba(255,0,0,1)\"}"));
    const QString fonts = Section(rtFontStyle, QStringLiteral("Text"));
    TFontStyleRec font;
    font.Name = QStringLiteral("Title");
    font.FontFamily = QStringLiteral("Roboto");
    font.FontSize = 24;
    font.TextColor = 0xFF3366CC;
    font.BackgroundColor = 0xFFFFFFFF;
    font.Text = QStringLiteral("Heading");
    font.LineHeight = 4;
    AddRes(rtFontStyle, fonts, font.ToJSONString());
    const QString pictures = Section(rtImage, QStringLiteral("Pictures"));
    {
        QImage image(120, 80, QImage::Format_ARGB32);
        image.fill(QColor(0xFF33AA55));
        QTemporaryDir seed;
        const QString png = seed.filePath(QStringLiteral("design-seed.png"));
        ASSERT_TRUE(image.save(png));
        // Run blocks until the upload is answered, so the temporary folder with the picture still
        // exists while the file is being read; it goes at the end of this block.
        const TDesignWinCall up = Run([&](auto ok, auto fail) {
            TDesignUtils::UploadComImageFile(Token, png, QStringLiteral("Leaf"), QSizeF(120, 80), ok, fail);
        });
        ASSERT_TRUE(up.Json);
        TDesignJson data = *up.Json;
        // The upload answers with the address under "url", while the image resource is stored with
        // it under "URL" too. The rest of the answer is passed on as it came.
        data["URL"] = data["url"];
        AddRes(rtImage, pictures, QString::fromStdString(data.dump()));
    }
    ASSERT_NO_FATAL_FAILURE(Open());

    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    // Hung under the button with their right edges in line.
    QWidget *button = Window->Control(QStringLiteral("Btn_Design"));
    // QRect::bottomRight() is the last pixel inside the rectangle, so (1, 1) is added to get the
    // outer corner; the panel's right edge gets the same + 1 below. For a button 40 wide right()
    // is 39 and the edge is at 40. The panel starts 5 pixels under that corner.
    const QPoint corner = button->mapTo(Window.get(), button->rect().bottomRight() + QPoint(1, 1));
    EXPECT_EQ(Frame->geometry().right() + 1, corner.x());
    EXPECT_EQ(Frame->y(), corner.y() + 5);
    EXPECT_TRUE(Frame->Title().endsWith(QStringLiteral("-") + Frame->LibsMenu()->actions().first()->text()));

    ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtColor));
    const QList<TColorResource *> swatches = Tiles<TColorResource>(colours);
    ASSERT_EQ(swatches.size(), 2);
    EXPECT_EQ(swatches[1]->ResName(), QStringLiteral("FFFF0000")) << "an unnamed colour shows its value";
    SaveShot(Frame, QStringLiteral("design-colours.png"));

    // Resting on a button of the swatch's mask shows that button's hint.
    ASSERT_NO_FATAL_FAILURE(Reveal(swatches[0]));
    const std::pair<int, QString> buttons[] = {
        {0, QStringLiteral("Border color")}, {1, QStringLiteral("Text color")}, {2, QStringLiteral("Fill color")}};
    for (const auto &[index, hint] : buttons) {
        SCOPED_TRACE(hint.toStdString());
        ASSERT_TRUE(ShowsHint(swatches[0], swatches[0]->ButtonRect(index).center(), hint));
        EXPECT_TRUE(swatches[0]->IsMaskVisible());
    }
    // Away from the three buttons the hint is the colour's name. The clicks below use the same
    // offset into the content area, so that they reach the swatch itself and none of its buttons.
    ASSERT_TRUE(ShowsHint(swatches[0], swatches[0]->ContentRect().topLeft() + QPoint(20, 10), QStringLiteral("Blue")));

    // A click on the blue swatch colours the selected rectangle, one undo step.
    TBrimComponent *rect = NewSelectedRectangle();
    // Kept as a QVariant and not as a number, so that the comparison after the undo also notices a
    // value that came back with a different type.
    const QVariant before = rect->GetComponentPropValue(QStringLiteral("Color"));
    const int undoBefore = UndoSteps();
    ASSERT_NO_FATAL_FAILURE(Reveal(swatches[0]));
    brim::test::UserClick(swatches[0], Qt::LeftButton, {}, swatches[0]->ContentRect().topLeft() + QPoint(20, 10));
    EXPECT_EQ(rect->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFF009CFFu);
    EXPECT_EQ(UndoSteps(), undoBefore + 1);
    EXPECT_TRUE(W->CurrentPage()->IsModified());
    // Shift applies it as border colour.
    ASSERT_NO_FATAL_FAILURE(Reveal(swatches[1]));
    brim::test::UserClick(swatches[1], Qt::LeftButton, Qt::ShiftModifier, swatches[1]->ContentRect().topLeft() + QPoint(20, 10));
    EXPECT_EQ(rect->GetComponentPropValue(QStringLiteral("BorderColor")).toUInt(), 0xFFFF0000u);
    EXPECT_EQ(rect->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFF009CFFu);
    // One undo for each click, the border colour first and the fill second. The fill returns to
    // its old value only if the Shift click had added exactly one step of its own.
    W->UndoManager()->Undo();
    W->UndoManager()->Undo();
    EXPECT_EQ(rect->GetComponentPropValue(QStringLiteral("Color")), before);

    // Dragging a colour onto the page creates nothing.
    const int items = W->RootGroup()->Items().size();
    DragOntoPage(swatches[0], QPointF(300, 300));
    EXPECT_EQ(W->RootGroup()->Items().size(), items);

    // A font-style row dragged onto the page: a text area of its style at the drop point.
    ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtFontStyle));
    EXPECT_FALSE(Frame->ResPanel()->AddBar()->isVisible()) << "no add bar for font styles";
    const QList<TFontStyleResource *> rows = Tiles<TFontStyleResource>(fonts);
    ASSERT_EQ(rows.size(), 1);
    SaveShot(Frame, QStringLiteral("design-fontstyles.png"));
    const int undo = UndoSteps();
    DragOntoPage(rows[0], QPointF(300, 200));
    ASSERT_EQ(W->RootGroup()->Items().size(), items + 1);
    TBrimComponent *text = W->RootGroup()->Items().last();
    EXPECT_EQ(text->TypeID(), QStringLiteral("TextArea"));
    // The drop point becomes the new component's position as it stands, without centring it under
    // the pointer. Its height is that of the dragged row, which is checked below.
    EXPECT_EQ(text->Position(), QPointF(300, 200));
    EXPECT_EQ(text->GetComponentPropValue(QStringLiteral("TextColor")).toUInt(), 0xFF3366CCu);
    EXPECT_EQ(text->GetComponentPropValue(QStringLiteral("TextSize")).toInt(), 24);
    EXPECT_EQ(text->GetComponentPropValue(QStringLiteral("MultilineText")).toString(), QStringLiteral("Heading"));
    EXPECT_EQ(text->Height(), rows[0]->height());
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{text});
    EXPECT_EQ(UndoSteps(), undo + 1);
    W->UndoManager()->Undo();
    EXPECT_EQ(W->RootGroup()->Items().size(), items);

    // A picture tile, downloaded, dragged onto the page: an image of its size.
    ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtImage));
    const QList<TBitmapResource *> leaves = Tiles<TBitmapResource>(pictures);
    ASSERT_EQ(leaves.size(), 1);
    // The tile appears before its picture has been downloaded. The drag waits for the picture,
    // since the image it creates is expected in the picture's own size of 120 by 80.
    ASSERT_TRUE(QTest::qWaitFor([&leaves] { return leaves[0]->HasPicture(); }, 60000));
    SaveShot(Frame, QStringLiteral("design-images.png"));
    DragOntoPage(leaves[0], QPointF(500, 100));
    ASSERT_EQ(W->RootGroup()->Items().size(), items + 1);
    TBrimComponent *image = W->RootGroup()->Items().last();
    EXPECT_EQ(image->TypeID(), QStringLiteral("Image"));
    EXPECT_EQ(image->Position(), QPointF(500, 100));
    EXPECT_EQ(QSizeF(image->Width(), image->Height()), QSizeF(120, 80));
    W->UndoManager()->Undo();
    EXPECT_EQ(W->RootGroup()->Items().size(), items);

    // Closing hides the panel; the button shows it again.
    brim::test::UserClick(Frame->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(Frame->isVisible());
    brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(Frame->isVisible());
    // The same object as before: closing hides the panel without destroying it, so the pointer
    // held in Frame stays valid.
    EXPECT_EQ(TDesignSystemPluginManager::I().View(), Frame);
}

TEST_F(MainWindowDesignSystemTest, AddsColoursAndAComponentFromTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(SeedSignIn());
    const QString colours = Section(rtColor, QStringLiteral("Brand"));
    AddRes(rtColor, colours, QStringLiteral("{\"name\":\"Blue\",\"value\":\"rgba(0,156,255,1)\"}"));
    const QString parts = Section(rtComponent, QStringLiteral("Parts"));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtColor));
    ASSERT_EQ(Tiles<TColorResource>(colours).size(), 1);

    // Without a selection the add button only prompts.
    QStringList errors;
    // The callback refers to a local list, so it must not be called after this test has ended. The
    // list is not emptied in between: the one prompt for the missing selection stays in it, and
    // the later check for a size of 1 proves that no further error came.
    Frame->ErrorProc = [&errors](const QString &AText) { errors << AText; };
    TSection *brand = ShownSection(colours);
    ASSERT_NE(brand, nullptr);
    ASSERT_TRUE(brand->AddButton()->isVisible());
    ASSERT_NO_FATAL_FAILURE(Reveal(brand->AddButton()));
    brim::test::UserClick(brand->AddButton(), Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{MessageStrs[msgDesignSystemNoSelectionCom]});

    // Two new colours of three chosen, one already in the section.
    TBrimComponent *rect = NewSelectedRectangle();
    // Stands in for the modal colour dialog. The first of the three is the Blue already stored, so
    // two are sent and the section grows from 1 to 3.
    Frame->SelectColorsProc = [rect](TBrimComponent *ACom) {
        EXPECT_EQ(ACom, rect);
        return std::vector<TAlphaColor>{0xFF009CFFu, 0xFF112233u, 0xFF445566u};
    };
    // The busy mask goes as soon as the requests are out, before any answer.
    TEventProbe maskHides(Frame->Mask(), QEvent::Hide, [this, colours] {
        return int(Tiles<TColorResource>(colours).size());
    });
    ASSERT_NO_FATAL_FAILURE(Reveal(brand->AddButton()));
    brim::test::UserClick(brand->AddButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this, colours] { return Tiles<TColorResource>(colours).size() == 3 && !Frame->Mask()->isVisible(); },
                                60000));
    ASSERT_FALSE(maskHides.Seen().isEmpty());
    EXPECT_EQ(maskHides.Seen().first(), 1) << "hidden before the first answer came";
    EXPECT_EQ(Frame->StateLabel()->text(), MessageStrs[msgDesignSystemDataSendSuccessful]);

    // Colours that are all in the section already send nothing; no mask.
    Frame->SelectColorsProc = [](TBrimComponent *) { return std::vector<TAlphaColor>{0xFF112233u, 0xFF009CFFu}; };
    // Looking at the mask after the click would miss one that appeared and vanished during it. The
    // probe catches that too, so an empty list proves it was never shown.
    TEventProbe maskShows(Frame->Mask(), QEvent::Show, [] { return 0; });
    ASSERT_NO_FATAL_FAILURE(Reveal(brand->AddButton()));
    brim::test::UserClick(brand->AddButton(), Qt::LeftButton);
    EXPECT_TRUE(maskShows.Seen().isEmpty());
    EXPECT_FALSE(Frame->Mask()->isVisible());
    EXPECT_EQ(Tiles<TColorResource>(colours).size(), 3);
    {
        // Tiles on screen could hide a duplicate on the service, so the stored section is counted
        // as well.
        std::unique_ptr<TLibData> lib = ServiceLib();
        EXPECT_EQ(lib->GetEntity(rtColor)->GetSection(colours)->Resources().size(), 3u);
    }

    // The selected rectangle uploaded as a component of "Parts".
    ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtComponent));
    TSection *partsSection = ShownSection(parts);
    ASSERT_NE(partsSection, nullptr);
    // Gives the rectangle a colour that the copy is recognised by at the end, after the trip
    // through upload and drop.
    rect->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue(quint32(0xFF112233)));
    ASSERT_NO_FATAL_FAILURE(Reveal(partsSection->AddButton()));
    brim::test::UserClick(partsSection->AddButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this, parts] { return Tiles<TComResource>(parts).size() == 1 && !Frame->Mask()->isVisible(); },
                                60000))
        << errors.join(QLatin1Char('|')).toStdString();
    // Still the single prompt from the start of the test; the upload added no error.
    EXPECT_EQ(errors.size(), 1);
    {
        std::unique_ptr<TLibData> lib = ServiceLib();
        ASSERT_EQ(lib->GetEntity(rtComponent)->GetSection(parts)->Resources().size(), 1u);
        auto *com = dynamic_cast<TComResData *>(lib->GetEntity(rtComponent)->GetSection(parts)->Resources()[0].get());
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->SourceType(), TComResourceType::Brimlake);
    }

    // Dragged back onto the page, the package becomes a selected copy there.
    TComResource *tile = Tiles<TComResource>(parts).first();
    ASSERT_TRUE(QTest::qWaitFor([tile] { return tile->HasPicture(); }, 60000)) << "the picture was downloaded";
    SaveShot(Frame, QStringLiteral("design-components.png"));
    const int items = W->RootGroup()->Items().size();
    DragOntoPage(tile, QPointF(400, 300));
    // Unlike the pictures and font styles of the first test, a dropped component is not expected
    // on the page as soon as the button is released, so the item count is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->Items().size() == items + 1; }, 60000));
    TBrimComponent *copy = W->RootGroup()->Items().last();
    EXPECT_NE(copy, rect);
    EXPECT_EQ(copy->TypeID(), QStringLiteral("Shape"));
    EXPECT_EQ(copy->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFF112233u);
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{copy});
}

// A picture of the selected component added as a logo and as an image:
// the upload and the add that follows it agree on the picture's address.
TEST_F(MainWindowDesignSystemTest, AddsLogosAndImagesFromTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(SeedSignIn());
    const QString logos = Section(rtLogo, QStringLiteral("Marks"));
    const QString images = Section(rtImage, QStringLiteral("Photos"));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    QStringList errors;
    Frame->ErrorProc = [&errors](const QString &AText) { errors << AText; };
    TBrimComponent *rect = NewSelectedRectangle();
    rect->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue(quint32(0xFF445566)));
    for (const auto &[kind, section] : {std::pair{rtLogo, logos}, std::pair{rtImage, images}}) {
        SCOPED_TRACE(EntityTypeName(kind).toStdString());
        ASSERT_NO_FATAL_FAILURE(ChooseEntity(kind));
        TSection *shown = ShownSection(section);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->AddButton()->isVisible());
        ASSERT_NO_FATAL_FAILURE(Reveal(shown->AddButton()));
        brim::test::UserClick(shown->AddButton(), Qt::LeftButton);
        // A structured binding cannot be captured by a lambda in C++17, so the section id is
        // copied into an ordinary variable for the wait condition.
        const auto tileSection = section;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (Tiles<TImageResource>(tileSection).size() == 1 && !Frame->Mask()->isVisible()) || !errors.isEmpty(); },
            60000));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Frame->StateLabel()->text(), MessageStrs[msgDesignSystemDataSendSuccessful]);
        std::unique_ptr<TLibData> lib = ServiceLib();
        ASSERT_EQ(lib->GetEntity(kind)->GetSection(section)->Resources().size(), 1u);
        errors.clear();
    }
}

// The add button of a font-style section takes the style of the selected
// component: a text component gives its own style under the name "Font
// style", with its line-spacing multiple as line height; another component
// with a font gives family, styles, colour, size and text only.
TEST_F(MainWindowDesignSystemTest, AFontStyleIsTakenFromTheSelectedComponent)
{
    ASSERT_NO_FATAL_FAILURE(SeedSignIn());
    const QString fonts = Section(rtFontStyle, QStringLiteral("Taken"));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtFontStyle));
    QStringList errors;
    Frame->ErrorProc = [&errors](const QString &AText) { errors << AText; };
    struct TCase
    {
        QString Type;
        QString Name;
        TAlphaColor Background;
        int LineHeight;
        int Size;
    };
    // Both components get the same fill, text size and text colour below; the rows differ in what
    // is expected to be stored. The text area passes on its fill and a line height of 1, while the
    // combo box leaves name, background and line height empty or 0.
    const TCase cases[] = {
        {QStringLiteral("TextArea"), QStringLiteral("Font style"), 0xFF112233u, 1, 18},
        {QStringLiteral("CompositeComboBox"), QString(), 0u, 0, 18},
    };
    int taken = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Type.toStdString());
        // taken counts the finished cases and also spaces the components: the first lies at y =
        // 40, the second at 120, so they do not start at the same point. After the increment it is
        // the number of styles the section must hold.
        TBrimComponent *com = W->ActiveGroup()->CreateNewCom(c.Type, QPointF(40, 40 + 80 * taken), true, QString());
        ASSERT_NE(com, nullptr);
        com->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue(quint32(0xFF112233)));
        com->SetComponentPropValue(QStringLiteral("TextSize"), 18);
        com->SetComponentPropValue(QStringLiteral("TextColor"), QVariant::fromValue(quint32(0xFF445566)));
        W->ActiveGroup()->SelOneItem(com);
        TSection *shown = ShownSection(fonts);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->AddButton()->isVisible());
        ASSERT_NO_FATAL_FAILURE(Reveal(shown->AddButton()));
        brim::test::UserClick(shown->AddButton(), Qt::LeftButton);
        ++taken;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (Tiles<TFontStyleResource>(fonts).size() == taken && !Frame->Mask()->isVisible()) || !errors.isEmpty(); },
            60000));
        ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        std::unique_ptr<TLibData> lib = ServiceLib();
        const auto &stored = lib->GetEntity(rtFontStyle)->GetSection(fonts)->Resources();
        ASSERT_EQ(int(stored.size()), taken);
        // The newest style is expected at the end of the service's list. The size check before it
        // guarantees that the list is not empty.
        auto *style = dynamic_cast<TFontStyleResData *>(stored.back().get());
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->ResName(), c.Name);
        EXPECT_EQ(style->BackgroundColor(), c.Background);
        EXPECT_EQ(style->LineHeight(), c.LineHeight);
        EXPECT_EQ(style->FontSize(), c.Size);
        EXPECT_EQ(style->TextColor(), 0xFF445566u);
        EXPECT_FALSE(style->FontFamily().isEmpty());
    }
}

TEST_F(MainWindowDesignSystemTest, RefreshAfterARefusedLibraryRequestEndsTheBusyMask)
{
    ASSERT_NO_FATAL_FAILURE(SeedSignIn());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    // The service refuses every request of an account whose token ended.
    const TUserInfo *user = TUserManager::I().CurrentUser();
    const QString token = Frame->Persenter()->Token();
    ASSERT_FALSE(token.isEmpty());
    // Ends the token on the service while the panel keeps its copy, so the refresh below goes out
    // with a token that is no longer accepted.
    ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("design"), QStringLiteral("sign-out"), user->Email()}), 0);
    brim::test::UserClick(Frame->RefreshButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Frame->Mask()->isVisible(); }, 60000));
    EXPECT_FALSE(Frame->BusyIndicator()->IsAnimating()) << "the busy indicator stops with the mask";
    // Switches the busy state on and off by hand to show that the indicator does animate when it
    // should; otherwise the check above would also pass on an indicator that never runs.
    Frame->SetLoaded(false);
    EXPECT_TRUE(Frame->BusyIndicator()->IsAnimating());
    Frame->SetLoaded(true);
    EXPECT_EQ(Frame->StateLabel()->text(), MessageStrs[msgDesignSystemUpdateResFailure]);
    EXPECT_NE(Frame->CurrentLib(), nullptr) << "the cached library stays on screen";
}

TEST_F(MainWindowDesignSystemTest, ColourSelectorOffersTheColoursOfTheSelectedComponent)
{
    ASSERT_NO_FATAL_FAILURE(SeedSignIn());
    const QString colours = Section(rtColor, QStringLiteral("Picked"));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtColor));
    TBrimComponent *shape = NewSelectedRectangle();
    shape->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue(quint32(0xFF224466)));
    shape->SetComponentPropValue(QStringLiteral("BorderColor"), QVariant::fromValue(quint32(0xFF886644)));
    TSection *section = ShownSection(colours);
    ASSERT_NE(section, nullptr);
    std::vector<TAlphaColor> chosen;
    // An ASSERT inside the timer's lambda leaves just the lambda. This flag tells the test whether
    // the dialog was really found.
    bool seen = false;
    // The dialog is modal, so the click on the add button does not return until it is closed. The
    // steps that work the dialog are therefore queued before that click and run from the dialog's
    // own event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<TForm_ColorSelector *>(QApplication::activeModalWidget()); },
                                    60000));
        auto *dlg = qobject_cast<TForm_ColorSelector *>(QApplication::activeModalWidget());
        seen = true;
        // The component's colours come first, in property order.
        QList<TCheckColorControl *> own;
        // The dialog has colour controls outside the component's area as well. Filtering by parent
        // keeps those of the selected component, so that own[0] is its first colour.
        for (TCheckColorControl *c : dlg->ColorControls())
            if (c->parentWidget() == dlg->ComColorArea())
                own << c;
        EXPECT_GE(own.size(), 2);
        EXPECT_EQ(own.value(0) ? own[0]->Color() : 0u, 0xFF224466u);
        SaveShot(dlg, QStringLiteral("design-colour-selector.png"));
        brim::test::UserClick(own[0], Qt::LeftButton);
        for (TCheckColorControl *c : own)
            if (c->Color() == 0xFF886644u)
                brim::test::UserClick(c, Qt::LeftButton);
        // Read while the dialog is still open. The order is that of the clicks, fill before
        // border, as the comparison after the dialog expects.
        chosen = dlg->Colors();
        brim::test::UserClick(dlg->OkButton(), Qt::LeftButton);
    });
    ASSERT_NO_FATAL_FAILURE(Reveal(section->AddButton()));
    brim::test::UserClick(section->AddButton(), Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_EQ(chosen, (std::vector<TAlphaColor>{0xFF224466u, 0xFF886644u}));
    ASSERT_TRUE(QTest::qWaitFor([this, colours] { return Tiles<TColorResource>(colours).size() == 2 && !Frame->Mask()->isVisible(); },
                                60000));
    // The answers come in any order.
    TColorResource *tile = nullptr;
    // The colours were added without a name, so a tile is found by the value it shows in place of
    // one.
    for (TColorResource *t : Tiles<TColorResource>(colours))
        if (t->ResName() == QLatin1String("FF224466"))
            tile = t;
    ASSERT_NE(tile, nullptr);

    // Shift-click applies the border colour to the two selected components;
    // only the one that has a border colour changes, as one undo entry.
    TBrimComponent *other = nullptr;
    // Looks for a type that does not publish BorderColor. If none of the three qualified, other
    // would still point at the last one tried, which is why the property is checked again after
    // the loop.
    for (const QString &type : {QStringLiteral("Image"), QStringLiteral("Svg"), QStringLiteral("HotZone")}) {
        other = W->ActiveGroup()->CreateNewCom(type, QPointF(300, 40), true, QString());
        if (other && !other->HasPublishedProperty(QStringLiteral("BorderColor")))
            break;
    }
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(other->HasPublishedProperty(QStringLiteral("BorderColor")));
    W->ActiveGroup()->SelOneItem(shape);
    W->ActiveGroup()->AddComToSelItems(other);
    W->ActiveGroup()->SelCurrentItems();
    // Creating components has already marked the page as modified. The flag is cleared here so
    // that the last check speaks for the Shift click alone.
    W->CurrentPage()->SetIsModified(false);
    const int undo = UndoSteps();
    ASSERT_TRUE(tile->isVisible());
    ASSERT_EQ(W->ActiveGroup()->SelItems().size(), 2);
    ASSERT_NO_FATAL_FAILURE(Reveal(tile));
    brim::test::UserClick(tile, Qt::LeftButton, Qt::ShiftModifier, tile->ContentRect().topLeft() + QPoint(20, 10));
    EXPECT_EQ(shape->GetComponentPropValue(QStringLiteral("BorderColor")).toUInt(), 0xFF224466u);
    ASSERT_EQ(UndoSteps(), undo + 1);
    // The step count before the click is the index of the command it added: with 3 steps before,
    // they are numbered 0 to 2 and the new one is 3. Its content count of 1 shows that the
    // component without a border colour was left out of the entry.
    auto *cmd = dynamic_cast<TPropertyCmd *>(W->UndoManager()->CurrentPage()->Command(undo));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->ContentCount(), 1);
    EXPECT_TRUE(W->CurrentPage()->IsModified());
}

TEST_F(MainWindowDesignSystemTest, LibraryMenuSwitchesLibrariesAndTeamGuestsCannotEdit)
{
    ASSERT_NO_FATAL_FAILURE(SeedSignIn());
    const TUserInfo *user = TUserManager::I().CurrentUser();
    QString second;
    // The milliseconds in the name keep libraries from repeated runs apart on the same account.
    // The command prints the new library's id, which is trimmed of its line end before use.
    ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("design"), QStringLiteral("add-lib"),
                                              QStringLiteral("Second %1").arg(QDateTime::currentMSecsSinceEpoch()),
                                              QStringLiteral("--owner"), user->Email()},
                                             {}, &second),
              0);
    second = second.trimmed();
    ASSERT_TRUE(TDesignUtils::IsResID(second));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtColor));
    // A section in the library that is not shown.
    const QString other = Frame->CurrentLib()->LibID() == second ? LibID : second;
    second = other;
    LibID = other;
    const QString only = Section(rtColor, QStringLiteral("Only here"));
    EXPECT_EQ(ShownSection(only), nullptr);

    // The menu button drops the library list down; choosing the second
    // library loads it from the service (it is not cached yet).
    QAction *choice = nullptr;
    for (QAction *a : Frame->LibsMenu()->actions())
        if (a->data().toString() == second)
            choice = a;
    ASSERT_NE(choice, nullptr);
    // Queued before the click so that the entry is chosen while the menu is down, even if the
    // click does not return until the menu closes.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([this] { return Frame->LibsMenu()->isVisible(); }, 60000));
        QMenu *menu = Frame->LibsMenu();
        brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(choice).center());
    });
    brim::test::UserClick(Frame->MenuButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame->CurrentLib() && Frame->CurrentLib()->LibID() == second; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Frame->Mask()->isVisible(); }, 60000));
    EXPECT_TRUE(choice->isChecked());
    EXPECT_TRUE(Frame->Title().endsWith(QStringLiteral("-") + choice->text()));
    ASSERT_NE(ShownSection(only), nullptr);
    EXPECT_TRUE(ShownSection(only)->AddButton()->isVisible()) << "the owner outside a team edits";

    // A guest of a team sees the library without the add buttons.
    TUserInfo *member = TUserManager::I().CurrentUser();
    // A copy, not a reference, since the guest role is written into the signed-in user that the
    // rest of the program shares. The results are read into variables while the role is in force,
    // and the account is put back before they are checked.
    const TEnterpriseUserInfo keep = member->EnterpriseInfo();
    member->EnterpriseInfo().SetID(7);
    member->EnterpriseInfo().SetRole(erGuest);
    brim::test::UserClick(Frame->RefreshButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Frame->Mask()->isVisible(); }, 60000));
    const bool guestEdits = Frame->CurrentLib()->CanEdit();
    const bool guestButton = ShownSection(only) && ShownSection(only)->AddButton()->isVisible();
    member->EnterpriseInfo() = keep;
    EXPECT_FALSE(guestEdits);
    EXPECT_FALSE(guestButton);
    // The role has been restored by now, but the panel has not been refreshed since, so this still
    // shows what the guest's load left behind.
    EXPECT_FALSE(Frame->ResPanel()->AddBar()->isVisible());
}

TEST_F(MainWindowDesignSystemTest, AccountChangesEmptyAndRefillThePanel)
{
    ASSERT_NO_FATAL_FAILURE(SeedSignIn());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    ASSERT_FALSE(Frame->LibsMenu()->actions().isEmpty());
    brim::test::EnsureSignedOut();
    // A plain pointer could not tell whether signing out destroyed the panel. QPointer turns null
    // in that case, so the check below fails cleanly and the later wait can test it on each poll.
    QPointer<TFrameDesign> frame(Frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->CurrentLib(), nullptr);
    EXPECT_TRUE(frame->LibsMenu()->actions().isEmpty());
    EXPECT_TRUE(frame->Persenter()->Token().isEmpty());
    ASSERT_TRUE(brim::test::EnsureSignedIn());
    brim::test::AppService().PointClientAtService();
    ASSERT_TRUE(QTest::qWaitFor([frame] { return frame && frame->CurrentLib() && !frame->Mask()->isVisible(); }, 60000));
    EXPECT_EQ(frame->CurrentLib()->LibID(), LibID);
}

TEST_F(MainWindowDesignSystemTest, AFontStyleWithAMissingFamilyIsPlacedWithANotice)
{
    TFontStyleRec font;
    font.Name = QStringLiteral("Odd");
    font.FontFamily = QStringLiteral("NoSuchFamily Brimlake");
    font.FontSize = 14;
    font.TextColor = 0xFF000000;
    font.Text = QStringLiteral("Odd text");
    TFontStyleResource *row = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithFontStyle(QStringLiteral("Odd fonts"), font, row));
    const int items = W->RootGroup()->Items().size();
    DragOntoPage(row, QPointF(200, 300));
    ASSERT_EQ(W->RootGroup()->Items().size(), items + 1);
    EXPECT_EQ(W->RootGroup()->Items().last()->GetComponentPropValue(QStringLiteral("MultilineText")).toString(),
              font.Text) << "placed all the same";
    // A toast may be a descendant of the main window or a window of its own, so both places are
    // searched and one match is enough. There is no wait: the notice has to be up when the drop
    // returns.
    bool told = false;
    for (TToast *toast : Window->findChildren<TToast *>())
        told = told || toast->Label()->text().contains(font.FontFamily);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *toast = qobject_cast<TToast *>(w))
            told = told || toast->Label()->text().contains(font.FontFamily);
    EXPECT_TRUE(told) << "the missing family is named in a toast";
}

// A font style clicked while a component without text is selected changes
// nothing and leaves the page unmodified; on a text component it applies.
TEST_F(MainWindowDesignSystemTest, AFontStyleOnAComponentWithoutTextChangesNothing)
{
    TFontStyleRec font;
    font.Name = QStringLiteral("Big");
    font.FontFamily = QStringLiteral("Roboto");
    font.FontSize = 31;
    font.TextColor = 0xFF3366CC;
    font.Text = QStringLiteral("Big text");
    TFontStyleResource *row = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithFontStyle(QStringLiteral("Applied"), font, row));

    // The lambda contains a fatal assertion, which would leave just the lambda, so its calls are
    // wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto clickStyle = [&] {
        ASSERT_NO_FATAL_FAILURE(Reveal(row));
        brim::test::UserClick(row, Qt::LeftButton, {}, row->rect().center());
    };
    // A component with none of the properties a font style sets.
    const QStringList styled = {QStringLiteral("Color"),         QStringLiteral("TextColor"),
                                QStringLiteral("TextSize"),      QStringLiteral("TextFontFamily"),
                                QStringLiteral("TextFontStyles"), QStringLiteral("LineSpacingMultiple"),
                                QStringLiteral("Text"),          QStringLiteral("TextHAlign")};
    TBrimComponent *plain = nullptr;
    for (const QString &type : {QStringLiteral("Image"), QStringLiteral("HotZone"), QStringLiteral("Svg")}) {
        plain = W->ActiveGroup()->CreateNewCom(type, QPointF(40, 40), true, QString());
        if (plain && std::none_of(styled.begin(), styled.end(), [plain](const QString &p) { return plain->HasPublishedProperty(p); }))
            break;
        // A rejected candidate is cleared, so plain stays null if no type qualifies and the check
        // after the loop catches it.
        plain = nullptr;
    }
    ASSERT_NE(plain, nullptr);
    W->ActiveGroup()->SelOneItem(plain);
    W->CurrentPage()->SetIsModified(false);
    const int undo = UndoSteps();
    ASSERT_NO_FATAL_FAILURE(clickStyle());
    EXPECT_EQ(UndoSteps(), undo);
    EXPECT_FALSE(W->CurrentPage()->IsModified());

    // The counterpart with a text component: the same click changes it, which shows that the quiet
    // result above was not due to a click that missed the row.
    TBrimComponent *text = W->ActiveGroup()->CreateNewCom(QStringLiteral("TextArea"), QPointF(200, 200), true, QString());
    ASSERT_NE(text, nullptr);
    W->ActiveGroup()->SelOneItem(text);
    W->CurrentPage()->SetIsModified(false);
    const int before = UndoSteps();
    ASSERT_NO_FATAL_FAILURE(clickStyle());
    EXPECT_EQ(text->GetComponentPropValue(QStringLiteral("TextSize")).toInt(), 31);
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_TRUE(W->CurrentPage()->IsModified());
}

// Shown again after the window shrank, the panel's corner is pulled in to
// 30 pixels from the window's right and bottom edges.
TEST_F(MainWindowDesignSystemTest, ThePanelShownAgainInASmallerWindowStaysInside)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    QWidget *host = Frame->parentWidget();
    ASSERT_NE(host, nullptr);
    QWidget *bar = Frame->TitleBar();
    const QPoint grip(60, 10);
    brim::test::UserPress(bar, Qt::LeftButton, {}, grip);
    // Its top right corner (with the close button) stays inside, low in the window.
    const QPoint to(host->width() - Frame->width() - 5, host->height() - 80);
    // The bar moves under the pointer: each step is aimed at a screen point.
    const QPoint start = bar->mapToGlobal(grip);
    // The pointer has to travel as far as the panel's corner does, so the way from its present
    // corner to the wanted one is added to the point where the bar was gripped.
    const QPoint end = start + host->mapToGlobal(to) - Frame->mapToGlobal(QPoint(0, 0));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(bar, bar->mapFromGlobal(start + (end - start) * i / 4));
    brim::test::UserRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(end));
    ASSERT_EQ(Frame->pos(), to);
    const QPoint dropped = Frame->pos();
    brim::test::UserClick(Frame->CloseButton(), Qt::LeftButton);
    ASSERT_FALSE(Frame->isVisible());

    const QSize smaller = Window->size() - QSize(Frame->width() + 60, 300);
    Window->resize(smaller);
    // The window must end up smaller than the panel's old corner plus the 30-pixel margin, or
    // nothing would be pulled in. For the example above the host shrinks by 360 to 1040, which is
    // below 1095 + 30 = 1125, and the panel then comes back at x = 1040 - 30 = 1010.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->width() < dropped.x() + 30 && host->height() < dropped.y() + 30; }, 60000))
        << "the window did not shrink past the panel";
    QWidget *button = Window->Control(QStringLiteral("Btn_Design"));
    ASSERT_TRUE(button->isVisible());
    brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(Frame->isVisible());
    EXPECT_EQ(Frame->pos(), QPoint(host->width() - 30, host->height() - 30));
}

TEST_F(MainWindowDesignSystemTest, WithoutTheServiceThePanelShowsTheCachedLibrary)
{
    ASSERT_NO_FATAL_FAILURE(SeedSignIn());
    const QString colours = Section(rtColor, QStringLiteral("Offline"));
    AddRes(rtColor, colours, QStringLiteral("{\"name\":\"Kept\",\"value\":\"rgba(1,2,3,1)\"}"));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenPanel());
    ASSERT_NO_FATAL_FAILURE(ChooseEntity(rtColor));
    ASSERT_EQ(Tiles<TColorResource>(colours).size(), 1);
    // The panel goes (as at the end of the program); its cache stays on disk.
    TDesignSystemPluginManager::DisposeOfSelf();
    TDesignSystemPluginManager::I().AlertProc = [this](const QString &AText) { Alerts << AText; };

    // Nobody listens at the service's address any more.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    // The three regional hosts get the same dead address, so it does not matter which one the
    // client picks. The address is captured by value because the provider is called after this
    // statement is done.
    SetServiceSettingsProvider([dead] {
        TServiceSettings s = ServiceSettingsFromOptions();
        s.MainlandApiHost = s.InternationalApiHost = s.JapaneseApiHost = dead;
        return s;
    });
    QWidget *button = Window->Control(QStringLiteral("Btn_Design"));
    brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center());
    Frame = TDesignSystemPluginManager::I().View();
    ASSERT_NE(Frame, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Frame->Mask()->isVisible(); }, 60000));
    EXPECT_FALSE(Frame->BusyIndicator()->IsAnimating()) << "the busy indicator stops with the mask";
    Frame->SetLoaded(false);
    EXPECT_TRUE(Frame->BusyIndicator()->IsAnimating());
    Frame->SetLoaded(true);
    // A sign-in that fails falls back to the cache without an error.
    EXPECT_EQ(Frame->StateLabel()->text(), QStringLiteral("Loaded."));
    EXPECT_FALSE(Frame->StateLabel()->styleSheet().contains(QStringLiteral("FF9555"))) << "not shown as an error";
    EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(Frame->CurrentLib(), nullptr);
    EXPECT_EQ(Frame->CurrentLib()->LibID(), LibID);
    EXPECT_EQ(Frame->EntityBar()->SelectedType(), rtColor) << "the chosen entity is kept";
    // The colour was seeded through the service and is now shown with the service out of reach, so
    // it can only have come from the cache that the first panel wrote.
    EXPECT_EQ(Tiles<TColorResource>(colours).size(), 1);
}

// The style library's thumbnail popup asks where it goes: under the
// floating design-system panel while that shows, on top of the window when
// it does not.
TEST_F(MainWindowDesignSystemTest, TheStyleThumbnailStaysUnderTheFloatingPanel)
{
    Open();
    OpenPanel();
    // Beside the floating panel, where a user can click it.
    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 700, 300);
    ASSERT_NE(button, nullptr);
    // The inserted button is deselected first, so that the click below selects it the way a user
    // would and brings up its styles.
    W->ActiveGroup()->SelNone(true);
    ASSERT_TRUE(brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, OnPage(button->BoundsRect().center())));
    auto *styles = Window->findChild<TFrameComStyleLibrary *>();
    ASSERT_TRUE(styles && styles->isVisible() && styles->AddItem());
    QListWidget *list = styles->Lst_Styles;
    const int before = list->count();
    // A click on the add entry makes a new style from the selection. It goes in at row 0, which is
    // why the tile is taken from there and compared with the add entry.
    brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(styles->AddItem()).center());
    ASSERT_EQ(list->count(), before + 1);
    QListWidgetItem *tile = list->item(0);
    ASSERT_NE(tile, styles->AddItem());
    // Pointer moves sent to the list, as the platform sends them.
    const auto hover = [&](QListWidgetItem *AItem) {
        QWidget *vp = list->viewport();
        // A null item stands for leaving the list: the point lies outside the viewport, so no
        // entry is under the pointer and the popup hides.
        const QPoint at = AItem ? list->visualItemRect(AItem).center() : QPoint(-5, -5);
        QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    };
    hover(tile);
    QWidget *popup = styles->ThumbPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    // The stacking checks below compare positions among the children of one parent, so they mean
    // something only if the popup and the panel are siblings.
    ASSERT_EQ(popup->parentWidget(), Frame->parentWidget());
    // Under the panel, over the page area it is shown on.
    QWidget *work = View();
    while (work && work->parentWidget() != popup->parentWidget())
        work = work->parentWidget();
    ASSERT_NE(work, nullptr);
    // Qt paints siblings in the order of their parent's child list, the later ones on top, so a
    // smaller index means lying underneath.
    EXPECT_LT(ChildIndexOf(popup), ChildIndexOf(Frame)) << "under the panel";
    EXPECT_GT(ChildIndexOf(popup), ChildIndexOf(work)) << "over the page area";

    brim::test::UserClick(Frame->findChild<QToolButton *>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    ASSERT_FALSE(Frame->isVisible());
    hover(nullptr);
    ASSERT_FALSE(popup->isVisible());
    hover(tile);
    ASSERT_TRUE(popup->isVisible());
    // The last direct child widget is the topmost one: among 12 children that is index 11.
    EXPECT_EQ(ChildIndexOf(popup), int(Window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size()) - 1)
        << "on top of the window";
}

} // namespace
