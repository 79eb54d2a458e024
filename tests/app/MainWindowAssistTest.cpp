// The main window and the page worker's assist toolbar: the worker's action
// event reaches the window, and the image tools that this version lacks tell
// the user so instead of doing nothing.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UComAssistToolbar.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowAssistTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow();
        QApplication::setActiveWindow(Window.get());
    }
    static QStringList ToastTexts()
    {
        QStringList texts;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *t = qobject_cast<TToast *>(w); t && t->isVisible())
                texts << t->Label()->text();
        return texts;
    }
};

} // namespace

TEST_F(MainWindowAssistTest, ImageToolsTheVersionLacksAreExplainedNotStarted)
{
    const QString file = NewProject(QStringLiteral("Assist.bl"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(Window->OpenProjectFromFile(file, false));
    TBrimPageWorker *w = Window->PageWorker();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->OnAssistActionExecute);
    TBrimComponent *image = Window->InsertComFromLibrary(QStringLiteral("Image"), true, 0, 0);
    ASSERT_NE(image, nullptr);
    w->ActiveGroup()->SelNone(false);
    w->ActiveGroup()->AddComToSelItems(image);
    w->UpdateSelection(true);
    ASSERT_NE(w->AssistToolbar(), nullptr);
    EXPECT_TRUE(w->AssistToolbar()->Visible());

    const QString hint = Window->Action(QStringLiteral("Act_CropImage"))->toolTip();
    ASSERT_FALSE(hint.isEmpty());
    for (TBrimComAssistActionKind kind : {asCrop, asBreak}) {
        SCOPED_TRACE(static_cast<int>(kind));
        for (QWidget *t : QApplication::allWidgets())
            if (qobject_cast<TToast *>(t))
                t->hide();
        w->OnAssistActionExecute(w->AssistToolbar(), image, kind);
        EXPECT_TRUE(ToastTexts().contains(hint)) << ToastTexts().join('|').toStdString();
        // No mode was started: the window's actions stay usable.
        EXPECT_FALSE(Window->IsActionListSuspended());
    }
    // Actions the component carried out itself need nothing of the window.
    for (QWidget *t : QApplication::allWidgets())
        if (qobject_cast<TToast *>(t))
            t->hide();
    w->OnAssistActionExecute(w->AssistToolbar(), image, asRotation);
    EXPECT_TRUE(ToastTexts().isEmpty());
}
