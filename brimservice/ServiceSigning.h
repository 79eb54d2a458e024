#pragma once
// The signature the desktop client puts on some requests and expects on the
// replies to them: the upper-case hexadecimal MD5 of the sorted "name=value"
// pairs joined by "&", followed by "&key=" and the shared secret. A reply's
// members are signed as they are written, nested objects and arrays flattened
// the same way the client reads them.
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace brimservice {

// The signature of parameters (request side); empty without a secret.
QString SignParameters(const QList<QPair<QString, QString>> &AParams, const QString &ASecret);
// The reply with its "sign" member added; unchanged without a secret. Numbers
// in the reply must be integers (doubles have no fixed text).
QJsonObject SignReply(QJsonObject AReply, const QString &ASecret);

} // namespace brimservice
