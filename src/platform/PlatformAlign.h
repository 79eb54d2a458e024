#pragma once
// Where a control sits in its parent: one list for the canvas controls and
// the control kit, so that code using both sees a single type.
enum class TAlignLayout {
    None, Top, Left, Right, Bottom, MostTop, MostBottom, MostLeft, MostRight, Client, Contents,
    Center, VertCenter, HorzCenter, Horizontal, Vertical, Scale, Fit, FitLeft, FitRight
};
