#pragma once
// Component fragments (".cx"): the selected components of a page with the
// picture files they use and a thumbnail, in a ZIP archive, so that they can
// be inserted into a page of another project.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

class TBrimComponent;
class TBrimPageWorker;

inline const QString ComFragmentExtension = QStringLiteral(".cx");

class TComFragment
{
public:
    // Folder parts of the archive's picture and thumbnail entries.
    static const QString ImageFolder;
    static const QString ThumbFolder;

    void SetPageWorker(TBrimPageWorker *AWorker) { FPageWorker = AWorker; }
    TBrimPageWorker *PageWorker() const { return FPageWorker; }

    // Asks for a file name and writes the active group's selection to it.
    void ExportFragment();
    // Asks for a fragment file and inserts its components into the active
    // group at a screen point.
    void ImportFragment(const QPointF &APos);

    // The steps without the dialogs; both raise on failure.
    void ExportFragmentToFile(const QString &AFileName);
    // APos in content coordinates; answers the inserted components.
    QList<TBrimComponent *> ImportFragmentFromFile(const QString &AFileName, const QPointF &APos);

    // The archive of a copy sheet: pictures named by new GUIDs, "index.xml",
    // then the thumbnail (when not null). Picture files outside the folders a
    // page may read from are left out and keep their path.
    static QByteArray BuildArchive(const QString &ASheet, const QImage &AThumb);
    // The sheet of an archive with its pictures written into the temp folder
    // (paths in the "URL" elements). Raises on a damaged archive, a newer
    // version or a picture name that is not a plain file name; nothing is
    // written then.
    static QString ExtractArchive(const QByteArray &ABytes);

    // The proposed file name: the display name of the single selected component.
    QString ProposedFileName() const;

    // The file dialogs; an empty answer cancels. Tests replace them.
    std::function<QString(const QString &AProposedName)> OnAskSaveFileName;
    std::function<QString()> OnAskOpenFileName;

private:
    QPointF ScreenToContent(const QPointF &APos) const;
    TBrimPageWorker *FPageWorker = nullptr;
};
