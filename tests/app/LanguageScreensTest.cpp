// The start page, the editor with the gallery project and the options dialog
// in each built-in language: no caption is cut short. Pictures of every view
// go to the build's screenshots folder ("lang-<key>-<view>.png").
#include "MainWindowFixture.h"

#include "app/FormAppSetting.h"
#include "app/FormNewProject2.h"
#include "app/FormShellDialogs.h"
#include "app/FormShortCuts.h"
#include "cloud/FormCloudProjects.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/UPropPanelContainer.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <memory>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace {

// The width a caption needs beyond its text: indicator and spacing of check
// and radio boxes, the frame of push buttons.
int LanguageScreenTextNeed(QWidget *AWidget, const QString &AText)
{
    const int text = AWidget->fontMetrics().horizontalAdvance(AText.section(QLatin1Char('\n'), 0, 0));
    if (qobject_cast<QCheckBox *>(AWidget) || qobject_cast<QRadioButton *>(AWidget))
        return AWidget->sizeHint().width();
    if (qobject_cast<QPushButton *>(AWidget))
        return text + 4;
    if (auto *label = qobject_cast<QLabel *>(AWidget))
        return text + 2 * label->margin() + std::max(label->indent(), 0);
    return text;
}

// The captions of shown labels and buttons under ARoot that are wider than
// the part of their widget that shows ("name "text" (needs N, has M)").
QStringList LanguageScreenCutCaptions(QWidget *ARoot)
{
    QStringList cut;
    for (QWidget *w : ARoot->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(ARoot) || w->width() <= 0 || !w->visibleRegion().boundingRect().isValid())
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->wordWrap() || Qt::mightBeRichText(label->text()))
                continue;
            text = label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
        }
        text.remove(QLatin1Char('&'));
        if (text.trimmed().isEmpty())
            continue;
        // What shows of the widget: its parents may cut it off.
        const int has = std::min(w->width(), w->visibleRegion().boundingRect().width());
        const int need = LanguageScreenTextNeed(w, text);
        if (need > has)
            cut.append(QStringLiteral("%1 \"%2\" (needs %3, has %4)")
                           .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                          : w->objectName(),
                                text)
                           .arg(need)
                           .arg(has));
    }
    return cut;
}

class LanguageScreensTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
    }
    // Saves a picture of the widget and checks its captions.
    void Check(QWidget *AView, const QString &AKey, const QString &AName)
    {
        // The library drawer is made again for the new language and slides
        // its sections into place first.
        for (auto *drawer : AView->findChildren<TBrimDrawerGroup *>()) {
            ASSERT_TRUE(QTest::qWaitFor([drawer] { return drawer->RunningAnimations() == 0; }, 60000));
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(AView->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/lang-%1-%2.png").arg(AKey, AName)));
        const QStringList cut = LanguageScreenCutCaptions(AView);
        EXPECT_TRUE(cut.isEmpty()) << AKey.toStdString() << " " << AName.toStdString() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(LanguageScreensTest, StartPageEditorAndOptionsFitTheirTexts)
{
    // The look tour's size: a laptop's screen.
    ShowWindow(1280, 800);
    Window->resize(1280, 800);
    const QString file = Dir.filePath(QStringLiteral("gallery.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    for (const char *language : {"zh-CN", "zh-TW", "ja-JP", "en-US"}) {
        const QString key = QString::fromLatin1(language);
        ASSERT_TRUE(LanguageManager->SwitchLanguage(key));
        Check(Window.get(), key, QStringLiteral("start"));

        {
            TFrmAppSetting options(Window.get());
            options.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
            for (int row = 0; row < options.Lst_Control->count(); ++row) {
                if (options.Lst_Control->item(row)->isHidden())
                    continue;
                options.Lst_Control->setCurrentRow(row);
                Check(&options, key, QStringLiteral("options-%1").arg(row));
            }
        }
        // The dialogs of the main menu and the start page.
        const auto dialog = [&](TFrm_Dialog *ADialog, const char *AName) {
            std::unique_ptr<TFrm_Dialog> owned(ADialog);
            owned->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(owned.get()));
            Check(owned.get(), key, QLatin1String(AName));
        };
        dialog(new TFrm_About(Window.get()), "about");
        dialog(new TFrm_ShortCuts(Window.get()), "shortcuts");
        dialog(new TFrm_NewProject2(Window.get()), "new-project");
        dialog(new TFrm_CloudProjects(Window.get()), "cloud-projects");

        ASSERT_TRUE(Window->OpenProjectFromFile(file, true)) << language;
        Check(Window.get(), key, QStringLiteral("editor"));
        // A button chosen on the canvas: the position, size, text and common
        // panels, then its interactions with a command.
        TBrimPageWorker *w = Window->PageWorker();
        TBrimComponent *button = nullptr;
        for (TBrimComponent *c : w->RootGroup()->Items())
            if (c->TypeID() == QLatin1String("Button"))
                button = c;
        ASSERT_NE(button, nullptr);
        // Chosen as the outline chooses it: the button may lie out of sight.
        w->RootGroup()->SelOneItem(button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PropPanelContainer()->PositionPanel()->isVisible(); }, 60000));
        QCoreApplication::processEvents();
        Check(Window.get(), key, QStringLiteral("button"));
        Window->PropPanelContainer()->SwitchComPropChildPanel(PtInteraction);
        QCoreApplication::processEvents();
        Check(Window.get(), key, QStringLiteral("interaction"));
        Window->PropPanelContainer()->SwitchComPropChildPanel(PtProperty);
        Window->CloseProject(false);
    }
}

} // namespace
