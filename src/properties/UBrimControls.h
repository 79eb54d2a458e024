#pragma once
// Editors made for property rows (enumerations as icon buttons, border
// sides, font families, set members) and the zoom percentage combo. None of
// them knows components: they take a value, report a change and give the
// value back.
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "resources/UBrimTypes.h"

#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMap>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QStringList>
#include <QWidget>

class TBrimIconEnum;

// The members of a set type, in ordinal order; member i is bit 1 << i of the
// set's integer form.
struct TSetTypeInfo
{
    QString Name;
    QStringList Members;
    bool IsValid() const { return !Members.isEmpty(); }
    static TSetTypeInfo FromEnum(const QMetaEnum &AElementType);
};

// A set published as a plain integer has no type information of its own;
// its owner class names it here ("TFontStylesEnum", "FontStyles").
void RegisterIntSetProperty(const QString &AClassName, const QString &APropName, const TSetTypeInfo &AType);
// The set type of a published property (a flag type or a registered
// integer); invalid when the property is no set.
TSetTypeInfo SetTypeOfProperty(const QMetaObject *AClass, const QMetaProperty &AProp);
// "[a,b]" from the integer form, and back (unknown names are skipped).
QString SetValueToText(const TSetTypeInfo &AType, quint64 ABits);
quint64 SetTextToValue(const TSetTypeInfo &AType, const QString &AText);

enum TTypeKind { tkUnknown, tkEnumeration, tkSet };

// ---------------------------------------------------------------------------
// An enumeration or set property of an icon-enumeration object as a row of
// glyph buttons: a radio group for an enumeration, toggles for a set.
class TIconEnumGroup : public TVxButtonGroup
{
    Q_OBJECT
public:
    explicit TIconEnumGroup(QWidget *AOwner = nullptr);

    TBrimIconEnum *IconEnum() const { return FIconEnum; }
    // Builds the buttons and shows the current value. Raises when the object
    // publishes no enumeration or set, or has too few icons.
    void SetIconEnum(TBrimIconEnum *AValue);

    const QMetaProperty &DataPropInfo() const { return FDataPropInfo; }
    TTypeKind DataTypeKind() const { return FDataTypeKind; }
    const TSetTypeInfo &SetType() const { return FSetType; }
    const QStringList &SetValueStringList() const { return FSetBaseValues; }
    // Value name -> its button.
    const QMap<QString, TVXSpeedButton *> &PropObjectList() const { return FPropObjectList; }

    // The choice shown: the ordinal of the pressed button (enumeration), or
    // "[a,b]" of the pressed buttons (set).
    int SelectedOrdinal() const;
    QString CheckedSetText() const;

private:
    TBrimIconEnum *FIconEnum = nullptr;
    QMetaProperty FDataPropInfo;
    TTypeKind FDataTypeKind = tkUnknown;
    QMetaEnum FEnumType;
    TSetTypeInfo FSetType;
    QMap<QString, TVXSpeedButton *> FPropObjectList;
    QStringList FSetBaseValues;
};

// ---------------------------------------------------------------------------
class TRectangleBorderShower : public QWidget
{
    Q_OBJECT
public:
    TRectangleBorderShower(bool AIsVert, QWidget *AParent);

    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    bool Hovered() const { return FHovered; }
    bool IsVert() const { return FIsVert; }
    // The stroke as the style rules give it (no pen when not selected).
    QPen StrokePen() const;
    TNotifyProc OnSelected;

protected:
    void mousePressEvent(QMouseEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool FHovered = false;
    bool FSelected = true;
    bool FIsVert;
};

class TRectanglePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TRectanglePanel(QWidget *AParent = nullptr);

    TRectangleBorderShower *FLeftBorder = nullptr;
    TRectangleBorderShower *FRightBorder = nullptr;
    TRectangleBorderShower *FTopBorder = nullptr;
    TRectangleBorderShower *FBottomBorder = nullptr;
    // Left, right, top, bottom.
    QList<TRectangleBorderShower *> FItems;
    TNotifyProc OnChange;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
};

// Which sides of a rectangle have a border: a 20 by 20 face drawing the
// chosen sides that opens a popup with a clickable rectangle.
class TRectangleBorderModeSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TRectangleBorderModeSelector(QWidget *AOwner = nullptr);
    ~TRectangleBorderModeSelector() override;

    // Left 1, top 2, right 4, bottom 8.
    int Border() const;
    void SetBorder(int AValue);
    TRectanglePanel *Panel() const { return FPanel; }
    QFrame *PopupFrame() const { return FPopup; }
    void TogglePopup();
    // The sides the face draws now (same bits as Border).
    int DrawnSides() const;
    QColor FaceFillColor() const;
    TNotifyProc OnChange;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    TRectanglePanel *FPanel = nullptr;
    QFrame *FPopup = nullptr;
    int FBorder = 0;
};

// ---------------------------------------------------------------------------
// A white field with the family name and an arrow; the first click replaces
// it by a combo of the offered families.
class TFontSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TFontSelector(QWidget *AOwner = nullptr);

    const QString &FontName() const { return FFontName; }
    void SetFontName(const QString &AValue);
    QStringList &Data() { return FData; }
    TVxComboBox *Combobox() const { return FCombobox; }
    QWidget *Face() const { return FLay; }
    QLabel *FaceText() const { return FText; }
    TNotifyProc OnChanged;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void OpenCombo();
    void ComboChanged(int AIndex);

    QLabel *FText = nullptr;
    QWidget *FButtonFlag = nullptr;
    QWidget *FLay = nullptr;
    TVxComboBox *FCombobox = nullptr;
    QStringList FData;
    QString FFontName;
    bool FComboAttached = true;
};

// ---------------------------------------------------------------------------
// One check box per member of a set type, stacked.
class TSetPropPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TSetPropPanel(QWidget *AOwner = nullptr);

    void SetTypeInfo(const TSetTypeInfo &AType);
    const TSetTypeInfo &TypeInfo() const { return FTypeInfo; }
    // Comma text of the checked identifiers in ordinal order.
    QString Value() const;
    void SetValue(const QString &AValue);
    TVxCheckBox *Box(const QString &AMember) const { return FSetObjectList.value(AMember); }
    TNotifyProc OnValueChange;

private:
    QHash<QString, TVxCheckBox *> FSetObjectList;
    TSetTypeInfo FTypeInfo;
};

// ---------------------------------------------------------------------------
// The zoom percentage: an editable combo of "%" values.
class TPercentComboEdit : public QComboBox
{
    Q_OBJECT
public:
    explicit TPercentComboEdit(QWidget *AOwner = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList &AItems);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int AValue) { FMinValue = AValue; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int AValue) { FMaxValue = AValue; }
    // The normalised text clamped to the range; 100 when it is no number.
    int Value() const;
    // Clamps, stores and shows "N%" without raising a change.
    void SetValue(int AValue);
    bool AllowCauseChange() const { return FAllowCauseChange; }
    void SetAllowCauseChange(bool AValue) { FAllowCauseChange = AValue; }
    // Before the first "%", trimmed, without leading zeros; empty when no
    // digit is left.
    static QString NormalizeText(const QString &AText);

    TNotifyProc OnChange;
    std::function<void(int)> OnChangeProc;

protected:
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyReleaseEvent(QKeyEvent *) override;
    void wheelEvent(QWheelEvent *) override;

private:
    int Clamp(int AValue) const;
    void DoChange();
    void TextEdited(const QString &AText);
    void ShowStored();

    int FMinValue = 6;
    int FMaxValue = 400;
    int FValue = 100;
    bool FAllowCauseChange = true;
    bool FSettingByCode = false;
    QString FShownText;
};
