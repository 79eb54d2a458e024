/*
 * Copies and compares the parameter objects of a document, looks up team members, and moves whole
 * entries between byte arrays and a data store. The Assign methods insist on a source, while the
 * IsEqual methods accept null and answer false. Both name their fields one by one, so a new field
 * has to be added to each pair by hand. The two data store functions wrap the stream interface in
 * a QBuffer, with a shortcut for reading from the default store.
 */
#include "UBrimDocumentParams.h"
#include "UProjectManagerFactory.h"

#include "talvik/TalvikError.h"

#include <QBuffer>

#include <typeinfo>

void TBrimPageParam::Assign(const TBrimPageParam *APageParam)
{
    // Checked before the first read through the pointer.
    AssertTrue(APageParam != nullptr, QStringLiteral("Nothing to assign."));
    Version = APageParam->Version;
    MinAllowVersion = APageParam->MinAllowVersion;
}

bool TBrimPageParam::IsEqual(const TBrimPageParam *APageParam) const
{
    return APageParam && Version == APageParam->Version && MinAllowVersion == APageParam->MinAllowVersion;
}

void TBrimProjectParam::Assign(const TBrimProjectParam *AParam)
{
    AssertTrue(AParam != nullptr, QStringLiteral("Nothing to assign."));
    ID = AParam->ID;
    Title = AParam->Title;
    Version = AParam->Version;
    MinAllowVersion = AParam->MinAllowVersion;
    ProjectType = AParam->ProjectType;
    // Copied by the type's own assignment but compared through ProjectParamsEqual, so a new member
    // of that type concerns both.
    Params = AParam->Params;
    Filename_2_2_8_version = AParam->Filename_2_2_8_version;
}

bool TBrimProjectParam::IsEqual(const TBrimProjectParam *AProjectParam) const
{
    // The null test must stay first: the && chain stops there and never reads through a null
    // pointer.
    return AProjectParam && Version == AProjectParam->Version
           && MinAllowVersion == AProjectParam->MinAllowVersion && Title == AProjectParam->Title
           && ID == AProjectParam->ID && ProjectType == AProjectParam->ProjectType
           && Filename_2_2_8_version == AProjectParam->Filename_2_2_8_version
           && ProjectParamsEqual(Params, AProjectParam->Params);
}

TBrimColorParams::~TBrimColorParams() { Clear(); }

void TBrimColorParams::Clear()
{
    // qDeleteAll frees the colours but leaves their pointers in the list. Without the clear that
    // follows, the destructor's own call to Clear would delete them a second time.
    qDeleteAll(FFavoriteColors);
    FFavoriteColors.clear();
}

void TBrimColorParams::Assign(const TBrimColorParams *AParams)
{
    AssertTrue(AParams != nullptr, QStringLiteral("Nothing to assign."));
    FVersion = AParams->FVersion;
    for (const TColorValue *c : AParams->FFavoriteColors)
        FFavoriteColors.append(c->Clone());
}

// Order counts: the same two colours stored the other way round compare as different. The sizes
// are compared first so that one index is valid in both lists.
bool TBrimColorParams::IsEqual(const TBrimColorParams *AColorParams) const
{
    if (!AColorParams || FVersion != AColorParams->FVersion
        || FFavoriteColors.size() != AColorParams->FFavoriteColors.size())
        return false;
    for (qsizetype i = 0; i < FFavoriteColors.size(); ++i)
        if (!FFavoriteColors[i]->IsEqual(AColorParams->FFavoriteColors[i]))
            return false;
    return true;
}

void TBrimPreviewParam::Assign(const TBrimPreviewParam *AParam)
{
    // The fields below are written directly, not through the setters, which is why no change
    // callback runs. Version and OnChange keep the target's own values.
    AssertTrue(AParam != nullptr, QStringLiteral("Nothing to assign."));
    FIsDisplayComment = AParam->FIsDisplayComment;
    FIsDisplayLink = AParam->FIsDisplayLink;
    FIsDisplayRemark = AParam->FIsDisplayRemark;
    FIsDisplayHoverLink = AParam->FIsDisplayHoverLink;
    FShellDrawMode = AParam->FShellDrawMode;
    FBackgroundColor = AParam->FBackgroundColor;
    FIsShowControllerPanel = AParam->FIsShowControllerPanel;
    FIsShowPreviewTools = AParam->FIsShowPreviewTools;
    FShellOS = AParam->FShellOS;
}

// Compares the nine display fields only; two objects that differ just in Version are equal here.
bool TBrimPreviewParam::IsEqual(const TBrimPreviewParam *P) const
{
    return P && FIsDisplayComment == P->FIsDisplayComment && FIsDisplayLink == P->FIsDisplayLink
           && FIsDisplayRemark == P->FIsDisplayRemark && FIsDisplayHoverLink == P->FIsDisplayHoverLink
           && FShellDrawMode == P->FShellDrawMode && FBackgroundColor == P->FBackgroundColor
           && FIsShowControllerPanel == P->FIsShowControllerPanel
           && FIsShowPreviewTools == P->FIsShowPreviewTools && FShellOS == P->FShellOS;
}

// A missing key leaves the field as it was, so a partial object updates only what it names. A key
// that is present with the wrong type still overwrites: an id sent as the text "12" gives 0, and a
// non-string name gives an empty one.
void TEnterpriseMemberInfo::CreateFrom(const QJsonObject &AJson)
{
    if (AJson.contains(QStringLiteral("id")))
        FID = int(AJson.value(QStringLiteral("id")).toInteger());
    if (AJson.contains(QStringLiteral("email")))
        FEmail = AJson.value(QStringLiteral("email")).toString();
    if (AJson.contains(QStringLiteral("name")))
        FName = AJson.value(QStringLiteral("name")).toString();
    if (AJson.contains(QStringLiteral("role")))
        FRole = AJson.value(QStringLiteral("role")).toString();
}

bool TBrimEnterpriseParam::HasMember(int AMemberID) const
{
    for (const TEnterpriseMemberInfo &m : MemberList)
        if (m.FID == AMemberID)
            return true;
    return false;
}

// The first match wins if an ID is listed twice. An unknown ID gives a fixed placeholder text,
// while a known member without a name gives an empty string; use HasMember to tell whether the ID
// is known.
QString TBrimEnterpriseParam::GetAuthorName(int AMemberID) const
{
    for (const TEnterpriseMemberInfo &m : MemberList)
        if (m.FID == AMemberID)
            return m.FName;
    return QStringLiteral("未知");
}

QByteArray DataStoreRead(IDocumentDataStore &store, const QString &path)
{
    // The in-memory store hands out its bytes as they are: shared, not copied.
    if (typeid(store) == typeid(TProjectDefaultDocumentDataStore)) {
        // The cast is valid because the typeid test matched the exact class. A store derived from
        // it fails that test and goes through LoadResource below, so its override is respected.
        auto &own = static_cast<TProjectDefaultDocumentDataStore &>(store);
        if (!own.IsExist(path))
            throw EBrimError(QStringLiteral("ID not exist."));
        return own.Bytes(path);
    }
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    store.LoadResource(path, buffer);
    // data() returns the whole content whatever the stream position, so no rewind is needed after
    // the store has written.
    return buffer.data();
}

void DataStoreWrite(IDocumentDataStore &store, const QString &path, const QByteArray &bytes)
{
    // QBuffer needs a non-const array, which the parameter is not. The copy is cheap because
    // QByteArray shares its data, and it is declared before the buffer so that it outlives it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    // Opening read-only starts the store at position 0 and keeps it from writing into the copy.
    buffer.open(QIODevice::ReadOnly);
    store.AddResource(path, buffer);
}
