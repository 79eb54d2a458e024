/*
 * Stores what users send in, feedback and error reports, as rows of one table, and answers the
 * update check from a release file. Submit needs a login and may put an attachment in the file
 * store; ErrorReport takes a posted form without one. Both fill a TFeedbackRecord and hand it to
 * AddRecord, and Records reads the rows back in order of time. The table is made on first use by
 * EnsureSchema, which remembers its success in FSchemaReady. CheckNewerVersion uses neither the
 * table nor the file store.
 */
#include "ServiceFeedback.h"

#include "ServiceCrypto.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace brimservice {

namespace {

// Dotted numbers compared part by part; -2 when either is not one.
int FeedbackCompareVersions(const QString &A, const QString &B)
{
    // At most nine digits a part keeps toLongLong from overflowing, so a 0 below is a real zero or
    // a missing part.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*$"));
    if (!dotted.match(A).hasMatch() || !dotted.match(B).hasMatch())
        return -2;
    const QStringList pa = A.split(u'.');
    const QStringList pb = B.split(u'.');
    // The shorter number is padded with zeros: "1.2" equals "1.2.0", and "1.10" is above "1.9"
    // because 10 and 9 compare as numbers.
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qlonglong x = i < pa.size() ? pa[i].toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// The release file may hold more than the client reads; only these members go out.
const char *const KReleaseMembers[] = {"version", "downloadURL", "x64DownloadURL", "pageURL", "canAutoUpdate",
                                       "stars", "MD5", "newerVersions"};

} // namespace

TFeedbackService::TFeedbackService(TServiceCore &ACore) : FCore(ACore) {}

bool TFeedbackService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    QSqlQuery q(FCore.Store().Database());
    if (!q.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS feedback (id VARCHAR(24) PRIMARY KEY, kind VARCHAR(20) NOT NULL,"
            " account_id BIGINT NOT NULL, email VARCHAR(200) NOT NULL, description TEXT NOT NULL,"
            " contact TEXT NOT NULL, details TEXT NOT NULL, attachment_name VARCHAR(255) NOT NULL,"
            " attachment_key VARCHAR(200) NOT NULL, attachment_bytes BIGINT NOT NULL, added_at BIGINT NOT NULL)"))) {
        qWarning("database error: %s", qPrintable(q.lastError().text()));
        return false;
    }
    // Set only once the statement has succeeded, so a failed attempt is repeated at the next call.
    FSchemaReady = true;
    return true;
}

bool TFeedbackService::AddRecord(const TFeedbackRecord &ARecord)
{
    if (!EnsureSchema())
        return false;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO feedback (id, kind, account_id, email, description, contact, details,"
                             " attachment_name, attachment_key, attachment_bytes, added_at)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // An unset text is stored empty, never as NULL.
    auto text = [](const QString &AText) { return QVariant(AText.isNull() ? QStringLiteral("") : AText); };
    // Values meet the question marks by position, so this list must keep the column order of the
    // INSERT. The contact and attachment columns are NOT NULL, and an error report leaves those
    // texts unset.
    for (const QVariant &v :
         {text(ARecord.Id), text(ARecord.Kind), QVariant(ARecord.AccountId), text(ARecord.Email),
          text(ARecord.Description), text(ARecord.Contact), text(ARecord.Details), text(ARecord.AttachmentName),
          text(ARecord.AttachmentKey), QVariant(ARecord.AttachmentBytes), QVariant(ARecord.AddedAt)})
        q.addBindValue(v);
    return TServiceStore::Exec(q);
}

// The attachment is written first and the row second, so that a stored row names only a file that
// Put has accepted.
TServiceResult TFeedbackService::Submit(const QString &AToken, const TServiceRequest &ARequest)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, QStringLiteral("Please log in again."));
    const QString description = ARequest.Value(QStringLiteral("description")).trimmed();
    // Measured after trimming, so padding with spaces does not help: 10 characters fail, 11 and
    // 999 pass, 1000 fails.
    if (description.size() <= 10 || description.size() >= MaxDescriptionChars)
        return TServiceResult::Fail(scFailed, QStringLiteral("The description takes 11 to 999 characters."));
    const QString contact = ARequest.Value(QStringLiteral("contact")).trimmed();
    if (contact.size() > 200)
        return TServiceResult::Fail(scFailed, QStringLiteral("The contact text is too long."));
    TFeedbackRecord r;
    r.Id = NewObjectId();
    r.Kind = QStringLiteral("feedback");
    r.AccountId = account->Id;
    r.Email = account->Email;
    r.Description = description;
    r.Contact = contact;
    r.AddedAt = FCore.Now();
    const auto file = ARequest.Files.constFind(QStringLiteral("file"));
    if (file != ARequest.Files.constEnd()) {
        if (file->size() > MaxAttachmentBytes)
            return TServiceResult::Fail(scFailed, QStringLiteral("The attachment is larger than 10 MB."));
        // The name is kept for the list only; the stored file has a name of ours.
        r.AttachmentName = QFileInfo(ARequest.Value(QStringLiteral("fileName"))).fileName().left(255);
        // Built from the new record id, so equal file names do not share a key and no client text
        // gets into it.
        r.AttachmentKey = QStringLiteral("feedback/") + r.Id + QStringLiteral(".bin");
        r.AttachmentBytes = file->size();
        if (!FCore.Files().Put(r.AttachmentKey, *file))
            return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the attachment."));
    }
    // Without a row nothing would point at the attachment any more, so it is taken out again.
    if (!AddRecord(r)) {
        if (!r.AttachmentKey.isEmpty())
            FCore.Files().Remove(r.AttachmentKey);
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the feedback."));
    }
    return TServiceResult{scOk, QString(), QJsonObject{{"id", r.Id}}};
}

// No token is asked for, so AccountId stays 0 and the e-mail is just what the form says.
TServiceResult TFeedbackService::ErrorReport(const TServiceRequest &ARequest)
{
    QJsonObject details;
    // insert replaces, so of two fields with the same first 100 characters in their names only the
    // later value stays.
    for (const auto &[name, value] : ARequest.Form)
        if (name != QLatin1String("Email") && name != QLatin1String("sign") && name != QLatin1String("nonceStr"))
            details.insert(name.left(100), value.left(MaxFieldChars));
    TFeedbackRecord r;
    r.Id = NewObjectId();
    r.Kind = QStringLiteral("error");
    r.Email = ARequest.Value(QStringLiteral("Email")).left(200);
    // "Crash\nat step 2" gives "Crash". The longer text is still in Details under "error", up to
    // MaxFieldChars.
    r.Description = ARequest.Value(QStringLiteral("error")).left(200).section(u'\n', 0, 0).trimmed();
    r.Details = QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact));
    r.AddedAt = FCore.Now();
    if (!AddRecord(r))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the report."));
    return TServiceResult{};
}

TServiceResult TFeedbackService::CheckNewerVersion(const QString &AReleaseFile, const TServiceRequest &ARequest) const
{
    const QString asked = ARequest.Value(QStringLiteral("version")).trimmed();
    QJsonObject release;
    QFile f(AReleaseFile);
    // Reads 1 MiB at most. A file that is missing or does not parse, for instance because it was
    // cut there, leaves the object empty, which counts as no news.
    if (!AReleaseFile.isEmpty() && f.open(QIODevice::ReadOnly))
        release = QJsonDocument::fromJson(f.read(1024 * 1024)).object();
    const QString newest = release.value(QStringLiteral("version")).toString().trimmed();
    QJsonObject value;
    // Only 1 means news; the -2 for an empty or odd version from the client leads to the echo of
    // that version at the end.
    if (!newest.isEmpty() && FeedbackCompareVersions(newest, asked) == 1) {
        for (const char *member : KReleaseMembers)
            if (release.contains(QLatin1String(member)))
                value.insert(QLatin1String(member), release.value(QLatin1String(member)));
        // Only the versions after the asking one are its news.
        QJsonArray newer;
        for (const QJsonValue &v : release.value(QStringLiteral("newerVersions")).toArray())
            if (FeedbackCompareVersions(v.toObject().value(QStringLiteral("version")).toString(), asked) == 1)
                newer.append(v);
        // Replaces the unfiltered list the member loop may have copied, so it must come after that
        // loop. For a client at 1.2, entries 1.2, 1.3 and 1.4 shrink to 1.3 and 1.4.
        value.insert(QStringLiteral("newerVersions"), newer);
        return TServiceResult{scOk, release.value(QStringLiteral("message")).toString(), value};
    }
    // No release file, or nothing newer: the client's own version.
    value.insert(QStringLiteral("version"), asked);
    value.insert(QStringLiteral("newerVersions"), QJsonArray());
    return TServiceResult{scOk, QString(), value};
}

// A database failure gives an empty list, the same as no records. Rows of equal time are ordered
// by id, which keeps the order stable.
QList<TFeedbackRecord> TFeedbackService::Records()
{
    QList<TFeedbackRecord> list;
    if (!EnsureSchema())
        return list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id, kind, account_id, email, description, contact, details, attachment_name,"
                             " attachment_key, attachment_bytes, added_at FROM feedback ORDER BY added_at, id"));
    if (!TServiceStore::Exec(q))
        return list;
    while (q.next()) {
        TFeedbackRecord r;
        // Counts through the columns in SELECT order, so a new column needs the same place in
        // both.
        int i = 0;
        r.Id = q.value(i++).toString();
        r.Kind = q.value(i++).toString();
        r.AccountId = q.value(i++).toLongLong();
        r.Email = q.value(i++).toString();
        r.Description = q.value(i++).toString();
        r.Contact = q.value(i++).toString();
        r.Details = q.value(i++).toString();
        r.AttachmentName = q.value(i++).toString();
        r.AttachmentKey = q.value(i++).toString();
        r.AttachmentBytes = q.value(i++).toLongLong();
        r.AddedAt = q.value(i++).toLongLong();
        list.append(r);
    }
    return list;
}

} // namespace brimservice
