// Expected pictures for the drawing tests: painted runs of pixels compared with a raster canvas.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <vector>

#include "tempix/view/RasterCanvas.h"

namespace tempix {

// Readable points, layouts and texts in failure messages, the same in every test file.
inline void PrintTo(const TPoint& p, std::ostream* out) {
    *out << "(" << p.X << ", " << p.Y << ")";
}

inline void PrintTo(const THistoryLayout& l, std::ostream* out) {
    *out << "cw " << l.cw << ", uh " << l.uh << ", xR " << l.xR << ", yB " << l.yB << ", texts "
         << ::testing::PrintToString(l.Text100) << ::testing::PrintToString(l.Text50)
         << ::testing::PrintToString(l.Text0) << ::testing::PrintToString(l.Text1h)
         << ::testing::PrintToString(l.Text30min);
}

inline void PrintTo(const TTimingLayout& l, std::ostream* out) {
    *out << "cw " << l.cw << ", bh " << l.bh << ", xR " << l.xR << ", yB " << l.yB << ", texts "
         << ::testing::PrintToString(l.TextBad) << ::testing::PrintToString(l.TextOk);
}

inline void PrintTo(const TCanvasText& t, std::ostream* out) {
    *out << "\"" << t.Text << "\" at (" << t.X << ", " << t.Y << ")";
}

} // namespace tempix

namespace tempix::test {

// Pixels x0..x1, y0..y1 (both ends included) in one colour.
struct TBlock {
    int X0;
    int Y0;
    int X1;
    int Y1;
    TColor Color;
};

// A picture that starts transparent; blocks painted later cover earlier ones.
class TExpected {
  public:
    TExpected(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {}

    TExpected& Paint(const std::vector<TBlock>& blocks) {
        for (const TBlock& b : blocks) {
            for (int y = b.Y0; y <= b.Y1; ++y) {
                for (int x = b.X0; x <= b.X1; ++x) {
                    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
                        pixels_[static_cast<std::size_t>(y * width_ + x)] = b.Color;
                    }
                }
            }
        }
        return *this;
    }

    std::optional<TColor> At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    int width_;
    int height_;
    std::vector<std::optional<TColor>> pixels_;
};

inline std::string Describe(const std::optional<TColor>& c) {
    if (!c) {
        return "transparent";
    }
    std::ostringstream out;
    out << "rgb(" << (*c & 0xFF) << ", " << ((*c >> 8) & 0xFF) << ", " << ((*c >> 16) & 0xFF) << ")";
    return out.str();
}

// Every pixel of the canvas against the expected picture; names the first
// differing pixels and how many differ.
inline ::testing::AssertionResult SamePicture(const TRasterCanvas& canvas, const TExpected& expected) {
    if (canvas.Width() != expected.Width() || canvas.Height() != expected.Height()) {
        return ::testing::AssertionFailure()
               << "size " << canvas.Width() << " x " << canvas.Height() << ", expected " << expected.Width()
               << " x " << expected.Height();
    }
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const std::optional<TColor> got =
                canvas.IsTransparent(x, y) ? std::nullopt : std::optional<TColor>(canvas.Pixel(x, y));
            const std::optional<TColor> want = expected.At(x, y);
            if (got != want) {
                if (++wrong <= 8) {
                    first << "\n  (" << x << ", " << y << "): " << Describe(got) << ", expected "
                          << Describe(want);
                }
            }
        }
    }
    if (wrong == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << first.str();
}

} // namespace tempix::test
