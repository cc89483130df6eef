// The preferences command of the main window: the dialog, then the changed settings applied, logged and
// saved.
#pragma once

namespace tempix {

class TForm2;
class TPrec1;

// Runs the dialog on copies of the live settings and colours and applies,
// logs and saves what the user changed. The main window is disabled
// meanwhile; its timers go on.
void EditPreferences(TPrec1& main, TForm2& form);
// Makes the main window's preferences command run EditPreferences with
// this dialog; both must live as long as the binding.
void BindPreferences(TPrec1& main, TForm2& form);

} // namespace tempix
