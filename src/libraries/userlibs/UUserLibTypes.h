#pragma once
// Shared types of the user component libraries: records, enumerations, the
// folder and name rules, and the search text of names (pinyin).
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

enum TUserLibSortType { stSortByLibName, stSortByLibTime };
enum TUserLibCloudState { csNomarl, csDelete };
enum TPublicLibItemChangeState { pcGetLibList, pcDownload, pcRemove };

// What the page editor hands over when it adds components to a library.
struct TBrimUserLibComAssetEntry
{
    QString Name;
    // The component data document; "URL" texts are full paths of image files.
    QString Source;
    QImage Thumb;
};

// What a new library is made from.
struct TBrimUserLibEntry
{
    QString Name;
    QString Description;
    QString ThumbPath; // a picture file, or empty for the built-in one
};

struct TBrimUserLibSyncInfo
{
    QString LibID, Name, Description, Version, OwnerEmail;
    int SharedCount = 0;
    bool isPublic = false;
};

struct TBrimPublicLibInfo
{
    QString LibID, Name, Description, Version;
    int ShareCount = 0;
    QString ThumbURL, OwnerID, OwnerEmail, OwnerName;
    bool IsAdd = false;
    QString PreviewURL;
};

struct TUserLibShareUserInfo
{
    QString UserID, UserEmail;
};

struct TUserLibSyncCallBackInfo
{
    QString LibGuid;
    int Code = 0;
    QString ServerMessage;
    QList<TUserLibShareUserInfo> ShareUserList;
};

// The folder of the public libraries' thumbnails.
QString GetPublicThumbDir();

// The folder name of an e-mail address: the MIME Base64 text of its UTF-8
// bytes without line breaks (a "/" in it makes one more folder level).
QString UserLibFolderOfEmail(const QString &AEmail);

// Whether an ID read from a file may name a library folder: GUID-shaped only.
bool IsUserLibIDSafe(const QString &AID);
// Whether a component ID may name files: GUID-shaped, or the one plain name of
// a converted older library (a single path component, not "." or "..", no
// control characters).
bool IsUserLibComIDSafe(const QString &AID);
// The file a "URL" text names inside a library folder: only "images" and one
// plain name, with either separator; empty for anything else.
QString UserLibImagePath(const QString &ALibFolder, const QString &AURL);

// "createtime" texts: date and 24-hour time, one blank after a time that is
// not midnight; a text that cannot be read gives ANow.
QString UserLibTimeToText(const QDateTime &ATime);
QDateTime UserLibTextToTime(const QString &AText, const QDateTime &ANow);

// The text in GBK bytes; characters without a GBK form become "?". The
// lookup always reads GBK, whatever the locale.
QByteArray TextToAnsiBytes(const QString &AText);
// Full syllables or initials of the Chinese characters of a text; other
// characters as described in the table of cases of the tests.
QString TextToPinyin(const QString &AText, bool AIsFull, bool AIsUpper);
