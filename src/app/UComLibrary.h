#pragma once
// The component catalogue as the main window's library lists see it.
#include "libs/vxlib/UBrimInterface.h"

#include <QImage>
#include <QList>
#include <QString>

struct TComLibraryEntry
{
    QString TypeID;
    QString Name;
    QImage Thumb;
    int Classify = 0;
};

// Loads the catalogue for the options' skin; false when it cannot be read.
bool LoadComModels();
// The drawer picture of a component type, ASize pixels square at the screen's
// density; a type without one gets the generic picture (and a log line).
QImage ComLibraryThumb(const QString &ATypeID, const QImage &AModelThumb, int ASize = 48);
// The classified models in catalogue order.
QList<TComLibraryEntry> ComLibraryEntries();
// The catalogue's search entries (not owned by the caller).
ISearchDataAdapterPtr ComSearchAdapter();
// Display names and search entries again, after a language change.
void RefreshComModelTexts();
