// A drawing surface in memory: a pixel grid and the texts drawn, for exact checks of the pictures.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tempix/view/Canvas.h"

namespace tempix {

// One TextOutAt: where and what (no glyphs are rendered).
struct TCanvasText {
    int X = 0;
    int Y = 0;
    std::string Text;
    friend bool operator==(const TCanvasText&, const TCanvasText&) = default;
};

// Every pixel is either transparent (cleared, the window behind shows
// through) or holds a colour. Storage is taken at construction and Resize
// only, so drawing never allocates (texts longer than the string's inline
// size aside).
class TRasterCanvas final : public TCanvas {
  public:
    TRasterCanvas(int width, int height);

    // New size; the whole bitmap becomes transparent and the texts are dropped.
    void Resize(int width, int height);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetPenColor(TColor color) override { pen_ = color; }
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    // Clear brush: the covered pixels become transparent, and texts whose
    // top left corner lies in the rectangle are erased with them.
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOutAt(int x, int y, const std::string& text) override;

    TColor PenColor() const { return pen_; }
    TPoint PenPos() const { return pos_; }

    // Pixel access; a position outside the bitmap throws std::out_of_range.
    bool IsTransparent(int x, int y) const;
    // The colour of a painted pixel; a transparent one reads as 0.
    TColor Pixel(int x, int y) const;
    const std::vector<TCanvasText>& Texts() const { return texts_; }

  private:
    std::size_t IndexOf(int x, int y) const;
    void Plot(int x, int y);

    int width_ = 0;
    int height_ = 0;
    std::vector<TColor> pixels_;
    std::vector<unsigned char> transparent_;
    std::vector<TCanvasText> texts_;
    TColor pen_ = 0;
    TPoint pos_;
};

} // namespace tempix
