#pragma once
// What the page editor puts into user libraries: the selected components, or
// a picture wrapped in an image component.
#include <QString>

class TBrimPageWorker;
class TBrimUserLibAsset;
class TBrimUserLibComAsset;

// Saves the page, packs the active group's selection with a 100 x 100
// thumbnail and adds it to the library; failures are shown as alerts.
TBrimUserLibComAsset *AddComToUserLib(TBrimPageWorker *AWorker, TBrimUserLibAsset *ALib, const QString &AName);
// An image component showing the file, added to the library.
TBrimUserLibComAsset *AddImageToUserLib(TBrimPageWorker *AWorker, TBrimUserLibAsset *ALib, const QString &AFileName);
