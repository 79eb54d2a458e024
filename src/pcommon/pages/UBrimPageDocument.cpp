#include "UBrimPageDocument.h"

#include "pcommon/language/UBrimStrArrays.h"

#include <QBuffer>
#include <QRegularExpression>
#include <sstream>

namespace {

QByteArray ReadAllFromStart(QIODevice &stream)
{
    if (!stream.isSequential())
        stream.seek(0);
    return stream.readAll();
}

void WriteBytes(QIODevice &stream, const QByteArray &bytes)
{
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Can not write the page data."));
}

QString RectNumberText(double v) { return QString::number(v, 'g', 9); }

void LoadOrRaise(pugi::xml_document &doc, const QByteArray &bytes)
{
    QString error;
    if (!LoadXmlDocument(doc, bytes, &error))
        throw EConvertError(QStringLiteral("XML error: ") + error);
}

} // namespace

// --- TBrimAbstractPageDocument ---------------------------------------------------

TBrimAbstractPageDocument::TBrimAbstractPageDocument() : FXmlDocument(std::make_unique<pugi::xml_document>()) {}

QString TBrimAbstractPageDocument::GetPageVersion() const { return ReadAttrStr(Root(), QStringLiteral("version"), QString()); }
void TBrimAbstractPageDocument::SetPageVersion(const QString &Value) { WriteAttrStr(Root(), QStringLiteral("version"), Value); }
QString TBrimAbstractPageDocument::GetMinAllowVersion() const { return ReadAttrStr(Root(), QStringLiteral("minAllowVersion"), QString()); }
void TBrimAbstractPageDocument::SetMinAllowVersion(const QString &Value) { WriteAttrStr(Root(), QStringLiteral("minAllowVersion"), Value); }
QString TBrimAbstractPageDocument::GetID() const { return ReadAttrStr(Root(), QStringLiteral("ID"), QString()); }
void TBrimAbstractPageDocument::SetID(const QString &Value) { WriteAttrStr(Root(), QStringLiteral("ID"), Value); }
pugi::xml_node TBrimAbstractPageDocument::GetControlsData() const { return Root().child("controls"); }

void TBrimAbstractPageDocument::SaveToStream(QIODevice &AStream) const
{
    WriteBytes(AStream, ProjectXmlBytes(*FXmlDocument));
}

void TBrimAbstractPageDocument::TraversalAllLink(
    const std::function<void(const QString &, pugi::xml_node)> &AProc) const
{
    if (!AProc)
        return;
    for (const pugi::xpath_node &xn : FXmlDocument->select_nodes("//link")) {
        pugi::xml_node link = xn.node();
        pugi::xml_node control = link.parent().parent();
        AProc(ReadAttrStr(control, QStringLiteral("controlID"), QString()), link);
    }
}

std::unique_ptr<QSet<QString>> TBrimAbstractPageDocument::GetAllComIds() const
{
    try {
        auto ids = std::make_unique<QSet<QString>>();
        pugi::xml_node controls = GetControlsData();
        if (!controls)
            return ids;
        for (const pugi::xpath_node &xn : controls.select_nodes(".//control")) {
            QString id = ReadAttrStr(xn.node(), QStringLiteral("controlID"), QString());
            if (!id.isEmpty())
                ids->insert(id);
        }
        return ids;
    } catch (...) {
        return nullptr;
    }
}

void TBrimAbstractPageDocument::ReplaceFromStream(QIODevice &AStream)
{
    // Parsed into a fresh document so that damaged data leaves the old one intact.
    auto doc = std::make_unique<pugi::xml_document>();
    LoadOrRaise(*doc, ReadAllFromStart(AStream));
    if (!doc->document_element())
        throw EConvertError(QStringLiteral("The page data has no root element."));
    FXmlDocument = std::move(doc);
}

void TBrimAbstractPageDocument::LoadFromBytes(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

QByteArray TBrimAbstractPageDocument::SaveToBytes() const { return ProjectXmlBytes(*FXmlDocument); }

QByteArray ProjectXmlBytes(const pugi::xml_document &doc)
{
    std::ostringstream os;
    doc.save(os, "  ", pugi::format_indent | pugi::format_write_bom | pugi::format_no_declaration,
             pugi::encoding_utf8);
    return QByteArray::fromStdString(os.str());
}

// --- TBrimPageDocument -------------------------------------------------------------

TBrimPageDocument::TBrimPageDocument() = default;

void TBrimPageDocument::CreateNew()
{
    auto doc = std::make_unique<pugi::xml_document>();
    doc->append_child("brimup").append_child("controls");
    FXmlDocument = std::move(doc);
}

void TBrimPageDocument::LoadFromStream(QIODevice &AStream) { ReplaceFromStream(AStream); }

pugi::xml_node TBrimPageDocument::ExistingParam() const { return Root().child("param"); }

pugi::xml_node TBrimPageDocument::ParamData()
{
    pugi::xml_node p = ExistingParam();
    return p ? p : Root().append_child("param");
}

TBrimPlatform TBrimPageDocument::BrimPlatform() const
{
    // An unknown name reads as the first value, MtMobile.
    return TEnumHelper<TBrimPlatform>::StrToEnum(ReadAttrStr(Root(), QStringLiteral("platform"), QString()));
}

void TBrimPageDocument::SetBrimPlatform(TBrimPlatform Value) { WriteAttrStr(Root(), QStringLiteral("platform"), TEnumHelper<TBrimPlatform>::EnumToStr(Value)); }

QSize TBrimPageDocument::PageSize() const
{
    return BoundPageSize(
        QSize(ReadAttrInt(Root(), QStringLiteral("measureW"), 0), ReadAttrInt(Root(), QStringLiteral("measureH"), 0)));
}

void TBrimPageDocument::SetPageSize(const QSize &Value)
{
    WriteAttrInt(Root(), QStringLiteral("measureW"), Value.width());
    WriteAttrInt(Root(), QStringLiteral("measureH"), Value.height());
}

QSize TBrimPageDocument::DefaultPageSize() const
{
    return BoundPageSize(
        QSize(ReadAttrInt(Root(), QStringLiteral("defaultW"), 0), ReadAttrInt(Root(), QStringLiteral("defaultH"), 0)));
}

void TBrimPageDocument::SetDefaultPageSize(const QSize &Value)
{
    WriteAttrInt(Root(), QStringLiteral("defaultW"), Value.width());
    WriteAttrInt(Root(), QStringLiteral("defaultH"), Value.height());
}

TBrimScreenOrientation TBrimPageDocument::ScreenOrientation() const
{
    return ReadAttrStr(Root(), QStringLiteral("screenOrientation"), QString()) == QLatin1String("MoLandscape")
               ? MoLandscape
               : MoPortrait;
}

void TBrimPageDocument::SetScreenOrientation(TBrimScreenOrientation Value)
{
    WriteAttrStr(Root(), QStringLiteral("screenOrientation"),
                 Value == MoLandscape ? QStringLiteral("MoLandscape") : QStringLiteral("MoPortrait"));
}

float TBrimPageDocument::MobilePageRatio() const { return float(ReadAttrFloat(Root(), QStringLiteral("mobileScreenScale"), 0)); }
void TBrimPageDocument::SetMobilePageRatio(float Value) { WriteAttrFloat(Root(), QStringLiteral("mobileScreenScale"), Value); }

QRectF TBrimPageDocument::ClipArea() const
{
    const QString text = ReadAttrStr(Root(), QStringLiteral("clipArea"), QString());
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[(,)]")), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return QRectF();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return QRectF();
    }
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

void TBrimPageDocument::SetClipArea(const QRectF &Value)
{
    WriteAttrStr(Root(), QStringLiteral("clipArea"),
                 u'(' + RectNumberText(Value.left()) + u',' + RectNumberText(Value.top()) + u','
                     + RectNumberText(Value.right()) + u',' + RectNumberText(Value.bottom()) + u')');
}

quint32 TBrimPageDocument::BackgroundColor() const
{
    pugi::xml_node p = ExistingParam();
    if (!p)
        return 0;
    bool ok = false;
    qint64 v = ReadChildStr(p, QStringLiteral("backgroundColor"), QString()).trimmed().toLongLong(&ok);
    // Only opaque colours count as a page background.
    if (!ok || v <= qint64(0xFEFFFFFF) || v > qint64(0xFFFFFFFF))
        return 0;
    return quint32(v);
}

void TBrimPageDocument::SetBackgroundColor(quint32 Value)
{
    if (Value == 0) {
        pugi::xml_node p = ExistingParam();
        if (p)
            p.remove_child("backgroundColor");
        return;
    }
    WriteChildStr(ParamData(), QStringLiteral("backgroundColor"), QString::number(Value));
}

int TBrimPageDocument::FontSize() const
{
    pugi::xml_node p = ExistingParam();
    if (!p || !p.child("fontSize"))
        return 0;
    bool ok = false;
    int v = ReadChildStr(p, QStringLiteral("fontSize"), QString()).trimmed().toInt(&ok);
    return ok ? v : 14;
}

void TBrimPageDocument::SetFontSize(int Value)
{
    int effective = Value;
    if (Value == 0) {
        TBrimPlatform p = BrimPlatform();
        effective = (p == MtMobile || p == MtPad) ? 14 : 12;
    }
    WriteChildStr(ParamData(), QStringLiteral("fontSize"), QString::number(Value));
    for (const pugi::xpath_node &xn : FXmlDocument->select_nodes("//control")) {
        pugi::xml_node control = xn.node();
        pugi::xml_node useDefault = control.child("useDefaultTextSize");
        bool follows = !control.child("textSize") || !useDefault;
        if (!follows) {
            QString t = QString::fromUtf8(useDefault.text().get()).trimmed();
            follows = t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
        }
        if (follows)
            WriteChildStr(control, QStringLiteral("textSize"), QString::number(effective));
    }
}

QString TBrimPageDocument::FontFamily() const
{
    pugi::xml_node p = ExistingParam();
    return p ? URLDecode(ReadChildStr(p, QStringLiteral("fontFamily"), QString())) : QString();
}

void TBrimPageDocument::SetFontFamily(const QString &Value)
{
    const QString encoded = URLEncode(Value);
    WriteChildStr(ParamData(), QStringLiteral("fontFamily"), encoded);
    for (const pugi::xpath_node &xn : FXmlDocument->select_nodes("//font")) {
        pugi::xml_node font = xn.node();
        if (ReadAttrBool(font, QStringLiteral("useDefaultFontFamily"), true))
            WriteAttrStr(font, QStringLiteral("family"), encoded);
    }
}

QString TBrimPageDocument::Remark() const
{
    pugi::xml_node p = ExistingParam();
    return p ? URLDecode(ReadChildStr(p, QStringLiteral("remark"), QString())) : QString();
}

void TBrimPageDocument::SetRemark(const QString &Value)
{
    WriteChildStr(ParamData(), QStringLiteral("remark"), URLEncode(Value));
}

std::unique_ptr<QList<TGuideLineValue>> TBrimPageDocument::GuideLineValueList() const
{
    pugi::xml_node lines = ExistingParam().child("guideLines");
    if (!lines)
        return nullptr;
    auto list = std::make_unique<QList<TGuideLineValue>>();
    for (pugi::xml_node n : lines.children()) {
        if (n.type() != pugi::node_element)
            continue;
        TGuideLineValue v;
        v.IsLocked = ReadAttrBool(n, QStringLiteral("isLocked"), false);
        v.IsHori = ReadAttrBool(n, QStringLiteral("isHori"), true);
        v.Value = float(ReadAttrFloat(n, QStringLiteral("value"), 0));
        list->append(v);
    }
    return list;
}

void TBrimPageDocument::SetGuideLineValueList(const QList<TGuideLineValue> *Value)
{
    pugi::xml_node param = ParamData();
    pugi::xml_node lines = param.child("guideLines");
    if (lines)
        ClearXmlNode(lines);
    else
        lines = param.append_child("guideLines");
    if (!Value)
        return;
    for (const TGuideLineValue &v : *Value) {
        pugi::xml_node n = lines.append_child("guideLine");
        WriteAttrBool(n, QStringLiteral("isLocked"), v.IsLocked);
        WriteAttrBool(n, QStringLiteral("isHori"), v.IsHori);
        WriteAttrFloat(n, QStringLiteral("value"), v.Value);
    }
}

int TBrimPageDocument::ComponentCount() const { return ReadAttrInt(GetControlsData(), QStringLiteral("controlCount"), 0); }

void TBrimPageDocument::SetComponentCount(int Value)
{
    pugi::xml_node controls = GetControlsData();
    if (!controls)
        controls = Root().append_child("controls");
    WriteAttrInt(controls, QStringLiteral("controlCount"), Value);
}

int TBrimPageDocument::ComsCoumt() const
{
    int count = 0;
    for (pugi::xml_node c = GetControlsData().child("control"); c; c = c.next_sibling("control"))
        ++count;
    return count;
}

QStringList TBrimPageDocument::GetAllRefMasterID() const
{
    QStringList ids;
    for (const pugi::xpath_node &xn : FXmlDocument->select_nodes("//control")) {
        pugi::xml_node c = xn.node();
        if (ReadAttrStr(c, QStringLiteral("controlTypeID"), QString()) != QLatin1String("Master"))
            continue;
        QString id = ReadAttrStr(c, QStringLiteral("masterID"), QString());
        if (id.trimmed().isEmpty() || ids.contains(id))
            continue;
        ids.append(id);
    }
    return ids;
}

QHash<QString, int> TBrimPageDocument::GetMasterReference() const
{
    QHash<QString, int> counts;
    pugi::xml_node controls = GetControlsData();
    if (!controls)
        return counts;
    for (const pugi::xpath_node &xn : controls.select_nodes(".//control")) {
        QString id = ReadAttrStr(xn.node(), QStringLiteral("masterID"), QString());
        if (!id.isEmpty())
            counts[id] += 1;
    }
    return counts;
}

QRectF TBrimPageDocument::GetValidRectWithXML() const
{
    double l = 0, t = 0, r = 0, b = 0;
    for (pugi::xml_node c = GetControlsData().child("control"); c; c = c.next_sibling("control")) {
        int x = ReadAttrInt(c, QStringLiteral("x"), 0), y = ReadAttrInt(c, QStringLiteral("y"), 0);
        int w = ReadAttrInt(c, QStringLiteral("w"), 0), h = ReadAttrInt(c, QStringLiteral("h"), 0);
        l = std::min(l, double(x));
        t = std::min(t, double(y));
        r = std::max(r, double(x) + w);
        b = std::max(b, double(y) + h);
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QString TBrimPageDocument::WriteToString() const { return QString::fromUtf8(SaveToBytes()); }

// --- TBrimMasterDocument -------------------------------------------------------------

TBrimMasterDocument::TBrimMasterDocument() = default;

void TBrimMasterDocument::CreateNew()
{
    auto doc = std::make_unique<pugi::xml_document>();
    doc->append_child("master").append_child("controls").append_child("control");
    FXmlDocument = std::move(doc);
}

void TBrimMasterDocument::LoadFromStream(QIODevice &AStream) { ReplaceFromStream(AStream); }

void TBrimMasterDocument::SaveToStream(QIODevice &AStream) const
{
    if (!AStream.isSequential())
        AStream.seek(0);
    TBrimAbstractPageDocument::SaveToStream(AStream);
}

pugi::xml_node TBrimMasterDocument::MasterCtrlData()
{
    pugi::xml_node controls = GetControlsData();
    if (!controls)
        controls = Root().append_child("controls");
    pugi::xml_node c = controls.child("control");
    return c ? c : controls.append_child("control");
}

void TBrimMasterDocument::LoadFromXml(const QString &AXmlStr)
{
    pugi::xml_document parsed;
    LoadOrRaise(parsed, AXmlStr.toUtf8());
    CopyXmlNode(MasterCtrlData(), parsed.document_element());
}
