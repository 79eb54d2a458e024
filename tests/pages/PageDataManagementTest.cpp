/*
 * Checks the list of loaded pages that a page data manager keeps, ordered from least to most
 * recently used. Once the list outgrows the allowed count, the manager hands pages from its old
 * end to a registered event, whose handler has to unload them. The fake pages start out loaded, so
 * only a handler that saves them to the data store changes their state.
 */
#include "PagesFixture.h"

#include <gtest/gtest.h>

namespace {

// Pages that answer IsLoaded as the test sets it.
struct FakePages
{
    TTestDocument doc;
    QList<TBrimPage *> pages;
    explicit FakePages(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto *p = doc.AddPage(doc.MainModule(), QStringLiteral("P%1").arg(i)); // created loaded
            pages << p;
        }
    }
};

TEST(PageDataManagement, CleanUpRunsOnlyAtTheOutermostEnd)
{
    FakePages f(4);
    TBrimDocumentPageDataManagement m;
    m.SetMaxAllowLoadPageCount(2);
    QList<TBrimAbstractPage *> handed;
    // Saving the page is what unloads it; a handler that leaves its page loaded makes the manager
    // give up, as the next test shows.
    m.RegisterCleanPageDataEvent([&](TBrimAbstractPage *p) {
        handed << p;
        f.doc.SavePageToDataStore(p);
    });
    m.BeginLoadPageData();
    for (TBrimPage *p : f.pages)
        m.AddLoadedPage(p);
    m.AddLoadedPage(f.pages[0]); // again: moves to the most recent end
    EXPECT_TRUE(handed.isEmpty());
    m.EndLoadPageData();
    // The second add turned the order 0, 1, 2, 3 into 1, 2, 3, 0, so a limit of 2 hands over pages
    // 1 and 2.
    EXPECT_EQ(handed, (QList<TBrimAbstractPage *>{f.pages[1], f.pages[2]}));
    EXPECT_EQ(m.LoadedPages(), (QList<TBrimAbstractPage *>{f.pages[3], f.pages[0]}));
}

TEST(PageDataManagement, FailingOrIneffectiveEventEmptiesTheList)
{
    for (bool raise : {true, false}) {
        FakePages f(3);
        TBrimDocumentPageDataManagement m;
        m.SetMaxAllowLoadPageCount(2);
        int calls = 0;
        m.RegisterCleanPageDataEvent([&](TBrimAbstractPage *) {
            ++calls;
            if (raise)
                throw EBrimError(QStringLiteral("disk full"));
        });
        for (TBrimPage *p : f.pages)
            m.AddLoadedPage(p);
        // The third add exceeds the limit of 2. One call that leaves its page loaded is enough to
        // drop the whole list, and the exception does not reach the caller.
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(m.LoadedPages().isEmpty());
        m.AddLoadedPage(f.pages[0]);
        EXPECT_EQ(m.LoadedPages().size(), 1);
    }
}

TEST(PageDataManagement, RemovingKeepsTheOrderOfTheOthers)
{
    FakePages f(4);
    TBrimDocumentPageDataManagement m;
    for (TBrimPage *p : f.pages)
        m.AddLoadedPage(p);
    m.RemoveLoadedPage(f.pages[1]);
    m.RemoveLoadedPage(f.pages[1]); // not on the list: nothing
    // Page 2 moves behind page 3, so 0, 2, 3 becomes 0, 3, 2.
    m.AddLoadedPage(f.pages[2]);
    m.RemoveLoadedPage(f.pages[0]);
    EXPECT_EQ(m.LoadedPages(), (QList<TBrimAbstractPage *>{f.pages[3], f.pages[2]}));
    m.AddLoadedPage(f.pages[1]);
    EXPECT_EQ(m.LoadedPages(), (QList<TBrimAbstractPage *>{f.pages[3], f.pages[2], f.pages[1]}));
}

TEST(PageDataManagement, ManualModeNeverCallsTheEvent)
{
    FakePages f(3);
    TBrimDocumentPageDataManagement m;
    m.SetWorkerMode(wmManualManagement);
    m.SetMaxAllowLoadPageCount(1);
    m.RegisterCleanPageDataEvent([](TBrimAbstractPage *) { FAIL(); });
    for (TBrimPage *p : f.pages)
        m.AddLoadedPage(p);
    EXPECT_EQ(m.LoadedPages().size(), 3);
}

} // namespace
