// The stand-alone preview package: the trailer of a packed program, the
// checks that keep a damaged or forged package from being trusted, the
// confinement of the icon library, the three packers against small
// templates, and the export dialog's questions.
#include "pbrimlake/export/ExportFixture.h"

#include "dialogs/UDialogForm.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/FormExportApp.h"
#include "pbrimlake/export/UExportApp.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <zip.h>

namespace {

using namespace exportfixture;

// Packs projects into stand-alone programs and unpacks them again, checking the bytes in both
// directions. A package is the runtime, the icon ZIP, the project's name, its extension and its
// content, followed by a trailer with the five lengths and a key, so it is read from the end.
// Trailers and ZIPs are also built by hand here, which lets a test state lengths and entry names
// that do not fit. The packers find their runtime and templates through static paths that the
// fixture sets and clears around each test. The dialog tests depend on the application options,
// which the fixture resets.
QByteArray ExportAppTestTrailer(qint64 E, qint64 I, qint64 N, qint64 X, qint64 P, qint64 Key = 1234567890)
{
    TAppPackageTrailer t;
    t.ExeSize = E;
    t.IconLibSize = I;
    t.NameSize = N;
    t.ExtensionSize = X;
    t.ProjectSize = P;
    t.Key = Key;
    return t.ToBytes();
}

// A ZIP with the named entries; a name starting with "@" is a symbolic link.
QByteArray ExportAppTestZip(const QStringList &ANames, qint64 ASize = 4)
{
    // The folder is removed when the function returns, so the archive is handed back as bytes and
    // not as a path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.zip"));
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The source buffers point into this array without copying it, and libzip reads them only in
    // zip_close. The array must therefore stay alive and unchanged until then.
    static QByteArray payload;
    payload = QByteArray(ASize, 'x');
    for (QString name : ANames) {
        const bool link = name.startsWith(u'@');
        if (link)
            name.remove(0, 1);
        // The final 0 tells libzip not to free the buffer, which belongs to the array and is
        // shared by all entries.
        zip_source_t *src = zip_source_buffer(za, payload.constData(), zip_uint64_t(payload.size()), 0);
        const zip_int64_t i = zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        // For Unix entries the upper 16 bits of the attributes hold the file mode, hence the
        // shift. The payload then acts as the link's target.
        if (link)
            zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive is written to disk only here, so reading it back has to come afterwards.
    zip_close(za);
    return brim::test::ReadFile(path);
}

class ExportAppTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        Runtime = Dir.filePath(QStringLiteral("runtime"));
        // The runtime is exactly 8 bytes long, the program length that the package tests expect to
        // find in the trailer.
        ASSERT_TRUE(brim::test::WriteFile(Runtime, QByteArray("RUNTIME!")));
        TBrimExportAppResource::ExecutablePath() = Runtime;
        TBrimExportAppResource::TemplateFolder() = Dir.filePath(QStringLiteral("dat"));
        // The folder is created empty, so a test starts without Windows and Mac templates and adds
        // them when it needs them.
        QDir().mkpath(TBrimExportAppResource::TemplateFolder());
        PreviewRoot = Dir.filePath(QStringLiteral("preview"));
        // Answers given in the dialog are kept in the application options. Without this reset, a
        // "do not ask again" from one test would change the next.
        GetAppOption()->ExportData = TExportData();
    }
    // The static paths outlive the fixture object, so they are cleared to keep later tests from
    // using files of a finished one.
    void TearDown() override
    {
        TBrimExportAppResource::ExecutablePath().clear();
        TBrimExportAppResource::TemplateFolder().clear();
        ExportTest::TearDown();
    }
    // "Shop.bl" made by brimtool and opened.
    void OpenShop()
    {
        ShopFile = Dir.filePath(QStringLiteral("Shop.bl"));
        QProcess p;
        p.start(QStringLiteral(BRIMTOOL_EXE), {QStringLiteral("new"), ShopFile});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0);
        Project = std::make_unique<TProjectManager>();
        Project->SetIsUseBackup(false);
        ASSERT_TRUE(Project->OpenProject(nullptr, nullptr, ShopFile, false));
        // The name comes from the file name. It fixes the expected package names, such as
        // "Shop-Linux.zip", and the name length of 4.
        ASSERT_EQ(Project->Name(), QStringLiteral("Shop"));
    }
    // The folder is only named here and not created, so a test can check whether the packer made
    // it.
    QString Out() const { return Dir.filePath(QStringLiteral("out")); }

    QString Runtime, PreviewRoot, ShopFile;
};

TEST_F(ExportAppTest, LinuxPackageEndsWithNameExtensionProjectAndTrailer)
{
    OpenShop();
    TBrimExportAppResource resource;
    EXPECT_EQ(resource.Default(), resource.Linux());
    const QString zipPath = resource.Linux()->PackSource(Project.get(), {Out(), false});
    ASSERT_EQ(zipPath, QDir(Out()).filePath(QStringLiteral("Shop-Linux.zip")));

    // One entry, executable by everyone.
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(za, nullptr);
    ASSERT_EQ(zip_get_num_entries(za, 0), 1);
    EXPECT_STREQ(zip_get_name(za, 0, 0), "Shop");
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(za, 0, 0, &opsys, &attributes);
    EXPECT_EQ(opsys, ZIP_OPSYS_UNIX);
    // The Unix mode sits in the upper 16 bits. The mask 0777 drops the file type, leaving 0755:
    // everyone may run the program, only the owner may change it.
    EXPECT_EQ((attributes >> 16) & 0777, 0755u);
    // The archive was opened just for reading, so it is closed without writing anything back.
    zip_discard(za);

    TBrimZipFile zipFile;
    zipFile.Open(brim::test::ReadFile(zipPath), false);
    const QByteArray program = zipFile.Read(QStringLiteral("Shop"));
    const QByteArray project = brim::test::ReadFile(ShopFile);
    // The trailer is the last 48 bytes, six values of 8 bytes each: five lengths and the key.
    const TAppPackageTrailer t = TAppPackageTrailer::FromBytes(program.right(48));
    EXPECT_EQ(t.ExeSize, 8);
    EXPECT_EQ(t.NameSize, 4);
    EXPECT_EQ(t.ExtensionSize, 2);
    EXPECT_EQ(t.ProjectSize, project.size());
    EXPECT_EQ(t.Key, 1234567890);
    // The key comes last with its low byte first: 1234567890 is 0x499602D2, stored as D2 02 96 49
    // and four zero bytes. Detection looks at the end of the file, so nothing may follow it.
    EXPECT_EQ(program.right(8), QByteArray::fromHex("D202964900000000"));
    EXPECT_TRUE(program.startsWith("RUNTIME!"));
    // Without the 48 trailer bytes, the program ends with 4 bytes of name, 2 of extension and then
    // the project, which gives the 6 added to the project's size.
    EXPECT_EQ(program.chopped(48).right(project.size() + 6), QByteArray("Shopbl") + project);
    // The parts must add up to the whole file with no gap, because the reader refuses a package
    // whose lengths do not match its size.
    EXPECT_EQ(program.size(), 8 + t.IconLibSize + 4 + 2 + project.size() + 48);
    // No temporary file stays behind.
    EXPECT_TRUE(QDir(GetTempDir()).entryList({QStringLiteral("demo*"), QStringLiteral("selection*")}, QDir::Files).isEmpty());

    // Restoring twice gives two folders, each with the project and the icons.
    const QString packed = Dir.filePath(QStringLiteral("Shop"));
    ASSERT_TRUE(brim::test::WriteFile(packed, program));
    const TAppRestoreParams a = RestoreAppPackage(packed, PreviewRoot);
    const TAppRestoreParams b = RestoreAppPackage(packed, PreviewRoot);
    ASSERT_FALSE(a.IsEmpty());
    // Each restore gets a folder of its own, so two running previews of one package do not share
    // files.
    EXPECT_NE(a.PreviewDir, b.PreviewDir);
    EXPECT_EQ(QFileInfo(a.PreviewDir).fileName().size(), 10);
    EXPECT_EQ(a.ProjectPath, a.PreviewDir + QStringLiteral("/Shop.bl"));
    EXPECT_EQ(a.IconLibPath, a.PreviewDir);
    EXPECT_EQ(brim::test::ReadFile(a.ProjectPath), project);
    // This compares only whether icon files exist on both sides, so it also holds where the
    // installation has no icons.
    EXPECT_EQ(QDirIterator(a.PreviewDir + QStringLiteral("/icons"), QDir::Files, QDirIterator::Subdirectories).hasNext(),
              QDirIterator(GetIconsDir(), QDir::Files, QDirIterator::Subdirectories).hasNext());

    // Packing from a package takes only its program part.
    TBrimExportAppResource::ExecutablePath() = packed;
    const QString again = resource.Linux()->PackSource(Project.get(), {Dir.filePath(QStringLiteral("again")), false});
    TBrimZipFile second;
    second.Open(brim::test::ReadFile(again), false);
    const QByteArray repacked = second.Read(QStringLiteral("Shop"));
    // The length is still 8 although the source was a complete package. Taking that whole file as
    // the runtime would nest one package in another and make it grow with each export.
    EXPECT_EQ(TAppPackageTrailer::FromBytes(repacked.right(48)).ExeSize, 8);
    EXPECT_EQ(repacked.size(), program.size());
}

TEST_F(ExportAppTest, ShortUnmarkedOrForgedFilesStartNormally)
{
    const QByteArray project("PK\x03\x04project");
    const QByteArray icons = ExportAppTestZip({QStringLiteral("a.txt")});
    const QByteArray body = QByteArray("EXE") + icons + "Shop" + "bl" + project;
    const qint64 I = icons.size(), P = project.size();
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
        // The marker check and the full check are separate answers: a file can end with the right
        // key and still be refused because its lengths or names are wrong.
        bool Marker;
    };
    // The negative case keeps the total right: -3 plus I + 6 equals 3 + I, so comparing the sum
    // with the file size would accept it, and only a check of each length catches it. The last two
    // rows also have matching lengths and fail on the name alone, with 0 and 2000 bytes.
    const Case cases[] = {
        {"empty", QByteArray(), false},
        {"seven bytes", QByteArray("1234567"), false},
        {"no marker", body + ExportAppTestTrailer(3, I, 4, 2, P, 42), false},
        {"marker only", ExportAppTestTrailer(0, 0, 0, 0, 0).right(8), true},
        {"lengths short of the size", QByteArray("xx") + body + ExportAppTestTrailer(3, I, 4, 2, P), true},
        {"lengths past the size", body + ExportAppTestTrailer(3, I, 4, 2, P + 100), true},
        {"negative length", body + ExportAppTestTrailer(-3, I + 6, 4, 2, P), true},
        {"wrong extension", QByteArray("EXE") + icons + "Shop" + "ex" + project + ExportAppTestTrailer(3, I, 4, 2, P), true},
        {"no name", QByteArray("EXE") + icons + "bl" + project + ExportAppTestTrailer(3, I, 0, 2, P), true},
        {"name too long", QByteArray("EXE") + icons + QByteArray(2000, 'n') + "bl" + project +
                              ExportAppTestTrailer(3, I, 2000, 2, P), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Dir.filePath(QStringLiteral("program"));
        ASSERT_TRUE(brim::test::WriteFile(file, c.Bytes));
        EXPECT_EQ(HasAppPackageMarker(file), c.Marker);
        TAppPackageTrailer t;
        EXPECT_FALSE(ReadAppPackageTrailer(file, t));
        EXPECT_TRUE(RestoreAppPackage(file, PreviewRoot).IsEmpty());
        // The preview folder may be missing or empty, but a refused file must not have unpacked
        // anything into it.
        EXPECT_FALSE(QDir(PreviewRoot).exists() && !QDir(PreviewRoot).isEmpty());
    }
    // The same parts with honest lengths are accepted.
    const QString good = Dir.filePath(QStringLiteral("good"));
    // This is the counterpart to the rows above: the same body with matching lengths must pass,
    // which shows that they were refused for their one defect and not for the hand-made parts.
    ASSERT_TRUE(brim::test::WriteFile(good, body + ExportAppTestTrailer(3, I, 4, 2, P)));
    const TAppRestoreParams r = RestoreAppPackage(good, PreviewRoot);
    EXPECT_EQ(brim::test::ReadFile(r.ProjectPath), project);
    EXPECT_TRUE(QFileInfo::exists(r.PreviewDir + QStringLiteral("/icons/a.txt")));
}

TEST_F(ExportAppTest, IconLibraryStaysInItsFolder)
{
    struct Case
    {
        const char *Name;
        QStringList Entries;
        qint64 Size;
    };
    const Case cases[] = {
        {"parent", {QStringLiteral("../evil.txt")}, 4},
        {"nested parent", {QStringLiteral("a/../../evil.txt")}, 4},
        {"absolute", {QStringLiteral("/tmp/evil.txt")}, 4},
        {"backslash", {QStringLiteral("..\\evil.txt")}, 4},
        {"link", {QStringLiteral("@icons-link")}, 4},
        {"too large", {QStringLiteral("big.bin")}, 2048},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString target = Dir.filePath(QStringLiteral("icons-%1").arg(QLatin1String(c.Name).size()));
        // The limit of 1024 applies to the unpacked size: 2048 equal bytes compress to far less
        // than that, so the size of the ZIP alone would not reveal the large entry.
        EXPECT_THROW(ExtractZipConfined(ExportAppTestZip(c.Entries, c.Size), target, 1024), ETalvikError);
        // Both "../evil.txt" and "a/../../evil.txt" would land here, one level above the target
        // folder.
        EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("evil.txt"))));
    }
    // A restore that meets such an entry leaves no folder behind.
    const QByteArray icons = ExportAppTestZip({QStringLiteral("../evil.txt")});
    const QByteArray project("project");
    const QString file = Dir.filePath(QStringLiteral("program"));
    // The lengths are correct, so the trailer is accepted and the restore gets as far as unpacking
    // the icons, where it meets the bad entry.
    ASSERT_TRUE(brim::test::WriteFile(file, QByteArray("EXE") + icons + "Shop" + "bl" + project +
                                                ExportAppTestTrailer(3, icons.size(), 4, 2, project.size())));
    // A bad entry raises an error, while a bad trailer gives an empty result and a normal start.
    // Callers have to handle both.
    EXPECT_THROW(RestoreAppPackage(file, PreviewRoot), ETalvikError);
    EXPECT_TRUE(QDir(PreviewRoot).isEmpty());
}

TEST(ExportAppNames, ProjectNamesBecomeSafeFileNames)
{
    struct Case
    {
        const char *In, *Out;
    };
    // In "../../x" the separators become underscores, giving ".._.._x", and the leading dots are
    // then dropped, leaving "_.._x". A name with nothing left, such as "..", falls back to
    // "project".
    for (const Case &c : {Case{"Shop", "Shop"}, Case{"../../x", "_.._x"}, Case{"a/b\\c:d", "a_b_c_d"},
                          Case{"..", "project"}, Case{"  ", "project"}, Case{".hidden", "hidden"}})
        EXPECT_EQ(AppPackageSafeName(QLatin1String(c.In)), QLatin1String(c.Out)) << c.In;
    // Long names are cut, here from 300 characters to 120.
    EXPECT_EQ(AppPackageSafeName(QString(300, u'n')).size(), 120);
}

TEST_F(ExportAppTest, WindowsAndMacPackersUseTheirTemplates)
{
    OpenShop();
    TBrimExportAppResource resource;
    // Without templates: the installation is incomplete.
    for (IExportAppResource *packer : {resource.Windows(), resource.Mac()}) {
        // The exception is caught by hand because its text is checked as well as its type.
        try {
            packer->PackSource(Project.get(), {Out(), false});
            ADD_FAILURE() << "no error without a template";
        } catch (const ETalvikError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Template file cannot be found. Please reinstall Brimlake and try again."));
        }
    }
    TBrimZipFile win;
    // Opening empty bytes for writing starts a new archive, and Close returns the finished bytes
    // for the template file.
    win.Open(QByteArray(), true);
    win.Write(QStringLiteral("Brimlake.exe"), QByteArray("MZ-windows-runtime"));
    ASSERT_TRUE(brim::test::WriteFile(TBrimExportAppResource::GetWindowsTemplatePath(), win.Close()));
    TBrimZipFile mac;
    mac.Open(QByteArray(), true);
    mac.Write(QStringLiteral("Brimlake.app/Contents/MacOS/Brimlake"), QByteArray("mac-runtime"));
    ASSERT_TRUE(brim::test::WriteFile(TBrimExportAppResource::GetMacTemplatePath(), mac.Close()));

    const QString winZip = resource.Windows()->PackSource(Project.get(), {Out(), false});
    EXPECT_TRUE(winZip.endsWith(QLatin1String("/Shop-Win.zip")));
    TBrimZipFile w;
    w.Open(brim::test::ReadFile(winZip), false);
    const QByteArray exe = w.Read(QStringLiteral("Shop.exe"));
    EXPECT_TRUE(exe.startsWith("MZ-windows-runtime"));
    // The length 18 is that of "MZ-windows-runtime", so the program came from the template and not
    // from the 8-byte runtime of the fixture.
    EXPECT_EQ(TAppPackageTrailer::FromBytes(exe.right(48)).ExeSize, 18);

    const QString macZip = resource.Mac()->PackSource(Project.get(), {Out(), false});
    EXPECT_TRUE(macZip.endsWith(QLatin1String("/Shop-Mac.zip")));
    TBrimZipFile m;
    m.Open(brim::test::ReadFile(macZip), false);
    EXPECT_EQ(m.Read(QStringLiteral("Brimlake.app/Contents/MacOS/Brimlake")), QByteArray("mac-runtime"));
    // The Mac package carries the project as an entry of its own, under a fixed name, and leaves
    // the program's bytes unchanged, where the other two append it to the program.
    EXPECT_EQ(m.Read(QStringLiteral("Brimlake.app/Contents/preview/demo.bl")), brim::test::ReadFile(ShopFile));
    // Nothing is left beside the package.
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files), (QStringList{QStringLiteral("Shop-Mac.zip"), QStringLiteral("Shop-Win.zip")}));
}

TEST_F(ExportAppTest, NeverSavedProjectIsRefused)
{
    // The project exists only in memory and was never saved, so there is no file to pack.
    MakeProject(MtMobile, QSize(375, 667), QStringLiteral("Home"));
    TBrimExportAppResource resource;
    try {
        resource.Linux()->PackSource(Project.get(), {Out(), false});
        ADD_FAILURE() << "a project without a file was packed";
    } catch (const EIngoreInfoError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Please save the project before exporting."));
    }
    // The refusal has to come before the output folder is created, so a failed export leaves
    // nothing behind.
    EXPECT_FALSE(QDir(Out()).exists());
}

TEST_F(ExportAppTest, DialogEnablesOkAsksOnlyForTickedKindsAndRemembersTheScopeAnswer)
{
    // Windows only where its template is installed.
    TFrmExportApp bare;
    // The form is never shown, so isVisible would be false for any box. isHidden tells whether the
    // box itself was hidden.
    EXPECT_TRUE(bare.Chk_Win->isHidden());
    EXPECT_TRUE(bare.Chk_Mac->isHidden());
    for (const char *t : {"WindowsApp.zip", "MacApp.zip"}) {
        ASSERT_TRUE(brim::test::WriteFile(TBrimExportAppResource::TemplateFolder() + u'/' + QLatin1String(t), "x"));
    }

    TFrmExportApp form;
    form.SetProjectName(QStringLiteral("Shop"));
    EXPECT_FALSE(form.Chk_Win->isHidden());
    QPushButton *ok = form.ButtonOK();
    struct EnableCase
    {
        const char *Folder;
        bool Linux, Win, Mac, Enabled;
    };
    // OK needs a folder and at least one ticked kind: three ticks without a folder are not enough,
    // and neither is a folder without ticks.
    for (const EnableCase &c : {EnableCase{"", true, true, true, false}, EnableCase{"/f", false, false, false, false},
                                EnableCase{"/f", true, false, false, true}, EnableCase{"/f", false, true, false, true},
                                EnableCase{"/f", false, false, true, true}}) {
        form.SetFolder(QLatin1String(c.Folder));
        form.Chk_Linux->setChecked(c.Linux);
        form.Chk_Win->setChecked(c.Win);
        form.Chk_Mac->setChecked(c.Mac);
        EXPECT_EQ(ok->isEnabled(), c.Enabled) << c.Folder << c.Linux << c.Win << c.Mac;
    }

    QDir().mkpath(Out());
    // Old packages exist for Windows and Mac but not for Linux, so whether a question appears
    // depends on which boxes are ticked.
    for (const char *f : {"Shop-Win.zip", "Shop-Mac.zip"}) {
        ASSERT_TRUE(brim::test::WriteFile(QDir(Out()).filePath(QLatin1String(f)), "old"));
    }
    QStringList asked;
    bool answer = false;
    // The callback takes the place of the message box, recording the question and answering No
    // while "answer" stays false.
    form.AskOverwrite = [&](const QString &AText) {
        asked << AText;
        return answer;
    };
    form.SetFolder(Out());
    form.Rb_Whole->setChecked(true);
    form.Chk_Linux->setChecked(false);
    form.Chk_Win->setChecked(false);
    form.Chk_Mac->setChecked(true);
    form.TryAccept();
    // Two old files lie in the folder but only Mac is ticked, so there is one question and it does
    // not mention the Windows file.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QLatin1String("\"Shop-Mac.zip\"")));
    EXPECT_FALSE(asked.first().contains(QLatin1String("Win")));
    EXPECT_NE(form.result(), int(mrOk)); // No keeps the dialog open
    // Linux has no old file: nothing to ask.
    asked.clear();
    form.Chk_Mac->setChecked(false);
    form.Chk_Linux->setChecked(true);
    form.TryAccept();
    EXPECT_TRUE(asked.isEmpty());
    // The callback would still answer No, so acceptance shows that it was not consulted.
    EXPECT_EQ(form.result(), int(mrOk));

    // The selection scope asks until the box is ticked, then never again.
    TFrmExportApp scoped;
    // The folder was never created, so it holds no old package and only the scope question can
    // come up.
    scoped.SetFolder(Dir.filePath(QStringLiteral("empty")));
    scoped.Chk_Linux->setChecked(true);
    scoped.Rb_Selected->setChecked(true);
    int scopeQuestions = 0;
    // The two results are independent: the return value lets this export go on, and the reference
    // parameter decides whether the question comes up next time.
    scoped.AskSelectedScope = [&](const QString &, bool &AAskAgain) {
        ++scopeQuestions;
        AAskAgain = false;
        return true;
    };
    scoped.TryAccept();
    EXPECT_EQ(scopeQuestions, 1);
    EXPECT_FALSE(GetAppOption()->ExportData.IsAppScopeSelectedPromptAgain);
    // Reading the choices also matters for the next dialog: the stored scope is checked right
    // after this call and has to be "selected" by then.
    const TExportAppOptions o = scoped.GetExportAppOptions();
    EXPECT_TRUE(o.IsOnlyExportSelected);
    EXPECT_TRUE(o.IsExportLinux);
    EXPECT_FALSE(GetAppOption()->ExportData.IsAppScopeAll);
    TFrmExportApp again;
    again.SetFolder(Dir.filePath(QStringLiteral("empty")));
    again.Chk_Linux->setChecked(true);
    // The new dialog was not told the scope, so the ticked button shows that it was restored from
    // the application options.
    EXPECT_TRUE(again.Rb_Selected->isChecked());
    again.AskSelectedScope = [&](const QString &, bool &) {
        ++scopeQuestions;
        return true;
    };
    again.TryAccept();
    // The count is still 1 although the new callback would have raised it, so the stored answer
    // suppressed the question in a different dialog object.
    EXPECT_EQ(scopeQuestions, 1);
    EXPECT_EQ(again.result(), int(mrOk));
}

} // namespace
