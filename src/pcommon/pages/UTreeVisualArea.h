#pragma once
// Where a row of a page tree lies against the tree's visible part: the
// project tree answers it, the editor's link target arrows bend by it.
enum TItemInVisualAreaMode { amContain, amUpOver, amDownOver };
