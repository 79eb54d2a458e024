/*
 * Shared helpers for colours, cache paths, resource objects and the comparison of two states of a
 * library. Cache paths are built as a chain: the user's email gives the user folder, a library ID
 * the folder below it, and a resource ID the file name. A link whose input is missing or malformed
 * returns an empty string, and the next one passes that on, so callers test for empty instead of
 * catching errors. IsInsideFolder() then checks a finished path against the links on disk.
 * CompareLibData() sets the marks that make the cache fetch pictures again, and ClearNeedUpdate()
 * takes them off.
 */
#include "assets/designsystem/UDesignSystemUtils.h"

#include "pcommon/access/UUserManager.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <cmath>

namespace {

struct TDesignNamedColor
{
    const char *Name;
    // Red, green and blue as 0xRRGGBB without alpha. StrToColor() adds full opacity, so clNavy
    // comes out as 0xFF000080.
    quint32 RGB;
};

const TDesignNamedColor KDesignNamedColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x800000},     {"clGreen", 0x008000},   {"clOlive", 0x808000},
    {"clNavy", 0x000080},   {"clPurple", 0x800080},     {"clTeal", 0x008080},    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000},        {"clLime", 0x00FF00},    {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},   {"clFuchsia", 0xFF00FF},    {"clAqua", 0x00FFFF},    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0}, {"clMedGray", 0xA0A0A4},
};

// Returns a reference to the one stored provider, so that SetUserEmailProvider() can assign
// through it. It is created on first use, which makes it independent of the order in which other
// static objects are set up.
std::function<QString()> &DesignEmailProvider()
{
    static std::function<QString()> provider;
    return provider;
}

// Never returns, so callers can go on after a failed check without a value of their own to give
// back.
[[noreturn]] void DesignBadColor(const QString &AText)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(AText));
}

// Keeps the low eight bits instead of clamping: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
// AWhole serves only to show the full text in the error.
int DesignColorPart(const QString &AText, const QString &AWhole)
{
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    if (!ok)
        DesignBadColor(AWhole);
    return v & 0xFF;
}

// "rgb(" and "rgba(" texts: R, G, B and, with alpha, A as a decimal with ".".
TAlphaColor DesignRgbText(const QString &AText, bool AWithAlpha)
{
    QString rest = AText;
    // Strips the letters and brackets wherever they stand, so "rgba(255, 0, 0, 0.5)" leaves "255,
    // 0, 0, 0.5" to be split. The blanks go later, when each part is trimmed.
    for (const QChar c : QStringLiteral("()rgb"))
        rest.remove(c);
    if (AWithAlpha)
        rest.remove(QLatin1Char('a'));
    const QStringList parts = rest.split(QLatin1Char(','));
    if (parts.size() < (AWithAlpha ? 4 : 3))
        DesignBadColor(AText);
    quint32 alpha = 255;
    if (AWithAlpha) {
        bool ok = false;
        const double a = parts.at(3).trimmed().toDouble(&ok); // C locale: "." always
        if (!ok || !std::isfinite(a))
            DesignBadColor(AText);
        // 0.5 gives 127.5, which is rounded to 128, or 0x80. Values outside 0 to 1 are clamped, so
        // 2 gives 255 and -1 gives 0.
        alpha = quint32(qBound(qint64(0), RoundHalfEven(a * 255), qint64(255)));
    }
    // Packed as 0xAARRGGBB: "rgba(255,0,0,0.5)" gives 0x80FF0000.
    return (alpha << 24) | (quint32(DesignColorPart(parts.at(0), AText)) << 16)
           | (quint32(DesignColorPart(parts.at(1), AText)) << 8) | quint32(DesignColorPart(parts.at(2), AText));
}

} // namespace

// The start of the text picks the form: "#" or "$" for hex, "rgba(" or "rgb(" for decimal parts,
// and anything else is looked up as a name. Malformed hex or decimal text raises EConvertError,
// but an unknown name or an empty text quietly gives 0, which is fully transparent black.
TAlphaColor TDesignUtils::StrToColor(const QString &AText)
{
    if (AText.startsWith(QLatin1Char('#')) || AText.startsWith(QLatin1Char('$'))) {
        QString hex = AText;
        hex.remove(QLatin1Char('#')).remove(QLatin1Char('$'));
        // Six digits carry no alpha and are made opaque: "#3366CC" becomes FF3366CC. Eight digits
        // already begin with their alpha.
        if (hex.size() == 6)
            hex.prepend(QStringLiteral("FF"));
        bool ok = false;
        const qulonglong v = hex.toUpper().toULongLong(&ok, 16);
        // More than eight digits are refused, because the cast to a 32-bit colour would cut off
        // the upper ones.
        if (!ok || hex.size() > 8)
            DesignBadColor(AText);
        return TAlphaColor(v);
    }
    if (AText.startsWith(QLatin1String("rgba(")))
        return DesignRgbText(AText, true);
    if (AText.startsWith(QLatin1String("rgb(")))
        return DesignRgbText(AText, false);
    // The prefix is optional and the table is compared without regard to case, so "red", "Red" and
    // "clRed" all find the same entry.
    const QString name = AText.startsWith(QLatin1String("cl")) ? AText : QStringLiteral("cl") + AText;
    for (const TDesignNamedColor &c : KDesignNamedColors)
        if (name.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return 0xFF000000u | c.RGB;
    return 0;
}

// Writes eight digits with alpha first and leading zeros kept, so 0x00FF8000 with the prefix "#"
// gives "#00FF8000". Only the digits are put in upper case, not the prefix.
QString TDesignUtils::ColorToHexText(TAlphaColor AColor, const QString &APrefix)
{
    return APrefix + QStringLiteral("%1").arg(AColor, 8, 16, QLatin1Char('0')).toUpper();
}

// Alpha is kept to two decimals, so it is not exact for every value: 128 is written as 0.50 and
// reads back as 128, but 1 is written as 0.00 and reads back as 0.
QString TDesignUtils::ColorToRGBAText(TAlphaColor AColor)
{
    // QString::number is locale-free: the decimal point stays "." so that the
    // text reads back as four parts.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((AColor >> 16) & 0xFF)
        .arg((AColor >> 8) & 0xFF)
        .arg(AColor & 0xFF)
        .arg(QString::number(double((AColor >> 24) & 0xFF) / 255.0, 'f', 2));
}

// Accepts exactly 24 characters, each a digit or a letter from A to F in either case. The cache
// uses such IDs as folder and file names, and this rule keeps separators and dots out of them.
bool TDesignUtils::IsResID(const QString &AText)
{
    if (AText.size() != 24)
        return false;
    for (const QChar c : AText)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    return true;
}

// Wants a dot and one to eight ASCII letters or digits. ".png" passes; "." is too short, and
// ".tar.gz" fails at its second dot.
bool TDesignUtils::IsSafeExtension(const QString &AText)
{
    if (AText.size() < 2 || AText.size() > 9 || AText.at(0) != QLatin1Char('.'))
        return false;
    for (int i = 1; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

bool TDesignUtils::IsFontInstalled(const QString &AFamily)
{
    return !AFamily.isEmpty() && QFontDatabase::families().contains(AFamily, Qt::CaseInsensitive);
}

// Creates an empty resource object that the caller owns. A value that matches no case falls
// through to the error after the switch, so a new resource type needs its case here.
std::unique_ptr<TResDataBase> TDesignUtils::NewResData(TResDataType AType)
{
    switch (AType) {
    case dtPNG: return std::make_unique<TBitmapResData>();
    case dtSVG: return std::make_unique<TSVGResData>();
    case dtGIF: return std::make_unique<TGIFResData>();
    case dtTEXT: return std::make_unique<TFontStyleResData>();
    case dtCOM: return std::make_unique<TComResData>();
    case dtCOLOR: return std::make_unique<TColorResData>();
    }
    RaiseUnknownError();
}

void TDesignUtils::SetUserEmailProvider(std::function<QString()> AProvider)
{
    DesignEmailProvider() = std::move(AProvider);
}

QString TDesignUtils::CurrentUserEmail()
{
    // A provider that is set has the last word: even an empty answer is returned as it is, without
    // asking the user manager.
    if (DesignEmailProvider())
        return DesignEmailProvider()();
    const TUserInfo *user = TUserManager::HasInstance() ? TUserManager::I().CurrentUser() : nullptr;
    return user ? user->Email() : QString();
}

// The result ends with "/", so callers append names directly. It is worked out anew on each call
// and therefore follows a change of user.
QString TDesignUtils::GetUserCacheDir()
{
    const QString email = CurrentUserEmail();
    if (email.isEmpty())
        return QString();
    // URL-safe and without line breaks, so the folder name is one plain name.
    const QByteArray name =
        email.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::KeepTrailingEquals);
    return QDir::cleanPath(GetUserDataDir()) + QStringLiteral("/plugin/") + QString::fromLatin1(name)
           + QLatin1Char('/');
}

QString TDesignUtils::GetLibCacheDir(const QString &ALibID)
{
    const QString user = GetUserCacheDir();
    if (user.isEmpty() || !IsResID(ALibID))
        return QString();
    return user + ALibID + QLatin1Char('/');
}

QString TDesignUtils::GetComCacheDir(const QString &ALibID)
{
    const QString lib = GetLibCacheDir(ALibID);
    return lib.isEmpty() ? QString() : lib + QStringLiteral("component/");
}

QString TDesignUtils::GetComSourceFile(const QString &ALibID, const QString &AResID)
{
    const QString dir = GetComCacheDir(ALibID);
    return dir.isEmpty() || !IsResID(AResID) ? QString() : dir + AResID + QStringLiteral(".zip");
}

QString TDesignUtils::GetThumbCacheDir(const QString &ALibID)
{
    const QString lib = GetLibCacheDir(ALibID);
    return lib.isEmpty() ? QString() : lib + QStringLiteral("thumb/");
}

QString TDesignUtils::GetThumbFile(const QString &ALibID, const QString &AResID, const QString &AExt)
{
    const QString dir = GetThumbCacheDir(ALibID);
    return dir.isEmpty() || !IsResID(AResID) || !IsSafeExtension(AExt) ? QString() : dir + AResID + AExt;
}

// Works on the cleaned text first, then on the disk. With the folder "/d/u", the path "/d/u/../x"
// becomes "/d/x" and is refused. The folder itself does not count as inside. Parts that do not
// exist yet are no links, so the path of a file still to be downloaded can pass.
bool TDesignUtils::IsInsideFolder(const QString &APath, const QString &AFolder)
{
    if (APath.isEmpty() || AFolder.isEmpty() || !QDir::isAbsolutePath(APath) || !QDir::isAbsolutePath(AFolder))
        return false;
    const QString folder = QDir::cleanPath(AFolder);
    const QString path = QDir::cleanPath(APath);
    // The added slash makes the match end at a whole folder name; without it "/d/user2" would pass
    // as inside "/d/u".
    if (!path.startsWith(folder + QLatin1Char('/')))
        return false;
    // No link anywhere from the user's data folder down may lead elsewhere.
    QString part = path;
    // Goes up one folder at a time, from "/d/u/lib/a.png" to "/d/u/lib", and stops at "/d/u",
    // which the final return tests.
    while (part.size() > folder.size()) {
        if (QFileInfo(part).isSymLink())
            return false;
        part = QFileInfo(part).path();
    }
    return !QFileInfo(folder).isSymLink();
}

// Yields two results: IDs of resources no longer found are appended to AIDs, which is not emptied
// first, and pictures found in both libraries have their update mark set in ANewLib. Libraries
// with different IDs are not compared. AOldLib is only read.
void TDesignUtils::CompareLibData(TLibData *AOldLib, TLibData *ANewLib, QStringList &AIDs)
{
    if (!AOldLib || !ANewLib || AOldLib->LibID() != ANewLib->LibID())
        return;
    auto collectSection = [&AIDs](const TSectionData &ASection) {
        for (const auto &r : ASection.Resources())
            if (dynamic_cast<const TImageResData *>(r.get()))
                AIDs.append(r->ResID());
    };
    for (const TEntityType kind : {rtLogo, rtIcon, rtImage, rtComponent}) {
        const TEntity *oldEntity = AOldLib->GetEntity(kind);
        if (!oldEntity)
            continue;
        const TEntity *newEntity = ANewLib->GetEntity(kind);
        for (const auto &oldSection : oldEntity->Sections()) {
            const TSectionData *newSection = newEntity ? newEntity->GetSection(oldSection->SectionID()) : nullptr;
            if (!newSection) {
                collectSection(*oldSection);
                continue;
            }
            for (const auto &oldRes : oldSection->Resources()) {
                TResDataBase *newRes = newSection->GetResource(oldRes->ResID());
                if (!newRes) {
                    AIDs.append(oldRes->ResID());
                    continue;
                }
                // Both sides must be pictures, since the address and the mark compared below are
                // reached through TImageResData.
                auto *newImage = dynamic_cast<TImageResData *>(newRes);
                const auto *oldImage = dynamic_cast<const TImageResData *>(oldRes.get());
                if (!newImage || !oldImage)
                    continue;
                const auto &newRef = *newRes;
                const auto &oldRef = *oldRes;
                // typeid on these references gives the run-time class, so a picture that changed
                // from a bitmap to an SVG is marked even when its address stayed the same.
                if (typeid(newRef) != typeid(oldRef))
                    newImage->SetNeedUpdate(true);
                else
                    newImage->SetNeedUpdate(newImage->URL() != oldImage->URL());
            }
        }
    }
}

// Covers all entities, not just the kinds CompareLibData() looks at. While a mark stays set,
// QueryImageCache() posts a download even if the files are on disk.
void TDesignUtils::ClearNeedUpdate(TLibData *ALib)
{
    if (!ALib)
        return;
    for (const auto &e : ALib->Entities())
        for (const auto &s : e->Sections())
            for (const auto &r : s->Resources())
                if (auto *image = dynamic_cast<TImageResData *>(r.get()))
                    image->SetNeedUpdate(false);
}
