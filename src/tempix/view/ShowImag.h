// Colour set, layouts and drawing of the two pictures: quality history and signal timing.
#pragma once

#include <cstdint>

namespace tempix {

// Red in the low byte, green in the second, blue in the third.
using TColor = std::uint32_t;

// The window system's RGB, under a name that <windows.h> leaves alone.

constexpr TColor RGBColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

// Stands in for the desktop's window background colour: the history's plot
// area is painted in it before the bars.
constexpr TColor WindowColor = RGBColour(255, 255, 255);

struct TColorSet {
    TColor TextColor = 0;
    TColor StateColor = 0;
    TColor ErrColor = 0;
    TColor BackColor = 0;
    TColor GridColor = 0;
};

void InitColors(TColorSet& set, TColor background);

class TCanvas;
struct TQualityHistory;

// A pixel position in a picture, origin top left.
struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Where the quality history's parts go, from the picture's size.
struct THistoryLayout {
    int cw = 0;       // column width of one minute's bar, pixels
    int uh = 0;       // pixels per quality point
    int xR = 0;       // x of the right axis
    int yB = 0;       // y of the bottom axis
    TPoint Text100;   // "100%"
    TPoint Text50;    // "50%"
    TPoint Text0;     // "0"
    TPoint Text1h;    // "-1h"
    TPoint Text30min; // "-30min"
    friend bool operator==(const THistoryLayout&, const THistoryLayout&) = default;
};

// Where the signal-timing picture's parts go, from the picture's size.
struct TTimingLayout {
    int cw = 0;     // cell width, pixels
    int bh = 0;     // bar height, pixels
    int xR = 0;     // x of the frame's right edge
    int yB = 0;     // y of the frame's bottom edge
    TPoint TextBad; // "Bad"
    TPoint TextOk;  // "Ok"
    friend bool operator==(const TTimingLayout&, const TTimingLayout&) = default;
};

void LayoutHistory(THistoryLayout& layout, int width, int height);
void LayoutTiming(TTimingLayout& layout, int width, int height);

// Clears the history picture and draws grid, axes, ticks, texts and the empty plot.
void DrawHistoryFrame(TCanvas& canvas, const THistoryLayout& layout, const TColorSet& colors);
// Paints the plot area in WindowColor.
void FillHistoryPlot(TCanvas& canvas, const THistoryLayout& layout);
// Redraws the plot and the 60 bars, oldest minute at the left.
void DrawHistory(TCanvas& canvas, const THistoryLayout& layout, const TColorSet& colors,
                 const TQualityHistory& history);

// Clears the timing picture and draws the frame, the cell borders and the texts.
void DrawTimingFrame(TCanvas& canvas, const TTimingLayout& layout, const TColorSet& colors);
// Colours the cells 0 to level, the rest in BackColor; level 0 to 30.
void DrawTimingLevel(TCanvas& canvas, const TTimingLayout& layout, const TColorSet& colors,
                     std::uint8_t level);

// Bar colour of a minute's quality 1..43: red (bad) to green (perfect).
TColor QualityColor(std::uint8_t q);
// Colour of timing cell i: red at 0 to green at 30; black above.
TColor TimingColor(int i);

} // namespace tempix
