// Writes the pinyin tables of the user library search: for every two-byte
// GBK code, the number of the Mandarin syllable of its character (0 where it
// has none), and the list of syllables. The readings come from ICU's
// "Han-Latin" transliteration; tone marks are dropped and u with diaeresis is
// written "v". Runs at build time only.
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kLeadFirst = 0x81, kLeadLast = 0xFE, kTrailFirst = 0x40, kTrailLast = 0xFE;

// The syllable of one character in lower-case ASCII, or empty.
std::string Syllable(icu::Transliterator &han, const icu::Normalizer2 &nfd, UChar32 ch)
{
    if (!u_hasBinaryProperty(ch, UCHAR_IDEOGRAPHIC))
        return {};
    icu::UnicodeString text(ch);
    han.transliterate(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString decomposed = nfd.normalize(text, status);
    if (U_FAILURE(status))
        return {};
    decomposed.findAndReplace(icu::UnicodeString(u"u\u0308"), icu::UnicodeString(u"v"));
    decomposed.findAndReplace(icu::UnicodeString(u"U\u0308"), icu::UnicodeString(u"v"));
    std::string out;
    for (int32_t i = 0; i < decomposed.length(); ++i) {
        const UChar c = decomposed.charAt(i);
        if (u_getCombiningClass(c) != 0 || u_charType(c) == U_NON_SPACING_MARK)
            continue;
        if (c >= u'A' && c <= u'Z')
            out += char(c - u'A' + 'a');
        else if (c >= u'a' && c <= u'z')
            out += char(c);
        else
            return {}; // not a single plain syllable
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pinyin OUT.cpp\n");
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> han(
        icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    UConverter *gbk = ucnv_open("GBK", &status);
    if (U_FAILURE(status) || !han || !nfd || !gbk) {
        std::fprintf(stderr, "make_pinyin: ICU set-up failed: %s\n", u_errorName(status));
        return 1;
    }

    const int rows = kLeadLast - kLeadFirst + 1, cols = kTrailLast - kTrailFirst + 1;
    std::vector<std::string> readings(size_t(rows * cols));
    std::set<std::string> syllables;
    for (int lead = kLeadFirst; lead <= kLeadLast; ++lead)
        for (int trail = kTrailFirst; trail <= kTrailLast; ++trail) {
            if (trail == 0x7F)
                continue;
            const char bytes[2] = {char(lead), char(trail)};
            UChar out[4];
            UErrorCode e = U_ZERO_ERROR;
            ucnv_reset(gbk);
            ucnv_setToUCallBack(gbk, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
            const int32_t n = ucnv_toUChars(gbk, out, 4, bytes, 2, &e);
            if (U_FAILURE(e) || n < 1)
                continue;
            UChar32 ch;
            int32_t i = 0;
            U16_NEXT(out, i, n, ch);
            if (i != n)
                continue;
            std::string s = Syllable(*han, *nfd, ch);
            if (s.empty())
                continue;
            syllables.insert(s);
            readings[size_t((lead - kLeadFirst) * cols + (trail - kTrailFirst))] = std::move(s);
        }
    ucnv_close(gbk);
    if (syllables.size() < 300) {
        std::fprintf(stderr, "make_pinyin: only %zu syllables; the ICU data looks incomplete\n", syllables.size());
        return 1;
    }

    std::map<std::string, int> number;
    int next = 1;
    for (const std::string &s : syllables)
        number[s] = next++;

    const std::string outName = argv[1];
    const std::string tmpName = outName + ".tmp";
    FILE *f = std::fopen(tmpName.c_str(), "w");
    if (!f) {
        std::perror(tmpName.c_str());
        return 1;
    }
    std::fprintf(f, "// Written by make_pinyin at build time; do not edit.\n");
    std::fprintf(f, "#include \"libraries/userlibs/UPinyinTables.h\"\n\n");
    std::fprintf(f, "const int PinyinSyllableCount = %d;\n", int(syllables.size()));
    std::fprintf(f, "const char *const PinyinSyllables[] = {\"\"");
    int col = 0;
    for (const std::string &s : syllables) {
        std::fprintf(f, "%s\"%s\"", (col++ % 12) ? ", " : ",\n    ", s.c_str());
    }
    std::fprintf(f, "};\n\n");
    std::fprintf(f, "const unsigned short PinyinTable[PinyinRows][PinyinColumns] = {\n");
    for (int r = 0; r < rows; ++r) {
        std::fprintf(f, "  {");
        for (int c = 0; c < cols; ++c) {
            const std::string &s = readings[size_t(r * cols + c)];
            std::fprintf(f, "%s%d", c ? "," : "", s.empty() ? 0 : number[s]);
        }
        std::fprintf(f, "},\n");
    }
    std::fprintf(f, "};\n");
    if (std::fclose(f) != 0 || std::rename(tmpName.c_str(), outName.c_str()) != 0) {
        std::perror(outName.c_str());
        return 1;
    }
    std::printf("make_pinyin: %zu syllables\n", syllables.size());
    return 0;
}
