// The page links of a component in the property area: the rows of the link
// list, the target field, the page picker and the toolbar's events.
#include "PropsWorkerFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimComText.h"
#include "interactions/UBrimLinksData.h"
#include "interactions/runtime/UAnimate.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "navigation/UBrimSimpleProject.h"
#include "options/UAppRuntimeOptions.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/UPageLinkPanel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using propsfixture::Control;

// The fixture adds a mobile project with three pages, and a panel bound to it, to the components
// of the base worker. Tests write links into a component with SetLinks, point the panel at one of
// them, and then check the displayed texts or the events the panel raises. Home, Second and Third
// are plain pointers to pages of Manager's document and must not be used once Manager is reset.
class PageLinkPanelTest : public propsfixture::PropsWorkerTest
{
protected:
    void SetUp() override
    {
        PropsWorkerTest::SetUp();
        MakeWorker(MtMobile, QSize(375, 667));
        Manager = std::make_unique<TProjectManager>();
        Manager->SetIsUseBackup(false);
        TBrimProjectParams p;
        p.BrimPlatform = MtMobile;
        p.FDefaultPageSize = QSize(375, 667);
        // A fatal failure in SetUp keeps the test body from running, so no test works with pages
        // that were never created.
        ASSERT_TRUE(Manager->CreateNew(nullptr, nullptr, p));
        TBrimDocument *doc = Manager->Document();
        Home = doc->AddPage(doc->MainModule(), QStringLiteral("Home"));
        Second = doc->AddPage(doc->MainModule(), QStringLiteral("Second"));
        Third = doc->AddPage(doc->MainModule(), QStringLiteral("Third"));
        // This option is shared by the whole application. Picking a page stores its ID there, so
        // it is cleared to keep one test's choice from deciding which page another test's selector
        // opens on.
        TAppRuntimeOptions::SetProperties(PropLinkPageIDOption, QVariant());
        LoadControls({Control("B", "Button", 10, 10, 80, 30), Control("L", "Label", 10, 60, 80, 30),
                      Control("C", "Button", 10, 100, 80, 30),
                      Control("I", "Image", 100, 100, 80, 80), Control("G", "CheckBoxGroup", 200, 10, 130, 180)});
        Panel = std::make_unique<TPageLinkPanel>();
        Panel->SetProjectManager(Manager.get());
        Panel->resize(260, 300);
        Panel->show();
    }
    void TearDown() override
    {
        // The panel goes first because it was given a pointer to Manager; Manager itself is
        // released last, after the base fixture has torn down.
        Panel.reset();
        PropsWorkerTest::TearDown();
        Manager.reset();
    }
    // Gives a component n links, the i-th to the given targets (empty: none).
    static void SetLinks(TBrimComponent *ACom, const QStringList &ATargets)
    {
        // The areas are stacked in strips two units high, so they don't overlap: link 0 gets
        // (0,0,80,2) and link 1 gets (0,2,80,4). The targets go into the XML unescaped, so they
        // must not contain quotes, ampersands or percent placeholders.
        QString xml = QStringLiteral("<links>");
        for (int i = 0; i < ATargets.size(); ++i)
            xml += QStringLiteral("<link targetPageID=\"%1\"><area coords=\"(0,%2,80,%3)\"/></link>")
                       .arg(ATargets[i])
                       .arg(i * 2)
                       .arg(i * 2 + 2);
        xml += QStringLiteral("</links>");
        ACom->SetXMLStrToLinkList(xml);
    }

    std::unique_ptr<TProjectManager> Manager;
    TBrimPage *Home = nullptr, *Second = nullptr, *Third = nullptr;
    std::unique_ptr<TPageLinkPanel> Panel;
};

TEST_F(PageLinkPanelTest, LinkListRowsFollowTheComponent)
{
    TBrimComponent *button = Com("B");
    // an image is no text component: its rows are numbered
    TBrimComponent *image = Com("I");
    ASSERT_FALSE(dynamic_cast<TBrimTextComponent *>(image));
    auto *label = dynamic_cast<TBrimTextComponent *>(Com("L"));
    ASSERT_TRUE(label);
    const QString bn = image->DisplayName();
    struct TCase
    {
        const char *Name;
        // Runs just before the rows are loaded, not when the table is built. The cases share
        // components, so each one that depends on links sets its own instead of relying on the
        // case before it; the last two need none of their own.
        std::function<void()> Prepare;
        TBrimComList Sel;
        // False passes a null page. The button still has the link from the first case, so the
        // empty list there is due to the missing page and not to missing links.
        bool WithPage;
        QStringList Rows;
        // Kept apart from Rows because the two can differ: nine links yield nine captions, but
        // only six rows are visible.
        int Visible;
    };
    const QList<TCase> cases = {
        {"one link", [&] { SetLinks(button, {""}); }, {button}, true, {button->DisplayName()}, 1},
        {"three links", [&] { SetLinks(image, {"", "", ""}); }, {image}, true, {bn + " 1", bn + " 2", bn + " 3"}, 3},
        {"text items cut the rows and lose their line breaks",
         [&] {
             // Three links meet two items, and the item count wins, leaving two rows. Both
             // characters of the line break are dropped without a space in their place, hence
             // "Yesplease".
             SetLinks(label, {"", "", ""});
             label->SetItems({"Yes\r\nplease", "No"});
         },
         {label}, true, {"Yesplease", "No"}, 2},
        {"one link of a text component shows its name",
         [&] {
             // With a single link the two items are ignored and the row carries the component's
             // display name.
             SetLinks(label, {""});
             label->SetItems({"a", "b"});
         },
         {label}, true, {label->DisplayName()}, 1},
        {"nine links show six", [&] { SetLinks(image, QStringList(9, QString())); }, {image}, true,
         [&] {
             QStringList r;
             for (int i = 1; i <= 9; ++i)
                 r << bn + " " + QString::number(i);
             return r;
         }(),
         6},
        {"a check box group's rows show its words, not the marks of their state",
         [&] {
             auto *group = dynamic_cast<TBrimTextComponent *>(Com("G"));
             SetLinks(group, {"", "", ""});
             // The three items spell their state differently: empty brackets, brackets with an x,
             // and brackets inside a pair of dashes. All of that must be gone from the captions.
             group->SetItems({"[]Checkbox1", "[x]Checkbox2", "-[]Checkbox3-"});
         },
         {Com("G")}, true, {"Checkbox1", "Checkbox2", "Checkbox3"}, 3},
        {"two components", [] {}, {button, Com("C")}, true, {}, 0},
        {"no page", [] {}, {button}, false, {}, 0},
    };
    // One list box serves all cases, so rows left over from an earlier load would show up as a
    // failure. It also has to hide itself when the selection yields no rows.
    TLinkListBox list;
    list.show();
    for (const TCase &c : cases) {
        c.Prepare();
        list.LoadProperties(c.Sel, c.WithPage ? Home : nullptr);
        EXPECT_EQ(list.Captions(), c.Rows) << c.Name;
        EXPECT_EQ(list.VisibleRowCount(), c.Visible) << c.Name;
        EXPECT_EQ(list.isVisible(), !c.Rows.isEmpty()) << c.Name;
    }
}

TEST_F(PageLinkPanelTest, TargetFieldShowsTheTargetPage)
{
    TBrimComponent *button = Com("B");
    // The positions match the Index column below: 0 leads to a page, 1 is the go-back marker and 2
    // has no target.
    SetLinks(button, {Second->ID(), LinkTargetBack, ""});
    struct TCase
    {
        const char *Name;
        TBrimPage *Page;
        int Index;
        QString Text;
        QString Hint;
    };
    const QList<TCase> cases = {
        {"a page", Home, 0, "Second", "Second"},
        {"the way back is no page", Home, 1, "None", ""},
        {"no target", Home, 2, "None", ""},
        {"no link chosen", Home, -1, "None", ""},
    };
    for (const TCase &c : cases) {
        Panel->SetCurrentLink(c.Page, button, c.Index);
        EXPECT_EQ(Panel->LinkSetBar()->TargetText(), c.Text) << c.Name;
        EXPECT_EQ(Panel->LinkSetBar()->TargetHint(), c.Hint) << c.Name;
    }
    // This panel never received a project manager or a link, so its field has nothing to resolve
    // and shows the error text instead of "None".
    TPageLinkPanel fresh;
    fresh.LinkSetBar()->Update();
    EXPECT_EQ(fresh.LinkSetBar()->TargetText(), "Error information");
}

TEST_F(PageLinkPanelTest, PickingAPageRaisesOneEventUnlessItIsTheTarget)
{
    TBrimComponent *button = Com("B");
    SetLinks(button, {Second->ID()});
    Panel->SetCurrentLink(Home, button, 0);
    QList<QPair<TBrimLink *, TBrimPage *>> events;
    // The handler only records and leaves the link alone, so the field's later change to "Third"
    // is the panel's own work. It captures a local by reference and must therefore not fire after
    // the test body has ended.
    Panel->FOnTargetLinkSelected = [&](QObject *, TBrimLink *ALink, TBrimPage *APage) { events.append({ALink, APage}); };

    Panel->ShowTargetPageSelector();
    TTargetPageSelector *selector = Panel->TargetPageSelector();
    ASSERT_TRUE(selector->Tree());
    EXPECT_EQ(selector->PageIDToShow(), Second->ID()) << "opens on the present target";
    EXPECT_TRUE(Panel->LinkSetBar()->FRect_Target->IsPopuped());

    // Picking the page that is already the target closes the popup but raises no event, so the
    // handler is not asked to store an unchanged link.
    selector->NodeClick(selector->Tree()->FindTreeViewItem(Second));
    EXPECT_TRUE(events.isEmpty()) << "the present target";
    EXPECT_FALSE(Panel->LinkSetBar()->FRect_Target->IsPopuped());

    // The first pick closed the popup, so it is opened again before choosing another page.
    Panel->ShowTargetPageSelector();
    selector->NodeClick(selector->Tree()->FindTreeViewItem(Third));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].first, button->LinkList()->Items[0]);
    EXPECT_EQ(events[0].second, Third);
    EXPECT_EQ(Panel->LinkSetBar()->TargetText(), "Third");
    // The pick is also stored in the application options, where a selector without a target looks
    // for its starting page.
    EXPECT_EQ(TAppRuntimeOptions::GetProperties(PropLinkPageIDOption).toString(), Third->ID());
}

TEST_F(PageLinkPanelTest, ASelectorWithoutTargetOpensOnTheLastPickedPage)
{
    TTargetPageSelector selector;
    selector.SetProjectManager(Manager.get());
    TAppRuntimeOptions::SetProperties(PropLinkPageIDOption, Third->ID());
    EXPECT_EQ(selector.PageIDToShow(), Third->ID());
    // An explicit current page wins over the remembered one, which still holds Third's ID at this
    // point.
    selector.SetCurrentPageID(Second->ID());
    EXPECT_EQ(selector.PageIDToShow(), Second->ID());
    selector.SetCurrentPageID(QString());
    // a remembered page that is gone no longer counts
    TAppRuntimeOptions::SetProperties(PropLinkPageIDOption, QStringLiteral("gone"));
    // Only the unknown ID is ruled out; which page the selector falls back to is left open here.
    EXPECT_NE(selector.PageIDToShow(), QStringLiteral("gone"));
}

TEST_F(PageLinkPanelTest, ToolbarButtonsRaiseTheirEvents)
{
    TBrimComponent *button = Com("B");
    SetLinks(button, {Second->ID()});
    Panel->SetCurrentLink(Home, button, 0);
    // The flags in the entries print as 1 or 0, so "new:1:1" means that the component's ID matched
    // and a link was passed.
    QStringList log;
    // Removing a link arrives through this same event with a null page, which is logged as "none".
    Panel->FOnTargetLinkSelected = [&](QObject *, TBrimLink *ALink, TBrimPage *APage) {
        log << QStringLiteral("target:%1:%2").arg(ALink != nullptr).arg(APage ? APage->Title() : "none");
    };
    Panel->FOnCreateNewPageFromLink = [&](QObject *, const QString &AComID, TBrimLink *ALink) {
        log << QStringLiteral("new:%1:%2").arg(AComID == button->ID()).arg(ALink != nullptr);
    };
    Panel->FOnCreateGoBackLink = [&](QObject *, TBrimComponent *ACom, TBrimLink *) {
        log << QStringLiteral("back:%1").arg(ACom == button);
    };
    Panel->FOnSkipToTargetPage = [&](QObject *, const QString &, const QString &APageID) {
        log << QStringLiteral("skip:%1").arg(APageID == Second->ID());
    };
    TPageLinkToolbar *bar = Panel->Toolbar();
    brim::test::UserClick(bar->FBtn_NewPage, Qt::LeftButton);
    brim::test::UserClick(bar->FBtn_Back, Qt::LeftButton);
    brim::test::UserClick(bar->FBtn_Skip, Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{"new:1:1", "back:1"})) << "skipping waits until the click is over";
    // Delivers the postponed skip before Remove is clicked. The skip thus still finds Second as
    // its target, and the log order is fixed.
    QCoreApplication::processEvents();
    brim::test::UserClick(bar->FBtn_Remove, Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{"new:1:1", "back:1", "skip:1", "target:1:none"}));
    EXPECT_EQ(Panel->LinkSetBar()->TargetText(), "None");
}

TEST_F(PageLinkPanelTest, SkippingNeedsAValidLink)
{
    TBrimComponent *button = Com("B");
    SetLinks(button, {""});
    Panel->SetCurrentLink(Home, button, 0);
    int skips = 0;
    Panel->FOnSkipToTargetPage = [&](QObject *, const QString &, const QString &) { ++skips; };
    Panel->PageLinkSkipPageProc();
    // Skipping is raised from the event loop, so the count of 0 would prove nothing without giving
    // a postponed call the chance to run.
    QCoreApplication::processEvents();
    EXPECT_EQ(skips, 0);
}

TEST(NewPageWithLinkDialog, OkFollowsTheTitle)
{
    // This test has no fixture behind it, so it loads the interface texts itself before the dialog
    // is built.
    brim::test::EnsureInterfaceTexts();
    TFrm_CreateNewPageWithLink dlg;
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    struct TCase
    {
        QString Typed;
        bool Ok;
        QString Title;
    };
    // OK goes by the raw text, PageTitle by the trimmed text: three spaces enable OK and yet give
    // an empty title. The empty row comes last, when OK is on, and so checks that it is switched
    // off again.
    const QList<TCase> cases = {{"Checkout", true, "Checkout"}, {"  Cart \t", true, "Cart"}, {"   ", true, ""}, {"", false, ""}};
    for (const TCase &c : cases) {
        dlg.Edt_Title->setText(c.Typed);
        EXPECT_EQ(dlg.ButtonOK()->isEnabled(), c.Ok) << c.Typed.toStdString();
        EXPECT_EQ(dlg.PageTitle(), c.Title) << c.Typed.toStdString();
    }
    // The tick is set first on purpose: once the clone option is hidden, IsClone must answer false
    // even though the box was checked.
    dlg.Chk_Clone->setChecked(true);
    dlg.SetShowClone(false);
    EXPECT_FALSE(dlg.IsClone());
}

TEST_F(PageLinkPanelTest, TransitionPickerShowsTheSelectionsTransitionInMobileProjects)
{
    TBrimComponent *button = Com("B");
    SetLinks(button, {Second->ID()});
    // The transition belongs to the component's whole link list, not to one link.
    button->LinkList()->SetAnimate(AmSlideUp);
    QList<TBrimLinkAnimateType> raised;
    Panel->FOnAniSelectedChange = [&](QObject *, TAniSelectorItem *AItem) { raised << AItem->AniType(); };
    TAniSelector *picker = Panel->AniSelector();

    // The platform decides which transitions the picker offers, so it is set before the selection
    // is loaded. Mobile gives ten items with "none" at the end.
    Panel->SetIsMobilePlatForm(true);
    ASSERT_EQ(picker->Items().size(), 10);
    EXPECT_EQ(picker->Items().last()->AniType(), AmNone);
    EXPECT_FALSE(HintManager()->HintOf(picker->Items().first()).isEmpty());
    Panel->LoadProperties({button});
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->SelItem()->AniType(), AmSlideUp);
    EXPECT_TRUE(raised.isEmpty()) << "showing the selection's transition raises nothing";
    // Unlike loading a selection, a click by the user does raise the event, exactly once.
    brim::test::UserClick(picker->ItemOf(AmFade), Qt::LeftButton);
    EXPECT_EQ(raised, QList<TBrimLinkAnimateType>({AmFade}));

    // Elsewhere only "none" is offered, and the picker is hidden.
    Panel->SetIsMobilePlatForm(false);
    Panel->LoadProperties({button});
    EXPECT_EQ(picker->Items().size(), 1);
    EXPECT_FALSE(picker->isVisible());
}

} // namespace
