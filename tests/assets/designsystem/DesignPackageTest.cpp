// Component packages: packing a copy sheet with its pictures, unpacking with
// either slash, and hostile packages whose picture names or sizes must not
// write anything outside a new folder of their own.
#include "assets/designsystem/UDesignSystemUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UAppUtils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds zip packages, runs them through packing and unpacking, and compares the URL texts of the
// resulting copy sheet with the files on disk. Inside a package the pictures lie in one fixed
// folder while the sheet holds the bare file name. Unpacking turns that name into a full path in
// the temp folder, or into an empty URL if the picture is refused. URLs are read in document
// order, so the tests match them to their input by index.
const QString KPackFolder = QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA");

class DesignPackageTest : public ::testing::Test
{
protected:
    // Writes the entries in the order given. The counter gives each package its own path, so a
    // later one does not overwrite an earlier one. It returns a value, which rules out ASSERT
    // here.
    QString Zip(const QList<QPair<QString, QByteArray>> &AEntries)
    {
        TBrimZipFile zip;
        zip.Open(QByteArray(), true);
        for (const auto &[name, bytes] : AEntries)
            zip.Write(name, bytes);
        const QString path = FDir.filePath(QStringLiteral("p%1.zip").arg(++FCount));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip.Close());
        return path;
    }
    static QStringList Urls(const QString &AXml)
    {
        QStringList out;
        // Both forms of an empty element match and yield an empty string, so a refused picture
        // keeps its place and the indexes stay aligned.
        static const QRegularExpression re(QStringLiteral("<URL>([^<]*)</URL>|<URL\\s*/>"));
        for (auto it = re.globalMatch(AXml); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }

    QTemporaryDir FDir;
    int FCount = 0;
};

TEST_F(DesignPackageTest, PackThenUnpack)
{
    const QString picture = FDir.filePath("pic.png");
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture-bytes");
    }
    // The same picture is used twice, once nested deeper, and a third URL is empty. Two uses give
    // two entries with different names, and the empty URL stays empty.
    const QString xml = QStringLiteral("<coms><com><URL>%1</URL></com><com><g><URL>%1</URL></g><URL></URL></com></coms>")
                            .arg(picture.toHtmlEscaped());
    const QString zipPath = TDesignUtils::PackComSourceXml(xml);
    ASSERT_FALSE(zipPath.isEmpty());
    QFile zf(zipPath);
    ASSERT_TRUE(zf.open(QIODevice::ReadOnly));
    TBrimZipFile zip;
    zip.Open(zf.readAll(), false);
    // Keeps the archive order, which the comparison of the first picture with the first URL relies
    // on.
    QStringList pictures = zip.FileNames().filter(KPackFolder + '/');
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_NE(pictures[0], pictures[1]);
    const QStringList packed = Urls(QString::fromUtf8(zip.Read("index.xml")));
    ASSERT_EQ(packed.size(), 3);
    EXPECT_EQ(KPackFolder + '/' + packed[0], pictures[0]);
    EXPECT_TRUE(packed[0].endsWith(".png"));
    EXPECT_TRUE(packed[2].isEmpty());

    const QStringList unpacked = Urls(TDesignUtils::UnpackComSource(zipPath));
    ASSERT_EQ(unpacked.size(), 3);
    for (int i = 0; i < 2; ++i) {
        QFile f(unpacked[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << unpacked[i].toStdString();
        EXPECT_EQ(f.readAll(), QByteArray("picture-bytes"));
        // The pictures land in a folder of their own below the temp folder, not in the temp folder
        // itself.
        EXPECT_TRUE(unpacked[i].startsWith(QDir::cleanPath(GetTempDir()) + "/design-"));
    }
    EXPECT_TRUE(TDesignUtils::UnpackComSource(FDir.filePath("missing.zip")).isEmpty());
}

TEST_F(DesignPackageTest, BackslashEntriesReadLikeForwardSlashes)
{
    const QByteArray xml = "<coms><URL>a.png</URL></coms>";
    QStringList results;
    for (const QChar sep : {QLatin1Char('/'), QLatin1Char('\\')}) {
        const QStringList urls = Urls(TDesignUtils::UnpackComSource(
            Zip({{"index.xml", xml}, {KPackFolder + sep + "a.png", "A"}})));
        ASSERT_EQ(urls.size(), 1);
        QFile f(urls[0]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Joins content and file name so that one string checks both: "A" and "a.png" give
        // "Aa.png" for either slash.
        results << QString::fromLatin1(f.readAll()) + QFileInfo(urls[0]).fileName();
    }
    EXPECT_EQ(results, QStringList({"Aa.png", "Aa.png"}));
}

TEST_F(DesignPackageTest, HostilePackagesWriteNothingOutside)
{
    // Where "../evil.png" would land if it were followed from a folder directly below the temp
    // folder. A leftover from an earlier run is removed, as it would fail the last check.
    const QString sentinel = QDir(GetTempDir()).filePath("evil.png");
    QDir().mkpath(GetTempDir());
    QFile::remove(sentinel);
    const QString absolute = FDir.filePath("abs.png");
    const QStringList names = {"../evil.png", "..\\evil.png", absolute, "sub/x.png", "..", "ok.png", "big.png"};
    QString xml = "<coms>";
    QList<QPair<QString, QByteArray>> entries;
    for (const QString &n : names) {
        xml += "<URL>" + n.toHtmlEscaped() + "</URL>";
        entries.append({KPackFolder + '/' + n, "evil"});
    }
    xml += "</coms>";
    // Swaps the small big.png entry for one that is a single byte over the limit. Its name stays
    // in the sheet, so the counts still match.
    entries.removeLast();
    entries.append({KPackFolder + "/big.png", QByteArray(TDesignUtils::MaxPackagePictureBytes + 1, '\0')});
    entries.prepend({"index.xml", xml.toUtf8()});
    const QStringList urls = Urls(TDesignUtils::UnpackComSource(Zip(entries)));
    ASSERT_EQ(urls.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        // One bad picture does not spoil the package: its URL is emptied and ok.png is still
        // unpacked.
        if (names[i] == "ok.png")
            EXPECT_TRUE(urls[i].endsWith("/ok.png") && QFile::exists(urls[i]));
        else {
            EXPECT_TRUE(urls[i].isEmpty()) << names[i].toStdString() << " -> " << urls[i].toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(sentinel));
    EXPECT_FALSE(QFile::exists(absolute));

    // No entity expansion, no document type; no copy sheet at all.
    const QByteArray doctype = "<!DOCTYPE x [<!ENTITY e \"../evil.png\">]><coms><URL>&e;</URL></coms>";
    // Here the whole sheet is refused, so the result is empty text and not a sheet with an empty
    // URL.
    EXPECT_TRUE(TDesignUtils::UnpackComSource(Zip({{"index.xml", doctype}})).isEmpty());
    EXPECT_TRUE(TDesignUtils::UnpackComSource(Zip({{"other.xml", "<a/>"}})).isEmpty());
    const QString notZip = FDir.filePath("not.zip");
    QFile f(notZip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    // Closing writes the buffered text to disk, so the call below reads the full file.
    f.close();
    EXPECT_TRUE(TDesignUtils::UnpackComSource(notZip).isEmpty());
}

} // namespace
