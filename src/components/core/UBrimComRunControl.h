#pragma once
// The running interactions as a page change in the preview meets them: the
// page is left only once all of them have been ended. The interaction
// runtime registers itself here; the page editor sits below it.
#include <functional>

struct TInteractionRunControl
{
    std::function<bool()> IsRunning;
    // Ends every running interaction; AThen runs once they have all ended.
    std::function<void(std::function<void()> AThen)> TerminateAllThen;
};
void RegisterInteractionRunControl(TInteractionRunControl AControl);
const TInteractionRunControl &InteractionRunControl();
