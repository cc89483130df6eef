// A drawing surface in memory: a pixel grid and the texts drawn, for exact checks of the pictures.
#include "tempix/view/RasterCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tempix {

namespace {

// Room for the texts of a picture and then some: the pictures draw five.
constexpr std::size_t TextCapacity = 32;

} // namespace

TRasterCanvas::TRasterCanvas(int width, int height) {
    texts_.reserve(TextCapacity);
    Resize(width, height);
}

void TRasterCanvas::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const auto count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    pixels_.assign(count, 0);
    transparent_.assign(count, 1);
    texts_.clear();
}

std::size_t TRasterCanvas::IndexOf(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the " + std::to_string(width_) + " x " +
                                std::to_string(height_) + " bitmap");
    }
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
}

void TRasterCanvas::Plot(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    const std::size_t i =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    pixels_[i] = pen_;
    transparent_[i] = 0;
}

void TRasterCanvas::MoveTo(int x, int y) {
    pos_ = {x, y};
}

// Bresenham from the pen position; the end point itself is not painted, so
// joined lines paint every pixel once. Horizontal and vertical lines (all
// the pictures draw) are clipped first, so a line far outside costs nothing.
void TRasterCanvas::LineTo(int x, int y) {
    const TPoint from = pos_;
    pos_ = {x, y};
    if (from.Y == y || from.X == x) {
        const bool horizontal = from.Y == y;
        const long long fixed = horizontal ? y : x;
        if (fixed < 0 || fixed >= (horizontal ? height_ : width_)) {
            return;
        }
        const long long a = horizontal ? from.X : from.Y;
        const long long b = horizontal ? x : y;
        // The run from a towards b, b left out, as a closed range.
        const long long lo = std::max(a <= b ? a : b + 1, 0LL);
        const long long hi = std::min(a <= b ? b - 1 : a, (horizontal ? width_ : height_) - 1LL);
        for (long long v = lo; v <= hi; ++v) {
            if (horizontal) {
                Plot(static_cast<int>(v), y);
            } else {
                Plot(x, static_cast<int>(v));
            }
        }
        return;
    }
    long long x0 = from.X;
    long long y0 = from.Y;
    const long long dx = std::llabs(x - x0);
    const long long dy = -std::llabs(y - y0);
    const long long sx = x0 < x ? 1 : -1;
    const long long sy = y0 < y ? 1 : -1;
    long long err = dx + dy;
    while (x0 != x || y0 != y) {
        Plot(static_cast<int>(x0), static_cast<int>(y0));
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void TRasterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const int fullLeft = std::min(x1, x2);
    const int fullTop = std::min(y1, y2);
    const int fullRight = std::max(x1, x2);
    const int fullBottom = std::max(y1, y2);
    const int left = std::max(fullLeft, 0);
    const int top = std::max(fullTop, 0);
    const int right = std::min(fullRight, width_);
    const int bottom = std::min(fullBottom, height_);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::size_t i = IndexOf(x, y);
            pixels_[i] = 0;
            transparent_[i] = 1;
        }
    }
    std::erase_if(texts_, [&](const TCanvasText& t) {
        return t.X >= fullLeft && t.X < fullRight && t.Y >= fullTop && t.Y < fullBottom;
    });
}

void TRasterCanvas::TextOutAt(int x, int y, const std::string& text) {
    texts_.push_back({x, y, text});
}

bool TRasterCanvas::IsTransparent(int x, int y) const {
    return transparent_[IndexOf(x, y)] != 0;
}

TColor TRasterCanvas::Pixel(int x, int y) const {
    return pixels_[IndexOf(x, y)];
}

} // namespace tempix
