// Hints as tooltips: the model's hint of a control or of the nearest group around it.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace tempix {

// Gives a widget the hint the model decided. A control without a hint of
// its own shows its group's, as the desktop does; one whose hints are
// switched off shows none at all, not even its group's.
void SetHint(QWidget& widget, const std::string& hint, bool showHint);

// The hint text wrapped at word boundaries into lines no wider than
// maxWidth pixels in the tooltip font.
QString WrapHint(const QString& text, int maxWidth);

// Shows the hints of the widgets given SetHint: each stays up holdMs
// milliseconds and is at most maxWidth pixels wide.
class HintFilter final : public QObject {
  public:
    HintFilter(int holdMs, int maxWidth, QObject* parent = nullptr)
        : QObject(parent), holdMs_(holdMs), maxWidth_(maxWidth) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int holdMs_;
    int maxWidth_;
};

} // namespace tempix
