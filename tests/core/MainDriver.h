// The main window model on test doubles, shared by the tests of the core.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decode/MsfFrame.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SystemClock.h"
#include "platform/TickClock.h"
#include "support/ScriptedSerialPort.h"
#include "support/Times.h"
#include "tempix/core/Main.h"

namespace tempix::test {

class RecordingMessages final : public UserMessageBox {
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

struct Broadcast {
    std::uint32_t Sent = 0; // seconds sent so far

    std::uint8_t Next() {
        const std::uint32_t second = Sent++;
        const unsigned minute = second / 60 + 1; // the minute at the next marker
        const auto bytes = FrameBytes(Frame(2024, 6, 1, 6, 11, minute, true));
        return bytes[second % 60];
    }
    std::vector<std::uint8_t> Next(std::uint32_t count) {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t i = 0; i < count; ++i) {
            bytes.push_back(Next());
        }
        return bytes;
    }
    // The UTC minute the latest byte sent belongs to.
    SYSTEMTIME Now() const { return Utc(2024, 6, 1, 10, static_cast<int>((Sent - 1) / 60)); }
};

// Every clock setting, with the minute that was on air when it was made,
// and every minute a marker closed.
struct SettingLog final : TDriverEvents {
    explicit SettingLog(const Broadcast& air) : Air(air) {}
    void ByteDone(const TDecoderState& state, TClockOutcome clock) override {
        ++Bytes;
        if (clock == TClockOutcome::Set) {
            Set.push_back({state.Previous.UtcTime, Air.Now()});
        }
        if (state.Pulse.Marker) {
            Minutes.push_back(state.Previous);
        }
    }
    void Restarted() override { ++Restarts; }
    const Broadcast& Air;
    std::uint32_t Bytes = 0;
    std::vector<std::pair<SYSTEMTIME, SYSTEMTIME>> Set; // set to, on air
    std::vector<TMinuteRec> Minutes;
    int Restarts = 0;
};

// A driver on the port that the broadcast feeds, its settings recorded,
// three seconds after start-up.
struct OnAir {
    explicit OnAir(std::vector<std::string> params) : d(std::move(params)) {
        d.model.Events = &settings;
        d.model.FormCreate();
        d.ticks.Advance(3000);
    }
    // One second of the signal: its byte arrives and the driver polls.
    void Second() {
        d.port.Arrive({air.Next()});
        d.PollAfter(1000);
    }
    Driver d;
    Broadcast air;
    SettingLog settings{air};
};

} // namespace tempix::test
