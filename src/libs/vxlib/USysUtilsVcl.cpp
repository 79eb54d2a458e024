/*
 * Reads and writes the clipboard through Qt and turns a missing clipboard, missing data or an
 * exception into an empty result or false, so callers need no error handling of their own. The two
 * text functions first check that the application object is a QGuiApplication, because the
 * clipboard belongs to it.
 */
#include "libs/vxlib/USysUtilsVcl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

QStringList GetClipboardFiles()
{
    QStringList files;
    try {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
        if (!data || !data->hasUrls())
            return files;
        // Only local files count; paths are kept whole (no length cut, which
        // would hand back a different, wrong path).
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    } catch (...) {
        // Drops a partly built list, so that a failure gives no files rather than some.
        files.clear();
    }
    return files;
}

QString GetClipboardText()
{
    try {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return QString();
        const QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text() : QString();
    } catch (...) {
        return QString();
    }
}

bool SetClipboardText(const QString &AText)
{
    try {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->clear();
        clipboard->setText(AText);
        // Means only that no call threw; the text is not read back.
        return true;
    } catch (...) {
        return false;
    }
}
