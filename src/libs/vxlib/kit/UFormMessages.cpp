/*
 * Gives every caller the same hub, built on first call.
 */
#include "UFormMessages.h"

TFormMessageHub *FormMessages()
{
    static TFormMessageHub hub;
    return &hub;
}
