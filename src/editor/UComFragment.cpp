/*
 * Exports the selected components to a fragment archive and imports such an archive into the
 * active group. Export packs the selection into an XML sheet, and BuildArchive copies the pictures
 * in and swaps their paths for entry names; ExtractArchive does the reverse, after which the sheet
 * is upgraded, placed and imported. The page worker must be set before an export or import, or
 * CheckWorker raises. ExportFragment and ImportFragment ask for the file name and turn failures of
 * the file steps into alerts, while the methods they call let exceptions through.
 */
#include "editor/UComFragment.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimCopyHelper.h"
#include "editor/UBrimEditorPrompts.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UComSheetPacker.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UComDataUpdateManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "resources/UAppFileAccess.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <cmath>
#include <sstream>

// BuildArchive and ExtractArchive must agree on this name: with a changed value, pictures in
// fragments already saved would no longer be found.
const QString TComFragment::ImageFolder = QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA");
const QString TComFragment::ThumbFolder = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E");

namespace {

const QString IndexEntry = QStringLiteral("index.xml");
// The highest sheet version that import accepts. TComSheetPacker writes its own "5.3" into the
// sheets, so raising the version there without raising it here would make import refuse freshly
// exported fragments.
const QString FragmentVersion = QStringLiteral("5.3");

// Finds URL elements at any depth below the root. The nodes are handles into the document, so
// changing one changes the document itself.
QList<pugi::xml_node> UrlElements(const pugi::xml_node &ARoot)
{
    QList<pugi::xml_node> list;
    for (const pugi::xpath_node &xn : ARoot.select_nodes(".//URL"))
        list.append(xn.node());
    return list;
}

void SetElementText(pugi::xml_node ANode, const QString &AText)
{
    // pugixml copies the UTF-8 bytes, so the temporary array may go away after the call.
    ANode.text().set(AText.toUtf8().constData());
}

// A picture name from an archive may only name a file right in the folder it
// is written to.
bool IsPlainFileName(const QString &AName)
{
    // The two dot names hold no separator, so the character test below would let them through.
    if (AName.isEmpty() || AName == QLatin1String(".") || AName == QLatin1String(".."))
        return false;
    // "a.png" passes, while "../a.png", "sub\a.png" and "C:a.png" fail, as does a name with a
    // control character.
    for (const QChar ch : AName)
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.unicode() < 0x20)
            return false;
    return true;
}

void WriteFileWhole(const QString &AFileName, const QByteArray &ABytes)
{
    // A write that takes fewer bytes than given counts as a failure, just like a failed open or
    // commit, and raises with the file's own error text.
    TAtomicSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ABytes) != ABytes.size() || !file.commit())
        throw EInOutError(QStringLiteral("Cannot write ") + AFileName + QStringLiteral(": ") + file.errorString());
}

void ReportFailure(const QString &AMethod, const std::exception &AError, TBrimMessageID AMessage,
                   const char *AEnglish)
{
    // An ETalvikError is shown with its own text. Other exceptions go to the log with the method
    // name, and the user sees only the general message.
    if (dynamic_cast<const ETalvikError *>(&AError)) {
        EditorAlert(ErrorText(AError));
        return;
    }
    TLogger::GetInstance()->Error(QStringLiteral("Error report ") + AMethod + QStringLiteral(": ")
                                  + ErrorText(AError));
    EditorAlert(ProjectMsg(AMessage, AEnglish));
}

void CheckWorker(TBrimPageWorker *AWorker)
{
    if (!AWorker)
        throw EAssertionFailed(QStringLiteral("The fragment has no page worker."));
}

bool MayEditShownPage(TBrimPageWorker *AWorker)
{
    // Outside team projects the page is not looked at. In a team project there must be a current
    // page and it must be locked for editing.
    if (CurrentProjectType != ptTeamProject)
        return true;
    TBrimPage *page = AWorker->CurrentPage();
    return page && page->IsLockedEditor();
}

} // namespace

// ---------------------------------------------------------------- the archive

QByteArray TComFragment::BuildArchive(const QString &ASheet, const QImage &AThumb)
{
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocument(doc, ASheet.toUtf8(), &error))
        throw ETalvikError(error.isEmpty() ? QStringLiteral("Invalid component data.") : error);
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    // Paths that are empty, on the web or not allowed stay in the sheet as they are; the others
    // are replaced by the name of their archive entry.
    for (pugi::xml_node url : UrlElements(doc.document_element())) {
        const QString path = XmlNodeText(url);
        // Only files a page may read travel with the fragment.
        if (path.isEmpty() || IsHttpURL(path) || !IsPictureSourceAllowed(path))
            continue;
        QFile file(path);
        // One unreadable picture ends the whole export, and since the archive is built in memory,
        // no fragment file has been touched by then.
        if (!file.open(QIODevice::ReadOnly))
            throw EFileNotFoundError(QStringLiteral("Cannot read ") + path);
        const QString suffix = QFileInfo(path).suffix();
        // A path such as "C:/pics/a.png" becomes a new GUID plus ".png", so equal file names from
        // different folders cannot clash. A picture used by two elements is stored twice, once
        // under each name.
        const QString name = NewGUIDString() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        zip.Write(ImageFolder + QLatin1Char('/') + name, file.readAll());
        SetElementText(url, name);
    }
    // The index has to be written after the loop, because only then do the URL elements hold the
    // entry names.
    zip.Write(IndexEntry, XmlDocumentText(doc).toUtf8());
    if (!AThumb.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        AThumb.save(&buffer, "PNG");
        zip.Write(ThumbFolder + QLatin1Char('/') + NewGUIDString() + QStringLiteral(".png"), png);
    }
    return zip.Close();
}

QString TComFragment::ExtractArchive(const QByteArray &ABytes)
{
    // A damaged file is reported as such, not by the reader's own words.
    TBrimZipFile zip;
    try {
        zip.Open(ABytes, false);
    } catch (const ETalvikError &e) {
        throw EConvertError(e.Message());
    }
    if (!zip.IsExist(IndexEntry))
        throw EConvertError(QStringLiteral("The fragment file has no component data."));
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocument(doc, zip.Read(IndexEntry), &error))
        throw EConvertError(error.isEmpty() ? QStringLiteral("Invalid component data.") : error);
    const pugi::xml_node root = doc.document_element();
    if (ReadAttrStr(root, QStringLiteral("version")).compare(FragmentVersion) > 0)
        throw ETalvikError(ProjectMsg(msgProjectOpenErrorByHighVersion,
                                      "This file is made by a higher version of Brimlake. Please upgrade your "
                                      "copy of Brimlake and re-open it."));

    // Everything is read and checked before anything is written.
    struct TPicture
    {
        pugi::xml_node Element;
        QString Name;
        QByteArray Bytes;
    };
    // Each record keeps the element with its bytes, so that the second loop can put the final path
    // into the same document that is returned as text.
    std::vector<TPicture> pictures;
    for (pugi::xml_node url : UrlElements(root)) {
        const QString name = XmlNodeText(url);
        if (name.isEmpty() || IsHttpURL(name))
            continue;
        if (!IsPlainFileName(name))
            throw ETalvikError(QStringLiteral("The fragment names a picture outside its folder: ") + name);
        // The entry is looked up with a slash first and then with a backslash, since the separator
        // is part of the entry's name. Only when neither exists is the picture reported as
        // missing.
        QString entry = ImageFolder + QLatin1Char('/') + name;
        if (!zip.IsExist(entry))
            entry = ImageFolder + QLatin1Char('\\') + name;
        if (!zip.IsExist(entry))
            throw ETalvikError(QStringLiteral("The fragment file misses the picture ") + name);
        pictures.push_back({url, name, zip.Read(entry)});
    }

    const QString folder = GetTempDir();
    // A fragment without pictures needs no folder, so none is made for it.
    if (!pictures.empty() && !QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create ") + folder);
    QStringList written;
    // The pictures are written all or none: when one fails, those already written are removed and
    // the exception goes on to the caller.
    try {
        for (TPicture &p : pictures) {
            QString target = folder + QLatin1Char('/') + p.Name;
            // Never replace a file that is there already.
            if (QFileInfo::exists(target)) {
                // This also happens when two URL elements name the same picture: the first writes
                // "a.png", the second finds it there and gets a new GUID name with the suffix
                // ".png".
                const QString suffix = QFileInfo(p.Name).suffix();
                target = folder + QLatin1Char('/') + NewGUIDString()
                         + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            }
            WriteFileWhole(target, p.Bytes);
            // Noted only after the write has succeeded, so the cleanup removes just the files made
            // here and not one that was there before.
            written << target;
            SetElementText(p.Element, target);
        }
    } catch (...) {
        for (const QString &f : written)
            QFile::remove(f);
        throw;
    }
    return XmlDocumentText(doc);
}

// ---------------------------------------------------------------- export

QString TComFragment::ProposedFileName() const
{
    TBrimGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    // With no worker, no active group, or a selection of none or several, the proposal is empty
    // and the dialog opens without a name.
    if (!group || group->SelItems().size() != 1)
        return QString();
    return group->SelItems().first()->DisplayName();
}

// With nothing selected this returns without writing and without raising, so a caller cannot take
// a normal return as proof that the file exists.
void TComFragment::ExportFragmentToFile(const QString &AFileName)
{
    CheckWorker(FPageWorker);
    TBrimGroup *group = FPageWorker->ActiveGroup();
    if (!group || group->SelItems().isEmpty())
        return;
    FPageWorker->SavePageComsData(false);
    const QString sheet = TComSheetPacker::PackCopyData(FPageWorker, group->SelItems());
    if (sheet.isEmpty())
        return;
    QList<QGraphicsItem *> items;
    for (TBrimComponent *c : group->SelItems())
        items.append(c);
    const QImage thumb = SnapControls(items);
    // The archive is complete in memory before the folder is made or the target file opened, so a
    // failure in building it leaves an existing file as it was.
    const QByteArray bytes = BuildArchive(sheet, thumb);
    QString fileName = AFileName;
    // "login" becomes "login.cx", while a name that already has a suffix is kept.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += ComFragmentExtension;
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create ") + folder);
    WriteFileWhole(fileName, bytes);
}

void TComFragment::ExportFragment()
{
    CheckWorker(FPageWorker);
    const QString proposed = ProposedFileName();
    QString fileName;
    if (OnAskSaveFileName)
        fileName = OnAskSaveFileName(proposed);
    else
        fileName = QFileDialog::getSaveFileName(nullptr, QString(), proposed,
                                                QStringLiteral("%1 (*.cx)").arg(ProjectMsg(msgFragmentExportControl, "Component fragment")));
    if (fileName.isEmpty())
        return;
    try {
        ExportFragmentToFile(fileName);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("TComFragment.ExportFragment"), e, msgFragmentExportFailure, "Export error.");
    }
}

// ---------------------------------------------------------------- import

QList<TBrimComponent *> TComFragment::ImportFragmentFromFile(const QString &AFileName, const QPointF &APos)
{
    // A missing worker raises, but a missing active group or a page that may not be edited gives
    // an empty list before the file is even opened.
    CheckWorker(FPageWorker);
    QList<TBrimComponent *> list;
    TBrimGroup *group = FPageWorker->ActiveGroup();
    if (!group || !MayEditShownPage(FPageWorker))
        return list;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileNotFoundError(QStringLiteral("Cannot read ") + AFileName);
    // From here on the picture files lie in the temp folder and the sheet holds their full paths,
    // which the later steps carry along.
    const QString sheet = ExtractArchive(file.readAll());
    QString upgraded;
    TComDataUpdateManager::UpgradeXMLString(sheet, 3, upgraded);
    // The adjusting step takes whole coordinates, so the point is rounded to the nearest: 10.6
    // becomes 11 and -0.6 becomes -1, where a plain cast would give 10 and 0. ImportCom below
    // still gets the unrounded point.
    const QPoint at(static_cast<int>(std::nearbyint(APos.x())), static_cast<int>(std::nearbyint(APos.y())));
    const QString placed = TCopyHelper::DoAdjustComsXMLDataToWorkSpace(upgraded, FPageWorker, true, at, true);
    if (placed.isEmpty())
        return list;
    group->ImportCom(placed, &list, APos);
    return list;
}

QPointF TComFragment::ScreenToContent(const QPointF &APos) const
{
    QGraphicsScene *scene = FPageWorker->Scene();
    // Without a view there is nothing to map screen pixels through, so the point is taken as a
    // scene position.
    if (!scene || scene->views().isEmpty())
        return FPageWorker->Content()->AbsoluteToLocal(APos);
    QGraphicsView *view = scene->views().first();
    // mapToScene expects viewport coordinates, hence the mapping through the viewport and not the
    // view, whose frame would shift the point. Scroll position and zoom of the first view are
    // accounted for here.
    const QPointF scenePos = view->mapToScene(view->viewport()->mapFromGlobal(APos.toPoint()));
    return FPageWorker->Content()->AbsoluteToLocal(scenePos);
}

void TComFragment::ImportFragment(const QPointF &APos)
{
    CheckWorker(FPageWorker);
    // Checked before the dialog so that the user is not asked for a file in vain.
    // ImportFragmentFromFile checks again because it can be called directly.
    if (!MayEditShownPage(FPageWorker))
        return;
    QString fileName;
    if (OnAskOpenFileName)
        fileName = OnAskOpenFileName();
    else
        fileName = QFileDialog::getOpenFileName(nullptr, QString(), QString(),
                                                QStringLiteral("%1 (*.cx)").arg(ProjectMsg(msgFragmentImportControl, "Component fragment")));
    if (fileName.isEmpty())
        return;
    try {
        ImportFragmentFromFile(fileName, ScreenToContent(APos));
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("TComFragment.ImportFragment"), e, msgFragmentImportFailure, "Import error.");
    }
}
