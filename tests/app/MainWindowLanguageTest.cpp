// The language menu of the main window: chosen with the mouse, the whole
// window, its menus and the start page follow the chosen language.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "app/FrameStartup.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class MainWindowLanguageTest : public brim::test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
    }
    // Clicks an entry of a shown menu.
    static void ClickLanguageMenuEntry(QMenu *AMenu, QAction *AEntry)
    {
        ASSERT_TRUE(AMenu->isVisible());
        const QRect r = AMenu->actionGeometry(AEntry);
        ASSERT_TRUE(r.isValid());
        brim::test::UserClick(AMenu, Qt::LeftButton, {}, r.center());
    }
    // Opens the main menu, its language submenu, and clicks the language
    // of that key; waits until the window shows it.
    void ChooseLanguage(const QString &AKey)
    {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        QMenu *languages = Window->Menu(QStringLiteral("Mu_Language"));
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 2000));
        ASSERT_TRUE(languages->menuAction()->isVisible());
        ClickLanguageMenuEntry(main, languages->menuAction());
        ASSERT_TRUE(QTest::qWaitFor([languages] { return languages->isVisible(); }, 2000));
        QAction *entry = nullptr;
        for (QAction *a : languages->actions())
            if (a->property("tagString").toString() == AKey)
                entry = a;
        ASSERT_NE(entry, nullptr) << AKey.toStdString();
        ASSERT_TRUE(entry->isEnabled());
        ClickLanguageMenuEntry(languages, entry);
        ASSERT_TRUE(QTest::qWaitFor([AKey] { return LanguageManager->CurrentLanguageID().LangKey == AKey; }, 5000))
            << AKey.toStdString();
        QTest::qWait(0);
    }
};

TEST_F(MainWindowLanguageTest, TheLanguageMenuSwitchesEveryCaption)
{
    ShowWindow();
    // The menu offers the four built-in languages, each in its own name.
    QStringList names;
    for (QAction *a : Window->Menu(QStringLiteral("Mu_Language"))->actions())
        names.append(a->text());
    EXPECT_EQ(names, (QStringList{QStringLiteral("简体中文"), QStringLiteral("繁體中文"), QStringLiteral("English"),
                                  QStringLiteral("日本語")}));

    const struct
    {
        const char *key;
        const char *newProject; // an action of the main menu
        const char *language;   // the language submenu's own title
        const char *startNew;   // the start page's button
    } cases[] = {{"zh-CN", "新建项目", "语言", "新建项目"},
                 {"ja-JP", "新規プロジェクト", "言語", "新規プロジェクト"},
                 {"zh-TW", "新增專案", "語言", "新增專案"},
                 {"en-US", "New project", "Language", "New project"}};
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        ChooseLanguage(key);
        EXPECT_EQ(Window->Action(QStringLiteral("Act_ProjectNew"))->text(), QString::fromUtf8(c.newProject)) << c.key;
        EXPECT_EQ(Window->Menu(QStringLiteral("Mu_Language"))->title(), QString::fromUtf8(c.language)) << c.key;
        EXPECT_EQ(Window->StartupFrame()->Btn_NewPersonal->text(), QString::fromUtf8(c.startNew)) << c.key;
        // Every caption of the window is the chosen language's text.
        for (const TMainTextEntry &e : MainWindowTexts()) {
            const QString name = QLatin1String(e.Target);
            QAction *a = Window->Action(name);
            if (!a)
                a = Window->MenuEntry(name);
            ASSERT_NE(a, nullptr) << e.Target;
            EXPECT_EQ(a->text(), MainWindowText(e)) << c.key << " " << e.Target;
        }
        // The menu marks the language in use.
        for (QAction *a : Window->Menu(QStringLiteral("Mu_Language"))->actions())
            EXPECT_EQ(a->isChecked(), a->property("tagString").toString() == key) << c.key;
    }
}

} // namespace
