// Every picture routine leaves the editor exactly as it found it: the worker's
// display switches and overlays and every component's visibility, shown
// state, flags, opacity, selection mark, hover and hit test, also when a
// component fails to draw.
#include "SnapshotFixture.h"

namespace {

using namespace snapfixture;

// Each test puts the worker into an unusual state, dumps it as text, runs a picture routine and
// compares a second dump with the first. ShowBusyPage sets the state and Routines lists the calls
// by name, so one loop covers them all. The page routines clear the selection and the component
// routines need one, so the loops prepare it before the first dump. For the failure tests, a
// static flag makes each probe throw while it draws.
class SnapStateTest : public SnapshotTest
{
protected:
    // A page with everything a picture switches in a state of its own.
    void ShowBusyPage(TBrimPlatform APlatform)
    {
        // G2 is a markup that starts at 40 and is 400 wide, far outside its group of 60, so nested
        // parts that stick out are covered too.
        const QString group = QStringLiteral(
            "<control controlID=\"G\" controlTypeID=\"__group__\" x=\"100\" y=\"300\" w=\"60\" h=\"40\" zOrder=\"5\">"
            "<opacity>1</opacity><groupChildrenDescriptors>")
            + Probe("G1", 0, 0, 20, 40, Red) + Markup("G2", 40, 0, 400, 40, Blue)
            + QStringLiteral("</groupChildrenDescriptors></control>");
        // Half sticks out on the left and M at the right and bottom of the 375 by 667 page, while
        // MIn lies inside. The options for parts over the bounds therefore each have something to
        // include or leave out.
        ASSERT_NE(ShowPage(APlatform, QSize(375, 667),
                           {Probe("A", 10, 20, 30, 40, Red), Probe("Half", -30, 60, 50, 50, Green),
                            Probe("Hidden", 50, 150, 30, 30, Blue, QStringLiteral("<isShow>False</isShow>")),
                            Markup("M", 300, 600, 200, 200, Blue), Markup("MIn", 20, 200, 20, 20, Blue), group,
                            WithType(Probe("Spot", 60, 60, 10, 10, Red), "HotSpot"),
                            WithType(Probe("Panel", 200, 400, 100, 100, Green), PanelType)}),
                  nullptr);
        // From here on single switches are moved away from what loading gave them. A routine that
        // put back fixed values instead of the ones it found would show up in the dump.
        Com("Half")->SetOpacity(0.5f);
        Com("A")->SetIsHovered(true);
        Com("G1")->SetLinkFlagVisible(false);
        Com("MIn")->SetRemarkFlagVisible(true);
        Com("Hidden")->SetVisible(false);
        Worker->Params()->SetIsShowGrid(true);
        // Markups are off, so a routine that turns them on for its picture has to turn them off
        // again.
        Worker->Params()->SetIsDisplayCommentComs(false);
        Worker->Params()->SetBackgroundColor(0xFF102030);
        Worker->Content()->SetClipChildren(false);
    }

    // The kind of a routine is read from the start of its name, so a new entry in the list has to
    // begin with "image" or "export" if it clears the selection.
    static bool IsPageRoutine(const char *AName)
    {
        return QByteArray(AName).startsWith("image") || QByteArray(AName).startsWith("export");
    }

    // Each routine, by name; the selection it is given is kept for the
    // component routines.
    std::vector<std::pair<const char *, std::function<void()>>> Routines()
    {
        const auto options = [](bool AShell, bool AOver, bool AOverMarkup, bool ATransparent) {
            TExportOptions o;
            o.IsIncludeDeviceShell = AShell;
            o.IsIncludeOverBoundsComs = AOver;
            o.IsIncludeOverBoundsCommentComs = AOverMarkup;
            o.SetIsTransparentBackground(ATransparent);
            return o;
        };
        // The entries only hold calls. The selection is read when an entry runs, so it has to be
        // made after this list is built and before the call.
        return {
            {"image, plain", [=, this] { TExportBitmapUtil::SnapBitmapWithImg(Worker, options(false, false, false, false)); }},
            {"image, shell", [=, this] { TExportBitmapUtil::SnapBitmapWithImg(Worker, options(true, true, true, true)); }},
            {"image, top rows",
             [=, this] {
                 TExportOptions o = options(false, false, false, false);
                 // Cuts the picture to the top 100 of the page's 667 rows, which is a way of its
                 // own through the drawing.
                 o.MaxHeight = 100;
                 TExportBitmapUtil::SnapBitmapWithImg(Worker, o);
             }},
            {"export, plain", [=, this] { SnapExportBitmap(Worker, options(false, false, false, false)); }},
            {"export, shell and all markups",
             [=, this] { SnapExportBitmap(Worker, options(true, true, true, true)); }},
            {"export, over bounds", [=, this] { SnapExportBitmap(Worker, options(false, true, false, false)); }},
            {"one component", [=, this] { TExportBitmapUtil::SnapBitmap(Com("G"), 1); }},
            {"the selection", [=, this] { TExportBitmapUtil::SnapBitmap(Worker->RootGroup()->SelItems(), false, 1); }},
            {"the shown selection", [=, this] { TExportBitmapUtil::SnapBitmap(Worker->RootGroup()->SelItems(), true, 1); }},
            {"the whole worker", [=, this] { TExportBitmapUtil::SnapPageworkerBitmap(Worker, QSize(200, 300)); }},
        };
    }
};

TEST_F(SnapStateTest, EveryRoutineLeavesTheEditorAsItWas)
{
    for (TBrimPlatform platform : {MtMobile, MtWeb, MtBlank}) {
        ShowBusyPage(platform);
        // All routines run on the same worker, one after another, and each is compared with a dump
        // taken just before it.
        for (const auto &[name, run] : Routines()) {
            SCOPED_TRACE(std::string(name) + " on platform " + std::to_string(platform));
            // Page pictures clear the selection (it is not given back); the
            // component pictures keep it.
            Worker->RootGroup()->SelNone(true);
            if (!IsPageRoutine(name)) {
                Worker->RootGroup()->AddComToSelItems(Com("A"));
                // The hidden component makes the two selection entries differ: one draws it, the
                // other leaves it out.
                Worker->RootGroup()->AddComToSelItems(Com("Hidden"));
                Worker->RootGroup()->AddComToSelItems(Com("G"));
            }
            // Taken after the selection is prepared. Otherwise the clearing by a page routine
            // would count as a change.
            const QString before = SnapStateDump(Worker);
            ASSERT_NO_THROW(run());
            EXPECT_EQ(SnapStateDump(Worker).toStdString(), before.toStdString());
        }
    }
}

TEST_F(SnapStateTest, AFailingComponentLeavesTheEditorAsItWasToo)
{
    ShowBusyPage(MtMobile);
    for (const auto &[name, run] : Routines()) {
        SCOPED_TRACE(name);
        Worker->RootGroup()->SelNone(true);
        // One component is enough here. The entry that draws G fails as well, because its child G1
        // is a probe.
        if (!IsPageRoutine(name))
            Worker->RootGroup()->AddComToSelItems(Com("A"));
        const QString before = SnapStateDump(Worker);
        // Set only after the first dump and cleared before the second, so the failure covers
        // nothing but the routine itself.
        TSnapProbeCom::FailDrawing = true;
        try {
            run();
        } catch (const std::exception &) {
            // The page routines raise; the component routines answer no picture.
        }
        TSnapProbeCom::FailDrawing = false;
        EXPECT_EQ(SnapStateDump(Worker).toStdString(), before.toStdString());
    }
}

TEST_F(SnapStateTest, FailingRoutinesSayNoPictureOrRaise)
{
    ShowBusyPage(MtWeb);
    // It stays set to the end of the test, and TearDown clears it for the next one.
    TSnapProbeCom::FailDrawing = true;
    EXPECT_TRUE(TExportBitmapUtil::SnapBitmap(Com("A"), 1).isNull());
    EXPECT_TRUE(TExportBitmapUtil::SnapBitmap({Com("A")}, false, 1).isNull());
    EXPECT_THROW(TExportBitmapUtil::SnapBitmapWithImg(Worker, TExportOptions()), std::exception);
    EXPECT_THROW(SnapExportBitmap(Worker, TExportOptions()), std::exception);
    // The worker's own method does not pass the exception on but answers a null image, unlike the
    // page routines above.
    EXPECT_TRUE(Worker->CreateScreenShotByScale(1, nullptr, false, false, false, true, true, true).isNull());
}

} // namespace
