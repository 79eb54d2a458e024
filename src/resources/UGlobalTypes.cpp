/*
 * Converts fill values to text and back, compares and copies them, and paints widgets into images.
 * A gradient has a comma-separated form whose parser throws on bad input, while a whole fill
 * travels as URL-encoded JSON whose reader raises no error for malformed text. The two image
 * functions share one path, the unscaled one passing factors of 1.
 */
#include "resources/UGlobalTypes.h"

#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <nlohmann/json.hpp>

TBrimProjectType CurrentProjectType = ptPersonalProject;
const TDateTimeFormatSettings DateTimeFormatSettings;

namespace {

QString ColorText(quint32 c)
{
    // Padding to eight digits keeps a zero alpha: 0x00FF0000 gives "ff0000", then "#00FF0000".
    // Unpadded, "#FF0000" would read back as opaque red.
    return u'#' + QString::number(c, 16).toUpper().rightJustified(8, u'0');
}

quint32 ParseColor(const QString &text)
{
    const QString t = text.trimmed();
    QColor c = QColor::fromString(t);
    if (!c.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(t));
    return c.rgba();
}

float ParseRatio(const QString &text)
{
    double v = 0;
    if (!TryStrToFloatInv(text.trimmed(), v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return float(v);
}


} // namespace

void TFillGradient::ParseString(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() < 5)
        throw EConvertError(QStringLiteral("'%1' is not a valid gradient").arg(text));
    // Fields gather in a local record that is copied over at the end, so a throw on a later field
    // loses nothing. Fields after the fifth are ignored.
    TFillGradient g;
    g.Color = ParseColor(parts[0]);
    g.Color1 = ParseColor(parts[1]);
    g.ColorRatio = ParseRatio(parts[2]);
    g.ColorRatio1 = ParseRatio(parts[3]);
    bool ok = false;
    g.Angle = parts[4].trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(parts[4]));
    *this = g;
}

QString TFillGradient::ToString() const
{
    return ColorText(Color) + u',' + ColorText(Color1) + u',' + FloatToStrInv(ColorRatio) + u',' +
           FloatToStrInv(ColorRatio1) + u',' + QString::number(Angle);
}

TColorValue::TColorValue(QObject *owner) : QObject(owner)
{
}

void TColorValue::Assign(const TColorValue *source)
{
    if (!source)
        return;
    Color = source->Color;
    FillKind = source->FillKind;
    Gradient = source->Gradient;
}

TColorValue *TColorValue::Clone() const
{
    auto *c = new TColorValue;
    c->Assign(this);
    return c;
}

bool TColorValue::IsEqual(const TColorValue *other) const
{
    if (!other)
        return false;
    // UseGradient takes no part, in line with Assign, so a clone compares equal to its source.
    return Color == other->Color && FillKind == other->FillKind && Gradient.Color == other->Gradient.Color &&
           Gradient.Color1 == other->Gradient.Color1 && Gradient.Angle == other->Gradient.Angle &&
           SameSingle(Gradient.ColorRatio, other->Gradient.ColorRatio) &&
           SameSingle(Gradient.ColorRatio1, other->Gradient.ColorRatio1);
}

QVariant TColorValue::ToValue() const
{
    // An ordered_json writes keys in the order they are added here; the plain json type would sort
    // them.
    nlohmann::ordered_json j;
    j["color"] = Color;
    j["fillKind"] = TEnumHelper<TColorFillKind>::EnumToStr(FillKind).toStdString();
    nlohmann::ordered_json g;
    g["color"] = Gradient.Color;
    g["color1"] = Gradient.Color1;
    g["colorRatio"] = double(Gradient.ColorRatio);
    g["colorRatio1"] = double(Gradient.ColorRatio1);
    g["angle"] = Gradient.Angle;
    j["gradient"] = g;
    j["useGradient"] = UseGradient;
    return URLEncode(QString::fromStdString(j.dump()));
}

void TColorValue::ParseValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return;
    const QString text = URLDecode(value.toString());
    if (text.isEmpty())
        return;
    const std::string utf8 = text.toStdString();
    // With exceptions turned off, malformed text gives a discarded value, which the is_object test
    // below turns away.
    const nlohmann::json j = nlohmann::json::parse(utf8, nullptr, false);
    if (!j.is_object())
        return;
    auto num = [](const nlohmann::json &o, const char *name) -> double {
        auto it = o.find(name);
        return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    // Going through qint64 lets a colour stored as a negative number wrap: -65536 becomes
    // 0xFFFF0000. A direct conversion of a negative double to unsigned is undefined.
    Color = quint32(qint64(num(j, "color")));
    auto fk = j.find("fillKind");
    FillKind = TEnumHelper<TColorFillKind>::StrToEnum(
        fk != j.end() && fk->is_string() ? QString::fromStdString(fk->get<std::string>()) : QString());
    // Static because g below may refer to it. A missing gradient therefore resets the gradient
    // fields to 0 instead of keeping the old ones.
    static const nlohmann::json empty = nlohmann::json::object();
    auto git = j.find("gradient");
    const nlohmann::json &g = git != j.end() && git->is_object() ? *git : empty;
    Gradient.Color = quint32(qint64(num(g, "color")));
    Gradient.Color1 = quint32(qint64(num(g, "color1")));
    Gradient.ColorRatio = float(num(g, "colorRatio"));
    Gradient.ColorRatio1 = float(num(g, "colorRatio1"));
    Gradient.Angle = int(num(g, "angle"));
}

QString TColorValue::ToString() const
{
    RaiseUnknownError();
}

QImage ControlToBitmapScaled(QWidget *control, double scaleX, double scaleY)
{
    if (!control)
        return {};
    // Ties go to the even number: width 5 at factor 0.5 is 2.5 and gives 2, width 7 is 3.5 and
    // gives 4.
    const int w = int(RoundHalfEven(control->width() * scaleX));
    const int h = int(RoundHalfEven(control->height() * scaleY));
    QImage image(qMax(w, 0), qMax(h, 0), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    // A new QImage holds uninitialised pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.scale(scaleX, scaleY);
    // Leaving out DrawWindowBackground keeps areas the widget does not paint transparent.
    control->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage ControlToBitmap(QWidget *control)
{
    return ControlToBitmapScaled(control, 1, 1);
}
