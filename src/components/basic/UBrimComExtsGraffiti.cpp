/*
 * Shows a freehand drawing kept as a list of points. The strokes are rendered once into FBitmap
 * and painted from there, so a setter that changes their look must drop the image. A double click
 * opens an editor canvas, which reads and writes the component through TGraffitiCallback. The
 * points are also kept as text, which serves the page file and the undo entries and has to be
 * refreshed whenever the list changes.
 */
#include "components/basic/UBrimComExtsGraffiti.h"

#include "components/core/UBrimComModels.h"
#include "editor/UBrimPageWorker.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString PropPointListContent = QStringLiteral("PointListContent");
constexpr TAlphaColor EmptyFrameColor = 0xFF41C7D6;

// SetPointListContent splits at the same bar, so a point's own text must not contain one. An empty
// list gives an empty string.
QString ListToText(const QList<TGraffitiPoint> &APoints)
{
    QStringList parts;
    parts.reserve(APoints.size());
    for (const TGraffitiPoint &p : APoints)
        parts << p.WriteString();
    return parts.join(QLatin1Char('|'));
}

} // namespace

// ---------------------------------------------------------------- callback

QList<TGraffitiPoint> TGraffitiCallback::GetComponentValue()
{
    return FCom->PointList();
}

void TGraffitiCallback::SetComponentValue(const QList<TGraffitiPoint> &AValue)
{
    FCom->SetPointList(AValue);
}

void TGraffitiCallback::BeforeCloseEditor()
{
    IPageWorkerLayer *layer = FCom->PageLayer();
    if (!layer)
        return;
    layer->MarkCurrentPageChanged();
    layer->ContentChanged(FCom, CcComProperyChanged);
}

float TGraffitiCallback::GetStrokeThickness()
{
    return FCom->StrokeThickness()->Value();
}

TAlphaColor TGraffitiCallback::GetStrokeColor()
{
    return FCom->GetColor();
}

float TGraffitiCallback::GetMasterScaleValue()
{
    // Without a page layer there is no zoom to ask for, so the scale is 1.
    return FCom->PageLayer() ? FCom->PageLayer()->GetScaleValue() : 1;
}

// ---------------------------------------------------------------- component

TBrimGraffiti::TBrimGraffiti(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FStrokeThickness(std::make_unique<TRange>(6, 1, 20, 1)), FCallback(std::make_unique<TGraffitiCallback>(this))
{
}

TBrimGraffiti::~TBrimGraffiti()
{
    // An editor still open must not reach back into a freed component.
    if (FEditor) {
        auto *worker = dynamic_cast<TBrimPageWorker *>(PageLayer());
        // The worker's reference is cleared before the editor is deleted, and only if it is this
        // editor, so another component's open editor stays registered.
        if (worker && worker->GetCurrentComEditor() == static_cast<IComponentEditor *>(FEditor.data()))
            worker->SetCurrentComEditor(nullptr);
        delete FEditor.data();
    }
}

void TBrimGraffiti::InitializeCom()
{
    TBrimComponent::InitializeCom();
    TBrimComponent::SetColor(0xFFFF0000);
    SetSize(400, 400);
    FStrokeThickness->CopyFromNewDatas(6, 1, 20, 1);
}

void TBrimGraffiti::UpdatePointListContent()
{
    FPointListContent = ListToText(FPointList);
}

void TBrimGraffiti::DropRendering()
{
    // A null image is the sign for PrepareRendering to draw the strokes again.
    FBitmap = QImage();
}

void TBrimGraffiti::SetPointList(const QList<TGraffitiPoint> &AValue)
{
    // The old text is taken before the list changes; comparing the texts afterwards avoids an undo
    // entry when the points come out the same.
    const QString old = FPointListContent;
    FPointList.clear();
    for (const TGraffitiPoint &p : AValue)
        FPointList.append(p.Clone(2, 2));
    DropRendering();
    Repaint();
    UpdatePointListContent();
    if (FPointListContent != old && PageLayer())
        PageLayer()->AddPropertyUndo({TPropertyUndoEntry{this, PropPointListContent, FPointListContent, old}});
}

void TBrimGraffiti::SetPointListContent(const QString &AValue)
{
    // Rebuilds the list from text without recording an undo entry. A piece that raises EBrimError
    // is skipped and the rest are kept; the stored text is then written from the accepted points,
    // so skipped pieces are gone from the next save.
    FPointList.clear();
    DropRendering();
    if (!AValue.isEmpty())
        for (const QString &piece : AValue.split(QLatin1Char('|'))) {
            TGraffitiPoint p;
            try {
                p.ReadString(piece.trimmed());
            } catch (const EBrimError &) {
                continue;
            }
            FPointList.append(p);
        }
    UpdatePointListContent();
    Repaint();
}

void TBrimGraffiti::SetStrokeThickness(TRange *AValue)
{
    if (!AValue)
        return;
    const float v = AValue->Value();
    // A non-finite value becomes the minimum, and others are clamped: with limits 1 and 20, a 25
    // becomes 20.
    FStrokeThickness->SetValue(std::isfinite(v) ? std::clamp(v, FStrokeThickness->Min(), FStrokeThickness->Max())
                                                : FStrokeThickness->Min());
    DropRendering();
    Repaint();
}

void TBrimGraffiti::SetColor(TAlphaColor AValue)
{
    TBrimComponent::SetColor(AValue);
    // The colour is part of the rendered image, so a repaint alone would show the old one.
    DropRendering();
}

void TBrimGraffiti::SetAlpha(TRange *AValue)
{
    TBrimComponent::SetAlpha(AValue);
    DropRendering();
}

bool TBrimGraffiti::IsEditStatus() const
{
    auto *worker = dynamic_cast<TBrimPageWorker *>(PageLayer());
    return worker && worker->GetCurrentComEditor() != nullptr;
}

void TBrimGraffiti::DoDoubleClickAfterSelected(float X, float Y)
{
    auto *worker = dynamic_cast<TBrimPageWorker *>(PageLayer());
    // A second double click while the editor exists does nothing, so one component has one editor
    // at most.
    if (!worker || FEditor)
        return;
    FEditor = new TGraffitiCanvas(this, FCallback.get());
    worker->SetCurrentComEditor(FEditor.data());
    FEditor->ShowEditor(this);
}

void TBrimGraffiti::PrepareRendering()
{
    // Called before painting and again from DrawCom; a finished image makes the repeat call cheap.
    if (FPointList.isEmpty() || !FBitmap.isNull())
        return;
    // Starting from 0 keeps the image's origin on the component's origin, so empty space left of
    // and above the strokes is part of the picture.
    float mx = 0, my = 0;
    for (const TGraffitiPoint &p : FPointList) {
        mx = std::max(mx, p.X());
        my = std::max(my, p.Y());
    }
    const float t = FStrokeThickness->Value();
    // The stroke width is added so the last line is not cut off: a largest x of 99.5 with width 6
    // gives trunc(105.5) + 1 = 106 pixels.
    const int w = static_cast<int>(std::trunc(mx + t)) + 1, h = static_cast<int>(std::trunc(my + t)) + 1;
    // A point list read from a file could ask for a huge picture.
    if (w <= 0 || h <= 0 || static_cast<qint64>(w) * h > 64LL * 1024 * 1024)
        return;
    // Reached for at most 67,108,864 pixels, which is 256 MiB at four bytes each; the product is
    // formed in 64 bits so it cannot overflow. Beyond that the image stays null and DrawCom paints
    // nothing.
    FBitmap = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before the strokes are drawn.
    FBitmap.fill(Qt::transparent);
    QPainter p(&FBitmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(GetColor()));
    pen.setWidthF(t);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    DrawGraffitiStrokes(p, FPointList);
}

void TBrimGraffiti::DoBeforePaint(TCanvas &Canvas)
{
    TBrimComponent::DoBeforePaint(Canvas);
    PrepareRendering();
}

void TBrimGraffiti::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    const float opacity = AbsoluteOpacity();
    if (FPointList.isEmpty()) {
        // An empty drawing shows its frame and hint only while editing aids are drawn; otherwise
        // it leaves nothing on the page.
        if (!IsDrawingEditingAids())
            return;
        TStrokeBrush pen(TBrushKind::Solid, EmptyFrameColor);
        pen.Thickness = 0.5f;
        Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, pen);
        QPainter *p = Canvas.Painter();
        // The painter belongs to the canvas, so font, pen and opacity are restored for whatever is
        // drawn next.
        p->save();
        QFont font(ComModelManager().FontFamily());
        font.setPixelSize(12);
        p->setFont(font);
        p->setPen(QColor::fromRgba(0xFF000000));
        // Multiplied into the painter's present opacity, so a fade already set there still
        // applies.
        p->setOpacity(p->opacity() * opacity);
        p->drawText(LocalRect(), Qt::AlignCenter | Qt::TextWordWrap, MessageStrs[msgComDefaultTextDoubleToEdit]);
        p->restore();
        return;
    }
    // Repeated here so that drawing does not depend on DoBeforePaint having run first.
    PrepareRendering();
    if (FBitmap.isNull())
        return;
    // Source and target are the same rectangle, so the picture is cropped and not scaled: an image
    // 500 wide in a component 400 wide loses its right 100 pixels.
    const double w = std::min<double>(Width(), FBitmap.width()), h = std::min<double>(Height(), FBitmap.height());
    Canvas.DrawBitmap(FBitmap, QRectF(0, 0, w, h), QRectF(0, 0, w, h), opacity);
}

void TBrimGraffiti::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("strokeThickness"), FStrokeThickness->Value());
    WritePropString(QStringLiteral("pointList"), FPointListContent);
}

void TBrimGraffiti::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    TRange r(ReadPropFloat(QStringLiteral("strokeThickness")), 1, 20, 1);
    // A local range is enough, because the setter reads its value and does not keep the pointer.
    SetStrokeThickness(&r);
    // Uses the text setter, since SetPointList would record an undo entry for loading a page.
    SetPointListContent(ReadPropString(QStringLiteral("pointList")));
}
