#pragma once
// The few interface texts the control kit shows itself, by message ID.
#include <QString>

enum class TKitTextID { msgOK, msgCancel, msgYes, msgNo, msgPrompt, msgConfirm, msgDontPromptAgain, msgText, msgPleaseInput };

QString KitStr(TKitTextID id);
