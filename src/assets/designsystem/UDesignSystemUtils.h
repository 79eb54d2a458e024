#pragma once
// Helpers of the design-system plug-in: colour texts, resource IDs, the
// per-user cache paths, the choice of resource class, comparing two copies
// of a library, and the requests to the design-system service.
#include "assets/designsystem/UDesignTypes.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QObject>

class QMouseEvent;
class QWidget;
class TBrimComponent;
class TBrimGroup;
class TPropertyCmd;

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

    // Service calls. Each calls at most one of its callbacks, on the UI
    // thread: ACallBack on code 0, AFail with the service's message on a
    // refusal, with an empty text (or the named user text) on a transport
    // failure.
    // The API base ("http(s)://host/design/"), its web home and help page.
    static QString ApiBase();
    static QString WebHomeURL();
    static QString HelpPageURL();
    // Signs in with the e-mail address and the product's login token; the
    // payload holds the design token.
    static void Sigin(const QString &AEmail, const QString &AProductToken, TOnlineRequest ACallBack,
                      TRequestError AFail);
    static void RequestMyLibs(const QString &AToken, TOnlineRequest ACallBack, TRequestError AFail);
    static void RequestLibInfoByID(const QString &AToken, const QString &ALibID, TOnlineRequest ACallBack,
                                   TRequestError AFail);
    static void ResponseNewSection(const QString &AToken, const TSectionRec &ASection, TOnlineRequest ACallBack,
                                   TRequestError AFail);
    static void ResponseRes(const QString &AToken, const TResponseResDataRec &AData, TOnlineRequest ACallBack,
                            TRequestError AFail);
    static void NotifyLibUpdated(const QString &AToken, const QString &ALibID);
    // Uploads a component's picture already saved as a temporary PNG file,
    // which is deleted on every outcome. Larger than 5242880 bytes: nothing
    // is sent and AFail gets the too-large text.
    static void UploadComImageFile(const QString &AToken, const QString &APngFile, const QString &ACaption,
                                   const QSizeF &ASize, TOnlineRequest ACallBack, TRequestError AFail);
    // The picture, then the component's package (deleted afterwards too).
    static void UploadComSourceFiles(const QString &AToken, const QString &APngFile, const QString &APackageFile,
                                     const QString &ACaption, const QString &ATypeName, const QSizeF &ASize,
                                     TOnlineRequest ACallBack, TRequestError AFail);
    static constexpr qint64 MaxComImageBytes = 5242880;
    // The display text of a kind of resource.
    static QString EntityTypeText(TEntityType AType);

    // Component packages: "index.xml" (the copy sheet) and the pictures its
    // "URL" elements name, each under the package's picture folder with a
    // new GUID name. Pack answers the ZIP's path (empty on failure).
    static QString PackComSourceXml(const QString &AXml);
    // The copy sheet with each picture extracted into a new private folder
    // of the temp folder and its "URL" pointing there; empty for a missing
    // or damaged package. A picture name that is not a bare file name, or a
    // picture that is too large, leaves its "URL" empty.
    static QString UnpackComSource(const QString &AFileName);
    static constexpr qint64 MaxPackagePictureBytes = 20LL * 1024 * 1024;
    static constexpr qint64 MaxPackageXmlBytes = 16LL * 1024 * 1024;

    // Page components from resources and resources applied to components
    // (built with the plug-in, brim_designplugin). CreateComByResData
    // answers the component to record with one add step, or none.
    static TBrimComponent *CreateComByResData(TResDataBase *AResData, TBrimGroup *AGroup, QPointF APoint);
    // True when any component changed; the page is then marked modified.
    static bool ApplyResToComs(TResDataBase *AResData, const QList<TBrimComponent *> &AComs,
                               const QString &APropName, TPropertyCmd *ACmd);
    static bool ApplyRes(TBrimComponent *ACom, TResDataBase *AResData, const QString &APropName, TPropertyCmd *ACmd);
    // A resource picture decoded with an allocation limit, scaled down in
    // proportion (at least one pixel a side) when a side exceeds ALimit.
    static QImage LoadResBitmap(const QString &AFileName, int ALimit);
    // The font-style JSON of a text component; empty when it has none.
    static QString GetFontStyleJSON(TBrimComponent *ACom);
    // A PNG of the component in the temp folder (empty on failure).
    static QString ComImageFile(TBrimComponent *ACom);
    // The component's copy sheet packed with its pictures (empty on failure).
    static QString PackComSource(TBrimComponent *ACom);
    static void UploadComImage(const QString &AToken, TBrimComponent *ACom, TOnlineRequest ACallBack,
                               TRequestError AFail);
    static void UploadComSource(const QString &AToken, TBrimComponent *ACom, TOnlineRequest ACallBack,
                                TRequestError AFail);

    // Hands a mouse press on to the nearest ancestor that takes mouse
    // events, in that ancestor's coordinates; false when there is none.
    static bool PassMouseDownToParent(QWidget *AControl, QMouseEvent *AEvent);

    static void CompareLibData(TLibData *AOldLib, TLibData *ANewLib, QStringList &AIDs);
    static void ClearNeedUpdate(TLibData *ALib);
};
