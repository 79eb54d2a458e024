#include "UComLibrary.h"

#include "components/core/UBrimComModels.h"
#include "options/UBrimLakeOptions.h"

bool LoadComModels()
{
    ComModelManager().Init(GetAppOption()->ComponentSkinType);
    return ComModelManager().Load();
}

QList<TComLibraryEntry> ComLibraryEntries()
{
    QList<TComLibraryEntry> entries;
    for (TBrimComModel *model : ComModelManager().Models()) {
        const std::optional<TBrimComsClassify> c = model->ComClassify();
        if (c)
            entries.append({model->TypeID(), model->GetDisplayName(), model->ThumbBmp(), int(*c)});
    }
    return entries;
}

ISearchDataAdapterPtr ComSearchAdapter()
{
    return ISearchDataAdapterPtr(&ComModelManager(), [](ISearchDataAdapter *) {});
}

void RefreshComModelTexts()
{
    ComModelManager().ResetComModelDispalyName();
    ComModelManager().LoadQuickSearchEntry();
}
