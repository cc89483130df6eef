// The main window model on test doubles with its window, and its timers run by hand.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/MainDriver.h"
#include "gui/MainWindowView.h"

namespace tempix::test {

inline std::string SamplePath(const std::string& name) {
    return std::string(TEMPIX_SOURCE_DIR) + "/samples/" + name;
}

// The core tests' driver with a window on it. The timers are run by hand
// on the manual tick clock, so what the window shows never depends on the
// machine's speed. A replay path confirms the file choice.
struct GuiDriver : Driver {
    explicit GuiDriver(std::vector<std::string> params, const std::string& replayPath = "",
                       bool withTray = false)
        : Driver(std::move(params), !replayPath.empty(), replayPath),
          window(std::make_unique<MainWindowView>(model, withTray)) {}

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

    std::unique_ptr<MainWindowView> window;

  private:
    std::uint32_t elapsed_ = 0;
};

} // namespace tempix::test
