// The card of one template in a list: its picture and the thumbnail fetched
// once; the hover card's place inside the form.
#include "navigation/UBrimProjectTemplate.h"
#include "resources/UAppUtils.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace {

using brim::test::ServiceStandIn;
using brim::test::TRecordedRequest;
using brim::test::TStandInReply;

class TemplateListItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.StartAsService());
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        TTemplateManager::I();
        QImage red(20, 10, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QBuffer png(&Png);
        png.open(QIODevice::WriteOnly);
        red.save(&png, "PNG");
        // The handler copies Png when a request comes in, not now, so the bytes must stay
        // unchanged in the fixture while a test runs.
        Server.On("/thumbs/t1.png", [this](const TRecordedRequest &) {
            TStandInReply r;
            r.ContentType = "image/png";
            r.Body = Png;
            return r;
        });
    }
    void TearDown() override
    {
        // Requests still under way are waited out first, so that no reply turns up after the
        // manager and its folder are gone.
        EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
    // Reads the middle pixel of what the card's label really shows, not of the bitmap it holds.
    // The served picture is one flat colour, so scaling it to the label does not change the
    // middle.
    static QRgb Centre(const TTemplateListItem &AItem)
    {
        const QImage shown = AItem.findChild<QLabel *>("image")->pixmap().toImage();
        return shown.pixel(shown.rect().center());
    }

    ServiceStandIn Server;
    QByteArray Png;
};

TEST_F(TemplateListItemTest, AMissingThumbnailIsFetchedOnceAndShown)
{
    TSampleTemplate t;
    t.ID = "t1";
    t.Title = "Shop";
    t.ThumbURL = Server.BaseURL() + "/thumbs/t1.png";
    {
        TTemplateListItem item;
        item.SetTemplate(&t);
        EXPECT_EQ(item.TitleLabel()->text(), "Shop");
        EXPECT_EQ(item.Bitmap(), TTemplateListItem::PlaceholderPicture());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(t.LocalThumbPath()); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return qRed(Centre(item)) == 255; }, 60000));
        EXPECT_TRUE(item.IsRequest());
        // Showing the template again asks for nothing more.
        item.SetTemplate(&t);
        // Counting before the live requests have ended could miss a second one that is still on
        // its way.
        EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
        EXPECT_EQ(Server.Count(), 1);
        item.SetProcess(40);
        EXPECT_TRUE(item.Progress()->isVisibleTo(&item));
        EXPECT_EQ(item.Progress()->value(), 40);
    }
    // A second card of a template whose thumbnail is here loads the file.
    TTemplateListItem again;
    again.SetTemplate(&t);
    EXPECT_EQ(qRed(again.Bitmap().pixel(5, 5)), 255);
    EXPECT_FALSE(again.IsRequest());
}

TEST_F(TemplateListItemTest, BlankAndAddressLessTemplatesFetchNothing)
{
    // Ownership leaves the smart pointer here, since the card deletes this template once
    // SetIsFreeTemplate is on. The two sample templates stay on the stack and are declared before
    // their cards, so they outlive them.
    TAbstractTemplate *blank = NewTemplateOfType(ttProjectTemplate).release();
    blank->IsEmpty = true;
    TSampleTemplate noThumb;
    noThumb.ID = "t2";
    TSampleTemplate notAPicture;
    notAPicture.ID = "t3";
    notAPicture.ThumbURL = Server.BaseURL() + "/thumbs/none.png";
    Server.OnEnvelope("/thumbs/none.png", QJsonObject());
    {
        TTemplateListItem item;
        item.SetIsFreeTemplate(true); // the card frees the blank choice
        item.SetTemplate(blank);
        EXPECT_EQ(item.Bitmap(), TTemplateListItem::EmptyPicture());
        EXPECT_FALSE(item.IsRequest());
    }
    TTemplateListItem second;
    second.SetTemplate(&noThumb);
    EXPECT_EQ(second.Bitmap(), TTemplateListItem::PlaceholderPicture());
    TTemplateListItem third;
    third.SetTemplate(&notAPicture);
    // The count of 1 comes from the third card, as the second template has no address to ask.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Server.Count() == 1; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
    EXPECT_FALSE(QFile::exists(notAPicture.LocalThumbPath())) << "a reply that is no picture is not kept";
    EXPECT_EQ(third.Bitmap(), TTemplateListItem::PlaceholderPicture());
}

TEST_F(TemplateListItemTest, TheHoverCardStaysInsideTheForm)
{
    QWidget form;
    form.resize(600, 400);
    auto *card = new TFrame_TemplateZoomer(&form);
    const QSize size = card->size();
    // The card is centred on the control and its bottom edge lies 30 below the control's top, then
    // it is pushed back inside the form. In the middle case the centre is 250 + 50 = 300 and the
    // bottom 200 + 30 = 230. At the right edge the centre would be 610, so x stops at 600 less the
    // width; at the left it is -40 + 30 = -10, so x stops at 0.
    const struct
    {
        const char *Name;
        QRect Control;
        QPoint At;
    } cases[] = {
        {"in the middle", {250, 200, 100, 100}, {300 - size.width() / 2, 230 - size.height()}},
        {"at the right edge", {560, 200, 100, 100}, {600 - size.width(), 230 - size.height()}},
        {"at the top", {250, 0, 100, 100}, {300 - size.width() / 2, 0}},
        {"at the left edge", {-40, 200, 60, 60}, {0, 230 - size.height()}},
    };
    for (const auto &c : cases) {
        QWidget control(&form);
        control.setGeometry(c.Control);
        card->ShowControl(&control);
        EXPECT_EQ(card->pos(), c.At) << c.Name;
    }
}

} // namespace
