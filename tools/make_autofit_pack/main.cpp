// make_autofit_pack: lays out the auto-fill resource pack in a folder, for
// the build to zip into "autoFitResource.zip": the authored "resource.cfg"
// and the sample pictures, drawn here with a fixed seed so that every build
// writes the same pictures.
//
//   make_autofit_pack --config resource.json --out STAGE_DIR
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <random>

namespace {

// One generator serves all the pictures and is seeded on its first use. A picture therefore
// depends on how many numbers were drawn before it: one more Pick in DrawLandscape also changes
// the food and pattern pictures that main draws later.
std::mt19937 &Rng()
{
    static std::mt19937 rng(20261214u);
    return rng;
}

// Both ends are included, so Pick(2, 4) gives 2, 3 or 4. ALow must not be greater than AHigh.
int Pick(int ALow, int AHigh)
{
    return std::uniform_int_distribution<int>(ALow, AHigh)(Rng());
}

// QColor::fromHsv does not take hues of 360 or more, so the angle is wrapped first. 371 becomes
// 11, and -60 becomes 300: the remainder of a negative number is negative in C++, hence the added
// 360.
QColor Hue(int AHue, int ASat, int AVal)
{
    return QColor::fromHsv(((AHue % 360) + 360) % 360, ASat, AVal);
}

// A head and shoulders on a round coloured field.
QImage DrawAvatar(int AIndex, bool ASquare)
{
    const int size = 240;
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = AIndex * 53 + (ASquare ? 20 : 0);
    QPainterPath field;
    if (ASquare)
        field.addRoundedRect(QRectF(0, 0, size, size), 36, 36);
    else
        field.addEllipse(QRectF(0, 0, size, size));
    // The clip keeps the corners outside the field transparent and also cuts the shoulders, whose
    // ellipse runs from 163 down to 307 in a picture 240 high.
    p.setClipPath(field);
    p.fillRect(img.rect(), Hue(hue, 90, 235));
    static const QColor skins[] = {QColor(0xF1, 0xC2, 0x9B), QColor(0xD9, 0xA0, 0x76), QColor(0xA8, 0x72, 0x4E),
                                   QColor(0x7A, 0x4E, 0x33), QColor(0xFF, 0xD9, 0xB8)};
    static const QColor hairs[] = {QColor(0x2B, 0x1E, 0x16), QColor(0x5B, 0x3A, 0x1F), QColor(0xB8, 0x86, 0x3B),
                                   QColor(0x1A, 0x1A, 0x1A), QColor(0x8E, 0x4B, 0x2A)};
    // The two tables are stepped differently, so indexes 0 to 4 pair skins 0, 1, 2, 3, 4 with
    // hairs 1, 4, 2, 0, 3. Index 5 repeats the pair of index 0 but has long hair, because it is
    // odd.
    const QColor skin = skins[AIndex % 5];
    const QColor hair = hairs[(AIndex * 3 + 1) % 5];
    // Shoulders.
    p.setPen(Qt::NoPen);
    p.setBrush(Hue(hue + 180, 140, 150));
    p.drawEllipse(QRectF(size * 0.15, size * 0.68, size * 0.7, size * 0.6));
    p.setBrush(skin);
    p.drawRect(QRectF(size * 0.43, size * 0.55, size * 0.14, size * 0.16));
    // Hair behind, face, hair in front.
    p.setBrush(hair);
    const bool longHair = AIndex % 2 == 1;
    // Long hair has to be painted before the face, which then covers its middle and leaves only
    // the sides and top showing.
    if (longHair)
        p.drawRoundedRect(QRectF(size * 0.27, size * 0.2, size * 0.46, size * 0.5), 40, 40);
    p.setBrush(skin);
    p.drawEllipse(QRectF(size * 0.32, size * 0.24, size * 0.36, size * 0.4));
    p.setBrush(hair);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so this half
    // turn fills the upper half of the ellipse as a fringe.
    p.drawChord(QRectF(size * 0.3, size * 0.18, size * 0.4, size * 0.3), 0, 180 * 16);
    // Eyes and smile.
    p.setBrush(QColor(0x33, 0x2A, 0x25));
    p.drawEllipse(QPointF(size * 0.43, size * 0.43), 5, 5);
    p.drawEllipse(QPointF(size * 0.57, size * 0.43), 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8A, 0x3B, 0x2E), 3, Qt::SolidLine, Qt::RoundCap));
    // The arc runs from 200 to 340 degrees, the bottom of its ellipse, which makes the mouth curve
    // upwards at the ends.
    p.drawArc(QRectF(size * 0.44, size * 0.46, size * 0.12, size * 0.08), 200 * 16, 140 * 16);
    return img;
}

// Layered hills under a sky with a sun, sometimes a lake.
QImage DrawLandscape(int AIndex)
{
    const int w = 480, h = 320;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool evening = AIndex % 3 == 2;
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, evening ? QColor(0x3B, 0x2C, 0x6B) : QColor(0x5E, 0xA8, 0xE8));
    sky.setColorAt(0.7, evening ? QColor(0xF2, 0x9E, 0x6B) : QColor(0xCF, 0xE8, 0xF7));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(evening ? QColor(0xFF, 0xC8, 0x6B) : QColor(0xFF, 0xF3, 0xB0));
    p.drawEllipse(QPointF(Pick(60, w - 60), Pick(50, 120)), 28, 28);
    // Layers go from back to front, with base lines at 160, 208 and 256, so each later hill covers
    // the foot of the one before.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        const double base = h * (0.5 + 0.15 * layer);
        hill.moveTo(0, h);
        hill.lineTo(0, base);
        const int peaks = Pick(2, 4);
        // Each peak is one curve over an equal share of the width. With two peaks the control
        // points lie at x 120 and 360 and the curves end at 240 and 480, so the last one always
        // meets the right edge.
        for (int k = 0; k < peaks; ++k) {
            const double x1 = w * (k + 0.5) / peaks, x2 = w * (k + 1.0) / peaks;
            hill.quadTo(x1, base - Pick(30, 90), x2, base + Pick(-10, 10));
        }
        hill.lineTo(w, h);
        hill.closeSubpath();
        const int hue = (AIndex % 2 ? 100 : 140) + layer * 12;
        // Nearer layers are stronger and darker: saturation goes 110, 140, 170 and brightness 200,
        // 155, 110.
        p.setBrush(Hue(hue, 110 + layer * 30, 200 - layer * 45));
        p.drawPath(hill);
    }
    if (AIndex % 2 == 0) {
        p.setBrush(QColor(0x6F, 0xB7, 0xE0, 200));
        p.drawEllipse(QRectF(w * 0.3, h * 0.82, w * 0.5, h * 0.12));
    }
    return img;
}

// One object on a soft background: a box, a bottle, a mug or a shoe-like shape.
QImage DrawProduct(int AIndex)
{
    const int w = 400, h = 400;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = AIndex * 67;
    QRadialGradient bg(w / 2.0, h / 2.0, w * 0.7);
    bg.setColorAt(0, Hue(hue, 20, 250));
    bg.setColorAt(1, Hue(hue, 50, 215));
    p.fillRect(img.rect(), bg);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(w * 0.25, h * 0.78, w * 0.5, h * 0.08));
    const QColor body = Hue(hue + 150, 170, 200);
    p.setBrush(body);
    // No random number is used for products, so the index alone fixes the picture. Indexes 0 to 7
    // give each shape twice, in different hues.
    switch (AIndex % 4) {
    case 0: // box with a ribbon
        p.drawRect(QRectF(w * 0.3, h * 0.4, w * 0.4, h * 0.4));
        p.setBrush(body.lighter(130));
        p.drawRect(QRectF(w * 0.27, h * 0.33, w * 0.46, h * 0.1));
        p.setBrush(QColor(0xF5, 0xF5, 0xF5));
        p.drawRect(QRectF(w * 0.47, h * 0.33, w * 0.06, h * 0.47));
        break;
    case 1: // bottle
        p.drawRoundedRect(QRectF(w * 0.38, h * 0.35, w * 0.24, h * 0.45), 20, 20);
        p.drawRect(QRectF(w * 0.45, h * 0.2, w * 0.1, h * 0.17));
        p.setBrush(QColor(0xFA, 0xFA, 0xFA));
        p.drawRect(QRectF(w * 0.38, h * 0.5, w * 0.24, h * 0.12));
        break;
    case 2: { // mug
        p.drawRoundedRect(QRectF(w * 0.3, h * 0.4, w * 0.32, h * 0.4), 12, 12);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(body, 14));
        // The ring starts at 0.56 of the width, inside the body that ends at 0.62, so the handle
        // looks attached.
        p.drawEllipse(QRectF(w * 0.56, h * 0.48, w * 0.14, h * 0.16));
        break;
    }
    default: { // sneaker-like shoe
        QPainterPath shoe;
        shoe.moveTo(w * 0.2, h * 0.75);
        shoe.lineTo(w * 0.2, h * 0.5);
        shoe.quadTo(w * 0.35, h * 0.45, w * 0.45, h * 0.58);
        shoe.quadTo(w * 0.7, h * 0.6, w * 0.8, h * 0.72);
        shoe.lineTo(w * 0.8, h * 0.75);
        shoe.closeSubpath();
        p.drawPath(shoe);
        p.setBrush(QColor(0xFA, 0xFA, 0xFA));
        p.drawRect(QRectF(w * 0.2, h * 0.72, w * 0.6, h * 0.05));
        break;
    }
    }
    return img;
}

// A plate seen from above with a few round and wedge-shaped pieces on it.
QImage DrawFood(int AIndex)
{
    const int w = 400, h = 300;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), Hue(25 + AIndex * 9, 60, 170 + AIndex * 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFB, 0xFB, 0xF8));
    p.drawEllipse(QPointF(w / 2.0, h / 2.0), 120, 120);
    p.setBrush(QColor(0xEE, 0xEE, 0xE8));
    p.drawEllipse(QPointF(w / 2.0, h / 2.0), 95, 95);
    const int pieces = Pick(4, 8);
    for (int k = 0; k < pieces; ++k) {
        p.setBrush(Hue(Pick(0, 120), Pick(120, 220), Pick(150, 240)));
        // A centre lies at most about 85 from the middle and a piece reaches at most 30 further,
        // so everything stays on the plate of radius 120.
        const QPointF c(w / 2.0 + Pick(-60, 60), h / 2.0 + Pick(-60, 60));
        if (k % 2)
            p.drawEllipse(c, Pick(10, 24), Pick(10, 24));
        else
            p.drawPie(QRectF(c.x() - 30, c.y() - 30, 60, 60), Pick(0, 360) * 16, 60 * 16);
    }
    return img;
}

// Overlapping translucent circles and bands.
QImage DrawPattern(int AIndex)
{
    const int w = 400, h = 300;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = AIndex * 71;
    p.fillRect(img.rect(), Hue(hue, 40, 245));
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 12; ++k) {
        QColor c = Hue(hue + Pick(-60, 60), Pick(80, 200), Pick(150, 250));
        c.setAlpha(Pick(70, 160));
        p.setBrush(c);
        // Bands may begin outside the picture and circles may cross its edge; the painter cuts
        // them off there. Of the twelve shapes, numbers 0, 3, 6 and 9 are bands.
        if (k % 3 == 0)
            p.drawRect(QRectF(Pick(-50, w), Pick(-20, h), Pick(60, 220), Pick(12, 40)));
        else
            p.drawEllipse(QPointF(Pick(0, w), Pick(0, h)), Pick(20, 90), Pick(20, 90));
    }
    return img;
}

// Creates the folder with its parents when needed; an existing folder is no error. False means
// that either the folder or the file could not be written.
bool SavePng(const QImage &AImage, const QString &AFolder, const QString &AName)
{
    if (!QDir().mkpath(AFolder))
        return false;
    return AImage.save(QDir(AFolder).filePath(AName + QStringLiteral(".png")), "PNG");
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the application object exists, because its constructor loads the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString config, out;
    const QStringList args = app.arguments();
    // Arguments are read in pairs. An unknown option is skipped together with its value, and so is
    // a last argument without a partner.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--config"))
            config = args[i + 1];
        else if (args[i] == QLatin1String("--out"))
            out = args[i + 1];
    }
    if (config.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "usage: make_autofit_pack --config resource.json --out STAGE_DIR\n");
        return 2;
    }
    QFile file(config);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(config));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // A missing or non-numeric version reads as 0 and is refused as well. If the JSON itself is
    // sound, the parser's text in the message only says that no error occurred.
    if (doc.isNull() || doc.object().value(QLatin1String("version")).toInt() != 5) {
        std::fprintf(stderr, "%s: not a version 5 pack configuration (%s)\n", qPrintable(config),
                     qPrintable(err.errorString()));
        return 1;
    }
    // Everything already in the output folder is deleted, so that no picture of an earlier run
    // remains. This comes after the configuration is checked: a bad one leaves the old folder
    // untouched.
    QDir(out).removeRecursively();
    if (!QDir().mkpath(out))
        return 1;
    QFile cfg(QDir(out).filePath(QStringLiteral("resource.cfg")));
    // The bytes go out exactly as read, not as re-serialised JSON, and a short write counts as
    // failure.
    if (!cfg.open(QIODevice::WriteOnly) || cfg.write(bytes) != bytes.size())
        return 1;
    cfg.close();

    const QString image = QDir(out).filePath(QStringLiteral("image"));
    struct Kind
    {
        const char *Folder;
        int Count;
        std::function<QImage(int)> Draw;
    };
    // The order and counts matter where random numbers are used: another landscape count changes
    // the food and abstract pictures, while another avatar or product count changes no other
    // folder. The square avatars use indexes 8 to 11, continuing after the round ones.
    const Kind kinds[] = {
        {"avatar", 8, [](int i) { return DrawAvatar(i, false); }},
        {"avatar_e", 4, [](int i) { return DrawAvatar(i + 8, true); }},
        {"landscape", 6, DrawLandscape},
        {"product", 8, DrawProduct},
        {"food", 5, DrawFood},
        {"abstract", 6, DrawPattern},
    };
    // Folder names double as file prefixes and numbering starts at 1 with two digits, as in
    // "avatar/avatar_01.png". The first failure ends the run.
    for (const Kind &k : kinds)
        for (int i = 0; i < k.Count; ++i)
            if (!SavePng(k.Draw(i), QDir(image).filePath(QLatin1String(k.Folder)),
                         QStringLiteral("%1_%2").arg(QLatin1String(k.Folder)).arg(i + 1, 2, 10, QLatin1Char('0')))) {
                std::fprintf(stderr, "cannot write the pictures of %s\n", k.Folder);
                return 1;
            }
    return 0;
}
