#include "components/data/UBrimDataComs.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/data/UBrimComExtsChart.h"
#include "components/data/UBrimComExtsDataGrid.h"
#include "components/data/UBrimComExtsTree.h"
#include "components/data/UBrimComExtsTable.h"
#include "components/data/UTableViews.h"
#include "libs/vxlib/USysUtils.h"

namespace {

template <class T>
TBrimComponent *CreateDataCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

} // namespace

void RegisterDataComponents()
{
    BRIM_INIT_RESOURCE(DataComResources);
    BrimFactory->RegisterCreator(QStringLiteral("DataGrid"), CreateDataCom<TBrimDataGrid>);
    BrimFactory->RegisterCreator(QStringLiteral("Table"), CreateDataCom<TBrimTable>);
    // Selection frames made from now on carry the table's in-canvas editor.
    RegisterTableEditor();
    BrimFactory->RegisterCreator(QStringLiteral("ColumnChartEx"), CreateDataCom<TBrimColumnChartEx>);
    BrimFactory->RegisterCreator(QStringLiteral("BarChartEx"), CreateDataCom<TBrimBarChartEx>);
    BrimFactory->RegisterCreator(QStringLiteral("PieChartEx"), CreateDataCom<TBrimPieChartEx>);
    BrimFactory->RegisterCreator(QStringLiteral("LineChartEx"), CreateDataCom<TBrimLineChartEx>);
    BrimFactory->RegisterCreator(QStringLiteral("ColumnChart"), CreateDataCom<TBrimColumnChart>);
    BrimFactory->RegisterCreator(QStringLiteral("BarChart"), CreateDataCom<TBrimBarChart>);
    BrimFactory->RegisterCreator(QStringLiteral("PieChart"), CreateDataCom<TBrimPieChart>);
    BrimFactory->RegisterCreator(QStringLiteral("LineChart"), CreateDataCom<TBrimLineChart>);
    BrimFactory->RegisterCreator(QStringLiteral("Tree"), CreateDataCom<TBrimTreeEx>);
}
