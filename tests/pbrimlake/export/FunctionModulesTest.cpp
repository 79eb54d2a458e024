// The function modules: the adapter, the modal-form list, the error
// handling of the exports and the personal copy of a project file.
#include "ExportFixture.h"

#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "talvik/TalvikError.h"

#include <QDialog>
#include <QDir>
#include <QFile>

namespace {

using namespace exportfixture;

class FunctionModulesTest : public ExportTest
{
protected:
    // The adapter was built on the fixture's project and worker and is registered with an object
    // that outlives the test. It is removed before the base class tears down, so it cannot carry
    // those pointers into the next test.
    void TearDown() override
    {
        FunctionModules()->RemoveAdapter();
        ExportTest::TearDown();
    }
};

TEST_F(FunctionModulesTest, TheAdapterAndTheModalForms)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("A"));
    // The missing project manager is what raises the error: the next line passes the same worker
    // and a null third argument and is accepted.
    EXPECT_THROW(TFunctionAdapter(nullptr, Worker, nullptr), EAssertionFailed);
    FunctionModules()->RegisterAdapter(std::make_shared<TFunctionAdapter>(Project.get(), Worker, nullptr));
    ASSERT_NE(FunctionModules()->Adapter(), nullptr);
    EXPECT_EQ(FunctionModules()->Adapter()->GetPageWorker(), Worker);
    EXPECT_EQ(FunctionModules()->Adapter()->GetProjectManager(), Project.get());
    FunctionModules()->RegisterAdapter(nullptr);
    EXPECT_EQ(FunctionModules()->Adapter(), nullptr) << "nil removes it";

    auto a = std::make_unique<QDialog>();
    auto b = std::make_unique<QDialog>();
    a->show();
    b->show();
    // Four calls leave two entries, because the repeated form and the null one are ignored.
    FunctionModules()->AddModalForm(a.get());
    FunctionModules()->AddModalForm(a.get());
    FunctionModules()->AddModalForm(nullptr);
    FunctionModules()->AddModalForm(b.get());
    EXPECT_EQ(FunctionModules()->ModalFormCount(), 2);
    // Destroys the dialog without telling the list, which must drop the entry by itself rather
    // than keep a dangling pointer.
    b.reset();
    EXPECT_EQ(FunctionModules()->ModalFormCount(), 1) << "a freed form leaves the list";
    FunctionModules()->CloseModalForms();
    // Closing hides the dialog but must not delete it; the unique_ptr still owns it and it is read
    // here.
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(FunctionModules()->ModalFormCount(), 0);
}

TEST_F(FunctionModulesTest, ErrorsBecomeAlertsAndReports)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Raise;
        QString Alert;
        bool Reported;
    };
    // Three outcomes: an informational error shows its own text and files no report, the program's
    // own error shows its text and is reported, and any other exception shows the general message,
    // so "boom" stays out of the alert.
    const Case cases[] = {
        {"info", [] { throw EIngoreInfoError(QStringLiteral("Just so.")); }, QStringLiteral("Just so."), false},
        {"ours", [] { throw ETalvikError(QStringLiteral("Disk full.")); }, QStringLiteral("Disk full."), true},
        {"other", [] { throw std::runtime_error("boom"); }, QStringLiteral("Export failed."), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        UI->Alerts.clear();
        UI->Reports.clear();
        // The exception must end inside this call; one that escaped would fail the test.
        FunctionModules()->RunWithErrorHandling(QStringLiteral("ExportTree"), QStringLiteral("Export failed."), c.Raise);
        EXPECT_EQ(UI->Alerts, QStringList{c.Alert});
        EXPECT_EQ(UI->Reports.size(), c.Reported ? 1 : 0);
        if (c.Reported) {
            // The report starts with the name passed as first argument.
            EXPECT_TRUE(UI->Reports.first().startsWith(QStringLiteral("ExportTree: ")));
        }
    }
}

TEST_F(FunctionModulesTest, APersonalCopyGetsTheProjectExtensionAndANewIdentity)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("A"));
    const QString source = Dir.path() + QStringLiteral("/team.bl");
    // The export works from a file on disk, so the project is saved before it is copied.
    Project->SaveProjectToFile(source, sstNormal);
    // The extension is added unless the name already ends in lower-case ".bl". The comparison
    // heeds case, so "copy.BL" becomes "copy.BL.bl".
    const std::pair<const char *, const char *> names[] = {
        {"copy", "copy.bl"}, {"copy.bl", "copy.bl"}, {"copy.BL", "copy.BL.bl"}};
    for (const auto &[asked, written] : names) {
        SCOPED_TRACE(asked);
        const QString target = Dir.path() + u'/' + QLatin1String(asked);
        FunctionModules()->ExportBLFile(nullptr, source, target);
        const QString file = Dir.path() + u'/' + QLatin1String(written);
        ASSERT_TRUE(QFileInfo(file).isFile());
        EXPECT_TRUE(TProjectManager::ValidateFileFormat(file));
        EXPECT_NE(ReadProjectFile(file), ReadProjectFile(source)) << "a new project ID";
        // The first two names lead to the same file. Without removing it, the second round could
        // pass on the copy left by the first.
        QFile::remove(file);
    }
    EXPECT_TRUE(UI->Alerts.isEmpty()) << UI->Alerts.join(u'\n').toStdString();

    // A project never saved, and a source that is no project.
    FunctionModules()->ExportBLFile(nullptr, Dir.path() + QStringLiteral("/none.bl"), Dir.path() + QStringLiteral("/x"));
    // A source path that does not exist is taken as a project not yet saved, and the user is told
    // to save it.
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Current project is a new one. Please save and then continue.")});
    QFile junk(Dir.path() + QStringLiteral("/junk.bl"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    // Clears the alert of the previous call, so that only the one for the junk file is compared.
    UI->Alerts.clear();
    FunctionModules()->ExportBLFile(nullptr, junk.fileName(), Dir.path() + QStringLiteral("/y"));
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Export failed.")});
    // Reports were not cleared, so a count of one also shows that the missing source above filed
    // none.
    EXPECT_EQ(UI->Reports.size(), 1);
    EXPECT_TRUE(UI->Reports.first().startsWith(QStringLiteral("ImportBLFile: ")));
    // The target was given as "y", so a leftover would carry the added extension.
    EXPECT_FALSE(QFileInfo::exists(Dir.path() + QStringLiteral("/y.bl"))) << "nothing half-written";
}

} // namespace
