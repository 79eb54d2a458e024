#include "interactions/UBrimInteractiveTypes.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QRegularExpression>

bool IsEmptyAreaRect(const QRectF &rect)
{
    return rect.left() == 0 && rect.top() == 0 && rect.right() == 0 && rect.bottom() == 0;
}

bool AreaRectContains(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
           && point.y() < rect.bottom();
}

QString AreaCoordsToStr(const QRectF &rect)
{
    return QLatin1Char('(') + FloatToStrInv(rect.left()) + QLatin1Char(',') + FloatToStrInv(rect.top())
           + QLatin1Char(',') + FloatToStrInv(rect.right()) + QLatin1Char(',') + FloatToStrInv(rect.bottom())
           + QLatin1Char(')');
}

QRectF AreaCoordsFromStr(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,()]"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return QRectF();
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!TryStrToFloatInv(parts[i], v[i]))
            return QRectF();
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

TBrimLinkArea::TBrimLinkArea() : ID(QLatin1Char('{') + NewGUIDString() + QLatin1Char('}')) {}

void TBrimLinkArea::Assign(const TBrimLinkArea &source)
{
    ID = source.ID;
    Shape = source.Shape;
    Coords = source.Coords;
    Alt = source.Alt;
}

void WriteLinkAreaXml(pugi::xml_node ANode, const TBrimLinkArea &AArea)
{
    WriteAttrInt(ANode, QStringLiteral("shape"), static_cast<int>(AArea.Shape));
    WriteAttrStr(ANode, QStringLiteral("alt"), AArea.Alt);
    WriteAttrStr(ANode, QStringLiteral("ID"), AArea.ID);
    WriteAttrStr(ANode, QStringLiteral("coords"), AreaCoordsToStr(AArea.Coords));
}

void ReadLinkAreaXml(const pugi::xml_node &ANode, TBrimLinkArea &AArea)
{
    AArea.Coords = AreaCoordsFromStr(ReadAttrStr(ANode, QStringLiteral("coords")));
    AArea.Alt = ReadAttrStr(ANode, QStringLiteral("alt"));
    AArea.ID = ReadAttrStr(ANode, QStringLiteral("ID"));
    AArea.Shape = static_cast<TBrimLinkAreaShape>(ReadAttrInt(ANode, QStringLiteral("shape"), 0));
}

TBrimFloatAni::TBrimFloatAni(QObject *parent) : QPropertyAnimation(parent)
{
    connect(this, &QAbstractAnimation::finished, this, [this] {
        if (OnFinish)
            OnFinish(this);
    });
}

void TBrimFloatAni::Ternimate()
{
    IsFinishByTernimate = true;
    if (state() == QAbstractAnimation::Running)
        stop(); // Qt's stop() does not emit finished; run the handler ourselves
    if (OnFinish)
        OnFinish(this);
}
