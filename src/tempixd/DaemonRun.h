// One run of the windowless driver, the same on every system: options, model, report, loop, closing.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"
#include "tempixd/DaemonOptions.h"
#include "tempixd/Loop.h"
#include "tempixd/Report.h"

namespace tempix {

class TerminationSignals;

// What a run hands the system's parts once the model is made.
struct TDaemonRun {
    const TDaemonOptions& Options;
    TDriverHost& Host;
    TerminationSignals& Signals;
    TDaemonLoop& Loop;
    TPrec1& Model;
    TDaemonReport& Report;
};

// The parts of a run that differ between systems: the service manager,
// the time-service outputs, the port's own notices. Each has a default that
// does nothing, for a system without it.
class TDaemonSystem {
  public:
    virtual ~TDaemonSystem() = default;
    // How standard output is buffered on real time, where the lines are read
    // as they come (a setvbuf mode).
    virtual int LiveBuffering() const = 0;
    // Options this system cannot run, said with exit status 2; empty when it
    // runs them all.
    virtual std::string Refused(const TDaemonOptions& /*options*/) { return {}; }
    // The system's outputs and the loop's wait, before the loop is bound.
    // False with the message (exit status 1) when one cannot be made.
    virtual bool Attach(TDaemonRun& /*run*/, std::string& /*error*/) { return true; }
    // After the driver started and its port's failure was said: what the
    // system says of the port, and its outputs' start.
    virtual void Started(TDaemonRun& /*run*/) {}
    // True when AfterPoll must run after every poll.
    virtual bool HookEveryPoll() const { return false; }
    // After every poll while HookEveryPoll().
    virtual void AfterPoll() {}
    // The service manager: the receiver's status, that the driver runs (with
    // its status), and that it stops.
    virtual void Status(const std::string& /*text*/) {}
    virtual void Ready(const std::string& /*status*/) {}
    virtual void Stopping() {}
};

// Runs tempixd on argv after the program name; the exit status.
int RunDaemon(const std::vector<std::string>& args, TDaemonSystem& system);

} // namespace tempix
