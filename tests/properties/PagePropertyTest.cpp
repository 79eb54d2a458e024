// The page face: what it reads from a page, when Apply is offered, what an
// apply hands to the main window, and the remark saved on leaving it.
#include "PropsWorkerFixture.h"
#include "support/UserInput.h"

#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/FramePageProperty.h"
#include "properties/colors/BrimColorboxs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The members of a property set, in order.
QList<TPageProp> Members(const TPageProps &AProps)
{
    // Walks the four properties in a fixed order, so the resulting list can be compared directly,
    // whatever order they were put into the set.
    QList<TPageProp> r;
    for (TPageProp p : {PageSize, PageColor, FontSize, FontFamily})
        if (AProps.Contains(p))
            r << p;
    return r;
}

// The fixture works without a page worker: Open builds a project, a separate page and a frame
// showing that page. Tests then change the frame's controls and look at the Apply button, at what
// FOnApply receives, or at the page itself. Open may be called repeatedly within a test, replacing
// Manager and Frame.
class PagePropertyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        propsfixture::EnsureComponents();
        // These options are shared by the whole application and are overwritten by an apply. A new
        // frame takes its ticks from them, so they are reset before any frame is built.
        TPagePropertyData &data = GetAppOption()->PagePropertyData;
        data.ApplyTo = paCurrent;
        data.ApplyPageSize = data.ApplyPageColor = data.ApplyFontSize = data.ApplyFontFamily = true;
    }
    void TearDown() override
    {
        // The frame was given both the manager and the page, so it is destroyed before them.
        Frame.reset();
        Manager.reset();
        Pages.clear();
    }

    // A project whose defaults are 800 x 600, colour 0xFFEEEEEE, size 16,
    // family "Roboto", and one page of it with its own values.
    void Open(TBrimPlatform APlatform, QSize APageSize, int AFontSize = 0, const QString &AFamily = QString())
    {
        Manager = std::make_unique<TProjectManager>();
        Manager->SetIsUseBackup(false);
        TBrimProjectParams p;
        p.BrimPlatform = APlatform;
        p.FDefaultPageSize = QSize(800, 600);
        p.FBackgroundColor = 0xFFEEEEEE;
        p.FDefaultFontSize = 16;
        p.FDefaultFontFamily = QStringLiteral("Roboto");
        ASSERT_TRUE(Manager->CreateNew(nullptr, nullptr, p));
        ASSERT_TRUE(Manager->Document());
        // Writes the parameters straight into the document, so the project values the frame
        // compares with are exactly those above, whatever CreateNew made of them.
        Manager->Document()->ProjectParam()->Params = p;
        // The page is owned by this list and is not added to the document. Earlier pages stay in
        // the list until TearDown, because the previous frame still shows one of them until it is
        // replaced further down.
        Pages.push_back(std::make_unique<TBrimPage>(nullptr, QStringLiteral("PG")));
        Page = Pages.back().get();
        TBrimPageDocument *doc = Page->PageDocument();
        doc->SetBrimPlatform(APlatform);
        doc->SetPageSize(APageSize);
        doc->SetBackgroundColor(0xFFFFFFFF);
        doc->SetFontSize(AFontSize);
        doc->SetFontFamily(AFamily);
        // Cleared after the setters, so that a later IsModified reflects only what the frame did.
        Page->SetIsModified(false);
        Frame = std::make_unique<TFrame_PageProperty>();
        Frame->resize(280, 600);
        // A child widget counts as visible only while its parents are shown, so the visibility
        // checks need the frame on screen.
        Frame->show();
        Frame->SetProjectManager(Manager.get());
        Frame->SetPage(Page);
    }

    std::unique_ptr<TProjectManager> Manager;
    std::vector<std::unique_ptr<TBrimPage>> Pages;
    TBrimPage *Page = nullptr;
    std::unique_ptr<TFrame_PageProperty> Frame;
};

TEST_F(PagePropertyTest, ReadsThePageByItsPlatform)
{
    struct TCase
    {
        const char *Name;
        TBrimPlatform Platform;
        bool SizeRow;
        int MinW, MaxW, MinH;
        // The project's own default of 16 is not what appears: a page storing 0 shows 14 or 12,
        // depending on the platform.
        int FontSize;
    };
    const QList<TCase> cases = {
        {"web", MtWeb, true, 500, 3000, 200, 14},
        {"desktop", MtDesktop, true, 200, 6000, 200, 12},
        {"custom", MtCustom, true, 100, 6000, 50, 12},
        {"mobile", MtMobile, false, 0, 6000, 0, 14},
        {"pad", MtPad, false, 0, 6000, 0, 14},
    };
    for (const TCase &c : cases) {
        // 1000 x 700 lies within the limits of all five platforms, so the spin boxes take it over
        // without clamping.
        Open(c.Platform, QSize(1000, 700));
        EXPECT_EQ(Frame->Lyt_PageSize->isVisible(), c.SizeRow) << c.Name;
        EXPECT_EQ(Frame->Spn_W->isEnabled(), c.SizeRow) << c.Name;
        EXPECT_EQ(Frame->Spn_W->minimum(), c.MinW) << c.Name;
        EXPECT_EQ(Frame->Spn_W->maximum(), c.MaxW) << c.Name;
        EXPECT_EQ(Frame->Spn_H->minimum(), c.MinH) << c.Name;
        // the page stores 0: the platform's default size shows
        EXPECT_EQ(Frame->Sb_FontSize->value(), c.FontSize) << c.Name;
        EXPECT_EQ(Frame->Spn_W->value(), 1000) << c.Name;
        // Loading alone must not count as a change, even though the font box shows 12 or 14 while
        // the page stores 0.
        EXPECT_FALSE(Frame->Btn_Apply->isEnabled()) << c.Name;
    }
}

TEST_F(PagePropertyTest, ApplyIsOfferedForRealChangesOnly)
{
    struct TCase
    {
        const char *Name;
        TBrimPlatform Platform;
        std::function<void(TFrame_PageProperty *)> Edit;
        bool Enabled;
    };
    // The colour case calls UpdateApplyEnabled itself after SetColor; the other edits rely on the
    // controls to refresh the button. On a phone page the size row is hidden, so a new width does
    // not count. With all pages chosen the comparison is with the project, and 1000 x 700 differs
    // from 800 x 600 without any edit.
    const QList<TCase> cases = {
        {"nothing changed", MtDesktop, [](TFrame_PageProperty *) {}, false},
        {"width", MtDesktop, [](TFrame_PageProperty *f) { f->Spn_W->setValue(1200); }, true},
        {"colour", MtDesktop, [](TFrame_PageProperty *f) { f->Cob_BgColor->SetColor(0xFF112233); f->UpdateApplyEnabled(); }, true},
        {"font size", MtDesktop, [](TFrame_PageProperty *f) { f->Sb_FontSize->setValue(20); }, true},
        {"width on a phone page", MtMobile, [](TFrame_PageProperty *f) { f->Spn_W->setValue(1200); }, false},
        {"all pages, equal to the page but not to the project", MtDesktop,
         [](TFrame_PageProperty *f) { f->Rb_AllPages->setChecked(true); }, true},
        {"changed but every box unticked", MtDesktop,
         [](TFrame_PageProperty *f) {
             // Two values really differ here, but an unticked property is left out of the
             // comparison, so nothing remains to apply.
             f->Spn_W->setValue(1200);
             f->Sb_FontSize->setValue(20);
             for (QCheckBox *b : {f->Chk_Size, f->Chk_BgColor, f->Chk_FontSize, f->Chk_FontFamily})
                 b->setChecked(false);
         },
         false},
        {"width changed, only its box unticked", MtDesktop,
         [](TFrame_PageProperty *f) {
             // The width is the only difference. The other three boxes stay ticked, but their
             // values equal the page's, so Apply stays off.
             f->Spn_W->setValue(1200);
             f->Chk_Size->setChecked(false);
         },
         false},
    };
    for (const TCase &c : cases) {
        Open(c.Platform, QSize(1000, 700), 0, QString());
        c.Edit(Frame.get());
        EXPECT_EQ(Frame->Btn_Apply->isEnabled(), c.Enabled) << c.Name;
    }
}

TEST_F(PagePropertyTest, TypingTheCurrentWidthFallsBackToTheFullRule)
{
    Open(MtDesktop, QSize(1000, 700));
    // Passes the text as if it were being typed. 1100 differs from the page's width and enables
    // Apply at once; 1000 equals it, so the remaining fields decide, and they are unchanged.
    Frame->SpinTextTyped(Frame->Spn_W, QStringLiteral("1100"));
    EXPECT_TRUE(Frame->Btn_Apply->isEnabled());
    Frame->SpinTextTyped(Frame->Spn_W, QStringLiteral("1000"));
    EXPECT_FALSE(Frame->Btn_Apply->isEnabled());
    // text without a digit leaves Apply as it is
    Frame->SpinTextTyped(Frame->Spn_W, QStringLiteral("1100"));
    // An empty text is no number to compare, so the state reached with 1100 stays.
    Frame->SpinTextTyped(Frame->Spn_W, QString());
    EXPECT_TRUE(Frame->Btn_Apply->isEnabled());
}

TEST_F(PagePropertyTest, ApplyHandsTheTickedValuesToTheHandlerAndRemembersTheChoices)
{
    struct TCase
    {
        const char *Name;
        TBrimPlatform Platform;
        bool All;
        QList<TPageProp> Props;
    };
    const QList<TCase> cases = {
        {"desktop, this page", MtDesktop, false, {PageSize, PageColor, FontSize, FontFamily}},
        {"phone, all pages: no size", MtMobile, true, {PageColor, FontSize, FontFamily}},
    };
    for (const TCase &c : cases) {
        Open(c.Platform, QSize(1000, 700));
        int calls = 0;
        TPageProperties got;
        QList<TPageProp> gotProps;
        // Starts as the opposite of the expected value, so the check below passes only if the
        // handler really received the right flag.
        bool gotAll = !c.All;
        // ASuccess is an out parameter through which the handler reports that the values were
        // applied.
        Frame->FOnApply = [&](const TPageProperties &AOption, TPageProps AProps, bool AAll, bool &ASuccess) {
            ++calls;
            got = AOption;
            gotProps = Members(AProps);
            gotAll = AAll;
            ASuccess = true;
        };
        (c.All ? Frame->Rb_AllPages : Frame->Rb_CurrentPage)->setChecked(true);
        // 30 differs from the page and from the project's 16, so Apply is enabled for both
        // targets. In the phone case the size box was ticked in the options too, yet PageSize must
        // be missing from what is handed over.
        Frame->Sb_FontSize->setValue(30);
        ASSERT_TRUE(Frame->Btn_Apply->isEnabled()) << c.Name;
        brim::test::UserClick(Frame->Btn_Apply, Qt::LeftButton);
        EXPECT_EQ(calls, 1) << c.Name;
        EXPECT_EQ(gotProps, c.Props) << c.Name;
        EXPECT_EQ(gotAll, c.All) << c.Name;
        EXPECT_EQ(got.FontSize, 30) << c.Name;
        EXPECT_TRUE(got.IsCenterThemeWithPreview) << c.Name;
        EXPECT_EQ(GetAppOption()->PagePropertyData.ApplyTo, c.All ? paAll : paCurrent) << c.Name;
    }
}

TEST_F(PagePropertyTest, UntickedBoxesAreRememberedForTheNextFrame)
{
    Open(MtDesktop, QSize(1000, 700));
    // This handler leaves ASuccess untouched, and the ticks are expected to be remembered all the
    // same.
    Frame->FOnApply = [](const TPageProperties &, TPageProps, bool, bool &) {};
    Frame->Chk_BgColor->setChecked(false);
    // Gives Apply something to do; the click is what writes the ticks to the options, and a
    // disabled button would ignore it.
    Frame->Spn_W->setValue(1200);
    brim::test::UserClick(Frame->Btn_Apply, Qt::LeftButton);
    EXPECT_FALSE(GetAppOption()->PagePropertyData.ApplyPageColor);
    // This frame gets neither project nor page, so its ticks can only come from the stored
    // options. The colour is the one property missing from its set.
    TFrame_PageProperty next;
    EXPECT_FALSE(next.Chk_BgColor->isChecked());
    EXPECT_TRUE(next.Chk_Size->isChecked());
    EXPECT_EQ(Members(next.PageProps()), (QList<TPageProp>{PageSize, FontSize, FontFamily}));
}

TEST_F(PagePropertyTest, LeavingAnEditedRemarkMarksThePageOnce)
{
    Open(MtDesktop, QSize(1000, 700));
    EXPECT_TRUE(Frame->Lab_RemarkPlaceholder->isVisible());
    // Entering and leaving are called directly instead of moving the focus. Entering unlocks the
    // memo, and leaving locks it again and stores the text only if it has changed.
    Frame->RemarkEditEnter();
    EXPECT_FALSE(Frame->Mem_Remark->isReadOnly());
    Frame->RemarkEditExit();
    EXPECT_FALSE(Page->IsModified()) << "unchanged remark";

    Frame->RemarkEditEnter();
    // The placeholder has to disappear as soon as there is text, before the remark is saved on
    // leaving.
    Frame->Mem_Remark->setPlainText(QStringLiteral("Checkout flow"));
    EXPECT_FALSE(Frame->Lab_RemarkPlaceholder->isVisible());
    Frame->RemarkEditExit();
    EXPECT_TRUE(Frame->Mem_Remark->isReadOnly());
    EXPECT_EQ(Page->PageDocument()->Remark(), QStringLiteral("Checkout flow"));
    EXPECT_TRUE(Page->IsModified());
}

TEST_F(PagePropertyTest, TheFamilyListHoldsEachFamilyOnce)
{
    Open(MtDesktop, QSize(1000, 700));
    QStringList items;
    for (int i = 0; i < Frame->Cmb_FontFamily->count(); ++i)
        items << Frame->Cmb_FontFamily->itemText(i);
    EXPECT_FALSE(items.isEmpty());
    // removeDuplicates returns how many entries it took out, so 0 means that no family was listed
    // twice. The check for an empty list above keeps this from passing with nothing to compare.
    EXPECT_EQ(items.removeDuplicates(), 0);
}

} // namespace
