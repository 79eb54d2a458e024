#pragma once
// Helpers of the web components' tests: the basic tests' page fixture, a
// view on it for real mouse input, item areas and colour checks.
#include "basic/BasicFixture.h"
#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimComText.h"

#include <QGraphicsView>
#include <QTest>

namespace webtest {

using basictest::ControlsXml;
using basictest::TBasicPage;

inline QRectF LinkArea(TBrimComponent *ACom, int AIndex)
{
    const TBrimLinks *links = ACom->LinkList();
    return links && AIndex < links->Count() ? links->Items[AIndex]->Area.Coords : QRectF(-1, -1, -1, -1);
}

inline int LinkCount(TBrimComponent *ACom)
{
    return ACom->LinkList() ? ACom->LinkList()->Count() : 0;
}

inline int EntryCount(TBrimComponent *ACom)
{
    return ACom->EntryList() ? ACom->EntryList()->Count() : 0;
}

// The page drawn, AArea of it (page coordinates).
inline QImage Shot(TBasicPage &APage, const QRectF &AArea)
{
    return APage.Render(AArea);
}

inline QRgb Rgb(TAlphaColor AColor)
{
    return QColor::fromRgba(AColor).rgb();
}

// The control element of a component as text (without its ID).
inline QString ControlText(TBrimComponent *ACom)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    ACom->PropertyToXML(n);
    n.remove_attribute("controlID");
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// A view on the page for clicks, with the page's origin at the view's.
class TPageView
{
public:
    explicit TPageView(TBasicPage &APage) : View(&APage.Scene)
    {
        View.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        View.setSceneRect(0, 0, 800, 600);
        View.resize(820, 620);
        View.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&View));
    }
    void Click(TBrimComponent *ACom, const QPointF &ALocal)
    {
        const QPoint at = View.mapFromScene(ACom->LocalToAbsolute(ALocal));
        basictest::HoverTo(View.viewport(), at);
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, at);
    }
    QGraphicsView View;
};

} // namespace webtest
