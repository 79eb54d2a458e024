/*
 * Declares a push button, a single radio mark and a grid of choices whose items come from the
 * lines of a text. The classes own their TRange settings through unique_ptr, and the getters lend
 * out the raw pointer, so a caller must neither delete it nor keep it beyond the component's life.
 * In the grid, the measuring step goes through RequestLayout, while a derived class supplies what
 * an item line says and how one item is drawn. The layout flags of the shared base are protected
 * because derived classes switch them while they initialize and load.
 */
#pragma once
// The push button, the single radio button and the radio button group, and
// the choice-grid layout and painting the radio and check box groups share.
#include "components/basic/UBrimComExts.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UWorkerTypes.h"

#include <memory>

// Which side of a choice mark the text stands on (1: mark left of the text).
inline int ChoiceMarkSide(TBrimTextDirection ADirection)
{
    // The direction names the side of the text, so tdRight puts the mark on the left and gives 1;
    // every other direction gives 2.
    return ADirection == tdRight ? 1 : 2;
}

// A choice line's text after its marker, without leading blanks.
inline QString LeftTrimmedText(const QString &AText)
{
    // Only leading blanks go: "  a b " stops at i = 2 and gives "a b " with its last blank kept.
    // Text made of blanks alone ends with i equal to the size, and mid then gives an empty string.
    qsizetype i = 0;
    while (i < AText.size() && AText.at(i).isSpace())
        ++i;
    return AText.mid(i);
}

// The rounding settings live together in one TRadiusObject, and Radius() and RadiusIsPercent()
// both read through it, so that object has to exist before either is called.
class TBrimButton : public TBrimTextComponent, public IAutoResetPositionCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(UBrimTypes::TButtonStatus ButtonStatus READ ButtonStatus WRITE SetButtonStatus)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(bool IsAutoTextColor READ IsAutoTextColor WRITE SetIsAutoTextColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ GetTextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordWrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    TBrimButton(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);

    TButtonStatus ButtonStatus() const { return FButtonStatus; }
    void SetButtonStatus(TButtonStatus AValue);
    TRange *Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange *AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    // Lends the whole rounding object, for code that needs the radius and its percent flag
    // together; the button keeps ownership.
    TRadiusObject *RadiusObject() const { return FRadiusObject.get(); }
    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    bool IsAutoTextColor() const { return FIsAutoTextColor; }
    void SetIsAutoTextColor(bool AValue);
    // The colours the button paints with now.
    TAlphaColor PaintFillColor() const;
    TAlphaColor PaintTextColor() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    // Clears the field itself instead of calling SetText, so none of the text setter's follow-up
    // work runs here.
    void ResetDefaultText() override { FText.clear(); }
    void DoBeforeMeasureSize() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    // A change of wrapping asks for a repaint only; it does not request a new measurement.
    void DoSetTextWordWrap() override { Repaint(); }
    void DrawCom(TCanvas &Canvas) override;
    void Resize() override;

private:
    TButtonStatus FButtonStatus = BsNormal;
    std::unique_ptr<TRadiusObject> FRadiusObject;
    std::unique_ptr<TRange> FThickness;
    bool FIsAutoTextColor = false;
};

// A single radio mark with its text. Its state is one TBrimComStatus value that carries checked
// and disabled together, so code that changes one of them has to pick the combined value that
// preserves the other.
class TBrimRadioButton : public TBrimTextComponent, public IInnerInteractiveCom
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TBrimComStatus CheckBoxStatus READ CheckBoxStatus WRITE SetCheckBoxStatus)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(UBrimTypes::TBrimTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *Size READ IconSize WRITE SetIconSize)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;

    TBrimComStatus CheckBoxStatus() const { return FStatus; }
    void SetCheckBoxStatus(TBrimComStatus AValue);
    TBrimTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TBrimTextDirection AValue);
    // The inherited constructor leaves FIconSize null, so this returns null until initialization
    // has created the range.
    TRange *IconSize() const { return FIconSize.get(); }
    void SetIconSize(TRange *AValue);
    // A mark that is selected and disabled still counts as checked; compare FStatus itself where
    // the disabled part matters.
    bool IsChecked() const { return FStatus == MfSelected || FStatus == MfSelectedAndDisabled; }
    // Runs ahead of each measurement through DoBeforeMeasureSize, so the size that gets measured
    // already reflects the current text and icon size.
    void UpdateLayout();

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override { FText = GetModelDisplayName(); }
    void DoSetText(const QString &AValue) override;
    void DoBeforeMeasureSize() override { UpdateLayout(); }
    void DrawCom(TCanvas &Canvas) override;
    void DoPreviewClickCheck() override;

private:
    TBrimComStatus FStatus = MfSelected;
    TBrimTextDirection FTextDirection = tdRight;
    std::unique_ptr<TRange> FIconSize;
    float FDefaultSize = 13;
    float FTextIconGap = 5;
    bool FIsCanUpdateLayout = false;
};

// A list of choices, one per line of the text, laid into a grid of rows and
// columns. The radio and check box groups differ only in how an item line
// reads and how an item is drawn and checked.
class TBrimChoiceGroupBase : public TBrimMultiLinksTextComponent,
                             public IInvalidDragButtonOverTopRule,
                             public IInvalidDragButtonOverRightRule
{
    Q_OBJECT

public:
    TBrimChoiceGroupBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                         int AZOrder);
    ~TBrimChoiceGroupBase() override;

    TRange *IconSize() const { return FIconSize.get(); }
    void SetIconSize(TRange *AValue);
    TRange *ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange *AValue);
    TRange *ColumnCount() const { return FColumnCount.get(); }
    void SetColumnCount(TRange *AValue);
    TRange *RowGap() const { return FRowGap.get(); }
    void SetRowGap(TRange *AValue);
    TRange *ColumnGap() const { return FColumnGap.get(); }
    void SetColumnGap(TRange *AValue);
    TBrimTextDirection TextDirection() const { return FTextDirection; }
    // Virtual so that a group can decide what a new direction costs; TBrimCheckBoxGroup overrides
    // it to request a layout on each call.
    virtual void SetTextDirection(TBrimTextDirection AValue);
    float TextIconGap() const { return FTextIconGap; }

    // The grid objects belong to the group and are lent read-only; the pointer is null as long as
    // no grid has been created.
    const TGridData *GridData() const { return FGridData.get(); }
    const TGridData *GridBounds() const { return FGridBounds.get(); }
    const QList<QRectF> &ItemRects() const { return FItemRect; }
    // The text an item line shows.
    virtual QString DisplayText(const QString &ALine) const = 0;

    void RecalcLayout();
    // Called with true before each measurement, and by the check box group when the text direction
    // changes.
    void RequestLayout(bool ADo);

    // The rectangles as the page file stores them.
    static QString ItemRectsToJSON(const QList<QRectF> &ARects);
    // The counterpart of ItemRectsToJSON: the two must agree on the stored form, or rectangles
    // saved with a page cannot be read back.
    static QList<QRectF> ItemRectsFromJSON(const QString &AText);

    bool IsInvalidDragButtonOverTop() override;
    bool IsInvalidDragButtonOverRight() override;

protected:
    void InitFromModel() override;
    void DoBeforeMeasureSize() override { RequestLayout(true); }
    void DoBeforePaint(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;
    // A derived DoSetText calls this before it reads FTextItemsList, so whatever it derives from
    // the items matches the new text.
    void RebuildItems();
    // Values read from a page file, kept inside what the group can draw.
    void ReadLayoutValue(TRange *ARange, const QString &AName, float AFallback);
    // Called at the end of a group's PropertyToXML; ReadItemRects is its partner and runs after
    // the other layout values have been read.
    void WriteItemRects();
    void ReadItemRects();

    // AText is what to show, with the marker already removed. An implementation that needs the
    // marker's state looks up the raw line by AIndex in FTextItemsList.
    virtual void DrawItem(TCanvas &Canvas, int AIndex, const QRectF &ARect, const QString &AText) = 0;
    // A hook for the moment the group raises its item height: the default tells the editor to
    // refresh that property, and a derived class can hold the message back.
    virtual void DoItemHeightRaised() { NotifyEditorPropertyChange(QStringLiteral("ItemHeight")); }

    std::unique_ptr<TRange> FIconSize;
    std::unique_ptr<TRange> FItemHeight;
    std::unique_ptr<TRange> FColumnCount;
    std::unique_ptr<TRange> FRowGap;
    std::unique_ptr<TRange> FColumnGap;
    // Also the fallback when a stored icon size cannot be used, so a derived class has to settle
    // it before a page is read; the check box group makes it 15 on mobile platforms and 13
    // elsewhere.
    float FDefaultSize = 13;
    float FDefaultGap = 10;
    float FTextIconGap = 5;
    TBrimTextDirection FTextDirection = tdRight;
    std::unique_ptr<TGridData> FGridData;
    std::unique_ptr<TGridData> FGridBounds;
    QList<QRectF> FItemRect;
    // Off during construction and while a page is being read, so that no layout is made from
    // half-set values. Code that turns it off must turn it on again on the failure path too.
    bool FIsCanUpdateLayout = false;
    // Marks that the layout has to be made anew; the check box group sets it after initialization
    // and after reading a page.
    bool FIsResetLayout = false;
};

// The checked item is given by the single SelectedIndex and not by markers in the text, which is
// why that index is a property here and not in the check box group.
class TBrimRadioButtonGroup : public TBrimChoiceGroupBase
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(UBrimTypes::TBrimTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *Size READ IconSize WRITE SetIconSize)
    Q_PROPERTY(TRange *ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(TRange *ColumnGap READ ColumnGap WRITE SetColumnGap)
    Q_PROPERTY(TRange *RowGap READ RowGap WRITE SetRowGap)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimChoiceGroupBase::TBrimChoiceGroupBase;

    // "(o)", "( )", "()" and "-( )…-", "-(o)…-" are display markers only.
    QString DisplayText(const QString &ALine) const override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // Matched as a target, it accepts the common events, not its own.
    void QueryTargetEventsSupported(TEventRecoList &AList) override { QueryCommonEvents(AList); }

protected:
    void InitializeCom() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoInitEventsSupported(TEventRecoList &AList) override;
    void DrawItem(TCanvas &Canvas, int AIndex, const QRectF &ARect, const QString &AText) override;
};
