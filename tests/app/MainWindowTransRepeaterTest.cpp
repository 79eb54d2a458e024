// The window's conversion of the selection into a repeater: the menu action
// and the left toolbar's button follow the selection, and the action turns
// what may become a repeater into one.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "app/UMainFeatures.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The helpers ask the window for the root group and the action on each call and keep no pointers
// of their own, so the checks read the current state after a conversion.
class MainWindowTransRepeaterTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_NE(OpenNewProject(QStringLiteral("Repeat.bl")), nullptr);
        ASSERT_NE(Window->PageWorker()->RootGroup(), nullptr);
    }
    TBrimGroup *Root() const { return Window->PageWorker()->RootGroup(); }
    TAcrossAction *Act() const { return Window->Action(QStringLiteral("Act_TranstoRepeater")); }
    // Lists the root group's direct items of one type, in their order there. Items inside a group
    // or repeater are not searched.
    QList<TBrimComponent *> Of(const char *ATypeID) const
    {
        QList<TBrimComponent *> list;
        for (TBrimComponent *c : Root()->Items())
            if (c->TypeID() == QLatin1String(ATypeID))
                list << c;
        return list;
    }

};

TEST_F(MainWindowTransRepeaterTest, TheActionAndItsButtonTurnTheSelectionIntoARepeater)
{
    TBrimComponent *a = Root()->CreateNewCom(QStringLiteral("Shape"), QPointF(40, 40), false, QString());
    TBrimComponent *b = Root()->CreateNewCom(QStringLiteral("Shape"), QPointF(200, 40), false, QString());
    ASSERT_TRUE(a && b);
    const int before = static_cast<int>(Root()->Items().size());

    Root()->SelNone(false);
    // The action and button states are refreshed by hand after each change of selection, so the
    // checks need no wait.
    Window->ActionListUpdate();
    EXPECT_FALSE(Act()->isVisible()) << "nothing selected";
    EXPECT_FALSE(Window->Control(QStringLiteral("Btn_TransToRepeater"))->isEnabled());

    Root()->AddComToSelItems(a);
    Root()->AddComToSelItems(b);
    Root()->SelCurrentItems();
    Window->ActionListUpdate();
    EXPECT_TRUE(Act()->isVisible());
    EXPECT_TRUE(Act()->isEnabled()) << "no longer marked as not available";
    EXPECT_NE(Act()->toolTip(), MainFeatureNotAvailableHint());
    EXPECT_TRUE(Window->Control(QStringLiteral("Btn_TransToRepeater"))->isEnabled());

    Act()->trigger();
    const QList<TBrimComponent *> repeaters = Of("Repeater");
    ASSERT_EQ(repeaters.size(), 1);
    // Two shapes out and one repeater in: 2 items before leave 1.
    EXPECT_EQ(static_cast<int>(Root()->Items().size()), before - 1) << "two shapes became one repeater";
    // The lists hold pointers, so the selection has to be the new repeater itself and nothing
    // else.
    EXPECT_EQ(Root()->SelItems(), repeaters);

    // A repeater may not become part of another one: the action leaves it.
    Window->ActionListUpdate();
    EXPECT_FALSE(Act()->isVisible());
    // Triggered even though it is hidden, to show that the conversion itself leaves a repeater
    // alone. Comparing with the earlier list proves that the same object is still there, neither
    // wrapped nor replaced.
    Act()->trigger();
    EXPECT_EQ(Of("Repeater"), repeaters);
}

} // namespace
