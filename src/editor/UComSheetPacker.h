#pragma once
// Writes copy sheets: the XML text that carries components between pages,
// projects and running instances (the clipboard, copies by drag).
#include <QList>
#include <QString>

class TBrimComponent;
class TBrimPageWorker;

class TComSheetPacker
{
public:
    // The root element of a clipboard sheet; a text is a copy sheet when it
    // contains this name.
    static const QString CopySheetRoot;

    // The sheet of the components, in list order; empty for an empty list.
    static QString PackCopyData(TBrimPageWorker *AWorker, const QList<TBrimComponent *> &AComs);
    // The same for a user library item (root "ComponentLib").
    static QString PackLibraryData(TBrimPageWorker *AWorker, const QList<TBrimComponent *> &AComs);
    // A library item of one image component: no page or project ID.
    static QString PackImageLibraryData(TBrimPageWorker *AWorker, TBrimComponent *AImage);

private:
    static QString Pack(const QString &ARoot, TBrimPageWorker *AWorker, const QList<TBrimComponent *> &AComs);
};
