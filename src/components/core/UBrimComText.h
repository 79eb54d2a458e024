#pragma once
// The base of every component that shows text: the text and its items, the
// font, alignment, wrapping and line spacing, measuring on the page canvas,
// the in-place text input contract and the text part of the page XML; and
// the small painters and the text-markup conversion the text widgets share.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "talvik/UBasicFontInfo.h"

#include <QFont>
#include <QStringList>

class QPainter;

// Auto-sized components whose aligned edge stays in place when they resize.
class IAutoResetPositionCom
{
public:
    virtual ~IAutoResetPositionCom() = default;
};

// A picker the property panel shows as a row of icon buttons; the icons are
// application resources looked up by name.
class TBrimIconEnum : public QObject, public TIconEnum
{
    Q_OBJECT
public:
    TBrimIconEnum(const QStringList &AIconNames, QObject *AOwner);
    const QStringList &IconNames() const { return FIconNames; }

private:
    QStringList FIconNames;
};

class TFontStylesEnum : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(int FontStyles READ FontStylesInt WRITE SetFontStylesInt)
public:
    explicit TFontStylesEnum(QObject *AOwner = nullptr);
    TFontStyles FontStyles() const { return FFontStyles; }
    void SetFontStyles(TFontStyles AValue) { FFontStyles = AValue; }
    int FontStylesInt() const { return static_cast<int>(FFontStyles); }
    void SetFontStylesInt(int AValue) { FFontStyles = TFontStyles(AValue); }

private:
    TFontStyles FFontStyles;
};

class TTextHAlignEnum : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::THoriAlign TextHAlign READ TextHAlign WRITE SetTextHAlign)
public:
    explicit TTextHAlignEnum(QObject *AOwner = nullptr);
    THoriAlign TextHAlign() const { return FValue; }
    void SetTextHAlign(THoriAlign AValue) { FValue = AValue; }

private:
    THoriAlign FValue = HaLeft;
};

class TTextVAlignEnum : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TVertAlign TextVAlign READ TextVAlign WRITE SetTextVAlign)
public:
    explicit TTextVAlignEnum(QObject *AOwner = nullptr);
    TVertAlign TextVAlign() const { return FValue; }
    void SetTextVAlign(TVertAlign AValue) { FValue = AValue; }

private:
    TVertAlign FValue = VaTop;
};

// "[fsBold,fsUnderline]" in declaration order; "[]" for none.
QString FontStylesToStr(TFontStyles AStyles);
// Names are matched without regard to letter case; an unknown name raises
// EConvertError.
TFontStyles StrToFontStyles(const QString &AText);
// The same for page XML: a style name this program does not know (a page
// from a newer or foreign writer) is skipped, so the component still loads.
TFontStyles ReadFontStyles(const QString &AText);

class TBrimTextComponent : public TBrimComponent, public IComTextInputer
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QString TextFontFamily READ GetTextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum *StylesEnum READ GetStylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(QString FontWeightStyle READ GetFontWeightStyle WRITE SetFontWeightStyle)

public:
    TBrimTextComponent(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                       int AZOrder);
    ~TBrimTextComponent() override;

    // --- text
    const QString &Text() const { return FText; }
    const QString &MultiLineText() const { return FText; }
    void SetText(const QString &AValue) { SetMultilineText(AValue); }
    void SetMultilineText(const QString &AValue);
    const QStringList &Items() const { return FTextItemsList; }
    void SetItems(const QStringList &AValue) { FTextItemsList = AValue; }
    bool IsParseText() const { return FIsParseText; }
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int AValue);
    int CountOfSetText() const { return FCountOfSetText; }

    // --- font
    QString GetTextFontFamily() const { return FFontInfo.GetFamily(); }
    void SetTextFontFamily(const QString &AValue);
    TFontStyles GetTextFontStyles() const { return FFontInfo.GetFontStyle(); }
    void SetTextFontStyles(TFontStyles AValue);
    TFontStylesEnum *GetStylesEnum();
    void SetStylesEnum(TFontStylesEnum *AValue);
    virtual QString GetFontWeightStyle() const;
    virtual void SetFontWeightStyle(const QString &AValue);
    QStringList GetFontWeightStyleList() const;
    int FontWeight() const { return FFontInfo.GetWeight(); }
    // The font the text is drawn with (family, or the default family when
    // none is set; weight, styles, size in pixels).
    QFont TextFont() const;
    QFont::Weight GetFontWeightValue() const;
    const TBrimFontInfo *FontInfo() const { return &FFontInfo; }
    bool UseDefaultFamily() const { return FUseDefaultFamily; }
    void SetUseDefaultFamily(bool AValue) { FUseDefaultFamily = AValue; }
    bool UseDefaultTextSize() const { return FUseDefaultTextSize; }
    void SetUseDefaultTextSize(bool AValue) { FUseDefaultTextSize = AValue; }

    TAlphaColor TextColor() const { return FTextColor; }
    void SetTextColor(TAlphaColor AValue);
    int TextSize() const { return FTextSize; }
    void SetTextSize(int AValue);
    TAlphaColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TAlphaColor AValue);

    // --- layout
    virtual void SetTextHAlign(THoriAlign AValue);
    virtual void SetTextVAlign(TVertAlign AValue);
    virtual THoriAlign GetTextHAlign() const { return FTextHAlign; }
    virtual TVertAlign GetTextVAlign() const { return FTextVAlign; }
    TTextHAlignEnum *GetTextHAlignEnum();
    void SetTextHAlignEnum(TTextHAlignEnum *AValue);
    TTextVAlignEnum *GetTextVAlignEnum();
    void SetTextVAlignEnum(TTextVAlignEnum *AValue);
    virtual bool GetTextWordWrap() const { return FTextWordWrap; }
    void SetTextWordWrap(bool AValue);
    int TextPadding() const { return FTextPadding; }
    void SetTextPadding(int AValue);
    TRange *LineSpacingMultiple() const { return FLineSpacingMultiple.Get(); }
    void SetLineSpacingMultiple(TRange *AValue);
    float LineSpacingValue() const { return FLineSpacingValue; }
    const QRectF &InputRect() const { return FInputRect; }
    QPointF TextInputPos() { return GetTextInputPos(); }

    // --- preview input
    bool CanInputTextWhenPreview() const { return FCanInputTextWhenPreview; }
    void SetCanInputTextWhenPreview(bool AValue) { FCanInputTextWhenPreview = AValue; }
    bool IsInputingWhenPreview() const { return FIsInputingWhenPreview; }
    void SetIsInputingWhenPreview(bool AValue) { FIsInputingWhenPreview = AValue; }
    std::function<void(TBrimTextComponent *)> OnStartTextInput;

    // --- measuring
    void SetNeedMeasureSize(bool AValue);
    bool IsNeedMeasureSize() const { return FIsNeedMeasureSize; }
    void MeasureSize();
    // The font and fill colour the last ApplyCanvasFont set up.
    const QFont &CanvasFont() const { return FCanvasFont; }
    TAlphaColor CanvasFillColor() const { return FCanvasFillColor; }
    // Sets the painter's font and pen as well.
    void ApplyCanvasFontTo(QPainter *APainter);
    // Size of a text in the canvas font (unlimited width at AMaxWidth <= 0).
    QSizeF MeasureText(const QString &AText, qreal AMaxWidth = 0) const;

    // --- items
    void UpdateItemLinks(int ASplitMode, bool ADropSurplus);
    static void JoinTextLines(QString &AText);
    static bool IsBlankText(const QString &AText);
    QString GetModelDisplayName() const;

    // IComTextInputer
    bool IsMultiLineInput() override { return HasPublishedProperty(QStringLiteral("MultilineText")); }
    QPointF GetInputPos() override { return GetTextInputPos(); }
    QString GetInputText() override { return FText; }
    void SetInputText(const QString &AValue) override { SetMultilineText(AValue); }
    QString GetInputPropName() override
    {
        return IsMultiLineInput() ? QStringLiteral("MultilineText") : QStringLiteral("Text");
    }
    bool CanInputText() override { return false; }
    bool IsPointInInputArea(float AX, float AY) override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void DoSetPropInitiaToInspector() override;
    void InitInteractiveCmdsSupported() override;
    // The commands of a box the user types into: it neither turns nor takes
    // another text colour.
    void InitInputBoxCmdsSupported();
    void RefreshInteractiveCmdValues(TInteractiveCommandList &ACmds) override;
    void DoAfterResumeDrawing() override;
    void DoPreviewItemClick(int AIndex) override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    void DrawFirstLinkFlag(TCanvas &Canvas) override;

    virtual void DoSetTextWordWrap() {}
    virtual void DoBeforeMeasureSize() {}
    virtual void DoSetText(const QString &AValue) {}
    virtual void DoSetTextColor() {}
    virtual void DoSetTextSize() {}
    virtual void DoSetTextHAlign() {}
    virtual void DoSetTextVAlign() {}
    virtual void DoSetSelectedIndex() {}
    virtual void InitDefaultText() { FText = TypeID(); }
    virtual void ResetDefaultText() { InitDefaultText(); }
    virtual QPointF GetTextInputPos() { return QPointF(0, 0); }
    virtual void DoSetLineSpacing() {}
    virtual void DoSetSelectedColor() {}
    virtual void ApplyCanvasFont();

    void NotifyEditorPropertyChange(const QString &APropName);

    QString FText;
    QStringList FTextItemsList;
    QRectF FInputRect;
    int FSelectedIndex = 0;
    bool FIsParseText = false;

private:
    void FontFamilyChanged();
    void FontStylesChanged();
    void FontWeightChanged();

    std::unique_ptr<TFontStylesEnum> FTextFontStylesEnum;
    std::unique_ptr<TTextHAlignEnum> FTextHAlignEnum;
    std::unique_ptr<TTextVAlignEnum> FTextVAlignEnum;
    TBrimLazyRange FLineSpacingMultiple{0.1f, 1, 10, 1};
    TBrimFontInfo FFontInfo;
    QFont FCanvasFont;
    // Four-byte values and flags last, packed.
    float FLineSpacingValue = 0;
    int FCountOfSetText = 0;
    TAlphaColor FTextColor = 0xFF000000;
    int FTextPadding = 0;
    THoriAlign FTextHAlign = HaLeft;
    TVertAlign FTextVAlign = VaTop;
    TAlphaColor FSelectedColor = 0xFF41C7DB;
    int FTextSize = 12;
    TAlphaColor FCanvasFillColor = 0xFF000000;
    bool FIsNeedMeasureSize = true;
    bool FTextWordWrap = true;
    bool FIsPropFontStylesChange = false;
    bool FUseDefaultTextSize = true;
    bool FUseDefaultFamily = true;
    bool FCanInputTextWhenPreview = false;
    bool FIsInputingWhenPreview = false;
};

// A text component with one link area per text item.
class TBrimMultiLinksTextComponent : public TBrimTextComponent, public IInnerInteractiveCom
{
    Q_OBJECT
public:
    using TBrimTextComponent::TBrimTextComponent;
};

// ---------------------------------------------------------------- shared painters

// Same red, green and blue with alpha 0x66.
TAlphaColor MakeDisabledColor(TAlphaColor AColor);
void DrawRadioMark(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, bool AChecked, float AOpacity);
void DrawCheckMark(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, bool AChecked, float AOpacity);
// One item of a text list: mark (ASide 1 = left, else right) and caption.
void DrawRadioItem(TCanvas &ACanvas, TBrimTextComponent *ACom, const QRectF &AItemRect, const TRange *AMarkSize,
                   bool AChecked, TAlphaColor ACaptionColor, THoriAlign AAlign, int ASide, const QString &ACaption,
                   TAlphaColor AMarkColor, TBrimComStatus AStatus, float AGap);
void DrawCheckItem(TCanvas &ACanvas, TBrimTextComponent *ACom, const QRectF &AItemRect, const TRange *AMarkSize,
                   bool AChecked, TAlphaColor ACaptionColor, THoriAlign AAlign, int ASide, const QString &ACaption,
                   TAlphaColor AMarkColor, TBrimComStatus AStatus, float AGap);
// A pictured scroll bar with the thumb at APercent (0 to 100).
void DrawHScrollBar(TCanvas &ACanvas, const QRectF &ARect, float APercent, float AOpacity);
void DrawVScrollBar(TCanvas &ACanvas, const QRectF &ARect, float APercent, float AOpacity);
// The thumb rectangle the scroll-bar painters draw (exposed for the widgets'
// hit tests).
QRectF HScrollBarThumbRect(const QRectF &ARect, float APercent);
QRectF VScrollBarThumbRect(const QRectF &ARect, float APercent);
// The plain text of the text area's markup.
QString StripTextMarkup(const QString &AText);
