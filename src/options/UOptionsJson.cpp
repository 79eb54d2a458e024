/*
 * Reads and writes the value forms used in the options files, working on JSON values already in
 * memory. The readers report failure through their result, so a caller can keep its default.
 * Numbers pass through a 15-digit general form.
 */
#include "options/UOptionsJson.h"

#include "talvik/TalvikSystemUtils.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

using json = nlohmann::ordered_json;

const json *FindMemberCI(const json &object, const char *name)
{
    if (!object.is_object())
        return nullptr;
    // The exact spelling goes first, so with both "Size" and "size" present the requested one
    // wins; otherwise the first in file order does.
    const auto exact = object.find(name);
    if (exact != object.end())
        return &*exact;
    const QString wanted = QString::fromUtf8(name);
    for (auto it = object.begin(); it != object.end(); ++it)
        if (QString::fromStdString(it.key()).compare(wanted, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

void SetMemberCI(json &object, const QString &name, json value)
{
    // Anything but an object, null included, is discarded here and replaced by an empty object.
    if (!object.is_object())
        object = json::object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (QString::fromStdString(it.key()).compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = std::move(value);
            return;
        }
    object[name.toStdString()] = std::move(value);
}

bool OptionJsonToBool(const json &value, bool &out)
{
    if (value.is_boolean()) {
        out = value.get<bool>();
        return true;
    }
    return value.is_string() && TryStrToBool(QString::fromStdString(value.get<std::string>()), out);
}

bool OptionJsonToInt(const json &value, int &out)
{
    // Unsigned values need their own branch, because is_number_integer also accepts them and
    // 18446744073709551615 read as qint64 would become -1 and pass the range check.
    if (value.is_number_unsigned()) {
        const auto v = value.get<quint64>();
        if (v > quint64(std::numeric_limits<int>::max()))
            return false;
        out = int(v);
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<qint64>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = int(v);
        return true;
    }
    return false;
}

double OptionFloatToJson(float value)
{
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value))
        return 0.0;
    // The float widened to double and cut to 15 significant digits, as the
    // file has always held it (0.1 reads 0.100000001490116).
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, double(value), std::chars_format::general, 15);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

static QString NumberText(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    // General form, at most 15 significant digits: 0.1 + 0.2 is 0.3.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString OptionPairText(int a, int b)
{
    return QStringLiteral("(%1,%2)").arg(a).arg(b);
}

QString OptionPairTextF(double a, double b)
{
    return QLatin1Char('(') + NumberText(a) + QLatin1Char(',') + NumberText(b) + QLatin1Char(')');
}

bool ParseOptionPair(const json &value, double &a, double &b)
{
    if (!value.is_string())
        return false;
    // A digit is required before any decimal point: "( 1.5 , -2e3 )" gives 1.5 and -2000, while
    // "(.5,1)" is refused.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*\(\s*([-+]?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?)\s*,\s*([-+]?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?)\s*\)\s*$)"));
    const auto m = re.match(QString::fromStdString(value.get<std::string>()));
    if (!m.hasMatch())
        return false;
    bool okA = false, okB = false;
    const double va = m.captured(1).toDouble(&okA);
    const double vb = m.captured(2).toDouble(&okB);
    // A number can match the pattern and still overflow, as 1e999 does. The outputs are set only
    // once both parts have converted.
    if (!okA || !okB)
        return false;
    a = va;
    b = vb;
    return true;
}
