// The tempix program: command line, single instance, the windows and the message loop.
#pragma once

#include <string>
#include <vector>

namespace tempix {

class InstanceLock;
class MessageBox;
struct TDaemonOptions;

extern const char* const GuiUsage;

// The shared options, with what makes no sense in a window program
// refused: virtual time and the console-only outputs.
bool ParseGuiOptions(const std::vector<std::string>& args, TDaemonOptions& options, std::string& error);

// One driver at a time on a machine, tempix or tempixd: false, after the
// message box, when another one holds the lock.
bool TakeInstance(InstanceLock& lock, MessageBox& messages);

// The program; returns its exit code.
int RunTempix(int argc, char** argv);

} // namespace tempix
