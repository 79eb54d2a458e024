#include "assets/icons/UIconLibGroup.h"

QStringList IconLibraryFilesToLoad(const QString &AWorkerDir, const QStringList &ALoadFiles)
{
    QStringList names = QDir(AWorkerDir).entryList({QStringLiteral("*.bki2")}, QDir::Files | QDir::Hidden);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QStringList out;
    for (const QString &name : names) {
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
}

TBrimLanguageLocale IconSearchLocale()
{
    try {
        return LanguageManager->GetLanguageLocale(LanguageManager->CurrentLanguageID().LangKey);
    } catch (const std::exception &) {
        return mslEnglish;
    }
}
