/*
 * Hands out one message hub, built on the first call.
 */
#include "editor/UBrimWorkerMessages.h"

TPageWorkerMessageHub *PageWorkerMessages()
{
    static TPageWorkerMessageHub hub;
    return &hub;
}
