/*
 * Turns the JSON catalogue of component types into model objects and serves them by type ID, by
 * platform and to the quick search. Init sets the skin and the shared bitmaps, then Load passes
 * the resource to LoadFromBytes, which builds one TBrimComModel per entry, then the search entries
 * and the list for the current platform. Each model keeps its own copy of its JSON, and its size,
 * colour and text getters read that copy when called. The manager owns the models in FAllModels,
 * while its other lists borrow the pointers. The image folder functions take their skin from the
 * single manager, so it must be set before images are loaded.
 */
#include "components/core/UBrimComModels.h"

#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UOptionsJson.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QIODevice>
#include <QMetaEnum>

#include <stdexcept>

using json = nlohmann::ordered_json;

// Filled by Init for the chosen skin and set back to null images by Clear.
QImage SeparatorBitmap;
QImage CheckMarkBitmap;
QImage DotBitmap;
QImage HLineBitmap;
QImage VLineBitmap;

namespace {

// A missing member and a member that is not a string both give an empty string, so callers test
// isEmpty() instead of handling errors.
QString JsonText(const json *AValue)
{
    return AValue && AValue->is_string() ? QString::fromStdString(AValue->get<std::string>()) : QString();
}

// Accepts a JSON number or a number written as a string. Null, booleans, objects and unreadable
// text count as 0, so callers cannot tell a missing value from a real zero.
double JsonNumber(const json *AValue)
{
    if (!AValue)
        return 0;
    if (AValue->is_number())
        return AValue->get<double>();
    if (AValue->is_string())
        return StrToFloatDefInv(JsonText(AValue), 0);
    return 0;
}

int JsonInt(const json *AValue)
{
    return static_cast<int>(RoundHalfEven(JsonNumber(AValue)));
}

// The conversion result counts only when OptionJsonToBool reports success, so a missing or
// unreadable value is false.
bool JsonBool(const json *AValue)
{
    bool b = false;
    return AValue && OptionJsonToBool(*AValue, b) && b;
}

// The four members are edge positions, not sizes: left 10 and right 30 give a width of 20. A
// missing edge counts as 0, so an object without them gives an empty rectangle.
QRectF ContentRectOf(const json &AObject)
{
    const auto side = [&](const char *n) { return static_cast<qreal>(JsonInt(FindMemberCI(AObject, n))); };
    return QRectF(QPointF(side("left"), side("top")), QPointF(side("right"), side("bottom")));
}

// Every skin other than BcSketch, BcNone included, uses the wireframe folder.
QString SkinFolder(TBrimComponentSkinType ASkin)
{
    return ASkin == BcSketch ? QStringLiteral("sketch") : QStringLiteral("wireframe");
}

} // namespace

// ---------------------------------------------------------------- asset data

TBrimModelAssetData::TBrimModelAssetData(const json &AData) : FData(AData)
{
    FSourceID = JsonText(FindMemberCI(AData, "source"));
    FScale9 = ContentRectOf(AData);
}

// Serves the image from the resource manager's cache, which is keyed by FSourceID with its
// extension, while the resource path is built without it: "a.b.png" is loaded as "a.b". The
// returned pointer comes from the resource manager, so the caller must not delete it.
QImage *TBrimModelAssetData::GetResourceBitmap()
{
    TResourceManager &res = GetResourceManager();
    if (QImage *cached = res.GetBmpData(FSourceID))
        return cached;
    const qsizetype dot = FSourceID.lastIndexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? FSourceID : FSourceID.left(dot);
    res.AddBitmap(FSourceID, std::make_unique<QImage>(LoadBitmapFromResource(GetComponentImageFolder() + "/" + name)));
    return res.GetBmpData(FSourceID);
}

// Works like the untinted form and shares its cache key, so AColor has no effect once either form
// has stored the image.
QImage *TBrimModelAssetData::GetResourceBitmap(QRgb AColor)
{
    TResourceManager &res = GetResourceManager();
    if (QImage *cached = res.GetBmpData(FSourceID))
        return cached;
    const qsizetype dot = FSourceID.lastIndexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? FSourceID : FSourceID.left(dot);
    const QImage image = LoadBitmapFromResource(GetComponentImageFolder() + "/" + name);
    // A null image is stored as it is, since there is nothing to tint.
    res.AddBitmap(FSourceID, std::make_unique<QImage>(image.isNull() ? image : TintBitmap(image, AColor)));
    return res.GetBmpData(FSourceID);
}

// ---------------------------------------------------------------- model

TBrimComModel::TBrimComModel(const json &AData, TBrimComponentSkinType ASkinType)
    : FData(AData), FSkinType(ASkinType)
{
    // The member look-ups below expect an object, so a malformed entry is refused before anything
    // is read from it.
    if (!AData.is_object())
        throw EConvertError(QStringLiteral("A component model is not an object."));
    FTypeID = JsonText(FindMemberCI(AData, "ID"));
    FPadding = QMarginsF(0, 0, 0, 0);

    // The thumbnail folder comes from the constructor argument, not from the manager's current
    // skin. File names are lower case, so a type ID "Button" looks for "button", and for
    // "button_2x" when "use-2x" is set.
    const QString thumbs = QStringLiteral("thumbs/") + SkinFolder(ASkinType);
    FThumbBmp = LoadBitmapFromResource(thumbs + "/" + FTypeID.toLower());
    if (JsonBool(FindMemberCI(AData, "use-2x")))
        FThumBmp2x = LoadBitmapFromResource(thumbs + "/" + (FTypeID + QStringLiteral("_2x")).toLower());

    // SkinArray reads FData and FSkinType, which the initialiser list has already set. Entries
    // without a "source" are skipped, so positions in FAssetDatas may differ from positions in the
    // JSON array.
    if (const json *skin = SkinArray(); skin && skin->is_array())
        for (const json &asset : *skin)
            if (!JsonText(FindMemberCI(asset, "source")).isEmpty())
                FAssetDatas.append(new TBrimModelAssetData(asset));

    if (const json *platforms = FindMemberCI(AData, "platform"); platforms && platforms->is_array()) {
        const QMetaEnum meta = QMetaEnum::fromType<TBrimPlatform>();
        for (const json &p : *platforms) {
            const QString owner = JsonText(FindMemberCI(p, "owner"));
            // "all" is matched in lower case only. It replaces whatever was collected so far and
            // ends the loop, as later entries could add nothing.
            if (owner == QLatin1String("all")) {
                FSupportPlatforms = TBrimPlatforms{MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom};
                break;
            }
            bool ok = false;
            // The owner must be spelled exactly like an enumerator, for example "MtWeb". Unknown
            // names are skipped without an error.
            const int v = meta.keyToValue(owner.toLatin1().constData(), &ok);
            if (ok && !owner.isEmpty())
                FSupportPlatforms.Include(static_cast<TBrimPlatform>(v));
        }
    }

    if (const json *classify = FindMemberCI(AData, "classify"); classify && classify->is_object()) {
        const QString owner = JsonText(FindMemberCI(*classify, "owner"));
        bool ok = false;
        const int v = QMetaEnum::fromType<TBrimComsClassify>().keyToValue(owner.toLatin1().constData(), &ok);
        // Without a recognised section FClassify stays empty, and LoadQuickSearchEntry then leaves
        // the model out of the quick search.
        if (ok && !owner.isEmpty())
            FClassify = static_cast<TBrimComsClassify>(v);
    }
}

// The model owns its asset entries, so pointers taken from ImageAssetData() end with it.
TBrimComModel::~TBrimComModel()
{
    qDeleteAll(FAssetDatas);
}

const json *TBrimComModel::Member(const char *AName) const
{
    return FindMemberCI(FData, AName);
}

// Gives the JSON array for the model's own skin, fixed at construction. The result is nullptr for
// a skin without a list or when the member is missing, and it may be something other than an
// array, so callers check is_array() too.
const json *TBrimComModel::SkinArray() const
{
    switch (FSkinType) {
    case BcSketch:
        return Member("sketch");
    case BcWireframe:
        return Member("wireframe");
    default:
        return nullptr;
    }
}

QString TBrimComModel::GetDisplayName() const
{
    if (!FDisplayName.isEmpty())
        return FDisplayName;
    QString key = FTypeID;
    // Message names hold no brackets or spaces: a type ID "Button (Round)" is looked up as
    // "msgComTitleButtonRound".
    key.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(' '));
    TBrimMessageID id{};
    if (BrimMessageIDFromName(QStringLiteral("msgComTitle") + key, id))
        FDisplayName = MessageStrs[id];
    // A type without a title text (or texts not loaded yet) shows its type
    // ID rather than failing the component that asks.
    if (FDisplayName.isEmpty())
        return FTypeID;
    return FDisplayName;
}

// Looks in the platform family's object first and falls back to the member of the same name on the
// model itself. Mobile and pad share one family; MtCustom has none and goes straight to the
// fallback. A family value of 0 counts as not set: with web.measureWidth 0 and measureWidth 80,
// the web width is 80.
int TBrimComModel::FamilyValue(TBrimPlatform APlatform, const char *AName) const
{
    const char *family = nullptr;
    switch (APlatform) {
    case MtMobile:
    case MtPad:
        family = "mobile";
        break;
    case MtWeb:
        family = "web";
        break;
    case MtDesktop:
        family = "desktop";
        break;
    case MtBlank:
        family = "blank";
        break;
    default:
        break;
    }
    if (family)
        if (const json *f = Member(family); f && f->is_object())
            if (const int v = JsonInt(FindMemberCI(*f, AName)); v != 0)
                return v;
    return JsonInt(Member(AName));
}

int TBrimComModel::GetMeasureWidthByPlatform(TBrimPlatform APlatform) const
{
    return FamilyValue(APlatform, "measureWidth");
}

int TBrimComModel::GetMeasureHeightByPlatform(TBrimPlatform APlatform) const
{
    return FamilyValue(APlatform, "measureHeight");
}

int TBrimComModel::GetTextSizeByPlatform(TBrimPlatform APlatform) const
{
    const int size = FamilyValue(APlatform, "textSize");
    // 12 is the text size when neither the family nor the model gives one.
    return size == 0 ? 12 : size;
}

// Reads a colour written as hexadecimal text. Only a missing member yields ADefault; a member that
// is not a string or does not parse, such as "#336699", raises EConvertError, so callers of the
// colour getters must expect an exception.
TAlphaColor TBrimComModel::ColorMember(const char *AName, TAlphaColor ADefault) const
{
    const json *m = Member(AName);
    if (!m)
        return ADefault;
    const QString text = JsonText(m);
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(text));
    // The top byte is dropped, so "FF336699" gives 0x00336699. Opacity comes from the separate
    // alpha members.
    return static_cast<TAlphaColor>(v & 0x00FFFFFFu);
}

TAlphaColor TBrimComModel::GetBackgroundColor() const
{
    return ColorMember("backgroundColor", 0x00FFFFFF);
}

TAlphaColor TBrimComModel::GetBorderColor() const
{
    return ColorMember("borderColor", 0);
}

TAlphaColor TBrimComModel::GetTextColor() const
{
    return ColorMember("textColor", 0);
}

TAlphaColor TBrimComModel::GetInterlaceColor() const
{
    return ColorMember("interlaceColor", 0);
}

float TBrimComModel::NumberMember(const char *AName) const
{
    return static_cast<float>(JsonNumber(Member(AName)));
}

bool TBrimComModel::BoolMember(const char *AName) const
{
    return JsonBool(Member(AName));
}

float TBrimComModel::GetBackgroundAlpha() const
{
    return NumberMember("backgroundAlpha");
}

float TBrimComModel::GetBorderAlpha() const
{
    return NumberMember("borderAlpha");
}

float TBrimComModel::GetTextAlpha() const
{
    const float a = NumberMember("textAlpha");
    // A missing alpha reads as 0, which would hide the text, so 0 means fully opaque here. The
    // background and border alphas have no such rule and stay 0 when missing.
    return a == 0 ? 1.0f : a;
}

bool TBrimComModel::GetIsParseText() const
{
    return BoolMember("isParseText");
}

bool TBrimComModel::GetIsMultilineText() const
{
    return BoolMember("isMultilineText");
}

// Rebuilt from the JSON on every call, and the reference points to the shared FPadding member, so
// copy the value if it must outlive the model.
const QMarginsF &TBrimComModel::GetPadding() const
{
    FPadding = QMarginsF(JsonInt(Member("paddingLeft")), JsonInt(Member("paddingTop")), JsonInt(Member("paddingRight")),
                         JsonInt(Member("paddingBottom")));
    return FPadding;
}

QRectF TBrimComModel::GetScale9ContentRect() const
{
    if (FSkinType != BcSketch && FSkinType != BcWireframe)
        return QRectF();
    const json *skin = SkinArray();
    if (!skin || !skin->is_array() || skin->empty())
        return QRectF();
    // Only the first skin entry can describe the background, and its edges count only when it
    // names a "bg" image.
    const json &first = skin->front();
    if (JsonText(FindMemberCI(first, "bg")).isEmpty())
        return QRectF();
    return ContentRectOf(first);
}

// Loads the background named by the first skin entry and cuts it into the eight border pieces that
// GetSkinRects hands out. GetModel calls this on look-up, which keeps the images of unused types
// out of memory.
void TBrimComModel::LoadAssetBitmap()
{
    const json *skin = SkinArray();
    if (!skin || !skin->is_array() || skin->empty())
        return;
    const QString bg = JsonText(FindMemberCI(skin->front(), "bg"));
    if (bg.isEmpty())
        return;
    const qsizetype dot = bg.lastIndexOf(QLatin1Char('.'));
    FAssetBmp = LoadBitmapFromResource(GetComponentImageFolder() + "/" + (dot < 0 ? bg : bg.left(dot)));
    // Set as soon as a background is named, whatever the load gave, so GetModel does not try
    // again. A model without a background returns earlier and is checked anew on each look-up,
    // without loading an image.
    FAssetLoaded = true;
    const QRectF c = GetScale9ContentRect();
    // Without a stretchable middle there is nothing to cut, and the eight pieces stay empty.
    if (c.width() == 0 || c.height() == 0)
        return;
    const qreal W = FAssetBmp.width();
    const qreal H = FAssetBmp.height();
    const qreal l = c.left(), t = c.top(), r = c.right(), b = c.bottom();
    // Each piece lies between the image border and the content rectangle. For a 30x20 image with
    // edges left 10, top 5, right 20 and bottom 15, FL is 10x10 at (0,5), FT is 10x5 at (10,0) and
    // FRB is 10x5 at (20,15). The middle is not stored; it is the content rectangle itself.
    FL = QRectF(0, t, l, b - t);
    FR = QRectF(r, t, W - r, b - t);
    FT = QRectF(l, 0, r - l, t);
    FB = QRectF(l, b, r - l, H - b);
    FLT = QRectF(0, 0, l, t);
    FLB = QRectF(0, b, l, H - b);
    FRT = QRectF(r, 0, W - r, t);
    FRB = QRectF(r, b, W - r, H - b);
}

// ---------------------------------------------------------------- search entry

TBrimComModelManager::TSearchData::TSearchData(TBrimComModel *AModel) : FComModel(AModel)
{
    const QString name = AModel->GetDisplayName();
    switch (LanguageManager->CurrentLocale()) {
    case mslChinese: {
        const QString initials = GetPinyinInitials(name).toUpper();
        FMacthContent = AModel->TypeID() + "," + initials;
        // Names whose initials begin with D can also be found with a t in its place: "DHK" adds
        // "tHK".
        if (initials.startsWith(QLatin1Char('D'), Qt::CaseInsensitive))
            FMacthContent += "," + QStringLiteral("t") + initials.mid(1);
        FMacthContent += "," + name + "," + JsonText(AModel->Member("searchText"));
        break;
    }
    case mslJapanese:
        FMacthContent = AModel->TypeID() + "," + name;
        break;
    default:
        FMacthContent = name;
        break;
    }
}

// ---------------------------------------------------------------- manager

TBrimComModelManager::~TBrimComModelManager()
{
    Clear();
}

// The borrowed lists and search entries go first and the models last, so no list of the manager is
// left with a deleted pointer. Model pointers and search entries obtained earlier must not be used
// after this call.
void TBrimComModelManager::Clear()
{
    for (QImage *bmp : {&SeparatorBitmap, &CheckMarkBitmap, &DotBitmap, &HLineBitmap, &VLineBitmap})
        *bmp = QImage();
    FHistoryModels.clear();
    FModels.clear();
    FSearchDict.clear();
    qDeleteAll(FAllModels);
    FAllModels.clear();
}

void TBrimComModelManager::Init(TBrimComponentSkinType ASkinType)
{
    Clear();
    // Must precede the folder call below, because GetCommonsFolder reads the skin back from the
    // manager.
    FComponentSkinType = ASkinType;
    // The shared glyphs and the drawer thumbnails are resources of this library.
    BRIM_INIT_RESOURCE(ComCoreResources);
    BRIM_INIT_RESOURCE(ComThumbResources);
    const QString commons = GetCommonsFolder();
    SeparatorBitmap = LoadBitmapFromResource(commons + "/separator");
    CheckMarkBitmap = LoadBitmapFromResource(commons + "/CheckMark");
    DotBitmap = LoadBitmapFromResource(commons + "/Dot");
    HLineBitmap = LoadBitmapFromResource(commons + "/HLine_1");
    VLineBitmap = LoadBitmapFromResource(commons + "/VLine_1");
}

// Appends to the catalogue without emptying it, so call Init or Clear first when the old models
// should go. Models take the skin set at this moment; changing the skin later does not alter those
// already built.
bool TBrimComModelManager::LoadFromBytes(const QByteArray &AData)
{
    try {
        QByteArray data = AData;
        if (data.startsWith("\xEF\xBB\xBF"))
            data.remove(0, 3);
        const json root = json::parse(data.constData(), data.constData() + data.size());
        const json *models = FindMemberCI(root, "comModels");
        if (!models || !models->is_array())
            return false;
        for (const json &m : *models)
            FAllModels.append(new TBrimComModel(m, FComponentSkinType));
        // Both steps walk FAllModels, so they come after the loop that fills it.
        LoadQuickSearchEntry();
        RebuildModels();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TBrimComModelManager::Load()
{
    // Registered here as well as in Init, because the constructors called from LoadFromBytes load
    // thumbnails from these resources.
    BRIM_INIT_RESOURCE(ComCoreResources);
    BRIM_INIT_RESOURCE(ComThumbResources);
    try {
        const std::unique_ptr<QIODevice> stream = GetResourceStream(QStringLiteral("comsModel"));
        return LoadFromBytes(stream->readAll());
    } catch (const std::exception &) {
        return false;
    }
}

// A linear search that returns the first match if an ID occurs twice. It does not load the
// background image, unlike GetModel.
TBrimComModel *TBrimComModelManager::FindModel(const QString &ATypeID) const
{
    for (TBrimComModel *m : FAllModels)
        if (m->TypeID() == ATypeID)
            return m;
    return nullptr;
}

TBrimComModel *TBrimComModelManager::GetModel(const QString &ATypeID)
{
    TBrimComModel *m = FindModel(ATypeID);
    if (m && !m->IsAssetBitmapLoaded())
        m->LoadAssetBitmap();
    return m;
}

// Goes through the type ID, so the history receives the catalogue's own model for that ID and not
// necessarily the pointer passed in. Null is ignored.
void TBrimComModelManager::AddHistory(TBrimComModel *AModel)
{
    if (AModel)
        AddHistory(AModel->TypeID());
}

// Keeps the most recent type first and each type once: using C with the history A, B, C gives C,
// A, B. A type already in front changes nothing, and an ID not in the catalogue is ignored.
void TBrimComModelManager::AddHistory(const QString &ATypeID)
{
    for (int i = 0; i < FHistoryModels.size(); ++i) {
        if (FHistoryModels[i]->TypeID() != ATypeID)
            continue;
        if (i == 0)
            return;
        FHistoryModels.removeAt(i);
        break;
    }
    TBrimComModel *model = FindModel(ATypeID);
    if (!model)
        return;
    // The history holds at most 12 models. A type being moved to the front was removed above, so
    // it never pushes another one out.
    if (FHistoryModels.size() >= 12)
        FHistoryModels.removeLast();
    FHistoryModels.prepend(model);
}

void TBrimComModelManager::LoadQuickSearchEntry()
{
    FSearchDict.clear();
    // The test asks whether a section is present, not what its value is, so a section whose
    // enumerator equals 0 still counts.
    for (TBrimComModel *m : FAllModels)
        if (m->ComClassify())
            FSearchDict.insert(m, std::make_shared<TSearchData>(m));
}

// Drops the cached names so that the next request reads them in the current language. The match
// texts of the search entries are separate and keep the old language until LoadQuickSearchEntry
// runs.
void TBrimComModelManager::ResetComModelDispalyName()
{
    for (TBrimComModel *m : FAllModels)
        m->ResetDisplayName();
}

void TBrimComModelManager::SetPlatforms(TBrimPlatform AValue)
{
    FPlatform = AValue;
    RebuildModels();
}

// Filters the catalogue by the current platform and keeps its order. The positions in FModels are
// the indexes that GetItem takes, so an index kept from before a platform change may mean another
// model.
void TBrimComModelManager::RebuildModels()
{
    FModels.clear();
    for (TBrimComModel *m : FAllModels)
        if (m->SupportPlatforms().Contains(FPlatform))
            FModels.append(m);
}

// The handwriting font is used for skins other than wireframe, and only when the interface is not
// Chinese.
QString TBrimComModelManager::FontFamily() const
{
    if (FComponentSkinType == BcWireframe || LanguageManager->CurrentLocale() == mslChinese)
        return GetDefaultFontFamily();
    return QStringLiteral("Segoe Print");
}

TAlphaColor TBrimComModelManager::GetDefaultSelectedColor() const
{
    // These values carry an opaque alpha in the top byte, unlike the model colours, whose top byte
    // is cleared.
    return FComponentSkinType == BcSketch ? 0xFFCCCCCC : 0xFF41C7DB;
}

ISearchDataPtr TBrimComModelManager::GetItem(int AIndex)
{
    if (AIndex < 0 || AIndex >= FModels.size())
        throw std::out_of_range("Argument out of range");
    // GetCount includes models that have no search entry. For those the look-up yields a null
    // pointer, which callers must test for.
    return FSearchDict.value(FModels[AIndex]);
}

// Created on the first call and destroyed at program exit, when its destructor runs Clear.
TBrimComModelManager &ComModelManager()
{
    static TBrimComModelManager manager;
    return manager;
}

QString GetThumbsFolder()
{
    return QStringLiteral("thumbs/") + SkinFolder(ComModelManager().ComponentSkinType());
}

QString GetCommonsFolder()
{
    return QStringLiteral("components/") + SkinFolder(ComModelManager().ComponentSkinType()) + "/commons";
}

QString GetComponentImageFolder()
{
    return QStringLiteral("components/") + SkinFolder(ComModelManager().ComponentSkinType());
}

// Unlike the other cached look-ups here, a failed load is not stored, so the next request for the
// key tries again.
QImage *GetCachedBitmap(const QString &AKey, const QString &AResourcePath)
{
    TResourceManager &res = GetResourceManager();
    if (QImage *cached = res.GetBmpData(AKey))
        return cached;
    QString path = AResourcePath;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts as the start of an extension only after the last slash, so "v1.2/icon" stays
    // whole. With neither dot nor slash both positions are -1 and the path is kept.
    if (dot > path.lastIndexOf(QLatin1Char('/')))
        path.remove(path.mid(dot));
    const QImage image = LoadBitmapFromResource(path);
    if (image.isNull())
        return nullptr;
    res.AddBitmap(AKey, std::make_unique<QImage>(image));
    return res.GetBmpData(AKey);
}
