/*
 * Four components share one text base class and differ in how they lay out, edit and paint the
 * text it holds in FText. The base reaches them through virtual hooks: InitializeCom,
 * InitFromModel and InitDefaultText supply start values, DoBeforeMeasureSize or DoBeforePaint
 * prepares the layout, and DrawCom paints. The label and the text area also accept values through
 * the auto-fit interfaces, which end in the same SetMultilineText call. The two input kinds each
 * own a TRadiusObject behind their Radius properties.
 */
#pragma once
// The text components a user places on a page: the one-line label, the text
// input, the multi-line text area and the text input with a caption.
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UWorkerTypes.h"

#include <memory>

class TBrimLabel : public TBrimTextComponent, public IAutoFitTextCom, public IAutoFitCom, public IAutoResetPositionCom
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;
    float ActualWidth() const { return FActualWidth; }

    // IAutoFitCom / IAutoFitTextCom
    void SetFitValue(const QVariant &AValue) override { SetMultilineText(AValue.toString()); }
    // ftText asks for text, and SetFitValue turns whatever arrives into a string; a QVariant that
    // cannot be converted becomes an empty string, so the label then gets an empty text.
    TAutoFitType GetFitType() override { return ftText; }
    // This string has to equal the Q_PROPERTY name declared above, because Qt finds properties by
    // name at run time and a mismatch would not show up when compiling.
    QString GetFitPropName() override { return QStringLiteral("Text"); }
    bool GetNeedMultiText() override { return false; }

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    // A new label shows its model's display name. FText is written directly rather than through
    // SetText, so nothing that the setter triggers runs while the start text is put in.
    void InitDefaultText() override { FText = GetModelDisplayName(); }
    void DoBeforeMeasureSize() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    float FActualWidth = 0;
};

class TBrimTextInput : public TBrimTextComponent, public IComEdit
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool CanInput READ CanInput WRITE SetCanInput)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString PlaceHolder READ PlaceHolder WRITE SetPlaceHolder)
    Q_PROPERTY(UBrimTypes::TEditInputModel InputModel READ InputModel WRITE SetInputModel)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)

public:
    TBrimTextInput(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);

    bool CanInput() const { return FCanInput; }
    void SetCanInput(bool AValue);
    const QString &PlaceHolder() const { return FPlaceHolder; }
    void SetPlaceHolder(const QString &AValue);
    TEditInputModel InputModel() const { return FInputModel; }
    void SetInputModel(TEditInputModel AValue);
    // Dereferences FRadiusObject without a check, as RadiusIsPercent does, so the object has to
    // exist before the property system reads either one.
    TRange *Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange *AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    // The component keeps ownership: the returned pointer must not be deleted and is valid only as
    // long as the component lives.
    TRadiusObject *RadiusObject() const { return FRadiusObject.get(); }
    float DefaultHeight() const { return FDefaultHeight; }
    // Replaces a text that is not a number by "123" in a number input.
    void CheckNumberText();

    // IComEdit
    QString GetPlaceHolder() override { return FPlaceHolder; }
    TEditInputModel GetInputModel() override { return FInputModel; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    // An input starts empty, unlike the label, which starts with its model's display name.
    // Clearing FText directly also means that DoSetText is not run for it.
    void InitDefaultText() override { FText.clear(); }
    void DoSetText(const QString &AValue) override;
    void DoBeforeMeasureSize() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;
    void Resize() override;
    void InitInteractiveCmdsSupported() override;

private:
    std::unique_ptr<TRadiusObject> FRadiusObject;
    float FDefaultWidth = 0;
    float FDefaultHeight = 0;
    bool FCanInput = true;
    QString FPlaceHolder;
    TEditInputModel FInputModel = emText;
};

// What the text area shows its text with: the display text, wrapped and
// aligned inside the area less its margins.
struct TTextAreaTextControl
{
    QString Text;
    QMarginsF Margins;
    bool Visible = true;
    bool WordWrap = true;
    TTextAlign HorzAlign = TTextAlign::Leading;
    TTextAlign VertAlign = TTextAlign::Leading;
    qreal LineSpacing = 0;
    QFont Font;
    // Alpha sits in the top byte, so 0xFF000000 is opaque black; with a top byte of 00 the text
    // would be fully transparent.
    TAlphaColor Color = 0xFF000000;
};

// Unlike the label, the area has both Width and Height as properties, and its text is published as
// MultilineText instead of Text. The state used for showing that text lives in FTextCtl, apart
// from the base class fields, so a change to a base setting has to be carried over to it before it
// can be seen.
class TBrimTextArea : public TBrimTextComponent, public IAutoFitTextCom, public IAutoFitCom, public ITextAutoFill
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ GetTextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordWrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimTextComponent::TBrimTextComponent;

    // Null until the first paint preparation.
    const TTextAreaTextControl *TextControl() const { return FTextCtl.get(); }
    void UpdateTextMargins();
    // The text size and line spacing hooks both forward here, and either can run before the first
    // paint preparation, when FTextCtl is still null.
    void ApplyTextSettings();

    // IAutoFitCom / IAutoFitTextCom / ITextAutoFill
    void SetFitValue(const QVariant &AValue) override { SetMultilineText(AValue.toString()); }
    TAutoFitType GetFitType() override { return ftText; }
    QString GetFitPropName() override { return QStringLiteral("MultilineText"); }
    bool GetNeedMultiText() override { return true; }
    // Takes no value, in contrast to SetFitValue: the component itself has to come up with the
    // text.
    void AutoFill() override;
    // A null QString counts as empty, so this leaves the area without text; it does not bring back
    // what stood there before the fill.
    void ClearFill() override { SetMultilineText(QString()); }

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DoSetTextSize() override { ApplyTextSettings(); }
    void DoSetTextWordWrap() override;
    void DoSetLineSpacing() override { ApplyTextSettings(); }
    void DoSetIsShowInParent(bool AValue) override;
    void Resize() override;

private:
    std::unique_ptr<TTextAreaTextControl> FTextCtl;
    float FStrokeThickness = 1;
};

// Caption and input in one component, entered as a single MultilineText. LabelText and InputText
// have getters but no setters, so a change to either from outside goes through the whole text.
class TBrimLabelTextInput : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float X READ GetX WRITE SetX)
    Q_PROPERTY(float Y READ GetY WRITE SetY)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(UBrimTypes::TBrimComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(UBrimTypes::TBrimTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ GetTextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)

public:
    TBrimLabelTextInput(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                        int AZOrder);

    TBrimTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TBrimTextDirection AValue);
    TRange *Radius() const { return FRadiusObj->Radius(); }
    void SetRadius(TRange *AValue);
    bool RadiusIsPercent() const { return FRadiusObj->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    TRadiusObject *RadiusObject() const { return FRadiusObj.get(); }
    const QString &LabelText() const { return FLabelText; }
    const QString &InputText() const { return FInputText; }
    float LabWidth() const { return FLabWidth; }

    void GetContentRect(QRectF &ARect) const override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    // Empties only FText. FLabelText and FInputText keep their contents until they are written
    // again, so do not take them as a mirror of FText at every moment.
    void ResetDefaultText() override { FText.clear(); }
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;
    void Resize() override;

private:
    void SplitText();

    QString FLabelText;
    QString FInputText;
    TBrimTextDirection FTextDirection = tdLeft;
    float FLabWidth = 0;
    bool FPainted = false;
    std::unique_ptr<TRadiusObject> FRadiusObj;
};
