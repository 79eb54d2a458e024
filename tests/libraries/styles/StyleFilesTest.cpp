// Style libraries on disk and in archives: the libraries index, the library
// file, the style file, the upload and patch archives and the default
// libraries archive, each written and read back with its edge cases; hostile
// archives that must not reach outside the user's style folder; and a failed
// write that must leave a file as it was.
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The last character matters: MakeLibrary names each library after it ("Lib A"), and the test of
// the combined view tells the libraries apart by it.
const QString kStyleLibA = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000A");
const QString kStyleLibB = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000B");
const QString kStyleS1 = QStringLiteral("5A5A5A5A-0000-0000-0000-000000000001");
const QString kStyleS2 = QStringLiteral("5A5A5A5A-0000-0000-0000-000000000002");
const QString kStyleS3 = QStringLiteral("5A5A5A5A-0000-0000-0000-000000000003");

// A file that can't be opened reads as empty bytes, so a missing file and an empty one look the
// same. Tests that compare with "keep" or with an earlier snapshot therefore also fail when the
// file is gone.
QByteArray StyleTestRead(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Encodes a 4 by 3 image through a buffer that writes straight into the returned array, so
// thumbnails hold real PNG data without a file on disk.
QByteArray StyleTestPng()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds an archive in memory, with the entries in the order given. Names are handed on as they
// are, which lets a test supply paths such as "../canary.txt".
QByteArray StyleTestZip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    TBrimZipFile zip;
    // The true opens the archive for writing, starting from no bytes; tests that read an archive
    // pass its bytes and false.
    zip.Open(QByteArray(), true);
    for (const auto &[name, bytes] : AEntries)
        zip.Write(name, bytes);
    return zip.Close();
}

// Lists files as paths relative to the root. Hidden files count too, so a leftover temporary file
// would show up, but an empty folder doesn't.
QStringList StyleTestFilesBelow(const QString &ARoot)
{
    QStringList files;
    QDirIterator it(ARoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(ARoot).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted before tests compare it with a fixed
    // one.
    files.sort();
    return files;
}

// Each test gets its own temporary folder. The style folder is the subfolder "user/", which leaves
// room beside it for files that must stay untouched, such as the canary.
class StyleFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // invalid folder.
        ASSERT_TRUE(Dir.isValid());
        // The trailing slash is needed: tests build paths by plain joining, as in Root +
        // kStyleLibA + "/index.xml".
        Root = Dir.filePath(QStringLiteral("user/"));
        QDir().mkpath(Root);
        // The write fault is set through a free function and not on an object, so it could outlast
        // a test. It is cleared before and after each one, even when a test stops early at a
        // failed assertion.
        SetStyleWriteFault(nullptr);
    }
    void TearDown() override { SetStyleWriteFault(nullptr); }

    // A library with the given styles (one "Button" style per ID), saved with
    // its style files and thumbnails.
    std::unique_ptr<TStyleLibrary> MakeLibrary(const QString &AID, const QStringList &AStyles)
    {
        auto lib = std::make_unique<TStyleLibrary>();
        // The library's folder is named after its ID; index.xml, styles/ and thumbs/ lie below it.
        lib->SetLibraryPath(Root + AID);
        lib->SetID(AID);
        lib->SetName(QStringLiteral("Lib %1").arg(AID.right(1)));
        lib->Save();
        for (const QString &id : AStyles) {
            auto e = std::make_unique<TComStyleEntry>(lib.get());
            // The ID has to be set before anything is written, because the names of the style file
            // and the thumbnail are made from it.
            e->SetStyleID(id);
            e->SetComTypeID(QStringLiteral("Button"));
            e->SetOwner(QStringLiteral("a@example.com"));
            // The default libraries test looks for this value again after the install, to show
            // that the properties survive the change of ID.
            e->AppendProp(QStringLiteral("textColor"), QStringLiteral("4278190335"));
            e->SaveToFile();
            // An ASSERT can't be used here, since it returns without a value and this helper
            // returns a library. A failed write is reported and the helper carries on.
            EXPECT_TRUE(StyleWriteFile(e->ThumbFile(), StyleTestPng()));
            // The library takes over the entry and the pointer is empty afterwards, so the
            // thumbnail path had to be asked for first.
            lib->AppendComStyle(std::move(e));
        }
        // The save before the loop wrote a library without styles; this one records the entries
        // appended since.
        lib->Save();
        return lib;
    }

    QTemporaryDir Dir;
    QString Root;
};

TEST_F(StyleFilesTest, LibrariesIndexRoundTripAndReadingRules)
{
    TStyleLibraryIndex index(Root);
    TLibraryRec a;
    a.ID = kStyleLibA;
    // An ampersand, characters outside ASCII, a space and a percent sign: each needs care in XML
    // or in percent encoding, and all must come back unchanged.
    a.Name = QStringLiteral("Mine & 中文 50%");
    a.OwnerEmail = QStringLiteral("a@example.com");
    a.LibID = QStringLiteral("cloud-1");
    a.Version = 7;
    // In an XML attribute a raw line break would read back as a space and a raw "<" is not
    // allowed, so this text only survives if it is encoded.
    a.Description = QStringLiteral("line one\nline <two>");
    index.AppendLibrary(a);
    index.GetItems(0)->SetIsModify(true);
    TLibraryRec b;
    b.ID = kStyleLibB;
    b.Name = QStringLiteral("New");
    index.AppendLibrary(b);
    index.GetItems(1)->SetIsModify(true); // no cloud ID: never modified
    index.Save();

    const QByteArray text = StyleTestRead(Root + QStringLiteral("index.xml"));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<libs version=\"1.0\">"));
    // Only the start of the name is compared, because the characters after it are stored in
    // encoded form.
    EXPECT_TRUE(text.contains(QByteArray("id=\"" + kStyleLibA.toUtf8() + "\" name=\"Mine")));
    // "True" comes from the first library, which has a cloud ID, and "False" from the second,
    // which has none although it was marked as well.
    EXPECT_TRUE(text.contains("isModify=\"True\""));
    EXPECT_TRUE(text.contains("isModify=\"False\""));

    // A second index object on the same folder makes sure that the values come from the file and
    // not from memory.
    TStyleLibraryIndex read(Root);
    read.Load();
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.GetItems(0)->Name, a.Name);
    EXPECT_EQ(read.GetItems(0)->Description, a.Description);
    EXPECT_EQ(read.GetItems(0)->Version, 7);
    EXPECT_EQ(read.GetItems(0)->LibID, QStringLiteral("cloud-1"));
    EXPECT_TRUE(read.GetItems(0)->IsModify());
    EXPECT_FALSE(read.GetItems(1)->IsModify());
    // A position past the end gives a null pointer and doesn't raise, so callers have to check the
    // result.
    EXPECT_EQ(read.GetItems(5), nullptr);
    // The second library has an empty cloud ID, yet a search for an empty one finds nothing.
    // Otherwise any library that was never uploaded would pass for a match.
    EXPECT_EQ(FindRecByCloudID(read.LibraryList(), QString()), nullptr);
    EXPECT_EQ(FindRecByCloudID(read.LibraryList(), QStringLiteral("cloud-1")), read.GetItems(0));

    // The cases that raise expect a count of 0: input that can't be parsed leaves no half-read
    // records behind. A child element without any attributes still counts as a record.
    struct TCase
    {
        const char *Name;
        QByteArray Xml;
        int Count;
        bool FirstModified;
        bool Raises;
    } cases[] = {
        {"no libid but isModify", "<libs><lib id=\"x\" isModify=\"True\"/></libs>", 1, false, false},
        {"any element name, no attributes", "<libs><other/></libs>", 1, false, false},
        {"with libid", "<libs><lib libid=\"c\" isModify=\"True\"/></libs>", 1, true, false},
        {"empty", "", 0, false, true},
        {"truncated", "<libs><lib id=\"x\"", 0, false, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TStyleLibraryIndex idx(Root);
        bool raised = false;
        // A flag is used and not EXPECT_THROW, because the same checks of the count follow whether
        // or not the load raised.
        try {
            idx.LoadFromBytes(c.Xml);
        } catch (const ETalvikError &) {
            raised = true;
        }
        EXPECT_EQ(raised, c.Raises);
        ASSERT_EQ(idx.Count(), c.Count);
        if (c.Count) {
            EXPECT_EQ(idx.First()->IsModify(), c.FirstModified);
        }
    }
    // A missing index is an empty one.
    TStyleLibraryIndex none(Dir.filePath(QStringLiteral("nobody")));
    // A missing file is accepted here, while empty bytes given to LoadFromBytes raise, as the
    // "empty" case shows.
    none.Load();
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(StyleFilesTest, LibraryFileKeepsDeletedAndDropsMissingStyles)
{
    std::unique_ptr<TStyleLibrary> lib = MakeLibrary(kStyleLibA, {kStyleS1, kStyleS2, kStyleS3});
    TComStyleEntry *s1 = lib->FindStyle(kStyleS1);
    // Quotes, angle brackets and an ampersand check the escaping in the library file, and later
    // that the name reads back the same.
    s1->SetStyleName(QStringLiteral("a \"quoted\" <name> & more"));
    // A leap day with a one-digit month, minute and second: the file must pad them with zeros, as
    // in "2024-02-29 13:05:09".
    s1->SetCreateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)));
    // Styles keep the order in which they were added, so position 1 is S2. The synchronised mark
    // has to be set before RemoveStyle, which would otherwise take the style out of the list.
    lib->FilterByComTypeID(QStringLiteral("Button"))->GetItemByIndex(1)->SetIsSync(true);
    ASSERT_TRUE(lib->FilterByComTypeID(QStringLiteral("Button"))->RemoveStyle(kStyleS2)); // synced: only marked
    EXPECT_EQ(lib->FilterByComTypeID(QStringLiteral("Button"))->Count(), 3);
    // Saved while all three styles are still listed, so it is the reader that has to drop S3 once
    // its file is gone.
    lib->Save();
    // Both style files of S2 and S3 vanish; only the deleted mark keeps S2.
    QFile::remove(Root + kStyleLibA + QStringLiteral("/styles/") + kStyleS2 + QStringLiteral(".xml"));
    QFile::remove(Root + kStyleLibA + QStringLiteral("/styles/") + kStyleS3 + QStringLiteral(".xml"));

    const QByteArray text = StyleTestRead(Root + kStyleLibA + QStringLiteral("/index.xml"));
    // The space in "Lib A" is stored as a plus sign, and an empty description is still written as
    // an attribute.
    EXPECT_TRUE(text.startsWith(QByteArray("<lib id=\"" + kStyleLibA.toUtf8() + "\" name=\"Lib+A\" description=\"\">")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("createtime=\"2024-02-29 13:05:09\""));
    // Unlike the library's name, a style's name is stored with XML entities. The ">" stays as it
    // is, which XML allows in an attribute.
    EXPECT_TRUE(text.contains("name=\"a &quot;quoted&quot; &lt;name> &amp; more\""));

    // This index is filled by hand and not loaded; GetStyleLibrary finds library A through the
    // record appended below.
    TStyleLibraryIndex index(Root);
    TLibraryRec rec;
    rec.ID = kStyleLibA;
    index.AppendLibrary(rec);
    std::unique_ptr<TStyleLibrary> read = index.GetStyleLibrary(kStyleLibA);
    ASSERT_TRUE(read);
    const QList<TComStyleEntry *> entries = read->AllEntries();
    // S1 and S2 remain. S3 has neither a style file nor a deleted mark, so it is left out.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->StyleName(), s1->StyleName());
    EXPECT_EQ(entries[0]->CreateTime(), s1->CreateTime());
    EXPECT_EQ(entries[0]->Owner(), QStringLiteral("a@example.com"));
    EXPECT_EQ(entries[1]->StyleID(), kStyleS2);
    EXPECT_TRUE(entries[1]->IsDeleted());
    EXPECT_TRUE(entries[1]->IsSync());
    EXPECT_EQ(index.GetStyleLibrary(kStyleLibB), nullptr);
    // Joined to Root, "../user" would lead back to the existing style folder itself, so the null
    // result can't come from a missing folder.
    EXPECT_EQ(index.GetStyleLibrary(QStringLiteral("../user")), nullptr);

    // An unreadable time reads as now; an unsynchronised style leaves the list.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(StyleTimeFromText(QStringLiteral("29/02/2024 1pm")), before);
    EXPECT_EQ(StyleTimeFromText(StyleTimeToText(s1->CreateTime())), s1->CreateTime());
    std::unique_ptr<TComStyleEntry> taken;
    // S1 was never synchronised, so it really leaves the list, and its ownership passes to
    // "taken".
    EXPECT_TRUE(read->FilterByComTypeID(QStringLiteral("Button"))->RemoveStyle(kStyleS1, &taken));
    ASSERT_TRUE(taken);
    EXPECT_EQ(read->AllEntries().size(), 1);
    // Appending an ID already there without forcing leaves the list as it was.
    std::unique_ptr<TComStyleEntry> again = taken->Clone();
    // S2 is still in the list with its deleted mark, so the clone now clashes with it.
    again->SetStyleID(kStyleS2);
    EXPECT_FALSE(read->FilterByComTypeID(QStringLiteral("Button"))->AppendStyle(again, false));
    // A refused append leaves the caller owning the entry, which is what lets the next call pass
    // the same pointer again.
    EXPECT_TRUE(again);
    EXPECT_TRUE(read->FilterByComTypeID(QStringLiteral("Button"))->AppendStyle(again, true));
    // The forced append put the clone in place of the marked entry, so the style counts as present
    // again.
    EXPECT_FALSE(read->FindStyle(kStyleS2)->IsDeleted());
}

TEST_F(StyleFilesTest, StyleFileLeavesOutDefaultsAndReadsThemBack)
{
    std::unique_ptr<TStyleLibrary> lib = MakeLibrary(kStyleLibA, {});
    // The entry is never appended to the library; it only needs the library as its parent when it
    // works out its file name.
    auto e = std::make_unique<TComStyleEntry>(lib.get());
    e->SetStyleID(kStyleS1);
    e->SetComTypeID(QStringLiteral("Button"));
    e->AppendProp(QStringLiteral("textSize"), QStringLiteral("14")); // the Button default
    e->AppendProp(QStringLiteral("radius"), QStringLiteral("9"));
    e->AppendProp(QStringLiteral("textFontFamily"), QStringLiteral("A & B 100%"));
    e->AppendProp(QStringLiteral("radius"), QStringLiteral("10")); // replaces
    e->SaveToFile();
    // Saving empties the properties held in memory, so LoadFromFile has to run before TryGetValue
    // can find them again.
    EXPECT_TRUE(e->StylePropList().isEmpty());

    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlDocumentFromFile(doc, e->FileName()));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "style");
    EXPECT_STREQ(root.attribute("id").value(), kStyleS1.toUtf8().constData());
    QStringList children;
    for (pugi::xml_node c : root.children())
        children << QString::fromUtf8(c.name());
    // textSize is missing because it equals the default. radius appears once, in the place where
    // it was first set, although it was set twice.
    EXPECT_EQ(children, QStringList({QStringLiteral("radius"), QStringLiteral("textFontFamily")}));
    // Values are form-encoded: a space becomes "+", "&" becomes "%26" and "%" becomes "%25".
    EXPECT_STREQ(root.child("textFontFamily").text().get(), "A+%26+B+100%25");

    e->LoadFromFile();
    TStyleProp p;
    ASSERT_TRUE(e->TryGetValue(QStringLiteral("radius"), p));
    EXPECT_EQ(p.PropValue(), QStringLiteral("10"));
    ASSERT_TRUE(e->TryGetValue(QStringLiteral("textFontFamily"), p));
    EXPECT_EQ(p.PropValue(), QStringLiteral("A & B 100%"));
    ASSERT_TRUE(e->TryGetValue(QStringLiteral("textSize"), p)); // from the defaults
    EXPECT_EQ(p.PropValue(), QStringLiteral("14"));
    ASSERT_TRUE(e->TryGetValue(QStringLiteral("color"), p)); // a base default
    // A name found neither in the file nor among the defaults gives false, and no made-up value.
    EXPECT_FALSE(e->TryGetValue(QStringLiteral("nothing"), p));

    // All defaults: a root element without children.
    auto plain = std::make_unique<TComStyleEntry>(lib.get());
    plain->SetStyleID(kStyleS2);
    plain->SetComTypeID(QStringLiteral("Button"));
    plain->AppendProp(QStringLiteral("textSize"), QStringLiteral("14"));
    plain->SaveToFile();
    pugi::xml_document plainDoc;
    ASSERT_TRUE(LoadXmlDocumentFromFile(plainDoc, plain->FileName()));
    EXPECT_FALSE(plainDoc.document_element().first_child());

    // A damaged or missing file raises and the entry stays empty.
    ASSERT_TRUE(StyleWriteFile(plain->FileName(), "<style><radius>"));
    // The elements are never closed, so parsing fails. The second check below covers the file
    // being absent altogether.
    EXPECT_THROW(plain->LoadFromFile(), ETalvikError);
    QFile::remove(plain->FileName());
    EXPECT_THROW(plain->LoadFromFile(), ETalvikError);
    EXPECT_TRUE(plain->StylePropList().isEmpty());
    // A style ID that is no GUID names no file.
    plain->SetStyleID(QStringLiteral("../../x"));
    // With "../../x" as the ID no path is formed at all, and saving raises instead of writing
    // somewhere above the styles folder.
    EXPECT_TRUE(plain->FileName().isEmpty());
    EXPECT_THROW(plain->SaveToFile(), ETalvikError);
}

TEST_F(StyleFilesTest, UploadAndPatchArchives)
{
    std::unique_ptr<TStyleLibrary> lib = MakeLibrary(kStyleLibA, {kStyleS1, kStyleS2});
    const QString out = Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Zip writes the archive into the given folder and returns its path; the file name carries the
    // library ID.
    const QString upload = lib->Zip(out);
    EXPECT_EQ(QFileInfo(upload).fileName(), QStringLiteral("comStyleLibrary_") + kStyleLibA + QStringLiteral(".zip"));
    TBrimZipFile zip;
    zip.Open(StyleTestRead(upload), false);
    // The order is part of the check: the index first, then the thumbnail before the style file
    // for each style. Style files lie at the top level here, not in "styles/" as on disk.
    EXPECT_EQ(zip.FileNames(), QStringList({QStringLiteral("index.xml"), QStringLiteral("thumbs/") + kStyleS1 + ".png",
                                            kStyleS1 + ".xml", QStringLiteral("thumbs/") + kStyleS2 + ".png",
                                            kStyleS2 + ".xml"}));
    EXPECT_EQ(zip.Read(QStringLiteral("index.xml")), lib->LibraryFileBytes());

    // The archive reads back through the checked reader.
    const TStyleArchive archive = TStyleArchive::Read(StyleTestRead(upload));
    EXPECT_EQ(archive.Styles.size(), 2);
    EXPECT_EQ(archive.Thumbs.size(), 2);

    // The patch: a requested ID without a style file is skipped.
    const QString patch = StylePackPatch(*lib, {kStyleS2, kStyleS3, QStringLiteral("../x")}, out);
    TBrimZipFile p;
    p.Open(StyleTestRead(patch), false);
    // The patch puts the style file before its thumbnail, the other way round from the upload
    // archive.
    EXPECT_EQ(p.FileNames(), QStringList({QStringLiteral("index.xml"), kStyleS2 + ".xml",
                                          QStringLiteral("thumbs/") + kStyleS2 + ".png"}));

    // A missing thumbnail fails both.
    QFile::remove(lib->FindStyle(kStyleS2)->ThumbFile());
    EXPECT_THROW(lib->Zip(out), ETalvikError);
    EXPECT_THROW(StylePackPatch(*lib, {kStyleS2}, out), ETalvikError);
}

TEST_F(StyleFilesTest, DefaultLibrariesArchiveInstallsUnderNewIDsOwnedByTheUser)
{
    const QString user = QStringLiteral("new@example.com");
    std::unique_ptr<TStyleLibrary> lib = MakeLibrary(kStyleLibB, {kStyleS1, kStyleS2});
    // Only this library's index.xml goes into the archive, without its style file, so the install
    // has to pass it over.
    std::unique_ptr<TStyleLibrary> broken = MakeLibrary(kStyleLibA, {kStyleS3});
    // The archive's styles come synchronised and owned by someone else.
    QByteArray libFile = lib->LibraryFileBytes();
    // The saved library holds "False", so the text is changed here. Without this the later check
    // that nothing is synchronised would prove nothing.
    libFile.replace("isSync=\"False\"", "isSync=\"True\"");
    // This index is not saved; only its bytes are used, as the archive's index.xml.
    TStyleLibraryIndex defaults(Root);
    struct TStyleDefaultCase
    {
        QString ID, Name;
    };
    // Five records, of which only "Default" may be installed. The others have an empty ID, an ID
    // that is a path, or a style whose file is not in the archive.
    const QList<TStyleDefaultCase> recs = {{QString(), QStringLiteral("empty")},
                                           {QStringLiteral(".."), QStringLiteral("dots")},
                                           {QStringLiteral("../x"), QStringLiteral("outside")},
                                           {kStyleLibB, QStringLiteral("Default")},
                                           {kStyleLibA, QStringLiteral("no style file")}};
    for (const TStyleDefaultCase &c : recs) {
        TLibraryRec rec;
        rec.ID = c.ID;
        rec.Name = c.Name;
        rec.OwnerEmail = QStringLiteral("a@example.com");
        rec.LibID = QStringLiteral("cloud-1");
        defaults.AppendLibrary(rec);
    }
    // The entries "../x/index.xml" and "/index.xml" are what the IDs "../x" and "" lead to. Those
    // records thus have a library file to find, and must be refused because of their IDs.
    const QByteArray archive = StyleTestZip({
        {QStringLiteral("index.xml"), defaults.IndexFileBytes()},
        {QStringLiteral("../x/index.xml"), lib->LibraryFileBytes()},
        {QStringLiteral("/index.xml"), lib->LibraryFileBytes()},
        {kStyleLibB + QStringLiteral("/index.xml"), libFile},
        {kStyleLibB + QStringLiteral("/styles/") + kStyleS1 + ".xml", StyleTestRead(lib->FindStyle(kStyleS1)->FileName())},
        {kStyleLibB + QStringLiteral("/thumbs/") + kStyleS1 + ".png", StyleTestPng()},
        {kStyleLibB + QStringLiteral("/styles/") + kStyleS2 + ".xml", StyleTestRead(lib->FindStyle(kStyleS2)->FileName())},
        {kStyleLibB + QStringLiteral("/thumbs/") + kStyleS2 + ".png", StyleTestPng()},
        {kStyleLibA + QStringLiteral("/index.xml"), broken->LibraryFileBytes()},
    });
    const QString userRoot = Dir.filePath(QStringLiteral("fresh/"));
    QDir().mkpath(userRoot);
    const QString canary = Dir.filePath(QStringLiteral("canary.txt"));
    ASSERT_TRUE(StyleWriteFile(canary, "keep"));
    // Taken while "fresh/" is still empty, so this list holds only files that the install must not
    // touch, including those below "user/".
    const QStringList outside = StyleTestFilesBelow(Dir.path());

    TStyleLibraryIndex index(userRoot);
    EXPECT_EQ(StyleInstallDefaultLibraries(archive, index, user), 1);
    // Loading a new index from disk shows that the install saved the index itself; the test makes
    // no call to Save.
    TStyleLibraryIndex read(userRoot);
    read.Load();
    ASSERT_EQ(read.Count(), 1);
    const TLibraryRec *rec = read.First();
    EXPECT_TRUE(IsStyleGuid(rec->ID));
    EXPECT_NE(rec->ID, kStyleLibB);
    EXPECT_EQ(rec->Name, QStringLiteral("Default"));
    EXPECT_EQ(rec->OwnerEmail, user);
    // The archive's record carried "cloud-1". The installed copy is a new local library and must
    // not be tied to that cloud library.
    EXPECT_TRUE(rec->LibID.isEmpty());

    std::unique_ptr<TStyleLibrary> installed = read.GetStyleLibrary(rec->ID);
    ASSERT_TRUE(installed);
    // The new ID has to be in the library's own file too, not only in the folder name and the
    // index.
    EXPECT_EQ(installed->ID(), rec->ID);
    const auto entries = installed->AllEntries();
    ASSERT_EQ(entries.size(), 2);
    QStringList ids;
    for (TComStyleEntry *e : entries) {
        ids << e->StyleID();
        EXPECT_TRUE(IsStyleGuid(e->StyleID()));
        EXPECT_NE(e->StyleID(), kStyleS1);
        EXPECT_NE(e->StyleID(), kStyleS2);
        EXPECT_EQ(e->Owner(), user);
        EXPECT_FALSE(e->IsSync());
        EXPECT_FALSE(e->IsDeleted());
        EXPECT_TRUE(QFile::exists(e->ThumbFile()));
        e->LoadFromFile();
        TStyleProp color;
        EXPECT_TRUE(e->TryGetValue(QStringLiteral("textColor"), color));
        EXPECT_EQ(color.PropValue(), QStringLiteral("4278190335"));
        // The style file names its own ID in the root element, so the install has to rewrite the
        // content and not merely rename the file.
        EXPECT_TRUE(StyleTestRead(e->FileName()).contains(e->StyleID().toUtf8()));
    }
    EXPECT_NE(ids.at(0), ids.at(1));

    // Only the new library's folder and the index came in; nothing reached outside.
    QStringList expected = {QStringLiteral("index.xml"), rec->ID + QStringLiteral("/index.xml")};
    for (const QString &id : ids)
        expected << rec->ID + QStringLiteral("/styles/") + id + ".xml" << rec->ID + QStringLiteral("/thumbs/") + id + ".png";
    // The new IDs are not known beforehand, so the expected list is sorted in the same way as
    // StyleTestFilesBelow sorts its result.
    expected.sort();
    EXPECT_EQ(StyleTestFilesBelow(userRoot), expected);
    // The expression keeps the paths that don't start with "fresh/", which leaves everything
    // outside the new user's folder.
    QStringList after = StyleTestFilesBelow(Dir.path()).filter(QRegularExpression(QStringLiteral("^(?!fresh/)")));
    EXPECT_EQ(after, outside);
    EXPECT_EQ(StyleTestRead(canary), QByteArray("keep"));

    // A second user gets other IDs again; an archive without an index changes nothing.
    TStyleLibraryIndex other(Dir.filePath(QStringLiteral("other/")));
    EXPECT_EQ(StyleInstallDefaultLibraries(archive, other, QStringLiteral("b@example.com")), 1);
    EXPECT_NE(other.First()->ID, rec->ID);
    TStyleLibraryIndex none(Dir.filePath(QStringLiteral("none/")));
    // The library's files are present but the index.xml at the top level is not. The call raises
    // before it creates even the folder.
    EXPECT_THROW(StyleInstallDefaultLibraries(StyleTestZip({{kStyleLibB + QStringLiteral("/index.xml"), libFile}}), none,
                                              user),
                 ETalvikError);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("none"))));
}

TEST_F(StyleFilesTest, HostileArchivesAreRefusedWithNothingOutside)
{
    TStyleLibraryIndex index(Root);
    const QString canary = Dir.filePath(QStringLiteral("canary.txt"));
    ASSERT_TRUE(StyleWriteFile(canary, "keep"));
    // The style has no isSync attribute, so the "True" found after unpacking must have been set by
    // StyleExtractLibrary.
    const QByteArray goodIndex = QByteArray("<lib id=\"") + kStyleLibA.toUtf8() + "\" name=\"x\"><style id=\"" + kStyleS1.toUtf8()
                                 + "\" comTypeID=\"Button\"/></lib>";
    // The first three cases pair a good index with one bad path, and the whole archive is refused.
    // This is stricter than the default libraries archive, where such entries are passed over and
    // the rest is installed.
    struct TCase
    {
        const char *Name;
        QList<QPair<QString, QByteArray>> Entries;
    } cases[] = {
        {"parent path", {{QStringLiteral("index.xml"), goodIndex}, {QStringLiteral("../canary.txt"), "x"}}},
        {"absolute path", {{QStringLiteral("index.xml"), goodIndex}, {QStringLiteral("/tmp/abs.xml"), "x"}}},
        {"thumb escaping", {{QStringLiteral("index.xml"), goodIndex}, {QStringLiteral("thumbs/../../canary.png"), "x"}}},
        {"root id ..", {{QStringLiteral("index.xml"), "<lib id=\"..\"/>"}}},
        {"root id empty", {{QStringLiteral("index.xml"), "<lib/>"}}},
        {"no index", {{kStyleS1 + ".xml", "<style/>"}}},
        {"damaged index", {{QStringLiteral("index.xml"), "<lib id="}}},
        {"not a zip", {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // An empty list stands for bytes that begin like a zip but hold no archive. The space
        // after \x04 ends the escape; without it the "d" would be read as another hex digit.
        const QByteArray bytes = c.Entries.isEmpty() ? QByteArray("PK\x03\x04 damaged") : StyleTestZip(c.Entries);
        EXPECT_THROW(StyleExtractLibrary(bytes, index, QStringLiteral("cloud")), ETalvikError);
        EXPECT_EQ(StyleTestRead(canary), QByteArray("keep"));
        // No file may be left in the style folder either, so a refused archive leaves no partly
        // unpacked library.
        EXPECT_EQ(StyleTestFilesBelow(Root), QStringList());
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/abs.xml")));
    }

    // A good archive lands; an archive naming a folder of another library
    // (another cloud ID) is refused and that folder stays.
    const QByteArray good = StyleTestZip({{QStringLiteral("index.xml"), goodIndex},
                                          {kStyleS1 + ".xml", "<style/>"},
                                          {QStringLiteral("thumbs/") + kStyleS1 + ".png", StyleTestPng()}});
    // The call returns the ID from the archive's index, which is also the name of the folder it
    // unpacks into.
    EXPECT_EQ(StyleExtractLibrary(good, index, QStringLiteral("cloud")), kStyleLibA);
    const QByteArray file = StyleTestRead(Root + kStyleLibA + QStringLiteral("/index.xml"));
    EXPECT_TRUE(file.contains("isSync=\"True\"")) << file.toStdString();
    TLibraryRec rec;
    rec.ID = kStyleLibA;
    rec.LibID = QStringLiteral("other");
    index.AppendLibrary(rec);
    // The record now ties this ID to the cloud library "other", so unpacking for "cloud" would
    // overwrite a library that belongs elsewhere.
    EXPECT_THROW(StyleExtractLibrary(good, index, QStringLiteral("cloud")), ETalvikError);
    EXPECT_EQ(StyleTestRead(Root + kStyleLibA + QStringLiteral("/index.xml")), file);
    index.LibraryList().front()->LibID = QStringLiteral("cloud");
    EXPECT_EQ(StyleExtractLibrary(good, index, QStringLiteral("cloud")), kStyleLibA); // reused
    // Unpacking again over the same folder leaves the same three files and no leftovers. The flat
    // style file has been placed in "styles/".
    EXPECT_EQ(StyleTestFilesBelow(Root), QStringList({kStyleLibA + QStringLiteral("/index.xml"),
                                                      kStyleLibA + QStringLiteral("/styles/") + kStyleS1 + ".xml",
                                                      kStyleLibA + QStringLiteral("/thumbs/") + kStyleS1 + ".png"}));
}

TEST_F(StyleFilesTest, AFailedWriteLeavesFilesAsTheyWere)
{
    std::unique_ptr<TStyleLibrary> lib = MakeLibrary(kStyleLibA, {kStyleS1});
    TStyleLibraryIndex index(Root);
    TLibraryRec rec;
    rec.ID = kStyleLibA;
    rec.Name = QStringLiteral("before");
    index.AppendLibrary(rec);
    index.Save();
    const QByteArray indexBefore = StyleTestRead(index.IndexFileName());
    const QByteArray libBefore = StyleTestRead(lib->IndexFile());
    // The function is given the path and returns true to make that write fail; here it does so for
    // each path.
    SetStyleWriteFault([](const QString &) { return true; });
    // The new name makes sure that a write which did go through would change the bytes compared
    // below.
    index.GetItems(0)->Name = QStringLiteral("after");
    EXPECT_THROW(index.Save(), ETalvikError);
    lib->SetName(QStringLiteral("after"));
    EXPECT_THROW(lib->Save(), ETalvikError);
    SetStyleWriteFault(nullptr);
    EXPECT_EQ(StyleTestRead(index.IndexFileName()), indexBefore);
    EXPECT_EQ(StyleTestRead(lib->IndexFile()), libBefore);
}

TEST_F(StyleFilesTest, ViewOfAllLibrariesShowsASharedStyleOnce)
{
    // The returned libraries are dropped at once; only their files on disk matter here.
    MakeLibrary(kStyleLibA, {kStyleS1, kStyleS2});
    MakeLibrary(kStyleLibB, {kStyleS2, kStyleS3});
    TStyleLibraryIndex index(Root);
    // An empty ID asks for the view of all libraries. This test adds no records to the index, yet
    // both libraries are found.
    std::unique_ptr<TStyleLibrary> all = index.GetStyleLibrary(QString());
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->IsAll());
    EXPECT_TRUE(all->ID().isEmpty());
    QStringList ids;
    for (TComStyleEntry *e : all->AllEntries())
        ids << e->StyleID() + QLatin1Char('@') + e->LibID().right(1);
    // S2 is in both libraries and is shown once, from library A. Each entry still names the
    // library it came from.
    EXPECT_EQ(ids, QStringList({kStyleS1 + "@A", kStyleS2 + "@A", kStyleS3 + "@B"}));
    // The view has no folder of its own, so an entry's file name must lead into the library that
    // holds it, here B.
    EXPECT_TRUE(QFile::exists(all->FindStyle(kStyleS3)->FileName()));
}

TEST_F(StyleFilesTest, DeletingALibraryStaysInsideTheStyleFolder)
{
    MakeLibrary(kStyleLibA, {kStyleS1});
    const QString outside = Dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    ASSERT_TRUE(StyleWriteFile(outside + QStringLiteral("/keep.txt"), "keep"));
    TStyleLibraryIndex index(Root);
    // The records with path-like IDs are really in the index, so DeleteLibSource finds them and
    // can't pass merely for want of a match.
    for (const QString &id : {QStringLiteral("../outside"), QStringLiteral(".."), kStyleLibA}) {
        TLibraryRec rec;
        rec.ID = id;
        index.AppendLibrary(rec);
    }
    index.DeleteLibSource(QStringLiteral("../outside"));
    index.DeleteLibSource(QStringLiteral(".."));
    // An empty ID joined to Root would mean the whole style folder, so this call must delete
    // nothing.
    index.DeleteLibSource(QString());
    EXPECT_EQ(StyleTestRead(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(Root + kStyleLibA).isDir());
    EXPECT_EQ(index.Count(), 1); // the hostile records are dropped, nothing else
    index.DeleteLibSource(kStyleLibA);
    // With a proper ID both the folder and the record go, while the style folder itself stays.
    EXPECT_FALSE(QFileInfo(Root + kStyleLibA).exists());
    EXPECT_EQ(index.Count(), 0);
    EXPECT_TRUE(QFileInfo(Root).isDir());
}

} // namespace
