/*
 * Builds one sorted text from request parameters or a JSON reply and hashes it together with the
 * secret. Both public functions end in Sign; SignReply first flattens its object through
 * ObjectText, ArrayText and ValueText, which call one another for nested values. No state is kept
 * between calls.
 */
#include "ServiceSigning.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace brimservice {

namespace {

const QString KSignKey = QStringLiteral("sign");

QString Md5Upper(const QString &AText)
{
    return QString::fromLatin1(QCryptographicHash::hash(AText.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString Sign(const QString &ASource, const QString &ASecret)
{
    if (ASecret.isEmpty())
        return {};
    // A source of nothing but spaces and control characters gets an empty signature, not a digest
    // of the secret alone.
    bool blank = true;
    for (QChar c : ASource)
        if (c.unicode() > 0x20)
            blank = false;
    if (blank)
        return {};
    return Md5Upper(ASource + QStringLiteral("&key=") + ASecret);
}

QString ValueText(const QJsonValue &AValue);

QString ObjectText(const QJsonObject &AObject)
{
    QStringList items;
    for (auto it = AObject.begin(); it != AObject.end(); ++it)
        items << it.key() + QLatin1Char('=') + ValueText(it.value());
    // Whole items are sorted, not names: "a1=0" comes before "a=1", because "1" sorts before "=".
    std::sort(items.begin(), items.end());
    return items.join(QLatin1Char('&'));
}

QString ArrayText(const QJsonArray &AArray)
{
    QStringList items;
    // An object inside an array leaves an empty item, so [1,{"b":2},3] becomes "1,,3".
    for (const QJsonValue &v : AArray)
        items << (v.isObject() ? QString() : ValueText(v));
    return items.join(QLatin1Char(','));
}

QString ValueText(const QJsonValue &AValue)
{
    switch (AValue.type()) {
    case QJsonValue::Object: return ObjectText(AValue.toObject());
    case QJsonValue::Array: return ArrayText(AValue.toArray());
    case QJsonValue::String: return AValue.toString();
    case QJsonValue::Double: return QString::number(AValue.toInteger());
    case QJsonValue::Bool: return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("null");
}

} // namespace

QString SignParameters(const QList<QPair<QString, QString>> &AParams, const QString &ASecret)
{
    QStringList items;
    for (const auto &[name, value] : AParams)
        items << name + QLatin1Char('=') + value;
    std::sort(items.begin(), items.end());
    return Sign(items.join(QLatin1Char('&')), ASecret);
}

QJsonObject SignReply(QJsonObject AReply, const QString &ASecret)
{
    // Removed before the text is built, so an earlier signature is not signed along with the
    // members.
    AReply.remove(KSignKey);
    if (ASecret.isEmpty())
        return AReply;
    AReply.insert(KSignKey, Sign(ObjectText(AReply), ASecret));
    return AReply;
}

} // namespace brimservice
