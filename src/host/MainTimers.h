// The five timers of the main window bound to their handlers, as both window programs bind them.
#pragma once

#include <exception>

#include "host/WindowOptions.h"
#include "platform/Dialogs.h"
#include "tempix/core/Main.h"

namespace tempix {

// timers: the front end's binding (Bind of a timer and its handler,
// OnError). A failing tick (a replay file that cannot be read) is said in
// a message box: the poll was left with its timer off, so polling stops
// and the window stays.
template <typename Timers> void BindMainTimers(Timers& timers, TPrec1& model, UserMessageBox& messages) {
    timers.OnError = [&messages](std::exception_ptr e) {
        messages.Show(PollStoppedText(e), PollStoppedCaption, MessageIcon::Error);
    };
    timers.Bind(model.SecTimer, [&model] { model.SecTimerTimer(); });
    timers.Bind(model.CloseTimer, [&model] { model.CloseTimerTimer(); });
    timers.Bind(model.Systimer, [&model] { model.SystimerTimer(); });
    timers.Bind(model.MsgTimer, [&model] { model.MsgTimerTimer(); });
    timers.Bind(model.TipTimer, [&model] { model.TipTimerTimer(); });
}

} // namespace tempix
