// User libraries on disk: a library made, filled, renamed and emptied with
// the files and attributes the formats fix; the quirks of loading and
// sorting; hostile IDs and image names that must not reach outside the
// library folder; and a failed write that must leave the index as it was.
#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libs/vxlib/USysUtils.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file, so two equal
// reads do not by themselves prove that either file exists.
QByteArray UserLibTestRead(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE works only in a function returning void, and a failure here leaves just this helper:
// the calling test runs on without the file. Missing parent folders are made first, because QFile
// does not create them.
void UserLibTestWrite(const QString &APath, const QByteArray &AData)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// The attributes of an element in document order.
QStringList UserLibTestAttrNames(const pugi::xml_node &ANode)
{
    QStringList names;
    for (const pugi::xml_attribute &a : ANode.attributes())
        names << QString::fromUtf8(a.name());
    return names;
}

// The returned node is only a handle into ADoc, so the caller must keep the document alive while
// using it. A failed load is reported and yields a null node, on which pugixml lookups give empty
// results rather than crash.
pugi::xml_node UserLibTestLoad(pugi::xml_document &ADoc, const QString &APath)
{
    EXPECT_TRUE(LoadXmlDocumentFromFile(ADoc, APath)) << APath.toStdString();
    return ADoc.document_element();
}

class UserLibStorageTest : public ::testing::Test
{
protected:
    // Root is only named here, not created, so a test can start from a missing folder or lay out
    // its own with Fixture before calling Load.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Dir.isValid());
        Root = Dir.filePath(QStringLiteral("user"));
        Group = std::make_unique<TBrimUserLibGroup>(true);
        Group->SetTestModeBrimData(Root);
        SetUserLibWriteFault(nullptr);
    }
    // The fault hook is global and may hold a lambda that refers to a test's local variables.
    // Clearing it here covers a test that stops at a failed ASSERT before it resets the hook
    // itself.
    void TearDown() override { SetUserLibWriteFault(nullptr); }

    // A picture file outside the library, as a page's image component names it.
    QString Picture(const QString &AName, QColor AColor)
    {
        // QImage::save picks the file format from the suffix of AName, so the name must end in one
        // that Qt can write, such as .png.
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(AColor);
        const QString path = Dir.filePath(AName);
        image.save(path);
        return path;
    }
    // Writes the user index and the named library folders by hand.
    void Fixture(const QByteArray &AIndex, const QStringList &AFolders = {})
    {
        // The index and the folders are given separately, so that a library can be listed in the
        // index yet have no folder.
        UserLibTestWrite(Root + QStringLiteral("/index.xml"), AIndex);
        for (const QString &f : AFolders)
            QDir().mkpath(Root + QLatin1Char('/') + f);
    }

    // Members are destroyed in reverse order, so Group goes before Dir deletes the folder tree.
    // Keep Dir declared first.
    QTemporaryDir Dir;
    QString Root;
    std::unique_ptr<TBrimUserLibGroup> Group;
};

// The library IDs differ only in their last digit, which UserLibTestNames prints to tell libraries
// of the same name apart.
const QString kUserLibA = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
const QString kUserLibB = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000002");
const QString kUserLibC = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000003");
const QString kUserComA = QStringLiteral("CCCCCCCC-0000-0000-0000-000000000001");
const QString kUserComB = QStringLiteral("CCCCCCCC-0000-0000-0000-000000000002");

// One long sequence in which every stage works on what the stage before left on disk and in lib
// and com. Steps cannot be reordered or dropped without changing the later expectations, such as
// the count of deleted elements.
TEST_F(UserLibStorageTest, CreateAddRenameRemoveWriteTheFilesAndAttributes)
{
    // Nothing exists under Root yet: Load has to succeed on a missing folder and write a first
    // index.xml.
    ASSERT_TRUE(Group->Load());
    ASSERT_TRUE(QFile::exists(Root + QStringLiteral("/index.xml")));
    // The space and the ampersand in the name and the umlaut in the description are there to show
    // that both texts are URL-encoded in the XML and decode to the same text.
    TBrimUserLibEntry entry{QStringLiteral("My buttons & bars"), QStringLiteral("Für Seiten"), QString()};
    const QString id = Group->Add(entry, QString());
    ASSERT_TRUE(IsUserLibIDSafe(id)) << id.toStdString();
    TBrimUserLibAsset *lib = Group->FindLib(id);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(Group->ShowUserLibList().size(), 1);

    {
        pugi::xml_document doc;
        const pugi::xml_node n = UserLibTestLoad(doc, Root + QStringLiteral("/index.xml")).child("lib");
        // The list is compared whole and in order, so an attribute that is added, dropped or moved
        // fails the test.
        EXPECT_EQ(UserLibTestAttrNames(n),
                  (QStringList{"id", "name", "description", "libid", "version", "ownerid", "owneremail", "ownername",
                               "share", "sharecount", "ismotified", "show", "isdeleted", "isneeddownload",
                               "isclouddeleted", "ispubliclib", "isaddpubliclib", "previewurl", "isthumbmotified"}));
        // A space is stored as a plus sign and the ampersand as %26. The flags below are stored as
        // the words True and False with a capital, and compared as text.
        EXPECT_EQ(ReadAttrStr(n, "name"), QStringLiteral("My+buttons+%26+bars"));
        EXPECT_EQ(ReadAttrStr(n, "version"), QStringLiteral("1"));
        EXPECT_EQ(ReadAttrStr(n, "ismotified"), QStringLiteral("True"));
        EXPECT_EQ(ReadAttrStr(n, "show"), QStringLiteral("True"));
        EXPECT_EQ(ReadAttrStr(n, "share"), QStringLiteral("False"));
        pugi::xml_document libIndex;
        // Each library folder has an index of its own besides the user index. A new one has a root
        // element with four attributes and no children, yet the thumbnail file and both subfolders
        // already exist.
        const pugi::xml_node root = UserLibTestLoad(libIndex, lib->GetIndexPath());
        EXPECT_EQ(QString::fromUtf8(root.name()), QStringLiteral("lib"));
        EXPECT_EQ(UserLibTestAttrNames(root), (QStringList{"id", "name", "description", "version"}));
        EXPECT_EQ(URLDecode(ReadAttrStr(root, "description")), QStringLiteral("Für Seiten"));
        EXPECT_FALSE(root.first_child());
        EXPECT_FALSE(QImage(lib->GetThumbFile()).isNull());
        EXPECT_TRUE(QDir(lib->GetPath() + QStringLiteral("/thumbs")).exists());
        EXPECT_TRUE(QDir(lib->GetPath() + QStringLiteral("/images")).exists());
    }

    // A component whose image is a file elsewhere: the library keeps a copy.
    const QString picture = Picture(QStringLiteral("red.png"), Qt::red);
    // The thumbnail is blue and the picture red, so the pixel check further down would notice if
    // one were stored in place of the other.
    QImage thumb(100, 100, QImage::Format_ARGB32);
    thumb.fill(Qt::blue);
    // The URL holds the absolute path of the picture outside the library, and the caption differs
    // from the component's name, so that Rename can later be seen to overwrite it.
    const QString source = QStringLiteral("<ComponentLib version=\"5.3\" minAllowVersion=\"5.3\" platform=\"MtWeb\">"
                                          "<control controlTypeID=\"Image\" caption=\"Old\"><URL>%1</URL></control>"
                                          "</ComponentLib>")
                               .arg(picture);
    TBrimUserLibComAsset *com = lib->Add({QStringLiteral("Hero picture"), source, thumb});
    ASSERT_NE(com, nullptr);
    // A copy of the ID is needed because Rename gives the same com object a new one, and the old
    // value is used afterwards to look for leftover files.
    const QString comID = com->Info().ID;
    EXPECT_TRUE(QFile::exists(lib->GetPath() + QLatin1Char('/') + comID + QStringLiteral(".xml")));
    EXPECT_EQ(QImage(lib->GetPath() + QStringLiteral("/thumbs/") + comID + QStringLiteral(".png")).pixelColor(5, 5),
              QColor(Qt::blue));
    QString storedURL;
    {
        pugi::xml_document data;
        UserLibTestLoad(data, com->DataFile());
        storedURL = XmlNodeText(data.select_node("//URL").node());
        // After C++ and regex escaping the pattern asks for one literal backslash: images\, then
        // 36 capital hex digits or hyphens, then .png. The stored text is relative and uses the
        // backslash on every platform.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^images\\\\[0-9A-F-]{36}\\.png$")).match(storedURL).hasMatch())
            << storedURL.toStdString();
        pugi::xml_document index;
        const pugi::xml_node c = UserLibTestLoad(index, lib->GetIndexPath()).child("component");
        EXPECT_EQ(UserLibTestAttrNames(c), (QStringList{"id", "name", "isdeleted", "createtime", "owner"}));
        EXPECT_EQ(ReadAttrStr(c, "name"), QStringLiteral("Hero+picture"));
        EXPECT_EQ(ReadAttrStr(c, "isdeleted"), QStringLiteral("False"));
    }
    const QString storedImage = lib->GetPath() + QStringLiteral("/images/") + storedURL.mid(7);
    // Comparing bytes and not pixels shows that the picture was copied as it is, not decoded and
    // saved again.
    EXPECT_EQ(UserLibTestRead(storedImage), UserLibTestRead(picture));

    // Inserting reads copies in the temp folder, never the library's files.
    const QString data = com->Data();
    EXPECT_TRUE(data.contains(QStringLiteral("platform=\"MtWeb\"")));
    pugi::xml_document inserted;
    ASSERT_TRUE(LoadXmlDocument(inserted, data.toUtf8()));
    const QString tempCopy = XmlNodeText(inserted.select_node("//URL").node());
    // Data rewrites the URL from the library's relative form to an absolute path in the temp
    // folder, and the copy must already exist there when it returns.
    EXPECT_TRUE(tempCopy.startsWith(GetTempDir())) << tempCopy.toStdString();
    EXPECT_EQ(UserLibTestRead(tempCopy), UserLibTestRead(picture));

    // Rename: a new component under a new ID; the old element stays, deleted.
    ASSERT_TRUE(lib->Rename(com, QStringLiteral("Banner")));
    // The com pointer stays usable after Rename and now describes the new component. Its data,
    // thumbnail and image lie under new names, and the old data file and image are gone.
    const QString newID = com->Info().ID;
    EXPECT_NE(newID, comID);
    EXPECT_FALSE(QFile::exists(lib->GetPath() + QLatin1Char('/') + comID + QStringLiteral(".xml")));
    EXPECT_TRUE(QFile::exists(lib->GetPath() + QLatin1Char('/') + newID + QStringLiteral(".xml")));
    EXPECT_TRUE(QFile::exists(lib->GetPath() + QStringLiteral("/thumbs/") + newID + QStringLiteral(".png")));
    EXPECT_FALSE(QFile::exists(storedImage));
    {
        pugi::xml_document index;
        const pugi::xml_node root = UserLibTestLoad(index, lib->GetIndexPath());
        QStringList states;
        for (pugi::xml_node c : root.children("component"))
            states << ReadAttrStr(c, "id") + QLatin1Char('=') + ReadAttrStr(c, "isdeleted");
        // The renamed component is appended after the old element, which remains with isdeleted
        // set to True. The comparison fixes both the order and the states.
        EXPECT_EQ(states, (QStringList{comID + QStringLiteral("=True"), newID + QStringLiteral("=False")}));
        pugi::xml_document renamed;
        UserLibTestLoad(renamed, com->DataFile());
        // Rename also writes the new name into the caption of the control, so Old has become
        // Banner inside the data file.
        EXPECT_EQ(ReadAttrStr(renamed.select_node("//control").node(), "caption"), QStringLiteral("Banner"));
        const QString url = XmlNodeText(renamed.select_node("//URL").node());
        EXPECT_NE(url, storedURL);
        EXPECT_TRUE(QFile::exists(lib->GetPath() + QStringLiteral("/images/") + url.mid(7)));
    }

    // Remove: files gone, element kept as deleted; a reload lists nothing.
    ASSERT_TRUE(lib->Remove(com));
    EXPECT_EQ(lib->AssetList().size(), 0);
    // Both folders must be completely empty, which also proves that the earlier Rename left no
    // thumbnail or image behind.
    EXPECT_EQ(QDir(lib->GetPath() + QStringLiteral("/images")).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(QDir(lib->GetPath() + QStringLiteral("/thumbs")).entryList(QDir::Files).size(), 0);
    // Reloading reads the list from disk again, so the zero counts below come from the isdeleted
    // marks and not just from the list in memory.
    lib->ReLoad();
    EXPECT_EQ(lib->AssetList().size(), 0);
    EXPECT_EQ(lib->GetAvailableComCount(), 0);
    {
        pugi::xml_document index;
        const pugi::xml_node root = UserLibTestLoad(index, lib->GetIndexPath());
        int deleted = 0;
        for (pugi::xml_node c : root.children("component"))
            deleted += ReadAttrBool(c, "isdeleted") ? 1 : 0;
        // One deleted element comes from Rename and one from Remove; neither call takes an element
        // out of the index.
        EXPECT_EQ(deleted, 2);
    }

    // Removing the library takes its folder and marks its record deleted.
    ASSERT_TRUE(Group->RemoveLib(lib, false));
    // The path is built from the saved id, not from lib, which is not used again after RemoveLib.
    EXPECT_FALSE(QDir(Root + QLatin1Char('/') + id).exists());
    EXPECT_EQ(Group->UserLibList().size(), 0);
    pugi::xml_document index;
    const pugi::xml_node n = UserLibTestLoad(index, Root + QStringLiteral("/index.xml")).child("lib");
    EXPECT_TRUE(ReadAttrBool(n, "isdeleted"));
    EXPECT_FALSE(ReadAttrBool(n, "show"));
    EXPECT_TRUE(ReadAttrBool(n, "isneeddownload"));
}

namespace {

struct TUserLibEdgeCase
{
    // Besides labelling failures, the name selects extra files: the loop tests for names starting
    // with "createtime", "ComponentLib" or "no show". Rewording such a start means changing the
    // test in the loop too.
    const char *Name;
    QByteArray Index;
    // These folders are created empty under Root; files inside them are written by the loop for
    // the cases that need them.
    QStringList Folders;
    // Runs after Group has loaded the fixture. An ASSERT that fails inside it ends only this
    // function, and the loop goes on with the next case.
    std::function<void(TBrimUserLibGroup &)> Check;
};

QByteArray UserLibTestIndex(const QList<QByteArray> &ALibs)
{
    QByteArray out = "<libs>";
    for (const QByteArray &l : ALibs)
        out += l;
    return out + "</libs>";
}

QByteArray UserLibTestLib(const QString &AID, const char *AName, const char *AExtra = "show=\"True\"")
{
    // The name goes in as it stands, neither URL-encoded nor XML-escaped, so a caller passes it
    // already encoded: %E4%B8%AD is read back as 中. An empty AExtra gives an element with no show
    // attribute.
    return "<lib id=\"" + AID.toUtf8() + "\" name=\"" + AName + "\" " + AExtra + "/>";
}

QStringList UserLibTestNames(const QList<TBrimUserLibAsset *> &ALibs)
{
    QStringList names;
    // Gives the name, a slash and the last character of the ID, for example a/3 for a library
    // named a whose ID ends in 3.
    for (TBrimUserLibAsset *l : ALibs)
        names << l->Info().Name + QLatin1Char('/') + l->Info().ID.right(1);
    return names;
}

// A library folder with components: (id, name, createtime, isdeleted).
void UserLibTestComponents(const QString &ALibFolder, const QList<QStringList> &AComs, const QByteArray &AData = {})
{
    // The root's id is a fixed x that does not match the folder; the libraries written this way
    // load all the same.
    QByteArray index = "<lib id=\"x\" version=\"1\">";
    for (const QStringList &c : AComs) {
        index += "<component id=\"" + c[0].toUtf8() + "\" name=\"" + c[1].toUtf8() + "\" createtime=\""
                 + c[2].toUtf8() + "\" isdeleted=\"" + c[3].toUtf8() + "\" owner=\"0\"/>";
        // The data file is written for deleted components as well, so when one is left out after
        // loading, its isdeleted mark is the reason and not a missing file.
        UserLibTestWrite(ALibFolder + QLatin1Char('/') + c[0] + QStringLiteral(".xml"),
                         AData.isEmpty() ? QByteArray("<ComponentLib><control/></ComponentLib>") : AData);
    }
    UserLibTestWrite(ALibFolder + QStringLiteral("/index.xml"), index + "</lib>");
}

} // namespace

TEST_F(UserLibStorageTest, LoadingAndSortingQuirks)
{
    const TUserLibEdgeCase cases[] = {
        {"equal names swap places at every sort",
         UserLibTestIndex({UserLibTestLib(kUserLibA, "b"), UserLibTestLib(kUserLibB, "a"), UserLibTestLib(kUserLibC, "a")}),
         {kUserLibA, kUserLibB, kUserLibC},
         [](TBrimUserLibGroup &g) {
             // The index lists b/1, a/2, a/3. Loading sorts once and turns the two equal names
             // round to a/3, a/2; the second sort turns them back. A stable sort would fail here.
             EXPECT_EQ(UserLibTestNames(g.UserLibList()), (QStringList{"a/3", "a/2", "b/1"}));
             g.Sort();
             EXPECT_EQ(UserLibTestNames(g.UserLibList()), (QStringList{"a/2", "a/3", "b/1"}));
         }},
        {"names sort by UTF-16 code, capitals first",
         UserLibTestIndex({UserLibTestLib(kUserLibA, "beta"), UserLibTestLib(kUserLibB, "Zed"), UserLibTestLib(kUserLibC, "%E4%B8%AD")}),
         {kUserLibA, kUserLibB, kUserLibC},
         [](TBrimUserLibGroup &g) {
             // Z is 0x5A, b is 0x62 and 中 is 0x4E2D, which gives this order. A comparison that
             // follows a locale or ignores case would put beta before Zed.
             EXPECT_EQ(UserLibTestNames(g.UserLibList()), (QStringList{"Zed/2", "beta/1", QStringLiteral("中/3")}));
         }},
        {"no show attribute: loaded but hidden; deleted or folderless: not loaded",
         UserLibTestIndex({UserLibTestLib(kUserLibA, "hidden", ""), UserLibTestLib(kUserLibB, "gone", "show=\"True\" isdeleted=\"True\""),
                           UserLibTestLib(kUserLibC, "nofolder")}),
         {kUserLibA, kUserLibB},
         [](TBrimUserLibGroup &g) {
             // Library B has a folder but is marked deleted, and C is shown in the index but has
             // no folder, so each is left out for one reason only.
             EXPECT_EQ(UserLibTestNames(g.UserLibList()), QStringList{"hidden/1"});
             EXPECT_TRUE(g.ShowUserLibList().isEmpty());
             // A hidden library is listed without its components being read; ShowLib must fill the
             // list before the library appears.
             EXPECT_FALSE(g.UserLibList().first()->IsLoad());
             // Showing a library that was never loaded loads it first.
             ASSERT_TRUE(g.ShowLib(kUserLibA, true));
             EXPECT_TRUE(g.UserLibList().first()->IsLoad());
             EXPECT_EQ(g.UserLibList().first()->AssetList().size(), 1);
         },
        },
        {"createtime at 10:05:00 reads back; newest first; deleted and fileless components skipped",
         UserLibTestIndex({UserLibTestLib(kUserLibA, "lib")}), {kUserLibA},
         [](TBrimUserLibGroup &g) {
             TBrimUserLibAsset *lib = g.FindLib(kUserLibA);
             ASSERT_NE(lib, nullptr);
             QStringList names;
             for (TBrimUserLibComAsset *c : lib->AssetList())
                 names << c->Info().Name;
             // The times are 10:05 for ten, 10:06 for later and the word soon for unreadable,
             // which cannot be parsed and still sorts first. The fourth component, removed, is
             // marked deleted.
             EXPECT_EQ(names, (QStringList{"unreadable", "later", "ten"}));
             const TBrimUserLibComAsset *ten = lib->AssetList().last();
             // The stored text ends in a space, as UserLibTimeToText writes it, and must still be
             // read to the exact second.
             EXPECT_EQ(ten->Info().CreateTime, QDateTime(QDate(2024, 3, 1), QTime(10, 5, 0)));
             // Only a lower bound is checked: an unreadable time becomes one later than the start
             // of 2025, which puts it ahead of both components from 2024.
             EXPECT_GT(lib->AssetList().first()->Info().CreateTime, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
         }},
        {"ComponentLib without versions gets 4.3, 4.3 and MtMobile; a brimup root only its URLs",
         UserLibTestIndex({UserLibTestLib(kUserLibA, "lib")}), {kUserLibA},
         [](TBrimUserLibGroup &g) {
             TBrimUserLibAsset *lib = g.FindLib(kUserLibA);
             ASSERT_EQ(lib->AssetList().size(), 2);
             for (TBrimUserLibComAsset *c : lib->AssetList()) {
                 const QString data = c->Data();
                 // The two components are told apart by name, so this case does not depend on
                 // their order in the list.
                 if (c->Info().Name == QLatin1String("plain")) {
                     EXPECT_TRUE(data.contains(QStringLiteral("version=\"4.3\" minAllowVersion=\"4.3\" platform=\"MtMobile\"")))
                         << data.toStdString();
                 } else {
                     // The brimup root keeps its own version 2 and receives none of the defaults
                     // that a ComponentLib root is given.
                     EXPECT_TRUE(data.startsWith(QStringLiteral("<brimup version=\"2\">"))) << data.toStdString();
                     EXPECT_FALSE(data.contains(QStringLiteral("4.3")));
                 }
             }
         }},
    };
    for (const TUserLibEdgeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // All cases share one Group and one Root. The folder is wiped and Load runs again on the
        // same object, so Load has to replace what the previous case left in memory; the cases
        // even reuse the same library IDs.
        QDir(Root).removeRecursively();
        Fixture(c.Index, c.Folders);
        if (QString::fromLatin1(c.Name).startsWith(QLatin1String("createtime")))
            UserLibTestComponents(Root + QLatin1Char('/') + kUserLibA,
                                  {{kUserComA, "ten", "2024-03-01 10:05:00 ", "False"},
                                   {kUserComB, "later", "2024-03-01 10:06:00 ", "False"},
                                   {QStringLiteral("CCCCCCCC-0000-0000-0000-000000000003"), "unreadable", "soon", "False"},
                                   {QStringLiteral("CCCCCCCC-0000-0000-0000-000000000004"), "removed", "2024-03-01", "True"}});
        if (QString::fromLatin1(c.Name).startsWith(QLatin1String("ComponentLib"))) {
            UserLibTestComponents(Root + QLatin1Char('/') + kUserLibA, {{kUserComA, "plain", "2024-03-01", "False"}},
                                  "<ComponentLib><control caption=\"x\"/></ComponentLib>");
            // The helper gives every component the same data, so the second one is spliced in by
            // hand before the closing tag. It has neither isdeleted nor owner and must still load,
            // since the case expects two components.
            QByteArray index = UserLibTestRead(Root + QLatin1Char('/') + kUserLibA + QStringLiteral("/index.xml"));
            index.replace(QByteArray("</lib>"),
                          QByteArray(QByteArray("<component id=\"") + kUserComB.toUtf8() + "\" name=\"old\" createtime=\"2024-01-01\"/></lib>"));
            UserLibTestWrite(Root + QLatin1Char('/') + kUserLibA + QStringLiteral("/index.xml"), index);
            UserLibTestWrite(Root + QLatin1Char('/') + kUserLibA + QLatin1Char('/') + kUserComB + QStringLiteral(".xml"),
                             "<brimup version=\"2\"><control/></brimup>");
        }
        // The hidden library needs one real component, or the check could not tell that ShowLib
        // had loaded it.
        if (QString::fromLatin1(c.Name).startsWith(QLatin1String("no show")))
            UserLibTestComponents(Root + QLatin1Char('/') + kUserLibA, {{kUserComA, "one", "2024-03-01", "False"}});
        ASSERT_TRUE(Group->Load());
        c.Check(*Group);
    }
}

TEST_F(UserLibStorageTest, HostileIDsAndImageNamesStayInsideTheLibraryFolder)
{
    // A canary beside the user folder, and one at the absolute path an ID names.
    const QString canary = Dir.filePath(QStringLiteral("canary"));
    UserLibTestWrite(canary, "canary-bytes-1");
    const QString absolute = Dir.filePath(QStringLiteral("y"));
    // The file named by the absolute ID really exists, so the component cannot be left out merely
    // because its data is missing. The folder x below is complete for the same reason.
    UserLibTestWrite(absolute + QStringLiteral(".xml"), "<ComponentLib/>");
    const QString escapedID = Dir.filePath(QStringLiteral("y"));
    // "../x" would be a folder beside the user folder.
    QDir().mkpath(Dir.filePath(QStringLiteral("x")));
    UserLibTestWrite(Dir.filePath(QStringLiteral("x/index.xml")),
                     "<lib><component id=\"" + kUserComA.toUtf8() + "\" name=\"evil\"/></lib>");
    UserLibTestWrite(Dir.filePath(QStringLiteral("x/")) + kUserComA + QStringLiteral(".xml"), "<ComponentLib/>");

    // The bad record comes first and a good one follows, which shows that refusing an entry does
    // not stop the rest from loading. The library's own index below is ordered the same way.
    Fixture(UserLibTestIndex({UserLibTestLib(QStringLiteral("../x"), "escape"), UserLibTestLib(kUserLibA, "lib")}), {kUserLibA});
    const QString lib = Root + QLatin1Char('/') + kUserLibA;
    UserLibTestWrite(lib + QStringLiteral("/index.xml"),
                     "<lib><component id=\"" + escapedID.toUtf8() + "\" name=\"abs\"/>"
                     "<component id=\"" + kUserComA.toUtf8() + "\" name=\"url\" createtime=\"2024-01-01\"/></lib>");
    // Both texts lead to the canary. From the library folder two steps up reach Dir; the second
    // text first enters images and so needs three. One uses backslashes and the other starts with
    // an allowed prefix.
    UserLibTestWrite(lib + QLatin1Char('/') + kUserComA + QStringLiteral(".xml"),
                     "<ComponentLib version=\"5.3\" platform=\"MtWeb\"><control><URL>..\\..\\canary</URL></control>"
                     "<control><URL>images/../../../canary</URL></control></ComponentLib>");

    ASSERT_TRUE(Group->Load());
    ASSERT_EQ(UserLibTestNames(Group->UserLibList()), QStringList{"lib/1"});
    TBrimUserLibAsset *asset = Group->FindLib(kUserLibA);
    ASSERT_EQ(asset->AssetList().size(), 1);
    TBrimUserLibComAsset *com = asset->AssetList().first();
    EXPECT_EQ(com->Info().Name, QStringLiteral("url"));

    // Inserting leaves both hostile texts empty and copies nothing of the canary.
    const QString data = com->Data();
    // An empty element may be written in either form, so both spellings are counted and together
    // must make two, one for each control.
    EXPECT_EQ(data.count(QStringLiteral("<URL />")) + data.count(QStringLiteral("<URL></URL>")), 2) << data.toStdString();
    QDirIterator it(GetTempDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The iterator moves on with next, and filePath then names that same file for the message.
        // A copy is recognised by its content, whatever name it was given.
        EXPECT_NE(UserLibTestRead(it.next()), QByteArray("canary-bytes-1")) << it.filePath().toStdString();
    }

    // Rename and remove touch nothing outside either.
    ASSERT_TRUE(asset->Rename(com, QStringLiteral("renamed")));
    ASSERT_TRUE(asset->Remove(com));
    EXPECT_EQ(UserLibTestRead(canary), QByteArray("canary-bytes-1"));
    EXPECT_TRUE(QFile::exists(absolute + QStringLiteral(".xml")));
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("x/index.xml"))));
    // Removing the library cannot reach the folder the hostile ID names.
    ASSERT_TRUE(Group->RemoveLib(asset, true));
    EXPECT_TRUE(QDir(Dir.filePath(QStringLiteral("x"))).exists());
}

TEST_F(UserLibStorageTest, AFailedWriteLeavesTheIndexByteIdentical)
{
    ASSERT_TRUE(Group->Load());
    const QString id = Group->Add({QStringLiteral("first"), QString(), QString()}, QString());
    ASSERT_FALSE(id.isEmpty());
    const QString index = Root + QStringLiteral("/index.xml");
    // Taken after the first library was added, so the later comparison covers an index with a real
    // record in it.
    const QByteArray before = UserLibTestRead(index);
    int failures = 0;
    // Returning true makes the write of that path fail. Only the user index is hit, so other files
    // can still be written. The lambda holds references to failures and index and must not be
    // called once this test has ended.
    SetUserLibWriteFault([&](const QString &APath) {
        if (QFileInfo(APath) != QFileInfo(index))
            return false;
        ++failures;
        return true;
    });
    EXPECT_TRUE(Group->Add({QStringLiteral("second"), QString(), QString()}, QString()).isEmpty());
    EXPECT_FALSE(Group->ShowLib(id, false));
    // Memory must match the disk after the failure: the library still counts as shown here, and
    // its name is still first below.
    EXPECT_TRUE(Group->GetLibShowState(id));
    EXPECT_FALSE(Group->EditLibInfo(id, QStringLiteral("renamed"), QString(), false));
    EXPECT_EQ(Group->FindLib(id)->Info().Name, QStringLiteral("first"));
    // One failure each for Add, ShowLib and EditLibInfo. A lower count would mean that a call gave
    // up before it reached the index, and a higher one that it tried again.
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(UserLibTestRead(index), before);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(Root).entryList(QDir::Files), QStringList{"index.xml"});
    SetUserLibWriteFault(nullptr);
    // The same call that failed above now works and changes the file, so the failed attempt left
    // nothing behind that blocks a later one.
    EXPECT_TRUE(Group->ShowLib(id, false));
    EXPECT_NE(UserLibTestRead(index), before);
}

TEST_F(UserLibStorageTest, AnUnreadableIndexIsSetAsideAndReplaced)
{
    // The XML breaks off in the middle of a tag. Load still returns true, starts with an empty
    // list and keeps the broken bytes in a renamed file.
    Fixture("<libs><lib id=");
    ASSERT_TRUE(Group->Load());
    EXPECT_TRUE(Group->UserLibList().isEmpty());
    // The underscore in the pattern keeps the new index.xml out of the result, even though Qt
    // matches name filters without regard to case by default.
    const QStringList aside = QDir(Root).entryList({QStringLiteral("Index_*.xml")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The name carries date and time with hyphens in place of colons, in the form
    // Index_2024-03-01_10-05-00.xml.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Index_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.xml$")).match(aside.first()).hasMatch());
    EXPECT_EQ(UserLibTestRead(Root + QLatin1Char('/') + aside.first()), QByteArray("<libs><lib id="));
    pugi::xml_document doc;
    EXPECT_EQ(QString::fromUtf8(UserLibTestLoad(doc, Root + QStringLiteral("/index.xml")).name()), QStringLiteral("libs"));
}

TEST(UserLibNames, FolderAndIDRules)
{
    // An address whose Base64 text holds "/" and one longer than 57 bytes: no line break.
    EXPECT_EQ(UserLibFolderOfEmail(QStringLiteral("a?>@x.io")), QStringLiteral("YT8+QHguaW8="));
    // The last byte of the first three decides the fourth character: with > the group is YT8+,
    // with ? it is YT8/. The slash is kept, so as a path this result spans two levels.
    EXPECT_EQ(UserLibFolderOfEmail(QStringLiteral("a??@x.io")), QStringLiteral("YT8/QHguaW8="));
    // 60 letters and the 12 characters of the domain part make 72 bytes. Base64 in MIME style
    // breaks its lines after 57 bytes, or 76 characters, so this address would show such a break.
    const QString longMail = QString(60, QLatin1Char('m')) + QStringLiteral("@example.com");
    EXPECT_FALSE(UserLibFolderOfEmail(longMail).contains(QLatin1Char('\n')));
    const struct
    {
        const char *ID;
        // Component IDs are judged more loosely than library IDs: Button 1 will do for a component
        // but not for a library. Path separators, dot names, control characters and the empty
        // string are refused for both.
        bool Lib, Com;
    } ids[] = {{"0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D", true, true}, {"../x", false, false}, {"/tmp/y", false, false},
               {"..", false, false}, {".", false, false}, {"", false, false}, {"a\\b", false, false},
               {"Button 1", false, true}, {"tab\tname", false, false}};
    for (const auto &c : ids) {
        SCOPED_TRACE(c.ID);
        EXPECT_EQ(IsUserLibIDSafe(QString::fromUtf8(c.ID)), c.Lib);
        EXPECT_EQ(IsUserLibComIDSafe(QString::fromUtf8(c.ID)), c.Com);
    }
    const struct
    {
        const char *URL;
        // An empty path means the text was refused. Accepted is images, one separator of either
        // kind and a plain file name; subfolders, parent steps, absolute paths and a missing name
        // are not.
        const char *Path;
    } urls[] = {{"images\\A.png", "/lib/images/A.png"}, {"images/A.png", "/lib/images/A.png"}, {"..\\..\\canary", ""},
                {"images\\..\\x", ""}, {"images/sub/x.png", ""}, {"/etc/passwd", ""}, {"images\\", ""}};
    for (const auto &c : urls) {
        SCOPED_TRACE(c.URL);
        EXPECT_EQ(UserLibImagePath(QStringLiteral("/lib"), QString::fromUtf8(c.URL)), QString::fromUtf8(c.Path));
    }
    // With a time of day the text ends in a space; at midnight the time is left out altogether and
    // only the date remains, as the next check shows.
    EXPECT_EQ(UserLibTimeToText(QDateTime(QDate(2024, 3, 1), QTime(10, 5, 0))), QStringLiteral("2024-03-01 10:05:00 "));
    EXPECT_EQ(UserLibTimeToText(QDateTime(QDate(2024, 3, 1), QTime(0, 0))), QStringLiteral("2024-03-01"));
}

} // namespace
