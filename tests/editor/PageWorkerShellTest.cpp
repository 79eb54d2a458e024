// The shell painted into exported pictures, keeping interaction targets in
// step with the page, and the main window's page routines.
#include "SelectionStandInsTest.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorkContainer.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDataManagement.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "resources/UAppRes.h"

#include <QPainter>

using namespace selstandins;

namespace {

// Adds two kinds of helper to the selection fixture: PaintShell and IsBlank look at the painted
// shell, AddTarget and HasTarget set up and look for interaction targets on the components of the
// built page.
class PageWorkerShell : public SelectionFixture
{
protected:
    // The worker's shell painted into a transparent picture at a scale.
    QImage PaintShell(float AScale)
    {
        // The picture is 4 pixels larger than the scaled shell, so a test can see that nothing is
        // painted past its edge.
        QImage img(static_cast<int>(W->Width() * AScale) + 4, static_cast<int>(W->Height() * AScale) + 4,
                   QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter painter(&img);
        TCanvas canvas(&painter);
        // The rectangle is given unscaled and the scale goes separately; the painting has to apply
        // it.
        W->PaintShellFrame(canvas, QRectF(0, 0, W->Width(), W->Height()), AScale);
        painter.end();
        // Converted out of the premultiplied format, so that pixels can be compared directly with
        // plain ARGB values.
        return img.convertToFormat(QImage::Format_ARGB32);
    }
    // Looks at alpha alone: a pixel painted in whatever colour counts once it is not fully
    // transparent.
    static bool IsBlank(const QImage &AImage)
    {
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x)
                if (qAlpha(AImage.pixel(x, y)) != 0)
                    return false;
        return true;
    }
    // Works on the first entry of the source and returns the new target, so that a caller can
    // chain AssignParam to it.
    static TInteractiveTarget *AddTarget(TBrimComponent *ASource, const QString &AEvent, const QString &ATargetID)
    {
        return ASource->EntryList()->Items[0]->CreateNewTarget(AEvent, ATargetID, true).Target;
    }
    // Searches the entries and their events by event type. Events without behaviours are passed
    // over before FindTarget is asked.
    static bool HasTarget(TBrimComponent *ASource, const QString &ATargetID)
    {
        for (const auto &entry : ASource->EntryList()->Items)
            for (const auto &event : entry->Data.EventItems)
                if (event->BehaviourItems.Count() && entry->FindTarget(event->EventType, ATargetID))
                    return true;
        return false;
    }
};

// Both switch positions are tried, since for a blank project the setting must make no difference.
TEST_F(PageWorkerShell, BlankProjectPaintsNoShell)
{
    Build(MtBlank);
    W->SetIsShowShellFrame(false);
    EXPECT_TRUE(IsBlank(PaintShell(1)));
    W->SetIsShowShellFrame(true);
    EXPECT_TRUE(IsBlank(PaintShell(1)));
}

TEST_F(PageWorkerShell, FillColourComesFromTheParameters)
{
    struct TCase
    {
        const char *Name;
        bool Default;
        quint32 Fill;
        quint32 Painted;
    } cases[] = {
        {"defaults", true, 0xFF00AA00, 0xFF666666},
        {"own colour", false, 0xFF00AA00, 0xFF00AA00},
        {"nearly transparent colour", false, 0x0900AA00, 0xFF666666},
        {"just visible colour", false, 0x0A00AA00, 0x0A00AA00},
    };
    Build(MtMobile, QSize(375, 667));
    // With the shell frame off the centre shows the plain fill.
    W->SetIsShowShellFrame(false);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        W->Params()->SetIsShellFrameDrawDefault(c.Default);
        W->Params()->SetShellFrameFillColor(c.Fill);
        const QImage img = PaintShell(1);
        const QRgb p = img.pixel(static_cast<int>(W->Width() / 2), static_cast<int>(W->Height() / 2));
        EXPECT_EQ(qAlpha(p), qAlpha(c.Painted));
        // At low alpha the colour does not survive premultiplying: 0xAA is 170, at alpha 10 it is
        // stored as about 7 and comes back near 178. So the full value is compared for opaque
        // colours and just the alpha for the others.
        if (qAlpha(c.Painted) == 0xFF) {
            EXPECT_EQ(p, c.Painted);
        }
    }
}

TEST_F(PageWorkerShell, ScaleAndCorners)
{
    Build(MtMobile, QSize(375, 667));
    W->Params()->SetIsShellFrameDrawDefault(true);
    const int w = static_cast<int>(W->Width());
    const int h = static_cast<int>(W->Height());
    W->SetIsShowShellFrame(false);
    // Square corners without the shell; the picture scales with AScale.
    EXPECT_EQ(qAlpha(PaintShell(1).pixel(1, 1)), 0xFF);
    // This pixel lies in the 4-pixel margin to the right of and below the shell.
    EXPECT_EQ(qAlpha(PaintShell(1).pixel(w + 2, h + 2)), 0);
    // At scale 2 the far corner is near (2w, 2h). A painting that ignored the scale would end at
    // (w, h) and leave this pixel transparent.
    EXPECT_EQ(PaintShell(2).pixel(2 * w - 4, 2 * h - 4), 0xFF666666u);
    // Rounded with the shell.
    W->SetIsShowShellFrame(true);
    EXPECT_EQ(qAlpha(PaintShell(1).pixel(1, 1)), 0);
}

TEST_F(PageWorkerShell, MobileShellHasItsDot)
{
    Build(MtMobile, QSize(375, 667));
    W->Params()->SetIsShellFrameDrawDefault(true);
    const TBounds pad = W->ShellFramePadding();
    // The dot sits in the top padding, so the test needs a strip high enough to hold it.
    ASSERT_GT(pad.Top, 8);
    const int y = static_cast<int>(pad.Top / 2);
    const int x = static_cast<int>(W->Width() / 2);
    W->SetIsShowShellFrame(true);
    const QImage shown = PaintShell(1);
    // White at 30 % over the grey fill: 0x66 + 0.3 * (0xFF - 0x66).
    EXPECT_NEAR(qRed(shown.pixel(x, y)), 0x94, 3);
    // Twenty pixels to the side the strip is bare grey again, so the lighter spot is a dot and not
    // a band.
    EXPECT_EQ(shown.pixel(x + 20, y), 0xFF666666u);
    W->SetIsShowShellFrame(false);
    EXPECT_EQ(PaintShell(1).pixel(x, y), 0xFF666666u);
}

TEST_F(PageWorkerShell, DesktopShellHasItsClosePicture)
{
    Build(MtDesktop, QSize(800, 600));
    W->Params()->SetIsShellFrameDrawDefault(true);
    // No picture resource of that name here: the kit's 16-pixel glyph is drawn.
    ASSERT_EQ(GetResourceManager().GetPicRes(QStringLiteral("winClose_b")), nullptr);
    const QImage close = VxTheme::TitleGlyph(QStringLiteral("winClose_b"), 16);
    const TBounds pad = W->ShellFramePadding();
    // The area is as large as the glyph, set in from the right edge by the right padding and 6
    // pixels from the top.
    const QRect where(static_cast<int>(W->Width() - close.width() - pad.Right), 6, close.width(), close.height());
    // One pixel that is not the default grey is enough; the glyph's own shape and colours are not
    // compared.
    auto differs = [&](const QImage &AImg) {
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                if (AImg.pixel(x, y) != 0xFF666666u)
                    return true;
        return false;
    };
    W->SetIsShowShellFrame(true);
    EXPECT_TRUE(differs(PaintShell(1)));
    W->SetIsShowShellFrame(false);
    EXPECT_FALSE(differs(PaintShell(1)));
}

TEST_F(PageWorkerShell, RemovingAGroupDropsTargetsOfItsChildren)
{
    Build(MtWeb);
    TBrimComponent *t1 = Com(QStringLiteral("T1"));
    TBrimComponent *m1 = Com(QStringLiteral("M1"));
    // T1 aims at the group, at its child C1 and at T2, which is outside. M1 aims at C1 through
    // another event, and C1 is a source itself, so the removals below are tried over several
    // sources and event types.
    AddTarget(t1, QStringLiteral("atClick"), QStringLiteral("C1"));
    AddTarget(t1, QStringLiteral("atClick"), QStringLiteral("G1"));
    AddTarget(t1, QStringLiteral("atClick"), QStringLiteral("T2"));
    AddTarget(m1, QStringLiteral("atDoubleClick"), QStringLiteral("C1"));
    TBrimComponent *c1 = Com(QStringLiteral("C1"));
    AddTarget(c1, QStringLiteral("atClick"), QStringLiteral("T2"));

    // Passing the group alone must clear the targets aimed at C1 too. Targets aimed at T2 stay,
    // including the one held by C1 inside that group.
    W->RemoveComInteractive(Com(QStringLiteral("G1")));
    EXPECT_FALSE(HasTarget(t1, QStringLiteral("C1")));
    EXPECT_FALSE(HasTarget(t1, QStringLiteral("G1")));
    EXPECT_FALSE(HasTarget(m1, QStringLiteral("C1")));
    EXPECT_TRUE(HasTarget(t1, QStringLiteral("T2")));
    EXPECT_TRUE(HasTarget(c1, QStringLiteral("T2")));

    // Now the source inside the group has to be reached as well: C1 loses its target just as T1
    // does.
    W->RemoveComInteractive(Com(QStringLiteral("T2")));
    EXPECT_FALSE(HasTarget(t1, QStringLiteral("T2")));
    EXPECT_FALSE(HasTarget(c1, QStringLiteral("T2")));
}

TEST_F(PageWorkerShell, CommandParameterFollowsTheTargetInFirstBehavioursOnly)
{
    Build(MtWeb);
    TBrimComponent *t1 = Com(QStringLiteral("T1"));
    AddTarget(t1, QStringLiteral("atClick"), QStringLiteral("T2"))->AssignParam(QStringLiteral("Move"), QStringLiteral("X"), 1);
    AddTarget(t1, QStringLiteral("atClick"), QStringLiteral("S1"))->AssignParam(QStringLiteral("Move"), QStringLiteral("X"), 1);
    // A second behaviour of the same event aimed at T2.
    TInteractiveEvent *click = t1->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick"));
    // Built by hand, so that T2 is a target twice under one event, in the first behaviour and in
    // this one. The lists' Add returns the new object, which is filled in afterwards.
    auto *second = click->BehaviourItems.Add(new TInteractiveBehaviour);
    auto *late = second->TargetItems.Add(new TInteractiveTarget);
    late->TargetID = QStringLiteral("T2");
    late->AssignParam(QStringLiteral("Move"), QStringLiteral("X"), 1);
    // A component inside a group, another event.
    AddTarget(Com(QStringLiteral("C1")), QStringLiteral("atLongPress"), QStringLiteral("T2"))
        ->AssignParam(QStringLiteral("Move"), QStringLiteral("X"), 1);

    // The four targets start with 1. The two aimed at T2 from a first behaviour become 5; the one
    // aimed at S1 and the one in the second behaviour keep 1.
    W->UpdateComInteractiveCmdParam(Com(QStringLiteral("T2")), QStringLiteral("Move"), QStringLiteral("X"), 5);
    auto value = [](TInteractiveTarget *ATarget) {
        return ATarget->CommandItems.GetCmdParamValue(QStringLiteral("Move"), QStringLiteral("X")).toInt();
    };
    EXPECT_EQ(value(t1->EntryList()->Items[0]->FindTarget(QStringLiteral("atClick"), QStringLiteral("T2"))), 5);
    EXPECT_EQ(value(t1->EntryList()->Items[0]->FindTarget(QStringLiteral("atClick"), QStringLiteral("S1"))), 1);
    EXPECT_EQ(value(late), 1);
    EXPECT_EQ(value(Com(QStringLiteral("C1"))->EntryList()->Items[0]->FindTarget(QStringLiteral("atLongPress"),
                                                                                 QStringLiteral("T2"))),
              5);
}

TEST_F(PageWorkerShell, InteractionDataChangeIsPassedOn)
{
    Build(MtWeb);
    int calls = 0;
    // Called once before a handler is set: the worker must get through it without one, and that
    // call is not counted later.
    W->UpdateInteractiveFaceData();
    W->OnComInteractiveDataChanged = [&] { ++calls; };
    W->UpdateInteractiveFaceData();
    EXPECT_EQ(calls, 1);
}

TEST_F(PageWorkerShell, ChangedContentMarksThePageModified)
{
    Build(MtWeb);
    // Cleared first, so that the flag seen below can come from the call alone.
    FPage->SetIsModified(false);
    W->updateAssistToolbar();
    EXPECT_TRUE(FPage->IsModified());
}

TEST_F(PageWorkerShell, ClearLinksToPageLeavesTheShownPageAlone)
{
    Build(MtWeb);
    Com(QStringLiteral("T1"))->LinkList()->Items[0]->SetTargetPageID(QStringLiteral("P9"));
    Com(QStringLiteral("C1"))->LinkList()->Items[0]->SetTargetPageID(QStringLiteral("P9"));
    Com(QStringLiteral("T2"))->LinkList()->Items[0]->SetTargetPageID(QStringLiteral("P8"));
    Com(QStringLiteral("S1"))->LinkList()->Items[0]->SetTargetPageID(QStringLiteral("P9"));
    // S1 links to P9 like T1 and C1, but as it may not be a link source its link is passed over
    // and still stands at the end.
    Com(QStringLiteral("S1"))->SetIsSupportSetAsSource(false);
    Com(QStringLiteral("M1"))->LinkList()->Items[0]->SetTargetPageID(QStringLiteral("P1"));
    auto target = [this](const char *AID) { return Com(QLatin1String(AID))->LinkList()->Items[0]->TargetPageID(); };

    // Asking for P1 changes nothing, not even the link of M1 that points there. The next call, for
    // P9, does clear links, among them that of C1 inside a group.
    FormMainHelper::ClearLinksToPage(W, QStringLiteral("P1"));
    EXPECT_EQ(target("M1"), QStringLiteral("P1"));
    EXPECT_EQ(target("T1"), QStringLiteral("P9"));

    FormMainHelper::ClearLinksToPage(W, QStringLiteral("P9"));
    EXPECT_EQ(target("T1"), QString());
    EXPECT_EQ(target("C1"), QString());
    EXPECT_EQ(target("T2"), QStringLiteral("P8"));
    EXPECT_EQ(target("S1"), QStringLiteral("P9"));
}

TEST_F(PageWorkerShell, AvailableAreaOnlyBelowFullSize)
{
    Build(MtWeb);
    TBrimPageWorkScrollArea *area = C->ScrollArea();
    for (float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        W->ApplyScale(zoom);
        // A non-empty area is put in first, so that an empty one afterwards shows it was really
        // cleared.
        area->SetComAvailableArea(QRectF(1, 2, 3, 4));
        FormMainHelper::UpdateComAvailableArea(W, C);
        EXPECT_TRUE(area->ComAvailableArea().isEmpty());
    }
    W->ApplyScale(0.5f);
    FormMainHelper::UpdateComAvailableArea(W, C);
    const QRectF avail = W->GetComsAvailablePositionArea();
    const QRectF r = area->ComAvailableArea();
    // The worker gives the area in content units and the scroll area holds it in zoomed ones,
    // hence the factor 0.5.
    EXPECT_DOUBLE_EQ(r.width(), avail.width() * 0.5);
    EXPECT_DOUBLE_EQ(r.height(), avail.height() * 0.5);
    // The two corners belong to different controls, so they are compared in absolute coordinates.
    EXPECT_EQ(area->LocalToAbsolute(r.topLeft()), W->Content()->LocalToAbsolute(avail.topLeft()));
}

// Adds a real project with two pages to the shell fixture. The project's document makes the pages,
// so Home and Second are bare pointers that are valid as long as Manager is.
class PageRoutinesWithProject : public PageWorkerShell
{
protected:
    void SetUp() override
    {
        PageWorkerShell::SetUp();
        // The factory class is registered before the project is created, so that it is known by
        // the time CreateNew runs.
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        Manager = std::make_unique<TProjectManager>();
        Manager->SetIsUseBackup(false);
        TBrimProjectParams p;
        p.BrimPlatform = MtWeb;
        p.FDefaultPageSize = QSize(1280, 800);
        ASSERT_TRUE(Manager->CreateNew(nullptr, nullptr, p));
        TBrimDocument *doc = Manager->Document();
        Home = doc->AddPage(doc->MainModule(), QStringLiteral("Home"));
        Second = doc->AddPage(doc->MainModule(), QStringLiteral("Second"));
    }
    void TearDown() override
    {
        // The opposite order to SetUp: the base fixture goes first, while the pages that its
        // worker may have loaded still exist, and the project after it.
        PageWorkerShell::TearDown();
        Manager.reset();
    }
    std::unique_ptr<TProjectManager> Manager;
    TBrimPage *Home = nullptr;
    TBrimPage *Second = nullptr;
};

TEST_F(PageRoutinesWithProject, LinkSourcesAreAddedAndRemoved)
{
    Build(MtWeb);
    TBrimComponent *t1 = Com(QStringLiteral("T1"));
    // T1 gets three kinds of link: one to an existing page, one to an ID that no page has, and the
    // special target for going back.
    t1->LinkList()->Items[0]->SetTargetPageID(Second->ID());
    const QRectF area(0, 0, 10, 10);
    t1->AddLink(QStringLiteral("gone"), &area);
    t1->AddLink(LinkTargetBack, &area);
    const TBrimLinkSourceQueryParameter query{Home->ID(), QStringLiteral("T1")};

    FormMainHelper::UpdateComLinkSources(Manager.get(), Home, t1, true);
    // Repeated on purpose: the same component on the same page must not be entered as a second
    // source.
    FormMainHelper::UpdateComLinkSources(Manager.get(), Home, t1, true);
    ASSERT_EQ(Second->LinkSources()->Items().size(), 1);
    TBrimComLinkSource *source = Second->LinkSources()->FindComLinkSource(query);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->SourcePageID(), Home->ID());
    EXPECT_EQ(source->ComID(), QStringLiteral("T1"));
    EXPECT_EQ(t1->LinkList()->Items[1]->TargetPageID(), QString()) << "a link to a missing page is cleared";
    // The back target is no page either, but unlike the unknown ID it must not be cleared.
    EXPECT_EQ(t1->LinkList()->Items[2]->TargetPageID(), LinkTargetBack);

    // With false the same call takes the source out again.
    FormMainHelper::UpdateComLinkSources(Manager.get(), Home, t1, false);
    EXPECT_TRUE(Second->LinkSources()->Items().isEmpty());

    // Every loaded component passes here: one without links is left without
    // link lists (they are made when first asked for).
    TBrimComponent *t2 = Com(QStringLiteral("T2"));
    ASSERT_FALSE(t2->HasLinkLists());
    FormMainHelper::UpdateComLinkSources(Manager.get(), Home, t2, true);
    // Checked for adding and for removing, since either could create the lists just by asking for
    // them.
    FormMainHelper::UpdateComLinkSources(Manager.get(), Home, t2, false);
    EXPECT_FALSE(t2->HasLinkLists());
    EXPECT_TRUE(Second->LinkSources()->Items().isEmpty());
}

// The page open in the editor is off the document's list of loaded pages it
// may unload; released, it is the most recently used of them.
TEST_F(PageRoutinesWithProject, ThePageOpenInTheEditorIsNeverOneTheDocumentMayUnload)
{
    Build(MtWeb);
    auto *loaded = dynamic_cast<TBrimDocumentPageDataManagement *>(Manager->Document()->PageDataManagement());
    ASSERT_NE(loaded, nullptr);
    // Home is in the editor after this, so it must be missing from the list. Loading Second then
    // releases it, and the two pages change places.
    ASSERT_TRUE(W->LoadPage(Home, false, false));
    EXPECT_TRUE(Home->IsLoadToWorker());
    EXPECT_FALSE(loaded->LoadedPages().contains(Home));
    ASSERT_TRUE(W->LoadPage(Second, false, true));
    EXPECT_FALSE(Home->IsLoadToWorker());
    EXPECT_FALSE(loaded->LoadedPages().contains(Second));
    ASSERT_FALSE(loaded->LoadedPages().isEmpty());
    // The end of the list is the most recently used place, so Home has to be there and not merely
    // somewhere in it.
    EXPECT_EQ(loaded->LoadedPages().last(), Home);
}

TEST_F(PageRoutinesWithProject, ContentSizeBecomesThePageSize)
{
    Build(MtWeb, QSize(1024, 768));
    // An empty default size makes it visible that the call fills it in from the project's
    // parameters.
    W->GetPageDocument()->SetDefaultPageSize(QSize(0, 0));
    // Fractions are dropped here: 1000.4 becomes 1000 and 800.5 becomes 800, not 801.
    W->SetContentSize(QSizeF(1000.4, 800.5), false);
    FormMainHelper::SaveContentSizeAsPageSize(W, Manager.get());
    EXPECT_EQ(W->GetPageDocument()->PageSize(), QSize(1000, 800));
    EXPECT_EQ(W->GetPageDocument()->DefaultPageSize(), W->ProjectParams().FDefaultPageSize);
    // The worker's parameters have to reach the project in the manager too, and the platform must
    // come through unchanged.
    EXPECT_EQ(Manager->Document()->ProjectParam()->Params.FDefaultPageSize, W->ProjectParams().FDefaultPageSize);
    EXPECT_EQ(Manager->Document()->ProjectParam()->Params.BrimPlatform, MtWeb);
}

} // namespace
