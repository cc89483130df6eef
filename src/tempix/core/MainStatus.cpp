// The main window's status display: clocks, received time, port, mode, quality, timing, last impulse.
#include "tempix/core/Main.h"

#include <cmath>

#include "platform/SystemClock.h"
#include "tempix/log/StrFkt.h"

namespace tempix {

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

void TPrec1::ShowSystemTime() {
    const SYSTEMTIME utc = sys_.Clock.GetSystemTime();
    Edit1.Text = FormatTime(utc, ComRec.TimeFormat);
    Edit2.Text = FormatDate(utc, ComRec.DateFormat);
    const SYSTEMTIME local = sys_.Clock.GetLocalTime();
    Edit4.Text = FormatTime(local, ComRec.TimeFormat);
    Edit5.Text = FormatDate(local, ComRec.DateFormat);
    Edit6.Text = sys_.Clock.TimeZoneName();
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
    if (ComRec.State == 1) {
        // A port number outside 1..20 cannot be open; shown as not selected.
        const bool known = ComRec.ComPort >= 1 && ComRec.ComPort <= PortNames.size();
        Label11.Caption = known ? PortNames[ComRec.ComPort - 1U] : PortStateText(2);
        Label11.FontColor = known ? Colors.StateColor : Colors.ErrColor;
    } else {
        const char* text = PortStateText(ComRec.State);
        // A state without a text of its own reads as a port that could not be opened.
        Label11.Caption = *text != '\0' ? text : PortStateText(4);
        Label11.FontColor = Colors.ErrColor;
    }
    ShowAppMode();
    for (TLabel* label : {&Label15, &Label17, &Label21, &Label2, &Label4}) {
        label->Caption.clear();
    }
    Edit7.Text = " --- --- ---";
    Edit8.Text = " --- --- --- --- --- ";
    Edit9.Text = " ---- ";
    Label6.FontColor = Colors.ErrColor;
    Label19.FontColor = Colors.StateColor;
}

void TPrec1::ResetGraphs() {
    LayoutHistory(HistoryLayout, Image1.Width, Image1.Height);
    LayoutTiming(TimingLayout, Image2.Width, Image2.Height);
    // A frame clears what was drawn before it.
    pictures_ = TPictureWork{true, false, true, false, 0};
}

void TPrec1::ResetHints() {
    ClearHints(ILab1, ILab2, ILab3, F1Lab, PressLab);
    Tips.PortState = ComRec.State;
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

void TPrec1::RecordQuality() {
    if (!Decoder.Pulse.Marker) {
        return;
    }
    const std::uint8_t q = Decoder.Previous.Quality;
    PushQuality(History, (q >= 1 && q <= 43) ? q : std::uint8_t{1});
    pictures_.HistoryBars = true;
}

void TPrec1::UpdateDisplays() {
    if (Decoder.Previous.Follows) {
        ShowReceivedTime();
    }
    if (Decoder.Pulse.Marker) {
        ShowQuality();
    }
    if (Decoder.Pulse.ShownLevel != Decoder.Pulse.Level) {
        ShowTimingState();
    }
}

void TPrec1::ShowReceivedTime() {
    const TMinuteRec& prev = Decoder.Previous;
    Edit9.Text = prev.Summer ? "BST" : "UTC";
    // The received time is a whole minute: never with seconds.
    Edit7.Text = FormatTime(prev.LocalTime, static_cast<std::uint8_t>(ComRec.TimeFormat | 1U));
    Edit8.Text = FormatDate(prev.LocalTime, ComRec.DateFormat <= 4 ? ComRec.DateFormat : std::uint8_t{1});
}

void TPrec1::ShowQuality() {
    const std::uint8_t q = QualityAt(History, 1);
    Label15.Caption = std::to_string(43 - int{q});
    Label15.FontColor = q >= 35 ? Colors.StateColor : Colors.ErrColor;
    // nearbyint rounds in the default mode: halves to the even neighbour.
    const auto p = static_cast<long>(std::nearbyint(AverageQuality(History) / 43.0 * 100.0));
    Label17.Caption = std::to_string(p) + " %";
    Label17.FontColor = p < 40 ? Colors.ErrColor : Colors.TextColor;
}

void TPrec1::ShowTimingState() {
    TPulseState& pulse = Decoder.Pulse;
    pulse.ShownLevel = pulse.Level;
    pictures_.TimingCells = true;
    pictures_.TimingLevel = pulse.Level;
    if (pulse.Level == 0) {
        Label21.Caption = "No Receive";
        Label21.FontColor = Colors.ErrColor;
    } else if (pulse.Level <= 28) {
        Label21.Caption = "Bad Receive ";
        Label21.FontColor = Colors.ErrColor;
    } else {
        Label21.Caption = "Normal";
        Label21.FontColor = Colors.StateColor;
    }
}

void TPrec1::DrawPictures() {
    if (pictures_.HistoryFrame) {
        DrawHistoryFrame(*Image1.Canvas, HistoryLayout, Colors);
    }
    if (pictures_.HistoryBars) {
        DrawHistory(*Image1.Canvas, HistoryLayout, Colors, History);
    }
    if (pictures_.TimingFrame) {
        DrawTimingFrame(*Image2.Canvas, TimingLayout, Colors);
    }
    if (pictures_.TimingCells) {
        DrawTimingLevel(*Image2.Canvas, TimingLayout, Colors, pictures_.TimingLevel);
    }
    pictures_ = TPictureWork{};
}

void TPrec1::ShowImpulseBits(std::uint8_t value) {
    // Written in place: nine characters fit the string's inline storage, so
    // a pulse costs no allocation and no copy.
    std::string& picture = Label2.Caption;
    picture.resize(9);
    picture[0] = ' ';
    for (int bit = 7; bit >= 0; --bit) {
        picture[static_cast<std::size_t>(8 - bit)] = ((value >> bit) & 1U) != 0 ? '#' : '_';
    }
}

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
