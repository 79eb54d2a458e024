#pragma once
// A page worker in its work view (offscreen) showing a page with a few
// components, for the selection frame and the keyboard moves.
#include "PageWorkerFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/messages/UBrimDispatchMessage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace framefixture {

// Three shapes side by side and a button below them.
inline const QByteArray PageControls = R"(<controls>
  <control controlID="S1" controlTypeID="Shape" x="100" y="100" w="80" h="40" zOrder="0"/>
  <control controlID="S2" controlTypeID="Shape" x="220" y="100" w="60" h="60" zOrder="1"/>
  <control controlID="S3" controlTypeID="Shape" x="320" y="130" w="50" h="30" zOrder="2"/>
  <control controlID="B1" controlTypeID="Button" x="100" y="300" w="120" h="40" zOrder="3"/>
</controls>)";

// Counts the bounds messages the watched components receive.
struct TBoundsCounter
{
    int N = 0;
    // Components deliver messages only once someone follows them.
    std::unique_ptr<TControl> Follower = std::make_unique<TControl>();
    void Watch(TBrimComponent *ACom)
    {
        ACom->FreeNotification(Follower.get());
        ACom->AddEventListener<TBrimComBoundsChangeMessage>(TBrimCustomMessageEvent(this, &TBoundsCounter::OnMsg));
    }
    void OnMsg(TBrimCustomMessage *) { ++N; }
    int Total() const { return N; }
};

class FrameTest : public workerfixture::WorkerTest
{
protected:
    void TearDown() override
    {
        W = nullptr;
        F = nullptr;
        View.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        workerfixture::WorkerTest::TearDown();
    }

    void Build(TBrimPlatform APlatform = MtDesktop, QSize APage = QSize(1024, 768),
               const QByteArray &AControls = PageControls)
    {
        View = std::make_unique<TBrimPageWorkView>();
        View->resize(1100, 900);
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
        TBrimPageWorkContainer *c = View->Container();
        c->OnScrollResize = [c](QObject *) { c->ScrollArea()->ReAlign(0, 0); };
        W = new TBrimPageWorker(c->ScrollArea(), c->GetViewAreaSize(), workerfixture::Params(APlatform, APage));
        Worker = W;
        W->SetScaleList({"6%", "12%", "16%", "25%", "33%", "50%", "66%", "80%", "100%", "125%", "150%", "200%",
                         "300%", "400%"});
        c->SetWorker(W);
        c->ScrollArea()->SetPosValue(QPointF(0, 0));
        TBrimPage *page = MakePage(QStringLiteral("P1"), APage, AControls);
        ASSERT_TRUE(W->LoadPage(page, false, false));
        c->ScrollArea()->ReAlign(0, 0);
        c->ShowWorker();
        W->Params()->SetIsSnapAlign(false);
        W->Params()->SetIsSnapToGrid(false);
        F = W->SelectFrame();
        ASSERT_NE(F, nullptr);
    }

    TBrimGroup *Group() const { return W->ActiveGroup(); }
    TBrimComponent *Com(const char *AID) const { return Group()->GetComByID(QLatin1String(AID), false); }

    // Makes the components the selection of the active group and lays the
    // frame over them.
    void Select(std::initializer_list<const char *> AIDs)
    {
        Group()->SelNone(false);
        for (const char *id : AIDs)
            Group()->AddComToSelItems(Com(id));
        F->Refresh();
    }

    // A content point as a viewport point.
    QPoint ViewPoint(const QPointF &AContent) const
    {
        return View->mapFromScene(W->Content()->LocalToAbsolute(AContent));
    }
    QWidget *Port() const { return View->viewport(); }

    // A left-button drag in content coordinates, one move per point, with
    // the keys held at the press, during the moves and at the release.
    void Drag(std::initializer_list<QPointF> APoints, Qt::KeyboardModifiers APressMods = {},
              Qt::KeyboardModifiers AMoveMods = {}, Qt::KeyboardModifiers AReleaseMods = {})
    {
        auto it = APoints.begin();
        brim::test::UserPress(Port(), Qt::LeftButton, APressMods, ViewPoint(*it));
        QPointF last = *it;
        for (++it; it != APoints.end(); ++it) {
            MoveTo(*it, AMoveMods);
            last = *it;
        }
        brim::test::UserRelease(Port(), Qt::LeftButton, AReleaseMods, ViewPoint(last));
    }
    // A move with the left button held.
    void MoveTo(const QPointF &AContent, Qt::KeyboardModifiers AMods)
    {
        QMouseEvent ev(QEvent::MouseMove, ViewPoint(AContent), Port()->mapToGlobal(ViewPoint(AContent)),
                       Qt::NoButton, Qt::LeftButton, AMods);
        QCoreApplication::sendEvent(Port(), &ev);
    }

    std::unique_ptr<TBrimPageWorkView> View;
    TBrimPageWorker *W = nullptr;
    TBrimSelectFrame *F = nullptr;
};

} // namespace framefixture
