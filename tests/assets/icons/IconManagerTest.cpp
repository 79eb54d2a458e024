// The libraries the build writes beside the program, and the icon manager
// over them: loading, language changes, look-ups, fonts and recent icons.
#include "IconFixtures.h"

#include "assets/icons/FrameClassicIcons.h"
#include "assets/icons/FrameIconPanel.h"
#include "assets/icons/FrameVectorIcons.h"
#include "assets/icons/UIconManager.h"
#include "libs/vxcoms/VXControlsList.h"
#include "components/basic/UBasicIcon.h"
#include "components/basic/UBrimComExtsAvatar.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UComDataUpdateManager.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikFonts.h"

#include <QDir>
#include <QLabel>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace icontest;

namespace {

// Runs the icon manager over the shipped libraries unless a test points it to other folders. The
// manager, its folders, the preview flag and the language are all global, so they are put back
// around each test and the manager is freed both before and after.
class IconManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        TIconManager::FreeInstance();
    }
    void TearDown() override
    {
        // Goes first: a living manager reloads its libraries when the language changes, so the
        // switch below would start a load nobody needs.
        TIconManager::FreeInstance();
        TIconManager::SetFontsDir(QString());
        SetIconsDir(QString());
        IsPreviewAppMode = false;
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
    }
    // Collects the ids as strings and not as asset pointers, so the set can still be compared
    // after a reload or after the manager is freed.
    QSet<QString> SvgIds()
    {
        QSet<QString> ids;
        for (TBrimSvgAsset *a : TIconManager::I()->SvgLibrary()->GetAllAssets())
            ids.insert(a->ID());
        return ids;
    }
};

// Whether the drawing leaves any pixel painted.
bool IconSvgPaints(const QByteArray &ASvg)
{
    // An SVG can be valid and still draw nothing, so the picture is rendered and looked at pixel
    // by pixel. One pixel that is not fully transparent is enough.
    QSvgRenderer renderer(ASvg);
    if (!renderer.isValid())
        return false;
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage is not initialised; without this, leftover bytes could pass for paint.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        renderer.render(&p);
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// Reads every shipped library with the plain reader, without the manager, so one bad picture is
// reported by its id and does not hide the others.
TEST_F(IconManager, EveryBuiltLibraryOpensAndEveryPictureDraws)
{
    const QStringList families = RegisterShippedFonts();
    struct Lib
    {
        QString Dir;
        QStringList Files;
        bool Svg;
    };
    // The icon fonts and the bitmap libraries follow different rules below: the first need a font
    // family, the second need ids that are unique across files.
    const Lib groups[] = {{GetIconsDir() + "/svg", TIconManager::SvgLoadFiles(), true},
                          {GetWireframeIconsDir(), TIconManager::PngLoadFiles(), false}};
    // Shared by both bitmap libraries, because a group refuses to load when an id occurs twice.
    // The icon fonts need no such check, as their library name goes in front of the id.
    QSet<QString> pngIds;
    for (const Lib &group : groups)
        for (const QString &name : group.Files) {
            SCOPED_TRACE(name.toStdString());
            TIconLoadStrategy reader;
            // Parsing fails on an item whose group is not declared.
            ASSERT_NO_THROW(reader.SetFilename(group.Dir + "/" + name + ".bki2"));
            // The document belongs to the reader and goes with ReleaseDocument, so it is used only
            // while the reader still holds it.
            const TIconLibDocument *doc = reader.GetLibDocument();
            ASSERT_GT(doc->LibItemList().size(), 0u);
            EXPECT_EQ(doc->LibParams()->OwnerType, CtSystem);
            if (group.Svg) {
                // An icon font library has to bear the name of its font family, since that name is
                // what CheckIconFont is given.
                EXPECT_TRUE(families.contains(doc->LibParams()->LibName)) << doc->LibParams()->LibName.toStdString();
            }
            QSet<QString> ids;
            int failures = 0;
            for (const auto &item : doc->LibItemList()) {
                EXPECT_FALSE(ids.contains(item->ID)) << item->ID.toStdString();
                ids.insert(item->ID);
                if (!group.Svg) {
                    EXPECT_FALSE(pngIds.contains(item->ID)) << "id of both bitmap libraries: " << item->ID.toStdString();
                    pngIds.insert(item->ID);
                }
                QByteArray bytes;
                reader.ExtractAssetStream(item->ID, bytes);
                // An icon font's drawing is tried twice, as stored and with its size attributes
                // removed, and has to leave paint both times.
                const bool ok = group.Svg ? IconSvgPaints(bytes) && IconSvgPaints(RemoveSvgSizeAttributes(bytes))
                                          : !QImage::fromData(bytes, "PNG").isNull();
                // Names the first four pictures that fail and only counts the rest, so a library
                // that is broken throughout does not flood the output; the check after the loop
                // gives the total.
                if (!ok && ++failures < 5) {
                    ADD_FAILURE() << item->ID.toStdString() << " does not draw";
                }
            }
            EXPECT_EQ(failures, 0);
        }
}

// Equal tag set pointers stand for "not reloaded" and different ones for "loaded again", which is
// why the sets are kept and compared by pointer.
TEST_F(IconManager, LoadsOncePerLanguageAndKeepsIdsAcrossASwitch)
{
    TIconManager *m = TIconManager::I();
    m->LoadLibrary();
    const auto pngTags = m->IconLibrary()->GetIconTags();
    const auto svgTags = m->SvgLibrary()->GetIconTags();
    ASSERT_TRUE(pngTags && svgTags);
    m->LoadLibrary();
    EXPECT_EQ(m->IconLibrary()->GetIconTags(), pngTags); // the same language: nothing reloaded
    const QSet<QString> ids = SvgIds();
    // A low bound and no exact number, so that adding icons to the shipped libraries does not
    // break the test.
    EXPECT_GT(ids.size(), 1000);
    EXPECT_EQ(svgTags->GetAll()->Title(), "All");

    // The language manager tells the icon manager.
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("zh-CN")));
    const auto zhTags = m->SvgLibrary()->GetIconTags();
    ASSERT_TRUE(zhTags);
    // Both sets are alive at this point, so the two addresses cannot be equal by chance.
    EXPECT_NE(zhTags, svgTags);
    EXPECT_TRUE(svgTags->GetAll()->List().isEmpty()); // the old set holds nothing freed
    EXPECT_EQ(SvgIds(), ids);
    EXPECT_EQ(zhTags->GetAll()->Title(), "全部");
    QStringList titles;
    for (TIconTagSource *t : zhTags->GetTags())
        titles << t->Title();
    EXPECT_TRUE(titles.contains("方向/箭头")) << titles.join(',').toStdString();
    // The id is the library name, an underscore and the code in hex. It does not depend on the
    // language, so a stored id finds the same icon after a switch.
    TBrimSvgAsset *person = m->FindSvgAsset("Material Icons_E7FD.svg");
    ASSERT_NE(person, nullptr);
    EXPECT_TRUE(person->SearchKeys.contains("人")) << person->SearchKeys.toStdString();
}

// A direct load gives the numbers to compare with. After that each case starts the load in the
// background and uses the manager at once, in a different way.
TEST_F(IconManager, ALoadStartedOnAWorkerServesTheFirstUseAsADirectLoad)
{
    TIconManager::I()->LoadLibrary();
    const QSet<QString> ids = SvgIds();
    const int pngCount = int(TIconManager::I()->IconLibrary()->GetAllAssets().size());
    TIconManager::FreeInstance();

    struct Case
    {
        const char *Name;
        std::function<void(TIconManager *)> FirstUse;
    };
    // Each of these can be the first call to meet a load that is still running, so each has to
    // wait for it and take its result over.
    const Case cases[] = {
        {"a component's look-up", [](TIconManager *m) { EXPECT_NE(m->FindSvgAsset("Material Icons_E7FD.svg"), nullptr); }},
        {"the finder components use",
         [](TIconManager *) { EXPECT_NE(IconAssetFinder().FindPngAsset("glass.png"), nullptr); }},
        {"the panel", [](TIconManager *m) { m->CreateLibPanel(nullptr); }},
        {"the load itself", [](TIconManager *m) { m->LoadLibrary(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TIconManager *m = TIconManager::I();
        m->StartLoading();
        // The test does no waiting of its own. If the first use returned too early, the counts
        // below would fall short.
        c.FirstUse(m);
        EXPECT_EQ(SvgIds(), ids);
        EXPECT_EQ(m->IconLibrary()->GetAllAssets().size(), pngCount);
        ASSERT_TRUE(m->SvgLibrary()->GetIconTags());
        EXPECT_FALSE(m->SvgLibrary()->GetIconTags()->GetAll()->List().isEmpty());
        // The language has been loaded by now, so another load must not raise or change anything.
        EXPECT_NO_THROW(m->LoadLibrary());
        EXPECT_TRUE(m->LoadError().isEmpty());
        TIconManager::FreeInstance();
    }

    // The icon page made while the load runs lists every icon at once.
    TIconManager::I()->StartLoading();
    QWidget host;
    host.resize(300, 600);
    TIconManager::I()->CreateLibPanel(&host);
    TIconManager::I()->BuildLibrary();
    host.show();
    auto *panel = host.findChild<TFrame_IconPanel *>();
    ASSERT_NE(panel, nullptr);
    panel->MenuItem_ClassicIcon->trigger();
    // Checked without running the event loop: the grid has to be filled by the time the classic
    // view is shown.
    EXPECT_EQ(panel->ClassicFrame()->Lst_Icons->count(), pngCount);
    // Called while the host still lives, since the page sits inside it.
    TIconManager::I()->CreateLibPanel(nullptr);
}

// An exception cannot cross from the worker by itself, so the failure has to be kept until
// LoadLibrary is called and raised there.
TEST_F(IconManager, AFailedLoadOnTheWorkerIsRaisedByTheLoadAsADirectOneIs)
{
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    // An empty fonts folder makes the font check fail. It concerns the icon fonts only, so the
    // bitmap group still loads and glass.png can be found.
    TIconManager::SetFontsDir(fonts.path());
    // Both orders are tried, because a look-up also ends the wait for the worker and could use up
    // the stored error.
    for (bool lookUpFirst : {false, true}) {
        SCOPED_TRACE(lookUpFirst);
        TIconManager::FreeInstance();
        TIconManager *m = TIconManager::I();
        m->StartLoading();
        if (lookUpFirst) {
            // A look-up before the load is asked for neither raises nor swallows the failure.
            EXPECT_NE(m->FindPngAsset("glass.png"), nullptr);
            EXPECT_EQ(m->FindSvgAsset("Material Icons_E7FD.svg"), nullptr);
        }
        EXPECT_THROW(m->LoadLibrary(), ETalvikError);
        // The text stays readable after the throw; the icon page shows it in place of the icons.
        EXPECT_FALSE(m->LoadError().isEmpty());
        EXPECT_TRUE(m->SvgLibrary()->GetAllAssets().isEmpty());
        EXPECT_NE(m->FindPngAsset("glass.png"), nullptr);
        // As after a direct load, the language counts as loaded.
        EXPECT_NO_THROW(m->LoadLibrary());
    }
}

// Covers the ways into the look-up: the manager itself, the finder registered for components, the
// upgrade of old pages and the avatar's figures.
TEST_F(IconManager, LooksIconsUpByIdForComponentsAndTheUpgrade)
{
    TIconManager *m = TIconManager::I();
    m->LoadLibrary();
    // The bare file name is not an id here; it needs the library name in front.
    EXPECT_EQ(m->FindSvgAsset("E7FD.svg"), nullptr);
    TBrimSvgAsset *svg = m->FindSvgAsset("Material Icons_E7FD.svg");
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->Code(), 0xE7FD);
    EXPECT_EQ(svg->GetLibName(), "Material Icons");
    EXPECT_FALSE(svg->GetSvg().isEmpty());
    TBrimIconAsset *png = m->FindPngAsset("glass.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Bitmap().size(), QSize(64, 64));
    // Components find them through the registered finder.
    ASSERT_TRUE(IconAssetFinder().FindSvgAsset && IconAssetFinder().FindPngAsset);
    // SvgAssetFileName builds the same id from family and code, 0xE7FD giving "E7FD", so it must
    // find the very same asset.
    EXPECT_EQ(IconAssetFinder().FindSvgAsset(SvgAssetFileName("Material Icons", 0xE7FD)), svg);
    EXPECT_EQ(IconAssetFinder().FindPngAsset("glass.png"), png);
    // The format upgrade draws an old page's library icon into a picture.
    bool updated = false;
    // The page names a library icon by its ID and has no font name and a code of -1. The upgrade
    // is expected to replace that with the URL of a picture file.
    const QByteArray page = TComDataUpdateManager::UpgradePageBytes(
        "<brimup version=\"4.1\"><controls><control controlID=\"A\" controlTypeID=\"Icon\"><controlProperties>"
        "<icon><iconFontName/><iconCode>-1</iconCode><ID>glass.png</ID></icon></controlProperties></control>"
        "</controls></brimup>",
        updated);
    const QRegularExpression url("<URL>([^<]+\\.png)</URL>");
    const QRegularExpressionMatch match = url.match(QString::fromUtf8(page));
    ASSERT_TRUE(match.hasMatch()) << page.constData();
    // Loads the file the page now refers to, so the picture must really be on disk and still have
    // its 64 by 64 size.
    EXPECT_EQ(QImage(match.captured(1)).size(), QSize(64, 64));
    // The avatar's figures are glyphs of the shipped libraries.
    for (TBrimAvatarStyle style : {Person, User, Profile, Doctor, Secret, Contact}) {
        EXPECT_NE(m->FindSvgAsset(TBrimAvatarEx::FigureAssetName(style)), nullptr) << int(style);
    }
    TIconManager::FreeInstance();
    // The finder has to be emptied together with the manager, or components would go on calling
    // into a freed object.
    EXPECT_FALSE(IconAssetFinder().FindPngAsset);
}

// A missing font file and a font file whose family is not registered are told apart, because the
// user is asked to do different things: reinstall or restart.
TEST_F(IconManager, FontCheckCases)
{
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    // The content is no font, but for this case it is enough that a file of that name exists while
    // no such family is registered.
    ASSERT_TRUE(brim::test::WriteFile(fonts.filePath("Unregistered Family.ttf"), "not a font"));
    TIconManager::SetFontsDir(fonts.path());
    // Returns a null string when the check passes. Only ETalvikError is caught, so an error of
    // another type would fail the test.
    auto errorOf = [](const QString &AName) {
        try {
            TIconManager::CheckIconFont(AName);
        } catch (const ETalvikError &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(errorOf("Material Icons"), "Required files are missing. Please reinstall Brimlake to fix the problem.");
    EXPECT_EQ(errorOf("Unregistered Family"),
              "Brimlake installation did not complete. Please restart your computer to complete the installation.");
    // In preview mode the check passes even though the font file is still missing from the folder
    // set above.
    IsPreviewAppMode = true;
    EXPECT_EQ(errorOf("Material Icons"), QString());
    IsPreviewAppMode = false;
    // An empty folder name brings back the default folder, the one with the shipped fonts.
    TIconManager::SetFontsDir(QString());
    EXPECT_EQ(errorOf("Material Icons"), QString()); // shipped beside the program and registered
    // A failing check empties the icon-font group and passes the error on.
    TIconManager::SetFontsDir(fonts.path());
    // The folder without the fonts is in force again. The bitmap group has no font check and stays
    // usable, as the look-up of glass.png shows.
    EXPECT_THROW(TIconManager::I()->LoadLibrary(), ETalvikError);
    EXPECT_TRUE(TIconManager::I()->SvgLibrary()->GetAllAssets().isEmpty());
    EXPECT_NE(TIconManager::I()->FindPngAsset("glass.png"), nullptr);
}

// A font system that holds just the families it is given.
class TListedFamilies : public TFamilyLoader
{
public:
    explicit TListedFamilies(QStringList AFamilies) : FFamilies(std::move(AFamilies)) {}
    QString GetDefaultFamily() override { return {}; }
    // Adds to the caller's list and does not replace what is in it.
    void GetAvailableFontFamilies(QStringList &families) override { families << FFamilies; }
    // Lists no members: the families are known by name only, which is all this check needs.
    void GetAvailableFamilyMembers(const QString &, std::vector<std::unique_ptr<TFontInfo>> &) override {}

private:
    QStringList FFamilies;
};

// The library named "tvIonicons" is drawn by the family "TvIonicons"; other
// names are looked up as they are, letter case and all.
TEST_F(IconManager, TheFamilyCheckTakesTheNameExactlyButForTheIoniconsLibrary)
{
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    for (const char *file : {"TvIonicons.ttf", "Material Icons.ttf"})
        ASSERT_TRUE(brim::test::WriteFile(fonts.filePath(QString::fromLatin1(file)), "a font"));
    TIconManager::SetFontsDir(fonts.path());
    // The new factory shows no effect until Load has read the families again, so the two calls
    // belong together, here and at the end.
    GetFontManager()->SetLoaderFactory(
        [] { return std::make_unique<TListedFamilies>(QStringList{"Material Icons", "TvIonicons"}); });
    GetFontManager()->Load();
    const QString notDone =
        "Brimlake installation did not complete. Please restart your computer to complete the installation.";
    // "tvIonicons" differs from the listed "TvIonicons" in its first letter and still passes,
    // being the one exception. "tvionicons" is not that exact name and fails, as "material icons"
    // does.
    const struct
    {
        const char *Name;
        QString Error;
    } cases[] = {
        {"tvIonicons", QString()},
        {"TvIonicons", QString()},
        {"Material Icons", QString()},
        {"tvionicons", notDone},
        {"material icons", notDone},
    };
    for (const auto &c : cases) {
        QString error;
        try {
            TIconManager::CheckIconFont(QString::fromLatin1(c.Name));
        } catch (const ETalvikError &e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.Error) << c.Name;
    }
    // The font manager is global and has to get its own loader back. The loop above uses EXPECT
    // and catches the expected errors, so a failed case does not skip this.
    GetFontManager()->SetLoaderFactory(nullptr);
    GetFontManager()->Load();
}

// Icons used in a run do not show under Recent after a language switch (the
// tag set reads the file as the last run left it); the next start has them.
TEST_F(IconManager, AnIconUsedBeforeALanguageSwitchWaitsForTheNextStart)
{
    TIconManager *m = TIconManager::I();
    m->LoadLibrary();
    // Captures m by reference, so after the restart the same lambda reads the new manager once m
    // has been set again.
    const auto ids = [&m] {
        QStringList list;
        for (TBrimBaseIconAsset *a : m->SvgLibrary()->GetIconTags()->GetRecent()->List())
            list << a->ID();
        return list;
    };
    // The list may already have entries, since the recent file is kept between managers; the test
    // compares with this state and does not assume an empty list.
    const QStringList atStart = ids();
    QString used;
    // Takes an icon that is not yet under Recent. With one that was, its absence after the switch
    // could not be told from the old list.
    for (TBrimSvgAsset *a : m->SvgLibrary()->GetAllAssets())
        if (!atStart.contains(a->ID())) {
            used = a->ID();
            break;
        }
    ASSERT_FALSE(used.isEmpty());
    m->FindSvgAsset(used)->AddRecent();
    // value(0) gives an empty string for an empty list, so the check fails cleanly instead of
    // reading past the end.
    ASSERT_EQ(ids().value(0), used);
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("ja-JP")));
    EXPECT_EQ(ids(), atStart);
    TIconManager::FreeInstance(); // a normal exit
    TIconManager::I()->LoadLibrary();
    // Must come before the next call of ids, because the lambda would otherwise go through the
    // pointer to the freed manager.
    m = TIconManager::I();
    EXPECT_EQ(ids().value(0), used);
}

// Checks both groups at once, as each has a recent file of its own. The files are written when the
// manager is freed, so the restart here is FreeInstance followed by a new load.
TEST_F(IconManager, AnIconUsedBeforeExitHeadsRecentAfterRestart)
{
    TIconManager::I()->LoadLibrary();
    TBrimSvgAsset *svg = TIconManager::I()->FindSvgAsset("forkawesome_F000.svg");
    TBrimIconAsset *png = TIconManager::I()->FindPngAsset("music.png");
    // AddRecent is called on both pointers next, so the test stops here if either icon is not in
    // the shipped libraries.
    ASSERT_TRUE(svg && png);
    svg->AddRecent();
    png->AddRecent();
    TIconManager::FreeInstance(); // a normal exit
    TIconManager::I()->LoadLibrary();
    const auto svgRecent = TIconManager::I()->SvgLibrary()->GetIconTags()->GetRecent()->List();
    const auto pngRecent = TIconManager::I()->IconLibrary()->GetIconTags()->GetRecent()->List();
    ASSERT_FALSE(svgRecent.isEmpty());
    ASSERT_FALSE(pngRecent.isEmpty());
    EXPECT_EQ(svgRecent.first()->ID(), "forkawesome_F000.svg");
    EXPECT_EQ(pngRecent.first()->ID(), "music.png");
    EXPECT_TRUE(QFile::exists(GetConfigDir() + "/svg_icon.xml"));
    EXPECT_TRUE(QFile::exists(GetConfigDir() + "/png_icon.xml"));
}

// Damages one bitmap library under a running manager and an open icon page, then lets a language
// switch cause the reload.
TEST_F(IconManager, AFailedReloadLeavesNoAssetsOfTheClearedGroup)
{
    QTemporaryDir icons;
    ASSERT_TRUE(icons.isValid());
    // A copy of the shipped libraries, one of which is then damaged.
    for (const QString &sub : {QStringLiteral("svg"), QStringLiteral("wireframe")}) {
        QDir().mkpath(icons.filePath("icons/" + sub));
        for (const QString &f : QDir(GetIconsDir() + "/" + sub).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(GetIconsDir() + "/" + sub + "/" + f, icons.filePath("icons/" + sub + "/" + f)));
        }
    }
    // Done after the copying, which still needs GetIconsDir to name the shipped folder. The folder
    // given here is the parent: the libraries lie in "icons" below it.
    SetIconsDir(icons.path());
    TIconManager *m = TIconManager::I();
    m->LoadLibrary();
    // The icon page on a host, its classic view shown.
    QWidget host;
    host.resize(300, 600);
    m->CreateLibPanel(&host);
    m->BuildLibrary();
    // A widget counts as visible only when its parents are shown too, so the isVisible checks
    // below depend on this.
    host.show();
    auto *panel = host.findChild<TFrame_IconPanel *>();
    ASSERT_NE(panel, nullptr);
    panel->MenuItem_ClassicIcon->trigger();
    ASSERT_GT(panel->ClassicFrame()->Lst_Icons->count(), 0);
    // Held across the failure on purpose: the set outlives the group's assets, and its lists must
    // not point to them any more.
    const auto held = m->IconLibrary()->GetIconTags();
    ASSERT_GT(held->GetAll()->List().size(), 0);
    QFile::remove(icons.filePath("icons/wireframe/free.bki2"));
    ASSERT_TRUE(brim::test::WriteFile(icons.filePath("icons/wireframe/free.bki2"), "damaged"));
    // The switch itself succeeds even though the reload does not; the error is kept in LoadError
    // and does not reach the caller.
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("ja-JP"))); // the reload fails and is logged
    EXPECT_EQ(m->IconLibrary()->GetIconTags(), nullptr);
    EXPECT_EQ(m->FindPngAsset("glass.png"), nullptr);
    for (TIconTagSource *tag : held->GetTags()) {
        EXPECT_TRUE(tag->List().isEmpty());
    }
    // A new page stands on the groups as they are: the error in place of the
    // bitmap grid, the glyphs as before.
    ASSERT_EQ(host.findChildren<TFrame_IconPanel *>().size(), 1);
    // Has to be fetched again, since the page was replaced during the switch and the earlier
    // pointer belongs to the old one. The count above makes sure that the new page took its place
    // and was not added beside it.
    panel = host.findChild<TFrame_IconPanel *>();
    EXPECT_FALSE(m->LoadError().isEmpty());
    panel->MenuItem_ClassicIcon->trigger();
    EXPECT_TRUE(panel->ClassicFrame()->ErrorLabel()->isVisible());
    EXPECT_EQ(panel->ClassicFrame()->ErrorLabel()->text(), m->LoadError());
    EXPECT_EQ(panel->ClassicFrame()->Lst_Icons->count(), 0);
    EXPECT_FALSE(panel->ClassicFrame()->Lst_Icons->isVisible());
    panel->MenuItem_VectorIcon->trigger();
    // The svg folder was left intact, so the failure of the bitmap group must not take the icon
    // fonts with it.
    EXPECT_GT(panel->VectorFrame()->Lst_AllIconFont->count(), 0);
    m->CreateLibPanel(nullptr);
    SetIconsDir(QString());
}

} // namespace
