#pragma once
// An option file whose content is encrypted (see TalvikEncryptUtils.h). A
// file that cannot be decrypted (wrong key, damage) is set aside, never
// overwritten, and the defaults are used.
#include "talvik/TalvikOptionBase.h"

class TSecurityOptionBase : public TAppOptionBase
{
public:
    void Open() override;
    bool Save() override;

    // Hexadecimal ciphertext of a text (for a secret inside the data); empty
    // when anything fails.
    static QString EncryptText(const QString &text);
    // The plain text; empty when anything fails.
    static QString DecryptText(const QString &hex);
};
