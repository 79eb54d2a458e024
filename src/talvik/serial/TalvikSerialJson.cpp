/*
 * Builds, reads and prints a tree of ordered_json values for the serializer. Nodes are raw
 * pointers into the tree that FRootJson owns, so they die when LoadDocument replaces it. The write
 * methods go through AddToParent, and SaveDocument turns the result into text with Write and
 * AppendEscaped. Reading goes the other way: LoadDocument parses, ValueAt finds a value by name or
 * index, and TextOf turns it into text.
 */
#include "talvik/serial/TalvikSerialJson.h"

#include <QBuffer>

#include <cmath>

using json = nlohmann::ordered_json;

// The root starts as an empty object, not as JSON null, because AddToParent throws for a parent
// that is neither an object nor an array.
TJsonSerializer::TJsonSerializer(const QMetaType &type)
    : TAbstractSerializer(type), FRootJson(std::make_unique<json>(json::object()))
{
}

namespace {

void AppendEscaped(QByteArray &out, const QString &text)
{
    out += '"';
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'\b': out += "\\b"; break;
        case u'\t': out += "\\t"; break;
        case u'\n': out += "\\n"; break;
        case u'\f': out += "\\f"; break;
        case u'\r': out += "\\r"; break;
        case u'"': out += "\\\""; break;
        case u'/': out += "\\/"; break;
        case u'\\': out += "\\\\"; break;
        default:
            if (c < 32 || c > 127)
                out += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0').toUpper();
            else
                out += char(c);
        }
    }
    out += '"';
}

// Recurses into members and elements and appends to one shared buffer. The first flag puts commas
// only between entries, so an empty object gives {} and an empty array gives [].
void Write(QByteArray &out, const json &v)
{
    switch (v.type()) {
    case json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            AppendEscaped(out, QString::fromStdString(it.key()));
            out += ':';
            Write(out, it.value());
        }
        out += '}';
        break;
    }
    case json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto &e : v) {
            if (!first)
                out += ',';
            first = false;
            Write(out, e);
        }
        out += ']';
        break;
    }
    case json::value_t::string:
        AppendEscaped(out, QString::fromStdString(v.get<std::string>()));
        break;
    case json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        break;
    case json::value_t::number_integer:
        out += QByteArray::number(qint64(v.get<std::int64_t>()));
        break;
    // Kept apart from the signed case: a value above 9223372036854775807 would turn negative if
    // read as int64.
    case json::value_t::number_unsigned:
        out += QByteArray::number(quint64(v.get<std::uint64_t>()));
        break;
    case json::value_t::number_float: {
        const double d = v.get<double>();
        // JSON has no text for NaN or infinity, so they become null, which ReadTextValue later
        // reports as no value.
        out += std::isfinite(d) ? TalvikSerial::FloatToJsonText(d).toLatin1() : QByteArray("null");
        break;
    }
    default:
        out += "null";
    }
}

QString TextOf(const json &v)
{
    switch (v.type()) {
    case json::value_t::string:
        return QString::fromStdString(v.get<std::string>());
    case json::value_t::boolean:
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return QString::fromStdString(v.dump());
    default:
        // An object or an array where a simple value belongs.
        throw EConvertError(QStringLiteral("Not a simple JSON value"));
    }
}

} // namespace

QByteArray TJsonSerializer::ToCompactAscii(const json &value)
{
    QByteArray out;
    Write(out, value);
    return out;
}

// The root has no name in JSON, so the argument is ignored. The result is null after a failed
// load.
TJsonSerializer::TNode TJsonSerializer::GetRootNode(const QString &)
{
    return FRootJson.get();
}

// Lets a caller test the kind of a node first, since GetChildCount, GetChildAt and FindChild throw
// on the wrong kind.
bool TJsonSerializer::NodeFits(TNode node, bool asList) const
{
    return node && (asList ? node->is_array() : node->is_object());
}

int TJsonSerializer::GetChildCount(TNode node)
{
    if (!node->is_array())
        throw EAssertionFailed(QStringLiteral("Assertion failed: JSON array expected"));
    return int(node->size());
}

TJsonSerializer::TNode TJsonSerializer::GetChildAt(TNode node, int index)
{
    if (!node->is_array())
        throw EAssertionFailed(QStringLiteral("Assertion failed: JSON array expected"));
    if (index < 0 || size_t(index) >= node->size())
        return nullptr;
    return &(*node)[size_t(index)];
}

TJsonSerializer::TNode TJsonSerializer::FindChild(TNode node, const QString &name)
{
    if (!node->is_object())
        throw EAssertionFailed(QStringLiteral("Assertion failed: JSON object expected"));
    auto it = node->find(name.toStdString());
    return it == node->end() ? nullptr : &it.value();
}

// In an array the element is appended and the name is ignored. Both containers keep their entries
// in a vector, so adding an entry can move its siblings: use a returned pointer before the next
// entry goes into the same parent.
TJsonSerializer::TNode TJsonSerializer::AddToParent(TNode parent, const QString &name, json element)
{
    if (parent->is_array()) {
        parent->push_back(std::move(element));
        return &parent->back();
    }
    if (!parent->is_object())
        throw EAssertionFailed(QStringLiteral("Assertion failed: JSON object expected"));
    // A repeated name would give two members; the last write wins instead.
    auto &slot = (*parent)[name.toStdString()];
    slot = std::move(element);
    return &slot;
}

TJsonSerializer::TNode TJsonSerializer::AddChild(TNode parent, const QString &name)
{
    return AddToParent(parent, name, json::object());
}

TJsonSerializer::TNode TJsonSerializer::AddListNode(TNode parent, const QString &name)
{
    // AddToParent would also accept an array here; this check keeps a list from being added
    // directly inside another list.
    if (!parent->is_object())
        throw EAssertionFailed(QStringLiteral("Assertion failed: JSON object expected"));
    return AddToParent(parent, name, json::array());
}

void TJsonSerializer::WriteIntValue(TNode node, const QString &name, qint64 value, bool)
{
    // Parentheses matter: json{...} with braces would build a one-element array instead of a
    // number.
    AddToParent(node, name, json(std::int64_t(value)));
}

void TJsonSerializer::WriteFloatValue(TNode node, const QString &name, double value, bool)
{
    AddToParent(node, name, json(value));
}

void TJsonSerializer::WriteTextValue(TNode node, const QString &name, const QString &value, bool)
{
    AddToParent(node, name, json(value.toStdString()));
}

// Unlike FindChild and GetChildAt, a node of the wrong kind gives nullptr here and not an
// exception, so reading treats it as a missing value.
TJsonSerializer::TNode TJsonSerializer::ValueAt(TNode node, const QString &name, int index)
{
    if (index == -1) {
        if (!node->is_object())
            return nullptr;
        auto it = node->find(name.toStdString());
        return it == node->end() ? nullptr : &it.value();
    }
    if (!node->is_array() || index < 0 || size_t(index) >= node->size())
        return nullptr;
    return &(*node)[size_t(index)];
}

std::optional<QString> TJsonSerializer::ReadTextValue(TNode node, const QString &name, int index, bool)
{
    TNode v = ValueAt(node, name, index);
    if (!v || v->is_null())
        return std::nullopt;
    return TextOf(*v);
}

void TJsonSerializer::LoadDocument(QIODevice &stream)
{
    // A seekable device is read from its start wherever its position was; a sequential one cannot
    // seek and is read from where it stands.
    if (!stream.isSequential())
        stream.seek(0);
    const QByteArray bytes = stream.readAll();
    // The last argument turns parse exceptions off, so bad text yields a discarded value. The root
    // then becomes null, which IsNullNode reports.
    json parsed = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (parsed.is_discarded())
        FRootJson.reset();
    else
        FRootJson = std::make_unique<json>(std::move(parsed));
}

std::unique_ptr<QIODevice> TJsonSerializer::SaveDocument()
{
    auto buffer = std::make_unique<QBuffer>();
    // setData must come before open, as QBuffer ignores it on an open device. Without a root the
    // text is {}.
    buffer->setData(ToCompactAscii(FRootJson ? *FRootJson : json::object()));
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}
