/*
 * Sets up a page of factory-made components for each test, and writes, reloads and paints single
 * components on it. SetUp loads the catalogue before it creates the root group that the other
 * methods work on. RoundTrip joins ToXml and LoadXml and compares the two texts, leaving the copy
 * on the page beside the original. Render returns a picture whose colours CountNear can count.
 */
#include "BasicFakes.h"

#include "components/core/UBrimComModels.h"
#include "support/TestSupport.h"
#include "support/ComponentsAsRead.h"

#include <QPainter>
#include <QRegularExpression>

#include <sstream>

namespace basicfakes {

void BasicPage::SetUp()
{
    brim::test::EnsureInterfaceTexts();
    ComModelManager().Init(BcWireframe);
    // A failure here ends SetUp with Root still null, and the test framework then skips the test
    // body.
    ASSERT_TRUE(ComModelManager().Load());
    Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Worker));
    Root->SetSize(800, 600);
    Worker.Root = Root.get();
    Scene.addItem(Root.get());
}

QString BasicPage::ToXml(TBrimComponent *ACom)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    ACom->PropertyToXML(n);
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

TBrimComponent *BasicPage::LoadXml(const QString &AControlXml)
{
    QList<TBrimComponent *> list;
    Root->CreateComItemsByXMLStr(QStringLiteral("<controls>") + AControlXml + QStringLiteral("</controls>"), &list,
                                 QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    return list.size() == 1 ? list.first() : nullptr;
}

namespace {

// The text with the component IDs blanked and the top element's z-order
// dropped: a copy loaded into the same page gets IDs and a place of its own.
QString Comparable(QString AXml)
{
    AXml.replace(QRegularExpression(QStringLiteral("controlID=\"[^\"]*\"")), QStringLiteral("controlID=\"\""));
    // Attributes precede child elements, so the first match is the top element's z-order; those of
    // the children stay in the comparison.
    const QRegularExpressionMatch z = QRegularExpression(QStringLiteral(" zOrder=\"[^\"]*\"")).match(AXml);
    if (z.hasMatch())
        AXml.remove(z.capturedStart(), z.capturedLength());
    return AXml;
}

} // namespace

TBrimComponent *BasicPage::RoundTrip(TBrimComponent *ACom, QString *AFirst, const QString &AIgnore)
{
    brim::test::ClampSelectedIndexesAsRead(ACom);
    const QString first = ToXml(ACom);
    if (AFirst)
        *AFirst = first;
    TBrimComponent *copy = LoadXml(first);
    // The comparison is skipped when loading did not give exactly one component, so callers must
    // check for null.
    if (!copy)
        return nullptr;
    QString second = ToXml(copy);
    QString expected = first;
    if (!AIgnore.isEmpty()) {
        second.remove(QRegularExpression(AIgnore));
        expected.remove(QRegularExpression(AIgnore));
    }
    EXPECT_EQ(Comparable(second), Comparable(expected));
    return copy;
}

QImage BasicPage::Render(TBrimComponent *ACom)
{
    // Only this component: the others of the page are hidden meanwhile.
    QList<TBrimComponent *> hidden;
    // Components already hidden are not recorded, so they stay hidden afterwards. A group around
    // ACom would be hidden too, so ACom should be directly on the root.
    for (TBrimComponent *c : Root->Items())
        if (c != ACom && c->Visible()) {
            c->SetVisible(false);
            hidden << c;
        }
    // At least one pixel each way, because a QImage without area cannot be painted on.
    const QSize size(std::max(1, qRound(ACom->Width())), std::max(1, qRound(ACom->Height())));
    QImage image(size, QImage::Format_ARGB32);
    for (int pass = 0; pass < 2; ++pass) {
        image.fill(Qt::white);
        QPainter painter(&image);
        const QPointF origin = ACom->LocalToAbsolute(QPointF(0, 0));
        Scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(origin, QSizeF(size)));
    }
    for (TBrimComponent *c : hidden)
        c->SetVisible(true);
    return image;
}

bool HasInk(const QImage &AImage)
{
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qAlpha(AImage.pixel(x, y)) != 0)
                return true;
    return false;
}

// The tolerance is inclusive and applies per channel: at 40 from pure red, (215, 40, 40) counts
// and (214, 0, 0) does not.
int CountNear(const QImage &AImage, QRgb AColor, int ATolerance)
{
    int count = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            const QRgb p = AImage.pixel(x, y);
            if (std::abs(qRed(p) - qRed(AColor)) <= ATolerance && std::abs(qGreen(p) - qGreen(AColor)) <= ATolerance
                && std::abs(qBlue(p) - qBlue(AColor)) <= ATolerance)
                ++count;
        }
    return count;
}

} // namespace basicfakes
