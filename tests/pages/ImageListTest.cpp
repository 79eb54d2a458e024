/*
 * Checks a keyed list of cached images that either owns its entities or merely refers to them, as
 * its constructor flag says. A project list owns the entities and a page list borrows them. Use
 * counts decide which images may be dropped: they are reset, raised again for images in use, and
 * those left at zero are removed.
 */
#include "PagesFixture.h"

#include <gtest/gtest.h>

namespace {
// The entity is allocated on the heap and must be handed to an owning list, which frees it.
TImageCacheEntity *Entity(const QString &key, int uses = 0)
{
    auto *e = new TImageCacheEntity;
    e->Key = key;
    e->UseCount = uses;
    return e;
}
TEST(DocumentImageList, OwningListReplacesAndFrees)
{
    TDocumentImageList list(true);
    list.Add(QStringLiteral("k"), Entity(QStringLiteral("first")));
    TImageCacheEntity *second = Entity(QStringLiteral("second"));
    list.Add(QStringLiteral("k"), second); // the first is freed (ASan would see a leak otherwise)
    list.Add(QStringLiteral("k"), second); // the same entity again changes nothing
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItems(QStringLiteral("k")), second);
    EXPECT_EQ(list.GetItems(QStringLiteral("none")), nullptr);
    // The entity lives on the stack, so the empty key must be refused before the owning list takes
    // it; otherwise the list would delete a local variable.
    TImageCacheEntity stray;
    EXPECT_THROW(list.Add(QString(), &stray), EAssertionFailed);
}

TEST(DocumentImageList, PageListSharesEntitiesWithoutOwningThem)
{
    TDocumentImageList project(true);
    project.Add(QStringLiteral("a"), Entity(QStringLiteral("a")));
    project.Add(QStringLiteral("b"), Entity(QStringLiteral("b")));
    {
        TDocumentImageList page(false);
        page.AddRange(project);
        EXPECT_EQ(page.GetItems(QStringLiteral("a")), project.GetItems(QStringLiteral("a")));
        // Clearing a borrowing list forgets the pointers without freeing them, so the project's
        // entity can still be read below.
        page.Clear();
    }
    EXPECT_EQ(project.GetItems(QStringLiteral("b"))->Key, QStringLiteral("b"));
}

TEST(DocumentImageList, ClearsOnlyUnusedImages)
{
    TDocumentImageList list(true);
    list.Add(QStringLiteral("a"), Entity(QStringLiteral("a"), 1));
    list.Add(QStringLiteral("b"), Entity(QStringLiteral("b"), 2));
    QStringList dropped;
    list.ClearImagesByReferenceCount([&](const QString &k) { dropped << k; });
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_EQ(list.Count(), 2);

    // After the reset both counts are 0. Raising b to 1 leaves a as the one image to drop.
    list.ResetImageReferenceCount();
    list.GetItems(QStringLiteral("b"))->UseCount += 1;
    list.ClearImagesByReferenceCount([&](const QString &k) { dropped << k; });
    EXPECT_EQ(dropped, QStringList{QStringLiteral("a")});
    EXPECT_FALSE(list.Contain(QStringLiteral("a")));
    EXPECT_TRUE(list.Contain(QStringLiteral("b")));
}

} // namespace
