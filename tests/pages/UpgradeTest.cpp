// Upgrading older projects: every step of the page and index ladders against
// before/after fixtures, damaged pages, the entry points and the document's
// open path.
#include "ProjectFileFixture.h"
#include "pcommon/pages/UBrimDocumentCompatibile.h"
#include "pcommon/pages/UBrimDocumentReader.h"
#include "pcommon/pages/UComDataUpdateManager.h"
#include "resources/UAppUtils.h"

#include <QFile>
#include <QRegularExpression>
#include <sstream>

namespace {

using Node = pugi::xml_node;

QString UpgradeDir() { return QStringLiteral(BRIM_TESTS_DIR "/pages/upgrade/"); }

// Prints the node with its whole subtree and adds no whitespace, which makes the text usable for
// comparing and for searching IDs.
QString Raw(Node ANode)
{
    std::ostringstream os;
    ANode.print(os, "", pugi::format_raw);
    return QString::fromStdString(os.str());
}

// Written out and parsed again, so that empty texts and short forms compare
// equal; new IDs and the temp folder become placeholders.
QString Canonical(Node ANode, const QString &ABefore = QString())
{
    pugi::xml_document doc;
    const QByteArray raw = Raw(ANode).toUtf8();
    EXPECT_TRUE(doc.load_buffer(raw.constData(), size_t(raw.size())));
    QString text = Raw(doc.document_element());
    // Paths of pictures written by a step depend on the machine, so the folder is replaced before
    // comparing.
    text.replace(GetTempDir(), QStringLiteral("TEMP"));
    // Matches upper-case hexadecimal without braces; an ID such as "A" or "H" is no match and is
    // compared literally.
    static const QRegularExpression guid(
        QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    QString result;
    qsizetype last = 0;
    for (auto it = guid.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += text.mid(last, m.capturedStart() - last);
        // An ID already present in ABefore stays readable, so a step that should keep it but makes
        // a new one fails the comparison. Without ABefore each match becomes NEW-ID.
        result += ABefore.contains(m.captured()) ? m.captured() : QStringLiteral("NEW-ID");
        last = m.capturedEnd();
    }
    // Adds the text after the last match; with no match at all, last is 0 and this is the whole
    // text.
    return result + text.mid(last);
}

// Fixture files may hold whitespace or comments around an element, and these are skipped. A null
// node comes back if there is no element, which tests as false.
Node FirstElement(Node AParent)
{
    for (Node c = AParent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return Node();
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper and not the
// calling test.
void LoadCases(pugi::xml_document &ADoc, const QString &AFile)
{
    QFile file(UpgradeDir() + AFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << AFile.toStdString();
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(ADoc.load_buffer(bytes.constData(), size_t(bytes.size()))) << AFile.toStdString();
}

// No attribute means no platform is passed to the step, which differs from naming a particular
// one.
std::optional<TBrimPlatform> PlatformOf(Node ACase)
{
    const QString name = ReadAttrStr(ACase, QStringLiteral("platform"));
    if (name.isEmpty())
        return std::nullopt;
    return NameToPlatform(name);
}

// ProjectXmlBytes takes a document, so the node is copied into one of its own; the fixture tree
// stays untouched.
QByteArray XmlBytes(Node ANode)
{
    pugi::xml_document doc;
    doc.append_copy(ANode);
    return ProjectXmlBytes(doc);
}

// A container in memory, entries in the order they were written.
class TMemoryStrategy : public IDocumentStrategy
{
public:
    // A list and not a map, because the order of entries decides the order in which pages are
    // visited and reported. Paths stay unique through AddResource.
    QList<QPair<QString, QByteArray>> Entries;

    // Both calls around a save are empty, since changes reach Entries at once.
    void BeforeSave(QIODevice &, TDocumentOpenMode) override {}
    void AfterSave() override {}
    void LoadResource(const QString &APath, QIODevice &AStream) override
    {
        AStream.write(Find(APath));
        // Rewinds so that the caller reads from the start. For an unknown path nothing is written
        // and the stream is left as it was, apart from the position.
        AStream.seek(0);
    }
    void AddResource(const QString &APath, QIODevice &AStream) override
    {
        // Removing first makes this a replacement: a path already stored keeps a single entry,
        // which moves to the end of the list.
        RemoveResource(APath);
        // The caller may have just written the stream and stand at its end, where readAll would
        // return nothing.
        AStream.seek(0);
        Entries.append({APath, AStream.readAll()});
    }
    void RemoveResource(const QString &APath) override
    {
        // Paths are compared with case, so "BBX/b.BBX" and "BBX/b.bbx" are different entries.
        // Removing an unknown path does nothing.
        Entries.removeIf([&](const auto &e) { return e.first == APath; });
    }
    bool IsExist(const QString &APath) override
    {
        return std::any_of(Entries.begin(), Entries.end(), [&](const auto &e) { return e.first == APath; });
    }
    QStringList GetFileNames() override
    {
        QStringList names;
        for (const auto &e : Entries)
            names << e.first;
        return names;
    }
    // A missing entry and an empty one both give empty bytes; IsExist tells them apart.
    QByteArray Find(const QString &APath) const
    {
        for (const auto &e : Entries)
            if (e.first == APath)
                return e.second;
        return {};
    }
};

QImage SmallIcon()
{
    // A QImage made from a size holds uninitialised pixels, so the fill is needed for a defined
    // picture.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

// The icon lookup, the upgrade routines and the list of damaged pages live outside the fixture
// object. They are set or cleared around each test so that no test sees what another left there.
class UpgradeTest : public ProjectFileTest
{
protected:
    void SetUp() override
    {
        ProjectFileTest::SetUp();
        // The result is dropped on purpose: entries reported earlier must not show up in the exact
        // lists compared below.
        TakeDamagedPageEntries();
        // One icon ID is known; for others the lookup gives a null image, which lets fixtures
        // cover icons that cannot be found.
        TComDataUpdateManager::SetPngIconLookup(
            [](const QString &id) { return id == QLatin1String("ic-1") ? SmallIcon() : QImage(); });
    }
    void TearDown() override
    {
        TComDataUpdateManager::SetPngIconLookup(nullptr);
        RegisterDocumentUpgradeRoutines({});
        ProjectFileTest::TearDown();
    }
};

namespace {

// Runs each case of the fixture file either through a single step or, with step "ladder", through
// the whole page upgrade. The final loop then asks the upgrade code for its step list, so a step
// added there without a fixture fails here.
TEST_F(UpgradeTest, EveryPageStepGivesItsFixture)
{
    pugi::xml_document cases;
    LoadCases(cases, QStringLiteral("PageSteps.xml"));
    QSet<QString> covered;
    for (Node c : cases.document_element().children("case")) {
        const QString name = ReadAttrStr(c, QStringLiteral("name"));
        const QString step = ReadAttrStr(c, QStringLiteral("step"));
        SCOPED_TRACE(QString(step + QStringLiteral(": ") + name).toStdString());
        const Node before = FirstElement(c.child("before"));
        const Node after = FirstElement(c.child("after"));
        ASSERT_TRUE(before && after);
        // Holds the IDs known before the step, which Canonical needs to tell a kept ID from a new
        // one.
        const QString beforeText = Raw(before);
        pugi::xml_document doc;
        doc.append_copy(before);
        Node root = doc.document_element();
        if (step == QLatin1String("ladder")) {
            bool updated = false;
            const QByteArray bytes = TComDataUpdateManager::UpgradePageBytes(XmlBytes(before), updated);
            // The reset destroys the tree that root points into, so root is fetched again after
            // loading.
            doc.reset();
            ASSERT_TRUE(LoadXmlDocument(doc, bytes));
            root = doc.document_element();
        } else {
            ASSERT_TRUE(TComDataUpdateManager::RunStep(step, root, PlatformOf(c)));
            // Ladder cases are not counted: they do not show which single step did the work, so a
            // step still needs its own case.
            covered.insert(step);
        }
        // Both sides use the same beforeText, so the fixture may write any ID, or NEW-ID itself,
        // where a step generates one.
        EXPECT_EQ(Canonical(root, beforeText), Canonical(after, beforeText));
    }
    for (const QString &step : TComDataUpdateManager::StepVersions()) {
        EXPECT_TRUE(covered.contains(step)) << "no fixture for page step " << step.toStdString();
    }
}

// Index steps can also change the stored entries, so a case may list entries to load first and the
// entries expected afterwards. Coverage is checked as for the page steps.
TEST_F(UpgradeTest, EveryIndexStepGivesItsFixture)
{
    pugi::xml_document cases;
    LoadCases(cases, QStringLiteral("IndexSteps.xml"));
    QSet<QString> covered;
    for (Node c : cases.document_element().children("case")) {
        const QString name = ReadAttrStr(c, QStringLiteral("name"));
        const QString step = ReadAttrStr(c, QStringLiteral("step"));
        SCOPED_TRACE(QString(step + QStringLiteral(": ") + name).toStdString());
        TMemoryStrategy strategy;
        for (Node e : c.child("entries").children("entry")) {
            QBuffer buffer;
            buffer.setData(XmlBytes(FirstElement(e)));
            buffer.open(QIODevice::ReadOnly);
            strategy.AddResource(ReadAttrStr(e, QStringLiteral("path")), buffer);
        }
        // A case that names neither type nor mode runs as a normal document opened for reading.
        const TDocumentType type =
            ReadAttrStr(c, QStringLiteral("type")) == QLatin1String("dtBackup") ? dtBackup : dtNormal;
        const TDocumentOpenMode mode =
            ReadAttrStr(c, QStringLiteral("mode")) == QLatin1String("omReadWrite") ? omReadWrite : omRead;
        const QString file = ReadAttrStr(c, QStringLiteral("file"));
        pugi::xml_document index;
        index.append_copy(FirstElement(c.child("before")));
        if (step == QLatin1String("ladder")) {
            UpgradeIndexData(index, type, mode, file, &strategy);
        } else {
            ASSERT_TRUE(RunIndexUpgradeStep(step, index, type, mode, file, &strategy));
            covered.insert(step);
        }
        // No earlier text is passed, so matching IDs on both sides read NEW-ID.
        EXPECT_EQ(Canonical(index.document_element()), Canonical(FirstElement(c.child("after"))));
        // An "absent" element names a path that must be gone. Other elements hold the content
        // expected under their path.
        for (Node e : c.child("entriesAfter").children()) {
            const QString path = ReadAttrStr(e, QStringLiteral("path"));
            if (QLatin1String(e.name()) == QLatin1String("absent")) {
                EXPECT_FALSE(strategy.IsExist(path)) << path.toStdString();
                continue;
            }
            pugi::xml_document stored;
            ASSERT_TRUE(LoadXmlDocument(stored, strategy.Find(path))) << path.toStdString();
            EXPECT_EQ(Canonical(stored.document_element()), Canonical(FirstElement(e))) << path.toStdString();
        }
    }
    for (const QString &step : IndexUpgradeStepVersions()) {
        EXPECT_TRUE(covered.contains(step)) << "no fixture for index step " << step.toStdString();
    }
}

TEST_F(UpgradeTest, StoredPagesAreStampedAndReportTheirPictureFlag)
{
    bool updated = false;
    QBuffer old;
    old.setData("<brimup version=\"3.8\"><controls><control controlID=\"H\" controlTypeID=\"HelpButton\">"
                "<controlProperties/></control></controls></brimup>");
    old.open(QIODevice::ReadOnly);
    const std::unique_ptr<QIODevice> result = TComDataUpdateManager::UpgradePageStream(old, updated);
    EXPECT_TRUE(updated);
    // The returned stream stands at its start, so it can be read without a seek.
    EXPECT_EQ(result->pos(), 0);
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlDocument(doc, result->readAll()));
    const Node root = doc.document_element();
    EXPECT_EQ(ReadAttrStr(root, QStringLiteral("version")), QStringLiteral("5.3"));
    // The flag is an internal mark: the caller learns of it through updated, and the attribute
    // must not remain in the stored page.
    EXPECT_FALSE(root.attribute(PageUpdateFlagAttr));
    // The help button became an image of a picture the upgrade wrote.
    const Node image = root.child("controls").child("control");
    EXPECT_EQ(ReadAttrStr(image, QStringLiteral("controlTypeID")), QStringLiteral("Image"));
    const QString url = ReadChildStr(image, QStringLiteral("URL"));
    // At this point the picture is still a file in the temp folder. Taking it into the project is
    // a later step, tested at the end of these tests.
    EXPECT_TRUE(url.startsWith(GetTempDir())) << url.toStdString();
    EXPECT_FALSE(QImage(url).isNull());

    // The variable is still true from the first call, so the check below also shows that a page
    // already at the current version sets it to false.
    QBuffer current;
    current.setData("<brimup version=\"5.3\"><controls/></brimup>");
    current.open(QIODevice::ReadOnly);
    TComDataUpdateManager::UpgradePageStream(current, updated);
    EXPECT_FALSE(updated);

    QBuffer broken;
    broken.setData("<brimup version=\"4.0\"><controls>");
    broken.open(QIODevice::ReadOnly);
    EXPECT_THROW(TComDataUpdateManager::UpgradePageStream(broken, updated), EBrimError);
}

TEST_F(UpgradeTest, ComponentTextRunsTheStepsByKind)
{
    // Kind -> whether the steps run, for a text without and one with a version.
    struct Case
    {
        int Kind;
        const char *Xml;
        bool Runs;
    };
    // Without a version, kind 0 is left alone while 1 and 3 run. With version 4.5, kind 0 runs,
    // kind 7 does not, and kind 4 runs once a platform is named as well.
    const Case cases[] = {
        {0, "<c><controls><control controlTypeID=\"TextInput\"><controlProperties/></control></controls></c>", false},
        {1, "<c><controls><control controlTypeID=\"TextInput\"><controlProperties/></control></controls></c>", true},
        {3, "<c><controls><control controlTypeID=\"TextInput\"><controlProperties/></control></controls></c>", true},
        {4, "<c version=\"4.5\"><controls><control controlTypeID=\"TextInput\"><controlProperties/></control></controls></c>", false},
        {4, "<c version=\"4.5\" platform=\"MtWeb\"><controls><control controlTypeID=\"TextInput\"><controlProperties/></control></controls></c>", true},
        {0, "<c version=\"4.5\"><controls><control controlTypeID=\"TextInput\"><controlProperties/></control></controls></c>", true},
        {7, "<c version=\"4.5\"><controls><control controlTypeID=\"TextInput\"><controlProperties/></control></controls></c>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Kind) + " " + c.Xml);
        QString result;
        TComDataUpdateManager::UpgradeXMLString(QString::fromUtf8(c.Xml), c.Kind, result);
        // The text goes back as a string, where a leading byte order mark would become part of the
        // content.
        EXPECT_FALSE(result.startsWith(QChar(0xFEFF)));
        // Step 4.6 gives every text input a placeholder; step 4.7 moves it onto the control.
        EXPECT_EQ(result.contains(QStringLiteral("<placeHolder")), c.Runs) << result.toStdString();
        // Unlike a stored page, a component text is not stamped with the current version, even
        // when the steps ran.
        EXPECT_FALSE(result.contains(QStringLiteral("version=\"5.3\"")));
    }
    QString result;
    // Kind 3 runs the steps without a version, so the unclosed element has to be parsed and the
    // failure reaches the caller.
    EXPECT_THROW(TComDataUpdateManager::UpgradeXMLString(QStringLiteral("<c>"), 3, result), EBrimError);
}

TEST_F(UpgradeTest, AnAreaThatIsNoNumberFailsOnlyItsPage)
{
    // The coordinates are letters where numbers are expected. The XML itself is well-formed, so
    // the error comes from a step and not from the parser.
    const QByteArray bad = "<brimup version=\"4.6\"><controls><control controlID=\"D\" controlTypeID=\"DataGrid\">"
                           "<controlProperties><links><link><area coords=\"(a,b,c,d)\"/></link></links>"
                           "</controlProperties></control></controls></brimup>";
    bool updated = false;
    EXPECT_THROW(TComDataUpdateManager::UpgradePageBytes(bad, updated), EConvertError);
    // Nesting far beyond any page is refused before a step walks it.
    const QByteArray deep = "<brimup version=\"2.0\">" + QByteArray("<control>").repeated(5000)
                            + QByteArray("</control>").repeated(5000) + "</brimup>";
    EXPECT_THROW(TComDataUpdateManager::UpgradePageBytes(deep, updated), EConvertError);

    TMemoryStrategy strategy;
    const QByteArray good = "<brimup version=\"4.9\"><controls/></brimup>";
    // A page that fails in a step, a good one and one that is no XML. The good one stands between
    // them, so it shows that the run goes on after a failure, and its upper-case extension is
    // accepted too.
    for (const auto &[path, bytes] : {std::pair{QStringLiteral("BBX/a.bbx"), bad},
                                      {QStringLiteral("BBX/b.BBX"), good},
                                      {QStringLiteral("BBX/c.bbx"), QByteArray("not xml <")}}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        strategy.AddResource(path, buffer);
    }
    QList<std::tuple<int, int, int>> progress;
    // Called directly on the strategy, a damaged page does not throw out of the function as it
    // does from UpgradePageBytes above.
    const QStringList reload =
        UpgradeDocumentPages(&strategy, [&](int phase, int total, int done) { progress.append({phase, total, done}); });
    EXPECT_TRUE(reload.isEmpty());
    // Failed pages keep their exact bytes, so nothing half converted is stored.
    EXPECT_EQ(strategy.Find(QStringLiteral("BBX/a.bbx")), bad);
    EXPECT_EQ(strategy.Find(QStringLiteral("BBX/c.bbx")), QByteArray("not xml <"));
    EXPECT_TRUE(strategy.Find(QStringLiteral("BBX/b.BBX")).contains("version=\"5.3\""));
    EXPECT_EQ(TakeDamagedPageEntries(), (QStringList{"BBX/a.bbx", "BBX/c.bbx"}));
    // One report comes before the first page and one after each page, failed ones included: with 3
    // pages, done runs 0, 1, 2, 3.
    EXPECT_EQ(progress, (QList<std::tuple<int, int, int>>{{0, 3, 0}, {0, 3, 1}, {0, 3, 2}, {0, 3, 3}}));
}

TEST_F(UpgradeTest, LegacyEntriesGetIconPartsAndAnimationNames)
{
    TMemoryStrategy strategy;
    QBuffer buffer;
    // Three forms of the animate value: a known name, which stays, an unknown name, which becomes
    // AmNone, and a number, which stays as it is. The icon loses its library name and gains an
    // empty skin.
    buffer.setData("<brimup><icon><libName>x</libName></icon><links animate=\"AmFade\"/><links animate=\"slide\"/>"
                   "<links animate=\"3\"/></brimup>");
    buffer.open(QIODevice::ReadOnly);
    strategy.AddResource(QStringLiteral("BBX/a.bbx"), buffer);
    UpgradeLegacyPageEntries(&strategy);
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlDocument(doc, strategy.Find(QStringLiteral("BBX/a.bbx"))));
    EXPECT_EQ(Canonical(doc.document_element()),
              QStringLiteral("<brimup><icon><libName/><skin/></icon><links animate=\"AmFade\"/>"
                             "<links animate=\"AmNone\"/><links animate=\"3\"/></brimup>"));
}

// An older project opened for writing: the index and the pages are converted,
// a damaged page is reported and kept as it was, the rest opens.
TEST_F(UpgradeTest, OpeningAnOlderProjectConvertsItAndKeepsADamagedPage)
{
    // Must come before Open, as the upgrade is reached through registered routines. TearDown
    // clears them again.
    InstallDocumentUpgrade();
    auto source = NewWebDocument();
    TBrimPage *good = source->AddPage(source->MainModule(), QStringLiteral("Good"));
    TBrimPage *damaged = source->AddPage(source->MainModule(), QStringLiteral("Damaged"));
    const QString goodPath = good->GetPath(), damagedPath = damaged->GetPath(), goodID = good->ID();
    QByteArray bytes = WriteFull(*source);
    QByteArray index = Entry(bytes, QStringLiteral("Main.blk"));
    // The project is written in the current format and then relabelled as old. The search text
    // must match the written index exactly, because replace changes nothing when it finds no
    // match.
    index.replace("<pageParam version=\"5.3\" minAllowVersion=\"5.3\"", "<pageParam version=\"3.9\" minAllowVersion=\"3.0\"");
    index.replace("<projectParam version=\"2.9\" minAllowVersion=\"2.9\"",
                  "<projectParam version=\"2.4\" minAllowVersion=\"2.1\"");
    bytes = WithEntry(bytes, QStringLiteral("Main.blk"), index);
    // Both controls share the ID "A" and the z-order 5, so the conversion has two conflicts to
    // solve.
    bytes = WithEntry(bytes, goodPath,
                      "<brimup version=\"3.9\"><controls>"
                      "<control controlID=\"A\" controlTypeID=\"Label\" zOrder=\"5\"/>"
                      "<control controlID=\"A\" controlTypeID=\"Label\" zOrder=\"5\"/></controls></brimup>");
    // Cut off inside a tag, so it cannot be parsed at any step.
    const QByteArray broken = "<brimup version=\"3.9\"><controls><control";
    bytes = WithEntry(bytes, damagedPath, broken);

    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadWrite);
    TBrimDocument doc;
    ASSERT_NO_THROW(doc.Open(stream, omReadWrite, QStringLiteral("Demo")));
    EXPECT_EQ(TakeDamagedPageEntries(), QStringList{damagedPath});
    // Opened for writing, yet the entry must equal the bytes put in: the user's data is not
    // replaced by an empty or partial page.
    EXPECT_EQ(Entry(stream.data(), damagedPath), broken);
    EXPECT_TRUE(Entry(stream.data(), QStringLiteral("Main.blk")).contains("<projectParam version=\"2.9\""));
    // The page also stays in the project tree; damage to its entry does not remove it from the
    // index.
    EXPECT_NE(doc.FindPageByID(damaged->ID()), nullptr);

    // The converted page: repeated IDs replaced, z-orders renumbered.
    pugi::xml_document page;
    ASSERT_TRUE(LoadXmlDocument(page, Entry(stream.data(), goodPath)));
    const Node root = page.document_element();
    EXPECT_EQ(ReadAttrStr(root, QStringLiteral("version")), QStringLiteral("5.3"));
    QStringList ids, zOrders;
    for (Node c : root.child("controls").children("control")) {
        ids << ReadAttrStr(c, QStringLiteral("controlID"));
        zOrders << ReadAttrStr(c, QStringLiteral("zOrder"));
    }
    ASSERT_EQ(ids.size(), 2);
    // The first control keeps "A" and the later one gets the new ID. The equal z-orders 5 and 5
    // become 0 and 1 in document order.
    EXPECT_EQ(ids.first(), QStringLiteral("A"));
    EXPECT_NE(ids.last(), QStringLiteral("A"));
    EXPECT_EQ(zOrders, (QStringList{"0", "1"}));
    TBrimAbstractPage *opened = doc.FindPageByID(goodID);
    ASSERT_NE(opened, nullptr);
    // The page's controls are read after an explicit load, which shows that the converted entry
    // can be used and not just parsed.
    opened->LoadPage();
    EXPECT_EQ(opened->AbstractPageDocument()->ControlsData().select_nodes("control").size(), 2u);
}

// Older indexes kept no default page colour: after the upgrade a page added to
// the project is opaque like the project's old pages, never transparent; a colour
// the index does hold is kept.
TEST_F(UpgradeTest, AnUpgradedIndexWithoutPageColourGivesNewPagesTheOldBackground)
{
    InstallDocumentUpgrade();
    // Each attribute text starts with a space because it replaces the space and attribute
    // together. The first case removes the attribute, the second stores 0, which counts as no
    // colour, and 4278255360 is 0xFF00FF00, an opaque green that must survive.
    const struct {
        const char *attribute;
        quint32 expected;
    } cases[] = {
        {"", 0xFFFAFAFA},
        {" backgroundColor=\"0\"", 0xFFFAFAFA},
        {" backgroundColor=\"4278255360\"", 0xFF00FF00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attribute);
        auto source = NewWebDocument();
        QByteArray bytes = WriteFull(*source);
        QByteArray index = Entry(bytes, QStringLiteral("Main.blk"));
        // Guards the replacement below: if the written default ever changed, replace would do
        // nothing and the cases would test the wrong input.
        ASSERT_TRUE(index.contains(" backgroundColor=\"4294967295\""));
        index.replace(" backgroundColor=\"4294967295\"", c.attribute);
        index.replace("<projectParam version=\"2.9\" minAllowVersion=\"2.9\"",
                      "<projectParam version=\"2.4\" minAllowVersion=\"2.1\"");
        bytes = WithEntry(bytes, QStringLiteral("Main.blk"), index);
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadWrite);
        TBrimDocument doc;
        ASSERT_NO_THROW(doc.Open(stream, omReadWrite, QStringLiteral("Demo")));
        EXPECT_EQ(doc.ProjectParam()->Params.FBackgroundColor, c.expected);
        // The stored parameter alone is not enough; the new page has to take its background from
        // it.
        TBrimPage *added = doc.AddPage(doc.MainModule(), QStringLiteral("New"));
        EXPECT_EQ(added->PageDocument()->BackgroundColor(), c.expected);
        // Written back, the index keeps the colour.
        EXPECT_EQ(OpenBytes(WriteFull(doc))->ProjectParam()->Params.FBackgroundColor, c.expected);
    }
}

namespace {

// Records the calls as short texts in one list, so a test can check their order as well as their
// values.
class TProgressNotify : public IDocumentUpdateNotify
{
public:
    QStringList Events;
    // The flag is formatted as a number, so a major upgrade reads "prepare:1" and a minor one
    // "prepare:0".
    void PrepareUpdate(bool IsMajorVersion) override { Events << QStringLiteral("prepare:%1").arg(IsMajorVersion); }
    void StartUpdate() override { Events << QStringLiteral("start"); }
    void EndUpdate() override { Events << QStringLiteral("end"); }
    void ProgressUpdate(TDocumentUpdateEventType AType, int APercent) override
    {
        // Types other than etDocumentUpgradeData are recorded as "read".
        Events << QStringLiteral("%1:%2").arg(AType == etDocumentUpgradeData ? "upgrade" : "read").arg(APercent);
    }
};

} // namespace

// A converted page that now shows a picture written beside the project:
// the picture becomes an image of the project.
TEST_F(UpgradeTest, PicturesWrittenByTheUpgradeAreTakenIntoTheProject)
{
    InstallDocumentUpgrade();
    // 2.4: the index ladder converts the pages; 2.6: the document's page upgrade does.
    for (const char *indexVersion : {"2.4", "2.6"}) {
        SCOPED_TRACE(indexVersion);
        auto source = NewWebDocument();
        TBrimPage *page = source->AddPage(source->MainModule(), QStringLiteral("Help"));
        const QString path = page->GetPath(), id = page->ID();
        QByteArray bytes = WriteFull(*source);
        QByteArray index = Entry(bytes, QStringLiteral("Main.blk"));
        // The index claims page version 2.0 while the page entry says 3.8. The index value is what
        // makes this a major upgrade; the entry's own version still lies before the step that
        // turns the help button into an image.
        index.replace("<pageParam version=\"5.3\" minAllowVersion=\"5.3\"",
                      "<pageParam version=\"2.0\" minAllowVersion=\"2.0\"");
        index.replace("<projectParam version=\"2.9\" minAllowVersion=\"2.9\"",
                      QByteArray(QByteArray("<projectParam version=\"") + indexVersion + "\" minAllowVersion=\"2.1\""));
        bytes = WithEntry(bytes, QStringLiteral("Main.blk"), index);
        bytes = WithEntry(bytes, path,
                          "<brimup version=\"3.8\"><controls><control controlID=\"H\" controlTypeID=\"HelpButton\">"
                          "<controlProperties/></control></controls></brimup>");
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadWrite);
        // Shared, so the test keeps its own handle and can read the events after Open has
        // returned.
        auto notify = std::make_shared<TProgressNotify>();
        TBrimDocument doc;
        // Registered before Open, since the whole upgrade happens inside that call.
        doc.RegisterUpdateNotify(notify);
        doc.Open(stream, omReadWrite, QStringLiteral("Demo"));

        // The one picture is known in two places, the project's image list and that of the page
        // showing it. Both are checked again after reopening.
        EXPECT_EQ(doc.ImageList()->Count(), 1);
        EXPECT_EQ(doc.FindPageByID(id)->ImageList()->Count(), 1);
        EXPECT_TRUE(TakeDamagedPageEntries().isEmpty());
        // The stored page names the image by its key, never by a path.
        const QByteArray stored = Entry(stream.data(), path);
        // A temp path in the stored page would point to a file that may not exist when the project
        // is opened later or elsewhere.
        EXPECT_FALSE(stored.contains(GetTempDir().toUtf8())) << stored.toStdString();
        // Opened again as it was left, the project still knows the picture.
        const auto reopened = OpenBytes(stream.data());
        EXPECT_EQ(reopened->ImageList()->Count(), 1);
        EXPECT_EQ(reopened->FindPageByID(id)->ImageList()->Count(), 1);
        // Page version 2.0 is a major upgrade; the pages report into the first band.
        EXPECT_EQ(notify->Events.mid(0, 2), (QStringList{"prepare:1", "start"}));
        EXPECT_TRUE(notify->Events.contains(QStringLiteral("upgrade:52")));
        // Reading ends at 100 and "end" comes last, so a progress display is closed after the
        // final report.
        EXPECT_EQ(notify->Events.mid(notify->Events.size() - 2), (QStringList{"read:100", "end"}));
    }
}

} // namespace
