#pragma once
// A page for the basic components: a page layer of a chosen platform that
// records what the components tell the editor, a root group shown in a
// scene, the catalogue and defaults loaded, and helpers to write, read and
// draw the page.
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimRootGroup.h"
#include "libs/vxlib/USysUtils.h"
#include "platform/PlatformControl.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace basictest {

class TRecordingEditor : public IWorkerEditor
{
public:
    QStringList Notified;
    QMap<QString, bool> Enabled;
    int SelectionUpdates = 0;
    void DisplayPropertiesInInspector(const QString &, bool, bool) override {}
    void EnabledPropertiesInInspector(const QString &APropName, bool AIsEnabled) override
    {
        Enabled[APropName] = AIsEnabled;
    }
    void NotifyPropertiesChange(TBrimComponent *, const QStringList &APropNames, bool) override
    {
        Notified += APropNames;
    }
    void UpdateSelection(bool) override { ++SelectionUpdates; }
};

class TBasicPage : public IPageWorkerLayer, public IBrimPageWorker
{
public:
    explicit TBasicPage(TBrimPlatform APlatform = MtDesktop) : Platform(APlatform)
    {
        brim::test::EnsureInterfaceTexts();
        static const bool loaded = [] {
            ComModelManager().Init(BcWireframe);
            return ComModelManager().Load();
        }();
        EXPECT_TRUE(loaded);
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, static_cast<IPageWorkerLayer *>(this)));
        Root->SetSize(800, 600);
        Scene.addItem(Root.get());
    }
    ~TBasicPage() override
    {
        Scene.removeItem(Root.get());
        Root.reset();
    }

    TBrimPlatform Platform;
    bool Preview = false;
    TRecordingEditor Editor;
    TControlScene Scene;
    std::unique_ptr<TBrimRootGroup> Root;

    IWorkerEditor *GetWorkerEditor() override { return &Editor; }
    TBrimPlatform GetPageDocumentPlatform() override { return Platform; }
    bool GetIsPreview() override { return Preview; }
    float GetScaleValue() override { return 1; }
    bool GetIsLandscape() override { return false; }
    TBrimGroup *GetRootGroup() override { return Root.get(); }
    TBrimGroup *GetActiveGroup() override { return Root.get(); }
    bool HasCurrentPage() override { return true; }

    template <class T = TBrimComponent>
    T *Create(const QString &ATypeID, const QPointF &APos = QPointF(10, 10))
    {
        TBrimComponent *com = Root->CreateNewCom(ATypeID, APos, false, QString());
        return dynamic_cast<T *>(com);
    }

    // The page's "controls" element as text.
    QString SaveText()
    {
        pugi::xml_document doc;
        pugi::xml_node controls = doc.append_child("controls");
        Root->SaveControls(controls);
        std::ostringstream out;
        doc.print(out, "  ", pugi::format_indent);
        return QString::fromStdString(out.str());
    }

    void LoadText(const QString &AText)
    {
        pugi::xml_document doc;
        ASSERT_TRUE(LoadXmlDocument(doc, AText.toUtf8()));
        Root->LoadControls(doc.document_element());
    }

    // The page drawn by the scene, white behind it.
    QImage Render(const QRectF &ASource = QRectF(0, 0, 400, 400))
    {
        QImage image(ASource.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        Scene.render(&p, QRectF(QPointF(0, 0), ASource.size()), ASource);
        p.end();
        return image;
    }
};

// A pointer move without a pressed button, delivered as the window system
// would (the test library only moves the cursor for those).
inline void HoverTo(QWidget *AWidget, const QPoint &APos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(APos), AWidget->mapToGlobal(QPointF(APos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &move);
}

// Page XML of one control with the given child elements.
inline QString ControlsXml(const QString &ATypeID, const QString &AChildren, int AW = -1, int AH = -1)
{
    QString size;
    if (AW >= 0)
        size += QStringLiteral(" w=\"%1\"").arg(AW);
    if (AH >= 0)
        size += QStringLiteral(" h=\"%1\"").arg(AH);
    return QStringLiteral("<controls><control controlID=\"C1\" controlTypeID=\"%1\" x=\"10\" y=\"10\"%2 "
                          "zOrder=\"0\">%3</control></controls>")
        .arg(ATypeID, size, AChildren);
}

} // namespace basictest
