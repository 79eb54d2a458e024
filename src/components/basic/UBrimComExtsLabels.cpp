/*
 * Measures, paints and stores four text components: a label, an input box, a multi-line text area
 * and a caption joined to an input box. Each builds on TBrimTextComponent and calls its hooks
 * first in most overrides, then adds its own part. The measuring hooks prepare what painting
 * relies on, such as the label's text width or the two halves of the labelled input's text, so
 * they have to run before DrawCom. Painting in turn leaves values behind, such as the input
 * rectangle and the caption width, which describe the last paint until the next one. The two
 * components with rounded corners keep their radius in a TRadiusObject made in the constructor,
 * and save and load it with their other XML properties.
 */
#include "components/basic/UBrimComExtsLabels.h"

#include "components/basic/UBrimAutoFiller.h"
#include "components/basic/UBrimComExts.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

// Paints text cut off at ARect. Despite the name, the text can take several lines when AWordWrap
// is true, as the input part of TBrimLabelTextInput asks for.
void DrawOneLine(TCanvas &ACanvas, const TBrimTextComponent *ACom, const QRectF &ARect, const QString &AText,
                 TAlphaColor AColor, TTextAlign AHorz, TTextAlign AVert, bool AWordWrap, float AOpacity)
{
    TTextLayoutParams text;
    text.Text = AText;
    text.Font = ACom->CanvasFont();
    text.Color = AColor;
    text.HorzAlign = AHorz;
    text.VertAlign = AVert;
    text.WordWrap = AWordWrap;
    // The clip is set between save and restore so that it ends with this text and does not cut
    // what is painted afterwards.
    ACanvas.SaveState();
    ACanvas.IntersectClipRect(ARect);
    ACanvas.FillText(ARect, text, AOpacity);
    ACanvas.RestoreState();
}

// Size modes of an auto-sized text component: none while on, both directions
// when off unless the size is locked.
void ApplyAutoSizeModes(TBrimComponent *ACom, bool AValue)
{
    if (AValue)
        ACom->SetSizeModes(TDirections());
    else if (!ACom->SizeLocked())
        ACom->SetSizeModes(TDirections{SmHori, SmVert});
}

// Cleans a radius read from a file: NaN, infinite, zero and negative values become 0, so -4 gives
// 0 while 7.5 stays 7.5.
float ReadRadiusValue(float AValue)
{
    return std::isfinite(AValue) && AValue > 0 ? AValue : 0;
}

} // namespace

// ====================================================================== label

void TBrimLabel::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetSizeModes(TDirections());
    SetIsAutoSize(true);
    // Alpha is 0, so the background fill in DrawCom shows nothing until a colour is set.
    SetColor(0x00000000);
    SetTextVAlign(VaMiddle);
    SetClipChildren(true);
}

void TBrimLabel::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

// Takes the text width even when auto-size is off, because DrawCom places the text by it. With
// auto-size on, the component also takes the text's size: the width goes to the nearest whole
// number and the height is rounded up, so text of 40.6 by 15.2 gives 41 by 16.
void TBrimLabel::DoBeforeMeasureSize()
{
    ApplyCanvasFont();
    const QSizeF size = MeasureText(FText);
    FActualWidth = static_cast<float>(RoundHalfEven(size.width()));
    if (IsAutoSize()) {
        SetWidth(FActualWidth);
        SetHeight(static_cast<float>(std::ceil(size.height())));
    }
}

void TBrimLabel::DoSetIsAutoSize(bool AValue)
{
    TBrimTextComponent::DoSetIsAutoSize(AValue);
    ApplyAutoSizeModes(this, AValue);
}

void TBrimLabel::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    ApplyCanvasFontTo(Canvas.Painter());
    // The rectangle is as wide as the measured text and is itself moved to the alignment, which is
    // why the layout below uses Leading. With a width of 100 and text of 41, centring moves it by
    // 29.5, rounded half to even to 30, and right alignment by 59. Text wider than the label gets
    // a negative shift and sticks out on the left.
    QRectF r(0, 0, FActualWidth, Height());
    if (GetTextHAlign() == HaCenter)
        r.translate(static_cast<qreal>(RoundHalfEven((Width() - FActualWidth) / 2.0)), 0);
    else if (GetTextHAlign() == HaRight)
        r.translate(Width() - FActualWidth, 0);
    TTextLayoutParams text;
    text.Text = FText;
    text.Font = CanvasFont();
    text.Color = TextColor();
    text.HorzAlign = TTextAlign::Leading;
    text.VertAlign = TTextAlign::Center;
    Canvas.FillText(r, text, opacity);
}

// ====================================================================== text input

TBrimTextInput::TBrimTextInput(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                               int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    FRadiusObject = std::make_unique<TRadiusObject>(this);
}

void TBrimTextInput::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetHeight(GetDefaultInputHeight());
    SetWidth(138);
    SetSizeModes(TDirections{SmHori, SmVert});
    SetIsAutoDrawSkin(false);
    FDefaultWidth = Width();
    // Read back after SetHeight, so it holds the default input height. DoBeforeMeasureSize uses it
    // as the lowest height of an auto-sized box.
    FDefaultHeight = Height();
    SetTextVAlign(VaMiddle);
    SetCanInputTextWhenPreview(true);
    FCanInput = true;
}

void TBrimTextInput::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

// Keeps the component's own flag, which is saved to XML, in step with the base class setting for
// typing in preview. Writing FCanInput alone would let the two drift apart.
void TBrimTextInput::SetCanInput(bool AValue)
{
    FCanInput = AValue;
    SetCanInputTextWhenPreview(AValue);
}

void TBrimTextInput::SetPlaceHolder(const QString &AValue)
{
    FPlaceHolder = AValue;
    Repaint();
}

void TBrimTextInput::SetInputModel(TEditInputModel AValue)
{
    FInputModel = AValue;
    // The text already present is checked against the new mode, so switching to emNumber turns
    // "abc" into "123" at once.
    CheckNumberText();
    Repaint();
}

void TBrimTextInput::SetRadius(TRange *AValue)
{
    FRadiusObject->SetRadius(AValue);
    SetNeedMeasureSize(true);
    Repaint();
}

void TBrimTextInput::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    // The corners are part of an auto-sized width, as with the radius itself.
    SetNeedMeasureSize(true);
    Repaint();
}

// In number mode, replaces text that is not a plain number with "123" and tells the editor that
// Text changed. The pattern takes "-5", "12." and "0.50" but not "+3", ".5" or "1e3". Empty text
// is left alone, so the placeholder can still show. FText is written directly because DoSetText
// itself calls this method.
void TBrimTextInput::CheckNumberText()
{
    static const QRegularExpression number(QStringLiteral("^-?([1-9]+\\d*|0)\\.?\\d*$"));
    if (FInputModel != emNumber || number.match(FText).hasMatch() || FText.isEmpty())
        return;
    FText = QStringLiteral("123");
    NotifyEditorPropertyChange(QStringLiteral("Text"));
}

// Stores nothing for a non-empty value: the number check works on what FText holds at this point,
// not on AValue.
void TBrimTextInput::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        FText.clear();
    CheckNumberText();
}

void TBrimTextInput::DoBeforeMeasureSize()
{
    ApplyCanvasFont();
    if (IsAutoSize()) {
        // The height is settled before the width, since a radius in percent may depend on it. The
        // text gets 6 extra units, but the box never goes below its default height.
        const float h = static_cast<float>(std::ceil(MeasureText(FText).height())) + 6;
        SetHeight(std::max(h, FDefaultHeight));
        // A corner radius in percent follows the size it is measured for: the
        // width is measured again until it holds still, so that it depends on
        // the text, the height and the radius, not on the width it had before
        // (a reopened page measures it once more).
        const float text = static_cast<float>(std::ceil(PaddedTextWidth(this, FText))) + 12;
        // The 12 matches the inset of 6 on each side in DrawCom, and the radius is added once per
        // side for the same reason. With a padded text width of 52.3 and a fixed radius of 4, text
        // is 53 + 12 = 65 and w is 73. One pass sets that width, finds the same w again and stops.
        float w = text + 2 * FRadiusObject->UsedRadiusValue();
        // The limit of 16 passes ends the loop even if width and radius keep changing each other.
        for (int pass = 0; pass < 16 && w != Width(); ++pass) {
            SetWidth(w);
            w = text + 2 * FRadiusObject->UsedRadiusValue();
        }
    }
    Repaint();
}

void TBrimTextInput::DoSetIsAutoSize(bool AValue)
{
    TBrimTextComponent::DoSetIsAutoSize(AValue);
    ApplyAutoSizeModes(this, AValue);
}

// An input box neither turns nor takes another text colour.
void TBrimTextInput::InitInteractiveCmdsSupported()
{
    InitInputBoxCmdsSupported();
}

void TBrimTextInput::Resize()
{
    TBrimTextComponent::Resize();
    if (FRadiusObject)
        FRadiusObject->VerifyRadius();
}

void TBrimTextInput::DrawCom(TCanvas &Canvas)
{
    QRectF content;
    GetContentRect(content);
    const float opacity = AbsoluteOpacity();
    const float radius = FRadiusObject->UsedRadiusValue();
    FillRoundRect(Canvas.Painter(), content, radius, GetColor(), opacity, BorderVisible(), BorderColor());
    // While the user types in preview, only the box is painted and the stored text is left out.
    // FInputRect then keeps its value from the last full paint.
    if (IsPreview() && IsInputingWhenPreview())
        return;
    // The text stays clear of the rounded corners: with a radius of 4 it starts 10 units inside
    // each side, so a content width of 138 leaves 118.
    QRectF textRect = content.adjusted(6 + radius, 0, -6 - radius, 0);
    ApplyCanvasFontTo(Canvas.Painter());
    // Only the painted copy is trimmed; FText keeps its spaces. Text made of spaces alone counts
    // as empty here and shows the placeholder.
    const QString shown = FText.trimmed();
    if (textRect.width() > 0) {
        // The empty test comes before the password test, so an empty password box shows its
        // placeholder in readable form rather than as dots.
        if (shown.isEmpty()) {
            DrawOneLine(Canvas, this, textRect, FPlaceHolder, 0xFFAAAAAA, HAlignToTextAlign(GetTextHAlign()),
                        TTextAlign::Center, false, opacity);
        } else if (FInputModel == emPassword) {
            DrawPasswordDots(Canvas, textRect, shown, opacity, HAlignToTextAlign(GetTextHAlign()));
        } else {
            DrawOneLine(Canvas, this, textRect, shown, TextColor(), HAlignToTextAlign(GetTextHAlign()),
                        TTextAlign::Center, false, opacity);
        }
    }
    // Three units wider than the painted text on each side, which still leaves 3 plus the radius
    // to the edge of the content.
    FInputRect = textRect.adjusted(-3, 0, 3, 0);
}

void TBrimTextInput::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("canInput"), FCanInput);
    // Encoded because the placeholder is free text; XMLToProperty decodes it, so both sides must
    // change together.
    WritePropString(QStringLiteral("placeHolder"), URLEncode(FPlaceHolder));
    WritePropString(QStringLiteral("inputModel"), TEnumHelper<TEditInputModel>::EnumToStr(FInputModel));
    WritePropFloat(QStringLiteral("radius"), FRadiusObject->RadiusValue());
    WritePropBool(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
}

void TBrimTextInput::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Goes through the setter so that the base class's preview setting follows the file too. The
    // values below are stored directly, with a single repaint at the end.
    SetCanInput(ReadPropBool(QStringLiteral("canInput")));
    FPlaceHolder = URLDecode(ReadPropString(QStringLiteral("placeHolder")));
    // Stored as read: the text of the file is not checked again.
    FInputModel = TEnumHelper<TEditInputModel>::StrToEnum(ReadPropString(QStringLiteral("inputModel")));
    // The percent flag and the value are handed over together, so the radius is not first taken in
    // the wrong unit.
    FRadiusObject->InitValue(ReadPropBool(QStringLiteral("radiusIsPercent")),
                             ReadRadiusValue(ReadPropFloat(QStringLiteral("radius"))));
    Repaint();
}

// ====================================================================== text area

void TBrimTextArea::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetColor(0x00FFFFFF);
    SetBorderColor(0xFF666666);
    FStrokeThickness = 1;
    SetWidth(240);
    SetHeight(IsWebPlatform() ? 74 : 66);
    AutoFill();
    SetBorderVisible(false);
    DoSetLineSpacing();
}

void TBrimTextArea::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimTextArea::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextTextArea];
}

void TBrimTextArea::AutoFill()
{
    SetMultilineText(TBrimAutoFillTexter::MakeText());
}

// Passes the text on to FTextCtl without its markup; FText itself keeps the markup. Before the
// first paint there is no control yet, and DoBeforePaint fills it in later.
void TBrimTextArea::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        FText.clear();
    if (FTextCtl)
        FTextCtl->Text = StripTextMarkup(FText);
}

void TBrimTextArea::DoBeforePaint(TCanvas &Canvas)
{
    TBrimTextComponent::DoBeforePaint(Canvas);
    // The control is made at the first paint, so methods that can run earlier test it for null.
    // Whatever they skipped, such as visibility, word wrap, margins and text settings, is caught
    // up here.
    if (!FTextCtl) {
        FTextCtl = std::make_unique<TTextAreaTextControl>();
        FTextCtl->Visible = IsShow();
        FTextCtl->WordWrap = GetTextWordWrap();
        UpdateTextMargins();
        ApplyTextSettings();
    }
    // Refreshed at each paint, so a change of FText that did not pass through DoSetText still
    // shows.
    FTextCtl->Text = StripTextMarkup(FText);
}

// Keeps the text off the border and the scroll bars. With a border of 1 and only a vertical bar of
// size s, the margins are 1 on the left, top and bottom and 1 + s on the right.
void TBrimTextArea::UpdateTextMargins()
{
    if (!FTextCtl)
        return;
    const qreal t = BorderVisible() ? FStrokeThickness : 0;
    const qreal s = ShowVerticalScrollBar() ? GetScrollBarSize() : 0;
    const qreal s2 = ShowHorizontalScrollBar() ? GetScrollBarSize() : 0;
    FTextCtl->Margins = QMarginsF(t, t, t + s, t + s2);
}

void TBrimTextArea::ApplyTextSettings()
{
    if (!FTextCtl)
        return;
    FTextCtl->HorzAlign = HAlignToTextAlign(GetTextHAlign());
    FTextCtl->VertAlign = VAlignToTextAlign(GetTextVAlign());
    FTextCtl->LineSpacing = LineSpacingValue();
    ApplyCanvasFont();
    FTextCtl->Font = CanvasFont();
    FTextCtl->Color = TextColor();
}

void TBrimTextArea::Resize()
{
    TBrimTextComponent::Resize();
    UpdateTextMargins();
}

void TBrimTextArea::DrawCom(TCanvas &Canvas)
{
    QRectF r = LocalRect();
    if (BorderVisible())
        GetContentRect(r);
    const float opacity = AbsoluteOpacity();
    FillRoundRect(Canvas.Painter(), r, 0, GetColor(), opacity, BorderVisible(), BorderColor());
    if (!FTextCtl)
        return;
    // For a bordered area, painting replaces the right margin from UpdateTextMargins with 14 or 0;
    // the other three margins stay as computed there.
    if (BorderVisible())
        FTextCtl->Margins.setRight(ShowVerticalScrollBar() ? 14 : 0);
    ApplyTextSettings();
    ApplyCanvasFontTo(Canvas.Painter());
    if (!FTextCtl->Visible)
        return;
    // A bordered area of 240 by 66 without scroll bars has margins of 1, 1, 0 and 1, which leaves
    // 239 by 64 for the text. An area smaller than its margins paints no text.
    const QRectF textRect = LocalRect().marginsRemoved(FTextCtl->Margins);
    if (textRect.width() <= 0 || textRect.height() <= 0)
        return;
    TTextLayoutParams text;
    text.Text = FTextCtl->Text;
    text.Font = FTextCtl->Font;
    text.Color = FTextCtl->Color;
    text.HorzAlign = FTextCtl->HorzAlign;
    text.VertAlign = FTextCtl->VertAlign;
    text.WordWrap = FTextCtl->WordWrap;
    text.LineHeight = FTextCtl->LineSpacing;
    Canvas.SaveState();
    Canvas.IntersectClipRect(textRect);
    Canvas.FillText(textRect, text, opacity);
    Canvas.RestoreState();
}

void TBrimTextArea::DoSetBorderVisible(bool AValue)
{
    SetIsActualBorderVisible(AValue);
    TBrimTextComponent::DoSetBorderVisible(AValue);
    // The vertical scroll bar is tied to the border, so hiding the border switches the bar off as
    // well and tells the editor. This comes before UpdateTextMargins, which would otherwise still
    // reserve room for the bar.
    if (!AValue && ShowVerticalScrollBar()) {
        SetShowVerticalScrollBar(false);
        NotifyEditorPropertyChange(QStringLiteral("ShowVerticalScrollBar"));
    }
    DoSetPropInitiaToInspector();
    UpdateTextMargins();
    Repaint();
}

void TBrimTextArea::DoSetPropInitiaToInspector()
{
    TBrimTextComponent::DoSetPropInitiaToInspector();
    // The inspector follows the same rule: the scroll bar can be chosen only with a border, and
    // its progress only when the bar is shown as well.
    EnablePropInInspector(QStringLiteral("ShowVerticalScrollBar"), BorderVisible());
    EnablePropInInspector(QStringLiteral("VScrollProgress"), ShowVerticalScrollBar() && BorderVisible());
}

void TBrimTextArea::DoSetTextWordWrap()
{
    if (FTextCtl)
        FTextCtl->WordWrap = GetTextWordWrap();
    Repaint();
}

void TBrimTextArea::DoSetIsShowInParent(bool AValue)
{
    TBrimTextComponent::DoSetIsShowInParent(AValue);
    if (FTextCtl)
        FTextCtl->Visible = IsShowInParent();
}

// ====================================================================== labelled text input

TBrimLabelTextInput::TBrimLabelTextInput(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                         IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    FRadiusObj = std::make_unique<TRadiusObject>(this);
}

void TBrimLabelTextInput::InitializeCom()
{
    FTextDirection = tdLeft;
    FLabWidth = 0;
    TBrimTextComponent::InitializeCom();
    SetIsSnapAlignInnerRect(true);
    SetMinSize(QSizeF(10, 10));
    SetClipChildren(true);
    SetBorderColor(0xFF666666);
    SetHeight(GetDefaultInputHeight());
    SetWidth(280);
}

void TBrimLabelTextInput::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimLabelTextInput::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextLabelTextInput];
}

void TBrimLabelTextInput::SetTextDirection(TBrimTextDirection AValue)
{
    if (FTextDirection == AValue)
        return;
    // GetContentRect uses the new side at once, with the caption width of the last paint.
    FTextDirection = AValue;
    Repaint();
}

void TBrimLabelTextInput::SetRadius(TRange *AValue)
{
    FRadiusObj->SetRadius(AValue);
    // A repaint is enough, unlike in TBrimTextInput, because this component does not derive its
    // width from the corners.
    Repaint();
}

void TBrimLabelTextInput::SetRadiusIsPercent(bool AValue)
{
    FRadiusObj->SetIsPercent(AValue);
    Repaint();
}

// Cuts FText at the first comma into caption and input text. "Name,Smith, John" gives "Name" and
// "Smith, John", with later commas and spaces kept. Without a comma, everything is caption and the
// input is empty.
void TBrimLabelTextInput::SplitText()
{
    const qsizetype p = FText.indexOf(QLatin1Char(','));
    if (p >= 0) {
        FLabelText = FText.left(p);
        FInputText = FText.mid(p + 1);
    } else {
        FLabelText = FText;
        FInputText.clear();
    }
}

void TBrimLabelTextInput::DoBeforeMeasureSize()
{
    SplitText();
}

// Gives the input box without the caption and the gap of 5. With a width of 280 and a caption of
// 65 it runs from 70 to 280 for tdLeft, otherwise from 0 to 210. Until the first paint the caption
// width is unknown, so the base class answers.
void TBrimLabelTextInput::GetContentRect(QRectF &ARect) const
{
    if (!FPainted) {
        TBrimTextComponent::GetContentRect(ARect);
        return;
    }
    ARect = LocalRect();
    if (FTextDirection == tdLeft)
        ARect.setLeft(FLabWidth + 5);
    else
        ARect.setRight(ARect.right() - FLabWidth - 5);
}

void TBrimLabelTextInput::Resize()
{
    TBrimTextComponent::Resize();
    if (FRadiusObj)
        FRadiusObj->VerifyRadius();
}

void TBrimLabelTextInput::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float w = Width();
    const float h = Height();
    // The caption takes its text width rounded up plus 5, but no more than the whole component:
    // 59.2 gives 65. A caption that fills the width leaves the box a width of -5, and the tests
    // below then skip the box and its text.
    const float d = std::min(w, static_cast<float>(std::ceil(MeasureText(FLabelText).width())) + 5);
    QRectF caption;
    QRectF box;
    if (FTextDirection == tdLeft) {
        caption = QRectF(0, 3, d, h - 6);
        box = QRectF(QPointF(d + 5, 0), QPointF(w, h));
    } else {
        caption = QRectF(w - d, 3, d, h - 6);
        box = QRectF(QPointF(0, 0), QPointF(w - d - 5, h));
    }
    // Kept for GetContentRect, which must use the same caption width as this paint; FPainted tells
    // it that the value is valid.
    FLabWidth = d;
    FPainted = true;
    // A disabled component greys its border and input text, while the caption keeps its colour.
    const bool disabled = Status() == MsDisabled;
    const float opacity = AbsoluteOpacity();
    if (box.width() > 0)
        FillRoundRect(Canvas.Painter(), box, FRadiusObj->UsedRadiusValue(), GetColor(), opacity, BorderVisible(),
                      disabled ? 0xFFCCCCCC : BorderColor());
    DrawOneLine(Canvas, this, caption, FLabelText, TextColor(), TTextAlign::Leading,
                VAlignToTextAlign(GetTextVAlign()), false, opacity);
    // The insets keep the text off the border: a box of 210 by 30 leaves 200 by 24, and in that
    // space the input text may wrap.
    const QRectF inputRect = box.adjusted(5, 3, -5, -3);
    if (inputRect.width() > 0 && inputRect.height() > 0)
        DrawOneLine(Canvas, this, inputRect, FInputText, disabled ? 0xFFCCCCCC : 0xFF000000,
                    HAlignToTextAlign(GetTextHAlign()), VAlignToTextAlign(GetTextVAlign()), true, opacity);
}

void TBrimLabelTextInput::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("textDirection"), TEnumHelper<TBrimTextDirection>::EnumToStr(FTextDirection));
    WritePropBool(QStringLiteral("radiusIsPercent"), FRadiusObj->IsPercent());
    WritePropFloat(QStringLiteral("radius"), FRadiusObj->RadiusValue());
}

void TBrimLabelTextInput::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FTextDirection = TEnumHelper<TBrimTextDirection>::StrToEnum(ReadPropString(QStringLiteral("textDirection")));
    FRadiusObj->InitValue(ReadPropBool(QStringLiteral("radiusIsPercent")),
                          ReadRadiusValue(ReadPropFloat(QStringLiteral("radius"))));
    // Only the joined text is a saved property, so the two halves have to be derived again after
    // loading.
    SplitText();
    Repaint();
}
