// Colour set of the pictures, the hints box and the main window's texts.
#include "tempix/view/ShowImag.h"

namespace tempix {

void InitColors(TColorSet& set, TColor background) {
    set.TextColor = RGB(0, 0, 0);
    set.StateColor = RGB(0, 0, 180);
    set.ErrColor = RGB(180, 0, 0);
    set.BackColor = background;
    set.GridColor = RGB(176, 176, 176);
}

} // namespace tempix
