#pragma once
// Stand-ins for the component base's neighbours (page layer, model catalogue,
// typed XML reader with the "ComBase" defaults, a group) used by the tests.
#include "components/core/UBrimComBase.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QHash>
#include <QMap>
#include <QStringList>

namespace comfakes {

// The default texts of the base entry, as the default-value table has them.
inline QHash<QString, QString> ComBaseDefaults()
{
    return {
        {"isShow", "True"},
        {"caption", ""},
        {"locked", "False"},
        {"sizeLocked", "False"},
        {"color", "4294967295"},
        {"borderColor", "4284900966"},
        {"borderVisible", "True"},
        {"isAutoSize", "False"},
        {"status", "MsEnabled"},
        {"opacity", "1"},
        {"isCommentCom", "False"},
        {"canMove", "True"},
        {"alias", ""},
        {"rotation", "0"},
        {"externalURL", ""},
        {"remarkText", ""},
        {"verticalScrollbarShow", "False"},
        {"verticalScrollbarProgress", "0"},
        {"horizontalScrollbarShow", "False"},
        {"horizontalScrollbarProgress", "0"},
        {"UseShadowEffect", "False"},
        {"ShadowColor", "4278190080"},
        {"ShadowOffset", "3"},
        {"ShadowAngle", "45"},
        {"ShadowBlur", "0.5"},
    };
}

class TFakeXmlReader : public IBrimComXmlReader
{
public:
    explicit TFakeXmlReader(QHash<QString, QString> defaults) : FDefaults(std::move(defaults)) {}
    void SetComXmlNode(pugi::xml_node ANode) override { FNode = ANode; }
    QString ReadXmlString(const QString &AName) override
    {
        const QString text = XmlNodeText(GetChildNode(FNode, AName));
        return text.isEmpty() ? FDefaults.value(AName) : text;
    }
    bool ReadXmlBoolean(const QString &AName) override
    {
        bool b = false;
        return TryStrToBool(ReadXmlString(AName), b) && b;
    }
    float ReadXmlFloat(const QString &AName) override
    {
        return static_cast<float>(StrToFloatDefInv(ReadXmlString(AName), 0));
    }
    qint64 ReadXmlInteger(const QString &AName) override
    {
        qint64 v = 0;
        return TryStrToInt64(ReadXmlString(AName), v) ? v : 0;
    }
    void WriteXmlString(const QString &AName, const QString &AValue) override
    {
        if (AValue != FDefaults.value(AName))
            WriteChildStr(FNode, AName, AValue);
    }
    void WriteXmlBoolean(const QString &AName, bool AValue) override { WriteXmlString(AName, BoolToStr(AValue)); }
    void WriteXmlFloat(const QString &AName, float AValue) override
    {
        WriteXmlString(AName, FloatToStrInv(static_cast<double>(AValue)));
    }
    void WriteXmlInteger(const QString &AName, qint64 AValue) override
    {
        WriteXmlString(AName, QString::number(AValue));
    }

private:
    QHash<QString, QString> FDefaults;
    pugi::xml_node FNode;
};

class TFakeModel : public IBrimComModel
{
public:
    QString Name = QStringLiteral("Test Com");
    QSize Measured{120, 44};
    QString GetDisplayName() const override { return Name; }
    QMarginsF GetCanvasPadding() const override { return {}; }
    QSize GetMeasuredSize(TBrimPlatform) const override { return Measured; }
};

class TFakeEditor : public IWorkerEditor
{
public:
    QMap<QString, bool> Enabled;
    QStringList Notified;
    void DisplayPropertiesInInspector(const QString &, bool, bool) override {}
    void EnabledPropertiesInInspector(const QString &APropName, bool AIsEnabled) override
    {
        Enabled[APropName] = AIsEnabled;
    }
    void NotifyPropertiesChange(TBrimComponent *, const QStringList &APropNames, bool) override
    {
        Notified += APropNames;
    }
    void UpdateSelection(bool) override {}
};

class TFakeLayer : public IPageWorkerLayer
{
public:
    TBrimPlatform Platform = MtDesktop;
    TFakeEditor Editor;
    bool ValueFromInspector = false;
    int ValueFromInspectorSets = 0;
    IWorkerEditor *GetWorkerEditor() override { return &Editor; }
    TBrimPlatform GetPageDocumentPlatform() override { return Platform; }
    bool GetIsPreview() override { return false; }
    float GetScaleValue() override { return 1; }
    bool GetIsLandscape() override { return false; }
    void SetIsValueFromInspector(bool AValue) override
    {
        ValueFromInspector = AValue;
        ++ValueFromInspectorSets;
    }
};

// Registers the fakes for the lifetime of a test.
struct TFakeServices
{
    TFakeModel Model;
    TFakeLayer Layer;
    QHash<QString, QString> Defaults = ComBaseDefaults();

    TFakeServices()
    {
        RegisterComModelFinder([this](const QString &id) -> IBrimComModel * {
            return id == QLatin1String("NoModel") ? nullptr : &Model;
        });
        RegisterComXmlReaderCreator(
            [this](const QString &) { return std::make_unique<TFakeXmlReader>(Defaults); });
    }
    ~TFakeServices()
    {
        RegisterComModelFinder({});
        RegisterComXmlReaderCreator({});
    }
};

// A plain component with a few published properties of the kinds subclasses
// publish (a colour, a text), painting its colour over its rect.
class TTestCom : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool SizeLocked READ SizeLocked WRITE SetSizeLocked)

public:
    using TBrimComponent::TBrimComponent;
    QString Text() const { return FText; }
    void SetText(const QString &v) { FText = v; }
    bool FailInInit = false;
    bool Composite = false;

protected:
    void InitializeCom() override
    {
        TBrimComponent::InitializeCom();
        if (FailInInit)
            throw std::runtime_error("subclass step failed");
    }
    bool IsCompositeCom() const override { return Composite; }
    void DrawCom(TCanvas &Canvas) override
    {
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, GetColor()));
    }

private:
    QString FText;
};

// A group as the component base sees it: holds its items and frees them
// itself, last to first, before its own base goes.
class TFakeGroup : public TBrimComponent, public IBrimComGroup
{
    Q_OBJECT

public:
    using TBrimComponent::TBrimComponent;
    ~TFakeGroup() override
    {
        Destroying();
        while (!FItems.isEmpty())
            delete FItems.takeLast();
    }
    TBrimGroup *AsGroup() override { return nullptr; }
    TBrimComponent *AsComponent() override { return this; }
    QList<TBrimComponent *> &GetComItems() override { return FItems; }
    void ReorderChildZOrders() override
    {
        for (int i = 0; i < FItems.size(); ++i)
            FItems[i]->SetZOrder(i);
    }
    bool GetIsInEditMode() override { return true; }
    void ClearSelection(bool) override { Selection.clear(); }
    void SelectOnly(TBrimComponent *c) override { Selection = {c}; }
    QList<TBrimComponent *> Selection;

protected:
    void DrawCom(TCanvas &Canvas) override
    {
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, GetColor()));
    }

private:
    QList<TBrimComponent *> FItems;
};

} // namespace comfakes
