#pragma once
// Stand-ins for the foundation routines and shared types that the document
// model calls. They go away as soon as the foundation, the message texts and
// the shared types are in the tree; nothing outside this folder may use them.
#include "talvik/TalvikError.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSizeF>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <cmath>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

// --- errors and assertions ---------------------------------------------------
inline void AssertTrue(bool condition, const QString &message)
{
    if (!condition)
        throw EAssertionFailed(message);
}
[[noreturn]] inline void RaiseError(const QString &message) { throw EBrimError(message); }
[[noreturn]] inline void RaiseUnknownError() { RaiseError(QStringLiteral("UnKnown Error.")); }

// --- texts and identifiers -----------------------------------------------------
inline QString RandomString(int count)
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890");
    QString result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(alphabet.at(int(QRandomGenerator::global()->bounded(alphabet.size()))));
    return result;
}
inline QString NewRandomString(const QString &old, int count)
{
    QString result = RandomString(count);
    while (result == old)
        result = RandomString(count);
    return result;
}
inline QString NewGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
inline bool IsValidFileName(const QString &text, bool noDot = false)
{
    if (text.startsWith(u'.') || text.endsWith(u'.'))
        return false;
    for (QChar c : text) {
        if (QStringLiteral("\\/:?*\"<>|").contains(c))
            return false;
        if (noDot && c == u'.')
            return false;
    }
    return true;
}
inline QString URLEncode(const QString &text)
{
    QByteArray enc = QUrl::toPercentEncoding(text, " ");
    enc.replace(' ', '+');
    return QString::fromLatin1(enc);
}
inline QString URLDecode(const QString &text)
{
    QByteArray raw = text.toLatin1();
    raw.replace('+', ' ');
    return QUrl::fromPercentEncoding(raw);
}

// --- XML node routines ---------------------------------------------------------
inline QString ReadAttrStr(const pugi::xml_node &node, const QString &name, const QString &def)
{
    pugi::xml_attribute a = node.attribute(name.toUtf8().constData());
    return a ? QString::fromUtf8(a.value()) : def;
}
inline int ReadAttrInt(const pugi::xml_node &node, const QString &name, int def)
{
    bool ok = false;
    int v = ReadAttrStr(node, name, QString()).trimmed().toInt(&ok);
    return ok ? v : def;
}
inline qint64 ReadAttrInt64(const pugi::xml_node &node, const QString &name, qint64 def)
{
    bool ok = false;
    qint64 v = ReadAttrStr(node, name, QString()).trimmed().toLongLong(&ok);
    return ok ? v : def;
}
inline float ReadAttrFloat(const pugi::xml_node &node, const QString &name, float def)
{
    bool ok = false;
    float v = ReadAttrStr(node, name, QString()).trimmed().toFloat(&ok);
    return ok ? v : def;
}
inline bool ReadAttrBool(const pugi::xml_node &node, const QString &name, bool def)
{
    QString s = ReadAttrStr(node, name, QString()).trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    int v = s.toInt(&ok);
    return ok ? v != 0 : def;
}
inline void WriteAttrStr(pugi::xml_node node, const QString &name, const QString &value)
{
    QByteArray n = name.toUtf8();
    pugi::xml_attribute a = node.attribute(n.constData());
    if (!a)
        a = node.append_attribute(n.constData());
    a.set_value(value.toUtf8().constData());
}
inline void WriteAttrInt(pugi::xml_node node, const QString &name, int value)
{
    WriteAttrStr(node, name, QString::number(value));
}
inline void WriteAttrFloat(pugi::xml_node node, const QString &name, float value)
{
    WriteAttrStr(node, name, QString::number(value, 'g', 9));
}
inline void WriteAttrBool(pugi::xml_node node, const QString &name, bool value)
{
    WriteAttrStr(node, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}
inline pugi::xml_node GetChildNode(const pugi::xml_node &node, const QString &name)
{
    return node.child(name.toUtf8().constData());
}
inline QString ReadChildStr(const pugi::xml_node &node, const QString &name, const QString &def)
{
    pugi::xml_node c = GetChildNode(node, name);
    return c ? QString::fromUtf8(c.text().get()) : def;
}
inline void WriteChildStr(pugi::xml_node node, const QString &name, const QString &value)
{
    pugi::xml_node c = GetChildNode(node, name);
    if (!c)
        c = node.append_child(name.toUtf8().constData());
    c.text().set(value.toUtf8().constData());
}
inline void ClearXmlNode(pugi::xml_node node)
{
    while (node.first_attribute())
        node.remove_attribute(node.first_attribute());
    while (node.first_child())
        node.remove_child(node.first_child());
}
inline void CopyXmlNode(pugi::xml_node target, const pugi::xml_node &source)
{
    ClearXmlNode(target);
    for (pugi::xml_attribute a : source.attributes())
        target.append_copy(a);
    for (pugi::xml_node c : source.children())
        target.append_copy(c);
}
inline bool LoadXmlDocument(pugi::xml_document &doc, const QByteArray &bytes, QString *error = nullptr)
{
    pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                               pugi::parse_default | pugi::parse_doctype);
    bool ok = bool(r);
    QString reason = QString::fromUtf8(r.description());
    for (pugi::xml_node n : doc.children())
        if (ok && n.type() == pugi::node_doctype) {
            ok = false;
            reason = QStringLiteral("DOCTYPE is not allowed");
        }
    if (!ok) {
        doc.reset();
        if (error)
            *error = reason;
    }
    return ok;
}

#include <QImage>
#include <QPainter>
inline QImage ResizeBitmap(const QImage &bitmap, const QSize &size)
{
    if (bitmap.isNull() || size.isEmpty())
        return QImage();
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QSizeF fit = bitmap.size();
    if (fit.width() > size.width() || fit.height() > size.height())
        fit.scale(size, Qt::KeepAspectRatio);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF((size.width() - fit.width()) / 2.0, (size.height() - fit.height()) / 2.0), fit), bitmap);
    return target;
}

// --- shared enumerations and records ---------------------------------------------
enum TBrimPlatform { MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom };
enum TBrimScreenOrientation { MoPortrait, MoLandscape };
enum TBrimMobileType { mmtNone, mmtAndroid, mmtIOS, mmtPad, mmtTablet };
enum TBrimProjectType { ptPersonalProject, ptTeamProject };
enum TShellDrawMode { SmNormal, SmWireframe, SmNone };
enum TShellOS { SoIOS, SoAndroid };
enum TAssetSortType { stSortByName, stSortByDate };

inline QString PlatformName(TBrimPlatform p)
{
    static const char *names[] = {"MtMobile", "MtPad", "MtWeb", "MtDesktop", "MtBlank", "MtCustom"};
    return QString::fromLatin1(names[int(p)]);
}
inline bool PlatformFromName(const QString &name, TBrimPlatform &out)
{
    for (int i = MtMobile; i <= MtCustom; ++i)
        if (PlatformName(TBrimPlatform(i)) == name) {
            out = TBrimPlatform(i);
            return true;
        }
    return false;
}

struct TBrimProjectParams
{
    QSize FDefaultPageSize;
    QString FDefaultFontFamily;
    int FDefaultFontSize = 0;
    quint32 FBackgroundColor = 0;
    TBrimMobileType FMobileType = mmtNone;
    QString FProjectTitle;
    bool FIsShowIndexTitle = false;
    TBrimPlatform BrimPlatform = MtMobile;
    float PageRatio = 0;
    TBrimScreenOrientation ScreenOrientation = MoPortrait;
    QSizeF PageShellSize;
};
inline bool ProjectParamsEqual(const TBrimProjectParams &a, const TBrimProjectParams &b)
{
    auto sameFloat = [](double x, double y) {
        double tol = std::max(1e-4, std::min(std::fabs(x), std::fabs(y)) * 1e-4);
        return std::fabs(x - y) <= tol;
    };
    return a.FDefaultPageSize == b.FDefaultPageSize && a.FDefaultFontFamily == b.FDefaultFontFamily
           && a.FDefaultFontSize == b.FDefaultFontSize && a.FBackgroundColor == b.FBackgroundColor
           && a.FMobileType == b.FMobileType && a.FIsShowIndexTitle == b.FIsShowIndexTitle
           && a.BrimPlatform == b.BrimPlatform && sameFloat(a.PageRatio, b.PageRatio)
           && a.ScreenOrientation == b.ScreenOrientation && a.PageShellSize == b.PageShellSize;
}

enum TColorFillKind { ftSolid, ftGradient };
struct TFillGradient
{
    quint32 Color = 0;
    quint32 Color1 = 0;
    double ColorRatio = 0;
    double ColorRatio1 = 1;
    double Angle = 0;
    bool operator==(const TFillGradient &) const = default;
};
class TColorValue
{
public:
    quint32 Color = 0;
    TColorFillKind FillKind = ftSolid;
    TFillGradient Gradient;
    bool UseGradient = false;
    TColorValue *Clone() const { return new TColorValue(*this); }
    bool IsEqual(const TColorValue *other) const
    {
        return other && Color == other->Color && FillKind == other->FillKind && Gradient == other->Gradient;
    }
};

struct TGuideLineValue
{
    bool IsHori = true;
    bool IsLocked = false;
    float Value = 0;
};

// The application-wide project type and preview-app mode.
inline TBrimProjectType &CurrentProjectTypeRef()
{
    static TBrimProjectType value = ptPersonalProject;
    return value;
}
inline bool &IsPreviewAppModeRef()
{
    static bool value = false;
    return value;
}

// Default titles of new nodes.
enum TBrimMessageID { msgPage, msgModule, msgMaster };
inline QString MessageStr(TBrimMessageID id)
{
    switch (id) {
    case msgPage: return QStringLiteral("Page");
    case msgModule: return QStringLiteral("Folder");
    case msgMaster: return QStringLiteral("Master");
    }
    return QString();
}
