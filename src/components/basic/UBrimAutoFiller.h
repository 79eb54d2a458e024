#pragma once
// Sample paragraphs for new text areas, read from "paraDemo.dat" in the
// program's "dat" folder the first time they are asked for.
#include <QString>
#include <QStringList>

class TBrimAutoFillTexter
{
public:
    // A random line of the list (never its last line) followed by CRLF; the
    // empty text when the list is empty.
    static QString MakeText();
};

namespace UBrimAutoFiller {
// The loaded lines; empty when the file is missing or unreadable.
QStringList &SampleParagraphs();
// Reads the file again (replacing the list); any error leaves it empty.
void LoadSampleParagraphs(const QString &AFileName);
} // namespace UBrimAutoFiller
