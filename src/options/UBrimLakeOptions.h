/*
 * Keeps settings as public members with start values and moves them to and from JSON through one
 * kind of member walk. For a stored member, Visit hands a name and a reference to a
 * TOptionVisitor; the visitor decides whether that reference is read or assigned, and Group leads
 * it into a nested object. TAppOption holds its groups by value, so a walk that starts there can
 * reach the whole tree. GetAppOption gives out a raw pointer to one shared object: a change made
 * through it is visible to its other users at once, reaches the disk through Save, and the pointer
 * must not be used after FreeAppOption.
 */
#pragma once
// The application's settings and remembered interface state: TAppOption with
// its option groups, stored as the JSON file "options2.bko" in the user data
// folder and reached through GetAppOption().
#include "options/UOptionEnums.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <memory>

#include <nlohmann/json.hpp>

// Tells RestoreDefaultOption why it is called: the TAppOption constructor passes opInitialize, and
// opRestoreDefault lets an override treat a later reset differently, for example by keeping
// remembered state.
enum TOptions { opInitialize, opRestoreDefault };

// Declared ahead because the two classes refer to each other: TAppBase::Visit takes a visitor, and
// TOptionVisitor::Group takes a TAppBase.
class TOptionVisitor;

// Base of TAppOption and of every group.
class TAppBase
{
public:
    virtual ~TAppBase() = default;
    // In-class start values apply at construction alone, so a later reset needs an override that
    // assigns them again. Groups that inherit this empty body, such as TProxyData, TAssetsData and
    // TServiceData, keep their current values when it is called on them.
    virtual void RestoreDefaultOption(TOptions options) { (void)options; }
    // Walks the stored members in file order (one walk serves reading and
    // writing, so the two cannot disagree).
    virtual void Visit(TOptionVisitor &visitor) = 0;

    // The ordered JSON type keeps keys in insertion order, so the output follows the order of the
    // Visit calls; the default nlohmann type would sort them by name. This method is const while
    // Visit is not, because the same walk also has to be able to assign.
    nlohmann::ordered_json AsJSONObject() const;
    QString AsJSON(bool ident = false) const;
};

// One entry of TMapEntity. Nothing in the pair itself makes its key unique.
struct TMapBean
{
    QString Key;
    QString Value;
};

// Key/value pairs; keys compared case-sensitively.
class TMapEntity
{
public:
    QString Get(const QString &key) const;
    // Sets every entry with that key, or appends one.
    void Push(const QString &key, const QString &value);
    void Clear() { Items.clear(); }
    // Counts entries, not distinct keys. The cast is there because Qt's list size type can be
    // wider than int.
    int Count() const { return int(Items.size()); }
    // Public, so a list can be filled without going through Push and may then hold a key twice.
    // With entries a=1 and a=2, Push("a", "3") sets both to 3 and Count stays 2.
    QList<TMapBean> Items;
};

// One entry of TMapBoolean. Its own start value of false is unrelated to the map's DefaultValue,
// so code that builds an entry by hand must set Value.
struct TMapBooleanBean
{
    QString Key;
    bool Value = false;
};

// Booleans by key; only values that differ from DefaultValue are kept.
class TMapBoolean
{
public:
    // Explicit, so that a plain bool is not silently turned into a map. The argument decides what
    // an absent key means.
    explicit TMapBoolean(bool defaultValue = false) : DefaultValue(defaultValue) {}
    // A key without an entry stands for DefaultValue, so a caller cannot tell a key that was never
    // set from one that was set to the default.
    bool Get(const QString &key) const;
    // Pushing the default value leaves no entry for the key. With a default of true, Push("a",
    // false) stores an entry, and a following Push("a", true) removes it again.
    void Push(const QString &key, bool value);
    // Returns every key to DefaultValue, which is not necessarily false.
    void Clear() { Items.clear(); }
    // Gives the number of keys that deviate from the default, not the number that were ever
    // pushed.
    int Count() const { return int(Items.size()); }
    // Because it is absent from the file, it must come from the constructor and match the value in
    // force when the entries were saved. Changing it flips the meaning of every absent key.
    bool DefaultValue; // not stored
    QList<TMapBooleanBean> Items;
};

// The reading and writing side of a member walk.
class TOptionVisitor
{
public:
    virtual ~TOptionVisitor() = default;
    // As in the calls below, the value is a non-const reference because it serves both directions:
    // a reading visitor assigns it, a writing one takes its content. The name is the key in the
    // file, so renaming it makes the old stored value unreachable.
    virtual void Bool(const char *name, bool &value) = 0;
    virtual void Int(const char *name, int &value) = 0;
    // Separate from Int because colours use the full unsigned range: 0xFFFFFFFF is 4294967295,
    // above the 2147483647 that a 32-bit int can hold.
    virtual void Color(const char *name, quint32 &value) = 0;
    virtual void Single(const char *name, float &value) = 0;
    virtual void Str(const char *name, QString &value) = 0;
    // A secret: stored encrypted, held in the clear in memory.
    virtual void Secret(const char *name, QString &value) = 0;
    virtual void Size(const char *name, QSize &value) = 0;
    virtual void Point(const char *name, QPoint &value) = 0;
    virtual void PointF(const char *name, QPointF &value) = 0;
    // Enums arrive here as an int together with their list of names, so a visitor needs no
    // knowledge of the enum type. Members normally come in through the Enum template below.
    virtual void EnumValue(const char *name, int &value, const QStringList &names) = 0;
    virtual void Map(const char *name, TMapEntity &value) = 0;
    virtual void MapBool(const char *name, TMapBoolean &value) = 0;
    virtual void PageList(const char *name, QList<TProjectLastOpenPageBean> &value) = 0;
    // Takes the base class, so a visitor can descend by calling the group's own Visit and needs no
    // code for the individual group types.
    virtual void Group(const char *name, TAppBase &group) = 0;

    // A virtual function cannot be a template, so this typed wrapper passes the value on to the
    // virtual EnumValue. Each E used here needs an OptionEnumNames specialisation or overload that
    // supplies its names.
    template <typename E>
    void Enum(const char *name, E &value)
    {
        // Starts from the current value, so a visitor that leaves v alone, as when writing, leaves
        // the member unchanged.
        int v = int(value);
        EnumValue(name, v, OptionEnumNames<E>());
        // The cast does no range check; EnumValue has to leave a number in v that is valid for E.
        value = E(v);
    }
};

class TProxyData : public TAppBase
{
public:
    void Visit(TOptionVisitor &v) override;
    TProxyType ProxyType = PtNone;
    int ProxyPort = 0;
    QString ProxyIpAdress;
    QString ProxyUsername;
    QString ProxyPassword; // stored encrypted
};

class TUpdateData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    bool IsCheckUpdate = true;
    QString NoneAlertVersion;
    QString MajorAlreadyDownloadVersion;
    QString MajorAlreadyDownloadPath;
};

class TMobileData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    QString PreviewID;
    QPointF DragBlockPoint{0, 0};
    int ProjectTabIndex = 0;
    bool IsShowPreviewCodeHelp = true;
};

// The App, Pic, Html and Tree prefixes divide the members into blocks. The first three each
// remember their own target directory; the Tree block has none.
class TExportData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    bool IsAppScopeAll = true;
    bool IsAppScopeSelectedPromptAgain = true;
    bool IsAppAfterOpenFolder = true;
    QString AppTargetDir;
    // Three independent flags rather than one choice, so any combination can be held, including
    // none.
    bool IsAppExportMacApp = true;
    bool IsAppExportWinApp = true;
    bool IsAppExportLinuxApp = true;
    bool IsAppShowControllerPanel = true;
    bool IsAppShowPreviewTools = true;
    QString PicTargetDir;
    int PicZoomScale = 0;
    // Kept apart from PicCustomSize, so switching the custom size off does not by itself lose the
    // number.
    bool PicIsCustomSize = false;
    int PicCustomSize = 0;
    bool IsPicTransparent = false;
    bool IsPicAfterOpenFolder = true;
    bool IsPicDisplayEquipment = true;
    bool IsPicAddPageNumber = true;
    bool IsAutoSortPageNumber = false;
    bool IsPicAllProject = false;
    bool IsPicAddBorder = false;
    bool IsPicIncludeChildPage = true;
    bool IsPicOverrideSavePicture = true;
    bool IsPicEffectiveArea = true;
    int PicMarginLeft = 0;
    int PicMarginRight = 0;
    int PicMarginTop = 0;
    int PicMarginBottom = 0;
    bool IsPicIncludeOutComs = true;
    bool IsPicIncludeCommentComs = true;
    QString PicPictureExtension;
    int PicPictureQuality = 80;
    bool IsHtmlCompressZip = true;
    quint32 HtmlBackgroundColor = 0xFFF0F0F0;
    bool IsHtmlAfterOpenFolder = true;
    bool IsHtmlShowControllerPanel = true;
    bool IsHtmlShowPreviewTools = true;
    bool IsHtmlShowIOSGuide = true;
    bool IsHtmlShowQRCode = true;
    QString HtmlTargetDir;
    // Text here, whereas TWorkerData and TPreviewData hold a TShellOS, so the values cannot be
    // assigned to each other without a conversion.
    QString HtmlShellOS = QStringLiteral("iPhone");
    QString HtmlBrowserIcon;
    bool IsHtmlShowInvitationInfo = true;
    bool IsHtmlShowAllPageNode = true;
    bool IsHtmlScopeAll = true;
    bool IsTreeAfterOpenFolder = false;
    bool IsTreeAfterOpenFile = true;
    bool IsShowHideNode = true;
    bool IsShowNodeParentHidden = false;
    TProjectTreeScope TreeExportScope = esWhole;
    quint32 TreeBackgroundColor = 0xFFFFFFFF;
    bool IsTreeShowBackgrondColor = true;
    int TreeBackgroundTheme = 0;
    bool IsTreeGradient = true;
};

class TProjectData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    bool IsAutoBackup = true;
    int AutoBackupInternal = 10;
    bool IsCleanBackupMoreThanSettingSize = true;
    int CleanBackupDirSize = 200;
    bool IsShowPageThumb = true;
    QString LastMoveToPageID;
    bool IsFirstCreateProject = true;
    bool IsShowPageQuickSearch = false;
    int PageTrashHeight = 275;
    // A list of structures, which is why the visitor has a PageList call beside those for simple
    // values.
    QList<TProjectLastOpenPageBean> LastOpenPages;
    bool IsUpgradeMajorVersionDataNotify = true;
    TBrimPlatform LastChoosedPlatform = MtMobile;
    // The explicit zeros matter: a default-constructed QSize is (-1, -1), which Qt reports as
    // invalid, while (0, 0) is valid but null. Tests for an unset size should use isNull or
    // isEmpty, not isValid.
    QSize MobileDefaultSize{0, 0};
    QSize PadDefaultSize{0, 0};
    QSize WebDefaultSize{0, 0};
    QSize CustomDefaultSize{0, 0};
    int DefaultMobileSizeIndex = 0;
    int DefaultPadSizeIndex = 0;
};

// Has no reset of its own, so RestoreDefaultOption called on this group leaves the remembered
// libraries and sort orders as they are.
class TAssetsData : public TAppBase
{
public:
    void Visit(TOptionVisitor &v) override;
    QString LastCustomComLibName;
    QString LastTemplateLibName;
    QString LastImageLibName;
    TAssetSortType CustomComLibSortType = stSortByName;
    TAssetSortType TemplateLibSortType = stSortByName;
    TAssetSortType ImageLibSortType = stSortByName;
};

class TWorkerData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    int ImportImageMethod = 0;
    bool IsImportImageComIsOriginSize = true;
    bool IsImportImageComIsCompress = false;
    TBrimLinkAnimateType LastLinkAnimateType = AmNone;
    bool IsDisplayBadLinkFrm = true;
    bool IsDisplayDragLinkGuide = true;
    bool IsSnapAlign = true;
    bool IsSnapToGrid = false;
    bool IsShowGrid = false;
    int GridSize = 10;
    quint32 GridLineColor = 0xFF41C7D6;
    quint32 SnapLineColor = 0xFF41C7D6;
    bool IsPageWorkShellFrameDefault = true;
    quint32 PageWorkerShellFrameFillColor = 0xFF666666;
    quint32 PageWorkerShellFrameStrokeColor = 0xFF707070;
    TShellOS PageworkerShellMode = SoIOS;
    TShellDrawMode PageworkerShellDrawMode = SmNormal;
    quint32 OldPageWorkerBackground = 0xFFFAFAFA;
    quint32 GuideLineColor = 0xFF41C7D6;
    TBrimRulerMode RulerMode = rmPixel;
    bool IsShowRuler = false;
    bool IsShowGuideLines = false;
    bool IsLastShowGuideLines = false;
    // Loading fills a new object, so this starts as true each time, whatever it was when the
    // options were saved.
    bool IsShowShellFrame = true; // never stored
    TFreezeState GroupFreezeBgTransparency = FsLightVisible;
    bool IsPasteComAtSamePlace = false;
    bool IsSelectComIntersect = false;
    bool IsPromptTransToPopupPanel = true;
    bool IsShowComLinkFlag = true;
    bool IsShowComInteractiveTargetFlag = true;
    bool IsProportionLocked = false;
    TMultiComAdjustBoundMode MultiComAdjustBoundMode = csmPerCom;
    bool IsPromptWhenRepeaterEdited = true;
    TMapEntity InteractiveEventType;
    TMapEntity InteractiveCmdName;
    // The true makes a category without an entry read as true; only the categories set to false
    // take up space in the list.
    TMapBoolean PropPanelCategoryExpandState{true};
};

class TPreviewData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    bool IsCorrectDisplayLinkArea = false;
    bool IsPreviewDisplayLinkArea = false;
    bool IsPreviewLinkAreaWhenHover = false;
    bool IsPreviewDisplayCommentComs = true;
    bool IsPreviewDisplayRemark = true;
    bool IsPreviewDisplayPageRemark = false;
    bool IsPreviewSwitchPanel = false;
    // Held separately from the PageworkerShell members of TWorkerData, so assigning one pair does
    // not change the other.
    TShellOS PreviewShellOS = SoIOS;
    TShellDrawMode PreviewShellDrawMode = SmNormal;
    quint32 PreviewBackgroundColor = 0xFFC4C4C4;
    float PreviewScale = 1.0f;
    QPoint ControllerQuickToolBarPos{0, 0};
    bool IsControllerQuickToolbarExpanded = true;
    bool IsShowControllerQuickToolbar = true;
    bool IsShowControllerPanel = true;
    bool IsShowRemarkFlag = false;
    bool IsHintLinksWhenClick = true;
    bool IsScrollComments = true;
    bool IsFullScreen = true;
    bool IsPromptyFullScreen = true;
};

class TPrintData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    // An int that starts at 100, while PreviewScale is a float that starts at 1.0, so do not copy
    // one into the other as it stands.
    int ZoomScale = 100;
    bool IsCenterLocation = true;
    int ImgScale = 2;
    float MarginLeft = 1.0f;
    float MarginTop = 1.0f;
    float MarginRight = 1.0f;
    float MarginBottom = 1.0f;
    int Copies = 1;
};

class TPropertiesPanelData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    bool IsExpandLinkPanel = true;
    bool IsExpandInteractivePanel = false;
    bool IsShowComProperties = true;
    TBrimComPropPanelType ComPropertiesShow = PtProperty;
};

class TCloudData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    TMapEntity NoShowTips; // project IDs whose cloud tips stay hidden
    bool ShowContributorsTips = true;
};

class TMainLayoutData : public TAppBase
{
public:
    void Visit(TOptionVisitor &v) override;
    int ProjectSpliterPosition = 500;
    TLibsExpandState LibsPanelExpandState = esNormal;
    float OutlinePanelHeightRadio = 0.3f;
    TLibsExpandState OutlinePanelExpandState = esNormal;
    // A separate flag, so the stored height value can stay in place while the default height is in
    // use.
    bool OutlinePanelUseDefaultHeight = true;
};

class TFlowChartData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    float PageScale = 0.5f;
    bool IsUseDefaultPageScale = true;
    bool IsShowDeviceShell = true;
    TFlowChartShowMode PageShowMode = smAutoLineWarp;
    int RowPageCount = 6;
    quint32 BackgroundColor = 0xFFE5E5E5;
    TShowLinkLineMode ShowLinkLineMode = lmShowAll;
    quint32 LinkLineColor = 0xFFFE4066;
    // Starts with the same colour as LinkLineColor but is a member of its own; changing one does
    // not carry over to the other.
    quint32 PageSelectedLinkLineColor = 0xFFFE4066;
    quint32 PageSelectedBorderColor = 0xFF41C7D6;
    bool SelectedPageFreezeLinkLine = true;
    quint32 ShellBackgroundColor = 0xFFFAFAFA;
    quint32 ShellBorderColor = 0xFF999999;
    quint32 ShellScreenBorderColor = 0xFFBBBBBB;
    bool ShellScreenBorderVisible = true;
    TShellStyle ShellStyle = sWireframe;
    bool ShellIsShowVolumnButtons = true;
    bool ExportImageBackgroundTransparent = false;
    bool ExportImageContainLinkLine = true;
    bool IsShowPageRamarkPanel = false;
    quint32 PageTitleColor = 0xFF000000;
    quint32 PageIndexTitleColor = 0xFF000000;
    bool IsShowHideNode = true;
    bool IsShowNodeParentHidden = false;
};

class TPagePropertyData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    // Says where the properties go, while the four flags below choose which of them are applied.
    TPagePropsApplyRang ApplyTo = paAll;
    bool ApplyPageSize = true;
    bool ApplyPageColor = true;
    bool ApplyFontSize = true;
    bool ApplyFontFamily = true;
};

class TAutoFitData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    // Independent of MinTextLength as far as this class goes, so code that sets either must itself
    // keep the minimum at or below the maximum.
    int MaxTextLength = 30;
    int MinTextLength = 10;
    TAutoFitType FitType = ftText;
    QPointF LastPosition{0, 0};
    // Needed beside LastPosition because (0, 0) is also a legitimate point and cannot by itself
    // show that no position was chosen.
    bool IsCustomPositon = false;
};

class TMindMapData : public TAppBase
{
public:
    void Visit(TOptionVisitor &v) override;
    quint32 BackgroundColor = 0;
    QString Theme;
    bool IsNodeGradient = false;
};

class TTemplateData : public TAppBase
{
public:
    void Visit(TOptionVisitor &v) override;
    // Starts at a negative number, so a test for 0 does not recognise the untouched state.
    int PageCategoryID = -2;
};

class TComStyleLibraryData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    bool IsPromptRemoveComStyle = true;
    bool IsPromptRemoveComStyleLibrary = true;
    TMapEntity LastUsedLibrary;
};

class TDesignData : public TAppBase
{
public:
    void RestoreDefaultOption(TOptions options) override;
    void Visit(TOptionVisitor &v) override;
    bool IsPropmtAddResWhenNoSelCom = true;
    bool IsPromptDesignSystemGoHome = true;
    QPointF LastPosition{0, 0};
    QString LastToken; // token of the design-system service; stored encrypted
};

class TPeltisData : public TAppBase
{
public:
    void Visit(TOptionVisitor &v) override;
    // Keys are team IDs and values are project IDs, so each team remembers its own project.
    QString GetLastSelectProjectID(const QString &teamID) const { return LastSelectProjectID.Get(teamID); }
    void SetLastSelectProjectID(const QString &teamID, const QString &projectID)
    {
        // Replaces the team's earlier project: after pushing "p1" and then "p2" for one team, the
        // lookup gives "p2" and the count has grown by one, not two. LastSelectedTeamID is not
        // touched, so a caller that also switches teams must set it separately.
        LastSelectProjectID.Push(teamID, projectID);
    }
    QString LastSelectedTeamID;
    TMapEntity LastSelectProjectID;
};

// Where the product's web service lives and the secret that signs requests.
// The request framework reads these: the API base of a region is
// "https://" + host + "/v7" (mainland) or "/v6" (international, Japan).
// The hosts default to placeholders on a reserved domain and the secret to
// empty, so nothing real is reached until an installation is configured.
class TServiceData : public TAppBase
{
public:
    void Visit(TOptionVisitor &v) override;
    // The three API hosts are bare names. The scheme and version path are added around them, so a
    // configured value must contain neither.
    QString ApiHostMainland = QStringLiteral("cn.api.brimlake.example");
    QString ApiHostInternational = QStringLiteral("api.brimlake.example");
    QString ApiHostJapan = QStringLiteral("jp.api.brimlake.example");
    // The product's web pages per region (the endpoint table's other bases).
    QString WebSiteMainland = QStringLiteral("cn.www.brimlake.example");
    // The web, documentation, mail, demo and handoff entries exist for two regions, while the API
    // hosts cover three; code for Japan has to pick one of these two.
    QString WebSiteInternational = QStringLiteral("www.brimlake.example");
    QString DocSiteMainland = QStringLiteral("cn.docs.brimlake.example");
    QString DocSiteInternational = QStringLiteral("help.brimlake.example");
    QString SupportMailMainland = QStringLiteral("support@cn.brimlake.example");
    QString SupportMailInternational = QStringLiteral("support@brimlake.example");
    QString DemoHostMainland = QStringLiteral("cn.demo.brimlake.example");
    QString DemoHostInternational = QStringLiteral("demo.brimlake.example");
    QString HandoffHostMainland = QStringLiteral("cn.handoff.brimlake.example");
    QString HandoffHostInternational = QStringLiteral("handoff.brimlake.example");
    // The design-handoff service's API (its own base address, paths appended).
    QString HandoffApiMainland = QStringLiteral("https://cn.api.handoff.brimlake.example/api");
    // Unlike the API hosts above, the handoff bases include the scheme and a path and have no
    // trailing slash, so an appended path must begin with one.
    QString HandoffApiInternational = QStringLiteral("https://api.handoff.brimlake.example/api");
    QString SignSecret; // stored encrypted
    // The outside image-search service ("%1" in the photo host is the farm
    // number) and the application's key for it.
    QString ImageSearchApiHost = QStringLiteral("api.imagesearch.brimlake.example");
    // A configured value must keep the "%1" marker, otherwise the farm number has no place to go.
    QString ImageSearchPhotoHost = QStringLiteral("farm%1.images.brimlake.example");
    QString ImageSearchKey; // stored encrypted
    // The design-system service: its API host (empty: the product's own API
    // host, which serves it under "/design/"), its web home and help page.
    QString DesignApiHost;
    // This and the help page are complete addresses with a scheme, whereas DesignApiHost is a host
    // name alone.
    QString DesignWebHome = QStringLiteral("https://design.brimlake.example/");
    QString DesignHelpPage = QStringLiteral("https://help.brimlake.example/design-system");
};

class TAppOption : public TAppBase
{
public:
    // The groups are members and so are fully built before the constructor body runs, which makes
    // it possible to reset them there. A virtual call from a constructor reaches this class's
    // version, not one in a class derived from it.
    TAppOption(); // every default (RestoreDefaultOption(opInitialize))

    // Replaces the base version for the whole object; a group is reset only if this method passes
    // the call on to it.
    void RestoreDefaultOption(TOptions options) override;
    // A new member or group has to be added to this walk as well as declared, or it is neither
    // saved nor loaded.
    void Visit(TOptionVisitor &v) override;

    // Writes "options2.bko" in the user data folder; false on failure.
    bool Save();
    bool SaveToFile(const QString &fileName);
    // Reads a file into a new object; members absent from it keep their
    // defaults. Raises EConvertError when the file is not a JSON object.
    static std::unique_ptr<TAppOption> LoadFromFile(const QString &fileName);
    // The caller owns the result, which is separate from the shared object of GetAppOption. Since
    // the defaults are set first, JSON that holds nothing but a changed IsShowAD still gives a
    // LeftPanelExpandWidth of 280.
    static std::unique_ptr<TAppOption> FromJSON(const nlohmann::ordered_json &json);

    // Static, so the path can be found before any options object exists.
    static QString OptionsFileName(); // <user data>/options2.bko

    QString Version = QStringLiteral("1.0");
    QString OpenProjectFilename;
    int NetworkMode = 0;
    bool IsShowImportOldFavorites = true;
    bool IsUseSingleLetterShortcut = false;
    bool IsShowFenlowAD = true;
    bool IsShowAD = true;
    bool IsShowHostingAD = true;
    bool IsShowTeamAD = true;
    bool IsShowTeam2AD = true;
    bool IsShowTeamTrialAD = true;
    bool IsShowSummer2017AD = true;
    bool IsShowVA2017AD = true;
    bool IsPromptProjectExceptionSave = true;
    bool IsPromptShowLinkedSourcePage = true;
    bool IsPromptUseFormatPainter = true;
    bool IsCreatePageWithLinkByClone = false;
    QString CreatePageWithLinkTitle;
    bool IsCreatePageAfterOpenPage = true;
    TBrimComponentSkinType ComponentSkinType = BcWireframe;
    int ComClassifyOpenedIndex = 0;
    bool IsUserLibMakeOldLibsCompatible = true;
    QString UserLibAddComLibGuid;
    int UserLibOpenedIndex = 0;
    QSize CropSize{100, 100};
    bool IsPromptySyncWithOpenProject = true;
    bool IsPromptSyncWithUpload = true;
    bool IsPromptSyncWithClose = true;
    bool IsPromptUpdateMaster = true;
    bool IsLeftPanelVisible = true;
    // The width is separate from IsLeftPanelVisible, so hiding the panel need not discard it; the
    // right panel is held the same way.
    int LeftPanelExpandWidth = 280;
    bool IsRightPanelVisible = true;
    int RightPanelExpandWidth = 280;
    int PropertyWindowEmbedHeight = 0;
    bool IsShowDownloadAppForm = true;
    bool IsShowCloudInfoForm = true;
    int InteractionPanelHeight = 180;
    bool IsInteractionPanelExpanded = true;
    int ClipImageBreakMode = 0;
    bool IsPromptLockPage = true;
    bool IsPromptUnLockPage = true;
    bool IsPromptUpdateToTeamFile = true;
    bool IsPromptUpdateToTeamFileSucceed = true;
    bool IsPromptTeamProjectCloseSync = true;
    bool IsShowTeamADInfo = true;
    bool IsShowLeftAD = true;
    bool IsPromptNotices = true;
    int StartupProjectTypeIndex = 0;
    bool IsPromptTeamProjectAlert = true;
    bool IsOpenMeasureMent = true;

    // Groups are held by value and live exactly as long as this object. A pointer or reference to
    // one that came from GetAppOption is therefore also invalid after FreeAppOption.
    TProxyData Proxy;
    TUpdateData Update;
    TMobileData Mobile;
    TExportData ExportData;
    TProjectData Project;
    TAssetsData Assets;
    TWorkerData Worker;
    TPreviewData Preview;
    TPrintData Print;
    TPropertiesPanelData Properties;
    TCloudData Cloud;
    TMainLayoutData MainView;
    TFlowChartData FlowChart;
    TPagePropertyData PagePropertyData;
    TAutoFitData AutoFitData;
    TMindMapData MindMap;
    TTemplateData Template;
    TComStyleLibraryData ComStyleLibrary;
    TDesignData Design;
    TPeltisData PeltisData;
    TServiceData Service;
};

// The process-wide options object, loaded on first use (after the one-time
// migration of the older options file). A damaged file is set aside and the
// defaults are used.
TAppOption *GetAppOption();
// Drops the process-wide object (the next GetAppOption loads it again).
void FreeAppOption();

// Prefix of encrypted secrets in the options file.
inline constexpr const char *kOptionSecretPrefix = "enc:";
// Counterpart of DecryptOptionSecret. The result must begin with kOptionSecretPrefix, since the
// decrypting side returns text without it unchanged: a stored "abc" comes back as "abc".
QString EncryptOptionSecret(const QString &plain);
// Decrypts a stored secret; a value without the prefix is taken as plain text
// (written by an older release), one that cannot be decrypted gives "".
QString DecryptOptionSecret(const QString &stored);
