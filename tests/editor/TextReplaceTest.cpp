// Replacing a text in one string: plain, case-sensitive, left to right and
// without overlaps; the count is the number of occurrences replaced.
#include "editor/tools/FormComTextSearchAndReplace.h"

#include <gtest/gtest.h>

TEST(TextReplace, OccurrencesTable)
{
    struct Case
    {
        const char *Text;
        const char *Find;
        const char *Replace;
        const char *Result;
        int Count;
    };
    const Case cases[] = {
        {"abab", "ab", "x", "xx", 2},
        {"aaa", "aa", "b", "ba", 1},
        {"Ab", "ab", "x", "Ab", 0},
        {"a.b*c", ".b*", "-", "a-c", 1},
        {"one two one", "one", "", " two ", 2},
        {"abc", "abc", "abcabc", "abcabc", 1},
        {"", "a", "b", "", 0},
        {"text", "", "x", "text", 0},
        {"Grüße Grüße", "ü", "ue", "Grueße Grueße", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const TTextReplaceOutcome out = ReplaceTextOccurrences(QString::fromUtf8(c.Text), QString::fromUtf8(c.Find),
                                                               QString::fromUtf8(c.Replace));
        EXPECT_EQ(out.Text, QString::fromUtf8(c.Result));
        EXPECT_EQ(out.Count, c.Count);
    }
}
