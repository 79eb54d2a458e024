/*
 * Carries a recent-icon list between the caller and its XML file. LoadRecent fills the caller's
 * list, and SaveRecent joins a copy of the list with the file's entries, cuts it and writes it, so
 * the caller's own list stays unchanged. Both read through ReadFileEntries, whose errors are
 * caught by its callers, each with its own fallback.
 */
#include "assets/icons/UIconRecent.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFileInfo>

TIconRecentImp::TIconRecentImp(const QString &AFilename) : FFilename(AFilename)
{
    AssertTrue(!AFilename.isEmpty(), QStringLiteral("The recent-icon file has no name."));
}

bool TIconRecentImp::ReadFileEntries(TIconRecentList &AList)
{
    AList.clear();
    pugi::xml_document doc;
    if (!LoadXmlDocumentFromFile(doc, FFilename) || !doc.document_element())
        return false;
    for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        AList.append({ReadAttrStr(n, QStringLiteral("ID")), ReadAttrStr(n, QStringLiteral("libName"))});
    }
    return true;
}

void TIconRecentImp::LoadRecent(TIconRecentList &AList)
{
    if (!QFileInfo(FFilename).isFile())
        return;
    try {
        if (!ReadFileEntries(AList))
            AList.clear();
    } catch (const std::exception &) {
        // An error midway can leave some entries already added, so the partial list is dropped.
        AList.clear();
    }
}

void TIconRecentImp::MergeFileEntries(TIconRecentList &AList)
{
    if (!QFileInfo(FFilename).isFile())
        return;
    TIconRecentList fromFile;
    try {
        if (!ReadFileEntries(fromFile))
            return;
    } catch (const std::exception &) {
        // An unreadable file adds nothing, and the save goes on to replace it with the list alone.
        return;
    }
    // The list's own entries stay in front and the file's follow in file order. An entry taken out
    // of the list therefore comes back while the file still holds it.
    for (const TIconRecentData &entry : fromFile)
        if (!AList.contains(entry))
            AList.append(entry);
}

void TIconRecentImp::TrimToLimit(TIconRecentList &AList)
{
    // The cut falls on the tail, where the merged file entries stand: 38 listed entries and 5
    // found only in the file make 43, so the last 3 go.
    while (AList.size() > MaxRecentCount)
        AList.removeLast();
}

bool TIconRecentImp::WriteFile(const TIconRecentList &AList)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Assets");
    for (const TIconRecentData &entry : AList) {
        pugi::xml_node asset = root.append_child("Asset");
        WriteAttrStr(asset, QStringLiteral("libName"), entry.LibName);
        WriteAttrStr(asset, QStringLiteral("ID"), entry.ID);
    }
    QString error;
    if (!QDir().mkpath(QFileInfo(FFilename).absolutePath()) || !SaveXmlDocumentToFile(doc, FFilename, &error)) {
        TLogger::GetInstance()->Error(QStringLiteral("TIconRecentImp.SaveRecent ") + FFilename + QLatin1Char(' ') + error);
        return false;
    }
    return true;
}

void TIconRecentImp::SaveRecent(const TIconRecentList &AList)
{
    // Reset first, so that an error on the way leaves the result false.
    FLastSaveOK = false;
    try {
        TIconRecentList work = AList;
        MergeFileEntries(work);
        TrimToLimit(work);
        FLastSaveOK = WriteFile(work);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TIconRecentImp.SaveRecent ") + FFilename + QLatin1Char(' ') +
                                      QString::fromUtf8(e.what()));
    }
}
