// The preferences dialog TForm2 on Qt: a modal, passive view of the model.
#pragma once

#include <QDialog>

#include <memory>

#include "gui/QtCanvas.h"
#include "tempix/core/Opt.h"

namespace Ui {
class Form2;
}

namespace tempix {

// Shows the model's controls on the widgets of the same names and hands
// every user action to the model's handler; the model decides everything.
// Enter presses OK (the default button), Esc Cancel, the close box leaves
// like Cancel. While it is open the program's timers go on.
class PrefsDialog final : public QDialog, public TForm2View {
  public:
    PrefsDialog(TForm2& model, QWidget* parent = nullptr);
    ~PrefsDialog() override;

    // TForm2View
    void ShowModal(TForm2& form) override;
    void Changed() override { Render(); }

    void Render();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc

  private:
    void Connect();
    // Runs a handler of the model, then shows its result; a handler that
    // set the modal result ends the dialog.
    template <typename F> void Handle(F&& handler);

    TForm2& model_;
    std::unique_ptr<Ui::Form2> ui_;
    QtCanvas swatch_;
    QtCanvas example_;
    unsigned shownSwatch_ = ~0U;
    unsigned shownExample_ = ~0U;
    bool rendering_ = false;
};

} // namespace tempix
