// The driver's open dialog and message boxes on Qt.
#pragma once

#include <QString>

#include <string>

#include "platform/Dialogs.h"

class QWidget;

namespace tempix {

// Texts of the core are 8-bit; paths on Linux are UTF-8, so both go
// through UTF-8.
inline QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// OpenDialog1 of the main window: no title of its own, no filter, no
// default extension; a typed name need not exist yet (the read then fails
// the way a vanished file does).
class QtOpenDialog final : public OpenDialog {
  public:
    explicit QtOpenDialog(QWidget* parent = nullptr) : parent_(parent) {}
    bool Execute(std::string& fileName) override;

  private:
    QWidget* parent_;
};

// A message box that does not block: the driver asks for it from inside
// timer ticks, and timers must go on while it is open. It has no owner
// window and closes with its OK button.
class QtMessageBox final : public UserMessageBox {
  public:
    void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;
};

// The blocking form, for the one message shown before any window exists
// (a second instance).
void ShowMessageAndWait(const std::string& text, const std::string& caption, MessageIcon icon);

} // namespace tempix
