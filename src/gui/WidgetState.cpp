// Putting a control's state from a model onto its widget, touching the widget only when it differs.
#include "gui/WidgetState.h"

#include <QLabel>

#include "gui/Hints.h"
#include "gui/QtCanvas.h"
#include "gui/QtDialogs.h"
#include "tempix/view/Controls.h"

namespace tempix {

void SetText(QLabel& label, const std::string& text) {
    const QString q = ToQString(text);
    if (label.text() != q) {
        label.setText(q);
    }
}

void SetColor(QWidget& widget, QPalette::ColorRole role, TColor color) {
    const QColor c = ToQColor(color);
    QPalette palette = widget.palette();
    if (palette.color(QPalette::Active, role) != c || palette.color(QPalette::Disabled, role) != c) {
        palette.setColor(role, c);
        widget.setPalette(palette);
    }
}

void SetBold(QWidget& widget, bool bold) {
    if (widget.font().bold() != bold) {
        QFont font = widget.font();
        font.setBold(bold);
        widget.setFont(font);
    }
}

void ShowLabel(QLabel& widget, const TLabel& label) {
    SetText(widget, label.Caption);
    SetColor(widget, QPalette::WindowText, label.FontColor);
    SetBold(widget, label.Bold);
    widget.setEnabled(label.Enabled);
    widget.setVisible(label.Visible);
    SetHint(widget, label.Hint, label.ShowHint);
}

} // namespace tempix
