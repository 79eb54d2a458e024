/*
 * Keeps short articles in one database table, each with an optional picture in the file store, and
 * hands a randomly picked one to a logged-in client. Add cleans and checks its input, stores the
 * picture first and the row second; Remove deletes the row first and the picture after it. The
 * table is made on first use: Add, Records and Remove call EnsureSchema before their first query,
 * and Random gets it through Records.
 */
#include "ServiceArticles.h"

#include "ServiceCrypto.h"
#include "ServiceImages.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace brimservice {

namespace {

constexpr int KMaxTitleChars = 200;
constexpr int KMaxDescriptionChars = 1000;

// Values are taken by position, so the order here must follow KColumns; the query must already
// stand on a row.
TArticleRecord ReadArticle(const QSqlQuery &q)
{
    TArticleRecord r;
    r.Id = q.value(0).toString();
    r.Title = q.value(1).toString();
    r.Description = q.value(2).toString();
    r.Url = q.value(3).toString();
    r.Image = q.value(4).toString();
    r.AddedAt = q.value(5).toLongLong();
    return r;
}

// Shared by the INSERT and both SELECTs. A further column also needs a placeholder and a bound
// value in Add, and an index in ReadArticle.
const char *const KColumns = "id, title, description, url, image, added_at";

} // namespace

TArticleService::TArticleService(TServiceCore &ACore) : FCore(ACore) {}

// Success is remembered for the life of this object; a failed CREATE leaves the flag unset, so the
// next call tries again.
bool TArticleService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    QSqlQuery q(FCore.Store().Database());
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS articles (id VARCHAR(24) PRIMARY KEY, title TEXT NOT NULL,"
                               " description TEXT NOT NULL, url TEXT NOT NULL, image VARCHAR(200) NOT NULL,"
                               " added_at BIGINT NOT NULL)"))) {
        qWarning("database error: %s", qPrintable(q.lastError().text()));
        return false;
    }
    FSchemaReady = true;
    return true;
}

TServiceResult TArticleService::Random(const QString &AToken, const TClientInfo &AClient)
{
    if (!FCore.Authenticate(AToken))
        return TServiceResult::Fail(scRefused, QStringLiteral("Please log in again."));
    const QList<TArticleRecord> all = Records();
    if (all.isEmpty())
        return {};
    // bounded excludes its upper limit: with 3 articles it gives 0, 1 or 2. The empty list had to
    // be answered before, as it has no valid index.
    const TArticleRecord &a = all.at(qsizetype(QRandomGenerator::global()->bounded(quint32(all.size()))));
    // The record holds only a file key; the address is built per request from the client's base,
    // and stays empty when there is no base.
    const QString image =
        a.Image.isEmpty() || AClient.PublicBase.isEmpty() ? QString() : AClient.PublicBase + QStringLiteral("/files/") + a.Image;
    return {scOk, QString(),
            QJsonObject{{"ID", a.Id}, {"title", a.Title}, {"description", a.Description}, {"URL", a.Url}, {"image", image}}};
}

TServiceResult TArticleService::Add(TArticleRecord AArticle, const QByteArray &APicture)
{
    // Trimmed before the checks, so a title of blanks alone counts as empty and outer blanks do
    // not use up the 200 characters.
    AArticle.Title = AArticle.Title.trimmed();
    AArticle.Description = AArticle.Description.trimmed();
    AArticle.Url = AArticle.Url.trimmed();
    if (AArticle.Title.isEmpty() || AArticle.Title.size() > KMaxTitleChars)
        return TServiceResult::Fail(scFailed, QStringLiteral("An article needs a title of at most 200 characters."));
    if (AArticle.Description.size() > KMaxDescriptionChars)
        return TServiceResult::Fail(scFailed, QStringLiteral("The description takes at most 1000 characters."));
    if (!AArticle.Url.isEmpty() && !AArticle.Url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        && !AArticle.Url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return TServiceResult::Fail(scFailed, QStringLiteral("An article links only to http or https addresses."));
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The article could not be stored."));
    // ID, time and image key are set here whatever the caller filled in. The ID must exist before
    // the picture, whose key contains it.
    AArticle.Id = NewObjectId();
    AArticle.AddedAt = FCore.Now();
    AArticle.Image.clear();
    if (!APicture.isEmpty()) {
        QString error;
        const QByteArray png = NormalizePicture(APicture, 512, &error);
        if (png.isEmpty())
            return TServiceResult::Fail(scFailed, error);
        AArticle.Image = QStringLiteral("articles/%1.png").arg(AArticle.Id);
        if (!FCore.Files().Put(AArticle.Image, png))
            return TServiceResult::Fail(scFailed, QStringLiteral("The picture could not be stored."));
    }
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO articles (%1) VALUES (?, ?, ?, ?, ?, ?)").arg(QLatin1String(KColumns)));
    // An unset text is stored empty, never as NULL.
    auto text = [](const QString &AText) { return QVariant(AText.isNull() ? QStringLiteral("") : AText); };
    for (const QVariant &v : {text(AArticle.Id), text(AArticle.Title), text(AArticle.Description), text(AArticle.Url),
                              text(AArticle.Image), QVariant(AArticle.AddedAt)})
        q.addBindValue(v);
    // The picture is already stored at this point, so a failed insert takes it out again;
    // otherwise a file would remain that no record names.
    if (!TServiceStore::Exec(q)) {
        if (!AArticle.Image.isEmpty())
            FCore.Files().Remove(AArticle.Image);
        return TServiceResult::Fail(scFailed, QStringLiteral("The article could not be stored."));
    }
    return {scOk, QString(), QJsonObject{{"ID", AArticle.Id}}};
}

QList<TArticleRecord> TArticleService::Records()
{
    QList<TArticleRecord> list;
    if (!EnsureSchema())
        return list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT %1 FROM articles ORDER BY added_at, id").arg(QLatin1String(KColumns)));
    if (TServiceStore::Exec(q))
        while (q.next())
            list << ReadArticle(q);
    return list;
}

bool TArticleService::Remove(const QString &AId)
{
    if (!EnsureSchema())
        return false;
    QString image;
    {
        // The file key must be read while the row still exists. The inner block ends this query
        // before the DELETE starts.
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("SELECT %1 FROM articles WHERE id = ?").arg(QLatin1String(KColumns)));
        q.addBindValue(AId);
        if (!TServiceStore::Exec(q) || !q.next())
            return false;
        image = ReadArticle(q).Image;
    }
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("DELETE FROM articles WHERE id = ?"));
    q.addBindValue(AId);
    if (!TServiceStore::Exec(q) || q.numRowsAffected() != 1)
        return false;
    if (!image.isEmpty())
        FCore.Files().Remove(image);
    return true;
}

} // namespace brimservice
