#pragma once
// Template kinds, categories and the outcome of a template service request.
// The kinds themselves (TBrimTemplateType) and the upload options belong to
// the project user interface, which asks for them.
#include "pcommon/pages/UProjectUserInterface.h"

#include "resources/UBrimTypes.h"

#include <QString>

enum TTemplateCategory { tcTemplate, tcSample, tcPage, tcLayout };

struct TTemplateTypeIDItem
{
    TTemplateCategory ItemType = tcTemplate;
    int ID = 0;
    QString TypeTitle;
    bool operator==(const TTemplateTypeIDItem &AOther) const = default;
};

struct TCallbackInfo
{
    int Code = 0; // 0 is success
    QString ServerInfo;
};

// Value names as stored in the index ("ttSampleTemplate"); an unknown name gives the first kind.
QString TemplateTypeName(TBrimTemplateType AType);
TBrimTemplateType TemplateTypeOfName(const QString &AName);
// Platform value names ("MtMobile"); an unknown name gives MtMobile.
QString TemplatePlatformName(TBrimPlatform APlatform);
TBrimPlatform TemplatePlatformOfName(const QString &AName);
