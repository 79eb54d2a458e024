#pragma once
// The two notice requests of the service.
#include <QJsonObject>
#include <QString>

#include <functional>

class QObject;
class TCustomNotice;

namespace UNoticeUtils {
// GET of the notice list; the success closure receives the whole reply.
void RequestAllNotices(QObject *AOwner, std::function<void(const QJsonObject &)> ASuccess,
                       std::function<void(const QString &)> AFail);
// POST that marks the notice read on the service; on success the notice (if
// the manager still holds it) is marked read and handed to the closure.
void TagReaded(QObject *AOwner, const TCustomNotice *ANotice, std::function<void(TCustomNotice *)> ASuccess,
               std::function<void(const QString &)> AFail);
} // namespace UNoticeUtils
