#include "components/data/UBrimDataComs.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/data/UBrimComExtsDataGrid.h"
#include "components/data/UBrimComExtsTable.h"
#include "components/data/UTableViews.h"

namespace {

template <class T>
TBrimComponent *CreateDataCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

} // namespace

void RegisterDataComponents()
{
    Q_INIT_RESOURCE(DataComResources);
    BrimFactory->RegisterCreator(QStringLiteral("DataGrid"), CreateDataCom<TBrimDataGrid>);
    BrimFactory->RegisterCreator(QStringLiteral("Table"), CreateDataCom<TBrimTable>);
    // Selection frames made from now on carry the table's in-canvas editor.
    RegisterTableEditor();
}
