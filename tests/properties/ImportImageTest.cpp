// The import image dialog against a loopback stand-in of the web and of the
// image-search service, and the file routines beside it.
#include "libs/vxcoms/VXControls.h"
#include "support/UserInput.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "properties/image/FormImportImage.h"
#include "properties/image/UBrimUtils.h"
#include "resources/UAppUtils.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikSystemUtils.h"
#include "vx/VxTestUtil.h"
#include "vx/VxWait.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using brim::test::ServiceStandIn;
using brim::test::TRecordedRequest;
using brim::test::TStandInReply;

namespace {

// Runs the import dialog against a local server that plays both the web and the image search, then
// tests ImportImage and the file helpers around it. SelectMethod picks one of three ways: 0 for a
// local file, 1 for a web address and 2 for the search. Web and search loading goes on after the
// triggering call returns, so tests wait until it ends before they look at previews, labels and
// the requests the server recorded. ImportImage blocks in a modal dialog, so the steps that drive
// it are registered with WhenModal before the call.
const char *const KKey = "0123456789abcdef0123456789abcdef";

// Encodes a picture of one colour as PNG in memory, so that replies and files have a known size in
// pixels without stored test data.
QByteArray PngBytes(int w, int h, QRgb color = 0xFF3366CC)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The type is given apart from the body, so a reply can claim a type that its bytes do not have.
TStandInReply Reply(const QByteArray &body, const QByteArray &type, int status = 200)
{
    TStandInReply r;
    r.Status = status;
    r.ContentType = type;
    r.Body = body;
    return r;
}

// Each test gets its own server, with the service settings pointed at it, and a dialog that is
// already shown. The server has to be running before the dialog is created, and teardown takes the
// dialog away first.
class ImportImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.StartAsService([](TServiceSettings &s, const QString &base) {
            s.ClientVersion = QStringLiteral("9.9.9");
            s.ImageSearchApiHost = base;
            // The photo host is kept without its scheme, so that part is cut off the base address.
            // The %1 takes the farm number, so farm 5 becomes /farm5.
            s.ImageSearchPhotoHost = base.mid(int(strlen("http://"))) + QStringLiteral("/farm%1");
            s.ImageSearchKey = QString::fromLatin1(KKey);
        }));
        Server.On(QStringLiteral("/pic.png"), [](const TRecordedRequest &) { return Reply(PngBytes(40, 30), "image/png"); });
        Server.On(QStringLiteral("/charset.png"),
                  [](const TRecordedRequest &) { return Reply(PngBytes(40, 30), "image/png; charset=binary"); });
        Server.On(QStringLiteral("/page.html"),
                  [](const TRecordedRequest &) { return Reply("<html>not a picture</html>", "text/html"); });
        // 64 KiB of the letter x under a picture type: the type check lets this pass, so it is
        // left to the size limit to refuse it.
        Server.On(QStringLiteral("/big.png"),
                  [](const TRecordedRequest &) { return Reply(QByteArray(64 * 1024, 'x'), "image/png"); });
        Dlg = std::make_unique<TFrm_ImportImage>();
        // Shown, as the program shows it: its buttons are clicked.
        Dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dlg.get()));
    }
    void TearDown() override
    {
        Dlg.reset();
        // Requests can outlive the dialog that started them. The settings provider is removed only
        // after the count has been waited down to 0, so that no request is left running without
        // it.
        EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
        SetServiceSettingsProvider(nullptr);
    }

    QString Url(const QString &path) const { return Server.BaseURL() + path; }
    // Both waits end when the loading flag drops, whether the download worked or failed, and give
    // up after 10 seconds. Tests must therefore check the outcome separately.
    bool WaitWeb() { return vxtest::WaitUntil([this] { return !Dlg->IsWebLoading(); }, 10000); }
    bool WaitSearch() { return vxtest::WaitUntil([this] { return !Dlg->IsFlickerLoading(); }, 10000); }
    int CountOf(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. Path holds no query, so /pic.png is
        // also counted when a client version is appended to the request.
        for (const TRecordedRequest &r : Server.Requests())
            n += r.Method == method && r.Path == path;
        return n;
    }

    ServiceStandIn Server;
    std::unique_ptr<TFrm_ImportImage> Dlg;
    QTemporaryDir Tmp;
};

TEST_F(ImportImageTest, TheMethodListShowsWholeWithoutAScrollBar)
{
    Dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dlg.get()));
    QListWidget *list = Dlg->ListBox1;
    ASSERT_EQ(list->count(), 3);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    for (int i = 0; i < list->count(); ++i)
        EXPECT_LE(list->visualItemRect(list->item(i)).right(), list->viewport()->rect().right()) << i;
    // A click on an entry shows its page.
    brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    // The click goes to the viewport, because that is the child widget of a list that receives the
    // mouse.
    EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(ImportImageTest, LocalPictureLoadsAndAnUnreadableOneShowsTheMessage)
{
    const QString file = Tmp.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(brim::test::WriteFile(file, PngBytes(300, 200)));
    Dlg->SelectMethod(0);
    QString next = file;
    // Takes the place of the file chooser. It reads next by reference, so later steps only change
    // next and open again.
    Dlg->ChooseFileProc = [&](QWidget *) { return next; };
    Dlg->OpenImageFile();
    EXPECT_EQ(Dlg->Img_Local->Bitmap().size(), QSize(300, 200));
    EXPECT_EQ(Dlg->Edt_Local->text(), file);
    // The button gives way to the picture and has to come back when a file cannot be read, as
    // checked below.
    EXPECT_TRUE(Dlg->Btn_OpenFile->isHidden());
    EXPECT_EQ(Dlg->GetImageURL(), file);
    EXPECT_EQ(Dlg->GetImageBitmap().size(), QSize(300, 200));
    EXPECT_TRUE(Dlg->Btn_Local_Folder->isEnabled());

    // A folder cannot be read as a file: the message, and the cross again.
    next = Tmp.path();
    QString shown;
    // This has to be registered before OpenImageFile, because the message box blocks that call
    // until it is closed. Only the presence of a label is recorded, not its text.
    vxtest::WhenModal([&](QWidget *w) {
        shown = w->findChildren<QLabel *>().isEmpty() ? QString() : QStringLiteral("shown");
        static_cast<QDialog *>(w)->done(1);
    });
    Dlg->OpenImageFile();
    EXPECT_EQ(shown, QStringLiteral("shown"));
    EXPECT_FALSE(Dlg->Btn_OpenFile->isHidden());

    // Bytes that are no picture empty the preview without a message.
    const QString junk = Tmp.filePath(QStringLiteral("junk.png"));
    ASSERT_TRUE(brim::test::WriteFile(junk, "no picture"));
    next = junk;
    Dlg->OpenImageFile();
    // The file itself can be read, so there is no read error to show. The preview becomes null and
    // GetImageURL empty, so the caller gets neither a picture nor a name.
    EXPECT_TRUE(Dlg->Img_Local->Bitmap().isNull());
    EXPECT_TRUE(Dlg->GetImageURL().isEmpty());
}

TEST_F(ImportImageTest, WebPictureThroughTheButtonChecksTheTypeFirst)
{
    Dlg->SelectMethod(1);
    Dlg->Edt_Web->setText(Url(QStringLiteral("/pic.png")));
    brim::test::UserClick(Dlg->Btn_Web_Download, Qt::LeftButton);
    // Checked right after the click: loading is under way and the result is not there yet.
    EXPECT_TRUE(Dlg->IsWebLoading());
    ASSERT_TRUE(WaitWeb());
    EXPECT_EQ(Dlg->Img_Web->Bitmap().size(), QSize(40, 30));
    EXPECT_FALSE(Dlg->Img_Web->isHidden());
    EXPECT_TRUE(Dlg->Lab_Web_info->isHidden());
    // The button asks for the headers first and fetches the picture only once the type has passed,
    // which makes one HEAD and one GET.
    EXPECT_EQ(CountOf("HEAD", QStringLiteral("/pic.png")), 1);
    ASSERT_EQ(CountOf("GET", QStringLiteral("/pic.png")), 1);
    // The client version is added to the request only; GetImageURL still returns the address as
    // typed.
    EXPECT_EQ(Server.Last().QueryValue(QStringLiteral("clientversion")), QStringLiteral("9.9.9"));
    EXPECT_EQ(Dlg->GetImageURL(), Url(QStringLiteral("/pic.png")));
}

// Button and Enter differ in one case: the button refuses a type with a parameter, such as
// image/png with a charset, while Enter accepts it. The remaining rows are refused.
TEST_F(ImportImageTest, WrongTypesAndOversizedRepliesAreRefusedOnEveryPath)
{
    Dlg->SelectMethod(1);
    // The cap of 4096 bytes lies below the 65536 of big.png and above the small 40 by 30 picture,
    // so the size decides only in the two rows about the cap.
    Dlg->MaxImageSize = 4096;
    struct Case
    {
        const char *name;
        const char *path;
        bool enter;
        bool accepted;
    } cases[] = {
        {"html through the button", "/page.html", false, false},
        {"html through Enter", "/page.html", true, false},
        {"type with a parameter through the button", "/charset.png", false, false},
        {"type with a parameter through Enter", "/charset.png", true, true},
        {"over the cap through Enter", "/big.png", true, false},
        {"over the cap through the button", "/big.png", false, false},
        {"missing address", "/nothing.png", true, false},
        {"no web address", "file:///etc/hostname", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each row, or a picture accepted in one row would still be there in the
        // next.
        Dlg->Img_Web->SetBitmap(QImage());
        const QString path = QString::fromLatin1(c.path);
        // A path gets the server address in front, while the file address is passed on unchanged
        // to show that it is not loaded.
        Dlg->Edt_Web->setText(path.startsWith(QLatin1Char('/')) ? Url(path) : path);
        if (c.enter) {
            Dlg->Edt_Web->setFocus();
            QTest::keyClick(Dlg->Edt_Web, Qt::Key_Return);
        } else {
            brim::test::UserClick(Dlg->Btn_Web_Download, Qt::LeftButton);
        }
        ASSERT_TRUE(WaitWeb());
        EXPECT_EQ(!Dlg->Img_Web->Bitmap().isNull(), c.accepted);
        if (!c.accepted) {
            // A refusal looks the same whatever its cause: the preview is hidden, one general
            // message is shown and the caller gets no address.
            EXPECT_TRUE(Dlg->Img_Web->isHidden());
            EXPECT_EQ(Dlg->Lab_Web_info->text(), QStringLiteral("Failed to download image."));
            EXPECT_TRUE(Dlg->GetImageURL().isEmpty());
        }
    }
    // The dialog stays open: Enter in the field does not close it.
    EXPECT_EQ(Dlg->result(), 0);
}

TEST_F(ImportImageTest, ImageDownloadStopsAtTheCap)
{
    auto *d = new TBrimImageDownload(Url(QStringLiteral("/big.png")));
    // 1000 bytes against a body of 65536, so the cap is passed well before the end.
    d->MaxSize = 1000;
    bool failed = false, done = false;
    d->OnFailedProc = [&] { failed = true; };
    d->OnCompleteProc = [&] { done = true; };
    d->Start();
    // Waits for either callback, so that a download that wrongly completes is caught by the checks
    // below and not by the timeout.
    ASSERT_TRUE(vxtest::WaitUntil([&] { return failed || done; }, 10000));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(done);
}

TEST_F(ImportImageTest, SearchRequestsPagesAndFillsTheGrid)
{
    // The answer is JSON wrapped in a function call. The first two ids lead to picture addresses,
    // while the third holds path characters that must not get into one.
    QString reply = QStringLiteral(
        "jsonFlickrApi({\"photos\":{\"photo\":[{\"id\":\"11\",\"secret\":\"aa\",\"server\":\"srv\",\"farm\":5},"
        "{\"id\":\"12\",\"secret\":\"bb\",\"server\":\"srv\",\"farm\":5},"
        "{\"id\":\"../x\",\"secret\":\"bb\",\"server\":\"srv\",\"farm\":5}]},\"stat\":\"ok\"})");
    // The handler reads reply at the time of each request, so the assignment further down changes
    // the answer for the next page.
    Server.On(QStringLiteral("/services/rest"),
              [&](const TRecordedRequest &) { return Reply(reply.toUtf8(), "text/javascript"); });
    // A picture address is built from farm, server, id and secret: 5, srv, 11 and aa give
    // /farm5/srv/11_aa.jpg. The second picture answers with a page and must fail.
    Server.On(QStringLiteral("/farm5/srv/11_aa.jpg"),
              [](const TRecordedRequest &) { return Reply(PngBytes(60, 20), "image/jpeg"); });
    Server.On(QStringLiteral("/farm5/srv/12_bb.jpg"),
              [](const TRecordedRequest &) { return Reply("<html/>", "text/html"); });
    Dlg->SelectMethod(2);
    Dlg->ImageGrid->resize(610, 400);
    Dlg->Edt_Flickr->setText(QStringLiteral("red car"));
    Dlg->Edt_Flickr->setFocus();
    QTest::keyClick(Dlg->Edt_Flickr, Qt::Key_Return);
    ASSERT_TRUE(WaitSearch());
    ASSERT_EQ(CountOf("GET", QStringLiteral("/services/rest")), 1);
    // Picture downloads follow the search, so the last request may be one of them. The search is
    // therefore picked out by its path.
    const TRecordedRequest search = [&] {
        for (const TRecordedRequest &r : Server.Requests())
            if (r.Path == QLatin1String("/services/rest"))
                return r;
        return TRecordedRequest();
    }();
    EXPECT_EQ(search.QueryValue(QStringLiteral("method")), QStringLiteral("flickr.photos.search"));
    EXPECT_EQ(search.QueryValue(QStringLiteral("api_key")), QString::fromLatin1(KKey));
    EXPECT_EQ(search.QueryValue(QStringLiteral("format")), QStringLiteral("json"));
    EXPECT_EQ(search.QueryValue(QStringLiteral("sort")), QStringLiteral("relevance"));
    // Pages count from 0, and the page size matches the grid: three columns by two rows make 6.
    EXPECT_EQ(search.QueryValue(QStringLiteral("page")), QStringLiteral("0"));
    EXPECT_EQ(search.QueryValue(QStringLiteral("per_page")), QStringLiteral("6"));
    // A blank goes as %20, encoded once.
    EXPECT_EQ(search.QueryValue(QStringLiteral("text")), QStringLiteral("red car"));
    EXPECT_TRUE(Dlg->Lab_Flickr_Info->isHidden());
    EXPECT_TRUE(Dlg->Btn_Flickr_NextPage->isEnabled());
    EXPECT_FALSE(Dlg->Btn_Flickr_PrePage->isEnabled());

    // The grid has an item for each place on the page, even though only two of the three results
    // can be used.
    ASSERT_EQ(Dlg->ImageGrid->Items().size(), 6);
    // Three columns and two rows filling the grid, with padding and spacing 10.
    const QSizeF grid = Dlg->ImageGrid->size();
    // Three columns leave four gaps of 10, and two rows leave three. At 610 by 400 a cell is 190
    // by 185, and item 4, in the middle of the second row, starts at (210,205).
    const qreal cw = (grid.width() - 40) / 3, ch = (grid.height() - 30) / 2;
    EXPECT_EQ(Dlg->ImageGrid->Items()[4]->geometry(), QRectF(10 + cw + 10, 10 + ch + 10, cw, ch).toRect());
    TBrimImageGridItem *first = Dlg->ImageGrid->Items()[0];
    TBrimImageGridItem *second = Dlg->ImageGrid->Items()[1];
    // The first item is selected without a click, so a finished search has a result to return at
    // once.
    EXPECT_TRUE(first->Selected());
    EXPECT_EQ(first->URL(), Server.BaseURL() + QStringLiteral("/farm5/srv/11_aa.jpg"));
    EXPECT_TRUE(Dlg->ImageGrid->Items()[2]->URL().isEmpty()); // the odd id was dropped
    // The two downloads can end in either order, so both end states are awaited together.
    ASSERT_TRUE(vxtest::WaitUntil([&] {
        return first->Status() == TLoadingStatus::lsSuccess && second->Status() == TLoadingStatus::lsFailed;
    }, 10000));
    EXPECT_EQ(second->HintText(), QStringLiteral("Failed to download image."));
    // The result follows the selected item: picture and address come from the first one, and after
    // the click on the failed second item there is no picture.
    EXPECT_EQ(Dlg->GetImageBitmap().size(), QSize(60, 20));
    EXPECT_EQ(Dlg->GetImageURL(), first->URL());
    brim::test::UserClick(second, Qt::LeftButton);
    EXPECT_TRUE(second->Selected());
    EXPECT_FALSE(first->Selected());
    EXPECT_TRUE(Dlg->GetImageBitmap().isNull());

    // Next page, then a reply that is no JSONP shows the status line.
    reply = QStringLiteral("{\"photos\":{}}");
    brim::test::UserClick(Dlg->Btn_Flickr_NextPage, Qt::LeftButton);
    ASSERT_TRUE(WaitSearch());
    // A search that fails starts no picture downloads, so here the last request is the search
    // itself.
    EXPECT_EQ(Server.Last().QueryValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_FALSE(Dlg->Lab_Flickr_Info->isHidden());
    EXPECT_TRUE(Dlg->ImageGrid->Items().isEmpty());
}

// On a mobile project, unchecking has to be confirmed, and answering No puts the check mark back.
TEST_F(ImportImageTest, UncheckingCompressOnAMobileProjectAndAnsweringNoKeepsIt)
{
    Dlg->SetIsMoilbeProject(true);
    EXPECT_FALSE(Dlg->Chk_IsCompress->isHidden());
    Dlg->Chk_IsCompress->setChecked(true);
    int asked = 0;
    bool answer = false;
    // Takes the place of the question box and returns answer as it stands at that moment, so the
    // test can change its mind between two attempts.
    Dlg->AskProc = [&](const QString &text, const QString &title) {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Warning"));
        EXPECT_TRUE(text.endsWith(QStringLiteral("Still want to uncheck?")));
        return answer;
    };
    Dlg->Chk_IsCompress->setChecked(false);
    // Putting the mark back after No must not ask a second time.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Dlg->Chk_IsCompress->isChecked());
    EXPECT_TRUE(GetAppOption()->Worker.IsImportImageComIsCompress);
    // The text of this other box depends on whether compression is on, so it shows which state the
    // dialog ended up in.
    EXPECT_EQ(Dlg->Chk_IsOriginSize->text(), QStringLiteral("Maintain aspect ratio"));
    answer = true;
    Dlg->Chk_IsCompress->setChecked(false);
    EXPECT_FALSE(Dlg->Chk_IsCompress->isChecked());
    EXPECT_EQ(Dlg->Chk_IsOriginSize->text(), QStringLiteral("Load image of the actual size"));
    Dlg->SetIsMoilbeProject(false);
    EXPECT_TRUE(Dlg->Chk_IsCompress->isHidden());
}

// ---------------------------------------------------------------- ImportImage

class ImportImageEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // One test counts the files in the temporary folder, so copies left by earlier tests must
        // be gone.
        QDir(GetTempDir()).removeRecursively();
        GetAppOption()->Worker.IsImportImageComIsCompress = true;
    }

    // Runs ImportImage and drives the dialog with `drive` before OK.
    void Run(const std::function<void(TFrm_ImportImage *)> &drive, bool mobile, QSizeF compressSize = QSizeF(1000, 1000))
    {
        // ImportImage does not return before its dialog is closed, so the steps are registered
        // first and run while it is open.
        vxtest::WhenModal([&](QWidget *w) {
            auto *dlg = qobject_cast<TFrm_ImportImage *>(w);
            ASSERT_NE(dlg, nullptr);
            // A second call while the dialog is open shows nothing.
            QImage b2;
            // Starts with a value to prove that the second call clears its output and does not
            // just leave it alone.
            QString f2 = QStringLiteral("x");
            bool o2 = false;
            ImportImage(false, b2, f2, o2, false, QSizeF());
            EXPECT_TRUE(b2.isNull());
            EXPECT_TRUE(f2.isEmpty());
            drive(dlg);
            dlg->done(mrOk);
        });
        // The mobile flag goes in twice, and the results land in the members that each test reads
        // after Run.
        ImportImage(mobile, Bitmap, FileName, OriginSize, mobile, compressSize);
    }

    QImage Bitmap;
    QString FileName;
    bool OriginSize = false;
    QTemporaryDir Tmp;
};

TEST_F(ImportImageEntryTest, LocalFileIsCopiedUnderItsContentName)
{
    const QString file = Tmp.filePath(QStringLiteral("Photo.PNG"));
    ASSERT_TRUE(brim::test::WriteFile(file, PngBytes(50, 40)));
    auto drive = [&](TFrm_ImportImage *dlg) {
        dlg->SelectMethod(0);
        dlg->ChooseFileProc = [&](QWidget *) { return file; };
        dlg->OpenImageFile();
    };
    Run(drive, false);
    EXPECT_EQ(Bitmap.size(), QSize(50, 40));
    // The name comes from a hash of the content, so equal files share one copy. The extension
    // keeps its capitals.
    EXPECT_EQ(FileName, GetTempDir() + QLatin1Char('/') + FileMD5(file) + QStringLiteral(".PNG"));
    EXPECT_EQ(brim::test::ReadFile(FileName), brim::test::ReadFile(file));
    EXPECT_TRUE(OriginSize);
    // The same file again replaces the same copy.
    const QString first = FileName;
    Run(drive, false);
    EXPECT_EQ(FileName, first);
    EXPECT_EQ(QDir(GetTempDir()).entryList(QDir::Files).size(), 1);
}

TEST_F(ImportImageEntryTest, CompressedLocalPictureKeepsTheChosenFileAsItsCopy)
{
    const QString file = Tmp.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(brim::test::WriteFile(file, PngBytes(800, 400)));
    Run([&](TFrm_ImportImage *dlg) {
        dlg->SelectMethod(0);
        dlg->ChooseFileProc = [&](QWidget *) { return file; };
        dlg->OpenImageFile();
        dlg->Chk_IsCompress->setChecked(true);
    }, true, QSizeF(375, 667));
    // The returned picture is shrunk; the temp copy is the file as chosen.
    EXPECT_EQ(Bitmap.size(), QSize(375, 188));
    EXPECT_EQ(FileName, GetTempDir() + QLatin1Char('/') + FileMD5(file) + QStringLiteral(".png"));
    EXPECT_EQ(brim::test::ReadFile(FileName), brim::test::ReadFile(file));
    EXPECT_EQ(QImage(FileName).size(), QSize(800, 400));
}

TEST_F(ImportImageEntryTest, WebPictureIsSavedWithTheExtensionOfItsAddress)
{
    // The end of the address decides: PNG in capitals counts as png, while an address that ends in
    // a query and one that ends in jpeg both get .jpg.
    const struct
    {
        const char *url;
        const char *ext;
    } cases[] = {{"http://example.invalid/a/PIC.PNG", ".png"},
                 {"https://example.invalid/a/pic.png?size=2", ".jpg"},
                 {"http://example.invalid/a/pic.jpeg", ".jpg"}};
    for (const auto &c : cases) {
        Run([&](TFrm_ImportImage *dlg) {
            dlg->SelectMethod(1);
            // Nothing is downloaded: the address is only filled in and the picture is put straight
            // into the preview, so no server is needed.
            dlg->Edt_Web->setText(QString::fromLatin1(c.url));
            QImage img(30, 20, QImage::Format_RGB32);
            img.fill(Qt::red);
            dlg->Img_Web->SetBitmap(img);
        }, false);
        ASSERT_FALSE(FileName.isEmpty()) << c.url;
        EXPECT_TRUE(FileName.endsWith(QString::fromLatin1(c.ext))) << c.url;
        // A local copy is named after its content, whereas this file gets a base name of ten
        // characters.
        EXPECT_EQ(QFileInfo(FileName).completeBaseName().size(), 10);
        EXPECT_EQ(QImage(FileName).size(), QSize(30, 20));
        EXPECT_EQ(Bitmap.size(), QSize(30, 20));
    }
}

TEST_F(ImportImageEntryTest, CancelReturnsNothing)
{
    vxtest::WhenModal([](QWidget *w) { static_cast<QDialog *>(w)->done(mrCancel); });
    // After a cancel the picture and the name must be empty. The showing flag must be down again
    // too, since a call made while a dialog is open shows nothing.
    ImportImage(false, Bitmap, FileName, OriginSize, false, QSizeF());
    EXPECT_TRUE(Bitmap.isNull());
    EXPECT_TRUE(FileName.isEmpty());
    EXPECT_FALSE(IsImportImageShowing());
}

// ---------------------------------------------------------------- utilities

TEST(BrimUtilsTest, RemoveSvgSizeAttributesKeepsEverythingElse)
{
    // Width, height and viewBox are taken from the root element only; the path keeps its own width
    // of 3.
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" "
                           "fill=\"none\"><title>Caf\xC3\xA9</title><path d=\"M0 0h24\" width=\"3\"/></svg>";
    const QByteArray out = RemoveSvgSizeAttributes(svg);
    EXPECT_FALSE(out.contains("width=\"24\""));
    EXPECT_FALSE(out.contains("height="));
    EXPECT_FALSE(out.contains("viewBox"));
    EXPECT_TRUE(out.contains("fill=\"none\""));
    EXPECT_TRUE(out.contains("<path d=\"M0 0h24\" width=\"3\""));
    // The output is pure ASCII, so the two bytes C3 A9 of the accented letter become a numeric
    // character reference.
    EXPECT_TRUE(out.contains("encoding=\"us-ascii\""));
    EXPECT_TRUE(out.contains("Caf&#xE9;"));
    // Where char is signed, a byte above 127 reads as negative, so this loop finds any that is
    // left.
    for (char ch : out) {
        EXPECT_GE(ch, 0);
    }
    // Without size attributes the document comes back re-written, the same.
    const QByteArray again = RemoveSvgSizeAttributes(out);
    // A second pass changes nothing, so the function can be applied to its own output.
    EXPECT_EQ(again, out);
    // Empty input is no error and gives an empty result, whereas a closing tag that does not match
    // throws.
    EXPECT_TRUE(RemoveSvgSizeAttributes(QByteArray()).isEmpty());
    EXPECT_THROW(RemoveSvgSizeAttributes("<svg><unclosed></svg>"), EConvertError);
    // Callers that fall back to another source get an empty result instead.
    EXPECT_TRUE(RemoveSvgSizeAttributesOrEmpty("<svg><unclosed></svg>").isEmpty());
    // For good input both forms return the same bytes; they differ only in how they answer an
    // error.
    EXPECT_EQ(RemoveSvgSizeAttributesOrEmpty(svg), out);
}

TEST(BrimUtilsTest, CopyFileToTempOfAMissingFileIsEmpty)
{
    // Closes a message box if the failed copy opens one, so that the call can return.
    vxtest::WhenModal([](QWidget *w) { static_cast<QDialog *>(w)->done(1); });
    EXPECT_TRUE(CopyFileToTemp(QStringLiteral("/nonexistent/dir/x.png")).isEmpty());
}

TEST(BrimUtilsTest, ShortCutHint)
{
    TAcrossAction withKey, without;
    withKey.SetWinShortCut(QKeySequence(QStringLiteral("Ctrl+S")));
    // The leading blank and the brackets are part of the result, so it can be appended to a hint
    // as it is. An action without a key, or a null action, adds nothing.
    EXPECT_EQ(GetShortCutHint(&withKey), QStringLiteral(" (Ctrl+S)"));
    EXPECT_TRUE(GetShortCutHint(&without).isEmpty());
    EXPECT_TRUE(GetShortCutHint(nullptr).isEmpty());
}

} // namespace
