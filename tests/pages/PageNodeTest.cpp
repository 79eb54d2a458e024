/*
 * Exercises page nodes against a test document and its data store. A stored page stays unloaded
 * until PageDocument() first asks for it; the bytes then move from the store into the node, and
 * saving writes them back and unloads the page. In automatic mode the document's page data manager
 * triggers that saving for the least recently used pages. Further tests cover damaged pages, the
 * defaults of new pages and thumbnails.
 */
#include "PagesFixture.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

// A page whose bytes are stored, as an opened project holds them.
TBrimPage *StoredPage(TTestDocument &doc, const QString &title, const QByteArray &bytes)
{
    doc.SuspendNotification();
    auto *p = new TBrimPage(doc.MainModule(), NewGUIDString());
    p->SetTitle(title);
    doc.MainModule()->AddNode(p, false, false);
    doc.RestartNotification();
    // The bytes have to be in the store under the node's path before the first PageDocument()
    // call, which reads them from there.
    DataStoreWrite(doc.Store, p->GetPath(), bytes);
    return p;
}

// The remark is inserted without escaping, so it must not contain markup characters. Tests use it
// to recognise a page after it was unloaded and read again.
QByteArray PageBytes(const QString &remark)
{
    return QStringLiteral("<brimup version=\"5.3\"><controls/><param><remark>%1</remark></param></brimup>")
        .arg(remark)
        .toUtf8();
}

TEST(PageNode, LoadingTakesBytesFromStoreAndTracksPagesOnly)
{
    TTestDocument doc;
    TBrimPage *p = StoredPage(doc, QStringLiteral("P"), PageBytes(QStringLiteral("r")));
    EXPECT_FALSE(p->IsLoaded());
    EXPECT_EQ(p->PageDocument()->Remark(), QStringLiteral("r"));
    EXPECT_EQ(p->PageDocument()->GetID(), p->ID()); // the node's ID wins
    EXPECT_TRUE(p->IsLoaded());
    // A successful load takes the entry out of the store, so from now on the loaded page holds the
    // only copy.
    EXPECT_FALSE(doc.Store.IsExist(p->GetPath()));
    // Text without a picture element leaves no image path to resolve; a page
    // with one has its paths resolved as it loads.
    EXPECT_TRUE(doc.ResolvedPages.isEmpty());
    TBrimPage *pictured = StoredPage(
        doc, QStringLiteral("Q"), "<brimup version=\"5.3\"><controls><control><URL>k.png</URL></control></controls></brimup>");
    EXPECT_TRUE(pictured->PageDocument()->ControlsData());
    EXPECT_EQ(doc.ResolvedPages, QStringList{pictured->ID()});
    auto *m = static_cast<TBrimDocumentPageDataManagement *>(doc.PageDataManagement());
    EXPECT_EQ(m->LoadedPages(), (QList<TBrimAbstractPage *>{p, pictured}));

    TBrimMasterPage *master = doc.AddMaster(QStringLiteral("M"));
    master->MasterDocument();
    EXPECT_EQ(m->LoadedPages().size(), 2); // masters are never on the list
}

TEST(PageNode, RecyclingNeedsTheBytesWrittenBackFirst)
{
    TTestDocument doc;
    TBrimPage *p = StoredPage(doc, QStringLiteral("P"), PageBytes(QStringLiteral("r")));
    p->PageDocument();
    // With the entry gone from the store, unloading now would lose the content, so the call throws
    // and the page stays loaded. SavePageToDataStore below writes the bytes first and then
    // unloads.
    EXPECT_THROW(p->RecyclePage(), EBrimError);
    EXPECT_TRUE(p->IsLoaded());
    doc.SavePageToDataStore(p);
    EXPECT_FALSE(p->IsLoaded());
    EXPECT_EQ(p->PageDocument()->Remark(), QStringLiteral("r"));
}

TEST(PageNode, TwentyFirstLoadedPageUnloadsTheLeastRecentlyUsed)
{
    TTestDocument doc;
    doc.PageDataManagement()->SetWorkerMode(wmAutoManagement);
    QList<TBrimPage *> pages;
    for (int i = 0; i < 22; ++i)
        pages << StoredPage(doc, QStringLiteral("P%1").arg(i), PageBytes(QString::number(i)));
    for (int i = 0; i < 20; ++i)
        pages[i]->PageDocument();
    pages[0]->SetIsLoadToWorker(true);
    pages[0]->SetIsLoadToWorker(false); // released by the editor: now the most recent
    pages[1]->SetIsLoadToWorker(true);  // open in the editor: never handed over
    // Using a page that is already loaded does not move it in the order, so page 2 remains the
    // oldest in spite of the edit.
    pages[2]->PageDocument()->SetRemark(QStringLiteral("edited"));
    // Before this call the list runs from 2 to 19 and then 0, which is 19 entries, as page 1 is
    // off it while open in the editor. Page 20 fills it up to 20, the limit.
    pages[20]->PageDocument();
    EXPECT_TRUE(doc.SavedPaths.isEmpty()); // 20 on the list

    pages[21]->PageDocument();
    // The 21st entry pushes out page 2, the oldest, and no other.
    EXPECT_EQ(doc.SavedPaths, QStringList{pages[2]->GetPath()});
    EXPECT_FALSE(pages[2]->IsLoaded());
    EXPECT_TRUE(pages[0]->IsLoaded());
    EXPECT_TRUE(pages[1]->IsLoaded());
    // the unloaded page was written back first, edit included
    EXPECT_EQ(pages[2]->PageDocument()->Remark(), QStringLiteral("edited"));
    EXPECT_EQ(doc.SavedPaths.size(), 2); // reloading it pushed the next oldest out
    EXPECT_EQ(doc.SavedPaths.last(), pages[3]->GetPath());
    pages[1]->SetIsLoadToWorker(false);
}

TEST(PageNode, ManualModeKeepsEveryPage)
{
    TTestDocument doc; // the document's own setting
    for (int i = 0; i < 25; ++i)
        StoredPage(doc, QStringLiteral("P%1").arg(i), PageBytes(QString::number(i)))->PageDocument();
    // Automatic mode would have begun to write pages back at the 21st.
    EXPECT_TRUE(doc.SavedPaths.isEmpty());
    auto *m = static_cast<TBrimDocumentPageDataManagement *>(doc.PageDataManagement());
    EXPECT_EQ(m->LoadedPages().size(), 25);
}

TEST(PageNode, UnreadablePageIsReportedAndKeptByteIdentical)
{
    TTestDocument doc;
    const QByteArray damaged("\xEF\xBB\xBF<brimup><controls><control controlID=\"x\">");
    TBrimPage *p = StoredPage(doc, QStringLiteral("Broken"), damaged);
    // Caught by hand because the message is checked as well: it has to name the page by its title.
    try {
        p->PageDocument();
        FAIL() << "a damaged page must not load";
    } catch (const ETalvikError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Broken")));
    }
    EXPECT_FALSE(p->IsLoaded());
    // A failed load leaves the entry in the store, unlike a successful one, which removes it.
    EXPECT_EQ(doc.Store.Entries.value(p->GetPath()), damaged);
    // Asking again must not hand out an empty page that a save would write.
    EXPECT_THROW(p->PageDocument(), ETalvikError);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    // A page that is not loaded is written from its stored bytes, so even content that can not be
    // parsed comes through a save unchanged.
    p->SaveToStream(out);
    EXPECT_EQ(out.data(), damaged);
}

TEST(PageNode, FreedPageLeavesTheLoadedList)
{
    TTestDocument doc;
    TBrimPage *p = StoredPage(doc, QStringLiteral("P"), PageBytes(QStringLiteral("r")));
    p->PageDocument();
    // The page has to leave the list as it is removed: the list holds plain pointers, and a
    // leftover one would be handed to a later clean-up after the page is gone.
    doc.MainModule()->RemoveNode(p, true);
    auto *m = static_cast<TBrimDocumentPageDataManagement *>(doc.PageDataManagement());
    EXPECT_TRUE(m->LoadedPages().isEmpty());
}

TEST(PageNode, NewPageTakesProjectDefaults)
{
    TTestDocument doc;
    TBrimProjectParams &params = doc.ProjectParam()->Params;
    params.BrimPlatform = MtPad;
    params.FDefaultPageSize = QSize(768, 1024);
    params.ScreenOrientation = MoLandscape;
    params.PageRatio = 1.5f;
    params.FBackgroundColor = 0xFFFFFFFF;
    params.FDefaultFontFamily = QStringLiteral("Noto Sans");
    // The project's values are set before this call because AddPage returns a page that is already
    // loaded, with its defaults taken over.
    TBrimPage *p = doc.AddPage(doc.MainModule(), QString());
    TBrimPageDocument *d = p->PageDocument();
    EXPECT_EQ(d->PageVersion(), QStringLiteral("5.3"));
    EXPECT_EQ(d->BrimPlatform(), MtPad);
    // The one project value fills both the page size and the default page size.
    EXPECT_EQ(d->PageSize(), QSize(768, 1024));
    EXPECT_EQ(d->DefaultPageSize(), QSize(768, 1024));
    EXPECT_EQ(d->ScreenOrientation(), MoLandscape);
    EXPECT_FLOAT_EQ(d->MobilePageRatio(), 1.5f);
    EXPECT_EQ(d->BackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(d->FontFamily(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(d->GetID(), p->ID());
}

TEST(PageNode, ThumbnailsAreFittedIntoTheSquare)
{
    struct Case { QSize source; QRect expectedOpaque; };
    // A picture that is too large is scaled down in proportion, 320x200 to 160x100, and centred
    // with (160 - 100) / 2 = 30 empty rows above it. A smaller one is not enlarged: 100x50 keeps
    // its size and starts at (30, 55).
    const Case cases[] = {
        {QSize(320, 200), QRect(0, 30, 160, 100)},
        {QSize(100, 50), QRect(30, 55, 100, 50)},
        {QSize(160, 160), QRect(0, 0, 160, 160)},
    };
    for (const Case &c : cases) {
        TTestDocument doc;
        TBrimPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
        QImage src(c.source, QImage::Format_ARGB32);
        src.fill(QColor(Qt::red));
        p->SetThumb(src);
        const QImage &t = p->Thumb();
        ASSERT_EQ(t.size(), QSize(160, 160));
        // Grows from a null rectangle to the bounds of all fully opaque pixels, which is the area
        // the picture covers; the padding around it is transparent.
        QRect opaque;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x)
                if (qAlpha(t.pixel(x, y)) == 255)
                    opaque |= QRect(x, y, 1, 1);
        EXPECT_EQ(opaque, c.expectedOpaque) << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(qAlpha(t.pixel(0, 0)) == 0, c.expectedOpaque.topLeft() != QPoint(0, 0));
        EXPECT_FALSE(p->IsNeedMakeThumb());
        // Changing the page makes its thumbnail outdated, so it has to be made again.
        p->SetIsModified(true);
        EXPECT_TRUE(p->IsNeedMakeThumb());
    }
}

TEST(PageNode, ThumbnailWrittenWhileSuspendedKeepsItsCode)
{
    TTestDocument doc;
    TBrimPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    QImage src(160, 160, QImage::Format_ARGB32);
    src.fill(Qt::blue);
    doc.SuspendNotification();
    // While notifications are suspended the picture is taken over but the code is not updated. It
    // stays empty, and so the thumbnail still counts as one to be made.
    p->SetThumb(src);
    doc.RestartNotification();
    EXPECT_FALSE(p->Thumb().isNull());
    EXPECT_TRUE(p->ThumbCode().isEmpty());
    EXPECT_TRUE(p->IsNeedMakeThumb());
}

TEST(PageNode, StoredThumbnailIsReadOnceAndDamagedOneIsIgnored)
{
    TTestDocument doc;
    TBrimPage *p = StoredPage(doc, QStringLiteral("P"), PageBytes(QStringLiteral("r")));
    QImage src(160, 160, QImage::Format_ARGB32);
    src.fill(Qt::green);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    src.save(&png, "PNG");
    DataStoreWrite(doc.Store, p->GetThumbPath(), png.data());
    EXPECT_EQ(p->Thumb().size(), QSize(160, 160));
    EXPECT_TRUE(p->IsLoadedThumb());

    TBrimPage *q = StoredPage(doc, QStringLiteral("Q"), PageBytes(QStringLiteral("r")));
    DataStoreWrite(doc.Store, q->GetThumbPath(), "not a png");
    EXPECT_TRUE(q->Thumb().isNull());
    // The flag records the attempt, not its success, so a damaged picture also counts as loaded
    // and gives a null image.
    EXPECT_TRUE(q->IsLoadedThumb());
}

} // namespace
