// The new-project dialog: page sizes by platform, remembered choices, the
// template filter and categories, the hover card and downloads of templates,
// and the team project name check.
#include "ModalDriver.h"
#include "app/FormNewProject2.h"
#include "libs/vxcoms/VXControls.h"
#include "navigation/UBrimProjectTemplate.h"
#include "options/UBrimLakeOptions.h"
#include "platform/ShellLauncher.h"
#include "pcommon/language/UBrimLanguage.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Each test starts with cleared project options and ends with no template source registered, so
// neither remembered choices nor a source from one test can reach the next.
class NewProjectDialogTest : public ::testing::Test
{
protected:
    // The dialog keeps its last choices in the Project options. Assigning a fresh TProjectData
    // drops them, and the expected defaults and first selections depend on that.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        GetAppOption()->Project = TProjectData();
    }
    // The tests register a FakeTemplates that lives on their own stack. It is gone once the test
    // body returns, so the global registration must be cleared here before another test opens a
    // dialog.
    void TearDown() override { RegisterNewProjectTemplates(nullptr); }
    // A phone project's dialog with its templates shown by "Select template".
    static bool ShowTemplates(TFrm_NewProject2 &ADlg)
    {
        ADlg.SetProjectPlatform(MtMobile);
        ADlg.show();
        // The order matters: the click needs an exposed window, and the list appears only through
        // the click. Btn_Cancel is the button that toggles the template list, not one that closes
        // the dialog.
        return QTest::qWaitForWindowExposed(&ADlg) && brim::test::UserClick(ADlg.Btn_Cancel) && ADlg.TemplatesShown();
    }
};

// One row of the page size table: what is entered in the dialog and what GetProjectParams must
// return for it.
struct SizeCase
{
    const char *Name;
    TBrimPlatform Platform;
    // The index counts within the platform's own list, so 2 means one size for a phone and another
    // for a tablet.
    int Preset; // combo index, -1 = none
    // A zero width skips both boxes, so a row that types a size must give both values.
    int TypedW, TypedH; // 0 = leave
    bool Landscape;
    QSize Expected;
    // Compared only for phones and tablets; the mmtNone in the other rows is not checked.
    TBrimMobileType MobileType;
};

TEST_F(NewProjectDialogTest, PageSizeByPlatform)
{
    // Phones and tablets turn a typed size to fit the orientation: 900 x 500 in portrait becomes
    // 500 x 900. A web page's width is held between 500 and 3000, so 200 becomes 500 and 5000
    // becomes 3000, while its height stays 900. Desktop and blank projects ignore the boxes, and
    // custom takes 700 x 300 unchanged.
    const SizeCase cases[] = {
        {"android landscape", MtMobile, 5, 0, 0, true, {640, 360}, mmtAndroid},
        {"iphone x portrait", MtMobile, 2, 0, 0, false, {375, 812}, mmtIOS},
        {"phone custom typed wide", MtMobile, 6, 900, 500, false, {500, 900}, mmtAndroid},
        {"tablet custom typed wide", MtPad, 3, 1280, 800, false, {800, 1280}, mmtTablet},
        {"tablet preset landscape", MtPad, 2, 0, 0, true, {1280, 800}, mmtTablet},
        {"web narrow widened", MtWeb, -1, 200, 900, false, {500, 900}, mmtNone},
        {"web capped by box", MtWeb, -1, 5000, 900, false, {3000, 900}, mmtNone},
        {"desktop fixed", MtDesktop, -1, 1500, 1500, false, {800, 600}, mmtNone},
        {"blank fixed", MtBlank, -1, 300, 300, false, {6000, 6000}, mmtNone},
        {"custom as typed", MtCustom, -1, 700, 300, false, {700, 300}, mmtNone},
    };
    for (const SizeCase &c : cases) {
        TFrm_NewProject2 dlg;
        // The platform comes first because it fills the size list, and the preset index means
        // nothing before that.
        dlg.SetProjectPlatform(c.Platform);
        if (c.Preset >= 0)
            dlg.Cmb_MobilePageSize->setCurrentIndex(c.Preset);
        // Typing follows the preset, so phone and tablet sizes are entered with the last list
        // entry, 6 or 3, already current.
        if (c.TypedW) {
            dlg.SpinBox_W->setValue(c.TypedW);
            dlg.SpinBox_H->setValue(c.TypedH);
        }
        dlg.Chk_landscape->setChecked(c.Landscape);
        TBrimProjectParams p;
        dlg.GetProjectParams(p);
        EXPECT_EQ(p.FDefaultPageSize, c.Expected) << c.Name;
        EXPECT_EQ(p.BrimPlatform, c.Platform) << c.Name;
        EXPECT_EQ(p.ScreenOrientation, c.Landscape ? MoLandscape : MoPortrait) << c.Name;
        if (c.Platform == MtMobile || c.Platform == MtPad) {
            EXPECT_EQ(p.FMobileType, c.MobileType) << c.Name;
        }
        // The expected ratio is 16:9 for every phone row, even for 375 x 812, whose own ratio is
        // about 2.17. PageRatio is therefore not simply the page's height divided by its width.
        if (c.Platform == MtMobile) {
            EXPECT_FLOAT_EQ(p.PageRatio, 1.7777778f) << c.Name;
        }
    }
}

TEST_F(NewProjectDialogTest, ControlsFollowThePlatform)
{
    // One dialog goes through all platforms in turn, so each switch must also undo what the
    // previous platform showed or hid.
    TFrm_NewProject2 dlg;
    struct Row
    {
        TBrimPlatform Platform;
        // Combo stands for the preset list and the orientation panel together, which appear and
        // disappear as a pair.
        bool Combo, Size, Template;
        // The number of presets, or -1 where the list is hidden and its content is not compared.
        int Items;
    } rows[] = {{MtMobile, true, true, true, 7},  {MtPad, true, true, true, 4},    {MtWeb, false, true, true, -1},
                {MtDesktop, false, false, true, -1}, {MtBlank, false, false, false, -1}, {MtCustom, false, true, false, -1}};
    for (const Row &r : rows) {
        dlg.SetProjectPlatform(r.Platform);
        EXPECT_EQ(dlg.Platform(), r.Platform);
        // The dialog is never shown here, so isVisible() would be false for every control.
        // isHidden() tells whether the control itself was hidden.
        EXPECT_EQ(!dlg.Cmb_MobilePageSize->isHidden(), r.Combo) << r.Platform;
        EXPECT_EQ(!dlg.Lay_ScreenO->isHidden(), r.Combo) << r.Platform;
        EXPECT_EQ(!dlg.Lay_PageSize->isHidden(), r.Size) << r.Platform;
        EXPECT_EQ(!dlg.Btn_Cancel->isHidden(), r.Template) << r.Platform;
        if (r.Items > 0) {
            EXPECT_EQ(dlg.Cmb_MobilePageSize->count(), r.Items);
        }
    }
    // Web and custom start from their own defaults when nothing is stored.
    dlg.SetProjectPlatform(MtWeb);
    // The loop above visited web and custom without typing anything, so coming back must still
    // give the default sizes.
    EXPECT_EQ(int(dlg.SpinBox_W->value()), 1100);
    EXPECT_EQ(int(dlg.SpinBox_H->value()), 6000);
    dlg.SetProjectPlatform(MtCustom);
    EXPECT_EQ(int(dlg.SpinBox_W->value()), 640);
    EXPECT_EQ(int(dlg.SpinBox_H->value()), 480);
    // The "Others" menu puts its size into the boxes.
    dlg.SetProjectPlatform(MtMobile);
    // The map has 13 entries, so this picks index 12, the 320 x 480 one.
    dlg.ChooseMoreSize(dlg.MoreAppSizeMap().size() - 1);
    EXPECT_EQ(int(dlg.SpinBox_W->value()), 320);
    EXPECT_EQ(int(dlg.SpinBox_H->value()), 480);
    EXPECT_EQ(dlg.MoreAppSizeMap().size(), 13);
    // The title is compared character by character, including the two spaces after 1024.
    EXPECT_EQ(dlg.PadAppSizeMap()[1].Title, QStringLiteral("iPad Pro | 1024  x 1366"));
}

TEST_F(NewProjectDialogTest, ReopeningShowsTheLastChoices)
{
    {
        // The inner scope destroys this dialog before the next one is built, so the second can
        // learn the choices only from the stored options.
        TFrm_NewProject2 dlg;
        dlg.SetProjectPlatform(MtPad);
        dlg.Cmb_MobilePageSize->setCurrentIndex(3);
        dlg.SpinBox_W->setValue(900);
        dlg.SpinBox_H->setValue(1000);
        dlg.SetProjectPlatform(MtMobile); // leaving the tablet stores its typed size
        // Index 2 differs from the tablet's 3, so the check below would notice if both platforms
        // shared one remembered index. Switching to web is what stores it.
        dlg.Cmb_MobilePageSize->setCurrentIndex(2);
        dlg.SetProjectPlatform(MtWeb);
        dlg.SpinBox_W->setValue(1400);
        dlg.SpinBox_H->setValue(2000);
        dlg.show();
        dlg.done(1); // closing with OK stores the web size
    }
    TFrm_NewProject2 dlg;
    // Each switch loads that platform's stored choice. The phone is visited first, although the
    // web project was the last one open.
    dlg.SetProjectPlatform(MtMobile);
    EXPECT_EQ(dlg.Cmb_MobilePageSize->currentIndex(), 2);
    dlg.SetProjectPlatform(MtPad);
    EXPECT_EQ(dlg.Cmb_MobilePageSize->currentIndex(), 3);
    EXPECT_EQ(int(dlg.SpinBox_W->value()), 900);
    EXPECT_EQ(int(dlg.SpinBox_H->value()), 1000);
    dlg.SetProjectPlatform(MtWeb);
    EXPECT_EQ(int(dlg.SpinBox_W->value()), 1400);
    EXPECT_EQ(int(dlg.SpinBox_H->value()), 2000);
}

TEST_F(NewProjectDialogTest, TemplateFilter)
{
    // This template passes the filter for a phone project in portrait with category 3. Each row
    // changes a copy of it, so a refusal can be traced to that row's change.
    const TNewProjectTemplate base{QStringLiteral("t"), true, MtMobile, false, 3, QStringLiteral("2.9"),
                                   QStringLiteral("5.3"), {}, {}, {}};
    struct Row
    {
        const char *Name;
        std::function<void(TNewProjectTemplate &)> Change;
        // The category chosen in the dialog, not the template's own; -2 stands for all categories.
        int Category;
        bool Listed;
    } rows[] = {
        {"same everything", [](TNewProjectTemplate &) {}, 3, true},
        {"all categories", [](TNewProjectTemplate &) {}, -2, true},
        {"other category", [](TNewProjectTemplate &) {}, 4, false},
        {"other platform", [](TNewProjectTemplate &t) { t.Platform = MtPad; }, 3, false},
        {"landscape", [](TNewProjectTemplate &t) { t.IsLandscape = true; }, 3, false},
        {"not a project template", [](TNewProjectTemplate &t) { t.IsProjectTemplate = false; }, 3, false},
        {"newer project format", [](TNewProjectTemplate &t) { t.ProjectVersion = QStringLiteral("3.0"); }, 3, false},
        {"newer page format", [](TNewProjectTemplate &t) { t.PageVersion = QStringLiteral("5.4"); }, 3, false},
        {"two-digit project format", [](TNewProjectTemplate &t) { t.ProjectVersion = QStringLiteral("10.0"); }, 3,
         false},
        {"older formats", [](TNewProjectTemplate &t) { t.ProjectVersion = QStringLiteral("2.1"); t.PageVersion = QStringLiteral("4.0"); }, 3, true},
    };
    for (const Row &r : rows) {
        TNewProjectTemplate t = base;
        r.Change(t);
        // Formats 2.9 and 5.3 are accepted, while 3.0 and 5.4 are too new. 10.0 must be refused
        // too, although as text it would sort before 2.9, so the parts of a version have to be
        // compared as numbers.
        EXPECT_EQ(NewProjectTemplateListed(t, MtMobile, false, r.Category), r.Listed) << r.Name;
    }
}

// A template service under the test's control. The list is answered at once, and a download either
// finishes inside the call or, with Hold set, waits until the test invokes the kept callbacks.
class FakeTemplates : public INewProjectTemplates
{
public:
    // Answers before returning, so a test can look at the list right after opening it, without
    // waiting.
    void RequestList(std::function<void()> ADone) override { ADone(); }
    QList<TNewProjectTemplate> Templates() const override { return List; }
    QList<QPair<int, QString>> ProjectCategories() const override
    {
        return {{1, QStringLiteral("Shop")}, {2, QStringLiteral("Travel")}, {3, QStringLiteral("Games")}};
    }
    // Without Hold, the caller gets 50 percent and then the end while still inside this call. With
    // Hold, nothing is reported until the test calls Progress and Done.
    void Download(const TNewProjectTemplate &, std::function<void(int)> AProgress,
                  std::function<void(int, const QString &, const QString &)> ADone) override
    {
        ++Downloads;
        if (Hold) {
            Progress = std::move(AProgress);
            Done = std::move(ADone);
            return;
        }
        AProgress(50);
        ADone(Code, QStringLiteral("refused"), File);
    }
    QList<TNewProjectTemplate> List;
    int Downloads = 0;
    // 0 stands for a delivered template and any other value for a refusal.
    int Code = 0;
    QString File;
    // A held download goes on when the test reports its progress and end.
    bool Hold = false;
    // Empty until a held download has started. Calling an empty std::function throws, so tests
    // check Downloads first.
    std::function<void(int)> Progress;
    std::function<void(int, const QString &, const QString &)> Done;
};

TEST_F(NewProjectDialogTest, CategoriesOfferOnlyThoseWithTemplates)
{
    FakeTemplates source;
    auto make = [](const char *title, TBrimPlatform p, int cat) {
        return TNewProjectTemplate{QLatin1String(title), true, p, false, cat, QStringLiteral("2.0"),
                                   QStringLiteral("5.0"), {}, {}, {}};
    };
    // Category 2 belongs only to a tablet template, so Travel must be missing for a phone project.
    // Category 3 occurs twice but may be offered only once.
    source.List = {make("a", MtMobile, 3), make("b", MtPad, 2), make("c", MtMobile, 1), make("d", MtMobile, 3)};
    // The source is registered before the dialog is built and outlives it, because locals are
    // destroyed in reverse order.
    RegisterNewProjectTemplates(&source);
    TFrm_NewProject2 dlg;
    dlg.SetProjectPlatform(MtMobile);
    dlg.ToggleTemplates();
    ASSERT_TRUE(dlg.TemplatesShown());
    QStringList cats;
    for (int i = 0; i < dlg.Cmb_Category->count(); ++i)
        cats << dlg.Cmb_Category->itemText(i);
    // Shop comes before Games, following the service's category order and not that of the
    // templates, where 3 comes first. The extra parentheses keep the macro from splitting the
    // braced list at its commas.
    EXPECT_EQ(cats, (QStringList{MessageStrs[msgTemplateCategoryAll], "Shop", "Games"}));
    // Blank first, then the three phone templates in the service's order.
    ASSERT_EQ(dlg.Lst_Template->count(), 4);
    EXPECT_EQ(dlg.Lst_Template->item(0)->text(), MessageStrs[msgTemplateEmpty]);
    EXPECT_EQ(dlg.Lst_Template->item(3)->text(), QStringLiteral("d"));
    dlg.Cmb_Category->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so the
    // test emits it. Index 2 is Games, which leaves the blank entry plus a and d, three rows.
    emit dlg.Cmb_Category->activated(2);
    EXPECT_EQ(dlg.Lst_Template->count(), 3);
    dlg.ToggleTemplates();
    EXPECT_FALSE(dlg.TemplatesShown());
    EXPECT_EQ(dlg.Btn_Cancel->text(), MessageStrs[msgTemplateCreateFromTemplate]);
}

// A template not here yet downloads first: the indicator runs, the item shows
// the percentage and the dialog waits; then the template opens, or the
// service's refusal is shown and the dialog is usable again.
TEST_F(NewProjectDialogTest, ADownloadShowsItsProgressThenOpensOrShowsTheRefusal)
{
    QTemporaryDir dir;
    // The delivered template is a real but empty file; the test compares only its path.
    const QString local = dir.filePath(QStringLiteral("shop.bl"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct
    {
        const char *Name;
        int Code;
    } rows[] = {{"delivered", 0}, {"refused", 5}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.Name);
        FakeTemplates source;
        // Holding the download lets the test inspect the dialog before the first progress report,
        // after it and after the end.
        source.Hold = true;
        source.List = {TNewProjectTemplate{QStringLiteral("shop"), true, MtMobile, false, 1, QStringLiteral("2.0"),
                                           QStringLiteral("5.0"), {}, {}, QStringLiteral("shop")}};
        RegisterNewProjectTemplates(&source);
        TFrm_NewProject2 dlg;
        ASSERT_TRUE(ShowTemplates(dlg));
        QListWidget *list = dlg.Lst_Template;
        ASSERT_EQ(list->count(), 2);
        // visualItemRect() answers in viewport coordinates, so the click goes to the viewport and
        // not to the list widget. Row 1 is the template, as row 0 is the blank entry.
        ASSERT_TRUE(brim::test::UserClick(list->viewport(), Qt::LeftButton, {},
                                          list->visualItemRect(list->item(1)).center()));
        EXPECT_FALSE(dlg.AniIndicator_Progress->isVisible());
        ASSERT_TRUE(brim::test::UserClick(dlg.Btn_OK));
        ASSERT_EQ(source.Downloads, 1);
        EXPECT_TRUE(dlg.AniIndicator_Progress->isVisible());
        EXPECT_FALSE(dlg.Lay_Template->isEnabled());
        // Until progress is reported the OK button can still be clicked, so the dialog itself has
        // to ignore this second press.
        ASSERT_TRUE(brim::test::UserClick(dlg.Btn_OK));
        EXPECT_EQ(source.Downloads, 1) << "one download at a time";
        // The first report changes two things: the item's text gains the percentage, and the whole
        // background is disabled, which puts OK out of reach.
        source.Progress(40);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("shop 40%"));
        EXPECT_FALSE(dlg.Lay_Background->isEnabled());
        EXPECT_FALSE(brim::test::IsReachable(dlg.Btn_OK)) << "no second download meanwhile";

        QString alert;
        bool alerted = false;
        // The driver must be in place before Done is called: a refusal opens a modal alert inside
        // that call, and nothing after it would run until the alert is closed.
        const auto driver = brim::test::DriveModal<TFrm_Dialog>(alerted, [&alert](TFrm_Dialog *AAlert) {
            for (const QLabel *l : AAlert->findChildren<QLabel *>())
                alert += l->text();
            brim::test::ClickReachable(AAlert->ButtonOK());
        });
        source.Done(r.Code, QStringLiteral("That template was withdrawn."), r.Code == 0 ? local : QString());
        // isEnabledTo() looks at the template panel without counting a disabled background above
        // it, so the check holds for both outcomes.
        EXPECT_TRUE(dlg.Lay_Template->isEnabledTo(dlg.Lay_Background));
        EXPECT_FALSE(dlg.AniIndicator_Progress->isVisible());
        if (r.Code == 0) {
            EXPECT_TRUE(QTest::qWaitFor([&dlg] { return !dlg.isVisible(); }, 60000));
            // Result 11 comes with FilePath set to the template to open, unlike the plain OK
            // result of 1 used in other tests.
            EXPECT_EQ(dlg.result(), 11);
            EXPECT_EQ(dlg.FilePath(), local);
            EXPECT_FALSE(alerted);
        } else {
            EXPECT_TRUE(alerted);
            EXPECT_TRUE(alert.contains(QStringLiteral("That template was withdrawn."))) << alert.toStdString();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_TRUE(dlg.Lay_Background->isEnabled());
            EXPECT_TRUE(brim::test::IsReachable(dlg.Btn_OK));
            EXPECT_TRUE(dlg.FilePath().isEmpty());
        }
    }
}

// The card of the template under the pointer stands above its item; over the
// blank entry, over no item and off the list there is none, and none while
// the category list is dropped down.
TEST_F(NewProjectDialogTest, HoveringATemplateShowsItsCardUnlessTheCategoriesAreDroppedDown)
{
    // Only the addresses of these records are handed over, and the card is recognised by address,
    // so they must outlive the dialog.
    TProjectTemplate shopRecord, travelRecord;
    shopRecord.Author = QStringLiteral("Ann");
    travelRecord.Author = QStringLiteral("Bo");
    auto make = [](const char *title, const TAbstractTemplate *ARecord) {
        TNewProjectTemplate t{QLatin1String(title), true, MtMobile, false, 1, QStringLiteral("2.0"),
                              QStringLiteral("5.0"), {}, {}, QLatin1String(title)};
        t.Template = ARecord;
        return t;
    };
    FakeTemplates source;
    source.List = {make("shop", &shopRecord), make("travel", &travelRecord)};
    RegisterNewProjectTemplates(&source);
    TFrm_NewProject2 dlg;
    ASSERT_TRUE(ShowTemplates(dlg));
    QListWidget *list = dlg.Lst_Template;
    ASSERT_EQ(list->count(), 3);
    TFrame_TemplateZoomer *card = dlg.TemplateZoomer();
    auto centre = [list](int ARow) { return list->visualItemRect(list->item(ARow)).center(); };
    // A point near the lower right corner, past the last item. The assertion after it stops the
    // test if a different layout ever puts an item there.
    const QPoint noItem(list->viewport()->width() - 5, list->viewport()->height() - 5);
    ASSERT_FALSE(list->indexAt(noItem).isValid());
    // Waits for the card to be visible and to hold the right record, since the same card is reused
    // and could still show the previous template.
    auto shows = [&](const TAbstractTemplate *ARecord) {
        return QTest::qWaitFor([&] { return card->isVisible() && card->Source() == ARecord; }, 5000);
    };
    // The order is part of the test: first to second changes the card directly, while the later
    // steps hide it and then bring it back.
    const struct
    {
        const char *Name;
        QWidget *Over;
        QPoint At;
        int Row; // the item whose card shows, -1 for none
        const TAbstractTemplate *Record;
    } steps[] = {
        {"first template", list->viewport(), centre(1), 1, &shopRecord},
        {"second template", list->viewport(), centre(2), 2, &travelRecord},
        {"blank entry", list->viewport(), centre(0), -1, nullptr},
        {"first again", list->viewport(), centre(1), 1, &shopRecord},
        {"no item", list->viewport(), noItem, -1, nullptr},
        {"second again", list->viewport(), centre(2), 2, &travelRecord},
        {"off the list", dlg.Btn_OK, QPoint(), -1, nullptr},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.Name);
        ASSERT_TRUE(brim::test::UserHover(s.Over, s.At));
        if (s.Row < 0) {
            EXPECT_TRUE(QTest::qWaitFor([card] { return card->isHidden(); }, 60000));
            continue;
        }
        ASSERT_TRUE(shows(s.Record));
        EXPECT_EQ(card->Txt_Author->text(), MessageStrs[msgTemplateAuthor] + QStringLiteral("：") + s.Record->Author);
        const QRect r = list->visualItemRect(list->item(s.Row));
        // The item's rectangle is moved from viewport to dialog coordinates, so that it can be
        // compared with the card's geometry.
        const QRect item(list->viewport()->mapTo(&dlg, r.topLeft()), r.size());
        // One pixel is allowed because the centres of integer rectangles are rounded.
        EXPECT_LE(qAbs(card->geometry().center().x() - item.center().x()), 1);
        // The card overlaps the item by 30 pixels: with the item's top at 200 and a card 150 high,
        // the card starts at 80 and ends at 230.
        EXPECT_EQ(card->y() + card->height(), item.top() + 30) << "above the item, over its top";
    }
    ASSERT_TRUE(brim::test::UserClick(dlg.Cmb_Category));
    QWidget *dropped = dlg.Cmb_Category->view();
    ASSERT_TRUE(QTest::qWaitFor([dropped] { return dropped->isVisible(); }, 60000));
    ASSERT_TRUE(brim::test::UserHover(list->viewport(), centre(1)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->isHidden()) << "the dropped-down list lies over the items";
    QTest::keyClick(dropped, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([dropped] { return !dropped->isVisible(); }, 60000));
    // The pointer already rests on row 1, so row 2 is used to show that cards appear again once
    // the category list has closed.
    ASSERT_TRUE(brim::test::UserHover(list->viewport(), centre(2)));
    EXPECT_TRUE(shows(&travelRecord));
}

// The open hook is a lambda without captures, so it records addresses through this function. The
// list lives as long as the program, which is why the test clears it first.
QStringList &OpenedAddresses()
{
    static QStringList list;
    return list;
}

TEST_F(NewProjectDialogTest, TheTemplateMenuCreatesDownloadsOrPreviews)
{
    OpenedAddresses().clear();
    // Returning true reports the address as opened, and no browser is started.
    brim::platform::SetOpenHookForTests([](const QString &AURL) {
        OpenedAddresses() << AURL;
        return true;
    });
    // The guard removes the hook even when a failed ASSERT leaves the test early.
    const auto unhook = qScopeGuard([] { brim::platform::SetOpenHookForTests(nullptr); });
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("got.bl"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto make = [](const char *title) {
        return TNewProjectTemplate{QLatin1String(title), true, MtMobile, false, 1, QStringLiteral("2.0"),
                                   QStringLiteral("5.0"), {}, {}, QLatin1String(title)};
    };
    FakeTemplates source;
    TNewProjectTemplate shop = make("shop");
    shop.ViewURL = QStringLiteral("https://templates.example/shop");
    TNewProjectTemplate got = make("got");
    got.LocalFile = local;
    // With the blank entry in front, shop is row 1 and got is row 2. Only shop has a page to
    // preview, and only got has a local file.
    source.List = {shop, got};
    RegisterNewProjectTemplates(&source);

    TFrm_NewProject2 dlg;
    ASSERT_TRUE(ShowTemplates(dlg));
    QListWidget *list = dlg.Lst_Template;
    ASSERT_EQ(list->count(), 3);
    QMenu *menu = dlg.Pop_Template;
    // The menu of the row under the pointer, which becomes the chosen one.
    auto openMenuAt = [&](int ARow) {
        const QPoint at = list->visualItemRect(list->item(ARow)).center();
        if (!brim::test::UserClickThroughWindow(list->viewport(), Qt::RightButton, at))
            return false;
        // The row must also become current, because the menu's entries act on the chosen template.
        return QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000) && list->currentRow() == ARow;
    };
    auto choose = [menu](QAction *AEntry) {
        // The entry is clicked at its place in the menu, so the menu must already be open.
        return brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(AEntry).center());
    };
    // A template that is not here yet offers to download, while the blank entry and a downloaded
    // one offer to create. Preview appears only for the template with a page address.
    struct Row
    {
        int Index;
        TBrimMessageID Open;
        bool Preview;
    } rows[] = {{0, msgTemplateCreate, false}, {1, msgTemplateDownload, true}, {2, msgTemplateCreate, false}};
    for (const Row &r : rows) {
        ASSERT_TRUE(openMenuAt(r.Index)) << r.Index;
        EXPECT_TRUE(dlg.Mu_Open->isEnabled());
        EXPECT_EQ(dlg.Mu_Open->text(), MessageStrs[r.Open]) << r.Index;
        EXPECT_EQ(dlg.Mu_View->isVisible(), r.Preview) << r.Index;
        // An open menu is a popup that takes the mouse, so it is closed before the next right
        // click on the list.
        menu->close();
    }
    // "Preview" shows the template's page in the browser; the dialog stays.
    ASSERT_TRUE(openMenuAt(1));
    EXPECT_EQ(dlg.Mu_View->text(), MessageStrs[msgTemplatePreview]);
    ASSERT_TRUE(choose(dlg.Mu_View));
    EXPECT_EQ(OpenedAddresses(), QStringList{shop.ViewURL});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(source.Downloads, 0);
    // "Create" on a downloaded template opens its file as the new project.
    ASSERT_TRUE(openMenuAt(2));
    ASSERT_TRUE(choose(dlg.Mu_Open));
    EXPECT_TRUE(QTest::qWaitFor([&dlg] { return !dlg.isVisible(); }, 60000));
    EXPECT_EQ(dlg.result(), 11);
    EXPECT_EQ(dlg.FilePath(), local);
}

TEST_F(NewProjectDialogTest, TeamNameMustBeAValidFileName)
{
    struct Row
    {
        const char *Name;
        bool Closes;
    } rows[] = {{"", false}, {"   ", false}, {"a/b", false}, {".hidden", false}, {"Shop app", true}};
    for (const Row &r : rows) {
        TFrm_NewProject2 dlg;
        dlg.SetNewProjectType(ptTeamProject);
        EXPECT_FALSE(dlg.Lay_Title->isHidden());
        dlg.show();
        dlg.Edt_Title->setText(QString::fromUtf8(r.Name));
        // An invalid team name makes done() leave the dialog open. The blanks-only name counts as
        // empty, and a slash or a leading dot is refused.
        dlg.done(1);
        // This works only because the dialog was shown above; otherwise it would count as closed
        // in every row.
        EXPECT_EQ(!dlg.isVisible(), r.Closes) << r.Name;
        TBrimProjectParams p;
        dlg.GetProjectParams(p);
        // The title is returned trimmed whether or not the dialog accepted it.
        EXPECT_EQ(p.FProjectTitle, QString::fromUtf8(r.Name).trimmed());
    }
    // Personal projects are not checked.
    TFrm_NewProject2 dlg;
    dlg.show();
    dlg.Edt_Title->setText(QStringLiteral("a/b"));
    dlg.done(1);
    EXPECT_FALSE(dlg.isVisible());
}

} // namespace
