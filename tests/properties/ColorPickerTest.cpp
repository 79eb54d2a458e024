// Taking a colour from the frozen main window.
#include "libs/vxlib/USysUtils.h"
#include "support/UserInput.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "properties/colors/UBrimColorPicker.h"
#include "vx/VxWait.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shows a main window with two known background colours, starts the picker over it and drives the
// panel by mouse and keys. Start freezes a picture of the window and suspends the application, and
// the panel answers from that picture until the picking ends and the status returns to normal. The
// main form has to be registered before the picker starts. The magnifier is tested alone on a
// small image.
class ColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Main = std::make_unique<QWidget>();
        Main->resize(500, 400);
        Main->setAutoFillBackground(true);
        QPalette pal = Main->palette();
        pal.setColor(QPalette::Window, QColor(0x11, 0x22, 0x33));
        Main->setPalette(pal);
        Red = new QWidget(Main.get());
        Red->setGeometry(100, 100, 50, 50);
        Red->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, QColor(0xFF, 0, 0));
        Red->setPalette(pal);
        SetMainForm(Main.get());
        ASSERT_TRUE(vxtest::ShowActive(Main.get()));
        Picker = new TPicker(Main.get());
    }
    void TearDown() override
    {
        // The global main form is cleared first, so that it does not point to a destroyed window.
        SetMainForm(nullptr);
        Main.reset();
    }

    std::unique_ptr<QWidget> Main;
    QWidget *Red = nullptr;
    TPicker *Picker = nullptr;
};

TEST_F(ColorPickerTest, LeftClickTakesTheColourOfTheFrozenPicture)
{
    quint32 picked = 0;
    int reports = 0;
    // The handler ends the picking itself, and the checks after the click rely on that.
    Picker->OnPickColorChanged = [&](QObject *, quint32 c) {
        picked = c;
        ++reports;
        Picker->StopPicking();
    };
    Picker->Start();
    TPickPanel *panel = Picker->PickPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asSuspend);
    // Changes after the start are not seen.
    Red->hide();
    // (120,120) lies inside the red child, which spans 100 to 149 and is hidden by now but still
    // in the picture.
    QTest::mouseMove(panel, QPoint(120, 120));
    EXPECT_EQ(panel->ColorLabel()->text(), QStringLiteral("#FF0000"));
    EXPECT_EQ(panel->PositionLabel()->text(), QStringLiteral("x,y=(120,120)"));
    brim::test::UserClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(picked, 0xFF112233u);
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
    EXPECT_EQ(Picker->PickPanel(), nullptr);
}

TEST_F(ColorPickerTest, EscapeAndRightClickCancel)
{
    int reports = 0;
    Picker->OnPickColorChanged = [&](QObject *, quint32) { ++reports; };
    Picker->Start();
    QTest::keyClick(Picker->PickPanel(), Qt::Key_Escape);
    EXPECT_EQ(Picker->PickPanel(), nullptr);
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
    Picker->Start();
    brim::test::UserClick(Picker->PickPanel(), Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(Picker->PickPanel(), nullptr);
    EXPECT_EQ(reports, 0);
    QTest::qWait(10); // the panels are freed later
}

TEST_F(ColorPickerTest, InformationBoxJumpsAwayFromTheMouse)
{
    Picker->Start();
    TPickPanel *panel = Picker->PickPanel();
    QWidget *box = panel->InfoBox();
    ASSERT_EQ(box->pos(), QPoint(0, 0));
    QTest::mouseMove(panel, QPoint(50, 50));
    // The box is 208 by 260. At (50,50) the mouse is under it in the top left corner, so it moves
    // to (292,140) at the bottom right; (450,350) lies in there and sends it back.
    EXPECT_EQ(box->pos(), QPoint(500 - 208, 400 - 260));
    QTest::mouseMove(panel, QPoint(450, 350));
    EXPECT_EQ(box->pos(), QPoint(0, 0));
    Picker->StopPicking();
}

TEST_F(ColorPickerTest, MagnifierShowsBlackOutsideThePicture)
{
    TMagnifier m;
    QImage pic(30, 30, QImage::Format_ARGB32);
    pic.fill(0xFF00FF00);
    m.BmpData = pic;
    m.SetMousePos(QPoint(0, 0));
    const QImage shot = m.MakeScreenshotWithNotScenceScale();
    ASSERT_EQ(shot.size(), QSize(200, 200));
    // The 200 pixels show 20 cells of 10 with the mouse in cell 10, so pixel 25 falls in cell 2
    // and reads 2 - 10 = -8.
    EXPECT_EQ(shot.pixel(25, 25), 0xFF000000u);   // cell (2,2): pixel (-8,-8)
    EXPECT_EQ(shot.pixel(155, 155), 0xFF00FF00u); // cell (15,15): pixel (5,5)
    EXPECT_EQ(shot.pixel(100, 100), 0xFFFE4066u); // marker around the centre cell
    TMagnifier empty;
    const QImage none = empty.MakeScreenshotWithNotScenceScale();
    // Without a source picture the result is transparent here, with no marker.
    EXPECT_EQ(qAlpha(none.pixel(100, 100)), 0);
}

} // namespace
