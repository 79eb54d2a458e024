/*
 * Keeps the text, font, colours, alignment and line spacing of components that show text, and
 * turns changes to them into measuring, repainting and editor notices. Setters store a value, call
 * a DoSet hook and, where the size may change, call SetNeedMeasureSize. That either measures at
 * once or leaves a flag for DoBeforePaint. Measuring uses FCanvasFont, which ApplyCanvasFont must
 * have filled from the per-thread font cache. The font info reports its changes through a
 * callback, and the XML methods save and restore the state, loading largely through the same
 * setters.
 */
#include "components/core/UBrimComText.h"

#include "components/core/UBrimComModels.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFontMetricsF>
#include <QPainter>

#include <QHash>

#include <cmath>

namespace {

// Everything that tells one shared font from another. A further font attribute set in
// SharedTextFont has to be added here and to qHash, or components that differ in it would get the
// same font.
struct TTextFontKey
{
    QString Family;
    int Weight;
    int PixelSize;
    int Styles;
    friend bool operator==(const TTextFontKey &, const TTextFontKey &) = default;
};

// Hashes the same four fields that the equality compares, so equal keys land in the same bucket.
size_t qHash(const TTextFontKey &AKey, size_t ASeed = 0)
{
    return qHashMulti(ASeed, AKey.Family, AKey.Weight, AKey.PixelSize, AKey.Styles);
}

// The text components of a page use a handful of fonts: they share one QFont
// (and its private data) per font and thread instead of holding one each.
// Fonts are built on the application font, so a change of that starts anew.
QFont SharedTextFont(const TTextFontKey &AKey)
{
    // One cache per thread, so no lock is needed.
    thread_local QHash<TTextFontKey, QFont> fonts;
    thread_local QFont base;
    const QFont appFont;
    // The whole cache is dropped once it holds more than 256 fonts or when the application font
    // differs from the one the entries were built on. The resolve mask is compared separately, so
    // a change in it alone also starts the cache anew.
    if (fonts.size() > 256 || !(appFont == base) || appFont.resolveMask() != base.resolveMask()) {
        fonts.clear();
        base = appFont;
    }
    auto it = fonts.constFind(AKey);
    if (it != fonts.constEnd())
        return *it;
    QFont font;
    font.setFamily(AKey.Family);
    font.setWeight(static_cast<QFont::Weight>(AKey.Weight));
    const TFontStyles styles = TFontStyles::fromInt(AKey.Styles);
    font.setItalic(styles.testFlag(fsItalic));
    font.setStretch(QFont::Unstretched);
    font.setUnderline(styles.testFlag(fsUnderline));
    font.setStrikeOut(styles.testFlag(fsStrikeOut));
    font.setPixelSize(AKey.PixelSize);
    // QFont shares its data implicitly, so the copy returned refers to the same private data as
    // the cached one.
    return *fonts.insert(AKey, font);
}

} // namespace

// ---------------------------------------------------------------- pickers

TBrimIconEnum::TBrimIconEnum(const QStringList &AIconNames, QObject *AOwner) : QObject(AOwner), FIconNames(AIconNames)
{
    // Icons are appended in the order of the names, so an icon and its name have the same index.
    for (const QString &name : AIconNames)
        Icons.append(GetResourceManager().GetPicRes(name));
}

TFontStylesEnum::TFontStylesEnum(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("bold_d"), QStringLiteral("italics_d"), QStringLiteral("underLine_d"),
                     QStringLiteral("deleteLine_d")},
                    AOwner)
{
}

TTextHAlignEnum::TTextHAlignEnum(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("textAlignLeft_d"), QStringLiteral("textalignCenter_d"),
                     QStringLiteral("textAlignRight_d")},
                    AOwner)
{
}

TTextVAlignEnum::TTextVAlignEnum(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("textAlignTop_d"), QStringLiteral("textalignMiddle_d"),
                     QStringLiteral("textAlignBottom_d")},
                    AOwner)
{
}

namespace {

struct TStyleName
{
    TFontStyle Style;
    const char *Name;
};
// Used for both writing and parsing. The order of the rows is the order in which FontStylesToStr
// lists the names.
constexpr TStyleName StyleNames[] = {
    {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}};

// The model's colour with the model's alpha as opacity.
TAlphaColor MakeColor(TAlphaColor AColor, float AAlpha)
{
    // Clamped before scaling, so an alpha of 1.5 gives 255 and cannot spill into the colour bytes;
    // 0.5 gives 127.5, rounded to 128. The alpha already in AColor is replaced.
    const int a = static_cast<int>(RoundHalfEven(std::clamp(AAlpha, 0.0f, 1.0f) * 255.0));
    return (AColor & 0x00FFFFFFu) | (static_cast<TAlphaColor>(a) << 24);
}

} // namespace

// Bold and italic give [fsBold,fsItalic]; no styles give a bare pair of brackets.
QString FontStylesToStr(TFontStyles AStyles)
{
    QStringList names;
    for (const TStyleName &s : StyleNames)
        if (AStyles.testFlag(s.Style))
            names << QLatin1String(s.Name);
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

namespace {

// Accepts the list with or without brackets, in any letter case and with spaces around the names.
// An empty text or empty brackets give no styles. Unknown names either raise an error or are
// passed over, as the caller asks.
TFontStyles ParseFontStyles(const QString &AText, bool ARaiseOnUnknown)
{
    QString body = AText.trimmed();
    if (body.startsWith(QLatin1Char('[')))
        body.remove(0, 1);
    if (body.endsWith(QLatin1Char(']')))
        body.chop(1);
    TFontStyles result;
    // Parts of zero length are skipped, but a part of blanks is not: after trimming it is an empty
    // name, which counts as unknown. With raising switched on, [fsBold, ] therefore throws.
    for (const QString &part : body.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        bool found = false;
        for (const TStyleName &s : StyleNames)
            if (name.compare(QLatin1String(s.Name), Qt::CaseInsensitive) == 0) {
                result |= s.Style;
                found = true;
            }
        if (!found && ARaiseOnUnknown)
            throw EConvertError(QStringLiteral("Invalid font style name: %1").arg(name));
    }
    return result;
}

} // namespace

// Strict form: an unknown name throws EConvertError.
TFontStyles StrToFontStyles(const QString &AText)
{
    return ParseFontStyles(AText, true);
}

// Lenient form, used by XMLToProperty, so that an unknown style name in a document does not break
// off loading.
TFontStyles ReadFontStyles(const QString &AText)
{
    return ParseFontStyles(AText, false);
}

// ---------------------------------------------------------------- construction

TBrimTextComponent::TBrimTextComponent(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                       IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    FLineSpacingValue = 0;
    // Routes what the font info reports to the matching handler. The callback holds a plain this
    // pointer, which is why the destructor clears it.
    FFontInfo.OnChange = [this](TFontInfoChange AChange) {
        switch (AChange) {
        case TFontInfoChange::Family:
            FontFamilyChanged();
            break;
        case TFontInfoChange::Styles:
            FontStylesChanged();
            break;
        case TFontInfoChange::Weight:
            FontWeightChanged();
            break;
        }
    };
    FIsInputingWhenPreview = false;
}

TBrimTextComponent::~TBrimTextComponent()
{
    // The font info's events must not reach a half-destroyed component.
    FFontInfo.OnChange = nullptr;
}

void TBrimTextComponent::InitializeCom()
{
    TBrimComponent::InitializeCom();
    // Zero makes the SetMultilineText call below take the InitDefaultText branch; once it has run,
    // empty texts go to ResetDefaultText.
    FCountOfSetText = 0;
    FUseDefaultTextSize = true;
    FUseDefaultFamily = true;
    FTextWordWrap = true;

    // The component's own default size holds unless the page states a size other than 0.
    FTextSize = GetDefaultTextSize();
    if (PageLayer() && PageLayer()->GetPageFontSize() != 0)
        FTextSize = PageLayer()->GetPageFontSize();

    // The page's font family comes first; without a page layer, or when the page has none, the
    // model manager supplies it.
    QString family = PageLayer() ? PageLayer()->GetPageFontFamily() : QString();
    if (family.isEmpty())
        family = ComModelManager().FontFamily();
    FFontInfo.SetDefaultFontFamily(family);

    FTextItemsList.clear();
    SetMultilineText(QString());

    if (FTextFontStylesEnum)
        FTextFontStylesEnum->SetFontStyles(GetTextFontStyles());
    if (FTextHAlignEnum)
        FTextHAlignEnum->SetTextHAlign(FTextHAlign);
    if (FTextVAlignEnum)
        FTextVAlignEnum->SetTextVAlign(FTextVAlign);
    FSelectedColor = ComModelManager().GetDefaultSelectedColor();
    // Set again after the text, so the next DoBeforePaint measures with all the defaults above in
    // place.
    FIsNeedMeasureSize = true;
    FCanInputTextWhenPreview = false;
    FInputRect = QRectF();
}

void TBrimTextComponent::InitFromModel()
{
    TBrimComponent::InitFromModel();
    // Colour and parse flag are taken over only from a TBrimComModel; with another model they keep
    // their values.
    if (const auto *model = dynamic_cast<const TBrimComModel *>(Model())) {
        FTextColor = MakeColor(model->GetTextColor(), model->GetTextAlpha());
        FIsParseText = model->GetIsParseText();
    }
    // Written straight to the field, so the hooks, measuring and editor notice of SetMultilineText
    // do not run here.
    if (Model())
        FText = Model()->GetDisplayName();
}

QString TBrimTextComponent::GetModelDisplayName() const
{
    return Model() ? Model()->GetDisplayName() : QString();
}

void TBrimTextComponent::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    // Line spacing can be edited only on components that publish MultilineText.
    EnablePropInInspector(QStringLiteral("LineSpacingMultiple"), HasPublishedProperty(QStringLiteral("MultilineText")));
}

void TBrimTextComponent::InitInteractiveCmdsSupported()
{
    TBrimComponent::InitInteractiveCmdsSupported();
    TInteractiveCommandList &cmds = InteractiveCmdsSupported();
    // Colour and text are handed over as they are now; RefreshInteractiveCmdValues passes on later
    // values.
    cmds.InitSetTextColorCmd(static_cast<quint32>(FTextColor));
    cmds.InitSetTextCmd(FText);
}

// A separate set of commands: the base class is not called, and the colour command takes
// GetColor() rather than the text colour.
void TBrimTextComponent::InitInputBoxCmdsSupported()
{
    TInteractiveCommandList &cmds = InteractiveCmdsSupported();
    cmds.InitVisibilityCmd();
    cmds.InitMoveCmd();
    cmds.InitScaleCmd();
    cmds.InitResizeCmd();
    cmds.InitSetColorCmd(GetColor());
    cmds.InitSetTextCmd(FText);
}

void TBrimTextComponent::RefreshInteractiveCmdValues(TInteractiveCommandList &ACmds)
{
    TBrimComponent::RefreshInteractiveCmdValues(ACmds);
    ACmds.UpdateDeclaredValue(InteractiveCmdNames::SetTextColor, static_cast<quint32>(FTextColor));
    ACmds.UpdateDeclaredValue(InteractiveCmdNames::SetText, FText);
}

// ---------------------------------------------------------------- text

void TBrimTextComponent::NotifyEditorPropertyChange(const QString &APropName)
{
    // Does nothing when there is no page layer or the layer has no editor.
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, {APropName}, false);
}

// A non-empty text is stored as it is. An empty one leads to the default text, through
// InitDefaultText the first time after InitializeCom and through ResetDefaultText later.
void TBrimTextComponent::SetMultilineText(const QString &AValue)
{
    if (!AValue.isEmpty())
        FText = AValue;
    else if (FCountOfSetText == 0)
        InitDefaultText();
    else
        ResetDefaultText();
    // The hook gets AValue, not FText, so it can still tell that an empty text was passed after a
    // default has been filled in.
    DoSetText(AValue);
    SetNeedMeasureSize(true);
    if (HasPublishedProperty(QStringLiteral("SelectedIndex")))
        NotifyEditorPropertyChange(QStringLiteral("SelectedIndex"));
    FCountOfSetText = 1;
}

void TBrimTextComponent::SetSelectedIndex(int AValue)
{
    // Limits the index only from above: with three items 5 becomes 2, while -1 stays -1. Without
    // items the result is -1 at most.
    FSelectedIndex = std::min(AValue, static_cast<int>(FTextItemsList.size()) - 1);
    DoSetSelectedIndex();
}

// Splits FText into items and brings the link and entry lists into step with them: missing ones
// are added and titles are overwritten by index. A link or entry thus stays with its position, not
// with the wording of its item.
void TBrimTextComponent::UpdateItemLinks(int ASplitMode, bool ADropSurplus)
{
    const int oldCount = static_cast<int>(FTextItemsList.size());
    SplitText(FTextItemsList, ASplitMode, FText);
    const int count = static_cast<int>(FTextItemsList.size());
    TBrimLinks *links = LinkList();
    TInteractiveEntries *entries = EntryList();
    for (int i = 0; i < count; ++i) {
        if (links) {
            // Ends only when AddLink has made the list long enough for index i; the same holds for
            // AddEntry below.
            while (links->Count() <= i)
                AddLink(QString());
            links->Items[i]->Title = FTextItemsList[i];
        }
        if (entries) {
            while (entries->Count() <= i)
                AddEntry();
            entries->Items[i]->Title = FTextItemsList[i];
        }
    }
    // Surplus links and entries go only if the caller wants it and there were items before. On a
    // first split, those already present beyond the new count stay.
    if (oldCount > 0 && ADropSurplus) {
        // Deletes from the end, so the remaining links keep their indexes: going from five items
        // to three removes index 4, then 3.
        if (links)
            while (links->Count() > count)
                links->Items.Delete(links->Count() - 1);
        if (entries)
            while (entries->Count() > count)
                entries->Items.Delete(entries->Count() - 1);
    }
    // The item list may have become shorter, so the selection is pulled back to the last item, or
    // to -1 when there is none.
    FSelectedIndex = std::min(FSelectedIndex, count - 1);

    TInteractiveRecord &last = InputState().LastInteractiveRec;
    if (entries && last.EntryIndex >= count && entries->Count() > 0) {
        const QString eventType = last.Event ? last.Event->EventType : QStringLiteral("atClick");
        last.Reset();
        last.Event = entries->Items[0]->Data.GetEvent(eventType);
    }
}

// Changes AText in place: empty parts are dropped and the rest is joined with CR LF. A part of
// blanks is not equal to the empty string, so removeAll leaves it in.
void TBrimTextComponent::JoinTextLines(QString &AText)
{
    QStringList lines;
    SplitText(lines, 0, AText);
    lines.removeAll(QString());
    AText = lines.join(QStringLiteral("\r\n"));
}

// Line breaks, ordinary white space and the ideographic space U+3000 count as blank. The work is
// done on a copy, so the caller's text is unchanged.
bool TBrimTextComponent::IsBlankText(const QString &AText)
{
    QString t = AText;
    t.remove(QStringLiteral("\r\n")).remove(QChar(0x3000));
    return t.trimmed().isEmpty();
}

// ---------------------------------------------------------------- setters

void TBrimTextComponent::SetTextHAlign(THoriAlign AValue)
{
    // An unchanged value returns before the hook and the measuring.
    if (FTextHAlign == AValue)
        return;
    FTextHAlign = AValue;
    // The picker exists only once it has been asked for; until then there is nothing to bring into
    // line.
    if (FTextHAlignEnum)
        FTextHAlignEnum->SetTextHAlign(AValue);
    DoSetTextHAlign();
    SetNeedMeasureSize(true);
}

void TBrimTextComponent::SetTextVAlign(TVertAlign AValue)
{
    if (FTextVAlign == AValue)
        return;
    FTextVAlign = AValue;
    if (FTextVAlignEnum)
        FTextVAlignEnum->SetTextVAlign(AValue);
    DoSetTextVAlign();
    SetNeedMeasureSize(true);
}

// Has no check for an equal value, so setting the same size again still runs the hook and
// measures.
void TBrimTextComponent::SetTextSize(int AValue)
{
    FTextSize = AValue;
    DoSetTextSize();
    SetNeedMeasureSize(true);
}

// Colour has no influence on the text's size, so a repaint is enough.
void TBrimTextComponent::SetTextColor(TAlphaColor AValue)
{
    FTextColor = AValue;
    DoSetTextColor();
    Repaint();
}

void TBrimTextComponent::SetSelectedColor(TAlphaColor AValue)
{
    if (FSelectedColor == AValue)
        return;
    FSelectedColor = AValue;
    DoSetSelectedColor();
    Repaint();
}

void TBrimTextComponent::SetTextWordWrap(bool AValue)
{
    FTextWordWrap = AValue;
    DoSetTextWordWrap();
}

void TBrimTextComponent::SetTextPadding(int AValue)
{
    FTextPadding = AValue;
    Repaint();
}

void TBrimTextComponent::SetLineSpacingMultiple(TRange *AValue)
{
    // Null and an equal value are both ignored. Otherwise the value is copied, and AValue itself
    // is not kept.
    if (!AValue || AValue->Value() == FLineSpacingMultiple.Value())
        return;
    FLineSpacingMultiple.CopyFrom(AValue);
    DoSetLineSpacing();
    SetNeedMeasureSize(true);
    Repaint();
}

// The rest of the work is done in FontFamilyChanged, which the font info's callback reaches.
void TBrimTextComponent::SetTextFontFamily(const QString &AValue)
{
    FFontInfo.SetFamily(AValue);
}

void TBrimTextComponent::SetTextFontStyles(TFontStyles AValue)
{
    if (FTextFontStylesEnum)
        FTextFontStylesEnum->SetFontStyles(AValue);
    FFontInfo.SetFontStyle(AValue);
}

TFontStylesEnum *TBrimTextComponent::GetStylesEnum()
{
    // The pickers (QObjects with their icons) are made when the property
    // panel first asks, not with every component.
    if (!FTextFontStylesEnum)
        FTextFontStylesEnum = std::make_unique<TFontStylesEnum>();
    // Brought up to date on each request, because the styles may have changed since the picker was
    // made.
    FTextFontStylesEnum->SetFontStyles(GetTextFontStyles());
    return FTextFontStylesEnum.get();
}

void TBrimTextComponent::SetStylesEnum(TFontStylesEnum *AValue)
{
    if (!AValue)
        return;
    // While the flag is set, FontStylesChanged does not send a StylesEnum notice, as the change is
    // coming from that very property. It is cleared on an exception too, or later notices would
    // stay suppressed.
    FIsPropFontStylesChange = true;
    try {
        SetTextFontStyles(AValue->FontStyles());
    } catch (...) {
        FIsPropFontStylesChange = false;
        throw;
    }
    FIsPropFontStylesChange = false;
}

TTextHAlignEnum *TBrimTextComponent::GetTextHAlignEnum()
{
    if (!FTextHAlignEnum)
        FTextHAlignEnum = std::make_unique<TTextHAlignEnum>();
    FTextHAlignEnum->SetTextHAlign(GetTextHAlign());
    return FTextHAlignEnum.get();
}

void TBrimTextComponent::SetTextHAlignEnum(TTextHAlignEnum *AValue)
{
    // Only the alignment is read from the picker passed in; the component's own picker object
    // stays in place. Null is ignored.
    if (AValue)
        SetTextHAlign(AValue->TextHAlign());
}

TTextVAlignEnum *TBrimTextComponent::GetTextVAlignEnum()
{
    if (!FTextVAlignEnum)
        FTextVAlignEnum = std::make_unique<TTextVAlignEnum>();
    FTextVAlignEnum->SetTextVAlign(GetTextVAlign());
    return FTextVAlignEnum.get();
}

void TBrimTextComponent::SetTextVAlignEnum(TTextVAlignEnum *AValue)
{
    if (AValue)
        SetTextVAlign(AValue->TextVAlign());
}

QString TBrimTextComponent::GetFontWeightStyle() const
{
    return FFontInfo.GetWeightStyle();
}

void TBrimTextComponent::SetFontWeightStyle(const QString &AValue)
{
    const QString before = FFontInfo.GetWeightStyle();
    FFontInfo.SetWeightStyle(AValue);
    // Compares the style read back rather than AValue, so a name that leaves the style as it was
    // sends nothing from here.
    if (FFontInfo.GetWeightStyle() != before)
        FontWeightChanged();
}

QStringList TBrimTextComponent::GetFontWeightStyleList() const
{
    const QStringList *list = FFontInfo.GetWeightStyleList();
    return list ? *list : QStringList();
}

QFont::Weight TBrimTextComponent::GetFontWeightValue() const
{
    const int w = FFontInfo.GetWeight();
    // Zero and negative weights mean Normal; others are held within 1 to 1000, the range QFont
    // accepts. A weight of 1200 thus becomes 1000.
    return static_cast<QFont::Weight>(w > 0 ? std::clamp(w, 1, 1000) : static_cast<int>(QFont::Normal));
}

void TBrimTextComponent::FontFamilyChanged()
{
    // Any family change reported ends the use of the default family. XMLToProperty therefore reads
    // its own flag after setting the family.
    FUseDefaultFamily = false;
    SetNeedMeasureSize(true);
    Repaint();
}

void TBrimTextComponent::FontStylesChanged()
{
    if (!FIsPropFontStylesChange && HasPublishedProperty(QStringLiteral("StylesEnum")))
        NotifyEditorPropertyChange(QStringLiteral("StylesEnum"));
    SetNeedMeasureSize(true);
    Repaint();
}

void TBrimTextComponent::FontWeightChanged()
{
    // No notice is sent while the component is still being created.
    if (!IsCreateRuning() && HasPublishedProperty(QStringLiteral("FontWeightStyle")))
        NotifyEditorPropertyChange(QStringLiteral("FontWeightStyle"));
}

// ---------------------------------------------------------------- measuring and painting

void TBrimTextComponent::SetNeedMeasureSize(bool AValue)
{
    // On a page worker layer the measuring is done at once and the flag goes down again. Elsewhere
    // the flag waits for DoBeforePaint, so several changes in a row cost one measurement.
    FIsNeedMeasureSize = AValue;
    if (AValue && IsPageWorkerLayer()) {
        MeasureSize();
        FIsNeedMeasureSize = false;
    }
}

// Takes a snapshot of font and colour. A later change of either shows in the canvas fields only
// after the next call.
void TBrimTextComponent::ApplyCanvasFont()
{
    FCanvasFont = TextFont();
    FCanvasFillColor = FTextColor;
}

QFont TBrimTextComponent::TextFont() const
{
    const QString family = FFontInfo.GetFamily();
    // An empty family falls back to the default one. The size is at least 1, because QFont does
    // not accept a pixel size of 0 or less.
    return SharedTextFont({family.isEmpty() ? FFontInfo.DefaultFontFamily() : family, GetFontWeightValue(),
                           std::max(1, FTextSize), static_cast<int>(GetTextFontStyles().toInt())});
}

void TBrimTextComponent::ApplyCanvasFontTo(QPainter *APainter)
{
    // Done before the painter is checked, so a call without a painter still refreshes the canvas
    // font.
    ApplyCanvasFont();
    if (!APainter)
        return;
    APainter->setFont(FCanvasFont);
    APainter->setPen(AlphaColorToQColor(FCanvasFillColor));
}

// Measures with the font from the last ApplyCanvasFont call, so that has to run first. A maximum
// width of 0 or less measures without wrapping.
QSizeF TBrimTextComponent::MeasureText(const QString &AText, qreal AMaxWidth) const
{
    TTextLayoutParams params;
    params.Text = AText;
    params.Font = FCanvasFont;
    params.WordWrap = AMaxWidth > 0;
    return TCanvas::TextSize(params, AMaxWidth);
}

void TBrimTextComponent::MeasureSize()
{
    // Nothing is measured while drawing is disabled; DoAfterResumeDrawing makes up for it.
    if (!IsDrawingEnabled())
        return;
    ApplyCanvasFont();
    // The sample has a letter with a descender next to capitals, so its height covers both. A
    // height of 20 with a multiple of 1.5 gives 30; a height of 15 gives 22.5, rounded to 22.
    if (HasPublishedProperty(QStringLiteral("LineSpacingMultiple")))
        FLineSpacingValue = static_cast<float>(
            RoundHalfEven(MeasureText(QStringLiteral("YLj")).height() * FLineSpacingMultiple.Value()));
    // Taken before DoBeforeMeasureSize, which may resize the component; the shift below is worked
    // out from the difference.
    const float oldW = Width();
    const float oldH = Height();
    DoBeforeMeasureSize();
    if (HasPublishedProperty(QStringLiteral("IsAutoSize")) && IsAutoSize() &&
        dynamic_cast<IAutoResetPositionCom *>(this)) {
        // Keeps the aligned edge or centre in place when the size changes. If the width goes from
        // 100 to 80, a right-aligned text moves 20 to the right and a centred one 10. Left and top
        // alignment need no shift.
        float dx = 0;
        float dy = 0;
        switch (GetTextHAlign()) {
        case HaCenter:
            dx = static_cast<float>(RoundHalfEven((oldW - Width()) / 2.0));
            break;
        case HaRight:
            dx = oldW - Width();
            break;
        default:
            break;
        }
        switch (GetTextVAlign()) {
        case VaMiddle:
            dy = static_cast<float>(RoundHalfEven((oldH - Height()) / 2.0));
            break;
        case VaBottom:
            dy = oldH - Height();
            break;
        default:
            break;
        }
        if (dx != 0 || dy != 0)
            SetPosition(QPointF(X() + dx, Y() + dy));
    }
    Repaint();
}

void TBrimTextComponent::DoAfterResumeDrawing()
{
    TBrimComponent::DoAfterResumeDrawing();
    MeasureSize();
}

void TBrimTextComponent::DoPreviewItemClick(int AIndex)
{
    TBrimComponent::DoPreviewItemClick(AIndex);
    SetSelectedIndex(AIndex);
}

void TBrimTextComponent::DoBeforePaint(TCanvas &Canvas)
{
    // Catches up on a measurement put off by SetNeedMeasureSize, so that the base class and the
    // painting after it work with the current size.
    if (FIsNeedMeasureSize) {
        MeasureSize();
        FIsNeedMeasureSize = false;
    }
    TBrimComponent::DoBeforePaint(Canvas);
}

void TBrimTextComponent::DoSetIsAutoSize(bool AValue)
{
    TBrimComponent::DoSetIsAutoSize(AValue);
    SetNeedMeasureSize(true);
}

void TBrimTextComponent::DrawFirstLinkFlag(TCanvas &Canvas)
{
    // The base class's link flag is left out when the text is parsed.
    if (!FIsParseText)
        TBrimComponent::DrawFirstLinkFlag(Canvas);
}

// ---------------------------------------------------------------- XML

void TBrimTextComponent::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    pugi::xml_node font = GetChildNode(AComNode, QStringLiteral("font"));
    // Uses the font node if there is one, so saving into the same node again does not add a
    // second.
    if (!font)
        font = AComNode.append_child("font");
    FFontInfo.PropertyToXML(font);
    // Written only when it differs from the value XMLToProperty assumes for a missing attribute,
    // which is true.
    if (!FUseDefaultFamily)
        WriteAttrStr(font, QStringLiteral("useDefaultFontFamily"), QStringLiteral("False"));

    // Encoded here and decoded by XMLToProperty; the two have to change together.
    WritePropString(QStringLiteral("text"), URLEncode(FText));
    WritePropInt(QStringLiteral("textColor"), static_cast<quint32>(FTextColor));
    WritePropInt(QStringLiteral("textSize"), FTextSize);
    WritePropFloat(QStringLiteral("lineSpacingMultiple"), FLineSpacingMultiple.Value());
    WritePropString(QStringLiteral("textAlign"), TEnumHelper<THoriAlign>::EnumToStr(GetTextHAlign()));
    WritePropString(QStringLiteral("textVAlign"), TEnumHelper<TVertAlign>::EnumToStr(GetTextVAlign()));
    WritePropBool(QStringLiteral("textWordWrap"), FTextWordWrap);
    const qint64 spacing = static_cast<qint64>(std::trunc(FLineSpacingValue));
    if (spacing == 0)
        WriteChildStr(AComNode, QStringLiteral("lineSpacing"), QString::number(spacing));
    WritePropString(QStringLiteral("textStyles"), FontStylesToStr(GetTextFontStyles()));
    WritePropBool(QStringLiteral("useDefaultTextSize"), FUseDefaultTextSize);
    WritePropInt(QStringLiteral("selectedIndex"), FSelectedIndex);
    WritePropInt(QStringLiteral("selectedColor"), static_cast<quint32>(FSelectedColor));
    WritePropInt(QStringLiteral("textPadding"), FTextPadding);
}

void TBrimTextComponent::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    // Points the reader at this component's node; the ReadProp calls below rely on it.
    XmlReader()->SetComXmlNode(AComNode);
    // The text comes early because the selected index is checked against its items further down. A
    // missing or empty text takes the default-text branch of the setter.
    SetMultilineText(URLDecode(ReadPropString(QStringLiteral("text"))));
    SetTextSize(static_cast<int>(ReadPropInt(QStringLiteral("textSize"))));

    pugi::xml_node font = GetChildNode(AComNode, QStringLiteral("font"));
    // A document without a font node gets an empty one, so the reads below have a node to work on.
    // This adds to the tree being loaded.
    if (!font)
        font = AComNode.append_child("font");
    FFontInfo.XMLToProperty(font);
    SetTextFontFamily(URLDecode(ReadAttrStr(font, QStringLiteral("family"))));
    SetFontWeightStyle(URLDecode(ReadAttrStr(font, QStringLiteral("weightStyle"))));

    SetTextFontStyles(ReadFontStyles(ReadPropString(QStringLiteral("textStyles"))));
    SetTextColor(ColorOfInt(ReadPropInt(QStringLiteral("textColor"))));
    SetTextHAlign(TEnumHelper<THoriAlign>::StrToEnum(ReadPropString(QStringLiteral("textAlign"))));
    SetTextVAlign(TEnumHelper<TVertAlign>::StrToEnum(ReadPropString(QStringLiteral("textVAlign"))));
    SetTextWordWrap(ReadPropBool(QStringLiteral("textWordWrap")));
    FLineSpacingMultiple.SetValue(ReadPropFloat(QStringLiteral("lineSpacingMultiple")));
    SetUseDefaultTextSize(ReadPropBool(QStringLiteral("useDefaultTextSize")));
    // Has to follow SetTextFontFamily: a family change clears this flag in FontFamilyChanged and
    // would overwrite the stored value.
    FUseDefaultFamily = ReadAttrBool(font, QStringLiteral("useDefaultFontFamily"), true);
    // Clamped to the items of the text just read: -1 without items.
    SetSelectedIndex(static_cast<int>(ReadPropInt(QStringLiteral("selectedIndex"))));
    FSelectedColor = ColorOfInt(ReadPropInt(QStringLiteral("selectedColor")));
    FTextPadding = static_cast<int>(ReadPropInt(QStringLiteral("textPadding")));
}
