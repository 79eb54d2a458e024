#pragma once
// Inputs of attacks on brimservice that the hostile-request suite and the
// attack benchmark both send.
#include "ServiceZip.h"

#include <QByteArray>

namespace brim::test {

// A package the program uploads (a project and a page picture) whose
// directory names ARecords more pictures, every one pointing at the same
// deflated block of ABlock bytes.
inline QByteArray SharedBlockPackage(int ARecords, qint64 ABlock)
{
    const QByteArray one = *brimservice::WriteServiceZip(
        {{QStringLiteral("data.bl"), *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), "<project/>"}})},
         {QStringLiteral("pages/p0.png"), QByteArray(ABlock, '\0')}});
    const auto le32 = [](const QByteArray &A, qsizetype AAt) {
        return quint32(quint8(A[AAt])) | quint32(quint8(A[AAt + 1])) << 8 | quint32(quint8(A[AAt + 2])) << 16
               | quint32(quint8(A[AAt + 3])) << 24;
    };
    const auto put16 = [](QByteArray &A, qsizetype AAt, quint32 AValue) {
        A[AAt] = char(AValue & 0xFF);
        A[AAt + 1] = char((AValue >> 8) & 0xFF);
    };
    const auto put32 = [&](QByteArray &A, qsizetype AAt, quint32 AValue) {
        put16(A, AAt, AValue & 0xFFFF);
        put16(A, AAt + 2, AValue >> 16);
    };
    const qsizetype eocd = one.lastIndexOf(QByteArray("PK\x05\x06", 4));
    const qsizetype dir = qsizetype(le32(one, eocd + 16));
    QByteArray records = one.mid(dir, eocd - dir);
    // The second record is the picture's; copies of it under other names.
    const qsizetype second = records.indexOf(QByteArray("PK\x01\x02", 4), 4);
    const QByteArray picture = records.mid(second);
    for (int i = 1; i <= ARecords; ++i) {
        QByteArray copy = picture;
        const QByteArray name = "pages/p" + QByteArray::number(i) + ".png";
        const int oldLength = quint8(copy[28]) | quint8(copy[29]) << 8;
        copy.replace(46, oldLength, name);
        put16(copy, 28, quint32(name.size()));
        records += copy;
    }
    QByteArray end = one.mid(eocd);
    put16(end, 8, quint32(ARecords + 2));
    put16(end, 10, quint32(ARecords + 2));
    put32(end, 12, quint32(records.size()));
    return one.left(dir) + records + end;
}

} // namespace brim::test
