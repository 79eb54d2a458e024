/*
 * Declares phone-style page components built on TBrimComponent or on the text component bases. Qt
 * properties name the settings that can be read and set through the meta-object; their accessors
 * work on fields that start from in-class defaults, and PropertyToXML and XMLToProperty carry
 * settings to and from pugixml nodes. InitializeCom, joined by InitFromModel and InitDefaultText
 * in the text-bearing classes, sets a component up, and DoBeforePaint and DrawCom serve the
 * painting. Settings held as TRange, TRadiusObject or icon-enum objects are owned through
 * unique_ptr and lent out as raw pointers. Geometry is offered as const queries, so it can be
 * asked for without painting.
 */
#pragma once
// The mobile widgets: switches, status and navigation bars, the slider, the
// text field, the spinner, the letter index and the on-screen keyboard.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimComText.h"
#include "components/core/UWorkerTypes.h"
#include "libs/vxlib/USysUtils.h"
#include "resources/UBrimTypes.h"

#include <QImage>

#include <memory>

// ====================================================================== switches

class TBrimAbstractSwitch : public TBrimComponent, public IInnerInteractiveCom
{
    Q_OBJECT

public:
    using TBrimComponent::TBrimComponent;

    bool IsOpen() const { return FOn; }
    // The setters live here once, while the Q_PROPERTY lines that name them stand in both
    // subclasses. A changed name or parameter type here must still fit the two property lists.
    void SetIsOpen(bool AValue);
    TAlphaColor OnColor() const { return FOnColor; }
    void SetOnColor(TAlphaColor AValue);
    TAlphaColor OffColor() const { return FOffColor; }
    void SetOffColor(TAlphaColor AValue);

    // Saving and loading form a pair: a field added to one side must be added to the other under
    // the same name, or it falls back to its default on loading. An override replaces the base
    // version, so inherited settings reach the node only if the chain of base calls is kept. The
    // node is passed by value because a pugixml node is a light handle; writes through it still
    // change the document.
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // Matched as a target, it accepts the common events, not its own.
    void QueryTargetEventsSupported(TEventRecoList &AList) override { QueryCommonEvents(AList); }

protected:
    // Virtual set-up step. A call made from a base constructor would stop at the base's version,
    // so this override takes effect only when called once the object's own class is constructed.
    // The in-class defaults below are already in place by then and may be overwritten here.
    void InitializeCom() override;
    void DoPreviewClickSwitch() override;
    // Events added here are the switch's own. They are not offered when the switch is matched as a
    // target, because QueryTargetEventsSupported answers from QueryCommonEvents alone.
    void DoInitEventsSupported(TEventRecoList &AList) override;

    // The constructors are inherited, so this initialiser is what gives a new switch its state: it
    // starts on.
    bool FOn = true;
    // The top byte is the alpha, so 0xFF41C7DB is fully opaque with red 0x41, green 0xC7 and blue
    // 0xDB. The same colour written as 0x0041C7DB would be fully transparent, so keep the leading
    // FF when changing a default.
    TAlphaColor FOnColor = 0xFF41C7DB;
    TAlphaColor FOffColor = 0xFFC0C0C0;
};

// Adds a Color entry to the property list, which TBrimIosSwitch does not, and otherwise publishes
// the same settings. Property names are looked up as strings at run time, so renaming one compiles
// cleanly yet breaks callers that use the old name.
class TBrimAndroidSwitch : public TBrimAbstractSwitch
{
    Q_OBJECT
    Q_PROPERTY(bool IsOpen READ IsOpen WRITE SetIsOpen)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 OnColor READ OnColor WRITE SetOnColor)
    Q_PROPERTY(quint32 OffColor READ OffColor WRITE SetOffColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)

public:
    using TBrimAbstractSwitch::TBrimAbstractSwitch;
    // The coloured half for the current state.
    QRectF StateRect() const;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};

// Shares state, colours and saving with the Android switch through the common base; what differs
// is the set-up, the drawing and the geometry, a knob rectangle here instead of a coloured half.
class TBrimIosSwitch : public TBrimAbstractSwitch
{
    Q_OBJECT
    Q_PROPERTY(bool IsOpen READ IsOpen WRITE SetIsOpen)
    Q_PROPERTY(quint32 OnColor READ OnColor WRITE SetOnColor)
    Q_PROPERTY(quint32 OffColor READ OffColor WRITE SetOffColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)

public:
    using TBrimAbstractSwitch::TBrimAbstractSwitch;
    // The white knob for the current state and size.
    QRectF KnobRect() const;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};

// ====================================================================== bars

// A bar picture recoloured to suit its background: status bars and the
// navigation bar.
class TBrimMobileImageBar : public TBrimComponent
{
    Q_OBJECT

public:
    using TBrimComponent::TBrimComponent;

    // Returns the stored setting, which need not be the colour on screen: in automatic mode the
    // glyphs ignore it. Drawing code should ask GlyphColor() instead.
    TAlphaColor ForegroundColor() const { return FForegColor; }
    void SetForegroundColor(TAlphaColor AValue);
    bool IsAutoTextColor() const { return FAutoForegColor; }
    void SetIsAutoTextColor(bool AValue);
    // In automatic mode the glyph colour follows the background, so a new background can make the
    // recoloured picture out of date as well as the fill. A plain store of the colour would not
    // cover that.
    void SetColor(TAlphaColor AValue) override;
    // The picture as painted (null until the next paint after a change).
    const QImage &DrawingBitmap() const { return FDrawingBmp; }
    const QImage &SourceBitmap() const { return FBgBmp; }
    // The colour glyphs and clock take: black or white by the background
    // when automatic, else the foreground colour.
    TAlphaColor GlyphColor() const;
    // Where the picture goes: full width, at most its own height, centred.
    QRectF ImageRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DoSetPropInitiaToInspector() override;
    // The source picture of the type; a drawn one when the catalogue has none.
    virtual QImage LoadSource() = 0;
    // The status bars keep this answer, and TBrimNavigationBar turns it off. Being virtual, it
    // lets the shared painting code stay in this class while the bars differ.
    virtual bool TruncatesImageTop() const { return true; }
    void PlaceOnPage(float AHeight);

    // Kept apart from FDrawingBmp so that recolouring can start from the source again. Tinting a
    // picture that is already tinted would lose the original pixels.
    QImage FBgBmp;
    // Null after a change until a paint has run, so code that reads it through DrawingBitmap()
    // between the two must allow for isNull().
    QImage FDrawingBmp;
    // Has no effect on the glyphs while FAutoForegColor is true, which is the starting state.
    // Setting this colour alone therefore changes nothing visible in them until automatic mode is
    // switched off.
    TAlphaColor FForegColor = 0xFFFFFFFF;
    bool FAutoForegColor = true;
};

// Supplies LoadSource, which the base leaves pure virtual; without it the class could not be
// instantiated. Its property list offers Width but no Height.
class TBrimIosStatusBar : public TBrimMobileImageBar
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool IsAutoTextColor READ IsAutoTextColor WRITE SetIsAutoTextColor)
    Q_PROPERTY(quint32 ForegroundColor READ ForegroundColor WRITE SetForegroundColor)

public:
    using TBrimMobileImageBar::TBrimMobileImageBar;
    float ClockTextSize() const;
    void GetKeyAreaRect(QRectF &ARect) const override;

protected:
    void InitializeCom() override;
    QImage LoadSource() override;
    void DrawCom(TCanvas &Canvas) override;
};

// Publishes the same four settings as the iOS bar and differs in its picture, key area and
// drawing. The clock size query has no counterpart here.
class TBrimAndroidStatusBar : public TBrimMobileImageBar
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool IsAutoTextColor READ IsAutoTextColor WRITE SetIsAutoTextColor)
    Q_PROPERTY(quint32 ForegroundColor READ ForegroundColor WRITE SetForegroundColor)

public:
    using TBrimMobileImageBar::TBrimMobileImageBar;
    void GetKeyAreaRect(QRectF &ARect) const override;

protected:
    void InitializeCom() override;
    QImage LoadSource() override;
    void DrawCom(TCanvas &Canvas) override;
};

// Lists Height as well as Width, unlike the status bars. CalRatioHeightBySpecifiedWidth gives the
// height that fits a width: a picture 400 wide and 50 high asked for width 200 gives 25. It is
// invokable, so it can also be called by name through the meta-object, and a rename would break
// such callers only at run time.
class TBrimNavigationBar : public TBrimMobileImageBar
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool IsAutoTextColor READ IsAutoTextColor WRITE SetIsAutoTextColor)
    Q_PROPERTY(quint32 ForegroundColor READ ForegroundColor WRITE SetForegroundColor)

public:
    using TBrimMobileImageBar::TBrimMobileImageBar;
    // The picture's height at AWidth, keeping its proportions.
    Q_INVOKABLE float CalRatioHeightBySpecifiedWidth(float AWidth) const;

protected:
    void InitializeCom() override;
    QImage LoadSource() override;
    bool TruncatesImageTop() const override { return false; }
    void DrawCom(TCanvas &Canvas) override;
};

// ====================================================================== slider

class TBrimSlider : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)

public:
    // Written out rather than inherited because FProgress starts as a null unique_ptr. Progress()
    // returns that pointer unchecked, so the object has to exist before the property is read.
    TBrimSlider(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    // The body runs while FProgress is still alive; the member is freed afterwards. Form hooks
    // lead back into this object's handlers, so none may be left in place once it is gone.
    ~TBrimSlider() override;

    // Lent, not given away: the slider stays the owner, so callers must not delete the object or
    // keep the pointer beyond the slider's life. The stored value can lie outside 0..100; a stored
    // 130 is drawn as 100 and a stored -5 as 0, which is why drawing uses DrawnProgress().
    TRange *Progress() const { return FProgress.get(); }
    void SetProgress(TRange *AValue);
    // The progress drawn: the stored one held to 0..100.
    float DrawnProgress() const;
    float KnobCentre() const;
    bool IsDragging() const { return FMouseState; }
    bool IsHooked() const { return FHooked; }

    // The drag in component coordinates (the form hooks convert to them).
    void SliderMouseDown(float X, float Y);
    // Part of a drag only between SliderMouseDown and SliderMouseUp, the state IsDragging()
    // reports. X and Y must already be local to the component; form positions go through
    // FormToLocal first.
    void SliderMouseMove(float X, float Y);
    void SliderMouseUp();

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetIsPreview(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Pairs with UnhookForm, and FHooked, read through IsHooked(), records which of the two states
    // holds. Keep the flag and the real hooks in step: hooking twice would deliver a mouse event
    // twice, and a missed unhook would leave the form calling a dead object.
    void HookForm();
    void UnhookForm();
    void FormMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void FormMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, float X, float Y);
    void FormMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    // Gives the converted point in ALocal and success as the return value. Check the result before
    // using ALocal, since a false return promises nothing about the point.
    bool FormToLocal(QObject *Sender, float X, float Y, QPointF &ALocal) const;
    // Takes a plain number, where the public SetProgress takes a TRange object, so a drag can
    // change the value without building a range.
    void SetProgressValue(float AValue);

    std::unique_ptr<TRange> FProgress;
    // Separate from FHooked: the hooks can be in place with no drag going on, so neither flag may
    // stand in for the other.
    bool FMouseState = false;
    bool FHooked = false;
};

// ====================================================================== text field and spinner

class TBrimTextField : public TBrimTextComponent, public IComEdit
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TBrimComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(float X READ GetX WRITE SetX)
    Q_PROPERTY(float Y READ GetY WRITE SetY)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(bool ShowIcon READ ShowIcon WRITE SetShowIcon)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool CanInput READ CanInput WRITE SetCanInput)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString PlaceHolder READ PlaceHolder WRITE SetPlaceHolder)
    Q_PROPERTY(UBrimTypes::TEditInputModel InputModel READ InputModel WRITE SetInputModel)

public:
    using TBrimTextComponent::TBrimTextComponent;

    bool ShowIcon() const { return FShowIcon; }
    void SetShowIcon(bool AValue);
    bool CanInput() const { return FCanInput; }
    void SetCanInput(bool AValue);
    // Returns a reference into the field, which shows later changes. GetPlaceHolder, the IComEdit
    // form, returns a QString by value that stays as it was.
    const QString &PlaceHolder() const { return FPlaceHolder; }
    void SetPlaceHolder(const QString &AValue);
    TEditInputModel InputModel() const { return FInputModel; }
    void SetInputModel(TEditInputModel AValue);
    // Overrides the base setter, and the Status property writes through it, so property writes and
    // C++ calls take the same path. The property line spells the type as
    // UBrimTypes::TBrimComStatus2 because moc records the type name as written.
    void SetStatus(TBrimComStatus2 AValue) override;
    const QImage &SendIcon() const { return FSendIconTmp; }
    // Whether a number-mode field takes AText.
    static bool IsNumberText(const QString &AText);
    void GetKeyAreaRect(QRectF &ARect) const override;

    // IComEdit
    QString GetPlaceHolder() override { return FPlaceHolder; }
    // IComEdit serves callers that know just the interface. It stands second in the base list
    // because moc requires the QObject-derived base to come first.
    TEditInputModel GetInputModel() override { return FInputModel; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    // Clears the inherited field directly and so bypasses DoSetText. That suits an empty text,
    // which the number rule accepts in either input model.
    void ResetDefaultText() override { FText.clear(); }
    void DoSetText(const QString &AValue) override;
    void InitInteractiveCmdsSupported() override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Two images are held, and SendIcon() hands out FSendIconTmp, not this one. Code that changes
    // the icon must be clear about which of the two it means.
    QImage FSendIcon;
    QImage FSendIconTmp;
    bool FShowIcon = true;
    bool FCanInput = true;
    QString FPlaceHolder;
    // Starts in text mode, where free text is allowed. Once a number model is set, a text such as
    // "abc" has to become "123", while an empty text stays empty, so both a new text and a new
    // model can call for the check.
    TEditInputModel FInputModel = emText;
    // A number field holds a number: any other non-empty text becomes "123".
    void CheckNumberText();
};

// Lists Height, which the text field does not, and leaves out the icon, placeholder and input
// settings. It has no XML overrides of its own, so a new field here would need them to be saved.
class TBrimSpinner : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TBrimComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(float X READ GetX WRITE SetX)
    Q_PROPERTY(float Y READ GetY WRITE SetY)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;
    // The corner triangle's three points.
    QPolygonF TrianglePoints() const;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    // Empties the text without passing through DoSetText, so no side effect of a text change
    // should be expected from it.
    void ResetDefaultText() override { FText.clear(); }
    void DrawCom(TCanvas &Canvas) override;
};

// ====================================================================== letter index

class TBrimLetterNavigation : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float X READ GetX WRITE SetX)
    Q_PROPERTY(float Y READ GetY WRITE SetY)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)

public:
    using TBrimComponent::TBrimComponent;
    int LetterFontSize() const;
    void GetKeyAreaRect(QRectF &ARect) const override;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // This class does not come from a text component, so the field is its own and not the
    // inherited FText of the others. It has no setter or property: the 26 letters are the same for
    // each instance.
    QString FText = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
};

// ====================================================================== keyboard

// The keyboard direction picker of the property panel (landscape and
// portrait icons, in the order of the direction values).
class TKeyboardEnum : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(TKeyboardEnum::TValue Direction READ DirectionValue WRITE SetDirectionValue)

public:
    // The enumerators take their numbers from the global ones, which is what makes the casts below
    // exact in both directions. Giving either a number of its own would silently swap or corrupt
    // directions.
    enum TValue : int { SmHori = ::SmHori, SmVert = ::SmVert };
    Q_ENUM(TValue)

    explicit TKeyboardEnum(QObject *AOwner = nullptr);
    // Two views of one field: C++ code uses TDirection, while the Direction property uses TValue,
    // which Q_ENUM makes known to the meta-object by name.
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection AValue) { FDirection = AValue; }
    TValue DirectionValue() const { return static_cast<TValue>(FDirection); }
    // The cast checks nothing, so a number outside the enum would be stored as it is. The call
    // also only stores: the keyboard is not told about the new direction from here.
    void SetDirectionValue(TValue AValue) { FDirection = static_cast<TDirection>(AValue); }

private:
    // The leading :: is needed. Inside this class a bare SmVert names the TValue enumerator, which
    // is a different type.
    TDirection FDirection = ::SmVert;
};

// Direction is held twice, in FPreDirection and in the picker object behind KeyBoardDirection.
// Direction() reads the former, so changing the picker alone does not change what it reports.
class TBrimKeyboard : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(TKeyboardEnum *KeyBoardDirection READ GetKeyBoardDirection WRITE SetKeyBoardDirection)
    Q_PROPERTY(UBrimTypes::TBrimKeyboardType KeyboardType READ KeyboardType WRITE SetKeyboardType)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    // Takes the place of inherited constructors because the class owns its picker object through
    // FDirection, which is null until it is created.
    TBrimKeyboard(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                  int AZOrder);
    ~TBrimKeyboard() override;

    // Not const, unlike the other getters here, so it cannot be called on a const keyboard;
    // Direction() can. The object returned remains the keyboard's own and must not be deleted.
    TKeyboardEnum *GetKeyBoardDirection();
    void SetKeyBoardDirection(TKeyboardEnum *AValue);
    TDirection Direction() const { return FPreDirection; }
    void SetDirection(TDirection AValue);
    TBrimKeyboardType KeyboardType() const { return FKeyboardType; }
    void SetKeyboardType(TBrimKeyboardType AValue);
    // A reference to the live image, whose content can change with the keyboard's settings. Copy
    // the QImage to keep a picture; the copy is cheap because Qt shares the pixels until one side
    // is modified.
    const QImage &Picture() const { return FDrawBitmap; }
    bool ShowsDefaultSize() const { return FShowDefaultSize; }
    // The picture's height at AWidth, keeping its proportions.
    Q_INVOKABLE float CalRatioHeightBySpecifiedWidth(float AWidth) const;
    // The drawn keyboard pictures, at the sizes of the catalogue's pictures.
    static QImage KeyboardPicture(TDirection ADirection, TBrimKeyboardType AType);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetIsAutoSize(bool AValue) override;
    void Resize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Takes the direction as an argument instead of reading FPreDirection, so the size of the
    // other orientation can be asked for before switching to it.
    QSizeF CatalogueSize(TDirection ADirection) const;
    void UpdateKeyboardBitmap();
    void CheckDefaultSize();

    std::unique_ptr<TKeyboardEnum> FDirection;
    // Starts at the same value as the picker's own field, so the two copies agree on a new
    // keyboard. Change both defaults together.
    TDirection FPreDirection = SmVert;
    QImage FDrawBitmap;
    bool FShowDefaultSize = true;
    bool FUpdating = false;
    TBrimKeyboardType FKeyboardType = ktLetter;
};

// ====================================================================== table view

class TBrimTableView : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(QString MultilineText READ Text WRITE SetMultilineText)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)

public:
    // The accessory markers in the order they are tested.
    enum TMarker : int { mkNone = -1, mkGt, mkDoc, mkPencil, mkPlus, mkFolder, mkTriangle, mkCheck };

    // The two TRange members begin null and their getters do not check, so they must exist before
    // the property panel or the drawing asks for them.
    TBrimTableView(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimTableView() override;

    // The pointer stays valid only as long as the table holds this object, so fetch it again
    // instead of storing it.
    TRange *ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange *AValue);
    TRange *IconSize() const { return FIconSize.get(); }
    void SetIconSize(TRange *AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    TAlphaColor IconColor() const { return FIconColor; }
    void SetIconColor(TAlphaColor AValue);
    // A line read as its row: the name shown and the marker's icon.
    static TMarker ParseLine(const QString &ALine, QString &AName);
    // The accessory icon of a marker, drawn in AColor.
    static QImage MarkerIcon(TMarker AMarker, TAlphaColor AColor);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    // The text is the source of the rows: ParseLine splits a line into the name shown and its
    // marker. The property for it is called MultilineText here, not Text, though it is read
    // through Text().
    void DoSetText(const QString &AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    std::unique_ptr<TRange> FItemHeight;
    std::unique_ptr<TRange> FIconSize;
    TAlphaColor FSeparatorColor = 0xFF666666;
    bool FShowSeparator = true;
    // MarkerIcon is static and takes its colour as an argument, so it knows nothing of this field.
    // The colour ends up in the pixels, and an icon drawn earlier does not follow a later change;
    // it has to be drawn again.
    TAlphaColor FIconColor = 0xFF666666;
    QList<QImage> FIcons;
};

// ====================================================================== segmented bars

class TBrimScopeBar : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float X READ GetX WRITE SetX)
    Q_PROPERTY(float Y READ GetY WRITE SetY)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    // Has to leave both owned objects in place: the radius getters below go straight through
    // FRadiusObject, and Thickness() returns its pointer unchecked.
    TBrimScopeBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                  int AZOrder);
    ~TBrimScopeBar() override;

    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    // Forwards to the radius object, which holds the number and its percent flag together. When
    // RadiusIsPercent() is true this number is not a length; drawing needs UsedRadius(), the
    // resolved value.
    TRange *Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange *AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    float UsedRadius() const { return FRadiusObject->UsedRadiusValue(); }
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    bool ShowHover() const { return FShowHover; }
    // Only stores the flag; nothing is redrawn by this call. Hover settings are also absent from
    // this class's property list, so they are reached from C++ code.
    void SetShowHover(bool AValue) { FShowHover = AValue; }
    TAlphaColor HoveredColor() const { return FHoveredColor; }
    void SetHoveredColor(TAlphaColor AValue) { FHoveredColor = AValue; }
    // Segment AIndex of the current items and width.
    QRectF SegmentRect(int AIndex) const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    // SegmentRect depends on the current width, so segment positions taken before a resize are out
    // of date after it.
    void Resize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    std::unique_ptr<TRange> FThickness;
    // Must stay non-null for the bar's whole life, because Radius(), RadiusIsPercent() and
    // UsedRadius() dereference it without a test.
    std::unique_ptr<TRadiusObject> FRadiusObject;
    // The alpha is 0x40, that is 64 of 255 or about a quarter, so a segment painted with it still
    // shows what lies beneath. It stays idle while FShowHover is false, the starting state.
    TAlphaColor FHoveredColor = 0x4041C7D6;
    bool FShowHover = false;
    TAlphaColor FSelectedTextColor = 0xFF000000;
};

// Four of its settings are TRange objects, each with its own getter, setter and unique_ptr. A
// further one needs those three, creation during construction, and a place in both XML methods.
class TBrimAndroidTabs : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange *IndicatorPercentWidth READ IndicatorPercentWidth WRITE SetIndicatorPercentWidth)
    Q_PROPERTY(TRange *IndicatorHeight READ IndicatorHeight WRITE SetIndicatorHeight)
    Q_PROPERTY(TRange *DividerPercentHeight READ DividerPercentHeight WRITE SetDividerPercentHeight)
    Q_PROPERTY(quint32 DividerColor READ DividerColor WRITE SetDividerColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    TBrimAndroidTabs(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                     int AZOrder);
    ~TBrimAndroidTabs() override;

    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    TRange *IndicatorPercentWidth() const { return FIndicatorPercentWidth.get(); }
    void SetIndicatorPercentWidth(TRange *AValue);
    TRange *IndicatorHeight() const { return FIndicatorHeight.get(); }
    void SetIndicatorHeight(TRange *AValue);
    TRange *DividerPercentHeight() const { return FDividerPercentHeight.get(); }
    void SetDividerPercentHeight(TRange *AValue);
    TAlphaColor DividerColor() const { return FDividerColor; }
    void SetDividerColor(TAlphaColor AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    // The selected tab's indicator for the current size.
    QRectF IndicatorRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    std::unique_ptr<TRange> FIndicatorHeight;
    std::unique_ptr<TRange> FDividerPercentHeight;
    std::unique_ptr<TRange> FThickness;
    std::unique_ptr<TRange> FIndicatorPercentWidth;
    // A plain number without accessor or property, unlike the ranges above, so it can be changed
    // in this class's code but not from the panel.
    float FDividerWidth = 1;
    TAlphaColor FDividerColor = 0xFF666666;
    TAlphaColor FSelectedTextColor = 0xFF000000;
};

// ====================================================================== action bars

class TBrimTopActionBar : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool ShowBack READ ShowBack WRITE SetShowBack)
    Q_PROPERTY(bool ShowMenu READ ShowMenu WRITE SetShowMenu)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(QStringList Items READ GetItems)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum *StylesEnum READ GetStylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(QString TextFontFamily READ GetTextFontFamily WRITE SetTextFontFamily)

public:
    using TBrimTextComponent::TBrimTextComponent;

    bool ShowBack() const { return FShowBack; }
    void SetShowBack(bool AValue);
    bool ShowMenu() const { return FShowMenu; }
    void SetShowMenu(bool AValue);
    TAlphaColor IconColor() const { return FIconColor; }
    void SetIconColor(TAlphaColor AValue);
    // Builds its answer on request and returns a copy. The Items property has no WRITE part, so
    // the list can be read but not assigned, and changing the returned list leaves the bar as it
    // was.
    QStringList GetItems() const;
    float IconSize() const { return FIconSize; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    // Works on the inherited FText directly, as in the text field and the spinner, so a reset does
    // not pass through the text setter.
    void ResetDefaultText() override { FText.clear(); }
    void DrawCom(TCanvas &Canvas) override;
    // The two icon areas are the links: none covers the whole bar.
    void DrawFirstLinkFlag(TCanvas &Canvas) override {}

private:
    // Turns an icon's rectangle into its link area. Drawing and link handling should both start
    // from the same icon rectangle, or the clickable place drifts away from the icon.
    QRectF LinkSquare(const QRectF &AIcon) const;

    bool FShowBack = true;
    bool FShowMenu = true;
    TAlphaColor FIconColor = 0xFF000000;
    // Fixed from the panel's point of view: there is a getter but no setter or property.
    float FIconSize = 24;
};

// What fits depends on the width, so TitleRect() may be empty and must be tested before the title
// is drawn. IconsShown() answers by position: index 0 is check and index 2 is cut, so reordering
// the icons means reordering the list too.
class TBrimContextBar : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;
    // Where the title goes; empty when the bar is too narrow for it.
    QRectF TitleRect() const;
    // The icons drawn for the current width: check, paste, cut, select all.
    QList<bool> IconsShown() const;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DrawCom(TCanvas &Canvas) override;
};

// ====================================================================== pop-over, pointy button

class TBrimControlPopOver : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimMultiLinksTextComponent::TBrimMultiLinksTextComponent;
    // Zero on a new object, so it must not be used as a divisor before a text has been measured.
    int CharacterCount() const { return FCharacterCount; }
    // Item AIndex's rectangle for the current width.
    QRectF ItemRect(int AIndex) const;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoBeforeMeasureSize() override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Measuring depends on the text and on the font behind CharWidth(), so a change to either
    // makes earlier results, FCharacterCount among them, out of date.
    void Measure();
    float CharWidth() const;

    float FSepatorWidth = 1;
    int FCharacterCount = 0;
};

class TPointyTypeEnum : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::THoriAlign PointyType READ PointyType WRITE SetPointyType)

public:
    explicit TPointyTypeEnum(QObject *AOwner = nullptr);
    THoriAlign PointyType() const { return FPointyType; }
    // Stores the value and nothing more. A button that lent out this object does not learn of the
    // change here; its own SetPointType is the call that reaches it.
    void SetPointyType(THoriAlign AValue) { FPointyType = AValue; }

private:
    THoriAlign FPointyType = HaRight;
};

// Lists Width but no Height. Like the keyboard, it keeps its direction twice: PointType() reads
// FPointType, while the panel works on the TPointyTypeEnum object, and both start at HaRight.
class TBrimPointyButton : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(UBrimTypes::TBrimComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(bool ShowMenu READ ShowMenu WRITE SetShowMenu)
    Q_PROPERTY(TPointyTypeEnum *PointyDirection READ GetPointyDirection WRITE SetPointyDirection)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)

public:
    // FPointyEnum is null until created, which is why this class cannot simply inherit its base's
    // constructors as TBrimControlPopOver does.
    TBrimPointyButton(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                      int AZOrder);
    ~TBrimPointyButton() override;

    bool ShowMenu() const { return FIsShowMenu; }
    void SetShowMenu(bool AValue);
    float ShowMenuSize() const { return FShowMenuSize; }
    TPointyTypeEnum *GetPointyDirection();
    void SetPointyDirection(TPointyTypeEnum *AValue);
    THoriAlign PointType() const { return FPointType; }
    void SetPointType(THoriAlign AValue);
    // Returned by value as a complete path, so callers can fill, stroke or transform it without
    // affecting the button.
    QPainterPath OutlinePath() const;
    // Where the text is centred for the current alignment.
    QRectF TextRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    float FDefaultHeight = 24;
    std::unique_ptr<TPointyTypeEnum> FPointyEnum;
    bool FIsShowMenu = false;
    THoriAlign FPointType = HaRight;
    // Can be read through ShowMenuSize() but has no setter. It matters only when FIsShowMenu is
    // true, which is not the default.
    float FShowMenuSize = 8;
};

// ====================================================================== pictures

// A contact picture with a corner mark; it keeps its size.
class TBrimAvatarMobile : public TBrimComponent
{
    Q_OBJECT

public:
    using TBrimComponent::TBrimComponent;
    // Refers to the component's own image, so the reference must not outlive the component. Test
    // isNull() when reading it before a first paint, as the field starts as a null QImage.
    const QImage &DrawingBitmap() const { return FDrawingBmp; }

protected:
    void InitializeCom() override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    QImage FDrawingBmp;
    // Has no accessor and is not among this class's properties, so the corner mark's colour is set
    // in code alone.
    TAlphaColor FTriangleColor = 0xFF41C7DB;
};

// The time pickers and the quick-contact screen are their skin picture.
class TBrimMobilePicture : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimComponent::TBrimComponent;

protected:
    // FillsPage() decides between page size and picture width and is virtual, so this must run on
    // a fully constructed object. During the base constructor even a TBrimQuickContact would get
    // the answer false.
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
    // The whole page on phones instead of the picture's width.
    virtual bool FillsPage() const { return false; }
};

// Adds no behaviour, but Q_OBJECT gives it a meta-object of its own, so qobject_cast and
// class-name lookups can tell it from TBrimTimePicker2.
class TBrimTimePicker : public TBrimMobilePicture
{
    Q_OBJECT
public:
    using TBrimMobilePicture::TBrimMobilePicture;
};

// Identical in code to TBrimTimePicker. The two cannot differ through overrides as they stand, so
// the picture has to come from instance data such as the type ID given to the constructor.
class TBrimTimePicker2 : public TBrimMobilePicture
{
    Q_OBJECT
public:
    using TBrimMobilePicture::TBrimMobilePicture;
};

// Inherits the Width and Height properties and the drawing, and changes just the answer about
// filling the page.
class TBrimQuickContact : public TBrimMobilePicture
{
    Q_OBJECT
public:
    using TBrimMobilePicture::TBrimMobilePicture;

protected:
    bool FillsPage() const override { return true; }
};
