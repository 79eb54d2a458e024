#pragma once
// The installers of the newest release, offered by the update check. The
// release file "release.json" of the data folder may name one installer per
// platform under "files" ({"linux": "brimlake-3.7.0.0.tar.gz"}); the file
// lives in the folder "releases" beside it. For a client of that platform the
// check's answer then carries its address on this service ("/release/NAME")
// with its MD5 and SHA-256 digests, which the service computes itself.
#include "ServiceCore.h"
#include "ServiceHttpConnection.h"

#include <QHash>
#include <QString>

namespace brimservice {

class TReleaseService
{
public:
    // Adds "downloadURL", "MD5" and "SHA256" of the platform's installer to
    // an answer that offers the release's version (ADataFolder holds the
    // release file and the releases folder).
    void AddDownload(const QString &ADataFolder, TServiceResult &AResult, const QString &APlatform,
                     const QString &AAskedVersion, const TClientInfo &AClient);
    // An installer of the releases folder by its plain name; 404 else.
    static THttpReply File(const QString &ADataFolder, const QString &AName);
    // A plain file name of the releases folder (no folders, no dot names).
    static bool IsReleaseFileName(const QString &AName);

private:
    struct TDigests
    {
        qint64 Size = -1;
        qint64 Modified = 0;
        QString MD5, SHA256;
    };
    QHash<QString, TDigests> FDigests;
};

} // namespace brimservice
