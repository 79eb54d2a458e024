// A drag on a large page as the user does it in the main window: a press on
// one component, 50 pointer moves with the button held (the selection frame
// follows through snapping and the measurement), each waited for until the
// page view has painted, then the release. Two layouts of the generated
// components (BRIM_BENCH_COMPONENTS, see BenchPage.h): "dense" puts every
// component inside the visible part of the page, "spread" keeps the
// generated rows (ten a row, most of them far below the view). Counters give
// CPU and wall time per step; run one size per process. While the frame
// moves the view draws the page from a picture of it (pictures_per_drag);
// BRIM_BENCH_PAGE_PICTURE=0 paints the page again under the trail at every
// step instead, as before the picture.
#include "BenchPage.h"
#include "WindowBenchMain.h"
#include "app/FormMain.h"
#include "assets/icons/UIconManager.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimRootGroup.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UMeasureMentManager.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/notices/UNoticesManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "talvik/TalvikTimeZone.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

using namespace benchpage;

QTemporaryDir *GFolder = nullptr;

constexpr int Steps = 50;

QString ProjectFile(bool ADense)
{
    return BenchProjectFile(GFolder->filePath(ADense ? QStringLiteral("dense.bl") : QStringLiteral("spread.bl")),
                            MtWeb, QSize(1000, 5000), ADense);
}

// Runs the event loop until the viewport has painted APaints times in all.
bool WaitForPaint(const TPaintCounter &ACounter, int APaints)
{
    QElapsedTimer guard;
    guard.start();
    while (ACounter.Paints < APaints) {
        if (guard.elapsed() > 60000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void SendMouse(QWidget *APort, QEvent::Type AType, const QPoint &AAt, Qt::MouseButton AButton,
               Qt::MouseButtons AButtons, quint64 &ATime)
{
    QMouseEvent ev(AType, AAt, APort->mapToGlobal(AAt), AButton, AButtons, Qt::NoModifier);
    ev.setTimestamp(++ATime);
    QApplication::sendEvent(APort, &ev);
}

// One step of the drag: the move, what it queued, then the paint the
// window would ask for next, asked for at once (a move that changes nothing
// paints nothing). Kept out of line so that a profiler can collect the steps
// alone (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*DragStep*').
[[gnu::noinline]] void DragStep(QWidget *APort, const QPoint &ATo, quint64 &ATime)
{
    SendMouse(APort, QEvent::MouseMove, ATo, Qt::NoButton, Qt::LeftButton, ATime);
    QApplication::processEvents();
    QEvent request(QEvent::UpdateRequest);
    QApplication::sendEvent(APort->window(), &request);
    QApplication::processEvents();
}

void Drag(benchmark::State &AState, bool ADense)
{
    const QString file = ProjectFile(ADense);
    GetAppOption()->IsOpenMeasureMent = true;
    GetAppOption()->Worker.IsSnapAlign = true;
    auto window = std::make_unique<TFrm_Main>();
    window->resize(1600, 1000);
    window->show();
    QApplication::processEvents();
    if (!window->OpenProjectFromFile(file, false) || !window->PageWorker()) {
        AState.SkipWithError("the project did not open");
        return;
    }
    auto *view = qobject_cast<QGraphicsView *>(window->PageWorkView());
    TBrimPageWorker *worker = window->PageWorker();
    if (qEnvironmentVariable("BRIM_BENCH_PAGE_PICTURE") == QLatin1String("0"))
        worker->SetIsPagePictureWhileDragging(false);
    if (!view) {
        AState.SkipWithError("no page view");
        return;
    }
    QWidget *port = view->viewport();
    TPaintCounter paints;
    port->installEventFilter(&paints);
    if (!WaitForPaint(paints, 1)) {
        AState.SkipWithError("the page never painted");
        return;
    }
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    const auto at = [&](const QPointF &AContent) {
        return view->mapFromScene(worker->Content()->LocalToAbsolute(AContent));
    };
    const QPointF gripOffset(10, 5);
    const QPointF travel(3 * Steps, 2 * Steps);
    // Dense: the topmost component whose press point and whole way lie in
    // the view (the view shows less than the dense area, and a press outside
    // it reaches nothing). Spread: the first plain component (below the
    // groups' rows) whose way lies on the page, scrolled into view; from
    // 50,000 components on every plain one lies below the page's end, where
    // the view does not scroll, and the last group whose way lies on the
    // page is taken instead.
    TBrimComponent *com = nullptr;
    QPointF grip;
    if (ADense) {
        const QRect shown = port->rect().adjusted(8, 8, -8, -8);
        for (int i = PlainCount() - 1; i >= 0 && !com; --i) {
            TBrimComponent *c = worker->RootGroup()->GetComByID(QStringLiteral("C%1").arg(i), false);
            if (!c)
                continue;
            const QPointF g = c->Position() + gripOffset;
            if (!shown.contains(at(g)) || !shown.contains(at(g + travel)))
                continue;
            // What a press there takes (a label sized to its text may leave
            // the point to what lies below).
            if (TBrimComponent *top =
                    worker->RootGroup()->GetTopZOrderCom(worker->Content()->LocalToAbsolute(g), true)) {
                com = top;
                grip = g;
            }
        }
    } else {
        const QRectF page(QPointF(0, 0), worker->Content()->Size());
        QStringList ids;
        for (int i = 0; i < PlainCount(); ++i)
            ids << QStringLiteral("C%1").arg(i);
        for (int g = GroupCount() - 1; g >= 0; --g)
            ids << QStringLiteral("G%1").arg(g);
        for (const QString &id : std::as_const(ids)) {
            TBrimComponent *c = worker->RootGroup()->GetComByID(id, false);
            if (!c)
                continue;
            const QPointF g = c->Position() + gripOffset;
            if (!page.contains(g) || !page.contains(g + travel))
                continue;
            if (TBrimComponent *top =
                    worker->RootGroup()->GetTopZOrderCom(worker->Content()->LocalToAbsolute(g), true)) {
                com = top;
                grip = g;
                break;
            }
        }
    }
    if (!com) {
        AState.SkipWithError("no component to drag in view");
        return;
    }
    quint64 time = 1000;
    double cpuSum = 0, wallSum = 0, worstWall = 0;
    int steps = 0, rounds = 0, pictures = 0;
    // Selected first, as after the click that picks it out: the drag then
    // moves it on both layouts.
    worker->RootGroup()->SelNone(false);
    worker->RootGroup()->AddComToSelItems(com);
    worker->UpdateSelection(true);
    if (!ADense)
        worker->ScrollToSelFrame();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    if (!port->rect().contains(at(grip))) {
        AState.SkipWithError("the press point is not in view");
        return;
    }
    for (auto _ : AState) {
        const QPointF start = com->Position();
        SendMouse(port, QEvent::MouseButtonPress, at(grip), Qt::LeftButton, Qt::LeftButton, time);
        QApplication::processEvents();
        for (int i = 1; i <= Steps; ++i) {
            // Right and down by 3 and 2: the frame passes the neighbours'
            // edges, so snapping and the measurement have work.
            const QPointF to = grip + QPointF(3 * i, 2 * i);
            QElapsedTimer t;
            t.start();
            const double cpu = CpuMs();
            DragStep(port, at(to), time);
            const double wall = t.nsecsElapsed() / 1e6;
            cpuSum += CpuMs() - cpu;
            wallSum += wall;
            worstWall = std::max(worstWall, wall);
            ++steps;
        }
        // Pictures of the page the view took while the frame moved.
        pictures += worker->RootGroup()->PicturesTaken();
        ++rounds;
        SendMouse(port, QEvent::MouseButtonRelease, at(grip + travel), Qt::LeftButton,
                  Qt::NoButton, time);
        QApplication::processEvents();
        if (com->Position() == start) {
            AState.SkipWithError("the component did not move");
            break;
        }
        // Back where it was for the next round.
        com->SetPosition(start);
        QApplication::processEvents();
    }
    port->removeEventFilter(&paints);
    window->CloseProject(false);
    window.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AState.counters["components"] = Total();
    AState.counters["step_cpu_ms"] = steps ? cpuSum / steps : 0;
    AState.counters["step_wall_ms"] = steps ? wallSum / steps : 0;
    AState.counters["worst_step_wall_ms"] = worstWall;
    AState.counters["pictures_per_drag"] = rounds ? double(pictures) / rounds : 0;
}

void BM_DragDense(benchmark::State &state) { Drag(state, true); }
void BM_DragSpread(benchmark::State &state) { Drag(state, false); }

} // namespace

BENCHMARK(BM_DragDense)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DragSpread)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv, GFolder);
}
