/*
 * Carries looks between components and style entries. Capturing reads a component's published
 * properties as text and files each under its style key; applying takes the same table the other
 * way, writes only the properties whose text differs, and notes each first write in an undo
 * command and in a restore list used on failure. The preview applies a style to a temporary
 * component in the page's root group and snaps it. TComStyleOps joins these steps to the library
 * index and the current library: an entry is loaded from its file before it is applied and cleared
 * afterwards, and a captured style gets its files before the library and the index are saved.
 */
#include "libraries/styles/UComStyleLibraryUtils.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComHooks.h"
#include "components/core/UBrimGroup.h"
#include "editor/UUndo.h"
#include "editor/UWorkerPictures.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "options/UAppRuntimeOptions.h"
#include "properties/UBrimPropConsts.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QMetaType>
#include <QPointer>

#include <cmath>

namespace {

// Rows hold plain C strings, so the table is constant data that needs no start-up code.
// TStyleKeyTable turns both columns into QString with fromLatin1, so they have to stay Latin-1.
struct TStyleKeyRow
{
    const char *PropName;
    // Capturing files a value under this text and applying looks it up by the same text, so a
    // changed spelling would no longer find what existing styles hold. Several properties may
    // share a key: HCurlyDirection and VCurlyDirection both use direction, and applying a style
    // gives each of them the same text.
    const char *StyleKey;
};

// In the order of registration.
const TStyleKeyRow KStyleKeyRows[] = {
    {"TooltipDirection", "tipCornerDirection"},
    {"Color", "color"},
    {"Alpha100", "opacity"},
    {"CellWidth", "itemWidth"},
    {"CellHeight", "itemHeight"},
    {"CellLineVisible", "cellBorderVisible"},
    {"CellLineColor", "cellBorderColor"},
    {"CellLineDashMode", "cellBorderDashMode"},
    {"CellLineWidth", "cellBorderThinckness"},
    {"BorderVisible", "borderVisible"},
    {"BorderMode", "borderMode"},
    {"BorderColor", "borderColor"},
    {"DashMode", "dashMode"},
    {"Thickness", "thickness"},
    {"SelectedTextColor", "selectedTextColor"},
    {"SelectedColor", "selectedColor"},
    {"ShapeTypeEnum", "shapeBorderType"},
    {"IconSize", "iconSize"},
    {"Style", "style"},
    {"IconColor", "iconColor"},
    {"HoveredColor", "hoverdColor"},
    {"ShowHover", "showHover"},
    {"Size", "size"},
    {"ShowText", "showText"},
    {"TriangleDirection", "triangleDirection"},
    {"ForegroundColor", "ForegroundColor"},
    {"IsShowIndicator", "isShowIndicator"},
    {"IndicatorType", "indicatorType"},
    {"IndicatorDirection", "indicatorDirection"},
    {"IndicatorPercentWidth", "indicatorPercentWidth"},
    {"IndicatorHeight", "indicatorHeight"},
    {"DividerPercentHeight", "dividerPercentHeight"},
    {"DividerColor", "dividerColor"},
    {"RadiusIsPercent", "radiusIsPercent"},
    {"Radius", "radius"},
    {"IsCurved", "isCurved"},
    {"ArrowPointShowModes", "arrowPointShowMode"},
    {"TextFontFamily", "textFontFamily"},
    {"FontWeightStyle", "weightStyle"},
    {"TextSize", "textSize"},
    {"StylesEnum", "textStyles"},
    {"TextHAlignEnum", "textAlign"},
    {"TextVAlignEnum", "textVAlign"},
    {"TextColor", "textColor"},
    {"LineSpacingMultiple", "lineSpacingMultiple"},
    {"IsTextPosCenter", "isTextPosCenter"},
    {"TextBackgroundColor", "textBackgroundColor"},
    {"TextBorderColor", "textBorderColor"},
    {"TextWordWrap", "textWordWrap"},
    {"TextPadding", "textPadding"},
    {"IsInterlace", "isInterlace"},
    {"InterlaceColor", "interlaceColor"},
    {"IsOpen", "isOpen"},
    {"ShowVerticalScrollBar", "verticalScrollbarShow"},
    {"VScrollProgress", "verticalScrollbarProgress"},
    {"ShowHorizontalScrollBar", "horizontalScrollbarShow"},
    {"HScrollProgress", "horizontalScrollbarProgress"},
    {"Status", "status"},
    {"ButtonStatus", "buttonStatus"},
    {"TabHeight", "tabHeight"},
    {"TabWidth", "tabWidth"},
    {"IsShowHead", "showHeader"},
    {"TipDirection", "topCornerDirection"},
    {"CheckBoxStatus", "state"},
    {"Progress", "progress"},
    {"TrackColor", "trackColor"},
    {"IndicatorColor", "indicatoryColor"},
    {"BarStyle", "barStyle"},
    {"HCurlyDirection", "direction"},
    {"VCurlyDirection", "direction"},
    {"TabPosition", "tabPosition"},
    {"BtnSelection", "selection"},
    {"IsFullScreen", "fullScreen"},
    {"Transparent", "isTransparent"},
    {"PhoneStatus", "phoneType"},
    {"ShowBack", "showBack"},
    {"ShowMenu", "showMenu"},
    {"StrokeThickness", "strokeThickness"},
    {"TextDirection", "textDirection"},
    {"ItemHeight", "itemHeight"},
    {"ShowMin", "showMin"},
    {"ShowMax", "showMax"},
    {"ShowClose", "showClose"},
    {"ShowDrag", "showDrag"},
    {"TopHeight", "topHeight"},
    {"BottomHeight", "bottomHeight"},
    {"CanInput", "canInput"},
    {"RowCount", ""},
    {"FlipHorizontal", "flipHorizontal"},
    {"FlipVertical", "flipVertical"},
    {"ShowHLine", "showHLine"},
    {"ShowVLine", "showVLine"},
    {"FitMode", "fitMode"},
    {"ColumnCount", "columnCount"},
    {"ColumnGap", "columnGap"},
    {"RowGap", "rowGap"},
    {"Gap", "gap"},
    {"IsShowTabBar", "isShowTabBar"},
    {"RadioDirection", "textDirection"},
    {"ContentLayout", "contentLayout"},
    {"KeyboardType", "keyboardType"},
    {"ShowAlarm", "showAlarm"},
    {"AlarmColor", "AlarmColor"},
    {"OnColor", "onColor"},
    {"OffColor", "offColor"},
    {"IsShowBackground", "isShowBackground"},
    {"IsBackgroundFade", "isBackgroundFade"},
    {"TabStyle", "tabStyle"},
    {"TabDirection", "tabDirection"},
    {"TabColor", "tabColor"},
    {"TabEdge", "tabEdge"},
    {"PageContrlShape", "shapeType"},
    {"VTabDirection", "direction"},
    {"HTabDirection", "direction"},
    {"ScreenDirection", "direction"},
    {"KeyBoardDirection", "direction"},
    {"PointyDirection", "direction"},
    {"ShowSeparator", "showSeparator"},
    {"SeparatorColor", "separatorColor"},
    {"NodeIconStyle", "iconStyle"},
    {"SliderShapeType", "sliderShapeTyype"},
    {"IconVisible", "iconVisible"},
    {"AxisVisible", "axisvisible"},
    {"CheckBoxVisible", "checkboxvisible"},
    {"TreeLineVisible", "treelinevisible"},
    {"AvatarTypeEnum", "avatarType"},
    {"AvatarShapeStyle", "avatarShapeStyle"},
    {"IconColorStyle", "avatarColorStyle"},
    {"AvatarBorderColor", "avatarBackgroundColor"},
    {"AvatarColor", "avatarColor"},
    {"SliderColor", "sliderColor"},
    {"DataGridHeaderHeight", "headerHeight"},
    {"HeaderColor", "headerColor"},
    {"HeaderTextColor", "headerTextColor"},
    {"InputModel", "inputModel"},
    {"TriangleType", "triangleType"},
    {"IsAutoSize", "isAutoSize"},
    {"RotationAngle", "rotationAngle"},
    {"IconBorderMode", "buttonStyle"},
    {"PlayInterval", "playInterval"},
    {"IsAutoPlay", "isAutoPlay"},
    {"CanVertScroll", "canVertScroll"},
    {"CanHoriScroll", "canHoriScroll"},
    {"ShowScrollBars", "showScrollBars"},
};

// Lookup table built from the rows, with a count of the Add calls beside it. The two numbers
// differ once a name comes twice: TrackColor makes one entry in Map but two registrations.
struct TStyleKeyTable
{
    QHash<QString, QString> Map;
    // Counts calls of Add, not entries, so a later RegisterStyleKey raises it as well.
    int Registrations = 0;
    TStyleKeyTable()
    {
        for (const TStyleKeyRow &r : KStyleKeyRows)
            Add(QString::fromLatin1(r.PropName), QString::fromLatin1(r.StyleKey));
        // Registered a second time with the same key, as it always was.
        Add(QStringLiteral("TrackColor"), QStringLiteral("trackColor"));
    }
    void Add(const QString &AName, const QString &AKey)
    {
        // An existing name has its key replaced, so the last registration wins.
        Map.insert(AName, AKey);
        ++Registrations;
    }
};

// The table is built on the first call, so a registration that runs during static initialisation
// of another unit still finds it complete.
TStyleKeyTable &StyleKeys()
{
    static TStyleKeyTable table;
    return table;
}

// Written a second time at the end of StyleApplyToCom. That pass follows the sorted order of the
// first one (ColumnCount, FontWeightStyle, Radius), not the order of this list.
const QStringList KStyleLateProps = {QStringLiteral("Radius"), QStringLiteral("FontWeightStyle"),
                                     QStringLiteral("ColumnCount")};
// None of these has a row in the table above, so the preview copies them straight from the
// component instead of expecting them in the style.
const QStringList KStylePreviewSources = {QStringLiteral("SvgData"), QStringLiteral("IconData"), QStringLiteral("URL"),
                                          QStringLiteral("IsAutoTextColor")};
// Side of the square that a preview is scaled down into; a component whose minimum size is larger
// widens the box for itself.
constexpr int KStylePreviewBox = 300;

// Properties whose value on the component is in another unit than the page
// XML writes under the style key: the style keeps the XML's unit, so that the
// type defaults (also in that unit) apply correctly.
double StyleUnitScale(const QString &APropName)
{
    // The component's value is the style's value times this factor: an opacity of 0.5 in the style
    // is an Alpha100 of 50 on the component.
    return APropName == QLatin1String("Alpha100") ? 100.0 : 1.0;
}

// The text made here is both stored on capture and compared on application. Changing the format of
// a type would make an unchanged property look different from the value in an already saved style,
// and it would be written again.
QString StyleValueText(const QVariant &AValue)
{
    switch (AValue.metaType().id()) {
    case QMetaType::Bool:
        return BoolToStr(AValue.toBool());
    case QMetaType::Float:
    case QMetaType::Double:
        return FloatToStrInv(AValue.toDouble());
    default:
        return AValue.toString();
    }
}

QString StyleReadText(TBrimComponent *ACom, const QString &APropName)
{
    const QVariant v = ACom->GetComponentPropValue(APropName);
    const double scale = StyleUnitScale(APropName);
    if (scale != 1.0)
        return FloatToStrInv(v.toDouble() / scale);
    return StyleValueText(v);
}

// The value to write for a style text (in the component's unit).
QVariant StyleWriteValue(const QString &APropName, const QString &AText)
{
    const double scale = StyleUnitScale(APropName);
    if (scale != 1.0) {
        bool ok = false;
        const double v = AText.toDouble(&ok);
        // A text of 0.25 becomes the number 25. A text that is no number is passed on unchanged,
        // so it is the property setter that has to deal with it.
        return ok ? QVariant(v * scale) : QVariant(AText);
    }
    // Goes out as a string; turning it into the property's own type is left to
    // SetComponentPropValue.
    return QVariant(AText);
}

// Climbs the parent groups to the topmost component. The answer is null for a null component and
// when the topmost one is not a group; a group without a parent is its own root.
TBrimGroup *StyleRootGroupOf(TBrimComponent *ACom)
{
    TBrimComponent *c = ACom;
    while (c && c->ParentGroupCom())
        c = c->ParentGroupCom();
    return c ? dynamic_cast<TBrimGroup *>(c) : nullptr;
}

} // namespace

// Refers to the live table, not to a copy: a RegisterStyleKey call while a caller iterates over it
// would change the hash under the iterator.
const QHash<QString, QString> &StyleKeyMap()
{
    return StyleKeys().Map;
}

int StyleKeyRegistrationCount()
{
    return StyleKeys().Registrations;
}

// Replaces the key of a name that is already known, and takes effect for captures and applications
// from then on.
void RegisterStyleKey(const QString &APropName, const QString &AStyleKey)
{
    StyleKeys().Add(APropName, AStyleKey);
}

// An unknown name gives an empty string, the same answer as a name registered with an empty key,
// so callers need one test for both.
QString StyleKeyOf(const QString &APropName)
{
    return StyleKeys().Map.value(APropName);
}

// Raises on a null component. AddComStyle catches that, logs it and answers an empty ID.
void BuilderComStyleEntry(TBrimComponent *ACom, TComStyleEntry &AEntry)
{
    if (!ACom)
        throw ETalvikError(QStringLiteral("No component."));
    for (const QString &name : ACom->PublishedPropertyNames()) {
        const QString key = StyleKeyOf(name);
        // A key alone is not enough for capture: TPropMap must also allow the property to be
        // copied. Applying a style tests only the key.
        if (key.isEmpty() || !TPropMap::GetIsSupportStyleCopy(name))
            continue;
        AEntry.AppendProp(key, StyleReadText(ACom, name));
    }
    AEntry.SetComTypeID(ACom->TypeID());
    // Each capture gets a fresh ID, so capturing one component twice makes two separate styles.
    AEntry.SetStyleID(NewStyleGuid());
}

void NotifyPropChanged(TBrimComponent *ACom, const QString &APropName, const QVariant &ANewValue,
                       const QVariant &AOldValue, bool AIsForce)
{
    // Components without a repeat ID have no repeater to tell, so nothing is sent for them.
    if (!ACom || ACom->RepeatID().isEmpty())
        return;
    // Force is for callers that pass the same value as new and old, such as the restore and the
    // second write of the late properties; without it their messages would stop here.
    if (!AIsForce && ANewValue == AOldValue)
        return;
    ACom->DispatchEvent(std::make_unique<TBrimComPropertyChangeMessage>(APropName, ANewValue, nullptr, false));
}

namespace {
// One property as it was before a style touched it. The records of a whole application are
// gathered in order, so they can be undone backwards.
struct TStyleRestoreRec
{
    // Becomes null when the component is destroyed, and StyleRestoreValues then skips the record.
    QPointer<TBrimComponent> Com;
    QString Name;
    QVariant Old;
};
// Holds the hook set by SetStyleApplyFault. It is empty until then, so it has to be tested before
// it is called.
std::function<bool(TBrimComponent *, const QString &)> &StyleApplyFault()
{
    static std::function<bool(TBrimComponent *, const QString &)> f;
    return f;
}
// Puts back what an application changed, newest first; errors are only logged.
void StyleRestoreValues(const QList<TStyleRestoreRec> &AList)
{
    // Backwards, so that side effects unwind in the right order. Applying writes FontWeightStyle
    // before TextFontFamily, by name; going back, the family is restored first and the weight
    // after it, so a weight reset by the family change is put right by the next step.
    for (int i = AList.size() - 1; i >= 0; --i) {
        const TStyleRestoreRec &r = AList[i];
        if (!r.Com)
            continue;
        // Each record has its own try, so one property that refuses its old value does not keep
        // the rest from being restored.
        try {
            r.Com->SetComponentPropValue(r.Name, r.Old);
            NotifyPropChanged(r.Com, r.Name, r.Old, r.Old, true);
        } catch (const std::exception &e) {
            TLogger::GetInstance()->Error(QStringLiteral("Restoring ") + r.Name + QStringLiteral(" : ")
                                          + QString::fromUtf8(e.what()));
        }
    }
}
// ARestore belongs to the caller and is filled as the work goes on, so after an exception it still
// tells what has to be put back. This function restores nothing itself.
std::unique_ptr<TPropertyCmd> StyleApplyToCom(TBrimComponent *ACom, const TComStyleEntry &AStyle, bool AIsLastCom,
                                              QList<TStyleRestoreRec> &ARestore);
} // namespace

// Stays in force for later applications until another function is set; an empty one turns it off.
void SetStyleApplyFault(std::function<bool(TBrimComponent *ACom, const QString &APropName)> AFault)
{
    StyleApplyFault() = std::move(AFault);
}

// The command is only handed back, not given to an undo manager, so a caller that drops it keeps
// the changes without an undo step, as the preview does.
std::unique_ptr<TPropertyCmd> ApplyStyleToCom(TBrimComponent *ACom, const TComStyleEntry &AStyle, bool AIsLastCom)
{
    // Declared outside the try so that it outlives the failed call and the handler can use it.
    QList<TStyleRestoreRec> restore;
    try {
        return StyleApplyToCom(ACom, AStyle, AIsLastCom, restore);
    } catch (...) {
        StyleRestoreValues(restore);
        throw;
    }
}

namespace {
// Walks the published properties that have a key and a value in the style, writes those that
// differ, then writes the late ones again. ACom must not be null, as it is used at once.
std::unique_ptr<TPropertyCmd> StyleApplyToCom(TBrimComponent *ACom, const TComStyleEntry &AStyle, bool AIsLastCom,
                                              QList<TStyleRestoreRec> &ARestore)
{
    auto cmd = std::make_unique<TPropertyCmd>();
    QStringList names = ACom->PublishedPropertyNames();
    // Sorting makes the order of writes, undo entries and messages independent of the order in
    // which a component publishes its properties.
    names.sort(Qt::CaseSensitive);
    QList<QPair<QString, QVariant>> late;
    QStringList changed;
    for (const QString &name : names) {
        const QString key = StyleKeyOf(name);
        TStyleProp prop;
        if (key.isEmpty() || !AStyle.TryGetValue(key, prop))
            continue;
        const QVariant oldValue = ACom->GetComponentPropValue(name);
        // Compared as text in the style's unit, because that is the form the style holds. An
        // Alpha100 of 50 is compared as 0.5; when the texts agree there is no write, no undo entry
        // and no message.
        if (StyleReadText(ACom, name) == prop.PropValue())
            continue;
        const QVariant newValue = StyleWriteValue(name, prop.PropValue());
        // Stands before the record and the write, so a property made to fail here has not been
        // touched.
        if (StyleApplyFault() && StyleApplyFault()(ACom, name))
            throw ETalvikError(QStringLiteral("Cannot set ") + name);
        // Recorded before the write, so a setter that raises halfway is still covered by the
        // restore.
        ARestore.append({ACom, name, oldValue});
        ACom->SetComponentPropValue(name, newValue);
        // Read back because the value sent is usually a string and the component may convert or
        // adjust it. The command and the message then carry what the component really holds, in
        // the same type as the old value.
        const QVariant written = ACom->GetComponentPropValue(name);
        cmd->AddPropValue(ACom, name, oldValue, written, false, true);
        NotifyPropChanged(ACom, name, written, oldValue, false);
        // Keeps the value asked for rather than the one read back, so the second write repeats the
        // original request.
        if (KStyleLateProps.contains(name))
            late.append({name, newValue});
        if (AIsLastCom)
            changed << name;
    }
    // Other properties may have changed these on the way (a new font family
    // resets the weight), so they are set once more, last.
    for (const auto &[name, value] : late) {
        // Adds no second undo entry or restore record, since the first pass made both for this
        // property.
        ACom->SetComponentPropValue(name, value);
        const QVariant written = ACom->GetComponentPropValue(name);
        NotifyPropChanged(ACom, name, written, written, true);
    }
    // The editor is told once per application, with the last component and the names changed on
    // it, rather than once for each component. A component outside a page, or on one without an
    // editor, skips this.
    if (AIsLastCom && ACom->PageLayer())
        if (IWorkerEditor *editor = ACom->PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(ACom, changed, true);
    return cmd;
}
} // namespace

// Works inside the live page: the temporary component is created in the root group of ACom while
// the worker is marked as frozen, and the cleanup object takes it out again on every way out,
// exceptions included. Raises when ACom has no root group or the type cannot be created.
QImage MakeStylePreviewBitmap(TBrimComponent *ACom, const TComStyleEntry &AEntry)
{
    TBrimGroup *root = StyleRootGroupOf(ACom);
    if (!root)
        throw ETalvikError(QStringLiteral("The component is on no page."));
    const QString option = QStringLiteral("isFreezedWorker");
    const QVariant frozen = TAppRuntimeOptions::GetProperties(option);
    TAppRuntimeOptions::SetProperties(option, true);
    TBrimComponent *temp = nullptr;
    struct TStylePreviewCleanup
    {
        TBrimGroup *Root;
        // A reference to the pointer, because temp is still null when the cleanup object is made.
        // A copy would stay null and the component would be left in the page.
        TBrimComponent *&Temp;
        QString Option;
        QVariant Frozen;
        ~TStylePreviewCleanup()
        {
            // The component goes first and the option is reset second, so the deletion also runs
            // while frozen.
            if (Temp)
                Root->DeleteCom2(Temp, false, false, false);
            // An option that was never set reads as an invalid value and is put back as false.
            TAppRuntimeOptions::SetProperties(Option, Frozen.isValid() ? Frozen : QVariant(false));
        }
    } cleanup{root, temp, option, frozen};
    temp = root->CreateNewCom(ACom->TypeID(), QPointF(0, 0), false, QString());
    if (!temp)
        throw ETalvikError(QStringLiteral("Cannot create a component of type ") + ACom->TypeID());
    ApplyStyleToCom(temp, AEntry, false); // the preview is not undoable
    for (const QString &name : KStylePreviewSources) {
        if (!temp->HasPublishedProperty(name) || !ACom->HasPublishedProperty(name))
            continue;
        const QVariant value = ACom->GetComponentPropValue(name);
        // An empty SvgData or IconData is not copied, so the temporary component keeps what it was
        // created with. The other two are copied even when empty.
        if ((name == QLatin1String("SvgData") || name == QLatin1String("IconData"))
            && (!value.isValid() || value.toString().isEmpty()))
            continue;
        temp->SetComponentPropValue(name, value);
    }
    // The preview shows the component at its own proportions.
    temp->SetSize(ACom->GetWidth(), ACom->GetHeight());
    const QSizeF minSize = temp->MinSize();
    // The larger of 300 and the minimum size: a minimum width of 400 gives a box 400 wide, while
    // the height stays at 300 if its minimum is smaller.
    const double boxW = std::max<double>(KStylePreviewBox, minSize.width());
    const double boxH = std::max<double>(KStylePreviewBox, minSize.height());
    const double w = temp->GetWidth(), h = temp->GetHeight();
    double ratio = 1.0;
    // One ratio for both sides keeps the proportions, and the 1.0 prevents enlarging. 600 by 200
    // gives min(0.5, 1.5, 1.0) = 0.5 and so 300 by 100; 100 by 50 stays as it is. A zero side
    // would divide by zero, so the size is then left alone.
    if (w > 0 && h > 0)
        ratio = std::min({boxW / w, boxH / h, 1.0});
    temp->SetSize(float(std::round(w * ratio)), float(std::round(h * ratio)));
    QImage image;
    if (IWorkerPictureMaker *maker = WorkerPictureMaker())
        image = maker->SnapComponent(temp, 1.0f);
    // Without a picture maker, or when it returns nothing, the caller gets a transparent picture
    // of at least 1 by 1 to store as thumbnail.
    if (image.isNull()) {
        image = QImage(std::max(1, int(std::round(temp->GetWidth()))), std::max(1, int(std::round(temp->GetHeight()))),
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    return image;
}

// Builds the entry and its picture first, then adds it to the target library, writes the files,
// and saves the library and the index last. A capture that fails is logged and answers an empty
// ID; later failures reach the caller as exceptions.
QString TComStyleOps::AddComStyle(TBrimComponent *ACom)
{
    TLogger *log = TLogger::GetInstance(QStringLiteral("TComStyleLibraryManager"));
    QString targetID = FCurrent.ID();
    if (targetID.isEmpty() && FIndex.First())
        targetID = FIndex.First()->ID;
    // A library object of its own, apart from FCurrent, which is why the new style is added to
    // both further down.
    std::unique_ptr<TStyleLibrary> target = targetID.isEmpty() ? nullptr : FIndex.GetStyleLibrary(targetID);
    if (!target) {
        log->Trace(QStringLiteral("AddComStyle library is null."));
        return QString();
    }
    auto entry = std::make_unique<TComStyleEntry>(target.get());
    try {
        BuilderComStyleEntry(ACom, *entry);
    } catch (const std::exception &e) {
        log->Trace(QStringLiteral("AddComStyle BuilderComStyleEntry exception."));
        log->Error(QString::fromUtf8(e.what()));
        return QString();
    }
    entry->SetOwner(FUserEmail);
    const QString styleID = entry->StyleID();
    // Made before the entry joins the library, so a failure here leaves the library as it was.
    const QImage preview = MakeStylePreviewBitmap(ACom, *entry);
    // The entry moves into the target below, which owns it from then on; this pointer is good only
    // while the entry stays in that list.
    TComStyleEntry *added = entry.get();
    std::unique_ptr<TComStyleEntry> copy = entry->Clone();
    TComStyleList *list = target->AppendComStyle(std::move(entry));
    try {
        if (!QDir().mkpath(target->ThumbsPath()) || !QDir().mkpath(target->StylesPath()))
            throw ETalvikError(QStringLiteral("UnKnown Error."));
        QByteArray png;
        {
            // The inner block ends the buffer's life before the bytes are used.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            preview.save(&buffer, "PNG");
        }
        if (!StyleWriteFile(added->ThumbFile(), png))
            throw ETalvikError(QStringLiteral("Cannot write ") + added->ThumbFile());
        added->SaveToFile();
        if (TLibraryRec *rec = FIndex.ItemByID(target->ID()))
            rec->SetIsModify(true);
        // Cleared just as ApplyStyle2Com clears an entry after use: the properties are loaded from
        // the file when they are needed.
        copy->Clear();
        if (FCurrent.ID().isEmpty() || FCurrent.ID() == target->ID())
            FCurrent.AppendComStyle(std::move(copy));
    } catch (...) {
        // The file name comes from the entry, so it has to be read before RemoveStyle takes the
        // entry out of the list.
        QFile::remove(added->ThumbFile());
        list->RemoveStyle(styleID);
        throw;
    }
    target->Save();
    FIndex.Save();
    // The manager leaves this unset and informs its own listeners once the call returns.
    if (OnChange)
        OnChange(atAddStyle);
    return styleID;
}

// Joins the commands of all the components into one array, so a single undo takes back the whole
// application. With an empty list nothing is written and the answer is still true.
bool TComStyleOps::ApplyStyle2Com(const QList<TBrimComponent *> &AComs, TComStyleEntry &AStyle)
{
    auto all = std::make_unique<TCmdArray>();
    bool ok = true;
    // Shared by all components: if the third one fails, the changes on the first two are put back
    // too.
    QList<TStyleRestoreRec> restore;
    try {
        AStyle.LoadFromFile();
        TBrimGroup *group = AComs.isEmpty() ? nullptr : AComs.first()->ParentGroup();
        for (int i = 0; i < AComs.size(); ++i)
            all->AddCommand(StyleApplyToCom(AComs[i], AStyle, i == AComs.size() - 1, restore).release());
        if (group)
            group->RefreshSelectFrame();
        // Without an undo manager the changes stay but cannot be undone.
        if (FUndoManager)
            FUndoManager->AddCommand(std::move(all));
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.ApplyStyle2Com : ")
                                      + QString::fromUtf8(e.what()));
        // Nothing of a failed application stays: every component goes back.
        StyleRestoreValues(restore);
        ok = false;
    }
    // Runs after success and after a handled failure alike, so the entry does not stay loaded.
    AStyle.Clear();
    return ok;
}
