#pragma once
// Lends the kit's busy indicator and toasts to the service calls of the
// foundation, which cannot reach the kit themselves. Start-up calls it once.
void RegisterRequestIndicator();
