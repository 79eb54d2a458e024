/*
 * Copies template records, maps kinds and platforms to names and back, and works out where a
 * record's files live. Clone makes an empty record through the virtual NewInstance, fills the
 * common fields, then lets CopyOwnFields add those of the subclass. Both path methods check the ID
 * first and pass a relative path to TemplateStorePath, which confines it to the templates folder;
 * IsDownload relies on the same path. Name lookups ignore case and fall back to a default instead
 * of failing.
 */
#include "UBrimAbstractTemplate.h"

#include "resources/UAppUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString TemplateTypeName(TBrimTemplateType AType)
{
    switch (AType) {
    case ttProjectTemplate:
        return QStringLiteral("ttProjectTemplate");
    case ttPageTemplate:
        return QStringLiteral("ttPageTemplate");
    default:
        return QStringLiteral("ttSampleTemplate");
    }
}

TBrimTemplateType TemplateTypeOfName(const QString &AName)
{
    if (AName.compare(QLatin1String("ttProjectTemplate"), Qt::CaseInsensitive) == 0)
        return ttProjectTemplate;
    if (AName.compare(QLatin1String("ttPageTemplate"), Qt::CaseInsensitive) == 0)
        return ttPageTemplate;
    return ttSampleTemplate;
}

namespace {
// Indexed by the numeric value of TBrimPlatform, so the order must match that enum. The length 6
// is repeated in both functions below and has to change with the array.
const char *const TemplatePlatformNames[] = {"MtMobile", "MtPad", "MtWeb", "MtDesktop", "MtBlank", "MtCustom"};
} // namespace

TBrimPlatform TemplatePlatformOfName(const QString &AName)
{
    for (int i = 0; i < 6; ++i)
        if (AName.compare(QLatin1String(TemplatePlatformNames[i]), Qt::CaseInsensitive) == 0)
            return TBrimPlatform(i);
    return MtMobile;
}
QString TemplatePlatformName(TBrimPlatform APlatform)
{
    const int i = int(APlatform);
    // A value outside 0 to 5 yields the first name, "MtMobile", instead of reading beyond the
    // array.
    return QLatin1String(TemplatePlatformNames[i >= 0 && i < 6 ? i : 0]);
}

std::unique_ptr<TAbstractTemplate> NewTemplateOfType(TBrimTemplateType AType)
{
    switch (AType) {
    case ttSampleTemplate:
        return std::make_unique<TSampleTemplate>();
    case ttProjectTemplate:
        return std::make_unique<TProjectTemplate>();
    case ttPageTemplate:
        return std::make_unique<TPageTemplate>();
    }
    return nullptr;
}

std::unique_ptr<TAbstractTemplate> TAbstractTemplate::NewInstance() const
{
    return std::make_unique<TAbstractTemplate>();
}

std::unique_ptr<TAbstractTemplate> TAbstractTemplate::Clone() const
{
    // The kind is not among the fields copied below: the constructor that NewInstance runs has
    // already set it.
    std::unique_ptr<TAbstractTemplate> copy = NewInstance();
    copy->ID = ID;
    copy->Title = Title;
    copy->TemplateWidth = TemplateWidth;
    copy->TemplateHeight = TemplateHeight;
    copy->IsLandscape = IsLandscape;
    copy->TemplatePlatform = TemplatePlatform;
    copy->Description = Description;
    copy->Author = Author;
    copy->ProjectVersion = ProjectVersion;
    copy->PageVersion = PageVersion;
    copy->ThumbURL = ThumbURL;
    copy->ViewURL = ViewURL;
    copy->IsEmpty = IsEmpty;
    copy->UpdateTime = UpdateTime;
    copy->AddTime = AddTime;
    copy->CopyOwnFields(*this);
    return copy;
}

void TSampleTemplate::CopyOwnFields(const TAbstractTemplate &AFrom)
{
    // A project template passes this cast too, since it derives from TSampleTemplate, so this
    // override also copies its page count and category.
    if (const auto *from = dynamic_cast<const TSampleTemplate *>(&AFrom)) {
        PageCount = from->PageCount;
        CategoryID = from->CategoryID;
    }
}

void TPageTemplate::CopyOwnFields(const TAbstractTemplate &AFrom)
{
    if (const auto *from = dynamic_cast<const TPageTemplate *>(&AFrom)) {
        LayoutID = from->LayoutID;
        FuncID = from->FuncID;
    }
}

bool TAbstractTemplate::IsSafeID(const QString &AID)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return safe.match(AID).hasMatch();
}

QString TAbstractTemplate::SafeFileTitle(const QString &ATitle, const QString &AFallback)
{
    QString name;
    for (const QChar c : ATitle) {
        // Dropped rather than replaced: "A/B: C?" becomes "AB C".
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            continue;
        name += c;
    }
    name = name.trimmed();
    // Dots go from both ends, so "..Plan. ." becomes "Plan", and a title made only of dots ends up
    // empty and gives the fallback.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    name = name.left(100);
    return name.isEmpty() ? AFallback : name;
}

QString TAbstractTemplate::KindFolder(TBrimTemplateType AType)
{
    switch (AType) {
    case ttProjectTemplate:
        return QStringLiteral("project");
    case ttPageTemplate:
        return QStringLiteral("page");
    default:
        return QStringLiteral("sample");
    }
}

namespace {
// The path made and checked to stay below the templates folder; empty otherwise.
QString TemplateStorePath(const QString &ARelative)
{
    const QString root = QDir(GetTemplatesDir()).absolutePath();
    // cleanPath resolves ".." before the prefix test, so with root "/t" the path "/t/../x" turns
    // into "/x" and is refused. The slash in the test keeps a sibling such as "/t2" from matching.
    const QString path = QDir::cleanPath(root + u'/' + ARelative);
    if (!path.startsWith(root + u'/'))
        return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}
} // namespace

QString TAbstractTemplate::LocalFilePath() const
{
    if (IsEmpty || !IsSafeID(ID))
        return {};
    // The title is part of the path, so a changed title points to a different file and IsDownload
    // then looks for that one.
    return TemplateStorePath(KindFolder(FTemplateType) + u'/' + ID + u'/' + SafeFileTitle(Title, ID)
                             + FileExtension());
}

QString TAbstractTemplate::LocalThumbPath() const
{
    if (IsEmpty || !IsSafeID(ID))
        return {};
    return TemplateStorePath(KindFolder(FTemplateType) + QStringLiteral("/thumb/") + ID + QStringLiteral(".png"));
}

bool TAbstractTemplate::IsDownload() const
{
    // Asking for the path also creates its folder, even when there is no file in it.
    const QString path = LocalFilePath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}
