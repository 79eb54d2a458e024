#pragma once
// The icon bar: four icon buttons spread evenly across a bar. The top and
// bottom fields: plain containers of a phone or tablet page's top and bottom
// areas, kept from older files.
#include "components/core/UBrimCompositeComs.h"
#include "components/core/UBrimGroupExts.h"

#include <memory>

class TBrimIconbar : public TBrimCompositeComBase
{
    Q_OBJECT
    // HoriMargin is not published: the property panel offers no row for it.

public:
    using TBrimCompositeComBase::TBrimCompositeComBase;
    ~TBrimIconbar() override;

    // Space kept free at both ends; not stored in the page.
    TRange *HoriMargin() const { return FHoriMargin.get(); }
    void SetHoriMargin(TRange *AValue);
    // Centres each child in its equal share of the width, and vertically.
    void LayoutButtons();

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;

protected:
    void InitializeCom() override;
    void Resize() override;

private:
    std::unique_ptr<TRange> FHoriMargin;
};

// A container whose children come from the page (or are placed in it) and are
// drawn inside its bounds, over a transparent background in a thin border.
class TBrimAlignContainerGroup : public TBrimPanelGroupBase
{
    Q_OBJECT

public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};

class TBrimTopField : public TBrimAlignContainerGroup
{
    Q_OBJECT

public:
    using TBrimAlignContainerGroup::TBrimAlignContainerGroup;
};

class TBrimBottomField : public TBrimAlignContainerGroup
{
    Q_OBJECT

public:
    using TBrimAlignContainerGroup::TBrimAlignContainerGroup;
};
