#pragma once
// The pinyin tables written at build time by tools/make_pinyin: rows are the
// GBK lead bytes 0x81..0xFE, columns the trail bytes 0x40..0xFE; an entry is
// the number of the character's syllable in PinyinSyllables (0: none).
inline constexpr int PinyinRows = 126;
inline constexpr int PinyinColumns = 191;
extern const int PinyinSyllableCount;
extern const char *const PinyinSyllables[];
extern const unsigned short PinyinTable[PinyinRows][PinyinColumns];
