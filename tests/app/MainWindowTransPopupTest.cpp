// The main window's "Convert to popup panel": the action converts a
// convertible selection, and a selection with a component that cannot go
// into a popup gets the warning and stays as it was.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/basic/UBrimPopupPanel.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"
#include "vx/VxTestUtil.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowTransPopupTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Worker = OpenNewProject(QStringLiteral("Popup.bl"));
        ASSERT_NE(Worker, nullptr);
        ASSERT_NE(Worker->RootGroup(), nullptr);
    }
    TBrimComponent *Add(const char *AType, QPointF APos)
    {
        return Worker->RootGroup()->CreateNewCom(QLatin1String(AType), APos, false, QString());
    }
    // The text of the next message box, answered with Return.
    static void CaptureAlert(QString *AText)
    {
        vxtest::WhenModal([AText](QWidget *w) {
            QStringList texts;
            for (QLabel *l : w->findChildren<QLabel *>())
                texts << l->text();
            *AText = texts.join(QLatin1Char('\n'));
            QTest::keyClick(w, Qt::Key_Return);
        });
    }

    TBrimPageWorker *Worker = nullptr;
};

TEST_F(MainWindowTransPopupTest, ActionConvertsTheSelection)
{
    TAcrossAction *action = Window->Action(QStringLiteral("Act_TranstoPopupPanel"));
    ASSERT_NE(action, nullptr);
    TBrimRootGroup *root = Worker->RootGroup();
    TBrimComponent *a = Add("Shape", QPointF(40, 40));
    TBrimComponent *b = Add("Shape", QPointF(140, 90));
    ASSERT_TRUE(a && b);
    root->SelNone(false);
    root->AddComToSelItems(a);
    root->AddComToSelItems(b);
    const int before = root->Items().size();
    action->trigger();
    ASSERT_EQ(root->Items().size(), before - 1);
    TBrimComponent *panel = root->Items().last();
    EXPECT_EQ(panel->TypeID(), QStringLiteral("PopupPanel"));
    EXPECT_EQ(root->SelItems(), QList<TBrimComponent *>{panel});
}

TEST_F(MainWindowTransPopupTest, ASelectedPopupGetsTheWarningAndNothingChanges)
{
    TBrimRootGroup *root = Worker->RootGroup();
    TBrimComponent *shape = Add("Shape", QPointF(40, 40));
    TBrimComponent *popup = Add("PopupPanel", QPointF(300, 40));
    ASSERT_TRUE(shape && popup);
    root->SelNone(false);
    root->AddComToSelItems(shape);
    root->AddComToSelItems(popup);
    const int before = root->Items().size();
    QString shown;
    CaptureAlert(&shown);
    EXPECT_EQ(Window->RunTransToPopupPanel(), nullptr);
    EXPECT_TRUE(shown.contains(QStringLiteral("Cannot convert current component to pop-up panel.")))
        << shown.toStdString();
    EXPECT_EQ(root->Items().size(), before);
    EXPECT_EQ(shape->ParentGroup(), static_cast<TBrimGroup *>(root));
}

// A popup's change of animation curve reaches the interactions already aimed
// at it on the open page, and only those.
TEST_F(MainWindowTransPopupTest, APopupsCurveReachesTheInteractionsAimedAtIt)
{
    auto *popup = dynamic_cast<TBrimPopupPanelBase *>(Add("PopupPanel", QPointF(300, 40)));
    ASSERT_NE(popup, nullptr);
    TBrimComponent *button = Add("Shape", QPointF(40, 40));
    TBrimComponent *other = Add("Shape", QPointF(40, 200));
    const QString command = QStringLiteral("Change Visibility");
    const QString curve = QStringLiteral("AniInterpolation");
    auto aim = [&](TBrimComponent *ASource, TBrimComponent *ATarget) {
        TInteractiveTarget *t =
            ASource->EntryList()->Items[0]->CreateNewTarget(QStringLiteral("atClick"), ATarget->ID(), true).Target;
        t->CommandItems.AssignParam(command, curve, int(aiLinear));
        return t;
    };
    TInteractiveTarget *atPopup = aim(button, popup);
    TInteractiveTarget *atOther = aim(other, button);
    popup->SetAniInterpoationType(aiBounce);
    EXPECT_EQ(atPopup->CommandItems.GetCmdParamValue(command, curve).toInt(), int(aiBounce));
    EXPECT_EQ(atOther->CommandItems.GetCmdParamValue(command, curve).toInt(), int(aiLinear));
}

} // namespace
