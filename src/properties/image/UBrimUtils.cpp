/*
 * Runs the modal picture import and hands the result over as a file in the temp folder, beside
 * small helpers for file copies and shortcut hints. ImportImage takes picture, address and size
 * choice from the accepted dialog, then branches on the address: a web picture is encoded anew
 * from the decoded image, a local one goes through CopyFileToTemp. A file-wide flag marks the
 * dialog as open and blocks a nested import.
 */
#include "properties/image/UBrimUtils.h"

#include "dialogs/UAlert.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "properties/image/FormImportImage.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>

namespace {

bool GImportShowing = false;

// The extension as written: from the last dot after the last separator.
QString FileExt(const QString &fileName)
{
    // A dot inside a folder name does not count: "a.b/c" has its slash at 3 and its dot at 1, so
    // the result is empty.
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? fileName.mid(dot) : QString();
}

bool IsWebAddress(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// ".png" when the address's extension begins with ".png"; an address that
// is no valid file path (a query part, wildcards) counts as ".jpg".
QString WebPictureExt(const QString &url)
{
    static const QString invalid = QStringLiteral("?*\"<>|");
    for (QChar c : invalid)
        if (url.contains(c))
            return QStringLiteral(".jpg");
    // Matching only the beginning accepts trailing text: "x.png!small" gives ".png", while "x.gif"
    // gives ".jpg".
    return FileExt(url).toLower().startsWith(QLatin1String(".png")) ? QStringLiteral(".png") : QStringLiteral(".jpg");
}

QByteArray EncodeBitmap(const QImage &bitmap, const QString &ext)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // A null picture or a failed save gives an empty array, which ImportImage treats as failure.
    if (bitmap.isNull() || !bitmap.save(&buf, ext == QLatin1String(".png") ? "PNG" : "JPG"))
        return QByteArray();
    return bytes;
}

// Clears the flag on every way out of ImportImage, including the early return on cancel.
struct TShowingGuard
{
    TShowingGuard() { GImportShowing = true; }
    ~TShowingGuard() { GImportShowing = false; }
};

} // namespace

QString CopyFileToTemp(const QString &fileName)
{
    try {
        // Equal contents with the same extension share one name, so repeated imports do not pile
        // up copies.
        const QString target = GetTempDir() + QLatin1Char('/') + FileMD5(fileName) + FileExt(fileName);
        DeleteFile(target, false);
        CopyFile(fileName, target);
        return target;
    } catch (const EInOutError &e) {
        TAlert::Ok(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return QString();
}

QString GetShortCutHint(const TAcrossAction *action)
{
    if (!action)
        return QString();
    const QString text = action->ShortCutText();
    return text.isEmpty() ? QString() : QStringLiteral(" (") + text + QLatin1Char(')');
}

bool IsImportImageShowing()
{
    return GImportShowing;
}

void ImportImage(bool IsMoilbeProject, QImage &ABitmap, QString &AFileName, bool &AIsOriginSize, bool IsCompress,
                 QSizeF CompressSize)
{
    // Cleared before the nested-call check, so a refused or cancelled call returns nothing old;
    // AIsOriginSize then keeps the caller's value.
    ABitmap = QImage();
    AFileName.clear();
    if (GImportShowing)
        return;
    const TShowingGuard guard;
    TFrm_ImportImage dlg(GetMainForm());
    dlg.SetIsCompress(IsCompress);
    dlg.CompressSize = CompressSize;
    dlg.SetIsMoilbeProject(IsMoilbeProject);
    if (dlg.exec() != mrOk)
        return;
    QImage bitmap = dlg.GetImageBitmap();
    const QString url = dlg.GetImageURL();
    AIsOriginSize = dlg.GetIsOriginSize();
    if (TAppOption *o = GetAppOption())
        o->Worker.IsImportImageComIsOriginSize = AIsOriginSize;
    QString fileName;
    if (!url.isEmpty()) {
        if (IsWebAddress(url)) {
            const QString ext = WebPictureExt(url);
            const QString target = GetTempDir() + QLatin1Char('/') + RandomString(10) + ext;
            const QByteArray bytes = EncodeBitmap(bitmap, ext);
            try {
                ForceDirectories(GetTempDir());
            } catch (...) {
            }
            if (!bytes.isEmpty() && WriteFileAtomic(target, bytes)) {
                fileName = target;
            } else {
                // Without its file the picture is dropped too, so the caller sees one consistent
                // failure.
                bitmap = QImage();
            }
        } else if (QFileInfo::exists(url)) {
            // The copy is the chosen file itself, also when the dialog shrank
            // the picture it returns.
            fileName = CopyFileToTemp(url);
            if (fileName.isEmpty())
                bitmap = QImage();
        }
    }
    // An address that is neither web nor an existing file still passes the picture on, with an
    // empty name.
    ABitmap = bitmap;
    AFileName = fileName;
}
