// The pinyin form of names that the search of the user libraries matches in
// Chinese, from the tables written at build time.
#include "libraries/userlibs/UPinyinTables.h"
#include "libraries/userlibs/UUserLibTypes.h"

#include <gtest/gtest.h>

TEST(UserLibPinyin, TableOfCases)
{
    const struct
    {
        const char *Text;
        const char *Full;
        const char *Initials;
        bool Upper;
    } cases[] = {
        {"中文", "zhongwen", "zw", false},
        {"中文", "ZHONGWEN", "ZW", true},
        {"绿", "lv", "l", false},
        {"女", "nv", "n", false},
        {"Ab1", "AB1", "AB1", false},
        {"", "", "", false},
        // A character GBK holds without a reading (a box-drawing line).
        {"─", "?", "?", false},
        // A character without a GBK form.
        {"😀", "?", "?", false},
        // Full-width ASCII: the plain character, not upper-cased.
        {"Ａｂ１", "Ab1", "Ab1", true},
        // Greek letters: transcribed; upper-cased with the flag.
        {"αβΘ", "abth", "abth", false},
        {"ψω", "PSO", "PSO", true},
        // Enclosed numerals of row 0xA2.
        {"⒈⑽①", "1101", "1101", false},
        {"按钮 2", "anniu 2", "an 2", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(TextToPinyin(text, true, c.Upper), QString::fromUtf8(c.Full));
        EXPECT_EQ(TextToPinyin(text, false, c.Upper), QString::fromUtf8(c.Initials));
    }
}

TEST(UserLibPinyin, AnsiBytesAreAlwaysGbk)
{
    EXPECT_EQ(TextToAnsiBytes(QStringLiteral("中A")), QByteArray("\xD6\xD0" "A"));
    EXPECT_EQ(TextToAnsiBytes(QString::fromUtf8("é😀")), QByteArray("\xA8\xA6?"));
}

TEST(UserLibPinyin, GeneratedTableCoversTheCommonCharacters)
{
    // Every character of GB2312's level-one block (rows 0xB0-0xD7) has a reading.
    int missing = 0;
    for (int lead = 0xB0; lead <= 0xD7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9)
                continue;
            if (PinyinTable[lead - 0x81][trail - 0x40] == 0)
                ++missing;
        }
    EXPECT_EQ(missing, 0);
    EXPECT_GT(PinyinSyllableCount, 390);
    EXPECT_LT(PinyinSyllableCount, 450);
    EXPECT_STREQ(PinyinSyllables[1], "a");
    EXPECT_STREQ(PinyinSyllables[PinyinSyllableCount], "zuo");
}
