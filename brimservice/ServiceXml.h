#pragma once
// Every XML document a client sends (project, library and style indexes) is
// read through this one reader: it reads a token at a time, never building a
// tree, and stops with an error as soon as the document nests deeper or holds
// more elements than its limits, so a hostile index costs no more than its
// first few hundred thousand elements. Documents may also come a piece at a
// time (an entry as it inflates).
#include <QByteArray>
#include <QXmlStreamReader>

namespace brimservice {

struct TXmlLimits
{
    int MaxDepth = 256;
    qint64 MaxElements = 200000;
    // A document that comes in pieces: no one token (a text, a tag with its
    // attributes) may take more than this before it is read.
    qint64 MaxTokenBytes = 16LL * 1024 * 1024;
};

class TLimitedXmlReader
{
public:
    explicit TLimitedXmlReader(const TXmlLimits &ALimits = {});
    explicit TLimitedXmlReader(const QByteArray &ADocument, const TXmlLimits &ALimits = {});

    // More of a document that comes in pieces; Finish after the last.
    void AddData(const QByteArray &AData);
    void Finish();

    // The next token; an error (and the end) once a limit is passed. With
    // pieces still to come, PrematureEndOfDocumentError asks for the next.
    QXmlStreamReader::TokenType ReadNext();
    // The next start element within the current one (false at its end).
    bool ReadNextStartElement();
    // To the end of the current element, counting what it holds.
    void SkipCurrentElement();

    bool AtEnd() const { return FReader.atEnd(); }
    bool HasError() const { return FReader.hasError(); }
    // The error was a limit passed (not a damaged document).
    bool PassedLimits() const { return FPassedLimits; }
    bool WaitsForData() const { return FReader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !FFinished; }
    QXmlStreamReader &Reader() { return FReader; }
    QStringView Name() const { return FReader.name(); }
    QXmlStreamAttributes Attributes() const { return FReader.attributes(); }
    int Depth() const { return FDepth; }

private:
    void Stop(const QString &AWhy);

    QXmlStreamReader FReader;
    // A whole document is handed to the reader a piece at a time as well,
    // so that no more of it is decoded than has been read.
    QByteArray FDocument;
    qsizetype FFed = 0;
    TXmlLimits FLimits;
    int FDepth = 0;
    qint64 FElements = 0;
    qint64 FPending = 0; // bytes added since the last whole token
    bool FPassedLimits = false;
    bool FFinished = true;
};

// Whether a whole document is well-formed within the limits; read before a
// tree of it is built.
bool IsXmlWithinLimits(const QByteArray &ADocument, const TXmlLimits &ALimits = {});

} // namespace brimservice
