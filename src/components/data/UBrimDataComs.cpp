/*
 * Fills the factory with the data components: grid, table, charts and tree. For each type it hands
 * over a name, a creator function and the Qt meta-object of the class. The creators all come from
 * one template, so the factory can call them alike without knowing the concrete class. The table
 * additionally registers its editor.
 */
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

// Each instantiation is a plain function with the same signature, so adding a component needs no
// creator of its own. GroupIntf turns the concrete group into the interface that is passed to
// Construct.
template <class T>
TBrimComponent *CreateDataCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

} // namespace

void RegisterDataComponents()
{
    BRIM_INIT_RESOURCE(DataComResources);
    BrimFactory->RegisterCreator(QStringLiteral("DataGrid"), CreateDataCom<TBrimDataGrid>, &TBrimDataGrid::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Table"), CreateDataCom<TBrimTable>, &TBrimTable::staticMetaObject);
    // Selection frames made from now on carry the table's in-canvas editor.
    RegisterTableEditor();
    BrimFactory->RegisterCreator(QStringLiteral("ColumnChartEx"), CreateDataCom<TBrimColumnChartEx>, &TBrimColumnChartEx::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("BarChartEx"), CreateDataCom<TBrimBarChartEx>, &TBrimBarChartEx::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("PieChartEx"), CreateDataCom<TBrimPieChartEx>, &TBrimPieChartEx::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("LineChartEx"), CreateDataCom<TBrimLineChartEx>, &TBrimLineChartEx::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ColumnChart"), CreateDataCom<TBrimColumnChart>, &TBrimColumnChart::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("BarChart"), CreateDataCom<TBrimBarChart>, &TBrimBarChart::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("PieChart"), CreateDataCom<TBrimPieChart>, &TBrimPieChart::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("LineChart"), CreateDataCom<TBrimLineChart>, &TBrimLineChart::staticMetaObject);
    // The name is independent of the class name: "Tree" creates TBrimTreeEx, whereas "PieChart"
    // and "PieChartEx" are two separate classes.
    BrimFactory->RegisterCreator(QStringLiteral("Tree"), CreateDataCom<TBrimTreeEx>, &TBrimTreeEx::staticMetaObject);
}
