// The transition picker of the page-links tab in the main window: in a
// phone project a click on a tile gives the selected component's links that
// transition and marks the page changed.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimComBase.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimLinksData.h"
#include "interactions/runtime/UAnimate.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "properties/FramePropNavigateBar.h"
#include "properties/UPageLinkPanel.h"
#include "properties/UPropPanelContainer.h"

#include <QTest>
#include "vx/VxWait.h"

namespace {

// Adds nothing to the fixture and only gives the test its own suite name.
class MainWindowTransitionTest : public brim::test::MainWindowFixture
{
};

TEST_F(MainWindowTransitionTest, APickedTransitionGoesToTheSelectedComponentsLinks)
{
    // Set before the window is shown, as the test needs the property panel on screen to click in
    // it.
    GetAppOption()->IsRightPanelVisible = true;
    ShowWindow(1400, 860);
    TBrimPageWorker *w = OpenNewProject(QStringLiteral("Phone.bl"), {QStringLiteral("--platform"),
                                                                     QStringLiteral("mobile")});
    ASSERT_NE(w, nullptr);
    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0);
    ASSERT_NE(button, nullptr);
    TBrimPropPanelContainer *props = Window->findChild<TBrimPropPanelContainer *>();
    ASSERT_NE(props, nullptr);
    // The tab switch can only be clicked once the panel is visible. The picker on that tab is
    // waited for in the same way.
    BRIM_WAIT_TRUE(props->isVisible(), 10000);
    brim::test::UserClick(props->SwitchBar()->Rect_PageLink, Qt::LeftButton);
    TAniSelector *picker = props->PageLinkPanel()->AniSelector();
    BRIM_WAIT_TRUE(picker->isVisible(), 10000);
    ASSERT_EQ(picker->Items().size(), 10);
    // With no tile selected the picker counts as AmIris, so the new button's links must then hold
    // AmIris too.
    EXPECT_EQ(picker->SelItem() ? picker->SelItem()->AniType() : AmIris, button->LinkList()->Animate());

    // Inserting the button may already have marked the page, so the flag is cleared to let the
    // last check speak for the click alone.
    w->CurrentPage()->SetIsModified(false);
    brim::test::UserClick(picker->ItemOf(AmPushUp), Qt::LeftButton);
    EXPECT_EQ(button->LinkList()->Animate(), AmPushUp);
    // The pick is also remembered in the application options, apart from the component's own
    // links.
    EXPECT_EQ(GetAppOption()->Worker.LastLinkAnimateType, AmPushUp);
    EXPECT_TRUE(w->CurrentPage()->IsModified());
}

} // namespace
