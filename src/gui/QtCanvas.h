// The pictures' drawing surface on a QImage: what the graphs draw on in tempix.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

#include "tempix/view/Canvas.h"

namespace tempix {

// A colour of the colour set as Qt takes it: red in the low byte. System
// colours (high byte 0x80, as a stored background can be) come from the
// application's palette.
QColor ToQColor(TColor color);

// Draws pixel for pixel, antialiasing off, on a transparent ARGB image.
// The clear brush of the pictures makes pixels transparent again, so the
// group box behind shows through.
class QtCanvas final : public TCanvas {
  public:
    QtCanvas(int width, int height, const QFont& font);

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void SetPenColor(TColor color) override { pen_ = ToQColor(color); }
    void MoveTo(int x, int y) override {
        x_ = x;
        y_ = y;
    }
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOutAt(int x, int y, const std::string& text) override;

    const QImage& Image() const { return image_; }
    // Counts every change of the bitmap, so a view repaints only when it moved.
    unsigned Version() const { return version_; }

  private:
    QImage image_;
    QFont font_;
    QColor pen_{Qt::black};
    int x_ = 0;
    int y_ = 0;
    unsigned version_ = 0;
};

} // namespace tempix
