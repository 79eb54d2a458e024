#pragma once
// A property panel: one row per property of a chosen set, stacked in
// collapsible groups, stacked without groups, or side by side. The rows are
// made once; each selection only shows, hides, enables and fills them.
#include "libs/vxcoms/VxAccordion.h"
#include "libs/vxlib/USysUtils.h"
#include "properties/UBrimPropertyBuilder.h"
#include "properties/UBrimPropertyTypes.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TPropLayout;
class TStateButton;


// One row of a panel: its editor (none when the map names no creatable
// editor), the property name and the row's state button.
struct TPropControlCache
{
    QWidget *Control = nullptr;
    QString Name;
    TStateButton *StateButton = nullptr;
};

class TBrimPropPanelBase : public TVxAccordion
{
    Q_OBJECT
public:
    explicit TBrimPropPanelBase(QWidget *AOwner = nullptr);
    ~TBrimPropPanelBase() override;

    // Builds the rows (once, after the panel's settings are made).
    void Initia();
    virtual void LoadProperties(const TBrimComList &AComList);
    void UpdatePropControlValue(const QStringList &APropNames);
    void SetPropEnable(const QString &APropName, bool AValue);
    bool SetPropVisible(const QString &APropName, bool AValue, bool AIsUpdateAtOnce);
    void ResetPropTitleString();

    const QList<TPropMapEntry *> &PropList() const { return FPropEntryList; }
    TDirection LayoutMode() const { return FLayoutMode; }
    void SetLayoutMode(TDirection AValue) { FLayoutMode = AValue; }
    bool IsUseGroup() const { return FIsUseGroup; }
    void SetIsUseGroup(bool AValue) { FIsUseGroup = AValue; }
    QColor PropLayoutColor() const { return FPropLayoutColor; }
    void SetPropLayoutColor(QColor AValue) { FPropLayoutColor = AValue; }
    const std::vector<std::unique_ptr<TPropControlCache>> &PropControlCacheList() const { return FPropControlCacheList; }
    TPropertyValueBuidler *Builder() const { return FBuilder.get(); }
    // The rows in creation order (one per entry).
    const QList<TPropLayout *> &Rows() const { return FRows; }
    TPropLayout *RowOf(const QString &APropName) const;
    // The section of a group (groups only), or none.
    TVxAccordionItem *SectionOf(const QString &ACategoryID) const;

    std::function<void(QObject *Sender)> FOLoadFinished;
    // Shows a developer message (the missing-editor case); a message box by default.
    static std::function<void(const QString &AText)> ShowDeveloperMessage;

    // The key under which a section's expanded state is remembered.
    static QString SectionStateKey(const QString &ASectionID, const QString &ATypeID);

protected:
    // Rows follow the panel's width (a panel laid out while hidden is narrower).
    void resizeEvent(QResizeEvent *AEvent) override;
    virtual void RefreshLayoutAfterLoadProperties() {}
    virtual void doSetPropLayoutAppearancee(TPropLayout *APropLayout) {}
    void PositionRows();
    void LayoutRow(TPropLayout *ARow, TPropMapEntry *AEntry);

private:
    void RestoreSectionStates();
    void SectionExpandChanged(bool AIsExpand, TVxAccordionItem *AItem);
    void StateButtonClick(TStateButton *AButton);
    // Lays the rows out once the current batch of shown and hidden rows is done.
    void QueueRowLayout();

    QList<TPropMapEntry *> FPropEntryList;
    QList<QString> FEntryNames; // the names of the entries above (entries are rebuilt per language)
    TDirection FLayoutMode = SmVert;
    bool FIsUseGroup = false;
    std::unique_ptr<TPropertyValueBuidler> FBuilder;
    std::vector<std::unique_ptr<TPropControlCache>> FPropControlCacheList;
    QColor FPropLayoutColor = QColor(0xFA, 0xFA, 0xFA);
    QList<TPropLayout *> FRows;
    bool FIsOfferStates = false;
    bool FIsRestoringSections = false;
    bool FIsRowLayoutQueued = false;
};

class TCommonPropertyPanel : public TBrimPropPanelBase
{
    Q_OBJECT
public:
    explicit TCommonPropertyPanel(QWidget *AOwner = nullptr);

protected:
    void RefreshLayoutAfterLoadProperties() override { ReCalcLayout(); }
};

class TPositionPropertyPanel : public TBrimPropPanelBase
{
    Q_OBJECT
public:
    explicit TPositionPropertyPanel(QWidget *AOwner = nullptr);
};

class TSizePropertyPanel : public TBrimPropPanelBase
{
    Q_OBJECT
public:
    explicit TSizePropertyPanel(QWidget *AOwner = nullptr);
};

class TLinkPropertyPanel : public TBrimPropPanelBase
{
    Q_OBJECT
public:
    explicit TLinkPropertyPanel(QWidget *AOwner = nullptr);
};

class TTextPropertyPanel : public TBrimPropPanelBase
{
    Q_OBJECT
public:
    explicit TTextPropertyPanel(QWidget *AOwner = nullptr);
};

class TTextPropertyPanel2 : public TBrimPropPanelBase
{
    Q_OBJECT
public:
    explicit TTextPropertyPanel2(QWidget *AOwner = nullptr);
};
