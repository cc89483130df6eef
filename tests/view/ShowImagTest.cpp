// Tests of the two pictures: layouts, colours and every pixel drawn on a raster canvas.
#include "tempix/view/ShowImag.h"

#include <gtest/gtest.h>

#include <vector>

#include "Picture.h"
#include "tempix/decode/SQArr.h"
#include "tempix/view/RasterCanvas.h"

namespace tempix {

namespace {

using test::SamePicture;
using test::TBlock;
using test::TExpected;

constexpr TColor Back = RGBColour(212, 208, 200);

TColorSet Colors() {
    TColorSet colors;
    InitColors(colors, Back);
    return colors;
}

TEST(Colors, InitColorsDefaults) {
    const TColorSet c = Colors();
    EXPECT_EQ(c.TextColor, RGBColour(0, 0, 0));
    EXPECT_EQ(c.StateColor, RGBColour(0, 0, 180));
    EXPECT_EQ(c.ErrColor, RGBColour(180, 0, 0));
    EXPECT_EQ(c.BackColor, Back);
    EXPECT_EQ(c.GridColor, RGBColour(176, 176, 176));
    EXPECT_EQ(WindowColor, RGBColour(255, 255, 255));
}

TEST(Colors, QualityColorRunsFromRedToGreen) {
    struct Case {
        int q;
        TColor color;
    };
    const Case cases[] = {{1, RGBColour(210, 0, 0)},    {2, RGBColour(208, 5, 0)},
                          {31, RGBColour(150, 150, 0)}, {32, RGBColour(138, 151, 0)},
                          {42, RGBColour(18, 161, 0)},  {43, RGBColour(6, 162, 0)}};
    for (const Case& c : cases) {
        EXPECT_EQ(QualityColor(static_cast<std::uint8_t>(c.q)), c.color) << c.q;
    }
    // No bar has these; they take the nearest end's colour instead of wrapping around.
    EXPECT_EQ(QualityColor(0), RGBColour(210, 0, 0));
    EXPECT_EQ(QualityColor(44), RGBColour(6, 162, 0));
    EXPECT_EQ(QualityColor(255), RGBColour(6, 162, 0));
}

TEST(Colors, TimingColorRunsFromRedToGreen) {
    struct Case {
        int i;
        TColor color;
    };
    const Case cases[] = {{0, RGBColour(200, 0, 0)},    {1, RGBColour(198, 5, 0)},
                          {25, RGBColour(150, 125, 0)}, {26, RGBColour(120, 135, 0)},
                          {30, RGBColour(0, 175, 0)},   {31, RGBColour(0, 0, 0)},
                          {200, RGBColour(0, 0, 0)},    {-1, RGBColour(0, 0, 0)}};
    for (const Case& c : cases) {
        EXPECT_EQ(TimingColor(c.i), c.color) << c.i;
    }
}

TEST(Layout, HistoryFromPictureSize) {
    struct Case {
        int w, h;
        THistoryLayout expected;
    };
    const Case cases[] = {
        {341, 111, {5, 2, 306, 91, {312, 0}, {312, 44}, {308, 94}, {0, 97}, {140, 97}}},
        {279, 110, {3, 1, 186, 48, {192, 0}, {192, 22}, {188, 51}, {0, 54}, {80, 54}}},
        {280, 111, {4, 2, 246, 91, {252, 0}, {252, 44}, {248, 94}, {0, 97}, {110, 97}}},
        {339, 153, {4, 2, 246, 91, {252, 0}, {252, 44}, {248, 94}, {0, 97}, {110, 97}}},
        {340, 154, {5, 3, 306, 134, {312, 0}, {312, 66}, {308, 137}, {0, 140}, {140, 140}}},
        {399, 196, {5, 3, 306, 134, {312, 0}, {312, 66}, {308, 137}, {0, 140}, {140, 140}}},
        {400, 197, {6, 4, 366, 177, {372, 0}, {372, 88}, {368, 180}, {0, 183}, {170, 183}}},
        {459, 239, {6, 4, 366, 177, {372, 0}, {372, 88}, {368, 180}, {0, 183}, {170, 183}}},
        {460, 240, {7, 5, 426, 220, {432, 0}, {432, 110}, {428, 223}, {0, 226}, {200, 226}}},
        {519, 900, {7, 5, 426, 220, {432, 0}, {432, 110}, {428, 223}, {0, 226}, {200, 226}}},
        {520, 240, {8, 5, 486, 220, {492, 0}, {492, 110}, {488, 223}, {0, 226}, {230, 226}}},
        {0, 0, {3, 1, 186, 48, {192, 0}, {192, 22}, {188, 51}, {0, 54}, {80, 54}}},
    };
    for (const Case& c : cases) {
        THistoryLayout l;
        LayoutHistory(l, c.w, c.h);
        EXPECT_EQ(l, c.expected) << c.w << " x " << c.h;
    }
}

TEST(Layout, TimingFromPictureSize) {
    struct Case {
        int w, h;
        TTimingLayout expected;
    };
    const Case cases[] = {
        {205, 45, {6, 21, 192, 27, {1, 30}, {187, 30}}},  {133, 25, {3, 1, 99, 7, {1, 10}, {94, 10}}},
        {134, 26, {4, 2, 130, 8, {1, 11}, {125, 11}}},    {164, 10, {4, 1, 130, 7, {1, 10}, {125, 10}}},
        {165, 27, {5, 3, 161, 9, {1, 12}, {156, 12}}},    {195, 45, {5, 21, 161, 27, {1, 30}, {156, 30}}},
        {196, 45, {6, 21, 192, 27, {1, 30}, {187, 30}}},  {226, 45, {6, 21, 192, 27, {1, 30}, {187, 30}}},
        {227, 45, {7, 21, 223, 27, {1, 30}, {218, 30}}},  {257, 45, {7, 21, 223, 27, {1, 30}, {218, 30}}},
        {258, 100, {8, 76, 254, 82, {1, 85}, {249, 85}}}, {0, 0, {3, 1, 99, 7, {1, 10}, {94, 10}}},
    };
    for (const Case& c : cases) {
        TTimingLayout l;
        LayoutTiming(l, c.w, c.h);
        EXPECT_EQ(l, c.expected) << c.w << " x " << c.h;
    }
}

// A picture drawn on a raster canvas of its own size.
struct THistoryPicture {
    THistoryPicture(int w, int h) : canvas(w, h) { LayoutHistory(layout, w, h); }
    THistoryLayout layout;
    TRasterCanvas canvas;
};

// The main window's 341 x 111 history frame: grid, axes and ticks, then the plot area.
std::vector<TBlock> MainHistoryFrame() {
    const TColorSet c = Colors();
    return {
        {4, 4, 4, 90, c.GridColor},      {4, 4, 305, 4, c.GridColor},     // grid
        {306, 5, 306, 90, c.TextColor},  {5, 91, 305, 91, c.TextColor},   // axes
        {306, 5, 309, 5, c.TextColor},   {306, 49, 309, 49, c.TextColor}, // 100%, 50%
        {306, 91, 309, 91, c.TextColor},                                  // 0
        {5, 91, 5, 94, c.TextColor},     {150, 91, 150, 94, c.TextColor}, // -1h, -30min
        {306, 91, 306, 94, c.TextColor},                                  // now
        {5, 5, 305, 90, WindowColor},                                     // plot
    };
}

const std::vector<TCanvasText> MainHistoryTexts = {
    {312, 0, "100%"}, {312, 44, "50%"}, {308, 94, "0"}, {0, 97, "-1h"}, {140, 97, "-30min"}};

TEST(HistoryFrame, MainWindowPicture) {
    THistoryPicture p(341, 111);
    DrawHistoryFrame(p.canvas, p.layout, Colors());
    EXPECT_TRUE(SamePicture(p.canvas, TExpected(341, 111).Paint(MainHistoryFrame())));
    EXPECT_EQ(p.canvas.Texts(), MainHistoryTexts);
}

// Drawing the frame again starts from a cleared bitmap: old bars and texts go.
TEST(HistoryFrame, RedrawClearsThePicture) {
    THistoryPicture p(341, 111);
    p.canvas.SetPenColor(RGBColour(1, 2, 3));
    for (int y = 0; y < 111; ++y) {
        p.canvas.MoveTo(0, y);
        p.canvas.LineTo(341, y);
    }
    DrawHistoryFrame(p.canvas, p.layout, Colors());
    DrawHistoryFrame(p.canvas, p.layout, Colors());
    EXPECT_TRUE(SamePicture(p.canvas, TExpected(341, 111).Paint(MainHistoryFrame())));
    EXPECT_EQ(p.canvas.Texts(), MainHistoryTexts);
}

// The frame at the narrowest and the widest layout. Narrow: the plot area
// starts at x = 3 and covers the grid line at x = 4 below its top pixel.
// Wide: the plot area reaches x = 61 * 8 = 488 and covers the right axis
// and the first pixels of the upper ticks. Both as the drawing order has it.
TEST(HistoryFrame, AtTheLayoutEnds) {
    const TColorSet c = Colors();
    const TColor grid = c.GridColor;
    const TColor text = c.TextColor;
    struct Case {
        int w, h;
        std::vector<TBlock> frame;
    };
    const Case cases[] = {
        {279,
         110,
         {{4, 4, 4, 47, grid},
          {4, 4, 185, 4, grid},
          {186, 5, 186, 47, text},
          {5, 48, 185, 48, text},
          {186, 5, 189, 5, text},
          {186, 27, 189, 27, text},
          {186, 48, 189, 48, text},
          {5, 48, 5, 51, text},
          {90, 48, 90, 51, text},
          {186, 48, 186, 51, text},
          {3, 5, 183, 47, WindowColor}}},
        {520,
         240,
         {{4, 4, 4, 219, grid},
          {4, 4, 485, 4, grid},
          {486, 5, 486, 219, text},
          {5, 220, 485, 220, text},
          {486, 5, 489, 5, text},
          {486, 115, 489, 115, text},
          {486, 220, 489, 220, text},
          {5, 220, 5, 223, text},
          {240, 220, 240, 223, text},
          {486, 220, 486, 223, text},
          {8, 5, 488, 219, WindowColor}}},
    };
    for (const Case& k : cases) {
        THistoryPicture p(k.w, k.h);
        DrawHistoryFrame(p.canvas, p.layout, c);
        EXPECT_TRUE(SamePicture(p.canvas, TExpected(k.w, k.h).Paint(k.frame))) << k.w << " x " << k.h;
    }
}

// Bar of minute i (1 oldest .. 60 newest) with quality q in the 341 x 111
// picture: five columns from x = 5 * i, the outer two in the background
// colour, 2 * q pixels up from y = 90.
std::vector<TBlock> MainBar(int i, int q) {
    if (q == 0) {
        return {};
    }
    const int x = 5 * i;
    const int top = 91 - 2 * q;
    const TColor color = QualityColor(static_cast<std::uint8_t>(q));
    return {{x, top, x, 90, Back}, {x + 1, top, x + 3, 90, color}, {x + 4, top, x + 4, 90, Back}};
}

TQualityHistory Pushed(const std::vector<int>& oldestFirst) {
    TQualityHistory h;
    ResetHistory(h);
    for (const int q : oldestFirst) {
        PushQuality(h, static_cast<std::uint8_t>(q));
    }
    return h;
}

TEST(HistoryBars, EmptyHistoryDrawsOnlyTheFrame) {
    THistoryPicture p(341, 111);
    DrawHistoryFrame(p.canvas, p.layout, Colors());
    DrawHistory(p.canvas, p.layout, Colors(), Pushed({}));
    EXPECT_TRUE(SamePicture(p.canvas, TExpected(341, 111).Paint(MainHistoryFrame())));
    EXPECT_EQ(p.canvas.Texts(), MainHistoryTexts);
}

// The newest minute stands next to the right axis; 43 reaches the "100%" tick at y = 5.
TEST(HistoryBars, NewestAtTheRight) {
    THistoryPicture p(341, 111);
    DrawHistoryFrame(p.canvas, p.layout, Colors());
    DrawHistory(p.canvas, p.layout, Colors(), Pushed({10, 31, 1, 43}));
    TExpected expected(341, 111);
    expected.Paint(MainHistoryFrame());
    const std::vector<TBlock> newest = {
        {300, 5, 300, 90, Back}, {301, 5, 303, 90, RGBColour(6, 162, 0)}, {304, 5, 304, 90, Back}};
    expected.Paint(newest).Paint(MainBar(59, 1)).Paint(MainBar(58, 31)).Paint(MainBar(57, 10));
    EXPECT_TRUE(SamePicture(p.canvas, expected));
}

// A full hour, every quality once or twice, then a redraw with lower bars:
// each redraw starts from the empty plot.
TEST(HistoryBars, FullHourAndRedraw) {
    THistoryPicture p(341, 111);
    DrawHistoryFrame(p.canvas, p.layout, Colors());
    std::vector<int> hour;
    for (int i = 1; i <= 60; ++i) {
        hour.push_back(i % 43 + 1);
    }
    for (const std::vector<int>& qualities : {hour, std::vector<int>{5, 0, 7}}) {
        DrawHistory(p.canvas, p.layout, Colors(), Pushed(qualities));
        TExpected expected(341, 111);
        expected.Paint(MainHistoryFrame());
        const int first = 61 - static_cast<int>(qualities.size());
        for (std::size_t k = 0; k < qualities.size(); ++k) {
            expected.Paint(MainBar(first + static_cast<int>(k), qualities[k]));
        }
        EXPECT_TRUE(SamePicture(p.canvas, expected)) << qualities.size() << " minutes";
    }
}

// A quality above 43 cannot come from the decoder; it draws as a full bar
// instead of running over the scale.
TEST(HistoryBars, OutOfRangeQualityStaysInThePlot) {
    THistoryPicture p(341, 111);
    DrawHistoryFrame(p.canvas, p.layout, Colors());
    DrawHistory(p.canvas, p.layout, Colors(), Pushed({200}));
    EXPECT_TRUE(SamePicture(p.canvas, TExpected(341, 111).Paint(MainHistoryFrame()).Paint(MainBar(60, 43))));
}

struct TTimingPicture {
    TTimingPicture(int w, int h) : canvas(w, h) { LayoutTiming(layout, w, h); }
    TTimingLayout layout;
    TRasterCanvas canvas;
};

// Frame, borders and, from `level` on, the cells of a timing picture with
// cells cw wide from x = 5 and rows 5 to 5 + bh - 1.
TExpected TimingPicture(int w, int h, int cw, int bh, int xR, int level) {
    const TColorSet c = Colors();
    const int yB = bh + 6;
    TExpected e(w, h);
    e.Paint({{4, 4, 4, yB - 1, c.TextColor},
             {xR, 4, xR, yB - 1, c.TextColor},
             {4, 4, xR - 1, 4, c.TextColor},
             {4, yB, xR - 1, yB, c.TextColor}});
    for (int i = 0; i <= 30; ++i) {
        const int x = cw * i + 5;
        e.Paint({{x, 5, x, bh + 4, c.GridColor}, {x + cw - 1, 5, x + cw - 1, bh + 4, c.GridColor}});
        if (level >= 0) {
            e.Paint({{x + 1, 5, x + cw - 2, bh + 4, i <= level ? TimingColor(i) : Back}});
        }
    }
    return e;
}

TEST(TimingPicture, MainWindowFrame) {
    TTimingPicture p(205, 45);
    DrawTimingFrame(p.canvas, p.layout, Colors());
    EXPECT_TRUE(SamePicture(p.canvas, TimingPicture(205, 45, 6, 21, 192, -1)));
    EXPECT_EQ(p.canvas.Texts(), (std::vector<TCanvasText>{{1, 30, "Bad"}, {187, 30, "Ok"}}));
}

// Level 0 colours cell 0 only; level 30 all 31 cells; a level drawn after a
// higher one puts the background back.
TEST(TimingPicture, Levels) {
    TTimingPicture p(205, 45);
    DrawTimingFrame(p.canvas, p.layout, Colors());
    for (const int level : {30, 0, 17, 25, 26, 255}) {
        DrawTimingLevel(p.canvas, p.layout, Colors(), static_cast<std::uint8_t>(level));
        EXPECT_TRUE(SamePicture(p.canvas, TimingPicture(205, 45, 6, 21, 192, level == 255 ? 30 : level)))
            << "level " << level;
    }
}

TEST(TimingPicture, SmallestLayout) {
    TTimingPicture p(133, 25);
    DrawTimingFrame(p.canvas, p.layout, Colors());
    DrawTimingLevel(p.canvas, p.layout, Colors(), 12);
    EXPECT_TRUE(SamePicture(p.canvas, TimingPicture(133, 25, 3, 1, 99, 12)));
    EXPECT_EQ(p.canvas.Texts(), (std::vector<TCanvasText>{{1, 10, "Bad"}, {94, 10, "Ok"}}));
}

TEST(TimingPicture, RedrawnFrameLeavesNoCells) {
    TTimingPicture p(205, 45);
    DrawTimingFrame(p.canvas, p.layout, Colors());
    DrawTimingLevel(p.canvas, p.layout, Colors(), 20);
    DrawTimingFrame(p.canvas, p.layout, Colors());
    EXPECT_TRUE(SamePicture(p.canvas, TimingPicture(205, 45, 6, 21, 192, -1)));
    EXPECT_EQ(p.canvas.Texts().size(), 2u);
}

} // namespace
} // namespace tempix
