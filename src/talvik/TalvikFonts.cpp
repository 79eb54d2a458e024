/*
 * Builds the list of font families and, on request, the faces of one family. TFontManager::Load
 * registers the shipped fonts, asks a loader for the family names and sorts them. FindFamilyMember
 * then fills a family at its first request through a new loader, has Prepare complete it and keeps
 * it. The manager owns the members and these own their faces, so pointers handed out last until
 * Clear or Load.
 */
#include "talvik/TalvikFonts.h"

#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "libs/vxlib/USysUtils.h"

#include <QDir>
#include <QFontDatabase>

#include <algorithm>

static void InitShippedFontResources()
{
    BRIM_INIT_RESOURCE(BrimFonts);
}

// ---- TFontInfo ----------------------------------------------------------------------------

void TFontInfo::SetWeight(int weight)
{
    FWeight = weight;
    FontWeight = ConverFontWeight(weight);
}

TFontWeight TFontInfo::ConverFontWeight(int weight)
{
    // Only the exact hundreds from 100 to 900 have a case; 950, for example, becomes UltraBlack.
    switch (weight) {
    case 100: return TFontWeight::Thin;
    case 200: return TFontWeight::UltraLight;
    case 300: return TFontWeight::Light;
    case 400: return TFontWeight::Regular;
    case 500: return TFontWeight::Medium;
    case 600: return TFontWeight::Semibold;
    case 700: return TFontWeight::Bold;
    case 800: return TFontWeight::UltraBold;
    case 900: return TFontWeight::Black;
    default: return TFontWeight::UltraBlack;
    }
}

void TFontInfo::Assign(const TFontInfo *source)
{
    if (source)
        *this = *source;
}

bool TFontInfo::IsEqual(const TFontInfo &o) const
{
    // IsDefault is left out, so two faces that differ only in that mark count as equal.
    return Family == o.Family && Family2 == o.Family2 && DisplayName == o.DisplayName && PostScript == o.PostScript &&
           StyleName == o.StyleName && FWeight == o.FWeight && FontWeight == o.FontWeight && IsBold == o.IsBold &&
           IsItalic == o.IsItalic && IsUser == o.IsUser;
}

QString TFontInfo::ToString() const
{
    auto b = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    return QStringList{Family, Family2, PostScript, StyleName, QString::number(FWeight), b(IsBold), b(IsItalic),
                       DisplayName}
        .join(QStringLiteral(", "));
}

// ---- TFontFamilyMember ------------------------------------------------------------------

TFontInfo *TFontFamilyMember::Default() const
{
    // Several faces can carry the mark, such as Regular and Italic both at 400; the first in the
    // list wins, and Prepare's order puts Regular ahead.
    for (const auto &f : FList)
        if (f->IsDefault)
            return f.get();
    return FList.empty() ? nullptr : FList.front().get();
}

TFontInfo *TFontFamilyMember::GetFontInfoByStyle(TFontStyles styles) const
{
    // Both flags must match exactly, so asking for bold does not return a bold italic face. Among
    // several matches the list order decides: with Light at 300 and Regular at 400, the sorted
    // list gives Light.
    const bool bold = styles.testFlag(fsBold), italic = styles.testFlag(fsItalic);
    for (const auto &f : FList)
        if (f->IsBold == bold && f->IsItalic == italic)
            return f.get();
    return nullptr;
}

TFontInfo *TFontFamilyMember::GetFontInfoByWeightStyle(const QString &styleName) const
{
    for (const auto &f : FList)
        if (f->StyleName == styleName)
            return f.get();
    return nullptr;
}

bool TFontFamilyMember::IsContainFontStyle(TFontStyle style) const
{
    return GetFontInfoByStyle(TFontStyles(style)) != nullptr;
}

void TFontFamilyMember::Prepare()
{
    // By weight; at equal weight "Regular…" first, then by style name. (A rule
    // that also put "Regular…" before "Italic…" only would not be an order.)
    std::stable_sort(FList.begin(), FList.end(), [](const auto &a, const auto &b) {
        if (a->Weight() != b->Weight())
            return a->Weight() < b->Weight();
        const bool ra = a->StyleName.startsWith(u"Regular"), rb = b->StyleName.startsWith(u"Regular");
        if (ra != rb)
            return ra;
        return a->StyleName < b->StyleName;
    });

    struct Basic
    {
        TFontStyles Styles;
        const char *Name;
    };
    const Basic basics[] = {{{}, "Regular"}, {fsBold, "Bold"}, {fsItalic, "Italic"}, {fsBold | fsItalic, "Bold Italic"}};
    std::vector<std::unique_ptr<TFontInfo>> added;
    // Each basic style that no face covers gets an entry of its own. A family with only a Bold
    // face thus gains Regular, Italic and Bold Italic.
    for (const Basic &b : basics) {
        if (GetFontInfoByStyle(b.Styles))
            continue;
        bool inAdded = false;
        for (const auto &a : added)
            if (a->IsBold == b.Styles.testFlag(fsBold) && a->IsItalic == b.Styles.testFlag(fsItalic))
                inAdded = true;
        if (inAdded)
            continue;
        auto f = std::make_unique<TFontInfo>();
        f->Family = FFamily;
        f->StyleName = QString::fromLatin1(b.Name);
        // Tells an entry added here from one the loader reported; the choice of default below
        // prefers the latter.
        f->IsUser = true;
        f->IsBold = b.Styles.testFlag(fsBold);
        f->IsItalic = b.Styles.testFlag(fsItalic);
        f->SetWeight(f->IsBold ? 700 : 400);
        f->DisplayName = FFamily + QStringLiteral("_&_") + f->StyleName;
        added.push_back(std::move(f));
    }
    // Appended after the loop and not sorted in, so they stand behind the loaded faces whatever
    // their weight.
    for (auto &a : added)
        FList.push_back(std::move(a));

    FWeigthStyles.clear();
    for (const auto &f : FList)
        FWeigthStyles << f->StyleName;

    bool any = false;
    for (const auto &f : FList) {
        f->IsDefault = !f->IsUser && f->Weight() == 400;
        any = any || f->IsDefault;
    }
    // Without an installed face at 400, the first installed one, which is the lightest, becomes
    // the default: a family with only Bold at 700 gets Bold, not the added Regular. If the loader
    // found nothing, the added Regular comes first and is taken.
    if (!any) {
        auto installed = std::find_if(FList.begin(), FList.end(), [](const auto &f) { return !f->IsUser; });
        if (installed != FList.end())
            (*installed)->IsDefault = true;
        else if (!FList.empty())
            FList.front()->IsDefault = true;
    }
    if (FList.empty())
        throw EAssertionFailed(QStringLiteral("Assertion failed: a font family without faces"));
}

// ---- Qt loader --------------------------------------------------------------------------------

void TQtFamilyLoader::GetAvailableFontFamilies(QStringList &families)
{
    // Names with a leading "@" are the vertical-writing variants that Windows lists beside the
    // normal families.
    for (const QString &f : QFontDatabase::families())
        if (!f.startsWith(u'@') && !families.contains(f))
            families << f;
}

QString TQtFamilyLoader::StyleNameOf(const QString &fullName, const QString &family, const QString &style)
{
    // Strips the family from the full name: "DejaVu Sans Bold" of the family "DejaVu Sans" leaves
    // "Bold". A name starting with "Roboto" loses just that word, so "Roboto Condensed Bold"
    // leaves "Condensed Bold". When nothing is left, the style itself is the answer.
    QString rest = fullName;
    if (rest.startsWith(QStringLiteral("Roboto")))
        rest.remove(0, 6);
    else if (rest.startsWith(family, Qt::CaseInsensitive))
        rest.remove(0, family.size());
    rest = rest.trimmed();
    if (rest.startsWith(u'-'))
        rest.remove(0, 1);
    return rest.isEmpty() ? style : rest;
}

void TQtFamilyLoader::GetAvailableFamilyMembers(const QString &family, std::vector<std::unique_ptr<TFontInfo>> &list)
{
    for (const QString &style : QFontDatabase::styles(family)) {
        auto f = std::make_unique<TFontInfo>();
        f->Family = family;
        // The database gives the style; the full name is family and style
        // (the family alone for the regular face).
        const bool regular = style.compare(u"Regular", Qt::CaseInsensitive) == 0;
        f->DisplayName = regular ? family : family + u' ' + style;
        f->StyleName = StyleNameOf(f->DisplayName, family, style);
        f->SetWeight(QFontDatabase::weight(family, style));
        f->IsItalic = QFontDatabase::italic(family, style);
        // Decided by the name and not by the weight: "ExtraBold" counts as bold, "Black" does not.
        f->IsBold = f->StyleName.contains(QStringLiteral("Bold"));
        const bool known = std::any_of(list.begin(), list.end(), [&](const auto &e) { return e->IsEqual(*f); });
        if (!known)
            list.push_back(std::move(f));
    }
}

// ---- TFontManager -----------------------------------------------------------------------------

TFontManager *GetFontManager()
{
    static TFontManager manager;
    return &manager;
}

QStringList RegisterShippedFonts()
{
    // The static initialiser runs once per process, so later calls, such as those from a repeated
    // Load, return the stored names without registering the files again.
    static const QStringList families = [] {
        InitShippedFontResources();
        QStringList out;
        // The built-in fonts, then the icon fonts beside the program.
        for (const QDir &dir : {QDir(QStringLiteral(":/fonts")), QDir(GetLibsDir() + QStringLiteral("/fonts"))}) {
            for (const QString &name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                                                     QDir::Name)) {
                const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
                if (id >= 0)
                    for (const QString &f : QFontDatabase::applicationFontFamilies(id))
                        if (!out.contains(f))
                            out << f;
            }
        }
        return out;
    }();
    return families;
}

void TFontManager::SetLoaderFactory(TLoaderFactory factory)
{
    FLoaderFactory = std::move(factory);
}

std::unique_ptr<TFamilyLoader> TFontManager::NewLoader() const
{
    // A new loader is made for each call; Load itself takes two, one for the names and one for the
    // default family.
    if (FLoaderFactory)
        return FLoaderFactory();
    return std::make_unique<TQtFamilyLoader>();
}

void TFontManager::Clear()
{
    // FDefaultFamilyMember points to an object owned by FFamilyMembers, so it is reset together
    // with it. Pointers that FindFamilyMember returned earlier are invalid afterwards.
    FFamilyList.clear();
    FFamilyMembers.clear();
    FDefaultFamilyMember = nullptr;
}

void TFontManager::Load()
{
    Clear();
    // The shipped fonts must be registered before the Qt loader asks the database, or their
    // families would be missing from the list.
    RegisterShippedFonts();
    NewLoader()->GetAvailableFontFamilies(FFamilyList);
    // The order must match the comparison in ContainFamily, and the sort must come before
    // FindFamilyMember below, which relies on that binary search.
    std::sort(FFamilyList.begin(), FFamilyList.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    const QString def = NewLoader()->GetDefaultFamily();
    FDefaultFamilyMember = def.isEmpty() ? nullptr : FindFamilyMember(def);
}

bool TFontManager::ContainFamily(const QString &family) const
{
    return std::binary_search(FFamilyList.begin(), FFamilyList.end(), family,
                              [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
}

TFontFamilyMember *TFontManager::FindFamilyMember(const QString &family)
{
    if (FDefaultFamilyMember && FDefaultFamilyMember->Family() == family)
        return FDefaultFamilyMember;
    if (auto it = FFamilyMembers.find(family); it != FFamilyMembers.end())
        return it->second.get();
    if (!ContainFamily(family))
        return nullptr;
    auto member = std::make_unique<TFontFamilyMember>(family);
    // A family whose loading throws gives null and is not stored, so the next request tries again.
    try {
        NewLoader()->GetAvailableFamilyMembers(family, member->List());
        member->Prepare();
    } catch (const std::exception &) {
        return nullptr;
    }
    TFontFamilyMember *raw = member.get();
    FFamilyMembers.emplace(family, std::move(member));
    return raw;
}
