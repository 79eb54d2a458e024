#pragma once
// Reads and writes the typed property children of one component's "control"
// element: a missing or empty child reads as the type's default, and a value
// equal to the default is not written.
#include "components/core/UBrimComHooks.h"

class TBrimComDefaultData;

class TBrimComXmlReader : public IBrimComXmlReader
{
public:
    explicit TBrimComXmlReader(const QString &ATypeID) : FTypeID(ATypeID) {}

    void SetComXmlNode(pugi::xml_node ANode) override { FXmlNode = ANode; }
    pugi::xml_node ComXmlNode() const { return FXmlNode; }
    const QString &TypeID() const { return FTypeID; }

    QString ReadXmlString(const QString &AName) override;
    bool ReadXmlBoolean(const QString &AName) override;
    float ReadXmlFloat(const QString &AName) override;
    qint64 ReadXmlInteger(const QString &AName) override;
    void WriteXmlString(const QString &AName, const QString &AValue) override;
    void WriteXmlBoolean(const QString &AName, bool AValue) override;
    void WriteXmlFloat(const QString &AName, float AValue) override;
    void WriteXmlInteger(const QString &AName, qint64 AValue) override;

    // The conversions of the typed reads, shared with other readers of
    // default-backed texts.
    static bool TextToBoolean(const QString &AText);
    static qint64 TextToInteger(const QString &AText);
    static float TextToFloat(const QString &AText);

private:
    const TBrimComDefaultData *Defaults();

    const TBrimComDefaultData *FComDefaultData = nullptr;
    pugi::xml_node FXmlNode;
    QString FTypeID;
};
