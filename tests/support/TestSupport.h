#pragma once
// Small helpers shared by the test executables.
#include <QByteArray>
#include <QString>

#include <ostream>
#include <string>

namespace pugi {
class xml_node;
}

// Readable texts in test messages (found by argument lookup for QString).
inline void PrintTo(const QString &AText, std::ostream *AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}

namespace brim::test {

// Absolute path of a fixture below tests/.
QString FixturePath(const QString &relative);
// Writes bytes to a file, creating its folder. Returns false on failure.
bool WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);
// Loads the English interface texts unless a language is loaded already.
void EnsureInterfaceTexts();
// An XML node as text without indentation or line breaks.
std::string RawXml(const pugi::xml_node &node);
// A GIF of AFrames one-pixel frames on a logical screen of AWidth by
// AHeight, padded with a comment to exactly ASize bytes; empty when ASize is
// too small for the frames.
QByteArray GifBytes(int AFrames, int ASize, int AWidth = 1, int AHeight = 1);

} // namespace brim::test
