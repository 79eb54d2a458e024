#pragma once
// One request as the service reads it: the decoded query, the form fields of
// a URL-encoded or multipart body, file parts, headers and the peer address.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include "ServiceSpool.h"

namespace brimservice {

using TParamList = QList<QPair<QString, QString>>;

struct TServiceRequest
{
    QByteArray Method;
    QString Path;
    TParamList Query;
    TParamList Form;
    QHash<QString, QByteArray> Files; // multipart parts with a file name
    QList<QPair<QByteArray, QByteArray>> Headers;
    QString PeerAddress;
    QByteArray Body; // the raw body, for JSON bodies
    QByteArray RawQuery;    // as it came, before Parse
    QByteArray ContentType; // of the body
    // A body too large for memory lives in this spool; Body and the file
    // parts then point into its mapping.
    TByteSpoolPtr BodySpool;

    QByteArray Header(const QByteArray &AName) const; // case-insensitive
    // A form field, else a query parameter of that name.
    QString Value(const QString &AName) const;
    bool Has(const QString &AName) const;
    // The login token: "Authorization: Bearer", a "Token" header, or the
    // "Token" field or parameter the older clients send.
    QString Token() const;

    // Fills Query, Form and Files from a query text and a body; false when
    // the form's fields come to more than AMaxFormBytes or AMaxFields (what
    // was read of them is then dropped).
    bool Parse(const QByteArray &AQuery, const QByteArray &AContentType, const QByteArray &ABody,
               qint64 AMaxFormBytes = 16LL * 1024 * 1024, int AMaxFields = 10000);
    static bool IsUrlEncoded(const QByteArray &AContentType);
};

// Parsers used by Parse (also on their own by the tests).
// Stops (answering false in AOk) at more than AMaxFields fields.
TParamList ParseUrlEncoded(const QByteArray &AText, bool APlusIsBlank, int AMaxFields = -1, bool *AOk = nullptr);
// Text parts go to AFields, parts with a file name to AFiles; false when the
// body is no multipart body of that boundary, or (with ATooLarge set) when
// its text parts come to more than AMaxText bytes or its parts to more than
// AMaxParts. With AShare the file parts point into ABody instead of being copies.
bool ParseMultipart(const QByteArray &ABody, const QByteArray &ABoundary, TParamList &AFields,
                    QHash<QString, QByteArray> &AFiles, bool AShare = false, qint64 AMaxText = 16LL * 1024 * 1024,
                    int AMaxParts = 10000, bool *ATooLarge = nullptr);

} // namespace brimservice
