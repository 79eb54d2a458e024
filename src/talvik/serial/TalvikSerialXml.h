#pragma once
// XML back-end of the serializer: a root element named after the type (or
// its root attribute), one child element per member, list items as "item"
// elements. Attributes and texts go through the XML node routines.
#include "talvik/serial/TalvikSerial.h"

#include <pugixml.hpp>

class TXmlSerializer : public TAbstractSerializer<pugi::xml_node>
{
public:
    explicit TXmlSerializer(const QMetaType &type);

protected:
    using TNode = pugi::xml_node;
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
    bool IsNullNode(TNode node) const override { return !node; }

private:
    std::unique_ptr<pugi::xml_document> FXmlDocument;
    QString FLoadError;
};
