// The QImage drawing surface against the core's raster canvas: the same pixels for the same drawing.
#include "gui/QtCanvas.h"

#include <gtest/gtest.h>

#include <functional>

#include "tempix/decode/SQArr.h"
#include "tempix/view/RasterCanvas.h"
#include "tempix/view/ShowImag.h"

namespace tempix {
namespace {

// Passes everything on but the texts: the raster canvas records texts
// without glyphs, so only lines and rectangles can be compared by pixel.
class WithoutTexts final : public TCanvas {
  public:
    // Only a reference is kept, so the wrapped canvas has to outlive the wrapper.
    explicit WithoutTexts(TCanvas& inner) : inner_(inner) {}
    int Width() const override { return inner_.Width(); }
    int Height() const override { return inner_.Height(); }
    void SetPenColor(TColor color) override { inner_.SetPenColor(color); }
    void MoveTo(int x, int y) override { inner_.MoveTo(x, y); }
    void LineTo(int x, int y) override { inner_.LineTo(x, y); }
    void Rectangle(int x1, int y1, int x2, int y2) override { inner_.Rectangle(x1, y1, x2, y2); }
    void TextOutAt(int, int, const std::string&) override {}

  private:
    TCanvas& inner_;
};

QFont TestFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is in pixels and not in points, so the text comes out equally large whatever
    // resolution the screen reports.
    font.setPixelSize(10);
    return font;
}

// Draws the same on both surfaces and compares every pixel.
void ExpectSamePixels(int width, int height, const std::function<void(TCanvas&)>& draw, const char* what) {
    TRasterCanvas raster(width, height);
    QtCanvas qt(width, height, TestFont());
    // Both canvases are wrapped. If only the raster one were, the glyphs on the QImage would count
    // as wrong pixels.
    WithoutTexts rasterNoText(raster);
    WithoutTexts qtNoText(qt);
    draw(rasterNoText);
    draw(qtNoText);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor shown = qt.Image().pixelColor(x, y);
            // Where the raster canvas is transparent only the alpha is compared, as the colour
            // beneath a clear pixel has no meaning. Elsewhere the whole colour must match, alpha
            // included.
            const bool same =
                raster.IsTransparent(x, y) ? shown.alpha() == 0 : shown == ToQColor(raster.Pixel(x, y));
            // Every wrong pixel is counted, but only the first five are reported one by one: seven
            // wrong pixels give five messages and a total of 7.
            if (!same && ++wrong <= 5) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(QtCanvas, LinesStopOnePixelBeforeTheirEnd) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
    };
    // The lines run in all four directions, since the end to leave out lies on a different side in
    // each. The last ones have no length or lie partly or wholly outside the 12 by 12 bitmap.
    const Case cases[] = {
        {"rightwards", 1, 1, 5, 1}, {"leftwards", 8, 2, 3, 2},        {"downwards", 4, 0, 4, 9},
        {"upwards", 6, 9, 6, 2},    {"one pixel", 2, 7, 3, 7},        {"no length", 5, 5, 5, 5},
        {"clipped", -3, 4, 30, 4},  {"off the bitmap", 2, -1, 9, -1},
    };
    for (const Case& c : cases) {
        ExpectSamePixels(
            12, 12,
            [&](TCanvas& canvas) {
                canvas.SetPenColor(RGBColour(10, 200, 30));
                canvas.MoveTo(c.x0, c.y0);
                canvas.LineTo(c.x1, c.y1);
            },
            c.what);
    }
    // The comparison above would also pass if both canvases made the same mistake, so one line is
    // checked against fixed values: from 1 to 5 it paints columns 1 to 4 and leaves 5 clear.
    QtCanvas qt(12, 12, TestFont());
    qt.SetPenColor(RGBColour(1, 2, 3));
    qt.MoveTo(1, 1);
    qt.LineTo(5, 1);
    for (int x = 1; x <= 4; ++x) {
        EXPECT_EQ(qt.Image().pixelColor(x, 1), QColor(1, 2, 3)) << x;
    }
    EXPECT_EQ(qt.Image().pixelColor(5, 1).alpha(), 0) << "the end point stays clear";
}

TEST(QtCanvas, ClearBrushMakesPixelsTransparentAgain) {
    ExpectSamePixels(
        20, 10,
        [](TCanvas& canvas) {
            canvas.SetPenColor(RGBColour(200, 0, 0));
            // The whole bitmap is painted first, because a cleared pixel can be seen only where
            // there was colour before. Ending at 20 fills columns 0 to 19.
            for (int y = 0; y < 10; ++y) {
                canvas.MoveTo(0, y);
                canvas.LineTo(20, y);
            }
            canvas.Rectangle(3, 2, 8, 6);
            // This rectangle reaches past the left, right and bottom edges, so clipping is
            // compared as well.
            canvas.Rectangle(-1, 8, 21, 11);
        },
        "rectangles");
}

TEST(QtCanvas, TheGraphsComeOutAsOnTheRasterCanvas) {
    TColorSet colors;
    InitColors(colors, RGBColour(240, 240, 240));
    TQualityHistory history;
    ResetHistory(history);
    for (int q : {43, 1, 20, 31, 32, 42, 43, 43, 7}) {
        PushQuality(history, static_cast<std::uint8_t>(q));
    }
    ExpectSamePixels(
        341, 111,
        [&](TCanvas& canvas) {
            THistoryLayout layout;
            LayoutHistory(layout, canvas.Width(), canvas.Height());
            DrawHistoryFrame(canvas, layout, colors);
            DrawHistory(canvas, layout, colors, history);
        },
        "quality history");
    for (int level : {0, 17, 30}) {
        ExpectSamePixels(
            205, 45,
            [&](TCanvas& canvas) {
                TTimingLayout layout;
                LayoutTiming(layout, canvas.Width(), canvas.Height());
                DrawTimingFrame(canvas, layout, colors);
                DrawTimingLevel(canvas, layout, colors, static_cast<std::uint8_t>(level));
            },
            "signal timing");
    }
}

TEST(QtCanvas, TextsAreDrawnWithTheirTopLeftCornerAtThePoint) {
    QtCanvas qt(60, 30, TestFont());
    qt.TextOutAt(10, 8, "Ok");
    const QImage& image = qt.Image();
    int top = -1;
    int left = -1;
    // The break leaves only the inner loop; the condition on top ends the outer one. Rows are
    // searched for the top edge, then columns for the left one. If nothing was drawn both stay -1
    // and fail the lower limits below.
    for (int y = 0; y < image.height() && top < 0; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() != 0) {
                top = y;
                break;
            }
        }
    }
    for (int x = 0; x < image.width() && left < 0; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).alpha() != 0) {
                left = x;
                break;
            }
        }
    }
    EXPECT_GE(top, 8);
    // A few pixels of play are allowed, because a font leaves some room above its capitals and to
    // the left of a letter.
    EXPECT_LE(top, 12);
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 12);
}

TEST(QtCanvas, ColoursAreRedInTheLowByte) {
    // Three different components show any swap of the channels, which equal ones would hide.
    EXPECT_EQ(ToQColor(RGBColour(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(ToQColor(RGBColour(180, 0, 0)), QColor(180, 0, 0));
}

} // namespace
} // namespace tempix
