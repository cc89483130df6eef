// The main window on test doubles: the model, its window, and a way to run its timers by hand.
#pragma once

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "gui/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/ScriptedSerialPort.h"
#include "platform/Shell.h"
#include "platform/SystemClock.h"
#include "platform/TickClock.h"
#include "support/Times.h"

namespace tempix::test {

// A message box that records what it was asked to show.
class RecordingMessages final : public MessageBox {
public:
    struct Message {
        std::string Text;
        std::string Caption;
        MessageIcon Icon;
    };
    void Show(const std::string& text, const std::string& caption, MessageIcon icon) override {
        Shown.push_back({text, caption, icon});
    }
    std::vector<Message> Shown;
};

inline std::string SamplePath(const std::string& name) { return std::string(TEMPIX_SOURCE_DIR) + "/samples/" + name; }

// The model with its window. The timers are run by hand on a manual tick
// clock, so what the window shows never depends on the machine's speed.
struct GuiDriver {
    explicit GuiDriver(std::vector<std::string> params, std::string replayPath = "", bool withTray = false)
        : clock(ticks, UtcToEpochMs(MakeTime(2024, 6, 1, 10, 0, 0, 0))), dialog(!replayPath.empty(), replayPath),
          model({ticks, clock, port, store, shell, dialog, messages}, std::move(params)),
          window(std::make_unique<MainWindow>(model, withTray)) {}

    // Runs the timers in their order for the given simulated time: polls
    // every 300 ms, the clock display every 100 ms, the hints every 10500 ms.
    void Run(std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms; t += 100) {
            ticks.Advance(100);
            elapsed_ += 100;
            if (model.SecTimer.Enabled && elapsed_ % 300 == 0) {
                model.SecTimerTimer();
            }
            model.SystimerTimer();
            if (elapsed_ % 10500 == 0) {
                model.TipTimerTimer();
            }
        }
    }

    ManualTickClock ticks{5000000};
    SimulatedSystemClock clock;
    ScriptedSerialPort port;
    MemoryRegistry store;
    RecordingShell shell;
    FixedOpenDialog dialog;
    RecordingMessages messages;
    TPrec1 model;
    std::unique_ptr<MainWindow> window;

private:
    std::uint32_t elapsed_ = 0;
};

} // namespace tempix::test
