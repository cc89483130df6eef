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
// The model's colour for a control the model enables, in every colour
// group: a disabled group box leaves its controls' colours as the model set
// them. A control the model disables takes the colour for the active and
// inactive groups only, so that the style greys it as it greys any
// disabled control.
void SetColor(QWidget& widget, QPalette::ColorRole role, TColor color, bool enabled);
void SetBold(QWidget& widget, bool bold);
// Text, colour, boldness, state and hint of a static text.
void ShowLabel(QLabel& widget, const TLabel& label);

} // namespace tempix
