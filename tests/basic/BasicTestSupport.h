#pragma once
// The basic components' tests: the components registered in the factory, the
// catalogue loaded, a page layer that is or is not the page editor, and
// helpers to make, write, read and draw components.
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimKeptXmlCom.h"
#include "components/core/UBrimRootGroup.h"
#include "libs/vxlib/USysUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <memory>
#include <sstream>

namespace textcoms {

class TLayer : public IPageWorkerLayer
{
public:
    TBrimPlatform Platform = MtDesktop;
    QStringList Notified;
    class TEditor : public IWorkerEditor
    {
    public:
        TLayer *Owner = nullptr;
        QMap<QString, bool> Enabled;
        void DisplayPropertiesInInspector(const QString &, bool, bool) override {}
        void EnabledPropertiesInInspector(const QString &APropName, bool AIsEnabled) override
        {
            Enabled[APropName] = AIsEnabled;
        }
        void NotifyPropertiesChange(TBrimComponent *, const QStringList &APropNames, bool) override
        {
            Owner->Notified += APropNames;
        }
        void UpdateSelection(bool) override {}
    } Editor;
    bool Preview = false;

    TLayer() { Editor.Owner = this; }
    IWorkerEditor *GetWorkerEditor() override { return &Editor; }
    TBrimPlatform GetPageDocumentPlatform() override { return Platform; }
    bool GetIsPreview() override { return Preview; }
    float GetScaleValue() override { return 1; }
    bool GetIsLandscape() override { return false; }
};

// The page editor's own layer: components measure at once and take clicks.
class TWorkerLayer : public TLayer, public IBrimPageWorker
{
};

inline QString XmlText(const pugi::xml_node &ANode)
{
    std::ostringstream out;
    ANode.print(out, "  ", pugi::format_indent);
    return QString::fromStdString(out.str());
}

// The element without its ID, which a second component always renews.
inline QString XmlWithoutID(const pugi::xml_node &ANode)
{
    pugi::xml_document copy;
    pugi::xml_node n = copy.append_copy(ANode);
    n.remove_attribute("controlID");
    return XmlText(n);
}

inline std::unique_ptr<TBrimComponent> Create(const QString &AType, IPageWorkerLayer *ALayer)
{
    return std::unique_ptr<TBrimComponent>(BrimFactory->CreateComponent(AType, nullptr, ALayer, -1));
}

template <class T>
std::unique_ptr<T> CreateAs(const QString &AType, IPageWorkerLayer *ALayer)
{
    std::unique_ptr<TBrimComponent> c = Create(AType, ALayer);
    T *t = dynamic_cast<T *>(c.get());
    if (!t)
        return nullptr;
    c.release();
    return std::unique_ptr<T>(t);
}

// The component drawn alone on a scene into a transparent picture.
inline QImage Render(TBrimComponent *ACom)
{
    QGraphicsScene scene;
    scene.addItem(ACom);
    const QRectF r(0, 0, std::max(1.0f, ACom->Width()), std::max(1.0f, ACom->Height()));
    QImage image(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), r.size()), ACom->mapRectToScene(r));
    }
    scene.removeItem(ACom);
    return image;
}

inline int DistinctColours(const QImage &AImage)
{
    QSet<QRgb> colours;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            colours.insert(AImage.pixel(x, y));
    return static_cast<int>(colours.size());
}

} // namespace textcoms
