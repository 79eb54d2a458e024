/*
 * Keeps the program's settings as one object made of groups and moves them to and from JSON. Each
 * group names its members once, in Visit; a writer and a reader implement the same visitor, so
 * that one list serves both directions. Loading starts from an object full of defaults and
 * replaces just what the file holds in readable form. GetAppOption creates the shared object on
 * first use: it migrates if needed, then loads the file, and falls back to defaults. Apart from
 * the save after a migration, changes reach the disk when Save or SaveToFile is called.
 */
#include "options/UBrimLakeOptions.h"

#include "options/UOptionsJson.h"
#include "options/UOptionsMigration.h"
#include "platform/PlatformPaths.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikOptionBase.h"
#include "talvik/TalvikSecurityOption.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

using json = nlohmann::ordered_json;

// ------------------------------------------------------------------ secrets

QString EncryptOptionSecret(const QString &plain)
{
    // An empty secret is stored as empty text without the prefix. DecryptOptionSecret hands such
    // text straight back, so an unset secret causes no warning on loading.
    if (plain.isEmpty())
        return QString();
    const QString hex = TSecurityOptionBase::EncryptText(plain);
    if (hex.isEmpty()) {
        // Never fall back to the clear text.
        TLogger::GetInstance()->Error(QStringLiteral("Cannot encrypt an option secret; it is not stored."));
        return QString();
    }
    return QLatin1String(kOptionSecretPrefix) + hex;
}

QString DecryptOptionSecret(const QString &stored)
{
    // The prefix marks encrypted text. Anything without it is taken as it stands, be it empty or
    // written in clear; a clear value is encrypted when the options are next saved.
    if (!stored.startsWith(QLatin1String(kOptionSecretPrefix)))
        return stored;
    // The prefix is Latin-1, one character for each byte, so its byte length is also the number of
    // characters to cut off.
    const QString plain = TSecurityOptionBase::DecryptText(stored.mid(int(qstrlen(kOptionSecretPrefix))));
    // Empty text is never encrypted, so an empty result here counts as a failure. The caller then
    // gets an empty secret and not the encrypted text.
    if (plain.isEmpty())
        TLogger::GetInstance()->Warn(QStringLiteral("An option secret could not be decrypted."));
    return plain;
}

// ------------------------------------------------------------------ visitors

namespace {

// Writes the visited members into a JSON object in the order of the Visit calls, which the ordered
// JSON type keeps. Members arrive by non-const reference because the reader shares the interface;
// no method here may change them, since AsJSONObject casts away const on that promise.
class TOptionWriter : public TOptionVisitor
{
public:
    explicit TOptionWriter(json &target) : J(target) {}

    // Booleans are stored as text and not as JSON true or false. The reader takes them back
    // through OptionJsonToBool, so the two conversions have to agree.
    void Bool(const char *name, bool &value) override { J[name] = BoolToStr(value).toStdString(); }
    void Int(const char *name, int &value) override { J[name] = value; }
    // A colour becomes a plain decimal number: 0xFF555555 is written as 4283782485.
    void Color(const char *name, quint32 &value) override { J[name] = value; }
    void Single(const char *name, float &value) override
    {
        // Whole numbers without a fraction: 1, not 1.0.
        const double d = OptionFloatToJson(value);
        // 2.0 is written as 2 and 2.5 stays 2.5. The limit of 1e15 keeps the cast inside the range
        // of qint64; without it a huge value or an infinity would pass the first test and the cast
        // would be undefined.
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            J[name] = qint64(d);
        else
            J[name] = d;
    }
    void Str(const char *name, QString &value) override { J[name] = value.toStdString(); }
    // Only the text in the JSON is encrypted; the member itself stays readable in memory. If the
    // encryption fails, empty text is written, so the secret is gone after the next load although
    // the running program still has it.
    void Secret(const char *name, QString &value) override { J[name] = EncryptOptionSecret(value).toStdString(); }
    void Size(const char *name, QSize &value) override
    {
        J[name] = OptionPairText(value.width(), value.height()).toStdString();
    }
    void Point(const char *name, QPoint &value) override
    {
        J[name] = OptionPairText(value.x(), value.y()).toStdString();
    }
    void PointF(const char *name, QPointF &value) override
    {
        J[name] = OptionPairTextF(value.x(), value.y()).toStdString();
    }
    void EnumValue(const char *name, int &value, const QStringList &names) override
    {
        // An index outside the list is written as the first name, which matches the reader, where
        // an unknown name gives index 0.
        J[name] = names.value(value, names.value(0)).toStdString();
    }
    void Map(const char *name, TMapEntity &value) override
    {
        // An empty list is still written, as an empty array. The reader then empties its own list,
        // whereas a missing member would leave the default entries in place.
        json arr = json::array();
        for (const TMapBean &b : value.Items)
            arr.push_back(json{{"Key", b.Key.toStdString()}, {"Value", b.Value.toStdString()}});
        J[name] = std::move(arr);
    }
    void MapBool(const char *name, TMapBoolean &value) override
    {
        // DefaultValue is not part of the output, only the entries are. After a load, keys without
        // an entry therefore follow the default set in the code.
        json arr = json::array();
        for (const TMapBooleanBean &b : value.Items)
            arr.push_back(json{{"Key", b.Key.toStdString()}, {"Value", BoolToStr(b.Value).toStdString()}});
        J[name] = std::move(arr);
    }
    void PageList(const char *name, QList<TProjectLastOpenPageBean> &value) override
    {
        json arr = json::array();
        for (const TProjectLastOpenPageBean &b : value)
            arr.push_back(json{{"ProjectID", b.ProjectID.toStdString()}, {"PageID", b.PageID.toStdString()}});
        J[name] = std::move(arr);
    }
    void Group(const char *name, TAppBase &group) override
    {
        // Each group gets an object of its own, so equal member names in two groups do not
        // collide: BackgroundColor exists in both the flow chart and the mind map group.
        json sub = json::object();
        TOptionWriter w(sub);
        group.Visit(w);
        J[name] = std::move(sub);
    }

private:
    // Held by reference, so the target object has to outlive the writer.
    json &J;
};

// Sets the members present in the JSON; absent or unreadable members keep
// their values (the defaults).
class TOptionReader : public TOptionVisitor
{
public:
    explicit TOptionReader(const json &source) : J(source) {}

    void Bool(const char *name, bool &value) override
    {
        if (const json *v = FindMemberCI(J, name))
            OptionJsonToBool(*v, value);
    }
    void Int(const char *name, int &value) override
    {
        if (const json *v = FindMemberCI(J, name))
            OptionJsonToInt(*v, value);
    }
    void Color(const char *name, quint32 &value) override
    {
        // The parser yields unsigned numbers for values from zero up and signed ones for negative
        // values. Both are accepted, and the cast keeps the low 32 bits, so -1 reads as
        // 0xFFFFFFFF. Text and fractions leave the colour unchanged.
        if (const json *v = FindMemberCI(J, name)) {
            if (v->is_number_unsigned())
                value = quint32(v->get<quint64>());
            else if (v->is_number_integer())
                value = quint32(v->get<qint64>());
        }
    }
    void Single(const char *name, float &value) override
    {
        // Integers count as numbers here too. That matters because the writer stores a scale of
        // 1.0 as 1.
        if (const json *v = FindMemberCI(J, name); v && v->is_number())
            value = v->get<float>();
    }
    void Str(const char *name, QString &value) override
    {
        if (const json *v = FindMemberCI(J, name); v && v->is_string())
            value = QString::fromStdString(v->get<std::string>());
    }
    void Secret(const char *name, QString &value) override
    {
        if (const json *v = FindMemberCI(J, name); v && v->is_string())
            value = DecryptOptionSecret(QString::fromStdString(v->get<std::string>()));
    }
    void Size(const char *name, QSize &value) override
    {
        // The pair is parsed into locals and assigned only when the parse succeeds, so unreadable
        // text leaves the default size whole and not half replaced. The casts drop fractions:
        // 100.7 becomes 100.
        double a = 0, b = 0;
        if (const json *v = FindMemberCI(J, name); v && v->is_string() && ParseOptionPair(*v, a, b))
            value = QSize(int(a), int(b));
    }
    void Point(const char *name, QPoint &value) override
    {
        double a = 0, b = 0;
        if (const json *v = FindMemberCI(J, name); v && v->is_string() && ParseOptionPair(*v, a, b))
            value = QPoint(int(a), int(b));
    }
    void PointF(const char *name, QPointF &value) override
    {
        double a = 0, b = 0;
        if (const json *v = FindMemberCI(J, name); v && v->is_string() && ParseOptionPair(*v, a, b))
            value = QPointF(a, b);
    }
    void EnumValue(const char *name, int &value, const QStringList &names) override
    {
        // Two failures end differently: a member that is missing or is not text keeps its default,
        // while text that matches no name gives 0, which need not be the default. Names are
        // compared with regard to case.
        if (const json *v = FindMemberCI(J, name); v && v->is_string()) {
            // Unknown names read as the first value.
            const int index = names.indexOf(QString::fromStdString(v->get<std::string>()));
            value = index < 0 ? 0 : index;
        }
    }
    void Map(const char *name, TMapEntity &value) override
    {
        // An array replaces the whole list and is not merged with the default entries. When the
        // member is missing or is no array, the function returns before the clear, so the defaults
        // survive.
        const json *v = FindMemberCI(J, name);
        if (!v || !v->is_array())
            return;
        value.Items.clear();
        for (const json &item : *v) {
            if (!item.is_object())
                continue;
            TMapBean b;
            ReadText(item, "Key", b.Key);
            ReadText(item, "Value", b.Value);
            value.Items.append(b);
        }
    }
    void MapBool(const char *name, TMapBoolean &value) override
    {
        const json *v = FindMemberCI(J, name);
        if (!v || !v->is_array())
            return;
        value.Items.clear();
        for (const json &item : *v) {
            if (!item.is_object())
                continue;
            TMapBooleanBean b;
            ReadText(item, "Key", b.Key);
            // Without a readable Value the entry keeps the initial value of its bean. Entries are
            // appended as they come: equal keys are not joined, and a value equal to DefaultValue
            // is kept, although Push would not store it.
            if (const json *bv = FindMemberCI(item, "Value"))
                OptionJsonToBool(*bv, b.Value);
            value.Items.append(b);
        }
    }
    void PageList(const char *name, QList<TProjectLastOpenPageBean> &value) override
    {
        const json *v = FindMemberCI(J, name);
        if (!v || !v->is_array())
            return;
        // As with the maps, the stored list takes the place of the current one, and entries that
        // are not objects are skipped.
        value.clear();
        for (const json &item : *v) {
            if (!item.is_object())
                continue;
            TProjectLastOpenPageBean b;
            ReadText(item, "ProjectID", b.ProjectID);
            ReadText(item, "PageID", b.PageID);
            value.append(b);
        }
    }
    void Group(const char *name, TAppBase &group) override
    {
        // A group that is missing or is not an object is not visited at all, so each of its
        // members keeps its default. Groups can thus be added without making files that lack them
        // unreadable.
        if (const json *v = FindMemberCI(J, name); v && v->is_object()) {
            TOptionReader r(*v);
            group.Visit(r);
        }
    }

private:
    // Leaves the text unchanged when the member is missing or is not a string, so a damaged entry
    // still gives a usable bean.
    static void ReadText(const json &obj, const char *name, QString &out)
    {
        if (const json *v = FindMemberCI(obj, name); v && v->is_string())
            out = QString::fromStdString(v->get<std::string>());
    }

    // Nested readers point into the same document, which therefore has to stay alive and unchanged
    // until the outermost Visit returns.
    const json &J;
};

} // namespace

nlohmann::ordered_json TAppBase::AsJSONObject() const
{
    // Starting from an object and not from a null value makes a group without members come out as
    // {} and not as null.
    json out = json::object();
    TOptionWriter w(out);
    // The writer only reads the members.
    const_cast<TAppBase *>(this)->Visit(w);
    return out;
}

QString TAppBase::AsJSON(bool ident) const
{
    // An indent of 2 gives one member per line and -1 puts everything on a single line. The last
    // argument writes characters outside ASCII as escapes.
    return QString::fromStdString(AsJSONObject().dump(ident ? 2 : -1, ' ', true));
}

// ------------------------------------------------------------------ key/value lists

QString TMapEntity::Get(const QString &key) const
{
    // Keys are compared with regard to case and the first match wins. A missing key gives empty
    // text, which callers cannot tell from a stored empty value.
    for (const TMapBean &b : Items)
        if (b.Key == key)
            return b.Value;
    return QString();
}

void TMapEntity::Push(const QString &key, const QString &value)
{
    // The loop does not stop at the first match: a list read from a file may hold a key twice, and
    // both entries must get the new value. A key that is not there yet is added at the end.
    bool found = false;
    for (TMapBean &b : Items)
        if (b.Key == key) {
            b.Value = value;
            found = true;
        }
    if (!found)
        Items.append(TMapBean{key, value});
}

bool TMapBoolean::Get(const QString &key) const
{
    for (const TMapBooleanBean &b : Items)
        if (b.Key == key)
            return b.Value;
    // Keys without an entry have the default value, which is why Push need not store it.
    return DefaultValue;
}

void TMapBoolean::Push(const QString &key, bool value)
{
    // Only values that differ from the default take up an entry. With a default of true, pushing
    // false adds the key, and pushing true later removes it again; pushing true for an unknown key
    // changes nothing.
    if (value == DefaultValue) {
        for (qsizetype i = 0; i < Items.size(); ++i)
            if (Items[i].Key == key) {
                Items.removeAt(i);
                break;
            }
        return;
    }
    bool found = false;
    for (TMapBooleanBean &b : Items)
        if (b.Key == key) {
            b.Value = value;
            found = true;
        }
    if (!found)
        Items.append(TMapBooleanBean{key, value});
}

// ------------------------------------------------------------------ groups

void TProxyData::Visit(TOptionVisitor &v)
{
    // The names given in a Visit are the keys of the options file. Changing one, even to mend its
    // spelling, means that stored values are no longer found and the default is used in their
    // place.
    v.Enum("ProxyType", ProxyType);
    v.Int("ProxyPort", ProxyPort);
    v.Str("ProxyIpAdress", ProxyIpAdress);
    v.Str("ProxyUsername", ProxyUsername);
    v.Secret("ProxyPassword", ProxyPassword);
}

// Assigning a fresh object resets each member to the initial value given in the class, whether
// Visit lists it or not. A new member is thus covered without a change here. Other groups below
// use the same pattern.
void TUpdateData::RestoreDefaultOption(TOptions)
{
    *this = TUpdateData();
}

void TUpdateData::Visit(TOptionVisitor &v)
{
    v.Bool("IsCheckUpdate", IsCheckUpdate);
    v.Str("NoneAlertVersion", NoneAlertVersion);
    v.Str("MajorAlreadyDownloadVersion", MajorAlreadyDownloadVersion);
    v.Str("MajorAlreadyDownloadPath", MajorAlreadyDownloadPath);
}

void TMobileData::RestoreDefaultOption(TOptions)
{
    *this = TMobileData();
}

void TMobileData::Visit(TOptionVisitor &v)
{
    v.Str("PreviewID", PreviewID);
    v.PointF("DragBlockPoint", DragBlockPoint);
    v.Int("ProjectTabIndex", ProjectTabIndex);
    v.Bool("IsShowPreviewCodeHelp", IsShowPreviewCodeHelp);
}

void TExportData::RestoreDefaultOption(TOptions)
{
    // The custom picture size and its switch survive a reset. They are copied first because the
    // assignment below overwrites the whole object.
    const bool isCustomSize = PicIsCustomSize;
    const int customSize = PicCustomSize;
    *this = TExportData();
    PicIsCustomSize = isCustomSize;
    PicCustomSize = customSize;
}

void TExportData::Visit(TOptionVisitor &v)
{
    v.Bool("IsAppScopeAll", IsAppScopeAll);
    v.Bool("IsAppScopeSelectedPromptAgain", IsAppScopeSelectedPromptAgain);
    v.Bool("IsAppAfterOpenFolder", IsAppAfterOpenFolder);
    v.Str("AppTargetDir", AppTargetDir);
    v.Bool("IsAppExportMacApp", IsAppExportMacApp);
    v.Bool("IsAppExportWinApp", IsAppExportWinApp);
    v.Bool("IsAppExportLinuxApp", IsAppExportLinuxApp);
    v.Bool("IsAppShowControllerPanel", IsAppShowControllerPanel);
    v.Bool("IsAppShowPreviewTools", IsAppShowPreviewTools);
    v.Str("PicTargetDir", PicTargetDir);
    v.Int("PicZoomScale", PicZoomScale);
    v.Bool("PicIsCustomSize", PicIsCustomSize);
    v.Int("PicCustomSize", PicCustomSize);
    v.Bool("IsPicTransparent", IsPicTransparent);
    v.Bool("IsPicAfterOpenFolder", IsPicAfterOpenFolder);
    v.Bool("IsPicDisplayEquipment", IsPicDisplayEquipment);
    v.Bool("IsPicAddPageNumber", IsPicAddPageNumber);
    v.Bool("IsAutoSortPageNumber", IsAutoSortPageNumber);
    v.Bool("IsPicAllProject", IsPicAllProject);
    v.Bool("IsPicAddBorder", IsPicAddBorder);
    v.Bool("IsPicIncludeChildPage", IsPicIncludeChildPage);
    v.Bool("IsPicOverrideSavePicture", IsPicOverrideSavePicture);
    v.Bool("IsPicEffectiveArea", IsPicEffectiveArea);
    v.Int("PicMarginLeft", PicMarginLeft);
    v.Int("PicMarginRight", PicMarginRight);
    v.Int("PicMarginTop", PicMarginTop);
    v.Int("PicMarginBottom", PicMarginBottom);
    v.Bool("IsPicIncludeOutComs", IsPicIncludeOutComs);
    v.Bool("IsPicIncludeCommentComs", IsPicIncludeCommentComs);
    v.Str("PicPictureExtension", PicPictureExtension);
    v.Int("PicPictureQuality", PicPictureQuality);
    v.Bool("IsHtmlCompressZip", IsHtmlCompressZip);
    v.Color("HtmlBackgroundColor", HtmlBackgroundColor);
    v.Bool("IsHtmlAfterOpenFolder", IsHtmlAfterOpenFolder);
    v.Bool("IsHtmlShowControllerPanel", IsHtmlShowControllerPanel);
    v.Bool("IsHtmlShowPreviewTools", IsHtmlShowPreviewTools);
    v.Bool("IsHtmlShowIOSGuide", IsHtmlShowIOSGuide);
    v.Bool("IsHtmlShowQRCode", IsHtmlShowQRCode);
    v.Str("HtmlTargetDir", HtmlTargetDir);
    v.Str("HtmlShellOS", HtmlShellOS);
    v.Str("HtmlBrowserIcon", HtmlBrowserIcon);
    v.Bool("IsHtmlShowInvitationInfo", IsHtmlShowInvitationInfo);
    v.Bool("IsHtmlShowAllPageNode", IsHtmlShowAllPageNode);
    v.Bool("IsHtmlScopeAll", IsHtmlScopeAll);
    v.Bool("IsTreeAfterOpenFolder", IsTreeAfterOpenFolder);
    v.Bool("IsTreeAfterOpenFile", IsTreeAfterOpenFile);
    v.Bool("IsShowHideNode", IsShowHideNode);
    v.Bool("IsShowNodeParentHidden", IsShowNodeParentHidden);
    // Enumerations are stored by name and not by number, so the names are part of the file format
    // just as the keys are.
    v.Enum("TreeExportScope", TreeExportScope);
    v.Color("TreeBackgroundColor", TreeBackgroundColor);
    v.Bool("IsTreeShowBackgrondColor", IsTreeShowBackgrondColor);
    v.Int("TreeBackgroundTheme", TreeBackgroundTheme);
    v.Bool("IsTreeGradient", IsTreeGradient);
}

void TProjectData::RestoreDefaultOption(TOptions options)
{
    // What has to survive a reset is copied into a fresh object, which then replaces this one: the
    // pages last open, the chosen platform and the default sizes. During construction the copied
    // members still hold their initial values, so the same code serves both cases.
    TProjectData fresh;
    fresh.LastOpenPages = LastOpenPages;
    fresh.LastChoosedPlatform = LastChoosedPlatform;
    fresh.MobileDefaultSize = MobileDefaultSize;
    fresh.PadDefaultSize = PadDefaultSize;
    fresh.WebDefaultSize = WebDefaultSize;
    fresh.CustomDefaultSize = CustomDefaultSize;
    // Only a reset of existing options keeps this flag. With opInitialize it takes the initial
    // value from the class.
    if (options != opInitialize)
        fresh.IsFirstCreateProject = IsFirstCreateProject;
    *this = fresh;
}

void TProjectData::Visit(TOptionVisitor &v)
{
    v.Bool("IsAutoBackup", IsAutoBackup);
    v.Int("AutoBackupInternal", AutoBackupInternal);
    v.Bool("IsCleanBackupMoreThanSettingSize", IsCleanBackupMoreThanSettingSize);
    v.Int("CleanBackupDirSize", CleanBackupDirSize);
    v.Bool("IsShowPageThumb", IsShowPageThumb);
    v.Str("LastMoveToPageID", LastMoveToPageID);
    v.Bool("IsFirstCreateProject", IsFirstCreateProject);
    v.Bool("IsShowPageQuickSearch", IsShowPageQuickSearch);
    v.Int("PageTrashHeight", PageTrashHeight);
    v.PageList("LastOpenPages", LastOpenPages);
    v.Bool("IsUpgradeMajorVersionDataNotify", IsUpgradeMajorVersionDataNotify);
    v.Enum("LastChoosedPlatform", LastChoosedPlatform);
    v.Size("MobileDefaultSize", MobileDefaultSize);
    v.Size("PadDefaultSize", PadDefaultSize);
    v.Size("WebDefaultSize", WebDefaultSize);
    v.Size("CustomDefaultSize", CustomDefaultSize);
    v.Int("DefaultMobileSizeIndex", DefaultMobileSizeIndex);
    v.Int("DefaultPadSizeIndex", DefaultPadSizeIndex);
}

void TAssetsData::Visit(TOptionVisitor &v)
{
    v.Str("LastCustomComLibName", LastCustomComLibName);
    v.Str("LastTemplateLibName", LastTemplateLibName);
    v.Str("LastImageLibName", LastImageLibName);
    v.Enum("CustomComLibSortType", CustomComLibSortType);
    v.Enum("TemplateLibSortType", TemplateLibSortType);
    v.Enum("ImageLibSortType", ImageLibSortType);
}

void TWorkerData::RestoreDefaultOption(TOptions)
{
    // A reset keeps the last link animation, the interactive choices and the expand states of the
    // property panel; everything else in the group goes back to its initial value. A member that
    // should survive as well needs its own copy line here.
    TWorkerData fresh;
    fresh.LastLinkAnimateType = LastLinkAnimateType;
    fresh.InteractiveEventType = InteractiveEventType;
    fresh.InteractiveCmdName = InteractiveCmdName;
    fresh.PropPanelCategoryExpandState = PropPanelCategoryExpandState;
    *this = fresh;
}

void TWorkerData::Visit(TOptionVisitor &v)
{
    v.Int("ImportImageMethod", ImportImageMethod);
    v.Bool("IsImportImageComIsOriginSize", IsImportImageComIsOriginSize);
    v.Bool("IsImportImageComIsCompress", IsImportImageComIsCompress);
    v.Enum("LastLinkAnimateType", LastLinkAnimateType);
    v.Bool("IsDisplayBadLinkFrm", IsDisplayBadLinkFrm);
    v.Bool("IsDisplayDragLinkGuide", IsDisplayDragLinkGuide);
    v.Bool("IsSnapAlign", IsSnapAlign);
    v.Bool("IsSnapToGrid", IsSnapToGrid);
    v.Bool("IsShowGrid", IsShowGrid);
    v.Int("GridSize", GridSize);
    v.Color("GridLineColor", GridLineColor);
    v.Color("SnapLineColor", SnapLineColor);
    v.Bool("IsPageWorkShellFrameDefault", IsPageWorkShellFrameDefault);
    v.Color("PageWorkerShellFrameFillColor", PageWorkerShellFrameFillColor);
    v.Color("PageWorkerShellFrameStrokeColor", PageWorkerShellFrameStrokeColor);
    v.Enum("PageworkerShellMode", PageworkerShellMode);
    v.Enum("PageworkerShellDrawMode", PageworkerShellDrawMode);
    v.Color("OldPageWorkerBackground", OldPageWorkerBackground);
    v.Color("GuideLineColor", GuideLineColor);
    v.Enum("RulerMode", RulerMode);
    v.Bool("IsShowRuler", IsShowRuler);
    v.Bool("IsShowGuideLines", IsShowGuideLines);
    v.Bool("IsLastShowGuideLines", IsLastShowGuideLines);
    // IsShowShellFrame is never stored.
    v.Enum("GroupFreezeBgTransparency", GroupFreezeBgTransparency);
    v.Bool("IsPasteComAtSamePlace", IsPasteComAtSamePlace);
    v.Bool("IsSelectComIntersect", IsSelectComIntersect);
    v.Bool("IsPromptTransToPopupPanel", IsPromptTransToPopupPanel);
    v.Bool("IsShowComLinkFlag", IsShowComLinkFlag);
    v.Bool("IsShowComInteractiveTargetFlag", IsShowComInteractiveTargetFlag);
    v.Bool("IsProportionLocked", IsProportionLocked);
    v.Enum("MultiComAdjustBoundMode", MultiComAdjustBoundMode);
    v.Bool("IsPromptWhenRepeaterEdited", IsPromptWhenRepeaterEdited);
    // The lists are written as arrays of Key and Value objects, so their entries come back in the
    // order in which they were added.
    v.Map("InteractiveEventType", InteractiveEventType);
    v.Map("InteractiveCmdName", InteractiveCmdName);
    v.MapBool("PropPanelCategoryExpandState", PropPanelCategoryExpandState);
}

void TPreviewData::RestoreDefaultOption(TOptions)
{
    // The setting for the display of link areas and the place of the quick toolbar outlive a
    // reset; the other members take their initial values.
    TPreviewData fresh;
    fresh.IsCorrectDisplayLinkArea = IsCorrectDisplayLinkArea;
    fresh.ControllerQuickToolBarPos = ControllerQuickToolBarPos;
    *this = fresh;
}

void TPreviewData::Visit(TOptionVisitor &v)
{
    v.Bool("IsCorrectDisplayLinkArea", IsCorrectDisplayLinkArea);
    v.Bool("IsPreviewDisplayLinkArea", IsPreviewDisplayLinkArea);
    v.Bool("IsPreviewLinkAreaWhenHover", IsPreviewLinkAreaWhenHover);
    v.Bool("IsPreviewDisplayCommentComs", IsPreviewDisplayCommentComs);
    v.Bool("IsPreviewDisplayRemark", IsPreviewDisplayRemark);
    v.Bool("IsPreviewDisplayPageRemark", IsPreviewDisplayPageRemark);
    v.Bool("IsPreviewSwitchPanel", IsPreviewSwitchPanel);
    v.Enum("PreviewShellOS", PreviewShellOS);
    v.Enum("PreviewShellDrawMode", PreviewShellDrawMode);
    v.Color("PreviewBackgroundColor", PreviewBackgroundColor);
    v.Single("PreviewScale", PreviewScale);
    v.Point("ControllerQuickToolBarPos", ControllerQuickToolBarPos);
    v.Bool("IsControllerQuickToolbarExpanded", IsControllerQuickToolbarExpanded);
    v.Bool("IsShowControllerQuickToolbar", IsShowControllerQuickToolbar);
    v.Bool("IsShowControllerPanel", IsShowControllerPanel);
    v.Bool("IsShowRemarkFlag", IsShowRemarkFlag);
    v.Bool("IsHintLinksWhenClick", IsHintLinksWhenClick);
    v.Bool("IsScrollComments", IsScrollComments);
    v.Bool("IsFullScreen", IsFullScreen);
    v.Bool("IsPromptyFullScreen", IsPromptyFullScreen);
}

void TPrintData::RestoreDefaultOption(TOptions)
{
    *this = TPrintData();
}

void TPrintData::Visit(TOptionVisitor &v)
{
    v.Int("ZoomScale", ZoomScale);
    v.Bool("IsCenterLocation", IsCenterLocation);
    v.Int("ImgScale", ImgScale);
    v.Single("MarginLeft", MarginLeft);
    v.Single("MarginTop", MarginTop);
    v.Single("MarginRight", MarginRight);
    v.Single("MarginBottom", MarginBottom);
    v.Int("Copies", Copies);
}

void TPropertiesPanelData::RestoreDefaultOption(TOptions)
{
    *this = TPropertiesPanelData();
}

void TPropertiesPanelData::Visit(TOptionVisitor &v)
{
    v.Bool("IsExpandLinkPanel", IsExpandLinkPanel);
    v.Bool("IsExpandInteractivePanel", IsExpandInteractivePanel);
    v.Bool("IsShowComProperties", IsShowComProperties);
    v.Enum("ComPropertiesShow", ComPropertiesShow);
}

void TCloudData::RestoreDefaultOption(TOptions)
{
    *this = TCloudData();
}

void TCloudData::Visit(TOptionVisitor &v)
{
    v.Map("NoShowTips", NoShowTips);
    v.Bool("ShowContributorsTips", ShowContributorsTips);
}

void TMainLayoutData::Visit(TOptionVisitor &v)
{
    v.Int("ProjectSpliterPosition", ProjectSpliterPosition);
    v.Enum("LibsPanelExpandState", LibsPanelExpandState);
    v.Single("OutlinePanelHeightRadio", OutlinePanelHeightRadio);
    v.Enum("OutlinePanelExpandState", OutlinePanelExpandState);
    v.Bool("OutlinePanelUseDefaultHeight", OutlinePanelUseDefaultHeight);
}

void TFlowChartData::RestoreDefaultOption(TOptions)
{
    *this = TFlowChartData();
}

void TFlowChartData::Visit(TOptionVisitor &v)
{
    v.Single("PageScale", PageScale);
    v.Bool("IsUseDefaultPageScale", IsUseDefaultPageScale);
    v.Bool("IsShowDeviceShell", IsShowDeviceShell);
    v.Enum("PageShowMode", PageShowMode);
    v.Int("RowPageCount", RowPageCount);
    v.Color("BackgroundColor", BackgroundColor);
    v.Enum("ShowLinkLineMode", ShowLinkLineMode);
    v.Color("LinkLineColor", LinkLineColor);
    v.Color("PageSelectedLinkLineColor", PageSelectedLinkLineColor);
    v.Color("PageSelectedBorderColor", PageSelectedBorderColor);
    v.Bool("SelectedPageFreezeLinkLine", SelectedPageFreezeLinkLine);
    v.Color("ShellBackgroundColor", ShellBackgroundColor);
    v.Color("ShellBorderColor", ShellBorderColor);
    v.Color("ShellScreenBorderColor", ShellScreenBorderColor);
    v.Bool("ShellScreenBorderVisible", ShellScreenBorderVisible);
    v.Enum("ShellStyle", ShellStyle);
    v.Bool("ShellIsShowVolumnButtons", ShellIsShowVolumnButtons);
    v.Bool("ExportImageBackgroundTransparent", ExportImageBackgroundTransparent);
    v.Bool("ExportImageContainLinkLine", ExportImageContainLinkLine);
    v.Bool("IsShowPageRamarkPanel", IsShowPageRamarkPanel);
    v.Color("PageTitleColor", PageTitleColor);
    v.Color("PageIndexTitleColor", PageIndexTitleColor);
    v.Bool("IsShowHideNode", IsShowHideNode);
    v.Bool("IsShowNodeParentHidden", IsShowNodeParentHidden);
}

void TPagePropertyData::RestoreDefaultOption(TOptions)
{
    *this = TPagePropertyData();
}

void TPagePropertyData::Visit(TOptionVisitor &v)
{
    v.Enum("ApplyTo", ApplyTo);
    v.Bool("ApplyPageSize", ApplyPageSize);
    v.Bool("ApplyPageColor", ApplyPageColor);
    v.Bool("ApplyFontSize", ApplyFontSize);
    v.Bool("ApplyFontFamily", ApplyFontFamily);
}

void TAutoFitData::RestoreDefaultOption(TOptions)
{
    // Unlike the groups that assign a fresh object, this one resets a single flag. The text
    // lengths, the fit type and the last position keep their current values.
    IsCustomPositon = false;
}

void TAutoFitData::Visit(TOptionVisitor &v)
{
    v.Int("MaxTextLength", MaxTextLength);
    v.Int("MinTextLength", MinTextLength);
    v.Enum("FitType", FitType);
    v.PointF("LastPosition", LastPosition);
    v.Bool("IsCustomPositon", IsCustomPositon);
}

void TMindMapData::Visit(TOptionVisitor &v)
{
    v.Color("BackgroundColor", BackgroundColor);
    v.Str("Theme", Theme);
    v.Bool("IsNodeGradient", IsNodeGradient);
}

void TTemplateData::Visit(TOptionVisitor &v)
{
    v.Int("PageCategoryID", PageCategoryID);
}

void TComStyleLibraryData::RestoreDefaultOption(TOptions)
{
    *this = TComStyleLibraryData();
}

void TComStyleLibraryData::Visit(TOptionVisitor &v)
{
    v.Bool("IsPromptRemoveComStyle", IsPromptRemoveComStyle);
    v.Bool("IsPromptRemoveComStyleLibrary", IsPromptRemoveComStyleLibrary);
    v.Map("LastUsedLibrary", LastUsedLibrary);
}

void TDesignData::RestoreDefaultOption(TOptions)
{
    *this = TDesignData();
}

void TDesignData::Visit(TOptionVisitor &v)
{
    v.Bool("IsPropmtAddResWhenNoSelCom", IsPropmtAddResWhenNoSelCom);
    v.Bool("IsPromptDesignSystemGoHome", IsPromptDesignSystemGoHome);
    v.PointF("LastPosition", LastPosition);
    // Being a Secret, the token passes through EncryptOptionSecret on each write. Declaring it
    // with Str would put it into the file in clear.
    v.Secret("LastToken", LastToken);
}

void TPeltisData::Visit(TOptionVisitor &v)
{
    v.Str("LastSelectedTeamID", LastSelectedTeamID);
    v.Map("LastSelectProjectID", LastSelectProjectID);
}

void TServiceData::Visit(TOptionVisitor &v)
{
    // A save writes each member listed here, defaults included. An address changed in the code
    // therefore does not reach a user whose file already holds the former one, as the stored value
    // wins on loading.
    v.Str("ApiHostMainland", ApiHostMainland);
    v.Str("ApiHostInternational", ApiHostInternational);
    v.Str("ApiHostJapan", ApiHostJapan);
    v.Str("WebSiteMainland", WebSiteMainland);
    v.Str("WebSiteInternational", WebSiteInternational);
    v.Str("DocSiteMainland", DocSiteMainland);
    v.Str("DocSiteInternational", DocSiteInternational);
    v.Str("SupportMailMainland", SupportMailMainland);
    v.Str("SupportMailInternational", SupportMailInternational);
    v.Str("DemoHostMainland", DemoHostMainland);
    v.Str("DemoHostInternational", DemoHostInternational);
    v.Str("HandoffHostMainland", HandoffHostMainland);
    v.Str("HandoffHostInternational", HandoffHostInternational);
    v.Str("HandoffApiMainland", HandoffApiMainland);
    v.Str("HandoffApiInternational", HandoffApiInternational);
    v.Secret("SignSecret", SignSecret);
    v.Str("ImageSearchApiHost", ImageSearchApiHost);
    v.Str("ImageSearchPhotoHost", ImageSearchPhotoHost);
    v.Secret("ImageSearchKey", ImageSearchKey);
    v.Str("DesignApiHost", DesignApiHost);
    v.Str("DesignWebHome", DesignWebHome);
    v.Str("DesignHelpPage", DesignHelpPage);
}

// ------------------------------------------------------------------ the options object

TAppOption::TAppOption()
{
    // opInitialize is needed here: it also runs the last block of RestoreDefaultOption, which a
    // later reset skips. FromJSON depends on this full set of defaults, because the reader leaves
    // alone whatever the file lacks.
    RestoreDefaultOption(opInitialize);
}

void TAppOption::RestoreDefaultOption(TOptions options)
{
    // Set before a file is read, so options loaded from a file without a version still carry this
    // one, and the next save writes it. The save after a migration in GetAppOption relies on that.
    Version = QStringLiteral("1.0");
    // Assets, Template and Service are not in this list, so a reset leaves their values alone. A
    // new group has to be added here to take part in resets, and to Visit to be stored.
    for (TAppBase *g : std::initializer_list<TAppBase *>{&Proxy, &Update, &Mobile, &ExportData, &Project, &Worker,
                                                          &Preview, &Print, &Properties, &Cloud, &MainView,
                                                          &FlowChart, &PagePropertyData, &AutoFitData, &MindMap,
                                                          &ComStyleLibrary, &Design, &PeltisData})
        g->RestoreDefaultOption(options);

    // The members outside the groups are reset one by one, because the object is not replaced as a
    // whole. A new one needs a line here for its default and a line in Visit to be stored.
    OpenProjectFilename.clear();
    NetworkMode = 0;
    IsUseSingleLetterShortcut = false;
    IsPromptProjectExceptionSave = true;
    IsPromptShowLinkedSourcePage = true;
    IsPromptUseFormatPainter = true;
    IsCreatePageWithLinkByClone = false;
    CreatePageWithLinkTitle.clear();
    IsCreatePageAfterOpenPage = true;
    IsPromptySyncWithOpenProject = true;
    IsPromptSyncWithUpload = true;
    IsPromptSyncWithClose = true;
    IsPromptUpdateMaster = true;
    IsLeftPanelVisible = true;
    LeftPanelExpandWidth = 280;
    IsRightPanelVisible = true;
    RightPanelExpandWidth = 280;
    PropertyWindowEmbedHeight = 0;
    IsShowDownloadAppForm = true;
    IsShowCloudInfoForm = true;
    InteractionPanelHeight = 180;
    IsInteractionPanelExpanded = true;
    ClipImageBreakMode = 0;
    IsPromptLockPage = true;
    IsPromptUnLockPage = true;
    IsPromptUpdateToTeamFile = true;
    IsPromptUpdateToTeamFileSucceed = true;
    IsPromptTeamProjectCloseSync = true;
    IsShowLeftAD = true;
    IsPromptNotices = true;
    StartupProjectTypeIndex = 0;
    IsPromptTeamProjectAlert = true;
    IsOpenMeasureMent = true;

    // These values are set only while the object is being built. A later reset leaves them as they
    // are, so notices that were switched off stay off, and the library state and the crop size are
    // kept.
    if (options == opInitialize) {
        IsShowImportOldFavorites = true;
        IsShowFenlowAD = true;
        IsShowAD = true;
        IsShowHostingAD = true;
        IsShowTeamAD = true;
        IsShowTeam2AD = true;
        IsShowTeamTrialAD = true;
        IsShowSummer2017AD = true;
        IsShowVA2017AD = true;
        ComponentSkinType = BcWireframe;
        ComClassifyOpenedIndex = 0;
        IsUserLibMakeOldLibsCompatible = true;
        UserLibAddComLibGuid.clear();
        UserLibOpenedIndex = 0;
        CropSize = QSize(100, 100);
        IsShowTeamADInfo = true;
    }
}

void TAppOption::Visit(TOptionVisitor &v)
{
    v.Str("Version", Version);
    v.Str("OpenProjectFilename", OpenProjectFilename);
    v.Int("NetworkMode", NetworkMode);
    v.Bool("IsShowImportOldFavorites", IsShowImportOldFavorites);
    v.Bool("IsUseSingleLetterShortcut", IsUseSingleLetterShortcut);
    v.Bool("IsShowFenlowAD", IsShowFenlowAD);
    v.Bool("IsShowAD", IsShowAD);
    v.Bool("IsShowHostingAD", IsShowHostingAD);
    v.Bool("IsShowTeamAD", IsShowTeamAD);
    v.Bool("IsShowTeam2AD", IsShowTeam2AD);
    v.Bool("IsShowTeamTrialAD", IsShowTeamTrialAD);
    v.Bool("IsShowSummer2017AD", IsShowSummer2017AD);
    v.Bool("IsShowVA2017AD", IsShowVA2017AD);
    v.Bool("IsPromptProjectExceptionSave", IsPromptProjectExceptionSave);
    v.Bool("IsPromptShowLinkedSourcePage", IsPromptShowLinkedSourcePage);
    v.Bool("IsPromptUseFormatPainter", IsPromptUseFormatPainter);
    v.Bool("IsCreatePageWithLinkByClone", IsCreatePageWithLinkByClone);
    v.Str("CreatePageWithLinkTitle", CreatePageWithLinkTitle);
    v.Bool("IsCreatePageAfterOpenPage", IsCreatePageAfterOpenPage);
    // Written and read like the others, but LoadFromFile replaces the value afterwards, so the
    // stored one takes effect only through FromJSON.
    v.Enum("ComponentSkinType", ComponentSkinType);
    v.Int("ComClassifyOpenedIndex", ComClassifyOpenedIndex);
    v.Bool("IsUserLibMakeOldLibsCompatible", IsUserLibMakeOldLibsCompatible);
    v.Str("UserLibAddComLibGuid", UserLibAddComLibGuid);
    v.Int("UserLibOpenedIndex", UserLibOpenedIndex);
    v.Size("CropSize", CropSize);
    v.Bool("IsPromptySyncWithOpenProject", IsPromptySyncWithOpenProject);
    v.Bool("IsPromptSyncWithUpload", IsPromptSyncWithUpload);
    v.Bool("IsPromptSyncWithClose", IsPromptSyncWithClose);
    v.Bool("IsPromptUpdateMaster", IsPromptUpdateMaster);
    v.Bool("IsLeftPanelVisible", IsLeftPanelVisible);
    v.Int("LeftPanelExpandWidth", LeftPanelExpandWidth);
    v.Bool("IsRightPanelVisible", IsRightPanelVisible);
    v.Int("RightPanelExpandWidth", RightPanelExpandWidth);
    v.Int("PropertyWindowEmbedHeight", PropertyWindowEmbedHeight);
    v.Bool("IsShowDownloadAppForm", IsShowDownloadAppForm);
    v.Bool("IsShowCloudInfoForm", IsShowCloudInfoForm);
    v.Int("InteractionPanelHeight", InteractionPanelHeight);
    v.Bool("IsInteractionPanelExpanded", IsInteractionPanelExpanded);
    v.Int("ClipImageBreakMode", ClipImageBreakMode);
    v.Bool("IsPromptLockPage", IsPromptLockPage);
    v.Bool("IsPromptUnLockPage", IsPromptUnLockPage);
    v.Bool("IsPromptUpdateToTeamFile", IsPromptUpdateToTeamFile);
    v.Bool("IsPromptUpdateToTeamFileSucceed", IsPromptUpdateToTeamFileSucceed);
    v.Bool("IsPromptTeamProjectCloseSync", IsPromptTeamProjectCloseSync);
    v.Bool("IsShowTeamADInfo", IsShowTeamADInfo);
    v.Bool("IsShowLeftAD", IsShowLeftAD);
    v.Bool("IsPromptNotices", IsPromptNotices);
    v.Int("StartupProjectTypeIndex", StartupProjectTypeIndex);
    v.Bool("IsPromptTeamProjectAlert", IsPromptTeamProjectAlert);
    v.Bool("IsOpenMeasureMent", IsOpenMeasureMent);

    // The keys of the groups are independent of the member names: ExportData is stored as "export"
    // and MainView as "main". They are fixed by the files already written, so a renamed member has
    // to keep its key.
    v.Group("proxy", Proxy);
    v.Group("update", Update);
    v.Group("mobile", Mobile);
    v.Group("export", ExportData);
    v.Group("project", Project);
    v.Group("assets", Assets);
    v.Group("worker", Worker);
    v.Group("preview", Preview);
    v.Group("print", Print);
    v.Group("propertyPanel", Properties);
    v.Group("cloud", Cloud);
    v.Group("main", MainView);
    v.Group("flowChart", FlowChart);
    v.Group("pageProperty", PagePropertyData);
    v.Group("autoFit", AutoFitData);
    v.Group("mindmap", MindMap);
    v.Group("template", Template);
    v.Group("comStyleLibrary", ComStyleLibrary);
    v.Group("design", Design);
    v.Group("Peltis", PeltisData);
    v.Group("Service", Service);
}

QString TAppOption::OptionsFileName()
{
    return GetUserDataDir() + QStringLiteral("/options2.bko");
}

bool TAppOption::SaveToFile(const QString &fileName)
{
    // dump throws on text that is not valid UTF-8. That exception, like others raised here, is
    // turned into false, so callers have to check the result to notice a failed save.
    try {
        // Compact and pure ASCII: other characters are written as escapes.
        const QByteArray bytes = QByteArray::fromStdString(AsJSONObject().dump(-1, ' ', true));
        return WriteFileAtomic(fileName, bytes);
    } catch (...) {
        return false;
    }
}

bool TAppOption::Save()
{
    // The folder has to be there before the file can be written, and on a first run it may not be.
    brim::platform::MakePrivateDir(GetUserDataDir());
    return SaveToFile(OptionsFileName());
}

std::unique_ptr<TAppOption> TAppOption::FromJSON(const nlohmann::ordered_json &source)
{
    // The new object already holds all defaults, and the reader then overwrites what it finds.
    // JSON members that no Visit names are ignored and not kept, so they disappear from the file
    // with the next save.
    auto option = std::make_unique<TAppOption>();
    TOptionReader reader(source);
    option->Visit(reader);
    return option;
}

std::unique_ptr<TAppOption> TAppOption::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    // Failures are thrown and not answered with null: one error for a file that cannot be opened,
    // another for content that is no JSON object. Callers need a handler, as GetAppOption has.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") + f.errorString());
    json data;
    if (!ParseJsonObject(f.readAll(), data))
        throw EConvertError(QStringLiteral("Not a JSON object: ") + fileName);
    auto option = FromJSON(data);
    // Each load from a file starts with this skin type, whatever was stored.
    option->ComponentSkinType = BcWireframe;
    return option;
}

namespace {
// Owns the shared options. GetAppOption hands out plain pointers to it, which callers must not
// delete and which are valid until FreeAppOption.
std::unique_ptr<TAppOption> g_appOption;
}

TAppOption *GetAppOption()
{
    // The file is read once; later calls return the same object, with changes that have not been
    // saved yet.
    if (g_appOption)
        return g_appOption.get();
    // Migration has to run before the file is looked for, since it may write that very file. If it
    // throws, the flag stays false and the start goes on with whatever file is there, or with
    // defaults.
    bool migrated = false;
    try {
        if (NeedMigrateOptions())
            migrated = MigrateOptions();
    } catch (...) {
    }
    const QString fileName = TAppOption::OptionsFileName();
    if (QFileInfo::exists(fileName)) {
        // A damaged file must not stop the program from starting, so a failed load ends in a fresh
        // object. Without it the pointer would stay empty and callers would get null.
        try {
            g_appOption = TAppOption::LoadFromFile(fileName);
        } catch (const std::exception &e) {
            TLogger::GetInstance()->Error(QStringLiteral("Options file unreadable, defaults used: ")
                                          + QString::fromUtf8(e.what()));
            // Keep the damaged file for inspection; the next save writes a new one.
            SetAsideDamagedFile(fileName);
            g_appOption = std::make_unique<TAppOption>();
        }
    } else {
        g_appOption = std::make_unique<TAppOption>();
    }
    // A migrated file carries no version; saving it now marks the migration
    // as done, so it does not run (and overwrite newer settings) again.
    if (migrated)
        g_appOption->Save();
    return g_appOption.get();
}

void FreeAppOption()
{
    // Nothing is saved here, so call Save first if changes should last. Pointers obtained earlier
    // become invalid, and the next GetAppOption loads the file anew.
    g_appOption.reset();
}
