// The pictures' drawing surface on a QImage: what the graphs draw on in tempix.
#include "gui/QtCanvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace tempix {

namespace {

// The system colour numbers the pictures can meet: the window background
// (the plot area) and the face of buttons and group boxes.
constexpr TColor SystemColorFlag = 0x80000000U;
constexpr TColor ClWindow = SystemColorFlag | 5U;
constexpr TColor ClBtnFace = SystemColorFlag | 15U;
constexpr TColor ClWindowText = SystemColorFlag | 8U;

} // namespace

QColor ToQColor(TColor color) {
    if ((color & 0xFF000000U) == SystemColorFlag) {
        const QPalette palette = QGuiApplication::palette();
        switch (color) {
        case ClWindow:
            return palette.color(QPalette::Base);
        case ClWindowText:
            return palette.color(QPalette::Text);
        case ClBtnFace:
            return palette.color(QPalette::Window);
        default:
            return palette.color(QPalette::Window);
        }
    }
    return QColor(static_cast<int>(color & 0xFFU), static_cast<int>((color >> 8) & 0xFFU),
                  static_cast<int>((color >> 16) & 0xFFU));
}

QtCanvas::QtCanvas(int width, int height, const QFont& font)
    : image_(width, height, QImage::Format_ARGB32_Premultiplied), font_(font) {
    image_.fill(Qt::transparent);
}

void QtCanvas::LineTo(int x, int y) {
    // A canvas line stops one pixel before its end point; QPainter paints
    // both ends, so draw to the pixel before it. Lines here are horizontal
    // or vertical; a slanted one ends on the last pixel of its own path.
    const int dx = x - x_;
    const int dy = y - y_;
    if (dx != 0 || dy != 0) {
        const int steps = std::max(std::abs(dx), std::abs(dy));
        const double t = static_cast<double>(steps - 1) / steps;
        const QPoint end(x_ + static_cast<int>(std::lround(dx * t)),
                         y_ + static_cast<int>(std::lround(dy * t)));
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(pen_, 0));
        p.drawLine(QPoint(x_, y_), end);
        ++version_;
    }
    x_ = x;
    y_ = y;
}

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), Qt::transparent);
    ++version_;
}

void QtCanvas::TextOutAt(int x, int y, const std::string& text) {
    QPainter p(&image_);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font_);
    p.setPen(Qt::black);
    const QFontMetrics metrics(font_);
    p.drawText(QPoint(x, y + metrics.ascent()), QString::fromLatin1(text.c_str()));
    ++version_;
}

} // namespace tempix
