/*
 * Maps each message ID of the enum to a fixed English text through one switch, with no stored
 * state.
 */
#include "UKitTexts.h"

QString KitStr(TKitTextID id)
{
    switch (id) {
    case TKitTextID::msgOK: return QStringLiteral("OK");
    case TKitTextID::msgCancel: return QStringLiteral("Cancel");
    case TKitTextID::msgYes: return QStringLiteral("Yes");
    case TKitTextID::msgNo: return QStringLiteral("No");
    case TKitTextID::msgPrompt: return QStringLiteral("Prompt");
    case TKitTextID::msgConfirm: return QStringLiteral("Confirm");
    case TKitTextID::msgDontPromptAgain: return QStringLiteral("Don't prompt me about this again");
    case TKitTextID::msgText: return QStringLiteral("Text");
    case TKitTextID::msgPleaseInput: return QStringLiteral("Please input");
    }
    // Only a value from outside the enum's names gets here; its text is empty.
    return {};
}
