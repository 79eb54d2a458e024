// The gallery project's basic page: one component of each basic type, made
// with our own code (BasicGalleryMaker.h). The fixture beside this test is
// written by fixtures/make_gallery.sh together with the web components' page.
#include "BasicGalleryMaker.h"

#include <QTemporaryDir>

namespace {

using namespace gallerymaker;

TEST(BasicGallery, GalleryIsMadeAndReadBack)
{
    EnsureGalleryProjectFactory();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("gallery.bl"));
    {
        TBrimDocument doc;
        InitGalleryDocument(doc);
        AddBasicGalleryPage(doc);
        WriteGalleryDocument(doc, target);
    }
    QStringList kept;
    QStringList types = ReadGalleryPageTypes(target, 0, kept);
    EXPECT_TRUE(kept.isEmpty()) << kept.join(',').toStdString();
    types.sort();
    QStringList expected = BasicGalleryTypes;
    expected.sort();
    EXPECT_EQ(types, expected);
}

TEST(BasicGallery, FixtureHoldsOneRealComponentOfEachType)
{
    EnsureGalleryProjectFactory();
    QStringList kept;
    QStringList types = ReadGalleryPageTypes(brim::test::FixturePath("basic/fixtures/gallery.bl"), 0, kept);
    EXPECT_TRUE(kept.isEmpty()) << "placeholders: " << kept.join(',').toStdString();
    types.sort();
    QStringList expected = BasicGalleryTypes;
    expected.sort();
    EXPECT_EQ(types, expected);
}

} // namespace
