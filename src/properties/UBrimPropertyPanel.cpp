/*
 * Creates one row per chosen property and shows, fills and arranges those rows for the current
 * selection. Initia makes the rows from the property map, using the filters and layout settings
 * put in place by the subclass constructors, so it must run after them. LoadProperties then has
 * the builder make property objects for the selected components and matches them by name to
 * editors and rows. FRows, FEntryNames, FPropEntryList and FPropControlCacheList share one index,
 * so code that changes one must keep the others in step.
 */
#include "properties/UBrimPropertyPanel.h"

#include <QResizeEvent>

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "interactions/UBrimLinksData.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "properties/UBrimInteractiveStatePopupPanel.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropertyControl.h"
#include "talvik/TalvikError.h"

#include <QMessageBox>

namespace {

constexpr int kRowHeight = 22;
constexpr int kRowGap = 4;
constexpr int kStateButtonWidth = 18;
constexpr int kStateGlyphSize = 14;

bool IsComposite(TBrimComponent *ACom)
{
    return dynamic_cast<ICompositeCom *>(ACom) != nullptr;
}

} // namespace

std::function<void(const QString &AText)> TBrimPropPanelBase::ShowDeveloperMessage = [](const QString &AText) {
    QMessageBox::warning(nullptr, QString(), AText);
};

QString TBrimPropPanelBase::SectionStateKey(const QString &ASectionID, const QString &ATypeID)
{
    return ASectionID + QLatin1Char('_') + ATypeID;
}

TBrimPropPanelBase::TBrimPropPanelBase(QWidget *AOwner) : TVxAccordion(AOwner), FBuilder(std::make_unique<TPropertyValueBuidler>())
{
    FBuilder->SetMasterPanel(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));
    setPalette(pal);
    OnExpandChange = [this](QObject *, bool AIsExpand, TVxAccordionItem *AItem) {
        SectionExpandChanged(AIsExpand, AItem);
    };
}

TBrimPropPanelBase::~TBrimPropPanelBase()
{
    // The descriptors point at the rows' editors; drop them first.
    FBuilder->ClearPropObjects();
}

TPropLayout *TBrimPropPanelBase::RowOf(const QString &APropName) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FEntryNames.at(i) == APropName)
            return FRows.at(i);
    return nullptr;
}

TVxAccordionItem *TBrimPropPanelBase::SectionOf(const QString &ACategoryID) const
{
    for (TVxAccordionItem *s : Items)
        if (s->ID == ACategoryID)
            return s;
    return nullptr;
}

// Works in three passes: filter the map, make the sections, make the rows. A second call would
// find its names taken but still walk FPropEntryList and append another full set of rows.
void TBrimPropPanelBase::Initia()
{
    const QList<TPropMapEntry *> &map = TPropMap::GetItems();
    const QStringList &include = FBuilder->IncludeOnlyPropsList();
    for (TPropMapEntry *e : map) {
        if (FBuilder->ExcludeDefaultPropsList().contains(e->Name))
            continue;
        // An empty include list means no restriction; with X and Y in it only those two pass. The
        // exclude lists apply in both cases, so an excluded name wins over an included one.
        if (!include.isEmpty() && !include.contains(e->Name))
            continue;
        if (FBuilder->ExcludePropsList().contains(e->Name) || e->Name.startsWith(QLatin1Char('_')))
            continue;
        // One row per property: a name the map repeats shows under its first
        // entry's title only.
        if (FEntryNames.contains(e->Name))
            continue;
        FPropEntryList.append(e);
        FEntryNames.append(e->Name);
    }
    const QString firstGroup = map.isEmpty() ? QString() : map.first()->CategoryID;
    // An entry without a category joins the category of the map's first entry, even if the filters
    // dropped that entry.
    auto groupOf = [&firstGroup](TPropMapEntry *e) { return e->CategoryID.isEmpty() ? firstGroup : e->CategoryID; };
    if (FIsUseGroup) {
        for (TPropMapEntry *e : FPropEntryList) {
            const QString group = groupOf(e);
            if (SectionOf(group))
                continue;
            TVxAccordionItem *s = AddAccordionItem(group, false);
            s->Content()->setContentsMargins(0, Items.size() == 1 ? 0 : 4, 6, 4);
        }
    }
    for (TPropMapEntry *e : FPropEntryList) {
        QWidget *parent = this;
        if (FIsUseGroup) {
            TVxAccordionItem *s = SectionOf(groupOf(e));
            if (!s)
                throw ETalvikError(QStringLiteral("Prop' AccordionItem can not found."));
            parent = s->Content();
        }
        auto *row = new TPropLayout(parent);
        row->setObjectName(e->Name);
        row->setAutoFillBackground(false);
        doSetPropLayoutAppearancee(row);
        QFont f = row->TextControl->font();
        f.setPointSizeF(11 * 0.75);
        f.setPixelSize(11);
        row->TextControl->setFont(f);
        row->TextControl->setText(e->Title);
        row->StateButton->setFixedSize(kStateButtonWidth, kStateButtonWidth);
        row->StateButton->SetBitmapSize(kStateGlyphSize);
        HintManager()->SetHint(row->StateButton, MessageStrs[msgStateSetState]);
        TStateButton *button = row->StateButton;
        connect(button, &QAbstractButton::clicked, this, [this, button] { StateButtonClick(button); });
        QWidget *editor = FBuilder->CreatePropControl(row, e->Name);
        // The record is added even when no editor was made, because LoadProperties uses its index
        // to reach the row in FRows.
        auto cache = std::make_unique<TPropControlCache>();
        cache->Control = editor;
        cache->Name = e->Name;
        cache->StateButton = row->StateButton;
        FPropControlCacheList.push_back(std::move(cache));
        FRows.append(row);
        LayoutRow(row, e);
        if (FIsUseGroup)
            row->show();
    }
    RestoreSectionStates();
    if (FLayoutMode == SmHori)
        setFixedHeight(kRowHeight);
    if (FIsUseGroup)
        ReCalcLayout();
    else
        PositionRows();
}

// Sets the row's fixed sizes. In a vertical panel a titled row keeps room for the state button
// whether it shows or not, so the editor does not shift: a title without a width of its own gives
// 100 + 18 + 2 = 120. In a horizontal panel a hidden button takes no room: 100 + 0 + 2 = 102, and
// with the default editor width of 100 the row is 202 wide.
void TBrimPropPanelBase::LayoutRow(TPropLayout *ARow, TPropMapEntry *AEntry)
{
    const bool hasTitle = !AEntry->Title.isEmpty();
    int titleWidth = hasTitle ? (AEntry->TitleWidth > 0 ? int(AEntry->TitleWidth) : 100) : 0;
    // A narrow title ("X", "W") still shows a longer translation whole.
    if (hasTitle && AEntry->TitleWidth > 0)
        titleWidth = std::max(titleWidth, ARow->TextControl->fontMetrics().horizontalAdvance(AEntry->Title) + 1);
    // isVisibleTo tells whether the button would show once the row does; isVisible would be false
    // for the rows of a hidden panel.
    const int stateWidth = ARow->StateButton->isVisibleTo(ARow) ? kStateButtonWidth : 0;
    int left = 0;
    if (FLayoutMode == SmVert)
        left = hasTitle ? titleWidth + kStateButtonWidth + 2 : stateWidth + 2;
    else
        left = titleWidth + stateWidth + (titleWidth > 0 ? 2 : 0);
    ARow->LeftLayout->setFixedWidth(left);
    // A row without title and state button starts with its editor.
    ARow->LeftLayout->setVisible(left > 0);
    ARow->TextControl->setVisible(hasTitle);
    const int height = AEntry->Name == QLatin1String("ArrowPointShowModes") ? 2 * kRowHeight : kRowHeight;
    ARow->setFixedHeight(height);
    if (FLayoutMode == SmHori)
        ARow->setFixedWidth(left + (AEntry->PropItemSize > 0 ? int(AEntry->PropItemSize) : 100));
}

void TBrimPropPanelBase::resizeEvent(QResizeEvent *AEvent)
{
    TVxAccordion::resizeEvent(AEvent);
    // PositionRows sets the panel's own height, so a change of height alone must not start it
    // again.
    if (!FIsUseGroup && AEvent->oldSize().width() != width())
        PositionRows();
}

// Hidden rows take no room. Two stacked rows of 22 start at 0 and 26 and give a minimum height of
// 52 - 4 = 48.
void TBrimPropPanelBase::PositionRows()
{
    if (FIsUseGroup) {
        for (TVxAccordionItem *s : Items)
            s->Content()->ReCalcLayout();
        ReCalcLayout();
        return;
    }
    int pos = 0;
    int lines = 0;
    for (TPropLayout *row : FRows) {
        if (row->isHidden())
            continue;
        // In a horizontal panel 150 wide, two rows of 102 do not fit side by side: 106 + 102 is
        // 208, so the second starts a new line at y 26. The test for pos > 0 lets a row wider than
        // the panel keep its line instead of leaving an empty one above it.
        if (FLayoutMode == SmVert) {
            row->setGeometry(0, pos, width(), row->height());
            pos += row->height() + kRowGap;
        } else {
            // A row that would run past the panel's edge starts a new line.
            if (pos > 0 && width() > 0 && pos + row->width() > width()) {
                pos = 0;
                ++lines;
            }
            row->setGeometry(pos, lines * (kRowHeight + kRowGap), row->width(), kRowHeight);
            pos += row->width() + kRowGap;
        }
    }
    if (FLayoutMode == SmVert)
        setMinimumHeight(std::max(0, pos - kRowGap));
    else
        setFixedHeight(lines * (kRowHeight + kRowGap) + kRowHeight);
}

void TBrimPropPanelBase::LoadProperties(const TBrimComList &AComList)
{
    if (FBuilder->IsPropNotifyPageWorker())
        return;
    FBuilder->ClearPropObjects();
    // An empty selection stops here: the property objects are gone, but the rows keep their last
    // look and FOLoadFinished is not called.
    if (AComList.isEmpty())
        return;
    FBuilder->SetCurrentComList(AComList);
    FBuilder->BuildComPropjects();
    // Comes after SetCurrentComList, because the states to restore depend on the type of the
    // selected components.
    RestoreSectionStates();

    // State buttons are offered only if no selected component is a composite and each has exactly
    // one link; a single exception, or a component without a link list, withdraws them for the
    // whole selection.
    FIsOfferStates = true;
    for (TBrimComponent *c : AComList) {
        TBrimLinks *links = c->LinkList();
        if (IsComposite(c) || !links || links->Count() != 1)
            FIsOfferStates = false;
    }
    for (TPropLayout *row : FRows)
        row->hide();

    // Width and height can be edited only if the size modes of each selected component contain
    // that direction; other properties are always enabled.
    auto rowEnabled = [&AComList](const QString &AName) {
        if (AName == QLatin1String("Width") || AName == QLatin1String("Height")) {
            const TDirection need = AName == QLatin1String("Width") ? SmHori : SmVert;
            for (TBrimComponent *c : AComList)
                if (!c->SizeModes().Contains(need))
                    return false;
        }
        return true;
    };

    for (TBrimPropObject *obj : FBuilder->PropObjects()) {
        QWidget *editor = nullptr;
        for (const auto &cache : FPropControlCacheList)
            if (cache->Control && cache->Name.compare(obj->PropName(), Qt::CaseInsensitive) == 0) {
                editor = cache->Control;
                break;
            }
        if (!editor) {
            if (ShowDeveloperMessage)
                ShowDeveloperMessage(QStringLiteral("TPropertyValueBuidler.PropControlAssignValue, LControl not found "
                                                    "from cache.\nCom's ClassName: %1\nProperty Name: %2\nCurrent "
                                                    "Panel: %3")
                                         .arg(QLatin1String(AComList.last()->metaObject()->className()), obj->PropName(),
                                              QLatin1String(metaObject()->className())));
            // The remaining objects are skipped and their rows stay hidden; the layout and
            // FOLoadFinished below still run.
            break;
        }
        FBuilder->AssignValueToPropControl(editor, obj);
        for (int i = 0; i < int(FPropControlCacheList.size()); ++i) {
            TPropControlCache *cache = FPropControlCacheList[size_t(i)].get();
            if (cache->Name != obj->PropName())
                continue;
            TPropLayout *row = FRows.at(i);
            row->show();
            SetPropEnable(cache->Name, rowEnabled(cache->Name));
            const bool state = obj->Entry() && obj->Entry()->IsSupportState && FIsOfferStates;
            cache->StateButton->setVisible(state);
            if (state) {
                // Each load makes new property objects, so the button must be handed the current
                // one. The flag is read from the last selected component.
                cache->StateButton->SetPropObject(obj);
                cache->StateButton->RefreshFlag(AComList.last());
            }
            // Must follow setVisible on the state button, whose visibility counts in the width of
            // the title column.
            if (obj->Entry())
                LayoutRow(row, obj->Entry());
        }
    }
    PositionRows();
    RefreshLayoutAfterLoadProperties();
    if (FOLoadFinished)
        FOLoadFinished(this);
}

void TBrimPropPanelBase::UpdatePropControlValue(const QStringList &APropNames)
{
    const bool old = FBuilder->IsUpdateProperties();
    FBuilder->SetIsUpdateProperties(true);
    // Restores the previous flag on every way out, including the early return and an exception, so
    // a call made while the flag was already set leaves it set.
    struct TRestore
    {
        TPropertyValueBuidler *B;
        bool Old;
        ~TRestore() { B->SetIsUpdateProperties(Old); }
    } restore{FBuilder.get(), old};
    if (FBuilder->ComList().isEmpty())
        return;
    for (const QString &name : APropNames) {
        TBrimPropObject *obj = FBuilder->FindPropObject(name);
        if (!obj || !obj->PropControl())
            continue;
        // Putting the current value in again reads it from the component;
        // no change is raised while the flag is set.
        FBuilder->AssignValueToPropControl(obj->PropControl(), obj);
    }
}

void TBrimPropPanelBase::SetPropEnable(const QString &APropName, bool AValue)
{
    TBrimPropObject *obj = FBuilder->FindPropObject(APropName);
    if (!obj || !obj->PropControl())
        return;
    TPropLayout *row = RowOf(APropName);
    if (!row)
        return;
    row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    row->setEnabled(AValue);
    // Qt keeps a widget that was disabled by its own call disabled when its parent is enabled
    // again, so the children are set one by one in both directions.
    for (QObject *o : row->children())
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(AValue);
    row->update();
}

// Returns false, changing nothing, if the property has no object, editor or row at present; true
// does not mean that the visibility changed.
bool TBrimPropPanelBase::SetPropVisible(const QString &APropName, bool AValue, bool AIsUpdateAtOnce)
{
    TBrimPropObject *obj = FBuilder->FindPropObject(APropName);
    if (!obj || !obj->PropControl())
        return false;
    TPropLayout *row = RowOf(APropName);
    if (!row)
        return false;
    const bool changed = row->isHidden() == AValue;
    row->setVisible(AValue);
    if (AIsUpdateAtOnce)
        PositionRows();
    else if (changed)
        // A row shown where the last layout left no room would lie outside
        // its section, cut off or out of reach.
        QueueRowLayout();
    return true;
}

// Several calls before the event loop runs end in one layout. With the panel as context, a pending
// call is dropped if the panel is destroyed first.
void TBrimPropPanelBase::QueueRowLayout()
{
    if (FIsRowLayoutQueued)
        return;
    FIsRowLayoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FIsRowLayoutQueued = false;
            PositionRows();
        },
        Qt::QueuedConnection);
}

// Rows are matched to the rebuilt map by name, since the old entry pointers no longer hold. A name
// the map lacks leaves its row untouched.
void TBrimPropPanelBase::ResetPropTitleString()
{
    for (int i = 0; i < FRows.size(); ++i) {
        TPropMapEntry *e = TPropMap::GetItem(FEntryNames.at(i));
        if (!e)
            continue;
        FRows.at(i)->TextControl->setText(e->Title);
        LayoutRow(FRows.at(i), e);
        if (FIsUseGroup) {
            // The section is found by its content widget, not by ID, as the ID was set from the
            // category name the map had when Initia ran.
            for (TVxAccordionItem *s : Items)
                if (FRows.at(i)->parentWidget() == s->Content())
                    s->SetTitle(e->CategoryID);
        }
    }
    // the map was rebuilt: the entries held are stale
    FPropEntryList.clear();
    // One item is added per name, null if the map has no entry, so the indexes still match FRows.
    for (const QString &name : FEntryNames)
        FPropEntryList.append(TPropMap::GetItem(name));
    // Titles of another length may need other room.
    PositionRows();
}

void TBrimPropPanelBase::RestoreSectionStates()
{
    if (!FIsUseGroup)
        return;
    QString typeID;
    // With components of mixed types there is no single key, so all sections open.
    const bool same = FBuilder->IsSelSameTypeCom(typeID);
    // Keeps SectionExpandChanged from saving the states being restored as if the user had set
    // them.
    FIsRestoringSections = true;
    const TMapBoolean &states = GetAppOption()->Worker.PropPanelCategoryExpandState;
    for (TVxAccordionItem *s : Items)
        s->SetIsExpand(same ? states.Get(SectionStateKey(s->ID, typeID)) : true);
    FIsRestoringSections = false;
    ReCalcLayout();
}

void TBrimPropPanelBase::SectionExpandChanged(bool AIsExpand, TVxAccordionItem *AItem)
{
    if (FIsRestoringSections || !AItem)
        return;
    QString typeID;
    if (!FBuilder->IsSelSameTypeCom(typeID))
        return;
    GetAppOption()->Worker.PropPanelCategoryExpandState.Push(SectionStateKey(AItem->ID, typeID), AIsExpand);
    GetAppOption()->Save();
}

void TBrimPropPanelBase::StateButtonClick(TStateButton *AButton)
{
    if (!AButton || !AButton->PropObject())
        return;
    TBrimPropStateManager *manager = TBrimPropStateManager::I();
    // The popup is placed in the coordinates of the form that holds it.
    QWidget *host = manager->HostForm();
    // mapTo needs an ancestor of the button, so the button's own window stands in for a host that
    // does not contain it.
    if (!host || !host->isAncestorOf(AButton))
        host = AButton->window();
    const QPoint at = AButton->mapTo(host, QPoint(0, AButton->height()));
    manager->Builder()->SetCurrentComList(FBuilder->ComList());
    manager->Popup(AButton->PropObject()->PropName(), AButton, QPointF(at));
    setCursor(Qt::ArrowCursor);
}

// ---------------------------------------------------------------- subclasses

TCommonPropertyPanel::TCommonPropertyPanel(QWidget *AOwner) : TBrimPropPanelBase(AOwner)
{
    SetIsUseGroup(true);
    ItemContentGap = 4;
    // Apart from Animate, these are the names the five small panels below include. A name added to
    // one of their lists belongs here too, or it would show twice when the panels are used
    // together.
    Builder()->ExcludePropsList() = {"X", "Y", "Width", "Height", "LinkEvent", "Animate", "LinkAniAutoDelay",
                                     "LinkAniDuration", "TextFontFamily", "TextSize", "TextColor", "StylesEnum",
                                     "TextHAlignEnum", "TextVAlignEnum", "FontWeightStyle"};
}

TPositionPropertyPanel::TPositionPropertyPanel(QWidget *AOwner) : TBrimPropPanelBase(AOwner)
{
    Builder()->IncludeOnlyPropsList() = {"X", "Y"};
}

TSizePropertyPanel::TSizePropertyPanel(QWidget *AOwner) : TBrimPropPanelBase(AOwner)
{
    Builder()->IncludeOnlyPropsList() = {"Width", "Height"};
}

TLinkPropertyPanel::TLinkPropertyPanel(QWidget *AOwner) : TBrimPropPanelBase(AOwner)
{
    Builder()->IncludeOnlyPropsList() = {"LinkEvent", "LinkAniAutoDelay", "LinkAniDuration"};
}

TTextPropertyPanel::TTextPropertyPanel(QWidget *AOwner) : TBrimPropPanelBase(AOwner)
{
    SetLayoutMode(SmHori);
    Builder()->IncludeOnlyPropsList() = {"TextFontFamily", "TextSize", "FontWeightStyle"};
}

TTextPropertyPanel2::TTextPropertyPanel2(QWidget *AOwner) : TBrimPropPanelBase(AOwner)
{
    SetLayoutMode(SmHori);
    Builder()->IncludeOnlyPropsList() = {"TextColor", "StylesEnum", "TextHAlignEnum", "TextVAlignEnum"};
}
