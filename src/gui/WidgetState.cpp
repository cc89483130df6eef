// Putting a control's state from a model onto its widget, touching the widget only when it differs.
#include "gui/WidgetState.h"

#include <QApplication>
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

void SetColor(QWidget& widget, QPalette::ColorRole role, TColor color, bool enabled) {
    const QColor c = ToQColor(color);
    // What the widget would show disabled without a colour of its own: its
    // parent's, else the style's colour for its kind of widget.
    const QWidget* parent = widget.isWindow() ? nullptr : widget.parentWidget();
    const QColor disabled = enabled ? c
                                    : (parent != nullptr ? parent->palette() : QApplication::palette(&widget))
                                          .color(QPalette::Disabled, role);
    QPalette palette = widget.palette();
    if (palette.color(QPalette::Active, role) != c || palette.color(QPalette::Inactive, role) != c ||
        palette.color(QPalette::Disabled, role) != disabled) {
        palette.setColor(QPalette::Active, role, c);
        palette.setColor(QPalette::Inactive, role, c);
        palette.setColor(QPalette::Disabled, role, disabled);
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
    SetColor(widget, QPalette::WindowText, label.FontColor, label.Enabled);
    SetBold(widget, label.Bold);
    widget.setEnabled(label.Enabled);
    widget.setVisible(label.Visible);
    SetHint(widget, label.Hint, label.ShowHint);
}

} // namespace tempix
