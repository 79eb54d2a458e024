/*
 * Reads and writes whole project files as bytes in memory, and can produce a copy of a project
 * without its trash. A project is a zip container with a main index that lists pages, masters,
 * trash and images; removing the trash means changing that index and the entries it names
 * together. Reading and writing report failure by throwing an error with a message for the user.
 * The write probe is one setting shared by all writes in the process.
 */
#include "UBrimProjectFile.h"

#include "UBrimDocumentReader.h"
#include "UBrimPageNode.h"
#include "UBrimZipFile.h"
#include "UProjectMessages.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <pugixml.hpp>

namespace {

std::function<void(qint64)> &WriteProbe()
{
    static std::function<void(qint64)> value;
    return value;
}

} // namespace

// An empty function takes the probe off. The slot has no lock, so set it while no other thread is
// writing.
void SetProjectFileWriteProbe(std::function<void(qint64 AWritten)> AProbe) { WriteProbe() = std::move(AProbe); }

QByteArray ReadProjectFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EIngoreInfoError(MsgProjectReadFileError() + QStringLiteral("\r\n") + file.errorString());
    // A large file is read into a buffer made for it at once.
    QByteArray bytes;
    const qint64 size = file.size();
    // Sizes from 1 to 1073741823 bytes take this path. A size of zero goes to readAll, which still
    // picks up content the size did not report.
    if (size > 0 && size < (qint64(1) << 30)) {
        bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
        AdviseHugePages(bytes.data(), bytes.size());
        qint64 done = 0;
        // A read may give less than was asked for, so each round goes on from done: for 10 bytes,
        // a read of 6 is followed by a request for 4.
        while (done < size) {
            const qint64 n = file.read(bytes.data() + done, size - done);
            if (n <= 0)
                break;
            done += n;
        }
        // The buffer was never initialised, so a tail that was not read must be cut off. If 100
        // bytes were measured and 80 arrived, 80 remain.
        bytes.truncate(qsizetype(done));
        // Grown since it was measured: the rest too.
        if (done == size && file.error() == QFileDevice::NoError)
            bytes += file.readAll();
    } else {
        bytes = file.readAll();
    }
    // The loop stops in the same way at the end of the file and on a failure; this test tells them
    // apart, so a partly read file is not returned as whole.
    if (file.error() != QFileDevice::NoError)
        throw EIngoreInfoError(MsgProjectReadFileError() + QStringLiteral("\r\n") + file.errorString());
    return bytes;
}

void CheckProjectContainer(const QByteArray &ABytes)
{
    TBrimZipFile zip;
    zip.Open(ABytes, false);
    // Tests only that the index entry is present; its XML is not parsed here.
    if (!zip.IsExist(BrimMainIndexEntry))
        throw ETalvikError(QStringLiteral("The file is not a project file: it has no \"Main.blk\"."));
}

namespace {

// The picture keys the page elements below ANode name for themselves.
void CollectImageKeys(const pugi::xml_node &ANode, QSet<QString> &AKeys)
{
    for (pugi::xml_node page : ANode.children("page")) {
        // A missing key attribute reads as an empty string, which can enter the set, so the user
        // of the set has to skip it.
        for (pugi::xml_node image : page.child("images").children("image"))
            AKeys.insert(QString::fromUtf8(image.attribute("key").value()));
        CollectImageKeys(page, AKeys);
    }
}

void CollectNodeIDs(const pugi::xml_node &ANode, QStringList &AIDs)
{
    for (pugi::xml_node page : ANode.children("page")) {
        const QString id = QString::fromUtf8(page.attribute("ID").value()).trimmed();
        if (!id.isEmpty())
            AIDs << id;
        // Outside the test above, so the children of a page without an ID are still collected.
        CollectNodeIDs(page, AIDs);
    }
}

} // namespace

QByteArray ProjectBytesWithoutTrash(const QByteArray &ABytes)
{
    CheckProjectContainer(ABytes);
    TBrimZipFile zip;
    zip.Open(ABytes, false);
    pugi::xml_document index;
    LoadEntryXml(index, zip.Read(BrimMainIndexEntry), BrimMainIndexEntry);
    pugi::xml_node root = index.document_element();
    pugi::xml_node trash = root.child("trash");
    // With nothing in the trash the input is returned as it is, without repacking.
    if (!trash || !trash.first_child())
        return ABytes;
    QStringList trashed;
    // IDs and picture keys must be gathered before the trash is emptied below, since they are read
    // from its nodes.
    CollectNodeIDs(trash, trashed);
    QSet<QString> trashImages, liveImages;
    CollectImageKeys(trash, trashImages);
    for (const char *section : {"pages", "masters"})
        CollectImageKeys(root.child(section), liveImages);
    // Empties the trash element but keeps the element itself in the index.
    while (trash.first_child())
        trash.remove_child(trash.first_child());

    TBrimZipFile out;
    out.Open(ABytes, true);
    for (const QString &id : std::as_const(trashed))
        for (const QString &entry : QStringList{QStringLiteral("BBX/") + id + QStringLiteral(".bbx"),
                                                BrimThumbFolder + u'/' + id + QStringLiteral(".png")})
            if (out.IsExist(entry))
                out.Remove(entry);
    pugi::xml_node images = root.child("images");
    for (const QString &key : std::as_const(trashImages)) {
        // A picture may be shared with a live page or master. If the trash names a and b and a
        // page names b, only a is removed.
        if (key.isEmpty() || liveImages.contains(key))
            continue;
        const QString entry = BrimImageFolder + u'/' + key;
        if (out.IsExist(entry))
            out.Remove(entry);
        const QByteArray utf8 = key.toUtf8();
        if (pugi::xml_node listed = images.find_child_by_attribute("image", "key", utf8.constData()))
            images.remove_child(listed);
    }
    // Written after all changes to the index, so that it matches the entries that remain. ABytes
    // itself is not changed.
    out.Write(BrimMainIndexEntry, ProjectEntryBytes(index));
    return out.Close();
}

QString ProjectWriteFailureText(const QString &AFileName, int ACode, const QString &AReason)
{
    // In plain words where the system says why.
    switch (GetLastErrorType(ACode)) {
    case ertNotEnoughDiskSpace:
        return ProjectMsg(msgProjectSaveErrorByNotEnoughDiskSpace,
                          "File cannot be saved because there is not enough disk space.");
    case ertPermissionError:
        return ProjectMsg(msgProjectSaveErrorByPermission, "File cannot be saved because you don't have permission.");
    case ertIsBeingUsed:
        return ProjectMsg(msgProjectSaveErrorByIsBeingUsed,
                          "File cannot be saved because it is in use by another program. ");
    case ertOutOfMemory:
        return ProjectMsg(msgProjectSaveErrorByOutOfMemory, "File cannot be saved because there is not enough memory.");
    case ertOther:
        break;
    }
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the file name
    // is not replaced by the reason.
    return QStringLiteral("The project could not be saved to \"%1\": %2. The file on disk is unchanged.")
        .arg(QFileInfo(AFileName).fileName(), AReason);
}

void WriteProjectFile(const QString &AFileName, const QByteArray &ABytes)
{
    // What a save killed before its rename left beside the file goes first.
    RemoveWriteLeftovers(AFileName);
    TFileWriteError error;
    bool written = false;
    try {
        written = WriteFileAtomic(AFileName, ABytes, error, WriteProbe());
    } catch (const std::exception &e) {
        // An exception brings no system code, so 0 is passed with its text; callers get
        // ETalvikError for both kinds of failure.
        throw ETalvikError(ProjectWriteFailureText(AFileName, 0, QString::fromUtf8(e.what())));
    }
    if (!written)
        throw ETalvikError(ProjectWriteFailureText(AFileName, error.Code, error.Text));
}
