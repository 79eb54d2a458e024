/*
 * Turns requests for sample values into texts, dates, mail addresses or picture paths.
 * CreateAutoFitBuilder picks a builder by fit type. The string builder looks its lists up in the
 * category tree that TAutoFitCategorys parses from "resource.cfg", while the image builder lists
 * the picture folders on disk and doesn't consult the tree. The tree keeps texts in the one
 * language that was current at load time, so a language change shows only after Reload, which also
 * destroys every category and entry handed out before. All draws share one random generator, so a
 * seed set there governs the names, dates, filler text and pictures alike.
 */
#include "assets/autofill/UAutoFitResource.h"

#include "options/UOptionsMigration.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSaveFile.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <numeric>

using ojson = nlohmann::ordered_json;

namespace {

// Scalars become text; null, arrays and objects give a null string, so a malformed entry reads as
// one without text.
QString AutoFitJsonText(const ojson &AValue)
{
    if (AValue.is_string())
        return QString::fromStdString(AValue.get<std::string>());
    // Integers must be tested before is_number, which is true for them as well: as a double,
    // 1234567 would come out as "1.23457e+06".
    if (AValue.is_number_integer())
        return QString::number(AValue.get<long long>());
    if (AValue.is_number())
        return QString::number(AValue.get<double>());
    if (AValue.is_boolean())
        return AValue.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// The text of a language map ("en"/"zh"/"jp" → text); a plain text counts for every language.
QString AutoFitLangText(const ojson &AValue, const QString &ALang)
{
    if (AValue.is_object()) {
        auto it = AValue.find(ALang.toStdString());
        return it != AValue.end() ? AutoFitJsonText(*it) : QString();
    }
    return AutoFitJsonText(AValue);
}

// The returned pointer refers into AObj and lives only as long as the parsed document. A value
// that is no object is treated like a missing member, so callers can chain lookups without
// checking types first.
const ojson *AutoFitMember(const ojson &AObj, const char *AName)
{
    if (!AObj.is_object())
        return nullptr;
    auto it = AObj.find(AName);
    return it != AObj.end() ? &*it : nullptr;
}

// These names are the literal keys under "items" of the "ftText" category, so changing one here
// makes existing packs lose that kind.
const char *AutoFitTextTypeName(TAutoFitTextDataType AType)
{
    switch (AType) {
    case dtPeopleName: return "dtPeopleName";
    case dtDates: return "dtDates";
    case dtEmail: return "dtEmail";
    case dtText: return "dtText";
    }
    return "";
}

} // namespace

// Simplified and traditional Chinese share one set of pack texts, and every language without its
// own case reads the English ones.
QString AutoFitLanguageKey()
{
    switch (LanguageManager->GetCurrentLanguageCode()) {
    case zh_CN:
    case zh_TW: return QStringLiteral("zh");
    case ja_JP: return QStringLiteral("jp");
    default: return QStringLiteral("en");
    }
}

// ---------------------------------------------------------------- categories

void TResourceChildCategory::ParseJSON(const ojson &AJson, const QString &ALang)
{
    if (const ojson *t = AutoFitMember(AJson, "title"))
        FTitle = AutoFitLangText(*t, ALang);
}

// Accepts two shapes: the text under "items", or language keys placed directly in the entry beside
// "title". When "items" exists it decides alone: if it lacks the language, the text stays empty
// and the direct keys aren't tried.
void TStringResourceAdditionlInfo::ParseJSON(const ojson &AJson, const QString &ALang)
{
    if (const ojson *t = AutoFitMember(AJson, "title"))
        FTitle = AutoFitLangText(*t, ALang);
    if (const ojson *items = AutoFitMember(AJson, "items"))
        FInfo = AutoFitLangText(*items, ALang);
    else if (const ojson *own = AutoFitMember(AJson, ALang.toUtf8().constData()))
        FInfo = AutoFitJsonText(*own);
}

// Rebuilds the entries in file order, which ordered_json preserves and GetItem relies on for its
// first-match rule. An entry may be an object with a title and texts, or a bare value that then
// serves every language.
void TStringResourceChildCategory::ParseJSON(const ojson &AJson, const QString &ALang)
{
    TResourceChildCategory::ParseJSON(AJson, ALang);
    FItems.clear();
    const ojson *items = AutoFitMember(AJson, "items");
    if (!items || !items->is_object())
        return;
    for (auto it = items->begin(); it != items->end(); ++it) {
        auto info = std::make_unique<TStringResourceAdditionlInfo>();
        if (it.value().is_object())
            info->ParseJSON(it.value(), ALang);
        else
            info->FInfo = AutoFitJsonText(it.value());
        const QString key = QString::fromStdString(it.key());
        // People names are keyed by a gender number, the other kinds by the JSON key itself;
        // GetItem compares in the same two ways, so both places must change together. As unknown
        // keys become ptMale, one listed before the real male entry would be found instead of it.
        if (FStringDateType == dtPeopleName) {
            // Any other key counts as the male list.
            int ordinal = ptMale;
            if (key == QLatin1String("ptFamale"))
                ordinal = ptFamale;
            else if (key == QLatin1String("ptBoth"))
                ordinal = ptBoth;
            info->FAdditionlInfo = ordinal;
        } else {
            info->FAdditionlInfo = key;
        }
        FItems.push_back(std::move(info));
    }
}

// For people names a key that doesn't convert to a number matches nothing. The returned entry
// still belongs to this category.
TStringResourceAdditionlInfo *TStringResourceChildCategory::GetItem(const QVariant &AKey) const
{
    for (const auto &i : FItems) {
        if (FStringDateType == dtPeopleName) {
            bool ok = false;
            const int k = AKey.toInt(&ok);
            if (ok && i->FAdditionlInfo.toInt() == k)
                return i.get();
        } else if (i->FAdditionlInfo.toString() == AKey.toString()) {
            return i.get();
        }
    }
    return nullptr;
}

void TResourceCategory::ParseJSON(const ojson &AJson, const QString &ALang)
{
    if (const ojson *t = AutoFitMember(AJson, "title"))
        FTitle = AutoFitLangText(*t, ALang);
}

// Children are appended in the fixed order of the list below, not in file order, and kinds missing
// from the pack get no child. Nothing is cleared first, so a second call on the same object would
// add duplicates; Load creates a new category each time.
void TStringResourceCategory::ParseJSON(const ojson &AJson, const QString &ALang)
{
    TResourceCategory::ParseJSON(AJson, ALang);
    const ojson *items = AutoFitMember(AJson, "items");
    if (!items)
        return;
    for (TAutoFitTextDataType t : {dtPeopleName, dtDates, dtEmail, dtText})
        if (const ojson *m = AutoFitMember(*items, AutoFitTextTypeName(t))) {
            auto child = std::make_unique<TStringResourceChildCategory>(t);
            child->ParseJSON(*m, ALang);
            FItems.push_back(std::move(child));
        }
}

TStringResourceChildCategory *TStringResourceCategory::GetItem(TAutoFitTextDataType AType) const
{
    // FItems holds base class pointers, so the cast is needed to reach the data type.
    for (const auto &c : FItems)
        if (auto *s = dynamic_cast<TStringResourceChildCategory *>(c.get()); s && s->StringDateType() == AType)
            return s;
    return nullptr;
}

// Each key under "items" becomes the picture folder name of a kind. It is taken as it stands here;
// Candidates rejects names that aren't a single folder.
void TImageResourceCategory::ParseJSON(const ojson &AJson, const QString &ALang)
{
    TResourceCategory::ParseJSON(AJson, ALang);
    const ojson *items = AutoFitMember(AJson, "items");
    if (!items || !items->is_object())
        return;
    for (auto it = items->begin(); it != items->end(); ++it) {
        auto child = std::make_unique<TImageResourceChildCategory>(QString::fromStdString(it.key()));
        child->ParseJSON(it.value(), ALang);
        FItems.push_back(std::move(child));
    }
}

QList<TImageResourceChildCategory *> TImageResourceCategory::Kinds() const
{
    QList<TImageResourceChildCategory *> r;
    for (const auto &c : FItems)
        if (auto *k = dynamic_cast<TImageResourceChildCategory *>(c.get()))
            r << k;
    return r;
}

// Built and loaded on the first call. The pack folder is fixed at that moment, so a later Reload
// reads the same path again.
TAutoFitCategorys &TAutoFitCategorys::I()
{
    static TAutoFitCategorys instance(GetCurrentAutoFitResourceDir());
    return instance;
}

TAutoFitCategorys::TAutoFitCategorys(const QString &AResourceFolder)
    : FResourceFolder(AResourceFolder), FResourceConfigFile(QDir(AResourceFolder).filePath(QStringLiteral("resource.cfg")))
{
    Load();
}

void TAutoFitCategorys::Reload()
{
    Load();
}

// Drops the old tree before anything else, so a missing file leaves no categories. A parse error
// doesn't reach the caller: the tree ends up empty and the version 0, never half filled.
void TAutoFitCategorys::Load()
{
    FCfg.clear();
    QFile file(FResourceConfigFile);
    if (!file.exists())
        return;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw EBrimError(QStringLiteral("cannot read %1").arg(FResourceConfigFile));
        const QByteArray bytes = file.readAll();
        const ojson doc = ojson::parse(bytes.constData(), bytes.constData() + bytes.size());
        if (const ojson *v = AutoFitMember(doc, "version"); v && v->is_number_integer())
            FVersion = v->get<int>();
        const ojson *cats = AutoFitMember(doc, "categorys");
        // The language is picked once for the whole tree; texts in the other languages are not
        // kept.
        const QString lang = AutoFitLanguageKey();
        if (cats) {
            if (const ojson *t = AutoFitMember(*cats, "ftText")) {
                auto c = std::make_unique<TStringResourceCategory>();
                c->ParseJSON(*t, lang);
                FCfg[QStringLiteral("ftText")] = std::move(c);
            }
            if (const ojson *t = AutoFitMember(*cats, "ftImage")) {
                auto c = std::make_unique<TImageResourceCategory>();
                c->ParseJSON(*t, lang);
                FCfg[QStringLiteral("ftImage")] = std::move(c);
            }
        }
        FIsLoaded = true;
    } catch (const std::exception &) {
        FVersion = 0;
        FCfg.clear();
    }
}

// The version in memory follows only after the file was written, so the two don't drift apart when
// writing fails.
void TAutoFitCategorys::Resave(int ANewVersion)
{
    if (QFileInfo::exists(FResourceConfigFile) && WriteAutoFitConfigVersion(FResourceConfigFile, ANewVersion))
        FVersion = ANewVersion;
}

// Returns null when the pack lacks the category or failed to load. Any type other than ftText is
// looked up as the image category.
TResourceCategory *TAutoFitCategorys::GetResourceCfg(TAutoFitType AType) const
{
    auto it = FCfg.find(AType == ftText ? QStringLiteral("ftText") : QStringLiteral("ftImage"));
    return it != FCfg.end() ? it->second.get() : nullptr;
}

TStringResourceCategory *TAutoFitCategorys::TextCategory() const
{
    return dynamic_cast<TStringResourceCategory *>(GetResourceCfg(ftText));
}

TImageResourceCategory *TAutoFitCategorys::ImageCategory() const
{
    return dynamic_cast<TImageResourceCategory *>(GetResourceCfg(ftImage));
}

// Parses with exceptions switched off, so broken JSON yields a discarded value and thus version 0
// instead of a throw.
int ReadAutoFitConfigVersion(const QString &AConfigFile)
{
    QFile file(AConfigFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    const ojson doc = ojson::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    const ojson *v = doc.is_discarded() ? nullptr : AutoFitMember(doc, "version");
    return v && v->is_number_integer() ? v->get<int>() : 0;
}

// Parses the whole file and writes it back with only "version" changed or added; the ordered JSON
// type keeps the other keys in their places. Broken JSON or a root that is no object is refused
// before anything is written.
bool WriteAutoFitConfigVersion(const QString &AConfigFile, int AVersion)
{
    QFile in(AConfigFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // Closed before the same path is replaced below, since Windows doesn't let an open file be
    // replaced in the usual case.
    in.close();
    ojson doc = ojson::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return false;
    doc["version"] = AVersion;
    const std::string text = doc.dump(2);
    TAtomicSaveFile out(AConfigFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.data(), qint64(text.size()));
    return out.commit();
}

// ---------------------------------------------------------------- random and dates

std::mt19937 &AutoFitRandom()
{
    // Seeded once, on first use. The engine has no locking of its own, and every draw changes its
    // state.
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

int AutoFitRandomBelow(int ACount)
{
    // The distribution requires its lower bound not to exceed its upper one, so an empty range has
    // to be answered here. Callers that index a list with the result must still make sure that the
    // list isn't empty.
    if (ACount <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, ACount - 1)(AutoFitRandom());
}

namespace {

// Takes the bounds in either order and excludes the larger one: 1 and 10 give 1 to 9, 20 and 5
// give 5 to 19. Equal bounds give that value.
int AutoFitRandomRange(int A, int B)
{
    return std::min(A, B) + AutoFitRandomBelow(std::abs(B - A));
}

// Picks one entry from a comma-separated interface message. An index outside the list, as with a
// translation that has too few entries, gives the fallback.
QString AutoFitListItem(int AMessage, int AIndex, const QString &AFallback)
{
    const QStringList list = MessageStrs[AMessage].split(QLatin1Char(','));
    return AIndex >= 0 && AIndex < list.size() ? list[AIndex].trimmed() : AFallback;
}

} // namespace

QString FormatAutoFitDate(const QString &AFormat, const QDateTime &ADateTime)
{
    const TBrimLangCode code = LanguageManager->GetCurrentLanguageCode();
    const bool eastAsian = code == zh_CN || code == zh_TW || code == ja_JP;
    // In this branch the format is not a Qt pattern: "N" or "S" selects the numeral form, "R" adds
    // the day and "X" the weekday. In other languages the same string goes to QLocale.
    if (eastAsian && (AFormat.contains(QLatin1Char('N')) || AFormat.contains(QLatin1Char('S')))) {
        const QDate d = ADateTime.date();
        QString r;
        // The year is spelled digit by digit, so 2024 uses the list entries 2, 0, 2 and 4. Month
        // and day are looked up as whole numbers, with the list starting at 1.
        for (QChar digit : QString::number(d.year()))
            r += AutoFitListItem(msgAutoFitTextNum, digit.digitValue(), digit);
        r += MessageStrs[msgAutoFitYearUnit];
        r += AutoFitListItem(msgAutoFitMonthText, d.month() - 1, QString::number(d.month()));
        r += MessageStrs[msgAutoFitMothUnit];
        if (AFormat.contains(QLatin1Char('R'))) {
            r += AutoFitListItem(msgAutoFitDateText, d.day() - 1, QString::number(d.day()));
            r += MessageStrs[msgAutoFitDateUnit];
        }
        // QDate counts weekdays from Monday as 1, so the message list has to begin with Monday.
        if (AFormat.contains(QLatin1Char('X')))
            r += AutoFitListItem(msgAutoFitWeekText, d.dayOfWeek() - 1, QString());
        return r;
    }
    const QLocale locale;
    const bool hasYear = AFormat.contains(QLatin1Char('y'));
    const bool hasHour = AFormat.contains(QLatin1Char('h'));
    // Only formats lacking "y" or a lower-case "h" are applied literally; with both present, the
    // format's own order and separators are ignored.
    if (!hasYear || !hasHour)
        return locale.toString(ADateTime, AFormat);
    // Both a date and a time: the system's own short date and long time.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Takes the time zone mark out of the long time format; trimmed() below removes the blank it
    // leaves at an end.
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(ADateTime.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(ADateTime.time(), timeFormat.trimmed());
}

// ---------------------------------------------------------------- filler text

namespace UAutoFitFiller {

const char *const KLetters = "loremipsumdolorsitametconsectetueradipiscingelitseddiamnonummynibheuis"
                             "modtinciduntutlaoreetdoloremagnaaliquameratvolutpatutwisienimadminimve"
                             "niamquisnostrudexercitationullamcorpersuscipitlobortisnislutaliquipexe"
                             "acommodoconsequatduisautemveleumiriuredolorinhendreritinvulputatevelit"
                             "essemolestieconsequatvelillumdoloreeufeugiatnullafacilisisatveroeroset"
                             "accumsanetiustoodiodignissimquiblanditpraesentluptatumzzrildelenitaugu"
                             "eduisdoloretefeugaitnullafacilisinamliberotemporcumsolutanobiseleifend"
                             "optioncongueimperdietdomingidquodmaziintegerpellentesquequamvelvelitdu"
                             "ispulvinar";

namespace {
// Redraws of an empty or too short text before the last draw is accepted.
constexpr int KFillerRedraws = 64;
} // namespace

// Strings together pairs of neighbouring letters until the target of 0 to 14 is reached. A target
// of 5 grows through 2 and 4 to 6 letters, or ends at 5 if the last letter of the source was
// drawn, which has no neighbour. A target of 0 gives an empty word.
QString Word(bool ACapital)
{
    static const QString letters = QString::fromLatin1(KLetters);
    const int target = AutoFitRandomBelow(15);
    QString word;
    bool first = true;
    while (word.size() < target) {
        const int pos = AutoFitRandomBelow(int(letters.size()));
        QString part = letters.mid(pos, 1);
        if (pos + 1 < letters.size())
            part += letters[pos + 1];
        if (first && ACapital)
            part[0] = part[0].toUpper();
        first = false;
        word += part;
    }
    return word;
}

// Joins 2 to 10 words, since w is 1 to 9 and the loop includes w itself. The closing mark is
// followed by a blank, so sentences can be appended directly. AEndsPeriod may be null.
QString Sentence(bool ACapital, bool *AEndsPeriod)
{
    const int w = AutoFitRandomRange(1, 10);
    QStringList words;
    for (int i = 0; i <= w; ++i)
        words << Word(i == 0 && ACapital);
    static const QString marks = QStringLiteral("?;,.!");
    const QChar mark = marks[AutoFitRandomBelow(int(marks.size()))];
    if (AEndsPeriod)
        *AEndsPeriod = mark == QLatin1Char('.') || mark == QLatin1Char('?') || mark == QLatin1Char('!');
    return words.join(QLatin1Char(' ')) + mark + QLatin1Char(' ');
}

// Joins 0 to 9 sentences, so an empty result is normal and callers must expect it. A text that
// isn't empty starts with a four-blank indent.
QString Paragraph(int AMaxLen)
{
    const int count = AutoFitRandomBelow(10);
    QString text;
    bool capital = true;
    for (int i = 0; i < count; ++i) {
        bool period = false;
        text += Sentence(capital, &period);
        // The next sentence gets a capital only after ".", "?" or "!"; after "," or ";" it
        // continues in lower case.
        capital = period;
    }
    if (AMaxLen != -1 && text.size() > AMaxLen) {
        const qsizetype blank = text.trimmed().lastIndexOf(QLatin1Char(' '));
        text = blank > 0 ? text.trimmed().left(blank) : text.trimmed();
        text = text.trimmed();
    }
    text = text.trimmed();
    return text.isEmpty() ? text : QStringLiteral("    ") + text;
}

// Appends 1 to 5 non-empty paragraphs, stopping early once ALen is reached. The paragraphs are set
// apart by their indent, not by line breaks.
QString Paragraphs(int ALen)
{
    const int k = AutoFitRandomBelow(5) + 1;
    QString text;
    int added = 0;
    // The limit on tries ends the loop even if Paragraph keeps returning empty texts: for k = 3 at
    // most 192 draws are made.
    for (int tries = 0; added < k && tries < k * KFillerRedraws && text.size() < ALen; ++tries) {
        const QString p = Paragraph(-1);
        if (p.isEmpty())
            continue; // drawn again, not counted
        text += p;
        ++added;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.size() > ALen) {
        QString r = trimmed.left(ALen);
        while (!r.isEmpty() && r.back().isSpace())
            r.chop(1);
        return r;
    }
    return text;
}

// Draws a target length between the bounds, builds a text for it and repeats until the minimum is
// met. For bounds of 10 and 20 the target is 10 to 19, and a text of 10 to 20 characters is
// returned at once. The bounds may come in either order.
QString MakeText(int AMinLength, int AMaxLength, bool ANeedMultiText)
{
    const int maxLen = std::max(AMinLength, AMaxLength);
    const int minLen = std::min(AMinLength, AMaxLength);
    QString best;
    for (int attempt = 0; attempt < KFillerRedraws; ++attempt) {
        const int n = AutoFitRandomRange(AMinLength, AMaxLength);
        QString s;
        if (ANeedMultiText) {
            s = Paragraphs(n);
            // Paragraphs may stop short of n, so only the missing number of characters is
            // requested each time, again with a limited number of rounds.
            for (int more = 0; s.trimmed().size() < n && more < KFillerRedraws; ++more)
                s += Paragraphs(n - int(s.trimmed().size()));
            s = s.trimmed();
            if (s.size() > maxLen)
                s = s.left(maxLen).trimmed();
        } else {
            // Paragraph can return more than n characters, as it drops just the last word, so the
            // cut to maxLen below is what keeps the upper bound.
            s = Paragraph(n).trimmed();
            if (s.size() >= maxLen)
                s = s.left(maxLen).trimmed();
        }
        if (s.size() > best.size())
            best = s;
        // An empty or too short text is drawn again; the longest draw is kept.
        if (s.size() >= std::max(minLen, 1))
            return s;
    }
    // Reached only when no draw met the minimum; the result may then be shorter than requested.
    return best;
}

} // namespace UAutoFitFiller

// ---------------------------------------------------------------- builders

QString TAutoFitResourceBuilder::GetResource(const TAutoFitParams &)
{
    return {};
}

QStringList TAutoFitResourceBuilder::GetResources(const TAutoFitParams &, int)
{
    return {};
}

namespace {

// Trims every part and drops blank ones, so "a, ,b" gives "a" and "b" and no draw can return an
// empty name.
QStringList AutoFitSplitList(const QString &AText)
{
    QStringList r;
    for (const QString &s : AText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            r << s.trimmed();
    return r;
}

// The first call may load the pack. The result is null without a usable pack, belongs to the tree
// and must not be kept across a Reload.
TStringResourceChildCategory *AutoFitTextKind(TAutoFitTextDataType AType)
{
    TStringResourceCategory *cat = TAutoFitCategorys::I().TextCategory();
    return cat ? cat->GetItem(AType) : nullptr;
}

QString AutoFitEntryText(TStringResourceChildCategory *AKind, const QVariant &AKey)
{
    TStringResourceAdditionlInfo *e = AKind ? AKind->GetItem(AKey) : nullptr;
    return e ? e->Info() : QString();
}

// For ptBoth the male and female lists are joined, and a "ptBoth" entry in the pack is not read.
// Each name is equally likely, so 30 male and 10 female names give a male one in three of four
// draws. A key that is no number gives an empty list.
QStringList AutoFitPeopleNames(TStringResourceChildCategory *AKind, const QVariant &AGender)
{
    bool ok = false;
    const int g = AGender.toInt(&ok);
    if (!ok)
        return {};
    if (g == ptMale || g == ptFamale)
        return AutoFitSplitList(AutoFitEntryText(AKind, g));
    if (g == ptBoth)
        return AutoFitSplitList(AutoFitEntryText(AKind, int(ptMale))) +
               AutoFitSplitList(AutoFitEntryText(AKind, int(ptFamale)));
    return {};
}

// Puts the user name where the template has its one "%s"; nothing else of
// the template is interpreted.
QString AutoFitMailAddress(const QString &ATemplate, const QString &AName)
{
    // Only the first "%s" is replaced, and by plain text replacement, so other percent signs in
    // the template stay as they are.
    const qsizetype at = ATemplate.indexOf(QStringLiteral("%s"));
    if (at < 0)
        return {};
    QString r = ATemplate;
    r.replace(at, 2, AName);
    return r;
}

} // namespace

// GetResource indexes its lists without checking them, so each condition here guarantees that a
// list it draws from isn't empty. The kind must exist in the pack even for dates and filler text,
// which take no text from it.
bool TAutoFitStringResourceBuilder::CanServe(const TAutoFitParams &ACfg)
{
    TStringResourceChildCategory *kind = AutoFitTextKind(ACfg.StringDataType);
    if (!kind)
        return false;
    switch (ACfg.StringDataType) {
    case dtPeopleName: return !AutoFitPeopleNames(kind, ACfg.AdditionalInfo).isEmpty();
    case dtDates: return !ACfg.AdditionalInfo.toString().isEmpty();
    case dtEmail: {
        const QStringList names = AutoFitSplitList(AutoFitEntryText(kind, QStringLiteral("names")));
        const QStringList domains = AutoFitSplitList(AutoFitEntryText(kind, QStringLiteral("domain")));
        return !names.isEmpty() &&
               std::any_of(domains.begin(), domains.end(), [](const QString &d) { return d.contains(QLatin1String("%s")); });
    }
    case dtText: return true;
    }
    return false;
}

QString TAutoFitStringResourceBuilder::GetResource(const TAutoFitParams &ACfg)
{
    if (!CanServe(ACfg))
        return {};
    TStringResourceChildCategory *kind = AutoFitTextKind(ACfg.StringDataType);
    switch (ACfg.StringDataType) {
    case dtPeopleName: {
        const QStringList names = AutoFitPeopleNames(kind, ACfg.AdditionalInfo);
        return names[AutoFitRandomBelow(int(names.size()))];
    }
    case dtDates: {
        // Goes back from now by up to 9 years, 11 months, 29 days, 23 hours, 59 minutes and 59
        // seconds, so the result never lies in the future. addMonths moves a day the target month
        // lacks to that month's end: 31 March minus one month becomes the last day of February.
        QDateTime t = QDateTime::currentDateTime();
        t = t.addMonths(-12 * AutoFitRandomBelow(10));
        t = t.addMonths(-AutoFitRandomBelow(12));
        t = t.addSecs(-3600LL * 24 * AutoFitRandomBelow(30));
        t = t.addSecs(-60LL * 60 * AutoFitRandomBelow(24));
        t = t.addSecs(-60LL * AutoFitRandomBelow(60));
        t = t.addMSecs(-1000LL * AutoFitRandomBelow(60));
        return FormatAutoFitDate(ACfg.AdditionalInfo.toString(), t);
    }
    case dtEmail: {
        const QStringList names = AutoFitSplitList(AutoFitEntryText(kind, QStringLiteral("names")));
        QStringList domains = AutoFitSplitList(AutoFitEntryText(kind, QStringLiteral("domain")));
        // CanServe asks for just one domain with "%s"; the others must go before the draw, because
        // AutoFitMailAddress returns a null text for them.
        domains.erase(std::remove_if(domains.begin(), domains.end(),
                                     [](const QString &d) { return !d.contains(QLatin1String("%s")); }),
                      domains.end());
        const QString name = QLocale().toLower(names[AutoFitRandomBelow(int(names.size()))]);
        return AutoFitMailAddress(domains[AutoFitRandomBelow(int(domains.size()))], name);
    }
    case dtText:
        return UAutoFitFiller::MakeText(ACfg.TextLength.MinLength, ACfg.TextLength.MaxLength, ACfg.NeedMultiText);
    }
    return {};
}

// Returns either exactly ACount values or an empty list when the request can't be served.
QStringList TAutoFitStringResourceBuilder::GetResources(const TAutoFitParams &ACfg, int ACount)
{
    QStringList r;
    if (ACount <= 0 || !CanServe(ACfg))
        return r;
    // Distinct values while the pack has them; after a fixed number of draws
    // per value, repeats are accepted so that a small list still ends.
    const int maxDraws = ACount * 10;
    int draws = 0;
    while (r.size() < ACount) {
        const QString v = GetResource(ACfg);
        ++draws;
        // From 30 values on, repeats are accepted at once, which also bounds the cost of searching
        // r.
        const bool wantDistinct = ACount < 30 || r.size() < 30;
        if (wantDistinct && r.contains(v) && draws < maxDraws)
            continue;
        r << v;
    }
    return r;
}

TAutoFitImageResourceBuilder::TAutoFitImageResourceBuilder()
    : FSourceDirectory(QDir(GetCurrentAutoFitResourceDir()).filePath(QStringLiteral("image")))
{
}

// Reads the folders on each call, so pictures added or removed show up in the next draw. Files
// come sorted by name within each folder, and a missing folder is skipped.
QStringList TAutoFitImageResourceBuilder::Candidates(const QString &ACategory) const
{
    QStringList r;
    // A kind is one folder name: nothing that leaves the image folder.
    if (ACategory.isEmpty() || ACategory.contains(QLatin1Char('/')) || ACategory.contains(QLatin1Char('\\')) ||
        ACategory == QLatin1String(".") || ACategory == QLatin1String("..") || !QDir(FSourceDirectory).exists())
        return r;
    static const QStringList pictures = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp")};
    for (const QString &folder : QStringList{ACategory, ACategory + QStringLiteral("_e")}) {
        const QDir dir(QDir(FSourceDirectory).filePath(folder));
        // A linked folder could lead out of the image folder, so it is skipped, as linked files
        // are below.
        if (!dir.exists() || QFileInfo(dir.path()).isSymLink())
            continue;
        for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name))
            if (!fi.isSymLink() && pictures.contains(fi.suffix().toLower()))
                r << fi.absoluteFilePath();
    }
    return r;
}

QString TAutoFitImageResourceBuilder::GetResource(const TAutoFitParams &ACfg)
{
    const QStringList c = Candidates(ACfg.ImageCategory);
    return c.isEmpty() ? QString() : c[AutoFitRandomBelow(int(c.size()))];
}

// For 3 pictures and a count of 5, one full round of 3 is followed by 2 from a new shuffle. A
// picture can appear twice in a row where two rounds meet.
QStringList TAutoFitImageResourceBuilder::GetResources(const TAutoFitParams &ACfg, int ACount)
{
    QStringList r;
    const QStringList c = Candidates(ACfg.ImageCategory);
    // Without this exit the loop below would never end, since an empty round adds nothing to r.
    if (c.isEmpty())
        return r;
    // Dealt in shuffled rounds: every picture once before any repeats.
    std::vector<int> order(size_t(c.size()));
    while (r.size() < ACount) {
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), AutoFitRandom());
        for (int i : order) {
            if (r.size() >= ACount)
                break;
            r << c[i];
        }
    }
    return r;
}

// Each call creates a new builder owned by the caller. The image builder fixes its source folder
// when constructed, while the string builder holds no state and looks the tree up on every
// request.
std::unique_ptr<TAutoFitResourceBuilder> CreateAutoFitBuilder(TAutoFitType AType)
{
    switch (AType) {
    case ftText: return std::make_unique<TAutoFitStringResourceBuilder>();
    case ftImage: return std::make_unique<TAutoFitImageResourceBuilder>();
    }
    throw EBrimError(QStringLiteral("Unkown fitType"));
}
