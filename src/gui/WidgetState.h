// Putting a control's state from a model onto its widget, touching the widget only when it differs.
#pragma once

#include <QPalette>

#include <string>

#include "tempix/view/ShowImag.h"

class QLabel;
class QWidget;

namespace tempix {
struct TLabel;
}

namespace tempix {

void SetText(QLabel& label, const std::string& text);
// A colour for every colour group: a disabled group box leaves its
// controls' colours as the model set them.
void SetColor(QWidget& widget, QPalette::ColorRole role, TColor color);
void SetBold(QWidget& widget, bool bold);
// Text, colour, boldness, state and hint of a static text.
void ShowLabel(QLabel& widget, const TLabel& label);

} // namespace tempix
