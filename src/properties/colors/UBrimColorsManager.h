#pragma once
// The colour history every colour box of the application shares: recent
// colours, the user's global favourites and which optional popup sections are
// expanded, kept in "GlobalColors.xml" in the config folder. It also knows
// which colour box has its popup open.
#include "libs/vxlib/USysUtils.h"
#include "resources/UGlobalTypes.h"

#include <QList>
#include <QPointer>
#include <QString>

class TVxComboColorBox;

// Optional sections of the colour popup, in declaration order.
enum TVxColorBoxExpandMode : int { emAdvance, emFavorite, emGlobalFavorite };
using TVxColorBoxExpandModes = TEnumSet<TVxColorBoxExpandMode>;

// A list of colour values that owns its entries (removing one frees it).
using TColorValueList = QList<TColorValue *>;

class TBrimColorsManager
{
public:
    TBrimColorsManager();
    ~TBrimColorsManager();

    // Reads "GlobalColors.xml" into the shared lists. A missing file changes
    // nothing; a damaged one empties the lists and is moved aside so that the
    // next Save cannot replace it with the empty lists.
    void Load();
    // Writes the shared lists; failures are swallowed (the old file stays).
    void Save();
    // Closes an open colour popup with its close event.
    void Close();

    // Where the history lives; "GlobalColors.xml" in the config folder.
    static QString FileName();

    TVxComboColorBox *CurrentColorBox() const { return FCurrentColorBox; }
    void SetCurrentColorBox(TVxComboColorBox *box);
    bool IsPopup() const { return FCurrentColorBox != nullptr; }

private:
    TVxComboColorBox *FCurrentColorBox = nullptr;
    // A damaged file that could not be moved aside is never overwritten.
    bool FKeepFile = false;
};

// The single manager, created on first call; FreeColorsManager drops it (and
// the shared lists with it).
TBrimColorsManager *ColorsManager();
// The manager when it exists, without creating it.
TBrimColorsManager *ExistingColorsManager();
void FreeColorsManager();

// The shared lists; they exist while the manager does.
extern TColorValueList *GlobalRecentColors;
extern TColorValueList *GlobalFavoriteColors;
extern TVxColorBoxExpandModes GlobalExpandModes;

// The history's XML text of the shared lists (what Save writes).
QByteArray ColorsHistoryXml();
// Replaces the shared lists by those of the XML text; false (lists emptied)
// when it cannot be read.
bool ParseColorsHistoryXml(const QByteArray &data);
