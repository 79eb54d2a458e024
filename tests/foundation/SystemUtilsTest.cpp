// File, number, URL, random-string, deferred-call and launching helpers.
#include "talvik/TalvikSystemUtils.h"

#include "platform/PlatformPaths.h"
#include "platform/ShellLauncher.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"
#include "talvik/TalvikSaveFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

using brim::test::ReadFile;
using brim::test::WriteFile;

namespace {

// Runs the event loop until the condition holds (or a generous limit passes).
template <typename Pred>
bool WaitFor(Pred pred, int limitMs = 5000)
{
    // The timer is only read in the loop condition, so the limit is checked between passes and one
    // slow event handler can overrun it.
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < limitMs) {
        // The 20 is an upper bound: processEvents returns as soon as the queue is empty, so the
        // short sleep below keeps the loop from spinning at full load while a timer is still
        // pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // The condition is asked once more, so one that came true during the last pass counts even
    // when the limit ran out in the same pass.
    return pred();
}

// Objects released with deleteLater stay alive while WaitFor pumps, because processEvents called
// outside a running event loop leaves DeferredDelete events queued. Tests call this before they
// look for left-over timers.
void FlushDeferredDeletes()
{
    // A null receiver delivers the queued deletions of every object that lives on this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour)
{
    // Ties go to the even side, so 0.5 gives 0 but 1.5 gives 2, and negatives mirror that. Values
    // just off a tie round normally: 2.5001 gives 3. Input beyond the 64-bit range saturates, as
    // 1e300 does, and NaN gives 0.
    const struct {
        double in;
        qint64 out;
    } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {3.0, 3},  {1e300, std::numeric_limits<qint64>::max()},
                 {std::nan(""), 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    }
}

TEST(InvariantFloatTest, WritesGeneralFormWithPointUnderCommaLocale)
{
    // With a point as the locale's own separator the cases below could pass by accident, so the
    // comma is required before anything else is tested.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(",")); // the test main's locale
    // The text carries at most 15 significant digits, which is why the widened float 0.1f shows
    // its error as 0.100000001490116. Whole numbers of 15 digits stay plain while 1e15, with 16,
    // switches to an exponent. On the small side 0.00001 is still plain and 1.5e-6 is not. The
    // exponent has a capital E, no plus sign and no padding.
    const struct {
        double in;
        const char *out;
    } cases[] = {
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
        {double(0.1f), "0.100000001490116"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-1.5e22, "-1.5E22"},
        {0.00001, "0.00001"},
        {1.5e-6, "1.5E-6"},
        {0, "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FloatToStrInv(c.in), QLatin1String(c.out)) << c.in;
    }
}

TEST(InvariantFloatTest, ReadsPointTextsAndRejectsTheRest)
{
    // Surrounding blanks, a leading plus sign and a missing digit before the point are accepted.
    EXPECT_DOUBLE_EQ(StrToFloatInv(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatInv(QStringLiteral(" -2.5e3 ")), -2500);
    EXPECT_DOUBLE_EQ(StrToFloatInv(QStringLiteral("1.5E-6")), 1.5e-6);
    EXPECT_DOUBLE_EQ(StrToFloatInv(QStringLiteral("+.25")), 0.25);
    // The comma is refused although the running locale uses it. So are the words inf and nan, and
    // 1e999, which is too large for a double.
    for (const char *bad : {"1,5", "", "abc", "1.5x", "inf", "nan", "--1", "1e999"}) {
        EXPECT_THROW(StrToFloatInv(QLatin1String(bad)), EConvertError) << bad;
    }
    // The same text that throws above yields the caller's default here.
    EXPECT_DOUBLE_EQ(StrToFloatDefInv(QStringLiteral("1,5"), 7), 7);
    // Whatever is written reads back to the same double within 15 digits.
    for (double v : {3.14159265358979, -0.000123456, 9.87654321e-12, 6.02214076e23}) {
        const double back = StrToFloatInv(FloatToStrInv(v));
        // Rounding to 15 significant digits shifts a value by at most 5e-15 of its size, so a
        // relative tolerance of 1e-14 holds for large and tiny values alike. A fixed tolerance
        // would not.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
    }
}

TEST(InvariantFloatTest, FormatPatterns)
{
    // A second section after the semicolon formats negatives and replaces the minus sign, so -5
    // gives (5). Quoted text is copied as it stands. 1.25 is exact in binary, so one decimal is a
    // true tie and goes to the even 1.2. A value that rounds to zero loses its sign, as -0.2 does,
    // and an empty pattern falls back to the general form.
    const struct {
        const char *format;
        double value;
        const char *out;
    } cases[] = {
        {"0.00", 3.14159, "3.14"},          {"0.00", 2, "2.00"},
        {"#,##0.0", 1234567.26, "1,234,567.3"}, {"0.##", 2.5, "2.5"},
        {"#.##", 0.5, ".5"},                {"0.00E+00", 12345, "1.23E+04"},
        {"0;(0)", -5, "(5)"},               {"0.0' px'", 1.25, "1.2 px"},
        {"0", -0.2, "0"},                   {"", 0.5, "0.5"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatFloatInv(QLatin1String(c.format), c.value), QLatin1String(c.out)) << c.format;
    }
}

TEST(IntegerTextTest, DecimalAndHexadecimalForms)
{
    // Hexadecimal text names a bit pattern rather than a magnitude: 0xFFFFFFFF fills all 32 bits
    // and reads as -1, while a ninth digit is an overflow. Decimal text must fit the signed range,
    // so 2147483648 fails where 0x80000000 gives INT_MIN. Leading blanks pass, trailing ones do
    // not, and a prefix without digits is no number.
    const struct {
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},          {"  42", true, 42},        {"-1", true, -1},
        {"+7", true, 7},           {"0xFFFFFFFF", true, -1},  {"0x80000000", true, INT_MIN},
        {"$10", true, 16},         {"x1f", true, 31},         {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},  {"0x1FFFFFFFF", false, 0}, {"12ab", false, 0},
        {"42 ", false, 0},         {"", false, 0},            {"0x", false, 0},
        {"1.5", false, 0},
    };
    for (const auto &c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(QLatin1String(c.text), v), c.ok) << c.text;
        // The output value is compared only after success, so the test sets no rule for what a
        // failed call leaves in it.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // The 64-bit form follows the same rules at its own width: one past the decimal maximum fails,
    // while sixteen F digits read as -1.
    qint64 big = 0;
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("9223372036854775807"), big));
    EXPECT_EQ(big, std::numeric_limits<qint64>::max());
    EXPECT_FALSE(TryStrToInt64(QStringLiteral("9223372036854775808"), big));
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("0xFFFFFFFFFFFFFFFF"), big));
    EXPECT_EQ(big, -1);
}

TEST(UrlCodecTest, EncodeTable)
{
    // A space becomes a plus sign, so a real plus has to be escaped as %2B to stay
    // distinguishable. Other characters are escaped byte by byte from their UTF-8 form with
    // capital hex digits, which gives the one Chinese character three escapes. The fourth row
    // lists punctuation that passes through, and the tilde is not part of it.
    const struct {
        QString in;
        const char *out;
    } cases[] = {
        {QStringLiteral(" "), "+"},
        {QStringLiteral("/"), "%2F"},
        {QString::fromUtf8("中"), "%E4%B8%AD"},
        {QStringLiteral("Az09!$'()*-.@_"), "Az09!$'()*-.@_"},
        {QStringLiteral("~%&=+"), "%7E%25%26%3D%2B"},
        {QStringLiteral("a\nb"), "a%0Ab"},
        {QString(), ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(URLEncode(c.in), QLatin1String(c.out)) << c.in.toStdString();
    }
}

TEST(UrlCodecTest, DecodeTableAndMalformedInputUnchanged)
{
    // Hex digits are read in either case and a doubled percent sign stands for one. Any malformed
    // escape, or bytes that are not valid UTF-8 once decoded, hands the input back as it came
    // instead of raising an error.
    const struct {
        const char *in;
        QString out;
    } cases[] = {
        {"%2f%2F", QStringLiteral("//")},
        {"a+b", QStringLiteral("a b")},
        {"100%%", QStringLiteral("100%")},
        {"%E4%B8%AD", QString::fromUtf8("中")},
        {"abc%", QStringLiteral("abc%")},   // lone percent sign
        {"abc%4", QStringLiteral("abc%4")}, // one digit only
        {"%zz1", QStringLiteral("%zz1")},   // not hexadecimal
        {"%FF", QStringLiteral("%FF")},     // not UTF-8 once decoded
        {"ab%E0%A4", QStringLiteral("ab%E0%A4")}, // a UTF-8 sequence cut off at the end
    };
    for (const auto &c : cases) {
        EXPECT_EQ(URLDecode(QLatin1String(c.in)), c.out) << c.in;
    }
    // The sample mixes a plus, a percent sign, a slash, blanks, line ends and multi-byte letters,
    // so it returns intact only if encoder and decoder agree on each of them.
    const QString mixed = QString::fromUtf8("Hello wörld / 中文 & 100% + ok\r\n");
    EXPECT_EQ(URLDecode(URLEncode(mixed)), mixed);
    EXPECT_EQ(URLDecode(QString::fromUtf8("ä+x")), QString::fromUtf8("ä x")); // raw non-ASCII stays
}

TEST(ShapeTextTest, SizesPointsAndRectangles)
{
    EXPECT_EQ(SizeToStr(QSize(100, 50)), QStringLiteral("(100,50)"));
    // Blanks around the numbers are ignored and negative extents are kept, not clamped.
    EXPECT_EQ(StrToSize(QStringLiteral("( 100 , -5 )")), QSize(100, -5));
    // A size needs exactly two whole numbers: a fraction, a single number or empty text throws.
    for (const char *bad : {"(1,x)", "(15)", "", "(1.5,2)"}) {
        EXPECT_THROW(StrToSize(QLatin1String(bad)), EConvertError) << bad;
    }

    EXPECT_EQ(PointToStr(QPoint(-3, 4)), QStringLiteral("(-3,4)"));
    EXPECT_EQ(PointFToStr(QPointF(1.5, -0.25)), QStringLiteral("(1.5,-0.25)"));
    EXPECT_EQ(StrToPointF(QStringLiteral("(1.5,-0.25)")), QPointF(1.5, -0.25));
    // Unlike StrToSize, the point reader answers text it cannot parse with the zero point and does
    // not throw.
    EXPECT_EQ(StrToPointF(QStringLiteral("(1,5;2)")), QPointF(0, 0));

    // The constructor takes a width and a height, but the text stores edges: 10 + 30 = 40 and 20 +
    // 40 = 60. QRect::right() would give 39, so the text must not be built from it.
    const QRect r(10, 20, 30, 40);
    EXPECT_EQ(RectToStr(r), QStringLiteral("(10,20,40,60)"));
    EXPECT_EQ(StrToRect(RectToStr(r)), r);
    // Each edge is rounded half to even before the size is taken: 0.5, 1.5, 2.5 and 3.5 become 0,
    // 2, 2 and 4, so the origin is (0,2) and the size 2 by 2.
    EXPECT_EQ(StrToRect(QStringLiteral("(0.5,1.5,2.5,3.5)")), QRect(QPoint(0, 2), QSize(2, 2)));
    // A wrong count of numbers gives a null rectangle, again without an exception.
    EXPECT_EQ(StrToRect(QStringLiteral("(1,2,3)")), QRect());
}

TEST(ShapeTextTest, RectangleArrayJson)
{
    // Edges are written as whole numbers with the same rounding: 0.5 goes to 0, 1.5 to 2 and 2.5
    // to 2.
    EXPECT_EQ(RectFArrayToStr({QRectF(QPointF(0.5, 0), QPointF(1.5, 2.5))}),
              QStringLiteral("[{\"left\":0,\"top\":0,\"right\":2,\"bottom\":2}]"));
    EXPECT_EQ(RectFArrayToStr({}), QStringLiteral("[]"));
    EXPECT_TRUE(StrToRectFArray(QStringLiteral("[]")).isEmpty());

    // The edges are whole, so writing loses nothing and the lists can be compared exactly. The
    // last rectangle has no height and must still survive.
    const QList<QRectF> three = {QRectF(1, 2, 3, 4), QRectF(-10, -20, 5, 5), QRectF(0, 0, 100, 0)};
    EXPECT_EQ(StrToRectFArray(RectFArrayToStr(three)), three);
    // Keys in any order, blanks, unknown keys; a missing key leaves 0.
    EXPECT_EQ(StrToRectFArray(QStringLiteral("[ { \"bottom\" : 9, \"x\":1, \"left\":2 } ]")),
              QList<QRectF>({QRectF(QPointF(2, 0), QPointF(0, 9))}));
    // Writing rounds, but reading is strict: a fractional edge in the text is an error.
    EXPECT_THROW(StrToRectFArray(QStringLiteral("[{\"left\":1.5}]")), EConvertError);
}

// Every character of the 62-letter alphabet (A-Z, a-z, 1-9, 0) is drawn, and
// nothing else.
TEST(RandomStringTest, DrawsFromTheWholeAlphabetWithZeroAndNeverRepeats)
{
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890");
    ASSERT_EQ(alphabet.size(), 62);
    QSet<QChar> seen;
    // 400 strings of 10 letters make the 4,000 draws that the estimate below relies on.
    for (int i = 0; i < 400; ++i) {
        const QString s = RandomString(10);
        ASSERT_EQ(s.size(), 10);
        for (QChar c : s) {
            ASSERT_TRUE(alphabet.contains(c)) << s.toStdString();
            seen.insert(c);
        }
    }
    // 4,000 draws miss a given letter with a chance of about e^-64.
    EXPECT_EQ(seen.size(), 62);
    EXPECT_TRUE(seen.contains(QLatin1Char('0')));
    // Back-to-back calls must not repeat (a clock reseed would make them equal).
    QSet<QString> codes;
    // With 62^10 possible strings a chance repeat among 1,000 is negligible, so a duplicate points
    // to the generator.
    for (int i = 0; i < 1000; ++i)
        codes.insert(RandomString(10));
    EXPECT_EQ(codes.size(), 1000);
    // The result must differ from the string passed in. A plain one-letter draw would hit A once
    // in 62 tries, so 300 rounds would expose a missing check with more than 99 percent
    // probability.
    for (int i = 0; i < 300; ++i) {
        ASSERT_NE(NewRandomString(QStringLiteral("A"), 1), QStringLiteral("A"));
    }
}

TEST(HashTest, Md5Digests)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    ASSERT_TRUE(WriteFile(empty, QByteArray()));
    // Digests are compared as text, so the capital hex digits are part of what callers get. Empty
    // content has a regular digest, whereas a missing file throws.
    EXPECT_EQ(FileMD5(empty), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(StringMD5(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_THROW(FileMD5(dir.filePath(QStringLiteral("missing"))), EInOutError);
    // The QFile only stores the path here. It is opened after the content has been replaced, so it
    // reads the new bytes.
    QFile f(empty);
    ASSERT_TRUE(WriteFile(empty, "abc"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.read(2); // StreamMD5 starts over from the beginning
    EXPECT_EQ(StreamMD5(f), StringMD5(QStringLiteral("abc")));
}

TEST(LastErrorTest, MapsSystemErrors)
{
    // Several system codes share one category: both EACCES and EPERM count as a permission error.
    // A code without a category of its own, such as ENOENT, falls to ertOther.
    EXPECT_EQ(GetLastErrorType(EACCES), ertPermissionError);
    EXPECT_EQ(GetLastErrorType(EPERM), ertPermissionError);
    EXPECT_EQ(GetLastErrorType(EBUSY), ertIsBeingUsed);
    EXPECT_EQ(GetLastErrorType(ETXTBSY), ertIsBeingUsed);
    EXPECT_EQ(GetLastErrorType(ENOSPC), ertNotEnoughDiskSpace);
    EXPECT_EQ(GetLastErrorType(ENOMEM), ertOutOfMemory);
    EXPECT_EQ(GetLastErrorType(ENOENT), ertOther);
    // Without an argument the function takes the code from errno, so no other call may come
    // between this line and the next.
    errno = EBUSY;
    EXPECT_EQ(GetLastErrorType(), ertIsBeingUsed);
}

TEST(RaiseTest, ExceptionClassesAndMessages)
{
    EXPECT_THROW(RaiseTalvikError(QStringLiteral("x")), ETalvikError);
    EXPECT_THROW(RaiseIngoreInfoError(QStringLiteral("x")), EIngoreInfoError);
    try {
        RaiseUnknownError();
        // Reached only if nothing was thrown, which would otherwise let the test pass without
        // checking the message.
        FAIL();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("UnKnown Error."));
    }
    EXPECT_NO_THROW(AssertTrue(true, QStringLiteral("fine")));
    EXPECT_THROW(AssertCondition(false), EAssertionFailed);
    int *p = new int(5);
    // The pointer is passed by reference, so the caller's own variable is null afterwards and
    // cannot be deleted twice through it.
    FreeAndNilObj(p);
    EXPECT_EQ(p, nullptr);
}

class FolderTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each starts with an empty folder, and the
    // destructor removes the whole tree.
    QTemporaryDir tmp;
    QString P(const QString &rel) const { return tmp.filePath(rel); }
};

TEST_F(FolderTest, ForceDirectoriesResolvesAgainstDocumentsWithoutChangingCurrentFolder)
{
    // The current folder is shared by the whole process, so it is recorded first and compared
    // after each call that resolves a relative path.
    const QString cwd = QDir::currentPath();
    const QString rel = QStringLiteral("brimtest-force/") + QString::number(QCoreApplication::applicationPid())
                        + QStringLiteral("/a/b");
    ForceDirectories(rel);
    EXPECT_TRUE(QFileInfo(brim::platform::DocumentsDir() + QLatin1Char('/') + rel).isDir());
    // The folder must not appear below the current folder, unless that happens to be the documents
    // folder itself, where it is expected.
    EXPECT_FALSE(QFileInfo::exists(cwd + QLatin1Char('/') + rel) && cwd != brim::platform::DocumentsDir());
    EXPECT_EQ(QDir::currentPath(), cwd);
    EXPECT_EQ(ExpandPath(QStringLiteral("x/../y")), brim::platform::DocumentsDir() + QStringLiteral("/y"));
    EXPECT_EQ(QDir::currentPath(), cwd);
    // This tree lies outside the fixture's temporary folder, so it has to be removed by hand.
    QDir(brim::platform::DocumentsDir() + QStringLiteral("/brimtest-force")).removeRecursively();
}

TEST_F(FolderTest, ForceDirectoriesLimitsAndFailures)
{
    ForceDirectories(P(QStringLiteral("x/y/z")));
    EXPECT_TRUE(QFileInfo(P(QStringLiteral("x/y/z"))).isDir());
    EXPECT_NO_THROW(ForceDirectories(P(QStringLiteral("x/y/z")))); // existing: nothing
    // Only the parent part of a file path is created. The last component is taken as a file name
    // and does not become a folder.
    ForceFileDirectory(P(QStringLiteral("f/g/file.txt")));
    EXPECT_TRUE(QFileInfo(P(QStringLiteral("f/g"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("f/g/file.txt"))));

    ASSERT_TRUE(WriteFile(P(QStringLiteral("plain")), "x"));
    // A regular file in the middle of the path cannot hold a subfolder, so the call must report
    // failure.
    EXPECT_THROW(ForceDirectories(P(QStringLiteral("plain/sub"))), EInOutError);

    // The path starts with one level and the loop adds 98, which makes 99 missing levels, the
    // largest number accepted.
    QString deep99 = P(QStringLiteral("d"));
    for (int i = 0; i < 98; ++i)
        deep99 += QStringLiteral("/d");
    EXPECT_NO_THROW(ForceDirectories(deep99)); // 99 missing levels are made
    EXPECT_TRUE(QFileInfo(deep99).isDir());
    // One more turn of the loop gives 100 missing levels.
    QString deep100 = P(QStringLiteral("e"));
    for (int i = 0; i < 99; ++i)
        deep100 += QStringLiteral("/e");
    EXPECT_THROW(ForceDirectories(deep100), EDirPathError);
    // Not even the first level exists, so the depth is checked before anything is created and a
    // refused call leaves no partial tree.
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("e"))));
}

TEST_F(FolderTest, CopyFileReplacesAndKeepsOldOnFailure)
{
    const QString src = P(QStringLiteral("src.txt"));
    const QString dst = P(QStringLiteral("out/dst.txt"));
    ASSERT_TRUE(WriteFile(src, "new"));
    ASSERT_TRUE(WriteFile(dst, "old"));
    // Both files are read-only here. The copy must still replace the target, and the result must
    // be writable rather than inherit the flag from the source.
    QFile::setPermissions(dst, QFileDevice::ReadOwner);
    QFile::setPermissions(src, QFileDevice::ReadOwner);
    CopyFile(src, dst);
    EXPECT_EQ(ReadFile(dst), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(dst).isWritable());
    CopyFile(dst, dst); // same name: nothing
    EXPECT_EQ(ReadFile(dst), QByteArray("new"));
    // A missing source has to be noticed before the target is touched, because the old content
    // must outlive the failed copy.
    EXPECT_THROW(CopyFile(P(QStringLiteral("missing")), dst), EInOutError);
    EXPECT_EQ(ReadFile(dst), QByteArray("new"));
    CopyFile(src, P(QStringLiteral("made/on/the/way.txt")));
    EXPECT_EQ(ReadFile(P(QStringLiteral("made/on/the/way.txt"))), QByteArray("new"));

    ASSERT_TRUE(WriteFile(P(QStringLiteral("tree/a.txt")), "a"));
    ASSERT_TRUE(WriteFile(P(QStringLiteral("tree/sub/b.txt")), "b"));
    CopyDirectory(P(QStringLiteral("tree")), P(QStringLiteral("copy")));
    EXPECT_EQ(ReadFile(P(QStringLiteral("copy/a.txt"))), QByteArray("a"));
    EXPECT_EQ(ReadFile(P(QStringLiteral("copy/sub/b.txt"))), QByteArray("b"));
}

TEST_F(FolderTest, DeleteFileAndDirectory)
{
    // Deleting a file that is not there counts as done and raises nothing.
    EXPECT_NO_THROW(DeleteFile(P(QStringLiteral("missing")), true));
    ASSERT_TRUE(WriteFile(P(QStringLiteral("one.txt")), "1"));
    DeleteFile(P(QStringLiteral("one.txt")), true);
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("one.txt"))));

    ASSERT_TRUE(WriteFile(P(QStringLiteral("d/a.txt")), "a"));
    ASSERT_TRUE(WriteFile(P(QStringLiteral("d/sub/b.txt")), "b"));
    // Judging by the results below, the second argument extends the deletion to subfolders and the
    // third also removes the folder itself.
    DeleteDirectory(P(QStringLiteral("d")), false, false);
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("d/a.txt"))));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("d/sub/b.txt")))); // not recursive
    DeleteDirectory(P(QStringLiteral("d")), true, false);
    EXPECT_TRUE(QFileInfo(P(QStringLiteral("d"))).isDir()); // the folder itself stays
    EXPECT_TRUE(QDir(P(QStringLiteral("d"))).isEmpty());

    // A link to a folder elsewhere is removed, never followed.
    ASSERT_TRUE(WriteFile(P(QStringLiteral("keep/precious.txt")), "p"));
    // The link sits inside the folder to be deleted and points to a sibling outside it. Descending
    // through it would delete precious.txt.
    ASSERT_TRUE(QFile::link(P(QStringLiteral("keep")), P(QStringLiteral("d/link"))));
    DeleteDirectory(P(QStringLiteral("d")), true, true);
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("d"))));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("keep/precious.txt"))));
}

TEST_F(FolderTest, DeleteExpiredFilesSizesAndListing)
{
    // A last write far back says nothing of a file's age: files unpacked or
    // copied with their times kept were made just now.
    const auto backdate = [&](const QString &rel, int days) {
        // Qt can set a file time only on an open file, and ReadWrite opens without truncating, so
        // the sizes summed further down stay right.
        QFile f(P(rel));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime));
    };
    ASSERT_TRUE(WriteFile(P(QStringLiteral("t/old.log")), "12345"));
    ASSERT_TRUE(WriteFile(P(QStringLiteral("t/old.keep")), "1"));
    ASSERT_TRUE(WriteFile(P(QStringLiteral("t/new.log")), "123"));
    ASSERT_TRUE(WriteFile(P(QStringLiteral("t/sub/old.log")), "1"));
    ASSERT_TRUE(WriteFile(P(QStringLiteral("t/sub2/new.log")), "1"));
    backdate(QStringLiteral("t/old.log"), 8);
    backdate(QStringLiteral("t/old.keep"), 8);
    backdate(QStringLiteral("t/sub/old.log"), 30);
    // The file information is taken after the backdating, as QFileInfo may cache what it has read.
    const QFileInfo backdated(P(QStringLiteral("t/sub/old.log")));
    ASSERT_LT(backdated.lastModified(), QDateTime::currentDateTime().addDays(-29));
    // The last write is 30 days back, yet the creation time must lie within the past hour. This is
    // the age that DeleteExpiredFiles is held to below.
    EXPECT_LT(qAbs(FileCreationTime(backdated).secsTo(QDateTime::currentDateTime())), 3600);

    // The direct files hold 5 + 1 + 3 = 9 bytes, and the two subfolders add one byte each when
    // included. A missing folder or file counts as 0 rather than an error.
    EXPECT_EQ(GetDirectorySize(P(QStringLiteral("t")), false), 9);
    EXPECT_EQ(GetDirectorySize(P(QStringLiteral("t")), true), 11);
    EXPECT_EQ(GetDirectorySize(P(QStringLiteral("nope")), true), 0);
    EXPECT_EQ(GetFileSize(P(QStringLiteral("t/old.log"))), 5);
    EXPECT_EQ(GetFileSize(P(QStringLiteral("t/none"))), 0);
    // The extension matches without regard to case. The list is sorted here because the comparison
    // should not depend on the order of the listing.
    QStringList logs = GetFilesByExt(P(QStringLiteral("t")), QStringLiteral(".LOG"));
    logs.sort();
    EXPECT_EQ(logs, QStringList({P(QStringLiteral("t/new.log")), P(QStringLiteral("t/old.log"))}));
    // An empty extension accepts every file, but only the three lying directly in the folder, not
    // those in subfolders.
    EXPECT_EQ(GetFilesByExt(P(QStringLiteral("t")), QString()).size(), 3);
    EXPECT_TRUE(GetFilesByExt(P(QStringLiteral("nope")), QString()).isEmpty());

    // Made today: not a whole day old, whatever their last write says.
    for (const int days : {1, 7}) {
        DeleteExpiredFiles(P(QStringLiteral("t")), days);
        for (const char *rel : {"t/old.log", "t/old.keep", "t/new.log", "t/sub/old.log", "t/sub2/new.log"})
            EXPECT_TRUE(QFileInfo::exists(P(QString::fromLatin1(rel)))) << rel << " at " << days;
    }
    // Zero days takes every file the filter accepts and the folders it empties.
    DeleteExpiredFiles(P(QStringLiteral("t")), 0,
                       [](const QString &f) { return f.endsWith(QLatin1String(".log")); });
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("t/old.log"))));
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("t/new.log"))));
    EXPECT_TRUE(QFileInfo::exists(P(QStringLiteral("t/old.keep")))); // refused by the filter
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("t/sub")))); // emptied and removed
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("t/sub2"))));
    // Without a filter the remaining old.keep goes as well.
    DeleteExpiredFiles(P(QStringLiteral("t")), 0);
    EXPECT_TRUE(QFileInfo(P(QStringLiteral("t"))).isDir()); // never the folder itself
    EXPECT_TRUE(QDir(P(QStringLiteral("t"))).isEmpty());
}

TEST(DeferredCallTest, ZeroRunsAtOnceOtherwiseFromTheEventLoop)
{
    int runs = 0;
    // A delay of zero calls the procedure directly, so the count has already changed when the call
    // returns, with no event loop involved.
    CallByTimeOut(0, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    // Even the shortest non-zero delay waits for the event loop, so the caller can finish its own
    // work before the procedure runs.
    CallByTimeOut(1, [&] { ++runs; });
    EXPECT_EQ(runs, 1); // not before the caller returned to the loop
    EXPECT_TRUE(WaitFor([&] { return runs == 2; }));
    FlushDeferredDeletes();
    // The search covers timers parented to the application. One still found after the deferred
    // deletions were flushed would mean that a finished call had left its timer behind.
    EXPECT_TRUE(qApp->findChildren<TBrimTimer *>().isEmpty());
}

TEST(DeferredCallTest, OwnerDestroyedFirstCancelsTheCall)
{
    bool ran = false, otherRan = false;
    auto *owner = new QObject;
    // The third argument ties the call to an object. Its destruction before the delay is over must
    // drop the call, since the procedure may refer to that object.
    CallByTimeOut(5, [&] { ran = true; }, owner);
    CallByTimeOut(20, [&] { otherRan = true; }); // a later call proves time has passed
    delete owner;
    EXPECT_TRUE(WaitFor([&] { return otherRan; }));
    EXPECT_FALSE(ran);
    FlushDeferredDeletes();
    EXPECT_TRUE(qApp->findChildren<TBrimTimer *>().isEmpty());

    // The procedure may destroy its own owner.
    auto *self = new QObject;
    bool done = false;
    // The procedure still writes through its captures after the delete, so the callable has to
    // outlive the owner it destroys.
    CallByTimeOut(1, [&] { delete self; done = true; }, self);
    EXPECT_TRUE(WaitFor([&] { return done; }));
    FlushDeferredDeletes();
    EXPECT_TRUE(qApp->findChildren<TBrimTimer *>().isEmpty());
}

TEST(DeferredCallTest, CallsFromWorkerThreadsRunOnTheMainThread)
{
    // Null means that a call has not run yet, which is what the wait below tests for.
    QThread *ranOn = nullptr, *timerRanOn = nullptr;
    std::thread worker([&] {
        CallBySyncThread([&] { ranOn = QThread::currentThread(); });
        CallByTimeOut(1, [&] { timerRanOn = QThread::currentThread(); });
    });
    // The main thread blocks here without processing events. Neither helper may therefore wait for
    // the main thread to run its procedure, or the two threads would block each other for good.
    worker.join();
    EXPECT_TRUE(WaitFor([&] { return ranOn && timerRanOn; }));
    EXPECT_EQ(ranOn, qApp->thread());
    EXPECT_EQ(timerRanOn, qApp->thread());
    FlushDeferredDeletes();
}

namespace {
// The hook is a plain function and can capture nothing, so the recorded addresses live at
// namespace scope.
QStringList g_opened;
bool RecordOpen(const QString &url)
{
    g_opened.append(url);
    // True reports a successful launch, so a refusal seen in the test must come from the checks
    // made before the hook.
    return true;
}
} // namespace

TEST(ShellTest, OnlyAddressesAndOwnFilesAreHandedOver)
{
    // The list outlives a single test, so entries from an earlier run in the same process are
    // dropped first.
    g_opened.clear();
    brim::platform::SetOpenHookForTests(&RecordOpen);
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("export/page.png"));
    const QString foreign = dir.filePath(QStringLiteral("elsewhere/run.sh"));
    ASSERT_TRUE(WriteFile(own, "x"));
    ASSERT_TRUE(WriteFile(foreign, "x"));
    // Only this one path is registered. The other file exists as well, which makes registration
    // the sole difference between the two.
    brim::platform::RegisterOwnPath(own);

    // Results above 32 mean success, following the convention of the Windows ShellExecute
    // function.
    EXPECT_GT(OpenURL(QStringLiteral("https://example.com/a?b=c")), 32);
    EXPECT_LE(OpenURL(foreign), 32);
    EXPECT_LE(OpenURL(QStringLiteral("file:///bin/sh")), 32);
    ShellOpen(QStringLiteral("javascript:alert(1)"));
    ShowInExplorer(foreign);
    ShowInExplorer(own); // its folder is shown
    brim::platform::SetOpenHookForTests(nullptr);
    // Comparing the whole list also proves the refusals: the script address, the foreign file and
    // the file address would each show up here as an extra entry.
    EXPECT_EQ(g_opened, QStringList({QStringLiteral("https://example.com/a?b=c"),
                                     QUrl::fromLocalFile(QFileInfo(own).absolutePath()).toString()}));
}

TEST(ShellTest, RunProgramPassesArgumentsVerbatim)
{
    QTemporaryDir dir;
    // Blanks, a semicolon and quotes would be split or interpreted by a shell. The name survives
    // only if it reaches the program as one untouched argument.
    const QString name = dir.filePath(QStringLiteral("a b; touch pwned \"q\""));
    ASSERT_TRUE(RunProgram(QStringLiteral("/usr/bin/touch"), {name}, false));
    // The launch may return before the program has finished, so the file is waited for.
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(name); }));
    // Exactly one file proves that the name was not broken into several arguments.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(RunProgram(QStringLiteral("touch"), {name}, false)); // no search path look-up
    EXPECT_FALSE(RunProgram(dir.filePath(QStringLiteral("missing")), {}, false));
}

TEST(WriteFileAtomicTest, AShortWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(WriteFileAtomic(file, QByteArray("old")));
    // As on a full disk: files may not grow beyond a few bytes.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default the kernel ends a process that writes past its file size limit with SIGXFSZ. With
    // the signal ignored, the write fails with an error the writer can handle.
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit is lowered, so it can be raised again later without privileges. Of the
    // 100 bytes written below, no more than 16 fit.
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    QString error;
    const bool written = WriteFileAtomic(file, QByteArray(100, 'x'), &error);
    // The limit and the signal handler are restored before any expectation is checked, as they
    // apply to the whole process and would also affect a test log being written.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(file), QByteArray("old"));
    // The exact listing shows that the failed attempt also took its temporary file away.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("kept.txt")}));
}


// Every size at which the disk may run full: the old file stays, the reason
// is the system's "no space", nothing is left beside the file; with room for
// every byte the new file is written whole.
TEST(WriteFileAtomicTest, AFullDiskAtEverySizeKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("kept.bl"));
    // Old and new content differ in length and letters, so a mixture or a cut-off file cannot pass
    // for either.
    const QByteArray old(5000, 'o');
    ASSERT_TRUE(WriteFileAtomic(file, old));
    QByteArray fresh;
    for (int i = 0; i < 3000; ++i)
        fresh.append(char('a' + i % 26));
    qint64 room = 0;
    // The hook captures the variable by reference, so the loop changes the simulated free space
    // without installing a new hook.
    SetFileWriteTestHooks({[&room](const QString &) { return room; }, {}});
    for (room = 0; room < fresh.size(); ++room) {
        TFileWriteError error;
        // These are assertions rather than expectations, so the first wrong size stops the test
        // instead of being reported up to 3,000 times.
        ASSERT_FALSE(WriteFileAtomic(file, fresh, error)) << room;
        ASSERT_EQ(error.Code, ENOSPC) << room;
        ASSERT_EQ(ReadFile(file), old) << room;
        // Hidden entries are listed too, so a temporary file whose name starts with a dot would be
        // noticed.
        ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.bl")})
            << room;
    }
    // The loop ended with room equal to 3,000, exactly the size of the new content, so this is the
    // smallest space that must suffice.
    TFileWriteError error;
    EXPECT_TRUE(WriteFileAtomic(file, fresh, error)) << error.Text.toStdString();
    SetFileWriteTestHooks({});
    EXPECT_EQ(ReadFile(file), fresh);
    // The writer that works like the stock save file sees the same failure.
    room = 10;
    SetFileWriteTestHooks({[&room](const QString &) { return room; }, {}});
    TAtomicSaveFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    // The result of the write is not looked at: 5,000 bytes meet room for 10, and commit has to
    // report the failure and leave the target alone.
    saved.write(old);
    EXPECT_FALSE(saved.commit());
    EXPECT_EQ(saved.WriteError().Code, ENOSPC);
    SetFileWriteTestHooks({});
    EXPECT_EQ(ReadFile(file), fresh);
}

// The same on a real file system that is full.
TEST(WriteFileAtomicTest, ARealFullFileSystemKeepsTheOldFile)
{
    brim::test::TSmallFileSystem disk(256 * 1024);
    // Where the small file system cannot be mounted the test is skipped with the reason, as there
    // is nothing real to fill.
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString file = disk.FilePath(QStringLiteral("kept.bl"));
    const QByteArray old(6000, 'o');
    // The old file is written before the space is used up, otherwise there would be nothing to
    // preserve.
    ASSERT_TRUE(WriteFileAtomic(file, old));
    disk.Fill();
    // Below a page, above a page: a small file failed only at its last flush.
    for (const qsizetype size : {qsizetype(100), qsizetype(8192), qsizetype(100000)}) {
        TFileWriteError error;
        EXPECT_FALSE(WriteFileAtomic(file, QByteArray(size, 'n'), error)) << size;
        EXPECT_EQ(error.Code, ENOSPC) << size;
        EXPECT_EQ(ReadFile(file), old) << size;
        // The filler that takes up the space belongs in the listing; anything else would be a
        // leftover of the failed write.
        EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("filler"), QStringLiteral("kept.bl")}));
    }
    // With space available again, a size that failed a moment ago must succeed, so the failures
    // left nothing that blocks later writes.
    disk.FreeSpace();
    ASSERT_TRUE(WriteFileAtomic(file, QByteArray(8192, 'n')));
    EXPECT_EQ(ReadFile(file), QByteArray(8192, 'n'));
}

// A writer killed between naming its temporary file and the rename leaves
// it beside the file; the clean-up takes it away, but never a file of the
// same pattern a running writer holds, nor any other name.
TEST(WriteFileAtomicTest, LeftoversOfAKilledWriterAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Shop.bl"));
    ASSERT_TRUE(WriteFileAtomic(file, QByteArray("old")));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The second hook ends the child in the middle of the write. _exit skips destructors and
        // exit handlers, so neither the writer nor the child's copy of the temporary folder object
        // can clean up, much as after a kill.
        SetFileWriteTestHooks({{}, [](const QString &) { _exit(7); }});
        WriteFileAtomic(file, QByteArray(4096, 'n'));
        // Reached only if the hook did not run. The different exit code lets the parent tell the
        // two cases apart.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(ReadFile(file), QByteArray("old"));
    QStringList names = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 2) << names.join(' ').toStdString();
    const QString leftover = names.at(0) == QStringLiteral("Shop.bl") ? names.at(1) : names.at(0);
    EXPECT_TRUE(leftover.startsWith(QStringLiteral("Shop.bl.brimsave-"))) << leftover.toStdString();
    // The leftover is complete, so the child was stopped after the content was written but before
    // the rename, which is why the real file still reads old.
    EXPECT_EQ(ReadFile(dir.filePath(leftover)).size(), 4096);

    // Files of others stay: other names, and one a running writer holds.
    for (const char *name : {"Shop.bl.backup", "Shop.bl.brimsave-x", "Shop.bl.brimsave-abcdefg", "Other.bl.brimsave-abcdef"})
        ASSERT_TRUE(WriteFile(dir.filePath(QLatin1String(name)), "keep"));
    const QString held = dir.filePath(QStringLiteral("Shop.bl.brimsave-Held01"));
    ASSERT_TRUE(WriteFile(held, "running"));
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // An flock lock belongs to the opened file, not to the process, so the clean-up meets a
    // conflict when it opens the same file itself, even within this process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The count covers just the dead child's file; the locked one fits the pattern but is in use.
    EXPECT_EQ(RemoveWriteLeftovers(file), 1);
    ::close(fd);
    names = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_FALSE(names.contains(leftover));
    for (const char *name : {"Shop.bl", "Shop.bl.backup", "Shop.bl.brimsave-x", "Shop.bl.brimsave-abcdefg",
                             "Other.bl.brimsave-abcdef", "Shop.bl.brimsave-Held01"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}

// A link is written through to its target; the target keeps its permissions.
TEST(WriteFileAtomicTest, LinksAndPermissionsAreKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("real.json"));
    ASSERT_TRUE(WriteFile(target, "old"));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString link = dir.filePath(QStringLiteral("link.json"));
    // Qt creates the link at the second path, pointing to the first.
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(WriteFileAtomic(link, QByteArray("new")));
    // Renaming the temporary file onto the link's own path would replace the link with a regular
    // file and leave the target old, so the link has to be resolved first.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(target), QByteArray("new"));
    // QFile::permissions also reports what the current user may do, in separate User flags. The
    // mask drops those, so that only the stored bits listed here are compared.
    const QFileDevice::Permissions bits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                          | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(target) & bits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
