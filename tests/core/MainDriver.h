// The main window model on test doubles, shared by the tests of the core.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/ScriptedSerialPort.h"
#include "platform/Shell.h"
#include "platform/SystemClock.h"
#include "platform/TickClock.h"
#include "support/Times.h"
#include "tempix/core/Main.h"

namespace tempix::test {

class RecordingMessages final : public MessageBox {
  public:
    void Show(const std::string& text, const std::string& caption, MessageIcon icon) override {
        Shown.push_back(caption + ": " + text);
        Icons.push_back(icon);
    }
    std::vector<std::string> Shown;
    std::vector<MessageIcon> Icons;
};

// Counts the change notices of the model.
class CountingView final : public TMainView {
public:
    void Changed() override { ++Changes; }
    int Changes = 0;
};

inline SYSTEMTIME Utc(int y, int mo, int d, int h, int mi) {
    return MakeTime(y, mo, d, h, mi, 0, 150);
}

// A driver on test doubles: a manual tick clock, a simulated system clock,
// a scripted port, an in-memory registry.
struct Driver {
    explicit Driver(std::vector<std::string> params, bool confirmReplay = true, std::string replayPath = "")
        : clock(ticks, UtcToEpochMs(Utc(2024, 6, 1, 10, 0))), dialog(confirmReplay, std::move(replayPath)),
          model({ticks, clock, port, store, shell, dialog, messages}, std::move(params)) {}

    ManualTickClock ticks{5000000};
    SimulatedSystemClock clock;
    ScriptedSerialPort port;
    MemoryRegistry store;
    RecordingShell shell;
    FixedOpenDialog dialog;
    RecordingMessages messages;
    TPrec1 model;

    // A minute marker closing a minute of the given quality, recorded as
    // the poll records it.
    void RecordMinute(std::uint8_t quality) {
        model.Decoder.Pulse.Marker = true;
        model.Decoder.Previous.Quality = quality;
        model.RecordQuality();
    }

    // Runs the poll after the given milliseconds, and renders what it
    // asked for, as a window looking at the model would.
    void PollAfter(std::uint32_t ms) {
        ticks.Advance(ms);
        model.Poll();
        model.Render();
    }
};

} // namespace tempix::test
