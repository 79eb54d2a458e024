// Component packages of the design system: packing a copy sheet with its
// pictures, and unpacking a downloaded package for insertion.
#include "assets/designsystem/UDesignSystemUtils.h"
#include "assets/designsystem/UResDownloader.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "platform/PlatformPaths.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Packing and unpacking both build entry names from this folder. With another value, pictures in
// packages already written would not be found and their URL elements would be emptied.
const QString KDesignPictureFolder = QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA");

// Every element named "URL" below ANode, in document order.
void DesignUrlNodes(pugi::xml_node ANode, std::vector<pugi::xml_node> &AOut)
{
    // An element is added before its own children are searched, so a URL inside another URL is
    // found too, after the outer one.
    for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (QString::fromUtf8(child.name()) == QLatin1String("URL"))
            AOut.push_back(child);
        DesignUrlNodes(child, AOut);
    }
}

void DesignSetText(pugi::xml_node ANode, const QString &AText)
{
    ANode.text().set(AText.toUtf8().constData());
}

// A picture name of a package: one plain file name, nothing that walks.
bool DesignIsBareName(const QString &AName)
{
    // The name becomes part of a file path in UnpackComSource, so the two directory names are
    // refused along with empty and overlong ones.
    if (AName.isEmpty() || AName.size() > 255 || AName == QLatin1String(".") || AName == QLatin1String(".."))
        return false;
    for (const QChar c : AName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    return true;
}

// Compares folded names, so an entry is found even when its spelling differs in what FoldName
// evens out. The result is -1 when there is none, which keeps it apart from an empty entry of size
// 0.
qint64 DesignEntrySize(const TBrimZipFile &AZip, const QString &AName)
{
    const QString folded = TBrimZipFile::FoldName(AName);
    for (const TBrimZipEntryInfo &e : AZip.Entries())
        if (TBrimZipFile::FoldName(e.Name) == folded)
            return e.Size;
    return -1;
}

} // namespace

// Each picture that can be read goes into the zip under a new GUID name, and its URL element is
// changed to that name. The result is the path of a zip in the temp folder, which the caller has
// to delete, or an empty text on failure.
QString TDesignUtils::PackComSourceXml(const QString &AXml)
{
    pugi::xml_document doc;
    if (!LoadXmlDocument(doc, AXml.toUtf8()))
        return QString();
    try {
        TBrimZipFile zip;
        zip.Open(QByteArray(), true);
        std::vector<pugi::xml_node> urls;
        DesignUrlNodes(doc, urls);
        for (pugi::xml_node url : urls) {
            const QString path = XmlNodeText(url);
            if (path.isEmpty())
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly) || f.size() > MaxPackagePictureBytes)
                continue; // a missing picture stays as it was named
            QString ext = QFileInfo(path).suffix().isEmpty() ? QString() : QLatin1Char('.') + QFileInfo(path).suffix();
            // A file "photo.jpg" gives ".jpg"; an extension that is refused becomes ".png", while
            // the bytes stay as they are.
            if (!IsSafeExtension(ext))
                ext = QStringLiteral(".png");
            const QString name = NewGUIDString() + ext;
            zip.Write(KDesignPictureFolder + QLatin1Char('/') + name, f.readAll());
            DesignSetText(url, name);
        }
        // Written after the loop, because only then do the URL elements hold the names inside the
        // package.
        zip.Write(QStringLiteral("index.xml"), XmlDocumentText(doc, true).toUtf8());
        const QString file = QDir::cleanPath(GetTempDir()) + QLatin1Char('/') + NewGUIDString() + QStringLiteral(".zip");
        ForceFileDirectory(file);
        if (!WriteFileAtomic(file, zip.Close()))
            return QString();
        return file;
    } catch (const EBrimError &e) {
        TLogger::GetInstance()->Error(QStringLiteral("Cannot pack a component: ") + QString::fromUtf8(e.what()));
        return QString();
    }
}

// Turns picture names back into full paths of extracted files and returns the changed XML. An
// unusable package gives an empty text, while an unusable picture only empties its own URL
// element.
QString TDesignUtils::UnpackComSource(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly) || file.size() > KDesignMaxPackageBytes)
        return QString();
    try {
        TBrimZipFile zip;
        zip.Open(file.readAll(), false);
        // The size comes from the entry list, so an oversized index is turned away before it is
        // read.
        const qint64 xmlSize = DesignEntrySize(zip, QStringLiteral("index.xml"));
        if (xmlSize < 0 || xmlSize > MaxPackageXmlBytes)
            return QString();
        pugi::xml_document doc;
        if (!LoadXmlDocument(doc, zip.Read(QStringLiteral("index.xml"))))
            return QString();
        // A fresh folder of our own: nothing in it can be a planted link.
        const QString folder = QDir::cleanPath(GetTempDir()) + QStringLiteral("/design-") + NewGUIDString();
        // One folder per call keeps two insertions apart. It is left in place on return, since the
        // returned XML points into it.
        if (!brim::platform::MakePrivateDir(folder))
            return QString();
        std::vector<pugi::xml_node> urls;
        DesignUrlNodes(doc, urls);
        for (pugi::xml_node url : urls) {
            const QString name = XmlNodeText(url);
            if (name.isEmpty())
                continue;
            if (!DesignIsBareName(name)) {
                DesignSetText(url, QString());
                continue;
            }
            // Entries may be stored with either separator, so the backslash form is tried when the
            // slash form is absent. If neither exists, the size below is -1 and the element is
            // emptied.
            QString entry = KDesignPictureFolder + QLatin1Char('/') + name;
            if (!zip.IsExist(entry))
                entry = KDesignPictureFolder + QLatin1Char('\\') + name;
            const qint64 size = DesignEntrySize(zip, entry);
            if (size < 0 || size > MaxPackagePictureBytes) {
                DesignSetText(url, QString());
                continue;
            }
            const QString target = folder + QLatin1Char('/') + name;
            if (!WriteFileAtomic(target, zip.Read(entry))) {
                DesignSetText(url, QString());
                continue;
            }
            // Only a picture that was written gets a path, so each filled URL names a file this
            // call has put there.
            DesignSetText(url, target);
        }
        return XmlDocumentText(doc, true);
    } catch (const EBrimError &e) {
        TLogger::GetInstance()->Error(QStringLiteral("Cannot unpack a component: ") + QString::fromUtf8(e.what()));
        return QString();
    }
}
