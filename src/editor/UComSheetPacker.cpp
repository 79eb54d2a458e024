/*
 * Wraps the XML of components in a root element that carries the version, platform and, for the
 * list forms, the page and project they come from. Copy sheets and library sheets share Pack and
 * differ only in the root name; a single image gets a shorter root of its own. An empty result
 * means there was nothing to pack. The worker may be null, as it only supplies the attributes.
 */
#include "editor/UComSheetPacker.h"

#include "components/core/UBrimComBase.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimDocumentParams.h"

const QString TComSheetPacker::CopySheetRoot = QStringLiteral("brimuplake_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801");

namespace {

QString PlatformName(TBrimPlatform APlatform)
{
    switch (APlatform) {
    case MtMobile: return QStringLiteral("MtMobile");
    case MtPad: return QStringLiteral("MtPad");
    case MtWeb: return QStringLiteral("MtWeb");
    case MtDesktop: return QStringLiteral("MtDesktop");
    case MtBlank: return QStringLiteral("MtBlank");
    case MtCustom: return QStringLiteral("MtCustom");
    }
    // Reached only by a value outside the cases above, which is then written as mobile.
    return QStringLiteral("MtMobile");
}

// IDs go into attributes: a quote in one must not end the attribute.
QString Escaped(const QString &AText)
{
    return AText.toHtmlEscaped();
}

} // namespace

QString TComSheetPacker::PackCopyData(TBrimPageWorker *AWorker, const QList<TBrimComponent *> &AComs)
{
    return Pack(CopySheetRoot, AWorker, AComs);
}

QString TComSheetPacker::PackLibraryData(TBrimPageWorker *AWorker, const QList<TBrimComponent *> &AComs)
{
    return Pack(QStringLiteral("ComponentLib"), AWorker, AComs);
}

QString TComSheetPacker::PackImageLibraryData(TBrimPageWorker *AWorker, TBrimComponent *AImage)
{
    // Unlike Pack, this root has no page or project ID and no line break after it.
    if (!AImage)
        return QString();
    const TBrimPlatform platform = AWorker ? AWorker->ProjectParams().BrimPlatform : MtMobile;
    const QString root = QStringLiteral("ComponentLib");
    return QStringLiteral("<%1 version=\"%2\" minAllowVersion=\"%3\" platform=\"%4\">")
               .arg(root, QStringLiteral("5.3"), QStringLiteral("5.3"), PlatformName(platform))
           + GetComXmlText(AImage) + QStringLiteral("</") + root + QLatin1Char('>');
}

QString TComSheetPacker::Pack(const QString &ARoot, TBrimPageWorker *AWorker, const QList<TBrimComponent *> &AComs)
{
    // ExportFragmentToFile relies on this empty text to stop before it builds an archive.
    if (AComs.isEmpty())
        return QString();
    // Both IDs stay empty when a link from worker to page, document or project parameters is
    // missing; the attributes are still written.
    QString pageID, projectID;
    if (AWorker) {
        if (TBrimPage *page = AWorker->CurrentPage()) {
            pageID = page->ID();
            if (TBrimAbstractDocument *doc = page->Document())
                if (doc->ProjectParam())
                    projectID = doc->ProjectParam()->ID;
        }
    }
    const TBrimPlatform platform = AWorker ? AWorker->ProjectParams().BrimPlatform : MtMobile;
    // All values go into one arg call, which fills the places in a single pass, so an ID that
    // itself contains "%1" is left as it is. Chained calls would replace it.
    QString text = QStringLiteral("<%1 version=\"%2\" minAllowVersion=\"%3\" platform=\"%4\" pageID=\"%5\" projectID=\"%6\">")
                       .arg(ARoot, QStringLiteral("5.3"), QStringLiteral("5.3"), PlatformName(platform),
                            Escaped(pageID), Escaped(projectID));
    text += QStringLiteral("\r\n");
    // The components keep the order of the list, and GetComXmlText supplies the whole element of
    // each.
    for (TBrimComponent *c : AComs)
        text += GetComXmlText(c);
    text += QStringLiteral("</") + ARoot + QLatin1Char('>');
    return text;
}
