#pragma once
// What users send the service besides their projects: feedback with an
// optional attachment (signed-in accounts only), the error reports the
// program posts, and the answer to the update check, read from the release
// file "release.json" of the data folder.
#include "ServiceCore.h"
#include "ServiceRequest.h"

#include <QList>
#include <QString>

namespace brimservice {

struct TFeedbackRecord
{
    QString Id;
    QString Kind; // "feedback" or "error"
    qint64 AccountId = 0;
    QString Email;
    QString Description;
    QString Contact;
    QString Details; // JSON text of the other fields of an error report
    QString AttachmentName;
    QString AttachmentKey; // file key, empty without an attachment
    qint64 AttachmentBytes = 0;
    qint64 AddedAt = 0;
};

class TFeedbackService
{
public:
    static constexpr qint64 MaxAttachmentBytes = 10LL * 1024 * 1024;
    static constexpr int MaxDescriptionChars = 1000;
    static constexpr int MaxFieldChars = 64 * 1024;

    explicit TFeedbackService(TServiceCore &ACore);

    // "description" (11 to 999 characters), "contact", and a file part "file".
    TServiceResult Submit(const QString &AToken, const TServiceRequest &ARequest);
    TServiceResult ErrorReport(const TServiceRequest &ARequest);
    // The newest release of the file AReleaseFile when it is above the
    // asking client's "version"; otherwise that version itself.
    TServiceResult CheckNewerVersion(const QString &AReleaseFile, const TServiceRequest &ARequest) const;

    // Newest last.
    QList<TFeedbackRecord> Records();

private:
    bool EnsureSchema();
    bool AddRecord(const TFeedbackRecord &ARecord);

    TServiceCore &FCore;
    bool FSchemaReady = false;
};

} // namespace brimservice
