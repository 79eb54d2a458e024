#pragma once
// Helpers of the design-system plug-in: colour texts, resource IDs, the
// per-user cache paths, the choice of resource class, comparing two copies
// of a library, and the requests to the design-system service.
#include "assets/designsystem/UDesignTypes.h"

#include <QObject>

class TDesignUtils
{
public:
    // "#RRGGBB", "#AARRGGBB", "$...", "rgba(r,g,b,a)", "rgb(r,g,b)" or a colour
    // name; the decimal point is always ".". Raises EConvertError on a hex or
    // rgb text that is no number.
    static TAlphaColor StrToColor(const QString &AText);
    static QString ColorToHexText(TAlphaColor AColor, const QString &APrefix);
    static QString ColorToRGBAText(TAlphaColor AColor);

    // 24 hexadecimal digits.
    static bool IsResID(const QString &AText);
    // "." followed by one to eight letters or digits.
    static bool IsSafeExtension(const QString &AText);
    static bool IsFontInstalled(const QString &AFamily);

    static std::unique_ptr<TResDataBase> NewResData(TResDataType AType);

    // The e-mail of the logged-in user (the user manager's by default).
    static void SetUserEmailProvider(std::function<QString()> AProvider);
    static QString CurrentUserEmail();
    // Cache folders end with "/"; empty without a user, or for a library
    // ID that is not a resource ID.
    static QString GetUserCacheDir();
    static QString GetLibCacheDir(const QString &ALibID);
    static QString GetComCacheDir(const QString &ALibID);
    static QString GetComSourceFile(const QString &ALibID, const QString &AResID);
    static QString GetThumbCacheDir(const QString &ALibID);
    static QString GetThumbFile(const QString &ALibID, const QString &AResID, const QString &AExt);
    // True when the path lies strictly inside the folder after cleaning and
    // no existing part of it below the folder is a symbolic link.
    static bool IsInsideFolder(const QString &APath, const QString &AFolder);

    static void CompareLibData(TLibData *AOldLib, TLibData *ANewLib, QStringList &AIDs);
    static void ClearNeedUpdate(TLibData *ALib);
};
