// What the window programs (tempix, tempix.exe) take from the command line, and their single instance.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace tempix {

class InstanceLock;
class UserMessageBox;
struct THostOptions;

// The command line of a window program: the options into options, or the
// exit code when the program is done with them (2 after a wrong option,
// said on standard error; 0 after --help or --version, printed).
std::optional<int> TakeWindowOptions(const std::vector<std::string>& args, THostOptions& options);

// What the window says when a poll failed (a replay file that cannot be
// read): the poll was left with its timer off, so polling stops.
std::string PollStoppedText(std::exception_ptr error);
inline constexpr const char* PollStoppedCaption = "Tempix";

// One driver of a user at a time, tempix or tempixd. 0 when this one may
// run; 255 after the message box when another one holds the lock; 1 when
// the lock cannot be taken at all (the message names the file and why).
int TakeInstance(InstanceLock& lock, UserMessageBox& messages);

} // namespace tempix
