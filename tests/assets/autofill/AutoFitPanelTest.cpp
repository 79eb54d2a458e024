// The floating auto-fill panel driven with the mouse and keys: pop-outs open
// one at a time and toggle, every choice ends in one request, the length
// boxes fill at once and are remembered, a view is disabled for a selection
// it cannot fill, and the title bar moves the panel inside its window.
#include "assets/autofill/UAutoFitComponents.h"
#include "support/UserInput.h"
#include "assets/autofill/UAutoFitManager.h"
#include "assets/autofill/UAutoFitResource.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brim::test;

namespace {

// Each test drives a real panel on a shown window, with a newly unpacked pack and default options.
// The panel hands every request to a callback that appends it to Requests, so a test can check
// what was asked, in which order, and that nothing was asked at all.
class AutoFitPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureInterfaceTexts();
        // English is set first because the tests compare captions such as "Name" and "Male" word
        // for word.
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        const QString folder = TAutoFitCategorys::I().ResourceFolder();
        // The old folder goes first, so the extraction starts from nothing and has to answer
        // Extracted.
        QDir(folder).removeRecursively();
        ASSERT_EQ(TAutoFitManager::ExtractResource(TAutoFitManager::ArchiveFileName(), folder),
                  TAutoFitExtractResult::Extracted);
        // The categories are a singleton that outlives the tests. They must read the unpacked
        // files before the panel below is built on them.
        TAutoFitCategorys::I().Reload();
        TAutoFitData &opt = GetAppOption()->AutoFitData;
        // The options belong to the whole application and the panel writes lengths, the chosen tab
        // and its place into them. Without this reset one test would start with the values of
        // another.
        opt = TAutoFitData();
        Host.resize(1000, 700);
        Host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
        Panel = new TFrame_AutoFitSetting(&Host);
        Panel->SetOnAutoFit([this](const TAutoFitParams &p) { Requests << p; });
        Panel->move(100, 100);
        Panel->show();
        Panel->UpdateCategoryEnabledState({ftText, ftImage});
    }
    void TearDown() override
    {
        // Panel is a child of Host but is deleted here first; Qt takes a deleted child off its
        // parent, so Host does not delete it again. If SetUp stopped early, Panel is still null
        // and the delete does nothing.
        delete Panel;
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
        TAutoFitCategorys::I().Reload();
    }
    TFrame_AutoFitText *Text() const { return Panel->TextFrame(); }
    // A negative x means the middle of the widget, which is what the default point (-1, -1)
    // selects. Any other point is in the widget's own coordinates.
    static void Click(QWidget *AWidget, QPoint AAt = QPoint(-1, -1))
    {
        brim::test::UserClick(AWidget, Qt::LeftButton, {}, AAt.x() < 0 ? AWidget->rect().center() : AAt);
    }
    // An open pop-out covers the rows below it but their right ends.
    static void ClickRightEnd(QWidget *ARow) { Click(ARow, QPoint(ARow->width() - 4, ARow->height() / 2)); }
    // The order is people, dates, text, so {false, true, false} means that only the date formats
    // are open.
    QList<bool> Open() const
    {
        return {Text()->PeopleCallout()->isVisible(), Text()->DatesCallout()->isVisible(),
                Text()->TextCallout()->isVisible()};
    }

    QWidget Host;
    TFrame_AutoFitSetting *Panel = nullptr;
    // Not cleared within a test, so sizes and indexes count from the start of that test.
    QList<TAutoFitParams> Requests;
};

TEST_F(AutoFitPanelTest, PopOutsToggleOneAtATimeAndEveryChoiceFires)
{
    EXPECT_EQ(Text()->PeopleRow()->Text(), QStringLiteral("Name"));
    EXPECT_EQ(Text()->MaleButton()->text(), QStringLiteral("Male"));
    EXPECT_EQ(Open(), (QList<bool>{false, false, false}));
    Click(Text()->DatesRow());
    EXPECT_EQ(Open(), (QList<bool>{false, true, false}));
    EXPECT_EQ(Text()->DatesList()->currentRow(), 0) << "the first format is selected";
    Click(Text()->DatesRow());
    EXPECT_EQ(Open(), (QList<bool>{false, false, false})) << "a second click closes it";
    Click(Text()->PeopleRow());
    // The people pop-out is still open at this point. It has to close because another one opens,
    // without a click on its own row.
    ClickRightEnd(Text()->TextRow());
    EXPECT_EQ(Open(), (QList<bool>{false, false, true}));
    // Opening and closing pop-outs alone must not ask for a fill.
    EXPECT_TRUE(Requests.isEmpty());

    // E-mail fills at once and closes every pop-out.
    ClickRightEnd(Text()->EmailRow());
    EXPECT_EQ(Open(), (QList<bool>{false, false, false}));
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].FitType, ftText);
    EXPECT_EQ(Requests[0].StringDataType, dtEmail);

    // A gender button.
    Click(Text()->PeopleRow());
    Click(Text()->FemaleButton());
    EXPECT_FALSE(Text()->PeopleCallout()->isVisible());
    ASSERT_EQ(Requests.size(), 2);
    EXPECT_EQ(Requests[1].StringDataType, dtPeopleName);
    // The gender travels as a plain number in AdditionalInfo, while the date formats below use the
    // same field for a string.
    EXPECT_EQ(Requests[1].AdditionalInfo.toInt(), int(ptFamale));

    // A date format by click, then by Enter on the selected row.
    Click(Text()->DatesRow());
    QListWidget *list = Text()->DatesList();
    ASSERT_GE(list->count(), 3);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list.
    Click(list->viewport(), list->visualItemRect(list->item(1)).center());
    EXPECT_FALSE(Text()->DatesCallout()->isVisible());
    ASSERT_EQ(Requests.size(), 3);
    EXPECT_EQ(Requests[2].StringDataType, dtDates);
    EXPECT_EQ(Requests[2].AdditionalInfo.toString(), list->item(1)->data(Qt::UserRole).toString());
    Click(Text()->DatesRow());
    // Only Enter may confirm. Had moving the selection fired as well, the count below would be 5
    // and not 4.
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(Text()->DatesCallout()->isVisible());
    ASSERT_EQ(Requests.size(), 4);
    EXPECT_EQ(Requests[3].AdditionalInfo.toString(), list->item(2)->data(Qt::UserRole).toString());
}

TEST_F(AutoFitPanelTest, LengthBoxesFillAtOnceAndAreRemembered)
{
    Click(Text()->TextRow());
    EXPECT_EQ(int(Text()->MinBox()->value()), 10);
    EXPECT_EQ(int(Text()->MaxBox()->value()), 30);
    // One step up takes the upper length from 30 to 50. The request must follow from the key
    // alone, with no press of the fill button.
    QTest::keyClick(Text()->MaxBox(), Qt::Key_Up);
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].StringDataType, dtText);
    EXPECT_EQ(Requests[0].TextLength.MinLength, 10);
    EXPECT_EQ(Requests[0].TextLength.MaxLength, 50);
    EXPECT_EQ(GetAppOption()->AutoFitData.MaxTextLength, 50);
    // The button sends the remembered lengths once more, so the second request carries 50 again
    // and not the default 30.
    Click(Text()->FitTextButton());
    EXPECT_FALSE(Text()->TextCallout()->isVisible());
    ASSERT_EQ(Requests.size(), 2);
    EXPECT_EQ(Requests[1].TextLength.MaxLength, 50);
}

TEST_F(AutoFitPanelTest, ViewsFollowTheSelectionAndTheTabs)
{
    // A pop-out is left open on purpose: disabling its view has to close it too.
    Click(Text()->PeopleRow());
    Panel->UpdateCategoryEnabledState({ftImage});
    EXPECT_FALSE(Text()->isEnabled());
    EXPECT_EQ(Open(), (QList<bool>{false, false, false}));
    EXPECT_TRUE(Panel->ImageFrame()->isEnabled());
    Click(Text()->EmailRow());
    EXPECT_TRUE(Requests.isEmpty()) << "a disabled view fires nothing";

    // The picture tab shows its rows; a row asks for its folder.
    ASSERT_EQ(Panel->TabBar()->ItemCount(), 2);
    Click(Panel->TabBar()->Items()[1]);
    EXPECT_TRUE(Panel->ImageFrame()->isVisible());
    EXPECT_FALSE(Text()->isVisible());
    EXPECT_EQ(GetAppOption()->AutoFitData.FitType, ftImage);
    const QList<TAutoFitCategoryItem *> rows = Panel->ImageFrame()->CategoryItems();
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[0]->Text(), QStringLiteral("Avatars"));
    Click(rows[1]);
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].FitType, ftImage);
    EXPECT_EQ(Requests[0].ImageCategory, rows[1]->CategoryID());

    // Captions follow the interface language.
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("ja-JP")));
    // The order matters: the language first, then the pack under that language, and only then the
    // panel's texts.
    TAutoFitCategorys::I().Reload();
    Panel->ApplyTexts();
    // The rows are fetched again here, so the check does not depend on the earlier pointers
    // outliving ApplyTexts.
    EXPECT_EQ(Panel->ImageFrame()->CategoryItems()[0]->Text(), QString::fromUtf8("アバター"));
    EXPECT_EQ(Text()->PeopleRow()->Text(), QString::fromUtf8("名前"));
}

TEST_F(AutoFitPanelTest, TheTitleBarMovesThePanelInsideItsWindow)
{
    QWidget *title = Panel->TitleBar();
    const QPoint grip(100, 10);
    // Released where it was pressed: no custom place.
    brim::test::UserPress(title, Qt::LeftButton, {}, grip);
    brim::test::UserRelease(title, Qt::LeftButton, {}, grip);
    EXPECT_FALSE(GetAppOption()->AutoFitData.IsCustomPositon);
    EXPECT_EQ(Panel->pos(), QPoint(100, 100));

    struct Case
    {
        QPoint By;
        QPoint Expected;
    };
    // The panel may leave the window on the left until only its close button and 20 more pixels
    // show. With a button 20 wide and a panel 300 wide that would be 20 + 20 - 300 = -260.
    const int minX = 20 + Panel->CloseButton()->width() - Panel->width();
    // Each drag starts where the one before ended. The second keeps y at 140 from the first, the
    // third keeps minX, and the last stops at 999 - 20 = 979 and 699 - 20 = 679, since right() and
    // bottom() are one less than the size.
    const Case cases[] = {{{50, 40}, {150, 140}},
                          {{-2000, 0}, {minX, 140}},
                          {{0, -2000}, {minX, 0}},
                          {{5000, 5000}, {Host.rect().right() - 20, Host.rect().bottom() - 20}}};
    for (const Case &c : cases) {
        // Taken where the title bar shows: a panel pushed out to the left
        // keeps only its right end in the window.
        QPoint at = grip;
        // The usual grip is tried first. If it cannot be clicked, the search starts 5 pixels from
        // the right end and goes left in steps of 5 until a point can be.
        for (int x = title->width() - 5; x > 0 && !brim::test::IsUserClickable(title, at); x -= 5)
            at = QPoint(x, grip.y());
        brim::test::UserPress(title, Qt::LeftButton, {}, at);
        QTest::mouseMove(title, at + c.By);
        brim::test::UserRelease(title, Qt::LeftButton, {}, at + c.By);
        EXPECT_EQ(Panel->pos(), c.Expected) << c.By.x() << "," << c.By.y();
    }
    EXPECT_TRUE(GetAppOption()->AutoFitData.IsCustomPositon);
    EXPECT_EQ(GetAppOption()->AutoFitData.LastPosition, QPointF(Panel->pos()));
    // A smaller window pulls the panel back in.
    Host.resize(600, 400);
    // The same limit as in the last drag, for the smaller window: 599 - 20 = 579 and 399 - 20 =
    // 379.
    const QPoint pulled(579, 379);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel->pos() == pulled; }, 60000)) << Panel->pos().x() << "," << Panel->pos().y();

    // Its close button is in reach again once the window grows.
    Host.resize(1000, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return brim::test::IsUserClickable(Panel->CloseButton()); }, 60000))
        << brim::test::WhyUnclickable(Panel->CloseButton()).toStdString();
    Click(Panel->CloseButton());
    // Closing only hides the panel. It must not delete it, because it is read here and deleted in
    // TearDown.
    EXPECT_FALSE(Panel->isVisible());
}

} // namespace
