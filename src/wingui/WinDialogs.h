// The common dialogs tempix.exe asks the user with: open, save, colour.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "platform/Dialogs.h"
#include "tempix/core/Opt.h"

namespace tempix {

// OpenDialog1 of the main window: no title of its own, no filter; a typed
// name need not exist yet (the read then fails the way a vanished file does).
class WinOpenDialog final : public OpenDialog {
  public:
    bool Execute(std::string& fileName) override;
    HWND Owner = nullptr;
};

// SaveDialog1 of the preferences, with the model's filter and default
// extension; it asks before an existing file is chosen.
class WinSaveDialog final : public TSaveDialog {
  public:
    bool Execute(const TSaveDialogRec& setup, std::string& fileName) override;
    HWND Owner = nullptr;
};

// ColorDialog1 of the preferences.
class WinColorDialog final : public TColorDialog {
  public:
    bool Execute(TColor& color) override;
    HWND Owner = nullptr;

  private:
    std::array<COLORREF, 16> custom_{}; // the user's own colours, kept between uses
};

// A "text|pattern|text|pattern" filter as the file dialogs take it: each
// part ended by a zero, the whole by another.
std::string FilterOf(const std::string& filter);

} // namespace tempix
