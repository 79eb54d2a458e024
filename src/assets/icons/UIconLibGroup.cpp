/*
 * Decides which files of a folder belong to an icon group and which language its search words use.
 * CheckIconLibFiles comes before the listing in a group's load: it raises while something is
 * missing and deletes the strays only once all is there. Listing and clean-up share one suffix
 * rule, so a file the listing accepts is not removed as a stray.
 */
#include "assets/icons/UIconLibGroup.h"

QStringList IconLibraryFilesToLoad(const QString &AWorkerDir, const QStringList &ALoadFiles)
{
    QStringList names = QDir(AWorkerDir).entryList({QStringLiteral("*.bki2")}, QDir::Files | QDir::Hidden);
    // Compares character codes, so "Zoo.bki2" comes before "abc.bki2" whatever the system's
    // locale. The group's stable sorting keeps this order among libraries of equal rank.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QStringList out;
    for (const QString &name : names) {
        // The test is on the end of the name: "free" accepts both "free.bki2" and "MyFree.bki2".
        const bool listed = std::any_of(ALoadFiles.begin(), ALoadFiles.end(), [&](const QString &wanted) {
            return name.endsWith(wanted + QStringLiteral(".bki2"), Qt::CaseInsensitive);
        });
        if (listed)
            out << QDir(AWorkerDir).filePath(name);
    }
    return out;
}

void CheckIconLibFiles(const QString &AWorkerDir, const QStringList &ALoadFiles)
{
    auto fail = [](const QString &APath) {
        TLogger::GetInstance()->Error(QStringLiteral("Icon library missing: ") + APath);
        throw ETalvikError(MessageStrs[msgAssetIconDirectoryNotExist]);
    };
    if (!QFileInfo(AWorkerDir).isDir())
        fail(AWorkerDir);
    for (const QString &name : ALoadFiles) {
        const QString path = QDir(AWorkerDir).filePath(name + QStringLiteral(".bki2"));
        if (!QFileInfo(path).isFile())
            fail(path);
    }
    // Must stay last: a failed check then leaves the folder untouched.
    RemoveStrayIconFiles(AWorkerDir, ALoadFiles);
}

void RemoveStrayIconFiles(const QString &AWorkerDir, const QStringList &ALoadFiles)
{
    // The folder holds the listed libraries only; whatever else lies there
    // goes, and a file that will not go is left.
    const QDir dir(AWorkerDir);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const bool listed = std::any_of(ALoadFiles.begin(), ALoadFiles.end(), [&](const QString &wanted) {
            return name.endsWith(wanted + QStringLiteral(".bki2"), Qt::CaseInsensitive);
        });
        if (listed)
            continue;
        const QString path = dir.filePath(name);
        QFile file(path);
        // Windows refuses to delete a read-only file, so write permission is added first.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        file.remove();
    }
}

TBrimLanguageLocale IconSearchLocale()
{
    try {
        return LanguageManager->GetLanguageLocale(LanguageManager->CurrentLanguageID().LangKey);
    } catch (const std::exception &) {
        return mslEnglish;
    }
}
