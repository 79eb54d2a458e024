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
// The classified models in catalogue order.
QList<TComLibraryEntry> ComLibraryEntries();
// The catalogue's search entries (not owned by the caller).
ISearchDataAdapterPtr ComSearchAdapter();
// Display names and search entries again, after a language change.
void RefreshComModelTexts();
