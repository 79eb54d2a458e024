/*
 * Checks the parameter records of a document: lookup of members, change events, comparison,
 * copying and the names of enumeration values. Records are filled by hand without a document, then
 * compared with IsEqual or copied with Assign. Two themes recur: which fields count towards
 * equality, and what a copy shares with its source.
 */
#include "PagesFixture.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

TEST(DocumentParams, AuthorNameFallsBackAndTakesFirstOfSameID)
{
    TBrimEnterpriseParam p;
    // With an empty member list the lookup answers a fixed placeholder, not an empty string.
    EXPECT_EQ(p.GetAuthorName(7), QStringLiteral("未知"));
    p.MemberList = {{QString(), QStringLiteral("Ann"), 7, QString()}, {QString(), QStringLiteral("Bob"), 7, QString()}};
    EXPECT_EQ(p.GetAuthorName(7), QStringLiteral("Ann"));
    EXPECT_TRUE(p.HasMember(7));
    EXPECT_FALSE(p.HasMember(8));
}

TEST(DocumentParams, PreviewSettersRaiseChangeOnlyOnNewValuesAndAssignIsSilent)
{
    TBrimPreviewParam p;
    int changes = 0;
    p.OnChange = [&](TBrimPreviewParam *) { ++changes; };
    // These two calls pass the values a new record already holds, so the counter must stay at 0.
    p.SetIsDisplayLink(false);
    p.SetShellOS(SoIOS);
    EXPECT_EQ(changes, 0);
    p.SetIsDisplayLink(true);
    p.SetBackgroundColor(0xFF112233);
    EXPECT_EQ(changes, 2);

    TBrimPreviewParam other;
    other.SetIsDisplayComment(true);
    other.SetShellDrawMode(SmWireframe);
    other.SetShellOS(SoAndroid);
    other.Version = QStringLiteral("9");
    // Three values change here, yet the counter stays at 2 because Assign does not raise OnChange.
    p.Assign(&other);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(p.IsEqual(&other));
    EXPECT_TRUE(p.Version.isEmpty()); // the version is not copied
}

TEST(DocumentParams, ProjectParamEqualityIgnoresRecordTitleButNotTitle)
{
    TBrimProjectParam a, b;
    a.ID = b.ID = QStringLiteral("X");
    a.Title = b.Title = QStringLiteral("T");
    a.Params.PageRatio = 2.0f;
    // As floats, 2.0 and 2.00001 are different values, so equality has to allow a small tolerance.
    b.Params.PageRatio = 2.00001f;
    a.Params.FProjectTitle = QStringLiteral("one");
    b.Params.FProjectTitle = QStringLiteral("two");
    EXPECT_TRUE(a.IsEqual(&b));
    b.Title = QStringLiteral("U");
    EXPECT_FALSE(a.IsEqual(&b));
    TBrimProjectParam c;
    c.Assign(&a);
    EXPECT_TRUE(c.IsEqual(&a));
}

TEST(DocumentParams, ColorParamsCompareInOrderAndAssignClones)
{
    TBrimColorParams a, b;
    auto colour = [](quint32 c) {
        auto *v = new TColorValue;
        v->Color = c;
        return v;
    };
    a.FavoriteColors() << colour(1) << colour(2);
    b.FavoriteColors() << colour(2) << colour(1);
    EXPECT_FALSE(a.IsEqual(&b));
    TBrimColorParams c;
    c.Assign(&a);
    EXPECT_TRUE(c.IsEqual(&a));
    // Differing pointers show that the copy holds its own colour objects, so changing one list's
    // colour leaves the other alone.
    EXPECT_NE(c.FavoriteColors().first(), a.FavoriteColors().first());
}

TEST(DocumentParams, EnumerationsCarryTheirValueNames)
{
    EXPECT_STREQ(QMetaEnum::fromType<TBrimPageStatus>().valueToKey(psGray), "psGray");
    EXPECT_STREQ(QMetaEnum::fromType<TNodeDataType>().valueToKey(ndtMainRecoveryModuleData), "ndtMainRecoveryModuleData");
    EXPECT_EQ(QMetaEnum::fromType<TDocumentOpenMode>().keyToValue("omReadWrite"), int(omReadWrite));
}
