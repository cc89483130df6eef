// The main window model: start-up, the poll cycle, clock setting, shutdown.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TickClock.h"
#include "tempix/core/About.h"
#include "tempix/core/FrontEnd.h"
#include "tempix/core/Info.h"
#include "tempix/core/PortRetry.h"
#include "tempix/core/PreciseSet.h"
#include "tempix/core/Timer.h"
#include "tempix/decode/HdlEmp.h"
#include "tempix/decode/RobustDecoder.h"
#include "tempix/decode/SQArr.h"
#include "tempix/input/FileRead.h"
#include "tempix/settings/Typen.h"
#include "tempix/tray/TrayIcon.h"
#include "tempix/view/Canvas.h"
#include "tempix/view/Controls.h"
#include "tempix/view/RasterCanvas.h"
#include "tempix/view/ShowImag.h"
#include "tempix/view/Tips.h"

namespace tempix {

class SystemClock;
class SerialPort;
class Registry;
class Shell;
class OpenDialog;
class UserMessageBox;
class EInOutError;
class TForm2;

// What a setting attempt of one byte came to.
enum class TClockOutcome : std::uint8_t { None, Set, Failed, Refused };

// Observers of the driver's work: one call per byte, after it was logged.
class TDriverEvents {
  public:
    virtual ~TDriverEvents() = default;
    virtual void ByteDone(const TDecoderState& /*state*/, TClockOutcome /*clock*/) {}
    // Reception starts afresh (the port was lost, or opened again): what
    // was learnt from the bytes before is void.
    virtual void Restarted() {}
    // Set by an observer that looks only at the bytes that are minute
    // markers: it is then told of those alone (the clock is set only at
    // them without the second decoder).
    bool MarkersOnly = false;
};

// The fixed texts of the main window as they stand after start-up.
struct TMainTexts {
    const char* Caption;
    const char* ApplicationTitle;
    const char* TrayHint;
    const char* Label5;
    const char* Label12;
    const char* Label10;
    const char* Label19;
};

inline constexpr TMainTexts MainTexts = {
    "The Orvik Skyvane driver",
    "Skyvane",
    "Orvik Skyvane",
    "Time Receiver",
    "Orvik",
    "Skyvane",
    ProductVersion,
};

// The length class of a second pulse's byte; empty for a byte of no class.
std::string_view ImpulseLengthText(std::uint8_t value);

// The services the driver uses, supplied by the front end.
struct TDriverServices {
    TickClock& Ticks;
    SystemClock& Clock;
    SerialPort& Port;
    Registry& Store;
    Shell& Files;
    OpenDialog& OpenDialog1;
    UserMessageBox& Messages;
};

class TPrec1 {
  public:
    static constexpr const char* VersionText = ProductVersion;
    // The window's class name, by which FormShow finds it among the desktop's windows.
    static constexpr const char* WindowClassName = "TPrec1";
    // A single-border window that cannot be resized, with a system menu and a
    // minimise box but no maximise box, centred on the screen, shown at start.
    static constexpr int ClientWidth = 585;
    static constexpr int ClientHeight = 374;
    // Hint behaviour of the application: hints on, each shown for 10000 ms
    // and at most 250 pixels wide.
    static constexpr bool HintsOn = true;
    static constexpr int HintHidePause = 10000;
    static constexpr int HintMaxWidth = 250;
    // The fixed-pitch font of Label2, the bit picture.
    static constexpr const char* Label2FontName = "Courier New";

    TPrec1(TDriverServices services, std::vector<std::string> params);
    ~TPrec1();
    TPrec1(const TPrec1&) = delete;
    TPrec1& operator=(const TPrec1&) = delete;

    // Pictures drawn on the front end's own surfaces instead of the model's
    // raster canvases; both must outlive the model or be replaced first.
    // Redraws both pictures from the current state once the window exists.
    void UseCanvases(TCanvas& image1, TCanvas& image2);

    // Event handlers of the main window. Each tells the view once when it
    // changed what the window shows.
    void FormCreate();
    void FormShow();
    void SecTimerTimer();
    void CloseTimerTimer();
    void SystimerTimer();
    void TipTimerTimer();
    void MsgTimerTimer();
    void CloseApplication1Click();
    void CloseApplication2Click();
    void Settings2Click();
    void Info2Click();
    void Info3Click();
    void Info1Click();
    void OpenWindow1Click();
    void TrayIcon1Click();
    // The hint width for the application's show-hint event.
    void AppShowHint(int& hintMaxWidth) const { hintMaxWidth = HintMaxWidth; }
    // Runs the command of a menu item by the item's name ("Settings2", ...);
    // false for a name without a command (a submenu, an unknown name).
    bool MenuItemClick(const std::string& itemName);
    // Closing the main window from any source (close commands, close box).
    void Close();

    void Poll();
    // The poll's work at the tick now: every byte due, then the silence
    // check. The poll is its timer stopped, this, and the timer restarted.
    void PollWork(std::uint32_t now);
    // PollWork of a replay, for a scheduler that runs replay polls back to
    // back and has it inline there; eachByte: EachByte(), the same all
    // through a run.
    [[gnu::always_inline]] void ReplayPollWork(std::uint32_t now, bool eachByte) {
        if (Robust != nullptr) {
            PollWorkOf<true, true>(now, eachByte);
        } else {
            PollWorkOf<true, false>(now, eachByte);
        }
    }
    // Events is there and wants every byte, not just the markers.
    bool EachByte() const { return Events != nullptr && !Events->MarkersOnly; }
    // How often the poll runs once started.
    static constexpr std::uint32_t PollMs = 300;
    // Replay hands out one value per whole second after NextTick.
    static constexpr std::int32_t ReplayValueMs = 1000;
    // No byte for longer than this: the timing level drops, the pulse displays go.
    static constexpr std::int32_t NoDataMs = 2000;
    // Starts the poll's timer: a port that is open or a replay polls after
    // firstInterval; a port that is awaited is tried when its wait is over.
    void StartPolling(std::uint32_t firstInterval);
    // The port settings just came into force; asked: they ask for a port
    // (State Open). Such a port that did not open is awaited: tried again and
    // again until it opens.
    void WatchPort(bool asked);
    // The receiver as a service manager's status line shows it: open,
    // awaited (and why), replaying, or no port.
    std::string ReceiverStatus() const;
    // The whole seconds due at the tick now; nextTick moves on by them.
    std::uint32_t DueSeconds(std::uint32_t now, std::uint32_t& nextTick);
    void StepLevel();
    void DropLevel();
    void FormClose();
    void CheckSetClock();
    void SetClockFrom(const SYSTEMTIME& received, TMinuteRec& prev);
    bool SetClock(const SYSTEMTIME& t);
    // The program ends itself: the close comes one CloseTimer tick later.
    void StopSelf();

    // The status display.
    // True when a text changed.
    bool ShowSystemTime();
    void ShowAppMode();
    void ResetLabels();
    void ResetGraphs();
    void ResetHints();
    void ResetWindow();
    void RecordQuality();
    // Asks for the received time, the quality and the timing state as the
    // poll's byte has them; done by Render. Inlined into the poll, which
    // asks at every byte.
    [[gnu::always_inline]] void UpdateDisplays() {
        const TMinuteRec& prev = Decoder.Previous;
        TPulseState& pulse = Decoder.Pulse;
        if (prev.Follows) {
            display_.Received = true;
            display_.ReceivedSummer = prev.Summer;
            display_.ReceivedLocal = prev.LocalTime;
        }
        if (pulse.Marker) {
            display_.Quality = true;
        }
        if (pulse.ShownLevel != pulse.Level) {
            pulse.ShownLevel = pulse.Level;
            display_.TimingCells = true;
            display_.TimingLevel = pulse.Level;
            display_.TimingWord = true;
        }
    }
    void ShowReceivedTime();
    void ShowQuality();
    void ShowTimingState();
    void ShowImpulseBits(std::uint8_t value);
    void ShowImpulseLength(std::uint8_t value);
    // No byte for more than 2000 ms: the last impulse's picture and length go.
    void ClearImpulse();
    // What the poll shows is rendered when it is looked at, not at every
    // byte, minute marker or level step, so a replay at full speed does not
    // spend its time on texts and pixels nobody sees: this brings the
    // status controls, Image1 and Image2 up to date with what the poll and
    // the status routines asked for. The change notice runs it before
    // telling the view; a reader without a view calls it itself.
    void Render();

    bool Closed() const { return closed_; }
    // The last impulse shows (its byte), or the no-data test cleared it.
    bool ImpulseShown() const { return impulseShown_; }
    // True once replay has used up its file: EndOfFile set, nothing queued.
    // A front end may ask after every poll: the end of the file, unset
    // until then, is tested first.
    bool ReplayDone() const { return ComRec.Replay.EndOfFile && ComRec.Replay.Active && Replay.QueueEmpty(); }

    // Live state, one owner each.
    TOptRec ComRec;
    TDecoderState Decoder;
    TQualityHistory History;
    TColorSet Colors;
    TTipState Tips;
    THintMemory HintMemory;
    THistoryLayout HistoryLayout;
    TTimingLayout TimingLayout;
    TReplaySource Replay;
    std::string HelpFile = DefaultHelpFile;
    bool Enabled = true; // the main window accepts input
    bool UseRegistry = true;
    // The front end chose replay itself (tempixd --replay): replay whatever
    // the parameters hold, also beyond the 255 that the scan looks at.
    bool ReplayChosen = false;
    // The stored settings were read whole but their check value did not
    // match, so they were ignored; a front end may say so.
    bool StoredCheckMismatch = false;
    TWindowHandle MainWnd = 0;
    // Reopening the receiver's port after it went away or did not open.
    TPortRetry PortRetry;
    // Told once each time the port is awaited, gone or back, with a
    // sentence saying so, for a front end without windows; the window shows
    // the port state and its hint.
    std::function<void(TPortNotice, const std::string&)> PortNotices;

    // The preferences command; until it is bound the command does nothing.
    std::function<void()> EditPreferences;
    // Files the log must never be (the settings file; the replay file is
    // added when chosen), set by the front end before FormCreate.
    std::vector<TKeptFile> KeptFiles;
    // Why a log asked for at start-up could not be created, one sentence
    // each; the front end says them (StartNotices).
    std::vector<std::string> LogProblems;
    // What the window says once after start-up, in a message box with this
    // caption and on standard error: stored settings that were ignored,
    // then each log that could not be created. Empty when all went well.
    static constexpr const char* NoticeCaption = "Tempix";
    static constexpr const char* CheckMismatchNotice =
        "The stored settings were ignored: their check value does not match (was a value edited by hand?). "
        "The driver runs without them.";
    std::vector<std::string> StartNotices() const;

    TTimer SecTimer;
    TTimer CloseTimer;
    TTimer Systimer;
    TTimer MsgTimer;
    TTimer TipTimer;

    // The window as a window.
    std::string Caption;          // window caption
    std::string ApplicationTitle; // the task bar's
    TMenu MainMenu1;
    TMenu PopupMenu1;
    TIcon ApplicationIcon{"tempix", 1};
    // The notification-area icon, from FormCreate on.
    std::optional<TTrayIcon> TrayIcon1;
    TInfoForm InfoForm;

    // Status controls, by group box. A disabled group box takes input from
    // what it holds; its controls keep their colours.
    TGroupBox GroupBox2; // "System Values"
    TEdit Edit1;         // system time (UTC)
    TEdit Edit2;         // system date (UTC)
    TEdit Edit3;         // "(UTC) Greenwich Mean Time (GMT)"
    TGroupBox GroupBox4; // "Local Values"
    TEdit Edit4;         // local time
    TEdit Edit5;         // local date
    TEdit Edit6;         // the zone's standard name
    TGroupBox GroupBox7; // "Received Values"
    TLabel Label6;       // "Last received Time :"
    TEdit Edit9;         // "BST" or "UTC"
    TEdit Edit7;         // received time
    TEdit Edit8;         // received date
    TGroupBox StateBox;
    TLabel Label7;       // "Serial Port :"
    TLabel Label11;      // port name or port state
    TLabel Label8;       // "Application Mode :"
    TLabel Label9;       // application mode
    TGroupBox GroupBox3; // "Usefull Hints"
    TLabel ILab1;
    TLabel ILab2;
    TLabel ILab3;
    TLabel F1Lab;
    TLabel PressLab;
    TGroupBox RecQual;   // "Signal Quality History"
    TImage Image1;       // quality history, 341 x 111
    TGroupBox GroupBox5; // "Signal Timing"
    TImage Image2;       // signal timing, 205 x 45
    TGroupBox GroupBox1;
    TLabel Label20; // "Signal Timing State :"
    TLabel Label21; // timing state word
    TLabel Label3;  // "Last Impulse :"
    TLabel Label2;  // bit picture of the last byte
    TLabel Label1;  // "Last Impulse Length :"
    TLabel Label4;  // length class of the last byte
    TLabel Label16; // "Average Quality :"
    TLabel Label17; // average quality in percent
    TLabel Label14; // "Signal Errors during last minute :"
    TLabel Label15; // signal errors of the last minute
    // The title block.
    TLabel Label5;  // "Time Receiver"
    TLabel Label12; // "Orvik"
    TLabel Label10; // "Skyvane"
    TLabel Label19; // the version label
    TImage Image3;  // the vendor's picture

    // The front end; each may stay unset.
    TMainView* View = nullptr;
    TApplication* App = nullptr;
    TWindowList* Windows = nullptr;
    // Where the tray icon goes; set before FormCreate, and it must outlive
    // the model. Unset: an area that shows nothing.
    TNotifyArea* NotifyArea = nullptr;
    TDriverEvents* Events = nullptr;
    // The second decoder, when asked for: fed every byte, and its labels set
    // the clock instead of the strict rule.
    TRobustDecoder* Robust = nullptr;
    // How the clock is set: by default to the received second plus the
    // fixed 150 ms; with On, from the setting byte's arrival time.
    TPreciseSet PreciseSet;
    // The time the clock was last set to (asked of the system, taken or not).
    SYSTEMTIME LastSetTime{};

    // The background colour of the quality-history group box where no
    // window shows one.
    static constexpr TColor RecQualColor = RGBColour(240, 240, 240);
    // The pictures' default background: the colour the RecQual group box
    // shows, which a window sets before FormCreate.
    TColor RecQualBackground = RecQualColor;

  private:
    // The preferences command applies changed settings to the live state
    // and logs them the way the poll does.
    friend void EditPreferences(TPrec1& main, TForm2& form);

    template <typename F> void Logged(F&& record);
    // The settings block of the live settings in the log.
    void LogCurrentSettings();
    void LogError(const EInOutError& error);
    void SetUpControls();
    void SetUpMenus();
    void Changed();
    TApplication& Application();

    // Display work asked for and not yet done: the pictures in the order
    // they are drawn, then the texts, each with what it shows.
    struct TDisplayWork {
        bool HistoryFrame = false;
        bool HistoryBars = false;
        bool TimingFrame = false;
        bool TimingCells = false;
        std::uint8_t TimingLevel = 0;
        bool TimingWord = false;
        bool Quality = false;
        bool Received = false; // the minute below, as it was when it followed
        bool ReceivedSummer = false;
        SYSTEMTIME ReceivedLocal{};
        bool Impulse = false; // the last impulse below, or its clearing
    };
    void ShowTimingWord(std::uint8_t level);
    void ShowReceived(bool summer, const SYSTEMTIME& local);
    // The last impulse as the window shows it once rendered: its byte, or
    // nothing since the no-data test cleared it.
    void AskImpulse(bool shown, std::uint8_t value) {
        impulseShown_ = shown;
        impulseValue_ = value;
        display_.Impulse = true;
    }
    void NoteLogProblem(const TOptRec& rec);
    // The poll's work and its clock-setting step (MainPoll.h), with where
    // the bytes come from fixed (the replay file or the port) and, without
    // MayRobust, for a driver without the second decoder.
    template <bool FromReplay, bool MayRobust>
    [[gnu::always_inline]] void PollWorkOf(std::uint32_t now, bool eachByte);
    template <bool MayRobust> [[gnu::always_inline]] void ClockStep();

    // The open port lost its device at tick now: it is closed, and awaited.
    void PortLost(std::uint32_t now);
    // The awaited port's attempt, when due at tick now; the milliseconds
    // to the next poll.
    std::uint32_t TryPortAgain(std::uint32_t now);
    void SayPort(TPortNotice notice);
    // Reception restarts after a change of the port settings: the history,
    // the pulse state and both minutes' results go, and the window shows
    // the port state anew; the count of the minute goes on.
    void RestartReception();
    // Reception starts as at program start, after the port was lost or
    // opened again: the minute in progress and all that was learnt from
    // the bytes before (the second decoder's too) are gone.
    void ReceptionAfresh();

    TDriverServices sys_;
    std::vector<std::string> params_;
    TRasterCanvas ownImage1_;
    TRasterCanvas ownImage2_;
    TNoNotifyArea noNotifyArea_;
    TApplication noApp_;
    TDisplayWork display_;
    bool impulseShown_ = false;
    std::uint8_t impulseValue_ = 0;
    TClockOutcome outcome_ = TClockOutcome::None;
    bool created_ = false;
    bool closed_ = false;
};

} // namespace tempix
