// The main window model: start-up, the poll cycle, clock setting, shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tempix/core/About.h"
#include "tempix/view/Controls.h"
#include "tempix/core/Timer.h"
#include "tempix/decode/HdlEmp.h"
#include "tempix/decode/RobustDecoder.h"
#include "tempix/decode/SQArr.h"
#include "tempix/input/FileRead.h"
#include "tempix/settings/Typen.h"
#include "tempix/view/ShowImag.h"
#include "tempix/view/Tips.h"

namespace tempix {

class TickClock;
class SystemClock;
class SerialPort;
class Registry;
class Shell;
class OpenDialog;
class MessageBox;
class EInOutError;

// What a setting attempt of one byte came to.
enum class TClockOutcome : std::uint8_t { None, Set, Failed, Refused };

// The status display of the main window. The model calls it at the places
// the poll cycle fixes; a windowless front end may leave it all empty.
class TStatusView {
public:
    virtual ~TStatusView() = default;
    virtual void ResetWindow() {}
    virtual void ShowSystemTime() {}
    virtual void DrawHistory() {}
    virtual void ShowReceivedTime() {}
    virtual void ShowQuality() {}
    virtual void ShowTimingState() {}
    virtual void ShowImpulseBits(std::uint8_t /*value*/) {}
    virtual void ShowImpulseLength(std::uint8_t /*value*/) {}
    virtual void ClearImpulse() {}
    virtual void ShowHints() {}
    virtual void LabelsChanged() {}
    virtual void RestoreWindow() {}
};

// Observers of the driver's work: one call per byte, after it was logged.
class TDriverEvents {
public:
    virtual ~TDriverEvents() = default;
    virtual void ByteDone(const TDecoderState& /*state*/, TClockOutcome /*clock*/) {}
};

// The services the driver uses, supplied by the front end.
struct TDriverServices {
    TickClock& Ticks;
    SystemClock& Clock;
    SerialPort& Port;
    Registry& Store;
    Shell& Files;
    OpenDialog& OpenDialog1;
    MessageBox& Messages;
};

class TPrec1 {
public:
    static constexpr const char* VersionText = ProductVersion;

    TPrec1(TDriverServices services, std::vector<std::string> params);

    // Event handlers.
    void FormCreate();
    void SecTimerTimer() { Poll(); }
    void CloseTimerTimer() { Close(); }
    void SystimerTimer();
    void TipTimerTimer();
    void MsgTimerTimer();
    // Closing the main window from any source.
    void Close();

    void Poll();
    void StartPolling(std::uint32_t firstInterval);
    std::uint32_t DueSeconds(std::uint32_t& nextTick);
    void StepLevel();
    void DropLevel();
    void FormClose();
    void CheckSetClock();
    void SetClockFrom(const SYSTEMTIME& t, TMinuteRec& minute);
    bool SetClock(const SYSTEMTIME& t);
    // The program ends itself: the close comes one CloseTimer tick later.
    void StopSelf();

    // The status operations the poll calls.
    void ResetWindow();
    void ShowSystemTime();
    void RecordQuality();
    void UpdateDisplays();

    bool Closed() const { return closed_; }
    // True once replay has used up its file: EndOfFile set, nothing queued.
    bool ReplayDone() const;

    // Live state, one owner each.
    TOptRec ComRec;
    TDecoderState Decoder;
    TQualityHistory History;
    TColorSet Colors;
    TTipState Tips;
    TReplaySource Replay;
    std::string HelpFile = DefaultHelpFile;
    bool Enabled = true; // the main window accepts input
    bool UseRegistry = true;
    // The front end chose replay itself (tempixd --replay): replay whatever
    // the parameters hold, also beyond the 255 that the scan looks at.
    bool ReplayChosen = false;

    TTimer SecTimer;
    TTimer CloseTimer;
    TTimer Systimer;
    TTimer MsgTimer;
    TTimer TipTimer;

    TLabel Label6;  // "Last received Time :"
    TLabel Label19; // the version label

    TStatusView* View = nullptr;
    TDriverEvents* Events = nullptr;
    // The second decoder, when asked for: fed every byte, and its labels set
    // the clock instead of the strict rule.
    TRobustDecoder* Robust = nullptr;

    // The background colour of the quality-history group box.
    static constexpr TColor RecQualColor = RGB(240, 240, 240);

private:
    template <typename F> void Logged(F&& record);
    void LogError(const EInOutError& error);

    TDriverServices sys_;
    std::vector<std::string> params_;
    TStatusView nullView_;
    TClockOutcome outcome_ = TClockOutcome::None;
    bool closed_ = false;
};

} // namespace tempix
