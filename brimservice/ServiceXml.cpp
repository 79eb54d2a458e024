/*
 * Reads XML token by token and turns a passed limit into a reader error, which ends every loop
 * here. A whole document is fed from FDocument by ReadNext itself, while a document in pieces
 * arrives through AddData and is closed by Finish. ReadNextStartElement and SkipCurrentElement go
 * through ReadNext, so skipped elements count towards the limits too.
 */
#include "ServiceXml.h"

#include "ServiceWork.h"

#include <algorithm>

namespace brimservice {

TLimitedXmlReader::TLimitedXmlReader(const TXmlLimits &ALimits) : FLimits(ALimits), FFinished(false) {}

namespace {

constexpr qsizetype KXmlPiece = 64 * 1024;

} // namespace

TLimitedXmlReader::TLimitedXmlReader(const QByteArray &ADocument, const TXmlLimits &ALimits)
    : FDocument(ADocument), FLimits(ALimits), FFinished(false)
{
}

void TLimitedXmlReader::AddData(const QByteArray &AData)
{
    FPending += AData.size();
    FReader.addData(AData);
}

void TLimitedXmlReader::Finish()
{
    FFinished = true;
}

void TLimitedXmlReader::Stop(const QString &AWhy)
{
    FPassedLimits = true;
    FReader.raiseError(AWhy);
}

QXmlStreamReader::TokenType TLimitedXmlReader::ReadNext()
{
    QXmlStreamReader::TokenType t = FReader.readNext();
    // The next piece of a whole document, when the reader needs it.
    while (t == QXmlStreamReader::Invalid && FReader.error() == QXmlStreamReader::PrematureEndOfDocumentError
           && !FDocument.isNull() && !FFinished) {
        // A document of 150000 bytes is fed as 65536, 65536 and 18928. The last piece sets
        // FFinished, so a document that is still incomplete after it ends the loop.
        const qsizetype n = std::min(KXmlPiece, FDocument.size() - FFed);
        if (n > 0) {
            FReader.addData(QByteArray(FDocument.constData() + FFed, n));
            FFed += n;
        }
        if (FFed >= FDocument.size())
            FFinished = true;
        t = FReader.readNext();
    }
    // Only AddData raises FPending, so the token limit applies to documents in pieces. Running out
    // of data without completing a token keeps the count growing over several calls.
    if (t != QXmlStreamReader::Invalid)
        FPending = 0;
    else if (FPending > FLimits.MaxTokenBytes && FReader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        Stop(QStringLiteral("A part of the document is too large."));
    if (t == QXmlStreamReader::StartElement) {
        // With MaxDepth 256 the 256th nested element passes and the 257th stops the reading.
        if (++FDepth > FLimits.MaxDepth)
            Stop(QStringLiteral("The document nests too deep."));
        else if (++FElements > FLimits.MaxElements)
            Stop(QStringLiteral("The document holds too many elements."));
    } else if (t == QXmlStreamReader::EndElement) {
        --FDepth;
    } else if (t == QXmlStreamReader::Invalid && FFinished && FReader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        // Replaces the error that would ask for more data with a final one. A limit error raised
        // above no longer matches the condition and keeps its own text.
        FReader.raiseError(QStringLiteral("The document ends too early."));
    }
    return FReader.hasError() ? QXmlStreamReader::Invalid : t;
}

bool TLimitedXmlReader::ReadNextStartElement()
{
    while (!FReader.atEnd() && !FReader.hasError()) {
        const QXmlStreamReader::TokenType t = ReadNext();
        if (t == QXmlStreamReader::StartElement)
            return true;
        if (t == QXmlStreamReader::EndElement || t == QXmlStreamReader::Invalid)
            return false;
    }
    return false;
}

void TLimitedXmlReader::SkipCurrentElement()
{
    // The current start element is already counted in FDepth. From depth 3, a child goes to 4 and
    // back to 3, and the element's own end gives 2, which stops the loop.
    const int depth = FDepth;
    while (!FReader.atEnd() && !FReader.hasError() && FDepth >= depth)
        ReadNext();
}

bool IsXmlWithinLimits(const QByteArray &ADocument, const TXmlLimits &ALimits)
{
    const TServiceLock::TOutside outside;
    TLimitedXmlReader reader(ADocument, ALimits);
    while (!reader.AtEnd())
        reader.ReadNext();
    return !reader.HasError();
}

} // namespace brimservice
