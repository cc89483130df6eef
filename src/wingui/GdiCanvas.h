// The pictures' drawing surface on a GDI memory bitmap: what the graphs draw on in tempix.exe.
#pragma once

#include <windows.h>

#include "tempix/view/Canvas.h"

namespace tempix {

// A device-independent bitmap in a memory device context. GDI's LineTo
// already stops one pixel before its end point, as the canvas does. The
// pictures' clear brush shows the face colour of the window behind.
class GdiCanvas final : public TCanvas {
  public:
    GdiCanvas(int width, int height, HFONT font);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetPenColor(TColor color) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOutAt(int x, int y, const std::string& text) override;

    // Copies the bitmap to dc at (x, y).
    void Paint(HDC dc, int x, int y) const;
    // Counts every change of the bitmap, so a view repaints only when it moved.
    unsigned Version() const { return version_; }

  private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_;
    HPEN pen_ = nullptr;
    HGDIOBJ oldPen_ = nullptr;
    unsigned version_ = 0;
};

} // namespace tempix
