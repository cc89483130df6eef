// Tests of the in-memory drawing surface: the line end rule, clipping, clearing and texts.
#include "tempix/view/RasterCanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>

#include "Picture.h"

namespace tempix {
namespace {

using test::SamePicture;
using test::TExpected;

constexpr TColor Red = RGBColour(255, 0, 0);
constexpr TColor Blue = RGBColour(0, 0, 255);

TEST(RasterCanvas, StartsTransparent) {
    const TRasterCanvas canvas(7, 3);
    EXPECT_EQ(canvas.Width(), 7);
    EXPECT_EQ(canvas.Height(), 3);
    EXPECT_TRUE(SamePicture(canvas, TExpected(7, 3)));
    EXPECT_TRUE(canvas.Texts().empty());
}

// A line paints its start and stops one pixel before its end, in every direction.
TEST(RasterCanvas, LinePaintsStartNotEnd) {
    struct Case {
        int x1, y1, x2, y2;
        test::TBlock painted;
    };
    const Case cases[] = {
        {1, 1, 5, 1, {1, 1, 4, 1, Red}}, // rightwards
        {5, 2, 1, 2, {2, 2, 5, 2, Red}}, // leftwards
        {3, 0, 3, 4, {3, 0, 3, 3, Red}}, // downwards
        {6, 4, 6, 0, {6, 1, 6, 4, Red}}, // upwards
        {2, 3, 3, 3, {2, 3, 2, 3, Red}}, // one pixel
    };
    for (const Case& c : cases) {
        TRasterCanvas canvas(8, 5);
        canvas.SetPenColor(Red);
        canvas.MoveTo(c.x1, c.y1);
        canvas.LineTo(c.x2, c.y2);
        EXPECT_TRUE(SamePicture(canvas, TExpected(8, 5).Paint({c.painted})))
            << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
        EXPECT_EQ(canvas.PenPos(), (TPoint{c.x2, c.y2}));
    }
}

TEST(RasterCanvas, LineToThePenPositionPaintsNothing) {
    TRasterCanvas canvas(4, 4);
    canvas.SetPenColor(Red);
    canvas.MoveTo(2, 2);
    canvas.LineTo(2, 2);
    EXPECT_TRUE(SamePicture(canvas, TExpected(4, 4)));
}

// Joined lines paint every corner once, and the last end stays unpainted.
TEST(RasterCanvas, JoinedLinesContinueFromThePen) {
    TRasterCanvas canvas(6, 6);
    canvas.SetPenColor(Red);
    canvas.MoveTo(1, 1);
    canvas.LineTo(4, 1);
    canvas.SetPenColor(Blue);
    canvas.LineTo(4, 4);
    EXPECT_TRUE(SamePicture(canvas, TExpected(6, 6).Paint({{1, 1, 3, 1, Red}, {4, 1, 4, 3, Blue}})));
}

// Slanted lines: one pixel per step of the longer axis, each within half a
// pixel of the ideal line, the end left out.
TEST(RasterCanvas, SlantedLinesFollowTheIdealLine) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{0, 0, 9, 9}, {9, 0, 0, 9}, {0, 0, 9, 3}, {9, 8, 1, 5}, {2, 9, 4, 0}, {0, 9, 7, 8}};
    for (const Case& c : cases) {
        TRasterCanvas canvas(10, 10);
        canvas.SetPenColor(Red);
        canvas.MoveTo(c.x1, c.y1);
        canvas.LineTo(c.x2, c.y2);
        const bool alongX = std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1);
        const int steps = alongX ? std::abs(c.x2 - c.x1) : std::abs(c.y2 - c.y1);
        int painted = 0;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                if (canvas.IsTransparent(x, y)) {
                    continue;
                }
                ++painted;
                const double t = alongX ? double(x - c.x1) / (c.x2 - c.x1) : double(y - c.y1) / (c.y2 - c.y1);
                const double ideal = alongX ? c.y1 + t * (c.y2 - c.y1) : c.x1 + t * (c.x2 - c.x1);
                EXPECT_GE(t, 0.0);
                EXPECT_LT(t, 1.0);
                EXPECT_LE(std::abs((alongX ? y : x) - ideal), 0.5) << x << ", " << y;
            }
        }
        EXPECT_EQ(painted, steps) << c.x1 << ", " << c.y1 << " to " << c.x2 << ", " << c.y2;
        EXPECT_FALSE(canvas.IsTransparent(c.x1, c.y1));
        EXPECT_TRUE(canvas.IsTransparent(c.x2, c.y2));
    }
}

TEST(RasterCanvas, LinesAreClippedToTheBitmap) {
    TRasterCanvas canvas(5, 4);
    canvas.SetPenColor(Red);
    canvas.MoveTo(-3, 1);
    canvas.LineTo(9, 1);
    canvas.MoveTo(2, -10);
    canvas.LineTo(2, 100);
    canvas.MoveTo(-5, -5);
    canvas.LineTo(-1, 20); // wholly outside
    canvas.MoveTo(4, 3);
    canvas.LineTo(-2000000000, 3); // leftwards from the corner, far beyond the edge
    canvas.MoveTo(INT_MIN, 0);
    canvas.LineTo(INT_MAX, 0);
    canvas.MoveTo(1, INT_MAX);
    canvas.LineTo(1, INT_MIN);
    canvas.MoveTo(3, -1);
    canvas.LineTo(3, 0); // ends where the bitmap begins: paints nothing
    EXPECT_TRUE(SamePicture(canvas, TExpected(5, 4).Paint({{0, 1, 4, 1, Red},
                                                           {2, 0, 2, 3, Red},
                                                           {0, 3, 4, 3, Red},
                                                           {0, 0, 4, 0, Red},
                                                           {1, 0, 1, 3, Red}})));
}

// The clear brush leaves the covered pixels transparent, up to but not
// including the second corner, clipped to the bitmap.
TEST(RasterCanvas, RectangleClearsPixels) {
    TRasterCanvas canvas(6, 5);
    canvas.SetPenColor(Red);
    for (int y = 0; y < 5; ++y) {
        canvas.MoveTo(0, y);
        canvas.LineTo(6, y);
    }
    canvas.Rectangle(1, 1, 3, 4);
    canvas.Rectangle(4, -2, 10, 2);
    TExpected expected(6, 5);
    expected.Paint(
        {{0, 0, 3, 0, Red}, {0, 1, 0, 3, Red}, {3, 1, 3, 3, Red}, {0, 4, 5, 4, Red}, {4, 2, 5, 3, Red}});
    EXPECT_TRUE(SamePicture(canvas, expected));
}

TEST(RasterCanvas, TextsAreRecordedInOrder) {
    TRasterCanvas canvas(20, 10);
    canvas.TextOutAt(3, 4, "Ok");
    canvas.TextOutAt(-2, 12, "outside");
    canvas.TextOutAt(0, 0, "a longer text than fits inline in a string");
    const std::vector<TCanvasText> expected = {
        {3, 4, "Ok"}, {-2, 12, "outside"}, {0, 0, "a longer text than fits inline in a string"}};
    EXPECT_EQ(canvas.Texts(), expected);
    EXPECT_TRUE(SamePicture(canvas, TExpected(20, 10))) << "texts paint no pixels";
}

// Clearing erases the texts whose corner it covers, so a redrawn frame does
// not collect its texts twice.
TEST(RasterCanvas, ClearingErasesCoveredTexts) {
    TRasterCanvas canvas(20, 10);
    canvas.TextOutAt(3, 4, "in");
    canvas.TextOutAt(15, 4, "right");
    canvas.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(canvas.Texts(), (std::vector<TCanvasText>{{15, 4, "right"}}));
    canvas.Rectangle(-1, -1, 21, 11);
    EXPECT_TRUE(canvas.Texts().empty());
}

TEST(RasterCanvas, ResizeStartsAnEmptyBitmap) {
    TRasterCanvas canvas(4, 4);
    canvas.SetPenColor(Red);
    canvas.MoveTo(0, 0);
    canvas.LineTo(4, 0);
    canvas.TextOutAt(1, 1, "x");
    canvas.Resize(9, 2);
    EXPECT_TRUE(SamePicture(canvas, TExpected(9, 2)));
    EXPECT_TRUE(canvas.Texts().empty());
    canvas.Resize(-3, 5);
    EXPECT_EQ(canvas.Width(), 0);
    canvas.MoveTo(0, 0);
    canvas.LineTo(3, 3); // nothing to paint, nothing to fail
}

TEST(RasterCanvas, PixelOutsideTheBitmapIsAnError) {
    const TRasterCanvas canvas(4, 3);
    EXPECT_THROW((void)canvas.Pixel(4, 0), std::out_of_range);
    EXPECT_THROW((void)canvas.IsTransparent(0, -1), std::out_of_range);
    try {
        (void)canvas.Pixel(1, 3);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "pixel (1, 3) lies outside the 4 x 3 bitmap");
    }
}

} // namespace
} // namespace tempix
