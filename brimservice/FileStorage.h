#pragma once
// Uploaded files (avatars, notice pictures) behind one interface, so that a
// service can keep them somewhere other than its data folder. Keys are
// relative names of lower-case letters, digits, "-", "_", "." and "/" without
// empty or dot-only parts; anything else is refused.
#include <QByteArray>
#include <QString>

#include <optional>

namespace brimservice {

// A file a reply sends a piece at a time: a stored one, or a temporary one
// that goes once it has been sent.
struct TServedFile
{
    QString Path;
    bool Temporary = false;
};

class IFileStorage
{
public:
    virtual ~IFileStorage() = default;
    // Stores the bytes under the key, replacing what was there; false on failure.
    virtual bool Put(const QString &AKey, const QByteArray &ABytes) = 0;
    virtual std::optional<QByteArray> Get(const QString &AKey) const = 0;
    virtual bool Remove(const QString &AKey) = 0;
    // Whether a file is stored under the key, without reading it.
    virtual bool Has(const QString &AKey) const = 0;
    // Moves the file AFile in under the key (it is gone from where it was);
    // false on failure, when AFile is removed.
    virtual bool PutFile(const QString &AKey, const QString &AFile) = 0;
    // Where the stored file lies, for reading it a piece at a time; empty
    // without one.
    virtual QString LocalPath(const QString &AKey) const = 0;
    // The stored file as a reply sends it; none without one.
    std::optional<TServedFile> Served(const QString &AKey) const
    {
        const QString path = LocalPath(AKey);
        return path.isEmpty() ? std::nullopt : std::optional<TServedFile>(TServedFile{path, false});
    }

    static bool IsValidKey(const QString &AKey);
};

// The files as files below one folder, each written whole or not at all.
class TFolderFileStorage : public IFileStorage
{
public:
    explicit TFolderFileStorage(QString AFolder);
    bool Put(const QString &AKey, const QByteArray &ABytes) override;
    std::optional<QByteArray> Get(const QString &AKey) const override;
    bool Remove(const QString &AKey) override;
    bool Has(const QString &AKey) const override;
    bool PutFile(const QString &AKey, const QString &AFile) override;
    QString LocalPath(const QString &AKey) const override;

private:
    QString PathOf(const QString &AKey) const;
    QString FFolder;
};

} // namespace brimservice
