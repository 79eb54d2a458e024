/*
 * Keeps rendered page pictures in one folder, together with the parameters they were made under,
 * and returns a picture only while those parameters still match. A page cache writes its picture
 * with SetBitmap; AddCache then needs that picture to stand, writes the page's XML file and puts
 * an entry in the manager's dictionary. Save writes the dictionary to the index and Load reads it
 * back at construction. FindPageCache goes from dictionary to page file to picture, and turns to
 * the cache adapter when one of these steps fails and the caller wants a new picture. Decoded
 * pictures are also held in memory within a byte budget.
 */
#include "pbrimlake/caches/UBrimCache.h"

#include "interactions/UBrimLinksData.h"
#include "libs/vxlib/USysUtils.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikEncryptUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace {

// For a page "P1" the folder holds the picture "P1" without an extension, its pixels "P1.pix" and
// its data "P1-cache.xml". Page IDs with a dot are refused by IsSafeName, so no page picture can
// take the index's name.
const QString CacheIndexFileName = QStringLiteral("Index.xml");
const QString CachePageFileSuffix = QStringLiteral("-cache.xml");
// Pictures above this size are no cache pictures; they are not read.
constexpr qint64 CacheMaxReadSize = TBrimCacheManager::MaxCacheSize;

// The shortest text that reads back as the same float.
QString CacheFloatText(float AValue)
{
    // NaN and infinities become "0", because CacheReadFloat would refuse them on the way back.
    if (!std::isfinite(AValue))
        return QStringLiteral("0");
    // Tries one more digit until the text reads back equal: 0.5 stops at "0.5", a third stops at
    // eight digits with "0.33333334". Nine digits are enough for any float.
    for (int digits = 1; digits <= 9; ++digits) {
        const QString text = QString::number(static_cast<double>(AValue), 'g', digits);
        if (text.toFloat() == AValue)
            return text;
    }
    return QString::number(static_cast<double>(AValue), 'g', 9);
}

// A text that is empty, malformed or not finite gives ADefault, so a damaged attribute never puts
// NaN into a parameter that is later compared.
float CacheReadFloat(const pugi::xml_node &ANode, const QString &AName, float ADefault)
{
    const QString text = ReadAttrStr(ANode, AName).trimmed();
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok && std::isfinite(v) ? v : ADefault;
}

// "(a,b,...)" read leniently: brackets and blanks around the numbers may be
// missing; false unless exactly ACount numbers are there.
bool CacheReadNumbers(const QString &AText, int ACount, QList<double> &AValues)
{
    // "(1, 2)" loses its brackets, splits into "1" and " 2", and each part is trimmed before it is
    // converted. "(1,,2)" fails at the empty part. After a failure AValues may hold the numbers
    // read so far, so callers use it only on true.
    QString t = AText.trimmed();
    if (t.startsWith(u'('))
        t.remove(0, 1);
    if (t.endsWith(u')'))
        t.chop(1);
    const QStringList parts = t.split(u',');
    if (parts.size() != ACount)
        return false;
    AValues.clear();
    for (const QString &p : parts) {
        bool ok = false;
        const double v = p.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        AValues << v;
    }
    return true;
}

// The shortest text that reads back as the same double.
QString CacheDoubleText(double AValue)
{
    return std::isfinite(AValue) ? QString::number(AValue, 'g', QLocale::FloatingPointShortest) : QStringLiteral("0");
}

// The order left, top, right, bottom is the one CacheReadMargin hands to the QMarginsF
// constructor; change both together.
QString CacheMarginText(const QMarginsF &AMargin)
{
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(CacheDoubleText(AMargin.left()), CacheDoubleText(AMargin.top()), CacheDoubleText(AMargin.right()),
             CacheDoubleText(AMargin.bottom()));
}

QMarginsF CacheReadMargin(const QString &AText)
{
    QList<double> v;
    if (!CacheReadNumbers(AText, 4, v))
        return QMarginsF();
    return QMarginsF(v[0], v[1], v[2], v[3]);
}

// Writes the edges, not the size: a rectangle at (10,20) of 30 by 40 becomes "(10,20,40,60)".
// CacheReadRect builds it again from two corner points, which gives back the width 30 and the
// height 40.
QString CacheRectText(const QRectF &ARect)
{
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(CacheDoubleText(ARect.left()), CacheDoubleText(ARect.top()), CacheDoubleText(ARect.right()),
             CacheDoubleText(ARect.bottom()));
}

// Text that is not four numbers gives an empty rectangle at the origin.
QRectF CacheReadRect(const QString &AText)
{
    QList<double> v;
    if (!CacheReadNumbers(AText, 4, v))
        return QRectF(0, 0, 0, 0);
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

QString CachePointText(const QPointF &APoint)
{
    return QStringLiteral("(%1,%2)").arg(CacheDoubleText(APoint.x()), CacheDoubleText(APoint.y()));
}

QPointF CacheReadPoint(const QString &AText)
{
    QList<double> v;
    if (!CacheReadNumbers(AText, 2, v))
        return QPointF(0, 0);
    return QPointF(v[0], v[1]);
}

template <typename T>
QString CacheEnumName(T AValue)
{
    // A value without a key in the enum gives an empty name, which CacheReadEnum then reads as its
    // default.
    return QString::fromLatin1(QMetaEnum::fromType<T>().valueToKey(AValue));
}

template <typename T>
T CacheReadEnum(const pugi::xml_node &ANode, const QString &AName, T ADefault)
{
    bool ok = false;
    // Enums are stored by key name, so renumbering them does not change the meaning of existing
    // files, while renaming a key makes old files fall back to ADefault.
    const int v = QMetaEnum::fromType<T>().keyToValue(ReadAttrStr(ANode, AName).toLatin1().constData(), &ok);
    return ok ? static_cast<T>(v) : ADefault;
}

// A file of the cache folder by a name the folder accepts; empty otherwise.
QString CacheFilePath(const QString &AFolder, const QString &AName)
{
    // Without this test an empty folder would give "/name", a path at the root of the file system.
    // Only emptiness is tested here; the characters of AName are the caller's concern.
    if (AFolder.isEmpty() || AName.isEmpty())
        return QString();
    return AFolder + u'/' + AName;
}

// Removes a file or a link of the folder (never what a link points to).
bool CacheRemoveEntry(const QString &APath)
{
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well. Nothing there counts as success, while a real folder is refused and reported as
    // false.
    const QFileInfo fi(APath);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (fi.isDir() && !fi.isSymLink())
        return false;
    return QFile::remove(APath);
}

QByteArray CacheReadFile(const QString &APath)
{
    // Links, folders, missing files and files above the limit all give the same empty array as a
    // failed read. Callers take empty to mean that there is no picture.
    const QFileInfo fi(APath);
    if (APath.isEmpty() || fi.isSymLink() || !fi.isFile() || fi.size() > CacheMaxReadSize)
        return QByteArray();
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// An empty result means that the image was null or could not be encoded.
QByteArray CachePngBytes(const QImage &AImage)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (AImage.isNull() || !AImage.save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

// Pictures read back in the format snapshots are made in; null when the
// bytes are no PNG.
QImage CacheDecodePicture(const QByteArray &ABytes)
{
    // Naming the format keeps Qt from choosing another decoder by looking at the content. The
    // conversion gives the same pixel format as the kept pixels, so both ways of reading a picture
    // end alike.
    QImage image;
    if (ABytes.isEmpty() || !image.loadFromData(ABytes, "PNG"))
        return QImage();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A page picture's pixels kept beside its PNG ("<page>.pix"): deflated at
// the fastest level they read back ten times faster than the PNG decodes,
// which is what a look-up costs in a session that did not make the picture.
// They are written when a PNG is first decoded, not when it is made: making
// pictures (an export of every page) would pay for reads that may not come.
// Bands of rows are deflated and inflated on several threads, each its own
// stream. The header names the PNG the pixels came from (size and CRC), so
// pixels are taken only for the very bytes they were made from; anything
// else (another PNG, a damaged or foreign file) falls back to the PNG.
const QByteArray CachePixelMagic = QByteArrayLiteral("BLPIX2\0\0");
// The header takes 40 bytes: magic at 0, width at 8, height at 12, row length at 16, image format
// at 20, PNG size (64 bits) at 24, PNG CRC at 32 and band count at 36. A table with one 32-bit
// stream length per band follows, then the streams. CachePixelBytes and CachePixelPicture both
// spell out these offsets and must change together.
constexpr int CachePixelHeaderSize = 8 + 4 * 4 + 8 + 4 + 4;
// A row of the widest picture is 32768 * 4 = 131072 bytes, so the row length fits easily into 32
// bits.
constexpr quint32 CachePixelMaxSide = 32768;
// CachePixelPicture tests this before it allocates, so that a damaged header cannot ask for a huge
// picture. 32768 by 4096 pixels reach the limit exactly and still pass.
constexpr qint64 CachePixelMaxBytes = 512LL * 1024 * 1024;
// The last band takes the remaining rows: a height of 600 gives (600 + 255) / 256 = 3 bands of
// 256, 256 and 88 rows. The reader computes the same division, so another band height makes older
// pixel files unreadable whenever the count differs.
constexpr quint32 CachePixelBandRows = 256;
const QString CachePixelSuffix = QStringLiteral(".pix");

quint32 CachePngCrc(const QByteArray &APng)
{
    return static_cast<quint32>(crc32(0L, reinterpret_cast<const Bytef *>(APng.constData()), static_cast<uInt>(APng.size())));
}

// Deflates each band by itself and joins header, length table and streams in one array. An empty
// result means that no pixels can be kept; the picture itself is not affected.
QByteArray CachePixelBytes(const QImage &AImage, const QByteArray &APng)
{
    const QImage image = AImage.format() == QImage::Format_ARGB32_Premultiplied
                             ? AImage
                             : AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto width = static_cast<quint32>(image.width());
    const auto height = static_cast<quint32>(image.height());
    const auto line = static_cast<quint32>(width * 4);
    // 32-bit rows carry no padding: the pixels are one run of bytes.
    if (image.isNull() || APng.isEmpty() || width > CachePixelMaxSide || height > CachePixelMaxSide
        || image.bytesPerLine() != qsizetype(line))
        return QByteArray();
    const quint32 bands = (height + CachePixelBandRows - 1) / CachePixelBandRows;
    QList<quint32> indexes(bands);
    std::iota(indexes.begin(), indexes.end(), 0U);
    // blockingMapped returns the results in the order of the indexes, so packed[b] belongs to band
    // b whichever thread ends first. It also waits for all of them, which lets the lambda refer to
    // the local image.
    const QList<QByteArray> packed = QtConcurrent::blockingMapped(indexes, [&image, line, height](quint32 ABand) {
        const quint32 first = ABand * CachePixelBandRows;
        const uLong size = uLong(line) * std::min(CachePixelBandRows, height - first);
        // compressBound gives the largest size the stream can take. compress2 receives length as
        // the room available and sets it to the bytes used, to which the stream is then cut.
        uLongf length = compressBound(size);
        QByteArray stream(qsizetype(length), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef *>(stream.data()), &length, image.constScanLine(int(first)), size,
                      Z_BEST_SPEED) != Z_OK)
            return QByteArray();
        stream.resize(qsizetype(length));
        return stream;
    });
    // The array starts uninitialised; the writes below fill all 40 header bytes and the whole
    // length table before a stream is appended.
    QByteArray out(CachePixelHeaderSize + qsizetype(4) * bands, Qt::Uninitialized);
    char *h = out.data();
    std::memcpy(h, CachePixelMagic.constData(), 8);
    qToLittleEndian<quint32>(width, h + 8);
    qToLittleEndian<quint32>(height, h + 12);
    qToLittleEndian<quint32>(line, h + 16);
    qToLittleEndian<quint32>(static_cast<quint32>(QImage::Format_ARGB32_Premultiplied), h + 20);
    qToLittleEndian<quint64>(static_cast<quint64>(APng.size()), h + 24);
    qToLittleEndian<quint32>(CachePngCrc(APng), h + 32);
    qToLittleEndian<quint32>(bands, h + 36);
    for (quint32 b = 0; b < bands; ++b) {
        // A band that failed to deflate came back empty, and a file with one band missing would be
        // useless, so nothing is returned.
        if (packed[b].isEmpty())
            return QByteArray();
        qToLittleEndian<quint32>(static_cast<quint32>(packed[b].size()), out.data() + CachePixelHeaderSize + 4 * b);
    }
    // The streams follow each other without separators; only the length table tells where one
    // ends.
    for (const QByteArray &stream : packed)
        out += stream;
    return out;
}

// The picture of APixels when they were made from exactly APng; null otherwise.
QImage CachePixelPicture(const QByteArray &APixels, const QByteArray &APng)
{
    // The size is tested first because the fields below are read straight from the header's 40
    // bytes.
    if (APixels.size() <= CachePixelHeaderSize || !APixels.startsWith(CachePixelMagic) || APng.isEmpty())
        return QImage();
    const char *h = APixels.constData();
    const quint32 width = qFromLittleEndian<quint32>(h + 8);
    const quint32 height = qFromLittleEndian<quint32>(h + 12);
    const quint32 line = qFromLittleEndian<quint32>(h + 16);
    const quint32 bands = qFromLittleEndian<quint32>(h + 36);
    // The order matters: the sides are limited before width * 4 is formed, and the band count must
    // equal the one computed from the height before it is used to size the length table. The CRC,
    // which has to go over the whole PNG, comes after the cheaper comparisons.
    if (width == 0 || height == 0 || width > CachePixelMaxSide || height > CachePixelMaxSide || line != width * 4
        || qint64(line) * height > CachePixelMaxBytes
        || qFromLittleEndian<quint32>(h + 20) != static_cast<quint32>(QImage::Format_ARGB32_Premultiplied)
        || qFromLittleEndian<quint64>(h + 24) != static_cast<quint64>(APng.size())
        || qFromLittleEndian<quint32>(h + 32) != CachePngCrc(APng)
        || bands != (height + CachePixelBandRows - 1) / CachePixelBandRows
        || APixels.size() < CachePixelHeaderSize + qsizetype(4) * bands)
        return QImage();
    // Where each band's stream starts; the streams fill the rest exactly.
    QList<qsizetype> starts(bands + 1);
    // With two bands of 1000 and 600 bytes the starts are 40 + 8 = 48, 1048 and 1648, and the last
    // must be the size of the file. A file cut short or with bytes added is refused here, before a
    // stream is touched.
    starts[0] = CachePixelHeaderSize + qsizetype(4) * bands;
    for (quint32 b = 0; b < bands; ++b)
        starts[b + 1] = starts[b] + qFromLittleEndian<quint32>(h + CachePixelHeaderSize + 4 * b);
    if (starts[bands] != APixels.size())
        return QImage();
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.bytesPerLine() != qsizetype(line))
        return QImage();
    // bits() may detach the image, so it is called once before the threads start. Each band then
    // writes only its own rows through this pointer.
    uchar *bits = image.bits();
    QList<quint32> indexes(bands);
    std::iota(indexes.begin(), indexes.end(), 0U);
    // Several bands may report failure at the same moment, hence the atomic. It only ever changes
    // from true to false.
    std::atomic<bool> good = true;
    QtConcurrent::blockingMap(indexes, [&](quint32 ABand) {
        const quint32 first = ABand * CachePixelBandRows;
        const uLongf size = uLongf(line) * std::min(CachePixelBandRows, height - first);
        // uncompress takes length as the room in this band, so it cannot write into the next one,
        // and sets it to the bytes produced. A stream that gives fewer bytes than the band needs
        // also counts as damaged.
        uLongf length = size;
        if (uncompress(bits + qsizetype(first) * line, &length, reinterpret_cast<const Bytef *>(h + starts[ABand]),
                       uLong(starts[ABand + 1] - starts[ABand])) != Z_OK
            || length != size)
            good = false;
    });
    // One bad band discards the whole picture, since the caller can still decode the PNG.
    return good ? image : QImage();
}

// A page picture from its PNG bytes, through the pixels kept beside it when
// they were made from those bytes. Pixels are kept for the next session
// only for plain pictures: an enciphered one never gets a plain copy.
// APictureFile is the PNG's own path in the cache folder (empty: none).
QImage CacheDecodePagePicture(const QString &APictureFile, const QByteArray &APng, bool AKeepPixels)
{
    if (APictureFile.isEmpty())
        return CacheDecodePicture(APng);
    // The CRC of APng is compared inside, so pixels left from an earlier picture of the same page
    // are refused without anyone having to delete them.
    QImage image = CachePixelPicture(CacheReadFile(APictureFile + CachePixelSuffix), APng);
    if (!image.isNull())
        return image;
    // Reached when there are no matching pixels. Writing them now replaces an outdated file of the
    // same name.
    image = CacheDecodePicture(APng);
    if (!image.isNull() && AKeepPixels) {
        const QFileInfo picture(APictureFile);
        const QByteArray bytes = CachePixelBytes(image, APng);
        QString error;
        // Failing to keep the pixels costs only time in a later session, so it is logged and the
        // decoded picture is still returned.
        if (bytes.isEmpty() || !WriteCacheFile(picture.path(), picture.fileName() + CachePixelSuffix, bytes, &error))
            Log()->Warn(QStringLiteral("TBrimPageCache: the pixels of %1 are not kept: %2").arg(APictureFile, error));
    }
    return image;
}

// Everything under the folder goes, links as links; errors are ignored.
void CacheWipeFolder(const QString &AFolder)
{
    // Hidden and System bring in dot files, such as temporary files left by WriteCacheFile, and
    // links whose target is gone. Without them those would stay and keep rmdir from removing their
    // folder.
    const QFileInfoList entries = QDir(AFolder).entryInfoList(
        QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries) {
        // A link to a folder goes to the else branch, where only the link is removed. AFolder
        // itself stays, emptied as far as possible.
        if (fi.isDir() && !fi.isSymLink()) {
            CacheWipeFolder(fi.filePath());
            QDir().rmdir(fi.filePath());
        } else {
            QFile::remove(fi.filePath());
        }
    }
}

// The reference to the static lets RegisterPageCacheClass replace the factory in place. Being
// local, the static is made at the first call, whatever the order in which other globals are set
// up.
TBrimPageCacheFactory &PageCacheFactory()
{
    static TBrimPageCacheFactory factory = [](const QString &APageID, TBrimCacheManager *AManager) {
        return std::make_unique<TBrimPageCache>(APageID, AManager);
    };
    return factory;
}

TBrimComCacheFactory &ComCacheFactory()
{
    static TBrimComCacheFactory factory = [](TBrimPageCache *APageCache) -> std::unique_ptr<TBrimComCache> {
        return std::make_unique<TBrimComCacheAdapter>(APageCache);
    };
    return factory;
}

// The single owner of the shared manager, used by CacheManager, ExistingCacheManager and
// FreeCacheManager.
std::unique_ptr<TBrimCacheManager> &CacheManagerSlot()
{
    static std::unique_ptr<TBrimCacheManager> manager;
    return manager;
}

// Assign leaves out the shell, yet IsEqualQuery compares it. A copy that must equal its source
// therefore needs this call as well as Assign.
void CacheCopyShell(TBrimPageCacheQueryParameter &ATarget, const TBrimPageCacheQueryParameter &ASource)
{
    ATarget.FShellOS = ASource.FShellOS;
    ATarget.FShellDrawMode = ASource.FShellDrawMode;
}

} // namespace

// The bytes go into a temporary file that is then renamed over the target, so a failed write
// leaves the earlier file as it was. AError may be null.
bool WriteCacheFile(const QString &AFolder, const QString &AName, const QByteArray &ABytes, QString *AError)
{
    const auto fail = [AError](const QString &AReason) {
        if (AError)
            *AError = AReason;
        return false;
    };
    // Plain names only: no separators, no leading dot, nothing but the
    // cache's own extensions.
    static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_{}-]{1,400}(\\.(png|xml|pix))?$"));
    // "P1", "P1.pix", "P1-cache.xml" and "Index.xml" pass; "a/b" and ".P1" do not. A new kind of
    // cache file needs its extension added to the pattern.
    if (AFolder.isEmpty() || !fileName.match(AName).hasMatch())
        return fail(QStringLiteral("Not a cache file name: ") + AName);
    if (!QDir().mkpath(AFolder))
        return fail(QStringLiteral("Cannot make the folder ") + AFolder);
    const QString target = AFolder + u'/' + AName;
    // rename cannot put a file in the place of a folder. A link to a folder is no obstacle,
    // because the link's own name is replaced.
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir() && !targetInfo.isSymLink())
        return fail(QStringLiteral("A folder is in the way: ") + target);
    // A new file of its own (never an existing one or a link's target).
    const QString temp = AFolder + QStringLiteral("/.") + AName + u'.' + RandomString(8) + QStringLiteral(".tmp");
    // The temporary file lies in the same folder because rename works only within one file system.
    // NewOnly makes open fail if the name is already taken.
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(QStringLiteral("Cannot write %1: %2").arg(temp, f.errorString()));
    // write() may only fill a buffer, so flush() is needed to see errors such as a full disk. The
    // reason is taken before close(), which can reset the error text.
    const bool written = f.write(ABytes) == ABytes.size() && f.flush();
    const QString reason = f.errorString();
    f.close();
    if (!written || f.error() != QFileDevice::NoError) {
        QFile::remove(temp);
        return fail(QStringLiteral("Cannot write %1: %2").arg(temp, reason));
    }
    // rename(2) replaces the name itself, also when it is a link.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return fail(QStringLiteral("Cannot replace ") + target);
    }
    return true;
}

// ====================================================================== query

TBrimPageCacheQueryParameter::TBrimPageCacheQueryParameter(const QString &APageID) : FPageID(APageID)
{
}

// The page's RandomCode() serves as the key. IsEqualQuery compares it, so a picture stored under
// an earlier code no longer matches. A null page gives an empty ID and key.
TBrimPageCacheQueryParameter::TBrimPageCacheQueryParameter(TBrimPage *APage)
    : FPageID(APage ? APage->ID() : QString()), FKey(APage ? APage->RandomCode() : QString())
{
    FShellOS = SoAndroid;
    FShellDrawMode = SmWireframe;
}

// The page ID is not read here; it comes from the constructor, and Load has already checked it.
// Missing attributes fall back to defaults instead of failing.
void TBrimPageCacheQueryParameter::ReadFromXML(const pugi::xml_node &ANode)
{
    FKey = ReadAttrStr(ANode, QStringLiteral("key"));
    // An entry without this attribute counts as enciphered, so GetResourceStream will decrypt its
    // picture file.
    FEncrypt = ReadAttrBool(ANode, QStringLiteral("encrypt"), true);
    const pugi::xml_node p = GetChildNode(ANode, QStringLiteral("parameter"));
    FTransparent = ReadAttrBool(p, QStringLiteral("transparent"));
    FOnlyContent = ReadAttrBool(p, QStringLiteral("onlyContent"));
    FScale = CacheReadFloat(p, QStringLiteral("scale"), 0);
    FIncludeBorder = ReadAttrBool(p, QStringLiteral("includeBorder"));
    FIncludeOverBoundsCom = ReadAttrBool(p, QStringLiteral("includeOverBoundsCom"));
    FIncludeOverBoundsCommentCom = ReadAttrBool(p, QStringLiteral("includeOverBoundsCommentCom"));
    FIncludeComment = ReadAttrBool(p, QStringLiteral("includeComment"));
    FIncludeComData = ReadAttrBool(p, QStringLiteral("includeComData"));
    FIsExportHtml = ReadAttrBool(p, QStringLiteral("isExportHtml"));
    FIsEffectiveArea = ReadAttrBool(p, QStringLiteral("isEffectiveArea"));
    FMargin = CacheReadMargin(ReadAttrStr(p, QStringLiteral("margin"), QStringLiteral("(0, 0, 0, 0)")));
    FWidth = CacheReadFloat(p, QStringLiteral("width"), 0);
    FShellOS = CacheReadEnum(p, QStringLiteral("shellOS"), SoAndroid);
    FShellDrawMode = CacheReadEnum(p, QStringLiteral("shellDrawMode"), SmWireframe);
}

// ReadFromXML looks for the same names, and what is left out here is lost in the next session. A
// field that takes part in IsEqualQuery must be written, or reloaded entries stop matching.
void TBrimPageCacheQueryParameter::WriteToXML(pugi::xml_node ANode) const
{
    WriteAttrStr(ANode, QStringLiteral("ID"), FPageID);
    WriteAttrStr(ANode, QStringLiteral("key"), FKey);
    WriteAttrBool(ANode, QStringLiteral("encrypt"), FEncrypt);
    pugi::xml_node p = ANode.append_child("parameter");
    WriteAttrBool(p, QStringLiteral("transparent"), FTransparent);
    WriteAttrBool(p, QStringLiteral("onlyContent"), FOnlyContent);
    // IsEqualQuery compares the scale with ==, so it has to come back exactly; a rounded text
    // would turn each look-up after a restart into a miss.
    WriteAttrStr(p, QStringLiteral("scale"), CacheFloatText(FScale));
    WriteAttrBool(p, QStringLiteral("includeBorder"), FIncludeBorder);
    WriteAttrBool(p, QStringLiteral("includeOverBoundsCom"), FIncludeOverBoundsCom);
    WriteAttrBool(p, QStringLiteral("includeOverBoundsCommentCom"), FIncludeOverBoundsCommentCom);
    WriteAttrBool(p, QStringLiteral("includeComment"), FIncludeComment);
    WriteAttrBool(p, QStringLiteral("includeComData"), FIncludeComData);
    WriteAttrBool(p, QStringLiteral("isExportHtml"), FIsExportHtml);
    WriteAttrBool(p, QStringLiteral("isEffectiveArea"), FIsEffectiveArea);
    WriteAttrStr(p, QStringLiteral("margin"), CacheMarginText(FMargin));
    // A fixed width and the shell take part in matching, so they are kept too.
    WriteAttrStr(p, QStringLiteral("width"), CacheFloatText(FWidth));
    WriteAttrStr(p, QStringLiteral("shellOS"), CacheEnumName(FShellOS));
    WriteAttrStr(p, QStringLiteral("shellDrawMode"), CacheEnumName(FShellDrawMode));
}

// Copies the drawing options but not the page ID, the key or the shell. Callers set those
// themselves, as FindPageCache and AddCache do.
void TBrimPageCacheQueryParameter::Assign(const TBrimPageCacheQueryParameter &AQuery)
{
    FTransparent = AQuery.FTransparent;
    FOnlyContent = AQuery.FOnlyContent;
    FScale = AQuery.FScale;
    FIncludeBorder = AQuery.FIncludeBorder;
    FIncludeOverBoundsCom = AQuery.FIncludeOverBoundsCom;
    FIncludeComment = AQuery.FIncludeComment;
    FIncludeComData = AQuery.FIncludeComData;
    FIncludeOverBoundsCommentCom = AQuery.FIncludeOverBoundsCommentCom;
    FEncrypt = AQuery.FEncrypt;
    FIsExportHtml = AQuery.FIsExportHtml;
    FIsEffectiveArea = AQuery.FIsEffectiveArea;
    FMargin = AQuery.FMargin;
    FWidth = AQuery.FWidth;
}

// FEncrypt and FIncludeComData take no part: they say how the result is stored and what
// accompanies it. A new option that changes the drawn picture must be added here, in Assign and in
// both XML methods.
bool TBrimPageCacheQueryParameter::IsEqualQuery(const TBrimPageCacheQueryParameter &AQuery) const
{
    return FPageID == AQuery.FPageID && FKey == AQuery.FKey && FTransparent == AQuery.FTransparent
           && FOnlyContent == AQuery.FOnlyContent && FScale == AQuery.FScale
           && FIncludeBorder == AQuery.FIncludeBorder && FIncludeOverBoundsCom == AQuery.FIncludeOverBoundsCom
           && FIncludeComment == AQuery.FIncludeComment
           && FIncludeOverBoundsCommentCom == AQuery.FIncludeOverBoundsCommentCom
           && FIsEffectiveArea == AQuery.FIsEffectiveArea && FMargin == AQuery.FMargin
           && FIsExportHtml == AQuery.FIsExportHtml && FWidth == AQuery.FWidth && FShellOS == AQuery.FShellOS
           && FShellDrawMode == AQuery.FShellDrawMode;
}

// ====================================================================== component cache

TBrimComCache::TBrimComCache(TBrimPageCache *APageCache)
    : FPageCache(APageCache), FLinks(std::make_unique<TBrimLinks>())
{
}

// Defined here, where TBrimLinks is a complete type, as the unique_ptr needs in order to delete
// it.
TBrimComCache::~TBrimComCache() = default;

// Stores a copy, so the caller keeps its own link.
void TBrimComCache::AddLink(const TBrimLink &ALink)
{
    auto link = std::make_unique<TBrimLink>();
    link->Assign(ALink);
    FLinks->Items.Add(std::move(link));
}

void TBrimComCache::AddLinks(const TBrimLinks &ALinks)
{
    FLinks->Assign(ALinks);
}

QString TBrimComCache::PictureFileName() const
{
    // An empty key or component ID also fails IsSafeName, which wants at least one character, so
    // an incomplete cache has no file name.
    if (!FPageCache || !FPageCache->Manager() || !TBrimCacheManager::IsSafeName(FPageCache->PageID())
        || !TBrimCacheManager::IsSafeName(FPageCache->Key()) || !TBrimCacheManager::IsSafeName(FComID))
        return QString();
    // Page "P1", key "K1" and component "C1" give "P1-K1-C1.png". Three parts of at most 128
    // characters and two hyphens make 386, within the 400 that WriteCacheFile accepts before the
    // extension.
    return CacheFilePath(FPageCache->Manager()->Folder(),
                         FPageCache->PageID() + u'-' + FPageCache->Key() + u'-' + FComID + QStringLiteral(".png"));
}

QImage TBrimComCache::ReadPictureFile() const
{
    return CacheDecodePicture(CacheReadFile(PictureFileName()));
}

// Tries the picture already held, then the file, then GetSnapBitmap. The flag is set first, so a
// picture that cannot be had is not sought again at each call.
const QImage &TBrimComCache::Bitmap()
{
    if (!FBitmapRead) {
        FBitmapRead = true;
        if (FBitmap.isNull())
            FBitmap = ReadPictureFile();
        if (FBitmap.isNull())
            FBitmap = GetSnapBitmap();
    }
    return FBitmap;
}

// The base class has no source for a picture; TBrimComCacheAdapter overrides this.
QImage TBrimComCache::GetSnapBitmap()
{
    return QImage();
}

bool TBrimComCache::SetBitmap(const QImage &ABitmap)
{
    // The picture is held in memory even when writing it fails, so false means that it is not on
    // disk, not that Bitmap() is empty. A null image returns early and leaves the earlier file and
    // its name alone.
    FBitmap = ABitmap;
    FBitmapRead = true;
    if (ABitmap.isNull())
        return false;
    // The earlier file is named after the key it was made under. If the key has changed since, the
    // new file would not replace it, so it is removed explicitly.
    if (!FComBmpID.isEmpty() && FPageCache && FPageCache->Manager())
        CacheRemoveEntry(CacheFilePath(FPageCache->Manager()->Folder(), FComBmpID));
    FComBmpID.clear();
    const QString path = PictureFileName();
    if (path.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName();
    QString error;
    if (!WriteCacheFile(FPageCache->Manager()->Folder(), name, CachePngBytes(ABitmap), &error)) {
        Log()->Error(QStringLiteral("TBrimComCache.SetBitmap: ") + error);
        return false;
    }
    // The name is recorded only after a successful write, because Clear deletes the file it finds
    // here.
    FComBmpID = name;
    return true;
}

// Deletes the picture file only; an image already held in FBitmap stays.
void TBrimComCache::Clear()
{
    if (!FComBmpID.isEmpty() && FPageCache && FPageCache->Manager()
        && TBrimCacheManager::IsSafeName(QFileInfo(FComBmpID).completeBaseName()))
        CacheRemoveEntry(CacheFilePath(FPageCache->Manager()->Folder(), FComBmpID));
    FComBmpID.clear();
}

// The manager's adapter draws the component. Without a page cache, manager or adapter the result
// is a null image.
QImage TBrimComCacheAdapter::GetSnapBitmap()
{
    TBrimCacheManager *manager = FPageCache ? FPageCache->Manager() : nullptr;
    ICacheAdapter *adapter = manager ? manager->CacheAdapter() : nullptr;
    return adapter ? adapter->SnapComBitmap(this) : QImage();
}

// ====================================================================== page cache

TBrimPageCache::TBrimPageCache(const QString &APageID, TBrimCacheManager *AManager)
    : TBrimPageCacheQueryParameter(APageID), FManager(AManager)
{
}

TBrimPageCache::~TBrimPageCache() = default;

// The name holds no key, so a page has one picture file at a time and a new picture replaces the
// last.
QString TBrimPageCache::PictureFileName() const
{
    if (!FManager || !TBrimCacheManager::IsSafeName(FPageID))
        return QString();
    return CacheFilePath(FManager->Folder(), FPageID);
}

QString TBrimPageCache::PageFileName() const
{
    if (!FManager || !TBrimCacheManager::IsSafeName(FPageID))
        return QString();
    return CacheFilePath(FManager->Folder(), FPageID + CachePageFileSuffix);
}

void TBrimPageCache::ReadFromXML(const pugi::xml_node &ANode)
{
    // The base must be read first: FScale is the default for actualScale below, and
    // FIncludeComData decides whether component data is read at all.
    TBrimPageCacheQueryParameter::ReadFromXML(ANode);
    FTitle = ReadAttrStr(ANode, QStringLiteral("title"));
    FBitmapOffsetRelativeContent = CacheReadPoint(ReadAttrStr(ANode, QStringLiteral("offset")));
    FActualScale = CacheReadFloat(ANode, QStringLiteral("actualScale"), FScale);
    FComCacheItems.clear();
    if (!FIncludeComData)
        return;
    const pugi::xml_node data = GetChildNode(ANode, QStringLiteral("comData"));
    for (pugi::xml_node c = data.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        // AddComCache returns null for an empty ID, so such an element is skipped and the others
        // are still read.
        TBrimComCache *com = AddComCache(ReadAttrStr(c, QStringLiteral("ID")));
        if (!com)
            continue;
        com->SetZOrder(ReadAttrInt(c, QStringLiteral("ZOrder")));
        com->SetBoundsRect(CacheReadRect(ReadAttrStr(c, QStringLiteral("boundsRect"))));
        const pugi::xml_node prop = GetChildNode(c, QStringLiteral("controlProperty"));
        com->SetExternalURL(ReadAttrStr(prop, QStringLiteral("externalUrl")));
        com->SetIsCommentCom(ReadAttrBool(prop, QStringLiteral("commentCom")));
        com->SetIsOverBoundsComment(ReadAttrBool(prop, QStringLiteral("overBoundsComment")));
        // WriteToXML stores the remark URL-encoded in a child element, so it has to be decoded
        // here.
        com->SetRemarkText(URLDecode(ReadChildStr(prop, QStringLiteral("remarkText"))));
        com->Links().Clear();
    }
}

void TBrimPageCache::WriteToXML(pugi::xml_node ANode) const
{
    TBrimPageCacheQueryParameter::WriteToXML(ANode);
    WriteAttrStr(ANode, QStringLiteral("title"), FTitle);
    WriteAttrStr(ANode, QStringLiteral("offset"), CachePointText(FBitmapOffsetRelativeContent));
    WriteAttrStr(ANode, QStringLiteral("actualScale"), CacheFloatText(FActualScale));
    if (!FIncludeComData)
        return;
    pugi::xml_node data = ANode.append_child("comData");
    for (const auto &com : FComCacheItems) {
        pugi::xml_node c = data.append_child("control");
        WriteAttrStr(c, QStringLiteral("ID"), com->ComID());
        WriteAttrInt(c, QStringLiteral("ZOrder"), com->ZOrder());
        WriteAttrStr(c, QStringLiteral("boundsRect"), CacheRectText(com->BoundsRect()));
        pugi::xml_node prop = c.append_child("controlProperty");
        WriteAttrStr(prop, QStringLiteral("externalUrl"), com->ExternalURL());
        WriteAttrBool(prop, QStringLiteral("commentCom"), com->IsCommentCom());
        WriteAttrBool(prop, QStringLiteral("overBoundsComment"), com->IsOverBoundsComment());
        WriteChildStr(prop, QStringLiteral("remarkText"), URLEncode(com->RemarkText()));
        c.append_child("links");
    }
}

// On top of the parameters, the picture file must still exist as a regular file. This is what
// catches entries whose picture has been deleted since the index was written.
bool TBrimPageCache::IsEqualQuery(const TBrimPageCacheQueryParameter &AQuery) const
{
    if (!TBrimPageCacheQueryParameter::IsEqualQuery(AQuery))
        return false;
    const QFileInfo fi(PictureFileName());
    return !fi.filePath().isEmpty() && fi.isFile() && !fi.isSymLink();
}

bool TBrimPageCache::SetBitmap(const QImage &ABitmap)
{
    FBitmap = ABitmap;
    FBitmapRead = true;
    // All state of the earlier picture is reset before anything can fail, so that neither AddCache
    // nor CopyFileTo can take the old file or the old bytes for the new picture.
    FBitmapWritten = false;
    // The new file is written as plain PNG, so the flag inherited from the query must not make
    // GetResourceStream decrypt it.
    FEncrypt = false;
    FPng.clear();
    const QString path = PictureFileName();
    if (ABitmap.isNull() || path.isEmpty())
        return false;
    const QByteArray png = CachePngBytes(ABitmap);
    QString error;
    if (png.isEmpty() || !WriteCacheFile(FManager->Folder(), FPageID, png, &error)) {
        Log()->Error(QStringLiteral("TBrimPageCache.SetBitmap: ") + (png.isEmpty() ? QStringLiteral("no PNG data") : error));
        return false;
    }
    // AddCache accepts the page on this flag, so it is set only once the file stands. The encoded
    // bytes are kept to spare GetResourceStream and CopyFileTo a second encoding.
    FBitmapWritten = true;
    FPng = png;
    return true;
}

void TBrimPageCache::Update()
{
    ClearComData();
}

void TBrimPageCache::ClearComData()
{
    FComCacheItems.clear();
}

// The page cache owns the new item. The pointer survives further additions, since the list holds
// unique_ptrs, but not ClearComData or another ReadFromXML. Equal IDs are not merged.
TBrimComCache *TBrimPageCache::AddComCache(const QString &AComID)
{
    if (AComID.isEmpty())
        return nullptr;
    std::unique_ptr<TBrimComCache> com = TBrimCacheManager::NewComCache(this);
    com->SetComID(AComID);
    FComCacheItems.push_back(std::move(com));
    return FComCacheItems.back().get();
}

// Gives plain PNG bytes: from memory when a picture is held, otherwise from the file, decrypted if
// needed. A missing file and a failed decryption both give an empty array.
QByteArray TBrimPageCache::GetResourceStream() const
{
    if (!FBitmap.isNull())
        return FPng.isEmpty() ? CachePngBytes(FBitmap) : FPng;
    const QByteArray bytes = CacheReadFile(PictureFileName());
    if (bytes.isEmpty() || !FEncrypt)
        return bytes;
    QByteArray plain;
    if (!TDesUtil::Decrypt(bytes, ImageCacheKey(), plain))
        return QByteArray();
    return plain;
}

// Decodes at most once, and a failure is remembered as a null image, which FindPageCache takes as
// a sign to make the picture again. An enciphered picture passes false for AKeepPixels.
const QImage &TBrimPageCache::Bitmap()
{
    if (!FBitmapRead) {
        FBitmapRead = true;
        FBitmap = CacheDecodePagePicture(PictureFileName(), GetResourceStream(), !FEncrypt);
    }
    return FBitmap;
}

// Lets FindPageCache hand in a picture decoded earlier, after which Bitmap() no longer reads the
// file.
void TBrimPageCache::HoldBitmap(const QImage &ABitmap)
{
    FBitmap = ABitmap;
    FBitmapRead = true;
}

QImage TBrimPageCache::GetSnapBitmap() const
{
    // copy() gives the caller pixels of its own. Without a held picture each call decodes again,
    // as a const method cannot store the result.
    if (!FBitmap.isNull())
        return FBitmap.copy();
    return CacheDecodePagePicture(PictureFileName(), GetResourceStream(), !FEncrypt);
}

bool TBrimPageCache::CopyFileTo(const QString &AFileName)
{
    try {
        if (AFileName.isEmpty())
            return false;
        ForceFileDirectory(AFileName);
        // The suffix chooses the format. One that Qt cannot write, as in "page.xyz", counts as
        // PNG, so the target name is kept but its content is PNG.
        const QByteArray format = QFileInfo(AFileName).suffix().toLower().toLatin1();
        const bool png = format == "png" || !QImageWriter::supportedImageFormats().contains(format);
        // The picture just made is already encoded as PNG: copy those bytes.
        if (png && !FPng.isEmpty())
            return WriteFileAtomic(AFileName, FPng);
        // Reached for formats other than PNG, or when no encoded bytes are at hand; the picture is
        // then encoded straight into the target.
        if (!FBitmap.isNull()) {
            TAtomicSaveFile file(AFileName);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            QImageWriter writer(&file, QFileInfo(AFileName).suffix().toLower().toLatin1());
            if (!writer.canWrite())
                writer.setFormat("png");
            if (!writer.write(FBitmap)) {
                file.cancelWriting();
                return false;
            }
            return file.commit();
        }
        const QByteArray bytes = GetResourceStream();
        return !bytes.isEmpty() && WriteFileAtomic(AFileName, bytes);
    } catch (...) {
        return false;
    }
}

// ====================================================================== manager

TBrimCacheManager::TBrimCacheManager(const QString &AFolder, bool ACheckSize) : FFolder(AFolder)
{
    // CacheFilePath adds its own separator, so trailing ones are cut; "/cache//" becomes "/cache",
    // while a lone "/" stays.
    while (FFolder.size() > 1 && FFolder.endsWith(u'/'))
        FFolder.chop(1);
    if (ACheckSize && !FFolder.isEmpty()) {
        // The worker gets a copy of the folder and does not touch the manager, whose construction
        // goes on at the same time.
        const QString folder = FFolder;
        FSizeCheck = QtConcurrent::run([folder] {
            // An exception kept in the future would come out of waitForFinished(), which the
            // destructor calls, so it is logged inside the worker.
            try {
                CheckDiskSizeAndClean(folder);
            } catch (const std::exception &e) {
                Log()->Error(QStringLiteral("TBrimPageCache.CheckDiskSizeAndClean: ") + QString::fromUtf8(e.what()));
            } catch (...) {
                Log()->Error(QStringLiteral("TBrimPageCache.CheckDiskSizeAndClean"));
            }
        });
    }
    // This may run while the size check is still deleting. An entry whose picture disappears later
    // is turned down by TBrimPageCache::IsEqualQuery.
    Load();
}

TBrimCacheManager::~TBrimCacheManager()
{
    WaitForSizeCheck();
}

void TBrimCacheManager::WaitForSizeCheck()
{
    // When no check was started the future is not valid and there is nothing to wait for.
    if (FSizeCheck.isValid())
        FSizeCheck.waitForFinished();
}

void TBrimCacheManager::RegisterPageCacheClass(TBrimPageCacheFactory AFactory)
{
    // An empty factory is ignored, since CreatePageCache calls the stored one without testing it.
    // Page caches that already exist keep their class.
    if (AFactory)
        PageCacheFactory() = std::move(AFactory);
}

void TBrimCacheManager::RegisterComCacheClass(TBrimComCacheFactory AFactory)
{
    if (AFactory)
        ComCacheFactory() = std::move(AFactory);
}

std::unique_ptr<TBrimComCache> TBrimCacheManager::NewComCache(TBrimPageCache *APageCache)
{
    return ComCacheFactory()(APageCache);
}

// IDs and keys become parts of file names. With neither dots nor separators allowed, a name cannot
// lead out of the cache folder.
bool TBrimCacheManager::IsSafeName(const QString &AText)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_{}-]{1,128}$"));
    return pattern.match(AText).hasMatch();
}

// Compares part by part as numbers, so "1.10" is newer than "1.9". Missing parts count as 0, which
// makes "1.4" equal to "1.4.0", and so do parts that are no number.
int TBrimCacheManager::CompareVersions(const QString &A, const QString &B)
{
    const QStringList a = A.trimmed().split(u'.');
    const QStringList b = B.trimmed().split(u'.');
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a[i].trimmed().toLongLong() : 0;
        const qint64 y = i < b.size() ? b[i].trimmed().toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// The manager keeps ownership. The pointer ends with the entry, which AddCache replaces for the
// same page and Clear removes.
const TBrimPageCacheQueryParameter *TBrimCacheManager::Entry(const QString &APageID) const
{
    const auto it = FDictImage.find(APageID);
    return it == FDictImage.end() ? nullptr : it->second.get();
}

std::unique_ptr<TBrimPageCache> TBrimCacheManager::CreatePageCache(const QString &APageID)
{
    return PageCacheFactory()(APageID, this);
}

std::unique_ptr<TBrimPageCache> TBrimCacheManager::CreatePageCache(TBrimPage *APage)
{
    if (!APage)
        return nullptr;
    std::unique_ptr<TBrimPageCache> cache = CreatePageCache(APage->ID());
    cache->SetKey(APage->RandomCode());
    return cache;
}

std::unique_ptr<TBrimPageCache> TBrimCacheManager::FindPageCache(TBrimPageCacheQueryParameter *AQuery,
                                                                 bool AIsSnapBitmap)
{
    AssertTrue(AQuery != nullptr, QStringLiteral("FindPageCache needs a query."));
    // A query without a key means the page as it is now. The key is written into the caller's
    // query, because the comparisons below and the adapter use it.
    if (AQuery->Key().isEmpty()) {
        TBrimPage *page = FCacheAdapter ? FCacheAdapter->GetPage(AQuery->PageID()) : nullptr;
        if (!page)
            return nullptr;
        AQuery->SetKey(page->RandomCode());
    }
    std::unique_ptr<TBrimPageCache> result;
    const auto it = FDictImage.find(AQuery->PageID());
    // The entry is a plain parameter object, so this compares parameters only and touches no file.
    // The picture file is checked further down, through the page cache's own IsEqualQuery.
    if (it != FDictImage.end() && it->second->IsEqualQuery(*AQuery)) {
        const TBrimPageCacheQueryParameter &entry = *it->second;
        result = CreatePageCache(AQuery->PageID());
        result->SetKey(entry.Key());
        result->Assign(entry);
        CacheCopyShell(*result, entry);
        // Only component data needs the page file; without it the entry already holds what is
        // required.
        if (result->FIncludeComData) {
            const QString file = result->PageFileName();
            pugi::xml_document doc;
            bool read = !file.isEmpty() && LoadXmlDocumentFromFile(doc, file);
            if (read) {
                try {
                    result->ReadFromXML(doc.document_element());
                } catch (const std::exception &) {
                    read = false;
                }
            }
            // An unreadable page file is removed and the look-up becomes a miss, so that it is not
            // tried again at each call.
            if (!read) {
                if (!file.isEmpty())
                    CacheRemoveEntry(file);
                result.reset();
            }
        }
        // ReadFromXML has just overwritten the parameters with those of the page file, which may
        // differ from the index, for example when the index was not saved afterwards. Hence the
        // second comparison, which also makes sure that the picture file is there.
        if (result && !result->IsEqualQuery(*AQuery))
            result.reset();
        // A picture read before in this session is not decoded again.
        if (result) {
            const QImage kept = FindDecoded(*result);
            if (!kept.isNull())
                result->HoldBitmap(kept);
            else if (!result->Bitmap().isNull())
                KeepDecoded(*result, result->Bitmap());
        }
        // A picture that cannot be read (damaged, or enciphered under
        // another key) is made again.
        if (result && result->Bitmap().isNull()) {
            Log()->Warn(QStringLiteral("The cached picture of page %1 cannot be read; it is made again.")
                            .arg(AQuery->PageID()));
            result.reset();
        }
    }
    // All misses end here. With AIsSnapBitmap false the caller only wants to know what is stored
    // and gets null.
    if (!result && AIsSnapBitmap && FCacheAdapter)
        result = FCacheAdapter->SnapPageBitmap(*this, *AQuery);
    return result;
}

bool TBrimCacheManager::AddCache(TBrimPageCache *APageCache)
{
    // An empty key is accepted, but one that is given must fit a file name.
    if (!APageCache || !IsSafeName(APageCache->PageID())
        || (!APageCache->Key().isEmpty() && !IsSafeName(APageCache->Key())))
        return false;
    // The picture has to come first: either SetBitmap wrote it through this object, or a regular
    // file is already in place. Otherwise the index would name a page without a picture.
    const QFileInfo picture(APageCache->PictureFileName());
    if (!APageCache->IsBitmapWritten() && !(picture.isFile() && !picture.isSymLink()))
        return false;
    pugi::xml_document doc;
    APageCache->WriteToXML(doc.append_child("page"));
    QString error;
    // The page file is written before the dictionary changes, so a failure leaves the earlier
    // entry in force. The index on disk follows only with Save().
    if (!WriteCacheFile(FFolder, APageCache->PageID() + CachePageFileSuffix, SaveXmlDocument(doc), &error)) {
        Log()->Error(QStringLiteral("TBrimPageCache.AddCache: ") + error);
        return false;
    }
    // The entry holds the parameters alone; the picture and component data stay with the caller's
    // object and in the files.
    auto entry = std::make_unique<TBrimPageCacheQueryParameter>(APageCache->PageID());
    entry->SetKey(APageCache->Key());
    entry->Assign(*APageCache);
    CacheCopyShell(*entry, *APageCache);
    FDictImage[APageCache->PageID()] = std::move(entry);
    // A new picture is decoded from its file when first asked for, as any.
    KeepDecoded(*APageCache, QImage());
    return true;
}

// Empties the memory only; the files of the folder stay.
void TBrimCacheManager::Clear()
{
    FDictImage.clear();
    FDecoded.clear();
    FDecodedBytes = 0;
}

namespace {

// The picture file's size and time, which tell a file written since.
std::pair<qint64, qint64> CachePictureStamp(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    if (AFileName.isEmpty() || !fi.isFile())
        return {-1, 0};
    return {fi.size(), fi.lastModified().toMSecsSinceEpoch()};
}

} // namespace

void TBrimCacheManager::KeepDecoded(const TBrimPageCache &APageCache, const QImage &AImage)
{
    // The page's earlier picture and its bytes go first, also when the new image is null. AddCache
    // relies on this to drop a picture that has been replaced.
    if (auto it = FDecoded.find(APageCache.PageID()); it != FDecoded.end()) {
        FDecodedBytes -= it->second.Image.sizeInBytes();
        FDecoded.erase(it);
    }
    const auto [size, time] = CachePictureStamp(APageCache.PictureFileName());
    // A picture above a quarter of the budget is not kept, as it would push out too many others. A
    // size of -1 means that there is no file to check it against later.
    if (AImage.isNull() || size < 0 || AImage.sizeInBytes() > DecodedPictureBudget / 4)
        return;
    // The least recently used go first.
    while (!FDecoded.empty() && FDecodedBytes + AImage.sizeInBytes() > DecodedPictureBudget) {
        auto oldest = std::min_element(FDecoded.begin(), FDecoded.end(),
                                       [](const auto &a, const auto &b) { return a.second.Used < b.second.Used; });
        FDecodedBytes -= oldest->second.Image.sizeInBytes();
        FDecoded.erase(oldest);
    }
    // The clock is a counter, not a time: the entry with the smallest Used was touched longest
    // ago.
    FDecoded[APageCache.PageID()] = TDecodedPicture{APageCache.Key(), size, time, AImage, ++FDecodedClock};
    FDecodedBytes += AImage.sizeInBytes();
}

QImage TBrimCacheManager::FindDecoded(const TBrimPageCache &APageCache)
{
    const auto it = FDecoded.find(APageCache.PageID());
    if (it == FDecoded.end())
        return QImage();
    const auto [size, time] = CachePictureStamp(APageCache.PictureFileName());
    // Key, size and time must all agree, or the file was written anew and the decoded picture is
    // dropped. KeepDecoded never stores the size -1, so a file deleted meanwhile cannot match
    // either.
    if (it->second.Key != APageCache.Key() || it->second.FileSize != size || it->second.FileTime != time) {
        FDecodedBytes -= it->second.Image.sizeInBytes();
        FDecoded.erase(it);
        return QImage();
    }
    it->second.Used = ++FDecodedClock;
    return it->second.Image;
}

void TBrimCacheManager::Load()
{
    // Starts from nothing, so a missing index simply leaves an empty cache.
    Clear();
    FVersion.clear();
    const QString path = FFolder + u'/' + CacheIndexFileName;
    const QFileInfo fi(path);
    if (FFolder.isEmpty() || !fi.isFile() || fi.isSymLink())
        return;
    try {
        pugi::xml_document doc;
        QString error;
        if (!LoadXmlDocumentFromFile(doc, path, &error))
            RaiseError(error);
        const pugi::xml_node root = doc.document_element();
        FVersion = ReadAttrStr(root, QStringLiteral("version"), QStringLiteral("1.0"));
        if (FVersion.trimmed().isEmpty())
            FVersion = QStringLiteral("1.0");
        // Files from before 1.4 are not converted: the whole folder is emptied and the pages are
        // drawn again when asked for. An index without a version counts as "1.0" and goes the same
        // way.
        if (CompareVersions(FVersion, QStringLiteral("1.4")) < 0) {
            CacheWipeFolder(FFolder);
            return;
        }
        for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            const QString id = ReadAttrStr(n, QStringLiteral("ID"));
            // The first of two entries with the same ID wins. A refused or unreadable entry costs
            // that page only, not the rest of the index.
            if (!IsSafeName(id) || FDictImage.count(id))
                continue;
            auto entry = std::make_unique<TBrimPageCacheQueryParameter>(id);
            try {
                entry->ReadFromXML(n);
            } catch (const std::exception &) {
                continue;
            }
            FDictImage[id] = std::move(entry);
        }
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("TBrimPageCache.Load: ") + QString::fromUtf8(e.what()));
        // An index that cannot be parsed leaves no half-filled dictionary behind; the files stay
        // on disk.
        Clear();
    }
}

bool TBrimCacheManager::Save()
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Brimlake");
    // Writes the program's own index version, not the FVersion that was read, since the entries
    // are now in the current form.
    WriteAttrStr(root, QStringLiteral("version"), QString::fromLatin1(IndexVersion));
    for (const auto &[id, entry] : FDictImage)
        entry->WriteToXML(root.append_child("page"));
    QString error;
    if (!WriteCacheFile(FFolder, CacheIndexFileName, SaveXmlDocument(doc), &error)) {
        ProjectUI()->SubmitErrorReport(QStringLiteral("TBrimPageCache.Save"), error);
        return false;
    }
    return true;
}

bool TBrimCacheManager::CheckDiskSizeAndClean(const QString &AFolder, qint64 ALimit,
                                              const std::function<qint64(const QFileInfo &)> &ASizeOf)
{
    // True is returned only when the limit was passed and the folder was cleaned.
    if (AFolder.isEmpty() || !QFileInfo(AFolder).isDir())
        return false;
    // The list is complete before anything is counted, so that a picture
    // written meanwhile is neither counted nor deleted.
    QList<QFileInfo> files;
    QStringList folders;
    // Without FollowSymlinks the iterator does not enter linked folders, so nothing outside
    // AFolder is counted or deleted.
    QDirIterator it(AFolder, QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isDir() && !fi.isSymLink())
            folders << fi.filePath();
        else
            files << fi;
    }
    qint64 total = 0;
    // Links count as nothing. ASizeOf, when given, replaces the real file size.
    for (const QFileInfo &fi : files)
        if (!fi.isSymLink())
            total += ASizeOf ? ASizeOf(fi) : fi.size();
    // A total equal to the limit is still accepted. Above it all listed files go, the index
    // included, not just enough to get below the limit.
    if (total <= ALimit)
        return false;
    for (const QFileInfo &fi : files)
        if (const QString f = fi.filePath(); !CacheRemoveEntry(f))
            Log()->Error(QStringLiteral("TBrimPageCache.CheckDiskSizeAndClean: cannot delete ") + f);
    // Deepest first; a folder that got a new file meanwhile stays.
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &d : folders)
        QDir().rmdir(d);
    return true;
}

// ====================================================================== singleton

TBrimCacheManager *CacheManager()
{
    // The first call makes the manager, which loads the index and starts the size check in the
    // background.
    std::unique_ptr<TBrimCacheManager> &slot = CacheManagerSlot();
    if (!slot)
        slot = std::make_unique<TBrimCacheManager>(GetImageCacheDir(), true);
    return slot.get();
}

TBrimCacheManager *ExistingCacheManager()
{
    // Null while no manager has been made; unlike CacheManager(), this does not make one.
    return CacheManagerSlot().get();
}

void FreeCacheManager()
{
    std::unique_ptr<TBrimCacheManager> &slot = CacheManagerSlot();
    if (!slot)
        return;
    // Entries added in this session are only in memory, so they are saved before the manager goes.
    // reset() then waits for a running size check. A later CacheManager() call starts afresh from
    // the files.
    slot->Save();
    slot.reset();
}
