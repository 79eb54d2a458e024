// Every property a component class publishes is either in the property map
// or never shown: otherwise selecting that component fails to build its
// property rows.
#include "basic/BasicFixture.h"
#include "components/core/UBrimFactory.h"
#include "talvik/TalvikError.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropertyBuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(PropCoverageTest, EveryPublishedPropertyIsMappedOrExcluded)
{
    basictest::TBasicPage page;
    // Some types are only made on phone and tablet pages.
    basictest::TBasicPage phone(MtMobile);
    TPropertyValueBuidler builder;
    const QStringList types = BrimFactory->BuiltTypeIDs();
    ASSERT_GE(types.size(), 30); // the basic components are registered
    for (const QString &type : types)
    {
        SCOPED_TRACE(type.toStdString());
        TBrimComponent *com = nullptr;
        try {
            com = page.Root->CreateNewCom(type, QPointF(10, 10), false, QString());
        } catch (const EBrimError &) {
            com = phone.Root->CreateNewCom(type, QPointF(10, 10), false, QString());
        }
        ASSERT_NE(com, nullptr);
        for (const QMetaProperty &p : TPropertyValueBuidler::PublishedProperties(com))
        {
            const QString name = QLatin1String(p.name());
            EXPECT_TRUE(TPropMap::GetItem(name) || builder.ExcludeDefaultPropsList().contains(name))
                << name.toStdString() << " of " << com->metaObject()->className();
        }
        // And the rows of the component build.
        builder.ClearPropObjects();
        builder.SetCurrentComList({com});
        EXPECT_NO_THROW(builder.BuildComPropjects());
    }
}

} // namespace
