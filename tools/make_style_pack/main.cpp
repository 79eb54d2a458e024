// make_style_pack: lays out the default style libraries in a folder, for the
// build to zip into "comStyleLibrarys.zip": the libraries index, each
// library's file, one file per style and a thumbnail drawn from the style's
// colours. Colours are written as the decimal ARGB numbers a captured style
// holds; every build writes the same files.
//
//   make_style_pack --config styles.json --out STAGE_DIR
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The library files' URL encoding: kept characters, '+' for a space, %XX else.
QString PackUrlEncode(const QString &AText)
{
    // Upper-case digits, so a byte such as 0xE9 is written as "%E9".
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    // The text is encoded byte by byte from its UTF-8 form, so one character outside ASCII gives
    // several groups: U+00E9 is stored as C3 A9 and becomes "%C3%A9".
    for (const char ch : AText.toUtf8()) {
        // Plain char may be signed. Without the cast a byte above 0x7F could be negative, and the
        // shift below would index in front of kHex.
        const unsigned char c = static_cast<unsigned char>(ch);
        // strchr also finds the terminating zero of its string, so the test for c != 0 is needed
        // to have a NUL byte written as "%00" and not kept as it is.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || (c != 0 && std::strchr("!$'()*-.@_", c) != nullptr))
            out.append(char(c));
        else if (c == ' ')
            out.append('+');
        else
            out.append('%').append(kHex[c >> 4]).append(kHex[c & 15]);
    }
    return QString::fromLatin1(out);
}

// Takes upper-case digits without braces; lower-case IDs fail. The IDs become folder and file
// names, so this check has to come before a path is built from one: it lets no slash or dot
// through.
bool IsGuid(const QString &AID)
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return re.match(AID).hasMatch();
}

// "0xAARRGGBB" becomes the decimal number; any other text stays.
QString PackValue(const QString &AText)
{
    // "0xFF000000" becomes "4278190080". The prefix must be a lower-case "0x", and text that is
    // not hexadecimal after it, or that exceeds 32 bits, is returned whole with its prefix.
    if (AText.startsWith(QLatin1String("0x"))) {
        bool ok = false;
        const quint32 v = AText.mid(2).toUInt(&ok, 16);
        if (ok)
            return QString::number(v);
    }
    return AText;
}

// Reads the same "0x" notation as PackValue. A missing key, another notation or a bad number
// leaves ok false and gives ADefault. The top byte is taken as alpha, so 0x80FF0000 is a
// half-transparent red.
QColor PackColor(const QJsonObject &AProps, const char *AKey, QColor ADefault)
{
    const QString t = AProps.value(QLatin1String(AKey)).toString();
    bool ok = false;
    const quint32 v = t.startsWith(QLatin1String("0x")) ? t.mid(2).toUInt(&ok, 16) : 0;
    return ok ? QColor::fromRgba(v) : ADefault;
}

// A tile of the style: its fill, border and radius, with bars in the text colour.
QImage DrawThumb(const QJsonObject &AProps)
{
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Properties are read as JSON strings, here and in WriteLibrary. A missing radius gives empty
    // text and so 0, which means square corners.
    const qreal radius = AProps.value(QLatin1String("radius")).toString().toDouble();
    p.setPen(QPen(PackColor(AProps, "borderColor", Qt::transparent), 1.5));
    p.setBrush(PackColor(AProps, "color", Qt::transparent));
    // The tile is centred on the image: 10.5 + 99 / 2 = 60 and 20.5 + 39 / 2 = 40. The text bar
    // below uses the same centre, so move both together.
    p.drawRoundedRect(QRectF(10.5, 20.5, 99, 39), radius, radius);
    if (AProps.contains(QLatin1String("textColor"))) {
        // The bar is a third of the text size high, held between 3 and 9: size 15 gives 5, size 60
        // gives 9, and a missing size gives 3. Half of that height as the radius makes its ends
        // round.
        const qreal h = qBound(3.0, AProps.value(QLatin1String("textSize")).toString().toDouble() / 3.0, 9.0);
        p.setPen(Qt::NoPen);
        p.setBrush(PackColor(AProps, "textColor", Qt::black));
        p.drawRoundedRect(QRectF(35, 40 - h / 2, 50, h), h / 2, h / 2);
    }
    return image;
}

// Opens the file, lets ABody write the elements between document start and end, and reports
// failure. The folder must exist already, because QFile does not create it. ABody runs before this
// returns, so the callers' lambdas may capture their locals by reference.
bool WriteXml(const QString &APath, const std::function<void(QXmlStreamWriter &)> &ABody)
{
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter w(&f);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    ABody(w);
    w.writeEndDocument();
    // The file is buffered, so a write error such as a full disk may show up no earlier than at
    // the flush; the writer's own state is not enough.
    return !w.hasError() && f.flush();
}

// Writes the styles with their thumbnails first and the library's index last, so an index exists
// only when each style before it succeeded. It stops at the first failure and leaves what was
// written so far. The caller must have checked the library ID, since it names the folder.
bool WriteLibrary(const QString &AOut, const QJsonObject &ALib, const QString &ATime)
{
    const QString id = ALib.value(QLatin1String("id")).toString();
    const QString folder = QDir(AOut).filePath(id);
    if (!QDir().mkpath(folder + QStringLiteral("/styles")) || !QDir().mkpath(folder + QStringLiteral("/thumbs")))
        return false;
    const QJsonArray styles = ALib.value(QLatin1String("styles")).toArray();
    for (const QJsonValue &v : styles) {
        const QJsonObject s = v.toObject();
        const QString sid = s.value(QLatin1String("id")).toString();
        const QJsonObject props = s.value(QLatin1String("props")).toObject();
        if (!IsGuid(sid)) {
            std::fprintf(stderr, "style ID is not a GUID: %s\n", qPrintable(sid));
            return false;
        }
        const bool ok = WriteXml(folder + QStringLiteral("/styles/") + sid + QStringLiteral(".xml"), [&](QXmlStreamWriter &w) {
            w.writeStartElement(QStringLiteral("style"));
            w.writeAttribute(QStringLiteral("id"), sid);
            w.writeAttribute(QStringLiteral("name"), s.value(QLatin1String("name")).toString());
            // QJsonObject keeps its keys sorted, so the elements come out in the same order
            // however the config lists them. Each key is used as an element name and must
            // therefore be a valid XML name.
            for (auto it = props.begin(); it != props.end(); ++it)
                w.writeTextElement(it.key(), PackUrlEncode(PackValue(it.value().toString())));
            w.writeEndElement();
        });
        if (!ok || !DrawThumb(props).save(folder + QStringLiteral("/thumbs/") + sid + QStringLiteral(".png"), "PNG"))
            return false;
    }
    return WriteXml(folder + QStringLiteral("/index.xml"), [&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("lib"));
        w.writeAttribute(QStringLiteral("id"), id);
        w.writeAttribute(QStringLiteral("name"), PackUrlEncode(ALib.value(QLatin1String("name")).toString()));
        w.writeAttribute(QStringLiteral("description"), PackUrlEncode(ALib.value(QLatin1String("description")).toString()));
        for (const QJsonValue &v : styles) {
            const QJsonObject s = v.toObject();
            // The attributes that follow belong to this empty element until the next one starts,
            // so no end call is needed here.
            w.writeEmptyElement(QStringLiteral("style"));
            w.writeAttribute(QStringLiteral("id"), s.value(QLatin1String("id")).toString());
            w.writeAttribute(QStringLiteral("name"), s.value(QLatin1String("name")).toString());
            w.writeAttribute(QStringLiteral("owner"), QString());
            w.writeAttribute(QStringLiteral("comTypeID"), s.value(QLatin1String("comTypeID")).toString());
            w.writeAttribute(QStringLiteral("isdeleted"), QStringLiteral("False"));
            w.writeAttribute(QStringLiteral("createtime"), ATime);
            w.writeAttribute(QStringLiteral("isSync"), QStringLiteral("False"));
        }
        w.writeEndElement();
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed, as that is when Qt picks its platform
    // plugin. It replaces a value from the environment, so the tool needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString config, out;
    const QStringList args = app.arguments();
    // Arguments are taken in pairs: an unknown option is skipped with its value, a last argument
    // without a partner is ignored, and a repeated option keeps its last value.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--config"))
            config = args[i + 1];
        else if (args[i] == QLatin1String("--out"))
            out = args[i + 1];
    }
    if (config.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "usage: make_style_pack --config styles.json --out STAGE_DIR\n");
        return 2;
    }
    QFile file(config);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(config));
        return 1;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    const QJsonArray libs = doc.object().value(QLatin1String("libraries")).toArray();
    if (doc.isNull() || libs.isEmpty()) {
        std::fprintf(stderr, "%s: no libraries (%s)\n", qPrintable(config), qPrintable(err.errorString()));
        return 1;
    }
    // Everything in the output folder is deleted, so files of styles dropped from the config do
    // not linger into the next pack. Pass a folder that holds nothing else.
    QDir(out).removeRecursively();
    if (!QDir().mkpath(out))
        return 1;
    // A fixed time: the import stamps the user's own time anyway.
    const QString time = QStringLiteral("2026-01-01 00:00:00");
    for (const QJsonValue &v : libs) {
        const QString id = v.toObject().value(QLatin1String("id")).toString();
        // The order matters: WriteLibrary builds its folder path from the ID, and the short
        // circuit keeps it from running on one that is not a GUID.
        if (!IsGuid(id) || !WriteLibrary(out, v.toObject(), time)) {
            std::fprintf(stderr, "cannot write library %s\n", qPrintable(id));
            return 1;
        }
    }
    // The top index is written after the libraries it lists, so a run that failed on one of them
    // leaves no index.xml at the top.
    const bool ok = WriteXml(QDir(out).filePath(QStringLiteral("index.xml")), [&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("libs"));
        w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        for (const QJsonValue &v : libs) {
            const QJsonObject l = v.toObject();
            w.writeEmptyElement(QStringLiteral("lib"));
            w.writeAttribute(QStringLiteral("id"), l.value(QLatin1String("id")).toString());
            w.writeAttribute(QStringLiteral("name"), PackUrlEncode(l.value(QLatin1String("name")).toString()));
            w.writeAttribute(QStringLiteral("owner"), QString());
            w.writeAttribute(QStringLiteral("libid"), QString());
            w.writeAttribute(QStringLiteral("version"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("isModify"), QStringLiteral("False"));
            w.writeAttribute(QStringLiteral("description"), PackUrlEncode(l.value(QLatin1String("description")).toString()));
        }
        w.writeEndElement();
    });
    return ok ? 0 : 1;
}
