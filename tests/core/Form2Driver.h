// The preferences dialog on test doubles: scripted dialogs, a scripted modal loop, a port list.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SystemClock.h"
#include "platform/TickClock.h"
#include "support/ScriptedSerialPort.h"
#include "support/Times.h"
#include "tempix/core/Opt.h"

namespace tempix::test {

// Answers with the next prepared name; cancels when none is left.
class ScriptedSaveDialog final : public TSaveDialog {
  public:
    bool Execute(const TSaveDialogRec& setup, std::string& fileName) override {
        Setups.push_back(setup);
        if (Answers.empty()) {
            return false;
        }
        fileName = Answers.front();
        Answers.erase(Answers.begin());
        return true;
    }
    std::vector<std::string> Answers;
    std::vector<TSaveDialogRec> Setups;
};

// Confirms Chosen, or cancels; records the colour it was preset with.
class ScriptedColorDialog final : public TColorDialog {
  public:
    bool Execute(TColor& color) override {
        Presets.push_back(color);
        if (!Confirm) {
            return false;
        }
        color = Chosen;
        return true;
    }
    bool Confirm = true;
    TColor Chosen = 0;
    std::vector<TColor> Presets;
};

// The modal loop: runs the script as the user's events, then, when the
// script did not close the dialog, its close box.
class ScriptedForm2View final : public TForm2View {
  public:
    void ShowModal(TForm2& form) override {
        ++Shown;
        if (Script) {
            Script(form);
        }
        if (form.ModalResult == TModalResult::None) {
            form.FormClose();
        }
    }
    void Changed() override { ++Changes; }
    std::function<void(TForm2&)> Script;
    int Shown = 0;
    int Changes = 0;
};

class MessageLog final : public UserMessageBox {
  public:
    void Show(const std::string& text, const std::string& caption, MessageIcon) override {
        Shown.push_back(caption + ": " + text);
    }
    std::vector<std::string> Shown;
};

// Lists ports under the hardware key as the synthesised one does.
inline void ListInRegistry(MemoryRegistry& reg, const std::vector<std::string>& ports) {
    reg.OpenKey("\\HARDWARE\\DeviceMap\\SerialComm\\", true);
    int n = 0;
    for (const std::string& p : ports) {
        reg.WriteString("\\Device\\tty" + std::to_string(n++), p);
    }
    reg.CloseKey();
}

// The dialog alone, on doubles; the clock stands at 2024-06-01 10:00 UTC.
struct Form2Driver {
    Form2Driver()
        : clock(ticks, UtcToEpochMs(MakeTime(2024, 6, 1, 10, 0, 0, 150))),
          form({port, store, shell, clock, messages, saveDialog, colorDialog}) {
        form.View = &view;
    }
    ManualTickClock ticks{5000000};
    SimulatedSystemClock clock;
    ScriptedSerialPort port;
    MemoryRegistry store;
    RecordingShell shell;
    MessageLog messages;
    ScriptedSaveDialog saveDialog;
    ScriptedColorDialog colorDialog;
    ScriptedForm2View view;
    TForm2 form;
};

} // namespace tempix::test
