/*
 * Turns a query, a content type and a raw body into lists of names and values, and answers lookups
 * on them. Parse decodes the query first, then picks the body's parser by content type. Value and
 * Has search what it filled, so they come after Parse, while Header searches the header list as it
 * is. Repeated names stay in the lists in their order, and a lookup finds the first.
 */
#include "ServiceRequest.h"

#include <QUrl>

namespace brimservice {

namespace {

// Sets AFound only on a hit and leaves it alone otherwise, so callers start it at false. It tells
// a field with an empty value from a missing one, as both return an empty text.
QString Find(const TParamList &AList, const QString &AName, bool *AFound = nullptr)
{
    for (const auto &[k, v] : AList)
        if (k == AName) {
            if (AFound)
                *AFound = true;
            return v;
        }
    return {};
}

// AName must come in lower case, as only the header's side is lowered. In form-data; name="a" the
// parameter "name" gives a, without the quotes; a missing parameter gives an empty value.
QByteArray HeaderParameter(const QByteArray &AHeader, const QByteArray &AName)
{
    for (QByteArray piece : AHeader.split(';')) {
        piece = piece.trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0 || piece.left(eq).trimmed().toLower() != AName)
            continue;
        QByteArray v = piece.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

} // namespace

QByteArray TServiceRequest::Header(const QByteArray &AName) const
{
    for (const auto &[k, v] : Headers)
        if (k.compare(AName, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QString TServiceRequest::Value(const QString &AName) const
{
    bool found = false;
    const QString v = Find(Form, AName, &found);
    // A form field counts even when empty: with a blank "ID" in the form and 7 in the query, the
    // result is blank.
    return found ? v : Find(Query, AName);
}

bool TServiceRequest::Has(const QString &AName) const
{
    bool found = false;
    Find(Form, AName, &found);
    if (!found)
        Find(Query, AName, &found);
    return found;
}

QString TServiceRequest::Token() const
{
    const QByteArray auth = Header("Authorization").trimmed();
    // Seven is the length of "bearer " with its blank. A header with nothing after the word falls
    // through to the next source.
    if (auth.size() > 7 && auth.left(7).toLower() == "bearer ")
        return QString::fromLatin1(auth.mid(7).trimmed());
    const QByteArray header = Header("Token").trimmed();
    if (!header.isEmpty())
        return QString::fromLatin1(header);
    return Value(QStringLiteral("Token"));
}

TParamList ParseUrlEncoded(const QByteArray &AText, bool APlusIsBlank, int AMaxFields, bool *AOk)
{
    TParamList list;
    if (AOk)
        *AOk = true;
    if (AText.isEmpty())
        return list;
    // The last piece moves from one past the text's size, which ends the loop. "a=1&&b" gives a
    // with 1 and b with an empty value; the empty piece is skipped and not counted.
    for (qsizetype from = 0; from <= AText.size();) {
        qsizetype to = AText.indexOf('&', from);
        if (to < 0)
            to = AText.size();
        QByteArray piece = AText.mid(from, to - from);
        from = to + 1;
        if (piece.isEmpty())
            continue;
        if (AMaxFields >= 0 && list.size() >= AMaxFields) {
            if (AOk)
                *AOk = false;
            return {};
        }
        // Done before the percent decoding, so that an encoded plus, %2B, stays a plus.
        if (APlusIsBlank)
            piece.replace('+', ' ');
        const qsizetype eq = piece.indexOf('=');
        const QByteArray name = eq < 0 ? piece : piece.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        list.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                     QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return list;
}

bool ParseMultipart(const QByteArray &ABody, const QByteArray &ABoundary, TParamList &AFields,
                    QHash<QString, QByteArray> &AFiles, bool AShare, qint64 AMaxText, int AMaxParts, bool *ATooLarge)
{
    if (ATooLarge)
        *ATooLarge = false;
    const auto tooLarge = [&] {
        if (ATooLarge)
            *ATooLarge = true;
        AFields.clear();
        AFiles.clear();
        return false;
    };
    qint64 text = 0;
    int parts = 0;
    if (ABoundary.isEmpty() || ABoundary.size() > 200)
        return false;
    const QByteArray delimiter = "--" + ABoundary;
    qsizetype pos = ABody.indexOf(delimiter);
    if (pos < 0)
        return false;
    for (;;) {
        pos += delimiter.size();
        if (ABody.mid(pos, 2) == "--")
            return true;
        if (ABody.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        if (++parts > AMaxParts)
            return tooLarge();
        const qsizetype next = ABody.indexOf(QByteArray("\r\n" + delimiter), pos);
        if (next < 0)
            return false;
        // The part's head is searched within its own bytes only.
        const QByteArrayView chunk(ABody.constData() + pos, next - pos);
        const qsizetype split = chunk.indexOf(QByteArrayView("\r\n\r\n"));
        if (split < 0)
            return false;
        QByteArray name, fileName;
        bool hasFileName = false;
        for (const QByteArray &line : chunk.first(split).toByteArray().split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon < 0 || l.left(colon).trimmed().toLower() != "content-disposition")
                continue;
            const QByteArray value = l.mid(colon + 1);
            name = HeaderParameter(value, "name");
            hasFileName = value.toLower().contains("filename=");
            fileName = HeaderParameter(value, "filename");
        }
        const QByteArrayView body = chunk.sliced(split + 4);
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(name));
        if (hasFileName) {
            // Shared parts only point into ABody, so its bytes must outlive them unchanged. A
            // second file part of the same name replaces the first.
            AFiles.insert(key, AShare ? QByteArray::fromRawData(body.constData(), body.size()) : body.toByteArray());
        } else {
            text += body.size();
            if (text > AMaxText)
                return tooLarge();
            AFields.append({key, QString::fromUtf8(body)});
        }
        // Skips only the line break, so the next round starts on the delimiter that ended this
        // part.
        pos = next + 2;
    }
}

bool TServiceRequest::IsUrlEncoded(const QByteArray &AContentType)
{
    return AContentType.split(';').value(0).trimmed().toLower() == "application/x-www-form-urlencoded";
}

bool TServiceRequest::Parse(const QByteArray &AQuery, const QByteArray &AContentType, const QByteArray &ABody,
                            qint64 AMaxFormBytes, int AMaxFields)
{
    Query = ParseUrlEncoded(AQuery, false);
    const QByteArray type = AContentType.split(';').value(0).trimmed().toLower();
    if (type == "application/x-www-form-urlencoded") {
        if (ABody.size() > AMaxFormBytes)
            return false;
        bool ok = true;
        Form = ParseUrlEncoded(ABody, true, AMaxFields, &ok);
        return ok;
    }
    if (type == "multipart/form-data") {
        bool tooLarge = false;
        // BodySpool must be set before Parse, as it decides whether file parts are copied. A
        // malformed body is no failure here: the parts read before the break stay, and only a
        // passed limit answers false.
        ParseMultipart(ABody, HeaderParameter(AContentType, "boundary"), Form, Files, BodySpool != nullptr,
                       AMaxFormBytes, AMaxFields, &tooLarge);
        return !tooLarge;
    }
    return true;
}

} // namespace brimservice
