// Writing projects: images stored once and dropped when unused, incremental
// saves that leave other entries alone, failed writes that lose nothing, and
// project files replaced atomically.
#include "PagesFixture.h"
#include "ProjectFileFixture.h"

#include "pcommon/pages/UBrimProjectFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QStringEncoder>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every picture is a solid 8 by 8 square, so two colours give two different file contents and
// therefore two image keys. The path is returned so that a call can stand directly where the path
// is needed.
QString WritePicture(const QString &path, QColor color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    image.save(path, "PNG");
    return path;
}

// Builds the expected entry name from the file's content, not its name. The suffix is fixed, so it
// only fits pictures saved as PNG.
QString ImageEntryOf(const QString &file)
{
    return TBrimDocument::ImageEntryPath(FileMD5(file) + QStringLiteral(".png"));
}

// A strategy that fails when a chosen entry is stored.
class TFailingStrategy : public TProjectDefaultDocumentStrategy
{
public:
    // Static because the factory creates the strategy itself and a test never holds the instance.
    // The value outlives the document, so a test has to clear it before a save may succeed.
    static inline QString FailOn;
    void AddResource(const QString &APath, QIODevice &AStream) override
    {
        // Throws before the base class sees the entry, while entries added earlier have already
        // been passed on. That places the failure in the middle of a save.
        if (APath == FailOn)
            throw ETalvikError(QStringLiteral("disk full"));
        TProjectDefaultDocumentStrategy::AddResource(APath, AStream);
    }
};

class TFailingFactory : public TProjectDefaultFactory
{
public:
    using TProjectDefaultFactory::TProjectDefaultFactory;
    std::shared_ptr<IDocumentStrategy> CreateDocumentStrategy() override { return std::make_shared<TFailingStrategy>(); }
};

TEST_F(ProjectFileTest, SamePictureIsStoredOnceAndDroppedWhenUnused)
{
    const QString picture = WritePicture(FTemp.filePath(QStringLiteral("logo.png")), Qt::red);
    // Same bytes under another name: a single stored entry is only possible if the content, not
    // the path, decides the key.
    const QString copy = FTemp.filePath(QStringLiteral("copy.png"));
    QFile::copy(picture, copy);
    auto doc = NewWebDocument();
    TBrimPage *a = doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    TBrimPage *b = doc->AddPage(doc->MainModule(), QStringLiteral("B"));
    AddImageControl(a, QStringLiteral("1"), picture);
    AddImageControl(a, QStringLiteral("2"), copy);
    AddImageControl(b, QStringLiteral("3"), picture);

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    doc->Write(stream, true, true);
    const QString entry = ImageEntryOf(picture);
    QStringList images = EntryNames(stream.data()).filter(BrimImageFolder);
    // Comparing the whole list checks the number and the name at once: three controls using two
    // files must yield this one entry.
    EXPECT_EQ(images, QStringList{entry});
    EXPECT_EQ(doc->ImageList()->Count(), 1);
    // The loaded pages refer to the cache file again, the stored page to the key.
    const QString cacheFile = TBrimDocument::ImageCacheDir() + u'/' + entry.section(u'/', 1);
    // Both controls of the page show the same cache path, although the second was given copy.png.
    EXPECT_EQ(UrlTexts(a), (QStringList{cacheFile, cacheFile}));
    EXPECT_TRUE(QFileInfo::exists(cacheFile));
    EXPECT_TRUE(Entry(stream.data(), a->GetPath()).contains(entry.section(u'/', 1).toUtf8()));

    // Reopened, the image is extracted into the cache and resolved for the page.
    QFile::remove(cacheFile);
    // The cache file was deleted just before, so nothing left over from the save can serve the
    // reopened pages.
    auto reopened = OpenBytes(stream.data());
    TBrimAbstractPage *ra = reopened->FindPageByID(a->ID());
    EXPECT_EQ(ra->ImageList()->Count(), 1);
    EXPECT_EQ(UrlTexts(ra), (QStringList{cacheFile, cacheFile}));

    // One page still shows it: the entry stays; then the last reference goes.
    for (TBrimPage *page : {a, b}) {
        pugi::xml_node controls = page->PageDocument()->ControlsData();
        // Takes the first child until none is left, because a removed node can no longer be asked
        // for its next sibling.
        while (controls.first_child())
            controls.remove_child(controls.first_child());
        // The controls were removed directly in the XML tree, which does not notify the page, so
        // the change has to be flagged by hand for the save to write it.
        page->SetIsModified(true);
        doc->Write(stream, false, true);
        images = EntryNames(stream.data()).filter(BrimImageFolder);
        // After page A is emptied, B still refers to the picture, so the list is not empty and
        // both sides are false. After B is emptied, the list is empty and both sides are true.
        EXPECT_EQ(images.isEmpty(), page == b);
    }
    EXPECT_EQ(doc->ImageList()->Count(), 0);
}

TEST_F(ProjectFileTest, ImageKeysAndUrlsCannotReachOutside)
{
    // A secret file outside the cache and a cache neighbour it could be reached through.
    const QString secret = FTemp.filePath(QStringLiteral("secret.png"));
    WritePicture(secret, Qt::blue);
    auto doc = NewWebDocument();
    TBrimPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    QByteArray bytes = WriteFull(*doc);
    // Yields a path that climbs out of the cache with ".." steps and then descends to the file; a
    // cache in /a/b and a file /t/secret.png would give "../../t/secret.png".
    const QString relative = QDir(TBrimDocument::ImageCacheDir()).relativeFilePath(secret);
    QByteArray pageXml = Entry(bytes, page->GetPath());
    // The page has no controls, and the replacement relies on the element being self-closing:
    // "<controls/>" becomes a filled controls element followed by "<x/>", the trailing "<x" taking
    // over the old "/>". Control 1 gets the relative path and control 2 the absolute one.
    pageXml.replace("<controls", QStringLiteral("<controls><control controlID=\"1\"><URL>%1</URL></control>"
                                                "<control controlID=\"2\"><URL>%2</URL></control></controls><x")
                                     .arg(relative, secret)
                                     .toUtf8());
    bytes = WithEntry(bytes, page->GetPath(), pageXml);
    QByteArray index = Entry(bytes, QStringLiteral("Main.blk"));
    // The index gets the same two kinds of path as image keys. The literal "<images/>" is there to
    // be replaced because the project was saved without pictures.
    index.replace("<images/>", QStringLiteral("<images><image key=\"%1\"/><image key=\"/etc/passwd\"/></images>")
                                    .arg(relative)
                                    .toUtf8());
    bytes = WithEntry(bytes, QStringLiteral("Main.blk"), index);
    // The third route is an entry whose own name climbs two levels above the image folder, which
    // would matter when entries are extracted by name.
    bytes = WithEntry(bytes, BrimImageFolder + QStringLiteral("/../../x.png"), QByteArray("x"));

    auto opened = OpenBytes(bytes);
    EXPECT_EQ(opened->ImageList()->Count(), 0);
    TBrimAbstractPage *openedPage = opened->FindPageByID(page->ID());
    // Both URL elements are still present but have lost their text, hence two empty strings and
    // not an empty list.
    EXPECT_EQ(UrlTexts(openedPage), (QStringList{QString(), QString()}));
    // Saving again must not carry the planted entry along or pull the outside picture into the
    // project.
    const QByteArray saved = WriteFull(*opened);
    EXPECT_TRUE(EntryNames(saved).filter(BrimImageFolder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(FTemp.filePath(QStringLiteral("x.png"))));

    EXPECT_TRUE(IsValidImageKey(QStringLiteral("0123456789ABCDEF0123456789ABCDEF.png")));
    EXPECT_TRUE(IsValidImageKey(QStringLiteral("0123456789ABCDEF0123456789ABCDEF")));
    // The bad keys surround a well-formed one with a parent step in front, a parent step behind
    // and an absolute folder, so a check that merely searches for 32 hex digits would accept them.
    // "logo.png" has no digest at all.
    for (const char *bad : {"../0123456789ABCDEF0123456789ABCDEF.png", "0123456789ABCDEF0123456789ABCDEF.png/..",
                            "/tmp/0123456789ABCDEF0123456789ABCDEF.png", "logo.png", ""})
        EXPECT_FALSE(IsValidImageKey(QString::fromLatin1(bad))) << bad;
}

TEST_F(ProjectFileTest, ImagePathsOfNestedComponentsOnPagesInFoldersResolveInOrder)
{
    const QString red = WritePicture(FTemp.filePath(QStringLiteral("red.png")), Qt::red);
    const QString blue = WritePicture(FTemp.filePath(QStringLiteral("blue.png")), Qt::blue);
    // Derives the path from the source picture and not from the cache, so it still works after the
    // cached file has been deleted.
    const auto cached = [](const QString &APicture) -> QString {
        return TBrimDocument::ImageCacheDir() + u'/' + FileMD5(APicture) + QStringLiteral(".png");
    };
    auto doc = NewWebDocument();
    // The inner call creates "Folder" and the outer one puts "Inner" into it, so the page added
    // there lies two modules below the main one.
    TBrimModule *inner = doc->AddModule(doc->AddModule(doc->MainModule(), QStringLiteral("Folder")),
                                        QStringLiteral("Inner"));
    TBrimPage *top = doc->AddPage(doc->MainModule(), QStringLiteral("Top"));
    TBrimPage *deep = doc->AddPage(inner, QStringLiteral("Deep"));
    AddImageControl(top, QStringLiteral("t"), blue);
    // Pictures inside groups inside groups, one at the top level after them,
    // an element only named like a picture's and a key the project lacks.
    pugi::xml_node controls = deep->PageDocument()->ControlsData();
    // The tree is built by hand to get the nesting: group "g" holds one control with the red
    // picture and another whose own controls element holds the blue one.
    pugi::xml_node group = controls.append_child("control");
    group.append_attribute("controlID") = "g";
    pugi::xml_node items = group.append_child("controls");
    pugi::xml_node first = items.append_child("control");
    first.append_child("URL").text() = red.toUtf8().constData();
    // Shares its first three letters with URL, so matching by prefix would overwrite this text.
    first.append_child("URLs").text() = "kept";
    pugi::xml_node inside = items.append_child("control").append_child("controls").append_child("control");
    inside.append_child("URL").text() = blue.toUtf8().constData();
    AddImageControl(deep, QStringLiteral("after"), red);
    // The key is well formed, so it passes a check of its shape; it fails to resolve only because
    // no such image is in the project.
    AddImageControl(deep, QStringLiteral("lost"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF.png"));

    const QByteArray bytes = WriteFull(*doc);
    // With both cache files gone, their existence at the end of the test proves that reopening
    // extracted them.
    for (const QString &picture : {red, blue})
        QFile::remove(cached(picture));
    auto reopened = OpenBytes(bytes);
    EXPECT_EQ(UrlTexts(reopened->FindPageByID(top->ID())), QStringList{cached(blue)});
    TBrimAbstractPage *deepAgain = reopened->FindPageByID(deep->ID());
    // The order is that of the document: red in the group, blue one level deeper, red again after
    // the group, and an empty text for the key without an image.
    EXPECT_EQ(UrlTexts(deepAgain), (QStringList{cached(red), cached(blue), cached(red), QString()}));
    EXPECT_STREQ(deepAgain->AbstractPageDocument()->ControlsData().select_node(".//URLs").node().text().get(), "kept");
    for (const QString &picture : {red, blue})
        EXPECT_TRUE(QFileInfo::exists(cached(picture))) << picture.toStdString();
}

// A page's pictures are found whatever encoding its stored text is in; a
// page that only mentions the element's name in a text keeps that text.
TEST_F(ProjectFileTest, ImagePathsResolveInPagesStoredInAnyEncoding)
{
    const QString picture = WritePicture(FTemp.filePath(QStringLiteral("green.png")), Qt::green);
    const QString cached = TBrimDocument::ImageCacheDir() + u'/' + FileMD5(picture) + QStringLiteral(".png");
    auto doc = NewWebDocument();
    TBrimPage *shown = doc->AddPage(doc->MainModule(), QStringLiteral("Pictured"));
    AddImageControl(shown, QStringLiteral("img"), picture);
    TBrimPage *plain = doc->AddPage(doc->MainModule(), QStringLiteral("Plain"));
    // Looks like a picture element and even holds a well-formed key, but it is set as text, so its
    // angle brackets are escaped when the page is written and it never becomes an element.
    const QByteArray mention = "<URL>/tmp/0123456789ABCDEF0123456789ABCDEF.png</URL>";
    pugi::xml_node remark = plain->PageDocument()->ControlsData().append_child("control");
    remark.append_attribute("controlID") = "note";
    remark.append_child("remarkText").text() = mention.constData();
    const QByteArray bytes = WriteFull(*doc);
    const QString text = QString::fromUtf8(Entry(bytes, shown->GetPath()));
    // Makes sure the page really stores a picture element; without it the encodings below would
    // have nothing to resolve.
    ASSERT_TRUE(text.contains(QStringLiteral("<URL>")));

    const struct
    {
        const char *name;
        // Declared as QByteArray so that the encoder's result is converted at once, while the
        // temporary encoder it refers to still exists.
        QByteArray stored;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-16 little-endian", QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text)},
        {"UTF-16 big-endian", QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom).encode(text)},
    };
    for (const auto &c : cases) {
        // Each round starts without the cached file, so one encoding cannot profit from what the
        // previous one extracted.
        QFile::remove(cached);
        // Only the pictured page is swapped; the plain page keeps its original bytes in every
        // round.
        auto reopened = OpenBytes(WithEntry(bytes, shown->GetPath(), c.stored));
        EXPECT_EQ(UrlTexts(reopened->FindPageByID(shown->ID())), QStringList{cached}) << c.name;
        TBrimAbstractPage *plainAgain = reopened->FindPageByID(plain->ID());
        ASSERT_NE(plainAgain, nullptr);
        EXPECT_TRUE(UrlTexts(plainAgain).isEmpty()) << c.name;
        EXPECT_EQ(QByteArray(plainAgain->AbstractPageDocument()->ControlsData().select_node(".//remarkText").node().text().get()),
                  mention)
            << c.name;
    }
}

TEST_F(ProjectFileTest, OldCacheFilesAreExtractedAgain)
{
    const QString picture = WritePicture(FTemp.filePath(QStringLiteral("p.png")), Qt::green);
    auto doc = NewWebDocument();
    AddImageControl(doc->AddPage(doc->MainModule(), QStringLiteral("A")), QStringLiteral("1"), picture);
    const QByteArray bytes = WriteFull(*doc);
    const QString cacheFile = TBrimDocument::ImageCacheDir() + u'/' + FileMD5(picture) + QStringLiteral(".png");
    for (int days : {2, 4, -5}) { // days ago; a negative count lies in the future
        QFile file(cacheFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("stale");
        file.close();
        // Opened a second time because the pending write has to be finished by the close before
        // the time is set, or it could renew the time stamp. ReadWrite keeps the content, where
        // WriteOnly would truncate it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime);
        file.close();
        OpenBytes(bytes);
        // "stale" may survive only for the file aged two days. Four days back and five days ahead
        // must both bring the real picture back.
        EXPECT_EQ(brim::test::ReadFile(cacheFile) == "stale", days == 2) << days;
    }
}

TEST_F(ProjectFileTest, IncrementalSaveLeavesOtherEntriesUntouched)
{
    const QString picture = WritePicture(FTemp.filePath(QStringLiteral("p.png")), Qt::yellow);
    auto doc = NewWebDocument();
    QList<TBrimPage *> pages;
    for (int i = 0; i < 5; ++i) {
        pages << doc->AddPage(doc->MainModule(), QStringLiteral("P%1").arg(i));
        pages.last()->SetThumb(QImage(160, 160, QImage::Format_ARGB32_Premultiplied));
    }
    // The picture sits on page 1 while page 3 is edited below, so its entry has to survive a save
    // in which its own page was not changed.
    AddImageControl(pages.at(1), QStringLiteral("img"), picture);
    doc->AddMaster(QStringLiteral("M"));
    const QByteArray original = WriteFull(*doc);

    QBuffer stream;
    // The data is set before opening because QBuffer ignores setData while it is open.
    stream.setData(original);
    stream.open(QIODevice::ReadWrite);
    auto opened = std::make_unique<TBrimDocument>();
    opened->Open(stream, omReadWrite, QStringLiteral("Demo"));
    // Opening for read and write must not alter the stream by itself.
    EXPECT_EQ(stream.data(), original);
    TBrimPage *edited = opened->FindPageByID(pages.at(3)->ID());
    edited->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") = "new";
    edited->SetIsModified(true);
    opened->Write(stream, false, true);

    TBrimZipFile before, after;
    before.Open(original, false);
    after.Open(stream.data(), false);
    // The entries that may differ after one page was edited: the index, three configuration files
    // and the page itself. Everything else is compared below.
    const QStringList rewritten{QStringLiteral("Main.blk"), QStringLiteral("Config/Preview.xml"),
                                QStringLiteral("Config/Colors.xml"), QStringLiteral("Config/ComLinkSource.xml"),
                                edited->GetPath()};
    QStringList beforeNames = before.FileNames(), afterNames = after.FileNames();
    beforeNames.sort();
    afterNames.sort();
    EXPECT_EQ(beforeNames, afterNames);
    QHash<QString, TBrimZipEntryInfo> afterInfo;
    for (const TBrimZipEntryInfo &info : after.Entries())
        afterInfo.insert(info.Name, info);
    int unchanged = 0;
    for (const TBrimZipEntryInfo &info : before.Entries()) {
        if (rewritten.contains(info.Name))
            continue;
        EXPECT_EQ(afterInfo.value(info.Name).Crc, info.Crc) << qPrintable(info.Name);
        // Stricter than the checksum, which covers the uncompressed content: an entry unpacked and
        // compressed anew could keep its checksum but would show different raw bytes here.
        EXPECT_EQ(after.RawData(info.Name), before.RawData(info.Name)) << qPrintable(info.Name);
        ++unchanged;
    }
    // Of five pages one was edited, which leaves 4, plus 5 thumbnails, the master and the image:
    // 11. The count keeps the loop from passing because it skipped too much.
    EXPECT_EQ(unchanged, 4 + 5 + 1 + 1); // other pages, thumbnails, the master, the image
    EXPECT_TRUE(after.Read(edited->GetPath()).contains("controlID=\"new\""));
    EXPECT_FALSE(opened->IsModified());
}

TEST_F(ProjectFileTest, FullSaveWritesUnchangedPagesAsStoredAndChangedOnesAnew)
{
    auto doc = NewWebDocument();
    TBrimPage *kept = doc->AddPage(doc->MainModule(), QStringLiteral("Kept"));
    TBrimPage *changed = doc->AddPage(doc->MainModule(), QStringLiteral("Changed"));
    TBrimPage *replaced = doc->AddPage(doc->MainModule(), QStringLiteral("Replaced"));
    // Multiplying by 7919 scatters the numbers (0, 919, 838, 757 and so on) without repeats,
    // giving the compressor enough varied text for two settings to produce different streams.
    for (int i = 0; i < 200; ++i)
        kept->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") = i * 7919 % 1000;
    for (TBrimPage *page : {changed, replaced})
        page->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") = "old";
    // The kept page in another valid stream than a save makes of it.
    const QByteArray written = WriteFull(*doc);
    const QByteArray original = WithEntryDeflatedFast(written, kept->GetPath());
    TBrimZipFile made, before;
    made.Open(written, false);
    before.Open(original, false);
    // Both conditions are needed for the comparison after the save: equal content, but a stream
    // that a normal save would not produce. Only then do equal raw bytes prove that the entry was
    // copied.
    ASSERT_EQ(before.Read(kept->GetPath()), made.Read(kept->GetPath()));
    ASSERT_NE(before.RawData(kept->GetPath()), made.RawData(kept->GetPath()));

    auto opened = OpenBytes(original, omReadWrite, QStringLiteral("Demo"));
    TBrimPage *edit = opened->FindPageByID(changed->ID());
    edit->PageDocument()->ControlsData().append_child("control").append_attribute("controlID") = "new";
    edit->SetIsModified(true);
    // Back into the store as text: the page is written from there, unloaded.
    opened->SavePageToDataStore(edit);
    ASSERT_FALSE(edit->IsLoaded());
    // Stored bytes replaced in the store lose the stream they were read in.
    const QByteArray swapped = QByteArray(before.Read(replaced->GetPath())).replace("\"old\"", "\"swapped\"");
    DataStoreWrite(*opened->GetDocumentDataStore(), replaced->GetPath(), swapped);
    const QByteArray saved = WriteFull(*opened);

    TBrimZipFile after;
    after.Open(saved, false);
    EXPECT_EQ(after.RawData(kept->GetPath()), before.RawData(kept->GetPath()));
    EXPECT_EQ(after.Read(kept->GetPath()), before.Read(kept->GetPath()));
    EXPECT_NE(after.RawData(changed->GetPath()), before.RawData(changed->GetPath()));
    EXPECT_TRUE(after.Read(changed->GetPath()).contains("controlID=\"new\""));
    // Had the save reused the stream from the opened file, the page would still say "old".
    EXPECT_EQ(after.Read(replaced->GetPath()), swapped);
    auto reopened = OpenBytes(saved);
    // One control from before the first save and one added after opening.
    EXPECT_EQ(reopened->FindPageByID(changed->ID())->PageDocument()->ControlsData().select_nodes(".//control").size(), 2u);
}

TEST_F(ProjectFileTest, FailedWriteKeepsTheStreamAndTheModifiedFlags)
{
    auto doc = NewWebDocument();
    TBrimPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    const QByteArray original = WriteFull(*doc);
    // The original was written with the default factory and is complete; the manager is released
    // so that the document opened next works with the failing strategy.
    TProjectManagerFactory::ReleaseInstance();
    TProjectManagerFactory::RegisterFactoryClass<TFailingFactory>();
    auto opened = OpenBytes(original, omReadWrite);
    TBrimAbstractPage *edited = opened->FindPageByID(page->ID());
    edited->SetTitle(QStringLiteral("Renamed"));
    // Unlike edits made in the XML tree, setting the title marks the page by itself.
    ASSERT_TRUE(edited->IsModified());

    // This entry is rewritten even when only a page has changed, so the incremental save below is
    // certain to reach it.
    TFailingStrategy::FailOn = QStringLiteral("Config/Colors.xml");
    QBuffer stream;
    stream.setData(original);
    stream.open(QIODevice::ReadWrite);
    EXPECT_THROW(opened->Write(stream, false, true), ETalvikError);
    TFailingStrategy::FailOn.clear();
    EXPECT_EQ(stream.data(), original);
    // The flag has to survive the failure, because the second attempt relies on it to write the
    // renamed page.
    EXPECT_TRUE(edited->IsModified());
    EXPECT_EQ(opened->DocumentStatus(), dsNormal);
    EXPECT_EQ(opened->OpenMode(), omRead);

    // Same document, same stream and same arguments as the failed call; only the cause of the
    // failure is gone.
    opened->Write(stream, false, true);
    EXPECT_FALSE(edited->IsModified());
    EXPECT_EQ(OpenBytes(stream.data())->FindPageByID(page->ID())->Title(), QStringLiteral("Renamed"));
}

TEST_F(ProjectFileTest, RemovedPagesLoseTheirEntries)
{
    auto doc = NewWebDocument();
    TBrimPage *keep = doc->AddPage(doc->MainModule(), QStringLiteral("Keep"));
    TBrimPage *drop = doc->AddPage(doc->MainModule(), QStringLiteral("Drop"));
    drop->SetThumb(QImage(160, 160, QImage::Format_ARGB32_Premultiplied));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    doc->Write(stream, true, true);
    // Both paths are read before the page is removed, and the page is not touched afterwards.
    const QString dropPath = drop->GetPath();
    const QString dropThumb = drop->GetThumbPath();
    // Without this check the thumbnail's absence at the end would prove nothing.
    ASSERT_TRUE(EntryNames(stream.data()).contains(dropThumb));
    doc->MainModule()->RemoveNode(drop, true);
    doc->Write(stream, false, true);
    const QStringList names = EntryNames(stream.data());
    EXPECT_FALSE(names.contains(dropPath));
    EXPECT_FALSE(names.contains(dropThumb));
    EXPECT_TRUE(names.contains(keep->GetPath()));
}

TEST_F(ProjectFileTest, ProjectFileIsReplacedAtomically)
{
    const QString path = FTemp.filePath(QStringLiteral("project.bl"));
    const QByteArray original = WriteFull(*NewWebDocument());
    WriteProjectFile(path, original);
    QByteArray bigger = original;
    // Adds 3 MiB so that the write passes the 1 MiB mark at which the probes below strike, with
    // about two thirds still to come. The content need not be a valid project here, since only
    // bytes are compared.
    bigger.append(QByteArray(3 << 20, 'x'));

    // A write that fails half-way: the old file stays, the user gets a message.
    SetProjectFileWriteProbe([](qint64 written) {
        if (written >= (1 << 20))
            throw ETalvikError(QStringLiteral("injected failure"));
    });
    // Written out instead of using EXPECT_THROW because the message is examined too. The injected
    // text does not mention the file, so the name must have been added on the way out.
    try {
        WriteProjectFile(path, bigger);
        ADD_FAILURE();
    } catch (const ETalvikError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("project.bl")));
    }
    // The probe stays installed until it is replaced, so it is taken out before anything else is
    // written.
    SetProjectFileWriteProbe(nullptr);
    EXPECT_EQ(brim::test::ReadFile(path), original);

    // The process killed in the middle of a save.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit, which runs no destructors or exit handlers: the
    // interrupted write is not tidied up, and the fixture's temporary folder stays in place for
    // the parent.
    if (child == 0) {
        SetProjectFileWriteProbe([](qint64 written) {
            if (written >= (1 << 20))
                _exit(7);
        });
        // No exception may leave this block, or the child would carry on running the tests as a
        // second process.
        try {
            WriteProjectFile(path, bigger);
        } catch (...) {
        }
        // Reached only if the probe did not end the process; status 0 then makes the parent's
        // comparison with 7 fail.
        _exit(0);
    }
    int status = 0;
    // The file is examined only after the child has gone. The exit status has a meaning only if
    // the process ended normally, which is asserted first.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(brim::test::ReadFile(path), original);

    // A successful save replaces the file whole.
    WriteProjectFile(path, bigger);
    EXPECT_EQ(brim::test::ReadFile(path), bigger);
}

TEST_F(ProjectFileTest, FileNameBecomesTheTitleOfPersonalProjects)
{
    auto doc = NewWebDocument();
    doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    const QByteArray bytes = WriteFull(*doc);
    EXPECT_EQ(OpenBytes(bytes, omRead, QStringLiteral("Renamed file"))->ProjectParam()->Title,
              QStringLiteral("Renamed file"));
    QByteArray index = Entry(bytes, QStringLiteral("Main.blk"));
    // Records the name the project is then opened under. With the two equal, the title stays
    // "Demo", whereas above a differing file name replaced it.
    index.replace("isShowTitleIndex=\"False\"", "isShowTitleIndex=\"False\" filename_2_2_8=\"Old name\"");
    auto converted = OpenBytes(WithEntry(bytes, QStringLiteral("Main.blk"), index), omRead, QStringLiteral("Old name"));
    EXPECT_EQ(converted->ProjectParam()->Title, QStringLiteral("Demo"));
    EXPECT_EQ(converted->MainModule()->Title(), QStringLiteral("Demo"));
}

TEST_F(ProjectFileTest, WritingThroughAFileReplacesItWhole)
{
    auto doc = NewWebDocument();
    TBrimPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("A"));
    const QString path = FTemp.filePath(QStringLiteral("direct.bl"));
    WriteProjectFile(path, WriteFull(*doc));
    const QByteArray before = brim::test::ReadFile(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    auto opened = std::make_unique<TBrimDocument>();
    opened->Open(file, omReadWrite, QStringLiteral("Demo"));
    // Opening alone leaves the file on disk as it was.
    EXPECT_EQ(brim::test::ReadFile(path), before);
    opened->FindPageByID(page->ID())->SetTitle(QStringLiteral("B"));
    opened->Write(file, false, true);
    EXPECT_TRUE(file.isOpen());
    // readAll starts at the current position, so this holds only if the still open device is back
    // at the start and shows the new content, not that of the replaced file.
    EXPECT_EQ(file.readAll(), brim::test::ReadFile(path));
    // Reads through the path, independently of the open device, to show that the new title reached
    // the disk.
    EXPECT_EQ(OpenBytes(brim::test::ReadFile(path))->FindPageByID(page->ID())->Title(), QStringLiteral("B"));
}

// Every edit gives a page a new change code of ten characters, each drawn from
// A-Z, a-z and the digits 1-9 and 0; the saved index keeps the codes.
TEST_F(ProjectFileTest, SavedChangeCodesAreDrawnFromTheWholeAlphabet)
{
    auto doc = NewWebDocument();
    QList<TBrimPage *> pages;
    for (int i = 0; i < 200; ++i)
        pages << doc->AddPage(doc->MainModule(), QStringLiteral("P%1").arg(i));
    for (TBrimPage *page : pages)
        page->SetPageStatus(psBlue); // an edit: a fresh code
    const QByteArray bytes = WriteFull(*doc);
    pugi::xml_document index;
    ASSERT_TRUE(LoadXmlDocument(index, Entry(bytes, QStringLiteral("Main.blk"))));
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890");
    QSet<QChar> seen;
    int codes = 0;
    for (const pugi::xpath_node &xn : index.select_nodes("/project/pages/page")) {
        const QString code = QString::fromUtf8(xn.node().attribute("code").value());
        ASSERT_EQ(code.size(), 10) << code.toStdString();
        for (QChar c : code) {
            ASSERT_TRUE(alphabet.contains(c)) << code.toStdString();
            seen.insert(c);
        }
        ++codes;
    }
    // Guards the loop above, whose assertions would all pass if the query found no pages.
    EXPECT_EQ(codes, 200);
    // 2,000 characters miss a given one of the 62 with a chance of about e^-32.
    EXPECT_EQ(seen.size(), 62);
    // Already implied when all 62 characters were seen; checked by itself so that a failure names
    // the last character of the alphabet, the one lost if the range is one too short.
    EXPECT_TRUE(seen.contains(QLatin1Char('0')));
}

} // namespace
