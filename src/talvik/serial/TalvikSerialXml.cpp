/*
 * Stores the serializer's values as elements and attributes of a pugixml document. Numbers are
 * turned into text and written by WriteTextValue. Reading finds a value by name, or by position
 * among the child elements when an index is given. The document belongs to FXmlDocument, and node
 * handles point into it, so handles taken before LoadDocument must not be used after it.
 */
#include "talvik/serial/TalvikSerialXml.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>

TXmlSerializer::TXmlSerializer(const QMetaType &type)
    : TAbstractSerializer(type), FXmlDocument(std::make_unique<pugi::xml_document>())
{
}

namespace {

pugi::xml_node AppendElement(pugi::xml_node parent, const QString &name)
{
    return parent.append_child(name.toUtf8().constData());
}

} // namespace

// Serves both directions: an existing root is returned whatever its name, and a new one is added
// only when the document has none and a name is given. An empty name is a pure look-up and can
// return a null node.
TXmlSerializer::TNode TXmlSerializer::GetRootNode(const QString &name)
{
    pugi::xml_node root = FXmlDocument->document_element();
    if (!root && !name.isEmpty())
        root = AppendElement(*FXmlDocument, name);
    return root;
}

// Counts only elements, by the same test as GetChildAt, so the indexes 0 to count - 1 all resolve.
// For a text, an element, a comment and an element the count is 2, and index 1 is the last one.
int TXmlSerializer::GetChildCount(TNode node)
{
    int n = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            ++n;
    return n;
}

TXmlSerializer::TNode TXmlSerializer::GetChildAt(TNode node, int index)
{
    int i = 0;
    // The type test comes first, so i moves on only for elements.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && i++ == index)
            return c;
    return {};
}

TXmlSerializer::TNode TXmlSerializer::FindChild(TNode node, const QString &name)
{
    return GetChildNode(node, name);
}

TXmlSerializer::TNode TXmlSerializer::AddChild(TNode parent, const QString &name)
{
    return AppendElement(parent, name);
}

TXmlSerializer::TNode TXmlSerializer::AddListNode(TNode parent, const QString &name)
{
    return AppendElement(parent, name);
}

void TXmlSerializer::WriteIntValue(TNode node, const QString &name, qint64 value, bool asAttribute)
{
    WriteTextValue(node, name, QString::number(value), asAttribute);
}

void TXmlSerializer::WriteFloatValue(TNode node, const QString &name, double value, bool asAttribute)
{
    WriteTextValue(node, name, FloatToStrInv(value), asAttribute);
}

void TXmlSerializer::WriteTextValue(TNode node, const QString &name, const QString &value, bool asAttribute)
{
    if (asAttribute) {
        WriteAttrStr(node, name, value);
        return;
    }
    // Always a new element: list items repeat the same name. The holder element
    // is a scratch parent so that the node routine writes the text.
    pugi::xml_document scratch;
    pugi::xml_node holder = scratch.append_child("h");
    WriteChildStr(holder, name, value);
    // append_copy makes a deep copy that belongs to the target document, so the result outlives
    // scratch.
    node.append_copy(holder.first_child());
}

// An index other than -1 selects by position and ignores both the name and asAttribute. In the
// named cases existence is tested before reading, so that a missing value gives nullopt and stays
// distinct from an empty text.
std::optional<QString> TXmlSerializer::ReadTextValue(TNode node, const QString &name, int index, bool asAttribute)
{
    if (index != -1) {
        pugi::xml_node c = GetChildAt(node, index);
        if (!c)
            return std::nullopt;
        return XmlNodeText(c);
    }
    if (asAttribute) {
        if (!node.attribute(name.toUtf8().constData()))
            return std::nullopt;
        return ReadAttrStr(node, name);
    }
    if (!HasChildNode(node, name))
        return std::nullopt;
    return ReadChildStr(node, name);
}

void TXmlSerializer::LoadDocument(QIODevice &stream)
{
    if (!stream.isSequential())
        stream.seek(0);
    FXmlDocument = std::make_unique<pugi::xml_document>();
    FLoadError.clear();
    // A failed parse can leave part of a tree behind; the reset drops it, so the document then has
    // no root element.
    if (!LoadXmlDocument(*FXmlDocument, stream.readAll(), &FLoadError))
        FXmlDocument->reset();
}

std::unique_ptr<QIODevice> TXmlSerializer::SaveDocument()
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(SaveXmlDocument(*FXmlDocument));
    buffer->open(QIODevice::ReadOnly);
    buffer->seek(buffer->size());
    return buffer;
}
