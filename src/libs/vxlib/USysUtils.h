#pragma once
// Small stateless helpers used all over the program: the XML node routines
// (the only way attributes and child texts are read and written), the safe
// XML document loader and writer, string, path and file-name helpers, date
// texts, image kinds, resources and a few platform queries.
#include <QByteArray>
#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <pugixml.hpp>

class QIODevice;
class QWidget;

// ---------------------------------------------------------------- shared enumerations
// Names and order are part of the file formats where they are stored by name.

enum TDirection : int { SmHori, SmVert };
enum TPosDirection : int { DtLeft, DtRight, DtUp, DtDown };
enum TAroundDirection : int { AdLeftTop, AdTop, AdRightTop, AdRight, AdRightBottom, AdBottom, AdLeftBottom, AdLeft };
enum TAlign : int { AlLeft, AlCenter, AlRight, AlTop, AlMiddle, AlBottom };
enum TPhoneType : int { PtAllWhite, PtTopOnly, PtTopAndBottom, PtAllBlack };

// A set of values of a small enumeration (at most 64 values).
template <typename E>
class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            Include(v);
    }
    constexpr void Include(E v) { FBits |= Bit(v); }
    constexpr void Exclude(E v) { FBits &= ~Bit(v); }
    constexpr bool Contains(E v) const { return (FBits & Bit(v)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr quint64 Bits() const { return FBits; }
    constexpr bool operator==(const TEnumSet &) const = default;

private:
    static constexpr quint64 Bit(E v) { return quint64(1) << static_cast<int>(v); }
    quint64 FBits = 0;
};
using TDirections = TEnumSet<TDirection>;

// ---------------------------------------------------------------- XML documents

// Parses an XML document. A document with a DOCTYPE is refused, and no
// entity other than the five predefined ones (and character references) is
// ever expanded. On failure the document is left empty and `error` (when
// given) holds a one-line reason.
bool LoadXmlDocument(pugi::xml_document &doc, const QByteArray &data, QString *error = nullptr);
// Parses without a copy of the text: data is changed whatever the result and
// must outlive doc (pugixml's strings point into it).
bool LoadXmlDocumentInPlace(pugi::xml_document &doc, QByteArray &data, QString *error = nullptr);
bool LoadXmlDocumentFromFile(pugi::xml_document &doc, const QString &fileName, QString *error = nullptr);
// UTF-8 with the declaration <?xml version="1.0" encoding="UTF-8"?>.
QByteArray SaveXmlDocument(const pugi::xml_document &doc);
// The document as text without a declaration: indented, or without
// indentation and line breaks.
QString XmlDocumentText(const pugi::xml_document &doc, bool indent = true);
// Written to a temporary file and renamed into place. False on failure.
bool SaveXmlDocumentToFile(const pugi::xml_document &doc, const QString &fileName, QString *error = nullptr);

// ---------------------------------------------------------------- XML node routines
// Names are compared exactly. A null node reads as missing and ignores
// writes. Readers never raise: a missing, empty or unconvertible value gives
// the default (ReadAttrStr/ReadChildStr answer a present empty text as it is).

pugi::xml_node GetChildNode(const pugi::xml_node &node, const QString &name);
bool HasChildNode(const pugi::xml_node &node, const QString &name);
// Removes every attribute and child; the node keeps its name and place.
void ClearXmlNode(pugi::xml_node node);
// Replaces the destination's attributes and children by copies of the
// source's; the destination's name stays.
void CopyXmlNode(pugi::xml_node dest, const pugi::xml_node &source);
// The concatenated text of all descendant text nodes.
QString XmlNodeText(const pugi::xml_node &node);
// The indentation depth at which pugixml prints the node's children.
unsigned XmlChildDepth(const pugi::xml_node &node);

QString ReadAttrStr(const pugi::xml_node &node, const QString &name, const QString &defaultValue = QString());
bool ReadAttrBool(const pugi::xml_node &node, const QString &name, bool defaultValue = false);
int ReadAttrInt(const pugi::xml_node &node, const QString &name, int defaultValue = 0);
qint64 ReadAttrInt64(const pugi::xml_node &node, const QString &name, qint64 defaultValue = 0);
float ReadAttrFloat(const pugi::xml_node &node, const QString &name, float defaultValue = 0);

QString ReadChildStr(const pugi::xml_node &node, const QString &name, const QString &defaultValue = QString());
bool ReadChildBool(const pugi::xml_node &node, const QString &name, bool defaultValue = false);
int ReadChildInt(const pugi::xml_node &node, const QString &name, int defaultValue = 0);
qint64 ReadChildInt64(const pugi::xml_node &node, const QString &name, qint64 defaultValue = 0);
float ReadChildFloat(const pugi::xml_node &node, const QString &name, float defaultValue = 0);

// An existing attribute keeps its place; a new one goes to the end.
void WriteAttrStr(pugi::xml_node node, const QString &name, const QString &value);
void WriteAttrBool(pugi::xml_node node, const QString &name, bool value);
void WriteAttrInt(pugi::xml_node node, const QString &name, int value);
void WriteAttrInt64(pugi::xml_node node, const QString &name, qint64 value);
void WriteAttrFloat(pugi::xml_node node, const QString &name, float value);

// Finds or appends the child element, then makes one text node its whole content.
void WriteChildStr(pugi::xml_node node, const QString &name, const QString &value);
void WriteChildBool(pugi::xml_node node, const QString &name, bool value);
void WriteChildInt(pugi::xml_node node, const QString &name, int value);
void WriteChildInt64(pugi::xml_node node, const QString &name, qint64 value);
void WriteChildFloat(pugi::xml_node node, const QString &name, float value);

// ---------------------------------------------------------------- strings, paths and names

// Case-insensitive equality folding ASCII letters; with `linguistic` both
// texts are first lower-cased by the user's locale.
bool TextEquals(const QString &a, const QString &b, bool linguistic = false);
// Up to (not including) the first line feed.
QString FirstLine(const QString &text);
// Mode 1: a comma list (double quotes protect commas); when that gives one
// item, the split at the full-width comma stands. Mode 0: lines. Any other
// mode raises EBrimError "Delimite mode error.".
void SplitText(QStringList &list, int mode, const QString &text);
// Chinese characters replaced by the upper-case initial of their reading.
QString GetPinyinInitials(const QString &text);
// 36 upper-case hexadecimal characters in 8-4-4-4-12 groups, no braces.
QString NewGUIDString();
QString ToWindowsPath(const QString &path);
bool IsHttpURL(const QString &text);
// Removes \ / : ? * " < > | and the dot. The flag has no effect.
QString ReplaceInvalidFileChars(const QString &text, bool flag = false);
// False when the name starts or ends with a dot or holds a forbidden
// character (with `withDot`, a dot anywhere is forbidden too).
bool IsValidFileName(const QString &name, bool withDot = false);
// The client platform name requests to the product's web service carry.
QString GetPlatformName();

// Date texts use the classic pattern letters (yyyy, mm, dd, hh, nn, ss, zzz;
// "mm" right after an hour means minutes). An empty date format takes the
// user's locale. The time is left out when it is exactly midnight.
QString DateTimeToText(const QString &dateFormat, const QString &timeFormat, const QDateTime &value);
QDateTime ISO8601ToDateTime(const QString &text); // in UTC; invalid on bad text
QString DateTimeToISO8601(const QDateTime &value); // value taken as UTC

// 0 BMP, 1 JPEG, 2 GIF, 3 PCX, 4 PNG, 5 unknown (also empty or unreadable).
int GetImageFileType(const QString &fileName);

// ---------------------------------------------------------------- resources, forms, platform

// Built-in resources are Qt resources below ":/"; names are matched without
// regard to letter case. Raises EResourceNotFound when missing.
std::unique_ptr<QIODevice> GetResourceStream(const QString &name);
// Look-ups by key go through an index of ":/" built once; a resource file
// registered later must say so, so register them with BRIM_INIT_RESOURCE.
void NoteResourcesRegistered();
#define BRIM_INIT_RESOURCE(name)                                                                              \
    do {                                                                                                     \
        Q_INIT_RESOURCE(name);                                                                               \
        NoteResourcesRegistered();                                                                           \
    } while (false)
// A decoded image of the resource, or a null image.
QImage LoadBitmapFromResourceKey(const QString &key);
QImage LoadBitmapFromResource(const QString &resourcePath);
// "components/wireframe/alarm" -> "components_wireframe_alarm".
QString ResourceKeyOfPath(const QString &resourcePath);

QSize DefaultDialogSize();
// The nearest window above the widget, or null.
QWidget *GetParentForm(QWidget *control);
// The application's main window (set by the shell at start-up).
void SetMainForm(QWidget *form);
QWidget *GetMainForm();
// The active window when it is modal, else the main window; null while no
// window of the program is active (another program is). Right after a window
// of ours closed, before the window system activates the next, the program
// counts as still active.
QWidget *GetActiveForm();
// A widget's place in its parent's stacking order of child widgets (0 the
// bottom one); -1 without a parent.
int ChildIndexOf(const QWidget *control);
// Puts a widget at that place among its parent's other child widgets; an
// index past the last one puts it on top.
void MoveToChildIndex(QWidget *control, int index);
// The window's client area painted into an image at the screen scale.
QImage FormToBitmap(QWidget *form);
// Qt::ArrowCursor restores the normal cursor.
void SetCursor(const QCursor &cursor);
QPointF GetMousePos();
QString GetDefaultFontFamily();
double GetDefaultFontSize();
bool HasCtrl(Qt::KeyboardModifiers shift);
// Operating-system description for error reports, lines ended by CR LF.
QString GetOSInfo();

// Debug channel output (not the log files).
void LogVariant(const QVariant &value);
void LogRect(const QRectF &rect);
void LogValues(const QVariantList &values);
