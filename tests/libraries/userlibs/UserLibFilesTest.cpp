// Library files and old collections: an exported library imports with the
// same components and files; a failed export leaves an existing file as it
// was; hostile export and older library files are refused with nothing
// written outside the new library; the collections of older versions are
// converted once, marked, and read without losing a file.
#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libraries/userlibs/UUserAssetsCompatible.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Maps each file's path below AFolder to the MD5 of its content. The paths are relative, so two
// different folders with the same files compare equal. Folders without files do not show up, and a
// file that cannot be opened is left out.
QMap<QString, QByteArray> LibFilesSnapshot(const QString &AFolder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(AFolder).relativeFilePath(path),
                         QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    }
    return files;
}

// Builds an archive in memory, with the entries in the order given. The names are passed on
// without any check here, which lets the tests write entries such as "../canary".
QByteArray LibFilesZip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    for (const auto &[name, bytes] : AEntries)
        zip.Write(name, bytes);
    return zip.Close();
}

// Every entry's uncompressed size claimed as 1 GB.
QByteArray LibFilesClaimHuge(QByteArray AZip)
{
    // Overwrites four bytes at AOffset from each place where the signature is found, lowest byte
    // first as ZIP stores numbers: 0x40000000 becomes 00 00 00 40. The search goes on 4 bytes
    // later, past the signature just handled.
    const auto patch = [&AZip](const QByteArray &ASignature, int AOffset) {
        for (qsizetype at = AZip.indexOf(ASignature); at >= 0; at = AZip.indexOf(ASignature, at + 4))
            for (int i = 0; i < 4; ++i)
                AZip[at + AOffset + i] = char((0x40000000u >> (8 * i)) & 0xFF);
    };
    // ZIP keeps the uncompressed size twice: at offset 24 of a central directory record and at
    // offset 22 of a local file header. Both are changed so that they agree, while the packed data
    // stays small.
    patch(QByteArray("PK\x01\x02", 4), 24);
    patch(QByteArray("PK\x03\x04", 4), 22);
    return AZip;
}

// The entry named AName marked as a Unix symbolic link in the central directory.
QByteArray LibFilesMakeLink(QByteArray AZip, const QByteArray &AName)
{
    // Walks the central directory records only, since the file attributes are stored there and not
    // in the local headers. If no entry has the name, the archive comes back unchanged.
    for (qsizetype at = AZip.indexOf(QByteArray("PK\x01\x02", 4)); at >= 0;
         at = AZip.indexOf(QByteArray("PK\x01\x02", 4), at + 4)) {
        // The name's length is a two-byte number at offset 28, and the name itself follows the 46
        // fixed bytes of the record.
        const int nameLength = quint8(AZip[at + 28]) | (quint8(AZip[at + 29]) << 8);
        if (AZip.mid(at + 46, nameLength) != AName)
            continue;
        // The upper byte of "version made by" tells a reader how to understand the attributes;
        // without it the Unix mode below would have no meaning.
        AZip[at + 5] = char(3); // made on Unix
        // The upper 16 bits of the external attributes hold the Unix mode. Octal 0120777 is a
        // symbolic link with all permissions, 0xA1FF, so the bytes written are 00 00 FF A1. The
        // constant is unsigned because the shifted value does not fit a signed 32-bit int.
        const quint32 mode = 0120777u << 16;
        for (int i = 0; i < 4; ++i)
            AZip[at + 38 + i] = char((mode >> (8 * i)) & 0xFF);
    }
    return AZip;
}

// Makes the missing parent folders first, so callers can name a deep path directly. It returns
// void because ASSERT_TRUE needs that, and a failure ends only this helper while the calling test
// goes on.
void LibFilesWrite(const QString &APath, const QByteArray &ABytes)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

// A file that cannot be opened reads as empty, so a comparison with known, non-empty content also
// proves that the file exists.
QByteArray LibFilesRead(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small valid PNG for the archives that need a thumbnail entry.
QByteArray LibFilesThumb()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded picture is there once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The component's ID here has to match the entry name "CCCCCCCC-0000-0000-0000-00000000000A.xml"
// used in the archives below, because a component's file is found by its ID.
const QByteArray KLibFilesIndex = "<lib id=\"AAAAAAAA-0000-0000-0000-000000000001\" name=\"Kit\" description=\"d\" "
                                  "version=\"1\"><component id=\"CCCCCCCC-0000-0000-0000-00000000000A\" name=\"one\" "
                                  "isdeleted=\"False\" createtime=\"\" owner=\"0\"/></lib>";
const QByteArray KLibFilesCom = "<ComponentLib><control caption=\"one\"/></ComponentLib>";

// Gives each test an empty library group below a temporary folder, with Root for the libraries and
// a sibling folder "files" for exports and imports. Keeping the two apart means that a snapshot of
// Root shows only what the group itself wrote.
class UserLibFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Dir.isValid());
        Root = Dir.filePath(QStringLiteral("user"));
        Group = std::make_unique<TBrimUserLibGroup>(true);
        Group->SetTestModeBrimData(Root);
        ASSERT_TRUE(Group->Load());
        // The write fault is set through a free function and not through Group, so a new group
        // does not clear it.
        SetUserLibWriteFault(nullptr);
    }
    // An ASSERT that fails midway skips the test's own reset, and the fault would then go on
    // holding a reference to a local variable of that test.
    void TearDown() override { SetUserLibWriteFault(nullptr); }

    // Makes a library "Kit" with two components, the second of which points to a picture by its
    // absolute path outside the library. That makes it the one that shows whether pictures travel
    // with an export.
    TBrimUserLibAsset *MakeLib()
    {
        TBrimUserLibAsset *lib = Group->CreateLib(QStringLiteral("Kit"), QStringLiteral("two parts"));
        EXPECT_NE(lib, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so the helper returns
        // nullptr itself and callers have to check for it.
        if (!lib)
            return nullptr;
        QImage thumb(20, 20, QImage::Format_ARGB32);
        thumb.fill(Qt::red);
        const QString picture = Dir.filePath(QStringLiteral("pic.png"));
        thumb.save(picture);
        EXPECT_NE(lib->Add({QStringLiteral("first"), QStringLiteral("<ComponentLib><control caption=\"a\"/></ComponentLib>"), thumb}),
                  nullptr);
        EXPECT_NE(lib->Add({QStringLiteral("second"),
                            QStringLiteral("<ComponentLib><control><URL>%1</URL></control></ComponentLib>").arg(picture),
                            thumb}),
                  nullptr);
        return lib;
    }
    // Writes an input file into the "files" folder beside Root and returns its full path.
    QString File(const QString &AName, const QByteArray &ABytes)
    {
        const QString path = Dir.filePath(QStringLiteral("files/") + AName);
        LibFilesWrite(path, ABytes);
        return path;
    }
    // Joins name and ID as "first=ID", so a changed ID shows even where the names agree. Sorting
    // makes the result independent of the order in AssetList.
    static QStringList ComNames(const TBrimUserLibAsset *ALib)
    {
        QStringList names;
        for (const TBrimUserLibComAsset *c : ALib->AssetList())
            names << c->Info().Name + QLatin1Char('=') + c->Info().ID;
        names.sort();
        return names;
    }

    // Declared first and so destroyed last, after the group that works in it.
    QTemporaryDir Dir;
    QString Root;
    std::unique_ptr<TBrimUserLibGroup> Group;
};

// Compares an imported library with its source by components and by files, and then imports the
// same file again to see that it is not merged into the first copy.
TEST_F(UserLibFilesTest, ExportThenImportGivesTheSameComponentsAndFiles)
{
    TBrimUserLibAsset *lib = MakeLib();
    ASSERT_NE(lib, nullptr);
    const QString file = Dir.filePath(QStringLiteral("files/Kit.bkl"));
    // In the other tests File() makes this folder; this one does not call it before exporting.
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(Group->ExportLib(lib->Info().ID, file));
    QString description;
    EXPECT_TRUE(TBrimUserLibGroup::CheckBklFile(file, &description));
    EXPECT_EQ(description, QStringLiteral("two parts"));

    QString hint;
    TBrimUserLibAsset *copy = Group->ImportLibFile(file, QStringLiteral(".bkl"), &hint);
    ASSERT_NE(copy, nullptr) << hint.toStdString();
    // The library gets a new ID, while its components keep theirs.
    EXPECT_NE(copy->Info().ID, lib->Info().ID);
    EXPECT_EQ(copy->Info().Name, QStringLiteral("Kit"));
    EXPECT_EQ(copy->Info().Description, QStringLiteral("two parts"));
    EXPECT_EQ(ComNames(copy), ComNames(lib)) << "same components with the same IDs";
    // The two libraries have different IDs and their files still match byte for byte, so a file
    // inside the folder that held the library's own ID would break this check.
    EXPECT_EQ(LibFilesSnapshot(copy->GetPath()), LibFilesSnapshot(lib->GetPath()));
    // The picture of the second component resolves inside the new library.
    for (TBrimUserLibComAsset *c : copy->AssetList())
        if (c->Info().Name == QLatin1String("second")) {
            EXPECT_TRUE(c->Data().contains(QStringLiteral(".png")));
        }

    // A second import gives a third library with the same component IDs.
    TBrimUserLibAsset *again = Group->ImportLibFile(file, QStringLiteral(".bkl"), &hint);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ComNames(again), ComNames(lib));
    // The original and its two imports.
    EXPECT_EQ(Group->UserLibList().size(), 3);
}

// Three exports go to the same path: one whose write fails, one of an unknown library, and one
// that succeeds. Only the last may change what is there.
TEST_F(UserLibFilesTest, AFailedExportLeavesAnExistingFileByteForByte)
{
    TBrimUserLibAsset *lib = MakeLib();
    ASSERT_NE(lib, nullptr);
    const QByteArray old = "an older export the user keeps";
    const QString file = File(QStringLiteral("Kit.bkl"), old);
    // Reports a failure for the target path alone; writes to other paths are not touched by it.
    SetUserLibWriteFault([&file](const QString &APath) { return APath == file; });
    EXPECT_FALSE(Group->ExportLib(lib->Info().ID, file));
    EXPECT_EQ(LibFilesRead(file), old);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("Kit.bkl")})
        << "no temporary file is left beside it";
    // Cleared before the next export, so that its refusal comes from the unknown ID and not from
    // the fault still being set.
    SetUserLibWriteFault(nullptr);
    EXPECT_FALSE(Group->ExportLib(QStringLiteral("00000000-0000-0000-0000-000000000000"), file));
    EXPECT_EQ(LibFilesRead(file), old) << "an unknown library writes nothing";
    ASSERT_TRUE(Group->ExportLib(lib->Info().ID, file)) << "exporting over a file replaces it";
    EXPECT_TRUE(TBrimUserLibGroup::CheckBklFile(file));
}

// Imports a table of library files that each have something wrong, and checks the same things
// after each: no library returned, the expected hint, the same number of libraries and no new
// file. The archives start from complete ones and differ from them in one respect, so that the
// label names the reason for the refusal.
TEST_F(UserLibFilesTest, HostileLibraryFilesAreRefusedAndLeaveNothingBehind)
{
    const QByteArray thumb = LibFilesThumb();
    const QByteArray property = "LibType=LtCustomCom\n";
    const QByteArray com = KLibFilesCom;
    const QString corrupted = QStringLiteral("File corrupted, failed to import.");
    const QString failed = QStringLiteral("Import failed.");
    // A complete export file: index, thumbnail and the component the index lists. AExtra is added
    // behind these entries.
    const auto bkl = [&](QList<QPair<QString, QByteArray>> AExtra) {
        QList<QPair<QString, QByteArray>> entries{{"index.xml", KLibFilesIndex},
                                                  {"thumb.png", thumb},
                                                  {"CCCCCCCC-0000-0000-0000-00000000000A.xml", com}};
        entries.append(AExtra);
        return LibFilesZip(entries);
    };
    // A complete older library file: a property entry with the library type and one component. It
    // needs neither index nor thumbnail.
    const auto bkb = [&](QList<QPair<QString, QByteArray>> AExtra) {
        QList<QPair<QString, QByteArray>> entries{{"brimup.property", property}, {"Button.xml", com}};
        entries.append(AExtra);
        return LibFilesZip(entries);
    };
    const struct
    {
        const char *Label;
        const char *Name;
        QByteArray Bytes;
        QString Hint;
    } cases[] = {
        {"bkl parent folder", "a.bkl", bkl({{"../canary", "x"}}), corrupted},
        {"bkl absolute name", "a.bkl", bkl({{"/abs", "x"}}), corrupted},
        {"bkl symbolic link", "a.bkl", LibFilesMakeLink(bkl({{"images/link.png", "/etc/passwd"}}), "images/link.png"),
         corrupted},
        {"bkl declared 1 GB", "a.bkl", LibFilesClaimHuge(bkl({})), corrupted},
        {"bkl stray folder", "a.bkl", bkl({{"sub/x.xml", com}}), corrupted},
        {"bkl index id without dash", "a.bkl",
         LibFilesZip({{"index.xml", "<lib id=\"nodash\"/>"}, {"thumb.png", thumb}}), corrupted},
        {"bkl without thumbnail", "a.bkl", LibFilesZip({{"index.xml", KLibFilesIndex}}), corrupted},
        {"bkl component ID naming no file", "a.bkl",
         LibFilesZip({{"index.xml", "<lib id=\"a-b\"><component id=\"plain name\"/></lib>"}, {"thumb.png", thumb}}),
         corrupted},
        {"bkl no archive", "a.bkl", QByteArray("not a zip at all"), corrupted},
        {"bkb parent folder", "b.bkb", bkb({{"../canary.xml", com}}), corrupted},
        {"bkb absolute name", "b.bkb", bkb({{"/abs.xml", com}}), corrupted},
        {"bkb symbolic link", "b.bkb", LibFilesMakeLink(bkb({{"link.xml", "/etc/passwd"}}), "link.xml"), corrupted},
        {"bkb declared 1 GB", "b.bkb", LibFilesClaimHuge(bkb({})), corrupted},
        {"bkb picture entry", "b.bkb", bkb({{"images/a.png", thumb}}), corrupted},
        {"bkb unknown type", "b.bkb", LibFilesZip({{"brimup.property", "LibType=Other\n"}, {"Button.xml", com}}),
         corrupted},
        {"bkb without property", "b.bkb", LibFilesZip({{"Button.xml", com}}), corrupted},
        // Capitals: an export file is checked as an older library file.
        {"export file as .BKL", "c.BKL", bkl({}), corrupted},
        // Accepted by the check, refused by the conversion: the library made goes again.
        {"bkb damaged index", "d.bkb", bkb({{"index.xml", "<lib"}}), failed},
    };
    const int before = int(Group->UserLibList().size());
    QMap<QString, QByteArray> snapshot = LibFilesSnapshot(Root);
    // The group's own index.xml may be rewritten when a library is made and removed again, so its
    // bytes are not compared. Only that file is taken out: an index inside a library folder has a
    // longer relative path and stays in the comparison.
    snapshot.remove(QStringLiteral("index.xml"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        const QString file = File(QString::fromLatin1(c.Name), c.Bytes);
        QString hint;
        // The suffix is passed on as the file has it, so "c.BKL" arrives as ".BKL" with its
        // capitals.
        EXPECT_EQ(Group->ImportLibFile(file, QLatin1Char('.') + QFileInfo(file).suffix(), &hint), nullptr);
        EXPECT_EQ(hint, c.Hint);
        // A refused file must also leave no entry in the list held in memory, not only no files on
        // disk.
        EXPECT_EQ(int(Group->UserLibList().size()), before);
        QMap<QString, QByteArray> now = LibFilesSnapshot(Root);
        now.remove(QStringLiteral("index.xml"));
        EXPECT_EQ(now, snapshot) << "no library folder or file stays";
        // From the "files" folder, "../canary" leads to this path, and from a folder inside
        // "files", "../canary.xml" leads to the next one. Both lie outside Root, where the
        // snapshot would not see them.
        EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("canary"))));
        EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("files/canary.xml"))));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/abs")));
        QFile::remove(file);
    }
    // The index was kept out of the snapshots, so it is read again here to show that it holds no
    // trace of the refused libraries.
    Group->Load();
    EXPECT_EQ(int(Group->UserLibList().size()), before) << "the index lists no library either";
}

// Converts an older file with two templates, one a named wrapper around a single control and one a
// page with two controls. The new library is then checked for its name, its component IDs and the
// rewritten XML.
TEST_F(UserLibFilesTest, AnOlderTemplateLibraryFileIsConverted)
{
    const QByteArray templ = "<page><brimup version=\"4.1\" platform=\"MtWeb\"><controls>"
                             "<control caption=\"Card\"/><control caption=\"Badge\"/></controls></brimup></page>";
    // The property line has blanks around both the key and the value, and the type must still be
    // read as "LtTemplete". That spelling is part of the file format and has to stay as it is.
    const QString file = File(QStringLiteral("Old kit.bkb"),
                              LibFilesZip({{"brimup.property", " LibType = LtTemplete \n"},
                                           {"Card.xml", "<t name=\"Card%20one\" createDate=\"2019-03-01 10:00:00 \">"
                                                        "<brimup version=\"4.1\" platform=\"MtWeb\"><controls>"
                                                        "<control caption=\"Card\"/></controls></brimup></t>"},
                                           {"Form.xml", templ}}));
    EXPECT_EQ(TBrimUserLibGroup::GetBkbLibType(file), QStringLiteral("LtTemplete"));
    EXPECT_TRUE(TBrimUserLibGroup::CheckBkbFile(file));
    QString hint;
    TBrimUserLibAsset *lib = Group->ImportLibFile(file, QStringLiteral(".bkb"), &hint);
    ASSERT_NE(lib, nullptr) << hint.toStdString();
    // The archive holds no library name, so the name comes from the file: "Old kit.bkb" gives "Old
    // kit".
    EXPECT_EQ(lib->Info().Name, QStringLiteral("Old kit"));
    QStringList ids;
    for (const TBrimUserLibComAsset *c : lib->AssetList())
        ids << c->Info().ID;
    ids.sort();
    // The IDs are the entry names without ".xml", and not the name attribute, which for Card.xml
    // is "Card%20one".
    EXPECT_EQ(ids, (QStringList{QStringLiteral("Card"), QStringLiteral("Form")}));
    // The property entry only describes the old archive and is not carried over into the library.
    EXPECT_FALSE(QFile::exists(lib->GetPath() + QStringLiteral("/brimup.property")));
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlDocumentFromFile(doc, lib->GetPath() + QStringLiteral("/Form.xml")));
    // The page and brimup elements are gone: the root is now ComponentLib, it carries the platform
    // that brimup had, and the two controls are its direct children.
    EXPECT_STREQ(doc.document_element().name(), "ComponentLib");
    EXPECT_STREQ(doc.document_element().attribute("platform").value(), "MtWeb");
    EXPECT_EQ(std::distance(doc.document_element().children("control").begin(),
                            doc.document_element().children("control").end()),
              2);
}

// ---------------------------------------------------------------- old collections

namespace {

// Prepares old collections for the upgrade and a user who becomes the owner of the new libraries.
// The old roots come from static functions, so all tests here share the same folders and have to
// start and end with them removed.
class UserLibUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // The test main points the data home at a folder of this run.
        QDir(TUserAssetsCompatible::VersionOneRoot()).removeRecursively();
        QDir(TUserAssetsCompatible::VersionTwoRoot()).removeRecursively();
        Upgrade.UserEmail = QStringLiteral("old.user@brimlake.test");
        Upgrade.UserID = QStringLiteral("42");
        Upgrade.UserName = QStringLiteral("Old User");
        QDir(Upgrade.UserLibRoot()).removeRecursively();
    }
    // Removes the folders again, so that a later test in this run does not find collections to
    // convert.
    void TearDown() override
    {
        QDir(TUserAssetsCompatible::VersionOneRoot()).removeRecursively();
        QDir(TUserAssetsCompatible::VersionTwoRoot()).removeRecursively();
        QDir(Upgrade.UserLibRoot()).removeRecursively();
    }
    TUserAssetsCompatible Upgrade;
};

} // namespace

// Takes three old folders through the upgrade: a version-1 folder with one good, one broken and
// one oddly named file, a version-2 folder that already has the name the first would get, and one
// that is marked as done. It checks the old folders, then the new libraries, then a second run.
TEST_F(UserLibUpgradeTest, OldCollectionsBecomeLibrariesOnceAndLoseNoFile)
{
    const QString v1 = TUserAssetsCompatible::VersionOneRoot();
    const QString v2 = TUserAssetsCompatible::VersionTwoRoot();
    // Without any old folder there is nothing to update.
    EXPECT_FALSE(Upgrade.CanUpdateAsset());
    LibFilesWrite(v1 + QStringLiteral("/coms/Buttons/Ok.xml"),
                  "<com name=\"Ok button\" createDate=\"2018-05-06 07:08:09 \"><control/></com>");
    LibFilesWrite(v1 + QStringLiteral("/coms/Buttons/Broken.xml"), "<com name=");
    LibFilesWrite(v1 + QStringLiteral("/coms/Buttons/Caps.XML"), "<com name=\"caps\"/>");
    LibFilesWrite(v2 + QStringLiteral("/coms/Buttons Merge/Plain.xml"), "<com name=\"plain\" createDate=\"\"/>");
    LibFilesWrite(v2 + QStringLiteral("/templates/Done/compatible.dat"), "<lib id=\"x\"/>");
    LibFilesWrite(v2 + QStringLiteral("/templates/Done/T.xml"), "<t/>");
    // Taken before the upgrade runs, as the measure for the version-1 folder afterwards.
    const QMap<QString, QByteArray> oldFiles = LibFilesSnapshot(v1);
    ASSERT_TRUE(Upgrade.CanUpdateAsset());

    EXPECT_TRUE(Upgrade.ExecUpdateAsset());
    // "Buttons" from version 1 would become "Buttons Merge", but version 2 already has a folder of
    // that name, so the copy is called "Buttons Merge1".
    EXPECT_TRUE(QDir(v2 + QStringLiteral("/coms/Buttons Merge1")).exists()) << "the taken name gets a number";
    for (const QString &folder : {QStringLiteral("/coms/Buttons Merge"), QStringLiteral("/coms/Buttons Merge1")}) {
        EXPECT_TRUE(QFile::exists(v2 + folder + QStringLiteral("/compatible.dat"))) << folder.toStdString();
    }
    EXPECT_FALSE(QFile::exists(v2 + QStringLiteral("/coms/Buttons Merge1/index.xml"))) << "the old folder gets only its marker";
    EXPECT_TRUE(QFile::exists(v2 + QStringLiteral("/coms/Buttons Merge1/Broken.xml"))) << "an unreadable file stays";
    QMap<QString, QByteArray> oldAfter = LibFilesSnapshot(v1);
    // The marker is the one file the upgrade may add to a version-1 folder. Without it the folder
    // would be converted again on the next run.
    oldAfter.remove(QStringLiteral("coms/Buttons/compatible.dat"));
    EXPECT_EQ(oldAfter, oldFiles) << "version-1 folders are only read";
    // The two are "Buttons Merge" and "Buttons Merge1"; "Done" already had its compatible.dat.
    ASSERT_EQ(Upgrade.MadeLibs().size(), 2) << "the marked folder is left alone";

    // A separate group reads the libraries from disk, so the checks below see what was stored and
    // not what Upgrade holds in memory.
    TBrimUserLibGroup group(true);
    group.SetTestModeBrimData(Upgrade.UserLibRoot());
    ASSERT_TRUE(group.Load());
    ASSERT_EQ(group.UserLibList().size(), 2);
    TBrimUserLibAsset *merged = nullptr, *plain = nullptr;
    // Sorts the two by name without relying on their order. If both had the same kind of name, one
    // pointer would stay null and the next checks would stop the test.
    for (TBrimUserLibAsset *lib : group.UserLibList())
        (lib->Info().Name == QLatin1String("Buttons Merge1") ? merged : plain) = lib;
    ASSERT_NE(merged, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Info().Name, QStringLiteral("Buttons Merge"));
    EXPECT_EQ(merged->Info().OwnerEmail, QStringLiteral("old.user@brimlake.test"));
    EXPECT_EQ(merged->Info().OwnerID, QStringLiteral("42"));
    EXPECT_TRUE(merged->Info().IsMotified);
    // The components are read by each library's own Load, before AssetList is looked at.
    merged->Load();
    plain->Load();
    ASSERT_EQ(merged->AssetList().size(), 1) << "the unreadable file and the .XML file are not listed";
    // The ID comes from the file name "Ok.xml" and the display name from the name attribute.
    EXPECT_EQ(merged->AssetList().first()->Info().ID, QStringLiteral("Ok"));
    EXPECT_EQ(merged->AssetList().first()->Info().Name, QStringLiteral("Ok button"));
    // The stored createDate ends in a blank, which the conversion has to accept.
    EXPECT_EQ(merged->AssetList().first()->Info().CreateTime.date(), QDate(2018, 5, 6));
    ASSERT_EQ(plain->AssetList().size(), 1);
    EXPECT_EQ(plain->AssetList().first()->Info().CreateTime.date(), QDate::currentDate())
        << "an empty createDate becomes the current time";

    // Each folder once: nothing is left to do, and a second run makes nothing.
    EXPECT_FALSE(Upgrade.CanUpdateAsset());
    // A run with nothing to do still counts as a success; the empty MadeLibs tells the difference.
    EXPECT_TRUE(Upgrade.ExecUpdateAsset());
    EXPECT_TRUE(Upgrade.MadeLibs().isEmpty());
    // Converting "Buttons" a second time would have made this folder, as the first two names are
    // taken.
    EXPECT_FALSE(QDir(v2 + QStringLiteral("/coms/Buttons Merge2")).exists());
}

// The conversion answers false for a folder whose file has no brimup element, and also for a
// folder that does not exist. In the first case the file must keep its exact bytes.
TEST_F(UserLibUpgradeTest, TemplateFilesWithoutBrimupAreLeftAsTheyAre)
{
    QTemporaryDir dir;
    LibFilesWrite(dir.filePath(QStringLiteral("a.xml")), "<plain/>");
    EXPECT_FALSE(TUserAssetsCompatible::DoMakeTemplateCompatible_2_2(dir.path()));
    EXPECT_EQ(LibFilesRead(dir.filePath(QStringLiteral("a.xml"))), QByteArray("<plain/>"));
    EXPECT_FALSE(TUserAssetsCompatible::DoMakeCompatible_2_2(dir.filePath(QStringLiteral("missing")), QString()));
}

} // namespace
