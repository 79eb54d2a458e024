#include "components/data/UBrimDataComs.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/data/UBrimComExtsDataGrid.h"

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
}
