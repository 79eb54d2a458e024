/*
 * Gives the component factory simple drawable classes for "Label" and "Shape" when it has no real
 * ones. RegisterMissingStandIns probes each type by building it and registers a Make instantiation
 * only if the probe yields nothing or a placeholder. It must therefore run after the real classes
 * are registered, or the probe would not see them.
 */
#include "BasicStandIns.h"
#include "ComboListStandIn.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimKeptXmlCom.h"

namespace basicstandins {

void TStandInLabel::DrawCom(TCanvas &Canvas)
{
    TTextLayoutParams text;
    text.Text = Text();
    text.Color = TextColor();
    Canvas.FillText(LocalRect(), text, AbsoluteOpacity());
}

TStandInShape::TStandInShape(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
}

// Copies the shape name out of the picker; null or an object of another class leaves the shape as
// it was.
void TStandInShape::SetShapeTypeEnum(QObject *AValue)
{
    if (auto *picker = qobject_cast<TStandInShapePicker *>(AValue))
        FShapeType = picker->ShapeType();
}

void TStandInShape::DrawCom(TCanvas &Canvas)
{
    const TBrush fill(TBrushKind::Solid, GetColor());
    // Shapes other than SbEllipse are drawn as plain rectangles.
    if (FShapeType == QLatin1String("SbEllipse"))
        Canvas.FillEllipse(LocalRect(), AbsoluteOpacity(), fill);
    else
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), fill);
}

namespace {

template <class T>
TBrimComponent *Make(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *ALayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, ALayer, AZOrder);
}

// The probe has no parent or layer and is deleted on return.
bool HasClass(const QString &ATypeID)
{
    std::unique_ptr<TBrimComponent> probe(BrimFactory->CreateComponent(ATypeID, nullptr, nullptr, -1));
    return probe && !dynamic_cast<TBrimKeptXmlCom *>(probe.get());
}

} // namespace

void RegisterMissingStandIns()
{
    if (!HasClass(QStringLiteral("Label")))
        BrimFactory->RegisterCreator(QStringLiteral("Label"), Make<TStandInLabel>);
    if (!HasClass(QStringLiteral("Shape")))
        BrimFactory->RegisterCreator(QStringLiteral("Shape"), Make<TStandInShape>);
    combostandin::RegisterComboListStandInIfMissing();
}

} // namespace basicstandins
