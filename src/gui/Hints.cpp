// Hints as tooltips: the model's hint of a control or of the nearest group around it.
#include "gui/Hints.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

#include "gui/QtDialogs.h"

namespace tempix {

namespace {
constexpr const char* HintProperty = "tempixHint";
constexpr const char* ShowHintProperty = "tempixShowHint";
} // namespace

void SetHint(QWidget& widget, const std::string& hint, bool showHint) {
    widget.setProperty(HintProperty, ToQString(hint));
    widget.setProperty(ShowHintProperty, showHint);
}

QString WrapHint(const QString& text, int maxWidth) {
    const QFontMetrics metrics(QToolTip::font());
    QStringList lines;
    QString line;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + ' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > maxWidth) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty()) {
        lines << line;
    }
    return lines.join('\n');
}

bool HintFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    // Only the first widget under the mouse decides; Qt would hand the
    // event on to the parents, and this filter sees each of them.
    bool ours = false;
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant show = w->property(ShowHintProperty);
        if (!show.isValid()) {
            continue;
        }
        ours = true;
        if (!show.toBool()) {
            break;
        }
        const QString hint = w->property(HintProperty).toString();
        if (!hint.isEmpty()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            QToolTip::showText(help->globalPos(), WrapHint(hint, maxWidth_), widget, QRect(), holdMs_);
            return true;
        }
    }
    if (!ours) {
        return false; // a widget of Qt's own (a file dialog): its own tooltips
    }
    QToolTip::hideText();
    return true;
}

} // namespace tempix
