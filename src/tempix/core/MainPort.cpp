// The main window model's receiver port: awaited when it went away or did not open, tried again, read afresh.
#include "tempix/core/Main.h"

#include "platform/SerialPort.h"
#include "tempix/settings/OptChange.h"

namespace tempix {

namespace {

bool NamesAPort(const TOptRec& rec) {
    return rec.ComPort >= 1 && rec.ComPort <= PortNames.size();
}

} // namespace

void TPrec1::WatchPort(bool asked) {
    ForgetRetry(PortRetry);
    // A replay does not read the port; a port number outside 1..20 names
    // no port that could ever open.
    if (!asked || !NamesAPort(ComRec) || ComRec.State == TPortState::Open || ComRec.Replay.Active) {
        return;
    }
    StartRetry(PortRetry, sys_.Ticks.GetTickCount(), sys_.Port.LastError());
    SayPort(TPortNotice::Awaited);
}

void TPrec1::PortLost(std::uint32_t now) {
    StartRetry(PortRetry, now, sys_.Port.LastError());
    sys_.Port.ClosePort(ComRec.PortHandle);
    ComRec.State = TPortState::NotOpened;
    SayPort(TPortNotice::Gone);
    // The log shows where the bytes stopped, and with which port state.
    LogCurrentSettings();
    ReceptionAfresh();
    SecTimer.SetInterval(RetryWait(PortRetry, now));
}

std::uint32_t TPrec1::TryPortAgain(std::uint32_t now) {
    if (!RetryDue(PortRetry, now)) {
        return RetryWait(PortRetry, now);
    }
    ComRec.State = TPortState::Open;
    OpenSettingsPort(ComRec, sys_.Port);
    if (ComRec.State != TPortState::Open) {
        RetryFailed(PortRetry, now, sys_.Port.LastError());
        return RetryWait(PortRetry, now);
    }
    RetryDone(PortRetry);
    SayPort(TPortNotice::Back);
    LogCurrentSettings();
    ReceptionAfresh();
    // The first poll of a port just opened, as at start-up.
    return 3000;
}

void TPrec1::SayPort(TPortNotice notice) {
    if (!PortNotices) {
        return;
    }
    const std::string label = sys_.Port.PortLabel(PortNames[ComRec.ComPort - 1U]);
    const std::string& reason = PortRetry.Reason.empty() ? label : PortRetry.Reason;
    constexpr const char* retrying = " (trying every few seconds, at most a minute apart)";
    switch (notice) {
    case TPortNotice::Awaited:
        PortNotices(notice, reason + "; opening it as soon as it is there" + retrying);
        break;
    case TPortNotice::Gone:
        PortNotices(notice, reason + "; opening it again as soon as it is back" + retrying);
        break;
    case TPortNotice::Back:
        PortNotices(notice, label + ": open, reception starts afresh");
        break;
    }
}

std::string TPrec1::ReceiverStatus() const {
    if (ComRec.Replay.Active) {
        return "Replaying " + ComRec.Replay.FileName;
    }
    if (ComRec.State == TPortState::Open && NamesAPort(ComRec)) {
        return "Receiver open on " + sys_.Port.PortLabel(PortNames[ComRec.ComPort - 1U]);
    }
    if (PortRetry.Awaited) {
        return "Receiver awaited: " + PortRetry.Reason;
    }
    const char* text = PortStateText(ComRec.State);
    return std::string("No receiver: ") + (*text != '\0' ? text : PortStateText(TPortState::NotOpened));
}

void TPrec1::RestartReception() {
    ResetHistory(History);
    InitPulseState(Decoder.Pulse);
    ResetWindow();
    ShowSystemTime();
    ClearMinute(Decoder.Current);
    ClearMinute(Decoder.Previous);
}

void TPrec1::ReceptionAfresh() {
    // The whole decoder as at program start: a count, bits or marker time
    // from before the gap would join the bytes after it into one minute.
    Decoder = TDecoderState{};
    if (Robust != nullptr) {
        Robust->Reset();
    }
    RestartReception();
    if (Events != nullptr) {
        Events->Restarted();
    }
}

} // namespace tempix
