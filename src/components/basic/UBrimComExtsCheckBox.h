/*
 * Declares two check controls that differ in where the state lives. The single box holds one
 * status value that its own clicks change. The group has a list of ticks beside its text: setting
 * the text rebuilds the list from the markers, and a click arrives as a selected index that flips
 * one entry. Layout, item rectangles and grid settings of the group come from
 * TBrimChoiceGroupBase.
 */
#pragma once
// The single check box and the check box group; both toggle in the preview
// and raise the checked and unchecked events.
#include "components/basic/UBrimComExtsButton.h"

#include <QList>

// The status covers four cases, from checked or unchecked combined with enabled or disabled, and
// clicks move only between the two enabled ones.
class TBrimCheckBox : public TBrimTextComponent, public IInnerInteractiveCom
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TBrimComStatus CheckBoxStatus READ CheckBoxStatus WRITE SetCheckBoxStatus)
    Q_PROPERTY(UBrimTypes::TBrimTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *Size READ IconSize WRITE SetIconSize)
    Q_PROPERTY(TRange *GAP READ Gap WRITE SetGap)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    TBrimCheckBox(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);

    TBrimComStatus CheckBoxStatus() const { return FStatus; }
    void SetCheckBoxStatus(TBrimComStatus AValue);
    TBrimTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TBrimTextDirection AValue);
    // Lends the owned range. Changing it through this pointer requests no measurement or repaint,
    // so use SetIconSize where the display has to follow.
    TRange *IconSize() const { return FSize.get(); }
    void SetIconSize(TRange *AValue);
    TRange *Gap() const { return FGap.get(); }
    void SetGap(TRange *AValue);
    bool IsChecked() const { return FStatus == MfSelected || FStatus == MfSelectedAndDisabled; }
    // Overlaps with IsChecked(): both are true for MfSelectedAndDisabled.
    bool IsDisabled() const { return FStatus == MfDisabled || FStatus == MfSelectedAndDisabled; }
    // The rounded-up width from the last UpdateLayout; it is 0 before the first one and does not
    // follow a text change until the next measurement.
    float TextWidth() const { return FTextWidth; }
    void UpdateLayout();

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // Matched as a target, it accepts the common events, not its own.
    void QueryTargetEventsSupported(TEventRecoList &AList) override { QueryCommonEvents(AList); }

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoBeforeMeasureSize() override { UpdateLayout(); }
    void DrawCom(TCanvas &Canvas) override;
    void DoPreviewClickCheck() override;
    void DoInitEventsSupported(TEventRecoList &AList) override;

private:
    TBrimComStatus FStatus = MfSelected;
    TBrimTextDirection FTextDirection = tdRight;
    std::unique_ptr<TRange> FSize;
    std::unique_ptr<TRange> FGap;
    float FDefaultSize = 13;
    float FDefaultGap = 5;
    float FTextWidth = 0;
    // UpdateLayout does nothing while this is false, which covers construction and the reading of
    // a page.
    bool FIsCanUpdateLayout = false;
};

// Several items can be ticked at once, so there is no lasting selected index; each item has its
// own entry in FSelectedList.
class TBrimCheckBoxGroup : public TBrimChoiceGroupBase
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(TRange *RowGap READ RowGap WRITE SetRowGap)
    Q_PROPERTY(TRange *ColumnGap READ ColumnGap WRITE SetColumnGap)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TRange *Size READ IconSize WRITE SetIconSize)
    Q_PROPERTY(UBrimTypes::TBrimTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimChoiceGroupBase::TBrimChoiceGroupBase;

    // The marker of an item line: "[x]", "[ ]", "[]", and the disabled forms
    // "-[ ]…-", "-[x]…-"; the state of a line without marker is unchecked.
    static TBrimComStatus ParseItem(const QString &ALine, QString &AText);
    // Drops the marker and keeps the words, so "[x] Tea" shows as "Tea".
    QString DisplayText(const QString &ALine) const override;
    const QList<bool> &CheckedList() const { return FSelectedList; }
    // An index outside the list counts as unchecked, so drawing needs no range check of its own.
    bool IsItemChecked(int AIndex) const { return AIndex >= 0 && AIndex < FSelectedList.size() && FSelectedList[AIndex]; }
    void SetTextDirection(TBrimTextDirection AValue) override;
    // Reads FTextItemsList, so it has to run after RebuildItems, as DoSetText does.
    void RebuildCheckedList();

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // Matched as a target, it accepts the common events, not its own.
    void QueryTargetEventsSupported(TEventRecoList &AList) override { QueryCommonEvents(AList); }

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    // Treats the new index as a request to toggle that item and sets it back to -1.
    void DoSetSelectedIndex() override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DoInitEventsSupported(TEventRecoList &AList) override;
    void DrawItem(TCanvas &Canvas, int AIndex, const QRectF &ARect, const QString &AText) override;
    void DoItemHeightRaised() override;

private:
    // Parallel to FTextItemsList by index; holds the live ticks, including those of disabled items
    // marked "[x]".
    QList<bool> FSelectedList;
    // True until the first paint preparation is over; meanwhile DoItemHeightRaised keeps silent.
    bool FIsFirstDisplay = true;
};
