// What the desktop program tells the user when a project cannot be opened or
// saved: a message box with the reason, answered with its OK button; and the
// information panel while a large file opens.
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "support/UserInput.h"

#include "app/FormMain.h"
#include "app/UProjectDesktopAlert.h"
#include "dialogs/FormConfirmDlg.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace brim::test {
namespace {

// Save As answers with the test's file; error reports are kept to be looked at.
class TReportingProjectUI : public TSaveAsProjectUI
{
public:
    QStringList Reports;
    void SubmitErrorReport(const QString &AMethod, const QString &AData) override
    {
        Reports << AMethod + QStringLiteral(": ") + AData;
    }
};

class ProjectDesktopAlertTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
        UI = std::make_shared<TReportingProjectUI>();
        UseProjectUI(UI);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    }
    // The text of the message box that AAct brings up, closed with its OK
    // button; empty when none came.
    QString MessageOf(const std::function<void()> &AAct)
    {
        bool shown = false;
        QString text;
        auto driver = DriveModal<TFrm_Dialog>(shown, [&text](TFrm_Dialog *ADlg) {
            auto *box = qobject_cast<TFrm_ConfirmDlg *>(ADlg);
            text = box ? box->Label1->text() : QStringLiteral("another dialog: ") + ADlg->metaObject()->className();
            ClickReachable(ADlg->ButtonOK());
        });
        AAct();
        static_cast<void>(QTest::qWaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 60000));
        return text;
    }
    QString WriteFile(const QString &AName, const QByteArray &ABytes)
    {
        const QString path = Dir.filePath(AName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
        return path;
    }
    // A project whose second page shows a picture, saved and opened again in
    // the window, so that the page with the picture is not read yet. Answers
    // the picture's file in the image cache, empty on failure.
    QString OpenProjectWithPictureOnSecondPage(const QString &AName)
    {
        if (!OpenNewProject(AName))
            return {};
        const QString path = Window->ProjectManager()->FileName();
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(QColor(200, 40, 40));
        const QString source = Dir.filePath(AName + QStringLiteral(".png"));
        picture.save(source, "PNG");
        TBrimDocument *doc = Window->ProjectManager()->Document();
        TBrimPage *gallery = doc->AddPage(doc->MainModule(), QStringLiteral("Gallery"));
        pugi::xml_node control = gallery->PageDocument()->ControlsData().append_child("control");
        control.append_attribute("controlID").set_value("P1");
        control.append_attribute("controlTypeID").set_value("Image");
        control.append_child("URL").append_child(pugi::node_pcdata).set_value(source.toUtf8().constData());
        gallery->SetIsModified(true);
        Window->ProjectManager()->Display()->LoadProject(false);
        if (!PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S)
            || !QTest::qWaitFor([&] { return !Window->ProjectManager()->Document()->IsModified(); }, 60000))
            return {};
        Window->CloseProject(false);
        Window->OnAskOpenFileName = [path] { return path; };
        ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
        if (!QTest::qWaitFor([&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == path; },
                             60000))
            return {};
        return TBrimDocument::ImageCacheDir() + u'/' + FileMD5(source) + QStringLiteral(".png");
    }
    std::shared_ptr<TReportingProjectUI> UI;
};

// A project moved away after the Reopen menu was built: its entry says the
// file is gone and leaves the menu.
TEST_F(ProjectDesktopAlertTest, AReopenEntryOfAFileGoneIsExplained)
{
    ShowWindow();
    THistoryProjectManager *history = THistoryProjectManager::Instance();
    history->CleanAll();
    const QString gone = WriteFile(QStringLiteral("Gone.bl"), "x");
    history->AddProject(gone);
    QMenu *recent = Window->Menu(QStringLiteral("Mu_OpenRecent_Hot"));
    Window->InitRecentMenu();
    QAction *entry = nullptr;
    for (QAction *a : recent->actions())
        if (a->property("tagString").toString() == gone)
            entry = a;
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(QFile::remove(gone));
    recent->popup(Window->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([recent] { return recent->isVisible(); }, 60000));
    const QPoint at = recent->actionGeometry(entry).center();
    const QString text = MessageOf([&] { brim::test::UserClick(recent, Qt::LeftButton, {}, at); });
    EXPECT_TRUE(text.contains(QStringLiteral("Gone"))) << text.toStdString();
    EXPECT_FALSE(Window->ProjectManager());
    for (QAction *a : recent->actions())
        EXPECT_NE(a->property("tagString").toString(), gone) << "the entry is gone from the menu";
    history->CleanAll();
}

// A project whose name ends in a capital ".BL" opens like any other, so the
// Reopen menu offers it once another project is open, and its entry opens it.
TEST_F(ProjectDesktopAlertTest, AProjectOpenedWithACapitalExtensionIsOfferedByReopen)
{
    ShowWindow();
    THistoryProjectManager *history = THistoryProjectManager::Instance();
    history->CleanAll();
    const QString made = NewProject(QStringLiteral("made.bl"));
    const QString other = NewProject(QStringLiteral("other.bl"));
    ASSERT_FALSE(made.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const QString upper = Dir.filePath(QStringLiteral("Upper.BL"));
    ASSERT_TRUE(QFile::rename(made, upper));
    for (const QString &path : {upper, other}) {
        Window->OnAskOpenFileName = [path] { return path; };
        ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == path; }, 60000))
            << path.toStdString();
    }
    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    QMenu *recent = Window->Menu(QStringLiteral("Mu_OpenRecent_Hot"));
    UserClick(Window->Btn_Brimlake, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
    ASSERT_TRUE(recent->menuAction()->isEnabled());
    const QRect r = main->actionGeometry(recent->menuAction());
    QTest::mouseMove(main, r.center());
    UserClick(main, Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([recent] { return recent->isVisible(); }, 60000));
    QAction *entry = nullptr;
    QStringList shown;
    for (QAction *a : recent->actions()) {
        shown << a->text();
        if (a->property("tagString").toString() == upper)
            entry = a;
    }
    ASSERT_NE(entry, nullptr) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(entry->text(), QStringLiteral("1  ") + QDir::toNativeSeparators(upper));
    const QPoint at = recent->actionGeometry(entry).center();
    QTest::mouseMove(recent, at);
    UserClick(recent, Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == upper; }, 60000));
    history->CleanAll();
}

TEST_F(ProjectDesktopAlertTest, AFileThatIsNoProjectIsExplainedWhenOpened)
{
    ShowWindow();
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"text.bl", "not a project"},
        {"cut.bl", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteFile(QString::fromLatin1(c.Name), c.Bytes);
        Window->OnAskOpenFileName = [path] { return path; };
        const QString text = MessageOf([this] {
            ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
        });
        EXPECT_TRUE(text.contains(QStringLiteral("is damaged or is not a Brimlake project"))) << text.toStdString();
        EXPECT_TRUE(!Window->ProjectManager() || Window->ProjectManager()->FileName() != path);
    }
}

// A project written by a newer program for newer readers, or one whose
// settings give its pages no size, is refused with the reason; the file is
// left as it was and no project is opened.
TEST_F(ProjectDesktopAlertTest, AProjectThisProgramCannotReadIsRefusedWithItsReason)
{
    ShowWindow();
    const QString made = NewProject(QStringLiteral("source.bl"));
    ASSERT_FALSE(made.isEmpty());
    QFile source(made);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray original = source.readAll();
    const QString newer =
        QStringLiteral("This file is made by a higher version of Brimlake. Please upgrade your copy of Brimlake and re-open it.");
    const QString noSize = QStringLiteral("Error in configuration information. Please contact us for a solution.");
    const struct
    {
        const char *Name, *Element, *Attribute, *Value, *Attribute2, *Value2;
        QString Expected;
    } cases[] = {
        {"pages6.bl", "pageParam", "version", "6.0", "minAllowVersion", "6.0", newer},
        {"index3.bl", "projectParam", "version", "3.0", "minAllowVersion", "3.0", newer},
        {"custom.bl", "projectParam", "platform", "MtCustom", "pageSize", "(0,0)", noSize},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TBrimZipFile zip;
        zip.Open(original, true);
        pugi::xml_document index;
        ASSERT_TRUE(LoadXmlDocument(index, zip.Read(QStringLiteral("Main.blk"))));
        pugi::xml_node element = index.document_element().child("params").child(c.Element);
        ASSERT_TRUE(element);
        element.attribute(c.Attribute).set_value(c.Value);
        element.attribute(c.Attribute2).set_value(c.Value2);
        std::ostringstream text;
        index.save(text, "  ");
        zip.Write(QStringLiteral("Main.blk"), QByteArray::fromStdString(text.str()));
        const QByteArray bytes = zip.Close();
        const QString path = WriteFile(QString::fromLatin1(c.Name), bytes);
        Window->OnAskOpenFileName = [path] { return path; };
        const QString said = MessageOf([this] {
            ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
        });
        EXPECT_TRUE(said.contains(c.Expected)) << said.toStdString();
        EXPECT_TRUE(!Window->ProjectManager() || Window->ProjectManager()->FileName() != path);
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes);
    }
}

TEST_F(ProjectDesktopAlertTest, ASaveThatCannotBeWrittenIsExplained)
{
    ShowWindow();
    ASSERT_NE(OpenNewProject(QStringLiteral("kept.bl")), nullptr);
    const QString opened = Window->ProjectManager()->FileName();
    // A folder that is a file: nothing can be written below it.
    UI->SaveName = WriteFile(QStringLiteral("plain"), "x") + QStringLiteral("/copy.bl");
    const QString text = MessageOf([this] {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
        QAction *entry = Window->Action(QStringLiteral("Act_ProjectSaveAs"));
        ASSERT_TRUE(entry && entry->isEnabled() && entry->isVisible());
        const QRect r = main->actionGeometry(entry);
        QTest::mouseMove(main, r.center());
        UserClick(main, Qt::LeftButton, {}, r.center());
    });
    EXPECT_TRUE(text.contains(QStringLiteral("could not be saved"))) << "the failed save said: " << text.toStdString();
    EXPECT_EQ(Window->ProjectManager()->FileName(), opened) << "the project stays with its own file";
    EXPECT_FALSE(QFileInfo::exists(UI->SaveName));
}

// The image cache lost a picture (the temporary folder was cleaned) before
// the project is saved under a new name: the save goes on without it, and an
// error report names the missing file.
TEST_F(ProjectDesktopAlertTest, APictureGoneFromTheCacheIsReportedAndTheSaveGoesOn)
{
    ShowWindow();
    const QString cacheFile = OpenProjectWithPictureOnSecondPage(QStringLiteral("album.bl"));
    ASSERT_FALSE(cacheFile.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(cacheFile));
    ASSERT_TRUE(QFile::remove(cacheFile));
    UI->Reports.clear();
    UI->SaveName = Dir.filePath(QStringLiteral("album copy.bl"));
    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    UserClick(Window->Btn_Brimlake, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
    QAction *entry = Window->Action(QStringLiteral("Act_ProjectSaveAs"));
    ASSERT_TRUE(entry && entry->isEnabled() && entry->isVisible());
    const QRect r = main->actionGeometry(entry);
    QTest::mouseMove(main, r.center());
    UserClick(main, Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == UI->SaveName; }, 60000));
    EXPECT_EQ(UI->Reports, QStringList{QStringLiteral("SaveImageEntityToZip: file not exist, path = ") + cacheFile});
    EXPECT_TRUE(QFileInfo(UI->SaveName).isFile());
}

// The picture of an opened project cannot be put into the image cache (the
// disk is full): the open stops with the text and the reason behind it.
TEST_F(ProjectDesktopAlertTest, APictureThatCannotBeCachedStopsTheOpenWithItsReason)
{
    ShowWindow();
    const QString cacheFile = OpenProjectWithPictureOnSecondPage(QStringLiteral("full.bl"));
    ASSERT_FALSE(cacheFile.isEmpty());
    const QString path = Window->ProjectManager()->FileName();
    Window->CloseProject(false);
    ASSERT_TRUE(QFile::remove(cacheFile));
    const QString cacheDir = TBrimDocument::ImageCacheDir();
    SetFileWriteTestHooks({[cacheDir](const QString &AName) { return AName.startsWith(cacheDir) ? 0 : -1; }, {}});
    auto restore = qScopeGuard([] { SetFileWriteTestHooks({}); });
    Window->OnAskOpenFileName = [path] { return path; };
    const QString text = MessageOf([this] {
        ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
    });
    EXPECT_TRUE(text.contains(QStringLiteral("Failed to load image. ") + QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(cacheFile));
    EXPECT_TRUE(!Window->ProjectManager() || Window->ProjectManager()->FileName() != path);
}

TEST(ProjectDesktopAlert, TheInformationPanelIsForLargeFilesAndGoesAway)
{
    QTemporaryDir dir;
    for (const qint64 size : {TProjectDesktopManagerAlert::PromptFileSize - 1, TProjectDesktopManagerAlert::PromptFileSize}) {
        const QString path = dir.filePath(QString::number(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        f.close();
        EXPECT_EQ(TProjectDesktopManagerAlert().IsOpenProjectShowPrompt(path), size >= 204800) << size;
    }
    QWidget form;
    form.resize(400, 300);
    form.show();
    QWidget *before = GetMainForm();
    SetMainForm(&form);
    TProjectDesktopManagerAlert alert;
    alert.ShowOpenPropInfo(QStringLiteral("Loading project. Please wait..."));
    ASSERT_NE(TPopInfo::Current(), nullptr);
    EXPECT_TRUE(TPopInfo::Current()->isVisible());
    EXPECT_EQ(TPopInfo::Current()->Lab1->text(), QStringLiteral("Loading project. Please wait..."));
    alert.HideOpenPropInfo();
    EXPECT_EQ(TPopInfo::Current(), nullptr);
    SetMainForm(before);
}

} // namespace
} // namespace brim::test
