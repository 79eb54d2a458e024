/*
 * Turns SVG resources into square images in a chosen size, ink and pixel density, and wraps them
 * as icons. UiPicture does the drawing and keeps each result in a cache for the life of the
 * program. UiIcon normally returns an engine that stores only the request and calls UiPicture on
 * first use. A name without a resource yields a substitute picture and one logged warning.
 */
#include "resources/UUiPictures.h"

#include "talvik/TalvikLogger.h"
#include "libs/vxlib/USysUtils.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>

// Resource initialisers are declared in the global namespace.
static void InitUiPictureResources()
{
    // A local static is initialised once, so the lookups below can all call this first at little
    // cost.
    static const bool done = [] {
        BRIM_INIT_RESOURCE(UiPictures);
        return true;
    }();
    (void)done;
}

namespace {

// The ink colour the sources are drawn in.
constexpr const char *UiPictureInk = "#4D4D4D";

QString UiPicturePath(const QString &AName)
{
    return QStringLiteral(":/Resource_images_") + AName + QStringLiteral(".svg");
}

// Returns an empty array when the file cannot be opened, which UiPicture takes as a missing
// picture.
QByteArray UiPictureSource(const QString &AName)
{
    InitUiPictureResources();
    QFile f(UiPicturePath(AName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void EnsureUiPictures()
{
    InitUiPictureResources();
}

bool HasUiPicture(const QString &AName)
{
    InitUiPictureResources();
    return !AName.isEmpty() && QFile::exists(UiPicturePath(AName));
}

// Takes the densest screen, so a picture stays sharp on whichever one shows it. Without a GUI
// application or a screen the answer is 1, and it is never lower.
qreal UiPictureDpr()
{
    qreal dpr = 1;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        for (QScreen *s : QGuiApplication::screens())
            dpr = std::max(dpr, s->devicePixelRatio());
    return dpr;
}

// The density is settled before the key is built, so a call with ADpr 0 shares its entry with one
// naming the same density. Name "open", size 16, no ink and density 2 give the key "open|16||2".
// An invalid ink keeps the colours of the source.
QImage UiPicture(const QString &AName, int ASize, const QColor &AInk, qreal ADpr)
{
    const qreal dpr = ADpr > 0 ? ADpr : UiPictureDpr();
    const QString key = AName + QLatin1Char('|') + QString::number(ASize) + QLatin1Char('|') +
                        (AInk.isValid() ? AInk.name(QColor::HexArgb) : QString()) + QLatin1Char('|') +
                        QString::number(dpr);
    static QHash<QString, QImage> cache;
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    QString name = AName;
    QByteArray svg = UiPictureSource(name);
    if (svg.isEmpty()) {
        static QSet<QString> reported;
        if (!reported.contains(AName)) {
            reported.insert(AName);
            TLogger::GetInstance()->Warn(QStringLiteral("Picture not found: ") + AName);
        }
        // Only name changes; the key still holds AName, so the substitute is cached under the
        // requested name, while the image text below records what was really drawn.
        name = QLatin1String(UiMissingPictureName);
        svg = UiPictureSource(name);
    }
    if (AInk.isValid()) {
        // Keep the ink's own opacity by drawing it as an opacity attribute.
        const QByteArray ink = AInk.name(QColor::HexRgb).toLatin1();
        // The match is on exact bytes: a source that writes this colour in lower case or another
        // notation keeps it.
        svg.replace(UiPictureInk, ink);
        // An alpha of 128 gives opacity="0.502" on every group tag that has attributes. Shapes
        // outside such a group stay opaque.
        if (AInk.alpha() < 255) {
            QByteArray group("<g opacity=\"");
            group += QByteArray::number(AInk.alphaF(), 'f', 3);
            group += "\" ";
            svg.replace(QByteArrayLiteral("<g "), group);
        }
    }
    // Size 15 at density 1.25 is 18.75, rounded to 19 pixels. The minimum of 1 avoids a null
    // image, which could not be painted on.
    const int side = std::max(1, int(std::lround(ASize * dpr)));
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (renderer.isValid()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, side, side));
    }
    // Set after painting, because the painter would otherwise scale its coordinates by the density
    // while the rectangle above is already in pixels.
    img.setDevicePixelRatio(dpr);
    img.setText(QLatin1String(UiPictureTextKey), name);
    cache.insert(key, img);
    return img;
}

namespace {

// Size 16 gives pixmaps of 16 and 32 pixels, from which Qt chooses for the density at hand.
QIcon DrawnUiIcon(const QString &AName, int ASize, const QColor &AInk)
{
    QIcon icon;
    for (qreal dpr : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(UiPicture(AName, ASize, AInk, dpr)));
    return icon;
}

// Draws the icon when it is first asked for: most actions sit in menus that
// a start never opens. From then on it answers as the drawn icon.
class TUiIconEngine final : public QIconEngine
{
public:
    TUiIconEngine(const QString &AName, int ASize, const QColor &AInk) : FName(AName), FSize(ASize), FInk(AInk) {}

    void paint(QPainter *APainter, const QRect &ARect, QIcon::Mode AMode, QIcon::State AState) override
    {
        Drawn().paint(APainter, ARect, Qt::AlignCenter, AMode, AState);
    }
    // Sizes here are device pixels: the drawn icon is asked at density 1,
    // or it would scale them by the screen's once more.
    QSize actualSize(const QSize &ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return Drawn().pixmap(ASize, 1.0, AMode, AState).size();
    }
    QPixmap pixmap(const QSize &ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        return Drawn().pixmap(ASize, 1.0, AMode, AState);
    }
    QPixmap scaledPixmap(const QSize &ASize, QIcon::Mode AMode, QIcon::State AState, qreal AScale) override
    {
        return Drawn().pixmap(ASize, AScale, AMode, AState);
    }
    void addPixmap(const QPixmap &APixmap, QIcon::Mode AMode, QIcon::State AState) override
    {
        // The own picture must be drawn first. Otherwise the added pixmap would make FDrawn
        // non-null and Drawn would never draw the picture itself.
        Drawn();
        FDrawn.addPixmap(APixmap, AMode, AState);
    }
    void addFile(const QString &AFileName, const QSize &ASize, QIcon::Mode AMode, QIcon::State AState) override
    {
        Drawn();
        FDrawn.addFile(AFileName, ASize, AMode, AState);
    }
    QList<QSize> availableSizes(QIcon::Mode AMode, QIcon::State AState) override
    {
        return Drawn().availableSizes(AMode, AState);
    }
    // Answers without drawing; UiIcon creates this engine only for a picture that exists.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TUiIconEngine"); }
    // The copy takes FDrawn along, so a clone of a drawn engine does not draw again.
    QIconEngine *clone() const override { return new TUiIconEngine(*this); }

private:
    const QIcon &Drawn()
    {
        // A null icon means not drawn yet. DrawnUiIcon always adds pixmaps of at least one pixel,
        // so this happens once.
        if (FDrawn.isNull())
            FDrawn = DrawnUiIcon(FName, FSize, FInk);
        return FDrawn;
    }

    QString FName;
    int FSize;
    QColor FInk;
    QIcon FDrawn;
};

} // namespace

// An empty name counts as missing too. The QIcon takes ownership of the engine.
QIcon UiIcon(const QString &AName, int ASize, const QColor &AInk)
{
    // A missing picture is reported (and drawn as such) at once.
    if (!HasUiPicture(AName))
        return DrawnUiIcon(AName, ASize, AInk);
    return QIcon(new TUiIconEngine(AName, ASize, AInk));
}
