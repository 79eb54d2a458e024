#pragma once
// What the window system does with windows that are partly transparent.

namespace brim::platform {

// True when translucent window areas are blended with what lies below: an X
// display with a compositing manager, and every other window system. An X
// display without one paints those areas black.
bool WindowSystemComposites();

} // namespace brim::platform
