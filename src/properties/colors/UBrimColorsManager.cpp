/*
 * Keeps the colour history in process-wide variables and moves it between memory and an XML file.
 * Load reads the bytes and has ParseColorsHistoryXml replace the shared lists; Save builds the
 * text with ColorsHistoryXml and hands it to WriteFileAtomic. The manager's constructor creates
 * the lists and its destructor frees them, so they must not be used outside its life. A file that
 * cannot be read or parsed ends in empty lists, and either the file is renamed or FKeepFile turns
 * Save off.
 */
#include "properties/colors/UBrimColorsManager.h"

#include "properties/colors/BrimColorboxs.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <charconv>

TColorValueList *GlobalRecentColors = nullptr;
TColorValueList *GlobalFavoriteColors = nullptr;
TVxColorBoxExpandModes GlobalExpandModes;

namespace {

TBrimColorsManager *GManager = nullptr;

// Indexed by the enum value, so the order must follow TVxColorBoxExpandMode. The same strings are
// stored in the file: renaming one makes files already written lose that mode on reading.
const char *const KExpandModeNames[] = {"emAdvance", "emFavorite", "emGlobalFavorite"};

// The shortest text that reads back as the same single-precision number,
// always with a point ("0", "1", "0.5").
QString RatioText(float value)
{
    // The shortest text of a float takes well under 32 characters, so the error code needs no
    // test. to_chars writes no terminating zero; the length comes from r.ptr.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof(buf), value);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

quint32 ReadColorAttr(const pugi::xml_node &node, const char *name)
{
    // Read wide and keep the low 32 bits: "-1" is opaque white.
    return quint32(quint64(ReadAttrInt64(node, QString::fromLatin1(name), 0)) & 0xFFFFFFFFu);
}

// Appends one heap entry for each child element, whatever its tag is called. The list owns the
// entries from then on.
void ReadEntries(const pugi::xml_node &section, TColorValueList &list)
{
    for (pugi::xml_node e = section.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        auto *v = new TColorValue;
        v->Color = ReadColorAttr(e, "color");
        // Anything other than the exact text "ftGradient", a missing attribute included, gives a
        // solid colour.
        v->FillKind = ReadAttrStr(e, QStringLiteral("fillKind")) == QLatin1String("ftGradient") ? ftGradient : ftSolid;
        const pugi::xml_node g = GetChildNode(e, QStringLiteral("gradient"));
        // The gradient is read for solid entries too. Without the child element the entry keeps
        // the gradient its constructor gave it.
        if (g) {
            v->Gradient.Color = ReadColorAttr(g, "startColor");
            v->Gradient.Color1 = ReadColorAttr(g, "endColor");
            v->Gradient.ColorRatio = ReadAttrFloat(g, QStringLiteral("startRatio"), 0);
            v->Gradient.ColorRatio1 = ReadAttrFloat(g, QStringLiteral("endRatio"), 0);
            v->Gradient.Angle = ReadAttrInt(g, QStringLiteral("angle"), 0);
        }
        list.append(v);
    }
}

void WriteEntries(pugi::xml_node root, const char *name, const TColorValueList *list)
{
    // The section is written even for a null list. Each entry repeats the section's tag, so
    // recentColors elements lie inside a recentColors element.
    pugi::xml_node section = root.append_child(name);
    if (!list)
        return;
    for (const TColorValue *v : *list) {
        pugi::xml_node e = section.append_child(name);
        WriteAttrStr(e, QStringLiteral("color"), QString::number(v->Color));
        WriteAttrStr(e, QStringLiteral("fillKind"),
                     v->FillKind == ftGradient ? QStringLiteral("ftGradient") : QStringLiteral("ftSolid"));
        pugi::xml_node g = e.append_child("gradient");
        WriteAttrStr(g, QStringLiteral("startColor"), QString::number(v->Gradient.Color));
        WriteAttrStr(g, QStringLiteral("endColor"), QString::number(v->Gradient.Color1));
        WriteAttrStr(g, QStringLiteral("startRatio"), RatioText(v->Gradient.ColorRatio));
        WriteAttrStr(g, QStringLiteral("endRatio"), RatioText(v->Gradient.ColorRatio1));
        WriteAttrStr(g, QStringLiteral("angle"), QString::number(v->Gradient.Angle));
    }
}

void EmptyShared()
{
    // A list of raw pointers does not delete what they point to, so the entries are freed before
    // clear(). The list objects themselves stay, and pointers to them remain valid.
    for (TColorValueList *list : {GlobalRecentColors, GlobalFavoriteColors})
        if (list) {
            qDeleteAll(*list);
            list->clear();
        }
    GlobalExpandModes = TVxColorBoxExpandModes();
}

} // namespace

// ---------------------------------------------------------------- XML text

QByteArray ColorsHistoryXml()
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Brimlake");
    WriteAttrStr(root, QStringLiteral("version"), QStringLiteral("1.0"));
    WriteEntries(root, "recentColors", GlobalRecentColors);
    WriteEntries(root, "favoriteColors", GlobalFavoriteColors);
    pugi::xml_node modes = root.append_child("expandModes");
    for (int m = emAdvance; m <= emGlobalFavorite; ++m)
        if (GlobalExpandModes.Contains(TVxColorBoxExpandMode(m)))
            modes.append_child("expandMode").append_child(pugi::node_pcdata).set_value(KExpandModeNames[m]);
    // The history is written without an XML declaration.
    QByteArray out = SaveXmlDocument(doc);
    // Cuts everything up to and including the first line break. With no line break the text is
    // taken as nothing but the declaration, and the result is empty.
    if (out.startsWith("<?xml")) {
        const qsizetype eol = out.indexOf('\n');
        out.remove(0, eol < 0 ? out.size() : eol + 1);
    }
    return out;
}

bool ParseColorsHistoryXml(const QByteArray &data)
{
    ColorsManager(); // the shared lists exist from here on
    // A read replaces the lists: a second main window of the process must not
    // add the file's colours to those already there.
    EmptyShared();
    // Both throws end in the catch below, as does an exception from reading the entries, so a
    // half-read history never stays in the lists. A missing section is no error; its list is just
    // left empty.
    try {
        pugi::xml_document doc;
        if (!LoadXmlDocument(doc, data))
            throw EConvertError(QStringLiteral("GlobalColors.xml cannot be parsed."));
        const pugi::xml_node root = doc.document_element();
        if (!root)
            throw EConvertError(QStringLiteral("GlobalColors.xml has no root."));
        if (const pugi::xml_node s = GetChildNode(root, QStringLiteral("recentColors")))
            ReadEntries(s, *GlobalRecentColors);
        if (const pugi::xml_node s = GetChildNode(root, QStringLiteral("favoriteColors")))
            ReadEntries(s, *GlobalFavoriteColors);
        if (const pugi::xml_node s = GetChildNode(root, QStringLiteral("expandModes")))
            for (pugi::xml_node e = s.first_child(); e; e = e.next_sibling()) {
                if (e.type() != pugi::node_element)
                    continue;
                const QString text = XmlNodeText(e);
                // A name that matches none of the three is skipped without failing the read.
                for (int m = emAdvance; m <= emGlobalFavorite; ++m)
                    if (text == QLatin1String(KExpandModeNames[m]))
                        GlobalExpandModes.Include(TVxColorBoxExpandMode(m));
            }
        return true;
    } catch (...) {
        EmptyShared();
        return false;
    }
}

// ---------------------------------------------------------------- manager

TBrimColorsManager::TBrimColorsManager()
{
    // Assigns the globals without looking at their old values, so only one manager may live at a
    // time; ColorsManager() keeps to that.
    GlobalRecentColors = new TColorValueList;
    GlobalFavoriteColors = new TColorValueList;
    GlobalExpandModes = TVxColorBoxExpandModes();
}

TBrimColorsManager::~TBrimColorsManager()
{
    EmptyShared();
    FreeAndNilObj(GlobalRecentColors);
    FreeAndNilObj(GlobalFavoriteColors);
    GlobalExpandModes = TVxColorBoxExpandModes();
}

QString TBrimColorsManager::FileName()
{
    return GetConfigDir() + QStringLiteral("/GlobalColors.xml");
}

void TBrimColorsManager::Load()
{
    const QString file = FileName();
    if (!QFileInfo::exists(file))
        return;
    QFile f(file);
    const bool read = f.open(QIODevice::ReadOnly);
    const QByteArray data = read ? f.readAll() : QByteArray();
    // Closed before the rename further down, because Windows may refuse to rename an open file.
    f.close();
    if (read && ParseColorsHistoryXml(data))
        return;
    // Needed for a file that could not be opened: the parser, which empties the lists itself,
    // never ran then.
    EmptyShared();
    // Keep the damaged file for the user: the next Save must not replace the
    // colours it may still hold with empty lists.
    const QString aside = file + QStringLiteral(".damaged-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    // QFile::rename does not overwrite an existing target. If the name is already taken it returns
    // false and the file stays where it is, guarded by FKeepFile.
    if (read && QFile::rename(file, aside)) {
        TLogger::GetInstance()->Warn(QStringLiteral("GlobalColors.xml is damaged; kept as ") + aside);
        return;
    }
    FKeepFile = true;
}

void TBrimColorsManager::Save()
{
    if (FKeepFile)
        return;
    // The text is complete before WriteFileAtomic is called, so a failure while building it leaves
    // the file untouched.
    try {
        const QString file = FileName();
        ForceDirectories(GetConfigDir());
        WriteFileAtomic(file, ColorsHistoryXml());
    } catch (...) {
    }
}

void TBrimColorsManager::Close()
{
    if (FCurrentColorBox)
        FCurrentColorBox->Close(true);
}

void TBrimColorsManager::SetCurrentColorBox(TVxComboColorBox *box)
{
    // The box is not owned. It must be replaced or set to null here before it is destroyed, since
    // Close() calls through this pointer.
    FCurrentColorBox = box;
}

TBrimColorsManager *ColorsManager()
{
    if (!GManager)
        GManager = new TBrimColorsManager;
    return GManager;
}

TBrimColorsManager *ExistingColorsManager()
{
    return GManager;
}

void FreeColorsManager()
{
    FreeAndNilObj(GManager);
}
