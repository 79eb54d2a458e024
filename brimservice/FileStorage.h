#pragma once
// Uploaded files (avatars, notice pictures) behind one interface, so that a
// service can keep them somewhere other than its data folder. Keys are
// relative names of lower-case letters, digits, "-", "_", "." and "/" without
// empty or dot-only parts; anything else is refused.
#include <QByteArray>
#include <QString>

#include <optional>

namespace brimservice {

class IFileStorage
{
public:
    virtual ~IFileStorage() = default;
    // Stores the bytes under the key, replacing what was there; false on failure.
    virtual bool Put(const QString &AKey, const QByteArray &ABytes) = 0;
    virtual std::optional<QByteArray> Get(const QString &AKey) const = 0;
    virtual bool Remove(const QString &AKey) = 0;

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

private:
    QString PathOf(const QString &AKey) const;
    QString FFolder;
};

} // namespace brimservice
