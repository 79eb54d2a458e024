/*
 * Declares page components on two roots: those that carry text build on TBrimTextComponent, the
 * rest directly on TBrimComponent. They plug in by overriding protected hooks for set-up, default
 * text, measuring and drawing, and several also override PropertyToXML and XMLToProperty as a
 * pair. The form and the combo box keep row data that callers read through const accessors. The
 * icon button, the icon label and the alarm icon also mix in TBrimRetiredIconBase, which holds the
 * icon, its rotation and flips, and a cached picture that must be dropped when one of its inputs
 * changes.
 */
#pragma once
// Components of earlier versions that old pages still hold: title, subtitle,
// form, combo box, icon button, icon with label, alarm icon and avatar. The
// component panel no longer offers them; the factory still makes them.
#include "components/basic/UBrimComExtsIconButton.h"
#include "components/basic/UBrimComGraphics.h"
#include "components/core/UBrimComText.h"
#include "components/core/UWorkerTypes.h"

#include <QImage>

#include <memory>
#include <vector>

namespace UBrimComExtsAbandon {
// Q_ENUM_NS needs a namespace marked with Q_NAMESPACE, which supplies the meta-object the enums
// are registered in. The enums are unscoped and the namespace is opened below, so names such as
// ISCircle and FmNone are visible to whoever includes this header and must not clash there.
Q_NAMESPACE
enum TBrimIconButtonStyle : int { ISCircle, ISRectangle, ISRoundRectangle };
Q_ENUM_NS(TBrimIconButtonStyle)
enum TFormType : int { FmNone, FmInput, FmArea, FmCheck, FmCheckSelect, FmRadio, FmRadioSelect, FmCombo };
// The order of the enumerators sets their numbers, from FmNone = 0 to FmCombo = 7. A new form type
// put in the middle would renumber those after it, so add it at the end.
Q_ENUM_NS(TFormType)
} // namespace UBrimComExtsAbandon
using namespace UBrimComExtsAbandon;

void RegisterRetiredComponents();

// Pictures of the retired components drawn by our code at the catalogue's
// size: "gt", "Empty", "alarmIcon", "alarm", "Email", "webcam".
QImage RetiredPicture(const QString &AName);

// The text setters come from TBrimTextComponent. This class only publishes them as properties and
// overrides the hooks for set-up, measuring, auto-size and drawing. The subtitle inherits from it,
// so a change to a hook here can reach both.
class TBrimTitle : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoBeforeMeasureSize() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;
};

// Takes InitializeCom, InitFromModel and DoSetIsAutoSize from the title unchanged and replaces the
// default text, the text setter hook, measuring and drawing. Width and Height are added as
// properties on top of those of the title.
class TBrimSubtitle : public TBrimTitle
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimTitle::TBrimTitle;

protected:
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;
};

class TBrimFormComponent : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(TRange *GAP READ Gap WRITE SetGap)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    // A row that nothing has filled in is of type FmNone with empty texts and a width of 100.
    // ParseLine is static, so a row depends only on the line and on the "AAA" width passed in, not
    // on the component; the caller has to measure that width in the font it means to draw with.
    struct TFormRow
    {
        QString Label;
        QString Value;
        int Width = 100;
        TFormType Type = FmNone;
    };

    TBrimFormComponent(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                       int AZOrder);
    ~TBrimFormComponent() override;

    // The component keeps ownership through FGap; callers get a plain pointer that they must not
    // delete or keep beyond the component's life.
    TRange *Gap() const { return FGap.get(); }
    void SetGap(TRange *AValue);
    void SetBorderColor(TAlphaColor AValue) override;
    // The rows of the last measuring pass.
    const std::vector<TFormRow> &Rows() const { return FRows; }
    int LabelWidth() const { return FLabelWidth; }
    int RowHeight() const { return FRowHeight; }
    // One text line as a row; AAAWidth is the pixel width of "AAA".
    static TFormRow ParseLine(const QString &ALine, int AAAWidth);

    // What is written here has to be read back by XMLToProperty under the same names, so change
    // the two together.
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    void AdjustHeight();
    int PaintGap() const;

    // Rows() gives out a reference to this vector, not a copy. Refilling it invalidates iterators
    // and row pointers a caller still holds, so copy the rows if they must outlive the next
    // measuring pass.
    std::vector<TFormRow> FRows;
    int FLabelWidth = 0;
    // Before anything has been measured, a row counts as 24 high and the label column above as 0
    // wide.
    int FRowHeight = 24;
    // Has no initialiser here, so it has to be filled before Gap() is used as a valid pointer.
    std::unique_ptr<TRange> FGap;
};

// Opening and selecting are separate states: IsUnfolded says whether the list is open,
// SelectedIndex belongs to the text base. ShownLine gives the text for the closed box, while
// RowRects gives the places of the rows.
class TBrimComboBox : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TBrimComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool IsUnfolded READ IsUnfolded WRITE SetIsUnfolded)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimTextComponent::TBrimTextComponent;

    // The property is called IsUnfolded but is stored in FDropDown; true means the list is open.
    bool IsUnfolded() const { return FDropDown; }
    void SetIsUnfolded(bool AValue);
    float BaseHeight() const { return FBaseHeight; }
    // The text lines (without the header item).
    QStringList Lines() const;
    // The line the closed box shows, empty when none.
    QString ShownLine() const;
    const std::vector<QRectF> &RowRects() const { return FRowRects; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    // Writes the field directly, so DoSetText does not run for it. The default is one space, not
    // an empty string, so a test with isEmpty() does not catch a fresh combo box.
    void InitDefaultText() override { FText = QStringLiteral(" "); }
    void DoSetText(const QString &AValue) override;
    void DoSetSelectedIndex() override;
    void DoSetPropInitiaToInspector() override;
    void DoSetSizeLocked(bool AValue) override;
    void DoBeforeMeasureSize() override;
    void Resize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    void UpdateLinkEnabled();
    float PaintBaseHeight() const;

    bool FDropDown = false;
    // The starting height of the box, 24, until it is worked out again. It is kept apart from the
    // component's height, which can also have to hold the open list.
    float FBaseHeight = 24;
    // Given out by reference through RowRects(); the rectangles are valid only until the vector is
    // filled again.
    std::vector<QRectF> FRowRects;
};

// What the three retired icon components share: the icon, its rotation and
// flips, the cached tinted picture and the icon library gestures.
class TBrimRetiredIconBase
{
public:
    // The icon classes have several bases, so the virtual destructor is needed for deleting one
    // correctly through a pointer to this base.
    virtual ~TBrimRetiredIconBase() = default;
    // Lends the icon data without giving up ownership; do not delete the result.
    TIconAssetData *IconDataObj() const { return FIconData.get(); }
    TRotationAngle RotationAngleValue() const { return FIconRotation; }
    bool FlipH() const { return FIconFlipH; }
    bool FlipV() const { return FIconFlipV; }
    // The tinted, turned and mirrored icon (built on demand).
    const QImage &DrawingIcon();

protected:
    virtual QImage FallbackIcon() const = 0;
    // The colour for the cached picture. The icon button answers with its icon colour, the icon
    // label with its component colour and the alarm icon with a fixed grey, so which setter
    // outdates the cache differs by class.
    virtual TAlphaColor IconTint() const = 0;
    // A null image marks the cache as empty, and DrawingIcon() then builds it again on demand.
    // Call this after a change to the icon, tint, rotation or flips, or the old picture stays on
    // screen.
    void DropIconCache() { FDrawingBmp = QImage(); }
    // This base is not a component itself, so the component passes itself in as ACom to give
    // access to its XML helpers.
    void WriteIconXml(TBrimComponent *ACom, pugi::xml_node AComNode);
    // Reads icon, URL, rotation and flips; the caller applies them.
    bool ReadIconXml(TBrimComponent *ACom, pugi::xml_node AComNode, TIconAssetData &AIcon);

    // Created together with the object because IconDataText() calls through it without a null
    // test; code that replaces it must keep it non-null.
    std::unique_ptr<TIconAssetData> FIconData = std::make_unique<TIconAssetData>();
    QImage FDrawingBmp;
    TRotationAngle FIconRotation = TdZero;
    bool FIconFlipH = false;
    bool FIconFlipV = false;
};

// The properties are a macro because TBrimRetiredIconBase is not a QObject, and Q_PROPERTY needs a
// class with Q_OBJECT. It relies on the accessors of BRIM_RETIRED_ICON_API, so a class has to use
// both macros.
#define BRIM_RETIRED_ICON_PROPS                                                                                        \
    Q_PROPERTY(UBrimComGraphics::TRotationAngle RotationAngle READ IconRotationAngle WRITE SetIconRotationAngle)             \
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)                                      \
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)                                            \
    Q_PROPERTY(QString IconData READ IconDataText WRITE SetIconDataText)

// Declares the accessors behind BRIM_RETIRED_ICON_PROPS; the setters have no body here, so each
// class that uses the macro defines its own. Members marked override compile only where the other
// bases declare them as virtual. Place the macro in a public section, since it sets no access
// level itself.
#define BRIM_RETIRED_ICON_API                                                                                          \
    TRotationAngle IconRotationAngle() const { return FIconRotation; }                                                   \
    void SetIconRotationAngle(TRotationAngle AValue);                                                                    \
    bool FlipHorizontal() const { return FIconFlipH; }                                                          \
    void SetFlipHorizontal(bool AValue);                                                                             \
    bool FlipVertical() const { return FIconFlipV; }                                                              \
    void SetFlipVertical(bool AValue);                                                                               \
    QString IconDataText() const { return FIconData->ToValue().toString(); }                                        \
    void SetIconDataText(const QString &AValue);                                                                     \
    void SetIconData(TIconAssetData *AData) override;                                                                \
    void SetSvgData(TSvgAssetData *AData) override;                                                                  \
    bool DoExecuteReturnKey() override;                                                                              \
    void DoDoubleClickAfterSelected(float X, float Y) override;

// TBrimComponent must stay first among the bases, because moc expects the QObject base there. The
// border steps with the width: at 48 it is still 1 thick, from just above 48 it is 2.
class TBrimIconButton : public TBrimComponent, public IComIconAsset, public TBrimRetiredIconBase
{
    Q_OBJECT
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(UBrimComExtsAbandon::TBrimIconButtonStyle IconBorderMode READ IconBorderMode WRITE SetIconBorderMode)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    BRIM_RETIRED_ICON_PROPS

public:
    TBrimIconButton(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                    int AZOrder);
    ~TBrimIconButton() override;
    BRIM_RETIRED_ICON_API

    TRange *IconSize() const { return FIconSize.get(); }
    void SetIconSize(TRange *AValue);
    TBrimIconButtonStyle IconBorderMode() const { return FIconBorderMode; }
    void SetIconBorderMode(TBrimIconButtonStyle AValue);
    TAlphaColor IconColor() const { return FIconColor; }
    void SetIconColor(TAlphaColor AValue);
    // The border thickness painting uses at the current width.
    float BorderThickness() const { return Width() > 48 ? 2.0f : 1.0f; }
    QRectF IconRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;
    QImage FallbackIcon() const override;
    TAlphaColor IconTint() const override { return FIconColor; }

private:
    TBrimIconButtonStyle FIconBorderMode = ISCircle;
    std::unique_ptr<TRange> FIconSize;
    // Opaque dark grey. IconTint() returns this field, so the cached picture depends on it.
    TAlphaColor FIconColor = 0xFF444444;
};

class TBrimIconLabel : public TBrimTextComponent, public IComIconAsset, public TBrimRetiredIconBase
{
    Q_OBJECT
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(UBrimComExtsIconButton::TBrimIconLabelDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    BRIM_RETIRED_ICON_PROPS

public:
    TBrimIconLabel(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimIconLabel() override;
    BRIM_RETIRED_ICON_API

    TRange *IconSize() const { return FIconSize.get(); }
    void SetIconSize(TRange *AValue);
    TBrimIconLabelDirection TextDirection() const { return FDirection; }
    void SetTextDirection(TBrimIconLabelDirection AValue);
    // IconTint() returns GetColor(), so a new component colour also outdates the cached icon and
    // not just the text.
    void SetColor(TAlphaColor AValue) override;
    QRectF IconBox() const;
    QRectF TextArea() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetPropInitiaToInspector() override;
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;
    QImage FallbackIcon() const override;
    TAlphaColor IconTint() const override { return GetColor(); }

private:
    float PaintIconSize() const;

    TBrimIconLabelDirection FDirection = MiTextBottom;
    // Owned here and lent out by IconSize(); it has no initialiser, so it must be set before that
    // pointer is used.
    std::unique_ptr<TRange> FIconSize;
};

class TBrimAlarmIcon : public TBrimComponent, public IComIconAsset, public TBrimRetiredIconBase
{
    Q_OBJECT
    Q_PROPERTY(TRange *Size READ Size WRITE SetSize)
    BRIM_RETIRED_ICON_PROPS

public:
    TBrimAlarmIcon(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimAlarmIcon() override;
    BRIM_RETIRED_ICON_API

    TRange *Size() const { return FSize.get(); }
    // Declaring this overload hides the SetSize overloads of TBrimComponent. The using line below
    // brings them back; without it, a call with width and height would not compile on this class.
    void SetSize(TRange *AValue);
    using TBrimComponent::SetSize;
    QRectF BadgeBox() const;
    QRectF FrameBox() const;
    QRectF IconBox() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;
    QImage FallbackIcon() const override;
    // The tint is constant, so the cached picture changes only with the icon, its rotation and its
    // flips.
    TAlphaColor IconTint() const override { return 0xFF999999; }

private:
    std::unique_ptr<TRange> FSize;
    // The frame and message pictures are separate from FDrawingBmp, so DropIconCache() leaves them
    // alone. Both start as null images.
    QImage FFrameBmp;
    QImage FMsgBmp;
};

// Adds no properties and no XML overrides, so what is saved for it is what TBrimComponent saves;
// only set-up and drawing are its own.
class TBrimAvatar : public TBrimComponent
{
    Q_OBJECT
public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};
