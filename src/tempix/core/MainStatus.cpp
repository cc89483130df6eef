// The main window's status display: clocks, received time, port, mode, quality, timing, last impulse.
#include "tempix/core/Main.h"

#include <cmath>
#include <utility>

#include "platform/SystemClock.h"
#include "tempix/log/StrFkt.h"

namespace tempix {

// The values with a text have their ones packed at the top, and each further zero from the bottom
// stands for a longer impulse: 248 is 11111000 and gives "app. 140ms". A pattern with a gap, such
// as 250 (11111010), gives an empty text.
std::string_view ImpulseLengthText(std::uint8_t value) {
    switch (value) {
    case 255:
        return "0 ms";
    case 254:
        return "app. 70ms";
    case 252:
        return "app. 100ms";
    case 248:
        return "app. 140ms";
    case 240:
        return "app. 180ms";
    case 224:
        return "app. 210ms";
    case 192:
        return "app. 250ms";
    case 128:
        return "app. 280ms";
    case 0:
        return "> 280ms";
    default:
        return "";
    }
}

namespace {

bool SetText(std::string& field, std::string text) {
    if (field == text) {
        return false;
    }
    field = std::move(text);
    return true;
}

} // namespace

bool TPrec1::ShowSystemTime() {
    const SYSTEMTIME utc = sys_.Clock.GetSystemTime();
    bool changed = SetText(Edit1.Text, FormatTime(utc, ComRec.TimeFormat));
    // The |= form runs SetText even when an earlier field has changed; a short-circuiting || would
    // leave the later fields stale.
    changed |= SetText(Edit2.Text, FormatDate(utc, ComRec.DateFormat));
    const SYSTEMTIME local = sys_.Clock.GetLocalTime();
    changed |= SetText(Edit4.Text, FormatTime(local, ComRec.TimeFormat));
    changed |= SetText(Edit5.Text, FormatDate(local, ComRec.DateFormat));
    changed |= SetText(Edit6.Text, sys_.Clock.TimeZoneName());
    return changed;
}

void TPrec1::ShowAppMode() {
    if (ComRec.OneSync) {
        Label9.Caption = "Close after next receive";
        Label9.FontColor = Colors.StateColor;
        Label9.Bold = true;
    } else {
        Label9.Caption = "Program is permanently active";
        Label9.FontColor = Colors.TextColor;
        Label9.Bold = false;
    }
}

void TPrec1::ResetLabels() {
    if (ComRec.State == TPortState::Open) {
        // A port number outside 1..20 cannot be open; shown as not selected.
        const bool known = ComRec.ComPort >= 1 && ComRec.ComPort <= PortNames.size();
        Label11.Caption = known ? PortNames[ComRec.ComPort - 1U] : PortStateText(TPortState::NotSelected);
        Label11.FontColor = known ? Colors.StateColor : Colors.ErrColor;
    } else {
        const char* text = PortStateText(ComRec.State);
        // A state without a text of its own reads as a port that could not be opened.
        Label11.Caption = *text != '\0' ? text : PortStateText(TPortState::NotOpened);
        Label11.FontColor = Colors.ErrColor;
    }
    ShowAppMode();
    for (TLabel* label : {&Label15, &Label17, &Label21, &Label2, &Label4}) {
        label->Caption.clear();
    }
    // Texts asked for before are gone with this.
    display_.TimingWord = false;
    display_.Quality = false;
    display_.Received = false;
    display_.Impulse = false;
    // With this false, an impulse request makes Render clear the two impulse labels instead of
    // bringing back the old pattern.
    impulseShown_ = false;
    Edit7.Text = " --- --- ---";
    Edit8.Text = " --- --- --- --- --- ";
    Edit9.Text = " ---- ";
    Label6.FontColor = Colors.ErrColor;
    Label19.FontColor = Colors.StateColor;
}

// Works out both layouts from the image sizes, so SetUpControls must have run, and requests the
// frames for Render to draw. Pending bars and cells are dropped; a caller that wants them back
// sets their flags afterwards, as UseCanvases does.
void TPrec1::ResetGraphs() {
    LayoutHistory(HistoryLayout, Image1.Width, Image1.Height);
    LayoutTiming(TimingLayout, Image2.Width, Image2.Height);
    // A frame clears what was drawn before it.
    display_.HistoryFrame = true;
    display_.HistoryBars = false;
    display_.TimingFrame = true;
    display_.TimingCells = false;
}

void TPrec1::ResetHints() {
    ClearHints(ILab1, ILab2, ILab3, F1Lab, PressLab);
    // A replay is the byte source itself, whatever the port: its hints are
    // about the recorded reception, not about a receiver that is not read.
    Tips.PortState = ComRec.Replay.Active ? TPortState::Open : ComRec.State;
    // Both levels start in the range that ShowTimingWord calls Normal, above 28, so the first
    // TipTimerTimer after a reset gives ShowHints a good previous level.
    Tips.Level = 30;
    Tips.PrevLevel = 30;
    Tips.Minutes = 22;
    Tips.SetFailed = false;
    Tips.DiffTooHigh = false;
}

void TPrec1::ResetWindow() {
    ResetGraphs();
    ResetLabels();
    ResetHints();
}

// Adds to the history on a marker pulse only. A quality outside 1..43 is stored as 1: 0 and 44
// both become 1, which ShowQuality shows as 42 errors.
void TPrec1::RecordQuality() {
    if (!Decoder.Pulse.Marker) {
        return;
    }
    const std::uint8_t q = Decoder.Previous.Quality;
    PushQuality(History, (q >= 1 && q <= 43) ? q : std::uint8_t{1});
    display_.HistoryBars = true;
}

void TPrec1::ShowReceivedTime() {
    ShowReceived(Decoder.Previous.Summer, Decoder.Previous.LocalTime);
}

// TimeFormat is the position in the preferences dialog's time list, where setting the lowest bit
// picks the form without seconds: 0 (HH:MM:SS) becomes 1 (HH:MM), 2 becomes 3, and 1 and 3 stay.
void TPrec1::ShowReceived(bool summer, const SYSTEMTIME& local) {
    Edit9.Text = summer ? "BST" : "UTC";
    // The received time is a whole minute: never with seconds.
    Edit7.Text = FormatTime(local, static_cast<std::uint8_t>(ComRec.TimeFormat | 1U));
    // Positions 5 and 6 of the dialog's date list, the two MMMMM forms, are replaced by 1,
    // DD/MM/JJJJ.
    Edit8.Text = FormatDate(local, ComRec.DateFormat <= 4 ? ComRec.DateFormat : std::uint8_t{1});
}

void TPrec1::ShowQuality() {
    const std::uint8_t q = QualityAt(History, 1);
    // The quality is out of 43 and the rest are errors: 40 shows 3. The state colour allows at
    // most 8 errors.
    Label15.Caption = std::to_string(43 - int{q});
    Label15.FontColor = q >= 35 ? Colors.StateColor : Colors.ErrColor;
    // nearbyint rounds in the default mode: halves to the even neighbour.
    const auto p = static_cast<long>(std::nearbyint(AverageQuality(History) / 43.0 * 100.0));
    Label17.Caption = std::to_string(p) + " %";
    // The limit is tested on the rounded figure: an average of 17 is 39.53 %, rounds to 40 and
    // escapes the error colour.
    Label17.FontColor = p < 40 ? Colors.ErrColor : Colors.TextColor;
}

void TPrec1::ShowTimingState() {
    TPulseState& pulse = Decoder.Pulse;
    // Remembers the level on display, which UseCanvases needs to repaint a new surface after
    // Pulse.Level has moved on.
    pulse.ShownLevel = pulse.Level;
    display_.TimingCells = true;
    display_.TimingLevel = pulse.Level;
    ShowTimingWord(pulse.Level);
}

void TPrec1::ShowTimingWord(std::uint8_t level) {
    if (level == 0) {
        Label21.Caption = "No Receive";
        Label21.FontColor = Colors.ErrColor;
    } else if (level <= 28) {
        Label21.Caption = "Bad Receive ";
        Label21.FontColor = Colors.ErrColor;
    } else {
        Label21.Caption = "Normal";
        Label21.FontColor = Colors.StateColor;
    }
}

void TPrec1::Render() {
    // Requests are taken and cleared before drawing, so one raised during this pass waits for the
    // next. Being flags, repeated requests for the same item are served by one drawing.
    const TDisplayWork work = display_;
    display_ = TDisplayWork{};
    if (work.HistoryFrame) {
        DrawHistoryFrame(*Image1.Canvas, HistoryLayout, Colors);
    }
    if (work.HistoryBars) {
        DrawHistory(*Image1.Canvas, HistoryLayout, Colors, History);
    }
    if (work.TimingFrame) {
        DrawTimingFrame(*Image2.Canvas, TimingLayout, Colors);
    }
    if (work.TimingCells) {
        DrawTimingLevel(*Image2.Canvas, TimingLayout, Colors, work.TimingLevel);
    }
    if (work.TimingWord) {
        ShowTimingWord(work.TimingLevel);
    }
    if (work.Quality) {
        ShowQuality();
    }
    if (work.Received) {
        ShowReceived(work.ReceivedSummer, work.ReceivedLocal);
    }
    if (work.Impulse) {
        if (impulseShown_) {
            ShowImpulseBits(impulseValue_);
            ShowImpulseLength(impulseValue_);
        } else {
            ClearImpulse();
        }
    }
}

void TPrec1::ShowImpulseBits(std::uint8_t value) {
    // Written in place: nine characters fit the string's inline storage, so
    // a pulse costs no allocation and no copy.
    std::string& picture = Label2.Caption;
    picture.resize(9);
    picture[0] = ' ';
    for (int bit = 7; bit >= 0; --bit) {
        // Bit 7 lands at index 1 and bit 0 at index 8, after the leading blank: 248 gives "
        // #####___".
        picture[static_cast<std::size_t>(8 - bit)] = ((value >> bit) & 1U) != 0 ? '#' : '_';
    }
}

// A value without a length text empties the label, so an older length is not left standing beside
// a newer bit picture.
void TPrec1::ShowImpulseLength(std::uint8_t value) {
    const std::string_view text = ImpulseLengthText(value);
    if (Label4.Caption != text) {
        Label4.Caption.assign(text.data(), text.size());
    }
}

void TPrec1::ClearImpulse() {
    Label2.Caption.clear();
    Label4.Caption.clear();
}

} // namespace tempix
