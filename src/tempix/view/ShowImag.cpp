// Colour set, layouts and drawing of the two pictures: quality history and signal timing.
#include "tempix/view/ShowImag.h"

#include <algorithm>

#include "tempix/decode/SQArr.h"
#include "tempix/view/Canvas.h"

namespace tempix {

namespace {

constexpr int HistoryMinutes = 60;
constexpr int MaxQuality = 43;
constexpr int TimingCells = 31;

// A canvas line: paints (x1, y1), stops one pixel before (x2, y2).
void Line(TCanvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// The first value whose limit the size is below, else the last value.
template <int N> int Step(int size, const int (&limits)[N], const int (&values)[N + 1]) {
    for (int i = 0; i < N; ++i) {
        if (size < limits[i]) {
            return values[i];
        }
    }
    return values[N];
}

// The pictures' brush is clear: this leaves the bitmap empty. The
// rectangle's outline lies outside the bitmap.
void ClearPicture(TCanvas& canvas) {
    canvas.Rectangle(-1, -1, canvas.Width() + 1, canvas.Height() + 1);
}

// One vertical column of timing cell i, from y 5 down to the bar's bottom.
void TimingColumn(TCanvas& canvas, const TTimingLayout& layout, int i, int j) {
    const int x = layout.cw * i + 5 + j;
    Line(canvas, x, 5, x, layout.bh + 5);
}

} // namespace

void InitColors(TColorSet& set, TColor background) {
    set.TextColor = RGBColour(0, 0, 0);
    set.StateColor = RGBColour(0, 0, 180);
    set.ErrColor = RGBColour(180, 0, 0);
    set.BackColor = background;
    set.GridColor = RGBColour(176, 176, 176);
}

void LayoutHistory(THistoryLayout& layout, int width, int height) {
    layout.cw = Step(width, {280, 340, 400, 460, 520}, {3, 4, 5, 6, 7, 8});
    layout.uh = Step(height, {111, 154, 197, 240}, {1, 2, 3, 4, 5});
    layout.xR = HistoryMinutes * layout.cw + 6;
    layout.yB = MaxQuality * layout.uh + 5;
    layout.Text100 = {HistoryMinutes * layout.cw + 12, 0};
    layout.Text50 = {HistoryMinutes * layout.cw + 12, 22 * layout.uh};
    layout.Text0 = {HistoryMinutes * layout.cw + 8, MaxQuality * layout.uh + 8};
    layout.Text1h = {0, MaxQuality * layout.uh + 11};
    layout.Text30min = {30 * layout.cw - 10, MaxQuality * layout.uh + 11};
}

void LayoutTiming(TTimingLayout& layout, int width, int height) {
    layout.cw = Step(width, {134, 165, 196, 227, 258}, {3, 4, 5, 6, 7, 8});
    layout.bh = height < 26 ? 1 : height - 24;
    layout.xR = TimingCells * layout.cw + 6;
    layout.yB = layout.bh + 6;
    layout.TextBad = {1, layout.bh + 9};
    layout.TextOk = {layout.xR - 5, layout.bh + 9};
}

void DrawHistoryFrame(TCanvas& canvas, const THistoryLayout& layout, const TColorSet& colors) {
    const int xR = layout.xR;
    const int yB = layout.yB;
    ClearPicture(canvas);

    canvas.SetPenColor(colors.GridColor);
    Line(canvas, 4, 4, 4, yB);
    Line(canvas, 4, 4, xR, 4);

    canvas.SetPenColor(colors.TextColor);
    Line(canvas, xR, 5, xR, yB);
    Line(canvas, 5, yB, xR, yB);
    for (const int y : {5, 22 * layout.uh + 5, yB}) {
        Line(canvas, xR, y, xR + 4, y);
    }
    for (const int x : {5, 30 * layout.cw, xR}) {
        Line(canvas, x, yB, x, yB + 4);
    }

    canvas.TextOutAt(layout.Text100.X, layout.Text100.Y, "100%");
    canvas.TextOutAt(layout.Text50.X, layout.Text50.Y, "50%");
    canvas.TextOutAt(layout.Text0.X, layout.Text0.Y, "0");
    canvas.TextOutAt(layout.Text1h.X, layout.Text1h.Y, "-1h");
    canvas.TextOutAt(layout.Text30min.X, layout.Text30min.Y, "-30min");

    FillHistoryPlot(canvas, layout);
}

void FillHistoryPlot(TCanvas& canvas, const THistoryLayout& layout) {
    canvas.SetPenColor(WindowColor);
    for (int n = HistoryMinutes; n >= 1; --n) {
        for (int j = 0; j <= layout.cw; ++j) {
            const int x = layout.cw * n + j;
            Line(canvas, x, 5, x, layout.yB);
        }
    }
}

void DrawHistory(TCanvas& canvas, const THistoryLayout& layout, const TColorSet& colors,
                 const TQualityHistory& history) {
    FillHistoryPlot(canvas, layout);
    const int bottom = layout.yB - 1;
    for (int i = 1; i <= HistoryMinutes; ++i) {
        // The history holds 0..43; anything above would leave the plot, so it draws as a full bar.
        const std::uint8_t q = std::min<std::uint8_t>(
            QualityAt(history, static_cast<std::uint8_t>(HistoryMinutes + 1 - i)), MaxQuality);
        const TColor bar = QualityColor(q);
        for (int j = 0; j < layout.cw; ++j) {
            canvas.SetPenColor(j == 0 || j == layout.cw - 1 ? colors.BackColor : bar);
            const int x = layout.cw * i + j;
            Line(canvas, x, bottom, x, bottom - q * layout.uh);
        }
    }
}

void DrawTimingFrame(TCanvas& canvas, const TTimingLayout& layout, const TColorSet& colors) {
    const int xR = layout.xR;
    const int yB = layout.yB;
    ClearPicture(canvas);

    canvas.SetPenColor(colors.TextColor);
    Line(canvas, 4, 4, 4, yB);
    Line(canvas, xR, 4, xR, yB);
    Line(canvas, 4, 4, xR, 4);
    Line(canvas, 4, yB, xR, yB);

    canvas.SetPenColor(colors.GridColor);
    for (int i = 0; i < TimingCells; ++i) {
        TimingColumn(canvas, layout, i, 0);
        TimingColumn(canvas, layout, i, layout.cw - 1);
    }

    canvas.TextOutAt(layout.TextBad.X, layout.TextBad.Y, "Bad");
    canvas.TextOutAt(layout.TextOk.X, layout.TextOk.Y, "Ok");
}

void DrawTimingLevel(TCanvas& canvas, const TTimingLayout& layout, const TColorSet& colors,
                     std::uint8_t level) {
    for (int i = 0; i < TimingCells; ++i) {
        canvas.SetPenColor(i <= level ? TimingColor(i) : colors.BackColor);
        for (int j = 1; j <= layout.cw - 2; ++j) {
            TimingColumn(canvas, layout, i, j);
        }
    }
}

TColor QualityColor(std::uint8_t q) {
    // Outside 1..43 no bar is drawn; the nearest end's colour keeps the result defined.
    const int n = std::clamp<int>(q, 1, MaxQuality);
    if (n <= 31) {
        return RGBColour(static_cast<std::uint8_t>(210 - 2 * (n - 1)), static_cast<std::uint8_t>(5 * (n - 1)),
                         0);
    }
    return RGBColour(static_cast<std::uint8_t>(150 - 12 * (n - 31)),
                     static_cast<std::uint8_t>(150 + (n - 31)), 0);
}

TColor TimingColor(int i) {
    if (i < 0 || i > 30) {
        return RGBColour(0, 0, 0);
    }
    if (i <= 25) {
        return RGBColour(static_cast<std::uint8_t>(200 - 2 * i), static_cast<std::uint8_t>(5 * i), 0);
    }
    return RGBColour(static_cast<std::uint8_t>(150 - 30 * (i - 25)),
                     static_cast<std::uint8_t>(125 + 10 * (i - 25)), 0);
}

} // namespace tempix
