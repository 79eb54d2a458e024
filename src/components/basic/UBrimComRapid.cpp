/*
 * Spreads the buttons of an icon bar evenly and gives the plain containers of the page's top and
 * bottom areas their look. The bar's children come from an alias map. They are laid out once
 * creation is finished, and again after a margin change or a resize. Until the margin object and
 * the children exist, the layout does nothing, so early resizes during initialisation pass
 * through.
 */
#include "components/basic/UBrimComRapid.h"

#include "talvik/TalvikSystemUtils.h"

TBrimIconbar::~TBrimIconbar() = default;

void TBrimIconbar::InitializeCom()
{
    // Created before the base initialisation, because Resize and LayoutButtons skip their work
    // while it is null.
    FHoriMargin = std::make_unique<TRange>(0, 0, 1000, 10);
    TBrimCompositeComBase::InitializeCom();
    SetChildComMap({QStringLiteral("IconButtonCommon"), QStringLiteral("btn1"), QStringLiteral("IconButtonCommon"),
                    QStringLiteral("btn2"), QStringLiteral("IconButtonCommon"), QStringLiteral("btn3"),
                    QStringLiteral("IconButtonCommon"), QStringLiteral("btn4")});
    SetSize(300, GetDefaultIconBarHeight());
    SetMinSize(QSizeF(8, 8));
}

void TBrimIconbar::doCreateNewComChildren()
{
    TBrimCompositeComBase::doCreateNewComChildren();
}

void TBrimIconbar::doAfterNewComCreated()
{
    TBrimCompositeComBase::doAfterNewComCreated();
    LayoutButtons();
}

void TBrimIconbar::SetHoriMargin(TRange *AValue)
{
    if (AValue)
        FHoriMargin->CopyFromNewDatas(AValue->Value(), AValue->Min(), AValue->Max(), AValue->Frequency());
    LayoutButtons();
}

void TBrimIconbar::Resize()
{
    TBrimCompositeComBase::Resize();
    // While a button is missing (loading not finished) nothing moves.
    if (FHoriMargin && HasAllChildComs())
        LayoutButtons();
}

// With width 300, margin 0 and four children 45 wide, a share is 75 and the children land at x 15,
// 90, 165 and 240.
void TBrimIconbar::LayoutButtons()
{
    const int n = static_cast<int>(Items().size());
    if (n == 0 || !FHoriMargin)
        return;
    const float m = FHoriMargin->Value();
    const float c = (Width() - 2 * m) / n;
    for (int i = 0; i < n; ++i) {
        TBrimComponent *child = Items()[i];
        const float x = static_cast<float>(RoundHalfEven((c - child->Width()) / 2 + m + i * c));
        const float y = static_cast<float>(RoundHalfEven((Height() - child->Height()) / 2));
        child->SetPosition(QPointF(x, y));
    }
}

// ---------------------------------------------------------------- top and bottom fields

void TBrimAlignContainerGroup::InitializeCom()
{
    TBrimPanelGroupBase::InitializeCom();
    SetColor(0x00FFFFFF);
    SetBorderColor(0xFF666666);
    TControl::SetSize(120, 48);
}

void TBrimAlignContainerGroup::DrawCom(TCanvas &Canvas)
{
    TBrimPanelGroupBase::DrawCom(Canvas);
    if (!BorderVisible())
        return;
    TStrokeBrush pen(TBrushKind::Solid, BorderColor());
    pen.Thickness = 1;
    // The inset is half the pen's thickness, so that a stroke centred on the rectangle stays
    // within the bounds.
    Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, AbsoluteOpacity(), pen);
}
