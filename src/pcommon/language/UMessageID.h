#pragma once
// The identifiers of every user-visible text and the global text array of
// the current language. The enumeration itself is generated from
// MessageIDs.txt at build time.
#include "UMessageIDList.h"

#include <QString>
#include <array>

using TBrimMessageStrs = std::array<QString, BrimMessageIDCount>;

// Texts of the current language, indexed by TBrimMessageID. Empty until the
// language manager has loaded a language; replaced as a whole on every load.
extern TBrimMessageStrs MessageStrs;

// "msgOK" for msgOK.
QString BrimMessageIDName(TBrimMessageID id);
// The identifier of a name such as "msgOK"; false when there is none.
bool BrimMessageIDFromName(const QString &name, TBrimMessageID &id);
