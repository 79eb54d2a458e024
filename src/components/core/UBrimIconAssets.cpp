/*
 * Loads, caches and copies icon pictures, and writes them to temp files for callers that need a
 * path. The first request asks the library through CallLoadResource, which hands the bytes to the
 * asset's Load. A failed load is logged and leaves the cache empty, so the next request tries
 * again. Bitmap assets do their library loading, saving and copying on the main thread, while SVG
 * assets stay on the calling thread. An SVG asset keeps the raw bytes and, derived from them, a
 * list of stripped lines.
 */
#include "components/core/UBrimIconAssets.h"

#include "libs/vxlib/USysUtils.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>


void RunOnMainThread(const std::function<void()> &AProc)
{
    QCoreApplication *app = QCoreApplication::instance();
    // On the main thread a blocking queued call would wait for itself forever, so the procedure
    // runs directly. This also lets calls nest, as when URL calls Bitmap. Without an application
    // object there is no thread to hand it to.
    if (!app || QThread::currentThread() == app->thread()) {
        AProc();
        return;
    }
    // An exception must not cross the event loop: it is carried back here.
    std::exception_ptr failure;
    // The caller is blocked until the procedure has run, so capturing its locals by reference is
    // valid. The main thread must reach its event loop and must not be waiting for this caller
    // meanwhile.
    QMetaObject::invokeMethod(
        app,
        [&AProc, &failure] {
            try {
                AProc();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

QByteArray RemoveSvgSizeAttributes(const QByteArray &ASvg)
{
    if (ASvg.isEmpty())
        return ASvg;
    pugi::xml_document doc;
    QString error;
    // Input that parses but has no root element counts as an error too.
    if (!LoadXmlDocument(doc, ASvg, &error) || !doc.document_element())
        throw EConvertError(error.isEmpty() ? QStringLiteral("No SVG document") : error);
    pugi::xml_node root = doc.document_element();
    for (const char *name : {"width", "height", "viewBox"})
        root.remove_attribute(name);
    const QString text = QString::fromUtf8(SaveXmlDocument(doc));
    // ASCII output: other characters become character references.
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is joined into one code point: D83D DE00 becomes the single reference
        // &#x1F600; and the second half is then skipped. A lone unit such as é becomes &#xE9;.
        const char32_t cp = text[i].isHighSurrogate() && i + 1 < text.size()
                                ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                : char32_t(text[i].unicode());
        if (cp > 0xFFFF)
            ++i;
        if (cp < 0x80)
            out += char(cp);
        else
            out += "&#x" + QByteArray::number(quint32(cp), 16).toUpper() + ';';
    }
    // The declaration has to name the encoding now used. If it is not written exactly like this,
    // nothing is replaced.
    out.replace("encoding=\"UTF-8\"", "encoding=\"us-ascii\"");
    return out;
}

QByteArray RemoveSvgSizeAttributesOrEmpty(const QByteArray &ASvg)
{
    try {
        return RemoveSvgSizeAttributes(ASvg);
    } catch (const EConvertError &) {
        // Only conversion errors become an empty result; other exceptions pass through.
        return QByteArray();
    }
}

namespace {

// A new file name in the application's temp folder; empty when the folder
// cannot be made.
QString NewTempFile(const QString &AExt)
{
    const QString dir = GetTempDir();
    if (!QDir().mkpath(dir))
        return QString();
    return QDir(dir).filePath(NewGUIDString() + AExt);
}

} // namespace

// ---------------------------------------------------------------- base

void TBrimBaseIconAsset::Clear()
{
    FID.clear();
    ShowTags.clear();
    SearchKeys.clear();
    DisplaySearchKey.clear();
    Priority = 0;
}

void TBrimBaseIconAsset::Assign(const TBrimBaseIconAsset *ASource)
{
    if (!ASource || ASource == this)
        return;
    FID = ASource->FID;
    ShowTags = ASource->ShowTags;
    Priority = ASource->Priority;
    SearchKeys = ASource->SearchKeys;
    DisplaySearchKey = ASource->DisplaySearchKey;
}

namespace {

void LogAssetLoadError(const TBrimBaseIconAsset *AAsset, const std::exception &AError)
{
    TLogger::GetInstance()->Error(QStringLiteral("load icon [lib=%1, id=%2] error: %3")
                                      .arg(AAsset->GetLibName(), AAsset->ID(), QString::fromUtf8(AError.what())));
}

} // namespace

// ---------------------------------------------------------------- bitmap icon

const QImage &TBrimIconAsset::Bitmap()
{
    // A null image counts as not loaded. Without an id or a library there is nothing to load from.
    if ((!FBitmap || FBitmap->isNull()) && !FID.isEmpty() && FIconAssetLib) {
        try {
            RunOnMainThread([this] { FIconAssetLib->CallLoadResource(this); });
        } catch (const std::exception &e) {
            FBitmap.reset();
            LogAssetLoadError(this, e);
        }
    }
    // Gives callers a valid reference when there is no picture. A reference to the cached picture
    // lasts only until the cache is dropped.
    static const QImage empty;
    return FBitmap ? *FBitmap : empty;
}

QString TBrimIconAsset::URL()
{
    // The temp file may have been removed since, so its existence is checked each time, and a
    // missing one is written again under a new name.
    if (!FURL.isEmpty() && QFileInfo::exists(FURL))
        return FURL;
    FURL = NewTempFile(QStringLiteral(".png"));
    if (FURL.isEmpty())
        return FURL;
    bool saved = false;
    RunOnMainThread([this, &saved] {
        const QImage &bmp = Bitmap();
        saved = !bmp.isNull() && SaveImageAtomic(bmp, FURL, "PNG");
    });
    // Forgetting the path tells the caller of the failure and makes the next call try again.
    if (!saved)
        FURL.clear();
    return FURL;
}

void TBrimIconAsset::Load(const QByteArray *AStream)
{
    if (!AStream)
        return;
    if (!FBitmap)
        FBitmap = std::make_unique<QImage>();
    // Bytes that cannot be decoded also drop the picture held before.
    if (!FBitmap->loadFromData(*AStream))
        FBitmap.reset();
}

void TBrimIconAsset::AddRecent()
{
    if (FIconAssetLib)
        FIconAssetLib->AddRecent(this);
}

void TBrimIconAsset::Assign(const TBrimBaseIconAsset *ASource)
{
    TBrimBaseIconAsset::Assign(ASource);
    // The const is cast away because Bitmap() may have to load the source's picture first. A
    // source of another type has only its base fields copied.
    auto *source = dynamic_cast<TBrimIconAsset *>(const_cast<TBrimBaseIconAsset *>(ASource));
    if (!source || source == this)
        return;
    RunOnMainThread([this, source] {
        if (!FBitmap)
            FBitmap = std::make_unique<QImage>();
        *FBitmap = source->Bitmap();
    });
}

void TBrimIconAsset::Clear()
{
    TBrimBaseIconAsset::Clear();
    FBitmap.reset();
}

// ---------------------------------------------------------------- SVG icon

void TBrimSvgAsset::SetID(const QString &AValue)
{
    FInternalCode = AValue;
    if (FIconAssetLib) {
        // With a library named Lib, the id "glyphs/e60a.svg" has the base name "e60a", so the code
        // is 0xE60A, or 58890, and the full id becomes "Lib_glyphs/e60a.svg".
        const QString name = QFileInfo(AValue).completeBaseName();
        bool ok = false;
        const int code = name.toInt(&ok, 16);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(name));
        FCode = code;
    }
    const QString lib = GetLibName();
    FID = lib.isEmpty() ? AValue : lib + "_" + AValue;
}

const QByteArray *TBrimSvgAsset::Contents()
{
    if (!FContents && !FID.isEmpty() && FIconAssetLib) {
        try {
            FIconAssetLib->CallLoadResource(this);
        } catch (const std::exception &e) {
            FContents.reset();
            LogAssetLoadError(this, e);
        }
    }
    // The asset keeps ownership; the pointer becomes invalid when Load or Clear replaces the
    // bytes.
    return FContents.get();
}

const QStringList &TBrimSvgAsset::GetSvg()
{
    // Only a usable result is cached. Bytes that are no SVG document give the empty list and are
    // parsed again at the next call.
    if (!FSvg) {
        const QByteArray *contents = Contents();
        if (contents && !contents->isEmpty()) {
            const QByteArray stripped = RemoveSvgSizeAttributesOrEmpty(*contents);
            if (!stripped.isEmpty())
                FSvg = std::make_unique<QStringList>(QString::fromUtf8(stripped).split(QLatin1Char('\n')));
        }
    }
    return FSvg ? *FSvg : FEmptyLines;
}

QString TBrimSvgAsset::URL()
{
    if (!FURL.isEmpty() && QFileInfo::exists(FURL))
        return FURL;
    const QByteArray *contents = Contents();
    if (!contents)
        return FURL;
    FURL = NewTempFile(QStringLiteral(".svg"));
    // The raw bytes are written, with the size attributes that GetSvg strips.
    if (FURL.isEmpty() || !WriteFileAtomic(FURL, *contents)) {
        FURL.clear();
        TLogger::GetInstance()->Error(QStringLiteral("save icon font [name=%1, code=%2] error.")
                                          .arg(GetLibName())
                                          .arg(FCode));
    }
    return FURL;
}

void TBrimSvgAsset::Load(const QByteArray *AStream)
{
    if (!AStream)
        return;
    // The lines derive from the old bytes; if they stayed, GetSvg would go on returning the
    // previous glyph.
    FSvg.reset();
    FContents = std::make_unique<QByteArray>(*AStream);
}

void TBrimSvgAsset::AddRecent()
{
    if (FIconAssetLib)
        FIconAssetLib->AddRecent(this);
}

void TBrimSvgAsset::Assign(const TBrimBaseIconAsset *ASource)
{
    TBrimBaseIconAsset::Assign(ASource);
    auto *source = dynamic_cast<TBrimSvgAsset *>(const_cast<TBrimBaseIconAsset *>(ASource));
    if (!source || source == this)
        return;
    // Copies what the source already holds and, unlike the bitmap version, does not make it load.
    // Lines are copied only when there are no bytes, since GetSvg can rebuild them from bytes.
    if (source->FContents) {
        const QByteArray copy = *source->FContents;
        Load(&copy);
    } else if (source->FSvg) {
        FSvg = std::make_unique<QStringList>(*source->FSvg);
    }
}

void TBrimSvgAsset::Clear()
{
    TBrimBaseIconAsset::Clear();
    FSearchIndex = -1;
    FContents.reset();
    FSvg.reset();
    FCode = -1;
    // Only the path is forgotten; the temp file stays on disk.
    FURL.clear();
}
