// The drawing surface of the pictures: what the graphs draw on.
#pragma once

#include <string>

#include "tempix/view/ShowImag.h"

namespace tempix {

// Coordinates are pixels of the bitmap, origin top left. A surface clips
// everything outside its bitmap.
class TCanvas {
  public:
    virtual ~TCanvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetPenColor(TColor color) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // Paints the pen position and every pixel up to, but not including,
    // (x, y); the pen then stands at (x, y).
    virtual void LineTo(int x, int y) = 0;
    // Fills the rectangle from (x1, y1) up to but not including (x2, y2)
    // with the current brush. The pictures' brush is clear: filling makes
    // the bitmap transparent, so the window behind shows through.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    // Text in the surface's font, its top left corner at (x, y). (Not
    // TextOut: <windows.h> makes that a macro.)
    virtual void TextOutAt(int x, int y, const std::string& text) = 0;
};

} // namespace tempix
