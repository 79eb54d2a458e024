#pragma once
// The articles the start page of the program teases: title, description, a
// web address and a picture. The administrator adds, lists and removes them;
// a signed-in client asks for one at random and gets an empty answer while
// there is none.
#include "ServiceCore.h"

#include <QList>
#include <QString>

namespace brimservice {

struct TArticleRecord
{
    QString Id; // 24 hexadecimal digits
    QString Title;
    QString Description;
    QString Url;   // http or https, may be empty
    QString Image; // file key, empty without a picture
    qint64 AddedAt = 0;
};

class TArticleService
{
public:
    explicit TArticleService(TServiceCore &ACore);

    // "/article/random": one stored article, or an empty payload when there is none.
    TServiceResult Random(const QString &AToken, const TClientInfo &AClient);

    // Administration. The picture may be empty; the new article's id in the payload ("ID").
    TServiceResult Add(TArticleRecord AArticle, const QByteArray &APicture);
    // Oldest first.
    QList<TArticleRecord> Records();
    bool Remove(const QString &AId);

private:
    bool EnsureSchema();

    TServiceCore &FCore;
    bool FSchemaReady = false;
};

} // namespace brimservice
