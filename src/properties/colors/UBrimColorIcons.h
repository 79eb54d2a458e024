#pragma once
// The small pictures of the colour popup, read once from the program's
// resources and shared by every colour box. A picture that cannot be read
// stays empty.
#include <QImage>

struct TColorBoxIcons
{
    QImage Copy, Angle, AdvColor, NullColor, Picker, Plus, Up, Down;
};

const TColorBoxIcons &ColorBoxIcons();
