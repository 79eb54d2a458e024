/*
 * Carries settings from an old options file over to the current one. A table of rules says where
 * each old value lies, where it goes and how it is converted; ApplyRule looks it up, converts it
 * and stores it in a JSON tree in memory. MigrateOptions starts that tree from the current file if
 * there is one, runs the rules and the separate crop size step, and writes the result last.
 * NeedMigrateOptions is the separate test of whether the current file still lacks a version. No
 * rule sets "version", so a migration alone does not make that test turn false.
 */
#include "options/UOptionsMigration.h"

#include "options/UBrimLakeOptions.h"
#include "options/UOptionsJson.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikOptionBase.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFile>
#include <QFileInfo>

using json = nlohmann::ordered_json;

namespace {

// The kind decides both how leniently the old value is read and what form the new one takes.
// Numbers stay numbers, Booleans become text, enumeration ordinals become names, and a point joins
// two old members into one pair text. ckEnum2 and ckEnum3 share one branch, which takes the count
// from the name list itself.
enum TCopyKind { ckInt, ckBool, ckStr, ckSecret, ckEnum2, ckEnum3, ckPoint };

struct TCopyRule
{
    // Split at each "/" and followed member by member, ignoring letter case.
    const char *OldPath; // "section/member" or "section/object/member"
    const char *NewGroup; // nullptr: the root
    const char *NewMember;
    TCopyKind Kind;
    // Must be given for the enumeration and point kinds, whose branches read it; the other kinds
    // ignore it.
    const char *Names = nullptr; // ckEnum2/3: names separated by ","; ckPoint: Y member
};

// Old names must keep their spelling, odd ones such as "isOpenFloder" included, since the look-up
// forgives only letter case. Rows run from top to bottom, and a member the new tree lacks is
// appended, so the table's order also sets the order in a file built from scratch. Example:
// "app/proxyPort" ends up as "ProxyPort" inside "proxy", while "app/networkMode" goes to the root
// as "NetworkMode".
const TCopyRule kRules[] = {
    {"app/networkMode", nullptr, "NetworkMode", ckInt},
    {"app/showImportOldFavorites", nullptr, "IsShowImportOldFavorites", ckBool},
    {"app/isUseSingleLetterShortcut", nullptr, "IsUseSingleLetterShortcut", ckBool},
    {"app/isShowFenlowAD", nullptr, "IsShowFenlowAD", ckBool},
    {"app/isShowAD", nullptr, "IsShowAD", ckBool},
    {"app/promptProjectExceptionSave", nullptr, "IsPromptProjectExceptionSave", ckBool},
    {"pageworker/isPromptShowLinkedSourcePage", nullptr, "IsPromptShowLinkedSourcePage", ckBool},
    {"pageworker/isCreatePageWithLinkByClone", nullptr, "IsCreatePageWithLinkByClone", ckBool},
    {"pageworker/createPageWithLinkTitle", nullptr, "CreatePageWithLinkTitle", ckStr},
    {"interface/comClassifyLastOpenItem", nullptr, "ComClassifyOpenedIndex", ckInt},
    {"app/showPreSyncPrompt", nullptr, "IsPromptySyncWithOpenProject", ckBool},
    {"app/showSavePromptWithBeginSync", nullptr, "IsPromptSyncWithUpload", ckBool},
    {"app/showSyncPromptyWithClose", nullptr, "IsPromptSyncWithClose", ckBool},
    {"interface/leftPanelVisible", nullptr, "IsLeftPanelVisible", ckBool},
    {"interface/leftPanelExpandWidth", nullptr, "LeftPanelExpandWidth", ckInt},
    {"interface/rightPanelVisible", nullptr, "IsRightPanelVisible", ckBool},
    {"interface/rightPanelExpandWidth", nullptr, "RightPanelExpandWidth", ckInt},
    {"interface/propertyWindowEmbedHeight", nullptr, "PropertyWindowEmbedHeight", ckInt},
    {"app/ShowDownloadAppForm", nullptr, "IsShowDownloadAppForm", ckBool},
    {"app/ShowCloudInfoForm", nullptr, "IsShowCloudInfoForm", ckBool},
    {"app/interactionPanelHeight", nullptr, "InteractionPanelHeight", ckInt},
    {"app/interactionPanelExpanded", nullptr, "IsInteractionPanelExpanded", ckBool},
    {"app/clipImageBreakMode", nullptr, "ClipImageBreakMode", ckInt},
    {"app/openFilename", nullptr, "OpenProjectFilename", ckStr},
    {"app/proxyType", "proxy", "ProxyType", ckStr},
    {"app/proxyPort", "proxy", "ProxyPort", ckInt},
    {"app/proxyAddress", "proxy", "ProxyIpAdress", ckStr},
    {"app/proxyUsername", "proxy", "ProxyUsername", ckStr},
    {"app/proxyPassord", "proxy", "ProxyPassword", ckSecret},
    {"update/isAutoUpdate", "update", "IsCheckUpdate", ckBool},
    {"project/isAutoBackup", "project", "IsAutoBackup", ckBool},
    {"project/autoBackupInternal", "project", "AutoBackupInternal", ckInt},
    {"project/IsCleanProjectMoreThanSettingSize", "project", "IsCleanBackupMoreThanSettingSize", ckBool},
    {"project/cleanHistoryProjectDirectorySize", "project", "CleanBackupDirSize", ckInt},
    {"project/lastMoveToPageID", "project", "LastMoveToPageID", ckStr},
    {"project/isFirstDisplaySkinSelectForm", "project", "IsFirstCreateProject", ckBool},
    {"project/isShowPageQuickSearch", "project", "IsShowPageQuickSearch", ckBool},
    {"interface/lastCustomLibName", "assets", "LastCustomComLibName", ckStr},
    {"interface/customLibSortType", "assets", "CustomComLibSortType", ckStr},
    {"interface/lastTemplateLibName", "assets", "LastTemplateLibName", ckStr},
    {"interface/templateLibSortType", "assets", "TemplateLibSortType", ckStr},
    {"interface/lastImageLibName", "assets", "LastImageLibName", ckStr},
    {"interface/imageLibSortType", "assets", "ImageLibSortType", ckStr},
    {"project/exportApp/isOpenFloder", "export", "IsAppAfterOpenFolder", ckBool},
    {"project/exportApp/filePath", "export", "AppTargetDir", ckStr},
    {"project/exportApp/isExportMacApp", "export", "IsAppExportMacApp", ckBool},
    {"project/exportApp/isExportWinApp", "export", "IsAppExportWinApp", ckBool},
    {"project/exportApp/showControllerPanel", "export", "IsAppShowControllerPanel", ckBool},
    {"project/export/filePath", "export", "PicTargetDir", ckStr},
    {"project/export/zoomScale", "export", "PicZoomScale", ckInt},
    {"project/export/isTransparent", "export", "IsPicTransparent", ckBool},
    {"project/export/isOpenFloder", "export", "IsPicAfterOpenFolder", ckBool},
    {"project/export/isDisplayEquipment", "export", "IsPicDisplayEquipment", ckBool},
    {"project/export/isAddPageNumber", "export", "IsPicAddPageNumber", ckBool},
    {"project/export/isAllProject", "export", "IsPicAllProject", ckBool},
    {"project/export/isAddBorder", "export", "IsPicAddBorder", ckBool},
    {"project/export/isIncludeChildPage", "export", "IsPicIncludeChildPage", ckBool},
    {"project/export/isOverrideSave", "export", "IsPicOverrideSavePicture", ckBool},
    {"project/export/isEffectiveArea", "export", "IsPicEffectiveArea", ckBool},
    {"project/export/marginLeft", "export", "PicMarginLeft", ckInt},
    {"project/export/marginRight", "export", "PicMarginRight", ckInt},
    {"project/export/marginTop", "export", "PicMarginTop", ckInt},
    {"project/export/marginBottom", "export", "PicMarginBottom", ckInt},
    {"project/export/includeOutComs", "export", "IsPicIncludeOutComs", ckBool},
    {"project/export/includeCommentComs", "export", "IsPicIncludeCommentComs", ckBool},
    {"project/export/exportPictureType", "export", "PicPictureExtension", ckStr},
    {"project/export/exportPictureQuality", "export", "PicPictureQuality", ckInt},
    {"project/exportHtml/isExportZipFile", "export", "IsHtmlCompressZip", ckBool},
    {"project/exportHtml/BackgroundColor", "export", "HtmlBackgroundColor", ckInt},
    {"project/exportHtml/isOpenFloder", "export", "IsHtmlAfterOpenFolder", ckBool},
    {"project/exportHtml/isShowControlPanel", "export", "IsHtmlShowControllerPanel", ckBool},
    {"project/exportHtml/isShowiOSGuide", "export", "IsHtmlShowIOSGuide", ckBool},
    {"project/exportHtml/isShowQRCode", "export", "IsHtmlShowQRCode", ckBool},
    {"project/exportHtml/filePath", "export", "HtmlTargetDir", ckStr},
    {"project/exportHtml/ShellOS", "export", "HtmlShellOS", ckStr},
    {"project/exportHtml/isShowInvitationInfo", "export", "IsHtmlShowInvitationInfo", ckBool},
    {"app/ExportProjectTreeOpenFolder", "export", "IsTreeAfterOpenFolder", ckBool},
    {"app/ExportProjectTreeOpenFile", "export", "IsTreeAfterOpenFile", ckBool},
    {"app/ExportProjectTreeScope", "export", "TreeExportScope", ckEnum2, "esSelNodes,esWhole"},
    {"app/exportProjectTreeBackgroundColor", "export", "TreeBackgroundColor", ckInt},
    {"app/exportProjectTreeShowBackgroundColor", "export", "IsTreeShowBackgrondColor", ckBool},
    {"app/exportProjectTreeBackgroundTheme", "export", "TreeBackgroundTheme", ckInt},
    {"app/exportProjectTreeGradient", "export", "IsTreeGradient", ckBool},
    {"interface/importImageMethod", "worker", "ImportImageMethod", ckInt},
    {"pageworker/importImageComIsOriginSize", "worker", "IsImportImageComIsOriginSize", ckBool},
    {"pageworker/importImageComIsCompress", "worker", "IsImportImageComIsCompress", ckBool},
    {"app/isDisplayBadLinkPromptFrm", "worker", "IsDisplayBadLinkFrm", ckBool},
    {"app/isDisplayDragLinkGuide", "worker", "IsDisplayDragLinkGuide", ckBool},
    {"pageworker/isSnapAlign", "worker", "IsSnapAlign", ckBool},
    {"pageworker/isSnapToGrid", "worker", "IsSnapToGrid", ckBool},
    {"pageworker/isShowGrid", "worker", "IsShowGrid", ckBool},
    {"pageworker/gridSize", "worker", "GridSize", ckInt},
    {"pageworker/gridLineColor", "worker", "GridLineColor", ckInt},
    {"pageworker/snapLineColor", "worker", "SnapLineColor", ckInt},
    {"pageworker/isPageWorkShellFrameDefault", "worker", "IsPageWorkShellFrameDefault", ckBool},
    {"pageworker/pageWorkerShellFrameFillColor", "worker", "PageWorkerShellFrameFillColor", ckInt},
    {"pageworker/pageWorkerShellFrameStrokeColor", "worker", "PageWorkerShellFrameStrokeColor", ckInt},
    {"app/pageWorkerShellMode", "worker", "PageworkerShellMode", ckStr},
    {"app/pageWorkerShellDrawMode", "worker", "PageworkerShellDrawMode", ckStr},
    {"pageworker/guideLineColor", "worker", "GuideLineColor", ckInt},
    {"pageworker/rulerMode", "worker", "RulerMode", ckEnum2, "rmPixel,rmPercent"},
    {"app/isShowRuler", "worker", "IsShowRuler", ckBool},
    {"app/isShowGuideLines", "worker", "IsShowGuideLines", ckBool},
    {"app/isLastShowGuideLines", "worker", "IsLastShowGuideLines", ckBool},
    {"pageworker/groupFreezeState", "worker", "GroupFreezeBgTransparency", ckStr},
    {"pageworker/isPasteComAtSamePlace", "worker", "IsPasteComAtSamePlace", ckBool},
    {"pageworker/isSelectComIntersect", "worker", "IsSelectComIntersect", ckBool},
    {"app/isPromptTransToPopupPanel", "worker", "IsPromptTransToPopupPanel", ckBool},
    {"app/comLinkFlagVisible", "worker", "IsShowComLinkFlag", ckBool},
    {"app/comInteractiveTargetFlagVisible", "worker", "IsShowComInteractiveTargetFlag", ckBool},
    {"preview/isDisplayLinkArea", "preview", "IsPreviewDisplayLinkArea", ckBool},
    {"preview/isDisplayLinkAreaWhenHover", "preview", "IsPreviewLinkAreaWhenHover", ckBool},
    {"preview/isDisplayCommentComs", "preview", "IsPreviewDisplayCommentComs", ckBool},
    {"preview/isDisplayRemark", "preview", "IsPreviewDisplayRemark", ckBool},
    {"preview/isPreviewSwitchPanel", "preview", "IsPreviewSwitchPanel", ckBool},
    {"preview/previewBackgroundColor", "preview", "PreviewBackgroundColor", ckInt},
    {"preview/PreviewScale", "preview", "PreviewScale", ckInt},
    {"app/PreviewControllerQuickToolbarPosX", "preview", "ControllerQuickToolBarPos", ckPoint,
     "PreviewControllerQuickToolbarPosY"},
    {"preview/shellOS", "preview", "PreviewShellOS", ckEnum2, "SoIOS,SoAndroid"},
    {"preview/ShellDrawMode", "preview", "PreviewShellDrawMode", ckEnum3, "SmNormal,SmWireframe,SmNone"},
};

// Walks down one member per path part. A part that is missing, or a step into something that is
// not an object, gives null. The result points into the given tree, so it holds only while that
// tree is left unchanged.
const json *FindPath(const json &root, const QStringList &path)
{
    const json *node = &root;
    for (const QString &part : path) {
        node = FindMemberCI(*node, part.toUtf8().constData());
        if (!node)
            return nullptr;
    }
    return node;
}

// Accepts a whole number in any of several JSON forms, so that an old value stored as text or as a
// Boolean still counts. Null, arrays and objects are refused.
bool ReadOldInt(const json &v, qint64 &out)
{
    if (v.is_number_integer() || v.is_number_unsigned()) {
        out = v.is_number_unsigned() ? qint64(v.get<quint64>()) : v.get<qint64>();
        return true;
    }
    // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.is_number_float()) {
        out = qint64(v.get<double>());
        return true;
    }
    // Surrounding blanks are allowed, so " 42 " gives 42. Text that is not a whole number, such as
    // "4.5", fails and leaves 0 in out.
    if (v.is_string()) {
        bool ok = false;
        out = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        return ok;
    }
    if (v.is_boolean()) {
        out = v.get<bool>() ? 1 : 0;
        return true;
    }
    return false;
}

bool ReadOldBool(const json &v, bool &out)
{
    if (OptionJsonToBool(v, out))
        return true;
    qint64 n = 0;
    // Only real numbers get here, with 0 as false and 2 as true. The number check keeps ReadOldInt
    // from reading text, so a text counts only if OptionJsonToBool accepted it.
    if ((v.is_number()) && ReadOldInt(v, n)) {
        out = n != 0;
        return true;
    }
    return false;
}

bool ReadOldText(const json &v, QString &out)
{
    if (v.is_string()) {
        out = QString::fromStdString(v.get<std::string>());
        return true;
    }
    // A number or Boolean is taken in its JSON spelling, so 3 becomes "3" and true becomes "true".
    // Null, arrays and objects fail, and the caller then writes nothing.
    if (v.is_number() || v.is_boolean()) {
        out = QString::fromStdString(v.dump());
        return true;
    }
    return false;
}

// Stores a value in the new tree, creating the group when needed. An existing group is found in
// any letter case, so "Export" is reused rather than joined by a second "export".
void SetNew(json &root, const char *group, const char *member, json value)
{
    if (!group) {
        SetMemberCI(root, QString::fromLatin1(member), std::move(value));
        return;
    }
    json *target = nullptr;
    for (auto it = root.begin(); it != root.end(); ++it)
        if (QString::fromStdString(it.key()).compare(QLatin1String(group), Qt::CaseInsensitive) == 0) {
            target = &it.value();
            break;
        }
    // The address is taken after the insertion, because adding a member to an ordered object can
    // move the ones already there.
    if (!target) {
        root[group] = json::object();
        target = &root[group];
    }
    // A group name that holds a plain value or null is turned into an empty object, losing that
    // value, so that members can be placed in it.
    if (!target->is_object())
        *target = json::object();
    SetMemberCI(*target, QString::fromLatin1(member), std::move(value));
}

// Applies one row of the table. If the old value is missing or cannot be read as the rule's kind,
// the new tree is left as it was, so a setting already in the current file survives. Otherwise the
// old value replaces it.
void ApplyRule(const json &old, json &fresh, const TCopyRule &rule)
{
    const QStringList path = QString::fromLatin1(rule.OldPath).split(QLatin1Char('/'));
    const json *v = FindPath(old, path);
    if (!v)
        return;
    switch (rule.Kind) {
    case ckInt: {
        qint64 n = 0;
        if (ReadOldInt(*v, n))
            SetNew(fresh, rule.NewGroup, rule.NewMember, n);
        break;
    }
    // Written as the text BoolToStr gives, not as a JSON Boolean, matching the text form
    // OptionJsonToBool reads back.
    case ckBool: {
        bool b = false;
        if (ReadOldBool(*v, b))
            SetNew(fresh, rule.NewGroup, rule.NewMember, BoolToStr(b).toStdString());
        break;
    }
    case ckStr: {
        QString s;
        if (ReadOldText(*v, s))
            SetNew(fresh, rule.NewGroup, rule.NewMember, s.toStdString());
        break;
    }
    // Read like ckStr, but what goes into the new tree is the result of EncryptOptionSecret.
    case ckSecret: {
        // The old file held it in the clear; the new one never does.
        QString s;
        if (ReadOldText(*v, s))
            SetNew(fresh, rule.NewGroup, rule.NewMember, EncryptOptionSecret(s).toStdString());
        break;
    }
    // The old file holds an ordinal and the new one a name, so the names must stand in the order
    // of the old ordinals.
    case ckEnum2:
    case ckEnum3: {
        qint64 n = 0;
        if (!ReadOldInt(*v, n))
            break;
        const QStringList names = QString::fromLatin1(rule.Names).split(QLatin1Char(','));
        // The last name doubles as the fallback for negative or too large ordinals. With
        // "SmNormal,SmWireframe,SmNone", 0 and 1 give the first two names, while 2, 7 and -1 all
        // give "SmNone".
        const int index = (n >= 0 && n < names.size() - 1) ? int(n) : int(names.size() - 1);
        SetNew(fresh, rule.NewGroup, rule.NewMember, names[index].toStdString());
        break;
    }
    // The rule's path leads to X; Y is looked up beside it, by replacing the last path part with
    // Names. X 120 and Y 45 become "(120,45)".
    case ckPoint: {
        QStringList yPath = path;
        yPath.last() = QString::fromLatin1(rule.Names);
        const json *y = FindPath(old, yPath);
        qint64 x = 0, yy = 0;
        // X is required, whereas a missing or unreadable Y counts as 0.
        if (!ReadOldInt(*v, x))
            break;
        if (y)
            ReadOldInt(*y, yy);
        SetNew(fresh, rule.NewGroup, rule.NewMember, OptionPairText(int(x), int(yy)).toStdString());
        break;
    }
    }
}

} // namespace

QString OldOptionsFileName()
{
    return GetUserDataDir() + QStringLiteral("/options.bko");
}

// Looks at the current file only, so true does not promise that an old file exists; MigrateOptions
// checks for that itself.
bool NeedMigrateOptions()
{
    const QString fileName = TAppOption::OptionsFileName();
    if (!QFileInfo::exists(fileName))
        return true;
    QFile f(fileName);
    // A file that exists but cannot be opened or parsed answers false, unlike a missing one, so it
    // is not taken for a file awaiting migration.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    json data;
    if (!ParseJsonObject(f.readAll(), data))
        return false;
    const json *version = FindMemberCI(data, "version");
    // Only a non-empty text counts as a version; a number, null or "" still asks for migration.
    return !(version && version->is_string() && !version->get<std::string>().empty());
}

// Returns true only when the new file was written. False covers both having no old file and a
// failure on the way, so the caller cannot tell these apart from the result.
bool MigrateOptions()
{
    const QString oldName = OldOptionsFileName();
    if (!QFileInfo::exists(oldName))
        return false;
    // The JSON library reports errors by throwing, for instance when dump meets invalid UTF-8. The
    // catch turns these into false, and because writing is the last step, a failure before it
    // leaves the current file untouched.
    try {
        QFile oldFile(oldName);
        if (!oldFile.open(QIODevice::ReadOnly))
            return false;
        json old;
        if (!ParseJsonObject(oldFile.readAll(), old))
            return false;
        json fresh = json::object();
        const QString newName = TAppOption::OptionsFileName();
        // The current file is the starting point, so members that no rule touches are kept. If it
        // exists but cannot be read, the migration stops instead of replacing it with old values
        // alone.
        if (QFileInfo::exists(newName)) {
            QFile newFile(newName);
            if (!newFile.open(QIODevice::ReadOnly) || !ParseJsonObject(newFile.readAll(), fresh))
                return false;
        }
        for (const TCopyRule &rule : kRules)
            ApplyRule(old, fresh, rule);
        // The crop tool's size: "crop"/"size" with "width" and "height".
        if (const json *size = FindPath(old, {QStringLiteral("crop"), QStringLiteral("size")})) {
            qint64 w = 0, h = 0;
            const json *wv = FindMemberCI(*size, "width");
            // Width decides whether anything is written, and height falls back to 0: a width of
            // 300 without a height gives "(300,0)".
            if (wv && ReadOldInt(*wv, w)) {
                if (const json *hv = FindMemberCI(*size, "height"))
                    ReadOldInt(*hv, h);
                SetNew(fresh, nullptr, "CropSize", OptionPairText(int(w), int(h)).toStdString());
            }
        }
        return WriteFileAtomic(newName, QByteArray::fromStdString(fresh.dump(2, ' ', true)));
    } catch (...) {
        return false;
    }
}

// Takes no part in the migration; it settles in one place which auto-fit resource directory is the
// current one.
QString GetCurrentAutoFitResourceDir()
{
    return GetAutoFitResource2Dir();
}
