// The project container and its index: layout, attribute order, reading back,
// versions, damaged files, and the factory with its default storage.
#include "PagesFixture.h"
#include "ProjectFileFixture.h"

#include "pcommon/pages/UBrimDocumentReader.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimProjectFile.h"

#include <QRegularExpression>

namespace {

// The attribute names of an element, in document order.
QStringList AttributeNames(const QByteArray &xml, const char *path)
{
    pugi::xml_document doc;
    LoadXmlDocument(doc, xml);
    QStringList names;
    // A path that matches nothing gives a null node, whose attribute range is empty. The result is
    // then an empty list, which fails the comparison in the caller rather than crashing here.
    for (pugi::xml_attribute a : doc.select_node(path).node().attributes())
        names << QString::fromUtf8(a.name());
    return names;
}

// Builds a minimal index with an empty pages element that tests replace with their own content.
// The extra text goes unescaped into the projectParam tag, so it must be well-formed attributes.
QByteArray IndexWith(const QString &pageVersion, const QString &pageMin, const QString &projectVersion,
                     const QString &projectMin, const QString &extra = QString())
{
    return QStringLiteral("<project version=\"2.9\" name=\"P\" ID=\"X\"><params>"
                          "<pageParam version=\"%1\" minAllowVersion=\"%2\"/>"
                          "<projectParam version=\"%3\" minAllowVersion=\"%4\" platform=\"MtWeb\" %5/>"
                          "</params><pages/></project>")
        .arg(pageVersion, pageMin, projectVersion, projectMin, extra)
        .toUtf8();
}

TEST_F(ProjectFileTest, NewProjectHasTheLayoutAndTheIndexForm)
{
    auto doc = NewWebDocument();
    TBrimPage *home = doc->AddPage(doc->MainModule(), QStringLiteral("Home"));
    // The thumbnail is what the PNG entry expected below is written from.
    home->SetThumb(QImage(160, 160, QImage::Format_ARGB32_Premultiplied));
    doc->AddMaster(QStringLiteral("Header"));
    const QByteArray bytes = WriteFull(*doc);

    const QStringList names = EntryNames(bytes);
    EXPECT_TRUE(names.contains(QStringLiteral("Main.blk")));
    EXPECT_TRUE(names.contains(QStringLiteral("BBX/") + home->ID() + QStringLiteral(".bbx")));
    EXPECT_TRUE(names.contains(QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/") + home->ID() + QStringLiteral(".png")));
    EXPECT_TRUE(names.contains(QStringLiteral("Master/") + doc->MasterModule()->AllNodeItems().first()->ID()
                               + QStringLiteral(".bbx")));
    for (const char *config : {"Config/Preview.xml", "Config/Colors.xml", "Config/ComLinkSource.xml"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(config))) << config;
    }

    const QByteArray index = Entry(bytes, QStringLiteral("Main.blk"));
    // The index opens with the three bytes of the UTF-8 byte order mark, followed at once by the
    // root element. The checks after it pin the rest of the text form: no XML declaration, no
    // final line break, no carriage returns.
    EXPECT_TRUE(index.startsWith("\xEF\xBB\xBF<project "));
    EXPECT_FALSE(index.contains("<?xml"));
    EXPECT_FALSE(index.endsWith('\n'));
    EXPECT_FALSE(index.contains('\r'));
    EXPECT_TRUE(index.contains("\n  <trash/>\n"));
    // Comparing lists rather than sets makes the order of the attributes part of the check, here
    // and in the later comparisons.
    EXPECT_EQ(AttributeNames(index, "/project"), (QStringList{"version", "name", "ID"}));
    EXPECT_EQ(AttributeNames(index, "/project/params/projectParam"),
              (QStringList{"version", "minAllowVersion", "platform", "pageSize", "backgroundColor", "fontSize",
                           "fontFamily", "projectType", "isShowTitleIndex"}));
    pugi::xml_document xml;
    ASSERT_TRUE(LoadXmlDocument(xml, index));
    const pugi::xml_node pp = xml.select_node("/project/params/projectParam").node();
    EXPECT_STREQ(pp.attribute("platform").value(), "MtWeb");
    EXPECT_STREQ(pp.attribute("pageSize").value(), "(1024,800)");
    // The colour is written as an unsigned decimal number: 4294967295 is 0xFFFFFFFF, the value the
    // read-back test expects.
    EXPECT_STREQ(pp.attribute("backgroundColor").value(), "4294967295");
    EXPECT_STREQ(pp.attribute("fontSize").value(), "0");
    EXPECT_STREQ(pp.attribute("isShowTitleIndex").value(), "False");
    QStringList children;
    for (pugi::xml_node c : xml.document_element().children())
        children << QString::fromUtf8(c.name());
    // The sections must come in this order, and all are written even when empty; this project has
    // nothing in its trash, for example.
    EXPECT_EQ(children, (QStringList{"params", "pages", "trash", "deletes", "masters", "images"}));
    EXPECT_EQ(AttributeNames(index, "/project/pages/page"),
              (QStringList{"name", "ID", "expanded", "code", "thumbCode", "status", "isfolder", "isshownode"}));
    EXPECT_EQ(AttributeNames(index, "/project/masters/master"),
              (QStringList{"name", "ID", "code", "status", "createDate"}));
    EXPECT_TRUE(xml.select_node("/project/masters/master/refPages"));
}

TEST_F(ProjectFileTest, TreeAndParametersReadBackAsWritten)
{
    auto doc = NewWebDocument();
    TBrimModule *folder = doc->AddModule(doc->MainModule(), QStringLiteral("Folder A"));
    TBrimPage *inner = doc->AddPage(folder, QStringLiteral("Inner"));
    TBrimPage *last = doc->AddPage(doc->MainModule(), QStringLiteral("Last"));
    last->SetIsLastOpen(true);
    folder->SetIsExpanded(true);
    inner->SetPageStatus(psRed);
    TBrimPage *trashed = doc->AddPage(doc->MainModule(), QStringLiteral("Gone"));
    // The page is first added to the main module and then moved, so it must be missing from the
    // main list and present in the trash after reading.
    trashed->MoveToTrash();
    TBrimMasterPage *master = doc->AddMaster(QStringLiteral("Nav"));
    master->AddPageReference(inner->ID(), 2);
    doc->PreviewParam()->SetIsDisplayLink(true);
    // The pointer is used again at the end for the comparison with the loaded colour, so the
    // written document has to stay alive until then.
    auto *color = new TColorValue;
    color->Color = 0xFF112233u;
    color->FillKind = ftGradient;
    color->Gradient.Angle = 45;
    doc->ColorParams()->FavoriteColors() << color;
    // Kept from before the write, so the comparison shows that the code is restored from the file
    // and not generated anew on opening.
    const QString innerCode = inner->RandomCode();
    const QByteArray bytes = WriteFull(*doc);

    auto back = OpenBytes(bytes, omRead, QStringLiteral("Demo"));
    // The expected title is the name passed when opening.
    EXPECT_EQ(back->ProjectParam()->Title, QStringLiteral("Demo"));
    EXPECT_EQ(back->ProjectParam()->ID, doc->ProjectParam()->ID);
    EXPECT_EQ(back->ProjectParam()->Params.FDefaultPageSize, QSize(1024, 800));
    EXPECT_EQ(back->ProjectParam()->Params.FBackgroundColor, 0xFFFFFFFFu);
    EXPECT_EQ(TitlesOf(back->MainModule()->AllNodeItems()), (QStringList{"Folder A", "Last"}));
    TBrimAbstractNode *backFolder = back->MainModule()->AllNodeItems().first();
    // The node type is checked first because an inner page is then taken from this node as its
    // first child.
    EXPECT_EQ(backFolder->NodeDataType(), ndtModuleData);
    EXPECT_TRUE(backFolder->IsExpanded());
    auto *backInner = static_cast<TBrimPage *>(backFolder->AllNodeItems().first());
    EXPECT_EQ(backInner->PageStatus(), psRed);
    EXPECT_EQ(backInner->RandomCode(), innerCode);
    EXPECT_TRUE(static_cast<TBrimPage *>(back->MainModule()->AllNodeItems().at(1))->IsLastOpen());
    // The flag was set on one page only, so a reader that applied it to the others would be caught
    // here.
    EXPECT_FALSE(backInner->IsLastOpen());
    EXPECT_EQ(TitlesOf(back->TrashModule()->AllNodeItems()), (QStringList{"Gone"}));
    auto *backMaster = static_cast<TBrimMasterPage *>(back->MasterModule()->AllNodeItems().first());
    EXPECT_EQ(backMaster->PageReferences().value(inner->ID()), 2);
    EXPECT_TRUE(back->PreviewParam()->IsDisplayLink());
    ASSERT_EQ(back->ColorParams()->FavoriteColors().size(), 1);
    // The loaded colour is another object, so it is compared by content: colour, fill kind and
    // gradient angle were all changed above.
    EXPECT_TRUE(back->ColorParams()->FavoriteColors().first()->IsEqual(color));
    // Filling the tree while reading must not count as an edit.
    EXPECT_FALSE(back->IsModified());
}

TEST_F(ProjectFileTest, IndexReaderRules)
{
    const QByteArray base = WriteFull(*NewWebDocument());
    // Puts the given text in place of the empty pages element of a valid container. Because the
    // text is inserted raw, it may carry further sections after the pages, which is how the trash
    // gets in.
    auto open = [&](const QString &pages) {
        QByteArray index = IndexWith("5.3", "5.3", "2.9", "2.9", "pageSize=\"(0,0)\"");
        index.replace("<pages/>", pages.toUtf8());
        return OpenBytes(WithEntry(base, QStringLiteral("Main.blk"), index));
    };
    // A repeated ID: the first node wins, at any depth; trash is its own section.
    auto doc = open(QStringLiteral("<pages><page name=\"A\" ID=\"1\"/><page name=\"F\" ID=\"2\" isfolder=\"True\">"
                                   "<page name=\"B\" ID=\"1\"/></page></pages><trash><page name=\"T\" ID=\"1\"/></trash>"));
    EXPECT_EQ(TitlesOf(doc->MainModule()->AllNodeItems()), (QStringList{"A", "F"}));
    // Page B repeats the ID of A, so it is dropped and its folder F stays, but empty.
    EXPECT_TRUE(doc->MainModule()->AllNodeItems().at(1)->AllNodeItems().isEmpty());
    EXPECT_EQ(TitlesOf(doc->TrashModule()->AllNodeItems()), (QStringList{"T"}));
    // A web project with "(0,0)" takes the platform's default size.
    EXPECT_EQ(doc->ProjectParam()->Params.FDefaultPageSize, QSize(1100, 6000));
    // A size beyond the editor's is held to it.
    doc = OpenBytes(WithEntry(base, QStringLiteral("Main.blk"),
                              IndexWith("5.3", "5.3", "2.9", "2.9", "pageSize=\"(2147483647,-5)\"")));
    // Each side is limited on its own: 2147483647 comes down to 6000 and -5 comes up to 0.
    EXPECT_EQ(doc->ProjectParam()->Params.FDefaultPageSize, QSize(6000, 0));
    // An empty thumbCode reads as empty, so the thumbnail is out of date.
    doc = open(QStringLiteral("<pages><page name=\"A\" ID=\"1\" code=\"abcdefghij\" thumbCode=\"\"/></pages>"));
    // The page has a code but an empty thumbCode. Filling in the page code, or a new one, would
    // hide that the thumbnail needs to be drawn again.
    EXPECT_TRUE(static_cast<TBrimPage *>(doc->MainModule()->AllNodeItems().first())->ThumbCode().isEmpty());
    // Unknown elements, missing IDs and IDs that could leave their folder are refused.
    for (const char *bad : {"<pages><module ID=\"1\"/></pages>", "<pages><page name=\"x\"/></pages>",
                            "<pages><page name=\"x\" ID=\"../Main\"/></pages>"})
        EXPECT_THROW(open(QString::fromLatin1(bad)), EBrimError) << bad;
}

// Values that do not convert read as their defaults; booleans take any
// letter case and numbers; a master's creation date is trimmed before it is
// read; only page references above 0 are kept.
TEST_F(ProjectFileTest, IndexValuesReadAsWrittenOrAsTheirDefaults)
{
    const QByteArray base = WriteFull(*NewWebDocument());
    const QByteArray index = IndexWith("5.3", "5.3", "2.9", "2.9", "pageSize=\"(10,10)\" isShowTitleIndex=\"tRuE\" "
                                                                  "projectType=\"ptNoSuchType\"");
    // Page A has a number other than 0 or 1 and an unknown status, B has words that are not
    // booleans, and C leaves the status out. The references of the master cover a zero count, a
    // valid one, an empty ID and a negative count.
    QByteArray body = "<pages>"
                      "<page name=\"A\" ID=\"a\" expanded=\"2\" status=\"psNoSuchColour\" isshownode=\"0\"/>"
                      "<page name=\"B\" ID=\"b\" expanded=\"yes\" status=\"psRed\" isshownode=\"maybe\"/>"
                      "<page name=\"C\" ID=\"c\" expanded=\"FALSE\" isshownode=\"TRUE\"/>"
                      "</pages><masters><master name=\"M\" ID=\"m\" createDate=\" 2020-01-02 03:04:05 \">"
                      "<refPages><page ID=\"none\" refCount=\"0\"/><page ID=\"two\" refCount=\"2\"/>"
                      "<page ID=\"\" refCount=\"3\"/><page ID=\"less\" refCount=\"-1\"/></refPages></master></masters>";
    QByteArray withBody = index;
    withBody.replace("<pages/>", body);
    // The index lists a master, so the container also gets the page entry that belongs to it.
    const QByteArray file = WithEntry(WithEntry(base, QStringLiteral("Main.blk"), withBody),
                                      QStringLiteral("Master/m.bbx"), "<master version=\"5.3\" ID=\"m\"/>");
    auto doc = OpenBytes(file);
    EXPECT_TRUE(doc->ProjectParam()->Params.FIsShowIndexTitle);
    // The unknown type name falls back to this value instead of making the open fail.
    EXPECT_EQ(doc->ProjectParam()->ProjectType, ptPersonalProject);
    const QList<TBrimAbstractNode *> pages = doc->MainModule()->AllNodeItems();
    // An assertion that stops the test, because the loop below indexes three pages.
    ASSERT_EQ(TitlesOf(pages), (QStringList{"A", "B", "C"}));
    // One row for each page, in order. For A, "2" reads as true and "0" as false. For B, "yes"
    // falls back to not expanded and "maybe" to shown, so the two booleans have different
    // defaults.
    const struct
    {
        bool Expanded;
        TBrimPageStatus Status;
        bool Shown;
    } expected[] = {{true, psWhite, false}, {false, psRed, true}, {false, psWhite, true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(pages.at(i)->Title().toStdString());
        EXPECT_EQ(pages.at(i)->IsExpanded(), expected[i].Expanded);
        EXPECT_EQ(pages.at(i)->PageStatus(), expected[i].Status);
        EXPECT_EQ(pages.at(i)->IsShowNode(), expected[i].Shown);
    }
    auto *master = doc->FindMasterByID(QStringLiteral("m"));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->CreateDate(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    // The reference with an empty ID is dropped although its count is 3, so a positive count alone
    // is not enough.
    EXPECT_EQ(master->PageReferences().keys(), QStringList{QStringLiteral("two")});
    EXPECT_EQ(master->PageReferences().value(QStringLiteral("two")), 2);
}

TEST_F(ProjectFileTest, VersionsCompareAsDottedNumbers)
{
    // Compared as text, "10.0" would sort before "5.3"; the parts have to be compared as numbers.
    EXPECT_GT(CompareVersion(QStringLiteral("10.0"), QStringLiteral("5.3")), 0);
    EXPECT_GT(CompareVersion(QStringLiteral("2.10"), QStringLiteral("2.9")), 0);
    // A missing part counts as 0.
    EXPECT_EQ(CompareVersion(QStringLiteral("5.3"), QStringLiteral("5.3.0")), 0);
    // The part "02" reads as 2, which is above 0.
    EXPECT_LT(CompareVersion(QStringLiteral("1.0"), QStringLiteral("1.02")), 0);

    const QByteArray base = WriteFull(*NewWebDocument());
    struct Case
    {
        const char *pageV, *pageMin, *projV, *projMin;
        bool refused;
    };
    // What decides is the minimum version, not the version itself. Pages of 5.5 that allow 5.3
    // open, and so does a project of 10.0 that allows 2.9, while minimums of 6.0, 3.0 and 10.0 are
    // refused.
    const Case cases[] = {
        {"5.5", "5.3", "2.9", "2.9", false}, {"6.0", "6.0", "2.9", "2.9", true},
        {"5.3", "5.3", "3.0", "3.0", true},  {"10.0", "10.0", "2.9", "2.9", true},
        {"5.3", "5.3", "10.0", "2.9", false},
    };
    for (const Case &c : cases) {
        const QByteArray file = WithEntry(base, QStringLiteral("Main.blk"),
                                          IndexWith(c.pageV, c.pageMin, c.projV, c.projMin, "pageSize=\"(10,10)\""));
        if (!c.refused) {
            EXPECT_NO_THROW(OpenBytes(file)) << c.pageV << " " << c.projV;
            continue;
        }
        // Refused with the user's text, and the stream is never rewritten.
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        TBrimDocument doc;
        try {
            doc.Open(buffer, omReadWrite, QString());
            // Records the failure without leaving the test, so the remaining cases still run. An
            // exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "opened " << c.pageV << " " << c.projV;
        } catch (const EIngoreInfoError &e) {
            EXPECT_EQ(e.Message(), MsgProjectOpenErrorByHighVersion());
        }
        EXPECT_EQ(buffer.data(), file);
        // A refused open must not leave the document in an opening state.
        EXPECT_EQ(doc.DocumentStatus(), dsNormal);
    }
}

TEST_F(ProjectFileTest, DamagedContainersAreRefusedAndNothingIsWritten)
{
    const QByteArray good = WriteFull(*NewWebDocument());
    TBrimZipFile zip;
    zip.Open(good, false);
    // These bytes are searched for in the container as they are, so they must be the entry's data
    // in its stored form, not the unpacked text.
    const QByteArray indexRaw = zip.RawData(QStringLiteral("Main.blk"));
    zip.Discard();
    QByteArray corrupt = good;
    const qsizetype at = corrupt.indexOf(indexRaw);
    // Without a match the position would be -1 and the change below would hit an unrelated byte.
    ASSERT_GE(at, 0);
    // Flips bits in the middle of the entry's data, which leaves the archive's own structure
    // intact. XOR with a value other than zero is certain to change the byte.
    corrupt[at + indexRaw.size() / 2] = char(corrupt[at + indexRaw.size() / 2] ^ 0x5A);

    const QList<QPair<const char *, QByteArray>> cases = {
        {"not a zip", QByteArray("plain text, no archive")},
        {"empty", QByteArray()},
        {"no index", WithoutEntry(good, QStringLiteral("Main.blk"))},
        {"truncated", good.left(good.size() / 2)},
        {"bad entry data", corrupt},
        {"bad xml", WithEntry(good, QStringLiteral("Main.blk"), QByteArray("<project><params>"))},
        {"doctype", WithEntry(good, QStringLiteral("Main.blk"),
                              QByteArray("<!DOCTYPE p [<!ENTITY e \"x\">]><project name=\"&e;\"/>"))},
        {"bad colours", WithEntry(good, QStringLiteral("Config/Colors.xml"), QByteArray("<colors><c color=\"red\"/></colors>"))},
    };
    for (const auto &[name, bytes] : cases) {
        // Read-write mode matters most here, since that is where a failed open could have written
        // to the stream.
        for (TDocumentOpenMode mode : {omRead, omReadWrite}) {
            // Each case and mode gets its own buffer and document, so a failure cannot carry over
            // into the next one.
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            TBrimDocument doc;
            try {
                doc.Open(buffer, mode, QString());
                ADD_FAILURE() << name << " opened";
            } catch (const EBrimError &e) {
                EXPECT_FALSE(e.Message().isEmpty()) << name;
            }
            EXPECT_EQ(buffer.data(), bytes) << name;
            EXPECT_EQ(doc.DocumentStatus(), dsNormal) << name;
        }
    }
}

TEST_F(ProjectFileTest, FactoryAndDefaultStorage)
{
    // The overrides only make the class possible to create. The exception is expected from the
    // base constructor, so they are not reached.
    struct TDirectFactory : TProjectManagerFactory
    {
        std::shared_ptr<IProjectAlert> CreateProjectAlert() override { return nullptr; }
        std::shared_ptr<IDocumentStrategy> CreateDocumentStrategy() override { return nullptr; }
        std::shared_ptr<IDocumentDataStore> CreateDocumentProxy() override { return nullptr; }
    };
    try {
        TDirectFactory direct;
        ADD_FAILURE();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can't call this constructor in TProjectManagerFactory"));
    }
    // Has to come before a class is registered: the error below is expected only while the factory
    // has none.
    TProjectManagerFactory::ReleaseInstance();
    try {
        TProjectManagerFactory::GetInstance();
        ADD_FAILURE();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Instantiation class is empty"));
    }
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    TProjectManagerFactory *factory = TProjectManagerFactory::GetInstance();
    EXPECT_EQ(factory, TProjectManagerFactory::GetInstance());
    // Both temporaries live until the end of the statement, so different pointers really mean two
    // strategies and not one reused address.
    EXPECT_NE(factory->CreateDocumentStrategy(), factory->CreateDocumentStrategy());

    std::shared_ptr<IDocumentStrategy> strategy = factory->CreateDocumentStrategy();
    // Finishing a save that was never started must do nothing.
    EXPECT_NO_THROW(strategy->AfterSave());
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    strategy->BeforeSave(stream, omReadWrite);
    // A second start while the first save is open is refused, and the first one must survive it:
    // the calls below go on using it.
    try {
        strategy->BeforeSave(stream, omReadWrite);
        ADD_FAILURE();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("zip object is not freed."));
    }
    QByteArray first("first"), second("second");
    QBuffer a(&first), b(&second);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    strategy->AddResource(QStringLiteral("Config/X.xml"), a);
    // The name differs from the previous one only in letter case, so this replaces the entry and
    // its spelling: one name is left, with the content "second".
    strategy->AddResource(QStringLiteral("config/x.XML"), b);
    // Removing an unknown name must pass silently.
    strategy->RemoveResource(QStringLiteral("nothing"));
    EXPECT_EQ(strategy->GetFileNames(), (QStringList{"config/x.XML"}));
    EXPECT_TRUE(strategy->IsExist(QStringLiteral("CONFIG/X.xml")));
    strategy->AfterSave();
    // The archive is read from the stream's bytes, so this also shows that finishing the save has
    // written it there.
    EXPECT_EQ(Entry(stream.data(), QStringLiteral("config/x.XML")), QByteArray("second"));

    std::shared_ptr<IDocumentDataStore> store = factory->CreateDocumentProxy();
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    try {
        store->LoadResource(QStringLiteral("BBX/x.bbx"), target);
        ADD_FAILURE();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ID not exist."));
    }
    // Moves the position into the data on purpose. A store that did not rewind would keep "st",
    // while the whole "first" is expected back.
    a.seek(3);
    store->AddResource(QStringLiteral("BBX/x.bbx"), a);
    // Unlike the strategy above, this store tells names apart by letter case.
    EXPECT_FALSE(store->IsExist(QStringLiteral("bbx/x.bbx")));
    store->LoadResource(QStringLiteral("BBX/x.bbx"), target);
    // The target must come back rewound, otherwise the read below would return nothing.
    EXPECT_EQ(target.pos(), 0);
    EXPECT_EQ(target.readAll(), QByteArray("first"));
}

TEST_F(ProjectFileTest, ConfigurationEntries)
{
    TBrimPreviewParam preview;
    QBuffer empty;
    empty.setData("<previews version=\"1.0\"/>");
    empty.open(QIODevice::ReadOnly);
    // The element has a version but no settings, so the values checked below are the defaults.
    TBrimPreviewParamWrapper(&preview).ReadParams(&empty);
    EXPECT_TRUE(preview.IsShowControllerPanel());
    EXPECT_TRUE(preview.IsShowPreviewTools());
    EXPECT_FALSE(preview.IsDisplayLink());
    EXPECT_EQ(preview.ShellDrawMode(), SmNormal);

    TBrimColorParams colors;
    // Set beforehand so that reading an element without a version must clear it; a reader that
    // skipped the missing attribute would leave "1.0" behind.
    colors.SetVersion(QStringLiteral("1.0"));
    QBuffer emptyColors;
    emptyColors.setData("<colors/>");
    emptyColors.open(QIODevice::ReadOnly);
    TBrimColorParamWrapper(&colors).ReadParams(&emptyColors);
    EXPECT_TRUE(colors.FavoriteColors().isEmpty());
    EXPECT_TRUE(colors.Version().isEmpty());

    // Ten pages: 300 link sources are cached, 301 are not (the next open rebuilds them).
    for (int sources : {300, 301}) {
        auto doc = NewWebDocument();
        QList<TBrimPage *> pages;
        for (int i = 0; i < 10; ++i)
            pages << doc->AddPage(doc->MainModule(), QStringLiteral("P%1").arg(i));
        for (int i = 0; i < sources; ++i) {
            TBrimComLinkSource *s = pages.first()->LinkSources()->CreateComLinkSource();
            // The first page holds the list and the sources rotate over the other nine: i = 0
            // gives page 1, i = 8 gives page 9 and i = 9 starts again at page 1.
            s->SetSourcePageID(pages.at(1 + i % 9)->ID());
            s->SetComID(QStringLiteral("c%1").arg(i));
        }
        const QByteArray bytes = WriteFull(*doc);
        EXPECT_EQ(EntryNames(bytes).contains(QStringLiteral("Config/ComLinkSource.xml")), sources == 300) << sources;
    }

    // Link sources: an old entry is rebuilt from the pages; a current one is used as stored.
    auto doc = NewWebDocument();
    TBrimPage *home = doc->AddPage(doc->MainModule(), QStringLiteral("Home"));
    TBrimPage *other = doc->AddPage(doc->MainModule(), QStringLiteral("Other"));
    // Puts a control with a link to Home straight into the page data of Other. The link source
    // list of Home is not touched, which is what lets the checks below tell stored lists from
    // rebuilt ones.
    pugi::xml_node control = other->PageDocument()->ControlsData().append_child("control");
    control.append_attribute("controlID") = "nav";
    // The UTF-8 temporary lives until the end of the statement, and pugixml copies the value, so
    // the pointer does not outlive its data.
    control.append_child("links").append_child("link").append_attribute("targetPageID") =
        home->ID().toUtf8().constData();
    QByteArray bytes = WriteFull(*doc);
    // Looks at the first page of the main module, which is Home, and gives each of its sources as
    // page ID, bar and control ID.
    auto linksOf = [](TBrimDocument &d) {
        QStringList result;
        for (TBrimComLinkSource *s : d.FindPageByID(d.MainModule()->AllNodeItems().first()->ID())->LinkSources()->Items())
            result << s->SourcePageID() + u'|' + s->ComID();
        return result;
    };
    const QString expected = other->ID() + QStringLiteral("|nav");
    // The editor keeps the link sources; a project without the entry rebuilds them from the pages.
    EXPECT_TRUE(linksOf(*OpenBytes(bytes)).isEmpty());
    // With the entry gone, the only trace of the link is the control in Other, so finding it
    // proves the rebuild.
    bytes = WithoutEntry(bytes, QStringLiteral("Config/ComLinkSource.xml"));
    EXPECT_EQ(linksOf(*OpenBytes(bytes)), QStringList{expected});
    // Names a page and a control that do not exist in the project, so "zz|q" can only come from
    // this entry. It has no version, which marks it as old.
    const QByteArray stale = QStringLiteral("<LinkSources><page ID=\"%1\"><linkSource sourcePageID=\"zz\" comID=\"q\"/>"
                                            "</page></LinkSources>").arg(home->ID()).toUtf8();
    EXPECT_EQ(linksOf(*OpenBytes(WithEntry(bytes, QStringLiteral("Config/ComLinkSource.xml"), stale))),
              QStringList{expected});
    QByteArray current = stale;
    // Only the version is added. The same content is now taken as stored, although the pages say
    // otherwise.
    current.replace("<LinkSources>", "<LinkSources version=\"1.02\">");
    EXPECT_EQ(linksOf(*OpenBytes(WithEntry(bytes, QStringLiteral("Config/ComLinkSource.xml"), current))),
              QStringList{QStringLiteral("zz|q")});
}

} // namespace

namespace {

// A container of a few entries and the given index, made by hand.
QByteArray ContainerWith(const QByteArray &AIndex, const QStringList &AEntries)
{
    // Each entry holds its own name as content, so a test can check that an entry was carried over
    // unchanged without keeping a table of expected bytes.
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    zip.Write(BrimMainIndexEntry, AIndex);
    for (const QString &name : AEntries)
        zip.Write(name, name.toUtf8());
    return zip.Close();
}

} // namespace

// What leaves the program has no recycle bin: the pages in it (folders with
// their pages too), their thumbnails and the pictures only they used go; a
// picture a live page shares stays, and the live pages are untouched.
TEST_F(ProjectFileTest, OutgoingCopiesLeaveTheRecycleBinBehind)
{
    const QString img = BrimImageFolder + u'/', thumb = BrimThumbFolder + u'/';
    // The live page L uses one picture. The trash holds a folder F whose page T uses the same
    // picture and one of its own, so the page to remove is found only by going into the folder.
    const QByteArray index = "<project version=\"2.9\" name=\"P\" ID=\"X\"><params/>"
                             "<pages><page ID=\"L\" title=\"Live\"><images><image key=\"shared.png\"/></images></page></pages>"
                             "<trash><page ID=\"F\" title=\"Folder\"><page ID=\"T\" title=\"Secret\"><images>"
                             "<image key=\"shared.png\"/><image key=\"own.png\"/></images></page></page></trash>"
                             "<masters/><images><image key=\"shared.png\"/><image key=\"own.png\"/></images></project>";
    const QByteArray bytes = ContainerWith(index, QStringList{QStringLiteral("BBX/L.bbx"), QStringLiteral("BBX/T.bbx"),
                                                               thumb + "L.png", thumb + "T.png", img + "shared.png",
                                                               img + "own.png"});
    TBrimZipFile out;
    out.Open(ProjectBytesWithoutTrash(bytes), false);
    // Seven entries go in, the index included. The page, thumbnail and own picture of T are
    // dropped, which leaves the index, the page and thumbnail of L, and the shared picture.
    EXPECT_EQ(out.FileNames().size(), 4) << out.FileNames().join(u' ').toStdString();
    for (const QString &gone : QStringList{QStringLiteral("BBX/T.bbx"), thumb + "T.png", img + "own.png"})
        EXPECT_FALSE(out.IsExist(gone)) << gone.toStdString();
    for (const QString &kept : QStringList{QStringLiteral("BBX/L.bbx"), thumb + "L.png", img + "shared.png"})
        EXPECT_EQ(out.Read(kept), kept.toUtf8());
    pugi::xml_document read;
    LoadEntryXml(read, out.Read(BrimMainIndexEntry), BrimMainIndexEntry);
    // Holds whether the trash element is left empty or taken out, since a missing child also gives
    // a null node.
    EXPECT_FALSE(read.document_element().child("trash").first_child());
    EXPECT_TRUE(read.select_node("/project/pages/page[@ID='L']"));
    EXPECT_TRUE(read.select_node("/project/images/image[@key='shared.png']"));
    // The picture must leave the index's image list as well as the archive, or the index would
    // name an entry that no longer exists.
    EXPECT_FALSE(read.select_node("/project/images/image[@key='own.png']"));

    // Nothing in the bin: the very bytes; no project: an error, not an empty copy.
    const QByteArray clean = ContainerWith("<project><pages/><trash/></project>", {QStringLiteral("BBX/L.bbx")});
    // Compares the full bytes, so even repacking the same entries with other archive details would
    // fail.
    EXPECT_EQ(ProjectBytesWithoutTrash(clean), clean);
    EXPECT_THROW(ProjectBytesWithoutTrash(QByteArray("not a project")), std::exception);
}
