// The start page in the main window: the recent projects with the picture
// of their first page, the kit's own buttons, and the side panels that wait
// for a project.
#include "MainWindowFixture.h"
#include "app/FrameStartup.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "editor/UBrimPageWorker.h"
#include "components/core/UBrimRootGroup.h"
#include "resources/UAppUtils.h"
#include "support/UserInput.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QMenu>
#include <QTest>

namespace {

// Pixels of AImage within ATolerance of AColour in every channel.
int PixelsNear(const QImage &AImage, QColor AColour, int ATolerance = 24)
{
    const QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - AColour.red()) <= ATolerance && std::abs(c.green() - AColour.green()) <= ATolerance &&
                std::abs(c.blue() - AColour.blue()) <= ATolerance)
                ++n;
        }
    return n;
}

// The mean difference per channel of two pictures of the same size.
double MeanDifference(const QImage &A, const QImage &B)
{
    const QImage a = A.convertToFormat(QImage::Format_RGB32);
    const QImage b = B.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// The largest mean difference per channel of two pictures of the same size
// over squares of ASide pixels: where one shows a thing the other has not.
double WorstBlockDifference(const QImage &A, const QImage &B, int ASide)
{
    if (A.size() != B.size() || A.isNull())
        return 255;
    double worst = 0;
    for (int y = 0; y < A.height(); y += ASide)
        for (int x = 0; x < A.width(); x += ASide) {
            const QRect r(x, y, std::min(ASide, A.width() - x), std::min(ASide, A.height() - y));
            worst = std::max(worst, MeanDifference(A.copy(r), B.copy(r)));
        }
    return worst;
}

// A one-page project at APath: ACount labels and shapes in rows of ten,
// 88 x 40 each with the caption "Item N", and, when APastTheRight, one more
// shape beyond the right side of the page.
QString RowsProject(const QString &APath, TBrimPlatform APlatform, QSize APageSize, int ACount, bool APastTheRight)
{
    TBrimDocument doc;
    doc.ProjectParam()->Title = QStringLiteral("Rows");
    doc.ProjectParam()->Params.BrimPlatform = APlatform;
    doc.ProjectParam()->Params.FDefaultPageSize = APageSize;
    doc.ProjectParam()->Params.FBackgroundColor = 0xFFFFFFFFu;
    doc.MainModule()->SetTitle(QStringLiteral("Rows"));
    TBrimPage *page = doc.AddPage(doc.MainModule(), QStringLiteral("Page"));
    page->SetIsLastOpen(true);
    pugi::xml_node controls = page->PageDocument()->ControlsData();
    const auto add = [&controls](int AIndex, const char *AType, int AX, int AY) {
        pugi::xml_node c = controls.append_child("control");
        c.append_attribute("controlID") = QStringLiteral("C%1").arg(AIndex).toUtf8().constData();
        c.append_attribute("controlTypeID") = AType;
        c.append_attribute("x") = AX;
        c.append_attribute("y") = AY;
        c.append_attribute("w") = 88;
        c.append_attribute("h") = 40;
        c.append_attribute("zOrder") = AIndex;
        c.append_child("caption").text() = QStringLiteral("Item%20%1").arg(AIndex).toUtf8().constData();
    };
    for (int i = 0; i < ACount; ++i)
        add(i, i % 2 ? "Shape" : "Label", 8 + (i % 10) * 96, 8 + (i / 10) * 48);
    if (APastTheRight)
        add(ACount, "Shape", APageSize.width() + 40, 60);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.Write(buffer, true, true);
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly) || f.write(buffer.data()) != buffer.data().size())
        return {};
    return APath;
}

class MainWindowStartPage : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        THistoryProjectManager::Instance()->CleanAll();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        THistoryProjectManager::Instance()->CleanAll();
    }
    QString Gallery()
    {
        const QString file = Dir.filePath(QStringLiteral("gallery.bl"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return file;
    }
    bool StartPageShown() const { return Window->StartupFrame() && Window->StartupFrame()->isVisible(); }
    // Closes the open project with the main menu's close entry, as a user does.
    void CloseWithTheMenu()
    {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton));
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
        QAction *entry = Window->Action(QStringLiteral("Act_ProjectClose"));
        ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled());
        const QRect r = main->actionGeometry(entry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseMove(main, r.center());
        ASSERT_TRUE(brim::test::UserClick(main, Qt::LeftButton, {}, r.center()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->ProjectManager() && StartPageShown(); }, 60000));
    }
    // The top of the first page's full picture (the page image cache's), at
    // the thumbnail's width and at most its height; the cache is emptied
    // afterwards, so that the close draws the thumbnail itself.
    QImage TopOfTheFirstPage()
    {
        auto *first = dynamic_cast<TBrimPage *>(Window->ProjectManager()->Document()->GetFirstPage());
        EXPECT_NE(first, nullptr);
        if (!first)
            return {};
        EXPECT_EQ(Window->PageWorker()->CurrentPage(), first);
        const QImage page = CachedPageImage(first);
        EXPECT_FALSE(page.isNull());
        const QSize size = RecentProjectThumbSize();
        QImage top = page.scaledToWidth(size.width(), Qt::SmoothTransformation);
        top = top.copy(0, 0, size.width(), std::min(size.height(), top.height()));
        CacheManager()->Clear();
        EXPECT_TRUE(CachedPageImage(first, false).isNull());
        return top;
    }
};

TEST_F(MainWindowStartPage, RecentProjectsShowTheirFirstPageAndTheSidePanelsWaitForAProject)
{
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    QWidget *left = Window->Control(QStringLiteral("Rect_LeftPanel"));
    QWidget *right = Window->Control(QStringLiteral("Lay_RightPanel"));
    ASSERT_TRUE(left && right);
    QTRY_VERIFY_WITH_TIMEOUT(StartPageShown(), 20000);
    // Nothing to show in them yet: the start page has the width.
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());

    const QString file = Gallery();
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    EXPECT_FALSE(StartPageShown());
    EXPECT_TRUE(left->isVisible());
    EXPECT_TRUE(right->isVisible());
    // The first page as the page image cache has it, at the thumbnail's size.
    auto *first = dynamic_cast<TBrimPage *>(Window->ProjectManager()->Document()->GetFirstPage());
    ASSERT_NE(first, nullptr);
    const QImage page = CachedPageImage(first);
    ASSERT_FALSE(page.isNull());
    QImage expected = page.scaledToWidth(96, Qt::SmoothTransformation);
    expected = expected.copy(0, 0, 96, std::min(60, expected.height()));

    // The tree's search box open when the project closes.
    TVXSpeedButton *search = Window->MainProjectPanel()->Btn_Search;
    ASSERT_TRUE(search->isVisible());
    brim::test::UserClick(search, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Window->MainProjectPanel()->Edt_Search->isVisible(), 10000);

    ASSERT_TRUE(Window->CloseProject(true));
    QTRY_VERIFY_WITH_TIMEOUT(StartPageShown(), 20000);
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
    // Nothing of the closed project stays on the start page.
    const QRect shownPage(Window->StartupFrame()->mapTo(Window.get(), QPoint(0, 0)), Window->StartupFrame()->size());
    for (TVxSearchEdit *box : Window->findChildren<TVxSearchEdit *>())
        EXPECT_FALSE(box->isVisible() && shownPage.intersects(QRect(box->mapTo(Window.get(), QPoint(0, 0)), box->size())))
            << box->objectName().toStdString();
    const QList<QLabel *> rows = Window->StartupFrame()->HistoryRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->property("TagString").toString(), file);
    QLabel *thumb = TFrameStartup::RowThumb(rows.first());
    ASSERT_NE(thumb, nullptr);
    ASSERT_TRUE(thumb->isVisible());
    EXPECT_TRUE(thumb->property("pagePicture").toBool());
    const QImage shown = thumb->pixmap().toImage();
    EXPECT_LT(MeanDifference(shown, expected), 6.0);
    // The picture is on screen beside the project's name, not blank.
    const QImage row = rows.first()->grab().toImage();
    const QRect area = thumb->geometry();
    EXPECT_LT(PixelsNear(row.copy(area), Qt::white, 8), area.width() * area.height() * 9 / 10);
    EXPECT_GE(rows.first()->contentsRect().left(), area.right());

    // A project without a picture yet shows the file's sign, never an empty box.
    THistoryProjectManager::Instance()->AddProject(NewProject(QStringLiteral("fresh.bl")));
    QTRY_COMPARE_WITH_TIMEOUT(Window->StartupFrame()->HistoryRows().size(), 2, 20000);
    QLabel *fresh = TFrameStartup::RowThumb(Window->StartupFrame()->HistoryRows().first());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->property("pagePicture").toBool());
    EXPECT_FALSE(fresh->pixmap().isNull());

    // A click on the row opens the project with its panels.
    brim::test::UserClick(Window->StartupFrame()->HistoryRows().last(), Qt::LeftButton, {}, QPoint(80, 10));
    QTRY_VERIFY_WITH_TIMEOUT(Window->ProjectManager() && Window->ProjectManager()->FileName() == file, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(left->isVisible() && right->isVisible() && !StartPageShown(), 20000);
}

// The start page's demo link opens the demo the program ships, also on
// the first start when the user's copy of it is not there yet.
// Closed before the page image cache held its picture, the shown first page
// is drawn for the thumbnail on the spot: the same picture as the top of
// the full page image.
TEST_F(MainWindowStartPage, ARecentProjectClosedWithoutACachedPictureShowsTheTopOfItsFirstPage)
{
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    const QString file = Gallery();
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    const QImage expected = TopOfTheFirstPage();
    ASSERT_FALSE(expected.isNull());

    CloseWithTheMenu();
    if (HasFatalFailure())
        return;
    const QImage stored(RecentProjectThumbFile(file));
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_LT(MeanDifference(stored, expected), 6.0);
    const QList<QLabel *> rows = Window->StartupFrame()->HistoryRows();
    ASSERT_EQ(rows.size(), 1);
    QLabel *thumb = TFrameStartup::RowThumb(rows.first());
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(thumb->property("pagePicture").toBool());
}

// The thumbnail drawn at its own size shows what the full page picture shows
// there, part by part: rows of small captions, and a page whose component
// lies beyond its right side (the picture widens, as the full one does).
TEST_F(MainWindowStartPage, TheDrawnThumbnailShowsTheTopOfTheFullPagePicture)
{
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    struct TCase
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Page;
        int Count;
        bool PastTheRight;
    };
    const TCase cases[] = {
        {"rows of captions on a web page", MtWeb, QSize(1000, 1200), 60, false},
        {"a desktop page with a component beyond its right side", MtDesktop, QSize(1000, 800), 30, true},
    };
    int index = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = RowsProject(Dir.filePath(QStringLiteral("rows-%1.bl").arg(index++)), c.Platform, c.Page,
                                         c.Count, c.PastTheRight);
        ASSERT_FALSE(file.isEmpty());
        ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
        ASSERT_EQ(Window->PageWorker()->RootGroup()->Items().size(), c.Count + (c.PastTheRight ? 1 : 0));
        const QImage expected = TopOfTheFirstPage();
        ASSERT_FALSE(expected.isNull());

        CloseWithTheMenu();
        if (HasFatalFailure())
            return;
        const QImage stored(RecentProjectThumbFile(file));
        ASSERT_EQ(stored.size(), expected.size());
        // Not blank: the components are in it.
        const int area = stored.width() * stored.height();
        EXPECT_GT(area - PixelsNear(stored, Qt::white, 8), area / 50);
        EXPECT_LT(MeanDifference(stored, expected), 6.0);
        EXPECT_LT(WorstBlockDifference(stored, expected, 8), 24.0);
        // The start page shows it.
        const QList<QLabel *> rows = Window->StartupFrame()->HistoryRows();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.first()->property("TagString").toString(), file);
        QLabel *thumb = TFrameStartup::RowThumb(rows.first());
        ASSERT_NE(thumb, nullptr);
        EXPECT_TRUE(thumb->isVisible());
        EXPECT_TRUE(thumb->property("pagePicture").toBool());
    }
}

// A project closed as it was opened keeps the thumbnail drawn from that very
// file (a large page takes long to draw); once the file changes on disk the
// close draws it again.
TEST_F(MainWindowStartPage, AProjectClosedUnchangedKeepsItsThumbnailUntilItsFileChanges)
{
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    const QString file = RowsProject(Dir.filePath(QStringLiteral("rows-kept.bl")), MtWeb, QSize(1000, 1200), 60, false);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    const QImage expected = TopOfTheFirstPage();
    ASSERT_FALSE(expected.isNull());
    CloseWithTheMenu();
    if (HasFatalFailure())
        return;
    const QString thumbFile = RecentProjectThumbFile(file);
    const QString source = QImageReader(thumbFile).text(QStringLiteral("Source"));
    ASSERT_FALSE(source.isEmpty());
    EXPECT_LT(MeanDifference(QImage(thumbFile), expected), 6.0);

    // A picture no close would draw, recorded as drawn from the file.
    QImage marker(expected.size(), QImage::Format_ARGB32);
    marker.fill(Qt::magenta);
    marker.setText(QStringLiteral("Source"), source);
    ASSERT_TRUE(marker.save(thumbFile, "PNG"));
    const auto isMarker = [&thumbFile] {
        const QImage stored(thumbFile);
        return !stored.isNull() && stored.pixel(stored.width() / 2, stored.height() / 2) == QColor(Qt::magenta).rgb();
    };

    const auto openAndClose = [&] {
        ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
        CloseWithTheMenu();
    };
    openAndClose();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(isMarker()) << "closed as it was opened, the project keeps its thumbnail";

    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(file).lastModified().addSecs(90), QFileDevice::FileModificationTime));
    }
    openAndClose();
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(isMarker()) << "the file changed: its thumbnail is drawn again";
    EXPECT_LT(MeanDifference(QImage(thumbFile), expected), 6.0);
    EXPECT_NE(QImageReader(thumbFile).text(QStringLiteral("Source")), source);
}

TEST_F(MainWindowStartPage, TheDemoLinkOpensTheShippedDemo)
{
    QFile::remove(GetDemoDir() + QStringLiteral("/Demo.bl"));
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(StartPageShown(), 20000);
    TVxlabel *demo = Window->StartupFrame()->Txt_OpenDemo;
    QTRY_VERIFY_WITH_TIMEOUT(demo->isVisible() && !demo->text().isEmpty(), 20000);
    ASSERT_TRUE(brim::test::UserClick(demo));
    QTRY_VERIFY_WITH_TIMEOUT(Window->ProjectManager() && Window->ProjectManager()->Document(), 20000);
    TProjectManager *m = Window->ProjectManager();
    EXPECT_EQ(m->FileName(), GetDemoDir() + QStringLiteral("/Demo.bl"));
    QStringList titles;
    for (TBrimPage *page : m->Document()->GetAllPages())
        titles << page->Title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Welcome"), QStringLiteral("Sign in"), QStringLiteral("Home")}));
    // The demo is shown read-only and is no recent project of the user's.
    ASSERT_NE(m->Display(), nullptr);
    EXPECT_EQ(m->Display()->GetProjectStatus(), TProjectStatus::psReadonly);
    EXPECT_FALSE(THistoryProjectManager::Instance()->HistoryList().contains(m->FileName(), Qt::CaseInsensitive));
}

TEST_F(MainWindowStartPage, ActionsAreTheKitsButtonsWithPictures)
{
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(StartPageShown(), 20000);
    TFrameStartup *start = Window->StartupFrame();
    start->SelectTab(0);
    QCoreApplication::processEvents();
    // The primary button is filled in the link colour with a white caption
    // and picture; the others are white with a picture in dark ink.
    const QImage primary = start->Btn_NewPersonal->grab().toImage();
    const int area = primary.width() * primary.height();
    EXPECT_GT(PixelsNear(primary, VxTheme::Argb(VxTheme::LinkRed)), area / 2);
    EXPECT_GT(PixelsNear(primary, Qt::white, 40), 20);
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(start->Btn_OpenPersonal),
                               static_cast<QAbstractButton *>(start->Rect_Open)}) {
        ASSERT_TRUE(b->isVisible()) << b->objectName().toStdString();
        const QImage img = b->grab().toImage();
        EXPECT_GT(PixelsNear(img, Qt::white, 8), img.width() * img.height() / 2) << b->objectName().toStdString();
        // The picture at the left end: ink on the white.
        const QImage left = img.copy(2, 2, 28, img.height() - 4);
        EXPECT_GT(left.width() * left.height() - PixelsNear(left, Qt::white, 40), 6) << b->objectName().toStdString();
    }
    // The caption shows whole.
    EXPECT_EQ(start->Btn_OpenPersonal->text(), start->Btn_OpenPersonal->Text());
    EXPECT_GE(start->Btn_OpenPersonal->width(),
              start->Btn_OpenPersonal->fontMetrics().horizontalAdvance(start->Btn_OpenPersonal->Text()) + 16 + 12);

    // The menu button opens the open menu below the open button.
    brim::test::UserClick(start->Rect_Open, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(start->Pop_OpenProject->isVisible(), 10000);
    start->Pop_OpenProject->close();

    start->SelectTab(1);
    QCoreApplication::processEvents();
    for (TVxIconButton *b : {start->Btn_NewCollaboration, start->Btn_OpenCollaboration, start->Btn_TeamManager}) {
        ASSERT_TRUE(b->isVisible());
        EXPECT_FALSE(b->Bitmap().isNull()) << b->objectName().toStdString();
        EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
    }
    start->SelectTab(0);
}

// The demo is read-only: Ctrl+S after an edit asks for a file of the user's
// own and leaves the demo as shipped; the next "Open demo" opens it
// unchanged while the user's copy keeps the edit.
TEST_F(MainWindowStartPage, TheDemoIsNeverWrittenOverAndSaveAsksForAFileOfTheUsers)
{
    class TAskingUI : public brim::test::TSaveAsProjectUI
    {
    public:
        int Asked = 0;
        QString AskSaveFileName(const QList<TFileDialogFilter> &AFilters, const QString &AExt,
                                const QString &AName) override
        {
            ++Asked;
            return TSaveAsProjectUI::AskSaveFileName(AFilters, AExt, AName);
        }
    };
    auto ui = std::make_shared<TAskingUI>();
    ui->SaveName = Dir.filePath(QStringLiteral("My demo.bl"));
    UseProjectUI(ui);
    const QString demoFile = GetDemoDir() + QStringLiteral("/Demo.bl");
    QFile::remove(demoFile);
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(StartPageShown(), 20000);
    TVxlabel *demo = Window->StartupFrame()->Txt_OpenDemo;
    QTRY_VERIFY_WITH_TIMEOUT(demo->isVisible() && !demo->text().isEmpty(), 20000);
    ASSERT_TRUE(brim::test::UserClick(demo));
    QTRY_VERIFY_WITH_TIMEOUT(Window->PageWorker() && Window->PageWorker()->CurrentPage(), 20000);
    QFile shipped(demoFile);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray before = shipped.readAll();
    shipped.close();
    const int count = Window->PageWorker()->RootGroup()->Items().size();

    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), QPoint(200, 200)));
    QTRY_COMPARE_WITH_TIMEOUT(Window->PageWorker()->RootGroup()->Items().size(), count + 1, 10000);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S));
    EXPECT_EQ(ui->Asked, 1) << "Ctrl+S on the demo asks for a file name";
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(shipped.readAll(), before) << "the demo is not written over";
    shipped.close();
    EXPECT_EQ(Window->ProjectManager()->FileName(), ui->SaveName) << "the user's copy is the project now";
    ASSERT_TRUE(QFile::exists(ui->SaveName));

    // Saving the copy again writes it, without asking.
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), QPoint(300, 260)));
    QTRY_COMPARE_WITH_TIMEOUT(Window->PageWorker()->RootGroup()->Items().size(), count + 2, 10000);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S));
    EXPECT_EQ(ui->Asked, 1);

    // The next "Open demo" opens the demo as shipped; the copy keeps its edits.
    ASSERT_TRUE(Window->CloseProject(false));
    QTRY_VERIFY_WITH_TIMEOUT(StartPageShown() && demo->isVisible(), 20000);
    ASSERT_TRUE(brim::test::UserClick(demo));
    QTRY_VERIFY_WITH_TIMEOUT(Window->ProjectManager() && Window->ProjectManager()->FileName() == demoFile &&
                                 Window->PageWorker() && Window->PageWorker()->CurrentPage(),
                             20000);
    EXPECT_EQ(Window->PageWorker()->RootGroup()->Items().size(), count);
    ASSERT_TRUE(Window->CloseProject(false));
    ASSERT_TRUE(Window->OpenProjectFromFile(ui->SaveName, true));
    EXPECT_EQ(Window->PageWorker()->RootGroup()->Items().size(), count + 2);
}

// Saving the demo proposes the user's Documents folder, never the demo's own;
// choosing the demo itself asks again rather than failing with a wrong
// reason. The saved copy is the user's project: its page commands work at once.
TEST_F(MainWindowStartPage, SavingTheDemoProposesDocumentsAndTheCopysPagesCanBeEdited)
{
    class TChoosingUI : public brim::test::TSaveAsProjectUI
    {
    public:
        QStringList Proposed, Answers, Messages;
        QString AskSaveFileName(const QList<TFileDialogFilter> &, const QString &, const QString &AName) override
        {
            Proposed << AName;
            return Answers.isEmpty() ? QString() : Answers.takeFirst();
        }
        void Ok(const QString &AText, const QString &) override { Messages << AText; }
        void OkWithLink(const QString &AText, const QString &, const QString &, const QString &) override
        {
            Messages << AText;
        }
    };
    auto ui = std::make_shared<TChoosingUI>();
    const QString demoFile = GetDemoDir() + QStringLiteral("/Demo.bl");
    const QString mine = Dir.filePath(QStringLiteral("Mine.bl"));
    ui->Answers = {demoFile, mine};
    UseProjectUI(ui);
    QFile::remove(demoFile);
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(StartPageShown(), 20000);
    TVxlabel *demo = Window->StartupFrame()->Txt_OpenDemo;
    QTRY_VERIFY_WITH_TIMEOUT(demo->isVisible() && !demo->text().isEmpty(), 20000);
    ASSERT_TRUE(brim::test::UserClick(demo));
    QTRY_VERIFY_WITH_TIMEOUT(Window->PageWorker() && Window->PageWorker()->CurrentPage(), 20000);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    QWidget *add = Window->MainProjectPanel()->Btn_NewPage;
    ASSERT_TRUE(QTest::qWaitFor([add] { return add->isVisible() && !add->isEnabled(); }, 60000))
        << "the demo's pages are read-only";
    QFile shipped(demoFile);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray before = shipped.readAll();
    shipped.close();

    const int count = Window->PageWorker()->RootGroup()->Items().size();
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), QPoint(200, 200)));
    QTRY_COMPARE_WITH_TIMEOUT(Window->PageWorker()->RootGroup()->Items().size(), count + 1, 10000);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S));

    const QString documents = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .absoluteFilePath();
    ASSERT_EQ(ui->Proposed.size(), 2) << "choosing the demo itself asks again";
    for (const QString &proposed : std::as_const(ui->Proposed)) {
        EXPECT_EQ(QFileInfo(proposed).absolutePath(), documents) << proposed.toStdString();
        EXPECT_TRUE(proposed.endsWith(QStringLiteral(".bl"))) << proposed.toStdString();
    }
    EXPECT_TRUE(ui->Messages.isEmpty()) << ui->Messages.join(u'|').toStdString();
    EXPECT_EQ(Window->ProjectManager()->FileName(), mine);
    ASSERT_TRUE(QFile::exists(mine));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(shipped.readAll(), before) << "the demo is not written over";
    shipped.close();

    // The copy's page commands work without closing and reopening it.
    ASSERT_TRUE(QTest::qWaitFor([add] { return add->isVisible() && add->isEnabled(); }, 60000));
    const int pages = doc->GetAllPageCount();
    brim::test::UserClick(add, Qt::LeftButton, {}, add->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([doc, pages] { return doc->GetAllPageCount() == pages + 1; }, 60000));
    TBrimProjectTree *tree = Window->MainProjectPanel()->findChild<TBrimProjectTree *>();
    ASSERT_NE(tree, nullptr);
    TBrimTreeViewItem *item = tree->FindTreeViewItem(doc->GetAllPages().first());
    ASSERT_NE(item, nullptr);
    const QRect row = tree->ItemRect(item);
    ASSERT_TRUE(tree->viewport()->rect().contains(row.center()));
    QMenu *menu = Window->Menu(QStringLiteral("Pop_Projects"));
    ASSERT_TRUE(brim::test::UserClickThroughWindow(tree->viewport(), Qt::RightButton, row.center()));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    for (const char *entry : {"Mu_ProjectNewPage", "Mu_ProjectRename", "Mu_ProjectDelete", "Mu_ProjectClone"})
        EXPECT_TRUE(Window->MenuEntry(QLatin1String(entry))->isEnabled()) << entry;
    menu->hide();
}

// A recent row's menu as the user opens it with the right button: a team
// project's row offers no folder to open; "Remove" takes one row away, "Clear
// all" every row. The tab the user picks is the one the next start shows.
TEST_F(MainWindowStartPage, TheRowMenuRemovesOrClearsAndTheChosenTabIsKept)
{
    const QString mine = NewProject(QStringLiteral("mine.bl"));
    ASSERT_FALSE(mine.isEmpty());
    const QString ours = Dir.filePath(QStringLiteral("ours.blt"));
    ASSERT_TRUE(QFile::copy(mine, ours));
    const QString other = NewProject(QStringLiteral("other.bl"));
    ASSERT_FALSE(other.isEmpty());
    for (const QString &f : {other, mine, ours})
        THistoryProjectManager::Instance()->AddProject(f);
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(QTest::qWaitFor([this] { return StartPageShown(); }, 60000));
    TFrameStartup *start = Window->StartupFrame();
    ASSERT_TRUE(QTest::qWaitFor([start] { return start->HistoryRows().size() == 3; }, 60000));
    const QList<QLabel *> rows = start->HistoryRows();
    EXPECT_EQ(rows[0]->property("FullText").toString(), QStringLiteral("{ ours }"));
    EXPECT_EQ(rows[1]->property("FullText").toString(), QStringLiteral("mine"));
    EXPECT_EQ(rows[2]->property("FullText").toString(), QStringLiteral("other"));

    QMenu *menu = start->PopupMenu1;
    auto openMenu = [menu](QLabel *ARow) {
        ASSERT_TRUE(brim::test::UserClickThroughWindow(ARow, Qt::RightButton, QPoint(80, ARow->height() / 2)));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    };
    auto entries = [menu] {
        QStringList shown;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                shown << a->text();
        return shown;
    };
    openMenu(rows[0]);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Open project"), QStringLiteral("Remove"),
                                      QStringLiteral("Clear all")}));
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000));
    openMenu(rows[1]);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Open project"),
                                      QStringLiteral("Open the folder where this project is"),
                                      QStringLiteral("Remove"), QStringLiteral("Clear all")}));
    auto choose = [menu](QAction *AEntry) {
        const QRect r = menu->actionGeometry(AEntry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseMove(menu, r.center());
        brim::test::UserClick(menu, Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000));
    };
    choose(start->Mem_RemoveProject);
    ASSERT_TRUE(QTest::qWaitFor([start] { return start->HistoryRows().size() == 2; }, 60000));
    EXPECT_EQ(start->HistoryRows()[0]->property("TagString").toString(), ours);
    EXPECT_EQ(start->HistoryRows()[1]->property("TagString").toString(), other);
    EXPECT_FALSE(THistoryProjectManager::Instance()->HistoryList().contains(mine));
    EXPECT_TRUE(QFileInfo::exists(mine)) << "only the entry goes, never the file";

    openMenu(start->HistoryRows()[1]);
    choose(start->Mem_CleanAll);
    ASSERT_TRUE(QTest::qWaitFor([start] { return start->HistoryRows().isEmpty(); }, 60000));
    EXPECT_TRUE(THistoryProjectManager::Instance()->HistoryList().isEmpty());

    // The collaboration tab picked with the mouse shows its buttons, and the
    // next window opens on it.
    TVxTabButtonBar *tabs = start->Tab_Collaboration;
    ASSERT_EQ(tabs->ItemCount(), 2);
    ASSERT_TRUE(brim::test::UserClick(tabs->Items().at(1), Qt::LeftButton));
    ASSERT_TRUE(QTest::qWaitFor([start] { return start->Btn_NewCollaboration->isVisible(); }, 60000));
    EXPECT_FALSE(start->Btn_NewPersonal->isVisible());
    Window.reset();
    ShowWindow(1280, 800);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(QTest::qWaitFor([this] { return StartPageShown(); }, 60000));
    EXPECT_EQ(Window->StartupFrame()->Tab_Collaboration->SelectedIndex(), 1);
    EXPECT_TRUE(Window->StartupFrame()->Btn_NewCollaboration->isVisible());
    EXPECT_FALSE(Window->StartupFrame()->Btn_NewPersonal->isVisible());
    ASSERT_TRUE(brim::test::UserClick(Window->StartupFrame()->Tab_Collaboration->Items().at(0), Qt::LeftButton));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->StartupFrame()->Btn_NewPersonal->isVisible(); }, 60000));
}

} // namespace
