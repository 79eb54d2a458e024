/*
 * Gives the document model its shared enums, the project parameters, a colour fill value and two
 * application-wide settings. Platforms are turned into names and back by one table, parameters are
 * compared with a tolerance for the page ratio, and the settings are reached through functions
 * that return references.
 */
#pragma once
// Stand-ins for the shared types and texts that the document model uses until
// the shared project types and the message texts are in the tree; nothing
// outside this folder may use them.
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"
#include "pcommon/language/UMessageID.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSizeF>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <cmath>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

// --- shared enumerations and records ---------------------------------------------
enum TBrimPlatform { MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom };
enum TBrimScreenOrientation { MoPortrait, MoLandscape };
enum TBrimMobileType { mmtNone, mmtAndroid, mmtIOS, mmtPad, mmtTablet };
enum TBrimProjectType { ptPersonalProject, ptTeamProject };
enum TShellDrawMode { SmNormal, SmWireframe, SmNone };
enum TShellOS { SoIOS, SoAndroid };
enum TAssetSortType { stSortByName, stSortByDate };

// The table follows the order of TBrimPlatform; a new platform needs its name at the same
// position, as the index is not checked.
inline QString PlatformName(TBrimPlatform p)
{
    static const char *names[] = {"MtMobile", "MtPad", "MtWeb", "MtDesktop", "MtBlank", "MtCustom"};
    return QString::fromLatin1(names[int(p)]);
}
inline bool PlatformFromName(const QString &name, TBrimPlatform &out)
{
    // The loop runs from the first to the last enumerator, so a platform added after MtCustom must
    // become the new upper bound. On false the output keeps its old value.
    for (int i = MtMobile; i <= MtCustom; ++i)
        if (PlatformName(TBrimPlatform(i)) == name) {
            out = TBrimPlatform(i);
            return true;
        }
    return false;
}

struct TBrimProjectParams
{
    QSize FDefaultPageSize;
    QString FDefaultFontFamily;
    int FDefaultFontSize = 0;
    quint32 FBackgroundColor = 0;
    TBrimMobileType FMobileType = mmtNone;
    QString FProjectTitle;
    bool FIsShowIndexTitle = false;
    TBrimPlatform BrimPlatform = MtMobile;
    float PageRatio = 0;
    TBrimScreenOrientation ScreenOrientation = MoPortrait;
    QSizeF PageShellSize;
};
// FProjectTitle is not compared, so a change of title alone leaves two sets equal.
inline bool ProjectParamsEqual(const TBrimProjectParams &a, const TBrimProjectParams &b)
{
    auto sameFloat = [](double x, double y) {
        // The tolerance is a ten-thousandth of the smaller value, but at least 0.0001. 2.0 and
        // 2.00015 are equal, as the limit is 0.0002; 0.5 and 0.5002 differ, as the limit is
        // 0.0001.
        double tol = std::max(1e-4, std::min(std::fabs(x), std::fabs(y)) * 1e-4);
        return std::fabs(x - y) <= tol;
    };
    return a.FDefaultPageSize == b.FDefaultPageSize && a.FDefaultFontFamily == b.FDefaultFontFamily
           && a.FDefaultFontSize == b.FDefaultFontSize && a.FBackgroundColor == b.FBackgroundColor
           && a.FMobileType == b.FMobileType && a.FIsShowIndexTitle == b.FIsShowIndexTitle
           && a.BrimPlatform == b.BrimPlatform && sameFloat(a.PageRatio, b.PageRatio)
           && a.ScreenOrientation == b.ScreenOrientation && a.PageShellSize == b.PageShellSize;
}

enum TColorFillKind { ftSolid, ftGradient };
struct TFillGradient
{
    quint32 Color = 0;
    quint32 Color1 = 0;
    double ColorRatio = 0;
    double ColorRatio1 = 1;
    double Angle = 0;
    bool operator==(const TFillGradient &) const = default;
};
class TColorValue
{
public:
    quint32 Color = 0;
    TColorFillKind FillKind = ftSolid;
    TFillGradient Gradient;
    bool UseGradient = false;
    // The caller owns the copy.
    TColorValue *Clone() const { return new TColorValue(*this); }
    bool IsEqual(const TColorValue *other) const
    {
        // Null is never equal. The gradient counts even for a solid fill, while UseGradient is not
        // compared.
        return other && Color == other->Color && FillKind == other->FillKind && Gradient == other->Gradient;
    }
};


// The application-wide project type and preview-app mode.
inline TBrimProjectType &CurrentProjectTypeRef()
{
    // The static of an inline function is one object for the whole program, so the files that
    // include this header share it and can assign through the reference.
    static TBrimProjectType value = ptPersonalProject;
    return value;
}
inline bool &IsPreviewAppModeRef()
{
    static bool value = false;
    return value;
}

