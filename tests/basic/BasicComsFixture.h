#pragma once
// A page of the basic components: a root group on a stand-in page worker,
// shown in a graphics view when a test needs the mouse or a picture.
#include "comcore/GroupFakes.h"
#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/basic/UBrimComRapid.h"
#include "resources/UAppUtils.h"

#include <QDir>
#include <QGraphicsView>

#include <gtest/gtest.h>

namespace basicfixture {

inline void SetPreviewDeep(TBrimComponent *ACom, bool AValue)
{
    ACom->SetIsPreview(AValue);
    if (auto *g = dynamic_cast<TBrimGroup *>(ACom))
        for (TBrimComponent *c : g->Items())
            SetPreviewDeep(c, AValue);
}

inline std::string ControlXml(TBrimComponent *ACom)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    ACom->PropertyToXML(n);
    return groupfakes::RawXml(n);
}

// Counts the pixels that are not fully transparent.
inline int PaintedPixels(const QImage &AImage)
{
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qAlpha(AImage.pixel(x, y)) != 0)
                ++n;
    return n;
}

class BasicComsTest : public ::testing::Test
{
protected:
    groupfakes::TGroupWorker Worker;
    TControlScene Scene;
    std::unique_ptr<TBrimRootGroup> Root;

    void SetUp() override
    {
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Worker));
        Root->SetSize(1000, 800);
        Scene.setSceneRect(0, 0, 1000, 800);
        Scene.addItem(Root.get());
        Worker.Root = Root.get();
        QDir().mkpath(GetTempDir());
    }
    void TearDown() override { Root.reset(); }

    template <class T>
    T *Create(const QString &ATypeID, const QPointF &APos = QPointF(10, 10), TBrimGroup *AIn = nullptr)
    {
        TBrimGroup *g = AIn ? AIn : Root.get();
        auto *c = dynamic_cast<T *>(g->CreateNewCom(ATypeID, APos, false, QString()));
        EXPECT_NE(c, nullptr) << ATypeID.toStdString();
        return c;
    }
    QList<TBrimComponent *> Load(const QString &AControls, TBrimGroup *AInto = nullptr)
    {
        QList<TBrimComponent *> list;
        (AInto ? AInto : Root.get())
            ->CreateComItemsByXMLStr("<controls>" + AControls + "</controls>", &list, QPointF(),
                                     TCreateComFromXMLZOrderMode::zmForceEqual, false);
        return list;
    }
    // A picture file in the temp folder, where project pictures live.
    static QString TempPicture(const QString &AName, const QImage &AImage)
    {
        const QString path = GetTempDir() + QLatin1Char('/') + AName;
        EXPECT_TRUE(AImage.save(path, "PNG"));
        return path;
    }
    static QImage Checker(int w, int h)
    {
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xFFFF0000 : 0xFF0000FF);
        return img;
    }
    // The page's pixels under the component, as the page shows it.
    QImage Render(TBrimComponent *ACom)
    {
        const QRectF r = ACom->GetAbsoluteRect();
        QImage img(static_cast<int>(r.width()), static_cast<int>(r.height()), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        Scene.render(&p, QRectF(0, 0, img.width(), img.height()), r);
        return img;
    }
    // How many pixels under the component change when it is drawn.
    int PixelsDrawnBy(TBrimComponent *ACom)
    {
        const QImage shown = Render(ACom);
        ACom->setVisible(false);
        const QImage hidden = Render(ACom);
        ACom->setVisible(true);
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != hidden.pixel(x, y))
                    ++n;
        return n;
    }
};

} // namespace basicfixture
