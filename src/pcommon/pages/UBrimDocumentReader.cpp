/*
 * Reads and writes the XML of a project: the index with its parameters, image keys, team data,
 * tombstones, page trees and masters, and the separate entries for preview settings, favourite
 * colours and link sources. Every index wrapper works on an element it finds or adds below a
 * shared root, so reading can add empty elements to that document. The project type has to be
 * known before the trees and tombstones are handled, because the team attributes depend on it.
 * Page trees can be saved as a whole XML tree, or through TBrimIndexParts, which reuses the text
 * printed by the last save for unchanged nodes. That second way needs a fixed order: Begin, the
 * sections in document order, printing of the document, then Splice.
 */
#include "UBrimDocumentReader.h"
#include "pcommon/pages/UPagesXml.h"

#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikLogger.h"

#include <QBuffer>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

using pagesxml::Attr;
using pagesxml::SetAttr;
using pagesxml::MessageText;

// Used for printing and for parsing, so both sides have to change together. It holds neither
// milliseconds nor an offset from UTC: a date read back is cut to whole seconds and taken as local
// time.
const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The enumerator's integer is the position in ANames: 1 with PROJECT_TYPE_NAMES gives
// "ptTeamProject". A value outside the list gives the first name, so ANames must not be empty.
template <typename E> QString EnumName(E AValue, std::initializer_list<const char *> ANames)
{
    const int i = int(AValue);
    if (i < 0 || i >= int(ANames.size()))
        return QString::fromLatin1(*ANames.begin());
    return QString::fromLatin1(ANames.begin()[i]);
}

// The reverse of EnumName: the position of the matching name becomes the value, so "psRed" in
// PAGE_STATUS_NAMES gives 3. The match is exact and case-sensitive. An empty or unknown name gives
// 0, which makes the first name of a list its default.
template <typename E> E EnumValue(const QString &AName, std::initializer_list<const char *> ANames)
{
    int i = 0;
    for (const char *n : ANames) {
        if (AName == QLatin1String(n))
            return E(i);
        ++i;
    }
    return E(0);
}

// In these lists the position stands for the enumerator's integer and the text goes into the file.
// Reordering a list changes which value a name is read as, and renaming an entry makes files that
// hold the old name fall back to the first one. They are macros because a braced list can be
// passed straight to an initializer_list parameter.
#define PLATFORM_NAMES {"MtMobile", "MtPad", "MtWeb", "MtDesktop", "MtBlank", "MtCustom"}
#define ORIENTATION_NAMES {"MoPortrait", "MoLandscape"}
#define MOBILE_TYPE_NAMES {"mmtNone", "mmtAndroid", "mmtIOS", "mmtPad", "mmtTablet"}
#define PROJECT_TYPE_NAMES {"ptPersonalProject", "ptTeamProject"}
#define PAGE_STATUS_NAMES {"psWhite", "psBlue", "psGreen", "psRed", "psYellow", "psGray"}
#define SHELL_DRAW_NAMES {"SmNormal", "SmWireframe", "SmNone"}
#define FILL_KIND_NAMES {"ftSolid", "ftGradient"}
#define LINK_TYPE_NAMES {"cltPageLink", "cltComLink"}

// A missing or unreadable date comes back as the current time, see DocumentStrToDate.
QDateTime AttrDate(const pugi::xml_node &ANode, const char *AName)
{
    return DocumentStrToDate(Attr(ANode, AName));
}

// Decides for reading and writing alike whether orientation, screen scale and mobile type belong
// in the project parameters.
bool IsMobile(TBrimPlatform APlatform) { return APlatform == MtMobile || APlatform == MtPad; }

// The file is refused only when both its version and the oldest version
// allowed to read it are newer than this program's.
void CheckVersion(const QString &AVersion, const QString &AMinAllowVersion, const QString &ACurrent)
{
    // With a program at 3.0, a file of version 4.0 that allows readers from 2.5 is opened, while
    // one that allows readers from 3.5 is refused. Equal versions pass.
    if (CompareVersion(AVersion, ACurrent) > 0 && CompareVersion(AMinAllowVersion, ACurrent) > 0)
        throw EIngoreInfoError(MsgProjectOpenErrorByHighVersion());
}

// ReadAttrBool for the index's own per-node flags: the "True" and "False" it
// writes are answered at once, anything else as ReadAttrBool reads it (a
// number is tried first there, and the name converted for every call).
bool NodeFlag(const pugi::xml_node &AElement, const char *AName, bool ADefault)
{
    const pugi::xml_attribute a = AElement.attribute(AName);
    if (!a)
        return ADefault;
    if (std::strcmp(a.value(), "True") == 0)
        return true;
    if (std::strcmp(a.value(), "False") == 0)
        return false;
    return ReadAttrBool(AElement, QString::fromLatin1(AName), ADefault);
}

// The attribute's text, or what AMake gives when there is none: a random
// default is drawn only when it is needed.
template <typename F>
QString AttrOr(const pugi::xml_node &AElement, const char *AName, F &&AMake)
{
    // An attribute that is present but empty counts as given: the result is an empty text and
    // AMake is not called.
    const pugi::xml_attribute a = AElement.attribute(AName);
    return a ? QString::fromUtf8(a.value()) : AMake();
}

// A missing or malformed ID throws and so ends the reading of the index, unlike a repeated ID in
// the page trees, which merely drops the node.
QString ReadNodeID(const pugi::xml_node &AElement)
{
    const QString id = Attr(AElement, "ID").trimmed();
    if (id.isEmpty())
        throw ETalvikError(QStringLiteral("The project index is damaged: a node has no ID."));
    if (!IsValidNodeID(id))
        throw ETalvikError(QStringLiteral("The project index is damaged: the node ID \"%1\" is not valid.").arg(id));
    return id;
}

// Reads from the start wherever the caller left the position. A sequential device can not seek and
// is read from where it stands.
QByteArray StreamBytes(QIODevice &AStream)
{
    if (!AStream.isSequential())
        AStream.seek(0);
    return AStream.readAll();
}

// Writes from the start of a device that can seek. A short write counts as failure and throws, so
// a partly written entry is not taken for a good one.
void WriteStreamBytes(QIODevice &AStream, const QByteArray &ABytes)
{
    if (!AStream.isSequential())
        AStream.seek(0);
    if (AStream.write(ABytes) != ABytes.size())
        throw EInOutError(QStringLiteral("The configuration can not be written."));
}

// Used for page tree nodes of team projects. Numbers that are missing read as 0, flags as false
// and dates as the current time.
void ReadTeamAttributes(TBrimAbstractNode *ANode, const pugi::xml_node &AElement)
{
    ANode->SetIsDataModified(ReadAttrBool(AElement, QStringLiteral("ismodified"), false));
    ANode->SetModifiedDate(AttrDate(AElement, "modifieddate"));
    ANode->SetCreateDate(AttrDate(AElement, "createdate"));
    ANode->SetAuthor(ReadAttrInt(AElement, QStringLiteral("author"), 0));
    ANode->SetIsDeleted(ReadAttrBool(AElement, QStringLiteral("isdeleted"), false));
    ANode->SetSyncVersion(ReadAttrInt(AElement, QStringLiteral("syncversion"), 0));
    ANode->SetLastEditor(ReadAttrInt(AElement, QStringLiteral("lasteditor"), 0));
}

// Fills an empty list with new records, held there as plain pointers. The element names are not
// checked, which lets the same code read the page and the master section; AKind tells the two
// apart.
void ReadTombstones(const pugi::xml_node &AElement, QList<TBrimDeletedNodeData *> &AItems, TNodeDataType AKind)
{
    AssertTrue(AItems.isEmpty(), QStringLiteral("The tombstone list must be empty before reading."));
    for (pugi::xml_node child = AElement.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString id = Attr(child, "ID").trimmed();
        // The first record of an ID stays and later ones are skipped before anything is allocated
        // for them.
        if (TBrimDeletedNodesModule::FindNodeData(id, AItems))
            continue;
        auto *data = new TBrimDeletedNodeData;
        data->ID = id;
        data->Title = Attr(child, "name").trimmed();
        data->IsFloder = ReadAttrBool(child, QStringLiteral("isfolder"), false);
        data->IsDeleted = ReadAttrBool(child, QStringLiteral("isdeleted"), false);
        data->IsModified = ReadAttrBool(child, QStringLiteral("ismodified"), false);
        data->Author = ReadAttrInt(child, QStringLiteral("author"), 0);
        data->SyncVersion = ReadAttrInt(child, QStringLiteral("syncversion"), 0);
        data->LastEditor = ReadAttrInt(child, QStringLiteral("lasteditor"), 0);
        data->CreatedateDate = AttrDate(child, "createdate");
        data->ModifiedDate = AttrDate(child, "modifieddate");
        // The kind is not stored in the file. It follows from the folder flag and, for anything
        // that is no folder, from the section being read.
        data->NodeDataType = data->IsFloder ? ndtModuleData : AKind;
        AItems << data;
    }
}

// Masters are written as "page" elements too, which ReadTombstones accepts. AElement is passed by
// value because a pugixml node is a handle: children appended through the copy land in the
// document.
void WriteTombstones(pugi::xml_node AElement, const QList<TBrimDeletedNodeData *> &AItems)
{
    for (TBrimDeletedNodeData *data : AItems) {
        pugi::xml_node e = AElement.append_child("page");
        SetAttr(e, "name", data->Title);
        SetAttr(e, "ID", data->ID);
        WriteAttrBool(e, QStringLiteral("isfolder"), data->IsFloder);
        WriteAttrBool(e, QStringLiteral("isdeleted"), data->IsDeleted);
        WriteAttrBool(e, QStringLiteral("ismodified"), data->IsModified);
        WriteAttrInt(e, QStringLiteral("author"), data->Author);
        WriteAttrInt(e, QStringLiteral("syncversion"), data->SyncVersion);
        WriteAttrInt(e, QStringLiteral("lasteditor"), data->LastEditor);
        SetAttr(e, "createdate", DocumentDateToStr(data->CreatedateDate));
        SetAttr(e, "modifieddate", DocumentDateToStr(data->ModifiedDate));
    }
}

} // namespace

// --- texts, versions, keys, dates and names ----------------------------------------------


QString MsgProjectOpenErrorByHighVersion()
{
    return MessageText(msgProjectOpenErrorByHighVersion,
                       "This file is made by a higher version of Brimlake. Please upgrade your copy of Brimlake and "
                       "re-open it.");
}

QString MsgProjectOpenErrorByConfigInfo()
{
    return MessageText(msgProjectOpenErrorByConfigInfo,
                       "Error in configuration information. Please contact us for a solution.");
}

QString MsgProjectReadFileError() { return MessageText(msgProjectReadFileError, "Failed to read file!"); }

QString MsgProjectOpenErrorByExtractImage()
{
    // The reason follows the text: the tables trim the blank that parts them.
    QString text = MessageText(msgProjectOpenErrorByExtractImage, "Failed to load image. ");
    // An empty text stays empty, so that the reason does not start with a lone blank.
    if (!text.isEmpty() && !text.back().isSpace())
        text += u' ';
    return text;
}

// Compares the parts between the dots from left to right and returns -1, 0 or 1. Numeric parts
// compare as numbers, so "1.10" is newer than "1.9". The shorter version is filled up with zeros,
// so "1.2" equals "1.2.0", and an empty text equals "0".
int CompareVersion(const QString &A, const QString &B)
{
    const QStringList a = A.trimmed().split(u'.');
    const QStringList b = B.trimmed().split(u'.');
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString pa = i < a.size() ? a.at(i).trimmed() : QString();
        const QString pb = i < b.size() ? b.at(i).trimmed() : QString();
        bool okA = false, okB = false;
        // toULongLong fails on an empty text, so the comma expression sets the flag by hand and
        // lets a missing part count as 0.
        const qulonglong na = pa.isEmpty() ? (okA = true, 0) : pa.toULongLong(&okA);
        const qulonglong nb = pb.isEmpty() ? (okB = true, 0) : pb.toULongLong(&okB);
        if (okA && okB) {
            if (na != nb)
                return na < nb ? -1 : 1;
            continue;
        }
        // Reached when at least one part is no number. The two are then compared as text, which
        // puts "10b" before "9" because "1" sorts before "9". Equal texts go on to the next part.
        const int c = QString::compare(pa, pb);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

// The accepted form is 32 hexadecimal digits, optionally followed by a dot and an extension of one
// to ten letters or digits. Both cases of the hexadecimal digits match and the key is not
// normalised, so two keys that differ in case remain two keys.
bool IsValidImageKey(const QString &AKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{32}(\\.[A-Za-z0-9]{1,10})?$"));
    return pattern.match(AKey).hasMatch();
}

// Refuses empty IDs, two dots in a row, slashes, backslashes, colons and characters below 0x20
// such as tab and line feed. "a.b" passes and "a..b" does not. Blanks are accepted; ReadNodeID
// trims the outer ones before it asks.
bool IsValidNodeID(const QString &AID)
{
    if (AID.isEmpty() || AID.contains(QStringLiteral("..")))
        return false;
    for (QChar c : AID)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

// An invalid date prints as an empty text, which DocumentStrToDate later reads as the current
// time. An unset date therefore does not stay unset across a save and a load.
QString DocumentDateToStr(const QDateTime &AValue) { return AValue.toString(DateFormat).trimmed(); }

// The result is always a valid date. For a text that can not be parsed it is the moment of the
// call, so two reads of the same damaged text can give different values.
QDateTime DocumentStrToDate(const QString &AText)
{
    const QDateTime value = QDateTime::fromString(AText.trimmed(), DateFormat);
    return value.isValid() ? value : QDateTime::currentDateTime();
}

QString PlatformToName(TBrimPlatform AValue) { return EnumName(AValue, PLATFORM_NAMES); }
TBrimPlatform NameToPlatform(const QString &AName) { return EnumValue<TBrimPlatform>(AName, PLATFORM_NAMES); }
QString PageStatusToName(TBrimPageStatus AValue) { return EnumName(AValue, PAGE_STATUS_NAMES); }
TBrimPageStatus NameToPageStatus(const QString &AName) { return EnumValue<TBrimPageStatus>(AName, PAGE_STATUS_NAMES); }
QString ProjectTypeToName(TBrimProjectType AValue) { return EnumName(AValue, PROJECT_TYPE_NAMES); }
TBrimProjectType NameToProjectType(const QString &AName)
{
    return EnumValue<TBrimProjectType>(AName, PROJECT_TYPE_NAMES);
}

// Stands in when the index names no page size. A size of 0 by 0 means there is no default, as for
// MtCustom, and TBrimProjectParamWrapper::ReadParams turns that into an error.
QSize PlatformDefaultPageSize(TBrimPlatform APlatform)
{
    switch (APlatform) {
    case MtWeb: return QSize(1100, 6000);
    case MtBlank: return QSize(6000, 6000);
    case MtDesktop: return QSize(800, 600);
    case MtMobile:
    case MtPad: return QSize(360, 640);
    case MtCustom: break;
    }
    return QSize(0, 0);
}

// Lets readers and writers share one path to an element whether or not it exists. The price is
// that a read changes the document: the element is appended when it is missing.
pugi::xml_node FindOrAddChild(pugi::xml_node AParent, const char *AName)
{
    pugi::xml_node child = AParent.child(AName);
    return child ? child : AParent.append_child(AName);
}

// Replaces a plain load result by an exception that names the entry, so callers can go straight on
// to the document element.
void LoadEntryXml(pugi::xml_document &ADoc, const QByteArray &ABytes, const QString &AEntryName)
{
    QString error;
    if (!LoadXmlDocument(ADoc, ABytes, &error))
        throw ETalvikError(QStringLiteral("The project file is damaged: \"%1\" is no readable XML (%2).")
                               .arg(AEntryName, error));
}

// The byte form of an entry: no line feed at the end and no blank before "/>".
// TBrimIndexParts::AppendNode makes the same replacement in its own prints, so that kept lines and
// lines printed here look alike.
QByteArray ProjectEntryBytes(const pugi::xml_document &ADoc)
{
    QByteArray bytes = ProjectXmlBytes(ADoc);
    while (bytes.endsWith('\n'))
        bytes.chop(1);
    // Empty elements in the short form "<masters/>"; a ">" in text and
    // attribute values is always escaped, so this is the tag's end only.
    bytes.replace(" />", "/>");
    return bytes;
}

// --- TAbstractDocumentIndexReader ---------------------------------------------------------

TAbstractDocumentIndexReader::TAbstractDocumentIndexReader(TBrimParamBase *AParams, pugi::xml_node ARoot)
    : FParams(AParams), FRoot(ARoot)
{
    // pugixml lets calls on a null node pass without an error. Without this check a missing root
    // would go unnoticed, with reads finding nothing and writes going nowhere.
    AssertTrue(bool(ARoot), QStringLiteral("The index reader needs an element."));
}

// --- TBrimPageParamWrapper ------------------------------------------------------------------

TBrimPageParamWrapper::TBrimPageParamWrapper(TBrimPageParam *AParams, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(AParams, ARoot)
{
    AssertTrue(AParams != nullptr, QStringLiteral("The page parameters are missing."));
}

void TBrimPageParamWrapper::ReadParams()
{
    pugi::xml_node e = FindOrAddChild(FindOrAddChild(FRoot, "params"), "pageParam");
    Params()->Version = Attr(e, "version", QStringLiteral("1.0"));
    // A missing minAllowVersion is taken as this program's own version. That compares as equal in
    // CheckVersion, so a file without the attribute is opened whatever its version says.
    Params()->MinAllowVersion = Attr(e, "minAllowVersion", BrimPageFormatVersion);
    CheckVersion(Params()->Version, Params()->MinAllowVersion, BrimPageFormatVersion);
}

// Both attributes get the current format version and not the values read earlier: after a save the
// content is in this program's format.
void TBrimPageParamWrapper::WriteParams()
{
    pugi::xml_node e = FindOrAddChild(FindOrAddChild(FRoot, "params"), "pageParam");
    ClearXmlNode(e);
    SetAttr(e, "version", BrimPageFormatVersion);
    SetAttr(e, "minAllowVersion", BrimPageFormatVersion);
}

// --- TBrimProjectParamWrapper ---------------------------------------------------------------

TBrimProjectParamWrapper::TBrimProjectParamWrapper(TBrimProjectParam *AParams, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(AParams, ARoot)
{
    AssertTrue(AParams != nullptr, QStringLiteral("The project parameters are missing."));
}

// Fills the project parameters from two places: ID and title are attributes of the root element,
// the rest sits in "projectParam". The version check comes before the other fields are set, so a
// refused file changes nothing here but the two version texts.
void TBrimProjectParamWrapper::ReadParams()
{
    TBrimProjectParam *p = Params();
    pugi::xml_node e = FindOrAddChild(FindOrAddChild(FRoot, "params"), "projectParam");
    p->Version = Attr(e, "version", QStringLiteral("1.0"));
    p->MinAllowVersion = Attr(e, "minAllowVersion", BrimIndexFormatVersion);
    CheckVersion(p->Version, p->MinAllowVersion, BrimIndexFormatVersion);

    p->ID = Attr(FRoot, "ID").trimmed();
    p->Title = Attr(FRoot, "name").trimmed();
    // The title is held twice. WriteParams saves p->Title, so a change made to the copy alone
    // would not reach the file.
    p->Params.FProjectTitle = p->Title;

    p->Params.BrimPlatform = NameToPlatform(Attr(e, "platform", QStringLiteral("MtMobile")));
    // For the other platforms these three fields keep the values they had. A missing or unknown
    // platform name reads as MtMobile, the first of its list, and so takes this branch.
    if (IsMobile(p->Params.BrimPlatform)) {
        p->Params.ScreenOrientation = EnumValue<TBrimScreenOrientation>(Attr(e, "orientation"), ORIENTATION_NAMES);
        p->Params.PageRatio = ReadAttrFloat(e, QStringLiteral("mobileScreenScale"), 0);
        p->Params.FMobileType = EnumValue<TBrimMobileType>(Attr(e, "mobileType"), MOBILE_TYPE_NAMES);
    }
    // The size is settled in steps: the stored one, then the platform's default, then an error. A
    // MtDesktop project without "pageSize" gets 800 by 600, while a MtCustom project without it
    // can not be opened, as it has no default.
    QSize size = BoundPageSize(StrToSize(Attr(e, "pageSize", QStringLiteral("(0,0)"))));
    if (size == QSize(0, 0))
        size = PlatformDefaultPageSize(p->Params.BrimPlatform);
    if (size == QSize(0, 0))
        throw ETalvikError(MsgProjectOpenErrorByConfigInfo());
    p->Params.FDefaultPageSize = size;
    // Read with 64 bits because a colour above 2147483647 does not fit a signed 32-bit number. The
    // mask then keeps the low 32 bits, so a stored -1 becomes 0xFFFFFFFF.
    p->Params.FBackgroundColor = quint32(ReadAttrInt64(e, QStringLiteral("backgroundColor"), 0) & 0xFFFFFFFFLL);
    p->Params.FDefaultFontSize = ReadAttrInt(e, QStringLiteral("fontSize"), 0);
    p->Params.FDefaultFontFamily = Attr(e, "fontFamily");
    p->ProjectType = NameToProjectType(Attr(e, "projectType", QStringLiteral("ptPersonalProject")));
    p->Params.FIsShowIndexTitle = ReadAttrBool(e, QStringLiteral("isShowTitleIndex"), false);
    p->Filename_2_2_8_version = Attr(e, "filename_2_2_8");
}

// The mirror of ReadParams. The root keeps its other attributes and children, while the
// "projectParam" element is cleared and built anew. Names and conditions have to stay in step with
// the reader.
void TBrimProjectParamWrapper::WriteParams()
{
    const TBrimProjectParam *p = Params();
    SetAttr(FRoot, "ID", p->ID);
    SetAttr(FRoot, "name", p->Title);
    SetAttr(FRoot, "version", BrimIndexFormatVersion);
    pugi::xml_node e = FindOrAddChild(FindOrAddChild(FRoot, "params"), "projectParam");
    ClearXmlNode(e);
    SetAttr(e, "version", BrimIndexFormatVersion);
    SetAttr(e, "minAllowVersion", BrimIndexFormatVersion);
    SetAttr(e, "platform", PlatformToName(p->Params.BrimPlatform));
    if (IsMobile(p->Params.BrimPlatform)) {
        SetAttr(e, "orientation", EnumName(p->Params.ScreenOrientation, ORIENTATION_NAMES));
        WriteAttrFloat(e, QStringLiteral("mobileScreenScale"), p->Params.PageRatio);
        SetAttr(e, "mobileType", EnumName(p->Params.FMobileType, MOBILE_TYPE_NAMES));
    }
    SetAttr(e, "pageSize", SizeToStr(p->Params.FDefaultPageSize));
    // Passed as a 64-bit number, so that the full unsigned 32-bit range prints as a positive
    // value: 0xFF000000 is written as 4278190080.
    WriteAttrInt64(e, QStringLiteral("backgroundColor"), qint64(p->Params.FBackgroundColor));
    WriteAttrInt(e, QStringLiteral("fontSize"), p->Params.FDefaultFontSize);
    SetAttr(e, "fontFamily", p->Params.FDefaultFontFamily);
    SetAttr(e, "projectType", ProjectTypeToName(p->ProjectType));
    WriteAttrBool(e, QStringLiteral("isShowTitleIndex"), p->Params.FIsShowIndexTitle);
    // Written back when the file had it, and left out otherwise, so projects without the value do
    // not gain an empty attribute.
    if (!p->Filename_2_2_8_version.isEmpty())
        SetAttr(e, "filename_2_2_8", p->Filename_2_2_8_version);
}

// --- TBrimImagesWrapper ---------------------------------------------------------------------

TBrimImagesWrapper::TBrimImagesWrapper(TDocumentImageList *AImageList, pugi::xml_node AParent)
    : TAbstractDocumentIndexReader(nullptr, AParent), FImageList(AImageList)
{
    AssertTrue(AImageList != nullptr, QStringLiteral("The image list is missing."));
}

// Adds entries to a list that may already hold some. Empty and known keys are passed over
// silently, malformed ones with a warning, and none of them stops the reading. A new entry has
// just its key set here.
void TBrimImagesWrapper::ReadParams()
{
    pugi::xml_node images = FindOrAddChild(FRoot, "images");
    for (pugi::xml_node child = images.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString key = Attr(child, "key");
        if (key.isEmpty() || FImageList->Contain(key))
            continue;
        // A key names a file of the image cache: anything else is dropped.
        if (!IsValidImageKey(key)) {
            TLogger::GetInstance()->Warn(QStringLiteral("Ignored the image key \"%1\" of the project index.").arg(key));
            continue;
        }
        auto *entity = new TImageCacheEntity;
        entity->Key = key;
        FImageList->Add(key, entity);
    }
}

// The keys are sorted so that the same set of images gives the same text on every save, whatever
// order the list returns them in.
void TBrimImagesWrapper::WriteParams()
{
    pugi::xml_node images = FindOrAddChild(FRoot, "images");
    ClearXmlNode(images);
    QStringList keys = FImageList->Keys();
    keys.sort();
    for (const QString &key : keys)
        SetAttr(images.append_child("image"), "key", key);
}

// --- TBrimEnterpriseInfoWrapper -------------------------------------------------------------

TBrimEnterpriseInfoWrapper::TBrimEnterpriseInfoWrapper(TBrimEnterpriseParam *AParams, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(AParams, ARoot)
{
    AssertTrue(AParams != nullptr, QStringLiteral("The team parameters are missing."));
}

// Missing attributes read as 0, false or an empty text, but a missing creation time reads as the
// current time.
void TBrimEnterpriseInfoWrapper::ReadParams()
{
    pugi::xml_node e = FindOrAddChild(FRoot, "enterprise");
    TBrimEnterpriseParam *p = Params();
    p->SyncID = Attr(e, "syncid");
    p->Author = ReadAttrInt(e, QStringLiteral("author"), 0);
    p->SyncVersion = ReadAttrInt(e, QStringLiteral("syncversion"), 0);
    p->IsModified = ReadAttrBool(e, QStringLiteral("ismodified"), false);
    p->CreateTime = AttrDate(e, "createtime");
    p->IsProjectTileModified = ReadAttrBool(e, QStringLiteral("istitlemodified"), false);
}

// The element is not cleared first, so attributes that are not named here stay in the document.
void TBrimEnterpriseInfoWrapper::WriteParams()
{
    pugi::xml_node e = FindOrAddChild(FRoot, "enterprise");
    const TBrimEnterpriseParam *p = Params();
    SetAttr(e, "syncid", p->SyncID);
    WriteAttrInt(e, QStringLiteral("author"), p->Author);
    WriteAttrInt(e, QStringLiteral("syncversion"), p->SyncVersion);
    WriteAttrBool(e, QStringLiteral("ismodified"), p->IsModified);
    SetAttr(e, "createtime", DocumentDateToStr(p->CreateTime));
    WriteAttrBool(e, QStringLiteral("istitlemodified"), p->IsProjectTileModified);
}

// --- TBrimDeletedDataWrapper ----------------------------------------------------------------

TBrimDeletedDataWrapper::TBrimDeletedDataWrapper(TBrimAbstractDocument *ADocument, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(nullptr, ARoot), FDocument(ADocument)
{
    AssertTrue(ADocument != nullptr, QStringLiteral("The document is missing."));
}

// Outside a team project the section is added but not read, and the module stays untouched. For a
// team project both lists must still be empty, which ReadTombstones asserts.
void TBrimDeletedDataWrapper::ReadParams()
{
    pugi::xml_node deletes = FindOrAddChild(FRoot, "deletes");
    if (!FDocument->IsTeamProject())
        return;
    TBrimDeletedNodesModule *module = FDocument->DeletedModule();
    ReadTombstones(deletes.child("pages"), module->PageItems, ndtPageData);
    ReadTombstones(deletes.child("masters"), module->MasterItems, ndtMasterPageData);
}

// The section is cleared before the team check, so a project that is no team project is saved with
// an empty "deletes" element even if the loaded index had records in it.
void TBrimDeletedDataWrapper::WriteParams()
{
    pugi::xml_node deletes = FindOrAddChild(FRoot, "deletes");
    ClearXmlNode(deletes);
    if (!FDocument->IsTeamProject())
        return;
    TBrimDeletedNodesModule *module = FDocument->DeletedModule();
    WriteTombstones(deletes.append_child("pages"), module->PageItems);
    WriteTombstones(deletes.append_child("masters"), module->MasterItems);
}

// --- node trees -------------------------------------------------------------------------------

TBrimDataWrapperBase::TBrimDataWrapperBase(TBrimAbstractDocument *ADocument, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(nullptr, ARoot), FDocument(ADocument)
{
    AssertTrue(ADocument != nullptr, QStringLiteral("The document is missing."));
}

bool TBrimDataWrapperBase::IsTeam() const { return FDocument->IsTeamProject(); }

// Pages without images get no "images" element at all. The sorted keys keep the text the same from
// save to save. The master section uses this method; page nodes write their images from
// TBrimIndexNodeValues.
void TBrimDataWrapperBase::WriteImages(pugi::xml_node AElement, TBrimAbstractPage *APage)
{
    if (APage->ImageList()->Count() == 0)
        return;
    pugi::xml_node images = AElement.append_child("images");
    QStringList keys = APage->ImageList()->Keys();
    keys.sort();
    for (const QString &key : keys)
        SetAttr(images.append_child("image"), "key", key);
}

// Tells the caller which page uses which image, without changing the page. It runs before the page
// is added to its tree, and a page with a repeated ID is destroyed afterwards, so the callback
// should use the pointer during the call and not keep it.
void TBrimDataWrapperBase::ReportImages(const pugi::xml_node &AElement, TBrimAbstractPage *APage,
                                        const TImageReadCallback &AImageProc)
{
    if (!AImageProc)
        return;
    for (pugi::xml_node image = AElement.child("images").first_child(); image; image = image.next_sibling()) {
        const QString key = Attr(image, "key");
        if (!key.isEmpty())
            AImageProc(key, APage);
    }
}

TBrimMainDataWrapperBase::TBrimMainDataWrapperBase(TBrimAbstractDocument *ADocument, pugi::xml_node ARoot)
    : TBrimDataWrapperBase(ADocument, ARoot)
{
}

// The main tree and the trash share all reading and writing code. They differ in the root node
// given here and in the section name.
TBrimAbstractNode *TBrimMainDataWrapper::TargetRoot() const { return FDocument->MainModule(); }
TBrimAbstractNode *TBrimMainRecoveryDataWrapper::TargetRoot() const { return FDocument->TrashModule(); }

// The set of IDs starts empty and covers just this section. Nodes already in the tree would not be
// known to it, which is why the tree must be empty.
void TBrimMainDataWrapperBase::ReadParams(const TImageReadCallback &AImageProc)
{
    pugi::xml_node section = FindOrAddChild(FRoot, SectionName());
    TBrimAbstractNode *root = TargetRoot();
    AssertTrue(root->AllNodeItems().isEmpty(), QStringLiteral("The tree must be empty before it is read."));
    QSet<QString> ids;
    ReadChildren(section, root, ids, AImageProc);
}

// Builds the nodes below AElement depth first: a node is created, filled, given its children and
// then attached to AParent. AIDs is shared by the whole recursion, so a repeated ID is noticed at
// any depth of the section.
void TBrimMainDataWrapperBase::ReadChildren(const pugi::xml_node &AElement, TBrimAbstractNode *AParent,
                                            QSet<QString> &AIDs, const TImageReadCallback &AImageProc)
{
    const bool team = IsTeam();
    for (pugi::xml_node child = AElement.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(child.name()).trimmed();
        // The images of a page stand beside its child pages and are handled by ReportImages. Any
        // other element that is no "page" ends the reading with an error.
        if (name == QLatin1String("images"))
            continue;
        if (name != QLatin1String("page"))
            RaiseUnknownError();
        const QString id = ReadNodeID(child);
        const bool isFolder = NodeFlag(child, "isfolder", false);
        // Owns the node until the tree takes it. If something throws, or the ID turns out to be a
        // repeat, the node is freed here.
        std::unique_ptr<TBrimAbstractNode> node;
        if (isFolder) {
            node = std::make_unique<TBrimModule>(AParent, id);
        } else {
            auto page = std::make_unique<TBrimPage>(AParent, id);
            // Files without these codes get new ones. The page code is settled first because the
            // default for the thumb code is made from it.
            const QString code = AttrOr(child, "code", [] { return RandomString(10); });
            page->SetRandomCode(code);
            page->SetThumbCode(AttrOr(child, "thumbCode", [&] { return NewRandomString(code, 10); }));
            if (NodeFlag(child, "isLastOpen", false))
                page->SetIsLastOpen(true);
            ReportImages(child, page.get(), AImageProc);
            node = std::move(page);
        }
        node->SetTitle(Attr(child, "name").trimmed());
        node->SetIsExpanded(NodeFlag(child, "expanded", false));
        node->SetPageStatus(NameToPageStatus(Attr(child, "status")));
        node->SetIsFolder(isFolder);
        // The one flag here that is true when missing: files that do not have the attribute show
        // all their nodes.
        node->SetIsShowNode(NodeFlag(child, "isshownode", true));
        if (team)
            ReadTeamAttributes(node.get(), child);
        if (child.child("page"))
            ReadChildren(child, node.get(), AIDs, AImageProc);
        // The first node of an ID wins; a repeated one is dropped with its subtree.
        if (AIDs.contains(id))
            continue;
        AIDs.insert(id);
        AParent->AddNode(node.release(), false, false);
    }
}

// What the index writes for one node (its children aside).
struct TBrimIndexNodeValues
{
    // The field list serves three methods. A new attribute has to be added to Of, Same and Write
    // together: if Same does not compare it, a change to it leaves the node's old printed lines in
    // use and never reaches the file.
    bool Team = false;
    bool IsPage = false;
    bool IsFolder = false;
    QString Title;
    QString ID;
    QString Code;
    QString ThumbCode;
    QStringList Images;
    bool Expanded = false;
    bool LastOpen = false;
    bool ShowNode = false;
    TBrimPageStatus Status{};
    int Author = 0;
    QDateTime Created;
    QDateTime Modified;
    bool Deleted = false;
    bool DataModified = false;
    int SyncVersion = 0;
    int LastEditor = 0;

    // Takes a copy of everything Write needs, so the values can later be compared with the node.
    // Without ATeam the team fields keep their defaults and are neither compared nor written.
    static TBrimIndexNodeValues Of(TBrimAbstractNode *ANode, bool ATeam)
    {
        TBrimIndexNodeValues v;
        v.Team = ATeam;
        v.IsPage = ANode->NodeDataType() == ndtPageData;
        v.IsFolder = ANode->NodeDataType() == ndtModuleData;
        v.Title = ANode->Title();
        v.ID = ANode->ID();
        v.Expanded = ANode->IsExpanded();
        // The node kind checked above is what permits the cast. For other nodes the codes, the
        // image list and LastOpen keep their defaults, and Write leaves them out.
        if (v.IsPage) {
            auto *page = static_cast<TBrimPage *>(ANode);
            v.Code = page->RandomCode();
            v.ThumbCode = page->ThumbCode();
            v.LastOpen = page->IsLastOpen();
            if (page->ImageList()->Count() > 0) {
                v.Images = page->ImageList()->Keys();
                v.Images.sort();
            }
        }
        v.Status = ANode->PageStatus();
        v.ShowNode = ANode->IsShowNode();
        if (ATeam) {
            v.Author = ANode->Author();
            v.Created = ANode->CreateDate();
            v.Modified = ANode->ModifiedDate();
            v.Deleted = ANode->IsDeleted();
            v.DataModified = ANode->IsDataModified();
            v.SyncVersion = ANode->SyncVersion();
            v.LastEditor = ANode->LastEditor();
        }
        return v;
    }

    // Whether ANode would write these values, read in place (what Of would
    // gather, without copying it): most nodes are unchanged between saves.
    bool Same(const TBrimAbstractNode *ANode, bool ATeam) const
    {
        // Flags and numbers come before the texts, so that most differences are found cheaply. A
        // switch between team and single project counts as a change too, because it adds or
        // removes attributes.
        if (Team != ATeam || IsPage != (ANode->NodeDataType() == ndtPageData)
            || IsFolder != (ANode->NodeDataType() == ndtModuleData) || Expanded != ANode->IsExpanded()
            || Status != ANode->PageStatus() || ShowNode != ANode->IsShowNode() || !SameText(Title, ANode->Title())
            || !SameText(ID, ANode->ID()))
            return false;
        if (IsPage) {
            const auto *page = static_cast<const TBrimPage *>(ANode);
            if (!SameText(Code, page->RandomCode()) || !SameText(ThumbCode, page->ThumbCode())
                || LastOpen != page->IsLastOpen()
                || Images.size() != page->ImageList()->Count())
                return false;
            // The number of keys already matches here, so the copying and sorting is spent just on
            // pages that have images. Images was sorted in Of, so both lists compare in the same
            // order.
            if (!Images.isEmpty()) {
                QStringList keys = page->ImageList()->Keys();
                keys.sort();
                if (keys != Images)
                    return false;
            }
        }
        return !ATeam
               || (Author == ANode->Author() && Deleted == ANode->IsDeleted() && DataModified == ANode->IsDataModified()
                   && SyncVersion == ANode->SyncVersion() && LastEditor == ANode->LastEditor()
                   && SameDate(Created, ANode->CreateDate()) && SameDate(Modified, ANode->ModifiedDate()));
    }

    // A kept text still shares the node's characters unless it was set anew:
    // the characters are compared only then.
    static bool SameText(const QString &A, const QString &B)
    {
        return (A.constData() == B.constData() && A.size() == B.size()) || A == B;
    }

    // Dates print as local wall-clock text: the same instant at the same offset.
    static bool SameDate(const QDateTime &A, const QDateTime &B)
    {
        // Two invalid dates are equal because both print as an empty text. One valid and one
        // invalid date differ.
        if (!A.isValid() || !B.isValid())
            return A.isValid() == B.isValid();
        // 12:00 at UTC+2 and 10:00 at UTC are the same instant, and == says so, yet they print as
        // different texts. The offset has to match as well.
        return A == B && A.offsetFromUtc() == B.offsetFromUtc();
    }

    // The order of the calls is the order of the attributes in the file. The "images" element is
    // added here, before the caller adds child pages, so it stands first inside the node. The
    // element must be new and empty.
    void Write(pugi::xml_node e) const
    {
        SetAttr(e, "name", Title);
        SetAttr(e, "ID", ID);
        WriteAttrBool(e, QStringLiteral("expanded"), Expanded);
        if (IsPage) {
            SetAttr(e, "code", Code);
            SetAttr(e, "thumbCode", ThumbCode);
            // Written just when true, as ReadChildren takes a missing attribute as false.
            if (LastOpen)
                WriteAttrBool(e, QStringLiteral("isLastOpen"), true);
            if (!Images.isEmpty()) {
                pugi::xml_node images = e.append_child("images");
                for (const QString &key : Images)
                    SetAttr(images.append_child("image"), "key", key);
            }
        }
        SetAttr(e, "status", PageStatusToName(Status));
        WriteAttrBool(e, QStringLiteral("isfolder"), IsFolder);
        WriteAttrBool(e, QStringLiteral("isshownode"), ShowNode);
        if (Team) {
            WriteAttrInt(e, QStringLiteral("author"), Author);
            SetAttr(e, "createdate", DocumentDateToStr(Created));
            SetAttr(e, "modifieddate", DocumentDateToStr(Modified));
            WriteAttrBool(e, QStringLiteral("isdeleted"), Deleted);
            WriteAttrBool(e, QStringLiteral("ismodified"), DataModified);
            WriteAttrInt(e, QStringLiteral("syncversion"), SyncVersion);
            WriteAttrInt(e, QStringLiteral("lasteditor"), LastEditor);
        }
    }
};

namespace {

// Outside a team project deleted nodes are not written.
bool IsWrittenNode(const TBrimAbstractNode *ANode, bool ATeam) { return ATeam || !ANode->IsDeleted(); }

// Passes pugixml's output to a byte array. pugixml may deliver it in several pieces, so they are
// appended. The array is held by reference and must outlive the writer.
struct TByteArrayXmlWriter : pugi::xml_writer
{
    QByteArray &Out;
    explicit TByteArrayXmlWriter(QByteArray &AOut) : Out(AOut) {}
    void write(const void *AData, size_t ASize) override { Out.append(static_cast<const char *>(AData), qsizetype(ASize)); }
};

// Name of the placeholder element for a section, followed by the section's number, as in
// "brimKeptPart0". WriteSection creates it and Splice searches the printed bytes for it, so the
// index must not use this name for an element of its own.
const char *const KeptPartTag = "brimKeptPart";

} // namespace

// Builds the section as XML elements, node by node. The overload with AParts leaves a placeholder
// in their place and needs a later Splice; both write the nodes through
// TBrimIndexNodeValues::Write.
void TBrimMainDataWrapperBase::WriteParams()
{
    pugi::xml_node section = FindOrAddChild(FRoot, SectionName());
    ClearXmlNode(section);
    for (TBrimAbstractNode *child : TargetRoot()->AllNodeItems())
        WriteNode(section, child);
}

// AParts.Begin has to run before the first section, and the text printed from this document has to
// go through AParts.Splice. Until then the section holds a placeholder instead of its pages.
void TBrimMainDataWrapperBase::WriteParams(TBrimIndexParts &AParts)
{
    pugi::xml_node section = FindOrAddChild(FRoot, SectionName());
    ClearXmlNode(section);
    AParts.WriteSection(section, TargetRoot(), IsTeam());
}

// A node that is not written takes its whole subtree with it, even children that are not marked as
// deleted themselves.
void TBrimMainDataWrapperBase::WriteNode(pugi::xml_node AParentElement, TBrimAbstractNode *ANode)
{
    const bool team = IsTeam();
    if (!IsWrittenNode(ANode, team))
        return;
    pugi::xml_node e = AParentElement.append_child("page");
    TBrimIndexNodeValues::Of(ANode, team).Write(e);
    for (TBrimAbstractNode *child : ANode->AllNodeItems())
        WriteNode(e, child);
}

// --- TBrimIndexParts ------------------------------------------------------------------------

struct TBrimIndexParts::TPart
{
    // Compared by address and never followed, so it may outlive the node. If a new node gets the
    // address of a freed one, it finds the old part, and Values.Same decides whether those lines
    // still fit.
    const TBrimAbstractNode *Node = nullptr;
    TBrimIndexNodeValues Values;
    // The indentation is part of the printed lines, so a node moved to another level has to be
    // printed again.
    int Depth = 0;
    // Decides between a self-closing element and an opening tag with a closing line. Gaining the
    // first or losing the last written child therefore needs a new print.
    bool HasChildren = false;
    // The node's lines before its children and the closing line after them
    // (none for an element without child nodes): in the kept text, or in
    // the fresh prints while a write is under way.
    bool Fresh = false;
    qsizetype HeadAt = 0;
    qsizetype HeadSize = 0;
    qsizetype TailAt = 0;
    qsizetype TailSize = 0;
    // Where this write puts them, from the start of their section.
    qsizetype NewHeadAt = 0;
    qsizetype NewTailAt = 0;
    // The FGeneration of the last write that used this part. Zero makes AppendNode print it; any
    // other stale number lets Splice recognise parts whose nodes are gone.
    quint64 Generation = 0;
};

// Defined here and not in the class because FParts holds unique pointers to TPart, which can be
// destroyed only where TPart is a complete type.
TBrimIndexParts::TBrimIndexParts() = default;
TBrimIndexParts::~TBrimIndexParts() = default;

// Drops the kept text together with the parts that hold positions in it and the list that points
// to those parts; none of them is of use without the others. The next write prints every node.
void TBrimIndexParts::Forget()
{
    FParts.clear();
    FLastOrder.clear();
    FText.clear();
}

void TBrimIndexParts::Begin()
{
    // Still set when the last write did not reach the end of Splice, for instance after an
    // exception. Some parts may then hold positions in FFresh, which is cleared below, so nothing
    // kept can be used.
    if (FWriting)
        Forget();
    FWriting = true;
    FSections.clear();
    FFresh.clear();
    FPrinted = 0;
    FOrder.clear();
    FOrder.reserve(FLastOrder.size());
    FCursor = 0;
}

// Notes a stretch of text to copy, without copying it yet. ASection.Size grows with it and gives
// AppendNode the position of the next line within the section.
void TBrimIndexParts::AddRun(TSection &ASection, bool AFresh, qsizetype AFrom, qsizetype ASize)
{
    // An empty run would add nothing, and it would stand between two stretches that could be
    // joined.
    if (ASize == 0)
        return;
    // Lines that followed each other last time are copied in one piece.
    if (!ASection.Runs.empty()) {
        TRun &last = ASection.Runs.back();
        // A last run of 100 bytes from 0 followed by 40 bytes from 100 becomes one of 140 bytes
        // from 0. Fresh and kept runs are never joined, as their positions refer to different
        // buffers. When nothing changed, a whole section shrinks to few runs.
        if (last.Fresh == AFresh && last.From + last.Size == AFrom) {
            last.Size += ASize;
            ASection.Size += ASize;
            return;
        }
    }
    ASection.Runs.push_back({AFresh, AFrom, ASize});
    ASection.Size += ASize;
}

// Collects the runs of all nodes of a section and leaves one placeholder element for them. The
// placeholder's number is the section's index in FSections, which is how Splice pairs them; it is
// taken before the section is pushed.
void TBrimIndexParts::WriteSection(pugi::xml_node ASection, TBrimAbstractNode *ARoot, bool ATeam)
{
    const int depth = int(XmlChildDepth(ASection));
    TSection section;
    for (TBrimAbstractNode *child : ARoot->AllNodeItems())
        AppendNode(section, child, depth, ATeam);
    // No node was written, so FOrder did not grow either. The section stays an empty element and
    // needs no placeholder.
    if (section.Size == 0)
        return;
    // The end, exclusive, of this section's parts in FOrder. Splice uses it to know which base
    // position belongs to which part.
    section.OrderEnd = FOrder.size();
    ASection.append_child((KeptPartTag + std::to_string(FSections.size())).c_str());
    FSections.push_back(std::move(section));
}

// Puts a node's lines and those of its subtree into the section: the kept ones if nothing changed,
// a new print otherwise. The recursion stands between head and tail, so the closing line follows
// the children.
void TBrimIndexParts::AppendNode(TSection &ASection, TBrimAbstractNode *ANode, int ADepth, bool ATeam)
{
    if (!IsWrittenNode(ANode, ATeam))
        return;
    const QList<TBrimAbstractNode *> &children = ANode->AllNodeItems();
    // Just children that will be written count. A node whose children are all deleted prints as a
    // self-closing element outside a team project.
    const bool hasChildren
        = std::any_of(children.cbegin(), children.cend(), [&](const TBrimAbstractNode *c) { return IsWrittenNode(c, ATeam); });
    // The tree is walked in the order of the last write: the part at the same
    // step is found without a look-up.
    TPart *part = FCursor < FLastOrder.size() && FLastOrder[FCursor]->Node == ANode ? FLastOrder[FCursor] : nullptr;
    // Taken when the order changed. If the last write had A, B, C and this one has A, X, B, C, the
    // steps no longer line up after A, so B and C are looked up by address. Their text is still
    // reused. Parts live on the heap, so the pointer stays valid while FParts grows.
    if (!part) {
        std::unique_ptr<TPart> &owned = FParts[ANode];
        if (!owned) {
            owned = std::make_unique<TPart>();
            owned->Node = ANode;
        }
        part = owned.get();
    }
    ++FCursor;
    FOrder.push_back(part);
    // The four conditions under which the kept lines do not fit: never printed, another
    // indentation, another tag form, or changed values. Changes in the children do not matter
    // here, as they have parts of their own.
    if (part->Generation == 0 || part->Depth != ADepth || part->HasChildren != hasChildren
        || !part->Values.Same(ANode, ATeam)) {
        TBrimIndexNodeValues values = TBrimIndexNodeValues::Of(ANode, ATeam);
        // The node is printed alone, from a document that holds nothing else. The depth passed to
        // print gives the lines the indentation they need at their place in the index.
        pugi::xml_document scratch;
        pugi::xml_node e = scratch.append_child("page");
        values.Write(e);
        // A stand-in child marks where the children's lines go.
        if (hasChildren)
            e.append_child("x");
        QByteArray printed;
        TByteArrayXmlWriter writer(printed);
        e.print(writer, "  ", pugi::format_indent, pugi::encoding_utf8, unsigned(ADepth));
        printed.replace(" />", "/>");
        qsizetype headSize = printed.size();
        QByteArray tail;
        if (hasChildren) {
            // At depth 2 the print ends with six blanks, "<x/>" and a line feed, 11 bytes, then
            // four blanks, "</page>" and a line feed, 12 bytes. These 23 bytes are cut off the
            // head, and the last 12 are kept as the tail.
            const QByteArray indent(qsizetype(ADepth) * 2, ' ');
            tail = indent + "</page>\n";
            const QByteArray standIn = indent + "  <x/>\n";
            AssertTrue(printed.endsWith(QByteArray(standIn + tail)), QStringLiteral("An index node printed in an unexpected form."));
            headSize -= standIn.size() + tail.size();
        }
        // Head and tail now lie in FFresh and not in FText. The flag switches both positions at
        // once, and Splice sets it back when the new text is complete.
        part->Fresh = true;
        part->HeadAt = FFresh.size();
        part->HeadSize = headSize;
        FFresh.append(printed.constData(), headSize);
        part->TailAt = FFresh.size();
        part->TailSize = tail.size();
        FFresh += tail;
        part->Values = std::move(values);
        part->Depth = ADepth;
        part->HasChildren = hasChildren;
        ++FPrinted;
    }
    part->Generation = FGeneration;
    // Counted from the start of the section, because its place in the whole entry is not known
    // before Splice.
    part->NewHeadAt = ASection.Size;
    AddRun(ASection, part->Fresh, part->HeadAt, part->HeadSize);
    // FFresh may grow and move during the recursion. The part holds positions and not pointers, so
    // its tail can still be found afterwards.
    if (hasChildren) {
        for (TBrimAbstractNode *child : children)
            AppendNode(ASection, child, ADepth + 1, ATeam);
        part->NewTailAt = ASection.Size;
        AddRun(ASection, part->Fresh, part->TailAt, part->TailSize);
    }
}

// Puts the collected runs in place of the placeholders in AEntry and returns the finished text,
// which is also kept for the next write. The placeholders are searched from front to back, so the
// sections must have been written in the order in which they stand in the document.
QByteArray TBrimIndexParts::Splice(const QByteArray &AEntry)
{
    QByteArray result;
    qsizetype extra = 0;
    for (const TSection &section : FSections)
        extra += section.Size;
    // An upper bound, since the placeholder lines still count. An entry of 500 bytes with a
    // section of 2000 and a placeholder line of 25 reserves 2500 and is cut to 2475 at the end.
    // Reserving it all at once keeps the out pointer valid.
    result.resize(AEntry.size() + extra);
    char *out = result.data();
    std::vector<qsizetype> bases(FSections.size(), 0);
    qsizetype from = 0;
    for (size_t i = 0; i < FSections.size(); ++i) {
        // The closing "/>" belongs to the search text, so that number 1 does not match the
        // placeholder of number 10.
        const QByteArray marker = QByteArray("<") + KeptPartTag + QByteArray::number(qsizetype(i)) + "/>\n";
        const qsizetype at = AEntry.indexOf(marker, from);
        AssertTrue(at >= 0, QStringLiteral("An index section lost its place."));
        // The placeholder's whole line, indentation included, gives way.
        const qsizetype lineStart = AEntry.lastIndexOf('\n', at) + 1;
        out = std::copy(AEntry.constData() + from, AEntry.constData() + lineStart, out);
        bases[i] = out - result.constData();
        // Kept runs are read from the previous text, so FText must not be replaced before all
        // sections are copied.
        for (const TRun &run : FSections[i].Runs)
            out = std::copy_n((run.Fresh ? FFresh : FText).constData() + run.From, run.Size, out);
        from = at + marker.size();
    }
    out = std::copy(AEntry.constData() + from, AEntry.constData() + AEntry.size(), out);
    result.truncate(out - result.constData());
    // Every part now points into the text returned.
    size_t k = 0;
    // FOrder lists the parts of all sections in writing order, and k runs on from one section to
    // the next. A part without children gets a tail position of no meaning, which is never used
    // because AddRun is not called for its tail.
    for (size_t i = 0; i < FSections.size(); ++i) {
        for (; k < FSections[i].OrderEnd; ++k) {
            TPart *part = FOrder[k];
            part->Fresh = false;
            part->HeadAt = bases[i] + part->NewHeadAt;
            part->TailAt = bases[i] + part->NewTailAt;
        }
    }
    // Both share the same bytes through Qt's implicit sharing, so keeping the text costs no copy
    // until the caller changes its own.
    FText = result;
    FFresh.clear();
    FSections.clear();
    // The number of nodes that had to be printed in this write, and a reset of the counter for the
    // next.
    FLastPrinted = std::exchange(FPrinted, 0);
    // Parts of nodes not written this time (removed, freed) are dropped.
    if (FOrder.size() != FParts.size())
        std::erase_if(FParts, [this](const auto &AItem) { return AItem.second->Generation != FGeneration; });
    // Set after the clean-up above, so it points just to parts that still exist.
    FLastOrder = std::move(FOrder);
    FOrder.clear();
    FCursor = 0;
    // From now on the parts carry an older number, unless the next write uses them again.
    ++FGeneration;
    FWriting = false;
    return result;
}

// Masters form a flat list: there are no folders and no recursion. The creation date is read for
// every project, the other team attributes for team projects. It is spelled "createDate" here and
// "createdate" on pages, and XML tells the two apart.
void TBrimMasterDataWrapper::ReadParams(const TImageReadCallback &AImageProc)
{
    pugi::xml_node section = FindOrAddChild(FRoot, "masters");
    TBrimMainMasterModule *root = FDocument->MasterModule();
    AssertTrue(root->AllNodeItems().isEmpty(), QStringLiteral("The masters must be empty before they are read."));
    const bool team = IsTeam();
    for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        auto master = std::make_unique<TBrimMasterPage>(root, ReadNodeID(child));
        master->SetTitle(Attr(child, "name").trimmed());
        master->SetRandomCode(Attr(child, "code", RandomString(10)));
        master->SetPageStatus(NameToPageStatus(Attr(child, "status")));
        master->SetCreateDate(AttrDate(child, "createDate"));
        if (team) {
            master->SetIsDataModified(ReadAttrBool(child, QStringLiteral("ismodified"), false));
            master->SetModifiedDate(AttrDate(child, "modifieddate"));
            master->SetAuthor(ReadAttrInt(child, QStringLiteral("author"), 0));
            master->SetIsDeleted(ReadAttrBool(child, QStringLiteral("isdeleted"), false));
            master->SetSyncVersion(ReadAttrInt(child, QStringLiteral("syncversion"), 0));
            master->SetLastEditor(ReadAttrInt(child, QStringLiteral("lasteditor"), 0));
        }
        // References the master already holds are removed, so that the list of the file replaces
        // them. Without a "refPages" element they are left alone.
        if (pugi::xml_node refs = child.child("refPages")) {
            for (const QString &pageID : master->ToPageReferenceArray())
                master->RemovePageReference(pageID);
            for (pugi::xml_node ref = refs.first_child(); ref; ref = ref.next_sibling()) {
                if (ref.type() != pugi::node_element)
                    continue;
                const QString pageID = Attr(ref, "ID");
                const int count = ReadAttrInt(ref, QStringLiteral("refCount"), 0);
                // An entry without an ID or with a count of zero or less refers to nothing and is
                // skipped, while a page listed twice is an error, as it is unclear which count
                // holds.
                if (pageID.isEmpty() || count <= 0)
                    continue;
                if (master->PageReferences().contains(pageID))
                    throw ETalvikError(QStringLiteral("The project index is damaged: the master \"%1\" lists the "
                                                      "page \"%2\" twice.")
                                           .arg(master->Title(), pageID));
                master->AddPageReference(pageID, count);
            }
        }
        ReportImages(child, master.get(), AImageProc);
        root->AddNode(master.release(), false, false);
    }
}

// Masters are written straight into the XML tree and do not take part in TBrimIndexParts.
// "refPages" is written even when it is empty. Page IDs and image keys are sorted, so unchanged
// masters give unchanged text.
void TBrimMasterDataWrapper::WriteParams()
{
    pugi::xml_node section = FindOrAddChild(FRoot, "masters");
    ClearXmlNode(section);
    const bool team = IsTeam();
    for (TBrimAbstractNode *node : FDocument->MasterModule()->AllNodeItems()) {
        // The check makes the cast below valid; other kinds of nodes are left out.
        if (node->NodeDataType() != ndtMasterPageData)
            continue;
        auto *master = static_cast<TBrimMasterPage *>(node);
        pugi::xml_node e = section.append_child("master");
        SetAttr(e, "name", master->Title());
        SetAttr(e, "ID", master->ID());
        SetAttr(e, "code", master->RandomCode());
        SetAttr(e, "status", PageStatusToName(master->PageStatus()));
        SetAttr(e, "createDate", DocumentDateToStr(master->CreateDate()));
        if (team) {
            WriteAttrInt(e, QStringLiteral("author"), master->Author());
            SetAttr(e, "modifieddate", DocumentDateToStr(master->ModifiedDate()));
            WriteAttrBool(e, QStringLiteral("isdeleted"), master->IsDeleted());
            WriteAttrBool(e, QStringLiteral("ismodified"), master->IsDataModified());
            WriteAttrInt(e, QStringLiteral("syncversion"), master->SyncVersion());
            WriteAttrInt(e, QStringLiteral("lasteditor"), master->LastEditor());
        }
        pugi::xml_node refs = e.append_child("refPages");
        QStringList pageIDs = master->ToPageReferenceArray();
        pageIDs.sort();
        for (const QString &pageID : pageIDs) {
            pugi::xml_node ref = refs.append_child("page");
            SetAttr(ref, "ID", pageID);
            WriteAttrInt(ref, QStringLiteral("refCount"), master->PageReferences().value(pageID));
        }
        WriteImages(e, master);
    }
}

// --- TBrimPreviewParamWrapper ---------------------------------------------------------------

TBrimPreviewParamWrapper::TBrimPreviewParamWrapper(TBrimPreviewParam *AParams) : FParams(AParams)
{
    AssertTrue(AParams != nullptr, QStringLiteral("The preview parameters are missing."));
}

// Without a stream the parameters stay as they are. The values are child elements and not
// attributes as in the index. The controller panel and the preview tools are shown when their
// elements are missing; the other flags are off.
void TBrimPreviewParamWrapper::ReadParams(QIODevice *AStream)
{
    if (!AStream)
        return;
    pugi::xml_document doc;
    LoadEntryXml(doc, StreamBytes(*AStream), BrimPreviewEntry);
    const pugi::xml_node root = doc.document_element();
    FParams->SetIsDisplayLink(ReadChildBool(root, QStringLiteral("isDisplayLink"), false));
    FParams->SetIsDisplayHoverLink(ReadChildBool(root, QStringLiteral("isDisplayHoverLink"), false));
    FParams->SetIsDisplayRemark(ReadChildBool(root, QStringLiteral("isDisplayRemark"), false));
    FParams->SetIsDisplayComment(ReadChildBool(root, QStringLiteral("isDisplayComment"), false));
    FParams->SetBackgroundColor(quint32(ReadChildInt64(root, QStringLiteral("backgroundColor"), 0) & 0xFFFFFFFFLL));
    FParams->SetIsShowControllerPanel(ReadChildBool(root, QStringLiteral("isShowControllerPanel"), true));
    FParams->SetIsShowPreviewTools(ReadChildBool(root, QStringLiteral("isShowPreviewTools"), true));
    FParams->SetShellDrawMode(
        EnumValue<TShellDrawMode>(ReadChildStr(root, QStringLiteral("shellDrawModel"), QStringLiteral("SmNormal")),
                                  SHELL_DRAW_NAMES));
}

// The document is completed in memory before the stream is touched, so an error while building it
// leaves the stream unchanged.
void TBrimPreviewParamWrapper::WriteParams(QIODevice &AStream)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("previews");
    SetAttr(root, "version", FParams->Version);
    WriteChildBool(root, QStringLiteral("isDisplayLink"), FParams->IsDisplayLink());
    WriteChildBool(root, QStringLiteral("isDisplayHoverLink"), FParams->IsDisplayHoverLink());
    WriteChildBool(root, QStringLiteral("isDisplayRemark"), FParams->IsDisplayRemark());
    WriteChildBool(root, QStringLiteral("isDisplayComment"), FParams->IsDisplayComment());
    WriteChildInt64(root, QStringLiteral("backgroundColor"), qint64(FParams->BackgroundColor()));
    WriteChildBool(root, QStringLiteral("isShowControllerPanel"), FParams->IsShowControllerPanel());
    WriteChildBool(root, QStringLiteral("isShowPreviewTools"), FParams->IsShowPreviewTools());
    WriteChildStr(root, QStringLiteral("shellDrawModel"), EnumName(FParams->ShellDrawMode(), SHELL_DRAW_NAMES));
    WriteStreamBytes(AStream, ProjectEntryBytes(doc));
}

// --- TBrimColorParamWrapper -----------------------------------------------------------------

TBrimColorParamWrapper::TBrimColorParamWrapper(TBrimColorParams *AParams) : FParams(AParams)
{
    AssertTrue(AParams != nullptr, QStringLiteral("The colour parameters are missing."));
}

// Replaces the favourite colours by those of the entry. Without a stream the list stays as it is.
void TBrimColorParamWrapper::ReadParams(QIODevice *AStream)
{
    if (!AStream)
        return;
    pugi::xml_document doc;
    LoadEntryXml(doc, StreamBytes(*AStream), BrimColorsEntry);
    const pugi::xml_node root = doc.document_element();
    // Read everything first, so that a bad colour leaves the list as it was.
    QList<TColorValue *> colors;
    // The list holds plain pointers, so the colours finished so far have to be freed by hand when
    // a later one fails. The one being filled belongs to its unique_ptr until it is added.
    try {
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            auto color = std::make_unique<TColorValue>();
            qint64 value = 0;
            // A missing colour counts as 0. A text that is no number fails the whole entry, since
            // reading it as 0 would silently turn it into another colour.
            if (!TryStrToInt64(Attr(child, "color", QStringLiteral("0")), value))
                throw EConvertError(QStringLiteral("The project file is damaged: \"%1\" holds a colour that is no "
                                                   "number.")
                                        .arg(BrimColorsEntry));
            color->Color = quint32(value & 0xFFFFFFFFLL);
            color->FillKind = EnumValue<TColorFillKind>(Attr(child, "fillKind"), FILL_KIND_NAMES);
            const pugi::xml_node g = child.child("gradient");
            color->Gradient.Color = quint32(ReadAttrInt64(g, QStringLiteral("startColor"), 0) & 0xFFFFFFFFLL);
            color->Gradient.Color1 = quint32(ReadAttrInt64(g, QStringLiteral("endColor"), 0) & 0xFFFFFFFFLL);
            color->Gradient.ColorRatio = ReadAttrFloat(g, QStringLiteral("startRatio"), 0);
            color->Gradient.ColorRatio1 = ReadAttrFloat(g, QStringLiteral("endRatio"), 0);
            color->Gradient.Angle = ReadAttrInt(g, QStringLiteral("angle"), 0);
            colors << color.release();
        }
    } catch (...) {
        qDeleteAll(colors);
        throw;
    }
    FParams->SetVersion(Attr(root, "version"));
    // The old colours go first; otherwise the new ones would be appended to them. From the next
    // line on the new pointers belong to the parameters' list.
    FParams->Clear();
    FParams->FavoriteColors() << colors;
}

void TBrimColorParamWrapper::WriteParams(QIODevice &AStream)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("colors");
    SetAttr(root, "version", BrimColorParamVersion);
    for (const TColorValue *color : FParams->FavoriteColors()) {
        pugi::xml_node e = root.append_child("favoriteColor");
        WriteAttrInt64(e, QStringLiteral("color"), qint64(color->Color));
        SetAttr(e, "fillKind", EnumName(color->FillKind, FILL_KIND_NAMES));
        // Written for solid colours too, so the gradient values survive while the fill kind is
        // ftSolid. The reader takes them regardless of the kind.
        pugi::xml_node g = e.append_child("gradient");
        WriteAttrInt64(g, QStringLiteral("startColor"), qint64(color->Gradient.Color));
        WriteAttrInt64(g, QStringLiteral("endColor"), qint64(color->Gradient.Color1));
        WriteAttrFloat(g, QStringLiteral("startRatio"), float(color->Gradient.ColorRatio));
        WriteAttrFloat(g, QStringLiteral("endRatio"), float(color->Gradient.ColorRatio1));
        WriteAttrInt(g, QStringLiteral("angle"), int(color->Gradient.Angle));
    }
    WriteStreamBytes(AStream, ProjectEntryBytes(doc));
}

// --- TBrimComLinkSourceWrapper --------------------------------------------------------------

TBrimComLinkSourceWrapper::TBrimComLinkSourceWrapper(TBrimAbstractDocument *ADocument) : FDocument(ADocument)
{
    AssertTrue(ADocument != nullptr, QStringLiteral("The document is missing."));
}

// Link sources are a reverse index: for each target page, the components that link to it. They can
// be derived from the pages, so a missing or outdated entry leads to Rebuild and not to an error.
// A missing version counts as "1.0".
void TBrimComLinkSourceWrapper::ReadParams(QIODevice *AStream)
{
    if (!AStream) {
        Rebuild();
        return;
    }
    pugi::xml_document doc;
    LoadEntryXml(doc, StreamBytes(*AStream), BrimComLinkSourceEntry);
    const pugi::xml_node root = doc.document_element();
    if (CompareVersion(Attr(root, "version", QStringLiteral("1.0")), BrimComLinkSourceVersion) < 0) {
        Rebuild();
        return;
    }
    for (pugi::xml_node target = root.first_child(); target; target = target.next_sibling()) {
        if (target.type() != pugi::node_element)
            continue;
        const QString id = Attr(target, "ID");
        // A target can be a page or a master. If neither has the ID any more, its sources are
        // dropped.
        TBrimAbstractPage *page = FDocument->FindPageByID(id);
        if (!page)
            page = FDocument->FindMasterByID(id);
        if (!page)
            continue;
        TBrimComLinkSources *sources = page->LinkSources();
        for (pugi::xml_node s = target.first_child(); s; s = s.next_sibling()) {
            if (s.type() != pugi::node_element)
                continue;
            TBrimComLinkSource *source = sources->CreateComLinkSource();
            source->SetSourcePageID(Attr(s, "sourcePageID"));
            source->SetComID(Attr(s, "comID"));
            source->SetComLinkType(EnumValue<TBrimComLinkType>(Attr(s, "comLinkType"), LINK_TYPE_NAMES));
        }
        // Once per target is enough here, after all its sources are in.
        sources->CheckAndCleanEqualLinkSource();
    }
}

// Goes through the links of all pages and masters and enters each one at its target page. This
// needs the content of the pages and not just the index, so it costs far more than reading the
// entry. Links whose target is not found as a page are skipped.
void TBrimComLinkSourceWrapper::Rebuild()
{
    FDocument->TraverseAllNodes(
        [this](TBrimAbstractNode *node) {
            auto *page = static_cast<TBrimAbstractPage *>(node);
            TBrimAbstractPageDocument *pageDoc = nullptr;
            // Caught per page, so that one unreadable page does not keep the links of all the
            // others from being rebuilt.
            try {
                pageDoc = page->AbstractPageDocument();
            } catch (const std::exception &e) {
                // A page that can not be read adds no links; it keeps its stored bytes.
                TLogger::GetInstance()->Warn(QStringLiteral("Link sources of page %1 skipped: %2")
                                                 .arg(page->ID(), QString::fromUtf8(e.what())));
                return;
            }
            if (!pageDoc)
                return;
            pageDoc->TraversalAllLink([&](const QString &comID, pugi::xml_node link) {
                TBrimPage *target = FDocument->FindPageByID(Attr(link, "targetPageID"));
                if (!target)
                    return;
                TBrimComLinkSource *source =
                    target->LinkSources()->GetComLinkSource(TBrimLinkSourceQueryParameter{page->ID(), comID});
                source->SetSourcePageID(page->ID());
                source->SetComID(comID);
                target->LinkSources()->CheckAndCleanEqualLinkSource();
            });
        },
        TNodeDataTypes{ndtPageData, ndtMasterPageData}, true);
}

// Cleans the source list of every page before it is counted and written, so this save also changes
// the document in memory. Pages without sources get no element but still count as pages for the
// limit below.
void TBrimComLinkSourceWrapper::WriteParams(QIODevice &AStream)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("LinkSources");
    SetAttr(root, "version", BrimComLinkSourceVersion);
    qint64 sourceCount = 0;
    qint64 pageCount = 0;
    FDocument->TraverseAllNodes(
        [&](TBrimAbstractNode *node) {
            TBrimComLinkSources *sources = static_cast<TBrimAbstractPage *>(node)->LinkSources();
            sources->CheckAndCleanEqualLinkSource();
            sourceCount += sources->Items().size();
            ++pageCount;
            if (!sources->HaveSourceLink())
                return;
            pugi::xml_node e = root.append_child("page");
            SetAttr(e, "ID", node->ID());
            for (const TBrimComLinkSource *source : sources->Items()) {
                pugi::xml_node s = e.append_child("linkSource");
                SetAttr(s, "sourcePageID", source->SourcePageID());
                SetAttr(s, "comID", source->ComID());
                SetAttr(s, "comLinkType", EnumName(source->ComLinkType(), LINK_TYPE_NAMES));
            }
        },
        TNodeDataTypes{ndtPageData, ndtMasterPageData}, true);
    // Refuses to save when there are more than 30 sources per page on average: 10 pages may have
    // 300 in total, and 301 throws. The check stands before the write, so the stream is left
    // untouched. A document without pages has 0 on both sides and passes.
    if (pageCount * 30 < sourceCount)
        throw EIngoreInfoError(QStringLiteral("trigger raise exception not save com link source."));
    WriteStreamBytes(AStream, ProjectEntryBytes(doc));
}
