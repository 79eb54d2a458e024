// The HTML package: the escape of inlined documents and its undoing by the
// viewer's own script under Node.js, the members taken from a project file,
// the template's markers, the browser icon, the atomic replacement of the
// ZIP with its error texts, the folder mode's confinement, the writer on a
// real project with the shipped template, the dialog's questions and
// brimtool export html.
#include "pbrimlake/export/ExportFixture.h"
#include "support/UserInput.h"

#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/FormExportHtml.h"
#include "pbrimlake/export/UExportHtml.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "preview/FrameHtmlOptions.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

using namespace exportfixture;

// The arguments after the script are the path of data.js, the mode, and up to three values a, b
// and c. Mode strings unescapes a JSON list from a into b. The other mode cuts the element with ID
// b out of the page a and writes its unescaped text to c. Exit code 3 means the element is absent,
// 4 that a comment opener was left inside.
const char *const HtmlTestNodeHarness = R"JS(
const fs = require('fs');
const [dataJs, mode, a, b, c] = process.argv.slice(2);
const data = require(dataJs);
if (mode === 'strings') {
  const input = JSON.parse(fs.readFileSync(a, 'utf8'));
  fs.writeFileSync(b, JSON.stringify(input.map(data.unescape)));
} else {
  // The element's text as a browser takes it: up to the first "</script".
  const html = fs.readFileSync(a, 'utf8');
  const start = "<script id='" + b + "' type='application/xml'>";
  const at = html.indexOf(start);
  if (at < 0) { console.error('no element ' + b); process.exit(3); }
  const rest = html.substring(at + start.length);
  const text = rest.substring(0, rest.search(/<\/script/i));
  if (text.indexOf('<!--') >= 0) { console.error('comment opener inside'); process.exit(4); }
  fs.writeFileSync(c, data.unescape(text), 'utf8');
}
)JS";

// The result is empty when node is not on the search path, and the tests then skip just the steps
// that run the script.
QString HtmlTestNode() { return QStandardPaths::findExecutable(QStringLiteral("node")); }

// A ZIP of the given members.
QByteArray HtmlTestZip(const QList<QPair<QString, QByteArray>> &AMembers)
{
    // The archive is built in memory: it starts from no bytes, and Close() returns the finished
    // ZIP.
    TBrimZipFile z;
    z.Open(QByteArray(), true);
    for (const auto &m : AMembers)
        z.Write(m.first, m.second);
    return z.Close();
}

// A ZIP written entry by entry, names kept as they are (also when they
// differ only in case).
QByteArray HtmlTestRawZip(const QList<QPair<const char *, QByteArray>> &AMembers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raw.zip"));
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto &m : AMembers) {
        // libzip does not copy the buffer, and the final 0 tells it not to free it. The bytes stay
        // owned by AMembers and must live until zip_close(), which does the writing.
        zip_source_t *src = zip_source_buffer(za, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        zip_file_add(za, m.first, src, ZIP_FL_ENC_UTF_8);
    }
    // The file is complete just after this call, so it is read afterwards, and before the
    // temporary folder goes away on return.
    zip_close(za);
    return brim::test::ReadFile(path);
}

// A small template that is accepted as it stands: both markers, both scripts and a logo with known
// bytes. Tests replace one part at a time to see what is refused.
QByteArray HtmlTestTemplate(const QByteArray &AIndex = "<html><body><!-- DATA --><p>tail</p></body></html>",
                            const QByteArray &AConfig = "// settings\n<!-- CONFIG -->\n")
{
    return HtmlTestZip({{QStringLiteral("index.html"), AIndex},
                        {QStringLiteral("js/config.js"), AConfig},
                        {QStringLiteral("js/data.js"), "// data"},
                        {QStringLiteral("assets/logo.png"), "LOGO"}});
}

// A page whose character data would end or change a script element.
const QByteArray HtmlTestTrickyPage = "\xEF\xBB\xBF<page><controls><control><text><![CDATA[</script><script>alert(1)"
                                      "</script> <!-- <SCRIPT> </Script >\r\n<#/ <# ]]></text></control></controls>"
                                      "</page>";

// The names are sorted, so comparisons do not depend on the order of the entries in the ZIP.
QStringList HtmlTestNames(const QByteArray &AZip)
{
    TBrimZipFile z;
    z.Open(AZip, false);
    QStringList names = z.FileNames();
    names.sort();
    return names;
}

class ExportHtmlTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        GetAppOption()->ExportData = TExportData();
        // TemplateFolder() hands out a setting shared by all exporters, and some tests redirect
        // it. Clearing it before and after each test keeps such a folder from reaching the next
        // one.
        TBrimExportHtmlResource::TemplateFolder().clear();
    }
    void TearDown() override
    {
        TBrimExportHtmlResource::TemplateFolder().clear();
        ExportTest::TearDown();
    }
    // "Shop.bl" made by brimtool (one page), opened.
    void OpenShop()
    {
        // The project comes from a file on disk, which the exporter requires, and its name Shop
        // gives the package the name Shop.zip. Unlike MakeProject(), this sets up no worker and no
        // cache.
        ShopFile = Dir.filePath(QStringLiteral("Shop.bl"));
        ASSERT_EQ(Tool({QStringLiteral("new"), ShopFile}), 0);
        Project = std::make_unique<TProjectManager>();
        Project->SetIsUseBackup(false);
        ASSERT_TRUE(Project->OpenProject(nullptr, nullptr, ShopFile, false));
        ASSERT_EQ(Project->Name(), QStringLiteral("Shop"));
    }
    // Runs the real program and returns its exit code. Output and error text arrive in one string,
    // so a test can check messages without knowing the stream. AOutput is replaced on each call,
    // not added to.
    int Tool(const QStringList &AArgs, QString *AOutput = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(BRIMTOOL_EXE), AArgs);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (AOutput)
            *AOutput = QString::fromUtf8(p.readAll());
        return p.exitCode();
    }
    // Runs the harness with the package's own js/data.js; false with the
    // reason when node fails.
    bool Node(const QByteArray &APackage, const QStringList &AArgs, QString &AFailure)
    {
        TBrimZipFile z;
        z.Open(APackage, false);
        // The script is taken out of the package under test, so the unescape that runs is the one
        // a reader of that package would get.
        const QString dataJs = Dir.filePath(QStringLiteral("data.js"));
        const QString harness = Dir.filePath(QStringLiteral("harness.js"));
        if (!brim::test::WriteFile(dataJs, z.Read(QStringLiteral("js/data.js"))) ||
            !brim::test::WriteFile(harness, HtmlTestNodeHarness)) {
            AFailure = QStringLiteral("cannot write the harness");
            return false;
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The harness expects the path of data.js first; AArgs then supplies the mode and its
        // values.
        p.start(HtmlTestNode(), QStringList{harness, dataJs} + AArgs);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            AFailure = QString::fromUtf8(p.readAll());
            return false;
        }
        return true;
    }
    QString ShippedTemplate() const { return GetDatDir() + QStringLiteral("/Html.zip"); }
    QString Out() const { return Dir.filePath(QStringLiteral("out")); }

    QString ShopFile;
};

TEST_F(ExportHtmlTest, EscapeLeavesNoScriptEndOrCommentAndIsUndoneByTheViewer)
{
    // The rule behind the table: a # goes in after the < of a script end tag or comment opener,
    // and a < already followed by # gets one more. Undoing takes one # away. Without the second
    // part, an input of <#/script would come back as </script, a different text.
    struct Case
    {
        const char *Input;
        const char *Escaped;
    };
    // The match on the tag is by prefix and ignores case, so </scripts is escaped while </scrip is
    // left alone. A carriage return becomes <#r because an HTML parser would turn it into a line
    // feed.
    const Case cases[] = {
        {"plain <a/> & text", "plain <a/> & text"},
        {"</script>", "<#/script>"},
        {"</SCRIPT ><</sCrIpT", "<#/SCRIPT ><<#/sCrIpT"},
        {"</scrip", "</scrip"},
        {"</style></scripts", "</style><#/scripts"},
        {"<!-- x -->", "<#!-- x -->"},
        {"<!-<!--->", "<!-<#!--->"},
        {"<![CDATA[x]]>", "<![CDATA[x]]>"},
        {"<#", "<##"},
        {"<##/script", "<###/script"},
        {"<#!--", "<##!--"},
        {"a\r\nb\rc", "a<#r\nb<#rc"},
        {"<", "<"},
        {"<<!--", "<<#!--"},
        {"</</script", "</<#/script"},
    };
    QJsonArray escaped;
    QStringList inputs;
    for (const Case &c : cases) {
        const QString in = QString::fromUtf8(c.Input);
        const QString out = EscapeHtmlInlineDocument(in);
        EXPECT_EQ(out, QString::fromUtf8(c.Escaped)) << c.Input;
        EXPECT_FALSE(out.contains(QStringLiteral("</script"), Qt::CaseInsensitive)) << c.Input;
        EXPECT_FALSE(out.contains(QStringLiteral("<!--"))) << c.Input;
        // Inputs and escaped texts are collected in the same order; the comparison at the end
        // relies on equal indexes.
        inputs << in;
        escaped.append(out);
    }
    // A NUL, which a browser would replace.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // This case stands outside the table because a C string ends at its first NUL.
    EXPECT_EQ(EscapeHtmlInlineDocument(withNul), QStringLiteral("a<#0b"));
    inputs << withNul;
    escaped.append(EscapeHtmlInlineDocument(withNul));

    // The element: the ID's quotes and markup cannot leave the attribute.
    EXPECT_EQ(HtmlInlineScriptElement(QStringLiteral("x' onload='y\"<&>"), QStringLiteral("</script>")),
              QStringLiteral("<script id='x&#39; onload=&#39;y&quot;&lt;&amp;&gt;' type='application/xml'>"
                             "<#/script></script>"));
    // Place marks in the ID or the text must come out as they went in. Filling a pattern with one
    // arg() call after another would replace them inside text already inserted.
    EXPECT_EQ(HtmlInlineScriptElement(QStringLiteral("%2"), QStringLiteral("%1 %2")),
              QStringLiteral("<script id='%2' type='application/xml'>%1 %2</script>"));

    if (HtmlTestNode().isEmpty()) {
        // The skip comes after the checks of the C++ side, so those have run in any case.
        GTEST_SKIP() << "node (Debian package nodejs) is not installed: the viewer's unescape is not run";
    }
    const QString in = Dir.filePath(QStringLiteral("escaped.json"));
    const QString back = Dir.filePath(QStringLiteral("back.json"));
    ASSERT_TRUE(brim::test::WriteFile(in, QJsonDocument(escaped).toJson()));
    QString failure;
    // The project is the smallest that will do; the package is needed just for the js/data.js of
    // the shipped template.
    const QByteArray package = BuildHtmlPackage(brim::test::ReadFile(ShippedTemplate()),
                                                HtmlTestZip({{QStringLiteral("Main.blk"), "<project/>"}}),
                                                QStringLiteral("{}"), QString());
    ASSERT_TRUE(Node(package, {QStringLiteral("strings"), in, back}, failure)) << failure.toStdString();
    const QJsonArray result = QJsonDocument::fromJson(brim::test::ReadFile(back)).array();
    // The sizes are compared first, so that the loop checks each input, the one with the NUL
    // included.
    ASSERT_EQ(result.size(), inputs.size());
    for (int i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(result.at(i).toString(), inputs.at(i)) << i;
    }
}

TEST_F(ExportHtmlTest, OnlyMembersOfTheExpectedShapeAreCopied)
{
    struct Case
    {
        const char *Name;
        bool Taken;
    };
    // The names taken are Main.blk and files directly inside certain folders, with exact case. The
    // refused ones each miss by one thing: another folder, an added suffix, the prefix BBX without
    // its slash, a parent step, a second level, a backslash, a leading slash, an empty file name
    // or a colon.
    const Case cases[] = {
        {"Main.blk", true},
        {"BBX/p1.bbx", true},
        {"Config/Preview.xml", true},
        {"9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/p1.png", true},
        {"0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/0123456789abcdef0123456789abcdef.png", true},
        {"Master/m1.bbx", false},
        {"Main.blk.bak", false},
        {"main.blk", false},
        {"bbx/p1.bbx", false},
        {"BBXevil.bbx", false},
        {"BBX/../evil.bbx", false},
        {"BBX/..", false},
        {"BBX/sub/p.bbx", false},
        {"BBX/a\\b.bbx", false},
        {"/BBX/p.bbx", false},
        {"BBX/", false},
        {"Config/x:y", false},
        {"Other/readme.txt", false},
    };
    QList<QPair<QString, QByteArray>> members;
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        // The rule is checked here on the bare name, and again below through the contents of a
        // whole package.
        EXPECT_EQ(IsHtmlPackageProjectMember(name), c.Taken) << c.Name;
        // The container folds case: the variants go into a file of their own.
        if (name != QLatin1String("main.blk") && name != QLatin1String("bbx/p1.bbx"))
            members.append({name, QByteArray("<x/>")});
    }
    const QByteArray package =
        BuildHtmlPackage(HtmlTestTemplate(), HtmlTestZip(members), QStringLiteral("{}"), QString());
    // Main.blk and the .bbx pages are renamed to .xml under app/, while settings and pictures keep
    // their names there. The template's members stay where they were.
    QStringList expected{QStringLiteral("index.html"), QStringLiteral("js/config.js"), QStringLiteral("js/data.js"),
                         QStringLiteral("assets/logo.png"), QStringLiteral("app/Main.xml"),
                         QStringLiteral("app/BBX/p1.xml"), QStringLiteral("app/Config/Preview.xml"),
                         QStringLiteral("app/9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/p1.png"),
                         QStringLiteral("app/0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/"
                                        "0123456789abcdef0123456789abcdef.png")};
    expected.sort();
    EXPECT_EQ(HtmlTestNames(package), expected);
    TBrimZipFile z;
    z.Open(package, false);
    // The data marker is replaced by one element for the main document and one for each page, the
    // page's ID being its file name without the extension. The settings file is copied but not
    // inlined, and the text after the marker stays.
    EXPECT_EQ(QString::fromUtf8(z.Read(QStringLiteral("index.html"))),
              QStringLiteral("<html><body><script id='main' type='application/xml'><x/></script>"
                             "<script id='p1' type='application/xml'><x/></script><p>tail</p></body></html>"));

    // Two members whose names differ only in case: which one a look-up finds
    // is not certain, so the project is refused.
    const QByteArray twins = HtmlTestRawZip({{"Main.blk", "<project/>"}, {"main.blk", "<other/>"}});
    // The raw ZIP helper is needed for this pair, since TBrimZipFile folds case.
    EXPECT_THROW(BuildHtmlPackage(HtmlTestTemplate(), twins, QStringLiteral("{}"), QString()), ETalvikError);
}

TEST_F(ExportHtmlTest, TemplateWithoutAMarkerOrMemberIsRefusedAsBroken)
{
    const QByteArray project = HtmlTestZip({{QStringLiteral("Main.blk"), "<project/>"}});
    struct Case
    {
        const char *Name;
        QByteArray Template;
    };
    // Each template lacks or spoils a single thing and is otherwise complete, so a refusal can be
    // put down to that one cause.
    const Case cases[] = {
        {"no data marker", HtmlTestTemplate("<html><!-- DAT --></html>")},
        {"no config marker", HtmlTestTemplate("<html><!-- DATA --></html>", "window.config={}")},
        {"no index", HtmlTestZip({{QStringLiteral("js/config.js"), "<!-- CONFIG -->"}})},
        {"no config", HtmlTestZip({{QStringLiteral("index.html"), "<!-- DATA -->"}})},
        {"member leaving its folder",
         HtmlTestZip({{QStringLiteral("index.html"), "<!-- DATA -->"},
                      {QStringLiteral("js/config.js"), "<!-- CONFIG -->"},
                      {QStringLiteral("../x.js"), "x"}})},
        {"no ZIP", QByteArray("not a zip")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            BuildHtmlPackage(c.Template, project, QStringLiteral("{}"), QString());
            ADD_FAILURE() << "accepted";
        } catch (const ETalvikError &e) {
            // The kind of exception matters as much as the refusal: an ETalvikError would be shown
            // to the user as its own text, whereas a broken template has to arrive as another
            // EBrimError with the fixed opening words.
            ADD_FAILURE() << "shown as a user text: " << e.Message().toStdString();
        } catch (const EBrimError &e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("The HTML template is broken"))) << e.what();
        }
    }
    // Through the writer nothing reaches the target folder.
    OpenShop();
    TBrimExportHtmlResource::TemplateFolder() = Dir.filePath(QStringLiteral("dat"));
    // GetTemplatePath() follows the folder set in the line above, so the broken template is the
    // one the writer picks up.
    ASSERT_TRUE(brim::test::WriteFile(TBrimExportHtmlResource::GetTemplatePath(), cases[0].Template));
    TExportHtmlParams params;
    params.HtmlOptions.TargetFloder = Out();
    TBrimExportHtmlResource resource;
    EXPECT_THROW(resource.Resource()->ExportSource(Project.get(), params), EInOutError);
    // Not even the folder may exist, which means the package has to be built completely before
    // anything is created at the target.
    EXPECT_FALSE(QFileInfo::exists(Out()));
}

TEST_F(ExportHtmlTest, BrowserIconReplacesTheLogoOnlyWhenItIsAPicture)
{
    const QByteArray project = HtmlTestZip({{QStringLiteral("Main.blk"), "<project/>"}});
    const QString jpeg = Dir.filePath(QStringLiteral("icon.jpg"));
    // The uneven 20 x 10 size identifies the picture later, and saving it as JPEG shows that the
    // icon is converted and not just copied.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(jpeg, "JPEG"));
    const QString text = Dir.filePath(QStringLiteral("icon.png"));
    ASSERT_TRUE(brim::test::WriteFile(text, "not a picture"));
    struct Case
    {
        QString Icon;
        bool Replaced;
    };
    // The refused cases are a text file with a picture's extension, a missing file, a folder and
    // no path. None of them is an error: the export goes on with the template's logo.
    const Case cases[] = {{jpeg, true}, {text, false}, {Dir.filePath(QStringLiteral("none.png")), false},
                          {Dir.path(), false}, {QString(), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Icon.toStdString());
        TBrimZipFile z;
        z.Open(BuildHtmlPackage(HtmlTestTemplate(), project, QStringLiteral("{}"), c.Icon), false);
        const QByteArray logo = z.Read(QStringLiteral("assets/logo.png"));
        if (!c.Replaced) {
            EXPECT_EQ(logo, QByteArray("LOGO"));
            continue;
        }
        // These are the first bytes of the PNG signature. The hex escape ends before the P, which
        // is not a hex digit.
        EXPECT_TRUE(logo.startsWith("\x89PNG")) << "stored as PNG";
        EXPECT_EQ(QImage::fromData(logo).size(), QSize(20, 10));
    }
}

TEST_F(ExportHtmlTest, PackageIsReplacedWholeAndErrorsFollowTheSystemError)
{
    struct Case
    {
        int Errno;
        const char *Text;
    };
    // Permission errors and files in use have texts of their own, two codes each; the other codes
    // tried here give the general one.
    const Case cases[] = {
        {EACCES, "File cannot be overwritten because you don't have enough permission."},
        {EPERM, "File cannot be overwritten because you don't have enough permission."},
        {EBUSY, "Failed to overwrite file. Please check if this file is opened in another program."},
        {ETXTBSY, "Failed to overwrite file. Please check if this file is opened in another program."},
        {ENOSPC, "Export failed."},
        {EISDIR, "Export failed."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HtmlPackageSaveErrorText(c.Errno), QString::fromUtf8(c.Text)) << c.Errno;
    }

    const QString folder = Out();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString zip = folder + QStringLiteral("/P.zip");
    // Hidden files are included, so a part file whose name starts with a dot is found as well.
    auto leftovers = [&folder] {
        return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    };
    // Replaced, keeping the file's permissions.
    ASSERT_TRUE(brim::test::WriteFile(zip, "old"));
    // A mode of 0640 differs from the 0644 a new file usually gets, so the check below can tell a
    // kept mode from a fresh one.
    ASSERT_EQ(::chmod(QFile::encodeName(zip).constData(), 0640), 0);
    SaveHtmlPackageFile(zip, "new");
    EXPECT_EQ(brim::test::ReadFile(zip), QByteArray("new"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(zip).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(leftovers().isEmpty());

    // A folder of that name stays, and no part file is left.
    const QString dirZip = folder + QStringLiteral("/D.zip");
    // The inner folder makes it visible if the target were emptied or removed on the way.
    ASSERT_TRUE(QDir().mkpath(dirZip + QStringLiteral("/inner")));
    try {
        SaveHtmlPackageFile(dirZip, "new");
        ADD_FAILURE() << "a folder was replaced";
    } catch (const EIngoreInfoError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Export failed."));
    }
    EXPECT_TRUE(QFileInfo(dirZip + QStringLiteral("/inner")).isDir());
    EXPECT_TRUE(leftovers().isEmpty());

    // A folder that does not exist.
    try {
        // The missing parent folder is not created for the caller; this gives the general error
        // text.
        SaveHtmlPackageFile(folder + QStringLiteral("/none/P.zip"), "new");
        ADD_FAILURE() << "written";
    } catch (const EIngoreInfoError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Export failed."));
    }

    // Root may write despite the file modes, so the remaining checks would fail for it without
    // cause.
    if (::geteuid() == 0)
        return; // permissions do not bind the superuser
    // A read-only package and a read-only folder: the permission text, the old bytes.
    ASSERT_EQ(::chmod(QFile::encodeName(zip).constData(), 0444), 0);
    try {
        // On Linux, renaming a new file over an old one needs write permission for the folder
        // alone. A read-only package is therefore refused just because the function looks at the
        // file's own mode.
        SaveHtmlPackageFile(zip, "newer");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const EIngoreInfoError &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(cases[0].Text));
    }
    EXPECT_EQ(brim::test::ReadFile(zip), QByteArray("new"));
    // The folder gets its write permission back at the end of the test; without it the temporary
    // folder could not be emptied.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    try {
        SaveHtmlPackageFile(folder + QStringLiteral("/Q.zip"), "new");
        ADD_FAILURE() << "written into a read-only folder";
    } catch (const EIngoreInfoError &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(cases[0].Text));
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST_F(ExportHtmlTest, FolderModeWritesOnlyInsideItsTarget)
{
    const QByteArray package = BuildHtmlPackage(
        HtmlTestTemplate(), HtmlTestZip({{QStringLiteral("Main.blk"), "<project/>"}}), QStringLiteral("{}"), QString());
    const QString target = Out() + QStringLiteral("/Shop");
    ExtractHtmlPackage(package, target);
    QStringList files;
    // The files on disk, as paths relative to the target, must match the names in the ZIP exactly,
    // so neither a missing nor an extra file gets through.
    QDirIterator it(target, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(target).relativeFilePath(it.next());
    files.sort();
    EXPECT_EQ(files, HtmlTestNames(package));

    // A link in the target that leads elsewhere is not followed.
    const QString elsewhere = Dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString other = Out() + QStringLiteral("/Other");
    ASSERT_TRUE(QDir().mkpath(other));
    // The link has the name of a folder in the package, so js/config.js and js/data.js would be
    // written through it into the other folder.
    ASSERT_TRUE(QFile::link(elsewhere, other + QStringLiteral("/js")));
    EXPECT_THROW(ExtractHtmlPackage(package, other), EInOutError);
    // The exception alone is not enough: a file could have been written through the link before it
    // was thrown.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(ExportHtmlTest, ShippedTemplateAndARealProjectGiveTheViewerItsData)
{
    ASSERT_TRUE(QFileInfo::exists(ShippedTemplate())) << ShippedTemplate().toStdString();
    const QStringList templateNames = HtmlTestNames(brim::test::ReadFile(ShippedTemplate()));
    for (const char *name : {"index.html", "js/config.js", "js/data.js", "assets/logo.png"}) {
        EXPECT_TRUE(templateNames.contains(QLatin1String(name))) << name;
    }

    OpenShop();
    const QString pageId = Project->Document()->GetFirstPage()->ID();
    TExportHtmlParams params;
    params.HtmlOptions.TargetFloder = Out();
    params.HtmlOptions.RunCfg.ShellOS = QStringLiteral("iPhone");
    // The value carries opacity in its top byte. The settings file takes just the colour, so
    // 0xFF102030 is expected as #102030 below.
    params.HtmlOptions.RunCfg.BackgroundColor = 0xFF102030;
    params.HtmlOptions.RunCfg.ShowControlPanel = true;
    TBrimExportHtmlResource resource;
    // No choice between ZIP and folder is made here, so the default applies: a ZIP named after the
    // project, in a target folder that the writer creates.
    const QString written = resource.Resource()->ExportSource(Project.get(), params);
    ASSERT_EQ(written, Out() + QStringLiteral("/Shop.zip"));
    const QByteArray package = brim::test::ReadFile(written);

    // The template's members, the index and the page under app/, and the
    // settings; nothing else of the project. The player's manifest and
    // component pictures come beside them.
    QStringList expected = templateNames;
    expected << QStringLiteral("app/manifest.js");
    // The component pictures are read from the package itself, so this list allows them without
    // requiring any. Other unexpected names still make the comparison fail.
    for (const QString &name : HtmlTestNames(package))
        if (name.startsWith(QLatin1String("app/img/")) && name.endsWith(QLatin1String(".png")))
            expected << name;
    TBrimZipFile project;
    project.Open(brim::test::ReadFile(ShopFile), false);
    // The settings members are taken from the project file, because which of them exist depends on
    // what brimtool wrote.
    for (const QString &m : project.FileNames())
        if (m.startsWith(QLatin1String("Config/")))
            expected << QStringLiteral("app/") + m;
    expected << QStringLiteral("app/Main.xml") << QStringLiteral("app/BBX/") + pageId + QStringLiteral(".xml");
    expected.sort();
    EXPECT_EQ(HtmlTestNames(package), expected);

    TBrimZipFile z;
    z.Open(package, false);
    // The copy under app/ has to be the plain bytes; just the text inlined in index.html is
    // escaped.
    EXPECT_EQ(z.Read(QStringLiteral("app/Main.xml")), project.Read(QStringLiteral("Main.blk")));
    const QString html = QString::fromUtf8(z.Read(QStringLiteral("index.html")));
    EXPECT_FALSE(html.contains(QStringLiteral("<!-- DATA -->")));
    // The project has one page, so two elements are expected: the main document and that page.
    EXPECT_EQ(html.count(QStringLiteral(" type='application/xml'>")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<script id='main' type='application/xml'>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<script id='%1' type='application/xml'>").arg(pageId)));
    const QString config = QString::fromUtf8(z.Read(QStringLiteral("js/config.js")));
    EXPECT_FALSE(config.contains(QStringLiteral("<!-- CONFIG -->")));
    // The whole settings object has to stand on one line, since the pattern does not cross a line
    // feed.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("window\\.config=(\\{[^\\n]*\\})")).match(config);
    ASSERT_TRUE(m.hasMatch()) << config.toStdString();
    const QStringList keys{"logo", "background", "shell", "showControlPanel", "iOSGuide", "alwaysShowLinks",
                           "hoverShowLinks", "hoverShowRemarks", "showComments", "showQRCode", "hintLinks",
                           "scrollRemarks", "isShowAllPageNode", "isShowPreviewTools", "showRemarkFlag"};
    // The names are collected in the order they are written, so a moved, missing or added key
    // fails as well as a misspelt one.
    QStringList order;
    for (const QRegularExpressionMatch &k :
         QRegularExpression(QStringLiteral("\"(\\w+)\":")).globalMatch(m.captured(1)))
        order << k.captured(1);
    EXPECT_EQ(order, keys);
    EXPECT_TRUE(m.captured(1).contains(QStringLiteral("\"background\":\"#102030\",\"shell\":\"iPhone\","
                                                      "\"showControlPanel\":true")));
}

TEST_F(ExportHtmlTest, TrickyPageComesBackByteIdenticalThroughTheViewer)
{
    const QByteArray package = BuildHtmlPackage(
        brim::test::ReadFile(ShippedTemplate()),
        HtmlTestZip({{QStringLiteral("Main.blk"), "<project/>"}, {QStringLiteral("BBX/p1.bbx"), HtmlTestTrickyPage}}),
        QStringLiteral("{}"), QString());
    TBrimZipFile z;
    z.Open(package, false);
    // The byte order mark and the CR LF are part of this comparison; the file under app/ must keep
    // both.
    EXPECT_EQ(z.Read(QStringLiteral("app/BBX/p1.xml")), HtmlTestTrickyPage);
    const QString html = QString::fromUtf8(z.Read(QStringLiteral("index.html")));
    // Every element ends where it was written: the template's end tags and
    // one for each of the two inlined documents, no comment opener.
    TBrimZipFile shipped;
    shipped.Open(brim::test::ReadFile(ShippedTemplate()), false);
    const QRegularExpression end(QStringLiteral("</script"), QRegularExpression::CaseInsensitiveOption);
    // The page holds three script end tags of its own. If they went in unescaped, the count would
    // rise by five instead of two.
    EXPECT_EQ(html.count(end), QString::fromUtf8(shipped.Read(QStringLiteral("index.html"))).count(end) + 2);
    // The count is zero for the whole page, so neither a marker of the template nor the page's own
    // comment opener may be left.
    EXPECT_EQ(html.count(QStringLiteral("<!--")), 0);
    if (HtmlTestNode().isEmpty()) {
        GTEST_SKIP() << "node (Debian package nodejs) is not installed: the viewer's unescape is not run";
    }
    const QString index = Dir.filePath(QStringLiteral("index.html"));
    const QString back = Dir.filePath(QStringLiteral("p1.xml"));
    ASSERT_TRUE(brim::test::WriteFile(index, html.toUtf8()));
    QString failure;
    ASSERT_TRUE(Node(package, {QStringLiteral("page"), index, QStringLiteral("p1"), back}, failure))
        << failure.toStdString();
    // The text has passed through escape, browser-style cutting and the viewer's unescape.
    // Comparing bytes also shows that the mark at the start and the CR LF survived.
    EXPECT_EQ(brim::test::ReadFile(back), HtmlTestTrickyPage);
}

TEST_F(ExportHtmlTest, UnsavedProjectAndMissingTemplateAreRefusedBeforeWriting)
{
    // The project exists in memory alone. The writer refuses it with a plain message before it
    // looks for a template.
    MakeProject(MtWeb, QSize(100, 80), QStringLiteral("T"));
    TExportHtmlParams params;
    params.HtmlOptions.TargetFloder = Out();
    TBrimExportHtmlResource resource;
    try {
        resource.Resource()->ExportSource(Project.get(), params);
        ADD_FAILURE() << "a never-saved project was exported";
    } catch (const EIngoreInfoError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Please save the project before exporting."));
    }
    OpenShop();
    // The folder does not exist, so the second refusal is about the template and no longer about
    // the project, which OpenShop() read from a file.
    TBrimExportHtmlResource::TemplateFolder() = Dir.filePath(QStringLiteral("no-dat"));
    try {
        resource.Resource()->ExportSource(Project.get(), params);
        // Unlike the unsaved project, a missing template must not be an EIngoreInfoError, the kind
        // shown without a report. The ETalvikError brings its own text for the user.
        ADD_FAILURE() << "exported without a template";
    } catch (const EIngoreInfoError &) {
        ADD_FAILURE() << "shown without a report";
    } catch (const ETalvikError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Template file cannot be found. Please reinstall Brimlake and try again."));
    }
    // One check covers both refusals, as both exports had the same target.
    EXPECT_FALSE(QFileInfo::exists(Out()));
}

TEST_F(ExportHtmlTest, DialogAsksOnceBeforeReplacingAndKeepsTheChoices)
{
    OpenShop();
    const QString folder = Out();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(brim::test::WriteFile(folder + QStringLiteral("/Shop.zip"), "old"));
    // The stored path has leading blanks and names no existing folder. Each form has to start from
    // the Documents folder instead of failing.
    GetAppOption()->ExportData.HtmlTargetDir = QStringLiteral("  ") + Dir.filePath(QStringLiteral("gone"));
    GetAppOption()->ExportData.IsHtmlAfterOpenFolder = false;

    struct Case
    {
        const char *Name;
        bool ViaBrowse;
        bool Answer;
        bool Accepted;
        bool InFolder; // else the folder before browsing
    };
    // In the last case the no is given while browsing, so the field keeps the folder it had. That
    // one holds no Shop.zip, so OK accepts without a second question and the total is still one.
    const Case cases[] = {
        {"typed, yes", false, true, true, true},
        {"typed, no keeps the dialog open", false, false, false, true},
        {"browsed, yes: OK asks no more", true, true, true, true},
        {"browsed, no keeps the folder before", true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TFrm_ExportHtml form(nullptr, Project.get());
        EXPECT_EQ(form.Edt_Path->text(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            << "a missing stored folder gives the Documents folder";
        EXPECT_FALSE(form.Chk_OpenFolder->isChecked());
        EXPECT_TRUE(form.Rb_Whole->isChecked());
        EXPECT_TRUE(form.Lay_Pack->isHidden());
        EXPECT_EQ(form.Grp_Settings->findChild<TFrm_HtmlOptions *>(), form.Frm_Options);
        QStringList asked;
        // The hook replaces the question box and counts the questions. It holds references to
        // asked and to the case, both of which live as long as the form.
        form.AskOverwrite = [&](const QString &AText) {
            asked << AText;
            return c.Answer;
        };
        form.ChooseFolder = [&folder](const QString &) { return folder; };
        form.show();
        form.Edt_Path->clear();
        EXPECT_FALSE(form.ButtonOK()->isEnabled());
        if (c.ViaBrowse) {
            // A different folder is put in first, so that a refused browse has something
            // recognisable to return to.
            form.Edt_Path->setText(Dir.path());
            brim::test::UserClick(form.Btn_Browse, Qt::LeftButton);
        } else {
            QTest::keyClicks(form.Edt_Path, folder);
        }
        const QString expected = c.InFolder ? folder : Dir.path();
        EXPECT_EQ(form.Edt_Path->text(), expected);
        brim::test::UserClick(form.ButtonOK(), Qt::LeftButton);
        // This counts the questions from browsing and from OK together. It is an ASSERT because
        // the text of the question is read next.
        ASSERT_EQ(asked.size(), 1) << "asked once";
        EXPECT_EQ(asked.value(0).trimmed(), QStringLiteral("A file named \"Shop.zip\" already exists."));
        EXPECT_EQ(form.result() == mrOk, c.Accepted);
        // A no after typing leaves the dialog open with its contents, so the user can choose
        // another folder.
        EXPECT_EQ(form.isVisible(), !c.Accepted);
        if (c.Accepted) {
            EXPECT_EQ(GetAppOption()->ExportData.HtmlTargetDir, expected);
            const TExportHtmlOptions o = form.GetExportHtmlOptions();
            EXPECT_EQ(o.TargetFloder, expected);
            EXPECT_TRUE(o.IsCompressZip);
            EXPECT_FALSE(o.IsOnlyExportSelected);
            EXPECT_FALSE(o.IsOpenFloder);
            // Accepting stored the new folder. The missing one is put back so that the next case
            // starts from the same state; a refused dialog stored nothing.
            GetAppOption()->ExportData.HtmlTargetDir = Dir.filePath(QStringLiteral("gone"));
        }
    }
}

TEST_F(ExportHtmlTest, BrimToolWritesThePackageOrTheFolder)
{
    OpenShop();
    QString log;
    ASSERT_EQ(Tool({QStringLiteral("export"), QStringLiteral("html"), ShopFile, QStringLiteral("--out"), Out()}, &log), 0)
        << log.toStdString();
    const QByteArray package = brim::test::ReadFile(Out() + QStringLiteral("/Shop.zip"));
    EXPECT_TRUE(HtmlTestNames(package).contains(QStringLiteral("app/Main.xml")));
    // The second run uses the same output folder: Shop.zip from the first run is no obstacle to
    // the folder Shop beside it.
    ASSERT_EQ(Tool({QStringLiteral("export"), QStringLiteral("html"), ShopFile, QStringLiteral("--out"), Out(),
                    QStringLiteral("--folder")},
                   &log),
              0)
        << log.toStdString();
    EXPECT_TRUE(QFileInfo(Out() + QStringLiteral("/Shop/index.html")).isFile());
    EXPECT_TRUE(QFileInfo(Out() + QStringLiteral("/Shop/app/Main.xml")).isFile());

    // The three failures are a missing --out, an option the command does not know, and a project
    // file that does not exist.
    const QStringList cases[] = {
        {QStringLiteral("export"), QStringLiteral("html"), ShopFile},
        {QStringLiteral("export"), QStringLiteral("html"), ShopFile, QStringLiteral("--out"), Out(),
         QStringLiteral("--zip")},
        {QStringLiteral("export"), QStringLiteral("html"), Dir.filePath(QStringLiteral("none.bl")),
         QStringLiteral("--out"), Out()},
    };
    for (const QStringList &args : cases) {
        EXPECT_NE(Tool(args, &log), 0) << args.join(u' ').toStdString();
        // After trimming, no line break may be left: the error is a single line that starts with
        // the program's name, with no usage text or trace behind it.
        EXPECT_EQ(log.trimmed().count(u'\n'), 0) << log.toStdString();
        EXPECT_TRUE(log.startsWith(QStringLiteral("brimtool: "))) << log.toStdString();
    }
}

} // namespace
