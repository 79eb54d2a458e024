#pragma once
// Page workers for picture tests: a probe component that fills its rectangle
// with its colour (or fails to draw when asked), pages built from probe
// elements, and a dump of every switch a picture routine may touch.
#include "editor/PageWorkerFixture.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <stdexcept>

namespace snapfixture {

// The type the probe takes over (no class is built for it below the
// component libraries).
inline const char *const ProbeType = "Circle";

class TSnapProbeCom : public TBrimComponent
{
public:
    using TBrimComponent::TBrimComponent;
    // Every probe fails to draw while this is set.
    static inline bool FailDrawing = false;
    // Called while a probe draws (to look at the worker at that moment).
    static inline std::function<void()> OnDraw;

protected:
    void DrawCom(TCanvas &Canvas) override
    {
        if (OnDraw)
            OnDraw();
        if (FailDrawing)
            throw std::runtime_error("The probe does not draw.");
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, GetColor()));
    }
    void DrawComSkin(TCanvas &) override {}
};

// A panel-like group (its guide border is an editing aid).
inline const char *const PanelType = "Triangle";

class TSnapProbePanel : public TBrimPanelGroupBase
{
public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;

protected:
    void DrawComSkin(TCanvas &) override {}
};

inline TBrimComponent *CreateSnapPanel(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *ALayer,
                                       int AZOrder)
{
    return TBrimComponent::Construct<TSnapProbePanel>(GroupIntf(AGroup), ATypeID, ALayer, AZOrder);
}

inline TBrimComponent *CreateSnapProbe(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *ALayer,
                                       int AZOrder)
{
    return TBrimComponent::Construct<TSnapProbeCom>(GroupIntf(AGroup), ATypeID, ALayer, AZOrder);
}

// One probe element: a filled rectangle of an opaque colour.
inline QString Probe(const QString &AID, double X, double Y, double W, double H, QRgb AColor,
                     const QString &AExtra = QString())
{
    return QStringLiteral("<control controlID=\"%1\" controlTypeID=\"%2\" x=\"%3\" y=\"%4\" w=\"%5\" h=\"%6\" "
                          "zOrder=\"0\">%8<color>%7</color><opacity>1</opacity><isShow>True</isShow></control>")
        .arg(AID, QLatin1String(ProbeType))
        .arg(qRound(X))
        .arg(qRound(Y))
        .arg(qRound(W))
        .arg(qRound(H))
        .arg(static_cast<quint32>(AColor))
        .arg(AExtra);
}

inline QString WithType(QString AControl, const char *AType)
{
    return AControl.replace(QStringLiteral("controlTypeID=\"%1\"").arg(QLatin1String(ProbeType)),
                            QStringLiteral("controlTypeID=\"%1\"").arg(QLatin1String(AType)));
}

inline QString Markup(const QString &AID, double X, double Y, double W, double H, QRgb AColor)
{
    return Probe(AID, X, Y, W, H, AColor, QStringLiteral("<isCommentCom>True</isCommentCom>"));
}

inline QByteArray Controls(const QStringList &AItems)
{
    return (QStringLiteral("<controls>") + AItems.join(QString()) + QStringLiteral("</controls>")).toUtf8();
}

inline QRgb Px(const QImage &AImage, int X, int Y)
{
    return AImage.pixel(X, Y);
}

// Everything a picture routine switches, as text.
inline QString SnapStateDump(TBrimPageWorker *AWorker)
{
    QStringList out;
    TBrimWorkerParams *p = AWorker->Params();
    out << QStringLiteral("worker preview=%1 grid=%2 optgrid=%3 bg=%4 comments=%5 link=%6 hover=%7 clip=%8")
               .arg(AWorker->IsPreview())
               .arg(p->IsShowGrid())
               .arg(GetAppOption()->Worker.IsShowGrid)
               .arg(p->BackgroundColor(), 8, 16)
               .arg(p->IsDisplayCommentComs())
               .arg(p->IsDisplayLinkArea())
               .arg(p->IsDisplayLinkAreaWhenHover())
               .arg(AWorker->Content()->ClipChildren());
    for (TControl *c : AWorker->Controls())
        out << QStringLiteral("worker child %1 visible=%2").arg(QLatin1String(c->metaObject()->className())).arg(c->Visible());
    for (TControl *c : AWorker->Content()->Controls())
        out << QStringLiteral("page child %1 visible=%2").arg(QLatin1String(c->metaObject()->className())).arg(c->Visible());
    const std::function<void(TBrimComponent *)> com = [&](TBrimComponent *c) {
        out << QStringLiteral("%1 vis=%2 show=%3 flags=%4%5%6 noshow=%7 op=%8 sel=%9 hov=%10 hit=%11 area=%12")
                   .arg(c->ID())
                   .arg(c->Visible())
                   .arg(c->IsShow())
                   .arg(c->LinkFlagVisible())
                   .arg(c->InteractiveFlagVisible())
                   .arg(c->RemarkFlagVisible())
                   .arg(c->IsDrawNoShowState())
                   .arg(c->Opacity())
                   .arg(c->IsSelected())
                   .arg(c->IsHovered())
                   .arg(c->HitTest())
                   .arg(c->LinkAreaOpacity());
        if (auto *panel = dynamic_cast<TBrimPanelGroupBase *>(c))
            out.last() += QStringLiteral(" guide=%1").arg(panel->VirtualBorderVisible());
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            for (TBrimComponent *x : g->Items())
                com(x);
    };
    com(AWorker->RootGroup());
    return out.join(u'\n');
}

class SnapshotTest : public workerfixture::WorkerTest
{
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        // Probes also stand in for hot spots, which pictures leave out. Made
        // anew for each test: another suite of the process may have put the
        // real classes back.
        ASSERT_TRUE(BrimFactory->RegisterCreator(QLatin1String(ProbeType), CreateSnapProbe)
                    && BrimFactory->RegisterCreator(QStringLiteral("HotSpot"), CreateSnapProbe)
                    && BrimFactory->RegisterCreator(QLatin1String(PanelType), CreateSnapPanel));
        RegisterPageSnapshots();
        TSnapProbeCom::FailDrawing = false;
        TSnapProbeCom::OnDraw = nullptr;
        GetAppOption()->Worker.IsShowComLinkFlag = true;
    }
    void TearDown() override
    {
        TSnapProbeCom::FailDrawing = false;
        TSnapProbeCom::OnDraw = nullptr;
        WorkerTest::TearDown();
    }
    // A worker of the platform showing one page of the given size and controls.
    TBrimPageWorker *ShowPage(TBrimPlatform APlatform, QSize APageSize, const QStringList &AControls)
    {
        MakeWorker(APlatform, APageSize);
        TBrimPage *page = MakePage(QStringLiteral("P1"), APageSize, Controls(AControls));
        page->PageDocument()->SetBackgroundColor(PageColor);
        if (!Worker->LoadPage(page, false, false))
            return nullptr;
        return Worker;
    }
    TBrimComponent *Com(const char *AID) { return Worker->RootGroup()->GetComByID(QLatin1String(AID), true); }

    static constexpr QRgb PageColor = 0xFFEEDDCC;
    static constexpr QRgb Red = 0xFFFF0000;
    static constexpr QRgb Green = 0xFF00FF00;
    static constexpr QRgb Blue = 0xFF0000FF;
};

} // namespace snapfixture
