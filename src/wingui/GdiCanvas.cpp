// The pictures' drawing surface on a GDI memory bitmap: what the graphs draw on in tempix.exe.
#include "wingui/GdiCanvas.h"

#include "wingui/WinControls.h"

namespace tempix {

// Draws into an off-screen 32-bit bitmap selected into its own memory device context, which Paint
// then copies to a window. The constructor selects bitmap and font, clears the surface and sets a
// black pen, so drawing can start at once. Lines, fills and texts raise version_, while moving the
// pen position or changing its colour does not. The font stays the caller's; bitmap, pens and
// context are released by the destructor.
GdiCanvas::GdiCanvas(int width, int height, HFONT font)
    : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    SelectObject(dc_, font);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
    Rectangle(0, 0, width, height);
    SetPenColor(0);
}

GdiCanvas::~GdiCanvas() {
    // GDI does not delete an object still selected into a context, so the old bitmap and pen go
    // back in first.
    SelectObject(dc_, oldBitmap_);
    if (oldPen_ != nullptr) {
        SelectObject(dc_, oldPen_);
        DeleteObject(pen_);
    }
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void GdiCanvas::SetPenColor(TColor color) {
    HPEN pen = CreatePen(PS_SOLID, 0, ToColorRef(color));
    HGDIOBJ old = SelectObject(dc_, pen);
    // Only the first call meets the context's own pen, which is kept for the destructor; later
    // calls get back a pen made here and delete it.
    if (oldPen_ == nullptr) {
        oldPen_ = old;
    } else {
        DeleteObject(old);
    }
    pen_ = pen;
}

void GdiCanvas::MoveTo(int x, int y) {
    MoveToEx(dc_, x, y, nullptr);
}

void GdiCanvas::LineTo(int x, int y) {
    ::LineTo(dc_, x, y);
    ++version_;
}

void GdiCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const RECT r{x1, y1, x2, y2};
    FillRect(dc_, &r, GetSysColorBrush(COLOR_BTNFACE));
    ++version_;
}

void GdiCanvas::TextOutAt(int x, int y, const std::string& text) {
    TextOutA(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
    ++version_;
}

void GdiCanvas::Paint(HDC dc, int x, int y) const {
    BitBlt(dc, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}

} // namespace tempix
