#pragma once
// One auto-fill request: what kind of sample content to put into the
// selected components.
#include "resources/UBrimTypes.h"

#include <QString>
#include <QVariant>

#include <functional>

struct TAutoFitTextLength
{
    int MinLength = 10;
    int MaxLength = 30;
};

struct TAutoFitParams
{
    TAutoFitType FitType = ftText;
    TAutoFitTextDataType StringDataType = dtPeopleName;
    QString ImageCategory;   // picture folder name (picture requests)
    QVariant AdditionalInfo; // people: the gender ordinal; dates: the format
    bool NeedMultiText = false;
    TAutoFitTextLength TextLength;
};

using TAutoFitSelComsEvent = std::function<void(const TAutoFitParams &AParams)>;
