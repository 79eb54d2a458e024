// The language menu of the main window: chosen with the mouse, the whole
// window, its menus and the start page follow the chosen language.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "app/FrameStartup.h"
#include "app/UComLibrary.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "pcommon/language/UBrimLanguage.h"
#include "libs/vxcoms/VxSearchEdit.h"

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QGraphicsView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QDialogButtonBox>
#include <QTest>
#include <QTextLayout>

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
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
        ASSERT_TRUE(languages->menuAction()->isVisible());
        ClickLanguageMenuEntry(main, languages->menuAction());
        ASSERT_TRUE(QTest::qWaitFor([languages] { return languages->isVisible(); }, 60000));
        QAction *entry = nullptr;
        for (QAction *a : languages->actions())
            if (a->property("tagString").toString() == AKey)
                entry = a;
        ASSERT_NE(entry, nullptr) << AKey.toStdString();
        ASSERT_TRUE(entry->isEnabled());
        ClickLanguageMenuEntry(languages, entry);
        ASSERT_TRUE(QTest::qWaitFor([AKey] { return LanguageManager->CurrentLanguageID().LangKey == AKey; }, 60000))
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
        // Qt's own texts (file dialogs, standard buttons) follow.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
        if (key == QLatin1String("en-US"))
            EXPECT_EQ(cancel.remove(QLatin1Char('&')), QStringLiteral("Cancel"));
        else
            EXPECT_FALSE(cancel.contains(QStringLiteral("Cancel"))) << c.key << " " << cancel.toStdString();
        // The menu marks the language in use.
        for (QAction *a : Window->Menu(QStringLiteral("Mu_Language"))->actions()) {
            EXPECT_EQ(a->isChecked(), a->property("tagString").toString() == key) << c.key;
        }
    }
}

// The lines a drawer list shows for an entry: the text its delegate gives,
// wrapped by the style when the list wraps.
QStringList DrawerLines(QListWidget *AList, QListWidgetItem *AItem)
{
    auto *delegate = qobject_cast<QStyledItemDelegate *>(AList->itemDelegate());
    const QString text = delegate ? delegate->displayText(AItem->data(Qt::DisplayRole), AList->locale()) : AItem->text();
    const int margin = AList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AList) + 1;
    const int width = AList->gridSize().width() - 2 * margin;
    QStringList lines;
    for (const QString &part : text.split(u'\n')) {
        if (!AList->wordWrap()) {
            lines << part;
            continue;
        }
        QTextLayout layout(part, AList->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << part.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

TEST_F(MainWindowLanguageTest, MenuDrawerAndWeightBoxReadWellInEachLanguage)
{
    ShowWindow(1400, 900);
    const QStringList english = {"Thin", "Light", "Normal", "Regular", "Medium", "Bold", "Black", "Italic"};
    for (const char *key : {"zh-CN", "ja-JP", "zh-TW", "en-US"}) {
        // The language is chosen on the start page, then a project opened.
        if (Window->ProjectManager()) {
            ASSERT_TRUE(Window->CloseProject(false));
        }
        ChooseLanguage(QString::fromLatin1(key));
        TBrimPageWorker *w = OpenNewProject(QStringLiteral("Words-%1.bl").arg(QLatin1String(key)));
        ASSERT_NE(w, nullptr);
        TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
        ASSERT_NE(button, nullptr);
        QGraphicsView *view = w->scene()->views().first();
        const QPoint onButton = view->mapFromScene(w->Content()->LocalToAbsolute(button->BoundsRect().center()));
        const QPoint offButton = view->mapFromScene(w->Content()->LocalToAbsolute(QPointF(400, 400)));
        // The community entries of the main menu and of the help menu read as
        // the command they run: the LinkedIn page with a Chinese interface,
        // where the WeChat entry shows too; "Contact us" in every other one.
        const bool chinese = QLatin1String(key).startsWith(QLatin1String("zh"));
        for (const char *name : {"Mn_Attention_Main", "Mn_Attention"}) {
            QAction *entry = Window->MenuEntry(QLatin1String(name));
            ASSERT_TRUE(entry) << name;
            QAction *carried = Window->Action(entry->property("carries").toString());
            ASSERT_TRUE(carried) << key;
            EXPECT_EQ(carried->objectName(), chinese ? QStringLiteral("Act_LinkedIn") : QStringLiteral("Act_Slack"))
                << key << " " << name;
            EXPECT_FALSE(entry->text().trimmed().isEmpty()) << key;
            EXPECT_EQ(entry->text(), carried->text()) << key;
            EXPECT_EQ(entry->text(), MessageStrs[chinese ? msgAttentionLinkedIn : msgAttentionSlack]) << key << " " << name;
        }
        EXPECT_EQ(Window->Action(QStringLiteral("Act_BrimWechat"))->isVisible(), chinese) << key;

        // The weight box of a selected Button reads in the language.
        brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, offButton);
        brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, onButton);
        auto *weights = PropEditor<QComboBox>(QStringLiteral("FontWeightStyle"));
        ASSERT_TRUE(weights) << key;
        ASSERT_GT(weights->count(), 0) << key;
        for (int i = 0; i < weights->count(); ++i)
            for (const QString &word : weights->itemText(i).split(u' ')) {
                EXPECT_TRUE(QLatin1String(key) == QLatin1String("en-US") || !english.contains(word))
                    << key << " shows " << weights->itemText(i).toStdString();
            }

        // The drawer breaks a name only between words.
        QStringList names;
        for (const TComLibraryEntry &e : ComLibraryEntries())
            names << e.Name;
        QList<QPair<QListWidget *, QListWidgetItem *>> entries;
        for (QListWidget *list : Window->findChildren<QListWidget *>())
            if (list->property("comDrawerList").toBool())
                for (int i = 0; i < list->count(); ++i)
                    entries.append({list, list->item(i)});
        ASSERT_FALSE(entries.isEmpty());
        for (const auto &[list, item] : entries) {
            const QStringList lines = DrawerLines(list, item);
            const QString name = item->text();
            int at = 0;
            for (int l = 0; l + 1 < lines.size(); ++l) {
                at = int(name.indexOf(lines[l], at)) + int(lines[l].size());
                while (at < name.size() && name[at].isSpace())
                    ++at;
                EXPECT_TRUE(IsComDrawerWordBreak(name, at, names))
                    << key << ": " << lines.join(u'|').toStdString() << " breaks inside a word";
            }
        }
    }
}

// The quick row's pictures carry no words (their names come in the user's
// language as hints), and the library's entries carry no version number: the
// component search offers "Icon button", never "Icon button 2".
TEST_F(MainWindowLanguageTest, TheLibraryShowsNoEnglishWordsOrVersionNumbersInAnyLanguage)
{
    ShowWindow(1400, 900);
    for (const char *key : {"zh-CN", "ja-JP", "en-US"}) {
        if (Window->ProjectManager()) {
            ASSERT_TRUE(Window->CloseProject(false));
        }
        ChooseLanguage(QString::fromLatin1(key));
        ASSERT_NE(OpenNewProject(QStringLiteral("Library-%1.bl").arg(QLatin1String(key))), nullptr);

        QListWidget *quick = Window->Lst_BasicComs;
        ASSERT_TRUE(QTest::qWaitFor([quick] { return quick->isVisible() && quick->count() > 0; }, 60000));
        QStringList shown;
        for (int i = 0; i < quick->count(); ++i) {
            QListWidgetItem *item = quick->item(i);
            shown << item->data(Qt::UserRole).toString();
            QFile picture(QStringLiteral(":/") + item->data(Qt::UserRole + 1).toString() + QStringLiteral(".svg"));
            ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << picture.fileName().toStdString();
            EXPECT_FALSE(picture.readAll().contains("<text"))
                << key << ": the picture of " << item->data(Qt::UserRole).toString().toStdString() << " has words";
            EXPECT_FALSE(item->toolTip().isEmpty()) << key;
        }
        EXPECT_TRUE(shown.contains(QStringLiteral("Button")) && shown.contains(QStringLiteral("Label")))
            << shown.join(u',').toStdString();

        TVxSearchEdit *search = Window->Edt_SearchCom;
        search->clear();
        ASSERT_TRUE(brim::test::UserClick(search, Qt::LeftButton));
        QTest::keyClicks(search, QStringLiteral("icon"));
        ASSERT_TRUE(QTest::qWaitFor(
            [search] { return !search->Timer()->isActive() && !search->SearchResult().isEmpty(); }, 60000));
        bool iconButton = false;
        for (const ISearchDataPtr &found : search->SearchResult()) {
            const QString name = found->GetDisplayName();
            EXPECT_FALSE(QRegularExpression(QStringLiteral("\\s\\d$")).match(name).hasMatch())
                << key << ": " << name.toStdString();
            if (found->GetKey() == QLatin1String("IconButton2")) {
                iconButton = true;
                EXPECT_EQ(name, MessageStrs[msgComTitleIconButtonCommon]) << key;
            }
        }
        EXPECT_TRUE(iconButton) << key;
        QTest::keyClick(search, Qt::Key_Escape);
        search->clear();
    }
}

} // namespace
