#include "properties/colors/UBrimColorIcons.h"

#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"

static void InitColorImages()
{
    BRIM_INIT_RESOURCE(BrimColorImages);
}

const TColorBoxIcons &ColorBoxIcons()
{
    static const TColorBoxIcons icons = [] {
        InitColorImages();
        TColorBoxIcons i;
        TryLoadBitmapFromRes(&i.Copy, QStringLiteral("color_box_copy"));
        TryLoadBitmapFromRes(&i.Angle, QStringLiteral("color_box_angle"));
        TryLoadBitmapFromRes(&i.AdvColor, QStringLiteral("color_box_advColor"));
        TryLoadBitmapFromRes(&i.NullColor, QStringLiteral("color_box_nullColor"));
        TryLoadBitmapFromRes(&i.Picker, QStringLiteral("color_box_picker"));
        TryLoadBitmapFromRes(&i.Plus, QStringLiteral("color_box_plus"));
        TryLoadBitmapFromRes(&i.Up, QStringLiteral("color_box_up"));
        TryLoadBitmapFromRes(&i.Down, QStringLiteral("color_box_down"));
        return i;
    }();
    return icons;
}
