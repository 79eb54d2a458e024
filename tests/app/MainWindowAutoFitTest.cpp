// The main window's auto-fill: the command shows while a pack is installed,
// its button opens the panel below it, the panel's views follow the canvas
// selection, and filling text and then a picture into a label, a text area
// and an image are one undo step each. A label in a repeater's seed item
// fills its match in the other items.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "assets/autofill/UAutoFitComponents.h"
#include "assets/autofill/UAutoFitManager.h"
#include "assets/autofill/UAutoFitResource.h"
#include "components/basic/UBrimComExtsRepeater.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "libs/vxlib/kit/VxAction.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "options/UBrimLakeOptions.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowAutoFitTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const QString folder = TAutoFitCategorys::I().ResourceFolder();
        QDir(folder).removeRecursively();
        ASSERT_EQ(TAutoFitManager::ExtractResource(TAutoFitManager::ArchiveFileName(), folder),
                  TAutoFitExtractResult::Extracted);
        TAutoFitCategorys::I().Reload();
        GetAppOption()->AutoFitData = TAutoFitData();
        ShowWindow(1400, 900);
        QApplication::setActiveWindow(Window.get());
        W = OpenNewProject(QStringLiteral("Fill.bl"));
        ASSERT_NE(W, nullptr);
        W->ApplyScale(1.0f);
        View = qobject_cast<QGraphicsView *>(Window->PageWorkView());
        ASSERT_NE(View, nullptr);
    }
    void TearDown() override
    {
        TAutoFitManager::I()->Hide();
        MainWindowFixture::TearDown();
    }
    QWidget *Port() const { return View->viewport(); }
    QPoint CenterOf(TBrimComponent *ACom) const { return View->mapFromScene(ACom->AbsoluteRect().center()); }
    TBrimComponent *Add(const char *AType, float X, float Y)
    {
        TBrimComponent *c = Window->InsertComFromLibrary(QLatin1String(AType), false, X, Y);
        W->ActiveGroup()->SelNone(true);
        return c;
    }
    TFrame_AutoFitSetting *Panel() const { return TAutoFitManager::I()->Panel(); }
    // A point of the page from which a block of ASize view pixels lies in
    // the view clear of the open panel; null when there is no such room.
    QPointF ClearOfPanel(QSize ASize) const
    {
        const QRect panel(Port()->mapFrom(Window.get(), Panel()->pos()), Panel()->size());
        const QRect port = Port()->rect();
        for (const QPoint corner : {QPoint(20, 20), QPoint(panel.right() + 20, 20), QPoint(20, panel.bottom() + 20)}) {
            const QRect block(corner, ASize);
            if (port.contains(block) && !block.intersects(panel))
                return W->ActiveGroup()->AbsoluteToLocal(View->mapToScene(corner));
        }
        return {};
    }
    static void Click(QWidget *AWidget) { brim::test::UserClick(AWidget, Qt::LeftButton, {}, AWidget->rect().center()); }
    void OpenPanel()
    {
        Window->ActionListUpdate();
        QWidget *button = Window->Control(QStringLiteral("Btn_AutoFit"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        Click(button);
        ASSERT_TRUE(Panel() && Panel()->isVisible());
    }
    static QString Prop(TBrimComponent *ACom, const char *AName)
    {
        return ACom->GetComponentPropValue(QLatin1String(AName)).toString();
    }
    int UndoCount() const { return W->UndoManager()->CurrentPage()->Header(); }

    TBrimPageWorker *W = nullptr;
    QGraphicsView *View = nullptr;
};

TEST_F(MainWindowAutoFitTest, TextThenAPictureFillTheSelectionInOneUndoStepEach)
{
    // The command's button opens the panel 6 below it.
    OpenPanel();
    QWidget *button = Window->Control(QStringLiteral("Btn_AutoFit"));
    EXPECT_EQ(Panel()->pos(), button->mapTo(Window.get(), QPoint(0, button->height() + 6)));
    EXPECT_FALSE(Panel()->TextFrame()->isEnabled()) << "nothing selected";

    // The panel stands over the canvas: the components go where it leaves
    // them in sight, as a user would place them.
    const QPointF at = ClearOfPanel(QSize(440, 240));
    ASSERT_FALSE(at.isNull()) << "the panel leaves no room in the view";
    TBrimComponent *label = Add("Label", float(at.x()), float(at.y()));
    TBrimComponent *area = Add("TextArea", float(at.x()), float(at.y() + 100));
    TBrimComponent *image = Add("Image", float(at.x() + 300), float(at.y()));
    ASSERT_TRUE(label && area && image);
    const QString labelText = Prop(label, "Text"), areaText = Prop(area, "MultilineText"), url = Prop(image, "URL");

    // Label, text area and image selected on the canvas: both views can fill.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(label));
    brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(area));
    brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(image));
    ASSERT_EQ(W->ActiveGroup()->SelItems().size(), 3);
    EXPECT_TRUE(Panel()->TextFrame()->isEnabled());
    EXPECT_TRUE(Panel()->ImageFrame()->isEnabled());

    // Filler text: label and text area change together, one undo step.
    const int before = UndoCount();
    Click(Panel()->TextFrame()->TextRow());
    ASSERT_TRUE(Panel()->TextFrame()->TextCallout()->isVisible());
    Click(Panel()->TextFrame()->FitTextButton());
    const QString filledLabel = Prop(label, "Text"), filledArea = Prop(area, "MultilineText");
    EXPECT_NE(filledLabel, labelText);
    EXPECT_NE(filledArea, areaText);
    EXPECT_FALSE(filledLabel.isEmpty());
    EXPECT_LE(filledLabel.size(), 30);
    EXPECT_EQ(Prop(image, "URL"), url) << "a text request leaves pictures alone";
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_TRUE(W->CurrentPage()->IsModified());

    // A picture from the image tab: one more step.
    Click(Panel()->TabBar()->Items()[1]);
    ASSERT_TRUE(Panel()->ImageFrame()->isVisible());
    Click(Panel()->ImageFrame()->CategoryItems()[0]);
    const QString filledURL = Prop(image, "URL");
    EXPECT_TRUE(filledURL.contains(QLatin1String("autoFitResource2/image/avatar"))) << filledURL.toStdString();
    EXPECT_EQ(Prop(label, "Text"), filledLabel);
    EXPECT_EQ(UndoCount(), before + 2);

    // Ctrl+Z where the focus is (the panel's last click left it there)
    // takes back the picture, then both texts.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_EQ(Prop(image, "URL"), url);
    EXPECT_EQ(Prop(label, "Text"), filledLabel);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_EQ(Prop(label, "Text"), labelText);
    EXPECT_EQ(Prop(area, "MultilineText"), areaText);

    // Only a picture selected: the text view is off.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(image));
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{image});
    EXPECT_FALSE(Panel()->TextFrame()->isEnabled());
    EXPECT_TRUE(Panel()->ImageFrame()->isEnabled());

    // The button closes the panel again.
    Click(button);
    EXPECT_FALSE(Panel()->isVisible());

    // Without a pack the command is not offered.
    QDir(TAutoFitCategorys::I().ResourceFolder()).removeRecursively();
    TAutoFitCategorys::I().Reload();
    Window->ActionListUpdate();
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_AutoFit"))->isVisible());
}

TEST_F(MainWindowAutoFitTest, ALabelInARepeatersSeedFillsItsMatchInTheOtherItems)
{
    auto cell = [](const char *AID, int ARow) {
        return QStringLiteral("<control controlID=\"%1\" controlTypeID=\"RepeaterItem\" x=\"0\" y=\"0\" w=\"120\" "
                              "h=\"40\" zOrder=\"0\" repeatID=\"CELL\"><row>%2</row><col>0</col>"
                              "<groupChildrenDescriptors><control controlID=\"%1L\" controlTypeID=\"Label\" x=\"10\" "
                              "y=\"5\" w=\"100\" h=\"30\" zOrder=\"0\" repeatID=\"LABEL\"><text>one</text></control>"
                              "</groupChildrenDescriptors></control>")
            .arg(QLatin1String(AID))
            .arg(ARow);
    };
    const QString xml = QStringLiteral("<controls><control controlID=\"R\" controlTypeID=\"Repeater\" x=\"100\" y=\"100\" "
                                       "w=\"120\" h=\"120\" zOrder=\"0\"><layout>rlVert</layout><itemWidth>120</itemWidth>"
                                       "<itemHeight>40</itemHeight><groupChildrenDescriptors>") +
                        cell("C1", 0) + cell("C2", 1) + cell("C3", 2) + QStringLiteral("</groupChildrenDescriptors></control></controls>");
    QList<TBrimComponent *> made;
    W->RootGroup()->CreateComItemsByXMLStr(xml, &made, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmAuto, false);
    ASSERT_EQ(made.size(), 1);
    auto *rep = dynamic_cast<TBrimRepeater *>(made.first());
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(rep->Cells().size(), 3);
    QList<TBrimComponent *> labels;
    for (TBrimRepeaterItem *c : rep->Cells())
        labels << c->Items().first();
    // The first edit of a repeater explains itself in a prompt: answered here.
    TBrimRepeater::SetTipsProc([](const QString &) { return true; });
    auto noTips = qScopeGuard([] { TBrimRepeater::SetTipsProc(nullptr); });
    W->RootGroup()->SelOneItem(rep);
    W->UpdateSelection(true);
    W->EditGroup(rep, false, nullptr);
    ASSERT_NE(rep->EditingItem(), nullptr);
    TBrimComponent *seed = rep->EditingItem()->Items().first();

    // The seed's label picked on the canvas, a male name from the panel.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(seed));
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{seed});
    OpenPanel();
    Click(Panel()->TextFrame()->PeopleRow());
    const int before = UndoCount();
    Click(Panel()->TextFrame()->MaleButton());
    const QStringList males = TAutoFitCategorys::I().TextCategory()->GetItem(dtPeopleName)->GetItem(int(ptMale))->Info().split(QLatin1Char(','));
    QStringList filled;
    for (TBrimComponent *l : labels) {
        filled << Prop(l, "Text");
        EXPECT_TRUE(males.contains(filled.last())) << filled.last().toStdString();
    }
    // Edits inside a repeater's item are not recorded for undo (the undo
    // manager is off while an item is edited): the fill adds no step either.
    EXPECT_EQ(UndoCount(), before);
    EXPECT_FALSE(W->UndoManager()->Enable());
    W->EndEditAllGroup();
    EXPECT_TRUE(W->UndoManager()->Enable());
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(Prop(labels[i], "Text"), filled[i]) << "the fill stays after the edit ends";
    }
}

namespace {

// Pictures of the panel on a real (virtual) X display: the text tab with the
// dates pop-out open, and the picture tab; they go to the screenshots folder.
class AutoFitUnderX : public MainWindowAutoFitTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        }
        MainWindowAutoFitTest::SetUp();
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void Shot(const QString &AName)
    {
        QCoreApplication::processEvents();
        QScreen *screen = Window->screen();
        ASSERT_NE(screen, nullptr);
        const QPixmap shot = screen->grabWindow(0);
        EXPECT_TRUE(shot.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/autofit-") + AName + QStringLiteral(".png")));
        // The panel is drawn: its title bar's dark grey is on the screen.
        const QPoint title = Panel()->TitleBar()->mapToGlobal(QPoint(Panel()->TitleBar()->width() - 40, 10)) - Window->screen()->geometry().topLeft();
        EXPECT_EQ(shot.toImage().pixelColor(title * shot.devicePixelRatio()), QColor(0x50, 0x50, 0x50)) << AName.toStdString();
    }
};

} // namespace

TEST_F(AutoFitUnderX, ThePanelOnBothTabsWithAPopOutOpen)
{
    TBrimComponent *label = Add("Label", 520, 80);
    TBrimComponent *image = Add("Image", 520, 200);
    ASSERT_TRUE(label && image);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(label));
    brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(image));
    OpenPanel();
    Click(Panel()->TabBar()->Items()[0]);
    Click(Panel()->TextFrame()->DatesRow());
    ASSERT_TRUE(Panel()->TextFrame()->DatesCallout()->isVisible());
    Shot(QStringLiteral("text-dates"));
    Click(Panel()->TextFrame()->DatesRow());
    Click(Panel()->TextFrame()->TextRow());
    Shot(QStringLiteral("text-length"));
    Click(Panel()->TabBar()->Items()[1]);
    Click(Panel()->ImageFrame()->CategoryItems()[1]);
    EXPECT_TRUE(Prop(image, "URL").contains(QLatin1String("/image/")));
    Shot(QStringLiteral("pictures"));
}

} // namespace
