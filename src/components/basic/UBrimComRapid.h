#pragma once
// The icon bar: four icon buttons spread evenly across a bar.
#include "components/core/UBrimCompositeComs.h"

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
