/*
 * Each paint runs inherited painting, then preparation, then drawing.
 */
#include "components/basic/UBasicAbstractControl.h"

void TAbstractBasicControl::Paint(TCanvas &Canvas)
{
    TControl::Paint(Canvas);
    PrepareContent();
    DrawContent(Canvas);
}
