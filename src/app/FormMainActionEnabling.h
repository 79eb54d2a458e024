#pragma once
// What decides which of the main window's actions are enabled and shown: a
// snapshot of the editor's state and the rules over it. The rules are a pure
// function of the snapshot, so they run on every idle update cheaply and can
// be checked without a window.
#include "resources/UBrimTypes.h"

#include <QList>

class TBrimPageWorker;
class TProjectManager;

struct TActionEnableState
{
    bool Open = false;      // a page worker exists
    bool Manager = false;   // a project manager exists
    bool Items = false;     // the active group has components
    bool Team = false;      // the open project is a team project
    bool Preview = false;
    bool Locked = false;    // the current page may not be edited
    bool PopupOpen = false; // the colour picker popup is open
    bool AppMode = false;   // stand-alone preview of an appended project
    bool ChineseUI = false;
    bool HasPropContainer = false;
    bool CanUndo = false;
    bool CanRedo = false;
    bool CanSave = false;
    bool DocOpen = false;
    bool HasSyncID = false;
    bool TeamSyncRunning = false;
    bool AutoFitHasResource = false;
    TBrimPlatform Platform = MtMobile;
    int SelCount = 0;
    int ActiveGroupCount = 0;
    // The one selected component (SelCount == 1).
    bool SingleIsInvisual = false;
    bool SingleIsTable = false;
    bool SingleIsImage = false;
    bool SingleHasBitmap = false;
    bool SingleIsCoverFlow = false;
    bool SingleImageFit = false;
    bool SingleImageFitApplies = false;
    bool SingleIsMaster = false;
    bool SingleCanTrans = false;
    bool SingleInRepeater = false;
    bool SingleParentRefusesImage = false;
    int SingleZOrder = 0;
    bool AllCanBeRepeater = false;
    // The personal cloud sync manager (none in this version): whether it
    // exists, its project state (0 in sync, 1 changed) and whether it runs.
    bool HasCloudManager = false;
    int CloudProjectState = -1;
    bool CloudSyncRunning = false;
};

enum class TActionProp { Enabled, Visible };

struct TActionRule
{
    const char *Target; // an action or a menu entry of the window
    TActionProp Prop;
    bool Value;
};

// The rules in the order they apply; an entry a rule leaves out keeps its
// last value.
QList<TActionRule> EvaluateActionRules(const TActionEnableState &S);

// What the toolbar's sync badge shows for the personal cloud manager's
// project state.
TSyncState SyncButtonStateFor(int ACloudProjectState);

// The snapshot for a worker and project manager (either may be missing).
TActionEnableState CollectActionEnableState(TBrimPageWorker *AWorker, TProjectManager *AManager, bool APageLocked,
                                            bool AHasPropContainer);
