/*
 * Supplies the helper code behind the shared enumerations, the project parameters and the range
 * value. Enumeration sets are turned into text and back through Qt's meta-object data, so the
 * identifiers themselves are the format. Project parameters are plain values that are created,
 * compared and copied field by field, with each routine covering its own choice of fields. The
 * demo routine is the one that touches the disk, refreshing the user's copy of the demo before
 * returning its path.
 */
#include "resources/UBrimTypes.h"

#include "resources/UAppUtils.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>

#include <algorithm>
#include <cmath>

bool IsPreviewAppMode = false;

bool SameSingle(float a, float b)
{
    const float resolution = 1e-4f;
    // The tolerance is a ten-thousandth of the smaller magnitude, but never below 0.0001. So 1000
    // and 1000.05 are equal (tolerance 0.1), while 1 and 1.05 are not.
    const float epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * resolution, resolution);
    return std::fabs(a - b) <= epsilon;
}

QString ShapeBorderModesToStr(const TShapeBorderModes &modes)
{
    const QMetaEnum me = QMetaEnum::fromType<TShapeBorderMode>();
    QStringList names;
    // Walking the enumeration instead of the set fixes the output order. Renaming an enumerator
    // changes the text, and StrToShapeBorderModes then skips the old name.
    for (int i = 0; i < me.keyCount(); ++i)
        if (modes.Contains(TShapeBorderMode(me.value(i))))
            names << QString::fromLatin1(me.key(i));
    return u'[' + names.join(u',') + u']';
}

TShapeBorderModes StrToShapeBorderModes(const QString &text)
{
    const QMetaEnum me = QMetaEnum::fromType<TShapeBorderMode>();
    TShapeBorderModes r;
    QString t = text.trimmed();
    // The brackets are optional: "[BMLEFT, x, bmTop]" and "bmLeft,bmTop" both give left and top.
    if (t.startsWith(u'['))
        t.remove(0, 1);
    if (t.endsWith(u']'))
        t.chop(1);
    for (const QString &part : t.split(u',', Qt::SkipEmptyParts))
        for (int i = 0; i < me.keyCount(); ++i)
            if (part.trimmed().compare(QLatin1String(me.key(i)), Qt::CaseInsensitive) == 0)
                r.Include(TShapeBorderMode(me.value(i)));
    return r;
}

TBrimProjectParams TBrimProjectParams::Create(TBrimPlatform platform, const QSizeF &pageShellSize)
{
    TBrimProjectParams p;
    p.BrimPlatform = platform;
    p.PageShellSize = pageShellSize;
    p.ScreenOrientation = MoPortrait;
    // A default QSize is -1 by -1, which ProjectParamsEqual would see as different from 0 by 0.
    // PageRatio, the font family, the title and the mobile type keep their defaults.
    p.FDefaultPageSize = QSize(0, 0);
    p.FDefaultFontSize = 0;
    p.FBackgroundColor = 0;
    p.FIsShowIndexTitle = false;
    return p;
}

// The project title is left out, so projects differing only in title are equal. PageRatio is
// compared with a tolerance.
bool ProjectParamsEqual(const TBrimProjectParams &a, const TBrimProjectParams &b)
{
    return a.BrimPlatform == b.BrimPlatform && SameSingle(a.PageRatio, b.PageRatio) &&
           a.ScreenOrientation == b.ScreenOrientation && a.PageShellSize == b.PageShellSize &&
           a.FBackgroundColor == b.FBackgroundColor && a.FDefaultFontSize == b.FDefaultFontSize &&
           a.FDefaultFontFamily == b.FDefaultFontFamily && a.FDefaultPageSize == b.FDefaultPageSize &&
           a.FMobileType == b.FMobileType && a.FIsShowIndexTitle == b.FIsShowIndexTitle;
}

// Since the font family and mobile type stay as they were, ProjectParamsEqual may still return
// false after this copy.
void AssignPageParams(TBrimProjectParams &target, const TBrimProjectParams &source)
{
    target.FDefaultPageSize = source.FDefaultPageSize;
    target.FDefaultFontSize = source.FDefaultFontSize;
    target.FBackgroundColor = source.FBackgroundColor;
    target.FIsShowIndexTitle = source.FIsShowIndexTitle;
    target.BrimPlatform = source.BrimPlatform;
    target.PageRatio = source.PageRatio;
    target.ScreenOrientation = source.ScreenOrientation;
    target.PageShellSize = source.PageShellSize;
}

bool IsMobileParams(const TBrimProjectParams &params)
{
    return params.BrimPlatform == MtMobile || params.BrimPlatform == MtPad;
}

bool IsSameScreenSize(const TBrimProjectParams &a, const TBrimProjectParams &b)
{
    const bool am = IsMobileParams(a), bm = IsMobileParams(b);
    // Phones and pads form one group, and a member of it never matches a platform outside it.
    if (am != bm)
        return false;
    if (a.BrimPlatform == MtDesktop)
        return true;
    const QSize sa = a.FDefaultPageSize, sb = b.FDefaultPageSize;
    if (am) {
        if (a.ScreenOrientation == b.ScreenOrientation)
            return sa == sb;
        // With different orientations the sides are swapped: 375 by 812 in portrait matches 812 by
        // 375 in landscape.
        return sa.width() == sb.height() && sa.height() == sb.width();
    }
    return sa == sb;
}

void AssignSize(QSizeF &target, const QSizeF &source)
{
    target.setWidth(source.width());
    target.setHeight(source.height());
}

int GetDefaultFontSize(TBrimPlatform platform)
{
    switch (platform) {
    case MtMobile:
    case MtPad:
    case MtWeb:
        return 14;
    default:
        return 12;
    }
}

// Returns the path in every case, even when no file could be written there, so the caller must
// handle a failed open.
QString GetDemoProjectFile()
{
    const QString file = GetDemoDir() + QStringLiteral("/Demo.bl");
    // The demo ships with the program; the copy that is opened lives with the
    // user's data and follows the program's when that changes.
    QFile shipped(QDir(GetDatDir()).filePath(QStringLiteral("Demo.bl")));
    // Without a shipped demo, whatever copy the user already has is left alone.
    if (!shipped.open(QIODevice::ReadOnly))
        return file;
    const QByteArray bytes = shipped.readAll();
    QFile current(file);
    // Whole contents are compared, so any difference, whichever side changed, leads to a rewrite.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return file;
    // An open handle could block the replacement of the file on Windows.
    current.close();
    QDir().mkpath(GetDemoDir());
    TAtomicSaveFile out(file);
    // A short write never reaches commit.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
        out.commit();
    return file;
}

Qt::PenStyle ToStrokeDash(TBrimStrokeDash dash)
{
    switch (dash) {
    case SdDash:
        return Qt::DashLine;
    case SdDot:
        return Qt::DotLine;
    case SdDashDot:
        return Qt::DashDotLine;
    case SdDashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// Yields a horizontal flag only; combine it with the result of VertAlignToTextAlign for a full
// alignment.
Qt::Alignment HoriAlignToTextAlign(THoriAlign align)
{
    switch (align) {
    case HaCenter:
        return Qt::AlignHCenter;
    case HaRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

Qt::Alignment VertAlignToTextAlign(TVertAlign align)
{
    switch (align) {
    case VaMiddle:
        return Qt::AlignVCenter;
    case VaBottom:
        return Qt::AlignBottom;
    default:
        return Qt::AlignTop;
    }
}

bool IsBuiltInIconFont(const QString &familyName)
{
    static const char *const names[] = {"tvFreeIcon",  "tviconfontA",    "tvFontAwesome", "tvFontCustom",
                                        "tvIcoFont",   "tvIcoMoonFree",  "TvIonicons",    "tviconfontB"};
    for (const char *n : names)
        if (familyName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool HasMultilineText(const QObject *control)
{
    // Finds declared properties, including inherited ones, but not dynamic ones set at run time. A
    // null control gives false.
    return control && control->metaObject()->indexOfProperty("MultilineText") >= 0;
}

TRange::TRange(QObject *owner) : QObject(owner)
{
}

// No owner is passed to QObject here, so whoever creates the range must delete it or give it a
// parent.
TRange::TRange(float value, float minimum, float maximum, float step)
    : FMax(maximum), FMin(minimum), FFrequency(step), FValue(value)
{
}

void TRange::CopyFrom(const TRange *other)
{
    if (!other)
        return;
    // Only the four numbers are taken over; the QObject parent stays. A null source changes
    // nothing.
    CopyFromNewDatas(other->FValue, other->FMin, other->FMax, other->FFrequency);
}

// All four arguments are floats, so a swapped order compiles unnoticed. Nothing checks that value
// lies within the bounds.
void TRange::CopyFromNewDatas(float value, float minimum, float maximum, float step)
{
    FValue = value;
    FMin = minimum;
    FMax = maximum;
    FFrequency = step;
}

QVariant TRange::ToValue() const
{
    // Widening to double is exact, so ParseValue restores the same float.
    return QVariant(double(FValue));
}

void TRange::ParseValue(const QVariant &value)
{
    // An empty variant keeps the current value, whereas text that isn't a number would set it to
    // 0.
    if (!value.isValid() || value.isNull())
        return;
    FValue = value.toFloat();
}

QString TRange::ToString() const
{
    RaiseUnknownError();
}

IObservable *TopIndexMessages()
{
    // Created on the first call and kept until the program ends. Callers get a plain pointer and
    // must not delete it.
    static std::shared_ptr<IObservable> value = NewObservable();
    return value.get();
}
