/*
 * Turns a picture file into a shared, counted bitmap: the file's bytes are hashed, the digest is
 * looked up, and a miss is decoded and stored. FLoadCritical guards the map and the counts but is
 * not held while decoding, so two callers may decode the same content at once; a second lookup
 * before storing settles which bitmap is kept. Both lookup methods add a holder, which
 * DecrementReference later takes away.
 */
#include "components/basic/UBrimImageCache.h"

#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QThread>

namespace {

// Bitmap decoding is bound to the UI thread; a worker caller waits for it.
QImage DecodeOnUiThread(const QByteArray &ABytes)
{
    QImage result;
    // Capturing locals by reference works because both branches below finish the decode before
    // this function returns.
    const auto decode = [&ABytes, &result] {
        QBuffer buffer;
        buffer.setData(ABytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        result = reader.read();
    };
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, so the UI thread decodes
    // directly, as does a process without an application object.
    if (!app || QThread::currentThread() == app->thread())
        decode();
    else
        QMetaObject::invokeMethod(app, decode, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

QImage *TBrimImageCache::GetBitmap(const QString &AFilename)
{
    if (AFilename.isEmpty() || !QFile::exists(AFilename))
        return nullptr;
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QBuffer stream;
    stream.setData(file.readAll());
    stream.open(QIODevice::ReadOnly);
    const QString key = StreamMD5(stream);
    // A hit has already been counted. This call locks the non-recursive mutex itself, so it must
    // come before the lock below.
    if (QImage *hit = GetBitmapByMD5(key))
        return hit;

    auto bitmap = std::make_unique<QImage>(DecodeOnUiThread(stream.data()));
    if (bitmap->isNull())
        return nullptr;

    // Locked after decoding: a worker holding the mutex while it waits for the UI thread would
    // deadlock if that thread wanted the mutex too.
    QMutexLocker lock(&FLoadCritical);
    auto it = FCacheList.find(key);
    if (it != FCacheList.end()) {
        // Another caller decoded the same content meanwhile: adopt its entry.
        TCacheEntity *e = it->second.get();
        ++e->RefCount;
        TLogger::GetInstance()->Debug(QStringLiteral("Reference image: ") + key + QStringLiteral(", Count: ")
                                      + QString::number(e->RefCount));
        return e->Bitmap.get();
    }
    auto entity = std::make_unique<TCacheEntity>();
    entity->Bitmap = std::move(bitmap);
    entity->RefCount = 1;
    entity->MD5 = key;
    QImage *result = entity->Bitmap.get();
    FCacheList.emplace(key, std::move(entity));
    TLogger::GetInstance()->Debug(QStringLiteral("Add image: ") + key + QStringLiteral(", Count: 1"));
    return result;
}

QImage *TBrimImageCache::GetBitmapByMD5(const QString &Key)
{
    QMutexLocker lock(&FLoadCritical);
    auto it = FCacheList.find(Key);
    if (it == FCacheList.end())
        return nullptr;
    TCacheEntity *e = it->second.get();
    ++e->RefCount;
    TLogger::GetInstance()->Debug(QStringLiteral("Reference image: ") + Key + QStringLiteral(", Count: ")
                                  + QString::number(e->RefCount));
    return e->Bitmap.get();
}

void TBrimImageCache::DecrementReference(const QImage *ABitmap)
{
    if (!ABitmap)
        return;
    QMutexLocker lock(&FLoadCritical);
    // Callers hold a bitmap, not its key, so the entries are searched by address.
    for (auto it = FCacheList.begin(); it != FCacheList.end(); ++it) {
        if (it->second->Bitmap.get() != ABitmap)
            continue;
        // With two holders the count drops to 1 and the entry stays; the next call reaches 0 and
        // frees the bitmap.
        if (--it->second->RefCount <= 0) {
            TLogger::GetInstance()->Debug(QStringLiteral("Free image: ") + it->first);
            FCacheList.erase(it);
        }
        return;
    }
}

int TBrimImageCache::Count()
{
    QMutexLocker lock(&FLoadCritical);
    return static_cast<int>(FCacheList.size());
}

int TBrimImageCache::RefCountOf(const QImage *ABitmap)
{
    QMutexLocker lock(&FLoadCritical);
    for (const auto &e : FCacheList)
        if (e.second->Bitmap.get() == ABitmap)
            return e.second->RefCount;
    return 0;
}

TBrimImageCache &BrimImageCache()
{
    static TBrimImageCache cache;
    return cache;
}
