// What a window program of the driver (tempix, tempix.exe) takes from its command line, and its single instance.
#pragma once

#include <string>
#include <vector>

namespace tempix {

class InstanceLock;
class UserMessageBox;
struct TDaemonOptions;

extern const char* const GuiUsage;

// The shared options, with what makes no sense in a window program
// refused: virtual time and the console-only outputs.
bool ParseGuiOptions(const std::vector<std::string>& args, TDaemonOptions& options, std::string& error);

// One driver of a user at a time, tempix or tempixd. 0 when this one may
// run; 255 after the message box when another one holds the lock; 1 when
// the lock cannot be taken at all (the message names the file and why).
int TakeInstance(InstanceLock& lock, UserMessageBox& messages);

} // namespace tempix
