// The preferences dialog TForm2 on Win32: a modal, passive view of the model.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "tempix/core/Opt.h"
#include "wingui/GdiCanvas.h"
#include "wingui/WinControls.h"

namespace tempix {

// Shows the model's controls on the resource's controls of the same names
// and hands every user action to the model's handler; the model decides
// everything. The four pages lie over the notebook's display area; the one
// in front is the model's PageIndex (a tab, or Ctrl+Tab, changes it).
// Enter presses OK (the default button), Esc Cancel, the close box leaves
// like Cancel. While it is open the program's timers go on.
class WinPrefsDialog final : public TForm2View {
  public:
    WinPrefsDialog(HINSTANCE instance, TForm2& model, HWND owner, HICON icon);
    ~WinPrefsDialog() override;
    WinPrefsDialog(const WinPrefsDialog&) = delete;
    WinPrefsDialog& operator=(const WinPrefsDialog&) = delete;

    // TForm2View
    void ShowModal(TForm2& form) override;
    void Changed() override { Render(); }

    void Render();
    HWND Handle() const { return wnd_; }

  private:
    static INT_PTR CALLBACK Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(int id, int code, HWND control);
    // Runs a handler of the model, then shows its result.
    template <typename F> void Handle(F&& handler);
    HWND Item(int id) const;
    void ShowPage(int index);

    TForm2& model_;
    HWND owner_;
    HWND wnd_ = nullptr;
    std::array<HWND, 4> pages_{};
    std::unique_ptr<WinControls> controls_;
    std::unique_ptr<GdiCanvas> swatch_;
    std::unique_ptr<GdiCanvas> example_;
    unsigned shownSwatch_ = ~0U;
    unsigned shownExample_ = ~0U;
    bool rendering_ = false;
};

} // namespace tempix
