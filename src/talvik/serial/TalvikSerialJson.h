#pragma once
// JSON back-end of the serializer: a root object; members are written in the
// order of the type's members, the text is compact pure ASCII.
#include "talvik/serial/TalvikSerial.h"

#include <nlohmann/json.hpp>

class TJsonSerializer : public TAbstractSerializer<nlohmann::ordered_json *>
{
public:
    explicit TJsonSerializer(const QMetaType &type);

    // Compact ASCII text of a JSON value (characters outside 32..127 as \uXXXX,
    // the slash escaped), as the serializer writes it.
    static QByteArray ToCompactAscii(const nlohmann::ordered_json &value);

    template <typename T> static QByteArray SerializeValue(const T &value)
    {
        TJsonSerializer s(QMetaType::fromType<T>());
        return s.Serialize(QVariant::fromValue(value))->readAll();
    }

protected:
    using TNode = nlohmann::ordered_json *;
    TNode GetRootNode(const QString &name) override;
    int GetChildCount(TNode node) override;
    TNode GetChildAt(TNode node, int index) override;
    TNode FindChild(TNode node, const QString &name) override;
    TNode AddChild(TNode parent, const QString &name) override;
    TNode AddListNode(TNode parent, const QString &name) override;
    void WriteIntValue(TNode node, const QString &name, qint64 value, bool asAttribute) override;
    void WriteFloatValue(TNode node, const QString &name, double value, bool asAttribute) override;
    void WriteTextValue(TNode node, const QString &name, const QString &value, bool asAttribute) override;
    std::optional<QString> ReadTextValue(TNode node, const QString &name, int index, bool asAttribute) override;
    void LoadDocument(QIODevice &stream) override;
    std::unique_ptr<QIODevice> SaveDocument() override;
    bool IsNullNode(TNode node) const override { return node == nullptr; }
    bool NodeFits(TNode node, bool asList) const override;

private:
    TNode AddToParent(TNode parent, const QString &name, nlohmann::ordered_json element);
    // The member (index -1) or the array element (index >= 0) to read.
    TNode ValueAt(TNode node, const QString &name, int index);

    std::unique_ptr<nlohmann::ordered_json> FRootJson;
};
