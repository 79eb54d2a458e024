#pragma once
// A stand-in for the "List" component, whose class lives in the web library
// above the basic components: a text component whose lines are its rows,
// with the drop-down interface the composite combo box uses. Registered only
// where no class makes "List" (the basic components' tests); the box with
// the real list is tested with the web components.
#include "components/basic/UBrimDropDownListIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimKeptXmlCom.h"

#include <QRegularExpression>

#include <memory>

namespace combostandin {

class TComboListStandIn : public TBrimTextComponent, public IBrimComboDropDownList
{
public:
    using TBrimTextComponent::TBrimTextComponent;

    int ChangeCount = 0;
    bool IsInComboBoxChild = false;
    bool IsChangePropInspector = false;
    bool IsInterlace = true;
    TAlphaColor InterlaceColor = 0;

    QString GetListText() override { return Text(); }
    void SetListText(const QString &AValue) override { SetMultilineText(AValue); }
    QStringList GetRows() override
    {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        return Text().isEmpty() ? QStringList() : Text().split(lineBreak);
    }
    int GetSelectedIndex() override { return FSelectedIndex; }
    void SetSelectedIndex(int AValue) override
    {
        if (AValue == FSelectedIndex)
            return;
        FSelectedIndex = AValue;
        ++ChangeCount;
        if (FOnChange)
            FOnChange(this);
    }
    TRange *GetItemHeight() override { return &FItemHeight; }
    void SetOnChange(TDropDownChangeEvent AEvent) override { FOnChange = std::move(AEvent); }
    void SetOnMouseDown(TDropDownMouseDownEvent AEvent) override { FOnMouseDown = std::move(AEvent); }
    bool HasMouseDownHandler() const { return static_cast<bool>(FOnMouseDown); }
    void SetInterlaceColor(TAlphaColor AValue) override { InterlaceColor = AValue; }
    void SetIsInterlace(bool AValue) override { IsInterlace = AValue; }
    void SetIsInComboBoxChild(bool AValue) override { IsInComboBoxChild = AValue; }
    void SetIsChangePropInspector(bool AValue) override { IsChangePropInspector = AValue; }
    QFont GetRowFont() override
    {
        ApplyCanvasFont();
        return CanvasFont();
    }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override
    {
        if (FOnMouseDown) {
            FOnMouseDown(this, Button, Shift, X, Y);
            return;
        }
        // In the preview a press picks the row under it.
        const float h = FItemHeight.Value();
        if (IsPreview() && h > 0 && Y >= 0 && Y / h < GetRows().size())
            SetSelectedIndex(static_cast<int>(Y / h));
    }

protected:
    void InitDefaultText() override { FText = QStringLiteral("Item 1\nItem 2\nItem 3"); }
    // Its rows are its items, as the real list's are.
    void DoSetText(const QString &) override { SetItems(GetRows()); }
    void DrawCom(TCanvas &Canvas) override
    {
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, 0xFFFFFFFF));
        const QStringList rows = GetRows();
        const float h = std::max(1.0f, FItemHeight.Value());
        for (int i = 0; i < rows.size(); ++i) {
            const QRectF r(4, i * h, Width() - 8, h);
            if (i == FSelectedIndex)
                Canvas.FillRect(r, 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, 0xFFD0E8FF));
            TTextLayoutParams text;
            text.Text = rows.at(i);
            text.Font = CanvasFont();
            text.Color = TextColor();
            Canvas.FillText(r, text, AbsoluteOpacity());
        }
        if (BorderVisible())
            Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, AbsoluteOpacity(),
                            TStrokeBrush(TBrushKind::Solid, BorderColor()));
    }

private:
    TRange FItemHeight{25, 16, 1000, 1};
    TDropDownChangeEvent FOnChange;
    TDropDownMouseDownEvent FOnMouseDown;
};

inline TBrimComponent *MakeComboListStandIn(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *ALayer,
                                            int AZOrder)
{
    return TBrimComponent::Construct<TComboListStandIn>(GroupIntf(AGroup), ATypeID, ALayer, AZOrder);
}

// Whether "List" is made by a class of its own (not kept as read).
inline bool ListHasClass()
{
    std::unique_ptr<TBrimComponent> probe(BrimFactory->CreateComponent(QStringLiteral("List"), nullptr, nullptr, -1));
    return probe && !dynamic_cast<TBrimKeptXmlCom *>(probe.get());
}

// Registers the stand-in when no class makes "List"; answers whether it did.
inline bool RegisterComboListStandInIfMissing()
{
    if (ListHasClass())
        return false;
    BrimFactory->RegisterCreator(QStringLiteral("List"), MakeComboListStandIn);
    return true;
}

} // namespace combostandin
