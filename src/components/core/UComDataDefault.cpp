/*
 * Turns the text of the default values into one table per component type and answers lookups in
 * it. The text is first made strict JSON, then parsed, and its array is taken entry by entry in
 * order. Each entry starts as a copy of its base's finished values and then puts its own over
 * them, so a base has to stand before the entries that use it. The shared table is loaded on the
 * first call that asks for it.
 */
#include "components/core/UComDataDefault.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QIODevice>

using json = nlohmann::ordered_json;

namespace {

// The resource's own liberties, made strict before parsing: a comma right
// before a closing brace or bracket goes, and true/false/null in any letter
// case become the JSON literals. Strings pass untouched.
QByteArray StrictJson(const QByteArray &AText)
{
    QByteArray out;
    out.reserve(AText.size());
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = AText[i];
        if (c == '"') {
            // A backslash skips the character after it as well, so an escaped quote does not end
            // the string. In an unclosed string the index can run past the end, hence the limit to
            // n - 1; the parser then reports the error.
            const qsizetype start = i++;
            while (i < n && AText[i] != '"')
                i += AText[i] == '\\' ? 2 : 1;
            out.append(AText.mid(start, std::min(i, n - 1) - start + 1));
            continue;
        }
        if (c == ',') {
            qsizetype j = i + 1;
            while (j < n && (AText[j] == ' ' || AText[j] == '\t' || AText[j] == '\r' || AText[j] == '\n'))
                ++j;
            // "[1, ]" becomes "[1 ]". Of two commas in a row the first is kept, so such text still
            // fails in the parser.
            if (j < n && (AText[j] == '}' || AText[j] == ']'))
                continue;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            qsizetype j = i;
            while (j < n && ((AText[j] >= 'A' && AText[j] <= 'Z') || (AText[j] >= 'a' && AText[j] <= 'z')))
                ++j;
            const QByteArray word = AText.mid(i, j - i).toLower();
            // Other words are copied as they are: the E of 1E5 passes unchanged, and an unknown
            // word is left for the parser to reject.
            out.append(word == "true" || word == "false" || word == "null" ? word : AText.mid(i, j - i));
            // The loop's own increment then lands on the first character after the word.
            i = j - 1;
            continue;
        }
        out.append(c);
    }
    return out;
}

} // namespace

void TBrimComDefaultData::AssignValues(const TBrimComDefaultData &ASource)
{
    for (auto it = ASource.FValues.cbegin(); it != ASource.FValues.cend(); ++it)
        FValues.insert(it.key(), it.value());
}

const TBrimComDefaultData *TBrimComDefaultDataMaps::GetComDefaultData(const QString &ATypeID) const
{
    AssertTrue(!ATypeID.isEmpty(), QStringLiteral("Component type ID is empty."));
    auto it = FComMaps.find(ATypeID);
    if (it == FComMaps.end())
        it = FComMaps.find(QStringLiteral("ComBase"));
    // Null only when the type has no entry and "ComBase" is not loaded either.
    return it == FComMaps.end() ? nullptr : it->second.get();
}

bool TBrimComDefaultDataMaps::IsDefault(const QString &ATypeID, const QString &APropName, const QString &AValue) const
{
    if (ATypeID.isEmpty())
        return false;
    const TBrimComDefaultData *data = GetComDefaultData(ATypeID);
    // A property the entry lacks has the empty text as its default, so an empty value counts as
    // default there.
    return data && data->IsDefault(APropName, AValue);
}

QString ComDefaultValueText(const json &AValue)
{
    if (AValue.is_string()) {
        const QString text = QString::fromStdString(AValue.get<std::string>());
        // "0xFF" becomes "255". The value is read as unsigned 64 bits and written as signed, so
        // sixteen F digits give "-1"; digits that are not hexadecimal give "0". The prefix has to
        // be in lower case.
        if (text.startsWith(QLatin1String("0x"))) {
            bool ok = false;
            const quint64 v = text.mid(2).toULongLong(&ok, 16);
            return ok ? QString::number(static_cast<qint64>(v)) : QStringLiteral("0");
        }
        return text;
    }
    if (AValue.is_boolean())
        return BoolToStr(AValue.get<bool>());
    if (AValue.is_number_integer())
        return QString::number(AValue.get<qint64>());
    if (AValue.is_number_unsigned())
        return QString::number(AValue.get<quint64>());
    if (AValue.is_number_float())
        return FloatToStrInv(AValue.get<double>());
    // Reached by null, arrays and objects, which have no stored text.
    throw EBrimError(QStringLiteral("json type not support yet."));
}

void TBrimComDefaultDataMaps::AddEntry(const json &AObject)
{
    if (!AObject.is_object())
        throw EBrimError(QStringLiteral("json type not support yet."));
    QString id;
    if (const auto it = AObject.find("ID"); it != AObject.end() && it->is_string())
        id = QString::fromStdString(it->get<std::string>());
    AssertTrue(!id.isEmpty(), QStringLiteral("Default value entry without ID."));

    auto data = std::make_unique<TBrimComDefaultData>();
    QString baseID;
    if (const auto it = AObject.find("BaseID"); it != AObject.end() && it->is_string())
        baseID = QString::fromStdString(it->get<std::string>());
    // "ComBase" itself also comes here, but finds no entry yet and so starts empty.
    if (baseID.isEmpty())
        baseID = QStringLiteral("ComBase");
    // A base that comes later in the array (or does not exist) gives nothing.
    if (const auto base = FComMaps.find(baseID); base != FComMaps.end())
        data->AssignValues(*base->second);

    // Runs after the base's values are in, so that a property named in both keeps the entry's own
    // value.
    for (auto it = AObject.begin(); it != AObject.end(); ++it) {
        if (it.key() == "ID" || it.key() == "BaseID")
            continue;
        data->SetValue(QString::fromStdString(it.key()), ComDefaultValueText(it.value()));
    }
    // Checked before anything is stored, so the first entry of that ID stays as it was.
    if (FComMaps.count(id))
        throw EBrimError(QStringLiteral("存在两个相同的Key"));
    data->FComTypeID = id;
    FComMaps.emplace(id, std::move(data));
}

void TBrimComDefaultDataMaps::LoadFromArray(const json &AArray)
{
    if (!AArray.is_array())
        throw EBrimError(QStringLiteral("json type not support yet."));
    // Entries added before one that raises stay in the table.
    for (const json &element : AArray)
        AddEntry(element);
}

void TBrimComDefaultDataMaps::LoadFromStream(const QByteArray &AData)
{
    QByteArray data = AData;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    data = StrictJson(data);
    json parsed;
    try {
        // Only parser errors are turned into EConvertError; errors in the entries come from the
        // call after the try block and pass through unchanged.
        parsed = json::parse(data.constData(), data.constData() + data.size());
    } catch (const json::exception &e) {
        throw EConvertError(QStringLiteral("Component default values: %1").arg(QString::fromUtf8(e.what())));
    }
    LoadFromArray(parsed);
}

void TBrimComDefaultDataMaps::LoadFromResource()
{
    BRIM_INIT_RESOURCE(ComCoreResources);
    const std::unique_ptr<QIODevice> stream = GetResourceStream(QStringLiteral("Com_DefaultDataValue"));
    LoadFromStream(stream->readAll());
}

TBrimComDefaultDataMaps &ComDefaultDataMaps()
{
    // Initialised once even when several threads call at the same time. The object is never
    // deleted, so it can still be used while other statics are destroyed at exit. If loading
    // raises, the next call tries again.
    static TBrimComDefaultDataMaps *maps = [] {
        auto *m = new TBrimComDefaultDataMaps;
        m->LoadFromResource();
        return m;
    }();
    return *maps;
}
