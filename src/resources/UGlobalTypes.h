#pragma once
// Values and enumerations that many parts share: the fill value (a solid
// colour or a gradient), the gradient record, dialog key and mouse messages,
// painting a widget into a bitmap, the current project type and the fixed
// date-time format.
#include "resources/UBrimTypes.h"
#include "talvik/TalvikTypes.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

// Unscoped, as everywhere in the program: values are used unqualified
// (MtMobile) or qualified (TBrimPlatform::MtMobile).
namespace UGlobalTypes {
Q_NAMESPACE
enum TBrimProjectType : int { ptPersonalProject, ptTeamProject };
Q_ENUM_NS(TBrimProjectType)
enum TBrimLinkAnimateType : int { AmNone, AmPushLeft, AmPushRight, AmPushUp, AmPushDown, AmSlideLeft, AmSlideRight, AmSlideUp, AmSlideDown, AmFade, AmIris };
Q_ENUM_NS(TBrimLinkAnimateType)
enum TImageSliderIndicatorType : int { SiRectangle, SiCircle, SiNumber };
Q_ENUM_NS(TImageSliderIndicatorType)
enum TImageSliderIndicatorDirection : int { sidTop, sidBottom, sidLeft, sidRight };
Q_ENUM_NS(TImageSliderIndicatorDirection)
enum TPopupAlign : int { PaNone, PaCenter, PaClient, PaLeft, PaRight, PaTop, PaBottom };
Q_ENUM_NS(TPopupAlign)
enum TLibsExpandState : int { esNormal, esMin, esMax };
Q_ENUM_NS(TLibsExpandState)
enum TLibType : int { LtCom, LtIcon, LtMaster, LtUserLibs };
Q_ENUM_NS(TLibType)
enum TIconOwnerType : int { CtSystem, CtCustom };
Q_ENUM_NS(TIconOwnerType)
enum TIconSortType : int { StNone, StTop, StMostTop };
Q_ENUM_NS(TIconSortType)
enum TColorFillKind : int { ftSolid, ftGradient };
Q_ENUM_NS(TColorFillKind)
} // namespace UGlobalTypes
using namespace UGlobalTypes;

// A two-colour gradient. Text form: "#AARRGGBB,#AARRGGBB,ratio,ratio1,angle".
struct TFillGradient
{
    quint32 Color = 0;
    quint32 Color1 = 0;
    float ColorRatio = 0;
    float ColorRatio1 = 0;
    int Angle = 0;

    // Colours may also be colour names; EConvertError on a bad number or
    // missing fields (the record is then unchanged).
    void ParseString(const QString &text);
    QString ToString() const;
    bool operator==(const TFillGradient &) const = default;
};

// The fill of colour properties: a solid colour or a gradient.
class TColorValue : public QObject, public IUndoObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TColorValue(QObject *owner = nullptr);

    quint32 Color = 0;
    TColorFillKind FillKind = ftSolid;
    TFillGradient Gradient;
    // Whether the colour editor offers the gradient.
    bool UseGradient = false;

    // Copies colour, kind and gradient (not UseGradient); nothing for nullptr.
    void Assign(const TColorValue *source);
    // A new value without owner; the caller owns it. UseGradient is false.
    TColorValue *Clone() const;
    bool IsEqual(const TColorValue *other) const;
    // The URL-encoded compact JSON of the value.
    QVariant ToValue() const override;
    // Reads colour, kind and gradient (not UseGradient); an empty or null
    // variant, or a text that is no JSON object, changes nothing.
    void ParseValue(const QVariant &value) override;
    [[noreturn]] QString ToString() const;
};

class TFormKeyDownMessage : public TMessageBase
{
public:
    TFormKeyDownMessage(int key, QChar keyChart, Qt::KeyboardModifiers shift)
        : Key(key), KeyChart(keyChart), Shift(shift)
    {
    }
    int Key;
    QChar KeyChart;
    Qt::KeyboardModifiers Shift;
};

class TFormMouseDownMessage : public TMessageBase
{
public:
    TFormMouseDownMessage(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y)
        : Button(button), Shift(shift), X(x), Y(y)
    {
    }
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Shift;
    float X;
    float Y;
};

// Refreshes the signed-in user's information.
class IUserInfoChange
{
public:
    virtual ~IUserInfoChange() = default;
    virtual void UserInfoChanged() = 0;
};

// A bitmap of the widget's size times the factors (rounded half to even),
// transparent, with the widget painted over it.
QImage ControlToBitmapScaled(QWidget *control, double scaleX, double scaleY);
QImage ControlToBitmap(QWidget *control);

// The type of the open project; personal at start.
extern TBrimProjectType CurrentProjectType;

// The fixed date-time form used where text must read back exactly.
struct TDateTimeFormatSettings
{
    QString ShortDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QChar DateSeparator = u'-';
    QChar TimeSeparator = u':';
};
extern const TDateTimeFormatSettings DateTimeFormatSettings;
