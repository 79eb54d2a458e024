// What the desktop program tells the user when a project cannot be opened or
// saved: a message box with the reason, answered with its OK button; and the
// information panel while a large file opens.
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"

#include "app/FormMain.h"
#include "app/UProjectDesktopAlert.h"
#include "dialogs/FormConfirmDlg.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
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
    // Joins method and data as "method: data" and shows nothing. The test of the lost picture
    // compares the whole list with one such string, so a change of this form must be made there
    // too.
    void SubmitErrorReport(const QString &AMethod, const QString &AData) override
    {
        Reports << AMethod + QStringLiteral(": ") + AData;
    }
};

// Runs the main window with the desktop project manager, so that failures reach the user as real
// message boxes. The tests act through menus, buttons and keys, and read the boxes with MessageOf
// or a driver of their own. UI is shared with the program, so a test can set its SaveName or read
// its Reports at any moment.
class ProjectDesktopAlertTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The current instance is released before the desktop factory is registered, so that one
        // made by the earlier factory is not used further. TearDown swaps back in the same order.
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
        UI = std::make_shared<TReportingProjectUI>();
        UseProjectUI(UI);
    }
    void TearDown() override
    {
        // The window goes first, while the desktop factory it worked with is still registered.
        MainWindowFixture::TearDown();
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    }
    // The text of the message box that AAct brings up, closed with its OK
    // button; empty when none came.
    QString MessageOf(const std::function<void()> &AAct)
    {
        // The driver is set up before AAct runs, because a modal box can hold AAct in its own
        // event loop until somebody closes it. The driver writes to shown and text by reference,
        // so it has to stay in this scope with them.
        bool shown = false;
        QString text;
        auto driver = DriveModal<TFrm_Dialog>(shown, [&text](TFrm_Dialog *ADlg) {
            auto *box = qobject_cast<TFrm_ConfirmDlg *>(ADlg);
            // A dialog of another class is closed too, but its class name goes into the text, so
            // the caller's check fails with a message that tells what came up instead.
            text = box ? box->Label1->text() : QStringLiteral("another dialog: ") + ADlg->metaObject()->className();
            ClickReachable(ADlg->ButtonOK());
        });
        AAct();
        // Waits for the box to have been seen and for no modal window to be left, so the caller
        // can go on using the main window. The result is dropped on purpose: after 60 seconds
        // without a box the text is still empty, and the caller's comparison reports that.
        static_cast<void>(QTest::qWaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 60000));
        return text;
    }
    // Inside the fixture's tests this member hides brim::test::WriteFile, which is why one test
    // calls that function by its full name. This one takes a bare name, puts the file into Dir and
    // answers the full path, also when the file could not be opened; the failed EXPECT then marks
    // the test.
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
        // The picture's file name is built from AName, so "album.bl" gives "album.bl.png" next to
        // the project.
        const QString source = Dir.filePath(AName + QStringLiteral(".png"));
        picture.save(source, "PNG");
        TBrimDocument *doc = Window->ProjectManager()->Document();
        TBrimPage *gallery = doc->AddPage(doc->MainModule(), QStringLiteral("Gallery"));
        // The control is written straight into the page's XML, with the picture's full path as its
        // URL. Nothing but this code knows of the change, so the page is marked as modified by
        // hand below; the save is then recognised by the document's IsModified falling back to
        // false.
        pugi::xml_node control = gallery->PageDocument()->ControlsData().append_child("control");
        control.append_attribute("controlID").set_value("P1");
        control.append_attribute("controlTypeID").set_value("Image");
        control.append_child("URL").append_child(pugi::node_pcdata).set_value(source.toUtf8().constData());
        gallery->SetIsModified(true);
        Window->ProjectManager()->Display()->LoadProject(false);
        if (!PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S)
            || !QTest::qWaitFor([&] { return !Window->ProjectManager()->Document()->IsModified(); }, 60000))
            return {};
        // Closing and opening again is what leaves the second page unread: the document that had
        // it in memory is gone.
        Window->CloseProject(false);
        Window->OnAskOpenFileName = [path] { return path; };
        ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
        if (!QTest::qWaitFor([&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == path; },
                             60000))
            return {};
        // The cache file is named by the MD5 of the source picture plus ".png", so its path can be
        // worked out here without asking the document. Callers test for an empty answer before
        // they use it.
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
    // The history is one shared instance, so it is emptied before the test and again at its end;
    // entries of other tests would otherwise stand in the menu.
    history->CleanAll();
    const QString gone = WriteFile(QStringLiteral("Gone.bl"), "x");
    history->AddProject(gone);
    QMenu *recent = Window->Menu(QStringLiteral("Mu_OpenRecent_Hot"));
    // The menu is built while the file still exists, and the file is removed afterwards. In the
    // opposite order the test would not show what happens to an entry that has become stale.
    Window->InitRecentMenu();
    QAction *entry = nullptr;
    // Entries are found by the path in their "tagString" property, since the visible text also
    // carries a number and native separators.
    for (QAction *a : recent->actions())
        if (a->property("tagString").toString() == gone)
            entry = a;
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(QFile::remove(gone));
    recent->popup(Window->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([recent] { return recent->isVisible(); }, 60000));
    const QPoint at = recent->actionGeometry(entry).center();
    // The popup is already open at this point, so MessageOf covers just the click and the box that
    // follows from it.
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
    // The project is made under a small extension and renamed, so its content is that of an
    // ordinary project and the capital letters are the single difference.
    const QString upper = Dir.filePath(QStringLiteral("Upper.BL"));
    ASSERT_TRUE(QFile::rename(made, upper));
    // The order matters: Upper.BL is opened first and other.bl second, so that Upper.BL is no
    // longer the open project when the menu is looked at. Each open must be finished before the
    // next begins.
    for (const QString &path : {upper, other}) {
        Window->OnAskOpenFileName = [path] { return path; };
        ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == path; }, 60000))
            << path.toStdString();
    }
    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    QMenu *recent = Window->Menu(QStringLiteral("Mu_OpenRecent_Hot"));
    // Unlike the test before, this one does not call InitRecentMenu. The menu is reached through
    // the main button, so its entries have to be brought up to date by the program itself.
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
    // The entry's text is its number, two spaces and the native path, so Upper.BL, the first one
    // offered, reads "1  " followed by its path.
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
    // The first file has no archive signature at all. The second starts like a ZIP entry, with
    // "PK" and the bytes 3 and 4, and ends after 8 bytes, so a check of the signature alone would
    // let it through. Its length is given because the bytes contain zeros, where a plain C string
    // would end.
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
        // Either no project is open or another one is; both are fine as long as the refused file
        // did not become the open project.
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
    // The bytes are read once and each case starts from them again, so the changes of one case do
    // not carry over into the next.
    const QByteArray original = source.readAll();
    const QString newer =
        QStringLiteral("This file is made by a higher version of Brimlake. Please upgrade your copy of Brimlake and re-open it.");
    const QString noSize = QStringLiteral("Error in configuration information. Please contact us for a solution.");
    // Each case sets two attributes of one element in the index. In the first two the version and
    // the lowest version allowed to read the file are raised together, once for the pages and once
    // for the project. The third turns the project into a custom platform with the page size
    // (0,0).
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
        // pugixml ignores set_value on an attribute that does not exist. If the index stopped
        // carrying one of these names, the file would stay as it was in that point, and the check
        // of the message would be the one to fail.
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
        // Compared byte by byte with what was written, so even a harmless rewrite of the refused
        // file would be noticed.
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
    // An ASSERT inside this lambda leaves the lambda alone, not the test. MessageOf then waits for
    // its time limit and answers an empty text, so the check below fails as well.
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
    // A failed Save As must not move the project to the new name, or the next plain save would go
    // to a place that cannot be written.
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
    // The picture is removed after the project was opened. Its page has not been read yet, so the
    // save has to fetch the picture from the cache and finds it missing there.
    ASSERT_TRUE(QFile::remove(cacheFile));
    // Cleared so that the exact comparison below covers the reports of this save and none from
    // preparing the project.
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
    // The project takes the new file name when Save As has succeeded, so this wait serves as the
    // sign that the save went on to its end.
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
    // The project is closed before its cached picture is removed, so that the next open has to put
    // the picture into the cache again and meets the full disk.
    Window->CloseProject(false);
    ASSERT_TRUE(QFile::remove(cacheFile));
    const QString cacheDir = TBrimDocument::ImageCacheDir();
    // The first hook is asked by file name. It answers 0 for files below the image cache, which
    // the test relies on to make those writes fail with ENOSPC, and -1 for others, which are left
    // to be written as usual. The second hook stays empty.
    SetFileWriteTestHooks({[cacheDir](const QString &AName) { return AName.startsWith(cacheDir) ? 0 : -1; }, {}});
    // The hooks apply to the whole process, so the guard clears them however the test ends, also
    // after a failed ASSERT.
    auto restore = qScopeGuard([] { SetFileWriteTestHooks({}); });
    Window->OnAskOpenFileName = [path] { return path; };
    const QString text = MessageOf([this] {
        ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
    });
    // The reason is taken from strerror, so the expected text follows the system's own wording for
    // a full disk.
    EXPECT_TRUE(text.contains(QStringLiteral("Failed to load image. ") + QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(cacheFile));
    EXPECT_TRUE(!Window->ProjectManager() || Window->ProjectManager()->FileName() != path);
}

// The question about a file changed elsewhere, as the program asks it.
class TChangedFileUI : public TSaveAsProjectUI
{
public:
    // Passes the question on to the desktop's own interface, which shows the real box. The other
    // answers, such as the file for Save As, still come from TSaveAsProjectUI.
    TFileChangedAnswer AskFileChangedOnDisk(const QString &AText) override
    {
        return TProjectDesktopUserInterface().AskFileChangedOnDisk(AText);
    }
};

// The titles stand in the order of GetAllPages, so two lists are equal when the same titles come
// in the same order.
QStringList PageTitlesOf(TBrimDocument *ADoc)
{
    QStringList titles;
    for (TBrimPage *page : ADoc->GetAllPages())
        titles << page->Title();
    return titles;
}

// Reads the saved file into memory and opens it there as a separate document, so neither the file
// nor the window's project is touched. The buffer is declared before the document, so it outlives
// the document that reads from it.
QStringList StoredPageTitles(const QString &AFile)
{
    QBuffer bytes;
    bytes.setData(ReadFile(AFile));
    bytes.open(QIODevice::ReadOnly);
    TBrimDocument doc;
    doc.Open(bytes, omRead, QString());
    return PageTitlesOf(&doc);
}

// Reload chosen at Ctrl+S for a project file that another program replaced
// by one of a newer format: no file changes, a message says why, and the
// window keeps the user's version, still unsaved and also in the backups.
TEST_F(ProjectDesktopAlertTest, AReloadOfAFileOfANewerFormatChangesNoFileAndSaysWhy)
{
    // Replaces the interface set by the fixture, so UI is not the one in use in this test.
    UseProjectUI(std::make_shared<TChangedFileUI>());
    ShowWindow();
    ASSERT_NE(OpenNewProject(QStringLiteral("Shared.bl")), nullptr);
    TProjectManager *m = Window->ProjectManager();
    const QString file = m->FileName();
    // The user adds a page: Ctrl+Return on the open page's row of the tree.
    auto *tree = dynamic_cast<TBrimProjectTree *>(m->Display());
    ASSERT_NE(tree, nullptr);
    TBrimTreeViewItem *row = tree->FindTreeViewItem(m->Document()->GetAllPages().constFirst());
    ASSERT_NE(row, nullptr);
    UserClick(tree->viewport(), Qt::LeftButton, {}, tree->ItemRect(row).center());
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    // The user's version, noted after the page was added: two titles, not yet saved. The window,
    // and later the backup, are compared with this list.
    const QStringList mine = PageTitlesOf(m->Document());
    ASSERT_EQ(mine.size(), 2);
    ASSERT_TRUE(m->CanSave());

    // The other program's version: a newer format, its first page renamed.
    TBrimZipFile zip;
    zip.Open(ReadFile(file), true);
    QByteArray index = zip.Read(QStringLiteral("Main.blk"));
    // QByteArray::replace does nothing when the text is not found. This check makes sure that the
    // version is really raised, and it fails here if new projects are written with another
    // version.
    ASSERT_TRUE(index.contains("<projectParam version=\"2.9\" minAllowVersion=\"2.9\""));
    index.replace("<projectParam version=\"2.9\" minAllowVersion=\"2.9\"",
                  "<projectParam version=\"9.0\" minAllowVersion=\"9.0\"");
    // The renamed page makes the two versions easy to tell apart: a list with "Theirs" in it would
    // mean that the other program's content had reached the window or the backup.
    const QByteArray firstName = QByteArray("name=\"") + mine.constFirst().toUtf8() + QByteArray("\"");
    index.replace(firstName, QByteArray("name=\"Theirs\""));
    zip.Write(QStringLiteral("Main.blk"), index);
    const QByteArray theirs = zip.Close();
    // The new version is written beside the project and then put in its place. The old file is
    // removed first because QFile::rename does not overwrite an existing one.
    ASSERT_TRUE(brim::test::WriteFile(file + QStringLiteral(".new"), theirs));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".new"), file));

    QString question, shown;
    bool asked = false, told = false;
    // Held outside the callback that creates it, because the second driver has to live on after
    // the first box has been answered.
    std::unique_ptr<QTimer> tell;
    auto ask = DriveModal<TFrm_Dialog>(asked, [&](TFrm_Dialog *ADlg) {
        auto *box = qobject_cast<TFrm_ConfirmDlg *>(ADlg);
        question = box ? box->Label1->text() : QStringLiteral("another dialog");
        // The driver for the message is started just before Reload is clicked. Both drivers look
        // for a TFrm_Dialog, so one started from the beginning could take the question for the
        // message and answer it with OK.
        tell = DriveModal<TFrm_Dialog>(told, [&shown](TFrm_Dialog *AAlert) {
            auto *alert = qobject_cast<TFrm_ConfirmDlg *>(AAlert);
            shown = alert ? alert->Label1->text() : QStringLiteral("another dialog");
            ClickReachable(AAlert->ButtonOK());
        });
        EXPECT_EQ(ADlg->ButtonYes()->text(), QStringLiteral("Reload"));
        ClickReachable(ADlg->ButtonYes());
    });
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told && !QApplication::activeModalWidget(); }, 60000))
        << "asked: " << asked << " " << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("\"Shared.bl\" was changed by another program")))
        << question.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Reload project exception occurred!"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("This file is made by a higher version of Brimlake.")))
        << shown.toStdString();
    // The window may not write its own version over the file either: the bytes on disk are still
    // those of the other program.
    EXPECT_EQ(ReadFile(file), theirs) << "the other version stays on disk";
    // The same manager must still be there, since m is used in the checks that follow.
    ASSERT_EQ(Window->ProjectManager(), m);
    EXPECT_EQ(PageTitlesOf(m->Document()), mine);
    EXPECT_TRUE(m->CanSave());
    EXPECT_TRUE(Window->Action(QStringLiteral("Act_ProjectSave"))->isEnabled());
    const QList<TBackupEntry *> &backups = m->BackupManager()->BackupList();
    ASSERT_FALSE(backups.isEmpty());
    // The newest reason for a backup is expected at the front of the list: the one made for the
    // reload, with the user's two pages in it.
    EXPECT_EQ(backups.constFirst()->BackupMode(), bmSynchronize);
    EXPECT_EQ(StoredPageTitles(backups.constFirst()->BackupFilename()), mine);
}

// A read-only project chosen with Open opens for editing, its flag
// cleared; one on a read-only disk keeps the flag and is explained.
TEST_F(ProjectDesktopAlertTest, AReadOnlyProjectOpensUnlessItMustStayReadOnly)
{
    ShowWindow();
    const QString locked = NewProject(QStringLiteral("Locked.bl"));
    ASSERT_FALSE(locked.isEmpty());
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(locked, readOnly));
    Window->OnAskOpenFileName = [locked] { return locked; };
    {
        // Any message box is a refusal: closed, and its text reported.
        bool boxed = false;
        QString boxText;
        // No box is expected here. Should one come, the driver closes it, so the test ends with
        // the box's text in its failure message and does not hang in the modal loop.
        auto refusal = DriveModal<TFrm_Dialog>(boxed, [&boxText](TFrm_Dialog *ADlg) {
            auto *box = qobject_cast<TFrm_ConfirmDlg *>(ADlg);
            boxText = box ? box->Label1->text() : QStringLiteral("another dialog");
            ClickReachable(ADlg->ButtonOK());
        });
        ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == locked; }, 60000))
            << boxText.toStdString();
        EXPECT_FALSE(boxed) << boxText.toStdString();
    }
    EXPECT_FALSE(TProjectManager::IsReadOnlyFile(locked));

    // A small disk of 8 MiB that can be switched to read-only. Where it cannot be mounted the rest
    // is skipped, but the first half, on an ordinary disk, has been checked by then.
    TSmallFileSystem disk(8 * 1024 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString stuck = disk.FilePath(QStringLiteral("Stuck.bl"));
    ASSERT_TRUE(QFile::copy(locked, stuck));
    // The copy loses its write permission while the disk still accepts changes, because
    // permissions cannot be changed on a read-only file system. That is also why the program
    // cannot clear the flag later.
    ASSERT_TRUE(QFile::setPermissions(stuck, readOnly));
    ASSERT_TRUE(disk.SetReadOnly(true));
    // Declared after disk, so it runs before disk is destroyed and the disk can be written again
    // by then.
    auto writable = qScopeGuard([&disk] { disk.SetReadOnly(false); });
    Window->OnAskOpenFileName = [stuck] { return stuck; };
    const QString text = MessageOf([this] {
        ClickMenuEntry(QStringLiteral("Mu_PersonalProjectHot"), QStringLiteral("Act_ProjectOpen"));
    });
    EXPECT_EQ(text, QStringLiteral("File cannot be opened because it is read only. Please remove the read-only "
                                   "attribute and try again."));
    EXPECT_TRUE(!Window->ProjectManager() || Window->ProjectManager()->FileName() != stuck);
    EXPECT_TRUE(TProjectManager::IsReadOnlyFile(stuck));
}

// A page exported as a fragment from the tree's menu: the outcome is told,
// a failure with the fixed text and the reason under it.
TEST_F(ProjectDesktopAlertTest, ExportingAPageFragmentSaysItIsDoneOrWhyNot)
{
    ShowWindow();
    ASSERT_NE(OpenNewProject(QStringLiteral("Parts.bl")), nullptr);
    auto *tree = dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    TBrimTreeViewItem *page = tree->FindTreeViewItem(Window->ProjectManager()->Document()->GetAllPages().first());
    ASSERT_NE(page, nullptr);
    // Both cases export the same page and differ in the target. The second target lies below a
    // plain file, where no file can be created, so the export itself has to fail.
    const struct
    {
        const char *Name;
        QString Target;
        QString Shown;
        bool Written;
    } cases[] = {
        {"written", Dir.filePath(QStringLiteral("page.bx")), QStringLiteral("Export completed."), true},
        {"below a plain file", WriteFile(QStringLiteral("plain"), "x") + QStringLiteral("/page.bx"),
         QStringLiteral("Export error."), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        UI->SaveName = c.Target;
        const QString text = MessageOf([&] {
            QMenu *pages = Window->Menu(QStringLiteral("Pop_Projects"));
            // The menu is opened by a right click on the page's row, so the export applies to that
            // page.
            ASSERT_TRUE(UserClickThroughWindow(tree->viewport(), Qt::RightButton, tree->ItemRect(page).center()));
            ASSERT_TRUE(QTest::qWaitFor([pages] { return pages->isVisible(); }, 60000));
            QAction *entry = Window->MenuEntry(QStringLiteral("Mu_ExportFragment"));
            ASSERT_TRUE(entry->isEnabled() && entry->isVisible());
            const QRect r = pages->actionGeometry(entry);
            QTest::mouseMove(pages, r.center());
            UserClick(pages, Qt::LeftButton, {}, r.center());
        });
        EXPECT_TRUE(text.startsWith(c.Shown)) << text.toStdString();
        // Checks the file and not just the message: a valid file must exist after "Export
        // completed.", and none after the error.
        EXPECT_EQ(TProjectManager::ValidateFileFormat(c.Target), c.Written);
        // "Export error." has 13 characters, so the text must have more than 14. The fixed text
        // with a mere line break after it is therefore not enough; some reason has to follow.
        if (!c.Written)
            EXPECT_GT(text.size(), c.Shown.size() + 1) << "the reason is given: " << text.toStdString();
    }
}

// The desktop's message boxes, with the test's file in place of the open dialog.
class TImportUI : public TProjectDesktopUserInterface
{
public:
    QString OpenName;
    // Filters and title are ignored, so the test also hands over files that the real dialog might
    // not offer.
    QString AskOpenFileName(const QList<TFileDialogFilter> &, const QString &) override { return OpenName; }
};

// Answers the message boxes that come one after another, each with the
// button of its answer, and records their texts.
class TMessageBoxAnswers
{
public:
    // Polls for the active message box every 20 milliseconds. The answers are used up in order,
    // true for Yes and false for No; once they have run out, a box is closed with OK. With the
    // answers {true} and two boxes, the first gets Yes and the second, a plain message, gets OK.
    explicit TMessageBoxAnswers(QList<bool> AYes) : FAnswers(std::move(AYes))
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            auto *box = qobject_cast<TFrm_ConfirmDlg *>(QApplication::activeModalWidget());
            // A box that was answered may still be on the screen at the next tick, and FLast keeps
            // it from using up a second answer. As a QPointer it becomes null when the box is
            // deleted, so a later box at the same address still counts as new.
            if (!box || !box->isVisible() || box == FLast)
                return;
            FLast = box;
            Texts << box->Label1->text();
            QPushButton *button = box->ButtonOK();
            if (!FAnswers.isEmpty())
                button = FAnswers.takeFirst() ? box->ButtonYes() : box->ButtonNo();
            // A box whose button cannot be clicked is cancelled, so that its modal loop ends and
            // the test can fail by its checks.
            if (!ClickReachable(button))
                box->done(mrCancel);
        });
        FTimer.start();
    }
    QStringList Texts;

private:
    QList<bool> FAnswers;
    QPointer<TFrm_ConfirmDlg> FLast;
    QTimer FTimer;
};

// Fragments and project files imported from the tree's menu under a page:
// the user is asked first; a page of another size is taken only when the
// user says so, a phone or tablet page takes the project's width, and a page
// of another kind of project is refused with its platform named.
TEST_F(ProjectDesktopAlertTest, ImportingAFragmentUnderAPageAsksAndTakesOnlyWhatFits)
{
    auto ui = std::make_shared<TImportUI>();
    UseProjectUI(ui);
    ShowWindow();
    // The sizes matter for the checks at the end: the open project is 375 wide and 667 high, the
    // tablet file made next is 768 by 1024.
    ASSERT_NE(OpenNewProject(QStringLiteral("Phone.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile"),
                                                          QStringLiteral("--size"), QStringLiteral("375x667")}),
              nullptr);
    const QString tablet = NewProject(QStringLiteral("tablet.bx"), {QStringLiteral("--platform"), QStringLiteral("pad"),
                                                                     QStringLiteral("--size"), QStringLiteral("768x1024")});
    const QString web = NewProject(QStringLiteral("site.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
    ASSERT_FALSE(tablet.isEmpty());
    ASSERT_FALSE(web.isEmpty());
    TProjectManager *m = Window->ProjectManager();
    TBrimPage *home = m->Document()->GetAllPages().first();
    auto *tree = dynamic_cast<TBrimProjectTree *>(m->Display());
    ASSERT_NE(tree, nullptr);

    const QString underHome =
        QStringLiteral("The data will be imported under the selected page \"%1\". Are you sure you want to continue?")
            .arg(home->Title());
    const QString otherSize =
        QStringLiteral("The imported page and current page are different in size. Are you sure you want to import?");
    // The cases run on the same open project, so ChildPages is the number of pages under home so
    // far and not per case: 0 after each of the two refusals, 1 after the tablet page, and still 1
    // after the refused website.
    const struct
    {
        const char *Name;
        QString File;
        QList<bool> Answers;
        QStringList Asked;
        int ChildPages;
    } cases[] = {
        {"not under this page", tablet, {false}, {underHome}, 0},
        {"not of another size", tablet, {true, false}, {underHome, otherSize}, 0},
        {"a tablet page", tablet, {true, true}, {underHome, otherSize}, 1},
        {"a website", web, {true}, {underHome, QStringLiteral("Cannot import this page, because you are trying to "
                                                              "import a \"Web\" page which is not compatible with "
                                                              "the current project.")},
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ui->OpenName = c.File;
        // Made anew in each round, before the menu is used, so it watches from the start and its
        // timer ends with the round.
        TMessageBoxAnswers answers(c.Answers);
        QMenu *pages = Window->Menu(QStringLiteral("Pop_Projects"));
        // The row is looked up again in each round, as an import may change the tree; home itself
        // is kept throughout.
        TBrimTreeViewItem *item = tree->FindTreeViewItem(home);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(UserClickThroughWindow(tree->viewport(), Qt::RightButton, tree->ItemRect(item).center()));
        ASSERT_TRUE(QTest::qWaitFor([pages] { return pages->isVisible(); }, 60000));
        QAction *entry = Window->MenuEntry(QStringLiteral("Mu_ImportFragment"));
        ASSERT_TRUE(entry->isEnabled() && entry->isVisible());
        const QRect r = pages->actionGeometry(entry);
        QTest::mouseMove(pages, r.center());
        UserClick(pages, Qt::LeftButton, {}, r.center());
        // The number of boxes and the end of the last one are awaited together, since an import
        // can bring a second box after the first was answered. The comparison that follows then
        // checks their texts and order.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return answers.Texts.size() == c.Asked.size() && !QApplication::activeModalWidget(); }, 60000))
            << answers.Texts.join(u'|').toStdString();
        EXPECT_EQ(answers.Texts, c.Asked);
        // Also after a refusal the manager must be back in its normal state, or the next round
        // would start in the middle of an import.
        EXPECT_EQ(m->WorkerStatus(), TWorkerStatus::psNormal);
        ASSERT_EQ(home->NodeItems().size(), c.ChildPages);
    }
    // The tablet page came in at the phone project's width, at least its height.
    auto *imported = static_cast<TBrimPage *>(home->NodeItems().constFirst());
    // The width went from 768 to the project's 375. The height stays 1024, as that is more than
    // the project's 667, while the default size is the project's own 375 by 667.
    EXPECT_EQ(imported->PageDocument()->PageSize(), QSize(375, 1024));
    EXPECT_EQ(imported->PageDocument()->DefaultPageSize(), QSize(375, 667));
    EXPECT_TRUE(tree->FindTreeViewItem(imported));
}

TEST(ProjectDesktopAlert, TheInformationPanelIsForLargeFilesAndGoesAway)
{
    QTemporaryDir dir;
    // One byte below the limit and exactly at it. The result is compared with the number 204800
    // and not with the constant, so a change of the constant fails here: 204799 bytes bring no
    // panel, 204800 do.
    for (const qint64 size : {TProjectDesktopManagerAlert::PromptFileSize - 1, TProjectDesktopManagerAlert::PromptFileSize}) {
        const QString path = dir.filePath(QString::number(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        // Closed before the question is asked, so that the buffered bytes are in the file and its
        // size is the full one.
        f.close();
        EXPECT_EQ(TProjectDesktopManagerAlert().IsOpenProjectShowPrompt(path), size >= 204800) << size;
    }
    QWidget form;
    form.resize(400, 300);
    form.show();
    // The main form is a global setting, so the earlier one is noted and put back at the end; form
    // lives no longer than this test.
    QWidget *before = GetMainForm();
    SetMainForm(&form);
    TProjectDesktopManagerAlert alert;
    alert.ShowOpenPropInfo(QStringLiteral("Loading project. Please wait..."));
    ASSERT_NE(TPopInfo::Current(), nullptr);
    EXPECT_TRUE(TPopInfo::Current()->isVisible());
    EXPECT_EQ(TPopInfo::Current()->Lab1->text(), QStringLiteral("Loading project. Please wait..."));
    alert.HideOpenPropInfo();
    // After hiding, no current panel may be left at all; one that was merely invisible would fail
    // here.
    EXPECT_EQ(TPopInfo::Current(), nullptr);
    SetMainForm(before);
}

} // namespace
} // namespace brim::test
